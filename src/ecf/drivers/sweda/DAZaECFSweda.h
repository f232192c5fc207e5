/*
 * Declares a driver that turns coupon, voucher, report and reading calls into numbered text
 * commands for one printer. An operation typically asks VersaoSweda for the generation, builds the
 * command with fixed-width fields and passes it to the inherited EnviaComando. The private fields
 * carry state from one call to the next: payments made, linked vouchers pending, the voucher
 * command to repeat and the minimum wait of a slow command. The operations therefore depend on the
 * coupon's order: open, sell, subtotal, pay, close. The journal files take another path, in which
 * the port is released, the external library works through its own, and the driver is activated
 * again if it was active before.
 */
#pragma once
// TDAZaECFSweda: the driver of the older Sweda printers (7000, 9000 and ST series), which speak the
// ESC "." text protocol. Most operations branch on the printer's generation, detected from the
// model letter (register "271", position 125) and the firmware version (register "27G"):
// letters A..E with version 0.9 are generation A, 1.0 and 1.1 B, 1.2 and later C; F is D; G and
// later (ST series, electronic journal and thermal head) are ST. The journal files go through
// the maker's library (CONVECF, with its helper Swmfd beside it), which takes the serial port
// while it works.

#include <string>
#include <vector>

#include "ecf/DAZaECFKit.h"
#include "ecf/drivers/sweda/DAZaECFSwedaTexto.h"

namespace vantre {

// The order of the values is part of the logic: the operations compare them with < and >=, as in g
// < swdST or g >= swdC. A new generation has to be inserted at its place in the sequence, and each
// of those comparisons checked again. swdNenhum sorts below swdA, so any "older than" test is also
// true for it.
enum TDAZaECFSwedaVersao { swdNenhum, swdA, swdB, swdC, swdD, swdST };

class TDAZaECFSweda : public TDAZaECFSwedaTexto {
public:
    explicit TDAZaECFSweda(TDAZaECFDono* AOwner);

    // The sub-model of a model letter ("???" for an unknown one).
    static std::string SubModeloSweda(char letra);
    // The generation of a model letter and a firmware version ("1.A" counts as "1.0"), and
    // whether that printer rounds item totals.
    static TDAZaECFSwedaVersao GeracaoSweda(char letra, const std::string& versao, bool& arredonda);

    // A reply (leading bytes below 21h cut, empty as a time-out) classified for a printer of model
    // letter `letra`, after the accepted reply of sequence `seqAnterior`.
    static TDAZaECFSwedaAnalise ClassificaRespostaSweda(std::string& R, char letra, const std::string& seqAnterior);

    // Operations call this before they branch. AbreCupom, for one, calls it first and then reads
    // fsVersaoSweda directly, so the call must stay ahead of that read.
    TDAZaECFSwedaVersao VersaoSweda();
    // Returns the stored letter without asking the printer; it is a blank until a letter has been
    // stored.
    char ModeloSweda() const { return fsModeloSweda; }

    // ---- read accessors ----
    TDateTime DataHora() override;
    std::string NumCupom() override;
    std::string NumECF() override;
    std::string NumSerie() override;
    std::string NumVersao() override;
    double Subtotal() override;
    // On generations before ST, EfetuaPagamento polls this before the first payment is added to
    // fsTotalPago, and an exception raised here ends that polling without failing the payment.
    double TotalPago() override;
    std::string NumReducoesZRestantes() override;
    std::string CNPJ() override;
    std::string IE() override;
    std::string IM() override;
    std::string Cliche() override;
    std::string UsuarioAtual() override;
    TDateTime DataHoraSB() override;
    std::string SubModeloECF() override;
    std::string NumCRO() override;
    std::string NumCCF() override;
    std::string NumGNF() override;
    std::string NumGRG() override;
    std::string NumCDC() override;
    std::string NumCRZ() override;
    double TotalTroco() override;
    double TotalAcrescimos() override;
    double TotalSubstituicaoTributaria() override;
    double TotalNaoTributado() override;
    double TotalIsencao() override;
    double TotalAcrescimosISSQN() override;
    double TotalCancelamentosISSQN() override;
    double TotalDescontosISSQN() override;
    double TotalIsencaoISSQN() override;
    double TotalNaoTributadoISSQN() override;
    double TotalSubstituicaoTributariaISSQN() override;
    std::string NumCOOInicial() override;
    int NumUltItem() override;
    TDAZaECFEstado Estado() override;
    bool GavetaAberta() override;
    bool PoucoPapel() override;
    bool HorarioVerao() override;
    bool Arredonda() override;
    bool ChequePronto() override;

