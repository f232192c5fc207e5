#pragma once
// What the A4 DANFE tests share: the model tests' normal-regime NF-e as note 45 with three
// volumes (authorised, its key built from its fields), an NF-e component holding the notes with
// the A4 print linked to it, a temporary PDF folder, and the read-back of PDFs through
// pdftotext, pdfinfo and zbarimg.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/DateTime.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/tests/NFeExemplos.h"
#include "fiscal/printing/danfe/DANFeRL.h"
#include "fiscal/printing/danfe/DAZaNFeDANFeRL.h"
#include "fiscal/transport/component/DAZaNFe.h"
#include "fiscal/transport/component/NotasFiscais.h"
#include "fiscal/printing/tests/LeituraImpressao.h"
#include "report/ReportRender.h"
#include "support/TempFolder.h"

namespace vantre::test {

// The key of the note from its own fields.
inline void ChaveDaNota(TNFe& n) {
    n.infNFe.ID = "NFe" + GerarChaveAcesso(n.Ide.cUF, n.Ide.dEmi, n.Emit.CNPJCPF, n.Ide.modelo, n.Ide.serie,
                                           n.Ide.nNF, int(n.Ide.tpEmis) + 1, n.Ide.cNF);
}

// Note 45: recipient, carrier, three volumes, two instalments, IPI; authorised.
inline void MontarNotaDANFe(TNFe& n, int numero = 45) {
    MontarNFeNormal(n);
    n.Ide.nNF = numero;
    TVolCollectionItem& fardo = n.Transp.Vol.New();
    fardo.qVol = 4;
    fardo.esp = "FARDO";
    fardo.marca = "SABOR";
    fardo.nVol = "F-01";
    fardo.pesoL = 20;
    fardo.pesoB = 21.5;
    TVolCollectionItem& palete = n.Transp.Vol.New();
    palete.qVol = 1;
    palete.esp = "PALETE";
    palete.pesoB = 310.75;
    n.procNFe.cStat = 100;
    n.procNFe.xMotivo = "Autorizado o uso da NF-e";
    n.procNFe.nProt = "135260000654321";
    n.procNFe.dhRecbto = EncodeDateTime(2026, 12, 15, 12, 31, 10);
    ChaveDaNota(n);
}

// The same note with `itens` items (the first one repeated, each with its own code).
inline void ComItens(TNFe& n, int itens) {
    while (n.Det.Count() < itens) {
        TDetCollectionItem& det = n.Det.New();
        det.Assign(n.Det[0]);
        det.Prod.nItem = n.Det.Count();
        det.Prod.cProd = "A-" + std::to_string(300 + n.Det.Count() - 1);
        det.Prod.xProd = "MOLHO DE TOMATE";
        det.infAdProd.clear();
    }
}

struct DANFeTeste {
    TempFolder pasta;
    TDAZaNFe nfe;
    TDAZaNFeDANFeRL danfe;

    DANFeTeste() {
        danfe.SetDAZaNFe(&nfe);
        danfe.SetPathPDF(pasta.File("pdf"));
        danfe.MostraPreview = false;
        danfe.Sistema = "Vantre - vantre.com.br";
    }

    template <class Montar>
    TNFe& Nota(Montar&& montar, int numero = 45) {
        TNFe& n = nfe.NotasFiscais().Add().NFe();
        MontarNotaDANFe(n, numero);
        montar(n);
        ChaveDaNota(n);
        return n;
    }
    TNFe& Nota(int numero = 45) {
        return Nota([](TNFe&) {}, numero);
    }

    // The note's DANFE as a PDF file; its name.
    std::string PDF(TNFe& n) {
        danfe.ImprimirDANFEPDF(&n);
        return danfe.ArquivoPDF();
    }
};

inline std::string Chave(const TNFe& n) { return n.infNFe.ID.substr(3); }

// The positions of the texts in `texto`, in order; a text not found after the one before fails.
// Blanks and line breaks count as one blank (wrapped and rotated texts come out a word a line).
inline std::string Espacos(const std::string& texto) {
    std::string r;
    for (char c : texto) {
        const bool branco = c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f';
        if (branco) {
            if (!r.empty() && r.back() != ' ') r += ' ';
        } else {
            r += c;
        }
    }
    return r;
}

// EmOrdem over the texts with their blanks evened out; the one missing is reported with the text.
inline void NaOrdem(const std::string& textoPDF, const std::vector<std::string>& partes) {
    std::vector<std::string> esperadas;
    for (const std::string& p : partes) esperadas.push_back(Espacos(p));
    std::string falta;
    EXPECT_TRUE(EmOrdem(Espacos(textoPDF), esperadas, &falta))
        << "\"" << falta << "\" não aparece depois da parte anterior em:\n" << textoPDF;
}

// The text of one page of the PDF, in reading order.
inline std::string TextoPagina(const std::string& pdf, int pagina) {
    return RunTool("pdftotext -raw -f " + std::to_string(pagina) + " -l " + std::to_string(pagina) + " " + Aspas(pdf) +
                   " -");
}

// The 44-digit key (and any other code) zbarimg reads on page 1.
inline bool LeCodigo(const std::string& pdf, const std::string& dados) {
    return TemCodigo(CodigosDaPagina(pdf, 1), "CODE-128", dados);
}

// Page 1 of the PDF as a PNG artefact.
inline void SalvarPrimeiraPagina(const std::string& pdf, const std::string& nome) {
    const std::string png = RunTool("pdftoppm -r 96 -png -singlefile -f 1 -l 1 " + Aspas(pdf) + " " +
                                    Aspas(PastaArtefatos() + "/" + nome));
    EXPECT_TRUE(std::filesystem::exists(PastaArtefatos() + "/" + nome + ".png")) << nome << png;
}

}  // namespace vantre::test
