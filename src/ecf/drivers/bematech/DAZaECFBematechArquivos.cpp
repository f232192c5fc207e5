// The Bematech driver's files made by the maker's library "Bemafi32": the MFD mirror, the MF and
// MFD downloads, the files by purpose and the CAT52 files. For each operation the driver gives
// the serial port up to the library (writing its settings file) and takes it back afterwards,
// on every path.
#include <filesystem>

#include "base/DateTime.h"
#include "base/Format.h"
#include "base/IniFile.h"
#include "base/ProgramFolder.h"
#include "base/Text.h"
#include "devices/DAZaDevice.h"
#include "ecf/componente/DAZaECFEAD.h"
#include "ecf/drivers/bematech/DAZaECFBematech.h"

namespace vantre {

// Table of the functions taken from the library. CarregaBiblioteca fills the pointers by name,
// EntregaPorta opens the port through them, and the operations call them inside the callback run
// by OperacaoArquivo. Outside that callback they must not be called, because RetomaPorta has
// released the module by then. The compiler cannot compare these signatures with the library's, so
// a wrong argument count or type shows up only when the call is made.
struct TDAZaECFBematech::Biblioteca {
    using FnTexto = int (*)(char*);
    using FnSem = int (*)();
    using FnArquivoMFDPath = int (*)(const char*, const char*, const char*, const char*, const char*, const char*, int,
                                     const char*, const char*, int);
    using FnEspelhoMFD = int (*)(const char*, const char*, const char*, const char*, const char*, const char*,
                                 const char*);
    using FnCAT52 = int (*)(const char*, const char*);
    using FnDownloadMFD = int (*)(const char*, const char*, const char*, const char*, const char*);
    using FnDownloadMF = int (*)(const char*);
    using FnSintegra = int (*)(int, const char*, const char*, const char*, const char*, const char*, const char*,
                               const char*, const char*, const char*, const char*, const char*, const char*,
                               const char*);
    using FnSped = int (*)(int, const char*, const char*, const char*, const char*, const char*, const char*,
                           const char*, const char*, const char*, const char*);

