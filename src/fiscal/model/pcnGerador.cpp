/*
 * Builds a fiscal document as plain text: groups and fields are appended straight to
 * ArquivoFormatoXML in the order the caller writes them, with no tree kept in memory. Values pass
 * through wCampo, where FormatarValorCampo turns the Variant into text, size and presence are
 * checked, wAlerta records problems, and the same text goes to the TXT mirror and then to the XML.
 * Group calls maintain the state that alerts, indentation and mirror share (FTagNivel,
 * FNivelIdentacao, IDNivel), so an opening needs its closing. gtAjustarRegistros comes last,
 * because it removes the markers that gtNivel and gtCampo search for.
 */
#include "fiscal/model/pcnGerador.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "base/FileUtils.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/Rounding.h"
#include "base/TaxNumbers.h"
#include "base/Text.h"
#include "fiscal/model/pcnAuxiliar.h"

namespace vantre {

namespace {

// "|" + item occurs in "|" + text for some non-empty item of the "|"-separated list.
bool ConstaDaLista(std::string_view lista, std::string_view texto) {
    // When the text holds no "|", the only place "|" + item can occur is the very start, so the
    // prefix test alone decides and no temporary strings are built.
    const bool temBarra = texto.find('|') != std::string_view::npos;
    while (!lista.empty()) {
        const size_t fim = std::min(lista.find('|'), lista.size());
        const std::string_view item = lista.substr(0, fim);
        // An empty item, as in "a||b", is a prefix of any text and would make the whole list
        // match.
        if (!item.empty()) {
            // Only the beginning has to agree: the item "det" accepts "det nItem="1"" and also
            // "detPag".
            if (texto.starts_with(item)) return true;
            if (temBarra && ("|" + std::string(texto)).find("|" + std::string(item)) != std::string::npos) return true;
        }
        // The last item has no "|" behind it, so the step is capped at what is left of the list.
        lista.remove_prefix(std::min(fim + 1, lista.size()));
    }
    return false;
}

std::string DoisDigitos(int v) { return InteiroComZeros(v, 2); }

// Pads up to min characters, counted as UTF-8 characters and not bytes: "7" with min 3 gives
// "007". An empty text becomes all zeros, so callers must decide whether a value is empty before
// padding it.
std::string ComZerosAEsquerda(std::string s, int min) {
    const size_t tamanho = Utf8Length(s);
    if (min > 0 && tamanho < size_t(min)) s.insert(0, size_t(min) - tamanho, '0');
    return s;
}

// Splits at CR, LF or CR LF. A terminator at the very end adds no empty last line: "a\r\nb\r"
// gives "a" and "b", while an empty line in the middle is kept.
std::vector<std::string> Linhas(const std::string& texto) {
    std::vector<std::string> r;
    size_t inicio = 0;
    while (inicio < texto.size()) {
        size_t fim = texto.find_first_of("\r\n", inicio);
        if (fim == std::string::npos) fim = texto.size();
        r.push_back(texto.substr(inicio, fim - inicio));
        inicio = fim + 1;
        // CR LF counts as one break; without this step the LF would yield an extra empty line.
        if (fim < texto.size() && texto[fim] == '\r' && inicio < texto.size() && texto[inicio] == '\n') ++inicio;
    }
    return r;
}

constexpr std::string_view kMarcaCampo = "\u00A8";  // "¨" ends a field slot of the TXT layout

}  // namespace

std::string FormatarDecimalXML(double valor, int casas, char separador) {
    // NaN and infinity have no decimal digits to print, so they are written as zero.
    if (!std::isfinite(valor)) valor = 0;
    const DecimalNumber n = DecimalNumber::FromDouble(valor).Rounded(casas, DecimalNumber::Rule::HalfAwayFromZero);
    std::string inteiro = n.IntegerDigits();
    if (inteiro.empty()) inteiro = "0";
    // The sign is judged after rounding, so -0.004 with two places gives "0.00" and not "-0.00".
    std::string r = (n.Negative && !n.IsZero()) ? "-" : "";
    r += inteiro;
    if (casas > 0) {
        r += separador;
        r += n.FractionDigits(casas);
    }
    return r;
}

std::string TGerador::Identacao() const {
    // A level that has dropped below zero must not reach the size_t cast, where it would turn into
    // an enormous length; it gives no indentation.
    const int n = Opcoes.TamanhoIdentacao * Opcoes.FNivelIdentacao;
    return n > 0 ? std::string(size_t(n), ' ') : std::string();
}

void TGerador::wGrupo(const std::string& TAG, const std::string& ID, bool Identar) {
    // A leading "/" marks a closing tag. Prefixo then goes after the slash, so "/det" becomes "/"
    // + Prefixo + "det".
    const bool fechando = !TAG.empty() && TAG[0] == '/';
    std::string texto;
    texto.reserve(TAG.size() + Prefixo.size() + 1);
    if (fechando)
        texto.append("/").append(Prefixo).append(std::string_view(TAG).substr(1));
    else
        texto.append(Prefixo).append(TAG);

    // Has to run before the attribute below is mirrored, since it appends the register lines that
    // gtCampo fills. A call without an ID, the default, empties IDNivel, so later fields find no
    // register until a group with an ID is opened.
    gtNivel(ID);

    // An inline attribute goes to the TXT mirror as one field.
    if (texto.find("=\"") != std::string::npos || texto.find("= \"") != std::string::npos) {
        // For det nItem="1" the name is what lies between the first blank and the "=" (nItem) and
        // the value what lies between the first two quotes (1). Further attributes are not
        // mirrored.
        const size_t branco = texto.find(' ');
        const size_t igual = branco == std::string::npos ? std::string::npos : texto.find('=', branco);
        const size_t aspas1 = texto.find('"');
        const size_t aspas2 = aspas1 == std::string::npos ? std::string::npos : texto.find('"', aspas1 + 1);
        if (igual != std::string::npos && aspas2 != std::string::npos)
            gtCampo(texto.substr(branco + 1, igual - branco - 1), texto.substr(aspas1 + 1, aspas2 - aspas1 - 1));
    }

    // FTagNivel is the path of open tags that alerts print. The text still has its slash here, so
    // a list item without one affects openings only.
    if (!ConstaDaLista(FIgnorarTagNivel, texto)) {
        if (!fechando) {
            ((FTagNivel += '<') += texto) += '>';
        } else if (texto.compare(1, 3, "det") == 0) {
            // The opening of det may carry an attribute, as in <det nItem="1">, which an exact
            // search for <det> would miss. Everything from the first "<det" on is cut, including
            // levels still recorded beneath it.
            if (const size_t p = FTagNivel.find("<det"); p != std::string::npos) FTagNivel.erase(p);
        } else {
            const std::string item = "<" + texto.substr(1) + ">";
            if (const size_t p = FTagNivel.find(item); p != std::string::npos) FTagNivel.erase(p, item.size());
        }
    }

    if (Identar) {
        // A closing tag steps back before it is written, so that it lines up with its opening; an
        // opening steps forward only after it is written.
        if (fechando) --Opcoes.FNivelIdentacao;
        // An opening tag from this list gives up one level here and gets it back below: at level 2
        // it is written at level 1 and its children at level 2 instead of 3.
        if (ConstaDaLista(FIgnorarTagIdentacao, texto)) --Opcoes.FNivelIdentacao;
    }

    std::string& xml = ArquivoFormatoXML;
    if (Opcoes.IdentarXML) xml += Identacao();
    xml += '<';
    xml += texto;
    xml += '>';
    if (Opcoes.IdentarXML) xml += "\r\n";

    if (Identar && !fechando) ++Opcoes.FNivelIdentacao;
}

// Conversion failures do not leave this function: they end as an empty text, zero, false or the
// zero date. A zero number counts as empty only when ocorrencias is 0, so a required field still
// shows its "0". Since min and max may change, the caller must make its size check with the values
// after the call.
std::string FormatarValorCampo(TpcnTipoCampo Tipo, int& min, int& max, int ocorrencias, const Variant& valor,
                               bool SuprimirDecimais, char DecimalChar, bool& vazio, bool& invalido) {
    auto comoTexto = [&]() -> std::string {
        try {
            return valor.AsString();
        } catch (const Exception&) {
            return "";
        }
    };
    auto comoData = [&]() -> TDateTime {
        try {
            return valor.AsDateTime();
        } catch (const Exception&) {
            return TDateTime(0);
        }
    };

    std::string conteudo;
    vazio = false;
    invalido = false;
    switch (Tipo) {
        case tcStr:
            conteudo = Trim(comoTexto());
            vazio = conteudo.empty();
            break;
        case tcStrOrig:
            conteudo = comoTexto();
            vazio = conteudo.empty();
            break;
        case tcNumStr:
            conteudo = Trim(comoTexto());
            // Decided before padding, because an empty text with min 3 becomes "000" and would
            // look filled.
            vazio = conteudo.empty();
            conteudo = ComZerosAEsquerda(conteudo, min);
            break;
        case tcEsp:
            conteudo = Trim(comoTexto());
            vazio = conteudo.empty();
            invalido = !TextoSoDigitos(conteudo);
            break;
        case tcInt:
        case tcInt64: {
            int64_t n = 0;
            try {
                n = valor.AsInt64();
                // A value beyond 32 bits is replaced by 0 and not truncated to its low bits; in an
                // optional field it therefore counts as empty.
                if (Tipo == tcInt && (n < INT32_MIN || n > INT32_MAX)) n = 0;
            } catch (const Exception&) {
                n = 0;
            }
            conteudo = IntToStr(n);
            vazio = conteudo == "0" && ocorrencias == 0;
            conteudo = ComZerosAEsquerda(conteudo, min);
            break;
        }
        case tcDat:
        case tcDatCFe:
        case tcDatVcto:
        case tcDatBol:
        case tcDatHor:
        case tcDatHorCFe: {
            const TDateTime dt = comoData();
            // The whole part of the value is the day. Zero means no date, even when a time of day
            // is present, so 0.5 counts as empty too.
            vazio = std::trunc(dt.Value) == 0;
            if (!vazio) {
                const DateParts p = DecodeDateTime(dt);
                const std::string ano = InteiroComZeros(p.Year, 4), mes = DoisDigitos(p.Month), dia = DoisDigitos(p.Day);
                const std::string hh = DoisDigitos(p.Hour), mm = DoisDigitos(p.Minute), ss = DoisDigitos(p.Second);
                // For 5 March 2024 the date kinds give 2024-03-05, 20240305, 05/03/2024 and
                // 05032024, in the order of the cases. The two kinds with time append the hour,
                // joined by "T" and colons or with nothing between.
                switch (Tipo) {
                    case tcDat: conteudo = ano + "-" + mes + "-" + dia; break;
                    case tcDatCFe: conteudo = ano + mes + dia; break;
                    case tcDatVcto: conteudo = dia + "/" + mes + "/" + ano; break;
                    case tcDatBol: conteudo = dia + mes + ano; break;
                    case tcDatHor: conteudo = ano + "-" + mes + "-" + dia + "T" + hh + ":" + mm + ":" + ss; break;
                    default: conteudo = ano + mes + dia + hh + mm + ss; break;
                }
            }
            break;
        }
        case tcHor:
        case tcHorCFe: {
            const DateParts p = DecodeDateTime(comoData());
            // Midnight cannot be told from a missing time, so 00:00:00 counts as empty.
            vazio = p.Hour == 0 && p.Minute == 0 && p.Second == 0;
            if (!vazio) {
                const std::string sep = Tipo == tcHor ? ":" : "";
                conteudo = DoisDigitos(p.Hour) + sep + DoisDigitos(p.Minute) + sep + DoisDigitos(p.Second);
            }
            break;
        }
        case tcBoolStr: {
            bool b = false;
            try {
                b = valor.AsBoolean();
            } catch (const Exception&) {
                b = false;
            }
            // A boolean never counts as empty: false is written out even in an optional field.
            conteudo = b ? "true" : "false";
            break;
        }
        default: {  // the decimal kinds
            const int casas = CasasDecimais(Tipo);
            if (!SuprimirDecimais) {
                // The caller's limits count digits only, so room is made for the separator: a
                // maximum of 15 becomes 16, and a minimum of 4 becomes 5, which pads "1.50" to
                // "01.50".
                ++min;
                ++max;
            }
            double numero = 0;
            bool lido = true;
            try {
                numero = valor.AsFloat();
                if (!std::isfinite(numero)) lido = false;
            } catch (const Exception&) {
                lido = false;
            }
            if (!lido) {
                numero = 0;
                // A value that cannot be read, or is not finite, gets this fixed text whatever the
                // number of places; numero is zeroed so that an optional field is then left out.
                conteudo = "0.00";
            } else if (SuprimirDecimais && numero == std::trunc(numero)) {
                conteudo = FormatarDecimalXML(numero, 0);
            } else {
                conteudo = FormatarDecimalXML(numero, casas, DecimalChar);
            }
            vazio = numero == 0 && ocorrencias == 0;
            conteudo = ComZerosAEsquerda(conteudo, min);
            break;
        }
    }
    return conteudo;
}

void TGerador::wCampo(TpcnTipoCampo Tipo, std::string_view ID, std::string_view TAG, int min, int max,
                      int ocorrencias, const Variant& valor, std::string_view Descricao, bool ParseTextoXML,
                      std::string_view Atributo) {
    // A negative ocorrencias switches the field off completely: no check, no alert and no output.
    // 1 means required, and other values let an empty field be left out.
    if (ocorrencias < 0) return;
    const std::string_view id = TrimView(ID);
    const std::string_view atributo = TrimView(Atributo);
    const std::string_view tag = TrimView(TAG);
    std::string nome;
    nome.reserve(Prefixo.size() + tag.size());
    nome.append(Prefixo).append(tag);

    bool vazio = false, invalido = false;
    const std::string conteudo =
        FormatarValorCampo(Tipo, min, max, ocorrencias, valor, Opcoes.SuprimirDecimais, Opcoes.DecimalChar, vazio, invalido);
    auto alerta = [&](const std::string& texto) { wAlerta(std::string(id), nome, std::string(Descricao), texto); };
    if (invalido) alerta(ERR_MSG_INVALIDO);

    const size_t tamanho = Utf8Length(conteudo);
    std::string problema;
    // An empty required value is reported only if min is above zero, so callers pass min 0 when an
    // empty element is acceptable.
    if (ocorrencias == 1 && vazio && min > 0)
        problema = ERR_MSG_VAZIO;
    else if (tamanho >= 1 && tamanho < size_t(std::max(min, 0)))
        problema = ERR_MSG_MENOR;
    // Checked last, so it replaces an earlier finding and a field yields one size alert at most. A
    // negative max means no upper limit.
    if (max >= 0 && tamanho > size_t(max)) problema = ERR_MSG_MAIOR;
    if ((problema == ERR_MSG_MENOR || problema == ERR_MSG_MAIOR) && !vazio) {
        // The alert quotes the value as it was passed in, before formatting and padding, which is
        // what the user can recognise.
        std::string texto;
        try {
            texto = valor.AsString();
        } catch (const Exception&) {
        }
        problema += " [" + texto + "]";
    }
    if (!problema.empty()) alerta(problema);

    // Alerts are complete at this point, so a validation run stops before either text is touched.
    if (Opcoes.SomenteValidar) return;

    // Comes before the return for omitted fields, because the TXT layout is positional: an empty
    // value must still clear its slot. The text goes in without XML escaping.
    if (!LayoutArquivoTXT.empty()) gtCampo(nome, vazio ? std::string() : conteudo);

    if (ocorrencias != 1 && vazio) return;
    std::string& xml = ArquivoFormatoXML;
    if (Opcoes.IdentarXML) xml += Identacao();
    auto abertura = [&] {
        xml += '<';
        xml += nome;
        // The attribute text is inserted as given, so the caller supplies it complete, name and
        // quotes included.
        if (!atributo.empty()) (xml += ' ') += atributo;
    };
    abertura();
    if (vazio && Opcoes.TagVaziaNoFormatoResumido) {
        xml += "/>";
    } else {
        xml += '>';
        // Padding may have put zeros into an empty value, so vazio and not the text decides
        // whether content is written.
        if (!vazio) {
            if (ParseTextoXML)
                xml += TratarTextoXML(Opcoes.RetirarEspacos, conteudo, Opcoes.RetirarAcentos, true, Opcoes.QuebraLinha);
            else
                xml += conteudo;
        }
        xml += "</";
        xml += nome;
        xml += '>';
    }
    if (Opcoes.IdentarXML) xml += "\r\n";
}

namespace {
// Takes anything outside 0 to 9 for a letter, so leftover punctuation also steers a number towards
// the CNPJ side. An empty text gives false.
bool TemLetra(std::string_view s) {
    return std::any_of(s.begin(), s.end(), [](char c) { return c < '0' || c > '9'; });
}
}  // namespace

void TGerador::wCampoCNPJCPF(const std::string& ID1, const std::string& ID2, const std::string& CNPJCPF,
                             bool obrigatorio, bool PreencheZeros) {
    // The letters and digits as given: a CPF has only digits, so a number holding a letter is an
    // (alphanumeric) CNPJ, and never goes into CPF however few digits it has.
    std::string documento = CNPJCPFSemMascara(Trim(CNPJCPF));
    const int ocorrencias = obrigatorio ? 1 : 0;
    // Up to 11 digits are taken for a CPF, padded if asked: "1234567890" becomes "01234567890". An
    // empty document falls to the CNPJ branch, where a required one is padded to fourteen zeros.
    if (!documento.empty() && documento.size() <= 11 && !TemLetra(documento)) {
        if (PreencheZeros && documento.size() != 11) documento = ComZerosAEsquerda(documento, 11);
        wCampo(tcStr, ID2, "CPF", 0, 11, ocorrencias, documento);
        if (!CPFValido(documento)) wAlerta(ID2, "CPF", "CPF", ERR_MSG_INVALIDO);
    } else {
        if (PreencheZeros && documento.size() != 14 && (obrigatorio || !documento.empty()))
            documento = ComZerosAEsquerda(documento, 14);
        wCampo(tcStr, ID1, "CNPJ", 0, 14, ocorrencias, documento);
        if (!documento.empty() && !CNPJValido(documento)) wAlerta(ID1, "CNPJ", "CNPJ", ERR_MSG_INVALIDO);
    }
    // Catches lengths that fit neither number. With padding on, a non-empty number is at least 11
    // long here, so this mostly concerns overlong ones.
    if (documento.size() != 0 && documento.size() != 11 && documento.size() != 14)
        wAlerta(ID1 + "-" + ID2, "CNPJ-CPF", "CNPJ/CPF", ERR_MSG_INVALIDO);
}

void TGerador::CampoDocumento(const std::string& ID, const std::string& TAG, const std::string& documento, int cPais,
                              bool obrigatorio, size_t tamanho, const std::string& descricao,
                              bool (*valido)(std::string_view)) {
    if (cPais == 1058) {
        // An alphanumeric CNPJ is written as it is; the check below judges it.
        wCampo(TemLetra(documento) ? tcStr : tcEsp, ID, TAG, int(tamanho), int(tamanho), obrigatorio ? 1 : 0,
               documento, descricao);
        if (!valido(documento)) wAlerta(ID, TAG, descricao, ERR_MSG_INVALIDO);
    } else {
        // For other country codes the number is ignored and an empty element is written; min 0
        // keeps the required field from raising an alert.
        wCampo(tcStr, ID, TAG, 0, 0, 1, "");
    }
}

void TGerador::wCampoCNPJ(const std::string& ID, const std::string& CNPJ, int cPais, bool obrigatorio) {
    // Letters survive this clean-up, as an alphanumeric CNPJ needs them; the CPF below is reduced
    // to digits.
    CampoDocumento(ID, "CNPJ", CNPJCPFSemMascara(CNPJ), cPais, obrigatorio, 14, "CNPJ(MF)", &CNPJValido);
}

void TGerador::wCampoCPF(const std::string& ID, const std::string& CPF, int cPais, bool obrigatorio) {
    CampoDocumento(ID, "CPF", SomenteDigitos(CPF), cPais, obrigatorio, 11, "CPF", &CPFValido);
}

void TGerador::wAlerta(const std::string& ID, const std::string& TAG, const std::string& Descricao,
                       const std::string& Alerta) {
    // A blank message adds no line, so the list stays empty when nothing was found.
    if (Trim(Alerta).empty()) return;
    std::string linha = Opcoes.FormatoAlerta;
    // With the default format, tag cUF and ID B02 under an open ide group give a line such as
    // "TAG:<ide> ID:B02/cUF(...) - Nenhum valor informado." The path ends at the group, since
    // wCampo does not add its own tag to it.
    linha = StringReplaceAll(std::move(linha), "%TAGNIVEL%", FTagNivel);
    linha = StringReplaceAll(std::move(linha), "%TAG%", TAG);
    linha = StringReplaceAll(std::move(linha), "%ID%", ID);
    linha = StringReplaceAll(std::move(linha), "%MSG%", Alerta);
    linha = StringReplaceAll(std::move(linha), "%DESCRICAO%", Trim(Descricao));
    ListaDeAlertas.push_back(std::move(linha));
}

// ---- TXT mirror ---------------------------------------------------------------------------

void TGerador::gtNivel(const std::string& ID) {
    // Stored before the early return, so the level changes even when nothing is mirrored. Upper
    // case is needed because the layout lines are in upper case.
    IDNivel = UpperCase(ID);
    if (LayoutArquivoTXT.empty() || IDNivel.empty()) return;
    const std::string marca = "<" + IDNivel + ">";
    // Several registers can share one group ID: C01 brings in C, C02 and C02a. Those left unfilled
    // are dropped by gtAjustarRegistros.
    for (const std::string& linha : LayoutArquivoTXT)
        if (linha.find(marca) != std::string::npos) ArquivoFormatoTXT += linha + "\r";
}

void TGerador::gtCampo(const std::string& Tag, const std::string& ConteudoProcessado) {
    if (LayoutArquivoTXT.empty()) return;
    const std::string nivel = "<" + IDNivel + ">";
    // A slot looks like "|CUF¨"; filling it with 35 leaves "|35". The mark disappears with it, so
    // registers of the same ID filled earlier are not overwritten when the group repeats.
    const std::string marca = "|" + UpperCase(Trim(Tag)) + std::string(kMarcaCampo);
    std::vector<std::string> linhas = Linhas(ArquivoFormatoTXT);
    std::string r;
    for (std::string& linha : linhas) {
        if (linha.find(nivel) != std::string::npos)
            if (const size_t p = UpperCase(linha).find(marca); p != std::string::npos)
                linha.replace(p, marca.size(), "|" + ConteudoProcessado);
        // The text is rebuilt with a CR after each line, the form in which gtNivel appends the
        // next register.
        r += linha + "\r";
    }
    ArquivoFormatoTXT = std::move(r);
}

// Finishes the mirror once the document is complete. Calling it earlier would break later fields,
// since it removes both the group markers and the open slots.
void TGerador::gtAjustarRegistros(const std::string& ID) {
    if (LayoutArquivoTXT.empty()) return;
    // Every field slot the layout holds ("|" + name + "¨").
    std::vector<std::string> marcas;
    for (const std::string& linha : LayoutArquivoTXT) {
        size_t p = 0;
        while ((p = linha.find('|', p)) != std::string::npos) {
            const size_t fim = linha.find(kMarcaCampo, p + 1);
            const size_t proxima = linha.find('|', p + 1);
            // When no mark lies ahead, or another "|" comes before it, the text behind this bar is
            // fixed, as in "|1" or "|4.00|^ID^", and is not a slot.
            if (fim != std::string::npos && (proxima == std::string::npos || fim < proxima))
                marcas.push_back(linha.substr(p, fim + kMarcaCampo.size() - p));
            p += 1;
        }
    }
    std::vector<std::string> saida;
    for (std::string linha : Linhas(ArquivoFormatoTXT)) {
        bool vazia = false;
        // A line still identical to its template received no value. Templates without slots are
        // exempt, so registers that hold only a name or fixed text stay.
        for (const std::string& modelo : LayoutArquivoTXT)
            if (modelo == linha && modelo.find(kMarcaCampo) != std::string::npos) vazia = true;
        if (vazia) continue;  // a register none of whose fields was filled
        if (const size_t p = linha.find("^ID^"); p != std::string::npos && p > 0) linha.replace(p, 4, ID);
        // Slots never filled shrink to a bare "|", which keeps the following fields in their
        // positions.
        for (const std::string& marca : marcas) linha = StringReplaceAll(std::move(linha), marca, "|");
        if (const size_t p = linha.find('>'); p != std::string::npos) {
            linha = Trim(linha.substr(p + 1));
            // Layout lines are in upper case, but some register names end in a small letter:
            // "C02A" is turned back into "C02a". Names of one or two characters, those ending in a
            // digit and "NOTA FISCAL" stay as they are.
            const std::string registro = linha.substr(0, linha.find('|'));
            if (registro.size() > 2 && registro != "NOTA FISCAL" && !(registro.back() >= '0' && registro.back() <= '9'))
                linha[registro.size() - 1] = char(std::tolower(static_cast<unsigned char>(linha[registro.size() - 1])));
        }
        saida.push_back(std::move(linha));
    }
    std::string r;
    // Joined without a final break, because SalvarArquivo adds the closing CR LF.
    for (size_t i = 0; i < saida.size(); ++i) r += (i ? "\r\n" : "") + saida[i];
    ArquivoFormatoTXT = std::move(r);
}

bool TGerador::SalvarArquivo(const std::string& CaminhoArquivo, TpcnFormatoGravacao FormatoGravacao) {
    // Any format other than fgTXT selects the XML.
    const std::string& texto = FormatoGravacao == fgTXT ? ArquivoFormatoTXT : ArquivoFormatoXML;
    WriteFileAtomically(CaminhoArquivo, texto + "\r\n");
    return true;
}

}  // namespace vantre
