#pragma once
// The registered event document procEventoNFe: the signed event as it was sent joined with the
// authority's registration, and the pieces a consultation answer brings (its run of
// procEventoNFe elements, the combined note-and-events document NFeDFe and the events' file names).
//
// The signed event is taken as the text it was signed in, so the document's signature still
// verifies; the registration is taken from the answer's parsed form (namespace prefixes dropped).

#include <string>
#include <vector>

#include "fiscal/model/messages/RetEventoNFe.h"

namespace vantre {

// The answer item of `retorno` that registers `evento`: the first one of the same key, event type
// and sequence number not yet taken by an earlier event (`usados` marks those, one per answer
// item). An answer that leaves the type or the sequence out matches on what it gives. -1 when
// none.
int IndiceRetornoEvento(const TRetEventoNFe& retorno, const TInfEvento& evento, std::vector<bool>& usados);

// The i-th (from 0) evento element of the sent message, as written there; "" when there is none.
std::string EventoEnviado(const std::string& dadosMsg, int indice);

// procEventoNFe (version `versao`, the NF-e namespace) holding the signed `evento` element text as
// it was sent and retEvento around the registration `infEventoRetorno` (an infEvento element).
std::string MontarProcEventoNFe(const std::string& versao, const std::string& eventoAssinado,
                                const std::string& infEventoRetorno);

// The infEvento elements of the answer's retEvento items, in order, each as the text the answer
// holds in its parsed form; an unreadable answer gives none.
std::vector<std::string> InfEventosRetorno(const std::string& retWS);

// The run of procEventoNFe elements of a consultation answer (from the first "<procEventoNFe" up to
// the answer's closing tag), "" when it holds none.
std::string ParteEventosConsulta(const std::string& retWS);
// That run cut into its procEventoNFe elements, each rebuilt with the version and the NF-e namespace.
std::vector<std::string> SepararProcEventos(const std::string& parteEventos, const std::string& versao);
// The file name of one rebuilt procEventoNFe: the event's identifier without "ID" when it is 52
// digits, else the current date and time, then "-procEventoNFe.xml". The identifier comes from the
// authority's text, so anything else (a path, a name of another length) is never used.
std::string NomeArquivoProcEvento(const std::string& procEvento);
// The note with its events: NFeDFe holding procNFe (the content of the note's nfeProc) and
// procEventoNFe (the run of events), with a UTF-8 declaration.
std::string MontarNFeDFe(const std::string& versao, const std::string& nfeProc, const std::string& parteEventos);

}  // namespace vantre
