// The ESC/ECF driver's tables read from the printer's registers.
#include <cctype>

#include "base/Format.h"
#include "base/Rounding.h"
#include "base/Text.h"
#include "ecf/DAZaECFErros.h"
#include "ecf/drivers/escecf/DAZaECFEscECFDriver.h"
#include "fiscal/model/pcnAuxiliar.h"

namespace vantre {

// Fills the rate table from register 5, four parameters to a row: index, type, rate and total. The
// reading happens inside the function given to CarregaTabela, and an error it does not handle goes
// on to the caller.
void TDAZaECFEscECF::CarregaAliquotas() {
    TDAZaECFClass::CarregaAliquotas();
    CarregaTabela(fpAliquotas, [this](TDAZaECFAliquotas& lista) {
        try {
            RetornaInfoECF("5");
        } catch (const EDAZaECFSemResposta&) {
            // An Epson refusing the register as an invalid parameter counts as having no rates:
            // the table stays empty and no error is raised.
            if (IsEpson() && fsResposta.CAT() == 2 && fsResposta.RET().ECF() == 1) return;
            throw;
        }
        const std::vector<std::string> p = fsResposta.Params();
        // Takes complete groups only: 10 parameters give two rates and the last two are ignored.
        for (size_t i = 0; i + 4 <= p.size(); i += 4) {
            const std::string tipo = Trim(p[i + 1]);
            TDAZaECFAliquota& a = lista.New();
            a.Sequencia = uint8_t(i / 4);
            a.SetTipo(tipo.empty() ? 'T' : tipo[0]);
            // The key is the type letter followed by the printer's index: "T" and "01" give "T01".
            // An empty type counts as T.
            a.Indice = std::string(1, a.Tipo()) + Trim(p[i]);
            // Only the digits are kept, so "1800" and "18,00" both come out as 18.0 after the
            // division by 100.
            std::string digitos;
            for (char c : p[i + 2])
                if (std::isdigit(static_cast<unsigned char>(c))) digitos += c;
            a.Aliquota = StrToFloatDef(digitos, 0) / 100.0;
            // Totals arrive in cents without a separator: "123456" is 1234.56.
            a.Total = StrToFloatDef(Trim(p[i + 3]), 0) / 100.0;
        }
    });
}

// Brings a code starting with S or T to a doubled letter plus two characters before the base
// look-up: "t1" becomes "TT01" and "S03" becomes "SS03". Other text passes unchanged. The caller's
// own string is rewritten.
TDAZaECFAliquota* TDAZaECFEscECF::AchaICMSAliquota(std::string& AliquotaICMS) {
    if (!AliquotaICMS.empty()) {
        const char primeiro = char(std::toupper(static_cast<unsigned char>(AliquotaICMS[0])));
        if (primeiro == 'S' || primeiro == 'T') {
            std::string numero = AliquotaICMS.substr(1, 2);
            if (numero.size() < 2) numero.insert(0, 2 - numero.size(), '0');
            AliquotaICMS = std::string(2, primeiro) + numero;
        }
    }
    return TDAZaECFClass::AchaICMSAliquota(AliquotaICMS);
}

void TDAZaECFEscECF::CarregaTotalizadoresNaoTributados() {
    TDAZaECFClass::CarregaTotalizadoresNaoTributados();
    CarregaTabela(fpTotalizadoresNaoTributados, [this](TDAZaECFTotalizadoresNaoTributados& lista) {
        RetornaInfoECF("6|0");
        const std::vector<std::string> p = fsResposta.Params();
        for (size_t i = 0; i + 2 <= p.size(); i += 2) {
            TDAZaECFTotalizadorNaoTributado& t = lista.New();
            t.Indice = Trim(p[i]);
            // An S anywhere in the index marks the row as type S: "FS1" is S, while "F1" falls to
            // T.
            t.SetTipo(t.Indice.find('S') != std::string::npos ? 'S' : 'T');
            t.Total = StrToFloatDef(Trim(p[i + 1]), 0) / 100.0;
        }
    });
}

void TDAZaECFEscECF::CarregaFormasPagamento() {
    TDAZaECFClass::CarregaFormasPagamento();
    CarregaTabela(fpFormasPagamentos, [this](TDAZaECFFormasPagamento& lista) {
        RetornaInfoECF("14");
        const std::vector<std::string> p = fsResposta.Params();
        // Three parameters to a row: index, description and the linked-voucher flag, where only
        // "1" permits it. Totals are not in this register; LerTotaisFormaPagamento brings them
        // from another.
        for (size_t i = 0; i + 3 <= p.size(); i += 3) {
            TDAZaECFFormaPagamento& f = lista.New();
            f.Indice = Trim(p[i]);
            f.Descricao = p[i + 1];
            f.PermiteVinculado = Trim(p[i + 2]) == "1";
        }
    });
}

void TDAZaECFEscECF::LerTotaisFormaPagamento() {
    // The totals are written into rows already loaded, so the table must exist first. A payment
    // form missing from the reply keeps the total it had.
    if (!fpFormasPagamentos) CarregaFormasPagamento();
    RetornaInfoECF("7");
    const std::vector<std::string> p = fsResposta.Params();
    for (size_t i = 0; i + 2 <= p.size(); i += 2) {
        const int indice = StrToIntDef(Trim(p[i]), -1);
        // Without this skip, an unreadable index would be -1 and would match every row whose own
        // index is unreadable too.
        if (indice < 0) continue;
        // Compared as numbers: the printer may write an index with leading zeros in one register
        // and without them in the other.
        for (auto& f : *fpFormasPagamentos)
            if (StrToIntDef(Trim(f.Indice), -1) == indice) f.Total = StrToFloatDef(Trim(p[i + 1]), 0) / 100.0;
    }
}

}  // namespace vantre

