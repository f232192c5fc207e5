#pragma once
// TDAZaECFMecaf: the driver of the Mecaf fiscal printers. A command goes as STX ESC "$" + its text +
// ETX, with no check byte; the reply is STX + text + ETX whose first character is "+" (done) or
// "-" (refused, the error code at positions 6-7). Data replies carry their data from position 6;
// registers are read one by one with "34M" + their number. The newer firmware (versions 201, 301,
// 302, 400) prints 48 columns (302: 40) and takes a few commands differently.

#include <string>
#include <vector>

#include "ecf/DAZaECFClass.h"

namespace vantre {

class TDAZaECFMecaf : public TDAZaECFClass {
public:
    explicit TDAZaECFMecaf(TDAZaECFDono* AOwner);
    ~TDAZaECFMecaf() override;

    // STX ESC "$" + command + ETX.
    static std::string PreparaCmd(const std::string& cmd);

    // ---- transport ----
    std::string EnviaComando_ECF(const std::string& cmd) override;
    bool VerificaFimLeitura(std::string& Retorno, TDateTime& TempoLimite) override;
    void Ativar() override;

    // ---- information ----
    TDateTime DataHora() override;
    std::string NumCupom() override;
    std::string NumCCF() override;
    std::string NumECF() override;
    std::string NumSerie() override;
    std::string NumVersao() override;
    double Subtotal() override;
    double TotalPago() override;
    std::string CNPJ() override;
    std::string IE() override;
    TDateTime DataMovimento() override;
    double GrandeTotal() override;
    std::string NumCRO() override;
    std::string NumCRZ() override;
    std::string NumGNF() override;
    double VendaBruta() override;
    double TotalAcrescimos() override;
    double TotalCancelamentos() override;
    double TotalDescontos() override;
    double TotalSubstituicaoTributaria() override;
    double TotalNaoTributado() override;
    double TotalIsencao() override;
    double TotalDescontosISSQN() override;
    double TotalAcrescimosISSQN() override;
    double TotalCancelamentosISSQN() override;
    std::string NumCOOInicial() override;
    TDAZaECFEstado Estado() override;
    bool GavetaAberta() override;
    bool PoucoPapel() override;
    bool HorarioVerao() override;
    bool Arredonda() override;
    bool ChequePronto() override;

    // ---- tables ----
    void CarregaAliquotas() override;
    void LerTotaisAliquota() override;
    using TDAZaECFClass::AchaICMSAliquota;
    TDAZaECFAliquota* AchaICMSAliquota(std::string& AliquotaICMS) override;
    void ProgramaAliquota(double Aliquota, char Tipo, const std::string& Posicao) override;
    void CarregaFormasPagamento() override;
    void LerTotaisFormaPagamento() override;
    void ProgramaFormaPagamento(std::string& Descricao, bool PermiteVinculado, const std::string& Posicao) override;
    void CarregaComprovantesNaoFiscais() override;
    void LerTotaisComprovanteNaoFiscal() override;
    void ProgramaComprovanteNaoFiscal(std::string& Descricao, const std::string& Tipo,
                                      const std::string& Posicao) override;

    // ---- coupon ----
    void AbreCupom() override;
    void VendeItem(const std::string& Codigo, const std::string& Descricao, const std::string& AliquotaECF, double Qtd,
                   double ValorUnitario, double ValorDescontoAcrescimo, const std::string& Unidade,
                   const std::string& TipoDescontoAcrescimo, const std::string& DescontoAcrescimo,
                   int CodDepartamento) override;
    void SubtotalizaCupom(double DescontoAcrescimo, const std::string& MensagemRodape) override;
    void EfetuaPagamento(const std::string& CodFormaPagto, double Valor, const std::string& Observacao,
                         bool ImprimeVinculado, int CodMeioPagamento) override;
    void FechaCupom(const std::string& Observacao, int IndiceBMP) override;
    void CancelaCupom(int NumCOOCancelar) override;
    void CancelaItemVendido(int NumItem) override;

    // ---- non-fiscal vouchers ----
    void AbreNaoFiscal(const std::string& CPF_CNPJ, const std::string& Nome, const std::string& Endereco) override;
    void RegistraItemNaoFiscal(const std::string& CodCNF, double Valor, const std::string& Obs) override;
    void SubtotalizaNaoFiscal(double DescontoAcrescimo, const std::string& MensagemRodape) override;
    void FechaNaoFiscal(const std::string& Observacao, int IndiceBMP) override;
    void CancelaNaoFiscal() override;

    // ---- printer functions ----
    void AbreGaveta() override;
    void LeituraX() override;
    void ReducaoZ(TDateTime DataHora) override;
    void AbreRelatorioGerencial(int Indice) override;
    void LinhaRelatorioGerencial(const std::string& Linha, int IndiceBMP) override;
    void AbreCupomVinculado(const std::string& COO, const std::string& CodFormaPagto,
                            const std::string& CodComprovanteNaoFiscal, double Valor) override;
    void LinhaCupomVinculado(const std::string& Linha) override;
    void FechaRelatorio() override;
    void ImprimeCheque(const std::string& Banco, double Valor, const std::string& Favorecido, const std::string& Cidade,
                       TDateTime Data, const std::string& Observacao) override;
    void CancelaImpressaoCheque() override;
    void MudaHorarioVerao() override;
    void MudaHorarioVerao(bool EHorarioVerao) override;
    void MudaArredondamento(bool Arredondar) override;
    using TDAZaECFClass::LeituraMemoriaFiscal;
    void LeituraMemoriaFiscal(TDateTime DataInicial, TDateTime DataFinal, bool Simplificada) override;
    void LeituraMemoriaFiscal(int ReducaoInicial, int ReducaoFinal, bool Simplificada) override;
    using TDAZaECFClass::LeituraMemoriaFiscalSerial;
    void LeituraMemoriaFiscalSerial(TDateTime DataInicial, TDateTime DataFinal, std::vector<std::string>& Linhas,
                                    bool Simplificada) override;
    void LeituraMemoriaFiscalSerial(int ReducaoInicial, int ReducaoFinal, std::vector<std::string>& Linhas,
                                    bool Simplificada) override;

    // A field of a reply (positions from 1 over the reply without STX and ETX); past the end: empty.
    static std::string Campo(const std::string& r, size_t de, size_t ate);
    // Two hexadecimal characters as a byte; 0 when they are not.
    static int Hexa(const std::string& campo);

private:
    bool ModeloNovo() const;
    // A register: the reply of "34M" + nn, or empty when it does not begin with "+".
    std::string Registrador(int nn);
    double Centavos(int nn, size_t de, size_t ate);
    std::string Status();  // "32", empty when refused
    std::string DataDoDia();  // register 83 as "ddmmyy"

    std::string fsNumVersao;
    std::string fsNumCRO;
    std::string fsCNPJ;
    std::string fsIE;
    std::string fsNumECF;
    char fsArredonda = ' ';
    bool fsVinculado = false;
};

void RegistraDriverMecaf();

}  // namespace vantre
