#pragma once
// The incoming invoices tests' ground: the company that buys (the recipient of the examples'
// normal-regime NF-e), a user holding the NF-e right, units, a category, and suppliers' NF-e made
// by the program's own XML writer from the examples' distributor with the lines a test gives.
// Every incoming-invoice table is emptied before and after each test.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TelasTeste.h"
#include "base/Clock.h"
#include "base/Text.h"
#include "fiscal/model/pcnNFe.h"
#include "fiscal/model/pcnNFeW.h"
#include "fiscal/model/tests/NFeExemplos.h"
#include "fiscal/transport/ssl/DFeSSL.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "support/TestPki.h"

namespace vantre::test {

// One line of a supplier's note.
struct LinhaFornecedor {
    std::string cProd, cEAN, xProd, uCom;
    double qCom = 1, vUnCom = 0, vIPI = 0, vICMSST = 0;
};

// The examples' distributor (normal regime, CNPJ 11222333000181) selling `linhas` to the company
// (CNPJ 11444777000161), number `numero` of series 1, issued on `emissao`, with its carrier, one
// volume and two instalments.
inline TNFe NotaFornecedor(int numero, const std::vector<LinhaFornecedor>& linhas,
                           TDateTime emissao = EncodeDateTime(2026, 12, 15, 12, 30, 45)) {
    TNFe nfe;
    MontarNFeNormal(nfe);
    nfe.Ide.nNF = numero;
    nfe.Ide.dEmi = emissao;
    nfe.Ide.dSaiEnt = emissao;
    nfe.Cobr.Fat.nFat = std::to_string(numero);
    double total = 0;
    nfe.Det.Clear();
    for (const LinhaFornecedor& l : linhas) {
        TDetCollectionItem& d = NovoItem(nfe, l.cProd, l.xProd, l.qCom, l.vUnCom);
        d.Prod.cEAN = l.cEAN;
        d.Prod.cEANTrib = l.cEAN;
        d.Prod.uCom = l.uCom;
        d.Prod.CFOP = "5102";
        d.Imposto.ICMS.CST = l.vICMSST > 0 ? cst10 : cst00;
        d.Imposto.ICMS.vBCST = l.vICMSST > 0 ? d.Prod.vProd : 0;
        d.Imposto.ICMS.pICMSST = l.vICMSST > 0 ? 18 : 0;
        d.Imposto.ICMS.vICMSST = l.vICMSST;
        d.Imposto.IPI.CST = ipi50;
        d.Imposto.IPI.vBC = l.vIPI > 0 ? d.Prod.vProd : 0;
        d.Imposto.IPI.pIPI = l.vIPI > 0 ? 5 : 0;
        d.Imposto.IPI.vIPI = l.vIPI;
        d.Imposto.PIS.CST = pis01;
        d.Imposto.COFINS.CST = cof01;
        total += d.Prod.vProd + l.vIPI + l.vICMSST;
    }
    TICMSTot& t = nfe.Total.ICMSTot;
    t = TICMSTot{};
    for (int i = 0; i < nfe.Det.Count(); ++i) {
        t.vProd += nfe.Det[i].Prod.vProd;
        t.vIPI += nfe.Det[i].Imposto.IPI.vIPI;
        t.vST += nfe.Det[i].Imposto.ICMS.vICMSST;
        t.vBCST += nfe.Det[i].Imposto.ICMS.vBCST;
    }
    t.vNF = total;
    nfe.Cobr.Fat.vOrig = nfe.Cobr.Fat.vLiq = total;
    nfe.Cobr.Dup[0].vDup = total / 2;
    nfe.Cobr.Dup[1].vDup = total - total / 2;
    nfe.pag[0].vPag = total;
    return nfe;
}

// The note as the writer writes it (no declaration, no signature), in the layout of its version.
inline std::string XmlNota(TNFe& nfe) {
    TNFeW w(nfe);
    ConfigurarEscritor(w);
    w.GerarXml();
    return w.Gerador.ArquivoFormatoXML;
}

// A note's XML signed with the certificate `certificado` (the examples' distributor's by default).
inline std::string AssinarNota(const std::string& xml, const TestPkcs12* certificado = nullptr) {
    static const TestPkcs12 distribuidora =
        TestPki::Instance().Empresa("DISTRIBUIDORA SABOR INDUSTRIA E COMERCIO LTDA:11222333000181", "1234");
    const TestPkcs12& c = certificado ? *certificado : distribuidora;
    TDFeSSL ssl;
    ssl.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    ssl.SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
    ssl.SetDadosPFX(c.Legacy);
    ssl.SetSenha(c.Senha);
    return ssl.Assinar(xml, "NFe", "infNFe");
}

// `s` with every `de` replaced by `para` (a document edited by hand).
inline std::string Trocar(std::string s, const std::string& de, const std::string& para) {
    return StringReplaceAll(std::move(s), de, para);
}

// The note as a supplier sends it: written and signed.
inline std::string XmlNotaAssinada(TNFe& nfe) { return AssinarNota(XmlNota(nfe)); }

class NotaEntradaTeste : public TelasTeste {
protected:
    static constexpr int kEmp = 1;
    static constexpr int kUsuario = 6;

