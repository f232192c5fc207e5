// The NCR driver: its frames, the reply's fields by width, synchronisation, one exchange with its
// acknowledgement and status request, and activation.
#include "ecf/drivers/ncr/DAZaECFNCR.h"

#include <map>

#include "base/Format.h"
#include "base/Text.h"
#include "devices/DAZaDevice.h"
#include "devices/SerialPort.h"
#include "ecf/DAZaECFKit.h"
#include "ecf/componente/DAZaECFModelos.h"

namespace vantre {

namespace {
namespace fn_ncr {

// The constants are char while received bytes are uint8_t, hence the casts further down. They are
// all below 0x80, so the sign of char does not change a comparison.
constexpr char SOH = 0x01, ENQ = 0x05, ACK = 0x06, DC1 = 0x11, NAK = 0x15, SYN = 0x16, CAN = 0x18;

// The field widths of each reply, by its command byte; 0 takes the rest of the data (the CMC-7
// line of 216, whose width the printer does not fix).
const std::map<int, std::vector<uint8_t>>& Larguras() {
    // The order matters as much as the widths, because the data is cut from the front: 76, with
    // {6, 18}, gives its first 6 bytes as field 1 and the next 18 as field 2. A command without a
    // row yields no fields.
    static const std::map<int, std::vector<uint8_t>> t = {
        {1, {20, 1, 20, 7, 20, 19, 6, 6, 1}},
        {3, {3, 20, 20, 20, 18, 6, 6, 1}},
        {7, {3}},
        {12, {6, 6, 1}},
        {15, {4}},
        {60, {1, 6, 6, 6, 1, 4, 6, 3, 18, 6}},
        {63, {1}},
        {64, {2, 2, 4, 1, 1}},
        {65, {1, 6}},
        {66, {1, 1, 1}},
        {67, {1}},
        {68, {1}},
        {69, {18}},
        {70, {18}},
        {71, {18}},
        {72, {18, 18}},
        {74, {18, 4, 4, 4, 4}},
        {76, {6, 18}},
        {160, {2}},
        {161, {4, 6, 6, 1}},
        {162, {15, 6, 6, 1}},
        {163, {2}},
        {165, {2}},
        {166, {1, 15, 6, 6, 1}},
        {167, {2}},
        {169, {2}},
        {187, {3, 1, 1, 1, 1, 1, 1, 1, 1, 3, 1, 2, 4}},
        {189, {2, 2, 2, 6, 6, 1}},
        {216, {0}},
        {220, {6}},
        {221, {6}},
        {224, {4, 4, 4}},
        {225, {2, 2, 1, 2, 18}},
        {226, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    };
    return t;
}

// Writes a byte as three digits, 7 as "007", for the two return codes in the error text.
std::string Tres(uint8_t b) { return CampoNumerico(b, 3); }

}  // namespace fn_ncr
}  // namespace

// ---- the command ----

void TDAZaECFNCRComando::SetComando(const std::string& numero) {
    // The number runs from 1 to 255 and back to 1, so a command never carries 0. It moves once per
    // command, and the reply must bring the same number back.
    fsSeq = fsSeq >= 255 ? 1 : uint8_t(fsSeq + 1);
    // Parameters and time limit belong to one command, so they have to be added after this call.
    fsParams.clear();
    fsTimeOut = 0;
    fsComando = numero;
}

// Each parameter is closed by a backslash, the last one too: "A" and "BC" give A\BC\, five bytes.
// No parameters give an empty block.
std::string TDAZaECFNCRComando::Bloco() const {
    std::string b;
    for (const std::string& p : fsParams) b += p + "\\";
    return b;
}

// Builds SOH, sequence, command, length, block and check byte. The check byte is computed over the
// body without SOH, just as SetResposta does for replies. Command 63 with sequence 1 and no
// parameters has the body 01 3F 00.
std::string TDAZaECFNCRComando::PacoteEnvio() const {
    const std::string bloco = Bloco();
    std::string corpo;
    corpo += char(fsSeq);
    // The number goes as one binary byte, 187 as BB hex, not as digits.
    corpo += char(StrToIntDef(fsComando, 0) & 0xFF);
    corpo += char(bloco.size() & 0xFF);
    corpo += bloco;
    return std::string(1, fn_ncr::SOH) + corpo + char(Soma8(corpo));
}

// ---- the reply ----

void TDAZaECFNCRResposta::SetResposta(const std::string& resposta) {
    // Cleared before anything is validated, so an invalid reply cannot leave fields of the
    // previous one behind. An empty string serves as a plain reset.
    fsParams.clear();
    fsSeq = 0;
    fsCmd = 0;
    fsRetorno.clear();
    fsChkSum = 0;
    fsResposta.clear();
    fsPosParam.clear();
    if (resposta.empty()) return;
    fsResposta = resposta;
    if (resposta[0] != fn_ncr::SOH && resposta[0] != fn_ncr::CAN)
        throw EDAZaECFErro("Resposta inválida. Não inicia com SOH (01) ou CAN (24) ");
    if (resposta[0] == fn_ncr::CAN) {
        // A CAN reply has no data fields: only its two return bytes, at offsets 3 and 4, are kept
        // for DescRetorno, and the checksum step is skipped.
        fsRetorno = resposta.substr(3, 2);
        return;
    }
    const size_t L = resposta.size();
    fsChkSum = uint8_t(resposta[L - 1]);
    const std::string corpo = L >= 2 ? resposta.substr(1, L - 2) : std::string();
    if (L < 2 || Soma8(corpo) != fsChkSum)
        throw EDAZaECFErro(corpo + " | " + resposta + "Resposta inválida. CheckSum da Resposta não está correto.");
    if (L < 3) throw EDAZaECFErro("Resposta inválida. Num.Sequencia inválido");
    fsSeq = uint8_t(resposta[1]);
    fsCmd = L > 2 ? uint8_t(resposta[2]) : 0;
    // Replies use two length bytes, low byte first, where commands use one: 2C 01 is 44 + 256 =
    // 300.
    const size_t len = (L > 3 ? uint8_t(resposta[3]) : 0) + 256u * (L > 4 ? uint8_t(resposta[4]) : 0);
    // The data never runs past the check byte, so a short reply gives short or empty fields.
    std::string dados = L > 6 ? resposta.substr(5, std::min(len, L - 6)) : std::string();
    DefinePosParam();
    // Each width takes its share from the front of what is left. With {6, 18} and only 10 bytes,
    // the fields are 6 and 4 long, so the number of fields still matches the table. A width of 0
    // empties the data and therefore belongs last.
    for (uint8_t w : fsPosParam) {
        const size_t n = w == 0 ? dados.size() : std::min<size_t>(w, dados.size());
        fsParams.push_back(dados.substr(0, n));
        dados.erase(0, n);
    }
}

void TDAZaECFNCRResposta::DefinePosParam() {
    const auto& t = fn_ncr::Larguras();
    const auto it = t.find(fsCmd);
    fsPosParam = it == t.end() ? std::vector<uint8_t>() : it->second;
}

std::string TDAZaECFNCRResposta::DescRetorno() const {
    if (fsRetorno.size() < 2) return {};
    return TextoRetornoNCR(uint8_t(fsRetorno[0]), uint8_t(fsRetorno[1]));
}

// ---- the driver ----

TDAZaECFNCR::TDAZaECFNCR(TDAZaECFDono* AOwner) : TDAZaECFClass(AOwner) {
    // The driver can exist without a device; sending then returns with an empty reply.
    if (fpDevice) {
        fpDevice->SetBaud(115200);
        fpDevice->SetParity(pNone);
        fpDevice->SetStop(s1);
        fpDevice->SetData(8);
        fpDevice->SetHandShake(hsNenhum);
    }
    fpDecimaisQtd = 3;
    fpDecimaisPreco = 2;
    fpModeloStr = "NCR 7167/7197";
    fpMFD = true;
    fpTermica = true;
    fpIdentificaConsumidorRodape = true;
}

TDAZaECFNCR::~TDAZaECFNCR() = default;

// Starts a new command in the one shared object and returns it for its parameters; Envia then
// sends it. A second call before Envia discards the first command.
TDAZaECFNCRComando& TDAZaECFNCR::Comando(int numero) {
    fsNCRComando.SetComando(std::to_string(numero));
    return fsNCRComando;
}

// The argument stays empty because EnviaComando_ECF takes the frame from fsNCRComando.
void TDAZaECFNCR::Envia() { EnviaComando(""); }

// A time-out or port error comes back as 0, which callers treat as silence.
uint8_t TDAZaECFNCR::LeByte(int ms) {
    try {
        return fpDevice->Serial().RecvByte(ms);
    } catch (const Exception&) {
        return 0;
    }
}

// A busy printer is waited for one second at a time, as many times as the exchange has seconds.
bool TDAZaECFNCR::EsperaOcupada(int& esperas) {
    // With a time limit of 3 the first three calls wait and the fourth returns false; a limit of 0
    // still allows one wait.
    if (++esperas > std::max(1, TimeOut())) return false;
    Dorme(1000);
    return true;
}

// Sends SYN until the printer echoes it, then takes over the printer's sequence number. Purging
// before each attempt keeps an old byte from passing as the answer.
void TDAZaECFNCR::Sincroniza() {
    if (!fpDevice) return;
    fpDevice->Serial().DeadlockTimeout = 2000;
    int esperas = 0;
    for (;;) {
        fpDevice->Serial().Purge();
        fpDevice->Serial().SendByte(uint8_t(fn_ncr::SYN));
        const uint8_t b = LeByte(200);
        if (b == uint8_t(fn_ncr::SYN)) {
            // The next SetComando adds one to this value, so a 7 read here makes the first command
            // number 8.
            fsNCRComando.SetSeq(LeByte(200));
            return;
        }
        // While the busy allowance lasts, SYN is sent again. Once it is used up, or on any other
        // byte, control falls through to the retry question, and a yes there renews the allowance.
        if (b == uint8_t(fn_ncr::DC1) && EsperaOcupada(esperas)) continue;
        const std::string erro = "Impressora " + ModeloStr() + " não responde ";
        fpDevice->Serial().Purge();
        if (!PerguntaRetentar(erro, "Sincronismo")) throw EDAZaECFSemResposta(erro);
        esperas = 0;
    }
}

// One exchange in two steps: the frame is repeated until it is acknowledged, then ENQ fetches the
// reply. The returned string is always empty; callers read the result from fsNCRResposta.
std::string TDAZaECFNCR::EnviaComando_ECF(const std::string&) {
    // LEN holds one byte: a longer block would reach the printer as another frame.
    if (fsNCRComando.Bloco().size() > 255)
        throw EDAZaECFCMDInvalido("Parâmetros do comando " + fsNCRComando.Comando() +
                                  " excedem 255 bytes e não podem ser enviados");
    // Built once, so a repeated transmission carries the same sequence number.
    const std::string quadro = fsNCRComando.PacoteEnvio();
    fpComandoEnviado.clear();
    fpRespostaComando.clear();
    fsNCRResposta.SetResposta("");

    const int timeOutAnterior = fpDevice ? fpDevice->TimeOutMilissegundos() : 0;
    // Puts the old time limit back on every way out, exceptions included. It is kept in
    // milliseconds so that nothing is lost to rounding.
    struct Restaura {
        TDAZaDevice* d;
        int ms;
        ~Restaura() {
            if (d) d->SetTimeOutMilissegundos(ms);
        }
    } restaura{fpDevice, timeOutAnterior};
    // A command can only lengthen the wait, never shorten it.
    if (fpDevice && fsNCRComando.TimeOut() > TimeOut()) fpDevice->SetTimeOut(fsNCRComando.TimeOut());
    if (!fpDevice) return {};

    TSerialPort& serial = fpDevice->Serial();
    serial.SetDTR(false);
    serial.SetRTS(false);
    serial.DeadlockTimeout = 2000;
    const std::string modelo = ModeloStr();
    const std::string naoResponde = "Impressora " + modelo + " não responde (ACK = 0)";
    const std::string ocupada = "Impressora " + modelo + " ocupada (DC1)";

    // The acknowledgement.
    int esperas = 0;
    for (uint8_t ack = 0; ack != uint8_t(fn_ncr::ACK);) {
        serial.Purge();
        if (!TransmiteComando(quadro)) continue;
        ack = LeByte(2000);
        std::string erro;
        if (ack == uint8_t(fn_ncr::ACK)) break;
        if (ack == uint8_t(fn_ncr::DC1)) {
            // Still busy but within the allowance: the frame is sent again without asking the
            // user.
            if (EsperaOcupada(esperas)) continue;
            erro = ocupada;
        } else if (ack == 0) {
            erro = naoResponde;
        } else if (ack == uint8_t(fn_ncr::NAK)) {
            erro = "Impressora " + modelo + " não reconheceu o Comando\r\n (NAK)";
        } else {
            erro = "Erro. Resposta da Impressora " + modelo + " inválida\r\n (ACK = " + std::to_string(ack) + ")";
        }
        serial.Purge();
        if (!PerguntaRetentarACK(erro + "\r\n")) throw EDAZaECFSemResposta(erro);
        esperas = 0;
        ack = 0;
    }
    fpComandoEnviado = quadro;
    Dorme(100);

    // The reply, asked for with ENQ.
    std::string detalhe;
    esperas = 0;
    // Ends on an accepted reply or on an error text. A busy printer sets neither, so ENQ goes out
    // again while the command itself is not repeated.
    for (bool aceita = false; !aceita && detalhe.empty();) {
        while (!TransmiteComando(std::string(1, fn_ncr::ENQ))) {
        }
        LeResposta();
        try {
            const char primeiro = fpRespostaComando.empty() ? '\0' : fpRespostaComando[0];
            switch (primeiro) {
                case '\0': throw EDAZaECFSemResposta("Impressora " + modelo + " não responde (SOH = 0)");
                case fn_ncr::SOH:
                    fsNCRResposta.SetResposta(fpRespostaComando);
                    // A late reply to an earlier command can have a good checksum; the sequence
                    // number is what keeps its fields from being taken for this one's.
                    if (fsNCRResposta.Seq() != fsNCRComando.Seq())
                        throw EDAZaECFErro("Sequencia de Resposta diferente da enviada");
                    aceita = true;
                    break;
                case fn_ncr::DC1:
                    if (EsperaOcupada(esperas)) break;
                    if (!PerguntaRetentarACK(ocupada + "\r\n")) throw EDAZaECFSemResposta(ocupada);
                    esperas = 0;
                    break;
                case fn_ncr::NAK:
                    throw EDAZaECFSemResposta("Impressora " + modelo + " não reconheceu o Comando\r\n (NAK)");
                case fn_ncr::CAN: {
                    fsNCRResposta.SetResposta(fpRespostaComando);
                    const std::string& r = fsNCRResposta.Retorno();
                    // Return bytes 05 and 10 hex appear as "005/016", followed by their
                    // description.
                    detalhe = "Erro: " + fn_ncr::Tres(r.size() > 0 ? uint8_t(r[0]) : 0) + "/" +
                              fn_ncr::Tres(r.size() > 1 ? uint8_t(r[1]) : 0) + " - " + fsNCRResposta.DescRetorno();
                    break;
                }
                default:
                    throw EDAZaECFSemResposta("Erro. Resposta da Impressora " + modelo + " inválida\r\n (SOH = " +
                                              std::to_string(uint8_t(primeiro)) + ")");
            }
        } catch (const EDAZaECFSemResposta& e) {
            // Failures become text here, so that they leave through the single
            // ErroRetornadoImpressora call after the loop.
            detalhe = e.Message();
        } catch (const EDAZaECFErro& e) {
            detalhe = e.Message();
        }
    }
    if (!detalhe.empty()) ErroRetornadoImpressora(detalhe, false, "\n");
    PausaAposComando();
    return {};
}

// Tells the reader when to stop. DC1 is complete on its own; otherwise five bytes are needed
// before the length can be read. An SOH reply ends at its length plus 6, five header bytes and the
// check byte, so 24 bytes of data make 30.
bool TDAZaECFNCR::VerificaFimLeitura(std::string& Retorno, TDateTime&) {
    if (!Retorno.empty() && Retorno[0] == fn_ncr::DC1) return true;
    if (Retorno.size() < 5) return false;
    if (Retorno[0] != fn_ncr::SOH) return true;
    const size_t len = uint8_t(Retorno[3]) + 256u * uint8_t(Retorno[4]);
    return Retorno.size() >= len + 6;
}

void TDAZaECFNCR::Ativar() {
    if (fpAtivo) return;
    ExigePortaSerial();
    try {
        TDAZaECFClass::Ativar();
        // Values remembered from an earlier activation are dropped, as another printer may now be
        // connected.
        fsNumLoja.clear();
        fsCNPJ.clear();
        fsIE.clear();
        fsHorarioVerao.clear();
        fsImprimeCheque = fsLeituraCMC7 = false;
        try {
            // Must precede the first command, whose sequence number continues from the one the
            // printer reports.
            Sincroniza();
            Comando(63);
            Envia();
            if (fsNCRResposta.Campo(1) != "0") ErroInicializacao();
            Comando(187);
            Envia();
            int colunas = 0;
            // Field 12 of reply 187 is two characters wide; when it is not a number, 48 columns
            // are assumed.
            fpColunas = TryStrToInt(Trim(fsNCRResposta.Campo(12)), colunas) ? colunas : 48;
            fsImprimeCheque = fsNCRResposta.Campo(3) == "1";
            fsLeituraCMC7 = fsNCRResposta.Campo(6) == "1";
        } catch (const EDAZaECFNaoInicializado&) {
            // Already the initialisation error, so it passes unchanged; other failures are turned
            // into it below.
            throw;
        } catch (const Exception&) {
            ErroInicializacao();
        }
    } catch (...) {
        // Whatever went wrong, the driver is deactivated before the error goes on, so a later
        // Ativar starts afresh.
        Desativar();
        throw;
    }
}

void RegistraDriverNCR() { DefineConstrutorECF(ecfNCR, &CriaDriverECF<TDAZaECFNCR>); }

}  // namespace vantre
