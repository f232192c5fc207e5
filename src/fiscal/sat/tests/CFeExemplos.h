#pragma once
// Documents built in code with fixed inputs, shared by the tests of this folder and by the
// benchmark: the one-item application form of a Simples Nacional sale, the full form of a
// normal-regime sale (two ICMS items and a service, delivery, two card payments, observations,
// signature values) and a cancellation; plus the reading of the fixtures in tests/data.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/DateTime.h"
#include "fiscal/sat/pcnCFe.h"
#include "fiscal/sat/pcnCFeCanc.h"

namespace vantre::test {

inline constexpr const char* kChaveVenda = "35261211222333000181599000040190001231234565";
inline constexpr const char* kChaveCancelamento = "35261211222333000181599000040190001246543216";
inline constexpr const char* kCNPJSoftwareHouse = "11444777000161";
inline constexpr const char* kCNPJEmitenteSAT = "11222333000181";

// A text of `n` characters in the base64 alphabet, the same for the same n.
inline std::string Base64Exemplo(size_t n) {
    static constexpr char kAlfabeto[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string r;
    for (size_t i = 0; i < n; ++i) r += kAlfabeto[(i * 7 + 3) % 64];
    if (n >= 2) r[n - 1] = '=';
    return r;
}

inline std::string CaminhoDados(const std::string& nome) {
    return std::string(std::getenv("VANTRE_SOURCE_DIR")) + "/src/fiscal/sat/tests/data/" + nome;
}

// The bytes of a fixture of tests/data; with VANTRE_GRAVA_GOLDEN set, `atual` is written there
// first (to review a golden after a deliberate change).
inline std::string DadosTeste(const std::string& nome, const std::string* atual = nullptr) {
    if (atual && std::getenv("VANTRE_GRAVA_GOLDEN")) std::ofstream(CaminhoDados(nome), std::ios::binary) << *atual;
    std::ifstream in(CaminhoDados(nome), std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// xmllint's verdict on a fixture: true when it is well-formed XML.
inline bool BemFormado(const std::string& nome) {
    const std::string comando = "xmllint --noout --nonet '" + CaminhoDados(nome) + "' 2>/dev/null";
    return std::system(comando.c_str()) == 0;
}

inline void PreencherFixos(TCFe& cfe, double versaoDadosEnt) {
    cfe.infCFe.versaoDadosEnt = versaoDadosEnt;
    cfe.ide.CNPJ = kCNPJSoftwareHouse;
    cfe.ide.signAC = Base64Exemplo(344);
    cfe.ide.numeroCaixa = 1;
    cfe.ide.modelo = 59;
    cfe.ide.tpAmb = taHomologacao;
    cfe.Emit.CNPJ = kCNPJEmitenteSAT;
    cfe.Emit.IE = "110.042.490.114";
}

// The one-item sale of layout 0.08: Simples Nacional, CSOSN 102, PIS and COFINS 49, one cash
// payment of 10.00, no customer.
inline void MontarCFeAplicacao(TCFe& cfe) {
    PreencherFixos(cfe, 0.08);
    cfe.Emit.cRegTrib = RTSimplesNacional;
    cfe.Emit.indRatISSQN = irNao;
    pcnCFe::TDetCollectionItem& det = cfe.Det.New();
    det.nItem = 1;
    det.Prod.cProd = "101";
    det.Prod.xProd = "X-BURGUER";
    det.Prod.NCM = "21069090";
    det.Prod.CFOP = "5.102";
    det.Prod.uCom = "UN";
    det.Prod.qCom = 1;
    det.Prod.vUnCom = 10;
    det.Imposto.vItem12741 = 1.23;
    det.Imposto.ICMS.orig = oeNacional;
    det.Imposto.ICMS.CSOSN = csosn102;
    det.Imposto.PIS.CST = pis49;
    det.Imposto.COFINS.CST = cof49;
    cfe.Total.vCFeLei12741 = 1.23;
    pcnCFe::TMPCollectionItem& mp = cfe.Pagto.New();
    mp.cMP = mpDinheiro;
    mp.vMP = 10;
}

// A normal-regime sale as the device authorises it, of layout `versao` (0.07 keeps its fiscal
// observations inside infAdic, 0.08 after it): an ICMS00 item, an ICMS40 item with PISOutr and
// COFINSOutr given both ways (an alert each) and PIS and COFINS ST, a service item under ISSQN,
// a customer, a delivery address, two card payments with their acquirers and change.
inline void MontarCFeCompleto(TCFe& cfe, double versao) {
    PreencherFixos(cfe, versao);
    cfe.infCFe.versao = versao;
    cfe.infCFe.versaoSB = 10000;
    cfe.infCFe.ID = kChaveVenda;
    pcnCFe::Tide& ide = cfe.ide;
    ide.cUF = 35;
    ide.cNF = 123456;
    ide.nserieSAT = 900004019;
    ide.nCFe = 123;
    ide.SetDataHoraEmissao(EncodeDateTime(2026, 12, 15, 12, 30, 45));
    ide.cDV = 5;
    ide.assinaturaQRCODE = Base64Exemplo(344);

    pcnCFe::TEmit& emit = cfe.Emit;
    emit.xNome = "RESTAURANTE E LANCHONETE SABOR LTDA";
    emit.xFant = "SABOR";
    emit.EnderEmit.xLgr = "RUA DAS FLORES";
    emit.EnderEmit.nro = "7";
    emit.EnderEmit.xCpl = "LOJA 2";
    emit.EnderEmit.xBairro = "CENTRO";
    emit.EnderEmit.xMun = "SAO PAULO";
    emit.EnderEmit.CEP = 1001000;
    emit.IM = "12345678";
    emit.cRegTrib = RTRegimeNormal;
    emit.cRegTribISSQN = RTISSMicroempresaMunicipal;
    emit.indRatISSQN = irSim;

    cfe.Dest.CNPJCPF = "123.456.789-09";
    cfe.Dest.xNome = "JOSE DA SILVA";
    cfe.Entrega.xLgr = "AVENIDA PAULISTA";
    cfe.Entrega.nro = "1000";
    cfe.Entrega.xCpl = "APTO 12";
    cfe.Entrega.xBairro = "BELA VISTA";
    cfe.Entrega.xMun = "SAO PAULO";
    cfe.Entrega.UF = "SP";

    {
        pcnCFe::TDetCollectionItem& det = cfe.Det.New();
        det.nItem = 1;
        pcnCFe::TProd& p = det.Prod;
        p.cProd = "101";
        p.cEAN = "7891000315507";
        p.xProd = "REFRIGERANTE LATA 350ML";
        p.NCM = "22021000";
        p.CEST = "0300700";
        p.CFOP = "5102";
        p.uCom = "UN";
        p.qCom = 2;
        p.vUnCom = 5.5;
        p.vProd = 11;
        p.vDesc = 1;
        p.vItem = 10;
        p.vRatDesc = 0.5;
        pcnCFe::TobsFiscoDetCollectionItem& obs = p.obsFiscoDet.New();
        obs.xCampoDet = "Cod.Prod.Fisco";
        obs.xTextoDet = "12345";
        pcnCFe::TImposto& i = det.Imposto;
        i.vItem12741 = 2.5;
        i.ICMS.orig = oeNacional;
        i.ICMS.CST = cst00;
        i.ICMS.pICMS = 18;
        i.ICMS.vICMS = 1.8;
        i.PIS.CST = pis01;
        i.PIS.vBC = 10;
        i.PIS.pPIS = 0.0165;
        i.PIS.vPIS = 0.17;
        i.COFINS.CST = cof01;
        i.COFINS.vBC = 10;
        i.COFINS.pCOFINS = 0.076;
        i.COFINS.vCOFINS = 0.76;
        det.infAdProd = "SEM GELO";
    }
    {
        pcnCFe::TDetCollectionItem& det = cfe.Det.New();
        det.nItem = 2;
        pcnCFe::TProd& p = det.Prod;
        p.cProd = "202";
        p.xProd = "AGUA MINERAL 500ML";
        p.NCM = "22011000";
        p.CFOP = "5405";
        p.uCom = "UN";
        p.qCom = 1;
        p.vUnCom = 3;
        p.vProd = 3;
        p.vItem = 3;
        pcnCFe::TImposto& i = det.Imposto;
        i.ICMS.orig = oeNacional;
        i.ICMS.CST = cst60;
        i.PIS.CST = pis99;
        i.PIS.vBC = 3;
        i.PIS.pPIS = 0.0165;
        i.PIS.qBCProd = 1;
        i.PIS.vAliqProd = 0.05;
        i.PIS.vPIS = 0.05;
        i.PISST.vBc = 3;
        i.PISST.pPis = 0.0165;
        i.PISST.vPIS = 0.05;
        i.COFINS.CST = cof99;
        i.COFINS.vBC = 3;
        i.COFINS.pCOFINS = 0.076;
        i.COFINS.qBCProd = 1;
        i.COFINS.vAliqProd = 0.2;
        i.COFINS.vCOFINS = 0.2;
        i.COFINSST.qBCProd = 1;
        i.COFINSST.vAliqProd = 0.2;
        i.COFINSST.vCOFINS = 0.2;
    }
    {
        pcnCFe::TDetCollectionItem& det = cfe.Det.New();
        det.nItem = 3;
        pcnCFe::TProd& p = det.Prod;
        p.cProd = "301";
        p.xProd = "TAXA DE ENTREGA";
        p.NCM = "99";
        p.CFOP = "5933";
        p.uCom = "UN";
        p.qCom = 1;
        p.vUnCom = 5;
        p.vProd = 5;
        p.vItem = 5;
        pcnCFe::TImposto& i = det.Imposto;
        i.ISSQN.vBC = 5;
        i.ISSQN.vAliq = 5;
        i.ISSQN.vISSQN = 0.25;
        i.ISSQN.cMunFG = 3550308;
        i.ISSQN.cListServ = "16.01";
        i.ISSQN.cNatOp = 1;
        i.ISSQN.indIncFisc = iiNao;
        i.PIS.CST = pis49;
        i.COFINS.CST = cof49;
    }

    pcnCFe::TTotal& t = cfe.Total;
    t.ICMSTot.vICMS = 1.8;
    t.ICMSTot.vProd = 14;
    t.ICMSTot.vDesc = 1;
    t.ICMSTot.vPIS = 0.22;
    t.ICMSTot.vCOFINS = 0.96;
    t.ICMSTot.vPISST = 0.05;
    t.ICMSTot.vCOFINSST = 0.2;
    t.vCFe = 17.5;
    t.ISSQNtot.vBC = 5;
    t.ISSQNtot.vISS = 0.25;
    t.DescAcrEntr.vDescSubtot = 0.5;
    t.vCFeLei12741 = 3.75;

    pcnCFe::TMPCollectionItem& credito = cfe.Pagto.New();
    credito.cMP = mpCartaodeCredito;
    credito.vMP = 10;
    credito.cAdmC = 7;
    pcnCFe::TMPCollectionItem& debito = cfe.Pagto.New();
    debito.cMP = mpCartaodeDebito;
    debito.vMP = 10;
    debito.cAdmC = 12;
    cfe.Pagto.vTroco = 2.5;

    cfe.InfAdic.infCpl = "Mesa 12  -  obrigado pela preferencia";
    pcnCFe::TobsFiscoCollection& observacoes = versao < 0.08 ? cfe.InfAdic.obsFisco : cfe.obsFisco;
    pcnCFe::TobsFiscoCollectionItem& o1 = observacoes.New();
    o1.xCampo = "xCampo1";
    o1.xTexto = "Programa de credito estadual";
    pcnCFe::TobsFiscoCollectionItem& o2 = observacoes.New();
    o2.xCampo = "xCampo2";
    o2.xTexto = "Processo 0001/2026";

    cfe.signature.DigestValue = "pM5f2k0Y6m2bD3iQ0k9xq1s8Zc4=";
    cfe.signature.SignatureValue = Base64Exemplo(344);
    cfe.signature.X509Certificate = Base64Exemplo(120);
}

// The cancellation of the sale above, as its request is built (`completo` false) or as the device
// authorises it.
inline void MontarCFeCanc(TCFeCanc& canc, double versao, bool completo) {
    canc.infCFe.versao = versao;
    canc.infCFe.chCanc = std::string("CFe") + kChaveVenda;
    canc.ide.CNPJ = kCNPJSoftwareHouse;
    canc.ide.signAC = Base64Exemplo(344);
    canc.ide.numeroCaixa = 1;
    canc.Dest.CNPJCPF = "12345678909";
    if (!completo) return;
    canc.infCFe.ID = kChaveCancelamento;
    canc.infCFe.SetDataHoraEmissao(EncodeDateTime(2026, 12, 15, 12, 40, 0));
    canc.ide.cUF = 35;
    canc.ide.cNF = 654321;
    canc.ide.modelo = 59;
    canc.ide.nserieSAT = 900004019;
    canc.ide.nCFe = 124;
    canc.ide.SetDataHoraEmissao(EncodeDateTime(2026, 12, 15, 12, 30, 45));
    canc.ide.cDV = 6;
    canc.ide.assinaturaQRCODE = Base64Exemplo(344);
    canc.Emit.CNPJ = kCNPJEmitenteSAT;
    canc.Emit.xNome = "RESTAURANTE E LANCHONETE SABOR LTDA";
    canc.Emit.xFant = "SABOR";
    canc.Emit.EnderEmit.xLgr = "RUA DAS FLORES";
    canc.Emit.EnderEmit.nro = "7";
    canc.Emit.EnderEmit.xCpl = "LOJA 2";
    canc.Emit.EnderEmit.xBairro = "CENTRO";
    canc.Emit.EnderEmit.xMun = "SAO PAULO";
    canc.Emit.EnderEmit.CEP = 1001000;
    canc.Emit.IE = "110042490";
    canc.Emit.IM = "12345678";
    canc.Total.vCFe = 17.5;
    pcnCFeCanc::TobsFiscoCollectionItem& obs = canc.InfAdic.obsFisco.New();
    obs.xCampo = "xCampo1";
    obs.xTexto = "Cancelamento a pedido do cliente";
    canc.signature.DigestValue = "Qz1sV0b8cWl2n3R4t5Y6u7I8o9P=";
    canc.signature.SignatureValue = Base64Exemplo(344);
    canc.signature.X509Certificate = Base64Exemplo(120);
}

}  // namespace vantre::test
