/*
 * Drives the program's one receipt printer object: loads a named printer's configuration into it,
 * prints text, rewrites TEF receipt text into printer tags and opens the cash drawer. Printing and
 * drawer opening share that object, so each puts its own settings into it before use. A failure to
 * load the configuration or open the drawer is told in a message box, while an error raised by the
 * printing itself passes to the caller. InstalaServicosImpressora hands the drawer and print
 * functions over as callbacks.
 */
#include "shell/ImpressoraPOS.h"

#include <memory>

#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/SettingsStore.h"
#include "base/Text.h"
#include "base/TextUtils.h"
#include "devices/DAZaPosPrinter.h"
#include "devices/DAZaPosPrinterConfig.h"
#include "shell/ServicosCaixa.h"
#include "shell/TextoTicket.h"

namespace vantre {

namespace {

std::string Motivo(const std::exception& e) {
    if (const auto* x = dynamic_cast<const Exception*>(&e)) return x->Message();
    return e.what();
}

// Blanks and control characters off both ends.
std::string Limpa(const std::string& linha) { return Trim(linha); }

// Splits only at CR LF pairs, so a lone LF stays inside its line. "a\r\n\r\nb" gives "a", "" and
// "b"; a final CR LF adds no empty last line.
std::vector<std::string> LinhasCrLf(const std::string& texto) {
    std::vector<std::string> linhas;
    size_t inicio = 0;
    for (;;) {
        const size_t fim = texto.find("\r\n", inicio);
        if (fim == std::string::npos) {
            if (inicio < texto.size()) linhas.push_back(texto.substr(inicio));
            return linhas;
        }
        linhas.push_back(texto.substr(inicio, fim - inicio));
        inicio = fim + 2;
    }
}

}  // namespace

TDAZaPosPrinter& DAZaPosPrinter1() {
    static auto* impressora = new TDAZaPosPrinter();  // lives as long as the program
    return *impressora;
}

bool ConfiguraImpressoraPOS(const std::string& impressora) {
    try {
        CarregaConfigImpressoraPOS(DAZaPosPrinter1(), impressora);
        return true;
    } catch (const std::exception& e) {
        MessageBox("Erro ao iniciar a impressora! Detalhes:\r\n" + Motivo(e), "Atenção", DialogIcon::Error);
        return false;
    }
}

void AbrirGaveta(bool abortar_a_erro) {
    TDAZaPosPrinter& p = DAZaPosPrinter1();
    try {
        // An earlier use may have left the printer active; it is closed so that model and port
        // change while it is inactive.
        if (p.Ativo()) p.Desativar();
        const std::string cfg = ArquivoConfiguracao();
        p.SetModelo(TDAZaPosPrinterModelo(LerInteiroXML("CBMODELOIMPGAVETA", cfg, 0)));
        p.SetPorta(LerTextoXML("CBPORTAIMPGAVETA", cfg, ""));
        p.Ativar();
        p.AbrirGaveta(1);
        p.Desativar();
    } catch (const std::exception& e) {
        MessageBox("Erro ao abrir a gaveta, verifique as configurações! Detalhes do erro:\r\n" + Motivo(e), "Atenção",
                   DialogIcon::Warning);
        // A second failure while closing is swallowed, so that the abort choice below is still
        // reached.
        try {
            p.Desativar();
        } catch (const std::exception&) {
        }
        if (abortar_a_erro) throw EAbort();
    }
}

// Tags are recognised on the trimmed line, but a line that matches none keeps its original
// spacing. " </linha_dupla>" becomes 38 asterisks and a blank line becomes "</fa>".
std::string TextoComprovanteTefPOS(const std::string& PTexto) {
    std::string saida;
    for (const std::string& original : LinhasCrLf(PTexto)) {
        const std::string l = Limpa(original);
        std::string linha = original;
        if (l == "</zera>") linha = "</zera></fa>";
        else if (l == "</linha_dupla>") linha = RepeteCaractere("*", 38);
        else if (l == "</linha_simples>") linha = RepeteCaractere("-", 38);
        else if (l == "</pular_linhas>") linha = "</pular_linhas></fa>";
        else if (l.empty()) linha = "</fa>";
        saida += linha + "\r\n";
    }
    return saida;
}

bool ImprimeTextoPOS(const std::string& impressora, const std::string& texto) {
    if (!ConfiguraImpressoraPOS(impressora)) return false;
    DAZaPosPrinter1().Imprimir(texto, false, true, true, 1);
    return true;
}

bool ImprimeComprovanteTefPOS(const std::string& PTexto, const std::string& impressora) {
    return ImprimeTextoPOS(impressora, TextoComprovanteTefPOS(PTexto));
}

void InstalaServicosImpressora() {
    // With false, a drawer failure is told but does not abort the caller's operation.
    DefineAberturaGaveta([] { AbrirGaveta(false); });
    DefineImpressaoTicket(ImprimeTextoPOS);
}

}  // namespace vantre
