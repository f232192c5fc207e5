// The Mecaf driver: its frame, one exchange with the reply classified, activation, the error
// table, the status bits and the information read from the registers.
#include "ecf/drivers/mecaf/DAZaECFMecaf.h"

#include <cmath>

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
namespace fn_mecaf {

// EnviaComando_ECF strips one of each from the ends of a reply, so a position given to Campo
// counts from the character after STX.
constexpr char STX = '\x02';
constexpr char ETX = '\x03';

struct Erro {
    int Codigo;
    const char* Texto;
};
// The search goes by Codigo, so the order is free and gaps are allowed. Code 51 has no entry on
// purpose of none shown here, yet CancelaCupom looks for "51" in the exception message, which the
// fallback text of TextoDoErro supplies. A text added for 51 must still contain that number.
const Erro kErros[] = {
    {1, "Cabeçalho contém caracteres inválidos"},
    {2, "Comando inexistente"},
    {3, "Valor não numérico em campo numérico"},
    {4, "Caracteres inválidos no Comando"},
    {5, "Campo deve iniciar com `@´, `&´ ou `%´"},
    {6, "Campo deve iniciar com `$´, `#´ ou `?´"},
    {7, "O intervalo é inconsistente"},
    {9, "A palavra TOTAL não é aceita"},
    {10, "A sintaxe do comando está errada"},
    {11, "Excedeu o nº máximo de linhas permitidas pelo comando"},
    {12, "O terminador enviado não está obedecendo o protocolo de comunicação"},
    {13, "O checksum enviado está incorreto"},
    {14, "A situação tributária deve iniciar com `T´, `F´,`I´ ou ´N´"},
    {16, "Data Inválida"},
    {17, "Hora Inválida"},
    {18, "Aliquota não programada ou fora do Intervalo"},
    {20, "Comando só aceito em Intervenção Fiscal"},
    {21, "Comando só aceito em Modo Normal"},
    {22, "Necessário abrir cupom"},
    {23, "Comando não aceito durante Cupom Fiscal"},
    {26, "O relógio já está em horário de verão"},
    {27, "O relógio não está em horário de verão"},
    {28, "Necessário realizar Redução Z"},
    {29, "Fechamento diário (Redução Z) já realizada"},
    {31, "Item inexistente ou já cancelado"},
    {32, "Cupom anterior não pode ser cancelado"},
    {33, "Detectado falta de papel"},
    {37, "Necessário realizar intervenção fiscal"},
    {38, "Memória fiscal não permite mais realizar vendas. Só é possível efetuar Leitura X ou da Mem.Fiscal."},
    {39, "OCORREU ALGUM PROBLEMA NA MEMORIA FISCAL. Será necessário realizar uma Intervenção Técnica Só é possível "
         "efetuar Leitura X ou da Mem.Fiscal."},
    {40, "Necessário programar a Data do Relógio"},
    {41, "Número máximo de itens por cupom ultrapassado"},
    {44, "Impressora em Estado de impressão de cheque"},
    {46, "Necessário inserir o cheque"},
    {47, "Necessário inserir nova bobina"},
    {48, "Necessário executar uma Leitura X"},
    {49, "Detectado algum problema na Impressora. Papel encravado, sobretensão, etc..."},
    {50, "Cupom já foi totalizado"},
    {53, "Ocorreu erro de gravação na memória fiscal"},
    {58, "Falta completar valor do pagamento"},
    {61, "Troco não realizado"},
    {63, "Impressora não está respondendo"},
};

// An unlisted code keeps its number in the text: 51 gives "Erro retornado pelo ECF: 51". A refused
// reply whose code is not numeric arrives here as 0.
std::string TextoDoErro(int codigo) {
    for (const Erro& e : kErros)
        if (e.Codigo == codigo) return e.Texto;
    return "Erro retornado pelo ECF: " + std::to_string(codigo);
}

// Queries (30-37) answer data from position 6; every other command answers a status there.
bool TrazDados(const std::string& cmd) { return !cmd.empty() && cmd[0] == '3'; }

}  // namespace fn_mecaf
}  // namespace

