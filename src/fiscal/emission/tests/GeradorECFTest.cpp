// The fiscal-printer coupon of a sale on the real database and the non-fiscal emulator printing to
// a file of the program folder: a cash sale's coupon as printed and its record in the sale; the
// checks before anything is printed (rates, payment indexes, the model, bad line settings); the
// discount and surcharge netted; a retried closing after a program killed at each step, over a
// coupon it may have left open; and the cancellation of the last coupon, refused for anything else.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

#include "BancoTeste.h"
#include "EstacoesTeste.h"
#include "base/Clock.h"
#include "base/Format.h"
#include "base/Installation.h"
#include "base/PasswordHash.h"
#include "base/SettingsStore.h"
#include "base/Text.h"
#include "ecf/componente/DAZaECF.h"
#include "fiscal/emission/EmissaoFiscalVendas.h"
#include "fiscal/emission/uGeradorECF.h"
#include "shell/access/uConfirmacaoSenha.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"
#include "shell/db/uProjeto.h"
#include "TelasTeste.h"  // TelaDe
#include "support/CaminhosTeste.h"
#include "support/Golden.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"
#include "support/ecf/EmuladorNaoFiscalTeste.h"
#include "support/tef/GerenciadorTEFSimulado.h"

namespace vantre {
namespace {

constexpr int kEmp = 94;

// A run cut off where it stands (no handler of the program catches it, as no crash is caught).
struct Corte {};

class GeradorECFTeste : public ::testing::Test {
protected:
    test::TempFolder pasta;
    test::ScriptedDialogs dialogs;
    TConexao conexao;
    std::string cfg;

    void SetUp() override {
        Clock::SetFixed(EncodeDateTime(2024, 9, 9, 12, 30, 0));
        cfg = test::EstacaoComEmuladorNaoFiscal(pasta.File("ecf.txt"));
        test::ConectaTeste(conexao);
        DefineConexaoPadrao(&conexao);
        Limpa();
        Sql("insert into estados (est_001, est_002, est_003) values (9401, 'SAO PAULO', 'SP'), (9402, 'DISTRITO FEDERAL', 'DF')"
            " on conflict do nothing;"
            "insert into cidades (cid_001, cid_002, est_001) values (9401, 'SAO PAULO', 9401), (9402, 'BRASILIA', 9402)"
            " on conflict do nothing;"
            "insert into empresas (emp_001, emp_002, emp_004, cid_001, crt_codigo, aliqmunicipalpadrao, aliqestadualpadrao,"
            " aliqfednacionalpadrao) values (94, 'LOJA ECF', '11222333000181', 9401, 3, 1, 2, 3);"
            "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 94, 'UNIDADE', 'UN');"
            "insert into formapgto (for_001, emp_001, for_002, sfi_codigo, codigo_ecf, tipo_fiscal) values"
            " (1, 94, 'DINHEIRO', 1, '1', 2), (2, 94, 'CHEQUE', 2, '3', 2);"
            "insert into formapgto (for_001, emp_001, for_002, sfi_codigo, codigo_ecf, tipo_fiscal, b_tef) values"
            " (3, 94, 'CARTAO CREDITO', 3, '2', 2, 'T');"
            "insert into materiais (mat_001, emp_001, mat_003, uni_001, ncm, cfop_consumidor, orm_codigo, cst_consumidor,"
            " cso_codigo, icms) values"
            " (1, 94, 'X-SALADA', 1, '21069090', '5102', 0, 0, 102, 18),"
            " (2, 94, 'REFRIGERANTE LATA', 1, '22021000', '5405', 0, 60, 500, 0),"
            " (3, 94, 'AGUA', 1, '22011000', '5102', 0, 40, 400, 0);"
            "insert into clientes (cli_001, emp_001, cli_002, cli_004, cep_004, cli_008, cep_003, cidade_desc, uf) values"
            " (9401, 94, 'MARIA SILVA', '52998224725', 'RUA A', '10', 'CENTRO', 'SAO PAULO', 'SP'),"
            " (9402, 94, 'JOSE SEM RUA', '11144477735', '', '', '', '', '')");
        ExecutaSQLParametros("insert into usuarios (usu_001, usu_002, usu_003, usu_004, sit_001, b_cancelamento_balcao)"
                             " values (9401, 'GERENTE94', 'gerente94', :h, 4, true)",
                             VariantArray{GeraHashSenha("g4")});
        ProjetoAtual().iEmp = kEmp;
        ProjetoAtual().sInfoDevSistema1 = "VANTRE PDV";
        ProjetoAtual().sInfoDevSistema2 = "VANTRE PDV|WWW.VANTRE.TEST";
        PreparaEmulador(true);
    }
    void TearDown() override {
        GerarECF::PontoTeste = nullptr;
        Limpa();
        DefineConexaoPadrao(nullptr);
        Clock::Reset();
    }
    void Limpa() {
        Sql("delete from venda_ecf where emp_001=94; delete from venda_transacao_tef where id_empresa=94;"
            " delete from encerravendaitem where emp_001=94;"
            " delete from encerravenda where emp_001=94; delete from vendaitem where emp_001=94;"
            " delete from venda where emp_001=94; delete from clientes where emp_001=94;"
            " delete from materiais where emp_001=94; delete from formapgto where emp_001=94;"
            " delete from unidades where emp_001=94; delete from empresas where emp_001=94;"
            " delete from usuarios where usu_001=9401");
    }
    void Sql(const std::string& sql) { conexao.Executa(sql); }
    std::string Texto(const std::string& sql) {
        std::string v;
        BuscaValorString(v, sql, "", false);
        return v;
    }

