// The fiscal block in front of a coupon's footer (the program's MD-5, the documents the coupon
// settles, fuel, the restaurant's table, the state programmes, the approximate taxes) and the
// program's identification to the printer.
#include <cstdint>
#include <vector>

#include "base/Format.h"
#include "base/Rounding.h"
#include "base/Text.h"
#include "base/TextUtils.h"
#include "ecf/componente/DAZaECF.h"

namespace vantre {

namespace {

// Thousands are grouped and two decimals are shown even for zero, so an amount of nothing still
// prints as a figure.
std::string Dinheiro(double valor) { return FormatFloat(",#0.00", valor); }

// The subtotal's cents as digits: 12,34 gives 1234.
std::string CentavosDoSubtotal(double subtotal) { return IntToStr(int64_t(Truncate(subtotal * 100, 0))); }

// The caller's tax text with its figures. The text is a pattern of the program's Format, never
// printf; one whose specifiers do not fit the figures is refused before anything is printed.
std::string TextoDosTributos(const std::string& texto, std::initializer_list<Variant> valores) {
    try {
        // The conversion error becomes the component's own exception with the text quoted, so the
        // caller learns which setting does not fit.
        return Format(texto, valores);
    } catch (const EConvertError&) {
        throw EDAZaECFErro("O texto dos tributos aproximados (InfoRodapeCupom.Imposto.Texto) não é um formato válido "
                           "para os valores: \"" + texto + "\"");
    }
}

}  // namespace

// The footer is built before the fuel list is emptied. If building throws, as it does for a tax
// text that does not fit its figures, the dispensings stay in place for another attempt.
std::string TDAZaECF::GetRodapePaf() {
    std::string rodape = MontaRodapePaf();
    EsvaziaAbastecimentos();
    return rodape;
}

// Both the list and its flag are reset, so these dispensings cannot reach the next footer; new
// ones need the flag set again.
void TDAZaECF::EsvaziaAbastecimentos() {
    TDAZARodapeAbastecimentos& abastecimentos = InfoRodapeCupom().PostoCombustivel;
    abastecimentos.Clear();
    abastecimentos.Imprimir = false;
}

// Builds the text without touching the fuel list; GetRodapePaf does the emptying. The MD-5 and the
// documents form the head, then come fuel, restaurant, state programme and taxes, and last the
// plate. A part with nothing to show stays empty.
std::string TDAZaECF::MontaRodapePaf() {
    TDAZaECFRodape& info = InfoRodapeCupom();
    std::string r;

    const std::string md5 = Trim(info.MD5());
    if (!md5.empty()) {
        r = "MD-5:" + md5;
        // The mark, quotes included, needs all three: the Nota Legal switched on, the consumer
        // already sent, and a document for that consumer.
        if (info.NotaLegalDF.Imprimir && Consumidor().Enviado() && !Consumidor().Documento().empty()) r += "\"NL\"";
    }
    // Without the break the documents run straight on from the MD-5 with no separator: pre-sale 12
    // and DAV 34 give PV12DAV34.
    const char* quebra = FQuebraLinhaRodape ? "\r\n" : "";
    const std::pair<const std::string*, const char*> documentos[] = {
        {&info.PreVenda, "PV"},
        {&info.Dav, "DAV"},
        {&info.DavFarm, "Fórmula manipulada conf. DAV nº : "},
        {&info.DavOs, "DAV-OS"},
        {&info.NF, "NF:"}};
    for (const auto& [valor, rotulo] : documentos) {
        const std::string v = Trim(*valor);
        if (!v.empty()) r += quebra + std::string(rotulo) + v;
    }

    // Fuel: each dispensing once.
    std::string combustivel;
    if (info.PostoCombustivel.Imprimir && !info.PostoCombustivel.Vazia()) {
        for (const TDAZARodapeAbastecimento& a : info.PostoCombustivel) {
            // The nozzle is padded to two digits and both meter readings to seven whole digits and
            // three decimals, so nozzle 3 prints as B03. The volume is not padded.
            combustivel += "\n#CF:B" + Format("%.2d", {a.Bico}) + " EI" + FormatFloat("0000000.000", a.EI) + " EF" +
                           FormatFloat("0000000.000", a.EF) + " V" + FormatFloat("0.000", a.Volume);
            // Automatic wins when both flags are set; with neither, the line ends at the volume.
            if (a.Automatico)
                combustivel += "A";
            else if (a.Manual)
                combustivel += "M";
        }
    }

    std::string restaurante;
    if (info.Restaurante.Imprimir) {
        const TDAZaECFRodapeRestaurante& m = info.Restaurante;
        const std::string rotulo = m.ContaCliente ? "Conta de Cliente" : "Mesa";
        // A COO below 1 means no conference document was issued, and the line says so, naming the
        // table. Otherwise the line points to that document: ECF 1 and COO 123 give ECF:001 and
        // COO:000123, with the CER only when it is positive.
        if (m.COO < 1) {
            restaurante = "\n" + rotulo + " " + m.Mesa + " – SEM EMISSÃO DE CONFERÊNCIA DE " + AnsiUpperCase(rotulo);
        } else {
            restaurante = "\nECF:" + Format("%.3d", {m.ECF}) + " - Conf. de " + rotulo;
            if (m.CER > 0) restaurante += " - CER:" + Format("%.4d", {m.CER});
            restaurante += " – COO:" + Format("%.6d", {m.COO});
        }
    }

    std::string programa;
    // One programme at most is printed, the first switched on in this order, even if several flags
    // are set.
    if (info.CupomMania) {
        // Only the first eight digits of the registration go into the message; a shorter one is
        // used as it is.
        const std::string ie = SomenteNumeros(fsECF->IE()).substr(0, 8);
        programa = "\nCUPOM MANIA, CONCORRA A PRÊMIOS";
        // The fields are joined without separators, so the fixed widths are what keeps them apart:
        // coupon 123 on ECF 1 ends the message in 000123001. A number that does not parse counts
        // as 0.
        programa += "\nENVIE SMS P/ 6789: " + ie + FormatDateTime("ddmmyy", DataHora()) +
                    Format("%.6d", {StrToIntDef(Trim(NumCupom()), 0)}) + Format("%.3d", {StrToIntDef(Trim(NumECF()), 0)});
        programa += "\nPROCON: Av. Rio Branco, 25 - Centro–RJ. Tel: 151";
        programa += "\nALERJ - Rua da Alfandega, 8 - Tel. 0800 2827060";
    } else if (info.MinasLegal) {
        programa = "\n" + Format("MINAS LEGAL: %s %s %s", {SomenteNumeros(CNPJ()), FormatDateTime("ddmmyyyy", DataHora()),
                                                           CentavosDoSubtotal(Subtotal())});
    } else if (info.ParaibaLegal) {
        programa = "\nPARAÍBA LEGAL – RECEITA CIDADÃ\n" +
                   Format("TORPEDO PREMIADO:\n%s %s %s %s", {SomenteNumeros(IE()), FormatDateTime("ddmmyyyy", DataHora()),
                                                             NumCupom(), CentavosDoSubtotal(Subtotal())});
    } else if (info.NotaLegalDF.Imprimir) {
        if (info.NotaLegalDF.ProgramaDeCredito)
            programa = "\nESTABELECIMENTO INCLUÍDO NO PROGRAMA DE\nCONCESSÃO DE CRÉDITOS - LEI Nº 4.159/2008.";
        programa += "\n<n>NOTA LEGAL:</n> ICMS = " + Dinheiro(info.NotaLegalDF.ValorICMS) +
                    " ISS = " + Dinheiro(info.NotaLegalDF.ValorISS);
    }

    std::string tributos;
    const TDAZaECFRodapeImposto& imp = info.Imposto;
    const double federal = imp.ValorAproximadoFederal, estadual = imp.ValorAproximadoEstadual,
                 municipal = imp.ValorAproximadoMunicipal;
    // With no positive value the block stays empty and the subtotal is not requested for it.
    if (imp.ValorAproximado > 0 || federal > 0 || estadual > 0 || municipal > 0) {
        const double subtotal = Subtotal();
        // A coupon without value has no share to show.
        auto percentual = [subtotal](double v) { return subtotal > 0 ? v / subtotal * 100 : 0.0; };
        const bool comFonte = !Trim(imp.Fonte).empty();
        const bool comTexto = !Trim(imp.Texto).empty();
        const std::string chave = " " + Trim(imp.Chave);
        // A positive overall value takes precedence, and the three separate values are then
        // ignored.
        if (imp.ValorAproximado > 0) {
            const double v = imp.ValorAproximado;
            // The caller's pattern gets two figures here, the value and its percentage: 12 on a
            // subtotal of 80 gives 12 and 15. It replaces the whole built-in sentence, source
            // included.
            if (comTexto)
                tributos = TextoDosTributos(imp.Texto, {v, percentual(v)});
            else
                tributos = "Val.Aprox.Impostos R$" + Dinheiro(v) + FormatFloat("(,#0.00%)", percentual(v)) +
                           (comFonte ? " Fonte:" + imp.Fonte : std::string());
        } else {
            const std::string fonte = comFonte ? "\nFonte:" + imp.Fonte : std::string();
            if (comTexto) {
                // Here the pattern gets six figures, value then percentage for federal, state and
                // municipal, in that order. Source and key are not added to it.
                tributos = TextoDosTributos(imp.Texto, {federal, percentual(federal), estadual, percentual(estadual),
                                                        municipal, percentual(municipal)});
            } else if (imp.ModoCompacto && (estadual <= 0 || municipal <= 0)) {
                // The federal value is printed even at zero; the others appear only when positive.
                // The shorter names below are for when both are positive.
                tributos = "Trib aprox R$:" + Dinheiro(federal) + " Federal";
                if (estadual > 0) tributos += ", " + Dinheiro(estadual) + " Estadual";
                if (municipal > 0) tributos += ", " + Dinheiro(municipal) + " Municipal";
                tributos += fonte + chave;
            } else if (imp.ModoCompacto) {
                tributos = "Trib aprox R$:" + Dinheiro(federal) + " Fed, " + Dinheiro(estadual) + " Est e " +
                           Dinheiro(municipal) + " Mun" + fonte + chave;
            } else {
                tributos = "Você pagou aproximadamente:\nR$ " + Dinheiro(federal) + " de tributos federais";
                if (estadual > 0) tributos += "\nR$ " + Dinheiro(estadual) + " de tributos estaduais";
                if (municipal > 0) tributos += "\nR$ " + Dinheiro(municipal) + " de tributos municipais";
                // The remainder is what the goods themselves cost: a subtotal of 100 with taxes of
                // 10, 5 and 3 leaves 82.
                tributos += "\nR$ " + Dinheiro(subtotal - (municipal + federal + estadual)) + " pelos produtos/serviços" +
                            fonte + chave;
            }
        }
    }

    // Trimming the text before each join removes the line break an empty block left behind, so
    // absent blocks do not pile up blank lines between those that print.
    for (const std::string* bloco : {&combustivel, &restaurante, &programa, &tributos}) r = Trim(r) + "\n" + Trim(*bloco);
    const std::string placa = Trim(info.Placa);
    if (!placa.empty()) r += "\nPlaca: " + placa;
    return Trim(r);
}

// A failure of the printer to take the identification does not reach the caller: the MD-5 is kept
// for the footer instead, where MontaRodapePaf prints it.
void TDAZaECF::IdentificaPAF(const std::string& NomeVersao, const std::string& MD5) {
    Rotula("IdentificaPAF(" + NomeVersao + " , " + MD5 + ")");
    std::string texto;
    // A prefix already present is cut before one is added, so ABC and MD-5:ABC both give MD-5:ABC.
    if (!Trim(MD5).empty()) texto = "MD-5:" + (StartsText("MD-5:", MD5) ? MD5.substr(5) : MD5);
    try {
        if (InfoRodapeCupom().NotaLegalDF.Imprimir) {
            // The MD-5 goes to the footer, beside the Nota Legal mark.
            try {
                // The printer gets empty texts, and its refusal is ignored because the footer
                // carries the MD-5 in this case.
                fsECF->IdentificaPAF("", "");
            } catch (...) {
            }
            InfoRodapeCupom().SetMD5(MD5);
        } else {
            fsECF->IdentificaPAF(CodificarPaginaDeCodigoECF(NomeVersao), texto);
        }
    } catch (...) {
        InfoRodapeCupom().SetMD5(MD5);
    }
}

}  // namespace vantre
