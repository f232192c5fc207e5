// The DataRegis printer's tables: tax rates ("Q" on the 03/04 firmwares, "p" on the others),
// payment forms ("f" / "L"), non-fiscal totalizers ("q" and "W") and units of measure ("m",
// 05/06 firmwares only), with the commands that program them.
#include <algorithm>
#include <memory>

#include "base/Format.h"
#include "base/Rounding.h"
#include "base/Text.h"
#include "ecf/DAZaECFKit.h"
#include "ecf/drivers/dataregis/DAZaECFDataRegis.h"

namespace vantre {

namespace {
namespace fn_dataregis_tab {

bool Letra(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char Maiuscula(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// Line feeds must go before the reply is cut by position, since each one left in would shift the
// records after it.
std::string SemLF(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), '\n'), s.end());
    return s;
}

// Characters de..ate of record `i` (from 0) of `largura` bytes: past the data's end, short or
// empty.
std::string Campo(const std::string& dados, int largura, int i, int de, int ate) {
    // Record 2 of width 29, characters 1..14, is read from 59..72 of the reply.
    return TrechoResposta(dados, i * largura + de, i * largura + ate);
}

// The "p" reply without its last 14 bytes, cut into records that each begin with a letter.
std::vector<std::string> RegistrosAliquota(const std::string& dados) {
    // The tail is removed before the cut, or it would be glued to the last record. A reply of 14
    // bytes or fewer gives no records.
    const std::string resto = dados.size() > 14 ? dados.substr(0, dados.size() - 14) : std::string();
    std::vector<std::string> registros;
    for (char c : resto) {
        // A letter opens a new record and other characters join the current one; those that come
        // before the first letter are dropped.
        if (Letra(c)) registros.emplace_back(1, c);
        else if (!registros.empty()) registros.back() += c;
    }
    return registros;
}

}  // namespace fn_dataregis_tab
}  // namespace

// ---- tax rates ----

void TDAZaECFDataRegis::CarregaAliquotas() {
    TDAZaECFClass::CarregaAliquotas();
    // A table read anew may lack one of these totalizers, and an index kept from the previous load
    // would then point at some other rate.
    fsIndFF.clear();
    fsIndNN.clear();
    fsIndII.clear();
    CarregaTabela(fpAliquotas, [this](TDAZaECFAliquotas& lista) {
        // A rate of the printer: its letter F, I or N marks a non-taxed totalizer, kept as ICMS.
        auto nova = [&](char letra, const std::string& digitos) -> TDAZaECFAliquota& {
            TDAZaECFAliquota& a = lista.New();
            // The entry is already in the list when it is numbered, so the first one gets "00".
            a.Indice = CampoNumerico(lista.Count() - 1, 2);
            // The digits carry two implied decimals: "1800" becomes 18.00.
            a.Aliquota = RoundHalfEven(StrToInt(digitos) / 100.0, 2);
            switch (letra) {
                case 'F': fsIndFF = a.Indice; break;
                case 'I': fsIndII = a.Indice; break;
                case 'N': fsIndNN = a.Indice; break;
                default: a.SetTipo(letra); return a;
            }
            a.SetTipo('T');
            return a;
        };
        if (Versao03() || Versao04()) {
            const std::string dados = EnviaComando("Q");
            const int quantas = StrToIntDef(TrechoResposta(dados, 1, 2), 0);
            for (int i = 0; i < quantas; ++i) {
                // After the two-digit count come records of five characters, a letter and four
                // digits: the first is at 3..7, the second at 8..12.
                const std::string r = TrechoResposta(dados, 3 + 5 * i, 7 + 5 * i);
                nova(r.empty() ? ' ' : r[0], r.size() > 1 ? r.substr(1) : std::string());
            }
        } else {
            for (std::string r : fn_dataregis_tab::RegistrosAliquota(EnviaComando("p"))) {
                // Zeros complete a short record so that the fixed cuts below find digits: "T18"
                // yields the rate "1800" and a total made of zeros.
                if (r.size() < 33) r.append(33 - r.size(), '0');
                TDAZaECFAliquota& a = nova(fn_dataregis_tab::Maiuscula(r[0]), r.substr(1, 4));
                a.Total = LeCampoValor(r.substr(5, 14));
            }
        }
    });
}

