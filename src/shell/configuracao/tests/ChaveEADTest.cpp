// The signature key of the fiscal files on the fiscal-printer page: a PEM file chosen with a file
// box, what the page says while it is missing or cannot be used, and the key never stored, logged
// or shown; and Bematech's maker-library files made on the page's printer, the company register's
// data and the keys taken from that key file reaching the library (the stand-in "Bemafi32.so").
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QTabWidget>

#include <filesystem>
#include <string>
#include <vector>

#include "ConfiguracaoTeste.h"
#include "base/FileUtils.h"
#include "base/Text.h"
#include "ecf/componente/DAZaECF.h"
#include "ecf/drivers/DAZaECFDrivers.h"
#include "shell/configuracao/ChavesECF.h"
#include "shell/configuracao/ComponentesConfiguracao.h"
#include "shell/configuracao/EstabelecimentoECF.h"
#include "support/CaminhosTeste.h"
#include "support/TestPki.h"
#include "support/ecf/AssinaturaEADTeste.h"
#include "support/ecf/Bemafi32Teste.h"
#include "ui/tests/Artefato.h"

using namespace vantre;
using namespace vantre::test;

namespace {

class ChaveEAD : public ConfiguracaoTeste {
protected:
    std::string Situacao(TfrmConfiguracao& t) const { return t.lbECFChaveEAD->text().toStdString(); }
};

TEST_F(ChaveEAD, ThePageSaysWhatTheKeyLacksUntilAKeyFileIsChosen) {
    auto tela = Abre();
    // Shown as the operator finds the page, the setting's line in view; saved as an artefact.
    tela->show();
    tela->pcPrincipal->setCurrentIndex(int(Pagina::ECF));
    tela->Marca("CKUTILIZAECF", true);
    QApplication::processEvents();
    for (QWidget* w = tela->lbECFChaveEAD; w; w = w->parentWidget())
        if (auto* rolagem = qobject_cast<QScrollArea*>(w)) rolagem->ensureWidgetVisible(tela->lbECFChaveEAD);
    EXPECT_TRUE(SalvaArtefato(*tela, "configuracao", "configuracao_ecf_chave_ead"));
    tela->hide();
    const std::string rotulo = std::string("\"") + kRotuloChaveEAD + "\"";
    // None yet: what is missing and where to give it.
    EXPECT_EQ(Situacao(*tela),
              "A chave privada da assinatura dos arquivos fiscais (EAD) não foi informada: escolha o arquivo PEM da "
              "chave em " + rotulo + ", na página ECF das configurações desta estação.");

    pasta.Write("texto.pem", "isto não é uma chave\n");
    pasta.Write("vazio.pem", "");
    struct Caso {
        std::string arquivo, motivo;
    };
    for (const Caso& c : {Caso{pasta.File("nao-existe.pem"), "Não foi possível ler o arquivo da chave privada \"" +
                                                                   pasta.File("nao-existe.pem") +
                                                                   "\": No such file or directory"},
                          Caso{pasta.File("vazio.pem"), "o arquivo está vazio"},
                          Caso{pasta.File("texto.pem"),
                               "o arquivo não contém uma chave privada RSA em formato PEM (sem senha)"},
                          Caso{pasta.Path(), "não é um arquivo"}}) {
        SCOPED_TRACE(c.arquivo);
        tela->EscolheArquivoChaveEAD = [&] { return c.arquivo; };
        tela->btECFChaveEADClick();
        EXPECT_EQ(tela->Texto("EDECFCHAVEEAD"), c.arquivo);
        const std::string s = Situacao(*tela);
        EXPECT_EQ(s.rfind("A chave privada da assinatura dos arquivos fiscais (EAD) informada em " + rotulo +
                              " (página ECF das configurações) não pode ser usada: ",
                          0),
                  0u)
            << s;
        EXPECT_NE(s.find(c.motivo), std::string::npos) << s;
    }

    const std::string chave = TestPki::Instance().ServerKeyPemFile();
    tela->EscolheArquivoChaveEAD = [&] { return chave; };
    tela->btECFChaveEADClick();
    EXPECT_EQ(Situacao(*tela),
              "Os arquivos do Menu Fiscal (LMFC, LMFS, Cotepe 17/04, Arq.MF) são assinados com a chave deste arquivo.");
    // A cancelled box keeps the file.
    tela->EscolheArquivoChaveEAD = [] { return std::string(); };
    tela->btECFChaveEADClick();
    EXPECT_EQ(tela->Texto("EDECFCHAVEEAD"), chave);

    // The setting keeps the file's path, never the key.
    ASSERT_TRUE(Confirma(*tela));
    EXPECT_EQ(LerTextoXML("EDECFCHAVEEAD", Cfg(), ""), chave);
    const std::string pem = LerBytesArquivo(chave);
    const std::string corpo = pem.substr(pem.find('\n') + 1, 40);
    EXPECT_EQ(LerBytesArquivo(Cfg()).find(corpo), std::string::npos);
    EXPECT_EQ(LeChavesECF(Cfg()).chaveEAD, chave);
}

// The company register's data and the keys of the key file reach the maker's library, on the
// page's printer as the page prepares it (keys, key handler, company) and on the workstation's as
// the fiscal menu prepares it.
class ArquivosBematech : public ConfiguracaoTeste {
protected:
    void SetUp() override {
        ConfiguracaoTeste::SetUp();
        RegistraDriversECF();
        Sql("insert into paises (pai_001, pai_002) values (901, 'Brasil') on conflict do nothing;"
            "insert into estados (est_001, est_002, est_003, pai_001) values (901, 'São Paulo', 'SP', 901) "
            "on conflict do nothing;"
            "insert into cidades (cid_001, cid_002, cid_003, est_001) values (901, 'Marília', '3529005', 901) "
            "on conflict do nothing;"
            "update empresas set emp_002 = 'BAR DO ZÉ LTDA', emp_005 = '123.456.789.110', emp_006 = '98765', "
            "cep_004 = 'RUA DAS FLORES', emp_007 = '10', emp_008 = 'SALA 2', cep_003 = 'CENTRO', cid_001 = 901, "
            "cep_002 = '17500-000', emp_013 = '(14) 3333-4444', celular = '(14) 99999-0000' where emp_001 = 1");
        ProjetoAtual().sUsuario = "ANA GERENTE";
        ASSERT_TRUE(lib.Carregada()) << lib.Erro();
    }
    void TearDown() override {
        Sql("update empresas set cid_001 = null; delete from cidades where cid_001 = 901;"
            "delete from estados where est_001 = 901; delete from paises where pai_001 = 901");
        ConfiguracaoTeste::TearDown();
    }
    // The calls of the files (the port's opening and closing apart).
    std::vector<std::string> Chamadas() {
        std::vector<std::string> r;
        for (const std::string& c : lib.Chamadas())
            if (c.find("Sintegra") != std::string::npos || c.find("Sped") != std::string::npos ||
                c.find("EspelhoMFD") != std::string::npos)
                r.push_back(c);
        return r;
    }
    // The three files by the driver of `ecf` (the library in the test's folder). The component
    // makes them only on a printer that answered as one with a tape memory (the driver tests' part);
    // its driver asks it for the company and the key.
    void Gera(TDAZaECF& ecf) {
        TDAZaECFClass& d = ecf.ECF();
        d.SetPathDLL(pasta.Path());
        d.ArquivoMFD_DLL(EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 31), pasta.File("sintegra.txt"), {}, finSintegra);
        d.ArquivoMFD_DLL(EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 31), pasta.File("sped.txt"), {}, finSPED);
        d.EspelhoMFD_DLL(EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 2), pasta.File("espelho.txt"), {docTodos});
    }
    // The library's calls, its texts in its code page.
    std::vector<std::string> Esperadas() const {
        const auto [modulo, expoente] = NumerosRSA(ChaveRSA1024());
        return {ToCodePage("Bematech_FI_RelatorioSintegraMFD(63|" + pasta.File("sintegra.txt") +
                               "|03|2024|BAR DO ZÉ LTDA|RUA DAS FLORES|10|SALA 2|CENTRO|Marília|17500000|1433334444|"
                               "14999990000|ANA GERENTE)",
                           "CP1252"),
                ToCodePage("Bematech_FI_GeraRegistrosSpedCompleto(0|" + pasta.File("sped.txt") +
                               "|01/03/2024|31/03/2024|T|5102| |00,00|00,00|BAR DO ZÉ LTDA|3529005)",
                           "CP1252"),
                "Bematech_FI_EspelhoMFD(" + pasta.File("espelho.txt") + "|01/03/2024|02/03/2024|D|1|" + modulo + "|" +
                    expoente + ")"};
    }
    Bemafi32Teste lib{pasta.Path()};
};

TEST_F(ArquivosBematech, ThePagesPrinterPassesTheCompanyAndTheKeysToTheLibrary) {
    auto tela = Abre();
    tela->DefineIndice("CBECFMODELO", int(ecfBematech));
    tela->DefineTexto("CBECFPORTA", "/dev/ttyS0");
    tela->DefineTexto("EDECFCHAVEEAD", ChaveRSA1024());
    tela->PreparaECF();
    TDAZaECF& ecf = *tela->Componentes->DAZaECF1;
    Gera(ecf);
    EXPECT_EQ(Chamadas(), Esperadas());
    for (const char* f : {"sintegra.txt", "sped.txt", "espelho.txt"}) EXPECT_TRUE(pasta.Exists(f)) << f;
}

TEST_F(ArquivosBematech, TheWorkstationsPrinterAsTheFiscalMenuPreparesIt) {
    ChavesECF c = LeChavesECF(Cfg());
    c.modelo = int(ecfBematech);
    c.porta = "/dev/ttyS0";
    c.chaveEAD = ChaveRSA1024();
    TDAZaECF ecf;
    PreparaECFEstacao(ecf, c);
    Gera(ecf);
    EXPECT_EQ(Chamadas(), Esperadas());
}

}  // namespace
