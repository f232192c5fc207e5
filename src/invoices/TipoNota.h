#pragma once
// The two kinds of invoice that share the editors and the arithmetic: outgoing (nota_saida and its
// child tables) and incoming (nota_entrada and its child tables). Each kind is one description of
// its tables, key and captions; the code that differs between them reads it.

#include <string>

class QWidget;

namespace vantre {

struct TipoNota {
    bool entrada;
    const char* cabecalho;          // the header table
    const char* chave;              // its key column, also the child tables' link
    const char* sequencia;          // the key's sequence
    const char* itens;              // the child tables
    const char* doc_referenciado;
    const char* duplicatas;
    const char* pagamentos;         // nullptr: the kind has no payments
    const char* titulo;             // the header editor's caption
    const char* titulo_item;        // the line editor's caption
    const char* titulo_doc;         // the referenced document editor's caption
    const char* titulo_duplicata;   // the instalment editor's caption
    const char* classe;             // the class names of the editors
    const char* classe_item;
    const char* classe_doc;
    const char* classe_duplicata;
};

extern const TipoNota kNotaSaida;
extern const TipoNota kNotaEntrada;

// The kind a table belongs to (its header or one of its child tables); Exception for any other
// name, so a table name built from it is always one of ours.
const TipoNota& TipoNotaDaTabela(const std::string& tabela);
// True when `tabela` is a child table of the kind.
bool TabelaFilha(const TipoNota& tipo, const std::string& tabela);

// A screen shared by both kinds (constructed as (sender, kind, a, b)) built for the kind `Tipo`:
// each kind's screen is a type of its own ("TfrmDetalheNotaEntradaItem").
template <class Base, const TipoNota& Tipo>
class TelaNota : public Base {
public:
    TelaNota(QWidget* sender, int a, int b) : Base(sender, Tipo, a, b) {}
};

}  // namespace vantre
