// A counter closing paid by card killed (SIGKILL, a real child process with its own card module
// and connection) at each step of the card protocol, while the manager's side lives on (the
// simulated TEF Dial program; the PayGo Web stand-in library's ledger); the program starts again
// and the operator confirms again: the sale ends closed once, with one standing charge at the
// manager and no row left approved-unconfirmed or undo-asked. The one ambiguous step (an undo done
// at the manager whose record was lost) ends at the supervisor's question, never charged twice.
// And a counter closing with its coupon on the fiscal printer, paid in cash, by card or both,
// killed at each step of the closing and at each point of the coupon: one closed coupon equal to
// the sale, each card charged once and confirmed, no line taken from another window once the
// sale may have its coupon, and the printer good for the next coupon and an X reading.

#include "CartaoVendaTeste.h"
#include "VendaBalcaoNFCeTeste.h"
#include "VendaNFCeTeste.h"  // Tag, Grupo

#include <csignal>
#include <map>
#include <regex>
#include <sstream>

#include "fiscal/emission/EmissaoFiscalVendas.h"
#include "fiscal/emission/uGeradorECF.h"
#include "support/ecf/BobinaFifoTeste.h"
#include "support/ecf/EmuladorNaoFiscalTeste.h"
#include "support/tef/PGWebSimulada.h"
#include "tef/DAZaTEFDPayGoWeb.h"

namespace vantre::test {
namespace {

// The cuts, with what the sale's rows end as.
struct CasoCorte {
    const char* nome;
    int ponto;
    bool fiscal_falha;      // the killed run's fiscal step fails, so its charge is being undone
    bool supervisor;        // the next run meets an undo the manager already did
    const char* situacoes;  // the sale's rows at the end, in order
};
const CasoCorte kCortes[] = {
    {"aprovada, ainda não gravada", 120, false, false, "C"},
    {"gravada \"A\"", 122, false, false, "DC"},
    {"marcada para confirmar", 123, false, false, "C"},
    {"confirmada", 121, false, false, "C"},
    {"desfazimento pedido (\"U\")", 124, true, false, "DC"},
    {"desfeita no gerenciador, \"D\" perdido", 125, true, true, "DC"},
};

// The table of cuts on one manager; the fixture says how the module is made and what the manager
// holds.
template <class Base>
class CorteCartao : public Base {
protected:
    virtual void ConfiguraModulo(TFTef& t) = 0;
    virtual void NovoModulo() = 0;        // the program starts again
    virtual void AntesDoFilho() {}        // the parent's state before it forks
    virtual size_t TamanhoRazao() = 0;
    virtual int CobrancasDePeDesde(size_t linha) = 0;

    // Runs the closing in a child killed where `corta` puts the kill it is given (SIGKILL); true when
    // the child died there. The child never touches the parent's connection or card module: its own,
    // and no destructor runs.
    bool EncerraAteCorte(const std::function<void(std::function<void()> morre)>& corta,
                         const TelaEncerramentoTeste& modelo) {
        return MorreNoPonto(
            [&](std::function<void()> morre) {
                SetProcessMessagesHook(nullptr);  // no event loop of the parent's screens here
                corta(std::move(morre));
            },
            [&] {
                auto* modulo = new TFTef;
                ConfiguraModulo(*modulo);
                DefinePagamentoCartao(modulo);
                TelaEncerramentoTeste tela = modelo;
                TEncerraVenda(tela).Executa();
            });
    }
    // The closing killed at its step `ponto`.
    bool EncerraAteCorte(int ponto, const TelaEncerramentoTeste& modelo) {
        return EncerraAteCorte(
            [ponto](std::function<void()> morre) {
                TEncerraVenda::PontoTeste = [ponto, morre](int passo) {
                    if (passo == ponto) morre();
                };
            },
            modelo);
    }