void TDAZaECFDataRegis::LerTotaisAliquota() {
    CarregaAliquotas();
    // On the other firmwares the "p" reply already brought the totals along with the rates. The
    // 03/04 table has none, so a second query fills them in.
    if (!Versao03() && !Versao04()) return;
    const std::string dados = EnviaComando("GSN");
    TDAZaECFAliquotas& lista = *fpAliquotas;
    // Totals are matched to rates by order alone, so the list must keep the printer's order. The
    // records of 33 bytes start after the first 229, which puts the first total at 235..248 and
    // the second at 268..281.
    for (int i = 0; i < lista.Count(); ++i)
        lista[i].Total = LeCampoValor(fn_dataregis_tab::Campo(dados.size() > 229 ? dados.substr(229) : "", 33, i, 6, 19));
}

TDAZaECFAliquota* TDAZaECFDataRegis::AchaICMSAliquota(std::string& AliquotaICMS) {
    const char primeiro = AliquotaICMS.empty() ? '\0' : AliquotaICMS[0];
    if (primeiro == 'F' || primeiro == 'I' || primeiro == 'N') {
        Aliquotas();  // loads them, and with them the totalizers' indexes
        const std::string& indice = primeiro == 'F' ? fsIndFF : primeiro == 'I' ? fsIndII : fsIndNN;
        if (!indice.empty())
            if (TDAZaECFAliquota* a = AchaICMSIndice(indice)) {
                // The caller's text is replaced by the index, so "F" comes back as, for example,
                // "03". If the totalizer is not in the table, the text stays as it was and goes on
                // to the base class search.
                AliquotaICMS = indice;
                return a;
            }
    } else if (primeiro == 'S' || primeiro == 'T') {
        // An S or T followed by a position is normalized to T and two digits: "S5" and "T5" both
        // become "T05".
        std::string numero = TrechoResposta(AliquotaICMS, 2, 3);
        if (numero.size() < 2) numero.insert(0, 2 - numero.size(), '0');
        AliquotaICMS = "T" + numero;
    }
    return TDAZaECFClass::AchaICMSAliquota(AliquotaICMS);
}

void TDAZaECFDataRegis::ProgramaAliquota(double Aliquota, char Tipo, const std::string&) {
    EnviaComando(
        "Z01" + std::string(1, fn_dataregis_tab::Maiuscula(Tipo)) + CampoValor(Aliquota, 2, 4, kCampoAliquota), 20);
    CarregaAliquotas();
}

// ---- payment forms ----

void TDAZaECFDataRegis::CarregaFormasPagamento() {
    TDAZaECFClass::CarregaFormasPagamento();
    CarregaTabela(fpFormasPagamentos, [this](TDAZaECFFormasPagamento& lista) {
        if (Versao03() || Versao04()) {
            const std::string dados = fn_dataregis_tab::SemLF(EnviaComando("f"));
            for (int i = 0; i < 32; ++i) {
                const std::string r = Trim(fn_dataregis_tab::Campo(dados, 30, i, 1, 30));
                // An empty slot is skipped but still counts for the index: with slots 0 and 2 in
                // use, the forms are "00" and "02".
                if (r.empty()) continue;
                TDAZaECFFormaPagamento& f = lista.New();
                f.Indice = CampoNumerico(i, 2);
                f.Descricao = DecodificarPaginaDeCodigoECF(TrechoResposta(r, 3, 16));
                f.Total = LeCampoValor(TrechoResposta(r, 18, 31));
                f.PermiteVinculado = true;
            }
        } else {
            const std::string dados = fn_dataregis_tab::SemLF(EnviaComando("L"));
            // The number of forms follows from the reply's length, 29 characters each: 58
            // characters give two. A partial record at the end still produces an entry.
            for (int i = 0; size_t(i) * 29 < dados.size(); ++i) {
                TDAZaECFFormaPagamento& f = lista.New();
                f.Indice = CampoNumerico(i, 2);
                f.Descricao = DecodificarPaginaDeCodigoECF(Trim(fn_dataregis_tab::Campo(dados, 29, i, 1, 14)));
                f.PermiteVinculado = fn_dataregis_tab::Campo(dados, 29, i, 15, 15) == "T";
                f.Total = LeCampoValor(fn_dataregis_tab::Campo(dados, 29, i, 16, 29));
            }
        }
    });
}

void TDAZaECFDataRegis::LerTotaisFormaPagamento() { CarregaFormasPagamento(); }

