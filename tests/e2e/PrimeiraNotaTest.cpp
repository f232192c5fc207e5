// A new workstation's first fiscal documents: from an empty program folder (the installation file
// of the first start and the schemas the build installs), the company's regime and state
// registration, the certificate file and the CSC set on the settings screen through its controls,
// "Status NFC-e" answered by the loopback authority, then a counter sale closed with its NFC-e and
// one with its NF-e, both authorised in layout 4.00. The authority stopped: the closing says so and
// what follows, the console shows the document sent and its consultation fails in Portuguese. An
// older layout kept in the settings: refused before anything is sent.

#include <QComboBox>
#include <QLabel>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "AmbienteNFCe.h"
#include "EncerraVendaTeste.h"
#include "base/Clock.h"
#include "base/Installation.h"
#include "base/ProgramFolder.h"
#include "base/SettingsStore.h"
#include "devices/DAZaPosPrinterConfig.h"
#include "fiscal/emission/EmissaoFiscalVendas.h"
#include "fiscal/emission/uConsVendaSAT.h"
#include "invoices/EnvioNotaSaida.h"
#include "shell/configuracao/uConfiguracao.h"
#include "shell/forms/RadioGroup.h"
#include "ui/DataGrid.h"
#include "ui/Edits.h"

namespace vantre::test {
namespace {

class PrimeiraNota : public EncerraVendaTeste {
protected:
    void SetUp() override {
        EncerraVendaTeste::SetUp();
        // The program folder of a fresh installation.
        programa.emplace();
        Installation::Create();
        std::filesystem::create_directory_symlink(std::string(std::getenv("VANTRE_BINARY_DIR")) + "/bin/Schemas",
                                                  programa->File("Schemas"));
        // The company of the test certificate as registered, in São Paulo, without regime nor state
        // registration yet; its products' fiscal codes; a customer with the address an NF-e needs.
        Sql("delete from nfce_numeracao; delete from nota_saida_item; delete from nota_saida_duplicata;"
            " delete from nota_saida_pagamentos; delete from nota_saida_doc_referenciado; delete from nota_saida;"
            "insert into estados (est_001, est_002, est_003) values (8335, 'São Paulo', 'SP') on conflict do nothing;"
            "insert into cidades (cid_001, cid_002, cid_003, est_001) values (83001, 'São Paulo', '3550308', 8335)"
            " on conflict do nothing;"
            "insert into cfop (cfop_codigo, cfop_descricao) values ('5102', 'Venda de mercadoria adquirida ou"
            " recebida de terceiros') on conflict do nothing;"
            "update empresas set emp_002='RESTAURANTE NFCE LTDA', emp_004='11222333000181', emp_005=null,"
            " crt_codigo=null, emp_006='', emp_008='', cep_002='01310-100', cep_003='Bela Vista',"
            " cep_004='Avenida Paulista', emp_007='100', emp_013='1133334444', cid_001=83001, serie_nfce=1,"
            " numero_nfce=0, serie_nfe=1, numero_nfe=0, aliqmunicipalpadrao=0, aliqestadualpadrao=0,"
            " aliqfednacionalpadrao=0 where emp_001=1;"
            "update clientes set cep_004='Rua Augusta', cli_008='500', cep_002='01305-000', cep_003='Consolação',"
            " cidade_desc='São Paulo', uf='SP', cid_001=83001, tipo_pessoa='F', situacao_ie='N'"
            " where emp_001=1 and cli_001=2;"
            "update materiais set ncm='21069090', cest='', cfop_consumidor='5102', orm_codigo=0, cst_consumidor=0,"
            " cso_codigo=102, icms=18, redbasecalcicms=0, pis_codigo_saida=1, pis=1.65, cof_codigo_saida=1,"
            " cofins=7.6, nao_relevante=false, cnpj_fabricante='', peso_partida_anp=0 where emp_001=1;"
            "insert into setor_estoque_material (id_material, id_setor, id_empresa, quantidade) values"
            " (1, 1, 1, 50), (2, 1, 1, 50), (6, 1, 1, 50);"
            "update usuarios set b_acesso_configuracao=true where usu_001=2");
        // The loopback authority: its endpoint table and CA are the installation's own files.
        sefaz.emplace();
        std::string tabela;
        for (const std::string& l : sefaz->RedirecionarTabela(LinhasDoTexto(LerRecursoDoPrograma("DAZaNFeServicos"))))
            tabela += l + "\n";
        programa->Write("conf/servicos.ini", tabela);
        programa->Write("cert/empresa.pfx", EmpresaNFCe().Aes);
        CriaArquivoConfiguracao(ArquivoConfiguracao(), "1");
        GravaTextoXML("EDNFCEARQUIVOSERVICOS", programa->File("conf/servicos.ini"), ArquivoConfiguracao());
        GravaTextoXML("EDNFCEARQUIVOCA", TestPki::Instance().CaPemFile(), ArquivoConfiguracao());
        // The receipt printer of the NFC-e: ESC/POS into a file.
        const std::string imp = ArquivoConfigImpressoraPOS("NFCE");
        CriaConfigImpressoraPOS(imp);
        GravaNumeroXML("MODELO", int(ppEscPosEpson), imp);
        GravaTextoXML("PORTA", programa->File("nfce.prn"), imp);
        GravaNumeroXML("COLUNAS", 48, imp);
        emissao.emplace();
        DefineEmissaoFiscal(&*emissao);
        InstalaEmissorNFe();
    }
    void TearDown() override {
        DefineEmissaoFiscal(nullptr);
        RegistraEmissorNFe(nullptr);
        Sql("delete from nfce_numeracao; delete from nota_saida_item; delete from nota_saida_duplicata;"
            " delete from nota_saida_pagamentos; delete from nota_saida");
        emissao.reset();
        sefaz.reset();
        programa.reset();
        ProgramFolder::Set(pasta.Path());
        EncerraVendaTeste::TearDown();
    }

