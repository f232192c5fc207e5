#pragma once
// A counter sale paid by card through the workstation's TEF manager: the simulated file-exchange
// manager (a program that lives on whatever happens to ours) serving the TEF_DIAL files, the card
// module as a program start makes it (short waits), and the sale's standing charges at the manager.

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

inline std::string GoldenTef(const std::string& nome, const std::string& atual) {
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
        ConfiguraTef(*tef);
        DefinePagamentoCartao(tef.get());
    }
    void ConfiguraTef(TFTef& t) {
        TDAZaTEFD& c = t.DAZaTEFDNfce;
        c.SetEsperaSleep(10);
        c.SetEsperaSTS(15);  // the status comes in milliseconds; the bound only catches a dead manager
        c.SetAutoAtivarGP(false);
        c.EsperaMinimaMensagemFinal = 0;
        c.RelogioMs = [this, r = c.RelogioMs] { return r() + avanco; };
        c.Dormir = [this, d = c.Dormir](int ms) {
            if (ao_dormir) ao_dormir();
            d(ms < 10 ? ms : 10);
            if (ms > 10) avanco += ms - 10;
        };
    }
    // The standing charges at the manager (from ledger line `desde` on): approved and confirmed,
    // neither undone nor cancelled.
    int CobrancasDePe(size_t desde = 0) {
        const auto razao = gp->Razao();
        int n = 0;
        std::set<std::string> canceladas;
        for (size_t i = desde; i < razao.size(); ++i)
            if (razao[i].Header == "CNC" && razao[i].Estado != EstadoLancamentoTEF::Desfeita)
                canceladas.insert(razao[i].NSUOriginal);
        for (size_t i = desde; i < razao.size(); ++i)
            n += razao[i].Header == "CRT" && razao[i].Estado == EstadoLancamentoTEF::Confirmada &&
                 !canceladas.count(razao[i].NSU);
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

}  // namespace vantre::test