using namespace fn_mecaf;

TDAZaECFMecaf::TDAZaECFMecaf(TDAZaECFDono* AOwner) : TDAZaECFClass(AOwner) {
    // The owner may have given no device yet, hence the test. Ativar sets the same handshake again
    // once the port has been required.
    if (fpDevice) fpDevice->SetHandShake(hsRTS_CTS);
    fpModeloStr = "Mecaf";
    // The width for the older firmware; Ativar changes it after reading the version.
    fpColunas = 40;
}

TDAZaECFMecaf::~TDAZaECFMecaf() = default;

void RegistraDriverMecaf() { DefineConstrutorECF(ecfMecaf, &CriaDriverECF<TDAZaECFMecaf>); }

// Both ends are included, so 6 to 11 is six characters. An end past the reply is clipped: on an
// eight-character reply, 6 to 11 gives characters 6, 7 and 8. The first test keeps `substr` from
// throwing on a short or empty reply.
std::string TDAZaECFMecaf::Campo(const std::string& r, size_t de, size_t ate) {
    if (de < 1 || de > r.size() || ate < de) return {};
    return r.substr(de - 1, std::min(ate, r.size()) - de + 1);
}

// "4A" gives 4 * 16 + 10 = 74. A malformed or missing field gives the same 0 as "00", so after a
// refused status the callers see every bit clear.
int TDAZaECFMecaf::Hexa(const std::string& campo) {
    if (campo.size() != 2) return 0;
    int v = 0;
    for (char c : campo) {
        const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (d < 0) return 0;
        v = v * 16 + d;
    }
    return v;
}

std::string TDAZaECFMecaf::PreparaCmd(const std::string& cmd) { return std::string("\x02\x1B$") + cmd + ETX; }

// Sends one framed command, waits for its reply and classifies it by the first character. The
// result has no STX or ETX, while fpRespostaComando keeps the frame as received.
std::string TDAZaECFMecaf::EnviaComando_ECF(const std::string& cmd) {
    // The sending loop runs while fpComandoEnviado is empty, so text left from the previous
    // command would skip the transmission.
    fpComandoEnviado.clear();
    fpRespostaComando.clear();
    const std::string quadro = PreparaCmd(cmd);
    if (fpDevice) fpDevice->Serial().DeadlockTimeout = 2000;
    // There is no count of attempts here: the loop ends when TransmiteComando returns true or an
    // exception leaves it.
    while (fpComandoEnviado.empty()) {
        // Bytes left on the line by an earlier exchange are dropped before each attempt, so that
        // they are not read as the start of this reply.
        if (fpDevice && fpDevice->Serial().InstanceActive()) fpDevice->Serial().Purge();
        if (TransmiteComando(quadro)) fpComandoEnviado = quadro;
    }
    Dorme(20);
    LeResposta();
    std::string r = fpRespostaComando;
    if (!r.empty() && r.front() == STX) r.erase(0, 1);
    if (!r.empty() && r.back() == ETX) r.pop_back();
    // Read as decimal, with 0 when the two characters are not a number. In a data reply these
    // positions hold data, so the value has no meaning as a code there.
    const int codigo = StrToIntDef(Campo(r, 6, 7), 0);
    if (!r.empty() && r[0] == '-') {
        // Code 33 is the lack of paper and is passed on as a flag besides the text. If the call
        // returns, the caller gets the "-" reply, which is why the readers test for "+".
        ErroRetornadoImpressora(TextoDoErro(codigo), codigo == 33, "\n");
        return r;
    }
    // In an accepted reply, code 1 warns of little paper and is not the error 1 of the table.
    // Queries are left out because their data can begin with "01", as a counter of 010000 would,
    // and raise a false warning.
    if (!r.empty() && r[0] == '+' && codigo == 1 && !TrazDados(cmd)) AvisaPoucoPapel();
    PausaAposComando();
    return r;
}

