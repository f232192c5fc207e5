#include "sales/EncerraVenda.h"

#include <algorithm>
#include <cmath>

#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Format.h"
#include "base/Rounding.h"
#include "base/SettingsStore.h"
#include "base/Text.h"
#include "base/Workstation.h"
#include "shell/access/uPermissoes.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"
#include "shell/db/Transacao.h"
#include "shell/db/uProjeto.h"
#include "shell/printing/ImpressoraPOS.h"
#include "shell/venda/BloqueioVenda.h"
#include "shell/venda/EmissaoFiscal.h"
#include "shell/venda/IdNulo.h"
#include "shell/venda/TransacoesTef.h"
#include "shell/venda/uCancelamento.h"
#include "shell/venda/uEstoque.h"
#include "shell/venda/uMovimentos.h"
#include "shell/venda/uPrecos.h"
#include "sales/ImportacaoCheckout.h"
#include "sales/uReimprimirCancelarCupom.h"

namespace vantre {

std::function<void(int passo)> TEncerraVenda::PontoTeste;

const char* const kMsgEncerramentoEmOutroTerminal = "Esta venda está sendo encerrada em outro terminal.";

LeituraVenda LeVendaEncerramento(int id_empresa, int id_venda) {
    LeituraVenda l;
    TQuery q;
    if (!AbreSQL(q,
                 "select v.ven_009,"
                 " (select coalesce(string_agg(i.ite_001 || ':' || i.ite_005 || ':' || i.ite_002, ',' order by i.ite_001), '')"
                 "  from vendaitem i where i.emp_001 = v.emp_001 and i.ven_001 = v.ven_001 and i.sit_001 = 4) as itens,"
                 " (select coalesce(sum(i.ite_005), 0) from vendaitem i where i.emp_001 = v.emp_001 and"
                 "  i.ven_001 = v.ven_001 and i.sit_001 = 4) as total_itens,"
                 " (select count(*) from vendaitem i where i.emp_001 = v.emp_001 and i.ven_001 = v.ven_001 and"
                 "  i.sit_001 = 4) as nro_itens,"
                 " (select coalesce(string_agg(a.id_venda_pag_antecipado || ':' || a.valor, ',' order by"
                 "  a.id_venda_pag_antecipado), '') from venda_pag_antecipado a where a.id_empresa = v.emp_001 and"
                 "  a.id_venda = v.ven_001 and a.id_situacao = 4) as antecipados,"
                 " (select coalesce(sum(a.valor), 0) from venda_pag_antecipado a where a.id_empresa = v.emp_001 and"
                 "  a.id_venda = v.ven_001 and a.id_situacao = 4) as total_antecipado"
                 " from venda v where v.emp_001 = :emp and v.ven_001 = :venda",
                 {id_empresa, id_venda}))
        return l;
    l.lida = true;
    l.itens = q.FieldByName("itens").AsString();
    l.antecipados = q.FieldByName("antecipados").AsString();
    l.total_itens = q.FieldByName("total_itens").AsFloat();
    l.nro_itens = q.FieldByName("nro_itens").AsInteger();
    l.total_antecipado = q.FieldByName("total_antecipado").AsFloat();
    l.ven_009 = q.FieldByName("ven_009").AsFloat();
    return l;
}

void TelaEncerramento::RecarregaVenda(const LeituraVenda& lida) {
    Dados().lida = lida;
    Dados().total_itens = lida.total_itens;
}

void CalculaTotaisFechamento(DadosFechamento& d) {
    d.valor_total_venda = RoundHalfEven(d.total_itens + d.acrescimo - d.desconto, 2);
    d.total_pago = 0;
    for (const auto& p : d.pagamentos) d.total_pago += p.valor;
    const double diferenca = RoundHalfEven(d.valor_total_venda - d.total_pago, 2);
    d.valor_restante = diferenca >= 0 ? diferenca : 0;
    d.valor_troco = diferenca >= 0 ? 0 : -diferenca;
}

namespace {
DialogoFiado& DialogoFiadoInstalado() {
    static DialogoFiado dialogo;
    return dialogo;
}
}  // namespace

void DefineDialogoFiado(DialogoFiado dialogo) { DialogoFiadoInstalado() = std::move(dialogo); }

bool TelaEncerramento::VendaFiadoCrediario(int id_venda, int id_cliente, double valor_fiado, ResultadoFiado& r) {
    if (const DialogoFiado& dialogo = DialogoFiadoInstalado()) return dialogo(id_venda, id_cliente, valor_fiado, r);
    MessageBox("Controle de fiado / crediário não disponível nesta estação!", "Atenção", DialogIcon::Information);
    return false;
}

bool TelaEncerramento::ChamaFiscal(std::string&) { return false; }

namespace {

// The text of an error the closing reports: "Error: " and the message (once).
std::string TextoErro(const std::exception& e) {
    const std::string m = e.what();
    return m.rfind("Error: ", 0) == 0 ? m : "Error: " + m;
}

bool LerChave(const char* chave) { return LerLogicoXML(chave, ArquivoConfiguracao(), false); }

AprovacaoTef AprovacaoDaLinha(const LinhaTransacaoTef& l) {
    AprovacaoTef a;
    a.id_transacao = l.id_transacao;
    a.slot = l.slot;
    a.id_formapgto = l.id_formapgto;
    a.valor = l.valor;
    a.resposta.autorizacao = l.autorizacao;
    a.resposta.codbandeira = l.codbandeira;
    a.resposta.descbandeira = l.descbandeira;
    a.resposta.estacao = l.identidade.estacao;
    a.resposta.tipo_gp = l.identidade.tipo_gp;
    a.resposta.rede = l.identidade.rede;
    a.resposta.nsu = l.identidade.nsu;
    a.resposta.finalizacao = l.identidade.finalizacao;
    a.resposta.documento = l.identidade.documento;
    a.resposta.data_hora_transacao = l.data_hora_transacao;
    a.resposta.cnf_enviado = l.cnf_enviado;
    return a;
}

// A row this workstation's manager can undo: its own (or one recorded before rows named their
// workstation and manager).
bool DoGerenciadorDestaEstacao(const PagamentoCartao& tef, const LinhaTransacaoTef& l) {
    if (!l.identidade.estacao.empty() && l.identidade.estacao != NomeComputador()) return false;
    const int tipo = tef.TipoGerenciador();
    return l.identidade.tipo_gp == 0 || tipo == 0 || l.identidade.tipo_gp == tipo;
}

// "R$ 25,00 (autorização 123)".
std::string DescricaoAprovacao(const AprovacaoTef& a) {
    return "R$ " + FormatFloat("#,##0.00", a.valor) +
           (a.resposta.autorizacao.empty() ? "" : " (autorização " + a.resposta.autorizacao + ")");
}

const char* NomeDocumento(TDocumentoFiscal d) {
    switch (d) {
        case TDocumentoFiscal::dfSAT: return "CF-e (SAT)";
        case TDocumentoFiscal::dfNFCe: return "NFC-e";
        case TDocumentoFiscal::dfNFe: return "NF-e";
        case TDocumentoFiscal::dfECF: return "cupom fiscal (ECF)";
        default: return "";
    }
}

}  // namespace

void DepoisDeEncerrada(const std::function<void()>& f) {
    try {
        f();
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        MessageBox(TextoErro(e), "Vantre", DialogIcon::Error);
    }
}

TEncerraVenda::TEncerraVenda(TelaEncerramento& tela) : tela_(tela), dados_(tela.Dados()) {}

TEncerraVenda::~TEncerraVenda() = default;

void TEncerraVenda::Marca(int passo) {
    if (PontoTeste) PontoTeste(passo);
}

void TEncerraVenda::Recusa(const std::string& mensagem) {
    MessageBox(mensagem, "Atenção", DialogIcon::Information);
    tela_.HabilitaConfirma(true);
    throw EAbort();
}

const FormaPagamentoFechamento& TEncerraVenda::Forma(int id_formapgto) {
    auto it = formas_.find(id_formapgto);
    if (it != formas_.end()) return it->second;
    FormaPagamentoFechamento f;
    if (id_formapgto > 0) {
        TQuery q;
        if (AbreSQL(q,
                    "select for_002, coalesce(sfi_codigo, 0) as sfi_codigo, coalesce(tipo_integracao, 2) as "
                    "tipo_integracao, coalesce(cnpjcred, '') as cnpjcred, b_tef='T' as b_tef, coalesce(bandeira_cartao, "
                    "'') as bandeira_cartao, b_fiado, coalesce(id_conta, 0) as id_conta, coalesce(juros, 0) as juros, "
                    "coalesce(emite_fiscal, false) as emite_fiscal, coalesce(tipo_fiscal, 0) as tipo_fiscal "
                    "from formapgto where for_001=:forma and emp_001=:emp",
                    {id_formapgto, id_empresa_})) {
            f.id = id_formapgto;
            f.nome = q.FieldByName("for_002").AsString();
            f.sfi_codigo = q.FieldByName("sfi_codigo").AsInteger();
            f.tipo_integracao = q.FieldByName("tipo_integracao").AsInteger();
            f.cnpjcred = Trim(q.FieldByName("cnpjcred").AsString());
            f.b_tef = q.FieldByName("b_tef").AsBoolean();
            f.bandeira_cartao = q.FieldByName("bandeira_cartao").AsString();
            f.b_fiado = q.FieldByName("b_fiado").AsBoolean();
            f.id_conta = q.FieldByName("id_conta").AsInteger();
            f.juros = q.FieldByName("juros").AsFloat();
            f.emite_fiscal = q.FieldByName("emite_fiscal").AsBoolean();
            f.tipo_fiscal = q.FieldByName("tipo_fiscal").AsInteger();
        }
    }
    return formas_.emplace(id_formapgto, std::move(f)).first->second;
}

bool TEncerraVenda::Executa() {
    std::string erro;
    try {
        Inicio();
        BloqueiaVenda();
        DesfazEncerramentoVenda();
        CalculaTotais();
        ValidaDesconto();
        ValidaPagamentos();
        ValidaVendaFiado();
        ConfereDocumentoEmitido();
        chamaTef();
        EscolheDocumentoFiscal();
        Vias();
        // Steps 15 to 18: an error clears the success flag (the final block removes the closing),
        // unless the sale was closed already.
        try {
            if (bSucesso) {
                if (bSAT || bNFCe || bNFe || bECF) {
                    RepeteGravacao([this] { GravaEncerramento(); });
                    EmiteDocumentoFiscal();
                    if (bSucesso) RepeteGravacao([this] { BaixaEstoqueVenda(); });
                } else {
                    RepeteGravacao([this] {
                        GravaEncerramento();
                        EmiteDocumentoFiscal();
                        BaixaEstoqueVenda();
                    });
                }
                if (encerrada_) ImprimeEncerramento();
            }
            AposEncerramento();
        } catch (...) {
            if (!encerrada_) bSucesso = false;
            throw;
        }
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        erro = TextoErro(e);
    }
    transacao_.reset();  // a transaction left open by an error rolls back here
    if (!encerrada_) bSucesso = false;
    Final();
    bloqueio_.reset();
    if (!erro.empty()) MessageBox(erro, "Vantre", DialogIcon::Error);
    return bSucesso;
}

void TEncerraVenda::RepeteGravacao(const std::function<void()>& passos) {
    for (int tentativa = 1;; ++tentativa) {
        try {
            passos();
            return;
        } catch (const EPgError& e) {
            // Only a transaction of ours still open is undone whole by the server: run it again.
            if (!e.Conflito() || tentativa >= kTentativasConflito || !transacao_) throw;
        }
        transacao_.reset();
        tela_.LimpaParcelas();
        EsperaAntesDeRepetir(tentativa + 1);
    }
}

// Step 0.
void TEncerraVenda::Inicio() {
    Marca(0);
    tela_.PostaEdicao();
    tela_.HabilitaConfirma(false);
    // A card approval must be on record the moment it is given: no caller's transaction around it.
    if (ConexaoPadrao().NivelTransacao() != 0)
        throw EDatabaseError("O encerramento da venda não pode rodar dentro de uma transação aberta");
    id_empresa_ = ProjetoAtual().iEmp;
    id_venda_ = dados_.id_venda;
    nro_venda_ = dados_.nro_venda;
}

// Before step 1, whatever closing runs the steps: the sale held until the final block ended.
void TEncerraVenda::BloqueiaVenda() {
    bloqueio_ = std::make_unique<TBloqueioVenda>(ConexaoPadrao(), id_empresa_, id_venda_);
    if (!bloqueio_->Bloqueia()) {
        bloqueio_.reset();
        Recusa(kMsgEncerramentoEmOutroTerminal);
    }
}

// Step 1, under the sale's hold: a closed or cancelled sale is never reopened here (its closing
// is final), and the lines must be those the screen shows.
void TEncerraVenda::DesfazEncerramentoVenda() {
    Marca(1);
    int situacao = -1;
    BuscaValorInteiro(situacao, "select sit_001 from venda where ven_001=:venda and emp_001=:emp", {id_venda_, id_empresa_},
                      "", false);
    if (situacao == 1) Recusa("Esta venda já foi encerrada!");
    if (situacao == 2) Recusa("Esta venda foi cancelada!");
    if (situacao < 0 || situacao == 3) Recusa("Venda não encontrada!");
    ConfereVenda();
    pode_desfazer_ = true;
    try {
        // What an earlier run left of a closing is removed whole; a second one (there should be
        // none) goes the same way. Its cash in a shift closed since stays there: refused.
        for (int i = 0; i < 5 && ::vantre::DesfazEncerramentoVenda(id_venda_, 0, dados_.id_caixa); ++i) {
        }
    } catch (const EEncerramentoEmCaixaFechado& e) {
        Recusa(e.Message());
    } catch (const std::exception& e) {
        throw Exception(TextoErro(e));
    }
    // What the document of an earlier run holds, while the sale has that document or may have it
    // (the undo above left it then): this closing must be that document's.
    conteudo_documento_.clear();
    BuscaValorString(conteudo_documento_,
                     "select coalesce(conteudo_documento, '') from venda where ven_001=:venda and emp_001=:emp",
                     {id_venda_, id_empresa_}, "", false);
    tela_.LimpaParcelas();
}

namespace {
// The value of the line "chave=..." of a document's content ("" when it has none).
std::string LinhaConteudo(const std::string& conteudo, const std::string& chave) {
    for (size_t i = 0; i < conteudo.size();) {
        size_t fim = conteudo.find('\n', i);
        if (fim == std::string::npos) fim = conteudo.size();
        if (conteudo.compare(i, chave.size() + 1, chave + "=") == 0)
            return conteudo.substr(i + chave.size() + 1, fim - i - chave.size() - 1);
        i = fim + 1;
    }
    return {};
}
}  // namespace

std::string TEncerraVenda::ConteudoDocumento(const std::string& itens) const {
    std::string pagamentos;
    const auto& p = dados_.pagamentos;
    for (size_t i = 0; i < p.size(); ++i) {
        if (!p[i].Usado()) continue;
        if (!pagamentos.empty()) pagamentos += ',';
        pagamentos += IntToStr(p[i].id_formapgto) + ":" + FormatFloat("0.00", ValorGravado(i));
    }
    return "itens=" + itens + "\ntotal=" + FormatFloat("0.00", dados_.valor_total_venda) + "\npagamentos=" + pagamentos;
}

double TEncerraVenda::ValorGravado(size_t i) const {
    const PagamentoFechamento& p = dados_.pagamentos[i];
    return slot_troco_ == int(i) + 1 && valor_troco_ > 0 ? p.valor - valor_troco_ : p.valor;
}

// Before anything is charged: a retry over a sale whose document an earlier run issued (or may
// have issued) closes it as that document has it, its lines, total and payments; anything else
// is refused and nothing is charged or issued.
void TEncerraVenda::ConfereDocumentoEmitido() {
    if (conteudo_documento_.empty()) return;
    const std::string agora = ConteudoDocumento(lida_.itens);
    if (agora == conteudo_documento_) return;
    if (LinhaConteudo(agora, "itens") != LinhaConteudo(conteudo_documento_, "itens")) {
        tela_.RecarregaVenda(lida_);
        tela_.CalculaValorPago();
        Recusa(kMsgItensAlterados);
    }
    Recusa("O documento fiscal desta venda já foi emitido com o total de R$ " +
           LinhaConteudo(conteudo_documento_, "total") +
           ". Informe o desconto, o acréscimo e os pagamentos com que ele foi emitido e confirme novamente.");
}

// Another window or workstation changed the lines, the valid advance payments or the stored total
// since the screen read them, or the screen is about to charge an amount that is not theirs (read
// apart from them): the screen reads the sale again and the operator confirms again.
void TEncerraVenda::ConfereVenda() {
    const LeituraVenda agora = LeVendaEncerramento(id_empresa_, id_venda_);
    lida_ = agora;
    const bool mudou = (dados_.lida.lida && !(agora == dados_.lida)) ||
                       std::fabs(TotalConferido(agora) - dados_.total_itens) > 0.005;
    if (!mudou) return;
    tela_.RecarregaVenda(agora);
    tela_.CalculaValorPago();
    Recusa(kMsgItensAlterados);
}

// Step 8. The checkout window shows what was paid while it holds this sale; the tables and tabs
// imported into the sale are held and must still be as imported (a closing that charges an
// account other than the one it deletes is refused before anything is charged).
void TEncerraVenda::ControleCheckout() {
    if (TelaCheckout* checkout = TelaCheckoutAtual(); checkout && checkout->IdVendaCheckout() == id_venda_) {
        std::string texto = "VALOR PAGO R$ " + FormatFloat("0.00", dados_.total_pago);
        if (dados_.valor_troco > 0) texto += " TROCO R$ " + FormatFloat("0.00", dados_.valor_troco);
        checkout->MostraValorPago(texto);
    }
    const std::string recusa = SeguraContasImportadas(id_empresa_, id_venda_, bloqueios_importadas_);
    if (!recusa.empty()) Recusa(recusa);
}

// Step 17, inside its transaction: the tables and tabs imported into this sale, and only those.
void TEncerraVenda::ExcluiVendasImportadas() { ExcluiContasImportadas(id_empresa_, id_venda_); }

// Step 2.
void TEncerraVenda::CalculaTotais() {
    Marca(2);
    tela_.CalculaValorPago();
}

// Step 3.
void TEncerraVenda::ValidaDesconto() {
    Marca(3);
    if (!dados_.permite_desconto && dados_.desconto > 0) Recusa("Não é permitido desconto na venda!");
}

// Steps 4 to 9.
void TEncerraVenda::ValidaPagamentos() {
    ValidaFormas();
    ValidaCartoes();
    ValidaFormasRepetidas();
    ValidaValorRecebido();
    Marca(8);
    ControleCheckout();
    CalculaTroco();
}

void TEncerraVenda::ValidaFormas() {
    Marca(4);
    const auto& p = dados_.pagamentos;
    bool alguma = false;
    for (const auto& s : p) alguma = alguma || s.id_formapgto > 0;
    if (!alguma) {
        tela_.FocaFormaPagamento(1);
        Recusa("Selecione a forma de pagamento!");
    }
    for (size_t i = 0; i < p.size(); ++i)
        if (p[i].Usado() && p[i].id_formapgto <= 0) {
            tela_.FocaFormaPagamento(int(i) + 1);
            Recusa("Forma de pagamento não informada!");
        }
}

void TEncerraVenda::ValidaCartoes() {
    Marca(5);
    const auto& p = dados_.pagamentos;
    for (size_t i = 0; i < p.size(); ++i) {
        if (!p[i].Usado()) continue;
        const auto& f = Forma(p[i].id_formapgto);
        if (f.tipo_integracao != 1 || !f.Cartao()) continue;
        if (f.cnpjcred.empty())
            Recusa("CNPJ Credenciadora Cartão não cadastrado.\nVerifique o cadastro da forma de pagamento!");
        if (!f.b_tef && Trim(p[i].autorizacao).empty()) {
            tela_.FocaAutorizacao(int(i) + 1);
            Recusa("Informe a Autorização de Operação!");
        }
    }
}

void TEncerraVenda::ValidaFormasRepetidas() {
    Marca(6);
    const auto& p = dados_.pagamentos;
    for (size_t j = 1; j < p.size(); ++j)
        for (size_t i = 0; i < j; ++i)
            if (p[j].id_formapgto > 0 && p[i].id_formapgto == p[j].id_formapgto) {
                tela_.FocaFormaPagamento(int(j) + 1);
                Recusa("Forma de pagamento informada mais de uma vez!");
            }
}

void TEncerraVenda::ValidaValorRecebido() {
    Marca(7);
    if (RoundHalfEven(dados_.total_pago - dados_.valor_total_venda, 2) < -0.001)
        Recusa("O valor recebido é inferior ao valor da venda!");
}

// Step 9. Only a cash slot that carries an amount can give change; an advance payment never does.
void TEncerraVenda::CalculaTroco() {
    Marca(9);
    slot_troco_ = 0;
    valor_troco_ = dados_.valor_troco;
    if (valor_troco_ <= 0) return;
    const auto& p = dados_.pagamentos;
    const bool primeira = TrocoNaPrimeiraLinhaDinheiro();
    double dinheiro = 0;
    for (size_t i = 0; i < p.size(); ++i)
        if (!p[i].antecipado && p[i].Usado() && Forma(p[i].id_formapgto).sfi_codigo == 1) {
            slot_troco_ = int(i) + 1;
            dinheiro = p[i].valor;
            if (primeira) break;
        }
    const bool todas = dados_.b_permite_troco_todas_formas;
    if (slot_troco_ == 0 && !todas) Recusa("O valor recebido é superior ao valor da venda!");
    if (valor_troco_ > dinheiro) {
        slot_troco_ = 0;
        if (!todas) Recusa(TextoTroco(true));
    }
    if (slot_troco_ == 0) {
        for (size_t i = 0; i < p.size() && slot_troco_ == 0; ++i)
            if (!p[i].antecipado && p[i].valor > valor_troco_) slot_troco_ = int(i) + 1;
        if (slot_troco_ == 0) Recusa(TextoTroco(false));
    }
}

const char* TEncerraVenda::TextoTroco(bool insuficiente) const {
    return insuficiente ? "Não é possível devolver troco pois o valor recebido em dinheiro é insuficiente!"
                        : "Não é possível devolver troco em nenhuma forma de pagamento informada!";
}

// Steps 10 and 11.
void TEncerraVenda::ValidaVendaFiado() {
    Marca(10);
    const auto& p = dados_.pagamentos;
    for (size_t i = 0; i < p.size() && !bFiado; ++i) {
        if (!p[i].Usado()) continue;
        const auto& f = Forma(p[i].id_formapgto);
        if (!f.b_fiado) continue;
        bFiado = true;
        slot_fiado_ = int(i) + 1;
        id_forma_fiado_ = f.id;
        valor_fiado_ = p[i].valor;
        id_conta_fiado_ = f.id_conta;
    }
    if (!bFiado) return;
    Marca(11);
    ValidaClienteFiado();
    AplicaJurosFiado();
    ParcelasFiado();
}

void TEncerraVenda::ValidaClienteFiado() {
    if (dados_.cli_001 <= 1) tela_.Alterar1Click();
    if (dados_.cli_001 <= 1) throw EAbort();
    const int cliente = dados_.cli_001;

    int spc = 0;
    BuscaValorInteiro(spc, "select coalesce(id_situacao_spc, 0) from clientes where cli_001=:cli and emp_001=:emp",
                      {cliente, id_empresa_}, "", false);
    if (const char* recusa = TextoSituacaoCliente(spc)) {
        tela_.FocaValorPagamento(1);
        Recusa(recusa);
    }

    if (dados_.b_utiliza_controle_cliente) {
        bool atraso = false;
        BuscaValorBoolean(atraso,
                          "select exists (select 1 from creceber where id_empresa=:emp and id_cliente=:cli and "
                          "id_situacao=4 and data_vencimento < localtimestamp)",
                          {id_empresa_, cliente}, "", false);
        if (atraso) {
            if (MessageBox("O cliente possui contas em atraso. Deseja fazer a venda mesmo com as parcelas em atraso?   ",
                           "Atenção", DialogIcon::Question, DialogButtons::YesNo) != DialogResult::Yes)
                throw EAbort();
            int supervisor = 0;
            if (!ConfirmacaoSenha("b_libera_venda_conta_atraso", supervisor)) throw EAbort();
        }
    }

    double saldo = 0, limite = 0, haver = 0;
    if (!VerificaLimiteCredito(saldo, limite, haver, cliente, id_empresa_, valor_fiado_)) {
        std::string nome;
        BuscaValorString(nome, "select cli_002 from clientes where cli_001=:cli and emp_001=:emp", {cliente, id_empresa_},
                         "", false);
        Recusa(Format("O cliente %s não possui saldo suficiente!\r\nEm Haver: %m\r\nSaldo: %m\r\nLimite: %m",
                      {nome, haver, saldo, limite}));
    }
}

const char* TEncerraVenda::TextoSituacaoCliente(int spc) const {
    return spc == 2   ? "Não foi possível fazer a venda! Cadastro em observação!"
           : spc == 3 ? "Não foi possível fazer a venda! Cadastro está inativo!"
           : spc == 4 ? "Não foi possível fazer a venda! Cadastro está no SPC!"
           : spc == 5 ? "Não foi possível fazer a venda! Cadastro está no Bloqueado!"
                      : nullptr;
}

void TEncerraVenda::AplicaJurosFiado() {
    antes_juros_ = dados_;
    valor_fiado_antes_juros_ = valor_fiado_;
    const double juros = Forma(id_forma_fiado_).juros;
    bool aplica = true;
    if (dados_.desconto > 0 && juros != 0) {
        aplica = MessageBox("Forma de Pagamento Crediário com juros automático.\rNão é permitido lançar desconto "
                            "simultaneamente.\rDeseja manter o desconto (os juros não serão lançados)?",
                            "Atenção", DialogIcon::Question, DialogButtons::YesNo) != DialogResult::Yes;
        if (aplica) {
            valor_fiado_ += dados_.desconto;
            tela_.PermiteCalculo(false);
            dados_.desconto = 0;
            tela_.SelecionaAcrescimoReais();
        }
    }
    if (aplica) {
        const double valor_juros = juros * valor_fiado_ / 100;
        tela_.PermiteCalculo(false);
        dados_.acrescimo += valor_juros;
        valor_fiado_ += valor_juros;
        if (valor_juros > 0) tela_.SelecionaAcrescimoReais();
        for (auto& s : dados_.pagamentos)
            if (s.Usado() && Forma(s.id_formapgto).sfi_codigo == 5) {
                s.valor = valor_fiado_;
                break;
            }
        dados_.valor_total_venda = RoundHalfEven(dados_.total_itens + dados_.acrescimo - dados_.desconto, 2);
    }
    tela_.PermiteCalculo(true);
    tela_.CalculaValorPago();
}

void TEncerraVenda::ParcelasFiado() {
    fiado_ = ResultadoFiado();
    if (tela_.VendaFiadoCrediario(id_venda_, dados_.cli_001, valor_fiado_, fiado_)) {
        dados_.cli_001 = fiado_.id_cliente;
        valor_parcela_saldo_ = fiado_.valor_parcela_saldo;
        return;
    }
    // Not confirmed: the surcharge, discount, total and amounts as they were before the interest.
    dados_ = antes_juros_;
    valor_fiado_ = valor_fiado_antes_juros_;
    tela_.RestauraDescontoAcrescimo();
    tela_.CalculaValorPago();
    throw EAbort();
}

// Step 12. Before the first charge: no card step and no document this workstation cannot run;
// the manager comes up first, so that its own recovery settles what it still holds of an earlier,
// cut-off run (through the rows: ResolvePendenteTef); then the rows this sale still has open are
// taken over ("A" confirmed, same slot, form and amount) or undone ("U", then "D").
void TEncerraVenda::chamaTef() {
    Marca(12);
    auto& p = dados_.pagamentos;
    // The payment forms are the only road to the fiscal printer (the operator's menu offers it
    // not): a coupon's cards are charged once, by the coupon, never here.
    cartoes_no_cupom_ = false;
    if (dados_.emite_fiscal && LerChave("CKOCULTAR_MENU_FISCAL")) {
        const TDocumentoFiscal d = DocumentoPelasFormas();
        if (!DocumentoDisponivel(d)) Recusa(std::string("Emissão de ") + NomeDocumento(d) + " não disponível nesta estação!");
        cartoes_no_cupom_ = d == TDocumentoFiscal::dfECF;
    }
    // A coupon an earlier run left on the fiscal printer, open or closed before the sale took it, is
    // the sale's document until the coupon's own retry settles it at the printer: no other document
    // and no closing without it. Its card charges are the coupon's to keep or to undo.
    if (!cartoes_no_cupom_) {
        TQuery q;
        AbreSQL(q,
                "select e.coo, e.numero_serie from venda_ecf e join venda v on v.ven_001=e.ven_001 and"
                " v.emp_001=e.emp_001 where e.ven_001=:venda and e.emp_001=:emp and (e.situacao='A' or"
                " (e.situacao='F' and v.ven_038 is null)) order by e.id_venda_ecf desc limit 1",
                {id_venda_, id_empresa_});
        if (!q.Eof())
            Recusa(Format("O cupom fiscal COO %d desta venda ficou pendente no ECF %s: encerre a venda pelo cupom "
                          "fiscal (ECF) para concluí-lo.",
                          {q.FieldByName("coo").AsInteger(), q.FieldByName("numero_serie").AsString()}));
    }
    auto cobra = [this](size_t i) { return !cartoes_no_cupom_ && CobraNoTef(i); };
    bool usa_tef = false;
    for (size_t i = 0; i < p.size(); ++i) usa_tef = usa_tef || cobra(i);
    PagamentoCartao* tef = PagamentoCartaoAtual();
    if (usa_tef && !tef) Recusa("Pagamento com cartão (TEF) não disponível nesta estação!");

    auto abertasDaVenda = [this] {
        std::vector<LinhaTransacaoTef> l = TransacoesTefVenda(id_empresa_, id_venda_, "AU");
        l.erase(std::remove_if(l.begin(), l.end(),
                               [](const LinhaTransacaoTef& t) { return t.situacao_cupom == 'A' || t.situacao_cupom == 'F'; }),
                l.end());
        return l;
    };
    std::vector<LinhaTransacaoTef> abertas = abertasDaVenda();
    if (usa_tef || !abertas.empty()) {
        if (!tef) {
            Recusa("Esta venda tem a transação de cartão de " + DescricaoTransacaoTef(abertas.front()) +
                   " em aberto e o pagamento com cartão (TEF) não está disponível nesta estação. Verifique no "
                   "Gerenciador TEF.");
        }
        if (!InicializaTef(*tef)) throw EAbort();
        abertas = abertasDaVenda();
    }

    std::vector<bool> coberto(p.size(), false);
    for (const auto& l : abertas) {
        AprovacaoTef a = AprovacaoDaLinha(l);
        const int i = a.slot - 1;
        if (l.situacao == 'A' && l.cnf_enviado && i >= 0 && size_t(i) < p.size() && !coberto[i] && cobra(size_t(i)) &&
            p[i].id_formapgto == a.id_formapgto &&
            std::fabs(p[i].valor - a.valor) < 0.005) {
            coberto[i] = true;
            p[i].autorizacao = a.resposta.autorizacao;
            p[i].codbandeira = a.resposta.codbandeira;
            p[i].descbandeira = a.resposta.descbandeira;
            transacao_com_tef_ = true;
            aprovacoes_.push_back(a);
            continue;
        }
        // Not kept (the payments changed, never confirmed, or an undo asked before): it must not
        // stand. Only its own manager can undo it. An advance payment's charge that another
        // workstation left unconfirmed (cut mid-charge) was never kept and never will be: its undo
        // is asked here, that workstation's manager does it when it starts (as for any undo asked),
        // and a workstation still at it finds the charge no longer approved and undoes it itself.
        if (a.slot == 0 && !l.cnf_enviado && !DoGerenciadorDestaEstacao(*tef, l) &&
            (l.situacao == 'U' || MudaSituacaoTef(l.id_transacao, "A", 'U'))) {
            MessageBox("A transação de cartão de " + DescricaoTransacaoTef(l) + " de um pagamento antecipado, feita " +
                           "na estação " + l.identidade.estacao + " e não concluída, não entra nesta venda: o " +
                           "Gerenciador TEF dessa estação a desfaz ao ser iniciado.",
                       "Atenção", DialogIcon::Information);
            continue;
        }
        if (!DoGerenciadorDestaEstacao(*tef, l))
            Recusa("A transação de cartão de " + DescricaoTransacaoTef(l) + " desta venda foi feita no Gerenciador TEF " +
                   "da estação " + l.identidade.estacao + ". Desfaça-a nessa estação e confirme novamente.");
        if (!DesfazTransacaoTef(a, l.situacao == 'U'))
            Recusa("Não foi possível desfazer a transação de cartão anterior de " + DescricaoAprovacao(a) +
                   ". Verifique no Gerenciador TEF.");
    }

    bool cobrou = false;
    for (size_t i = 0; i < p.size(); ++i) {
        if (coberto[i] || !cobra(i)) continue;
        if (!TransacaoTef(int(i) + 1)) throw EAbort();
        cobrou = true;
    }
    if (cobrou) DepoisDeEncerrada([&] { tela_.GravaComprovantesTef(); });
}

bool TEncerraVenda::CobraNoTef(size_t i) {
    const PagamentoFechamento& s = dados_.pagamentos[i];
    return s.Usado() && Forma(s.id_formapgto).b_tef;
}

bool TEncerraVenda::CobraCartao(PagamentoCartao& tef, int slot, RespostaCartao& resposta) {
    return tef.CRT(dados_.pagamentos[size_t(slot) - 1].valor, "02", IntToStr(nro_venda_), IntToStr(slot), resposta);
}

bool TEncerraVenda::InicializaTef(PagamentoCartao& tef) {
    bool pronto = false;
    try {
        const int tipo = LerInteiroXML("TEF_TIPO", ArquivoConfiguracao(), 1);
        pronto = tef.Inicializa(tipo > 0 ? tipo : 1);
    } catch (const ECartaoDeCupomPendente& e) {
        MessageBox(e.Message(), "Atenção", DialogIcon::Warning);
        return false;
    } catch (const std::exception&) {
    }
    if (!pronto)
        MessageBox("GP para tipo de pagamento solicitado não instalado.", "Informação do Sistema",
                   DialogIcon::Information);
    return pronto;
}

bool TEncerraVenda::TransacaoTef(int slot) {
    PagamentoCartao& tef = *PagamentoCartaoAtual();
    PagamentoFechamento& s = dados_.pagamentos[size_t(slot) - 1];
    tela_.MostraAguarde(true);
    RespostaCartao resposta;
    bool aprovada = false;
    try {
        aprovada = CobraCartao(tef, slot, resposta);
    } catch (const std::exception& e) {
        tela_.MostraAguarde(false);
        const auto* ex = dynamic_cast<const Exception*>(&e);
        MessageBox((ex ? ex->ClassName() : std::string("Exception")) + "ERRO: " + e.what(), "Atenção",
                   DialogIcon::Error);
        return false;
    }
    tela_.MostraAguarde(false);
    if (!aprovada) return false;
    Marca(120);

    // The approval is on record before anything else happens, then marked to be confirmed, then
    // confirmed: a cut before the mark finds it undone at the manager's next start, a cut after it
    // finds it confirmed; a later failure of this run undoes it.
    AprovacaoTef a;
    a.slot = slot;
    a.id_formapgto = s.id_formapgto;
    a.valor = s.valor;
    a.resposta = resposta;
    if (a.resposta.documento.empty()) a.resposta.documento = IntToStr(nro_venda_);
    try {
        a.id_transacao = RegistraAprovacaoTef(id_empresa_, id_venda_, slot, a.id_formapgto, a.valor, a.resposta);
    } catch (...) {
        try {
            tef.DesfazTransacao(a.valor, a.resposta.documento, resposta);
        } catch (...) {
        }
        throw;
    }
    Marca(122);
    if (!resposta.cnf_enviado) {
        MarcaCnfEnviadoTef(a.id_transacao);
        a.resposta.cnf_enviado = true;
    }
    Marca(123);
    bool confirmada = false;
    std::string erro;
    try {
        confirmada = tef.ConfirmaTransacao(a.resposta);
    } catch (const std::exception& e) {
        erro = e.what();
    }
    if (!confirmada) {
        // Not confirmed now: it must not stand for this closing; the manager holds it unconfirmed.
        a.resposta.cnf_enviado = false;
        MessageBox("Não foi possível confirmar a transação de cartão de " + DescricaoAprovacao(a) + "." +
                       (erro.empty() ? "" : "\n" + erro),
                   "Atenção", DialogIcon::Warning);
        if (!DesfazTransacaoTef(a, false))
            MessageBox("A transação de cartão de " + DescricaoAprovacao(a) +
                           " não pôde ser desfeita. Ela será usada na próxima tentativa de encerramento desta venda.",
                       "Atenção", DialogIcon::Warning);
        return false;
    }
    Marca(121);
    aprovacoes_.push_back(a);
    transacao_com_tef_ = true;
    s.autorizacao = resposta.autorizacao;
    s.codbandeira = resposta.codbandeira;
    s.descbandeira = resposta.descbandeira;
    return true;
}

// "U", then the manager's undo, then "D"; each its own statement. A first undo refused puts the
// row back to "A" (the charge stands, the next closing meets it again). An undo met again ("U"
// left by a cut) that the manager refuses may be one it already did: a supervisor says whether
// that network, NSU and amount is undone at the manager.
bool TEncerraVenda::DesfazTransacaoTef(AprovacaoTef& a, bool repetida) {
    PagamentoCartao* tef = PagamentoCartaoAtual();
    if (!repetida && !MudaSituacaoTef(a.id_transacao, "A", 'U')) {
        // Not "A" any more: the manager itself undid it (a voucher it gave up printing).
        const auto l = ::vantre::TransacaoTef(a.id_transacao);
        if (l && l->situacao == 'D') return true;
    }
    Marca(124);
    bool desfeita = false;
    try {
        desfeita = tef && tef->DesfazTransacao(a.valor, a.resposta.documento.empty() ? IntToStr(nro_venda_)
                                                                                      : a.resposta.documento,
                                               a.resposta);
    } catch (const std::exception&) {
    }
    if (desfeita) {
        Marca(125);
        MudaSituacaoTef(a.id_transacao, "U", 'D');
        return true;
    }
    if (!repetida) {
        MudaSituacaoTef(a.id_transacao, "U", 'A');
        return false;
    }
    const auto linha = ::vantre::TransacaoTef(a.id_transacao);
    const std::string descricao = linha ? DescricaoTransacaoTef(*linha) : DescricaoAprovacao(a);
    if (MessageBox("O Gerenciador TEF não desfez a transação de cartão de " + descricao +
                       ", cujo desfazimento foi pedido antes.\nEla já está desfeita no Gerenciador TEF?",
                   "Atenção", DialogIcon::Question, DialogButtons::YesNo) == DialogResult::Yes) {
        int supervisor = 0;
        const std::string direito = DireitoCancelamento(dados_.tipo_venda);
        if (!direito.empty() && ConfirmacaoSenha(direito, supervisor)) {
            MudaSituacaoTef(a.id_transacao, "U", 'D');
            return true;
        }
    }
    Recusa("A transação de cartão de " + descricao + " não foi desfeita. Verifique no Gerenciador TEF.");
}

std::string AvisoSemCupomECF(int id_empresa, bool etapa_fiscal) {
    if (!LerChave("CKUTILIZAECF")) return {};
    const std::string inicio = "Esta estação usa ECF, mas esta venda não emite cupom fiscal: ";
    const std::string fim = ". O fechamento imprime o cupom não fiscal.";
    if (!etapa_fiscal) return inicio + "a emissão fiscal desta tela está desligada (\"Emite Fiscal\")" + fim;
    if (!LerChave("CKOCULTAR_MENU_FISCAL"))
        return inicio +
               "marque \"Ocultar menu fiscal no fechamento do cupom\" na página Geral das configurações para as "
               "formas de pagamento escolherem o documento" +
               fim;
    bool ha = false;
    BuscaValorBoolean(ha,
                      "select exists (select 1 from formapgto where emp_001 = :emp and sit_001 = 4 and emite_fiscal "
                      "and tipo_fiscal = 2)",
                      {id_empresa}, "", false);
    if (!ha)
        return inicio +
               "nenhuma forma de pagamento está com \"Emite cupom fiscal\" e o tipo ECF (cadastro de formas de "
               "pagamento)" +
               fim;
    return {};
}

TDocumentoFiscal TEncerraVenda::DocumentoPelasFormas() {
    const auto& p = dados_.pagamentos;
    if (p.empty()) return TDocumentoFiscal::dfNenhum;
    const bool sat_cartao = LerChave("ATIVASATCARTAO");
    const bool toma_slot1 = !(sat_cartao && bFiado) || p[0].Usado();
    const FormaPagamentoFechamento* f = toma_slot1 ? &Forma(p[0].id_formapgto) : nullptr;
    for (size_t i = 1; i < p.size(); ++i)
        if (p[i].Usado() && !(f && f->emite_fiscal && f->tipo_fiscal != 0)) f = &Forma(p[i].id_formapgto);
    TDocumentoFiscal d = TDocumentoFiscal::dfNenhum;
    if (f && f->emite_fiscal) {
        if (f->tipo_fiscal == 1) d = TDocumentoFiscal::dfSAT;
        else if (f->tipo_fiscal == 2) d = TDocumentoFiscal::dfECF;
        else if (f->tipo_fiscal == 3 && LerChave("CKATIVARNFCE")) d = TDocumentoFiscal::dfNFCe;
    }
    if (sat_cartao && p[0].id_formapgto != 1 && !bFiado) d = TDocumentoFiscal::dfSAT;
    return d;
}

bool TEncerraVenda::DocumentoDisponivel(TDocumentoFiscal documento) const {
    const DocumentosEmissao e = EmissaoFiscalAtual().Documentos();
    switch (documento) {
        case TDocumentoFiscal::dfSAT: return e.sat;
        case TDocumentoFiscal::dfNFCe: return e.nfce;
        case TDocumentoFiscal::dfNFe: return e.nfe;
        case TDocumentoFiscal::dfECF: return e.ecf;
        default: return true;
    }
}

// Step 13.
void TEncerraVenda::EscolheDocumentoFiscal() {
    Marca(13);
    TDocumentoFiscal d = TDocumentoFiscal::dfNenhum;
    if (!dados_.emite_fiscal) {
        bSucesso = true;
    } else if (LerChave("CKOCULTAR_MENU_FISCAL")) {
        if (MarcaImprimirCupomFiscal()) {
            dados_.imprimir_cupom = true;
            tela_.AtualizaImprimirCupom();
        }
        d = DocumentoPelasFormas();
        bSucesso = true;
    } else {
        std::string forma;
        if (!tela_.ChamaFiscal(forma)) throw EAbort();  // Esc: nothing is written
        bSucesso = true;
        if (forma == "SAT") d = TDocumentoFiscal::dfSAT;
        else if (forma == "NFCE") d = TDocumentoFiscal::dfNFCe;
        else if (forma == "NFE") d = TDocumentoFiscal::dfNFe;
    }
    bSAT = d == TDocumentoFiscal::dfSAT;
    bNFCe = d == TDocumentoFiscal::dfNFCe;
    bNFe = d == TDocumentoFiscal::dfNFe;
    bECF = d == TDocumentoFiscal::dfECF;
    if (bNFe && dados_.cli_001 == 1) {
        bSucesso = false;
        tela_.FocaValorPagamento(1);
        Recusa("Não é permitido emitir NF-e para cliente CONSUMIDOR FINAL!!");
    }
    if (!DocumentoDisponivel(d)) {
        bSucesso = false;
        Recusa(std::string("Emissão de ") + NomeDocumento(d) + " não disponível nesta estação!");
    }
}

bool TEncerraVenda::MarcaImprimirCupomFiscal() const { return !(LerChave("ATIVASATCARTAO") && bFiado); }

// Step 14.
void TEncerraVenda::Vias() {
    Marca(14);
    numero_vias_ = 1;
    if (!dados_.imprimir_cupom) return;
    if (dados_.imprime_duas_vias_cupom) {
        numero_vias_ = 2;
        return;
    }
    if (!dados_.imprime_varias_vias_cupom) return;
    for (;;) {
        std::string resposta = "2";
        if (!GetDialogs().InputQuery("Informe o número de vias a imprimir", "Número de vias:", resposta)) {
            numero_vias_ = 1;
            return;
        }
        const int n = StrToIntDef(Trim(resposta), 0);
        if (n >= 1 && n <= 3) {
            numero_vias_ = n;
            return;
        }
        ShowMessage("Valor inválido! A quantidade de impressão deve ser de 1 até 3 vias!");
    }
}

void TEncerraVenda::AtualizaNumeroCupom(int id_venda) {
    const int cupom = int(ProximoIdBloqueado(ConexaoPadrao(), "venda", "numero_cupom", {{"emp_001", id_empresa_}}));
    ExecutaSQLParametros("update venda set numero_cupom=:cupom where ven_001=:id_venda and emp_001=:id_empresa",
                         {cupom, id_venda, id_empresa_});
    dados_.numero_cupom = cupom;
}

bool TEncerraVenda::DocumentoJaAutorizado() {
    bool autorizado = false;
    BuscaValorBoolean(autorizado,
                      "select ven_038 is not null and ven_034 is null from venda where ven_001=:venda and emp_001=:emp",
                      {id_venda_, id_empresa_}, "", false);
    return autorizado;
}

// Step 15. Its transaction stays open into step 17 when no document is issued in between.
void TEncerraVenda::GravaEncerramento() {
    Marca(15);
    valor_venda_ = dados_.valor_total_venda;
    valor_acrescimos_ = dados_.total_couvert + dados_.acrescimo;
    valor_descontos_ = dados_.desconto;
    cpf_ = dados_.cpf_cliente;

    transacao_ = std::make_unique<TTransacao>(ConexaoPadrao());
    // Another workstation may have closed the sale meanwhile: its closing is not ours to remove.
    int situacao = -1;
    BuscaValorInteiro(situacao, "select sit_001 from venda where ven_001=:venda and emp_001=:emp for update",
                      {id_venda_, id_empresa_}, "", false);
    if (situacao == 1 || situacao == 2) {
        pode_desfazer_ = false;
        throw Exception(kMsgVendaJaEncerrada);
    }
    // The cash goes into a shift still open, whose row stays locked until the movements commit:
    // the shift's closing waits for them, and a closing that comes after it writes nothing.
    if (!BloqueiaCaixaAberto(ConexaoPadrao(), id_empresa_, dados_.id_caixa)) {
        transacao_.reset();
        Recusa(kMsgCaixaFechado);
    }
    NumeroCupomGravacao();
    AtualizaVendaEncerramento();

    const auto& p = dados_.pagamentos;
    int forma_principal = 0;
    for (const auto& s : p)
        if (s.valor > 0) {
            forma_principal = s.id_formapgto;
            break;
        }
    if (forma_principal == 0 && !p.empty()) forma_principal = p.back().id_formapgto;

    id_encerravenda_ = int(InsereComProximoId(ConexaoPadrao(), "encerravenda", "enc_001", {{"emp_001", id_empresa_}},
                                              {{"ven_001", id_venda_},
                                               {"cli_001", 0},
                                               {"enc_003", valor_venda_},
                                               {"for_001", IdOuNulo(forma_principal)},
                                               {"sit_001", 1},
                                               {"enc_006", valor_acrescimos_},
                                               {"enc_007", valor_descontos_},
                                               {"ven_cpfconsum", cpf_.empty() ? Variant(Null) : Variant(cpf_)}}));

    int item = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        if (!p[i].Usado()) continue;
        ++item;
        // The change comes off the one line step 9 chose.
        const double valor = ValorGravado(i);
        GravaLinhaPagamento(item, p[i], valor, p[i].valor - valor);
        MovimentoCaixaLinha(item, p[i], valor);
        ParcelaRecibo(p[i]);
    }
    if (bFiado) GravaReceberFiado();
    if (bSAT || bNFCe || bNFe || bECF) {
        // From this commit on the document is built from these rows and the sale's lines as they
        // stand under its row's lock (those the screen showed, or refused): the sale carries what
        // the document will hold, and no window changes its lines until the closing ends.
        const LeituraVenda agora = LeVendaEncerramento(id_empresa_, id_venda_);
        if (lida_.lida && agora.itens != lida_.itens) {
            transacao_.reset();
            tela_.RecarregaVenda(agora);
            tela_.CalculaValorPago();
            Recusa(kMsgItensAlterados);
        }
        ExecutaSQLParametros("update venda set conteudo_documento=:conteudo where ven_001=:venda and emp_001=:emp",
                             {ConteudoDocumento(agora.itens), id_venda_, id_empresa_});
    }
    Marca(155);