    void CortaEmCadaPasso() {
        EmissaoRoteiro emissao{this->pasta.File("fiscal.txt")};
        DefineEmissaoFiscal(&emissao);
        for (const auto& c : kCortes) {
            SCOPED_TRACE(c.nome);
            this->Sql("delete from venda_transacao_tef; delete from caixaitem; delete from encerravendaitem; "
                      "delete from encerravenda; delete from movimentoestoque; delete from setor_estoque_material");
            const int id = this->NovaVenda({{this->kXBurguer, 1, 20.00}, {this->kRefri, 2, 6.00}, {this->kSuco, 1, 8.50},
                                            {this->kBrinde, 1, 0.01}});
            const std::string v = std::to_string(id);
            AntesDoFilho();
            const size_t razao_antes = TamanhoRazao();
            auto prepara = [&](TelaEncerramentoTeste& t) {
                this->EncerraVendaTeste::PreparaTela(t, id);
                this->Paga(t, {{this->kCartaoTef, 20.00}, {this->kDinheiro, 30.00}});
            };
            TelaEncerramentoTeste tela;
            prepara(tela);
            tela.d.emite_fiscal = c.fiscal_falha;
            tela.escolha_fiscal = c.fiscal_falha ? "NFCE" : "";
            emissao.resposta = c.fiscal_falha ? EmissaoRoteiro::Lanca : EmissaoRoteiro::Autoriza;

            ASSERT_TRUE(EncerraAteCorte(c.ponto, tela));
            EXPECT_EQ(this->Inteiro("select sit_001 from venda where ven_001=" + v), 0);  // never closed with the card

            // The program starts again; the operator confirms again.
            emissao.resposta = EmissaoRoteiro::Autoriza;
            NovoModulo();
            this->dialogs.Clear();
            if (c.supervisor) {
                this->dialogs.Answer(DialogResult::Yes);  // "Ela já está desfeita no Gerenciador TEF?"
                this->dialogs.OnModal("TfrmConfirmacaoSenha", [](ModalScreen& s) {
                    auto& d = TelaDe<TfrmConfirmacaoSenha>(s);
                    d.edUsuario->setText("gerente");
                    d.edSenha->setText("g2");
                    d.Confirma();
                    return d.Tag == 1 ? 1 : 2;
                });
            }
            TelaEncerramentoTeste outra;
            prepara(outra);
            EXPECT_TRUE(TEncerraVenda(outra).Executa()) << this->dialogs.LastMessage();

            EXPECT_EQ(this->Inteiro("select count(*) from encerravenda where ven_001=" + v), 1);
            EXPECT_EQ(this->Inteiro("select sit_001 from venda where ven_001=" + v), 1);
            EXPECT_EQ(this->Texto("select coalesce(string_agg(situacao, '' order by id_transacao), '') "
                                  "from venda_transacao_tef"),
                      c.situacoes);
            EXPECT_EQ(CobrancasDePeDesde(razao_antes), 1);
            if (c.supervisor) {
                bool perguntou = false;
                for (const auto& m : this->dialogs.Messages())
                    perguntou = perguntou || m.find("já está desfeita") != std::string::npos;
                EXPECT_TRUE(perguntou);
            }
        }
    }
};

// TEF Dial: the simulated manager program.
class CartaoVendaCorte : public CorteCartao<CartaoVendaBalcao> {
protected:
    void ConfiguraModulo(TFTef& t) override { ConfiguraTef(t); }
    void NovoModulo() override { NovoTef(); }
    size_t TamanhoRazao() override { return gp->Razao().size(); }
    int CobrancasDePeDesde(size_t linha) override { return CobrancasDePe(linha); }

    // After a cut: another window launches a line on the sale `id` (taken only when `aceita`); the
    // program starts again and the operator confirms again on the screen `tela` as it stood, read
    // again and paid again with `pagos` when the line came in. What that confirmation answered.
    bool OutraJanelaEConfirmaDeNovo(TConexao& janela, int id, bool aceita, const TelaEncerramentoTeste& tela,
                                    std::vector<PagamentoFechamento> pagos) {
        std::string recusa;
        try {
            LancaLinhaBalcao(janela, id, kBrinde, 1, 0.01);
        } catch (const EVendaRecusada& e) {
            recusa = e.Message();
        }
        EXPECT_EQ(recusa.empty(), aceita) << recusa;
        NovoTef();
        dialogs.Clear();
        TelaEncerramentoTeste outra = tela;
        if (aceita) {
            EXPECT_FALSE(TEncerraVenda(outra).Executa());
            EXPECT_EQ(dialogs.LastMessage(), kMsgItensAlterados);
            Paga(outra, std::move(pagos));
        }
        return TEncerraVenda(outra).Executa();
    }
    // The sale `id` closed once, its lines held by no document; its card rows `situacoes`; from
    // ledger line `razao` on, `cobrancas` standing charges and none left pending at the manager.
    void EncerradaUmaVez(int id, const std::string& situacoes, size_t razao, int cobrancas) {
        const std::string v = std::to_string(id);
        EXPECT_EQ(DaVenda("sit_001", id), "1");
        EXPECT_EQ(Inteiro("select count(*) from encerravenda where ven_001=" + v), 1);
        EXPECT_EQ(DaVenda("conteudo_documento", id), "");
        EXPECT_EQ(Texto("select coalesce(string_agg(situacao, '' order by id_transacao), '') from"
                        " venda_transacao_tef where id_venda=" + v),
                  situacoes);
        EXPECT_EQ(CobrancasDePe(razao), cobrancas);
        const auto lancamentos = gp->Razao();
        for (size_t i = razao; i < lancamentos.size(); ++i)
            EXPECT_NE(lancamentos[i].Estado, EstadoLancamentoTEF::Pendente) << lancamentos[i].NSU;
    }
};

TEST_F(CartaoVendaCorte, AClosingKilledAnywhereInTheCardProtocolEndsClosedOnceWithOneCharge) { CortaEmCadaPasso(); }

// PayGo Web: the stand-in library.
class CartaoVendaCortePGWeb : public CorteCartao<EncerraVendaTeste> {
protected:
    void SetUp() override {
        EncerraVendaTeste::SetUp();
        LimpaAmbiente();
        GravaNumeroXML("TEF_TIPO", int(TDAZaTEFDTipo::gpPayGoWeb), ArquivoConfiguracao());
        sim = std::make_unique<PGWebSimulada>(pasta.File("TEF/PGWeb"));
        sim->Roteiro("");
    }
    void TearDown() override {
        TEncerraVenda::PontoTeste = nullptr;
        DefinePagamentoCartao(nullptr);
        tef.reset();
        LimpaAmbiente();
        EncerraVendaTeste::TearDown();
    }
    static void LimpaAmbiente() {
        for (const char* v : {"PontoDeCaptura", "CPFCNPJ", "PathPGWebLib", "PGWebLibPermiteAtualiza", "PGWebLibAtualiza"})
            ::unsetenv(v);
    }
    // The module as a program start makes it, on the stand-in library; its timed messages pass at once.
    void ConfiguraModulo(TFTef& t) override {
        TDAZaTEFD& c = t.DAZaTEFDNfce;
        c.Identificacao.SetNomeAplicacao("Vantre");
        c.EsperaMinimaMensagemFinal = 0;
        c.Dormir = [d = c.Dormir](int ms) { d(ms < 5 ? ms : 5); };
        auto& pw = c.Gerenciador<TDAZaTEFDPayGoWeb>(TDAZaTEFDTipo::gpPayGoWeb);
        pw.SetPathDLL(PastaPGWebLibSimulada());
        pw.PGWebAPI().Dormir = [](int) {};
        pw.PGWebAPI().OnExibeMensagem = [](const std::string&, TDAZaTEFPGWebAPITerminalMensagem, int) {};
    }
    void NovoModulo() override {
        AntesDoFilho();
        tef = std::make_unique<TFTef>();
        ConfiguraModulo(*tef);
        DefinePagamentoCartao(tef.get());
    }
    void AntesDoFilho() override {  // the parent holds no library session while the child runs
        DefinePagamentoCartao(nullptr);
        tef.reset();
    }
    size_t TamanhoRazao() override { return sim->Razao().size(); }
    // Approvals confirmed and not voided.
    int CobrancasDePeDesde(size_t linha) override {
        const auto razao = sim->Razao();
        std::map<std::string, std::string> nsu_do_pedido;
        std::set<std::string> confirmados, cancelados;
        for (size_t i = linha; i < razao.size(); ++i) {
            std::istringstream l(razao[i]);
            std::string tipo, a, b;
            l >> tipo >> a >> b;
            if (tipo == "APROVADA") nsu_do_pedido[a] = b;
            if (tipo == "CONFIRMADA") confirmados.insert(a);
            if (tipo == "CANCELADA") cancelados.insert(a);
        }
        int n = 0;
        for (const auto& [pedido, nsu] : nsu_do_pedido) n += confirmados.count(pedido) && !cancelados.count(nsu);
        return n;
    }

