// The program's start on damaged or foreign start-up files, run as it is installed (its own binary,
// offscreen): each file's failure is one Portuguese message naming the file and what is wrong, then
// the server screen or an orderly end; never an abort with no word, and no file overwritten.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/Installation.h"
#include "base/SettingsStore.h"
#include "base/Workstation.h"
#include "shell/db/ArquivoServidor.h"
#include "support/PgTestDatabase.h"
#include "support/ProgramaTeste.h"
#include "support/TempFolder.h"

namespace vantre::test {
namespace {

TEST(InicioPrograma, CadaArquivoDeInicioDanificadoDaSuaMensagemNumaJanelaENuncaAborta) {
    auto& db = PgTestDatabase::Instance();
    const DadosServidor servidor{"127.0.0.1", db.User(), db.Port(), db.Name(), ""};
    struct Caso {
        const char* nome;
        std::function<void(const TempFolder&)> prepara;
        std::vector<std::string> trechos;  // of the message, which names the file
        int usuario = -1;                  // run as this user (when the test runs as root)
    };
    const std::vector<Caso> casos = {
        {"INSTALACAO.INI maior que 64 KB",
         [](const TempFolder& p) { p.Write("CONF/INSTALACAO.INI", std::string(70000, 'a')); },
         {"CONF/INSTALACAO.INI", "é grande demais"}},
        {"uma pasta no lugar de INSTALACAO.INI",
         [](const TempFolder& p) {
             std::filesystem::remove(p.File("CONF/INSTALACAO.INI"));
             std::filesystem::create_directory(p.File("CONF/INSTALACAO.INI"));
         },
         {"CONF/INSTALACAO.INI", "no lugar dele há uma pasta"}},
        {"INSTALACAO.INI que o usuário não pode ler",
         [](const TempFolder& p) {
             // The program may create what it needs; only the installation file is closed to it.
             for (const char* pasta : {"", "CONF"}) chmod(p.File(pasta).c_str(), 0777);
             chmod(p.File("CONF/CONFIGURACAO.XML").c_str(), 0666);
             chmod(p.File("CONF/INSTALACAO.INI").c_str(), 0);
         },
         {"CONF/INSTALACAO.INI", "permissão negada"}, kUsuarioSemPrivilegios},
        {"SERVER.XML danificado", [](const TempFolder& p) { p.Write("CONF/SERVER.XML", "<?xml \x01 lixo"); },
         {"CONF/SERVER.XML) está danificado", "SERVER.XML.danificado-"}},
        {"SERVER.XML vazio", [](const TempFolder& p) { p.Write("CONF/SERVER.XML", ""); },
         {"CONF/SERVER.XML", "está vazio"}},
        {"SERVER.XML sem usuário",
         [&](const TempFolder&) {
             DadosServidor d = servidor;
             d.Usuario.clear();
             GravaArquivoServidor(ArquivoServidor(), d);
         },
         {"CONF/SERVER.XML) não informa o usuário", "vantre-setup banco"}},
        {"SERVER.XML com o superusuário do servidor",
         [&](const TempFolder&) {
             DadosServidor d = servidor;
             d.Usuario = db.AdminUser();
             GravaArquivoServidor(ArquivoServidor(), d);
         },
         {"\"" + db.AdminUser() + "\" tem poderes sobre o servidor (é superusuário)", "\"vantre-setup banco\"",
          "CONF/SERVER.XML"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TempFolder pasta;
        Installation::Create();
        CriaArquivoConfiguracao(ArquivoConfiguracao(), VersaoArquivo(""));
        GravaArquivoServidor(ArquivoServidor(), servidor);
        c.prepara(pasta);
        std::vector<std::pair<std::string, std::string>> arquivos;
        for (const char* a : {"CONF/INSTALACAO.INI", "CONF/SERVER.XML"}) {
            struct stat st {};
            if (stat(pasta.File(a).c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0444))
                arquivos.emplace_back(a, pasta.Read(a));
        }

        ProgramaTeste programa(pasta.Path());
        programa.Inicia(c.usuario);
        for (const std::string& t : c.trechos) EXPECT_TRUE(programa.Espera(t, 20)) << t << "\n" << programa.Saida();
        // Up, in the window of its message (or the server screen after it).
        EXPECT_TRUE(programa.ContinuaAberto(1.0)) << programa.Saida();
        if (programa.Terminou()) {
            EXPECT_TRUE(WIFEXITED(programa.Status())) << "ended by signal " << WTERMSIG(programa.Status());
        }
        programa.Encerra();
        for (const auto& [a, conteudo] : arquivos) EXPECT_EQ(pasta.Read(a), conteudo) << a;
        chmod(pasta.File("CONF/INSTALACAO.INI").c_str(), 0600);
    }
}

}  // namespace
}  // namespace vantre::test
