// The Sweda STX driver's fiscal files, made by the maker's library (CONVECF): the driver closes
// its port, tells the library the port through SWC.INI, calls it, closes the library's
// connection and opens its own port again, whatever the outcome.
#include <cctype>
#include <filesystem>
#include <system_error>

#include "base/FileUtils.h"
#include "base/Format.h"
#include "base/IniFile.h"
#include "base/ProgramFolder.h"
#include "base/Text.h"
#include "devices/DAZaDevice.h"
#include "ecf/drivers/sweda/DAZaECFSwedaSTX.h"

namespace vantre {

namespace fs = std::filesystem;

namespace {

// Produces memory mirrors, MFD and MF files and CAT 52 records by running library calls on a
// connection that replaces the driver's own for their duration. Public operations hand a lambda to
// OperacaoDLL, which loads the functions, opens the library's connection, runs the lambda and
// restores the driver. A library result other than 1 becomes an exception inside the lambda, so
// the restoring still happens. Operations that name an output file then check that it exists,
// after the port has been given back. The serial numbers that form the library's image path are
// read before the switch, while the driver still has its port.
const char kBibliotecaSTX[] = "CONVECF.DLL";

// Two-digit year, as passed to ECF_DownloadMFD and ECF_ReproduzirMemoriaFiscalMFD; the CAT 52 call
// formats its own day with four digits.
std::string DataCurtaSTX(TDateTime d) { return FormatDateTime("dd/mm/yy", d); }

// The error_code overload does not throw: a path that cannot be queried simply reads as absent.
bool ExisteSTX(const std::string& caminho) {
    std::error_code ec;
    return fs::exists(caminho, ec);
}

// Neither a missing file nor a failed deletion throws, so callers go on to the download in both
// cases.
void ApagaSTX(const std::string& caminho) {
    std::error_code ec;
    fs::remove(caminho, ec);
}

// "saida/mfd.txt" gives "saida/", while a bare "mfd.txt" gives an empty string, so a name appended
// to it stays relative to the current folder.
std::string PastaDeSTX(const std::string& arquivo) {
    const fs::path p = fs::path(arquivo).parent_path();
    return p.empty() ? std::string() : p.string() + "/";
}

std::string NomeDeSTX(const std::string& arquivo) { return fs::path(arquivo).filename().string(); }

// A serial number as a folder and file name: letters, digits, "-" and "_" only.
std::string NomeSeguroSTX(const std::string& texto) {
    std::string r;
    // Other characters are dropped, not replaced: "AB 12/3" becomes "AB123". With separators and
    // dots gone, the serial number stays a single path component.
    for (char c : texto)
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') r += c;
    return r;
}

// Does not return: it throws with the caller's line first and the description of the library's
// result code second.
void ErroDLLSTX(const std::string& primeiraLinha, int resultado) {
    throw EDAZaECFErro(primeiraLinha + "\r\n" + TDAZaECFSwedaSTX::DescricaoRetornoDLL(resultado));
}

}  // namespace

void TDAZaECFSwedaSTX::CarregaFuncoesDLL() {
    // Every OperacaoDLL comes through here, so the loading is done once and later calls return at
    // once.
    if (fsBiblioteca.Carregada()) return;
    using B = TDAZaECFBiblioteca;
    fsBiblioteca.Carrega(PathDLL(), kBibliotecaSTX,
                         {B::Entrada("ECF_AbreConnectC", xECF_AbreConnectC), B::Entrada("ECF_DownloadMFD", xECF_DownloadMFD),
                          B::Entrada("ECF_GeraRegistrosCAT52MFD", xECF_GeraRegistrosCAT52MFD),
                          B::Entrada("ECF_DownloadMF", xECF_DownloadMF),
                          B::Entrada("ECF_ReproduzirMemoriaFiscalMFD", xECF_ReproduzirMemoriaFiscalMFD),
                          B::Entrada("ECF_FechaPortaSerial", xECF_FechaPortaSerial)},
                         B::TNomeNaMensagem::Arquivo);
}

void TDAZaECFSwedaSTX::AbrePortaSerialDLL() {
    // Filled on first use and kept with its trailing slash, because file names are appended to it
    // directly.
    if (fsApplicationPath.empty()) fsApplicationPath = ProgramFolder::Path() + "/";
    // Only the digits of the port name are kept: "COM3" gives 3. No device, or a name without
    // digits, ends as port 0.
    std::string digitos;
    for (char c : fpDevice ? fpDevice->Porta() : std::string())
        if (std::isdigit(static_cast<unsigned char>(c))) digitos += c;
    const int porta = StrToIntDef(digitos, 0);
    const int baud = fpDevice ? fpDevice->Baud() : 0;
    // The driver has to let go of the serial port before the library can open it; the pause comes
    // between the two.
    Desativar();
    Dorme(500);
    TMemIniFile ini(fsApplicationPath + "SWC.INI");
    ini.WriteInteger("COMUNICAÇÃO", "PORTA", porta);
    ini.WriteInteger("COMUNICAÇÃO", "VELOCIDADE", baud);
    ini.WriteString("COMUNICAÇÃO", "LOG", fsApplicationPath + "LogDLLSweda.txt");
    ini.WriteString("SWEDA", "DIRETORIO", fsApplicationPath);
    // TMemIniFile holds its values in memory until this call, so it must come before the
    // connection is opened for the library to find this port and speed.
    ini.UpdateFile();
    const int r = xECF_AbreConnectC(0, fsApplicationPath.c_str());
    if (r != 1) throw EDAZaECFErro("Erro: " + IntToStr(r) + " ao abrir a Porta com:\r\nECF_AbrePortaSerial");
}

// Runs `operacao` on the library's connection; the connection is closed and the driver's activity
// put back on every path. When both fail, the operation's error is the one that counts.
template <class F>
void TDAZaECFSwedaSTX::OperacaoDLL(bool ignoraErroReativacao, F&& operacao) {
    // Outside the try on purpose: if the library cannot be loaded, the driver's port has not been
    // touched yet and there is nothing to restore.
    CarregaFuncoesDLL();
    // Must be read before AbrePortaSerialDLL, which deactivates the driver; afterwards the earlier
    // state would be lost.
    const bool ativo = fpAtivo;
    auto restaura = [&](bool falhou) {
        try {
            // Runs even when opening the connection was what failed. Its own exceptions are
            // swallowed so that the reactivation below is still reached.
            xECF_FechaPortaSerial();
        } catch (...) {
        }
        // A driver that was inactive before the operation is left inactive.
        if (!ativo) return;
        try {
            Ativar();
        } catch (...) {
            // A failed reactivation reaches the caller only if the operation itself succeeded and
            // the caller did not ask to ignore it.
            if (!ignoraErroReativacao && !falhou) throw;
        }
    };
    try {
        AbrePortaSerialDLL();
        operacao();
    } catch (...) {
        // With true, nothing escapes from restaura, so the throw below passes on the operation's
        // original exception.
        restaura(true);
        throw;
    }
    // Kept outside the try: an error from Ativar here goes straight to the caller instead of
    // entering the catch and restoring a second time.
    restaura(false);
}

// A result of 1 from the library is not enough for success; the file must also be on disk.
void TDAZaECFSwedaSTX::ExigeArquivo(const std::string& NomeArquivo, const std::string& funcao) {
    if (!ExisteSTX(NomeArquivo))
        throw EDAZaECFErro("Erro na execução de " + funcao + ".\r\nArquivo: \"" + NomeArquivo + "\" não gerado");
}

// Where the library leaves an image: <program folder>/SWEDA/<serial number>/<file>.
std::string TDAZaECFSwedaSTX::ArquivoImagem(const std::string& serie, const std::string& arquivo) {
    // The binary downloads build this path before OperacaoDLL runs, when fsApplicationPath may
    // still be empty, hence the same fallback as in AbrePortaSerialDLL.
    const std::string pasta = fsApplicationPath.empty() ? ProgramFolder::Path() + "/" : fsApplicationPath;
    return pasta + "SWEDA/" + NomeSeguroSTX(serie) + "/" + arquivo;
}

void TDAZaECFSwedaSTX::EspelhoMFD_DLL(int COOInicial, int COOFinal, const std::string& NomeArquivo,
                                      TDAZaECFTipoDocumentoSet) {
    OperacaoDLL(false, [&] {
        // "2" goes with a range of COO numbers in six-digit fields; the overload by dates passes
        // "1". The document type set is not used in either.
        const int r = xECF_DownloadMFD(NomeArquivo.c_str(), "2", CampoNumerico(COOInicial, 6).c_str(),
                                       CampoNumerico(COOFinal, 6).c_str(), "0");
        if (r != 1) ErroDLLSTX("Erro ao executar ECF_DownloadMFD.", r);
    });
    ExigeArquivo(NomeArquivo, "ECF_DownloadMFD");
}

void TDAZaECFSwedaSTX::EspelhoMFD_DLL(TDateTime DataInicial, TDateTime DataFinal, const std::string& NomeArquivo,
                                      TDAZaECFTipoDocumentoSet) {
    OperacaoDLL(false, [&] {
        const int r = xECF_DownloadMFD(NomeArquivo.c_str(), "1", DataCurtaSTX(DataInicial).c_str(),
                                       DataCurtaSTX(DataFinal).c_str(), "0");
        if (r != 1) ErroDLLSTX("Erro ao executar ECF_DownloadMFD.", r);
    });
    ExigeArquivo(NomeArquivo, "ECF_DownloadMFD");
}

void TDAZaECFSwedaSTX::ArquivoMFD_DLL(int ContInicial, int ContFinal, const std::string& NomeArquivo,
                                      TDAZaECFTipoDocumentoSet, TDAZaECFFinalizaArqMFD Finalidade,
                                      TDAZaECFTipoContador TipoContador) {
    const std::string tipo = Finalidade == finTDM ? "3" : "2";
    // CRZ limits go out as four-digit fields, those of other counters as seven-digit ones.
    const int digitos = TipoContador == tpcCRZ ? 4 : 7;
    OperacaoDLL(false, [&] {
        std::string imagem;
        // Only finMF downloads a fiscal-memory image first here, on the same connection; for other
        // purposes imagem stays empty.
        if (Finalidade == finMF) {
            imagem = PastaDeSTX(NomeArquivo) + "MF.BIN";
            ApagaSTX(imagem);
            const int r = xECF_DownloadMF(imagem.c_str());
            if (r != 1) throw EDAZaECFErro("Erro ao executar xECFDownloadMF\r\nCod.: " + IntToStr(r));
        }
        const int r = xECF_ReproduzirMemoriaFiscalMFD(tipo.c_str(), CampoNumerico(ContInicial, digitos).c_str(),
                                                      CampoNumerico(ContFinal, digitos).c_str(), NomeArquivo.c_str(),
                                                      imagem.c_str());
        if (r != 1) ErroDLLSTX("Erro ao executar xECF_ReproduzirMemoriaFiscalMFD.", r);
    });
    ExigeArquivo(NomeArquivo, "ECF_DownloadMFD");
}

// The TDM file by dates reproduces from the fiscal-memory image downloaded just before, under the
// one name both calls give.
void TDAZaECFSwedaSTX::ArquivoMFD_DLL(TDateTime DataInicial, TDateTime DataFinal, const std::string& NomeArquivo,
                                      TDAZaECFTipoDocumentoSet, TDAZaECFFinalizaArqMFD Finalidade) {
    const std::string tipo = Finalidade == finTDM ? "3" : "2";
    OperacaoDLL(false, [&] {
        std::string imagem;
        // Unlike the overload by counters, finTDM also needs an image here. Each purpose has its
        // own file name beside the output, and an old image is deleted before the download.
        if (Finalidade == finTDM) {
            imagem = PastaDeSTX(NomeArquivo) + "DAZa.MF";
            ApagaSTX(imagem);
            const int r = xECF_DownloadMF(imagem.c_str());
            if (r != 1) ErroDLLSTX("Erro ao executar ECF_DownloadMF.", r);
        } else if (Finalidade == finMF) {
            imagem = PastaDeSTX(NomeArquivo) + "MF.BIN";
            ApagaSTX(imagem);
            const int r = xECF_DownloadMF(imagem.c_str());
            if (r != 1) throw EDAZaECFErro("Erro ao executar xECFDownloadMF\r\nCod.: " + IntToStr(r));
        }
        const int r = xECF_ReproduzirMemoriaFiscalMFD(tipo.c_str(), DataCurtaSTX(DataInicial).c_str(),
                                                      DataCurtaSTX(DataFinal).c_str(), NomeArquivo.c_str(), imagem.c_str());
        if (r != 1) ErroDLLSTX("Erro ao executar ECF_ReproduzirMemoriaFiscalMFD.", r);
    });
    ExigeArquivo(NomeArquivo, "ECF_DownloadMFD");
}

// An image left by an earlier call, at the library's place or at the destination, is deleted
// first, so only the image of this call can read as success.
void TDAZaECFSwedaSTX::ArquivoMF_Binario_DLL(const std::string& NomeArquivo) {
    const std::string serie = NumSerie();
    const std::string imagem = ArquivoImagem(serie, NomeSeguroSTX(serie) + ".MF");
    GravaLog("  Arquivo Binario deve estar em: " + imagem);
    ApagaSTX(imagem);
    ApagaSTX(NomeArquivo);
    OperacaoDLL(true, [&] {
        GravaLog("   xECF_DownloadMF");
        // Only the bare file name is passed. The image is then looked for under the serial-number
        // path and copied to the destination the caller gave.
        const int r = xECF_DownloadMF(NomeDeSTX(NomeArquivo).c_str());
        if (r != 1) ErroDLLSTX("Erro ao executar ECF_DownloadMF.", r);
        // No error is raised here when the image is missing: the destination was deleted above, so
        // ExigeArquivo reports it.
        if (ExisteSTX(imagem)) CopiaArquivo(imagem, NomeArquivo);
    });
    ExigeArquivo(NomeArquivo, "ECF_DownloadMF");
}

void TDAZaECFSwedaSTX::ArquivoMFD_Binario_DLL(TDAZaECFTipoDownloadMFD Tipo, const std::string& NomeArquivo,
                                              const std::string& StrInicial, const std::string& StrFinal) {
    // The folder comes from the printer's serial number but the file name from the MFD's, so the
    // two parts can differ.
    const std::string caminho = ArquivoImagem(NumSerie(), NomeSeguroSTX(NumSerieMFD()) + ".MFD");
    GravaLog("  Arquivo Binario deve estar em: " + caminho);
    ApagaSTX(caminho);
    ApagaSTX(NomeArquivo);
    // "1" is a range of dates, "2" a range of COO numbers and "0" any other kind. The limits are
    // passed on as received, so the caller must format them to match.
    const char* tipo = Tipo == tdmfdData ? "1" : Tipo == tdmfdCOO ? "2" : "0";
    OperacaoDLL(true, [&] {
        GravaLog("   xECF_DownloadMFD");
        const int r = xECF_DownloadMFD(NomeDeSTX(NomeArquivo).c_str(), tipo, StrInicial.c_str(), StrFinal.c_str(), "0");
        if (r != 1) ErroDLLSTX("Erro ao executar ECF_DownloadMFD.", r);
        if (ExisteSTX(caminho)) CopiaArquivo(caminho, NomeArquivo);
    });
    ExigeArquivo(NomeArquivo, "ECF_DownloadMFD");
}

void TDAZaECFSwedaSTX::PafMF_GerarCAT52(TDateTime DataInicial, TDateTime DataFinal, const std::string&,
                                        const std::string&) {
    OperacaoDLL(true, [&] {
        GravaLog("   xECF_DownloadMF");
        int r = xECF_DownloadMF("DAZa.MF");
        if (r != 1) ErroDLLSTX("Erro ao executar ECF_DownloadMF.", r);
        TDateTime d = DataInicial;
        // One call per day, both ends included: 1 to 3 March makes three. The test comes last, so
        // the first day is processed even when DataFinal is earlier.
        do {
            const std::string dia = FormatDateTime("dd/mm/yyyy", d);
            r = xECF_GeraRegistrosCAT52MFD("DAZa.MF", dia.c_str());
            // The first day that fails ends the loop, and the message names that day.
            if (r != 1)
                throw EDAZaECFErro("Erro ao executar ECF_DownloadMF.\r\n" + DescricaoRetornoDLL(r) +
                                   "\r\nPara a data de: \"" + dia + "\"");
            d = d + 1.0;
        } while (!(d > DataFinal));
    });
}

}  // namespace vantre
