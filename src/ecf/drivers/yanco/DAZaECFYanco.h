#pragma once
// TDAZaECFYanco: the driver of the Yanco fiscal printers, on a serial port with RTS/CTS.
// A command goes as STX, a four-digit sequence number (0001..9999, then 0001 again), the command
// text, ETX and the 16-bit sum of all of them, high byte first. The printer acknowledges it with
// one byte (DC4 accepted, NAK not recognised) and then answers STX, the command's sequence number,
// two bytes, the data, ETX and the sum. A reply whose data is two characters is a status answer:
// its two digits are the error code ("00" success, "10" out of paper).
// The amount paid in the current coupon is kept in "DAZaECFYanco.ini" of the program's folder,
// so it survives a restart in the middle of the payments.

#include <string>
#include <vector>

#include "ecf/DAZaECFClass.h"

namespace vantre {

// Puts the Yanco driver in the model table.
void RegistraDriversYanco();

class TDAZaECFYanco : public TDAZaECFClass {
public:
    static constexpr char kSTX = 0x02, kETX = 0x03, kDC4 = 0x14, kNAK = 0x15;

    explicit TDAZaECFYanco(TDAZaECFDono* AOwner);
    ~TDAZaECFYanco() override;

    // The frame of a command (advances the sequence number); empty for an empty command.
    std::string MontaFrame(const std::string& cmd);
    // The text of a two-digit error code ("EE": a reply of another sequence number); empty for "00".
    static std::string TextoErroYanco(const std::string& Codigo);

    int SEQ() const { return fsSEQ; }
    bool EmVenda() const { return fsEmVenda; }
    bool EmPagamento() const { return fsEmPagamento; }
    int NumItem() const { return fsNumItem; }
    const std::string& ININame() const { return fsININame; }

    // ---- 1. read accessors ----
    TDateTime DataHora() override;
    std::string NumCupom() override;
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
    double VendaBruta() override;
    double TotalAcrescimos() override;
    double TotalCancelamentos() override;
    double TotalDescontos() override;
    double TotalSubstituicaoTributaria() override;
    double TotalNaoTributado() override;
    double TotalIsencao() override;
    TDAZaECFEstado Estado() override;
    bool GavetaAberta() override;
    bool PoucoPapel() override;
    bool HorarioVerao() override;
    bool ChequePronto() override;

    // ---- 3. transport ----
    std::string EnviaComando_ECF(const std::string& cmd) override;
    bool VerificaFimLeitura(std::string& Retorno, TDateTime& TempoLimite) override;

    // ---- 4. activation ----
    void Ativar() override;

    // ---- 5. tables ----
    void CarregaAliquotas() override;
    void LerTotaisAliquota() override;
    using TDAZaECFClass::AchaICMSAliquota;
    TDAZaECFAliquota* AchaICMSAliquota(std::string& AliquotaICMS) override;
    void CarregaFormasPagamento() override;

    // ---- 7. coupon ----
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

    // ---- 9. printer functions ----
    void AbreGaveta() override;
    void LeituraX() override;
    void ReducaoZ(TDateTime DataHora) override;
    void AbreRelatorioGerencial(int Indice) override;
    void LinhaRelatorioGerencial(const std::string& Linha, int IndiceBMP) override;
    void AbreCupomVinculado(const std::string& COO, const std::string& CodFormaPagto,
                            const std::string& CodComprovanteNaoFiscal, double Valor) override;
    void LinhaCupomVinculado(const std::string& Linha) override;
    void FechaRelatorio() override;
    void CancelaImpressaoCheque() override;
    void MudaHorarioVerao() override;
    void MudaHorarioVerao(bool EHorarioVerao) override;

    // ---- 10. fiscal memory ----
    using TDAZaECFClass::LeituraMemoriaFiscalSerial;
    void LeituraMemoriaFiscal(TDateTime DataInicial, TDateTime DataFinal, bool Simplificada) override;
    void LeituraMemoriaFiscal(int ReducaoInicial, int ReducaoFinal, bool Simplificada) override;
    void LeituraMemoriaFiscalSerial(int ReducaoInicial, int ReducaoFinal, std::vector<std::string>& Linhas,
                                    bool Simplificada) override;

    // ---- 11. identification ----
    void IdentificaOperador(const std::string& Nome) override;

private:
    // A value other than 0 is added to the amount paid, 0 sets it back to 0; the file is written.
    void GravaTotalPago(double Valor);
    double Valor(const std::string& cmd);                  // an amount register, in cents
    std::string Status();                                  // the data of "25"
    void ImprimeLinhas(const std::string& Cmd, const std::string& Linha);  // one command per 46 characters

    int fsSEQ = 0;
    bool fsEmVenda = false;
    bool fsEmPagamento = false;
    int fsNumItem = 1;
    std::string fsININame;
    double fsTotalPago = 0;
};

}  // namespace vantre
