#pragma once
// The snack bar selling through the online-order platform: company 1 uses the platform with its
// protected credentials, the platform's loopback peer (its base address, certificate and the
// probe's host and port as the workstation's keys), options of the company, and another company
// (2) whose product, option, payment form and customer share codes and a phone with the orders, so
// that a look-up outside the current company shows. A stand-in customer register saves what the
// online-order screen typed into it.

#include <QDialog>
#include <QLineEdit>
#include <QVBoxLayout>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/ProtectedValue.h"
#include "service/TelasService.h"
#include "service/delivery/PlataformaIFood.h"
#include "service/delivery/uControleIFOOD.h"
#include "service/mesa/tests/MesaTeste.h"
#include "shell/forms/Telas.h"
#include "support/PlataformaPedidosPeer.h"

namespace vantre::test {

// The customer register as the online-order screen sees it: its fields by name; saving writes the
// customer and leaves its id in "id_cliente".
class ClienteSubstituto : public QDialog {
public:
    explicit ClienteSubstituto(QWidget* owner) : QDialog(owner) {
        auto* v = new QVBoxLayout(this);
        for (const char* nome : {"edNome", "edTelefone1", "edEndereco", "edNumero", "edCEP"}) {
            auto* e = new QLineEdit(this);
            e->setObjectName(nome);
            v->addWidget(e);
        }
    }
    std::string Campo(const char* nome) const { return findChild<QLineEdit*>(nome)->text().toStdString(); }
    int Salva(int id) {
        ExecutaSQLParametros("insert into clientes (cli_001, emp_001, cli_002, cli_012, cep_004, cli_008, cep_002,"
                             " limite_credito, saldo_atual, em_haver, b_limite_fiado) values (:id, 1, :nome, :fone,"
                             " :rua, :nro, :cep, 0, 0, 0, false)",
                             VariantArray{id, Campo("edNome"), Campo("edTelefone1"), Campo("edEndereco"),
                                          Campo("edNumero"), Campo("edCEP")});
        setProperty("id_cliente", id);
        return 1;
    }
};

class IFoodTeste : public MesaTeste {
protected:
    static constexpr const char* kClienteId = "cliente-abc";
    static constexpr const char* kSegredo = "s3gr3do-do-cliente-XYZ";
    static constexpr const char* kUsuario = "loja@teste";
    static constexpr const char* kSenha = "senha-do-lojista-987";

    void SetUp() override {
        MesaTeste::SetUp();
        peer.Credenciais(kClienteId, kSegredo, kUsuario, kSenha);
        ExecutaSQLParametros("update empresas set utiliza_ifood = true, cliente_id_ifood = :id,"
                             " cliente_secret_ifood = :s, username_ifood = :u, password_ifood = :p where emp_001 = 1",
                             VariantArray{kClienteId, ProtegeValor(kSegredo), kUsuario, ProtegeValor(kSenha)});
        const std::string arq = ArquivoConfiguracao();
        GravaTextoXML(kChaveUrlIFood, peer.Url(), arq);
        GravaTextoXML(kChaveCertificadosIFood, peer.CaPemFile(), arq);
        GravaTextoXML(kChaveHostPingIFood, "127.0.0.1", arq);
        GravaNumeroXML(kChavePortaPingIFood, Porta(peer.Url()), arq);
        CriaEmpresa(2, "OUTRA LOJA");
        Sql("insert into opcional (id_opcional, id_empresa, descricao, valor, id_situacao) values"
            " (501, 1, 'BACON EXTRA', 3.00, 4), (77, 2, 'OPCIONAL DA OUTRA', 9.00, 4);"
            "insert into materiais (mat_001, emp_001, mat_003, mat_004, mat_008, cat_001, uni_001, id_setor, mat_021)"
            " values (1, 2, 'PRODUTO DA OUTRA', '4321', 1.00, null, null, null, 1);"
            "insert into formapgto (for_001, emp_001, for_002, sfi_codigo, b_tef, b_fiado, b_devolucao, tipo_integracao,"
            " juros, emite_fiscal, tipo_fiscal, sit_001) values (9, 2, 'FORMA DA OUTRA', 1, 'F', false, false, 2, 0,"
            " false, 0, 4);"
            "insert into clientes (cli_001, emp_001, cli_002, cli_012, limite_credito, saldo_atual, em_haver,"
            " b_limite_fiado) values (50, 2, 'CLIENTE DA OUTRA', '(21) 98888-7777', 0, 0, 0, false)");
        RegistraTela("TfrmDetalheCliente", [](QWidget* owner, const VariantArray&) -> std::unique_ptr<QDialog> {
            return std::make_unique<ClienteSubstituto>(owner);
        });
    }
    void TearDown() override {
        RemoveTela("TfrmDetalheCliente");
        Sql("delete from vendaitemopcional; delete from vendaitem; delete from venda; delete from opcional;"
            " delete from materiais where emp_001 = 2; delete from formapgto where emp_001 = 2;"
            " delete from clientes where emp_001 = 2");
        MesaTeste::TearDown();
    }

