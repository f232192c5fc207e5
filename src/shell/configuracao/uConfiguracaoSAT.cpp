// The SAT page of the settings screen: the component prepared from the settings as last confirmed
// and the company row, the device buttons, the test CF-e and its extract.

#include "base/DateTime.h"
#include "base/Dialogs.h"
#include "base/Format.h"
#include "base/Exception.h"
#include "base/ProgramFolder.h"
#include "base/Rounding.h"
#include "base/SettingsStore.h"
#include "base/Text.h"
#include "base/TextUtils.h"
#include "devices/DAZaPosPrinter.h"
#include "fiscal/model/pcnConversao.h"
#include "fiscal/printing/cfe/DAZaSATExtratoESCPOS.h"
#include "fiscal/printing/cfe/DAZaSATExtratoFortes.h"
#include "fiscal/sat/DAZaSAT.h"
#include "shell/configuracao/ComponentesConfiguracao.h"
#include "shell/configuracao/EmpresaConfiguracao.h"
#include "shell/configuracao/ServicosConfiguracao.h"
#include "shell/configuracao/uConfiguracao.h"
#include "shell/forms/Telas.h"

namespace vantre {

namespace {

// The recipient of the test CF-e: a valid CNPJ of our own choice.
constexpr const char* kCNPJDestinatarioTeste = "11222333000181";

// In this format "mm" is the month and "nn" the minutes, so the two must not be swapped.
std::string DataHora(TDateTime d) { return FormatDateTime("dd/mm/yyyy hh:nn:ss", d); }

}  // namespace

// Brings the SAT component to a known state before a device action: settings reloaded, old state
// dropped, configuration filled in, then started. The component is created once and reused, so
// anything a caller sets on it or on its CFe must be set after this call, which clears both.
void TfrmConfiguracao::PreparaSAT() {
    ComponentesConfiguracao& c = *Componentes;
    // Replaces the previous settings object, so no reference to the old one may be kept across
    // calls.
    c.ConfigSAT = std::make_unique<ConfiguracaoSATTela>(RecarregaConfiguracaoSAT());
    // The handlers are attached only on creation. They capture the component holder, not the
    // settings, and look up ConfigSAT when called, so they see the object reloaded on later calls;
    // without one they give an empty code.
    if (!c.DAZaSAT) {
        c.DAZaSAT = std::make_unique<TDAZaSAT>();
        // The codes come from the settings as loaded, never from the page's edits.
        c.DAZaSAT->OnGetcodigoDeAtivacao = [&c](std::string& v) { v = c.ConfigSAT ? c.ConfigSAT->CodigoAtivacao : ""; };
        c.DAZaSAT->OnGetsignAC = [&c](std::string& v) { v = c.ConfigSAT ? c.ConfigSAT->AssinaturaSoftwareHouse : ""; };
    }
    TDAZaSAT& sat = *c.DAZaSAT;
    const ConfiguracaoSATTela& cfg = *c.ConfigSAT;
    // The component is shut down before its library name, configuration and document are cleared,
    // so nothing from an earlier run carries over into the new setup.
    sat.DesInicializar();
    sat.SetNomeDLL("");
    sat.Config.Clear();
    sat.ConfigArquivos.Clear();
    sat.CFe.Clear();

    // The model comes from the page's control and not from cfg. Index 1 selects the integrator;
    // any other index, including no selection, selects the dynamic library.
    sat.SetModelo(Indice("RGTIPOSISSAT") == 1 ? mfe_Integrador_XML : satDinamico_stdcall);
    sat.SetNomeDLL(cfg.CaminhoDLLSAT);
    sat.Config.ide_CNPJ = cfg.CNPJSoftwareHouse;
    sat.Config.ide_numeroCaixa = 1;
    // The device takes the registrations as digits.
    sat.Config.emit_CNPJ = ApenasDigitos(Empresa->Texto("emp_004"));
    sat.Config.emit_IE = ApenasDigitos(Empresa->Texto("emp_005"));
    sat.Config.emit_IM = ApenasDigitos(Empresa->Texto("emp_006"));
    // StrToRegTrib reports an unknown code through ok. The fallback is Simples Nacional, which
    // also decides the tax branch that EnviaVendaTesteSAT takes.
    bool ok = true;
    sat.Config.emit_cRegTrib = StrToRegTrib(ok, Empresa->Texto("crt_codigo"));
    if (!ok) sat.Config.emit_cRegTrib = RTSimplesNacional;
    // What is sent goes as UTF-8 by the component's own rule; the device answers in the ANSI code
    // page, which is how its answers are read (taking them as UTF-8 would garble every accent).
    sat.Config.PaginaDeCodigo = 0;
    sat.Config.infCFe_versaoDadosEnt = cfg.VersaoDadosEnt;

    sat.ConfigArquivos.SalvarCFe = true;
    sat.ConfigArquivos.SalvarCFeCanc = true;
    sat.ConfigArquivos.SepararPorCNPJ = false;
    sat.ConfigArquivos.SetSepararPorMes(true);
    sat.ConfigArquivos.SetPastaCFeCancelamento(cfg.PastaCFeCancelamento);
    sat.ConfigArquivos.SetPastaEnvio(cfg.PastaCFeVenda);
    sat.ConfigArquivos.SetPastaCFeVenda(cfg.PastaCFeVenda);

    // Starting comes after the whole configuration is in place, and the XML layout options are set
    // last, on the document that the next sale will fill.
    sat.Inicializar();
    sat.InicializaCFe();
    sat.CFe.IdentarXML = true;
    sat.CFe.TamanhoIdentacao = 3;
}

// Builds a one-item sale in the component's own CFe, runs the end-to-end test with its XML and
// shows the answer or, when asked, prints the extract instead. PreparaSAT must come first, since
// it clears that CFe and sets the tax regime read below.
void TfrmConfiguracao::EnviaVendaTesteSAT(bool imprimir) {
    PreparaSAT();
    TDAZaSAT& sat = *Componentes->DAZaSAT;
    TCFe& cfe = sat.CFe;
    cfe.ide.numeroCaixa = 1;
    cfe.Dest.CNPJCPF = kCNPJDestinatarioTeste;
    cfe.Dest.xNome = "EMPRESA TESTE";
    cfe.Entrega.xLgr = "logradouro";
    cfe.Entrega.nro = "112233";
    cfe.Entrega.xCpl = "complemento";
    cfe.Entrega.xBairro = "bairro";
    cfe.Entrega.xMun = "municipio";
    cfe.Entrega.UF = "RJ";

    // Read from the prepared configuration, so an unknown regime code in the company row has
    // already become Simples Nacional here.
    const bool normal = sat.Config.emit_cRegTrib == RTRegimeNormal;
    double tributos = 0;
    auto& d = cfe.Det.New();
    d.nItem = 1;
    char numero[8];
    // Pads the item number to three digits: item 1 gives "001", hence the code "DAZA001".
    std::snprintf(numero, sizeof numero, "%03d", d.nItem);
    d.Prod.cProd = std::string("DAZA") + numero;
    d.Prod.cEAN = "6291041500213";
    d.Prod.xProd = std::string("DESCRICAO DO PRODUTO GIGANTE ") + numero;
    d.Prod.NCM = "99";
    d.Prod.CFOP = "5001";
    d.Prod.uCom = "UN";
    d.Prod.qCom = 1;
    d.Prod.vUnCom = 654.32;
    d.Prod.indRegra = irArredondamento;
    d.Prod.vDesc = 0;
    d.Prod.vOutro = 0;
    d.infAdProd = "Informacoes adicionais";
    d.Imposto.ICMS.orig = oeNacional;
    // The normal regime fills CST codes with rates and amounts; any other regime takes the CSOSN
    // code and zero PIS and COFINS bases.
    if (normal) {
        d.Imposto.ICMS.CST = cst00;
        // This rate is written as a percentage: 12% of 654.32 is 78.5184, entered as 78.52.
        d.Imposto.ICMS.pICMS = 12.00;
        d.Imposto.ICMS.vICMS = 78.52;
        d.Imposto.PIS.CST = pis01;
        d.Imposto.PIS.vBC = 654.32;
        // Here the rate is a fraction, unlike the ICMS one: 654.32 x 0.06 = 39.2592, entered as
        // 39.26.
        d.Imposto.PIS.pPIS = 0.0600;
        d.Imposto.PIS.vPIS = 39.26;
        d.Imposto.COFINS.CST = cof01;
        d.Imposto.COFINS.vBC = 654.32;
        d.Imposto.COFINS.pCOFINS = 0.0400;
        d.Imposto.COFINS.vCOFINS = 29.17;
    } else {
        d.Imposto.ICMS.CSOSN = csosn102;
        d.Imposto.PIS.CST = pis49;
        d.Imposto.PIS.vBC = 0;
        d.Imposto.PIS.pPIS = 0;
        d.Imposto.COFINS.CST = cof49;
        d.Imposto.COFINS.vBC = 0;
        d.Imposto.COFINS.pCOFINS = 0;
    }
    // The approximate tax is 12% of the item, kept to four decimals: 1 x 654.32 x 0.12 = 78.5184.
    // With one item, the document total is the same figure.
    const double vItem12741 = RoundHalfAwayFromZero(d.Prod.qCom * d.Prod.vUnCom * 0.12, 4);
    d.Imposto.vItem12741 = vItem12741;
    tributos += vItem12741;
    cfe.Total.vCFeLei12741 = tributos;
    cfe.Total.DescAcrEntr.vDescSubtot = 0;
    cfe.Total.DescAcrEntr.vAcresSubtot = 0;
    auto& pagto = cfe.Pagto.New();
    pagto.cMP = mpDinheiro;
    // Pays more than the item costs, by 1345.68, so the test sale also involves change.
    pagto.vMP = 2000.00;
    cfe.InfAdic.infCpl = "Teste Fim a Fim com SAT";

    // The XML is kept in a member, so it outlives this call, and the text sent is exactly the text
    // stored.
    XmlVendaTeste = cfe.GerarXML(true);
    sat.TesteFimAFim(XmlVendaTeste);
    // 9000 is the code taken as success; any other shows the device's message and stops before
    // printing.
    if (sat.Resposta.codigoDeRetorno() != 9000) {
        ShowMessage("Erro:" + sat.Resposta.mensagemRetorno());
        return;
    }
    if (!imprimir) {
        ShowMessage(sat.Resposta.mensagemRetorno());
        return;
    }
    // A missing setting counts as false, which leads to the Fortes extract and not to the ESC/POS
    // printer.
    const bool escpos = LerLogicoXML("SUPORTEESCPOS", ArquivoCFG(), false);
    ConfiguraExtratoSAT(escpos);
    sat.ImprimirExtrato();
}

// Selects and sets up the extract printer for the component. It uses DAZaSAT without a check, so
// PreparaSAT must have run. The printing objects are created on first use and owned by
// Componentes, while the SAT component receives plain pointers to them, so they must stay alive as
// long as it may print.
void TfrmConfiguracao::ConfiguraExtratoSAT(bool escpos) {
    ComponentesConfiguracao& c = *Componentes;
    TDAZaSAT& sat = *c.DAZaSAT;
    const std::string cfg = ArquivoCFG();
    if (escpos) {
        if (!c.DAZaPosPrinter) c.DAZaPosPrinter = std::make_unique<TDAZaPosPrinter>();
        if (!c.DAZaSATExtratoESCPOS) c.DAZaSATExtratoESCPOS = std::make_unique<TDAZaSATExtratoESCPOS>();
        TDAZaPosPrinter& p = *c.DAZaPosPrinter;
        // A printer left active by an earlier test is closed before its port and model change; it
        // is opened again only once everything is set.
        if (p.Ativo()) p.Desativar();
        p.SetPorta(LerTextoXML("CAMIMPCAIXA", cfg, ""));
        p.ConfigBarras.LarguraLinha = LerInteiroXML("LARGURACODIGOBARRA", cfg, 0);
        p.ColunasFonteNormal = LerInteiroXML("COLUNAS", cfg, 0);
        // The stored number is cast straight to the enum, so it must be one of its values; a
        // missing setting gives 0, as with the other numbers read here.
        p.SetModelo(TDAZaPosPrinterModelo(LerInteiroXML("MODELONAOFISCAL", cfg, 0)));
        p.LinhasEntreCupons = LerInteiroXML("LINHASENTREEXTRATOS", cfg, 0);
        p.EspacoEntreLinhas = uint8_t(LerInteiroXML("ESPACOENTRELINHAS", cfg, 0));
        c.DAZaSATExtratoESCPOS->SetPosPrinter(&p);
        sat.SetExtrato(c.DAZaSATExtratoESCPOS.get());
        p.Ativar();
        return;
    }
    if (!c.DAZaSATExtratoFortes) c.DAZaSATExtratoFortes = std::make_unique<TDAZaSATExtratoFortes>();
    TDAZaSATExtratoFortes& f = *c.DAZaSATExtratoFortes;
    f.MostraPreview = false;
    f.LarguraBobina = LerInteiroXML("LARGURA", cfg, 0);
    f.MargemSuperior = LerInteiroXML("MARGEMTOPO", cfg, 0);
    f.MargemEsquerda = LerInteiroXML("MARGEMESQUERDA", cfg, 0);
    f.MargemDireita = LerInteiroXML("MARGEMDIREITA", cfg, 0);
    // Replaces an ESC/POS extract chosen by an earlier call, so the setting can change between two
    // tests.
    sat.SetExtrato(&f);
}

// One handler serves all the device buttons, with qual as the button's number: 3 tests, 6 tests
// and prints, and the rest go through the switch. The component is prepared afresh for each
// action, so reloaded settings apply at once.
void TfrmConfiguracao::btSATClick(int qual) {
    // These two leave early because EnviaVendaTesteSAT prepares the component itself.
    if (qual == 3 || qual == 6) {
        EnviaVendaTesteSAT(qual == 6);
        return;
    }
    // Checked before PreparaSAT, so without a window to show the log the device is not started at
    // all.
    if (qual == 5 && !TelaRegistrada("TfrmLogAparelho")) {
        MessageBox("A tela de log do aparelho não está disponível neste programa.", "Atenção", DialogIcon::Warning);
        return;
    }
    PreparaSAT();
    TDAZaSAT& sat = *Componentes->DAZaSAT;
    switch (qual) {
        case 0: ShowMessage(sat.AtivarSAT(1, Empresa->Texto("emp_004"), 35)); break;
        case 4: ShowMessage(sat.AtualizarSoftwareSAT()); break;
        case 1:
            sat.ConsultarSAT();
            ShowMessage(sat.Resposta.mensagemRetorno());
            break;
        case 2: {
            sat.ConsultarStatusOperacional();
            // Status is a reference into the component, read only after the query above has been
            // made.
            const TDAZaSATStatus& s = sat.Status;
            ShowMessage("NSERIE.........: " + s.NSERIE + "\r\n" + "LAN_MAC........: " + s.LAN_MAC + "\r\n" +
                        "STATUS_LAN.....: " + TDAZaSATStatus::StatusLanToStr(s.STATUS_LAN) + "\r\n" +
                        "NIVEL_BATERIA..: " + TDAZaSATStatus::NivelBateriaToStr(s.NIVEL_BATERIA) + "\r\n" +
                        "MT_TOTAL.......: " + s.MT_TOTAL + "\r\n" + "MT_USADA.......: " + s.MT_USADA + "\r\n" +
                        "DH_ATUAL.......: " + DataHora(s.DH_ATUAL) + "\r\n" + "VER_SB.........: " + s.VER_SB + "\r\n" +
                        "VER_LAYOUT.....: " + s.VER_LAYOUT + "\r\n" + "ULTIMO_CFe.....: " + s.ULTIMO_CFe + "\r\n" +
                        "LISTA_INICIAL..: " + s.LISTA_INICIAL + "\r\n" + "LISTA_FINAL....: " + s.LISTA_FINAL + "\r\n" +
                        "DH_CFe.........: " + DataHora(s.DH_CFe) + "\r\n" + "DH_ULTIMA......: " + DataHora(s.DH_ULTIMA) +
                        "\r\n" + "CERT_EMISSAO...: " + FormatDateTime("dd/mm/yyyy", s.CERT_EMISSAO) + "\r\n" +
                        "CERT_VENCIMENTO: " + FormatDateTime("dd/mm/yyyy", s.CERT_VENCIMENTO) + "\r\n" +
                        "ESTADO_OPERACAO: " + TDAZaSATStatus::EstadoOperacaoToStr(s.ESTADO_OPERACAO));
            break;
        }
        case 5: {
            const std::string arquivo = ProgramFolder::File("logSAT.txt");
            // The log is written before the window opens, because the window is given only the
            // file's path.
            sat.ExtrairLogs(arquivo);
            AbreTelaModal("TfrmLogAparelho", this, {std::string("Log Aparelho SAT"), arquivo});
            break;
        }
        default: break;
    }
}

}  // namespace vantre