// The frame has no length or check byte, so an ETX as the last byte received is the sole sign of
// the end. The time limit is left as it came.
bool TDAZaECFMecaf::VerificaFimLeitura(std::string& Retorno, TDateTime&) {
    return !Retorno.empty() && Retorno.back() == ETX;
}

// Looks at the version already stored and sends nothing, so it answers false until NumVersao has
// filled it. The number may stand anywhere within the version text.
bool TDAZaECFMecaf::ModeloNovo() const {
    for (const char* v : {"201", "301", "302", "400"})
        if (fsNumVersao.find(v) != std::string::npos) return true;
    return false;
}

void TDAZaECFMecaf::Ativar() {
    if (fpAtivo) return;
    ExigePortaSerialLF(*this);
    // A failure in any step below, including an unreadable version, closes the driver again before
    // the exception goes on to the caller.
    try {
        fpDevice->SetHandShake(hsRTS_CTS);
        TDAZaECFClass::Ativar();
        // The cached values belong to the printer of the last activation. They must be emptied
        // before NumVersao, which returns a stored version without asking the printer.
        fsNumVersao.clear();
        fsNumCRO.clear();
        fsCNPJ.clear();
        fsIE.clear();
        fsNumECF.clear();
        // A blank means the rounding mode has not been read yet; Arredonda then asks for it.
        fsArredonda = ' ';
        // The version is the first thing asked of the printer, so an empty one also shows that no
        // usable reply came.
        if (NumVersao().empty()) ErroInicializacao();
        if (ModeloNovo()) fpColunas = 48;
        // Version 302 also satisfies ModeloNovo and has just received 48 columns, so this test has
        // to come second.
        if (fsNumVersao.find("302") != std::string::npos) fpColunas = 40;
    } catch (...) {
        Desativar();
        throw;
    }
}

// ---- registers ----

std::string TDAZaECFMecaf::Registrador(int nn) {
    const std::string r = EnviaComando("34M" + CampoNumerico(nn, 2));
    return !r.empty() && r[0] == '+' ? r : std::string();
}

// One register can hold several values side by side, hence the range: register 87 has three
// totals, at 6-20, 21-35 and 36-50. Each call sends its own command.
double TDAZaECFMecaf::Centavos(int nn, size_t de, size_t ate) {
    return LeCampoValor(Trim(Campo(Registrador(nn), de, ate)));
}

std::string TDAZaECFMecaf::Status() {
    const std::string r = EnviaComando("32");
    return !r.empty() && r[0] == '+' ? r : std::string();
}

std::string TDAZaECFMecaf::DataDoDia() {
    // Positions 6-13 hold the date with slashes: "05/03/24" becomes "050324". A refused register
    // gives an empty text.
    return StringReplaceAll(Campo(Registrador(83), 6, 13), "/", "").substr(0, 6);
}

TDateTime TDAZaECFMecaf::DataHora() {
    const std::string r = EnviaComando("33");
    // Reads two digits at a position, with -1 for an unreadable pair. With "05/03/24 14:07:30"
    // from position 6, the day is at 6, the month at 9, the year at 12, the hour at 15, the minute
    // at 18 and the second at 21; the separators are not checked.
    auto n = [&](size_t pos) { return StrToIntDef(Campo(r, pos, pos + 1), -1); };
    TDateTime data;
    if (r.empty() || r[0] != '+' || !TryEncodeDate(2000 + n(12), n(9), n(6), data))
        throw EDAZaECFErro("Data inválida lida da impressora " + ModeloStr());
    // A time out of range does not discard a good date: the result is that day at midnight.
    if (n(15) < 0 || n(15) > 23 || n(18) < 0 || n(18) > 59 || n(21) < 0 || n(21) > 59) return data;
    return TDateTime(data.Value + EncodeTime(n(15), n(18), n(21)).Value);
}

std::string TDAZaECFMecaf::NumCupom() {
    const std::string r = Registrador(41);
    // Passing through an integer normalises the field to six digits. The number changes with each
    // document, so it is not cached.
    return r.empty() ? std::string() : CampoNumerico(LeCampoInteiro(Campo(r, 6, 11)), 6);
}

