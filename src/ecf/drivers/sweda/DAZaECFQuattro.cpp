// The Quattro printers: activation, numbered errors, the end of printing, the printer's state,
// registers, tables, the coupon's operations and cheques.
#include "ecf/drivers/sweda/DAZaECFQuattro.h"

#include <algorithm>
#include <fstream>

#include "base/Format.h"
#include "base/ProgramFolder.h"
#include "base/Rounding.h"
#include "base/Text.h"
#include "devices/DAZaDevice.h"
#include "devices/SerialPort.h"
#include "ecf/DAZaECFKit.h"
#include "ecf/DAZaECFTempo.h"

namespace vantre {

namespace {

using T = TDAZaECFSwedaTexto;

// Each entry pairs an error number from the printer with a text held as a string literal, so
// DescricaoErroQuattro can build its result without any table being set up first.
struct TextoCodigoQuattro {
    int Codigo;
    const char* Texto;
};

// The numbers have gaps, such as 21, 22 and 24; a number that is absent makes
// ClassificaRespostaQuattro fall back on the text the printer sent. Two entries matter beyond
// their text: 68 also sets FimDePapel, and 98 is the number put into the reply that stands for
// silence.
const TextoCodigoQuattro kErrosQuattro[] = {
    {2, "O parâmetro de código enviado no comando não pode ser zero."},
    {3, "O parâmetro de valor enviado no comando possui caracteres não numéricos."},
    {4, "O parâmetro de quantidade enviado no comando não pode ser zero."},
    {5, "O primeiro dígito do parâmetro deve ser obrigatoriamente zero."},
    {6, "O valor informado no comando não pode ser zero."},
    {7, "Foi detectado um byte não alfanumérico."},
    {8, "O parâmetro informado só possui espaços ou zeros"},
    {9, "O código de tributação não é válido."},
    {10, "O código de tributação não foi programado."},
    {11, "No há documento para autenticar."},
    {12, "O comando não foi terminado corretamente"},
    {13, "O preço total do item não pode ser zero."},
    {14, "O cabeçalho não foi programado"},
    {15, "O relógio não foi programado."},
    {16, "O número do caixa não foi programado."},
    {17, "O cupom está aberto."},
    {18, "O desconto não pode ser maior ou igual ao total."},
    {19, "A operação comandada não é permitida."},
    {20, "Código do par Contador/Totalizador é inválido."},
    {23, "Código de indicador inválido"},
    {25, "Número de linhas maior que 10."},
    {26, "Parâmetro diferente de “S”ou “N”."},
    {27, "A porcentagem não confere."},
    {28, "O cupom não está aberto."},
    {29, "Não está em intervenção técnica."},
    {31, "Taxa não pode ser zero ou espaços."},
    {32, "O comando deve ser terminado com 4 zeros."},
    {33, "A Tabela está completa."},
    {34, "Primeiro caracter diferente de “T” ou “S”"},
    {35, "Código de tributação inválido."},
    {36, "O valor não é válido."},
    {37, "A legenda não é válida."},
    {38, "O número da redução não é válido."},
    {39, "Registro não encontrado."},
    {40, "Não pode autenticar."},
    {42, "Comando não pode ser realizado neste modo de operação."},
    {43, "É preciso tirar leitura X."},
    {44, "É preciso executar redução Z."},
    {45, "Não é possível executar duas reduções no mesmo dia."},
    {49, "Comando permitido somente antes da primeira venda."},
    {50, "Não é permitido entrar no horário de verão das 23 às 24h."},
    {51, "Não é permitido sair do horário de verão das 24h à 1h."},
    {52, "Venda Bruta diária excederia 12 dígitos após o comando ou o valor total do item tem mais de 11 dígitos."},
    {53, "Número de caracteres ímpar."},
    {54, "Caracteres inválidos."},
    {55, "Modalidade de pagamento não ativa."},
    {56, "Acréscimo maior que o total."},
    {57, "Contador/Totalizador não fiscal desativado ou Tentativa de acumular em totalizadores não fiscais "
         "positivos e negativos no mesmo comprovante não fiscal."},
    {58, "Número de modalidades de pagamento maior que 10."},
    {59, "Cupom já foi totalizado. Falta fechar."},
    {60, "Não pode executar cancelamento."},
    {61, "O dia já foi encerrado."},
    {62, "O cupom está sendo totalizado."},
    {63, "A data é inválida."},
    {64, "Cupom com acumulador negativo não pode ser totalizado."},
    {65, "Comando válido apenas em cupom não fiscal."},
    {66, "Comando válido apenas em cupom fiscal."},
    {67, "Só é permitido um lançamento (ESC.07) em um comprovante não-fiscal"},
    {68, "Impressora sem papel."},
    {69, "Ocorreu falta de energia durante execução de comando."},
    {70, "A palavra TOTAL não é permitida."},
    {71, "Acerto de relógio no modo venda só pode ser feita com data igual."},
    {72, "Acerto de relógio em venda só até 5 minutos."},
    {73, "Acerto de relógio em venda só uma vez após a redução."},
    {75, "Já se encontra no horário de verão"},
    {76, "Já saiu do horário de verão"},
    {77, "Comando não-definido"},
    {78, "COO informado não consta na tabela"},
    {79, "Mais de 2 minutos dentro do Comprovante Vinculado"},
    {80, "<esc>.08 não é aceito neste modo"},
    {81, "Mais de 10 minutos dentro do relatório gerencial"},
    {83, "Item a cancelar não existe"},
    {84, "Item já foi cancelado"},
    {85, "Comando com tamanho errado"},
    {86, "Tabela de Vinculados vazia"},
    {87, "Cancelamento de item em cupom com acréscimo / Apenas um acréscimo por cupom / Apenas um desconto no "
         "subtotal por cupom / Nenhum item após acréscimo ou desconto no subtotal."},
    {88, "Comando não aceito em cupom vinculado"},
    {89, "Comando não aceito em relatório gerencial"},
    {90, "Não há Segunda via para imprimir"},
    {91, "Tipo de modalidade de pagamento não existe/ Tipo de parâmetro do comando não existe."},
    {92, "Valor do cheque não pode ser nulo ou valor não cabe no extenso."},
    {93, "Layout do cheque é inválido ou mecanismo de impressão do cheque não está disponível."},
    {94, "Não pode sair do horário de verão : existe uma redução com menos de uma hora de diferença."},
    {95, "Segunda via do comprovante não fiscal vinculado já foi impressa."},
    {96, "Erro na gravação de modelo com cheque"},
    {97, "Desconto em ISS desabilitado / Desconto maior que o valor tributado."},
    {98, "Impressora não está respondendo."},
};

// The built-in cheque layouts, in the order the printer's maker lists them.
const char* const kModelosChequeQuattro[] = {
    "00108080607071005", "00308080707061005", "00408080707071005", "00808080607061005", "02108080706071005",
    "02208080607071005", "02408080607071005", "02708080707061005", "02908120607081005", "03108080706071005",
    "03208070607081005", "03308080608071005", "03408070607071005", "03608070707061005", "03708080706071005",
    "03808110707061005", "04108070708071005", "04808080606061005", "07008080707071005", "10408080708091005",
    "15110070607071005", "15308080608061005", "18408080707071005", "20108090706061005", "21408080808081005",
    "23008080805091005", "23108080706081005", "23308080707061005", "23709090706071005", "24408080607071005",
    "25808100607061005", "26708080808061005", "29108060706071005", "29408080607071005", "30808080607071005",
    "32008080707081005", "34108100808081005", "34708090607081005", "35108080606081005", "35308080606061005",
    "35608110506061005", "35609100605071005", "36608090607061005", "36908090607061005", "37008070707061005",
    "37208080706081005", "37608100808081005", "38908100807081005", "39208070807071005", "39408060707091005",
    "39908080707071005", "40909090706061005", "42008070706071005", "42208080707071005", "42408100706071005",
    "47208060707081005", "47908100607061005", "48708080607071005", "48908070707071005", "49908070707071005",
    "61108080707061005", "74514070706071005", "90005050505050505"};

// Keeps the scale arguments of the money fields in one place, so that subtotals, payments and
// register totals are read alike and can be subtracted from each other.
double ValorQuattro(const std::string& campo) { return LeCampoValor(campo, 2, 2); }

// The fiscal memory commands take dates as six digits with a two-digit year: day 5 of month 3 in
// year 24 becomes 050324.
std::string DataCmdQuattro(TDateTime d) { return FormatDateTime("ddmmyy", d); }

}  // namespace

TDAZaECFQuattro::TDAZaECFQuattro(TDAZaECFDono* AOwner) : TDAZaECFSwedaTexto(AOwner) {
    fpModeloStr = "Quattro";
    fpRFDID = "QT";
}

// An empty result means that the number is not in the table. ClassificaRespostaQuattro tests for
// exactly that, so an unknown number must not get a generic text here.
std::string TDAZaECFQuattro::DescricaoErroQuattro(int Codigo) {
    for (const TextoCodigoQuattro& t : kErrosQuattro)
        if (t.Codigo == Codigo) return t.Texto;
    return {};
}

// The steps run inside AtivaTexto as a callback, and activation succeeds only if the printer
// answers the version query with a usable reply.
void TDAZaECFQuattro::Ativar() {
    AtivaTexto([this] {
        // The caches go first because NumVersao returns a cached value without asking. With an old
        // version still stored, the check below would pass with no printer on the line, and the
        // other two fields could describe the printer used before.
        fsNumVersao.clear();
        fsNumECF.clear();
        fsNumCRO.clear();
        fpModeloStr = "Quattro";
        // Bytes left from an earlier exchange are dropped, so they cannot be taken for the start
        // of the version reply.
        fpDevice->Serial().Purge();
        Dorme(100);
        // This is the real test of the connection: Consulta gives an empty string unless the reply
        // begins with .+04, and then ErroInicializacao is called.
        if (NumVersao().empty()) ErroInicializacao();
    });
}

// ---- transport ----

void TDAZaECFQuattro::AposQuadro() {
    // DTR is raised again only under the DTR/DSR handshake, whereas RTS is lowered under any
    // handshake when CTS is off.
    TSerialPort& porta = fpDevice->Serial();
    if (fpDevice->HandShake() == hsDTR_DSR) porta.SetDTR(true);
    if (!porta.CTS()) porta.SetRTS(false);
}

// R goes by reference on purpose: an empty reply is replaced with a made-up error frame, and the
// caller sees that replacement.
TDAZaECFSwedaTexto::TDAZaECFSwedaAnalise TDAZaECFQuattro::AnalisaResposta(std::string& R) {
    return ClassificaRespostaQuattro(R, fsOldSeq);
}

// Sorts a reply by its prefix, longest test first: the seven-character .-P00 form, other .-P
// replies, then numbered .- errors. A reply with any other prefix, such as .+, leaves the analysis
// as constructed. The order matters because each later prefix also matches the earlier ones.
TDAZaECFSwedaTexto::TDAZaECFSwedaAnalise TDAZaECFQuattro::ClassificaRespostaQuattro(std::string& R,
                                                                                   const std::string& seqAnterior) {
    // Silence is turned into a numbered error so that it takes the ordinary path below: this text
    // is 23 characters long, the three before the brace are " 98", and table entry 98 supplies the
    // message.
    if (R.empty()) R = ".-0001ERRO:         98}";
    TDAZaECFSwedaAnalise a;
    // The exact length of 7 means that R[5] is the last character before the final one, a single
    // status digit.
    if (R.compare(0, 5, ".-P00") == 0 && R.size() == 7) {
        switch (R[5]) {
            case '2': a.Erro = "Comando não foi enviado a Impressora."; break;
            case '3': a.Erro = "Impressora fora de linha ou sem papel."; break;
            case '4':
            case '6': a.Erro = "Não foi recebida a resposta da Impressora."; break;
            default: break;
        }
        // Set for every digit, including those that get no message in the switch, so an empty Erro
        // in this branch does not mean success.
        a.Verifique = true;
    } else if (R.compare(0, 3, ".-P") == 0) {
        // Positions given to LetraSweda count from 1, so this is R[5] again, now for .-P replies
        // of another form. Values other than 1 and 5 leave the analysis untouched.
        const char s6 = LetraSweda(R, 6);
        if (s6 == '1') {
            a.Erro = "Impressora fora de linha\r\n";
            a.Verifique = true;
        } else if (s6 == '5') {
            AnalisaPapel(R, seqAnterior, a);
        }
    } else if (R.compare(0, 2, ".-") == 0) {
        // The number stands in the three characters before the closing brace, padded with blanks
        // on the left, hence the Trim.
        const std::string campo = R.size() >= 4 ? R.substr(R.size() - 4, 3) : R;
        const int codigo = StrToInt(Trim(campo));
        a.Erro = DescricaoErroQuattro(codigo);
        // With no table entry, the printer's own words are used: what follows the first six
        // characters, without the closing brace. In the frame built above for silence that would
        // be the part from ERRO: to 98.
        if (a.Erro.empty()) a.Erro = R.size() > 7 ? R.substr(6, R.size() - 7) : "";
        a.FimDePapel = codigo == 68;
    }
    return a;
}

// A reply is complete once it ends in a brace. The minimum of three characters keeps a lone brace,
// or one with a single stray byte, from passing as a reply.
bool TDAZaECFQuattro::VerificaFimLeitura(std::string& Retorno, TDateTime&) {
    return Retorno.size() >= 3 && Retorno.back() == '}';
}

// Asks the printer for its status and reports true only on a complete reply with 0 in position 6.
// Silence, a partial reply and a port error all count as not finished. The query goes straight to
// the device rather than through EnviaComando, so no reply analysis or error raising takes part.
bool TDAZaECFQuattro::VerificaFimImpressao(TDateTime&) {
    // The pause keeps a caller that repeats this check from spinning while the printer is off
    // line.
    if (!EmLinha(1)) {
        Dorme(100);
        return false;
    }
    std::string texto;
    try {
        TSerialPort& porta = fpDevice->Serial();
        // Purging before the query ensures that the brace awaited below belongs to this status and
        // not to an earlier reply.
        porta.Purge();
        fpDevice->EnviaString(QuadroSweda("23"));
        Dorme(20);
        // At most ten reads, ending early once the text is complete. The pieces are joined because
        // one reply may arrive over several reads.
        for (int i = 0; i < 10 && !(texto.size() >= 3 && texto.back() == '}'); ++i) {
            // A read that fails uses up one of the ten tries but keeps what has already arrived;
            // without this inner try, the first failure would end the whole wait.
            try {
                texto += porta.RecvPacket(100);
            } catch (const Exception&) {
            }
        }
    } catch (const Exception&) {
    }
    return texto.size() >= 3 && texto.back() == '}' && LetraSweda(texto, 6) == '0';
}

// ---- state ----

TDAZaECFEstado TDAZaECFQuattro::Estado() {
    // Before activation the state is answered without sending anything to the port.
    if (!fpAtivo) return fpEstado = estNaoInicializada;
    const std::string r = EnviaComando("28");
    // A status without the ! mark is not usable, so the last known state is returned rather than
    // letters being read from the wrong positions.
    if (r.find('!') == std::string::npos) return fpEstado;
    const char Z = LetraSweda(r, 18), X = LetraSweda(r, 124);
    TDAZaECFEstado e = estDesconhecido;
    // The order sets the priority: a required Z wins over a required X, then a blocked day, then a
    // payment under way. The flag fsFechando is checked last of these, so it cannot hide a
    // condition reported by the printer.
    if (Z == 'F')
        e = estRequerZ;
    else if (X == 'N')
        e = estRequerX;
    else if (Z == 'S')
        e = estBloqueada;
    else if (fsFechando)
        e = estPagamento;
    // From here on each query is sent only while the state is still undecided, which spares the
    // line up to three more exchanges.
    if (e == estDesconhecido && PosSweda(Consulta("08"), 5, 6).find('S') != std::string::npos) e = estPagamento;
    if (e == estDesconhecido) {
        const std::string c = EnviaComando("5606");
        // Position 5 says that a document is open, and the next two tell its kind: S in 6 is a
        // sale, S in 7 a report. With neither, the state stays undecided and the 5605 query gets
        // its turn.
        if (c.compare(0, 5, ".+06S") == 0) {
            if (LetraSweda(c, 6) == 'S')
                e = estVenda;
            else if (LetraSweda(c, 7) == 'S')
                e = estRelatorio;
        }
    }
    if (e == estDesconhecido && EnviaComando("5605").compare(0, 5, ".+05S") == 0) e = estRelatorio;
    // Free is reached by elimination, after every query above has found nothing open or pending.
    if (e == estDesconhecido) e = estLivre;
    return fpEstado = e;
}

// Returns 0 when the status is unusable, so a zero does not prove that the coupon is empty.
double TDAZaECFQuattro::Subtotal() {
    const std::string r = EnviaComando("28");
    if (r.find('!') == std::string::npos) return 0;
    return ValorQuattro(PosSweda(r, 19, 30));
}

// The printer's status gives the subtotal and the amount still due, so the amount paid is their
// difference: 50.00 with 20.00 due gives 30.00. Outside a payment it is 0 without the second
// query.
double TDAZaECFQuattro::TotalPago() {
    if (PosSweda(Consulta("08"), 5, 6).find('S') == std::string::npos) return 0;
    const std::string r = EnviaComando("28");
    if (r.find('!') == std::string::npos) return 0;
    // Rounding removes the binary residue of the subtraction, and a negative difference is
    // reported as 0.
    const double pago = RoundHalfEven(ValorQuattro(PosSweda(r, 19, 30)) - ValorQuattro(PosSweda(r, 100, 111)), 2);
    return pago > 0 ? pago : 0;
}

TDateTime TDAZaECFQuattro::DataHora() { return DataHoraStatus(EnviaComando("28")); }

// Position 54 is trusted only after the ! mark shows that this is a full status; otherwise the
// answer is false.
bool TDAZaECFQuattro::HorarioVerao() {
    const std::string r = EnviaComando("28");
    return r.find('!') != std::string::npos && LetraSweda(r, 54) == 'S';
}

// The same query as in VerificaFimImpressao, read at the same position: 0 there means printing has
// ended, 5 means the paper is low.
bool TDAZaECFQuattro::PoucoPapel() { return LetraSweda(EnviaComando("23"), 6) == '5'; }

// The drawer counts as closed only on the exact prefix .+G000; any other reply gives true.
bool TDAZaECFQuattro::GavetaAberta() { return EnviaComando("22").compare(0, 6, ".+G000") != 0; }

// The setting is asked for once and kept in fsArredonda, where a blank means not yet known. A
// reply without the .+10 prefix leaves the blank, so this call gives false and the next one asks
// again.
bool TDAZaECFQuattro::Arredonda() {
    if (fsArredonda == ' ') {
        const std::string r = EnviaComando("5610", 6);
        if (r.compare(0, 4, ".+10") == 0) fsArredonda = LetraSweda(r, 5);
    }
    return fsArredonda == 'S';
}

bool TDAZaECFQuattro::ChequePronto() { return true; }

// ---- registers ----

std::string TDAZaECFQuattro::Consulta(const std::string& nn) {
    // The reply must repeat the query's number after .+, so a reply to another query is treated as
    // none. Callers therefore read their fields from position 5, just after that four-character
    // prefix.
    const std::string r = EnviaComando("56" + nn);
    return r.compare(0, 4, ".+" + nn) == 0 ? r : std::string();
}

std::string TDAZaECFQuattro::NumCupom() {
    const std::string r = Consulta("09");
    // A failed query gives six blanks instead of an empty string, so the width of the result stays
    // the same.
    return r.empty() ? std::string(6, ' ') : ContadorTexto(PosSweda(r, 5, 8), 6);
}

std::string TDAZaECFQuattro::NumCCF() { return ContadorTexto(PosSweda(Registro("271"), 121, 124), 6); }

std::string TDAZaECFQuattro::NumCRO() {
    // Kept until Ativar clears it, so later calls send nothing; the same holds for NumECF and
    // NumVersao.
    if (fsNumCRO.empty()) fsNumCRO = ContadorTexto(PosSweda(Consulta("02"), 5, 8), 4);
    return fsNumCRO;
}

std::string TDAZaECFQuattro::NumECF() {
    if (fsNumECF.empty()) fsNumECF = ContadorTexto(PosSweda(Registro("27"), 4, 6), 4);
    return fsNumECF;
}

std::string TDAZaECFQuattro::NumSerie() { return Trim(PosSweda(Consulta("03"), 5, 10)); }

std::string TDAZaECFQuattro::NumVersao() {
    // A failed query leaves the cache empty and so is repeated on the next call. Ativar relies on
    // the empty result to detect a printer that does not answer properly.
    if (fsNumVersao.empty()) fsNumVersao = PosSweda(Consulta("04"), 5, 9);
    return fsNumVersao;
}

// Read afresh on every call, unlike NumCRO, because this counter moves on with each Z reduction.
std::string TDAZaECFQuattro::NumCRZ() { return ContadorTexto(PosSweda(Consulta("01"), 5, 8), 4); }

std::string TDAZaECFQuattro::NumCOOInicial() { return PosSweda(Registro("271"), 14, 17); }

int TDAZaECFQuattro::NumUltItem() {
    const std::string r = EnviaComando("28");
    // Position 3 is both the 0 tested here and the first digit of the number: .+0012 gives 0012,
    // hence item 12. A reply that fails the test counts as no items.
    return r.compare(0, 3, ".+0") == 0 ? StrToInt(Trim(PosSweda(r, 3, 6))) : 0;
}

double TDAZaECFQuattro::TotalAcrescimos() { return ValorQuattro(PosSweda(Registro("279"), 76, 87)); }
// This total and the two below are neighbouring twelve-character fields of register 272: 19 to 30,
// 31 to 42 and 43 to 54.
double TDAZaECFQuattro::TotalIsencao() { return ValorQuattro(PosSweda(Registro("272"), 19, 30)); }
double TDAZaECFQuattro::TotalNaoTributado() { return ValorQuattro(PosSweda(Registro("272"), 31, 42)); }
double TDAZaECFQuattro::TotalSubstituicaoTributaria() { return ValorQuattro(PosSweda(Registro("272"), 43, 54)); }

namespace {

// The user fields of "29A".."29E" (two users each) up to the first made only of "-".
std::string CampoUsuarioQuattro(const std::function<std::string(const std::string&)>& registro, int de1, int de2,
                                int largura) {
    // Users are recorded in order, so the current one is the last field before the first unused
    // one. This variable trails one field behind the scan to remember it.
    std::string ultimo;
    for (const char* cmd : {"29A", "29B", "29C", "29D", "29E"}) {
        const std::string r = registro(cmd);
        // A register that cannot be read is passed over and the scan goes on, keeping the last
        // user found so far.
        if (r.empty()) continue;
        for (int de : {de1, de2}) {
            const std::string campo = T::PosSweda(r, de, de + largura - 1);
            // If the very first field is all dashes, no user is recorded and the result is empty.
            if (campo == std::string(size_t(largura), '-')) return Trim(ultimo);
            ultimo = campo;
        }
    }
    // Reached when no field was all dashes, as when all ten places are taken; the last one read is
    // then the current user.
    return Trim(ultimo);
}

}  // namespace

std::string TDAZaECFQuattro::CNPJ() {
    // The two users of a register lie 53 characters apart, at 8 and 61, and this field fills the
    // first 22 characters of each record.
    return CampoUsuarioQuattro([this](const std::string& c) { return Registro(c, ".+T"); }, 8, 61, 22);
}

std::string TDAZaECFQuattro::IE() {
    // This field follows directly on the one read by CNPJ: 8 plus 22 is 30, and 61 plus 22 is 83.
    return CampoUsuarioQuattro([this](const std::string& c) { return Registro(c, ".+T"); }, 30, 83, 21);
}

// ---- tables ----

void TDAZaECFQuattro::CarregaAliquotas() {
    // The rate table is spread over three registers and joined into one text of 64, 112 and 64
    // characters, 240 in all. Each missing register ends the method before the list is touched, so
    // a failed read never leaves half a table.
    std::string r = Registro("293", ".+T");
    if (r.empty()) return;
    std::string t = PosSweda(r, 49, 112);
    r = Registro("294", ".+T");
    if (r.empty()) return;
    t += PosSweda(r, 8, 119);
    r = Registro("295", ".+T");
    if (r.empty()) return;
    t += PosSweda(r, 8, 71);
    // The base class prepares the list only now that the whole text is at hand; CarregaAliquotas16
    // then fills it.
    TDAZaECFClass::CarregaAliquotas();
    CarregaAliquotas16(t);
}

void TDAZaECFQuattro::LerTotaisAliquota() {
    if (!fpAliquotas) CarregaAliquotas();
    // Checked a second time because CarregaAliquotas may return without having made a list.
    if (!fpAliquotas) return;
    // The registers are joined before being cut because entries cross their borders: 15 characters
    // come from the first and 115 from each of the others, and 115 is not a multiple of 15.
    std::string t = PosSweda(Registro("272"), 95, 109);
    for (const char* cmd : {"273", "274", "275"}) t += PosSweda(Registro(cmd), 8, 122);
    // Each entry takes 15 characters with its total in the last 12: positions 4 to 15 for the
    // first rate, 19 to 30 for the second. Rates are matched to totals by their order in the list.
    for (int k = 0; k < fpAliquotas->Count(); ++k)
        (*fpAliquotas)[k].Total = LeCampoValor(PosSweda(t, 15 * k + 4, 15 * k + 15));
}

// A is both input and output: it is rewritten into the form the printer uses. T5 becomes TT05, S3
// becomes TS03, and TT05 first loses a T and then comes out unchanged.
TDAZaECFAliquota* TDAZaECFQuattro::AchaICMSAliquota(std::string& A) {
    if (A.size() >= 2 && (A.compare(0, 2, "TT") == 0 || A.compare(0, 2, "SS") == 0)) A.erase(0, 1);
    const char l = A.empty() ? ' ' : char(std::toupper(uint8_t(A[0])));
    // These letters have no entry in the rate table, so the null result is not a failure here: the
    // caller has to take the letter, padded with two blanks, from A.
    if (l == 'F' || l == 'I' || l == 'N') {
        A = std::string(1, l) + "  ";
        return nullptr;
    }
    if (l == 'S' || l == 'T') {
        std::string n = Trim(PosSweda(A, 2, 3));
        if (n.size() < 2) n.insert(0, 2 - n.size(), '0');
        A = std::string("T") + l + n;
    }
    return TDAZaECFClass::AchaICMSAliquota(A);
}

void TDAZaECFQuattro::ProgramaAliquota(double Aliquota, char Tipo, const std::string& Posicao) {
    ProgramaAliquotaSweda(Aliquota, char(std::toupper(uint8_t(Tipo))), Posicao);
}

void TDAZaECFQuattro::CarregaFormasPagamento() {
    const std::string r5 = Registro("295", ".+T");
    std::string t = PosSweda(r5, 72, 116);
    // The first register gives 45 characters and the second 105, together ten slots of 15. Without
    // the first, the second is not read, since its text would land in the wrong slots.
    if (!r5.empty()) t += PosSweda(Registro("296", ".+T"), 8, 112);
    CarregaTabela(fpFormasPagamentos, [&](TDAZaECFFormasPagamento& lista) {
        for (int i = 1; i <= 10; ++i) {
            // Only the right side is trimmed: the first character is a flag, and the test for $
            // below depends on its place.
            const std::string d = TrimRight(PosSweda(t, 15 * (i - 1) + 1, 15 * i));
            if (d.empty()) continue;
            TDAZaECFFormaPagamento& f = lista.New();
            // The index comes from the slot and not from the count of forms found, so with slot 2
            // empty the third slot still gets 03, the code the printer expects in a payment.
            f.Indice = CampoNumerico(i, 2);
            f.Descricao = d;
            f.PermiteVinculado = d[0] == '$';
        }
    });
}

void TDAZaECFQuattro::LerTotaisFormaPagamento() {
    if (!fpFormasPagamentos) CarregaFormasPagamento();
    // As with the rates, entries of 16 characters cross from one register to the next, so both
    // parts are joined first. The total is in the last 12: positions 5 to 16, then 21 to 32.
    const std::string t = PosSweda(Registro("275"), 8, 126) + PosSweda(Registro("276"), 8, 55);
    for (int k = 0; k < fpFormasPagamentos->Count(); ++k)
        (*fpFormasPagamentos)[k].Total = LeCampoValor(PosSweda(t, 16 * k + 5, 16 * k + 16));
}

void TDAZaECFQuattro::ProgramaFormaPagamento(std::string& Descricao, bool PermiteVinculado, const std::string&) {
    // The $ that marks a form as allowing a linked receipt takes one of the 15 characters, leaving
    // 14 for the description.
    EnviaComando("37" + CampoTexto((PermiteVinculado ? "$" : "") + Descricao, 15));
    // With no list loaded there is nothing to update; a later load reads the new form from the
    // printer.
    if (!fpFormasPagamentos) return;
    TDAZaECFFormaPagamento& f = fpFormasPagamentos->New();
    f.Indice = CampoNumerico(fpFormasPagamentos->Count() - 1, 2);
    f.Descricao = Descricao;
    f.PermiteVinculado = PermiteVinculado;
}

void TDAZaECFQuattro::CarregaComprovantesNaoFiscais() {
    std::string t;
    // The registers supply 120, 120 and 60 characters, that is 20 slots of 15. One missing
    // register ends the method before CarregaTabela is called, so the list is not replaced by a
    // partial one.
    for (const auto& [cmd, ate] : {std::pair{"297", 127}, std::pair{"298", 127}, std::pair{"299", 67}}) {
        const std::string r = Registro(cmd, ".+T");
        if (r.empty()) return;
        t += PosSweda(r, 8, ate);
    }
    CarregaTabela(fpComprovantesNaoFiscais, [&](TDAZaECFComprovantesNaoFiscais& lista) {
        for (int i = 1; i <= 20; ++i) {
            const std::string d = Trim(PosSweda(t, 15 * (i - 1) + 1, 15 * i));
            // An unused slot shows up either blank or as 15 dashes, and both are skipped.
            if (d.empty() || d == std::string(15, '-')) continue;
            TDAZaECFComprovanteNaoFiscal& c = lista.New();
            // Receipt codes start at 11, so slots 1 to 20 become 11 to 30. The slot decides the
            // code, even when earlier slots are unused.
            c.Indice = CampoNumerico(i + 10, 2);
            c.Descricao = d;
        }
    });
}

void TDAZaECFQuattro::LerTotaisComprovanteNaoFiscal() {
    if (!fpComprovantesNaoFiscais) CarregaComprovantesNaoFiscais();
    // CarregaComprovantesNaoFiscais may have returned without making a list, so the pointer is
    // checked again.
    if (!fpComprovantesNaoFiscais) return;
    std::string t = PosSweda(Registro("276"), 56, 119);
    t += PosSweda(Registro("277"), 8, 119) + PosSweda(Registro("278"), 8, 119) + PosSweda(Registro("279"), 8, 67);
    for (int k = 0; k < fpComprovantesNaoFiscais->Count(); ++k) {
        TDAZaECFComprovanteNaoFiscal& c = (*fpComprovantesNaoFiscais)[k];
        // An entry has 16 characters, four for the counter and twelve for the total; the second
        // one spans 17 to 32 of the joined text.
        const std::string reg = PosSweda(t, 16 * k + 1, 16 * k + 16);
        c.Contador = int(LeCampoInteiro(PosSweda(reg, 1, 4)));
        c.Total = LeCampoValor(PosSweda(reg, 5, 16));
    }
}

void TDAZaECFQuattro::ProgramaComprovanteNaoFiscal(std::string& Descricao, const std::string& Tipo,
                                                   const std::string&) {
    // The type becomes part of the description itself, in front of it and within the same 15
    // characters, so it is settled before anything is sent.
    const std::string tipo = TipoCNFValido(Tipo, "Quattro", false);
    EnviaComando("38N" + CampoTexto(tipo + Descricao, 15));
    if (!fpComprovantesNaoFiscais) return;
    TDAZaECFComprovanteNaoFiscal& c = fpComprovantesNaoFiscais->New();
    c.Indice = CampoNumerico(fpComprovantesNaoFiscais->Count() - 1, 2);
    // Stored with the type in front, as a later load from the printer would give it.
    c.Descricao = tipo + Descricao;
}

// ---- coupon ----

void TDAZaECFQuattro::AbreCupom() {
    fpUltimaMsgPoucoPapel = TDateTime();
    const std::string doc = fpConsumidor.Documento();
    const bool comDoc = !Trim(doc).empty();
    SetAguardaImpressao(true);
    // The document goes in a field of 20 characters; without one the bare command is sent rather
    // than a blank field.
    EnviaComando(comDoc ? "17" + CampoTexto(doc, 20) : std::string("17"), 10);
    // Cleared only after the coupon has opened, so an error from the command leaves the flag as it
    // was.
    fsFechando = false;
    // The command carries only the document. The consumer therefore counts as sent only when there
    // is no name or address left to print.
    fpConsumidor.SetEnviado(comDoc && Trim(fpConsumidor.Nome()).empty() && Trim(fpConsumidor.Endereco()).empty());
}

void TDAZaECFQuattro::VendeItem(const std::string& Codigo, const std::string& Descricao,
                                const std::string& AliquotaECF, double Qtd, double ValorUnitario,
                                double ValorDescontoAcrescimo, const std::string& Unidade,
                                const std::string& TipoDescontoAcrescimo, const std::string&, int) {
    // Validation and the building of the discount come before the first command, because an item
    // already registered could not be taken back simply by raising an error.
    ValidaItem(Qtd, ValorDescontoAcrescimo, TipoDescontoAcrescimo);
    std::string desc = Descricao;
    if (!Unidade.empty()) desc += " " + CampoTexto(Unidade, 2);
    std::string extra;
    // The item's field holds 23 characters; the rest follows the rate in lines of 40, four at
    // most. A text of 70 leaves 47, which makes two lines padded to 80 characters.
    if (DescricaoGrande() && desc.size() > 23) {
        extra = Trim(desc.substr(23));
        if (!extra.empty()) {
            const int linhas = std::min(int(extra.size() / 40) + 1, 4);
            extra = CampoTexto(extra, linhas * 40);
        }
    }
    // The discount's field is made with the item's, so that one that does not fit stops both.
    std::string desconto;
    if (ValorDescontoAcrescimo > 0) {
        // The percentage is taken on the item's total, computed with the printer's own rounding
        // setting: 10% on 2 units at 5.25 is 10% of 10.50, hence 1.05. A fixed amount is used as
        // given.
        const double total = TotalItem(Qtd, ValorUnitario, Arredonda());
        const double valor = TipoDescontoAcrescimo == "%" ? RoundABNT(ValorDescontoAcrescimo / 100 * total, 2)
                                                          : ValorDescontoAcrescimo;
        desconto = CampoValor(valor, 2, 12, kCampoDescontoAcrescimoItem);
    }
    EnviaComando("01" + CampoTexto(Codigo, 13) + CampoValor(Qtd, 3, 7, kCampoQuantidade) +
                 CampoValor(ValorUnitario, 3, 9, kCampoValorUnitario) + std::string(12, ' ') + "~" +
                 CampoTexto(desc, 23) + AliquotaECF + extra);
    fsFechando = false;
    // The discount command names no item, so it has to follow directly after the sale it belongs
    // to.
    if (!desconto.empty()) EnviaComando("02" + std::string(10, ' ') + desconto);
}

// The sign picks the command: 11 adds a surcharge, while 03 takes a discount and gets the amount
// without its minus. The amount has 11 digits in the first and 12 in the second.
void TDAZaECFQuattro::SubtotalizaCupom(double DescontoAcrescimo, const std::string&) {
    if (DescontoAcrescimo > 0)
        EnviaComando("11  0000" + CampoValor(DescontoAcrescimo, 2, 11, kCampoDescontoAcrescimoSubtotal), 3);
    else if (DescontoAcrescimo < 0)
        EnviaComando("03" + std::string(10, ' ') + CampoValor(-DescontoAcrescimo, 2, 12, kCampoDescontoAcrescimoSubtotal),
                     3);
    // Set even for a zero adjustment, when no command is sent. Then this flag alone makes Estado
    // report the payment stage.
    fsFechando = true;
}

void TDAZaECFQuattro::Pagamento(const std::string& CodFormaPagto, double Valor, const std::string& Observacao) {
    // The brace separates the amount from the observation, which is cut at 80 characters.
    EnviaComando("10" + CodFormaPagto + CampoValor(Valor, 2, 12, kCampoPagamento) + "{" + Observacao.substr(0, 80), 5,
                 5);
}

void TDAZaECFQuattro::EfetuaPagamento(const std::string& CodFormaPagto, double Valor, const std::string& Observacao,
                                      bool, int) {
    Pagamento(CodFormaPagto, Valor, Observacao);
    // Set after the command, so a payment that raises an error does not move the coupon into the
    // payment stage.
    fsFechando = true;
}

void TDAZaECFQuattro::EfetuaPagamentoNaoFiscal(const std::string& CodFormaPagto, double Valor,
                                               const std::string& Observacao, bool) {
    // Leaves fsFechando alone, unlike EfetuaPagamento, since that flag follows the fiscal coupon
    // only.
    Pagamento(CodFormaPagto, Valor, Observacao);
}

void TDAZaECFQuattro::FechaCupom(const std::string& Observacao, int) {
    SetAguardaImpressao(true);
    EnviaComando("12" + LinhasRodape(Observacao), 10);
    // Cleared only once the closing command has returned; if it throws, Estado still reports the
    // payment stage and CancelaCupom can take its recovery path.
    fsFechando = false;
}

// Tries the plain cancel first. If the printer refuses or stays silent while the coupon is in its
// payment, the coupon is completed and the cancel is sent again.
void TDAZaECFQuattro::CancelaCupom(int) {
    bool recupera = false;
    SetAguardaImpressao(true);
    try {
        // Estado is asked only after a refusal. It relies on fsFechando, which therefore must not
        // be cleared before this point.
        recupera = EnviaComando("05", 25).compare(0, 2, ".+") != 0 && Estado() == estPagamento;
    } catch (const EDAZaECFSemResposta&) {
        // Silence in any other state cannot be mended by completing the coupon, so the original
        // exception goes on to the caller.
        if (Estado() != estPagamento) throw;
        recupera = true;
    }
    if (recupera) {
        // A coupon in its payment is paid and closed before it can be cancelled.
        EnviaComando("1001" + CampoValor(Subtotal(), 2, 12, kCampoSubtotal));
        // The coupon has to be closed for the second 05 to work, now as the cancelling of a
        // finished document.
        EnviaComando("12", 10);
        EnviaComando("05", 25);
    }
    fsFechando = false;
    // A report or linked receipt may still be open on the printer even when no coupon is; it is
    // closed here as well.
    FechaRelatorio();
}

// The item number is sent with three digits, so item 7 goes as 04007.
void TDAZaECFQuattro::CancelaItemVendido(int NumItem) { EnviaComando("04" + CampoNumerico(NumItem, 3)); }

void TDAZaECFQuattro::AbreNaoFiscal(const std::string&, const std::string&, const std::string&) {
    EnviaComando("19", 5);
}

void TDAZaECFQuattro::RegistraItemNaoFiscal(const std::string& CodCNF, double Valor, const std::string&) {
    EnviaComando("07" + CodCNF + CampoValor(Valor, 2, 12, kCampoNaoFiscal), 3);
}

// The same closing command as for a coupon, but without footer lines; the observation is not sent.
void TDAZaECFQuattro::FechaNaoFiscal(const std::string&, int) { EnviaComando("12", 10); }

// ---- reports, readings and the rest ----

void TDAZaECFQuattro::AbreRelatorioGerencial(int) {
    SetAguardaImpressao(true);
    EnviaComando("13S", 50);
}

void TDAZaECFQuattro::AbreCupomVinculado(const std::string& COO, const std::string& CodFormaPagto,
                                         const std::string&, double) {
    // The same command opens a plain non-fiscal receipt when sent alone; here the coupon's number
    // and the payment form follow it. COO 123 with form 02 gives 1900012302. It is built before
    // the wait flag is set, so a number that cannot be converted leaves that flag untouched.
    const std::string cmd = "1900" + CampoNumerico(StrToInt(Trim(COO)), 4) + CodFormaPagto;
    SetAguardaImpressao(true);
    EnviaComando(cmd, 10);
}

void TDAZaECFQuattro::FechaRelatorio() {
    // Each kind of document is queried before its closing command goes out, so calling this with
    // nothing open prints nothing. That lets CancelaCupom call it without checking first.
    if (EnviaComando("5605").compare(0, 5, ".+05S") == 0) {
        SetAguardaImpressao(true);
        EnviaComando("08", 10);
    }
    if (EnviaComando("5606").compare(0, 5, ".+06S") == 0) {
        SetAguardaImpressao(true);
        EnviaComando("12", 10);
    }
}

void TDAZaECFQuattro::LeituraX() {
    SetAguardaImpressao(true);
    // Differs from AbreRelatorioGerencial only in the last letter: N prints the reading and ends,
    // S leaves the report open for more lines.
    EnviaComando("13N", 45);
}

void TDAZaECFQuattro::LeituraXSerial(std::vector<std::string>& Linhas) {
    Linhas.clear();
    // The bar at the end asks for the reading over the serial line instead of on paper; the fiscal
    // memory readings below use the same mark.
    LeRelatorioSerial("13|", Linhas);
}

void TDAZaECFQuattro::ReducaoZ(TDateTime DataHora) {
    SetAguardaImpressao(true);
    EnviaComando("14N", 50);
    // The clock is set only after the reduction, and a zero date skips it. Time comes first in the
    // field: 08:30:15 on day 5 of month 3 in year 24 is sent as 083015050324.
    if (!DataHora.IsZero()) {
        // A refused clock setting is ignored, because the reduction has already been made and an
        // error here would look as if it had failed.
        try {
            EnviaComando("35" + FormatDateTime("hhnnssddmmyy", DataHora));
        } catch (const Exception&) {
        }
    }
}

void TDAZaECFQuattro::LeituraMemoriaFiscal(int ReducaoInicial, int ReducaoFinal, bool) {
    SetAguardaImpressao(true);
    // The time allowed grows with the range: reductions 10 to 40 give 30 plus 20, hence 50. The
    // absolute value keeps it positive if the limits come in reverse order.
    EnviaComando("15" + CampoNumerico(ReducaoInicial, 4) + CampoNumerico(ReducaoFinal, 4),
                 std::abs(ReducaoFinal - ReducaoInicial) + 20);
}

void TDAZaECFQuattro::LeituraMemoriaFiscal(TDateTime DataInicial, TDateTime DataFinal, bool) {
    SetAguardaImpressao(true);
    // The allowance counts whole days, as DateOf drops the time of day: the first to the 31st of a
    // month gives 30 plus 20.
    EnviaComando("16" + DataCmdQuattro(DataInicial) + DataCmdQuattro(DataFinal),
                 int(std::abs(DateOf(DataFinal).Value - DateOf(DataInicial).Value)) + 20);
}

void TDAZaECFQuattro::LeituraMemoriaFiscalSerial(int ReducaoInicial, int ReducaoFinal,
                                                 std::vector<std::string>& Linhas, bool) {
    LeRelatorioSerial("15" + CampoNumerico(ReducaoInicial, 4) + CampoNumerico(ReducaoFinal, 4) + "|", Linhas);
}

void TDAZaECFQuattro::LeituraMemoriaFiscalSerial(TDateTime DataInicial, TDateTime DataFinal,
                                                 std::vector<std::string>& Linhas, bool) {
    LeRelatorioSerial("16" + DataCmdQuattro(DataInicial) + DataCmdQuattro(DataFinal) + "|", Linhas);
}

void TDAZaECFQuattro::PulaLinhas(int NumLinhas) {
    // Zero means the configured spacing between coupons, not zero lines. The result is then held
    // between 0 and 9, since the command has room for one digit: 12 becomes 9.
    int n = NumLinhas == 0 ? LinhasEntreCupons() : NumLinhas;
    if (n > 8) n = 9;
    if (n < 0) n = 0;
    EnviaComando("089" + IntToStr(n));
}

void TDAZaECFQuattro::AbreGaveta() { EnviaComando("21", 7); }

void TDAZaECFQuattro::MudaArredondamento(bool Arredondar) {
    EnviaComando(std::string("5701") + (Arredondar ? "S" : "N"), 3);
    // The cache is blanked instead of taking the new value, so the next Arredonda reads what the
    // printer really holds. VendeItem computes percentage discounts from it.
    fsArredonda = ' ';
}

// ---- cheques ----

void TDAZaECFQuattro::CarregaModelosCheque() {
    // A file named by the user must exist. The check comes before the list is cleared, so the
    // layouts loaded earlier survive the exception.
    if (!fsArqFormato_ChequeTXT.empty() && !std::ifstream(fsArqFormato_ChequeTXT).good())
        throw EDAZaECFErro("Arquivo " + fsArqFormato_ChequeTXT + " não encontrado. " +
                           "Valores padrões serão utilizados.");
    // Sources are tried in order: the named file, then Formato_cheque.txt in the program's folder,
    // then the built-in table. The table is used only when the file cannot be opened; an empty
    // file gives an empty list.
    const std::string arquivo =
        fsArqFormato_ChequeTXT.empty() ? ProgramFolder::Path() + "/Formato_cheque.txt" : fsArqFormato_ChequeTXT;
    fsModelosCheque.clear();
    std::ifstream in(arquivo);
    if (in.good()) {
        std::string l;
        while (std::getline(in, l)) {
            // Files with Windows line ends keep a carriage return after getline on other
            // platforms.
            if (!l.empty() && l.back() == '\r') l.pop_back();
            fsModelosCheque.push_back(l);
        }
    } else {
        fsModelosCheque.assign(std::begin(kModelosChequeQuattro), std::end(kModelosChequeQuattro));
    }
}

std::vector<std::string>& TDAZaECFQuattro::ModelosCheque() {
    // The source is read again on each call, so changes made through the returned reference are
    // lost at the next one.
    CarregaModelosCheque();
    return fsModelosCheque;
}

void TDAZaECFQuattro::SetArqFormato_ChequeTXT(const std::string& arquivo) {
    fsArqFormato_ChequeTXT = arquivo;
    // Loading at once reports a wrong path here, and not later in the middle of printing a cheque.
    CarregaModelosCheque();
}

std::string TDAZaECFQuattro::AchaModeloBanco(const std::string& Banco) {
    std::string b = Trim(Banco);
    // The bank's number is filled with zeros to three digits to match the start of a layout line:
    // bank 1 becomes 001, finds 00108080607071005 and yields 08080607071005.
    if (b.size() < 3) b.insert(0, 3 - b.size(), '0');
    if (fsModelosCheque.empty()) CarregaModelosCheque();
    for (const std::string& l : fsModelosCheque) {
        if (l.compare(0, 3, b) != 0 || l.size() < 3) continue;
        std::string digitos;
        // Only digits are kept, so a line of the file may separate its numbers with blanks or
        // signs. The first line for a bank wins if it is listed twice.
        for (char c : l.substr(3))
            if (c >= '0' && c <= '9') digitos += c;
        return digitos;
    }
    // Empty when the bank has no layout; ImprimeCheque then sends its last command without one.
    return {};
}

void TDAZaECFQuattro::ImprimeCheque(const std::string& Banco, double Valor, const std::string& Favorecido,
                                    const std::string& Cidade, TDateTime Data, const std::string& Observacao) {
    // Converted before the first command, so an amount that does not fit stops the cheque before
    // any field reaches the printer.
    const std::string valor = CampoValor(Valor, 2, 12, kCampoCheque);
    EnviaComando("5901" + Favorecido.substr(0, 65));
    EnviaComando("5902" + Cidade.substr(0, 30));
    EnviaComando("5903" + FormatDateTime("ddmmyy", Data));
    EnviaComando("5904" + valor);
    EnviaComando("5905" + Observacao.substr(0, 60));
    // The observation has two parts of 60 characters, and anything beyond 120 is dropped. This
    // part is sent even when empty.
    EnviaComando("5906" + (Observacao.size() > 60 ? Observacao.substr(60, 60) : std::string()));
    // The currency's name in the singular, followed by the plural.
    EnviaComando("5907Real");
    EnviaComando("5908Reais");
    int banco = 0;
    // A bank that is not a number is replaced by bank 1, and so gets the layout of 001.
    if (!TryStrToInt(Trim(Banco), banco)) banco = 1;
    const std::string b = CampoNumerico(banco, 3);
    // The earlier commands only hand over fields; printing starts with the last one, so the wait
    // is asked for here.
    SetAguardaImpressao(true);
    EnviaComando("5909" + b + "S" + AchaModeloBanco(b), 30);
}

void TDAZaECFQuattro::CancelaImpressaoCheque() {
    // Always throws: the cheque can be released only at the printer itself, and the message tells
    // the operator how.
    throw EDAZaECFErro("Impressora " + ModeloStr() + " não possui comando para " + "cancelar a impressão de cheques. " +
                       "\r\nPor favor desligue e ligue a impressora ou insira " + "um documento.");
}

}  // namespace vantre