    if (bSAT || bNFCe || bNFe || bECF) {
        // The emission reads the closing from the database and records its own result.
        transacao_->Commit();
        transacao_.reset();
    }
}

void TEncerraVenda::NumeroCupomGravacao() {
    // An authorised document of an earlier run already set the sale's number.
    if (!DocumentoJaAutorizado()) AtualizaNumeroCupom(id_venda_);
}

void TEncerraVenda::AtualizaVendaEncerramento() {
    ExecutaSQLParametros("update venda set cpf_cliente=:cpf, cli_001 = :idcliente where ven_001=:id_venda and "
                         "emp_001=:id_empresa",
                         {cpf_.empty() ? Variant(Null) : Variant(cpf_), IdOuNulo(dados_.cli_001), id_venda_, id_empresa_});
}

void TEncerraVenda::GravaLinhaPagamento(int item, const PagamentoFechamento& p, double valor, double troco) {
    auto texto = [](const std::string& t) { return t.empty() ? Variant(Null) : Variant(t); };
    ExecutaSQLParametros(
        " insert into encerravendaitem (emp_001, enc_001, ite_001, ite_002,  ite_004, ite_003, ite_005, id_formapgto, "
        "troco_dinheiro, autorizacao,  codbandeira, descbandeira)  values (:emp, :id_encerravenda,  :item, localtimestamp, "
        ":item2,  :valor, 0, :id_forma, :troco_dinheiro, :autorizacao,  :codbandeira, :descbandeira)",
        {id_empresa_, id_encerravenda_, item, item, valor, p.id_formapgto, troco, p.autorizacao, texto(p.codbandeira),
         texto(p.descbandeira)});
}

