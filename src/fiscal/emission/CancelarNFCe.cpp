/*
 * Sends the cancellation event of one NFC-e and the voiding of a number range, each through a
 * TNFCe that its object owns. transmitir loads the document in xml, builds a single event around
 * the justification, sends it, and lets the event answer decide the outcome, even when the send
 * itself raised. The public fields are both input and output: xml must be filled before the call,
 * and the answer's fields are left there for the caller.
 */
#include "fiscal/emission/CancelarNFCe.h"

#include "base/Clock.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "fiscal/emission/TNFCe.h"
#include "fiscal/model/messages/EventoNFe.h"
#include "fiscal/model/messages/RetEventoNFe.h"
#include "fiscal/transport/component/NotasFiscais.h"
#include "fiscal/transport/services/NFeEnvEvento.h"
#include "fiscal/transport/services/WebServices.h"
#include "fiscal/transport/ssl/FalhaTransporte.h"

namespace vantre {

namespace {
std::unique_ptr<TNFCe> Componente(const std::string& arquivo) {
    return arquivo.empty() ? std::make_unique<TNFCe>() : std::make_unique<TNFCe>(arquivo);
}
}  // namespace

CancelarNFCe::CancelarNFCe(const std::string& arquivo) : nfce_(Componente(arquivo)) {}
CancelarNFCe::~CancelarNFCe() = default;

// The result has seven digits at most. For 15/03/2024 14:25:30 the text is "240315142530", the
// pieces are "4", "1", "1" and "2530", and the id is 4112530. A leading zero is lost in the
// conversion to a number.
int64_t CancelarNFCe::IdLote(TDateTime quando) {
    const std::string lote = FormatDateTime("yymmddhhnnss", quando);
    return std::stoll(lote.substr(1, 1) + lote.substr(4, 1) + lote.substr(6, 1) + lote.substr(8, 4));
}

bool CancelarNFCe::transmitir(const std::string& justificativa) {
    const int64_t lote = IdLote(Clock::Now());
    TNFCe& nf = *nfce_;
    nf.NotasFiscais().Clear();
    nf.CarregarXml(xml, false);
    nf.EventoNFe().Evento.Clear();
    nf.EventoNFe().idLote = 1;
    dhEvento = Clock::Now();
    auto& ev = nf.EventoNFe().Evento.New();
    ev.InfEvento.dhEvento = dhEvento;
    ev.InfEvento.tpEvento = teCancelamento;
    ev.InfEvento.detEvento.xJust = justificativa;

    bool enviou = true;
    std::string erroEnvio;
    try {
        // A raised error is only noted here, because an event answer may have arrived all the
        // same; when one did, its status outranks the error.
        nf.EnviarEvento(lote);
    } catch (const Exception& e) {
        enviou = false;
        erroEnvio = MensagemParaOperador(e.Message());
    }
    TRetEventoNFe& ret = nf.WebServices().EnvEvento().EventoRetorno();
    // Without an event answer there is nothing to read: the failure of the send is the answer.
    if (ret.retEvento.Count() == 0) {
        if (!enviou) throw Exception(erroEnvio);
        throw Exception("A SEFAZ não devolveu a resposta do evento de cancelamento.");
    }
    const TRetInfEvento& r = ret.retEvento[0].RetInfEvento;
    codigoRet = r.cStat;
    Motivo = r.xMotivo;
    NProt = r.nProt;
    Chave = r.chNFe;
    xml_evento = r.XML;
    // The caller's xml is replaced whether the event was accepted or refused.
    if (nf.NotasFiscais().Count() > 0) xml = nf.NotasFiscais().Items(0).XMLOriginal();
    if (codigoRet == 135 || codigoRet == 155) {
        mensagem = Motivo;
        try {
            nf.ImprimirEvento();
        } catch (const std::exception&) {
            // The cancellation stands; the event can be printed again from the console.
        }
        return true;
    }
    // The environment is shown as the enum's ordinal plus one, so ordinal 0 reads as 1.
    mensagem = "Ocorreram erros ao tentar efetuar o cancelamento:\r\nLote: " + std::to_string(ret.idLote) +
               "\r\nAmbiente: " + std::to_string(int(ret.tpAmb) + 1) + "\r\nOrgao: " + std::to_string(ret.cOrgao) +
               "\r\n\r\nStatus: " + std::to_string(codigoRet) + "\r\nMotivo: " + Motivo;
    return false;
}

InutilizarNFCe::InutilizarNFCe(const std::string& arquivo) : nfce_(Componente(arquivo)) {}
InutilizarNFCe::~InutilizarNFCe() = default;

bool InutilizarNFCe::Inutilizar(const std::string& cnpj, const std::string& justificativa, int ano, int modelo,
                                int serie, int numero_inicial, int numero_final) {
    // Nothing is read back here: a refusal reaches the caller only as an exception out of this
    // call, and a normal return means true.
    nfce_->WebServices().Inutiliza(cnpj, justificativa, ano, modelo, serie, numero_inicial, numero_final);
    return true;
}

}  // namespace vantre
