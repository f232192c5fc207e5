/*
 * Takes loaded NF-e and NFC-e notes through signing, validation, sending, consulting, cancelling
 * and printing, and builds the texts derived from them. The note list, the event list and the web
 * service objects are created once and shared by later calls, so an operation overwrites or clears
 * what an earlier one left there. Cancellations and correction letters are both rewritten as
 * entries of the shared event list and leave through EnviarEvento. Failures go through
 * GerarException; where an operation catches EDFeErroTratado it returns false, while other
 * exceptions travel on to the caller. The print component is linked in both directions, and
 * whichever side dies first clears the other's pointer.
 */
#include "fiscal/transport/component/DAZaNFe.h"

#include <cmath>

#include "base/Format.h"
#include "base/TaxNumbers.h"
#include "base/Text.h"
#include "base/TextUtils.h"
#include "fiscal/model/FusoHorario.h"
#include "fiscal/model/messages/EventoNFe.h"
#include "fiscal/model/messages/InutNFe.h"
#include "fiscal/model/pcnAuxiliar.h"
#include "fiscal/model/pcnGerador.h"
#include "fiscal/model/pcnNFe.h"
#include "fiscal/model/pcnNFeConsts.h"
#include "fiscal/transport/DFeExceptions.h"
#include "fiscal/transport/component/CartaCorrecao.h"
#include "fiscal/transport/component/ImpressaoDANFE.h"
#include "fiscal/transport/component/NotasFiscais.h"
#include "fiscal/transport/services/AdministrarCSCNFCe.h"
#include "fiscal/transport/services/DistribuicaoDFe.h"
#include "fiscal/transport/services/NFeConsulta.h"
#include "fiscal/transport/services/NFeEnvEvento.h"
#include "fiscal/transport/services/NFeRecepcao.h"
#include "fiscal/transport/services/WebServices.h"
#include "fiscal/transport/ssl/OpenSSLCertificado.h"

