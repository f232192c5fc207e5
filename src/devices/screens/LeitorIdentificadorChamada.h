#pragma once
// The caller-identification reader on the Qt event loop: the line's descriptor watched by a
// socket notifier on the thread that created the reader (the screens' thread), and a single-shot
// timer of the device's silence restarted by every read; when it runs out the assembled text is
// announced (TIdentificadorChamada::OnAnuncio). A line whose far end goes away stops being
// watched.

#include <QObject>

#include <memory>

#include "devices/IdentificadorChamada.h"

class QSocketNotifier;
class QTimer;

namespace vantre {

class TLeitorIdentificadorChamada : public QObject {
    Q_OBJECT
public:
    explicit TLeitorIdentificadorChamada(QObject* parent = nullptr);
    ~TLeitorIdentificadorChamada() override;

    // Opens the line and starts watching it; the device layer's exception when it cannot be opened.
    void Abrir(const TConfigIdentificadorChamada& config);
    void Fechar();
    bool Aberto() const { return identificador_.Aberto(); }
    // The line is being watched (open, and its far end still there).
    bool Vigiando() const;

    TIdentificadorChamada& Identificador() { return identificador_; }
    // Called with each announcement's text.
    void SetOnAnuncio(TIdentificadorChamada::TAnuncio anuncio) { identificador_.OnAnuncio = std::move(anuncio); }

private:
    void Legivel();
    void Silencio();

    TIdentificadorChamada identificador_;
    std::unique_ptr<QSocketNotifier> notificador_;
    QTimer* silencio_;
};

}  // namespace vantre