    static int Porta(const std::string& url) { return std::stoi(url.substr(url.rfind(':') + 1)); }

    // An order of the platform: a new buyer (whose phone only the other company knows), the
    // company's X-BURGUER (789) with its BACON EXTRA option, an AÇAÍ whose code (4321) and option
    // (77) only the other company has, a REFRIGERANTE LATA (12) without options; paid with form 1.
    static std::string Pedido(const std::string& itens = {}, const std::string& pagamentos = "[{\"code\":\"1\","
                                                                                             "\"name\":\"DINHEIRO\"}]",
                              const std::string& curto = "\"4711\"", const std::string& fone = "(21) 98888-7777") {
        const std::string linhas =
            !itens.empty() ? itens
                           : "[{\"externalCode\":\"789\",\"name\":\"XBURGER IFOOD\",\"price\":20.0,\"quantity\":2,"
                             "\"subItemsPrice\":3.0,\"totalPrice\":46.0,\"subItems\":[{\"externalCode\":\"501\","
                             "\"name\":\"BACON\",\"price\":1.5,\"quantity\":2}]},"
                             "{\"externalCode\":\" 4321 \",\"name\":\"AÇAÍ 500ML\",\"price\":18.9,\"quantity\":1,"
                             "\"subItemsPrice\":2.0,\"totalPrice\":20.9,\"subItems\":[{\"externalCode\":\"77\","
                             "\"name\":\"GRANOLA\",\"price\":2.0,\"quantity\":1}]},"
                             "{\"externalCode\":\"12\",\"name\":\"COCA LATA\",\"price\":6.0,\"quantity\":1,"
                             "\"subItemsPrice\":0,\"totalPrice\":6.0,\"subItems\":[]}]";
        return "{\"id\":\"ORD-1\",\"shortReference\":" + curto +
               ",\"customer\":{\"name\":\"JOSE NOVO\",\"phone\":\"" + fone +
               "\"},\"deliveryAddress\":{\"streetName\":\"RUA A\",\"streetNumber\":\"45\",\"neighborhood\":\"CENTRO\","
               "\"postalCode\":\"20000-000\",\"coordinates\":{\"latitude\":-22.9,\"longitude\":-43.2}},"
               "\"deliveryFee\":5.0,\"totalPrice\":77.9,\"subTotal\":72.9,\"items\":" +
               linhas + ",\"payments\":" + pagamentos + ",\"merchant\":{\"phones\":[\"2133334444\"]}}";
    }
    // The order ORD-1 waiting at the platform.
    void PedidoEsperando(const std::string& json = Pedido()) {
        peer.Evento("ev-1", "PLACED", "ORD-1", "2026-12-15T19:10:05.000Z");
        peer.Pedido("ORD-1", json);
    }
    // The buyer is registered when asked.
    void CadastraComprador() {
        dialogs.Answer(DialogResult::Yes);
        dialogs.OnModal("TfrmDetalheCliente", [](ModalScreen& s) {
            return dynamic_cast<ClienteSubstituto&>(dynamic_cast<DialogScreen&>(s).Dialog()).Salva(10);
        });
    }
    size_t Chamadas(const std::string& prefixo) { return peer.Requisicoes(prefixo).size(); }
    size_t ChamadasSituacao() { return Chamadas("/v1.0/orders/ORD-1/statuses/"); }

    // Every file the program wrote under its folder, none holding a secret or the token.
    void SemSegredosNosArquivos() {
        for (const auto& f : std::filesystem::recursive_directory_iterator(pasta.Path())) {
            if (!f.is_regular_file()) continue;
            std::ifstream in(f.path(), std::ios::binary);
            std::stringstream s;
            s << in.rdbuf();
            const std::string texto = s.str();
            for (const std::string& segredo : {std::string(kSegredo), std::string(kSenha), peer.Token()})
                EXPECT_EQ(texto.find(segredo), std::string::npos) << f.path() << " holds " << segredo;
        }
        for (const std::string& m : dialogs.Messages())
            for (const std::string& segredo : {std::string(kSegredo), std::string(kSenha), peer.Token()})
                EXPECT_EQ(m.find(segredo), std::string::npos) << m;
    }

    PlataformaPedidosPeer peer;
};

}  // namespace vantre::test