    std::unique_ptr<PGWebSimulada> sim;
    std::unique_ptr<TFTef> tef;
};

TEST_F(CartaoVendaCortePGWeb, AClosingKilledAnywhereInTheCardProtocolEndsClosedOnceWithOneCharge) {
    CortaEmCadaPasso();
}

// ---- the coupon on the fiscal printer ----

// The program's fiscal emission, its coupon's card module without the pause the program keeps
// after the manager's last message.
class EmissaoECFSemPausa : public TEmissaoFiscalVendas {
public:
    bool EmitirECF(int id_venda, int id_empresa) override {
        std::string mensagem;
        bool ok = false;
        try {
            GerarECF g;
            g.TEF().EsperaMinimaMensagemFinal = 0;
            ok = g.Emitir(id_venda, id_empresa);
            mensagem = g.mensagem;
        } catch (const std::exception& e) {
            mensagem = e.what();
        }
        if (!ok && !mensagem.empty()) MessageBox(mensagem, "Atenção", DialogIcon::Warning);
        return ok;
    }
};

// The kill between the two copies of a card voucher, from the child's own event loop: the paper
// roll's file shows the voucher's first copy printed and not its second.
std::string g_rolo_do_filho;
std::function<void()> g_morre_o_filho;
void MorreEntreAsVias() {
    std::ifstream f(g_rolo_do_filho, std::ios::binary);
    const std::string t((std::istreambuf_iterator<char>(f)), {});
    const size_t v = t.rfind("COMPROVANTE NAO FISCAL VINCULADO");
    if (v != std::string::npos && t.find("VALOR: R$", v) != std::string::npos &&
        t.find("(VIA LOJA)", v) == std::string::npos)
        g_morre_o_filho();
}

size_t Ocorrencias(const std::string& texto, const std::string& trecho) {
    size_t n = 0;
    for (size_t i = texto.find(trecho); i != std::string::npos; i = texto.find(trecho, i + 1)) ++n;
    return n;
}

// A closing killed at its step `passo`, or inside its coupon at the point `ponto` (GerarECF's test
// points; "vias": between the card voucher's two copies).
struct CorteECF {
    int passo;
    const char* ponto;
};
enum class Pagos { Dinheiro, Cartao, Ambos };
// The closing's steps in their order: 155 lies within step 15, 165 within 16 and 175 within 17.
int OrdemDoPasso(int passo) { return passo < 100 ? passo * 10 : passo; }
// Cut there, the sale may not have its document yet: another window's line is taken.
bool AntesDoDocumento(int passo) { return OrdemDoPasso(passo) <= 155; }
// Cut there, the sale is closed: the next confirmation says so.
bool JaEncerrada(int passo) { return OrdemDoPasso(passo) >= 175; }

// A counter sale closed with its coupon on the fiscal printer (the non-fiscal emulator, its port
// a FIFO read into a paper roll), its cards charged by the coupon's own card module on the
// simulated TEF Dial manager, killed at each step of the closing and at each point of the coupon,
// and confirmed again in another process after another window tried to launch a line.
class ECFVendaCorte : public CartaoVendaCorte {
protected:
    void SetUp() override {
        CartaoVendaCorte::SetUp();
        bobina = std::make_unique<BobinaFifo>(pasta.Path());
        Sql("update empresas set crt_codigo=3 where emp_001=1;"
            "update materiais set cst_consumidor=60, cso_codigo=500 where emp_001=1;"
            "update formapgto set emite_fiscal=true, tipo_fiscal=2, codigo_ecf=for_001::text where for_001 in (1, 2) and"
            " emp_001=1");
        const std::string cfg = ArquivoConfiguracao();
        GravaLogicoXML("CKOCULTAR_MENU_FISCAL", true, cfg);
        ChavesEmuladorNaoFiscal(cfg, bobina->Porta());
        GravaNumeroXML("cbTEFGP", int(TDAZaTEFDTipo::gpTefDial), cfg);
        GravaNumeroXML("edTEFEsperaSleep", 10, cfg);
        GravaNumeroXML("edTEFEsperaSTS", 5, cfg);
        NoEmuladorNaoFiscal(dialogs, bobina->Porta(), [](TDAZaECF& ecf) {
            std::string cartao = "CARTAO";
            ecf.ProgramaFormaPagamento(cartao);
        });
        bobina->Novo();
        DefineEmissaoFiscal(&emissao);
    }
    void TearDown() override {
        GerarECF::PontoTeste = nullptr;
        DefineEmissaoFiscal(nullptr);
        CartaoVendaCorte::TearDown();
        bobina.reset();
    }

