#pragma once
// TDAZaECF: the fiscal-printer component, the one object through which the program talks to any
// fiscal printer (ECF). It owns its device ("DAZaDevice", port "COM1"), its barcode settings,
// its formatting-tag processor and exactly one driver (DAZaECFClass.h), chosen by Modelo from
// the model table (DAZaECFModelos.h); the driver's settings and the printer's figures read as the
// component's own. The sale closing derives its own class from this one.
//
// Design:
//   - Models. Writing Modelo replaces the driver with the one the model's row creates and carries
//     the user's settings over (SetModelo); a model without a row is refused. A brand driver
//     becomes available by adding its row; nothing here names a brand.
//   - One frame. Every operation describes itself in a TDAZaECFOperacao (label, checks, AAC
//     check, before-event, printer step in the error frame, memo echo, RFD calls, after-event)
//     and runs it through Executa (DAZaECFOperacao.h), so the order of those steps, the error
//     events with Tratado and the grand-total guard are written once. A new operation (or one
//     of a derived class) is a new description.
//   - Texts. The operations take and give program text (UTF-8); the component converts to the
//     printer's code page at the driver's door (CodificarPaginaDeCodigoECF) and back
//     (DecodificarPaginaDeCodigoECF). Log labels are program text.
//   - Memo. After each step the component hands a TDAZaECFEcoMemo (DAZaECFMemo.h) to MemoEco,
//     and reads the printer for it, only while MemoEmUso answers true: a memo adapter attached
//     (MemoBobina) or OnBobinaAdicionaLinhas assigned. MemoEco renders the step's echo with the
//     memo's layout (DAZaECFBobina.h); a derived class may take the hook over.
//   - Links. RFD, AAC, EAD and the virtual printer are linked, not owned, and forgotten when they
//     go (base/Vinculo.h); the first two and the virtual printer cannot change while active. The
//     file signature is the linked EAD or, when none, the internal one (DAZaECFEAD.h), created
//     on first use, whose key comes from OnPAFGetKeyRSA.
//   - The printer held. From Ativar to Desativar the printer is this component's alone among the
//     program's windows of the workstation: its device holds a file or parallel port exclusively
//     (a serial port always is), and the non-fiscal emulator holds its memory file. Another
//     window's activation waits a moment and is then refused with a message that says so, so the
//     documents of two windows never interleave.
//   - Threads: none. Every call runs on the caller's (the screen's) thread, as the driver's waits.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/DateTime.h"
#include "base/Vinculo.h"
#include "devices/DAZaDevice.h"
#include "devices/DAZaPosPrinterTypes.h"
#include "devices/DAZaTagProcessor.h"
#include "ecf/DAZaECFClass.h"
#include "ecf/DAZaECFComponente.h"
#include "ecf/componente/DAZaECFBobina.h"
#include "ecf/componente/DAZaECFEventos.h"
#include "ecf/componente/DAZaECFMemo.h"
#include "ecf/componente/DAZaECFPafDados.h"

namespace vantre {

class TDAZaRFD;
class TDAZaAAC;
class TDAZaEAD;
class TDAZaEADInterno;
class TDAZaECFVirtual;
struct TDAZaECFOperacao;

class TDAZaECF : public TDAZaECFComponente, public TDAZaVinculavel, private TDAZaDonoDeVinculos {
public:
    TDAZaECF();
    ~TDAZaECF() override;

    // ---- the model, activation and the device ----
    TDAZaECFModelo Modelo() override { return fsModelo; }
    // Replaces the driver (nothing when unchanged). Refused while active ("Não é possível mudar o
    // Modelo com o ECF Ativo"), for a model without a driver ("Modelo %s ainda não disponível
    // nesta versão") and for ecfECFVirtual with no virtual printer linked.
    void SetModelo(TDAZaECFModelo AValue);
    bool Ativo() const { return fsAtivo; }
    void SetAtivo(bool AValue) { AValue ? Ativar() : Desativar(); }
    // An empty port or "procurar" searches the port first (3 seconds each).
    void Ativar();
    void Desativar();
    bool EmLinha(int lTimeOut = 1);
    // Activates when needed, shows the printer's identification in a box and puts Ativo back;
    // true when the printer could be activated.
    bool TestarDialog();
    TDAZaDevice* Device() override { return &fsDevice; }
    TDAZaECFClass& ECF() { return *fsECF; }
    const std::string& Porta() const { return fsDevice.Porta(); }
    void SetPorta(const std::string& AValue) { fsDevice.SetPorta(AValue); }

