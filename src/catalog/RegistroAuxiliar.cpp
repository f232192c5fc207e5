/*
 * Writes a secondary row through the base class, replacing its insert with one that names just the
 * filled columns. Grava does nothing unless a row is loaded and in edit, then passes on whether it
 * is new; updates stay with TRegistroCadastro.
 */
#include "catalog/RegistroAuxiliar.h"

#include "base/Text.h"
#include "shell/db/SqlParametros.h"

namespace vantre {

TRegistroAuxiliar::TRegistroAuxiliar(std::string tabela, std::string sql, std::string chave, std::string empresa,
                                     std::string identidade)
    : identidade_(LowerCase(identidade)) {
    Tabela = std::move(tabela);
    SqlSelect = std::move(sql);
    CampoChave = std::move(chave);
    CampoEmpresa = std::move(empresa);
}

void TRegistroAuxiliar::Grava() {
    if (!EmEdicao() || !TemRegistro()) return;
    GravaRegistro(Estado() == TEstado::Inserindo);
}

void TRegistroAuxiliar::GravaRegistro(bool inserindo) {
    if (!inserindo) {
        TRegistroCadastro::GravaRegistro(false);
        return;
    }
    std::string nomes, parametros;
    VariantArray valores;
    for (int i = 0; i < qrCadastro.FieldCount(); ++i) {
        const std::string nome = LowerCase(qrCadastro.FieldDef(i).Name);
        const Variant v = qrCadastro.Value(i);
        // Columns left out of the statement take the database's own default or number. The
        // parameter number is the count of values so far, read before the push, so names and
        // values stay aligned from :p0.
        if (nome == identidade_ || v.IsEmpty()) continue;
        nomes += (valores.empty() ? "" : ", ") + ValidaIdentificador(nome);
        parametros += (valores.empty() ? ":p" : ", :p") + std::to_string(valores.size());
        valores.push_back(v);
    }
    if (valores.empty()) return;
    ExecutaGravacao("insert into " + ValidaIdentificador(Tabela) + " (" + nomes + ") values (" + parametros + ")",
                    valores);
}

}  // namespace vantre
