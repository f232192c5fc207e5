#pragma once
// The ESC "." text protocol tests' kit: frames and replies built from the protocol's rules (never
// from the drivers), a script of exchanges on the pseudo-terminal and a driver activated on it.
// Used by the older Sweda printers' tests and the Quattro's.

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SwedaSTXTeste.h"
#include "support/PtyPeer.h"
#include "support/SerialLinesStandIn.h"
#include "support/ecf/DonoECFTeste.h"
#include "support/ecf/TempoECFManual.h"

namespace vantre::test {

// ESC "." + command + "}".
inline std::string QuadroTexto(const std::string& cmd) { return "\x1B." + cmd + "}"; }

// A reply of `tamanho` characters (before its "}") beginning `inicio`, blank elsewhere, with the
// fields written at their 1-based positions.
inline std::string RespostaCampos(const std::string& inicio, int tamanho, const std::map<int, std::string>& campos) {
    std::string r = inicio;
    r.resize(size_t(tamanho), ' ');
    for (const auto& [pos, valor] : campos) {
        if (r.size() < size_t(pos - 1) + valor.size()) r.resize(size_t(pos - 1) + valor.size(), ' ');
        r.replace(size_t(pos - 1), valor.size(), valor);
    }
    return r + "}";
}

// A counter register's reply ".+C" + 3 digits + the register's character, then fields.
inline std::string RegistroC(char reg, int tamanho, const std::map<int, std::string>& campos) {
    return RespostaCampos(std::string(".+C000") + reg, tamanho, campos);
}
inline std::string RegistroT(char reg, int tamanho, const std::map<int, std::string>& campos) {
    return RespostaCampos(std::string(".+T000") + reg, tamanho, campos);
}

// The "28" status: the status letter at `posLetra` (7 on generation A, 10 later), the operation
// name after it, "!" at 45 and the fields that count from it.
struct Status28 {
    char Letra = 'A';
    std::string Operacao = "VENDAS";
    std::string Documento = "01";
    std::string Subtotal = "000000000000";
    std::string APagar = "000000000000";
    std::string NaoFiscal = "000000000000";
    std::string DataHora = "010324103000";  // ddmmyyhhnn + daylight-saving + a blank
    char X = 'N', Z = 'N';
    int PosLetra = 10;

    std::string Texto() const {
        const int p = 45;
        std::string op = Operacao;
        op.resize(8, ' ');
        return RespostaCampos(".+0000", p + 78,
                              {{PosLetra, std::string(1, Letra) + op + Documento},
                               {p - 24, Subtotal},
                               {p, "!" + DataHora},
                               {p + 52, APagar},
                               {p + 64, NaoFiscal},
                               {p + 76, std::string{X, Z}}});
    }
};

// The golden sale: open, sell 1 x 2.50, subtotal, pay, close, X, Z.
template <class Driver>
void VendaDeOuro(Driver& driver) {
    driver.AbreCupom();
    driver.VendeItem("1", "PRODUTO", "T01", 1, 2.50, 0, "", "", "", -1);
    driver.SubtotalizaCupom(0, "");
    driver.EfetuaPagamento("01", 2.50, "", false, 0);
    driver.FechaCupom("", 0);
    driver.LeituraX();
    driver.ReducaoZ(TDateTime());
}

// The exchanges of a script on the pseudo-terminal.
class RoteiroTexto {
public:
    explicit RoteiroTexto(PtyPeer& peer) : peer_(peer) {}

    RoteiroTexto& Ok(const std::string& cmd, const std::string& resposta = ".+0000}") {
        peer_.Expect(QuadroTexto(cmd)).Send(resposta);
        return *this;
    }
    // A printing command, then the end-of-printing poll (`consulta`) that finds it done.
    RoteiroTexto& Imprime(const std::string& cmd, const std::string& consulta = "23",
                          const std::string& resposta = ".+0000}", const std::string& fim = ".+0000}") {
        Ok(cmd, resposta);
        peer_.Expect(QuadroTexto(consulta)).Send(fim);
        return *this;
    }
    RoteiroTexto& Status(const Status28& s) { return Ok("28", s.Texto()); }

private:
    PtyPeer& peer_;
};

// A driver of the text protocol on the pseudo-terminal, with a clock that moves only when the
// driver pauses (reset `tempo` for a test of real time-outs).
template <class Driver>
class TextoNoPty : public DriverNoPty<Driver> {
protected:
    TextoNoPty() { this->tempo.emplace(); }
    RoteiroTexto roteiro{this->peer};
};

}  // namespace vantre::test