void TEncerraVenda::MovimentoCaixaLinha(int item, const PagamentoFechamento& p, double valor) {
    InsereItemCaixa(dados_.id_caixa, p.id_formapgto, "E", valor, "", id_venda_, id_encerravenda_, item, false, "V", 0, 0, 0);
}

void TEncerraVenda::ParcelaRecibo(const PagamentoFechamento& p) {
    tela_.insereParcela(p.id_formapgto, Forma(p.id_formapgto).nome, p.valor, "", false, false, false);
}

std::string TEncerraVenda::ObservacaoHaver() const {
    return (dados_.tipo_venda == "B" ? "BALCAO: " : "PDV: ") + IntToStr(id_venda_);
}

// Step 15.7.
void TEncerraVenda::GravaReceberFiado() {
    const int cliente = dados_.cli_001;
    const int usuario = ProjetoAtual().iUsuario;
    for (const auto& parcela : fiado_.parcelas) {
        if (parcela.parcela_saldo_cliente) continue;
        ExecutaSQLParametros(
            " insert into creceber (id_empresa, data, id_cliente, id_conta, id_usuario, id_venda,  nota, descricao, "
            "valor_nota, valor, valor_pago, data_vencimento, id_situacao, documento)  values (:emp, localtimestamp, "
            ":id_cliente,:id_cont, :id_user, :id_venda , :nota, :desc,  :valor_nota, :valor, 0, :datavenc, 4, :documento)",
            {id_empresa_, cliente, IdOuNulo(id_conta_fiado_), usuario, id_venda_, IntToStr(id_venda_),
             Format("Venda %d", {nro_venda_}), valor_fiado_ - valor_parcela_saldo_, parcela.valor, parcela.vencimento,
             parcela.documento});
    }
    if (Arredonda(2, valor_fiado_) - Arredonda(2, valor_parcela_saldo_) > 0)
        MovimentaContaCliente("C", id_empresa_, cliente, usuario, valor_fiado_ - valor_parcela_saldo_, "S", "",
                              Clock::Now(), id_venda_, false, id_conta_fiado_, false, 0);
    if (valor_parcela_saldo_ > 0)
        MovimentaContaCliente("H", id_empresa_, cliente, usuario, valor_parcela_saldo_, "S", ObservacaoHaver(),
                              Clock::Now(), id_venda_, false, id_conta_fiado_, false, 0);
}

