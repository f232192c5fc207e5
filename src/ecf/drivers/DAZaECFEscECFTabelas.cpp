// The ESC/ECF driver's tables read from the printer's registers.
#include <cctype>

#include "base/Format.h"
#include "base/Text.h"
#include "ecf/DAZaECFErros.h"
#include "ecf/drivers/DAZaECFEscECFDriver.h"

namespace vantre {

// Register 5 comes as groups of four parameters: index, type, rate and total. The loop bound i + 4
// <= size drops an incomplete last group instead of reading past the end.
void TDAZaECFEscECF::CarregaAliquotas() {
    TDAZaECFClass::CarregaAliquotas();
    CarregaTabela(fpAliquotas, [this](TDAZaECFAliquotas& lista) {
        try {
            RetornaInfoECF("5");
        } catch (const EDAZaECFSemResposta&) {
            // From an Epson, category 2 with ECF return 1 counts as an empty table, so the list
            // stays empty; any other failure goes up to the caller.
            if (IsEpson() && fsResposta.CAT() == 2 && fsResposta.RET().ECF() == 1) return;
            throw;
        }
        const std::vector<std::string> p = fsResposta.Params();
        for (size_t i = 0; i + 4 <= p.size(); i += 4) {
            const std::string tipo = Trim(p[i + 1]);
            TDAZaECFAliquota& a = lista.New();
            a.SetTipo(tipo.empty() ? 'T' : tipo[0]);
            // The index joins type and number: type "T" and number "01" give "T01". A blank type
            // counts as 'T'.
            a.Indice = std::string(1, a.Tipo()) + Trim(p[i]);
            std::string digitos;
            for (char c : p[i + 2])
                if (std::isdigit(static_cast<unsigned char>(c))) digitos += c;
            // Only the digits were kept, so "18,00" becomes "1800" and then 18.00.
            a.Aliquota = StrToFloatDef(digitos, 0) / 100.0;
            a.Total = StrToFloatDef(Trim(p[i + 3]), 0) / 100.0;
        }
    });
}

// Rewrites a text starting with S or T in the caller's own string before the base searches: "t1"
// becomes "TT01". Other texts reach the base unchanged.
TDAZaECFAliquota* TDAZaECFEscECF::AchaICMSAliquota(std::string& AliquotaICMS) {
    if (!AliquotaICMS.empty()) {
        const char primeiro = char(std::toupper(static_cast<unsigned char>(AliquotaICMS[0])));
        if (primeiro == 'S' || primeiro == 'T') {
            std::string numero = AliquotaICMS.substr(1, 2);
            if (numero.size() < 2) numero.insert(0, 2 - numero.size(), '0');
            AliquotaICMS = std::string(2, primeiro) + numero;
        }
    }
    return TDAZaECFClass::AchaICMSAliquota(AliquotaICMS);
}

void TDAZaECFEscECF::CarregaTotalizadoresNaoTributados() {
    TDAZaECFClass::CarregaTotalizadoresNaoTributados();
    CarregaTabela(fpTotalizadoresNaoTributados, [this](TDAZaECFTotalizadoresNaoTributados& lista) {
        RetornaInfoECF("6|0");
        const std::vector<std::string> p = fsResposta.Params();
        for (size_t i = 0; i + 2 <= p.size(); i += 2) {
            TDAZaECFTotalizadorNaoTributado& t = lista.New();
            t.Indice = Trim(p[i]);
            // The register gives no type of its own, so an 'S' anywhere in the index decides it.
            t.SetTipo(t.Indice.find('S') != std::string::npos ? 'S' : 'T');
            t.Total = StrToFloatDef(Trim(p[i + 1]), 0) / 100.0;
        }
    });
}

void TDAZaECFEscECF::CarregaFormasPagamento() {
    TDAZaECFClass::CarregaFormasPagamento();
    CarregaTabela(fpFormasPagamentos, [this](TDAZaECFFormasPagamento& lista) {
        RetornaInfoECF("14");
        const std::vector<std::string> p = fsResposta.Params();
        for (size_t i = 0; i + 3 <= p.size(); i += 3) {
            TDAZaECFFormaPagamento& f = lista.New();
            f.Indice = Trim(p[i]);
            f.Descricao = p[i + 1];
            // Anything but "1", a blank included, means that no linked receipt is allowed.
            f.PermiteVinculado = Trim(p[i + 2]) == "1";
        }
    });
}

void TDAZaECFEscECF::LerTotaisFormaPagamento() {
    // The loop below dereferences the list, so it must be loaded first.
    if (!fpFormasPagamentos) CarregaFormasPagamento();
    RetornaInfoECF("7");
    const std::vector<std::string> p = fsResposta.Params();
    for (size_t i = 0; i + 2 <= p.size(); i += 2) {
        const int indice = StrToIntDef(Trim(p[i]), -1);
        // An index that is not a number gave -1 and is passed over.
        if (indice < 0) continue;
        for (auto& f : *fpFormasPagamentos)
            if (f.Indice == std::to_string(indice)) f.Total = StrToFloatDef(Trim(p[i + 1]), 0) / 100.0;
    }
}

}  // namespace vantre
