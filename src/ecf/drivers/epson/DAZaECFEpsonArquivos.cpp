// The Epson driver's memory readings (printed or as lines), the files made through the maker's
// library, the cheque with its positions file, the CMC7 reading and the print tags.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "base/FileUtils.h"
#include "base/Format.h"
#include "base/Text.h"
#include "base/TextUtils.h"
#include "devices/DAZaDevice.h"
#include "ecf/DAZaECFMarcasKit.h"
#include "ecf/drivers/epson/DAZaECFEpsonInterno.h"

namespace vantre {


namespace {

// Day first with no separators: 5 March 2024 becomes "05032024", the form the printer commands and
// the library calls below take.
std::string Data8Epson(TDateTime d) { return FormatDateTime("ddmmyyyy", d); }

// Keeps the trailing separator, so a name can be appended directly: "/tmp/a.txt" gives "/tmp/". A
// bare file name gives an empty string, and what is appended then stays relative to the current
// folder.
std::string PastaDeEpson(const std::string& arquivo) {
    const size_t p = arquivo.find_last_of("/\\");
    return p == std::string::npos ? std::string() : arquivo.substr(0, p + 1);
}

// The error_code overload does not throw; a path that cannot be examined counts as absent.
bool ExisteEpson(const std::string& arquivo) {
    std::error_code ec;
    return std::filesystem::exists(arquivo, ec);
}

}  // namespace

// ---- readings ----

void TDAZaECFEpson::LeituraMemoriaFiscal(int ReducaoInicial, int ReducaoFinal, bool Simplificada) {
    // The extension combines two choices: 2 is added for the simplified reading and 1 for a range
    // of dates, so 0002 is simplified by reductions and 0001 is full by dates. The four parameters
    // are positional, so the pair that does not apply is sent empty, not left out.
    Comando("0910", Simplificada ? "0002" : "0000");
    fsEpsonComando->AddParamInteger(ReducaoInicial);
    fsEpsonComando->AddParamInteger(ReducaoFinal);
    fsEpsonComando->AddParamString("");
    fsEpsonComando->AddParamString("");
    Envia();
    LimpaCache(true);
}

// Same command as the reading by reductions, with the first pair of parameters empty and the dates
// in the second.
void TDAZaECFEpson::LeituraMemoriaFiscal(TDateTime DataInicial, TDateTime DataFinal, bool Simplificada) {
    Comando("0910", Simplificada ? "0003" : "0001");
    fsEpsonComando->AddParamString("");
    fsEpsonComando->AddParamString("");
    fsEpsonComando->AddParamString(Data8Epson(DataInicial));
    fsEpsonComando->AddParamString(Data8Epson(DataFinal));
    Envia();
    LimpaCache(true);
}

// Reads a report in blocks: extPrimeiro asks for the first, extProximo for each later one. It
// stops at a block flagged "S", at a reply with fewer than two fields, or when asking for the next
// block fails. With flagNoUltimo the flag is the last field and those before it are lines;
// otherwise the flag is field 1 and the lines start at primeiroCampo.
void TDAZaECFEpson::LeituraSerial(const std::string& codigo, const std::string& extPrimeiro,
                                  const std::string& extProximo, size_t primeiroCampo, bool flagNoUltimo,
                                  std::vector<std::string>& Linhas, const std::function<void()>& params) {
    Comando(codigo, extPrimeiro);
    // Starting a command clears its parameters, so the callback must run after every Comando and
    // before its Envia, here and in the loop.
    params();
    Envia();
    Dorme(200);
    // Cleared only once the first exchange has succeeded; if that one raises, the caller's list is
    // untouched.
    Linhas.clear();
    TLeituraEmBlocosECF leitura(*this);
    for (bool primeiro = true;; primeiro = false) {
        const std::vector<std::string> p = fsEpsonResposta->Params();
        // The block's data (each reply carries its own command's sequence number).
        if (!primeiro) {
            // Every block after the first is handed over as one text, each field followed by a
            // bar: fields "A" and "N" become "A|N|".
            std::string dados;
            for (const std::string& c : p) dados += c + '|';
            leitura.Recebeu(dados);
        }
        // Also protects the accesses below: past this point p[1] exists and p.end() - 1 is a valid
        // position.
        if (p.size() <= 1) break;
        if (flagNoUltimo) {
            // Fields "L1", "L2", "N" add two lines and go on; with "S" in the last place the same
            // two lines are added and the reading ends.
            Linhas.insert(Linhas.end(), p.begin(), p.end() - 1);
            if (p.back() == "S") break;
        } else {
            // A reply of exactly primeiroCampo fields carries no lines; the test keeps the start
            // iterator within the vector.
            if (p.size() > primeiroCampo) Linhas.insert(Linhas.end(), p.begin() + long(primeiroCampo), p.end());
            if (p[1] == "S") break;
        }
        try {
            Comando(codigo, extProximo);
            params();
            Envia();
        } catch (const Exception&) {
            // An error while asking for a later block ends the reading with the lines gathered so
            // far, whereas an error on the first block reaches the caller.
            break;
        }
    }
}

void TDAZaECFEpson::LeituraMemoriaFiscalSerial(int ReducaoInicial, int ReducaoFinal, std::vector<std::string>& Linhas,
                                               bool Simplificada) {
    // The extensions build on those of the printed reading: 8 is added for the first block and 12
    // for the following ones, so simplified by reductions (2) becomes 000A and then 000E.
    LeituraSerial("0910", Simplificada ? "000A" : "0008", Simplificada ? "000E" : "000C", 0, true, Linhas, [&] {
        fsEpsonComando->AddParamInteger(ReducaoInicial);
        fsEpsonComando->AddParamInteger(ReducaoFinal);
        fsEpsonComando->AddParamString("");
        fsEpsonComando->AddParamString("");
    });
}

void TDAZaECFEpson::LeituraMemoriaFiscalSerial(TDateTime DataInicial, TDateTime DataFinal,
                                               std::vector<std::string>& Linhas, bool Simplificada) {
    // Built as for reductions, with 1 more for dates: the full reading uses 0009 and then 000D.
    LeituraSerial("0910", Simplificada ? "000B" : "0009", Simplificada ? "000F" : "000D", 0, true, Linhas, [&] {
        fsEpsonComando->AddParamString("");
        fsEpsonComando->AddParamString("");
        fsEpsonComando->AddParamString(Data8Epson(DataInicial));
        fsEpsonComando->AddParamString(Data8Epson(DataFinal));
    });
}

void TDAZaECFEpson::LeituraXSerial(std::vector<std::string>& Linhas) {
    // Here the flag is field 1 and the lines begin at field 2; field 0 is not passed on. The
    // command takes no parameters, hence the empty callback.
    LeituraSerial("0802", "0001", "0003", 2, false, Linhas, [] {});
}

// ---- the library's files ----

int TDAZaECFEpson::DocumentosDLL(TDAZaECFTipoDocumentoSet Documentos) {
    // docTodos counts only when it stands alone: an empty set or docTodos by itself selects
    // everything (FFFFh), but docTodos together with docCF selects just docCF.
    TDAZaECFTipoDocumentoSet outros = Documentos;
    outros.Exclui(docTodos);
    if (outros.Vazio()) return 0xFFFF;
    static const std::pair<TDAZaECFTipoDocumento, int> kMascaras[] = {
        {docCF, 0x01},  {docRZ, 0x02},  {docLMF, 0x04}, {docLX, 0x08},
        {docRG, 0x10},  {docCCD, 0x20}, {docCNF, 0x40}, {docCNFCancelamento, 0x80}};
    int m = 0;
    // Each type has its own bit, so adding equals combining: docCF and docLX give 01h + 08h = 09h.
    // A type missing from the table adds nothing.
    for (const auto& [tipo, bit] : kMascaras)
        if (Documentos.Contem(tipo)) m += bit;
    return m;
}

// finSintegra and finSPED both fall into type 3; OpcoesArquivoDLL is what tells them apart, so the
// two functions must be passed the same purpose.
int TDAZaECFEpson::TipoArquivoDLL(TDAZaECFFinalizaArqMFD Finalidade) {
    switch (Finalidade) {
        case finMF: return 1;
        case finMFD:
        case finNFP: return 2;
        case finNFPTDM: return 11;
        default: return 3;
    }
}

int TDAZaECFEpson::OpcoesArquivoDLL(TDAZaECFFinalizaArqMFD Finalidade) {
    switch (Finalidade) {
        case finSintegra: return 127;
        case finSPED: return 256;
        default: return 0;
    }
}

// Doubles the backslashes for the library. A path that already holds a doubled one is returned as
// it is, so applying this twice does not double them again. Use the result only in library calls;
// file checks here need the original path.
std::string TDAZaECFEpson::AjustaCaminhoDLL(const std::string& Caminho) {
    if (Caminho.find('\\') == std::string::npos || Caminho.find("\\\\") != std::string::npos) return Caminho;
    return StringReplaceAll(Caminho, "\\", "\\\\");
}

// Runs the library's text extraction and copies its output to NomeArquivo. tipoFaixa tells how to
// read inicio and fim: 0 for dates, 1 for four-digit counters, 2 for six-digit COO numbers.
// espelho picks which output file is expected; porData only changes the quoting in one error
// message.
void TDAZaECFEpson::ArquivoTextoDLL(const std::string& inicio, const std::string& fim, int tipoFaixa, int mascara,
                                    int tipoArquivo, int opcoes, const std::string& NomeArquivo, bool espelho,
                                    bool porData) {
    // Loaded before old outputs are deleted, so a library that fails to load leaves the folder as
    // it was.
    FuncoesDLL& f = DLL();
    const std::string pasta = PastaDeEpson(NomeArquivo);
    // The library receives only this prefix and completes the file name itself, which is why the
    // output is looked for below under a suffix.
    const std::string prefixo = pasta + "DAZa";
    // What an earlier call left behind must not pass for this call's output.
    std::error_code ec;
    // An empty folder name means the current one. A folder that cannot be opened gives an empty
    // loop, not an exception.
    for (const auto& e : std::filesystem::directory_iterator(pasta.empty() ? "." : pasta, ec)) {
        const std::string nome = e.path().filename().string();
        // Matches "DAZa_", any three characters and ".txt", which is 5 + 3 + 4 = 12 characters;
        // DAZa_ESP.txt and DAZa_CTP.txt both fit.
        if (nome.size() == 12 && nome.compare(0, 5, "DAZa_") == 0 && nome.compare(8, 4, ".txt") == 0) {
            std::error_code erro;
            // remove also returns false for a file that is already gone, so only a false result
            // with an error set is raised.
            if (!std::filesystem::remove(e.path(), erro) && erro)
                throw EDAZaECFErro("Erro ao apagar o arquivo: " + e.path().string() + "\r\n" + erro.message());
        }
    }
    // Read before AbrePortaDLL so that FechaPortaDLL can be told whether the driver was active
    // when the call began.
    const bool estavaAtivo = fpAtivo;
    try {
        AbrePortaDLL();
        GravaLog("   xEPSON_Obter_Dados_MF_MFD");
        const int r = f.Obter_Dados_MF_MFD(inicio.c_str(), fim.c_str(), tipoFaixa, mascara, tipoArquivo, opcoes,
                                           AjustaCaminhoDLL(prefixo).c_str());
        if (r != 0) throw EDAZaECFErro("Erro ao executar EPSON_Obter_Dados_MF_MFD.\r\nCod.: " + IntToStr(r));
    } catch (...) {
        // Catches everything, so the port is closed on every failure path before the original
        // exception goes on.
        FechaPortaDLL(estavaAtivo);
        throw;
    }
    FechaPortaDLL(estavaAtivo);
    // These suffixes must match the names the library writes; the mirror ends in _ESP and the
    // other files in _CTP.
    const std::string saida = prefixo + (espelho ? "_ESP.txt" : "_CTP.txt");
    // A zero return code alone is not taken as success: the file must exist too.
    if (!ExisteEpson(saida))
        throw EDAZaECFErro("Erro na execução de EPSON_Obter_Dados_MF_MFD.\r\nArquivo: " +
                           (porData ? saida : "\"" + saida + "\"") + " não gerado");
    try {
        CopiaArquivo(saida, NomeArquivo);
    } catch (const EInOutError&) {
        throw EDAZaECFErro("Erro ao copiar: \r\n" + saida + "\r\npara\r\n" + NomeArquivo);
    }
}

void TDAZaECFEpson::EspelhoMFD_DLL(TDateTime DataInicial, TDateTime DataFinal, const std::string& NomeArquivo,
                                   TDAZaECFTipoDocumentoSet Documentos) {
    ArquivoTextoDLL(Data8Epson(DataInicial), Data8Epson(DataFinal), 0, DocumentosDLL(Documentos), 0, 0, NomeArquivo, true,
                    true);
}

void TDAZaECFEpson::EspelhoMFD_DLL(int COOInicial, int COOFinal, const std::string& NomeArquivo,
                                   TDAZaECFTipoDocumentoSet Documentos) {
    // Range kind 2 with both COO numbers as fields of width 6.
    ArquivoTextoDLL(CampoNumerico(COOInicial, 6), CampoNumerico(COOFinal, 6), 2, DocumentosDLL(Documentos), 0, 0,
                    NomeArquivo, true, false);
}

void TDAZaECFEpson::ArquivoMFD_DLL(TDateTime DataInicial, TDateTime DataFinal, const std::string& NomeArquivo,
                                   TDAZaECFTipoDocumentoSet, TDAZaECFFinalizaArqMFD Finalidade) {
    // The document set is not used for these files, and the mask goes as 0; the purpose decides
    // the type and the options.
    ArquivoTextoDLL(Data8Epson(DataInicial), Data8Epson(DataFinal), 0, 0, TipoArquivoDLL(Finalidade),
                    OpcoesArquivoDLL(Finalidade), NomeArquivo, false, true);
}

void TDAZaECFEpson::ArquivoMFD_DLL(int ContInicial, int ContFinal, const std::string& NomeArquivo,
                                   TDAZaECFTipoDocumentoSet, TDAZaECFFinalizaArqMFD Finalidade,
                                   TDAZaECFTipoContador TipoContador) {
    // COO ranges are refused before the library or any file is touched; other counters go as range
    // kind 1 with width 4.
    if (TipoContador == tpcCOO) throw EDAZaECFErro("Função não suportada pelo modelo de ECF utilizado");
    ArquivoTextoDLL(CampoNumerico(ContInicial, 4), CampoNumerico(ContFinal, 4), 1, 0, TipoArquivoDLL(Finalidade),
                    OpcoesArquivoDLL(Finalidade), NomeArquivo, false, false);
}

// Wraps a library call between opening and closing its port, restoring the driver's earlier state
// on success and on failure. The call runs before this returns, so callers may capture locals by
// reference. nome serves only the log and the error text.
void TDAZaECFEpson::ChamadaBinariaDLL(const std::string& nome, const std::function<int()>& chamada) {
    const bool estavaAtivo = fpAtivo;
    try {
        AbrePortaDLL();
        GravaLog("   x" + nome);
        const int r = chamada();
        if (r != 0) throw EDAZaECFErro("Erro ao executar " + nome + ".\r\nCod.: " + IntToStr(r));
    } catch (...) {
        FechaPortaDLL(estavaAtivo);
        throw;
    }
    FechaPortaDLL(estavaAtivo);
}

void TDAZaECFEpson::ArquivoMF_Binario_DLL(const std::string& NomeArquivo) {
    FuncoesDLL& f = DLL();
    std::error_code ec;
    // Removed beforehand because the final check looks only at whether the file exists.
    std::filesystem::remove(NomeArquivo, ec);
    const std::string arquivo = AjustaCaminhoDLL(NomeArquivo);
    ChamadaBinariaDLL("EPSON_Obter_Arquivo_Binario_MF", [&] { return f.Obter_Arquivo_Binario_MF(arquivo.c_str()); });
    if (!ExisteEpson(NomeArquivo))
        throw EDAZaECFErro("Erro na execução de EPSON_Obter_Arquivo_Binario_MF.\r\nArquivo: \"" + NomeArquivo +
                           "\" não gerado");
}

void TDAZaECFEpson::ArquivoMFD_Binario_DLL(TDAZaECFTipoDownloadMFD Tipo, const std::string& NomeArquivo,
                                           const std::string& StrInicial, const std::string& StrFinal) {
    FuncoesDLL& f = DLL();
    std::error_code ec;
    std::filesystem::remove(NomeArquivo, ec);
    const std::string arquivo = AjustaCaminhoDLL(NomeArquivo);
    // The total download takes no range. Other kinds pass StrInicial and StrFinal with range kind
    // 0 for dates or 2 otherwise, the same numbers ArquivoTextoDLL uses.
    if (Tipo == tdmfdTotal) {
        ChamadaBinariaDLL("EPSON_Obter_Arquivo_Binario_MFD",
                          [&] { return f.Obter_Arquivo_Binario_MFD(arquivo.c_str()); });
    } else {
        // The ranged call needs a second output path, so MF.bin is placed beside the target; it is
        // left there and only the target is checked afterwards.
        const std::string mf = AjustaCaminhoDLL(PastaDeEpson(NomeArquivo) + "MF.bin");
        ChamadaBinariaDLL("EPSON_Obter_Arquivos_Binarios", [&] {
            return f.Obter_Arquivos_Binarios(StrInicial.c_str(), StrFinal.c_str(), Tipo == tdmfdData ? 0 : 2,
                                             mf.c_str(), arquivo.c_str());
        });
    }
    if (!ExisteEpson(NomeArquivo))
        throw EDAZaECFErro("Erro na execução de EPSON_Obter_Arquivo_Binario_MFD.\r\nArquivo: \"" + NomeArquivo +
                           "\" não gerado");
}

// ---- cheque ----

namespace {

// One named slice of the position text. Each slice starts where the one before it ends, so
// changing a size means shifting every later start. The last ends at 39 + 3 = 42, leaving the
// final three of the 45 characters without a name.
struct TCampoChequeEpson {
    const char* Nome;
    size_t Inicio, Tamanho;
};
constexpr TCampoChequeEpson kCamposChequeEpson[] = {
    {"tox", 0, 3},   {"toy", 3, 3},   {"citx", 6, 3},  {"city", 9, 3},  {"daof", 12, 2},
    {"moof", 14, 2}, {"yoff", 16, 2}, {"addx", 18, 3}, {"addy", 21, 3}, {"valx", 24, 3},
    {"valy", 27, 3}, {"fexx", 30, 3}, {"fexy", 33, 3}, {"sex", 36, 3},  {"sey", 39, 3}};
// The order here is the order of the parameters on the wire, not that of the position text; the
// same holds for the EE1A list.
constexpr const char* kEE18Epson[] = {"valx", "valy", "fexx", "fexy", "sex", "sey"};
constexpr const char* kEE1AEpson[] = {"tox", "toy", "citx", "city", "daof", "moof", "yoff", "addx", "addy"};
// Values in the order of the slices. Without commas they fill 42 characters, so tox is 840, daof
// is 14 and valx is 240.
const char kPosicaoPadraoEpson[] = "840,290,500,330,14,19,37,840,476,240,150,840,205,840,247";

template <size_t N>
std::string JuntosEpson(const TPosicaoCheque& p, const char* const (&nomes)[N]) {
    // Joined by FS (1Ch) between fields; the default positions give 240, 150, 840, 205, 840, 247
    // for EE18.
    std::string r;
    for (const char* n : nomes) {
        if (!r.empty()) r += '\x1C';
        r += p.Campo(n);
    }
    return r;
}

}  // namespace

// An unknown name gives an empty string. Posicao is public and must keep its full length, since
// substr throws when a slice starts past the end.
std::string TPosicaoCheque::Campo(const char* nome) const {
    for (const TCampoChequeEpson& c : kCamposChequeEpson)
        if (std::string(nome) == c.Nome) return Posicao.substr(c.Inicio, c.Tamanho);
    return {};
}

std::string TPosicaoCheque::getEE18() const { return JuntosEpson(*this, kEE18Epson); }
std::string TPosicaoCheque::getEE1A() const { return JuntosEpson(*this, kEE1AEpson); }

// Looks for the bank's line, then for line "000", then falls back to the built-in positions. The
// file is read again on every call, so edits take effect at once.
TPosicaoCheque TDAZaECFEpson::PosicaoChequeBanco(const std::string& Banco) const {
    std::vector<std::pair<std::string, std::string>> linhas;
    std::ifstream in(fsArquivoPosCheque);
    std::string linha;
    // A file that cannot be opened skips the loop, which leads to the built-in positions.
    while (in && std::getline(in, linha)) {
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        const size_t igual = linha.find('=');
        // Lines without an equals sign are ignored; the others split at the first one, and names
        // are compared without trimming.
        if (igual == std::string::npos) continue;
        linhas.emplace_back(linha.substr(0, igual), linha.substr(igual + 1));
    }
    // The first line with the name wins over later duplicates, and an empty value counts the same
    // as no line.
    auto valor = [&](const std::string& nome) -> std::string {
        for (const auto& [n, v] : linhas)
            if (n == nome) return v;
        return {};
    };
    std::string banco = Trim(Banco);
    // Brings the code to exactly three characters: "1" becomes "001" and "341-7" becomes "341".
    if (banco.size() < 3) banco = std::string(3 - banco.size(), '0') + banco;
    banco = banco.substr(0, 3);
    std::string v = valor(banco);
    if (v.empty()) v = valor("000");
    if (v.empty()) v = kPosicaoPadraoEpson;
    // Commas are optional in the file; any other separator would stay and shift the slices after
    // it.
    v = RemoveCaractere(',', v);
    TPosicaoCheque p;
    // Writes over the 45 blanks without changing the length: a short value leaves trailing spaces,
    // a longer one is cut.
    p.Posicao.replace(0, std::min<size_t>(v.size(), 45), v.substr(0, 45));
    return p;
}

void TDAZaECFEpson::ImprimeCheque(const std::string& Banco, double Valor, const std::string& Favorecido,
                                  const std::string& Cidade, TDateTime Data, const std::string& Observacao) {
    // Returns without an error on a printer that lacks the function; callers can ask
    // ImprimeChequeDisponivel first.
    if (!fsImprimeCheque) return;
    ParamValorEpson(Valor, fpDecimaisPreco, kCampoCheque);  // before the cheque's layout goes
    const TPosicaoCheque p = PosicaoChequeBanco(Banco);
    Comando("0502");
    Envia();
    Comando("EE18", "0000");
    fsEpsonComando->AddParamString("01");
    for (const char* n : kEE18Epson) fsEpsonComando->AddParamString(p.Campo(n));
    Envia();
    Comando("EE1A", "0001");
    fsEpsonComando->AddParamString("01");
    for (const char* n : kEE1AEpson) fsEpsonComando->AddParamString(p.Campo(n));
    Envia();
    Comando("EE10", "0000");
    fsEpsonComando->AddParamString("01");
    fsEpsonComando->AddParamDouble(Valor, fpDecimaisPreco, kCampoCheque);
    // The name and the city are cut to 40 and 30 bytes; the observation goes whole.
    fsEpsonComando->AddParamString(Favorecido.substr(0, 40));
    fsEpsonComando->AddParamString(Cidade.substr(0, 30));
    fsEpsonComando->AddParamString(Observacao);
    fsEpsonComando->AddParamString("");
    fsEpsonComando->AddParamDateTime(Data, 'D');
    Envia();
    Dorme(300);
    Comando("0001");
    Envia();
    // The printer keeps the cheque while it prints it; the wait ends at a deadline.
    const TDateTime limite = SomaSegundos(Agora(), fsLimiteEsperaMs / 1000.0);
    // Goes on while bit 9 is set and bit 10 clear, that is, while status AND 600h equals 200h. It
    // tests the latest reply, so a status command must come before the loop and at the end of each
    // round.
    while (StatusBit(fsEpsonResposta->StatusPrinter(), 9) && !StatusBit(fsEpsonResposta->StatusPrinter(), 10)) {
        if (Agora() > limite) throw EDAZaECFTimeOut("Impressora " + ModeloStr() + " não concluiu a impressão do cheque");
        Dorme(300);
        Comando("0001");
        Envia();
        // A second way out: both fiscal bits 5 and 6 clear ends the wait whatever the printer
        // status says.
        const int fiscal = fsEpsonResposta->StatusFiscal();
        if (!StatusBit(fiscal, 5) && !StatusBit(fiscal, 6)) break;
    }
}

void TDAZaECFEpson::CancelaImpressaoCheque() {
    if (!fsImprimeCheque) return;
    Comando("EE12");
    Envia();
    LimpaCache(true);
}

bool TDAZaECFEpson::ChequePronto() {
    Comando("0001");
    Envia();
    // Both bits are required: a status of 60h is ready, 40h alone is not.
    const int s = fsEpsonResposta->StatusPrinter();
    return StatusBit(s, 6) && StatusBit(s, 5);
}

// Starts the reading, polls until it is over, fetches the text and then sends 0722. Without CMC7
// support it returns an empty string and sends nothing.
std::string TDAZaECFEpson::LeituraCMC7() {
    if (!fsLeituraCMC7) return {};
    Comando("0721");
    fsEpsonComando->AddParamInteger(1);
    fsEpsonComando->AddParamString("N");
    fsEpsonComando->AddParamString("N");
    Envia();
    Comando("0001");
    Envia();
    // The limit is in milliseconds; dividing by 1000.0 keeps fractions, so 1500 gives 1.5 seconds.
    const TDateTime limite = SomaSegundos(Agora(), fsLimiteEsperaMs / 1000.0);
    // Unlike the cheque, this waits while bits 9 and 10 are both set (600h); bit 4 set also ends
    // it.
    while (StatusBit(fsEpsonResposta->StatusPrinter(), 9) && StatusBit(fsEpsonResposta->StatusPrinter(), 10)) {
        if (Agora() > limite) throw EDAZaECFTimeOut("Impressora " + ModeloStr() + " não concluiu a leitura do CMC7");
        Comando("0001");
        Envia();
        if (StatusBit(fsEpsonResposta->StatusPrinter(), 4)) break;
    }
    Comando("0724");
    Envia();
    // Copied before 0722 is sent, because that command's reply replaces the one Campo refers to.
    const std::string r = Campo(0);
    Comando("0722");
    Envia();
    return r;
}

// ---- print tags ----

namespace {

struct TAtributosEpsonX {
    bool Expandido = false, Negrito = false, Sublinhado = false;
};
// A function-local static, built on first use: one set of switches serves every driver that calls
// these functions, so an attribute left open carries over until it is closed or ZeraAtributosEpson
// runs.
TAtributosEpsonX& AtributosEpson() {
    static TAtributosEpsonX a;
    return a;
}

struct TTipoBarraEpsonX {
    const char* Tag;
    char Tipo;
};
constexpr TTipoBarraEpsonX kTiposBarraEpson[] = {{"<ean8>", 'D'},   {"<ean13>", 'C'},   {"<inter>", 'F'},
                                           {"<code39>", 'E'}, {"<code93>", 'H'},  {"<code128>", 'I'},
                                           {"<upca>", 'A'},   {"<codabar>", 'G'}};

// A null driver or a driver without a device counts as not being on the library port.
bool NoPortoDaBibliotecaEpson(TDAZaECFClass* driver) { return driver && driver->Device() && driver->Device()->IsDLLPort(); }
bool EhEscECFEpson(TDAZaECFClass* driver) { return driver && driver->Owner()->ComponenteECF() &&
                                              driver->Owner()->ComponenteECF()->Modelo() == ecfEscECF; }

}  // namespace

void ZeraAtributosEpson() { AtributosEpson() = TAtributosEpsonX(); }

// Changes the one switch the tag names and sends the state of all three, so closing one attribute
// keeps the others. Bold gives 1, expanded on top of it 5, and closing bold then leaves 4. An
// unknown tag gives an empty string and changes nothing.
std::string TraduzTagAtributoEpson(const std::string& ATag, TDAZaECFClass* driver) {
    TAtributosEpsonX& a = AtributosEpson();
    if (ATag == "<e>" || ATag == "</e>")
        a.Expandido = ATag == "<e>";
    else if (ATag == "<n>" || ATag == "</n>")
        a.Negrito = ATag == "<n>";
    else if (ATag == "<s>" || ATag == "</s>")
        a.Sublinhado = ATag == "<s>";
    else
        return {};
    int codigo = (a.Negrito ? 1 : 0) + (a.Expandido ? 4 : 0) + (a.Sublinhado ? 2 : 0);
    // With everything off the code would be a zero byte; on the library port 20h goes in its
    // place, while on other ports the zero is sent.
    if (codigo == 0 && NoPortoDaBibliotecaEpson(driver)) codigo = 0x20;
    return std::string(1, '\x1B') + char(codigo);
}

std::string ComandoQRCodeEpson(const std::string& Conteudo) {
    const size_t n = Conteudo.size();
    std::string r = "\x1B\x40\xB1";
    // The length goes low byte first: 300 bytes are 2Ch, 01h. Two bytes can express at most 65535.
    r += char(n & 0xFF);
    r += char((n >> 8) & 0xFF);
    r += "2";
    r += '\x03';
    r += "0";
    return r + Conteudo;
}

// Needs a driver for the barcodes, whose settings it reads, but not for the QR code. A tag it does
// not know returns the content unchanged.
std::string TraduzTagBlocoEpson(const std::string& ATag, const std::string& Conteudo, TDAZaECFClass* driver) {
    if (ATag == "<qrcode>") return ComandoQRCodeEpson(Conteudo);
    for (const TTipoBarraEpsonX& t : kTiposBarraEpson) {
        if (ATag != t.Tag) continue;
        const TDAZaECFConfigBarras& b = driver->ConfigBarras();
        const bool escECF = EhEscECFEpson(driver);
        // A height of 0 means the default of 32; others are held to 1..255 so they fit one byte,
        // 300 becoming 255. The line width is held to 2..6.
        const int altura = b.Altura == 0 ? 0x20 : std::clamp(b.Altura, 1, 255);
        const int largura = std::clamp(b.LarguraLinha, 2, 6);
        std::string r = "\x1B\x80";
        r += t.Tipo;
        r += char(altura);
        r += char(largura);
        r += b.MostrarCodigo ? "2" : "0";
        r += "0";
        r += (escECF && ATag == "<code128>" ? "{B" : "") + Conteudo;
        // ESC/ECF barcodes end in a zero byte. It is added as a character, since an equivalent
        // string literal would append nothing.
        if (escECF) r += '\0';
        return r;
    }
    return Conteudo;
}

std::string TDAZaECFEpson::TraduzirTag(const std::string& ATag) { return TraduzTagAtributoEpson(ATag, this); }

std::string TDAZaECFEpson::TraduzirTagBloco(const std::string& ATag, const std::string& Conteudo) {
    return TraduzTagBlocoEpson(ATag, Conteudo, this);
}

}  // namespace vantre
