/*
 * Takes a sale's NFC-e through issue, sending, consultation, cancellation and printing, and voids
 * numbers that were not used. Autorizar first settles sends left without an answer;
 * AutorizarOperacao then fills and transmits the document through an AutorizarNFCe object, and
 * RegistrarResposta writes the outcome to the sale and to the number ledger, nfce_numeracao, in
 * one transaction. The ledger drives the recovery: a row is "enviando" from just before the send
 * until an answer or a decision replaces that state. The object's fields (sale, company, number,
 * key, XML, codes) are working state that the steps read and overwrite, so the order of calls
 * matters and one object serves one operation at a time.
 */
#include "fiscal/emission/GerarNFCe.h"

#include <memory>

#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/SettingsStore.h"
#include "base/Text.h"
#include "fiscal/emission/AutorizarNFCe.h"
#include "fiscal/emission/CancelarNFCe.h"
#include "fiscal/emission/FalhaConexao.h"
#include "fiscal/emission/ImprimirNFCe.h"
#include "fiscal/emission/NumeracaoNFCe.h"
#include "fiscal/emission/TNFCe.h"
#include "fiscal/model/pcnConversao.h"
#include "fiscal/model/pcnNFe.h"
#include "fiscal/model/messages/RetEventoNFe.h"
#include "fiscal/transport/component/NotasFiscais.h"
#include "fiscal/transport/services/NFeConsulta.h"
#include "fiscal/transport/services/WebServices.h"
#include "fiscal/transport/ssl/FalhaTransporte.h"
#include "shell/configuracao/VersaoDocumentoFiscal.h"
#include "shell/db/uProjeto.h"
#include "shell/db/Conexao.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"
#include "shell/db/Transacao.h"

