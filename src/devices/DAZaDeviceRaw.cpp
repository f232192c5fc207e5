/*
 * Sends raw bytes to a printer of the system's queue. GetPrinterIndex turns the stored port into
 * an installed printer, and Conectar uses it only to fail early when there is none. EnviaString
 * resolves the port again on each send, so the printer must still be listed then.
 */
#include "devices/DAZaDeviceRaw.h"

#include "base/Format.h"
#include "base/Text.h"
#include "devices/DAZaDevice.h"
#include "devices/PrinterQueue.h"

namespace vantre {

void TDAZaDeviceRaw::AcharPortasRAW(std::vector<std::string>& lista) {
    for (const auto& p : fpOwner->Printers().Printers()) lista.push_back("RAW:" + p);
}

// Compares the name as given, without removing "RAW:" or looking inside share names, and answers
// -1 instead of raising an error.
int TDAZaDeviceRaw::GetLabelPrinterIndex(const std::string& nome) {
    auto printers = fpOwner->Printers().Printers();
    for (size_t i = 0; i < printers.size(); ++i)
        if (SameText(printers[i], nome)) return int(i);
    return -1;
}

int TDAZaDeviceRaw::GetPrinterIndex(std::string* nomeImpressora) {
    GravaLog("GetPrinterIndex");
    std::string nome = fpPorta;
    if (StartsText("RAW:", nome)) nome = nome.substr(4);
    auto printers = fpOwner->Printers().Printers();
    int index = -1;
    if (nome != "*") {
        // Full names are tried first, so an exact match wins over a shared printer with the same
        // short name.
        for (size_t i = 0; i < printers.size() && index < 0; ++i)
            if (SameText(printers[i], nome)) index = int(i);
        // A shared printer "\\server\name" is found by its name alone.
        for (size_t i = 0; i < printers.size() && index < 0; ++i) {
            const std::string& p = printers[i];
            if (p.rfind("\\\\", 0) != 0) continue;
            // The search starts after the two leading backslashes: in "\\srv\HP" it finds the one
            // at position 5, and "HP" is compared.
            auto sep = p.find('\\', 2);
            if (sep != std::string::npos && SameText(p.substr(sep + 1), nome)) index = int(i);
        }
        if (index < 0) DoException(Exception(Format("Impressora não encontrada [%s]", {nome})));
    } else {
        std::string padrao = fpOwner->Printers().DefaultPrinter();
        for (size_t i = 0; i < printers.size() && index < 0; ++i)
            if (printers[i] == padrao) index = int(i);
        // When the default printer is not in the list, the first one is used; only an empty list
        // is an error.
        if (index < 0) {
            if (printers.empty()) DoException(Exception("Erro Nenhuma impressora Padrão foi detectada"));
            index = 0;
        }
    }
    GravaLog("  " + std::to_string(index));
    // The index is valid here because both failing branches end in DoException, which does not
    // return. Name and index come from the same copy of the list.
    if (nomeImpressora) *nomeImpressora = printers[size_t(index)];
    return index;
}

void TDAZaDeviceRaw::Conectar(const std::string& porta, int timeOutMilissegundos) {
    TDAZaDeviceClass::Conectar(porta, timeOutMilissegundos);
    GetPrinterIndex();
}

void TDAZaDeviceRaw::EnviaString(const std::string& bytes) {
    GravaLog("  TDAZaDeviceRaw.EnviaStringWindows");
    std::string nome;
    GetPrinterIndex(&nome);
    try {
        fpOwner->Printers().PrintRaw(nome, fpOwner->NomeDocumento(), bytes);
    } catch (const EStreamError& e) {
        // The original message goes only to the log; the caller gets the same error as for an
        // unknown printer.
        GravaLog("  " + e.Message());
        DoException(Exception(Format("Impressora não encontrada [%s]", {nome})));
    }
}

}  // namespace vantre
