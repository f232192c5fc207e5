/*
 * Ties the line's descriptor, its socket notifier and the silence timer into one life cycle:
 * opening first closes whatever was open, each readable event restarts the timer, and its expiry
 * lets the device object announce what it gathered.
 */
#include "devices/screens/LeitorIdentificadorChamada.h"

#include <QSocketNotifier>
#include <QTimer>

namespace vantre {

TLeitorIdentificadorChamada::TLeitorIdentificadorChamada(QObject* parent) : QObject(parent), silencio_(new QTimer(this)) {
    silencio_->setSingleShot(true);
    silencio_->setInterval(TIdentificadorChamada::kSilencioMs);
    connect(silencio_, &QTimer::timeout, this, [this] { Silencio(); });
}

TLeitorIdentificadorChamada::~TLeitorIdentificadorChamada() { Fechar(); }

void TLeitorIdentificadorChamada::Abrir(const TConfigIdentificadorChamada& config) {
    Fechar();
    identificador_.Abrir(config);
    notificador_ = std::make_unique<QSocketNotifier>(identificador_.Descritor(), QSocketNotifier::Read);
    connect(notificador_.get(), &QSocketNotifier::activated, this, [this] { Legivel(); });
}

void TLeitorIdentificadorChamada::Fechar() {
    silencio_->stop();
    // The notifier goes before the descriptor it watches is closed, or it would be left on a dead
    // number.
    notificador_.reset();
    identificador_.Fechar();
}

bool TLeitorIdentificadorChamada::Vigiando() const { return notificador_ && notificador_->isEnabled(); }

void TLeitorIdentificadorChamada::Legivel() {
    if (!identificador_.Recebe()) {
        // Nothing more will come: stop watching (a notifier on a dead line fires without end).
        notificador_->setEnabled(false);
        // Text gathered before the line ended still gets its announcement once the silence has
        // run.
        if (identificador_.Pendente()) silencio_->start();
        return;
    }
    silencio_->start();
}

void TLeitorIdentificadorChamada::Silencio() { identificador_.Silencio(); }

}  // namespace vantre
