/*
 * Edits one payable in a form bound to a single cpagar row, which is read together with the
 * supplier and account names. A changed supplier or account code goes through a field rule that
 * either fills in the name beside it or puts the earlier code back; the search buttons write the
 * chosen code into the same field. When the row is to be written, GravaRegistro first locks it and
 * checks that it is still open, and gives up with EAbort if it is not. The dialog closes as
 * accepted only after the base class reports a successful save.
 */
#include "finance/uControleContasPagarEditar.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "base/Dialogs.h"
#include "base/Format.h"
#include "finance/CodigosPagar.h"
#include "finance/ContasPagar.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "ui/Edits.h"
#include "ui/EventBoundary.h"

namespace vantre {

TfrmControleContasPagarEditar::TfrmControleContasPagarEditar(QWidget* owner, int id_cpagar)
    : TfrmModeloCadastroSimples(owner, "id_cpagar", "id_situacao", id_cpagar, false, false, false) {
    setObjectName("frmControleContasPagarEditar");
    setWindowTitle("Editar Conta a Pagar");
    auto* f = new QFormLayout(pnPrincipal);
    dtData = new TDateEdit(pnPrincipal);
    dtData->setObjectName("dtData");
    f->addRow(QString::fromUtf8("Data de Lançamento"), dtData);
    edNota = AdicionaCampoTexto(*f, "edNota", "Nota");
    // Empty or up to nine digits: the largest number typed, 999999999, still fits a 32-bit
    // integer.
    edNota->setValidator(new QRegularExpressionValidator(QRegularExpression("^[0-9]{0,9}$"), edNota));
    edDescricao = AdicionaCampoTexto(*f, "edDescricao", "Histórico", 150);
    dtDataVencimento = new TDateEdit(pnPrincipal);
    dtDataVencimento->setObjectName("dtDataVencimento");
    f->addRow("Data de Vencimento", dtDataVencimento);
    edDocumento = AdicionaCampoTexto(*f, "edDocumento", "Documento", 20);
    edValor = new TMoneyEdit(pnPrincipal);
    edValor->setObjectName("edValor");
    f->addRow("Valor", edValor);
    f->addRow("Fornecedor", LinhaCodigo(pnPrincipal, "edIdFornecedor", "acBuscaFornecedor", "lbNomeFornecedor",
                                        edIdFornecedor, acBuscaFornecedor, lbNomeFornecedor));
    f->addRow("Conta", LinhaCodigo(pnPrincipal, "edIdConta", "acBuscaConta", "lbNomeConta", edIdConta, acBuscaConta,
                                   lbNomeConta));
    cbEspecie = new QComboBox(pnPrincipal);
    cbEspecie->setObjectName("cbEspecie");
    ItensLista especies;
    // A kind's position is its code, 0 for the first and 1 for the second. The combo is bound to
    // especie, so reordering the list would change what stored rows mean.
    for (size_t i = 0; i < EspeciesDocumentoPagar().size(); ++i) especies.emplace_back(EspeciesDocumentoPagar()[i], int(i));
    PreencheLista(cbEspecie, especies);
    f->addRow(QString::fromUtf8("Espécie"), cbEspecie);

    Tabela = "cpagar";
    // The left joins keep the payable when its supplier or account row is missing. They also match
    // on the company, so a code shared by two companies brings the right name.
    SqlSelect = "select cp.id_cpagar, cp.id_empresa, cp.data, cp.id_fornecedor, cp.id_conta, cp.nota, cp.descricao,"
                " cp.valor, cp.data_vencimento, cp.documento, cp.id_situacao, cp.especie,"
                " f.nome_fantasia as nomeforn, c.descricao as nomeconta from cpagar cp"
                " left join fornecedor f on f.id_fornecedor = cp.id_fornecedor and f.id_empresa = cp.id_empresa"
                " left join conta c on c.id_conta = cp.id_conta and c.id_empresa = cp.id_empresa"
                " where cp.id_cpagar = :id_cpagar and cp.id_empresa = :id_empresa";
    CampoEmpresa = "id_empresa";
    Vincula(dtData, "data", "Data de Lançamento", true).Mascara("dd/mm/yyyy");
    Vincula(edNota, "nota", "Nota");
    Vincula(edDescricao, "descricao", "Histórico");
    Vincula(dtDataVencimento, "data_vencimento", "Data de Vencimento", true).Mascara("dd/mm/yyyy");
    Vincula(edDocumento, "documento", "Documento");
    Vincula(edValor, "valor", "Valor", true);
    Vincula(edIdFornecedor, "id_fornecedor", "Fornecedor", true);
    Vincula(lbNomeFornecedor, "nomeforn");
    Vincula(edIdConta, "id_conta", "Conta", true);
    Vincula(lbNomeConta, "nomeconta");
    Vincula(cbEspecie, "especie", "Espécie");

    // A code changed is looked up; an empty or unknown one puts the field back.
    auto regra = [this](const char* campo, const char* nome, const char* vazio, bool (*busca)(int, std::string&)) {
        // The rule runs after this constructor has returned, so the texts behind the copied
        // pointers must outlive it; the calls below pass literals.
        RegraCampo(campo, [this, campo, nome, vazio, busca] {
            if (!EmEdicao()) return;
            std::string texto;
            if (Campo(campo).IsEmpty()) {
                MessageBox(vazio, "Atenção", DialogIcon::Warning);
            } else if (busca(Campo(campo).AsInteger(), texto)) {
                DefineCampo(nome, texto);
                return;
            }
            // Reached by an empty code and by a failed lookup alike: with supplier 12 in the
            // field, clearing it warns and brings 12 back.
            DefineCampo(campo, CampoAnterior(campo));
        });
    };
    regra("id_fornecedor", "nomeforn", "É necessário informar um fornecedor!", NomeFornecedorPagar);
    regra("id_conta", "nomeconta", "É necessário informar uma conta!", NomeContaPagar);
    Verificacao([this] {
        // Written as a negated comparison so that zero, negative amounts and NaN are all refused.
        if (!(Campo("valor").AsFloat() > 0)) return Recusa("Valor inválido!", edValor);
        // DateOf drops the time of day: launched on the 10th at 14:00 and due on the 10th at 00:00
        // is accepted.
        if (DateOf(Campo("data_vencimento").AsDateTime()) < DateOf(Campo("data").AsDateTime()))
            return Recusa("A data de vencimento não pode ser inferior à data do lançamento da conta!", dtDataVencimento);
        return true;
    });
    connect(acBuscaFornecedor, &QPushButton::clicked, this, [this] { RunGuarded([this] { acBuscaFornecedorExecute(); }); });
    connect(acBuscaConta, &QPushButton::clicked, this, [this] { RunGuarded([this] { acBuscaContaExecute(); }); });
    resize(620, 400);
    Abre();
}

void TfrmControleContasPagarEditar::acBuscaFornecedorExecute() {
    // The editing test comes first, so the search does not open while the record is only being
    // viewed.
    if (!EmEdicao() || !BuscaFornecedorPagar(this, edIdFornecedor, true)) return;
    DefineCampo("id_fornecedor", StrToIntDef(edIdFornecedor->text().toStdString(), 0));
}

void TfrmControleContasPagarEditar::acBuscaContaExecute() {
    if (!EmEdicao() || !BuscaContaPagar(this, edIdConta)) return;
    DefineCampo("id_conta", StrToIntDef(edIdConta->text().toStdString(), 0));
}

void TfrmControleContasPagarEditar::GravaRegistro(bool inserindo) {
    // Only an open payable is changed: one paid or cancelled meanwhile stays as it is.
    int aberta = 0;
    // "for update" holds the row until the transaction ends, so its status cannot change between
    // this check and the write, provided both run in the same transaction.
    if (!BuscaValorInteiro(aberta,
                           "select 1 from cpagar where id_cpagar = :id and id_empresa = :emp and id_situacao = 4"
                           " for update",
                           {IdRegistro(), ProjetoAtual().iEmp}, "", false)) {
        MessageBox(kMsgContaPagarAlterada, "Atenção", DialogIcon::Information);
        // Leaves before the base class writes anything; the user has already been told why.
        throw EAbort();
    }
    TfrmModeloCadastroSimples::GravaRegistro(inserindo);
}

bool TfrmControleContasPagarEditar::btSalvarClick() {
    // On failure the dialog stays open with what was typed, and Tag is not touched.
    if (!TfrmModeloCadastroSimples::btSalvarClick()) return false;
    Tag = 1;
    accept();
    return true;
}

void TfrmControleContasPagarEditar::btCancelarClick() {
    TfrmModeloCadastroSimples::btCancelarClick();
    reject();
}

}  // namespace vantre
