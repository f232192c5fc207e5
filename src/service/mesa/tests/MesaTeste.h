#pragma once
// The table service of the tests' snack bar: tables 1 to 10 (ids 101 to 110), tab numbers 1 to 20
// with 13 blocked, the waiter CARLOS (user 4), ANA with access to tables and tabs,
// the service screens registered. Helpers open accounts and lines directly in the database.

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BalcaoTeste.h"
#include "Barreira.h"
#include "service/TelasService.h"
#include "service/mesa/VendaMesa.h"
#include "shell/db/Funcao_DB.h"

namespace vantre::test {

// Saves the screen as it is drawn now, as a test artefact (artifacts/service/ under the build folder).
inline void SalvaTela(QWidget& w, const char* nome) {
    QApplication::processEvents();
    const QImage imagem = w.grab().toImage();
    ASSERT_FALSE(imagem.isNull());
    const QString pasta = QString::fromUtf8(qgetenv("VANTRE_BINARY_DIR")) + "/artifacts/service";
    ASSERT_TRUE(QDir().mkpath(pasta));
    ASSERT_TRUE(imagem.save(pasta + "/" + nome, "PNG"));
}

class MesaTeste : public BalcaoTeste {
protected:
    void SetUp() override {
        BalcaoTeste::SetUp();
        Sql("update usuarios set b_acesso_venda_mesa = true, b_acesso_venda_comanda = true where usu_001 = 1;"
            "update usuarios set b_acesso_venda_mesa = true, b_acesso_venda_comanda = true,"
            " b_reabrir_mesa_comanda = true, b_cancelamento_mesa = true, b_permite_quantidade_mesa_comanda = true,"
            " b_permite_reimpressao_mesa_comanda = true, b_funcao_garcom = true where usu_001 = 2;"
            "insert into mesa (mes_001, emp_001, mes_002, mes_003, sit_001)"
            " select 100 + n, 1, 'MESA ' || n, n, 4 from generate_series(1, 10) n;"
            "insert into comanda (com_001, emp_001, com_002, com_003, sit_001)"
            " select n, 1, 'COMANDA ' || n, n, case when n = 13 then 5 else 4 end from generate_series(1, 20) n");
        CriaUsuario(4, "CARLOS", "carlos", "", "b_funcao_garcom = true");
        RegistraTelasService();
    }

    // An account of kind "M" on table `numero` (id 100 + numero) or "C" on tab `numero`, with its
    // lines (product, quantity, unit price). The sale id.
    int Conta(const char* tipo, int numero, int situacao, const std::vector<std::tuple<int, double, double>>& linhas = {}) {
        const bool mesa = std::string(tipo) == "M";
        const int id = ProximoCodigo("venda", "ven_001", 1, "emp_001", "");
        ExecutaSQLParametros(
            "insert into venda (ven_001, emp_001, ven_029, ven_024, sit_001, ven_025, ven_026, cli_001, usu_001_1,"
            " ven_023, id_caixa_abertura) values (:id, 1, :nro, :tipo, :sit, :mesa, :comanda, 1, 1, 'N', 1)",
            VariantArray{id, id, std::string(tipo), situacao, mesa ? Variant(100 + numero) : Variant(Null),
                         mesa ? Variant(Null) : Variant(numero)});
        int n = 0;
        for (const auto& [mat, qtd, preco] : linhas)
            ExecutaSQLParametros("insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005,"
                                 " sit_001, ite_011, ite_008, ite_012, quantidade_impressao, ite_013) values"
                                 " (1, :v, :i, :m, :q, :p, :t, 4, 'N', 'N', 'N', :q2, 2)",
                                 VariantArray{id, ++n, mat, qtd, preco, qtd * preco, qtd});
        Sql("select fn_calcula_total_venda(" + std::to_string(id) + ", 1)");
        return id;
    }
    std::string Venda(int id, const std::string& colunas) {
        return Texto("select concat_ws('|', " + colunas + ") from venda where emp_001 = 1 and ven_001 = " +
                     std::to_string(id));
    }
    std::string Linha(int venda, int item, const std::string& colunas) {
        return Texto("select concat_ws('|', " + colunas + ") from vendaitem where emp_001 = 1 and ven_001 = " +
                     std::to_string(venda) + " and ite_001 = " + std::to_string(item));
    }
    int Linhas(int venda) {
        return Inteiro("select count(*) from vendaitem where emp_001 = 1 and ven_001 = " + std::to_string(venda));
    }
    void Chave(const char* chave, bool valor) { GravaLogicoXML(chave, valor, ArquivoConfiguracao()); }
    // A line as order entry prepares it for the kitchen printer role.
    static ItemMesa Item(int mat, double qtd, double preco) {
        ItemMesa i;
        i.id_material = mat;
        i.quantidade = qtd;
        i.valor_unit = preco;
        i.valor_total = qtd * preco;
        i.cod_impressora = 2;
        return i;
    }
};

}  // namespace vantre::test