// ---- descriptions, look-ups, the other tables and their programming ----

namespace vantre {

namespace {

// The position of a new row: the one asked for, else after the last row (1 in an empty table;
// the count plus 1 when the last row's index is no number).
template <class Lista>
int TabEscPosicao(const Lista& lista, const std::string& Posicao) {
    const std::string pedida = Trim(Posicao);
    if (!pedida.empty()) {
        // Text that is no number turns into -1 and is refused together with the negatives; 0 is
        // accepted.
        const int n = StrToIntDef(pedida, -1);
        if (n < 0) throw EDAZaECFCMDInvalido("Posição inválida: " + Posicao);
        return n;
    }
    if (lista.Count() == 0) return 1;
    // The last row decides, not the highest index: a last row of "07" gives 8, even if an earlier
    // row holds 9.
    const int ultimo = StrToIntDef(Trim(lista[lista.Count() - 1].Indice), -1);
    return ultimo < 0 ? int(lista.Count()) + 1 : ultimo + 1;
}

// The parameters of the last register read, `n` at a time (whole groups only).
template <class F>
void TabEscGrupos(const std::vector<std::string>& p, size_t n, F&& f) {
    // The callback gets a pointer to the first of n strings, g[0] to g[n-1], valid only during the
    // call. Five parameters taken two at a time make two calls.
    for (size_t i = 0; i + n <= p.size(); i += n) f(&p[i]);
}

}  // namespace

std::string TDAZaECFEscECF::NormalizaDescricao(const std::string& Descricao) {
    // The program's own text, or a text already in the printer's code page (as the component
    // hands the programming commands their descriptions).
    const std::string texto = IsValidUtf8(Descricao) ? Descricao : DecodificarPaginaDeCodigoECF(Descricao);
    // Accents go before the cut, so the limit counts plain letters and no multi-byte character is
    // split: "Cartão de Crédito" becomes "Cartao de Credi".
    return RetirarAcentos(texto).substr(0, 15);
}

TDAZaECFFormaPagamento* TDAZaECFEscECF::AchaFPGDescricao(const std::string& Descricao, bool BuscaExata,
                                                         bool IgnorarCase, bool IgnorarAcentos) {
    // The text sought goes through the same step as the text programmed; otherwise a long or
    // accented name would not match the 15 characters sent to the printer.
    return TDAZaECFClass::AchaFPGDescricao(NormalizaDescricao(Descricao), BuscaExata, IgnorarCase, IgnorarAcentos);
}

TDAZaECFRelatorioGerencial* TDAZaECFEscECF::AchaRGDescricao(const std::string& Descricao, bool BuscaExata,
                                                            bool IgnorarCase) {
    return TDAZaECFClass::AchaRGDescricao(NormalizaDescricao(Descricao), BuscaExata, IgnorarCase);
}

TDAZaECFComprovanteNaoFiscal* TDAZaECFEscECF::AchaCNFDescricao(const std::string& Descricao, bool BuscaExata,
                                                               bool IgnorarCase) {
    return TDAZaECFClass::AchaCNFDescricao(NormalizaDescricao(Descricao), BuscaExata, IgnorarCase);
}

void TDAZaECFEscECF::ProgramaAliquota(double Aliquota, char Tipo, const std::string& Posicao) {
    CampoValor(Aliquota, 2, 4, kCampoAliquota);  // the four digits below
    if (!fpAliquotas) CarregaAliquotas();
    // Worked out before the command is built, because it needs the loaded table and may throw for
    // a bad position.
    const int posicao = TabEscPosicao(*fpAliquotas, Posicao);
    fsComando.SetCMD(81);
    fsComando.AddParamInteger(posicao);
    fsComando.AddParamString(std::string(1, char(std::toupper(static_cast<unsigned char>(Tipo)))));
    // The rate goes in hundredths with four digits: 18 is sent as "1800" and 7.5 as "0750".
    fsComando.AddParamString(FormatFloat("0000", RoundHalfEven(Aliquota * 100, 0)));
    EnviaComando("");
    // Read back from the printer, so the table shows what its registers hold and not what was
    // sent. The other programming methods end the same way.
    CarregaAliquotas();
}

void TDAZaECFEscECF::ProgramaFormaPagamento(std::string& Descricao, bool PermiteVinculado, const std::string& Posicao) {
    if (!fpFormasPagamentos) CarregaFormasPagamento();
    // The caller's string is replaced by the form actually sent.
    Descricao = NormalizaDescricao(Descricao);
    const int posicao = TabEscPosicao(*fpFormasPagamentos, Posicao);
    fsComando.SetCMD(84);
    fsComando.AddParamInteger(posicao);
    fsComando.AddParamString(Descricao);
    fsComando.AddParamInteger(PermiteVinculado ? 1 : 0);
    EnviaComando("");
    CarregaFormasPagamento();
}

void TDAZaECFEscECF::CarregaRelatoriosGerenciais() {
    TDAZaECFClass::CarregaRelatoriosGerenciais();
    CarregaTabela(fpRelatoriosGerenciais, [this](TDAZaECFRelatoriosGerenciais& lista) {
        RetornaInfoECF("13");
        TabEscGrupos(fsResposta.Params(), 2, [&](const std::string* g) {
            TDAZaECFRelatorioGerencial& r = lista.New();
            r.Indice = Trim(g[0]);
            r.Descricao = g[1];
        });
    });
}

void TDAZaECFEscECF::LerTotaisRelatoriosGerenciais() {
    if (!fpRelatoriosGerenciais) CarregaRelatoriosGerenciais();
    RetornaInfoECF("2");
    TabEscGrupos(fsResposta.Params(), 2, [&](const std::string* g) {
        // Counters for an index that is not in the table are dropped, and one that is no number
        // counts as 0.
        if (TDAZaECFRelatorioGerencial* r = AchaRGIndice(Trim(g[0]))) r->Contador = StrToIntDef(Trim(g[1]), 0);
    });
}

void TDAZaECFEscECF::ProgramaRelatorioGerencial(std::string& Descricao, const std::string& Posicao) {
    if (!fpRelatoriosGerenciais) CarregaRelatoriosGerenciais();
    Descricao = NormalizaDescricao(Descricao);
    const int posicao = TabEscPosicao(*fpRelatoriosGerenciais, Posicao);
    fsComando.SetCMD(86);
    fsComando.AddParamInteger(posicao);
    fsComando.AddParamString(Descricao);
    EnviaComando("");
    CarregaRelatoriosGerenciais();
}

void TDAZaECFEscECF::CarregaComprovantesNaoFiscais() {
    TDAZaECFClass::CarregaComprovantesNaoFiscais();
    CarregaTabela(fpComprovantesNaoFiscais, [this](TDAZaECFComprovantesNaoFiscais& lista) {
        RetornaInfoECF("12");
        TabEscGrupos(fsResposta.Params(), 2, [&](const std::string* g) {
            TDAZaECFComprovanteNaoFiscal& c = lista.New();
            c.Indice = Trim(g[0]);
            c.Descricao = g[1];
        });
    });
}

void TDAZaECFEscECF::LerTotaisComprovanteNaoFiscal() {
    if (!fpComprovantesNaoFiscais) CarregaComprovantesNaoFiscais();
    RetornaInfoECF("3");
    // Three parameters to a row: index, counter and total in cents. "01", "0005", "12345" set the
    // counter to 5 and the total to 123.45 on the row with index 01.
    TabEscGrupos(fsResposta.Params(), 3, [&](const std::string* g) {
        if (TDAZaECFComprovanteNaoFiscal* c = AchaCNFIndice(Trim(g[0]))) {
            c->Contador = StrToIntDef(Trim(g[1]), 0);
            c->Total = StrToFloatDef(Trim(g[2]), 0) / 100.0;
        }
    });
}

void TDAZaECFEscECF::ProgramaComprovanteNaoFiscal(std::string& Descricao, const std::string& Tipo,
                                                  const std::string& Posicao) {
    if (!fpComprovantesNaoFiscais) CarregaComprovantesNaoFiscais();
    Descricao = NormalizaDescricao(Descricao);
    const int posicao = TabEscPosicao(*fpComprovantesNaoFiscais, Posicao);
    fsComando.SetCMD(85);
    fsComando.AddParamInteger(posicao);
    fsComando.AddParamString(Descricao);
    // Only "-" selects "S"; any other Tipo, even an empty one, goes as "E".
    fsComando.AddParamString(Tipo == "-" ? "S" : "E");
    EnviaComando("");
    CarregaComprovantesNaoFiscais();
}

// The non-taxed sums, from the totalizers read again.
double TDAZaECFEscECF::TotalNaoTributadoPorIndice(const std::string& Prefixo) {
    CarregaTotalizadoresNaoTributados();
    return SomaTotalizadorNaoTributadoIndice(Prefixo);
}

}  // namespace vantre
