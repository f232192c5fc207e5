#pragma once
// TDAZaECFClass: the fiscal-printer (ECF) driver base. Every printer model derives from it; the
// fiscal-printer component (TDAZaECF) holds one driver and reaches it only through the virtual
// operations below, declared in one fixed order.
//
// What a brand driver overrides:
//   - its constructor: call this one, then set the device (baud, parity, handshake ...) and
//     fpModeloStr, fpRFDID, fpColunas, fpPaginaDeCodigo, fpMFD, fpTermica ...;
//   - Ativar: ExigePortaSerial(), TDAZaECFClass::Ativar(), prove the printer (an empty answer
//     raises ErroInicializacao()); on any failure Desativar() and raise again;
//   - EnviaComando_ECF: empty fpComandoEnviado and fpRespostaComando, build the frame, repeat
//     TransmiteComando until it answers true, keep the frame in fpComandoEnviado, LeResposta(),
//     check and decode fpRespostaComando (a refusal: ErroRetornadoImpressora), PausaAposComando();
//   - VerificaFimLeitura (is the reply complete?) and, for printers that report the end of
//     printing, VerificaFimImpressao;
//   - the operations the printer has: the read accessors, the table loaders (call the base one
//     first, fill the list inside CarregaTabela so a failure leaves it unloaded), the coupon,
//     non-fiscal, report, reading and file operations. What it does not override answers as the
//     base does (most raise ErroNaoImplementado). A driver that overrides one form of an overload
//     (AchaICMSAliquota, MudaHorarioVerao, LeituraMemoriaFiscal ...) adds
//     `using TDAZaECFClass::<name>;` so the other forms stay visible.
// What the base gives (the shared kit): EnviaComando with its time-outs, the log (GravaLog), the
// retry question (PerguntaRetentar, PerguntaRetentarACK), the serial-only refusal, the start-up
// and printer-error messages, paper notices, the facts cache (FatoECF, emptied by Ativar), the
// pause after a command, the wait form and printing in copies, the table look-ups, the Z data
// gathering, the code-page conversions; number fields, sums, BCD and the makers' libraries are
// in DAZaECFKit.h.
// The owner: the constructor takes a TDAZaECFDono (DAZaECFComponente.h). Operations said to go
// "through the component" (a whole non-fiscal voucher, PreparaTEF, the first load of a table,
// the Z data, copies) call Componente(), the TDAZaECF the driver serves, so the component's
// checks, events and log apply; drivers call it back the same way.
// Texts: "bytes" parameters are 8-bit text in the printer's code page (CodificarPaginaDeCodigoECF
// makes them); everything else is UTF-8. Deadlines count on TempoECF() (DAZaECFTempo.h), whose
// Agora() is what TempoLimite is compared with.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/DateTime.h"
#include "ecf/DAZaECFComponente.h"
#include "ecf/DAZaECFDadosRZ.h"
#include "ecf/DAZaECFErros.h"
#include "ecf/DAZaECFInformacoes.h"
#include "ecf/DAZaECFRegistros.h"
#include "ecf/DAZaECFRodape.h"
#include "ecf/DAZaECFTipos.h"

namespace vantre {

class TDAZaDevice;
class TDAZaECFJanelaMsg;

// The 53 fields of an item sold with its fiscal detail (VendeItemEx).
struct TDAZaECFItemEx {
    std::string Codigo, Descricao, AliquotaICMS;
    double Qtd = 0, ValorUnitario = 0, ValorDescontoAcrescimo = 0;
    std::string Unidade, TipoDescontoAcrescimo, DescontoAcrescimo;
    int CodDepartamento = -1;
    std::string EAN13;
    int CasasDecimaisQtde = 0, CasasDecimaisValor = 0;
    char ArredondaTrunca = 'A';
    std::string NCM, CFOP, InformacaoAdicional;
    double TotalDosTributos = 0;
    int OrigemProduto = 0;
    std::string CST_ICMS;
    int ModalidadeBCICMS = 0;
    double PercentualReducaoBCICMS = 0;
    std::string CSOSN;
    double ValorBaseCalculoSN = 0, ValorICMSRetidoSN = 0, AliquotaCalculoCreditoSN = 0, ValorCreditoICMSSN = 0;
    std::string ItemListaServico, CodigoISS, NaturezaOperacaoISS;
    int IndicadorIncentivoFiscalISS = 0;
    std::string CodigoIBGE;
    int ModalidadeBCICMSST = 0;
    double PercentualMargemICMSST = 0, PercentualReducaoBCICMSST = 0, ValorReducaoBCICMSST = 0,
           AliquotaICMSST = 0, ValorICMSST = 0, ValorICMSDesonerado = 0;
    int MotivoDesoneracaoICMS = 0;
    std::string CST_PIS;
    double BaseCalculoPIS = 0, AliquotaPIS = 0, ValorPIS = 0, QuantidadeVendidaPIS = 0, ValorAliquotaPIS = 0;
    std::string CST_COFINS;
    double BaseCalculoCOFINS = 0, AliquotaCOFINS = 0, ValorCOFINS = 0, QuantidadeVendidaCOFINS = 0,
           ValorAliquotaCOFINS = 0;
    std::string CEST;
};

class TDAZaECFClass {
public:
    // Raises EDAZaECFErro "Essa Classe deve ser instanciada por TDAZaECF" without an owner.
    explicit TDAZaECFClass(TDAZaECFDono* AOwner);
    virtual ~TDAZaECFClass();
    TDAZaECFClass(const TDAZaECFClass&) = delete;
    TDAZaECFClass& operator=(const TDAZaECFClass&) = delete;