    // Loaded by CarregaBiblioteca and released by RetomaPorta, so it is loaded again for the next
    // file, while this struct itself is kept.
    TDAZaECFBiblioteca Modulo;
    FnTexto VersaoDll = nullptr;
    // The pointers start as null so that RetomaPorta can tell, after a load that failed, that
    // there is no FechaPortaSerial to call.
    FnSem ReloadINIFile = nullptr, AbrePortaSerial = nullptr, FechaPortaSerial = nullptr;
    FnArquivoMFDPath ArquivoMFDPath = nullptr;
    FnEspelhoMFD EspelhoMFD = nullptr;
    FnCAT52 GeraRegistrosCAT52MFD = nullptr;
    FnDownloadMFD DownloadMFD = nullptr;
    FnDownloadMF DownloadMF = nullptr;
    FnSintegra RelatorioSintegraMFD = nullptr;
    FnSped GeraRegistrosSpedCompleto = nullptr;
};

namespace {

const char BmkVersaoMinima[] = "6.1.1.6";

// -1, 0 or 1 as version `a` is older than, equal to or newer than `b` (dot-separated numbers).
int BmComparaVersao(const std::string& a, const std::string& b) {
    // Splits the version at its dots. A field that is empty or not a number counts as 0, so "6..1"
    // becomes 6, 0, 1, and an empty text becomes a single 0.
    auto partes = [](const std::string& v) {
        std::vector<int> p;
        size_t inicio = 0;
        for (;;) {
            const size_t ponto = v.find('.', inicio);
            // The field is stored before the test for a missing dot, since the last field has no
            // dot after it and would otherwise be lost.
            p.push_back(StrToIntDef(Trim(v.substr(inicio, ponto == std::string::npos ? std::string::npos : ponto - inicio)), 0));
            if (ponto == std::string::npos) break;
            inicio = ponto + 1;
        }
        return p;
    };
    const std::vector<int> pa = partes(a), pb = partes(b);
    for (size_t i = 0; i < std::max(pa.size(), pb.size()); ++i) {
        const int x = i < pa.size() ? pa[i] : 0, y = i < pb.size() ? pb[i] : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

// Date text for the library's calls, day first with a four-digit year. The serial commands of the
// driver use a different, shorter form.
std::string BmData(TDateTime d) { return FormatDateTime("dd/mm/yyyy", d); }

// Folder of the file with a closing slash: "/tmp/a/x.mfd" gives "/tmp/a/". A bare file name gives
// an empty text, which GravaConfiguracao takes as "leave the Path setting alone".
std::string BmPastaDe(const std::string& arquivo) {
    const std::string pasta = std::filesystem::path(arquivo).parent_path().string();
    return pasta.empty() ? std::string() : pasta + "/";
}

// Used for the refusal message in ArquivoMFD_DLL. The enum's number is the index, so the table has
// to stay in the order of the enum's declaration; a number outside the table gives "?".
const char* BmNomeFinalidade(TDAZaECFFinalizaArqMFD f) {
    static const char* const nomes[] = {"finMF",  "finMFD",    "finTDM",      "finRZ",  "finRFD",
                                        "finNFP", "finNFPTDM", "finSintegra", "finSPED"};
    const int i = int(f);
    return i >= 0 && i < int(std::size(nomes)) ? nomes[i] : "?";
}

// Number that tells ArquivoMFDPath which kind of file to make.
int BmTipoGeracao(TDAZaECFFinalizaArqMFD f) {
    switch (f) {
        case finMF: return 0;
        case finMFD: return 1;
        case finRZ: return 3;
        case finRFD: return 4;
        // Reached by finTDM, and in the counter form of ArquivoMFD_DLL also by the NFP, Sintegra
        // and SPED purposes, which that form does not set apart as the date form does.
        default: return 2;
    }
}

}  // namespace

// Turns a result of the library into text. Code 0 is an error here, since the calls report success
// with 1. A code missing from the table still gives its number: -9 becomes "Cod.: -9", while -2
// becomes "Cod.: -2 - Parâmetro Inválido !".
std::string TDAZaECFBematech::MensagemErroBiblioteca(int codigo) {
    static const struct {
        int codigo;
        const char* texto;
    } tabela[] = {{0, "Erro de Comunicação !"},
                  {-1, "Erro de Execução na Função. Verifique!"},
                  {-2, "Parâmetro Inválido !"},
                  {-3, "Alíquota não programada !"},
                  {-4, "Arquivo BemaFI32.INI não encontrado. Verifique!"},
                  {-5, "Erro ao Abrir a Porta de Comunicação"},
                  {-6, "Impressora Desligada ou Desconectada"},
                  {-7, "Banco Não Cadastrado no Arquivo BemaFI32.ini"},
                  {-8, "Erro ao Criar ou Gravar no Arquivo Retorno.txt ou Status.txt"},
                  {-18, "Não foi possível abrir arquivo INTPOS.001 !"},
                  {-19, "Parâmetro diferentes !"},
                  {-20, "Transação cancelada pelo Operador !"},
                  {-21, "A Transação não foi aprovada !"},
                  {-22, "Não foi possível terminal a Impressão !"},
                  {-23, "Não foi possível terminal a Operação !"},
                  {-24, "Forma de pagamento não programada."},
                  {-25, "Totalizador não fiscal não programado."},
                  {-26, "Transação já Efetuada !"},
                  {-28, "Não há Informações para serem Impressas !"}};
    std::string texto = "Cod.: " + IntToStr(codigo);
    for (const auto& t : tabela)
        if (t.codigo == codigo) return texto + " - " + t.texto;
    return texto;
}

// ---- the library and the port ----

std::string TDAZaECFBematech::ArquivoConfiguracao() const {
    // PathDLL() is joined to the file name as it stands, so it must already end in a separator.
    // When it is empty the settings file is looked for in the program's folder.
    const std::string pasta = PathDLL();
    return (pasta.empty() ? ProgramFolder::Path() + "/" : pasta) + "BemaFi32.INI";
}

// Writes the settings the library needs to open the same serial port as the driver. It has to run
// before the library reads its file, so EntregaPorta calls it ahead of loading and ReloadINIFile.
void TDAZaECFBematech::GravaConfiguracao(const std::string& Arquivo, const std::string& Destino) {
    const std::string porta = fpDevice ? fpDevice->Porta() : std::string();
    Loga("   Verificando arquivo: " + Arquivo + ", Porta:" + porta + ", Path:" + Destino);
    // Without an owner or a component the model is unknown, and ProtocoloUnico is then written as
    // 0.
    TDAZaECFComponente* componente = fpOwner ? fpOwner->ComponenteECF() : nullptr;
    const bool escECF = componente && componente->Modelo() == ecfEscECF;
    TMemIniFile ini(Arquivo);
    ini.WriteString("Sistema", "Porta", porta);
    ini.WriteString("Sistema", "ControlePorta", "1");
    // An empty folder keeps whatever Path the file already holds.
    if (!Destino.empty()) ini.WriteString("Sistema", "Path", Destino);
    ini.WriteInteger("Sistema", "ProtocoloUnico", escECF ? 1 : 0);
    // The writes above stay in memory until this call; without it the library would read the old
    // port and folder.
    ini.UpdateFile();
}

// Loads the module, fills the function table and checks the version. When it throws, the module
// may be left loaded; OperacaoArquivo catches the error and RetomaPorta then releases it.
void TDAZaECFBematech::CarregaBiblioteca() {
    if (!fsBiblioteca) fsBiblioteca = std::make_unique<Biblioteca>();
    Biblioteca& b = *fsBiblioteca;
    using L = TDAZaECFBiblioteca;
    b.Modulo.Carrega(PathDLL(), "Bemafi32.so",
                     {L::Entrada("Bematech_FI_VersaoDll", b.VersaoDll),
                      L::Entrada("Bematech_FI_ReloadINIFile", b.ReloadINIFile),
                      L::Entrada("Bematech_FI_AbrePortaSerial", b.AbrePortaSerial),
                      L::Entrada("Bematech_FI_FechaPortaSerial", b.FechaPortaSerial),
                      L::Entrada("Bematech_FI_ArquivoMFDPath", b.ArquivoMFDPath),
                      L::Entrada("Bematech_FI_EspelhoMFD", b.EspelhoMFD),
                      L::Entrada("Bematech_FI_GeraRegistrosCAT52MFD", b.GeraRegistrosCAT52MFD),
                      L::Entrada("Bematech_FI_DownloadMFD", b.DownloadMFD),
                      L::Entrada("Bematech_FI_DownloadMF", b.DownloadMF),
                      L::Entrada("Bematech_FI_RelatorioSintegraMFD", b.RelatorioSintegraMFD),
                      L::Entrada("Bematech_FI_GeraRegistrosSpedCompleto", b.GeraRegistrosSpedCompleto)});
    // Ten blanks and a terminator give the library a buffer of known size. The last byte is set to
    // zero again after the call, so that Trim gets a closed string even if all ten positions were
    // written.
    char buffer[11] = "          ";
    // A version call that does not answer 1 skips the comparison, and the load goes on.
    if (b.VersaoDll(buffer) == 1) {
        buffer[10] = '\0';
        const std::string versao = StringReplaceAll(Trim(buffer), ",", ".");
        if (BmComparaVersao(versao, BmkVersaoMinima) < 0)
            throw EDAZaECFErro("A versão de Bemafi32.dll é: " + versao + "\r\nVocê deve atualizar para no mímimo: " +
                               BmkVersaoMinima);
    }
}

// Hands the serial port from the driver to the library. The order matters: the driver lets go of
// the port, the settings are written, the library is loaded and reads them, and the port is opened
// last. An exception at any step is undone by RetomaPorta, called from OperacaoArquivo.
void TDAZaECFBematech::EntregaPorta(const std::string& Destino) {
    Loga("   Desativando DAZaECF");
    Desativar();
    // Leaves some time between the driver closing the port and the library opening it.
    Dorme(300);
    const std::string ini = ArquivoConfiguracao();
    // An existing file is brought up to date here; a missing one is not created at this point but
    // left to the -4 branch below.
    if (std::filesystem::exists(ini)) GravaConfiguracao(ini, Destino);
    CarregaBiblioteca();
    Biblioteca& b = *fsBiblioteca;
    b.ReloadINIFile();
    Loga("   xBematech_FI_AbrePortaSerial");
    int r = b.AbrePortaSerial();
    // -4 means the library found no settings file. Writing the settings creates it, and the
    // opening is tried one more time; a second failure falls through to the error below.
    if (r == -4) {
        Loga("      Erro = -4");
        GravaConfiguracao(ini, Destino);
        Loga("   xBematech_FI_AbrePortaSerial");
        r = b.AbrePortaSerial();
    }
    if (r != 1) throw EDAZaECFErro("Erro em Bematech_FI_AbrePortaSerial\r\n" + MensagemErroBiblioteca(r));
}

// Gives the port back to the driver. It also runs after an EntregaPorta that stopped half way, so
// it allows for a table not yet created and for a close function not yet found.
void TDAZaECFBematech::RetomaPorta(bool Reativar) {
    Loga("   xBematech_FI_FechaPortaSerial");
    if (fsBiblioteca) {
        // The port is closed before Libera, because the function called here lives in the module
        // that Libera unloads.
        if (fsBiblioteca->FechaPortaSerial) fsBiblioteca->FechaPortaSerial();
        fsBiblioteca->Modulo.Libera();
    }
    Loga(std::string("   Ativar DAZa: ") + (Reativar ? "SIM" : "NAO"));
    // Reativar is the state found before the operation, so a driver that was inactive then is not
    // activated by making a file.
    if (Reativar) Ativar();
}

// Frame around the file operations: deletes the old file, hands over the port, runs the library
// calls and takes the port back. The callback runs before this method returns, so callers may
// capture their locals by reference.
void TDAZaECFBematech::OperacaoArquivo(const std::string& NomeArquivo, const std::string& Destino,
                                       const std::function<void()>& chamadas) {
    // Has to be read before EntregaPorta, which deactivates the driver.
    const bool ativo = fpAtivo;
    // Deleting the old file lets ConfereArquivo trust the existence test, since a file left by an
    // earlier run cannot pass for a new one. An empty name skips the deletion, as PafMF_GerarCAT52
    // needs.
    if (!NomeArquivo.empty()) {
        std::error_code erro;
        // With the error code, a file that is missing or cannot be deleted does not raise an
        // exception here.
        std::filesystem::remove(NomeArquivo, erro);
    }
    try {
        EntregaPorta(Destino);
        chamadas();
    } catch (...) {
        // An error while taking the port back is dropped, so that the caller gets the first error,
        // the one that explains the failure. The throw after this block rethrows that one.
        try {
            RetomaPorta(ativo);
        } catch (...) {
        }
        throw;
    }
    // Stands outside the try so that it does not run twice; on this path a failure to take the
    // port back does reach the caller.
    RetomaPorta(ativo);
}

// A file name that names no file (empty, or a folder) is refused before anything is deleted.
void TDAZaECFBematech::ExigeArquivo(const std::string& NomeArquivo) {
    std::error_code erro;
    // The test for an empty name comes first because back() may not be called on an empty string.
    // A path that does not exist yet is not a directory and passes.
    if (Trim(NomeArquivo).empty() || NomeArquivo.back() == '/' || std::filesystem::is_directory(NomeArquivo, erro))
        throw EDAZaECFErro("Nome de arquivo inválido: \"" + NomeArquivo + "\"");
}

// Success is exactly 1; 0 and the negative codes both raise the exception. The suffix lets a
// caller add its own detail, such as the day in PafMF_GerarCAT52.
void TDAZaECFBematech::ConfereResultado(int resultado, const std::string& cabecalho, const std::string& sufixo) {
    if (resultado != 1) throw EDAZaECFErro(cabecalho + "\r\n" + MensagemErroBiblioteca(resultado) + sufixo);
}

// Second check after ConfereResultado, for a call that answered 1 but left no file behind.
void TDAZaECFBematech::ConfereArquivo(const std::string& NomeArquivo, const std::string& cabecalho) {
    if (!std::filesystem::exists(NomeArquivo))
        throw EDAZaECFErro(cabecalho + "\r\nArquivo: \"" + NomeArquivo + "\" não gerado");
}

// ---- the keys and the business of a file ----

struct TDAZaECFBematech::ChavesMFD {
    std::string primeira, segunda;
    // One filled key is enough to take the given pair as it stands, even if the other is empty.
    // With both empty, the pair is derived from the private key supplied through the owner's
    // component, and the constructor throws when there is none.
    ChavesMFD(const std::string& chave1, const std::string& chave2, TDAZaECFDono* dono) {
        if (!chave1.empty() || !chave2.empty()) {
            primeira = chave1;
            segunda = chave2;
            return;
        }
        // The library signs with the program's own key: its modulus and private exponent.
        TDAZaECFComponente* componente = dono ? dono->ComponenteECF() : nullptr;
        std::string pem;
        // Erases the PEM text on leaving the constructor, also when an exception is thrown. The
        // guard is declared after pem, so it is destroyed first, while the text still exists.
        struct Apaga {
            std::string& t;
            ~Apaga() { ApagaChave(t); }
        } apaga{pem};
        if (!componente || !componente->ChavePrivadaEAD(pem))
            throw EDAZaECFErro("As chaves da MFD não foram informadas: a Bemafi32 assina o arquivo com a chave privada "
                               "da assinatura dos arquivos (EAD), que o programa não forneceu (OnPAFGetKeyRSA)");
        ChavesHexadecimaisRSA(pem, 256, primeira, segunda);
    }
    ~ChavesMFD() {
        ApagaChave(primeira);
        ApagaChave(segunda);
    }
    // Without copies, the keys stay in the one object whose destructor erases them.
    ChavesMFD(const ChavesMFD&) = delete;
    ChavesMFD& operator=(const ChavesMFD&) = delete;
};

// Data set on the driver itself comes before the component's. With neither, the result is empty,
// which ArquivoMFD_DLL tests before starting.
TDAZaECFBematechEstabelecimento TDAZaECFBematech::EstabelecimentoEmUso() {
    if (!fsEstabelecimento.Vazio()) return fsEstabelecimento;
    if (TDAZaECFComponente* c = fpOwner ? fpOwner->ComponenteECF() : nullptr) return c->Estabelecimento();
    return fsEstabelecimento;
}

// ---- the operations ----

void TDAZaECFBematech::EspelhoMFD_DLL(TDateTime DataInicial, TDateTime DataFinal, const std::string& NomeArquivo,
                                      TDAZaECFTipoDocumentoSet) {
    ExigeArquivo(NomeArquivo);
    // Keys and Prop() are obtained before OperacaoArquivo, so a missing key stops the work while
    // the old file and the port are still untouched, and Prop() runs before the driver is
    // deactivated.
    const ChavesMFD chaves(fsChave1, fsChave2, fpOwner);
    const std::string prop = Prop();
    OperacaoArquivo(NomeArquivo, BmPastaDe(NomeArquivo), [&] {
        // "D" marks the two limits as dates. The temporary strings behind the c_str() calls live
        // until the whole call has returned.
        ConfereResultado(fsBiblioteca->EspelhoMFD(NomeArquivo.c_str(), BmData(DataInicial).c_str(),
                                                  BmData(DataFinal).c_str(), "D", prop.c_str(),
                                                  chaves.primeira.c_str(), chaves.segunda.c_str()),
                         "Erro ao executar Bematech_FI_EspelhoMFD.");
        ConfereArquivo(NomeArquivo, "Erro na execução de Bematech_FI_EspelhoMFD.");
    });
}

// Same course as the form by dates, but with "C" and the COO numbers as six-digit fields for the
// limits.
void TDAZaECFBematech::EspelhoMFD_DLL(int COOInicial, int COOFinal, const std::string& NomeArquivo,
                                      TDAZaECFTipoDocumentoSet) {
    ExigeArquivo(NomeArquivo);
    const ChavesMFD chaves(fsChave1, fsChave2, fpOwner);
    const std::string prop = Prop();
    OperacaoArquivo(NomeArquivo, BmPastaDe(NomeArquivo), [&] {
        ConfereResultado(fsBiblioteca->EspelhoMFD(NomeArquivo.c_str(), CampoNumerico(COOInicial, 6).c_str(),
                                                  CampoNumerico(COOFinal, 6).c_str(), "C", prop.c_str(),
                                                  chaves.primeira.c_str(), chaves.segunda.c_str()),
                         "Erro ao executar Bematech_FI_EspelhoMFD.");
        ConfereArquivo(NomeArquivo, "Erro na execução de Bematech_FI_EspelhoMFD.");
    });
}

// Three library functions serve this method: one for finSintegra, one for finSPED and
// ArquivoMFDPath for the remaining purposes. The refusals placed before OperacaoArquivo leave the
// old file and the port as they were.
void TDAZaECFBematech::ArquivoMFD_DLL(TDateTime DataInicial, TDateTime DataFinal, const std::string& NomeArquivo,
                                      TDAZaECFTipoDocumentoSet, TDAZaECFFinalizaArqMFD Finalidade) {
    ExigeArquivo(NomeArquivo);
    // No library function makes these files by dates: refused rather than an empty success.
    if (Finalidade == finNFP || Finalidade == finNFPTDM)
        throw EDAZaECFErro(std::string("Arquivo da finalidade ") + BmNomeFinalidade(Finalidade) +
                           " não pode ser gerado por datas nesta impressora");
    const bool empresa = Finalidade == finSintegra || Finalidade == finSPED;
    const TDAZaECFBematechEstabelecimento e = EstabelecimentoEmUso();
    if (empresa && e.Vazio()) throw EDAZaECFErro("Dados do estabelecimento não informados");
    // Only the library's MFD files are signed with the keys.
    std::unique_ptr<ChavesMFD> chaves;
    // Stays null for finSintegra and finSPED; the branch that reads it below is the one those two
    // do not enter.
    if (!empresa) chaves = std::make_unique<ChavesMFD>(fsChave1, fsChave2, fpOwner);
    const std::string prop = Prop();
    const std::string inicio = BmData(DataInicial), fim = BmData(DataFinal);
    OperacaoArquivo(NomeArquivo, BmPastaDe(NomeArquivo), [&] {
        Biblioteca& b = *fsBiblioteca;
        if (Finalidade == finSintegra) {
            const DateParts p1 = DecodeDateTime(DataInicial), p2 = DecodeDateTime(DataFinal);
            // The report takes one month and year, not two dates: 01/03 to 31/03 passes, 28/02 to
            // 01/03 is refused. Being thrown inside the callback, the error still leads to the
            // port being taken back.
            if (p1.Month != p2.Month || p1.Year != p2.Year) throw EDAZaECFErro("Permitido somente o período de um mês.");
            // The company's texts in the library's 8-bit code page.
            std::vector<std::string> t;
            // The order of this list fixes the indexes t[0] to t[9] used in the call below, so
            // both have to be changed together.
            for (const std::string* campo : {&e.RazaoSocial, &e.Endereco, &e.Numero, &e.Complemento, &e.Bairro,
                                             &e.Cidade, &e.CEP, &e.Telefone, &e.Fax, &e.Contato})
                t.push_back(ToCodePage(*campo, "CP1252"));
            // Month and year come from the first date; its day is not passed on.
            ConfereResultado(
                b.RelatorioSintegraMFD(63, NomeArquivo.c_str(), FormatDateTime("mm", DataInicial).c_str(),
                                       FormatDateTime("yyyy", DataInicial).c_str(), t[0].c_str(), t[1].c_str(),
                                       t[2].c_str(), t[3].c_str(), t[4].c_str(), t[5].c_str(), t[6].c_str(),
                                       t[7].c_str(), t[8].c_str(), t[9].c_str()),
                "Erro ao executar xBematech_FI_RelatorioSintegraMFD.");
            ConfereArquivo(NomeArquivo, "Erro na execução de xBematech_FI_RelatorioSintegraMFD.");
        } else if (Finalidade == finSPED) {
            ConfereResultado(b.GeraRegistrosSpedCompleto(0, NomeArquivo.c_str(), inicio.c_str(), fim.c_str(), "T",
                                                         "5102", " ", "00,00", "00,00",
                                                         ToCodePage(e.RazaoSocial, "CP1252").c_str(),
                                                         e.CodigoMunicipio.c_str()),
                             "Erro ao executar xBematech_FI_GeraRegistrosSpedCompleto.");
            ConfereArquivo(NomeArquivo, "Erro na execução de xBematech_FI_GeraRegistrosSpedCompleto.");
        } else {
            // Reached by finMF, finMFD, finTDM, finRZ and finRFD, which BmTipoGeracao turns into
            // 0, 1, 2, 3 and 4.
            ConfereResultado(b.ArquivoMFDPath(nullptr, NomeArquivo.c_str(), inicio.c_str(), fim.c_str(), "D",
                                              prop.c_str(), BmTipoGeracao(Finalidade), chaves->primeira.c_str(),
                                              chaves->segunda.c_str(), 1),
                             "Erro ao executar xBematech_FI_ArquivoMFDPath.");
            ConfereArquivo(NomeArquivo, "Erro na execução de xBematech_FI_ArquivoMFDPath.");
        }
    });
}

void TDAZaECFBematech::ArquivoMFD_DLL(int ContInicial, int ContFinal, const std::string& NomeArquivo,
                                      TDAZaECFTipoDocumentoSet, TDAZaECFFinalizaArqMFD Finalidade,
                                      TDAZaECFTipoContador TipoContador) {
    ExigeArquivo(NomeArquivo);
    const ChavesMFD chaves(fsChave1, fsChave2, fpOwner);
    const std::string prop = Prop();
    // The counter decides both the width and the letter sent: a CRZ goes with four digits and "Z",
    // any other counter with six digits and "C".
    const int digitos = TipoContador == tpcCRZ ? 4 : 6;
    const std::string inicio = CampoNumerico(ContInicial, digitos), fim = CampoNumerico(ContFinal, digitos);
    const char* tipo = TipoContador == tpcCRZ ? "Z" : "C";
    OperacaoArquivo(NomeArquivo, BmPastaDe(NomeArquivo), [&] {
        ConfereResultado(fsBiblioteca->ArquivoMFDPath(nullptr, NomeArquivo.c_str(), inicio.c_str(), fim.c_str(), tipo,
                                                      prop.c_str(), BmTipoGeracao(Finalidade), chaves.primeira.c_str(),
                                                      chaves.segunda.c_str(), 1),
                         "Erro ao executar xBematech_FI_ArquivoMFDPath.");
        ConfereArquivo(NomeArquivo, "Erro na execução de xBematech_FI_ArquivoMFDPath.");
    });
}

// Needs no keys and no Prop(); success rests on the library's answer alone.
void TDAZaECFBematech::ArquivoMF_Binario_DLL(const std::string& NomeArquivo) {
    ExigeArquivo(NomeArquivo);
    OperacaoArquivo(NomeArquivo, BmPastaDe(NomeArquivo), [&] {
        Loga("   xBematech_FI_DownloadMF");
        ConfereResultado(fsBiblioteca->DownloadMF(NomeArquivo.c_str()), "Erro ao executar xBematech_FI_ArquivoMF.");
    });
}

void TDAZaECFBematech::ArquivoMFD_Binario_DLL(TDAZaECFTipoDownloadMFD Tipo, const std::string& NomeArquivo,
                                              const std::string& StrInicial, const std::string& StrFinal) {
    ExigeArquivo(NomeArquivo);
    const std::string prop = Prop();
    // The limits are passed on as the caller wrote them, so their form must suit this type: with
    // "1", PafMF_GerarCAT52 sends dates as dd/mm/yyyy.
    const char* tipo = Tipo == tdmfdData ? "1" : Tipo == tdmfdCOO ? "2" : "0";
    OperacaoArquivo(NomeArquivo, BmPastaDe(NomeArquivo), [&] {
        Loga("   xBematech_FI_DownloadMFD");
        ConfereResultado(fsBiblioteca->DownloadMFD(NomeArquivo.c_str(), tipo, StrInicial.c_str(), StrFinal.c_str(),
                                                   prop.c_str()),
                         "Erro ao executar xBematech_FI_ArquivoMFD.");
    });
}

void TDAZaECFBematech::PafMF_GerarCAT52(TDateTime DataInicial, TDateTime DataFinal, const std::string& DirArquivos,
                                        const std::string&) {
    std::string pasta = DirArquivos;
    // The closing slash is needed twice: to join the download's name and for the Path written to
    // the settings file.
    if (pasta.empty() || pasta.back() != '/') pasta += '/';
    const std::string download = pasta + "download.mfd";
    const std::string prop = Prop();
    // There is no single result file, so the empty name tells OperacaoArquivo to delete nothing.
    OperacaoArquivo("", pasta, [&] {
        Biblioteca& b = *fsBiblioteca;
        ConfereResultado(b.DownloadMFD(download.c_str(), "1", BmData(DataInicial).c_str(), BmData(DataFinal).c_str(),
                                       prop.c_str()),
                         "Erro ao executar xBematech_FI_DownloadMFD.");
        // The memory is downloaded once and then read for each day, both ends included: 1 to 3
        // March makes three calls. The first day that fails ends the loop and is named in the
        // message.
        for (TDateTime dia = DataInicial; !(dia > DataFinal); dia = dia + 1.0) {
            const std::string d = BmData(dia);
            ConfereResultado(b.GeraRegistrosCAT52MFD(download.c_str(), d.c_str()),
                             "Erro ao executar xBematech_FI_GeraRegistrosCAT52MFD.",
                             "\r\nPara a data de: \"" + d + "\"");
        }
    });
}

}  // namespace vantre
