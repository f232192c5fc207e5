#pragma once
// Files and folders: listing, folder creation, files that never overwrite one another, and the
// two small log files (the SQL text log and the SAT server log).
//
// Paths are POSIX: "/" is the only folder separator.

#include <string>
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
// Writes the bytes as the whole file, replacing one already there: written beside it and then put
// in its place, so a failure leaves the former file as it was. EInOutError with the system's
// reason on failure.
void GravaBytesArquivo(const std::string& caminho, const std::string& bytes);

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