    // ---- settings and state ----
    TDAZaECFDono* Owner() const { return fpOwner; }
    TDAZaDevice* Device() const { return fpDevice; }
    void SetDevice(TDAZaDevice* device) { fpDevice = device; }  // the component lends a virtual printer its own
    bool Ativo() const { return fpAtivo; }
    void SetAtivo(bool ativo) { ativo ? Ativar() : Desativar(); }
    int Colunas() const { return fpColunas; }
    const std::string& RFDID() const { return fpRFDID; }
    int NumMaxLinhasRodape() const { return fpNumMaxLinhasRodape; }
    bool Termica() const { return fpTermica; }
    bool MFD() const { return fpMFD; }
    bool IdentificaConsumidorRodape() const { return fpIdentificaConsumidorRodape; }
    TDAZaFormMsgEstado FormMsgEstado() const { return fsFormMsgEstado; }
    TDAZaECFDadosRZ& DadosReducaoZClass() { return fpDadosReducaoZClass; }
    TDAZaECFConsumidor& Consumidor() { return fpConsumidor; }
    TDAZaECFRodape& InfoRodapeCupom() { return fpInfoRodapeCupom; }
    TDAZaInformacoes& RespostasComando() { return fpRespostasComando; }

    bool Retentar() const { return fsRetentar; }
    void SetRetentar(bool v) { fsRetentar = v; }
    bool ControlePorta() const { return fsControlePorta; }
    void SetControlePorta(bool v) { fsControlePorta = v; }
    bool BloqueiaMouseTeclado() const { return fsBloqueiaMouseTeclado; }
    void SetBloqueiaMouseTeclado(bool v) { fsBloqueiaMouseTeclado = v; }
    bool ExibeMensagem() const { return fsExibeMensagem; }
    void SetExibeMensagem(bool v) { fsExibeMensagem = v; }
    int TempoInicioMsg() const { return fsTempoInicioMsg; }
    void SetTempoInicioMsg(int v) { fsTempoInicioMsg = v; }
    int IntervaloAposComando() const { return fsIntervaloAposComando; }
    void SetIntervaloAposComando(int v) { fsIntervaloAposComando = v; }
    const std::string& MsgAguarde() const { return fsMsgAguarde; }
    void SetMsgAguarde(const std::string& v) { fsMsgAguarde = v; }
    const std::string& MsgTrabalhando() const { return fsMsgTrabalhando; }
    void SetMsgTrabalhando(const std::string& v) { fsMsgTrabalhando = v; }
    const std::string& MsgRelatorio() const { return fsMsgRelatorio; }
    void SetMsgRelatorio(const std::string& v) { fsMsgRelatorio = v; }
    int PausaRelatorio() const { return fsPausaRelatorio; }
    void SetPausaRelatorio(int v) { fsPausaRelatorio = v; }
    int LinhasEntreCupons() const { return fsLinhasEntreCupons; }
    void SetLinhasEntreCupons(int v) { fsLinhasEntreCupons = v; }
    int MaxLinhasBuffer() const { return fsMaxLinhasBuffer; }
    void SetMaxLinhasBuffer(int v) { fsMaxLinhasBuffer = v; }
    const std::string& MsgPausaRelatorio() const { return fsMsgPausaRelatorio; }
    void SetMsgPausaRelatorio(const std::string& v) { fsMsgPausaRelatorio = v; }
    int MsgPoucoPapel() const { return fsMsgPoucoPapel; }
    void SetMsgPoucoPapel(int v) { fsMsgPoucoPapel = v; }
    bool DescricaoGrande() const { return fsDescricaoGrande; }
    void SetDescricaoGrande(bool v) { fsDescricaoGrande = v; }
    const std::string& Operador() const { return fsOperador; }
    void SetOperador(const std::string& v) { fsOperador = v; }
    // Where the not-implemented message invites to help (empty: no invitation).
    const std::string& EnderecoForum() const { return fsEnderecoForum; }
    void SetEnderecoForum(const std::string& v) { fsEnderecoForum = v; }
    // The folder of the makers' libraries: trimmed, with a trailing "/" when not empty.
    std::string PathDLL() const;
    void SetPathDLL(const std::string& v) { fsPathDLL = v; }
    // The device's time-out in seconds (0 without a device).
    int TimeOut() const;
    void SetTimeOut(int segundos);
    bool AguardandoResposta() const { return fsAguardandoResposta; }
    void SetAguardandoResposta(bool v);
    bool AguardaImpressao() const { return fsAguardaImpressao; }
    void SetAguardaImpressao(bool v) { fsAguardaImpressao = v; }
    bool FormMsgControla() const { return fsFormMsgControla; }
    void SetFormMsgControla(bool v) { fsFormMsgControla = v; }
    bool ArredondaPorQtd() const { return fpArredondaPorQtd; }
    void SetArredondaPorQtd(bool v) { fpArredondaPorQtd = v; }
    bool ArredondaItemMFD() const { return fpArredondaItemMFD; }
    void SetArredondaItemMFD(bool v) { fpArredondaItemMFD = v; }
    bool IgnorarErroSemPapel() const { return fpIgnorarErroSemPapel; }
    void SetIgnorarErroSemPapel(bool v) { fpIgnorarErroSemPapel = v; }
    bool IgnorarTagsFormatacao() const { return fpIgnorarTagsFormatacao; }
    void SetIgnorarTagsFormatacao(bool v) { fpIgnorarTagsFormatacao = v; }
    // 0 (accents dropped), 850, 852, 1252 or 28591; another page is refused (EDAZaECFErro).
    uint16_t PaginaDeCodigo() const { return fpPaginaDeCodigo; }
    void SetPaginaDeCodigo(uint16_t pagina);
    const std::string& ArqLOG() const { return fpArqLOG; }
    void SetArqLOG(const std::string& v) { fpArqLOG = v; }
    const std::string& ComandoLOG() const { return fpComandoLOG; }
    void SetComandoLOG(const std::string& v) { fpComandoLOG = v; }
    const std::string& ComandoEnviado() const { return fpComandoEnviado; }
    void SetComandoEnviado(const std::string& v) { fpComandoEnviado = v; }
    const std::string& RespostaComando() const { return fpRespostaComando; }
    void SetRespostaComando(const std::string& v) { fpRespostaComando = v; }
    bool ModoPreVenda() const { return fpModoPreVenda; }
    void SetModoPreVenda(bool v) { fpModoPreVenda = v; }
    int DecimaisPreco() const { return fpDecimaisPreco; }
    int DecimaisQtd() const { return fpDecimaisQtd; }

