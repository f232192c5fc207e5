#pragma once
// Golden transcripts of a brand's protocol, written by hand from the protocol: lines "H <hex>"
// (what the host sends) and "P <hex>" (what the printer answers), "#" for comments. Loaded into a
// pseudo-terminal script, and bytes shown as hex so that a difference reads at a glance.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "support/PtyPeer.h"

namespace vantre::test {

// Bytes from hex text ("02 2B 33").
inline std::string BytesDoHex(const std::string& texto) {
    std::string r;
    for (size_t i = 0; i + 1 < texto.size();) {
        if (texto[i] == ' ') {
            ++i;
            continue;
        }
        r += char(std::stoi(texto.substr(i, 2), nullptr, 16));
        i += 2;
    }
    return r;
}

// Bytes as hex text ("02 2B 33").
inline std::string HexDosBytes(const std::string& bytes) {
    static const char* d = "0123456789ABCDEF";
    std::string r;
    for (unsigned char c : bytes) {
        if (!r.empty()) r += ' ';
        r += d[c >> 4];
        r += d[c & 15];
    }
    return r;
}

// The folder of a source file (its __FILE__), with the trailing "/": where its golden files lie.
inline std::string PastaDoFonte(const std::string& arquivo) { return arquivo.substr(0, arquivo.rfind('/') + 1); }

// A field of a frame as the protocols write text: padded with blanks or cut to `n`.
inline std::string Largura(const std::string& s, size_t n) {
    std::string r = s.substr(0, std::min(n, s.size()));
    r.resize(n, ' ');
    return r;
}

// The transcript's exchanges as steps of `peer` (expect the host's bytes, send the printer's);
// returns every byte the host is to send, in order. `lido` is false when the file cannot be read;
// `timeoutMs` is how long each of the host's steps may take.
inline std::string CarregaTranscricao(PtyPeer& peer, const std::string& arquivo, bool& lido, int timeoutMs = 3000) {
    std::ifstream f(arquivo);
    lido = f.good();
    std::string linha, esperado;
    while (std::getline(f, linha)) {
        if (linha.size() < 2 || linha[0] == '#') continue;
        const std::string bytes = BytesDoHex(linha.substr(2));
        if (linha[0] == 'H') {
            peer.Expect(bytes, timeoutMs);
            esperado += bytes;
        } else {
            peer.Send(bytes);
        }
    }
    return esperado;
}

// As CarregaTranscricao, the file's absence failing the test.
inline std::string TocaTranscricao(PtyPeer& peer, const std::string& arquivo, int timeoutMs = 15000) {
    bool lido = false;
    std::string esperado = CarregaTranscricao(peer, arquivo, lido, timeoutMs);
    EXPECT_TRUE(lido) << arquivo;
    return esperado;
}

}  // namespace vantre::test
