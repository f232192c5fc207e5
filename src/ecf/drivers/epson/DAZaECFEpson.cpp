// The Epson driver: frames of commands and replies, the return-code texts, construction,
// activation, the exchange of one command, the reply caches and the maker's library.
#include "ecf/drivers/epson/DAZaECFEpson.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/Format.h"
#include "base/Text.h"
#include "base/TextUtils.h"
#include "devices/DAZaDevice.h"
#include "devices/SerialPort.h"
#include "ecf/componente/DAZaECFModelos.h"
#include "ecf/drivers/epson/DAZaECFEpsonInterno.h"

namespace vantre {

namespace {

// Builds Epson command frames, exchanges them over the serial line or through the maker's library,
// and turns the replies into status words, fields and errors. A command is first assembled in
// fsEpsonComando, then Envia passes an empty string down to EnviaComando_ECF, which sends what was
// assembled and leaves the parsed reply in fsEpsonResposta for Campo to read. That reply object is
// shared, so the next command or cached lookup overwrites it. fsUsarDLL, settled during
// activation, picks the route for the whole exchange.
constexpr char kSTXEpson = 0x02, kETXEpson = 0x03, kESCEpson = 0x1B, kFSEpson = 0x1C, kACKEpson = 0x06, kNAKEpson = 0x15;
// Frames refused for one command before the wait gives up.
constexpr int kMaxRespostasRecusadas = 5;
// The seven bytes are a complete frame whose sum is 02 + 80 + 03 = 0085. The digits sit in a
// literal of their own because "\x03" followed directly by 0085 would be read as one long
// hexadecimal escape.
const std::string kIntermediarioEpson = std::string("\x02\x80\x03", 3) + "0085";

// Escaping and unescaping share this test, which is what makes them undo each other. The range 1A
// to 1F takes in ESC (1B) and the field separator FS (1C), so an FS inside data can be told from
// one that ends a field.
bool PrecisaEscapeEpson(unsigned char b) { return b == 0x02 || b == 0x03 || (b >= 0x1A && b <= 0x1F); }

// Two bytes from four hexadecimal digits (the platform's conversion error when they are not);
// two characters are taken as given.
std::string BytesDoCodigoEpson(const std::string& valor, const char* mensagem) {
    const std::string t = Trim(valor);
    if (t.size() != 2 && t.size() != 4) throw EDAZaECFErro(mensagem);
    if (t.size() == 2) return valor.substr(valor.find_first_not_of(" \t\r\n"), 2);
    std::string bytes;
    for (size_t i = 0; i < 4; i += 2) {
        const std::string par = t.substr(i, 2);
        // The digits are checked beforehand because std::stoi would accept a pair such as "5G",
        // stopping after the 5 and returning it.
        if (!std::isxdigit(static_cast<unsigned char>(par[0])) || !std::isxdigit(static_cast<unsigned char>(par[1])))
            throw EConvertError("'" + t + "' não é um valor hexadecimal válido");
        bytes += char(std::stoi(par, nullptr, 16));
    }
    // Code bytes can collide with control bytes: "0304" becomes 1B 03 04, so its 03 isn't taken
    // for the end of the frame.
    return EscapaTextoEpson(bytes);
}

std::string Hex2Epson(const std::string& bytes) { return UpperCase(TextoHexadecimal(bytes)); }

}  // namespace

// ---- unit functions ----

std::string EscapaTextoEpson(const std::string& bytes) {
    std::string r;
    r.reserve(bytes.size());
    for (unsigned char b : bytes) {
        if (PrecisaEscapeEpson(b)) r += kESCEpson;
        r += char(b);
    }
    return r;
}

std::string RemoveEscapeEpson(const std::string& bytes) {
    std::string r;
    r.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Skipping to the escaped byte and copying it at once keeps the pair 1B 1B as a single
        // data 1B. An ESC at the very end, or before a byte that needs no escape, is kept as data.
        if (bytes[i] == kESCEpson && i + 1 < bytes.size() && PrecisaEscapeEpson(static_cast<unsigned char>(bytes[i + 1]))) ++i;
        r += bytes[i];
    }
    return r;
}

std::string ChecksumEpson(const std::string& bytes) {
    unsigned long soma = 0;
    for (unsigned char b : bytes) soma += b;
    char buf[24];
    // The digits must be upper case, since LeRespostaSerial compares the sum as text. The buffer
    // holds even a 64-bit value, which takes 16 digits and the terminator.
    std::snprintf(buf, sizeof buf, "%04lX", soma);
    return buf;
}