    TDAZaECFMsgAguarde OnMsgAguarde;
    TDAZaECFNotifyEvent OnAguardandoRespostaChange;
    TDAZaECFNotifyEvent OnMsgPoucoPapel;
    TDAZaECFNotifyEvent OnErrorSemPapel;
    TDAZaECFMsgRetentar OnMsgRetentar;
    TDAZaECFOnChequeEstado OnChequeEstado;
    TDAZaGravarLog OnGravarLog;

    // The tables, loaded through the component on first use.
    TDAZaECFAliquotas& Aliquotas();
    TDAZaECFTotalizadoresNaoTributados& TotalizadoresNaoTributados();
    TDAZaECFFormasPagamento& FormasPagamento();
    TDAZaECFRelatoriosGerenciais& RelatoriosGerenciais();
    TDAZaECFComprovantesNaoFiscais& ComprovantesNaoFiscais();
    TDAZaECFUnidadesMedida& UnidadesMedida();

    // ---- operations of the base (drivers and the component call them) ----
    std::string EnviaComando(const std::string& cmd);
    // The same with the time-out raised to at least `lTimeOut` seconds (and the wait text's
    // delay to at least `lTempoInicioMsg`) for this one command.
    std::string EnviaComando(const std::string& cmd, int lTimeOut);
    std::string EnviaComando(const std::string& cmd, int lTimeOut, int lTempoInicioMsg);
    void GravaLog(const std::string& AString, bool Traduz = false);
    bool FormMsgDoProcedure(const TDAZaFormMsgProcedure& AProcedure, uint16_t TeclaParaFechar);
    void FormMsgPinta(const std::string& Texto);
    void RelatorioGerencial(const std::vector<std::string>& Relatorio, int Vias, int Indice);
    void CupomVinculado(const std::string& COO, const std::string& CodFormaPagto,
                        const std::string& CodComprovanteNaoFiscal, double Valor,
                        const std::vector<std::string>& Relatorio, int Vias);
    double SomaTotalizadorNaoTributadoIndice(const std::string& Indice);
    TDAZaECFConfigBarras& ConfigBarras();
    // The wait form's keys and close test (its window calls them).
    void FormMsgTecla(int tecla);
    bool FormMsgPodeFechar() const { return fsFormMsgEstado != fmsProcessando; }

