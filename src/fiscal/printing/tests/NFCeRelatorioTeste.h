#pragma once
// What the tests of the NFC-e report receipts (80 mm roll and A4) share: the signed NFC-e
// fixtures with a report print linked, its PDF folder in the test's program folder, and the
// check of a decoded QR code against the note: the key, the fields of the online or offline form
// and the hash recomputed with the company's CSC.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Format.h"
#include "base/Text.h"
#include "base/TextUtils.h"
#include "fiscal/printing/tests/LeituraImpressao.h"
#include "fiscal/printing/tests/NFCeTeste.h"
#include "fiscal/transport/tests/Sha1Teste.h"

namespace vantre::test {

template <class TDanfe>
struct NFCeRelatorioTeste : NFCeTesteCom<TDanfe> {
    TempFolder saida{false};
    NFCeRelatorioTeste() {
        this->danfe.MostraPreview = false;
        this->danfe.SetPathPDF(saida.Path() + "/pdf");
    }
    std::string PastaPDF() const { return saida.Path() + "/pdf/"; }
};

inline std::vector<std::string> Dividir(const std::string& texto, char separador) {
    std::vector<std::string> r;
    size_t inicio = 0;
    for (size_t p; (p = texto.find(separador, inicio)) != std::string::npos; inicio = p + 1)
        r.push_back(texto.substr(inicio, p - inicio));
    r.push_back(texto.substr(inicio));
    return r;
}

// The QR code's URL checked against the note: "p=" key|2|tpAmb|idCSC|hash online, key|2|tpAmb|
// day|vNF|digest in hexadecimal|idCSC|hash offline; the hash is the SHA-1 of what stands before
// it followed by the CSC.
inline void ConfereQRCodeNFCe(const std::string& url, const TNFe& n) {
    const size_t p = url.find("?p=");
    ASSERT_NE(p, std::string::npos) << url;
    const std::string parametros = url.substr(p + 3);
    const std::vector<std::string> campos = Dividir(parametros, '|');
    const std::string chave = SomenteNumeros(n.infNFe.ID);
    ASSERT_FALSE(campos.empty());
    EXPECT_EQ(campos[0], chave);
    const bool offline = n.Ide.tpEmis == teOffLine;
    ASSERT_EQ(campos.size(), offline ? 8u : 5u) << url;
    EXPECT_EQ(campos[1], "2");
    EXPECT_EQ(campos[2], n.Ide.tpAmb == taProducao ? "1" : "2");
    if (offline) {
        EXPECT_EQ(campos[3], FormatDateTime("dd", n.Ide.dEmi));
        EXPECT_EQ(campos[4], StringReplaceAll(FormatFloat("0.00", n.Total.ICMSTot.vNF), ",", "."));
        EXPECT_EQ(UpperCase(campos[5]), TextoHexadecimal(n.signature.DigestValue));
    }
    EXPECT_EQ(campos[campos.size() - 2], kIdCSCTeste);
    const std::string antes = parametros.substr(0, parametros.rfind('|'));
    EXPECT_EQ(campos.back(), SHA1Hex(antes + kCSCTeste)) << url;
}

// The PDF's text as one run: every line break and run of blanks one blank (texts that wrap on
// the paper compare whole).
inline std::string TextoCorrido(const std::string& pdf) {
    std::string r;
    for (char c : TextoPDF(pdf)) {
        const bool branco = c == ' ' || c == '\n' || c == '\r' || c == '\f' || c == '\t';
        if (branco) {
            if (!r.empty() && r.back() != ' ') r += ' ';
        } else {
            r += c;
        }
    }
    return r;
}

// The texts, each with its runs of blanks made one.
inline std::vector<std::string> Corridos(std::vector<std::string> textos) {
    for (std::string& t : textos) {
        std::string r;
        for (char c : t)
            if (c != ' ' || r.empty() || r.back() != ' ') r += c;
        t = r;
    }
    return textos;
}

// Every text in order in the PDF, the first missing one in the failure message.
inline ::testing::AssertionResult TemEmOrdem(const std::string& pdf, const std::vector<std::string>& textos) {
    const std::string corrido = TextoCorrido(pdf);
    std::string falta;
    if (EmOrdem(corrido, Corridos(textos), &falta)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << falta << "\" missing or out of order in:\n" << corrido;
}

inline ::testing::AssertionResult NaoTem(const std::string& pdf, const std::vector<std::string>& textos) {
    const std::string corrido = TextoCorrido(pdf);
    for (const std::string& t : Corridos(textos))
        if (corrido.find(t) != std::string::npos)
            return ::testing::AssertionFailure() << "\"" << t << "\" printed in:\n" << corrido;
    return ::testing::AssertionSuccess();
}

// The QR code read off page 1 of the PDF.
inline std::string QRCodeLido(const std::string& pdf) {
    for (const CodigoLido& c : CodigosDaPagina(pdf))
        if (c.Tipo == "QR-Code") return c.Dados;
    return {};
}

}  // namespace vantre::test