    // ---- transport ----
    bool VerificaFimLeitura(std::string& Retorno, TDateTime& TempoLimite) override;
    bool VerificaFimImpressao(TDateTime& TempoLimite) override;
    void ImprimeViasRelatorioGerencial(const std::vector<std::string>& Relatorio, int Vias, int Indice) override;
    void ImprimeViasCupomVinculado(const std::vector<std::string>& Relatorio, int Vias) override;
    // Also runs at the end of a library file operation, when the driver was active before its port
    // was handed over.
    void Ativar() override;

    // ---- tables ----
    void CarregaAliquotas() override;
    void LerTotaisAliquota() override;
    using TDAZaECFClass::AchaICMSAliquota;
    // The rate text is taken by non-const reference, so the caller's string may be changed by the
    // search. The using line above keeps the base class overloads visible, which this declaration
    // would otherwise hide.
    TDAZaECFAliquota* AchaICMSAliquota(std::string& AliquotaICMS) override;
    void ProgramaAliquota(double Aliquota, char Tipo, const std::string& Posicao) override;
    void CarregaFormasPagamento() override;
    void LerTotaisFormaPagamento() override;
    void ProgramaFormaPagamento(std::string& Descricao, bool PermiteVinculado, const std::string& Posicao) override;
    void CarregaRelatoriosGerenciais() override;
    void LerTotaisRelatoriosGerenciais() override;
    void ProgramaRelatorioGerencial(std::string& Descricao, const std::string& Posicao) override;
    void CarregaComprovantesNaoFiscais() override;
    void LerTotaisComprovanteNaoFiscal() override;
    TDAZaECFComprovanteNaoFiscal* AchaCNFDescricao(const std::string& Descricao, bool BuscaExata,
                                                   bool IgnorarCase) override;
    void ProgramaComprovanteNaoFiscal(std::string& Descricao, const std::string& Tipo,
                                      const std::string& Posicao) override;