    // The payments of the sale of 40,50 (and `mais`): cash with change, card, or both.
    static std::vector<PagamentoFechamento> Pagamentos(Pagos pagos, double mais = 0) {
        switch (pagos) {
            case Pagos::Dinheiro: return {{kDinheiro, 50.00}};
            case Pagos::Cartao: return {{kCartaoTef, 40.50 + mais}};
            case Pagos::Ambos: break;
        }
        return {{kCartaoTef, 20.00}, {kDinheiro, 20.50 + mais}};
    }
    void PreparaECF(TelaEncerramentoTeste& t, int id, Pagos pagos) {
        EncerraVendaTeste::PreparaTela(t, id);
        t.d.emite_fiscal = true;
        Paga(t, Pagamentos(pagos));
    }

    // The coupon of COO `coo` as the paper has it: its items (description and value), total and
    // payments, a line each.
    static std::string CupomNoPapel(const std::string& papel, int coo) {
        const size_t inicio = papel.find(Format("COO:%.6d", {coo}));
        if (inicio == std::string::npos) return "sem o COO " + std::to_string(coo);
        std::istringstream s(papel.substr(inicio, papel.find("N A O   E   C U P O M", inicio) - inicio));
        static const std::regex kItem(R"(^\d{3} \d+ +(\S.*\S) *$)"), kValor(R"(^ +\S.* ([0-9.]+,\d\d)$)"),
            kLinhaValor(R"(^(\S.*\S) +([0-9.]+,\d\d)$)");
        std::string r, item;
        bool pagamentos = false;
        for (std::string l; std::getline(s, l);) {
            // Without the printer's commands (the expanded print of the total and the change).
            l.erase(std::remove_if(l.begin(), l.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x20; }),
                    l.end());
            std::smatch m;
            if (std::regex_match(l, m, kItem)) {
                item = m[1];
            } else if (!item.empty() && std::regex_match(l, m, kValor)) {
                r += item + " " + m[1].str() + "\n";
                item.clear();
            } else if (std::regex_match(l, m, kLinhaValor) && (pagamentos || m[1].str().rfind("TOTAL", 0) == 0)) {
                pagamentos = true;
                if (m[1].str().rfind("SOMA", 0) != 0) r += m[1].str() + " " + m[2].str() + "\n";
            } else if (pagamentos) {
                break;
            }
        }
        return r;
    }
    // The coupon the sale `id` should have, as CupomNoPapel reads one: the sale's lines, total and
    // payments (each form by the printer's name for its index, the cash with its change) and change.
    std::string CupomDaVenda(int id) {
        const std::string v = std::to_string(id);
        return Texto("select string_agg(m.mat_003 || ' ' || replace(to_char(i.ite_005, 'FM999990.00'), '.', ',')"
                     " || chr(10), '' order by i.ite_001) from vendaitem i join materiais m on m.mat_001=i.mat_001 and"
                     " m.emp_001=i.emp_001 where i.sit_001=4 and i.ven_001=" + v) +
               Texto("select 'TOTAL  R$ ' || replace(to_char(ven_009, 'FM999990.00'), '.', ',') || chr(10)"
                     " from venda where ven_001=" + v) +
               Texto("select string_agg(case f.codigo_ecf when '1' then 'DINHEIRO' else 'CARTAO' end || ' ' ||"
                     " replace(to_char(p.ite_003 + p.troco_dinheiro, 'FM999990.00'), '.', ',') || chr(10), ''"
                     " order by f.b_tef, p.ite_001) from encerravendaitem p join encerravenda e on e.enc_001=p.enc_001"
                     " and e.emp_001=p.emp_001 join formapgto f on f.for_001=p.id_formapgto and f.emp_001=p.emp_001"
                     " where e.ven_001=" + v) +
               Texto("select coalesce(max('TROCO  R$ ' || replace(to_char(troco, 'FM999990.00'), '.', ',') || chr(10)), '')"
                     " from (select sum(p.troco_dinheiro) as troco from encerravendaitem p join encerravenda e on"
                     " e.enc_001=p.enc_001 and e.emp_001=p.emp_001 where e.ven_001=" + v + ") t where troco > 0");
    }

