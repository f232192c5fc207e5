#pragma once
// The FiscNET driver on a pseudo-terminal whose far end is scripted frame by frame: each exchange
// is the command frame the printer must receive (written here from the protocol: counter, name,
// parameters, length, never taken from the driver) and the reply it sends. Pauses are
// instant; deadlines run on the real clock, so a silent printer still times out.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ecf/DAZaECFTempo.h"
#include "ecf/drivers/fiscnet/DAZaECFFiscNET.h"
#include "support/PtyPeer.h"
#include "support/SerialLinesStandIn.h"
#include "support/ecf/CodecFiscNET.h"
#include "support/ecf/DonoECFTeste.h"
#include "support/ecf/PausasInstantaneas.h"

namespace vantre::test {

// "{" counter ";" name ";" parameters ";" length "}", the length counting from "{" to the text
// before the last ";".
inline std::string QuadroFiscNET(int cont, const std::string& nome, const std::string& params) {
    const std::string s = "{" + std::to_string(cont) + ";" + nome + ";" + params;
    return s + ";" + std::to_string(s.size()) + "}";
}

// The printer's reply, as the simulated printer frames it.
inline std::string RespostaFiscNET(int cont, int codigo, const std::string& valores) {
    return CodecFiscNET::Resposta(cont, codigo, valores);
}

class FiscNETPty : public ::testing::Test {
protected:
    FiscNETPty() : driver(dono.Cria<TDAZaECFFiscNET>()) {
        linhas->SetCTS(true);
        linhas->SetDSR(true);
        dono.Dispositivo.SetPorta(peer.Path());
        dono.Dispositivo.Serial().SetLines(linhas);
        driver.SetIntervaloAposComando(0);
        driver.SetTimeOut(2);
        driver.SetRetentar(false);
    }

    // One exchange the printer expects: the command's parameters as they travel, its reply values.
    void Ok(const std::string& nome, const std::string& params = "", const std::string& valores = "") {
        Avanca();
        peer.Respond(QuadroFiscNET(cont_, nome, params), RespostaFiscNET(cont_, 0, valores));
    }
    void Erro(const std::string& nome, const std::string& params, int codigo, const std::string& nomeErro,
              const std::string& circunstancia = "") {
        Avanca();
        std::string valores = "NomeErro=\"" + nomeErro + "\"";
        if (!circunstancia.empty()) valores += " Circunstancia=\"" + circunstancia + "\"";
        peer.Respond(QuadroFiscNET(cont_, nome, params), RespostaFiscNET(cont_, codigo, valores));
    }
    void LeTexto(const std::string& nome, const std::string& valor) {
        Ok("LeTexto", "NomeTexto=\"" + nome + "\"", "ValorTexto=\"" + valor + "\"");
    }
    void LeInteiro(const std::string& nome, const std::string& valor) {
        Ok("LeInteiro", "NomeInteiro=\"" + nome + "\"", "ValorInteiro=" + valor);
    }
    void LeMoeda(const std::string& nome, const std::string& valor) {
        Ok("LeMoeda", "NomeDadoMonetario=\"" + nome + "\"", "ValorMoeda=" + valor);
    }
    // The exchanges of an activation: version, free text, maker, model.
    void Ativacao(const std::string& marca = "Elgin", const std::string& modelo = "ELGIN FIT") {
        LeTexto("VersaoSW", "01.00.00");
        LeTexto("TextoLivre", "");
        LeTexto("Marca", marca);
        LeTexto("Modelo", modelo);
    }
    // Starts the script (which begins with an Ativacao) and activates the driver on it.
    void Inicia() {
        peer.Start();
        driver.Ativar();
    }
    void Conclui() { EXPECT_TRUE(peer.Finish()) << peer.Failure(); }
    int Cont() const { return cont_; }

    PausasInstantaneas pausas;
    PtyPeer peer;
    std::shared_ptr<SerialLinesStandIn> linhas = std::make_shared<SerialLinesStandIn>();
    TDonoECFTeste dono;
    TDAZaECFFiscNET& driver;

private:
    void Avanca() { cont_ = cont_ >= 250 ? 1 : cont_ + 1; }  // the protocol's counter: 1..250, then 1
    int cont_ = 0;
};

}  // namespace vantre::test
