/*
 * Drives a serial fiscal printer by turning each operation into a short text command and cutting
 * amounts, flags and tables out of fixed positions in the replies. EnviaComando_ECF numbers and
 * frames a command, waits for the acknowledgement byte, then reads the reply and turns its code
 * into an error text. Several methods first ask for the status and choose their command from its
 * day or document digit. The object itself tracks the sequence number, the item number, the sale
 * and payment flags and the amount paid, which is also written to an INI file.
 */
#include "ecf/drivers/yanco/DAZaECFYanco.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "base/DateTime.h"
#include "base/Format.h"
#include "base/IniFile.h"
#include "base/ProgramFolder.h"
#include "base/Rounding.h"
#include "base/Text.h"
#include "devices/DAZaDevice.h"
#include "devices/SerialPort.h"
#include "ecf/DAZaECFKit.h"
#include "ecf/DAZaECFTempo.h"
#include "ecf/componente/DAZaECFModelos.h"

namespace vantre {

namespace {

// The printer's error codes and their texts; "10" (out of paper) goes to the paper handling.
struct TextoCodigoYanco {
    const char* Codigo;
    const char* Texto;
};
// Searched from the top by TextoErroYanco. "EE" is not read from a reply: EnviaComando_ECF sets it
// when the reply does not begin with the sent STX and sequence number.
constexpr TextoCodigoYanco kErrosYanco[] = {
    {"10", "Fim de Papel"},
    {"31", "Função não permitida após totalização"},
    {"32", "Função não permitida sem totalização"},
    {"34", "Situação tributária inválida"},
    {"35", "Campo numérico inválido"},
    {"36", "Números não permitidos neste campo"},
    {"37", "Mensagem inválida"},
    {"38", "Tamanho Máximo do Valor Inválido"},
    {"39", "Campo deve conter, no mínimo, um caractere"},
    {"40", "Função inexistente"},
    {"41", "Função não permitida sem inicio de operação Fiscal"},
    {"42", "Função não permitida sem início de operação Não Fiscal"},
    {"43", "Função não permitida durante operação Fiscal ou Não Fiscal"},
    {"44", "Função não permitida sem início do Dia"},
    {"45", "Função não permitida sem status de intervenção ou durante operação Fiscal ou Não-Fiscal"},
    {"46", "Função não permitida com status de intervenção"},
    {"47", "Função não permitida após o Início do Dia"},
    {"48", "Não são permitidos mais comentários"},
    {"49", "Não é permitido o Inicio do Dia após Redução Z"},
    {"50", "Necessita Redução Z"},
    {"51", "Hora / Data inválida"},
    {"52", "Data menor que a da Memória Fiscal"},
    {"53", "Última função não permite a execução deste comando"},
    {"54", "Cupom aberto mas não finalizado"},
    {"55", "Função não permitida sem abertura de Relatório X ou Z"},
    {"56", "É permitido apenas quatro validações"},
    {"57", "Tempo esgotado para este comando"},
    {"62", "Memória Fiscal Esgotada"},
    {"63", "Memória fiscal não disponível ou erro de leitura/gravação"},
    {"64", "Equipamento necessita Intervenção Técnica"},
    {"65", "Palavra de uso exclusivo do firmware fiscal"},
    {"67", "Leitura da Memória Fiscal chegou ao fim"},
    {"68", "Memória Fiscal não está esgotada"},
    {"69", "Impressora de cheque não está pronta"},
    {"70", "Impossível cancelar item"},
    {"71", "Excedido limite de cupons não fiscais vinculados"},
    {"EE", "Retorno da Impressora inválido."},
};

constexpr int kLeituraACKYancoMs = 1500;  // each read of the acknowledgement
// Caps the wait for the acknowledgement alone, so a longer time-out meant for a slow print does
// not delay noticing a silent printer.
constexpr int kMaiorEsperaACKYanco = 5;   // seconds
constexpr int kColunasLinhaYanco = 46;    // a line of a report or a linked voucher
const char kSecaoINIYanco[] = "Variaveis";
const char kChaveINIYanco[] = "TotalPago";

// A day in "dd?mm?yy" form (any separators) from position `inicio` (0-based).
TDateTime LeDataYanco(const std::string& texto, size_t inicio, bool comSeparador) {
    // Distance between the starts of two fields. TrechoResposta counts from 1 with both ends
    // included, hence the +1 and +2: "25/12/24" from 0 is read at 1-2, 4-5 and 7-8, while "251224"
    // is read at 1-2, 3-4 and 5-6.
    const size_t passo = comSeparador ? 3 : 2;
    const int dia = int(LeCampoInteiro(TrechoResposta(texto, int(inicio) + 1, int(inicio) + 2)));
    const int mes = int(LeCampoInteiro(TrechoResposta(texto, int(inicio + passo) + 1, int(inicio + passo) + 2)));
    const int ano = int(LeCampoInteiro(TrechoResposta(texto, int(inicio + 2 * passo) + 1, int(inicio + 2 * passo) + 2)));
    TDateTime d;
    // The two-digit year is taken as 20yy, so 24 gives 2024. A day or month that makes no date
    // raises an error instead of returning a made-up day.
    if (!TryEncodeDate(2000 + ano, mes, dia, d))
        throw EDAZaECFSemResposta("Data inválida retornada pela Impressora Yanco: " + texto);
    return d;
}

}  // namespace

void RegistraDriversYanco() { DefineConstrutorECF(ecfYanco, &CriaDriverECF<TDAZaECFYanco>); }

// ---- construction ----

TDAZaECFYanco::TDAZaECFYanco(TDAZaECFDono* AOwner) : TDAZaECFClass(AOwner) {
    fpModeloStr = "Yanco";
    fpRFDID = "YA";
    // The driver can be built without a device; Ativar is where a missing one is refused.
    if (fpDevice) {
        fpDevice->SetHandShake(hsRTS_CTS);
        fpDevice->SetHardFlow(true);
    }
    fsININame = ProgramFolder::File("DAZaECFYanco.ini");
    // An unreadable file must not stop the driver from being created, so the failure is logged and
    // the amount paid starts at 0.
    try {
        fsTotalPago = TMemIniFile(fsININame).ReadFloat(kSecaoINIYanco, kChaveINIYanco, 0);
    } catch (const Exception& e) {
        GravaLog(ToCodePage("   Não foi possível ler " + fsININame + ": " + e.Message(), "CP1252"));
        fsTotalPago = 0;
    }
}

TDAZaECFYanco::~TDAZaECFYanco() = default;

// ---- the protocol ----

std::string TDAZaECFYanco::MontaFrame(const std::string& cmd) {
    if (cmd.empty()) return {};
    // Wraps from 9999 to 1, which keeps the number within its four digits and never sends 0000.
    // The empty command has already returned, so it uses up no number.
    fsSEQ = fsSEQ >= 9999 ? 1 : fsSEQ + 1;
    std::string q(1, kSTX);
    q += CampoNumerico(fsSEQ, 4);
    q += cmd;
    q += kETX;
    // The sum is taken over STX, number, command and ETX, so it has to be appended last. "1F" and
    // four characters make a frame of 14 bytes: 1 + 4 + 6 + 1 + 2.
    q += Soma16Bytes(q, true);
    return q;
}

std::string TDAZaECFYanco::TextoErroYanco(const std::string& Codigo) {
    if (Codigo == "00") return {};
    for (const TextoCodigoYanco& t : kErrosYanco)
        if (Codigo == t.Codigo) return t.Texto;
    // An unlisted code still gets a text, for example "99" gives "Erro Código (99)". The caller
    // takes an empty text as success, so an unknown code must not return one.
    return "Erro Código (" + Codigo + ")";
}

std::string TDAZaECFYanco::EnviaComando_ECF(const std::string& cmd) {
    fpComandoEnviado.clear();
    fpRespostaComando.clear();
    // Built once, before the loop: a retry sends the same bytes with the same sequence number, and
    // the reply is later matched against that number.
    const std::string quadro = MontaFrame(cmd);
    if (quadro.empty() || !fpDevice) return {};
    TSerialPort& porta = fpDevice->Serial();
    porta.DeadlockTimeout = 2000;
    fpDevice->Limpar();

    const int espera = std::min(TimeOut(), kMaiorEsperaACKYanco);
    for (;;) {
        if (!TransmiteComando(quadro)) continue;
        unsigned char ack = 0;
        // The wait ends on the first non-zero byte, at the time limit or when the reads run out.
        // For 5 seconds that is (5000 + 1499) / 1500 = 4 reads. A read that throws counts as no
        // byte.
        const TDateTime limite = SomaSegundos(Agora(), espera);
        // Bounded by the count of reads too, so a clock that stands still cannot hold the wait.
        for (int leituras = (espera * 1000 + kLeituraACKYancoMs - 1) / kLeituraACKYancoMs; ack == 0 && leituras > 0; --leituras) {
            try {
                ack = porta.RecvByte(kLeituraACKYancoMs);
            } catch (const Exception&) {
                ack = 0;
            }
            if (Agora() > limite) break;
        }
        GravaLog("                RX <- ACK = " + IntToStr(ack));
        // DC4 alone leads on to the reply. NAK, another byte or silence (0) goes to the question
        // below, where a refusal throws and consent sends the frame again.
        if (ack == uint8_t(kDC4)) break;
        const std::string erro = TextoFalhaACK(ModeloStr(), ack, false);
        try {
            // Failing to clear the line here is ignored, so that the acknowledgement error is the
            // one shown.
            fpDevice->Limpar();
        } catch (const Exception&) {
        }
        if (!PerguntaRetentarACK(erro + "\r\n")) throw EDAZaECFSemResposta(erro);
    }

    fpComandoEnviado = quadro;
    LeResposta();

    // Only the sequence number tells another command's reply; a check sum other than the sum of
    // the reply's bytes is logged, never refused.
    const std::string& r = fpRespostaComando;
    // The data starts after STX, four digits and two more bytes, and ends before ETX and the two
    // sum bytes, which makes 10 bytes of envelope. A 12-byte reply therefore holds exactly two
    // characters, read as a code below; other lengths count as success.
    const std::string dados = r.size() > 10 ? r.substr(7, r.size() - 10) : std::string();
    std::string codigo = "00";
    // Tested before the data, so a code that belongs to another command's reply is not taken as
    // the answer to this one.
    if (r.size() < 5 || r.compare(0, 5, quadro, 0, 5) != 0)
        codigo = "EE";
    else if (dados.size() == 2)
        codigo = dados;
    if (r.size() > 10 && r.substr(r.size() - 2) != Soma16Bytes(std::string_view(r).substr(0, r.size() - 2), true))
        GravaLog(ToCodePage("   Soma de verificação da resposta diferente da calculada", "CP1252"));
    const std::string texto = TextoErroYanco(codigo);
    if (!texto.empty()) {
        // The second argument singles out code "10", so that out of paper is handled apart from
        // the other errors.
        ErroRetornadoImpressora(texto, codigo == "10", "\n");
        return dados;
    }
    PausaAposComando();
    return dados;
}

bool TDAZaECFYanco::VerificaFimLeitura(std::string& Retorno, TDateTime&) {
    // ETX is looked for third from the end because the two sum bytes follow it. More than 10 bytes
    // means at least one character of data has arrived.
    return Retorno.size() > 10 && Retorno[Retorno.size() - 3] == kETX;
}

// ---- activation ----

void TDAZaECFYanco::Ativar() {
    if (!fpDevice || !fpDevice->IsSerialPort())
        throw EDAZaECFErro("Esse modelo de impressora requer\nPorta Serial:  (COM1, COM2, COM3, ...)");
    fpDevice->SetHandShake(hsRTS_CTS);
    TDAZaECFClass::Ativar();  // the facts cache (version, number, CRO, CRZ) is emptied here
    try {
        // A probe of the link: the printer is expected to send back the text that follows "1F".
        // Whatever is thrown from here on closes the driver again before the error goes up, so a
        // failed start does not leave it active.
        if (EnviaComando("1FDAZA") != "DAZA") ErroInicializacao();
    } catch (...) {
        Desativar();
        throw;
    }
}

// ---- the amount paid ----

void TDAZaECFYanco::GravaTotalPago(double Valor) {
    // Adds up the payments of a coupon: 10.00 and then 5.50 give 15.50, and a call with 0 starts
    // over.
    const double novo = Valor != 0 ? fsTotalPago + Valor : 0;
    TIniFile ini(fsININame);
    // The file is written before the field changes, so if the write throws, the amount in memory
    // stays as it was.
    ini.WriteFloat(kSecaoINIYanco, kChaveINIYanco, novo);
    fsTotalPago = novo;
}

// ---- read accessors ----

double TDAZaECFYanco::Valor(const std::string& cmd) { return LeCampoValor(EnviaComando(cmd)); }

// Not cached: each caller makes its own exchange, because the digits change with what the printer
// is doing. Positions used elsewhere are 3 (day), 7 (drawer), 9 (paper), 11 (document) and 45-50
// (date of the movement).
std::string TDAZaECFYanco::Status() { return EnviaComando("25"); }

TDateTime TDAZaECFYanco::DataHora() {
    const std::string d = EnviaComando("34071");
    const size_t barra = d.find('/');
    // The day is the two characters before the first slash, so text in front of the date is
    // skipped: a slash at index 5 makes the date start at 3. With no slash the date is read from
    // the start.
    const size_t inicio = barra == std::string::npos || barra < 3 ? 0 : barra - 2;
    const TDateTime data = LeDataYanco(d, inicio, true);
    const std::string h = EnviaComando("34070");
    const size_t dp = h.find(':');
    const int hora = int(LeCampoInteiro(h.substr(0, dp)));
    const int minuto = dp == std::string::npos ? 0 : int(LeCampoInteiro(TrechoResposta(h, int(dp) + 2, int(dp) + 3)));
    // Hours and minutes become a fraction of a day: 14:30 is 870 / 1440. Clamping keeps an odd
    // reply within the same day. Seconds are not read.
    return data + (std::clamp(hora, 0, 23) * 60 + std::clamp(minuto, 0, 59)) / 1440.0;
}

std::string TDAZaECFYanco::NumCupom() { return EnviaComando("34077"); }
std::string TDAZaECFYanco::NumECF() {
    // Goes through the facts cache, which Ativar empties, so repeated calls need not ask the
    // printer again. NumVersao, NumCRO and NumCRZ do the same.
    return FatoECF("NumECF", [this] { return EnviaComando("34076"); });
}
std::string TDAZaECFYanco::NumSerie() { return TrechoResposta(EnviaComando("2D0"), 8, 17); }
std::string TDAZaECFYanco::NumVersao() {
    return FatoECF("NumVersao", [this] { return TrechoResposta(EnviaComando("2D0"), 18, 19); });
}
double TDAZaECFYanco::Subtotal() { return Valor("34072"); }
double TDAZaECFYanco::TotalPago() { return fsTotalPago; }
// The first two characters of the trimmed register are dropped, and IE does the same with its own.
std::string TDAZaECFYanco::CNPJ() { return Trim(TrechoResposta(Trim(EnviaComando("34073")), 3, INT_MAX)); }
std::string TDAZaECFYanco::IE() { return Trim(TrechoResposta(Trim(EnviaComando("34074")), 3, INT_MAX)); }
TDateTime TDAZaECFYanco::DataMovimento() { return LeDataYanco(TrechoResposta(Status(), 45, 50), 0, false); }
double TDAZaECFYanco::GrandeTotal() { return Valor("34001"); }
std::string TDAZaECFYanco::NumCRO() {
    return FatoECF("NumCRO", [this] { return TrechoResposta(EnviaComando("2E"), 750, 753); });
}
std::string TDAZaECFYanco::NumCRZ() {
    return FatoECF("NumCRZ", [this] { return TrechoResposta(EnviaComando("2E"), 755, 758); });
}
double TDAZaECFYanco::VendaBruta() { return Valor("34003"); }
// Two registers make up this total; rounding to 2 places removes the residue that adding binary
// fractions can leave.
double TDAZaECFYanco::TotalAcrescimos() { return RoundHalfEven(Valor("34004") + Valor("34005"), 2); }
double TDAZaECFYanco::TotalCancelamentos() { return LeCampoValor(TrechoResposta(EnviaComando("34008"), 4, INT_MAX)); }
double TDAZaECFYanco::TotalDescontos() { return RoundHalfEven(Valor("34006") + Valor("34007"), 2); }
double TDAZaECFYanco::TotalSubstituicaoTributaria() { return Valor("34067"); }
double TDAZaECFYanco::TotalNaoTributado() { return Valor("34069"); }
double TDAZaECFYanco::TotalIsencao() { return Valor("34068"); }

// Later tests override earlier ones: the day digit gives the base state, the document digit
// replaces it during a coupon, and the driver's own payment flag has the last word. That flag is
// needed because SubtotalizaCupom sends nothing when there is no discount or surcharge, so the
// printer is not told that payment began.
TDAZaECFEstado TDAZaECFYanco::Estado() {
    if (!fpAtivo) return fpEstado = estNaoInicializada;
    fpEstado = estDesconhecido;
    const std::string s = Status();
    const std::string dia = TrechoResposta(s, 3, 3), documento = TrechoResposta(s, 11, 11);
    if (dia == "3")
        fpEstado = estRequerX;
    else if (dia == "4")
        fpEstado = estBloqueada;
    else if (dia == "2")
        fpEstado = estLivre;
    if (documento == "2")
        fpEstado = estVenda;
    else if (documento == "4")
        fpEstado = estPagamento;
    if (fsEmPagamento) fpEstado = estPagamento;
    return fpEstado;
}

bool TDAZaECFYanco::GavetaAberta() { return TrechoResposta(Status(), 7, 7) == "0"; }
bool TDAZaECFYanco::PoucoPapel() { return TrechoResposta(Status(), 9, 9) == "1"; }
bool TDAZaECFYanco::HorarioVerao() {
    const std::string h = EnviaComando("34070");
    // The same register gives DataHora its time; a trailing "V" marks daylight saving.
    return !h.empty() && h.back() == 'V';
}
bool TDAZaECFYanco::ChequePronto() { return false; }

// ---- tables ----

void TDAZaECFYanco::CarregaAliquotas() {
    TDAZaECFClass::CarregaAliquotas();
    CarregaTabela(fpAliquotas, [this](TDAZaECFAliquotas& lista) {
        const std::string d = TrechoResposta(EnviaComando("2E"), 1, 80);
        for (int i = 1; i <= 13; ++i) {
            // Each of the 13 slots takes five characters, of which the first is skipped: slot 1 is
            // read at 2-5 and slot 13 at 62-65.
            const double v = LeCampoValor(TrechoResposta(d, 5 * i - 3, 5 * i));
            if (v <= 0) continue;
            TDAZaECFAliquota& a = lista.New();
            // The index is the slot number in the printer, not the place in the list, since empty
            // slots are left out: with slot 2 empty, the second entry gets "03".
            a.Indice = CampoNumerico(i, 2);
            a.Aliquota = v;
        }
    });
}

void TDAZaECFYanco::LerTotaisAliquota() {
    if (!fpAliquotas) CarregaAliquotas();
    for (int k = 0; k < fpAliquotas->Count(); ++k)
        (*fpAliquotas)[k].Total = Valor("34" + CampoNumerico(k + 54, 3));
}

TDAZaECFAliquota* TDAZaECFYanco::AchaICMSAliquota(std::string& AliquotaICMS) {
    const char primeiro = AliquotaICMS.empty() ? '\0' : AliquotaICMS[0];
    switch (primeiro) {
        case 'F': AliquotaICMS = "14"; return nullptr;
        case 'I': AliquotaICMS = "15"; return nullptr;
        case 'N': AliquotaICMS = "16"; return nullptr;
        case 'T': {
            std::string indice = TrechoResposta(AliquotaICMS, 2, 3);
            if (indice.size() < 2) indice.insert(0, 2 - indice.size(), '0');
            AliquotaICMS = indice;
            return nullptr;
        }
        default: return TDAZaECFClass::AchaICMSAliquota(AliquotaICMS);
    }
}

void TDAZaECFYanco::CarregaFormasPagamento() {
    TDAZaECFClass::CarregaFormasPagamento();
    CarregaTabela(fpFormasPagamentos, [this](TDAZaECFFormasPagamento& lista) {
        // The names start at position 98 of the same "2E" reply that holds the rates, in 30 slots
        // of 15 characters: 1-15, 16-30 and so on. Blank or "---" slots are skipped, and the index
        // stays the slot number, as for the rates.
        const std::string d = TrechoResposta(EnviaComando("2E"), 98, INT_MAX);
        for (int i = 1; i <= 30; ++i) {
            const std::string campo = Trim(TrechoResposta(d, 15 * i - 14, 15 * i));
            if (campo.empty() || campo == "---") continue;
            TDAZaECFFormaPagamento& f = lista.New();
            f.Indice = CampoNumerico(i, 2);
            f.Descricao = DecodificarPaginaDeCodigoECF(campo);
        }
    });
}

// ---- coupon ----

void TDAZaECFYanco::AbreCupom() {
    EnviaComando("130", 40);
    // Set only after the command, so if opening throws, the item count and the sale flag keep
    // their values.
    fsNumItem = 1;
    fsEmVenda = true;
}

void TDAZaECFYanco::VendeItem(const std::string& Codigo, const std::string& Descricao, const std::string& AliquotaECF,
                              double Qtd, double ValorUnitario, double ValorDescontoAcrescimo, const std::string&,
                              const std::string& TipoDescontoAcrescimo, const std::string& DescontoAcrescimo, int) {
    if (Qtd > 9999) throw EDAZaECFCMDInvalido("Quantidade deve ser inferior a 9999.");
    // The discount's field is made with the item's, so that one that does not fit stops both.
    const bool desconto = !DescontoAcrescimo.empty() && std::toupper(static_cast<unsigned char>(DescontoAcrescimo[0])) == 'D';
    // Both forms have 17 characters: 12 for an amount, 4 for a percentage and a kind digit. A 10%
    // discount is twelve zeros, "1000" and "1"; a surcharge of 1.50 is "000000001500", "0000" and
    // "2". Anything not starting with D or d counts as a surcharge, and a value of 0 or less sends
    // nothing.
    std::string descontoAcrescimo;
    if (ValorDescontoAcrescimo > 0)
        descontoAcrescimo =
            TipoDescontoAcrescimo == "%"
                ? std::string(12, '0') + CampoValor(ValorDescontoAcrescimo, 2, 4, kCampoDescontoAcrescimoItem) +
                      (desconto ? "1" : "3")
                : CampoValor(ValorDescontoAcrescimo, 3, 12, kCampoDescontoAcrescimoItem) + "0000" +
                      (desconto ? "0" : "2");
    // Price, quantity and total all carry three decimals: 1.5 at 2.50 gives "000002500", "0001500"
    // and "000000003750".
    const std::string valores = CampoValor(ValorUnitario, 3, 9, kCampoValorUnitario) +
                                CampoValor(Qtd, 3, 7, kCampoQuantidade) +
                                CampoValor(ValorUnitario * Qtd, 3, 12, kCampoTotalItem);
    if (!fsEmVenda) fsNumItem = 1;
    // The item number and a space take 4 of the 30 characters, which is why the description is cut
    // at 26.
    EnviaComando("14" + CampoTexto(Codigo, 13) +
                     CampoTexto(CampoNumerico(fsNumItem, 3) + " " + Descricao.substr(0, 26), 30) + valores +
                     AliquotaECF + "0",
                 12);
    // Advanced only once the item has gone through, so a sale that throws does not use up a
    // number. It also comes before the discount command, because the item stands even if that one
    // fails.
    ++fsNumItem;
    fsEmVenda = true;
    if (!descontoAcrescimo.empty()) EnviaComando("18" + descontoAcrescimo);
}

void TDAZaECFYanco::SubtotalizaCupom(double DescontoAcrescimo, const std::string&) {
    // A repeated call during payment does nothing; otherwise it would clear the amount already
    // paid.
    if (fsEmPagamento) return;
    // The field carries the size and the last digit the direction, with the same digits as an
    // item's amount: 2 for a surcharge, 0 for a discount. So -5.00 goes as "0000000005000", "0000"
    // and "0".
    if (DescontoAcrescimo != 0)
        EnviaComando("1B" + CampoValor(std::fabs(DescontoAcrescimo), 3, 13, kCampoDescontoAcrescimoSubtotal) + "0000" +
                     (DescontoAcrescimo > 0 ? "2" : "0"));
    fsEmPagamento = true;
    GravaTotalPago(0);
}

void TDAZaECFYanco::EfetuaPagamento(const std::string& CodFormaPagto, double Valor, const std::string&, bool, int) {
    // Sent before the amount is added, so a payment that throws is not counted as paid.
    EnviaComando("15" + CodFormaPagto + CampoValor(Valor, 3, 13, kCampoPagamento), 10);
    // A payment adds its value; one of 0 adds nothing. Setting the amount paid back to 0 would
    // leave the printer's payments standing while the amount left to pay (subtotal less amount
    // paid, which the TEF asks for) grows back to the whole coupon.
    if (Valor != 0) GravaTotalPago(Valor);
    fsEmPagamento = true;
}

void TDAZaECFYanco::FechaCupom(const std::string& Observacao, int) {
    std::string obs = Observacao;
    // Line feeds are removed, not replaced by spaces, so "a" and "b" on two lines become "ab" in
    // the single 168-character field.
    std::erase(obs, '\n');
    EnviaComando("1600" + CampoTexto(obs, 168), 40);
    fsEmVenda = false;
    fsEmPagamento = false;
    GravaTotalPago(0);
    if (fpDevice) fpDevice->Limpar();
}

void TDAZaECFYanco::CancelaCupom(int) {
    EnviaComando(TrechoResposta(Status(), 11, 11) == "1" ? "1E" : "1D", 40);
    fsEmVenda = Estado() == estVenda;
    if (Subtotal() > 0) fsEmPagamento = true;
    if (!fsEmPagamento) GravaTotalPago(0);
}

// The number is the three-digit one that VendeItem puts before the description, counted from 1.
void TDAZaECFYanco::CancelaItemVendido(int NumItem) { EnviaComando("35" + CampoNumerico(NumItem, 3) + std::string(20, ' ')); }

// ---- printer functions ----

void TDAZaECFYanco::AbreGaveta() {
    EnviaComando("26");
    Dorme(100);
}

void TDAZaECFYanco::LeituraX() {
    // Day digit 3, which Estado reports as estRequerX, takes the short command; otherwise the
    // operator's name is sent in 13 characters. AbreRelatorioGerencial makes the same choice, with
    // 0 as third digit and blanks for the name.
    EnviaComando(TrechoResposta(Status(), 3, 3) == "3" ? std::string("121") : "241" + CampoTexto(Operador(), 13), 40);
}

void TDAZaECFYanco::ReducaoZ(TDateTime) { EnviaComando("221" + CampoTexto(Operador(), 13), 40); }

void TDAZaECFYanco::AbreRelatorioGerencial(int) {
    EnviaComando(TrechoResposta(Status(), 3, 3) == "3" ? std::string("120") : "240" + std::string(13, ' '), 40);
}

void TDAZaECFYanco::ImprimeLinhas(const std::string& Cmd, const std::string& Linha) {
    // A line wider than the printer's is carried on to the next lines, never cut: the component
    // hands whole texts to one call (a DAV, a TEF voucher, the line feeds that skip lines), and a
    // cut at the printer's width would print only their start.
    std::vector<std::string> linhas = AjustaLinhas(Linha, kColunasLinhaYanco);
    // An empty text can split into no lines at all; one blank line is added so that the call still
    // prints something.
    if (linhas.empty()) linhas.emplace_back();
    for (const std::string& l : linhas) EnviaComando(Cmd + CampoTexto(l, kColunasLinhaYanco));
}

void TDAZaECFYanco::LinhaRelatorioGerencial(const std::string& Linha, int) { ImprimeLinhas("2A0", Linha); }

void TDAZaECFYanco::AbreCupomVinculado(const std::string&, const std::string& CodFormaPagto, const std::string&, double) {
    // Checked before anything is sent, so an unknown payment form opens no voucher. The code
    // serves only this check and is not part of the command.
    if (!AchaFPGIndice(CodFormaPagto))
        throw EDAZaECFErro("Forma de Pagamento: " + CodFormaPagto + " não foi cadastrada.");
    EnviaComando("132", 40);
}

void TDAZaECFYanco::LinhaCupomVinculado(const std::string& Linha) { ImprimeLinhas("2B0", Linha); }

void TDAZaECFYanco::FechaRelatorio() {
    // Document digit 2, which Estado reads as a sale, needs the coupon's closing command with a
    // blank message, the same as in FechaCupom; otherwise "2C" closes the report.
    EnviaComando(TrechoResposta(Status(), 11, 11) == "2" ? "1600" + std::string(168, ' ') : std::string("2C"), 40);
}

void TDAZaECFYanco::CancelaImpressaoCheque() {}

// Switches to the opposite of what the printer reports: "080" turns daylight saving off and "081"
// turns it on. The overload below takes the wanted state and switches only when it differs, so
// repeating it changes nothing.
void TDAZaECFYanco::MudaHorarioVerao() { EnviaComando(HorarioVerao() ? "080" : "081"); }

void TDAZaECFYanco::MudaHorarioVerao(bool EHorarioVerao) {
    if (EHorarioVerao != HorarioVerao()) MudaHorarioVerao();
}

// ---- fiscal memory ----

void TDAZaECFYanco::LeituraMemoriaFiscal(TDateTime DataInicial, TDateTime DataFinal, bool) {
    const int dias = int(std::floor(DataFinal.Value) - std::floor(DataInicial.Value));
    // Both range commands share one layout: two dates, two four-digit reductions and a final
    // digit, 0 to select by date and 1 by reduction. The unused pair is filled with zeros. The
    // time allowed grows by a second for each day: the 1st to the 31st gives 30 + 10 = 40.
    EnviaComando("28" + FormatDateTime("ddmmyy", DataInicial) + FormatDateTime("ddmmyy", DataFinal) + "00000000" + "0",
                 dias + 10);
}

void TDAZaECFYanco::LeituraMemoriaFiscal(int ReducaoInicial, int ReducaoFinal, bool) {
    EnviaComando("28" + std::string(12, '0') + CampoNumerico(ReducaoInicial, 4) + CampoNumerico(ReducaoFinal, 4) + "1",
                 ReducaoFinal - ReducaoInicial + 10);
}

void TDAZaECFYanco::LeituraMemoriaFiscalSerial(int ReducaoInicial, int ReducaoFinal, std::vector<std::string>& Linhas,
                                               bool) {
    // Emptied first, so a failed reading does not leave the caller with lines from an earlier one.
    Linhas.clear();
    // One extra second for every five reductions, in whole numbers: 10 to 60 adds 10 seconds, and
    // a span under five adds none.
    const std::string d = EnviaComando("2F", TimeOut() + (ReducaoFinal - ReducaoInicial) / 5);
    // With INT_MAX as the width no line is too long to keep whole, so the text is split only at
    // its own line breaks.
    Linhas = AjustaLinhas(d, INT_MAX);
}

// ---- identification ----

void TDAZaECFYanco::IdentificaOperador(const std::string& Nome) { EnviaComando("11" + CampoTexto(Nome, 13)); }

}  // namespace vantre
