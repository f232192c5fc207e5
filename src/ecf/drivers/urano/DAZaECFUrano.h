#pragma once
// TDAZaECFUrano: the driver of the Urano fiscal printers. A command goes as ESC "f" + its text,
// which ends with "XXXXX"; there is no check byte. Every reply begins with a status byte ("!"
// done, another byte an error code) followed by the data the command carries; the status query
// "23XXXXX" and the paper query "271XXXXX" are answered raw. Counters and totals are read as
// registers of 21 bytes ("24" + number).

#include <string>
#include <vector>

#include "ecf/DAZaECFClass.h"

namespace vantre {

class TDAZaECFUrano : public TDAZaECFClass {
public:
    explicit TDAZaECFUrano(TDAZaECFDono* AOwner);
    ~TDAZaECFUrano() override;

    // Data bytes the next reply carries after its status byte; -1: a long reading, complete after
    // a second of silence once data has come.
    int BytesResp() const { return fsBytesResp; }
    void SetBytesResp(int v) { fsBytesResp = v; }
    static std::string PreparaCmd(const std::string& cmd);  // ESC "f" + command

    // ---- transport ----
    std::string EnviaComando_ECF(const std::string& cmd) override;
    bool VerificaFimLeitura(std::string& Retorno, TDateTime& TempoLimite) override;
    void Ativar() override;
    std::string RetornaInfoECF(const std::string& Registrador) override;

    // ---- information ----
    TDateTime DataHora() override;
    std::string NumCupom() override;
    std::string NumECF() override;
    std::string NumSerie() override;
    std::string NumVersao() override;
    double Subtotal() override;
    double TotalPago() override;
    std::string CNPJ() override;
    std::string IE() override;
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
    std::string NumCOOInicial() override;
    TDAZaECFEstado Estado() override;
    bool GavetaAberta() override;
    bool PoucoPapel() override;
    bool HorarioVerao() override;
    bool Arredonda() override;

    // ---- tables ----
    void CarregaAliquotas() override;
    void LerTotaisAliquota() override;
    using TDAZaECFClass::AchaICMSAliquota;
    TDAZaECFAliquota* AchaICMSAliquota(std::string& AliquotaICMS) override;
    void CarregaFormasPagamento() override;
    void LerTotaisFormaPagamento() override;
    void ProgramaFormaPagamento(std::string& Descricao, bool PermiteVinculado, const std::string& Posicao) override;
    void CarregaComprovantesNaoFiscais() override;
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
    void PulaLinhas(int NumLinhas) override;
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

    // The text of a status byte ("!" is success and has none).
    static std::string TextoDoStatus(unsigned char status);

private:
    double RetornaValor(int registrador);
    std::string Registro(int registrador);
    std::string CampoOperador() const;

    int fsBytesResp = 0;
    size_t fsTamanhoAnterior = 0;
    TDateTime fsUltimaChegada;
    std::string fsNumVersao;
    std::string fsNumECF;
    std::string fsNumCRO;
    double fsTotalPago = 0;
};

void RegistraDriverUrano();

}  // namespace vantre
