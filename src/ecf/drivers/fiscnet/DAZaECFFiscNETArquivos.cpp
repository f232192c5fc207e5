// The FiscNET driver's fiscal-memory and journal files, written by the printer maker's library
// (which reads the memories over the serial line itself, so the driver lends it the port), and
// the data of the last Z reduction.
#include <filesystem>
#include <system_error>

#include "base/FileUtils.h"
#include "base/Format.h"
#include "base/IniFile.h"
#include "base/ProgramFolder.h"
#include "base/Rounding.h"
#include "base/Text.h"
#include "devices/DAZaDevice.h"
#include "ecf/DAZaECFCAT52.h"
#include "ecf/drivers/fiscnet/DAZaECFFiscNET.h"

namespace vantre {

namespace {
namespace fn_arquivos {

namespace fs = std::filesystem;

// The error_code overload keeps a failed lookup from throwing: the answer is then plain false, so
// callers treat a file they cannot query like one that was not written.
bool Existe(const std::string& arquivo) {
    std::error_code ec;
    return fs::exists(arquivo, ec);
}

// A missing file is no error here, and a failed removal is swallowed too. Callers delete a name
// before the library writes it, so that a later Existe speaks of the present run.
void Apaga(const std::string& arquivo) {
    std::error_code ec;
    fs::remove(arquivo, ec);
}

// The folder of a file, with its trailing separator.
std::string PastaDe(const std::string& arquivo) {
    // "out/espelho.txt" gives "out/", while a bare "espelho.txt" gives an empty string, which puts
    // the helper files built from it in the current directory.
    const size_t p = arquivo.rfind('/');
    return p == std::string::npos ? std::string() : arquivo.substr(0, p + 1);
}

std::string Cod(int r) { return std::to_string(r); }

[[noreturn]] void Falha(const std::string& texto) { throw EDAZaECFErro(texto); }

// The maker's library closes the port it opened on every way out.
struct PortaElgin {
    // Build the guard only after AbrePortaElgin has returned: that call throws when the opening
    // fails, so there is then no port to close. The destructor also runs while an exception from
    // Falha is on its way out.
    int (*fecha)();
    ~PortaElgin() {
        if (fecha) fecha();
    }
};

}  // namespace fn_arquivos
}  // namespace

// Codes run from -1 to -17 and map to index -codigo - 1, so -8 picks textos[7], "Não existe
// redução executada na data informada.". Zero, positive and lower codes give an empty text, and
// the range test must keep pace with the table's length.
std::string TDAZaECFFiscNET::MensagemErroDLL(int codigo) {
    static const char* const textos[] = {"Erro ao executar comando EmiteLeituraX.",
                                         "Erro ao executar comando EmiteLeituraMF.",
                                         "Erro ao executar comando EmiteLeituraFitaDetalhe.",
                                         "Comando Inexistente.",
                                         "Erro ao obter dados de impressão.",
                                         "Erro ao acessar o arquivo.",
                                         "Erro ao executar comando.Data inválida.",
                                         "Não existe redução executada na data informada.",
                                         "Modelo não permitido.",
                                         "Comando inválido.",
                                         "Biblioteca não foi encontrada.",
                                         "Sem Sinal de CTS.",
                                         "Nome do arquivo inválido",
                                         "Intervalo de data não permitido",
                                         "Caminho de origem não permitido.",
                                         "Caminho de destino não permitido.",
                                         "Erro Desconhecido."};
    if (codigo > -1 || codigo < -17) return {};
    return textos[-codigo - 1];
}

// The group decides which library is loaded and which branch each reading takes. The brand is
// looked up inside the joined list, so the empty test must come first: an empty string is found in
// any text and would land in grpG2. The comparison is case-sensitive and expects lower case.
TDAZaECFFiscNET::Grupo TDAZaECFFiscNET::GrupoDLL() const {
    if (!fsMarcaECF.empty() && std::string("dataregis|termoprinter").find(fsMarcaECF) != std::string::npos)
        return grpG2;
    if (fsMarcaECF == "elgin") return grpElgin;
    return grpOutros;
}

// Binds the entry points of the present group alone, so the function pointers of the other groups
// must not be called. Each library is loaded on first use and skipped once Carregada() holds; the
// two of grpOutros are tested separately, so one already there is not loaded again on account of
// the other.
void TDAZaECFFiscNET::CarregaFuncoesDLL() {
    using B = TDAZaECFBiblioteca;
    switch (GrupoDLL()) {
        case grpG2:
            if (!fsDLLG2.Carregada())
                fsDLLG2.Carrega(PathDLL(), "DLLG2_Gerador.so",
                                {B::Entrada("Gera_AtoCotepe1704_Periodo_MFD", xGera_AtoCotepe1704_Periodo_MFD),
                                 B::Entrada("Gera_AtoCotepe1704_Periodo_MF", xGera_AtoCotepe1704_Periodo_MF),
                                 B::Entrada("Gera_PAF", xGera_PAF)});
            break;
        case grpElgin:
            if (!fsDLLElgin.Carregada())
                fsDLLElgin.Carrega(PathDLL(), "Elgin.so",
                                   {B::Entrada("Elgin_AbrePortaSerial", xElgin_AbrePortaSerial),
                                    B::Entrada("Elgin_FechaPortaSerial", XElgin_FechaPortaSerial),
                                    B::Entrada("Elgin_DownloadMFD", xElgin_DownloadMFD),
                                    B::Entrada("Elgin_FormatoDadosMFD", xElgin_FormatoDadosMFD),
                                    B::Entrada("Elgin_LeMemoriasBinario", xElgin_LeMemoriasBinario),
                                    B::Entrada("Elgin_GeraArquivoATO17Binario", xElgin_GeraArquivoATO17Binario)});
            break;
        case grpOutros:
            if (!fsDLLLeitura.Carregada())
                fsDLLLeitura.Carrega(PathDLL(), "Leitura.so", {B::Entrada("DLLReadLeMemorias", xDLLReadLeMemorias)});
            if (!fsDLLATO17.Carregada())
                fsDLLATO17.Carrega(PathDLL(), "ATO17.so", {B::Entrada("DLLATO17GeraArquivo", xDLLATO17GeraArquivo)});
            break;
    }
}

// Returns with the port open or throws; for the other groups it does nothing. The library is first
// tried with the settings it already has, and ELGIN.ini is rewritten only on -4 or -5, followed by
// a single new attempt.
void TDAZaECFFiscNET::AbrePortaElgin(const std::string& porta, const std::string& pasta) {
    if (GrupoDLL() != grpElgin) return;
    int r = xElgin_AbrePortaSerial();
    if (r == -4 || r == -5) {
        TMemIniFile ini(ProgramFolder::File("ELGIN.ini"));
        ini.WriteString("Sistema", "Porta", porta);
        ini.WriteString("Sistema", "Path", pasta);
        ini.WriteString("Sistema", "PathRFD", pasta);
        ini.WriteString("Sistema", "Gera_RFD_REDZ", "1");
        // The settings have to be on disk before the library is asked to open the port again.
        ini.UpdateFile();
        r = xElgin_AbrePortaSerial();
    }
    // For this library 1 means success, unlike the G2, Leitura and ATO17 calls, where it is 0. A
    // negative code left over from the second attempt ends here as well.
    if (r != 1) fn_arquivos::Falha("Erro: " + fn_arquivos::Cod(r) + " ao abrir a Porta com:\r\nElgin_AbrePortaSerial()");
}

// Lends the serial port to the library for the length of passo. Whatever has to be asked of the
// printer (serial number, model, user) must be read before this call, because the driver is
// inactive inside it. An inactive driver is left inactive afterwards.
template <class F>
void TDAZaECFFiscNET::ComDriverInativo(F&& passo) {
    // Loading comes before Desativar, so an exception from it leaves the driver in the state it
    // was in.
    CarregaFuncoesDLL();
    const bool ativo = fpAtivo;
    if (ativo) Desativar();
    try {
        passo();
    } catch (...) {
        if (ativo) {
            // An error while reactivating is dropped here so that the caller gets the exception of
            // passo, which tells what went wrong. After a successful passo, by contrast, an error
            // from Ativar does reach the caller.
            try {
                Ativar();
            } catch (...) {
            }
        }
        throw;
    }
    if (ativo) Ativar();
}

std::string TDAZaECFFiscNET::NumeroUsuario() {
    // Going through a number strips blanks and leading zeros: " 007 " becomes "7". A user that is
    // no number becomes "1".
    return std::to_string(StrToIntDef(Trim(UsuarioAtual()), 1));
}

// ---- the journal's mirror ----

void TDAZaECFFiscNET::EspelhoMFD_DLL(TDateTime DataInicial, TDateTime DataFinal, const std::string& NomeArquivo,
                                     TDAZaECFTipoDocumentoSet Documentos) {
    // Outside the Elgin group the component's own serial reading does the job. It is also the only
    // path that heeds Documentos; the library path below takes no document filter.
    if (GrupoDLL() != grpElgin) {
        Componente().LeituraMFDSerial(DataInicial, DataFinal, NomeArquivo, Documentos);
        return;
    }
    const std::string porta = fpDevice ? fpDevice->Porta() : std::string();
    const std::string pasta = fn_arquivos::PastaDe(NomeArquivo);
    ComDriverInativo([&] {
        // The library takes day, month and two-digit year without separators: 5 March 2024 goes
        // out as "050324". The "1" passed to both calls goes with a range of dates, where the COO
        // overload passes "2".
        const std::string ini = FormatDateTime("ddmmyy", DataInicial), fim = FormatDateTime("ddmmyy", DataFinal);
        // The download goes to a helper file beside the output, so "out/espelho.txt" uses
        // "out/.mfd"; Elgin_FormatoDadosMFD then turns it into the text file.
        const std::string j = pasta + ".mfd";
        {
            AbrePortaElgin(porta, pasta);
            // The inner block ends the guard's life, so the port is closed before the helper file
            // is deleted and before ComDriverInativo lets the driver take the port back.
            fn_arquivos::PortaElgin fecha{XElgin_FechaPortaSerial};
            // An old download must go first, or the Existe test below could take it for the result
            // of this call.
            fn_arquivos::Apaga(j);
            int r = xElgin_DownloadMFD(j.c_str(), "1", ini.c_str(), fim.c_str(), nullptr);
            if (r != 1) fn_arquivos::Falha("Erro ao executar Elgin_DownloadMFD.\r\nCod.: " + fn_arquivos::Cod(r));
            if (!fn_arquivos::Existe(j))
                fn_arquivos::Falha("Erro na execução de Elgin_DownloadMFD.\r\nArquivo: \"" + pasta + ".mfd\" não gerado");
            r = xElgin_FormatoDadosMFD(j.c_str(), NomeArquivo.c_str(), "0", "1", ini.c_str(), fim.c_str(), nullptr);
            if (r != 1) fn_arquivos::Falha("Erro ao executar Elgin_FormatoDadosMFD.\r\nCod.: " + fn_arquivos::Cod(r));
            if (!fn_arquivos::Existe(NomeArquivo))
                fn_arquivos::Falha("Erro na execução de Elgin_FormatoDadosMFD.\r\nArquivo: \"" + NomeArquivo + "\" não gerado");
        }
        fn_arquivos::Apaga(j);
    });
}

void TDAZaECFFiscNET::EspelhoMFD_DLL(int COOInicial, int COOFinal, const std::string& NomeArquivo,
                                     TDAZaECFTipoDocumentoSet Documentos) {
    if (GrupoDLL() != grpElgin) {
        Componente().LeituraMFDSerial(COOInicial, COOFinal, NomeArquivo, Documentos);
        return;
    }
    const std::string porta = fpDevice ? fpDevice->Porta() : std::string();
    const std::string pasta = fn_arquivos::PastaDe(NomeArquivo);
    // Ranges by COO also carry the user number, where the date overload passes a null pointer. It
    // is fetched here, while the driver has not yet given up the port.
    const std::string usuario = NumeroUsuario();
    ComDriverInativo([&] {
        // The COO limits travel as text six wide, and the "2" in both calls marks the range as one
        // of counters.
        const std::string ini = CampoNumerico(COOInicial, 6), fim = CampoNumerico(COOFinal, 6);
        const std::string j = pasta + ".mfd";
        {
            AbrePortaElgin(porta, pasta);
            fn_arquivos::PortaElgin fecha{XElgin_FechaPortaSerial};
            fn_arquivos::Apaga(j);
            int r = xElgin_DownloadMFD(j.c_str(), "2", ini.c_str(), fim.c_str(), usuario.c_str());
            if (r != 1) fn_arquivos::Falha("Erro ao executar Elgin_DownloadMFD.\r\nCod.: " + fn_arquivos::Cod(r));
            if (!fn_arquivos::Existe(j))
                fn_arquivos::Falha("Erro na execução de Elgin_DownloadMFD.\r\nArquivo: \"" + pasta + ".mfd\" não gerado");
            r = xElgin_FormatoDadosMFD(j.c_str(), NomeArquivo.c_str(), "0", "2", ini.c_str(), fim.c_str(),
                                       usuario.c_str());
            if (r != 1) fn_arquivos::Falha("Erro ao executar Elgin_FormatoDadosMFD.\r\nCod.: " + fn_arquivos::Cod(r));
            if (!fn_arquivos::Existe(NomeArquivo))
                fn_arquivos::Falha("Erro na execução de Elgin_FormatoDadosMFD.\r\nArquivo: \"" + NomeArquivo + "\" não gerado");
        }
        // Reached only when both library calls succeeded; after a failure the download stays until
        // the next run removes it.
        fn_arquivos::Apaga(j);
    });
}

// ---- Ato Cotepe 17/04 files ----

namespace {
namespace fn_arquivos {

// finNFPTDM counts as "TDM" only for a range of dates; by counters it falls through to "MFD", like
// the remaining purposes. The results are string literals, so the pointer stays valid inside the
// lambdas that capture it.
const char* TipoArquivo(TDAZaECFFinalizaArqMFD Finalidade, bool porData) {
    if (Finalidade == finMF) return "MF";
    if (Finalidade == finTDM || (porData && Finalidade == finNFPTDM)) return "TDM";
    return "MFD";
}

}  // namespace fn_arquivos
}  // namespace

void TDAZaECFFiscNET::ArquivoMFD_DLL(TDateTime DataInicial, TDateTime DataFinal, const std::string& NomeArquivo,
                                     TDAZaECFTipoDocumentoSet, TDAZaECFFinalizaArqMFD Finalidade) {
    // These values are read up front because NumSerie and its neighbours belong to the active
    // driver, while the lambda runs with the driver off.
    const std::string serie = NumSerie();
    const std::string modelo = SubModeloECF();
    const std::string porta = fpDevice ? fpDevice->Porta() : std::string();
    const std::string usuario = NumeroUsuario();
    const char* tipo = fn_arquivos::TipoArquivo(Finalidade, true);
    std::string arquivo = NomeArquivo;
    std::error_code ec;
    // Only finNFPTDM may be given a folder or nothing in place of a file name; the CAT 52 name is
    // then added. An existing folder "saida" becomes "saida/" plus that name, and an empty
    // argument yields the bare name. A path without a final slash that is no existing folder is
    // kept as the file name.
    if (Finalidade == finNFPTDM &&
        (arquivo.empty() || arquivo.back() == '/' || std::filesystem::is_directory(arquivo, ec)))
        arquivo = (arquivo.empty() ? arquivo : IncluiBarra(arquivo)) + NomeArquivoCAT52(fpRFDID, serie, DataInicial);
    // Taken from the completed name, not from NomeArquivo, so that the memory image lands in the
    // same folder as the final file.
    const std::string pasta = fn_arquivos::PastaDe(arquivo);
    ComDriverInativo([&] {
        switch (GrupoDLL()) {
            case grpG2: {
                // The date format differs by library: 5 March 2024 is "05/03/2024" here and
                // "20240305" in the two other groups.
                const std::string ini = FormatDateTime("dd/mm/yyyy", DataInicial);
                const std::string fim = FormatDateTime("dd/mm/yyyy", DataFinal);
                const FuncGera gera = Finalidade == finMF ? xGera_AtoCotepe1704_Periodo_MF : xGera_AtoCotepe1704_Periodo_MFD;
                const int r = gera(porta.c_str(), modelo.c_str(), arquivo.c_str(), ini.c_str(), fim.c_str());
                if (r != 0)
                    fn_arquivos::Falha("Erro ao executar Gera_AtoCotepe1704_Periodo_MFD.\r\nCod.: " + fn_arquivos::Cod(r) + " - " +
                          MensagemErroDLL(r));
                // A success code alone is not enough: the call counts as done only if the file is
                // there.
                if (!fn_arquivos::Existe(arquivo))
                    fn_arquivos::Falha("Erro na execução de Gera_AtoCotepe1704_Periodo_MFD.\r\nArquivo: \"" + arquivo +
                          "\" não gerado");
                break;
            }
            case grpElgin: {
                const std::string ini = FormatDateTime("yyyymmdd", DataInicial);
                const std::string fim = FormatDateTime("yyyymmdd", DataFinal);
                AbrePortaElgin(porta, pasta);
                // Closes the port at the end of this case, on success as on failure, and so before
                // the driver is reactivated.
                fn_arquivos::PortaElgin fecha{XElgin_FechaPortaSerial};
                const std::string m = pasta + "Memoria.tdm";
                // Two steps: the memories are first read from the printer into a binary image,
                // then the Ato Cotepe file is made from that image. The range applies to the
                // second step only, since the first gets no dates. The image is left in the
                // folder.
                int r = xElgin_LeMemoriasBinario(m.c_str(), serie.c_str(), 1);
                if (r != 1) fn_arquivos::Falha("Erro ao executar Elgin_LeMemoriasBinario.\r\nCod.: " + fn_arquivos::Cod(r));
                if (!fn_arquivos::Existe(m)) fn_arquivos::Falha("Erro na execução de Elgin_LeMemoriasBinario.\r\nArquivo binário não gerado!");
                // The 'D' tells the library that ini and fim are dates; the counter overload sends
                // 'C' with the same call.
                r = xElgin_GeraArquivoATO17Binario(m.c_str(), arquivo.c_str(), ini.c_str(), fim.c_str(), 'D',
                                                   usuario.c_str(), tipo);
                if (r != 1) fn_arquivos::Falha("Erro ao executar Elgin_GeraArquivoATO17Binario.\r\nCod.: " + fn_arquivos::Cod(r));
                break;
            }
            case grpOutros: {
                const std::string m = pasta + "DAZa.TDM";
                // This group has no Existe test after the calls, so removing the old output first
                // keeps a failed run from leaving an earlier file under the requested name.
                fn_arquivos::Apaga(arquivo);
                const std::string ini = FormatDateTime("yyyymmdd", DataInicial);
                const std::string fim = FormatDateTime("yyyymmdd", DataFinal);
                int r = xDLLReadLeMemorias(porta.c_str(), m.c_str(), serie.c_str(), '1');
                if (r != 0) fn_arquivos::Falha("Erro ao executar DLLReadLeMemorias.\r\nCod.: " + fn_arquivos::Cod(r) + " - " + MensagemErroDLL(r));
                // Here a range of dates is marked 'M', not 'D' as in the Elgin call, while
                // counters are 'C' in both. The fixed "1" stands where the Elgin call passes the
                // user number.
                r = xDLLATO17GeraArquivo(m.c_str(), arquivo.c_str(), ini.c_str(), fim.c_str(), 'M', "1", tipo);
                if (r != 0)
                    fn_arquivos::Falha("Erro ao executar DLLATO17GeraArquivo.\r\nCod.: " + fn_arquivos::Cod(r) + " - " + MensagemErroDLL(r));
                break;
            }
        }
    });
}

// Same course as the date overload, with counters as limits. The unnamed parameters, the document
// set and the counter type, have no influence on the result, and NomeArquivo must be a full file
// name because no name is added to a folder here.
void TDAZaECFFiscNET::ArquivoMFD_DLL(int ContInicial, int ContFinal, const std::string& NomeArquivo,
                                     TDAZaECFTipoDocumentoSet, TDAZaECFFinalizaArqMFD Finalidade,
                                     TDAZaECFTipoContador) {
    const std::string serie = NumSerie();
    const std::string modelo = SubModeloECF();
    const std::string porta = fpDevice ? fpDevice->Porta() : std::string();
    const std::string usuario = NumeroUsuario();
    const char* tipo = fn_arquivos::TipoArquivo(Finalidade, false);
    const std::string pasta = fn_arquivos::PastaDe(NomeArquivo);
    // One six-wide text form serves all three groups, so it is built once outside the switch,
    // unlike the dates.
    const std::string ini = CampoNumerico(ContInicial, 6), fim = CampoNumerico(ContFinal, 6);
    ComDriverInativo([&] {
        switch (GrupoDLL()) {
            case grpG2: {
                // With counters, this group uses Gera_PAF whatever the purpose; tipo matters only
                // to the two other groups.
                const int r = xGera_PAF(porta.c_str(), modelo.c_str(), NomeArquivo.c_str(), ini.c_str(), fim.c_str());
                if (r != 0) fn_arquivos::Falha("Erro ao executar Gera_PAF.\r\nCod.: " + fn_arquivos::Cod(r) + " - " + MensagemErroDLL(r));
                if (!fn_arquivos::Existe(NomeArquivo)) fn_arquivos::Falha("Erro na execução de Gera_PAF.\r\n: \"" + NomeArquivo + "\" não gerado");
                break;
            }
            case grpElgin: {
                AbrePortaElgin(porta, pasta);
                fn_arquivos::PortaElgin fecha{XElgin_FechaPortaSerial};
                const std::string m = pasta + "Memoria.tdm";
                int r = xElgin_LeMemoriasBinario(m.c_str(), serie.c_str(), 1);
                if (r != 1) fn_arquivos::Falha("Erro ao executar Elgin_LeMemoriasBinario.\r\nCod.: " + fn_arquivos::Cod(r));
                if (!fn_arquivos::Existe(m)) fn_arquivos::Falha("Erro na execução de Elgin_LeMemoriasBinario.\r\nArquivo binário não gerado!");
                r = xElgin_GeraArquivoATO17Binario(m.c_str(), NomeArquivo.c_str(), ini.c_str(), fim.c_str(), 'C',
                                                   usuario.c_str(), tipo);
                if (r != 1) fn_arquivos::Falha("Erro ao executar Elgin_GeraArquivoATO17Binario.\r\nCod.: " + fn_arquivos::Cod(r));
                break;
            }
            case grpOutros: {
                const std::string m = pasta + "DAZa.TDM";
                fn_arquivos::Apaga(NomeArquivo);
                int r = xDLLReadLeMemorias(porta.c_str(), m.c_str(), serie.c_str(), '1');
                if (r != 0) fn_arquivos::Falha("Erro ao executar DLLReadLeMemorias.\r\nCod.: " + fn_arquivos::Cod(r) + " - " + MensagemErroDLL(r));
                r = xDLLATO17GeraArquivo(m.c_str(), NomeArquivo.c_str(), ini.c_str(), fim.c_str(), 'C', "1", tipo);
                if (r != 0)
                    fn_arquivos::Falha("Erro ao executar DLLATO17GeraArquivo.\r\nCod.: " + fn_arquivos::Cod(r) + " - " + MensagemErroDLL(r));
                break;
            }
        }
    });
}

// ---- binary images of the memories ----

namespace {
namespace fn_arquivos {

void CopiaSeDiferente(const std::string& temporario, const std::string& destino) {
    // The comparison ignores case, so names differing only in case count as the same file and are
    // not copied onto themselves.
    if (SameText(temporario, destino)) return;
    try {
        if (Existe(temporario)) CopiaArquivo(temporario, destino);
    } catch (const EInOutError&) {
        // A failed copy is no error of the reading, nor hides the reading's own.
    }
}

}  // namespace fn_arquivos
}  // namespace

void TDAZaECFFiscNET::ArquivoMF_Binario_DLL(const std::string& NomeArquivo) {
    // Asks for the widest range six digits allow from 1 on, meaning the whole fiscal memory.
    ArquivoBinario(true, NomeArquivo, "000001", "999999");
}

void TDAZaECFFiscNET::ArquivoMFD_Binario_DLL(TDAZaECFTipoDownloadMFD, const std::string& NomeArquivo,
                                             const std::string& StrInicial, const std::string& StrFinal) {
    ArquivoBinario(false, NomeArquivo, StrInicial, StrFinal);
}

// Reads a memory into a fixed-name image beside the output, then copies it to NomeArquivo:
// "out/mf.bin" goes through "out/DAZaMF.MF". The flag memoriaFiscal picks only that temporary
// name, and the range ini to fim reaches only the G2 call; the other libraries get the serial
// number and no limits.
void TDAZaECFFiscNET::ArquivoBinario(bool memoriaFiscal, const std::string& NomeArquivo, const std::string& ini,
                                     const std::string& fim) {
    const std::string pasta = fn_arquivos::PastaDe(NomeArquivo);
    const std::string t = pasta + (memoriaFiscal ? "DAZaMF.MF" : "DAZaMFD.MFD");
    const std::string serie = NumSerie();
    const std::string modelo = SubModeloECF();
    const std::string porta = fpDevice ? fpDevice->Porta() : std::string();
    // With both files removed at the start, anything found under either name later was written by
    // this run.
    fn_arquivos::Apaga(t);
    fn_arquivos::Apaga(NomeArquivo);
    try {
        ComDriverInativo([&] {
            switch (GrupoDLL()) {
                case grpG2: {
                    const int r = xGera_PAF(porta.c_str(), modelo.c_str(), t.c_str(), ini.c_str(), fim.c_str());
                    if (r != 0) fn_arquivos::Falha("Erro ao executar Gera_PAF.\r\nCod.: " + fn_arquivos::Cod(r) + " - " + MensagemErroDLL(r));
                    if (!fn_arquivos::Existe(t)) fn_arquivos::Falha("Erro na execução de Gera_PAF.\r\n: \"" + t + "\" não gerado");
                    break;
                }
                case grpElgin: {
                    AbrePortaElgin(porta, pasta);
                    fn_arquivos::PortaElgin fecha{XElgin_FechaPortaSerial};
                    const int r = xElgin_LeMemoriasBinario(t.c_str(), serie.c_str(), 1);
                    if (r != 1) fn_arquivos::Falha("Erro ao executar Elgin_LeMemoriasBinario.\r\nCod.: " + fn_arquivos::Cod(r));
                    if (!fn_arquivos::Existe(t))
                        fn_arquivos::Falha("Erro na execução de Elgin_LeMemoriasBinario.\r\nArquivo binário não gerado!");
                    break;
                }
                case grpOutros: {
                    const int r = xDLLReadLeMemorias(porta.c_str(), t.c_str(), serie.c_str(), '1');
                    if (r != 0)
                        fn_arquivos::Falha("Erro ao executar DLLReadLeMemorias.\r\nCod.: " + fn_arquivos::Cod(r) + " - " + MensagemErroDLL(r));
                    break;
                }
            }
        });
    } catch (...) {
        // Even after a failure, whatever the library managed to write is handed over under the
        // requested name, and then the original exception goes on. The image itself is not deleted
        // on either way out.
        fn_arquivos::CopiaSeDiferente(t, NomeArquivo);
        throw;
    }
    fn_arquivos::CopiaSeDiferente(t, NomeArquivo);
}

// ---- the last Z reduction ----

std::string TDAZaECFFiscNET::DadosUltimaReducaoZ() {
    IniciaDadosReducaoZ();
    // A reference to the driver's own object, so the values stay there after the text is returned.
    // IniciaDadosReducaoZ must run first, as some fields below are set only when the reply is long
    // enough.
    TDAZaECFDadosRZ& z = fpDadosReducaoZClass;
    TDAZaECFAliquotas& aliquotas = Aliquotas();
    TDAZaECFComprovantesNaoFiscais& cnfs = ComprovantesNaoFiscais();
    TDAZaECFComponente& c = Componente();
    int crz = -1, cro = -1;
    TDateTime emissao;
    double bruta = -1;
    // Each of these four readings is guarded by itself, so one that fails leaves its mark (-1 or a
    // default date) and the others still go on.
    try {
        crz = StrToInt(Trim(c.NumCRZ()));
    } catch (const Exception&) {
        crz = -1;
    }
    try {
        cro = StrToInt(Trim(c.NumCRO()));
    } catch (const Exception&) {
        cro = -1;
    }
    try {
        emissao = c.DataHoraUltimaReducaoZ();
    } catch (const Exception&) {
        emissao = TDateTime();
    }
    try {
        // Needs crz from above, as the register is indexed by the reduction's number. Only driver
        // errors are absorbed here, not every Exception as in the readings before.
        bruta = LeMoeda("VendaBrutaReducao[" + std::to_string(crz) + "]");
    } catch (const EDAZaECFErro&) {
        bruta = -1;
    }
    // Not guarded: without this text there is nothing to take apart, so a failure goes to the
    // caller.
    const std::string d = LeTexto("DadosUltimaReducaoZ");
    z.DataHoraEmissao = emissao;
    z.CRO = cro;
    z.CRZ = crz;
    z.ValorVendaBruta = bruta;

    // Positions from 1, both ends included; what lies past the end reads as no number.
    auto campo = [&d](size_t ini, size_t fim) {
        return ini > d.size() ? std::string() : d.substr(ini - 1, fim - ini + 1);
    };
    auto numero = [&](size_t ini, size_t fim, int64_t& n) { return TryStrToInt64(Trim(campo(ini, fim)), n); };
    // Amounts come as whole cents: "00000000012345" gives 123.45. The caller chooses what an
    // unreadable field yields.
    auto valor = [&](size_t ini, size_t fim, double semNumero) {
        int64_t n = 0;
        return numero(ini, fim, n) ? RoundHalfEven(double(n) / 100.0, 2) : semNumero;
    };
    // An unreadable total becomes -0.01, which keeps it apart from a true zero.
    auto total = [&](size_t ini, size_t fim) { return valor(ini, fim, RoundHalfEven(-1.0 / 100.0, 2)); };
    auto inteiro = [&](size_t ini, size_t fim, int semNumero) {
        int64_t n = 0;
        return numero(ini, fim, n) ? int(n) : semNumero;
    };
    // Six characters taken in pairs and joined by slashes: "050324" is passed on as "05/03/24".
    auto data = [&](size_t pos) { return DataFiscNET(campo(pos, pos + 1) + "/" + campo(pos + 2, pos + 3) + "/" +
                                                     campo(pos + 4, pos + 5)); };
    // z receives its own copies, so setting Total here leaves the driver's list of rates
    // untouched.
    auto copiaAliquota = [&](const TDAZaECFAliquota& a, double t) {
        auto copia = std::make_unique<TDAZaECFAliquota>();
        copia->Assign(a);
        copia->Total = t;
        z.AdicionaAliquota(std::move(copia));
    };

    z.ValorGrandeTotal = total(3, 20);
    z.CancelamentoICMS = total(21, 34);
    z.DescontoICMS = total(35, 48);
    // The reply's length tells the two layouts apart. Only this test trims; the field positions
    // count from the start of d as received.
    if (Trim(d).size() == 468) {
        z.AcrescimoICMS = total(63, 76);
        // Replaces the gross sale read from the register above, and has to precede the net sale
        // computed below.
        z.ValorVendaBruta = total(77, 90);
        // In this layout the amounts follow the order of the list, 14 characters each: the first
        // rate is at 155 to 168, the second at 169 to 182.
        for (int k = 0; k < aliquotas.Count(); ++k)
            copiaAliquota(aliquotas[k], valor(155 + 14 * size_t(k), 168 + 14 * size_t(k), 0));
        z.SubstituicaoTributariaICMS = total(395, 408);
        z.IsentoICMS = total(409, 422);
        z.NaoTributadoICMS = total(423, 436);
        z.COO = inteiro(451, 456, -1);
        const TDateTime dia = data(463);
        // The date in the text overrides the one read earlier and serves as both emission and
        // movement date. It fills 463 to 468, the last six characters.
        z.DataHoraEmissao = dia;
        z.SetDataDoMovimento(dia);
        z.VendaLiquida = z.ValorVendaBruta - z.DescontoICMS - z.CancelamentoICMS;
        z.TotalISSQN = 0;
    } else {
        for (int k = 0; k < aliquotas.Count(); ++k) {
            // Here the rate's own index picks the slot, with the list position as fallback when it
            // is no number. Sixteen slots exist: index 15 ends at 336, right before the
            // substitution total at 337, so a higher one gets 0 instead of a foreign field.
            const int i = StrToIntDef(Trim(aliquotas[k].Indice), k);
            const double t = i < 0 || i > 15 ? 0 : valor(113 + 14 * size_t(i), 126 + 14 * size_t(i), 0);
            copiaAliquota(aliquotas[k], t);
        }
        z.SubstituicaoTributariaICMS = total(337, 350);
        z.IsentoICMS = total(351, 364);
        z.NaoTributadoICMS = total(365, 378);
        for (int k = 0; k < cnfs.Count(); ++k) {
            auto copia = std::make_unique<TDAZaECFComprovanteNaoFiscal>();
            copia->Assign(cnfs[k]);
            // Nine receipts fit: the ninth total ends at 532 and the ninth counter, four digits
            // wide, at 568, where the COO follows. Later receipts are still added, with zeros.
            copia->Total = k < 9 ? valor(407 + 14 * size_t(k), 420 + 14 * size_t(k), 0) : 0;
            copia->Contador = k < 9 ? inteiro(533 + 4 * size_t(k), 536 + 4 * size_t(k), 0) : 0;
            z.TotalizadoresNaoFiscais.Add(std::move(copia));
        }
        // The tail is optional, so each field is read only if the reply reaches it; otherwise it
        // keeps its earlier value.
        if (d.size() > 569) z.COO = inteiro(569, 574, 0);
        if (d.size() > 587) z.SetDataDoMovimento(data(583));
        if (d.size() > 589) z.AcrescimoICMS = total(589, 602);
    }
    // Must come after all the fields are filled in, and before the text is put together from them.
    z.CalculaValoresVirtuais();
    return z.MontaDadosReducaoZ();
}

}  // namespace vantre