// Register 82 holds two numbers in a row, this one and the one NumCOOInicial takes from position
// 12.
std::string TDAZaECFMecaf::NumCCF() { return Campo(Registrador(82), 6, 11); }
std::string TDAZaECFMecaf::NumCOOInicial() { return Campo(Registrador(82), 12, 17); }

std::string TDAZaECFMecaf::NumECF() {
    // Read once per activation. A refused register leaves the cache empty, so the next call asks
    // again.
    if (fsNumECF.empty()) {
        const std::string r = Registrador(48);
        // The field has six characters and the result four digits: "000007" gives 7 and then
        // "0007".
        if (!r.empty()) fsNumECF = CampoNumerico(LeCampoInteiro(Campo(r, 6, 11)), 4);
    }
    return fsNumECF;
}

std::string TDAZaECFMecaf::NumSerie() { return Trim(Campo(Registrador(49), 6, 15)); }

std::string TDAZaECFMecaf::NumVersao() {
    // Ativar, ModeloNovo and through them the layout of several commands depend on this text.
    if (fsNumVersao.empty()) fsNumVersao = Trim(Campo(Registrador(47), 6, 12));
    return fsNumVersao;
}

std::string TDAZaECFMecaf::NumCRO() {
    if (fsNumCRO.empty()) {
        const std::string r = Registrador(43);
        if (!r.empty()) fsNumCRO = CampoNumerico(LeCampoInteiro(Campo(r, 6, 9)), 4);
    }
    return fsNumCRO;
}

std::string TDAZaECFMecaf::NumCRZ() {
    // Asked anew on each call, unlike the CRO, because this counter can move while the driver
    // stays active.
    const std::string r = Registrador(42);
    return r.empty() ? std::string() : CampoNumerico(LeCampoInteiro(Campo(r, 6, 9)), 4);
}

std::string TDAZaECFMecaf::NumGNF() {
    const std::string r = EnviaComando("31");
    // Command "31" answers one long block and this counter sits near its end, at 352-355. A
    // shorter reply makes Campo return an empty field.
    return !r.empty() && r[0] == '+' ? CampoNumerico(LeCampoInteiro(Campo(r, 352, 355)), 4) : std::string();
}

double TDAZaECFMecaf::Subtotal() { return Centavos(96, 6, 20); }

// Register 97 holds a difference from the subtotal, not the amount paid. With a subtotal of 50.00,
// a value of 20.00 ending in "-" means 30.00 paid, and a value of 10.00 without it means 60.00. It
// costs two queries.
double TDAZaECFMecaf::TotalPago() {
    const std::string r = Registrador(97);
    if (r.empty()) return 0;
    const double valor = LeCampoValor(Trim(Campo(r, 6, 20)));
    const double subtotal = Subtotal();
    return RoundHalfEven(r.back() == '-' ? subtotal - valor : subtotal + valor, 2);
}

// One reading of register 88 fills both the CNPJ and the IE, since they share the reply.
std::string TDAZaECFMecaf::CNPJ() {
    if (fsCNPJ.empty()) {
        const std::string r = Registrador(88);
        if (!r.empty()) {
            fsCNPJ = Trim(Campo(r, 6, 23));
            fsIE = Trim(Campo(r, 24, 38));
        }
    }
    return fsCNPJ;
}

std::string TDAZaECFMecaf::IE() {
    // Called for its effect: it fills fsIE when the register has not been read yet.
    CNPJ();
    return fsIE;
}

TDateTime TDAZaECFMecaf::DataMovimento() {
    const std::string d = DataDoDia();
    TDateTime data;
    // The length is tested first because `substr(4, 2)` throws on a text shorter than four
    // characters. "310524" gives day 31, month 05 and year 2024; anything invalid gives the empty
    // date below.
    if (d.size() == 6 &&
        TryEncodeDate(2000 + StrToIntDef(d.substr(4, 2), -1), StrToIntDef(d.substr(2, 2), 0), StrToIntDef(d.substr(0, 2), 0),
                      data))
        return data;
    return TDateTime();
}