    // The emulator's first start (its warning confirmed) and the tables the sales need: the
    // 18 % rate (unless left out), a card form at index 02 and the cheque at 03.
    void PreparaEmulador(bool aliquota18) {
        test::NoEmuladorNaoFiscal(dialogs, pasta.File("ecf.txt"), [&](TDAZaECF& ecf) {
            if (aliquota18) ecf.ProgramaAliquota(18, 'T');
            std::string cartao = "CARTAO", cheque = "CHEQUE";
            ecf.ProgramaFormaPagamento(cartao);
            ecf.ProgramaFormaPagamento(cheque);
        });
        Novo();
    }
    std::string Impressao() const { return pasta.Exists("ecf.txt") ? pasta.Read("ecf.txt") : std::string(); }
    // What reached the printer since the last call.
    // What reached the printer since the last call, without the reset each activation sends. The
    // file port starts its file again at each activation: the file is taken away once read.
    std::string Novo() {
        std::string n = Impressao();
        std::filesystem::remove(pasta.File("ecf.txt"));
        for (size_t i; (i = n.find("\x1B@\x0F")) != std::string::npos;) n.erase(i, 3);
        return n;
    }

    struct Linha {
        int material;
        double quantidade, total;
    };
    struct Pagto {
        int forma;
        double valor, troco = 0;
    };
    void Venda(int venda, const std::vector<Linha>& linhas, const std::vector<Pagto>& pagtos, double desconto = 0,
               double acrescimo = 0, int cliente = 0) {
        double total = 0;
        for (const Linha& l : linhas) total += l.total;
        ExecutaSQLParametros("insert into venda (ven_001, emp_001, ven_024, sit_001, ven_009, cli_001) values"
                             " (:v, 94, 'B', 1, :t, :c)",
                             {venda, total, cliente ? Variant(cliente) : Variant()});
        int n = 0;
        for (const Linha& l : linhas)
            ExecutaSQLParametros("insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005,"
                                 " sit_001) values (94, :v, :i, :m, :q, :u, :t, 4)",
                                 {venda, ++n, l.material, l.quantidade, l.total / l.quantidade, l.total});
        ExecutaSQLParametros("insert into encerravenda (enc_001, emp_001, ven_001, enc_006, enc_007) values"
                             " (:e, 94, :v, :a, :d)",
                             {venda * 10, venda, acrescimo, desconto});
        n = 0;
        for (const Pagto& p : pagtos)
            ExecutaSQLParametros("insert into encerravendaitem (emp_001, enc_001, ite_001, ite_003, id_formapgto,"
                                 " troco_dinheiro) values (94, :e, :i, :val, :f, :t)",
                                 {venda * 10, ++n, p.valor - p.troco, p.forma, p.troco});
    }
    std::string V(int venda, const std::string& colunas) {
        return Texto("select concat_ws('|', " + colunas + ") from venda where emp_001=94 and ven_001=" + IntToStr(venda));
    }
    std::string Cupons(int venda) {
        TQuery q;
        AbreSQL(q, "select coo, situacao from venda_ecf where emp_001=94 and ven_001=:v order by id_venda_ecf", {venda});
        std::string s;
        for (q.First(); !q.Eof(); q.Next())
            s += q.FieldByName("coo").AsString() + q.FieldByName("situacao").AsString() + " ";
        return s;
    }
    // The emulator's own view of the printer, through a component of its own.
    void NoECF(const std::function<void(TDAZaECF&)>& f) {
        test::NoEmuladorNaoFiscal(dialogs, pasta.File("ecf.txt"), f);
        Novo();
    }
    int COO() {
        int coo = 0;
        NoECF([&](TDAZaECF& e) { coo = StrToInt(e.NumCupom()); });
        return coo;
    }
    // The next supervisor confirmation answered by the manager of the counter's cancellations.
    void Supervisor(const char* senha = "g4") {
        dialogs.OnModal("TfrmConfirmacaoSenha", [senha](ModalScreen& s) {
            auto& d = test::TelaDe<TfrmConfirmacaoSenha>(s);
            d.edUsuario->setText("gerente94");
            d.edSenha->setText(senha);
            d.Confirma();
            return d.Tag == 1 ? 1 : 2;
        });
    }
    // No COO on two closed records.
    void UmCupomPorCOO() {
        EXPECT_EQ(Texto("select count(*) - count(distinct coo) from venda_ecf where emp_001=94 and situacao='F'"), "0");
    }
    // The workstation's card manager: the simulated TEF Dial, polled briskly.
    void TEFDialNaEstacao() {
        GravaNumeroXML("cbTEFGP", int(TDAZaTEFDTipo::gpTefDial), cfg);
        GravaNumeroXML("edTEFEsperaSleep", 10, cfg);
        GravaNumeroXML("edTEFEsperaSTS", 5, cfg);
    }
    // Runs Emitir in a workstation of its own (a child process) that kills itself at `ponto`: no
    // handler and no destructor runs. True when it got there.
    bool EmiteAteMorrer(const char* ponto, int venda, const std::function<void(GerarECF&)>& prepara = {}) {
        return test::MorreNoPonto(
            [ponto](std::function<void()> morre) {
                GerarECF::PontoTeste = [ponto, morre](const char* p) {
                    if (std::string(p) == ponto) morre();
                };
            },
            [&] {
                GerarECF g(cfg);
                if (prepara) prepara(g);
                g.Emitir(venda, kEmp);
            });
    }
    static std::string Golden(const std::string& nome, const std::string& atual) {
        return test::Golden(test::NasFontes("src/fiscal/emission/tests/data"), nome, atual);
    }
};

TEST_F(GeradorECFTeste, CupomDeDinheiroImpressoEGravadoNaVenda) {
    Venda(1, {{1, 2, 25.00}, {2, 1, 6.00}, {3, 3, 9.00}}, {{1, 50.00, 10.00}});
    const int antes = COO();
    {
        GerarECF g(cfg);
        ASSERT_TRUE(g.Emitir(1, kEmp)) << g.mensagem;
    }
    const int coo = antes + 1;
    EXPECT_EQ(V(1, "numero_cupom, tipofiscal, ven_038, ven_037 is not null"), Format("%d|ECF|%d|t", {coo, coo}));
    EXPECT_EQ(Cupons(1), IntToStr(coo) + "F ");
    const std::string cupom = Novo();
    EXPECT_EQ(cupom, Golden("ecf_cupom_dinheiro.txt", cupom));
    NoECF([&](TDAZaECF& e) { EXPECT_EQ(e.Estado(), estLivre); });
}

// The Part's cases: the consumer, the netting, the rates sold, the DF footer.
TEST_F(GeradorECFTeste, CasosDoCupom) {
    struct Caso {
        const char* nome;
        double desconto, acrescimo;
        int cliente;
        const char* uf;
        std::vector<const char*> trechos;
    };
    const std::vector<Caso> casos = {
        {"desconto liquido", 10.00, 4.00, 0, "SP", {"-6,00", "FF"}},
        {"acrescimo liquido", 4.00, 10.00, 0, "SP", {"6,00"}},
        {"consumidor com rua", 0, 0, 9401, "SP", {"52998224725", "MARIA SILVA", "RUA A 10, CENTRO, SAO PAULO, SP"}},
        {"consumidor sem rua", 0, 0, 9402, "SP", {"11144477735", "JOSE SEM RUA"}},
        {"DF", 0, 0, 0, "DF", {}},
    };
    int venda = 10;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Sql(std::string("update empresas set cid_001=") + (std::string(c.uf) == "DF" ? "9402" : "9401") + " where emp_001=94");
        ++venda;
        Venda(venda, {{1, 1, 30.00}, {2, 2, 10.00}}, {{1, 40.00 - c.desconto + c.acrescimo}}, c.desconto, c.acrescimo,
              c.cliente);
        GerarECF g(cfg);
        ASSERT_TRUE(g.Emitir(venda, kEmp)) << g.mensagem;
        EXPECT_EQ(g.ECF().InfoRodapeCupom().NotaLegalDF.Imprimir, std::string(c.uf) == "DF");
        const std::string cupom = Novo();
        for (const char* t : c.trechos) EXPECT_NE(cupom.find(t), std::string::npos) << t << "\n" << cupom;
        if (c.cliente == 9402) { EXPECT_EQ(cupom.find(", , ,"), std::string::npos) << cupom; }
    }
}

TEST_F(GeradorECFTeste, FaltasNoECFListadasSemImprimir) {
    // The emulator knows no 25 % rate and no index 07.
    Sql("insert into formapgto (for_001, emp_001, for_002, sfi_codigo, codigo_ecf, tipo_fiscal) values"
        " (7, 94, 'VALE', 10, '7', 2);"
        "update materiais set icms=25 where mat_001=1 and emp_001=94");
    Venda(2, {{1, 1, 10.00}, {2, 1, 6.00}}, {{1, 10.00}, {7, 6.00}});
    const int antes = COO();
    {
        GerarECF g(cfg);
        EXPECT_FALSE(g.Emitir(2, kEmp));
        EXPECT_EQ(g.mensagem,
                  "Aliquota 25,00 do produto X-SALADA não encontrada no ECF!\r\n"
                  "Índice 07 da forma de pagamento VALE não encontrada no ECF!");
    }
    EXPECT_EQ(Novo(), "");
    EXPECT_EQ(COO(), antes);
    EXPECT_EQ(V(2, "coalesce(tipofiscal, '-')"), "-");
    EXPECT_EQ(Cupons(2), "");
}

TEST_F(GeradorECFTeste, IndiceComUmaOuDuasCasas) {
    Venda(3, {{2, 1, 6.00}}, {{2, 6.00}});
    {
        GravaLogicoXML("CKECFINDICEFORMAPAGDUASCASAS", false, cfg);
        GerarECF g(cfg);
        EXPECT_FALSE(g.Emitir(3, kEmp));
        EXPECT_EQ(g.mensagem, "Índice 3 da forma de pagamento CHEQUE não encontrada no ECF!");
    }
    GravaLogicoXML("CKECFINDICEFORMAPAGDUASCASAS", true, cfg);
    GerarECF g(cfg);
    EXPECT_TRUE(g.Emitir(3, kEmp)) << g.mensagem;
    EXPECT_NE(Novo().find("CHEQUE"), std::string::npos);
}

TEST_F(GeradorECFTeste, ConfiguracaoRuimDizPorQue) {
    struct Caso {
        const char* chave;
        const char* valor;
        const char* trecho;
    };
    for (const Caso& c : {Caso{"CBECFBAUD", "96OO", "Velocidade (baud) do ECF inválida: \"96OO\""},
                          Caso{"CBECFDATABITS", "oito", "Quantidade de bits de dados do ECF inválida: \"oito\""},
                          Caso{"CBECFMODELO", "0", "Modelo não definido"}}) {
        SCOPED_TRACE(c.chave);
        const std::string antes = LerTextoXML(c.chave, cfg, "");
        if (std::string(c.chave) == "CBECFMODELO") GravaNumeroXML(c.chave, 0, cfg);
        else GravaTextoXML(c.chave, c.valor, cfg);
        std::string mensagem;
        try {
            GerarECF g(cfg);
            ADD_FAILURE() << "created";
        } catch (const std::exception& e) {
            mensagem = e.what();
        }
        EXPECT_NE(mensagem.find(c.trecho), std::string::npos) << mensagem;
        if (std::string(c.chave) == "CBECFMODELO") GravaNumeroXML(c.chave, int(ecfNaoFiscal), cfg);
        else GravaTextoXML(c.chave, std::string(c.chave) == "CBECFBAUD" ? "9600" : "8", cfg);
    }
}

// A closing retried over the coupon an earlier run left: cut with the coupon open, it is
// cancelled and issued again; cut after the close, it is the sale's and nothing prints again.
// The program killed with the coupon on record but not yet opened, after the first item, after the
// coupon closed, after its record closed and after the sale's update; the next confirmation ends
// with one closed coupon for the sale (one left open is cancelled first, one never opened leaves
// no record) and nothing printed again.
TEST_F(GeradorECFTeste, RetomadaDoCupomDeUmProgramaMorto) {
    enum Retomada { NuncaAberto, Aberto, Fechado };
    int venda = 40;
    for (const auto& [ponto, r] : std::vector<std::pair<const char*, Retomada>>{{"abertura", NuncaAberto},
                                                                                {"item", Aberto},
                                                                                {"fechado", Fechado},
                                                                                {"registrado", Fechado},
                                                                                {"atualizado", Fechado}}) {
        SCOPED_TRACE(ponto);
        ++venda;
        Venda(venda, {{1, 1, 10.00}, {2, 1, 6.00}}, {{1, 16.00}});
        const int antes = COO();
        ASSERT_TRUE(EmiteAteMorrer(ponto, venda));
        Novo();
        if (r == NuncaAberto) EXPECT_EQ(Cupons(venda), Format("%dA ", {antes + 1}));
        const bool jaAtualizada = std::string(ponto) == "atualizado";
        if (!jaAtualizada) {
            GerarECF g(cfg);
            ASSERT_TRUE(g.Emitir(venda, kEmp)) << g.mensagem;
        }
        const std::string retomada = Novo();
        // Cut open: that coupon cancelled (the emulator's cancellation of an open coupon takes no
        // number of its own) and one closed; cut closed: the first coupon is the sale's.
        const int coo = r == Aberto ? antes + 2 : antes + 1;
        EXPECT_EQ(COO(), coo);
        EXPECT_EQ(V(venda, "numero_cupom, tipofiscal"), Format("%d|ECF", {coo}));
        EXPECT_EQ(Cupons(venda), r == Aberto ? Format("%dC %dF ", {antes + 1, coo}) : Format("%dF ", {coo}));
        if (r == Fechado) { EXPECT_EQ(retomada, ""); }
        if (r == NuncaAberto) { EXPECT_NE(retomada.find("X-SALADA"), std::string::npos) << retomada; }
    }
}

// Killed after the card's approval inside the open coupon: the retry cancels that coupon, the
// approval left pending is undone by the card protocol's recovery before the new coupon opens, and
// the sale ends with one closed coupon and one confirmed charge.
TEST_F(GeradorECFTeste, RetomadaDepoisDaAprovacaoDoCartao) {
    test::GerenciadorTEFSimulado gp(test::ConjuntoTEF::Dial);
    gp.Iniciar();
    TEFDialNaEstacao();
    Venda(30, {{1, 1, 20.00}}, {{3, 20.00}});
    const int antes = COO();
    ASSERT_TRUE(EmiteAteMorrer("aprovado", 30, [](GerarECF& g) { g.TEF().EsperaMinimaMensagemFinal = 0; }));
    ASSERT_EQ(gp.Razao().size(), 1u);
    {
        GerarECF g(cfg);
        g.TEF().EsperaMinimaMensagemFinal = 0;
        ASSERT_TRUE(g.Emitir(30, kEmp)) << g.mensagem;
    }
    std::string razao;
    for (const auto& l : gp.Razao()) razao += l.Header + ":" + test::NomeEstado(l.Estado) + " ";
    EXPECT_EQ(razao, "CRT:" + test::NomeEstado(test::EstadoLancamentoTEF::Desfeita) + " CRT:" +
                         test::NomeEstado(test::EstadoLancamentoTEF::Confirmada) + " ");
    // The coupon cut open cancelled (no number of its own), the new one, its linked card voucher:
    // the sale keeps the printer's number after the coupon.
    const int coo = antes + 2;
    EXPECT_EQ(COO(), coo + 1);
    EXPECT_EQ(Cupons(30), Format("%dC %dF ", {antes + 1, coo}));
    EXPECT_EQ(V(30, "numero_cupom, tipofiscal"), Format("%d|ECF", {coo + 1}));
    // That number is the printer's last, on the printer on record: the cancellation reaches the
    // printer, whose own rule (the emulator's) refuses it after the voucher; nothing changes.
    Novo();
    GerarECF c(cfg);
    EXPECT_FALSE(c.Cancelar(30, kEmp));
    EXPECT_EQ(c.mensagem, "Último Documento não é Cupom");
    EXPECT_EQ(Cupons(30), Format("%dC %dF ", {antes + 1, coo}));
    EXPECT_EQ(V(30, "coalesce(ven_034, '-')"), "-");
    gp.Matar();
}

// Killed after the printer closed a card-paid coupon, before or after its record took the close:
// the retry finds the coupon the sale's, keeps its card charge and has the manager confirm it at
// once (never undone, never left pending), and prints nothing again.
TEST_F(GeradorECFTeste, RetomadaDoCupomDeCartaoFechadoConfirmaOCartao) {
    test::GerenciadorTEFSimulado gp(test::ConjuntoTEF::Dial);
    gp.Iniciar();
    TEFDialNaEstacao();
    int venda = 60;
    for (const char* ponto : {"fechado", "registrado"}) {
        SCOPED_TRACE(ponto);
        ++venda;
        Venda(venda, {{1, 1, 20.00}, {2, 1, 10.00}}, {{3, 20.00}, {1, 10.00}});
        const int antes = COO();
        const size_t razao = gp.Razao().size();
        ASSERT_TRUE(EmiteAteMorrer(ponto, venda, [](GerarECF& g) { g.TEF().EsperaMinimaMensagemFinal = 0; }));
        ASSERT_EQ(gp.Razao().size(), razao + 1);
        EXPECT_EQ(gp.Razao().back().Estado, test::EstadoLancamentoTEF::Pendente);
        Novo();
        {
            GerarECF g(cfg);
            g.TEF().EsperaMinimaMensagemFinal = 0;
            ASSERT_TRUE(g.Emitir(venda, kEmp)) << g.mensagem;
        }
        ASSERT_EQ(gp.Razao().size(), razao + 1);
        EXPECT_EQ(gp.Razao().back().Estado, test::EstadoLancamentoTEF::Confirmada);
        EXPECT_EQ(Texto("select string_agg(situacao, '') from venda_transacao_tef where id_empresa=94 and id_venda=" +
                        IntToStr(venda)),
                  "C");
        EXPECT_EQ(Cupons(venda), Format("%dF ", {antes + 1}));
        EXPECT_EQ(V(venda, "numero_cupom, tipofiscal"), Format("%d|ECF", {antes + 1}));
        EXPECT_EQ(Novo().find("COMPROVANTE  * NAO FISCAL *"), std::string::npos);
    }
    gp.Matar();
}

// Another workstation marks the coupon's record cancelled as this one closes the coupon: the late
// close leaves it cancelled (a record changes only from the state it leaves).
TEST_F(GeradorECFTeste, UmCupomCanceladoPorOutraEstacaoNaoVoltaAFechado) {
    Venda(50, {{1, 1, 10.00}}, {{1, 10.00}});
    const int antes = COO();
    TConexao outra;
    test::ConectaTeste(outra);
    GerarECF::PontoTeste = [&](const char* p) {
        if (std::string(p) == "fechado")
            ExecutaSQLParametros("update venda_ecf set situacao = 'C' where emp_001 = 94 and ven_001 = 50", VariantArray{}, outra);
    };
    {
        GerarECF g(cfg);
        g.Emitir(50, kEmp);
    }
    GerarECF::PontoTeste = nullptr;
    EXPECT_EQ(Cupons(50), IntToStr(antes + 1) + "C ");
}

// A coupon left open whose printer then went on past it (cancelled at the printer and a reading
// printed there, outside the program): the printer cannot tell what became of it, so it stops no
// other sale's coupon, and the sale's retry asks the operator whether it was printed and then a
// supervisor. Unanswered or unconfirmed, it is refused as before and nothing prints; "not printed"
// confirmed, its record is cancelled and the sale gets a coupon of its own.
TEST_F(GeradorECFTeste, CupomQueOECFPassouDecididoPeloOperadorEPeloSupervisor) {
    Venda(5, {{1, 1, 10.00}}, {{1, 10.00}});
    Venda(6, {{1, 1, 12.00}}, {{1, 12.00}});
    ASSERT_TRUE(EmiteAteMorrer("item", 5));
    const int coo5 = COO();
    NoECF([](TDAZaECF& e) {
        e.CancelaCupom(0);
        e.LeituraX();
    });
    {
        GerarECF g(cfg);
        ASSERT_TRUE(g.Emitir(6, kEmp)) << g.mensagem;
    }
    EXPECT_EQ(Cupons(6), Format("%dF ", {coo5 + 2}));
    EXPECT_EQ(Cupons(5), Format("%dA ", {coo5}));
    Novo();

    struct Caso {
        const char* nome;
        DialogResult resposta;
        const char* senha;  // the supervisor's (nullptr: not asked)
    };
    for (const Caso& c : {Caso{"sem resposta", DialogResult::Cancel, nullptr}, Caso{"senha errada", DialogResult::No, "x"}}) {
        SCOPED_TRACE(c.nome);
        dialogs.Clear();
        dialogs.Answer(c.resposta);
        if (c.senha) Supervisor(c.senha);
        GerarECF g(cfg);
        EXPECT_FALSE(g.Emitir(5, kEmp));
        EXPECT_NE(dialogs.Messages().at(0).find(Format("o cupom COO %d desta venda foi impresso e fechado?", {coo5})),
                  std::string::npos)
            << dialogs.Messages().at(0);
        EXPECT_NE(g.mensagem.find(Format("COO %d", {coo5})), std::string::npos) << g.mensagem;
        EXPECT_NE(g.mensagem.find(g.ECF().NumSerie()), std::string::npos) << g.mensagem;
        EXPECT_EQ(Novo(), "");
        EXPECT_EQ(V(5, "coalesce(tipofiscal, '-')"), "-");
        EXPECT_EQ(Cupons(5), Format("%dA ", {coo5}));
    }

    dialogs.Answer(DialogResult::No);
    Supervisor();
    {
        GerarECF g(cfg);
        ASSERT_TRUE(g.Emitir(5, kEmp)) << g.mensagem;
    }
    EXPECT_EQ(Cupons(5), Format("%dC %dF ", {coo5, coo5 + 3}));
    EXPECT_EQ(V(5, "numero_cupom, tipofiscal"), Format("%d|ECF", {coo5 + 3}));
    EXPECT_NE(Novo().find("X-SALADA"), std::string::npos);
    EXPECT_EQ(Cupons(6), Format("%dF ", {coo5 + 2}));
    UmCupomPorCOO();
}

// A card coupon closed by the printer but not on record, and the printer went on past it: its
// approval waits at the manager, which starts for no other card until the coupon is settled (the
// start would undo it); the sale's retry, told "printed" and confirmed, closes with that coupon and
// confirms the charge, and the other card sale then goes through.
TEST_F(GeradorECFTeste, CartaoDeCupomQueOECFPassouEsperaADecisaoDaVenda) {
    test::GerenciadorTEFSimulado gp(test::ConjuntoTEF::Dial);
    gp.Iniciar();
    TEFDialNaEstacao();
    Venda(70, {{1, 1, 20.00}}, {{3, 20.00}});
    Venda(71, {{1, 1, 15.00}}, {{3, 15.00}});
    const int coo = COO() + 1;
    ASSERT_TRUE(EmiteAteMorrer("fechado", 70, [](GerarECF& g) { g.TEF().EsperaMinimaMensagemFinal = 0; }));
    NoECF([](TDAZaECF& e) { e.LeituraX(); });
    Novo();
    auto emite = [&](int venda, std::string& mensagem) {
        GerarECF g(cfg);
        g.TEF().EsperaMinimaMensagemFinal = 0;
        const bool ok = g.Emitir(venda, kEmp);
        mensagem = g.mensagem;
        return ok;
    };
    std::string mensagem;
    EXPECT_FALSE(emite(71, mensagem));
    EXPECT_NE(mensagem.find(Format("do cupom fiscal COO %d da venda 70 ainda aguarda o acerto", {coo})),
              std::string::npos)
        << mensagem;
    EXPECT_EQ(Novo(), "");
    ASSERT_EQ(gp.Razao().size(), 1u);
    EXPECT_EQ(gp.Razao()[0].Estado, test::EstadoLancamentoTEF::Pendente);

    dialogs.Answer(DialogResult::Yes);
    Supervisor();
    ASSERT_TRUE(emite(70, mensagem)) << mensagem;
    EXPECT_EQ(Novo(), "");
    EXPECT_EQ(Cupons(70), Format("%dF ", {coo}));
    EXPECT_EQ(V(70, "numero_cupom, tipofiscal"), Format("%d|ECF", {coo}));
    EXPECT_EQ(Texto("select string_agg(situacao, '') from venda_transacao_tef where id_empresa=94 and id_venda=70"), "C");
    ASSERT_EQ(gp.Razao().size(), 1u);
    EXPECT_EQ(gp.Razao()[0].Estado, test::EstadoLancamentoTEF::Confirmada);

    ASSERT_TRUE(emite(71, mensagem)) << mensagem;
    const auto razao = gp.Razao();
    ASSERT_EQ(razao.size(), 2u);
    EXPECT_EQ(razao[1].Estado, test::EstadoLancamentoTEF::Confirmada);
    EXPECT_EQ(razao[1].ValorCentavos, 1500);
    UmCupomPorCOO();
    gp.Matar();
}

TEST_F(GeradorECFTeste, CancelaSomenteOUltimoCupomDaVendaNesteECF) {
    Venda(7, {{1, 1, 10.00}}, {{1, 10.00}});
    Venda(8, {{1, 1, 12.00}}, {{1, 12.00}});
    for (int v : {7, 8}) {
        GerarECF g(cfg);
        ASSERT_TRUE(g.Emitir(v, kEmp)) << g.mensagem;
    }
    Novo();
    {
        GerarECF g(cfg);
        EXPECT_FALSE(g.Cancelar(7, kEmp));
        EXPECT_EQ(g.mensagem,
                  "Não é possível cancelar pois o ECF permite apenas o cancelamento do último cupom emitido, porém, esta "
                  "venda não foi o último movimento no ECF.");
    }
    EXPECT_EQ(Novo(), "");
    // No coupon number: never the printer's last coupon, another sale's.
    Venda(9, {{1, 1, 10.00}}, {{1, 10.00}});
    {
        GerarECF g(cfg);
        EXPECT_FALSE(g.Cancelar(9, kEmp));
        EXPECT_NE(g.mensagem.find("não tem o número do cupom"), std::string::npos) << g.mensagem;
    }
    // The same COO recorded on another printer.
    Sql("update venda_ecf set numero_serie='OUTRO-ECF' where emp_001=94 and ven_001=8");
    {
        GerarECF g(cfg);
        EXPECT_FALSE(g.Cancelar(8, kEmp));
        EXPECT_NE(g.mensagem.find("OUTRO-ECF"), std::string::npos) << g.mensagem;
    }
    EXPECT_EQ(Novo(), "");
    Sql("update venda_ecf v set numero_serie=(select numero_serie from venda_ecf where ven_001=7 and emp_001=94)"
        " where emp_001=94 and ven_001=8");
    const int coo = COO();
    GerarECF g(cfg);
    ASSERT_TRUE(g.Cancelar(8, kEmp)) << g.mensagem;
    EXPECT_EQ(V(8, "ven_034"), IntToStr(coo));
    EXPECT_EQ(Cupons(8), IntToStr(coo) + "C ");
    EXPECT_NE(Novo().find("CANCELADO"), std::string::npos);
}

// Cash and card: the cash registered first, the card charged once by the manager inside the open
// coupon, its voucher printed linked to the coupon, its confirmation stored with its payment line;
// a refused card cancels the coupon.
TEST_F(GeradorECFTeste, CartaoCobradoDentroDoCupom) {
    test::GerenciadorTEFSimulado gp(test::ConjuntoTEF::Dial);
    gp.Iniciar();
    TEFDialNaEstacao();
    Venda(20, {{1, 1, 20.00}, {2, 1, 10.00}}, {{3, 20.00}, {1, 10.00}});
    {
        GerarECF g(cfg);
        g.TEF().EsperaMinimaMensagemFinal = 0;
        ASSERT_TRUE(g.Emitir(20, kEmp)) << g.mensagem;
    }
    const auto razao = gp.Razao();
    ASSERT_EQ(razao.size(), 1u);
    EXPECT_EQ(razao[0].ValorCentavos, 2000);
    EXPECT_EQ(razao[0].Estado, test::EstadoLancamentoTEF::Confirmada);
    const std::string cupom = Novo();
    const size_t dinheiro = cupom.find("DINHEIRO"), cartao = cupom.find("CARTAO");
    EXPECT_LT(dinheiro, cartao) << cupom;
    EXPECT_NE(cupom.find(razao[0].NSU), std::string::npos) << cupom;  // the linked voucher
    EXPECT_EQ(Texto("select concat_ws('|', tef_transacao, tef_rede) from encerravendaitem where emp_001=94 and"
                    " enc_001=200 and ite_001=1"),
              razao[0].NSU + "|" + razao[0].Rede);
    EXPECT_EQ(Texto("select concat_ws('|', situacao, cnf_enviado, slot) from venda_transacao_tef where id_empresa=94"
                    " and id_venda=20"),
              "C|t|1");
    EXPECT_EQ(V(20, "tipofiscal"), "ECF");

    gp.SetRecusar(true);
    Venda(21, {{1, 1, 20.00}}, {{3, 20.00}});
    {
        GerarECF g(cfg);
        g.TEF().EsperaMinimaMensagemFinal = 0;
        EXPECT_FALSE(g.Emitir(21, kEmp));
        EXPECT_NE(g.mensagem.find("Erro : Operação TEF cancelada!\r\nStatus do ECF: "), std::string::npos) << g.mensagem;
    }
    NoECF([](TDAZaECF& e) { EXPECT_EQ(e.Estado(), estLivre); });
    EXPECT_EQ(V(21, "coalesce(tipofiscal, '-')"), "-");
    EXPECT_EQ(Cupons(21).back(), ' ');
    EXPECT_EQ(Cupons(21).substr(Cupons(21).size() - 2), "C ");
    gp.Matar();
}

// Card and cash with change: the cash goes to the printer without its change, so that the card
// may still pay its share; the coupon is paid exactly and the card charged its own amount. Cash
// alone keeps its change on the coupon.
TEST_F(GeradorECFTeste, CartaoEDinheiroComTroco) {
    test::GerenciadorTEFSimulado gp(test::ConjuntoTEF::Dial);
    gp.Iniciar();
    TEFDialNaEstacao();
    Venda(22, {{1, 1, 20.00}, {2, 1, 10.00}}, {{3, 20.00}, {1, 15.00, 5.00}});
    {
        GerarECF g(cfg);
        g.TEF().EsperaMinimaMensagemFinal = 0;
        ASSERT_TRUE(g.Emitir(22, kEmp)) << g.mensagem;
    }
    const auto razao = gp.Razao();
    ASSERT_EQ(razao.size(), 1u);
    EXPECT_EQ(razao[0].ValorCentavos, 2000);
    EXPECT_EQ(razao[0].Estado, test::EstadoLancamentoTEF::Confirmada);
    const std::string cupom = Novo();
    EXPECT_NE(cupom.find("DINHEIRO"), std::string::npos) << cupom;
    EXPECT_EQ(cupom.find("TROCO"), std::string::npos) << cupom;
    EXPECT_EQ(V(22, "tipofiscal"), "ECF");
    gp.Matar();

    Venda(23, {{1, 1, 20.00}}, {{1, 50.00, 30.00}});
    GerarECF g(cfg);
    ASSERT_TRUE(g.Emitir(23, kEmp)) << g.mensagem;
    const std::string dinheiro = Novo();
    EXPECT_NE(dinheiro.find("50,00"), std::string::npos) << dinheiro;
    EXPECT_NE(dinheiro.find("TROCO"), std::string::npos) << dinheiro;
}

// Two windows of one workstation (two processes, one program folder) close sales at once on one
// emulated printer whose paper is a pipe read here, each one 100 sales: a window finds the printer
// free or held by the other, waits its moment and is told so, and confirms again. No COO is on two
// records, every sale has its coupon, and each coupon printed holds its own sale's item and total.
TEST_F(GeradorECFTeste, DuasJanelasNoMesmoECFNaoMisturamCupons) {
    constexpr int kJanelas = 2, kVendas = 100, kPrimeira = 2000;
    auto total = [](int venda) { return 10.00 + (venda - kPrimeira) * 0.01; };
    for (int v = kPrimeira; v < kPrimeira + kJanelas * kVendas; ++v) Venda(v, {{2, 1, total(v)}}, {{1, total(v)}});
    const int antes = COO();
    const std::string bobina = pasta.File("bobina.fifo");
    ASSERT_EQ(mkfifo(bobina.c_str(), 0600), 0);
    GravaTextoXML("CBECFPORTA", bobina, cfg);
    std::atomic<bool> lendo{true};
    std::string papel;
    const int leitura = ::open(bobina.c_str(), O_RDWR | O_CLOEXEC);  // the printer's side, never closed meanwhile
    ASSERT_GE(leitura, 0);
    std::thread impressora([&] {
        char buf[8192];
        for (;;) {
            pollfd p{leitura, POLLIN, 0};
            if (::poll(&p, 1, 50) > 0) {
                const ssize_t n = ::read(leitura, buf, sizeof buf);
                if (n > 0) papel.append(buf, size_t(n));
            } else if (!lendo) {
                break;
            }
        }
    });

    const auto saidas = test::Barreira::Executa(conexao, pasta.Path(), kJanelas, [&](int janela) {
        int cupons = 0, recusas = 0;
        for (int v = kPrimeira + janela * kVendas; v < kPrimeira + (janela + 1) * kVendas; ++v) {
            for (int vez = 0;; ++vez) {
                std::string motivo;
                try {
                    GerarECF g(cfg);
                    if (g.Emitir(v, kEmp)) break;
                    motivo = g.mensagem;
                } catch (const std::exception& e) {
                    motivo = e.what();
                }
                if (motivo.find("em uso por outra janela do programa nesta estação") == std::string::npos || vez > 50)
                    return "erro venda " + IntToStr(v) + ": " + motivo;
                ++recusas;
            }
            ++cupons;
            usleep(useconds_t(v % 5) * 1000);
        }
        return Format("cupons=%d recusas=%d", {cupons, recusas});
    });
    lendo = false;
    impressora.join();
    ::close(leitura);
    for (const std::string& s : saidas) EXPECT_EQ(s.rfind("cupons=100 ", 0), 0u) << s;

    EXPECT_EQ(Texto("select count(*) || '|' || count(distinct coo) from venda_ecf where emp_001=94 and ven_001 >= 2000"
                    " and situacao = 'F'"),
              "200|200");
    EXPECT_EQ(Texto("select count(*) from venda v where v.emp_001=94 and v.ven_001 >= 2000 and not exists (select 1"
                    " from venda_ecf e where e.emp_001=94 and e.ven_001=v.ven_001 and e.situacao='F' and"
                    " e.coo=v.numero_cupom and v.tipofiscal='ECF')"),
              "0");
    EXPECT_EQ(COO(), antes + kJanelas * kVendas);
    // The paper, document by document (each begins with its COO line): one item, one total, the
    // sale's, under the COO its record names.
    std::map<int, std::string> documentos;
    int coo = 0;
    std::istringstream linhas(papel);
    for (std::string l; std::getline(linhas, l);) {
        const size_t p = l.find("COO:");
        if (p != std::string::npos && l.size() >= p + 10) coo = StrToIntDef(l.substr(p + 4, 6), 0);
        documentos[coo] += l + "\n";
    }
    EXPECT_EQ(documentos.size(), size_t(kJanelas * kVendas + (documentos.count(0) ? 1 : 0)));
    TQuery q;
    AbreSQL(q, "select ven_001, coo from venda_ecf where emp_001=94 and ven_001 >= 2000 and situacao='F'", {});
    int conferidos = 0;
    for (q.First(); !q.Eof(); q.Next()) {
        const int venda = q.FieldByName("ven_001").AsInteger();
        const std::string& d = documentos[q.FieldByName("coo").AsInteger()];
        const std::string valor = FormatFloat("0.00", total(venda));
        size_t itens = 0, totais = 0;
        for (size_t i = 0; (i = d.find("REFRIGERANTE LATA", i)) != std::string::npos; ++i) ++itens;
        for (size_t i = 0; (i = d.find("TOTAL  R$", i)) != std::string::npos; ++i) ++totais;
        const size_t t = d.find("TOTAL  R$");
        const bool dela = t != std::string::npos && Trim(d.substr(t + 9, d.find('\x14', t) - t - 9)) == valor;
        EXPECT_TRUE(itens == 1 && totais == 1 && dela) << "venda " << venda << "\n" << d;
        conferidos += itens == 1 && totais == 1 && dela;
    }
    EXPECT_EQ(conferidos, kJanelas * kVendas);
    std::printf("[ janelas ] %s | %s\n", saidas[0].c_str(), saidas[1].c_str());
}

TEST_F(GeradorECFTeste, EmissaoInstaladaOfereceOECFConfigurado) {
    TEmissaoFiscalVendas emissao(cfg);
    EXPECT_TRUE(emissao.Documentos().ecf);
    GravaLogicoXML("CKUTILIZAECF", false, cfg);
    EXPECT_FALSE(emissao.Documentos().ecf);
    GravaLogicoXML("CKUTILIZAECF", true, cfg);
    GravaNumeroXML("CBECFMODELO", int(ecfBematech), cfg);  // no driver of that brand in this build
    EXPECT_FALSE(emissao.Documentos().ecf);
    GravaNumeroXML("CBECFMODELO", int(ecfNaoFiscal), cfg);
    Venda(12, {{1, 1, 10.00}}, {{1, 10.00}});
    EXPECT_TRUE(emissao.EmitirECF(12, kEmp));
    EXPECT_EQ(V(12, "tipofiscal"), "ECF");
    // A refusal shows its reason and leaves the sale as it was.
    Sql("update materiais set icms=25 where mat_001=1 and emp_001=94");
    Venda(13, {{1, 1, 10.00}}, {{1, 10.00}});
    EXPECT_FALSE(emissao.EmitirECF(13, kEmp));
    EXPECT_EQ(dialogs.LastMessage(), "Aliquota 25,00 do produto X-SALADA não encontrada no ECF!");
    EXPECT_EQ(V(13, "coalesce(tipofiscal, '-')"), "-");
}

}  // namespace
}  // namespace vantre