    // ---- settings (most live in the driver and follow it across a change of model) ----
    bool QuebraLinhaRodape() const { return FQuebraLinhaRodape; }
    void SetQuebraLinhaRodape(bool v) { FQuebraLinhaRodape = v; }
    bool ReTentar() const { return fsECF->Retentar(); }
    void SetReTentar(bool v) { fsECF->SetRetentar(v); }
    bool ControlePorta() const { return fsECF->ControlePorta(); }
    void SetControlePorta(bool v) { fsECF->SetControlePorta(v); }
    int TimeOut() const { return fsECF->TimeOut(); }
    void SetTimeOut(int segundos) { fsECF->SetTimeOut(segundos); }
    int IntervaloAposComando() const { return fsECF->IntervaloAposComando(); }
    void SetIntervaloAposComando(int v) { fsECF->SetIntervaloAposComando(v); }
    bool DescricaoGrande() const { return fsECF->DescricaoGrande(); }
    void SetDescricaoGrande(bool v) { fsECF->SetDescricaoGrande(v); }
    bool GavetaSinalInvertido() const { return fsGavetaSinalInvertido; }
    void SetGavetaSinalInvertido(bool v) { fsGavetaSinalInvertido = v; }
    bool IgnorarTagsFormatacao() const { return fsECF->IgnorarTagsFormatacao(); }
    void SetIgnorarTagsFormatacao(bool v) { fsECF->SetIgnorarTagsFormatacao(v); }
    const std::string& Operador() const { return fsECF->Operador(); }
    // A different name is identified to the printer at the next coupon or activation.
    void SetOperador(const std::string& AValue);
    const std::string& MsgAguarde() const { return fsECF->MsgAguarde(); }
    void SetMsgAguarde(const std::string& v) { fsECF->SetMsgAguarde(v); }
    const std::string& MsgTrabalhando() const { return fsECF->MsgTrabalhando(); }
    void SetMsgTrabalhando(const std::string& v) { fsECF->SetMsgTrabalhando(v); }
    bool ExibeMensagem() const { return fsECF->ExibeMensagem(); }
    void SetExibeMensagem(bool v) { fsECF->SetExibeMensagem(v); }
    int TempoInicioMsg() const { return fsECF->TempoInicioMsg(); }
    // A value above TimeOut is stored as TimeOut.
    void SetTempoInicioMsg(int AValue);
    bool ArredondaPorQtd() const { return fsECF->ArredondaPorQtd(); }
    void SetArredondaPorQtd(bool v) { fsECF->SetArredondaPorQtd(v); }
    bool ArredondaItemMFD() const { return fsECF->ArredondaItemMFD(); }
    void SetArredondaItemMFD(bool v) { fsECF->SetArredondaItemMFD(v); }
    bool BloqueiaMouseTeclado() const { return fsECF->BloqueiaMouseTeclado(); }
    void SetBloqueiaMouseTeclado(bool v) { fsECF->SetBloqueiaMouseTeclado(v); }
    int MsgPoucoPapel() const { return fsECF->MsgPoucoPapel(); }
    void SetMsgPoucoPapel(int v) { fsECF->SetMsgPoucoPapel(v); }
    const std::string& MsgRelatorio() const { return fsECF->MsgRelatorio(); }
    void SetMsgRelatorio(const std::string& v) { fsECF->SetMsgRelatorio(v); }
    int PausaRelatorio() const { return fsECF->PausaRelatorio(); }
    void SetPausaRelatorio(int v) { fsECF->SetPausaRelatorio(v); }
    const std::string& MsgPausaRelatorio() const { return fsECF->MsgPausaRelatorio(); }
    void SetMsgPausaRelatorio(const std::string& v) { fsECF->SetMsgPausaRelatorio(v); }
    int LinhasEntreCupons() const { return fsECF->LinhasEntreCupons(); }
    void SetLinhasEntreCupons(int v) { fsECF->SetLinhasEntreCupons(v); }
    int MaxLinhasBuffer() const { return fsECF->MaxLinhasBuffer(); }
    void SetMaxLinhasBuffer(int v) { fsECF->SetMaxLinhasBuffer(v); }
    // Set it after Modelo: a new driver starts from its own code page.
    uint16_t PaginaDeCodigo() const { return fsECF->PaginaDeCodigo(); }
    void SetPaginaDeCodigo(uint16_t v) { fsECF->SetPaginaDeCodigo(v); }
    int DecimaisPreco() const { return fsECF->DecimaisPreco(); }
    void SetDecimaisPreco(int AValue);  // 0 to 3
    int DecimaisQtd() const { return fsECF->DecimaisQtd(); }
    void SetDecimaisQtd(int AValue);    // 0 to 4
    const std::string& ArqLOG() const { return fsECF->ArqLOG(); }
    void SetArqLOG(const std::string& v) { fsECF->SetArqLOG(v); }
    bool IgnorarErroSemPapel() const { return fsECF->IgnorarErroSemPapel(); }
    void SetIgnorarErroSemPapel(bool v) { fsECF->SetIgnorarErroSemPapel(v); }
    bool AguardaImpressao() const { return fsECF->AguardaImpressao(); }
    void SetAguardaImpressao(bool v) { fsECF->SetAguardaImpressao(v); }
    bool VerificarApenasNumeroSerieNoAAC() const { return FVerificarApenasNumeroSerieNoAAC; }
    void SetVerificarApenasNumeroSerieNoAAC(bool v) { FVerificarApenasNumeroSerieNoAAC = v; }
    TDAZaECFConfigBarras& ConfigBarras() override { return fsConfigBarras; }
    // The business of the makers' files (SINTEGRA, SPED): asked of OnEstabelecimento when a file
    // needs it (empty without the event).
    TDAZaECFEstabelecimento Estabelecimento() override {
        return OnEstabelecimento ? OnEstabelecimento() : TDAZaECFEstabelecimento{};
    }
    std::function<TDAZaECFEstabelecimento()> OnEstabelecimento;
    // The key of OnPAFGetKeyRSA; false when the event is not assigned.
    bool ChavePrivadaEAD(std::string& Chave) override;
    TDAZaECFAparenciaFormMsg AparenciaFormMsg() override { return fsAparenciaFormMsg; }
    void SetAparenciaFormMsg(const TDAZaECFAparenciaFormMsg& a) { fsAparenciaFormMsg = a; }
    int64_t FormMsgColor() const { return fsAparenciaFormMsg.Cor; }
    void SetFormMsgColor(int64_t cor) { fsAparenciaFormMsg.Cor = cor; }
    TDAZaTagProcessor& TagProcessor() { return fsTagProcessor; }

    // The driver's events (they follow the driver across a change of model, but for
    // OnErrorSemPapel and OnChequeEstado, which start empty with a new driver).
    const TDAZaECFMsgAguarde& OnMsgAguarde() const { return fsECF->OnMsgAguarde; }
    void SetOnMsgAguarde(TDAZaECFMsgAguarde e) { fsECF->OnMsgAguarde = std::move(e); }
    const TDAZaECFNotifyEvent& OnAguardandoRespostaChange() const { return fsECF->OnAguardandoRespostaChange; }
    void SetOnAguardandoRespostaChange(TDAZaECFNotifyEvent e) { fsECF->OnAguardandoRespostaChange = std::move(e); }
    const TDAZaECFNotifyEvent& OnMsgPoucoPapel() const { return fsECF->OnMsgPoucoPapel; }
    void SetOnMsgPoucoPapel(TDAZaECFNotifyEvent e) { fsECF->OnMsgPoucoPapel = std::move(e); }
    const TDAZaECFMsgRetentar& OnMsgRetentar() const { return fsECF->OnMsgRetentar; }
    void SetOnMsgRetentar(TDAZaECFMsgRetentar e) { fsECF->OnMsgRetentar = std::move(e); }
    const TDAZaECFNotifyEvent& OnErrorSemPapel() const { return fsECF->OnErrorSemPapel; }
    void SetOnErrorSemPapel(TDAZaECFNotifyEvent e) { fsECF->OnErrorSemPapel = std::move(e); }
    const TDAZaECFOnChequeEstado& OnChequeEstado() const { return fsECF->OnChequeEstado; }
    void SetOnChequeEstado(TDAZaECFOnChequeEstado e) { fsECF->OnChequeEstado = std::move(e); }
    const TDAZaGravarLog& OnGravarLog() const { return fsECF->OnGravarLog; }
    void SetOnGravarLog(TDAZaGravarLog e) { fsECF->OnGravarLog = std::move(e); }

