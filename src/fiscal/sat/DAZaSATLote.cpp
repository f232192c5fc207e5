// The SAT component's batch files (LerLoteCFe) and the INI text of its CF-e (GerarCFeIni).

#include <filesystem>

#include "base/Format.h"
#include "base/IniFile.h"
#include "base/Text.h"
#include "fiscal/model/pcnAuxiliar.h"
#include "fiscal/sat/DAZaSAT.h"

namespace vantre {

// Splits a batch file into its documents and loads each into LoteCFe or LoteCFeCanc, both emptied
// first whatever comes after. The result is false when no opening batch tag is found, or when a
// sale closing tag stands without its opening one, since the cancellation tags are then not tried.
// A batch without a complete document still gives true, with both lists empty. With AGravarXml
// each document is also saved, and the component's own CFe or CFeCanc is overwritten on the way.
bool TDAZaSAT::LerLoteCFe(const std::string& AFileName, bool AGravarXml) {
    LoteCFe.Clear();
    LoteCFeCanc.Clear();
    std::string texto = LerArquivoTexto(AFileName);
    bool cancelamento = false;
    size_t inicio = texto.find("<LoteCFe>");
    size_t fim = texto.find("</LoteCFe>");
    std::string abre = "<LoteCFe>";
    // Cancellation tags are looked for when neither sale tag is there. The closing bracket in the
    // searched text keeps a LoteCFeCanc tag from passing as a LoteCFe one.
    if (inicio == std::string::npos && fim == std::string::npos) {
        cancelamento = true;
        abre = "<LoteCFeCanc>";
        inicio = texto.find(abre);
        fim = texto.find("</LoteCFeCanc>");
    }
    if (inicio == std::string::npos) return false;
    // Moves past the opening tag, so the cut starts at the first document. For an empty sale batch
    // at the start of the text, inicio goes from 0 to 9 and equals fim: the cut has length 0 and
    // the loop below finds nothing.
    inicio += abre.size();
    // Without the end tag nothing lies between the two, so no document is read.
    texto = fim == std::string::npos || fim < inicio ? std::string() : Trim(texto.substr(inicio, fim - inicio));

    const std::string fecha = cancelamento ? "</CFeCanc>" : "</CFe>";
    // Each pass cuts one document off the front of texto, up to the end of the next closing tag,
    // so texto shrinks until no closing tag is left. Text after the last one, such as a document
    // cut short, is dropped.
    for (size_t p; (p = texto.find(fecha)) != std::string::npos;) {
        const std::string documento = texto.substr(0, p + fecha.size());
        texto = Trim(texto.substr(p + fecha.size()));
        if (cancelamento) {
            TCFeCanc& c = LoteCFeCanc.New();
            c.SetXMLString(documento);
            if (!AGravarXml) continue;
            // CFeCanc gets the emitter, issue time and keys of this document before
            // CalcCFeCancNomeArq is called with empty arguments. After the loop it still holds
            // those of the last document.
            CFeCanc.Clear();
            CFeCanc.Emit.CNPJ = c.Emit.CNPJ;
            CFeCanc.ide.SetDataHoraEmissao(c.ide.DataHoraEmissao());
            CFeCanc.infCFe.ID = c.infCFe.ID;
            CFeCanc.infCFe.chCanc = c.infCFe.chCanc;
            const std::string nome = CalcCFeCancNomeArq(ConfigArquivos.PastaCFeCancelamento(), "", "", ".xml");
            GravarArquivoTexto(nome, documento);
        } else {
            TCFe& c = LoteCFe.New();
            c.SetXMLString(documento);
            if (!AGravarXml) continue;
            // The same preparation for a sale: Clear comes first so that nothing of the previous
            // document stays beside the emitter, time and ID copied here. A sale still held in CFe
            // is lost at this point, so it must be finished before a batch is read with
            // AGravarXml.
            CFe.Clear();
            CFe.Emit.CNPJ = c.Emit.CNPJ;
            CFe.ide.SetDataHoraEmissao(c.ide.DataHoraEmissao());
            CFe.infCFe.ID = c.infCFe.ID;
            const std::string nome = CalcCFeNomeArq(ConfigArquivos.PastaCFeVenda(), "", "", ".xml");
            // Passes on the text as it was cut from the batch, not XML generated anew from the
            // parsed fields.
            GravarArquivoTexto(nome, documento);
        }
    }
    return true;
}

namespace {
// Pads the number to three digits: Secao("Produto", 7) gives Produto007. LerIni builds its section
// names in the same way, so the two must change together.
std::string Secao(const char* nome, int n) { return nome + InteiroComZeros(n, 3); }
}  // namespace

// Writes the component's current CFe into an INI held in memory and returns its text; CFe itself
// is only read. Fields are passed on without a test for empty or zero, so a group the sale does
// not use is written with whatever values it holds.
std::string TDAZaSAT::GerarCFeIni() {
    TMemIniFile ini;
    auto s = [&ini](const std::string& secao, const char* chave, const std::string& valor) {
        ini.WriteString(secao, chave, valor);
    };
    // Both number helpers turn their value into text and go through s, so there is a single place
    // where keys reach the INI.
    auto i = [&s](const std::string& secao, const char* chave, int64_t valor) { s(secao, chave, IntToStr(valor)); };
    auto d = [&s](const std::string& secao, const char* chave, double valor) { s(secao, chave, FloatToStr(valor)); };

    const TCFe& c = CFe;
    s("infCFe", "ID", c.infCFe.ID);
    d("infCFe", "VersaoDadosEnt", c.infCFe.versaoDadosEnt);
    d("infCFe", "versao", c.infCFe.versao);
    i("infCFe", "versaoSB", c.infCFe.versaoSB);

    const char* id = "Identificacao";
    i(id, "cUF", c.ide.cUF);
    i(id, "cNF", c.ide.cNF);
    i(id, "mod", c.ide.modelo);
    i(id, "nserieSAT", c.ide.nserieSAT);
    i(id, "nCFe", c.ide.nCFe);
    // Date without a time; LerIni takes a plain date in dhEmi as midnight.
    s(id, "dhEmi", FormatDateTime("dd/mm/yyyy", c.ide.dEmi()));
    i(id, "cDV", c.ide.cDV);
    // Enumerated fields go out as the code text of their ToStr function, which LerIni turns back
    // with the matching StrTo function.
    s(id, "tpAmb", TipoAmbienteToStr(c.ide.tpAmb));
    s(id, "CNPJ", c.ide.CNPJ);
    s(id, "signAC", c.ide.signAC);
    s(id, "assinaturaQRCODE", c.ide.assinaturaQRCODE);
    i(id, "numeroCaixa", c.ide.numeroCaixa);

    const char* em = "Emitente";
    s(em, "CNPJ", c.Emit.CNPJ);
    s(em, "xNome", c.Emit.xNome);
    s(em, "xFant", c.Emit.xFant);
    s(em, "xLgr", c.Emit.EnderEmit.xLgr);
    s(em, "nro", c.Emit.EnderEmit.nro);
    s(em, "xCpl", c.Emit.EnderEmit.xCpl);
    s(em, "xBairro", c.Emit.EnderEmit.xBairro);
    s(em, "xMun", c.Emit.EnderEmit.xMun);
    i(em, "CEP", c.Emit.EnderEmit.CEP);
    s(em, "IE", c.Emit.IE);
    s(em, "IM", c.Emit.IM);
    s(em, "cRegTrib", RegTribToStr(c.Emit.cRegTrib));
    s(em, "cRegTribISSQN", RegTribISSQNToStr(c.Emit.cRegTribISSQN));
    s(em, "indRatISSQN", IndRatISSQNToStr(c.Emit.indRatISSQN));

    s("Destinatario", "CNPJCPF", c.Dest.CNPJCPF);
    s("Destinatario", "xNome", c.Dest.xNome);

    s("Entrega", "xLgr", c.Entrega.xLgr);
    s("Entrega", "nro", c.Entrega.nro);
    s("Entrega", "xCpl", c.Entrega.xCpl);
    s("Entrega", "xBairro", c.Entrega.xBairro);
    s("Entrega", "xMun", c.Entrega.xMun);
    s("Entrega", "UF", c.Entrega.UF);

    for (int n = 1; n <= c.Det.Count(); ++n) {
        // Section numbers start at 1 and collection indexes at 0. The first item, Det[0], fills
        // Produto001, ICMS001, PIS001 and the other groups numbered 001.
        const pcnCFe::TDetCollectionItem& det = c.Det[n - 1];
        const pcnCFe::TProd& p = det.Prod;
        const std::string pr = Secao("Produto", n);
        s(pr, "cProd", p.cProd);
        s(pr, "cEAN", p.cEAN);
        s(pr, "xProd", p.xProd);
        s(pr, "NCM", p.NCM);
        s(pr, "CEST", p.CEST);
        s(pr, "CFOP", p.CFOP);
        s(pr, "uCom", p.uCom);
        d(pr, "qCom", p.qCom);
        d(pr, "vUnCom", p.vUnCom);
        d(pr, "vProd", p.vProd);
        s(pr, "indRegra", IndRegraToStr(p.indRegra));
        d(pr, "vDesc", p.vDesc);
        d(pr, "vOutro", p.vOutro);
        d(pr, "vItem", p.vItem);
        d(pr, "vRatDesc", p.vRatDesc);
        d(pr, "vRatAcr", p.vRatAcr);
        i(pr, "cANP", p.cANP);
        // Kept in the item's Imposto but written to the product section, because LerItemIni looks
        // for it there.
        d(pr, "vItem12741", det.Imposto.vItem12741);
        s(pr, "infAdProd", det.infAdProd);

        // The item's fiscal observations: the first under the item's number (ObsFisco NNN,
        // beside the document's own keys there), and each one in the numbered sections the INI
        // form reads back (OBSFISCODET item + position).
        if (p.obsFiscoDet.Count() > 0) {
            s(Secao("ObsFisco", n), "xCampoDet", p.obsFiscoDet[0].xCampoDet);
            s(Secao("ObsFisco", n), "xTextoDet", p.obsFiscoDet[0].xTextoDet);
        }
        // The item's second observation under item 1 goes to OBSFISCODET001002. Numbers run
        // without a gap, which matters because LerItemIni stops at the first one missing.
        for (int m = 1; m <= p.obsFiscoDet.Count(); ++m) {
            const std::string od = "OBSFISCODET" + InteiroComZeros(n, 3) + InteiroComZeros(m, 3);
            s(od, "xCampoDet", p.obsFiscoDet[m - 1].xCampoDet);
            s(od, "xTextoDet", p.obsFiscoDet[m - 1].xTextoDet);
        }

        const pcnCFe::TImposto& im = det.Imposto;
        const std::string icms = Secao("ICMS", n);
        s(icms, "orig", OrigemMercadoriaToStr(im.ICMS.orig));
        // CST and CSOSN are both written, with no choice made by the emitter's tax regime.
        s(icms, "CST", CSTIcmsToStr(im.ICMS.CST));
        s(icms, "CSOSN", CSOSNIcmsToStr(im.ICMS.CSOSN));
        d(icms, "pICMS", im.ICMS.pICMS);
        d(icms, "vICMS", im.ICMS.vICMS);

        const std::string pis = Secao("PIS", n);
        s(pis, "CST", CstPisToStr(im.PIS.CST));
        // The percentage pair (vBC, pPIS) and the quantity pair (qBCProd, vAliqProd) both go out,
        // whatever the CST; PISST, COFINS and COFINSST below do the same.
        d(pis, "vBC", im.PIS.vBC);
        d(pis, "pPIS", im.PIS.pPIS);
        d(pis, "vPIS", im.PIS.vPIS);
        d(pis, "qBCProd", im.PIS.qBCProd);
        d(pis, "vAliqProd", im.PIS.vAliqProd);

        const std::string pisst = Secao("PISST", n);
        d(pisst, "vBc", im.PISST.vBc);
        d(pisst, "pPis", im.PISST.pPis);
        d(pisst, "qBCProd", im.PISST.qBCProd);
        d(pisst, "vAliqProd", im.PISST.vAliqProd);
        d(pisst, "vPIS", im.PISST.vPIS);

        const std::string cofins = Secao("COFINS", n);
        s(cofins, "CST", CstCofinsToStr(im.COFINS.CST));
        d(cofins, "vBC", im.COFINS.vBC);
        d(cofins, "pCOFINS", im.COFINS.pCOFINS);
        d(cofins, "vCOFINS", im.COFINS.vCOFINS);
        d(cofins, "vAliqProd", im.COFINS.vAliqProd);
        d(cofins, "qBCProd", im.COFINS.qBCProd);

        const std::string cofinsst = Secao("COFINSST", n);
        d(cofinsst, "vBC", im.COFINSST.vBC);
        d(cofinsst, "pCOFINS", im.COFINSST.pCOFINS);
        d(cofinsst, "qBCProd", im.COFINSST.qBCProd);
        d(cofinsst, "vAliqProd", im.COFINSST.vAliqProd);
        d(cofinsst, "vCOFINS", im.COFINSST.vCOFINS);

        // Written for goods as well as services. LerItemIni reads this group whenever the section
        // exists, without asking for a particular key.
        const std::string iss = Secao("ISSQN", n);
        d(iss, "vDeducISSQN", im.ISSQN.vDeducISSQN);
        d(iss, "vBC", im.ISSQN.vBC);
        d(iss, "vAliq", im.ISSQN.vAliq);
        d(iss, "vISSQN", im.ISSQN.vISSQN);
        i(iss, "cMunFG", im.ISSQN.cMunFG);
        s(iss, "cListServ", im.ISSQN.cListServ);
        s(iss, "cServTribMun", im.ISSQN.cServTribMun);
        i(iss, "cNatOp", im.ISSQN.cNatOp);
        s(iss, "indIncFisc", IndIncentivoToStr(im.ISSQN.indIncFisc));
    }

    const pcnCFe::TICMSTot& t = c.Total.ICMSTot;
    d("Total", "vICMS", t.vICMS);
    d("Total", "vProd", t.vProd);
    d("Total", "vDesc", t.vDesc);
    d("Total", "vPIS", t.vPIS);
    d("Total", "vCOFINS", t.vCOFINS);
    d("Total", "vPISST", t.vPISST);
    d("Total", "vCOFINSST", t.vCOFINSST);
    d("Total", "vOutro", t.vOutro);
    d("Total", "vCFe", c.Total.vCFe);
    // Also where the INI form reads it back (LoadFromIni takes it from Total).
    d("Total", "vCFeLei12741", c.Total.vCFeLei12741);

    // LerIni looks for these two keys in Total first and then here, where it finds them since
    // Total is written without them.
    d("DescAcrEntr", "vDescSubtot", c.Total.DescAcrEntr.vDescSubtot);
    d("DescAcrEntr", "vAcresSubtot", c.Total.DescAcrEntr.vAcresSubtot);
    d("DescAcrEntr", "vCFeLei12741", c.Total.vCFeLei12741);

    const pcnCFe::TISSQNtot& it = c.Total.ISSQNtot;
    d("ISSQNtot", "vBC", it.vBC);
    d("ISSQNtot", "vISS", it.vISS);
    d("ISSQNtot", "vPIS", it.vPIS);
    d("ISSQNtot", "vCOFINS", it.vCOFINS);
    d("ISSQNtot", "vPISST", it.vPISST);
    d("ISSQNtot", "vCOFINSST", it.vCOFINSST);

    for (int n = 1; n <= c.Pagto.Count(); ++n) {
        const std::string pg = Secao("pag", n);
        s(pg, "cMP", CodigoMPToStr(c.Pagto[n - 1].cMP));
        d(pg, "vMP", c.Pagto[n - 1].vMP);
        i(pg, "cAdmC", c.Pagto[n - 1].cAdmC);
        s(pg, "cAut", c.Pagto[n - 1].cAut);
        // The change belongs to the whole payment collection, so each pag section repeats the same
        // value, and a sale without payments writes none.
        d(pg, "vTroco", c.Pagto.vTroco);
    }

    s("DadosAdicionais", "infCpl", c.InfAdic.infCpl);
    // The document's own observations win over those in InfAdic, and the two lists are never
    // merged. LerIni fills one or the other depending on the layout version.
    const pcnCFe::TobsFiscoCollection& obs = c.obsFisco.Count() > 0 ? c.obsFisco : c.InfAdic.obsFisco;
    for (int n = 1; n <= obs.Count(); ++n) {
        // ObsFisco002 may already hold item 2's xCampoDet and xTextoDet; the different key names
        // let the document's second observation share that section without overwriting them.
        s(Secao("ObsFisco", n), "xCampo", obs[n - 1].xCampo);
        s(Secao("ObsFisco", n), "xTexto", obs[n - 1].xTexto);
    }
    return ini.GetText();
}

}  // namespace vantre
