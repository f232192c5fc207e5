// The console's list of a month of 10,000 NFC-e (a tenth offline, some sent without an answer,
// some refused, a few cancelled; cash in one or two shifts), and the monthly export of 1,000 NFC-e:
// the document XML written, each receipt as PDF, the month's issued and cancelled reports and the
// archives zipped. Goals: 50 ms and 10 s.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "AmbienteNFCe.h"
#include "BenchConexao.h"
#include "BenchRegua.h"
#include "base/Format.h"
#include "finance/TelasFinance.h"
#include "fiscal/emission/GerarNFCe.h"
#include "fiscal/emission/TelasEmissao.h"
#include "fiscal/emission/uConsVendaSAT.h"
#include "fiscal/emission/uEnvioCFe.h"
#include "finance/uRelatorioVendas.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"

using namespace vantre;

namespace {

// Child rows go before the rows they point to: cash items before cash shifts, closing items before
// closings, sale items before sales, and the company last. The state and the city are left in
// place, since the seed inserts them with "on conflict do nothing" and can run again over them.
const char* const kLimpa =
    "delete from nfce_numeracao where id_empresa=84; delete from caixaitem where id_empresa=84;"
    " delete from caixa where id_empresa=84; delete from encerravendaitem where emp_001=84;"
    " delete from encerravenda where emp_001=84; delete from vendaitem where emp_001=84;"
    " delete from venda where emp_001=84; delete from clientes where emp_001=84;"
    " delete from formapgto where emp_001=84; delete from materiais where emp_001=84;"
    " delete from unidades where emp_001=84; delete from usuarios where usu_001=8401;"
    " delete from empresas where emp_001=84;";

// Shared by both benches: the list adds its month of sales on top, while the export starts from
// these rows alone. Cash shift 30 gets situation 4 and the other 29 get 1. The 500 customers are
// the range that SemeiaMes draws customer numbers from.
const char* const kEmpresa =
    "insert into estados (est_001, est_002, est_003) values (8135, 'São Paulo', 'SP') on conflict do nothing;"
    "insert into cidades (cid_001, cid_002, cid_003, est_001) values (81001, 'São Paulo', '3550308', 8135)"
    " on conflict do nothing;"
    "insert into empresas (emp_001, emp_002, emp_003, emp_004, emp_005, emp_006, emp_007, emp_013, cep_002, cep_003,"
    " cep_004, cid_001, crt_codigo, serie_nfce, numero_nfce) values (84, 'RESTAURANTE NFCE LTDA', 'RESTAURANTE',"
    " '11222333000181', '110042490114', '', '100', '1133334444', '01310-100', 'Bela Vista', 'Avenida Paulista', 81001,"
    " 3, 1, 0);"
    "insert into usuarios (usu_001, usu_002, usu_003) values (8401, 'BENCH', 'console84') on conflict do nothing;"
    "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 84, 'UNIDADE', 'UN');"
    "insert into materiais (mat_001, emp_001, mat_003, uni_001, ncm, cest, cfop_consumidor, orm_codigo,"
    " cst_consumidor, cso_codigo, icms, redbasecalcicms, pis_codigo_saida, pis, cof_codigo_saida, cofins) values"
    " (1, 84, 'PRATO FEITO', 1, '21069090', '', '5102', 0, 0, 102, 18, 0, 1, 1.65, 1, 7.6);"
    "insert into formapgto (for_001, emp_001, for_002, sfi_codigo, tipo_integracao) values (1, 84, 'DINHEIRO', 1, 2);"
    "insert into clientes (cli_001, emp_001, cli_002) select n, 84, 'CLIENTE ' || n from generate_series(1, 500) n;"
    "insert into caixa (id_caixa, id_empresa, id_usuario, valor_inicial, id_situacao)"
    " select n, 84, 8401, 0, case when n = 30 then 4 else 1 end from generate_series(1, 30) n;";

// Sale n is issued on day 1 + n / 345 of December 2026.
std::string SemeiaMes(int vendas) {
    // Format consumes the text, so each SQL modulo is written %%. The status conditions cannot
    // overlap: n = 200 is cancelled with 135 and a protocol, 21 is offline with 107, 57 gets 103,
    // 79 gets 217 and 80 gets 100. The key is 25 + 9 + 1 + 8 + 1 = 44 characters. Sale 10,000
    // falls on day 29 and in shift 29, so shift 30 receives just the second cash row of sales
    // divisible by 50; its item numbers start above 20,000 to stay clear of the first rows. The
    // closing analyze gives the planner statistics for the new volume.
    return std::string(kEmpresa) + Format(
        "insert into venda (ven_001, emp_001, ven_029, ven_024, sit_001, ven_009, numero_cupom, cli_001, tipofiscal,"
        " ven_037, ven_038, ven_039, ven_036, ven_041, ven_034, nfce_contingencia)"
        " select n, 84, n, (array['M','D','B','C','P'])[n %% 5 + 1], case when n %% 100 = 0 then 2 else 1 end, 30, n,"
        " case when n %% 3 = 0 then n %% 500 + 1 end, 'NFCE',"
        " timestamp '2026-12-01 08:00' + (n / 345) * interval '1 day' + (n %% 345) * interval '2 minutes',"
        " '3526121122233300018165001' || lpad(n::text, 9, '0') || '1' || lpad(n::text, 8, '0') || '0', n, 1,"
        " case when n %% 100 = 0 then 135 when n %% 10 = 1 then 107 when n %% 50 = 7 then 103"
        " when n %% 70 = 9 then 217 else 100 end,"
        " case when n %% 100 = 0 then '135260000' || lpad(n::text, 6, '0') end, n %% 10 = 1"
        " from generate_series(1, %d) n;"
        "insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, id_formapgto, id_venda,"
        " classificacao) select n / 345 + 1, 84, n, 'E', 30, 1, n, 'V' from generate_series(1, %d) n;"
        "insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, id_formapgto, id_venda,"
        " classificacao) select 30, 84, 20000 + n, 'E', 1, 1, n, 'V' from generate_series(1, %d) n where n %% 50 = 0;"
        "analyze venda; analyze caixaitem; analyze clientes;",
        {vendas, vendas, vendas});
}

// Beside it, in turn, its yardstick: the month's documents' own columns read plainly from the sales
// (no closings joined, no customer, no order).
void BM_ConsoleListaMes(benchmark::State& state) {
    bench::BancoBench b(SemeiaMes(10000), kLimpa);
    if (!b.Abre(state)) return;
    FiltroVendasSAT f;
    f.data_inicial = EncodeDate(2026, 12, 1);
    f.data_final = EncodeDate(2026, 12, 31);
    f.tipo_fiscal = 1;
    TQuery q(b.c), leitura(b.c);
    leitura.Preparada = true;
    // The upper bound is the day after data_final at midnight, compared with "<", so sales at any
    // hour of December 31 are inside and those of January 1 are not.
    const VariantArray parametros{84, DateOf(f.data_inicial), DateOf(f.data_final) + 1.0, std::string("NFCE")};
    // Both readings run against the same seeded rows. The queries are declared outside the
    // lambdas, so the last result of each is still open for the row counters below.
    bench::MedeComRegua(
        state, [&] { AbreVendasSAT(q, f, 84); },
        [&] {
            AbreSQL(leitura,
                    "select v.ven_001, v.emp_001, v.ven_037, v.numero_cupom, v.ven_009, v.sit_001, v.ven_024, v.cli_001,"
                    " v.ven_038, v.ven_034, v.tipofiscal, v.nfce_contingencia, v.nfce_contingencia_enviada, v.ven_036,"
                    " v.ven_039, v.ven_041 from venda v where v.emp_001 = :emp and v.ven_038 is not null"
                    " and v.ven_037 >= :data1 and v.ven_037 < :data2 and v.tipofiscal = :tipo",
                    parametros);
        });
    state.counters["linhas"] = q.RecordCount();
    // Every seeded sale has a key, the type NFCE and a December date, so the yardstick should
    // count 10,000 rows; another number means the seed or the filter changed.
    state.counters["linhas_regua"] = leitura.RecordCount();
}
// UseManualTime makes the report use the times handed to the state by the measuring helper, not
// the clock around the whole loop, which would mix the list with its yardstick.
BENCHMARK(BM_ConsoleListaMes)->UseManualTime()->Unit(benchmark::kMillisecond);

// The check digit of a key's first 43 digits (modulo 11, weights 2 to 9 from the right).
char DigitoChave(const std::string& k) {
    // Expects digits only, since each character is turned into a number by subtracting '0'. For a
    // short text such as "12" the sum is 2*2 + 1*3 = 7 and the digit is 11 - 7 = 4.
    int soma = 0, peso = 2;
    for (int i = int(k.size()) - 1; i >= 0; --i) {
        soma += (k[size_t(i)] - '0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    // Remainders 0 and 1 would give 11 and 10, which do not fit in one digit, so both become 0;
    // remainder 2 gives 9.
    const int d = 11 - soma % 11;
    return char('0' + (d >= 10 ? 0 : d));
}

// Only the export is timed. The setup authorises sale 1 once and clones its XML into sales 2 to
// 1,000, which avoids a thousand authorisations before the loop.
void BM_ExportacaoMilNFCe(benchmark::State& state) {
    bench::BancoBench b(kEmpresa, kLimpa);
    if (!b.Abre(state)) return;
    test::AmbienteNFCe amb;
    ProjetoAtual().iEmp = 84;
    RegistraTelasFinance();
    // One document authorised at the loopback authority, copied under 1,000 keys of the month.
    ExecutaSQL("insert into venda (ven_001, emp_001, ven_029, ven_024, sit_001, numero_cupom) values (1, 84, 1, 'B', 1, 1);"
               "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005)"
               " values (84, 1, 1, 1, 1, 25, 25);"
               "insert into encerravenda (enc_001, emp_001, ven_001, enc_003, enc_006, enc_007) values (1, 84, 1, 25, 0, 0);"
               "insert into encerravendaitem (emp_001, enc_001, ite_001, ite_003, id_formapgto) values (84, 1, 1, 25, 1)");
    GerarNFCe g(amb.cfg);
    try {
        // A refusal, reported by a false return, is turned into an exception so that it ends in
        // the same handler as a failure raised inside Autorizar, and the bench is skipped with its
        // message.
        if (!g.Autorizar(1, 84, opNfceNormal)) throw Exception(g.mensagem);
    } catch (const Exception& e) {
        state.SkipWithError(e.Message().c_str());
        return;
    }
    const std::string chave = g.Chave;
    const std::string xml = g.xml;
    for (int n = 2; n <= 1000; ++n) {
        // The access key holds state, year and month, CNPJ, model and series in its first 25
        // digits, then the 9-digit number, then 9 digits of emission type and code. Only the
        // number changes: n = 7 writes 000000007. That makes 43 digits, and the check digit must
        // be computed again because the number is part of its sum.
        std::string k = chave.substr(0, 25) + Format("%.9d", {n}) + chave.substr(34, 9);
        k += DigitoChave(k);
        std::string copia = xml;
        // Old and new key both have 44 characters, so the text keeps its length and the search can
        // resume right after the replaced key.
        for (size_t p = copia.find(chave); p != std::string::npos; p = copia.find(chave, p + 44)) copia.replace(p, 44, k);
        // Clones get a sale row only; items and closing exist just for sale 1. Every fiftieth one
        // is cancelled, 20 in all, and carries a cancellation protocol. At 30 minutes apart, sale
        // 1,000 lands 500 hours after the start, on December 22, still inside the exported month.
        ExecutaSQLParametros(
            "insert into venda (ven_001, emp_001, ven_029, ven_024, sit_001, numero_cupom, ven_009, tipofiscal, ven_037,"
            " ven_038, ven_041, xml, ven_034) values (:n, 84, :n2, 'B', :sit, :n3, 25, 'NFCE',"
            " timestamp '2026-12-01 08:00' + :n4 * interval '30 minutes', :k, 100, :xml, :canc)",
            {n, n, n % 50 == 0 ? 2 : 1, n, n, k, copia, n % 50 == 0 ? Variant(std::string("135260000000001")) : Variant(Null)});
    }
    // Whatever date the authorisation stored, sale 1 is moved into the exported month, ahead of
    // sale 2 at 09:00.
    ExecutaSQL("update venda set ven_037 = timestamp '2026-12-01 07:00' where emp_001 = 84 and ven_001 = 1");
    for (auto _ : state) {
        // Output of the previous round is removed with the clock stopped, so that each round
        // writes its files from nothing. On the first round the folders may be absent, which
        // remove_all accepts.
        state.PauseTiming();
        std::filesystem::remove_all(amb.pasta.File("NFCe/NFCeVenda"));
        std::filesystem::remove_all(amb.pasta.File("NFCe/NFCeCancelamento"));
        std::filesystem::remove_all(amb.pasta.File("pdf"));
        state.ResumeTiming();
        const ArquivosEnvioCFe a = ArquivosDoEnvio("NFCE", 2026, 12);
        // The folders must exist before the reports and the XML are written, and the zipping comes
        // last because it packs what those steps leave behind.
        std::filesystem::create_directories(a.pasta_emitidos);
        std::filesystem::create_directories(a.pasta_cancelados);
        GeraRelatorioCFe(a.relatorio_emitidos, EncodeDate(2026, 12, 1), EncodeDate(2026, 12, 31), "NFCE", true,
                         a.pdf_emitidos, "0");
        GeraRelatorioCFe(a.relatorio_cancelados, EncodeDate(2026, 12, 1), EncodeDate(2026, 12, 31), "NFCE", true,
                         a.pdf_cancelados, "0");
        const int escritos = ExportaXMLDoMes("NFCE", 2026, 12, a, 84);
        // Failure comes back as a text; an empty one means the archives were made.
        const std::string erro = CompactaArquivosEnvio(a);
        if (!erro.empty()) state.SkipWithError(erro.c_str());
        state.counters["documentos"] = escritos;
    }
    // The current project outlives this function, so company 84 is taken out of it before another
    // bench runs.
    ProjetoAtual() = Projeto{};
}
BENCHMARK(BM_ExportacaoMilNFCe)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