    // ---- the last exchange and the log label ----
    bool AguardandoResposta() const { return fsECF->AguardandoResposta(); }
    const std::string& ComandoEnviado() const { return fsECF->ComandoEnviado(); }
    const std::string& RespostaComando() const { return fsECF->RespostaComando(); }
    TDAZaInformacoes& RespostasComando() { return fsECF->RespostasComando(); }
    const std::string& ComandoLOG() const { return fsECF->ComandoLOG(); }
    // Also empties ComandoEnviado and RespostaComando.
    void SetComandoLOG(const std::string& AValue);

    // ---- what the driver knows of its printer ----
    std::string ModeloStr() { return fsECF->ModeloStr(); }
    const std::string& RFDID() const { return fsECF->RFDID(); }
    int Colunas() const { return fsECF->Colunas(); }
    int NumMaxLinhasRodape() const { return fsECF->NumMaxLinhasRodape(); }
    bool Termica() const { return fsECF->Termica(); }
    bool MFD() const { return fsECF->MFD(); }
    bool IdentificaConsumidorRodape() const { return fsECF->IdentificaConsumidorRodape(); }
    TDAZaECFConsumidor& Consumidor() { return fsECF->Consumidor(); }
    TDAZaECFRodape& InfoRodapeCupom() { return fsECF->InfoRodapeCupom(); }
    int MemoItens() const { return fsMemoItens; }

    // ---- printer information, read with the component's label, rounding and log ----
    TDateTime DataHora() override;
    std::string NumCupom() override;
    std::string NumCOO() { return NumCupom(); }
    std::string NumLoja() override;
    std::string NumECF() override;
    std::string NumSerie() override;
    std::string NumSerieMFD() override;
    std::string NumVersao();
    std::string NumReducoesZRestantes();
    std::string DadosReducaoZ();
    std::string DadosUltimaReducaoZ();
    TDAZaECFDadosRZ& DadosReducaoZClass();
    // The text of the driver's Z record as it stands.
    std::string MontaDadosReducaoZ();
    TDateTime DataMovimento() override;
    TDateTime DataHoraUltimaReducaoZ() override;
    TDateTime DataHoraSB();
    std::string CNPJ();
    std::string IE();
    std::string IM();
    std::string Cliche();
    std::string UsuarioAtual();
    std::string SubModeloECF();
    std::string MFAdicional();
    std::string PAF();
    std::string NumCRZ() override;
    std::string NumCRO() override;
    std::string NumCCF() override;
    std::string NumGNF() override;
    std::string NumGRG() override;
    std::string NumCDC() override;
    std::string NumCFC() override;
    std::string NumGNFC() override;
    std::string NumCFD() override;
    std::string NumNCN() override;
    std::string NumCCDC() override;
    std::string NumCOOInicial() override;
    double VendaBruta() override;
    double GrandeTotal() override;
    double TotalCancelamentos() override;
    double TotalCancelamentosEmAberto() override;
    double TotalDescontos() override;
    double TotalAcrescimos() override;
    double TotalTroco();
    double TotalSubstituicaoTributaria() override;
    double TotalNaoTributado() override;
    double TotalIsencao() override;
    double TotalCancelamentosISSQN() override;
    double TotalCancelamentosEmAbertoISSQN();
    double TotalDescontosISSQN() override;
    double TotalAcrescimosISSQN() override;
    double TotalCancelamentosOPNF() override;
    double TotalDescontosOPNF() override;
    double TotalAcrescimosOPNF() override;
    double TotalSubstituicaoTributariaISSQN() override;
    double TotalNaoTributadoISSQN() override;
    double TotalIsencaoISSQN() override;
    double TotalNaoFiscal() override;
    int NumUltItem();
    bool PoucoPapel();
    // The printer's state; OnChangeEstado fires when it differs from the state read last, and
    // the state is written to the log.
    TDAZaECFEstado Estado() override;
    bool HorarioVerao();
    bool Arredonda();
    bool ParamDescontoISSQN();
    TDAZaECFTipoDocumento TipoUltimoDocumento() override;
    TDAZaECFTotalizadoresNaoTributados& TotalizadoresNaoTributados();
    double Subtotal();
    double TotalPago();
    bool GavetaAberta();
    bool ChequePronto();

