/*
 * Turns the fiscal document held in NFe into its XML text, for layouts 2.00 to 4.00, and on
 * request into a TXT form alongside. GerarXml first fixes the number formats of the layout and the
 * access key, because the group writers read both, and then calls those writers in layout order;
 * each appends to the text kept by Gerador. Bad data does not stop the writing: it adds an alert,
 * and the result of GerarXml says whether the run had none. Some writers also change the model,
 * filling in defaults or values taken from the key. An existing signature and protocol go out
 * again only if the new infNFe still matches the stored digest.
 */
#include "fiscal/model/pcnNFeW.h"

#include <algorithm>
#include <cmath>

#include "base/Format.h"
#include "base/TaxNumbers.h"
#include "base/Text.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/FusoHorario.h"
#include "fiscal/model/GTIN.h"
#include "fiscal/model/InscricaoEstadual.h"
#include "fiscal/model/XmlSeguro.h"
#include "fiscal/model/pcnAuxiliar.h"
#include "fiscal/model/pcnLayoutTXT.h"
#include "fiscal/model/pcnNFeConsts.h"

namespace vantre {

namespace {

constexpr const char* kMsgInvalido = "Conteúdo inválido";
constexpr const char* kMsgVazio = "Nenhum valor informado";
constexpr const char* kMsgMaior = "Tamanho maior que o máximo permitido";
constexpr const char* kMsgPeriodo = "Periodo inválido";
constexpr const char* kMsgModelo = "Modelo de documento inválido";
constexpr const char* kMsgValor = "Valor inválido.";
// The trailing blank belongs to the text: AlertaLimite appends the number directly, so a limit of
// 10 ends the message in "Máximo 10".
constexpr const char* kMsgLimite = "Número de ocorrências maior que o máximo permitido - Máximo ";
constexpr const char* kDescCST = "Código da situação tributária ";
// GerarDest puts this text in place of the recipient's name whenever the environment is not
// production. The next constant is its counterpart for the description of the first item of an
// NFC-e, used by GerarDetProd only in homologation.
constexpr const char* kHomologacaoDest = "NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL";
constexpr const char* kHomologacaoProd = "NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL";
// Serves two purposes in wGTIN: the value written for a blank code from layout 4.00 on, and the
// one text that is exempt from the digit, length and check-digit tests. Both uses must keep the
// same spelling.
constexpr const char* kSemGTIN = "SEM GTIN";
constexpr const char* kMsgAssinatura =
    "Conteúdo diferente do que foi assinado (DigestValue não confere): documento gerado sem a assinatura, "
    "para ser assinado de novo";

// Drops every byte up to and including the blank, so a base64 digest that was wrapped over several
// lines compares equal to one on a single line. The cast to unsigned char matters where char is
// signed: without it bytes from 0x80 up would be negative and dropped as well.
std::string SemBrancos(std::string_view s) {
    std::string r;
    for (char c : s)
        if (static_cast<unsigned char>(c) > ' ') r += c;
    return r;
}

// Text made only of blanks counts as empty here. Several writers test with empty() instead, where
// a single blank counts as filled, so exchanging one test for the other changes which groups are
// written.
bool Vazio(const std::string& s) {
    return Trim(s).empty();
}

// "any > 0": at least one amount above zero (a negative one counts as absent).
bool AlgumPositivo(std::initializer_list<double> valores) {
    for (double v : valores)
        if (v > 0) return true;
    return false;
}

// Gives 19 characters without an offset, such as 2024-03-05T09:07:02; each part is padded with
// zeros to keep that length fixed. The fields that take this text ask for exactly 19 characters,
// and those that take DataHoraComFuso ask for 25.
std::string DataHora(TDateTime quando) {
    const DateParts p = DecodeDateTime(quando);
    return InteiroComZeros(p.Year, 4) + "-" + InteiroComZeros(p.Month, 2) + "-" + InteiroComZeros(p.Day, 2) + "T" +
           InteiroComZeros(p.Hour, 2) + ":" + InteiroComZeros(p.Minute, 2) + ":" + InteiroComZeros(p.Second, 2);
}

// Two decimals and a point whatever the number, so 4 becomes "4.00" and 3.1 becomes "3.10". The
// result is used as the versao attribute and to choose the TXT layout.
std::string Versao2(double v) {
    return FormatarDecimalXML(v, 2, '.');
}

// The IE rule of the issuer, the places and the carrier: "ISENTO" as stored, else its digits.
std::string IEParaXML(const std::string& ie) {
    const std::string t = Trim(ie);
    return t == "ISENTO" ? t : SomenteDigitos(t);
}

// A number typed as text (0 when it is not one).
int64_t NumeroDoTexto(const std::string& s) {
    // Eighteen digits is the longest text whose every value fits in an int64_t, so the conversion
    // below cannot overflow; a text of 19 digits gives 0. Signs, points and letters also give 0,
    // which means the result is never negative.
    const std::string t = Trim(s);
    if (t.empty() || t.size() > 18 || !TextoSoDigitos(t)) return 0;
    return std::stoll(t);
}

// The field kind of a key or CNPJ: digits only are checked as such (tcEsp); one holding the
// letters of an alphanumeric CNPJ is written as text, and its own check judges it.
TpcnTipoCampo TipoCodigo(std::string_view valor) {
    // An empty code holds no character outside the digits, so it is classed as tcEsp. Callers
    // remove the mask first; otherwise the points and slash of "12.345.678/0001-95" would make a
    // plain numeric CNPJ count as text.
    return std::any_of(valor.begin(), valor.end(), [](char c) { return c < '0' || c > '9'; }) ? tcStr : tcEsp;
}

// The text of an attribute value, escaped.
std::string Atributo(const std::string& s) {
    return TratarTextoXML(false, s, false);
}

}  // namespace

TNFeW::TNFeW(TNFe& AOwner) : NFe(AOwner) {
    // These entries spell the openings the way this class hands them to wGrupo: "NFe xmlns" and
    // "infNFe versao" begin with the element name followed by its first attribute. Keep them in
    // step with the attribute order used in GerarXml.
    Gerador.FIgnorarTagNivel = "|?xml version|NFe xmlns|infNFe versao|obsCont|obsFisco|";
    Gerador.Opcoes.QuebraLinha = ";";
}

std::string TNFeW::ObterNomeArquivo() const {
    // The name comes from infNFe.ID, which GerarXml sets. Called before it, the name reflects
    // whatever Id the model held at that moment, for instance one read from another text.
    return ChaveDoTexto(NFe.infNFe.ID) + "-nfe.xml";
}

void TNFeW::wPercentual(const std::string& ID, const std::string& TAG, int ocorrencias, double valor,
                        const std::string& Descricao) {
    // The number format and the maximum size change together: four decimals with 7 characters from
    // layout 3.10 on (18.1234), two decimals with 5 characters before it (18.12). Both come from
    // fields that GerarXml sets at its start, so a group writer run on its own would use the
    // values of an earlier run.
    Gerador.wCampo(FormatoValor4ou2, ID, TAG, 1, FUsar_tcDe4 ? 7 : 5, ocorrencias, valor, Descricao);
}

void TNFeW::AlertaLimite(const std::string& ID, const std::string& TAG, const std::string& Descricao, int limite) {
    // Only reports. The list is neither cut nor refused, so the items beyond the limit are in the
    // XML as well, whether the caller checks before or after its loop.
    Gerador.wAlerta(ID, TAG, Descricao, kMsgLimite + std::to_string(limite));
}

std::string TNFeW::DataHoraComFuso(TDateTime quando) const {
    // An offset set in the options wins over the derived one. Otherwise it is looked up from the
    // state code of the document and the moment itself, since a state's offset can depend on the
    // date. With an offset such as -03:00 the result has 19 + 6 = 25 characters, the size the
    // callers require.
    std::string fuso = Opcoes.FusoHorario;
    if (fuso.empty()) {
        try {
            fuso = TextoDeslocamentoUF(CUFToUF(NFe.Ide.cUF), quando);
        } catch (const Exception&) {
            fuso.clear();  // an unknown state: the field's size alert tells
        }
    }
    return DataHora(quando) + fuso;
}

bool TNFeW::Forcar(TForcarGeracaoTag opcao) const {
    // Weighs a force option against the environment of the document, so one setting can apply in
    // production only or in homologation only. An option value that is not listed means that
    // nothing is forced.
    switch (opcao) {
        case fgtSempre: return true;
        case fgtSomenteProducao: return NFe.Ide.tpAmb == taProducao;
        case fgtSomenteHomologacao: return NFe.Ide.tpAmb == taHomologacao;
        default: return false;
    }
}

void TNFeW::AjustarMunicipio(int& cMun, std::string& xMun, std::string& UF, int cPais) const {
    // The parameters are the caller's working copies, so the addresses in the model stay as they
    // were given. Every country code other than 1058, 0 included, takes the fixed values for
    // abroad, and this happens before the option is looked at because it does not depend on the
    // municipality table.
    if (cPais != 1058) {
        cMun = 9999999;
        xMun = "EXTERIOR";
        UF = "EX";
        return;
    }
    if (!Opcoes.NormatizarMunicipios) return;
    // Fills in whichever half is missing: the code from name and state, or name and state from the
    // code. When both are present nothing is looked up or compared. The word EXTERIOR and the code
    // 9999999 are left out of the lookups because they stand for a place abroad.
    if (cMun == 0 && UpperCase(Trim(xMun)) != "EXTERIOR") {
        cMun = ObterCodigoMunicipio(xMun, UF, Opcoes.PathArquivoMunicipios);
    } else if (Vazio(xMun) && cMun != 9999999) {
        // The lookup writes into separate variables, and both results then replace the caller's
        // values. The state given with the address therefore gives way to the state the code
        // belongs to.
        std::string uf, municipio;
        ObterMunicipioPorCodigo(cMun, uf, Opcoes.PathArquivoMunicipios, municipio);
        xMun = municipio;
        UF = uf;
    }
}

// ---- Frame ----------------------------------------------------------------------------------

bool TNFeW::GerarXml() {
    // The result at the end is simply whether this list is empty, so alerts of an earlier run must
    // go first. A false result does not mean that there is no text: the XML is complete either way
    // and the list tells what to look at.
    Gerador.ListaDeAlertas.clear();

    // These four values depend on the layout only and are read by writers further down, so they
    // are set before any group. At 3.10 or above rates take four decimals, below it two; unit
    // prices take the longer format from 2.00 on.
    FVersao = Versao2(Versao());
    FUsar_tcDe4 = Versao() >= 3.10;
    FormatoValor4ou2 = FUsar_tcDe4 ? tcDe4 : tcDe2;
    FormatoValor10ou4 = Versao() >= 2.00 ? tcDe10 : tcDe4;

    // The access key.
    std::string documento = NFe.Emit.CNPJCPF;
    // For a document issued by a fiscal authority the key carries that authority's CNPJ instead of
    // the issuer's. GerarAvulsa uses the same blank test, so the avulsa group is present exactly
    // when this number went into the key.
    if (!Vazio(NFe.Avulsa.CNPJ)) documento = NFe.Avulsa.CNPJ;
    // The key needs the emission type as a number, while the conversion function gives text. If
    // that text cannot be read as a number, 1 is used so that a key can still be built.
    int tpEmis = 1;
    try {
        tpEmis = std::stoi(TipoEmissaoToStr(NFe.Ide.tpEmis));
    } catch (const std::exception&) {
        tpEmis = 1;
    }
    FChaveNFe = GerarChaveAcesso(NFe.Ide.cUF, NFe.Ide.dEmi, documento, NFe.Ide.modelo, NFe.Ide.serie,
                                 NFe.Ide.nNF, tpEmis, NFe.Ide.cNF);
    // From here on the key is the source for the Id, the check digit and the numeric code. Reading
    // cDV and cNF back out of it keeps the fields written by GerarIde equal to the digits inside
    // the key, even where the key function settled on another cNF than the one passed in.
    NFe.infNFe.ID = "NFe" + FChaveNFe;
    NFe.Ide.cDV = ExtrairDigitoChaveAcesso(FChaveNFe);
    NFe.Ide.cNF = ExtrairCodigoChaveAcesso(FChaveNFe);

    // The generator is reused between calls, so the layout and both texts are emptied. Without
    // this a second call would append its document to the first, and a TXT layout loaded earlier
    // would stay active after the option was switched off.
    Gerador.LayoutArquivoTXT.clear();
    if (Opcoes.GerarTXTSimultaneamente) Gerador.LayoutArquivoTXT = LayoutTXTNFe(FVersao);
    Gerador.ArquivoFormatoXML.clear();
    Gerador.ArquivoFormatoTXT.clear();

    const std::string atributoVersao = "versao=\"" + FVersao + "\"";
    // A protocol number is what decides on the nfeProc envelope. The decision is taken once, here,
    // because the opening, the protocol and the closing must all agree on it.
    const bool comProtocolo = !NFe.procNFe.nProt.empty();
    // An alias of the generator's output, not a copy: its size at any moment is the position where
    // the next group will start. The offsets taken below rely on that.
    std::string& xml = Gerador.ArquivoFormatoXML;
    if (comProtocolo) Gerador.wGrupo("nfeProc " + atributoVersao + " xmlns=\"" + NAME_SPACE + "\"", "");
    // Taken after the envelope's opening has been written, so the NFe element can be cut out again
    // later if the envelope turns out not to apply.
    const size_t inicioNFe = xml.size();
    Gerador.wGrupo(std::string("NFe xmlns=\"") + NAME_SPACE + "\"");
    // Marks where the infNFe element begins. Together with the end of the text right after its
    // closing tag it bounds exactly the part that a signature covers.
    const size_t inicioInfNFe = xml.size();
    Gerador.wGrupo("infNFe " + atributoVersao + " Id=\"" + NFe.infNFe.ID + "\"", "A01");
    // The layouts this writer knows: 2.00, 3.00, 3.10 and 4.00.
    if (Versao() != 2.00 && Versao() != 3.00 && Versao() != 3.10 && Versao() != 4.00)
        Gerador.wAlerta("A02", "versao", "Versão do leiaute", kMsgInvalido);
    GerarInfNFe();
    Gerador.wGrupo("/infNFe");
    // Must run directly after infNFe is closed and before anything else is appended, because the
    // view reaches to the end of the text. The view points into a string that later writes may
    // move, so it must not be kept beyond this call.
    const bool assinaturaConfere = AssinaturaConfere(std::string_view(xml).substr(inicioInfNFe));
    // The supplement sits between infNFe and the signature and is not part of the digested bytes,
    // so it is written whether or not the old signature still holds.
    GerarInfNFeSupl();
    if (assinaturaConfere) GerarAssinatura();
    Gerador.wGrupo("/NFe");
    // Position just past the closing of NFe, needed for the cut below. If the envelope's opening
    // took 70 characters and NFe ends at 5070, a mismatch keeps the 5000 characters starting at
    // 70.
    const size_t fimNFe = xml.size();
    if (comProtocolo) {
        // The closing tag goes out even when the protocol is withheld, so each group opened
        // through the generator is also closed. The unwanted envelope is then removed from the
        // text as a whole.
        if (assinaturaConfere) GerarProtNFe();
        Gerador.wGrupo("/nfeProc");
        // The protocol authorised the signed document, not this one: no envelope for it.
        if (!assinaturaConfere) xml = xml.substr(inicioNFe, fimNFe - inicioNFe);
    }
    Gerador.gtAjustarRegistros(NFe.infNFe.ID);
    return Gerador.ListaDeAlertas.empty();
}

void TNFeW::GerarInfNFe() {
    // The order of the calls is the order of the elements in the layout, so a new group must be
    // inserted at its place there. Each writer decides itself whether its group has content,
    // except where a condition appears here.
    GerarIde();
    GerarEmit();
    GerarAvulsa();
    // Only for model 65 can the recipient be left out: it needs a document number, a foreign
    // identification or an address abroad to appear. For any other model the group is written even
    // when empty, and the alerts on its required fields then tell what is missing.
    if (!NFe.Dest.CNPJCPF.empty() || !NFe.Dest.idEstrangeiro.empty() || NFe.Dest.EnderDest.UF == "EX" ||
        NFe.Ide.modelo != 65)
        GerarDest();
    GerarRetirada();
    GerarEntrega();
    GerarAutXML();
    GerarDet();
    GerarTotal();
    GerarTransp();
    GerarCobr();
    // Payments appear from 3.00 on in documents other than model 55, and in all of them from 4.00
    // on. GerarPag gives the group a different shape on either side of 4.00.
    if ((Versao() >= 3.00 && NFe.Ide.modelo != 55) || Versao() >= 4.00) GerarPag();
    if (Versao() >= 4.00) GerarInfIntermed();
    GerarInfAdic();
    GerarExporta();
    GerarCompra();
    GerarCana();
    if (Versao() >= 4.00) GerarInfRespTec();
}

void TNFeW::GerarInfNFeSupl() {
    // The QR code decides on the whole group: without it the consultation address is not written
    // either, even if the model holds one.
    const std::string& qr = NFe.infNFeSupl.qrCode;
    if (qr.empty()) return;
    // Written as element text without the value filter: a consultation address of the "?p="
    // form as it is (escaped should it hold XML characters), any other form in a CDATA section
    // (whose end marker cannot occur inside it).
    std::string valor;
    // An end marker inside the content is split over two CDATA sections: the first closes after
    // the two square brackets and the second starts with the greater-than sign. A reader joins
    // both and gets the original text back. The last argument of wCampo is false in this group
    // because the values are already prepared here and would otherwise be treated twice.
    if (qr.find("?p=") != std::string::npos)
        valor = TratarTextoXML(false, qr, false);
    else
        valor = "<![CDATA[" + StringReplaceAll(qr, "]]>", "]]]]><![CDATA[>") + "]]>";
    Gerador.wGrupo("infNFeSupl", "ZX01");
    Gerador.wCampo(tcStr, "ZX02", "qrCode", 100, 600, 1, valor, "Texto do QR-Code", false);
    if (Versao() >= 4.00)
        Gerador.wCampo(tcStr, "ZX03", "urlChave", 21, 85, 1, TratarTextoXML(false, NFe.infNFeSupl.urlChave, false),
                       "URL de consulta por chave de acesso", false);
    Gerador.wGrupo("/infNFeSupl");
}

bool TNFeW::AssinaturaConfere(std::string_view infNFe) {
    // A digest in the holder (read from a signed document, or put there by the signing) belongs to
    // the bytes it was made over. The infNFe just written must be those bytes, as the signing
    // digests them (one line), or the old signature would go out over another content.
    const std::string resumo = SemBrancos(NFe.signature.DigestValue);
    // No stored digest means there is no old signature to contradict, so the answer is yes and the
    // option in GerarAssinatura alone decides what is written.
    if (resumo.empty()) return true;
    // Only carriage returns and line feeds are removed; blanks stay and count in the digest. The
    // namespace is passed separately because the infNFe opening does not carry it: it is declared
    // on the enclosing NFe, yet it belongs to the canonical form.
    std::string linha;
    linha.reserve(infNFe.size());
    for (char c : infNFe)
        if (c != '\r' && c != '\n') linha += c;
    if (DigestCanonicoSHA1(linha, NAME_SPACE) == resumo) return true;
    Gerador.wAlerta("ZZ01", "Signature", "Assinatura Digital", kMsgAssinatura);
    return false;
}

void TNFeW::GerarAssinatura() {
    const TSignature& s = NFe.signature;
    // A signature with one or two of its three values filled is neither complete nor absent. Under
    // both conditional options such a state writes nothing; only taSempre puts it out.
    const bool todos = !s.DigestValue.empty() && !s.SignatureValue.empty() && !s.X509Certificate.empty();
    const bool nenhum = s.DigestValue.empty() && s.SignatureValue.empty() && s.X509Certificate.empty();
    bool gerar = false;
    switch (Opcoes.GerarTagAssinatura) {
        case taSempre: gerar = true; break;
        case taNunca: gerar = false; break;
        case taSomenteSeAssinada: gerar = todos; break;
        case taSomenteParaNaoAssinada: gerar = nenhum; break;
    }
    if (!gerar) return;
    // The reference must name the Id attribute of the infNFe just written, which is "NFe" followed
    // by the key. The key is extracted first and the prefix put back, so it appears exactly once.
    NFe.signature.URI = "#NFe" + ChaveDoTexto(NFe.infNFe.ID);
    // The signature object has a generator of its own. It takes over the indentation setting, and
    // its finished text is then appended as it is to the document's.
    NFe.signature.Gerador.Opcoes.IdentarXML = Gerador.Opcoes.IdentarXML;
    NFe.signature.GerarXML();
    Gerador.ArquivoFormatoXML += NFe.signature.Gerador.ArquivoFormatoXML;
}

void TNFeW::GerarProtNFe() {
    const TProcNFe& p = NFe.procNFe;
    // The protocol is assembled as plain text rather than through wCampo, so its fields raise no
    // size alerts. Each value is escaped here instead, which is needed for free texts such as
    // xMotivo that may contain an ampersand.
    auto elemento = [](const std::string& tag, const std::string& valor) {
        return "<" + tag + ">" + TratarTextoXML(false, valor, false) + "</" + tag + ">";
    };
    std::string xml = "<protNFe versao=\"" + FVersao + "\"><infProt>";
    xml += elemento("tpAmb", TipoAmbienteToStr(p.tpAmb));
    xml += elemento("verAplic", p.verAplic);
    xml += elemento("chNFe", p.chNFe);
    // The receipt time carries an offset only from 3.10 on. With no offset in the options, it is
    // derived from the state of the document for the moment of receipt, not for that of emission.
    xml += elemento("dhRecbto", Versao() >= 3.10 ? DataHoraComFuso(p.dhRecbto) : DataHora(p.dhRecbto));
    xml += elemento("nProt", p.nProt);
    xml += elemento("digVal", p.digVal);
    xml += elemento("cStat", std::to_string(p.cStat));
    xml += elemento("xMotivo", p.xMotivo);
    // Code and message go out as a pair as soon as either is present, so a message without a code
    // is accompanied by a cMsg of 0.
    if (p.cMsg > 0 || !p.xMsg.empty()) {
        xml += elemento("cMsg", std::to_string(p.cMsg));
        xml += elemento("xMsg", p.xMsg);
    }
    xml += "</infProt></protNFe>";
    Gerador.wTexto(xml);
}

// ---- ide --------------------------------------------------------------------------------------

void TNFeW::GerarIde() {
    const TIde& ide = NFe.Ide;
    Gerador.wGrupo("ide", "B01");
    // The arguments of wCampo are the kind, the field id, the tag, the minimum and maximum size,
    // the occurrences (1 for required, 0 for optional), the value and the description used in
    // alerts. Checks on the meaning of a value, such as whether the state exists, are separate
    // alerts after the call.
    Gerador.wCampo(tcInt, "B02", "cUF", 2, 2, 1, ide.cUF, "Código IBGE da UF");
    if (!ValidarCodigoUF(ide.cUF)) Gerador.wAlerta("B02", "cUF", "Código IBGE da UF", kMsgInvalido);
    // Taken from the key and not from the model, and written as text so that the padding survives:
    // 1234 becomes 00001234. The eight characters are then the same ones that stand in the key.
    Gerador.wCampo(tcStr, "B03", "cNF", 8, 8, 1, InteiroComZeros(ExtrairCodigoChaveAcesso(FChaveNFe), 8),
                   "Código numérico que compõe a chave de acesso");
    Gerador.wCampo(tcStr, "B04", "natOp", 1, 60, 1, ide.natOp, "Descrição da natureza da operação");
    // This header field exists only below 4.00. From that layout on the indicator belongs to each
    // payment and is written by GerarPag.
    if (Versao() < 4.00)
        Gerador.wCampo(tcStr, "B05", "indPag", 1, 1, 1, IndicadorPagamentoToStr(ide.indPag),
                       "Indicador da forma de pagamento");
    Gerador.wCampo(tcInt, "B06", "mod", 2, 2, 1, ide.modelo, "Código do modelo do documento fiscal");
    Gerador.wCampo(tcInt, "B07", "serie", 1, 3, 1, ide.serie, "Série do documento fiscal");
    Gerador.wCampo(tcInt, "B08", "nNF", 1, 9, 1, ide.nNF, "Número do documento fiscal");
    // Below 3.00 date and time are separate fields, and the exit time makes sense only beside an
    // exit date. From 3.00 on both are joined in one text with an offset, and the exit moment is
    // limited to model 55.
    if (Versao() < 3.00) {
        Gerador.wCampo(tcDat, "B09", "dEmi", 10, 10, 1, ide.dEmi, "Data de emissão");
        Gerador.wCampo(tcDat, "B10", "dSaiEnt", 10, 10, 0, ide.dSaiEnt, "Data de saída ou entrada");
        if (ide.dSaiEnt.Value > 0)
            Gerador.wCampo(tcHor, "B10a", "hSaiEnt", 8, 8, 0, ide.hSaiEnt, "Hora de saída ou entrada");
    } else {
        Gerador.wCampo(tcStr, "B09", "dhEmi", 25, 25, 1, DataHoraComFuso(ide.dEmi), "Data e hora de emissão");
        if (ide.modelo == 55 && ide.dSaiEnt.Value != 0)
            Gerador.wCampo(tcStr, "B10", "dhSaiEnt", 25, 25, 0, DataHoraComFuso(ide.dSaiEnt),
                           "Data e hora de saída ou entrada");
    }
    Gerador.wCampo(tcStr, "B11", "tpNF", 1, 1, 1, TipoNFeToStr(ide.tpNF), "Tipo do documento fiscal");
    if (Versao() >= 3.00)
        Gerador.wCampo(tcStr, "B11a", "idDest", 1, 1, 1, DestinoOperacaoToStr(ide.idDest), "Destino da operação");
    Gerador.wCampo(tcInt, "B12", "cMunFG", 7, 7, 1, ide.cMunFG, "Código do Município FG");
    if (!ValidarCodigoMunicipio(ide.cMunFG)) Gerador.wAlerta("B12", "cMunFG", "Código do Município FG", kMsgInvalido);
    // The place of the references depends on the layout: here below 3.00, at the end of ide from
    // 3.00 on. In this position more ide fields follow, so the TXT output has to be led back to
    // group B01 once the references have opened groups of their own.
    if (Versao() < 3.00 && ide.NFref.Count() > 0) {
        for (int i = 0; i < ide.NFref.Count(); ++i) GerarRefNFe(i);
        VoltarAoGrupoTXT("B01");
    }
    Gerador.wCampo(tcStr, "B21", "tpImp", 1, 1, 1, TipoImpressaoToStr(ide.tpImp), "Formato de impressão do DANFE");
    Gerador.wCampo(tcStr, "B22", "tpEmis", 1, 1, 1, TipoEmissaoToStr(ide.tpEmis), "Forma de emissão");
    // Holds the digit that GerarXml took from the key just before, so it cannot differ from the
    // last digit of the Id.
    Gerador.wCampo(tcInt, "B23", "cDV", 1, 1, 1, ide.cDV, "Dígito verificador da chave de acesso");
    Gerador.wCampo(tcStr, "B24", "tpAmb", 1, 1, 1, TipoAmbienteToStr(ide.tpAmb), "Identificação do ambiente");
    Gerador.wCampo(tcStr, "B25", "finNFe", 1, 1, 1, FinalidadeNFeToStr(ide.finNFe), "Finalidade de emissão");
    if (Versao() >= 3.00) {
        Gerador.wCampo(tcStr, "B25a", "indFinal", 1, 1, 1, ConsumidorFinalToStr(ide.indFinal), "Consumidor final");
        Gerador.wCampo(tcStr, "B25b", "indPres", 1, 1, 1, PresencaCompradorToStr(ide.indPres), "Presença do comprador");
    }
    if (Versao() >= 4.00)
        Gerador.wCampo(tcStr, "B25b", "indIntermed", 1, 1, 0, IndIntermedToStr(ide.indIntermed),
                       "Indicador de intermediador");
    Gerador.wCampo(tcStr, "B26", "procEmi", 1, 1, 1, ProcessoEmissaoToStr(ide.procEmi), "Processo de emissão");
    Gerador.wCampo(tcStr, "B27", "verProc", 1, 20, 1, ide.verProc, "Versão do processo de emissão");
    // Either the moment or the reason of the contingency brings both fields. They are required, so
    // filling one and forgetting the other shows up as an alert instead of passing unnoticed.
    if (ide.dhCont.Value > 0 || !ide.xJust.empty()) {
        if (Versao() < 3.00)
            Gerador.wCampo(tcStr, "B28", "dhCont", 19, 19, 1, DataHora(ide.dhCont), "Data e hora da contingência");
        else
            Gerador.wCampo(tcStr, "B28", "dhCont", 25, 25, 1, DataHoraComFuso(ide.dhCont),
                           "Data e hora da contingência");
        Gerador.wCampo(tcStr, "B29", "xJust", 1, 256, 1, ide.xJust, "Justificativa da contingência");
    }
    if (Versao() >= 3.00)
        for (int i = 0; i < ide.NFref.Count(); ++i) GerarRefNFe(i);
    if (ide.NFref.Count() > 999) AlertaLimite("B12a", "NFref", "Quantidade de Documento Fiscal", 999);
    Gerador.wGrupo("/ide");
}

void TNFeW::GerarRefNFe(int i) {
    // One item describes one referenced document, and the first form found filled wins in this
    // order: refNFe, refNFeSig, RefNF, RefNFP, refCTe, RefECF. Data in a later form is ignored
    // when an earlier one is present; an item with none of them yields a bare NFref element.
    const TNFrefCollectionItem& r = NFe.Ide.NFref[i];
    Gerador.wGrupo("NFref", "B12a");
    if (!r.refNFe.empty()) {
        // The key is extracted once, and the same text is used for choosing the field kind, for
        // the output and for the validation. A key that contains letters is thus written as text
        // and judged by ValidarChave alone.
        const std::string chave = ChaveDoTexto(r.refNFe);
        Gerador.wCampo(TipoCodigo(chave), "B13", "refNFe", 44, 44, 1, chave, "Chave de acesso das NF-e referenciadas");
        if (!ValidarChave(chave))
            Gerador.wAlerta("B13", "refNFe", "Chave de acesso das NF-e referenciadas", kMsgInvalido);
    } else if (!r.refNFeSig.empty()) {
        const std::string chave = ChaveDoTexto(r.refNFeSig);
        Gerador.wCampo(TipoCodigo(chave), "B13", "refNFeSig", 44, 44, 1, chave,
                       "Chave de acesso das NF-e referenciadas");
    } else if (r.RefNF.nNF > 0) {
        Gerador.wGrupo("refNF", "B14");
        Gerador.wCampo(tcInt, "B15", "cUF", 2, 2, 1, r.RefNF.cUF, "Código IBGE da UF");
        if (!ValidarCodigoUF(r.RefNF.cUF)) Gerador.wAlerta("B15", "cUF", "Código IBGE da UF", kMsgInvalido);
        Gerador.wCampo(tcEsp, "B16", "AAMM", 4, 4, 1, r.RefNF.AAMM, "Ano e Mês");
        if (!ValidarAAMM(r.RefNF.AAMM)) Gerador.wAlerta("B16", "AAMM", "Ano e Mês", kMsgPeriodo);
        // The mask has to go before TipoCodigo looks at the number, because points and slash would
        // count as letters there. With it removed, "12.345.678/0001-95" has the 14 characters the
        // field requires.
        const std::string cnpj = CNPJCPFSemMascara(r.RefNF.CNPJ);
        Gerador.wCampo(TipoCodigo(cnpj), "B17", "CNPJ", 14, 14, 1, cnpj, "CNPJ(MF)");
        if (!ValidarCNPJ(cnpj)) Gerador.wAlerta("B17", "CNPJ", "CNPJ(MF)", kMsgInvalido);
        Gerador.wCampo(tcInt, "B18", "mod", 2, 2, 1, r.RefNF.modelo, "Modelo do Documento Fiscal");
        bool ok = true;
        const TpcnVersaoDF versao = DblToVersaoDF(ok, Versao());
        if (!ValidarModeloNFReferenciada(r.RefNF.modelo, versao))
            Gerador.wAlerta("B18", "mod", "Modelo do Documento Fiscal", kMsgModelo);
        Gerador.wCampo(tcInt, "B19", "serie", 1, 3, 1, r.RefNF.serie, "Série do Documento Fiscal");
        Gerador.wCampo(tcInt, "B20", "nNF", 1, 9, 1, r.RefNF.nNF, "Número do Documento Fiscal");
        Gerador.wGrupo("/refNF");
    } else if (r.RefNFP.nNF > 0) {
        Gerador.wGrupo("refNFP", "B20a");
        Gerador.wCampo(tcInt, "B20b", "cUF", 2, 2, 1, r.RefNFP.cUF, "Código IBGE da UF");
        if (!ValidarCodigoUF(r.RefNFP.cUF)) Gerador.wAlerta("B20b", "cUF", "Código IBGE da UF", kMsgInvalido);
        Gerador.wCampo(tcEsp, "B20c", "AAMM", 4, 4, 1, r.RefNFP.AAMM, "Ano e Mês");
        if (!ValidarAAMM(r.RefNFP.AAMM)) Gerador.wAlerta("B20c", "AAMM", "Ano e Mês", kMsgPeriodo);
        Gerador.wCampoCNPJCPF("B20d", "B20e", r.RefNFP.CNPJCPF, true, true);
        Gerador.wCampo(tcStr, "B20f", "IE", 1, 14, 1, r.RefNFP.IE, "Inscrição Estadual");
        // The producer's invoice keeps its model as text. What cannot be read as a number becomes
        // 0, and the field is still written, so the problem is left to the checks of wCampo
        // instead of ending the run with an exception.
        int modelo = 0;
        try {
            modelo = std::stoi(Trim(r.RefNFP.modelo));
        } catch (const std::exception&) {
            modelo = 0;
        }
        Gerador.wCampo(tcInt, "B20f", "mod", 2, 2, 1, modelo, "Modelo do Documento Fiscal");
        Gerador.wCampo(tcInt, "B20g", "serie", 1, 3, 1, r.RefNFP.serie, "Série do Documento Fiscal");
        Gerador.wCampo(tcInt, "B20h", "nNF", 1, 9, 1, r.RefNFP.nNF, "Número do Documento Fiscal");
        Gerador.wGrupo("/refNFP");
    } else if (!r.refCTe.empty()) {
        const std::string chave = ChaveDoTexto(r.refCTe);
        Gerador.wCampo(TipoCodigo(chave), "B20i", "refCTe", 44, 44, 1, chave, "Chave de acesso do CT-e referenciado");
        if (!ValidarChave(chave))
            Gerador.wAlerta("B20i", "refCTe", "Chave de acesso do CT-e referenciado", kMsgInvalido);
    } else if (!r.RefECF.nCOO.empty()) {
        Gerador.wGrupo("refECF", "B20j");
        Gerador.wCampo(tcStr, "B20k", "mod", 2, 2, 1, ECFModRefToStr(r.RefECF.modelo), "Modelo do Documento Fiscal");
        // The two counters are typed as text and converted here; a text that is not made of digits
        // becomes 0. The choice of this form depends on nCOO being present as text, not on its
        // numeric value.
        Gerador.wCampo(tcInt, "B20l", "nECF", 3, 3, 1, NumeroDoTexto(r.RefECF.nECF),
                       "Número de ordem sequencial do ECF");
        Gerador.wCampo(tcInt, "B20m", "nCOO", 6, 6, 1, NumeroDoTexto(r.RefECF.nCOO),
                       "Número do Contador de Ordem de Operação");
        Gerador.wGrupo("/refECF");
    }
    Gerador.wGrupo("/NFref");
}

// ---- emit, avulsa, dest, retirada, entrega, autXML ---------------------------------------------

void TNFeW::GerarEmit() {
    const TEmit& e = NFe.Emit;
    Gerador.wGrupo("emit", "C01");
    Gerador.wCampoCNPJCPF("C02", "C02a", e.CNPJCPF, true, true);
    Gerador.wCampo(tcStr, "C03", "xNome", 2, 60, 1, e.xNome, "Razão social ou nome do emitente");
    Gerador.wCampo(tcStr, "C04", "xFant", 1, 60, 0, e.xFant, "Nome fantasia");
    GerarEnderEmit();
    // The address opened a TXT group of its own. The fields that follow belong to C01 again, so
    // the TXT output must return there before they are written; the XML needs no such step.
    VoltarAoGrupoTXT("C01");
    Gerador.wCampo(tcStr, "C17", "IE", 0, 14, 1, IEParaXML(e.IE), "Inscrição Estadual");
    // The registration is checked only if the option asks for it, and not for documents issued by
    // the fiscal authority itself. The state used is the one of the document's cUF, not the one in
    // the issuer's address.
    if (Opcoes.ValidarInscricoes() && NFe.Ide.procEmi != peAvulsaFisco) {
        if (Vazio(e.IE))
            Gerador.wAlerta("C17", "IE", "Inscrição Estadual", kMsgVazio);
        else if (!ValidarIE(e.IE, CUFToUF(NFe.Ide.cUF)))
            Gerador.wAlerta("C17", "IE", "Inscrição Estadual", kMsgInvalido);
    }
    Gerador.wCampo(tcStr, "C18", "IEST", 2, 14, 0, e.IEST, "Inscrição Estadual do substituto tributário");
    Gerador.wCampo(tcStr, "C19", "IM", 1, 15, 0, e.IM, "Inscrição Municipal");
    // The activity code depends on the municipal registration: without an IM it is left out, even
    // if the model has one.
    if (!e.IM.empty()) Gerador.wCampo(tcStr, "C20", "CNAE", 7, 7, 0, e.CNAE, "CNAE fiscal");
    if (Versao() >= 2.00) Gerador.wCampo(tcStr, "C21", "CRT", 1, 1, 1, CRTToStr(e.CRT), "Código de Regime Tributário");
    Gerador.wGrupo("/emit");
}

void TNFeW::GerarEnderEmit() {
    const TenderEmit& a = NFe.Emit.EnderEmit;
    // Works on copies so that a normalised municipality reaches the XML but not the model. The
    // country passed along is fixed at 1058, so the issuer never takes the values for abroad, and
    // the cPais field below is written with the same constant.
    int cMun = a.cMun;
    std::string xMun = a.xMun, UF = a.UF;
    AjustarMunicipio(cMun, xMun, UF, 1058);
    Gerador.wGrupo("enderEmit", "C05");
    Gerador.wCampo(tcStr, "C06", "xLgr", 2, 60, 1, a.xLgr, "Logradouro");
    Gerador.wCampo(tcStr, "C07", "nro", 1, 60, 1, a.nro, "Número");
    Gerador.wCampo(tcStr, "C08", "xCpl", 1, 60, 0, a.xCpl, "Complemento");
    Gerador.wCampo(tcStr, "C09", "xBairro", 2, 60, 1, a.xBairro, "Bairro");
    Gerador.wCampo(tcInt, "C10", "cMun", 1, 7, 1, cMun, "Código IBGE do município");
    if (!ValidarCodigoMunicipio(cMun)) Gerador.wAlerta("C10", "cMun", "Código IBGE do município", kMsgInvalido);
    Gerador.wCampo(tcStr, "C11", "xMun", 2, 60, 1, xMun, "Nome do município");
    Gerador.wCampo(tcStr, "C12", "UF", 2, 2, 1, UF, "Sigla da UF");
    if (!ValidarUF(UF)) Gerador.wAlerta("C12", "UF", "Sigla da UF", kMsgInvalido);
    Gerador.wCampo(tcInt, "C13", "CEP", 8, 8, 1, a.CEP, "CEP");
    Gerador.wCampo(tcInt, "C14", "cPais", 4, 4, 0, 1058, "Código do país");
    Gerador.wCampo(tcStr, "C15", "xPais", 1, 60, 0, a.xPais, "Nome do país");
    Gerador.wCampo(tcStr, "C16", "fone", 6, 14, 0, SomenteDigitos(a.fone), "Telefone");
    Gerador.wGrupo("/enderEmit");
}

void TNFeW::GerarAvulsa() {
    const TAvulsa& a = NFe.Avulsa;
    // Uses the same test as the choice of the CNPJ for the access key in GerarXml. Changing one
    // without the other would let the key name an authority whose group is not in the document.
    if (Vazio(a.CNPJ)) return;
    Gerador.wGrupo("avulsa", "D01");
    Gerador.wCampo(tcStr, "D02", "CNPJ", 14, 14, 1, a.CNPJ, "CNPJ do órgão emitente");
    Gerador.wCampo(tcStr, "D03", "xOrgao", 1, 60, 1, a.xOrgao, "Órgão emitente");
    Gerador.wCampo(tcStr, "D04", "matr", 1, 60, 1, a.matr, "Matrícula do agente");
    Gerador.wCampo(tcStr, "D05", "xAgente", 1, 60, 1, a.xAgente, "Nome do agente");
    Gerador.wCampo(tcStr, "D06", "fone", 6, 14, 0, SomenteDigitos(a.fone), "Telefone");
    Gerador.wCampo(tcStr, "D07", "UF", 2, 2, 1, a.UF, "Sigla da UF");
    if (!ValidarUF(a.UF)) Gerador.wAlerta("D07", "UF", "Sigla da UF", kMsgInvalido);
    Gerador.wCampo(tcStr, "D08", "nDAR", 1, 60, 0, a.nDAR, "Número do DAR");
    Gerador.wCampo(tcDat, "D09", "dEmi", 10, 10, 0, a.dEmi, "Data de emissão do DAR");
    Gerador.wCampo(tcDe2, "D10", "vDAR", 1, 15, 0, a.vDAR, "Valor total do DAR");
    Gerador.wCampo(tcStr, "D11", "repEmi", 1, 60, 1, a.repEmi, "Repartição fiscal emitente");
    Gerador.wCampo(tcDat, "D12", "dPag", 10, 10, 0, a.dPag, "Data de pagamento do DAR");
    Gerador.wGrupo("/avulsa");
}

void TNFeW::GerarDest() {
    // Not a const reference, because below layout 3.10 the method sets indIEDest in the model.
    TDest& d = NFe.Dest;
    // The name is required for model 55 and optional otherwise; the document number follows the
    // same rule through Modelo55() in the calls below.
    const int obrigatorio = Modelo55() ? 1 : 0;
    Gerador.wGrupo("dest", "E01");
    // Up to 3.00 there is only a CNPJ or CPF. From then on a foreign recipient is identified by
    // idEstrangeiro, chosen when that text is filled or when the country is known and is not 1058.
    // Its minimum size is 0, so a foreign recipient without a number is accepted.
    if (Versao() < 3.00) {
        Gerador.wCampoCNPJCPF("E02", "E03", d.CNPJCPF, Modelo55(), true);
    } else if (!d.idEstrangeiro.empty() || (d.EnderDest.cPais != 0 && d.EnderDest.cPais != 1058)) {
        Gerador.wCampo(tcStr, "E03a", "idEstrangeiro", 0, 20, 1, d.idEstrangeiro,
                       "Identificação do destinatário estrangeiro");
    } else {
        Gerador.wCampoCNPJCPF("E02", "E03", d.CNPJCPF, Modelo55(), true);
    }
    // Applies to every environment other than production and replaces only the written value; the
    // name in the model stays. Document number and address are not replaced.
    const std::string xNome = NFe.Ide.tpAmb != taProducao ? std::string(kHomologacaoDest) : d.xNome;
    Gerador.wCampo(tcStr, "E04", "xNome", 2, 60, obrigatorio, xNome, "Razão social ou nome do destinatário");
    // Receives the state as GerarEnderDest wrote it, after any adjustment, so that the
    // registration below is checked against the same state the XML shows. It stays empty if no
    // address is written, which can happen for an NFC-e without a street.
    std::string UF;
    if (Modelo55() || !d.EnderDest.xLgr.empty()) {
        GerarEnderDest(UF);
        VoltarAoGrupoTXT("E01");
    }
    if (Versao() >= 3.10)
        Gerador.wCampo(tcStr, "E16a", "indIEDest", 1, 1, 1, IndIEDestToStr(d.indIEDest),
                       "Indicador da IE do destinatário");
    else
        d.indIEDest = inContribuinte;
    if (d.indIEDest != inIsento && (!d.IE.empty() || Versao() < 3.00)) {
        // Three cases lead to the written value. "ISENTO" is kept as a word, text with content is
        // reduced to its digits, and text made only of blanks gives an empty IE for model 55 and
        // no field at all for an NFC-e. A truly empty IE arrives here only below 3.00 and is
        // written empty.
        const std::string t = Trim(d.IE);
        bool escrever = true;
        std::string valor;
        if (t == "ISENTO") {
            valor = t;
        } else if (t.empty() && !d.IE.empty()) {  // blanks only
            escrever = Modelo55();
        } else {
            valor = SomenteDigitos(t);
        }
        if (escrever) Gerador.wCampo(tcStr, "E17", "IE", 0, 14, 1, valor, "Inscrição Estadual");
        if (Opcoes.ValidarInscricoes() && !t.empty() && t != "ISENTO" && !ValidarIE(t, UF))
            Gerador.wAlerta("E17", "IE", "Inscrição Estadual", kMsgInvalido);
    }
    Gerador.wCampo(tcStr, "E18", "ISUF", 8, 9, 0, d.ISUF, "Inscrição na SUFRAMA");
    if (Opcoes.ValidarInscricoes() && !d.ISUF.empty()) {
        // The check may answer or throw. Both a negative answer and an exception of the library
        // end in the same alert, so an odd number cannot interrupt the document.
        bool valida = false;
        try {
            valida = ValidarISUF(d.ISUF);
        } catch (const Exception&) {
            valida = false;
        }
        if (!valida) Gerador.wAlerta("E18", "ISUF", "Inscrição na SUFRAMA", kMsgInvalido);
    }
    Gerador.wCampo(tcStr, "E18a", "IM", 1, 15, 0, d.IM, "Inscrição Municipal");
    Gerador.wCampo(tcStr, "E19", "email", 1, 60, 0, d.Email, "E-mail");
    Gerador.wGrupo("/dest");
}

void TNFeW::GerarEnderDest(std::string& UF) {
    const TenderDest& a = NFe.Dest.EnderDest;
    // Municipality, name and state are adjusted as copies. The state goes back to GerarDest
    // through the parameter, as "EX" for a recipient abroad.
    int cMun = a.cMun;
    std::string xMun = a.xMun;
    UF = a.UF;
    AjustarMunicipio(cMun, xMun, UF, a.cPais);
    Gerador.wGrupo("enderDest", "E05");
    Gerador.wCampo(tcStr, "E06", "xLgr", 2, 60, 1, a.xLgr, "Logradouro");
    Gerador.wCampo(tcStr, "E07", "nro", 1, 60, 1, a.nro, "Número");
    Gerador.wCampo(tcStr, "E08", "xCpl", 1, 60, 0, a.xCpl, "Complemento");
    Gerador.wCampo(tcStr, "E09", "xBairro", 1, 60, 1, a.xBairro, "Bairro");
    Gerador.wCampo(tcInt, "E10", "cMun", 1, 7, 1, cMun, "Código IBGE do município");
    if (!ValidarCodigoMunicipio(cMun)) Gerador.wAlerta("E10", "cMun", "Código IBGE do município", kMsgInvalido);
    Gerador.wCampo(tcStr, "E11", "xMun", 2, 60, 1, xMun, "Nome do município");
    Gerador.wCampo(tcStr, "E12", "UF", 2, 2, 1, UF, "Sigla da UF");
    if (!ValidarUF(UF)) Gerador.wAlerta("E12", "UF", "Sigla da UF", kMsgInvalido);
    Gerador.wCampo(tcInt, "E13", "CEP", 8, 8, 0, a.CEP, "CEP");
    Gerador.wCampo(tcInt, "E14", "cPais", 2, 4, 0, a.cPais, "Código do País");
    // The lookup answers -1 for a code it does not accept. A country of 0 is not checked, because
    // the field is optional and 0 means that it was not informed.
    if (a.cPais > 0 && ValidarCodigoPais(a.cPais) == -1)
        Gerador.wAlerta("E14", "cPais", "Código do País", kMsgInvalido);
    Gerador.wCampo(tcStr, "E15", "xPais", 2, 60, 0, a.xPais, "Nome do país");
    Gerador.wCampo(tcStr, "E16", "fone", 6, 14, 0, SomenteDigitos(a.fone), "Telefone");
    Gerador.wGrupo("/enderDest");
}

namespace {

// The shared layout of the pick-up and the delivery place.
void GerarLocal(TGerador& g, const TLocal& l, const std::string& grupo, const std::string& p, int cMun,
                const std::string& xMun, const std::string& UF) {
    // The id prefix is the only difference between the two places: "F" gives F01 to F15 for the
    // pick-up and "G" gives G01 to G15 for the delivery. Municipality and state come as parameters
    // because the caller may have adjusted them, while the other fields are read from the place
    // itself.
    g.wGrupo(grupo, p + "01");
    g.wCampoCNPJCPF(p + "02", p + "02a", l.CNPJCPF, true, false);
    g.wCampo(tcStr, p + "02b", "xNome", 2, 60, 0, l.xNome, "Razão social ou nome");
    g.wCampo(tcStr, p + "03", "xLgr", 2, 60, 1, l.xLgr, "Logradouro");
    g.wCampo(tcStr, p + "04", "nro", 1, 60, 1, l.nro, "Número");
    g.wCampo(tcStr, p + "05", "xCpl", 1, 60, 0, l.xCpl, "Complemento");
    g.wCampo(tcStr, p + "06", "xBairro", 1, 60, 1, l.xBairro, "Bairro");
    g.wCampo(tcInt, p + "07", "cMun", 1, 7, 1, cMun, "Código do município");
    if (!ValidarCodigoMunicipio(cMun)) g.wAlerta(p + "07", "cMun", "Código do município", kMsgInvalido);
    g.wCampo(tcStr, p + "08", "xMun", 2, 60, 1, xMun, "Nome do município");
    g.wCampo(tcStr, p + "09", "UF", 2, 2, 1, UF, "Sigla da UF");
    if (!ValidarUF(UF)) g.wAlerta(p + "09", "UF", "Sigla da UF", kMsgInvalido);
    g.wCampo(tcInt, p + "10", "CEP", 8, 8, 0, l.CEP, "CEP");
    g.wCampo(tcInt, p + "11", "cPais", 2, 4, 0, l.cPais, "Código do País");
    if (l.cPais > 0 && ValidarCodigoPais(l.cPais) == -1) g.wAlerta(p + "11", "cPais", "Código do País", kMsgInvalido);
    g.wCampo(tcStr, p + "12", "xPais", 2, 60, 0, l.xPais, "Nome do país");
    g.wCampo(tcStr, p + "13", "fone", 6, 14, 0, SomenteDigitos(l.fone), "Telefone");
    g.wCampo(tcStr, p + "14", "email", 1, 60, 0, l.Email, "E-mail");
    // The word ISENTO is written as a required field without a minimum size. A number is reduced
    // to its digits and is optional, so a place without a registration simply has no IE element.
    if (Trim(l.IE) == "ISENTO")
        g.wCampo(tcStr, p + "15", "IE", 0, 14, 1, Trim(l.IE), "Inscrição Estadual");
    else
        g.wCampo(tcStr, p + "15", "IE", 2, 14, 0, SomenteDigitos(l.IE), "Inscrição Estadual");
    g.wGrupo("/" + grupo);
}

}  // namespace

void TNFeW::GerarRetirada() {
    const TRetirada& r = NFe.Retirada;
    // The street decides whether the group exists; the other address fields alone do not bring it
    // out. The country that steers the adjustment is the issuer's.
    if (Vazio(r.xLgr)) return;
    int cMun = r.cMun;
    std::string xMun = r.xMun, UF = r.UF;
    AjustarMunicipio(cMun, xMun, UF, NFe.Emit.EnderEmit.cPais);
    GerarLocal(Gerador, r, "retirada", "F", cMun, xMun, UF);
}

void TNFeW::GerarEntrega() {
    const TEntrega& e = NFe.Entrega;
    // Same rule on the street as for the pick-up place, but municipality and state go out as
    // stored, without a pass through AjustarMunicipio.
    if (Vazio(e.xLgr)) return;
    GerarLocal(Gerador, e, "entrega", "G", e.cMun, e.xMun, e.UF);
}

void TNFeW::GerarAutXML() {
    for (const auto& a : NFe.autXML) {
        Gerador.wGrupo("autXML", "G50");
        Gerador.wCampoCNPJCPF("G51", "G52", a.CNPJCPF, true, true);
        Gerador.wGrupo("/autXML");
    }
    if (NFe.autXML.Count() > 10) AlertaLimite("G50", "autXML", "", 10);
}

// ---- det ----------------------------------------------------------------------------------------

void TNFeW::GerarDet() {
    for (int i = 0; i < NFe.Det.Count(); ++i) {
        const TDetCollectionItem& d = NFe.Det[i];
        // The item number is an attribute, so no wCampo call carries it. It is handed to the TXT
        // side separately by gtCampo, and both must show the same number, which comes from the
        // product and not from the loop index.
        Gerador.wGrupo("det nItem=\"" + std::to_string(d.Prod.nItem) + "\"", "H01");
        Gerador.gtCampo("nItem", std::to_string(d.Prod.nItem));
        GerarDetProd(i);
        GerarDetImposto(i);
        // The returned-goods group depends on its percentage alone. A returned IPI amount with a
        // percentage of 0 is not written at item level.
        if (d.pDevol > 0) GerarImpostoDevol(i);
        // Product and taxes opened many TXT groups. infAdProd belongs to the item itself, so the
        // TXT output returns to H01 first.
        VoltarAoGrupoTXT("H01");
        Gerador.wCampo(tcStr, "V01", "infAdProd", 1, 500, 0, d.infAdProd, "Informações adicionais do produto");
        GerarObsItem(i);
        Gerador.wGrupo("/det");
    }
    if (NFe.Det.Count() > 990) AlertaLimite("H02", "nItem", "Numero do item", 990);
}

void TNFeW::wGTIN(const std::string& ID, const std::string& TAG, std::string& valor, const std::string& Descricao) {
    // The parameter is a reference into the model, so from 4.00 on a blank code stays replaced by
    // SEM GTIN there after the run. Below 4.00 the element is written with whatever was stored.
    if (Versao() >= 4.00 && Vazio(valor)) valor = kSemGTIN;
    Gerador.wCampo(tcStr, ID, TAG, 0, 14, 1, valor, Descricao);
    const std::string t = Trim(valor);
    // The tests run from coarse to fine, and only the first failure is reported. "78912A" is
    // stopped by its letter, "789123" by its length of 6, and only a code of 8, 12, 13 or 14
    // digits gets as far as the check digit.
    if (!t.empty() && t != kSemGTIN) {
        std::string erro;
        if (!TextoSoDigitos(t))
            erro = "GTIN " + t + " contém caracteres que não são dígitos";
        else if (t.size() != 8 && t.size() != 12 && t.size() != 13 && t.size() != 14)
            erro = "GTIN " + t + " com tamanho inválido";
        else if (!ValidarGTIN(t))
            erro = "GTIN " + t + " com dígito verificador inválido";
        if (!erro.empty()) Gerador.wAlerta(ID, TAG, Descricao, erro);
    }
}

void TNFeW::GerarDetProd(int i) {
    TDetCollectionItem& d = NFe.Det[i];
    // Taken without const because wGTIN may fill in cEAN and cEANTrib.
    TProd& p = d.Prod;
    Gerador.wGrupo("prod", "I01");
    Gerador.wCampo(tcStr, "I02", "cProd", 1, 60, 1, p.cProd, "Código do produto ou serviço");
    wGTIN("I03", "cEAN", p.cEAN, "Código de Barra do Item");
    Gerador.wCampo(tcStr, "I03a", "cBarra", 3, 30, 0, p.cBarra, "Código de barras próprio");
    // The fixed text applies to the item numbered 1 of an NFC-e in homologation. The others keep
    // their descriptions, and the model is not changed.
    const bool textoHomologacao = p.nItem == 1 && NFe.Ide.modelo == 65 && NFe.Ide.tpAmb == taHomologacao;
    Gerador.wCampo(tcStr, "I04", "xProd", 1, 120, 1, textoHomologacao ? std::string(kHomologacaoProd) : p.xProd,
                   "Descrição do produto ou serviço");
    Gerador.wCampo(tcStr, "I05", "NCM", 2, 8, Versao() >= 2.00 ? 1 : 0, p.NCM, "Código NCM");
    // Only a two-digit chapter form or the full eight digits are accepted. The size limits of the
    // field, 2 to 8, would also let 4 or 6 digits pass, so this separate test is needed.
    const size_t digitosNCM = SomenteDigitos(p.NCM).size();
    if (digitosNCM != 2 && digitosNCM != 8) Gerador.wAlerta("I05", "NCM", "Código NCM", kMsgInvalido);
    for (const auto& n : p.NVE) {
        Gerador.wCampo(tcStr, "I05a", "NVE", 6, 6, 0, n.NVE, "Nomenclatura de Valor Aduaneiro e Estatística");
        if (!ValidarNVE(n.NVE))
            Gerador.wAlerta("I05a", "NVE", "Nomenclatura de Valor Aduaneiro e Estatística", kMsgInvalido);
    }
    if (p.NVE.Count() > 8) AlertaLimite("I05a", "NVE", "Numero do item", 8);
    // Below 4.00 the CEST stands alone. From 4.00 on it opens a small block: scale indicator and
    // manufacturer are written only beside a CEST, while benefit code and presumed credits do not
    // depend on it.
    if (Versao() < 4.00) {
        Gerador.wCampo(tcStr, "I05w", "CEST", 7, 7, 0, SomenteDigitos(p.CEST), "Código CEST");
    } else {
        const std::string cest = SomenteDigitos(p.CEST);
        if (!cest.empty()) {
            Gerador.wCampo(tcStr, "I05c", "CEST", 7, 7, 1, cest, "Código CEST");
            Gerador.wCampo(tcStr, "I05d", "indEscala", 1, 1, 0, IndEscalaToStr(p.indEscala),
                           "Indicador de escala relevante");
            Gerador.wCampo(tcStr, "I05e", "CNPJFab", 14, 14, 0, p.CNPJFab, "CNPJ do fabricante");
        }
        Gerador.wCampo(tcStr, "I05f", "cBenef", 8, 10, 0, p.cBenef, "Código de benefício fiscal");
        for (const auto& c : p.CredPresumido) {
            Gerador.wGrupo("gCred", "I05g");
            Gerador.wCampo(tcStr, "I05h", "cCredPresumido", 8, 10, 1, c.cCredPresumido, "Código do crédito presumido");
            wPercentual("I05i", "pCredPresumido", 1, c.pCredPresumido, "Percentual do crédito presumido");
            Gerador.wCampo(tcDe2, "I05j", "vCredPresumido", 1, 15, 1, c.vCredPresumido, "Valor do crédito presumido");
            Gerador.wGrupo("/gCred");
        }
        if (p.CredPresumido.Count() > 4) AlertaLimite("I05g", "gCred", "Numero do item", 4);
    }
    Gerador.wCampo(tcStr, "I06", "EXTIPI", 2, 3, 0, p.EXTIPI, "Código EX TIPI");
    Gerador.wCampo(tcEsp, "I08", "CFOP", 4, 4, 1, SomenteDigitos(p.CFOP), "CFOP");
    Gerador.wCampo(tcStr, "I09", "uCom", 1, 6, 1, p.uCom, "Unidade comercial");
    Gerador.wCampo(tcDe4, "I10", "qCom", 0, 15, 1, p.qCom, "Quantidade comercial");
    // Unit prices use the longer format, so quantity times price can reach the total with little
    // rounding difference; the totals themselves have two decimals.
    Gerador.wCampo(FormatoValor10ou4, "I10a", "vUnCom", 0, 21, 1, p.vUnCom, "Valor unitário de comercialização");
    Gerador.wCampo(tcDe2, "I11", "vProd", 0, 15, 1, p.vProd, "Valor total bruto dos produtos");
    wGTIN("I12", "cEANTrib", p.cEANTrib, "Código de Barra do Item Tributação");
    Gerador.wCampo(tcStr, "I12a", "cBarraTrib", 3, 30, 0, p.cBarraTrib,
                   "Código de barras próprio da unidade tributável");
    Gerador.wCampo(tcStr, "I13", "uTrib", 1, 6, 1, p.uTrib, "Unidade tributável");
    Gerador.wCampo(tcDe4, "I14", "qTrib", 0, 15, 1, p.qTrib, "Quantidade tributável");
    Gerador.wCampo(FormatoValor10ou4, "I14a", "vUnTrib", 0, 21, 1, p.vUnTrib, "Valor unitário de tributação");
    Gerador.wCampo(tcDe2, "I15", "vFrete", 0, 15, 0, p.vFrete, "Valor total do frete");
    Gerador.wCampo(tcDe2, "I16", "vSeg", 0, 15, 0, p.vSeg, "Valor total do seguro");
    Gerador.wCampo(tcDe2, "I17", "vDesc", 0, 15, 0, p.vDesc, "Valor do desconto");
    Gerador.wCampo(tcDe2, "I17a", "vOutro", 0, 15, 0, p.vOutro, "Outras despesas acessórias");
    if (Versao() >= 2.00)
        Gerador.wCampo(tcStr, "I17b", "indTot", 1, 1, 1, IndicadorTotalToStr(p.IndTot), "Indicador de totalização");
    // The import and export groups stand in the middle of the product fields, and the groups for
    // special goods come after nFCI. The sequence of these calls is the element order and cannot
    // be rearranged freely.
    GerarDetProdDI(i);
    GerarDetProdDetExport(i);
    Gerador.wCampo(tcStr, "I30", "xPed", 1, 15, 0, p.xPed, "Número do pedido de compra");
    Gerador.wCampo(tcStr, "I31", "nItemPed", 1, 6, 0, SomenteDigitos(p.nItemPed), "Item do pedido de compra");
    Gerador.wCampo(tcStr, "I70", "nFCI", 36, 36, 0, p.nFCI, "Número de controle da FCI");
    if (Versao() >= 4.00) GerarDetProdRastro(i);
    GerarDetProdVeicProd(i);
    GerarDetProdMed(i);
    GerarDetProdArma(i);
    GerarDetProdComb(i);
    Gerador.wCampo(tcStr, "L109", "nRECOPI", 20, 20, 0, p.nRECOPI, "Número do RECOPI");
    // The empty case is skipped, since the number is optional and most checks on an absent value
    // would only add noise. A filled one must pass its own validation in addition to the length of
    // 20.
    if (!Vazio(p.nRECOPI) && !ValidarNumeroRECOPI(Trim(p.nRECOPI)))
        Gerador.wAlerta("L109", "nRECOPI", "Número do RECOPI", kMsgInvalido);
    Gerador.wGrupo("/prod");
}

void TNFeW::GerarDetProdDI(int i) {
    const TProd& p = NFe.Det[i].Prod;
    for (const auto& di : p.DI) {
        Gerador.wGrupo("DI", "I18");
        Gerador.wCampo(tcStr, "I19", "nDI", 1, 15, 1, di.nDi, "Número do documento de importação");
        Gerador.wCampo(tcDat, "I20", "dDI", 10, 10, 1, di.dDi, "Data de registro do documento de importação");
        Gerador.wCampo(tcStr, "I21", "xLocDesemb", 1, 60, 1, di.xLocDesemb, "Local de desembaraço");
        Gerador.wCampo(tcStr, "I22", "UFDesemb", 2, 2, 1, di.UFDesemb, "Sigla da UF de desembaraço");
        if (!ValidarUF(di.UFDesemb)) Gerador.wAlerta("I22", "UFDesemb", "Sigla da UF de desembaraço", kMsgInvalido);
        Gerador.wCampo(tcDat, "I23", "dDesemb", 10, 10, 1, di.dDesemb, "Data do desembaraço aduaneiro");
        if (Versao() >= 3.00) {
            Gerador.wCampo(tcStr, "I23a", "tpViaTransp", 1, 2, 1, TipoViaTranspToStr(di.tpViaTransp),
                           "Via de transporte internacional");
            // The freight surcharge is required only for sea transport. For any other route it is
            // optional, so a zero amount does not force the element.
            Gerador.wCampo(tcDe2, "I23b", "vAFRMM", 0, 15, di.tpViaTransp == tvMaritima ? 1 : 0, di.vAFRMM,
                           "Valor do AFRMM");
            Gerador.wCampo(tcStr, "I23c", "tpIntermedio", 1, 1, 1, TipoIntermedioToStr(di.tpIntermedio),
                           "Forma de importação quanto à intermediação");
            // The third party's number is optional here, unlike the CNPJ or CPF of issuer and
            // recipient. Its state is checked only if filled.
            Gerador.wCampoCNPJCPF("I23d", "I23d1", di.CNPJ, false, true);
            Gerador.wCampo(tcStr, "I23e", "UFTerceiro", 2, 2, 0, di.UFTerceiro, "Sigla da UF do adquirente");
            if (!di.UFTerceiro.empty() && !ValidarUF(di.UFTerceiro))
                Gerador.wAlerta("I23e", "UFTerceiro", "Sigla da UF do adquirente", kMsgInvalido);
        }
        Gerador.wCampo(tcStr, "I24", "cExportador", 1, 60, 1, di.cExportador, "Código do exportador");
        for (const auto& a : di.adi) {
            Gerador.wGrupo("adi", "I25");
            Gerador.wCampo(tcInt, "I26", "nAdicao", 1, 3, 0, a.nAdicao, "Número da adição");
            Gerador.wCampo(tcInt, "I27", "nSeqAdic", 1, 5, 1, a.nSeqAdi, "Número sequencial do item na adição");
            Gerador.wCampo(tcStr, "I28", "cFabricante", 1, 60, 1, a.cFabricante, "Código do fabricante estrangeiro");
            Gerador.wCampo(tcDe2, "I29", "vDescDI", 0, 15, 0, a.vDescDI, "Valor do desconto do item da DI");
            Gerador.wCampo(tcStr, "I29a", "nDraw", 1, 20, 0, a.nDraw, "Número do ato concessório de drawback");
            if (!Vazio(a.nDraw) && !ValidarNumeroDrawback(Trim(a.nDraw)))
                Gerador.wAlerta("I29a", "nDraw", "Número do ato concessório de drawback", kMsgInvalido);
            Gerador.wGrupo("/adi");
        }
        if (di.adi.Count() > 999) AlertaLimite("I25", "adi", "Numero do item", 999);
        Gerador.wGrupo("/DI");
    }
    if (p.DI.Count() > 100) AlertaLimite("I18", "DI", "Numero do item", 100);
}

void TNFeW::GerarDetProdDetExport(int i) {
    const TProd& p = NFe.Det[i].Prod;
    for (const auto& e : p.detExport) {
        Gerador.wGrupo("detExport", "I50");
        Gerador.wCampo(tcStr, "I51", "nDraw", 1, 20, 0, e.nDraw, "Número do ato concessório de drawback");
        if (!Vazio(e.nDraw) && !ValidarNumeroDrawback(Trim(e.nDraw)))
            Gerador.wAlerta("I51", "nDraw", "Número do ato concessório de drawback", kMsgInvalido);
        // Either the export registration or the key opens the group, and inside it both are
        // required and validated. Filling only one of them therefore produces alerts for the
        // other.
        if (!e.nRE.empty() || !e.chNFe.empty()) {
            Gerador.wGrupo("exportInd", "I52");
            Gerador.wCampo(tcStr, "I53", "nRE", 0, 12, 1, e.nRE, "Número do registro de exportação");
            if (!ValidarNumeroRE(e.nRE))
                Gerador.wAlerta("I53", "nRE", "Número do registro de exportação", kMsgInvalido);
            const std::string chave = ChaveDoTexto(e.chNFe);
            Gerador.wCampo(TipoCodigo(chave), "I54", "chNFe", 44, 44, 1, chave, "Chave de acesso da NF-e de exportação");
            if (!ValidarChave(chave))
                Gerador.wAlerta("I54", "chNFe", "Chave de acesso da NF-e de exportação", kMsgInvalido);
            Gerador.wCampo(tcDe4, "I55", "qExport", 0, 15, 1, e.qExport, "Quantidade exportada");
            Gerador.wGrupo("/exportInd");
        }
        Gerador.wGrupo("/detExport");
    }
    if (p.detExport.Count() > 500) AlertaLimite("I50", "detExport", "Numero do item", 500);
}

void TNFeW::GerarDetProdRastro(int i) {
    const TProd& p = NFe.Det[i].Prod;
    for (const auto& r : p.rastro) {
        Gerador.wGrupo("rastro", "I80");
        Gerador.wCampo(tcStr, "I81", "nLote", 1, 20, 1, r.nLote, "Número do lote");
        Gerador.wCampo(tcDe3, "I82", "qLote", 0, 11, 1, r.qLote, "Quantidade do lote");
        Gerador.wCampo(tcDat, "I83", "dFab", 10, 10, 1, r.dFab, "Data de fabricação");
        Gerador.wCampo(tcDat, "I84", "dVal", 10, 10, 1, r.dVal, "Data de validade");
        Gerador.wCampo(tcStr, "I85", "cAgreg", 1, 20, 0, r.cAgreg, "Código de agregação");
        Gerador.wGrupo("/rastro");
    }
    if (p.rastro.Count() > 500) AlertaLimite("I80", "rastro", "Numero do item", 500);
}

void TNFeW::GerarDetProdVeicProd(int i) {
    const TveicProd& v = NFe.Det[i].Prod.veicProd;
    // The chassis number decides on the whole group. Once it is present most fields are written as
    // required, many with a minimum size of 0, so that their elements appear even without content.
    if (Vazio(v.chassi)) return;
    Gerador.wGrupo("veicProd", "J01");
    Gerador.wCampo(tcStr, "J02", "tpOp", 1, 1, 1, TipoOperacaoToStr(v.tpOP), "Tipo da operação");
    Gerador.wCampo(tcStr, "J03", "chassi", 17, 17, 1, v.chassi, "Chassi do veículo");
    Gerador.wCampo(tcStr, "J04", "cCor", 1, 4, 1, v.cCor, "Cor");
    Gerador.wCampo(tcStr, "J05", "xCor", 1, 40, 1, v.xCor, "Descrição da cor");
    Gerador.wCampo(tcStr, "J06", "pot", 1, 4, 1, v.pot, "Potência do motor");
    // Displacement and towing capacity changed tag and size at 2.00: CM3 with exactly 4 characters
    // became cilin with 1 to 4, and further down CMKG with 9 became CMT with 1 to 9. The model has
    // one field for each pair.
    if (Versao() < 2.00)
        Gerador.wCampo(tcStr, "J07", "CM3", 4, 4, 1, v.Cilin, "Cilindradas");
    else
        Gerador.wCampo(tcStr, "J07", "cilin", 1, 4, 1, v.Cilin, "Cilindradas");
    Gerador.wCampo(tcStr, "J08", "pesoL", 0, 9, 1, v.pesoL, "Peso líquido");
    Gerador.wCampo(tcStr, "J09", "pesoB", 0, 9, 1, v.pesoB, "Peso bruto");
    Gerador.wCampo(tcStr, "J10", "nSerie", 0, 9, 1, v.nSerie, "Serial");
    Gerador.wCampo(tcStr, "J11", "tpComb", 1, 2, 1, v.tpComb, "Tipo de combustível");
    Gerador.wCampo(tcStr, "J12", "nMotor", 0, 21, 1, v.nMotor, "Número do motor");
    if (Versao() < 2.00)
        Gerador.wCampo(tcStr, "J13", "CMKG", 9, 9, 1, v.CMT, "Capacidade máxima de tração");
    else
        Gerador.wCampo(tcStr, "J13", "CMT", 1, 9, 1, v.CMT, "Capacidade máxima de tração");
    Gerador.wCampo(tcStr, "J14", "dist", 0, 4, 1, v.dist, "Distância entre eixos");
    Gerador.wCampo(tcInt, "J16", "anoMod", 0, 4, 1, v.anoMod, "Ano modelo de fabricação");
    Gerador.wCampo(tcInt, "J17", "anoFab", 0, 4, 1, v.anoFab, "Ano de fabricação");
    Gerador.wCampo(tcStr, "J18", "tpPint", 0, 1, 1, v.tpPint, "Tipo de pintura");
    Gerador.wCampo(tcInt, "J19", "tpVeic", 0, 2, 1, v.tpVeic, "Tipo de veículo");
    Gerador.wCampo(tcInt, "J20", "espVeic", 0, 1, 1, v.espVeic, "Espécie de veículo");
    Gerador.wCampo(tcStr, "J21", "VIN", 0, 1, 1, v.VIN, "Condição do VIN");
    Gerador.wCampo(tcStr, "J22", "condVeic", 0, 1, 1, CondicaoVeiculoToStr(v.condVeic), "Condição do veículo");
    Gerador.wCampo(tcStr, "J23", "cMod", 0, 6, 1, v.cMod, "Código marca modelo");
    if (Versao() >= 2.00) {
        Gerador.wCampo(tcStr, "J24", "cCorDENATRAN", 0, 2, 1, v.cCorDENATRAN, "Código da cor DENATRAN");
        Gerador.wCampo(tcInt, "J25", "lota", 1, 3, 1, v.lota, "Capacidade máxima de lotação");
        Gerador.wCampo(tcInt, "J26", "tpRest", 1, 1, 1, v.tpRest, "Restrição");
    }
    Gerador.wGrupo("/veicProd");
}

void TNFeW::GerarDetProdMed(int i) {
    const TProd& p = NFe.Det[i].Prod;
    for (const auto& m : p.med) {
        Gerador.wGrupo("med", "K01");
        // From 4.00 on the medicine group holds the ANVISA code, and lots are described by the
        // rastro group. Below it the lot, its quantity and its dates are part of this group, and
        // rastro is not written.
        if (Versao() >= 4.00) {
            Gerador.wCampo(tcStr, "K01a", "cProdANVISA", 6, 13, 1, m.cProdANVISA, "Código de Produto da ANVISA");
            const std::string c = Trim(m.cProdANVISA);
            // The minimum size of 6 is there for the word ISENTO. Any other text of six characters
            // would pass the size check too, so "123456" is caught here, while a 13-digit code is
            // not touched by this test.
            if (Utf8Length(c) == 6 && c != "ISENTO")
                Gerador.wAlerta("K01a", "cProdANVISA", "Código de Produto da ANVISA", kMsgValor);
            Gerador.wCampo(tcStr, "K01b", "xMotivoIsencao", 1, 255, 0, m.xMotivoIsencao, "Motivo da isenção da ANVISA");
        } else {
            Gerador.wCampo(tcStr, "K02", "nLote", 1, 20, 1, m.nLote, "Número do lote do medicamento");
            Gerador.wCampo(tcDe3, "K03", "qLote", 0, 11, 1, m.qLote, "Quantidade de produtos no lote");
            Gerador.wCampo(tcDat, "K04", "dFab", 10, 10, 1, m.dFab, "Data de fabricação");
            Gerador.wCampo(tcDat, "K05", "dVal", 10, 10, 1, m.dVal, "Data de validade");
        }
        Gerador.wCampo(tcDe2, "K06", "vPMC", 0, 15, 1, m.vPMC, "Preço máximo ao consumidor");
        Gerador.wGrupo("/med");
    }
    // The number of groups allowed per item fell with 4.00, since the group no longer repeats for
    // each lot. All groups are still written when the limit is exceeded.
    const int limite = Versao() >= 4.00 ? 1 : 500;
    if (p.med.Count() > limite) AlertaLimite("K01", "med", "Numero do item", limite);
}

void TNFeW::GerarDetProdArma(int i) {
    const TProd& p = NFe.Det[i].Prod;
    for (const auto& a : p.arma) {
        Gerador.wGrupo("arma", "L01");
        Gerador.wCampo(tcStr, "L02", "tpArma", 1, 1, 1, TipoArmaToStr(a.tpArma), "Indicador do tipo de arma");
        Gerador.wCampo(tcStr, "L03", "nSerie", 1, 15, 1, a.nSerie, "Número de série da arma");
        Gerador.wCampo(tcStr, "L04", "nCano", 1, 15, 1, a.nCano, "Número de série do cano");
        Gerador.wCampo(tcStr, "L05", "descr", 1, 256, 1, a.descr, "Descrição completa da arma");
        Gerador.wGrupo("/arma");
    }
    if (p.arma.Count() > 500) AlertaLimite("L01", "arma", "Numero do item", 500);
}

void TNFeW::GerarDetProdComb(int i) {
    const TComb& c = NFe.Det[i].Prod.comb;
    // Without a product code there is no fuel group, whatever else is filled in it.
    if (c.cProdANP <= 0) return;
    Gerador.wGrupo("comb", "L01");
    Gerador.wCampo(tcInt, "L102", "cProdANP", 9, 9, 1, c.cProdANP, "Código de produto da ANP");
    if (Versao() < 4.00) Gerador.wCampo(tcDe4, "L102a", "pMixGN", 0, 6, 0, c.pMixGN, "Percentual de gás natural");
    if (Versao() >= 4.00) {
        Gerador.wCampo(tcStr, "LA03", "descANP", 2, 95, 1, c.descANP, "Descrição do produto conforme ANP");
        // The shares of the gas mixture and the starting value are written for this one product
        // code only; for any other they are ignored even if the model has them.
        if (c.cProdANP == 210203001) {
            auto percentual = [&](const std::string& id, const std::string& tag, double v, const std::string& desc) {
                // A full 100 is written with two decimals, as 100.00 with 6 characters, because
                // four decimals would give 100.0000, which has 8 and exceeds the maximum of 7. A
                // share such as 45.1234 fits with four decimals. The comparison is exact, so only
                // precisely 100 takes this path.
                if (v == 100)
                    Gerador.wCampo(tcDe2, id, tag, 1, 7, 0, v, desc);
                else
                    Gerador.wCampo(tcDe4, id, tag, 1, 7, 1, v, desc);
            };
            percentual("LA03a", "pGLP", c.pGLP, "Percentual do GLP");
            percentual("LA03b", "pGNn", c.pGNn, "Percentual de gás natural nacional");
            percentual("LA03c", "pGNi", c.pGNi, "Percentual de gás natural importado");
            Gerador.wCampo(tcDe2, "LA03d", "vPart", 1, 15, 1, c.vPart, "Valor de partida");
        }
    }
    if (!Vazio(c.CODIF)) Gerador.wCampo(tcEsp, "L103", "CODIF", 0, 21, 1, Trim(c.CODIF), "Código de autorização CODIF");
    if (c.qTemp != 0)
        Gerador.wCampo(tcDe4, "L104", "qTemp", 1, 16, 1, c.qTemp, "Quantidade faturada à temperatura ambiente");
    // Kept as a local function because its place differs between the two forms below: after the
    // state of consumption in one, before the ICMS amounts in the other. It writes nothing when no
    // amount is above zero.
    auto cide = [&]() {
        if (!AlgumPositivo({c.CIDE.qBCProd, c.CIDE.vAliqProd, c.CIDE.vCIDE})) return;
        Gerador.wGrupo("CIDE", "L105");
        Gerador.wCampo(tcDe4, "L106", "qBCProd", 1, 16, 1, c.CIDE.qBCProd, "Base de cálculo da CIDE");
        Gerador.wCampo(tcDe4, "L107", "vAliqProd", 1, 15, 1, c.CIDE.vAliqProd, "Valor da alíquota da CIDE");
        Gerador.wCampo(tcDe2, "L108", "vCIDE", 1, 15, 1, c.CIDE.vCIDE, "Valor da CIDE");
        Gerador.wGrupo("/CIDE");
    };
    // True when none of the ICMS amounts for fuel is above zero. It matters only below 2.00: with
    // amounts the old ICMSComb groups are written, without them the form with the state of
    // consumption, which later layouts always use.
    const bool semICMSComb = c.ICMS.vBCICMS <= 0 && c.ICMS.vICMS <= 0 && c.ICMS.vBCICMSST <= 0 && c.ICMS.vICMSST <= 0 &&
                             c.ICMSInter.vBCICMSSTDest <= 0 && c.ICMSInter.vICMSSTDest <= 0 &&
                             c.ICMSCons.vBCICMSSTCons <= 0 && c.ICMSCons.vICMSSTCons <= 0;
    if (Versao() >= 2.00 || semICMSComb) {
        Gerador.wCampo(tcStr, "L120", "UFCons", 2, 2, 1, c.UFcons, "Sigla da UF de consumo");
        if (!ValidarUF(c.UFcons)) Gerador.wAlerta("L120", "UFcons", "Sigla da UF de consumo", kMsgInvalido);
        cide();
        // The pump readings belong together and depend on the nozzle number. A number of 0 means
        // that the sale was not made through a metered nozzle, and the readings are then left out.
        if (c.encerrante.nBico > 0) {
            Gerador.wGrupo("encerrante", "LA11");
            Gerador.wCampo(tcInt, "LA12", "nBico", 1, 3, 1, c.encerrante.nBico, "Número do bico");
            Gerador.wCampo(tcInt, "LA13", "nBomba", 1, 3, 0, c.encerrante.nBomba, "Número da bomba");
            Gerador.wCampo(tcInt, "LA14", "nTanque", 1, 3, 1, c.encerrante.nTanque, "Número do tanque");
            Gerador.wCampo(tcDe3, "LA15", "vEncIni", 1, 15, 1, c.encerrante.vEncIni, "Valor do encerrante no início");
            Gerador.wCampo(tcDe3, "LA16", "vEncFin", 1, 15, 1, c.encerrante.vEncFin, "Valor do encerrante no final");
            Gerador.wGrupo("/encerrante");
        }
        Gerador.wCampo(tcDe4, "LA17", "pBio", 1, 7, 0, c.pBio, "Percentual do biodiesel");
        for (const auto& o : c.origComb) {
            Gerador.wGrupo("origComb", "LA18");
            Gerador.wCampo(tcStr, "LA19", "indImport", 1, 1, 1, IndImportToStr(o.indImport), "Indicador de importação");
            Gerador.wCampo(tcInt, "LA20", "cUFOrig", 2, 2, 1, o.cUFOrig, "UF de origem");
            Gerador.wCampo(tcDe4, "LA21", "pOrig", 1, 7, 1, o.pOrig, "Percentual originário");
            Gerador.wGrupo("/origComb");
        }
        if (c.origComb.Count() > 30) AlertaLimite("LA18", "origComb", "Numero do item", 30);
    } else {
        cide();
        Gerador.wGrupo("ICMSComb", "L109");
        Gerador.wCampo(tcDe2, "L110", "vBCICMS", 1, 15, 1, c.ICMS.vBCICMS, "Base de cálculo do ICMS");
        Gerador.wCampo(tcDe2, "L111", "vICMS", 1, 15, 1, c.ICMS.vICMS, "Valor do ICMS");
        Gerador.wCampo(tcDe2, "L112", "vBCICMSST", 1, 15, 1, c.ICMS.vBCICMSST, "Base de cálculo do ICMS ST");
        Gerador.wCampo(tcDe2, "L113", "vICMSST", 1, 15, 1, c.ICMS.vICMSST, "Valor do ICMS ST");
        Gerador.wGrupo("/ICMSComb");
        if (AlgumPositivo({c.ICMSInter.vBCICMSSTDest, c.ICMSInter.vICMSSTDest})) {
            Gerador.wGrupo("ICMSInter", "L114");
            Gerador.wCampo(tcDe2, "L115", "vBCICMSSTDest", 1, 15, 1, c.ICMSInter.vBCICMSSTDest,
                           "Base do ICMS ST da UF destino");
            Gerador.wCampo(tcDe2, "L116", "vICMSSTDest", 1, 15, 1, c.ICMSInter.vICMSSTDest,
                           "Valor do ICMS ST da UF destino");
            Gerador.wGrupo("/ICMSInter");
        }
        // The state of consumption alone is enough to open this group, so it can appear with zero
        // amounts. The interstate group above needs an amount.
        if (AlgumPositivo({c.ICMSCons.vBCICMSSTCons, c.ICMSCons.vICMSSTCons}) || !Vazio(c.ICMSCons.UFcons)) {
            Gerador.wGrupo("ICMSCons", "L117");
            Gerador.wCampo(tcDe2, "L118", "vBCICMSSTCons", 1, 15, 1, c.ICMSCons.vBCICMSSTCons,
                           "Base do ICMS ST da UF de consumo");
            Gerador.wCampo(tcDe2, "L119", "vICMSSTCons", 1, 15, 1, c.ICMSCons.vICMSSTCons,
                           "Valor do ICMS ST da UF de consumo");
            Gerador.wCampo(tcStr, "L120", "UFCons", 2, 2, 1, c.ICMSCons.UFcons, "Sigla da UF de consumo");
            if (!ValidarUF(c.ICMSCons.UFcons))
                Gerador.wAlerta("L120", "UFcons", "Sigla da UF de consumo", kMsgInvalido);
            Gerador.wGrupo("/ICMSCons");
        }
    }
    Gerador.wGrupo("/comb");
}

// ---- imposto ------------------------------------------------------------------------------------

void TNFeW::GerarDetImposto(int i) {
    const TImposto& imp = NFe.Det[i].Imposto;
    Gerador.wGrupo("imposto", "M01");
    Gerador.wCampo(tcDe2, "M02", "vTotTrib", 1, 15, 0, imp.vTotTrib, "Valor aproximado total de tributos");
    // An item is either a service, taxed by ISSQN, or goods, taxed by ICMS; the two never appear
    // together. A filled situation code marks a service in any layout. Above 3.00 the service list
    // code does so too, because the situation code is written only in layouts from 2.00 to below
    // 3.00.
    const bool servico = imp.ISSQN.cSitTrib != ISSQNcSitTribVazio || (Versao() > 3.00 && !imp.ISSQN.cListServ.empty());
    if (servico) {
        // For a service the IPI is possible only from 3.00 on and stands before the ISSQN. For
        // goods it stands between ICMS and import tax. PIS and COFINS follow in both cases.
        if (Versao() >= 3.00) GerarImpostoIPI(i);
        GerarImpostoISSQN(i);
    } else {
        GerarImpostoICMS(i);
        GerarImpostoIPI(i);
        GerarImpostoII(i);
    }
    GerarImpostoPIS(i);
    GerarImpostoPISST(i);
    GerarImpostoCOFINS(i);
    GerarImpostoCOFINSST(i);
    // The share between states is written only if its partition percentage is above zero, whatever
    // amounts are filled.
    if (imp.ICMSUFDest.pICMSInterPart > 0) GerarICMSUFDest(i);
    Gerador.wGrupo("/imposto");
}

void TNFeW::BlocoST(const TICMS& c) {
    // Shared by the regular regime and the Simples Nacional, so a change here reaches CST 10, 30
    // and 70 as well as CSOSN 201, 202, 203 and 900. CST 90 writes its own sequence, in which the
    // margin has a different format.
    Gerador.wCampo(tcStr, "N18", "modBCST", 1, 1, 1, DeterminacaoBaseIcmsSTToStr(c.modBCST),
                   "Modalidade de determinação da BC do ICMS ST");
    wPercentual("N19", "pMVAST", 0, c.pMVAST, "Percentual da margem de valor adicionado do ICMS ST");
    wPercentual("N20", "pRedBCST", 0, c.pRedBCST, "Percentual da redução de BC do ICMS ST");
    Gerador.wCampo(tcDe2, "N21", "vBCST", 1, 15, 1, c.vBCST, "Valor da BC do ICMS ST");
    wPercentual("N22", "pICMSST", 1, c.pICMSST, "Alíquota do imposto do ICMS ST");
    Gerador.wCampo(tcDe2, "N23", "vICMSST", 1, 15, 1, c.vICMSST, "Valor do ICMS ST");
}

void TNFeW::BlocoFCPST(const TICMS& c, int ocorrencias) {
    // Silent below 4.00 and when no amount is above zero. The occurrences parameter decides about
    // a single zero among filled values: with 1 the element is required, with 0, as CST 90 asks,
    // it is optional.
    if (Versao() < 4.00 || !AlgumPositivo({c.vBCFCPST, c.pFCPST, c.vFCPST})) return;
    Gerador.wCampo(tcDe2, "N23a", "vBCFCPST", 1, 15, ocorrencias, c.vBCFCPST, "Valor da BC do FCP retido por ST");
    wPercentual("N23b", "pFCPST", ocorrencias, c.pFCPST, "Percentual do FCP retido por ST");
    Gerador.wCampo(tcDe2, "N23d", "vFCPST", 1, 15, ocorrencias, c.vFCPST, "Valor do FCP retido por ST");
}

void TNFeW::BlocoDESON(const TICMS& c, double desde) {
    // The first layout that writes the relief is the caller's choice through this parameter; CST
    // 70 passes 3.00. The reason code is required beside the amount, and the deduction indicator
    // was added with 4.00.
    if (Versao() < desde || !(c.vICMSDeson > 0)) return;
    Gerador.wCampo(tcDe2, "N27a", "vICMSDeson", 1, 15, 1, c.vICMSDeson, "Valor do ICMS desonerado");
    Gerador.wCampo(tcStr, "N28", "motDesICMS", 1, 2, 1, MotivoDesoneracaoICMSToStr(c.motDesICMS),
                   "Motivo da desoneração do ICMS");
    if (Versao() >= 4.00)
        Gerador.wCampo(tcStr, "N28b", "indDeduzDeson", 1, 1, 0, IndicadorExToStr(c.indDeduzDeson),
                       "Indica se o valor do ICMS desonerado deduz do valor do item");
}

void TNFeW::BlocoSTDESON(const TICMS& c) {
    if (Versao() < 4.00 || !(c.vICMSSTDeson > 0)) return;
    Gerador.wCampo(tcDe2, "N33a", "vICMSSTDeson", 1, 15, 1, c.vICMSSTDeson, "Valor do ICMS ST desonerado");
    Gerador.wCampo(tcStr, "N33b", "motDesICMSST", 1, 2, 1, MotivoDesoneracaoICMSToStr(c.motDesICMSST),
                   "Motivo da desoneração do ICMS ST");
}

void TNFeW::BlocoEFET(const TICMS& c) {
    // The four effective values go out together when any is above zero or when the 906 option
    // forces them. In the forced case they are required fields, so they appear with zeros.
    if (!AlgumPositivo({c.pRedBCEfet, c.vBCEfet, c.pICMSEfet, c.vICMSEfet}) && !F906()) return;
    wPercentual("N34", "pRedBCEfet", 1, c.pRedBCEfet, "Percentual de redução da BC efetiva");
    Gerador.wCampo(tcDe2, "N35", "vBCEfet", 1, 15, 1, c.vBCEfet, "Valor da BC efetiva");
    wPercentual("N36", "pICMSEfet", 1, c.pICMSEfet, "Alíquota do ICMS efetiva");
    Gerador.wCampo(tcDe2, "N37", "vICMSEfet", 1, 15, 1, c.vICMSEfet, "Valor do ICMS efetivo");
}

// The ST retained before (ICMS60 and ICMSSN500): the retained values when any is filled or the
// 938 option forces them, then from 4.00 the retained FCP and the effective block.
void TNFeW::BlocoSTRet(const TICMS& c, const char* idPST) {
    // The id of the pST field is a parameter because the two callers number it differently: N26a
    // for ICMS60 and N26.1 for ICMSSN500. It affects alerts and the TXT side, not the tag.
    const bool v4 = Versao() >= 4.00;
    if (AlgumPositivo({c.vBCSTRet, c.pST, c.vICMSSubstituto, c.vICMSSTRet}) || F938()) {
        Gerador.wCampo(tcDe2, "N26", "vBCSTRet", 1, 15, 1, c.vBCSTRet, "Valor da BC do ICMS ST retido");
        if (v4) {
            wPercentual(idPST, "pST", 1, c.pST, "Alíquota suportada pelo consumidor final");
            // The substitute's own tax is optional as long as the other retained values speak for
            // themselves. With the 938 option on it becomes required, so that a zero is written
            // too.
            Gerador.wCampo(tcDe2, "N26b", "vICMSSubstituto", 1, 15, F938() ? 1 : 0, c.vICMSSubstituto,
                           "Valor do ICMS próprio do substituto");
        }
        Gerador.wCampo(tcDe2, "N27", "vICMSSTRet", 1, 15, 1, c.vICMSSTRet, "Valor do ICMS ST retido");
    }
    // Below 4.00 the method ends here, so neither the retained FCP nor the effective values can
    // reach an older layout.
    if (!v4) return;
    if (AlgumPositivo({c.vBCFCPSTRet, c.pFCPSTRet, c.vFCPSTRet})) {
        Gerador.wCampo(tcDe2, "N27a", "vBCFCPSTRet", 1, 15, 1, c.vBCFCPSTRet,
                       "Valor da BC do FCP retido anteriormente");
        wPercentual("N27b", "pFCPSTRet", 1, c.pFCPSTRet, "Percentual do FCP retido anteriormente");
        Gerador.wCampo(tcDe2, "N27d", "vFCPSTRet", 1, 15, 1, c.vFCPSTRet, "Valor do FCP retido anteriormente");
    }
    BlocoEFET(c);
}

void TNFeW::GerarImpostoICMS(int i) {
    const TICMS& c = NFe.Det[i].Imposto.ICMS;
    Gerador.wGrupo("ICMS", "N01");
    // The single-phase codes come first, because they use the same groups under any tax regime.
    // After that the regime of the issuer chooses between CST and CSOSN; every regime other than
    // the two named here goes to the Simples Nacional form.
    if (c.CST == cst02 || c.CST == cst15 || c.CST == cst53 || c.CST == cst61)
        GerarICMSMono(c);
    else if (NFe.Emit.CRT == crtSimplesExcessoReceita || NFe.Emit.CRT == crtRegimeNormal)
        GerarICMSCST(c);
    else
        GerarICMSCSOSN(c);
    Gerador.wGrupo("/ICMS");
}

void TNFeW::GerarICMSMono(const TICMS& c) {
    // The code as text serves three times: in the opening tag, in the CST field and in the closing
    // tag. A code of 02 gives ICMS02 throughout.
    const std::string sufixo = CSTIcmsToStr(c.CST);
    Gerador.wGrupo("ICMS" + sufixo, "N" + CSTIcmsToIdGrupo(c.CST));
    Gerador.wCampo(tcStr, "N11", "orig", 1, 1, 1, OrigemMercadoriaToStr(c.orig), "Origem da mercadoria");
    Gerador.wCampo(tcStr, "N12", "CST", 2, 2, 1, sufixo, kDescCST);
    switch (c.CST) {
        case cst02:
            Gerador.wCampo(tcDe4, "N15", "qBCMono", 1, 15, 1, c.qBCMono, "Quantidade tributada");
            Gerador.wCampo(tcDe4, "N15", "adRemICMS", 1, 5, 1, c.adRemICMS, "Alíquota ad rem do imposto");
            Gerador.wCampo(tcDe2, "N17", "vICMSMono", 1, 15, 1, c.vICMSMono, "Valor do ICMS próprio");
            break;
        case cst15:
            Gerador.wCampo(tcDe4, "N15", "qBCMono", 1, 15, 1, c.qBCMono, "Quantidade tributada");
            Gerador.wCampo(tcDe4, "N15", "adRemICMS", 1, 5, 1, c.adRemICMS, "Alíquota ad rem do imposto");
            Gerador.wCampo(tcDe2, "N17", "vICMSMono", 1, 15, 1, c.vICMSMono, "Valor do ICMS próprio");
            Gerador.wCampo(tcDe4, "N15", "qBCMonoReten", 1, 15, 1, c.qBCMonoReten,
                           "Quantidade tributada sujeita a retenção");
            Gerador.wCampo(tcDe4, "N15", "adRemICMSReten", 1, 5, 1, c.adRemICMSReten, "Alíquota ad rem com retenção");
            Gerador.wCampo(tcDe2, "N17", "vICMSMonoReten", 1, 15, 1, c.vICMSMonoReten, "Valor do ICMS com retenção");
            // The reduction and its reason form a pair that appears only if the percentage differs
            // from zero. The reason is required once the pair is written.
            if (c.pRedAdRem != 0) {
                Gerador.wCampo(tcDe2, "N17", "pRedAdRem", 1, 5, 1, c.pRedAdRem, "Percentual de redução do ad rem");
                Gerador.wCampo(tcStr, "N33b", "motRedAdRem", 1, 1, 1, MotRedAdRemToStr(c.motRedAdRem),
                               "Motivo da redução do ad rem");
            }
            break;
        case cst53:
            // In the deferred case only the quantity is required. The rate, the amount of the
            // operation, the deferral and the tax due are optional, so a fully deferred tax can go
            // out with few elements.
            Gerador.wCampo(tcDe4, "N15", "qBCMono", 1, 15, 1, c.qBCMono, "Quantidade tributada");
            Gerador.wCampo(tcDe4, "N15", "adRemICMS", 1, 5, 0, c.adRemICMS, "Alíquota ad rem do imposto");
            Gerador.wCampo(tcDe2, "N17", "vICMSMonoOp", 1, 15, 0, c.vICMSMonoOp, "Valor do ICMS da operação");
            Gerador.wCampo(tcDe4, "N17", "pDif", 1, 15, 0, c.pDif, "Percentual do diferimento");
            Gerador.wCampo(tcDe2, "N17", "vICMSMonoDif", 1, 15, 0, c.vICMSMonoDif, "Valor do ICMS diferido");
            Gerador.wCampo(tcDe2, "N17", "vICMSMono", 1, 15, 0, c.vICMSMono, "Valor do ICMS próprio devido");
            break;
        // The caller sends only the four single-phase codes here, so what remains for this branch
        // is 61, the tax collected earlier.
        default:  // cst61
            Gerador.wCampo(tcDe4, "N15", "qBCMonoRet", 1, 15, 1, c.qBCMonoRet, "Quantidade tributada retida");
            Gerador.wCampo(tcDe4, "N15", "adRemICMSRet", 1, 5, 1, c.adRemICMSRet, "Alíquota ad rem retida");
            Gerador.wCampo(tcDe2, "N17", "vICMSMonoRet", 1, 15, 1, c.vICMSMonoRet, "Valor do ICMS retido");
            break;
    }
    Gerador.wGrupo("/ICMS" + sufixo);
}

void TNFeW::GerarICMSCST(const TICMS& c) {
    // The group name is not always the code: 40, 41 and 50 share ICMS40, the two partition codes
    // share ICMSPart, and a repassed 60 is ICMSST from 4.00 on but ICMS60 before. The real code is
    // written in the CST field inside the group. A code outside the list gives a group named just
    // ICMS with origin and CST.
    std::string sufixo;
    switch (c.CST) {
        case cst00: sufixo = "00"; break;
        case cst10: sufixo = "10"; break;
        case cst20: sufixo = "20"; break;
        case cst30: sufixo = "30"; break;
        case cst40:
        case cst41:
        case cst50: sufixo = "40"; break;
        case cst51: sufixo = "51"; break;
        case cst60: sufixo = "60"; break;
        case cst70: sufixo = "70"; break;
        case cst80: sufixo = "80"; break;
        case cst81: sufixo = "81"; break;
        case cst90: sufixo = "90"; break;
        case cstPart10:
        case cstPart90: sufixo = "Part"; break;
        case cstRep41: sufixo = "ST"; break;
        case cstRep60: sufixo = Versao() >= 4.00 ? "ST" : "60"; break;
        default: sufixo.clear(); break;
    }
    const std::string id = "N" + CSTIcmsToIdGrupo(c.CST);
    Gerador.wGrupo("ICMS" + sufixo, id);
    Gerador.wCampo(tcStr, "N11", "orig", 1, 1, 1, OrigemMercadoriaToStr(c.orig), "Origem da mercadoria");
    Gerador.wCampo(tcStr, "N12", "CST", 2, 2, 1, CSTIcmsToStr(c.CST), kDescCST);
    const bool v4 = Versao() >= 4.00;
    // The local functions below hold one field or one block each, and the switch puts them in
    // order. That order is not the same everywhere: pRedBC comes before vBC in CST 20, 51 and 70,
    // but after it in CST 90.
    auto modBC = [&]() {
        Gerador.wCampo(tcStr, "N13", "modBC", 1, 1, 1, DeterminacaoBaseIcmsToStr(c.modBC),
                       "Modalidade de determinação da BC do ICMS");
    };
    auto vBC = [&]() { Gerador.wCampo(tcDe2, "N15", "vBC", 1, 15, 1, c.vBC, "Valor da BC do ICMS"); };
    auto pICMS = [&]() { wPercentual("N16", "pICMS", 1, c.pICMS, "Alíquota do imposto"); };
    auto vICMS = [&]() { Gerador.wCampo(tcDe2, "N17", "vICMS", 1, 15, 1, c.vICMS, "Valor do ICMS"); };
    auto pRedBC = [&](int occ) { wPercentual("N14", "pRedBC", occ, c.pRedBC, "Percentual da redução de BC"); };
    // Below 4.00 or without any amount above zero the poverty fund block is left out whole. CST 90
    // calls it with 0, which makes each of its fields optional.
    auto FCP = [&](int occ) {
        if (!v4 || !AlgumPositivo({c.vBCFCP, c.pFCP, c.vFCP})) return;
        Gerador.wCampo(tcDe2, "N17a", "vBCFCP", 1, 15, occ, c.vBCFCP, "Valor da BC do FCP");
        wPercentual("N17b", "pFCP", occ, c.pFCP, "Percentual do FCP");
        Gerador.wCampo(tcDe2, "N17c", "vFCP", 1, 15, occ, c.vFCP, "Valor do FCP");
    };
    auto partilha = [&]() {
        // Writes the share of the own operation and the state entitled to the substitution tax. A
        // filled state or a percentage other than zero brings both fields.
        if (Vazio(c.UFST) && c.pBCOp == 0) return;
        wPercentual("N25", "pBCOp", 1, c.pBCOp, "Percentual da BC da operação própria");
        Gerador.wCampo(tcStr, "N24", "UFST", 2, 2, 1, c.UFST, "UF para qual é devido o ICMS ST");
    };
    auto repasseST = [&]() {
        // Repass of a tax retained earlier, for fuel: the retained values, then those due to the
        // state of destination, which are required even if zero. The rate and the substitute's tax
        // become required through the 938 option; the effective values close the block under their
        // own rule.
        Gerador.wCampo(tcDe2, "N26", "vBCSTRet", 1, 15, 1, c.vBCSTRet, "Valor da BC do ICMS ST retido");
        if (v4) {
            wPercentual("N26a", "pST", F938() ? 1 : 0, c.pST, "Alíquota suportada pelo consumidor final");
            Gerador.wCampo(tcDe2, "N26b", "vICMSSubstituto", 1, 15, F938() ? 1 : 0, c.vICMSSubstituto,
                           "Valor do ICMS próprio do substituto");
        }
        Gerador.wCampo(tcDe2, "N27", "vICMSSTRet", 1, 15, 1, c.vICMSSTRet, "Valor do ICMS ST retido");
        if (AlgumPositivo({c.vBCFCPSTRet, c.pFCPSTRet, c.vFCPSTRet})) {
            Gerador.wCampo(tcDe2, "N27a", "vBCFCPSTRet", 1, 15, 0, c.vBCFCPSTRet,
                           "Valor da BC do FCP retido anteriormente");
            wPercentual("N27b", "pFCPSTRet", 0, c.pFCPSTRet, "Percentual do FCP retido anteriormente");
            Gerador.wCampo(tcDe2, "N27c", "vFCPSTRet", 1, 15, 0, c.vFCPSTRet, "Valor do FCP retido anteriormente");
        }
        Gerador.wCampo(tcDe2, "N31", "vBCSTDest", 1, 15, 1, c.vBCSTDest, "Valor da BC do ICMS ST da UF destino");
        Gerador.wCampo(tcDe2, "N32", "vICMSSTDest", 1, 15, 1, c.vICMSSTDest, "Valor do ICMS ST da UF destino");
        BlocoEFET(c);
    };
    switch (c.CST) {
        case cst00:
            modBC();
            vBC();
            pICMS();
            vICMS();
            // For CST 00 the fund has no base field, so the shared block cannot be used. A filled
            // vBCFCP alone does not bring the fields out.
            if (v4 && AlgumPositivo({c.pFCP, c.vFCP})) {
                wPercentual("N17b", "pFCP", 1, c.pFCP, "Percentual do FCP");
                Gerador.wCampo(tcDe2, "N17c", "vFCP", 1, 15, 1, c.vFCP, "Valor do FCP");
            }
            break;
        case cst10:
        case cstPart10:
            modBC();
            vBC();
            // The two codes share their main sequence. The partition form adds an optional
            // reduction before the rate and the share at the end, while plain 10 adds the fund
            // block and the relief of the substitution tax.
            if (c.CST == cstPart10)
                Gerador.wCampo(tcDe2, "N14", "pRedBC", 1, 5, 0, c.pRedBC, "Percentual da redução de BC");
            pICMS();
            vICMS();
            if (c.CST == cst10) FCP(1);
            BlocoST(c);
            BlocoFCPST(c);
            if (c.CST == cstPart10) partilha();
            if (c.CST == cst10) BlocoSTDESON(c);
            break;
        case cst20:
            modBC();
            pRedBC(1);
            vBC();
            pICMS();
            vICMS();
            FCP(1);
            BlocoDESON(c);
            break;
        case cst30:
            BlocoST(c);
            BlocoFCPST(c);
            BlocoDESON(c);
            break;
        case cst40:
        case cst41:
        case cst50:
            // The relief has its own fields only from 3.10 on. In older layouts vICMS carries the
            // amount and the reason follows it, so the model's vICMS has a different meaning there
            // for these exempt codes.
            if (Versao() >= 3.10 && c.vICMSDeson > 0) {
                Gerador.wCampo(tcDe2, "N13a", "vICMSDeson", 1, 15, 1, c.vICMSDeson, "Valor do ICMS desonerado");
                Gerador.wCampo(tcStr, "N13b", "motDesICMS", 1, 2, 1, MotivoDesoneracaoICMSToStr(c.motDesICMS),
                               "Motivo da desoneração do ICMS");
                if (v4)
                    Gerador.wCampo(tcStr, "N13c", "indDeduzDeson", 1, 1, 0, IndicadorExToStr(c.indDeduzDeson),
                                   "Indica se o valor do ICMS desonerado deduz do valor do item");
            }
            if (Versao() < 3.10) {
                Gerador.wCampo(tcDe2, "N17", "vICMS", 1, 15, 0, c.vICMS, "Valor do ICMS");
                if (c.vICMS > 0)
                    Gerador.wCampo(tcStr, "N28", "motDesICMS", 1, 1, 0, MotivoDesoneracaoICMSToStr(c.motDesICMS),
                                   "Motivo da desoneração do ICMS");
            }
            break;
        case cst51:
            // For deferral the base mode is written only if it was chosen. The amounts run from
            // the full tax to the tax due: with vICMSOp 180.00 and pDif 50, vICMSDif would be
            // 90.00 and vICMS 90.00. They are taken from the model as given; nothing is computed
            // here.
            if (c.modBC != dbiNenhum) modBC();
            pRedBC(1);
            Gerador.wCampo(tcStr, "N14a", "cBenefRBC", 8, 10, 0, c.cBenefRBC,
                           "Código de benefício fiscal da redução de BC");
            vBC();
            pICMS();
            Gerador.wCampo(tcDe2, "N16a", "vICMSOp", 1, 15, 1, c.vICMSOp, "Valor do ICMS da operação");
            wPercentual("N16b", "pDif", 1, c.pDif, "Percentual do diferimento");
            Gerador.wCampo(tcDe2, "N16c", "vICMSDif", 1, 15, 1, c.vICMSDif, "Valor do ICMS diferido");
            vICMS();
            FCP(1);
            // The deferred part of the fund has its own condition, apart from the fund block above
            // it. Its percentage and amount are required once any of the three is above zero; the
            // effective amount is optional.
            if (v4 && AlgumPositivo({c.pFCPDif, c.vFCPDif, c.vFCPEfet})) {
                wPercentual("N17d", "pFCPDif", 1, c.pFCPDif, "Percentual do diferimento do FCP");
                Gerador.wCampo(tcDe2, "N17e", "vFCPDif", 1, 15, 1, c.vFCPDif, "Valor do FCP diferido");
                Gerador.wCampo(tcDe2, "N17f", "vFCPEfet", 1, 15, 0, c.vFCPEfet, "Valor do FCP efetivo");
            }
            break;
        case cst60:
            // In the oldest layouts the retained tax used the tags of ordinary substitution, so
            // the values come from vBCST and vICMSST and not from the fields ending in Ret.
            if (Versao() < 2.00) {
                Gerador.wCampo(tcDe2, "N21", "vBCST", 1, 15, 1, c.vBCST, "Valor da BC do ICMS ST");
                Gerador.wCampo(tcDe2, "N23", "vICMSST", 1, 15, 1, c.vICMSST, "Valor do ICMS ST");
                break;
            }
            BlocoSTRet(c, "N26a");
            break;
        case cst70:
            modBC();
            pRedBC(1);
            vBC();
            pICMS();
            vICMS();
            FCP(1);
            BlocoST(c);
            BlocoFCPST(c);
            BlocoDESON(c, 3.00);
            BlocoSTDESON(c);
            break;
        case cst90:
        case cstPart90:
            // CST 90 covers any other situation, so its own tax and its substitution tax are each
            // written only if a base or an amount is above zero. Rates alone do not bring out
            // either part.
            if (AlgumPositivo({c.vBC, c.vICMS})) {
                modBC();
                vBC();
                pRedBC(0);
                pICMS();
                vICMS();
            }
            if (c.CST == cst90) FCP(0);
            if (AlgumPositivo({c.vBCST, c.vICMSST})) {
                Gerador.wCampo(tcStr, "N18", "modBCST", 1, 1, 1, DeterminacaoBaseIcmsSTToStr(c.modBCST),
                               "Modalidade de determinação da BC do ICMS ST");
                Gerador.wCampo(tcDe2, "N19", "pMVAST", 1, 5, 0, c.pMVAST,
                               "Percentual da margem de valor adicionado do ICMS ST");
                wPercentual("N20", "pRedBCST", 0, c.pRedBCST, "Percentual da redução de BC do ICMS ST");
                Gerador.wCampo(tcDe2, "N21", "vBCST", 1, 15, 1, c.vBCST, "Valor da BC do ICMS ST");
                wPercentual("N22", "pICMSST", 1, c.pICMSST, "Alíquota do imposto do ICMS ST");
                Gerador.wCampo(tcDe2, "N23", "vICMSST", 1, 15, 1, c.vICMSST, "Valor do ICMS ST");
            }
            BlocoFCPST(c, 0);
            if (c.CST == cst90) BlocoDESON(c);
            if (c.CST == cstPart90) partilha();
            if (c.CST == cst90) BlocoSTDESON(c);
            break;
        case cstRep41:
        case cstRep60:  // the same fields under either name
            repasseST();
            break;
        default: break;
    }
    Gerador.wGrupo("/ICMS" + sufixo);
}

void TNFeW::GerarICMSCSOSN(const TICMS& c) {
    // Group name and id come from lookup functions because several codes share one group. The code
    // itself is written in the CSOSN field below.
    std::string sufixo = CSOSNIcmsToGrupoICMSSN(c.CSOSN);
    std::string idGrupo = CSOSNIcmsToIdGrupo(c.CSOSN);
    Gerador.wGrupo("ICMSSN" + sufixo, "N" + idGrupo);
    // For these codes the origin is optional; for the others a missing origin raises an alert.
    const bool origOpcional =
        c.CSOSN == csosn102 || c.CSOSN == csosn103 || c.CSOSN == csosn300 || c.CSOSN == csosn400 || c.CSOSN == csosn900;
    Gerador.wCampo(tcStr, "N11", "orig", 1, 1, origOpcional ? 0 : 1, OrigemMercadoriaToStr(c.orig),
                   "Origem da mercadoria");
    Gerador.wCampo(tcStr, "N12a", "CSOSN", 3, 3, 1, CSOSNIcmsToStr(c.CSOSN),
                   "Código de situação da operação no Simples Nacional");
    // Rate and amount of the credit that the buyer may use. Codes 101 and 201 always write the
    // pair; code 900 does so only with a rate above zero.
    auto credito = [&]() {
        wPercentual("N29", "pCredSN", 1, c.pCredSN, "Alíquota aplicável de cálculo do crédito");
        Gerador.wCampo(tcDe2, "N30", "vCredICMSSN", 1, 15, 1, c.vCredICMSSN, "Valor de crédito do ICMS");
    };
    switch (c.CSOSN) {
        case csosn101: credito(); break;
        case csosn201:
            BlocoST(c);
            BlocoFCPST(c);
            credito();
            break;
        case csosn202:
        case csosn203:
            BlocoST(c);
            BlocoFCPST(c);
            break;
        case csosn500: BlocoSTRet(c, "N26.1"); break;
        case csosn900:
            if (AlgumPositivo({c.vBC, c.vICMS})) {
                Gerador.wCampo(tcStr, "N13", "modBC", 1, 1, 1, DeterminacaoBaseIcmsToStr(c.modBC),
                               "Modalidade de determinação da BC do ICMS");
                Gerador.wCampo(tcDe2, "N15", "vBC", 1, 15, 1, c.vBC, "Valor da BC do ICMS");
                wPercentual("N14", "pRedBC", 0, c.pRedBC, "Percentual da redução de BC");
                wPercentual("N16", "pICMS", 1, c.pICMS, "Alíquota do imposto");
                Gerador.wCampo(tcDe2, "N17", "vICMS", 1, 15, 1, c.vICMS, "Valor do ICMS");
            }
            if (AlgumPositivo({c.vBCST, c.vICMSST})) BlocoST(c);
            BlocoFCPST(c);
            if (c.pCredSN > 0) credito();
            break;
        // Codes 102, 103, 300 and 400 end up here: they have no amounts, so the group consists of
        // origin and code.
        default: break;
    }
    Gerador.wGrupo("/ICMSSN" + sufixo);
}

// ---- IPI, II, PIS, COFINS, ISSQN, ICMSUFDest, impostoDevol, obsItem -----------------------------

void TNFeW::GerarImpostoIPI(int i) {
    // IPI is written for model 55 only. The reference is not const because a missing
    // classification code is filled in below.
    if (!Modelo55()) return;
    TIPI& ipi = NFe.Det[i].Imposto.IPI;
    const bool tributado = ipi.CST == ipi00 || ipi.CST == ipi49 || ipi.CST == ipi50 || ipi.CST == ipi99;
    // A non-taxed situation reaches the XML only if the option asks for it; otherwise the item has
    // no IPI group.
    if (!tributado && !Opcoes.GerarTagIPIparaNaoTributado()) return;
    // Recognises an IPI nobody filled in: no classification, CST 00 and all numbers zero. The test
    // has to stand before the default of 999 is set, because after that the classification would
    // no longer be empty.
    if (ipi.cEnq.empty() && ipi.CST == ipi00 && ipi.vBC == 0 && ipi.qUnid == 0 && ipi.vUnid == 0 && ipi.pIPI == 0 &&
        ipi.vIPI == 0)
        return;
    if (Trim(ipi.cEnq).empty()) ipi.cEnq = "999";
    Gerador.wGrupo("IPI", "O01");
    if (Versao() < 4.00) Gerador.wCampo(tcStr, "O02", "clEnq", 1, 5, 0, ipi.clEnq, "Classe de enquadramento do IPI");
    Gerador.wCampo(tcStr, "O03", "CNPJProd", 14, 14, 0, ipi.CNPJProd, "CNPJ do produtor da mercadoria");
    Gerador.wCampo(tcStr, "O04", "cSelo", 1, 60, 0, ipi.cSelo, "Código do selo de controle IPI");
    Gerador.wCampo(tcInt, "O05", "qSelo", 1, 12, 0, ipi.qSelo, "Quantidade de selo de controle");
    Gerador.wCampo(tcStr, "O06", "cEnq", 3, 3, 1, ipi.cEnq, "Código de enquadramento legal do IPI");
    if (!tributado) {
        Gerador.wGrupo("IPINT", "O08");
        Gerador.wCampo(tcStr, "O09", "CST", 2, 2, 1, CstIpiToStr(ipi.CST), kDescCST);
        Gerador.wGrupo("/IPINT");
    } else {
        Gerador.wGrupo("IPITrib", "O07");
        // Percentage and quantity forms exclude each other, and a mixture is reported but not
        // refused. The quantity form then wins: with vBC 100, pIPI 5, qUnid 10 and vUnid 0.5 the
        // alert is raised and only qUnid, vUnid and the amount are written.
        if (ipi.pIPI + ipi.vBC > 0 && ipi.vUnid + ipi.qUnid > 0)
            Gerador.wAlerta("O07", "IPITrib", "IPI Tributável",
                            "As TAG <vBC> e <pIPI> não podem ser informadas em conjunto com as TAG <qUnid> e <vUnid>");
        Gerador.wCampo(tcStr, "O09", "CST", 2, 2, 1, CstIpiToStr(ipi.CST), kDescCST);
        if (ipi.vUnid + ipi.qUnid <= 0) {
            Gerador.wCampo(tcDe2, "O10", "vBC", 1, 15, 1, ipi.vBC, "Valor da BC do IPI");
            wPercentual("O13", "pIPI", 1, ipi.pIPI, "Alíquota do IPI");
        } else {
            Gerador.wCampo(tcDe4, "O11", "qUnid", 1, 16, 1, ipi.qUnid, "Quantidade total na unidade padrão");
            Gerador.wCampo(tcDe4, "O12", "vUnid", 1, 15, 1, ipi.vUnid, "Valor por unidade tributável");
        }
        Gerador.wCampo(tcDe2, "O14", "vIPI", 1, 15, 1, ipi.vIPI, "Valor do IPI");
        Gerador.wGrupo("/IPITrib");
    }
    Gerador.wGrupo("/IPI");
}

void TNFeW::GerarImpostoII(int i) {
    const TDetCollectionItem& d = NFe.Det[i];
    const TII& ii = d.Imposto.II;
    // A CFOP beginning with 3 marks an entry from abroad, and for it the group is written even
    // when every amount is zero. For other operations an amount above zero is needed.
    if (!AlgumPositivo({ii.vBc, ii.vDespAdu, ii.vII, ii.vIOF}) && !Trim(d.Prod.CFOP).starts_with("3")) return;
    Gerador.wGrupo("II", "P01");
    Gerador.wCampo(tcDe2, "P02", "vBC", 1, 15, 1, ii.vBc, "Valor da BC do imposto de importação");
    Gerador.wCampo(tcDe2, "P03", "vDespAdu", 1, 15, 1, ii.vDespAdu, "Valor das despesas aduaneiras");
    Gerador.wCampo(tcDe2, "P04", "vII", 1, 15, 1, ii.vII, "Valor do imposto de importação");
    Gerador.wCampo(tcDe2, "P04", "vIOF", 1, 15, 1, ii.vIOF, "Valor do IOF");
    Gerador.wGrupo("/II");
}

namespace {

// PIS and COFINS share one shape: the rate form, the quantity form, the non-taxed form and the
// other-operations form, which takes the quantity form when both are filled (after an alert).
struct TContribuicao {
    // Objects of this type are filled by position in GerarImpostoPIS and GerarImpostoCOFINS, so
    // the order of the members is part of the contract: exchanging two doubles would compile and
    // swap amounts in the XML.
    const char* grupo;          // "PIS" / "COFINS"
    const char* idGrupo;        // "Q01" / "S01"
    const char* ids[7];         // sub-groups Aliq, Qtde, NT, Outr; then CST, vBC, the rate
    const char* idsValores[3];  // qBCProd, vAliqProd, the amount
    const char* tagAliquota;    // "pPIS" / "pCOFINS"
    const char* tagValor;       // "vPIS" / "vCOFINS"
    const char* descricaoOutr;
    bool semGrupoNFCe;  // an NFC-e leaves the group out (no amounts and an ordinary CST)
    std::string CST;
    // The values index both the suffix table and the first four ids, so rate, quantity, non-taxed
    // and other must keep this order in all three places.
    enum Forma { fAliq, fQtde, fNT, fOutr } forma;
    double vBC, aliquota, valor, qBCProd, vAliqProd;
};

void GerarContribuicao(TGerador& g, TpcnTipoCampo tipoP, int maxP, bool modelo55, const TContribuicao& c) {
    // Model 55 always has the group. In other models it is dropped if the caller found no amounts
    // and a CST that does not need the group on its own.
    if (!modelo55 && c.semGrupoNFCe) return;
    const std::string grupo = c.grupo;
    static constexpr const char* kSufixos[] = {"Aliq", "Qtde", "NT", "Outr"};
    const std::string sub = grupo + kSufixos[c.forma];
    g.wGrupo(grupo, c.idGrupo);
    g.wGrupo(sub, c.ids[c.forma]);
    // The sum tells whether the quantity form was used. It decides the content of the
    // other-operations group, where both forms are possible; the rate group ignores it.
    const bool quantidade = c.vAliqProd + c.qBCProd > 0;
    if (c.forma == TContribuicao::fOutr && c.aliquota + c.vBC > 0 && quantidade)
        g.wAlerta(c.ids[3], sub, c.descricaoOutr,
                  "As TAG <vBC> e <" + std::string(c.tagAliquota) +
                      "> não podem ser informadas em conjunto com as TAG <qBCProd> e <vAliqProd>");
    g.wCampo(tcStr, c.ids[4], "CST", 2, 2, 1, c.CST, kDescCST);
    if (c.forma != TContribuicao::fNT) {
        // A quantity CST always writes quantity and unit amount, even if they are zero. In the
        // other-operations group they win over base and rate as soon as one is filled, which is
        // also what happens after the alert about a mixture.
        if (c.forma == TContribuicao::fQtde || (c.forma == TContribuicao::fOutr && quantidade)) {
            g.wCampo(tcDe4, c.idsValores[0], "qBCProd", 1, 16, 1, c.qBCProd, "Quantidade vendida");
            g.wCampo(tcDe4, c.idsValores[1], "vAliqProd", 1, 15, 1, c.vAliqProd, "Alíquota em reais");
        } else {
            g.wCampo(tcDe2, c.ids[5], "vBC", 1, 15, 1, c.vBC, "Valor da base de cálculo");
            g.wCampo(tipoP, c.ids[6], c.tagAliquota, 1, maxP, 1, c.aliquota, "Alíquota em percentual");
        }
        g.wCampo(tcDe2, c.idsValores[2], c.tagValor, 1, 15, 1, c.valor, "Valor");
    }
    g.wGrupo("/" + sub);
    g.wGrupo("/" + grupo);
}

// PIS-ST and COFINS-ST: one group per form filled, two when both are (after an alert).
struct TContribuicaoST {
    // Filled by position like TContribuicao, but with a different order of the amounts: here the
    // total comes last, after both pairs. The ids follow the order of the fields in the group.
    const char* grupo;   // "PISST" / "COFINSST"
    const char* ids[7];  // group, vBC, rate, qBCProd, vAliqProd, amount, indicator
    const char* tagAliquota;
    const char* tagValor;
    const char* tagIndicador;
    const char* descricao;
    double vBC, aliquota, qBCProd, vAliqProd, valor;
    std::string indicador;  // empty when not set
};

void GerarContribuicaoST(TGerador& g, TpcnTipoCampo tipoP, int maxP, bool v4, const TContribuicaoST& c) {
    // No amount above zero means no group. An amount of tax alone passes this test but selects
    // neither form below, so nothing is written for it either.
    if (!AlgumPositivo({c.vBC, c.aliquota, c.qBCProd, c.vAliqProd, c.valor})) return;
    const bool porValor = c.aliquota + c.vBC > 0, porQuantidade = c.vAliqProd + c.qBCProd > 0;
    if (porValor && porQuantidade)
        g.wAlerta(c.ids[0], c.grupo, c.descricao,
                  "As TAG <vBC> e <" + std::string(c.tagAliquota) +
                      "> não podem ser informadas em conjunto com as TAG <qBCProd> e <vAliqProd>");
    // Closes a group the same way for either form. When both forms are filled it runs twice, and
    // each group carries the same total and indicator. The indicator exists from 4.00 on and only
    // if the caller passed a text.
    auto fechar = [&]() {
        g.wCampo(tcDe2, c.ids[5], c.tagValor, 1, 15, 1, c.valor, "Valor");
        if (v4 && !c.indicador.empty())
            g.wCampo(tcStr, c.ids[6], c.tagIndicador, 1, 1, 1, c.indicador, "Indica se compõe o valor total da NF-e");
        g.wGrupo("/" + std::string(c.grupo));
    };
    if (porValor) {
        g.wGrupo(c.grupo, c.ids[0]);
        g.wCampo(tcDe2, c.ids[1], "vBC", 1, 15, 1, c.vBC, "Valor da base de cálculo");
        g.wCampo(tipoP, c.ids[2], c.tagAliquota, 1, maxP, 1, c.aliquota, "Alíquota em percentual");
        fechar();
    }
    if (porQuantidade) {
        g.wGrupo(c.grupo, c.ids[0]);
        g.wCampo(tcDe4, c.ids[3], "qBCProd", 1, 16, 1, c.qBCProd, "Quantidade vendida");
        g.wCampo(tcDe4, c.ids[4], "vAliqProd", 1, 15, 1, c.vAliqProd, "Alíquota em reais");
        fechar();
    }
}

template <class CST>
TContribuicao::Forma FormaPorCST(CST cst, CST c01, CST c02, CST c03, CST c04, CST c09) {
    // Maps the code to the shape of the group: 01 and 02 to the rate, 03 to the quantity, 04 to 09
    // to non-taxed, all others, such as 49, to other operations. The range test relies on the
    // enumeration listing 04 to 09 without foreign values between them.
    if (cst == c01 || cst == c02) return TContribuicao::fAliq;
    if (cst == c03) return TContribuicao::fQtde;
    if (cst >= c04 && cst <= c09) return TContribuicao::fNT;
    return TContribuicao::fOutr;
}

}  // namespace

void TNFeW::GerarImpostoPIS(int i) {
    const TPIS& p = NFe.Det[i].Imposto.PIS;
    // These codes state something even without amounts, so an NFC-e keeps the group for them. An
    // NFC-e item with CST 01 and only zeros has no PIS group, whereas the same item in model 55
    // has one with zeros.
    const bool sempre = (p.CST >= pis04 && p.CST <= pis09) || p.CST == pis49 || p.CST == pis99;
    const bool semValores = p.vBC == 0 && p.pPIS == 0 && p.vPIS == 0 && p.qBCProd == 0 && p.vAliqProd == 0;
    GerarContribuicao(Gerador, FormatoValor4ou2, FUsar_tcDe4 ? 7 : 5, Modelo55(),
                      {"PIS",
                       "Q01",
                       {"Q02", "Q03", "Q04", "Q05", "Q06", "Q07", "Q08"},
                       {"Q10", "Q11", "Q09"},
                       "pPIS",
                       "vPIS",
                       "Grupo PIS outras operações",
                       semValores && !sempre,
                       CstPisToStr(p.CST),
                       FormaPorCST(p.CST, pis01, pis02, pis03, pis04, pis09),
                       p.vBC,
                       p.pPIS,
                       p.vPIS,
                       p.qBCProd,
                       p.vAliqProd});
}

void TNFeW::GerarImpostoPISST(int i) {
    // Collects the fields for the shared writer. An indicator that was not chosen is passed as an
    // empty text, which makes the writer leave the element out.
    const TPISST& p = NFe.Det[i].Imposto.PISST;
    GerarContribuicaoST(Gerador, FormatoValor4ou2, FUsar_tcDe4 ? 7 : 5, Versao() >= 4.00,
                        {"PISST",
                         {"R01", "R02", "R03", "R04", "R05", "R06", "R07"},
                         "pPIS",
                         "vPIS",
                         "indSomaPISST",
                         "Grupo PIS Substituição Tributária",
                         p.vBc,
                         p.pPis,
                         p.qBCProd,
                         p.vAliqProd,
                         p.vPIS,
                         p.indSomaPISST == ispNenhum ? std::string() : IndSomaPISSTToStr(p.indSomaPISST)});
}

void TNFeW::GerarImpostoCOFINS(int i) {
    const TCOFINS& p = NFe.Det[i].Imposto.COFINS;
    // Same rule as for PIS with the COFINS codes. The ids are not parallel, though: in COFINS the
    // total has the last id, S11, while in PIS it has Q09, the lowest of the three, so the lists
    // cannot be derived from one another.
    const bool sempre = (p.CST >= cof04 && p.CST <= cof09) || p.CST == cof49 || p.CST == cof99;
    const bool semValores = p.vBC == 0 && p.pCOFINS == 0 && p.vCOFINS == 0 && p.qBCProd == 0 && p.vAliqProd == 0;
    GerarContribuicao(Gerador, FormatoValor4ou2, FUsar_tcDe4 ? 7 : 5, Modelo55(),
                      {"COFINS",
                       "S01",
                       {"S02", "S03", "S04", "S05", "S06", "S07", "S08"},
                       {"S09", "S10", "S11"},
                       "pCOFINS",
                       "vCOFINS",
                       "Grupo COFINS outras operações",
                       semValores && !sempre,
                       CstCofinsToStr(p.CST),
                       FormaPorCST(p.CST, cof01, cof02, cof03, cof04, cof09),
                       p.vBC,
                       p.pCOFINS,
                       p.vCOFINS,
                       p.qBCProd,
                       p.vAliqProd});
}

void TNFeW::GerarImpostoCOFINSST(int i) {
    // Mirrors GerarImpostoPISST with its own ids, tags and indicator; the shape and the conditions
    // are in GerarContribuicaoST.
    const TCOFINSST& p = NFe.Det[i].Imposto.COFINSST;
    GerarContribuicaoST(Gerador, FormatoValor4ou2, FUsar_tcDe4 ? 7 : 5, Versao() >= 4.00,
                        {"COFINSST",
                         {"T01", "T02", "T03", "T04", "T05", "T06", "T07"},
                         "pCOFINS",
                         "vCOFINS",
                         "indSomaCOFINSST",
                         "Grupo de COFINS Substituição Tributária",
                         p.vBC,
                         p.pCOFINS,
                         p.qBCProd,
                         p.vAliqProd,
                         p.vCOFINS,
                         p.indSomaCOFINSST == iscNenhum ? std::string() : IndSomaCOFINSSTToStr(p.indSomaCOFINSST)});
}

void TNFeW::GerarImpostoISSQN(int i) {
    const TISSQN& s = NFe.Det[i].Imposto.ISSQN;
    // An item counted as a service still gets no ISSQN group if amounts, municipality and service
    // code are all missing.
    if (!(s.vBC > 0 || s.vAliq > 0 || s.vISSQN > 0 || s.cMunFG > 0 || !s.cListServ.empty())) return;
    Gerador.wGrupo("ISSQN", "U01");
    Gerador.wCampo(tcDe2, "U02", "vBC", 1, 15, 1, s.vBC, "Valor da BC do ISSQN");
    wPercentual("U03", "vAliq", 1, s.vAliq, "Alíquota do ISSQN");
    Gerador.wCampo(tcDe2, "U04", "vISSQN", 1, 15, 1, s.vISSQN, "Valor do ISSQN");
    Gerador.wCampo(tcInt, "U05", "cMunFG", 7, 7, 1, s.cMunFG, "Código do Município FG");
    if (!ValidarCodigoMunicipio(s.cMunFG)) Gerador.wAlerta("U05", "cMunFG", "Código do Município FG", kMsgInvalido);
    // The service code has 5 characters with a point from 3.10 on, as in 14.01, and 3 or 4 without
    // one before.
    if (Versao() >= 3.10)
        Gerador.wCampo(tcStr, "U06", "cListServ", 5, 5, 1, s.cListServ, "Lista Prestação de Serviços");
    else
        Gerador.wCampo(tcStr, "U06", "cListServ", 3, 4, 1, s.cListServ, "Lista Prestação de Serviços");
    if (Opcoes.ValidarListaServicos() && !s.cListServ.empty()) {
        // The table is searched by number, so the point at position 3 is skipped: from "14.01" the
        // pieces "14" and "01" give 1401, and "07.02" gives 702 because the leading zero has no
        // weight. Older layouts already store digits only.
        const std::string digitos =
            Versao() >= 3.10 ? Trecho(s.cListServ, 1, 2) + Trecho(s.cListServ, 4, 2) : s.cListServ;
        if (!ValidarCListServ(int(NumeroDoTexto(digitos))))
            Gerador.wAlerta("U06", "cListServ", "Lista Prestação de Serviços", kMsgInvalido);
    }
    if (Versao() >= 2.00 && Versao() < 3.00)
        Gerador.wCampo(tcStr, "U07", "cSitTrib", 1, 1, 1, ISSQNcSitTribToStr(s.cSitTrib),
                       "Código de tributação do ISSQN");
    // The deductions and withholdings are optional, while the enforceability and incentive
    // indicators are required in these layouts. The id U07 is used here for the deduction and
    // above for the situation code; the version conditions keep them apart.
    if (Versao() >= 3.10) {
        Gerador.wCampo(tcDe2, "U07", "vDeducao", 1, 15, 0, s.vDeducao, "Valor dedução para redução da BC");
        Gerador.wCampo(tcDe2, "U08", "vOutro", 1, 15, 0, s.vOutro, "Valor outras retenções");
        Gerador.wCampo(tcDe2, "U09", "vDescIncond", 1, 15, 0, s.vDescIncond, "Valor desconto incondicionado");
        Gerador.wCampo(tcDe2, "U10", "vDescCond", 1, 15, 0, s.vDescCond, "Valor desconto condicionado");
        Gerador.wCampo(tcDe2, "U12", "vISSRet", 1, 15, 0, s.vISSRet, "Valor retenção ISS");
        Gerador.wCampo(tcStr, "U13", "indISS", 1, 1, 1, IndISSToStr(s.indISS), "Indicador da exigibilidade do ISS");
        Gerador.wCampo(tcStr, "U14", "cServico", 1, 20, 0, s.cServico, "Código do serviço prestado no município");
        Gerador.wCampo(tcInt, "U15", "cMun", 1, 7, 0, s.cMun, "Código do município de incidência");
        Gerador.wCampo(tcInt, "U16", "cPais", 1, 4, 0, s.cPais, "Código do país");
        Gerador.wCampo(tcStr, "U17", "nProcesso", 1, 30, 0, s.nProcesso, "Número do processo de suspensão");
        Gerador.wCampo(tcStr, "U18", "indIncentivo", 1, 1, 1, IndIncentivoToStr(s.indIncentivo),
                       "Indicador de incentivo fiscal");
    }
    Gerador.wGrupo("/ISSQN");
}

void TNFeW::GerarICMSUFDest(int i) {
    // Called only if the partition percentage is above zero, so every field is required once the
    // group exists. The interstate rate always has two decimals, unlike the other percentages,
    // which follow the format of the layout.
    const TICMSUFDest& u = NFe.Det[i].Imposto.ICMSUFDest;
    Gerador.wGrupo("ICMSUFDest", "NA01");
    Gerador.wCampo(tcDe2, "NA03", "vBCUFDest", 1, 15, 1, u.vBCUFDest, "Valor da BC do ICMS na UF de destino");
    if (Versao() >= 4.00)
        Gerador.wCampo(tcDe2, "NA04", "vBCFCPUFDest", 1, 15, 1, u.vBCFCPUFDest, "Valor da BC do FCP na UF de destino");
    wPercentual("NA05", "pFCPUFDest", 1, u.pFCPUFDest, "Percentual do FCP na UF de destino");
    wPercentual("NA07", "pICMSUFDest", 1, u.pICMSUFDest, "Alíquota interna da UF de destino");
    Gerador.wCampo(tcDe2, "NA09", "pICMSInter", 1, 5, 1, u.pICMSInter, "Alíquota interestadual");
    wPercentual("NA11", "pICMSInterPart", 1, u.pICMSInterPart, "Percentual provisório de partilha");
    Gerador.wCampo(tcDe2, "NA13", "vFCPUFDest", 1, 15, 1, u.vFCPUFDest, "Valor do FCP da UF de destino");
    Gerador.wCampo(tcDe2, "NA15", "vICMSUFDest", 1, 15, 1, u.vICMSUFDest, "Valor do ICMS da UF de destino");
    Gerador.wCampo(tcDe2, "NA17", "vICMSUFRemet", 1, 15, 1, u.vICMSUFRemet, "Valor do ICMS da UF do remetente");
    Gerador.wGrupo("/ICMSUFDest");
}

void TNFeW::GerarImpostoDevol(int i) {
    const TDetCollectionItem& d = NFe.Det[i];
    // The returned IPI has a group of its own inside this one, with the same tag as the ordinary
    // IPI but another id. Both levels are always written together.
    Gerador.wGrupo("impostoDevol", "U50");
    Gerador.wCampo(tcDe2, "U51", "pDevol", 1, 5, 1, d.pDevol, "Percentual da mercadoria devolvida");
    Gerador.wGrupo("IPI", "U60");
    Gerador.wCampo(tcDe2, "U61", "vIPIDevol", 1, 15, 1, d.vIPIDevol, "Valor do IPI devolvido");
    Gerador.wGrupo("/IPI");
    Gerador.wGrupo("/impostoDevol");
}

namespace {

// An observation group carrying its field name as the xCampo attribute.
void GerarObservacao(TGerador& g, const std::string& grupo, const std::string& idGrupo, const std::string& idCampo,
                     const std::string& idTexto, const std::string& xCampo, const std::string& xTexto) {
    // The name is an attribute and does not pass through wCampo, so it is escaped here and its
    // limits are checked by hand. The length counts characters rather than bytes: "Observação" has
    // 10 characters but takes 12 bytes in UTF-8.
    g.wGrupo(grupo + " xCampo=\"" + Atributo(xCampo) + "\"", idGrupo);
    const std::string campo = Trim(xCampo);
    if (Utf8Length(campo) > 20)
        g.wAlerta(idCampo, "xCampo", "Identificação do Campo", kMsgMaior);
    else if (campo.empty())
        g.wAlerta(idCampo, "xCampo", "Identificação do Campo", kMsgVazio);
    g.wCampo(tcStr, idTexto, "xTexto", 1, 60, 1, xTexto, "Conteúdo do Campo");
    g.wGrupo("/" + grupo);
}

}  // namespace

void TNFeW::GerarObsItem(int i) {
    const TDetCollectionItem& d = NFe.Det[i];
    // An observation counts as present by its text. A field name without a text is passed over,
    // and a text without a name is written with an alert.
    if (d.obsCont.xTexto.empty() && d.obsFisco.xTexto.empty()) return;
    Gerador.wGrupo("obsItem", "VA01");
    if (!d.obsCont.xTexto.empty())
        GerarObservacao(Gerador, "obsCont", "VA02", "VA03", "VA04", d.obsCont.xCampo, d.obsCont.xTexto);
    if (!d.obsFisco.xTexto.empty())
        GerarObservacao(Gerador, "obsFisco", "VA05", "VA06", "VA07", d.obsFisco.xCampo, d.obsFisco.xTexto);
    Gerador.wGrupo("/obsItem");
}

// ---- total, transp, cobr ------------------------------------------------------------------------

void TNFeW::GerarTotal() {
    Gerador.wGrupo("total", "W01");
    GerarICMSTot();
    GerarISSQNtot();
    GerarRetTrib();
    Gerador.wGrupo("/total");
}

void TNFeW::GerarICMSTot() {
    const TICMSTot& t = NFe.Total.ICMSTot;
    const bool v310 = Versao() >= 3.10, v4 = Versao() >= 4.00;
    // Every total has the same format and size, so only id, tag, occurrences and value vary.
    // Occurrences of 1 mark totals the layout demands even if zero; 0 marks those that may be left
    // out.
    auto campo = [&](const char* id, const char* tag, int occ, double v, const char* desc) {
        Gerador.wCampo(tcDe2, id, tag, 1, 15, occ, v, desc);
    };
    Gerador.wGrupo("ICMSTot", "W02");
    campo("W03", "vBC", 1, t.vBC, "Base de Cálculo do ICMS");
    campo("W04", "vICMS", 1, t.vICMS, "Valor Total do ICMS");
    if (v310) {
        campo("W04a", "vICMSDeson", 1, t.vICMSDeson, "Valor Total do ICMS desonerado");
        campo("W04c", "vFCPUFDest", 0, t.vFCPUFDest, "Valor total do FCP da UF de destino");
        campo("W04e", "vICMSUFDest", 0, t.vICMSUFDest, "Valor total do ICMS da UF de destino");
        campo("W04g", "vICMSUFRemet", 0, t.vICMSUFRemet, "Valor total do ICMS da UF do remetente");
    }
    if (v4) campo("W04h", "vFCP", 1, t.vFCP, "Valor Total do FCP");
    campo("W05", "vBCST", 1, t.vBCST, "Base de Cálculo do ICMS ST");
    campo("W06", "vST", 1, t.vST, "Valor Total do ICMS ST");
    // Totals added by a later layout stand between older ones, not at the end, because the
    // elements must keep their sequence. The single-phase totals in this block are optional, the
    // two of the fund are required.
    if (v4) {
        campo("W06a", "vFCPST", 1, t.vFCPST, "Valor Total do FCP retido por ST");
        campo("W06b", "vFCPSTRet", 1, t.vFCPSTRet, "Valor Total do FCP retido anteriormente por ST");
        campo("W06b1", "qBCMono", 0, t.qBCMono, "Quantidade tributada do ICMS monofásico próprio");
        campo("W06c", "vICMSMono", 0, t.vICMSMono, "Valor total do ICMS monofásico próprio");
        campo("W06c1", "qBCMonoReten", 0, t.qBCMonoReten, "Quantidade tributada do ICMS monofásico com retenção");
        campo("W06d", "vICMSMonoReten", 0, t.vICMSMonoReten, "Valor total do ICMS monofásico com retenção");
        campo("W06d1", "qBCMonoRet", 0, t.qBCMonoRet, "Quantidade tributada do ICMS monofásico retido");
        campo("W06e", "vICMSMonoRet", 0, t.vICMSMonoRet, "Valor total do ICMS monofásico retido");
    }
    campo("W07", "vProd", 1, t.vProd, "Valor Total dos produtos e serviços");
    campo("W08", "vFrete", 1, t.vFrete, "Valor Total do Frete");
    campo("W09", "vSeg", 1, t.vSeg, "Valor Total do Seguro");
    campo("W10", "vDesc", 1, t.vDesc, "Valor Total do Desconto");
    campo("W11", "vII", 1, t.vII, "Valor Total do II");
    campo("W12", "vIPI", 1, t.vIPI, "Valor Total do IPI");
    if (v4) campo("W12a", "vIPIDevol", 1, t.vIPIDevol, "Valor Total do IPI devolvido");
    campo("W13", "vPIS", 1, t.vPIS, "Valor do PIS");
    campo("W14", "vCOFINS", 1, t.vCOFINS, "Valor da COFINS");
    campo("W15", "vOutro", 1, t.vOutro, "Outras Despesas acessórias");
    campo("W16", "vNF", 1, t.vNF, "Valor Total do DF-e");
    campo("W16a", "vTotTrib", 0, t.vTotTrib, "Valor aproximado total de tributos");
    Gerador.wGrupo("/ICMSTot");
}

void TNFeW::GerarISSQNtot() {
    const TISSQNtot& t = NFe.Total.ISSQNtot;
    // Only the five main totals decide on the group. Deductions, discounts or withheld tax alone
    // do not bring it out, but from 3.10 on they are written with it, together with the required
    // date of the service.
    if (!AlgumPositivo({t.vServ, t.vBC, t.vISS, t.vPIS, t.vCOFINS})) return;
    Gerador.wGrupo("ISSQNtot", "W17");
    Gerador.wCampo(tcDe2, "W18", "vServ", 1, 15, 0, t.vServ, "Valor total dos serviços");
    Gerador.wCampo(tcDe2, "W19", "vBC", 1, 15, 0, t.vBC, "Base de cálculo do ISS");
    Gerador.wCampo(tcDe2, "W20", "vISS", 1, 15, 0, t.vISS, "Valor total do ISS");
    Gerador.wCampo(tcDe2, "W21", "vPIS", 1, 15, 0, t.vPIS, "Valor do PIS sobre serviços");
    Gerador.wCampo(tcDe2, "W22", "vCOFINS", 1, 15, 0, t.vCOFINS, "Valor da COFINS sobre serviços");
    if (Versao() >= 3.10) {
        Gerador.wCampo(tcDat, "W22a", "dCompet", 10, 10, 1, t.dCompet, "Data da prestação do serviço");
        Gerador.wCampo(tcDe2, "W22b", "vDeducao", 1, 15, 0, t.vDeducao, "Valor total dedução");
        Gerador.wCampo(tcDe2, "W22c", "vOutro", 1, 15, 0, t.vOutro, "Valor total outras retenções");
        Gerador.wCampo(tcDe2, "W22d", "vDescIncond", 1, 15, 0, t.vDescIncond, "Valor total desconto incondicionado");
        Gerador.wCampo(tcDe2, "W22e", "vDescCond", 1, 15, 0, t.vDescCond, "Valor total desconto condicionado");
        Gerador.wCampo(tcDe2, "W22f", "vISSRet", 1, 15, 0, t.vISSRet, "Valor total retenção ISS");
        if (t.cRegTrib != RTISSNenhum)
            Gerador.wCampo(tcStr, "W22g", "cRegTrib", 1, 1, 0, RegTribISSQNToStr(t.cRegTrib),
                           "Código do regime especial de tributação");
    }
    Gerador.wGrupo("/ISSQNtot");
}

void TNFeW::GerarRetTrib() {
    const TretTrib& r = NFe.Total.retTrib;
    // Any withheld amount or base above zero opens the group, and inside it every field is
    // optional, so only what was filled appears.
    if (!AlgumPositivo({r.vRetPIS, r.vRetCOFINS, r.vRetCSLL, r.vBCIRRF, r.vIRRF, r.vBCRetPrev, r.vRetPrev})) return;
    Gerador.wGrupo("retTrib", "W23");
    Gerador.wCampo(tcDe2, "W24", "vRetPIS", 1, 15, 0, r.vRetPIS, "Valor retido de PIS");
    Gerador.wCampo(tcDe2, "W25", "vRetCOFINS", 1, 15, 0, r.vRetCOFINS, "Valor retido de COFINS");
    Gerador.wCampo(tcDe2, "W26", "vRetCSLL", 1, 15, 0, r.vRetCSLL, "Valor retido de CSLL");
    Gerador.wCampo(tcDe2, "W27", "vBCIRRF", 1, 15, 0, r.vBCIRRF, "Base de cálculo do IRRF");
    Gerador.wCampo(tcDe2, "W28", "vIRRF", 1, 15, 0, r.vIRRF, "Valor retido do IRRF");
    Gerador.wCampo(tcDe2, "W29", "vBCRetPrev", 1, 15, 0, r.vBCRetPrev, "Base de cálculo da retenção previdenciária");
    Gerador.wCampo(tcDe2, "W30", "vRetPrev", 1, 15, 0, r.vRetPrev, "Valor da retenção previdenciária");
    Gerador.wGrupo("/retTrib");
}

void TNFeW::GerarTransp() {
    // The transport group is always present, since the freight mode is required even when nothing
    // is shipped. Its parts decide for themselves whether they have content.
    Gerador.wGrupo("transp", "X01");
    Gerador.wCampo(tcStr, "X02", "modFrete", 1, 1, 1, ModalidadeFreteToStr(NFe.Transp.modFrete), "Modalidade do frete");
    GerarTransporta();
    GerarRetTransp();
    GerarVeicTransp();
    GerarReboque();
    Gerador.wCampo(tcStr, "X25a", "vagao", 1, 20, 0, NFe.Transp.vagao, "Identificação do vagão");
    Gerador.wCampo(tcStr, "X25b", "balsa", 1, 20, 0, NFe.Transp.balsa, "Identificação da balsa");
    GerarVol();
    Gerador.wGrupo("/transp");
}

void TNFeW::GerarTransporta() {
    const TTransporta& t = NFe.Transp.Transporta;
    // A single filled field is enough to describe the carrier. The document number is then written
    // only if present, so a carrier known by name alone raises no alert about a missing number.
    if (Vazio(t.CNPJCPF) && Vazio(t.xNome) && Vazio(t.IE) && Vazio(t.xEnder) && Vazio(t.xMun) && Vazio(t.UF)) return;
    Gerador.wGrupo("transporta", "X03");
    if (!t.CNPJCPF.empty()) Gerador.wCampoCNPJCPF("X04", "X05", t.CNPJCPF, true, true);
    Gerador.wCampo(tcStr, "X06", "xNome", 1, 60, 0, t.xNome, "Razão social ou nome");
    Gerador.wCampo(tcStr, "X07", "IE", 2, 14, 0, IEParaXML(t.IE), "Inscrição Estadual");
    // The number is checked against the carrier's own state, as stored. The check looks at the raw
    // text, while the field above shows it reduced to digits.
    if (Opcoes.ValidarInscricoes() && !t.IE.empty() && !ValidarIE(t.IE, t.UF))
        Gerador.wAlerta("X07", "IE", "Inscrição Estadual", kMsgInvalido);
    Gerador.wCampo(tcStr, "X08", "xEnder", 1, 60, 0, t.xEnder, "Endereço completo");
    Gerador.wCampo(tcStr, "X09", "xMun", 1, 60, 0, t.xMun, "Nome do município");
    if (!t.UF.empty()) {
        Gerador.wCampo(tcStr, "X10", "UF", 1, 2, 0, t.UF, "Sigla da UF");
        if (!ValidarUF(t.UF)) Gerador.wAlerta("X10", "UF", "Sigla da UF", kMsgInvalido);
    }
    Gerador.wGrupo("/transporta");
}

void TNFeW::GerarRetTransp() {
    const TretTransp& r = NFe.Transp.retTransp;
    // Besides the amounts, a CFOP or a municipality alone opens the group. All fields are required
    // inside it, so a partly filled withholding shows up in the alerts.
    if (!AlgumPositivo({r.vServ, r.vBCRet, r.pICMSRet, r.vICMSRet}) && Vazio(r.CFOP) && !(r.cMunFG > 0)) return;
    Gerador.wGrupo("retTransp", "X11");
    Gerador.wCampo(tcDe2, "X12", "vServ", 1, 15, 1, r.vServ, "Valor do serviço");
    Gerador.wCampo(tcDe2, "X13", "vBCRet", 1, 15, 1, r.vBCRet, "BC da retenção do ICMS");
    Gerador.wCampo(tcDe2, "X14", "pICMSRet", 1, 5, 1, r.pICMSRet, "Alíquota da retenção");
    Gerador.wCampo(tcDe2, "X15", "vICMSRet", 1, 15, 1, r.vICMSRet, "Valor do ICMS retido");
    Gerador.wCampo(tcEsp, "X16", "CFOP", 4, 4, 1, SomenteDigitos(r.CFOP), "CFOP");
    Gerador.wCampo(tcStr, "X17", "cMunFG", 7, 7, 1, std::to_string(r.cMunFG), "Código do Município FG");
    if (!ValidarCodigoMunicipio(r.cMunFG)) Gerador.wAlerta("X17", "cMunFG", "Código do Município FG", kMsgInvalido);
    Gerador.wGrupo("/retTransp");
}

void TNFeW::GerarVeicTransp() {
    const TveicTransp& v = NFe.Transp.veicTransp;
    // Plate, state or transporter registration each open the group, but the plate is the required
    // one; without it an alert is raised.
    if (Vazio(v.placa) && Vazio(v.UF) && Vazio(v.RNTC)) return;
    Gerador.wGrupo("veicTransp", "X18");
    Gerador.wCampo(tcStr, "X19", "placa", 6, 7, 1, v.placa, "Placa do veículo");
    Gerador.wCampo(tcStr, "X20", "UF", 2, 2, 0, v.UF, "Sigla da UF");
    if (!v.UF.empty() && !ValidarUF(v.UF)) Gerador.wAlerta("X20", "UF", "Sigla da UF", kMsgInvalido);
    Gerador.wCampo(tcStr, "X21", "RNTC", 1, 20, 0, v.RNTC, "Registro Nacional de Transportador de Carga");
    Gerador.wGrupo("/veicTransp");
}

void TNFeW::GerarReboque() {
    const TreboqueCollection& lista = NFe.Transp.Reboque;
    // The limit is reported before the loop here and after it in other writers. This changes only
    // the position of the alert in the list, not what is written.
    if (lista.Count() > 5) AlertaLimite("X22", "reboque", "Reboque", 5);
    for (const auto& r : lista) {
        Gerador.wGrupo("reboque", "X22");
        Gerador.wCampo(tcStr, "X23", "placa", 6, 7, 1, r.placa, "Placa do veículo");
        Gerador.wCampo(tcStr, "X24", "UF", 2, 2, 0, r.UF, "Sigla da UF");
        if (!r.UF.empty() && !ValidarUF(r.UF)) Gerador.wAlerta("X24", "UF", "Sigla da UF", kMsgInvalido);
        Gerador.wCampo(tcStr, "X25", "RNTC", 1, 20, 0, r.RNTC, "Registro Nacional de Transportador de Carga");
        Gerador.wGrupo("/reboque");
    }
}

void TNFeW::GerarVol() {
    // Goes by index because the seals are read again from the model by GerarLacres, which needs
    // the position of the volume.
    for (int i = 0; i < NFe.Transp.Vol.Count(); ++i) {
        const TVolCollectionItem& v = NFe.Transp.Vol[i];
        Gerador.wGrupo("vol", "X26");
        Gerador.wCampo(tcInt, "X27", "qVol", 1, 15, 1, v.qVol, "Quantidade de volumes");
        Gerador.wCampo(tcStr, "X28", "esp", 1, 60, 0, v.esp, "Espécie dos volumes");
        Gerador.wCampo(tcStr, "X29", "marca", 1, 60, 0, v.marca, "Marca dos volumes");
        Gerador.wCampo(tcStr, "X30", "nVol", 1, 60, 0, v.nVol, "Numeração dos volumes");
        Gerador.wCampo(tcDe3, "X31", "pesoL", 1, 15, 0, v.pesoL, "Peso líquido");
        Gerador.wCampo(tcDe3, "X32", "pesoB", 1, 15, 0, v.pesoB, "Peso bruto");
        GerarLacres(i);
        Gerador.wGrupo("/vol");
    }
}

void TNFeW::GerarLacres(int i) {
    for (const auto& l : NFe.Transp.Vol[i].Lacres) {
        Gerador.wGrupo("lacres", "X33");
        Gerador.wCampo(tcStr, "X34", "nLacre", 1, 60, 1, l.nLacre, "Número dos lacres");
        Gerador.wGrupo("/lacres");
    }
}

void TNFeW::GerarCobr() {
    const TCobr& c = NFe.Cobr;
    // Invoice and instalments are independent: either of them opens the billing group, and the
    // invoice part is left out if there are only instalments.
    const bool fat = !Vazio(c.Fat.nFat) || AlgumPositivo({c.Fat.vOrig, c.Fat.vDesc, c.Fat.vLiq});
    if (!fat && c.Dup.Count() == 0) return;
    Gerador.wGrupo("cobr", "Y01");
    if (fat) GerarFat();
    GerarDup();
    Gerador.wGrupo("/cobr");
}

void TNFeW::GerarFat() {
    const TFat& f = NFe.Cobr.Fat;
    // The option to make the invoice fields required has an effect from 4.00 on only. It lets a
    // discount of zero be written instead of being omitted.
    const int occ = Opcoes.CamposFatObrigatorios && Versao() >= 4.00 ? 1 : 0;
    Gerador.wGrupo("fat", "Y02");
    Gerador.wCampo(tcStr, "Y03", "nFat", 1, 60, occ, f.nFat, "Número da fatura");
    Gerador.wCampo(tcDe2, "Y04", "vOrig", 1, 15, occ, f.vOrig, "Valor original da fatura");
    Gerador.wCampo(tcDe2, "Y05", "vDesc", 1, 15, occ, f.vDesc, "Valor do desconto");
    Gerador.wCampo(tcDe2, "Y06", "vLiq", 1, 15, occ, f.vLiq, "Valor líquido da fatura");
    Gerador.wGrupo("/fat");
}

void TNFeW::GerarDup() {
    // Number and due date of an instalment became required with 4.00; the amount is required in
    // every layout.
    const int occ = Versao() >= 4.00 ? 1 : 0;
    for (const auto& d : NFe.Cobr.Dup) {
        Gerador.wGrupo("dup", "Y07");
        Gerador.wCampo(tcStr, "Y08", "nDup", 1, 60, occ, d.nDup, "Número da duplicata");
        Gerador.wCampo(tcDat, "Y09", "dVenc", 10, 10, occ, d.dVenc, "Data de vencimento");
        Gerador.wCampo(tcDe2, "Y10", "vDup", 1, 15, 1, d.vDup, "Valor da duplicata");
        Gerador.wGrupo("/dup");
    }
    if (NFe.Cobr.Dup.Count() > 120) AlertaLimite("Y07", "dup", "Numero do item", 120);
}

// ---- pag to infRespTec ------------------------------------------------------------------------

void TNFeW::GerarPag() {
    const bool v4 = Versao() >= 4.00;
    // The tag pag changed its role with 4.00. Before, each payment is a pag group of its own; from
    // 4.00 on one pag holds a detPag for each payment and the change at the end. Two payments thus
    // give two pag groups in 3.10 and one pag with two detPag in 4.00.
    if (v4) Gerador.wGrupo("pag", "YA01");
    for (const auto& p : NFe.pag) {
        Gerador.wGrupo(v4 ? "detPag" : "pag", v4 ? "YA01a" : "YA01");
        if (v4)
            Gerador.wCampo(tcStr, "YA01b", "indPag", 1, 1, 0, IndicadorPagamentoToStr(p.indPag),
                           "Indicador da forma de pagamento");
        Gerador.wCampo(tcStr, "YA02", "tPag", 2, 2, 1, FormaPagamentoToStr(p.tPag), "Forma de pagamento");
        Gerador.wCampo(tcStr, "YA02a", "xPag", 2, 60, 0, p.xPag, "Descrição do meio de pagamento");
        Gerador.wCampo(tcDe2, "YA03", "vPag", 1, 15, 1, p.vPag, "Valor do pagamento");
        Gerador.wCampo(tcDat, "YA03a", "dPag", 10, 10, 0, p.dPag, "Data do pagamento");
        // The number and the state of the place that processed the payment form a pair: either one
        // filled brings both as required fields.
        if (!p.CNPJPag.empty() || !p.UFPag.empty()) {
            Gerador.wCampo(tcStr, "YA03c", "CNPJPag", 14, 14, 1, p.CNPJPag, "CNPJ transacional do pagamento");
            Gerador.wCampo(tcStr, "YA03d", "UFPag", 2, 2, 1, p.UFPag,
                           "UF do CNPJ do estabelecimento onde o pagamento foi processado");
        }
        // The integration type decides on the card group. Card data without it, such as an
        // authorisation number, is not written.
        if (p.tpIntegra != tiNaoInformado) {
            Gerador.wGrupo("card", "YA04");
            Gerador.wCampo(tcStr, "YA04a", "tpIntegra", 1, 1, 1, TpIntegraToStr(p.tpIntegra), "Tipo de integração");
            Gerador.wCampo(tcStr, "YA05", "CNPJ", 14, 14, 0, p.CNPJ, "CNPJ da credenciadora de cartão");
            Gerador.wCampo(tcStr, "YA06", "tBand", 2, 2, 0, BandeiraCartaoToStr(p.tBand),
                           "Bandeira da operadora de cartão");
            Gerador.wCampo(tcStr, "YA07", "cAut", 1, 128, 0, p.cAut, "Número de autorização da operação");
            Gerador.wCampo(tcStr, "YA07a", "CNPJReceb", 14, 14, 0, p.CNPJReceb, "CNPJ do beneficiário do pagamento");
            Gerador.wCampo(tcStr, "YA07b", "idTermPag", 0, 40, 0, p.idTermPag,
                           "Identificador do terminal de pagamento");
            Gerador.wGrupo("/card");
        }
        Gerador.wGrupo(v4 ? "/detPag" : "/pag");
    }
    if (v4) {
        // The change belongs to the payments as a whole, so it is a field of the list and is
        // written once, after the last payment. In older layouts it has no element.
        Gerador.wCampo(tcDe2, "YA09", "vTroco", 1, 15, 0, NFe.pag.vTroco, "Valor do troco");
        Gerador.wGrupo("/pag");
    }
    if (NFe.pag.Count() > 100) AlertaLimite("YA01", "pag", "", 100);
}

void TNFeW::GerarInfIntermed() {
    const TinfIntermed& i = NFe.infIntermed;
    // Written if the intermediary's number or the identification registered with it is filled;
    // both are then required.
    if (Vazio(i.CNPJ) && Vazio(i.idCadIntTran)) return;
    Gerador.wGrupo("infIntermed", "YB01");
    Gerador.wCampo(tcStr, "YB02", "CNPJ", 14, 14, 1, i.CNPJ, "CNPJ do intermediador da transação");
    Gerador.wCampo(tcStr, "YB03", "idCadIntTran", 2, 60, 1, i.idCadIntTran,
                   "Identificador cadastrado no intermediador");
    Gerador.wGrupo("/infIntermed");
}

void TNFeW::GerarInfAdic() {
    const TInfAdic& a = NFe.InfAdic;
    // Blank texts and empty lists leave out the whole group. The three lists are written by their
    // own methods after the two texts, in layout order.
    if (Vazio(a.infAdFisco) && Vazio(a.infCpl) && a.obsCont.Count() == 0 && a.obsFisco.Count() == 0 &&
        a.procRef.Count() == 0)
        return;
    Gerador.wGrupo("infAdic", "Z01");
    Gerador.wCampo(tcStr, "Z02", "infAdFisco", 1, 2000, 0, a.infAdFisco,
                   "Informações adicionais de interesse do Fisco");
    Gerador.wCampo(tcStr, "Z03", "infCpl", 1, 5000, 0, a.infCpl,
                   "Informações complementares de interesse do Contribuinte");
    GerarObsCont();
    GerarObsFisco();
    GerarProcRef();
    Gerador.wGrupo("/infAdic");
}

void TNFeW::GerarObsCont() {
    const TobsContCollection& lista = NFe.InfAdic.obsCont;
    if (lista.Count() > 10) AlertaLimite("Z04", "obsCont", "Observações de interesse do Contribuite", 10);
    // Shares GerarObservacao with the item observations, but under other ids. Here every entry of
    // the list is written, even one without text, and its required text field then raises the
    // alert.
    for (const auto& o : lista) GerarObservacao(Gerador, "obsCont", "Z04", "Z05", "Z06", o.xCampo, o.xTexto);
}

void TNFeW::GerarObsFisco() {
    const TobsFiscoCollection& lista = NFe.InfAdic.obsFisco;
    if (lista.Count() > 10) AlertaLimite("Z07", "obsFisco", "Observações de interesse do Fisco", 10);
    // The name is trimmed before it is handed over, so the attribute has no outer blanks, while
    // the contributor's observations keep theirs as typed.
    for (const auto& o : lista) GerarObservacao(Gerador, "obsFisco", "Z07", "Z08", "Z09", Trim(o.xCampo), o.xTexto);
}

void TNFeW::GerarProcRef() {
    const TprocRefCollection& lista = NFe.InfAdic.procRef;
    for (const auto& p : lista) {
        Gerador.wGrupo("procRef", "Z10");
        Gerador.wCampo(tcStr, "Z11", "nProc", 1, 60, 1, p.nProc, "Identificador do processo ou ato concessório");
        Gerador.wCampo(tcStr, "Z12", "indProc", 1, 1, 1, IndicadorProcessoToStr(p.indProc),
                       "Indicador da origem do processo");
        // The type of act is written only for processes whose origin is ipSEFAZ and is optional
        // even then.
        if (p.indProc == ipSEFAZ)
            Gerador.wCampo(tcStr, "Z13", "tpAto", 2, 2, 0, TpAtoToStr(p.tpAto), "Tipo do ato concessório");
        Gerador.wGrupo("/procRef");
    }
    if (lista.Count() > 100) AlertaLimite("Z10", "procRef", "", 100);
}

void TNFeW::GerarExporta() {
    const TExporta& e = NFe.exporta;
    // The same information has different tags and different model fields on either side of 3.10,
    // so a model filled for one form yields no group in the other. The place of dispatch exists
    // only in the newer form.
    if (Versao() >= 3.10) {
        if (Vazio(e.UFSaidaPais) && Vazio(e.xLocExporta)) return;
        Gerador.wGrupo("exporta", "ZA01");
        Gerador.wCampo(tcStr, "ZA02", "UFSaidaPais", 2, 2, 1, e.UFSaidaPais,
                       "Sigla da UF onde ocorrerá o embarque dos produtos");
        if (!ValidarUF(e.UFSaidaPais))
            Gerador.wAlerta("ZA02", "UFSaidaPais", "Sigla da UF onde ocorrerá o embarque dos produtos", kMsgInvalido);
        Gerador.wCampo(tcStr, "ZA03", "xLocExporta", 1, 60, 1, e.xLocExporta,
                       "Local de embarque ou de transposição de fronteira");
        Gerador.wCampo(tcStr, "ZA04", "xLocDespacho", 1, 60, 0, e.xLocDespacho, "Local de despacho");
    } else {
        if (Vazio(e.UFembarq) && Vazio(e.xLocEmbarq)) return;
        Gerador.wGrupo("exporta", "ZA01");
        Gerador.wCampo(tcStr, "ZA02", "UFEmbarq", 2, 2, 1, e.UFembarq,
                       "Sigla da UF onde ocorrerá o embarque dos produtos");
        if (!ValidarUF(e.UFembarq))
            Gerador.wAlerta("ZA02", "UFEmbarq", "Sigla da UF onde ocorrerá o embarque dos produtos", kMsgInvalido);
        Gerador.wCampo(tcStr, "ZA03", "xLocEmbarq", 1, 60, 1, e.xLocEmbarq,
                       "Local onde ocorrerá o embarque dos produtos");
    }
    Gerador.wGrupo("/exporta");
}

void TNFeW::GerarCompra() {
    const TCompra& c = NFe.compra;
    // Any of the three references opens the group and each is optional within it.
    if (Vazio(c.xNEmp) && Vazio(c.xPed) && Vazio(c.xCont)) return;
    Gerador.wGrupo("compra", "ZB01");
    Gerador.wCampo(tcStr, "ZB02", "xNEmp", 1, 22, 0, c.xNEmp, "Nota de empenho");
    Gerador.wCampo(tcStr, "ZB03", "xPed", 1, 60, 0, c.xPed, "Pedido");
    Gerador.wCampo(tcStr, "ZB04", "xCont", 1, 60, 0, c.xCont, "Contrato");
    Gerador.wGrupo("/compra");
}

void TNFeW::GerarCana() {
    const TCana& c = NFe.cana;
    // The sugar-cane group depends on its texts and lists, not on its amounts. The daily
    // deliveries stand between the reference and the quantities, the deductions between the
    // quantities and the values, as the layout orders them.
    if (Vazio(c.safra) && Vazio(c.ref) && c.fordia.Count() == 0 && c.deduc.Count() == 0) return;
    Gerador.wGrupo("cana", "ZC01");
    Gerador.wCampo(tcStr, "ZC02", "safra", 4, 9, 0, c.safra, "Identificação da safra");
    Gerador.wCampo(tcStr, "ZC03", "ref", 4, 9, 0, c.ref, "Mês e ano de referência");
    GerarForDia();
    Gerador.wCampo(tcDe10, "ZC07", "qTotMes", 1, 21, 1, c.qTotMes, "Quantidade total do mês");
    Gerador.wCampo(tcDe10, "ZC08", "qTotAnt", 1, 21, 1, c.qTotAnt, "Quantidade total anterior");
    Gerador.wCampo(tcDe10, "ZC09", "qTotGer", 1, 21, 1, c.qTotGer, "Quantidade total geral");
    GerarDeduc();
    Gerador.wCampo(tcDe2, "ZC13", "vFor", 1, 15, 1, c.vFor, "Valor dos fornecimentos");
    Gerador.wCampo(tcDe2, "ZC14", "vTotDed", 1, 15, 1, c.vTotDed, "Valor total da dedução");
    Gerador.wCampo(tcDe2, "ZC15", "vLiqFor", 1, 15, 1, c.vLiqFor, "Valor líquido dos fornecimentos");
    Gerador.wGrupo("/cana");
}

void TNFeW::GerarForDia() {
    const TForDiaCollection& lista = NFe.cana.fordia;
    if (lista.Count() > 31) AlertaLimite("ZC04", "forDia", "Grupo de Fornecimento diário de cana", 31);
    for (const auto& f : lista) {
        // The day is an attribute of the group, so it passes through no size or range check; only
        // the number of entries is compared with 31.
        Gerador.wGrupo("forDia dia=\"" + std::to_string(f.dia) + "\"", "ZC04");
        Gerador.wCampo(tcDe10, "ZC06", "qtde", 11, 21, 1, f.qtde, "Quantidade");
        Gerador.wGrupo("/forDia");
    }
}

void TNFeW::GerarDeduc() {
    const TDeducCollection& lista = NFe.cana.deduc;
    // Every deduction is written even above the limit. The total in vTotDed is taken from the
    // model and is not compared with the sum of this list.
    if (lista.Count() > 10) AlertaLimite("ZC10", "deduc", "Grupo de Deduções – Taxas e Contribuições", 10);
    for (const auto& d : lista) {
        Gerador.wGrupo("deduc", "ZC10");
        Gerador.wCampo(tcStr, "ZC11", "xDed", 1, 60, 1, d.xDed, "Descrição da dedução");
        Gerador.wCampo(tcDe2, "ZC12", "vDed", 1, 15, 1, d.vDed, "Valor da dedução");
        Gerador.wGrupo("/deduc");
    }
}

void TNFeW::GerarInfRespTec() {
    const TinfRespTec& r = NFe.infRespTec;
    // The CNPJ of the person responsible for the software decides on the group; with it, contact,
    // e-mail and telephone are required.
    if (r.CNPJ.empty()) return;
    Gerador.wGrupo("infRespTec", "#081");
    Gerador.wCampoCNPJ("#082", r.CNPJ, 1058, true);
    Gerador.wCampo(tcStr, "#083", "xContato", 2, 60, 1, r.xContato, "Nome da pessoa de contato");
    Gerador.wCampo(tcStr, "#084", "email", 6, 60, 1, r.email, "E-mail da pessoa de contato");
    Gerador.wCampo(tcStr, "#085", "fone", 7, 12, 1, r.fone, "Telefone da pessoa de contato");
    // Identifier and secret code are both needed, otherwise neither field is written. The hash
    // covers the access key, so it depends on GerarXml having set FChaveNFe in this run. Its 28
    // characters are the length of a 20-byte digest in base64; the code itself is not written to
    // the document.
    if (IdCSRT != 0 && !CSRT.empty()) {
        Gerador.wCampo(tcInt, "#086", "idCSRT", 2, 2, 1, IdCSRT, "Identificador do CSRT");
        Gerador.wCampo(tcStr, "#087", "hashCSRT", 28, 28, 1, CalcularHashCSRT(CSRT, FChaveNFe), "Hash do CSRT");
    }
    Gerador.wGrupo("/infRespTec");
}

}  // namespace vantre
