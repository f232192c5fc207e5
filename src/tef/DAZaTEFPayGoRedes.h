#pragma once
// The PayGo acquirer networks table: for the network code of a PayGo answer (or its PayGo Web
// name), the network's traditional name, its CNPJ and the accreditor code of the SAT and NFC-e
// card group. Loaded from RedesPayGo.txt in the program folder when there is one, otherwise from
// the copy built into the program.

#include <memory>
#include <string>
#include <vector>

namespace vantre {

class TDAZaTEFPayGoRede {
public:
    int Codigo = 0;         // the PayGo code
    std::string NomeTrad;   // traditional name
    std::string NomePGWeb;  // name in PayGo Web answers
    int CodSATCFe = 0;      // accreditor code of the SAT layout (999 when the table has none)
    std::string CNPJ;       // as written in the table, punctuation (and stray blanks) kept
    void Clear();
};

class TDAZaTEFPayGoTabelaRedes {
public:
    TDAZaTEFPayGoTabelaRedes();

    // The file that replaces the built-in rows. Until it is set, the program folder's
    // "RedesPayGo.txt" as the folder is at the time of loading.
    std::string FileName() const;
    // An unchanged name does nothing; a name of a missing file raises EDAZaTEFArquivo
    // "Arquivo: %s não encontrado" and keeps the old one; otherwise the table reloads at its next search.
    void SetFileName(const std::string& nome);
    const std::string& ResourceName() const { return FResourceName; }

    void Load();
    const TDAZaTEFPayGoRede* Find(int codigo);                        // loads first; nullptr when absent
    const TDAZaTEFPayGoRede* FindPGWeb(const std::string& nomePGWeb);  // trimmed, case-insensitive

    int Add(std::unique_ptr<TDAZaTEFPayGoRede> rede);
    TDAZaTEFPayGoRede& Objects(int index);  // std::out_of_range outside the list
    void SetObjects(int index, std::unique_ptr<TDAZaTEFPayGoRede> rede);
    int Count() const { return int(FRedes.size()); }
    bool Carregada() const { return FCarregada; }
    void Clear();

    static const char* TextoRecurso();  // the built-in copy (8-bit text, CR LF)

private:
    void CarregarDoArquivo(const std::string& arquivo);
    void CarregarDoRecurso();
    void CarregarLinhas(const std::vector<std::string>& linhas);

    std::vector<std::unique_ptr<TDAZaTEFPayGoRede>> FRedes;
    std::string FFileName;
    bool FFileNameDefinido = false;
    std::string FResourceName = "RedesPayGo";
    bool FCarregada = false;
};

// The one table of the program.
TDAZaTEFPayGoTabelaRedes& TabelaRedesPayGo();

}  // namespace vantre
