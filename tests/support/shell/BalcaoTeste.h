#pragma once
// The snack bar of the sale screens' tests (sales and service): company 1 with its cashier ANA (user 1) logged in on an open shift
// (1), a supervisor GERENTE (2, password "g2") and a seller VITOR (3); payment forms of every kind
// the closing tells apart; customers; products with counter codes, one sold by size, one weighed;
// the workstation store with the receipt printer of role "CAIXA" writing into a file port of the
// program folder, and scripted Dialogs. Every test starts from the same rows.
//
// Tests may add rows and settings of their own in their bodies; keep what is here stable.

#include <QLineEdit>
#include <QPlainTextEdit>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "TelasTeste.h"
#include "base/Clock.h"
#include "base/DateTime.h"
#include "base/SettingsStore.h"
#include "base/Text.h"
#include "devices/DAZaBAL.h"
#include "devices/DAZaPosPrinter.h"
#include "devices/DAZaPosPrinterClass.h"
#include "devices/DAZaPosPrinterConfig.h"
#include "shell/access/uConfirmacaoSenha.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/uMemo.h"
#include "shell/printing/ImpressoraPOS.h"

namespace vantre::test {

class BalcaoTeste : public TelasTeste {
protected:
    // Payment forms.
    static constexpr int kDinheiro = 1, kCartaoTef = 2, kCartaoPos = 3, kFiado = 4, kPix = 5, kDevolucao = 6,
                         kDebitoTef = 7;
    // Products (mat_001) and their counter codes (mat_004).
    static constexpr int kXBurguer = 1, kRefri = 2, kPizza = 3, kQueijo = 4, kBrinde = 5, kSuco = 6;

