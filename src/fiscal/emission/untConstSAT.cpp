/*
 * Keeps one process-wide copy of the SAT settings behind a mutex and loads it from the XML
 * configuration file. IniciaConstSAT must run first, since it sets the path that
 * CarregarConfiguracaoSAT reads from. A load fills a private copy, swaps it in under the lock and
 * then has CriarPastasSAT create the folders. Readers get copies through ConstSAT, so settings
 * they already hold do not change under them. File access and message boxes happen outside the
 * lock.
 */
#include "fiscal/emission/untConstSAT.h"

#include <filesystem>
#include <mutex>

#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/FileUtils.h"
#include "base/PastaExterna.h"
#include "base/ProgramFolder.h"
#include "base/SettingsStore.h"

namespace vantre {

namespace {

std::mutex& Trava() {
    // Function-local statics are built on first use, and C++ makes that construction thread-safe,
    // so neither the mutex nor the settings depend on the initialisation order of other sources.
    static std::mutex m;
    return m;
}
TConfiguracaoSAT& Atual() {
    static TConfiguracaoSAT c;
    return c;
}

void Avisa(const std::string& texto) { MessageBox(texto, "Atenção", DialogIcon::Warning); }

// In both conversions an index outside the listed ones falls to the default: Ethernet here, DHCP
// below.
TTipoInterface TipoInterfaceDoIndice(int i) { return i == 1 ? infWIFI : infETHE; }
TTipoLan TipoLanDoIndice(int i) { return i == 1 ? lanPPPoE : i == 2 ? lanIPFIX : lanDHCP; }

}  // namespace

TSegSemFio SegSemFioDoIndice(int indice) {
    switch (indice) {
        case 1: return segWEP;
        case 2: return segWPA_PERSONAL;
        case 3: return segWPA_ENTERPRISE;
        default: return segNONE;
    }
}

TConfiguracaoSAT ConstSAT() {
    std::lock_guard<std::mutex> l(Trava());
    return Atual();
}

void DefineSerieSAT(const std::string& serie) {
    std::lock_guard<std::mutex> l(Trava());
    Atual().SerieSAT = serie;
}

void IniciaConstSAT() {
    {
        std::lock_guard<std::mutex> l(Trava());
        TConfiguracaoSAT& c = Atual();
        c.SerieSAT.clear();
        c.PastaSistema = IncluiBarra(ProgramFolder::Path());
        c.PastaLogDAZa = c.PastaSistema + "Log/LogDaza";
        c.ArquivoConfiguracao = c.PastaSistema + "CONF/CONFIGURACAO.XML";
    }
    try {
        CarregarConfiguracaoSAT();
    } catch (const Exception& e) {
        // A secret that cannot be read (no business key on this workstation) must not stop the
        // program: the operator is told, the SAT settings stay as they were.
        Avisa(e.what());
    }
}

void CarregarConfiguracaoSAT() {
    std::string arquivo;
    {
        std::lock_guard<std::mutex> l(Trava());
        arquivo = Atual().ArquivoConfiguracao;
    }
    std::error_code ec;
    if (arquivo.empty() || !std::filesystem::exists(arquivo, ec)) {
        Avisa("Arquivo de configuração não encontrado!");
        return;
    }
    // Everything is read first, so a failing read leaves the settings whole.
    TConfiguracaoSAT n;
    {
        std::lock_guard<std::mutex> l(Trava());
        // Starting from the current settings keeps the values that the file does not supply, such
        // as PastaSistema, on which the folder names below are built.
        n = Atual();
    }
    auto T = [&](const char* chave, const std::string& padrao = "") { return LerTextoXML(chave, arquivo, padrao); };
    auto I = [&](const char* chave, int padrao = 0) { return LerInteiroXML(chave, arquivo, padrao); };
    n.CNPJSoftwareHouse = T("EDSWHCNPJ");
    n.CaminhoDLLSAT = T("EDCAMINHODLLSAT");
    TRede& r = n.RedeSAT;
    // The network block is emptied first, so a field with no key below does not keep its value
    // from an earlier load.
    r.Clear();
    r.tipoInter = TipoInterfaceDoIndice(I("RGSATREDETIPOINTER"));
    r.tipoLan = TipoLanDoIndice(I("RGSATREDETIPOLAN"));
    r.SSID = T("EDSATREDESSID");
    r.seg = SegSemFioDoIndice(I("CBSATREDESEG"));
    r.codigo = T("EDSATREDECODIGO");
    // The address and proxy keys are the ones the settings screen writes.
    r.lanIP = T("EDTSATREDEIP");
    r.lanMask = T("EDTSATREDEMASK");
    r.lanGW = T("EDTSATREDEGW");
    r.lanDNS1 = T("EDTSATREDEDNS1");
    r.lanDNS2 = T("EDTSATREDEDNS2");
    r.usuario = T("EDSATREDEUSUARIO");
    r.senha = T("EDSATREDESENHA");
    r.proxy = I("CBBSATREDEPROXY");
    r.proxy_ip = T("EDTSATREDEPROXYIP");
    r.proxy_porta = I("SESATREDEPROXYPORTA");
    r.proxy_user = T("EDTSATREDEPROXYUSER");
    r.proxy_senha = T("EDTSATREDEPROXYSENHA");
    n.VersaoDadosEnt = 0.07;
    n.CodigoAtivacaoSAT = T("EDSATCODATIVACAO");
    n.AssinaturaSoftwareHouse = T("EDASSSWH");
    // Value 1 selects the MF-e integrator and its folders; any other number, including the default
    // 0, selects the SAT library and its own folders.
    if (I("RGTIPOSISSAT") == 1) {
        n.ModeloSAT = mfe_Integrador_XML;
        n.PastaCFeVenda = n.PastaSistema + "MFE/MFEVenda";
        n.PastaCFeCancelamento = n.PastaSistema + "MFE/MFECancelamento";
        n.PastaLogSAT = n.PastaSistema + "Log/MFE";
    } else {
        n.ModeloSAT = satDinamico_stdcall;
        n.PastaCFeVenda = n.PastaSistema + "CFeVenda";
        n.PastaCFeCancelamento = n.PastaSistema + "CFeCanc";
        n.PastaLogSAT = n.PastaSistema + "Log/SAT";
    }
    // The integrator's Windows folders ("c:\Integrador\Input\") lie under the program folder here.
    n.PastaIntegradorEntrada = IncluiBarra(CaminhoSobPastaDoPrograma(T("EDMFEINPUT", "c:\\Integrador\\Input\\")));
    n.PastaIntegradorSaida = IncluiBarra(CaminhoSobPastaDoPrograma(T("EDMFEOUTPUT", "c:\\Integrador\\Output\\")));
    n.TimeOutIntegrador = I("EDMFETIMEOUT", 30);
    {
        std::lock_guard<std::mutex> l(Trava());
        // DefineSerieSAT may have run on another thread since the copy was taken. Taking the
        // serial again under the same lock as the swap keeps that newer value from being
        // overwritten.
        n.SerieSAT = Atual().SerieSAT;
        Atual() = std::move(n);
    }
    // Called after the lock is released, because it takes the lock itself, and after the swap,
    // because it reads the new folder names.
    CriarPastasSAT();
}

bool CriarPastasSAT() {
    // Working on a copy keeps the lock free during disk access and while a warning is on screen.
    TConfiguracaoSAT c = ConstSAT();
    bool ok = true;
    for (const std::string* p : {&c.PastaLogSAT, &c.PastaCFeVenda, &c.PastaCFeCancelamento, &c.PastaLogDAZa}) {
        if (p->empty()) continue;
        try {
            CriaDiretorio(*p);
        } catch (const Exception& e) {
            Avisa(e.what());
            ok = false;
            break;
        }
    }
    std::lock_guard<std::mutex> l(Trava());
    TConfiguracaoSAT& a = Atual();
    // Done on the shared settings even when a folder failed, so the names get their ending either
    // way: ".../CFeVenda" becomes ".../CFeVenda/". Empty names stay empty.
    for (std::string* p : {&a.PastaLogSAT, &a.PastaCFeVenda, &a.PastaCFeCancelamento, &a.PastaLogDAZa})
        if (!p->empty()) *p = IncluiBarra(*p);
    return ok;
}

}  // namespace vantre
