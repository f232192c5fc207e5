/*
 * Runs an external client program once for each request and exchanges numbered-field files with
 * it. Executar is the common path: it writes the request, starts the program, waits for the return
 * file and then reads the answer. An administrative answer is just printed, while a payment's
 * answer is turned into the current response, which CRT then registers. A refusal or a missing
 * answer ends in an exception, so code after Executar can count on an approval.
 */
#include "tef/DAZaTEFDTicketCar.h"

#include "base/DateTime.h"
#include "base/Format.h"
#include "base/Rounding.h"
#include "tef/DAZaTEFD.h"

#include <cmath>
#include <filesystem>

namespace vantre {

namespace {

// The error_code form makes a path that cannot be examined count as absent instead of throwing.
bool Existe(const std::string& arquivo) {
    std::error_code ec;
    return !arquivo.empty() && std::filesystem::exists(arquivo, ec);
}

// A value times 10^casas, rounded on its decimal form: 2.5 units give "250", 10.000 gives "10000".
std::string Escalado(double valor, int casas) {
    // The product can fall a hair off a whole number in binary, so llround settles it before the
    // conversion to text.
    return IntToStr(std::llround(RoundHalfAwayFromZero(valor, casas) * std::pow(10.0, casas)));
}

// Seconds since midnight: 01:02:03 gives 3600 + 120 + 3 = "3723".
std::string SegundoDoDia() {
    const DateParts p = DecodeDateTime(Now());
    return IntToStr(p.Hour * 3600 + p.Minute * 60 + p.Second);
}

std::string Campo(int id, int seq, const std::string& valor) { return TDAZaTEFLinha::MontaChave(id, seq) + " = " + valor; }

}  // namespace

// --- TDAZaTEFDRespTicketCar ---

TDAZaTEFDRespTicketCar::TDAZaTEFDRespTicketCar() {
    fpDesescaparTudo = true;
    fpLerParcelasEPreDatado = false;
    fpLerTextoOperador = false;
    TipoGP = TDAZaTEFDTipo::gpTicketCar;
}

void TDAZaTEFDRespTicketCar::Clear() {
    TDAZaTEFDRespBanese::Clear();
    // Set again after the base class has cleared the response, which Executar reuses from one
    // payment to the next.
    TipoGP = TDAZaTEFDTipo::gpTicketCar;
}

std::unique_ptr<TDAZaTEFResp> TDAZaTEFDRespTicketCar::Clone() const {
    auto r = std::make_unique<TDAZaTEFDRespTicketCar>();
    r->Assign(*this);
    return r;
}

// --- TDAZaTEFDTicketCar ---

TDAZaTEFDTicketCar::TDAZaTEFDTicketCar(TDAZaTEFD* owner) : TDAZaTEFDClassArqProprio(owner) {
    SetTipo(TDAZaTEFDTipo::gpTicketCar);
    SetName("TicketCar");
    SetArqTemp("C:\\TCS\\TX\\INTTCS.tmp");
    SetArqReq("C:\\TCS\\TX\\INTTCS.001");
    SetArqSTS("C:\\TCS\\RX\\INTTCS.RET");
    SetArqResp("C:\\TCS\\RX\\INTTCS.001");
    SetGPExeName("C:\\TCS\\tcs.exe");
    SetResp(std::make_unique<TDAZaTEFDRespTicketCar>());
    fpViaClienteReduzidaDoComponente = true;
}

void TDAZaTEFDTicketCar::AtivarGP() {
    throw EDAZaTEFDErro("O programa do TicketCar é iniciado a cada transação e não pode ser ativado localmente");
}

bool TDAZaTEFDTicketCar::ADM() {
    Executar("ADM", 0, "");
    return true;
}

bool TDAZaTEFDTicketCar::CRT(double Valor, const std::string& IndiceFPG_ECF, const std::string&, int) {
    ValidarValorPagamento(Valor);
    Executar("CRT", Valor, IndiceFPG_ECF);
    // Reached only after an approval, since Executar throws otherwise.
    ProcessarRespostaPagamento(IndiceFPG_ECF, Valor);
    return true;
}

std::vector<std::string> TDAZaTEFDTicketCar::RequisicaoPagamento(double valor) {
    int numGNF = 0, numCOO = 0, numCNF = 0, codProduto = 0, indProdServ = 0, indISS = 0, posTotalizador = 0;
    std::string codTCS, descricao;
    double quant = 0, desconto = 0, unitario = 0;
    // Without a handler the sale data goes out as zeros and empty texts.
    if (OnObtemDadosVenda)
        OnObtemDadosVenda(numGNF, numCOO, numCNF, codProduto, indProdServ, indISS, posTotalizador, codTCS, descricao,
                          quant, desconto, unitario);
    // Amounts travel as whole numbers without a decimal sign: quantity, discount and value with
    // two decimals, the unit price with three, so 5.899 becomes "5899".
    return {Campo(500, 0, "CRT"),
            Campo(501, 0, SegundoDoDia()),
            Campo(502, 0, IntToStr(NumCaixa)),
            Campo(503, 0, IntToStr(numGNF)),
            Campo(504, 0, IntToStr(numCOO)),
            Campo(505, 0, IntToStr(NumLoja)),
            Campo(506, 0, codTCS),
            Campo(507, 0, Escalado(quant, 2)),
            Campo(508, 0, Escalado(desconto, 2)),
            Campo(509, 0, IntToStr(codProduto)),
            Campo(509, 1, descricao),
            Campo(510, 0, Escalado(valor, 2)),
            Campo(518, 0, IntToStr(indProdServ)),
            Campo(519, 0, Escalado(unitario, 3)),
            Campo(520, 0, IntToStr(indISS)),
            Campo(521, 0, IntToStr(numCNF)),
            Campo(522, 0, IntToStr(posTotalizador)),
            Campo(999, 999, "0")};
}

// Carries out one exchange from start to finish. Files are deleted only after they have been read,
// and sucesso stays false unless both the return file and the answer were read and accepted.
void TDAZaTEFDTicketCar::Executar(const std::string& header, double valor, const std::string& IndiceFPG_ECF) {
    GravaLog(Name() + " " + header);
    IniciarTroca();
    const std::string hora = HoraDaTroca();
    ++fpIDSeq;
    std::vector<std::string> pedido;
    if (header == "CRT") {
        pedido = RequisicaoPagamento(valor);
    } else if (AtualizaPrecos) {
        // The handler supplies the request lines complete; no field is added to them here.
        if (OnObtemListaProdutos) OnObtemListaProdutos(pedido);
    } else {
        pedido = {Campo(500, 0, "ADM"), Campo(501, 0, SegundoDoDia()), Campo(999, 999, "0")};
    }
    EntregarRequisicao(pedido);

    bool sucesso = false;
    try {
        ExecutarPrograma(GPExeName(), AtualizaPrecos ? std::vector<std::string>{"/A"} : std::vector<std::string>{});
        if (AguardarArquivo(ArqSTS())) {
            try {
                FRetorno.LeArquivo(ArqSTS());
            } catch (const EDAZaTEFArquivo& e) {
                GravaLog(Name() + " " + e.Message());
                throw EDAZaTEFDSTSInvalido("Falha na comunicação com o Gereciador Padrão: " + Name());
            }
            // A non-zero field 517 is a refusal. Its text is shown here, which is why the error
            // raised further down carries none.
            if (FRetorno.LeInformacao(517).AsInteger() != 0) {
                ApagarArquivoTEF(ArqSTS());
                Owner().DoExibeMsg(TDAZaTEFDOperacaoMensagem::opmOK, FRetorno.LeInformacao(517, 1).AsString());
            } else if (Existe(ArqResp())) {
                try {
                    FResposta.LeArquivo(ArqResp());
                } catch (const EDAZaTEFArquivo& e) {
                    GravaLog(Name() + " " + e.Message());
                    throw EDAZaTEFDSTSInvalido("Falha na comunicação com o Gereciador Padrão: " + Name());
                }
                if (LogDebug) GravaLog(Name() + " Resposta: " + FResposta.Texto());
                ApagarArquivoTEF(ArqSTS());
                ApagarArquivoTEF(ArqResp());
                sucesso = true;
            }
        }
    } catch (...) {
        // The request is removed on the failure path as well, so a later run of the program does
        // not find an old one.
        ApagarArquivoTEF(ArqReq());
        throw;
    }
    ApagarArquivoTEF(ArqReq());
    // the client's own text, when it sent one, has been shown
    if (!sucesso) throw EDAZaTEFDErro("");

    std::vector<std::string> comprovante;
    // Field 514 gives the number of receipt lines and field 515 holds them, numbered from 1.
    const int n = FResposta.LeInformacao(514).AsInteger();
    for (int i = 1; i <= n; ++i) {
        const std::string l = FResposta.LeInformacao(515, i).AsString();
        // Drops the first and last character, which enclose the line. Anything shorter than two
        // characters becomes a blank line, keeping the receipt's spacing.
        comprovante.push_back(l.size() >= 2 ? l.substr(1, l.size() - 2) : std::string());
    }
    if (header == "ADM") {
        ImprimirLinhas(comprovante, false, true);
        return;
    }
    Resp().Clear();
    // The answer is copied line by line into the cleared response, so its own fields are there
    // when MontarResposta completes it.
    for (const std::string& l : FResposta.Conteudo()) Resp().Conteudo.AdicionaLinha(l);
    MontarResposta(hora, "CRT", comprovante, IndiceFPG_ECF, valor);
}

}  // namespace vantre
