#pragma once
// The DataRegis driver active on the simulated printer with the DataRegis codec, of a given
// firmware ("01.05" by default; "01.03" and "01.04" for those firmwares' tables). Pauses are
// instant.

#include <memory>
#include <string>
#include <vector>

#include "ecf/drivers/dataregis/DAZaECFDataRegis.h"
#include "support/TempFolder.h"
#include "support/ecf/CodecDataRegis.h"
#include "support/ecf/DonoECFTeste.h"
#include "support/ecf/ECFPeer.h"
#include "support/ecf/PausasInstantaneas.h"
#include "support/ecf/TranscricaoTeste.h"

namespace vantre::test {

class DataRegisSimulado {
public:
    explicit DataRegisSimulado(const std::string& versao = "01.05")
        : peer(std::make_unique<CodecDataRegis>(versao)), driver(dono.Cria<TDAZaECFDataRegis>()) {
        dono.Dispositivo.SetPorta(peer.Path());
        dono.Dispositivo.Serial().SetLines(peer.Linhas());
        driver.SetIntervaloAposComando(0);
        driver.SetTimeOut(2);
        driver.SetRetentar(false);
        peer.Start();
        driver.Ativar();
    }

    CodecDataRegis& Codec() { return static_cast<CodecDataRegis&>(peer.Codec()); }
    // The printer answers the query `letra` with these data from now on.
    void Fixa(char letra, const std::string& dados) {
        peer.Memoria([&](TDAZaECF&, TDAZaECFVirtualClass&) { Codec().DadosFixos(letra, dados); });
    }

    // Whether the printer received the frame of `cmd` (its letter, length and data; any sequence
    // number).
    bool Recebeu(const std::string& cmd) const {
        const std::string corpo = cmd.substr(0, 1) + char(cmd.size() - 1) + cmd.substr(1);
        return peer.TranscricaoTexto().find(HexDosBytes(corpo)) != std::string::npos;
    }

    // The frames the printer received (the EOTs that acknowledge blocks, the last one's too,
    // arrive after the command returned and are not counted).
    size_t QuadrosRecebidos() const {
        size_t n = 0;
        for (const std::string& l : peer.Transcricao()) {
            if (l.rfind("H> ", 0) != 0) continue;
            size_t p = 3;
            while (l.compare(p, 3, "04 ") == 0) p += 3;
            n += l.compare(p, 2, "FE") == 0;
        }
        return n;
    }

    // The transcript with every host EOT on a line of its own, leaving out the EOT that
    // acknowledges a reply's last block: it goes out as the command returns, and the next
    // command's purge of the line may take it back before the printer read it.
    std::vector<std::string> TranscricaoPorQuadro() const {
        std::vector<std::string> r;
        for (const std::string& l : peer.Transcricao()) {
            if (l.rfind("H> ", 0) != 0) {
                r.push_back(l);
                continue;
            }
            size_t p = 3;
            for (; p + 2 <= l.size() && l.compare(p, 2, "04") == 0 && (p + 2 == l.size() || l[p + 2] == ' '); p += 3)
                r.push_back("H> 04");
            if (p < l.size()) r.push_back("H> " + l.substr(p));
        }
        std::vector<std::string> sem;
        for (size_t i = 0; i < r.size(); ++i) {
            const bool eot = r[i] == "H> 04";
            const bool ultimo = eot && (i + 1 == r.size() || (r[i + 1].rfind("H> ", 0) == 0 && r[i + 1] != "H> 04"));
            const bool aposUltimoBloco = i > 0 && r[i - 1].size() >= 5 && r[i - 1].compare(r[i - 1].size() - 5, 5, "1A 0D") == 0;
            if (!(ultimo && aposUltimoBloco)) sem.push_back(r[i]);
        }
        return sem;
    }

    TempFolder pasta;  // the program's folder, where the coupon's state file goes
    PausasInstantaneas pausas;
    ECFPeer peer;
    TDonoECFTeste dono;
    TDAZaECFDataRegis& driver;
};

}  // namespace vantre::test