    // ---- fiscal coupon ----
    bool TestaPodeAbrirCupom();
    void IdentificaConsumidor(const std::string& CPF_CNPJ, const std::string& Nome = "",
                              const std::string& Endereco = "");
    void AbreCupom(const std::string& CPF_CNPJ = "", const std::string& Nome = "", const std::string& Endereco = "",
                   bool ModoPreVenda = false);
    void AbreBilhetePassagem(const std::string& Origem, const std::string& Destino, const std::string& Linha,
                             const std::string& Agencia, TDateTime DataHora, const std::string& Poltrona,
                             const std::string& Plataforma, TDAZaECFTipoBilhete Tipo, const std::string& UFDestino,
                             const std::string& PassageiroRG, const std::string& PassageiroNome,
                             const std::string& PassageiroEnd);
    void LegendaInmetroProximoItem();
    void VendeItem(std::string Codigo, std::string Descricao, std::string AliquotaICMS, double Qtd,
                   double ValorUnitario, double ValorDescontoAcrescimo = 0, std::string Unidade = "",
                   std::string TipoDescontoAcrescimo = "%", std::string DescontoAcrescimo = "D",
                   int CodDepartamento = -1);
    void VendeItemEx(TDAZaECFItemEx Item);
    void DescontoAcrescimoItemAnterior(double ValorDescontoAcrescimo, std::string DescontoAcrescimo = "D",
                                       std::string TipoDescontoAcrescimo = "%", int NumItem = 0);
    void CancelaItemVendido(int NumItem);
    void CancelaItemVendidoParcial(int NumItem, double Quantidade);
    void CancelaDescontoAcrescimoItem(int NumItem, const std::string& TipoAcrescimoDesconto = "D");
    void SubtotalizaCupom(double DescontoAcrescimo = 0, const std::string& MensagemRodape = "");
    void CancelaDescontoAcrescimoSubTotal(char TipoAcrescimoDesconto);
    void EfetuaPagamento(const std::string& CodFormaPagto, double Valor, const std::string& Observacao = "",
                         bool ImprimeVinculado = false, int CodMeioPagamento = 0) override;
    void EstornaPagamento(const std::string& CodFormaPagtoEstornar, const std::string& CodFormaPagtoEfetivar,
                          double Valor, const std::string& Observacao = "");
    void FechaCupom(const std::string& Observacao = "", int IndiceBMP = 0) override;
    void CancelaCupom(int NumCOOCancelar = 0);
    // For printers that truncate item totals: raises Qtd until the truncated total is the
    // rounded one (Precisao -2: cents).
    void ArredondarPorQtd(double& Qtd, double ValorUnitario, int Precisao = -2);
    double CalculaTotalItem(double AValorUnitario, double AQtd, int ADecimais, char FlagAT = ' ');
    // The fiscal block put in front of the coupon's footer (the fuel lines are printed once).
    std::string GetRodapePaf();
    void IdentificaPAF(const std::string& NomeVersao, const std::string& MD5);

    // ---- non-fiscal vouchers, withdrawals and supplies ----
    void NaoFiscalCompleto(const std::string& CodCNF, double Valor, const std::string& CodFormaPagto,
                           const std::string& Obs = "", int IndiceBMP = 0);
    void AbreNaoFiscal(const std::string& CPF_CNPJ = "", const std::string& Nome = "",
                       const std::string& Endereco = "") override;
    void RegistraItemNaoFiscal(const std::string& CodCNF, double Valor, const std::string& Obs = "") override;
    void SubtotalizaNaoFiscal(double DescontoAcrescimo = 0, const std::string& MensagemRodape = "") override;
    void EfetuaPagamentoNaoFiscal(const std::string& CodFormaPagto, double Valor, const std::string& Observacao = "",
                                  bool ImprimeVinculado = false) override;
    void FechaNaoFiscal(const std::string& Observacao = "", int IndiceBMP = 0) override;
    void CancelaNaoFiscal() override;
    void CancelaItemNaoFiscal(int AItem);
    void Sangria(double Valor, const std::string& Obs = "", const std::string& DescricaoCNF = "SANGRIA",
                 const std::string& DescricaoFPG = "DINHEIRO", int IndiceBMP = 0);
    void Suprimento(double Valor, const std::string& Obs = "", const std::string& DescricaoCNF = "SUPRIMENTO",
                    const std::string& DescricaoFPG = "DINHEIRO", int IndiceBMP = 0);
    int EstornaCCD(bool Todos = true);

    // ---- management reports, linked vouchers and formatting tags ----
    void RelatorioGerencial(const std::vector<std::string>& Relatorio, int Vias = 1, int Indice = 0);
    void AbreRelatorioGerencial(int Indice = 0) override;
    void LinhaRelatorioGerencial(const std::string& Linha, int IndiceBMP = 0) override;
    void FechaRelatorio() override;
    void CupomVinculado(const std::string& COO, const std::string& CodFormaPagto, double Valor,
                        const std::vector<std::string>& Relatorio, int Vias = 1);
    void CupomVinculado(const std::string& COO, const std::string& CodFormaPagto,
                        const std::string& CodComprovanteNaoFiscal, double Valor,
                        const std::vector<std::string>& Relatorio, int Vias = 1);
    void AbreCupomVinculado(const std::string& COO, const std::string& CodFormaPagto, double Valor);
    void AbreCupomVinculado(const std::string& COO, const std::string& CodFormaPagto,
                            const std::string& CodComprovanteNaoFiscal, double Valor) override;
    void LinhaCupomVinculado(const std::string& Linha) override;
    void SegundaViaVinculado();
    void ReimpressaoVinculado();
    void PulaLinhas(int NumLinhas = 0) override;
    void CortaPapel(bool CorteParcial = false) override;
    // The text with its formatting tags translated for the printer; with
    // `CodificarPaginaDeCodigo` it is first converted to the printer's code page (else it is
    // taken as bytes already). Returns bytes.
    std::string DecodificarTagsFormatacao(const std::string& AString, bool CodificarPaginaDeCodigo = true);
    // The tag processor's callbacks (bytes in, bytes out).
    void TraduzirTag(const std::string& ATag, std::string& TagTraduzida);
    void TraduzirTagBloco(const std::string& ATag, const std::string& ConteudoBloco, std::string& BlocoTraduzido);
    std::string CodificarPaginaDeCodigoECF(const std::string& ATexto) { return fsECF->CodificarPaginaDeCodigoECF(ATexto); }
    std::string DecodificarPaginaDeCodigoECF(const std::string& ATexto) {
        return fsECF->DecodificarPaginaDeCodigoECF(ATexto);
    }

