/*
 * Takes an outgoing invoice through the tax authority's electronic invoice services and produces
 * its printed and exported copies. Operations on a stored invoice set id_nota and id_empresa, load
 * the row or its data, and put the document in the component's NotasFiscais list. The network
 * calls leave their answer in shared members such as codigoRet, Motivo, Chave and xml.
 * GravarSituacao then turns codigoRet into a status and writes it together with the stock
 * movements, so it must run after both the load and the answer.
 */
#include "invoices/uGeradorNFe.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "base/FileUtils.h"
#include "base/Clock.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/SettingsStore.h"
#include "base/Text.h"
#include "base/TextUtils.h"
#include "base/Workstation.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/messages/EventoNFe.h"
#include "fiscal/model/messages/RetEventoNFe.h"
#include "fiscal/model/pcnNFe.h"
#include "fiscal/printing/danfe/DAZaNFeDANFeRL.h"
#include "fiscal/transport/component/NotasFiscais.h"
#include "fiscal/transport/services/NFeConsulta.h"
#include "fiscal/transport/services/NFeEnvEvento.h"
#include "fiscal/transport/services/NFeRecepcao.h"
#include "fiscal/transport/services/WebServices.h"
#include "fiscal/transport/ssl/FalhaTransporte.h"
#include "shell/configuracao/VersaoDocumentoFiscal.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Transacao.h"
#include "shell/db/uProjeto.h"
#include "shell/venda/uEstoque.h"

