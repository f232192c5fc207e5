#pragma once
// The closing tests' parts: a headless closing screen that holds its state and computes it as
// the closing screen does, scripted stand-ins of the card-payment manager and of the fiscal
// emission that write what they did into files (so a test sees it across a forked child too) and
// run a test's step while they work, a snapshot of every table a closing touches, and workstations
// run at once in processes of their own.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "BalcaoTeste.h"
#include "EstacoesTeste.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/Workstation.h"
#include "sales/EncerraVenda.h"
#include "sales/VendaBalcaoBase.h"
#include "shell/venda/BloqueioVenda.h"
#include "shell/venda/EmissaoFiscal.h"
#include "shell/venda/PagamentoCartao.h"

namespace vantre::test {

// The closing screen without widgets.
class TelaEncerramentoTeste : public TelaEncerramento {
public:
    DadosFechamento d;
    DadosFechamento& Dados() override { return d; }
    void CalculaValorPago() override { CalculaTotaisFechamento(d); }

    // The customer picker chooses this customer (0: none).
    int cliente_escolhido = 0;
    void Alterar1Click() override {
        if (cliente_escolhido) d.cli_001 = cliente_escolhido;
    }
    // The instalments dialog: confirmed with these instalments when set, else the default.
    bool responde_fiado = false;
    ResultadoFiado fiado;
    double valor_fiado_pedido = 0;
    bool VendaFiadoCrediario(int id_venda, int id_cliente, double valor_fiado, ResultadoFiado& r) override {
        valor_fiado_pedido = valor_fiado;
        if (!responde_fiado) return TelaEncerramento::VendaFiadoCrediario(id_venda, id_cliente, valor_fiado, r);
        r = fiado;
        r.id_cliente = id_cliente;
        return true;
    }
    // The "Menu fiscal" choice; empty: Esc.
    std::string escolha_fiscal;
    bool ChamaFiscal(std::string& forma) override {
        forma = escolha_fiscal;
        return !forma.empty();
    }
    std::vector<std::string> parcelas;
    void LimpaParcelas() override { parcelas.clear(); }
    void insereParcela(int id_formapgto, const std::string& desc, double valor, const std::string&, bool, bool,
                       bool) override {
        parcelas.push_back(desc + " " + FormatFloat("0.00", valor));
    }
    int vias_impressas = 0, fechada = 0;
    bool confirma_habilitado = true;
    void ImprimeCupom(bool, int numero_vias) override { vias_impressas += numero_vias; }
    void HabilitaConfirma(bool h) override { confirma_habilitado = h; }
    void Fecha() override { ++fechada; }
};

// Runs `roda` (a closing, or another write with a test hook of the same kind) in a child process on
// a connection of its own, a workstation, that ends itself when the write reaches `ponto` (the hook
// `gancho`, TEncerraVenda::PontoTeste by default), as a crash or a power cut would; true when the
// child got there.
inline bool CortaNoPasso(int ponto, const std::function<void()>& roda,
                         std::function<void(int)>* gancho = &TEncerraVenda::PontoTeste) {
    return CortaNoPasso(ponto, [gancho](std::function<void(int)> passo) { *gancho = std::move(passo); }, roda);
}

// A line launched on the open counter sale `id_venda` of company 1 as the counter screens launch it
// (the line, then the sale's totals, each one write under the sale's hold) on `conexao`. Raises
// EVendaRecusada when a closing holds the sale or it was closed meanwhile.
inline void LancaLinhaBalcao(TConexao& conexao, int id_venda, int produto, double quantidade, double preco) {
    EscreveVenda(conexao, 1, id_venda, [&] {
        GravaItemVenda(conexao, 1, id_venda, 0,
                       {{"mat_001", produto}, {"ite_002", quantidade}, {"ite_003", preco},
                        {"ite_005", quantidade * preco}, {"ite_012", std::string("N")}, {"sit_001", 4},
                        {"ite_011", std::string("N")}, {"ite_008", std::string("N")},
                        {"quantidade_impressao", quantidade}, {"desconto", 0.0}, {"ite_013", 0}});
    });
    double total = 0;
    EscreveVenda(conexao, 1, id_venda, [&] { PostaVendaBalcao(conexao, 1, id_venda, nullptr, total); });
}

inline void AcrescentaLinha(const std::string& arquivo, const std::string& linha) {
    std::ofstream f(arquivo, std::ios::app);
    f << linha << "\n";
}
inline std::vector<std::string> LinhasArquivo(const std::string& arquivo) {
    std::vector<std::string> linhas;
    std::ifstream f(arquivo);
    for (std::string l; std::getline(f, l);) linhas.push_back(l);
    return linhas;
}

// The card-payment manager: approves, refuses or throws as scripted (approving when the script
// is empty); every charge ("CRT") and undo ("DESFAZ") goes into its file.
class CartaoRoteiro : public PagamentoCartao {
public:
    enum Resposta { Aprova, Recusa, Lanca };
    explicit CartaoRoteiro(std::string arquivo) : arquivo_(std::move(arquivo)) {}
    std::deque<Resposta> roteiro;
    bool desfaz = true;