void TDAZaECFDataRegis::ProgramaFormaPagamento(std::string& Descricao, bool PermiteVinculado, const std::string&) {
    // The duplicate test and the limit below come first, so a refused form leaves both the printer
    // and the caller's description untouched.
    if (AchaFPGDescricao(Descricao, true, true, false))
        throw EDAZaECFErro("Forma de Pagamento já cadastrada");
    const bool familia0304 = Versao03() || Versao04();
    // The 03/04 firmwares keep 32 forms (the "f" table).
    if (familia0304 && FormasPagamento().Count() >= 32)
        throw EDAZaECFErro("Não há espaço para programar novas Formas de Pagamento");
    // The caller's string is overwritten with the 14-character field in the printer's code page;
    // the list entry gets the text decoded and trimmed again.
    Descricao = CampoTexto(CodificarPaginaDeCodigoECF(Trim(Descricao)), 14);
    // The 03/04 command has no place for PermiteVinculado, and loading their table marks every
    // form as allowing it.
    if (familia0304)
        EnviaComando("t01" + Descricao + "/");
    else
        EnviaComando("t01" + std::string(PermiteVinculado ? "T" : "N") + Descricao + "01");
    TDAZaECFFormasPagamento& formas = FormasPagamento();
    TDAZaECFFormaPagamento& f = formas.New();
    f.Indice = CampoNumerico(formas.Count() - 1, 2);
    f.Descricao = DecodificarPaginaDeCodigoECF(Trim(Descricao));
    f.PermiteVinculado = PermiteVinculado;
}

// ---- non-fiscal totalizers ----

void TDAZaECFDataRegis::CarregaComprovantesNaoFiscais() {
    TDAZaECFClass::CarregaComprovantesNaoFiscais();
    // These firmwares return before any query is sent, with just the base class's part done.
    if (Versao03() || Versao04()) return;
    CarregaTabela(fpComprovantesNaoFiscais, [this](TDAZaECFComprovantesNaoFiscais& lista) {
        const std::string q = EnviaComando("q", 5);
        for (int i = 0; size_t(i) * 24 < q.size(); ++i) {
            TDAZaECFComprovanteNaoFiscal& c = lista.New();
            // The "q" entries are numbered from "01" and the "W" ones from "90", so the two
            // replies share one list. The numbers from 90 to 99 are the ones RegistraItemNaoFiscal
            // accepts.
            c.Indice = CampoNumerico(i + 1, 2);
            c.Descricao = DecodificarPaginaDeCodigoECF(Trim(fn_dataregis_tab::Campo(q, 24, i, 1, 20)));
        }
        const std::string w = EnviaComando("W", 5);
        for (int i = 0; size_t(i) * 30 < w.size(); ++i) {
            TDAZaECFComprovanteNaoFiscal& c = lista.New();
            c.Indice = CampoNumerico(90 + i, 2);
            c.Descricao = DecodificarPaginaDeCodigoECF(Trim(fn_dataregis_tab::Campo(w, 30, i, 1, 12)));
            // Just the "W" records carry a total; entries from "q" keep their default.
            c.Total = LeCampoValor(fn_dataregis_tab::Campo(w, 30, i, 13, 26));
        }
    });
}

void TDAZaECFDataRegis::LerTotaisComprovanteNaoFiscal() { CarregaComprovantesNaoFiscais(); }

void TDAZaECFDataRegis::ProgramaComprovanteNaoFiscal(std::string& Descricao, const std::string&,
                                                     const std::string&) {
    // The caller's description is replaced by its 20-character field in the printer's code page,
    // as sent in the command.
    Descricao = CampoTexto(CodificarPaginaDeCodigoECF(Descricao), 20);
    EnviaComando("e01" + Descricao + "01");
    CarregaComprovantesNaoFiscais();
}

// ---- units of measure ----

void TDAZaECFDataRegis::CarregaUnidadesMedida() {
    TDAZaECFClass::CarregaUnidadesMedida();
    if (!Versao05ou06()) return;
    CarregaTabela(fpUnidadesMedida, [this](TDAZaECFUnidadesMedida& lista) {
        const std::string m = EnviaComando("m", 5);
        for (int i = 0; size_t(i) * 4 < m.size(); ++i) {
            TDAZaECFUnidadeMedida& u = lista.New();
            // The index comes from the record itself, not from its place in the reply: "07KG"
            // gives index "07" and unit "KG".
            u.Indice = CampoNumerico(StrToInt(fn_dataregis_tab::Campo(m, 4, i, 1, 2)), 2);
            u.Descricao = DecodificarPaginaDeCodigoECF(Trim(fn_dataregis_tab::Campo(m, 4, i, 3, 4)));
        }
    });
}

void TDAZaECFDataRegis::ProgramaUnidadeMedida(std::string& Descricao) {
    // Firmwares without the table ignore the request silently, so the caller sees no error.
    if (!Versao05ou06()) return;
    Descricao = CampoTexto(CodificarPaginaDeCodigoECF(Descricao), 2);
    // A unit already in the table is not programmed again, which would take up another entry.
    if (AchaUMDDescricao(Descricao)) return;
    EnviaComando("s01" + Descricao);
    CarregaUnidadesMedida();
}

}  // namespace vantre