namespace vantre {

namespace {

// The generator lives in a function-local static, created on first use and shared by the whole
// process. It stays empty until DefineGeradorCodigo installs one.
std::function<int(int64_t)>& GeradorCodigo() {
    static std::function<int(int64_t)> gerador;
    return gerador;
}

int NovoCodigo(int64_t numero) {
    if (GeradorCodigo()) return GeradorCodigo()(numero);
    return GerarCodigoDFe(numero, 8);
}

// Drops the three-character prefix of the document's Id, so "NFe3525" gives "3525". An Id of three
// characters or fewer gives an empty key.
std::string ChaveDoId(const std::string& id) { return id.size() > 3 ? id.substr(3) : std::string(); }

// libcurl's codes of an authority that could not be reached or stopped answering.
bool FalhaTransporte(int codigo) {
    switch (codigo) {
        case 5: case 6: case 7: case 18: case 28: case 35: case 52: case 55: case 56: return true;
        default: return false;
    }
}

// A failure of the send that leaves the invoice sent with its result pending.
bool FalhaDeRede(const std::string& mensagem, int codigoInterno) {
    // The numeric code decides first; the message is searched only when the code is not a known
    // transport failure.
    if (FalhaTransporte(codigoInterno)) return true;
    for (const char* c : {"12007", "12002", "12029", "12157"})
        if (mensagem.find(c) != std::string::npos) return true;
    // Upper case makes the search independent of how the service writes its message.
    const std::string u = UpperCase(mensagem);
    for (const char* t : {"TIMED OUT", "ERRO NAO CATALOGADO", "SERVICO PARALISADO", "ERRO INTERNO"})
        if (u.find(t) != std::string::npos) return true;
    return false;
}

}  // namespace

// Reduces the authority's return code to a small group number that the rest of the class branches
// on. Group 0 is authorised, 2 is received or still being processed, 3 is cancelled, and 6 and 7
// are the duplicates that Autorizar tries to recover. An unlisted code falls into 9.
int SituacaoRetornoNFe(int c) {
    switch (c) {
        case 100: case 150: return 0;
        case 217: return 1;
        case 103: case 104: case 105: return 2;
        case 101: case 151: return 3;
        case 102: case 206: case 256: case 563: return 4;
        case 110: case 301: case 302: case 303: return 5;
        case 539: return 6;
        case 613: return 7;
        case 204: return 8;
        default: return 9;
    }
}

// Maps a group of SituacaoRetornoNFe to the id_situacao stored on the invoice. Code 100 gives
// group 0 and status 11; code 105 gives group 2 and status 12. The result -1, as for code 539 in
// group 6, tells GravarSituacao to write nothing.
int StatusDaSituacaoNFe(int s) {
    switch (s) {
        case 0: return 11;
        case 1: return 0;
        case 2: return 12;
        case 3: return 2;
        case 4: return 13;
        case 5: return 14;
        case 6: case 7: case 8: return -1;
        default: return 0;
    }
}

// Builds a short numeric lot from single digits of the year, day and hour followed by minutes and
// seconds. For 17 March 2025 at 14:05:09 the text is 250317140509; positions 1, 4 and 6 give 5, 1
// and 1, the tail gives 0509, and the lot is 5110509.
int64_t LoteCancelamentoNFe(TDateTime quando) {
    const std::string t = FormatDateTime("yymmddhhnnss", quando);
    return std::stoll(t.substr(1, 1) + t.substr(4, 1) + t.substr(6, 1) + t.substr(8));
}

// Returns up to 44 characters, the length of an access key, after the "chNFe:" marker. Without the
// marker the result is empty, which Autorizar takes as nothing to recover.
std::string ChaveDoMotivo(const std::string& motivo) {
    const size_t p = motivo.find("chNFe:");
    if (p == std::string::npos) return "";
    return motivo.substr(p + 6, 44);
}

// Replaces the code generator for every instance in the process; passing an empty function brings
// back GerarCodigoDFe.
void TGerarNFe::DefineGeradorCodigo(std::function<int(int64_t)> gerador) { GeradorCodigo() = std::move(gerador); }

TGerarNFe::TGerarNFe() : FDAZaNFe(std::make_unique<uGeradorNFe::TNFe>()) {}
TGerarNFe::TGerarNFe(const std::string& arquivo) : FDAZaNFe(std::make_unique<uGeradorNFe::TNFe>(arquivo)) {}
TGerarNFe::~TGerarNFe() = default;

// Fills the members from the stored row and throws when there is none. The loaded situacao and
// baixou_estoque are what GravarSituacao later compares against, so an operation that saves must
// load them first.
void TGerarNFe::CarregarNota() {
    auto q = CriaQuery();
    if (!AbreSQL(*q,
                 "select numero, cnumero, serie, id_situacao, coalesce(xml, '') as xml, coalesce(cstat, 0) as cstat,"
                 " baixou_estoque, finalidade, coalesce(id_orcamento, 0) as id_orcamento, coalesce(motivo, '') as motivo"
                 " from nota_saida where id_nota_saida=:nota and id_empresa=:emp",
                 {id_nota, id_empresa}))
        throw Exception("Nota fiscal não encontrada.");
    numero = q->FieldByName("numero").AsInteger();
    cnumero = q->FieldByName("cnumero").AsInteger();
    serie = q->FieldByName("serie").AsInteger();
    situacao = q->FieldByName("id_situacao").AsInteger();
    xml = q->FieldByName("xml").AsString();
    codigoRet = q->FieldByName("cstat").AsInteger();
    baixou_estoque = q->FieldByName("baixou_estoque").AsBoolean();
    finalidade = q->FieldByName("finalidade").AsInteger();
    id_orcamento = q->FieldByName("id_orcamento").AsInteger();
    Motivo = q->FieldByName("motivo").AsString();
}

// Puts the stored XML into the component. With exigir, a missing or unreadable XML throws; without
// it, the method returns quietly and the caller decides what to do, often by testing xml.empty().
void TGerarNFe::CarregarXMLNota(bool exigir) {
    TNotasFiscais& notas = FDAZaNFe->NotasFiscais();
    if (xml.empty()) {
        if (exigir) throw Exception("XML Não encontrado");
        // The list is emptied even with nothing to load, so a document left by an earlier call on
        // this object cannot be printed as this one.
        notas.Clear();
        return;
    }
    notas.Clear();
    bool carregou = false;
    try {
        // An exception from the parser and a false result are handled alike by the check below.
        carregou = notas.LoadFromString(xml);
    } catch (const std::exception&) {
        carregou = false;
    }
    if (!carregou || notas.Count() == 0) {
        if (exigir) throw Exception("Não foi possível carregar o XML da Nota Eletrônica informada!");
        return;
    }
    FDAZaNFe->Danfe().Cancelada = notas.Items(0).Cancelada();
}

// Builds the document from dados_, which Autorizar must have opened, and from cnumero, which must
// already be final because it goes into the document. Any previous document in the list is
// discarded, and Chave and xml are replaced by those of the new one.
void TGerarNFe::ConstruirNota() {
    TNotasFiscais& notas = FDAZaNFe->NotasFiscais();
    DhEmi = Clock::Now();
    notas.Clear();
    NotaFiscal& nota = notas.Add();
    ParametrosNFeSaida p;
    p.Ambiente = FDAZaNFe->Ambiente;
    p.FormaEmissao = FDAZaNFe->FormaEmissao;
    p.cnumero = cnumero;
    p.DhEmi = DhEmi;
    p.verProc = VersaoArquivo("");
    p.TemDanfe = true;
    p.TipoDanfe = int(FDAZaNFe->Danfe().TipoDANFE);
    FDAZaNFe->Danfe().Site = LerTextoXML("EDSITE", ArquivoConfiguracao(), "");
    try {
        MontarNFeSaida(dados_, p, nota.NFe());
        notas.GerarNFe();
        nota.GravarXML();
    } catch (const std::exception&) {
        RelancarFalhaGeracao(&nota);
    }
    Chave = ChaveDoId(nota.NFe().infNFe.ID);
    xml = nota.XMLOriginal();
}

// Normal, offline and print operations build the document from the current data; the others reload
// the stored XML. Printing returns before validation and sending. The result is true for an
// authorised invoice, while one still pending is saved and printed but returns false.
bool TGerarNFe::Autorizar(TOpNFe POpNFe, int id_nota_, int id_empresa_) {
    id_nota = id_nota_;
    id_empresa = id_empresa_;
    NaoBaixarEstoque = LerLogicoXML("ckNaoBaixarEstoqueNFe", ArquivoConfiguracao(), true);
    TNotasFiscais& notas = FDAZaNFe->NotasFiscais();
    try {
        if (POpNFe == opNfeNormal || POpNFe == opNfeOffLine) {
            // A layout the authorities refuse: nothing is built or sent.
            if (const std::string recusa = RecusaVersaoDF(FDAZaNFe->ArquivoConfiguracaoLido()); !recusa.empty())
                throw Exception(recusa);
        }
        if (POpNFe == opNfeNormal || POpNFe == opNfeOffLine || POpNFe == opNfeImprimir) {
            AbrirDadosNotaSaida(dados_, id_nota, id_empresa);
            TQuery& nota = *dados_.Nota;
            if (nota.Eof()) throw Exception("Nota fiscal não encontrada.");
            if (dados_.Itens->RecordCount() == 0) throw Exception("Esta nota não possui itens!");
            if (nota.FieldByName("finalidade").AsInteger() != 0 && nota.FieldByName("tipo_pagamento").AsInteger() != 2) {
                TQuery& dup = *dados_.Duplicatas;
                if (dup.RecordCount() == 0) throw Exception("Esta nota não possui pagamentos!");
                // Amounts are summed in whole cents, so binary fractions cannot cause a false
                // difference: 33.33 + 33.33 + 33.34 becomes 3333 + 3333 + 3334 = 10000, equal to a
                // total of 100.00.
                int64_t soma = 0;
                for (dup.First(); !dup.Eof(); dup.Next())
                    soma += std::llround(dup.FieldByName("valor").AsFloat() * 100);
                if (std::llround(nota.FieldByName("valor_total").AsFloat() * 100) != soma)
                    throw Exception("O Valor dos pagamentos difere do valor da nota!");
            }
            situacao = nota.FieldByName("id_situacao").AsInteger();
            id_orcamento = nota.FieldByName("id_orcamento").AsInteger();
            finalidade = nota.FieldByName("finalidade").AsInteger();
            numero = nota.FieldByName("numero").AsInteger();
            serie = nota.FieldByName("serie").AsInteger();
            cnumero = nota.FieldByName("cnumero").AsInteger();
            baixou_estoque = nota.FieldByName("baixou_estoque").AsBoolean();
            // A code already stored is kept, so building the same invoice again does not change
            // that part of its key.
            if (cnumero == 0) cnumero = NovoCodigo(numero);
            ConstruirNota();
        } else {
            CarregarNota();
            CarregarXMLNota(true);
        }
        if (POpNFe != opNfeImprimir) {
            std::string erros;
            if (!notas.ValidarRegrasdeNegocios(erros)) throw Exception(erros);
        }
        if (POpNFe == opNfeImprimir) {
            if (notas.Count() > 0) xml = notas.Items(0).XMLOriginal();
            return true;
        }
        EnviarNota();
    } catch (const std::exception& e) {
        const std::string msg = e.what();
        const int interno = FDAZaNFe->WebServices().Enviar().InternalErrorCode();
        if (FalhaDeRede(msg, interno)) {
            // Code 103 belongs to group 2, so a send with no known outcome is stored as status 12
            // and can be settled later by Consultar.
            codigoRet = 103;
        } else if (UpperCase(msg).find("DUPLICIDADE") != std::string::npos &&
                   (SituacaoRetornoNFe(codigoRet) == 6 || SituacaoRetornoNFe(codigoRet) == 7)) {
            // EnviarNota copies codigoRet and Motivo even when the send throws, so both describe
            // the refusal here. The reason text carries the key the authority already holds.
            ChaveWs = ChaveDoMotivo(Motivo);
            if (!ChaveWs.empty()) {
                // The eight digits from position 35 of the key are its numeric code. Building with
                // that code instead of the new one aims at the key already registered, which
                // ConsultarNota then asks about, replacing codigoRet for the switch below.
                cnumero = std::atoi(SomenteNumeros(ChaveWs.substr(35, 8)).c_str());
                ConstruirNota();
                // The document kept with the authority's protocol is a signed one.
                notas.Assinar();
                xml = notas.Items(0).XMLOriginal();
                ConsultarNota();
            }
        } else {
            throw;
        }
    }
    // Only groups 0 and 2 are saved and printed. Group 4 is stored as status 13, while 6 and 7
    // reach GravarSituacao but map to -1 and change nothing. A plain rejection in group 9 leaves
    // the row as it was.
    switch (SituacaoRetornoNFe(codigoRet)) {
        case 0:
        case 2:
            GravarSituacao(POpNFe);
            ImprimirDanfeNota();
            break;
        case 4:
        case 6:
        case 7:
            GravarSituacao(opNfeConsultar);
            break;
        default: break;
    }
    return SituacaoRetornoNFe(codigoRet) == 0;
}

// Sends the document and copies the answer into the members. The copy runs on failure too, before
// the exception continues, because Autorizar chooses its recovery from those values.
void TGerarNFe::EnviarNota() {
    TNotasFiscais& notas = FDAZaNFe->NotasFiscais();
    auto depois = [&] {
        TNFeRecepcao& e = FDAZaNFe->WebServices().Enviar();
        Motivo = e.xMotivo;
        codigoRet = e.cStat;
        NProt = e.Protocolo();
        Recibo = e.Recibo();
        if (notas.Count() > 0) {
            NotaFiscal& n = notas.Items(0);
            Chave = SomenteNumeros(n.NFe().procNFe.chNFe);
            // Without a protocol there is no key in procNFe, so the key comes from the document's
            // own Id.
            if (Chave.empty()) Chave = ChaveDoId(n.NFe().infNFe.ID);
            xml = n.XMLOriginal();
            // The authority's receipt time, when present, replaces the local time, and
            // GravarSituacao stores it as both the issue and the exit date.
            if (n.NFe().procNFe.dhRecbto.Value != 0) DhEmi = n.NFe().procNFe.dhRecbto;
        }
        ChaveWs = Chave;
        mensagem = "Motivo: " + Motivo + "\r\nMensagem: " + e.Msg + "(" + std::to_string(codigoRet) + ")\r\n" +
                   "Protocolo: " + NProt;
    };
    try {
        FDAZaNFe->Enviar(FormatDateTime("yyyymmddhhnnss", Clock::Now()), false, true, false);
    } catch (...) {
        depois();
        throw;
    }
    depois();
}

// Queries the authority and copies the answer as EnviarNota does, on failure as well. It writes
// nothing to the database: Consultar and Autorizar save afterwards.
void TGerarNFe::ConsultarNota() {
    TNotasFiscais& notas = FDAZaNFe->NotasFiscais();
    TNFeConsulta& c = FDAZaNFe->WebServices().Consulta();
    auto depois = [&] {
        NotaFiscal* n = notas.Count() > 0 ? &notas.Items(0) : nullptr;
        if (n && n->NFe().procNFe.dhRecbto.Value != 0) DhEmi = n->NFe().procNFe.dhRecbto;
        mensagem = "Motivo: " + c.XMotivo + "\r\nMensagem: " + c.Msg + "(" + std::to_string(c.cStat) + ")\r\n" +
                   "Protocolo: " + c.Protocolo;
        Motivo = c.XMotivo;
        codigoRet = c.cStat;
        DhRecbto = c.DhRecbto;
        NProt = c.Protocolo;
        if (n) {
            Chave = SomenteNumeros(n->NFe().procNFe.chNFe);
            if (Chave.empty()) Chave = ChaveDoId(n->NFe().infNFe.ID);
            xml = n->XMLOriginal();
        }
        // Cancelado is recomputed on each query and is true only for codes 101 and 151.
        Cancelado = SituacaoRetornoNFe(codigoRet) == 3;
    };
    try {
        FDAZaNFe->Consultar("", false);
    } catch (...) {
        depois();
        throw;
    }
    depois();
}

// Returns true whenever the query and the save finish, whatever the authority answered; the
// outcome is in codigoRet and Cancelado. Failures arrive as exceptions.
bool TGerarNFe::Consultar(int id_nota_, int id_empresa_) {
    id_nota = id_nota_;
    id_empresa = id_empresa_;
    NaoBaixarEstoque = LerLogicoXML("ckNaoBaixarEstoqueNFe", ArquivoConfiguracao(), true);
    CarregarNota();
    CarregarXMLNota(true);
    ConsultarNota();
    GravarSituacao(opNfeConsultar);
    return true;
}

// Posts one stock movement per invoice item, "S" for goods going out and "E" for goods coming in.
// The left join keeps items without a matching material row, which then move with no combo and
// sector 0. All the movements share one timestamp.
void TGerarNFe::MovimentarEstoqueNota(const std::string& tipo) {
    auto q = CriaQuery();
    AbreSQL(*q,
            "select i.id_material, i.quantidade, coalesce(m.utiliza_combo, false) as utiliza_combo,"
            " coalesce(m.id_setor, 0) as id_setor from nota_saida_item i"
            " left join materiais m on m.mat_001=i.id_material and m.emp_001=i.id_empresa"
            " where i.id_nota_saida=:nota and i.id_empresa=:emp order by i.item",
            {id_nota, id_empresa});
    const TDateTime agora = Clock::Now();
    for (q->First(); !q->Eof(); q->Next())
        MovimentaEstoque(q->FieldByName("id_material").AsInteger(), tipo, "Nota: " + std::to_string(id_nota),
                         q->FieldByName("quantidade").AsFloat(), id_usuario, 0, 0, "M", false, 0, 0, 0, agora, false,
                         q->FieldByName("utiliza_combo").AsBoolean(), q->FieldByName("id_setor").AsInteger(), 0);
}

// Stores the new status and moves the stock it implies. The cancel operation always aims at status
// 2; the others derive the status from codigoRet.
void TGerarNFe::GravarSituacao(TOpNFe op) {
    if (op == opNfeLimpar || op == opNfeImprimir) return;
    const int nova = op == opNfeCancelar ? 2 : StatusDaSituacaoNFe(SituacaoRetornoNFe(codigoRet));
    // An unchanged status ends here, which keeps a repeated query from moving stock twice. It also
    // means nothing else is saved: a pending invoice at 12 that answers 105 again keeps its stored
    // reason and XML.
    if (nova < 0 || nova == situacao) return;
    // Stock and status move together: a failed write leaves both as they were.
    RepeteEmConflito(ConexaoPadrao(), [&] {
        if (op == opNfeCancelar) {
            // Stock is reversed only if the authorised invoice had moved it. The directions mirror
            // authorisation: finalidade 0 went out and comes back with "E", finalidade 8 came in
            // and leaves with "S", and other values move nothing.
            if (situacao == 11 && baixou_estoque) {
                if (finalidade == 0) MovimentarEstoqueNota("E");
                if (finalidade == 8) MovimentarEstoqueNota("S");
            }
            ExecutaSQLParametros(
                "update nota_saida set chave_cancelamento=:canc, id_situacao=2, cstat=:cstat, motivo=:motivo,"
                " xml=:xml, xml_evento=:evento, data_cancelamento=:quando, baixou_estoque=false"
                " where id_nota_saida=:nota and id_empresa=:emp",
                {NProtCanc, codigoRet, Motivo, xml, xml_evento, Clock::Now(), id_nota, id_empresa});
            return;
        }
        bool baixa = baixou_estoque;
        if (nova == 11) {
            baixa = !NaoBaixarEstoque;
            // Stock moves on authorisation only if the setting allows it and this invoice has not
            // moved it before.
            if (!NaoBaixarEstoque && !baixou_estoque) {
                if (finalidade == 0) MovimentarEstoqueNota("S");
                if (finalidade == 8) MovimentarEstoqueNota("E");
            }
            if (id_orcamento > 0)
                ExecutaSQLParametros("update orcamento set id_situacao=1 where id_orcamento=:orc and id_empresa=:emp",
                                     {id_orcamento, id_empresa});
        }
        // This covers a cancellation discovered by a query, not requested here: code 101 gives
        // group 3 and status 2, and the stock is returned as in the branch above.
        if (nova == 2 && baixou_estoque) {
            if (finalidade == 0) MovimentarEstoqueNota("E");
            if (finalidade == 8) MovimentarEstoqueNota("S");
            baixa = false;
        }
        ExecutaSQLParametros(
            "update nota_saida set cnumero=:cnumero, chave_autorizacao=:chave, data_emissao=:dh, data_saida=:dh2,"
            " id_situacao=:situacao, cstat=:cstat, motivo=:motivo, xml=:xml, baixou_estoque=:baixa"
            " where id_nota_saida=:nota and id_empresa=:emp",
            {cnumero, Chave, DhEmi, DhEmi, nova, codigoRet, Motivo, xml, baixa, id_nota, id_empresa});
    });
    // Assigned after the block, because the stock decisions inside it depend on the old status.
    situacao = nova;
}

// Sends the cancellation event for the loaded document and returns true only when the authority
// accepts it. It fills the members but leaves the database to Cancelar.
bool TGerarNFe::EnviarCancelamento(const std::string& justificativa) {
    TDAZaNFe& nf = *FDAZaNFe;
    const int64_t lote = LoteCancelamentoNFe(Clock::Now());
    nf.EventoNFe().Evento.Clear();
    nf.EventoNFe().idLote = lote;
    DhEmi = Clock::Now();
    auto& ev = nf.EventoNFe().Evento.New();
    ev.InfEvento.dhEvento = DhEmi;
    ev.InfEvento.tpEvento = teCancelamento;
    ev.InfEvento.detEvento.xJust = justificativa;
    std::string erro;
    bool enviou = true;
    // The exception is held back because an answer may have been received despite it; the returned
    // event, if there is one, decides the result.
    try {
        nf.EnviarEvento(lote);
    } catch (const std::exception& e) {
        enviou = false;
        erro = MensagemParaOperador(e.what());
    }
    TRetEventoNFe& ret = nf.WebServices().EnvEvento().EventoRetorno();
    if (ret.retEvento.Count() == 0) {
        if (!enviou) throw Exception(erro);
        throw Exception("A SEFAZ não devolveu a resposta do evento de cancelamento.");
    }
    const TRetInfEvento& r = ret.retEvento[0].RetInfEvento;
    codigoRet = r.cStat;
    Motivo = r.xMotivo;
    // NProtCanc keeps the event's protocol separately, and GravarSituacao stores it as
    // chave_cancelamento.
    NProt = NProtCanc = r.nProt;
    xml_evento = r.XML;
    if (nf.NotasFiscais().Count() > 0) xml = nf.NotasFiscais().Items(0).XMLOriginal();
    // Only codes 135 and 155 count as an accepted cancellation; any other answer is reported to
    // the operator in mensagem.
    if (codigoRet == 135 || codigoRet == 155) {
        mensagem = Motivo;
        try {
            nf.ImprimirEvento();
        } catch (const std::exception&) {
            // The cancellation stands; its event prints again from the list.
        }
        return true;
    }
    // The environment is shown one above its enum value, so 0 appears as 1.
    mensagem = "Ocorreram erros ao tentar efetuar o cancelamento:\r\nLote: " + std::to_string(ret.idLote) +
               "\r\nAmbiente: " + std::to_string(int(ret.tpAmb) + 1) + "\r\nOrgao: " + std::to_string(ret.cOrgao) +
               "\r\n\r\nStatus: " + std::to_string(codigoRet) + "\r\nMotivo: " + Motivo;
    return false;
}

// A refusal by the authority returns false with the explanation in mensagem, while a failed load
// or send throws with the "Error:" prefix. The save lies outside the try, so its exceptions pass
// through unchanged.
bool TGerarNFe::Cancelar(int id_nota_, int id_empresa_, const std::string& justificativa) {
    id_nota = id_nota_;
    id_empresa = id_empresa_;
    bool ok = false;
    try {
        CarregarNota();
        CarregarXMLNota(true);
        ok = EnviarCancelamento(justificativa);
    } catch (const std::exception& e) {
        throw Exception("Error:" + MensagemParaOperador(e.what()));
    }
    if (ok) {
        // The cancellation is stored before printing, so a printing problem cannot lose it.
        GravarSituacao(opNfeCancelar);
        situacao = 2;
        ImprimirDanfeNota();
    }
    return ok;
}

// Voids a range of invoice numbers using the CNPJ of the current project's company, not
// id_empresa. It does not throw standard exceptions: a failure sets codigoRet to -1, puts the text
// in mensagem and returns false.
bool TGerarNFe::Inutilizar(const std::string& justificativa, int ano, int modelo, int serie_, int numero_inicial,
                           int numero_final) {
    try {
        std::string cnpj;
        BuscaValorString(cnpj, "select EMP_004 from empresas where emp_001=:emp", VariantArray{ProjetoAtual().iEmp}, "", false);
        FDAZaNFe->WebServices().Inutiliza(cnpj, justificativa, ano, modelo, serie_, numero_inicial, numero_final);
        return true;
    } catch (const std::exception& e) {
        codigoRet = -1;
        mensagem = MensagemParaOperador(e.what());
        return false;
    }
}

bool TGerarNFe::ImprimirDanfeNota() {
    TNotasFiscais& notas = FDAZaNFe->NotasFiscais();
    // The flag is read again from the list, since the document may have been rebuilt since
    // CarregarXMLNota set it.
    FDAZaNFe->Danfe().Cancelada = notas.Count() > 0 && notas.Items(0).Cancelada();
    try {
        notas.Imprimir();
    } catch (const std::exception&) {
        // The document stands; the DANFE prints again from the list.
    }
    return true;
}

// Needs a document with XML in the list and returns false without one. An empty pasta leaves the
// PDF where the component wrote it; otherwise it is placed there, named by the digits of the key
// plus "-nfe.pdf". NomeArqPDF receives the final path.
bool TGerarNFe::GerarPDFNota(const std::string& pasta) {
    NomeArqPDF.clear();
    TNotasFiscais& notas = FDAZaNFe->NotasFiscais();
    if (notas.Count() == 0 || notas.Items(0).XMLOriginal().empty()) return false;
    notas.Items(0).ImprimirPDF();
    const std::string gerado = FDAZaNFe->Danfe().ArquivoPDF();
    const std::string nome = SomenteNumeros(Chave.empty() ? ChaveDoId(notas.Items(0).NFe().infNFe.ID) : Chave) +
                             "-nfe.pdf";
    if (!pasta.empty()) {
        std::filesystem::path destino = std::filesystem::path(pasta) / nome;
        // The component may have written it there already: a file is never copied onto itself.
        std::error_code ec;
        // The error_code overload does not throw when the destination does not exist yet; it
        // returns false and the copy goes ahead.
        if (!std::filesystem::equivalent(gerado, destino, ec))
            CopiaArquivo(gerado, destino.string());
        NomeArqPDF = destino.string();
    } else {
        NomeArqPDF = gerado;
    }
    return !NomeArqPDF.empty();
}

// Saves the XML through the component first, then follows the same folder and naming rules as
// GerarPDFNota, leaving the final path in NomeArqXML.
bool TGerarNFe::GerarXMLNota(const std::string& pasta) {
    NomeArqXML.clear();
    TNotasFiscais& notas = FDAZaNFe->NotasFiscais();
    if (notas.Count() == 0 || notas.Items(0).XMLOriginal().empty()) return false;
    NotaFiscal& n = notas.Items(0);
    n.GravarXML();
    const std::string salvo = n.NomeArq();
    if (!pasta.empty()) {
        const std::string chave = SomenteNumeros(Chave.empty() ? ChaveDoId(n.NFe().infNFe.ID) : Chave);
        std::filesystem::path destino = std::filesystem::path(pasta) / (chave + "-nfe.xml");
        std::error_code ec;
        if (!std::filesystem::equivalent(salvo, destino, ec))
            CopiaArquivo(salvo, destino.string());
        NomeArqXML = destino.string();
    } else {
        NomeArqXML = salvo;
    }
    return !NomeArqXML.empty();
}

bool TGerarNFe::Imprimir(int id_nota_, int id_empresa_, bool, const std::string&) {
    try {
        id_nota = id_nota_;
        id_empresa = id_empresa_;
        CarregarNota();
        CarregarXMLNota(false);
        // An invoice with no stored XML is built from its current data in print mode, which
        // neither sends it nor saves anything to its row.
        if (xml.empty()) Autorizar(opNfeImprimir, id_nota, id_empresa);
        FDAZaNFe->Danfe().Cancelada = FDAZaNFe->NotasFiscais().Count() > 0 &&
                                      FDAZaNFe->NotasFiscais().Items(0).Cancelada();
        FDAZaNFe->NotasFiscais().Imprimir();
        return true;
    } catch (const std::exception& e) {
        throw Exception("Error:" + MensagemParaOperador(e.what()));
    }
}

// The stored XML is required here: an invoice without one raises an exception instead of being
// built from its data, as Imprimir does.
bool TGerarNFe::ImprimirPDF(int id_nota_, int id_empresa_, const std::string& caminho_pdf) {
    try {
        id_nota = id_nota_;
        id_empresa = id_empresa_;
        CarregarNota();
        CarregarXMLNota(true);
        return GerarPDFNota(caminho_pdf) || true;
    } catch (const std::exception& e) {
        throw Exception("Error:" + MensagemParaOperador(e.what()));
    }
}

bool TGerarNFe::ExmportaXLM(int id_nota_, int id_empresa_, const std::string& caminho_xml) {
    try {
        id_nota = id_nota_;
        id_empresa = id_empresa_;
        CarregarNota();
        CarregarXMLNota(false);
        if (xml.empty()) Autorizar(opNfeImprimir, id_nota, id_empresa);
        return GerarXMLNota(caminho_xml);
    } catch (const std::exception& e) {
        throw Exception("Error:" + MensagemParaOperador(e.what()));
    }
}

bool TGerarNFe::ExmportaXMLPDF(int id_nota_, int id_empresa_, const std::string& caminho_salvar) {
    try {
        id_nota = id_nota_;
        id_empresa = id_empresa_;
        CarregarNota();
        CarregarXMLNota(false);
        if (xml.empty()) Autorizar(opNfeImprimir, id_nota, id_empresa);
        // The XML is written first, so it remains in the folder even when the PDF then fails and
        // the result is false.
        const bool gerouXml = GerarXMLNota(caminho_salvar);
        if (!GerarPDFNota(caminho_salvar)) return false;
        return gerouXml;
    } catch (const std::exception& e) {
        throw Exception("Error:" + MensagemParaOperador(e.what()));
    }
}

// Works from the XML passed in, without reading the database. Both files are attempted before the
// results are combined, so a false from the XML does not skip the PDF.
bool TGerarNFe::ExportarXMLPDF(const std::string& PXml, const std::string& PPathXML, const std::string& PPathPDF) {
    xml = PXml;
    CarregarXMLNota(false);
    const bool x = GerarXMLNota(PPathXML);
    const bool p = GerarPDFNota(PPathPDF);
    return x && p;
}

}  // namespace vantre
