/*
 * Turns a batch of NF-e events into the envEvento XML and fills the same batch from event XML or
 * INI text. GerarXml walks the Evento list, composes each event's id and passes the event to
 * GerarInfEvento, which writes the common header and then has GerarDetEvento add the fields of
 * that event type. A bad value raises an alert and the writing goes on, so the XML is built even
 * from wrong data. LerXMLFromString appends one event to the list, while LerFromIni empties the
 * list first and rebuilds it.
 */
#include "fiscal/model/messages/EventoNFe.h"

#include <cctype>

#include "base/Format.h"
#include "base/IniFile.h"
#include "base/TaxNumbers.h"
#include "base/Text.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/FusoHorario.h"
#include "fiscal/model/IniValores.h"
#include "fiscal/model/messages/RetEventoNFe.h"
#include "fiscal/model/pcnAuxiliar.h"
#include "fiscal/model/pcnConversao.h"
#include "fiscal/model/pcnGerador.h"
#include "fiscal/model/pcnLeitor.h"
#include "fiscal/model/pcnNFeConsts.h"

namespace vantre {

namespace {

// The caller appends the limit itself, so the trailing space matters: with 20 the text ends in
// "Máximo 20".
constexpr const char* kMsgLimite = "Número de ocorrências maior que o máximo permitido - Máximo ";
// Sent as xCondUso when a teAtorInteressadoNFe event grants permission. Its accents reach the XML
// because GerarDetEvento turns RetirarAcentos off for that type.
constexpr const char* kCondUsoAtor =
    "O emitente ou destinatário da NF-e, declara que permite o transportador declarado no campo CNPJ/CPF deste "
    "evento a autorizar os transportadores subcontratados ou redespachados a terem acesso ao download da NF-e";

// Desc is written to the XML as descEvento, so editing it changes what is sent. Titulo is returned
// only by DescricaoTipoEvento.
struct LinhaEvento {
    TpcnTpEvento Tipo;
    const char* Desc;
    const char* Titulo;  // nullptr: the same as Desc
};

// A type without a row gets an empty DescEvento and the title "Não Definido", so a new type needs
// its row here. The accented Desc of teCancConcFinanceira relies on GerarDetEvento keeping accents
// for that type.
constexpr LinhaEvento kEventos[] = {
    {teCCe, "Carta de Correcao", "CARTA DE CORREÇÃO ELETRÔNICA"},
    {teCancelamento, "Cancelamento", "CANCELAMENTO DE NF-e"},
    {teCancSubst, "Cancelamento por substituicao", nullptr},
    {teManifDestConfirmacao, "Confirmacao da Operacao", "CONFIRMAÇÃO DA OPERAÇÃO"},
    {teManifDestCiencia, "Ciencia da Operacao", "CIÊNCIA DA OPERAÇÃO"},
    {teManifDestDesconhecimento, "Desconhecimento da Operacao", "DESCONHECIMENTO DA OPERAÇÃO"},
    {teManifDestOperNaoRealizada, "Operacao nao Realizada", "OPERAÇÃO NÃO REALIZADA"},
    {teEPECNFe, "EPEC", nullptr},
    {tePedProrrog1, "Pedido de Prorrogacao", nullptr},
    {tePedProrrog2, "Pedido de Prorrogacao", nullptr},
    {teCanPedProrrog1, "Cancelamento de Pedido de Prorrogacao", nullptr},
    {teCanPedProrrog2, "Cancelamento de Pedido de Prorrogacao", nullptr},
    {teComprEntregaNFe, "Comprovante de Entrega da NF-e", nullptr},
    {teCancComprEntregaNFe, "Cancelamento Comprovante de Entrega da NF-e", nullptr},
    {teAtorInteressadoNFe, "Ator interessado na NF-e", nullptr},
    {teInsucessoEntregaNFe, "Insucesso na Entrega da NF-e", nullptr},
    {teCancInsucessoEntregaNFe, "Cancelamento Insucesso na Entrega da NF-e", nullptr},
    {teConcFinanceira, "ECONF", nullptr},
    {teCancConcFinanceira, "Cancelamento Conciliação Financeira", nullptr},
    {teEncerramento, "Encerramento", "ENCERRAMENTO"},
    {teEPEC, "EPEC", nullptr},
    {teInclusaoCondutor, "Inclusao Condutor", "INCLUSAO CONDUTOR"},
    {teMultiModal, "Registro Multimodal", "REGISTRO MULTIMODAL"},
    {teRegistroPassagem, "Registro de Passagem", "REGISTRO DE PASSAGEM"},
    {teRegistroPassagemBRId, "Registro de Passagem BRId", "REGISTRO DE PASSAGEM BRId"},
    {teRegistroCTe, "CT-e Autorizado para NF-e", nullptr},
    {teRegistroPassagemNFeCancelado, "Registro de Passagem para NF-e Cancelado", nullptr},
    {teRegistroPassagemNFeRFID, "Registro de Passagem para NF-e RFID", nullptr},
    {teCTeCancelado, "CT-e Cancelado", nullptr},
    {teMDFeCancelado, "MDF-e Cancelado", nullptr},
    {teMDFeCancelado2, "MDF-e Cancelado", nullptr},
    {teVistoriaSuframa, "Vistoria SUFRAMA", nullptr},
    {teEventoFiscoPP1, "Evento Fisco", nullptr},
    {teEventoFiscoPP2, "Evento Fisco", nullptr},
    {teEventoFiscoCPP1, "Evento Fisco", nullptr},
    {teEventoFiscoCPP2, "Evento Fisco", nullptr},
    {teRegistroPassagemNFe, "Registro de Passagem NF-e", "REGISTRO DE PASSAGEM NF-e"},
    {teConfInternalizacao, "Confirmacao de Internalizacao da Mercadoria na SUFRAMA", nullptr},
    {teCTeAutorizado, "CT-e Autorizado", nullptr},
    {teMDFeAutorizado, "MDF-e Autorizado", nullptr},
    {teMDFeAutorizado2, "MDF-e Autorizado", nullptr},
    {teComprEntrega, "Comprovante de Entrega do CT-e", nullptr},
};

// Linear search in which the first matching row wins. The pointer refers to the static table, so
// nobody frees it, and it is nullptr for a type without a row, which callers must test.
const LinhaEvento* LinhaDoTipo(TpcnTpEvento t) {
    for (const auto& l : kEventos)
        if (l.Tipo == t) return &l;
    return nullptr;
}

// These are the events sent by the recipient of the note. GerarInfEvento asks this before it
// shortens an author number to a CPF by the key's series, since that series describes the issuer.
bool Manifestacao(TpcnTpEvento t) {
    return t == teManifDestConfirmacao || t == teManifDestCiencia || t == teManifDestDesconhecimento ||
           t == teManifDestOperNaoRealizada;
}

// YYYY-MM-DDThh:nn:ss and the offset of the state's legal time; the national authorities (AN 91,
// SVRS 92) and any code outside the states keep Brasília's time.
std::string DataHoraFuso(TDateTime quando, const std::string& uf) {
    std::string fuso;
    try {
        // The moment is passed along with the state, so the offset can depend on the date and not
        // only on the place.
        fuso = TextoDeslocamentoUF(uf, quando);
    } catch (const Exception&) {
        // A state that cannot be resolved must not stop the event, so the exception ends here and
        // a fixed offset is used.
        fuso = "-03:00";
    }
    // In this format nn stands for minutes, as mm is the month. The result has 10 + 1 + 8 + 6 = 25
    // characters, as in 2024-03-05T14:07:09-03:00, which is the exact size asked of fields such as
    // dhEntrega.
    return FormatDateTime("yyyy-mm-dd", quando) + "T" + FormatDateTime("hh:nn:ss", quando) + fuso;
}

// Same text as DataHoraFuso, but starting from the numeric code of the authority or state.
std::string DataHoraFusoCodigo(TDateTime quando, int cUF) {
    std::string uf;
    try {
        // A code with no state leaves uf empty, and the choice of offset is then left to
        // DataHoraFuso.
        uf = CUFToUF(cUF);
    } catch (const Exception&) {
    }
    return DataHoraFuso(quando, uf);
}

// Pads to two digits and never cuts: 7 gives "07", 12 gives "12" and 100 stays "100". The event id
// and the autXML section names depend on this width.
std::string Zeros2(int n) {
    std::string s = std::to_string(n);
    return s.size() < 2 ? std::string(2 - s.size(), '0') + s : s;
}

// Builds a numbered INI section name: "EVENTO" and 7 give "EVENTO007".
std::string Secao3(const char* prefixo, int n) {
    std::string s = std::to_string(n);
    // The min keeps the unsigned subtraction from wrapping round when the number has more than
    // three digits; 1000 simply gets no zeros.
    return prefixo + std::string(3 - std::min<size_t>(3, s.size()), '0') + s;
}

}  // namespace

// ---- The model --------------------------------------------------------------------------------

int TInfEvento::cOrgao() const {
    // Zero means that no code was set. A code set explicitly wins over the one in the key, which
    // lets an event go to a national authority instead of the issuer's state.
    if (FcOrgao != 0) return FcOrgao;
    // The access key begins with the state code, so a key starting with "35" gives 3 * 10 + 5 =
    // 35. Both characters are tested first, because subtracting '0' from a letter would yield a
    // meaningless code.
    if (chNFe.size() >= 2 && std::isdigit((unsigned char)chNFe[0]) && std::isdigit((unsigned char)chNFe[1])) return (chNFe[0] - '0') * 10 + (chNFe[1] - '0');
    return 0;
}

// Copies only the header: id and detEvento stay as they were, and LerXMLFromString transfers them
// itself.
void TInfEvento::CopiarCabecalho(const TInfEvento& de) {
    // Passes on the resolved code, so a code that the source took from its key is handed over as
    // an explicit one.
    SetcOrgao(de.cOrgao());
    tpAmb = de.tpAmb;
    CNPJ = de.CNPJ;
    chNFe = de.chNFe;
    dhEvento = de.dhEvento;
    tpEvento = de.tpEvento;
    nSeqEvento = de.nSeqEvento;
    versaoEvento = de.versaoEvento;
}

// Gives the text for descEvento, or an empty string when the type has no row in kEventos.
std::string TInfEvento::DescEvento() const {
    const LinhaEvento* l = LinhaDoTipo(tpEvento);
    return l ? l->Desc : "";
}

// Gives the numeric code of the type as text. GerarXml uses it inside the event id and
// GerarInfEvento converts it to the integer tpEvento.
std::string TInfEvento::TipoEvento() const {
    try {
        return TpEventoToStr(tpEvento);
    } catch (const std::exception&) {
        // With an empty code the id comes out too short and draws the alert in GerarXml, and
        // tpEvento falls back to 0.
        return "";
    }
}

// Works from its parameter, which hides the method of the same name, and not from the type stored
// in the object. A row without its own title falls back to Desc.
std::string TInfEvento::DescricaoTipoEvento(TpcnTpEvento TipoEvento) {
    const LinhaEvento* l = LinhaDoTipo(TipoEvento);
    if (!l) return "Não Definido";
    return l->Titulo ? l->Titulo : l->Desc;
}

// ---- The writer -------------------------------------------------------------------------------

std::unique_ptr<TDAZaXmlWriterOptions> TEventoNFe::CriarOpcoes() { return std::make_unique<TDAZaXmlWriterOptions>(); }

// Expects digits only. Exactly 14 of them make a CNPJ, and any other length, including none, is
// written and checked as a CPF. The callers supply both field ids because the same pair is
// numbered differently in the header and in the EPEC recipient.
TDAZaXmlNode TEventoNFe::GerarIdentificacao(const std::string& idCNPJ, const std::string& idCPF,
                                            const std::string& doc) {
    if (doc.size() == 14) {
        TDAZaXmlNode n = GerarCampo(tcDAZaStr, idCNPJ, "CNPJ", 14, 14, 1, doc, "CNPJ(MF)");
        // The node already exists at this point, so a number that fails the check is reported but
        // still goes into the XML.
        if (!CNPJValido(doc)) GerarAlerta(idCNPJ, "CNPJ", TGerador::ERR_MSG_INVALIDO, "CNPJ(MF)");
        return n;
    }
    TDAZaXmlNode n = GerarCampo(tcDAZaStr, idCPF, "CPF", 11, 11, 1, doc, "CPF");
    if (!CPFValido(doc)) GerarAlerta(idCPF, "CPF", TGerador::ERR_MSG_INVALIDO, "CPF");
    return n;
}

// Rebuilds the document from scratch, so it can be called again after the events change. It also
// writes to the model, as each event's id is replaced. The result is true whatever alerts were
// raised, so a caller has to look at the alerts as well.
bool TEventoNFe::GerarXml() {
    ListaDeAlertas.clear();
    Document().Clear();
    TDAZaXmlNode raiz = CriarElemento("envEvento", NAME_SPACE);
    raiz.SetAttribute("versao", Versao);
    Document().SetRoot(raiz);
    // GerarCampo can hand back an empty node, for instance for an optional field without a value,
    // so its result is tested before it is appended, here and in the add helpers below.
    if (auto n = GerarCampo(tcDAZaInt64, "#1", "idLote", 1, 15, 1, int64_t(idLote), "Numero do Lote")) raiz.AppendChild(n);

    // The nodes are held back until the count has been checked and are then attached in list
    // order.
    std::vector<TDAZaXmlNode> eventos;
    for (auto& item : Evento) {
        TInfEvento& ev = item.InfEvento;
        // The parts add up to 2 + 6 + 44 + 2 = 54 characters, with nSeqEvento 1 ending the id as
        // "01". This must run before GerarInfEvento, which writes the id as the Id attribute.
        ev.id = "ID" + ev.TipoEvento() + SomenteDigitos(ev.chNFe) + Zeros2(ev.nSeqEvento);
        // Fewer than 54 characters means that some part came out short, such as an unknown type or
        // an incomplete key.
        if (ev.id.size() < 54) GerarAlerta("HP07", "ID", "ID de Evento inválido", "");
        TDAZaXmlNode evento = CriarElemento("evento", NAME_SPACE);
        evento.SetAttribute("versao", Versao);
        evento.AppendChild(GerarInfEvento(item));
        // An empty URI marks an event that has not been signed. When there is a signature, it has
        // to follow infEvento inside evento.
        if (!item.signature.URI.empty()) evento.AppendChild(GerarSignature(item.signature));
        eventos.push_back(evento);
    }
    // Going over the limit raises only the alert; the events beyond the twentieth are still
    // attached below.
    if (Evento.Count() > 20) GerarAlerta("#1", "evento", kMsgLimite + std::string("20"), "");
    for (auto& e : eventos) raiz.AppendChild(e);

    std::string xml = Document().Xml();
    std::string semQuebra;
    semQuebra.reserve(xml.size());
    // Drops the line breaks so that XmlEnvio holds the whole message on one line. Other white
    // space is kept.
    for (char c : xml)
        if (c != '\r' && c != '\n') semQuebra += c;
    XmlEnvio = std::move(semQuebra);
    return true;
}

// Writes the fields in the order the layout expects, so the sequence of the add calls must be
// kept. The id has to be set beforehand by GerarXml.
TDAZaXmlNode TEventoNFe::GerarInfEvento(TInfEventoCollectionItem& item) {
    const TInfEvento& ev = item.InfEvento;
    TDAZaXmlNode inf = CriarElemento("infEvento");
    inf.SetAttribute("Id", ev.id);
    auto add = [&](TDAZaXmlNode n) {
        if (n) inf.AppendChild(n);
    };
    add(GerarCampo(tcDAZaInt, "HP08", "cOrgao", 1, 2, 1, ev.cOrgao()));
    add(GerarCampo(tcDAZaStr, "HP09", "tpAmb", 1, 1, 1, TipoAmbienteToStr(ev.tpAmb), "Identificação do Ambiente"));

    // An event without its own CNPJ is taken to come from the issuer, whose number is part of the
    // access key.
    std::string autor = SomenteDigitos(ev.CNPJ);
    if (autor.empty()) autor = SomenteDigitos(ExtrairCNPJCPFChaveAcesso(ev.chNFe));
    if (autor.size() == 14) {
        const int serie = ExtrairSerieChaveAcesso(ev.chNFe);
        // In these series the issuer is a person, and the key stores the 11-digit CPF with three
        // zeros in front to fill 14 places. Dropping three characters leaves 14 - 3 = 11, so
        // GerarIdentificacao writes a CPF instead of a CNPJ. Recipient events are left out because
        // the series says nothing about their author.
        if (serie >= 910 && serie <= 969 && !Manifestacao(ev.tpEvento)) autor = autor.substr(3);
    }
    add(GerarIdentificacao("HP10", "HP11", autor));

    add(GerarCampo(tcDAZaStr, "HP12", "chNFe", 44, 44, 1, ev.chNFe, "Chave do DFe"));
    if (!ValidarChave(ev.chNFe)) GerarAlerta("HP12", "chNFe", "Chave de NFe inválida", "");
    // The offset follows the authority that receives the event, which may differ from the issuer's
    // state.
    add(GerarCampo(tcDAZaStr, "HP13", "dhEvento", 1, 50, 1, DataHoraFusoCodigo(ev.dhEvento, ev.cOrgao())));
    // The code is text in the model but a number in the XML; an unknown type becomes 0 here
    // instead of throwing.
    add(GerarCampo(tcDAZaInt, "HP14", "tpEvento", 6, 6, 1, StrToIntDef(ev.TipoEvento(), 0)));
    add(GerarCampo(tcDAZaInt, "HP15", "nSeqEvento", 1, 2, 1, ev.nSeqEvento));
    // Takes the version of the whole batch, the same one as in the versao attributes, and not the
    // event's versaoEvento.
    add(GerarCampo(tcDAZaStr, "HP16", "verEvento", 1, 4, 1, Versao));
    // The node is passed by value, yet what GerarDetEvento appends shows up in inf, because the
    // node object is a handle to the element.
    GerarDetEvento(inf, ev);
    return inf;
}

// Works with two switches: the first decides whether the type has a detail at all, the second
// writes its fields. A new type must be added to both and needs a row in kEventos for its
// description.
void TEventoNFe::GerarDetEvento(TDAZaXmlNode inf, const TInfEvento& ev) {
    const TpcnTpEvento t = ev.tpEvento;
    const TDetEvento& d = ev.detEvento;
    // Only the NF-e's own types have a detail.
    switch (t) {
        case teCCe: case teCancelamento: case teCancSubst: case teManifDestConfirmacao: case teManifDestCiencia:
        case teManifDestDesconhecimento: case teManifDestOperNaoRealizada: case teEPECNFe: case tePedProrrog1:
        case tePedProrrog2: case teCanPedProrrog1: case teCanPedProrrog2: case teComprEntregaNFe:
        case teCancComprEntregaNFe: case teAtorInteressadoNFe: case teInsucessoEntregaNFe:
        case teCancInsucessoEntregaNFe: case teConcFinanceira: case teCancConcFinanceira: break;
        // Leaving here means that infEvento gets no detEvento element and the accent option is not
        // touched.
        default: return;
    }

    // The option belongs to the writer and not to the event, so each detail sets it again;
    // otherwise the choice made for one event would carry over to the next detail. It has to be
    // set before descEvento, which may itself contain accents.
    Opcoes().RetirarAcentos = !(t == teAtorInteressadoNFe || t == teCancConcFinanceira);
    TDAZaXmlNode det = inf.AppendChild(CriarElemento("detEvento"));
    det.SetAttribute("versao", Versao);
    auto add = [&](TDAZaXmlNode n) {
        if (n) det.AppendChild(n);
    };
    // Changes only the field id passed for descEvento, not its content.
    const bool econf = t == teConcFinanceira || t == teCancConcFinanceira;
    add(GerarCampo(tcDAZaStr, econf ? "P19" : "HP19", "descEvento", 4, 60, 1, ev.DescEvento()));
    // Dates inside the delivery proof take the offset of cOrgaoAutor, while dhEvento in the header
    // takes that of cOrgao.
    auto dhAutor = [&](TDateTime dt) { return DataHoraFusoCodigo(dt, d.cOrgaoAutor); };

    switch (t) {
        case teCCe:
            add(GerarCampo(tcDAZaStr, "HP20", "xCorrecao", 15, 1000, 1, d.xCorrecao));
            add(GerarCampo(tcDAZaStr, "HP20a", "xCondUso", 1, 5000, 1, d.xCondUso()));
            break;
        case teCancelamento:
            add(GerarCampo(tcDAZaStr, "HP20", "nProt", 15, 15, 1, d.nProt));
            add(GerarCampo(tcDAZaStr, "HP21", "xJust", 15, 255, 1, d.xJust));
            break;
        case teCancSubst:
            add(GerarCampo(tcDAZaInt, "HP20", "cOrgaoAutor", 1, 2, 1, d.cOrgaoAutor));
            // Written as a constant, whatever d.tpAutor holds. Only teAtorInteressadoNFe writes
            // the value from the model.
            add(GerarCampo(tcDAZaStr, "HP21", "tpAutor", 1, 1, 1, "1"));
            add(GerarCampo(tcDAZaStr, "HP22", "verAplic", 1, 20, 1, d.verAplic));
            add(GerarCampo(tcDAZaStr, "HP23", "nProt", 15, 15, 1, d.nProt));
            add(GerarCampo(tcDAZaStr, "HP24", "xJust", 15, 255, 1, d.xJust));
            add(GerarCampo(tcDAZaStr, "HP25", "chNFeRef", 44, 44, 1, d.chNFeRef, "Chave do DFe"));
            // The replacing note's key is checked like the main one: an invalid key raises an
            // alert and stays in the XML.
            if (!ValidarChave(d.chNFeRef)) GerarAlerta("HP25", "chNFeRef", "Chave de NFe Refenciada inválida", "");
            break;
        // Among the recipient's events only this one needs a justification.
        case teManifDestOperNaoRealizada:
            add(GerarCampo(tcDAZaStr, "HP20", "xJust", 15, 255, 1, d.xJust));
            break;
        case teEPECNFe: GerarDetEPEC(det, ev); break;
        case tePedProrrog1:
        case tePedProrrog2:
            add(GerarCampo(tcDAZaStr, "HP20", "nProt", 15, 15, 1, d.nProt));
            for (const auto& i : d.itemPedido) {
                TDAZaXmlNode ip = det.AppendChild(CriarElemento("itemPedido"));
                // The item number is an attribute of itemPedido, and only the quantity is a child
                // element.
                ip.SetAttribute("numItem", std::to_string(i.numItem));
                if (auto n = GerarCampo(tcDAZaDe2, "HP22", "qtdeItem", 1, 15, 1, i.qtdeItem)) ip.AppendChild(n);
            }
            if (d.itemPedido.Count() > 990) GerarAlerta("#1", "itemPedido", kMsgLimite + std::string("990"), "");
            break;
        case teCanPedProrrog1:
        case teCanPedProrrog2:
            // This is the id of the request being cancelled, hence the same 54 characters that
            // GerarXml composes for an event.
            add(GerarCampo(tcDAZaStr, "HP20", "idPedidoCancelado", 54, 54, 1, d.idPedidoCancelado));
            add(GerarCampo(tcDAZaStr, "HP21", "nProt", 15, 15, 1, d.nProt));
            break;
        case teComprEntregaNFe:
            add(GerarCampo(tcDAZaInt, "HP20", "cOrgaoAutor", 1, 2, 1, d.cOrgaoAutor));
            add(GerarCampo(tcDAZaStr, "HP21", "tpAutor", 1, 1, 1, "1"));
            add(GerarCampo(tcDAZaStr, "HP22", "verAplic", 1, 20, 1, d.verAplic));
            add(GerarCampo(tcDAZaStr, "HP23", "dhEntrega", 25, 25, 1, dhAutor(d.dhEntrega), "Data de emissão"));
            add(GerarCampo(tcDAZaStr, "HP24", "nDoc", 2, 20, 1, d.nDoc));
            add(GerarCampo(tcDAZaStr, "HP25", "xNome", 2, 60, 1, d.xNome));
            // The sizes leave room for a sign and six decimals: -23.550520 takes 10 characters. A
            // longitude may need one more digit, as in -100.123456 with 11, which explains the
            // different maximum on the next field. Both are optional.
            add(GerarCampo(tcDAZaDe6, "HP26", "latGPS", 1, 10, 0, d.latGPS));
            add(GerarCampo(tcDAZaDe6, "HP27", "longGPS", 1, 11, 0, d.longGPS));
            add(GerarCampo(tcDAZaStr, "HP28", "hashComprovante", 28, 28, 1, d.hashComprovante));
            add(GerarCampo(tcDAZaStr, "HP29", "dhHashComprovante", 25, 25, 1, dhAutor(d.dhHashComprovante),
                           "Data de emissão"));
            break;
        case teCancComprEntregaNFe:
            add(GerarCampo(tcDAZaInt, "HP20", "cOrgaoAutor", 1, 2, 1, d.cOrgaoAutor));
            add(GerarCampo(tcDAZaStr, "HP21", "tpAutor", 1, 1, 1, "1"));
            add(GerarCampo(tcDAZaStr, "HP22", "verAplic", 1, 20, 1, d.verAplic));
            add(GerarCampo(tcDAZaStr, "HP23", "nProtEvento", 15, 15, 1, d.nProtEvento));
            break;
        case teAtorInteressadoNFe:
            add(GerarCampo(tcDAZaInt, "HP20", "cOrgaoAutor", 1, 2, 1, d.cOrgaoAutor));
            add(GerarCampo(tcDAZaStr, "HP21", "tpAutor", 1, 1, 1, TipoAutorToStr(d.tpAutor)));
            add(GerarCampo(tcDAZaStr, "HP22", "verAplic", 1, 20, 1, d.verAplic));
            for (const auto& a : d.autXML) {
                TDAZaXmlNode ax = det.AppendChild(CriarElemento("autXML"));
                if (auto n = GerarCNPJCPF("HP24", "HP25", true, 1, a.CNPJCPF)) ax.AppendChild(n);
            }
            // Extra entries raise the alert but have already been written by the loop above.
            if (d.autXML.Count() > 1) GerarAlerta("#1", "autXML", kMsgLimite + std::string("1"), "");
            add(GerarCampo(tcDAZaStr, "HP27", "tpAutorizacao", 1, 1, 0, AutorizacaoToStr(d.tpAutorizacao)));
            // The terms of use belong only to a grant; for any other authorization the element is
            // left out.
            if (d.tpAutorizacao == taPermite) add(GerarCampo(tcDAZaStr, "HP28", "xCondUso", 1, 255, 1, kCondUsoAtor));
            break;
        case teInsucessoEntregaNFe:
            add(GerarCampo(tcDAZaInt, "P20", "cOrgaoAutor", 1, 2, 1, d.cOrgaoAutor));
            add(GerarCampo(tcDAZaStr, "P21", "verAplic", 1, 20, 1, d.verAplic));
            // Uses the state abbreviation instead of cOrgaoAutor, because that code may be 92, the
            // default in LerFromIni, which names no state.
            add(GerarCampo(tcDAZaStr, "P30", "dhTentativaEntrega", 1, 50, 1, DataHoraFuso(d.dhTentativaEntrega, d.UF)));
            add(GerarCampo(tcDAZaInt, "P31", "nTentativa", 3, 3, 0, d.nTentativa));
            add(GerarCampo(tcDAZaStr, "P32", "tpMotivo", 1, 1, 1, TpMotivoToStr(d.tpMotivo)));
            // The free-text reason is written only with the motive tmOutro; for other motives a
            // filled xJustMotivo is ignored.
            if (d.tpMotivo == tmOutro) add(GerarCampo(tcDAZaStr, "P33", "xJustMotivo", 25, 250, 0, d.xJustMotivo));
            add(GerarCampo(tcDAZaDe6, "P34", "latGPS", 1, 10, 0, d.latGPS));
            add(GerarCampo(tcDAZaDe6, "P35", "longGPS", 1, 11, 0, d.longGPS));
            add(GerarCampo(tcDAZaStr, "P36", "hashTentativaEntrega", 20, 20, 1, d.hashTentativaEntrega));
            // A zero date means that none was given. The test is needed because DataHoraFuso would
            // turn zero into ordinary date text, and the optional flag of the field could not tell
            // it from a real date.
            if (d.dhHashTentativaEntrega.Value != 0)
                add(GerarCampo(tcDAZaStr, "P37", "dhHashTentativaEntrega", 25, 25, 0,
                               DataHoraFuso(d.dhHashTentativaEntrega, d.UF)));
            break;
        case teCancInsucessoEntregaNFe:
            add(GerarCampo(tcDAZaInt, "P20", "cOrgaoAutor", 1, 2, 1, d.cOrgaoAutor));
            add(GerarCampo(tcDAZaStr, "P21", "verAplic", 1, 20, 1, d.verAplic));
            add(GerarCampo(tcDAZaStr, "HP23", "nProtEvento", 15, 15, 1, d.nProtEvento));
            break;
        case teConcFinanceira:
            add(GerarCampo(tcDAZaStr, "P20", "verAplic", 1, 20, 1, d.verAplic));
            // Each payment becomes its own detPag element, in list order; more than 100 of them
            // raise an alert without being cut.
            for (const auto& p : d.detPag) det.AppendChild(GerarDetPag(p));
            if (d.detPag.Count() > 100) GerarAlerta("#1", "dePag", kMsgLimite + std::string("100"), "");
            break;
        case teCancConcFinanceira:
            add(GerarCampo(tcDAZaStr, "P22", "verAplic", 1, 20, 1, d.verAplic));
            add(GerarCampo(tcDAZaStr, "P23", "nProtEvento", 15, 15, 1, d.nProtEvento));
            break;
        // Reached by the confirmation, awareness and unknown-operation events, whose detail
        // consists of descEvento alone.
        default: break;
    }
}

// The layout depends on the model in the access key. Model 55 always has a recipient and keeps the
// totals inside dest; any other model may lack a recipient and has the totals directly in
// detEvento.
void TEventoNFe::GerarDetEPEC(TDAZaXmlNode det, const TInfEvento& ev) {
    const TDetEvento& d = ev.detEvento;
    auto add = [](TDAZaXmlNode pai, TDAZaXmlNode n) {
        if (n) pai.AppendChild(n);
    };
    add(det, GerarCampo(tcDAZaInt, "HP20", "cOrgaoAutor", 1, 2, 1, d.cOrgaoAutor));
    add(det, GerarCampo(tcDAZaStr, "HP21", "tpAutor", 1, 1, 1, "1"));
    add(det, GerarCampo(tcDAZaStr, "HP22", "verAplic", 1, 20, 1, d.verAplic));
    add(det, GerarCampo(tcDAZaStr, "HP23", "dhEmi", 1, 50, 1, DataHoraFusoCodigo(d.dhEmi, d.cOrgaoAutor)));
    add(det, GerarCampo(tcDAZaStr, "HP24", "tpNF", 1, 1, 1, TipoNFeToStr(d.tpNF)));
    add(det, GerarCampo(tcDAZaStr, "HP25", "IE", 2, 14, 1, d.IE));

    const std::string chave = SomenteDigitos(ev.chNFe);
    // The model follows the state (2), year and month (4) and CNPJ (14), so it starts at index 2 +
    // 4 + 14 = 20. The size test keeps substr from throwing on a short key, which then takes the
    // branch for other models.
    const std::string modelo = chave.size() >= 22 ? chave.substr(20, 2) : "";
    auto identificacao = [&](TDAZaXmlNode dest) {
        // A foreign recipient has no CNPJ or CPF. UF "EX" is enough to choose idEstrangeiro, even
        // when that field is empty.
        if (!d.dest.idEstrangeiro.empty() || d.dest.UF == "EX") {
            add(dest, GerarCampo(tcDAZaStr, "HP30", "idEstrangeiro", 5, 20, 1, d.dest.idEstrangeiro));
        } else {
            add(dest, GerarIdentificacao("HP28", "HP29", SomenteDigitos(d.dest.CNPJCPF)));
        }
    };
    // Writes the totals into whichever parent the model calls for; vST goes in only for model 55.
    auto valores = [&](TDAZaXmlNode pai, bool comST) {
        add(pai, GerarCampo(tcDAZaDe2, "HP32", "vNF", 1, 15, 1, d.vNF, "Valor Total do DF-e"));
        add(pai, GerarCampo(tcDAZaDe2, "HP33", "vICMS", 1, 15, 1, d.vICMS, "Valor do ICMS"));
        if (comST)
            add(pai, GerarCampo(tcDAZaDe2, "HP34", "vST", 1, 15, 1, d.vST, "Valor TOTAL Icms substituição Tributária"));
    };
    if (modelo == "55") {
        TDAZaXmlNode dest = det.AppendChild(CriarElemento("dest"));
        add(dest, GerarCampo(tcDAZaStr, "HP27", "UF", 2, 2, 1, d.dest.UF));
        identificacao(dest);
        add(dest, GerarCampo(tcDAZaStr, "HP31", "IE", 2, 14, 0, d.dest.IE));
        valores(dest, true);
        return;
    }
    // Here the recipient is optional, so dest is created only when there is both a state and some
    // identification. This avoids an empty or half-filled element.
    if (!d.dest.UF.empty() && (!d.dest.CNPJCPF.empty() || !d.dest.idEstrangeiro.empty())) {
        TDAZaXmlNode dest = det.AppendChild(CriarElemento("dest"));
        add(dest, GerarCampo(tcDAZaStr, "HP27", "UF", 2, 2, 1, d.dest.UF));
        identificacao(dest);
    }
    valores(det, false);
}

// Builds one detPag element and returns it unattached; GerarDetEvento puts it into the detail.
TDAZaXmlNode TEventoNFe::GerarDetPag(const TdetPagCollectionItem& p) {
    TDAZaXmlNode dp = CriarElemento("detPag");
    auto add = [&](TDAZaXmlNode n) {
        if (n) dp.AppendChild(n);
    };
    add(GerarCampo(tcDAZaStr, "P22", "indPag", 1, 1, 0, IndicadorPagamentoToStr(p.indPag),
                   "Indicador da forma de pagamento"));
    add(GerarCampo(tcDAZaStr, "P23", "tPag", 2, 2, 1, FormaPagamentoToStr(p.tPag), "Forma de Pagamento"));
    add(GerarCampo(tcDAZaStr, "P24", "xPag", 2, 60, 0, p.xPag, "Descrição da forma de Pagamento"));
    add(GerarCampo(tcDAZaDe2, "P25", "vPag", 1, 15, 1, p.vPag, "Valor do Pagamento"));
    add(GerarCampo(tcDAZaDat, "P26", "dPag", 10, 10, 1, p.dPag, "Data de pagamento do Documento de Arrecadação"));
    // One filled field opens the group, and both CNPJPag and UFPag are then mandatory. CNPJIF,
    // tBand and cAut belong to the group too, so they are left out when both of those are empty.
    if (!p.CNPJPag.empty() || !p.UFPag.empty()) {
        add(GerarCampo(tcDAZaStr, "P28", "CNPJPag", 14, 14, 1, p.CNPJPag, "CNPJ Transacional do Pagamento"));
        add(GerarCampo(tcDAZaStr, "P29", "UFPag", 2, 2, 1, p.UFPag,
                       "UF do CNPJ do estabelecimento onde o pagamento foi processado/transacionado/recebido"));
        add(GerarCampo(tcDAZaStr, "P30", "CNPJIF", 14, 14, 0, p.CNPJIF,
                       "CNPJ da instituição financeira, de pagamento, adquirente ou subadquirente."));
        add(GerarCampo(tcDAZaStr, "P31", "tBand", 2, 2, 0, BandeiraCartaoToStr(p.tBand),
                       "Bandeira da Operadora de Cartão"));
        add(GerarCampo(tcDAZaStr, "P32", "cAut", 1, 128, 0, p.cAut, "Número da Autorização"));
    }
    // The beneficiary's pair works the same way: either field makes both mandatory.
    if (!p.CNPJReceb.empty() || !p.UFReceb.empty()) {
        add(GerarCampo(tcDAZaStr, "P28", "CNPJReceb", 14, 14, 1, p.CNPJReceb, "CNPJ do beneficiário do pagamento"));
        add(GerarCampo(tcDAZaStr, "P29", "UFReceb", 2, 2, 1, p.UFReceb,
                       "UF do CNPJ do estabelecimento beneficiário do pagamento."));
    }
    return dp;
}

// Some types are named after the batch number and others after the key of the first event, for
// example "15-cce.xml" for batch 15. A type without a case throws EventoException.
std::string TEventoNFe::ObterNomeArquivo(TpcnTpEvento tpEvento) const {
    const std::string lote = std::to_string(idLote);
    // A lambda, so that the first event is read only for types named by key. Those types need at
    // least one event in the list, while the names based on the batch number work with an empty
    // one.
    auto primeira = [&] { return Evento.Items(0).InfEvento.chNFe; };
    switch (tpEvento) {
        case teCCe: return lote + "-cce.xml";
        case teCancelamento:
        case teCancSubst: return lote + "-can-eve.xml";
        case teManifDestConfirmacao:
        case teManifDestCiencia:
        case teManifDestDesconhecimento:
        case teManifDestOperNaoRealizada: return lote + "-man-des.xml";
        case teEPECNFe: return primeira() + "-ped-epec.xml";
        case tePedProrrog1:
        case tePedProrrog2: return primeira() + "-ped-prorr.xml";
        case teCanPedProrrog1:
        case teCanPedProrrog2: return primeira() + "-can-prorr.xml";
        case teComprEntregaNFe: return primeira() + "-comp-entr.xml";
        case teCancComprEntregaNFe: return primeira() + "-can-entr.xml";
        case teAtorInteressadoNFe: return primeira() + "-ator-inter.xml";
        default: throw EventoException("Obter nome do arquivo de Evento não Implementado!");
    }
}

// ---- The readers ------------------------------------------------------------------------------

bool TEventoNFe::LerXML(const std::string& CaminhoArquivo) { return LerXMLFromString(TextoDoArquivo(CaminhoArquivo)); }

// Parses with TRetEventoNFe and copies the result into a new event at the end of the list. Events
// already there are kept, so call Evento.Clear() first when only this one is wanted.
bool TEventoNFe::LerXMLFromString(const std::string& AXML) {
    TRetEventoNFe leitor;
    leitor.XmlRetorno = AXML;
    const bool ok = leitor.LerXml();

    // The event is added whether or not the parsing succeeded; the returned flag is the only sign
    // of failure.
    TInfEventoCollectionItem& item = Evento.New();
    item.XML = AXML;
    TInfEvento& de = leitor.InfEvento;
    TInfEvento& para = item.InfEvento;
    para.id = de.id;
    // The header comes across as a group, whereas id, the detail and the signature are copied
    // separately.
    para.CopiarCabecalho(de);
    const TDetEvento& a = de.detEvento;
    TDetEvento& b = para.detEvento;
    // The detail is transferred field by field. A field that is not listed here does not reach the
    // event, so a new one has to be added by hand.
    b.descEvento = a.descEvento;
    b.xCorrecao = a.xCorrecao;
    b.SetxCondUso(a.xCondUso());
    b.nProt = a.nProt;
    b.xJust = a.xJust;
    b.chNFeRef = a.chNFeRef;
    b.cOrgaoAutor = a.cOrgaoAutor;
    b.tpAutor = a.tpAutor;
    b.verAplic = a.verAplic;
    b.dhEmi = a.dhEmi;
    b.tpNF = a.tpNF;
    b.IE = a.IE;
    b.dest = a.dest;
    b.vNF = a.vNF;
    b.vICMS = a.vICMS;
    b.vST = a.vST;
    b.idPedidoCancelado = a.idPedidoCancelado;
    b.dhEntrega = a.dhEntrega;
    b.nDoc = a.nDoc;
    b.xNome = a.xNome;
    b.latGPS = a.latGPS;
    b.longGPS = a.longGPS;
    b.hashComprovante = a.hashComprovante;
    b.dhHashComprovante = a.dhHashComprovante;
    b.nProtEvento = a.nProtEvento;
    b.tpAutorizacao = a.tpAutorizacao;
    // Takes only the first entry, in line with the limit of one that GerarDetEvento checks.
    if (a.autXML.Count() > 0) b.autXML.New().CNPJCPF = a.autXML.Items(0).CNPJCPF;
    b.dhTentativaEntrega = a.dhTentativaEntrega;
    b.nTentativa = a.nTentativa;
    b.tpMotivo = a.tpMotivo;
    b.xJustMotivo = a.xJustMotivo;
    b.hashTentativaEntrega = a.hashTentativaEntrega;
    b.dhHashTentativaEntrega = a.dhHashTentativaEntrega;
    b.UF = a.UF;
    item.signature.Assign(leitor.signature);
    if (leitor.retEvento.Count() > 0) {
        // Works on a copy, so clearing the pending keys leaves the reader's own data intact and
        // only the event goes without them.
        TRetInfEvento r = leitor.retEvento.Items(0).RetInfEvento;
        r.chNFePend.Clear();
        item.RetInfEvento = r;
    }
    return ok;
}

// Replaces the whole batch with the events found in the INI text. CCe forces every event to be a
// correction letter. The result is true even when no event was found, so the caller should check
// the count.
bool TEventoNFe::LerFromIni(const std::string& AIniString, bool CCe) {
    Evento.Clear();
    TMemIniFile ini = CarregarIni(AIniString);
    TIniValores v(ini);
    idLote = int64_t(v.Inteiro("CCE", {"idLote"}, 0));
    // The number from the CCE section serves as the default here: with 5 there and none in EVENTO
    // the batch is 5, and with 8 in EVENTO it is 8.
    idLote = int64_t(v.Inteiro("EVENTO", {"idLote"}, int(idLote)));

    for (int i = 1; i <= 999; ++i) {
        const std::string s = Secao3("EVENTO", i);
        const std::string chave = v.Texto(s, {"chNFe"});
        // The first section without a key ends the reading, so the numbering must have no gaps:
        // with EVENTO001 and EVENTO003 only the first is read.
        if (Trim(chave).empty()) break;
        TInfEventoCollectionItem& item = Evento.New();
        TInfEvento& ev = item.InfEvento;
        TDetEvento& d = ev.detEvento;
        ev.chNFe = chave;
        // A missing cOrgao stays 0, which makes cOrgao() take the state from the access key.
        ev.SetcOrgao(v.Inteiro(s, {"cOrgao"}, 0));
        ev.CNPJ = v.Texto(s, {"CNPJ"});
        const std::string dh = Trim(v.Texto(s, {"dhEvento"}));
        // An empty text or "0" counts as no date and leaves the field at its initial value.
        if (!dh.empty() && dh != "0") TryStringToDateTime(dh, ev.dhEvento);
        ev.tpEvento = CCe ? teCCe : TextoParaCodigo(&StrToTpEventoNFe, v.Texto(s, {"tpEvento"}));
        ev.nSeqEvento = v.Inteiro(s, {"nSeqEvento"}, 1);
        ev.versaoEvento = v.Texto(s, {"versaoEvento"}, "1.00");
        d.cOrgaoAutor = v.Inteiro(s, {"cOrgaoAutor"}, 0);
        d.verAplic = v.Texto(s, {"verAplic"}, "1.0");
        // Applies the same rule as dhEvento to the dates of the detail. Its parameter chave is the
        // name of an INI key and hides the access key of the same name.
        auto data = [&](const char* chave, TDateTime& destino) {
            const std::string texto = Trim(v.Texto(s, {chave}));
            if (!texto.empty() && texto != "0") TryStringToDateTime(texto, destino);
        };
        // The fields are split because an EPEC is sent before the note is authorized, so it has no
        // protocol or justification but needs the recipient and totals.
        if (ev.tpEvento == teEPECNFe) {
            d.tpAutor = TextoParaCodigo(&StrToTipoAutor, v.Texto(s, {"tpAutor"}, "1"));
            data("dhEmi", d.dhEmi);
            d.tpNF = TextoParaCodigo(&StrToTipoNFe, v.Texto(s, {"tpNF"}, "1"));
            d.IE = v.Texto(s, {"IE"});
            d.vNF = v.Decimal(s, {"vNF"}, 0);
            d.vICMS = v.Decimal(s, {"vICMS"}, 0);
            d.vST = v.Decimal(s, {"vST"}, 0);
            // The DEST section has no number, so every EPEC event in the text receives the same
            // recipient.
            d.dest.UF = v.Texto("DEST", {"DestUF"});
            d.dest.CNPJCPF = v.Texto("DEST", {"DestCNPJCPF"});
            d.dest.IE = v.Texto("DEST", {"DestIE"});
        } else {
            d.xCorrecao = v.Texto(s, {"xCorrecao"});
            d.SetxCondUso(v.Texto(s, {"xCondUso"}));
            d.nProt = v.Texto(s, {"nProt"});
            d.xJust = v.Texto(s, {"xJust"});
            d.chNFeRef = v.Texto(s, {"chNFeRef"});
            d.nProtEvento = v.Texto(s, {"nProtEvento"});
        }
        // Adds what is particular to each type, after the common fields, and may replace values
        // set above.
        switch (ev.tpEvento) {
            case teCanPedProrrog1:
            case teCanPedProrrog2: d.idPedidoCancelado = v.Texto(s, {"idPedidoCancelado"}); break;
            case tePedProrrog1:
            case tePedProrrog2:
                for (int j = 1; j <= 999; ++j) {
                    // The section name carries only the item's number and not the event's, so
                    // several extension requests in one text read the same items.
                    const std::string si = Secao3("itemPedido", j);
                    const std::string q = v.Texto(si, {"qtdeItem"});
                    // The test is for digits, not for a value: a quantity of "0" is still an item,
                    // while a missing or purely textual one ends the list.
                    if (SomenteDigitos(q).empty()) break;
                    auto& ip = d.itemPedido.New();
                    ip.qtdeItem = StringToFloatDef(q, 0);
                    ip.numItem = v.Inteiro(si, {"numItem"}, 0);
                }
                break;
            case teComprEntregaNFe:
                d.tpAutor = TextoParaCodigo(&StrToTipoAutor, v.Texto(s, {"tpAutor"}, "1"));
                data("dhEntrega", d.dhEntrega);
                d.nDoc = v.Texto(s, {"nDoc"});
                d.xNome = v.Texto(s, {"xNome"});
                d.latGPS = v.Decimal(s, {"latGPS"}, 0);
                d.longGPS = v.Decimal(s, {"longGPS"}, 0);
                d.hashComprovante = v.Texto(s, {"hashComprovante"});
                data("dhHashComprovante", d.dhHashComprovante);
                break;
            case teCancComprEntregaNFe:
                d.tpAutor = TextoParaCodigo(&StrToTipoAutor, v.Texto(s, {"tpAutor"}, "1"));
                d.nProtEvento = v.Texto(s, {"nProtEvento"});
                break;
            case teAtorInteressadoNFe:
                d.tpAutor = TextoParaCodigo(&StrToTipoAutor, v.Texto(s, {"tpAutor"}, "1"));
                d.tpAutorizacao = TextoParaCodigo(&StrToAutorizacao, v.Texto(s, {"tpAutorizacao"}));
                for (int j = 1; j <= 99; ++j) {
                    // These sections are numbered with two digits, starting at autXML01, unlike
                    // the three digits used elsewhere.
                    const std::string sa = "autXML" + Zeros2(j);
                    // Punctuation is removed before storing, so the list holds bare digits, and a
                    // text without digits ends the list.
                    const std::string doc = SomenteDigitos(v.Texto(sa, {"CNPJCPF"}));
                    if (doc.empty()) break;
                    d.autXML.New().CNPJCPF = doc;
                }
                break;
            case teInsucessoEntregaNFe:
                // Read again because the default differs for this type: without a value the code
                // becomes 92 instead of the 0 set above.
                d.cOrgaoAutor = v.Inteiro(s, {"cOrgaoAutor"}, 92);
                data("dhTentativaEntrega", d.dhTentativaEntrega);
                d.nTentativa = v.Inteiro(s, {"nTentativa"}, 1);
                d.tpMotivo = TextoParaCodigo(&StrToTpMotivo, v.Texto(s, {"tpMotivo"}, "1"));
                d.xJustMotivo = v.Texto(s, {"xJustMotivo"});
                d.latGPS = v.Decimal(s, {"latGPS"}, 0);
                d.longGPS = v.Decimal(s, {"longGPS"}, 0);
                d.hashTentativaEntrega = v.Texto(s, {"hashTentativaEntrega"});
                data("dhHashTentativaEntrega", d.dhHashTentativaEntrega);
                // Needed by GerarDetEvento to work out the offset of the attempt's dates.
                d.UF = v.Texto(s, {"UF"});
                break;
            case teCancInsucessoEntregaNFe:
                d.cOrgaoAutor = v.Inteiro(s, {"cOrgaoAutor"}, 92);
                d.nProtEvento = v.Texto(s, {"nProtEvento"});
                break;
            case teConcFinanceira:
                for (int j = 1; j <= 999; ++j) {
                    // The INI prefix is dePag, while the XML element is detPag; renaming the
                    // prefix would make existing INI files unreadable.
                    const std::string sp = Secao3("dePag", j);
                    const std::string vp = v.Texto(sp, {"vPag"});
                    // As with the items, a payment counts as present when vPag has a digit, so
                    // "0,00" is kept and a missing value stops the loop.
                    if (SomenteDigitos(vp).empty()) break;
                    auto& p = d.detPag.New();
                    p.vPag = StringToFloatDef(vp, 0);
                    p.indPag = TextoParaCodigo(&StrToIndicadorPagamento, v.Texto(sp, {"indPag"}));
                    p.tPag = TextoParaCodigo(&StrToFormaPagamento, v.Texto(sp, {"tPag"}, "01"));
                    p.xPag = v.Texto(sp, {"xPag"});
                    p.dPag = v.DataHora(sp, {"dPag"}, TDateTime());
                    p.CNPJPag = v.Texto(sp, {"CNPJPag"});
                    p.UFPag = v.Texto(sp, {"UFPag"});
                    p.CNPJIF = v.Texto(sp, {"CNPJIF"});
                    const std::string band = v.Texto(sp, {"tBand"});
                    // Converted only when given, so that a payment without a card keeps the
                    // initial value of tBand.
                    if (!band.empty()) p.tBand = TextoParaCodigo(&StrToBandeiraCartao, band);
                    p.cAut = v.Texto(sp, {"cAut"});
                    p.CNPJReceb = v.Texto(sp, {"CNPJReceb"});
                    p.UFReceb = v.Texto(sp, {"UFReceb"});
                }
                break;
            case teCancConcFinanceira: d.nProtEvento = v.Texto(s, {"nProtEvento"}); break;
            default: break;
        }
    }
    return true;
}

}  // namespace vantre