    // Each cut of `cortes`: the closing of a new sale paid as `pagos` killed there; another window
    // launches a line (taken only while the sale cannot have its document yet); the operator
    // confirms again on the screen as it stood (read again and paid again when the line came in);
    // then the sale is closed once with one closed coupon equal to it, each card charged once and
    // confirmed, and the next coupon and an X reading go through.
    void CortaNoCupom(Pagos pagos, const std::vector<CorteECF>& cortes) {
        TConexao janela;
        ConectaTeste(janela);
        for (const CorteECF& c : cortes) {
            const std::string ponto = c.ponto ? c.ponto : "";
            SCOPED_TRACE(c.passo ? "passo " + std::to_string(c.passo) : "cupom: " + ponto);
            const int id = NovaVenda({{kXBurguer, 1, 20.00}, {kRefri, 2, 6.00}, {kSuco, 1, 8.50}});
            const std::string v = std::to_string(id);
            const size_t razao = gp->Razao().size();
            TelaEncerramentoTeste tela;
            PreparaECF(tela, id, pagos);
            ASSERT_TRUE(EncerraAteCorte(
                [&](std::function<void()> morre) {
                    if (c.passo) {
                        TEncerraVenda::PontoTeste = [&c, morre](int passo) {
                            if (passo == c.passo) morre();
                        };
                    } else if (ponto == "vias") {
                        g_rolo_do_filho = bobina->Arquivo();
                        g_morre_o_filho = morre;
                        SetProcessMessagesHook(&MorreEntreAsVias);
                    } else {
                        GerarECF::PontoTeste = [&ponto, morre](const char* p) {
                            if (ponto == p) morre();
                        };
                    }
                },
                tela));

            const bool aceita = c.passo != 0 && AntesDoDocumento(c.passo);
            const bool ja_encerrada = c.passo != 0 && JaEncerrada(c.passo);
            EXPECT_EQ(OutraJanelaEConfirmaDeNovo(janela, id, aceita, tela, Pagamentos(pagos, 0.01)), !ja_encerrada)
                << dialogs.LastMessage();
            if (ja_encerrada) {
                EXPECT_EQ(dialogs.LastMessage(), "Esta venda já foi encerrada!");
            }

            const bool cartao = pagos != Pagos::Dinheiro;
            EncerradaUmaVez(id, !cartao ? "" : ponto == "aprovado" ? "DC" : "C", razao, cartao ? 1 : 0);
            EXPECT_EQ(Inteiro("select count(*) from movimentoestoque where id_venda=" + v), 3);  // not the gift's
            const bool cancelado = ponto == "item" || ponto == "aprovado";
            EXPECT_EQ(Texto("select string_agg(situacao, '' order by id_venda_ecf) from venda_ecf where ven_001=" + v),
                      cancelado ? "CF" : "F");
            const int coo = Inteiro("select coo from venda_ecf where situacao='F' and ven_001=" + v);
            EXPECT_EQ(DaVenda("tipofiscal", id), "ECF");
            const std::string papel = bobina->Novo();
            EXPECT_EQ(Ocorrencias(papel, "COMPROVANTE  * NAO FISCAL *"), cancelado ? 2u : 1u) << papel;
            EXPECT_EQ(Ocorrencias(papel, "CUPOM CANCELADO"), cancelado ? 1u : 0u) << papel;
            EXPECT_EQ(CupomNoPapel(papel, coo), CupomDaVenda(id)) << papel;
            ProximoCupomELeituraX();
        }
    }

    // The next sale's coupon (cash) and an X reading go through the printer.
    void ProximoCupomELeituraX() {
        const int proxima = NovaVenda({{kRefri, 1, 6.00}});
        TelaEncerramentoTeste t;
        PreparaECF(t, proxima, Pagos::Dinheiro);
        EXPECT_TRUE(TEncerraVenda(t).Executa()) << dialogs.LastMessage();
        EXPECT_EQ(Texto("select string_agg(situacao, '') from venda_ecf where ven_001=" + std::to_string(proxima)), "F");
        try {
            GerarECF g;
            g.ECF().LeituraX();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "Leitura X: " << e.what();
        }
        EXPECT_EQ(Ocorrencias(bobina->Novo(), "LEITURA X"), 1u);
    }