    // ---- operations ----
    void AbreCupom() override;
    void VendeItem(const std::string& Codigo, const std::string& Descricao, const std::string& AliquotaECF, double Qtd,
                   double ValorUnitario, double ValorDescontoAcrescimo, const std::string& Unidade,
                   const std::string& TipoDescontoAcrescimo, const std::string& DescontoAcrescimo,
                   int CodDepartamento) override;
    void DescontoAcrescimoItemAnterior(double ValorDescontoAcrescimo, const std::string& DescontoAcrescimo,
                                       const std::string& TipoDescontoAcrescimo, int NumItem) override;
    void SubtotalizaCupom(double DescontoAcrescimo, const std::string& MensagemRodape) override;
    void CancelaDescontoAcrescimoSubTotal(char TipoAcrescimoDesconto) override;
    void EfetuaPagamento(const std::string& CodFormaPagto, double Valor, const std::string& Observacao,
                         bool ImprimeVinculado, int CodMeioPagamento) override;
    void FechaCupom(const std::string& Observacao, int IndiceBMP) override;
    void CancelaCupom(int NumCOOCancelar) override;
    void CancelaItemVendido(int NumItem) override;
    void NaoFiscalCompleto(const std::string& CodCNF, double Valor, const std::string& CodFormaPagto,
                           const std::string& Obs, int IndiceBMP) override;
    void AbreNaoFiscal(const std::string& CPF_CNPJ, const std::string& Nome, const std::string& Endereco) override;
    void RegistraItemNaoFiscal(const std::string& CodCNF, double Valor, const std::string& Obs) override;
    void AbreGaveta() override;
    void LeituraX() override;
    void LeituraXSerial(std::vector<std::string>& Linhas) override;
    void ReducaoZ(TDateTime DataHora) override;
    void AbreRelatorioGerencial(int Indice) override;
    void AbreCupomVinculado(const std::string& COO, const std::string& CodFormaPagto,
                            const std::string& CodComprovanteNaoFiscal, double Valor) override;
    void FechaRelatorio() override;
    void PulaLinhas(int NumLinhas) override;
    void CortaPapel(bool CorteParcial) override;
    void ImprimeCheque(const std::string& Banco, double Valor, const std::string& Favorecido,
                       const std::string& Cidade, TDateTime Data, const std::string& Observacao) override;
    void CancelaImpressaoCheque() override;
    std::string LeituraCMC7() override;
    void CorrigeEstadoErro(bool Reducao) override;
    using TDAZaECFClass::LeituraMemoriaFiscal;
    void LeituraMemoriaFiscal(TDateTime DataInicial, TDateTime DataFinal, bool Simplificada) override;
    void LeituraMemoriaFiscal(int ReducaoInicial, int ReducaoFinal, bool Simplificada) override;
    void LeituraMemoriaFiscalSerial(TDateTime DataInicial, TDateTime DataFinal, std::vector<std::string>& Linhas,
                                    bool Simplificada) override;
    void LeituraMemoriaFiscalSerial(int ReducaoInicial, int ReducaoFinal, std::vector<std::string>& Linhas,
                                    bool Simplificada) override;
    void LeituraMFDSerial(TDateTime DataInicial, TDateTime DataFinal, std::vector<std::string>& Linhas,
                          TDAZaECFTipoDocumentoSet Documentos) override;
    void LeituraMFDSerial(int COOInicial, int COOFinal, std::vector<std::string>& Linhas,
                          TDAZaECFTipoDocumentoSet Documentos) override;
    void IdentificaPAF(const std::string& NomeVersao, const std::string& MD5) override;

    // ---- fiscal files through the maker's library ----
    void EspelhoMFD_DLL(TDateTime DataInicial, TDateTime DataFinal, const std::string& NomeArquivo,
                        TDAZaECFTipoDocumentoSet Documentos) override;
    // The COO limits go to the library as 6-digit fields with the mode "2", where the date
    // overload sends "1" and dd/mm/yy dates. The document set is ignored by both, so the file is
    // not filtered by document type.
    void EspelhoMFD_DLL(int COOInicial, int COOFinal, const std::string& NomeArquivo,
                        TDAZaECFTipoDocumentoSet Documentos) override;
    // Works in two steps inside one port session: the fiscal memory is first downloaded to MF.BIN
    // in the folder of NomeArquivo, then the library builds the requested file from that image. An
    // MF.BIN already in that folder is deleted beforehand and the new one is left there. The
    // document set and the purpose are ignored.
    void ArquivoMFD_DLL(TDateTime DataInicial, TDateTime DataFinal, const std::string& NomeArquivo,
                        TDAZaECFTipoDocumentoSet Documentos, TDAZaECFFinalizaArqMFD Finalidade) override;
    // The counter type sets the width of both limits: 4 digits for CRZ and 7 for COO, so CRZ 12
    // goes as 0012. Another type raises an exception, after the port was handed over but before
    // any download, and the former activity is still restored.
    void ArquivoMFD_DLL(int ContInicial, int ContFinal, const std::string& NomeArquivo,
                        TDAZaECFTipoDocumentoSet Documentos, TDAZaECFFinalizaArqMFD Finalidade,
                        TDAZaECFTipoContador TipoContador) override;
    void ArquivoMF_Binario_DLL(const std::string& NomeArquivo) override;

protected:
    void AntesDoQuadro() override;
    void AposQuadro() override;
    TDAZaECFSwedaAnalise AnalisaResposta(std::string& R) override;
    // Clears the deadline, so that the 30 seconds set for a Z reduction or a management report do
    // not carry over to the next command. The operations must therefore set fsEsperaMinima
    // immediately before the send, with no other command in between.
    void AposComando() override { fsEsperaMinima = TDateTime(); }

private:
    // The status letter's position in "28" (7 on generation A, 10 later).
    int PosicaoLetraStatus();
    // Gives "", "NN" or "N" according to generation and firmware; FechaRelatorio appends it to
    // command "12".
    std::string SufixoFechamento();  // the close suffix of reports and vouchers
    // Tells firmware 1.1 apart within generation B, where several commands take a different form
    // from the other B firmware.
    bool Firmware11();
    // Only builds the text and sends nothing, so VendeItem can have the discount checked before
    // the item is sold.
    std::string ComandoDescontoItem(double percentual, double valor);
    // Sets the wait for printing and then sends, so that no closing command goes out without that
    // flag.
    void EnviaFechamento(const std::string& cmd, int timeOut);
    // The maker's library, loaded before every file operation; its port opened.
    void CarregaFuncoesDLL();
    // Calls through a pointer that CarregaFuncoesDLL fills, so it must run after it. A result
    // other than 1 raises an exception.
    void AbrePortaSerialDLL();
    // The library folder ending in "/", ready to have a file name appended. An empty path stays
    // empty, which means the current folder, and does not become the root "/".
    std::string PastaDLL() const;
    // The template's body is in DAZaECFSwedaArquivos.cpp, so it can be used only from there unless
    // the body is moved here. The callable runs between opening and closing the library's port;
    // `arquivo` must exist afterwards, and `funcao` is the name shown in the error if it does not.
    template <class F>
    void ComPortaDaDLL(F&& trabalho, const std::string& arquivo, const std::string& funcao);

