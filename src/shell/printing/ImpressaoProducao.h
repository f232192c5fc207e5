#pragma once
// Production tickets: every 4 seconds, and at once when a screen has just marked lines, the sale
// lines waiting for production (ite_011 = "S") are printed per sale and printer role on the role's
// printer (tagged text on the receipt printer, or the report on the role's printer queue) and
// marked printed; then the pre-bills requested by mobile clients are printed.
//
// The run works on a thread of its own with its own database connection and its own receipt
// printer, one run at a time; the port of a printer is locked around each job (PortaImpressora.h)
// so a coupon of the main window and a ticket never mix. Its message boxes are shown on the
// screen's thread and waited for. Several workstations print at once without printing a ticket
// twice: each (company, sale, role) is claimed with a transaction lock before its ticket is read,
// and only what a ticket printed is marked (quantities subtracted), taking no hold on the sale.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "shell/db/Conexao.h"
#include "shell/printing/TicketProducao.h"

class QTimer;

namespace vantre {

class TDAZaPosPrinter;

// The hook the order screens call after marking lines: wakes the run (it prints on its own
// thread). Installed by TImpressaoProducaoAutomatica; until then nothing is printed and the marked
// lines wait.
void DefineImpressaoProducao(std::function<void()> executa);
// Runs the installed hook now; false when none is installed.
bool ExecutaImpressaoProducao();

// The pre-bill of a sale awaiting closing, printed without preview and without questions; the
// table service installs it (it is a screen: called on the screen's thread). Until it is
// installed the mobile clients' requests stay flagged. Errors reach the caller.
void DefinePrefechamentoMobile(std::function<void(int id_venda)> imprime);

// The settings of the workstation a run reads once at its start.
struct ConfigProducao {
    bool imprime_destaque = false;
    bool ingredientes_mesa = false, ingredientes_delivery = false, ingredientes_comanda = false;
    int modo_balcao = 0, modo_cozinha = 0, modo_bar = 0;
    bool replica = false;
    bool endereco_cliente = false;
    int vias = 1;  // at least 1
    bool expandido = false;

    static ConfigProducao Le(const std::string& arquivo);
    // The ingredient switch of a sale kind ("B" and any other kind: none).
    bool Ingredientes(const std::string& tipo_venda) const;
    // Tagged text for the role (always for 4 and 5; 1 to 3 by their mode key); else the report.
    bool TextoMarcado(int papel) const;
};

// The role's name ("BALCAO", "COZINHA", "BAR", "SALAO", "AMBIENTE"); empty for any other number.
std::string NomePapelProducao(int papel);

// What waits for the company: lines for production, mobile pre-bills. One indexed statement.
struct EsperaProducao {
    bool linhas = false;
    bool prefechamentos = false;
};
EsperaProducao AguardandoProducao(TConexao& conexao, int id_empresa);

// The ticket of a sale for the given roles as the database holds it now: its active unprinted
// lines of those roles in line order, their ingredients (with `ingredientes`), observations and
// options, and the sale's customer.
TicketProducao LeTicketProducao(TConexao& conexao, int id_empresa, int id_venda, const std::vector<int>& papeis,
                                bool ingredientes);

// One waiting (sale, role) of a run.
struct PendenteProducao {
    int id_venda = 0;
    int papel = 0;
    std::string tipo;  // the sale's kind
};

// One run on the given connection and printer (both used by this run only).
class TImpressaoProducao {
public:
    TImpressaoProducao(TConexao& conexao, TDAZaPosPrinter& impressora);

    // Every waiting (sale, role) of the company: claims it, prints its ticket and marks what it
    // printed. A failure of one ticket shows its message (on the screen's thread, waited for),
    // leaves its lines waiting and goes on with the next. Reading the waiting list may raise.
    void ImprimePedidoProducao(int id_empresa);
    // Tickets printed by the last run.
    int Impressos() const { return impressos_; }

private:
    bool ImprimeTicket(int id_empresa, const PendenteProducao& p, const std::vector<int>& papeis,
                       const ConfigProducao& cfg);
    void ImprimeTexto(const TicketProducao& ticket, const std::string& papel, const std::string& emissao,
                      const ConfigProducao& cfg);
    TConexao& conexao_;
    TDAZaPosPrinter& impressora_;
    int impressos_ = 0;
};

// Prints the flagged mobile pre-bills of the company through the installed pre-bill printer, on
// the shared connection, clearing each flag after its pre-bill printed. Nothing without it.
void ImprimePrefechamentoMobile(int id_empresa);

// The main window's production timer and the run's thread. The timer's handler only reads the
// switch and wakes the thread; the timer is off while a run works and on again when it ends.
class TImpressaoProducaoAutomatica {
public:
    // `modelo`: the main connection whose server, database and user the run's own connection takes.
    TImpressaoProducaoAutomatica(QTimer* TmImpMobile, const TConexao& modelo);
    ~TImpressaoProducaoAutomatica();
    TImpressaoProducaoAutomatica(const TImpressaoProducaoAutomatica&) = delete;
    TImpressaoProducaoAutomatica& operator=(const TImpressaoProducaoAutomatica&) = delete;

    // The timer's handler (screen thread): with "CKIMPRIMEPEDIDOSCOZINHA" on, switches the timer
    // off and wakes the run; a run already working runs once more when it ends.
    void TmImpMobileTimer();
    // True while a run is asked for or working.
    bool Ocupada() const;
    // Processes the screen's events until no run is asked for or working; false after `ms`.
    bool AguardaOciosa(int ms) const;

private:
    void Trabalha();
    void Corrida(int id_empresa);

    QTimer* timer_;
    TConexao conexao_;
    std::unique_ptr<TDAZaPosPrinter> impressora_;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    bool pedido_ = false;
    bool trabalhando_ = false;
    bool parar_ = false;
    int id_empresa_ = 0;
    std::atomic<bool> terminou_{false};
    std::thread thread_;
};

}  // namespace vantre