    // ---- 1. read accessors ----
    virtual std::string ModeloStr();
    virtual TDateTime DataHora();
    virtual std::string NumCupom();
    virtual std::string NumECF();
    virtual std::string NumLoja();
    virtual std::string NumSerie();
    virtual std::string NumSerieMFD();
    virtual std::string NumVersao();
    virtual double Subtotal();
    virtual double TotalPago();
    virtual std::string NumReducoesZRestantes();
    virtual std::string CNPJ();
    virtual std::string IE();
    virtual std::string IM();
    virtual std::string Cliche();  // bytes
    virtual std::string UsuarioAtual();
    virtual TDateTime DataHoraSB();
    virtual std::string SubModeloECF();
    virtual std::string PAF();
    virtual TDateTime DataMovimento();
    virtual TDateTime DataHoraUltimaReducaoZ();
    virtual double GrandeTotal();
    virtual std::string NumCRO();
    virtual std::string NumCCF();
    virtual std::string NumGNF();
    virtual std::string NumGRG();
    virtual std::string NumCDC();
    virtual std::string NumCFC();
    virtual std::string NumGNFC();
    virtual std::string NumCRZ();
    virtual std::string NumCFD();
    virtual std::string NumNCN();
    virtual std::string NumCCDC();
    virtual double VendaBruta();
    virtual double TotalTroco();
    virtual double TotalAcrescimos();
    virtual double TotalCancelamentos();
    virtual double TotalCancelamentosEmAberto();
    virtual double TotalDescontos();
    virtual double TotalSubstituicaoTributaria();
    virtual double TotalNaoTributado();
    virtual double TotalIsencao();
    virtual double TotalNaoFiscal();
    virtual double TotalAcrescimosISSQN();
    virtual double TotalCancelamentosISSQN();
    virtual double TotalCancelamentosEmAbertoISSQN();
    virtual double TotalDescontosISSQN();
    virtual double TotalIsencaoISSQN();
    virtual double TotalNaoTributadoISSQN();
    virtual double TotalSubstituicaoTributariaISSQN();
    virtual double TotalAcrescimosOPNF();
    virtual double TotalCancelamentosOPNF();
    virtual double TotalDescontosOPNF();
    virtual std::string NumCOOInicial();
    virtual int NumUltItem();
    virtual std::string DadosUltimaReducaoZ();
    virtual std::string DadosReducaoZ();
    virtual TDAZaECFEstado Estado();
    virtual bool GavetaAberta();
    virtual bool PoucoPapel();
    virtual bool HorarioVerao();
    virtual bool Arredonda();
    virtual bool ChequePronto();
    virtual bool ParamDescontoISSQN();
    virtual TDAZaECFTipoDocumento TipoUltimoDocumento();

    // ---- 2. write accessors ----
    virtual void SetDecimaisPreco(int AValue);
    virtual void SetDecimaisQtd(int AValue);

    // The whole wait of a reply, in time-outs, and the longest reply (RespostaAvancou below).
    static constexpr int kTemposResposta = 3;
    // A reply, or the parts a driver gathers of one, longer than this is a line sending noise,
    // not a printer: far above the longest reading a printer sends.
    static constexpr size_t kMaiorResposta = 16u * 1024u * 1024u;

    // ---- 3. transport steps ----
    virtual std::string EnviaComando_ECF(const std::string& cmd);
    virtual void LeResposta();
    virtual bool TransmiteComando(const std::string& cmd);
    virtual bool VerificaFimLeitura(std::string& Retorno, TDateTime& TempoLimite);
    virtual bool VerificaFimImpressao(TDateTime& TempoLimite);
    virtual void VerificaEmLinha(int TimeOut);
    virtual void ImprimeViasRelatorioGerencial(const std::vector<std::string>& Relatorio, int Vias, int Indice);
    virtual void ImprimeViasCupomVinculado(const std::vector<std::string>& Relatorio, int Vias);

    // ---- 4. activation ----
    virtual void Ativar();
    virtual void Desativar();

