// The Schalter driver: its frame, one exchange with the reply checked, the end of a reply and of
// printing, activation, the error table and the information read from the printer's replies.
#include "ecf/drivers/schalter/DAZaECFSchalter.h"

#include <cmath>
#include <cstdint>
#include <iterator>

#include "base/Format.h"
#include "base/Rounding.h"
#include "base/Text.h"
#include "devices/DAZaDevice.h"
#include "devices/SerialPort.h"
#include "ecf/DAZaECFKit.h"
#include "ecf/DAZaECFMarcasKit.h"
#include "ecf/componente/DAZaECFModelos.h"

namespace vantre {

namespace {
namespace fn_schalter {

// ESC opens each frame sent and also each reply that carries data. A reply that starts with
// another byte is a status code.
constexpr char ESC = '\x1B';
constexpr char EOT = '\x04';

const std::string kStatus("\xDF\x20\x20", 3);
const std::string kDadosGerais("\xE0\x20\x20", 3);
const std::string kIdentificacao("\xE4\x20\x20", 3);

// The printer's error codes with their texts; "%d" stands for the code.
struct Erro {
    uint8_t Codigo;
    const char* Texto;
};
// The first row with the code wins. Several codes share a text, and "%d" is then what tells them
// apart, in decimal: 0x49 is shown as 73 and 0x76 as 118.
const Erro kErros[] = {
    {0x02, "Impressora não responde."},
    {0x1B, "CheckSum do Retorno não é válido."},
    {0x41, "Comando não permitido com a Impressora EM VENDA."},
    {0x44, "Cabeçalho de Venda já impresso"},
    {0x45, "Cabeçalho de Venda ainda não foi impresso"},
    {0x46, "Valor da venda do Item é inválido"},
    {0x49, "Valor Total de Pagamentos‚ inferior ao Total da Venda  Erro:(%d)"},
    {0x76, "Valor Total de Pagamentos‚ inferior ao Total da Venda  Erro:(%d)"},
    {0x4F, "Checksum errado. Comando inválido"},
    {0x50, "A palavra \"TOTAL\" não pode ser enviada para a Impressora"},
    {0x51, "Papel próximo do fim."},
    {0x56, "Nao houve nenhum pagamento. Impossível fechar o cupom."},
    {0x57, "Cupom já totalizado"},
    {0x58, "Não é possível cancelar VENDA, pois ainda não foi iniciada."},
    {0x59, "Comando incompleto"},
    {0x5A, "Cupom ainda está aberto. Termine a venda primeiro, ou cancele-a."},
    {0x5B, "Impossivel cancelar. Ultimo documento não é um Cupom Fiscal."},
    {0x5C, "Aliquota nao programada  Erro:(%d)"},
    {0x5E, "Aliquota nao programada  Erro:(%d)"},
    {0x70, "Aliquota nao programada  Erro:(%d)"},
    {0x63, "Impressora em Intervenção Técnica"},
    {0x64, "Impressora em periodo de Venda. É necessário a impressão de uma REDUÇAO Z"},
    {0x65, "Comando permitido somente sob Intervenção Técnica"},
    {0x66, "Desconto Inválido, Item já possui desconto"},
    {0x67, "Número de linhas comerciais excedido (8)"},
    {0x6B, "Comando inexistente"},
    {0x6C, "Não houve fechamento do dia Efetue uma Redução Z"},
    {0x6E, "Data/Hora Inválida (%d)"},
    {0x85, "Data/Hora Inválida (%d)"},
    {0x6F, "Somente é permitida a alteração da hora para mais ou menos uma hora, uma vez por dia e após a Redução Z. "
           "(Horario de verão) Erro: (%d)"},
    {0x74, "Somente é permitida a alteração da hora para mais ou menos uma hora, uma vez por dia e após a Redução Z. "
           "(Horario de verão) Erro: (%d)"},
    {0x93, "Somente é permitida a alteração da hora para mais ou menos uma hora, uma vez por dia e após a Redução Z. "
           "(Horario de verão) Erro: (%d)"},
    {0x71, "Fechamento do dia anterior não foi realizado. Efetue uma REDUÇÃO Z para imprimir as Vendas de HOJE."},
    {0x72, "Dia já foi fechado (REDUÇÃO Z). Impossível vender hoje Impressora bloqueada até amanha"},
    {0x73, "Dia já foi fechado REDUÇÃO Z já foi efetuada"},
    {0x7E, "Comando fora da sequencia"},
    {0x84, "Houve uma queda de energia"},
    {0x88, "Parâmetros de Venda de Produtos errados (%d)"},
    {0x8D, "Parâmetros de Venda de Produtos errados (%d)"},
    {0x89, "Valor da Venda muito alto"},
    {0x8A, "Relógio fora de operação (%d). Será necessária uma Intervenção Técnica."},
    {0x94, "Relógio fora de operação (%d). Será necessária uma Intervenção Técnica."},
    {0x90, "Cupom Vinculado Pendente. Utilize a rotina CorrigeEstadoErro"},
    {0x92, "Não há Cupom Vinculado pendente"},
    {0x95, "Nenhuma forma de pagamento foi programada"},
};

int Inteiro(const std::string& campo) { return StrToIntDef(Trim(campo), 0); }

// Two digits at a position counted from 1, or -1 when the reply ends too early or the text is no
// number, so callers can tell a missing field from a zero.
int Digitos2(const std::string& t, size_t pos) {
    const std::string c = TDAZaECFSchalter::Campo(t, pos, pos + 1);
    int v = -1;
    if (c.size() != 2 || !TryStrToInt(c, v) || v < 0) return -1;
    return v;
}

// "dd/mm/yy" (or "dd?mm?yy"), read field by field; false when it is no date.
bool LeData(const std::string& t, TDateTime& data) {
    // The characters at 3 and 6 are never looked at. The year is always taken in the 2000s, "24"
    // being 2024, and TryEncodeDate refuses days such as 31/02.
    const int d = Digitos2(t, 1), m = Digitos2(t, 4), a = Digitos2(t, 7);
    if (d < 0 || m < 0 || a < 0) return false;
    return TryEncodeDate(2000 + a, m, d, data);
}

}  // namespace fn_schalter
}  // namespace

using namespace fn_schalter;

// Cuts from `de` to `ate`, counted from 1 and both included. On "ABCDE", 2 to 3 gives "BC" and 4
// to 9 gives "DE", as the end is clipped. A start outside the text gives an empty field, so short
// replies need no check by the caller.
std::string TDAZaECFSchalter::Campo(const std::string& r, size_t de, size_t ate) {
    if (de < 1 || de > r.size() || ate < de) return {};
    return r.substr(de - 1, std::min(ate, r.size()) - de + 1);
}

// NUL stands for a byte that did not come: the flag tests then read false and Estado falls to its
// default.
char TDAZaECFSchalter::Byte(const std::string& r, size_t pos) {
    return pos >= 1 && pos <= r.size() ? r[pos - 1] : '\0';
}

// The thousands dots go first, so "1.234,56" becomes "1234,56" before it is parsed. A blank or
// unreadable field is worth 0.
double TDAZaECFSchalter::Moeda(const std::string& campo) {
    return RoundHalfEven(StrToFloatDef(Trim(StringReplaceAll(campo, ".", "")), 0), 2);
}

TDAZaECFSchalter::TDAZaECFSchalter(TDAZaECFDono* AOwner) : TDAZaECFClass(AOwner) {
    // The device may be absent, so the methods that can run without it test the pointer before
    // use.
    if (fpDevice) {
        fpDevice->SetParity(pEven);
        fpDevice->SetHandShake(hsRTS_CTS);
    }
    fpColunas = 48;
    fpModeloStr = "Schalter";
    fpRFDID = "SC";
}

TDAZaECFSchalter::~TDAZaECFSchalter() = default;

void RegistraDriverSchalter() { DefineConstrutorECF(ecfSchalter, &CriaDriverECF<TDAZaECFSchalter>); }

// ---- the frame and one exchange ----

std::string TDAZaECFSchalter::PreparaCmd(const std::string& cmd) {
    // Commands starting with 'n' end in CR and have no check byte. The others get 'f' after ESC
    // and a last byte worked out over the whole frame, ESC and 'f' included.
    if (!cmd.empty() && cmd[0] == 'n') return std::string(1, ESC) + cmd + "\r";
    std::string quadro = std::string(1, ESC) + "f" + cmd;
    quadro += char(SomaZero(quadro));
    return quadro;
}

std::string TDAZaECFSchalter::EnviaComando_ECF(const std::string& cmd) {
    // Puts the reply length and the silence flag back on each way out, exceptions included, so
    // what Comando sets lasts for one command. The checks below still see the values of this
    // command, because the destructor runs last.
    struct AoFim {
        TDAZaECFSchalter& d;
        ~AoFim() {
            d.fsBytesResp = 1;
            d.fsAguardaSilencio = false;
        }
    } aoFim{*this};
    fpComandoEnviado.clear();
    fpRespostaComando.clear();
    // A size left from the last reply could make the silence rule end this one too early.
    fsTamanhoAnterior = 0;
    const std::string quadro = PreparaCmd(cmd);
    if (fpDevice) fpDevice->Serial().DeadlockTimeout = 2000;
    // Repeats until TransmiteComando accepts the frame or something throws. Old input is purged
    // before each try, or it would be read as the start of this reply.
    while (fpComandoEnviado.empty()) {
        if (fpDevice && fpDevice->Serial().InstanceActive()) fpDevice->Serial().Purge();
        if (TransmiteComando(quadro)) fpComandoEnviado = quadro;
    }
    Dorme(20);
    LeResposta();

    // No reply at all is turned into a NUL, so that the first byte can be read and counts as
    // status 0, no error.
    std::string resposta = fpRespostaComando.empty() ? std::string(1, '\0') : fpRespostaComando;
    uint8_t status = uint8_t(resposta[0]);
    // A negative length marks a reply of free text. Only when it is a single byte is it a status;
    // the first letter of a longer text must not be taken for an error code.
    if (fsBytesResp < 0 && resposta.size() != 1) status = 0;
    std::string erro;
    if (status == uint8_t(ESC)) {
        // The check rebuilds the frame from the reply itself: ESC, 'f' and the last byte are
        // dropped, PreparaCmd adds them again, and the result must be identical. For the 8 bytes
        // of Status that is a middle part of 5. The length test comes first because the
        // subtraction would wrap below 3.
        if (resposta.size() < 3 || PreparaCmd(resposta.substr(2, resposta.size() - 3)) != resposta) {
            erro = "CheckSum do Retorno não é válido.";
            // The bad data is replaced, so a caller that still gets the return value cannot cut
            // fields from it.
            resposta = std::string(1, '\x01');
        }
    } else if (status != 0) {
        erro = "Erro na impressora " + ModeloStr() + " (" + std::to_string(status) + ")";
        // The generic text stays when the code is not in the table. The 0x1B row is passed over,
        // since that byte opens a data reply.
        for (const Erro& e : kErros)
            if (e.Codigo == status && e.Codigo != uint8_t(ESC)) {
                erro = StringReplaceAll(e.Texto, "%d", std::to_string(status));
                break;
            }
    }
    if (!erro.empty()) {
        // The second argument is true only for 0x51, paper near its end. When this call returns
        // without throwing, the reply goes back without the pause after a command.
        ErroRetornadoImpressora(erro, status == 0x51, "\n");
        return resposta;
    }
    PausaAposComando();
    return resposta;
}

bool TDAZaECFSchalter::VerificaFimLeitura(std::string& Retorno, TDateTime&) {
    // Free text has no known length, so it ends with an EOT among the last three bytes and nothing
    // left to read. An EOT further back is ignored, and the pause gives the rest time to arrive.
    if (fsBytesResp < 0) {
        const size_t n = Retorno.size();
        const bool temEOT = Retorno.find(EOT, n > 3 ? n - 3 : 0) != std::string::npos;
        if (temEOT && (!fpDevice || fpDevice->BytesParaLer() == 0)) return true;
        Dorme(100);
        return false;
    }
    // Several bytes were expected and one came that is not ESC: the printer has answered with a
    // status code. Waiting for the rest would only run out the time, and there is no printing to
    // wait for.
    if (fsBytesResp > 1 && Retorno.size() == 1 && Retorno[0] != ESC) {
        SetAguardaImpressao(false);
        return true;
    }
    if (fsAguardaSilencio) {
        // A reply of no fixed length: complete once 9 bytes came and a read brought nothing more.
        const bool calado = Retorno.size() >= size_t(fsBytesResp) && Retorno.size() == fsTamanhoAnterior;
        // Compared on the next call. Sizes of 9, 14 and 14 on three calls give false, false and
        // true.
        fsTamanhoAnterior = Retorno.size();
        return calado;
    }
    // A length of 0 still asks for one byte, or an empty reply would count as complete.
    return Retorno.size() >= size_t(std::max(fsBytesResp, 1));
}

// Printing is over when the printer is on line and answers a status request. The request goes
// straight to the device, because EnviaComando_ECF would clear the command and the reply of the
// exchange still in progress.
bool TDAZaECFSchalter::VerificaFimImpressao(TDateTime& TempoLimite) {
    if (!EmLinha(1)) {
        Dorme(100);
        return false;
    }
    // VerificaFimLeitura judges by this field, and 8 is the length of the Status reply. It goes
    // back to 1 before the return.
    fsBytesResp = 8;
    std::string lido;
    if (fpDevice) {
        try {
            if (fpDevice->Serial().InstanceActive()) fpDevice->Serial().Purge();
            fpDevice->EnviaString(PreparaCmd(kStatus));
        } catch (const Exception&) {
        }
    }
    Dorme(100);
    // Ten reads at most. A read that throws uses up its turn and adds nothing, so a printer still
    // busy gives false and not an error.
    for (int i = 0; i < 10 && fpDevice && !VerificaFimLeitura(lido, TempoLimite); ++i) {
        try {
            lido += fpDevice->LeString(100, 0, "");
        } catch (const Exception&) {
        }
    }
    const bool fim = VerificaFimLeitura(lido, TempoLimite);
    fsBytesResp = 1;
    return fim;
}

void TDAZaECFSchalter::Ativar() {
    if (fpAtivo) return;
    ExigePortaSerialLF(*this);
    try {
        fpDevice->SetHandShake(hsRTS_CTS);
        TDAZaECFClass::Ativar();
        // These values are read once and kept, so they must be emptied here, or a printer changed
        // between activations would show the data of the last one.
        fsNumVersao.clear();
        fsNumECF.clear();
        fsDadosUsuario.clear();
        fsDadosLeituraX.clear();
        fsBytesResp = 1;
        // The serial number doubles as the test that a printer is answering: a blank one fails the
        // activation. The catch below then closes the port before the error goes on.
        if (Trim(NumSerie()).empty()) ErroInicializacao();
    } catch (...) {
        Desativar();
        throw;
    }
}

// ---- helpers of the operations ----

std::string TDAZaECFSchalter::Comando(const std::string& cmd, int bytes, bool imprime, int timeOut) {
    // Must be set right before sending, as the end of each exchange puts the length back to 1.
    fsBytesResp = bytes;
    SetAguardaImpressao(imprime);
    try {
        return timeOut > 0 ? EnviaComando(cmd, timeOut) : EnviaComando(cmd);
    } catch (...) {
        // After a failure the next command must not wait for a printing that never started.
        SetAguardaImpressao(false);
        throw;
    }
}

// 2.04 itself is V1 and 3 itself is V2, so 2.10 is V2 and 3.01 is V3. A version that cannot be
// read counts as 0 and falls in V1.
TDAZaECFSchalter::Familia TDAZaECFSchalter::Versao() {
    const double v = StrToFloatDef(NumVersao(), 0);
    if (v <= 2.04) return V1;
    if (v <= 3) return V2;
    return V3;
}

std::string TDAZaECFSchalter::CampoOperador() const { return CampoTexto(Operador(), 8); }

// The reply keeps its ESC and 'f', so the positions used by the fields below count from ESC as 1.
std::string TDAZaECFSchalter::DadosGerais() { return Comando(kDadosGerais, 73); }
std::string TDAZaECFSchalter::Status() { return Comando(kStatus, 8); }

std::string TDAZaECFSchalter::DadosUsuario() {
    if (fsDadosUsuario.empty()) {
        // The fourth byte of Status is a number and not a digit, sent back as two digits to ask
        // for that user's data. The reply is kept, because it is long and has a time-out of 60.
        const int usuario = uint8_t(Byte(Status(), 4));
        fsDadosUsuario = Comando("\xE5" + CampoNumerico(usuario, 2), 268, false, 60);
    }
    return fsDadosUsuario;
}

std::string TDAZaECFSchalter::DadosLeituraX() {
    // The totals and counters below are all cut from this one reading, so they agree with each
    // other but do not move until it is emptied, as Ativar does.
    if (fsDadosLeituraX.empty()) fsDadosLeituraX = Comando("\x12\x20", 748, false, 5);
    return fsDadosLeituraX;
}

// ---- information ----

TDateTime TDAZaECFSchalter::DataHora() {
    const std::string r = DadosGerais();
    TDateTime data;
    // Date and time come from the same reply, so midnight cannot fall between them. A bad date
    // raises an error, while a bad time only drops the time and returns the date.
    if (!LeData(Campo(r, 23, 24) + "/" + Campo(r, 26, 27) + "/" + Campo(r, 29, 30), data))
        throw EDAZaECFErro("Data inválida lida da impressora " + ModeloStr());
    const int h = Digitos2(r, 17), n = Digitos2(r, 19), s = Digitos2(r, 21);
    if (h < 0 || h > 23 || n < 0 || n > 59 || s < 0 || s > 59) return data;
    return TDateTime(data.Value + EncodeTime(h, n, s).Value);
}

std::string TDAZaECFSchalter::NumCupom() {
    std::string r;
    // An ECF error is tried again, and the third one goes to the caller.
    for (int tentativa = 1;; ++tentativa) {
        try {
            r = DadosGerais();
            break;
        } catch (const EDAZaECFErro&) {
            if (tentativa >= 3) throw;
        }
    }
    int coo = Inteiro(Campo(r, 9, 14));
    // With '2' in byte 8 and no sale open, the counter is one ahead of the last coupon: 000124
    // gives "000123". Estado sits last in the test because it may send a command of its own.
    if (Byte(r, 8) == '2' && Estado() != estVenda) --coo;
    return CampoNumerico(coo, 6);
}

std::string TDAZaECFSchalter::NumECF() {
    if (fsNumECF.empty()) fsNumECF = Trim(Campo(DadosGerais(), 4, 7));
    return fsNumECF;
}

std::string TDAZaECFSchalter::NumLoja() { return Trim(Campo(DadosUsuario(), 151, 154)); }
std::string TDAZaECFSchalter::NumSerie() { return Trim(Campo(Comando(kIdentificacao, 53), 36, 45)); }

std::string TDAZaECFSchalter::NumVersao() {
    if (fsNumVersao.empty()) {
        std::string versao;
        try {
            const std::string r = Comando(kIdentificacao, 53);
            // Any other reply leaves the version empty. An empty value is not treated as cached,
            // so the next call asks again.
            if (r.compare(0, 3, "\x1B" "f\xE4") == 0) versao = Trim(Campo(r, 31, 34));
        } catch (const EDAZaECFErro&) {
            // A printer that refuses the identification is taken for the oldest family: 2.04 is
            // the top of V1.
            versao = "2.04";
        }
        // Versao parses this text as a number, so either mark has to become the separator in use.
        for (char& c : versao)
            if (c == ',' || c == '.') c = DecimalSeparator;
        fsNumVersao = versao;
    }
    return fsNumVersao;
}

double TDAZaECFSchalter::Subtotal() { return Moeda(Campo(DadosGerais(), 31, 51)); }
// Kept by the driver, with no command sent.
double TDAZaECFSchalter::TotalPago() { return fsTotalPago; }
std::string TDAZaECFSchalter::CNPJ() { return Trim(Campo(DadosUsuario(), 161, 178)); }
std::string TDAZaECFSchalter::IE() { return Trim(Campo(DadosUsuario(), 180, 194)); }

TDateTime TDAZaECFSchalter::DataMovimento() {
    TDateTime data;
    try {
        // When the reading fails or its date is no date, the day of the printer's clock is used.
        if (LeData(Campo(DadosLeituraX(), 8, 15), data)) return data;
    } catch (const EDAZaECFErro&) {
    }
    return DateOf(DataHora());
}

double TDAZaECFSchalter::GrandeTotal() { return Moeda(Campo(DadosGerais(), 55, 72)); }
std::string TDAZaECFSchalter::NumCRO() { return Trim(Campo(DadosLeituraX(), 16, 19)); }

std::string TDAZaECFSchalter::NumCRZ() {
    try {
        int crz = 0;
        if (!TryStrToInt(Trim(Campo(DadosLeituraX(), 4, 7)), crz)) return "0000";
        // The field is one ahead of the last reduction: "0124" gives "0123". A failed reading or a
        // field that is no number gives "0000", never an error.
        return CampoNumerico(crz - 1, 4);
    } catch (const EDAZaECFErro&) {
        return "0000";
    }
}

double TDAZaECFSchalter::VendaBruta() { return Moeda(Campo(DadosLeituraX(), 101, 121)); }
double TDAZaECFSchalter::TotalAcrescimos() { return Moeda(Campo(DadosLeituraX(), 80, 100)); }
double TDAZaECFSchalter::TotalCancelamentos() { return Moeda(Campo(DadosLeituraX(), 38, 58)); }
double TDAZaECFSchalter::TotalDescontos() { return Moeda(Campo(DadosLeituraX(), 59, 79)); }
double TDAZaECFSchalter::TotalSubstituicaoTributaria() { return Moeda(Campo(DadosLeituraX(), 122, 139)); }
double TDAZaECFSchalter::TotalNaoTributado() { return Moeda(Campo(DadosLeituraX(), 158, 175)); }
double TDAZaECFSchalter::TotalIsencao() { return Moeda(Campo(DadosLeituraX(), 140, 157)); }
std::string TDAZaECFSchalter::NumCOOInicial() { return Trim(Campo(DadosLeituraX(), 20, 25)); }

int TDAZaECFSchalter::NumUltItem() {
    if (Estado() != estVenda) return 0;
    // Set only after Estado, because the commands Estado sends would clear the flag at the end of
    // their own exchange. The 9 passed below is then a minimum and not the exact length.
    fsAguardaSilencio = true;
    const std::string r = Comando("\xE8\x20\x20", 9);
    return Inteiro(Campo(r, 6, 8));
}

TDAZaECFEstado TDAZaECFSchalter::Estado() {
    if (!fpAtivo) {
        fpEstado = estNaoInicializada;
        return fpEstado;
    }
    // The driver's own flag comes before the printer's answer and saves the command.
    if (fsEmPagamento) {
        fpEstado = estPagamento;
        return fpEstado;
    }
    // The letters have the same values as codes in kErros: 'A' is 0x41, a sale in progress, 'q' is
    // 0x71, the reduction of the day before still due, and 's' is 0x73, the day already closed. An
    // unknown letter or a short reply counts as free.
    switch (Byte(Status(), 6)) {
        case 'A':
        case 'Z': fpEstado = estVenda; break;
        case 'c': fpEstado = estDesconhecido; break;
        case 'q': fpEstado = estRequerZ; break;
        case 's': fpEstado = estBloqueada; break;
        case 'z': fpEstado = estRelatorio; break;
        case '{':
        case '|': fpEstado = estPagamento; break;
        default: fpEstado = estLivre; break;
    }
    // A sale and a non-fiscal document share the same letter, so byte 8 of a second command
    // decides. It is asked only in that case.
    if (fpEstado == estVenda && Byte(DadosGerais(), 8) == '0') fpEstado = estNaoFiscal;
    return fpEstado;
}

// Byte 7 holds bit flags: 8 for the drawer here and 2 for the paper below, so 0x0A sets both.
bool TDAZaECFSchalter::GavetaAberta() { return (uint8_t(Byte(Status(), 7)) & 8) != 0; }
bool TDAZaECFSchalter::PoucoPapel() { return (uint8_t(Byte(Status(), 7)) & 2) != 0; }
bool TDAZaECFSchalter::HorarioVerao() { return false; }
bool TDAZaECFSchalter::Arredonda() { return true; }

}  // namespace vantre