    // Firmware version text; Firmware11 compares this stored copy directly instead of calling
    // NumVersao.
    std::string fsNumVersao;
    std::string fsNumCRO;
    std::string fsSubModeloECF;
    std::string fsNumECF;
    // Model letter, a blank before detection. EfetuaPagamento and AbreGaveta decide by this letter
    // and not by the generation.
    char fsModeloSweda = ' ';
    bool fsArredonda = false;
    // Payments of the current coupon that ask for a linked voucher. SubtotalizaCupom and
    // FechaCupom set it to zero and EfetuaPagamento raises it. Generations before D refuse a
    // second one, and on some firmware the closing command says whether there is any.
    int fsVinculado = 0;
    // Running total of the payments sent. It is -1 outside the payment phase, 0 once the coupon is
    // subtotalled, and then grows with each payment: 30.00 and 20.00 give 30.00, then 50.00.
    double fsTotalPago = -1.0;
    // The coupon number and payment code of the last linked voucher opened. Generations before C
    // send them again to open the voucher of each further copy, so the text must outlive
    // AbreCupomVinculado.
    std::string fsCMDVinculado;
    TDAZaECFSwedaVersao fsVersaoSweda = swdNenhum;
    // Moment before which a slow command is not to be taken as finished, set 30 seconds ahead on
    // generations A to D; the zero value means no minimum.
    TDateTime fsEsperaMinima;
    // Set once a linked voucher is open. FechaRelatorio tests it, on generation B with firmware
    // 1.1, to send one extra command after the close.
    bool fsEmVinculado = false;

    using FuncaoSemArgs = int();
    using FuncaoDownloadMFD = int(const char*, const char*, const char*, const char*, const char*);
    using FuncaoReproduzir = int(const char*, const char*, const char*, const char*, const char*);
    using FuncaoDownloadMF = int(const char*);
    // Holds the loaded library; CarregaFuncoesDLL leaves it as it is when it is already loaded.
    TDAZaECFBiblioteca fsBiblioteca;
    // This pointer and the four others stay null until CarregaFuncoesDLL fills them, so no call
    // may go through them before it has succeeded.
    FuncaoSemArgs* xECF_AbrePortaSerial = nullptr;
    FuncaoDownloadMFD* xECF_DownloadMFD = nullptr;
    FuncaoReproduzir* xECF_ReproduzirMemoriaFiscalMFD = nullptr;
    FuncaoSemArgs* xECF_FechaPortaSerial = nullptr;
    FuncaoDownloadMF* xECF_DownloadMF = nullptr;
};

// The Sweda and Quattro drivers in the component's model table.
void RegistraDriversSweda();

}  // namespace vantre
