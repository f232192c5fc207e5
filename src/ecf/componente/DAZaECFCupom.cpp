// The fiscal coupon through the component: opening (also the passenger ticket), the items with
// their checks, the adjustments and cancellations of items, the subtotal, the payments, the
// closing with its footer and the cancellation; and the item rounding rules.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

#include "base/Format.h"
#include "base/Rounding.h"
#include "base/Text.h"
#include "ecf/DAZaECFKit.h"
#include "ecf/componente/DAZaECF.h"
#include "ecf/componente/DAZaECFLigacoes.h"
#include "ecf/componente/DAZaECFOperacao.h"

namespace vantre {

// Builds each fiscal step of the coupon as a TDAZaECFOperacao, whose lambdas check, call the
// driver, echo to the memo, feed the register and raise events, and hands it to Executa. The
// lambdas capture locals by reference, so they are valid only until the method returns, and values
// found in Checa serve the steps after it. ItemEmVenda is that shared state for a sale, with the
// caller's rate in AliquotaICMS and the driver's in AliquotaECF. Between calls, fsMensagemRodape
// carries the subtotal's message to FechaCupom, and ZeraCupom drops it with the consumer when a
// coupon is closed or cancelled.
struct TDAZaECF::ItemEmVenda {
    std::string Codigo, Descricao, AliquotaICMS, AliquotaECF, Unidade, TipoDescontoAcrescimo, DescontoAcrescimo;
    double Qtd = 0, ValorUnitario = 0, ValorDescontoAcrescimo = 0;
    int CodDepartamento = -1;
};

namespace {

// An empty text gives '\0', which matches none of the accepted letters, so the checks refuse it
// without a test of their own.
char InicialDe(const std::string& s) { return s.empty() ? '\0' : s[0]; }

// Looks at the first character alone, and in upper case: "DESCONTO" passes as "D", while "d" is
// refused. Callers therefore put the text in upper case and fill in the defaults first.
void ValidaDescontoAcrescimo(const std::string& DescontoAcrescimo, const std::string& TipoDescontoAcrescimo) {
    const char da = InicialDe(DescontoAcrescimo);
    if (da != 'A' && da != 'D')
        throw EDAZaECFCMDInvalido("DescontoAcrescimo deve ser \"A\"-Acrescimo, ou \"D\"-Desconto");
    const char tipo = InicialDe(TipoDescontoAcrescimo);
    if (tipo != '$' && tipo != '%')
        throw EDAZaECFCMDInvalido("TipoDescontoAcrescimo deve ser \"%\"-Porcentagem, ou \"$\"-Valor");
}

// The footer's line breaks as the printers take them: CR LF and a lone CR become LF, and so does
// every "|".
std::string QuebrasDoRodape(std::string texto) {
    // The pair goes first: were the lone CR replaced before it, "a\r\nb" would become "a", an
    // empty line and "b".
    texto = StringReplaceAll(std::move(texto), "\r\n", "\n");
    std::replace(texto.begin(), texto.end(), '\r', '\n');
    std::replace(texto.begin(), texto.end(), '|', '\n');
    return texto;
}

// The text in lines of at most `colunas` characters (code points), its line breaks kept.
std::vector<std::string> LinhasDoTexto(const std::string& texto, int colunas) {
    std::vector<std::string> linhas;
    // At least 1: with a width of 0 each piece would be empty, nothing would be removed from the
    // line and the inner loop would not end.
    const size_t largura = size_t(std::max(colunas, 1));
    size_t inicio = 0;
    while (inicio < texto.size()) {
        size_t fim = texto.find('\n', inicio);
        const bool ultima = fim == std::string::npos;
        std::string_view linha(texto.data() + inicio, (ultima ? texto.size() : fim) - inicio);
        // Runs once even for an empty line, so a blank line between two breaks is kept as an empty
        // entry.
        do {
            std::string pedaco = Utf8Left(linha, largura);
            // Utf8Left counts code points but the view advances by the piece's size in bytes, so
            // an accented letter is neither split nor repeated.
            linha.remove_prefix(pedaco.size());
            linhas.push_back(std::move(pedaco));
        } while (!linha.empty());
        if (ultima) break;
        inicio = fim + 1;
    }
    return linhas;
}

}  // namespace

// ---- opening ----

bool TDAZaECF::TestaPodeAbrirCupom() {
    Rotula("TestaPodeAbrirCupom");
    return fsECF->TestaPodeAbrirCupom();
}

void TDAZaECF::IdentificaConsumidor(const std::string& CPF_CNPJ, const std::string& Nome,
                                    const std::string& Endereco) {
    // What the printer cannot print is left as it will be printed.
    Consumidor().AtribuiConsumidor(CPF_CNPJ, DecodificarPaginaDeCodigoECF(CodificarPaginaDeCodigoECF(Nome)),
                                   DecodificarPaginaDeCodigoECF(CodificarPaginaDeCodigoECF(Endereco)));
}

void TDAZaECF::AbreCupom(const std::string& CPF_CNPJ, const std::string& Nome, const std::string& Endereco,
                         bool ModoPreVenda) {
    TDAZaECFOperacao op;
    op.Rotulo = "AbreCupom( " + CPF_CNPJ + ", " + Nome + ", " + Endereco + " )";
    op.VerificaRFD = TDAZaECFVerificaRFD::DepoisDoRotulo;
    op.NovoDocumento = true;
    op.VerificaGT = true;
    op.Antes = [&] {
        if (OnAntesAbreCupom) OnAntesAbreCupom(CPF_CNPJ, Nome, Endereco);
        // The consumer is recorded only when the document number is not blank; a name or address
        // passed without one is ignored here. It happens after the caller's event, so an exception
        // from the event leaves the consumer as it was.
        if (!Trim(CPF_CNPJ).empty()) IdentificaConsumidor(CPF_CNPJ, Nome, Endereco);
        if (fsIdentificarOperador) {
            try {
                IdentificaOperador(Operador());
            } catch (...) {
                // The coupon opens without the operator's name.
            }
        }
    };
    op.Driver = [&] {
        // The mode is set for each opening, so one left by an earlier coupon does not carry over.
        // ExecutaSubtotal turns it off again for the coupon.
        fsECF->SetModoPreVenda(ModoPreVenda);
        fsECF->AbreCupom();
    };
    op.Erro = TratadorDoEvento(OnErrorAbreCupom);
    op.Memo = [&] {
        TDAZaECFEcoMemo eco(pmAbreCupom);
        eco.Texto = CPF_CNPJ;
        MemoEco(eco);
    };
    op.RFD = [](TDAZaRFD& rfd) { rfd.AbreCupom(); };
    op.Depois = [&] {
        if (OnDepoisAbreCupom) OnDepoisAbreCupom(CPF_CNPJ, Nome, Endereco);
    };
    Executa(op);
}

// A ticket counts as a coupon for the outside: it shares OnErrorAbreCupom and OnDepoisAbreCupom,
// the latter with the passenger's RG where a coupon passes the CPF or CNPJ, and the register
// records a plain coupon opening. Only the event before and the memo echo are its own.
void TDAZaECF::AbreBilhetePassagem(const std::string& Origem, const std::string& Destino, const std::string& Linha,
                                   const std::string& Agencia, TDateTime DataHora, const std::string& Poltrona,
                                   const std::string& Plataforma, TDAZaECFTipoBilhete Tipo,
                                   const std::string& UFDestino, const std::string& PassageiroRG,
                                   const std::string& PassageiroNome, const std::string& PassageiroEnd) {
    TDAZaECFOperacao op;
    op.Rotulo = "AbreBilhetePassagem( " + Origem + ", " + Destino + ", " + Linha + ", " + Agencia + ", " +
                FormatDateTime("dd/mm/yyyy hh:nn:ss", DataHora) + ", " + Poltrona + ", " + Plataforma + ", " +
                IntToStr(int(Tipo)) + ", " + UFDestino + ", " + PassageiroRG + ", " + PassageiroNome + ", " +
                PassageiroEnd + " )";
    op.NovoDocumento = true;
    op.VerificaGT = true;
    op.Antes = [&] {
        if (OnAntesAbreBilhetePassagem)
            OnAntesAbreBilhetePassagem(Origem, Destino, Linha, Agencia, DataHora, Poltrona, Plataforma, Tipo,
                                       UFDestino, PassageiroRG, PassageiroNome, PassageiroEnd);
    };
    op.Driver = [&] {
        // Only the driver receives texts in the printer's code page; the label and the events keep
        // the caller's text.
        auto c = [this](const std::string& t) { return CodificarPaginaDeCodigoECF(t); };
        fsECF->AbreBilhetePassagem(c(Origem), c(Destino), c(Linha), c(Agencia), DataHora, c(Poltrona), c(Plataforma),
                                   Tipo, c(UFDestino), c(PassageiroRG), c(PassageiroNome), c(PassageiroEnd));
    };
    op.Erro = TratadorDoEvento(OnErrorAbreCupom);
    op.Memo = [&] { MemoEco(TDAZaECFEcoMemo(pmAbreBilhetePassagem)); };
    op.RFD = [](TDAZaRFD& rfd) { rfd.AbreCupom(); };
    op.Depois = [&] {
        if (OnDepoisAbreCupom) OnDepoisAbreCupom(PassageiroRG, PassageiroNome, PassageiroEnd);
    };
    Executa(op);
}

// ---- items ----

void TDAZaECF::LegendaInmetroProximoItem() {
    Rotula("LegendaInmetroProximoItem");
    fsECF->LegendaInmetroProximoItem();
}

// The common path of VendeItem and VendeItemEx, which differ only in the driver call they pass in.
// It normalizes the item in place, so that the label, checks, events, driver, memo and register
// work on the same values, and `driver` reads them from the same object when it runs.
void TDAZaECF::ExecutaItem(ItemEmVenda& it, const std::function<void(const std::string& descricao)>& driver) {
    it.AliquotaICMS = UpperCase(Trim(it.AliquotaICMS));
    it.DescontoAcrescimo = UpperCase(Trim(it.DescontoAcrescimo));
    if (it.DescontoAcrescimo.empty()) it.DescontoAcrescimo = "D";
    if (it.TipoDescontoAcrescimo.empty()) it.TipoDescontoAcrescimo = "%";
    if (Trim(it.Unidade).empty()) it.Unidade = "UN";
    // Rounded before the check, so a quantity that vanishes is refused: 0.0004 with three decimals
    // becomes 0 and fails the test for more than 0. The unit price behaves the same way.
    it.Qtd = RoundHalfEven(it.Qtd, DecimaisQtd());
    it.ValorUnitario = RoundHalfEven(it.ValorUnitario, DecimaisPreco());

    TDAZaECFOperacao op;
    op.Rotulo = "VendeItem( " + it.Codigo + " , " + it.Descricao + " , " + it.AliquotaICMS + " , " +
                FloatToStr(it.Qtd) + " , " + FloatToStr(it.ValorUnitario) + " , " +
                FloatToStr(it.ValorDescontoAcrescimo) + " , " + it.Unidade + " , " + it.TipoDescontoAcrescimo +
                " , " + it.DescontoAcrescimo + " , " + IntToStr(it.CodDepartamento) + " )";
    op.RecarregaAAC = true;
    op.Checa = [&] {
        // Written so that a value that is no number (or no finite one) is refused too: the virtual
        // printer and the emulator would keep it in their memory.
        if (!(it.Qtd > 0) || !std::isfinite(it.Qtd)) throw EDAZaECFCMDInvalido("Quantidade deve ser superior a 0.");
        if (!(it.ValorUnitario > 0) || !std::isfinite(it.ValorUnitario))
            throw EDAZaECFCMDInvalido("Valor Unitario deve ser superior a 0.");
        // Zero is accepted and means no adjustment. DescontoAcrescimoItemAnterior, whose whole
        // purpose is the adjustment, refuses it.
        if (!(it.ValorDescontoAcrescimo >= 0) || !std::isfinite(it.ValorDescontoAcrescimo))
            throw EDAZaECFCMDInvalido("ValorDescontoAcrescimo deve ser positivo");
        if (it.AliquotaICMS.empty()) throw EDAZaECFCMDInvalido("Aliquota de ICMS não pode ser vazia.");
        ValidaDescontoAcrescimo(it.DescontoAcrescimo, it.TipoDescontoAcrescimo);
        // The search works on a copy, so AliquotaICMS keeps the rate as the caller gave it, in
        // upper case, for the memo, the register and the event after. The driver and the event
        // before use AliquotaECF, which is empty until this step has run.
        it.AliquotaECF = it.AliquotaICMS;
        AchaICMSAliquota(it.AliquotaECF);
        // May raise it.Qtd, so the event, driver, memo and register can carry a slightly larger
        // quantity than the label, which was built before. It comes last because the adjustment
        // relies on a quantity and price already checked to be positive.
        if (ArredondaPorQtd() && !Arredonda()) ArredondarPorQtd(it.Qtd, it.ValorUnitario);
    };
    op.Antes = [&] {
        if (OnAntesVendeItem)
            OnAntesVendeItem(it.Codigo, it.Descricao, it.AliquotaECF, it.Qtd, it.ValorUnitario,
                             it.ValorDescontoAcrescimo, it.Unidade, it.TipoDescontoAcrescimo, it.DescontoAcrescimo);
    };
    op.Driver = [&] { driver(CodificarPaginaDeCodigoECF(it.Descricao)); };
    op.Erro = TratadorDoEvento(OnErrorVendeItem);
    op.AtualizaGT = true;
    op.Memo = [&] {
        TDAZaECFEcoMemo eco(pmVendeItem);
        eco.Codigo = it.Codigo;
        eco.Descricao = it.Descricao;
        eco.AliquotaICMS = it.AliquotaICMS;
        eco.Qtd = it.Qtd;
        eco.ValorUnitario = it.ValorUnitario;
        eco.ValorDescontoAcrescimo = it.ValorDescontoAcrescimo;
        eco.Unidade = it.Unidade;
        eco.TipoDescontoAcrescimo = it.TipoDescontoAcrescimo;
        eco.DescontoAcrescimo = it.DescontoAcrescimo;
        MemoEco(eco);
    };
    op.Depois = [&] {
        if (OnDepoisVendeItem)
            OnDepoisVendeItem(it.Codigo, it.Descricao, it.AliquotaICMS, it.Qtd, it.ValorUnitario,
                              it.ValorDescontoAcrescimo, it.Unidade, it.TipoDescontoAcrescimo, it.DescontoAcrescimo);
    };
    op.RFD = [&](TDAZaRFD& rfd) {
        // The totalizer as the register names it: F1, I1, N1, or sequence + type + rate ("01T1800").
        std::string totalizador;
        const char primeiro = InicialDe(it.AliquotaICMS);
        if (primeiro == 'F' || primeiro == 'I' || primeiro == 'N') {
            totalizador = std::string(1, primeiro) + "1";
        } else {
            // A copy again, so that the search cannot alter the item's own rate.
            std::string texto = it.AliquotaICMS;
            if (const TDAZaECFAliquota* a = AchaICMSAliquota(texto))
                totalizador = Format("%.2d%s%.4d", {int(a->Sequencia), std::string(1, a->Tipo()),
                                                    int64_t(std::llround(a->Aliquota * 100))});
        }
        // The register takes one signed amount in money. For 3 units at 10.00 with a 10 %
        // discount, the gross is 30.00, the percentage gives 3.00 and the "D" makes it -3.00. A
        // "$" value skips the percentage and only takes the sign; zero stays zero.
        double valor = it.ValorDescontoAcrescimo;
        if (valor > 0) {
            if (InicialDe(it.TipoDescontoAcrescimo) == '%')
                valor = RoundHalfEven(RoundABNT(it.ValorUnitario * it.Qtd, 2) * valor / 100, 2);
            if (InicialDe(it.DescontoAcrescimo) == 'D') valor = -valor;
        }
        rfd.VendeItem(it.Codigo, it.Descricao, it.Qtd, it.ValorUnitario, it.Unidade, valor, totalizador);
    };
    op.Ordem = TDAZaECFOrdemApos::RFDPorUltimo;
    Executa(op);
}

void TDAZaECF::VendeItem(std::string Codigo, std::string Descricao, std::string AliquotaICMS, double Qtd,
                         double ValorUnitario, double ValorDescontoAcrescimo, std::string Unidade,
                         std::string TipoDescontoAcrescimo, std::string DescontoAcrescimo, int CodDepartamento) {
    // Filled by position, so the order must follow the fields of ItemEmVenda; the empty braces are
    // AliquotaECF, which ExecutaItem sets. A field added in the middle of the struct shifts the
    // values here and in VendeItemEx.
    ItemEmVenda it{std::move(Codigo),  std::move(Descricao),
                   std::move(AliquotaICMS), {},
                   std::move(Unidade), std::move(TipoDescontoAcrescimo),
                   std::move(DescontoAcrescimo), Qtd,
                   ValorUnitario,      ValorDescontoAcrescimo,
                   CodDepartamento};
    ExecutaItem(it, [&](const std::string& descricao) {
        fsECF->VendeItem(it.Codigo, descricao, it.AliquotaECF, it.Qtd, it.ValorUnitario, it.ValorDescontoAcrescimo,
                         it.Unidade, it.TipoDescontoAcrescimo, it.DescontoAcrescimo, it.CodDepartamento);
    });
}

// Starts from a copy of the caller's item, so the fields ItemEmVenda does not know reach the
// driver untouched, and then overwrites those that ExecutaItem may have changed. A new
// normalization in ExecutaItem needs its line here as well.
void TDAZaECF::VendeItemEx(TDAZaECFItemEx Item) {
    ItemEmVenda it{Item.Codigo,    Item.Descricao,           Item.AliquotaICMS,          {},
                   Item.Unidade,   Item.TipoDescontoAcrescimo, Item.DescontoAcrescimo, Item.Qtd,
                   Item.ValorUnitario, Item.ValorDescontoAcrescimo, Item.CodDepartamento};
    ExecutaItem(it, [&](const std::string& descricao) {
        TDAZaECFItemEx enviado = Item;
        enviado.Codigo = it.Codigo;
        enviado.Descricao = descricao;
        enviado.AliquotaICMS = it.AliquotaECF;
        enviado.Qtd = it.Qtd;
        enviado.ValorUnitario = it.ValorUnitario;
        enviado.Unidade = it.Unidade;
        enviado.TipoDescontoAcrescimo = it.TipoDescontoAcrescimo;
        enviado.DescontoAcrescimo = it.DescontoAcrescimo;
        // Zero counts as not given and takes the component's decimals, so an item cannot ask for
        // zero decimals by itself.
        if (enviado.CasasDecimaisQtde == 0) enviado.CasasDecimaisQtde = DecimaisQtd();
        if (enviado.CasasDecimaisValor == 0) enviado.CasasDecimaisValor = DecimaisPreco();
        // Compared as is: a lower-case 'a' or 't' also counts as not given and falls back to the
        // component's rule.
        if (enviado.ArredondaTrunca != 'A' && enviado.ArredondaTrunca != 'T')
            enviado.ArredondaTrunca = Arredonda() ? 'A' : 'T';
        fsECF->VendeItemEx(enviado);
    });
}

void TDAZaECF::DescontoAcrescimoItemAnterior(double ValorDescontoAcrescimo, std::string DescontoAcrescimo,
                                             std::string TipoDescontoAcrescimo, int NumItem) {
    // Upper case but not trimmed, unlike in a sale: " D" with a leading blank is refused by the
    // check.
    DescontoAcrescimo = UpperCase(DescontoAcrescimo);
    if (DescontoAcrescimo.empty()) DescontoAcrescimo = "D";
    if (TipoDescontoAcrescimo.empty()) TipoDescontoAcrescimo = "%";
    TDAZaECFOperacao op;
    op.Rotulo = "DescontoAcrescimoItemAnterior( " + FloatToStr(ValorDescontoAcrescimo) + " , " + DescontoAcrescimo +
                " , " + TipoDescontoAcrescimo + " , " + IntToStr(NumItem) + " )";
    op.RecarregaAAC = true;
    op.Checa = [&] {
        if (ValorDescontoAcrescimo <= 0) throw EDAZaECFCMDInvalido("ValorDescontoAcrescimo deve ser positivo");
        ValidaDescontoAcrescimo(DescontoAcrescimo, TipoDescontoAcrescimo);
    };
    op.Driver = [&] {
        fsECF->DescontoAcrescimoItemAnterior(ValorDescontoAcrescimo, DescontoAcrescimo, TipoDescontoAcrescimo,
                                             NumItem);
    };
    // Set for a surcharge only, as a discount adds nothing to the sale. It is decided before Checa
    // has validated the letter, which does no harm to a refused call because the check throws.
    op.AtualizaGT = InicialDe(DescontoAcrescimo) != 'D';
    op.Memo = [&] {
        TDAZaECFEcoMemo eco(pmDescontoAcrescimoItemAnterior);
        eco.Valor = ValorDescontoAcrescimo;
        eco.DescontoAcrescimo = DescontoAcrescimo;
        eco.TipoDescontoAcrescimo = TipoDescontoAcrescimo;
        eco.Numero = NumItem;
        MemoEco(eco);
    };
    Executa(op);
}

// The driver, memo and register receive the same item number, and no value goes with it. No range
// is tested here.
void TDAZaECF::CancelaItemVendido(int NumItem) {
    TDAZaECFOperacao op;
    op.Rotulo = "CancelaItemVendido( " + IntToStr(NumItem) + " )";
    op.RecarregaAAC = true;
    op.Antes = [&] {
        if (OnAntesCancelaItemVendido) OnAntesCancelaItemVendido(NumItem);
    };
    op.Driver = [&] { fsECF->CancelaItemVendido(NumItem); };
    op.Erro = TratadorDoEvento(OnErrorCancelaItemVendido);
    op.Memo = [&] {
        TDAZaECFEcoMemo eco(pmCancelaItemVendido);
        eco.Numero = NumItem;
        MemoEco(eco);
    };
    op.RFD = [&](TDAZaRFD& rfd) { rfd.CancelaItemVendido(NumItem); };
    op.Depois = [&] {
        if (OnDepoisCancelaItemVendido) OnDepoisCancelaItemVendido(NumItem);
    };
    Executa(op);
}

// Unlike the full cancellation, it raises no event and gives the register nothing; the memo echo
// carries both the item number and the quantity cancelled.
void TDAZaECF::CancelaItemVendidoParcial(int NumItem, double Quantidade) {
    TDAZaECFOperacao op;
    op.Rotulo = "CancelaItemVendidoParcial";
    op.RecarregaAAC = true;
    op.Driver = [&] { fsECF->CancelaItemVendidoParcial(NumItem, Quantidade); };
    op.Memo = [&] {
        TDAZaECFEcoMemo eco(pmCancelaItemVendidoParcial);
        eco.Numero = NumItem;
        eco.Qtd = Quantidade;
        MemoEco(eco);
    };
    Executa(op);
}

// Only the driver acts: there is no echo, no register entry and no event.
void TDAZaECF::CancelaDescontoAcrescimoItem(int NumItem, const std::string& TipoAcrescimoDesconto) {
    TDAZaECFOperacao op;
    op.Rotulo = "CancelaDescontoAcrescimoItem";
    op.RecarregaAAC = true;
    op.Driver = [&] { fsECF->CancelaDescontoAcrescimoItem(NumItem, TipoAcrescimoDesconto); };
    Executa(op);
}

// ---- subtotal and payments (the coupon's and the non-fiscal voucher's) ----

void TDAZaECF::ExecutaSubtotal(bool cupom, double DescontoAcrescimo, const std::string& MensagemRodape) {
    DescontoAcrescimo = RoundHalfEven(DescontoAcrescimo, 2);
    // Stored before the operation runs, so the message is replaced even if the subtotal then
    // fails. FechaCupom prints it when it gets no text of its own.
    fsMensagemRodape = StringReplaceAll(StringReplaceAll(MensagemRodape, "\r\n", "\n"), "|", "\n");
    const std::string mensagem = fsMensagemRodape;
    double subtotalDoMemo = 0;

    TDAZaECFOperacao op;
    op.Rotulo = std::string(cupom ? "SubtotalizaCupom( " : "SubtotalizaNaoFiscal( ") + FloatToStr(DescontoAcrescimo) +
                " , " + mensagem + " )";
    op.RecarregaAAC = cupom;
    op.Checa = [&] {
        // Asked before the driver applies the adjustment: 50.00 with -5.00 gives 45.00. Read
        // afterwards, a subtotal that already includes the adjustment would count it twice. The
        // printer is not asked when no memo is in use.
        if (MemoEmUso()) subtotalDoMemo = DescontoAcrescimo + Subtotal();
        if (cupom) fsECF->SetModoPreVenda(false);
    };
    op.Antes = [&] {
        const auto& antes = cupom ? OnAntesSubtotalizaCupom : OnAntesSubtotalizaNaoFiscal;
        if (antes) antes(DescontoAcrescimo, MensagemRodape);
    };
    op.Driver = [&] {
        const std::string texto = CodificarPaginaDeCodigoECF(mensagem);
        if (cupom)
            fsECF->SubtotalizaCupom(DescontoAcrescimo, texto);
        else
            fsECF->SubtotalizaNaoFiscal(DescontoAcrescimo, texto);
    };
    op.Erro = TratadorDoEvento(cupom ? OnErrorSubtotalizaCupom : OnErrorSubtotalizaNaoFiscal);
    op.AtualizaGT = DescontoAcrescimo > 0;
    op.Memo = [&] {
        // Set before the echo, because the memo's blocks read this running figure while they
        // render.
        fsSubTotalPagto = subtotalDoMemo;
        TDAZaECFEcoMemo eco(pmSubtotal);
        eco.Valor = DescontoAcrescimo;
        MemoEco(eco);
    };
    if (cupom) op.RFD = [&](TDAZaRFD& rfd) { rfd.SubTotalizaCupom(DescontoAcrescimo); };
    // The coupon's event receives the message with its breaks already turned into LF, the
    // voucher's the text exactly as the caller passed it. Both events before the subtotal receive
    // the caller's text.
    op.Depois = [&] {
        if (cupom) {
            if (OnDepoisSubtotalizaCupom) OnDepoisSubtotalizaCupom(DescontoAcrescimo, mensagem);
        } else if (OnDepoisSubtotalizaNaoFiscal) {
            OnDepoisSubtotalizaNaoFiscal(DescontoAcrescimo, MensagemRodape);
        }
    };
    Executa(op);
}

void TDAZaECF::SubtotalizaCupom(double DescontoAcrescimo, const std::string& MensagemRodape) {
    ExecutaSubtotal(true, DescontoAcrescimo, MensagemRodape);
}

void TDAZaECF::CancelaDescontoAcrescimoSubTotal(char TipoAcrescimoDesconto) {
    TDAZaECFOperacao op;
    op.Rotulo = "CancelaDescontoAcrescimoSubTotal";
    op.RecarregaAAC = true;
    op.Driver = [&] { fsECF->CancelaDescontoAcrescimoSubTotal(TipoAcrescimoDesconto); };
    Executa(op);
}

// Turns the code into the description that the memo and the register show, and refuses an unknown
// code, or a linked voucher on a form that does not allow one. The description is returned as a
// copy, so it does not depend on the list of forms staying as it is.
std::string TDAZaECF::FormaDoPagamento(const std::string& codigo, bool ImprimeVinculado) {
    const TDAZaECFFormaPagamento* forma = AchaFPGIndice(codigo);
    if (!forma) throw EDAZaECFErro(Format("Forma de Pagamento: %s inválida", {codigo}));
    if (ImprimeVinculado && !forma->PermiteVinculado)
        throw EDAZaECFErro(Format("Forma de Pagamento: %s \nnão permite Cupom Vinculado", {codigo}));
    return forma->Descricao;
}

// Serves the coupon and the non-fiscal voucher. CodMeioPagamento matters only for the coupon, as
// the voucher's driver call does not take it. Unlike the subtotal, the register is told of the
// payment in both cases.
void TDAZaECF::ExecutaPagamento(bool cupom, const std::string& CodFormaPagto, double Valor,
                                const std::string& Observacao, bool ImprimeVinculado, int CodMeioPagamento) {
    const std::string codigo = Trim(CodFormaPagto);
    const std::string obs = TextoEmUmaLinha(Observacao);
    Valor = RoundHalfEven(Valor, 2);
    double pagoDoMemo = 0;
    std::string descricao;

    TDAZaECFOperacao op;
    op.Rotulo = std::string(cupom ? "EfetuaPagamento( " : "EfetuaPagamentoNaoFiscal( ") + codigo + " , " +
                FloatToStr(Valor) + " , " + obs + ", " + TextoLogico(ImprimeVinculado) +
                (cupom ? ", " + IntToStr(CodMeioPagamento) : std::string()) + " )";
    op.RecarregaAAC = cupom;
    op.Checa = [&] {
        // Taken before the driver registers the payment, for the reason given at the subtotal:
        // 20.00 already paid plus 30.00 now gives 50.00. It becomes fsTotalPago only in the memo
        // step.
        if (MemoEmUso()) pagoDoMemo = Valor + TotalPago();
        // Looked up inside the check, so a bad form is refused before the driver is called;
        // `descricao` is empty until then.
        descricao = FormaDoPagamento(codigo, ImprimeVinculado);
    };
    const auto& antes = cupom ? OnAntesEfetuaPagamento : OnAntesEfetuaPagamentoNaoFiscal;
    const auto& depois = cupom ? OnDepoisEfetuaPagamento : OnDepoisEfetuaPagamentoNaoFiscal;
    op.Antes = [&] {
        if (antes) antes(codigo, Valor, obs, ImprimeVinculado);
    };
    op.Driver = [&] {
        const std::string texto = CodificarPaginaDeCodigoECF(obs);
        if (cupom)
            fsECF->EfetuaPagamento(codigo, Valor, texto, ImprimeVinculado, CodMeioPagamento);
        else
            fsECF->EfetuaPagamentoNaoFiscal(codigo, Valor, texto, ImprimeVinculado);
    };
    op.Erro = TratadorDoEvento(cupom ? OnErrorEfetuaPagamento : OnErrorEfetuaPagamentoNaoFiscal);
    op.Memo = [&] {
        fsTotalPago = pagoDoMemo;
        TDAZaECFEcoMemo eco(pmPagamento);
        eco.Texto = descricao;
        eco.Observacao = obs;
        eco.Valor = Valor;
        MemoEco(eco);
    };
    op.RFD = [&](TDAZaRFD& rfd) { rfd.EfetuaPagamento(descricao, Valor); };
    op.Depois = [&] {
        if (depois) depois(codigo, Valor, obs, ImprimeVinculado);
    };
    Executa(op);
}

void TDAZaECF::EfetuaPagamento(const std::string& CodFormaPagto, double Valor, const std::string& Observacao,
                               bool ImprimeVinculado, int CodMeioPagamento) {
    ExecutaPagamento(true, CodFormaPagto, Valor, Observacao, ImprimeVinculado, CodMeioPagamento);
}

// Hands both codes to the driver without looking them up in the list of forms, as ExecutaPagamento
// does. There is no echo, register entry or event.
void TDAZaECF::EstornaPagamento(const std::string& CodFormaPagtoEstornar, const std::string& CodFormaPagtoEfetivar,
                                double Valor, const std::string& Observacao) {
    const std::string de = Trim(CodFormaPagtoEstornar);
    const std::string obs = TextoEmUmaLinha(Observacao);
    Valor = RoundHalfEven(Valor, 2);
    TDAZaECFOperacao op;
    op.Rotulo = "EstornaPagamento( " + de + ", " + CodFormaPagtoEfetivar + ", " + FloatToStr(Valor) + " , " + obs + " )";
    op.RecarregaAAC = true;
    op.Driver = [&] { fsECF->EstornaPagamento(de, CodFormaPagtoEfetivar, Valor, CodificarPaginaDeCodigoECF(obs)); };
    Executa(op);
}

// ---- closing and cancelling ----

void TDAZaECF::ZeraCupom() {
    fsMensagemRodape.clear();
    Consumidor().Zera();
    InfoRodapeCupom().Clear();
}

// Composes the footer in a fixed order before the operation starts: the PAF text, then the
// caller's text or the subtotal's message, then the consumer. The label, the event before, the
// memo and the driver all start from this one result.
void TDAZaECF::FechaCupom(const std::string& Observacao, int IndiceBMP) {
    std::string rodape = Observacao.empty() ? fsMensagemRodape : Observacao;

    TDAZaECFConsumidor& consumidor = Consumidor();
    std::string blocoConsumidor;
    if (!consumidor.Documento().empty()) blocoConsumidor += "|CPF/CNPJ consumidor: " + consumidor.Documento();
    if (!consumidor.Nome().empty()) blocoConsumidor += "|Nome: " + consumidor.Nome();
    if (!consumidor.Endereco().empty()) blocoConsumidor += "|Endereco: " + consumidor.Endereco();
    // The consumer goes into the footer text only if it was not already sent to the printer and
    // the printer does not print it by itself; otherwise it would appear twice.
    const bool consumidorNoRodape = !consumidor.Enviado() && !IdentificaConsumidorRodape();
    if (consumidorNoRodape) rodape += blocoConsumidor;

    // Comes after the consumer block is joined, since that block uses "|" as its line break, and
    // before the PAF text is put in front, whose own characters are therefore not converted here.
    rodape = QuebrasDoRodape(std::move(rodape));
    const std::string paf = Trim(MontaRodapePaf());
    if (!paf.empty()) rodape = paf + "\n" + rodape;
    // Zero or less means no limit, and the text is then not cut to the width either. With a limit,
    // wrapped lines count: one line of 100 characters at 48 columns takes 3. Surplus lines are
    // dropped from the end, so the PAF text in front is the last to be lost.
    if (NumMaxLinhasRodape() > 0) {
        std::vector<std::string> linhas = LinhasDoTexto(rodape, Colunas());
        if (int(linhas.size()) > NumMaxLinhasRodape()) linhas.resize(size_t(NumMaxLinhasRodape()));
        std::string ajustado;
        for (size_t i = 0; i < linhas.size(); ++i) ajustado += (i ? "\n" : "") + linhas[i];
        rodape = std::move(ajustado);
    }

    // The text exactly as the driver got it; the event after decodes it back, so it has content
    // only once the driver step has run.
    std::string enviado;
    TDAZaECFOperacao op;
    op.Rotulo = "FechaCupom( " + rodape + " )";
    op.RecarregaAAC = true;
    op.Checa = [&] {
        // A printer that prints the consumer itself: the memo still shows it.
        if (!consumidorNoRodape && IdentificaConsumidorRodape() && !blocoConsumidor.empty() && MemoEmUso()) {
            TDAZaECFEcoMemo eco(pmConsumidorRodape);
            // Trim takes away the break made from the block's leading "|", so the echo does not
            // begin with an empty line.
            eco.Texto = Trim(QuebrasDoRodape(blocoConsumidor));
            MemoEco(eco);
        }
    };
    op.Antes = [&] {
        if (OnAntesFechaCupom) OnAntesFechaCupom(rodape, IndiceBMP);
    };
    op.Driver = [&] {
        enviado = DecodificarTagsFormatacao(rodape, true);
        fsECF->FechaCupom(enviado, IndiceBMP);
    };
    op.Erro = TratadorDoEvento(OnErrorFechaCupom);
    op.Memo = [&] {
        TDAZaECFEcoMemo eco(pmFechaCupom);
        // The memo gets the footer with its formatting tags still in it; only the driver's text
        // has them decoded.
        eco.Texto = rodape;
        MemoEco(eco);
    };
    op.RFD = [](TDAZaRFD& rfd) { rfd.FechaCupom(); };
    op.Depois = [&] {
        if (OnDepoisFechaCupom) OnDepoisFechaCupom(DecodificarPaginaDeCodigoECF(enviado), IndiceBMP);
    };
    // The fuelling list is emptied only here, on closing; CancelaCupom drops the footer and the
    // consumer but leaves that list alone.
    op.Conclui = [&] {
        ZeraCupom();
        EsvaziaAbastecimentos();
    };
    Executa(op);
}

void TDAZaECF::CancelaCupom(int NumCOOCancelar) {
    TDAZaECFEstado estado = estDesconhecido;
    double subtotal = 0;
    int coo = 0;
    TDAZaECFOperacao op;
    op.Rotulo = "CancelaCupom";
    op.RecarregaAAC = true;
    op.VerificaRFD = TDAZaECFVerificaRFD::DepoisDoRotulo;
    op.Checa = [&] {
        // Read before the driver cancels, because afterwards the printer no longer describes the
        // document that was cancelled. Without a register or a memo these queries are skipped. A
        // number that does not parse gives 0.
        if (RFDEmUso() || MemoEmUso()) {
            estado = Estado();
            subtotal = Subtotal();
            coo = StrToIntDef(Trim(NumCupom()), 0);
        }
    };
    op.Antes = [&] {
        if (OnAntesCancelaCupom) OnAntesCancelaCupom(*this);
    };
    op.Driver = [&] { fsECF->CancelaCupom(NumCOOCancelar); };
    op.Erro = TratadorDoEvento(OnErrorCancelaCupom);
    op.AtualizaGT = true;
    op.RFD = [&](TDAZaRFD& rfd) { rfd.CancelaCupom(coo); };
    op.Conclui = [&] { ZeraCupom(); };
    op.Memo = [&] {
        TDAZaECFEcoMemo eco(pmCancelaCupom);
        eco.Estado = estado;
        eco.Subtotal = subtotal;
        eco.COO = coo;
        MemoEco(eco);
    };
    op.Depois = [&] {
        if (OnDepoisCancelaCupom) OnDepoisCancelaCupom(*this);
    };
    // Clearing ahead of the echo is harmless, as the echo uses only the values saved by Checa.
    op.Ordem = TDAZaECFOrdemApos::ConcluiAntesDoEco;
    Executa(op);
}

// ---- the item rounding rules ----

void TDAZaECF::ArredondarPorQtd(double& Qtd, double ValorUnitario, int Precisao) {
    const double fator = std::pow(10.0, -Precisao);
    const int casas = DecimaisQtd();
    const double passo = 1 / std::pow(10.0, casas);
    const double alvo = std::floor(Qtd * ValorUnitario * fator + 0.5);
    double obtido = Truncate(Qtd * ValorUnitario * fator, 0);
    // Each step raises the truncated total; the first one past the target is taken back.
    while (obtido < alvo) {
        // Rounded at each step so that binary errors do not pile up and the quantity keeps its
        // allowed decimals.
        Qtd = RoundHalfEven(Qtd + passo, casas);
        obtido = Truncate(Qtd * ValorUnitario * fator, 0);
        // With a high price one step can jump over the target: 0.333 at 25.55 is 850.815 cents
        // with target 851, but 0.334 already gives 853. The quantity returns to 0.333 and the
        // total stays at 8.50.
        if (obtido > alvo) {
            Qtd = RoundHalfEven(Qtd - passo, casas);
            break;
        }
    }
}

// 'A' rounds and 'T' truncates, in either case; another flag follows the component's settings. For
// 0.335 at 1.99 with two decimals, 'A' gives 0.67 and 'T' gives 0.66, or 0.67 when ArredondaPorQtd
// first lifts the quantity to 0.337.
double TDAZaECF::CalculaTotalItem(double AValorUnitario, double AQtd, int ADecimais, char FlagAT) {
    double total = AValorUnitario * AQtd;
    // The cast matters: toupper is undefined for a negative char other than EOF.
    FlagAT = char(std::toupper(static_cast<unsigned char>(FlagAT)));
    if (FlagAT == 'A' || (FlagAT != 'T' && (Arredonda() || ArredondaItemMFD())))
        return RoundABNT(total, ADecimais, 0.00001);
    if (ArredondaPorQtd()) {
        // The sign is turned because ArredondarPorQtd expects negative decimals. AQtd is a copy,
        // so the caller's quantity does not change, whereas ExecutaItem keeps the adjusted one.
        ArredondarPorQtd(AQtd, AValorUnitario, -ADecimais);
        total = AValorUnitario * AQtd;
    }
    return Truncate(total, ADecimais);
}

}  // namespace vantre
