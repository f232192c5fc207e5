// A counter sale closed through the closing engine with an NF-e, through the installed fiscal
// emission and the invoices' issuer, against the loopback authority: the sale imported into an
// invoice, sent and authorised, its key on the sale, the stock moved once by the closing. And the
// two cuts a workstation can suffer: after the authority's answer was recorded (the closing
// confirmed again issues nothing), and after the send but before its answer was recorded (the
// closing confirmed again takes the same invoice and number and learns the authorisation from the
// authority instead of issuing a second document). And the month's export of the invoice's XML.

#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "AmbienteNFe.h"
#include "EncerraVendaTeste.h"
#include "base/Clock.h"
#include "base/Format.h"
#include "base/ProgramFolder.h"
#include "finance/TelasFinance.h"
#include "fiscal/emission/EmissaoFiscalVendas.h"
#include "fiscal/emission/uEnvioCFe.h"
#include "invoices/EnvioNotaSaida.h"
#include "shell/tools/Email.h"
#include "EmailTeste.h"

namespace vantre::test {
namespace {

class VendaBalcaoNFe : public EncerraVendaTeste {
protected:
    void SetUp() override {
        EncerraVendaTeste::SetUp();
        // The NF-e workstation: its own program folder with the certificate, the schemas and the
        // loopback authority's endpoint table.
        amb.emplace();
        // The company of the test certificate, in São Paulo, normal regime; MARIA DA SILVA with the
        // address an NF-e needs; the products' fiscal codes.
        Sql("delete from nota_saida_item; delete from nota_saida_duplicata; delete from nota_saida_pagamentos;"
            " delete from nota_saida_doc_referenciado; delete from nota_saida;"
            "insert into estados (est_001, est_002, est_003) values (8235, 'São Paulo', 'SP') on conflict do nothing;"
            "insert into cidades (cid_001, cid_002, cid_003, est_001) values (82001, 'São Paulo', '3550308', 8235)"
            " on conflict do nothing;"
            "insert into cfop (cfop_codigo, cfop_descricao) values ('5102', 'Venda de mercadoria adquirida ou"
            " recebida de terceiros') on conflict do nothing;"
            "update empresas set emp_002='LANCHONETE NFE LTDA', emp_004='11222333000181', emp_005='110042490114',"
            " emp_006='', emp_008='', cep_002='01310-100', cep_003='Bela Vista', cep_004='Avenida Paulista',"
            " emp_007='100', emp_013='1133334444', cid_001=82001, crt_codigo=3, numero_nfe=41, serie_nfe=1,"
            " aliqmunicipalpadrao=0, aliqestadualpadrao=0, aliqfednacionalpadrao=0 where emp_001=1;"
            "update clientes set cep_004='Rua Augusta', cli_008='500', cep_002='01305-000', cep_003='Consolação',"
            " cidade_desc='São Paulo', uf='SP', cid_001=82001, tipo_pessoa='F', situacao_ie='N'"
            " where emp_001=1 and cli_001=2;"
            "update materiais set ncm='21069090', cest='', cfop_consumidor='5102', orm_codigo=0, cst_consumidor=0,"
            " cso_codigo=102, icms=18, pis_codigo_saida=1, pis=1.65, cof_codigo_saida=1, cofins=7.6,"
            " nao_relevante=false, cnpj_fabricante='', peso_partida_anp=0 where emp_001=1;"
            "insert into setor_estoque_material (id_material, id_setor, id_empresa, quantidade) values"
            " (1, 1, 1, 50), (2, 1, 1, 50)");
        InstalaEmissorNFe();
        emissao.emplace(amb->cfg);
        DefineEmissaoFiscal(&*emissao);
    }
    void TearDown() override {
        DefineEmissaoFiscal(nullptr);
        RegistraEmissorNFe(nullptr);
        Sql("delete from nota_saida_item; delete from nota_saida_duplicata; delete from nota_saida_pagamentos;"
            " delete from nota_saida_doc_referenciado; delete from nota_saida");
        EncerraVendaTeste::TearDown();
        emissao.reset();
        amb.reset();
    }
    // One X-BURGUER and two cans, 32.00 paid in cash by MARIA DA SILVA, the NF-e chosen.
    int Venda(TelaEncerramentoTeste& tela) {
        const int venda = NovaVenda({{kXBurguer, 1, 20.00}, {kRefri, 2, 6.00}});
        PreparaFiscal(tela, venda, "NFE", {{kDinheiro, 32.00}}, 2);
        return venda;
    }
    std::string DaNota(const std::string& colunas, int venda) {
        return Texto("select " + colunas + " from nota_saida where id_empresa=1 and id_venda=" + std::to_string(venda));
    }
    // Runs the closing in a workstation of its own (a process with its own connection) that is cut
    // off when `corte` says so; false when it ended otherwise.
    template <class Corte>
    bool ClosingCortado(TelaEncerramentoTeste& tela, Corte corte) {
        const pid_t pid = EstacaoFilha([&] {
            corte.NoFilho();
            TEncerraVenda(tela).Executa();
        });
        if (pid < 0) return false;
        return corte.NoPai(pid);
    }
    // The stock moves of the sale's products and what is left of them.
    std::string Estoque() {
        return Texto("select count(*) || ' ' || (select string_agg(id_material || ':' || quantidade::int, ' ' order by"
                     " id_material) from setor_estoque_material where id_empresa=1) from movimentoestoque"
                     " where id_empresa=1");
    }
    std::optional<AmbienteNFe> amb;
    std::optional<TEmissaoFiscalVendas> emissao;
};

TEST_F(VendaBalcaoNFe, ACounterSaleClosesWithItsAuthorisedNFe) {
    TelaEncerramentoTeste tela;
    const int venda = Venda(tela);
    ASSERT_TRUE(TEncerraVenda(tela).Executa()) << dialogs.LastMessage();
    EXPECT_EQ(DaVenda("sit_001", venda), "1");
    EXPECT_EQ(DaVenda("tipofiscal", venda), "NFE");
    const std::string chave = DaVenda("ven_038", venda);
    ASSERT_EQ(chave.size(), 44u);
    EXPECT_EQ(DaNota("numero || ' ' || id_situacao || ' ' || cstat || ' ' || valor_total || ' ' || chave_autorizacao",
                     venda),
              "42 11 100 32.00 " + chave);
    EXPECT_EQ(Inteiro("select numero_nfe from empresas where emp_001=1"), 42);
    EXPECT_TRUE(amb->sefaz.Autorizada(chave));
    EXPECT_EQ(amb->sefaz.Autorizacoes(), 1);
    // The closing moved the stock of each line; the invoice did not move it again.
    EXPECT_EQ(Estoque(), "2 1:49 2:48");
    EXPECT_EQ(DaNota("baixou_estoque::text", venda), "false");
}

TEST_F(VendaBalcaoNFe, TheMonthlyExportSendsTheAuthorisedInvoicesXmlInItsArchive) {
    TelaEncerramentoTeste tela;
    const int venda = Venda(tela);
    ASSERT_TRUE(TEncerraVenda(tela).Executa()) << dialogs.LastMessage();
    const std::string chave = DaVenda("ven_038", venda);
    RegistraTelasFinance();
    const DateParts hoje = DecodeDateTime(Clock::Now());
    const ArquivosEnvioCFe a = ArquivosDoEnvio("NFE", hoje.Year, hoje.Month);
    // The component's own copies are gone: the export writes the invoice from its row.
    std::filesystem::remove_all(a.pasta_emitidos);
    SmtpTestServer smtp(SmtpTestServer::Modo::Smtps, "caixa@vantre.test", "segredo");
    ContaEmailTeste(smtp);
    TfrmEnvioCFe t(nullptr);
    t.cbAno->setCurrentText(QString::number(hoje.Year));
    t.cbMes->setCurrentIndex(hoje.Month - 1);
    t.cbTipoFiscal->setCurrentText("NFE");
    t.edDestinatario->setText("contador@example.com");
    ASSERT_TRUE(t.btEnviarClick()) << dialogs.LastMessage();
    EXPECT_EQ(a.pasta_emitidos, ProgramFolder::File(Format("NFe/NFeVenda/%d%.2d/", {hoje.Year, hoje.Month})));
    int erro = 0;
    zip_t* z = zip_open(a.zip_emitidos.c_str(), ZIP_RDONLY, &erro);
    ASSERT_TRUE(z) << erro;
    ASSERT_EQ(zip_get_num_entries(z, 0), 1);
    EXPECT_EQ(std::string(zip_get_name(z, 0, 0)), chave + "-nfe.xml");
    zip_close(z);
    ASSERT_EQ(smtp.Messages().size(), 1u);
    const std::string& d = smtp.Messages()[0].Data;
    const std::string sufixo = Format("_%.2d_%d", {hoje.Month, hoje.Year});
    const size_t zip = d.find("filename=\"Enviados" + sufixo + ".zip\"");
    const size_t pdf = d.find("filename=\"NFeVenda" + sufixo + ".pdf\"");
    ASSERT_NE(zip, std::string::npos);
    ASSERT_NE(pdf, std::string::npos);
    EXPECT_LT(zip, pdf);
    EXPECT_EQ(d.find("Cancelados" + sufixo + ".zip"), std::string::npos);
}

TEST_F(VendaBalcaoNFe, AClosingCutAfterItsNFeWasAuthorisedEndsOnceWithOneInvoice) {
    TelaEncerramentoTeste tela;
    const int venda = Venda(tela);
    struct AposAutorizar {
        void NoFilho() {
            TEncerraVenda::PontoTeste = [](int passo) {
                if (passo == 165) _exit(42);
            };
        }
        bool NoPai(pid_t pid) {
            int st = 0;
            waitpid(pid, &st, 0);
            return WIFEXITED(st) && WEXITSTATUS(st) == 42;
        }
    };
    ASSERT_TRUE(ClosingCortado(tela, AposAutorizar{}));
    ASSERT_EQ(amb->sefaz.Autorizacoes(), 1);
    EXPECT_EQ(DaNota("id_situacao::text", venda), "11");

    // The cashier confirms again (the screen as it stood).
    ASSERT_TRUE(TEncerraVenda(tela).Executa()) << dialogs.LastMessage();
    EXPECT_EQ(amb->sefaz.Autorizacoes(), 1);
    EXPECT_EQ(amb->sefaz.Pedidos("enviNFe").size(), 1u);
    EXPECT_EQ(DaVenda("sit_001", venda), "1");
    EXPECT_EQ(Inteiro("select count(*) from nota_saida where id_empresa=1 and id_venda=" + std::to_string(venda)), 1);
    EXPECT_EQ(Inteiro("select count(*) from encerravenda where emp_001=1 and ven_001=" + std::to_string(venda)), 1);
    EXPECT_EQ(Estoque(), "2 1:49 2:48");
}

TEST_F(VendaBalcaoNFe, AClosingCutAfterTheSendFindsItsAuthorisationInsteadOfIssuingAgain) {
    TelaEncerramentoTeste tela;
    const int venda = Venda(tela);
    // The authority authorises the first note and holds its answer; the workstation dies meanwhile.
    amb->sefaz.Falha("enviNFe", {SefazFalha::AutorizarEPerder, false, 3000});
    struct DepoisDoEnvio {
        SefazTestServer* sefaz;
        void NoFilho() {}
        bool NoPai(pid_t pid) {
            const auto fim = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (sefaz->Autorizacoes() == 0 && std::chrono::steady_clock::now() < fim)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            const bool autorizada = sefaz->Autorizacoes() == 1;
            kill(pid, SIGKILL);
            int st = 0;
            waitpid(pid, &st, 0);
            return autorizada && WIFSIGNALED(st);
        }
    };
    ASSERT_TRUE(ClosingCortado(tela, DepoisDoEnvio{&amb->sefaz}));
    // Nothing of the answer was recorded: the invoice is still the one typed, the sale open.
    EXPECT_EQ(DaNota("numero || ' ' || id_situacao", venda), "42 0");
    EXPECT_NE(DaVenda("sit_001", venda), "1");

    ASSERT_TRUE(TEncerraVenda(tela).Executa()) << dialogs.LastMessage();
    // The same invoice and number; the authority answered that it holds the number under the first
    // key, which was consulted and taken: one document at the authority.
    EXPECT_EQ(amb->sefaz.Autorizacoes(), 1);
    EXPECT_FALSE(amb->sefaz.Pedidos("consSitNFe").empty());
    EXPECT_EQ(Inteiro("select count(*) from nota_saida where id_empresa=1 and id_venda=" + std::to_string(venda)), 1);
    EXPECT_EQ(Inteiro("select numero_nfe from empresas where emp_001=1"), 42);
    const std::string chave = DaVenda("ven_038", venda);
    EXPECT_TRUE(amb->sefaz.Autorizada(chave));
    EXPECT_EQ(DaNota("numero || ' ' || id_situacao || ' ' || chave_autorizacao", venda), "42 11 " + chave);
    EXPECT_EQ(DaVenda("sit_001", venda), "1");
    EXPECT_EQ(Inteiro("select count(*) from encerravenda where emp_001=1 and ven_001=" + std::to_string(venda)), 1);
    EXPECT_EQ(Estoque(), "2 1:49 2:48");
}

TEST_F(VendaBalcaoNFe, TwoWorkstationsClosingAtOnceIssueTwoNumbers) {
    TelaEncerramentoTeste telas[2];
    const int vendas[2] = {Venda(telas[0]), Venda(telas[1])};
    const auto resultados = Estacoes(2, [&](int e) {
        return TEncerraVenda(telas[e]).Executa() ? std::string("ok") : "recusou: " + dialogs.LastMessage();
    });
    EXPECT_EQ(resultados, (std::vector<std::string>{"ok", "ok"}));
    EXPECT_EQ(Texto("select string_agg(numero || ' ' || id_situacao, ', ' order by numero) from nota_saida"
                    " where id_empresa=1 and id_venda in (" + std::to_string(vendas[0]) + ", " +
                    std::to_string(vendas[1]) + ")"),
              "42 11, 43 11");
    EXPECT_EQ(Inteiro("select numero_nfe from empresas where emp_001=1"), 43);
    EXPECT_EQ(amb->sefaz.Autorizacoes(), 2);
    EXPECT_EQ(Estoque(), "4 1:48 2:46");
}

TEST_F(VendaBalcaoNFe, ACustomerWithoutAnAddressStopsTheClosingUntilTheRegisterIsCompleted) {
    Sql("update clientes set cep_003=null where emp_001=1 and cli_001=2");
    TelaEncerramentoTeste tela;
    const int venda = Venda(tela);
    bool encerrou = true;
    try {
        encerrou = TEncerraVenda(tela).Executa();
    } catch (const EAbort&) {
        encerrou = false;
    }
    EXPECT_FALSE(encerrou);
    EXPECT_EQ(dialogs.Messages(), (std::vector<std::string>{"VERIFIQUE OS DADOS ABAIXO NO CADASTRO DO CLIENTE\rBAIRRO\r"}));
    EXPECT_EQ(amb->sefaz.Pedidos("enviNFe").size(), 0u);
    EXPECT_NE(DaVenda("sit_001", venda), "1");
    EXPECT_EQ(Inteiro("select count(*) from encerravenda where emp_001=1 and ven_001=" + std::to_string(venda)), 0);
    EXPECT_EQ(Estoque(), "0 1:50 2:50");

    // The register completed, the same invoice goes out.
    Sql("update clientes set cep_003='Consolação' where emp_001=1 and cli_001=2");
    ASSERT_TRUE(TEncerraVenda(tela).Executa()) << dialogs.LastMessage();
    EXPECT_EQ(Inteiro("select count(*) from nota_saida where id_empresa=1 and id_venda=" + std::to_string(venda)), 1);
    EXPECT_EQ(DaNota("numero || ' ' || id_situacao", venda), "42 11");
    EXPECT_EQ(amb->sefaz.Autorizacoes(), 1);
    EXPECT_EQ(Estoque(), "2 1:49 2:48");
}

TEST_F(VendaBalcaoNFe, AnAnswerLostPastTheTimeOutLeavesTheSaleOpenAndTheNextConfirmationConsults) {
    TelaEncerramentoTeste tela;
    const int venda = Venda(tela);
    GravaTextoXML("EDNFCETIMEOUT", "1500", amb->cfg);
    amb->sefaz.Falha("enviNFe", {SefazFalha::AutorizarEPerder, false, 2500});
    EXPECT_FALSE(TEncerraVenda(tela).Executa());
    EXPECT_EQ(dialogs.LastMessage(), "A NF-e 42 desta venda foi enviada e aguarda o retorno da SEFAZ. Confirme o "
                                     "encerramento de novo para consultá-la.");
    // Sent, its result pending: the cashier is told, the closing is undone and the screen stays for
    // another try.
    EXPECT_EQ(DaNota("numero || ' ' || id_situacao || ' ' || cstat", venda), "42 12 103");
    EXPECT_NE(DaVenda("sit_001", venda), "1");
    EXPECT_EQ(Inteiro("select count(*) from encerravenda where emp_001=1 and ven_001=" + std::to_string(venda)), 0);
    EXPECT_EQ(Estoque(), "0 1:50 2:50");

    ASSERT_TRUE(TEncerraVenda(tela).Executa()) << dialogs.LastMessage();
    EXPECT_EQ(amb->sefaz.Pedidos("enviNFe").size(), 1u);
    EXPECT_EQ(amb->sefaz.Autorizacoes(), 1);
    EXPECT_EQ(DaNota("numero || ' ' || id_situacao", venda), "42 11");
    EXPECT_EQ(DaVenda("sit_001", venda), "1");
    EXPECT_EQ(Estoque(), "2 1:49 2:48");
}

}  // namespace
}  // namespace vantre::test
