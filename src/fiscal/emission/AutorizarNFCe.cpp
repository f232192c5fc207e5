/*
 * Turns one sale's request into an electronic consumer invoice and leaves the authority's answer,
 * or a made-up one when nothing was sent, in the result fields. The add methods store the request;
 * transmitir then either builds a new document through MontarDocumento or loads the stored xml,
 * and sends it when the operation asks for it. One TNFCe holds the document list, settings and
 * service answers, so Resultados has to copy what it needs before that list is cleared. Products
 * and totals must be in place before transmitir, while consultar needs just the stored xml.
 */
#include "fiscal/emission/AutorizarNFCe.h"

#include <cmath>

#include "base/Clock.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/Text.h"
#include "fiscal/emission/CodigosProdutoNFCe.h"
#include "fiscal/emission/TNFCe.h"
#include "fiscal/model/pcnAuxiliar.h"
#include "fiscal/model/pcnConversao.h"
#include "fiscal/model/pcnConversaoNFe.h"
#include "fiscal/model/pcnNFe.h"
#include "fiscal/printing/nfce/DAZaNFeDANFCEClass.h"
#include "fiscal/transport/component/NotasFiscais.h"
#include "fiscal/transport/services/NFeConsulta.h"
#include "fiscal/transport/services/NFeRecepcao.h"
#include "fiscal/transport/services/WebServices.h"

