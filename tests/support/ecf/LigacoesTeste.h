#pragma once
// The components a fiscal-printer component links, for tests: a fiscal-register file that notes
// every call in order ("AbreCupom", "VendeItem(01, Café, 2, 3,5, UN, -0,7, 01T1800)",
// "Documento(CN)" ...), an auxiliary encrypted file whose answers the test sets, a file
// signature that notes what it signs, and the places of a model's driver in the model table for
// the life of an object.

#include <functional>
#include <string>
#include <vector>

#include "ecf/componente/DAZaECFLigacoes.h"
#include "ecf/componente/DAZaECFModelos.h"

namespace vantre::test {

class TDAZaRFDGravador : public TDAZaRFD {
public:
    std::vector<std::string> Chamadas;
    bool EstaAtivo = true;    // what Ativo answers (Ativar and Desativar set it)
    bool IgnoraMFD = false;
    std::string FalhaVerificaParametros;  // non-empty: VerificaParametros raises it
    std::function<void(const std::string& chamada)> AoChamar;

    bool Ativo() override { return EstaAtivo; }
    void Ativar() override;
    void Desativar() override;
    bool IgnoraEcfMfd() override { return IgnoraMFD; }
    TDAZaECF* ECF() override { return ecf_; }
    void SetECF(TDAZaECF* ecf) override { ecf_ = ecf; }
    void VerificaParametros() override;
    void AbreCupom() override;
    void VendeItem(const std::string& Codigo, const std::string& Descricao, double Qtd, double ValorUnitario,
                   const std::string& Unidade, double ValorDescAcres, const std::string& Aliquota) override;
    void SubTotalizaCupom(double DescontoAcrescimo) override;
    void EfetuaPagamento(const std::string& DescricaoFormaPagto, double Valor) override;
    void FechaCupom() override;
    void CancelaCupom(int COO) override;
    void CancelaItemVendido(int NumItem) override;
    void Documento(const std::string& Denominacao) override;
    void ReducaoZ(const std::string& DadosReducaoZ) override;

private:
    void Nota(std::string chamada);
    TDAZaECF* ecf_ = nullptr;
};

class TDAZaAACTeste : public TDAZaAAC {
public:
    std::vector<std::string> Chamadas;
    int Indice = 0;      // what AchaIndiceECF answers
    int Verificacao = 0; // what VerificarGTECF answers
    TDAZaECFIdentificacaoPAF Identificacao;  // what IdentPAF answers
    bool FimDePapelAoAtualizar = false;  // AtualizarValorGT raises the out-of-paper error

    void VerificaReCarregarArquivo() override { Chamadas.push_back("VerificaReCarregarArquivo"); }
    int AchaIndiceECF(const std::string& NumeroSerie) override;
    int VerificarGTECF(const std::string& NumeroSerie, double ValorGT) override;
    void AtualizarValorGT(const std::string& NumeroSerie, double ValorGT) override;
    const TDAZaECFIdentificacaoPAF& IdentPAF() override {
        Chamadas.push_back("IdentPAF");
        return Identificacao;
    }
};

class TDAZaEADGravador : public TDAZaEAD {
public:
    std::vector<std::string> Chamadas;
    void AssinarArquivoComEAD(const std::string& NomeArquivo, bool RemoveEADSeExistir) override {
        Chamadas.push_back("AssinarArquivoComEAD(" + NomeArquivo + (RemoveEADSeExistir ? ", true)" : ", false)"));
    }
    std::string CalcularEADArquivo(const std::string& NomeArquivo) override {
        Chamadas.push_back("CalcularEADArquivo(" + NomeArquivo + ")");
        return "EAD-TESTE";
    }
};

// The driver of `modelo` in the model table while the object lives; the previous one afterwards.
class LinhaModeloECF {
public:
    LinhaModeloECF(TDAZaECFModelo modelo, TDAZaECFConstrutor construtor)
        : modelo_(modelo), anterior_(DefineConstrutorECF(modelo, construtor)) {}
    ~LinhaModeloECF() { DefineConstrutorECF(modelo_, anterior_); }
    LinhaModeloECF(const LinhaModeloECF&) = delete;
    LinhaModeloECF& operator=(const LinhaModeloECF&) = delete;

private:
    TDAZaECFModelo modelo_;
    TDAZaECFConstrutor anterior_;
};

}  // namespace vantre::test
