#pragma once
// The open tables and tabs a checkout sale takes over: each import copies the account's active
// lines into the checkout sale and records it (venda_importada) with what it read of the account,
// so the checkout sale's closing deletes exactly its own accounts, and only while they are still
// as they were imported. A parked checkout sale keeps its imports, a cancelled one drops them
// (in the statement that cancels it) and leaves the accounts as they are. An account is imported
// into one checkout sale at a time.

#include <memory>
#include <string>
#include <vector>


namespace vantre {

class TBloqueioVenda;

// An account with advance payments in force is not imported (the checkout's closing cannot take
// them into account): "Esta conta possui pagamentos antecipados. Feche-a pela mesa ou comanda."
extern const char* const kMsgContaComAntecipado;

// An account imported into a checkout sale.
struct ContaImportada {
    int id_venda_origem = 0;  // the table's or tab's sale
    int numero = 0;           // the tab number or the table number the picker returned
    std::string tipo;         // "C" tab, "M" table
};

// A line of the imported account as the checkout copies it (qrAuxComanda).
struct LinhaContaImportada {
    int id_material = 0;
    double qtdevenda = 0, vlrvenda = 0, valor_total = 0;
    std::string desc_tamanho;  // the line's size when it is sold by size
    bool b_venda_tamanho = false;
};

// Inside the write of the checkout sale `id_venda` (EscreveVenda, its transaction): holds the
// account's sale shared (refused while its closing runs), locks its row while it is the open
// account of that kind and number (8 or 21), refuses an account with advance payments in force or
// already imported (EVendaRecusada, not closed: shown once the write is undone), records the
// import with the account's lines, advance payments and total as read, and gives its active lines
// in line order. False, with nothing written, when there is no such open account. All of these
// run on the program's connection (ConexaoPadrao).
bool RegistraImportacao(int id_empresa, int id_venda, const ContaImportada& conta,
                        std::vector<LinhaContaImportada>& linhas);

// The accounts imported into the checkout sale, in the order they were imported.
std::vector<ContaImportada> ContasImportadas(int id_empresa, int id_venda);

// The closing of a checkout sale, before anything is charged or written: holds every account
// imported into it exclusively (as a closing holds its sale, added to `bloqueios`, which the
// closing keeps to its end), so no line, advance payment or closing of theirs lands meanwhile, and
// checks each is still as imported. The refusal's message, empty when every one is.
std::string SeguraContasImportadas(int id_empresa, int id_venda, std::vector<std::unique_ptr<TBloqueioVenda>>& bloqueios);

// Inside the closing's transaction of the checkout sale: deletes the accounts imported into it
// that are still open (8 or 21) with their lines and line options (their reversed advance
// payments, and the cash movements of those, pass to the checkout sale), and its import records.
// Returns the number of accounts deleted.
int ExcluiContasImportadas(int id_empresa, int id_venda);

// The checkout window while it is open: the closing of its sale shows it the amount paid and the
// change.
class TelaCheckout {
public:
    virtual ~TelaCheckout() = default;
    // The checkout sale the window holds (0: none).
    virtual int IdVendaCheckout() const = 0;
    // "VALOR PAGO R$ ..." shown for a while.
    virtual void MostraValorPago(const std::string& texto) = 0;
};
// The open checkout window (nullptr: none). A window sets itself while it lives.
TelaCheckout* TelaCheckoutAtual();
void DefineTelaCheckout(TelaCheckout* tela);

}  // namespace vantre