std::string DescricaoErroEpson(uint8_t grupo, uint8_t codigo) {
    for (int i = 0; i < kNumCodigosRetornoEpson; ++i)
        if (kCodigosRetornoEpson[i].Grupo == grupo && kCodigosRetornoEpson[i].Codigo == codigo)
            return kCodigosRetornoEpson[i].Texto;
    return {};
}

// ---- the command ----

void TDAZaECFEpsonComando::SetComando(const std::string& valor) {
    // The sequence wraps from FF to 81, passing over 80, the value carried by kIntermediarioEpson.
    // It advances here and not on transmission, so a retry of the same command goes out with the
    // same number.
    fsSeq = fsSeq < 0xFF ? uint8_t(fsSeq + 1) : uint8_t(0x81);
    const std::string bytes = BytesDoCodigoEpson(valor, "Comando Epson deve ter 4 Caracteres em Hexadecimal");
    fsComando = bytes;
    // Parameters, extension and timeout of the previous command are dropped, so they have to be
    // set after SetComando, never before it. A timeout of 0 leaves the driver's own TimeOut() in
    // force.
    fsParams.clear();
    fsExtensao = std::string(2, '\0');
    fsTimeOut = 0;
}

void TDAZaECFEpsonComando::SetExtensao(const std::string& valor) {
    fsExtensao = BytesDoCodigoEpson(valor, "Extensao de Comando Epson deve ter 4 Caracteres em Hexadecimal");
}

std::string TDAZaECFEpsonComando::ComandoHex() const { return Hex2Epson(RemoveEscapeEpson(fsComando)); }

// Parameters are stored already escaped, which lets FrameEnvio join them with bare FS bytes;
// FrameEnvioDLL has to take the escapes out again.
void TDAZaECFEpsonComando::AddParamString(const std::string& AString) { fsParams.push_back(EscapaTextoEpson(AString)); }
void TDAZaECFEpsonComando::AddParamInteger(int AInteger) { AddParamString(std::to_string(AInteger)); }
void TDAZaECFEpsonComando::AddParamDouble(double ADouble, int CasasDecimais, std::string_view Campo) {
    AddParamInteger(ParamValorEpson(ADouble, CasasDecimais, Campo));
}

int32_t ParamValorEpson(double valor, int casas, std::string_view campo) {
    // INT32_MAX is passed as the limit because it is the largest value the cast to int32_t can
    // hold.
    return int32_t(ValorInteiroAte(valor, casas, INT32_MAX, campo));
}
void TDAZaECFEpsonComando::AddParamBool(bool ABool) { AddParamString(ABool ? "S" : "N"); }
void TDAZaECFEpsonComando::AddParamDateTime(TDateTime ADateTime, char Tipo) {
    const char t = char(std::toupper(static_cast<unsigned char>(Tipo)));
    // H or T, in either case, selects the time and any other letter the date: 17 December 2026 at
    // 23:05:09 gives "230509" or "17122026". In these masks nn stands for minutes.
    AddParamString(FormatDateTime(t == 'H' || t == 'T' ? "hhnnss" : "ddmmyyyy", ADateTime));
}

std::string TDAZaECFEpsonComando::FrameEnvio() const {
    std::string f(1, kSTXEpson);
    f += char(fsSeq);
    f += fsComando;
    f += kFSEpson;
    f += fsExtensao;
    for (const std::string& p : fsParams) {
        f += kFSEpson;
        f += p;
    }
    f += kETXEpson;
    // The sum covers everything from STX to ETX inclusive. Command 0905 with sequence 81,
    // extension 0000 and no parameters adds 02 + 81 + 09 + 05 + 1C + 00 + 00 + 03 and ends in
    // "00B0".
    return f + ChecksumEpson(f);
}

std::string TDAZaECFEpsonComando::FrameEnvioDLL() const {
    std::string t = Hex2Epson(RemoveEscapeEpson(fsComando)) + "|" + Hex2Epson(RemoveEscapeEpson(fsExtensao));
    // A bar inside a parameter would split it in two, so "A|B" is sent as "A/B". This form carries
    // no sequence number or checksum.
    for (const std::string& p : fsParams) t += "|" + StringReplaceAll(RemoveEscapeEpson(p), "|", "/");
    return t;
}

// ---- the reply ----

