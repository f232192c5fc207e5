#include "shell/db/ArquivoServidor.h"

#include <filesystem>

#include "base/DataSet.h"
#include "base/Installation.h"
#include "base/ProgramFolder.h"
#include "base/Scrambler.h"
#include "base/SettingsStore.h"

namespace vantre {

std::string ArquivoServidor() { return ProgramFolder::File("CONF/SERVER.XML"); }

bool LerArquivoServidor(const std::string& arquivo, DadosServidor& dados) {
    dados = {};
    TMemDataSet ds;
    try {
        if (!CarregaArquivoDados(arquivo, ds) || ds.IsEmpty()) return false;
    } catch (const Exception&) {
        return false;  // an unreadable file counts as a missing one: the server dialog asks again
    }
    ds.First();
    auto text = [&](const char* field) {
        return ds.FieldIndex(field) < 0 ? std::string() : ds.FieldByName(field).AsString();
    };
    dados.Servidor = text("SERVER");
    dados.Usuario = text("USERNAME");
    dados.Porta = text("PORT");
    dados.Banco = text("DATABASE");
    dados.Senha = EmbaralhaTexto("D", text("PASSWORD"));
    return true;
}

void GravaArquivoServidor(const std::string& arquivo, const DadosServidor& dados) {
    std::filesystem::create_directories(std::filesystem::path(arquivo).parent_path());
    TMemDataSet ds({{"SERVER", TFieldType::String, 256},
                    {"USERNAME", TFieldType::String, 255},
                    {"PORT", TFieldType::String, 10},
                    {"DATABASE", TFieldType::String, 255},
                    {"PASSWORD", TFieldType::String, 255}});
    ds.Append();
    ds.SetValue("SERVER", dados.Servidor);
    ds.SetValue("USERNAME", dados.Usuario);
    ds.SetValue("PORT", dados.Porta);
    ds.SetValue("DATABASE", dados.Banco);
    const std::string senha = dados.Senha.empty() ? Installation::SenhaPadraoBanco() : dados.Senha;
    ds.SetValue("PASSWORD", EmbaralhaTexto("C", senha));
    SalvaArquivoDados(arquivo, ds);
}

}  // namespace vantre
