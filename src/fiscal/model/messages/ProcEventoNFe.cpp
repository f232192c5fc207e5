/*
 * Joins sent events with their registrations and cuts up the events of a consultation answer,
 * working mostly by text search rather than by parsing. EventoEnviado and InfEventosRetorno supply
 * the two halves that MontarProcEventoNFe joins, and IndiceRetornoEvento tells which answer
 * belongs to which event. For consultations, ParteEventosConsulta takes out the run of events,
 * which SepararProcEventos splits for saving and MontarNFeDFe embeds whole.
 */
#include "fiscal/model/messages/ProcEventoNFe.h"

#include "base/Clock.h"
#include "base/Format.h"
#include "base/Text.h"
#include "fiscal/model/pcnAuxiliar.h"
#include "fiscal/model/pcnLeitor.h"
#include "fiscal/model/pcnNFeConsts.h"

namespace vantre {

namespace {

// The position of the next start tag of `nome` (followed by a blank, ">" or "/") from `de`.
size_t InicioElemento(const std::string& texto, const std::string& nome, size_t de) {
    // The character after the name is checked because the search also hits longer names: looking
    // for "evento" must pass over a tag such as "<eventoX>". Such a hit only moves the search on
    // by one character.
    const std::string abre = "<" + nome;
    for (size_t p = texto.find(abre, de); p != std::string::npos; p = texto.find(abre, p + 1)) {
        const size_t q = p + abre.size();
        if (q < texto.size() && (texto[q] == ' ' || texto[q] == '>' || texto[q] == '/')) return p;
    }
    return std::string::npos;
}

std::string ConteudoElemento(const std::string& elemento) {
    // The content lies between the first ">" and the last "</", so nested elements stay whole:
    // "<a><b>1</b></a>" gives "<b>1</b>". A self-closed element has no "</" and gives "".
    const size_t a = elemento.find('>');
    const size_t b = elemento.rfind("</");
    if (a == std::string::npos || b == std::string::npos || b < a) return "";
    return elemento.substr(a + 1, b - a - 1);
}

}  // namespace

int IndiceRetornoEvento(const TRetEventoNFe& retorno, const TInfEvento& evento, std::vector<bool>& usados) {
    // Growing the vector keeps the marks of earlier calls, so the same vector must be passed for
    // all events of one batch. With two events of equal key and type whose answers omit the
    // sequence, the first call takes item 0 and the second item 1.
    usados.resize(size_t(retorno.retEvento.Count()), false);
    const std::string chave = SomenteDigitos(evento.chNFe);
    for (int j = 0; j < retorno.retEvento.Count(); ++j) {
        if (usados[size_t(j)]) continue;
        const TRetInfEvento& r = retorno.retEvento[j].RetInfEvento;
        if (SomenteDigitos(r.chNFe) != chave) continue;
        // teNaoMapeado and 0 are the initial values of these fields and stand for "not given", so
        // they do not rule an item out.
        if (r.tpEvento != teNaoMapeado && r.tpEvento != evento.tpEvento) continue;
        if (r.nSeqEvento != 0 && r.nSeqEvento != evento.nSeqEvento) continue;
        usados[size_t(j)] = true;
        return j;
    }
    return -1;
}

std::string EventoEnviado(const std::string& dadosMsg, int indice) {
    size_t p = 0;
    for (int i = 0;; ++i) {
        p = InicioElemento(dadosMsg, "evento", p);
        if (p == std::string::npos) return "";
        const size_t fim = dadosMsg.find("</evento>", p);
        if (fim == std::string::npos) return "";
        // The 9 is the length of "</evento>", so the closing tag is included. The text is copied
        // without being parsed, since any rewriting of the signed part could break its signature.
        if (i == indice) return dadosMsg.substr(p, fim + 9 - p);
        p = fim + 9;
    }
}

std::string MontarProcEventoNFe(const std::string& versao, const std::string& eventoAssinado,
                                const std::string& infEventoRetorno) {
    // The start tag of the sent evento is replaced, so a namespace declared there is lost; its
    // content takes the one declared on procEventoNFe instead.
    return "<procEventoNFe versao=\"" + versao + "\" xmlns=\"" + NAME_SPACE + "\"><evento versao=\"" + versao +
           "\">" + ConteudoElemento(eventoAssinado) + "</evento><retEvento versao=\"" + versao + "\">" +
           infEventoRetorno + "</retEvento></procEventoNFe>";
}

std::vector<std::string> InfEventosRetorno(const std::string& retWS) {
    std::vector<std::string> r;
    TLeitor l;
    try {
        l.CarregarXML(retWS);
    } catch (const Exception&) {
        return r;
    }
    for (int n = 1;; ++n) {
        if (l.rExtrai(1, "retEvento", "", n).empty()) break;
        // This relies on level 2 searching inside the retEvento just extracted at level 1, so the
        // two calls must stay in this order. One text is added per retEvento, which keeps the
        // positions in step with the answer items.
        r.push_back(l.rExtrai(2, "infEvento"));
    }
    return r;
}

std::string ParteEventosConsulta(const std::string& retWS) {
    const size_t a = retWS.find("<procEventoNFe");
    if (a == std::string::npos) return "";
    // Without the closing tag the run extends to the end of the text.
    const size_t b = retWS.find("</retConsSitNFe", a);
    return retWS.substr(a, (b == std::string::npos ? retWS.size() : b) - a);
}

std::vector<std::string> SepararProcEventos(const std::string& parteEventos, const std::string& versao) {
    std::vector<std::string> r;
    const std::string fecha = "</procEventoNFe>";
    for (size_t p = parteEventos.find("<procEventoNFe"); p != std::string::npos;
         p = parteEventos.find("<procEventoNFe", p)) {
        const size_t fim = parteEventos.find(fecha, p);
        // An element that is never closed ends the split, and the ones already collected are still
        // returned.
        if (fim == std::string::npos) break;
        const std::string elemento = parteEventos.substr(p, fim + fecha.size() - p);
        r.push_back("<procEventoNFe versao=\"" + versao + "\" xmlns=\"" + NAME_SPACE + "\">" +
                    ConteudoElemento(elemento) + "</procEventoNFe>");
        p = fim + fecha.size();
    }
    return r;
}

std::string NomeArquivoProcEvento(const std::string& procEvento) {
    std::string nome;
    // The 6 skips Id=, the opening quote and "ID". The length test keeps substr from raising when
    // the text ends too early. The first "Id=" is the sent event's, because evento stands before
    // retEvento.
    if (const size_t p = procEvento.find("Id="); p != std::string::npos && p + 6 <= procEvento.size()) {
        const std::string id = procEvento.substr(p + 6, 52);  // after the quote and "ID"
        if (id.size() == 52 && TextoSoDigitos(id)) nome = id;
    }
    if (nome.empty()) nome = FormatDateTime("yyyymmddhhnnss", Clock::Now());
    return nome + "-procEventoNFe.xml";
}

std::string MontarNFeDFe(const std::string& versao, const std::string& nfeProc, const std::string& parteEventos) {
    std::string conteudo;
    // Starting at the element itself leaves out any XML declaration in front, which could not
    // stand inside NFeDFe. The 10 below is the length of "</nfeProc>". If the element is missing
    // or not closed, procNFe is written empty.
    if (const size_t a = InicioElemento(nfeProc, "nfeProc", 0); a != std::string::npos) {
        const size_t b = nfeProc.rfind("</nfeProc>");
        if (b != std::string::npos && b > a) conteudo = ConteudoElemento(nfeProc.substr(a, b + 10 - a));
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFeDFe><procNFe versao=\"" + versao + "\">" + conteudo +
           "</procNFe><procEventoNFe versao=\"" + versao + "\">" + parteEventos + "</procEventoNFe></NFeDFe>";
}

}  // namespace vantre
