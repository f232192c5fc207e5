#pragma once
// The workstation keys the settings screen edits: one row per key (the upper-cased name of the
// control that edits it, or a key the confirmation writes from another control), with the kind of
// control, the default its readers pass and the page that shows it. The screen builds its
// controls, its generic save and its generic load from this table.

#include <string>
#include <string_view>
#include <vector>

namespace vantre {

// The kind of control, which decides the stored column and the load default:
// Marca (check box) LOGICO, false; Texto (edit) and ComboTexto (combo stored as its text) TEXTO,
// empty; Inteiro (spin edit), Real (numeric edit with decimals), ComboIndice (combo stored as its
// item index) and Opcoes (radio group) NUMERO, 0.
enum class TipoControle { Marca, Texto, Inteiro, Real, ComboIndice, ComboTexto, Opcoes };

// The pages of the screen, in tab order.
enum class Pagina {
    Geral, Empresa, SAT, NFe, ECF, Mesa, Delivery, PDV, Balcao, Comanda, Impressao, Gaveta, Balanca,
    CasaNoturna, TEF, Financeiro, Backup
};
inline constexpr int QuantidadePaginas = 17;
const char* TituloPagina(Pagina p);

struct ChaveConfiguracao {
    const char* chave;
    TipoControle tipo;
    const char* padrao;  // the readers' default as text ("" empty, "false", "0", ...)
    Pagina pagina;
    const char* titulo;  // caption of the control ("" for none of its own)
    // Written by the confirmation from its own rule, not by the generic save.
    bool explicita;
};

// All 305 keys, page by page.
const std::vector<ChaveConfiguracao>& ChavesConfiguracao();
// The row of a key (exact, upper case); nullptr when the key is not one of the screen's.
const ChaveConfiguracao* ProcuraChave(std::string_view chave);
// The store column of a kind: "LOGICO", "TEXTO" or "NUMERO".
const char* ColunaDoTipo(TipoControle tipo);

// The items of a combo box or radio group, in order (the stored index is the item's position).
std::vector<std::string> ItensChave(std::string_view chave);
// Text combos the operator may type into (the others select an item of their list).
bool ComboEditavel(std::string_view chave);

// The explicit keys of the confirmation, in the order it writes them (one branch of the SAT
// extract keys: the ESC/POS one when `escpos`). ATIVASATCARTAO is written earlier, on its own.
std::vector<std::string> ChavesExplicitasEmOrdem(bool escpos);

// The printer roles of the page "Impressão": role key, label, printer key, mode key.
struct PapelImpressora {
    const char* papel;
    const char* rotulo;
    const char* chaveImpressora;
    const char* chaveModo;
};
const std::vector<PapelImpressora>& PapeisImpressora();

}  // namespace vantre