// Step 16. Success ONLY on an authorised document; one an earlier, cut-off run got authorised is
// not issued twice.
void TEncerraVenda::EmiteDocumentoFiscal() {
    Marca(16);
    if (!(bSAT || bNFCe || bNFe || bECF)) return;
    EmissaoFiscal& emissao = EmissaoFiscalAtual();
    if (DocumentoJaAutorizado()) {
        emissao.DocumentoJaEmitido(id_venda_, id_empresa_);
        Marca(165);
        return;
    }
    if (bSAT) {
        int codigo = 0;
        std::string mensagem;
        bSucesso = emissao.AutorizarCFe(id_venda_, id_empresa_, codigo, mensagem);
        if (!bSucesso && !mensagem.empty())
            MessageBox(Format("CF-e não autorizado (%d): %s", {codigo, mensagem}), "Atenção", DialogIcon::Information);
    } else if (bNFCe) {
        bSucesso = emissao.AutorizarNFCe(id_venda_, id_empresa_, dados_.nfce_contingencia ? opNfceOffLine : opNfceNormal);
    } else if (bNFe) {
        bSucesso = emissao.EmitirNFe(id_venda_, ProjetoAtual().iUsuario);
    } else {
        bSucesso = emissao.EmitirECF(id_venda_, id_empresa_);
    }
    Marca(165);
}

