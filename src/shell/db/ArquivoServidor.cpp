#include "shell/db/ArquivoServidor.h"

#include <filesystem>

#include "base/DataSet.h"
#include "base/Installation.h"
#include "base/ProgramFolder.h"
#include "base/Scrambler.h"
#include "base/SettingsStore.h"
#include "base/Text.h"

namespace vantre {

namespace {

bool SenhaLegivel(const std::string& senha) {
    for (unsigned char c : senha)
        if (c < 32 || c == 127) return false;
    return IsValidUtf8(senha);
}

}  // namespace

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
    try {
        dados.Senha = EmbaralhaTexto("D", text("PASSWORD"));
    } catch (const EConvertError&) {
        dados.SenhaIlegivel = true;
    }
    // A password restored with the wrong key is noise: control characters or no valid UTF-8.
    if (!dados.SenhaIlegivel && !SenhaLegivel(dados.Senha)) dados.SenhaIlegivel = true;
    if (dados.SenhaIlegivel) dados.Senha.clear();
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
