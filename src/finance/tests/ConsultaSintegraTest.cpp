// The customer register's taxpayer lookup against a loopback HTTPS stand-in of the lookup service:
// a company customer filled in, its neighbourhood found without regard to accents or created in
// the login company, a failed lookup, a cancelled captcha, and a workstation with no service set.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "CadastrosTeste.h"
#include "base/SettingsStore.h"
#include "finance/DAZaConsultaCNPJ.h"
#include "finance/TelasFinance.h"
#include "finance/uDetalheCliente.h"
#include "shell/forms/uCaptcha.h"
#include "support/HttpsTestServer.h"

namespace vantre::test {
namespace {

std::string Png() {
    QImage imagem(120, 40, QImage::Format_RGB32);
    imagem.fill(Qt::yellow);
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    imagem.save(&b, "PNG");
    return bytes.toStdString();
}

class ConsultaSintegra : public CadastrosTeste {
protected:
    void SetUp() override {
        CadastrosTeste::SetUp();
        RegistraTelasFinance();
        Sql("insert into bairro (bai_001, emp_001, bai_002, bai_003) values (1, 1, 'Cêntro Histórico', 5),"
            " (1, 2, 'Jardim Novo', 3)");
        servidor.Handle([this](const HttpsRequest& r) {
            HttpsAnswer a;
            if (r.Path == "/cnpj/captcha") {
                a.Body = Png();
                a.ContentType = "image/png";
                a.Headers = {{"X-Sessao", "sessao-42"}};
                return a;
            }
            a.ContentType = "application/json";
            a.Body = resposta.dump();
            return a;
        });
        GravaTextoXML(kChaveURLConsultaCNPJ, servidor.Url("/cnpj/"), ArquivoConfiguracao());
        GravaTextoXML(kChaveCertificadosConsultaCNPJ, servidor.CaPemFile(), ArquivoConfiguracao());
        resposta = {{"razao_social", "PADARIA  BOM   PAO LTDA"}, {"fantasia", "PADARIA BOM PAO"},
                    {"endereco", "RUA DAS FLORES"}, {"numero", "100"}, {"cep", "01001-000"}, {"uf", "SP"},
                    {"telefone", "(11) 3333-4444   (11) 9999-8888"}, {"bairro", "Centro Historico"},
                    {"cidade", "Sao Paulo"}};
    }
    // The register showing customer `id`; with 0, showing none (a new row cancelled).
    std::unique_ptr<TfrmDetalheCliente> Tela(int id) {
        std::unique_ptr<QDialog> d = CriaTela("TfrmDetalheCliente", nullptr, {id});
        std::unique_ptr<TfrmDetalheCliente> t(dynamic_cast<TfrmDetalheCliente*>(d.release()));
        if (id == 0) t->btCancelarClick();
        dialogs.Clear();
        return t;
    }
    // The captcha dialog answered with `texto` (empty: cancelled), its picture loaded first.
    void Captcha(const std::string& texto) {
        dialogs.OnModal("TfrmCaptcha", [texto](ModalScreen& s) {
            auto& c = TelaDe<TfrmCaptcha>(s);
            EXPECT_TRUE(c.AtualizaCaptcha());
            if (texto.empty()) {
                c.btCancelarClick();
                return 2;
            }
            c.edtCaptcha->setText(QString::fromStdString(texto));
            return c.btOKClick() ? 1 : 2;
        });
    }
    int Consultas() const {
        int n = 0;
        for (const auto& r : servidor.Requests()) n += r.Path == "/cnpj/consulta";
        return n;
    }

