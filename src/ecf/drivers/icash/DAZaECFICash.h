#pragma once
// TDAZaECFICash: the driver of the ICash fiscal printers, on a serial port without handshake.
// A command goes as STX, the command text, ETX and the 16-bit sum of them all (high byte first);
// the printer acknowledges it with ACK (two silent repetitions before the retry question) and
// answers its two status bytes ST1 (the printer's state) and ST2 (the command's error), alone or
// followed by a framed data block (STX, data, ETX, sum) that the host acknowledges or refuses
// with NAK to have it again. A text reading comes as plain text ended by FF, ST1 and ST2.
// The registers ("67" + three digits) give the counters, totals, clock, flags and tables.

#include <string>
#include <vector>

#include "ecf/DAZaECFClass.h"

namespace vantre {

// Puts the ICash driver in the model table.
void RegistraDriversICash();

class TDAZaECFICash : public TDAZaECFClass {
public:
    static constexpr char kSTX = 0x02, kETX = 0x03, kACK = 0x06, kFF = 0x0C, kNAK = 0x15;

    explicit TDAZaECFICash(TDAZaECFDono* AOwner);
    ~TDAZaECFICash() override;

    // STX, the command, ETX and the sum's two bytes; empty for an empty command.
    static std::string MontaFrame(const std::string& cmd);
    static std::string TrocaNulosPorEspacos(std::string Texto);
    // The texts of the status bytes (empty: none) and the state ST1 stands for.
    static std::string TextoST1(int ST1, const std::string& Modelo);
    static std::string TextoST2(int ST2, const std::string& Modelo);
    static TDAZaECFEstado EstadoST1(int ST1);

    int ACK() const { return fsACK; }
    int ST1() const { return fsST1; }
    int ST2() const { return fsST2; }
    bool LeDadosSerial() const { return fsLeDadosSerial; }
    // The next command's reply is a text reading (cleared when that command ends).
    void SetLeDadosSerial(bool v) { fsLeDadosSerial = v; }

    // ---- 1. read accessors ----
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
    std::string NumCCF() override;
    std::string NumGNF() override;
    std::string NumGRG() override;
    std::string NumCDC() override;
    std::string NumCRZ() override;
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
    void ProgramaAliquota(double Aliquota, char Tipo, const std::string& Posicao) override;
    void CarregaFormasPagamento() override;
    void LerTotaisFormaPagamento() override;
    void ProgramaFormaPagamento(std::string& Descricao, bool PermiteVinculado, const std::string& Posicao) override;
    void CarregaComprovantesNaoFiscais() override;
    void LerTotaisComprovanteNaoFiscal() override;
    void ProgramaComprovanteNaoFiscal(std::string& Descricao, const std::string& Tipo,
                                      const std::string& Posicao) override;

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

    // ---- 8. non-fiscal vouchers and cash ----
    void AbreNaoFiscal(const std::string& CPF_CNPJ, const std::string& Nome, const std::string& Endereco) override;
    void RegistraItemNaoFiscal(const std::string& CodCNF, double Valor, const std::string& Obs) override;
    void SubtotalizaNaoFiscal(double DescontoAcrescimo, const std::string& MensagemRodape) override;
    void EfetuaPagamentoNaoFiscal(const std::string& CodFormaPagto, double Valor, const std::string& Observacao,
                                  bool ImprimeVinculado) override;
    void FechaNaoFiscal(const std::string& Observacao, int IndiceBMP) override;
    void CancelaNaoFiscal() override;
    void Sangria(double Valor, const std::string& Obs, const std::string& DescricaoCNF, const std::string& DescricaoFPG,
                 int IndiceBMP) override;
    void Suprimento(double Valor, const std::string& Obs, const std::string& DescricaoCNF,
                    const std::string& DescricaoFPG, int IndiceBMP) override;

    // ---- 9. printer functions ----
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

    // ---- 10. fiscal memory ----
    void LeituraMemoriaFiscal(TDateTime DataInicial, TDateTime DataFinal, bool Simplificada) override;
    void LeituraMemoriaFiscal(int ReducaoInicial, int ReducaoFinal, bool Simplificada) override;
    void LeituraMemoriaFiscalSerial(TDateTime DataInicial, TDateTime DataFinal, std::vector<std::string>& Linhas,
                                    bool Simplificada) override;
    void LeituraMemoriaFiscalSerial(int ReducaoInicial, int ReducaoFinal, std::vector<std::string>& Linhas,
                                    bool Simplificada) override;

    // ---- 11. identification ----
    void IdentificaOperador(const std::string& Nome) override;

    // The consumer's identification, once per document ("2C").
    void EnviaIdentificacaoConsumidor();

private:
    std::string Registro(int Numero);                    // "67" + the register
    double ValorRegistro(int Numero);                    // the register as an amount in cents
    double SomaRegistros(int Primeiro, int Segundo);     // positions 8..20 of both, added
    std::string Cacheado(std::string& Cache, int Numero);  // read while the trimmed cache is empty
    // The footer blocks of an observation: "0" + 48 columns per line, four lines each.
    std::vector<std::string> BlocosRodape(const std::string& Observacao);
    void FechaDocumento(const std::string& cmdRodape, const std::string& cmdFecha, const std::string& Observacao);
    void LeituraSerial(const std::string& cmd, std::vector<std::string>& Linhas);
    void MovimentoCaixa(double Valor, const std::string& Obs, const std::string& DescricaoCNF,
                        const std::string& DescricaoFPG);

    int fsACK = 0;
    int fsST1 = 0;
    int fsST2 = 0;
    bool fsLeDadosSerial = false;
    int fsNAKs = 0;                // refusals of a bad reply for the current command
    bool fsRespostaInvalida = false;
    std::string fsNumVersao, fsNumCRO, fsNumECF, fsNumLoja;
};

}  // namespace vantre
