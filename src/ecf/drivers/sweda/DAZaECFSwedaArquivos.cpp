// The older Sweda printers' fiscal files, made by the maker's library (CONVECF, which needs its
// helper Swmfd beside it): the driver releases its port, the library opens it, works and closes
// it, and the driver's activity is put back whatever the outcome.
#include <filesystem>
#include <system_error>

#include "base/Format.h"
#include "base/Text.h"
#include "devices/DAZaPosPrinterHook.h"
#include "ecf/drivers/sweda/DAZaECFSweda.h"

namespace vantre {

namespace fs = std::filesystem;

namespace {

// The makers' names; the loader takes the Linux build of the same name (".so") beside them.
const char kBibliotecaSweda[] = "CONVECF.DLL";
const char kAuxiliarSweda[] = "Swmfd.dll";

bool Existe(const std::string& caminho) {
    std::error_code ec;
    return fs::exists(caminho, ec);
}

void Apaga(const std::string& caminho) {
    std::error_code ec;
    fs::remove(caminho, ec);
}

std::string PastaDe(const std::string& arquivo) {
    const fs::path p = fs::path(arquivo).parent_path();
    return p.empty() ? std::string() : p.string() + "/";
}

std::string DataDLL(TDateTime d) { return FormatDateTime("dd/mm/yy", d); }

[[noreturn]] void ErroDLL(const std::string& texto, int r) {
    throw EDAZaECFErro(texto + "\r\nCod.: " + IntToStr(r));
}

void ExigeArquivo(const std::string& arquivo, const std::string& funcao) {
    if (!Existe(arquivo))
        throw EDAZaECFErro("Erro na execução de " + funcao + ".\r\nArquivo: \"" + arquivo + "\" não gerado");
}

}  // namespace

std::string TDAZaECFSweda::PastaDLL() const {
    const std::string p = PathDLL();
    return p.empty() || p.back() == '/' ? p : p + "/";
}

void TDAZaECFSweda::CarregaFuncoesDLL() {
    // The helper in the library's folder (the current one when PathDLL is empty), or its Linux build.
    std::error_code ec;
    if (!Existe(TDAZaLibrary::Arquivo(fs::absolute(PastaDLL() + kAuxiliarSweda, ec).string())))
        throw EDAZaECFErro(std::string("Não foi encontrada a dll auxiliar ") + kAuxiliarSweda + ".");
    Apaga(PastaDLL() + "SWC.INI");
    if (fsBiblioteca.Carregada()) return;
    using B = TDAZaECFBiblioteca;
    fsBiblioteca.Carrega(PathDLL(), kBibliotecaSweda,
                         {B::Entrada("ECF_AbrePortaSerial", xECF_AbrePortaSerial),
                          B::Entrada("ECF_DownloadMFD", xECF_DownloadMFD),
                          B::Entrada("ECF_ReproduzirMemoriaFiscalMFD", xECF_ReproduzirMemoriaFiscalMFD),
                          B::Entrada("ECF_FechaPortaSerial", xECF_FechaPortaSerial),
                          B::Entrada("ECF_DownloadMF", xECF_DownloadMF)},
                         B::TNomeNaMensagem::Arquivo);
}

void TDAZaECFSweda::AbrePortaSerialDLL() {
    const int r = xECF_AbrePortaSerial();
    if (r != 1) throw EDAZaECFErro("Erro: " + IntToStr(r) + " ao abrir a Porta com:\r\nECF_AbrePortaSerial");
}

// The library's work with the port handed over: the component's port is released, the library
// opens its own and closes it, and the former activity is restored, also on failure.
template <class F>
void TDAZaECFSweda::ComPortaDaDLL(F&& trabalho, const std::string& arquivo, const std::string& funcao) {
    CarregaFuncoesDLL();
    const bool ativo = fpAtivo;
    Desativar();
    auto restaura = [&] {
        try {
            xECF_FechaPortaSerial();
        } catch (...) {
        }
        if (ativo) Ativar();
    };
    try {
        AbrePortaSerialDLL();
        trabalho();
    } catch (...) {
        try {
            restaura();
        } catch (...) {
        }
        throw;
    }
    restaura();
    ExigeArquivo(arquivo, funcao);
}

void TDAZaECFSweda::EspelhoMFD_DLL(TDateTime DataInicial, TDateTime DataFinal, const std::string& NomeArquivo,
                                   TDAZaECFTipoDocumentoSet) {
    ComPortaDaDLL(
        [&] {
            const int r = xECF_DownloadMFD(NomeArquivo.c_str(), "1", DataDLL(DataInicial).c_str(),
                                           DataDLL(DataFinal).c_str(), "0");
            if (r != 1) ErroDLL("Erro ao executar ECF_DownloadMFD.", r);
        },
        NomeArquivo, "ECF_DownloadMFD");
}

void TDAZaECFSweda::EspelhoMFD_DLL(int COOInicial, int COOFinal, const std::string& NomeArquivo,
                                   TDAZaECFTipoDocumentoSet) {
    ComPortaDaDLL(
        [&] {
            const int r = xECF_DownloadMFD(NomeArquivo.c_str(), "2", CampoNumerico(COOInicial, 6).c_str(),
                                           CampoNumerico(COOFinal, 6).c_str(), "0");
            if (r != 1) ErroDLL("Erro ao executar ECF_DownloadMFD.", r);
        },
        NomeArquivo, "ECF_DownloadMFD");
}

void TDAZaECFSweda::ArquivoMFD_DLL(TDateTime DataInicial, TDateTime DataFinal, const std::string& NomeArquivo,
                                   TDAZaECFTipoDocumentoSet, TDAZaECFFinalizaArqMFD) {
    ComPortaDaDLL(
        [&] {
            const std::string mf = PastaDe(NomeArquivo) + "MF.BIN";
            Apaga(mf);
            int r = xECF_DownloadMF(mf.c_str());
            if (r != 1) ErroDLL("Erro ao executar xECFDownloadMF", r);
            r = xECF_ReproduzirMemoriaFiscalMFD("2", DataDLL(DataInicial).c_str(), DataDLL(DataFinal).c_str(),
                                                NomeArquivo.c_str(), mf.c_str());
            if (r != 1) ErroDLL("Erro ao executar ECF_DownloadMFD.", r);
        },
        NomeArquivo, "ECF_DownloadMFD");
}

void TDAZaECFSweda::ArquivoMFD_DLL(int ContInicial, int ContFinal, const std::string& NomeArquivo,
                                   TDAZaECFTipoDocumentoSet, TDAZaECFFinalizaArqMFD, TDAZaECFTipoContador TipoContador) {
    ComPortaDaDLL(
        [&] {
            int digitos = 0;
            if (TipoContador == tpcCRZ)
                digitos = 4;
            else if (TipoContador == tpcCOO)
                digitos = 7;
            else
                throw EDAZaECFErro("Tipo de contador desconhecido, tipos válidos: CRZ, COO");
            const std::string mf = PastaDe(NomeArquivo) + "MF.BIN";
            Apaga(mf);
            int r = xECF_DownloadMF(mf.c_str());
            if (r != 1) ErroDLL("Erro ao executar xECFDownloadMF", r);
            r = xECF_ReproduzirMemoriaFiscalMFD("2", CampoNumerico(ContInicial, digitos).c_str(),
                                                CampoNumerico(ContFinal, digitos).c_str(), NomeArquivo.c_str(),
                                                mf.c_str());
            if (r != 1) ErroDLL("Erro ao executar xECF_ReproduzirMemoriaFiscalMFD.", r);
        },
        NomeArquivo, "ECF_DownloadMFD");
}

// The port is released first as for the other files, a stale image at the path is deleted and the
// library gets the full path: the file found afterwards is the one it wrote.
void TDAZaECFSweda::ArquivoMF_Binario_DLL(const std::string& NomeArquivo) {
    ComPortaDaDLL(
        [&] {
            Apaga(NomeArquivo);
            GravaLog("   xECF_DownloadMF");
            const int r = xECF_DownloadMF(NomeArquivo.c_str());
            if (r != 1) ErroDLL("Erro ao executar ECF_DownloadMF.", r);
        },
        NomeArquivo, "ECF_DownloadMF");
}

}  // namespace vantre