    HttpsTestServer servidor{true, false};
    nlohmann::json resposta;
};

TEST_F(ConsultaSintegra, ANewCompanyCustomerIsFilledInFromTheRegister) {
    auto t = Tela(0);
    dialogs.Input("11.222.333/0001-81");
    Captcha("AB12C");
    t->btNovoSintegraClick();
    ASSERT_FALSE(dialogs.Shown().empty());
    EXPECT_EQ(dialogs.Shown().front().Title, "Informe o CNPJ");
    EXPECT_EQ(dialogs.Shown().front().Text, "CNPJ:");
    EXPECT_EQ(t->Campo("tipo_pessoa").AsString(), "J");
    EXPECT_EQ(t->Campo("cli_004").AsString(), "11.222.333/0001-81");
    EXPECT_EQ(t->Campo("cli_002").AsString(), "PADARIA BOM PAO LTDA");
    EXPECT_EQ(t->Campo("cli_003").AsString(), "PADARIA BOM PAO");
    EXPECT_EQ(t->Campo("cep_004").AsString(), "RUA DAS FLORES");
    EXPECT_EQ(t->Campo("cli_008").AsString(), "100");
    EXPECT_EQ(t->Campo("cep_002").AsString(), "01001-000");
    EXPECT_EQ(t->Campo("cli_012").AsString(), "(11)3333-4444");
    EXPECT_EQ(t->Campo("cli_013").AsString(), "(11)9999-8888");
    // The company's neighbourhood written with accents is the lookup's: taken, none created.
    EXPECT_EQ(t->Campo("bai_001").AsInteger(), 1);
    EXPECT_EQ(t->Campo("cep_003").AsString(), "Cêntro Histórico");
    EXPECT_EQ(Inteiro("select count(*) from bairro"), 2);
    EXPECT_EQ(t->Campo("cid_001").AsInteger(), 1);
    EXPECT_EQ(t->Campo("cidade_desc").AsString(), "São Paulo");
    EXPECT_EQ(t->pgPrincipal->currentIndex(), 0);
    // The query carried the CNPJ, the captcha's answer and the captcha's session.
    const auto pedidos = servidor.Requests();
    ASSERT_EQ(pedidos.size(), 2u);
    const auto corpo = nlohmann::json::parse(pedidos[1].Body);
    EXPECT_EQ(corpo["cnpj"], "11.222.333/0001-81");
    EXPECT_EQ(corpo["captcha"], "AB12C");
    EXPECT_EQ(corpo["sessao"], "sessao-42");
    t->DefineCampo("cli_005", "ISENTO");
    ASSERT_TRUE(t->btSalvarClick()) << dialogs.LastMessage();
    EXPECT_EQ(Texto("select cli_002 || '|' || bai_001 || '|' || cid_001 || '|' || tipo_pessoa from clientes"),
              "PADARIA BOM PAO LTDA|1|1|J");
}

TEST_F(ConsultaSintegra, AMissingNeighbourhoodIsCreatedInTheLoginCompany) {
    resposta["bairro"] = "Jardim Novo";
    auto t = Tela(0);
    dialogs.Input("11222333000181");
    Captcha("X");
    t->btNovoSintegraClick();
    // Company 2 has one of that name; company 1 gets its own, fee 0, status 4, by this user.
    EXPECT_EQ(Texto("select bai_001 || ' ' || bai_002 || ' ' || bai_003 || ' ' || sit_001 || ' ' || usu_001_1 ||"
                    " ' ' || (dat_001_1 is not null) from bairro where emp_001 = 1 and bai_001 <> 1"),
              "2 Jardim Novo 0.00 4 1 true");
    EXPECT_EQ(t->Campo("bai_001").AsInteger(), 2);
    EXPECT_EQ(t->Campo("cep_003").AsString(), "Jardim Novo");
}

TEST_F(ConsultaSintegra, AFailedLookupACancelledCaptchaAndAnUpdate) {
    // The register gives no company: the message, and what was filled in stays.
    resposta = {{"erro", "Captcha inválido"}};
    auto t = Tela(0);
    dialogs.Input("11222333000181");
    Captcha("ERRADO");
    t->btNovoSintegraClick();
    EXPECT_EQ(dialogs.LastMessage(), "Erro ao consultar SINTEGRA.\rTente Novamente!");
    EXPECT_EQ(dialogs.Shown().back().Title, "Atenção");
    EXPECT_EQ(dialogs.Shown().back().Icon, DialogIcon::Warning);
    EXPECT_EQ(t->Campo("cli_004").AsString(), "11222333000181");
    EXPECT_EQ(t->Campo("cli_002").AsString(), "");
    // A cancelled captcha ends it silently with the new record, "J" and the CNPJ; nothing is asked.
    t->btCancelarClick();
    dialogs.Clear();
    const int antes = Consultas();
    dialogs.Input("22333444000190");
    Captcha("");
    t->btNovoSintegraClick();
    EXPECT_EQ(Consultas(), antes);
    EXPECT_EQ(t->Estado(), TRegistroCadastro::TEstado::Inserindo);
    EXPECT_EQ(t->Campo("tipo_pessoa").AsString(), "J");
    EXPECT_EQ(t->Campo("cli_004").AsString(), "22333444000190");
    for (const auto& s : dialogs.Shown()) EXPECT_NE(s.Kind, "message") << s.Text;
    t->btCancelarClick();
    // An empty CNPJ is refused.
    dialogs.Input("  ");
    t->btNovoSintegraClick();
    EXPECT_EQ(dialogs.LastMessage(), "CNPJ não informado!");

    // "Atualizar Sintegra" on a company customer being edited, after the question.
    Sql("insert into clientes (cli_001, emp_001, cli_002, tipo_pessoa, cli_004) values (5, 1, 'ANTIGA', 'J', '11222333000181')");
    resposta = {{"razao_social", "NOVA RAZAO"}, {"bairro", ""}, {"cidade", "Niterói"}, {"uf", "RJ"}};
    auto e = Tela(5);
    ASSERT_TRUE(e->btAtualizarSintegra->isVisibleTo(e.get()));
    ASSERT_TRUE(e->btEditarClick());
    dialogs.Answer(DialogResult::No);
    e->btAtualizarSintegraClick();
    EXPECT_EQ(dialogs.Shown().back().Text, "Confirma a atualização dos dados do cliente com os dados do Sintegra?");
    EXPECT_EQ(dialogs.Shown().back().Default, DialogResult::No);
    EXPECT_EQ(e->Campo("cli_002").AsString(), "ANTIGA");
    dialogs.Answer(DialogResult::Yes);
    Captcha("OK1");
    e->btAtualizarSintegraClick();
    EXPECT_EQ(e->Campo("cli_002").AsString(), "NOVA RAZAO");
    EXPECT_EQ(e->Campo("cid_001").AsInteger(), 2);
    EXPECT_EQ(Inteiro("select count(*) from bairro"), 2);  // a lookup without a neighbourhood creates none
    // With an empty CPF/CNPJ it does nothing: no question, no captcha.
    e->edCPFCNPJ->setText("");
    dialogs.Clear();
    e->btAtualizarSintegraClick();
    EXPECT_TRUE(dialogs.Shown().empty());
}

TEST_F(ConsultaSintegra, WithNoServiceSetBothButtonsSaySoAndChangeNothing) {
    GravaTextoXML(kChaveURLConsultaCNPJ, "", ArquivoConfiguracao());
    Sql("insert into clientes (cli_001, emp_001, cli_002, tipo_pessoa, cli_004) values (5, 1, 'ANTIGA', 'J', '11222333000181')");
    auto t = Tela(5);
    t->btNovoSintegraClick();
    EXPECT_EQ(dialogs.LastMessage(), kMsgConsultaCNPJNaoConfigurada);
    EXPECT_EQ(t->Estado(), TRegistroCadastro::TEstado::Navegando);
    ASSERT_TRUE(t->btEditarClick());
    t->btAtualizarSintegraClick();
    EXPECT_EQ(dialogs.LastMessage(), kMsgConsultaCNPJNaoConfigurada);
    EXPECT_EQ(t->Campo("cli_002").AsString(), "ANTIGA");
    EXPECT_TRUE(servidor.Requests().empty());
    // An address no service answers: the captcha cannot be had.
    GravaTextoXML(kChaveURLConsultaCNPJ, "https://127.0.0.1:1/cnpj", ArquivoConfiguracao());
    auto u = Tela(5);
    ASSERT_TRUE(u->btEditarClick());
    dialogs.Answer(DialogResult::Yes);
    dialogs.OnModal("TfrmCaptcha", [](ModalScreen& s) {
        EXPECT_FALSE(TelaDe<TfrmCaptcha>(s).AtualizaCaptcha());
        return 2;
    });
    u->btAtualizarSintegraClick();
    EXPECT_EQ(dialogs.LastMessage(), "Erro ao carregar o captcha. Tente Novamente!");
    EXPECT_EQ(u->Campo("cli_002").AsString(), "ANTIGA");
}

}  // namespace
}  // namespace vantre::test