void TDAZaECFEpsonResposta::SetResposta(const std::string& valor) {
    // Everything is emptied before parsing, so a reply that is refused halfway can't leave values
    // of the previous one behind. An empty string serves as a plain reset.
    fsParams.clear();
    fsSeq = 0;
    fsStatusPrinter = fsStatusFiscal = 0;
    fsRetorno.clear();
    fsChkSum.clear();
    fsResposta.clear();
    if (valor.empty()) return;
    fsResposta = valor;
    // EnviaComando_ECF joins state and reply with this separator, and it falls at 20 only after a
    // full 20-character state. Anything else goes to the serial parser, which insists on a leading
    // STX.
    if (valor.find("|:|") == 20)
        LeRespostaDLL();
    else
        LeRespostaSerial();
}

void TDAZaECFEpsonResposta::LeRespostaDLL() {
    const std::string cabeca = fsResposta.substr(0, 20);
    auto hex = [](const std::string& t) {
        size_t usado = 0;
        int v = 0;
        try {
            v = std::stoi(t, &usado, 16);
        } catch (...) {
            usado = 0;
        }
        // Requiring that the whole text was consumed refuses "1G", which std::stoi would read as
        // 1. A failed conversion sets usado to 0 and ends in the same error.
        if (t.empty() || usado != t.size()) throw EConvertError("'" + t + "' não é um valor hexadecimal válido");
        return v;
    };
    fsStatusPrinter = hex(cabeca.substr(8, 3));
    fsStatusFiscal = hex(cabeca.substr(12, 4));
    fsRetorno = UpperCase(cabeca.substr(16, 4));
    // The body starts after the 20 characters of state and the 3 of the separator. An empty body
    // still yields one empty field, and "A||B" yields three.
    const std::string corpo = fsResposta.size() > 23 ? fsResposta.substr(23) : std::string();
    size_t inicio = 0;
    for (;;) {
        const size_t barra = corpo.find('|', inicio);
        if (barra == std::string::npos) {
            fsParams.push_back(corpo.substr(inicio));
            break;
        }
        fsParams.push_back(corpo.substr(inicio, barra - inicio));
        inicio = barra + 1;
    }
}

void TDAZaECFEpsonResposta::LeRespostaSerial() {
    const std::string& r = fsResposta;
    if (r[0] != kSTXEpson) throw EDAZaECFErro("Resposta inválida. Não inicia com STX (02)");
    // After ETX come exactly four checksum digits. The size is tested first because r.size() - 5
    // is unsigned and would wrap on a shorter reply.
    if (r.size() < 5 || r[r.size() - 5] != kETXEpson) throw EDAZaECFErro("Resposta inválida. Não finaliza com ETX (03)");
    // fsChkSum is filled only when checking is on; without an owner the sum is not verified.
    if (fsOwner && fsOwner->VerificaChecksum()) {
        fsChkSum = r.substr(r.size() - 4);
        if (fsChkSum != ChecksumEpson(r.substr(0, r.size() - 4)))
            throw EDAZaECFErro("Resposta inválida. CheckSum da Resposta não está correto.");
    }
    fsSeq = r.size() > 1 ? uint8_t(r[1]) : 0;
    const size_t fim = r.size() - 5;  // the kETXEpson
    std::vector<std::string> campos;
    std::string campo;
    for (size_t i = 2; i < fim; ++i) {
        // Only an FS without an ESC before it ends a field: 41 1B 1C 42 stays whole and becomes 41
        // 1C 42. The i > 2 test keeps the sequence byte at index 1 from being mistaken for an
        // escape.
        if (r[i] == kFSEpson && !(i > 2 && r[i - 1] == kESCEpson)) {
            campos.push_back(RemoveEscapeEpson(campo));
            campo.clear();
        } else {
            campo += r[i];
        }
    }
    campos.push_back(RemoveEscapeEpson(campo));
    fsParams = campos;
    // The steps below consume four fields: printer status, fiscal status, one that is discarded,
    // and the return code. Fewer would make them read or erase past the end.
    if (fsParams.size() < 4) throw EDAZaECFErro("Resposta Incompleta");
    auto status = [](const std::string& f, const char* msg) {
        if (f.empty()) throw EDAZaECFErro(std::string(msg) + "\r\n" + "'' não é um valor hexadecimal válido");
        return int(std::stol(Hex2Epson(f), nullptr, 16));
    };
    fsStatusPrinter = status(fsParams[0], "Resposta Inválida. Erro ao calcular Status da Impressora");
    fsParams.erase(fsParams.begin());
    fsStatusFiscal = status(fsParams[0], "Resposta Inválida. Erro ao calcular Status Fiscal");
    // Two fields go at once, the fiscal status just read and the discarded one after it, which
    // brings the return code to the front.
    fsParams.erase(fsParams.begin(), fsParams.begin() + 2);
    fsRetorno = Hex2Epson(fsParams[0]);
    fsParams.erase(fsParams.begin());
    // A single empty field after the return code is dropped, so Campo(0) is the one that follows
    // it. Later empty fields stay, keeping the positions of the rest.
    if (!fsParams.empty() && fsParams[0].empty()) fsParams.erase(fsParams.begin());
}