// Step 17: 17.1 to 17.3 and the card approvals kept, in one transaction (the prints follow,
// ImprimeEncerramento). The stock moves product by product in one order, so two closings that
// share products take their balances' locks in the same order.
void TEncerraVenda::BaixaEstoqueVenda() {
    Marca(17);
    if (!transacao_) transacao_ = std::make_unique<TTransacao>(ConexaoPadrao());

    struct Linha {
        int material, item, setor;
        double quantidade;
        bool combo;
    };
    std::vector<Linha> linhas;
    {
        TQuery q;
        AbreSQL(q,
                "select i.mat_001, i.ite_001, i.ite_002, coalesce(m.id_setor, 0) as id_setor, coalesce(m.utiliza_combo, "
                "false) as utiliza_combo from vendaitem i join materiais m on m.mat_001=i.mat_001 and m.emp_001=i.emp_001 "
                "where i.ven_001=:venda and i.emp_001=:emp and i.sit_001 not in (0, 1, 2, 3) and i.ite_003 > 0.01 "
                "order by i.mat_001, i.ite_001",
                {id_venda_, id_empresa_});
        for (q.First(); !q.Eof(); q.Next())
            linhas.push_back({q.FieldByName("mat_001").AsInteger(), q.FieldByName("ite_001").AsInteger(),
                              q.FieldByName("id_setor").AsInteger(), q.FieldByName("ite_002").AsFloat(),
                              q.FieldByName("utiliza_combo").AsBoolean()});
    }
    const TDateTime agora = Clock::Now();
    for (const auto& l : linhas)
        MovimentaEstoque(l.material, "S", "", l.quantidade, ProjetoAtual().iUsuario, id_venda_, l.item, "M", true, 0, 0,
                         0, agora, false, l.combo, l.setor, 0);
    ExecutaSQLParametros("update vendaitem set ite_012='S' where emp_001=:emp and ven_001=:venda", {id_empresa_, id_venda_});
    ExecutaSQLParametros("update venda set conteudo_documento=null where ven_001=:venda and emp_001=:emp and"
                         " conteudo_documento is not null",
                         {id_venda_, id_empresa_});
    FechaVenda();
    for (const auto& a : aprovacoes_)
        ExecutaSQLParametros("update venda_transacao_tef set situacao='C' where id_transacao=:id", a.id_transacao);
    ExcluiVendasImportadas();
    transacao_->Commit();
    transacao_.reset();
    encerrada_ = true;
    Marca(175);
}

