#pragma once
// The NF-e tests' database: company 1 of SP with its rows (SementeNFe), the workstation of
// AmbienteNFe, a fixed clock and a fixed access-key code; and the golden files of tests/data.

#include <optional>
#include "support/CaminhosTeste.h"
#include <string>

#include "AmbienteNFe.h"
#include "NotaSaidaTeste.h"
#include "base/Clock.h"
#include "shell/db/uProjeto.h"

namespace vantre::test {

// The golden file of tests/data; with VANTRE_GRAVAR_GOLDEN=1 it is written with `atual` first.
inline std::string GoldenNFe(const std::string& nome, const std::string& atual) {
    const std::string caminho = std::string(VANTRE_INVOICES_TEST_DATA) + "/" + nome;
    if (const char* g = std::getenv("VANTRE_GRAVAR_GOLDEN"); g && std::string(g) == "1")
        std::ofstream(caminho, std::ios::binary) << atual;
    return LerArquivo(caminho);
}

class NFeBancoTeste : public NotaSaidaTeste {
protected:
    std::optional<AmbienteNFe> amb;

    void SetUp() override {
        NotaSaidaTeste::SetUp();
        amb.emplace();
        Clock::SetFixed(EncodeDateTime(2024, 6, 13, 10, 7, 35));
        ProjetoAtual().iEmp = 1;
        TGerarNFe::DefineGeradorCodigo([](int64_t) { return 30571496; });
        Sql(SementeNFe(1));
    }
    void TearDown() override {
        TGerarNFe::DefineGeradorCodigo(nullptr);
        Clock::Reset();
        amb.reset();
        NotaSaidaTeste::TearDown();
        Sql(LimpaSementeNFe(1));
    }

    // A header; the totals are summed from its lines by AtualizaTotal.
    int Nota(int numero, int cliente, const std::string& cfop, int finalidade = 0, int tipo_pagamento = 0) {
        return Inteiro("insert into nota_saida (id_empresa, id_cliente, numero, serie, cfop, finalidade, indpres,"
                       " tipo_consumidor, tipo_pagamento, numero_fatura, transp_modalidade) values (1, " +
                       std::to_string(cliente) + ", " + std::to_string(numero) + ", 1, '" + cfop + "', " +
                       std::to_string(finalidade) + ", 1, 'N', " + std::to_string(tipo_pagamento) + ", '" +
                       std::to_string(numero) + "', 9) returning id_nota_saida");
    }
};

}  // namespace vantre::test
