#pragma once
// What a fiscal-printer driver knows of the object that owns it.
//
// TDAZaECFDono is what a driver is created with: the fiscal-printer component (TDAZaECF), which
// lends its device, or a virtual printer (TDAZaECFVirtual), which has none and names the
// component it is linked to. TDAZaECFComponente is the component itself: the public operations
// the driver base and the brand drivers call back, so that the component's own checks, rounding,
// events and log apply to what a driver does through it (a whole non-fiscal voucher, the first
// load of a table, the Z data, the printing in copies). Texts are program text (UTF-8); the
// component converts them to the printer's code page.

#include <string>
#include <vector>

#include "base/DateTime.h"
#include "ecf/DAZaECFTipos.h"

namespace vantre {

class TDAZaDevice;
class TDAZaECFComponente;
struct TDAZaECFConfigBarras;

class TDAZaECFDono {
public:
    virtual ~TDAZaECFDono() = default;
    // The device the driver talks through; none for a virtual printer.
    virtual TDAZaDevice* Device() = 0;
    // The component the driver serves: the component itself, or the one a virtual printer is
    // linked to (none while it is not linked).
    virtual TDAZaECFComponente* ComponenteECF() = 0;
};

// The wait form's look, as the component holds it.
struct TDAZaECFAparenciaFormMsg {
    int64_t Cor = -1;        // 0xRRGGBB; -1: the system's selection colour
    std::string Fonte;       // family; empty: the default font
    int TamanhoFonte = 0;    // points; 0: the default size
    int64_t CorFonte = -1;   // -1: the system's selected-text colour
    bool Negrito = false;
};

// The business the makers' files are made for (the SINTEGRA and SPED files of a maker's library):
// the company register's data, set by the program.
struct TDAZaECFEstabelecimento {
    std::string RazaoSocial, CNPJ, IE, IM;
    std::string Endereco, Numero, Complemento, Bairro, Cidade, CEP, Telefone, Fax, Contato;
    std::string CodigoMunicipio;  // IBGE, 7 digits
    bool Vazio() const { return RazaoSocial.find_first_not_of(" \t") == std::string::npos; }
};

class TDAZaECFComponente : public TDAZaECFDono {
public:
    TDAZaECFComponente* ComponenteECF() override { return this; }

    virtual TDAZaECFModelo Modelo() = 0;
    // The business of the makers' files, as the program gives it now; empty when it gives none.
    virtual TDAZaECFEstabelecimento Estabelecimento() { return {}; }
    // The private key (PEM) of the file signature into `Chave`, asked of the program each time
    // (the caller wipes it after use); false when the component has no one to ask.
    virtual bool ChavePrivadaEAD(std::string& Chave) { return false; }
    virtual TDAZaECFConfigBarras& ConfigBarras() = 0;
    virtual TDAZaECFAparenciaFormMsg AparenciaFormMsg() = 0;

    // Printer information, read with the component's label, rounding and log.
    virtual TDAZaECFEstado Estado() = 0;
    virtual TDateTime DataHora() = 0;
    virtual TDateTime DataMovimento() = 0;
    virtual TDateTime DataHoraUltimaReducaoZ() = 0;
    virtual TDAZaECFTipoDocumento TipoUltimoDocumento() = 0;
    virtual std::string NumSerie() = 0;
    virtual std::string NumSerieMFD() = 0;
    virtual std::string NumECF() = 0;
    virtual std::string NumLoja() = 0;
    virtual std::string NumCOOInicial() = 0;
    virtual std::string NumCupom() = 0;
    virtual std::string NumGNF() = 0;
    virtual std::string NumCRO() = 0;
    virtual std::string NumCRZ() = 0;
    virtual std::string NumCCF() = 0;
    virtual std::string NumCDC() = 0;
    virtual std::string NumCFC() = 0;
    virtual std::string NumGRG() = 0;
    virtual std::string NumGNFC() = 0;
    virtual std::string NumCFD() = 0;
    virtual std::string NumNCN() = 0;
    virtual std::string NumCCDC() = 0;
    virtual double GrandeTotal() = 0;
    virtual double VendaBruta() = 0;
    virtual double TotalCancelamentos() = 0;
    virtual double TotalCancelamentosEmAberto() = 0;
    virtual double TotalDescontos() = 0;
    virtual double TotalAcrescimos() = 0;
    virtual double TotalCancelamentosISSQN() = 0;
    virtual double TotalDescontosISSQN() = 0;
    virtual double TotalAcrescimosISSQN() = 0;
    virtual double TotalCancelamentosOPNF() = 0;
    virtual double TotalDescontosOPNF() = 0;
    virtual double TotalAcrescimosOPNF() = 0;
    virtual double TotalSubstituicaoTributaria() = 0;
    virtual double TotalIsencao() = 0;
    virtual double TotalNaoTributado() = 0;
    virtual double TotalSubstituicaoTributariaISSQN() = 0;
    virtual double TotalIsencaoISSQN() = 0;
    virtual double TotalNaoTributadoISSQN() = 0;
    virtual double TotalNaoFiscal() = 0;
    virtual std::string RetornaInfoECF(const std::string& Registrador) = 0;