    // The settings screen as a new user fills it: the company's regime and state registration, the
    // certificate file and its password, the CSC, homologation, the receipt on the receipt printer;
    // "Status NFC-e" (its answer returned) and the confirmation.
    std::string ConfiguraPelaTela() {
        Supervisor("gerente", "g2");
        auto tela = std::make_unique<TfrmConfiguracao>(nullptr, -1);
        tela->FormShow();
        EXPECT_EQ(tela->Texto("CBNFCEUF"), "SP");
        EXPECT_EQ(tela->Texto("CBNFCEVERSAODF"), "ve400");
        tela->DefineCampoEmpresa("crt_codigo", 1);
        tela->DefineCampoEmpresa("emp_005", std::string("110042490114"));
        tela->Marca("CKUTILIZANFE", true);
        tela->Marca("CKATIVARNFCE", true);
        tela->EscolheArquivoCertificado = [this] { return programa->File("cert/empresa.pfx"); };
        tela->DefineTexto("EDNFCESENHACERTIFICADO", EmpresaNFCe().Senha);
        tela->btNFCeSelecionarCertificadoClick();
        if (auto* l = tela->findChild<QLabel*>("lbCertificadoCNPJ")) EXPECT_EQ(l->text().toStdString(), "11222333000181");
        tela->DefineTexto("EDNFCEIDTOKEN", "000001");
        tela->DefineTexto("EDNFCETOKEN", kCscTeste);
        tela->DefineIndice("RGNFCETIPOAMB", 1);
        tela->DefineIndice("CBNFCETIPODANFE", 2);
        sefaz->StatusServico(107, "Servico em Operacao", 1);
        dialogs.Clear();
        tela->btStatusNFCeClick();
        const std::string status = dialogs.LastMessage();
        dialogs.Answer(DialogResult::Yes);
        EXPECT_TRUE(tela->btConfirmarClick()) << dialogs.LastMessage();
        return status;
    }
    int VendaNFCe(TelaEncerramentoTeste& tela) {
        const int venda = NovaVenda({{kXBurguer, 1, 20.00}, {kRefri, 2, 6.00}, {kSuco, 1, 8.50}});
        PreparaFiscal(tela, venda, "NFCE", {{kDinheiro, 50.00}});
        return venda;
    }

