/*
 * Records or clears the reservation of a table that no sale holds. AbreMesas loads those tables
 * into qrMesas and fills the combo in the same order, so a combo index is also the record number,
 * and the other methods rely on that. MostraMesa copies the chosen record to the fields and resets
 * editando, and typing sets it again. Saving checks the fields, then updates under the same
 * conditions as the list, so a table taken meanwhile is refused and the list reloaded. Result 1
 * means something was saved or cleared, and 2 that nothing had been edited.
 */
#include "service/mesa/uControleMesaReservar.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "base/Clock.h"
#include "base/DateTime.h"
#include "base/Dialogs.h"
#include "base/Format.h"
#include "base/Text.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "ui/EventBoundary.h"

namespace vantre {

namespace {

void Atencao(const std::string& texto) { MessageBox(texto, "Atenção", DialogIcon::Information); }

// A table that no table sale holds: in service, or closed and awaiting its release.
const char* const kMesaSemVenda =
    " not exists (select 1 from venda v where v.emp_001 = m.emp_001 and v.ven_025 = m.mes_001 and v.ven_024 = 'M'"
    " and (v.sit_001 in (8, 21) or (v.sit_001 = 1 and v.ven_015 = 1)))";

// Both the checks and the stored values go through this, so a field with only spaces counts as
// empty.
std::string Texto(const QLineEdit* e) { return Trim(e->text().toStdString()); }

// "dd/mm/yyyy" as the database's date; empty when it is not a date.
std::string DataSql(const std::string& texto) {
    int d = 0, m = 0, a = 0;
    TDateTime data;
    // The length is tested first, which makes the indexing and substr calls valid. "05/03/2024"
    // gives "2024-03-05"; "5/3/2024" fails on its length and "31/02/2024" in TryEncodeDate.
    if (texto.size() != 10 || texto[2] != '/' || texto[5] != '/' || !TryStrToInt(texto.substr(0, 2), d) ||
        !TryStrToInt(texto.substr(3, 2), m) || !TryStrToInt(texto.substr(6, 4), a) || !TryEncodeDate(a, m, d, data))
        return {};
    return FormatDateTime("yyyy-mm-dd", data);
}

// "hh:mm" as the database's time of day; empty when it is not one.
std::string HoraSql(const std::string& texto) {
    int h = 0, n = 0;
    // "09:30" gives "09:30:00", while "24:00" and "9:30" give empty. The tests below zero cover a
    // sign in the first position, as in "-5:00", which has the right length.
    if (texto.size() != 5 || texto[2] != ':' || !TryStrToInt(texto.substr(0, 2), h) ||
        !TryStrToInt(texto.substr(3, 2), n) || h > 23 || n > 59 || h < 0 || n < 0)
        return {};
    return texto + ":00";
}

}  // namespace

TfrmControleMesaReservar::TfrmControleMesaReservar(QWidget* sender, int numero_mesa) : TfrmModelo(sender) {
    setObjectName("frmControleMesaReservar");
    setWindowTitle("Controle de mesa - Reservar");
    auto* f = new QFormLayout(pnPrincipal);
    cbMesas = new QComboBox(pnPrincipal);
    cbMesas->setObjectName("cbMesas");
    f->addRow("Mesa", cbMesas);
    lbStatus = new QLabel(pnPrincipal);
    lbStatus->setObjectName("lbStatus");
    f->addRow("Status", lbStatus);
    edNomeReserva = AdicionaCampoTexto(*f, "edNomeReserva", "Nome", 13);
    edDataReserva = AdicionaCampoTexto(*f, "edDataReserva", "Data", 10);
    edDataReserva->setPlaceholderText("dd/mm/aaaa");
    edHoraReserva = AdicionaCampoTexto(*f, "edHoraReserva", "Hora", 5);
    edHoraReserva->setPlaceholderText("hh:mm");
    edTelefoneReserva = AdicionaCampoTexto(*f, "edTelefoneReserva", "Telefone", 20);
    btCancelar = AdicionaBotao("btCancelar", "Cancelar");
    btLimpar = AdicionaBotao("btLimpar", "Limpar");
    btSalvar = AdicionaBotao("btSalvar", "Salvar");
    // textEdited fires for the user's typing but not for setText, so filling the fields in
    // MostraMesa does not count as an edit.
    for (QLineEdit* e : {edNomeReserva, edDataReserva, edHoraReserva, edTelefoneReserva})
        connect(e, &QLineEdit::textEdited, this, [this] { Edita(); });
    edDataReserva->installEventFilter(this);
    edHoraReserva->installEventFilter(this);
    connect(btSalvar, &QPushButton::clicked, this, [this] { RunGuarded([this] { btSalvarClick(); }); });
    connect(btLimpar, &QPushButton::clicked, this, [this] { RunGuarded([this] { btLimparClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { reject(); });
    connect(cbMesas, &QComboBox::currentIndexChanged, this, [this] { MostraMesa(); });
    resize(440, 300);
    // The list has to be filled before a number can be looked up in it. When numero_mesa is not
    // listed, the first table stays selected.
    AbreMesas();
    SelecionaMesa(numero_mesa);
}

void TfrmControleMesaReservar::AbreMesas() {
    // Status 19 is listed beside 4 so that an existing reservation can be changed or cleared. The
    // condition appended from kMesaSemVenda refers to the table by the alias m, which any query
    // using it must declare.
    AbreSQL(qrMesas,
            std::string("select m.mes_001, m.mes_002, m.mes_003, m.sit_001, fn_situacoes(m.sit_001) as status,"
                        " m.nome_reserva, m.data_reserva, to_char(m.hora_reserva, 'HH24:MI') as hora_reserva,"
                        " m.telefone_reserva from mesa m where m.emp_001 = :emp and m.sit_001 in (4, 19) and") +
                kMesaSemVenda + " order by m.mes_003",
            {ProjetoAtual().iEmp});
    // Adding the first item to an empty combo changes its current index. Unblocked, that signal
    // would run MostraMesa inside the loop below and move qrMesas while it is being read. The
    // block lasts until the end of the method, which is why MostraMesa is called directly.
    const QSignalBlocker bloqueio(cbMesas);
    cbMesas->clear();
    for (qrMesas.First(); !qrMesas.Eof(); qrMesas.Next())
        cbMesas->addItem(QString::fromStdString(qrMesas.FieldByName("mes_002").AsString()),
                         qrMesas.FieldByName("mes_003").AsInteger());
    // With no tables the index is -1, and MostraMesa then blanks the fields and disables both
    // Salvar and Limpar.
    cbMesas->setCurrentIndex(cbMesas->count() > 0 ? 0 : -1);
    MostraMesa();
}

bool TfrmControleMesaReservar::SelecionaMesa(int numero) {
    // Looks up the table number (mes_003) held as item data, not the text shown, which is mes_002.
    // Setting a different index reaches MostraMesa through the signal; setting the current one
    // emits nothing, so its fields stay as they are.
    const int i = cbMesas->findData(numero);
    if (i >= 0) cbMesas->setCurrentIndex(i);
    return i >= 0;
}

// 5. Another table: what was typed for the previous one is dropped.
void TfrmControleMesaReservar::MostraMesa() {
    editando = false;
    btSalvar->setEnabled(false);
    const int i = cbMesas->currentIndex();
    const bool tem = i >= 0;
    // Combo row i was added from record i, so the index is used as it is, counted from zero.
    if (tem) qrMesas.SetRecNo(i);
    auto campo = [&](const char* nome) { return tem ? QString::fromStdString(qrMesas.FieldByName(nome).AsString()) : QString(); };
    lbStatus->setText(campo("status"));
    edNomeReserva->setText(campo("nome_reserva"));
    // A null date is shown as an empty field instead of being formatted as if it were a real date.
    const bool data = tem && !qrMesas.FieldByName("data_reserva").IsNull();
    edDataReserva->setText(
        data ? QString::fromStdString(FormatDateTime("dd/mm/yyyy", qrMesas.FieldByName("data_reserva").AsDateTime()))
             : QString());
    edHoraReserva->setText(campo("hora_reserva"));
    edTelefoneReserva->setText(campo("telefone_reserva"));
    // Only a table already reserved (19) has something to clear.
    btLimpar->setEnabled(tem && qrMesas.FieldByName("sit_001").AsInteger() == 19);
}

void TfrmControleMesaReservar::Edita() {
    // With no table selected, typing enables nothing, since there would be no record to save to.
    if (cbMesas->currentIndex() < 0) return;
    editando = true;
    btSalvar->setEnabled(true);
}

// 2. Entering the date or the time while editing proposes today and the current time.
bool TfrmControleMesaReservar::eventFilter(QObject* objeto, QEvent* evento) {
    // The editando test keeps a mere walk through the fields with Tab from filling in a date on a
    // table nobody is reserving. A value already present is never replaced.
    if (evento->type() == QEvent::FocusIn && editando) {
        if (objeto == edDataReserva && Texto(edDataReserva).empty())
            edDataReserva->setText(QString::fromStdString(FormatDateTime("dd/mm/yyyy", Clock::Now())));
        if (objeto == edHoraReserva && Texto(edHoraReserva).empty())
            edHoraReserva->setText(QString::fromStdString(FormatDateTime("hh:nn", Clock::Now())));
    }
    // The event is passed on, not consumed, so the field still receives its focus normally.
    return TfrmModelo::eventFilter(objeto, evento);
}

bool TfrmControleMesaReservar::btSalvarClick() {
    if (focusWidget()) focusWidget()->clearFocus();
    // 3. The checks in their order; a date or time that is not one counts as missing.
    const std::string data = DataSql(Texto(edDataReserva)), hora = HoraSql(Texto(edHoraReserva));
    // The order of the rows decides which message comes first: with everything blank only the name
    // is asked for, and the focus goes to that field. The loop stops at the first failure, so one
    // message is shown per attempt.
    const struct {
        bool vazio;
        const char* mensagem;
        QLineEdit* campo;
    } checagens[] = {
        {Texto(edNomeReserva).empty(), "Informe o nome da reserva!", edNomeReserva},
        {Texto(edTelefoneReserva).empty(), "Informe o telefone da reserva!", edTelefoneReserva},
        {hora.empty(), "Informe a hora da reserva!", edHoraReserva},
        {data.empty(), "Informe a data da reserva!", edDataReserva},
    };
    for (const auto& c : checagens)
        if (c.vazio) {
            Atencao(c.mensagem);
            c.campo->setFocus();
            return false;
        }
    // Valid fields with no edit, such as an existing reservation left as it was, close the screen
    // with result 2 and write nothing.
    if (!editando || cbMesas->currentIndex() < 0) {
        done(2);
        return false;
    }
    qrMesas.SetRecNo(cbMesas->currentIndex());
    // The table still free of any sale: an opening meanwhile cleared what it found and keeps it.
    const int gravadas = ExecutaSQLParametros(
        std::string("update mesa m set sit_001 = 19, nome_reserva = :nome, telefone_reserva = :telefone,"
                    " data_reserva = cast(:data as date), hora_reserva = cast(:hora as time)"
                    " where m.emp_001 = :emp and m.mes_001 = :mesa and m.sit_001 in (4, 19) and") +
            kMesaSemVenda,
        VariantArray{Texto(edNomeReserva), Texto(edTelefoneReserva), data, hora, ProjetoAtual().iEmp,
                     qrMesas.FieldByName("mes_001").AsInteger()});
    // The update names one table, so any count but 1 means it no longer meets the conditions.
    // AbreMesas then reloads the list without it, which also discards what was typed and goes back
    // to the first table.
    if (gravadas != 1) {
        Atencao("A mesa foi aberta em outro terminal.");
        AbreMesas();
        return false;
    }
    Tag = 1;
    done(1);
    return true;
}

bool TfrmControleMesaReservar::btLimparClick() {
    if (cbMesas->currentIndex() < 0) return false;
    qrMesas.SetRecNo(cbMesas->currentIndex());
    // This is the status as loaded with the list; the update below tests it again in the database.
    if (qrMesas.FieldByName("sit_001").AsInteger() != 19) return false;
    // 4.
    if (MessageBox("Confirma a limpeza dos dados de reserva?", "Atenção", DialogIcon::Question,
                   DialogButtons::YesNo) != DialogResult::Yes)
        return false;
    // Repeating status 19 in the where keeps a table whose status changed while the question was
    // on screen from being set back to 4.
    ExecutaSQLParametros(
        "update mesa set sit_001 = 4, nome_reserva = null, telefone_reserva = null, data_reserva = null,"
        " hora_reserva = null where emp_001 = :emp and mes_001 = :mesa and sit_001 = 19",
        VariantArray{ProjetoAtual().iEmp, qrMesas.FieldByName("mes_001").AsInteger()});
    Tag = 1;
    done(1);
    return true;
}

}  // namespace vantre
