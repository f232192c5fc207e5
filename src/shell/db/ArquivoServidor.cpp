/*
 * Reads and writes the one-row file with the database connection. Reading resets the result, loads
 * the row and restores the password, and keeps three outcomes apart: no file or row, a damaged
 * file, and a row whose password is unreadable. Writing first tries a read and moves a damaged
 * file aside under a dated name before it stores the new row with the password scrambled.
 */
#include "shell/db/ArquivoServidor.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "base/Clock.h"
#include "base/DataSet.h"
#include "base/FileUtils.h"
#include "base/Format.h"
#include "base/Installation.h"
#include "base/ProgramFolder.h"
#include "base/Scrambler.h"
#include "base/SettingsStore.h"
#include "base/Text.h"

namespace vantre {

namespace {

bool SenhaLegivel(const std::string& senha) {
    // Checked byte by byte as unsigned, so accented UTF-8 letters pass while a tab, line break or
    // DEL fails. An empty password passes.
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
        struct stat st;
        // A missing file falls through to the loader; only an existing regular file of length zero
        // gets this message.
        if (stat(arquivo.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0) {
            dados.Danificado = "O arquivo \"" + arquivo + "\" está vazio.";
            return false;
        }
        if (!CarregaArquivoDados(arquivo, ds) || ds.IsEmpty()) return false;
    } catch (const Exception& e) {
        // The server dialog asks again; the file is kept aside before a new one is written.
        dados.Danificado = e.Message();
        return false;
    }
    ds.First();
    auto text = [&](const char* field) {
        // A column the file lacks reads as empty text instead of raising an error.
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

std::string GuardaArquivoDanificado(const std::string& arquivo) {
    struct stat st;
    // lstat looks at the name itself, so a link whose target is gone still counts as present and
    // is renamed.
    if (lstat(arquivo.c_str(), &st) != 0) return {};
    const std::string base = arquivo + ".danificado-" + FormatDateTime("yyyymmdd-hhnnss", Clock::Now());
    // Bounded: a folder full of kept files ends with an error, never a loop.
    for (int n = 1; n <= 1000; ++n) {
        const std::string nome = n == 1 ? base : base + "_" + std::to_string(n);
        // RENAME_NOREPLACE makes the existence test and the rename one step, so an earlier kept
        // file cannot be overwritten. A second file within the same second gets "_2".
        if (renameat2(AT_FDCWD, arquivo.c_str(), AT_FDCWD, nome.c_str(), RENAME_NOREPLACE) == 0) return nome;
        if (errno != EEXIST) {
            // Saved first, because building the message may change errno.
            const int erro = errno;
            throw EInOutError("O arquivo \"" + arquivo + "\" não pôde ser guardado como \"" + nome +
                              "\": " + MotivoErroSistema(erro));
        }
    }
    throw EInOutError("O arquivo \"" + arquivo + "\" não pôde ser guardado: há cópias guardadas demais.");
}

void GravaArquivoServidor(const std::string& arquivo, const DadosServidor& dados) {
    CriaDiretorio(std::filesystem::path(arquivo).parent_path().string());
    // What cannot be read is not overwritten: it is kept for whoever looks into it.
    if (DadosServidor atual; !LerArquivoServidor(arquivo, atual) && !atual.Danificado.empty())
        GuardaArquivoDanificado(arquivo);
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
