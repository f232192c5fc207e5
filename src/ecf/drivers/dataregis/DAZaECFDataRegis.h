#pragma once
// TDAZaECFDataRegis: the driver of the DataRegis fiscal printers. A command is the frame
// FEh SEQ letter N data CHK (N the bytes after the letter, CHK the sum of letter, N and data);
// the printer answers two bytes, a control byte and CR: EOT (done), ACK (done: the driver asks
// for the status block with "R" to learn the error letter) or BS (data blocks follow). Each block
// is FEh SEQ letter length data CHK, then CR (the driver asks for the next with EOT) or SUB CR
// (the last one).
//
// The driver sends no command to open, subtotal or close a coupon: the first item opens it and
// the discount or surcharge of the subtotal travels with the first payment. It keeps its own
// record of the open coupon (the item records, what was paid) in a state file, read back at
// activation for the same printer, so that an item can still be cancelled after a restart.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ecf/DAZaECFClass.h"

namespace vantre {

class TMemIniFile;

// The text of a DataRegis error letter (codes 1 and 2 are the driver's own); empty for "K".
std::string TextoErroDataRegis(char codigo);

// The state file of the printer numbered `NumECF` in the program's folder.
std::string NomeArqEstado(const std::string& NumECF);
// Puts the driver in the component's model table (ecfDataRegis).
void RegistraDriverDataRegis();

class TDAZaECFDataRegis : public TDAZaECFClass {
public:
    explicit TDAZaECFDataRegis(TDAZaECFDono* AOwner);
    ~TDAZaECFDataRegis() override;

    uint8_t ACK() const { return fsACK; }
    uint8_t SEQ() const { return fsSEQ; }
    const std::string& NomeArqINI() const { return fsNomeArqINI; }
    void SetNomeArqINI(const std::string& v) { fsNomeArqINI = v; }

    // The frame of a command text (empty for an empty text); takes the next sequence number.
    std::string MontaFrame(const std::string& cmd);
    // The data of every block of a reply, joined.
    static std::string ExtraiDados(const std::string& resposta);
    // Whether every block of a reply has the length its header gives and the check byte of the
    // frame's rule (letter, length and data added); a reply that does not is still read.
    static bool BlocosValidos(const std::string& resposta);
    bool Versao03();
    bool Versao04();
    bool Versao05ou06();

    std::string EnviaComando_ECF(const std::string& cmd) override;
    bool VerificaFimLeitura(std::string& Retorno, TDateTime& TempoLimite) override;
    bool VerificaFimImpressao(TDateTime& TempoLimite) override;
    void Ativar() override;

    std::string NumVersao() override;
    TDAZaECFEstado Estado() override;
    bool GavetaAberta() override;
    bool PoucoPapel() override;
    bool Arredonda() override { return true; }
    bool ChequePronto() override { return true; }

    // ---- clock, identification, counters and totals (DAZaECFDataRegisLeituras.cpp) ----
    TDateTime DataHora() override;
    std::string NumCupom() override;
    std::string NumECF() override;  // read once per activation
    std::string NumSerie() override;
    std::string CNPJ() override;
    std::string IE() override;
    TDateTime DataMovimento() override;
    double GrandeTotal() override;
    std::string NumCRO() override;
    std::string NumCCF() override;
    std::string NumCRZ() override;
    double VendaBruta() override;
    double TotalAcrescimos() override;
    double TotalCancelamentos() override;
    double TotalDescontos() override;
    double TotalSubstituicaoTributaria() override;
    double TotalNaoTributado() override;
    double TotalIsencao() override;
    std::string NumCOOInicial() override;
    bool HorarioVerao() override;

    // ---- the printer's tables (DAZaECFDataRegisTabelas.cpp) ----
    // The rates' indexes of the substitution (F), non-incidence (N) and exemption (I)
    // totalizers, found while loading the rates (empty when the printer has none).
    const std::string& IndFF() const { return fsIndFF; }
    const std::string& IndNN() const { return fsIndNN; }
    const std::string& IndII() const { return fsIndII; }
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
    void CarregaUnidadesMedida() override;
    void ProgramaUnidadeMedida(std::string& Descricao) override;

    // ---- cheques (DAZaECFDataRegisCheque.cpp) ----
    // The cheque layouts: rows of bank code (3 digits), bank name (24) and layout (20 digits),
    // from ArqPrgBcoTXT, else "prgbco.txt" in the program's folder, else the built-in rows.
    const std::vector<std::string>& ModelosCheque();
    const std::string& ArqPrgBcoTXT() const { return fsArqPrgBcoTXT; }
    void SetArqPrgBcoTXT(const std::string& arquivo);  // reloads the layouts
    // The 20-digit layout of a bank ("1" finds "001"); empty when no row has it.
    std::string AchaModeloBanco(const std::string& Banco);
    void ImprimeCheque(const std::string& Banco, double Valor, const std::string& Favorecido,
                       const std::string& Cidade, TDateTime Data, const std::string& Observacao) override;
    void CancelaImpressaoCheque() override;