std::string TDAZaECFEpsonResposta::DescRetorno() const {
    if (fsRetorno.size() < 4) return {};
    int grupo = 0, codigo = 0;
    try {
        // "0304" splits into group 3 and code 4, the pair looked up in the table.
        grupo = std::stoi(fsRetorno.substr(0, 2), nullptr, 16);
        codigo = std::stoi(fsRetorno.substr(2, 2), nullptr, 16);
    } catch (...) {
        return {};
    }
    return DescricaoErroEpson(uint8_t(grupo), uint8_t(codigo));
}

// ---- the library ----

TDAZaECFEpson::FuncoesDLL& TDAZaECFEpson::DLL() {
    CarregaFuncoesDLL();
    return *fsDLL;
}

void TDAZaECFEpson::CarregaFuncoesDLL() {
    if (!fsDLL) fsDLL = std::make_unique<FuncoesDLL>();
    FuncoesDLL& f = *fsDLL;
    // The functions are resolved once. After a failed load the structure stays allocated, and the
    // next call tries again while Carregada() is false.
    if (f.Biblioteca.Carregada()) return;
    using B = TDAZaECFBiblioteca;
    f.Biblioteca.Carrega(PathDLL(), kBibliotecaEpson,
                         {B::Entrada("EPSON_Obter_Dados_MF_MFD", f.Obter_Dados_MF_MFD),
                          B::Entrada("EPSON_Serial_Abrir_Porta", f.Serial_Abrir_Porta),
                          B::Entrada("EPSON_Serial_Fechar_Porta", f.Serial_Fechar_Porta),
                          B::Entrada("EPSON_Send_From_FileEXX", f.Send_From_FileEXX),
                          B::Entrada("EPSON_Obter_Arquivos_Binarios", f.Obter_Arquivos_Binarios),
                          B::Entrada("EPSON_Obter_Arquivo_Binario_MF", f.Obter_Arquivo_Binario_MF),
                          B::Entrada("EPSON_Obter_Arquivo_Binario_MFD", f.Obter_Arquivo_Binario_MFD),
                          B::Entrada("EPSON_Config_Habilita_EAD", f.Config_Habilita_EAD)},
                         B::TNomeNaMensagem::Arquivo);
}

void TDAZaECFEpson::AbrePortaDLL() {
    if (fsUsarDLL && fpAtivo) return;
    FuncoesDLL& f = DLL();
    const int porta = StrToIntDef(SomenteNumeros(fpDevice ? fpDevice->Porta() : std::string()), 0);
    GravaLog("   Desativando DAZaECF");
    // The serial port has to be released before the library can open the same one. When the
    // library route is already selected there is no serial link of the driver's to close.
    if (!fsUsarDLL) Desativar();
    GravaLog("   xEPSON_Serial_Abrir_Porta");
    const int baud = fpDevice ? fpDevice->Baud() : 38400;
    int r = f.Serial_Abrir_Porta(baud, porta);
    if (r != 0)
        throw EDAZaECFErro("Erro: " + IntToStr(r) + " ao abrir a Porta com:\r\nEPSON_Serial_Abrir_Porta(" +
                           IntToStr(baud) + ", " + IntToStr(porta) + ")");
    r = f.Config_Habilita_EAD(0);
    if (r != 0) throw EDAZaECFErro("Erro ao executar xEPSON_Config_Habilita_EAD.\r\nCod.: " + IntToStr(r));
}

