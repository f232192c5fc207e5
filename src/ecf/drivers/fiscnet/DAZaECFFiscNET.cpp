// The FiscNET driver: its frames, one exchange, activation, the register readers, the state, the
// sensors and the counters and totals read by register name.
#include "ecf/drivers/fiscnet/DAZaECFFiscNET.h"

#include <cctype>

#include "base/Format.h"
#include "base/Rounding.h"
#include "base/Text.h"
#include "devices/DAZaDevice.h"
#include "devices/SerialPort.h"
#include "ecf/DAZaECFTempo.h"
#include "ecf/componente/DAZaECFModelos.h"

namespace vantre {

namespace {
namespace fn_quadro {

// Returns -1 for a character that is no hexadecimal digit, so callers test for >= 0 before they
// use the value.
int Hexa(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Two digits of a date or time text, from position `pos` (0-based); -1 when they are not digits.
int Digitos2(const std::string& texto, size_t pos) {
    // A text too short to hold both digits gets the same -1 as a wrong character, so callers need
    // no length check of their own.
    if (pos + 2 > texto.size()) return -1;
    const char a = texto[pos], b = texto[pos + 1];
    // The casts matter: std::isdigit is undefined for a negative char, which a byte from 80h up
    // would be where char is signed.
    if (!std::isdigit(static_cast<unsigned char>(a)) || !std::isdigit(static_cast<unsigned char>(b))) return -1;
    return (a - '0') * 10 + (b - '0');
}

}  // namespace fn_quadro
}  // namespace

// A case-sensitive search for a plain substring. The register readers use it to recognise an error
// by the name or code inside an exception's message.
bool TDAZaECFFiscNET::Contem(const std::string& texto, const char* trecho) {
    return texto.find(trecho) != std::string::npos;
}

// ---- escaping ----

std::string EscapaTextoFiscNET(const std::string& valor) {
    // The order of the three replacements counts. Backslashes are doubled first, so the one put
    // before each quote afterwards stays single.
    std::string s = StringReplaceAll(valor, "\\", "\\\\");
    s = StringReplaceAll(s, "\"", "\\\"");
    // Takes back the doubling where the caller had already written a hex escape: \x41 became \\x41
    // in the first step and is \x41 again here.
    s = StringReplaceAll(s, "\\\\x", "\\x");
    std::string r;
    r.reserve(s.size());
    static const char hexa[] = "0123456789ABCDEF";
    for (unsigned char c : s) {
        // Runs after the backslash steps, so the escapes added here are not doubled. The loop
        // variable is unsigned, which makes the comparison with 80h and the shift work for high
        // bytes: E7h becomes \xE7.
        if (c < 0x20 || c >= 0x80) {
            r += "\\x";
            r += hexa[c >> 4];
            r += hexa[c & 0x0F];
        } else {
            r += char(c);
        }
    }
    while (!r.empty() && r.back() == ' ') r.pop_back();
    return r;
}

std::string DecodificaHexaFiscNET(const std::string& valor) {
    std::string r;
    r.reserve(valor.size());
    for (size_t i = 0; i < valor.size(); ++i) {
        // Both digits must lie inside the text and be hexadecimal; otherwise the backslash is
        // copied as an ordinary character and the scan goes on with the next one.
        if (valor[i] == '\\' && i + 3 < valor.size() && valor[i + 1] == 'x' && fn_quadro::Hexa(valor[i + 2]) >= 0 &&
            fn_quadro::Hexa(valor[i + 3]) >= 0) {
            r += char(fn_quadro::Hexa(valor[i + 2]) * 16 + fn_quadro::Hexa(valor[i + 3]));
            // Together with the loop's own increment this passes all four characters of the
            // escape. A decoded byte is not looked at again, so a decoded backslash cannot start a
            // new escape.
            i += 3;
        } else {
            r += valor[i];
        }
    }
    return r;
}

TDateTime DataFiscNET(const std::string& texto) {
    const std::string t = Trim(texto);
    // When the first slash is missing, b2 takes over npos from b1, so the single test below covers
    // both slashes.
    const size_t b1 = t.find('/'), b2 = b1 == std::string::npos ? b1 : t.find('/', b1 + 1);
    if (b2 == std::string::npos) return TDateTime();
    int d = 0, m = 0, a = 0;
    if (!TryStrToInt(t.substr(0, b1), d) || !TryStrToInt(t.substr(b1 + 1, b2 - b1 - 1), m) ||
        !TryStrToInt(t.substr(b2 + 1), a))
        return TDateTime();
    // Two-digit years all belong to the 2000s: 07 gives 2007 and 99 gives 2099.
    if (a < 100) a += 2000;
    TDateTime r;
    return TryEncodeDate(a, m, d, r) ? r : TDateTime();
}

// ---- the command ----

void TDAZaECFFiscNETComando::SetNomeComando(const std::string& nome) {
    // Starting from 0, the first command gets 1; after 250 comes 1 again, so 0 is never sent. The
    // number moves when a command is named, not when it is sent, so a repeated transmission of one
    // frame keeps its number.
    fsCont = fsCont >= 250 ? 1 : uint8_t(fsCont + 1);
    fsNomeComando = Trim(nome);
    // A time-out or parameter left from the previous command would otherwise travel with this one.
    // For the same reason both must be set after the name.
    fsTimeOut = 0;
    fsParams.clear();
}

void TDAZaECFFiscNETComando::AddParamString(const std::string& ParamName, const std::string& AString) {
    // An empty value leaves the parameter out of the frame altogether. A value of blanks only
    // passes this test and is sent as an empty pair of quotes, since the escaping removes trailing
    // blanks.
    if (AString.empty()) return;
    fsParams.push_back(ParamName + "=\"" + EscapaTextoFiscNET(AString) + "\"");
}

void TDAZaECFFiscNETComando::AddParamInteger(const std::string& ParamName, int64_t AInteger) {
    fsParams.push_back(ParamName + "=" + IntToStr(AInteger));
}

void TDAZaECFFiscNETComando::AddParamDouble(const std::string& ParamName, double ADouble, std::string_view Campo,
                                            bool ComSinal) {
    // The check comes before the rounding and the push, so a refused amount leaves the parameter
    // list unchanged.
    fsParams.push_back(ParamName + "=" + FloatToStr(RoundHalfEven(ValorConferido(ADouble, Campo, ComSinal), 4)));
}

void TDAZaECFFiscNETComando::AddParamBool(const std::string& ParamName, bool ABool) {
    fsParams.push_back(ParamName + (ABool ? "=t" : "=f"));
}

void TDAZaECFFiscNETComando::AddParamDateTime(const std::string& ParamName, TDateTime ADateTime, char Tipo) {
    // Any letter other than these four selects the date form. In the time mask the minutes are
    // "nn", because "mm" stands for the month.
    const bool hora = Tipo == 'H' || Tipo == 'T' || Tipo == 'h' || Tipo == 't';
    fsParams.push_back(ParamName + "=#" + FormatDateTime(hora ? "hh:nn:ss" : "dd/mm/yyyy", ADateTime) + "#");
}

// Example: counter 1, LeInteiro and the parameter NomeInteiro="COO" give
// {1;LeInteiro;NomeInteiro="COO";30}. The length counts everything from the opening brace to the
// end of the parameters, 3 + 10 + 17 characters, but not the semicolon, the number and the brace
// that follow.
std::string TDAZaECFFiscNETComando::Comando() const {
    std::string s = "{" + std::to_string(int(fsCont)) + ";" + fsNomeComando + ";";
    for (const std::string& p : fsParams) s += Trim(p) + " ";
    // Drops the blank after the last parameter before the length is taken, so that it is neither
    // sent nor counted.
    s = Trim(s);
    return s + ";" + std::to_string(s.size()) + "}";
}

// ---- the reply ----

void TDAZaECFFiscNETResposta::SetResposta(const std::string& resposta) {
    // Everything is reset before parsing, so a reply that fails halfway leaves no values of an
    // earlier one. EnviaComando_ECF also passes an empty text just for this reset.
    fsParams.clear();
    fsCont = fsCodRetorno = fsTamanho = 0;
    fsResposta = resposta;
    if (resposta.empty()) return;
    // The first and last characters are cut off as the braces. A text of one character leaves an
    // empty body, which then fails at the counter.
    std::string b = resposta.size() >= 2 ? resposta.substr(1, resposta.size() - 2) : std::string();
    // The length is looked for from the back, since a quoted value may itself contain semicolons.
    // A length that is no number counts as 0.
    const size_t ultimo = b.rfind(';');
    fsTamanho = StrToIntDef(ultimo == std::string::npos ? b : b.substr(ultimo + 1), 0);
    b = ultimo == std::string::npos ? std::string() : b.substr(0, ultimo);
    // Cuts the next field off the front of b. After the counter and the return code have been
    // taken, b holds the named values only, with any semicolons inside them intact.
    auto campo = [&b]() {
        const size_t p = b.find(';');
        std::string c = b.substr(0, p);
        b = p == std::string::npos ? std::string() : b.substr(p + 1);
        return c;
    };
    int numero = 0;
    if (!TryStrToInt(campo(), numero)) throw EDAZaECFErro("Num.Identificação inválido");
    fsCont = numero;
    if (!TryStrToInt(campo(), numero)) throw EDAZaECFErro("Cod.Retorno inválido");
    fsCodRetorno = numero;
    // An escaped quote inside a value would look like its closing quote to the search below.
    // Written as \x22 it passes unnoticed, and DecodificaHexaFiscNET turns it back into a quote.
    b = StringReplaceAll(Trim(b), "\\\"", "\\x22");
    // Each pass cuts one entry off the front of b; leftover text without an equals sign is
    // ignored.
    while (b.find('=') != std::string::npos) {
        const size_t igual = b.find('=');
        // With the equals sign at the very end, c is a null character and the entry is handled as
        // an unquoted one with an empty value.
        const char c = igual + 1 < b.size() ? b[igual + 1] : '\0';
        size_t fim;  // one past the entry's end
        if (c == '"' || c == '#') {
            const size_t primeiro = b.find(c);
            const size_t segundo = b.find(c, primeiro + 1);
            // The closing delimiter stays in the entry, to be removed together with the opening
            // one below. If there is none, the entry runs to the end of the text.
            fim = segundo == std::string::npos ? b.size() : segundo + 1;
        } else {
            const size_t espaco = b.find(' ');
            fim = espaco == std::string::npos ? b.size() : espaco;
        }
        std::string entrada = Trim(b.substr(0, fim));
        b = Trim(b.substr(fim));
        if (c == '"' || c == '#') {
            // The first equals sign ends the name, so the value may contain others.
            const size_t p = entrada.find('=');
            std::string valor = entrada.substr(p + 1);
            if (!valor.empty()) valor.erase(0, 1);
            if (!valor.empty()) valor.pop_back();
            // Decoding waits until the delimiters are gone, so a quote that comes out of \x22 is
            // kept as content. Unquoted values are stored as they came.
            entrada = entrada.substr(0, p + 1) + DecodificaHexaFiscNET(valor);
        }
        fsParams.push_back(entrada);
    }
}

// The equals sign is part of the comparison, so a name does not match a longer one that begins
// with it. The first entry wins if a name is repeated, and a missing name looks the same as an
// empty value.
std::string TDAZaECFFiscNETResposta::Valor(const std::string& nome) const {
    const std::string prefixo = nome + "=";
    for (const std::string& p : fsParams)
        if (p.compare(0, prefixo.size(), prefixo) == 0) return p.substr(prefixo.size());
    return {};
}

// ---- the driver ----

TDAZaECFFiscNET::TDAZaECFFiscNET(TDAZaECFDono* AOwner) : TDAZaECFClass(AOwner) {
    // The driver can be built without a device, which is why this file tests fpDevice before each
    // use.
    if (fpDevice) {
        fpDevice->SetHandShake(hsRTS_CTS);
        fpDevice->SetBaud(115200);
        fpDevice->SetParity(pEven);
    }
    fpModeloStr = "FiscNET";
    fpPaginaDeCodigo = 850;
    // The width until the model is known; Ativar lowers it to 48 or 40 for certain models.
    fpColunas = 57;
    fpMFD = true;
    fpTermica = true;
    fpIdentificaConsumidorRodape = true;
    // The literals are split after \x1B where an E or F follows, because a hex escape in C++ takes
    // every hexadecimal digit after it and would swallow that letter.
    fsComandosImpressao = {"\x1B" "E1", "\x1B" "E0", "\x1B" "E",  "\x1B" "F",
                           "\x1B!(",    std::string("\x1B!\x01", 3), std::string("\x1B!\x02", 3),
                           "\x1BW1",    "\x1BW0",    "\x1E",      "\x0C"};
}

TDAZaECFFiscNET::~TDAZaECFFiscNET() = default;

// Returns the driver's single command object. Naming another command before Envia discards the
// parameters gathered so far, so any register needed for a parameter has to be read before this
// call.
TDAZaECFFiscNETComando& TDAZaECFFiscNET::Comando(const std::string& nome, int timeOut) {
    fsFiscNETComando.SetNomeComando(nome);
    fsFiscNETComando.SetTimeOut(timeOut);
    return fsFiscNETComando;
}

// The empty text tells EnviaComando_ECF to send the command already built in fsFiscNETComando.
void TDAZaECFFiscNET::Envia() { EnviaComando(""); }

std::string TDAZaECFFiscNET::EnviaComando_ECF(const std::string& cmd) {
    // A non-empty text replaces the prepared command: the name up to the first semicolon, then one
    // parameter per line, as in LeInteiro;NomeInteiro="COO". These lines go in as written, without
    // escaping.
    if (!cmd.empty()) {
        const size_t p = cmd.find(';');
        fsFiscNETComando.SetNomeComando(cmd.substr(0, p));
        if (p != std::string::npos) {
            const std::string resto = cmd.substr(p + 1);
            size_t inicio = 0;
            // The comparison includes the end position, so a text that ends in a line break gives
            // one last empty piece, which is skipped, and the loop then stops.
            while (inicio <= resto.size()) {
                size_t fim = resto.find('\n', inicio);
                std::string linha = resto.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio);
                if (!linha.empty() && linha.back() == '\r') linha.pop_back();
                if (!linha.empty()) fsFiscNETComando.Params().push_back(linha);
                if (fim == std::string::npos) break;
                inicio = fim + 1;
            }
        }
    }
    const std::string quadro = fsFiscNETComando.Comando();
    fpComandoEnviado.clear();
    fpRespostaComando.clear();
    // Clears the previous reply first, so if sending or reading fails, Valor cannot answer with
    // values of an earlier command.
    fsFiscNETResposta.SetResposta("");