    // The table closing's charge: as a card sale of slot "1" without a document, its payment code
    // and operation recorded ("ADD <code> <operation>").
    bool AdicionarPagamento(const std::string& indice, double valor, int operacao, RespostaCartao& resposta) override {
        const bool aprovada = CRT(valor, indice, "", "1", resposta);
        if (aprovada) AcrescentaLinha(arquivo_ + ".cnf", "ADD " + indice + " " + std::to_string(operacao));
        return aprovada;
    }
    // The manager's cancellation of a sale's cards ("CANCELA" with the sale and the count): cancels
    // those whose authorisation is in `cancela`; `durante` runs while the manager is open.
    std::vector<std::string> cancela;
    std::function<void()> durante;
    std::vector<TransacaoCartao> CancelaTransacoesVenda(int venda, std::vector<TransacaoCartao> t) override {
        AcrescentaLinha(arquivo_, "CANCELA " + std::to_string(venda) + " " + std::to_string(t.size()));
        if (durante) durante();
        for (auto& c : t) {
            c.cancelada = std::find(cancela.begin(), cancela.end(), c.autorizacao) != cancela.end();
            if (!c.cancelada) c.mensagem = "TRANSACAO NAO ENCONTRADA";
        }
        return t;
    }
    bool CRT(double valor, const std::string& indice, const std::string& documento, const std::string& campo,
             RespostaCartao& resposta) override {
        const Resposta r = roteiro.empty() ? Aprova : roteiro.front();
        if (!roteiro.empty()) roteiro.pop_front();
        if (r == Lanca) throw EInOutError("Gerenciador padrão não está ativo");
        if (r == Recusa) return false;
        resposta.autorizacao = "AUT" + std::to_string(LinhasArquivo(arquivo_).size() + 1);
        resposta.codbandeira = "1";
        resposta.descbandeira = "VISA";
        resposta.estacao = NomeComputador();
        resposta.tipo_gp = 3;
        resposta.rede = "REDE";
        resposta.nsu = "NSU" + resposta.autorizacao.substr(3);
        resposta.finalizacao = "FIN" + resposta.autorizacao.substr(3);
        AcrescentaLinha(arquivo_, "CRT " + campo + " " + FormatFloat("0.00", valor) + " " + indice + " " + documento +
                                      " " + resposta.autorizacao);
        return true;
    }
    bool DesfazTransacao(double valor, const std::string& documento, const RespostaCartao& resposta) override {
        AcrescentaLinha(arquivo_ + ".cnf", (resposta.cnf_enviado ? "CNC " : "NCN ") + resposta.autorizacao);
        if (desfaz) AcrescentaLinha(arquivo_, "DESFAZ " + FormatFloat("0.00", valor) + " " + resposta.autorizacao);
        return desfaz;
    }
    // The confirmation of an approval ("CNF <authorisation>", and whether it came marked as to be
    // confirmed) and the undos ("NCN"/"CNC"), in their own file; `ao_confirmar` runs before the
    // answer `confirma`.
    bool confirma = true;
    std::function<void(const RespostaCartao&)> ao_confirmar;
    int tipo_gp = 0;
    bool ConfirmaTransacao(const RespostaCartao& resposta) override {
        AcrescentaLinha(arquivo_ + ".cnf", "CNF " + resposta.autorizacao + (resposta.cnf_enviado ? " marcada" : ""));
        if (ao_confirmar) ao_confirmar(resposta);
        return confirma;
    }
    int TipoGerenciador() const override { return tipo_gp; }
    std::vector<std::string> Protocolo() const { return LinhasArquivo(arquivo_ + ".cnf"); }
    int Cobrancas() const { return Conta("CRT "); }
    int Cancelamentos() const { return Conta("CANCELA "); }
    int Desfeitas() const { return Conta("DESFAZ "); }

private:
    int Conta(const std::string& prefixo) const {
        int n = 0;
        for (const auto& l : LinhasArquivo(arquivo_)) n += l.rfind(prefixo, 0) == 0;
        return n;
    }
    std::string arquivo_;
};

// The fiscal emission: offers every document; authorises (recording the key on the sale, as the
// real emission does), refuses or throws as set; every attempt goes into its file.
class EmissaoRoteiro : public EmissaoFiscal {
public:
    enum Resposta { Autoriza, Recusa, Lanca };
    explicit EmissaoRoteiro(std::string arquivo) : arquivo_(std::move(arquivo)) {}
    Resposta resposta = Autoriza;
    // Runs during each attempt, once it is recorded.
    std::function<void()> durante;