    // Sale A's closing (by card) killed with its coupon open (its first item) or closed by the
    // printer before its record (the card then pending at the manager); then sale B closed on the
    // same printer, paid `pagos_b`, before A is confirmed again. B's coupon first settles A's at the
    // printer (cancelled under A's record, or taken as closed with A's card kept and confirmed);
    // then A ends closed once with its own coupon, each card charged once and confirmed, no COO on
    // two records, and the next coupon and an X reading go through.
    void OutraVendaAntesDaRetomada(Pagos pagos_b) {
        for (const std::string ponto : {"item", "fechado"}) {
            SCOPED_TRACE(ponto);
            const int a = NovaVenda({{kXBurguer, 1, 20.00}, {kRefri, 2, 6.00}, {kSuco, 1, 8.50}});
            const size_t razao = gp->Razao().size();
            TelaEncerramentoTeste ta;
            PreparaECF(ta, a, Pagos::Cartao);
            ASSERT_TRUE(EncerraAteCorte(
                [&ponto](std::function<void()> morre) {
                    GerarECF::PontoTeste = [&ponto, morre](const char* p) {
                        if (ponto == p) morre();
                    };
                },
                ta));
            NovoTef();
            dialogs.Clear();

            const int b = NovaVenda({{kRefri, 1, 6.00}, {kSuco, 1, 8.50}});
            TelaEncerramentoTeste tb;
            EncerraVendaTeste::PreparaTela(tb, b);
            tb.d.emite_fiscal = true;
            const bool cartao_b = pagos_b != Pagos::Dinheiro;
            Paga(tb, {cartao_b ? PagamentoFechamento{kCartaoTef, 14.50} : PagamentoFechamento{kDinheiro, 20.00}});
            EXPECT_TRUE(TEncerraVenda(tb).Executa()) << dialogs.LastMessage();
            TelaEncerramentoTeste outra = ta;
            EXPECT_TRUE(TEncerraVenda(outra).Executa()) << dialogs.LastMessage();

            const int cobrancas = cartao_b ? 2 : 1;
            EncerradaUmaVez(a, "C", razao, cobrancas);
            EncerradaUmaVez(b, cartao_b ? "C" : "", razao, cobrancas);
            EXPECT_EQ(Texto("select string_agg(situacao, '' order by id_venda_ecf) from venda_ecf where ven_001=" +
                            std::to_string(a)),
                      ponto == "item" ? "CF" : "F");
            EXPECT_EQ(Texto("select string_agg(situacao, '') from venda_ecf where ven_001=" + std::to_string(b)), "F");
            EXPECT_EQ(Inteiro("select count(*) - count(distinct coo) from venda_ecf where situacao='F'"), 0);
            const std::string papel = bobina->Novo();
            for (const int id : {a, b}) {
                const int coo = Inteiro("select coo from venda_ecf where situacao='F' and ven_001=" + std::to_string(id));
                EXPECT_EQ(DaVenda("tipofiscal", id), "ECF");
                EXPECT_EQ(CupomNoPapel(papel, coo), CupomDaVenda(id)) << papel;
            }
            EXPECT_EQ(Ocorrencias(papel, "CUPOM CANCELADO"), ponto == "item" ? 1u : 0u) << papel;
            ProximoCupomELeituraX();
        }
    }

    // Sale A's card coupon closed by the printer before its record, and the printer then went past
    // it (a reading printed outside the closing): its approval waits at the manager, so a card
    // closing without a coupon is refused before it charges (the manager's start would undo it);
    // A confirmed again asks whether its coupon was printed, "yes" confirmed by a supervisor closes
    // A with that coupon and confirms its charge, and the card closing then goes through.
    void CupomQueOECFPassou() {
        const int a = NovaVenda({{kXBurguer, 1, 20.00}, {kRefri, 2, 6.00}, {kSuco, 1, 8.50}});
        const size_t razao = gp->Razao().size();
        TelaEncerramentoTeste ta;
        PreparaECF(ta, a, Pagos::Cartao);
        ASSERT_TRUE(EncerraAteCorte(
            [](std::function<void()> morre) {
                GerarECF::PontoTeste = [morre](const char* p) {
                    if (std::string(p) == "fechado") morre();
                };
            },
            ta));
        {
            GerarECF g;
            g.ECF().LeituraX();
        }
        NovoTef();
        dialogs.Clear();

        const int c = NovaVenda({{kRefri, 1, 6.00}, {kSuco, 1, 8.50}});
        TelaEncerramentoTeste tc;
        EncerraVendaTeste::PreparaTela(tc, c);
        Paga(tc, {{kCartaoTef, 14.50}});
        TelaEncerramentoTeste tc2 = tc;
        EXPECT_FALSE(TEncerraVenda(tc).Executa());
        const int coo = Inteiro("select coo from venda_ecf where ven_001=" + std::to_string(a));
        EXPECT_NE(dialogs.LastMessage().find(Format("COO %d da venda %d ainda aguarda o acerto", {coo, a})),
                  std::string::npos)
            << dialogs.LastMessage();
        ASSERT_EQ(gp->Razao().size(), razao + 1);
        EXPECT_EQ(gp->Razao().back().Estado, EstadoLancamentoTEF::Pendente);

        dialogs.Clear();
        dialogs.Answer(DialogResult::Yes);
        Supervisor("gerente", "g2");
        TelaEncerramentoTeste outra = ta;
        EXPECT_TRUE(TEncerraVenda(outra).Executa()) << dialogs.LastMessage();
        EXPECT_NE(dialogs.Messages().at(0).find("foi impresso e fechado?"), std::string::npos) << dialogs.Messages().at(0);
        EncerradaUmaVez(a, "C", razao, 1);
        EXPECT_EQ(Texto("select string_agg(situacao, '') from venda_ecf where ven_001=" + std::to_string(a)), "F");
        EXPECT_EQ(CupomNoPapel(bobina->Novo(), coo), CupomDaVenda(a));

        EXPECT_TRUE(TEncerraVenda(tc2).Executa()) << dialogs.LastMessage();
        EncerradaUmaVez(c, "C", razao, 2);
        ProximoCupomELeituraX();
    }

