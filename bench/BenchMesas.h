#pragma once
// The house of the table-service benchmarks on the local database: company 93 with 200 tables,
// 150 of them with a sale (open, pre-billed or waiting for the release) of 6 lines, 60 open tabs, a
// waiter with the table and touch rights and an open shift, the products of codes 789 and 12, and
// the open table 201; its login. (The 95th percentile of the times measured is BenchConexao.h's.)

#include "BenchConexao.h"
#include "shell/db/uProjeto.h"

namespace vantre::bench {

inline const char* const kSemeiaMesas =
    "insert into empresas (emp_001, emp_002) values (93, 'BENCH MESAS');"
    "insert into usuarios (usu_001, usu_002, usu_003, b_acesso_venda_mesa, b_acesso_venda_touch,"
    " b_funcao_garcom) values (9301, 'GARCOM BENCH', 'garcombench93', true, true, true);"
    "insert into caixa (id_caixa, id_empresa, id_usuario, valor_inicial) values (9301, 93, 9301, 0);"
    "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 93, 'UNIDADE', 'UN');"
    "insert into materiais (mat_001, emp_001, mat_003, mat_004, mat_008, uni_001, mat_021)"
    " values (1, 93, 'X-BURGUER', 789, 20, 1, 2), (2, 93, 'REFRIGERANTE', 12, 6, 1, 3);"
    "insert into mesa (mes_001, emp_001, mes_002, mes_003, sit_001)"
    " select n, 93, 'MESA ' || n, n, case when n % 40 = 0 then 19 else 4 end from generate_series(1, 201) n;"
    "insert into venda (ven_001, emp_001, ven_029, ven_024, sit_001, ven_015, ven_025, ven_026, cli_001)"
    " select n, 93, n, case when n <= 150 then 'M' else 'C' end,"
    " case when n % 10 = 0 then 21 when n % 15 = 0 then 1 else 8 end, case when n % 15 = 0 then 1 else 0 end,"
    " case when n <= 150 then n end, case when n > 150 then n end, null from generate_series(1, 210) n;"
    "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001)"
    " select 93, v, i, 1 + i % 2, 1, 10, 10, 4 from generate_series(1, 210) v, generate_series(1, 6) i;"
    "update venda set ven_009 = 60 where emp_001 = 93;"
    "insert into venda (ven_001, emp_001, ven_029, ven_024, sit_001, ven_025) values (999, 93, 999, 'M', 8, 201);";

inline const char* const kLimpaMesas =
    "delete from venda where emp_001=93; delete from mesa where emp_001=93; delete from materiais where emp_001=93;"
    "delete from unidades where emp_001=93; delete from caixa where id_empresa=93;"
    "delete from usuarios where usu_001=9301; delete from empresas where emp_001=93";

inline void LoginMesas() {
    Projeto& p = vantre::ProjetoAtual();
    p.iEmp = 93;
    p.iUsuario = 9301;
    p.sUsuario = "GARCOM BENCH";
    p.iIDCaixa = 9301;
}

}  // namespace vantre::bench
