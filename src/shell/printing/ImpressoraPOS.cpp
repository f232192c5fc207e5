/*
 * Configures the one shared receipt printer and does the jobs that need it: tagged text, card
 * vouchers and the cash drawer. Each job loads its own settings into the same printer object and
 * then holds the port's lock while it works. A voucher either has its tag lines translated for the
 * receipt printer or is split into report pages for a system queue. InstalaServicosImpressora
 * hands the drawer and the tagged print to the cash register's hooks.
 */
#include "shell/printing/ImpressoraPOS.h"

#include <memory>

#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/SettingsStore.h"
#include "base/Text.h"
#include "base/TextUtils.h"
#include "devices/DAZaPosPrinter.h"
#include "devices/DAZaPosPrinterConfig.h"
#include "report/ReportPrinter.h"
#include "shell/printing/PortaImpressora.h"
#include "shell/printing/ServicosCaixa.h"
#include "shell/printing/TextoTicket.h"

namespace vantre {

namespace {

// An Exception gives its text through Message(), any other error through what().
std::string Motivo(const std::exception& e) {
    if (const auto* x = dynamic_cast<const Exception*>(&e)) return x->Message();
    return e.what();
}

// Blanks and control characters off both ends.
std::string Limpa(const std::string& linha) { return Trim(linha); }

// Splits on CR LF pairs only; a lone LF stays inside its line. A final CR LF adds no empty line,
// but an inner pair does: "A", CR LF, CR LF, "B" gives "A", "" and "B".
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

std::string TextoErroIniciarImpressora(const std::exception& e) {
    return "Erro ao iniciar a impressora! Detalhes:\r\n" + Motivo(e);
}

bool ConfiguraImpressoraPOS(const std::string& impressora) {
    try {
        // The printer object is shared by all roles, so a job loads its role's settings first
        // instead of relying on what the last job left.
        CarregaConfigImpressoraPOS(DAZaPosPrinter1(), impressora);
        return true;
    } catch (const std::exception& e) {
        MessageBox(TextoErroIniciarImpressora(e), "Atenção", DialogIcon::Error);
        return false;
    }
}

void AbrirGaveta(bool abortar_a_erro) {
    TDAZaPosPrinter& p = DAZaPosPrinter1();
    try {
        // The printer may still be active from an earlier job; it is closed before its model and
        // port are replaced by the drawer's. Those stay loaded afterwards, until the next set-up.
        if (p.Ativo()) p.Desativar();
        const std::string cfg = ArquivoConfiguracao();
        p.SetModelo(TDAZaPosPrinterModelo(LerInteiroXML("CBMODELOIMPGAVETA", cfg, 0)));
        p.SetPorta(LerTextoXML("CBPORTAIMPGAVETA", cfg, ""));
        // The port is known only after SetPorta, so the lock comes here. It ends with the try
        // block, so on an error the port is already free while the message box waits for the user.
        TTravaPortaImpressora porta(p.Porta());
        p.Ativar();
        p.AbrirGaveta(1);
        p.Desativar();
    } catch (const std::exception& e) {
        MessageBox("Erro ao abrir a gaveta, verifique as configurações! Detalhes do erro:\r\n" + Motivo(e), "Atenção",
                   DialogIcon::Warning);
        // A second error while closing is swallowed, so the user sees only the first one and the
        // EAbort below is still reached.
        try {
            p.Desativar();
        } catch (const std::exception&) {
        }
        if (abortar_a_erro) throw EAbort();
    }
}

std::string TextoComprovanteTefPOS(const std::string& PTexto) {
    std::string saida;
    for (const std::string& original : LinhasCrLf(PTexto)) {
        // Tags are compared on the trimmed line, but any other line goes out as it came, keeping
        // its leading blanks: "  TOTAL" stays indented.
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

// A page is stored only when its "</corte>" arrives. Three text lines and a "</corte>" give one
// page of seven lines; two more lines after it stay in `pagina` and are dropped on return.
std::vector<std::vector<std::string>> PaginasComprovanteTef(const std::string& PTexto) {
    std::vector<std::vector<std::string>> paginas;
    std::vector<std::string> pagina;
    for (const std::string& original : LinhasCrLf(PTexto)) {
        const std::string l = Limpa(original);
        std::string linha = original;
        if (l == "</zera>" || l == "</pular_linhas>") continue;
        if (l == "</linha_dupla>") linha = RepeteCaractere("*", 38);
        else if (l == "</linha_simples>") linha = RepeteCaractere("-", 38);
        else if (l.empty()) linha = " ";
        else if (l == "</corte>") {
            pagina.insert(pagina.end(), 4, " ");
            paginas.push_back(std::move(pagina));
            // A moved-from vector has no guaranteed content, so it is emptied before the next page
            // is collected.
            pagina.clear();
            continue;
        }
        // The empty alignment code adds no fill; the call only cuts the line to 38 characters.
        pagina.push_back(AlinhaTexto(linha, "", 38, " "));
    }
    return paginas;
}

TPreparedReport RelatorioComprovanteTef(const std::vector<std::string>& linhas) {
    constexpr double kAlturaLinha = 14;  // units of a Courier New 9 pt line
    TPreparedReport r;
    TPreparedPage p;
    p.Width = MMToUnits(80);
    // The page is as tall as its text plus a 4 mm margin above and below: 10 lines take 140 units
    // besides the margins.
    p.Height = kAlturaLinha * double(linhas.size()) + 2 * MMToUnits(4);
    TDrawItem texto;
    texto.X = MMToUnits(4);
    texto.Y = MMToUnits(4);
    texto.W = p.Width - 2 * MMToUnits(4);
    texto.H = kAlturaLinha * double(linhas.size());
    texto.Font.Name = "Courier New";
    texto.Font.Size = 9;
    for (const std::string& l : linhas) texto.Text += l + "\n";
    p.Items.push_back(std::move(texto));
    r.Pages.push_back(std::move(p));
    return r;
}

void ImprimeComprovanteTef(bool PEscPos, const std::string& PTexto, const std::string& impressora) {
    if (PEscPos) {
        ImprimeComprovanteTefPOS(PTexto, impressora);
        return;
    }
    // Each page is a PrintReport call of its own, so an error on the second page leaves the first
    // already sent.
    for (const auto& pagina : PaginasComprovanteTef(PTexto))
        PrintReport(RelatorioComprovanteTef(pagina), {impressora, 1, false, "Comprovante TEF"});
}

bool ImprimeTextoPOS(const std::string& impressora, const std::string& texto) {
    if (!ConfiguraImpressoraPOS(impressora)) return false;
    // The port name comes from the role's settings, so the lock follows the set-up; it is held
    // until the text has been printed. A busy port or a printing error is raised to the caller,
    // unlike a failed set-up, which returns false.
    TTravaPortaImpressora porta(DAZaPosPrinter1().Porta());
    DAZaPosPrinter1().Imprimir(texto, false, true, true, 1);
    return true;
}

bool ImprimeComprovanteTefPOS(const std::string& PTexto, const std::string& impressora) {
    return ImprimeTextoPOS(impressora, TextoComprovanteTefPOS(PTexto));
}

void InstalaServicosImpressora() {
    // With false, a drawer error is shown but raises no EAbort into the cash register screen.
    DefineAberturaGaveta([] { AbrirGaveta(false); });
    DefineImpressaoTicket(ImprimeTextoPOS);
}

}  // namespace vantre
