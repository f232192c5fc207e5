// The settings screen: loading it (FormShow: the store read once into 298 controls, the company
// row) and its confirmation's workstation writes with the company row. Goal: under 50 ms each.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>

#include <filesystem>
#include <memory>

#include "BenchConexao.h"
#include "base/Dialogs.h"
#include "base/Installation.h"
#include "base/PasswordHash.h"
#include "base/ProgramFolder.h"
#include "base/SettingsStore.h"
#include "shell/access/uConfirmacaoSenha.h"
#include "shell/configuracao/uConfiguracao.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "ui/QtDialogs.h"

namespace {

using namespace vantre;

// Answers every question yes and the supervisor confirmation with the bench's user.
class DialogsBench : public Dialogs {
public:
    // A Yes/No question gets Yes and any other set of buttons gets Ok; the caller's default result
    // is ignored.
    DialogResult MessageBox(const std::string&, const std::string&, DialogIcon, DialogButtons b,
                            DialogResult) override {
        return b == DialogButtons::YesNo ? DialogResult::Yes : DialogResult::Ok;
    }
    // Both text prompts return false and leave the string as it was, like a prompt the user
    // cancels.
    bool InputQuery(const std::string&, const std::string&, std::string&) override { return false; }
    bool PasswordQuery(const std::string&, const std::string&, std::string&) override { return false; }
    // Nothing is shown: the password confirmation is filled in and confirmed in code, and its Tag
    // tells whether it accepted the user (1) or not (2). Any other modal screen gets 2 without
    // being run.
    int ExecuteModal(ModalScreen& s) override {
        if (auto* d = dynamic_cast<DialogScreen*>(&s))
            if (auto* c = dynamic_cast<TfrmConfirmacaoSenha*>(&d->Dialog())) {
                c->edUsuario->setText("bench94");
                c->edSenha->setText("b94");
                c->Confirma();
                return c->Tag == 1 ? 1 : 2;
            }
        return 2;
    }
};

// Builds the surroundings the screen needs, in a folder named after the process id so that two
// runs do not share a store, and puts the previous state back at the end. Abre must succeed before
// tela is used.
class Ambiente {
public:
    // The user and password must equal those DialogsBench types; the row holds the hash of the
    // password, not its text. The folder is redirected before the store's path is asked for and
    // the store created.
    Ambiente()
        : pasta_(std::filesystem::temp_directory_path() / ("vantre_bench_cfg_" + std::to_string(::getpid()))),
          banco_("insert into empresas (emp_001, emp_002, emp_004) values (94, 'BENCH CONFIGURACAO', "
                 "'11.222.333/0001-81') on conflict do nothing;"
                 "insert into usuarios (usu_001, usu_002, usu_003, usu_004, b_acesso_configuracao) values "
                 "(94, 'BENCH', 'bench94', '" + GeraHashSenha("b94") + "', true) on conflict do nothing;",
                 "delete from usuarios where usu_001 = 94; delete from empresas where emp_001 = 94") {
        std::filesystem::create_directories(pasta_);
        ProgramFolder::Set(pasta_.string());
        Installation::Create();
        CriaArquivoConfiguracao(ArquivoConfiguracao(), "1");
        anterior_ = SetDialogs(&dialogs_);
    }
    // The screen goes first, by hand: tela is declared before the other members and would
    // otherwise be destroyed last, after the dialogs and the database. The error_code form of
    // remove_all keeps a failed delete from throwing out of a destructor.
    ~Ambiente() {
        tela.reset();
        SetDialogs(anterior_);
        ProgramFolder::Reset();
        std::error_code ec;
        std::filesystem::remove_all(pasta_, ec);
    }
    // Company and user are set before the screen is built and shown. The confirmation at the end
    // saves the typed values, so the timed loops start from a filled store. On false tela is still
    // null.
    bool Abre(benchmark::State& state) {
        if (!banco_.Abre(state)) return false;
        ProjetoAtual().iEmp = 94;
        ProjetoAtual().iUsuario = 94;
        tela = std::make_unique<TfrmConfiguracao>(nullptr, -1);
        tela->FormShow();
        // A store as a configured workstation holds it: every boolean and the values typed.
        tela->DefineTexto("EDEMAILFECHAMENTOCAIXA", "gerente@vantre.test");
        tela->DefineTexto("EDNFCESENHACERTIFICADO", "senha-do-certificado");
        tela->DefineTexto("EDNFCETOKEN", "0123456789ABCDEF0123456789ABCDEF");
        tela->DefineTexto("CBNFCEUF", "SP");
        tela->DefineNumero("SEQTDEVIASPRODUCAO", 2);
        tela->btConfirmarClick();
        return true;
    }
    std::unique_ptr<TfrmConfiguracao> tela;

private:
    std::filesystem::path pasta_;
    bench::BancoBench banco_;
    DialogsBench dialogs_;
    Dialogs* anterior_ = nullptr;
};

void BM_CarregaTelaConfiguracao(benchmark::State& state) {
    Ambiente a;
    if (!a.Abre(state)) return;
    for (auto _ : state) {
        a.tela->FormShow();
        benchmark::DoNotOptimize(a.tela->Texto("EDEMAILFECHAMENTOCAIXA"));
    }
}
BENCHMARK(BM_CarregaTelaConfiguracao)->Unit(benchmark::kMillisecond);

void BM_ConfirmaTelaConfiguracao(benchmark::State& state) {
    Ambiente a;
    if (!a.Abre(state)) return;
    bool alterna = false;
    for (auto _ : state) {
        // The two values flip together: true with FANTASIA A, then false with FANTASIA B. A
        // confirmation therefore never repeats the values of the one before it.
        a.tela->Marca("CKUTILIZAGAVETA", alterna = !alterna);  // a change each time
        a.tela->DefineCampoEmpresa("emp_003", alterna ? "FANTASIA A" : "FANTASIA B");
        benchmark::DoNotOptimize(a.tela->btConfirmarClick());
    }
}
BENCHMARK(BM_ConfirmaTelaConfiguracao)->Unit(benchmark::kMillisecond);

}  // namespace