void TDAZaECFEpson::FechaPortaDLL(bool Reativar) {
    // In library mode the open port is the driver's own link, so a request to close and reactivate
    // leaves it alone. Desativar passes false to really close it.
    if (Reativar && fsUsarDLL) return;
    FuncoesDLL& f = DLL();
    GravaLog("   xEPSON_Serial_Fechar_Porta");
    const int r = f.Serial_Fechar_Porta();
    if (r != 0) throw EDAZaECFErro("Erro: " + IntToStr(r) + " ao Fechar a Porta com:\r\nEPSON_Serial_Fechar_Porta");
    GravaLog(std::string("   Ativar DAZa: ") + (Reativar ? "SIM" : "NAO"));
    if (!Reativar) return;
    Dorme(1000);
    // The waits after failures grow from 1 to 5 seconds, 15 in all on top of the first second. The
    // final Ativar after the loop is outside any try, so its error reaches the caller.
    for (int n = 1; n <= 5 && !fpAtivo; ++n) {
        GravaLog("   - Tentativa: " + IntToStr(n));
        try {
            Ativar();
        } catch (const Exception&) {
            GravaLog("     Falha... Aguardando " + IntToStr(n) + " segundo(s)");
            Dorme(n * 1000);
        }
    }
    if (!fpAtivo) Ativar();
}

// ---- construction and activation ----

void RegistraDriverEpson() { DefineConstrutorECF(ecfEpson, &CriaDriverECF<TDAZaECFEpson>); }

TDAZaECFEpson::TDAZaECFEpson(TDAZaECFDono* AOwner)
    : TDAZaECFClass(AOwner),
      fsEpsonComando(std::make_unique<TDAZaECFEpsonComando>()),
      fsEpsonResposta(std::make_unique<TDAZaECFEpsonResposta>(this)) {
    if (fpDevice) {
        fpDevice->SetBaud(38400);
        fpDevice->SetParity(pNone);
        fpDevice->SetStop(s1);
        fpDevice->SetData(8);
        fpDevice->SetHandShake(hsDTR_DSR);
    }
    // A negative width marks a printer not yet queried, and InicializaEpson asks for its settings
    // only while it is so.
    fpColunas = -1;
    fpMFD = true;
    fpTermica = true;
    fpIdentificaConsumidorRodape = true;
    LimpaCache(true);
    fpModeloStr = "Epson";
    fpRFDID = "EP";
    fpPaginaDeCodigo = 850;
}

TDAZaECFEpson::~TDAZaECFEpson() {
    // Destructors are noexcept by default, so an exception escaping from the port shutdown would
    // end the program.
    try {
        Desativar();
    } catch (...) {
    }
}

void TDAZaECFEpson::Ativar() {
    if (fpAtivo) return;
    GravaLog("DAZaDevice.Ativar");
    fsUsarDLL = false;
    if (fpDevice && fpDevice->IsDLLPort()) {
        CarregaFuncoesDLL();
        fpPaginaDeCodigo = 852;
        AbrePortaDLL();
        // The flag is set only once the library has the port: AbrePortaDLL tests it to decide
        // whether to deactivate first, and a failed opening leaves it false.
        fsUsarDLL = true;
    } else {
        ExigePortaSerial();
    }
    TDAZaECFClass::Ativar();
    fsNumVersao.clear();
    fsNumECF.clear();
    fsNumLoja.clear();
    fsCNPJ.clear();
    fsIE.clear();
    fsIM.clear();
    fsCliche.clear();
    fsUsuarioAtual.clear();
    fsSubModeloECF.clear();
    LimpaCache(true);
    try {
        try {
            InicializaEpson();
        } catch (const EDAZaECFErro& e) {
            const int baud = fpDevice ? fpDevice->Baud() : 0;
            // The other speed is tried once, and only for a silent printer. The test relies on the
            // literal "(ACK = 0)" written by EnviaComando_ECF, which InicializaEpson carries along
            // in its own message; rewording either one would disable the detection. Without a
            // device baud is 0, so the rethrow also protects the fpDevice calls below.
            if (!fsTentaDetectarVelocidade || e.Message().find("(ACK = 0)") == std::string::npos ||
                (baud != 38400 && baud != 115200))
                throw;
            fpDevice->Desativar();
            fpDevice->SetBaud(baud == 38400 ? 115200 : 38400);
            fpDevice->Ativar();
            InicializaEpson();
        }
    } catch (...) {
        Desativar();
        throw;
    }
}

