#pragma once
// What the delivery tests do with the monitor, whichever snack bar they set up: open it as the
// ribbon opens it, pick one of its orders, and let the window's events run until something
// happened (the caller-identification line is read on the window's thread).

#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QThread>

#include <functional>
#include <memory>

#include "service/delivery/uControleDelivery.h"
#include "shell/forms/Telas.h"
#include "ui/DataGrid.h"

namespace vantre::test {

// The monitor through the screen registry; null when the registered screen is another one.
inline std::unique_ptr<TfrmControleDelivery> AbreMonitorDelivery() {
    std::unique_ptr<QDialog> t = CriaTela("TfrmControleDelivery", nullptr);
    auto* m = dynamic_cast<TfrmControleDelivery*>(t.get());
    if (!m) return nullptr;
    t.release();
    return std::unique_ptr<TfrmControleDelivery>(m);
}

// Makes the order the current row of the monitor's list; false when the list does not show it.
inline bool SelecionaPedidoDelivery(TfrmControleDelivery& m, int id_venda) {
    const TDataGridModel& g = m.grdVendaDelivery->Model();
    for (int i = 0; i < g.rowCount(); ++i)
        if (g.Value(i, "id_venda").AsInteger() == id_venda) {
            m.grdVendaDelivery->SetCurrentRow(i);
            return true;
        }
    return false;
}

// Runs the events until `feito` holds or `ms` milliseconds passed; whether it holds.
inline bool EsperaEventos(const std::function<bool()>& feito, int ms) {
    QElapsedTimer t;
    t.start();
    while (!feito() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return feito();
}

}  // namespace vantre::test