namespace vantre {

namespace {

// A text cut to `n` bytes without splitting a character.
std::string Corta(const std::string& s, size_t n) {
    if (s.size() <= n) return s;
    // UTF-8 continuation bytes have the form 10xxxxxx, so the cut moves back until byte k starts a
    // character. With n = 255 and a two-byte letter at positions 254 and 255, s[255] is a
    // continuation, k drops to 254 and the letter is left out whole.
    size_t k = n;
    while (k > 0 && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80) --k;
    return s.substr(0, k);
}

// The first <tag>...</tag> of a document of ours.
std::string Marca(const std::string& xml, const std::string& tag) {
    // A plain text search: it finds the tag only when written without attributes, and gives an
    // empty text when either end is missing. "<CRT>3</CRT>" gives "3".
    const std::string a = "<" + tag + ">";
    const size_t i = xml.find(a);
    if (i == std::string::npos) return {};
    const size_t j = xml.find("</" + tag + ">", i);
    if (j == std::string::npos) return {};
    return xml.substr(i + a.size(), j - i - a.size());
}

// An absent key, protocol or XML is stored as null, so the table has one form for "none".
Variant TextoOuNulo(const std::string& s) { return s.empty() ? Variant(Null) : Variant(s); }

// The ledger state of a document in a situation ("" when the answer leaves the number unused).
std::string EstadoNumeracao(TStNFCe st) {
    // These texts are read back by the queries of this file, for example 'autorizado' to refuse a
    // second issue and to find the row to cancel, so a change here must be made there too.
    switch (st) {
        case stNfceAutorizada: return "autorizado";
        case stNfceEnviada: return "semretorno";
        case stNfceOffLine: return "contingencia";
        case stNfceNaoAutorizada: return "naoautorizado";
        case stNfceCancelada: return "cancelado";
        case stNfceDenegada: return "denegado";
        case stNfceInutilizada:
        case stNfceDupDifChaveAcesso:
        case stNfceCnumDifChaveAcesso: return "inutilizado";
        // For these situations RegistrarResposta does not use the state: its default branch puts
        // the row back as it was before the send.
        default: return {};
    }
}

}  // namespace

GerarNFCe::GerarNFCe() : GerarNFCe(std::string()) {}

GerarNFCe::GerarNFCe(std::string arquivoConfiguracao) : arquivo_(std::move(arquivoConfiguracao)) {
    const std::string a = arquivo_.empty() ? ArquivoConfiguracao() : arquivo_;
    contingencia = LerLogicoXML("CKNFCEEMITIREMCONTINGENCIA", a, false);
    sugerir_contingencia = LerLogicoXML("CKNFCESUGERIRCONTINGENCIA", a, false);
}

static std::unique_ptr<AutorizarNFCe> NovoPedido(const std::string& arquivo) {
    return arquivo.empty() ? std::make_unique<AutorizarNFCe>() : std::make_unique<AutorizarNFCe>(arquivo);
}

bool GerarNFCe::Autorizar(int venda, int empresa, TOpNFCe POpNFCe) {
    id_venda = venda;
    id_empresa = empresa;
    const std::string a = arquivo_.empty() ? ArquivoConfiguracao() : arquivo_;
    // Read again on each call, because an earlier sale handled by this same object may have turned
    // contingency on in the store.
    contingencia = LerLogicoXML("CKNFCEEMITIREMCONTINGENCIA", a, false);
    sugerir_contingencia = LerLogicoXML("CKNFCESUGERIRCONTINGENCIA", a, false);
    codigoRet = 0;
    mensagem.clear();
    // Callers look at these two even after a true result, so a leftover value would announce a
    // connection failure this sale did not have.
    falhaConexao.clear();
    contingenciaLigada = false;
    // Only a new issue is held to these checks; sending or consulting a stored document goes
    // ahead. The version refusal comes first, and the first text found is the one told.
    if (POpNFCe == opNfceNormal || POpNFCe == opNfceOffLine) {
        // Nothing is reserved or sent by a workstation that cannot issue.
        std::string falta = RecusaVersaoDF(arquivo_);
        if (falta.empty()) falta = FaltaConfiguracaoNFCe(arquivo_);
        if (!falta.empty()) {
            mensagem = falta;
            return false;
        }
    }
    // A send of this sale, or of this workstation's number, that a cut run left without its
    // answer is settled before either is used again.
    if (ResolverEnviosPendentes()) return true;
    if (POpNFCe == opNfceNormal || POpNFCe == opNfceOffLine) {
        // A sale whose document is authorised gets no second one: its stored results stand.
        std::string estado;
        BuscaValorString(estado,
                         "select situacao from nfce_numeracao where id_empresa=:emp and id_venda=:venda and"
                         " situacao='autorizado'",
                         {id_empresa, id_venda}, "", false);
        if (!estado.empty()) {
            // No request is made on this path, so the code returned to the caller is the one
            // stored with the sale.
            CarregarXmlVenda(true);
            codigoRet = codigoAnt;
            return true;
        }
    }
    return AutorizarOperacao(POpNFCe);
}

// Loads the sale's stored document and number into the fields. Nulls arrive as empty text or 0, so
// a sale without a document gives an empty xml and no error; raise concerns only a sale row that
// does not exist. With raise false and no row, xml alone is cleared and the other fields keep what
// they had.
void GerarNFCe::CarregarXmlVenda(bool raise) {
    auto q = CriaQuery();
    AbreSQL(*q,
            "select coalesce(xml, '') as xml, coalesce(ven_041, 0) as cstat, coalesce(ven_039, 0) as numero,"
            " coalesce(ven_040, 0) as cnumero, coalesce(ven_036, 0) as serie, coalesce(ven_038, '') as chave"
            " from venda where ven_001=:venda and emp_001=:emp",
            {id_venda, id_empresa});
    if (q->Eof()) {
        if (raise) throw Exception("XML Não encontrado");
        xml.clear();
        return;
    }
    xml = q->FieldByName("xml").AsString();
    codigoAnt = q->FieldByName("cstat").AsInteger();
    NumNFCe = q->FieldByName("numero").AsInteger();
    CNumNFCe = q->FieldByName("cnumero").AsInteger();
    SerieNFCe = q->FieldByName("serie").AsInteger();
    Chave = q->FieldByName("chave").AsString();
}

// Runs one operation from filling to registration. There are three kinds of exit: a stored result,
// a false with its reason, and an exception when nothing could be decided. The local guard below
// runs on each of them, so a path that must keep the reservation has to clear devolve before it
// leaves.
bool GerarNFCe::AutorizarOperacao(TOpNFCe op) {
    // An issue that ends without its document leaves no number reserved for the sale: the number
    // goes back to the workstation (a number sent, stored or refused by the authority is no longer
    // reserved and stays with its sale).
    struct Devolucao {
        int id_empresa, id_venda;
        bool devolve = true;
        // Errors are swallowed because this may run while an exception is already on its way up,
        // and a second one leaving a destructor would end the process.
        ~Devolucao() {
            if (!devolve) return;
            try {
                LiberarReservaNFCe(id_empresa, id_venda);
            } catch (...) {
                // The number stays the sale's, for its next issue.
            }
        }
    } devolucao{id_empresa, id_venda};
    auto pedido = NovoPedido(arquivo_);
    // The state the ledger row goes back to if the send comes to nothing. The hook below replaces
    // it with the state found before the send, so a resent offline document can return to its own
    // state.
    std::string anterior = "reservado";
    // The signed document is written to the ledger before it leaves, so a run cut during the send
    // leaves a row that ResolverEnviosPendentes can consult. The hook captures locals by
    // reference, which holds because pedido does not outlive this call.
    pedido->OnAntesDeEnviar = [&](const std::string& chave, const std::string& assinado) {
        anterior = GravarEnvioNFCe(id_empresa, {NumNFCe, CNumNFCe, SerieNFCe}, id_venda, chave, assinado);
        Passo("envio");
    };
    bool resultado = false;
    int codigoEnvio = 0;
    try {
        if (op == opNfceOffLineEnviar || op == opNfceConsultar) {
            CarregarXmlVenda(true);
            // Without a stored document there is nothing to send or consult, so the operation
            // becomes a normal issue and enters the filling block below.
            if (Trim(xml).empty()) op = opNfceNormal;
            else pedido->xml = xml;
        }
        if (op == opNfceNormal || op == opNfceOffLine) {
            DadosVendaNFCe dados(ConexaoPadrao());
            AbrirDadosVenda(dados, id_venda, id_empresa);
            // The number is drawn through a callback, at the moment the filling asks for it. It
            // goes into the fields at once, so a failure later in this method still finds the
            // number that DevolveEnvio and the ledger need.
            const PreenchimentoNFCe p = PreencherNFCe(dados, *pedido, [&] {
                const NumeroNFCe n = ReservarNumeroNFCe(id_empresa, id_venda);
                NumNFCe = n.numero;
                CNumNFCe = n.cnumero;
                SerieNFCe = n.serie;
                Passo("reserva");
                return n;
            });
            codigoAnt = p.codigoAnt;
            NumCumpom = p.NumCumpom;
            NumNFCe = p.NumNFCe;
            CNumNFCe = p.CNumNFCe;
            SerieNFCe = p.SerieNFCe;
        }
        if (op == opNfceNormal || op == opNfceOffLine || op == opNfceOffLineEnviar) resultado = pedido->transmitir(op);
        else if (op == opNfceConsultar) resultado = pedido->consultar();
        else return false;
    } catch (const Exception& e) {
        // Kept before anything else, because the consultation or second transmission below
        // overwrites pedido->codigoRet.
        codigoEnvio = pedido->codigoRet;
        // Lost contact is tested first: the duplicate and refusal branches below both rest on the
        // authority having answered.
        if (FalhaDeConexao(e.Message())) {
            if (op != opNfceNormal && op != opNfceOffLineEnviar) throw;
            if (op == opNfceOffLineEnviar) {
                // The offline document is valid as it stands and stays offline, pending, until the
                // authority answers: its number is its own, the next send tries it again (a copy
                // the authority already took comes back as a duplicate and is consulted).
                devolucao.devolve = false;
                falhaConexao = MensagemParaOperador(e.Message());
                // Called without a code, so the row returns to its former state and keeps the code
                // and reason it had.
                DevolveEnvio(anterior);
                mensagem = "A SEFAZ não respondeu ao envio da NFC-e emitida em contingência (" + falhaConexao +
                           "). A NFC-e continua em contingência, aguardando um novo envio.";
                return false;
            }
            // This sale still goes on as a document sent without an answer; the option written
            // here concerns the following ones.
            if (sugerir_contingencia && op == opNfceNormal) {
                GravaLogicoXML("CKNFCEEMITIREMCONTINGENCIA", true, arquivo_.empty() ? ArquivoConfiguracao() : arquivo_);
                contingenciaLigada = true;
            }
            falhaConexao = MensagemParaOperador(e.Message());
            // The authority may have received the document although its answer was lost, so it is
            // not issued again: it is taken as sent, and the common registration below stores it
            // as "semretorno".
            resultado = pedido->transmitir(opNfceEnviada);
        } else if (UpperCase(e.Message()).find("DUPLICIDADE") != std::string::npos && !pedido->xml.empty()) {
            // A duplicate may be this very document, whose first answer was lost, or another one
            // under the same number. The consultation tells them apart: the first case falls
            // through to the ordinary registration after the catch.
            resultado = pedido->consultar();
            const TStNFCe st = pedido->SituacaoNFCe();
            const bool usado = st == stNfceDupDifChaveAcesso || st == stNfceCnumDifChaveAcesso ||
                               CStatParaSituacaoNFCe(codigoEnvio) == stNfceDupDifChaveAcesso ||
                               CStatParaSituacaoNFCe(codigoEnvio) == stNfceCnumDifChaveAcesso;
            if (usado && st != stNfceAutorizada) {
                // The number is someone else's: it leaves the reservation, the sale keeps nothing of it.
                pedido->codigoRet = codigoEnvio ? codigoEnvio : pedido->codigoRet;
                // The send's own code was put back just above, so the refusal is stored under it.
                // The original exception then still goes up, and the caller hears of the
                // duplicate.
                RegistrarResposta(*pedido, op, anterior);
                throw;
            }
        } else if (codigoEnvio > 0 && (op == opNfceNormal || op == opNfceOffLineEnviar)) {
            // The authority answered and refused: false with its reason, stored by its situation
            // (an unknown code leaves the number unused).
            const bool r = RegistrarResposta(*pedido, op, anterior);
            // Set after the registration, since RegistrarResposta copies the request's own message
            // over this field.
            mensagem = e.Message();
            return r;
        } else {
            // Without an answer the row stays "enviando" and is consulted before its next use.
            throw;
        }
    }
    (void)resultado;
    // True means the document is stored and its number stays with the sale; on false the guard
    // gives back a number that is still reserved.
    devolucao.devolve = !RegistrarResposta(*pedido, op, anterior);
    return !devolucao.devolve;
}

// Only the answer is copied. Number, series and codigoAnt stay as they are, because they come from
// the reservation or from the sale, not from the request.
void GerarNFCe::CopiarResultados(AutorizarNFCe& p) {
    codigoRet = p.codigoRet;
    mensagem = p.mensagem;
    xml = p.xml;
    Chave = p.Chave;
    Motivo = p.Motivo;
    NProt = p.NProt;
    DhEmi = p.DhEmi;
    Recibo = p.Recibo;
}

// Stores an answer by its situation and returns true only when the sale is left holding a
// document: authorised, sent without an answer, or offline. Each branch that changes the sale
// changes the ledger in the same transaction, so the two agree. The parameter anterior serves the
// default branch alone.
bool GerarNFCe::RegistrarResposta(AutorizarNFCe& pedido, TOpNFCe op, const std::string& anterior) {
    CopiarResultados(pedido);
    const TStNFCe st = pedido.SituacaoNFCe();
    const NumeroNFCe n{NumNFCe, CNumNFCe, SerieNFCe};
    const std::string estado = EstadoNumeracao(st);
    const bool emissao = op == opNfceNormal || op == opNfceOffLine;
    // The workstation's reservation is cleared only when it holds this same number and series.
    // While another sale's cut send is being settled, the workstation may hold a different number,
    // which must survive.
    auto deixaReserva = [&] {
        const NumeroNFCe r = LerReservaNFCe();
        if (r.numero == n.numero && r.serie == n.serie) LimparNumeroReservado();
    };
    switch (st) {
        case stNfceAutorizada:
        case stNfceEnviada:
        case stNfceOffLine: {
            {
                TTransacao t;
                AtualizarSituacaoNFCe(op);
                RegistrarSituacaoNFCe(ConexaoPadrao(), id_empresa, n, id_venda, estado, codigoRet, Motivo, Chave, xml);
                if (emissao) {
                    // Where the sale's document came from, with its answer: the shift's pending list
                    // and a retried closing read these.
                    const int crt = StrToIntDef(Marca(xml, "CRT"), 1);
                    // crt_codigo holds the document's CRT less one: "<CRT>3</CRT>" stores 2, and a
                    // document without the tag counts as 1 and stores 0.
                    ExecutaSQLParametros("update venda set pdv_codigo=1, crt_codigo=:crt, tipofiscal='NFCE' where"
                                         " ven_001=:venda and emp_001=:emp",
                                         {crt - 1, id_venda, id_empresa});
                    ExecutaSQLParametros("update encerravenda set ven_satstatus='23' where ven_001=:venda and"
                                         " emp_001=:emp",
                                         {id_venda, id_empresa});
                }
                t.Commit();
            }
            Passo("venda");
            if (emissao) {
                // Runs after the commit and in a transaction of its own: a failure there ends up
                // in mensagem and does not undo the stored document.
                AtualizarDadosVendaNFCe();
                Passo("dados");
            }
            // Comes after the commit, so the reservation is not dropped before the number is on
            // record with its sale.
            deixaReserva();
            Passo("dfe");
            // Nothing is printed when the sale's earlier situation was already "sent", nor while
            // ResolverEnvio works on another sale, which turns imprimir_ off.
            if (emissao && SituacaoAnt() != stNfceEnviada && imprimir_) {
                // The document is stored: a printer failure is told and the result stands (the
                // console reprints it).
                try {
                    ImprimirVenda();
                } catch (const std::exception& e) {
                    MessageBox(std::string("A NFC-e foi registrada, mas o DANFE não pôde ser impresso: ") + e.what() +
                                   "\r\nReimprima-o pela consulta de vendas fiscais.",
                               "Atenção", DialogIcon::Warning);
                }
                Passo("impressao");
            }
            return true;
        }
        case stNfceInutilizada:
        case stNfceDupDifChaveAcesso:
        case stNfceCnumDifChaveAcesso: {
            TTransacao t;
            // Stays 0 when the sale is not found, which counts as not closed.
            int situacaoVenda = 0;
            BuscaValorInteiro(situacaoVenda, "select sit_001 from venda where ven_001=:venda and emp_001=:emp",
                              {id_venda, id_empresa}, "", false);
            const TStNFCe ant = SituacaoAnt();
            if (situacaoVenda == 1 && (ant == stNfceOffLine || ant == stNfceEnviada)) {
                // A closed sale keeps its document and the answer; only the number goes, so the
                // console can issue it again under a new one.
                ExecutaSQLParametros("update venda set ven_039=null, ven_040=null, ven_041=:cstat, ven_042=:motivo"
                                     " where ven_001=:venda and emp_001=:emp",
                                     {codigoRet, Corta(Motivo, 255), id_venda, id_empresa});
            } else {
                // A sale still open, or one whose earlier situation was neither offline nor sent,
                // loses all the document's columns, so its next issue starts afresh.
                AtualizarSituacaoNFCe(opNfceLimpar);
            }
            // Key and XML go in empty, because this document was not accepted under the number.
            RegistrarSituacaoNFCe(ConexaoPadrao(), id_empresa, n, id_venda, estado, codigoRet, Motivo, "", "");
            t.Commit();
            deixaReserva();
            return false;
        }
        case stNfceNaoAutorizada: {
            TTransacao t;
            // The sale gets only the code and the reason. The workstation's reservation is not
            // cleared here, unlike in the branches for used, cancelled or denied numbers, and the
            // ledger row goes on naming the sale.
            AtualizarSituacaoNFCe(opNfceNaoEnviada);
            RegistrarSituacaoNFCe(ConexaoPadrao(), id_empresa, n, id_venda, estado, codigoRet, Motivo, "", "");
            t.Commit();
            return false;
        }
        case stNfceCancelada:
        case stNfceDenegada: {
            // Nothing on the sale; the ledger keeps the document that used the number.
            TTransacao t;
            RegistrarSituacaoNFCe(ConexaoPadrao(), id_empresa, n, id_venda, estado, codigoRet, Motivo, Chave, xml);
            t.Commit();
            deixaReserva();
            return false;
        }
        default: {
            // The situation is not one that settles the number, so the row goes back to its state
            // before the send, this time with the code and reason received. If the request gave no
            // message one is made from them: reason "Rejeicao" and code 999 give "Motivo: Rejeicao
            // (999)".
            DevolveEnvio(anterior, codigoRet, Motivo);
            if (mensagem.empty()) mensagem = Format("Motivo: %s (%d)", {Motivo, codigoRet});
            return false;
        }
    }
}

// Undoes the "enviando" mark of the current number. The update matches only a row still in that
// state, so a call when no send was recorded, or after a result was stored, changes nothing.
void GerarNFCe::DevolveEnvio(const std::string& anterior, const Variant& cstat, const std::string& motivo) {
    // Without an answer the row keeps the code and reason it had.
    const bool resposta = !cstat.IsEmpty();
    TTransacao t;
    ExecutaSQLParametros("update nfce_numeracao set situacao=:ant, cstat=coalesce(:cstat, cstat),"
                         " motivo=coalesce(:motivo, motivo) where id_empresa=:emp and serie=:serie and numero=:numero"
                         " and situacao='enviando'",
                         {anterior, cstat, resposta ? Variant(Corta(motivo, 500)) : Variant(Null), id_empresa,
                          SerieNFCe, NumNFCe});
    t.Commit();
}

// Writes the object's current fields to the sale, with op choosing the columns. It opens no
// transaction: callers hold one, so that the ledger changes together with the sale. An operation
// without a case here writes nothing.
void GerarNFCe::AtualizarSituacaoNFCe(TOpNFCe op) {
    switch (op) {
        case opNfceNormal:
        case opNfceOffLine:
            ExecutaSQLParametros(
                "update venda set ven_038=:chave, ven_037=:dhemi, ven_036=:serie, ven_039=:numero, ven_040=:cnumero,"
                " ven_041=:cstat, ven_042=:motivo, nfce_contingencia=:cont, nfce_contingencia_enviada=false, xml=:xml"
                " where ven_001=:venda and emp_001=:emp",
                {TextoOuNulo(Chave), DhEmi, SerieNFCe, NumNFCe, CNumNFCe, codigoRet, Corta(Motivo, 255),
                 op == opNfceOffLine, TextoOuNulo(xml), id_venda, id_empresa});
            break;
        case opNfceOffLineEnviar:
        case opNfceConsultar:
            // Series and number are left alone, since the stored document already has them. An
            // offline issue leaves the contingency flags as true and false (not sent yet); its
            // later sending makes both true.
            ExecutaSQLParametros(
                "update venda set ven_038=:chave, ven_037=:dhemi, ven_041=:cstat, ven_042=:motivo,"
                " nfce_contingencia=:cont, nfce_contingencia_enviada=:enviada, xml=:xml where ven_001=:venda and"
                " emp_001=:emp",
                {TextoOuNulo(Chave), DhEmi, codigoRet, Corta(Motivo, 255), op == opNfceOffLineEnviar,
                 op == opNfceOffLineEnviar, TextoOuNulo(xml), id_venda, id_empresa});
            break;
        case opNfceCancelar:
            // A cancelled document holds the sale's lines no more.
            ExecutaSQLParametros("update venda set ven_034=:prot, ven_041=:cstat, ven_042=:motivo, xml=:xml,"
                                 " xml_evento=:evento, conteudo_documento=null where ven_001=:venda and emp_001=:emp",
                                 {TextoOuNulo(NProtCanc), codigoRet, Corta(Motivo, 255), TextoOuNulo(xml),
                                  TextoOuNulo(xml_evento), id_venda, id_empresa});
            break;
        case opNfceLimpar:
            // The columns are cleared together so that no remnant passes for a stored document: an
            // empty xml is what makes AutorizarOperacao issue anew.
            ExecutaSQLParametros("update venda set ven_036=null, ven_038=null, ven_037=null, ven_039=null, ven_040=null,"
                                 " ven_041=null, ven_042=null, xml=null, nfce_contingencia=false,"
                                 " nfce_contingencia_enviada=false where ven_001=:venda and emp_001=:emp",
                                 {id_venda, id_empresa});
            break;
        case opNfceNaoEnviada:
            // Whatever document data the sale already held is kept; only the last code and reason
            // change.
            ExecutaSQLParametros("update venda set ven_041=:cstat, ven_042=:motivo where ven_001=:venda and emp_001=:emp",
                                 {codigoRet, Corta(Motivo, 255), id_venda, id_empresa});
            break;
        default:
            break;
    }
}

// Copies the tax figures from the issued XML back to the sale's rows, so they hold what the
// document states. Document lines and rows are paired by position, the third item with the third
// row of Itens, so the query's order must match the order in which the document was filled; each
// loop stops at the shorter side. Items and payments share one transaction. An error becomes a
// message only, because the document already stands.
void GerarNFCe::AtualizarDadosVendaNFCe() {
    try {
        std::unique_ptr<TNFCe> nf = arquivo_.empty() ? std::make_unique<TNFCe>() : std::make_unique<TNFCe>(arquivo_);
        nf->CarregarXml(xml, true);
        const TNFe& doc = nf->NotasFiscais().Items(0).NFe();
        DadosVendaNFCe dados(ConexaoPadrao());
        AbrirDadosVenda(dados, id_venda, id_empresa);
        TTransacao t;
        TQuery& itens = *dados.Itens;
        itens.First();
        for (int i = 0; i < doc.Det.Count() && !itens.Eof(); ++i, itens.Next()) {
            const auto& imp = doc.Det[i].Imposto;
            // Only one of the two tax codes is filled: cso_codigo for Simples Nacional,
            // cst_consumidor for the other regimes, with null in the other. The codes are texts
            // stored as numbers, so "00" becomes 0.
            const bool simples = doc.Emit.CRT == crtSimplesNacional;
            ExecutaSQLParametros(
                "update vendaitem set orm_codigo=:orig, cst_consumidor=:cst, cso_codigo=:csosn, icms_perc=:picms,"
                " icms_valor=:vicms, pis_codigo_saida=:cstpis, pis_perc=:ppis, pis_valor=:vpis,"
                " cof_codigo_saida=:cstcof, cofins_perc=:pcof, cofins_valor=:vcof, mod_codigo=:modal,"
                " cfop_consumidor=:cfop, redbasecalcicms=:redbc, redbasecalcst=:redbcst"
                " where ven_001=:venda and emp_001=:emp and ite_001=:item",
                {StrToIntDef(OrigemMercadoriaToStr(imp.ICMS.orig), 0),
                 simples ? Variant(Null) : Variant(StrToIntDef(CSTIcmsToStr(imp.ICMS.CST), 0)),
                 simples ? Variant(StrToIntDef(CSOSNIcmsToStr(imp.ICMS.CSOSN), 0)) : Variant(Null), imp.ICMS.pICMS,
                 imp.ICMS.vICMS, StrToIntDef(CstPisToStr(imp.PIS.CST), 0), imp.PIS.pPIS, imp.PIS.vPIS,
                 StrToIntDef(CstCofinsToStr(imp.COFINS.CST), 0), imp.COFINS.pCOFINS, imp.COFINS.vCOFINS,
                 itens.FieldByName("Modalidade").AsInteger(), doc.Det[i].Prod.CFOP,
                 itens.FieldByName("RedBc").AsFloat(), itens.FieldByName("RedBcSt").AsFloat(), id_venda, id_empresa,
                 itens.FieldByName("nItem").AsInteger()});
        }
        TQuery& pagamentos = *dados.Pagamentos;
        // Payment rows belong to the closing, not to the sale, hence the key taken from the header
        // row.
        const int enc = dados.Cabecalho->FieldByName("ENC_001").AsInteger();
        pagamentos.First();
        for (int i = 0; i < doc.pag.Count() && !pagamentos.Eof(); ++i, pagamentos.Next())
            ExecutaSQLParametros("update encerravendaitem set sfi_codigo=:sfi where enc_001=:enc and emp_001=:emp and"
                                 " ite_001=:item",
                                 {pagamentos.FieldByName("formapagto").AsInteger(), enc, id_empresa,
                                  pagamentos.FieldByName("npagto").AsInteger()});
        t.Commit();
    } catch (const std::exception& e) {
        mensagem = std::string("AtualizarDadosVendaCFe erro => ") + e.what();
    }
}

// Writes the closing's marks again for a sale that already has its NFC-e. It returns without
// touching anything when the sale does not exist, is of another document type or has no stored
// XML. The status mark is committed first, so it stands even if the item data then fails.
void GerarNFCe::MarcarEncerramento(int venda, int empresa) {
    id_venda = venda;
    id_empresa = empresa;
    std::string tipo;
    BuscaValorString(tipo, "select coalesce(tipofiscal, '') from venda where ven_001=:venda and emp_001=:emp",
                     {id_venda, id_empresa}, "", false);
    if (tipo != "NFCE") return;
    CarregarXmlVenda(false);
    if (Trim(xml).empty()) return;
    {
        TTransacao t;
        ExecutaSQLParametros("update encerravenda set ven_satstatus='23' where ven_001=:venda and emp_001=:emp",
                             {id_venda, id_empresa});
        t.Commit();
    }
    AtualizarDadosVendaNFCe();
}

// Prints whatever xml holds, so callers load or refresh that field first. Errors pass to them,
// since only they know whether the failure matters.
void GerarNFCe::ImprimirVenda() {
    ImprimirNFCe imp(arquivo_);
    imp.imprimir(xml, false);
}

void GerarNFCe::LimparNumeroReservado() { LimparReservaNFCe(); }

// Goes through the sends left without an answer for this sale and for the workstation. True means
// that this sale's own row ended with a document, and Autorizar then stops instead of issuing a
// second one. An error on this sale's row goes up and holds back the issue.
bool GerarNFCe::ResolverEnviosPendentes() {
    bool desta = false;
    for (const LinhaNumeracaoNFCe& l : EnviosPendentesNFCe(id_empresa, id_venda)) {
        if (l.id_venda == id_venda) {
            if (ResolverEnvio(l)) desta = true;
            continue;
        }
        // Another sale's cut send that cannot be settled now stays "enviando" (its number is never
        // handed out while it does) and is tried again at the next issue: this sale goes on.
        try {
            ResolverEnvio(l);
        } catch (const std::exception&) {
        }
    }
    return desta;
}

// Settles one interrupted send by asking the authority about the XML kept in the ledger, then
// registering what it says. True means the row's sale now has a document; false leaves the number
// free or the document pending.
bool GerarNFCe::ResolverEnvio(const LinhaNumeracaoNFCe& l) {
    // The run is this object's for a while: its fields are the row's sale and number.
    const int venda = id_venda;
    const bool imprimir = imprimir_;
    id_venda = l.id_venda;
    // The DANFE is printed only when the row is the calling sale's own; another sale's document
    // must not come out in the middle of this one.
    imprimir_ = venda == l.id_venda;
    struct Restaura {
        GerarNFCe& g;
        int venda;
        bool imprimir;
        ~Restaura() {
            // Only the sale and the print flag are put back, on exceptions too. Number, key and
            // answer fields keep the row's values until a later step overwrites them.
            g.id_venda = venda;
            g.imprimir_ = imprimir;
        }
    } restaura{*this, venda, imprimir};

    // The -1 stands for a sale row that was not found; the test at the end treats it as not
    // closed.
    int situacaoVenda = -1, cstatVenda = 0;
    BuscaValorInteiro(situacaoVenda, "select sit_001 from venda where ven_001=:venda and emp_001=:emp",
                      {l.id_venda, id_empresa}, "", false);
    BuscaValorInteiro(cstatVenda, "select coalesce(ven_041, 0) from venda where ven_001=:venda and emp_001=:emp",
                      {l.id_venda, id_empresa}, "", false);
    codigoAnt = cstatVenda;
    NumNFCe = l.numero;
    CNumNFCe = l.cnumero;
    SerieNFCe = l.serie;
    // A stored document (offline, 217) that was being sent again keeps the operation that sends it.
    const TOpNFCe op = cstatVenda == 107 ? opNfceOffLineEnviar : opNfceNormal;

    auto pedido = NovoPedido(arquivo_);
    pedido->xml = l.xml;
    try {
        // The question comes before any new send, because the document may have arrived although
        // its answer did not.
        pedido->consultar();
    } catch (const Exception& e) {
        // Only lost contact is handled here; another error leaves the row "enviando" and goes to
        // the caller.
        if (!FalhaDeConexao(e.Message())) throw;
        if (cstatVenda == 107) {
            // A stored offline document is not taken for sent while the authority is out of reach:
            // it stays offline and pending, and its next send settles it.
            DevolveEnvio("contingencia");
            return false;
        }
        // The row's signed document is set again before it is taken as sent, whatever the failed
        // consultation did to the field.
        pedido->xml = l.xml;
        pedido->transmitir(opNfceEnviada);
    }
    if (pedido->SituacaoNFCe() == stNfceNaoAutorizada) {
        // The authority never got it: the number is free again for its sale.
        TTransacao t;
        // The state to return to follows from the code stored with the sale: 107 gives
        // "contingencia", 217 gives "naoautorizado", and another code, such as 0 for a sale
        // without an answer, gives "reservado". The false result lets Autorizar go on to issue.
        ExecutaSQLParametros("update nfce_numeracao set situacao=:sit, cstat=217, atualizado=localtimestamp where"
                             " id_empresa=:emp and serie=:serie and numero=:numero and situacao='enviando'",
                             {cstatVenda == 107 ? std::string("contingencia")
                                                : cstatVenda == 217 ? std::string("naoautorizado") : std::string("reservado"),
                              id_empresa, l.serie, l.numero});
        t.Commit();
        return false;
    }
    // The state before the send was held only by the run that was cut, so "reservado" is what an
    // unsettled answer returns the row to.
    const bool feito = RegistrarResposta(*pedido, op, "reservado");
    // The warning is for another sale that now has an authorised document but was not closed. The
    // calling sale needs none, as its own closing goes on with the true result.
    if (feito && pedido->SituacaoNFCe() == stNfceAutorizada && situacaoVenda != 1 && l.id_venda != venda)
        MessageBox(Format("A NFC-e número %d (chave %s) da venda %d foi autorizada pela SEFAZ, mas a venda não foi"
                          " encerrada. Verifique essa venda.",
                          {l.numero, Chave, l.id_venda}),
                   "Atenção", DialogIcon::Warning);
    return feito;
}

// ---- Operations on an NFC-e that exists, and on numbers never used ----------------------------

bool GerarNFCe::Cancelar(int venda, int empresa, const std::string& justificativa) {
    // The authority comes first: sale and ledger change only after it confirms the cancellation. A
    // refusal returns false with its reason in the fields, while a failure to load or send leaves
    // as an exception starting with "Error:".
    id_venda = venda;
    id_empresa = empresa;
    bool resultado = false;
    std::unique_ptr<CancelarNFCe> c;
    try {
        CarregarXmlVenda(true);
        c = std::make_unique<CancelarNFCe>(arquivo_);
        c->xml = xml;
        resultado = c->transmitir(justificativa);
        codigoRet = c->codigoRet;
    } catch (const std::exception& e) {
        throw Exception("Error:" + MensagemParaOperador(e.what()));
    }
    // Copied on a refusal as well, so the caller can show the reason. This is why c is declared
    // outside the try block.
    mensagem = c->mensagem;
    xml = c->xml;
    xml_evento = c->xml_evento;
    Motivo = c->Motivo;
    NProtCanc = c->NProt;
    DhEmi = c->dhEvento;
    if (!resultado && codigoRet == 573) {
        // The event was registered before (a cancellation whose answer was lost): the document's
        // state at the authority tells its protocol.
        auto pedido = NovoPedido(arquivo_);
        pedido->xml = xml;
        try {
            pedido->consultar();
        } catch (const std::exception& e) {
            throw Exception("Error:" + MensagemParaOperador(e.what()));
        }
        // Only a document the authority reports as cancelled turns the refusal into a success;
        // otherwise the 573 stands and the result stays false.
        if (pedido->SituacaoNFCe() == stNfceCancelada) {
            auto& eventos = pedido->FDAZaNFe().WebServices().Consulta().procEventoNFe();
            for (int i = 0; i < eventos.Count(); ++i) {
                auto& ret = eventos.Items(i).RetEventoNFe.retEvento;
                for (int j = 0; j < ret.Count(); ++j)
                    if (ret[j].RetInfEvento.tpEvento == teCancelamento && !ret[j].RetInfEvento.nProt.empty()) {
                        // If several cancellation events carry a protocol, the last one read
                        // stands. An event without its own XML leaves xml_evento as it was.
                        NProtCanc = ret[j].RetInfEvento.nProt;
                        xml_evento = ret[j].RetInfEvento.XML.empty() ? xml_evento : ret[j].RetInfEvento.XML;
                    }
            }
            // 135 is the code of an event registered and linked to its document, so the sale is
            // stored just as after a cancellation answered the first time.
            codigoRet = 135;
            Motivo = pedido->Motivo;
            mensagem = Motivo;
            if (!pedido->xml.empty()) xml = pedido->xml;
            resultado = true;
        }
    }
    if (resultado) {
        {
            TTransacao t;
            AtualizarSituacaoNFCe(opNfceCancelar);
            // The filter on 'autorizado' leaves alone the rows of other numbers this sale went
            // through, such as refused or voided ones.
            ExecutaSQLParametros("update nfce_numeracao set situacao='cancelado', cstat=:cstat, motivo=:motivo,"
                                 " atualizado=localtimestamp where id_empresa=:emp and id_venda=:venda and"
                                 " situacao='autorizado'",
                                 {codigoRet, Corta(Motivo, 500), id_empresa, id_venda});
            t.Commit();
        }
        // The cancellation is already committed, so a printer failure is only told and the result
        // stays true.
        try {
            ImprimirVenda();
        } catch (const std::exception& e) {
            MessageBox(std::string("A NFC-e foi cancelada, mas o DANFE não pôde ser impresso: ") + e.what(), "Atenção",
                       DialogIcon::Warning);
        }
    }
    return resultado;
}

// Asks the authority about the stored document and leaves the answer in the fields, without
// writing to the sale or the ledger. A sale without XML is an error here, whether or not its row
// exists.
bool GerarNFCe::Consultar(int venda, int empresa) {
    id_venda = venda;
    id_empresa = empresa;
    CarregarXmlVenda(false);
    if (Trim(xml).empty()) throw Exception("XML Não encontrado");
    auto pedido = NovoPedido(arquivo_);
    pedido->xml = xml;
    bool resultado = false;
    // The destructor copies the answer even when consultar throws, so the caller can still read
    // the code and reason. Declared after pedido, it is destroyed before it, which keeps its
    // reference valid.
    struct Copia {
        GerarNFCe& g;
        AutorizarNFCe& p;
        ~Copia() {
            g.CopiarResultados(p);
            g.Cancelado = p.SituacaoNFCe() == stNfceCancelada;
        }
    } copia{*this, *pedido};
    resultado = pedido->consultar();
    codigoRet = pedido->codigoRet;
    return resultado;
}

bool GerarNFCe::Imprimir(int venda, int empresa, bool imprimir_pdf, const std::string& caminho_pdf) {
    id_venda = venda;
    id_empresa = empresa;
    try {
        CarregarXmlVenda(true);
        if (imprimir_pdf) {
            ImprimirNFCe imp(arquivo_);
            imp.GravarPDF(xml, caminho_pdf);
        } else {
            ImprimirVenda();
        }
        return true;
    } catch (const std::exception& e) {
        const std::string m = e.what();
        // The text must stay equal to the one CarregarXmlVenda throws: that message goes up
        // unchanged, the others get the "Error:" prefix.
        if (m == "XML Não encontrado") throw;
        throw Exception("Error:" + m);
    }
}

bool GerarNFCe::Inutilizar(const std::string& justificativa, int ano, int modelo, int serie, int numero_inicial,
                           int numero_final) {
    try {
        InutilizarNFCe inut(arquivo_);
        std::string cnpj;
        // The CNPJ is that of the company open in the program, and the ledger entry below is made
        // for the same company.
        BuscaValorString(cnpj, "select coalesce(emp_004, '') from empresas where emp_001=:emp", {ProjetoAtual().iEmp},
                         "", false);
        inut.Inutilizar(cnpj, justificativa, ano, modelo, serie, numero_inicial, numero_final);
    } catch (const std::exception& e) {
        codigoRet = -1;
        mensagem = MensagemParaOperador(e.what());
        return false;
    }
    // The ledger tells a voided number from a lost one.
    try {
        // Only model 65, the NFC-e, is kept in this ledger. This step has its own try because the
        // numbers are already voided at the authority by now: a failure here returns false too,
        // but with a message that says so.
        if (modelo == 65) RegistrarInutilizacaoNFCe(ProjetoAtual().iEmp, serie, numero_inicial, numero_final);
    } catch (const std::exception& e) {
        codigoRet = -1;
        mensagem = "A inutilização foi homologada pela SEFAZ, mas não pôde ser registrada na numeração das NFC-e: " +
                   std::string(e.what());
        return false;
    }
    return true;
}

}  // namespace vantre