namespace vantre {

namespace {

// Handed to the base constructor so that the settings object it holds is a TConfiguracoesNFe. The
// unchecked static_cast in TDAZaNFe::Configuracoes() depends on this.
std::unique_ptr<TConfiguracoes> ConfiguracoesNFe(TDAZaDFe& dono) { return std::make_unique<TConfiguracoesNFe>(&dono); }

std::string Valor2(double v) { return FormatarDecimalXML(v, 2, '.'); }

bool UmDe(int valor, std::initializer_list<int> lista) {
    for (int v : lista)
        if (v == valor) return true;
    return false;
}

}  // namespace

// ---- The print component's link -------------------------------------------------------------------

ImpressaoDANFE::~ImpressaoDANFE() {
    // Both pointers are cleared directly instead of through SetDANFE, so no setter calls back into
    // an object that is being destroyed. The component's pointer is touched only if it still
    // refers to this print component.
    if (TDAZaNFe* n = nfe_) {
        nfe_ = nullptr;
        if (n->danfe_ == this) n->danfe_ = nullptr;
    }
}

void ImpressaoDANFE::SetDAZaNFe(TDAZaDFe* componente) {
    TDAZaNFe* novo = nullptr;
    if (componente) {
        // The type check comes before any pointer changes, so a component of the wrong type raises
        // and leaves the existing link intact. A null argument skips the check and simply unlinks.
        novo = dynamic_cast<TDAZaNFe*>(componente);
        if (!novo) throw EDAZaNFeException("DAZaDANFE.NFE deve ser do tipo TDAZaNFe");
    }
    if (novo == nfe_) return;
    TDAZaNFe* antigo = nfe_;
    // The own pointer is changed before the other side is called. SetDANFE calls back into this
    // method when it still sees the old value, so changing the order would make the two setters
    // call each other without end.
    nfe_ = nullptr;
    if (antigo && antigo->danfe_ == this) antigo->SetDANFE(nullptr);
    nfe_ = novo;
    if (novo && novo->danfe_ != this) novo->SetDANFE(this);
}

// ---- The component ----------------------------------------------------------------------------

TDAZaNFe::TDAZaNFe() : TDAZaDFe(&ConfiguracoesNFe) {
    // The call to a virtual method is fine here: inside this constructor body it resolves to this
    // class's own GetNameSpaceURI, which returns a constant and needs none of the members created
    // below.
    SSL().NameSpaceURI = GetNameSpaceURI();
    notasFiscais_ = std::make_unique<TNotasFiscais>(*this);
    cartaCorrecao_ = std::make_unique<TCartaCorrecao>();
    eventoNFe_ = std::make_unique<TEventoNFe>();
    webServices_ = std::make_unique<TWebServices>(*this);
    inutNFe_ = std::make_unique<TinutNFe>();
}

bool TDAZaNFe::Enviar(const std::string& ALote, bool Imprimir, bool Sincrono, bool Zipado) {
    // The sending and receipt services are reused between calls, so the answers of the previous
    // batch are cleared before even the size checks. A batch refused for its size therefore does
    // not leave an older result to be read as its own.
    WebServices().Enviar().Clear();
    WebServices().Retorno().Clear();
    try {
        // A refused batch stops here even when the log handler takes the message over.
        if (notasFiscais_->Count() <= 0) GerarException("ERRO: Nenhuma NF-e adicionada ao Lote");
        if (notasFiscais_->Count() > kMaximoNFeLote)
            GerarException("ERRO: Conjunto de NF-e transmitidas (máximo de 50 NF-e) excedido. Quantidade atual: " +
                           std::to_string(notasFiscais_->Count()));
    } catch (const EDFeErroTratado&) {
        return false;
    }
    // Signing precedes validation so that the check covers the signed document, and the hook runs
    // after both. An exception in any of the three steps keeps the batch from being sent.
    notasFiscais_->Assinar();
    notasFiscais_->Validar();
    if (OnAntesDeEnviar) OnAntesDeEnviar(*this);
    const bool resultado = WebServices().Envia(ALote, Sincrono, Zipado);
    // A successful batch can still contain notes that were not confirmed, so each note is asked on
    // its own before it is printed. Without a linked print component the printing is skipped
    // silently and the result of the send stands.
    if (resultado && Imprimir && danfe_) {
        for (int i = 0; i < notasFiscais_->Count(); ++i)
            if (notasFiscais_->Items(i).Confirmada()) notasFiscais_->Items(i).Imprimir();
    }
    return resultado;
}

bool TDAZaNFe::Enviar(int64_t ALote, bool Imprimir, bool Sincrono, bool Zipado) {
    return Enviar(std::to_string(ALote), Imprimir, Sincrono, Zipado);
}

// ---- Consultation, events, voiding, CSC and distribution --------------------------------------

namespace {

// The most events one batch may carry.
constexpr int kMaximoEventosLote = 20;

}  // namespace

bool TDAZaNFe::Consultar(const std::string& AChave, bool AExtrairEventos) {
    try {
        if (notasFiscais_->Count() == 0 && AChave.empty())
            GerarException("ERRO: Nenhuma Nota Fiscal Eletrônica ou Chave Informada!");
        TNFeConsulta& c = WebServices().Consulta();
        auto consultar = [&](const std::string& chave) {
            c.SetNFeChave(chave);
            c.ExtrairEventos = AExtrairEventos;
            c.Executar();
        };
        // A given key takes precedence over the loaded notes. With 3 notes loaded and a key
        // passed, one consultation runs; without the key, three run, one for each note.
        if (!AChave.empty()) {
            // The key on its own: the list and the notes callers hold stay as they are.
            struct Avulsa {
                TNFeConsulta& c;
                // The flag lives in the shared consultation service, so the destructor resets it
                // even when Executar throws. Left set, it would make the next consultation of a
                // loaded note run as if its key stood alone.
                ~Avulsa() { c.ChaveAvulsa = false; }
            } avulsa{c};
            c.ChaveAvulsa = true;
            consultar(AChave);
        } else {
            for (int i = 0; i < notasFiscais_->Count(); ++i) consultar(notasFiscais_->Items(i).NumID());
        }
        return true;
    } catch (const EDFeErroTratado&) {
        return false;
    }
}

bool TDAZaNFe::Cancelamento(const std::string& AJustificativa, int64_t ALote) {
    try {
        if (notasFiscais_->Count() == 0) GerarException("ERRO: Nenhuma Nota Fiscal Eletrônica Informada!");
        TNFeConsulta& c = WebServices().Consulta();
        // Each note is a separate round of consultation, event and sending. If the third note
        // fails, the first two have already been cancelled at the authority and the remaining ones
        // are not attempted.
        for (int i = 0; i < notasFiscais_->Count(); ++i) {
            NotaFiscal& nota = notasFiscais_->Items(i);
            c.SetNFeChave(nota.NumID());
            if (!c.Executar()) GerarException(c.Msg);
            // The shared event list is emptied for every note, so events a caller had placed in
            // EventoNFe are lost. It also guarantees that index 0, read after the send, is the
            // event of the current note.
            eventoNFe_->Evento.Clear();
            TInfEvento& ev = eventoNFe_->Evento.New().InfEvento;
            ev.CNPJ = nota.NFe().Emit.CNPJCPF;
            // The first two digits of the access key are the state code: a key beginning with 3524
            // gives 35. Text that is not a number gives 0.
            ev.SetcOrgao(StrToIntDef(c.NFeChave().substr(0, 2), 0));
            ev.dhEvento = Now();
            ev.tpEvento = teCancelamento;
            ev.chNFe = c.NFeChave();
            ev.detEvento.nProt = c.Protocolo;
            ev.detEvento.xJust = AJustificativa;
            try {
                EnviarEvento(ALote);
            } catch (const EDFeErroTratado&) {
                // An error the log handler already took over passes through unchanged. Falling
                // into the general handler below would send it through GerarException a second
                // time.
                throw;
            } catch (const std::exception& e) {
                // The authority's reason when it gave one; else the failure itself (a transport
                // failure leaves no reason, and an empty message would tell the operator nothing).
                const std::string motivo = WebServices().EnvEvento().EventoRetorno().xMotivo;
                GerarException(motivo.empty() ? std::string(e.what()) : motivo);
            }
            // A processed batch may still refuse the cancellation itself: the note is then not
            // cancelled, and the authority's reason is raised instead of a success.
            const TRetInfEvento& r = eventoNFe_->Evento[0].RetInfEvento;
            if (!UmDe(r.cStat, {135, 136, 155}))
                GerarException(r.xMotivo.empty() ? "Cancelamento não registrado: " + std::to_string(r.cStat) : r.xMotivo);
        }
        return true;
    } catch (const EDFeErroTratado&) {
        return false;
    }
}

bool TDAZaNFe::EnviarCartaCorrecao(int64_t idLote) {
    // Replaces whatever the shared event list held with copies of the letters, leaving
    // CartaCorrecao itself unchanged. The limits are checked in EnviarEvento, so an empty set of
    // letters ends there with the error for a batch without events.
    eventoNFe_->Evento.Clear();
    for (int i = 0; i < cartaCorrecao_->CCe.Evento.Count(); ++i) {
        const TInfEvento& origem = cartaCorrecao_->CCe.Evento[i].InfEvento;
        TInfEvento& ev = eventoNFe_->Evento.New().InfEvento;
        ev.id = origem.id;
        ev.CopiarCabecalho(origem);
        // Set after the header copy so that the event goes out as a correction letter whatever
        // type the source entry carried.
        ev.tpEvento = teCCe;
        ev.detEvento.versao = origem.detEvento.versao;
        ev.detEvento.descEvento = origem.detEvento.descEvento;
        ev.detEvento.SetxCondUso(origem.detEvento.xCondUso());
        ev.detEvento.xCorrecao = origem.detEvento.xCorrecao;
    }
    return EnviarEvento(idLote);
}

bool TDAZaNFe::EnviarEvento(int64_t idLote) {
    try {
        const int n = eventoNFe_->Evento.Count();
        if (n <= 0) GerarException("ERRO: Nenhum Evento adicionado ao Lote");
        if (n > kMaximoEventosLote)
            GerarException("ERRO: Conjunto de Eventos transmitidos (máximo de 20) excedido. Quantidade atual: " +
                           std::to_string(n));
        TNFeEnvEvento& envio = WebServices().EnvEvento();
        envio.idLote = idLote;
        // Completes every event before the single send below, so a key that matches no loaded note
        // stops the batch with none of its events sent. The values are written into the shared
        // list itself and remain there after the call.
        for (int i = 0; i < n; ++i) {
            TInfEvento& ev = eventoNFe_->Evento[i].InfEvento;
            if (ev.nSeqEvento == 0) ev.nSeqEvento = 1;
            // The environment comes from the settings and replaces what the caller put in the
            // event. The sequence number is different: only a zero is replaced, so a second event
            // of the same kind for a note must bring its own number.
            ev.tpAmb = Configuracoes().WebServices().Ambiente;
            // With no notes loaded there is nothing to complete from, so the event goes out with
            // the key, CNPJ and protocol the caller gave.
            if (notasFiscais_->Count() == 0) continue;
            const std::string chave = SomenteDigitos(ev.chNFe);
            NotaFiscal* nota = nullptr;
            // An event without a key belongs to the first loaded note, however many are loaded.
            // Two events without keys would both be completed from note 0.
            if (chave.empty()) {
                nota = &notasFiscais_->Items(0);
            } else {
                for (int j = 0; j < notasFiscais_->Count() && !nota; ++j)
                    if (notasFiscais_->Items(j).NumID() == chave) nota = &notasFiscais_->Items(j);
                if (!nota) GerarException("Não existe NFe com a chave [" + chave + "] carregada");
            }
            if (Trim(ev.CNPJ).empty()) ev.CNPJ = nota->NFe().Emit.CNPJCPF;
            // The key must be filled before the protocol step, because the consultation below uses
            // ev.chNFe.
            if (chave.empty()) ev.chNFe = nota->NumID();
            // The protocol is looked for in three places, the cheapest first: the event, then the
            // loaded note, then a consultation at the authority. Only a cancellation needs it, so
            // other event types never cause the extra request here.
            if (ev.tpEvento == teCancelamento && Trim(ev.detEvento.nProt).empty()) {
                ev.detEvento.nProt = nota->NFe().procNFe.nProt;
                if (Trim(ev.detEvento.nProt).empty()) {
                    TNFeConsulta& c = WebServices().Consulta();
                    c.SetNFeChave(ev.chNFe);
                    if (!c.Executar()) GerarException(c.Msg);
                    ev.detEvento.nProt = c.Protocolo;
                }
            }
        }
        const bool resultado = envio.Executar();
        if (!resultado) GerarException(envio.Msg);
        return resultado;
    } catch (const EDFeErroTratado&) {
        return false;
    }
}

bool TDAZaNFe::Inutilizar(const std::string& ACNPJ, const std::string& AJustificativa, int AAno, int ASerie,
                          int ANumInicial, int ANumFinal) {
    try {
        WebServices().Inutiliza(ACNPJ, AJustificativa, AAno, Configuracoes().Geral().ModeloDFCodigo(), ASerie,
                                ANumInicial, ANumFinal);
        return true;
    } catch (const EDFeErroTratado&) {
        return false;
    }
}

bool TDAZaNFe::AdministrarCSC(const std::string& ARaizCNPJ, TpcnIndOperacao AIndOP, int AIdCSC,
                              const std::string& ACodigoCSC) {
    TAdministrarCSCNFCe& s = WebServices().AdministrarCSCNFCe();
    s.RaizCNPJ = ARaizCNPJ;
    s.indOP = AIndOP;
    s.idCsc = AIdCSC;
    s.codigoCsc = ACodigoCSC;
    // The refusal is raised inside the try so that both outcomes are covered: a message taken over
    // by the log handler ends in the false below, and any other exception reaches the caller.
    try {
        if (s.Executar()) return true;
        GerarException(s.Msg);
    } catch (const EDFeErroTratado&) {
    }
    return false;
}

bool TDAZaNFe::DistribuicaoDFe(int AcUFAutor, const std::string& ACNPJCPF, const std::string& AultNSU,
                               const std::string& ANSU, const std::string& AchNFe) {
    TDistribuicaoDFe& s = WebServices().DistribuicaoDFe();
    // All five fields are assigned on every call because the service object is reused. The three
    // shortcuts below pass empty strings for the criteria they do not use, which removes an NSU or
    // key left by an earlier query.
    s.cUFAutor = AcUFAutor;
    s.CNPJCPF = ACNPJCPF;
    s.ultNSU = AultNSU;
    s.NSU = ANSU;
    s.chNFe = AchNFe;
    try {
        if (s.Executar()) return true;
        GerarException(s.Msg);
    } catch (const EDFeErroTratado&) {
    }
    return false;
}

bool TDAZaNFe::DistribuicaoDFePorUltNSU(int AcUFAutor, const std::string& ACNPJCPF, const std::string& AultNSU) {
    return DistribuicaoDFe(AcUFAutor, ACNPJCPF, AultNSU, "", "");
}

bool TDAZaNFe::DistribuicaoDFePorNSU(int AcUFAutor, const std::string& ACNPJCPF, const std::string& ANSU) {
    return DistribuicaoDFe(AcUFAutor, ACNPJCPF, "", ANSU, "");
}

bool TDAZaNFe::DistribuicaoDFePorChaveNFe(int AcUFAutor, const std::string& ACNPJCPF, const std::string& AchNFe) {
    return DistribuicaoDFe(AcUFAutor, ACNPJCPF, "", "", AchNFe);
}

bool TDAZaNFe::GravarStream(std::string& AStream) {
    // The XML is generated again on each call, so changes made to the events since the last send
    // are included. XmlEnvio is overwritten as a side effect.
    eventoNFe_->GerarXml();
    AStream = eventoNFe_->XmlEnvio;
    return true;
}

ImpressaoDANFE& TDAZaNFe::DANFEAssociado() {
    // GerarException leaves by an exception whether or not the log handler takes the message, so
    // the dereference below is reached only with a linked component.
    if (!danfe_) GerarException("Componente DANFE não associado.");
    return *danfe_;
}

void TDAZaNFe::ImprimirEvento() { DANFEAssociado().ImprimirEVENTO(nullptr); }
void TDAZaNFe::ImprimirEventoPDF() { DANFEAssociado().ImprimirEVENTOPDF(nullptr); }
void TDAZaNFe::ImprimirInutilizacao() { DANFEAssociado().ImprimirINUTILIZACAO(nullptr); }
void TDAZaNFe::ImprimirInutilizacaoPDF() { DANFEAssociado().ImprimirINUTILIZACAOPDF(nullptr); }

void TDAZaNFe::EnviarEmailEvento(const std::string& sPara, const std::string& sAssunto,
                                 const std::vector<std::string>& sMensagem, const std::vector<std::string>& sCC,
                                 const std::vector<std::string>& Anexos, const std::vector<std::string>& sReplyTo) {
    std::vector<std::string> anexos = Anexos;
    // The registered event document when the authority gave one: the name promises a procEventoNFe,
    // and the stream alone is the unsigned request.
    std::string xml;
    if (eventoNFe_->Evento.Count() > 0 && !eventoNFe_->Evento[0].RetInfEvento.XML.empty())
        xml = eventoNFe_->Evento[0].RetInfEvento.XML;
    else
        GravarStream(xml);
    // Must come before ArquivoPDF is read, since the attachment is the file this step prints. It
    // also raises when no print component is linked, which is what makes the direct use of danfe_
    // on the next line valid.
    ImprimirEventoPDF();
    anexos.push_back(danfe_->ArquivoPDF());
    const std::string id = eventoNFe_->Evento.Count() > 0 ? eventoNFe_->Evento[0].InfEvento.id : "";
    EnviarEmail(sPara, sAssunto, sMensagem, sCC, anexos, &xml, SomenteDigitos(id) + "-procEventoNFe.xml", sReplyTo, {});
}

TDAZaNFe::~TDAZaNFe() {
    // Clears the print component's pointer back to this object, since the print component is not
    // owned and may outlive it.
    if (ImpressaoDANFE* d = danfe_) {
        danfe_ = nullptr;
        if (d->nfe_ == this) d->nfe_ = nullptr;
    }
    // Members would otherwise be destroyed in reverse order of declaration, with the notes last.
    // Releasing them here destroys them while the web services, the events and the base component
    // still exist.
    notasFiscais_.reset();
}

void TDAZaNFe::SetDANFE(ImpressaoDANFE* danfe) {
    if (danfe == danfe_) return;
    ImpressaoDANFE* antigo = danfe_;
    // Mirrors ImpressaoDANFE::SetDAZaNFe. Linking D to N runs SetDANFE(D), which stores D and
    // calls SetDAZaNFe(N); that stores N, sees that N already points to D, and stops.
    danfe_ = nullptr;
    if (antigo && antigo->nfe_ == this) antigo->SetDAZaNFe(nullptr);
    danfe_ = danfe;
    if (danfe && danfe->nfe_ != this) danfe->SetDAZaNFe(this);
}

void TDAZaNFe::SetStatus(TStatusDAZaNFe status) {
    if (status == status_) return;
    // Stored before the callback, so a handler that reads Status() sees the new value and one that
    // sets the same status again returns at once.
    status_ = status;
    if (OnStatusChange) OnStatusChange(*this);
}

std::string TDAZaNFe::GetNomeModeloDFe() const {
    // The cast is needed because Configuracoes() has no const form; the settings are only read
    // here.
    return const_cast<TDAZaNFe*>(this)->Configuracoes().Geral().ModeloDF() == moNFCe ? "NFCe" : "NFe";
}

std::string TDAZaNFe::GetNameSpaceURI() const { return NAME_SPACE; }

bool TDAZaNFe::CstatConfirmada(int AValue) const { return UmDe(AValue, {100, 110, 150, 301, 302, 303}); }
bool TDAZaNFe::CstatProcessado(int AValue) const { return CstatConfirmada(AValue); }
bool TDAZaNFe::CstatCancelada(int AValue) const { return UmDe(AValue, {101, 135, 151, 155}); }

bool TDAZaNFe::EhAutorizacao(TpcnVersaoDF AVersao, TpcnModeloDF AModelo, int AUFCodigo) const {
    // State code 13 is the exception for NFC-e in layout 3.10 only. With 4.00 the same state falls
    // to the next line and gives true, and layouts other than these two give false.
    if (AModelo == moNFCe && AVersao == ve310) return AUFCodigo != 13;
    return AVersao == ve310 || AVersao == ve400;
}

TSchemaNFe TDAZaNFe::IdentificaSchema(const std::string& AXML) const {
    // The markers omit the closing bracket because these elements carry attributes. The first
    // match wins, and an XML with none of the markers is treated as a note.
    if (AXML.find("<infNFe") != std::string::npos) return schNfe;
    if (AXML.find("<infCanc") != std::string::npos) return schcancNFe;
    if (AXML.find("<infInut") != std::string::npos) return schInutNFe;
    if (AXML.find("<infEvento") != std::string::npos) {
        std::string tipo;
        const size_t a = AXML.find("<tpEvento>");
        if (a != std::string::npos) {
            const size_t b = AXML.find("</tpEvento>", a);
            // The 10 is the length of the opening tag, so only the text between the tags is kept.
            // A missing or unlisted event type ends in schEnvCCe, so a new type needs its own line
            // here.
            if (b != std::string::npos) tipo = Trim(AXML.substr(a + 10, b - a - 10));
        }
        if (tipo == "110111") return schEnvEventoCancNFe;
        if (tipo == "210200" || tipo == "210210" || tipo == "210220" || tipo == "210240") return schEnvConfRecebto;
        if (tipo == "110140") return schEnvEPEC;
        return schEnvCCe;
    }
    return schNfe;
}

std::string TDAZaNFe::NomeServicoToNomeSchema(const std::string& NomeServico) {
    bool ok = false;
    const TLayOut layout = ServicoToLayOut(ok, NomeServico);
    // An unknown service and a known one without a schema both give an empty name, so callers
    // cannot tell the two apart.
    if (!ok) return "";
    const TSchemaNFe schema = LayOutToSchema(layout);
    return schema == schErro ? "" : SchemaNFeToStr(schema);
}

std::string TDAZaNFe::GerarNomeArqSchema(TLayOut ALayOut, double VersaoServico) {
    const TSchemaNFe schema = LayOutToSchema(ALayOut);
    if (schema == schErro) return "";
    double versao = VersaoServico;
    std::string arquivo;
    LocalizarArqSchema(SchemaNFeToStr(schema), versao, arquivo);
    return arquivo;
}

std::string TDAZaNFe::GerarNomeArqSchemaEvento(TSchemaNFe ASchemaEventoNFe, double VersaoServico) {
    if (VersaoServico == 0) return "";
    return Configuracoes().Arquivos().PathSchemas() + SchemaEventoToStr(ASchemaEventoNFe) +
           (ASchemaEventoNFe == schEnvEPEC ? GetNomeModeloDFe() : "") + SeparadorVersaoSchema() +
           FormatarDecimalXML(VersaoServico, 2, '.') + ".xsd";
}

void TDAZaNFe::LerServicoDeParams(TLayOut LayOutServico, double& Versao, std::string& URL, std::string& Servico,
                                  std::string& SoapAction) {
    TConfiguracoesNFe& c = Configuracoes();
    std::string lugar = c.WebServices().UF();
    // Only these two emission forms replace the state; every other form keeps the state's own
    // endpoint. The version is set from the settings and the three texts are emptied before the
    // lookup, so nothing from an earlier call remains in them.
    if (c.Geral().FormaEmissao == teSVCAN) lugar = "SVC-AN";
    if (c.Geral().FormaEmissao == teSVCRS) lugar = "SVC-RS";
    Versao = VersaoDFToDbl(c.Geral().VersaoDF);
    URL.clear();
    Servico.clear();
    SoapAction.clear();
    LerServicoDeParams(GetNomeModeloDFe(), lugar, c.WebServices().Ambiente, LayOutToServico(LayOutServico), Versao, URL,
                       Servico, SoapAction);
}

std::string TDAZaNFe::LerVersaoDeParams(TLayOut LayOutServico) {
    TConfiguracoesNFe& c = Configuracoes();
    const double v = LerVersaoDeParams(GetNomeModeloDFe(), c.WebServices().UF(), c.WebServices().Ambiente,
                                       LayOutToServico(LayOutServico), VersaoDFToDbl(c.Geral().VersaoDF));
    return FormatarDecimalXML(v, 2, '.');
}

TpcnVersaoQrCode TDAZaNFe::AjustarVersaoQRCode(TpcnVersaoQrCode AVersaoQRCode, TpcnVersaoDF AVersaoXML) const {
    // Relies on the layout versions being declared in ascending order. Up to 3.10 the configured
    // QR version is ignored and veqr000 is used; above it veqr000 is raised to veqr100, and
    // veqr100 or veqr200 stay as configured.
    if (AVersaoXML <= ve310) return veqr000;
    return AVersaoQRCode == veqr000 ? veqr100 : AVersaoQRCode;
}

std::string TDAZaNFe::DataHoraQRCode(int CUF, TDateTime quando) {
    const DateParts p = DecodeDateTime(quando);
    const std::string texto = InteiroComZeros(p.Year, 4) + "-" + InteiroComZeros(p.Month, 2) + "-" +
                              InteiroComZeros(p.Day, 2) + "T" + InteiroComZeros(p.Hour, 2) + ":" +
                              InteiroComZeros(p.Minute, 2) + ":" + InteiroComZeros(p.Second, 2);
    // Only the suffix depends on the time zone mode; the clock reading is not converted. A time of
    // 9:07:02 is always written 09:07:02, followed by the configured offset, the state's offset at
    // that moment, or the computer's.
    const TTimeZoneConf& fuso = Configuracoes().WebServices().TimeZoneConf;
    switch (fuso.ModoDeteccao()) {
        case tzManual: return texto + fuso.TimeZoneStr();
        case tzPCN: return texto + TextoDeslocamentoUF(CUFToUF(CUF), quando);
        case tzSistema: break;
    }
    return texto + DeslocamentoDoComputador();
}

std::string TDAZaNFe::GetURLQRCode(int CUF, TpcnTipoAmbiente TipoAmbiente, const std::string& AChaveNFe,
                                   const std::string& Destinatario, TDateTime DataHoraEmissao, double ValorTotalNF,
                                   double ValorTotalICMS, const std::string& DigestValue, double Versao) {
    TGeralConfNFe& geral = Configuracoes().Geral();
    bool ok = false;
    const TpcnVersaoQrCode versaoQR = AjustarVersaoQRCode(geral.VersaoQRCode, DblToVersaoDF(ok, Versao));
    // Without the company's own security code the authority refuses the QR code: no substitute.
    const std::string csc = geral.CSC();
    if (Trim(csc).empty())
        throw EDAZaNFeException(
            "CSC não informado: o QR Code da NFC-e precisa do Código de Segurança do Contribuinte (CSC) e de "
            "seu identificador (IdCSC), fornecidos pela SEFAZ. Informe-os na configuração da NFC-e.");

    const std::string base =
        LerURLDeParams("NFCe", CUFToUF(CUF), TipoAmbiente, "URL-QRCode", VersaoQrCodeToDbl(versaoQR));
    const std::string chave = ChaveDoTexto(AChaveNFe);
    const std::string destinatario = Trim(Destinatario);
    // For these three state codes the hexadecimal text of the digest and of the date uses the
    // other letter case. The final hash does not follow this choice.
    const bool minusculas = CUF == 35 || CUF == 41 || CUF == 50;
    const std::string ambiente = TipoAmbiente == taProducao ? "1" : "2";
    const std::string digestHex = TextoHexadecimal(DigestValue, minusculas);
    long long idToken = 0;
    {
        const std::string id = Trim(geral.IdCSC());
        // The limit of 17 digits keeps stoll within the range of a 64-bit number. An empty, longer
        // or non-numeric identifier counts as 0 instead of raising.
        if (!id.empty() && id.size() < 18 && TextoSoDigitos(id)) idToken = std::stoll(id);
    }
    // An identifier typed as 000001 becomes 1 in version 2 of the QR code, while the earlier
    // versions pad it back to 000001.
    const std::string token = versaoQR == veqr200 ? std::to_string(idToken) : InteiroComZeros(idToken, 6);

    std::string parametros;
    if (versaoQR != veqr200) {
        parametros = "chNFe=" + chave + "&nVersao=100&tpAmb=" + ambiente;
        if (!destinatario.empty()) parametros += "&cDest=" + destinatario;
        parametros += "&dhEmi=" + TextoHexadecimal(DataHoraQRCode(CUF, DataHoraEmissao), minusculas) +
                      "&vNF=" + Valor2(ValorTotalNF) + "&vICMS=" + Valor2(ValorTotalICMS) + "&digVal=" + digestHex +
                      "&cIdToken=";
    } else {
        parametros = chave + "|2|" + ambiente + "|";
        // Index 34 is the 35th character of the key, the emission type; the length test keeps a
        // short key from being read past its end. For day 5 and a total of 10.5 the added text is
        // 05|10.50| followed by the digest and a bar.
        if (chave.size() >= 35 && chave[34] == '9')  // offline contingency
            parametros += InteiroComZeros(DecodeDateTime(DataHoraEmissao).Day, 2) + "|" + Valor2(ValorTotalNF) + "|" +
                          digestHex + "|";
    }
    // The security code enters the hash right after the token but is never placed in the returned
    // address. The parameters must be hashed exactly as they are returned, so any change to their
    // text has to be made before this line.
    const std::string hash = TextoHexadecimal(DigestBinario(parametros + token + csc, dgstSHA1), false);
    if (versaoQR != veqr200)
        return base + (base.find('?') != std::string::npos ? "&" : "?") + parametros + token + "&cHashQRCode=" + hash;
    // Some configured addresses may already contain the parameter name, so it is added only when
    // absent. The earlier form above likewise joins with an ampersand when the address already has
    // a question mark.
    return base + (base.find("?p=") != std::string::npos ? "" : "?p=") + parametros + token + "|" + hash;
}

std::string TDAZaNFe::GetURLConsultaNFCe(int CUF, TpcnTipoAmbiente TipoAmbiente, double Versao) {
    bool ok = false;
    const TpcnVersaoQrCode versaoQR = AjustarVersaoQRCode(Configuracoes().Geral().VersaoQRCode, DblToVersaoDF(ok, Versao));
    return LerURLDeParams("NFCe", CUFToUF(CUF), TipoAmbiente, "URL-ConsultaNFCe", VersaoQrCodeToDbl(versaoQR));
}

std::string TDAZaNFe::GerarChaveContingencia(const TNFe& FNFe) const {
    const bool exterior = FNFe.Dest.EnderDest.UF == "EX";
    std::string chave;
    if (exterior)
        chave = "99";
    else
        chave = InteiroComZeros(FNFe.Ide.tpNF == tnSaida ? FNFe.Dest.EnderDest.cMun : FNFe.Emit.EnderEmit.cMun, 7)
                    .substr(0, 2);
    const TpcnTipoEmissao t = FNFe.Ide.tpEmis;
    chave += t == teContingencia || t == teFSDA || t == teSVCAN || t == teSVCRS ? TipoEmissaoToStr(t) : "0";
    if (exterior) {
        chave += std::string(14, '0');
    } else {
        // The document's characters without its mask (a CNPJ typed with dots and bars stays 14 long).
        std::string doc = CNPJCPFSemMascara(Trim(FNFe.Dest.CNPJCPF));
        // An 11-digit CPF gets three leading zeros, and a missing document becomes 14 zeros, so
        // this field keeps its width of 14.
        if (doc.size() < 14) doc.insert(0, 14 - doc.size(), '0');
        chave += doc.substr(0, 14);
    }
    // The value is written in cents without a separator: 1234.56 becomes 00000000123456. Rounding
    // matters because 0.29 * 100 is slightly below 29 in binary and truncation would lose a cent.
    chave += InteiroComZeros(std::llround(FNFe.Total.ICMSTot.vNF * 100), 14);
    chave += FNFe.Total.ICMSTot.vICMS != 0 ? "1" : "2";
    chave += FNFe.Total.ICMSTot.vST != 0 ? "1" : "2";
    chave += InteiroComZeros(DecodeDateTime(FNFe.Ide.dEmi).Day, 2);
    // Modulo 11 with the weights 2 to 9 from the right (4, 3, 2, 9, 8 ... from the left).
    int soma = 0;
    for (size_t i = 0; i < chave.size(); ++i) {
        const int peso = 2 + int((chave.size() - 1 - i) % 8);
        // A letter in the document counts as its character code minus 48, so A counts as 17.
        soma += (static_cast<unsigned char>(chave[i]) - '0') * peso;
    }
    const int resto = soma % 11;
    // Remainders 0 and 1 would give 11 and 10, which do not fit one digit, so both become 0. A
    // remainder of 4 gives 7. This digit completes the 36: 2 + 1 + 14 + 14 + 1 + 1 + 2 + 1.
    chave += char('0' + (resto <= 1 ? 0 : 11 - resto));
    return chave;
}

void TDAZaNFe::EnviarEmail(const std::string& sPara, const std::string& sAssunto,
                           const std::vector<std::string>& sMensagem, const std::vector<std::string>& sCC,
                           const std::vector<std::string>& Anexos, const std::string* StreamNFe,
                           const std::string& NomeArq, const std::vector<std::string>& sReplyTo,
                           const std::vector<std::string>& sBCC) {
    SetStatus(stNFeEmail);
    try {
        // The qualified name is required: an unqualified call would choose this override again and
        // recurse.
        TDAZaDFe::EnviarEmail(sPara, sAssunto, sMensagem, sCC, Anexos, StreamNFe, NomeArq, sReplyTo, sBCC);
    } catch (...) {
        SetStatus(stIdle);
        throw;
    }
    SetStatus(stIdle);
}

}  // namespace vantre