void TDAZaECFEpson::InicializaEpson() {
    try {
        if (fpColunas < 0) {
            Comando("0905");
            Envia();
            // Any reply proves the speed right, so later failures no longer cause a switch.
            fsTentaDetectarVelocidade = false;
            // The width is never below 48: a reply of 57 stays 57, while 40 or a text that isn't a
            // number gives 48.
            fpColunas = std::max(StrToIntDef(Campo(0), 0), 48);
            Comando("0585");
            Envia();
            fpDecimaisQtd = StrToIntDef(Campo(0), fpDecimaisQtd);
            fpDecimaisPreco = StrToIntDef(Campo(1), fpDecimaisPreco);
            Comando("090A");
            Envia();
            fsImprimeCheque = Campo(4) == "S";
            fsLeituraCMC7 = Campo(14) == "S";
        }
        fsIsFBIII = SubModeloECF().find("FBIII") != std::string::npos;
    } catch (const Exception& e) {
        throw EDAZaECFNaoInicializado("Erro inicializando a impressora " + ModeloStr() + "\r\n" + e.Message());
    }
}

void TDAZaECFEpson::Desativar() {
    // The library's port is closed while fpAtivo is still true, and a failure there is swallowed
    // so that the base class deactivation runs regardless.
    if (fsUsarDLL && fpAtivo) {
        try {
            FechaPortaDLL(false);
        } catch (...) {
        }
    }
    TDAZaECFClass::Desativar();
}

// ---- one command ----

void TDAZaECFEpson::PreparaComando(const std::string& cmd) {
    std::vector<std::string> partes;
    size_t inicio = 0;
    for (;;) {
        const size_t fs = cmd.find(kFSEpson, inicio);
        partes.push_back(cmd.substr(inicio, fs == std::string::npos ? std::string::npos : fs - inicio));
        if (fs == std::string::npos) break;
        inicio = fs + 1;
    }
    // The text is split at FS into command, extension and parameters, so a bare "0905" gets the
    // extension "0000".
    if (partes.size() == 1) partes.push_back("0000");
    fsEpsonComando->SetComando(partes[0]);
    fsEpsonComando->SetExtensao(partes[1]);
    for (size_t i = 2; i < partes.size(); ++i) fsEpsonComando->AddParamString(partes[i]);
}

void TDAZaECFEpson::Envia() {
    // The code is kept so that Campo can name the command when a field is missing.
    fsComandoDaResposta = fsEpsonComando->ComandoHex();
    EnviaComando("");
}

void TDAZaECFEpson::Comando(const std::string& codigo, const std::string& extensao) {
    fsEpsonComando->SetComando(codigo);
    if (!extensao.empty()) fsEpsonComando->SetExtensao(extensao);
}

// The index counts from 0. The reference points into fsEpsonResposta and is good only until the
// next reply is set, so a value needed after another command must be copied.
const std::string& TDAZaECFEpson::Campo(size_t n) const {
    const auto& p = fsEpsonResposta->Params();
    if (n >= p.size())
        throw EDAZaECFErro(Format("Resposta do comando %s da impressora Epson sem o campo %d (%d campos)",
                                  {fsComandoDaResposta, int(n), int(p.size())}));
    return p[n];
}

