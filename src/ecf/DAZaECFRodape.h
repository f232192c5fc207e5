#pragma once
// The extra data printed in the footer of a fiscal coupon: the PAF-ECF identification of the
// program, pre-sale and DAV numbers, state programmes, the restaurant table, fuel deliveries and
// the approximate taxes. The component builds the footer lines from it when a coupon closes.

#include <string>

#include "ecf/DAZaECFLista.h"

namespace vantre {

class TDAZaECFRodapeRestaurante {
public:
    int ECF = 0, CER = 0, COO = 0;  // printer number, table-account counter, document of the conference
    std::string Mesa;
    bool Imprimir = false;
    bool ContaCliente = false;
};

class TDAZaECFRodapeNotaLegalDF {
public:
    bool ProgramaDeCredito = false;
    double ValorICMS = 0, ValorISS = 0;
    bool Imprimir = false;
};

class TDAZaECFRodapeImposto {
public:
    double ValorAproximado = 0, ValorAproximadoFederal = 0, ValorAproximadoEstadual = 0,
           ValorAproximadoMunicipal = 0;
    std::string Fonte;
    std::string Texto;
    bool ModoCompacto = false;
    std::string Chave;
};

class TDAZARodapeAbastecimento {
public:
    double EI = 0;  // the pump meter at the start
    int Bico = 0;
    double Volume = 0;
    double EF = 0;  // the pump meter at the end
    bool Automatico = false, Manual = false;
};

class TDAZARodapeAbastecimentos : public TDAZaECFLista<TDAZARodapeAbastecimento> {
public:
    bool Imprimir = false;
};

class TDAZaECFRodape {
public:
    TDAZaECFRodape() { Clear(); }
    TDAZaECFRodape(const TDAZaECFRodape&) = delete;
    TDAZaECFRodape& operator=(const TDAZaECFRodape&) = delete;

    std::string PreVenda, DavOs;
    const std::string& MD5() const { return fsMD5; }
    // "MD-5:", "MD5:" or "MD5" in front (any letter case) is dropped; the rest is kept as it is.
    void SetMD5(const std::string& valor);
    std::string Dav, DavFarm, NF, Placa, QtdeKM;
    TDAZaECFRodapeRestaurante Restaurante;
    bool MinasLegal = false, CupomMania = false;
    TDAZaECFRodapeNotaLegalDF NotaLegalDF;
    bool ParaibaLegal = false;
    TDAZaECFRodapeImposto Imposto;
    TDAZARodapeAbastecimentos PostoCombustivel;

    // Empties what belongs to one coupon; MD5, the plate and odometer, the programme flags, the
    // table, the Nota Legal flags, the tax text and the fuel list stay.
    void Clear();

private:
    std::string fsMD5;
};

}  // namespace vantre
