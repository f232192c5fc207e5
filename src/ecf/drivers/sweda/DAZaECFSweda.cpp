// The older Sweda printers: activation, generations, the reply's classification, the end of
// printing, the printer's state, registers and tables.
#include "ecf/drivers/sweda/DAZaECFSweda.h"

#include <algorithm>
#include <cmath>

#include "base/Format.h"
#include "base/Rounding.h"
#include "base/Text.h"
#include "devices/DAZaDevice.h"
#include "devices/SerialPort.h"
#include "ecf/DAZaECFTempo.h"
#include "ecf/componente/DAZaECFModelos.h"
#include "ecf/drivers/sweda/DAZaECFQuattro.h"
#include "ecf/drivers/sweda/DAZaECFSwedaSTX.h"

namespace vantre {

namespace {

using T = TDAZaECFSwedaTexto;

// Amount fields in the registers go through this one wrapper, so every caller hands LeCampoValor
// the same two trailing arguments. Percentages and the table totals further down call LeCampoValor
// directly, without them.
double ValorSweda(const std::string& campo) { return LeCampoValor(campo, 2, 2); }

}  // namespace

// Binds the three printer models to factories built from the same template. A model can be created
// through this table once this function has run, so it has to be called before a driver is asked
// for.
void RegistraDriversSweda() {
    DefineConstrutorECF(ecfSweda, &CriaDriverECF<TDAZaECFSweda>);
    DefineConstrutorECF(ecfQuattro, &CriaDriverECF<TDAZaECFQuattro>);
    DefineConstrutorECF(ecfSwedaSTX, &CriaDriverECF<TDAZaECFSwedaSTX>);
}

// ---- construction ----

TDAZaECFSweda::TDAZaECFSweda(TDAZaECFDono* AOwner) : TDAZaECFSwedaTexto(AOwner) {
    fpModeloStr = "Sweda";
    fpRFDID = "SW";
}

std::string TDAZaECFSweda::SubModeloSweda(char letra) {
    static const char* const nomes[] = {"7000-III",          "7000-I / 9000-I",   "7000-II / 9000-IIE",
                                        "7000-IE / 9000-IE", "7000-IEE / 9000-II", "9000-IIIE",
                                        "ST1000",            "ST100",              "ST200",
                                        "ST120"};
    if (letra >= 'A' && letra <= 'J') return nomes[letra - 'A'];
    return "???";
}

// Derives the generation from the model letter and ten times the version. For letters 'A' to 'E',
// "0.3" gives 3 and swdA, "1.0" gives 10 and swdB with rounding, "1.1" gives 11 and swdB without
// rounding, and anything higher gives swdC. `arredonda` is written just for values up to 11 of
// those letters; in the other cases the caller's value stays, so it must be initialised
// beforehand.
TDAZaECFSwedaVersao TDAZaECFSweda::GeracaoSweda(char letra, const std::string& versao, bool& arredonda) {
    std::string v = Trim(versao);
    // "1.A" is not a number and would otherwise end as zero, which means no generation at all. It
    // is treated as "1.0".
    if (v == "1.A") v = "1.0";
    double n = 0;
    if (!TryStrToFloat(StringReplaceAll(v, ".", ","), n)) n = 0;
    // Rounding to the nearest integer matters because a decimal such as 1.1 has no exact binary
    // form, and the comparisons below need exactly 10 or 11.
    const int V = int(std::lround(n * 10));
    if (V == 0 || letra == ' ') return swdNenhum;
    if (letra >= 'A' && letra <= 'E') {
        if (V <= 9) {
            arredonda = true;
            return swdA;
        }
        if (V == 10) {
            arredonda = true;
            return swdB;
        }
        if (V == 11) {
            arredonda = false;
            return swdB;
        }
        return swdC;
    }
    if (letra == 'F') return swdD;
    if (letra > 'F') return swdST;
    return swdNenhum;
}

// Works out the generation once and keeps it. The result is stored only after a successful
// classification, so a failed attempt returns swdNenhum and the next call queries the printer
// again. Many methods call this first to choose registers and field positions, so the first call
// may cause traffic on the port.
TDAZaECFSwedaVersao TDAZaECFSweda::VersaoSweda() {
    if (fsVersaoSweda != swdNenhum) return fsVersaoSweda;
    fpModeloStr = "Sweda";
    fsArredonda = false;
    fpMFD = false;
    fpTermica = false;
    // This call has a side effect the next line depends on: NumVersao also fills fsModeloSweda,
    // the letter used for both the submodel name and the generation.
    const std::string versao = NumVersao();
    if (versao.empty() || fsModeloSweda == ' ') return swdNenhum;
    fsSubModeloECF = SubModeloSweda(fsModeloSweda);
    fpModeloStr = "Sweda " + Trim(fsSubModeloECF);
    const TDAZaECFSwedaVersao g = GeracaoSweda(fsModeloSweda, versao, fsArredonda);
    if (g == swdNenhum) return g;
    // Indexed directly by the generation, so the entries must keep the order of the enumeration,
    // from swdNenhum to swdST. The range comparisons elsewhere, such as g >= swdB && g <= swdD,
    // rely on that order too.
    static const char* const sufixos[] = {"", " (A)", " (B)", " (C)", " (D)", " (ST)"};
    fpModeloStr += sufixos[g];
    fsVersaoSweda = g;
    if (g == swdST) {
        fpMFD = true;
        fpTermica = true;
        // ST printers give their version in register 27H, which replaces the one NumVersao had
        // taken from 27G. The generation is already fixed here, so the new text does not alter it.
        const std::string r = EnviaComando("27H");
        fsNumVersao = r.compare(0, 3, ".+C") == 0 && LetraSweda(r, 7) == 'H' ? PosSweda(r, 28, 39) : "0.3";
    }
    return fsVersaoSweda;
}

// Gets two facts from two registers: the model letter from position 125 of 271 and the version
// from positions 28 to 30 of 27G. Each is queried only while still unknown. Positions are counted
// from 1, and the letter at position 7 must echo the register asked for, which rejects a reply
// that belongs to another query.
std::string TDAZaECFSweda::NumVersao() {
    if (fsModeloSweda == ' ') {
        const std::string r = EnviaComando("271");
        if (r.compare(0, 3, ".+C") == 0 && LetraSweda(r, 7) == '1') fsModeloSweda = LetraSweda(r, 125);
    }
    if (fsNumVersao.empty()) {
        const std::string r = EnviaComando("27G");
        // A refused or mismatched reply is taken as version "0.3". With model letters 'A' to 'E'
        // that leads GeracaoSweda to generation A; it also keeps the text non-empty, so
        // VersaoSweda can go on.
        fsNumVersao = r.compare(0, 3, ".+C") != 0 || LetraSweda(r, 7) != 'G' ? "0.3" : PosSweda(r, 28, 30);
    }
    return fsNumVersao;
}

// All cached identity is dropped before VersaoSweda runs, because that method returns a stored
// generation without asking the printer, and a different printer may now be on the port. The purge
// comes after the reset and before the first query, so old bytes are not read as its reply. An
// unidentified printer ends in ErroInicializacao.
void TDAZaECFSweda::Ativar() {
    AtivaTexto([this] {
        fsNumVersao.clear();
        fsNumECF.clear();
        fsNumCRO.clear();
        fsSubModeloECF.clear();
        fsModeloSweda = ' ';
        fpModeloStr = "Sweda";
        fsVersaoSweda = swdNenhum;
        fsArredonda = false;
        fsEsperaMinima = TDateTime();
        fpDevice->Serial().Purge();
        if (VersaoSweda() == swdNenhum) ErroInicializacao();
    });
}

// ---- transport ----

void TDAZaECFSweda::AntesDoQuadro() {
    // Starts a minimum wait for a printing command on printers without MFD, which
    // VerificaFimImpressao later honours. It is set only while zero, so further frames do not push
    // the moment forward. Time-outs of 5 or less get no such wait.
    if (AguardaImpressao() && !fpMFD && fsEsperaMinima.IsZero() && TimeOut() > 5) {
        // The wait is a fraction of the time-out, held between 1 and 10 seconds: with a divisor of
        // 5, a time-out of 30 gives 6 seconds, and one of 100 gives 20, cut to 10.
        const int d = std::clamp(TimeOut() / (fsVersaoSweda == swdST ? 10 : 5), 1, 10);
        fsEsperaMinima = SomaSegundos(Agora(), d);
    }
    LinhaEnvio(false);
}

// Completes the pair begun in AntesDoQuadro: LinhaEnvio goes to false before a frame and back to
// true after it.
void TDAZaECFSweda::AposQuadro() { LinhaEnvio(true); }

// Sorts a reply into accepted, refused with a text, or a printer condition to be checked. It is
// handed the letter and previous sequence, so it uses no driver state. `R` is changed in place:
// leading control characters and spaces go, and an empty reply becomes a refusal text. A reply
// that matches no ".-" form keeps the default analysis, without an error.
TDAZaECFSwedaTexto::TDAZaECFSwedaAnalise TDAZaECFSweda::ClassificaRespostaSweda(std::string& R, char letra,
                                                                               const std::string& seqAnterior) {
    size_t i = 0;
    while (i < R.size() && uint8_t(R[i]) < 0x21) ++i;
    R.erase(0, i);
    if (R.empty()) R = ".-0001^TIMEOUT";
    TDAZaECFSwedaAnalise a;
    // The seven-character ".-P00x" form is tested before the general ".-P" one, because its sixth
    // character tells about the exchange itself ('2' not sent, '6' no answer) and not about the
    // printer. Verifique is set even when the character is another one and the text stays empty.
    if (R.compare(0, 5, ".-P00") == 0 && R.size() == 7) {
        const char c = R[5];
        a.Erro = c == '2'   ? "Comando não foi enviado a Impressora."
                 : c == '6' ? "Não foi recebida a resposta da Impressora."
                            : "";
        a.Verifique = true;
    } else if (R.compare(0, 3, ".-P") == 0) {
        // Three status characters sit at positions 4 to 6. On model 'B' the one at position 5 is
        // replaced by a blank, so it cannot raise an error.
        const char s4 = LetraSweda(R, 4), s5 = letra == 'B' ? ' ' : LetraSweda(R, 5), s6 = LetraSweda(R, 6);
        auto algum = [&](char c) { return s4 == c || s5 == c || s6 == c; };
        // The same digit may appear in any of the three positions, and the first match wins: off
        // line, then time-out, then not ready. A reply holding both '1' and '6' is therefore
        // reported as off line.
        if (algum('1')) {
            a.Erro = "Impressora fora de linha\r\n";
            a.Verifique = true;
        } else if (algum('2')) {
            a.Erro = "Time-out de Transmissao\r\n";
            a.Verifique = true;
        } else if (algum('6')) {
            a.Erro = "Impressora não está pronta para aceitar novo comando\r\n";
            a.Verifique = true;
        }
        // Paper is judged apart from the chain above, since a '5' in position 6 can come together
        // with one of the other conditions. The previous sequence goes along for AnalisaPapel to
        // use.
        if (s6 == '5') AnalisaPapel(R, seqAnterior, a);
    } else if (R.compare(0, 2, ".-") == 0) {
        // Cuts the six-character prefix and the last character, leaving the message: ".-0012ABC}"
        // has 10 characters, so 3 are taken from offset 6, giving "ABC". Refusals of 7 characters
        // or fewer carry no message and yield an empty text.
        a.Erro = R.size() > 7 ? R.substr(6, R.size() - 7) : "";
    }
    return a;
}

TDAZaECFSwedaTexto::TDAZaECFSwedaAnalise TDAZaECFSweda::AnalisaResposta(std::string& R) {
    return ClassificaRespostaSweda(R, fsModeloSweda, fsOldSeq);
}

// A refused command prints nothing, so the wait for the end of printing is cancelled as soon as
// the reply begins with ".-". Without this the driver would go on to poll for a print job that was
// not started.
bool TDAZaECFSweda::VerificaFimLeitura(std::string& Retorno, TDateTime&) {
    const bool fim = RespostaCompletaSweda(Retorno);
    if (AguardaImpressao() && Retorno.compare(0, 2, ".-") == 0) SetAguardaImpressao(false);
    return fim;
}

// One polling step: false means the end was not confirmed, true means the printer answered and is
// free. The minimum wait set in AntesDoQuadro is checked first, then the line, and only then is a
// status query sent. The short sleeps keep repeated calls from spinning.
bool TDAZaECFSweda::VerificaFimImpressao(TDateTime& TempoLimite) {
    if (!fsEsperaMinima.IsZero() && Agora() < fsEsperaMinima && !fpMFD) {
        Dorme(100);
        return false;
    }
    if (!EmLinha(1)) {
        Dorme(100);
        return false;
    }
    std::string texto;
    try {
        TSerialPort& porta = fpDevice->Serial();
        porta.Purge();
        LinhaEnvio(false);
        // The frame goes straight to the device and not through EnviaComando, so LinhaEnvio has to
        // be switched around it here. Generation A is asked for register 271, the others for
        // status 23, and the test at the end differs accordingly.
        fpDevice->EnviaString(QuadroSweda(fsVersaoSweda == swdA ? "271" : "23"));
        LinhaEnvio(true);
        int falhas = 0;
        // Collects pieces until the reply is complete. Six empty reads in a row end the loop; a
        // read that throws counts as empty. Each piece received resets that count and moves the
        // caller's deadline forward, so a slow but living printer does not time out.
        while (!RespostaCompletaSweda(texto) && falhas <= 5 && !PrazoRespostaEsgotado()) {
            std::string lido;
            try {
                lido = porta.RecvPacket(200);
            } catch (const Exception&) {
            }
            if (lido.empty()) {
                ++falhas;
            } else {
                texto += lido;
                falhas = 0;
                TempoLimite = SomaSegundos(Agora(), TimeOut());
            }
        }
    } catch (const Exception&) {
    }
    // Exceptions above were swallowed, so an interrupted exchange arrives here as an incomplete
    // text and simply gives false. Generation A counts as finished when positions 14 to 17 hold a
    // number above zero; the others when none of positions 4 to 6 is '6', the not-ready mark used
    // in ClassificaRespostaSweda.
    const bool completa = RespostaCompletaSweda(texto);
    bool fim;
    if (fsVersaoSweda == swdA)
        fim = completa && texto.compare(0, 3, ".+C") == 0 && StrToIntDef(PosSweda(texto, 14, 17), 0) > 0;
    else
        fim = completa && LetraSweda(texto, 4) != '6' && LetraSweda(texto, 5) != '6' && LetraSweda(texto, 6) != '6';
    if (fim) DescartaRecepcao("VerificaFimImpressao");
    return fim;
}

// ---- state ----

int TDAZaECFSweda::PosicaoLetraStatus() { return VersaoSweda() == swdA ? 7 : 10; }

// Reads everything from one status reply, so the fields belong to the same moment. Most are
// located relative to the '!' mark, while the status letter and the document name after it have
// fixed positions that depend on the generation. Without the mark, or when no case matches, the
// state stays estDesconhecido.
TDAZaECFEstado TDAZaECFSweda::Estado() {
    if (!fpAtivo) return fpEstado = estNaoInicializada;
    fpEstado = estDesconhecido;
    const std::string r = EnviaComando("28");
    const size_t e = r.find('!');
    if (e == std::string::npos) return fpEstado;
    // find counts from 0 and the field helpers from 1, hence the added one. The offsets below,
    // before and after the mark, are all relative to this position.
    const int p = int(e) + 1;
    const int pl = PosicaoLetraStatus();
    const char L = char(std::toupper(uint8_t(LetraSweda(r, pl))));
    const std::string O = UpperCase(Trim(PosSweda(r, pl + 1, pl + 8)));
    const char Z = LetraSweda(r, p + 77), X = LetraSweda(r, p + 76);
    const double subtotal = ValorSweda(PosSweda(r, p - 24, p - 13));
    const double aPagar = ValorSweda(PosSweda(r, p + 52, p + 63));
    const double naoFiscal = ValorSweda(PosSweda(r, p + 64, p + 75));
    if (L == 'C' || L == 'E') {
        // With no document open, the order sets the priority: a day already closed ('S') outranks
        // a pending Z reduction, which outranks a pending X reading.
        fpEstado = Z == 'S' ? estBloqueada : Z == 'F' ? estRequerZ : X == 'F' ? estRequerX : estLivre;
    } else if (O == "N.FISCAL") {
        fpEstado = naoFiscal > 0 ? estNaoFiscal : estRelatorio;
    } else if (O == "LEIT. X") {
        // Payment is tested before "VENDAS" because a partly paid coupon may still carry that
        // name. A subtotal of 50.00 with 20.00 left to pay means payment has begun. A non-negative
        // fsTotalPago says the same from the driver's own record.
        fpEstado = estRelatorio;
    } else if (fsTotalPago >= 0 || (subtotal != 0 && aPagar != subtotal)) {
        fpEstado = estPagamento;
    } else if (O == "VENDAS") {
        fpEstado = estVenda;
    }
    return fpEstado;
}

double TDAZaECFSweda::Subtotal() {
    const std::string r = EnviaComando("28");
    const size_t e = r.find('!');
    if (e == std::string::npos) return 0;
    return ValorSweda(PosSweda(r, int(e) + 1 - 24, int(e) + 1 - 13));
}

double TDAZaECFSweda::TotalPago() {
    // A negative fsTotalPago means the driver has no record of its own, and the amount is then
    // derived from the printer: subtotal less what is left to pay, so 50.00 with 20.00 due gives
    // 30.00. This holds only while the status letter is 'P'; otherwise, and for a negative
    // difference, the answer is 0.
    if (fsTotalPago >= 0) return fsTotalPago;
    const std::string r = EnviaComando("28");
    const size_t e = r.find('!');
    if (e == std::string::npos || std::toupper(uint8_t(LetraSweda(r, PosicaoLetraStatus()))) != 'P') return 0;
    const int p = int(e) + 1;
    const double pago =
        RoundHalfEven(ValorSweda(PosSweda(r, p - 24, p - 13)) - ValorSweda(PosSweda(r, p + 52, p + 63)), 2);
    return pago > 0 ? pago : 0;
}

TDateTime TDAZaECFSweda::DataHora() { return DataHoraStatus(EnviaComando("28")); }

bool TDAZaECFSweda::HorarioVerao() {
    const std::string r = EnviaComando("28");
    const size_t e = r.find('!');
    return e != std::string::npos && LetraSweda(r, int(e) + 1 + 11) == 'S';
}

bool TDAZaECFSweda::PoucoPapel() {
    // AnalisaResposta passes fsOldSeq on to the paper analysis. Clearing it first has this query
    // classified without reference to an earlier accepted reply.
    fsOldSeq.clear();
    return LetraSweda(EnviaComando("23"), 6) == '5';
}

bool TDAZaECFSweda::ChequePronto() { return LetraSweda(EnviaComando("23"), 5) == '0'; }

bool TDAZaECFSweda::GavetaAberta() {
    return EnviaComando(fsModeloSweda == 'B' ? "22" : "43").compare(0, 6, ".+G000") == 0;
}

bool TDAZaECFSweda::Arredonda() { return fsArredonda; }

// ---- registers ----

std::string TDAZaECFSweda::NumCupom() {
    std::string r;
    // Up to three attempts with a pause between them, since the register may give nothing usable
    // at first; the result is empty if all fail. The same pattern serves the other document
    // counters below, which differ in register and positions: printers with MFD are read through
    // 27H and the rest through 271.
    for (int i = 0; i < 3 && r.empty(); ++i) {
        r = fpMFD ? ContadorTexto(PosSweda(Registro("27H"), 73, 78), 6)
                  : ContadorTexto(PosSweda(Registro("271"), 14, 17), 6);
        if (r.empty()) Dorme(100);
    }
    return r;
}

std::string TDAZaECFSweda::NumCCF() {
    std::string r;
    for (int i = 0; i < 3 && r.empty(); ++i) {
        r = fpMFD ? ContadorTexto(PosSweda(Registro("27H"), 61, 66), 6)
                  : ContadorTexto(PosSweda(Registro("271"), 121, 124), 6);
        if (r.empty()) Dorme(100);
    }
    return r;
}

std::string TDAZaECFSweda::NumGNF() {
    std::string r;
    for (int i = 0; i < 3 && r.empty(); ++i) {
        r = fpMFD ? ContadorTexto(PosSweda(Registro("27H"), 49, 54), 6)
                  : ContadorTexto(PosSweda(Registro("271"), 117, 120), 6);
        if (r.empty()) Dorme(100);
    }
    return r;
}

std::string TDAZaECFSweda::NumGRG() {
    std::string r;
    for (int i = 0; i < 3 && r.empty(); ++i) {
        // Printers without MFD have no register for this counter here, so the result is empty for
        // them; NumCDC behaves the same way.
        if (fpMFD) r = ContadorTexto(PosSweda(Registro("27H"), 55, 60), 6);
        if (r.empty()) Dorme(100);
    }
    return r;
}

std::string TDAZaECFSweda::NumCDC() {
    std::string r;
    for (int i = 0; i < 3 && r.empty(); ++i) {
        if (fpMFD) r = ContadorTexto(PosSweda(Registro("27H"), 79, 82), 4);
        if (r.empty()) Dorme(100);
    }
    return r;
}

std::string TDAZaECFSweda::NumCRO() {
    // Cached until Ativar clears it. An empty result is not kept as an answer, since the emptiness
    // test makes the next call read the register again. NumECF follows the same rule.
    if (fsNumCRO.empty())
        fsNumCRO = VersaoSweda() > swdA ? ContadorTexto(PosSweda(Registro("27G"), 16, 19), 4)
                                        : ContadorTexto(PosSweda(Registro("279"), 116, 119), 4);
    return fsNumCRO;
}

std::string TDAZaECFSweda::NumECF() {
    if (fsNumECF.empty()) fsNumECF = ContadorTexto(PosSweda(Registro("27F"), 4, 6), 4);
    return fsNumECF;
}

std::string TDAZaECFSweda::NumCRZ() { return PosSweda(Registro("271"), 41, 44); }

std::string TDAZaECFSweda::NumCOOInicial() {
    const TDAZaECFSwedaVersao g = VersaoSweda();
    if (g == swdA) return PosSweda(Registro("271"), 14, 17);
    if (g >= swdB && g <= swdD) return PosSweda(Registro("27G"), 8, 11);
    return PosSweda(Registro("27H"), 49, 54);
}

int TDAZaECFSweda::NumUltItem() {
    const std::string r = EnviaComando("28");
    // Replies that do not begin ".+0" count as having no item, and the result is 0.
    return r.compare(0, 3, ".+0") == 0 ? StrToInt(Trim(PosSweda(r, 7, 9))) : 0;
}

std::string TDAZaECFSweda::NumReducoesZRestantes() {
    int crz = 0;
    // NumCRZ returns the raw field, so it may be blank or not numeric; it then counts as zero. A
    // counter of "0012" gives 3693 - 12, shown as "3681".
    if (!TryStrToInt(Trim(NumCRZ()), crz)) crz = 0;
    return Format("%4.4d", {3693 - crz});
}

std::string TDAZaECFSweda::NumSerie() {
    const TDAZaECFSwedaVersao g = VersaoSweda();
    if (g == swdST) return Trim(PosSweda(Registro("27H"), 8, 28));
    if (g >= swdB && g <= swdD) return Trim(PosSweda(Registro("273"), 13, 21));
    return Trim(PosSweda(Registro("272"), 8, 18));
}

TDateTime TDAZaECFSweda::DataHoraSB() {
    const std::string r = EnviaComando("29H");
    if (r.find('H') == std::string::npos) return TDateTime();
    // The date starts at 71 with MFD and at 67 without, and takes six characters; hour and minute
    // follow as two digits each, so with MFD they are at 77 to 78 and 79 to 80. A time out of
    // range is dropped and the date returned alone, while an unreadable date gives the zero value.
    const int d = fpMFD ? 71 : 67;
    const TDateTime data = DataTexto(r, d);
    if (data.IsZero()) return data;
    const int h = StrToIntDef(PosSweda(r, d + 6, d + 7), 0), m = StrToIntDef(PosSweda(r, d + 8, d + 9), 0);
    if (h > 23 || m > 59 || h < 0 || m < 0) return data;
    return TDateTime(data.Value + EncodeTime(h, m, 0).Value);
}

std::string TDAZaECFSweda::SubModeloECF() { return fsSubModeloECF; }

namespace {
// The registers of the five users, oldest slot first. The methods below walk all of them without
// stopping, so the last one whose positions 8 to 29 are filled wins.
const char* const kUsuariosSweda[] = {"29H", "29I", "29J", "29K", "29L"};
}

std::string TDAZaECFSweda::CNPJ() {
    std::string r;
    for (const char* u : kUsuariosSweda) {
        const std::string t = Registro(u, ".+T");
        if (!t.empty() && !Trim(PosSweda(t, 8, 29)).empty()) r = PosSweda(t, 8, 29);
    }
    return r;
}

std::string TDAZaECFSweda::IE() {
    std::string r;
    for (const char* u : kUsuariosSweda) {
        const std::string t = Registro(u, ".+T");
        // The user is chosen by the CNPJ field, not by this one, so that CNPJ, IE and IM come from
        // the same user. A blank IE in the chosen register is returned blank and does not fall
        // back to an earlier user. IM works alike.
        if (!t.empty() && !Trim(PosSweda(t, 8, 29)).empty()) r = PosSweda(t, 30, 50);
    }
    return r;
}

std::string TDAZaECFSweda::IM() {
    std::string r;
    for (const char* u : kUsuariosSweda) {
        const std::string t = Registro(u, ".+T");
        if (!t.empty() && !Trim(PosSweda(t, 8, 29)).empty()) r = PosSweda(t, 51, 66);
    }
    return r;
}

std::string TDAZaECFSweda::UsuarioAtual() {
    std::string r;
    for (const char* u : kUsuariosSweda) {
        const std::string t = Registro(u, ".+T");
        if (!t.empty() && !Trim(PosSweda(t, 8, 29)).empty()) {
            const char l = LetraSweda(t, 7);
            // The register letter gives the user's number: 'H' is 1, so 'J' gives 3, written in
            // four digits. A letter outside 'H' to 'L' leaves the number found before it.
            if (l >= 'H' && l <= 'L') r = CampoNumerico(l - 'H' + 1, 4);
        }
    }
    return r;
}

std::string TDAZaECFSweda::Cliche() {
    std::string r;
    std::string t = Registro("291", ".+T");
    // Each line has 40 columns and one character between it and the next is skipped (position 52
    // here). A register that does not answer just leaves its lines out.
    if (!t.empty()) r += PosSweda(t, 12, 51) + "\r\n" + PosSweda(t, 53, 92) + "\r\n";
    t = Registro("292", ".+T");
    if (!t.empty()) r += PosSweda(t, 9, 48) + "\r\n" + PosSweda(t, 50, 89) + "\r\n";
    t = Registro("293", ".+T");
    if (!t.empty()) r += PosSweda(t, 9, 48);
    return r;
}

double TDAZaECFSweda::TotalAcrescimos() { return ValorSweda(PosSweda(Registro("27F"), 12, 23)); }
double TDAZaECFSweda::TotalAcrescimosISSQN() { return ValorSweda(PosSweda(Registro("27F"), 44, 55)); }
double TDAZaECFSweda::TotalCancelamentosISSQN() { return ValorSweda(PosSweda(Registro("272"), 28, 39)); }
double TDAZaECFSweda::TotalDescontosISSQN() { return ValorSweda(PosSweda(Registro("272"), 44, 55)); }
// This total and the two after it are floored at zero, so a negative result of the field
// conversion is not reported as a total; the ISSQN totals have no such floor.
double TDAZaECFSweda::TotalIsencao() { return std::max(0.0, ValorSweda(PosSweda(Registro("273"), 22, 33))); }
double TDAZaECFSweda::TotalNaoTributado() { return std::max(0.0, ValorSweda(PosSweda(Registro("273"), 34, 45))); }
double TDAZaECFSweda::TotalSubstituicaoTributaria() {
    return std::max(0.0, ValorSweda(PosSweda(Registro("273"), 46, 57)));
}
double TDAZaECFSweda::TotalSubstituicaoTributariaISSQN() { return ValorSweda(PosSweda(Registro("27J"), 8, 19)); }
double TDAZaECFSweda::TotalNaoTributadoISSQN() { return ValorSweda(PosSweda(Registro("27J"), 44, 55)); }
double TDAZaECFSweda::TotalIsencaoISSQN() { return ValorSweda(PosSweda(Registro("27J"), 80, 91)); }
double TDAZaECFSweda::TotalTroco() { return ValorSweda(PosSweda(Registro("277"), 56, 67)); }

// ---- tables ----

void TDAZaECFSweda::CarregaAliquotas() {
    TDAZaECFClass::CarregaAliquotas();
    const bool a = VersaoSweda() == swdA;
    // Each register only when the one before answered; a failure leaves no table.
    std::string t;
    try {
        std::string r = Registro("293", ".+T");
        if (!r.empty()) {
            // The ranges join into 15 equal cells, four, seven and four from the three registers.
            // A cell has 16 characters in generation A and 7 in the others: 49 to 76 is 28, or
            // four cells of 7. Changing one range would shift all cells after it.
            t += a ? PosSweda(r, 49, 112) : PosSweda(r, 49, 76);
            r = Registro("294", ".+T");
            if (!r.empty()) {
                t += a ? PosSweda(r, 8, 119) : PosSweda(r, 8, 56);
                r = Registro("295", ".+T");
                if (!r.empty()) t += a ? PosSweda(r, 8, 71) : PosSweda(r, 8, 35);
            }
        }
    } catch (...) {
        fpAliquotas.reset();
        throw;
    }
    if (a) {
        CarregaAliquotas16(t);
        return;
    }
    CarregaTabela(fpAliquotas, [&](TDAZaECFAliquotas& lista) {
        for (int i = 1; i <= 15; ++i) {
            // A cell is a letter, a two-digit number and four digits of rate; the third one takes
            // characters 15 to 21. Cells with a number of zero or a letter other than 'T' or 'S'
            // are unused and skipped.
            const std::string reg = PosSweda(t, 7 * (i - 1) + 1, 7 * i);
            const char letra = LetraSweda(reg, 1);
            if (StrToIntDef(Trim(PosSweda(reg, 2, 3)), 0) <= 0 || (letra != 'T' && letra != 'S')) continue;
            auto al = std::make_unique<TDAZaECFAliquota>();
            al->Indice = PosSweda(reg, 1, 3);
            al->Aliquota = LeCampoValor(PosSweda(reg, 4, 7));
            al->SetTipo(letra);
            lista.Add(std::move(al));
        }
    });
}

void TDAZaECFSweda::LerTotaisAliquota() {
    if (!fpAliquotas) CarregaAliquotas();
    if (VersaoSweda() == swdA) return;
    // Again 15 cells, one, seven and seven, now of 15 characters each. The first three are passed
    // over and the last twelve are the amount, so for k = 1 it lies at 19 to 30. Generation A
    // returns earlier and its totals are not touched here.
    std::string t = PosSweda(Registro("273"), 94, 108);
    t += PosSweda(Registro("274"), 8, 112);
    t += PosSweda(Registro("275"), 8, 112);
    for (int k = 0; k < fpAliquotas->Count(); ++k)
        (*fpAliquotas)[k].Total = LeCampoValor(PosSweda(t, 15 * k + 4, 15 * k + 15));
}

// Rewrites the caller's rate into the printer's code and, where a table row is needed, looks it
// up. "TT01" is first reduced to "T01" and then rebuilt as "TT01", so both spellings end alike.
// Text that begins with none of the known letters goes to the base search unchanged.
TDAZaECFAliquota* TDAZaECFSweda::AchaICMSAliquota(std::string& A) {
    const std::string dois = A.substr(0, std::min<size_t>(2, A.size()));
    if (dois.size() == 2 && (dois == "TT" || dois == "SS")) A = Trim(PosSweda(A, 2, 6));
    const std::string u = UpperCase(A);
    // The comma assigns the code and returns a null pointer: these codes have no row in the rate
    // table, so null here does not mean failure. The two-letter tests must precede the 'S' branch,
    // which would otherwise turn "SF" into a rate code.
    if (u.compare(0, 2, "SF") == 0) return A = "FS1", nullptr;
    if (u.compare(0, 2, "SN") == 0) return A = "NS1", nullptr;
    if (u.compare(0, 2, "SI") == 0) return A = "IS1", nullptr;
    const char l = u.empty() ? ' ' : u[0];
    if (l == 'F' || l == 'I' || l == 'N') return A = std::string(1, l) + "  ", nullptr;
    if (l == 'S' || l == 'T') {
        std::string n = PosSweda(A, 2, 3);
        // Pads to two characters so the code has a fixed width: "T1" becomes "TT1 ".
        n.resize(2, ' ');
        A = std::string("T") + l + n;
    }
    return TDAZaECFClass::AchaICMSAliquota(A);
}

void TDAZaECFSweda::ProgramaAliquota(double Aliquota, char Tipo, const std::string& Posicao) {
    ProgramaAliquotaSweda(Aliquota, char(std::toupper(uint8_t(Tipo))), Posicao);
}

void TDAZaECFSweda::CarregaFormasPagamento() {
    const TDAZaECFSwedaVersao g = VersaoSweda();
    std::string t;
    if (g == swdD || g == swdST) {
        // The four ranges hold 3, 7, 6 and 4 entries of 16 characters, 20 in all, each a flag and
        // a 15-character description. Reading stops at the first register that does not answer,
        // since later entries would otherwise move into earlier positions.
        const std::pair<const char*, std::pair<int, int>> regs[] = {
            {"295", {36, 83}}, {"296", {8, 119}}, {"29Q", {8, 103}}, {"29R", {8, 71}}};
        for (const auto& [cmd, faixa] : regs) {
            const std::string r = Registro(cmd, ".+T");
            if (r.empty()) break;
            t += PosSweda(r, faixa.first, faixa.second);
        }
    } else {
        auto flag = [](const std::string& r, int p) {
            const char c = LetraSweda(r, p);
            // A reply too short to contain the flag counts as 'S', so the payment form is taken as
            // allowing linked coupons.
            return std::string(1, size_t(p) <= r.size() ? c : 'S');
        };
        const std::string r5 = Registro("295", ".+T");
        if (!r5.empty()) {
            const int s = g == swdA ? 72 : 36;
            // Here descriptions and flags are stored apart, so each pair is joined into the
            // 16-character layout of the newer printers and one parser below serves both. In
            // register 296 the seven descriptions fill 8 to 112 and their flags 113 to 119.
            for (int k = 0; k < 3; ++k) t += flag(r5, 81 + k) + CampoTexto(PosSweda(r5, s + 15 * k, s + 15 * k + 14), 15);
            const std::string r6 = Registro("296", ".+T");
            if (!r6.empty())
                for (int k = 0; k < 7; ++k) t += flag(r6, 113 + k) + CampoTexto(PosSweda(r6, 8 + 15 * k, 22 + 15 * k), 15);
        }
    }
    CarregaTabela(fpFormasPagamentos, [&](TDAZaECFFormasPagamento& lista) {
        for (int i = 1; i <= 20; ++i) {
            const std::string reg = TrimRight(PosSweda(t, 16 * (i - 1) + 1, 16 * i));
            const std::string desc = PosSweda(reg, 2, 16);
            // The first empty description ends the table, so the indices stay consecutive from 01.
            if (desc.empty()) break;
            TDAZaECFFormaPagamento& f = lista.New();
            f.Indice = CampoNumerico(i, 2);
            f.Descricao = desc;
            f.PermiteVinculado = LetraSweda(reg, 1) != 'N';
        }
    });
}

void TDAZaECFSweda::LerTotaisFormaPagamento() {
    if (VersaoSweda() == swdA) return;
    if (!fpFormasPagamentos) CarregaFormasPagamento();
    std::string t = PosSweda(Registro("276"), 8, 119) + PosSweda(Registro("277"), 8, 55);
    if (fsVersaoSweda == swdST) {
        const std::string l = PosSweda(Registro("27L"), 8, 127);
        // Register 27L holds ten bare amounts of 12 digits. The four zeros in front bring them to
        // the 16-character cell of the other registers, so one formula reads them all: for k = 1
        // the amount is at 21 to 32.
        for (int k = 0; k < 10; ++k) t += "0000" + PosSweda(l, 12 * k + 1, 12 * k + 12);
    }
    for (int k = 0; k < fpFormasPagamentos->Count(); ++k)
        (*fpFormasPagamentos)[k].Total = LeCampoValor(PosSweda(t, 16 * k + 5, 16 * k + 16));
}

void TDAZaECFSweda::ProgramaFormaPagamento(std::string& Descricao, bool PermiteVinculado, const std::string& Posicao) {
    const TDAZaECFSwedaVersao g = VersaoSweda();
    const bool permite = g >= swdD ? PermiteVinculado : true;
    // The flag character exists from generation C on, and the caller's choice is honoured from D
    // on; before that the form is recorded as allowing linked coupons.
    const std::string entrada = (g >= swdC ? std::string(permite ? "S" : "N") : std::string()) + CampoTexto(Descricao, 15);
    if (g == swdST) {
        EnviaComando("39" + entrada);
    } else {
        // The list is read again before the table is composed, so that entries programmed
        // meanwhile are not lost when generations C and D get the whole table back.
        CarregaFormasPagamento();
        std::string tabela;
        if (g >= swdC)
            for (int i = 0; i < fpFormasPagamentos->Count(); ++i) {
                const TDAZaECFFormaPagamento& f = (*fpFormasPagamentos)[i];
                tabela += std::string(f.PermiteVinculado ? "S" : "N") + CampoTexto(f.Descricao, 15);
            }
        const int largura = g >= swdC ? 16 : 15;
        // A position from 1 to 10 inserts the entry and moves the later ones along: position 3 at
        // width 16 is offset 32. A position beyond the end of the text appends, which avoids a gap
        // and an out-of-range insert.
        const int pos = StrToIntDef(Trim(Posicao), 0);
        if (pos >= 1 && pos <= 10 && size_t((pos - 1) * largura) <= tabela.size())
            tabela.insert(size_t((pos - 1) * largura), entrada);
        else
            tabela += entrada;
        // The limit is ten entries, 10 x 16 or 10 x 15 characters. It is checked before sending,
        // so a full table is refused without touching the printer.
        if (tabela.size() > size_t(g >= swdC ? 160 : 150))
            throw EDAZaECFErro("Não há espaço para programar novas Formas de Pagamento");
        EnviaComando("39" + tabela);
    }
    if (!fpFormasPagamentos) CarregaFormasPagamento();
    TDAZaECFFormaPagamento& f = fpFormasPagamentos->New();
    f.Indice = CampoNumerico(fpFormasPagamentos->Count() - 1, 2);
    f.Descricao = Descricao;
    f.PermiteVinculado = permite;
}

void TDAZaECFSweda::CarregaRelatoriosGerenciais() {
    TDAZaECFClass::CarregaRelatoriosGerenciais();
    CarregaTabela(fpRelatoriosGerenciais, [&](TDAZaECFRelatoriosGerenciais& lista) {
        if (!fpMFD) return;
        std::string t;
        // Three registers of eight names and one of six make 30 slots of 15 characters; register
        // 27K holds 30 counters of four digits in the same order. Slot 5 therefore has its counter
        // at 17 to 20.
        const std::pair<const char*, int> regs[] = {{"29M", 127}, {"29N", 127}, {"29O", 127}, {"29P", 97}};
        for (const auto& [cmd, ate] : regs) {
            const std::string r = Registro(cmd, ".+T");
            if (r.empty()) break;
            t += PosSweda(r, 8, ate);
        }
        const std::string c = PosSweda(Registro("27K"), 8, 127);
        for (int i = 1; i <= 30; ++i) {
            const std::string d = Trim(PosSweda(t, 15 * (i - 1) + 1, 15 * i));
            // Blank slots and those with 0xFF as second character are unused. Skipping them keeps
            // the slot number as index, so gaps remain and the counters still match.
            if (d.empty() || (d.size() > 1 && uint8_t(d[1]) == 0xFF)) continue;
            TDAZaECFRelatorioGerencial& rg = lista.New();
            rg.Indice = CampoNumerico(i, 2);
            rg.Descricao = d;
            rg.Contador = int(LeCampoInteiro(PosSweda(c, 4 * (i - 1) + 1, 4 * i)));
        }
    });
}

// Names and counters are loaded together, so refreshing the totals means loading the table again.
void TDAZaECFSweda::LerTotaisRelatoriosGerenciais() { CarregaRelatoriosGerenciais(); }

void TDAZaECFSweda::ProgramaRelatorioGerencial(std::string& Descricao, const std::string& Posicao) {
    CarregaRelatoriosGerenciais();
    const std::string d = Trim(Descricao);
    if (!fpMFD) throw EDAZaECFErro("Impressoras sem MFD não suportam Programação de Relatórios Gerenciais");
    if (AchaRGDescricao(d, true, true)) throw EDAZaECFErro("Relatório Gerencial (" + d + ") já existe.");
    int pos = StrToIntDef(Trim(Posicao), 0);
    // A position outside 2 to 30 starts a search for the first free index from 2; slot 1 is not
    // offered. If the search finds none, the error comes before any command is sent.
    if (pos < 2 || pos > 30) {
        pos = 0;
        for (int i = 2; i <= 30 && pos == 0; ++i)
            if (!AchaRGIndice(CampoNumerico(i, 2))) pos = i;
        if (pos == 0) throw EDAZaECFErro("Não há espaço para programar novos RGs");
    }
    EnviaComando("32" + CampoTexto(d, 15));
    CarregaRelatoriosGerenciais();
}

void TDAZaECFSweda::CarregaComprovantesNaoFiscais() {
    const bool a = VersaoSweda() == swdA;
    std::vector<std::pair<std::string, int>> regs = {{"297", 127}, {"298", 127}};
    // Generation A ends after 20 entries of 15 characters, the others continue through four more
    // registers. If one of them fails, the method returns before the table is replaced, so callers
    // must be ready for a null or earlier table.
    if (a)
        regs.push_back({"299", 67});
    else
        regs.insert(regs.end(), {{"299", 127}, {"29A", 127}, {"29B", 127}, {"29C", 127}, {"29D", 67}});
    std::string t;
    for (const auto& [cmd, ate] : regs) {
        const std::string r = Registro(cmd, ".+T");
        if (r.empty()) return;
        t += PosSweda(r, 8, ate);
    }
    CarregaTabela(fpComprovantesNaoFiscais, [&](TDAZaECFComprovantesNaoFiscais& lista) {
        for (int i = 1; i <= 50; ++i) {
            const std::string d = Trim(PosSweda(t, 15 * (i - 1) + 1, 15 * i));
            if (d.empty()) continue;
            TDAZaECFComprovanteNaoFiscal& c = lista.New();
            // The first two entries have the letter codes "A " and "B ", so numbering starts at
            // the third: i = 3 gives 01 and i = 50 gives 48.
            c.Indice = i == 1 ? "A " : i == 2 ? "B " : CampoNumerico(i - 2, 2);
            c.Descricao = d;
        }
    });
}

void TDAZaECFSweda::LerTotaisComprovanteNaoFiscal() {
    if (VersaoSweda() == swdA) return;
    if (!fpComprovantesNaoFiscais) CarregaComprovantesNaoFiscais();
    // The load above can return without creating a table, so the pointer is tested a second time.
    if (!fpComprovantesNaoFiscais) return;
    std::string t = PosSweda(Registro("277"), 88, 119);
    for (const char* cmd : {"278", "279", "27A", "27B", "27C", "27D"}) t += PosSweda(Registro(cmd), 8, 119);
    t += PosSweda(Registro("27E"), 8, 103);
    // The registers hold no cells for the first two entries, hence the start at 2. Entry 2 takes
    // characters 1 to 16 and entry 3 takes 17 to 32, each a four-digit counter followed by twelve
    // digits of total.
    for (int k = 2; k < fpComprovantesNaoFiscais->Count(); ++k) {
        TDAZaECFComprovanteNaoFiscal& c = (*fpComprovantesNaoFiscais)[k];
        const std::string reg = PosSweda(t, 16 * (k - 2) + 1, 16 * (k - 1));
        c.Contador = int(LeCampoInteiro(PosSweda(reg, 1, 4)));
        c.Total = LeCampoValor(PosSweda(reg, 5, 16));
    }
}

TDAZaECFComprovanteNaoFiscal* TDAZaECFSweda::AchaCNFDescricao(const std::string& Descricao, bool BuscaExata,
                                                              bool IgnorarCase) {
    if (!fpComprovantesNaoFiscais) CarregaComprovantesNaoFiscais();
    if (!fpComprovantesNaoFiscais) return nullptr;
    std::string texto = Trim(Descricao);
    if (IgnorarCase) texto = AnsiUpperCase(texto);
    for (int i = 0; i < fpComprovantesNaoFiscais->Count(); ++i) {
        TDAZaECFComprovanteNaoFiscal& c = (*fpComprovantesNaoFiscais)[i];
        const std::string d = IgnorarCase ? AnsiUpperCase(c.Descricao) : c.Descricao;
        // Stored descriptions can begin with the type that ProgramaComprovanteNaoFiscal puts
        // before the text, so the search is tried from the first and from the second character. A
        // partial search accepts a matching beginning; an exact one needs the whole remainder to
        // be equal.
        for (size_t p : {size_t(0), size_t(1)}) {
            // The length test must come first, since std::string::compare throws when the start
            // lies beyond the end, as it would for an empty description at offset 1.
            if (p + texto.size() > d.size() || d.compare(p, texto.size(), texto) != 0) continue;
            if (BuscaExata && d.substr(p) != texto) continue;
            return &c;
        }
    }
    return nullptr;
}

void TDAZaECFSweda::ProgramaComprovanteNaoFiscal(std::string& Descricao, const std::string& Tipo,
                                                 const std::string& Posicao) {
    const std::string tipo = TipoCNFValido(Tipo, "Sweda", true);
    if (!fpComprovantesNaoFiscais) CarregaComprovantesNaoFiscais();
    const std::string entrada = CampoTexto(tipo + Descricao, 15);
    std::string tabela;
    const int pos = StrToIntDef(Trim(Posicao), 0);
    // Printers before ST get the whole table again, leaving out the first two entries, while ST
    // receives just the new one. Position 4 means offset 45; positions past the end of the text
    // append.
    if (VersaoSweda() != swdST) {
        if (fpComprovantesNaoFiscais)
            for (int i = 2; i < fpComprovantesNaoFiscais->Count(); ++i)
                tabela += CampoTexto((*fpComprovantesNaoFiscais)[i].Descricao, 15);
        if (pos >= 1 && pos <= 50 && size_t((pos - 1) * 15) <= tabela.size())
            tabela.insert(size_t((pos - 1) * 15), entrada);
        else
            tabela += entrada;
    } else {
        tabela = entrada;
    }
    // 750 characters are 50 entries of 15. The check precedes the command, so an overfull table
    // leaves the printer as it was.
    if (tabela.size() > 750) throw EDAZaECFErro("Não há espaço para programar novos Comprovantes não Fiscais");
    EnviaComando("38N" + tabela);
    if (!fpComprovantesNaoFiscais) return;
    TDAZaECFComprovanteNaoFiscal& c = fpComprovantesNaoFiscais->New();
    c.Indice = CampoNumerico(pos >= 1 && pos <= 50 ? pos : 0, 2);
    c.Descricao = tipo + Descricao;
}

}  // namespace vantre
