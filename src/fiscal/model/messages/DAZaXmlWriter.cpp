/*
 * Turns field values into elements of the writer's document and the problems found in them into
 * alert lines. GerarCampo is the common path: it formats the value by its kind, checks presence
 * and size, and then, unless the options ask for validation alone, fills an element made by
 * CriarElemento. GerarCNPJCPF picks tag and padding for a taxpayer number, goes through GerarCampo
 * and adds validity alerts of its own. Elements come back without a parent, so the caller has to
 * append them. Alerts pile up in ListaDeAlertas, which nothing here clears.
 */
#include "fiscal/model/messages/DAZaXmlWriter.h"

#include <algorithm>

#include "base/Exception.h"
#include "base/TaxNumbers.h"
#include "base/Text.h"
#include "fiscal/model/pcnAuxiliar.h"
#include "fiscal/model/pcnGerador.h"
#include "fiscal/model/pcnNFeConsts.h"
#include "fiscal/model/pcnSignature.h"

namespace vantre {

namespace {

// The writers' kind of each tree-built kind; the two that write nothing have none.
bool KindDoEscritor(TDAZaTipoCampo tipo, TpcnTipoCampo& kind) {
    // Indexed by the numeric value of tipo: the entries stand in the order of TDAZaTipoCampo, and
    // a kind inserted there needs an entry at the same position here.
    static constexpr TpcnTipoCampo kKinds[] = {
        tcStr, tcInt, tcInt64, tcDat, tcDatHor, tcEsp, tcDe2, tcDe3, tcDe4, tcDe5, tcDe6, tcDe7, tcDe8, tcDe10,
        tcHor, tcDatCFe, tcHorCFe, tcDatVcto, tcStr, tcBoolStr, tcStrOrig, tcNumStr, tcStr};
    // Tested before the table is read. A value past its end, or a negative one turned huge by the
    // cast, is refused too, and kind is then left unset.
    if (tipo == tcDAZaDatHorCFe || tipo == tcDAZaDatBol || size_t(tipo) >= std::size(kKinds)) return false;
    kind = kKinds[tipo];
    return true;
}

// Used to quote the value inside an alert: a Variant that cannot be read as text gives "" here, so
// that reporting one problem does not raise another.
std::string TextoDoValor(const Variant& v) {
    try {
        return v.AsString();
    } catch (const Exception&) {
        return "";
    }
}

// "nome=valor", the value possibly in double quotes: the name and the value, trimmed.
void DividirAtributo(const std::string& atributo, std::string& nome, std::string& valor) {
    std::vector<std::string> partes;
    size_t i = 0;
    std::string atual;
    // The loop runs one step past the last character: the end counts as a separator, which is what
    // stores the last part.
    while (i <= atributo.size()) {
        if (i == atributo.size() || atributo[i] == '=') {
            partes.push_back(atual);
            atual.clear();
            ++i;
            continue;
        }
        // A quote opens a quoted stretch only as the first non-blank of its part. An '=' inside it
        // does not split: a="x=y" gives the name a and the value x=y. Without a closing quote the
        // stretch runs to the end of the text.
        if (atributo[i] == '"' && Trim(atual).empty()) {
            const size_t fim = atributo.find('"', i + 1);
            atual = atributo.substr(i + 1, (fim == std::string::npos ? atributo.size() : fim) - i - 1);
            i = fim == std::string::npos ? atributo.size() : fim + 1;
            continue;
        }
        atual += atributo[i++];
    }
    nome = partes.size() > 0 ? Trim(partes[0]) : "";
    valor = partes.size() > 1 ? Trim(partes[1]) : "";
}

}  // namespace

// Only places the values of `s`; digest and signature must have been computed before. The children
// are appended in the sequence the XML-DSig schema demands, so these statements cannot be
// reordered.
TDAZaXmlNode CriarElementoSignature(TDAZaXmlDocument& d, const TSignature& s) {
    auto filho = [&](TDAZaXmlNode pai, const char* nome) { return pai.AppendChild(d.CreateElement(nome)); };
    auto algoritmo = [&](TDAZaXmlNode pai, const char* nome, const char* valor) {
        filho(pai, nome).SetAttribute("Algorithm", valor);
    };
    TDAZaXmlNode signature = d.CreateElement("Signature", NAME_SPACE_DSIG);
    TDAZaXmlNode signedInfo = filho(signature, "SignedInfo");
    algoritmo(signedInfo, "CanonicalizationMethod", NAME_SPACE_C14N);
    algoritmo(signedInfo, "SignatureMethod", ALGORITMO_RSA_SHA1);
    TDAZaXmlNode reference = filho(signedInfo, "Reference");
    reference.SetAttribute("URI", s.URI);
    TDAZaXmlNode transforms = filho(reference, "Transforms");
    // Transforms apply in document order: the enveloped one takes the Signature out of the node
    // set, so it has to precede canonicalisation, which turns the nodes into bytes.
    algoritmo(transforms, "Transform", ALGORITMO_ENVELOPED);
    algoritmo(transforms, "Transform", NAME_SPACE_C14N);
    algoritmo(reference, "DigestMethod", ALGORITMO_SHA1);
    filho(reference, "DigestValue").SetContent(s.DigestValue);
    filho(signature, "SignatureValue").SetContent(s.SignatureValue);
    filho(filho(filho(signature, "KeyInfo"), "X509Data"), "X509Certificate").SetContent(s.X509Certificate);
    return signature;
}

// Created on first use because CriarOpcoes is pure virtual and cannot be reached from the base
// constructor. Later calls return the same object, so settings made through the reference last as
// long as the writer.
TDAZaXmlWriterOptions& TDAZaXmlWriter::Opcoes() {
    if (!opcoes_) opcoes_ = CriarOpcoes();
    return *opcoes_;
}

TDAZaXmlNode TDAZaXmlWriter::CriarElemento(const std::string& Nome, const std::string& Namespace,
                                           const std::string& Prefixo) {
    return document_.CreateElement(Nome, Namespace, PrefixoPadrao.empty() ? Prefixo : PrefixoPadrao);
}

// Ocorrencia drives presence: negative skips the field without any check, 1 keeps the element even
// when empty, and other values drop it when empty. The size checks see the formatted text before
// FiltrarTextoXML changes it.
TDAZaXmlNode TDAZaXmlWriter::GerarCampo(TDAZaTipoCampo Tipo, const std::string& ID, const std::string& Tag, int Min,
                                        int Max, int Ocorrencia, const Variant& Valor, const std::string& Descricao,
                                        bool ParseTextoXML, const std::string& Atributo) {
    if (Ocorrencia < 0) return {};
    TDAZaXmlWriterOptions& o = Opcoes();
    const std::string id = Trim(ID), tag = Trim(Tag), atributo = Trim(Atributo);

    std::string conteudo;
    bool vazio = false, invalido = false;
    TpcnTipoCampo kind;
    // A kind with no writer equivalent leaves conteudo empty and vazio false, so it passes the
    // checks below and yields an element without text.
    if (KindDoEscritor(Tipo, kind))
        conteudo = FormatarValorCampo(kind, Min, Max, Ocorrencia, Valor, o.SuprimirDecimais, o.DecimalChar, vazio, invalido);
    if (invalido) GerarAlerta(id, tag, TGerador::ERR_MSG_INVALIDO, Descricao);

    // Measured in characters because Min and Max are; size() would count an accented letter as two
    // bytes.
    const size_t tamanho = Utf8Length(conteudo);
    std::string alerta;
    // The too-short alert starts at two characters: with Min 5, "abc" is reported and "a" is not.
    // A negative Max switches the upper limit off.
    if (Ocorrencia == 1 && vazio && Min > 0)
        alerta = TGerador::ERR_MSG_VAZIO;
    else if (tamanho >= 2 && tamanho < size_t(std::max(Min, 0)))
        alerta = TGerador::ERR_MSG_MENOR;
    if (Max >= 0 && tamanho > size_t(Max)) alerta = TGerador::ERR_MSG_MAIOR;
    if (!alerta.empty() && alerta != TGerador::ERR_MSG_VAZIO && !vazio) alerta += " [" + TextoDoValor(Valor) + "]";
    GerarAlerta(id, tag, alerta, Descricao);

    // Stands after the alerts, so a validating run reports the same problems and leaves the
    // document untouched.
    if (o.SomenteValidar) return {};
    if (vazio && Ocorrencia != 1) return {};
    TDAZaXmlNode elemento = CriarElemento(tag);
    if (vazio) return elemento;
    // SetContentXml reads a reference such as "&amp;" as its character; SetContent would escape
    // its & again and write "&amp;amp;".
    if (ParseTextoXML)
        elemento.SetContentXml(FiltrarTextoXML(o.RetirarEspacos, conteudo, o.RetirarAcentos, o.QuebraLinha, true));
    else
        elemento.SetContent(conteudo);
    if (!atributo.empty()) {
        std::string nome, valor;
        DividirAtributo(atributo, nome, valor);
        if (!nome.empty()) elemento.SetAttribute(nome, valor);
    }
    return elemento;
}

TDAZaXmlNode TDAZaXmlWriter::GerarCNPJCPF(const std::string& IDCNPJ, const std::string& IDCPF, bool PreencherZeros,
                                          int Ocorrencia, const std::string& CNPJCPF) {
    // The letters and digits without the mask: a number holding a letter is an (alphanumeric)
    // CNPJ however short it is, never a CPF.
    std::string digitos = CNPJCPFSemMascara(Trim(CNPJCPF));
    const bool letra = std::any_of(digitos.begin(), digitos.end(), [](char c) { return c < '0' || c > '9'; });
    TDAZaXmlNode elemento;
    // One to eleven plain digits make a CPF; with PreencherZeros, "1234567890" becomes
    // "01234567890". Empty, longer or lettered input goes to the CNPJ branch.
    if (!digitos.empty() && digitos.size() <= 11 && !letra) {
        if (PreencherZeros && digitos.size() != 11) digitos.insert(0, 11 - digitos.size(), '0');
        elemento = GerarCampo(tcDAZaStr, IDCPF, "CPF", 0, 11, Ocorrencia, digitos, "", true);
        if (!CPFValido(digitos)) GerarAlerta(IDCPF, "CPF", TGerador::ERR_MSG_INVALIDO, "CPF");
    } else {
        // Taken before the padding: a required but empty number may become fourteen zeros below,
        // and those must not be reported as an invalid CNPJ.
        const bool temDigitos = !digitos.empty();
        if (PreencherZeros && (Ocorrencia == 1 || temDigitos) && digitos.size() != 14 && digitos.size() < 14)
            digitos.insert(0, 14 - digitos.size(), '0');
        elemento = GerarCampo(tcDAZaStr, IDCNPJ, "CNPJ", 0, 14, Ocorrencia, digitos, "", true);
        if (temDigitos && !CNPJValido(digitos)) GerarAlerta(IDCNPJ, "CNPJ", TGerador::ERR_MSG_INVALIDO, "CNPJ");
    }
    // Looks at the padded text, so with PreencherZeros only a number longer than 14 gets here. It
    // comes on top of the alerts given above.
    if (!digitos.empty() && digitos.size() != 11 && digitos.size() != 14)
        GerarAlerta(IDCNPJ + "-" + IDCPF, "CNPJ-CPF", TGerador::ERR_MSG_INVALIDO, "CNPJ/CPF");
    return elemento;
}

void TDAZaXmlWriter::GerarAlerta(const std::string& ID, const std::string& Tag, const std::string& Mensagem,
                                 const std::string& Descricao) {
    // A blank message means no problem, which lets GerarCampo call this without a test. With the
    // default format, ID A05 and tag and description CPF give "TAG: ID:A05/CPF(CPF) - message.".
    if (Trim(Mensagem).empty()) return;
    // A tree-built message has no level path to show: the marker stays empty.
    std::string linha = Opcoes().FormatoAlerta;
    linha = StringReplaceAll(std::move(linha), "%TAGNIVEL%", "");
    linha = StringReplaceAll(std::move(linha), "%TAG%", Tag);
    linha = StringReplaceAll(std::move(linha), "%ID%", ID);
    linha = StringReplaceAll(std::move(linha), "%MSG%", Mensagem);
    linha = StringReplaceAll(std::move(linha), "%DESCRICAO%", Trim(Descricao));
    ListaDeAlertas.push_back(std::move(linha));
}

// Does not pass through CriarElemento, so PrefixoPadrao has no effect on the signature elements.
TDAZaXmlNode TDAZaXmlWriter::GerarSignature(const TSignature& assinatura) {
    return CriarElementoSignature(document_, assinatura);
}

}  // namespace vantre
