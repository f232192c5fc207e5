/*
 * Fills a four-row screen from the database and writes the edited rows back in one go. The
 * constructor builds the rows, then loads the names from the company's row in ambiente and each
 * range from the tables now bound to it. Until the save, edits live only in the widgets, which are
 * also where btSalvarClick reads its values. It checks the ranges first and touches the database
 * only when they all pass, so a refusal leaves both the stored data and the open screen as they
 * were.
 */
#include "service/mesa/uVinculacaomesaeambiente.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "base/Dialogs.h"
#include "base/Format.h"
#include "base/Text.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"
#include "shell/db/Transacao.h"
#include "shell/db/uProjeto.h"
#include "ui/EventBoundary.h"

namespace vantre {

TfrmVinculacaomesaeambiente::TfrmVinculacaomesaeambiente(QWidget* owner) : TfrmModelo(owner) {
    setObjectName("frmVinculacaomesaeambiente");
    setWindowTitle("Vinculação mesa e ambiente");
    auto* g = new QGridLayout(pnPrincipal);
    g->addWidget(new QLabel("Ambiente", pnPrincipal), 0, 1);
    g->addWidget(new QLabel("Mesa inicial", pnPrincipal), 0, 2);
    g->addWidget(new QLabel("Mesa final", pnPrincipal), 0, 3);
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i + 1);
        g->addWidget(new QLabel(QString::fromStdString("Ambiente " + n), pnPrincipal), i + 1, 0);
        edAmbiente[i] = new QLineEdit(pnPrincipal);
        edAmbiente[i]->setObjectName(QString::fromStdString("edAmbiente" + n));
        edAmbiente[i]->setMaxLength(50);
        g->addWidget(edAmbiente[i], i + 1, 1);
        // Both arrays get their spin box through a pointer to the array, so the two ends of a
        // range share the same limits. A minimum of 0 must stay possible, since 0 marks an unused
        // environment.
        for (auto* par : {&edMesaInicial, &edMesaFinal}) {
            auto* s = new QSpinBox(pnPrincipal);
            s->setRange(0, 99999);
            (*par)[i] = s;
        }
        edMesaInicial[i]->setObjectName(QString::fromStdString("edMesaInicial" + n));
        edMesaFinal[i]->setObjectName(QString::fromStdString("edMesaFinal" + n));
        g->addWidget(edMesaInicial[i], i + 1, 2);
        g->addWidget(edMesaFinal[i], i + 1, 3);
        btNaoUtilizar[i] = nullptr;
        if (i > 0) {
            btNaoUtilizar[i] = new QPushButton("Não Utilizar", pnPrincipal);
            btNaoUtilizar[i]->setObjectName(QString::fromStdString("btNaoUtilizar" + n));
            // Without this, Qt could make one of these buttons the dialog's default, and Enter in
            // a field would clear a range.
            btNaoUtilizar[i]->setAutoDefault(false);
            g->addWidget(btNaoUtilizar[i], i + 1, 4);
            connect(btNaoUtilizar[i], &QPushButton::clicked, this, [this, i] { btNaoUtilizarClick(i + 1); });
        }
    }
    btCancelar = AdicionaBotao("btCancelar", "Cancelar");
    btSalvar = AdicionaBotao("btSalvar", "Salvar");
    connect(btSalvar, &QPushButton::clicked, this, [this] { RunGuarded([this] { btSalvarClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { reject(); });
    resize(680, 280);

    // 1. The names of the company's row; each range from the active tables bound to it now.
    const int emp = ProjetoAtual().iEmp;
    TQuery q;
    // A company with no row yet leaves the four names empty.
    if (AbreSQL(q, "select ambiente1, ambiente2, ambiente3, ambiente4 from ambiente where id_empresa = :emp", {emp}))
        for (int i = 0; i < 4; ++i) edAmbiente[i]->setText(QString::fromStdString(q.Field(i).AsString()));
    // The series yields four rows even when an environment has no table, and coalesce turns the
    // missing ends into 0. Active tables 11, 12 and 20 bound to environment 2 show as 11 to 20:
    // only the ends are read.
    AbreSQL(q,
            "select a.n, coalesce(min(m.mes_003), 0), coalesce(max(m.mes_003), 0) from generate_series(1, 4) a(n)"
            " left join mesa m on m.emp_001 = :emp and m.sit_001 = 4 and m.ambiente = a.n group by a.n order by a.n",
            {emp});
    for (int i = 0; !q.Eof() && i < 4; q.Next(), ++i) {
        edMesaInicial[i]->setValue(q.Field(1).AsInteger());
        edMesaFinal[i]->setValue(q.Field(2).AsInteger());
    }
}

void TfrmVinculacaomesaeambiente::btNaoUtilizarClick(int ambiente) {
    // Environment numbers count from 1 and the arrays from 0, so 2 to 4 address indexes 1 to 3.
    if (ambiente < 2 || ambiente > 4) return;
    edMesaInicial[ambiente - 1]->setValue(0);
    edMesaFinal[ambiente - 1]->setValue(0);
}

bool TfrmVinculacaomesaeambiente::btSalvarClick() {
    std::array<int, 4> inicio{}, fim{};
    for (int i = 0; i < 4; ++i) {
        // Takes in text still being typed, so that value() returns what the user sees.
        edMesaInicial[i]->interpretText();
        edMesaFinal[i]->interpretText();
        inicio[i] = edMesaInicial[i]->value();
        fim[i] = edMesaFinal[i]->value();
    }
    auto recusa = [&](int i, const std::string& mensagem) {
        MessageBox(mensagem, "Atenção", DialogIcon::Information);
        edMesaInicial[i]->setFocus();
        return false;
    };
    // 3. Each range in order, then the ranges rising with the environment (an unused one, first
    // number 0, takes no part).
    for (int i = 0; i < 4; ++i)
        if (fim[i] < inicio[i]) return recusa(i, Format("Faixa de mesa inválida para o ambiente %d!", {i + 1}));
    // Every pair is compared, not just neighbours, so an unused row between two others hides no
    // overlap. With 1 to 10, 0 to 0 and 8 to 20, the first and third clash because 10 >= 8, and
    // the focus goes to the first.
    for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 4; ++j)
            if (inicio[j] > 0 && fim[i] >= inicio[j])
                return recusa(i, "Faixas de mesas inválidas! O número da mesa não deve repetir em outro ambiente,"
                                 " verifique se não houve sobreposição!");
    // 4. The tables and the names in one transaction.
    const int emp = ProjetoAtual().iEmp;
    TConexao& c = ConexaoPadrao();
    RepeteEmConflito(c, [&] {
        for (int i = 0; i < 4; ++i)
            if (i == 0 || inicio[i] > 0)
                ExecutaSQLParametros("update mesa set ambiente = :ambiente where emp_001 = :emp and mes_003 between"
                                     " :inicio and :fim",
                                     VariantArray{i + 1, emp, inicio[i], fim[i]}, c);
        // The values follow the order of the placeholders: the company, then names 1 to 4. The
        // list is local to the lambda, so each run of it starts afresh.
        VariantArray nomes{emp};
        for (int i = 0; i < 4; ++i) nomes.push_back(Trim(edAmbiente[i]->text().toStdString()));
        ExecutaSQLParametros("insert into ambiente (id_empresa, ambiente1, ambiente2, ambiente3, ambiente4) values"
                             " (:emp, :a1, :a2, :a3, :a4) on conflict (id_empresa) do update set"
                             " ambiente1 = excluded.ambiente1, ambiente2 = excluded.ambiente2,"
                             " ambiente3 = excluded.ambiente3, ambiente4 = excluded.ambiente4",
                             nomes, c);
    });
    // Reached only after the database work has returned; an exception there leaves the screen open
    // with the input intact.
    Tag = 1;
    done(1);
    return true;
}

}  // namespace vantre