    // ---- 5. tables ----
    virtual void CarregaAliquotas();
    virtual void LerTotaisAliquota();
    virtual TDAZaECFAliquota* AchaICMSAliquota(double Aliquota, char Tipo);
    virtual TDAZaECFAliquota* AchaICMSAliquota(std::string& AliquotaICMS);
    virtual TDAZaECFAliquota* AchaICMSIndice(const std::string& Indice);
    virtual void ProgramaAliquota(double Aliquota, char Tipo, const std::string& Posicao);
    virtual void CarregaTotalizadoresNaoTributados();
    virtual void LerTotaisTotalizadoresNaoTributados();
    virtual TDAZaECFTotalizadorNaoTributado* AchaTotalizadorNaoTributadoIndice(const std::string& Indice);
    virtual void CarregaFormasPagamento();
    virtual void LerTotaisFormaPagamento();
    virtual TDAZaECFFormaPagamento* AchaFPGDescricao(const std::string& Descricao, bool BuscaExata, bool IgnorarCase,
                                                     bool IgnorarAcentos);
    virtual TDAZaECFFormaPagamento* AchaFPGIndice(const std::string& Indice);
    virtual void ProgramaFormaPagamento(std::string& Descricao, bool PermiteVinculado, const std::string& Posicao);
    virtual void CarregaRelatoriosGerenciais();
    virtual void LerTotaisRelatoriosGerenciais();
    virtual TDAZaECFRelatorioGerencial* AchaRGDescricao(const std::string& Descricao, bool BuscaExata, bool IgnorarCase);
    virtual TDAZaECFRelatorioGerencial* AchaRGIndice(const std::string& Indice);
    virtual void ProgramaRelatorioGerencial(std::string& Descricao, const std::string& Posicao);
    virtual void CarregaComprovantesNaoFiscais();
    virtual void LerTotaisComprovanteNaoFiscal();
    virtual TDAZaECFComprovanteNaoFiscal* AchaCNFDescricao(const std::string& Descricao, bool BuscaExata,
                                                           bool IgnorarCase);
    virtual TDAZaECFComprovanteNaoFiscal* AchaCNFIndice(const std::string& Indice);
    virtual TDAZaECFComprovanteNaoFiscal* AchaCNFFormaPagamento(const std::string& CodFPG);
    virtual void ProgramaComprovanteNaoFiscal(std::string& Descricao, const std::string& Tipo,
                                              const std::string& Posicao);
    virtual void CarregaUnidadesMedida();
    virtual TDAZaECFUnidadeMedida* AchaUMDDescricao(const std::string& Descricao);
    virtual TDAZaECFUnidadeMedida* AchaUMDIndice(const std::string& Indice);
    virtual void ProgramaUnidadeMedida(std::string& Descricao);

    // ---- 6. on line ----
    virtual bool EmLinha(int lTimeOut);

    // ---- 7. coupon ----
    virtual void AbreCupom();
    virtual void AbreBilhetePassagem(const std::string& Origem, const std::string& Destino, const std::string& Linha,
                                     const std::string& Agencia, TDateTime DataHora, const std::string& Poltrona,
                                     const std::string& Plataforma, TDAZaECFTipoBilhete Tipo,
                                     const std::string& UFDestino, const std::string& PassageiroRG,
                                     const std::string& PassageiroNome, const std::string& PassageiroEnd);
    virtual void LegendaInmetroProximoItem();
    virtual void VendeItem(const std::string& Codigo, const std::string& Descricao, const std::string& AliquotaECF,
                           double Qtd, double ValorUnitario, double ValorDescontoAcrescimo, const std::string& Unidade,
                           const std::string& TipoDescontoAcrescimo, const std::string& DescontoAcrescimo,
                           int CodDepartamento);
    virtual void VendeItemEx(const TDAZaECFItemEx& Item);
    virtual void DescontoAcrescimoItemAnterior(double ValorDescontoAcrescimo, const std::string& DescontoAcrescimo,
                                               const std::string& TipoDescontoAcrescimo, int NumItem);
    virtual void SubtotalizaCupom(double DescontoAcrescimo, const std::string& MensagemRodape);
    virtual void CancelaDescontoAcrescimoSubTotal(char TipoAcrescimoDesconto);
    virtual void EfetuaPagamento(const std::string& CodFormaPagto, double Valor, const std::string& Observacao,
                                 bool ImprimeVinculado, int CodMeioPagamento);
    virtual void EstornaPagamento(const std::string& CodFormaPagtoEstornar, const std::string& CodFormaPagtoEfetivar,
                                  double Valor, const std::string& Observacao);
    virtual void FechaCupom(const std::string& Observacao, int IndiceBMP);
    virtual void CancelaCupom(int NumCOOCancelar);
    virtual void CancelaItemVendido(int NumItem);
    virtual void CancelaItemVendidoParcial(int NumItem, double Quantidade);
    virtual void CancelaDescontoAcrescimoItem(int NumItem, const std::string& TipoAcrescimoDesconto);

