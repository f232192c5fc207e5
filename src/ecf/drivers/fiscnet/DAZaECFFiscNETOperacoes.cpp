// The FiscNET driver's fiscal operations: coupon, non-fiscal vouchers, reports and linked
// vouchers, readings, drawer and paper, the printer's tables and their day totals.
#include <algorithm>

#include "base/Format.h"
#include "base/Text.h"
#include "ecf/DAZaECFMarcasKit.h"
#include "ecf/drivers/fiscnet/DAZaECFFiscNET.h"

namespace vantre {

namespace {
namespace fn_operacoes {

// Cuts `texto` to its first `n` characters; a shorter text comes back whole. The callers apply it
// to the result of `Texto`, so the limit counts characters as they go into the command, not as the
// caller typed them.
std::string Esquerda(const std::string& texto, size_t n) { return texto.substr(0, std::min(n, texto.size())); }

// Whole days from `inicio` to `fim`.
int Dias(TDateTime inicio, TDateTime fim) { return int(fim - inicio); }

// The recovery of a cancellation reverses at most this many linked vouchers.
constexpr int kMaxPassosCancelamento = 99;
// A report block: the printer takes at most this many characters per text command.
constexpr size_t kBlocoTexto = 492;

}  // namespace fn_operacoes
}  // namespace

// Wraps `texto` to `colunas` and joins the lines again, each ended by a line feed, the last one
// included. A negative `maxLinhas` means no limit; with a limit of 8, the ninth line and those
// after it are dropped, and 0 yields an empty string.
std::string TDAZaECFFiscNET::Reajusta(const std::string& texto, int colunas, int maxLinhas) const {
    std::string r;
    int n = 0;
    for (const std::string& linha : AjustaLinhas(texto, colunas)) {
        if (maxLinhas >= 0 && n == maxLinhas) break;
        r += linha + "\n";
        ++n;
    }
    return r;
}

// ---- tax-rate codes ----

TDAZaECFAliquota* TDAZaECFFiscNET::AchaICMSAliquota(std::string& AliquotaICMS) {
    // The code is rewritten in place below, so the error message needs this copy of what the
    // caller passed.
    const std::string original = AliquotaICMS;
    if (!AliquotaICMS.empty() && (AliquotaICMS[0] == 'T' || AliquotaICMS[0] == 't')) {
        int numero = 0;
        // At most two characters after the T are read as the number, so "T05" and "t5" both become
        // "T5" before the lookup. A lone "T" leaves an empty string to convert and is refused with
        // the exception.
        if (!TryStrToInt(AliquotaICMS.substr(1, 2), numero) || AliquotaICMS.size() < 2)
            throw EDAZaECFCMDInvalido("Aliquota inválida: " + original);
        AliquotaICMS = "T" + std::to_string(numero);
    }
    TDAZaECFAliquota* a = TDAZaECFClass::AchaICMSAliquota(AliquotaICMS);
    // The prefixes are tested on a copy taken after the base lookup, because that call receives
    // the code by reference. The two-letter tests must stay ahead of the one-letter ones: "FS1"
    // has to give "-11", and a test on 'F' placed first would turn it into "-2". A code that
    // matches none of the prefixes keeps the value the lookup left.
    const std::string t = AliquotaICMS;
    if (t.rfind("FS", 0) == 0)
        AliquotaICMS = "-11";
    else if (t.rfind("NS", 0) == 0)
        AliquotaICMS = "-13";
    else if (t.rfind("IS", 0) == 0)
        AliquotaICMS = "-12";
    else if (!t.empty() && t[0] == 'F')
        AliquotaICMS = "-2";
    else if (!t.empty() && t[0] == 'I')
        AliquotaICMS = "-3";
    else if (!t.empty() && t[0] == 'N')
        AliquotaICMS = "-4";
    return a;
}

// ---- coupon ----

void TDAZaECFFiscNET::AbreCupom() {
    TDAZaECFFiscNETComando& c = Comando("AbreCupomFiscal", 10);
    c.AddParamString("IdConsumidor", fn_operacoes::Esquerda(Texto(fpConsumidor.Documento()), 29));
    c.AddParamString("NomeConsumidor", fn_operacoes::Esquerda(Texto(fpConsumidor.Nome()), 30));
    c.AddParamString("EnderecoConsumidor", fn_operacoes::Esquerda(Texto(fpConsumidor.Endereco()), 80));
    Envia();
    // Set only after `Envia` returns: if the printer refuses the opening, the exception leaves the
    // consumer unmarked.
    fpConsumidor.SetEnviado(true);
    fsEmPagamento = false;
}

// Sells one item, then applies its discount or surcharge as a separate command. Two refusals are
// answered by calling the method again with a changed member, `fpArredondaItemMFD` or
// `fsComandoVendeItem`; as those members keep their new value, later sales start from what the
// printer accepted. Other errors go to the caller.
void TDAZaECFFiscNET::VendeItem(const std::string& Codigo, const std::string& Descricao,
                                const std::string& AliquotaECF, double Qtd, double ValorUnitario,
                                double ValorDescontoAcrescimo, const std::string& Unidade,
                                const std::string& TipoDescontoAcrescimo, const std::string& DescontoAcrescimo,
                                int CodDepartamento) {
    const std::string unidade = CampoTexto(Texto(Unidade), 2);
    int aliquota = 0;
    // The rate must already be a numeric code, such as the "-2" that `AchaICMSAliquota` writes for
    // an F rate. A code like "T5" stops here, before a command is started.
    if (!TryStrToInt(Trim(AliquotaECF), aliquota)) throw EDAZaECFCMDInvalido("Aliquota Inválida: " + AliquotaECF);
    const bool semDepartamento = CodDepartamento == -1;
    const bool arredondavaPorItem = fpArredondaItemMFD;
    int departamento = CodDepartamento;
    // -1 stands for no department, and normally the parameter is then left out. With rounding per
    // item wanted and `Arredonda()` false, department 1 is sent in its place; the 8031 branch
    // below undoes this choice when the printer refuses it.
    if (semDepartamento && fpArredondaItemMFD && !Arredonda()) departamento = 1;
    // The discount that follows the item is checked with it, so that one that is refused stops both.
    if (ValorDescontoAcrescimo > 0) ValorConferido(ValorDescontoAcrescimo, kCampoDescontoAcrescimoItem);
    try {
        // An empty `fsComandoVendeItem` means that no other command name has been needed so far,
        // so "VendeItem" is tried.
        TDAZaECFFiscNETComando& c = Comando(fsComandoVendeItem.empty() ? "VendeItem" : fsComandoVendeItem);
        if (departamento != -1) c.AddParamInteger("CodDepartamento", departamento);
        c.AddParamInteger("CodAliquota", aliquota);
        c.AddParamString("CodProduto", fn_operacoes::Esquerda(Texto(Codigo), 48));
        c.AddParamString("NomeProduto", fn_operacoes::Esquerda(Texto(Descricao), 200));
        c.AddParamDouble("PrecoUnitario", ValorUnitario, kCampoValorUnitario);
        c.AddParamDouble("Quantidade", Qtd, kCampoQuantidade);
        c.AddParamString("Unidade", unidade);
        Envia();
    } catch (const EDAZaECFErro& e) {
        // Once per sale: the second try sends no department, so a printer refusing it again stops here.
        if (Contem(e.Message(), "8031") && semDepartamento && arredondavaPorItem) {
            fpArredondaItemMFD = false;
            VendeItem(Codigo, Descricao, AliquotaECF, Qtd, ValorUnitario, ValorDescontoAcrescimo, Unidade,
                      TipoDescontoAcrescimo, DescontoAcrescimo, -1);
            // The inner call has already sold the item and applied its discount. Going on from
            // here would apply the discount a second time.
            return;
        }
        if (Contem(e.Message(), "ComandoInexistente") && fsComandoVendeItem.empty()) {
            // Remembered in the member, so later sales use this name at once. It also ends the
            // recursion: the branch requires the member to be empty, so a second
            // "ComandoInexistente" is rethrown.
            fsComandoVendeItem = "VendaDeItem";
            VendeItem(Codigo, Descricao, AliquotaECF, Qtd, ValorUnitario, ValorDescontoAcrescimo, Unidade,
                      TipoDescontoAcrescimo, DescontoAcrescimo, -1);
            return;
        }
        throw;
    }
    // Item number 0 leaves `NumItem` out of the command, which is how the item just sold is
    // addressed.
    if (ValorDescontoAcrescimo > 0)
        DescontoAcrescimoItemAnterior(ValorDescontoAcrescimo, DescontoAcrescimo, TipoDescontoAcrescimo, 0);
    fsEmPagamento = false;
}

// Sends an adjustment to an item with the sign carrying its direction: "D" or "d" makes it
// negative, anything else leaves it as given. So 2.50 with "D" goes out as -2.50 in
// `ValorAcrescimo`, and 10 with "D" and type "%" as -10 in `ValorPercentual`. The caller therefore
// passes a positive amount.
void TDAZaECFFiscNET::DescontoAcrescimoItemAnterior(double ValorDescontoAcrescimo, const std::string& DescontoAcrescimo,
                                                    const std::string& TipoDescontoAcrescimo, int NumItem) {
    const double valor = UpperCase(DescontoAcrescimo) == "D" ? -ValorDescontoAcrescimo : ValorDescontoAcrescimo;
    TDAZaECFFiscNETComando& c = Comando("AcresceItemFiscal");
    c.AddParamBool("Cancelar", false);
    if (NumItem > 0) c.AddParamInteger("NumItem", NumItem);
    c.AddParamDouble(TipoDescontoAcrescimo == "%" ? "ValorPercentual" : "ValorAcrescimo", valor,
                     kCampoDescontoAcrescimoItem, true);
    Envia();
}

// Uses the same command as the adjustment itself, with `Cancelar` true and no value. `NumItem` is
// sent only when it is above zero.
void TDAZaECFFiscNET::CancelaDescontoAcrescimoItem(int NumItem, const std::string&) {
    TDAZaECFFiscNETComando& c = Comando("AcresceItemFiscal");
    c.AddParamBool("Cancelar", true);
    if (NumItem > 0) c.AddParamInteger("NumItem", NumItem);
    Envia();
}

void TDAZaECFFiscNET::CancelaItemVendido(int NumItem) {
    Comando("CancelaItemFiscal").AddParamInteger("NumItem", NumItem);
    Envia();
}

// The sign of `DescontoAcrescimo` is passed through unchanged, so a discount must arrive negative.
// Zero sends nothing to the printer and only moves the coupon to the payment stage.
void TDAZaECFFiscNET::SubtotalizaCupom(double DescontoAcrescimo, const std::string&) {
    if (DescontoAcrescimo != 0) {
        TDAZaECFFiscNETComando& c = Comando("AcresceSubtotal");
        c.AddParamBool("Cancelar", false);
        c.AddParamDouble("ValorAcrescimo", DescontoAcrescimo, kCampoDescontoAcrescimoSubtotal, true);
        Envia();
    }
    // Marks the coupon as being paid. `AbreCupom`, `VendeItem`, `FechaCupom` and `CancelaCupom`
    // clear the mark, each after its commands have gone through, so a refused command leaves it as
    // it was.
    fsEmPagamento = true;
}

void TDAZaECFFiscNET::EfetuaPagamento(const std::string& CodFormaPagto, double Valor, const std::string& Observacao,
                                      bool, int) {
    // Converted before the command is started, so a payment code that is not a number throws
    // without anything being sent.
    const int codigo = StrToInt(Trim(CodFormaPagto));
    TDAZaECFFiscNETComando& c = Comando("PagaCupom");
    c.AddParamInteger("CodMeioPagamento", codigo);
    c.AddParamString("TextoAdicional", Texto(Observacao));
    c.AddParamDouble("Valor", Valor, kCampoPagamento);
    Envia();
}

// Closes the coupon in a fixed order: footer text, consumer, then `EncerraDocumento`. The text and
// the consumer belong to the open document, so both have to go before the command that ends it.
void TDAZaECFFiscNET::FechaCupom(const std::string& Observacao, int) {
    std::string t = Observacao;
    // The text stored by `IdentificaPAF` is added unless the observation already contains it,
    // which avoids printing it twice. It goes first because the line limit cuts from the end: what
    // is lost in a long footer is the observation, not the identification.
    if (!fsPAF.empty() && t.find(fsPAF) == std::string::npos) {
        t = t.empty() ? fsPAF : fsPAF + "\n" + t;
        t = Reajusta(t, fpColunas, fpNumMaxLinhasRodape);
    }
    if (!t.empty()) {
        Comando("ImprimeTexto").AddParamString("TextoLivre", Texto(t));
        Envia();
    }
    // A printer that identified a consumer already refuses another: the coupon closes.
    IdentificaConsumidorNoFechamento(*this, [this] {
        TDAZaECFFiscNETComando& c = Comando("IdentificaConsumidor");
        c.AddParamString("IdConsumidor", fn_operacoes::Esquerda(Texto(fpConsumidor.Documento()), 29));
        c.AddParamString("NomeConsumidor", fn_operacoes::Esquerda(Texto(fpConsumidor.Nome()), 30));
        if (!fpConsumidor.Nome().empty())
            c.AddParamString("EnderecoConsumidor", fn_operacoes::Esquerda(Texto(fpConsumidor.Endereco()), 80));
        Envia();
    });
    Comando("EncerraDocumento", 5).AddParamString("Operador", Texto(Operador()));
    Envia();
    fsEmPagamento = false;
}

// Tries a plain cancellation first. If the printer answers 8000 or 8086, it reverses linked
// vouchers one at a time, closing each reversal and trying the cancellation again, until that
// succeeds, another error appears or a limit is reached. The error kept in `erro` decides the
// outcome: empty means cancelled.
void TDAZaECFFiscNET::CancelaCupom(int) {
    std::string erro;
    try {
        Comando("CancelaCupom", 30).AddParamString("Operador", Texto(Operador()));
        Envia();
    } catch (const EDAZaECFErro& e) {
        erro = e.Message();
        int coo = 0;
        try {
            // If the number cannot be read, or is not numeric, `coo` stays 0 and the loop's first
            // check throws the printer's original refusal.
            coo = StrToIntDef(Trim(NumCupom()), 0);
        } catch (const EDAZaECFErro&) {
        }
        int passos = 0;
        while (Contem(erro, "8000") || Contem(erro, "8086")) {
            // Each pass reverses the voucher one COO back; none lies before the first COO.
            if (passos == fn_operacoes::kMaxPassosCancelamento || coo <= 1) throw EDAZaECFErro(erro);
            ++passos;
            // Cleared before the attempt, so that it is still empty after the three commands only
            // if none of them failed. With COO 120, a pass reverses 120 and tries to cancel;
            // another 8086 starts a pass for 119.
            erro.clear();
            try {
                Comando("EstornaCreditoDebito").AddParamInteger("COO", coo);
                Envia();
                // Moves on as soon as the reversal is accepted. If the closing or the cancellation
                // after it fails, the next pass must not reverse the same voucher again.
                --coo;
                Comando("EncerraDocumento").AddParamString("Operador", Texto(Operador()));
                Envia();
                Comando("CancelaCupom").AddParamString("Operador", Texto(Operador()));
                Envia();
            } catch (const EDAZaECFErro& e2) {
                erro = e2.Message();
            }
        }
    }
    // Reached with a text when the error was neither 8000 nor 8086, either at the first try or
    // within a pass. The state below changes only after a real cancellation.
    if (!erro.empty()) throw EDAZaECFErro(erro);
    fsEmPagamento = false;
    // Does nothing unless the printer is in the report state, so it can be called after each
    // cancellation.
    FechaRelatorio();
}

// ---- non-fiscal vouchers ----

void TDAZaECFFiscNET::AbreNaoFiscal(const std::string& CPF_CNPJ, const std::string& Nome, const std::string& Endereco) {
    TDAZaECFFiscNETComando& c = Comando("AbreCupomNaoFiscal", 5);
    c.AddParamString("IdConsumidor", fn_operacoes::Esquerda(Texto(Trim(CPF_CNPJ)), 29));
    c.AddParamString("NomeConsumidor", fn_operacoes::Esquerda(Texto(Trim(Nome)), 30));
    c.AddParamString("EnderecoConsumidor", fn_operacoes::Esquerda(Texto(Trim(Endereco)), 80));
    Envia();
}

void TDAZaECFFiscNET::RegistraItemNaoFiscal(const std::string& CodCNF, double Valor, const std::string&) {
    const int codigo = StrToInt(Trim(CodCNF));
    TDAZaECFFiscNETComando& c = Comando("EmiteItemNaoFiscal", 5);
    c.AddParamInteger("CodNaoFiscal", codigo);
    c.AddParamDouble("Valor", Valor, kCampoNaoFiscal);
    Envia();
}

// Issues a whole voucher through the component rather than this class's own methods: open,
// register, subtotal, pay and close. Opening stands outside the `try`, because a voucher that did
// not open needs no cancelling. A failure to register or to close cancels the voucher and is
// passed on.
void TDAZaECFFiscNET::NaoFiscalCompleto(const std::string& CodCNF, double Valor, const std::string& CodFormaPagto,
                                        const std::string& Obs, int IndiceBMP) {
    TDAZaECFComponente& c = Componente();
    const std::string obs = DecodificarPaginaDeCodigoECF(Obs);
    c.AbreNaoFiscal("", "", "");
    try {
        c.RegistraItemNaoFiscal(CodCNF, Valor, "");
        // Subtotal and payment are optional here: an error in either is dropped and the voucher
        // goes on to be closed.
        try {
            c.SubtotalizaNaoFiscal(0, "");
            c.EfetuaPagamentoNaoFiscal(CodFormaPagto, Valor, "", false);
        } catch (const Exception&) {
        }
        try {
            c.FechaNaoFiscal(obs, IndiceBMP);
        } catch (const Exception&) {
            // A second attempt without the observation. If this one fails too, the outer handler
            // cancels the voucher.
            c.FechaNaoFiscal("", IndiceBMP);
        }
    } catch (...) {
        // An error during the cancellation is swallowed so that the `throw` below still reports
        // the one that caused it.
        try {
            c.CancelaNaoFiscal();
        } catch (...) {
        }
        throw;
    }
}

int TDAZaECFFiscNET::EstornaCCD(bool Todos) {
    if (TipoUltimoDocumento() != docCCD) return 0;
    int coo = StrToIntDef(Trim(NumCupom()), 0);
    int estornados = 0;
    while (coo >= 1) {
        try {
            Comando("EstornaCreditoDebito").AddParamInteger("COO", coo);
            Envia();
            Comando("EncerraDocumento").AddParamString("Operador", Texto(Operador()));
            Envia();
        } catch (const EDAZaECFErro& e) {
            // This refusal marks the end of the run and is not a failure. Other errors leave the
            // method, and the count reached so far is lost with them.
            if (Contem(e.Message(), "ErroCMDCOOInvalido")) break;
            throw;
        }
        --coo;
        ++estornados;
        if (!Todos) break;
    }
    return estornados;
}

// ---- reports and linked vouchers ----

void TDAZaECFFiscNET::AbreRelatorioGerencial(int Indice) {
    // Report 0 is checked before use: when reading it fails, for whatever reason, it is defined
    // under a default name. Other indexes are opened as they are and must already be defined in
    // the printer.
    if (Indice == 0) {
        try {
            Comando("LeGerencial").AddParamInteger("CodGerencial", 0);
            Envia();
        } catch (const EDAZaECFErro&) {
            TDAZaECFFiscNETComando& c = Comando("DefineGerencial");
            c.AddParamInteger("CodGerencial", 0);
            c.AddParamString("DescricaoGerencial", "Relatorio Gerencial");
            c.AddParamString("NomeGerencial", "Relatorio Gerencial");
            Envia();
        }
    }
    Comando("AbreGerencial", 5).AddParamInteger("CodGerencial", Indice);
    Envia();
}

// Wraps the text to the printer's width and sends it in blocks of at most `kBlocoTexto`
// characters, cut after a line feed where possible so that no printed line is split between two
// commands.
void TDAZaECFFiscNET::ImprimeTextoEmBlocos(const std::string& Linha) {
    std::string texto = Reajusta(Texto(Linha), fpColunas);
    // At least 1, since a cut of zero characters would never shorten the text and the loop would
    // not end.
    const size_t colunas = size_t(std::max(fpColunas, 1));
    while (!texto.empty()) {
        size_t p = texto.size();
        if (p > fn_operacoes::kBlocoTexto) {
            // The search starts at index 491, so a line feed found there still fits: the block
            // then has 492 characters with it. With none found, or only one at index 0, the block
            // is one print width.
            const size_t lf = texto.rfind('\n', fn_operacoes::kBlocoTexto - 1);
            p = lf == std::string::npos || lf == 0 ? colunas : lf + 1;
        }
        const std::string bloco = texto.substr(0, p);
        // A quarter of the block's line feeds, rounded down, goes along with the command.
        // `SetAguardaImpressao` turns true from 16 lines on: 16 / 4 is 4, while 15 / 4 is 3.
        const int n = int(std::count(bloco.begin(), bloco.end(), '\n')) / 4;
        SetAguardaImpressao(n > 3);
        Comando("ImprimeTexto", n).AddParamString("TextoLivre", bloco);
        Envia();
        size_t corta = p;
        // After a cut at the full width, the line feed that follows is dropped as well; otherwise
        // it would open the next block and print as an empty line.
        if (p == colunas && bloco.back() != '\n' && p < texto.size() && texto[p] == '\n') ++corta;
        texto.erase(0, std::min(corta, texto.size()));
    }
}

void TDAZaECFFiscNET::LinhaRelatorioGerencial(const std::string& Linha, int) { ImprimeTextoEmBlocos(Linha); }

void TDAZaECFFiscNET::AbreCupomVinculado(const std::string& COO, const std::string& CodFormaPagto,
                                         const std::string&, double Valor) {
    // Checked against the table of payment forms first, so an unknown code stops before a voucher
    // is opened.
    if (!AchaFPGIndice(CodFormaPagto))
        throw EDAZaECFErro("Forma de Pagamento: " + CodFormaPagto + " não foi cadastrada.");
    TDAZaECFFiscNETComando& c = Comando("AbreCreditoDebito", 5);
    c.AddParamInteger("CodMeioPagamento", StrToIntDef(Trim(CodFormaPagto), 0));
    c.AddParamInteger("COO", StrToIntDef(Trim(COO), 0));
    c.AddParamDouble("Valor", Valor, kCampoVinculado);
    Envia();
}

void TDAZaECFFiscNET::LinhaCupomVinculado(const std::string& Linha) { ImprimeTextoEmBlocos(Linha); }

void TDAZaECFFiscNET::FechaRelatorio() {
    if (Estado() != estRelatorio) return;
    Comando("EncerraDocumento", 5).AddParamString("Operador", Texto(Operador()));
    Envia();
}

// ---- readings ----

void TDAZaECFFiscNET::LeImpressao(std::vector<std::string>& Linhas, int esperaMs) {
    Dorme(esperaMs);
    Linhas.clear();
    std::string buffer;
    TLeituraEmBlocosECF leitura(*this);
    for (;;) {
        Comando("LeImpressao");
        Envia();
        const std::string parte = Valor("TextoImpressao");
        if (parte.empty()) break;
        leitura.Recebeu(parte);
        buffer += parte;
        Dorme(100);
    }
    // Cleaning and decoding work on the joined text, because a part can end in the middle of a
    // line. The width of 1 << 20 (1048576) columns keeps the report's lines from being wrapped
    // again.
    Linhas = AjustaLinhas(DecodificarPaginaDeCodigoECF(LimpaTextoRelatorio(buffer)), 1 << 20);
}

void TDAZaECFFiscNET::LeituraX() {
    TDAZaECFFiscNETComando& c = Comando("EmiteLeituraX", 30);
    c.AddParamString("Destino", "I");
    c.AddParamString("Operador", Texto(Operador()));
    Envia();
}

void TDAZaECFFiscNET::LeituraXSerial(std::vector<std::string>& Linhas) {
    TDAZaECFFiscNETComando& c = Comando("EmiteLeituraX", 10);
    c.AddParamString("Destino", "S");
    c.AddParamString("Operador", Texto(Operador()));
    Envia();
    LeImpressao(Linhas, 500);
}

void TDAZaECFFiscNET::ReducaoZ(TDateTime DataHora) {
    try {
        TDAZaECFFiscNETComando& c = Comando("EmiteReducaoZ", 900);
        // Sent only when the caller gives a time. The retry below relies on this: it passes an
        // empty date, which leaves the parameter out and also keeps a second 8092 from starting
        // another retry.
        if (!DataHora.IsZero()) c.AddParamDateTime("Hora", DataHora, 'H');
        c.AddParamString("Operador", Texto(Operador()));
        Envia();
    } catch (const EDAZaECFErro& e) {
        // The printer refuses the clock it was given: once more without it.
        if (Contem(e.Message(), "8092") && !DataHora.IsZero()) {
            ReducaoZ(TDateTime());
            return;
        }
        throw;
    }
}

void TDAZaECFFiscNET::LeituraMemoriaFiscal(int ReducaoInicial, int ReducaoFinal, bool Simplificada) {
    // The number given with the command grows with the range: reductions 10 to 40 give 30 + 30 =
    // 60. The version by dates does the same with whole days.
    TDAZaECFFiscNETComando& c = Comando("EmiteLeituraMF", ReducaoFinal - ReducaoInicial + 30);
    c.AddParamString("Destino", "I");
    c.AddParamBool("LeituraSimplificada", Simplificada);
    c.AddParamString("Operador", Texto(Operador()));
    c.AddParamInteger("ReducaoFinal", ReducaoFinal);
    c.AddParamInteger("ReducaoInicial", ReducaoInicial);
    Envia();
}

void TDAZaECFFiscNET::LeituraMemoriaFiscal(TDateTime DataInicial, TDateTime DataFinal, bool Simplificada) {
    TDAZaECFFiscNETComando& c = Comando("EmiteLeituraMF", fn_operacoes::Dias(DataInicial, DataFinal) + 30);
    c.AddParamDateTime("DataFinal", DataFinal);
    c.AddParamDateTime("DataInicial", DataInicial);
    c.AddParamString("Destino", "I");
    c.AddParamBool("LeituraSimplificada", Simplificada);
    c.AddParamString("Operador", Texto(Operador()));
    Envia();
}

// Same command as the printed reading, but with destination "S"; the text is then fetched by
// `LeImpressao`, which must follow directly.
void TDAZaECFFiscNET::LeituraMemoriaFiscalSerial(int ReducaoInicial, int ReducaoFinal, std::vector<std::string>& Linhas,
                                                 bool Simplificada) {
    TDAZaECFFiscNETComando& c = Comando("EmiteLeituraMF", ReducaoFinal - ReducaoInicial + 30);
    c.AddParamString("Destino", "S");
    c.AddParamBool("LeituraSimplificada", Simplificada);
    c.AddParamString("Operador", Texto(Operador()));
    c.AddParamInteger("ReducaoFinal", ReducaoFinal);
    c.AddParamInteger("ReducaoInicial", ReducaoInicial);
    Envia();
    LeImpressao(Linhas, 500);
}

void TDAZaECFFiscNET::LeituraMemoriaFiscalSerial(TDateTime DataInicial, TDateTime DataFinal,
                                                 std::vector<std::string>& Linhas, bool Simplificada) {
    TDAZaECFFiscNETComando& c = Comando("EmiteLeituraMF", fn_operacoes::Dias(DataInicial, DataFinal) + 30);
    c.AddParamDateTime("DataFinal", DataFinal);
    c.AddParamDateTime("DataInicial", DataInicial);
    c.AddParamString("Destino", "S");
    c.AddParamBool("LeituraSimplificada", Simplificada);
    c.AddParamString("Operador", Texto(Operador()));
    Envia();
    LeImpressao(Linhas, 500);
}

// Reads the detail tape for a period and for the document types in `Documentos`, sent as the codes
// `CodigosTipoDocumento` builds. The allowance is one per day plus 5; the overload by COO counts
// one per document instead.
void TDAZaECFFiscNET::LeituraMFDSerial(TDateTime DataInicial, TDateTime DataFinal, std::vector<std::string>& Linhas,
                                       TDAZaECFTipoDocumentoSet Documentos) {
    TDAZaECFFiscNETComando& c = Comando("EmiteLeituraFitaDetalhe", fn_operacoes::Dias(DataInicial, DataFinal) + 5);
    c.AddParamDateTime("DataFinal", DataFinal);
    c.AddParamDateTime("DataInicial", DataInicial);
    c.AddParamString("Destino", "S");
    c.AddParamString("TipoDocumento", CodigosTipoDocumento(Documentos));
    Envia();
    LeImpressao(Linhas, 500);
}

void TDAZaECFFiscNET::LeituraMFDSerial(int COOInicial, int COOFinal, std::vector<std::string>& Linhas,
                                       TDAZaECFTipoDocumentoSet Documentos) {
    TDAZaECFFiscNETComando& c = Comando("EmiteLeituraFitaDetalhe", COOFinal - COOInicial + 5);
    c.AddParamInteger("COOFinal", COOFinal);
    c.AddParamInteger("COOInicial", COOInicial);
    c.AddParamString("Destino", "S");
    c.AddParamString("TipoDocumento", CodigosTipoDocumento(Documentos));
    Envia();
    LeImpressao(Linhas, 400);
}

// ---- drawer, paper, clock, cheque, recovery ----

void TDAZaECFFiscNET::AbreGaveta() {
    Comando("AbreGaveta");
    Envia();
}

void TDAZaECFFiscNET::PulaLinhas(int NumLinhas) {
    // Zero means the configured space between coupons. Each line counts as 30 units of advance, so
    // 3 lines send 90.
    Comando("AvancaPapel").AddParamInteger("Avanco", (NumLinhas == 0 ? LinhasEntreCupons() : NumLinhas) * 30);
    Envia();
}

void TDAZaECFFiscNET::CortaPapel(bool CorteParcial) {
    Comando("CortaPapel").AddParamInteger("TipoCorte", CorteParcial ? 1 : 0);
    Envia();
    Dorme(100);
}

// Without an argument it switches to the opposite of the state read from the printer.
void TDAZaECFFiscNET::MudaHorarioVerao() { MudaHorarioVerao(!HorarioVerao()); }

void TDAZaECFFiscNET::MudaHorarioVerao(bool EHorarioVerao) {
    Comando("AcertaHorarioVerao").AddParamInteger("EntradaHV", EHorarioVerao ? 1 : 0);
    Envia();
}

void TDAZaECFFiscNET::CancelaImpressaoCheque() {
    Comando("ChancelaCheque");
    Envia();
}

void TDAZaECFFiscNET::ImprimeCheque(const std::string&, double, const std::string&, const std::string&, TDateTime,
                                    const std::string&) {}

std::string TDAZaECFFiscNET::LeituraCMC7() {
    SetAguardaImpressao(true);
    const std::string r = LeTexto("CMC7Documento");
    Dorme(500);
    return r;
}

// Lets the base class try first and restarts the equipment only if the printer is still not free.
// A refused restart is swallowed, so returning does not mean the error is gone: the caller has to
// look at `Estado()`.
void TDAZaECFFiscNET::CorrigeEstadoErro(bool Reducao) {
    TDAZaECFClass::CorrigeEstadoErro(Reducao);
    if (Estado() == estLivre) return;
    try {
        Comando("ReinicializaEquipamento");
        Envia();
        Dorme(200);
    } catch (const EDAZaECFErro&) {
    }
}

void TDAZaECFFiscNET::IdentificaPAF(const std::string& NomeVersao, const std::string& MD5) {
    // `Trim` removes the line feed that would be left over when either part is empty.
    const std::string texto = Trim(MD5 + "\n" + NomeVersao);
    TDAZaECFFiscNETComando& c = Comando("EscreveTexto");
    c.AddParamString("NomeTexto", "TextoLivre");
    c.AddParamString("ValorTexto", Texto(texto));
    Envia();
    // Kept only once the printer has accepted it; `FechaCupom` puts this text at the top of each
    // coupon's footer.
    fsPAF = texto;
}

// ---- tables ----

namespace {
namespace fn_operacoes {

// Reads codes in order; a code the printer answers with `indefinido` is skipped, another error
// ends the reading and leaves the table unloaded.
template <class Lista, class Le>
void CarregaCodigos(std::unique_ptr<Lista>& tabela, std::initializer_list<std::pair<int, int>> faixas,
                    const char* indefinido, Le&& le) {
    try {
        for (const auto& [de, ate] : faixas)
            for (int i = de; i <= ate; ++i) {
                // The inner `try` covers a single code, so an undefined one does not end the loop.
                // The loaders add their row after `Envia`, so a skipped code leaves no empty row
                // behind.
                try {
                    le(i);
                } catch (const EDAZaECFErro& e) {
                    if (!TDAZaECFFiscNET::Contem(e.Message(), indefinido)) throw;
                }
            }
    } catch (const EDAZaECFErro&) {
        tabela.reset();
    }
}

// Compares the first character without regard to case. Only the text is converted, so `letras`
// must be given in upper case.
bool ComecaCom(const std::string& texto, std::initializer_list<char> letras) {
    if (texto.empty()) return false;
    const char c = char(std::toupper(static_cast<unsigned char>(texto[0])));
    for (char l : letras)
        if (c == l) return true;
    return false;
}

// An empty or non-numeric position becomes -1. The payment-form and report methods then leave the
// code out of the command, while the rate and voucher methods send the -1.
int PosicaoOuMenos1(const std::string& Posicao) { return StrToIntDef(Trim(Posicao), -1); }

}  // namespace fn_operacoes
}  // namespace

void TDAZaECFFiscNET::CarregaAliquotas() {
    // Must come first: the reading below adds its rows through `fpAliquotas`, which therefore has
    // to exist. The other three loaders keep the same order.
    TDAZaECFClass::CarregaAliquotas();
    fn_operacoes::CarregaCodigos(fpAliquotas, {{0, 15}}, "ErroCMDAliquotaNaoCarregada", [this](int i) {
        Comando("LeAliquota").AddParamInteger("CodAliquotaProgramavel", i);
        Envia();
        TDAZaECFAliquota& a = fpAliquotas->New();
        a.Indice = Valor("CodAliquotaProgramavel");
        a.Aliquota = StrToFloatDef(Valor("PercentualAliquota"), 0);
        a.SetTipo(fn_operacoes::ComecaCom(Valor("AliquotaICMS"), {'F', 'N'}) ? 'S' : 'T');
    });
}

void TDAZaECFFiscNET::LerTotaisAliquota() {
    for (auto& a : Aliquotas()) a.Total = LeMoeda("TotalDiaValorAliquota[" + Trim(a.Indice) + "]");
}

void TDAZaECFFiscNET::ProgramaAliquota(double Aliquota, char Tipo, const std::string& Posicao) {
    // Only "S" or "s" selects ISS; any other character is treated as ICMS. A rate of 18 of type
    // 'T' is described as "ICMS: 18%".
    const char tipo = char(std::toupper(static_cast<unsigned char>(Tipo))) == 'S' ? 'S' : 'T';
    TDAZaECFFiscNETComando& c = Comando("DefineAliquota");
    c.AddParamBool("AliquotaICMS", tipo == 'T');
    c.AddParamInteger("CodAliquotaProgramavel", fn_operacoes::PosicaoOuMenos1(Posicao));
    c.AddParamString("DescricaoAliquota", std::string(tipo == 'T' ? "ICMS: " : "ISS: ") + FloatToStr(Aliquota) + "%");
    c.AddParamDouble("PercentualAliquota", Aliquota, kCampoAliquota);
    Envia();
    // With the table loaded, the new rate is added so that it need not be read again. Its index
    // comes from the printer's reply, because the position sent may have been -1. The other
    // methods that program a table follow the same pattern.
    if (fpAliquotas) {
        TDAZaECFAliquota& a = fpAliquotas->New();
        a.Indice = Valor("CodAliquotaProgramavel");
        a.Aliquota = Aliquota;
        a.SetTipo(tipo);
    }
}

void TDAZaECFFiscNET::CarregaFormasPagamento() {
    TDAZaECFClass::CarregaFormasPagamento();
    // Code -2 is read ahead of 0 to 14, and that order matters: `LerTotaisFormaPagamento` takes
    // the total of the first row from "TotalDiaDinheiro".
    fn_operacoes::CarregaCodigos(fpFormasPagamentos, {{-2, -2}, {0, 14}}, "ErroCMDFormaPagamentoIndefinida", [this](int i) {
        Comando("LeMeioPagamento").AddParamInteger("CodMeioPagamentoProgram", i);
        Envia();
        TDAZaECFFormaPagamento& f = fpFormasPagamentos->New();
        f.Indice = Valor("CodMeioPagamentoProgram");
        f.Descricao = DecodificarPaginaDeCodigoECF(Valor("NomeMeioPagamento"));
        f.PermiteVinculado = fn_operacoes::ComecaCom(Valor("PermiteVinculado"), {'T', 'Y'});
    });
}

// Finds the first index the printer accepts for a family of day totals by reading them from 00
// upwards; the value itself is discarded. Error 11017 moves on to the next index and any other
// error is passed on. If all hundred are refused, the last refusal is thrown.
int TDAZaECFFiscNET::AchaBaseTotalDia(const std::string& prefixo) {
    std::string ultimo;
    for (int i = 0; i <= 99; ++i) {
        try {
            LeMoeda(prefixo + CampoNumerico(i, 2) + "]");
            return i;
        } catch (const EDAZaECFErro& e) {
            if (!Contem(e.Message(), "11017")) throw;
            ultimo = e.Message();
        }
    }
    throw EDAZaECFErro(ultimo);
}

void TDAZaECFFiscNET::LerTotaisFormaPagamento() {
    TDAZaECFFormasPagamento& formas = FormasPagamento();
    // 99 stands for a base not found yet. The search costs one request per index tried, so its
    // result is kept for later calls.
    if (fsBaseTotalDiaMeioPagamento == 99) fsBaseTotalDiaMeioPagamento = AchaBaseTotalDia("TotalDiaMeioPagamento[");
    for (int p = 0; p < formas.Count(); ++p)
        formas[p].Total = p == 0 ? LeMoeda("TotalDiaDinheiro")
                                 : LeMoeda("TotalDiaMeioPagamento[" +
                                           CampoNumerico(fsBaseTotalDiaMeioPagamento + p - 1, 2) + "]");
}

void TDAZaECFFiscNET::ProgramaFormaPagamento(std::string& Descricao, bool PermiteVinculado, const std::string& Posicao) {
    const int posicao = fn_operacoes::PosicaoOuMenos1(Posicao);
    TDAZaECFFiscNETComando& c = Comando("DefineMeioPagamento");
    if (posicao >= 0) c.AddParamInteger("CodMeioPagamentoProgram", posicao);
    c.AddParamString("DescricaoMeioPagamento", fn_operacoes::Esquerda(Texto(Descricao), 80));
    c.AddParamString("NomeMeioPagamento", fn_operacoes::Esquerda(Texto(Descricao), 16));
    c.AddParamBool("PermiteVinculado", PermiteVinculado);
    Envia();
    if (fpFormasPagamentos) {
        TDAZaECFFormaPagamento& f = fpFormasPagamentos->New();
        f.Indice = Valor("CodMeioPagamentoProgram");
        f.Descricao = Descricao;
        f.PermiteVinculado = PermiteVinculado;
    }
}

void TDAZaECFFiscNET::CarregaRelatoriosGerenciais() {
    TDAZaECFClass::CarregaRelatoriosGerenciais();
    fn_operacoes::CarregaCodigos(fpRelatoriosGerenciais, {{0, 19}}, "ErroCMDGerencialNaoDefinido", [this](int i) {
        Comando("LeGerencial").AddParamInteger("CodGerencial", i);
        Envia();
        TDAZaECFRelatorioGerencial& r = fpRelatoriosGerenciais->New();
        r.Indice = Valor("CodGerencial");
        r.Descricao = DecodificarPaginaDeCodigoECF(Valor("NomeGerencial"));
    });
}

void TDAZaECFFiscNET::LerTotaisRelatoriosGerenciais() {
    for (auto& r : RelatoriosGerenciais()) r.Contador = LeInteiro("CER[" + Trim(r.Indice) + "]");
}

void TDAZaECFFiscNET::ProgramaRelatorioGerencial(std::string& Descricao, const std::string& Posicao) {
    const int posicao = fn_operacoes::PosicaoOuMenos1(Posicao);
    TDAZaECFFiscNETComando& c = Comando("DefineGerencial");
    if (posicao >= 0) c.AddParamInteger("CodGerencial", posicao);
    c.AddParamString("DescricaoGerencial", Texto(Descricao));
    c.AddParamString("NomeGerencial", Texto(Descricao));
    Envia();
    if (fpRelatoriosGerenciais) {
        TDAZaECFRelatorioGerencial& r = fpRelatoriosGerenciais->New();
        r.Indice = Valor("CodGerencial");
        r.Descricao = Descricao;
    }
}

void TDAZaECFFiscNET::CarregaComprovantesNaoFiscais() {
    TDAZaECFClass::CarregaComprovantesNaoFiscais();
    fn_operacoes::CarregaCodigos(fpComprovantesNaoFiscais, {{0, 14}}, "ErroCMDNaoFiscalIndefinido", [this](int i) {
        Comando("LeNaoFiscal").AddParamInteger("CodNaoFiscal", i);
        Envia();
        TDAZaECFComprovanteNaoFiscal& n = fpComprovantesNaoFiscais->New();
        n.Indice = Valor("CodNaoFiscal");
        n.Descricao = DecodificarPaginaDeCodigoECF(Valor("NomeNaoFiscal"));
    });
}

void TDAZaECFFiscNET::LerTotaisComprovanteNaoFiscal() {
    TDAZaECFComprovantesNaoFiscais& cnfs = ComprovantesNaoFiscais();
    if (fsBaseTotalDiaNaoFiscal == 99) fsBaseTotalDiaNaoFiscal = AchaBaseTotalDia("TotalDiaNaoFiscal[");
    for (int p = 0; p < cnfs.Count(); ++p) {
        // Here row 0 already uses the base, unlike the payment forms: with base 2, row 1 reads
        // index "03". The same index serves both the total and the counter.
        const std::string i = CampoNumerico(fsBaseTotalDiaNaoFiscal + p, 2);
        cnfs[p].Total = LeMoeda("TotalDiaNaoFiscal[" + i + "]");
        cnfs[p].Contador = LeInteiro("CON[" + i + "]");
    }
}

void TDAZaECFFiscNET::ProgramaComprovanteNaoFiscal(std::string& Descricao, const std::string& Tipo,
                                                   const std::string& Posicao) {
    const std::string t = UpperCase(Tipo.substr(0, 1));
    // Only the first character counts: "-", "0" and "F" in either case give false. Everything else
    // gives true, an empty `Tipo` included.
    const bool tipo = !(t == "-" || t == "0" || t == "F");
    TDAZaECFFiscNETComando& c = Comando("DefineNaoFiscal");
    c.AddParamInteger("CodNaoFiscal", fn_operacoes::PosicaoOuMenos1(Posicao));
    c.AddParamString("DescricaoNaoFiscal", Texto(Descricao));
    c.AddParamString("NomeNaoFiscal", Texto(Descricao));
    c.AddParamBool("TipoNaoFiscal", tipo);
    Envia();
    if (fpComprovantesNaoFiscais) {
        TDAZaECFComprovanteNaoFiscal& n = fpComprovantesNaoFiscais->New();
        n.Indice = Valor("CodNaoFiscal");
        n.Descricao = Descricao;
    }
}

}  // namespace vantre
