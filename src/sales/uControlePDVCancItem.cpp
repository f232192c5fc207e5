/*
 * Cancels one line of a sale, or the whole fraction group it belongs to. CarregaItens reads the
 * sale's lines into cdsVendaItem, edItemExit turns the typed number into that dataset's current
 * row, and btConfirmaClick checks the choice and writes the cancellation. The flag achou_ ties
 * them together: the current row counts as the chosen line only while it is true. Both buttons
 * that close the dialog set Tag before done(), so whoever reacts to the closing finds the outcome
 * there.
 */
#include "sales/uControlePDVCancItem.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "base/Dialogs.h"
#include "base/Format.h"
#include "base/SettingsStore.h"
#include "base/Text.h"
#include "sales/VendaBalcaoBase.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"
#include "shell/db/uProjeto.h"
#include "shell/venda/BloqueioVenda.h"
#include "ui/EventBoundary.h"

namespace vantre {

// The field names given to cdsVendaItem have to match the column aliases of the query in
// CarregaItens, because the rows are copied by name. The lines are loaded before the signals are
// connected, so the first number typed already has a list to be looked up in.
TfrmControlePDVCancItem::TfrmControlePDVCancItem(QWidget* owner, int id_venda_, int id_usuario)
    : TfrmModelo(owner),
      id_venda(id_venda_),
      id_usuario_acao(id_usuario),
      cdsVendaItem({{"nro_item", TFieldType::Integer},
                    {"ordem_item", TFieldType::Integer},
                    {"descricao_item", TFieldType::String},
                    {"qtdevenda", TFieldType::Float},
                    {"vlrvenda", TFieldType::Float},
                    {"valor_total", TFieldType::Float},
                    {"item_fracionado", TFieldType::Integer},
                    {"fracionado", TFieldType::String},
                    {"justificativa_cancelamento", TFieldType::String, 200}}) {
    setObjectName("frmControlePDVCancItem");
    setWindowTitle("Cancelar Produto");
    auto* f = new QFormLayout(pnPrincipal);
    edItem = new QLineEdit(pnPrincipal);
    edItem->setObjectName("edItem");
    // Nine digits at most keep the number inside an int (999999999 is below 2147483647). Empty
    // text is accepted too, so editingFinished still fires on a blank field and the product label
    // gets cleared.
    edItem->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,9}"), edItem));
    f->addRow("Item", edItem);
    lbDescricaoProduto = new QLabel(pnPrincipal);
    lbDescricaoProduto->setObjectName("lbDescricaoProduto");
    f->addRow("Produto", lbDescricaoProduto);
    edJustificativa = new QLineEdit(pnPrincipal);
    edJustificativa->setObjectName("edJustificativa");
    // The same 200 characters as the justificativa_cancelamento field of cdsVendaItem.
    edJustificativa->setMaxLength(200);
    f->addRow(new QLabel(QString::fromUtf8("Informe o motivo do cancelamento do item "), pnPrincipal));
    f->addRow(edJustificativa);
    btConfirma = AdicionaBotao("btConfirma", "Confirma");
    btCancelar = AdicionaBotao("btCancelar", "Cancelar");
    // 1.
    BuscaValorString(nNomeUsuario, "select usu_002 from usuarios  where usu_001=:id", {id_usuario_acao}, "", false);
    CarregaItens();
    bExigeJustificativa = LerLogicoXML("CKEXIGEJUSTIFICATIVACANCITEMPDV", ArquivoConfiguracao(), false);

