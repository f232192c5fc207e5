#pragma once
// The non-fiscal emulator as the program's fiscal printer in tests: the workstation's keys naming
// it on a port (a file of the program folder), and its first start with the operator's warning
// confirmed, with the tables a test programs on it.

#include <functional>
#include <string>

#include "base/IniFile.h"
#include "base/Installation.h"
#include "base/SettingsStore.h"
#include "ecf/componente/DAZaECF.h"
#include "ecf/emulacao/DAZaECFEmuladorNaoFiscal.h"
#include "support/ScriptedDialogs.h"

namespace vantre::test {

inline void ChavesEmuladorNaoFiscal(const std::string& cfg, const std::string& porta) {
    GravaLogicoXML("CKUTILIZAECF", true, cfg);
    GravaNumeroXML("CBECFMODELO", int(ecfNaoFiscal), cfg);
    GravaTextoXML("CBECFPORTA", porta, cfg);
    GravaLogicoXML("CKECFINDICEFORMAPAGDUASCASAS", true, cfg);
}

// A new installation of the program folder with its settings file using the emulator at `porta`;
// the settings file.
inline std::string EstacaoComEmuladorNaoFiscal(const std::string& porta) {
    Installation::Create();
    const std::string cfg = ArquivoConfiguracao();
    CriaArquivoConfiguracao(cfg, "1");
    ChavesEmuladorNaoFiscal(cfg, porta);
    return cfg;
}

// Runs `f` on the emulator at `porta`, activated for it and deactivated after. Its warning, asked
// at every start until the operator is done with it, is confirmed and put away in its memory.
inline void NoEmuladorNaoFiscal(ScriptedDialogs& dialogs, const std::string& porta,
                                const std::function<void(TDAZaECF&)>& f = {}) {
    dialogs.Answer(DialogResult::Yes);
    TDAZaECF ecf;
    ecf.SetModelo(ecfNaoFiscal);
    ecf.SetPorta(porta);
    ecf.Ativar();
    const std::string memoria = dynamic_cast<TDAZaECFNaoFiscal&>(ecf.ECF()).NomeArqINI();
    if (f) f(ecf);
    ecf.Desativar();
    TMemIniFile ini(memoria);
    ini.WriteString("Variaveis", "Aviso_Legal", "NAO");
    ini.UpdateFile();
}

}  // namespace vantre::test