    bool EnviaNFCeContingencia(const std::vector<NFCePendente>&, int& qtde) override {
        qtde = 0;
        return true;
    }
    DocumentosEmissao Documentos() const override { return {true, true, true, true}; }
    bool AutorizarCFe(int id_venda, int id_empresa, int& codigo, std::string& mensagem) override {
        codigo = 1999;
        mensagem = "Rejeição de teste";
        return Emite("SAT", id_venda, id_empresa);
    }
    bool AutorizarNFCe(int id_venda, int id_empresa, TOpNFCe op) override {
        return Emite(op == opNfceOffLine ? "NFCE-OFFLINE" : "NFCE", id_venda, id_empresa);
    }
    bool EmitirECF(int id_venda, int id_empresa) override { return Emite("ECF", id_venda, id_empresa); }
    bool EmitirNFe(int id_venda, int) override { return Emite("NFE", id_venda, 1); }
    int Emissoes() const { return int(LinhasArquivo(arquivo_).size()); }

private:
    bool Emite(const std::string& tipo, int id_venda, int id_empresa) {
        AcrescentaLinha(arquivo_, tipo + " " + std::to_string(id_venda));
        if (durante) durante();
        if (resposta == Lanca) throw EInOutError("Falha de comunicação com a SEFAZ");
        if (resposta == Recusa) return false;
        ExecutaSQLParametros("update venda set ven_038=:chave, tipofiscal=:tipo where ven_001=:venda and emp_001=:emp",
                             VariantArray{"35261200000000000000650010000000011000000010",
                                          tipo == "NFCE-OFFLINE" ? std::string("NFCE") : tipo, id_venda, id_empresa});
        return true;
    }
    std::string arquivo_;
};

class EncerraVendaTeste : public BalcaoTeste {
protected:
    void SetUp() override {
        BalcaoTeste::SetUp();
        DefinePagamentoCartao(nullptr);
        DefineEmissaoFiscal(nullptr);
    }
    void TearDown() override {
        TEncerraVenda::PontoTeste = nullptr;
        DefinePagamentoCartao(nullptr);
        DefineEmissaoFiscal(nullptr);
        BalcaoTeste::TearDown();
    }

    // The screen for an open counter sale, as the closing screen fills it (receipt printing on).
    void PreparaTela(TelaEncerramentoTeste& t, int id_venda) {
        t.d.id_venda = id_venda;
        t.d.nro_venda = Inteiro("select ven_029 from venda where ven_001=" + std::to_string(id_venda));
        t.d.tipo_venda = "B";
        t.d.id_caixa = 1;
        t.d.total_itens = Valor("select sum(ite_005) from vendaitem where sit_001=4 and ven_001=" + std::to_string(id_venda));
        t.d.imprimir_cupom = true;
        t.CalculaValorPago();
    }
    static void Paga(TelaEncerramentoTeste& t, std::vector<PagamentoFechamento> pagos) {
        pagos.resize(3);
        t.d.pagamentos = std::move(pagos);
        t.CalculaValorPago();
    }
    // The screen for the open sale `id_venda` with its fiscal document chosen (`forma`: "NFCE",
    // "NFE" ...), paid with `pagos`, for the customer `cliente` (0: none).
    void PreparaFiscal(TelaEncerramentoTeste& t, int id_venda, const char* forma, std::vector<PagamentoFechamento> pagos,
                       int cliente = 0) {
        PreparaTela(t, id_venda);
        if (cliente) t.d.cli_001 = cliente;
        t.d.emite_fiscal = true;
        t.escolha_fiscal = forma;
        Paga(t, std::move(pagos));
    }
    // A column of the company 1's sale as text ("" when null).
    std::string DaVenda(const std::string& coluna, int venda) {
        return Texto("select coalesce(" + coluna + "::text, '') from venda where emp_001=1 and ven_001=" +
                     std::to_string(venda));
    }