    void SetUp() override {
        TelasTeste::SetUp();
        Limpa();
        Clock::SetFixed(EncodeDateTime(2026, 12, 15, 19, 30, 0));
        CriaEmpresa(1, "LANCHONETE TESTE");
        Sql("update empresas set emp_003='LANCHONETE TESTE', cep_004='RUA DAS FLORES', emp_007='100',"
            " cep_003='CENTRO', emp_013='(11) 3333-4444' where emp_001=1");
        CriaUsuario(1, "ANA", "ana", "a1", "b_acesso_venda_balcao = true, b_acesso_caixa = true, b_funcao_vendedor = true");
        CriaUsuario(2, "GERENTE", "gerente", "g2",
                    "b_adm = true, b_acesso_venda_balcao = true, b_cancelamento_balcao = true,"
                    " b_libera_venda_conta_atraso = true, b_alteracao_precou_venda = true");
        CriaUsuario(3, "VITOR", "vitor", "v3", "b_funcao_vendedor = true");
        Sql("insert into caixa (id_caixa, id_empresa, id_usuario, valor_inicial, terminal) values (1, 1, 1, 100, 'CX1');"
            "insert into contacorrente (id_contacorrente, id_empresa, descricao, saldo) values (10, 1, 'CAIXA', 0);"
            "update empresas set id_contacorrente_caixa = 10 where emp_001 = 1;"
            "insert into formapgto (for_001, emp_001, for_002, sfi_codigo, b_tef, b_fiado, b_devolucao, tipo_integracao,"
            " cnpjcred, id_conta, juros, emite_fiscal, tipo_fiscal, sit_001) values"
            " (1, 1, 'DINHEIRO', 1, 'F', false, false, 2, null, null, 0, false, 0, 4),"
            " (2, 1, 'CARTAO CREDITO TEF', 3, 'T', false, false, 1, '12345678000195', null, 0, false, 0, 4),"
            " (3, 1, 'CARTAO POS', 3, 'F', false, false, 1, '12345678000195', null, 0, false, 0, 4),"
            " (4, 1, 'FIADO', 5, 'F', true, false, 2, null, 1, 0, false, 0, 4),"
            " (5, 1, 'PIX', 11, 'F', false, false, 2, null, null, 0, false, 0, 4),"
            " (6, 1, 'CREDITO DEVOLUCAO', 13, 'F', false, true, 2, null, null, 0, false, 0, 4),"
            " (7, 1, 'CARTAO DEBITO TEF', 4, 'T', false, false, 1, '12345678000195', null, 0, false, 0, 4);"
            "insert into clientes (cli_001, emp_001, cli_002, cli_012, cli_004, limite_credito, saldo_atual, em_haver,"
            " b_limite_fiado, id_situacao_spc) values"
            " (1, 1, 'CONSUMIDOR FINAL', null, null, 0, 0, 0, false, null),"
            " (2, 1, 'MARIA DA SILVA', '(11) 99999-0000', '52998224725', 300, 0, 0, true, null),"
            " (3, 1, 'JOAO BLOQUEADO', null, null, 300, 0, 0, true, 5);"
            "insert into categoria (cat_001, emp_001, cat_002) values (1, 1, 'LANCHES'), (2, 1, 'BEBIDAS'), (3, 1, 'PIZZAS');"
            "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN'), (2, 1, 'QUILO', 'KG');"
            "insert into setor_estoque (id_setor, id_empresa, descricao) values (1, 1, 'GERAL');"
            "insert into desc_tamanho_material (id_empresa, tamanho_padrao, tamanho_p, tamanho_m, tamanho_g, tamanho_gg,"
            " tamanho_extra) values (1, 'M', 'PEQUENA', 'MEDIA', 'GRANDE', 'GIGANTE', 'EXTRA');"
            "insert into materiais (mat_001, emp_001, mat_003, mat_004, mat_008, cat_001, uni_001, id_setor, mat_021,"
            " b_venda_tamanho, tamanho_padrao, valor_tam_p, valor_tam_m, valor_tam_g, valor_tam_gg, valor_tam_extra,"
            " b_peso_balanca, tara_balanca) values"
            " (1, 1, 'X-BURGUER', 789, 20.00, 1, 1, 1, 2, false, null, null, null, null, null, null, false, null),"
            " (2, 1, 'REFRIGERANTE LATA', 12, 6.00, 2, 1, 1, 3, false, null, null, null, null, null, null, false, null),"
            " (3, 1, 'PIZZA CALABRESA', 50, 40.00, 3, 1, 1, 2, true, 'M', 30.00, 40.00, 50.00, 60.00, 70.00, false, null),"
            " (4, 1, 'QUEIJO PRATO', 60, 50.00, 1, 2, 1, 0, false, null, null, null, null, null, null, true, 0.050),"
            " (5, 1, 'BRINDE', 99, 0.01, 1, 1, 1, 0, false, null, null, null, null, null, null, false, null),"
            " (6, 1, 'SUCO NATURAL', 13, 8.50, 2, 1, 1, 3, false, null, null, null, null, null, null, false, null)");
        ProjetoAtual().iEmp = 1;
        ProjetoAtual().sEmp = "LANCHONETE TESTE";
        ProjetoAtual().iUsuario = 1;
        ProjetoAtual().sUsuario = "ANA";
        ProjetoAtual().iIDCaixa = 1;

        CriaArquivoConfiguracao(ArquivoConfiguracao(), "1");
        GravaNumeroXML("CXMODOIMPCAIXA", 1, ArquivoConfiguracao());
        GravaTextoXML("CAMIMPCAIXA", "CAIXA01", ArquivoConfiguracao());
        GravaNumeroXML("EDBALANCALARGURACODIGOBARRAS", 13, ArquivoConfiguracao());
        GravaNumeroXML("EDBALANCALARGURACODIGOPRODUTO", 4, ArquivoConfiguracao());
        GravaNumeroXML("EDBALANCACODIGOBARRASDIGITOINICIAL", 2, ArquivoConfiguracao());
        // The receipt printer of role "CAIXA" writes into a file of the program folder.
        const std::string arq = ArquivoConfigImpressoraPOS("CAIXA");
        CriaConfigImpressoraPOS(arq);
        GravaNumeroXML("MODELO", int(ppEscPosEpson), arq);
        GravaTextoXML("PORTA", pasta.File("caixa.prn"), arq);
        GravaNumeroXML("COLUNAS", 48, arq);
        GravaNumeroXML("PAGINADECODIGO", int(pc850), arq);
        GravaLogicoXML("TRADUZIRTAGS", true, arq);
    }
    void TearDown() override {
        if (DAZaPosPrinter1().Ativo()) DAZaPosPrinter1().Desativar();
        Limpa();
        Clock::Reset();
        DefineFonteDataHoraServidor(nullptr);
        TelasTeste::TearDown();
    }
    void Limpa() {
        // A sale left holding its lines for its document lets them go first.
        Sql("update venda set conteudo_documento = null where conteudo_documento is not null;"
            "delete from venda_transacao_tef; delete from devolucaoitem; delete from caixaitem;"
            " delete from venda_pag_antecipado; delete from encerravendaitem; delete from encerravenda;"
            " delete from vendaitemopcional; delete from vendaitem; delete from trocogarcom; delete from venda;"
            " delete from caixa; delete from movimentoestoque; delete from movimento_estoque_composicao;"
            " delete from setor_estoque_material; delete from setor_estoque_composicao; delete from creceber;"
            " delete from movimentocontacliente; delete from movimentocontacorrente; delete from contacorrente;"
            " delete from formapgto; delete from materiais_opcional; delete from opcional; delete from promocao;"
            " delete from materiais_combo; delete from materiais_composicao; delete from materiais;"
            " delete from desc_tamanho_material; delete from setor_estoque; delete from unidades;"
            " delete from categoria; delete from clientes; delete from comanda; delete from mesa");
    }


