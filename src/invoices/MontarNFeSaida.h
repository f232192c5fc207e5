#pragma once
// The document builder of the outgoing NF-e: one invoice (nota_saida and its satellites) and the
// company row filled into an NF-e 4.00 document of the model. It computes no tax of its own but
// the interstate share of ICMS for final consumers and the tax burden; everything else comes
// from the tables.

#include <memory>
#include <string>

#include "base/DateTime.h"
#include "shell/db/Conexao.h"
#include "shell/db/Query.h"

namespace vantre {

class TNFe;

// The six queries of one invoice of one company: company, header, lines (every line, in item
// order), referenced documents, instalments and payment lines.
struct DadosNotaSaida {
    std::unique_ptr<TQuery> Empresa, Nota, Itens, DocRef, Duplicatas, Pagamentos;
};
void AbrirDadosNotaSaida(DadosNotaSaida& dados, int id_nota, int id_empresa, TConexao& conexao = ConexaoPadrao());

// What the builder needs of its component besides the document.
struct ParametrosNFeSaida {
    int Ambiente = 0;      // 0 production, 1 homologation
    int FormaEmissao = 0;  // ordinal of the emission types
    int cnumero = 0;       // the key's numeric code
    TDateTime DhEmi;       // issue date-time
    std::string verProc;   // the program's version
    bool TemDanfe = false;
    int TipoDanfe = 1;     // the printer's layout, when there is one
};

// Fills `doc` (a fresh document of the component's list). Raises, before anything is kept, the
// customer address check ("Dados de endereço do cliente inválidos ou insuficientes:\r\n" + the
// list), an unknown origin ("Origem do Produto não cadastrado [x].") and unknown PIS or COFINS
// codes ("PIS CST do Produto não cadastrado [x].", "COFINS CST ..."). The state of the interstate
// rate columns is one of the fixed list of states, never text from the tables.
void MontarNFeSaida(DadosNotaSaida& dados, const ParametrosNFeSaida& p, TNFe& doc,
                    TConexao& conexao = ConexaoPadrao());

}  // namespace vantre
