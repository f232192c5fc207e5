#pragma once
// A settings file read once and written once: the settings screen's load reads every key from one
// parse, and each step of its confirmation rewrites the file once, whatever the number of keys.
// The writers keep the semantics of the base form's: an empty text, an integer 0 or a real 0
// deletes the key's row; a boolean is always written. Secret keys are read plain and written
// protected; one that does not decrypt with this installation's key reads empty, is named in
// SegredosIlegiveis, and is kept as stored unless a new value is written for it.

#include <optional>
#include <string>
#include <vector>

#include "base/DataSet.h"
#include "base/SettingsStore.h"
#include "base/Variant.h"

namespace vantre {

// One value as a save writes it: the key, its column ("TEXTO", "NUMERO", "LOGICO") and value, or
// the deletion of the key's row (an empty text, an integer or real 0).
struct GravacaoConfiguracao {
    std::string chave;
    std::string coluna;
    Variant valor;
    bool apaga = false;
    friend bool operator==(const GravacaoConfiguracao&, const GravacaoConfiguracao&) = default;
};
GravacaoConfiguracao GravacaoTexto(const std::string& chave, const std::string& valor);
GravacaoConfiguracao GravacaoInteiro(const std::string& chave, int valor);
GravacaoConfiguracao GravacaoReal(const std::string& chave, double valor);
GravacaoConfiguracao GravacaoLogico(const std::string& chave, bool valor);

class TValoresConfiguracao {
public:
    // Reads the file; a missing one starts empty, and so does one that cannot be read (Ilegivel()
    // true: Salva() then writes a new file in its place).
    explicit TValoresConfiguracao(std::string arquivo);

    const std::string& Arquivo() const { return arquivo_; }
    bool Ilegivel() const { return ilegivel_; }
    const std::string& MotivoIlegivel() const { return motivo_; }
    const std::vector<std::string>& SegredosIlegiveis() const { return segredosIlegiveis_; }

    // The key as given (exact). `Default` when the key has no row; a null column reads empty.
    std::string LerString(const std::string& sNome, const std::string& Default) const;
    // An item index or whole number: NUMERO, or a whole number an installation tool stored as TEXTO
    // (NumeroDaLinha); `Default` when the key is missing or holds none.
    int LerInteger(const std::string& sNome, int Default) const;
    NumeroGravado LerNumeroGravado(const std::string& sNome) const;
    double LerFloat(const std::string& sNome, double Default) const;
    bool LerBoolean(const std::string& sNome, bool Default) const;

    void GravaString(const std::string& sNome, const std::string& sValor);
    void GravaInteger(const std::string& sNome, int iValor);
    void GravaFloat(const std::string& sNome, double eValor);
    void GravaBoolean(const std::string& sNome, bool bValor);

    bool TemChave(const std::string& sNome) const { return Linha(sNome) >= 0; }
    void Aplica(const GravacaoConfiguracao& g);
    // Applies what a screen would write now, leaving alone every key that the file holds and whose
    // value the screen would write just as it would have when it was loaded (`aoAbrir`): a value
    // nobody touched keeps its stored form, even one the screen cannot show. A key missing from the
    // file is written (the defaults of a new file, once).
    void AplicaAlteradas(const std::vector<GravacaoConfiguracao>& agora,
                         const std::vector<GravacaoConfiguracao>& aoAbrir);

    // Rewrites the file once with every change made since the read (nothing when none).
    void Salva();

private:
    int Linha(const std::string& nome) const;
    std::optional<Variant> Valor(const std::string& nome, const char* coluna) const;

    std::string arquivo_;
    TMemDataSet ds_;
    bool ilegivel_ = false;
    bool alterado_ = false;
    std::string motivo_;
    std::vector<std::string> segredosIlegiveis_;
};

}  // namespace vantre