    // ---- the coupon, non-fiscal receipts, reports and readings ----
    using TDAZaECFClass::LeituraMemoriaFiscal;
    using TDAZaECFClass::LeituraMemoriaFiscalSerial;
    using TDAZaECFClass::MudaHorarioVerao;
    using TDAZaECFClass::SetOperador;

    double Subtotal() override;
    double TotalPago() override { return fsTotalPago; }
    int NumUltItem() override { return int(fsItensCupom.size()); }
    const std::vector<std::string>& ItensCupom() const { return fsItensCupom; }
    double TotalAcumulado() const { return fsTotalAcumulado; }
    double DescontoAcrescimo() const { return fsDescontoAcrescimo; }
    // The state file in use (named at activation).
    const std::string& ArqINI() const { return fsArqINI; }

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

    void NaoFiscalCompleto(const std::string& CodCNF, double Valor, const std::string& CodFormaPagto,
                           const std::string& Obs, int IndiceBMP) override;
    void AbreNaoFiscal(const std::string& CPF_CNPJ, const std::string& Nome, const std::string& Endereco) override;
    void RegistraItemNaoFiscal(const std::string& CodCNF, double Valor, const std::string& Obs) override;
    void SubtotalizaNaoFiscal(double DescontoAcrescimo, const std::string& MensagemRodape) override;
    void EfetuaPagamentoNaoFiscal(const std::string& CodFormaPagto, double Valor, const std::string& Observacao,
                                  bool ImprimeVinculado) override;
    void FechaNaoFiscal(const std::string& Observacao, int IndiceBMP) override;
    void CancelaNaoFiscal() override;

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
    void MudaHorarioVerao() override;
    void MudaHorarioVerao(bool EHorarioVerao) override;
    void LeituraMemoriaFiscal(TDateTime DataInicial, TDateTime DataFinal, bool Simplificada) override;
    void LeituraMemoriaFiscal(int ReducaoInicial, int ReducaoFinal, bool Simplificada) override;
    void LeituraMemoriaFiscalSerial(TDateTime DataInicial, TDateTime DataFinal, std::vector<std::string>& Linhas,
                                    bool Simplificada) override;
    void LeituraMemoriaFiscalSerial(int ReducaoInicial, int ReducaoFinal, std::vector<std::string>& Linhas,
                                    bool Simplificada) override;
    void IdentificaOperador(const std::string& Nome) override;

    // The operator's code: 6 digits on families 03 and 04, 10 on the others.
    void SetOperador(int Codigo);
    int GetOperador();
    // The printer's six-line message (the coupon's footer, a receipt's observation).
    void ProgramaMensagem(const std::string& Mensagem);
    void GravaEstadoCupom();
    void LeEstadoCupom();

private:
    bool Familia0304() { return Versao03() || Versao04(); }
    // Clears the coupon's bookkeeping (the running total too when asked) and writes the state.
    void LimpaCupom(bool ComTotalAcumulado);
    // `cmd` sent with the wait for the end of printing.
    std::string EnviaImprimindo(const std::string& cmd, int lTimeOut);
    // Writes what `grava` puts in the state file, in one write; a failure is logged.
    void AtualizaEstado(const std::function<void(TMemIniFile& ini)>& grava);
    std::string NumSerieEstado();
    // Only the running total and the last item, after a later item of the coupon.
    void GravaNovoItem();

    std::vector<std::string> fsItensCupom;
    double fsTotalAcumulado = 0;
    double fsDescontoAcrescimo = 0;
    double fsTotalPago = 0;
    std::string fsNumCupom;
    std::string fsArqINI;

private:
    std::string Status();
    std::string Familia();
    std::string LeVersao(const std::string& cmd, size_t inicio, size_t tamanho);

    std::string fsNumVersao;
    std::string fsNomeArqINI;
    // Whether the reply so far is complete; with `pede`, the status poll or the EOT it asks for
    // goes out.
    bool FimDaLeitura(const std::string& Retorno, bool pede);

    uint8_t fsSEQ = 0;
    uint8_t fsACK = 0;

    // counters, tables and cheques
    double TotalDoTotalizador(char letra);  // F, N or I: the total of its rate, 0 without one
    void CarregaModelosCheque();
    std::string fsNumSerie;
    std::string fsIndFF, fsIndNN, fsIndII;
    std::string fsArqPrgBcoTXT;
    std::vector<std::string> fsModelosCheque;
};

}  // namespace vantre