    // ---- tables ----
    TDAZaECFAliquotas& Aliquotas();
    void CarregaAliquotas() override;
    void LerTotaisAliquota() override;
    TDAZaECFAliquota* AchaICMSAliquota(double Aliquota, char Tipo = ' ');
    // Also rewrites the caller's text into the printer's rate index.
    TDAZaECFAliquota* AchaICMSAliquota(std::string& AliquotaICMS);
    TDAZaECFAliquota* AchaICMSIndice(const std::string& Indice);
    void ProgramaAliquota(double Aliquota, char Tipo = 'T', const std::string& Posicao = "");
    void CarregaTotalizadoresNaoTributados() override;
    void LerTotaisTotalizadoresNaoTributados();
    TDAZaECFTotalizadorNaoTributado* AchaTotalizadorNaoTributadoIndice(const std::string& Indice);
    double SomaTotalizadorNaoTributadoIndice(const std::string& Indice);
    TDAZaECFFormasPagamento& FormasPagamento();
    void CarregaFormasPagamento() override;
    void LerTotaisFormaPagamento() override;
    TDAZaECFFormaPagamento* AchaFPGDescricao(const std::string& Descricao, bool BuscaExata = false,
                                             bool IgnorarCase = true, bool IgnorarAcentos = false);
    TDAZaECFFormaPagamento* AchaFPGIndice(const std::string& Indice);
    // The caller's Descricao holds the text in the printer's code page afterwards.
    void ProgramaFormaPagamento(std::string& Descricao, bool PermiteVinculado = true, const std::string& Posicao = "");
    TDAZaECFRelatoriosGerenciais& RelatoriosGerenciais();
    void CarregaRelatoriosGerenciais() override;
    void LerTotaisRelatoriosGerenciais();
    TDAZaECFRelatorioGerencial* AchaRGDescricao(const std::string& Descricao, bool BuscaExata = false,
                                                bool IgnorarCase = true);
    TDAZaECFRelatorioGerencial* AchaRGIndice(const std::string& Indice);
    void ProgramaRelatoriosGerenciais(std::string& Descricao, const std::string& Posicao = "");
    TDAZaECFComprovantesNaoFiscais& ComprovantesNaoFiscais();
    void CarregaComprovantesNaoFiscais() override;
    void LerTotaisComprovanteNaoFiscal() override;
    TDAZaECFComprovanteNaoFiscal* AchaCNFDescricao(const std::string& Descricao, bool BuscaExata = false,
                                                   bool IgnorarCase = true);
    TDAZaECFComprovanteNaoFiscal* AchaCNFIndice(const std::string& Indice);
    TDAZaECFComprovanteNaoFiscal* AchaCNFFormaPagamento(const std::string& CodFPG);
    void ProgramaComprovanteNaoFiscal(std::string& Descricao, const std::string& Tipo = "",
                                      const std::string& Posicao = "");
    TDAZaECFUnidadesMedida& UnidadesMedida();
    void CarregaUnidadesMedida() override;
    TDAZaECFUnidadeMedida* AchaUMDDescricao(const std::string& Descricao);
    TDAZaECFUnidadeMedida* AchaUMDIndice(const std::string& Indice);
    void ProgramaUnidadeMedida(std::string& Descricao);

    // ---- readings, Z reduction and fiscal-memory files ----
    void LeituraX();
    // The lines are program text; the file forms write them in CP1252, each ended by CR LF.
    void LeituraXSerial(std::vector<std::string>& Linhas);
    void LeituraXSerial(const std::string& NomeArquivo);
    void ReducaoZ(TDateTime DataHora = TDateTime());
    void LeituraMemoriaFiscal(int ReducaoInicial, int ReducaoFinal, bool Simplificada = false);
    void LeituraMemoriaFiscal(TDateTime DataInicial, TDateTime DataFinal, bool Simplificada = false);
    void LeituraMemoriaFiscalSerial(int ReducaoInicial, int ReducaoFinal, std::vector<std::string>& Linhas,
                                    bool Simplificada = false);
    void LeituraMemoriaFiscalSerial(TDateTime DataInicial, TDateTime DataFinal, std::vector<std::string>& Linhas,
                                    bool Simplificada = false);
    void LeituraMemoriaFiscalSerial(int ReducaoInicial, int ReducaoFinal, const std::string& NomeArquivo,
                                    bool Simplificada = false);
    void LeituraMemoriaFiscalSerial(TDateTime DataInicial, TDateTime DataFinal, const std::string& NomeArquivo,
                                    bool Simplificada = false);
    // EDAZaECFErro "ECF <model> não é MFD" for a printer without a tape memory.
    void TestaSeE_MFD();
    void LeituraMFDSerial(TDateTime DataInicial, TDateTime DataFinal, std::vector<std::string>& Linhas,
                          TDAZaECFTipoDocumentoSet Documentos = {docTodos});
    void LeituraMFDSerial(int COOInicial, int COOFinal, std::vector<std::string>& Linhas,
                          TDAZaECFTipoDocumentoSet Documentos = {docTodos});
    void LeituraMFDSerial(TDateTime DataInicial, TDateTime DataFinal, const std::string& NomeArquivo,
                          TDAZaECFTipoDocumentoSet Documentos) override;
    void LeituraMFDSerial(int COOInicial, int COOFinal, const std::string& NomeArquivo,
                          TDAZaECFTipoDocumentoSet Documentos) override;
    void EspelhoMFD_DLL(TDateTime DataInicial, TDateTime DataFinal, const std::string& NomeArquivo,
                        TDAZaECFTipoDocumentoSet Documentos = {docTodos});
    void EspelhoMFD_DLL(int COOInicial, int COOFinal, const std::string& NomeArquivo,
                        TDAZaECFTipoDocumentoSet Documentos = {docTodos});
    void ArquivoMFD_DLL(TDateTime DataInicial, TDateTime DataFinal, const std::string& NomeArquivo,
                        TDAZaECFTipoDocumentoSet Documentos = {docTodos}, TDAZaECFFinalizaArqMFD Finalidade = finMFD);
    void ArquivoMFD_DLL(int ContInicial, int ContFinal, const std::string& NomeArquivo,
                        TDAZaECFTipoDocumentoSet Documentos = {docTodos}, TDAZaECFFinalizaArqMFD Finalidade = finMFD,
                        TDAZaECFTipoContador TipoContador = tpcCOO);
    void ArquivoMF_Binario_DLL(const std::string& NomeArquivo);
    void ArquivoMFD_Binario_DLL(const std::string& NomeArquivo);
    void ArquivoMFD_Binario_DLL(const std::string& NomeArquivo, TDateTime DataInicial, TDateTime DataFinal);
    void ArquivoMFD_Binario_DLL(const std::string& NomeArquivo, int COOInicial, int COOFinal);

