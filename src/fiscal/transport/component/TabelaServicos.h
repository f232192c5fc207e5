#pragma once
// The table of the web services' endpoints in its INI form, parsed: sections of "key=value"
// lines, names of sections and keys compared without regard to letter case, keys in the order
// written, comment lines (";") and lines without "=" skipped, keys and values trimmed.
//
// The program's built-in table is the resource of that name, parsed once per process and shared
// by every component; a replacement file (the setting IniServicos) is parsed by the component that
// reads it.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vantre {

class TTabelaServicos {
public:
    struct TChave {
        std::string Nome;
        std::string NomeMaiusculo;
        std::string Valor;
    };
    struct TSecao {
        std::string Nome;
        std::vector<TChave> Chaves;
        // The value of the first key of that name (given upper-cased), or none.
        const std::string* Valor(std::string_view chaveMaiuscula) const;
    };

    TTabelaServicos() = default;
    explicit TTabelaServicos(std::string_view texto);
    explicit TTabelaServicos(const std::vector<std::string>& linhas);

    // The section of that name (any case), or none.
    const TSecao* Secao(std::string_view nome) const;
    // The section names, in the order first written.
    std::vector<std::string> Secoes() const;

private:
    void Linha(std::string_view linha, TSecao*& atual);
    std::vector<TSecao> secoes_;
    std::unordered_map<std::string, size_t> indice_;  // upper-cased name -> position
};

// The raw-data resource of the program of that name; EDAZaRecursoNaoEncontrado when the program
// has none.
std::string_view LerRecursoDoPrograma(const std::string& nome);

// The table of the resource, parsed on first use and shared by the whole process.
std::shared_ptr<const TTabelaServicos> TabelaServicosDoRecurso(const std::string& nome);

// A replacement file's lines and their table, parsed once per process while the file keeps its
// modification time and size; none when the (trimmed) name is empty or the file does not exist.
struct TTabelaServicosArquivo {
    std::vector<std::string> Linhas;
    std::shared_ptr<const TTabelaServicos> Tabela;
};
std::shared_ptr<const TTabelaServicosArquivo> TabelaServicosDoArquivo(const std::string& arquivo);

// The whole text of a replacement file: empty when the (trimmed) name is empty or the file does
// not exist; read as UTF-8, or CP1252 bytes.
std::string LerTextoArquivoServicos(const std::string& arquivo);

// A text's lines (CR LF, LF or CR).
std::vector<std::string> LinhasDoTexto(std::string_view texto);

}  // namespace vantre