    // Every table a closing touches (row counts) and the sale's own state.
    std::map<std::string, std::string> Estado(int id_venda) {
        const std::string v = std::to_string(id_venda);
        std::map<std::string, std::string> e;
        for (const char* tabela : {"encerravenda", "encerravendaitem", "caixaitem", "movimentoestoque",
                                   "movimento_estoque_composicao", "creceber", "movimentocontacliente",
                                   "movimentocontacorrente", "venda_transacao_tef"})
            e[tabela] = std::to_string(Inteiro(std::string("select count(*) from ") + tabela));
        e["venda"] = Texto("select sit_001 || ' ' || ven_009 || ' ' || ven_008 || ' ' || ven_007 || ' ' || coalesce(cli_001::text, '-') "
                           "|| ' ' || coalesce(cpf_cliente, '-') || ' ' || coalesce(ven_038, '-') from venda where ven_001=" + v);
        e["numero_cupom"] = Texto("select coalesce(numero_cupom::text, '-') from venda where ven_001=" + v);
        e["vendaitem pagos"] = std::to_string(Inteiro("select count(*) from vendaitem where ite_012='S' and ven_001=" + v));
        e["clientes"] = Texto("select string_agg(cli_001 || ':' || coalesce(saldo_atual, 0) || '/' || coalesce(em_haver, 0), ' ' "
                              "order by cli_001) from clientes");
        e["setor_estoque_material"] = Texto("select coalesce(string_agg(id_material || ':' || quantidade, ' ' order by id_material), '') "
                                            "from setor_estoque_material");
        return e;
    }
    // Runs `estacao(e)` for e = 0 .. n - 1 at once, each in a process of its own with a connection of
    // its own (a workstation); the line each returned, in order (a process that failed or returned
    // nothing fails the test, its line saying why).
    std::vector<std::string> Estacoes(int n, const std::function<std::string(int)>& estacao) {
        std::vector<pid_t> filhos;
        for (int e = 0; e < n; ++e) {
            const std::string arquivo = pasta.File("estacao" + std::to_string(e) + ".txt");
            std::filesystem::remove(arquivo);
            const pid_t pid = fork();
            if (pid == 0) {
                int codigo = 0;
                try {
                    TConexao propria;
                    ConectaTeste(propria);
                    DefineConexaoPadrao(&propria);
                    AcrescentaLinha(arquivo, estacao(e));
                } catch (const std::exception& ex) {
                    AcrescentaLinha(arquivo, std::string("erro ") + ex.what());
                    codigo = 1;
                }
                // No destructor of the parent's state runs in the child.
                _exit(codigo);
            }
            filhos.push_back(pid);
        }
        std::vector<std::string> resultados;
        for (size_t e = 0; e < filhos.size(); ++e) {
            int status = 0;
            waitpid(filhos[e], &status, 0);
            const auto linhas = LinhasArquivo(pasta.File("estacao" + std::to_string(e) + ".txt"));
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0 && !linhas.empty())
                << (linhas.empty() ? "sem resultado" : linhas.front());
            resultados.push_back(linhas.empty() ? std::string("sem resultado") : linhas.front());
        }
        return resultados;
    }

    // The closing of `tela` cut off at `ponto` (CortaNoPasso).
    bool EncerraAteCorte(int ponto, TelaEncerramentoTeste tela) {
        return CortaNoPasso(ponto, [&] { TEncerraVenda(tela).Executa(); });
    }

    // The snapshot without what a failed closing keeps by design.
    static std::map<std::string, std::string> Sem(std::map<std::string, std::string> e, std::vector<std::string> chaves) {
        for (const auto& k : chaves) e.erase(k);
        return e;
    }
};

}  // namespace vantre::test
