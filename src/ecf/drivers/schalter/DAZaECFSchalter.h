#pragma once
// TDAZaECFSchalter: the driver of the Schalter fiscal printers. A command goes as ESC "f", its
// bytes and one check byte that brings the frame's byte sum to zero; a line of text to print goes
// as ESC "n", the text and CR. The printer answers one status byte (00h: done, another value: an
// error code) or a data reply framed as a command and checked by framing it again; there is no
// acknowledgement. The printer answers the status command only when it has finished printing,
// which is how the end of printing is told. Three families are told apart by the firmware
// version: up to 2.04, up to 3, and above 3.

#include <string>
#include <vector>

#include "ecf/DAZaECFClass.h"

namespace vantre {

class TDAZaECFSchalter : public TDAZaECFClass {
public:
    explicit TDAZaECFSchalter(TDAZaECFDono* AOwner);
    ~TDAZaECFSchalter() override;

    // The reply length the next command expects; negative: any length, ended by EOT.
    int BytesResp() const { return fsBytesResp; }
    void SetBytesResp(int v) { fsBytesResp = v; }
    // ESC "f" + command + check byte; a command beginning with "n" as ESC + command + CR.
    static std::string PreparaCmd(const std::string& cmd);

    // ---- transport ----
    std::string EnviaComando_ECF(const std::string& cmd) override;
    bool VerificaFimLeitura(std::string& Retorno, TDateTime& TempoLimite) override;
    bool VerificaFimImpressao(TDateTime& TempoLimite) override;
    void Ativar() override;

    // ---- information ----
    TDateTime DataHora() override;
    std::string NumCupom() override;
    std::string NumECF() override;
    std::string NumLoja() override;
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
    double VendaBruta() override;
    double TotalAcrescimos() override;
    double TotalCancelamentos() override;
    double TotalDescontos() override;
    double TotalSubstituicaoTributaria() override;
    double TotalNaoTributado() override;
    double TotalIsencao() override;
    std::string NumCOOInicial() override;
    int NumUltItem() override;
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

    // ---- printer functions ----
    void AbreGaveta() override;
    void LeituraX() override;
    void LeituraXSerial(std::vector<std::string>& Linhas) override;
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
    void CorrigeEstadoErro(bool Reducao) override;
    using TDAZaECFClass::LeituraMemoriaFiscal;
    void LeituraMemoriaFiscal(TDateTime DataInicial, TDateTime DataFinal, bool Simplificada) override;
    void LeituraMemoriaFiscal(int ReducaoInicial, int ReducaoFinal, bool Simplificada) override;
    using TDAZaECFClass::LeituraMemoriaFiscalSerial;
    void LeituraMemoriaFiscalSerial(TDateTime DataInicial, TDateTime DataFinal, std::vector<std::string>& Linhas,
                                    bool Simplificada) override;
    void LeituraMemoriaFiscalSerial(int ReducaoInicial, int ReducaoFinal, std::vector<std::string>& Linhas,
                                    bool Simplificada) override;

    // A field of a reply, positions from 1 over the whole reply, both ends included; a field past
    // the reply's end is empty.
    static std::string Campo(const std::string& r, size_t de, size_t ate);
    static char Byte(const std::string& r, size_t pos);
    // Money in a reply: "." removed, "," the decimal mark; 0 when it does not convert.
    static double Moeda(const std::string& campo);

private:
    enum Familia { V1 = 1, V2 = 2, V3 = 3 };
    Familia Versao();
    // A command that expects `bytes` of reply, `imprime` when it waits for the end of printing.
    std::string Comando(const std::string& cmd, int bytes = 1, bool imprime = false, int timeOut = 0);
    std::string CampoOperador() const;
    std::string DadosGerais();    // E0h, 73 bytes
    std::string Status();         // DFh, 8 bytes
    std::string DadosUsuario();   // E5h, cached
    std::string DadosLeituraX();  // 12h, cached
    void IdentificaConsumidor(const std::string& documento, int timeOut);
    void FechaDocumento(int timeOut);
    void LeituraMemoria(const std::string& cmd, int timeOut, std::vector<std::string>* linhas);
    void CancelaVinculosPendentes();

    int fsBytesResp = 1;
    bool fsAguardaSilencio = false;  // the last-item reply: at least 9 bytes, then silence
    size_t fsTamanhoAnterior = 0;
    std::string fsNumVersao;
    std::string fsNumECF;
    double fsTotalPago = 0;
    bool fsEmPagamento = false;
    std::string fsDadosUsuario;
    std::string fsDadosLeituraX;
};

void RegistraDriverSchalter();

}  // namespace vantre