void TEncerraVenda::FechaVenda() {
    ExecutaSQLParametros(" update venda set sit_001=1, ven_009=:valor_venda,  ven_008=:valor_acrescimos, "
                         "ven_007=:valor_descontos  where emp_001=:emp and ven_001=:id_venda",
                         {valor_venda_, valor_acrescimos_, valor_descontos_, id_empresa_, id_venda_});
}

// 17.4 to 17.7: the sale is closed; a printing error is shown and undoes nothing.
void TEncerraVenda::ImprimeEncerramento() {
    if (dados_.imprimir_cupom) {
        const bool fiscal = bSAT || bNFCe || bECF;
        const int vias = !fiscal ? numero_vias_ : numero_vias_ > 1 ? numero_vias_ - 1 : bFiado ? 1 : 0;
        if (vias > 0) DepoisDeEncerrada([&] { tela_.ImprimeCupom(false, vias); });
    }
    if (dados_.utiliza_painel_senha) DepoisDeEncerrada([&] { tela_.ImprimePainelSenha(); });
    DepoisDeEncerrada([&] { AposCupom(); });
    if (dados_.utiliza_gaveta) DepoisDeEncerrada([] { AbrirGaveta(false); });
    DepoisDeEncerrada([&] { GravaLogicoXML(dados_.chave_imprimir_cupom, dados_.imprimir_cupom, ArquivoConfiguracao()); });
}