    // ---- 8. non-fiscal vouchers and cash ----
    virtual void NaoFiscalCompleto(const std::string& CodCNF, double Valor, const std::string& CodFormaPagto,
                                   const std::string& Obs, int IndiceBMP);
    virtual void AbreNaoFiscal(const std::string& CPF_CNPJ, const std::string& Nome, const std::string& Endereco);
    virtual void RegistraItemNaoFiscal(const std::string& CodCNF, double Valor, const std::string& Obs);
    virtual void SubtotalizaNaoFiscal(double DescontoAcrescimo, const std::string& MensagemRodape);
    virtual void EfetuaPagamentoNaoFiscal(const std::string& CodFormaPagto, double Valor, const std::string& Observacao,
                                          bool ImprimeVinculado);
    virtual void FechaNaoFiscal(const std::string& Observacao, int IndiceBMP);
    virtual void CancelaNaoFiscal();
    virtual void CancelaItemNaoFiscal(int AItem);
    virtual void Sangria(double Valor, const std::string& Obs, const std::string& DescricaoCNF,
                         const std::string& DescricaoFPG, int IndiceBMP);
    virtual void Suprimento(double Valor, const std::string& Obs, const std::string& DescricaoCNF,
                            const std::string& DescricaoFPG, int IndiceBMP);
    virtual int EstornaCCD(bool Todos);

    // ---- 9. printer functions ----
    virtual void AbreGaveta();
    virtual void LeituraX();
    virtual void LeituraXSerial(std::vector<std::string>& Linhas);
    virtual void ReducaoZ(TDateTime DataHora);
    virtual void AbreRelatorioGerencial(int Indice);
    virtual void LinhaRelatorioGerencial(const std::string& Linha, int IndiceBMP);
    virtual void AbreCupomVinculado(const std::string& COO, const std::string& CodFormaPagto,
                                    const std::string& CodComprovanteNaoFiscal, double Valor);
    virtual void LinhaCupomVinculado(const std::string& Linha);
    virtual void SegundaViaVinculado();
    virtual void ReimpressaoVinculado();
    virtual void FechaRelatorio();
    virtual void PulaLinhas(int NumLinhas);
    virtual void CortaPapel(bool CorteParcial);
    virtual void ImprimeCheque(const std::string& Banco, double Valor, const std::string& Favorecido,
                               const std::string& Cidade, TDateTime Data, const std::string& Observacao);
    virtual void CancelaImpressaoCheque();
    virtual std::string LeituraCMC7();
    virtual void MudaHorarioVerao();
    virtual void MudaHorarioVerao(bool EHorarioVerao);
    virtual void MudaArredondamento(bool Arredondar);
    virtual void PreparaTEF();
    virtual void CorrigeEstadoErro(bool Reducao);
    virtual void ImpactoAgulhas(int NivelForca);

    // ---- 10. fiscal memory and tape outputs ----
    virtual void LeituraMemoriaFiscal(TDateTime DataInicial, TDateTime DataFinal, bool Simplificada);
    virtual void LeituraMemoriaFiscal(int ReducaoInicial, int ReducaoFinal, bool Simplificada);
    virtual void LeituraMemoriaFiscalSerial(TDateTime DataInicial, TDateTime DataFinal, std::vector<std::string>& Linhas,
                                            bool Simplificada);
    virtual void LeituraMemoriaFiscalSerial(int ReducaoInicial, int ReducaoFinal, std::vector<std::string>& Linhas,
                                            bool Simplificada);
    virtual void LeituraMFDSerial(TDateTime DataInicial, TDateTime DataFinal, std::vector<std::string>& Linhas,
                                  TDAZaECFTipoDocumentoSet Documentos);
    virtual void LeituraMFDSerial(int COOInicial, int COOFinal, std::vector<std::string>& Linhas,
                                  TDAZaECFTipoDocumentoSet Documentos);
    virtual void EspelhoMFD_DLL(TDateTime DataInicial, TDateTime DataFinal, const std::string& NomeArquivo,
                                TDAZaECFTipoDocumentoSet Documentos);
    virtual void EspelhoMFD_DLL(int COOInicial, int COOFinal, const std::string& NomeArquivo,
                                TDAZaECFTipoDocumentoSet Documentos);
    virtual void ArquivoMFD_DLL(TDateTime DataInicial, TDateTime DataFinal, const std::string& NomeArquivo,
                                TDAZaECFTipoDocumentoSet Documentos, TDAZaECFFinalizaArqMFD Finalidade);
    virtual void ArquivoMFD_DLL(int ContInicial, int ContFinal, const std::string& NomeArquivo,
                                TDAZaECFTipoDocumentoSet Documentos, TDAZaECFFinalizaArqMFD Finalidade,
                                TDAZaECFTipoContador TipoContador);
    virtual void ArquivoMF_Binario_DLL(const std::string& NomeArquivo);
    virtual void ArquivoMFD_Binario_DLL(TDAZaECFTipoDownloadMFD Tipo, const std::string& NomeArquivo,
                                        const std::string& StrInicial, const std::string& StrFinal);
    virtual void PafMF_GerarCAT52(TDateTime DataInicial, TDateTime DataFinal, const std::string& DirArquivos,
                                  const std::string& NumeroSerie);