// This total and VendaBruta use fields of 19 characters; the other totals here use 15.
double TDAZaECFMecaf::GrandeTotal() { return Centavos(39, 6, 24); }
double TDAZaECFMecaf::VendaBruta() { return Centavos(40, 6, 24); }
double TDAZaECFMecaf::TotalAcrescimos() { return Centavos(37, 6, 20); }
double TDAZaECFMecaf::TotalCancelamentos() { return Centavos(38, 6, 20); }
double TDAZaECFMecaf::TotalDescontos() { return Centavos(36, 6, 20); }
double TDAZaECFMecaf::TotalSubstituicaoTributaria() { return Centavos(34, 6, 20); }
double TDAZaECFMecaf::TotalNaoTributado() { return Centavos(33, 6, 20); }
double TDAZaECFMecaf::TotalIsencao() { return Centavos(32, 6, 20); }
double TDAZaECFMecaf::TotalDescontosISSQN() { return Centavos(87, 6, 20); }
double TDAZaECFMecaf::TotalAcrescimosISSQN() { return Centavos(87, 21, 35); }
double TDAZaECFMecaf::TotalCancelamentosISSQN() { return Centavos(87, 36, 50); }

// ---- state ----

TDAZaECFEstado TDAZaECFMecaf::Estado() {
    // Without activation no command is sent.
    if (!fpAtivo) {
        fpEstado = estNaoInicializada;
        return fpEstado;
    }
    const std::string s = Status();
    // Three bytes of one status reply: 6-7 for the day and the coupon, 12-13 for the pending X
    // reading, 14-15 for the payment phase. A refused status makes all three 0, which leads to the
    // last test below.
    const int a = Hexa(Campo(s, 6, 7)), b = Hexa(Campo(s, 12, 13)), c = Hexa(Campo(s, 14, 15));
    // The date costs one more command, so it is read just when the bit of a closed day is set.
    const std::string dia = (a & 4) ? DataDoDia() : std::string();
    // The order is the priority. With a = 37 (32 + 4 + 1) the result is estRequerZ, although the
    // closed-day and open-coupon bits are set too. The printer is blocked only if the closed day
    // is today by the computer's clock; otherwise the coupon bit and then the low three bits of
    // register 84 decide.
    if (a & 32)
        fpEstado = estRequerZ;
    else if (b & 128)
        fpEstado = estRequerX;
    else if ((a & 4) && dia == FormatDateTime("ddmmyy", Now()))
        fpEstado = estBloqueada;
    else if (a & 1)
        fpEstado = (c & (2 | 16 | 32)) ? estPagamento : estVenda;
    else
        fpEstado = (Hexa(Campo(Registrador(84), 6, 7)) & 7) ? estRelatorio : estLivre;
    return fpEstado;
}

// This and the next three each send a fresh "32" and test one bit; a refused status reads as
// false.
bool TDAZaECFMecaf::GavetaAberta() { return (Hexa(Campo(Status(), 10, 11)) & 2) != 0; }
bool TDAZaECFMecaf::PoucoPapel() { return (Hexa(Campo(Status(), 10, 11)) & 64) != 0; }
bool TDAZaECFMecaf::HorarioVerao() { return (Hexa(Campo(Status(), 6, 7)) & 64) != 0; }
bool TDAZaECFMecaf::ChequePronto() { return (Hexa(Campo(Status(), 12, 13)) & 4) != 0; }

bool TDAZaECFMecaf::Arredonda() {
    if (fsArredonda == ' ') {
        const std::string r = Registrador(84);
        // The same byte of register 84 whose low three bits tell an open report. If the register
        // is refused, the blank stays, the answer is false and the next call asks again.
        if (!r.empty()) fsArredonda = (Hexa(Campo(r, 6, 7)) & 64) ? 'S' : 'N';
    }
    return fsArredonda == 'S';
}

}  // namespace vantre
