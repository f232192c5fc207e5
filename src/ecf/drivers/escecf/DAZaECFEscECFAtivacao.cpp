// The ESC/ECF driver's construction, activation and information registers.
#include <cctype>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "base/ProgramFolder.h"
#include "base/Text.h"
#include "devices/DAZaDevice.h"
#include "ecf/DAZaECFErros.h"
#include "ecf/componente/DAZaECFModelos.h"
#include "ecf/drivers/escecf/DAZaECFEscECFDriver.h"

namespace vantre {

namespace {

std::string AtivEscMaiusculas(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Finds the brand anywhere in the printer's text, whatever its case, so "ECF-Epson 01" gives
// Epson; a text with none of the three names gives Desconhecida.
TDAZaECFEscECFMarca AtivEscMarca(const std::string& marca) {
    const std::string m = AtivEscMaiusculas(marca);
    if (m.find("BEMATECH") != std::string::npos) return TDAZaECFEscECFMarca::Bematech;
    if (m.find("DARUMA") != std::string::npos) return TDAZaECFEscECFMarca::Daruma;
    if (m.find("EPSON") != std::string::npos) return TDAZaECFEscECFMarca::Epson;
    return TDAZaECFEscECFMarca::Desconhecida;
}

// A number of decimals from the printer: `padrao` when not a number, never more than 3.
int AtivEscDecimais(const std::vector<std::string>& p, size_t i, int padrao) {
    if (i >= p.size()) return padrao;
    const std::string t = Trim(p[i]);
    // Only plain digits pass, so a sign or a comma gives `padrao`; the six-character limit keeps
    // std::stoi from overflowing.
    if (t.empty() || t.size() > 6 || t.find_first_not_of("0123456789") != std::string::npos) return padrao;
    const int n = std::stoi(t);
    return n > 3 ? 3 : n;
}

// Versions "aa.bb.cc" compared field by field.
bool AtivEscVersaoAoMenos(const std::string& versao, const std::string& minima) {
    // A field that is blank, not numeric or longer than eight digits counts as 0, so a malformed
    // version compares low instead of raising: "01.x.02" gives 1, 0, 2.
    auto campos = [](const std::string& v) {
        std::vector<int> r;
        size_t ini = 0;
        for (;;) {
            const size_t fim = v.find('.', ini);
            const std::string c = Trim(v.substr(ini, fim == std::string::npos ? std::string::npos : fim - ini));
            r.push_back(!c.empty() && c.size() < 9 && c.find_first_not_of("0123456789") == std::string::npos
                            ? std::stoi(c)
                            : 0);
            if (fim == std::string::npos) return r;
            ini = fim + 1;
        }
    };
    std::vector<int> a = campos(versao), b = campos(minima);
    // The shorter list is filled with zeros; otherwise "1.0" would compare as older than "1.0.0".
    a.resize(std::max(a.size(), b.size()));
    b.resize(a.size());
    return a >= b;
}

}  // namespace

std::string TDAZaECFEscECF::ModeloStr() { return Trim(fsMarcaECF).empty() ? "EscECF" : fsMarcaECF; }

std::string TDAZaECFEscECF::RetornaInfoECF(const std::string& Registrador) {
    std::string registro = Registrador;
    if (registro.find('|') == std::string::npos) registro += "|0";
    fsComando.SetCMD(26);
    // The register and its index are two parameters ("1|2" goes as "1" and "2").
    for (size_t inicio = 0; inicio <= registro.size();) {
        // For the last piece `find` gives npos, which becomes the text's size, so `inicio` then
        // passes the end and the loop stops.
        const size_t fim = std::min(registro.find('|', inicio), registro.size());
        fsComando.AddParamString(registro.substr(inicio, fim - inicio));
        inicio = fim + 1;
    }
    EnviaComando("");
    // Trailing separators go, so a reply made only of "|" comes back empty, which Ativar treats as
    // a failed start.
    std::string brs = fsResposta.BRS();
    while (!brs.empty() && brs.back() == '|') brs.pop_back();
    return brs;
}

void TDAZaECFEscECF::Ativar() {
    if (fpAtivo) return;
    // Whatever an earlier activation learned is dropped first, as another printer may now be on
    // the port.
    fsNumVersao.clear();
    fsVersaoEscECF.clear();
    fsNumECF.clear();
    fsNumCRO.clear();
    fsNumLoja.clear();
    fsPAF.clear();
    fsMarcaECF.clear();
    fsModeloECF.clear();
    fsMarca = TDAZaECFEscECFMarca::Desconhecida;
    fsDataHoraSB = TDateTime();
    fpMFD = true;
    fpTermica = true;
    fpColunas = 48;
    fpNumMaxLinhasRodape = 8;
    try {
        EscolheProtocolo();
        fsProtocolo->Ativar();
        if (RetornaInfoECF("15|0").empty()) ErroInicializacao();
        const std::vector<std::string> p = fsResposta.Params();
        // A field beyond the end of the reply reads as blank, so a shorter register does not stop
        // the activation.
        auto campo = [&](size_t i) { return i < p.size() ? p[i] : std::string(); };
        fsMarcaECF = campo(0);
        fsModeloECF = campo(1);
        fsNumECF = campo(4);
        fpDecimaisPreco = AtivEscDecimais(p, 11, 2);
        fpDecimaisQtd = AtivEscDecimais(p, 12, 3);
        fsNumVersao = campo(13);
        fsVersaoEscECF = campo(19);
        fsMarca = AtivEscMarca(fsMarcaECF);
        if (!Trim(fsNomeArqMemoria).empty()) {
            fsArqMemoria = fsNomeArqMemoria;
        } else {
            std::string numero = Trim(fsNumECF);
            // Each printer number gets its own memory file: number "7" gives
            // "DAZaECFEscECF007.txt", and a number longer than three characters keeps its first
            // three.
            if (numero.size() < 3) numero.insert(0, 3 - numero.size(), '0');
            fsArqMemoria = ProgramFolder::File("DAZaECFEscECF" + numero.substr(0, 3) + ".txt");
        }
        if (IsBematech()) {
            // Only a buffer limit of 0 is replaced; one already chosen stays.
            if (MaxLinhasBuffer() == 0) SetMaxLinhasBuffer(5);
            if (AtivEscVersaoAoMenos(fsNumVersao, "01.00.02")) fpNumMaxLinhasRodape = 20;
        } else if (IsEpson()) {
            fpPaginaDeCodigo = 850;
            fpColunas = 57;
        } else if (IsDaruma()) {
            SetControlePorta(false);
        }
        // Must come last: it needs fsArqMemoria and compares the file with the total asked through
        // VendaBruta().
        LeMemoriaRespostas();
    } catch (...) {
        Desativar();
        throw;
    }
}

void TDAZaECFEscECF::EscolheProtocolo() {
    const bool biblioteca = fpDevice && fpDevice->IsDLLPort();
    // The protocol object is replaced only when its kind no longer fits the port, so activating
    // again on the same kind of port keeps the present one.
    if (biblioteca == (dynamic_cast<TDAZaECFEscECFProtocoloEpsonDLL*>(fsProtocolo.get()) != nullptr)) return;
    if (biblioteca)
        fsProtocolo = std::make_unique<TDAZaECFEscECFProtocoloEpsonDLL>(this);
    else
        fsProtocolo = std::make_unique<TDAZaECFEscECFProtocolo>(this);
}

void TDAZaECFEscECF::GravaMemoriaRespostas(bool Atualiza) {
    // VendaBruta, in hundredths (1234.56 is kept as "123456"), is the mark by which
    // LeMemoriaRespostas later recognises the file. It is asked for when the caller says it
    // changed or when the last reply did not bring it.
    if (Atualiza || !RespostasComando().Existe("VendaBruta")) {
        try {
            RespostasComando().Define("VendaBruta", std::to_string(std::llround(VendaBruta() * 100)));
        } catch (const EDAZaECFErro&) {
            // the amount stays as it was; the memory is still written
        }
    }
    if (!fsArqMemoria.empty()) RespostasComando().SalvaArquivo(fsArqMemoria);
}

void TDAZaECFEscECF::LeMemoriaRespostas() {
    std::error_code erro;
    if (fsArqMemoria.empty() || !std::filesystem::exists(fsArqMemoria, erro)) return;
    try {
        RespostasComando().CarregaArquivo(fsArqMemoria);
        // A different total means the printer has moved on since the file was written, so its
        // payments and subtotals belong to a past document and are dropped.
        if (Trim(RespostasComando().Valor("VendaBruta")) != std::to_string(std::llround(VendaBruta() * 100)))
            RespostasComando().Clear();
    } catch (const Exception&) {
        // A file that cannot be read, or a total that cannot be asked, costs only the memory and
        // not the activation.
        RespostasComando().Clear();
    }
}

void RegistraDriverEscECF() { DefineConstrutorECF(ecfEscECF, &CriaDriverECF<TDAZaECFEscECF>); }

}  // namespace vantre
