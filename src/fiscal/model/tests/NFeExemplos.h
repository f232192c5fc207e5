#pragma once
// Three documents built in code with fixed inputs, shared by the writer's golden-file tests and
// its benchmark: an NFC-e of a Simples Nacional restaurant paid by card and cash with change, an
// NF-e of a normal-regime company with recipient, IPI/PIS/COFINS, carrier and instalments, and an
// NFC-e of the homologation environment with a CPF recipient.

#include <string>

#include "base/DateTime.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/pcnNFe.h"
#include "fiscal/model/pcnNFeW.h"

namespace vantre::test {

inline constexpr const char* kVerProcExemplo = "Vantre 1.0";
inline constexpr const char* kFusoExemplo = "-03:00";
inline constexpr const char* kCNPJEmitente = "11222333000181";

inline void PreencherEmitente(TNFe& nfe, TpcnCRT crt) {
    nfe.Emit.CNPJCPF = kCNPJEmitente;
    nfe.Emit.xNome = "RESTAURANTE E LANCHONETE SABOR LTDA";
    nfe.Emit.xFant = "SABOR";
    nfe.Emit.EnderEmit.xLgr = "RUA DAS FLORES";
    nfe.Emit.EnderEmit.nro = "100";
    nfe.Emit.EnderEmit.xCpl = "LOJA 2";
    nfe.Emit.EnderEmit.xBairro = "CENTRO";
    nfe.Emit.EnderEmit.cMun = 3550308;
    nfe.Emit.EnderEmit.xMun = "SAO PAULO";
    nfe.Emit.EnderEmit.UF = "SP";
    nfe.Emit.EnderEmit.CEP = 1001000;
    nfe.Emit.EnderEmit.fone = "(11) 3333-4444";
    nfe.Emit.IE = "110.042.490.114";
    nfe.Emit.CRT = crt;
    nfe.infRespTec.CNPJ = "11444777000161";
    nfe.infRespTec.xContato = "SUPORTE VANTRE";
    nfe.infRespTec.email = "suporte@vantre.com.br";
    nfe.infRespTec.fone = "1140041234";
}

inline void PreencherIdentificacao(TNFe& nfe, int modelo, int nNF, TpcnTipoAmbiente tpAmb) {
    nfe.infNFe.Versao = 4.00;
    nfe.Ide.cUF = 35;
    nfe.Ide.cNF = 12345678;
    nfe.Ide.modelo = modelo;
    nfe.Ide.serie = 1;
    nfe.Ide.nNF = nNF;
    nfe.Ide.dEmi = EncodeDateTime(2026, 12, 15, 12, 30, 45);
    nfe.Ide.tpNF = tnSaida;
    nfe.Ide.idDest = doInterna;
    nfe.Ide.cMunFG = 3550308;
    nfe.Ide.tpImp = modelo == 65 ? tiNFCe : tiRetrato;
    nfe.Ide.tpEmis = teNormal;
    nfe.Ide.tpAmb = tpAmb;
    nfe.Ide.finNFe = fnNormal;
    nfe.Ide.indFinal = modelo == 65 ? cfConsumidorFinal : cfNao;
    nfe.Ide.indPres = modelo == 65 ? pcPresencial : pcTeleatendimento;
    nfe.Ide.indIntermed = iiOperacaoSemIntermediador;
    nfe.Ide.procEmi = peAplicativoContribuinte;
    nfe.Ide.verProc = kVerProcExemplo;
}

// The consultation address of an NFC-e in the "?p=" form; the hash at the end is a fixed value
// here (the component computes it from the CSC).
inline void PreencherQrCode(TNFe& nfe) {
    const std::string chave = GerarChaveAcesso(nfe.Ide.cUF, nfe.Ide.dEmi, nfe.Emit.CNPJCPF, nfe.Ide.modelo,
                                               nfe.Ide.serie, nfe.Ide.nNF, 1, nfe.Ide.cNF);
    const std::string tpAmb = nfe.Ide.tpAmb == taProducao ? "1" : "2";
    nfe.infNFeSupl.qrCode = "https://www.homologacao.nfce.fazenda.sp.gov.br/NFCeConsultaPublica/Paginas/"
                            "ConsultaQRCode.aspx?p=" +
                            chave + "|2|" + tpAmb + "|1|" + "0f1e2d3c4b5a69788796a5b4c3d2e1f00f1e2d3c";
    nfe.infNFeSupl.urlChave = "https://www.homologacao.nfce.fazenda.sp.gov.br/consulta";
}

// Item with no GTIN, a Simples Nacional or normal-regime ICMS and the given PIS/COFINS situation.
inline TDetCollectionItem& NovoItem(TNFe& nfe, const std::string& cProd, const std::string& xProd, double qCom,
                                    double vUnCom) {
    TDetCollectionItem& det = nfe.Det.New();
    TProd& p = det.Prod;
    p.nItem = nfe.Det.Count();
    p.cProd = cProd;
    p.xProd = xProd;
    p.NCM = "21069090";
    p.CFOP = "5.102";
    p.uCom = "UN";
    p.qCom = qCom;
    p.vUnCom = vUnCom;
    p.vProd = qCom * vUnCom;
    p.uTrib = "UN";
    p.qTrib = qCom;
    p.vUnTrib = vUnCom;
    return det;
}

// NFC-e of a Simples Nacional company (CSOSN 102) paid by credit card and cash, with change.
inline void MontarNFCeSimples(TNFe& nfe) {
    PreencherIdentificacao(nfe, 65, 1001, taProducao);
    nfe.Ide.natOp = "VENDA AO CONSUMIDOR";
    PreencherEmitente(nfe, crtSimplesNacional);

    TDetCollectionItem& lanche = NovoItem(nfe, "101", "X-BURGUER ESPECIAL", 2, 18.5);
    lanche.Prod.CEST = "17.031.00";
    lanche.Imposto.vTotTrib = 5.92;
    lanche.Imposto.ICMS.CSOSN = csosn102;
    lanche.Imposto.PIS.CST = pis07;
    lanche.Imposto.COFINS.CST = cof07;
    TDetCollectionItem& bebida = NovoItem(nfe, "205", "REFRIGERANTE LATA 350ML", 1, 6);
    bebida.Prod.cEAN = "7894900011517";
    bebida.Prod.cEANTrib = "7894900011517";
    bebida.Prod.NCM = "22021000";
    bebida.Imposto.vTotTrib = 1.15;
    bebida.Imposto.ICMS.CSOSN = csosn102;
    bebida.Imposto.ICMS.orig = oeNacional;  // PIS/COFINS 01 with no amounts: no group on an NFC-e

    nfe.Total.ICMSTot.vProd = 43;
    nfe.Total.ICMSTot.vNF = 43;
    nfe.Total.ICMSTot.vTotTrib = 7.07;
    nfe.Transp.modFrete = mfSemFrete;

    TpagCollectionItem& cartao = nfe.pag.New();
    cartao.indPag = ipVista;
    cartao.tPag = fpCartaoCredito;
    cartao.vPag = 30;
    cartao.tpIntegra = tiPagNaoIntegrado;
    cartao.CNPJ = "01027058000191";
    cartao.tBand = bcVisa;
    cartao.cAut = "A1B2C3";
    TpagCollectionItem& dinheiro = nfe.pag.New();
    dinheiro.indPag = ipVista;
    dinheiro.tPag = fpDinheiro;
    dinheiro.vPag = 20;
    nfe.pag.vTroco = 7;

    nfe.InfAdic.infCpl = "Mesa 12; atendente: Joana";
    PreencherQrCode(nfe);
}

// The NFC-e above with its two items repeated up to `itens` (the benchmarks' larger notes).
inline void MontarNFCeComItens(TNFe& nfe, int itens) {
    MontarNFCeSimples(nfe);
    while (nfe.Det.Count() < itens) {
        TDetCollectionItem& det = nfe.Det.New();
        det.Assign(nfe.Det[nfe.Det.Count() % 2]);
        det.Prod.nItem = nfe.Det.Count();
    }
}

// NF-e of a normal-regime company: CST 00, IPI, PIS, COFINS, carrier, volumes and instalments.
inline void MontarNFeNormal(TNFe& nfe) {
    PreencherIdentificacao(nfe, 55, 5230, taProducao);
    nfe.Ide.natOp = "VENDA DE MERCADORIA";
    nfe.Ide.dSaiEnt = EncodeDateTime(2026, 12, 15, 14, 0, 0);
    PreencherEmitente(nfe, crtRegimeNormal);
    nfe.Emit.xNome = "DISTRIBUIDORA SABOR INDUSTRIA E COMERCIO LTDA";
    nfe.Emit.IM = "12345678";
    nfe.Emit.CNAE = "4637107";

    nfe.Dest.CNPJCPF = "11.444.777/0001-61";
    nfe.Dest.xNome = "MERCADO BOM PRECO LTDA";
    nfe.Dest.EnderDest.xLgr = "AVENIDA BRASIL";
    nfe.Dest.EnderDest.nro = "2500";
    nfe.Dest.EnderDest.xBairro = "JARDIM AMERICA";
    nfe.Dest.EnderDest.cMun = 3509502;
    nfe.Dest.EnderDest.xMun = "CAMPINAS";
    nfe.Dest.EnderDest.UF = "SP";
    nfe.Dest.EnderDest.CEP = 13015000;
    nfe.Dest.EnderDest.fone = "19 3232-1000";
    nfe.Dest.indIEDest = inContribuinte;
    nfe.Dest.IE = "244.040.910.115";
    nfe.Dest.Email = "compras@bompreco.com.br";

    TDetCollectionItem& det = NovoItem(nfe, "A-300", "MOLHO DE TOMATE TRADICIONAL CX 24X340G", 10, 100);
    det.Prod.NCM = "21032010";
    det.Prod.xPed = "PC-7781";
    det.Prod.nItemPed = "1";
    det.Imposto.vTotTrib = 312.4;
    TICMS& icms = det.Imposto.ICMS;
    icms.orig = oeNacional;
    icms.CST = cst00;
    icms.modBC = dbiValorOperacao;
    icms.vBC = 1000;
    icms.pICMS = 18;
    icms.vICMS = 180;
    TIPI& ipi = det.Imposto.IPI;
    ipi.CST = ipi50;
    ipi.vBC = 1000;
    ipi.pIPI = 5;
    ipi.vIPI = 50;  // cEnq left empty: written as 999
    det.Imposto.PIS.CST = pis01;
    det.Imposto.PIS.vBC = 1000;
    det.Imposto.PIS.pPIS = 1.65;
    det.Imposto.PIS.vPIS = 16.5;
    det.Imposto.COFINS.CST = cof01;
    det.Imposto.COFINS.vBC = 1000;
    det.Imposto.COFINS.pCOFINS = 7.6;
    det.Imposto.COFINS.vCOFINS = 76;
    det.infAdProd = "Lote 2026-12";

    TICMSTot& t = nfe.Total.ICMSTot;
    t.vBC = 1000;
    t.vICMS = 180;
    t.vProd = 1000;
    t.vIPI = 50;
    t.vPIS = 16.5;
    t.vCOFINS = 76;
    t.vNF = 1050;
    t.vTotTrib = 312.4;

    nfe.Transp.modFrete = mfContaEmitente;
    nfe.Transp.Transporta.CNPJCPF = "04252011000110";
    nfe.Transp.Transporta.xNome = "TRANSPORTES RAPIDOS LTDA";
    nfe.Transp.Transporta.IE = "ISENTO";
    nfe.Transp.Transporta.xEnder = "RODOVIA ANHANGUERA KM 20";
    nfe.Transp.Transporta.xMun = "OSASCO";
    nfe.Transp.Transporta.UF = "SP";
    nfe.Transp.veicTransp.placa = "ABC1D23";
    nfe.Transp.veicTransp.UF = "SP";
    TVolCollectionItem& vol = nfe.Transp.Vol.New();
    vol.qVol = 10;
    vol.esp = "CAIXA";
    vol.marca = "SABOR";
    vol.pesoL = 81.6;
    vol.pesoB = 85.25;
    vol.Lacres.New().nLacre = "LAC-0001";

    nfe.Cobr.Fat.nFat = "5230";
    nfe.Cobr.Fat.vOrig = 1050;
    nfe.Cobr.Fat.vLiq = 1050;
    TDupCollectionItem& d1 = nfe.Cobr.Dup.New();
    d1.nDup = "001";
    d1.dVenc = EncodeDate(2027, 1, 14);
    d1.vDup = 525;
    TDupCollectionItem& d2 = nfe.Cobr.Dup.New();
    d2.nDup = "002";
    d2.dVenc = EncodeDate(2027, 2, 13);
    d2.vDup = 525;

    TpagCollectionItem& boleto = nfe.pag.New();
    boleto.indPag = ipPrazo;
    boleto.tPag = fpBoletoBancario;
    boleto.vPag = 1050;

    nfe.InfAdic.infAdFisco = "Documento emitido por ME ou EPP";
    nfe.InfAdic.infCpl = "Pedido PC-7781. Entrega em horario comercial";
    TobsContCollectionItem& obs = nfe.InfAdic.obsCont.New();
    obs.xCampo = "Vendedor";
    obs.xTexto = "Carlos";
}

// NFC-e of the homologation environment with a CPF recipient: the recipient's name and the first
// item's description carry the homologation texts.
inline void MontarNFCeHomologacao(TNFe& nfe) {
    PreencherIdentificacao(nfe, 65, 77, taHomologacao);
    nfe.Ide.natOp = "VENDA";
    PreencherEmitente(nfe, crtRegimeNormal);
    nfe.Dest.CNPJCPF = "123.456.789-09";
    nfe.Dest.xNome = "JOSE DA SILVA";
    nfe.Dest.indIEDest = inNaoContribuinte;

    TDetCollectionItem& prato = NovoItem(nfe, "9", "PRATO EXECUTIVO", 1, 32.9);
    prato.Imposto.ICMS.CST = cst00;
    prato.Imposto.ICMS.modBC = dbiValorOperacao;
    prato.Imposto.ICMS.vBC = 32.9;
    prato.Imposto.ICMS.pICMS = 3.2;
    prato.Imposto.ICMS.vICMS = 1.05;
    TDetCollectionItem& suco = NovoItem(nfe, "12", "SUCO DE LARANJA 500ML", 1, 9.5);
    suco.Imposto.ICMS.CST = cst40;

    nfe.Total.ICMSTot.vBC = 32.9;
    nfe.Total.ICMSTot.vICMS = 1.05;
    nfe.Total.ICMSTot.vProd = 42.4;
    nfe.Total.ICMSTot.vNF = 42.4;
    nfe.Transp.modFrete = mfSemFrete;
    TpagCollectionItem& pix = nfe.pag.New();
    pix.tPag = fpPagamentoInstantaneo;
    pix.vPag = 42.4;
    PreencherQrCode(nfe);
}

// The writer as the golden files were written: fixed offset, defaults otherwise.
inline void ConfigurarEscritor(TNFeW& w) { w.Opcoes.FusoHorario = kFusoExemplo; }

}  // namespace vantre::test