    // ---- 11. identification and services ----
    virtual void IdentificaOperador(const std::string& Nome);
    virtual void IdentificaPAF(const std::string& NomeVersao, const std::string& MD5);
    virtual std::string RetornaInfoECF(const std::string& Registrador);
    virtual bool TestaPodeAbrirCupom();
    virtual bool DecodificaTexto(char Operacao, const std::string& Texto, std::string& Resposta);
    virtual void ProgramarBitmapPromocional(int AIndice, const std::string& APathArquivo, TDAZaAlinhamento AAlinhamento);
    virtual std::string TraduzirTag(const std::string& ATag);
    virtual std::string TraduzirTagBloco(const std::string& ATag, const std::string& Conteudo);
    virtual bool PossuiTagCodBarra(const std::string& ATexto);
    virtual std::string CodificarPaginaDeCodigoECF(const std::string& ATexto);
    virtual std::string DecodificarPaginaDeCodigoECF(const std::string& ATexto);

protected:
    // ---- for drivers: transport ----
    void AtivaPorta();
    void DesativaPorta();
    void ImprimeLinhaALinha(const std::string& Texto, const std::string& Cmd);
    bool PerguntaRetentar(const std::string& Texto, const std::string& Situacao);
    // Keyboard and mouse for the whole system: not available here, so nothing is blocked.
    void BloqueiaEntrada(bool Bloqueia, bool LimparTeclado);
    void PausaEntreVias(int Via);
    void IniciaDadosReducaoZ();
    // ---- for drivers: notices and errors ----
    void AvisaPoucoPapel(const std::string& Texto = "");
    void TrataFimDePapel();
    void InformaEstadoCheque(TDAZaECFCHQEstado EstadoAtual, bool& Continuar);
    [[noreturn]] void ErroNaoImplementado(const std::string& NomeProcedure);
    // Refuses a device that is no serial port.
    void ExigePortaSerial();
    [[noreturn]] void ErroInicializacao();
    // The retry question when the printer did not acknowledge a frame ("LerACK").
    bool PerguntaRetentarACK(const std::string& Mensagem);
    // A refusal of the printer: "Erro retornado pela Impressora: " + ModeloStr + two line breaks
    // + the text (EDAZaECFSemResposta); a paper code goes to TrataFimDePapel instead.
    void ErroRetornadoImpressora(const std::string& Texto, bool FimDePapel = false, const char* QuebraLinha = "\r\n");
    // A fact that does not change while the printer is active, read once per activation.
    std::string FatoECF(const std::string& Nome, const std::function<std::string()>& Le);
    void PausaAposComando();
    // A table filled by `preenche` in a new list; a failure leaves the table unloaded.
    template <class Lista, class F>
    void CarregaTabela(std::unique_ptr<Lista>& tabela, F&& preenche) {
        tabela = std::make_unique<Lista>();
        try {
            preenche(*tabela);
        } catch (...) {
            tabela.reset();
            throw;
        }
    }
    // The component the driver serves (EDAZaECFErro when it has none).
    TDAZaECFComponente& Componente();
    static TDateTime Agora();
    static void Dorme(int ms);
    // ---- for drivers: the whole wait of a reply ----
    // The reply's deadline counts the printer's silence (every byte, and every step a driver's
    // VerificaFimLeitura or VerificaFimImpressao takes, moves it), so a printer that keeps
    // answering would hold the wait for ever. The read loop therefore also ends
    // kTemposResposta time-outs after the reply's wait began, and its wait for the end of
    // printing as many after that began (the retry question, then "não está respondendo", as a
    // silent printer gets). A driver whose reply really comes in many parts calls RespostaAvancou
    // at each new part its protocol counts: the whole wait then starts again from there. A loop a
    // driver runs inside those two steps asks PrazoRespostaEsgotado and stops.
    void RespostaAvancou();
    bool PrazoRespostaEsgotado() const;