std::string TDAZaECFEpson::EnviaComando_ECF(const std::string& cmd) {
    if (!cmd.empty()) PreparaComando(cmd);
    fsEpsonResposta->SetResposta("");
    fpComandoEnviado.clear();
    fpRespostaComando.clear();

    if (fsUsarDLL) {
        FuncoesDLL& f = DLL();
        const std::string texto = fsEpsonComando->FrameEnvioDLL();
        GravaLog("   xEPSON_Send_From_FileEXX -> " + texto, true);
        // The buffers leave room for 20 and 4096 characters plus a terminator.
        std::string estado(21, '\0'), resposta(4097, '\0');
        const int r = f.Send_From_FileEXX(texto.c_str(), estado.data(), resposta.data());
        GravaLog("      Ret = " + IntToStr(r));
        auto limpa = [](std::string& t) {
            t.resize(std::strlen(t.c_str()));
            while (!t.empty() && static_cast<unsigned char>(t.back()) <= ' ') t.pop_back();
        };
        limpa(estado);
        limpa(resposta);
        fpComandoEnviado = texto;
        fpRespostaComando = estado + "|:|" + resposta;
        if (r != 0) {
            int erro = 0;
            try {
                // A nonzero result from the library raises an error only if the four hexadecimal
                // digits at position 4 of the state are nonzero too. Otherwise the reply is parsed
                // and its return code decides.
                erro = estado.size() >= 8 ? std::stoi(estado.substr(4, 4), nullptr, 16) : 0;
            } catch (...) {
                erro = 0;
            }
            if (erro != 0)
                throw EDAZaECFSemResposta(Format("Erro ao enviar comandos para a Impressora %s ", {ModeloStr()}));
        }
        fsEpsonResposta->SetResposta(fpRespostaComando);
    } else {
        const std::string frame = fsEpsonComando->FrameEnvio();
        fsBytesIn = 0;
        fsByteACK = 0;
        fsRespostasRecusadas = 0;
        const int timeOutMs = fpDevice ? fpDevice->TimeOutMilissegundos() : 0;
        // A command can lengthen the wait but not shorten it; restaura puts the former value back
        // on both the normal and the failing path.
        if (fpDevice && fsEpsonComando->TimeOut() > TimeOut()) SetTimeOut(fsEpsonComando->TimeOut());
        auto restaura = [&] {
            if (fpDevice) fpDevice->SetTimeOutMilissegundos(timeOutMs);
        };
        try {
            if (fpDevice) fpDevice->Serial().DeadlockTimeout = 2000;
            // STX ends the loop as ACK does, since the printer may start its reply straight away;
            // VerificaFimLeitura puts that consumed byte back. Silence, NAK or any other byte
            // leads to PerguntaRetentarACK, and a yes sends the same frame again.
            while (fsByteACK != kSTXEpson && fsByteACK != kACKEpson) {
                fsByteACK = 0;
                // Leftover input is discarded so that the first byte read belongs to this attempt.
                if (fpDevice) fpDevice->Limpar();
                if (!TransmiteComando(frame)) continue;
                fpComandoEnviado = frame;
                if (!fpDevice) break;
                if (fpDevice->HandShake() == hsDTR_DSR) fpDevice->Serial().SetDTR(true);
                if (!fpDevice->Serial().CTS()) fpDevice->Serial().SetRTS(false);
                try {
                    fsByteACK = fpDevice->LeByte(TimeOut() * 1000);
                } catch (const Exception&) {
                    fsByteACK = 0;
                }
                GravaLog("    RX <- ACK = " + IntToStr(fsByteACK));
                std::string erro;
                if (fsByteACK == 0)
                    erro = "Impressora " + ModeloStr() + " não responde (ACK = 0)";
                else if (fsByteACK == kNAKEpson)
                    erro = "Impressora " + ModeloStr() + " não reconheceu o Comando\r\n (NACK)";
                else if (fsByteACK != kSTXEpson && fsByteACK != kACKEpson)
                    erro = "Erro. Resposta da Impressora " + ModeloStr() + " inválida\r\n (ACK = " +
                           IntToStr(fsByteACK) + ")";
                if (erro.empty()) continue;
                fpDevice->Limpar();
                if (!PerguntaRetentarACK(erro + "\r\n")) throw EDAZaECFSemResposta(erro);
            }
            if (fpDevice) LeResposta();
        } catch (...) {
            restaura();
            PausaAposComando();
            throw;
        }
        restaura();
        PausaAposComando();
    }

    const std::string& retorno = fsEpsonResposta->Retorno();
    if (!retorno.empty() && retorno != "0000") {
        std::string texto = fsEpsonResposta->DescRetorno();
        // A code the printer's table lacks is a refusal too, never a success.
        if (texto.empty()) texto = "Código de retorno não catalogado";
        ErroRetornadoImpressora("Erro: " + retorno + " - " + texto, retorno == "0304");
    }
    return {};
}