    // ---- direct printer operations ----
    std::string EnviaComando(const std::string& cmd);  // bytes in, bytes out
    std::string EnviaComando(const std::string& cmd, int lTimeOut);
    void CorrigeEstadoErro(bool ReducaoZ = true);
    void AbreGaveta();
    void ImprimeCheque(const std::string& Banco, double Valor, const std::string& Favorecido,
                       const std::string& Cidade, TDateTime Data, const std::string& Observacao = "");
    void CancelaImpressaoCheque();
    std::string LeituraCMC7();
    void ImpactoAgulhas(int NivelForca = 2);
    void MudaHorarioVerao();
    void MudaHorarioVerao(bool EHorarioVerao);
    void MudaArredondamento(bool Arredondar);
    void PreparaTEF();
    void IdentificaOperador(const std::string& Nome);
    std::string RetornaInfoECF(const std::string& Registrador) override;
    bool DecodificaTexto(char Operacao, const std::string& Texto, std::string& Resposta);
    void ProgramarBitmapPromocional(int AIndice, const std::string& APathArquivo,
                                    TDAZaAlinhamento AAlinhamento = alCentro);

    // ---- the paper-roll memo (DAZaECFBobina.h) ----
    TDAZaECFMemoBobina* MemoBobina() const { return fsMemoBobina; }
    void SetMemoBobina(TDAZaECFMemoBobina* AValue);
    // The parameter text (INI layout); assigning copies the lines. Read at activation and at each
    // document's opening, never written.
    const std::vector<std::string>& MemoParams() const { return fsMemo.Params; }
    // Parameters the memo cannot lay out (Colunas outside 1 .. 1000) are refused and the old kept.
    void SetMemoParams(const std::vector<std::string>& AValue) {
        TDAZaECFBobina::ConfereParams(AValue);
        fsMemo.Params = AValue;
    }
    const TDAZaECFMemoFormato& MemoFormato() const { return fsMemo.Formato; }
    // Renders the text with the memo's layout and hands it to the memo (nothing when not in use).
    void MemoAdicionaTexto(const std::string& Texto);

    // ---- sale auxiliary document (DAV), printed as a management report ----
    void DAV_Abrir(TDateTime AEmissao, const std::string& ADescrDocumento, const std::string& ANumero,
                   const std::string& ASituacao, const std::string& AVendedor, const std::string& AObservacao,
                   const std::string& ACNPJCPF, const std::string& ANomeCliente, const std::string& AEndereco,
                   const std::string& ANumFabricacao = "", const std::string& AMarca = "",
                   const std::string& AModelo = "", const std::string& AAno = "", const std::string& APlaca = "",
                   const std::string& ARenavam = "", int AIndice = 0);
    // Both refuse ("Efetue a abertura do DAV antes de continuar.") when no report is open.
    void DAV_RegistrarItem(const std::string& ACodigo, const std::string& ADescricao, const std::string& AUnid,
                           double AQuantidade, double AVlrUnitario, double AVlrDesconto = 0, double AVlrAcrescimo = 0,
                           bool ACancelado = false);
    void DAV_Fechar(const std::string& AObservacao = "", double AVlrDesconto = 0, double AVlrAcrescimo = 0);

    // ---- the fiscal menu's reports, printed as management reports (DAZaECFPafRelatorios.h) ----
    // All but the DAV list pass the grand-total guard first. A missing identification or
    // parameters are read from the linked AAC; without one they are refused before printing.
    void PafMF_RelMeiosPagamento(TDAZaECFFormasPagamento& AFormasPagamento, const std::string& ATituloRelatorio = "",
                                 int AIndiceRelatorio = 0);
    void PafMF_RelDAVEmitidos(TDAZaECFDAVs& DAVsEmitidos, const std::string& TituloRelatorio = "",
                              int IndiceRelatorio = 0);
    void PafMF_RelIdentificacaoPafECF(const TDAZaECFIdentificacaoPAF* IdentificacaoPaf = nullptr,
                                      int IndiceRelatorio = 0);
    void PafMF_RelParametrosConfiguracao(const TDAZaECFInfoPaf* AInfoPafECF = nullptr, int AIndiceRelatorio = 0);
    void PafMF_RelParametrosConfiguracao(const std::string& APerfilRequisitos, int AIndiceRelatorio = 0);

    // ---- the fiscal menu's outputs: readings printed or as files, signed (DAZaECFPafSaidas.cpp) ----
    void PafMF_LX_Impressao();
    void PafMF_LMFC_Impressao(int CRZInicial, int CRZFinal);
    void PafMF_LMFC_Impressao(TDateTime DataInicial, TDateTime DataFinal);
    void PafMF_LMFS_Impressao(int CRZInicial, int CRZFinal);
    void PafMF_LMFS_Impressao(TDateTime DataInicial, TDateTime DataFinal);
    void PafMF_LMFC_Espelho(int CRZInicial, int CRZFinal, const std::string& PathArquivo);
    void PafMF_LMFC_Espelho(TDateTime DataInicial, TDateTime DataFinal, const std::string& PathArquivo);
    void PafMF_LMFS_Espelho(int CRZInicial, int CRZFinal, const std::string& PathArquivo);
    void PafMF_LMFS_Espelho(TDateTime DataInicial, TDateTime DataFinal, const std::string& PathArquivo);
    void PafMF_LMFC_Cotepe1704(int CRZInicial, int CRZFinal, const std::string& PathArquivo);
    void PafMF_LMFC_Cotepe1704(TDateTime DataInicial, TDateTime DataFinal, const std::string& PathArquivo);
    void PafMF_MFD_Espelho(int COOInicial, int COOFinal, const std::string& PathArquivo);
    void PafMF_MFD_Espelho(TDateTime DataInicial, TDateTime DataFinal, const std::string& PathArquivo);
    void PafMF_MFD_Cotepe1704(int COOInicial, int COOFinal, const std::string& PathArquivo);
    void PafMF_MFD_Cotepe1704(TDateTime DataInicial, TDateTime DataFinal, const std::string& PathArquivo);
    void GerarNotaGaucha(TDateTime DataInicial, TDateTime DataFinal, const std::string& PathArquivo);
    void PafMF_GerarCAT52(TDateTime DataInicial, TDateTime DataFinal, const std::string& DirArquivos);
    // The raw image of the fiscal memory (MF) or of the tape memory (MFD: the whole memory unless
    // both dates are given); with `Assinar` its signature goes to the same path with the
    // extension ".TXT". Refused on an inactive component; a file the call did not write (none,
    // or one left as it was) is reported as not generated (EDAZaEADException).
    void PafMF_ArqMF_Binario(const std::string& APathArquivo, bool Assinar = true);
    void PafMF_ArqMFD_Binario(const std::string& APathArquivo, TDateTime DataInicial = TDateTime(),
                              TDateTime DataFinal = TDateTime(), bool Assinar = true);