    const int timeOutAnterior = fpDevice ? fpDevice->TimeOutMilissegundos() : 0;
    // The destructor puts the device's time-out back on every way out, including an exception
    // while sending, reading or reporting a refusal.
    struct Restaura {
        TDAZaDevice* d;
        int ms;
        ~Restaura() {
            if (d) d->SetTimeOutMilissegundos(ms);
        }
    } restaura{fpDevice, timeOutAnterior};
    // A command may only lengthen the wait; a time-out of its own that is not above the driver's
    // is ignored.
    if (fpDevice && fsFiscNETComando.TimeOut() > TimeOut()) fpDevice->SetTimeOut(fsFiscNETComando.TimeOut());

    auto purga = [this] {
        if (fpDevice && fpDevice->Serial().InstanceActive()) fpDevice->Serial().Purge();
    };
    if (fpDevice) fpDevice->Serial().DeadlockTimeout = 2000;
    purga();
    // Repeats the same frame, with the same counter, until TransmiteComando returns true,
    // discarding pending bytes before each attempt. The loop keeps no count of its own, so
    // otherwise only an exception ends it.
    while (fpComandoEnviado.empty()) {
        purga();
        if (TransmiteComando(quadro)) fpComandoEnviado = quadro;
    }
    LeResposta();

    std::string erro;
    // A refusal and an unreadable reply both end up as text in erro and share the error path
    // below. The printer's error name must stay in that text, since Arredonda and
    // ParamDescontoISSQN search the message for it.
    try {
        fsFiscNETResposta.SetResposta(fpRespostaComando);
        if (fsFiscNETResposta.CodRetorno() > 0)
            erro = "Erro: " + std::to_string(fsFiscNETResposta.CodRetorno()) + " - " +
                   DecodificarPaginaDeCodigoECF(Valor("NomeErro")) + "\n" +
                   DecodificarPaginaDeCodigoECF(Valor("Circunstancia"));
    } catch (const Exception& e) {
        erro = "Resposta do ECF inválida\r\n" + e.Message();
    }
    if (erro.empty()) {
        PausaAposComando();
        return fpRespostaComando;
    }
    // Still 0 when the reply could not be parsed, because the code is stored only after both
    // numbers have been read; the flag passed below is then false.
    const int codigo = fsFiscNETResposta.CodRetorno();
    ErroRetornadoImpressora(erro, codigo == 7003 || codigo == 7004 || codigo == 15011);
    return fpRespostaComando;
}

// A closing brace at the end is not enough, because a value may contain one. A partial {1;0;A="x}
// ends in a brace but has only two semicolons, so reading goes on until the one before the length
// has arrived too.
bool TDAZaECFFiscNET::VerificaFimLeitura(std::string& Retorno, TDateTime&) {
    if (Retorno.empty() || Retorno.back() != '}') return false;
    size_t n = 0;
    for (char c : Retorno) n += c == ';';
    return n > 2;
}

bool TDAZaECFFiscNET::ModeloListado(const char* lista) const {
    // The model is searched for in the list, not the other way round, so an entry must contain the
    // whole model text. An empty model would be found in any list, hence the first test.
    return !fsModeloECF.empty() && std::string(lista).find(fsModeloECF) != std::string::npos;
}

void TDAZaECFFiscNET::Ativar() {
    if (fpAtivo) return;
    ExigePortaSerial();
    TDAZaECFClass::Ativar();
    // Values kept from an earlier activation are dropped, as another printer may now be on the
    // port. The readers below fill them again on demand.
    fsNumVersao.clear();
    fsNumECF.clear();
    fsNumLoja.clear();
    fsComandoVendeItem.clear();
    fsMarcaECF.clear();
    fsModeloECF.clear();
    fsArredonda = -1;
    fsBaseTotalDiaMeioPagamento = fsBaseTotalDiaNaoFiscal = 99;
    fpDecimaisQtd = 3;
    fpDecimaisPreco = 3;
    try {
        // The first register read of the activation. With the kept version just cleared it really
        // asks the printer, and an empty answer counts as a failed start.
        if (NumVersao().empty()) ErroInicializacao();
        // Called for its side effect of filling fsPAF.
        PAF();
        const std::string marca = DecodificarPaginaDeCodigoECF(LeTexto("Marca"));
        fpModeloStr = "FiscNET: " + marca;
        fsMarcaECF = LowerCase(Trim(marca));
        // Kept as the printer sent it, since the comparisons below and SubModeloECF use this form;
        // only the display name is decoded.
        fsModeloECF = LeTexto("Modelo");
        fpModeloStr += " - " + DecodificarPaginaDeCodigoECF(fsModeloECF);
        if (fsModeloECF == "TPF2001")
            fpColunas = 40;
        else if (ModeloListado("X5|3202DT|ELGIN FIT|ELGIN K|URANO/1FIT LOGGER|ZPM/1FIT LOGGER") ||
                 Contem(LowerCase(fsModeloECF), "simulador"))
            fpColunas = 48;
    } catch (...) {
        // The base class has already been activated at this point, so a failed read has to undo
        // that before the caller sees the error.
        Desativar();
        throw;
    }
}

// ---- registers ----

int TDAZaECFFiscNET::LeInteiro(const std::string& nome) {
    Comando("LeInteiro").AddParamString("NomeInteiro", nome);
    Envia();
    // A missing or non-numeric value becomes 0, so a caller cannot tell it from a real zero. A
    // refusal by the printer is different: it arrives as an EDAZaECFErro.
    return StrToIntDef(Trim(Valor("ValorInteiro")), 0);
}

double TDAZaECFFiscNET::LeMoeda(const std::string& nome) {
    Comando("LeMoeda").AddParamString("NomeDadoMonetario", nome);
    Envia();
    // Removes the thousands points and leaves the decimal comma: 1.234,56 becomes 1234,56.
    const std::string v = StringReplaceAll(Valor("ValorMoeda"), ".", "");
    return StrToFloatDef(v, 0);
}

// The text keeps the printer's code page and any padding; callers decode or trim it where they
// need to.
std::string TDAZaECFFiscNET::LeTexto(const std::string& nome) {
    Comando("LeTexto").AddParamString("NomeTexto", nome);
    Envia();
    return Valor("ValorTexto");
}

// `valor` names the reply field to return, because an indicator's answer can be read from a
// numeric or a text field. DataMovimento uses the text one, the sensors the default.
std::string TDAZaECFFiscNET::LeIndicador(const std::string& nome, const char* valor) {
    Comando("LeIndicador").AddParamString("NomeIndicador", nome);
    Envia();
    return Valor(valor);
}

std::string TDAZaECFFiscNET::LeDataTexto(const std::string& nome) {
    Comando("LeData").AddParamString("NomeData", nome);
    Envia();
    return Valor("ValorData");
}

std::string TDAZaECFFiscNET::LeHoraTexto(const std::string& nome) {
    Comando("LeHora").AddParamString("NomeHora", nome);
    Envia();
    return Valor("ValorHora");
}

namespace {
namespace fn_quadro {

// The time of "hh:mm:ss" (characters 1-2, 4-5, 7-8) put on `data`.
TDateTime ComHora(TDateTime data, const std::string& hora) {
    // Reads by position only: 14:05:09 gives 14, 5 and 9, whatever the separators are.
    const int h = Digitos2(hora, 0), n = Digitos2(hora, 3), s = Digitos2(hora, 6);
    // An unreadable or out-of-range time does not spoil the date, which is returned at midnight.
    if (h < 0 || n < 0 || s < 0 || h > 23 || n > 59 || s > 59) return DateOf(data);
    // Date and time add up because a TDateTime counts whole days, with the time as a fraction:
    // 06:00:00 adds 0.25.
    return TDateTime(DateOf(data).Value + EncodeTime(h, n, s).Value);
}

}  // namespace fn_quadro
}  // namespace

TDateTime TDAZaECFFiscNET::DataHora() {
    const TDateTime data = DataFiscNET(LeDataTexto("Data"));
    std::string hora;
    try {
        hora = LeHoraTexto("Hora");
    } catch (const EDAZaECFErro&) {
        // Only this version falls back to the computer's clock when it refuses the time register;
        // for the others the error goes on to the caller. The version is normally kept since
        // activation, so this check costs no exchange.
        if (NumVersao() != "01.00.01") throw;
        hora = FormatDateTime("hh:nn:ss", Now());
    }
    return fn_quadro::ComHora(data, hora);
}

TDAZaECFEstado TDAZaECFFiscNET::Estado() {
    if (!fpAtivo) {
        fpEstado = estNaoInicializada;
        return fpEstado;
    }
    // Set before the query, so a read that throws does not leave the previous state standing.
    fpEstado = estDesconhecido;
    // The codes are powers of two but are compared as whole values, so a combination of them
    // counts as unknown.
    switch (LeInteiro("EstadoFiscal")) {
        case 1: fpEstado = estLivre; break;
        case 2: fpEstado = estVenda; break;
        case 4:
        case 8:
        case 16: fpEstado = estPagamento; break;
        case 32:
        case 64: fpEstado = estRelatorio; break;
        case 128: fpEstado = estNaoFiscal; break;
        default: fpEstado = estDesconhecido; break;
    }
    // The printer may still report a sale while the driver is already taking payments;
    // fsEmPagamento settles it.
    if (fpEstado == estVenda && fsEmPagamento) fpEstado = estPagamento;
    // The indicators cost a second exchange and are asked for only when no document is open or the
    // state is unknown, so an open document takes precedence over a block or a pending Z.
    if (fpEstado == estDesconhecido || fpEstado == estLivre) {
        const int indicadores = LeInteiro("Indicadores");
        // Tested before bit 128, so with both set, as in 160, the result is estBloqueada; 128
        // alone gives estRequerZ.
        if (indicadores & 32)
            fpEstado = estBloqueada;
        else if (indicadores & 128)
            fpEstado = estRequerZ;
    }
    return fpEstado;
}

bool TDAZaECFFiscNET::GavetaAberta() { return LeIndicador("SensorGaveta") == "1"; }

bool TDAZaECFFiscNET::PoucoPapel() {
    try {
        return LeIndicador("SensorPoucoPapel") == "1";
    } catch (const EDAZaECFErro&) {
        // This version's refusal is taken as "no"; for any other the error is passed on.
        if (NumVersao() == "01.00.01") return false;
        throw;
    }
}

bool TDAZaECFFiscNET::HorarioVerao() {
    try {
        return LeIndicador("HorarioVerao") == "1";
    } catch (const EDAZaECFErro&) {
        if (NumVersao() == "01.00.01") return false;
        throw;
    }
}

bool TDAZaECFFiscNET::ChequePronto() { return LeIndicador("SensorCheque") == "1"; }

bool TDAZaECFFiscNET::Arredonda() {
    // Asked once per activation, -1 meaning not yet read. An error other than the unknown register
    // leaves -1 in place, so the next call asks again.
    if (fsArredonda < 0) {
        try {
            fsArredonda = LeInteiro("Arredondamento");
        } catch (const EDAZaECFErro& e) {
            if (!Contem(e.Message(), "ErroProtNomeRegistrador")) throw;
            // A printer without this register is remembered as 1, which the test below answers
            // with false.
            fsArredonda = 1;
        }
    }
    return fsArredonda == 0 || fsArredonda == 2;
}

bool TDAZaECFFiscNET::ParamDescontoISSQN() {
    try {
        return LeInteiro("PermiteISS") == 15;
    } catch (const EDAZaECFErro& e) {
        // A printer that does not know the register is reported as not allowing the discount.
        if (Contem(e.Message(), "ErroProtNomeRegistrador")) return false;
        throw;
    }
}

// ---- information ----

std::string TDAZaECFFiscNET::NumVersao() {
    // Kept until the next Ativar. An empty answer is not remembered, so the next call asks again.
    if (fsNumVersao.empty()) fsNumVersao = LeTexto("VersaoSW");
    return fsNumVersao;
}
std::string TDAZaECFFiscNET::NumSerie() { return Trim(LeTexto("NumeroSerieECF")); }
std::string TDAZaECFFiscNET::NumSerieMFD() { return LeTexto("NumeroSerieMFD"); }
std::string TDAZaECFFiscNET::SubModeloECF() { return fsModeloECF; }

// Each of these counters is a fresh exchange. A value that cannot be read reaches CampoNumerico as
// 0, as LeInteiro supplies it.
std::string TDAZaECFFiscNET::NumCupom() { return CampoNumerico(LeInteiro("COO"), 6); }
std::string TDAZaECFFiscNET::NumCCF() { return CampoNumerico(LeInteiro("CCF"), 6); }
std::string TDAZaECFFiscNET::NumReducoesZRestantes() { return CampoNumerico(LeInteiro("CRZRestantes"), 6); }
std::string TDAZaECFFiscNET::NumCRO() { return CampoNumerico(LeInteiro("CRO"), 6); }
std::string TDAZaECFFiscNET::NumGRG() { return CampoNumerico(LeInteiro("GRG"), 6); }
std::string TDAZaECFFiscNET::NumGNF() { return CampoNumerico(LeInteiro("GNF"), 6); }
std::string TDAZaECFFiscNET::NumCDC() { return CampoNumerico(LeInteiro("CDC"), 6); }
std::string TDAZaECFFiscNET::NumCFC() { return CampoNumerico(LeInteiro("CFC"), 6); }
std::string TDAZaECFFiscNET::NumCRZ() { return CampoNumerico(LeInteiro("CRZ"), 6); }
std::string TDAZaECFFiscNET::NumCOOInicial() { return CampoNumerico(LeInteiro("COOInicioDia"), 6); }
std::string TDAZaECFFiscNET::UsuarioAtual() { return CampoNumerico(LeInteiro("ContadorProprietarios"), 3); }
int TDAZaECFFiscNET::NumUltItem() { return LeInteiro("ContadorDocUltimoItemVendido"); }

std::string TDAZaECFFiscNET::NumLoja() {
    if (fsNumLoja.empty()) fsNumLoja = CampoNumerico(LeInteiro("Loja"), 3);
    return fsNumLoja;
}

std::string TDAZaECFFiscNET::NumECF() {
    if (fsNumECF.empty()) fsNumECF = CampoNumerico(LeInteiro("ECF"), 5);
    return fsNumECF;
}

TDAZaECFTipoDocumento TDAZaECFFiscNET::TipoUltimoDocumento() {
    return TipoDocumentoDoCodigo(LeInteiro("TipoUltimoDocEmitido"));
}

// None of the totals is kept: each call reads its register again, and an unreadable amount comes
// back as 0.
double TDAZaECFFiscNET::GrandeTotal() { return LeMoeda("GT"); }
double TDAZaECFFiscNET::Subtotal() { return LeMoeda("TotalDocLiquido"); }
double TDAZaECFFiscNET::TotalPago() { return LeMoeda("TotalDocValorPago"); }
double TDAZaECFFiscNET::VendaBruta() { return LeMoeda("TotalDiaVendaBruta"); }
double TDAZaECFFiscNET::TotalAcrescimos() { return LeMoeda("TotalDiaAcrescimos"); }
double TDAZaECFFiscNET::TotalCancelamentos() { return LeMoeda("TotalDiaCancelamentosIcms"); }
double TDAZaECFFiscNET::TotalDescontos() { return LeMoeda("TotalDiaDescontos"); }
double TDAZaECFFiscNET::TotalTroco() { return LeMoeda("TotalDiaTroco"); }
double TDAZaECFFiscNET::TotalSubstituicaoTributaria() { return LeMoeda("TotalDiaSubstituicaoTributariaICMS"); }
double TDAZaECFFiscNET::TotalNaoTributado() { return LeMoeda("TotalDiaNaoTributadoICMS"); }
double TDAZaECFFiscNET::TotalIsencao() { return LeMoeda("TotalDiaIsencaoICMS"); }
double TDAZaECFFiscNET::TotalAcrescimosISSQN() { return LeMoeda("TotalDiaAcrescimosISSQN"); }
double TDAZaECFFiscNET::TotalCancelamentosISSQN() { return LeMoeda("TotalDiaCancelamentosISSQN"); }
double TDAZaECFFiscNET::TotalDescontosISSQN() { return LeMoeda("TotalDiaDescontosISSQN"); }
double TDAZaECFFiscNET::TotalIsencaoISSQN() { return LeMoeda("TotalDiaIsencaoISSQN"); }
double TDAZaECFFiscNET::TotalNaoTributadoISSQN() { return LeMoeda("TotalDiaNaoTributadoISSQN"); }
double TDAZaECFFiscNET::TotalSubstituicaoTributariaISSQN() { return LeMoeda("TotalDiaSubstituicaoTributariaISSQN"); }
double TDAZaECFFiscNET::TotalAcrescimosOPNF() { return LeMoeda("TotalDiaAcrescimosNaoFiscais"); }
double TDAZaECFFiscNET::TotalCancelamentosOPNF() { return LeMoeda("TotalDiaCancelamentosNaoFiscais"); }
double TDAZaECFFiscNET::TotalDescontosOPNF() { return LeMoeda("TotalDiaDescontosNaoFiscais"); }

std::string TDAZaECFFiscNET::CNPJ() { return DecodificarPaginaDeCodigoECF(LeTexto("CNPJ")); }
std::string TDAZaECFFiscNET::IE() { return DecodificarPaginaDeCodigoECF(LeTexto("IE")); }
std::string TDAZaECFFiscNET::IM() { return DecodificarPaginaDeCodigoECF(LeTexto("IM")); }
std::string TDAZaECFFiscNET::Cliche() { return LeTexto("Cliche"); }

std::string TDAZaECFFiscNET::PAF() {
    fsPAF = DecodificarPaginaDeCodigoECF(LeTexto("TextoLivre"));
    return fsPAF;
}

TDateTime TDAZaECFFiscNET::DataMovimento() {
    // Both indicators are read, and either one is enough to choose the opening date. With neither
    // set, the printer's current date is used.
    const bool aberto = LeIndicador("DiaAberto", "ValorTextoIndicador") == "1";
    const bool fechado = LeIndicador("DiaFechado", "ValorTextoIndicador") == "1";
    return DataFiscNET(LeDataTexto(aberto || fechado ? "DataAbertura" : "Data"));
}

TDateTime TDAZaECFFiscNET::DataHoraUltimaReducaoZ() {
    // The registers are indexed by the plain number, so leading zeros are dropped: 000123 asks for
    // DataReducao[123].
    const int n = StrToIntDef(Trim(Componente().NumCRZ()), 0);
    const TDateTime data = DataFiscNET(LeDataTexto("DataReducao[" + std::to_string(n) + "]"));
    try {
        return fn_quadro::ComHora(data, LeHoraTexto("HoraReducao[" + std::to_string(n) + "]"));
    } catch (const EDAZaECFErro& e) {
        // With this code in the message the time is given up and the date alone returned; other
        // errors go on to the caller.
        if (Contem(e.Message(), "11000")) return data;
        throw;
    }
}

// Only stores the constructor function under the model's key; no driver is created here.
void RegistraDriverFiscNET() { DefineConstrutorECF(ecfFiscNET, &CriaDriverECF<TDAZaECFFiscNET>); }

// ---- document kinds ----

TDAZaECFTipoDocumento TDAZaECFFiscNET::TipoDocumentoDoCodigo(int codigo) {
    switch (codigo) {
        case 1: return docLX;
        case 2: return docRZ;
        case 3: return docCF;
        case 4:
        case 5:
        case 6: return docCNF;
        case 7:
        case 8: return docCFCancelamento;
        case 9: return docCNFCancelamento;
        case 10: return docCupomAdicional;
        case 11: return docLMF;
        case 12:
        case 13:
        case 14: return docCCD;
        case 15: return docRG;
        case 16: return docEstornoPagto;
        case 17: return docEstornoCCD;
        default: return docNenhum;
    }
}

std::string TDAZaECFFiscNET::CodigosTipoDocumento(TDAZaECFTipoDocumentoSet Documentos) {
    // docTodos overrides whatever else is in the set.
    if (Documentos.Contem(docTodos)) return {};
    struct Codigo {
        TDAZaECFTipoDocumento tipo;
        const char* codigos;
    };
    // The table is split in two so that the voucher codes 4 to 6 can be placed between them and
    // the list stays in ascending order.
    static const Codigo antes[] = {{docLX, "1"}, {docRZ, "2"}, {docCF, "3"}};
    static const Codigo depois[] = {{docCFCancelamento, "7,8"}, {docCNFCancelamento, "9"}, {docCupomAdicional, "10"},
                                    {docLMF, "11"},             {docCCD, "12,13,14"},      {docRG, "15"},
                                    {docEstornoPagto, "16"},    {docEstornoCCD, "17"}};
    std::string r;
    for (const Codigo& c : antes)
        if (Documentos.Contem(c.tipo)) r += std::string(c.codigos) + ",";
    // docCNF already includes 5 and 6, so the two narrower kinds are looked at only without it,
    // which avoids repeated codes. A set of docCF and docSangria gives "3,6".
    if (Documentos.Contem(docCNF)) {
        r += "4,5,6,";
    } else {
        if (Documentos.Contem(docSuprimento)) r += "5,";
        if (Documentos.Contem(docSangria)) r += "6,";
    }
    for (const Codigo& c : depois)
        if (Documentos.Contem(c.tipo)) r += std::string(c.codigos) + ",";
    // Every piece above ends in a comma, so exactly one is left over unless nothing was added.
    if (!r.empty()) r.pop_back();
    return r;
}

}  // namespace vantre
