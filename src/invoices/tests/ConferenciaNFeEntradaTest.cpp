// A supplier's file checked before the import asks to import it: its signature (by a certificate
// of the issuer's company, the ICP-Brasil form with the CNPJ in the alternative name included), its
// access key, its environment and its recipient; then the payment type and the duplicate check
// by model and key. Small documents of our own, signed by the tests' authority and edited after.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NotaEntradaTeste.h"
#include "base/Text.h"
#include "invoices/ImportacaoNFeEntrada.h"
#include "support/TestPki.h"

namespace vantre::test {
namespace {

constexpr const char* kConfirma = "Confirma a importação desta nota?";
constexpr const char* kSucesso = "Nota importada com sucesso!";
constexpr const char* kRecusa = "Esta nota não pode ser importada!\r\n";
constexpr const char* kMesmoAssim = "\r\nDeseja importar esta nota mesmo assim?";

class ConferenciaNFeEntrada : public NotaEntradaTeste {
protected:
    void SetUp() override {
        NotaEntradaTeste::SetUp();
        CriaFornecedor(7);
        CriaProduto(11, "7891000100103");
    }
    // One line of water, no carrier: nothing left to register.
    static TNFe Nota(int numero = 4810) {
        TNFe nfe = NotaFornecedor(numero, {{"C-1", "7891000100103", "AGUA", "UN", 1, 10}});
        nfe.Transp.Transporta = TTransporta{};
        return nfe;
    }
    static std::string Chave(const std::string& xml) { return xml.substr(xml.find("Id=\"NFe") + 7, 44); }
    // Loads `xml` as a file and imports it with `respostas`; true when written.
    bool Importa(const std::string& xml, const std::vector<DialogResult>& respostas) {
        TImportacaoNFeEntrada n(kUsuario);
        EXPECT_TRUE(n.CarregarArquivo(Arquivo("nota.xml", xml))) << dialogs.LastMessage();
        dialogs.Clear();
        for (DialogResult r : respostas) dialogs.Answer(r);
        return n.btnImportarNFeClick();
    }
};

TEST_F(ConferenciaNFeEntrada, AssinaturaChaveAmbienteEDestinatarioAntesDaPergunta) {
    static const TestPkcs12 icpBrasil =
        TestPki::Instance().EmpresaIcpBrasil("DISTRIBUIDORA SABOR INDUSTRIA E COMERCIO LTDA", "11222333000181", "x");
    static const TestPkcs12 outroCnpj = TestPki::Instance().Empresa("MERCADO BOM PRECO LTDA:11444777000161", "x");
    static const TestPkcs12 semCnpj = TestPki::Instance().Empresa("DISTRIBUIDORA SABOR", "x");
    TNFe base = Nota();
    const std::string xml = XmlNota(base);
    const std::string chave = Chave(xml);
    std::string digitoErrado = chave;
    digitoErrado.back() = chave.back() == '9' ? '0' : char(chave.back() + 1);
    TNFe homologacao = Nota();
    homologacao.Ide.tpAmb = taHomologacao;
    TNFe outraEmpresa = Nota();
    outraEmpresa.Dest.CNPJCPF = "11444777000242";  // another branch of the company
    const std::string naoConfere =
        "A assinatura digital da nota não confere: o documento foi alterado depois de assinado ou a assinatura é "
        "inválida.";
    const std::string homologada =
        "Esta nota foi emitida em ambiente de homologação (testes): é um documento SEM VALOR FISCAL.";
    const std::string destinatario = "Esta nota não é destinada a esta empresa: o destinatário é 11444777000242 e o "
                                     "CNPJ da empresa é 11444777000161.";
    const std::string assinante = "Não foi possível ler o CNPJ do certificado que assinou a nota: não há como "
                                  "conferir se quem assinou é o emitente (11222333000181).";

    using R = DialogResult;
    struct Caso {
        const char* nome;
        std::string xml;
        std::vector<R> respostas;
        bool importa;
        std::vector<std::string> mensagens;  // each the start of the message shown
    };
    const std::vector<Caso> casos = {
        {"assinada pelo emitente", AssinarNota(xml), {R::Yes}, true, {kConfirma, kSucesso}},
        {"certificado ICP-Brasil: o CNPJ no nome alternativo", AssinarNota(xml, &icpBrasil), {R::Yes}, true,
         {kConfirma, kSucesso}},
        {"alterada depois de assinada",
         Trocar(AssinarNota(xml), "<xProd>AGUA</xProd>", "<xProd>AGUA MINERAL</xProd>"), {R::Yes}, false,
         {kRecusa + naoConfere}},
        {"sem assinatura", xml, {R::Yes}, false,
         {kRecusa + std::string("A nota não está assinada: um documento sem a assinatura digital do emitente não "
                                "tem validade.")}},
        {"assinada por outro CNPJ", AssinarNota(xml, &outroCnpj), {R::Yes}, false,
         {kRecusa + std::string("A nota foi assinada com o certificado de outro CNPJ (11444777000161), não do "
                                "emitente (11222333000181).")}},
        {"chave com o dígito errado", AssinarNota(Trocar(xml, "NFe" + chave, "NFe" + digitoErrado)), {R::Yes}, false,
         {kRecusa + std::string("A chave de acesso da nota (") + digitoErrado + ") tem o dígito verificador errado."}},
        {"chave de outro número", AssinarNota(Trocar(xml, "<nNF>4810</nNF>", "<nNF>4811</nNF>")), {R::Yes}, false,
         {kRecusa + std::string("A chave de acesso da nota (") + chave +
          ") não corresponde aos dados da própria nota (número)."}},
        {"chave curta", Trocar(xml, "Id=\"NFe" + chave + "\"", "Id=\"NFe" + chave.substr(0, 43) + "\""),
         {R::Yes}, false,
         {kRecusa + std::string("A nota não tem uma chave de acesso válida (atributo Id de infNFe: \"NFe") +
          chave.substr(0, 43) + "\")."}},
        {"homologação: recusada na segunda pergunta", XmlNotaAssinada(homologacao), {R::No}, false,
         {homologada + kMesmoAssim}},
        {"homologação: aceita nas duas", XmlNotaAssinada(homologacao), {R::Yes, R::Yes}, true,
         {homologada + kMesmoAssim, kConfirma, kSucesso}},
        {"outro destinatário: recusada na segunda pergunta", XmlNotaAssinada(outraEmpresa), {R::No}, false,
         {destinatario + kMesmoAssim}},
        {"outro destinatário: aceita", XmlNotaAssinada(outraEmpresa), {R::Yes, R::Yes}, true,
         {destinatario + kMesmoAssim, kConfirma, kSucesso}},
        {"assinante sem CNPJ legível", AssinarNota(xml, &semCnpj), {R::Yes, R::No}, false,
         {assinante + kMesmoAssim, kConfirma}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Sql("delete from nota_entrada_item; delete from nota_entrada_duplicata; delete from nota_entrada");
        EXPECT_EQ(Importa(c.xml, c.respostas), c.importa) << dialogs.LastMessage();
        const auto mensagens = dialogs.Messages();
        ASSERT_EQ(mensagens.size(), c.mensagens.size()) << dialogs.LastMessage();
        for (size_t i = 0; i < mensagens.size(); ++i)
            EXPECT_EQ(mensagens[i].rfind(c.mensagens[i], 0), 0u) << mensagens[i];
        EXPECT_EQ(Inteiro("select count(*) from nota_entrada"), c.importa ? 1 : 0);
    }
}

// The payment type where each layout puts it: ide/indPag up to 3.10, detPag/indPag from 4.00.
TEST_F(ConferenciaNFeEntrada, OTipoDePagamentoVemDeOndeOLeiauteOPoe) {
    const struct {
        double versao;
        TpcnIndicadorPagamento ide, detPag;
        int tipo;
    } casos[] = {
        {4.00, ipVista, ipPrazo, 1},
        {4.00, ipPrazo, ipVista, 0},
        {4.00, ipVista, ipNenhum, 0},
        {3.10, ipPrazo, ipVista, 1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.versao) + " " + std::to_string(int(c.detPag)));
        Sql("delete from nota_entrada_item; delete from nota_entrada_duplicata; delete from nota_entrada");
        TNFe nfe = Nota();
        nfe.infNFe.Versao = c.versao;
        nfe.Ide.indPag = c.ide;
        nfe.pag[0].indPag = c.detPag;
        ASSERT_TRUE(Importa(XmlNotaAssinada(nfe), {DialogResult::Yes})) << dialogs.LastMessage();
        EXPECT_EQ(Inteiro("select tipo_pagamento from nota_entrada"), c.tipo);
    }
}

// One supplier's NF-e and NFC-e of one number are two documents; the same access key is one,
// whoever it was recorded for and however it was typed; a row kept without its model stands for
// any model.
TEST_F(ConferenciaNFeEntrada, ADuplicidadePeloModeloEPelaChave) {
    TNFe nfe = Nota(4900);
    TNFe nfce = Nota(4900);
    nfce.Ide.modelo = 65;
    const std::string xmlNFe = XmlNotaAssinada(nfe), xmlNFCe = XmlNotaAssinada(nfce);
    ASSERT_NE(Chave(xmlNFe), Chave(xmlNFCe));
    ASSERT_TRUE(Importa(xmlNFe, {DialogResult::Yes})) << dialogs.LastMessage();
    ASSERT_TRUE(Importa(xmlNFCe, {DialogResult::Yes})) << dialogs.LastMessage();
    EXPECT_EQ(Texto("select string_agg(modelo::text, ' ' order by modelo) from nota_entrada"), "55 65");
    EXPECT_FALSE(Importa(xmlNFCe, {DialogResult::Yes}));
    EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{"Esta nota já foi cadastrada!"});

    // The key recorded for another supplier's record, with a mask.
    CriaFornecedor(9, "11222333000262");
    const std::string k = Chave(xmlNFe);
    ExecutaSQLParametros("update nota_entrada set id_fornecedor = 9, chave_autorizacao = :k where modelo = 55",
                         VariantArray{k.substr(0, 22) + " " + k.substr(22)});
    EXPECT_FALSE(Importa(xmlNFe, {DialogResult::Yes}));
    EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{"Esta nota já foi cadastrada!"});

    // An older row: no model, no key.
    Sql("delete from nota_entrada_item; delete from nota_entrada_duplicata; delete from nota_entrada");
    ASSERT_TRUE(Importa(xmlNFe, {DialogResult::Yes}));
    Sql("update nota_entrada set modelo = null, chave_autorizacao = null");
    EXPECT_FALSE(Importa(xmlNFCe, {DialogResult::Yes}));
    EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{"Esta nota já foi cadastrada!"});
}

}  // namespace
}  // namespace vantre::test
