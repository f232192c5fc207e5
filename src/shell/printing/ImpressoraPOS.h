#pragma once
// The program's one receipt printer and the printing services around it: set up for a printer
// role, the cash drawer of the workstation, card-payment vouchers on the cash-desk printer, and
// the tagged-ticket service the cash register screens call.

#include <exception>
#include <string>
#include <vector>

#include "report/PreparedReport.h"

namespace vantre {

class TDAZaPosPrinter;

// The main window's receipt printer (created on first use).
TDAZaPosPrinter& DAZaPosPrinter1();

// "Erro ao iniciar a impressora! Detalhes:" CR LF and the reason.
std::string TextoErroIniciarImpressora(const std::exception& e);

// Loads CONF/IMP_<role>.xml into the printer and activates it. On any error: "Erro ao iniciar a
// impressora! Detalhes:" with the reason, and false. Callers print only on true.
bool ConfiguraImpressoraPOS(const std::string& impressora);

// Opens drawer 1 with the drawer printer of the workstation (CBMODELOIMPGAVETA, CBPORTAIMPGAVETA).
// An error is shown; with abortar_a_erro the caller's action then ends (EAbort).
void AbrirGaveta(bool abortar_a_erro);

// The voucher text as receipt-printer lines: "</zera>" and "</pular_linhas>" followed by a
// font reset, the line tags as 38 "*" or "-", an empty line as a font reset; CR LF after each.
std::string TextoComprovanteTefPOS(const std::string& PTexto);
// Prints the voucher on the receipt printer of the role (tagged-text mode). False when the
// printer could not be set up (its message was shown).
bool ImprimeComprovanteTefPOS(const std::string& PTexto, const std::string& impressora);

// Voucher pages for a printer of the system (report mode): each "</corte>" ends a page with four
// blank lines; "</zera>" and "</pular_linhas>" are dropped, the line tags become 38 "*" or "-",
// an empty line one blank, every line is cut to 38 characters; lines after the last "</corte>"
// are not printed.
std::vector<std::vector<std::string>> PaginasComprovanteTef(const std::string& PTexto);
// One page of the voucher report: a roll page in Courier New holding the lines.
TPreparedReport RelatorioComprovanteTef(const std::vector<std::string>& linhas);
// With PEscPos, the tagged-text print on the role `impressora`; otherwise every page on the
// printer queue `impressora`. Printing errors reach the caller.
void ImprimeComprovanteTef(bool PEscPos, const std::string& PTexto, const std::string& impressora);

// Prints tagged ticket text once on the role's printer (tags decoded, code page converted).
bool ImprimeTextoPOS(const std::string& impressora, const std::string& texto);

// Installs the drawer and ticket services the cash register screens reach (ServicosCaixa.h).
void InstalaServicosImpressora();

}  // namespace vantre