    EmissaoECFSemPausa emissao;
    std::unique_ptr<BobinaFifo> bobina;
};

// The closing's steps before its document: before the first charge (12), the document chosen
// (13), the copies asked (14), its rows begun (15), written and not committed (155).
const std::vector<CorteECF> kPassosAntesDoDocumento = {{12, nullptr}, {13, nullptr}, {14, nullptr}, {15, nullptr},
                                                       {155, nullptr}};
// From its document on: committed to issue it (16), the document issued (165), the sale's close
// begun and not committed (17), the sale closed before its prints (175), after them (18), at the
// closing's end (19).
const std::vector<CorteECF> kPassosDoDocumentoEmDiante = {{16, nullptr},  {165, nullptr}, {17, nullptr},
                                                          {175, nullptr}, {18, nullptr},  {19, nullptr}};
std::vector<CorteECF> PassosDoEncerramento() {
    std::vector<CorteECF> p = kPassosAntesDoDocumento;
    p.insert(p.end(), kPassosDoDocumentoEmDiante.begin(), kPassosDoDocumentoEmDiante.end());
    return p;
}
// The coupon's points: on record and not yet opened, its first item sold, a card approved, closed
// before its record, its record closed, between the card voucher's two copies, the sale updated.
std::vector<CorteECF> PontosDoCupom(bool cartao) {
    std::vector<CorteECF> c;
    for (const char* p : {"abertura", "item", "aprovado", "fechado", "registrado", "vias", "atualizado"})
        if (cartao || (std::string(p) != "aprovado" && std::string(p) != "vias")) c.push_back({0, p});
    return c;
}

// In this order the entry's four shards (GoogleTest's, a test in turn each) take about the same
// time: the card tests spend 3 s on each voucher.
TEST_F(ECFVendaCorte, ACardSaleKilledAtEachStepBeforeItsCouponEndsWithOneCouponAndItsChargeConfirmed) {
    CortaNoCupom(Pagos::Cartao, kPassosAntesDoDocumento);
}
TEST_F(ECFVendaCorte, ASalePaidByCardAndCashKilledAtEachStepBeforeItsCouponEndsWithOneCouponAndOneCharge) {
    CortaNoCupom(Pagos::Ambos, kPassosAntesDoDocumento);
}
TEST_F(ECFVendaCorte, ASalePaidByCardAndCashKilledAtEachStepFromItsCouponOnEndsWithOneCouponAndOneCharge) {
    CortaNoCupom(Pagos::Ambos, kPassosDoDocumentoEmDiante);
}
TEST_F(ECFVendaCorte, ACardSaleKilledAtEachStepFromItsCouponOnEndsWithOneCouponAndItsChargeConfirmed) {
    CortaNoCupom(Pagos::Cartao, kPassosDoDocumentoEmDiante);
}
TEST_F(ECFVendaCorte, ASalePaidByCardAndCashKilledAtEachPointOfItsCouponEndsWithOneCouponAndOneCharge) {
    CortaNoCupom(Pagos::Ambos, PontosDoCupom(true));
}
TEST_F(ECFVendaCorte, ACardSaleKilledAtEachPointOfItsCouponEndsWithOneCouponAndItsChargeConfirmed) {
    CortaNoCupom(Pagos::Cartao, PontosDoCupom(true));
}
TEST_F(ECFVendaCorte, ACutCardCouponIsSettledByTheNextCashCouponOnItsPrinterAndItsSaleClosesWithItsOwn) {
    OutraVendaAntesDaRetomada(Pagos::Dinheiro);
}
TEST_F(ECFVendaCorte, ACashSaleKilledAtEachPointOfItsCouponEndsWithOneCouponEqualToIt) {
    CortaNoCupom(Pagos::Dinheiro, PontosDoCupom(false));
}
TEST_F(ECFVendaCorte, ACashSaleKilledAtEachStepOfItsClosingEndsWithOneCouponEqualToIt) {
    CortaNoCupom(Pagos::Dinheiro, PassosDoEncerramento());
}
TEST_F(ECFVendaCorte, ACutCardCouponIsSettledByTheNextCardCouponOnItsPrinterAndItsSaleClosesWithItsOwn) {
    OutraVendaAntesDaRetomada(Pagos::Cartao);
}
TEST_F(ECFVendaCorte, ACutCardCouponThePrinterWentPastKeepsItsChargeUntilItsSaleIsSettledWithASupervisor) {
    CupomQueOECFPassou();
}

// ---- the NFC-e ----

// A counter sale closed with its NFC-e against the loopback authority, paid in cash or by card
// (the closing's card module on the simulated TEF Dial manager) and cash, killed at each step of
// the closing around its document; another window tries to launch a line and the operator
// confirms again: the sale ends closed once with one authorised NFC-e equal to it and its card
// charged once and confirmed.
class NFCeVendaCorte : public ComNFCe<CartaoVendaCorte> {
protected:
    // The NFC-e of the sale as its XML has it: its items (product code and value), total and
    // payments (type and amount kept), a line each.
    static std::string NFCeNoXml(const std::string& xml) {
        std::string r;
        for (int i = 0; !Grupo(xml, "det ", i).empty(); ++i)
            r += Tag(Grupo(xml, "det ", i), "cProd") + " " + Tag(Grupo(xml, "det ", i), "vProd") + "\n";
        r += "total " + Tag(xml, "vNF") + "\n";
        for (int i = 0; !Grupo(xml, "detPag", i).empty(); ++i)
            r += Tag(Grupo(xml, "detPag", i), "tPag") + " " + Tag(Grupo(xml, "detPag", i), "vPag") + "\n";
        return r;
    }
    // The NFC-e the sale `id` should have, as NFCeNoXml reads one.
    std::string NFCeDaVenda(int id) {
        const std::string v = std::to_string(id);
        const std::string pagamentos = " from encerravendaitem p join encerravenda e on e.enc_001=p.enc_001 and"
                                       " e.emp_001=p.emp_001 join formapgto f on f.for_001=p.id_formapgto and"
                                       " f.emp_001=p.emp_001 where e.ven_001=" + v;
        return Texto("select string_agg(i.mat_001 || ' ' || to_char(i.ite_005, 'FM999990.00') || chr(10), ''"
                     " order by i.ite_001) from vendaitem i where i.sit_001=4 and i.ven_001=" + v) +
               Texto("select 'total ' || to_char(ven_009, 'FM999990.00') || chr(10) from venda where ven_001=" + v) +
               Texto("select string_agg(lpad(f.sfi_codigo::text, 2, '0') || ' ' || to_char(p.ite_003, 'FM999990.00')"
                     " || chr(10), '' order by p.ite_001)" + pagamentos);
    }

