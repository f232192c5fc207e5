// The DataRegis coupon's state file: what the driver knows of the open coupon (its item records,
// what was paid, the pending discount or surcharge), written after every change in one atomic
// write and read back at activation when it belongs to the same printer.
#include <cmath>
#include <filesystem>

#include "base/IniFile.h"
#include "base/Text.h"
#include "ecf/DAZaECFKit.h"
#include "ecf/drivers/dataregis/DAZaECFDataRegis.h"

namespace vantre {

namespace {

constexpr char kSecaoECFDataRegis[] = "ECF", kSecaoVariaveisDataRegis[] = "Variaveis", kSecaoItensDataRegis[] = "Itens";

std::string ChaveItemDataRegis(size_t i) { return CampoNumerico(int64_t(i), 3); }

// An item record is 8-bit text in the printer's code page and the file is UTF-8: each byte is
// kept as the Latin-1 character of the same number, so that the record reads back unchanged.
std::string RegistroNoArquivoDataRegis(const std::string& registro) { return FromCodePage(registro, "ISO-8859-1"); }
std::string RegistroDoArquivoDataRegis(const std::string& texto) { return ToCodePage(texto, "ISO-8859-1"); }

}  // namespace

std::string TDAZaECFDataRegis::NumSerieEstado() {
    if (fsNumSerie.empty()) NumSerie();
    return Trim(fsNumSerie);
}

void TDAZaECFDataRegis::AtualizaEstado(const std::function<void(TMemIniFile& ini)>& grava) {
    if (fsArqINI.empty()) return;
    // The printer already did what the file records: a file that cannot be written must not turn
    // that into a failure (the caller would repeat it), so it is only logged.
    try {
        TMemIniFile ini(fsArqINI);
        grava(ini);
        ini.UpdateFile();
    } catch (const Exception& e) {
        GravaLog("   Não foi possível gravar o estado do cupom em " + fsArqINI + ": " + e.Message());
    }
}

void TDAZaECFDataRegis::GravaEstadoCupom() {
    if (fsArqINI.empty()) return;
    const std::string numSerie = NumSerieEstado();
    const std::string numECF = NumECF();
    if (fsTotalPago != 0) fsItensCupom.clear();  // once paid, no item can be cancelled
    AtualizaEstado([&](TMemIniFile& ini) {
        ini.WriteString(kSecaoECFDataRegis, "NumECF", numECF);
        ini.WriteString(kSecaoECFDataRegis, "NumSerie", numSerie);
        ini.WriteFloat(kSecaoVariaveisDataRegis, "TotalPago", fsTotalPago);
        ini.WriteFloat(kSecaoVariaveisDataRegis, "DescontoAcrescimo", fsDescontoAcrescimo);
        ini.WriteFloat(kSecaoVariaveisDataRegis, "TotalAcumulado", fsTotalAcumulado);
        ini.EraseSection(kSecaoItensDataRegis);
        for (size_t i = 0; i < fsItensCupom.size(); ++i) ini.WriteString(kSecaoItensDataRegis, ChaveItemDataRegis(i), RegistroNoArquivoDataRegis(fsItensCupom[i]));
    });
}

void TDAZaECFDataRegis::GravaNovoItem() {
    if (fsItensCupom.empty()) return;
    AtualizaEstado([&](TMemIniFile& ini) {
        ini.WriteFloat(kSecaoVariaveisDataRegis, "TotalAcumulado", fsTotalAcumulado);
        ini.WriteString(kSecaoItensDataRegis, ChaveItemDataRegis(fsItensCupom.size() - 1), RegistroNoArquivoDataRegis(fsItensCupom.back()));
    });
}

void TDAZaECFDataRegis::LeEstadoCupom() {
    fsItensCupom.clear();
    fsDescontoAcrescimo = fsTotalPago = fsTotalAcumulado = 0;
    const TDAZaECFEstado estado = Estado();
    std::error_code erro;
    if (fsArqINI.empty() || !std::filesystem::exists(fsArqINI, erro)) {
        if (estado == estVenda) fsTotalAcumulado = Subtotal();
        return;
    }
    TMemIniFile ini;
    try {
        ini = TMemIniFile(fsArqINI);
    } catch (const Exception& e) {
        // An unreadable file is as good as none: the coupon's items are not known.
        GravaLog("   Não foi possível ler o estado do cupom em " + fsArqINI + ": " + e.Message());
        if (estado == estVenda) fsTotalAcumulado = Subtotal();
        return;
    }
    const std::string numECF = Trim(NumECF());
    const std::string numSerie = NumSerieEstado();
    if (Trim(ini.ReadString(kSecaoECFDataRegis, "NumECF", "")) != numECF || Trim(ini.ReadString(kSecaoECFDataRegis, "NumSerie", "")) != numSerie)
        return;  // another printer's
    fsTotalPago = ini.ReadFloat(kSecaoVariaveisDataRegis, "TotalPago", 0);
    fsDescontoAcrescimo = ini.ReadFloat(kSecaoVariaveisDataRegis, "DescontoAcrescimo", 0);
    fsTotalAcumulado = ini.ReadFloat(kSecaoVariaveisDataRegis, "TotalAcumulado", 0);
    if (fsTotalAcumulado > 0) {
        const double subtotal = Subtotal();
        if (std::fabs(subtotal - fsTotalAcumulado) > 0.001) fsTotalAcumulado = subtotal;
    }
    if (estado == estVenda) {
        for (size_t i = 0;; ++i) {
            const std::string* item = ini.FindValue(kSecaoItensDataRegis, ChaveItemDataRegis(i));
            if (!item) break;
            fsItensCupom.push_back(RegistroDoArquivoDataRegis(*item));
        }
        return;
    }
    fsTotalAcumulado = 0;
    AtualizaEstado([](TMemIniFile& f) {
        f.EraseSection(kSecaoItensDataRegis);
        f.WriteFloat(kSecaoVariaveisDataRegis, "TotalAcumulado", 0);
    });
}

void TDAZaECFDataRegis::LimpaCupom(bool ComTotalAcumulado) {
    fsItensCupom.clear();
    fsTotalPago = 0;
    fsDescontoAcrescimo = 0;
    fsNumCupom.clear();
    if (ComTotalAcumulado) fsTotalAcumulado = 0;
    GravaEstadoCupom();
}

}  // namespace vantre
