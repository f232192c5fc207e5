#pragma once
// The delivery monitor's side of the online-order platform: the token it holds while it is open,
// the 60-second watch for waiting orders and the dispatch and delivery informs of platform orders.
// The monitor screen owns one of these and calls it from its timer and its actions; every call
// runs on the window's thread, and a tick that arrives while a platform call or its probe waits
// starts nothing.

#include <memory>
#include <string>

namespace vantre {

class TConexao;
class TPlataformaIFood;

// The monitor's caption after a successful watch.
inline constexpr const char* kTituloMonitorIFood = "DEVU DUVUVIZI - SEU NOVO CONCEITO EM DELIVERY";
inline constexpr const char* kTituloMonitorIFoodPendente =
    "DEVU DUVUVIZI - SEU NOVO CONCEITO EM DELIVERY - Existe(m) pedido(s) pendente(s) no IFood. Verifique!";

class MonitorIFood {
public:
    // Reads the company's switch and credentials once (the monitor's opening); with the switch on,
    // asks for the first token.
    MonitorIFood(int id_empresa, TConexao& conexao);
    ~MonitorIFood();
    MonitorIFood(const MonitorIFood&) = delete;
    MonitorIFood& operator=(const MonitorIFood&) = delete;

    // The company sells through the platform (the "Consultar IFOOD" button and the timer).
    bool Utiliza() const;

    // The held token (never stored); the online-order screen reads and renews it through the
    // monitor's property "sTokenIFood".
    const std::string& Token() const { return token_; }
    void DefineToken(const std::string& token) { token_ = token; }

    // One watch with the held token (no new token). Nothing while a platform call waits or the
    // company does not use the platform.
    void Tick();
    // A watch succeeded at least once; the last successful one saw a "PLACED" event.
    bool Consultou() const { return consultou_; }
    bool Pendentes() const { return pendentes_; }
    // The caption the last successful watch asks for; empty until one succeeded.
    std::string Titulo() const;

    // After the sale left with its courier (status 6) or was finished (1): for a platform order of
    // the company, a new token and the status call, tried 3 times until accepted; when all fail the
    // operator is told that the platform was not informed. The sale's own status stays written.
    void InformaDespacho(int id_venda);
    void InformaEntrega(int id_venda);
    // The last dispatch or delivery inform was accepted (false also when none was sent).
    bool EnviouEvento() const { return bEnviouEvento_; }

private:
    void Informa(int id_venda, bool despacho);

    int id_empresa_;
    TConexao& conexao_;
    std::unique_ptr<TPlataformaIFood> plataforma_;
    std::string token_;
    bool consultou_ = false;
    bool pendentes_ = false;
    bool bEnviouEvento_ = false;
};

}  // namespace vantre
