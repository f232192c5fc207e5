/*
 * Backs up the database: pg_dump runs as a child process into a private temporary folder, its dump
 * is zipped together with the CONF folder, and the backup folder may then be copied to a second
 * one. ExecutaBackup does one whole run; BackupAutomatico decides whether one is due and removes
 * old files afterwards. The two are tied by file names: ListaArquivosBackup reads by position the
 * stamp that ExecutaBackup writes, so both must change together.
 */
#include "shell/tools/uBackup.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <QApplication>
#include <QCursor>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <thread>

#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/FileUtils.h"
#include "base/Format.h"
#include "base/ProgramFolder.h"
#include "base/SettingsStore.h"
#include "base/Text.h"
#include "shell/db/Conexao.h"

extern char** environ;

namespace vantre {

namespace fs = std::filesystem;

namespace {

// A dump that has not ended after this long is stopped and reported.
constexpr auto kTempoMaximoDump = std::chrono::hours(6);

std::string Chave(const char* nome, const std::string& padrao = {}) {
    return Trim(LerTextoExato(nome, ArquivoConfiguracao(), padrao));
}

std::string CaminhoPgDump() {
    const std::string caminho = Chave("EDCAMINHOPGDUMP");
    return caminho.empty() ? kPgDumpPadrao : caminho;
}

bool ArquivoExiste(const std::string& caminho) {
    std::error_code ec;
    return fs::is_regular_file(caminho, ec);
}

bool PastaExiste(const std::string& caminho) {
    std::error_code ec;
    return fs::is_directory(caminho, ec);
}

void Avisa(bool exibe, const std::string& texto, const std::string& titulo, DialogIcon icone) {
    if (exibe) MessageBox(texto, titulo, icone);
}

// Creates an empty file only this user may read (the dump and its log hold the database), in place
// of whatever had its name.
void CriaArquivoPrivado(const std::string& caminho) { WriteFileAtomically(caminho, "", 0600); }

// Terminou says just that the child ended, well or badly; the exit code decides which. NaoIniciou
// also covers a wait that failed.
enum class FimProcesso { NaoIniciou, Terminou, TempoEsgotado };

// Runs the program (no shell: the arguments go as they are) in the program folder with the
// output and error output appended to `log` and the extra environment variables; waits for it.
FimProcesso RodaPrograma(const std::vector<std::string>& argumentos, const std::vector<std::string>& ambienteExtra,
                         const std::string& log, int& codigoSaida) {
    std::vector<std::string> ambiente;
    // Names are compared up to and including the equals sign, so PGCONNECT_TIMEOUT= replaces its
    // own entry but not a longer name that begins alike. An inherited PGPASSWORD is dropped even
    // when no new one is given, so the child never gets a password left in the parent's
    // environment.
    for (char** e = environ; e && *e; ++e) {
        const std::string v = *e;
        bool substituida = false;
        for (const std::string& extra : ambienteExtra)
            if (v.compare(0, extra.find('=') + 1, extra, 0, extra.find('=') + 1) == 0) substituida = true;
        if (!substituida && v.rfind("PGPASSWORD=", 0) != 0) ambiente.push_back(v);
    }
    ambiente.insert(ambiente.end(), ambienteExtra.begin(), ambienteExtra.end());
    // Both arrays point into the strings of argumentos and ambiente, so neither vector may change
    // before the spawn. Each array must end in a null pointer.
    std::vector<char*> argv, envp;
    for (const std::string& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& a : ambiente) envp.push_back(const_cast<char*>(a.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_addopen(&acoes, 0, "/dev/null", O_RDONLY, 0);
    // The actions run in the order they are added. The log must be open as 2 before 1 becomes a
    // copy of it, and the folder changes after that, so a relative log path still resolves from
    // the current folder. O_NOFOLLOW refuses a log name that is a symbolic link.
    posix_spawn_file_actions_addopen(&acoes, 2, log.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW, 0600);
    posix_spawn_file_actions_adddup2(&acoes, 2, 1);
    const std::string pasta = ProgramFolder::Path();
    if (PastaExiste(pasta)) posix_spawn_file_actions_addchdir_np(&acoes, pasta.c_str());
    pid_t pid = 0;
    const int erro = posix_spawn(&pid, argv[0], &acoes, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&acoes);
    if (erro != 0) return FimProcesso::NaoIniciou;

    const auto limite = std::chrono::steady_clock::now() + kTempoMaximoDump;
    int status = 0;
    for (;;) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) break;
        if (r < 0 && errno != EINTR) return FimProcesso::NaoIniciou;
        // After the signal a blocking wait collects the child, so no zombie is left and nothing
        // writes to the dump any more when the caller drops its folder.
        if (std::chrono::steady_clock::now() > limite) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, &status, 0);
            return FimProcesso::TempoEsgotado;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // A child killed by a signal gets 128 plus the signal number, for example 137 for signal 9, so
    // the caller sees a nonzero code and treats it as a failure.
    codigoSaida = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    // A program that cannot be executed at all ends at once with 127 from the child.
    return FimProcesso::Terminou;
}

// Just registers the file: libzip reads it when the archive is closed, so it must still exist at
// zip_close.
void AdicionaArquivoZip(zip_t* zip, const std::string& caminho, const std::string& nome) {
    zip_source_t* fonte = zip_source_file(zip, caminho.c_str(), 0, 0);
    if (!fonte) throw EInOutError("Erro ao ler " + caminho + ": " + zip_strerror(zip));
    // On success the archive owns the source; after a failure it still belongs to this function
    // and must be freed here.
    const zip_int64_t indice = zip_file_add(zip, nome.c_str(), fonte, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (indice < 0) {
        zip_source_free(fonte);
        throw EInOutError("Erro ao compactar " + caminho + ": " + zip_strerror(zip));
    }
    zip_set_file_compression(zip, static_cast<zip_uint64_t>(indice), ZIP_CM_DEFLATE, 7);
}

}  // namespace

void CompactaBackup(const std::string& arquivo, const std::string& dump, const std::string& pastaConf) {
    int erro = 0;
    // ZIP_EXCL refuses an existing name. A second backup within the same minute has the same
    // stamp, so it fails instead of altering the first.
    zip_t* zip = zip_open(arquivo.c_str(), ZIP_CREATE | ZIP_EXCL, &erro);
    if (!zip) {
        zip_error_t e;
        zip_error_init_with_code(&e, erro);
        const std::string texto = zip_error_strerror(&e);
        zip_error_fini(&e);
        throw EInOutError("Erro ao criar " + arquivo + ": " + texto);
    }
    try {
        AdicionaArquivoZip(zip, dump, fs::path(dump).filename().string());
        if (PastaExiste(pastaConf)) {
            zip_dir_add(zip, "CONF/", ZIP_FL_ENC_UTF_8);
            // Sorting makes the order of entries independent of how the file system lists the
            // folder and puts a folder ahead of its contents.
            std::vector<fs::path> arquivos;
            for (const auto& e : fs::recursive_directory_iterator(pastaConf)) arquivos.push_back(e.path());
            std::sort(arquivos.begin(), arquivos.end());
            for (const fs::path& p : arquivos) {
                const std::string relativo = fs::relative(p, pastaConf).generic_string();
                // The installation file holds the business key: it is kept apart from backups.
                if (SameText(relativo, "INSTALACAO.INI")) continue;
                if (fs::is_directory(p)) zip_dir_add(zip, ("CONF/" + relativo + "/").c_str(), ZIP_FL_ENC_UTF_8);
                else if (fs::is_regular_file(p)) AdicionaArquivoZip(zip, p.string(), "CONF/" + relativo);
            }
        }
    } catch (...) {
        zip_discard(zip);
        throw;
    }
    // Compression and writing happen here, so a full disk or an unreadable file shows up at this
    // point. A failed close leaves the handle valid: its error text is taken first, and then it is
    // discarded.
    if (zip_close(zip) != 0) {
        const std::string texto = zip_strerror(zip);
        zip_discard(zip);
        std::error_code ec;
        fs::remove(arquivo, ec);
        throw EInOutError("Erro ao gravar " + arquivo + ": " + texto);
    }
    if (::chmod(arquivo.c_str(), 0600) != 0) throw EInOutError("Erro ao proteger " + arquivo);
}

// Copies the regular files directly inside the folder, logs included. A target that is strictly
// newer is left alone; one with the same date is copied again.
void CopiaParaSegundaPasta(const std::string& origem, const std::string& destino) {
    for (const auto& e : fs::directory_iterator(origem)) {
        if (!e.is_regular_file()) continue;
        const fs::path alvo = fs::path(destino) / e.path().filename();
        std::error_code ec;
        const auto dataOrigem = fs::last_write_time(e.path());
        if (fs::is_regular_file(alvo, ec) && fs::last_write_time(alvo) > dataOrigem) continue;
        try {
            CopiaArquivo(e.path().string(), alvo.string());
        } catch (const EInOutError& erro) {
            throw EInOutError("Erro ao copiar " + e.path().string() + ": " + erro.Message());
        }
        // The copy takes the date of its source, so the next run compares versions of the file and
        // not times of copying.
        fs::last_write_time(alvo, dataOrigem, ec);
        if (ec) throw EInOutError("Erro ao copiar " + e.path().string() + ": " + ec.message());
    }
}

// BackupDevido and RemoveBackupsAntigos rely on the order of the result: undated files first, then
// oldest to newest, with archives and logs mixed.
std::vector<ArquivoBackup> ListaArquivosBackup(const std::string& pasta) {
    std::vector<ArquivoBackup> lista;
    for (const char* tipo : {"zip", "txt"}) {
        for (const std::string& nome : ListaArquivos(IncluiBarra(pasta) + "*." + tipo)) {
            ArquivoBackup a{nome, tipo, std::nullopt};
            // BKP_ and Log_ both have four characters, so the stamp starts at 4.
            // BKP_05_03_2026_14_30.zip gives 5 March 2026, 14:30. Checking for digits and
            // underscores place by place keeps std::stoi from throwing.
            const std::string d = nome.size() >= 20 ? nome.substr(4, 16) : std::string();
            bool forma = d.size() == 16;
            for (size_t i = 0; forma && i < d.size(); ++i)
                forma = (i == 2 || i == 5 || i == 10 || i == 13) ? d[i] == '_' : (d[i] >= '0' && d[i] <= '9');
            DateParts p;
            if (forma) {
                p.Day = std::stoi(d.substr(0, 2));
                p.Month = std::stoi(d.substr(3, 2));
                p.Year = std::stoi(d.substr(6, 4));
                p.Hour = std::stoi(d.substr(11, 2));
                p.Minute = std::stoi(d.substr(14, 2));
                TDateTime data;
                if (TryEncodeDateTime(p, data)) a.Data = data;
            }
            lista.push_back(std::move(a));
        }
    }
    std::stable_sort(lista.begin(), lista.end(), [](const ArquivoBackup& a, const ArquivoBackup& b) {
        if (!a.Data || !b.Data) return !a.Data && b.Data;
        return *a.Data < *b.Data;
    });
    return lista;
}

// Needs the list sorted, as the last zip is taken for the newest. Today loses its time of day but
// the backup keeps its own: one from 3 March 14:30 counts 6 days on the 10th, not due, and 7 on
// the 11th, due. No archive, or none with a date, also means due.
bool BackupDevido(const std::vector<ArquivoBackup>& lista, TDateTime hoje) {
    const auto ultimo = std::find_if(lista.rbegin(), lista.rend(), [](const ArquivoBackup& a) { return a.Tipo == "zip"; });
    if (ultimo == lista.rend()) return true;
    const double data = ultimo->Data ? ultimo->Data->Value : 0.0;
    // The small addend keeps a whole number of days from being floored to the one below through
    // rounding. With fabs a date in the future counts by its distance too.
    const double dias = std::floor(std::fabs(DateOf(hoje).Value - data) + 1e-9);
    return dias > 6;
}

// Archives and logs are counted apart and three of each are kept, so five archives lose two. In
// the sorted list the first of a type is its oldest.
void RemoveBackupsAntigos(const std::string& pasta, std::vector<ArquivoBackup>& lista) {
    for (const char* tipo : {"zip", "txt"}) {
        auto conta = [&] { return std::count_if(lista.begin(), lista.end(), [&](const ArquivoBackup& a) { return a.Tipo == tipo; }); };
        while (conta() > 3) {
            const auto mais_antigo =
                std::find_if(lista.begin(), lista.end(), [&](const ArquivoBackup& a) { return a.Tipo == tipo; });
            // A failed delete is ignored, yet the entry still leaves the list; otherwise the loop
            // would not end.
            std::error_code ec;
            fs::remove(IncluiBarra(pasta) + mais_antigo->Nome, ec);
            lista.erase(mais_antigo);
        }
    }
}

// False does not always mean that there is no archive: when the copy to the second folder fails,
// the new one stays in the first.
bool ExecutaBackup(bool exibe_alertas) {
    const std::string pgdump = CaminhoPgDump();
    const std::string repositorio = Chave("EDREPOSITORIOBKP");
    const std::string segunda = Chave("EDREPOSITORIOBKP2");
    if (repositorio.empty()) {
        Avisa(exibe_alertas,
              "A pasta de backup não foi informada. Informe-a na aba Backup das configurações do sistema.", "Backup",
              DialogIcon::Warning);
        return false;
    }
    const std::string pasta = IncluiBarra(repositorio);
    CriaDiretorio(pasta);
    if (!ArquivoExiste(pgdump)) {
        Avisa(exibe_alertas, "Não foi possível acessar o aplicativo pg_dump no caminho:\n" + pgdump + "!", "Atenção",
              DialogIcon::Warning);
        return false;
    }
    const std::string carimbo = FormatDateTime("dd_mm_yyyy_hh_nn", Clock::Now());
    const std::string dump = pasta + "BKP_" + carimbo + ".backup";
    const std::string arquivo = pasta + "BKP_" + carimbo + ".zip";
    const std::string log = pasta + "Log_" + carimbo + ".txt";

    TConexao& c = ConexaoPadrao();
    std::vector<std::string> argumentos{pgdump};
    // An open connection tells which server is in use; otherwise the configured one counts. An
    // empty name is left out, and pg_dump then uses its own default.
    const std::string servidor = c.Connected() ? c.ServidorAtual() : c.Server;
    if (!servidor.empty()) argumentos.insert(argumentos.end(), {"--host", servidor});
    if (!Trim(c.Port).empty()) argumentos.insert(argumentos.end(), {"--port", Trim(c.Port)});
    // pg_dump writes the dump by its name: into a folder of this user alone made in the backup folder,
    // where nobody can put a link in its way; only the archive made of it is kept.
    std::unique_ptr<TArquivoPorNome> dumpPrivado;
    try {
        dumpPrivado = std::make_unique<TArquivoPorNome>(dump, 0600, pasta);
    } catch (const Exception& e) {
        Avisa(exibe_alertas, "Erro ao executar o backup!\n" + e.Message(), "Backup", DialogIcon::Error);
        return false;
    }
    const std::string& dumpTemporario = dumpPrivado->Caminho();
    argumentos.insert(argumentos.end(), {"--username", c.UserName, "--format", "tar", "--blobs", "--verbose",
                                         "--file", dumpTemporario, c.Database});
    // The password travels only in the child's own environment, never on its command line.
    std::vector<std::string> ambiente{"PGCONNECT_TIMEOUT=" + std::to_string(std::max(c.TempoLimiteConexao, 2))};
    if (!c.Password.empty()) ambiente.push_back("PGPASSWORD=" + c.Password);
    // Must come before the child starts, which appends to the log: this empties one left from the
    // same minute and sets its permissions.
    CriaArquivoPrivado(log);
    int codigo = 0;
    const FimProcesso fim = RodaPrograma(argumentos, ambiente, log, codigo);
    std::error_code ec;
    const bool dumpVazio = !ArquivoExiste(dumpTemporario) || fs::file_size(dumpTemporario, ec) == 0;
    if (fim != FimProcesso::Terminou || codigo != 0 || dumpVazio) {
        // a partial dump is no backup: its folder goes with it
        std::string motivo = fim == FimProcesso::TempoEsgotado ? "O backup demorou demais e foi interrompido."
                                                                 : "Veja o motivo no arquivo de log:\n" + log;
        Avisa(exibe_alertas, "Erro ao executar o backup!\n" + motivo, "Backup", DialogIcon::Error);
        return false;
    }
    try {
        CompactaBackup(arquivo, dumpTemporario, ProgramFolder::File("CONF"));
    } catch (const Exception& e) {
        Avisa(exibe_alertas, "Erro ao compactar o arquivo!\n" + e.Message(), "Backup", DialogIcon::Error);
        return false;
    }
    dumpPrivado.reset();
    // A second folder that is set but not found is skipped without a message, and the backup still
    // counts as done.
    if (!segunda.empty() && PastaExiste(segunda)) {
        try {
            CopiaParaSegundaPasta(pasta, segunda);
        } catch (const Exception&) {
            Avisa(exibe_alertas, Format("Erro ao copiar ao diretório %s!", {IncluiBarra(segunda)}), "Backup",
                  DialogIcon::Error);
            return false;
        }
    }
    Avisa(exibe_alertas, "Backup criado com sucesso no caminho:\n" + pasta, "Atenção", DialogIcon::Information);
    return true;
}

void BackupAutomatico() {
    const std::string cfg = ArquivoConfiguracao();
    if (!LerLogicoExato("CKBACKUPAUTOMATICO", cfg, false)) return;
    const bool comCursor = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    if (comCursor) QApplication::setOverrideCursor(Qt::WaitCursor);
    // Qt stacks override cursors, so the one set above needs exactly one restore. The destructor
    // does it on the early returns and when something throws.
    struct Cursor {
        bool ativo;
        ~Cursor() {
            if (ativo) QApplication::restoreOverrideCursor();
        }
    } cursor{comCursor};
    if (!ArquivoExiste(CaminhoPgDump())) return;
    const std::string repositorio = Chave("EDREPOSITORIOBKP");
    std::vector<ArquivoBackup> lista;
    if (!repositorio.empty() && PastaExiste(repositorio)) lista = ListaArquivosBackup(repositorio);
    const bool limpeza = LerLogicoExato("CKBACKUPAUTOMATICOEXCLUIRANTIGOS", cfg, false) &&
                         std::count_if(lista.begin(), lista.end(), [](const ArquivoBackup& a) { return a.Tipo == "zip"; }) > 3;
    // Older archives go only after a new one was written (or none was due).
    if (BackupDevido(lista, Clock::Now()) && !ExecutaBackup(true)) return;
    // The list was read before the new archive was written, so up to three older archives stay
    // beside the new one.
    if (limpeza) RemoveBackupsAntigos(repositorio, lista);
}

}  // namespace vantre