    void CortaNaNFCe(bool cartao) {
        auto pagos = [cartao](double mais) -> std::vector<PagamentoFechamento> {
            if (!cartao) return {{kDinheiro, 50.00}};
            return {{kCartaoTef, 20.00}, {kDinheiro, 30.00 + mais}};
        };
        TConexao janela;
        ConectaTeste(janela);
        for (const CorteECF& c : PassosDoEncerramento()) {
            const int passo = c.passo;
            SCOPED_TRACE(passo);
            const int id = NovaVenda({{kXBurguer, 1, 20.00}, {kRefri, 2, 6.00}, {kSuco, 1, 8.50}});
            const std::string v = std::to_string(id);
            const size_t razao = gp->Razao().size();
            const int autorizadas = amb->sefaz.Autorizacoes();
            TelaEncerramentoTeste tela;
            EncerraVendaTeste::PreparaTela(tela, id);
            tela.d.emite_fiscal = true;
            tela.escolha_fiscal = "NFCE";
            Paga(tela, pagos(0));
            ASSERT_TRUE(EncerraAteCorte(passo, tela));

            EXPECT_EQ(OutraJanelaEConfirmaDeNovo(janela, id, AntesDoDocumento(passo), tela, pagos(0.01)),
                      !JaEncerrada(passo))
                << dialogs.LastMessage();

            EncerradaUmaVez(id, cartao ? "C" : "", razao, cartao ? 1 : 0);
            EXPECT_EQ(amb->sefaz.Autorizacoes(), autorizadas + 1);
            EXPECT_EQ(Texto("select string_agg(n.situacao, ' ') from nfce_numeracao n where n.id_venda=" + v),
                      "autorizado");
            EXPECT_EQ(NFCeNoXml(DaVenda("xml", id)), NFCeDaVenda(id));
        }
    }
};

TEST_F(NFCeVendaCorte, ACashSaleKilledAtEachStepOfItsClosingEndsWithOneNFCeEqualToIt) { CortaNaNFCe(false); }
TEST_F(NFCeVendaCorte, ASalePaidByCardAndCashKilledAtEachStepOfItsClosingEndsWithOneNFCeAndOneCharge) {
    CortaNaNFCe(true);
}

}  // namespace
}  // namespace vantre::test
