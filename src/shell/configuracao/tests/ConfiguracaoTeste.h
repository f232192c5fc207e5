#pragma once
// The settings screen's fixture: a company and a supervisor holding the settings right, the
// workstation store of a first start, and the screen opened and loaded as the ribbon does.

#include <memory>
#include <string>

#include "TelasTeste.h"
#include "base/SettingsStore.h"
#include "shell/configuracao/uConfiguracao.h"
#include "shell/db/uProjeto.h"

namespace vantre::test {

class ConfiguracaoTeste : public TelasTeste {
protected:
    void SetUp() override {
        TelasTeste::SetUp();
        CriaEmpresa(1, "RESTAURANTE UM");
        Sql("update empresas set emp_004 = '11.222.333/0001-81' where emp_001 = 1");
        CriaUsuario(1, "SUPERVISOR", "super", "s1", "b_acesso_configuracao = true");
        ProjetoAtual().iEmp = 1;
        ProjetoAtual().iUsuario = 1;
        CriaArquivoConfiguracao(ArquivoConfiguracao(), "1");
    }
    void TearDown() override {
        Sql("delete from formapgto; delete from conta; delete from contacorrente; delete from ceps");
        TelasTeste::TearDown();
    }
    // The screen created (after the supervisor confirmation) and loaded.
    std::unique_ptr<TfrmConfiguracao> Abre() {
        Supervisor("super", "s1");
        auto tela = std::make_unique<TfrmConfiguracao>(nullptr, -1);
        tela->FormShow();
        return tela;
    }
    // "Confirma as alterações?" answered Yes, then the confirmation.
    bool Confirma(TfrmConfiguracao& tela) {
        dialogs.Answer(DialogResult::Yes);
        return tela.btConfirmarClick();
    }
    std::string Cfg() const { return ArquivoConfiguracao(); }
    // The names of the store's rows in file order.
    std::vector<std::string> Chaves() const {
        TMemDataSet ds;
        std::vector<std::string> v;
        if (!CarregaArquivoDados(ArquivoConfiguracao(), ds)) return v;
        for (ds.First(); !ds.Eof(); ds.Next()) v.push_back(ds.FieldByName("NOME").AsString());
        return v;
    }
    bool TemChave(const std::string& k) const {
        for (const auto& c : Chaves())
            if (c == k) return true;
        return false;
    }
};

}  // namespace vantre::test
