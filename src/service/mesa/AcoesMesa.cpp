/*
 * Runs the actions on a table or tab account by chaining the same steps: is the screen registered,
 * is the user authorised, show the screen, read what it left behind, then bring the stored sale up
 * to date. Screens are created by class name through the local Abre, and the ones whose answer
 * matters are kept alive after closing so that their properties can be read. The settings in cfg
 * are read once in the constructor and decide, by kind of account, when a supervisor is asked.
 * Database changes are left to the VendaMesa functions and CancelaVenda; the queries made here
 * only decide which way to go.
 */
#include "service/mesa/AcoesMesa.h"

#include <QVariant>

#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/SettingsStore.h"
#include "service/mesa/VendaMesa.h"
#include "shell/access/uPermissoes.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/Telas.h"
#include "shell/venda/EmissaoFiscal.h"
#include "shell/venda/uCancelamento.h"

namespace vantre {

namespace {

void Atencao(const std::string& texto, DialogIcon icone = DialogIcon::Information) {
    MessageBox(texto, "Atenção", icone);
}

bool Pergunta(const std::string& texto) {
    return MessageBox(texto, "Atenção", DialogIcon::Question, DialogButtons::YesNo) == DialogResult::Yes;
}

// A screen of the registry shown modally; its modal result (0 when it refused to open).
int Abre(const char* classe, QWidget* dono, const VariantArray& argumentos, std::unique_ptr<QDialog>* tela = nullptr) {
    std::unique_ptr<QDialog> t;
    try {
        t = CriaTela(classe, dono, argumentos);
    } catch (const EAbort&) {
        // A screen that gives up while being created counts as one that was closed without
        // confirming; `tela` then stays null, which is why callers test it before reading a
        // property.
        return 0;
    }
    if (!t) return 0;
    const int resultado = ExibeModal(*t, classe);
    // Handed over whatever the modal result was, since some callers go by a property and not by
    // the result. Without `tela` the dialog is destroyed on return.
    if (tela) *tela = std::move(t);
    return resultado;
}

}  // namespace

ConfiguracaoMesa ConfiguracaoMesa::Le() {
    const std::string cfg = ArquivoConfiguracao();
    // A key that is absent reads as false, so a workstation without settings asks for no password
    // and demands no pre-bill.
    auto l = [&cfg](const char* chave) { return LerLogicoXML(chave, cfg, false); };
    // The table's key comes first and the tab's second; swapping them would apply each kind's rule
    // to the other, as De picks `mesa` for "M" and `comanda` for anything else.
    auto par = [&](const char* mesa, const char* comanda) { return ParMesaComanda{l(mesa), l(comanda)}; };
    ConfiguracaoMesa c;
    c.exige_garcom = par("CKEXIGIRGARCOMLANCARITEM", "CKEXIGIRGARCOMLANCARITEMCOMANDA");
    c.taxa_servico = par("TAXAADICIONAL", "TAXAADICIONALCOMANDA");
    c.senha_cancelamento = par("CKEXIGIRSENHACANCELAMENTOITENS", "CKEXIGIRSENHACANCELAMENTOITENSCOMANDA");
    c.exige_prefechamento = par("CKEXIGEPREFECHAMENTOMESA", "CKEXIGEPREFECHAMENTOCOMANDA");
    c.senha_reabrir = par("CKEXIGIRSENHAREABRIRMESA", "CKEXIGIRSENHAREABRIRCOMANDA");
    c.senha_prefechamento = par("CKEXIGIRSENHAPREFECHAMENTOMESA", "CKEXIGIRSENHAPREFECHAMENTOCOMANDA");
    c.senha_fechamento = par("CKEXIGIRSENHAFECHAMENTOMESA", "CKEXIGIRSENHAFECHAMENTOCOMANDA");
    c.senha_juntar = par("CKEXIGIRSENHAJUNTARMESA", "CKEXIGIRSENHAJUNTARCOMANDA");
    c.senha_transferencia = l("CKEXIGIRSENHATRANSFMESA");
    c.exige_nome = l("ckExigirnomemesa");
    return c;
}

std::string NomeTipoMesa(const std::string& tipo) { return tipo == "M" ? "mesa" : "comanda"; }

TAcoesMesa::TAcoesMesa(QWidget* dono) : cfg(ConfiguracaoMesa::Le()), dono_(dono) {
    if (Disponivel("TfrmControleMesaRelatorios")) {
        try {
            relatorios_ = CriaTela("TfrmControleMesaRelatorios", dono);
            if (relatorios_) relatorios_->hide();
        } catch (const EAbort&) {
            // The actions stay usable without the printing form: PreFechamentoDisponivel then
            // answers false and ImprimePreConta returns before touching it.
            relatorios_.reset();
        }
    }
}

TAcoesMesa::~TAcoesMesa() = default;

bool TAcoesMesa::Disponivel(const char* classe) { return TelaRegistrada(classe); }

bool TAcoesMesa::PreFechamentoDisponivel() const {
    // Tests the form itself and not just its registration, because its creation in the constructor
    // may have been given up.
    return Disponivel("TfrmFechamentoMesaComanda") && relatorios_ != nullptr;
}

bool TAcoesMesa::FechamentoDisponivel() const {
    return Disponivel("TfrmFechamentoMesaComanda") && Disponivel("TfrmControleMesaFechamento");
}

bool TAcoesMesa::Autoriza(bool exige, const std::string& direito, int& id_usuario) const {
    // Set before the question so that the caller has a valid user even when no confirmation is
    // needed; Confirma receives it by reference and can put the supervisor's id in its place.
    id_usuario = ProjetoAtual().iUsuario;
    return !exige || Confirma(direito, id_usuario);
}

bool TAcoesMesa::Confirma(const std::string& direito, int& id_usuario) const {
    return ConfirmaSupervisor ? ConfirmaSupervisor(direito, id_usuario) : ConfirmacaoSenha(direito, id_usuario);
}

void TAcoesMesa::AtualizaTotalMesa(int id_venda) {
    // Ids of zero or less are skipped, so a caller may pass a screen property that was never
    // filled.
    if (id_venda > 0) AtualizaTotalVendaMesa(ConexaoPadrao(), ProjetoAtual().iEmp, id_venda);
}

bool TAcoesMesa::ImprimePreConta(int id_venda) {
    if (!relatorios_) return false;
    // Called by name because the form is known here only as a QDialog. The direct connection runs
    // the print before the next line, so the sale is marked after the call and stays unmarked when
    // the form has no matching method.
    if (!QMetaObject::invokeMethod(relatorios_.get(), "ImprimeVenda", Qt::DirectConnection, Q_ARG(int, id_venda),
                                   Q_ARG(bool, false)))
        return false;
    return MarcaPreFechamento(id_venda);
}

int TAcoesMesa::PreFechamento(const std::string& tipo, int numero) {
    int usuario = 0;
    if (!PreFechamentoDisponivel() ||
        !Autoriza(cfg.senha_prefechamento.De(tipo), "b_permite_prefechamento_mesa_comanda", usuario))
        return 0;
    std::unique_ptr<QDialog> tela;
    Abre("TfrmFechamentoMesaComanda", dono_, {tipo, numero}, &tela);
    // The sale chosen in the dialog decides, not its modal result; a missing screen or an unset
    // property both give 0 and end the action.
    const int id = tela ? tela->property("venda_retorno").toInt() : 0;
    if (id <= 0) return 0;
    return ImprimePreConta(id) ? id : 0;
}

bool TAcoesMesa::Fechamento(const std::string& tipo, int numero) {
    int usuario = 0;
    if (!FechamentoDisponivel() ||
        !Autoriza(cfg.senha_fechamento.De(tipo), "b_permite_fechamento_mesa_comanda", usuario))
        return false;
    std::unique_ptr<QDialog> tela;
    Abre("TfrmFechamentoMesaComanda", dono_, {tipo, numero}, &tela);
    const int id = tela ? tela->property("venda_retorno").toInt() : 0;
    if (id <= 0) return false;
    const int emp = ProjetoAtual().iEmp;
    int situacao = 0, um = 0;
    // Serves two purposes: it refuses a sale that is no longer open (8) or awaiting closing (21),
    // and it keeps which of the two it is for the pre-bill step below.
    if (!BuscaValorInteiro(situacao, "select sit_001 from venda where ven_001=:id and emp_001=:emp and sit_001 in (8, 21)",
                           {id, emp}, "", false))
        return false;
    // 1.
    if (!BuscaValorInteiro(um, "select 1 from vendaitem where ven_001=:id and emp_001=:emp and sit_001 not in (0, 1, 2, 3)"
                               " limit 1",
                           {id, emp}, "", false)) {
        Atencao("Esta venda não possui itens!");
        return false;
    }
    // 2.
    if (cfg.exige_prefechamento.De(tipo) && situacao != 21) ImprimePreConta(id);
    // 3.
    AtualizaTotalMesa(id);
    // 4.
    Abre("TfrmControleMesaFechamento", dono_, {id, false});
    return true;
}

TAcoesMesa::TReabertura TAcoesMesa::Reabre(int id_venda, const std::string& tipo) {
    const std::string nome = NomeTipoMesa(tipo);
    if (!Pergunta(Format("A %s encontra-se fechada, deseja reabrir a %s selecionada?", {nome, nome})))
        return TReabertura::rbNao;
    int usuario = ProjetoAtual().iUsuario;
    // Either reason is enough: the kind's setting demands the password, or the logged-in user
    // lacks the right. With the setting off and the right granted, nobody is asked.
    const bool pedir = cfg.senha_reabrir.De(tipo) || !PermissaoUsuario("b_reabrir_mesa_comanda");
    if (pedir && !Confirma("b_reabrir_mesa_comanda", usuario)) return TReabertura::rbRecusada;
    return ReabreVendaMesa(ConexaoPadrao(), ProjetoAtual().iEmp, id_venda) ? TReabertura::rbReaberta
                                                                          : TReabertura::rbRecusada;
}

TAcoesMesa::TCancelamento TAcoesMesa::Cancela(int id_venda, const std::string& tipo, int status) {
    // Any status other than 8 or 21 ends here without a message or a question.
    if (id_venda <= 0 || (status != 8 && status != 21)) return TCancelamento::cmNada;
    const int emp = ProjetoAtual().iEmp;
    int um = 0;
    // 1.
    if (BuscaValorInteiro(um, " select 1 from venda_pag_antecipado  where id_venda=:venda and id_situacao=4 and"
                              " id_empresa=:emp",
                          {id_venda, emp}, "", false)) {
        Atencao("A venda não pode ser cancelada pois já recebeu pagamento!");
        return TCancelamento::cmNada;
    }
    // 2.
    if (!Pergunta("Deseja cancelar esta mesa?")) return TCancelamento::cmNada;
    // 3.2 Without lines the sale goes; a line launched meanwhile sends it to the cancellation.
    if (!BuscaValorInteiro(um, "select 1 from vendaitem where ven_001=:id_venda and emp_001=:emp limit 1", {id_venda, emp},
                           "", false)) {
        switch (ExcluiVendaMesaVazia(ConexaoPadrao(), emp, id_venda)) {
            case TExclusaoVendaMesa::evExcluida:
                Atencao("Venda cancelada com sucesso!");
                return TCancelamento::cmExcluida;
            case TExclusaoVendaMesa::evRecusada: return TCancelamento::cmNada;
            case TExclusaoVendaMesa::evComItens: break;
        }
    }
    // 3.1
    int usuario = ProjetoAtual().iUsuario;
    const bool pedir = cfg.senha_cancelamento.De(tipo) || !PermissaoUsuario("b_cancelamento_mesa");
    if (pedir && !Confirma("b_cancelamento_mesa", usuario)) return TCancelamento::cmNada;
    // `usuario` is the logged-in user or the one Confirma left in it, and the cancellation is made
    // in that name.
    return CancelaVenda(id_venda, usuario, "", true, true, true, nullptr, kMesaEmServico) ? TCancelamento::cmCancelada
                                                                                          : TCancelamento::cmNada;
}

bool TAcoesMesa::Libera(int id_venda, const std::string& tipo) {
    // The caller gets the same false for a No and for a sale that could not be released.
    if (!Pergunta(Format("Deseja liberar esta %s?", {NomeTipoMesa(tipo)}))) return false;
    return LiberaVendaMesa(ConexaoPadrao(), ProjetoAtual().iEmp, id_venda);
}

bool TAcoesMesa::Junta(int id_venda, const std::string& tipo, const std::string& descricao, double total) {
    int usuario = 0;
    if (!Disponivel("TfrmControleMesaJuntar") ||
        !Autoriza(cfg.senha_juntar.De(tipo), "b_permite_juntar_mesa_comanda", usuario))
        return false;
    if (Abre("TfrmControleMesaJuntar", dono_, {id_venda, tipo, descricao, total}) != 1) return false;
    // Only the sale the others were joined into is recomputed, and only when the screen confirmed.
    AtualizaTotalMesa(id_venda);
    return true;
}

int TAcoesMesa::Move(int id_venda, int numero) {
    int usuario = 0;
    if (!Disponivel("TfrmControleMesaJuntarTransferir") ||
        !Autoriza(cfg.senha_transferencia, "b_transferencia_mesa", usuario))
        return -1;
    std::unique_ptr<QDialog> tela;
    // The authorised user travels in the arguments. A confirmed screen without the property still
    // reads as 0, that is, not moved.
    if (Abre("TfrmControleMesaJuntarTransferir", nullptr, {usuario, 1, numero, id_venda}, &tela) != 1 || !tela) return 0;
    return tela->property("id_mesa_destino").toInt();
}

void TAcoesMesa::PagamentoAntecipado(int id_venda) {
    // Nothing comes back from this screen or the similar ones below; when one is not registered
    // the call does nothing.
    if (Disponivel("TfrmControleMesaPagamentoAntecipado")) Abre("TfrmControleMesaPagamentoAntecipado", dono_, {id_venda});
}

void TAcoesMesa::Renomeia(int id_venda) {
    if (Disponivel("TfrmControleMesaRenomear")) Abre("TfrmControleMesaRenomear", dono_, {id_venda});
}

void TAcoesMesa::Pessoas(int id_venda) {
    if (Disponivel("TfrmControleMesaPessoas")) Abre("TfrmControleMesaPessoas", dono_, {ProjetoAtual().iEmp, id_venda});
}

void TAcoesMesa::Reserva(int numero) {
    if (Disponivel("TfrmControleMesaReservar")) Abre("TfrmControleMesaReservar", dono_, {numero});
}

int TAcoesMesa::TransfereItens(int id_venda) {
    int usuario = 0;
    // This action has no workstation setting: the confirmation is asked each time.
    if (!Disponivel("TfrmTransferenciaitem") || !Autoriza(true, "b_permite_transferencia_item", usuario)) return -1;
    std::unique_ptr<QDialog> tela;
    if (Abre("TfrmTransferenciaitem", dono_, {id_venda}, &tela) != 1 || !tela) return 0;
    AtualizaTotalMesa(id_venda);
    // The lines left one sale and entered another, so both stored totals are out of date.
    AtualizaTotalMesa(tela->property("id_venda_destino").toInt());
    return 1;
}

void TAcoesMesa::Utilitarios() {
    if (Disponivel("TfrmControleMesaUtilitarios")) Abre("TfrmControleMesaUtilitarios", dono_, {});
}

void TAcoesMesa::Reimpressao() {
    if (Disponivel("TfrmReimpressaoCupom")) Abre("TfrmReimpressaoCupom", dono_, {std::string("I")});
}

// Takes no sale id and asks for no authorisation here.
void TAcoesMesa::EmiteSAT() { EmiteCFeUltimaVenda(); }

}  // namespace vantre