    // ---- fields drivers read and write ----
    TDAZaECFRodape fpInfoRodapeCupom;
    TDAZaInformacoes fpRespostasComando;
    TDAZaDevice* fpDevice = nullptr;
    TDAZaECFDono* fpOwner = nullptr;
    bool fpAtivo = false;
    int fpColunas = 48;
    int fpNumMaxLinhasRodape = 8;
    uint16_t fpPaginaDeCodigo = 0;
    std::string fpRFDID;
    std::string fpModeloStr = "Não Definido";
    std::string fpComandoEnviado;
    std::string fpRespostaComando;
    TDateTime fpUltimaMsgPoucoPapel;
    TDAZaECFEstado fpEstado = estNaoInicializada;
    bool fpArredondaPorQtd = false;
    bool fpArredondaItemMFD = false;
    bool fpIgnorarErroSemPapel = false;
    bool fpIgnorarTagsFormatacao = false;
    int fpDecimaisPreco = 3;
    int fpDecimaisQtd = 3;
    std::string fpArqLOG;
    std::string fpComandoLOG;
    bool fpMFD = false;
    bool fpTermica = false;
    bool fpIdentificaConsumidorRodape = false;
    bool fpModoPreVenda = false;
    std::unique_ptr<TDAZaECFAliquotas> fpAliquotas;
    std::unique_ptr<TDAZaECFTotalizadoresNaoTributados> fpTotalizadoresNaoTributados;
    std::unique_ptr<TDAZaECFFormasPagamento> fpFormasPagamentos;
    std::unique_ptr<TDAZaECFRelatoriosGerenciais> fpRelatoriosGerenciais;
    std::unique_ptr<TDAZaECFComprovantesNaoFiscais> fpComprovantesNaoFiscais;
    std::unique_ptr<TDAZaECFUnidadesMedida> fpUnidadesMedida;
    TDAZaECFConsumidor fpConsumidor;
    TDAZaECFDadosRZ fpDadosReducaoZClass;

private:
    void AguardaResposta();
    void LogaErro(const std::string& mensagem);
    bool ProcessaMensagens() const;
    void ImprimeVias(const std::vector<std::string>& Relatorio, int Vias, const std::function<void()>& imprime);
    void ImprimeCopias(const std::vector<std::string>& Relatorio, int Vias, const std::string& tipo,
                       const std::function<void(const std::string&)>& imprimeTexto);
    template <class Lista>
    Lista& Tabela(std::unique_ptr<Lista>& tabela, void (TDAZaECFComponente::*carrega)());

    bool fsRetentar = true;
    bool fsControlePorta = false;
    bool fsBloqueiaMouseTeclado = true;
    bool fsExibeMensagem = true;
    int fsTempoInicioMsg = 3;
    int fsIntervaloAposComando = 100;
    std::string fsMsgAguarde = "Aguardando a resposta da Impressora: %d segundos";
    std::string fsMsgTrabalhando = "Impressora está trabalhando";
    std::string fsMsgRelatorio = "Imprimindo %s  %dª Via ";
    int fsPausaRelatorio = 5;
    int fsLinhasEntreCupons = 7;
    int fsMaxLinhasBuffer = 0;
    std::string fsMsgPausaRelatorio = "Destaque a %dª via, <ENTER> proxima, %d seg.";
    int fsMsgPoucoPapel = 30;
    bool fsDescricaoGrande = false;
    bool fsAguardandoResposta = false;
    std::string fsOperador;
    size_t fsBytesRec = 0;
    TDateTime fsPrazoResposta;  // the whole wait of the reply (RespostaAvancou)
    bool fsAguardaImpressao = false;
    bool fsFormMsgExiste = false;
    std::unique_ptr<TDAZaECFJanelaMsg> fsFormMsg;
    TDAZaFormMsgProcedure fsFormMsgProcedureAExecutar;
    uint16_t fsFormMsgTeclaParaFechar = 0;
    TDAZaFormMsgEstado fsFormMsgEstado = fmsNenhum;
    bool fsFormMsgControla = true;
    std::string fsFormMsgException;
    bool fsUsandoBlockInput = false;
    const std::vector<std::string>* fsRelatorio = nullptr;
    uint16_t fsVias = 0;
    int fsIndiceRG = 0;
    std::string fsPathDLL;
    std::string fsEnderecoForum;
    std::map<std::string, std::string> fsFatos;
};

}  // namespace vantre
