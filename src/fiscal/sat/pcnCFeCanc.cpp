/*
 * Turns a CF-e cancellation document into XML and back. TCFeCanc holds the data and, for each
 * direction, creates a short-lived TCFeCancW or TCFeCancR that works directly on the document
 * through a reference. The writer knows two forms, the complete document and the shorter one with
 * only the application's tags, and each group method picks its fields by Completo. The reader
 * empties the document and then fills it group by group, so a group absent from the text stays at
 * its cleared values. Both directions end by keeping the text in FXMLOriginal.
 */
#include "fiscal/sat/pcnCFeCanc.h"

#include "base/Format.h"
#include "base/Text.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/pcnAuxiliar.h"

namespace vantre {

using namespace pcnCFeCanc;

// ---- The document ---------------------------------------------------------------------------

void TCFeCanc::Clear() {
    infCFe = TInfCFe();
    // Only the fields of ide that last beyond one cancellation are emptied here; ClearSessao,
    // called at the end, empties the rest. A field added to ide must go into one of the two
    // methods, or Clear will leave it filled.
    ide.cUF = 0;
    ide.modelo = 0;
    ide.nserieSAT = 0;
    ide.CNPJ.clear();
    ide.signAC.clear();
    ide.numeroCaixa = 0;
    Emit = TEmit();
    ClearSessao();
}

// infCFe is not touched here, so versao, ID and chCanc keep their values until Clear runs or they
// are overwritten.
void TCFeCanc::ClearSessao() {
    FXMLOriginal.clear();
    NomeArquivo.clear();
    ide.cNF = 0;
    ide.nCFe = 0;
    ide.SetDataHoraEmissao(TDateTime());
    ide.cDV = 0;
    ide.assinaturaQRCODE.clear();
    Dest = TDest();
    Total = TTotal();
    InfAdic = TInfAdic();
    signature.Clear();
}

std::string TCFeCanc::GerarXML(bool ApenasTagsAplicacao) {
    TCFeCancW escritor(*this);
    // Only the text options of the document reach the field writer; the writer's own Opcoes keep
    // their defaults on this path.
    CopiarOpcoesTexto(escritor.Gerador);
    // The result is ignored on purpose of the contract that alerts never stop the writing: the
    // text is kept and returned even when alerts were collected.
    escritor.GerarXml(ApenasTagsAplicacao);
    FXMLOriginal = escritor.Gerador.ArquivoFormatoXML;
    return FXMLOriginal;
}

void TCFeCanc::SetXMLString(const std::string& AValue) {
    TCFeCancR leitor(*this);
    CarregarTextoCFe(leitor.Leitor, AValue);
    leitor.LerXml();
    // Must come after LerXml, which clears the document and with it FXMLOriginal; assigned
    // earlier, the text would be lost.
    FXMLOriginal = AValue;
}

// ---- The writer -----------------------------------------------------------------------------

TCFeCancW::TCFeCancW(TCFeCanc& AOwner) : CFeCanc(AOwner) { Gerador.FIgnorarTagNivel = kIgnorarTagNivelCFe; }

// Reducing the ID to its digits gives the same name whether or not it carries the CFe prefix. An
// empty ID gives just "-can-cfe.xml".
std::string TCFeCancW::ObterNomeArquivo() const { return SomenteDigitos(CFeCanc.infCFe.ID) + "-can-cfe.xml"; }

bool TCFeCancW::GerarXml(bool ApenasTagsAplicacao) {
    // Set before any group is written, because every Completo test below depends on it.
    FApenasTagsAplicacao = ApenasTagsAplicacao;
    IniciarXMLCFe(Gerador, true);
    Gerador.wGrupo("CFeCanc");
    // Opens infCFe and leaves it open: the groups that follow are its children, and GerarXml
    // closes it after GerarInfAdic. The signature then stands beside infCFe, inside CFeCanc.
    GerarInfCFe();
    GerarIde();
    GerarEmit();
    GerarDest();
    GerarTotal();
    GerarInfAdic();
    Gerador.wGrupo("/infCFe");
    // The signature refers to the Id attribute of infCFe. The application's form writes no such
    // attribute, so the reference passed is empty there.
    if (DeveGerarAssinatura(Opcoes.GerarTagAssinatura, CFeCanc.signature))
        GerarAssinaturaCFe(Gerador, CFeCanc.signature, Completo() ? IdComPrefixoCFe(CFeCanc.infCFe.ID) : "");
    Gerador.wGrupo("/CFeCanc");
    return Gerador.ListaDeAlertas.empty();
}

void TCFeCancW::GerarInfCFe() {
    const TInfCFe& inf = CFeCanc.infCFe;
    if (Completo()) {
        Gerador.wGrupo("infCFe versao=\"" + FormatarDecimalXML(inf.versao, 2) + "\"  Id=\"" +
                       IdComPrefixoCFe(inf.ID) + "\"  chCanc=\"" + inf.chCanc + "\"");
        // The date and time of the cancellation itself; those written in the ide group belong to
        // ide.
        Gerador.wCampo(tcDatCFe, "A07", "dEmi", 10, 10, 0, inf.dEmi(), "Data de emissão");
        Gerador.wCampo(tcHorCFe, "A08", "hEmi", 8, 8, 0, inf.hEmi(), "Hora de emissão");
    } else {
        Gerador.wGrupo("infCFe chCanc=\"" + inf.chCanc + "\"");
    }
}

void TCFeCancW::GerarIde() {
    const Tide& ide = CFeCanc.ide;
    Gerador.wGrupo("ide", "B01");
    if (Completo()) {
        Gerador.wCampo(tcInt, "B02", "cUF", 2, 2, 1, ide.cUF, "Código IBGE da UF");
        // An unknown state code only adds an alert; the value has already been written and the
        // writing goes on.
        if (!ValidarCodigoUF(ide.cUF))
            Gerador.wAlerta("B02", "cUF", "Código IBGE da UF", TGerador::ERR_MSG_INVALIDO);
        // Written as text so that the leading zeros survive: 42 goes out as 000042.
        Gerador.wCampo(tcStr, "B03", "cNF", 6, 6, 1, InteiroComZeros(ide.cNF, 6), "Código do Documento Fiscal");
        Gerador.wCampo(tcInt, "B04", "mod", 2, 2, 1, ide.modelo, "Modelo do Documento Fiscal");
        Gerador.wCampo(tcInt, "B05", "nserieSAT", 9, 9, 1, ide.nserieSAT, "Série do Documento Fiscal");
        Gerador.wCampo(tcInt, "B06", "nCFe", 6, 6, 1, ide.nCFe, "Número do Cupom Fiscal Eletronico");
        Gerador.wCampo(tcDatCFe, "B07", "dEmi", 10, 10, 1, ide.dEmi(), "Data de emissão");
        Gerador.wCampo(tcHorCFe, "B08", "hEmi", 8, 8, 0, ide.hEmi(), "Hora de emissão");
        Gerador.wCampo(tcInt, "B09", "cDV", 1, 1, 1, ide.cDV, "Digito Verificador");
    }
    // CNPJ, signAC and numeroCaixa are written in both forms, unlike the fields around them.
    Gerador.wCampoCNPJCPF("B10", "B10", ide.CNPJ);
    Gerador.wCampo(tcStr, "B11", "signAC", 344, 344, 1, ide.signAC, "Assinatura do Aplicativo Comercial");
    if (Completo())
        Gerador.wCampo(tcStr, "B12", "assinaturaQRCODE", 441, 441, 1, ide.assinaturaQRCODE,
                       "Assinatura Digital para uso em QRCODE");
    Gerador.wCampo(tcInt, "B13", "numeroCaixa", 3, 3, 1, ide.numeroCaixa,
                   "Número do Caixa ao qual o SAT está conectado");
    Gerador.wGrupo("/ide");
}

void TCFeCancW::GerarEmit() {
    Gerador.wGrupo("emit", "C01");
    // In the application's form the emit group is written with nothing inside.
    if (Completo()) {
        const TEmit& emit = CFeCanc.Emit;
        Gerador.wCampoCNPJCPF("C02", "C02", emit.CNPJ);
        Gerador.wCampo(tcStr, "C03", "xNome", 1, 60, 1, emit.xNome, "Razão social ou Nome");
        Gerador.wCampo(tcStr, "C04", "xFant", 1, 60, 0, emit.xFant, "Razão social ou Nome");
        const TenderEmit& e = emit.EnderEmit;
        Gerador.wGrupo("enderEmit", "C05");
        Gerador.wCampo(tcStr, "C06", "xLgr", 2, 60, 1, e.xLgr, "Logradouro");
        Gerador.wCampo(tcStr, "C07", "nro", 1, 60, 1, AjustarNro(Opcoes.AjustarTagNro, e.nro), "Número do Logradouro");
        Gerador.wCampo(tcStr, "C08", "xCpl", 1, 60, 0, e.xCpl, "Complemento");
        Gerador.wCampo(tcStr, "C09", "xBairro", 2, 60, 1, e.xBairro, "Bairro");
        Gerador.wCampo(tcStr, "C10", "xMun", 2, 60, 1, e.xMun, "Nome do município");
        Gerador.wCampo(tcInt, "C11", "CEP", 8, 8, 1, e.CEP, "CEP");
        Gerador.wGrupo("/enderEmit");
        Gerador.wCampo(tcStrOrig, "C12", "IE", 2, 14, 1, IECFe(emit.IE, false), "Inscrição Estadual", false);
        Gerador.wCampo(tcStr, "C13", "IM", 1, 15, 0, emit.IM, "Inscrição Municipal");
    }
    Gerador.wGrupo("/emit");
}

void TCFeCancW::GerarDest() {
    Gerador.wGrupo("dest", "E01");
    // With versao 0.06 the customer's number is written in both forms; with 0.07 only in the
    // complete one, and the application's form has an empty dest.
    if (VersaoCFe(CFeCanc.infCFe.versao) < VersaoCFe(0.07) || Completo())
        Gerador.wCampoCNPJCPF("E02", "E03", CFeCanc.Dest.CNPJCPF, false, true);
    Gerador.wGrupo("/dest");
}

void TCFeCancW::GerarTotal() {
    Gerador.wGrupo("total", "W01");
    if (Completo()) Gerador.wCampo(tcDe2, "W11", "vCFe", 1, 15, 1, double(CFeCanc.Total.vCFe), "Valor Total do CF-e");
    Gerador.wGrupo("/total");
}

void TCFeCancW::GerarInfAdic() {
    const TobsFiscoCollection& lista = CFeCanc.InfAdic.obsFisco;
    // Without observations the whole group is left out, whereas dest and total are written even
    // when empty.
    if (lista.Count() == 0) return;
    Gerador.wGrupo("infAdic", "Z01");
    if (Completo()) {
        // The identifier of the observation group depends on the layout: versao 0.07 gives Z04,
        // 0.08 gives ZA02.
        const char* grupo = VersaoCFe(CFeCanc.infCFe.versao) < VersaoCFe(0.08) ? "Z04" : "ZA02";
        GerarObsFiscoCFe(Gerador, lista, {"Z03", grupo, "Z04", "Z05"});
    }
    Gerador.wGrupo("/infAdic");
}

// ---- The reader -----------------------------------------------------------------------------

bool TCFeCancR::LerXml() {
    CFeCanc.Clear();
    TCamposCFe c{Leitor};
    Leitor.Grupo = Leitor.Arquivo;

    if (c.Grupo(1, "infCFe")) {
        TInfCFe& inf = CFeCanc.infCFe;
        // Stored without the prefix that the writer puts back through IdComPrefixoCFe. chCanc is
        // taken as it stands, and written back as it stands, so its prefix must remain.
        inf.ID = ChaveDoIdCFe(c.Atributo("Id"));
        // A missing or malformed versao becomes 0, as with the application's form, which carries
        // no such attribute.
        inf.versao = StrToFloatDef(c.Atributo("versao"), 0);
        inf.chCanc = c.Atributo("chCanc");
        // The cancellation's own date and time come before its ide, which holds the sale's.
        inf.SetdEmi(c.Data("dEmi", "ide"));
        inf.SethEmi(c.Hora("hEmi", "ide"));
    }
    if (c.Grupo(1, "ide")) {
        Tide& ide = CFeCanc.ide;
        ide.cUF = c.Inteiro("cUF");
        ide.cNF = c.Inteiro("cNF");
        ide.modelo = c.Inteiro("mod");
        ide.nserieSAT = c.Inteiro("nserieSAT");
        ide.nCFe = c.Inteiro("nCFe");
        ide.SetdEmi(c.Data("dEmi"));
        ide.SethEmi(c.Hora("hEmi"));
        ide.cDV = c.Inteiro("cDV");
        ide.CNPJ = c.Texto("CNPJ");
        ide.signAC = c.Texto("signAC");
        ide.assinaturaQRCODE = c.Texto("assinaturaQRCODE");
        ide.numeroCaixa = c.Inteiro("numeroCaixa");
    }
    if (c.Grupo(1, "emit")) {
        TEmit& emit = CFeCanc.Emit;
        emit.CNPJ = Leitor.rCampoCNPJCPF();
        emit.xNome = c.Texto("xNome");
        emit.xFant = c.Texto("xFant");
        emit.IE = c.Texto("IE");
        emit.IM = c.Texto("IM");
        // The address is a level inside emit and is opened last, after emit's own fields, since
        // field reads apply to the group opened most recently.
        if (c.Grupo(2, "enderEmit")) LerEnderEmitCFe(c, emit.EnderEmit);
    }
    if (c.Grupo(1, "dest")) CFeCanc.Dest.CNPJCPF = Leitor.rCampoCNPJCPF();
    if (c.Grupo(1, "total")) CFeCanc.Total.vCFe = c.Decimal("vCFe");
    if (c.Grupo(1, "infAdic")) {
        // Occurrences are numbered from 1, and the first one not found ends the loop.
        for (int i = 1; c.Grupo(2, "obsFisco", i); ++i) {
            TobsFiscoCollectionItem& obs = CFeCanc.InfAdic.obsFisco.New();
            obs.xCampo = c.Atributo("xCampo");
            obs.xTexto = c.Texto("xTexto");
        }
    }

    LerAssinaturaCFe(Leitor, CFeCanc.signature);
    return true;
}

}  // namespace vantre