// Step 18. The questions come only after a closing: a failed one has its card approvals undone
// and its sale still open.
void TEncerraVenda::AposEncerramento() {
    Marca(18);
    tela_.HabilitaConfirma(true);
    if (encerrada_) {
        if (!(bSAT || bNFCe || bECF) && transacao_com_tef_ &&
            MessageBox("Deseja imprimir TEF?", "Atenção", DialogIcon::Question, DialogButtons::YesNo) == DialogResult::Yes)
            DepoisDeEncerrada([&] { tela_.ImprimeComprovantesTef(); });
        if (LerChave("IMPRIMIRITENSCOMANDA") &&
            MessageBox("Deseja imprimir Produtos?", "Atenção", DialogIcon::Question, DialogButtons::YesNo) ==
                DialogResult::Yes)
            DepoisDeEncerrada([&] { tela_.ImprimeProdutos(); });
    }
    if (LerChave("ATIVASATCARTAO")) {
        dados_.imprimir_cupom = false;
        tela_.AtualizaImprimirCupom();
    }
}

void TEncerraVenda::DesfazAprovacoesTef() {
    for (auto& a : aprovacoes_) {
        bool desfeita = false;
        try {
            desfeita = DesfazTransacaoTef(a, false);
        } catch (const EAbort&) {
        } catch (const std::exception&) {
        }
        if (!desfeita)
            MessageBox("A transação de cartão de " + DescricaoAprovacao(a) +
                           " não pôde ser desfeita. Ela será usada na próxima tentativa de encerramento desta venda.",
                       "Atenção", DialogIcon::Warning);
    }
    aprovacoes_.clear();
}

// Step 19.
void TEncerraVenda::Final() {
    Marca(19);
    if (bSucesso) {
        tela_.Fecha();
    } else {
        DesfazAprovacoesTef();
        // Only the closing this run wrote (committed when a fiscal document was asked for).
        if (pode_desfazer_ && id_encerravenda_ > 0) {
            try {
                ::vantre::DesfazEncerramentoVenda(id_venda_, id_encerravenda_, dados_.id_caixa);
            } catch (const EEncerramentoEmCaixaFechado& e) {
                MessageBox(e.Message(), "Atenção", DialogIcon::Warning);
            } catch (const std::exception& e) {
                MessageBox(TextoErro(e), "Vantre", DialogIcon::Error);
            }
        }
    }
    tela_.HabilitaConfirma(true);
}

}  // namespace vantre
