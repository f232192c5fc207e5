#pragma once
// The components a fiscal-printer component (TDAZaECF) may be linked to, as it sees them: the
// fiscal-register file (RFD), which records each document of the day; the auxiliary encrypted
// file (AAC), which keeps per printer serial number the last grand total; and the file signature
// (EAD), which signs the files the program generates. Their file formats are theirs; only the
// calls below are fixed. Links are not owned: a linked component tells the component when it
// goes (base/Vinculo.h) and the link becomes empty.

#include <string>

#include "base/Exception.h"
#include "base/Vinculo.h"
#include "ecf/componente/DAZaECFPafDados.h"

namespace vantre {

class TDAZaECF;

class TDAZaRFD : public TDAZaVinculavel {
public:
    virtual bool Ativo() = 0;
    virtual void Ativar() = 0;
    virtual void Desativar() = 0;
    // Set: printers that keep a tape memory (MFD) need no register.
    virtual bool IgnoraEcfMfd() = 0;
    // The component the register reads back from (Consumidor, Subtotal ...), or none.
    virtual TDAZaECF* ECF() = 0;
    virtual void SetECF(TDAZaECF* ecf) = 0;

    // Before a document opens; its errors stop the operation.
    virtual void VerificaParametros() = 0;
    virtual void AbreCupom() = 0;
    virtual void VendeItem(const std::string& Codigo, const std::string& Descricao, double Qtd, double ValorUnitario,
                           const std::string& Unidade, double ValorDescAcres, const std::string& Aliquota) = 0;
    virtual void SubTotalizaCupom(double DescontoAcrescimo) = 0;
    virtual void EfetuaPagamento(const std::string& DescricaoFormaPagto, double Valor) = 0;
    virtual void FechaCupom() = 0;
    virtual void CancelaCupom(int COO) = 0;
    virtual void CancelaItemVendido(int NumItem) = 0;
    // Another document, by its two-letter name ("CN", "NC", "LX", "MF", "RG", "CC").
    virtual void Documento(const std::string& Denominacao) = 0;
    // The Z data as text, read before the reduction.
    virtual void ReducaoZ(const std::string& DadosReducaoZ) = 0;
};

VANTRE_EXCEPTION(EDAZaAACErro, Exception);
VANTRE_EXCEPTION(EDAZaAAC_NumSerieNaoEncontrado, EDAZaAACErro);
VANTRE_EXCEPTION(EDAZaAAC_ValorGTInvalido, EDAZaAACErro);

class TDAZaAAC : public TDAZaVinculavel {
public:
    // Reads the file again when it changed on disk.
    virtual void VerificaReCarregarArquivo() = 0;
    // The printer's index in the file; -1 when the serial number is not there.
    virtual int AchaIndiceECF(const std::string& NumeroSerie) = 0;
    // 0 or above when the grand total matches; -1 when the serial number is not in the file, -2
    // when the grand total differs.
    virtual int VerificarGTECF(const std::string& NumeroSerie, double ValorGT) = 0;
    virtual void AtualizarValorGT(const std::string& NumeroSerie, double ValorGT) = 0;
    // The identification of the point-of-sale program the file keeps (the fiscal menu's reports).
    virtual const TDAZaECFIdentificacaoPAF& IdentPAF() = 0;
};

// A file that should have been generated and was not.
VANTRE_EXCEPTION(EDAZaEADException, Exception);

class TDAZaEAD : public TDAZaVinculavel {
public:
    // Appends the file's signature line ("EAD" + the signature + CR LF); with
    // `RemoveEADSeExistir` a signature line already there is replaced.
    virtual void AssinarArquivoComEAD(const std::string& NomeArquivo, bool RemoveEADSeExistir) = 0;
    // The signature of the file's bytes before its signature line, as text.
    virtual std::string CalcularEADArquivo(const std::string& NomeArquivo) = 0;
};

}  // namespace vantre
