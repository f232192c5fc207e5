#pragma once
// TDAZaECFQuattro: the driver of the Quattro printers, which speak the ESC "." text protocol of
// the older Sweda printers with numbered errors (the three digits before a refusal's last
// character), queries "56" + two digits that answer ".+" + the same digits + the value, no
// printer generations and no journal. Cheques are printed by bank layouts read from
// "Formato_cheque.txt" (or the built-in ones).

#include <memory>
#include <string>
#include <vector>

#include "ecf/drivers/sweda/DAZaECFSwedaTexto.h"

namespace vantre {

class TDAZaECFQuattro : public TDAZaECFSwedaTexto {
public:
    explicit TDAZaECFQuattro(TDAZaECFDono* AOwner);

    // The text of an error code; empty when the code has none (the reply's text is used then).
    static std::string DescricaoErroQuattro(int Codigo);

    // A reply (empty as code 98) classified after the accepted reply of sequence `seqAnterior`.
    static TDAZaECFSwedaAnalise ClassificaRespostaQuattro(std::string& R, const std::string& seqAnterior);

    // Cheque layouts: one line per bank, the 3-digit bank code and the layout digits.
    std::vector<std::string>& ModelosCheque();
    const std::string& ArqFormato_ChequeTXT() const { return fsArqFormato_ChequeTXT; }
    void SetArqFormato_ChequeTXT(const std::string& arquivo);
    // The layout digits of a bank ("1" is looked up as "001"); empty when it has none.
    std::string AchaModeloBanco(const std::string& Banco);

    // ---- read accessors ----
    TDateTime DataHora() override;
    std::string NumCupom() override;
    std::string NumECF() override;
    std::string NumSerie() override;
    std::string NumVersao() override;
    double Subtotal() override;
    double TotalPago() override;
    std::string CNPJ() override;
    std::string IE() override;
    std::string NumCRO() override;
    std::string NumCCF() override;
    std::string NumCRZ() override;
    double TotalAcrescimos() override;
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
    bool ChequePronto() override;

    bool VerificaFimLeitura(std::string& Retorno, TDateTime& TempoLimite) override;
    bool VerificaFimImpressao(TDateTime& TempoLimite) override;
    void Ativar() override;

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

    // ---- operations ----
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
    void AbreNaoFiscal(const std::string& CPF_CNPJ, const std::string& Nome, const std::string& Endereco) override;
    void RegistraItemNaoFiscal(const std::string& CodCNF, double Valor, const std::string& Obs) override;
    void EfetuaPagamentoNaoFiscal(const std::string& CodFormaPagto, double Valor, const std::string& Observacao,
                                  bool ImprimeVinculado) override;
    void FechaNaoFiscal(const std::string& Observacao, int IndiceBMP) override;
    void AbreGaveta() override;
    void LeituraX() override;
    void LeituraXSerial(std::vector<std::string>& Linhas) override;
    void ReducaoZ(TDateTime DataHora) override;
    void AbreRelatorioGerencial(int Indice) override;
    void AbreCupomVinculado(const std::string& COO, const std::string& CodFormaPagto,
                            const std::string& CodComprovanteNaoFiscal, double Valor) override;
    void FechaRelatorio() override;
    void PulaLinhas(int NumLinhas) override;
    void ImprimeCheque(const std::string& Banco, double Valor, const std::string& Favorecido,
                       const std::string& Cidade, TDateTime Data, const std::string& Observacao) override;
    void CancelaImpressaoCheque() override;
    void MudaArredondamento(bool Arredondar) override;
    using TDAZaECFClass::LeituraMemoriaFiscal;
    void LeituraMemoriaFiscal(TDateTime DataInicial, TDateTime DataFinal, bool Simplificada) override;
    void LeituraMemoriaFiscal(int ReducaoInicial, int ReducaoFinal, bool Simplificada) override;
    void LeituraMemoriaFiscalSerial(TDateTime DataInicial, TDateTime DataFinal, std::vector<std::string>& Linhas,
                                    bool Simplificada) override;
    void LeituraMemoriaFiscalSerial(int ReducaoInicial, int ReducaoFinal, std::vector<std::string>& Linhas,
                                    bool Simplificada) override;

protected:
    void AntesDoQuadro() override {}
    void AposQuadro() override;
    TDAZaECFSwedaAnalise AnalisaResposta(std::string& R) override;

private:
    // A "56nn" query's reply when it begins ".+nn", else empty.
    std::string Consulta(const std::string& nn);
    void Pagamento(const std::string& CodFormaPagto, double Valor, const std::string& Observacao);
    void CarregaModelosCheque();

    char fsArredonda = ' ';
    std::string fsNumVersao;
    std::string fsNumCRO;
    std::string fsNumECF;
    bool fsFechando = false;
    std::vector<std::string> fsModelosCheque;
    std::string fsArqFormato_ChequeTXT;
};

}  // namespace vantre
