// The Urano driver: its frame, one exchange with the status byte, the raw queries, the end of a
// reply (a long reading ends after a second of silence), activation, the registers and state.
#include "ecf/drivers/urano/DAZaECFUrano.h"

#include <cmath>

#include "base/Format.h"
#include "base/Rounding.h"
#include "base/Text.h"
#include "devices/DAZaDevice.h"
#include "devices/SerialPort.h"
#include "ecf/DAZaECFKit.h"
#include "ecf/DAZaECFTempo.h"
#include "ecf/componente/DAZaECFModelos.h"

namespace vantre {

namespace {
namespace fn_urano {

// One row of the table below: a status byte and the text shown for it. Texto points at a string
// literal, so nothing has to free it.
struct Status {
    unsigned char Byte;
    const char* Texto;
};
// TextoDoStatus scans these rows for an exact byte and takes the first match. The 0x00 row also
// serves an empty reply, because EnviaComando_ECF puts 0 in place of the absent status byte. The
// text of 'I' is matched by AbreCupom, which looks for "já impresso" in the error message, so
// rewording that row changes how a coupon opens.
const Status kStatus[] = {
    {0x00, "Nenhuma resposta do ECF"},
    {'"', "Cancelamento inválido"},
    {'#', "Abertura do Dia inválida"},
    {'$', "Aliquota inexistente"},
    {'%', "Erro na gravação da Memoria Fiscal"},
    {'\'', "Erro na gravação da Memoria Fiscal"},
    {')', "Erro na gravação da Memoria Fiscal"},
    {'(', "Impressora em intervenção técnica"},
    {'*', "Indice de Aliquota inválido"},
    {',', "Desconto Inválido"},
    {'=', "Desconto Inválido"},
    {'/', "Violaçao da memoria RAM"},
    {'0', "Comando aceito apenas durante Interveção Técnica"},
    {'2', "Fechamendo do dia (Redução Z) não realizada"},
    {'3', "Fechamendo do dia (Redução Z) já realizada"},
    {'4', "Comando fora da sequência"},
    {'5', "Venda não iniciada (Abra o Cupom)"},
    {'6', "Não houve pagamento"},
    {'7', "Cupom já totalizado"},
    {'8', "Comando inexistente"},
    {'9', "TimeOut de transmissão de Comando"},
    {'?', "Cancelamento de Cupom Inválido"},
    {'A', "Alteração do Horário de Verão não permitida nesse momento"},
    {'B', "Aliquota já programada"},
    {'E', "Memória fiscal cheia"},
    {'G', "Código de Produto inválido"},
    {'H', "Limite do Valor Total por Item ultrapassado"},
    {'I', "Cabeçalho já impresso"},
    {'J', "Alteração do Horário de Verão, somente após Redução Z"},
    {'K', "Alteração do Horário de Verão, permitida apenas 1 vez ao dia"},
    {'L', "Relógio Inconsistente"},
    {'R', "Falta Papel para autenticar documento"},
    {'S', "Não há item a descontar"},
    {'T', "Item a cancelar inexistente"},
    {'U', "Item já cancelado"},
    {'W', "Falta de Papel"},
    {'X', "Acrescimo no SubTotal inválido"},
    {'Y', "Desconto no SubTotal inválido"},
    {'[', "Total do Item Vendido resulta em Zero"},
    {']', "Indice de Forma de Pagamento inválido"},
    {'^', "Indice de Forma de Pagamento já programado"},
    {'`', "Limite de autenticação alcançado"},
    {'a', "Indice de Forma de Pagamento não programado"},
    {'b', "Valor Unitário inválido"},
    {'c', "Quantidade inválida"},
    {'d', "Aliquota inválida"},
    {'i', "Vinculado não encontrado"},
    {'j', "Valor da Aliquota inválido"},
    {'m', "Número de Vinculados por cupom, excedido"},
    {'n', "Vinculado cheio"},
    {'o', "Acrescimo financeiro não habilitado"},
};

// Tells the queries whose reply has no status byte in front. EnviaComando_ECF must return such a
// reply whole: a '2' from the status query is a state here, while after another command it is an
// error code.
bool Bruto(const std::string& cmd) { return cmd == "23XXXXX" || cmd.rfind("27", 0) == 0; }

}  // namespace fn_urano
}  // namespace

using namespace fn_urano;

// The handshake is set here only if the owner already has a device; Ativar sets it again before
// the port is used.
TDAZaECFUrano::TDAZaECFUrano(TDAZaECFDono* AOwner) : TDAZaECFClass(AOwner) {
    if (fpDevice) fpDevice->SetHandShake(hsRTS_CTS);
    fpModeloStr = "Urano";
    fpRFDID = "UR";
}

TDAZaECFUrano::~TDAZaECFUrano() = default;

void RegistraDriverUrano() { DefineConstrutorECF(ecfUrano, &CriaDriverECF<TDAZaECFUrano>); }

// The literal is split in two because a hexadecimal escape takes as many hex digits as follow it:
// written together, the "f" would be read as part of the number instead of as the letter.
std::string TDAZaECFUrano::PreparaCmd(const std::string& cmd) { return "\x1B" "f" + cmd; }

std::string TDAZaECFUrano::TextoDoStatus(unsigned char status) {
    for (const Status& s : kStatus)
        if (s.Byte == status) return s.Texto;
    // The code in full (at least two digits): 7Ah is "122".
    return "Erro retornado pelo ECF: " + CampoNumerico(status, status < 100 ? 2 : 3);
}

// Sends one framed command and splits its reply into status and data. The caller states the
// expected data length in fsBytesResp just beforehand; left alone it is 0, meaning a lone status
// byte.
std::string TDAZaECFUrano::EnviaComando_ECF(const std::string& cmd) {
    // Puts fsBytesResp back to 0 on every way out, exceptions included, so a length set for one
    // command cannot make the next one wait for data that will not come.
    struct AoFim {
        int& bytes;
        ~AoFim() { bytes = 0; }
    } aoFim{fsBytesResp};
    fpComandoEnviado.clear();
    fpRespostaComando.clear();
    // The silence measurement of VerificaFimLeitura starts afresh for each command; a size left
    // from the previous reply would distort the test for growth.
    fsTamanhoAnterior = 0;
    fsUltimaChegada = Agora();
    const bool bruto = Bruto(cmd);
    const std::string quadro = PreparaCmd(cmd);
    if (fpDevice) {
        fpDevice->Serial().DeadlockTimeout = 2000;
        if (fpDevice->Serial().InstanceActive()) fpDevice->Serial().Purge();
    }
    // Repeats until TransmiteComando reports success or throws. The purge before each try drops
    // stale bytes that could otherwise be taken for the status of this command.
    while (fpComandoEnviado.empty()) {
        if (fpDevice && fpDevice->Serial().InstanceActive()) fpDevice->Serial().Purge();
        if (TransmiteComando(quadro)) fpComandoEnviado = quadro;
    }
    Dorme(300);
    LeResposta();
    if (bruto) {
        PausaAposComando();
        return fpRespostaComando;
    }
    // No reply at all becomes status 0, which TextoDoStatus turns into "Nenhuma resposta do ECF".
    const unsigned char status = fpRespostaComando.empty() ? 0 : static_cast<unsigned char>(fpRespostaComando[0]);
    const std::string resposta = fpRespostaComando.empty() ? std::string() : fpRespostaComando.substr(1);
    if (status != '!') {
        // The second argument marks the out-of-paper status 'W'. This call can return instead of
        // throwing, for instance when OnErrorSemPapel is set, and then the data after the status
        // byte still goes back to the caller.
        ErroRetornadoImpressora(TextoDoStatus(status), status == 'W', "\n");
        return resposta;
    }
    PausaAposComando();
    return resposta;
}

// Decides whether the reply received so far is complete. A positive fsBytesResp waits for that
// many bytes plus the status: a register of 21 ends at 22 bytes. With 0 the first byte is enough,
// which also suits the raw one-byte queries.
bool TDAZaECFUrano::VerificaFimLeitura(std::string& Retorno, TDateTime&) {
    // A refusal carries no data: its status byte alone ends the reply.
    if (!Retorno.empty() && Retorno[0] != '!' && fsBytesResp > 0) return true;
    if (fsBytesResp >= 0) return Retorno.size() >= size_t(fsBytesResp) + 1;
    // A long reading: complete once data has come and a second passed without more.
    if (Retorno.size() != fsTamanhoAnterior) {
        // Growth restarts the one-second count. While nothing has arrived the size stays equal to
        // the initial 0, and the last line then answers false, so silence alone does not complete
        // a reading.
        fsTamanhoAnterior = Retorno.size();
        fsUltimaChegada = Agora();
        return false;
    }
    return !Retorno.empty() && SomaSegundos(fsUltimaChegada, 1) < Agora();
}

// Opens the port and proves that the printer answers by reading its version. A failure after the
// port check closes the driver again and passes the exception on.
void TDAZaECFUrano::Ativar() {
    if (fpAtivo) return;
    if (!fpDevice || !fpDevice->IsSerialPort())
        throw EDAZaECFErro("A impressora: " + ModeloStr() + " requer\r\nPorta Serial:  (COM1, COM2, COM3, ...)");
    try {
        fpDevice->SetHandShake(hsRTS_CTS);
        TDAZaECFClass::Ativar();
        // The cached numbers must be dropped before NumVersao is called; otherwise a version kept
        // from an earlier activation would pass the check without any exchange with the printer.
        fsNumVersao.clear();
        fsNumECF.clear();
        fsNumCRO.clear();
        fpIdentificaConsumidorRodape = true;
        if (NumVersao().empty()) ErroInicializacao();
    } catch (...) {
        Desativar();
        throw;
    }
}

// ---- registers ----

std::string TDAZaECFUrano::RetornaInfoECF(const std::string& Registrador) {
    // Set right before the command because EnviaComando_ECF clears it after each one. The returned
    // text is trimmed.
    fsBytesResp = 21;
    return Trim(EnviaComando("24" + Registrador + "XXXXX"));
}

std::string TDAZaECFUrano::Registro(int registrador) { return RetornaInfoECF(CampoNumerico(registrador, 2)); }

// Registers write decimals with a point, while TryStrToFloat wants DecimalSeparator, hence the
// swap. Text that is not a number gives 0.
double TDAZaECFUrano::RetornaValor(int registrador) {
    std::string t = Registro(registrador);
    const size_t ponto = t.find('.');
    if (ponto != std::string::npos) t[ponto] = DecimalSeparator;
    double v = 0;
    return TryStrToFloat(t, v) ? RoundHalfEven(v, 2) : 0;
}

std::string TDAZaECFUrano::CampoOperador() const { return CampoTexto(Operador(), 8); }

// Joins two registers, the date in 27 and the time in 28. Fields are taken by position, so
// "31/01/24" gives day 31, month 1 and year 2000 + 24. A bad date throws, but a bad time returns
// the date at midnight.
TDateTime TDAZaECFUrano::DataHora() {
    const std::string d = Registro(27);
    // The start is clamped to the text's length because substr throws beyond it; a short or
    // non-numeric field becomes -1 and fails the checks below.
    auto n = [](const std::string& t, size_t pos) { return StrToIntDef(t.substr(std::min(pos, t.size()), 2), -1); };
    TDateTime data;
    if (!TryEncodeDate(2000 + n(d, 6), n(d, 3), n(d, 0), data))
        throw EDAZaECFErro("Data inválida lida da impressora " + ModeloStr());
    const std::string h = Registro(28);
    const int hh = n(h, 0), nn = n(h, 3), ss = n(h, 6);
    if (hh < 0 || hh > 23 || nn < 0 || nn > 59 || ss < 0 || ss > 59) return data;
    return TDateTime(data.Value + EncodeTime(hh, nn, ss).Value);
}

std::string TDAZaECFUrano::NumCupom() { return Registro(18); }
std::string TDAZaECFUrano::NumSerie() { return Registro(25); }
std::string TDAZaECFUrano::NumCRZ() { return Registro(24); }
std::string TDAZaECFUrano::NumGNF() { return Registro(20); }
std::string TDAZaECFUrano::NumCOOInicial() { return Registro(17); }
std::string TDAZaECFUrano::CNPJ() { return Registro(30); }
std::string TDAZaECFUrano::IE() { return Registro(31); }

// Read once and kept until the next Ativar. An empty answer is not kept, so the next call asks
// again; NumECF and NumVersao work the same way.
std::string TDAZaECFUrano::NumCRO() {
    if (fsNumCRO.empty()) fsNumCRO = Registro(23);
    return fsNumCRO;
}
std::string TDAZaECFUrano::NumECF() {
    if (fsNumECF.empty()) fsNumECF = Registro(26);
    return fsNumECF;
}
std::string TDAZaECFUrano::NumVersao() {
    if (fsNumVersao.empty()) fsNumVersao = Registro(97);
    return fsNumVersao;
}

double TDAZaECFUrano::Subtotal() { return RetornaValor(0); }
// Summed on this side by EfetuaPagamento, not read from a register.
double TDAZaECFUrano::TotalPago() { return fsTotalPago; }
double TDAZaECFUrano::GrandeTotal() { return RetornaValor(1); }
double TDAZaECFUrano::VendaBruta() { return RoundHalfEven(GrandeTotal() - RetornaValor(32), 2); }
double TDAZaECFUrano::TotalCancelamentos() { return RetornaValor(2); }
double TDAZaECFUrano::TotalDescontos() { return RetornaValor(4); }
double TDAZaECFUrano::TotalAcrescimos() { return RetornaValor(5); }
double TDAZaECFUrano::TotalIsencao() { return RetornaValor(13); }
double TDAZaECFUrano::TotalNaoTributado() { return RetornaValor(14); }
double TDAZaECFUrano::TotalSubstituicaoTributaria() { return RetornaValor(15); }

// An inactive driver answers without touching the line. Otherwise the first byte of the raw reply
// selects the state; an empty reply or an unlisted byte, such as '5', gives estDesconhecido.
TDAZaECFEstado TDAZaECFUrano::Estado() {
    if (!fpAtivo) {
        fpEstado = estNaoInicializada;
        return fpEstado;
    }
    const std::string r = EnviaComando("23XXXXX");
    switch (r.empty() ? '\0' : r[0]) {
        case '2': fpEstado = estRequerZ; break;
        case 'v': fpEstado = estLivre; break;
        case 'w': fpEstado = estVenda; break;
        case 'x':
        case 'y': fpEstado = estPagamento; break;
        case '|': fpEstado = estBloqueada; break;
        case '}':
        case '~':
        case '\x7F': fpEstado = estRelatorio; break;
        default: fpEstado = estDesconhecido; break;
    }
    return fpEstado;
}

// The reply is raw, so it is compared whole, with no status byte to strip.
bool TDAZaECFUrano::PoucoPapel() { return EnviaComando("271XXXXX") == "1"; }
bool TDAZaECFUrano::GavetaAberta() { return false; }
bool TDAZaECFUrano::HorarioVerao() { return false; }
bool TDAZaECFUrano::Arredonda() { return false; }

}  // namespace vantre
