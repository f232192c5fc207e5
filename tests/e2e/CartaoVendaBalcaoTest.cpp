// A counter sale paid by card and cash through the workstation's TEF manager (the simulated
// file-exchange manager, a program that lives on whatever happens to ours): the card module, the
// closing engine and the database together; and a manager that dies while the closing waits.

#include <sys/wait.h>
#include <unistd.h>

#include <QLineEdit>
#include <QPushButton>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

#include "EncerraVendaTeste.h"
#include "base/FileUtils.h"
#include "base/ProgramFolder.h"
#include "base/SettingsStore.h"
#include "fiscal/emission/UTef.h"
#include "sales/TelasSales.h"
#include "sales/uPDVFechamento.h"
#include "shell/access/uConfirmacaoSenha.h"
#include "shell/forms/Telas.h"
#include "shell/venda/TelaTef.h"
#include "support/tef/GerenciadorTEFSimulado.h"
#include "ui/Edits.h"

namespace vantre::test {
namespace {

std::string GoldenTef(const std::string& nome, const std::string& atual) {
    const auto arquivo = std::filesystem::path(__FILE__).parent_path() / "golden" / nome;
    if (std::getenv("VANTRE_GRAVA_GOLDEN")) {
        std::filesystem::create_directories(arquivo.parent_path());
        std::ofstream(arquivo, std::ios::binary) << atual;
    }
    std::ifstream f(arquivo, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

class CartaoVendaBalcao : public EncerraVendaTeste {
protected:
    void SetUp() override {
        EncerraVendaTeste::SetUp();
        gp = std::make_unique<GerenciadorTEFSimulado>(ConjuntoTEF::Dial);
        gp->Iniciar();
        NovoTef();
    }
    void TearDown() override {
        TEncerraVenda::PontoTeste = nullptr;
        DefinePagamentoCartao(nullptr);
        tef.reset();
        gp.reset();
        EncerraVendaTeste::TearDown();
    }
    // The module as a program start makes it, with short waits (the long pauses pass at once).
    void NovoTef() {
        DefinePagamentoCartao(nullptr);
        tef.reset();
        tef = std::make_unique<TFTef>();
        TDAZaTEFD& c = tef->DAZaTEFDNfce;
        c.SetEsperaSleep(10);
        c.SetEsperaSTS(1);
        c.SetAutoAtivarGP(false);
        c.EsperaMinimaMensagemFinal = 0;
        c.RelogioMs = [this, r = c.RelogioMs] { return r() + avanco; };
        c.Dormir = [this, d = c.Dormir](int ms) {
            if (ao_dormir) ao_dormir();
            d(ms < 10 ? ms : 10);
            if (ms > 10) avanco += ms - 10;
        };
        DefinePagamentoCartao(tef.get());
    }
    // The sale's standing charges at the manager: approved and confirmed, neither undone nor cancelled.
    int CobrancasDePe() {
        int n = 0;
        std::set<std::string> canceladas;
        for (const auto& l : gp->Razao())
            if (l.Header == "CNC" && l.Estado != EstadoLancamentoTEF::Desfeita) canceladas.insert(l.NSUOriginal);
        for (const auto& l : gp->Razao())
            n += l.Header == "CRT" && l.Estado == EstadoLancamentoTEF::Confirmada && !canceladas.count(l.NSU);
        return n;
    }
    void PreparaTela(TelaEncerramentoTeste& t, int id) {
        EncerraVendaTeste::PreparaTela(t, id);
        Paga(t, {{kCartaoTef, 20.00}, {kDinheiro, 30.00}});
    }

    std::unique_ptr<GerenciadorTEFSimulado> gp;
    std::unique_ptr<TFTef> tef;
    int64_t avanco = 0;
    std::function<void()> ao_dormir;
};

TEST_F(CartaoVendaBalcao, ACardAndCashClosingChargesOnceKeepsItsIdentityAndPrintsTheVoucher) {
    RegistraTelasSales();
    GravaLogicoXML("PRE_FECHAMENTOPDVCKIMPCUPOM", false, ArquivoConfiguracao());
    const int id = NovaVenda({{kXBurguer, 1, 20.00}, {kRefri, 2, 6.00}, {kSuco, 1, 8.50}, {kBrinde, 1, 0.01}});
    std::unique_ptr<QDialog> tela = CriaTela("TfrmPDVFechamento", nullptr, {id, false, 0.0});
    auto& t = dynamic_cast<TfrmPDVFechamento&>(*tela);
    t.show();
    auto& d = t.Dados();
    d.pagamentos[0] = {kCartaoTef, 20.00};
    d.pagamentos[1] = {kDinheiro, 30.00};
    d.imprimir_cupom = false;
    t.CalculaValorPago();
    dialogs.Answer(DialogResult::No);  // "Deseja imprimir TEF?": printed once already, after the charge
    ASSERT_TRUE(TEncerraVenda(t).Executa()) << dialogs.LastMessage();

    const std::string v = std::to_string(id);
    EXPECT_EQ(Inteiro("select sit_001 from venda where ven_001=" + v), 1);
    EXPECT_EQ(Texto("select situacao || ' ' || cnf_enviado || ' ' || tipo_gp || ' ' || rede || ' ' || (nsu <> '') || ' ' || "
                    "documento || ' ' || to_char(valor, 'FM990.00') from venda_transacao_tef"),
              "C true " + std::to_string(int(TDAZaTEFDTipo::gpTefDial)) + " SIMULADA true " +
                  std::to_string(t.Dados().nro_venda) + " 20.00");
    EXPECT_EQ(CobrancasDePe(), 1);
    const auto razao = gp->Razao();
    ASSERT_EQ(razao.size(), 1u);
    EXPECT_EQ(razao[0].ValorCentavos, 2000);
    EXPECT_EQ(razao[0].CNFs, 1);
    // The line holds the authorisation.
    EXPECT_EQ(Texto("select (coalesce(i.autorizacao, '') <> '')::text from encerravendaitem i join encerravenda e on "
                    "e.enc_001=i.enc_001 where e.ven_001=" + v + " and i.id_formapgto=2"),
              "true");

    std::string tef_txt;
    ASSERT_TRUE(ReadWholeFile(ProgramFolder::File("Tef.txt"), tef_txt));
    EXPECT_EQ(tef_txt, GoldenTef("tef_cartao_dinheiro.txt", tef_txt));
    EXPECT_NE(tef_txt.find("</corte>"), std::string::npos);
    const std::string impresso = SaidaImpressora();
    EXPECT_EQ(impresso, GoldenTef("tef_cartao_dinheiro.prn", impresso));
}

// The manager dies while the closing waits for its answer: Esc on the wait panel ends the wait and
// nothing is recorded; its late approval is undone when the module starts again.
TEST_F(CartaoVendaBalcao, EscStopsTheWaitForADeadManagerAndItsLateApprovalIsUndoneAtTheNextStart) {
    const int id = NovaVenda({{kXBurguer, 1, 20.00}, {kRefri, 2, 6.00}, {kSuco, 1, 8.50}, {kBrinde, 1, 0.01}});
    gp->Config().Roteiro = RoteiroSimuladorTEF::RespostaTardia;
    gp->Config().AtrasoTardioMs = 1500;
    gp->Aplicar();
    int esperas = 0;
    ao_dormir = [&] {
        if (++esperas == 50) SolicitaInterrupcaoTef();  // the operator's Esc, confirmed
    };
    TelaEncerramentoTeste t;
    PreparaTela(t, id);
    EXPECT_FALSE(TEncerraVenda(t).Executa());
    ao_dormir = nullptr;
    EXPECT_EQ(Inteiro("select count(*) from venda_transacao_tef"), 0);
    EXPECT_EQ(Inteiro("select sit_001 from venda where ven_001=" + std::to_string(id)), 0);

    // The late approval arrives; the next start undoes it and the next closing charges once.
    ASSERT_TRUE(gp->EsperaRecebidas(1));
    for (int i = 0; i < 300 && gp->Razao().empty(); ++i) usleep(10000);
    gp->Config().Roteiro = RoteiroSimuladorTEF::Normal;
    gp->Aplicar();
    NovoTef();
    TelaEncerramentoTeste outra;
    PreparaTela(outra, id);
    EXPECT_TRUE(TEncerraVenda(outra).Executa()) << dialogs.LastMessage();
    EXPECT_EQ(CobrancasDePe(), 1);
}

}  // namespace
}  // namespace vantre::test
