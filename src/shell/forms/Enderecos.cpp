/*
 * Finds addresses for the register screens, either directly from a typed code or through a search
 * dialog. The direct lookups run one query and fill the caller's variables only when a row is
 * found. RegraCidade builds on LocalizaCidade to keep a record's city code, name and state in
 * step.
 */
#include "shell/forms/Enderecos.h"

#include "base/Dialogs.h"
#include "base/TextUtils.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"
#include "shell/forms/uBuscaRegistro.h"
#include "shell/forms/uRegistroCadastro.h"

namespace vantre {

// Both sides are reduced to digits, the typed text here and the stored code in the query, so
// "01001-000" finds a row stored as "01001000". Input without digits returns before any query. On
// false, `endereco` keeps what it had, so the caller must check the result before using it.
bool LocalizaCEP(const std::string& cep, TEnderecoCEP& endereco) {
    const std::string digitos = SomenteNumeros(cep);
    if (digitos.empty()) return false;
    TQuery q;
    // The left joins keep a postal code that has no city or state. Should several rows share the
    // same digits, the order and limit settle on the one with the lowest cep_001.
    if (!AbreSQL(q,
                 "select cep.cid_001, cep.cep_004, cep.cep_003, cid.cid_002, est.est_003 from ceps cep"
                 " left join cidades cid on cid.cid_001 = cep.cid_001 left join estados est on est.est_001 = cid.est_001"
                 " where regexp_replace(cep.cep_002, '[^0-9]', '', 'g') = :digitos order by cep.cep_001 limit 1",
                 {digitos}))
        return false;
    endereco.id_cidade = q.FieldByName("cid_001").AsInteger();
    endereco.logradouro = q.FieldByName("cep_004").AsString();
    endereco.bairro = q.FieldByName("cep_003").AsString();
    endereco.cidade = q.FieldByName("cid_002").AsString();
    endereco.uf = q.FieldByName("est_003").AsString();
    return true;
}

// The left join still finds a city without a state. On false, `nome` and `uf` are left untouched.
bool LocalizaCidade(int id_cidade, std::string& nome, std::string& uf, bool mostra_mensagem) {
    TQuery q;
    if (!AbreSQL(q,
                 "select cid.cid_002, est.est_003 from cidades cid left join estados est on est.est_001 = cid.est_001"
                 " where cid.cid_001 = :cidade",
                 {id_cidade})) {
        if (mostra_mensagem) MessageBox("Cidade não encontrada(o)!", "Atenção", DialogIcon::Warning);
        return false;
    }
    nome = q.FieldByName("cid_002").AsString();
    uf = q.FieldByName("est_003").AsString();
    return true;
}

void RegraCidade(TRegistroCadastro& registro, const std::string& campo_codigo, const std::string& campo_nome,
                 const std::string& campo_uf) {
    const Variant codigo = registro.Campo(campo_codigo);
    // An empty code is no error: it returns without a query or warning and changes no field.
    if (codigo.IsEmpty()) return;
    std::string nome, uf;
    // Passing true makes the lookup show the warning itself, before the code is cleared.
    if (!LocalizaCidade(codigo.AsInteger(), nome, uf, true)) {
        registro.DefineCampo(campo_codigo, Null);
        return;
    }
    registro.DefineCampo(campo_nome, nome);
    registro.DefineCampo(campo_uf, uf);
}

// Column 0, CEP_001, is read but not shown. The 1 after the captions selects CEP_002, the written
// code, as the value returned in `cep`; a change to the order of the select list must keep these
// positions right.
bool PesquisaCEP(QWidget* owner, Variant& cep) {
    return PesquisaRegistro(owner,
                            " SELECT CEP.CEP_001, CEP.CEP_002, CEP.CEP_004, CEP.CEP_003,   CID.CID_002, EST.EST_003, "
                            "PAI.PAI_002  FROM CEPS CEP  LEFT OUTER JOIN CIDADES CID ON (CID.CID_001 = CEP.CID_001)  "
                            "LEFT OUTER JOIN ESTADOS EST ON (EST.EST_001 = CID.EST_001)  LEFT OUTER JOIN PAISES PAI ON "
                            "(PAI.PAI_001 = EST.PAI_001) ",
                            {1, 2, 3, 4, 5, 6}, {"CEP", "Endereço", "Bairro", "Cidade", "Estado", "Pais"}, 1, 0, "",
                            cep);
}

// Here the value returned is column 0, CID_001, which the operator does not see among the shown
// columns.
bool PesquisaCidade(QWidget* owner, Variant& id_cidade) {
    return PesquisaRegistro(owner,
                            " SELECT CID.CID_001, CID.CID_002, EST.EST_003, PAI.PAI_002  FROM CIDADES CID  LEFT OUTER "
                            "JOIN ESTADOS EST ON (EST.EST_001 = CID.EST_001)  LEFT OUTER JOIN PAISES PAI ON (PAI.PAI_001 "
                            "= EST.PAI_001)",
                            {1, 2, 3}, {"Cidade", "Estado", "Pais"}, 0, 0, "", id_cidade);
}

}  // namespace vantre
