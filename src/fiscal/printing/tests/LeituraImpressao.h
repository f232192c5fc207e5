#pragma once
// Reading a fiscal print back as a person or a scanner would: the text of a PDF (pdftotext), its
// properties and page count (pdfinfo), a page as PNG (pdftoppm) and the barcodes and QR codes on
// it (zbarimg); the artefacts a person looks at (build/artifacts/fiscal_printing); and the
// report screens of the tests, which record every preview and answer the printer dialog.
//
//   test::TelasGravadas telas;                    // installed for the life of the object
//   danfe.ImprimirDANFE(&nfe);                    // MostraPreview: recorded, not shown
//   ASSERT_EQ(telas.Previas.size(), 1u);
//   std::string pdf = telas.PDF(0, pasta.File("previa.pdf"));
//   EXPECT_THAT(test::TextoPDF(pdf), ...);
//   auto codigos = test::CodigosDaPagina(pdf, 1);  // {"QR-Code", "https://..."}, {"CODE-128", "3526..."}

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "report/ReportRender.h"
#include "report/ReportScreens.h"
#include "report/tests/ReportTools.h"
#include "support/CupsTestServer.h"
#include "support/TelasGravadas.h"

namespace vantre::test {

inline std::string Aspas(const std::string& s) {
    std::string r = "'";
    for (char c : s) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return r + "'";
}

// The text of the PDF file, in reading order ("-raw") or as laid out ("-layout").
inline std::string TextoPDF(const std::string& arquivo, const std::string& modo = "-raw") {
    return PdfText(arquivo, modo);
}

// The lines of the PDF's text, trimmed on the right, empty lines dropped.
inline std::vector<std::string> LinhasPDF(const std::string& arquivo) {
    std::vector<std::string> r;
    std::istringstream in(TextoPDF(arquivo));
    for (std::string l; std::getline(in, l);) {
        while (!l.empty() && (l.back() == ' ' || l.back() == '\r' || l.back() == '\f')) l.pop_back();
        while (!l.empty() && l.front() == '\f') l.erase(0, 1);
        if (!l.empty()) r.push_back(l);
    }
    return r;
}

// Whether every one of `esperadas` occurs in the text, each after the one before it; the first
// one missing (or out of order) in `falta`.
inline bool EmOrdem(const std::string& texto, const std::vector<std::string>& esperadas, std::string* falta = nullptr) {
    size_t pos = 0;
    for (const std::string& e : esperadas) {
        const size_t at = texto.find(e, pos);
        if (at == std::string::npos) {
            if (falta) *falta = e;
            return false;
        }
        pos = at + e.size();
    }
    return true;
}

// A field of pdfinfo ("Title", "Keywords", "Author", "Creator", "Pages", "Page size"), trimmed.
inline std::string InfoPDF(const std::string& arquivo, const std::string& campo) {
    std::istringstream in(RunTool("pdfinfo " + Aspas(arquivo)));
    for (std::string l; std::getline(in, l);) {
        if (l.rfind(campo + ":", 0) != 0) continue;
        std::string v = l.substr(campo.size() + 1);
        const size_t a = v.find_first_not_of(' ');
        return a == std::string::npos ? "" : v.substr(a);
    }
    return {};
}

inline int PaginasPDF(const std::string& arquivo) { return PdfPages(arquivo); }

// Page `pagina` (from 1) of the PDF as a PNG file beside it ("<arquivo>-<pagina>.png"); empty when
// pdftoppm fails.
inline std::string PaginaPNG(const std::string& arquivo, int pagina = 1, int dpi = 300) {
    const std::string base = arquivo + "-" + std::to_string(pagina);
    RunTool("pdftoppm -png -singlefile -r " + std::to_string(dpi) + " -f " + std::to_string(pagina) + " -l " +
            std::to_string(pagina) + " " + Aspas(arquivo) + " " + Aspas(base));
    return std::filesystem::exists(base + ".png") ? base + ".png" : std::string();
}

struct CodigoLido {
    std::string Tipo;   // zbarimg's symbology name: "QR-Code", "CODE-128", "EAN-13" ...
    std::string Dados;  // as decoded (the bytes as they are with `binario`)
};

// Every barcode and QR code zbarimg finds in the image. With `binario` only the QR code is read,
// its data as raw bytes (a byte-order mark stays).
inline std::vector<CodigoLido> CodigosDaImagem(const std::string& png, bool binario = false) {
    std::vector<CodigoLido> r;
    if (binario) {
        const std::string dados = RunTool("zbarimg -q --raw -Sdisable -Sqrcode.enable -Sbinary " + Aspas(png));
        if (!dados.empty()) r.push_back({"QR-Code", dados.back() == '\n' ? dados.substr(0, dados.size() - 1) : dados});
        return r;
    }
    std::istringstream in(RunTool("zbarimg -q " + Aspas(png)));
    for (std::string l; std::getline(in, l);) {
        const size_t dp = l.find(':');
        if (dp == std::string::npos) {
            if (!r.empty()) r.back().Dados += "\n" + l;  // a code whose data holds a line break
            continue;
        }
        r.push_back({l.substr(0, dp), l.substr(dp + 1)});
    }
    return r;
}

// The codes on a page of a PDF (rendered at 300 dpi).
inline std::vector<CodigoLido> CodigosDaPagina(const std::string& arquivoPDF, int pagina = 1, bool binario = false) {
    const std::string png = PaginaPNG(arquivoPDF, pagina);
    return png.empty() ? std::vector<CodigoLido>() : CodigosDaImagem(png, binario);
}

inline bool TemCodigo(const std::vector<CodigoLido>& codigos, const std::string& tipo, const std::string& dados) {
    for (const CodigoLido& c : codigos)
        if (c.Tipo == tipo && c.Dados == dados) return true;
    return false;
}

// The folder of the artefacts a person looks at: <build>/artifacts/fiscal_printing.
inline std::string PastaArtefatos() {
    const char* binario = std::getenv("VANTRE_BINARY_DIR");
    const std::string pasta = std::string(binario ? binario : ".") + "/artifacts/fiscal_printing";
    std::filesystem::create_directories(pasta);
    return pasta;
}

// Writes the bytes as an artefact; its full name.
inline std::string SalvarArtefato(const std::string& nome, const std::string& bytes) {
    const std::string caminho = PastaArtefatos() + "/" + nome;
    WriteFile(caminho, bytes);
    return caminho;
}

// Page 1 of a prepared report as a PNG artefact (96 dpi: one pixel per report unit).
inline std::string SalvarPaginaArtefato(const std::string& nome, const TPreparedReport& paginas, size_t pagina = 0) {
    return SalvarArtefato(nome, ReportPagePNG(paginas, pagina, 96));
}


}  // namespace vantre::test
