/*
 * Constructing AmbienteNFe fills a folder with the files the NF-e code needs and writes their
 * paths into the configuration store, so it has to exist before the code under test reads its
 * settings and to outlive the use of those files. The database half is separate: SementeNFe and
 * LimpaSementeNFe only build SQL text, which the caller runs. The company's CNPJ is spelled out
 * both in the certificate's subject and in the seeded row of empresas, and the two must change
 * together.
 */
#pragma once
// The NF-e tests' workstation: a temporary program folder with its installation file and
// configuration store, the PL_009_V4 schemas as "Schemas", the company certificate of the test
// PKI as an A1 file, the loopback authority (its endpoint table as the workstation's, its CA
// trusted), homologation in SP; and the rows of a company of SP with its city, customers, a
// carrier and products with their fiscal codes.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/Clock.h"
#include "base/Installation.h"
#include "base/SettingsStore.h"
#include "base/Text.h"
#include "fiscal/transport/component/TabelaServicos.h"
#include "invoices/uGeradorNFe.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "support/SefazTestServer.h"
#include "support/TempFolder.h"
#include "support/TestPki.h"

namespace vantre::test {

// Obtained on the first call and kept for the whole process, so the file each AmbienteNFe writes
// and the password it stores come from the same certificate; the returned reference stays valid
// until the program ends.
inline const TestPkcs12& EmpresaNFe() {
    static const TestPkcs12 p = TestPki::Instance().Empresa("COMERCIO NFE LTDA:11222333000181", "senha-a1");
    return p;
}

// The settings hold absolute ties to the members: paths inside pasta and the service table
// redirected by sefaz. Keep the object alive as long as a generator configured from it is in use.
struct AmbienteNFe {
    TempFolder pasta;
    SefazTestServer sefaz;
    std::string cfg;

