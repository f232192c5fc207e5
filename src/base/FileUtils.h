#pragma once
// Files and folders: listing, folder creation, files that never overwrite one another, the one way
// the program writes a whole file (WriteFileAtomically, CopiaArquivo, TArquivoPorNome) and appends
// to one (AbreParaAcrescentar, AcrescentaArquivo), and the two small log files (the SQL text log and
// the SAT server log).
//
// Every writer here is safe in a folder that an operator chose or that others may write: a file is
// written under a new random name made exclusively (O_CREAT|O_EXCL|O_NOFOLLOW, mode 0600) beside
// its destination and then renamed over it, so a symbolic link planted under any name it uses is
// never followed (one planted under the destination's own name is replaced by the new file, and
// the file it pointed to is left as it was); an append never goes through a link.
//
// Paths are POSIX: "/" is the only folder separator.

#include <string>
#include <string_view>
#include <vector>

namespace vantre {

// Creates `pasta` with its parents, then writes `conteudo` to pasta/nomeBase+extensao or, when
// that file exists, to nomeBase_2+extensao, nomeBase_3+extensao ... Each file is created
// exclusively (O_CREAT|O_EXCL), so two writers, even in two processes, never share one.
// Returns the full path written. `nomeBase` must be a plain name (no "/"). `modo`: the new file's
// permissions (within the process's umask). EInOutError on failure.
std::string GravaArquivoUnico(const std::string& pasta, const std::string& nomeBase, const std::string& extensao,
                              const std::string& conteudo, int modo = 0666);

// The names (without folder) of the plain files that match `mascara`, a path whose last part may
// hold the wildcards "*" and "?" ("/x/SqlLog/*.txt"). Sorted by name; none when the folder is missing.
std::vector<std::string> ListaArquivos(const std::string& mascara);

// Creates the folder and its missing parents; when it still does not exist raises EInOutError
// "Diretório \"<pasta>\" não encontrado.".
void CriaDiretorio(const std::string& pasta);

// The operating system's reason for a failed file operation (errno), in Portuguese: "permissão
// negada", "não há espaço livre no disco" ...; an error without a text of ours gives its number.
std::string MotivoErroSistema(int erro);

// The bytes of a whole file, as they are. EInOutError with the system's reason when it cannot be
// read.
std::string LerBytesArquivo(const std::string& caminho);
// Writes the bytes as the whole file at `path`, replacing one already there: written beside it and
// then renamed over it, so readers see the old or the new content, never a part, and a failure
// leaves the former file as it was. `mode` < 0 keeps the mode of the plain file it replaces (0666
// for a new one, or in place of a link); the mode is never more than 0666 less the process's umask
// (pass 0600 for a secret). With `mustNotExist` nothing is written when anything (a link too)
// already has that name, and false is returned. `sincroniza` false skips the wait for the disk (a
// file rewritten again before anyone reads it). EInOutError with the system's reason on failure;
// the destination is then unchanged.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, int mode = -1, bool mustNotExist = false,
                         bool sincroniza = true);

// Copies the file `origem` to `destino` as WriteFileAtomically writes (`modo` < 0: the mode of the
// source). EInOutError when either cannot be read or written.
void CopiaArquivo(const std::string& origem, const std::string& destino, int modo = -1);

// A whole file that a library writes by its name (a spreadsheet, a PDF surface), put in place of
// `destino` as WriteFileAtomically puts its bytes: the library writes Caminho(), a file in a new
// folder of this user alone (mode 0700, a random name) in the system's temporary folder, where no
// one else can put anything; Conclui() copies it over the destination as CopiaArquivo does (`modo`
// as in WriteFileAtomically). The file and its folder are removed at the end. EInOutError on
// failure. `ondeCriar`, when given, is the folder the new folder is made in instead of the system's
// temporary one (a large file kept beside its destination's disk).
class TArquivoPorNome {
public:
    explicit TArquivoPorNome(const std::string& destino, int modo = -1, const std::string& ondeCriar = {});
    ~TArquivoPorNome();
    TArquivoPorNome(const TArquivoPorNome&) = delete;
    TArquivoPorNome& operator=(const TArquivoPorNome&) = delete;
    const std::string& Caminho() const { return caminho_; }
    void Conclui();

private:
    std::string destino_, pasta_, caminho_;
    int modo_;
};

// Opens `caminho` to append to it, as logs are written: write-only, appending, close-on-exec; the
// descriptor is the caller's to close. The name is never followed as a symbolic link and must be a
// plain file, refused with a message otherwise (a link, a folder, a pipe); a missing file is created
// exclusively (O_EXCL) with `modo` (less the umask). With `aceitaDispositivo` a character device
// is taken too, and so is a link to one (a "FILE:" port that names a printer's device).
// EInOutError with the reason.
int AbreParaAcrescentar(const std::string& caminho, int modo, bool aceitaDispositivo = false);
// Appends the bytes to `caminho` opened as above. EInOutError with the reason.
void AcrescentaArquivo(const std::string& caminho, std::string_view bytes, int modo);

// The path with a "/" appended unless it already ends with one.
std::string IncluiBarra(const std::string& pasta);

// Saves the lines to <program folder>/SqlLog/<prefixo>_<ddmmyyyyhhnnss>.txt (creating SqlLog),
// one line per entry; a second log in the same second gets "_2", "_3" ... Returns the path.
std::string GravaLogSql(const std::string& prefixo, const std::vector<std::string>& linhas);

// Appends "dd/mm/yyyy hh:nn:ss" + two blanks + `operacao` left-aligned in 30 characters +
// `mensagem` as one line to pasta + "ServerSAT_" + ddmmyyyy + ".log" (created when missing).
// `pasta` is used as given: pass it through IncluiBarra.
void GravaLogServerSAT(const std::string& pasta, const std::string& operacao, const std::string& mensagem);

}  // namespace vantre
