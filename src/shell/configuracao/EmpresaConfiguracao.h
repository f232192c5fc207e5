#pragma once
// The company row the settings screen edits: read once at opening, edited in memory, and written
// back by one update of only the columns the operator changed, so a number another workstation
// advanced meanwhile (the last NFC-e or NF-e issued) is never put back. The passwords of the row
// (e-mail, online-order platform secret and password, backup cloud) are held protected with the
// business key; one that does not decrypt here reads empty, is told once, and is written only
// when typed again.

#include <map>
#include <string>
#include <vector>

#include "base/Variant.h"
#include "shell/configuracao/ChavesConfiguracao.h"

namespace vantre {

class TConexao;

// MarcaSN: a check box over a text column of "S" or "N".
enum class TipoCampoEmpresa { Texto, Inteiro, Real, Marca, MarcaSN, Senha, Lista };

struct CampoEmpresa {
    const char* coluna;
    TipoCampoEmpresa tipo;
    Pagina pagina;
    const char* titulo;
    int tamanho;  // characters of a text column (0: no limit of the screen)
    bool obrigatorio;
};

// The stored columns the screen shows or carries, in page order.
const std::vector<CampoEmpresa>& CamposEmpresa();
const CampoEmpresa* ProcuraCampoEmpresa(const std::string& coluna);
bool CampoProtegido(const std::string& coluna);

class TRegistroEmpresa {
public:
    explicit TRegistroEmpresa(TConexao& conexao);

    // Reads the company's row (false when there is none) with the joined names: cid_002, cod_ibge,
    // est_003, pai_002, inclusao, edicao, situacao. Tells once which passwords do not decrypt.
    bool Abre(int id_empresa);
    bool Aberto() const { return aberto_; }
    int IdEmpresa() const { return id_; }

    Variant Valor(const std::string& coluna) const;
    std::string Texto(const std::string& coluna) const { return Valor(coluna).AsString(); }
    // Sets a column; it is written at the post when its value differs from the one read.
    void DefineValor(const std::string& coluna, const Variant& valor);
    // The stored columns whose value differs from the one read, in the order of CamposEmpresa.
    std::vector<std::string> Alterados() const;
    bool Alterado() const { return !Alterados().empty(); }

    // Checks the required columns ("Campo obrigatório: <título>", EAbort after the box), then one
    // update of the changed columns (and of a password still stored plain, now protected). The
    // values read become the ones written. The rows affected (0 when nothing changed).
    int Post();

    // Field handlers. The CEP: the address of a known CEP fills the city and the street (the
    // district is not copied); an unknown one leaves the address as typed.
    void CepAlterado();
    // The city: cleared clears its names; an unknown id clears the field after
    // "Cidade não encontrada(o)!" (false); a city without IBGE code keeps it after the warning.
    bool CidadeAlterada();
    // The document type re-masks the document number (CNPJ, CPF, none).
    void TipoDocumentoAlterado();
    static std::string MascaraDocumento(int tipo);
    // The description of the default payables account; empty after "Conta não encontrada(o)!"
    // when the id is not an active payable account of the company.
    std::string DescricaoContaPagar(bool avisa);
    // The daily late-fee fields that the interest type enables: amount for 3, percent for 4.
    static void MoraHabilitada(int tipo_calculo_juros, bool& valor, bool& percentual);

private:
    TConexao& conexao_;
    bool aberto_ = false;
    int id_ = 0;
    std::map<std::string, Variant> lido_, atual_;
    std::vector<std::string> ilegiveis_;    // passwords that did not decrypt
    std::vector<std::string> emClaro_;      // passwords stored plain
};

}  // namespace vantre