    std::optional<TempFolder> programa;
    std::optional<SefazTestServer> sefaz;
    std::optional<TEmissaoFiscalVendas> emissao;
};

TEST_F(PrimeiraNota, AFreshWorkstationSetOnTheSettingsScreenIssuesItsFirstNFCeAndNFe) {
    EXPECT_NE(ConfiguraPelaTela().find("Servico em Operacao"), std::string::npos) << dialogs.LastMessage();
    EXPECT_EQ(sefaz->Pedidos("consStatServ").size(), 1u);
    EXPECT_EQ(Texto("select crt_codigo || '|' || emp_005 from empresas where emp_001=1"), "1|110042490114");
    EXPECT_EQ(LerInteiroXML("CBNFCEVERSAODF", ArquivoConfiguracao(), -1), 3);

    TelaEncerramentoTeste nfce;
    const int venda = VendaNFCe(nfce);
    ASSERT_TRUE(TEncerraVenda(nfce).Executa()) << dialogs.LastMessage();
    EXPECT_EQ(DaVenda("sit_001", venda), "1");
    EXPECT_EQ(DaVenda("ven_041", venda), "100");
    const std::string chave = DaVenda("ven_038", venda);
    EXPECT_TRUE(sefaz->Autorizada(chave));
    EXPECT_NE(DaVenda("xml", venda).find("<infNFe versao=\"4.00\""), std::string::npos);

    TelaEncerramentoTeste nfe;
    const int outra = NovaVenda({{kXBurguer, 1, 20.00}, {kRefri, 2, 6.00}});
    PreparaFiscal(nfe, outra, "NFE", {{kDinheiro, 32.00}}, 2);
    ASSERT_TRUE(TEncerraVenda(nfe).Executa()) << dialogs.LastMessage();
    EXPECT_EQ(Texto("select cstat || ' ' || id_situacao from nota_saida where id_empresa=1 and id_venda=" +
                    std::to_string(outra)),
              "100 11");
    EXPECT_NE(Texto("select xml from nota_saida where id_empresa=1 and id_venda=" + std::to_string(outra))
                  .find("<infNFe versao=\"4.00\""),
              std::string::npos);
    EXPECT_EQ(sefaz->Autorizacoes(), 2);
}

TEST_F(PrimeiraNota, AnAuthorityThatDoesNotAnswerIsToldAtTheClosingAndTheConsoleShowsTheDocumentSent) {
    ConfiguraPelaTela();
    sefaz.reset();  // the authority stops answering
    TelaEncerramentoTeste tela;
    const int venda = VendaNFCe(tela);
    dialogs.Clear();
    ASSERT_TRUE(TEncerraVenda(tela).Executa()) << dialogs.LastMessage();
    EXPECT_EQ(DaVenda("sit_001", venda), "1");
    EXPECT_EQ(DaVenda("ven_041", venda), "103");
    std::string aviso;
    for (const std::string& m : dialogs.Messages())
        if (m.find("A SEFAZ não respondeu") != std::string::npos) aviso = m;
    EXPECT_NE(aviso.find("A venda foi encerrada e a NFC-e ficou como enviada"), std::string::npos) << aviso;
    EXPECT_EQ(aviso.find("Erro Interno"), std::string::npos) << aviso;

    TfrmConsVendaSAT console(nullptr);
    console.dtpDataInicial->SetDate(Clock::Now() - 1);
    console.dtpDataFinal->SetDate(Clock::Now());
    console.rgTipoFiscal->DefineValor("1");
    console.btPesquisarClick();
    ASSERT_EQ(console.qrVendasSAT->RecordCount(), 1);
    EXPECT_EQ(TextoStatusEnvio(console.qrVendasSAT->FieldByName("status_envio_sefaz").AsInteger()), "ENVIADA");
    console.cxGrid2->SetCurrentRow(0);
    std::string consulta;
    try {
        console.MConsultarClick();
    } catch (const std::exception& e) {
        consulta = e.what();
    }
    EXPECT_EQ(consulta.rfind("Error: O serviço da SEFAZ não respondeu", 0), 0u) << consulta;
}

TEST_F(PrimeiraNota, AnOlderLayoutKeptInTheSettingsIsRefusedBeforeAnythingIsSent) {
    ConfiguraPelaTela();
    GravaNumeroXML("CBNFCEVERSAODF", 0, ArquivoConfiguracao());
    const size_t pedidos = sefaz->Pedidos().size();
    TelaEncerramentoTeste tela;
    const int venda = VendaNFCe(tela);
    dialogs.Clear();
    TEncerraVenda(tela).Executa();
    bool dita = false;
    for (const std::string& m : dialogs.Messages())
        dita = dita || m.rfind("A versão do documento fiscal configurada nesta estação (2.00) não é aceita", 0) == 0;
    EXPECT_TRUE(dita) << dialogs.LastMessage();
    EXPECT_EQ(sefaz->Pedidos().size(), pedidos);
    EXPECT_EQ(DaVenda("ven_038", venda), "");
}

}  // namespace
}  // namespace vantre::test
