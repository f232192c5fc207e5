/*
 * Turns the settings file of a printer role into a configured printer. The role gives the path,
 * the values are read one by one into the printer and its device, and activation is a separate
 * last step, so a caller can load settings without opening the port. Numbers are read with 0 as
 * the fallback and flags with false.
 */
#include "devices/DAZaPosPrinterConfig.h"

#include <algorithm>
#include <filesystem>

#include "base/ProgramFolder.h"
#include "base/SettingsStore.h"
#include "base/Text.h"
#include "devices/DAZaPosPrinter.h"

namespace vantre {

// The role is not upper-cased here, while LerConfigImpressoraPOS does so first. On a
// case-sensitive file system, pass it in upper case to reach the same file.
std::string ArquivoConfigImpressoraPOS(const std::string& APapel) {
    return ProgramFolder::File("CONF/IMP_" + APapel + ".xml");
}

void CriaConfigImpressoraPOS(const std::string& AArquivo) {
    // Leaves at once when the file exists, so saved settings are not replaced by an empty table.
    if (std::filesystem::exists(AArquivo)) return;
    std::filesystem::create_directories(std::filesystem::path(AArquivo).parent_path());
    SalvaArquivoDados(AArquivo, TMemDataSet(CamposConfiguracao()));
}

void LerConfigImpressoraPOS(TDAZaPosPrinter& p, const std::string& APapel) {
    const std::string nome = UpperCase(APapel);
    const std::string arq = ArquivoConfigImpressoraPOS(nome);
    // Comes before the model and port change under it. It also precedes the file check, so a
    // failed load leaves the printer deactivated.
    if (p.Ativo()) p.Desativar();
    if (!std::filesystem::exists(arq))
        throw EPosPrinterException("Configuração do modo ESC/POS da impressora " + nome + " não encontrada!");
    auto inteiro = [&](const char* k) { return LerInteiroXML(k, arq, 0); };
    auto logico = [&](const char* k) { return LerLogicoXML(k, arq, false); };
    // Limits before narrowing: 300 becomes 255 and -5 becomes 0, where a bare cast would wrap 300
    // to 44.
    auto byte = [&](const char* k) { return uint8_t(std::clamp(inteiro(k), 0, 255)); };
    // Not read from the file, so a false set earlier does not survive a reload.
    p.CortaPapel = true;
    // A number outside the list (a damaged file) is refused by the model choice, not wrapped.
    int modelo = inteiro("MODELO");
    if (modelo < 0 || modelo > int(ppExterno))
        throw EPosPrinterException("Modelo de impressora inválido: " + std::to_string(modelo));
    p.SetModelo(TDAZaPosPrinterModelo(modelo));
    p.SetPorta(LerTextoXML("PORTA", arq, ""));
    p.ArqLOG = LerTextoXML("ARQLOG", arq, "");
    p.LinhasBuffer = inteiro("LINHASBUFFER");
    p.LinhasEntreCupons = inteiro("LINHASPULAR");
    p.EspacoEntreLinhas = byte("ESPACOENTRELINHAS");
    p.ColunasFonteNormal = inteiro("COLUNAS");
    p.ControlePorta = logico("CONTROLEPORTA");
    p.SetTraduzirTags(logico("TRADUZIRTAGS"));
    p.SetIgnorarTags(logico("IGNORARTAGS"));
    // Unlike the model, a code page outside the list is not refused but moved to the nearest end.
    p.PaginaDeCodigo = TDAZaPosPaginaCodigo(std::clamp(inteiro("PAGINADECODIGO"), 0, int(pc1252)));
    p.ConfigBarras.MostrarCodigo = logico("HRI");
    p.ConfigBarras.LarguraLinha = inteiro("LARGURA");
    p.ConfigBarras.Altura = inteiro("ALTURA");
    p.ConfigQRCode.SetTipo(inteiro("TIPO"));
    p.ConfigQRCode.SetLarguraModulo(inteiro("LARGURAMODULO"));
    p.ConfigQRCode.SetErrorLevel(inteiro("ERRORLEVEL"));
    p.ConfigLogo.KeyCode1 = byte("KC1");
    p.ConfigLogo.KeyCode2 = byte("KC2");
    p.ConfigLogo.FatorX = byte("FATORX");
    p.ConfigLogo.FatorY = byte("FATORY");
}

bool CarregaConfigImpressoraPOS(TDAZaPosPrinter& p, const std::string& APapel) {
    LerConfigImpressoraPOS(p, APapel);
    // When activation raises, the settings just read stay in the printer.
    p.Ativar();
    return true;
}

}  // namespace vantre