    // Tables: loading and today's totals.
    virtual void CarregaAliquotas() = 0;
    virtual void CarregaTotalizadoresNaoTributados() = 0;
    virtual void CarregaFormasPagamento() = 0;
    virtual void CarregaRelatoriosGerenciais() = 0;
    virtual void CarregaComprovantesNaoFiscais() = 0;
    virtual void CarregaUnidadesMedida() = 0;
    virtual void LerTotaisAliquota() = 0;
    virtual void LerTotaisFormaPagamento() = 0;
    virtual void LerTotaisComprovanteNaoFiscal() = 0;

    // Coupon and non-fiscal voucher.
    virtual void EfetuaPagamento(const std::string& CodFormaPagto, double Valor, const std::string& Observacao,
                                 bool ImprimeVinculado, int CodMeioPagamento) = 0;
    virtual void FechaCupom(const std::string& Observacao, int IndiceBMP) = 0;
    virtual void AbreNaoFiscal(const std::string& CPF_CNPJ, const std::string& Nome, const std::string& Endereco) = 0;
    virtual void RegistraItemNaoFiscal(const std::string& CodCNF, double Valor, const std::string& Obs) = 0;
    virtual void SubtotalizaNaoFiscal(double DescontoAcrescimo, const std::string& MensagemRodape) = 0;
    virtual void EfetuaPagamentoNaoFiscal(const std::string& CodFormaPagto, double Valor,
                                          const std::string& Observacao, bool ImprimeVinculado) = 0;
    virtual void FechaNaoFiscal(const std::string& Observacao, int IndiceBMP) = 0;
    virtual void CancelaNaoFiscal() = 0;

    // Management reports and linked vouchers.
    virtual void AbreRelatorioGerencial(int Indice) = 0;
    virtual void LinhaRelatorioGerencial(const std::string& Linha, int IndiceBMP) = 0;
    virtual void AbreCupomVinculado(const std::string& COO, const std::string& CodFormaPagto,
                                    const std::string& CodComprovanteNaoFiscal, double Valor) = 0;
    virtual void LinhaCupomVinculado(const std::string& Linha) = 0;
    virtual void FechaRelatorio() = 0;
    virtual void PulaLinhas(int NumLinhas) = 0;
    virtual void CortaPapel(bool CorteParcial) = 0;

    // The fiscal journal read through the printer's serial reading, into a file.
    virtual void LeituraMFDSerial(TDateTime DataInicial, TDateTime DataFinal, const std::string& NomeArquivo,
                                  TDAZaECFTipoDocumentoSet Documentos) = 0;
    virtual void LeituraMFDSerial(int COOInicial, int COOFinal, const std::string& NomeArquivo,
                                  TDAZaECFTipoDocumentoSet Documentos) = 0;
};

class TDAZaECFClass;
// The component a driver serves, or none (no driver, or a virtual printer not linked).
TDAZaECFComponente* ComponenteECFDoDriver(TDAZaECFClass* driver);

}  // namespace vantre
