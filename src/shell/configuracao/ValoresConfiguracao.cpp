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
    if (!lido) ds_ = TMemDataSet(CamposConfiguracao());
    const int nome = ds_.FieldIndex("NOME"), texto = ds_.FieldIndex("TEXTO");
    if (nome < 0 || texto < 0) return;
    for (int r = 0; r < ds_.RecordCount(); ++r) {
        const std::string* chave = ds_.Row(r)[size_t(nome)].Get<std::string>();
        const std::string* valor = ds_.Row(r)[size_t(texto)].Get<std::string>();
        if (!chave || !valor || !EhChaveSecreta(*chave) || !EhValorProtegido(*valor)) continue;
        try {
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
    return v ? v->AsFloat() : Default;
}

bool TValoresConfiguracao::LerBoolean(const std::string& sNome, bool Default) const {
    const auto v = Valor(sNome, "LOGICO");
    return v ? v->AsBoolean() : Default;
}

void TValoresConfiguracao::Grava(const std::string& nome, const char* coluna, const Variant& valor, bool apaga) {
    const int r = Linha(nome);
    if (apaga) {
        if (r < 0) return;
        ds_.SetRecNo(r);
        ds_.Delete();
    } else {
        if (r < 0) {
            ds_.Append();
            ds_.SetValue("NOME", nome);
        } else {
            ds_.SetRecNo(r);
        }
        ds_.SetValue(coluna, valor);
    }
    alterado_ = true;
}

void TValoresConfiguracao::GravaString(const std::string& sNome, const std::string& sValor) {
    auto it = std::find(segredosIlegiveis_.begin(), segredosIlegiveis_.end(), sNome);
    if (it != segredosIlegiveis_.end()) {
        if (sValor.empty()) return;  // not retyped: the stored value stays for a workstation that can read it
        segredosIlegiveis_.erase(it);
    }
    Grava(sNome, "TEXTO", sValor, sValor.empty());
}

void TValoresConfiguracao::GravaInteger(const std::string& sNome, int iValor) {
    Grava(sNome, "NUMERO", double(iValor), iValor == 0);
}

void TValoresConfiguracao::GravaFloat(const std::string& sNome, double eValor) {
    Grava(sNome, "NUMERO", eValor, eValor == 0);
}

void TValoresConfiguracao::GravaBoolean(const std::string& sNome, bool bValor) {
    Grava(sNome, "LOGICO", bValor, false);
}

void TValoresConfiguracao::Salva() {
    if (!alterado_ && !ilegivel_) return;
    SalvaArquivoDados(arquivo_, ds_);
    alterado_ = ilegivel_ = false;
}

}  // namespace vantre