    // A counter sale of the open shift at this workstation with its lines (product, quantity, unit
    // price); line totals are quantity x price. Returns the sale id.
    int NovaVenda(const std::vector<std::tuple<int, double, double>>& linhas, int sit = 0) {
        const int id = ProximoCodigo("venda", "ven_001", 1, "emp_001", "");
        ExecutaSQLParametros("insert into venda (ven_001, emp_001, ven_029, ven_002, ven_004, ven_024, sit_001, ven_007,"
                             " ven_008, ven_009, ven_023, dat_001_1, usu_001_1, id_caixa_abertura, terminal_abertura)"
                             " values (:id, 1, :nro, 0, localtimestamp, 'B', :sit, 0, 0, 0, 'N', localtimestamp, 1, 1, :t)",
                             VariantArray{id, id, sit, std::string("CX1")});
        int n = 0;
        for (const auto& [mat, qtd, preco] : linhas)
            ExecutaSQLParametros("insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005,"
                                 " desconto, acrescimo, sit_001, ite_011, ite_008, ite_012, quantidade_impressao, ite_013,"
                                 " data_hora_lancamento) values (1, :v, :i, :m, :q, :p, :t, 0, 0, 4, 'N', 'N', 'N', :q2, 0,"
                                 " localtimestamp)",
                                 VariantArray{id, ++n, mat, qtd, preco, qtd * preco, qtd});
        Sql("select fn_calcula_total_venda(" + std::to_string(id) + ", 1)");
        return id;
    }

    // An open tab ("C" of number `numero`) or table ("M": the table of number `numero`, id 100 +
    // `numero`, made when missing) of the open shift with its lines (product, quantity, unit
    // price), in status `sit`. Returns the sale id.
    int NovaConta(const std::string& tipo, int numero, const std::vector<std::tuple<int, double, double>>& linhas,
                  int sit = 8) {
        const int id = NovaVenda(linhas, sit);
        if (tipo == "M")
            ExecutaSQLParametros("insert into mesa (mes_001, emp_001, mes_002, mes_003, sit_001) values (:id, 1,"
                                 " :nome, :numero, 4) on conflict do nothing",
                                 VariantArray{100 + numero, "MESA " + std::to_string(numero), numero});
        ExecutaSQLParametros("update venda set ven_024 = :tipo, ven_025 = :mesa, ven_026 = :comanda, terminal_abertura ="
                             " null where ven_001 = :id and emp_001 = 1",
                             VariantArray{tipo, tipo == "M" ? Variant(100 + numero) : Variant(Null),
                                          tipo == "C" ? Variant(numero) : Variant(Null), id});
        return id;
    }

    // The workstation's checkout scale: a Filizola at 9600 8N1 on `porta` (a pseudo-terminal peer),
    // read with `timeout` ms.
    void BalancaDaEstacao(const std::string& porta, int timeout) {
        GravaLogicoXML("CKUTILIZABALANCA", true, ArquivoConfiguracao());
        GravaNumeroXML("CBBALANCAMODELO", int(balFilizola), ArquivoConfiguracao());
        GravaTextoXML("CBBALANCADATABITS", "8", ArquivoConfiguracao());
        GravaTextoXML("CBBALANCABAUD", "9600", ArquivoConfiguracao());
        GravaTextoXML("CBBALANCAPORTASERIAL", porta, ArquivoConfiguracao());
        GravaNumeroXML("EDBALANCATIMEOUT", timeout, ArquivoConfiguracao());
    }

    // The next justification asked (a sale's cancellation) is `texto`.
    void Justificativa(const std::string& texto) {
        dialogs.OnModal("TfrmMemo", [texto](ModalScreen& s) {
            auto& m = TelaDe<TfrmMemo>(s);
            m.Memo1->setPlainText(QString::fromStdString(texto));
            return m.btConfirmaClick() ? 1 : 2;
        });
    }

    // What the receipt printer of role "CAIXA" wrote, once its port is closed.
    std::string SaidaImpressora() {
        if (DAZaPosPrinter1().Ativo()) DAZaPosPrinter1().Desativar();
        std::ifstream f(pasta.File("caixa.prn"), std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    // The receipt printer of role "CAIXA" with `colunas` columns, passing tags through untranslated,
    // so that its file holds the coupon's text in the printer's code page.
    void ImpressoraTexto(int colunas) {
        const std::string arq = ArquivoConfigImpressoraPOS("CAIXA");
        GravaNumeroXML("COLUNAS", colunas, arq);
        GravaLogicoXML("TRADUZIRTAGS", false, arq);
    }
    // What that printer received, read back as text: after its start-up commands, with the printer's
    // line feed shown as the CR LF of the text.
    std::string TextoImpressora() {
        std::string t = FromCodePage(SaidaImpressora(), "CP850");
        const std::string inicio = "\x1b" "2\x1bt\x02";
        if (t.rfind(inicio, 0) == 0) t.erase(0, inicio.size());
        std::string saida;
        for (char c : t) saida += c == '\n' ? std::string("\r\n") : std::string(1, c);
        return saida;
    }
    // A golden file of the sales tests (src/sales/tests/golden).
    static std::string Golden(const std::string& nome) {
        const char* fonte = std::getenv("VANTRE_SOURCE_DIR");
        const auto path = std::filesystem::path(fonte ? fonte : ".") / "src/sales/tests/golden" / nome;
        std::ifstream f(path, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
};

}  // namespace vantre::test
