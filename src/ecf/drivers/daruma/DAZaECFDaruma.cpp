// The Daruma driver: its command table, construction, the exchange of a command (frame, reply,
// error codes, retries, the end of printing, the numbered registers), activation with the model
// detection, the state and the status flags.
#include "ecf/drivers/daruma/DAZaECFDaruma.h"

#include <cctype>

#include "base/Format.h"
#include "base/Text.h"
#include "devices/DAZaDevice.h"
#include "devices/SerialPort.h"
#include "ecf/DAZaECFKit.h"
#include "ecf/DAZaECFMarcasKit.h"
#include "ecf/DAZaECFTempo.h"
#include "ecf/componente/DAZaECFModelos.h"
#include "ecf/drivers/daruma/DAZaECFDarumaComandos.h"
#include "ecf/drivers/daruma/DAZaECFDarumaTextos.h"

namespace vantre {

namespace {

// Talks to three families of Daruma fiscal printers through one path: a command is taken from a
// table by operation and family, framed, sent, and its reply cut, decoded and turned into an
// error, a paper warning or text. Familia() steers nearly everything and is derived from fpMFD and
// fsNumVersao, so Ativar() clears both and NumVersao() must detect the model before family
// commands mean anything. The state and flag readers then test single hexadecimal digits of status
// replies or, on the MFD family, numbered registers. The codes of the last exchange stay in
// fsErro, fsErroSTD and fsCodAviso, which also decide whether a failed command is repeated.
struct TLinhaComando {
    std::string MFD, FS2000, FS345;
};


// The model register's codes.
struct TModeloCodigo {
    const char* Codigo;
    TDAZaModelosDaruma Modelo;
    const char* Nome;
};
const TModeloCodigo kModelosMFD[] = {
    {"010053", fs600, "FS-600"},       {"010054", fs2100T, "FS-2100T"}, {"010058", fs600USB, "FS-600 USB"},
    {"010059", fs700L, "FS-700L"},     {"010060", fs700H, "FS-700H"},   {"010061", fs700M, "FS-700M"},
    {"010063", fsMACH1, "MACH1"},      {"010064", fsMACH2, "MACH2"},    {"010062", fsMACH3, "MACH3"},
};

// A byte sequence written as a literal, NULs included.
struct TSequencia {
    std::string Bytes;
    // Taking the array by reference keeps its size N, so embedded NULs survive; N - 1 drops only
    // the literal's terminator. ESC, E, NUL arrives as four characters and is stored as three
    // bytes.
    template <size_t N>
    TSequencia(const char (&b)[N]) : Bytes(b, N - 1) {}
};

// The formatting control sequences removed from a serial reading.
std::vector<std::string> ComandosImpressao() {
    // Some literals are split after \x1B because a hexadecimal escape swallows the hex digits that
    // follow: written in one piece, the E would become part of the escape.
    const TSequencia sequencias[] = {
        "\x00",     "\x03",     "\x0E",        "\x0F",        "\x12",        "\x14",        "\x16",
        "\x1B\x0E", "\x1B\x0F", "\x1B" "W0",    "\x1B" "W1",    "\x1B" "G0",    "\x1B" "G1",    "\x1B" "E\x00",
        "\x1B" "E\x01", "\x1B-\x00", "\x1B-\x01", "\x1B.\x00", "\x1B.\x01", "\x1B*\x00", "\x1B*\x01",
        "\x1B@\x18", "\x1B@"};
    std::vector<std::string> v;
    for (const TSequencia& s : sequencias) v.push_back(s.Bytes);
    return v;
}

// Counts attempts, the first included, so a busy printer is asked again at most nine times.
constexpr int kTentativas = 10;
// Marks the total to pay as not known; it must stay equal to the initial value of fsTotalAPagar in
// the class.
constexpr double kTotalDesconhecido = -987654;

}  // namespace

// The operation is used directly as the row index, so the rows must keep the order of
// TOperacaoDaruma; a row added or moved on one side alone sends the wrong command. An empty entry
// means that the family has no such command, and ExecutaComando() returns an empty reply for it
// without transmitting. The reference stays valid because the table is static.
const std::string& TDAZaECFDarumaKit::ComandoDaruma(TOperacaoDaruma op, TDAZaFamiliaDaruma familia) {
    static const TLinhaComando tabela[] = {
        /* opStatus          */ {CmdGS(0x06), CmdGS(0x05), CmdGS(0xFF)},
        /* opEstado          */ {"", CmdESC(0xEB), CmdESC(0xEF)},
        /* opRelogio         */ {"", CmdESC(0xE6), CmdESC(0xE6)},
        /* opDataHoraSB      */ {"", CmdESC(0xDD), CmdESC(0xDD)},
        /* opAbreCupom       */ {CmdFS('F', 0xC8), CmdESC(0xC8), CmdESC(0xC8)},
        /* opCancelaItem     */ {CmdFS('F', 0xCB), CmdESC(0xCC), CmdESC(0xCD)},
        /* opSubtotaliza     */ {CmdFS('F', 0xCE), CmdESC(0xCE), CmdESC(0xF1)},
        /* opPagamento       */ {CmdFS('F', 0xD1), CmdESC(0xCF), CmdESC(0xF2)},
        /* opConsumidor      */ {CmdFS('F', 0xF0), CmdESC(0xD0), CmdESC(0xC9)},
        /* opFechaCupom      */ {CmdFS('F', 0xD2) + "0", CmdESC(0xD1), CmdESC(0xF3)},
        /* opCancelaCupom    */ {CmdFS('F', 0xD3), CmdESC(0xD3), CmdESC(0xCE)},
        /* opAbreRelatorio   */ {CmdFS('F', 0xE6), CmdESC(0xD6), CmdESC(0xD3)},
        /* opLinhaRelatorio  */ {CmdFS('F', 0xE7), CmdESC(0xD7), CmdESC(0xD5)},
        /* opFechaRelatorio  */ {"", CmdESC(0xD8), CmdESC(0xD4)},
        /* opAbreVinculado   */ {CmdFS('F', 0xD4), CmdESC(0xD5), CmdESC(0xDB)},
        /* opLeituraX        */ {CmdFS('F', 0xEB) + "0", CmdESC(0xFA), CmdESC(0xCF)},
        /* opReducaoZ        */ {CmdFS('F', 0xEA), CmdESC(0xFC), CmdESC(0xD0)},
        /* opLeituraMF       */ {CmdFS('F', 0xE9), CmdESC(0xFB), CmdESC(0xD1)},
        /* opLeituraMFSerial */ {CmdFS('F', 0xE9), CmdESC(0xD1), CmdESC(0xD1)},
        /* opOperador        */ {CmdFS('C', 0xD1), CmdESC(0xDA) + "O", CmdESC(0xDA) + "O"},
        /* opConfiguracao    */ {CmdESC(0xE4), CmdESC(0xE4), CmdESC(0xE4)},
        /* opLeituraF4       */ {CmdESC(0xF4), CmdESC(0xF4), CmdESC(0xF4)},
    };
    const TLinhaComando& l = tabela[op];
    return familia == famMFD ? l.MFD : familia == famFS2000 ? l.FS2000 : l.FS345;
}

// ---- reading replies ----

std::string TDAZaECFDarumaKit::Copia(const std::string& s, int inicio, int tamanho) {
    // Positions count from 1. A start before the text uses up part of the length: start 0 with
    // length 3 becomes start 1 with length 2.
    if (inicio < 1) {
        tamanho += inicio - 1;
        inicio = 1;
    }
    // This test must precede the casts to size_t, where a negative length would become huge. A
    // length running past the end is simply clipped by substr.
    if (tamanho <= 0 || size_t(inicio) > s.size()) return {};
    return s.substr(size_t(inicio - 1), size_t(tamanho));
}

// Returns NUL outside the text, so a short reply fails the comparisons with digits instead of
// being read out of bounds. A real NUL in the reply looks the same to the caller.
char TDAZaECFDarumaKit::Caractere(const std::string& s, int posicao) {
    return posicao >= 1 && size_t(posicao) <= s.size() ? s[size_t(posicao - 1)] : '\0';
}

// Returns -1 for a missing or non-hexadecimal character, which lets callers tell an unreadable
// status from a zero digit.
int TDAZaECFDarumaKit::DigitoHexa(const std::string& s, int posicao) {
    const char c = Caractere(s, posicao);
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Bit 0 is the lowest of the digit: 'A' is 1010b, so bits 1 and 3 are set. An unreadable digit
// gives false, the same as a clear bit; where that difference matters the caller tests
// DigitoHexa() first.
bool TDAZaECFDarumaKit::BitStatus(const std::string& s, int posicao, int bit) {
    const int d = DigitoHexa(s, posicao);
    return d >= 0 && ((d >> bit) & 1);
}

int TDAZaECFDarumaKit::NumeroDe(const std::string& texto) { return int(LeCampoInteiro(texto)); }
double TDAZaECFDarumaKit::ValorDe(const std::string& texto) { return LeCampoValor(texto, 2, 2); }

std::string TDAZaECFDarumaKit::TrocaNulos(std::string s) {
    for (char& c : s)
        if (c == '\0') c = ' ';
    return s;
}


// ---- construction ----

void RegistraDriverDaruma() { DefineConstrutorECF(ecfDaruma, &CriaDriverECF<TDAZaECFDaruma>); }

TDAZaECFDaruma::TDAZaECFDaruma(TDAZaECFDono* AOwner) : TDAZaECFClass(AOwner) {
    // The base class may leave no device, hence the test; with one, hardware flow control is
    // selected before any exchange.
    if (fpDevice) fpDevice->SetHandShake(hsRTS_CTS);
    fpIdentificaConsumidorRodape = true;
    ZeraCupom();
    fpModeloStr = "Daruma";
    fpRFDID = "DR";
    fpPaginaDeCodigo = 28591;
    fsComandosImpressao = ComandosImpressao();
}

TDAZaECFDaruma::~TDAZaECFDaruma() = default;

// Nothing is stored here: the family follows the detection results at each call. Until NumVersao()
// has run, and for versions such as 315 and 345, the answer is famFS345.
TDAZaFamiliaDaruma TDAZaECFDaruma::Familia() const {
    if (fpMFD) return famMFD;
    if (fsNumVersao == "2000") return famFS2000;
    return famFS345;
}

// Drops what is remembered about the current coupon, including the cached reply of LeRet244(),
// which is then requested again on its next use.
void TDAZaECFDaruma::ZeraCupom() {
    fsTotalAPagar = kTotalDesconhecido;
    fsEmPagamento = false;
    fsRet244.clear();
}

// A version that is not a number gives -1, so numeric comparisons treat it as older than any real
// one.
int TDAZaECFDaruma::VersaoNumero() { return StrToIntDef(Trim(fsNumVersao), -1); }

// ---- frames and replies ----

std::string TDAZaECFDaruma::PreparaComando(const std::string& cmd) const {
    if (cmd.empty()) return {};
    if (cmd[0] == FS) {
        // The check byte covers the lead byte too. For register 82 the bytes 1C 52 C8 30 38 32
        // give BCh, which needs no NUL after it.
        const char x = char(XorBytes(cmd));
        std::string q = cmd + x;
        if (x == ESC || x == FS || x == GS) q += '\0';
        return q;
    }
    // For the bare command 1Dh 06h the XOR is 1Bh. No NUL follows here, although the same check
    // byte in an FS frame would get one.
    if (cmd.size() >= 2 && cmd[0] == GS && cmd[1] == 0x06) return cmd + char(XorBytes(cmd));
    return cmd + CR;
}

// Repeated colons collapse to the last one: "::10043" plus CR becomes ":10043" plus CR. The CR
// stays in the result, so callers that take the tail must drop it. An empty result means no
// complete reply yet, which VerificaFimLeitura() uses as its end test.
std::string TDAZaECFDaruma::ExtraiResposta(const std::string& recebido) const {
    size_t p = recebido.find(':');
    if (p == std::string::npos) return {};
    while (p + 1 < recebido.size() && recebido[p + 1] == ':') ++p;
    const size_t cr = recebido.rfind(CR);
    if (cr == std::string::npos || cr <= p) return {};
    return recebido.substr(p);
}

// Relies on ExecutaComando() having zeroed the three codes and recorded the frame sent, since the
// layout of the reply depends on the command. Later rules overwrite earlier ones.
void TDAZaECFDaruma::LeCodigosErro() {
    const std::string& r = fpRespostaComando;
    const std::string& enviado = fpComandoEnviado;
    if (r.rfind(":E", 0) == 0) fsErro = NumeroDe(Copia(r, 3, 2));
    if (Familia() == famFS2000 && Copia(r, 3, 2) != "00") fsErro = NumeroDe(Copia(r, 3, 2));
    // FS replies hold error, extended error and notice at fixed places: ":3500040" gives 35, 0 and
    // 40. Register reads (letter R) are excluded because their reply has the register number and
    // its data there.
    if (enviado.size() > 2 && enviado[0] == FS && enviado[1] != 'R') {
        fsErro = NumeroDe(Copia(r, 2, 2));
        fsErroSTD = NumeroDe(Copia(r, 4, 3));
        fsCodAviso = NumeroDe(Copia(r, 7, 2));
    }
    // The FS2000's code 8 is not treated as a failure; this must come after the decoding above,
    // which would set it again.
    if (Familia() == famFS2000 && fsErro == 8) fsErro = 0;
}

// Makes a single attempt; repeating is left to EnviaComando_ECF(). The codes and both texts are
// cleared first so that a failure before the reply cannot be judged by the previous command's
// codes.
std::string TDAZaECFDaruma::ExecutaComando(const std::string& cmd) {
    // The destructor clears fsEsperaFFCR on every way out, exceptions included, so the FFh CR
    // ending applies to one command and not to the next.
    struct AoFim {
        bool& espera;
        ~AoFim() { espera = false; }
    } aoFim{fsEsperaFFCR};
    fsErro = fsErroSTD = fsCodAviso = 0;
    fpComandoEnviado.clear();
    fpRespostaComando.clear();
    bool poucoPapel = false;
    const std::string quadro = PreparaComando(cmd);
    if (quadro.empty()) return {};
    if (fpDevice) fpDevice->Serial().DeadlockTimeout = 2000;
    // Purging is best effort: an error while discarding old bytes must not hide the result of the
    // command itself.
    auto descarta = [this] {
        try {
            if (fpDevice) fpDevice->Serial().Purge();
        } catch (...) {
        }
    };
    // The frame is recorded only after a successful transmission, which is what ends the loop; an
    // exception from the transmission also leaves it.
    while (fpComandoEnviado.empty()) {
        descarta();
        if (TransmiteComando(quadro)) fpComandoEnviado = quadro;
    }
    LeResposta();
    descarta();
    fpRespostaComando = ExtraiResposta(fpRespostaComando);
    LeCodigosErro();

    std::string texto = DescricaoErroRespostaDaruma(fsErro);
    // Code 21 is reported as low paper instead of an error, so its text is removed and the command
    // counts as done.
    if (fsErro == 21) {
        poucoPapel = true;
        texto.clear();
    }
    // Bit 0 of the notice code means low paper: 1 and 3 raise the warning, 40 does not. It is held
    // back when an error is about to be reported.
    if ((fsCodAviso & 1) && texto.empty()) poucoPapel = true;
    if (poucoPapel) AvisaPoucoPapel("");
    if (!texto.empty()) {
        // The extended code only adds detail; without a text for the main error nothing is
        // reported here.
        if (fsErroSTD != 0)
            texto += "\r\nErro estendido (" + CampoNumerico(fsErroSTD, 3) + " -> " + DescricaoErroEstendido(fsErroSTD) +
                     ")";
        ErroRetornadoImpressora(texto, fsErro == 50 || fsErroSTD == 72);
    } else {
        PausaAposComando();
    }
    return fpRespostaComando;
}

std::string TDAZaECFDaruma::EnviaComando_ECF(const std::string& cmd) {
    // ExecutaComando() clears the flag when it ends, so its value is kept here and set again
    // before each attempt; otherwise a repeated long reading would stop at an ordinary CR.
    const bool esperaFFCR = fsEsperaFFCR;
    for (int tentativa = 1;; ++tentativa) {
        fsEsperaFFCR = esperaFFCR;
        try {
            return ExecutaComando(cmd);
        } catch (const Exception&) {
            GravaLog(ToCodePage("Daruma: Falha no Envio do CMD. Tentativa: " + IntToStr(tentativa) +
                                    " - Erro: " + IntToStr(fsErro) + " - Estendido: " + IntToStr(fsErroSTD) + " -> " +
                                    DescricaoErroEstendido(fsErroSTD) + " Cod.Aviso: " + IntToStr(fsCodAviso),
                                "CP1252"));
            // A busy printer is asked again; after the last attempt its error reaches the caller.
            const bool ocupada = fsCodAviso == 40 || fsErro == 35 || fsErro == 99;
            // A failure before the reply was decoded leaves the codes at zero, so it is not taken
            // for a busy printer and is rethrown on the first attempt.
            if (!ocupada || tentativa >= kTentativas) throw;
            GravaLog("        Tentando novamente");
            Dorme(100);
        }
    }
}

bool TDAZaECFDaruma::VerificaFimLeitura(std::string& Retorno, TDateTime&) {
    if (Retorno.empty()) return false;
    // Bytes still waiting mean that the reply goes on, even if what has arrived already looks
    // complete.
    if (fpDevice && fpDevice->Serial().WaitingDataEx() > 0) return false;
    if (fsEsperaFFCR) {
        // A long reading contains CRs of its own, so only its last five bytes are searched for the
        // FFh CR pair: with 100 bytes the search starts at index 95. Shorter texts are searched
        // from the beginning.
        const size_t inicio = Retorno.size() > 5 ? Retorno.size() - 5 : 0;
        return Retorno.find(std::string{FFh, CR}, inicio) != std::string::npos;
    }
    return !ExtraiResposta(Retorno).empty();
}

// Asks for the status straight on the port, bypassing EnviaComando() with its error decoding and
// retries. False means not finished or not known, so the caller has to ask again.
bool TDAZaECFDaruma::VerificaFimImpressao(TDateTime& TempoLimite) {
    if (!EmLinha(1)) {
        Dorme(100);
        return false;
    }
    const std::string quadro = PreparaComando(ComandoDaruma(opStatus, Familia()));
    TSerialPort& serial = fpDevice->Serial();
    Dorme(100);
    try {
        serial.Purge();
        fpDevice->EnviaString(quadro);
    } catch (...) {
    }
    std::string recebido;
    int falhas = 0;
    for (;;) {
        std::string pedaco;
        bool falhou = false;
        try {
            pedaco = serial.RecvPacket(200);
        } catch (...) {
            falhou = true;
        }
        recebido += pedaco;
        // Failed or empty reads with nothing waiting are counted over the whole wait and not reset
        // by data; the sixth ends it, and the five before it pause 50 ms each.
        if ((falhou || pedaco.empty()) && serial.WaitingData() <= 0) {
            if (++falhas > 5) break;
            Dorme(50);
        }
        if (VerificaFimLeitura(recebido, TempoLimite) || PrazoRespostaEsgotado()) break;
    }
    const std::string status = ExtraiResposta(recebido);
    try {
        serial.Purge();
    } catch (...) {
    }
    if (status.empty()) return false;
    // A readable status proves that the printer is alive, so the deadline is pushed forward by a
    // full time-out even while printing goes on.
    TempoLimite = SomaSegundos(Agora(), TimeOut());
    // The sense of bit 0 differs: set means finished on the FS2000, clear means finished on the
    // others. The digit is checked first because an unreadable one would otherwise pass the
    // negated test as finished. On the MFD family '2' at position 7 is finished, '1' is not.
    switch (Familia()) {
        case famFS2000: return DigitoHexa(status, 6) >= 0 && BitStatus(status, 6, 0);
        case famMFD: return DigitoHexa(status, 7) >= 0 && !BitStatus(status, 7, 0);
        default: return DigitoHexa(status, 9) >= 0 && !BitStatus(status, 9, 0);
    }
}

std::string TDAZaECFDaruma::RetornaInfoECF(const std::string& Registrador) {
    if (Familia() != famMFD) return {};
    // Text that is not a number becomes 0 and is rejected by the range test below.
    const int n = StrToIntDef(Trim(Registrador), 0);
    if (n < 1 || n > 578)
        throw EDAZaECFErro("Não existe nenhum Informação com o Registrador: " + Registrador + "(" + IntToStr(n) + ")");
    const std::string digitos = CampoNumerico(n, 3);
    // The reply must echo the register asked for, which keeps a late answer to another register
    // from being taken as this one's value.
    const std::string esperado = std::string(":") + char(0xC8) + digitos;
    std::string resposta;
    for (int tentativa = 1; tentativa <= 3; ++tentativa) {
        resposta = EnviaComando(CmdFS('R', 0xC8) + digitos);
        // The value lies between the five-character echo and the final CR. For register 139, a
        // colon, C8h, "139", "32" and CR make eight bytes, giving "32".
        if (resposta.compare(0, 5, esperado) == 0)
            return Trim(TrocaNulos(resposta.size() > 6 ? resposta.substr(5, resposta.size() - 6) : std::string()));
        if (tentativa < 3) Dorme(200);
    }
    // After three replies with the wrong echo the last one is returned as received, prefix
    // included.
    return resposta;
}

std::string TDAZaECFDaruma::Registro(int n) { return RetornaInfoECF(IntToStr(n)); }
double TDAZaECFDaruma::ValorRegistro(int n) { return ValorDe(Registro(n)); }

std::string TDAZaECFDaruma::LeRet244() {
    if (fsRet244.empty()) {
        const std::string r = EnviaComando(ComandoDaruma(opLeituraF4, Familia()));
        // Only a reply with the expected prefix is cached; after any other the text stays empty
        // and the next call asks the printer again.
        if (r.compare(0, 3, std::string(":") + ESC + char(0xF4)) == 0) fsRet244 = r;
    }
    return fsRet244;
}

std::string TDAZaECFDaruma::EnviaImprimindo(const std::string& cmd, int segundos) {
    SetAguardaImpressao(true);
    return segundos > 0 ? EnviaComando(cmd, segundos) : EnviaComando(cmd);
}

// The start position counts from the colon, prefix included. A reply with another prefix gives an
// empty text, so foreign data is never cut into a value.
std::string TDAZaECFDaruma::TrechoComando(const std::string& cmd, int inicio, int tamanho, const std::string& prefixo) {
    const std::string r = EnviaComando(cmd);
    if (r.compare(0, prefixo.size(), prefixo) != 0) return {};
    return Copia(r, inicio, tamanho);
}

// ---- activation ----

void TDAZaECFDaruma::Ativar() {
    if (fpAtivo) return;
    ExigePortaSerialLF(*this);
    TDAZaECFClass::Ativar();
    // Forgets what was read from a previously connected printer. Clearing fsNumVersao is what
    // makes NumVersao() detect the model again instead of returning the cached one.
    fsNumVersao.clear();
    fsNumECF.clear();
    fsNumLoja.clear();
    fsUsuarioAtual.clear();
    fsRet244.clear();
    fsNumCRO.clear();
    fsNumCupom.clear();
    fsNumCCF.clear();
    fsArredonda = ' ';
    fsTipoRel = ' ';
    fsSubTotal = 0;
    fsNumUltimoItem = 0;
    fpMFD = false;
    fpTermica = false;
    fsEsperaFFCR = false;
    fsModeloDaruma = fsIndefinido;
    fsSubModeloECF.clear();
    try {
        // With the version and the MFD flag just cleared, Familia() gives famFS345 during this
        // first reading.
        Estado();
        if (NumVersao().empty()) ErroInicializacao();
        // Must follow NumVersao(), because the command is sent only once the family is known to be
        // MFD.
        ComutaOnLine();
    } catch (...) {
        // A failed start is undone before the error goes on, so the driver is not left active with
        // an undetected model.
        Desativar();
        throw;
    }
}

std::string TDAZaECFDaruma::NumVersao() {
    if (!fsNumVersao.empty()) return fsNumVersao;
    // The time-out is saved in milliseconds because both probes below shorten it to one second; it
    // is put back on success and on failure.
    const int timeOutMs = fpDevice ? fpDevice->TimeOutMilissegundos() : 0;
    auto restauraTempo = [&] {
        if (fpDevice) fpDevice->SetTimeOutMilissegundos(timeOutMs);
    };
    bool respondeu = false;
    {
        const bool retentar = Retentar();
        // The first probe is expected to fail on the older printers, so retries are switched off
        // while it runs.
        SetRetentar(false);
        SetTimeOut(1);
        try {
            // The register is read with a direct command because RetornaInfoECF() returns nothing
            // until fpMFD is set, which depends on this very answer.
            const std::string r = EnviaComando(CmdFS('R', 0xC8) + "082");
            // The model code follows the five-character echo: "010059" from position 6 selects
            // fs700L. An unlisted code still counts as MFD, with the model left as fsIndefinido
            // and no name.
            const std::string codigo = Copia(r, 6, 6);
            fsModeloDaruma = fsIndefinido;
            fsSubModeloECF.clear();
            for (const TModeloCodigo& m : kModelosMFD)
                if (codigo == m.Codigo) {
                    fsModeloDaruma = m.Modelo;
                    fsSubModeloECF = m.Nome;
                }
            fpMFD = fpTermica = true;
            respondeu = true;
        } catch (const Exception&) {
            fpMFD = fpTermica = false;
        }
        SetRetentar(retentar);
        restauraTempo();
    }
    if (!respondeu) {
        SetTimeOut(1);
        std::string r;
        try {
            r = EnviaComando(CmdESC(0xC3));
        } catch (...) {
            restauraTempo();
            throw;
        }
        restauraTempo();
        // The comparison includes the colon. Of the three known prefixes only ":10004" leads to
        // the FS2000 family, through the version "2000" set below.
        const std::string inicio = Copia(r, 1, 6);
        if (inicio == ":10043") {
            fsNumVersao = "345";
            fsModeloDaruma = fs345;
            fsSubModeloECF = "FS-345";
        } else if (inicio == ":10033") {
            fsNumVersao = "315";
            fsModeloDaruma = fs315;
            fsSubModeloECF = "FS-315";
        } else if (inicio == ":10004") {
            fsNumVersao = "2000";
            fsModeloDaruma = fs2000;
            fsSubModeloECF = "FS-2000";
        } else {
            // An unknown printer takes the four characters after the colon as its version.
            fsNumVersao = Copia(r, 2, 4);
            fsModeloDaruma = fsIndefinido;
            fsSubModeloECF.clear();
        }
        return fsNumVersao;
    }
    // Registro() works from here on because fpMFD is already set. An empty answer is not cached
    // and makes Ativar() fail.
    fsNumVersao = Registro(83);
    // These defaults remain wherever register 139 has no digit; "32" means three decimals for
    // quantity and two for price.
    fpDecimaisQtd = 3;
    fpDecimaisPreco = 2;
    const std::string decimais = Registro(139);
    // The cast is needed because isdigit is undefined for the negative values a plain char can
    // hold.
    if (decimais.size() > 0 && std::isdigit(static_cast<unsigned char>(decimais[0]))) fpDecimaisQtd = decimais[0] - '0';
    if (decimais.size() > 1 && std::isdigit(static_cast<unsigned char>(decimais[1])))
        fpDecimaisPreco = decimais[1] - '0';
    return fsNumVersao;
}

void TDAZaECFDaruma::SetDecimaisPreco(int) {}
void TDAZaECFDaruma::SetDecimaisQtd(int) {}

void TDAZaECFDaruma::ComutaOnLine() {
    if (Familia() == famMFD) EnviaComando(CmdGS(0x08));
}

// ---- state ----

TDAZaECFEstado TDAZaECFDaruma::Estado() {
    if (!fpAtivo) {
        fpEstado = estNaoInicializada;
        return fpEstado;
    }
    TDAZaECFEstado e = estDesconhecido;
    switch (Familia()) {
        case famFS2000: {
            // The payment phase is tracked by the driver, so the printer is not asked while it
            // lasts.
            if (fsEmPagamento) {
                e = estPagamento;
                break;
            }
            // The codes not listed, '6' among them, and a reply that is too short leave
            // estDesconhecido.
            const char c = Caractere(EnviaComando(ComandoDaruma(opEstado, famFS2000)), 7);
            if (c == '0') e = estLivre;
            else if (c == '1') e = estVenda;
            else if (c >= '2' && c <= '5') e = estRelatorio;
            else if (c >= '7' && c <= '9') e = estPagamento;
            if (e == estLivre) {
                const std::string s = EnviaComando(ComandoDaruma(opStatus, famFS2000));
                // Checked only when the printer seemed free: at position 5 '4' means blocked, '2'
                // stays free and '0' requires a reading X. The blocked bit is tested first and
                // wins.
                if (BitStatus(s, 5, 2)) e = estBloqueada;
                else if (!BitStatus(s, 5, 1)) e = estRequerX;
            }
            break;
        }
        case famMFD: {
            const int documento = NumeroDe(Registro(56));
            if (documento == 1) {
                const int fase = NumeroDe(Registro(57));
                // A phase outside 1 to 4 leaves the state as estDesconhecido.
                if (fase == 1) e = estVenda;
                else if (fase >= 2 && fase <= 4) e = estPagamento;
            } else if (documento == 2) {
                e = estNaoFiscal;
            } else if (documento == 3 || documento == 4) {
                e = estRelatorio;
            } else {
                e = estLivre;
                // 255 has both tested bits set, so three unreadable replies end as blocked rather
                // than free. It is restored after each failure because DigitoHexa() has put -1 in
                // its place.
                int status = 255;
                for (int tentativa = 1; tentativa <= 3; ++tentativa) {
                    const std::string s = EnviaComando(ComandoDaruma(opStatus, famMFD), 1);
                    status = DigitoHexa(s, 5);
                    if (status >= 0) break;
                    status = 255;
                    Dorme(200);
                }
                // Blocked wins over a pending reduction Z: 'C' (12) holds both bits and gives
                // estBloqueada, while '4' gives estRequerZ.
                if (status & 8) e = estBloqueada;
                else if (status & 4) e = estRequerZ;
            }
            break;
        }
        case famFS345: {
            if (fsEmPagamento) {
                e = estPagamento;
                break;
            }
            const char c = Caractere(EnviaComando(ComandoDaruma(opEstado, famFS345)), 8);
            if (c == '1') e = estVenda;
            else if (c == '0' || c == '3') e = estRelatorio;
            else e = estLivre;
            if (e == estLivre) {
                const std::string s = EnviaComando(ComandoDaruma(opStatus, famFS345));
                // The first match decides, so an open sale hides a block, and a block hides a
                // pending Z. The last test is on a clear bit, which an unreadable digit also
                // satisfies.
                if (BitStatus(s, 5, 2)) e = estVenda;
                else if (BitStatus(s, 7, 1)) e = estBloqueada;
                else if (BitStatus(s, 3, 1)) e = estRequerZ;
                else if (!BitStatus(s, 7, 2)) e = estRequerX;
            }
            break;
        }
    }
    fpEstado = e;
    return e;
}

bool TDAZaECFDaruma::PoucoPapel() {
    // The FS2000 has its own status request and keeps both paper bits in one digit; the other
    // families spread them over digits 2 and 3.
    if (Familia() == famFS2000) {
        const std::string s = EnviaComando(CmdGS(0x05));
        return BitStatus(s, 3, 0) || BitStatus(s, 3, 1);
    }
    const std::string s = EnviaComando(CmdGS(0xFF));
    return BitStatus(s, 3, 0) || BitStatus(s, 2, 0);
}

bool TDAZaECFDaruma::GavetaAberta() {
    // Bit 3 makes the digits from 8 to F mean an open drawer.
    return BitStatus(EnviaComando(Familia() == famFS2000 ? CmdGS(0x05) : CmdGS(0xFF)), 2, 3);
}

bool TDAZaECFDaruma::HorarioVerao() {
    switch (Familia()) {
        case famMFD: return Registro(108) == "1";
        // Both older families answer the same command but place the flag differently: position 9
        // on the FS2000, 7 on the FS345 family.
        case famFS2000: return Caractere(EnviaComando(CmdESC(0xE5)), 9) == '1';
        default: return Caractere(EnviaComando(CmdESC(0xE5)), 7) == '1';
    }
}

bool TDAZaECFDaruma::Arredonda() {
    if (Familia() != famFS345) return false;
    // Asked once per activation: a space means not read yet, and Ativar() restores it. Any
    // character but '1', a missing one included, is remembered as 'N'.
    if (fsArredonda == ' ') fsArredonda = Caractere(EnviaComando(CmdESC(0xE5)), 6) == '1' ? 'S' : 'N';
    return fsArredonda == 'S';
}

// The family is tested first, so the older printers, which have no registers, are not asked.
bool TDAZaECFDaruma::ParamDescontoISSQN() { return Familia() == famMFD && Registro(109) == "1"; }

}  // namespace vantre