    // ---- links ----
    TDAZaRFD* RFD() const { return fsRFD; }
    void SetRFD(TDAZaRFD* AValue);
    TDAZaAAC* AAC() const { return fsAAC; }
    void SetAAC(TDAZaAAC* AValue);
    TDAZaEAD* EAD() const { return fsEAD; }
    void SetEAD(TDAZaEAD* AValue);  // also allowed while active
    TDAZaECFVirtual* ECFVirtual() const { return fsECFVirtual; }
    void SetECFVirtual(TDAZaECFVirtual* AValue);
    bool RFDEmUso() const;
    // The linked signature component, or the internal one (created now when needed).
    TDAZaEAD& EADEmUso();
    // Signs the file: through OnPAFCalcEAD when assigned, else with the signature in use,
    // replacing an earlier signature line. Always true.
    bool AssinaArquivoComEAD(const std::string& Arquivo);
    // The grand-total guard and update through the linked AAC (nothing without one).
    void DoVerificaValorGT();
    void DoAtualizarValorGT();

    // ---- the search of the printer ----
    // With ProcuraModelo every available model is tried; with ProcuraPorta every serial port.
    // ATimeOut 0 keeps TimeOut. The component is left inactive.
    bool AcharECF(bool ProcuraModelo = true, bool ProcuraPorta = true, int ATimeOut = 0);
    // Tries the current model on the port set or, with none or "procurar", on every serial port;
    // the search runs in the wait form and the C key aborts it.
    bool AcharPorta(int ATimeOut = 0);

    // ---- events ----
    TDAZaECFOnAbreCupom OnAntesAbreCupom, OnDepoisAbreCupom;
    TDAZaECFEventoOnError OnErrorAbreCupom;
    TDAZaECFOnAbreBilhetePassagem OnAntesAbreBilhetePassagem;
    TDAZaECFOnVendeItem OnAntesVendeItem, OnDepoisVendeItem;
    TDAZaECFEventoOnError OnErrorVendeItem;
    TDAZaECFOnSubtotalizaCupom OnAntesSubtotalizaCupom, OnDepoisSubtotalizaCupom;
    TDAZaECFEventoOnError OnErrorSubtotalizaCupom;
    TDAZaECFOnEfetuaPagamento OnAntesEfetuaPagamento, OnDepoisEfetuaPagamento;
    TDAZaECFEventoOnError OnErrorEfetuaPagamento;
    TDAZaECFOnFechaCupom OnAntesFechaCupom, OnDepoisFechaCupom;
    TDAZaECFEventoOnError OnErrorFechaCupom;
    TDAZaECFOnNotificacao OnAntesCancelaCupom, OnDepoisCancelaCupom;
    TDAZaECFEventoOnError OnErrorCancelaCupom;
    TDAZaECFOnCancelaItemVendido OnAntesCancelaItemVendido, OnDepoisCancelaItemVendido;
    TDAZaECFEventoOnError OnErrorCancelaItemVendido;
    TDAZaECFOnAbreNaoFiscal OnAntesAbreNaoFiscal, OnDepoisAbreNaoFiscal;
    TDAZaECFEventoOnError OnErrorAbreNaoFiscal;
    TDAZaECFOnSubtotalizaNaoFiscal OnAntesSubtotalizaNaoFiscal, OnDepoisSubtotalizaNaoFiscal;
    TDAZaECFEventoOnError OnErrorSubtotalizaNaoFiscal;
    TDAZaECFOnEfetuaPagamentoNaoFiscal OnAntesEfetuaPagamentoNaoFiscal, OnDepoisEfetuaPagamentoNaoFiscal;
    TDAZaECFEventoOnError OnErrorEfetuaPagamentoNaoFiscal;
    TDAZaECFOnFechaNaoFiscal OnAntesFechaNaoFiscal, OnDepoisFechaNaoFiscal;
    TDAZaECFEventoOnError OnErrorFechaNaoFiscal;
    TDAZaECFOnNotificacao OnAntesCancelaNaoFiscal, OnDepoisCancelaNaoFiscal;
    TDAZaECFEventoOnError OnErrorCancelaNaoFiscal;
    TDAZaECFOnCancelaItemNaoFiscal OnAntesCancelaItemNaoFiscal, OnDepoisCancelaItemNaoFiscal;
    TDAZaECFEventoOnError OnErrorCancelaItemNaoFiscal;
    TDAZaECFOnSangria OnAntesSangria, OnDepoisSangria;
    TDAZaECFEventoOnError OnErrorSangria;
    TDAZaECFOnSuprimento OnAntesSuprimento, OnDepoisSuprimento;
    TDAZaECFEventoOnError OnErrorSuprimento;
    TDAZaECFOnNotificacao OnAntesLeituraX, OnDepoisLeituraX;
    TDAZaECFEventoOnError OnErrorLeituraX;
    TDAZaECFOnNotificacao OnAntesReducaoZ, OnDepoisReducaoZ;
    TDAZaECFEventoOnError OnErrorReducaoZ;
    TDAZaECFOnRelatorioGerencial OnAntesAbreRelatorioGerencial, OnDepoisAbreRelatorioGerencial;
    TDAZaECFOnErrorAbreRelatorioGerencial OnErrorAbreRelatorioGerencial;
    TDAZaECFOnNotificacao OnAntesAbreCupomVinculado, OnDepoisAbreCupomVinculado;
    TDAZaECFEventoOnError OnErrorAbreCupomVinculado;
    TDAZaECFOnNotificacao OnAntesFechaRelatorio, OnDepoisFechaRelatorio;
    TDAZaECFEventoOnError OnErrorFechaRelatorio;
    TDAZaECFOnChangeEstado OnChangeEstado;
    TDAZaECFOnPAFCalcEAD OnPAFCalcEAD;
    TDAZaECFOnPAFGetKeyRSA OnPAFGetKeyRSA;
    // Each echo of the memo with the name of the operation echoed.
    TDAZaECFOnBobinaAdicionaLinhas OnBobinaAdicionaLinhas;

protected:
    // Runs one operation in the frame (DAZaECFOperacao.h).
    void Executa(const TDAZaECFOperacao& op);
    // Sets the log label: always, or only when none is waiting.
    void Rotula(const std::string& rotulo, bool sempre = true);