    void SetUp() override {
        TelasTeste::SetUp();
        Clock::SetFixed(EncodeDateTime(2026, 12, 16, 10, 0, 0));
        Limpa();
        CriaEmpresa(kEmp, "MERCADO BOM PRECO LTDA");
        CriaUsuario(kUsuario, "COMPRADOR", "comprador", "segredo1", "b_acesso_nfe = true, b_alteracao_estoque = true");
        ProjetoAtual().iEmp = kEmp;
        ProjetoAtual().iUsuario = kUsuario;
        Sql("update empresas set emp_004='11444777000161', crt_codigo=3 where emp_001=1;"
            "insert into estados (est_001, est_002, est_003) values (35, 'SAO PAULO', 'SP');"
            "insert into cidades (cid_001, cid_002, cid_003, est_001) values (3550308, 'SAO PAULO', '3550308', 35),"
            " (3534401, 'OSASCO', '3534401', 35);"
            "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN'),"
            " (2, 1, 'CAIXA', 'CX');"
            "insert into categoria (cat_001, emp_001, cat_002) values (3, 1, 'MERCEARIA'), (4, 1, 'BEBIDAS')");
    }
    void TearDown() override {
        Limpa();
        Clock::Reset();
        TelasTeste::TearDown();
    }
    void Limpa() {
        Sql("delete from nota_entrada_item; delete from nota_entrada_duplicata; delete from nota_entrada_doc_referenciado;"
            " delete from nota_entrada; delete from materiais_fornecedor; delete from composicao_fornecedor;"
            " delete from movimentoestoque; delete from movimento_estoque_composicao;"
            " delete from setor_estoque_material; delete from setor_estoque_composicao;"
            " delete from materiais; delete from composicao; delete from fornecedor; delete from unidades;"
            " delete from categoria");
    }
    // A file of the temporary program folder holding `conteudo`; its path.
    std::string Arquivo(const std::string& nome, const std::string& conteudo) {
        pasta.Write(nome, conteudo);
        return pasta.File(nome);
    }
    // The supplier registered (id 7) as the import registers it.
    void CriaFornecedor(int id = 7, const std::string& cnpj = kCNPJEmitente) {
        ExecutaSQLParametros("insert into fornecedor (id_fornecedor, id_empresa, nome_fantasia, razao_social, cnpj,"
                             " id_usuario_cadastro) values (:id, 1, 'SABOR', 'DISTRIBUIDORA SABOR', :cnpj, 6)",
                             VariantArray{id, cnpj});
    }
    void CriaProduto(int id, const std::string& codigo, double fracao = 1, double margem = 0) {
        ExecutaSQLParametros("insert into materiais (mat_001, emp_001, mat_003, mat_004, uni_001, cat_001, fracao,"
                             " mat_018) values (:id, 1, :desc, :cod, 1, 3, :fracao, :margem)",
                             VariantArray{id, "PRODUTO " + codigo, codigo, fracao, margem});
    }
};

}  // namespace vantre::test
