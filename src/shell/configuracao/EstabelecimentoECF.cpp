/*
 * Builds the company record for the fiscal printer's files from one query and hooks that lookup
 * onto the printer component. PreparaECFEstacao applies the keys and installs a callback, so the
 * query runs when the component asks, not at setup.
 */
#include "shell/configuracao/EstabelecimentoECF.h"

#include "base/Text.h"
#include "base/TextUtils.h"
#include "ecf/componente/DAZaECF.h"
#include "shell/configuracao/ChavesECF.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"
#include "shell/db/uProjeto.h"

namespace vantre {

TDAZaECFEstabelecimento EstabelecimentoECF(int id_empresa, const std::string& contato) {
    TDAZaECFEstabelecimento e;
    TQuery q;
    // The fields are read below by position, so the select order must match the indexes 0 to 12.
    // The left join keeps a company without a city, whose city name and code then come out empty.
    AbreSQL(q,
            "select e.emp_002, e.emp_004, e.emp_005, e.emp_006, e.cep_004, e.emp_007, e.emp_008, e.cep_003, "
            "cid.cid_002, e.cep_002, e.emp_013, e.celular, cid.cid_003 "
            "from empresas e left join cidades cid on cid.cid_001 = e.cid_001 where e.emp_001 = :emp",
            {id_empresa});
    if (q.Eof()) return e;
    auto t = [&q](int i) { return Trim(q.Field(i).AsString()); };
    e.RazaoSocial = t(0);
    e.CNPJ = ApenasDigitos(t(1));
    e.IE = t(2);
    e.IM = t(3);
    e.Endereco = t(4);
    e.Numero = t(5);
    e.Complemento = t(6);
    e.Bairro = t(7);
    e.Cidade = t(8);
    e.CEP = ApenasDigitos(t(9));
    e.Telefone = ApenasDigitos(t(10));
    e.Fax = ApenasDigitos(t(11));
    e.Contato = Trim(contato);
    e.CodigoMunicipio = ApenasDigitos(t(12));
    return e;
}

void PreparaECFEstacao(TDAZaECF& ecf, const ChavesECF& chaves) {
    AplicaChavesECF(ecf, chaves);
    // Read when a file needs it: the register as it is then, the user who makes the file.
    ecf.OnEstabelecimento = [] {
        // The lambda captures nothing, so it can outlive this call; company and user are those
        // logged in when it runs.
        const Projeto& p = ProjetoAtual();
        return EstabelecimentoECF(p.iEmp, p.sUsuario);
    };
}

}  // namespace vantre