namespace vantre {

namespace {

constexpr const char* kCRLF = "\r\n";

std::string Aparado(const std::string& s) { return Trim(s); }

// The access key inside a document Id ("NFe" + 44 digits).
std::string ChaveDoId(const std::string& id) { return id.size() >= 47 ? id.substr(3, 44) : std::string(); }

// Maps the request's own payment code to the model's enum. The fpDinheiro returned for an unknown
// code is a filler: test conhecida before using the result, or an unmapped form would be declared
// as cash.
TpcnFormaPagamento FormaDoCodigo(int codigo, bool& conhecida) {
    conhecida = true;
    switch (codigo) {
        case 1: return fpDinheiro;
        case 2: return fpCheque;
        case 3: return fpCartaoCredito;
        case 4: return fpCartaoDebito;
        case 5: return fpCreditoLoja;
        case 6: return fpValeAlimentacao;
        case 7: return fpValeRefeicao;
        case 8: return fpValePresente;
        case 9: return fpValeCombustivel;
        case 10: return fpOutro;
        case 11: return fpPagamentoInstantaneo;
        case 12: return fpPagamentoInstantaneoEstatico;
        case 13: return fpCreditoEmLojaPorDevolucao;
        case 14: return fpFalhaHardware;
        default: conhecida = false; return fpDinheiro;
    }
}

}  // namespace

// ---- The request ----------------------------------------------------------------------------

AutorizarNFCe::AutorizarNFCe() : nfce_(std::make_unique<TNFCe>()) {}

AutorizarNFCe::AutorizarNFCe(const std::string& arquivoConfiguracao)
    : nfce_(std::make_unique<TNFCe>(arquivoConfiguracao)) {}

// Defined here because the header only forward-declares TNFCe, and unique_ptr needs the complete
// type to destroy it.
AutorizarNFCe::~AutorizarNFCe() = default;

bool AutorizarNFCe::addProduto(const TProdutoNFCe& produto) {
    aProdutos.push_back(produto);
    return true;
}

bool AutorizarNFCe::addFormasPagto(int formaPagto, const std::string& xformaPagto, double valor, int admCartao,
                                   const std::string& cnpjcred, const std::string& bandeira_cartao,
                                   const std::string& autorizacao, int tipo_integracao,
                                   const std::string& codbandeira) {
    TPagtoNFCe p;
    p.formaPagto = formaPagto;
    p.xformaPagto = xformaPagto;
    p.valor = valor;
    p.admCartao = admCartao;
    p.cnpjcred = cnpjcred;
    p.bandeira_cartao = bandeira_cartao;
    p.autorizacao = autorizacao;
    p.tipo_integracao = tipo_integracao;
    p.codbandeira = codbandeira;
    aPagto.push_back(std::move(p));
    return true;
}

// Has to run before transmitir, which writes totalNota into the document as it stands. With
// totalVenda 100, surcharge 5 and discount 10, totalNota is 95; a later change to one of the three
// does not recompute it.
bool AutorizarNFCe::addTotais(double descSubtotal_, double acrescSubtotal_, double vLei12741_, double totalVenda_,
                              double TotalEstadual, double TotalFederal, double TotalMunicipal) {
    descSubtotal = descSubtotal_;
    acrescSubtotal = acrescSubtotal_;
    vLei12741 = vLei12741_;
    totalVenda = totalVenda_;
    vTribEst = TotalEstadual;
    vTribFed = TotalFederal;
    vTribMun = TotalMunicipal;
    totalNota = totalVenda + acrescSubtotal - descSubtotal;
    return true;
}

bool AutorizarNFCe::addLocalEntrega(const std::string& logradouro_, const std::string& numero_,
                                    const std::string& complemento_, const std::string& bairro_,
                                    const std::string& municipio_, const std::string& estado_,
                                    const std::string& cod_municipio_) {
    // The complement and the city code are not required. Values that hold just blanks count as
    // missing, and one missing part drops the whole address, so a partial one never reaches the
    // document.
    const bool completo = !Aparado(logradouro_).empty() && !Aparado(numero_).empty() && !Aparado(bairro_).empty() &&
                          !Aparado(municipio_).empty() && !Aparado(estado_).empty();
    if (completo) {
        logradouro = logradouro_;
        numero = numero_;
        complemento = complemento_;
        bairro = bairro_;
        municipio = municipio_;
        estado = estado_;
        cod_municipio = cod_municipio_;
    } else {
        logradouro.clear();
        numero.clear();
        complemento.clear();
        bairro.clear();
        municipio.clear();
        estado.clear();
        cod_municipio.clear();
    }
    // Also reached after the clearing above, so a consumer without an address takes the issuer's
    // state and MontarDocumento classes the sale as internal to it.
    if (Aparado(estado).empty()) estado = emit_uf;
    return true;
}

// Sums the item totals as given, without applying the subtotal discount or surcharge; 0 when there
// are no items. MontarDocumento uses it for vProd, so that total matches the vProd written on the
// items.
double AutorizarNFCe::TotalProdutos() const {
    double total = 0;
    for (const TProdutoNFCe& p : aProdutos) total += p.total_item;
    return total;
}

namespace {

}  // namespace

// Converts a product's four tax codes and raises on the first that is empty or not in its table,
// quoting the value. `ok` is shared, so each conversion must be tested before the next one
// overwrites it.
CodigosProdutoNFCe LerCodigosProdutoNFCe(const TProdutoNFCe& p, int emit_RegTrib) {
    CodigosProdutoNFCe c;
    bool ok = false;
    c.orig = StrToOrigemMercadoria(ok, p.ICMS_Origem);
    if (!ok || p.ICMS_Origem.empty()) throw Exception("Origem do Produto não cadastrado [" + p.ICMS_Origem + "].");
    // Regime 1 fills CSOSN and leaves CST at its default; other regimes do the reverse.
    // MontarDocumento repeats this test when copying, so both places must change together.
    if (emit_RegTrib == 1)
        c.CSOSN = StrToCSOSNIcms(ok, p.ICMS_CSTCSOSN);
    else
        c.CST = StrToCSTIcms(ok, p.ICMS_CSTCSOSN);
    if (!ok || p.ICMS_CSTCSOSN.empty())
        throw Exception("CST/CSOSN do Produto não cadastrado [" + p.ICMS_CSTCSOSN + "].");
    c.PIS = StrToCstPis(ok, p.PIS_CST);
    if (!ok || p.PIS_CST.empty()) throw Exception("PIS CST do Produto não cadastrado [" + p.PIS_CST + "].");
    c.COFINS = StrToCstCofins(ok, p.COFINS_CST);
    if (!ok || p.COFINS_CST.empty()) throw Exception("COFINS CST do Produto não cadastrado [" + p.COFINS_CST + "].");
    return c;
}

namespace {

// The document of the request, in the model.
void MontarDocumento(AutorizarNFCe& r, TNFCe& nfce, TNFe& nfe, TOpNFCe op) {
    // Read once, so that an offline document carries the same instant as its emission and its
    // contingency time.
    const TDateTime agora = Clock::Now();
    TIde& ide = nfe.Ide;
    ide.natOp = "VENDA";
    ide.modelo = 65;
    ide.serie = r.serie_nfce;
    ide.nNF = r.numero_nfce;
    ide.cNF = r.cnumero_nfce;
    ide.dEmi = agora;
    ide.tpNF = tnSaida;
    if (op == opNfceOffLine) {
        ide.tpEmis = teOffLine;
        ide.dhCont = agora;
        ide.xJust = nfce.justificativa_contingencia;
    } else {
        ide.tpEmis = teNormal;
    }
    if (ide.tpAmb == taHomologacao) ide.indIntermed = iiOperacaoSemIntermediador;
    ide.tpAmb = r.FDAZaNFe().iAmbiente == 1 ? taHomologacao : taProducao;
    ide.cUF = UFToCUF(r.emit_uf);
    ide.cMunFG = std::atoi(Aparado(r.emit_cod_municip).c_str());
    ide.finNFe = fnNormal;
    ide.tpImp = tiNFCe;
    ide.indFinal = cfConsumidorFinal;
    ide.indPres = pcPresencial;
    // Compared in upper case: SP with sp is internal, SP with RJ interstate, SP with EX abroad. An
    // empty consumer state would count as interstate, so addLocalEntrega must have run even for a
    // sale without an address.
    const std::string ufEmit = UpperCase(r.emit_uf), ufDest = UpperCase(r.estado);
    ide.idDest = ufEmit == ufDest ? doInterna : (ufDest == "EX" ? doExterior : doInterestadual);

    TEmit& emit = nfe.Emit;
    emit.CNPJCPF = r.emit_CNPJ;
    emit.IE = r.emit_InscEst;
    emit.xNome = r.emit_razao_social;
    emit.xFant = r.emit_fantasia;
    emit.EnderEmit.fone = r.emit_fone;
    // Punctuation is removed first because atoi stops at the first non-digit: "12345-678" would
    // give 12345 instead of 12345678.
    emit.EnderEmit.CEP = std::atoi(SomenteDigitos(r.emit_cep).c_str());
    emit.EnderEmit.xLgr = r.emit_logradouro;
    emit.EnderEmit.nro = r.emit_numero;
    emit.EnderEmit.xCpl = r.emit_complemento;
    emit.EnderEmit.xBairro = r.emit_bairro;
    emit.EnderEmit.cMun = std::atoi(Aparado(r.emit_cod_municip).c_str());
    emit.EnderEmit.xMun = r.emit_cidade;
    emit.EnderEmit.UF = r.emit_uf;
    emit.EnderEmit.cPais = 1058;
    emit.EnderEmit.xPais = "BRASIL";
    emit.IEST.clear();
    switch (r.emit_RegTrib) {
        case 1: emit.CRT = crtSimplesNacional; break;
        case 2: emit.CRT = crtSimplesExcessoReceita; break;
        default: emit.CRT = crtRegimeNormal; break;
    }

    TDest& dest = nfe.Dest;
    dest.CNPJCPF = r.dest_CNPJCPF;
    dest.indIEDest = inNaoContribuinte;
    dest.ISUF.clear();
    dest.xNome = r.dest_Nome;
    dest.EnderDest.fone.clear();
    dest.EnderDest.xLgr = r.logradouro;
    dest.EnderDest.nro = r.numero;
    dest.EnderDest.xCpl = r.complemento;
    dest.EnderDest.xBairro = r.bairro;
    // Without a city code the model's default stays, rather than the 0 atoi returns for an empty
    // text.
    if (!Aparado(r.cod_municipio).empty()) dest.EnderDest.cMun = std::atoi(Aparado(r.cod_municipio).c_str());
    dest.EnderDest.xMun = r.municipio;
    dest.EnderDest.UF = r.estado;
    dest.EnderDest.cPais = 1058;
    dest.EnderDest.xPais = "BRASIL";

    // The item loop accumulates into these request fields. Without the reset, a second transmitir
    // on the same request would double them: ICMS of 18 would be declared as 36.
    r.totalBCIcms = r.totalIcms = r.totalpis = r.totalcofins = 0;
    int n = 0;
    for (const TProdutoNFCe& p : r.aProdutos) {
        TDetCollectionItem& det = nfe.Det.New();
        TProd& prod = det.Prod;
        prod.nItem = ++n;
        prod.cProd = p.codigo;
        // Only the length is tested. A code of 8 or 14 characters, or an empty one, is declared as
        // having no GTIN, and the taxable unit repeats the same value.
        prod.cEAN = p.EAN.size() == 13 ? p.EAN : "SEM GTIN";
        prod.cEANTrib = prod.cEAN;
        prod.xProd = p.descricao;
        prod.NCM = p.NCM;
        prod.EXTIPI.clear();
        prod.CFOP = p.CFOP;
        prod.uCom = prod.uTrib = p.unidade;
        prod.qCom = prod.qTrib = p.quantidade;
        prod.vUnCom = prod.vUnTrib = p.unitario;
        prod.vProd = p.total_item;
        prod.vFrete = prod.vSeg = 0;
        prod.vDesc = p.descto;
        prod.vOutro = p.outros;
        prod.CEST = p.CEST;
        det.Imposto.vTotTrib = p.vTrib12741;

        // Can raise here too, in the middle of building; transmitir's generation handler catches
        // it, before anything is sent.
        const CodigosProdutoNFCe codigos = LerCodigosProdutoNFCe(p, r.emit_RegTrib);
        TICMS& icms = det.Imposto.ICMS;
        icms.orig = codigos.orig;
        if (r.emit_RegTrib == 1)
            icms.CSOSN = codigos.CSOSN;
        else
            icms.CST = codigos.CST;
        icms.pICMS = p.ICMS_Perc;
        // An item without ICMS value declares no base, and the total below skips it under the same
        // condition. Items with base 100 and value 18, and base 50 and value 0, give a total base
        // of 100, equal to the sum of the declared bases.
        icms.vBC = p.ICMS_Valor != 0 ? p.ICMS_vBC : 0;
        icms.pRedBC = p.ICMS_pRedBC;
        icms.vICMS = p.ICMS_Valor;
        if (p.ICMS_Valor != 0) r.totalBCIcms += p.ICMS_vBC;
        r.totalIcms += p.ICMS_Valor;

        TPIS& pis = det.Imposto.PIS;
        pis.CST = codigos.PIS;
        pis.vBC = p.PIS_vBC;
        pis.pPIS = p.PIS_Perc;
        pis.qBCProd = p.PIS_qBC;
        pis.vPIS = p.PIS_Valor;
        pis.vAliqProd = p.PIS_vAliqProd;
        r.totalpis += p.PIS_Valor;
        // The substitution amounts for PIS, and for COFINS below, go on the item but are left out
        // of totalpis and totalcofins.
        TPISST& pisst = det.Imposto.PISST;
        pisst.vBc = p.PISST_vBC;
        pisst.pPis = p.PISST_Perc;
        pisst.qBCProd = p.PISST_qBC;
        pisst.vPIS = p.PISST_Valor;
        pisst.vAliqProd = p.PISST_vAliqProd;

        TCOFINS& cofins = det.Imposto.COFINS;
        cofins.CST = codigos.COFINS;
        cofins.vBC = p.COFINS_vBC;
        cofins.pCOFINS = p.COFINS_Perc;
        cofins.vCOFINS = p.COFINS_Valor;
        cofins.qBCProd = p.COFINS_qBC;
        cofins.vAliqProd = p.COFINS_vAliqProd;
        r.totalcofins += p.COFINS_Valor;
        TCOFINSST& cofinsst = det.Imposto.COFINSST;
        cofinsst.vBC = p.COFINSST_vBC;
        cofinsst.pCOFINS = p.COFINSST_Perc;
        cofinsst.vCOFINS = p.COFINSST_Valor;
        cofinsst.qBCProd = p.COFINSST_qBC;
        cofinsst.vAliqProd = p.COFINSST_vAliqProd;
    }

    // Two sources meet here: vProd, ICMS, PIS and COFINS come from the items, while discount,
    // surcharge, approximate taxes and the note's total come from addTotais. Whoever fills the
    // request must keep the two consistent, as nothing here reconciles them.
    TICMSTot& tot = nfe.Total.ICMSTot;
    tot.vBC = r.totalBCIcms;
    tot.vICMS = r.totalIcms;
    tot.vBCST = tot.vST = 0;
    tot.vProd = r.TotalProdutos();
    tot.vFrete = tot.vSeg = tot.vII = tot.vIPI = 0;
    tot.vDesc = r.descSubtotal;
    tot.vPIS = r.totalpis;
    tot.vCOFINS = r.totalcofins;
    tot.vOutro = r.acrescSubtotal;
    tot.vNF = r.totalNota;
    tot.vTotTrib = r.vLei12741;
    nfe.Total.ISSQNtot = TISSQNtot{};
    nfe.Transp.modFrete = mfSemFrete;

    nfe.pag.vTroco = 0;
    for (const TPagtoNFCe& p : r.aPagto) {
        TpagCollectionItem& pag = nfe.pag.New();
        pag.vPag = p.valor;
        bool conhecida = false;
        const TpcnFormaPagamento forma = FormaDoCodigo(p.formaPagto, conhecida);
        // An unknown code keeps the payment's value and leaves tPag at the model's default, so the
        // filler from FormaDoCodigo is not written.
        if (conhecida) pag.tPag = forma;
        if (conhecida && forma == fpOutro) pag.xPag = p.xformaPagto;
        // Card data goes only with credit and debit. The acquirer's CNPJ and the authorization are
        // written just for integrated payments; the brand is written for both kinds.
        if (conhecida && (forma == fpCartaoCredito || forma == fpCartaoDebito)) {
            if (p.tipo_integracao == 1) {
                pag.tpIntegra = tiPagIntegrado;
                pag.CNPJ = p.cnpjcred;
                pag.cAut = p.autorizacao;
            } else {
                pag.tpIntegra = tiPagNaoIntegrado;
            }
            std::string codigo = p.codbandeira;
            // Keeps the last two characters, so "0003" is looked up as "03", while a shorter code
            // is looked up unchanged. One the table does not know becomes bcOutros.
            if (codigo.size() > 2) codigo = codigo.substr(codigo.size() - 2);
            bool ok = false;
            const TpcnBandeiraCartao bandeira = StrToBandeiraCartao(ok, codigo);
            pag.tBand = ok ? bandeira : bcOutros;
        }
    }

    nfe.InfAdic.infCpl = r.infAdicCFe;
    nfe.InfAdic.infAdFisco.clear();
}

}  // namespace

// Copies the outcome into the public fields from one of three sources: the consultation, fixed
// values when nothing was sent, or the send's answer. It reads the first document of the list, so
// it must run before the list is cleared; with an empty list, key and xml may keep their earlier
// values.
void AutorizarNFCe::Resultados(TOpNFCe op, bool consulta) {
    TNotasFiscais& notas = nfce_->NotasFiscais();
    NotaFiscal* nota = notas.Count() > 0 ? &notas.Items(0) : nullptr;
    std::string msg;
    if (consulta) {
        TNFeConsulta& c = nfce_->WebServices().Consulta();
        msg = c.Msg;
        Motivo = c.XMotivo;
        codigoRet = c.cStat;
        NProt = c.Protocolo;
        Chave = SomenteDigitos(c.protNFe().chDFe);
        // An answer without a protocol has no key of its own, so the consulted key is used.
        if (Chave.empty()) Chave = c.NFeChave();
        if (nota) xml = nota->XMLOriginal();
        DhEmi = c.protNFe().dhRecbto;
        // With 217 the authority has no record of the document, so the key comes from the document
        // itself and the protocol is filled with zeros.
        if (codigoRet == 217) {
            if (nota) Chave = ChaveDoId(nota->NFe().infNFe.ID);
            NProt = Recibo = "000000000";
        }
    } else if (op == opNfceOffLine || op == opNfceEnviada) {
        // No answer exists for these two operations, so a fixed code stands for one: 107 for
        // offline, 103 for sent without return. SituacaoNFCe derives the sale's state from that
        // code, so changing either changes the state.
        if (op == opNfceOffLine) {
            msg = "Não enviado";
            Motivo = "Off Line";
            codigoRet = 107;
        } else {
            msg = "Enviado";
            Motivo = "Sem Retorno";
            codigoRet = 103;
        }
        NProt = Recibo = "000000000";
        if (nota) {
            Chave = ChaveDoId(nota->NFe().infNFe.ID);
            xml = nota->XMLOriginal();
            DhEmi = nota->NFe().Ide.dEmi;
        }
    } else {
        TNFeRecepcao& e = nfce_->WebServices().Enviar();
        msg = e.Msg;
        Motivo = e.xMotivo;
        codigoRet = e.cStat;
        NProt = e.Protocolo();
        Recibo = e.Recibo();
        if (nota) {
            // The protocol's key is preferred; a document that got none, as after a rejection,
            // falls back to the key in its own Id.
            Chave = SomenteDigitos(nota->NFe().procNFe.chNFe);
            if (Chave.empty()) Chave = ChaveDoId(nota->NFe().infNFe.ID);
            xml = nota->XMLOriginal();
            DhEmi = nota->NFe().procNFe.dhRecbto.Value != 0 ? nota->NFe().procNFe.dhRecbto : e.dhRecbto;
        } else {
            DhEmi = e.dhRecbto;
        }
    }
    // An offline issue reads "Motivo: Off Line", "Mensagem: Não enviado(107)" and "Protocolo:
    // 000000000", on three lines.
    mensagem = "Motivo: " + Motivo + kCRLF + "Mensagem: " + msg + "(" + std::to_string(codigoRet) + ")" + kCRLF +
               "Protocolo: " + NProt;
}

bool AutorizarNFCe::transmitir(TOpNFCe op) {
    // These stay when building, validating or signing raises, since Resultados is not reached
    // then. A codigoRet of -1 so tells a caller that the attempt ended before any send.
    mensagem = "Erro desconhecido (Erro na função)";
    codigoRet = -1;
    TNotasFiscais& notas = nfce_->NotasFiscais();
    notas.Clear();
    // Redirected before a document is generated or saved, so the offline path is already in place
    // for GravarXML.
    if (op == opNfceOffLine) nfce_->Configuracoes().Arquivos().PathNFe = nfce_->path_contingencia;

    const bool constroi = op == opNfceNormal || op == opNfceOffLine;
    NotaFiscal* nota = nullptr;
    try {
        if (!constroi) {
            nfce_->CarregarXml(xml, false);
            // A stored document is what is sent or recorded: without one there is nothing to do.
            if (notas.Count() == 0) throw Exception("XML Não encontrado");
            nota = &notas.Items(0);
        } else {
            nota = &notas.Add();
            MontarDocumento(*this, *nfce_, nota->NFe(), op);
        }
        // MontarDocumento does not write this split by level of government, so it is handed to the
        // printing component separately, also for a stored document.
        nfce_->Danfe().vTribEst = vTribEst;
        nfce_->Danfe().vTribFed = vTribFed;
        nfce_->Danfe().vTribMun = vTribMun;
        if (constroi) {
            notas.GerarNFe();
            // The offline document is saved once signed (below).
            if (op == opNfceNormal) nota->GravarXML();
        }
    } catch (const std::exception&) {
        // Called inside the handler, while the original exception is still current. It has to
        // leave by raising: were it to return, the steps below would go on with a half-built
        // document. A stored document is not passed to it.
        RelancarFalhaGeracao(constroi ? nota : nullptr);
    }

    if (constroi) {
        std::string erros;
        if (!notas.ValidarRegrasdeNegocios(erros)) {
            // Recognized by the message text, so rewording that rule would turn this recoverable
            // case into a refusal. A normal issue gets a fresh time and is generated again; an
            // offline one, whose time must stand, raises like other rule failures.
            if (AnsiUpperCase(erros).find("NFC-E COM DATA-HORA DE EMISSÃO ATRASADA") != std::string::npos &&
                nota->NFe().Ide.tpEmis == teNormal) {
                nota->NFe().Ide.dhCont = nota->NFe().Ide.dEmi = Clock::Now();
                notas.GerarNFe();
            } else {
                throw Exception(erros);
            }
        }
        // The offline document is kept signed, with its QR code: it is printed now and sent later
        // as it stands.
        if (op == opNfceOffLine) {
            try {
                notas.Assinar();
                notas.Validar();
                nota->GravarXML();
            } catch (const std::exception&) {
                RelancarFalhaGeracao(nota);
            }
            // Outside the try above, so a failure raised by the callback reaches the caller as it
            // is. The document is already saved by then.
            if (OnAntesDeEnviar) OnAntesDeEnviar(nota->NumID(), nota->XMLOriginal());
        }
    }

    if (op == opNfceNormal || op == opNfceOffLineEnviar) {
        // Relays the component's event to this request's callback. The lambda captures this, so it
        // is installed for this send alone and removed on both ways out. An exception from the
        // callback passes through Enviar into the handler below.
        nfce_->OnAntesDeEnviar = [this](TDAZaNFe& componente) {
            if (!OnAntesDeEnviar || componente.NotasFiscais().Count() == 0) return;
            NotaFiscal& n = componente.NotasFiscais().Items(0);
            OnAntesDeEnviar(n.NumID(), n.XMLOriginal());
        };
        try {
            nfce_->Enviar(FormatDateTime("yyyymmddhhnnss", Clock::Now()), false, true, false);
        } catch (...) {
            nfce_->OnAntesDeEnviar = nullptr;
            // Filled before rethrowing, while the document is still in the list, so the caller can
            // tell from codigoRet and Chave what to settle. The list itself is cleared by the next
            // transmitir.
            Resultados(op, false);
            throw;
        }
        nfce_->OnAntesDeEnviar = nullptr;
    }
    Resultados(op, false);
    notas.Clear();
    return true;
}

// Both ways out fill the results before clearing the list, because Resultados takes the xml, and
// for 217 the key, from the loaded document. The exception then goes on to the caller.
bool AutorizarNFCe::consultar() {
    TNotasFiscais& notas = nfce_->NotasFiscais();
    try {
        nfce_->CarregarXml(xml, true);
        // The answer's digest must be the one of the document held: another document's protocol
        // is never taken for this one.
        nfce_->Configuracoes().Geral().ValidarDigest = true;
        nfce_->Consultar();
    } catch (...) {
        Resultados(opNfceConsultar, true);
        notas.Clear();
        throw;
    }
    Resultados(opNfceConsultar, true);
    notas.Clear();
    return true;
}

}  // namespace vantre
