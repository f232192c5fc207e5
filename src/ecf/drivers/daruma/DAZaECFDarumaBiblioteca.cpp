// The Daruma driver's memory readings (printed, or returned as text) and the files made through the
// maker's library DarumaFrameWork: the tape mirror, the fiscal files, the binary dumps, the CAT52
// file, the promotional bitmap and the software identification. The library is loaded for one
// operation at a time, while the driver lets go of the serial port.
#include <filesystem>
#include <functional>

#include "base/FileUtils.h"
#include "base/Format.h"
#include "base/ProgramFolder.h"
#include "base/Text.h"
#include "devices/DAZaDevice.h"
#include "devices/DAZaPosPrinterHook.h"
#include "ecf/DAZaECFKit.h"
#include "ecf/drivers/daruma/DAZaECFDaruma.h"
#include "ecf/drivers/daruma/DAZaECFDarumaComandos.h"

namespace vantre {

namespace fs = std::filesystem;

namespace {

// Sends the memory readings over the serial link and hands file making to the maker's library.
// Most library work runs inside QuadroDLL: it loads the functions, writes the settings,
// deactivates the driver, runs the lambda it was given, then unloads the library and reactivates
// the driver if it was active before. The loaded functions live in fsDLL, which is valid between
// CarregaFuncoesDLL and DescarregaDLL. The folder of the wanted file goes into the library's
// settings; where the library picks the file name itself, ApagaAoFim brings the result to the
// wanted name. IdentificaPAF alone uses the library without deactivating the driver.
const char kArquivoDLL[] = "DarumaFrameWork.dll";  // the loader takes its ".so" build

using F1 = int (*)(const char*);
using F2 = int (*)(const char*, const char*);
using F3 = int (*)(const char*, const char*, const char*);
using F4 = int (*)(const char*, const char*, const char*, const char*);
using F7 = int (*)(const char*, const char*, const char*, const char*, const char*, const char*, const char*);

// The trailing slash stays, so a file name can be appended directly: "/ecf/a.txt" gives "/ecf/". A
// bare name gives an empty text, which ConfiguraDLL replaces with the program folder.
std::string Pasta(const std::string& arquivo) {
    const size_t barra = arquivo.rfind('/');
    return barra == std::string::npos ? std::string() : arquivo.substr(0, barra + 1);
}
// The download functions take this bare name, because the folder reaches the library through
// ConfiguraDLL.
std::string NomeSemPasta(const std::string& arquivo) { return arquivo.substr(Pasta(arquivo).size()); }
// The error_code overload turns a file system error into false instead of an exception; a folder
// of that name is false too.
bool ArquivoExiste(const std::string& arquivo) {
    std::error_code ec;
    return fs::is_regular_file(arquivo, ec);
}
// A missing file is no error, and a failed deletion is ignored, so this can run in a destructor.
void ApagaArquivo(const std::string& arquivo) {
    std::error_code ec;
    fs::remove(arquivo, ec);
}
// The file the library writes under its own name: copied over the wanted name when that differs
// (names compared upper-cased), and then deleted, also after an error.
struct ApagaAoFim {
    // Both names carry their folder. When they differ at most in letter case, the file is neither
    // copied nor deleted and stays as the library wrote it.
    std::string Gerado, Nome;
    bool Outro() const { return UpperCase(Gerado) != UpperCase(Nome); }
    void Copia() const {
        if (Outro()) CopiaArquivo(Gerado, Nome);
    }
    // The callers declare the object before QuadroDLL, so this runs once the library is unloaded,
    // whether the operation ended well or threw.
    ~ApagaAoFim() {
        if (Outro()) ApagaArquivo(Gerado);
    }
};
std::string Aspas(const std::string& t) { return "\"" + t + "\""; }

// Gives the library's word for the purpose. An unknown value gives an empty text, which both
// ArquivoMFD_DLL overloads test in order to refuse it.
std::string Finalidade(TDAZaECFFinalizaArqMFD f) {
    switch (f) {
        case finMF: return "MF";
        case finMFD: return "MFD";
        case finTDM: return "TDM";
        case finNFP: return "NFP";
        case finNFPTDM: return "NFPTDM";
        case finSintegra: return "SINTEGRA";
        case finSPED: return "SPED";
        default: return {};
    }
}

}  // namespace

// The function pointers point into the library held by Lib, so they must not be called once it is
// released; DescarregaDLL drops them together. A null pointer means the function has not been
// loaded yet.
struct TDAZaECFDaruma::TBiblioteca {
    std::unique_ptr<TDAZaLibrary> Lib;
    F3 eCarregarBitmapPromocional = nullptr;
    F1 eDefinirModoRegistro = nullptr;
    F1 eDefinirProduto = nullptr;
    F2 regAlterarValor = nullptr;
    F3 rGerarEspelhoMFD = nullptr;
    F4 rGerarRelatorio = nullptr;
    F7 rGerarRelatorioOffline = nullptr;
    F1 rEfetuarDownloadMF = nullptr;
    F4 rEfetuarDownloadMFD = nullptr;
};

// Builds the 31 document flags of the LeituraMFDSerial frame, one character per type in the
// enumeration's order from docRZ to docLMF. An empty set, or docTodos alone, selects everything.
// Reordering that enumeration would change which flag each type sets.
std::string TDAZaECFDaruma::MontaDocumentos(TDAZaECFTipoDocumentoSet Documentos) {
    if (Documentos.Vazio() || Documentos == TDAZaECFTipoDocumentoSet{docTodos}) return std::string(31, '1');
    std::string s;
    for (int t = docRZ; t <= docLMF; ++t) s += Documentos.Contem(TDAZaECFTipoDocumento(t)) ? '1' : '0';
    // Positions beyond docLMF are filled with '1', and the text is held to 31 characters so that
    // the frame keeps its width.
    s.resize(31, '1');
    return s;
}

// ---- printed readings and readings as text ----

void TDAZaECFDaruma::LeituraMemoriaFiscal(TDateTime DataInicial, TDateTime DataFinal, bool Simplificada) {
    // DateOf drops the time of day, so two moments of one day count as 0 days. The last argument
    // of the command grows with the range: ten days give 2 * 10 + 20 = 40.
    const int dias = int(DateOf(DataFinal) - DateOf(DataInicial));
    const std::string datas = FormatDateTime("ddmmyy", DataInicial) + FormatDateTime("ddmmyy", DataFinal);
    // The type character also carries the choice of a simplified reading: a digit on the MFD
    // family, the case of the letter on the others, so "X" and "x" are different requests.
    const std::string tipo = Familia() == famMFD ? (Simplificada ? "2" : "3") : (Simplificada ? "X" : "x");
    EnviaImprimindo(ComandoDaruma(opLeituraMF, Familia()) + tipo + datas, 2 * dias + 20);
}

// Two six-digit reduction numbers take the place of the two ddmmyy dates, so the range is twelve
// characters long in both overloads and the type characters are the same.
void TDAZaECFDaruma::LeituraMemoriaFiscal(int ReducaoInicial, int ReducaoFinal, bool Simplificada) {
    const std::string tipo = Familia() == famMFD ? (Simplificada ? "2" : "3") : (Simplificada ? "X" : "x");
    EnviaImprimindo(ComandoDaruma(opLeituraMF, Familia()) + tipo + CampoNumerico(ReducaoInicial, 6) +
                        CampoNumerico(ReducaoFinal, 6),
                    2 * (ReducaoFinal - ReducaoInicial) + 20);
}

void TDAZaECFDaruma::LeituraMemoriaFiscalSerial(TDateTime DataInicial, TDateTime DataFinal,
                                                std::vector<std::string>& Linhas, bool Simplificada) {
    const int dias = int(DateOf(DataFinal) - DateOf(DataInicial));
    // The reading as text has type characters of its own: "0" and "1", or "S" and "s". Those of
    // the printed reading do not apply here.
    const std::string tipo = Familia() == famMFD ? (Simplificada ? "0" : "1") : (Simplificada ? "S" : "s");
    LeituraSerial(ComandoDaruma(opLeituraMFSerial, Familia()) + tipo + FormatDateTime("ddmmyy", DataInicial) +
                      FormatDateTime("ddmmyy", DataFinal),
                  2 * dias + 20, Linhas);
}

void TDAZaECFDaruma::LeituraMemoriaFiscalSerial(int ReducaoInicial, int ReducaoFinal, std::vector<std::string>& Linhas,
                                                bool Simplificada) {
    const std::string tipo = Familia() == famMFD ? (Simplificada ? "0" : "1") : (Simplificada ? "S" : "s");
    LeituraSerial(ComandoDaruma(opLeituraMFSerial, Familia()) + tipo + CampoNumerico(ReducaoInicial, 6) +
                      CampoNumerico(ReducaoFinal, 6),
                  2 * (ReducaoFinal - ReducaoInicial) + 20, Linhas);
}

// After the range, "11" marks dates and "12" in the other overload marks COO numbers; the 31 flags
// of MontaDocumentos close the frame. The allowance is 30 per day, so ten days give 320.
void TDAZaECFDaruma::LeituraMFDSerial(TDateTime DataInicial, TDateTime DataFinal, std::vector<std::string>& Linhas,
                                      TDAZaECFTipoDocumentoSet Documentos) {
    const int dias = int(DateOf(DataFinal) - DateOf(DataInicial));
    LeituraSerial(CmdFS('R', 0xC9) + "024" + FormatDateTime("ddmmyy", DataInicial) +
                      FormatDateTime("ddmmyy", DataFinal) + "11" + MontaDocumentos(Documentos),
                  dias * 30 + 20, Linhas);
}

void TDAZaECFDaruma::LeituraMFDSerial(int COOInicial, int COOFinal, std::vector<std::string>& Linhas,
                                      TDAZaECFTipoDocumentoSet Documentos) {
    // The allowance counts 5 per COO here: numbers 100 to 200 give 100 * 5 + 20 = 520.
    LeituraSerial(CmdFS('R', 0xC9) + "024" + CampoNumerico(COOInicial, 6) + CampoNumerico(COOFinal, 6) + "12" +
                      MontaDocumentos(Documentos),
                  (COOFinal - COOInicial) * 5 + 20, Linhas);
}

// ---- the maker's library ----

void TDAZaECFDaruma::CarregaFuncoesDLL() {
    // What is already loaded is kept, so a repeated call is harmless. A failure halfway leaves the
    // functions found so far in fsDLL, and the callers clear them through DescarregaDLL.
    if (!fsDLL) fsDLL = std::make_unique<TBiblioteca>();
    TBiblioteca& b = *fsDLL;
    if (!b.Lib) b.Lib = std::make_unique<TDAZaLibrary>(PathDLL() + kArquivoDLL);
    // One generic lambda serves all the signatures: the type of `destino` decides the cast. The
    // pointer types must therefore match the library's functions, as the compiler cannot check
    // them.
    auto carrega = [&](const char* nome, auto& destino) {
        if (destino) return;
        try {
            destino = reinterpret_cast<std::remove_reference_t<decltype(destino)>>(b.Lib->Funcao(nome));
        } catch (const Exception&) {
            destino = nullptr;
            throw EDAZaECFErro(std::string("Erro ao carregar a função: ") + nome + " de: " + kArquivoDLL);
        }
    };
    // All nine functions are loaded whichever one the operation needs, so a library that lacks one
    // of them stops every operation. The names must match the library's exports exactly.
    carrega("eCarregarBitmapPromocional_ECF_Daruma", b.eCarregarBitmapPromocional);
    carrega("eDefinirModoRegistro_Daruma", b.eDefinirModoRegistro);
    carrega("eDefinirProduto", b.eDefinirProduto);
    carrega("regAlterarValor_Daruma", b.regAlterarValor);
    carrega("rGerarEspelhoMFD_ECF_Daruma", b.rGerarEspelhoMFD);
    carrega("rGerarRelatorio_ECF_Daruma", b.rGerarRelatorio);
    carrega("rGerarRelatorioOffline_ECF_Daruma", b.rGerarRelatorioOffline);
    carrega("rEfetuarDownloadMF_ECF_Daruma", b.rEfetuarDownloadMF);
    carrega("rEfetuarDownloadMFD_ECF_Daruma", b.rEfetuarDownloadMFD);
}

// Can be called with nothing loaded. The pause runs in that case too, and in QuadroDLL it falls
// before the driver is activated again.
void TDAZaECFDaruma::DescarregaDLL() {
    if (fsDLL && fsDLL->Lib) fsDLL->Lib->Liberar();
    fsDLL.reset();
    Dorme(300);
}

// Needs CarregaFuncoesDLL first, since fsDLL is dereferenced without a test. A setting the library
// refuses stops the rest with an exception.
void TDAZaECFDaruma::ConfiguraDLL(std::string Pasta) {
    if (Trim(Pasta).empty()) Pasta = ProgramFolder::Path() + "/";
    TBiblioteca& b = *fsDLL;
    // The library answers 1 for success. The error text carries the call with its arguments, so
    // the refused setting can be read from the message.
    auto confere = [](int codigo, const std::string& antes, const std::string& chamada) {
        if (codigo != 1)
            throw EDAZaECFErro("Erro: " + IntToStr(codigo) + " " + DescricaoRetornoDLL(codigo) + "\r\n" + antes +
                               "\r\n" + chamada);
    };
    confere(b.eDefinirModoRegistro("2"), "ao chamar: ", "xeDefinirModoRegistro_Daruma( \"2\" )");
    struct TAjuste {
        std::string Chave, Valor;
    };
    std::vector<TAjuste> ajustes = {{"START\\Produto", "ECF"}, {"ECF\\ControleAutomatico", "1"}};
    // Port and speed come from the driver's own device, so that the library talks to the same
    // printer; without a device they go as an empty text and "0".
    ajustes.push_back({"ECF\\PortaSerial", fpDevice ? fpDevice->Porta() : std::string()});
    TDAZaECFComponente* c = ComponenteECFDoDriver(this);
    if (c && c->Modelo() == ecfEscECF) ajustes.push_back({"ECF\\SCU\\Habilitar", "1"});
    ajustes.push_back({"ECF\\Velocidade", fpDevice ? IntToStr(fpDevice->Baud()) : std::string("0")});
    ajustes.push_back({"START\\LocalArquivos", Pasta});
    ajustes.push_back({"START\\LocalArquivosRelatorios", Pasta});
    for (const TAjuste& a : ajustes) {
        // These two choices alter the spacing of the error text alone; the values given to the
        // library are the same either way.
        const bool pasta = a.Chave == "START\\LocalArquivos" || a.Chave == "START\\LocalArquivosRelatorios";
        const std::string separador = a.Chave == "START\\LocalArquivos" ? ",  " : ", ";
        confere(b.regAlterarValor(a.Chave.c_str(), a.Valor.c_str()), pasta ? "ao chamar:" : "ao chamar: ",
                "xregAlterarValor_Daruma( " + Aspas(a.Chave) + separador + Aspas(a.Valor) + " ) ");
    }
}

void TDAZaECFDaruma::VerificaRetornoDLL(int codigo, const std::string& nome) {
    if (codigo != 1)
        throw EDAZaECFErro("Erro ao executar " + nome + ".\r\nCod.: " + IntToStr(codigo) + " " +
                           DescricaoRetornoDLL(codigo));
}

// Frames one library operation. The settings are written before Desativar, and the driver comes
// back only after DescarregaDLL, so the library and the driver do not hold the port together.
template <class F>
void TDAZaECFDaruma::QuadroDLL(const std::string& Pasta, F&& chamada) {
    // Read before Desativar changes the state. It decides whether to reactivate at the end, and
    // `chamada` receives it to choose between working online and offline.
    const bool ativo = fpAtivo;
    try {
        CarregaFuncoesDLL();
        ConfiguraDLL(Pasta);
        Desativar();
        chamada(ativo);
    } catch (...) {
        // An error while restoring the driver is swallowed here so that the caller gets the
        // operation's own exception, which the outer `throw` passes on.
        try {
            DescarregaDLL();
            if (ativo) Ativar();
        } catch (...) {
        }
        throw;
    }
    // After a successful operation nothing is swallowed: a failure to unload or to reactivate
    // reaches the caller.
    DescarregaDLL();
    if (ativo) Ativar();
}

// Tipo "1" takes a range of ddmmyy dates and "2" a range of COO numbers. The library writes
// Espelho_MFD.txt into the destination folder, and from there it is copied to NomeArquivo.
void TDAZaECFDaruma::GeraEspelhoMFD(const std::string& Tipo, const std::string& Inicial, const std::string& Final,
                                    const std::string& NomeArquivo) {
    const ApagaAoFim gerado{Pasta(NomeArquivo) + "Espelho_MFD.txt", NomeArquivo};
    QuadroDLL(Pasta(NomeArquivo), [&](bool) {
        VerificaRetornoDLL(fsDLL->rGerarEspelhoMFD(Tipo.c_str(), Inicial.c_str(), Final.c_str()),
                           "rGerarEspelhoMFD_ECF_Daruma");
        // A return code of 1 does not prove that a file was written, so its presence is tested
        // before the copy.
        if (!ArquivoExiste(gerado.Gerado))
            throw EDAZaECFErro("Erro na execução de rGerarEspelhoMFD_ECF_Daruma.\r\nArquivo: " +
                               Aspas("Espelho_MFD.txt") + " não gerado");
        gerado.Copia();
    });
}

// The document set is accepted but not passed on, here and in the COO overload, so it does not
// filter the mirror.
void TDAZaECFDaruma::EspelhoMFD_DLL(TDateTime DataInicial, TDateTime DataFinal, const std::string& NomeArquivo,
                                    TDAZaECFTipoDocumentoSet) {
    GeraEspelhoMFD("1", FormatDateTime("ddmmyy", DataInicial), FormatDateTime("ddmmyy", DataFinal), NomeArquivo);
}

void TDAZaECFDaruma::EspelhoMFD_DLL(int COOInicial, int COOFinal, const std::string& NomeArquivo,
                                    TDAZaECFTipoDocumentoSet) {
    GeraEspelhoMFD("2", CampoNumerico(COOInicial, 6), CampoNumerico(COOFinal, 6), NomeArquivo);
}

void TDAZaECFDaruma::GeraArquivoMFD(const std::string& Finalidade, const std::string& Tipo,
                                    const std::string& Inicial, const std::string& Final,
                                    const std::string& NomeArquivo, const std::string& ArquivoGerado,
                                    bool ConfereArquivo) {
    const std::string pasta = Pasta(NomeArquivo);
    const ApagaAoFim gerado{pasta + ArquivoGerado, NomeArquivo};
    TDAZaECFComponente* c = ComponenteECFDoDriver(this);
    // Worked out before QuadroDLL, because the state of the device may no longer be the same once
    // the driver is deactivated.
    const bool componenteEscECF = c && c->Modelo() == ecfEscECF && fpDevice && fpDevice->Ativo();
    QuadroDLL(pasta, [&](bool ativo) {
        int codigo;
        // With the printer at hand the library reads from it. Otherwise the offline function is
        // given the paths of Daruma.mf, Daruma.mfd and Daruma.inf in the destination folder.
        if (ativo || componenteEscECF) {
            codigo = fsDLL->rGerarRelatorio(Finalidade.c_str(), Tipo.c_str(), Inicial.c_str(), Final.c_str());
            VerificaRetornoDLL(codigo, "xrGerarRelatorio_ECF_Daruma");
        } else {
            codigo = fsDLL->rGerarRelatorioOffline(Finalidade.c_str(), Tipo.c_str(), Inicial.c_str(), Final.c_str(),
                                                   (pasta + "Daruma.mf").c_str(), (pasta + "Daruma.mfd").c_str(),
                                                   (pasta + "Daruma.inf").c_str());
            VerificaRetornoDLL(codigo, "rGerarRelatorioOffline_ECF_Daruma");
        }
        // Without ConfereArquivo a successful code is enough: no file is looked for or copied.
        if (!ConfereArquivo) return;
        if (!ArquivoExiste(gerado.Gerado))
            throw EDAZaECFErro("Erro na execução de xrGerarRelatorio_ECF_Daruma.\r\nCod: " + IntToStr(codigo) + " " +
                               DescricaoRetornoDLL(codigo) + "\r\nModo: " + (ativo ? "On-Line" : "Off-Line") +
                               "\r\nArquivo: " + Aspas(ArquivoGerado) + " não gerado");
        gerado.Copia();
    });
}

void TDAZaECFDaruma::ArquivoMFD_DLL(TDateTime DataInicial, TDateTime DataFinal, const std::string& NomeArquivo,
                                    TDAZaECFTipoDocumentoSet, TDAZaECFFinalizaArqMFD Finalidade_) {
    const std::string finalidade = Finalidade(Finalidade_);
    if (finalidade.empty())
        throw EDAZaECFErro(
            "Finalidade não reconhecida, finalidades válidas: MF, MFD, TDM, NFP, NFPTDM, SINTEGRA, SPED");
    // The name must be the one the library gives its output, or the check in GeraArquivoMFD fails:
    // finMF by date expects ATO_MF_DATA.TXT.
    const std::string gerado = finalidade == "SINTEGRA" ? "SINTEGRA.TXT"
                               : finalidade == "SPED"   ? "SPED_DRM.TXT"
                                                        : "ATO_" + finalidade + "_DATA.TXT";
    // Dates go with a four-digit year here, unlike those of the mirror. For NFP and NFPTDM the
    // presence of the file is not checked.
    GeraArquivoMFD(finalidade, "DATAM", FormatDateTime("ddmmyyyy", DataInicial), FormatDateTime("ddmmyyyy", DataFinal),
                   NomeArquivo, gerado, Finalidade_ != finNFP && Finalidade_ != finNFPTDM);
}

void TDAZaECFDaruma::ArquivoMFD_DLL(int ContInicial, int ContFinal, const std::string& NomeArquivo,
                                    TDAZaECFTipoDocumentoSet, TDAZaECFFinalizaArqMFD Finalidade_,
                                    TDAZaECFTipoContador TipoContador) {
    // Tested before the general check so that the message names the real reason: these two
    // purposes exist by date, not by counter.
    if (Finalidade_ == finSintegra || Finalidade_ == finSPED)
        throw EDAZaECFErro("Finalidades SINTEGRA e SPED somente podem ser utilizadas por DATA DE MOVIMENTO");
    const std::string finalidade = Finalidade(Finalidade_);
    if (finalidade.empty())
        throw EDAZaECFErro("Finalidade não reconhecida, finalidades válidas: MF, MFD, TDM, NFP, NFPTDM");
    std::string tipo;
    if (TipoContador == tpcCOO) tipo = "COO";
    else if (TipoContador == tpcCRZ) tipo = "CRZ";
    else throw EDAZaECFErro("Tipo de contador desconhecido, tipos válidos: CRZ, COO");
    // The counter becomes part of the expected name: MFD by COO gives ATO_MFD_COO.TXT. The file is
    // checked for every purpose accepted here.
    GeraArquivoMFD(finalidade, tipo, CampoNumerico(ContInicial, 6), CampoNumerico(ContFinal, 6), NomeArquivo,
                   "ATO_" + finalidade + "_" + tipo + ".TXT", true);
}

void TDAZaECFDaruma::PafMF_GerarCAT52(TDateTime DataInicial, TDateTime DataFinal, const std::string& DirArquivos,
                                      const std::string&) {
    // DirArquivos goes in the place of a file name, and Pasta keeps it up to its last slash:
    // "/cat/" is used whole. The purpose is one whose file is not checked.
    ArquivoMFD_DLL(DataInicial, DataFinal, DirArquivos, {docTodos}, finNFPTDM);
}

void TDAZaECFDaruma::ArquivoMFD_Binario_DLL(TDAZaECFTipoDownloadMFD Tipo, const std::string& NomeArquivo,
                                            const std::string& StrInicial, const std::string& StrFinal) {
    std::string tipo = Tipo == tdmfdData ? "DATAM" : "COO";
    std::string inicial = StrInicial, final_ = StrFinal;
    // A full download is asked for as a COO range from 000001 to 999999. Otherwise the caller's
    // texts go unchanged and must already have the format the library expects.
    if (Tipo == tdmfdTotal) {
        inicial = "000001";
        final_ = "999999";
    }
    // Deleted first, so that a file left from an earlier run cannot be taken for the new result;
    // success is judged by the return code alone.
    ApagaArquivo(NomeArquivo);
    GravaLog("   xrEfetuarDownloadMFD_ECF_Daruma");
    QuadroDLL(Pasta(NomeArquivo), [&](bool) {
        VerificaRetornoDLL(fsDLL->rEfetuarDownloadMFD(tipo.c_str(), inicial.c_str(), final_.c_str(),
                                                      NomeSemPasta(NomeArquivo).c_str()),
                           "rEfetuarDownloadMFD_ECF_Daruma");
    });
}

void TDAZaECFDaruma::ArquivoMF_Binario_DLL(const std::string& NomeArquivo) {
    ApagaArquivo(NomeArquivo);
    GravaLog("   xrEfetuarDownloadMF_ECF_Daruma");
    QuadroDLL(Pasta(NomeArquivo), [&](bool) {
        VerificaRetornoDLL(fsDLL->rEfetuarDownloadMF(NomeSemPasta(NomeArquivo).c_str()),
                           "rEfetuarDownloadMF_ECF_Daruma");
    });
}

void TDAZaECFDaruma::IdentificaPAF(const std::string& NomeVersao, const std::string& MD5) {
    // The printer's own identification comes first and its errors do reach the caller. Both texts
    // take 42 characters, the MD5 ahead of the name.
    EnviaComando(CmdFS('C', 0xD6) + CampoTexto(MD5, 42) + CampoTexto(NomeVersao, 42));
    // The library keeps the same identification; it is a courtesy that never fails the operation.
    try {
        // Only settings are written, so the driver stays active and QuadroDLL is not used. The
        // empty folder makes ConfiguraDLL take the program folder.
        CarregaFuncoesDLL();
        ConfiguraDLL("");
        auto grava = [&](const std::string& chave, const std::string& valor) {
            const int codigo = fsDLL->regAlterarValor(chave.c_str(), valor.c_str());
            if (codigo != 1)
                throw EDAZaECFErro("Erro: " + IntToStr(codigo) + " ao chamar: \r\nxregAlterarValor_Daruma( " +
                                   Aspas(chave) + ",  " + Aspas(valor) + " )");
        };
        grava("ECF\\MensagemApl1", MD5);
        grava("ECF\\MensagemApl2", NomeVersao);
    } catch (const Exception&) {
    }
    // Placed after the catch so that the library is released whether or not the settings were
    // accepted.
    DescarregaDLL();
}

void TDAZaECFDaruma::ProgramarBitmapPromocional(int AIndice, const std::string& APathArquivo,
                                                TDAZaAlinhamento AAlinhamento) {
    // Other families return silently, before the arguments are looked at, so the caller gets no
    // error there.
    if (Familia() != famMFD) return;
    if (AIndice > 5) throw EDAZaECFErro("Posição do Bitmap dever ser um número entre 1 e 5.");
    if (Trim(APathArquivo).empty()) throw EDAZaECFErro("Caminho para o arquivo de imagem não foi informado.");
    if (!ArquivoExiste(APathArquivo))
        throw EDAZaECFErro("Arquivo " + Aspas(APathArquivo) + ", não foi encontrado.");
    // The extension is compared upper-cased, so "logo.bmp" and "logo.BMP" both pass; the content
    // of the file is not examined.
    if (UpperCase(fs::path(APathArquivo).extension().string()) != ".BMP")
        throw EDAZaECFErro("Arquivo " + Aspas(APathArquivo) + ", deve ser um arquivo do tipo bitmap.");
    const std::string indice = CampoNumerico(AIndice, 2);
    // Centred is "000"; every other alignment goes as "001".
    const std::string alinhamento = AAlinhamento == alCentro ? "000" : "001";
    QuadroDLL("", [&](bool) {
        VerificaRetornoDLL(
            fsDLL->eCarregarBitmapPromocional(APathArquivo.c_str(), indice.c_str(), alinhamento.c_str()),
            "eCarregarBitmapPromocional_ECF_Daruma");
    });
}

}  // namespace vantre
