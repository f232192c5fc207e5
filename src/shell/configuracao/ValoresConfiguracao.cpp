/*
 * Holds a settings file in memory as a data set with one row per key and typed columns for text,
 * number and logical values. The constructor loads it and decrypts the secrets, the readers look
 * rows up by name, and every writer builds a GravacaoConfiguracao that goes through Aplica.
 * Nothing reaches the disk until Salva, which depends on the flags that the constructor and Aplica
 * set.
 */
#include "shell/configuracao/ValoresConfiguracao.h"

#include <algorithm>

#include "base/Exception.h"
#include "base/ProtectedValue.h"
#include "base/SecretKeys.h"
#include "base/SettingsStore.h"
#include "base/SettingsStoreGravado.h"

namespace vantre {

TValoresConfiguracao::TValoresConfiguracao(std::string arquivo) : arquivo_(std::move(arquivo)) {
    bool lido = false;
    try {
        lido = CarregaArquivoDadosGravado(arquivo_, ds_);
    } catch (const Exception& e) {
        ilegivel_ = true;
        motivo_ = e.Message();
    }
    // Covers both a load that returned false and one that threw; the empty set still gets its
    // columns, so later writes have somewhere to go.
    if (!lido) ds_ = TMemDataSet(CamposConfiguracao());
    const int nome = ds_.FieldIndex("NOME"), texto = ds_.FieldIndex("TEXTO");
    if (nome < 0 || texto < 0) return;
    for (int r = 0; r < ds_.RecordCount(); ++r) {
        const std::string* chave = ds_.Row(r)[size_t(nome)].Get<std::string>();
        const std::string* valor = ds_.Row(r)[size_t(texto)].Get<std::string>();
        // Get yields a null pointer when the column holds no string, so such rows are skipped, as
        // are secrets stored plain.
        if (!chave || !valor || !EhChaveSecreta(*chave) || !EhValorProtegido(*valor)) continue;
        try {
            // Decryption comes before the row is touched: if it throws, the row keeps its
            // protected text and only the key's name is noted. A success changes memory alone and
            // leaves alterado_ false, so reading secrets does not by itself cause a save.
            const std::string plain = DesprotegeValor(*valor);
            ds_.SetRecNo(r);
            ds_.SetValue(texto, plain);  // written protected again by the save
        } catch (const Exception&) {
            segredosIlegiveis_.push_back(*chave);
        }
    }
}

int TValoresConfiguracao::Linha(const std::string& nome) const {
    const int f = ds_.FieldIndex("NOME");
    if (f < 0) return -1;
    for (int r = 0; r < ds_.RecordCount(); ++r)
        if (const std::string* s = ds_.Row(r)[size_t(f)].Get<std::string>(); s && *s == nome) return r;
    return -1;
}

std::optional<Variant> TValoresConfiguracao::Valor(const std::string& nome, const char* coluna) const {
    const int r = Linha(nome), f = ds_.FieldIndex(coluna);
    if (r < 0 || f < 0) return std::nullopt;
    return ds_.Row(r)[size_t(f)];
}

namespace {
bool NaLista(const std::vector<std::string>& lista, const std::string& nome) {
    for (const auto& s : lista)
        if (s == nome) return true;
    return false;
}
}  // namespace

std::string TValoresConfiguracao::LerString(const std::string& sNome, const std::string& Default) const {
    // Without this the protected text itself would be returned as the value. The result is empty,
    // not Default, because the key does exist.
    if (NaLista(segredosIlegiveis_, sNome)) return {};
    const auto v = Valor(sNome, "TEXTO");
    return v ? v->AsString() : Default;
}

NumeroGravado TValoresConfiguracao::LerNumeroGravado(const std::string& sNome) const {
    const int r = Linha(sNome);
    if (r < 0) return {};
    const int numero = ds_.FieldIndex("NUMERO"), texto = ds_.FieldIndex("TEXTO");
    return NumeroDaLinha(numero < 0 ? Variant() : ds_.Row(r)[size_t(numero)],
                         texto < 0 ? Variant() : ds_.Row(r)[size_t(texto)]);
}

int TValoresConfiguracao::LerInteger(const std::string& sNome, int Default) const {
    const NumeroGravado n = LerNumeroGravado(sNome);
    return n.estado == NumeroGravado::Valido ? n.valor : Default;
}

double TValoresConfiguracao::LerFloat(const std::string& sNome, double Default) const {
    const auto v = Valor(sNome, "NUMERO");
    // Default serves a missing row or column only; unlike LerInteger, a number stored as text is
    // not looked for here.
    return v ? v->AsFloat() : Default;
}

bool TValoresConfiguracao::LerBoolean(const std::string& sNome, bool Default) const {
    const auto v = Valor(sNome, "LOGICO");
    return v ? v->AsBoolean() : Default;
}

GravacaoConfiguracao GravacaoTexto(const std::string& chave, const std::string& valor) {
    return {chave, "TEXTO", valor, valor.empty()};
}
GravacaoConfiguracao GravacaoInteiro(const std::string& chave, int valor) {
    // Stored as double like the reals, since both share the NUMERO column; 0 sets apaga, so 5 is
    // written and 0 removes the row.
    return {chave, "NUMERO", double(valor), valor == 0};
}
GravacaoConfiguracao GravacaoReal(const std::string& chave, double valor) {
    return {chave, "NUMERO", valor, valor == 0};
}
GravacaoConfiguracao GravacaoLogico(const std::string& chave, bool valor) { return {chave, "LOGICO", valor, false}; }

void TValoresConfiguracao::Aplica(const GravacaoConfiguracao& g) {
    if (g.coluna == "TEXTO") {
        auto it = std::find(segredosIlegiveis_.begin(), segredosIlegiveis_.end(), g.chave);
        if (it != segredosIlegiveis_.end()) {
            if (g.apaga) return;  // not retyped: the stored value stays for a workstation that can read it
            // A new text replaces the unreadable one, so the key leaves the list and LerString
            // returns the new value from now on.
            segredosIlegiveis_.erase(it);
        }
    }
    const int r = Linha(g.chave);
    if (g.apaga) {
        // Deleting a key that has no row changes nothing, so alterado_ stays as it was.
        if (r < 0) return;
        ds_.SetRecNo(r);
        ds_.Delete();
    } else {
        if (r < 0) {
            ds_.Append();
            ds_.SetValue("NOME", g.chave);
        } else {
            ds_.SetRecNo(r);
        }
        // Only the column named is set; an existing row keeps its other columns.
        ds_.SetValue(g.coluna, g.valor);
    }
    alterado_ = true;
}

void TValoresConfiguracao::AplicaAlteradas(const std::vector<GravacaoConfiguracao>& agora,
                                           const std::vector<GravacaoConfiguracao>& aoAbrir) {
    for (const GravacaoConfiguracao& g : agora) {
        // Suppose a row holds a text the screen can only show as 0: it would write 0 both at
        // opening and now, the two entries are equal, and the row stays. Applied blindly, that 0
        // would delete it. A changed value finds no equal entry and is applied.
        const bool intocada = TemChave(g.chave) && std::find(aoAbrir.begin(), aoAbrir.end(), g) != aoAbrir.end();
        if (!intocada) Aplica(g);
    }
}

void TValoresConfiguracao::GravaString(const std::string& sNome, const std::string& sValor) {
    Aplica(GravacaoTexto(sNome, sValor));
}

void TValoresConfiguracao::GravaInteger(const std::string& sNome, int iValor) { Aplica(GravacaoInteiro(sNome, iValor)); }

void TValoresConfiguracao::GravaFloat(const std::string& sNome, double eValor) { Aplica(GravacaoReal(sNome, eValor)); }

void TValoresConfiguracao::GravaBoolean(const std::string& sNome, bool bValor) { Aplica(GravacaoLogico(sNome, bValor)); }

void TValoresConfiguracao::Salva() {
    if (!alterado_ && !ilegivel_) return;
    SalvaArquivoDados(arquivo_, ds_);
    // Cleared after the write, so an exception from it leaves the changes pending for another
    // call.
    alterado_ = ilegivel_ = false;
}

}  // namespace vantre
