/*
 * Drives a fiscal printer over a serial port by turning calls on the driver into command strings
 * and cutting fixed positions out of the replies. EnviaComando_ECF frames a command, repeats it
 * until the printer acknowledges it, and then relies on VerificaFimLeitura to decide when the
 * reply is complete and whether to accept or refuse it. Both share the status bytes, the refusal
 * count and the text-reading flag, which are reset for each command, so fsST1 describes only the
 * latest exchange. Ativar must come first: it empties the cached identification and proves the
 * link by reading the version. Documents follow the printer's own order of opening, items,
 * payments, footer and closing, and the consumer's identification goes out at the opening or,
 * failing that, before the closing.
 */
#include "ecf/drivers/icash/DAZaECFICash.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "base/DateTime.h"
#include "base/Format.h"
#include "base/Rounding.h"
#include "base/Text.h"
#include "base/TextUtils.h"
#include "devices/DAZaDevice.h"
#include "devices/SerialPort.h"
#include "ecf/DAZaECFKit.h"
#include "ecf/DAZaECFMarcasKit.h"
#include "ecf/componente/DAZaECFModelos.h"

namespace vantre {

namespace {

// One row serves both TextoST1 and EstadoST1, so a new status code needs its text and its driver
// state together.
struct TextoStatusICash {
    int Codigo;
    const char* Texto;
    TDAZaECFEstado Estado;
};
// Several codes share one state, so code that must tell them apart, as FechaRelatorio does, has to
// look at fsST1 and not at the state.
constexpr TextoStatusICash kST1ICash[] = {
    {0x30, "Em período de vendas", estLivre},
    {0x31, "Cupom Fiscal Aberto (Cabeçalho Impresso)", estVenda},
    {0x32, "Cupom Fiscal em Posição de Efetuar Venda", estVenda},
    {0x33, "Cupom Fiscal Totalizando Venda", estPagamento},
    {0x34, "Cupom Fiscal Finalizando a Totalização (Formas de Pagamento)", estPagamento},
    {0x35, "Cupom Fiscal com Totalização Finalizada", estPagamento},
    {0x36, "Cupom Não Fiscal Aberto", estNaoFiscal},
    {0x37, "Cupom Não Fiscal em Posição de Efetuar Venda", estNaoFiscal},
    {0x38, "Cupom Não Fiscal Totalizando Venda", estNaoFiscal},
    {0x39, "Cupom Não Fiscal Finalizando a Totalização", estNaoFiscal},
    {0x41, "Cupom Não Fiscal com Totalização Finalizada", estNaoFiscal},
    {0x42, "Emitindo Relatório Gerencial", estRelatorio},
    {0x43, "Em Intervenção Técnica", estDesconhecido},
    {0x44, "Dia já Encerrado", estBloqueada},
    {0x45, "Obrigatório Fechar Dia", estRequerZ},
    {0x46, "Comprovante de Crédito/Débito Aberto", estRelatorio},
    {0x47, "Comprovante de Estorno Crédito/Débito Aberto", estDesconhecido},
    {0x48, "Fora de Período de Vendas", estLivre},
};

struct TextoErroICash {
    int Codigo;
    const char* Texto;
};
// 0x20 has no row because TextoST2 takes it as "no error" before searching; a row for it would
// never be reached.
constexpr TextoErroICash kST2ICash[] = {
    {0x23, "Tamanho do Comando Inválido"},
    {0x24, "Comando Inválido"},
    {0x25, "O Comando deve ser executado após zerar toda a memória"},
    {0x26, "Não é após Redução Z"},
    {0x27, "Erro de Cupom Aberto"},
    {0x28, "Dados Numéricos Inválidos"},
    {0x29, "Data e Hora Inválida"},
    {0x2A, "Comando já executado ou proibido"},
    {0x2B, "Erro de Texto Inválido"},
    {0x2C, "Erro de Sequencia de Operação"},
    {0x2D, "Erro de Parametro Inválido"},
    {0x2F, "Necessário Programação Prévia"},
    {0x40, "Jumper de Intervenção na Posição Errada"},
    {0x43, "Redução Z do Dia já Realizada"},
    {0x44, "Efetuar Redução Z"},
    {0x4F, "Erro não Definido!"},
};

constexpr int kLeituraACKICashMs = 1500;
constexpr int kFalhasSilenciosasICash = 3;  // failures before the retry question
constexpr int kMaisNAKsICash = 3;           // refusals of a bad reply before giving up
// A block is four lines of one prefix character plus 48 columns, 196 characters in all, and eight
// lines make at most two blocks.
constexpr int kLinhasBlocoICash = 4, kLinhasRodapeICash = 8, kColunasRodapeICash = 48;

// Gives exactly two characters: "5" becomes "05", "123" becomes "12" and an empty text becomes
// "00".
std::string DoisDigitosICash(const std::string& texto) {
    std::string t = texto.substr(0, std::min<size_t>(2, texto.size()));
    if (t.size() < 2) t.insert(0, 2 - t.size(), '0');
    return t;
}

// D = 2 when the price has no third decimal, else 3: the price x 10^D in 8 digits and D.
std::string PrecoUnitarioICash(double preco) {
    // Compares the price at two and at three decimals: 1.25 gives 125 x 10 = 1250, equal to 1250,
    // so two are enough; 1.259 gives 1259, which no multiple of ten matches, so three are kept.
    const int casas =
        ValorInteiro(preco, 2, kCampoValorUnitario) * 10 == ValorInteiro(preco, 3, kCampoValorUnitario) ? 2 : 3;
    // The last digit tells the printer where the decimal point falls: 1.25 goes as "000001252" and
    // 1.259 as "000012593".
    return CampoValor(preco, casas, 8, kCampoValorUnitario) + char('0' + casas);
}

// The field is 32 characters in both cases: an 18-character CNPJ followed by 14 blanks, or 18
// blanks followed by a 14-character CPF. More than 11 digits selects the CNPJ form.
std::string DocumentoICash(const std::string& documento) {
    const std::string d = Trim(ApenasDigitos(documento));
    auto t = [&](int de, int ate) { return TrechoResposta(d, de, ate); };
    if (d.size() > 11)
        return t(1, 2) + "." + t(3, 5) + "." + t(6, 8) + "/" + t(9, 12) + "-" + t(13, 14) + std::string(14, ' ');
    return std::string(18, ' ') + t(1, 3) + "." + t(4, 6) + "." + t(7, 9) + "-" + t(10, 11);
}

// The position after the highest one in use: a table read with gaps keeps its rows (its count + 1
// could fall on a position in use and overwrite it).
template <class Lista>
std::string ProximaPosicaoICash(const Lista& lista) {
    // With rows 01 and 03 the highest is 3 and the answer is "04", where the count plus one would
    // give 03 again. An empty list gives "01".
    int64_t maior = 0;
    for (int i = 0; i < lista.Count(); ++i) maior = std::max(maior, LeCampoInteiro(lista[i].Indice));
    return CampoNumerico(maior + 1, 2);
}

}  // namespace

void RegistraDriversICash() { DefineConstrutorECF(ecfICash, &CriaDriverECF<TDAZaECFICash>); }

// ---- construction ----

TDAZaECFICash::TDAZaECFICash(TDAZaECFDono* AOwner) : TDAZaECFClass(AOwner) {
    fpModeloStr = "ICash";
    fpRFDID = "IC";
    fpIdentificaConsumidorRodape = true;
    // The device may be absent, which is why EnviaComando_ECF tests the pointer again before using
    // the port.
    if (fpDevice) fpDevice->SetHandShake(hsNenhum);
}

TDAZaECFICash::~TDAZaECFICash() = default;

// ---- the protocol's pieces ----

std::string TDAZaECFICash::MontaFrame(const std::string& cmd) {
    // An empty command gets no frame at all, which EnviaComando_ECF uses as its signal to send
    // nothing.
    if (cmd.empty()) return {};
    std::string q(1, kSTX);
    q += cmd;
    q += kETX;
    // The sum is taken after ETX is appended, so it covers STX and ETX too. For "67081" the bytes
    // add up to 0x10B, sent as 01 0B.
    q += Soma16Bytes(q, true);
    return q;
}

std::string TDAZaECFICash::TrocaNulosPorEspacos(std::string Texto) {
    // Replacing the nulls, and not removing them, keeps every column of the printed text in its
    // place.
    std::replace(Texto.begin(), Texto.end(), '\0', ' ');
    return Texto;
}

std::string TDAZaECFICash::TextoST1(int ST1, const std::string& Modelo) {
    // Zero is the value fsST1 has before a reply is read or when the reply is too short, so there
    // is no status to describe.
    if (ST1 == 0) return {};
    for (const TextoStatusICash& t : kST1ICash)
        if (t.Codigo == ST1) return t.Texto;
    // A code outside the table still yields a text, with its number in decimal.
    return "Status retornado pelo ECF " + Modelo + ": " + std::to_string(ST1);
}

std::string TDAZaECFICash::TextoST2(int ST2, const std::string& Modelo) {
    // Only 0x20 means success. A zero, as left by an empty reply, falls through to the error text
    // and makes EnviaComando_ECF throw.
    if (ST2 == 0x20) return {};
    for (const TextoErroICash& t : kST2ICash)
        if (t.Codigo == ST2) return t.Texto;
    return "Erro retornado pelo ECF " + Modelo + ": " + std::to_string(ST2);
}

TDAZaECFEstado TDAZaECFICash::EstadoST1(int ST1) {
    for (const TextoStatusICash& t : kST1ICash)
        if (t.Codigo == ST1) return t.Estado;
    // Zero and codes outside the table end here, so a caller testing for a specific state does not
    // match them by accident.
    return estDesconhecido;
}

// ---- a command ----

std::string TDAZaECFICash::EnviaComando_ECF(const std::string& cmd) {
    // The destructor clears the flag on each way out, exceptions included, so that a failed text
    // reading does not make the next ordinary reply be parsed as text.
    struct Fim {
        bool& serial;
        ~Fim() { serial = false; }
    } fim{fsLeDadosSerial};
    // Cleared before the early return below, so that the accessors do not show the previous
    // command's outcome when nothing is sent.
    fsACK = fsST1 = fsST2 = 0;
    fsNAKs = 0;
    fsRespostaInvalida = false;
    fpComandoEnviado.clear();
    fpRespostaComando.clear();
    const std::string quadro = MontaFrame(cmd);
    if (quadro.empty() || !fpDevice) return {};
    TSerialPort& porta = fpDevice->Serial();
    porta.DeadlockTimeout = 2000;

    int falhas = 0;
    // Repeats the same frame until ACK arrives; the ways out are ACK and an exception.
    while (fsACK != uint8_t(kACK)) {
        fsACK = 0;
        // Bytes left from an earlier exchange are dropped before each sending, or one of them
        // could be read as this command's acknowledgement.
        DescartaRecebidos(porta);
        if (!TransmiteComando(quadro)) continue;
        try {
            fsACK = porta.RecvByte(kLeituraACKICashMs);
        } catch (const Exception&) {
            // A timeout is treated like a wrong byte: zero is not ACK, so both go through the same
            // failure count below.
            fsACK = 0;
        }
        GravaLog("                RX <- ACK = " + IntToStr(fsACK));
        if (fsACK == uint8_t(kACK)) break;
        const std::string erro = TextoFalhaACK(ModeloStr(), uint8_t(fsACK), true);
        try {
            DescartaRecebidos(porta);
        } catch (const Exception&) {
        }
        // Failures 1 and 2 wait 100 ms and repeat silently; the third puts the question. The count
        // is not reset after a yes, so each later failure asks again at once.
        if (++falhas < kFalhasSilenciosasICash) {
            Dorme(100);
            continue;
        }
        if (!PerguntaRetentarACK(erro + "\r\n")) throw EDAZaECFSemResposta(erro);
    }

    // Recorded only now, so an empty fpComandoEnviado after a failure means that the printer did
    // not acknowledge the command.
    fpComandoEnviado = quadro;
    LeResposta();
    // The flag is set by VerificaFimLeitura when its refusals run out. It is tested before the
    // status bytes because the reply has been emptied by then.
    if (fsRespostaInvalida)
        throw EDAZaECFSemResposta("Erro. Resposta da Impressora " + ModeloStr() + " inválida\r\n (checksum)");

    const std::string& r = fpRespostaComando;
    const size_t L = r.size();
    // Positions count from 1, and one outside the reply gives 0 instead of reading past its end.
    auto byte = [&](size_t pos) { return pos >= 1 && pos <= L ? int(uint8_t(r[pos - 1])) : 0; };
    // A text reading carries the status bytes at its end, the other replies at their start. A bare
    // two-byte answer gives the same result either way.
    if (fsLeDadosSerial) {
        fsST1 = L >= 2 ? byte(L - 1) : 0;
        fsST2 = byte(L);
    } else {
        fsST1 = byte(1);
        fsST2 = byte(2);
    }
    // Drops ST1, ST2, STX and the first two data characters in front, and ETX and the sum behind.
    // A 20-byte reply leaves 12 characters. In a text reading the same cut removes the closing FF,
    // ST1 and ST2. Replies under 9 bytes have no data to return, and the positions used by the
    // callers count from this result.
    const std::string resultado = L < 9 ? std::string() : r.substr(5, L - 8);
    const std::string erro = TextoST2(fsST2, ModeloStr());
    // An error in ST2 becomes an exception here, so code after a call to EnviaComando can take it
    // that the printer accepted the command.
    if (!erro.empty())
        throw EDAZaECFSemResposta("Erro retornado pela Impressora: " + ModeloStr() + "\r\n\r\n" + "Erro..: " + erro +
                                  "\r\n" + "Status: " + TextoST1(fsST1, ModeloStr()));
    PausaAposComando();
    return resultado;
}

// Tells the reading whether the reply is complete, and answers the printer when a framed block has
// arrived. True ends the reading, false goes on collecting bytes.
bool TDAZaECFICash::VerificaFimLeitura(std::string& Retorno, TDateTime&) {
    const size_t L = Retorno.size();
    // The two status bytes alone are a whole reply and need no acknowledgement.
    if (L == 2) return true;
    // A text reading has no sum to check: it ends when FF stands just before the two status bytes.
    if (fsLeDadosSerial) return L > 3 && Retorno[L - 3] == kFF;
    // ETX must be third from the end, followed by the sum's two bytes. The shortest framed reply
    // taken has 9 bytes: two of status, STX, three of data, ETX and two of sum.
    if (L <= 8 || Retorno[L - 3] != kETX) return false;
    // Rebuilds the frame from the data and compares it with all that follows the status bytes,
    // which checks STX, ETX and the sum in one step.
    if (MontaFrame(Retorno.substr(3, L - 6)) == Retorno.substr(2)) {
        GravaLog("                TX -> ACK");
        fpDevice->EnviaByte(uint8_t(kACK));
        return true;
    }
    // The status bytes go too, because the repeated reply is read from its start; what is left
    // here would shift every position.
    Retorno.clear();
    fpDevice->Limpar();
    // A printer that keeps sending a bad reply is refused a few times, not for ever.
    if (fsNAKs >= kMaisNAKsICash) {
        fsRespostaInvalida = true;
        return true;
    }
    ++fsNAKs;
    GravaLog("                TX -> NAK");
    fpDevice->EnviaByte(uint8_t(kNAK));
    return false;
}

// ---- activation ----

void TDAZaECFICash::Ativar() {
    ExigePortaSerialLF(*this);
    // What was read of another activation proves nothing of this one: with the version kept, a
    // later activation would send nothing, succeed with no printer on the port, and go on with
    // another printer's number, CRO and store number.
    fsNumVersao.clear();
    fsNumCRO.clear();
    fsNumECF.clear();
    fsNumLoja.clear();
    TDAZaECFClass::Ativar();
    try {
        // The version doubles as the connection test: its cache was just emptied, so this call has
        // to reach the printer.
        if (Trim(NumVersao()).empty()) ErroInicializacao();
    } catch (...) {
        // The base activation has already run, so it is undone before the error goes on; otherwise
        // the driver would stay active without a printer that answers.
        Desativar();
        throw;
    }
}

// ---- registers ----

std::string TDAZaECFICash::Registro(int Numero) { return EnviaComando("67" + CampoNumerico(Numero, 3)); }

// Reads the whole reply as one number; registers that hold more than the amount go through
// TrechoResposta instead.
double TDAZaECFICash::ValorRegistro(int Numero) { return LeCampoValor(Registro(Numero)); }

double TDAZaECFICash::SomaRegistros(int Primeiro, int Segundo) {
    const double a = LeCampoValor(TrechoResposta(Registro(Primeiro), 8, 20));
    const double b = LeCampoValor(TrechoResposta(Registro(Segundo), 8, 20));
    // Rounding to cents removes the binary residue of the addition, such as 0.1 + 0.2 not being
    // exactly 0.3.
    return RoundHalfEven(a + b, 2);
}

std::string TDAZaECFICash::Cacheado(std::string& Cache, int Numero) {
    // A blank answer is not kept as a value, so the next call asks the printer again. Only Ativar
    // empties a filled cache.
    if (Trim(Cache).empty()) Cache = Registro(Numero);
    return Cache;
}

TDateTime TDAZaECFICash::DataHora() {
    // The reply is read as ddmmyyyy followed by hours, minutes and seconds in two digits each,
    // hence the year at 5..8 and the day at 1..2.
    const std::string r = Registro(81);
    auto n = [&](int de, int ate) { return int(LeCampoInteiro(TrechoResposta(r, de, ate))); };
    TDateTime d;
    // A reply that forms no real date throws with the raw text, so a garbled clock never reaches
    // the caller as a value.
    if (!TryEncodeDateTime(DateParts{n(5, 8), n(3, 4), n(1, 2), n(9, 10), n(11, 12), n(13, 14), 0}, d))
        throw EDAZaECFSemResposta("Data inválida retornada pela Impressora " + ModeloStr() + ": " + r);
    return d;
}

TDateTime TDAZaECFICash::DataMovimento() {
    const std::string r = Registro(83);
    TDateTime d;
    // The same day, month, year layout as in DataHora, without a time.
    if (!TryEncodeDate(int(LeCampoInteiro(TrechoResposta(r, 5, 8))), int(LeCampoInteiro(TrechoResposta(r, 3, 4))),
                       int(LeCampoInteiro(TrechoResposta(r, 1, 2))), d))
        throw EDAZaECFSemResposta("Data inválida retornada pela Impressora " + ModeloStr() + ": " + r);
    return d;
}

// Register 2 holds two six-digit counters. From "000101000150" this takes "000150", and
// NumCOOInicial takes "000101".
std::string TDAZaECFICash::NumCupom() { return TrechoResposta(Registro(2), 7, 12); }
std::string TDAZaECFICash::NumCOOInicial() { return TrechoResposta(Registro(2), 1, 6); }
// The ECF number, store number, version and CRO are kept for the activation; the other register
// readings here ask the printer on every call.
std::string TDAZaECFICash::NumECF() { return Cacheado(fsNumECF, 86); }
std::string TDAZaECFICash::NumLoja() { return Cacheado(fsNumLoja, 85); }
std::string TDAZaECFICash::NumSerie() { return Registro(91); }
std::string TDAZaECFICash::NumVersao() { return Cacheado(fsNumVersao, 89); }
std::string TDAZaECFICash::CNPJ() { return Registro(94); }
std::string TDAZaECFICash::IE() { return Registro(95); }
std::string TDAZaECFICash::NumCRO() { return Cacheado(fsNumCRO, 0); }
std::string TDAZaECFICash::NumCRZ() { return Registro(1); }
std::string TDAZaECFICash::NumGNF() { return Registro(3); }
std::string TDAZaECFICash::NumCCF() { return Registro(4); }
std::string TDAZaECFICash::NumGRG() { return Registro(5); }
std::string TDAZaECFICash::NumCDC() { return Registro(8); }
double TDAZaECFICash::GrandeTotal() { return ValorRegistro(9); }
double TDAZaECFICash::VendaBruta() { return ValorRegistro(10); }
double TDAZaECFICash::TotalCancelamentos() { return ValorRegistro(11); }
double TDAZaECFICash::TotalDescontos() { return ValorRegistro(12); }
double TDAZaECFICash::TotalAcrescimos() { return ValorRegistro(13); }
double TDAZaECFICash::TotalSubstituicaoTributaria() { return SomaRegistros(36, 37); }
double TDAZaECFICash::TotalIsencao() { return SomaRegistros(38, 39); }
double TDAZaECFICash::TotalNaoTributado() { return SomaRegistros(40, 41); }
// Subtotal and TotalPago each send "2E" and take a different 14-digit field of the reply, so
// calling both costs two exchanges.
double TDAZaECFICash::Subtotal() { return LeCampoValor(TrechoResposta(EnviaComando("2E"), 1, 14)); }
double TDAZaECFICash::TotalPago() { return LeCampoValor(TrechoResposta(EnviaComando("2E"), 29, 42)); }
bool TDAZaECFICash::GavetaAberta() { return TrechoResposta(Registro(82), 1, 1) == "1"; }
// The sense is inverted against the other two flags of register 82: here "0" is the condition
// reported.
bool TDAZaECFICash::PoucoPapel() { return TrechoResposta(Registro(82), 2, 2) == "0"; }
bool TDAZaECFICash::HorarioVerao() { return TrechoResposta(Registro(82), 3, 3) == "1"; }
bool TDAZaECFICash::Arredonda() { return true; }

TDAZaECFEstado TDAZaECFICash::Estado() {
    // Answers without touching the port, so the state can be asked before activation.
    if (!fpAtivo) return fpEstado = estNaoInicializada;
    // Sent for its status byte alone; the text is ignored. It also leaves fsST1 fresh for the
    // callers that look at the exact code.
    EnviaComando("10");
    return fpEstado = EstadoST1(fsST1);
}

// ---- tables ----

void TDAZaECFICash::CarregaAliquotas() {
    TDAZaECFClass::CarregaAliquotas();
    CarregaTabela(fpAliquotas, [this](TDAZaECFAliquotas& lista) {
        // Positions 1 to 17 live in registers 19 to 35.
        for (int i = 1; i <= 17; ++i) {
            const std::string r = Registro(18 + i);
            const std::string tipo = TrechoResposta(r, 1, 1);
            // Any other letter is taken as an unused position and skipped, but the numbering still
            // follows the register, so rows after a gap keep their true index.
            if (tipo != "T" && tipo != "S") continue;
            std::string valor = Trim(TrechoResposta(r, 2, 6));
            // The conversion below is given a decimal comma, while the printer may send a point:
            // "T18.00" gives "18.00" and then "18,00".
            std::replace(valor.begin(), valor.end(), '.', ',');
            double aliquota = 0;
            // A rate that cannot be read becomes zero, and its row stays in the table with its
            // index and total.
            if (!TryStrToFloat(valor, aliquota)) aliquota = 0;
            TDAZaECFAliquota& a = lista.New();
            // Position 3 with type T gets the index "T03".
            a.Indice = tipo + CampoNumerico(i, 2);
            a.Aliquota = aliquota;
            a.SetTipo(tipo[0]);
            a.Total = LeCampoValor(TrechoResposta(r, 8, 20));
        }
    });
}

// Totals share the registers of the rates, so refreshing them means reading the whole table again.
void TDAZaECFICash::LerTotaisAliquota() { CarregaAliquotas(); }

// Accepts short forms of a rate code, searches the table and rewrites the argument into the text
// that VendeItem sends. When no row is found the argument stays as it came.
TDAZaECFAliquota* TDAZaECFICash::AchaICMSAliquota(std::string& AliquotaICMS) {
    std::string t = AliquotaICMS;
    // "TT05" and "T05" are brought to the same form, which is then rebuilt with two digits.
    if (t.compare(0, 2, "TT") == 0) t.erase(0, 1);
    const char primeiro = t.empty() ? '\0' : t[0];
    if (primeiro == 'F' || primeiro == 'I' || primeiro == 'N') {
        AliquotaICMS = CampoTexto(std::string(1, primeiro) + "1", 7);
        return nullptr;
    }
    // "S1" becomes "TS01" and "T5" becomes "TT05". The letter was taken beforehand, so a code
    // turned into "TS01" is not caught by the next test.
    if (primeiro == 'S') t = "TS" + DoisDigitosICash(t.substr(1));
    if (primeiro == 'T') t = "TT" + DoisDigitosICash(t.substr(1));
    TDAZaECFAliquota* a = TDAZaECFClass::AchaICMSAliquota(t);
    if (!a) return nullptr;
    // Type letter, rate with two decimals and "%": seven characters for a rate below 100, the
    // width of the field in the sale command.
    AliquotaICMS = std::string(1, a->Tipo()) + FormatFloat("00.00", a->Aliquota) + "%";
    return a;
}

void TDAZaECFICash::ProgramaAliquota(double, char, const std::string&) {
    throw EDAZaECFErro("ECF " + ModeloStr() + " só permite programação de Aliquotas" + " em Estado de Intervenção técnica.");
}

void TDAZaECFICash::CarregaFormasPagamento() {
    TDAZaECFClass::CarregaFormasPagamento();
    CarregaTabela(fpFormasPagamentos, [this](TDAZaECFFormasPagamento& lista) {
        // Positions 1 to 10 live in registers 65 to 74; one without a description is unused and
        // leaves a gap in the table.
        for (int i = 1; i <= 10; ++i) {
            const std::string r = Registro(64 + i);
            const std::string descricao = Trim(TrechoResposta(r, 16, 30));
            if (descricao.empty()) continue;
            TDAZaECFFormaPagamento& f = lista.New();
            f.Indice = CampoNumerico(i, 2);
            f.Descricao = DecodificarPaginaDeCodigoECF(descricao);
            f.Total = LeCampoValor(TrechoResposta(r, 1, 14));
            f.PermiteVinculado = TrechoResposta(r, 31, 31) == "1";
        }
    });
}

void TDAZaECFICash::LerTotaisFormaPagamento() { CarregaFormasPagamento(); }

void TDAZaECFICash::ProgramaFormaPagamento(std::string& Descricao, bool PermiteVinculado, const std::string& Posicao) {
    std::string posicao = Trim(Posicao);
    if (posicao.empty()) {
        // The table is read again before a position is chosen, so that the choice rests on what
        // the printer holds now.
        CarregaFormasPagamento();
        posicao = ProximaPosicaoICash(*fpFormasPagamentos);
    }
    EnviaComando("0A" + posicao + CampoTexto(Descricao, 15) + (PermiteVinculado ? "1" : "0"));
    // Read back from the printer, so the table shows the row as it was stored.
    CarregaFormasPagamento();
}

void TDAZaECFICash::CarregaComprovantesNaoFiscais() {
    TDAZaECFClass::CarregaComprovantesNaoFiscais();
    CarregaTabela(fpComprovantesNaoFiscais, [this](TDAZaECFComprovantesNaoFiscais& lista) {
        // Positions 1 to 20 live in registers 45 to 64. The description starts at 19 here, not at
        // 16, because a four-digit counter stands before it.
        for (int i = 1; i <= 20; ++i) {
            const std::string r = Registro(44 + i);
            const std::string descricao = Trim(TrechoResposta(r, 19, 33));
            if (descricao.empty()) continue;
            TDAZaECFComprovanteNaoFiscal& c = lista.New();
            c.Indice = CampoNumerico(i, 2);
            c.Descricao = DecodificarPaginaDeCodigoECF(descricao);
            c.Total = LeCampoValor(TrechoResposta(r, 1, 13));
            c.Contador = int(LeCampoInteiro(TrechoResposta(r, 15, 18)));
        }
    });
}

void TDAZaECFICash::LerTotaisComprovanteNaoFiscal() { CarregaComprovantesNaoFiscais(); }

void TDAZaECFICash::ProgramaComprovanteNaoFiscal(std::string& Descricao, const std::string& Tipo,
                                                 const std::string& Posicao) {
    std::string posicao = Trim(Posicao);
    if (posicao.empty()) {
        CarregaComprovantesNaoFiscais();
        posicao = ProximaPosicaoICash(*fpComprovantesNaoFiscais);
    }
    // An empty type counts as "+", sent as "2"; every other type is sent as "1".
    const std::string tipo = Tipo.empty() ? std::string("+") : Tipo;
    EnviaComando("09" + posicao + (tipo == "+" ? "2" : "1") + CampoTexto(Descricao, 15));
}

// ---- coupon ----

void TDAZaECFICash::EnviaIdentificacaoConsumidor() {
    // Nothing goes out without a document, even when a name or address is set, and nothing goes
    // out twice.
    if (fpConsumidor.Enviado() || Trim(fpConsumidor.Documento()).empty()) return;
    EnviaComando("2C" + CampoTexto(fpConsumidor.Nome(), 30) + CampoTexto(fpConsumidor.Endereco(), 79) +
                     DocumentoICash(fpConsumidor.Documento()),
                 5);
    // Marked only after the command succeeds, so a failed attempt is repeated at the document's
    // closing.
    fpConsumidor.SetEnviado(true);
}

void TDAZaECFICash::AbreCupom() {
    fpUltimaMsgPoucoPapel = TDateTime();
    EnviaComando("200", 10);
    EnviaIdentificacaoConsumidor();
}

// Sells one item and, when it has a discount or surcharge, sends a second command that refers to
// it by number.
void TDAZaECFICash::VendeItem(const std::string& Codigo, const std::string& Descricao, const std::string& AliquotaECF,
                              double Qtd, double ValorUnitario, double ValorDescontoAcrescimo,
                              const std::string& Unidade, const std::string& TipoDescontoAcrescimo,
                              const std::string& DescontoAcrescimo, int) {
    if (Qtd > 9999) throw EDAZaECFCMDInvalido("Quantidade deve ser inferior a 9999.");
    // The discount's fields are made with the item's, so that one that does not fit stops both.
    const bool desconto = !DescontoAcrescimo.empty() && std::toupper(static_cast<unsigned char>(DescontoAcrescimo[0])) == 'D';
    std::string descontoAcrescimo;
    // A kind digit, a four-digit percentage and a twelve-digit amount, with the unused one zeroed.
    // A 5% discount gives "1", "0500" and twelve zeros; a surcharge of 1.50 gives "4", "0000" and
    // "000000000150". Zero or a negative value adds no second command.
    if (ValorDescontoAcrescimo > 0)
        descontoAcrescimo =
            TipoDescontoAcrescimo == "%"
                ? std::string(desconto ? "1" : "3") +
                      CampoValor(ValorDescontoAcrescimo, 2, 4, kCampoDescontoAcrescimoItem) + std::string(12, '0')
                : std::string(desconto ? "2" : "4") + "0000" +
                      CampoValor(ValorDescontoAcrescimo, 2, 12, kCampoDescontoAcrescimoItem);
    const std::string r = EnviaComando("21" + CampoTexto(Codigo, 14) + CampoTexto(Descricao, 28) +
                                           CampoValor(Qtd, 3, 7, kCampoQuantidade) + CampoTexto(Unidade, 3) +
                                           PrecoUnitarioICash(ValorUnitario) + CampoTexto(AliquotaECF, 7),
                                       7);
    if (descontoAcrescimo.empty()) return;
    // The printer numbers the item in its reply, so the adjustment can only follow the sale. The
    // number is rewritten in three digits for the command.
    const std::string item = CampoNumerico(LeCampoInteiro(TrechoResposta(r, 1, 3)), 3);
    EnviaComando("26" + descontoAcrescimo + item, 4);
}

void TDAZaECFICash::SubtotalizaCupom(double DescontoAcrescimo, const std::string&) {
    if (DescontoAcrescimo == 0) return;
    // The sign picks the kind, with the same digits VendeItem uses for amounts, and the amount
    // goes unsigned: -2.50 sends "2", "0000" and "000000000250".
    EnviaComando("27" + std::string(DescontoAcrescimo >= 0 ? "4" : "2") + "0000" +
                 CampoValor(std::fabs(DescontoAcrescimo), 2, 12, kCampoDescontoAcrescimoSubtotal));
}

void TDAZaECFICash::EfetuaPagamento(const std::string& CodFormaPagto, double Valor, const std::string&, bool, int) {
    EnviaComando("22" + CodFormaPagto + CampoValor(Valor, 2, 13, kCampoPagamento));
}

std::vector<std::string> TDAZaECFICash::BlocosRodape(const std::string& Observacao) {
    std::vector<std::string> linhas = AjustaLinhas(Observacao, fpColunas);
    // Text beyond the eighth line is dropped without an error.
    if (linhas.size() > size_t(kLinhasRodapeICash)) linhas.resize(size_t(kLinhasRodapeICash));
    std::vector<std::string> blocos;
    for (size_t i = 0; i < linhas.size(); i += kLinhasBlocoICash) {
        std::string b;
        // The last block is filled with blank lines so that each block has the same length: five
        // lines give two blocks, the second with one line of text and three blank ones.
        for (size_t j = i; j < i + kLinhasBlocoICash; ++j)
            b += "0" + CampoTexto(j < linhas.size() ? linhas[j] : std::string(), kColunasRodapeICash);
        blocos.push_back(b);
    }
    return blocos;
}

// Shared by fiscal and non-fiscal documents, which differ only in the two command codes. The
// footer and the consumer must go before the closing command, which ends the document.
void TDAZaECFICash::FechaDocumento(const std::string& cmdRodape, const std::string& cmdFecha,
                                   const std::string& Observacao) {
    for (const std::string& b : BlocosRodape(Observacao)) EnviaComando(cmdRodape + b, 6);
    // Does nothing if the opening already sent it; otherwise it catches a consumer given after the
    // opening.
    EnviaIdentificacaoConsumidor();
    EnviaComando(cmdFecha, 5);
}

void TDAZaECFICash::FechaCupom(const std::string& Observacao, int) { FechaDocumento("23", "17", Observacao); }

void TDAZaECFICash::CancelaCupom(int) {
    // With no document open the command for an already issued coupon goes out; in any other state,
    // the one for the current coupon.
    if (Estado() == estLivre)
        EnviaComando("2A", 20);
    else
        EnviaComando("29", 8);
}

void TDAZaECFICash::CancelaItemVendido(int NumItem) { EnviaComando("25" + CampoNumerico(NumItem, 3), 10); }

// ---- non-fiscal ----

void TDAZaECFICash::AbreNaoFiscal(const std::string& CPF_CNPJ, const std::string&, const std::string&) {
    // Only the document is replaced; the name and address already held are kept, and the ones
    // passed in are not used.
    if (!Trim(CPF_CNPJ).empty()) fpConsumidor.AtribuiConsumidor(CPF_CNPJ, fpConsumidor.Nome(), fpConsumidor.Endereco());
    EnviaComando("30", 10);
    EnviaIdentificacaoConsumidor();
}

void TDAZaECFICash::RegistraItemNaoFiscal(const std::string& CodCNF, double Valor, const std::string&) {
    // The amount comes before the code here, in 12 digits, while payments put the code first and
    // use 13.
    EnviaComando("31" + CampoValor(Valor, 2, 12, kCampoNaoFiscal) + CodCNF);
}

void TDAZaECFICash::SubtotalizaNaoFiscal(double DescontoAcrescimo, const std::string&) {
    if (DescontoAcrescimo == 0) return;
    EnviaComando("37" + std::string(DescontoAcrescimo >= 0 ? "4" : "2") + "0000" +
                 CampoValor(std::fabs(DescontoAcrescimo), 2, 12, kCampoDescontoAcrescimoSubtotal));
}

void TDAZaECFICash::EfetuaPagamentoNaoFiscal(const std::string& CodFormaPagto, double Valor, const std::string&, bool) {
    EnviaComando("32" + CodFormaPagto + CampoValor(Valor, 2, 13, kCampoPagamento));
}

void TDAZaECFICash::FechaNaoFiscal(const std::string& Observacao, int) { FechaDocumento("33", "18", Observacao); }

// The state is asked first: "38" for a document still open, "39" otherwise.
void TDAZaECFICash::CancelaNaoFiscal() { EnviaComando(Estado() == estNaoFiscal ? "38" : "39", 16); }

void TDAZaECFICash::MovimentoCaixa(double Valor, const std::string& Obs, const std::string& DescricaoCNF,
                                   const std::string& DescricaoFPG) {
    // Both rows are looked up before anything is sent, so an unknown voucher or payment name stops
    // the movement with nothing printed.
    const TDAZaECFComprovanteNaoFiscal* cnf = AchaCNFDescricao(DescricaoCNF, true, true);
    if (!cnf)
        throw EDAZaECFErro("Não existe nenhum Comprovante Não Fiscal cadastrado como: \"" + DescricaoCNF + "\"");
    const TDAZaECFFormaPagamento* fpg = AchaFPGDescricao(DescricaoFPG, true, true, false);
    if (!fpg)
        throw EDAZaECFErro("Não existe nenhuma Forma de Pagamento cadastrada como: \"" + DescricaoFPG + "\"");
    const std::vector<std::string> blocos = BlocosRodape(Obs);
    // The command holds one footer block, so only the first four lines of the observation are
    // sent.
    EnviaComando("41" + cnf->Indice + fpg->Indice + CampoValor(Valor, 2, 13, kCampoNaoFiscal) +
                     (blocos.empty() ? std::string() : blocos[0]),
                 15);
}

void TDAZaECFICash::Sangria(double Valor, const std::string& Obs, const std::string& DescricaoCNF,
                            const std::string& DescricaoFPG, int) {
    MovimentoCaixa(Valor, Obs, DescricaoCNF, DescricaoFPG);
}

void TDAZaECFICash::Suprimento(double Valor, const std::string& Obs, const std::string& DescricaoCNF,
                               const std::string& DescricaoFPG, int) {
    // The name "SUPRIMENTO", in any case, is exchanged for the one searched in the table; other
    // names pass unchanged.
    MovimentoCaixa(Valor, Obs, SameText(Trim(DescricaoCNF), "SUPRIMENTO") ? std::string("FUNDO DE CAIXA") : DescricaoCNF,
                   DescricaoFPG);
}

// ---- printer functions ----

void TDAZaECFICash::AbreGaveta() { EnviaComando("45"); }

void TDAZaECFICash::LeituraX() { EnviaComando("510", 50); }

void TDAZaECFICash::LeituraSerial(const std::string& cmd, std::vector<std::string>& Linhas) {
    // Must be set before sending, since VerificaFimLeitura and EnviaComando_ECF both read it to
    // find the end of the reply and its status bytes.
    fsLeDadosSerial = true;
    std::string texto;
    try {
        texto = TrocaNulosPorEspacos(EnviaComando(cmd, 20));
    } catch (...) {
        // Covers an exception raised before EnviaComando_ECF starts, when its own guard does not
        // yet exist.
        fsLeDadosSerial = false;
        throw;
    }
    // The huge width means that lines are not wrapped, so they keep the printer's layout.
    Linhas = AjustaLinhas(texto, INT_MAX);
}

void TDAZaECFICash::LeituraXSerial(std::vector<std::string>& Linhas) { LeituraSerial("650", Linhas); }

// Closes the day and can correct the printer's clock by up to five seconds in the same command. A
// zero date asks for no correction.
void TDAZaECFICash::ReducaoZ(TDateTime DataHora) {
    std::string ajuste = "00";
    if (DataHora.Value != 0) {
        const TDateTime relogio = this->DataHora();
        // A day has 86400 seconds, and the 1e-6 keeps an exact 3 s from being floored to 2 by
        // binary error. The cap is applied before the conversion to int, so a huge difference
        // cannot overflow it.
        const int segundos = int(std::min(5.0, std::floor(std::fabs(DataHora - relogio) * 86400.0 + 1e-6)));
        // The first digit is the direction and the second the seconds: 12 s ahead of the printer
        // gives "05", 3 s behind gives "13", and less than one second leaves "00".
        if (segundos > 0) ajuste = std::string(DataHora > relogio ? "0" : "1") + char('0' + segundos);
    }
    EnviaComando("72" + ajuste, 50);
}

void TDAZaECFICash::AbreRelatorioGerencial(int) { EnviaComando("5601", 50); }

void TDAZaECFICash::LinhaRelatorioGerencial(const std::string& Linha, int) { ImprimeLinhaALinha(Linha, "570"); }

void TDAZaECFICash::AbreCupomVinculado(const std::string& COO, const std::string& CodFormaPagto, const std::string&,
                                       double Valor) {
    EnviaComando("47" + CodFormaPagto + "01" + CampoValor(Valor, 2, 13, kCampoVinculado) + COO);
}

void TDAZaECFICash::LinhaCupomVinculado(const std::string& Linha) { ImprimeLinhaALinha(Linha, "420"); }

void TDAZaECFICash::FechaRelatorio() {
    if (Estado() != estRelatorio) return;
    // Two codes stand for estRelatorio, and each needs its own closing: 'B' (0x42) is the
    // management report, the other (0x46) the linked voucher. Estado has just refreshed fsST1.
    EnviaComando(fsST1 == 'B' ? "58" : "43");
}

// The count has two digits in the command, so it is held within 0 to 99.
void TDAZaECFICash::PulaLinhas(int NumLinhas) { EnviaComando("44" + CampoNumerico(std::clamp(NumLinhas, 0, 99), 2)); }

void TDAZaECFICash::MudaHorarioVerao() { EnviaComando("71", 3); }

void TDAZaECFICash::MudaHorarioVerao(bool EHorarioVerao) {
    // The command carries no direction, so the current flag is read first and nothing is sent when
    // it already matches.
    if (EHorarioVerao != HorarioVerao()) MudaHorarioVerao();
}

// ---- fiscal memory ----

void TDAZaECFICash::LeituraMemoriaFiscal(TDateTime DataInicial, TDateTime DataFinal, bool Simplificada) {
    // The whole parts are subtracted so that times of day do not change the number of days.
    const int dias = int(std::floor(DataFinal.Value) - std::floor(DataInicial.Value));
    EnviaComando("55" + FormatDateTime("ddmmyyyy", DataInicial) + FormatDateTime("ddmmyyyy", DataFinal) +
                     (Simplificada ? "1" : "0"),
                 dias + 60);
}

void TDAZaECFICash::LeituraMemoriaFiscal(int ReducaoInicial, int ReducaoFinal, bool Simplificada) {
    EnviaComando("54" + CampoNumerico(ReducaoInicial, 4) + CampoNumerico(ReducaoFinal, 4) + (Simplificada ? "1" : "0"),
                 ReducaoFinal - ReducaoInicial + 60);
}

void TDAZaECFICash::LeituraMemoriaFiscalSerial(TDateTime, TDateTime, std::vector<std::string>& Linhas, bool) {
    LeituraSerial("660", Linhas);
}

void TDAZaECFICash::LeituraMemoriaFiscalSerial(int, int, std::vector<std::string>& Linhas, bool) {
    LeituraSerial("660", Linhas);
}

// ---- identification ----

void TDAZaECFICash::IdentificaOperador(const std::string& Nome) {
    // The name is compared without case or outer blanks, and an operator already registered is not
    // sent again.
    if (UpperCase(Trim(Registro(90))) != UpperCase(Trim(Nome))) EnviaComando("70" + CampoTexto(Nome, 10));
}

}  // namespace vantre