    // The paper-roll memo's hook: whether it is in use, one step to echo, and its parameters
    // read again at activation (DAZaECFMemo.cpp).
    virtual bool MemoEmUso();
    virtual void MemoEco(const TDAZaECFEcoMemo& Eco);
    virtual void MemoLeParams();

    // The memo's running figures of the current document.
    int fsMemoItens = 0;
    double fsSubTotalPagto = 0;
    double fsTotalPago = 0;

private:
    void VinculoLiberado(TDAZaVinculavel& componente) override;
    // The driver in place of the current one: owned, or the virtual printer's.
    void TrocaDriver(std::unique_ptr<TDAZaECFClass> proprio, TDAZaECFClass* emprestado);
    void VerificaReCarregarAAC();
    void VerificaParametrosRFD();
    std::string NumSerieGT();
    // An item sold (both forms): its fields as the checks leave them.
    struct ItemEmVenda;
    void ExecutaItem(ItemEmVenda& item, const std::function<void(const std::string& descricao)>& driver);
    void ExecutaSubtotal(bool cupom, double DescontoAcrescimo, const std::string& MensagemRodape);
    void ExecutaPagamento(bool cupom, const std::string& CodFormaPagto, double Valor, const std::string& Observacao,
                          bool ImprimeVinculado, int CodMeioPagamento);
    // The description of the payment form of that code; EDAZaECFErro when there is none, or when
    // a linked voucher is asked of a form that does not allow one.
    std::string FormaDoPagamento(const std::string& codigo, bool ImprimeVinculado);
    // GetRodapePaf without its side effect.
    std::string MontaRodapePaf();
    void EsvaziaAbastecimentos();
    void ZeraCupom();
    void SangriaOuSuprimento(bool sangria, double Valor, const std::string& Obs, const std::string& DescricaoCNF,
                             const std::string& DescricaoFPG, int IndiceBMP);
    void EnviaLinhaRelatorioComRecuperacao(const std::string& bloco, int IndiceBMP);
    void GravaLinhas(const std::vector<std::string>& Linhas, const std::string& NomeArquivo);
    // A reading into lines: labelled only when no label waits, the driver's lines decoded.
    void LeLinhas(const std::string& rotulo, std::vector<std::string>& Linhas, const std::function<void()>& driver);
    // A reading into a file: labelled, read into lines by `leitura` and written (CP1252, CR LF).
    void GravaLeitura(const std::string& rotulo, const std::string& NomeArquivo,
                      const std::function<void(std::vector<std::string>& Linhas)>& leitura);
    // The printed reading of the fiscal memory over `faixa` (its first and last, as logged).
    void LeMemoriaFiscal(const std::string& faixa, bool Simplificada, const std::function<void()>& driver);
    // A file of the tape memory: refused without one, labelled, made by the driver.
    void ArquivoDaMFD(const std::string& rotulo, const std::function<void()>& driver);
    void ExecutaBuscaPorta();
    bool TestaPortaAtual();
    // Inactive, and the port closed, before a port is tried or changed.
    void DesativaParaBusca();
    // The descriptions of a table just loaded, read from the printer's code page.
    template <class Lista>
    void DecodificaDescricoes(Lista& (TDAZaECFClass::*tabela)());

    TDAZaDevice fsDevice;
    TDAZaECFConfigBarras fsConfigBarras;
    TDAZaTagProcessor fsTagProcessor;
    TDAZaECFAparenciaFormMsg fsAparenciaFormMsg;
    bool fsAtivo = false;
    bool fsProcurandoECF = false;
    bool fsProcurandoPorta = false;
    bool fsBuscaAbortada = false;  // the user pressed C during the port search
    TDAZaECFModelo fsModelo = ecfNenhum;
    std::string fsMensagemRodape;
    bool fsRegistrouRFDCNF = false;
    bool fsDecodificandoTabela = false;
    int fsIndiceGerencial = 0;
    std::unique_ptr<TDAZaECFClass> fsECFProprio;
    TDAZaECFClass* fsECF = nullptr;  // the driver in use: fsECFProprio's, or the virtual printer's
    TDAZaECFVirtual* fsECFVirtual = nullptr;
    TDAZaRFD* fsRFD = nullptr;
    TDAZaAAC* fsAAC = nullptr;
    std::unique_ptr<TDAZaEADInterno> fsEADInterno;
    TDAZaEAD* fsEAD = nullptr;
    bool fsGavetaSinalInvertido = false;
    bool fsIdentificarOperador = true;
    std::string fsNumSerieCache;
    bool FQuebraLinhaRodape = false;
    bool FVerificarApenasNumeroSerieNoAAC = false;
    TDAZaECFEstado fpUltimoEstadoObtido = estNaoInicializada;

    // The paper-roll memo.
    TDAZaECFMemoBobina* fsMemoBobina = nullptr;
    std::string fsMemoOperacao;
    TDAZaECFBobina fsMemo{[this](const std::string& nome) { return MemoValorECF(nome); },
                          [this](const std::string& texto) { MemoEntrega(texto); }, fsMemoItens, fsSubTotalPagto,
                          fsTotalPago};
    std::string MemoValorECF(const std::string& nome);
    void MemoEntrega(const std::string& texto);
    void MemoTitulo(const std::string& texto);
    // The document's header, then, when given, the consumer's line and a rule.
    void MemoAbreDocumento(const std::string& CPF_CNPJ);
    // A raw memory image through `gera`, checked and signed (PafMF_ArqMF_Binario ...).
    void GeraImagemBinaria(const std::string& APathArquivo, bool Assinar, const char* memoria,
                           const std::function<void()>& gera);

    int FDAVItemCount = 0;
    double FDAVTotal = 0;
    void DAV_VerificaAberto();
};

}  // namespace vantre
