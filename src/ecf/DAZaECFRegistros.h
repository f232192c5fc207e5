#pragma once
// The rows of the fiscal printer's tables (tax rates, non-taxed totalizers, payment forms,
// management reports, non-fiscal vouchers, units of measure), their lists, and the consumer of
// the coupon. Drivers fill the tables from the printer; the driver base finds rows by code,
// description or rate (DAZaECFClass.h).
//
// Text form (AsString): the fields joined by "|", numbers with the decimal comma, totals first
// rounded to 2 decimals (halves to even), Booleans as "-1"/"0", dates as "dd/mm/yyyy hh:nn:ss".
// Reading one back changes nothing when the text has too few parts, and nothing either when a
// part does not convert (the conversion error is raised before any field is written).

#include <cstdint>
#include <string>
#include <vector>

#include "base/DateTime.h"
#include "ecf/DAZaECFLista.h"

namespace vantre {

// The parts of a text form: the text split at every "|"; an empty part after a final "|" does not
// count.
std::vector<std::string> CamposTextoECF(const std::string& texto);

// "T" ICMS or "S" ISS. `aceitaMinuscula`: a letter a-z is upper-cased first and a blank is "T".
char ValidaTipoAliquota(char tipo, bool aceitaMinuscula);

class TDAZaECFAliquota {
public:
    uint8_t Sequencia = 0;  // position in its list, from 1 (set by the list)
    std::string Indice;     // the printer's code ("01", "T03")
    double Aliquota = 0;    // percent
    double Total = 0;       // registered today under this rate

    char Tipo() const { return fsTipo; }
    void SetTipo(char tipo) { fsTipo = ValidaTipoAliquota(tipo, true); }
    void Assign(const TDAZaECFAliquota& outro) { *this = outro; }  // every field
    std::string AsString() const;
    void SetAsString(const std::string& texto);

private:
    char fsTipo = 'T';
};

class TDAZaECFTotalizadorNaoTributado {
public:
    std::string Indice;  // "F1", "I1", "N1", "FS1" ...
    double Total = 0;

    char Tipo() const { return fsTipo; }
    void SetTipo(char tipo) { fsTipo = ValidaTipoAliquota(tipo, false); }
    void Assign(const TDAZaECFTotalizadorNaoTributado& outro) { *this = outro; }  // every field
    std::string AsString() const;
    void SetAsString(const std::string& texto);

private:
    char fsTipo = 'T';
};

class TDAZaECFFormaPagamento {
public:
    std::string Indice;
    std::string Descricao;
    bool PermiteVinculado = true;  // a linked voucher may follow a payment in this form
    double Total = 0;
    TDateTime Data;                // date of the total
    std::string TipoDoc;

    void Assign(const TDAZaECFFormaPagamento& outro) { *this = outro; }  // every field
    std::string AsString() const;
    void SetAsString(const std::string& texto);
};

class TDAZaECFRelatorioGerencial {
public:
    std::string Indice;
    std::string Descricao;
    int Contador = 0;

    void Assign(const TDAZaECFRelatorioGerencial& outro) { *this = outro; }  // every field
    std::string AsString() const;
    void SetAsString(const std::string& texto);
};

class TDAZaECFComprovanteNaoFiscal {
public:
    std::string Indice;
    std::string Descricao;
    bool PermiteVinculado = true;
    std::string FormaPagamento;  // Indice of the payment form tied to this voucher kind
    double Total = 0;
    int Contador = 0;

    void Assign(const TDAZaECFComprovanteNaoFiscal& outro) { *this = outro; }  // every field
    std::string AsString() const;
    void SetAsString(const std::string& texto);
};

class TDAZaECFUnidadeMedida {
public:
    std::string Indice;
    std::string Descricao;
};

class TDAZaECFAliquotas : public TDAZaECFLista<TDAZaECFAliquota> {
public:
    using TDAZaECFLista::TDAZaECFLista;
};
class TDAZaECFTotalizadoresNaoTributados : public TDAZaECFLista<TDAZaECFTotalizadorNaoTributado> {
public:
    using TDAZaECFLista::TDAZaECFLista;
};
class TDAZaECFFormasPagamento : public TDAZaECFLista<TDAZaECFFormaPagamento> {
public:
    using TDAZaECFLista::TDAZaECFLista;
    // By "YYYYMMDD" of Data followed by the trimmed Descricao, letter case and accents aside.
    void Ordenar();
};
class TDAZaECFRelatoriosGerenciais : public TDAZaECFLista<TDAZaECFRelatorioGerencial> {
public:
    using TDAZaECFLista::TDAZaECFLista;
};
class TDAZaECFComprovantesNaoFiscais : public TDAZaECFLista<TDAZaECFComprovanteNaoFiscal> {
public:
    using TDAZaECFLista::TDAZaECFLista;
};
class TDAZaECFUnidadesMedida : public TDAZaECFLista<TDAZaECFUnidadeMedida> {
public:
    using TDAZaECFLista::TDAZaECFLista;
};

// The consumer identified on the coupon.
class TDAZaECFConsumidor {
public:
    const std::string& Nome() const { return fsNome; }
    const std::string& Endereco() const { return fsEndereco; }
    const std::string& Documento() const { return fsDocumento; }  // CPF or CNPJ
    // True once sent, and while nobody is assigned.
    bool Enviado() const { return fsEnviado || !Atribuido(); }
    void SetEnviado(bool enviado) { fsEnviado = enviado; }
    bool Atribuido() const { return !fsNome.empty() || !fsEndereco.empty() || !fsDocumento.empty(); }

    // The texts trimmed; a document is required, and an address only with a name.
    void AtribuiConsumidor(const std::string& CPF_CNPJ, const std::string& Nome, const std::string& Endereco);
    void Zera();

private:
    std::string fsNome, fsEndereco, fsDocumento;
    bool fsEnviado = false;
};

}  // namespace vantre