    AmbienteNFe() {
        Installation::Create();
        // The store must be created before the GravaTextoXML and GravaNumeroXML calls below, which
        // all write into cfg.
        cfg = ArquivoConfiguracao();
        CriaArquivoConfiguracao(cfg, "1");
        std::filesystem::create_directories(pasta.File("NFe"));
        // A link spares copying the schemas for each environment. The call throws when "Schemas"
        // already exists, so the folder has to start without one.
        std::filesystem::create_directory_symlink(SefazTestServer::PastaSchemas(), pasta.File("Schemas"));
        pasta.Write("cert/empresa.pfx", EmpresaNFe().Aes);
        std::string tabela;
        // Starts from the program's own service table and lets the server redirect its lines, so
        // the code under test looks its services up in a table of the real layout. The lines come
        // back without their ends, hence the newline added to each.
        for (const std::string& l : sefaz.RedirecionarTabela(LinhasDoTexto(LerRecursoDoPrograma("DAZaNFeServicos"))))
            tabela += l + "\n";
        pasta.Write("conf/servicos.ini", tabela);
        GravaTextoXML("EDNFCEARQUIVOSERVICOS", pasta.File("conf/servicos.ini"), cfg);
        GravaTextoXML("EDNFCEARQUIVOCA", TestPki::Instance().CaPemFile(), cfg);
        GravaTextoXML("EDNFCECAMINHOCERTIFICADO", pasta.File("cert/empresa.pfx"), cfg);
        GravaTextoXML("EDNFCESENHACERTIFICADO", EmpresaNFe().Senha, cfg);
        GravaTextoXML("CBNFCEUF", "SP", cfg);
        GravaNumeroXML("RGNFCETIPOAMB", 1, cfg);
        GravaNumeroXML("CBNFCEVERSAODF", 3, cfg);
        GravaTextoXML("EDNFCETIMEOUT", "5000", cfg);
    }
};

// The workstation's time zone as in São Paulo, whatever the machine's.
inline void FusoDeSaoPaulo(TGerarNFe& g) {
    g.Componente().Configuracoes().WebServices().TimeZoneConf.SetModoDeteccao(tzManual);
    g.Componente().Configuracoes().WebServices().TimeZoneConf.SetTimeZoneStr("-03:00");
}

// The file's bytes ("" when missing).
inline std::string LerArquivo(const std::string& caminho) {
    std::ifstream in(caminho, std::ios::binary);
    std::ostringstream ss;
    // A file that cannot be opened yields no characters, so ss stays empty; a missing file and an
    // empty one look the same to the caller. Binary mode keeps CR LF pairs as they are on disk.
    ss << in.rdbuf();
    return ss.str();
}


// Removes the rows SementeNFe writes for company `emp`.
inline std::string LimpaSementeNFe(int emp) {
    // Rows that refer to others go first: stock before materiais, materiais before unidades.
    // movimentoestoque is cleared too, though the seed puts nothing there. The states, cities,
    // rates and CFOP rows are not tied to a company and stay, as do the values the seed sets in
    // empresas.
    return StringReplaceAll(
        "delete from movimentoestoque where id_empresa={EMP};"
        " delete from setor_estoque_material where id_empresa={EMP};"
        " delete from materiais where emp_001={EMP}; delete from unidades where emp_001={EMP};"
        " delete from clientes where emp_001={EMP}; delete from fornecedor where id_empresa={EMP};",
        "{EMP}", std::to_string(emp));
}

// The rows of company `emp` (which must exist) the NF-e tests and benchmarks build on.
inline std::string SementeNFe(int emp) {
    // The tables shared between companies use "on conflict do nothing", so seeding a second
    // company works and a row already there keeps its values. The company is only updated: if
    // {EMP} does not exist, that statement changes no row. Some rows are incomplete on purpose of
    // the cases they serve: product 4 has origin code 12 and no stock row, customer 3 has no
    // address. Products 1 to 3 start with 100 in sector 1.
    const std::string sql =
        "insert into estados (est_001, est_002, est_003) values (9135, 'São Paulo', 'SP'),"
        " (9133, 'Rio de Janeiro', 'RJ'), (9129, 'Bahia', 'BA') on conflict do nothing;"
        "insert into cidades (cid_001, cid_002, cid_003, est_001) values (91001, 'São Paulo', '3550308', 9135),"
        " (91002, 'Rio de Janeiro', '3304557', 9133), (91003, 'Salvador', '2927408', 9129)"
        " on conflict do nothing;"
        "update empresas set emp_002='COMERCIO NFE LTDA', emp_003='COMERCIO NFE', emp_004='11222333000181',"
        " emp_005='110042490114', emp_006='', emp_007='100', emp_008='', emp_013='1133334444',"
        " cep_002='01310-100', cep_003='Bela Vista', cep_004='Avenida Paulista', cid_001=91001, crt_codigo=3,"
        " aliqmunicipalpadrao=0, aliqestadualpadrao=18, aliqfednacionalpadrao=13.45 where emp_001={EMP};"
        "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, {EMP}, 'UNIDADE', 'UN'),"
        " (2, {EMP}, 'LITRO', 'L');"
        "insert into materiais (mat_001, emp_001, mat_003, mat_004, uni_001, ncm, orm_codigo, id_setor,"
        " nao_relevante, cnpj_fabricante, peso_partida_anp) values"
        " (1, {EMP}, 'CAIXA DE BOMBONS', '7891000100103', 1, '18069000', 0, 1, false, '', 0),"
        " (2, {EMP}, 'CAFE TORRADO 500G', '1002', 1, '09012100', 0, 1, true, '44555666000181', 0),"
        " (3, {EMP}, 'GAS LP 13KG', '1003', 1, '27111910', 0, 1, false, '', 13),"
        " (4, {EMP}, 'ORIGEM ERRADA', '1004', 1, '18069000', 12, 1, false, '', 0);"
        "insert into setor_estoque_material (id_material, id_setor, id_empresa, quantidade) values"
        " (1, 1, {EMP}, 100), (2, 1, {EMP}, 100), (3, 1, {EMP}, 100);"
        "insert into clientes (cli_001, emp_001, cli_002, cli_004, cli_005, cep_004, cli_008, cli_009, cep_003,"
        " cidade_desc, uf, cid_001, cep_002, tipo_pessoa, situacao_ie, cli_012) values"
        " (1, {EMP}, 'MERCADO CLIENTE LTDA', '99888777000100', '110042490114', 'Rua Augusta', '500', 'loja 3',"
        " 'Consolação', 'São Paulo', 'SP', 91001, '01305-000', 'J', 'C', '1155556666'),"
        " (2, {EMP}, 'MARIA CARIOCA', '12345678909', null, 'Rua do Ouvidor', '10', null, 'Centro',"
        " 'Rio de Janeiro', 'RJ', 91002, '20040-030', 'F', 'N', null),"
        " (3, {EMP}, 'SEM ENDERECO', '12345678909', null, null, null, null, null, null, null, null, null, 'F', 'N',"
        " null);"
        "insert into fornecedor (id_fornecedor, id_empresa, nome_fantasia, razao_social, cnpj, inscricao_estadual,"
        " endereco_logradouro, endereco_numero, endereco_cidade, endereco_uf, id_usuario_cadastro) values"
        " (1, {EMP}, 'TRANSPORTES RAPIDOS', 'TRANSPORTES RAPIDOS LTDA', '33444555000181', '110042490114',"
        " 'Rodovia Anhanguera', 'km 20', 'Campinas', 'SP', 1);"
        "insert into aliquotas (\"UF\", c_sp, c_rj, c_ba) values ('SP', 18, 12, 7), ('RJ', 12, 20, 12),"
        " ('BA', 12, 12, 20.5) on conflict do nothing;"
        "insert into cfop (cfop_codigo, cfop_descricao) values ('5102', 'Venda de mercadoria adquirida ou"
        " recebida de terceiros'), ('6102', 'Venda de mercadoria adquirida ou recebida de terceiros (fora do"
        " estado)'), ('6202', 'Devolução de compra para comercialização'), ('5656', 'Venda de combustível ou"
        " lubrificante adquirido de terceiros') on conflict do nothing;";
    // The removal runs ahead of the inserts in the same script, so seeding a company again does
    // not collide with its fixed ids 1, 2, 3...
    return LimpaSementeNFe(emp) + StringReplaceAll(sql, "{EMP}", std::to_string(emp));
}

}  // namespace vantre::test