bool TDAZaECFEpson::VerificaFimLeitura(std::string& Retorno, TDateTime& TempoLimite) {
    if (fsUsarDLL) return true;
    // The STX read as the acknowledgement is returned to the front of the reply. Clearing
    // fsByteACK keeps later calls from inserting it again.
    if (fsByteACK == uint8_t(kSTXEpson)) {
        Retorno.insert(Retorno.begin(), kSTXEpson);
        fsByteACK = 0;
    }
    auto completa = [](const std::string& r) {
        // Seven bytes is the shortest frame: STX, sequence, ETX and four digits. The last ETX must
        // stand exactly five from the end, so a partly received checksum counts as incomplete.
        return r.size() >= 7 && r[0] == kSTXEpson && r.rfind(kETXEpson) == r.size() - 5;
    };
    // The end of the first frame: its first ETX not preceded by ESC, and the four sum digits.
    auto fimDoPrimeiro = [](const std::string& r) {
        for (size_t i = 2; i < r.size(); ++i) {
            if (r[i] == kESCEpson) {
                ++i;
                continue;
            }
            if (r[i] == kETXEpson) return std::min(i + 5, r.size());
        }
        return r.size();
    };
    // New bytes push the deadline forward, so a long reply isn't cut off while it keeps arriving.
    if (int(Retorno.size()) > fsBytesIn) {
        TempoLimite = SomaSegundos(Agora(), TimeOut());
        fsBytesIn = int(Retorno.size());
    }
    for (;;) {
        if (!completa(Retorno)) return false;
        // This frame is removed without being parsed or acknowledged, and what follows it is
        // examined in the same call.
        if (Retorno.compare(0, 7, kIntermediarioEpson) == 0) {
            Retorno.erase(0, 7);
            GravaLog(std::string(16, ' ') + "RI" + (completa(Retorno) ? "+" : "-"), true);
            continue;
        }
        // A stale reply and the awaited one may arrive in one burst: one frame at a time.
        const size_t fim = fimDoPrimeiro(Retorno);
        const std::string quadro = Retorno.substr(0, fim), resto = Retorno.substr(fim);
        try {
            fsEpsonResposta->SetResposta(quadro);
        } catch (const Exception& e) {
            GravaLog("   " + e.Message());
            GravaLog("   Pacote Inválido, NACK enviado: " + Retorno, true);
            fpDevice->Limpar();
            fpDevice->EnviaByte(kNAKEpson);
            // The refused bytes are dropped so that a repeated frame after the NAK starts on an
            // empty buffer.
            Retorno.clear();
            fsBytesIn = 0;
            // A line that never gives a good frame ends as a silent one would, not in a loop.
            if (++fsRespostasRecusadas >= kMaxRespostasRecusadas) TempoLimite = SomaSegundos(Agora(), -1);
            return false;
        }
        // A well-formed frame is acknowledged before its sequence is compared, so a stale one gets
        // its ACK too. With 85 arriving for command 86, the frame is dropped and the loop goes on
        // with the bytes behind it.
        fpDevice->EnviaByte(kACKEpson);
        if (fsEpsonResposta->Seq() != fsEpsonComando->Seq()) {
            GravaLog("   Sequencia de Resposta (" + IntToStr(fsEpsonResposta->Seq()) + ")" + "diferente da enviada (" +
                         IntToStr(fsEpsonComando->Seq()) + "). Bloco Desprezado: " + quadro,
                     true);
            Retorno = resto;
            fsBytesIn = int(Retorno.size());
            continue;
        }
        Retorno = quadro;
        return true;
    }
}

// ---- reply caches ----

void TDAZaECFEpson::LimpaCache(bool TodasRespostas) {
    fsRet0906.clear();
    fsRet0907.clear();
    fsRet080A.clear();
    if (TodasRespostas) fpRespostasComando.Clear();
}

namespace {
std::string& GuardaEpson(std::string& cache, TDAZaECFEpsonComando& c, TDAZaECFEpsonResposta& r,
                    const std::function<void()>& envia, const char* codigo) {
    // The raw reply is stored only after envia returns, so a failed command leaves the cache empty
    // and the next call asks again.
    if (cache.empty()) {
        c.SetComando(codigo);
        envia();
        cache = r.Resposta();
    }
    return cache;
}
}  // namespace

std::string TDAZaECFEpson::GetRet0906() {
    return GuardaEpson(fsRet0906, *fsEpsonComando, *fsEpsonResposta, [this] { Envia(); }, "0906");
}
std::string TDAZaECFEpson::GetRet0907() {
    return GuardaEpson(fsRet0907, *fsEpsonComando, *fsEpsonResposta, [this] { Envia(); }, "0907");
}
std::string TDAZaECFEpson::GetRet080A() {
    return GuardaEpson(fsRet080A, *fsEpsonComando, *fsEpsonResposta, [this] { Envia(); }, "080A");
}

const std::string& TDAZaECFEpson::CampoCache(std::string& cache, const char* codigo, size_t n) {
    GuardaEpson(cache, *fsEpsonComando, *fsEpsonResposta, [this] { Envia(); }, codigo);
    // On a cache hit nothing was sent and fsEpsonResposta may hold another command's reply, so the
    // stored one is parsed again before Campo reads it. Fields of the reply held before this call
    // are lost.
    fsEpsonResposta->SetResposta(cache);
    fsComandoDaResposta = codigo;
    return Campo(n);
}

}  // namespace vantre
