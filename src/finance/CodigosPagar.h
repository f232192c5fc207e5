#pragma once
// The supplier and chart-of-accounts codes of the payables screens: a code typed in an edit is
// looked up when the edit is left (a code not found is told with the lookup's warning and
// cleared), and the searches write the chosen code into the edit.

#include <string>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace vantre {

// The edit's code: 0 and an empty label when blank; the supplier's trade name in `rotulo` when
// found; the lookup's "Fornecedor não encontrada(o)!", the edit and label cleared and 0 otherwise.
int LeFornecedorPagar(QLineEdit* edit, QLabel* rotulo);
// The same for an active account of the chart of accounts that payables use ("Conta").
int LeContaPagar(QLineEdit* edit, QLabel* rotulo);
// The supplier's trade name or the payable account's description of a code; false when there is
// none (the lookup's warning shown, with `nome` "Fornecedor" or "Conta").
bool NomeFornecedorPagar(int id, std::string& nome);
bool NomeContaPagar(int id, std::string& nome);

// A code edit (digits only; F2 in it clicks its search) with its search button "..." and its name
// label, in one row.
QHBoxLayout* LinhaCodigo(QWidget* pai, const char* nome_edit, const char* nome_busca, const char* nome_rotulo,
                         QLineEdit*& edit, QPushButton*& busca, QLabel*& rotulo);

// The searches (800 x 500 for the suppliers): true when a row was chosen, its code in the edit.
// `ativos`: only the active suppliers.
bool BuscaFornecedorPagar(QWidget* owner, QLineEdit* edit, bool ativos);
bool BuscaContaPagar(QWidget* owner, QLineEdit* edit);

}  // namespace vantre