    connect(edItem, &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { edItemExit(); }); });
    // 3. The reason goes with the line found.
    connect(edJustificativa, &QLineEdit::textEdited, this, [this](const QString& t) {
        // QLineEdit raises textEdited for typing but not for setText. btConfirmaClick runs
        // edItemExit first, which refills this field from the row, so a typed reason that was not
        // stored here would be lost on confirming.
        if (achou_) cdsVendaItem.SetValue("justificativa_cancelamento", t.toStdString());
    });
    connect(btConfirma, &QPushButton::clicked, this, [this] { RunGuarded([this] { btConfirmaClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    resize(520, 240);
}

void TfrmControlePDVCancItem::CarregaItens() {
    // The lines the checkout's grid lists, numbered as it numbers them: the number typed is the
    // one the cashier sees.
    TQuery q;
    AbreSQL(q,
            "select i.ite_001 as nro_item, row_number() over (order by i.ite_001) as ordem_item, m.mat_003 as"
            " descricao_item, i.ite_002 as qtdevenda, i.ite_003 as vlrvenda, i.ite_005 as valor_total,"
            " coalesce(i.item_fracionado, 0) as item_fracionado,"
            " case when coalesce(i.item_fracionado, 0) > 0 then 'SIM' else '' end as fracionado,"
            " coalesce(i.justificativa_cancelamento, '') as justificativa_cancelamento"
            " from vendaitem i join materiais m on m.mat_001 = i.mat_001 and m.emp_001 = i.emp_001"
            " where i.ven_001 = :venda and i.emp_001 = :emp and i.sit_001 not in (0, 1, 2, 3) and i.ite_003 > 0.01"
            " order by i.ite_001",
            {id_venda, ProjetoAtual().iEmp});
    cdsVendaItem.EmptyDataSet();
    for (q.First(); !q.Eof(); q.Next()) {
        cdsVendaItem.Append();
        for (int i = 0; i < cdsVendaItem.FieldCount(); ++i) {
            const std::string& nome = cdsVendaItem.FieldDef(i).Name;
            cdsVendaItem.SetValue(nome, q.FieldByName(nome).Value());
        }
    }
    cdsVendaItem.First();
    // Positions can shift between two loads, so an earlier match stops counting until edItemExit
    // finds the number again.
    achou_ = false;
}

void TfrmControlePDVCancItem::edItemExit() {
    // 2.
    achou_ = false;
    const std::string texto = Trim(edItem->text().toStdString());
    if (texto.empty()) {
        lbDescricaoProduto->clear();
        return;
    }
    int numero = 0;
    // Locate is reached only when the text parsed as a number. The row it stops on is the one
    // btConfirmaClick later reads.
    if (!TryStrToInt(texto, numero) || !cdsVendaItem.Locate("ordem_item", numero)) {
        MessageBox("Item não encontrado!", "Atenção", DialogIcon::Warning);
        lbDescricaoProduto->clear();
        edItem->setFocus();
        return;
    }
    achou_ = true;
    lbDescricaoProduto->setText(QString::fromStdString(cdsVendaItem.FieldByName("descricao_item").AsString()));
    edJustificativa->setText(QString::fromStdString(cdsVendaItem.FieldByName("justificativa_cancelamento").AsString()));
}

bool TfrmControlePDVCancItem::btConfirmaClick() {
    // 4.1
    edItemExit();
    if (Trim(edItem->text().toStdString()).empty()) {
        MessageBox("Digite o número do item!", "Atenção", DialogIcon::Warning);
        edItem->setFocus();
        return false;
    }
    if (!achou_) {
        MessageBox("Item não encontrado!", "Atenção", DialogIcon::Warning);
        return false;
    }
    // 4.2
    const int grupo = cdsVendaItem.FieldByName("item_fracionado").AsInteger();
    // A group above 0 makes the cancellation reach beyond the typed line, hence the question; with
    // 0 the line stands alone and no question is asked.
    if (grupo > 0 &&
        MessageBox("Este item faz parte de uma composição (item fracionado), todos os itens serão removidos. Deseja "
                   "continuar?",
                   "Atenção", DialogIcon::Information, DialogButtons::YesNo) != DialogResult::Yes)
        return false;
    // 4.3
    const std::string justificativa = edJustificativa->text().toStdString();
    // A reason made of blanks counts as missing, though the text itself goes to the write
    // untrimmed.
    if (bExigeJustificativa && Trim(justificativa).empty()) {
        MessageBox("Informe o motivo do cancelamento para continuar!", "Atenção", DialogIcon::Information);
        edJustificativa->setFocus();
        return false;
    }
    // 4.4 One write of the sale, while it is still being entered and the line still active.
    const int emp = ProjetoAtual().iEmp;
    const int item = cdsVendaItem.FieldByName("nro_item").AsInteger();
    if (!EscreveVendaSeAceita(ConexaoPadrao(), emp, id_venda, [&] {
            CancelaItemVenda(emp, id_venda, item, grupo, id_usuario_acao, justificativa);
        })) {
        // After a refused write the list is read again and the typed number looked up afresh, so
        // the dialog stays open on the lines as they are now.
        CarregaItens();
        edItemExit();
        return false;
    }
    // 4.5
    CarregaItens();
    Tag = 1;
    done(1);
    return true;
}

void TfrmControlePDVCancItem::btCancelarClick() {
    Tag = 0;
    done(2);
}

}  // namespace vantre
