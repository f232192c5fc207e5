#pragma once
// TDAZaECFEscECF: the driver of the printers of the ESC/ECF command set. It owns one command,
// one reply and one protocol object; every operation fills the command and sends it through the
// base's EnviaComando with an empty text, the protocol doing the exchange:
//   SYN -> SYN SEQ (synchronisation), frame -> ACK, ENQ SPR -> DC1 busy | SOH block(s) | NAK.

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "ecf/DAZaECFClass.h"
#include "ecf/drivers/escecf/DAZaECFEscECF.h"

namespace vantre {

class TDAZaECFEscECF;

// The serial exchange: synchronisation, sending, status polling, busy replies, retries and the
// block sequence checks.
class TDAZaECFEscECFProtocolo {
public:
    explicit TDAZaECFEscECFProtocolo(TDAZaECFEscECF* AECFEscECF) : fsECF(AECFEscECF) {}
    virtual ~TDAZaECFEscECFProtocolo() = default;
    virtual void Ativar();
    virtual void Desativar();
    virtual std::string EnviaComando_ECF(const std::string& ACmd);
    virtual bool VerificaFimLeitura(std::string& Retorno, TDateTime& TempoLimite);

    bool Sincronizou() const { return fsSincronizou; }
    void Sincroniza();

protected:
    TDAZaECFEscECF* fsECF;

private:
    void EnviaPedidoStatus(std::string& Retorno, TDateTime& TempoLimite);
    void Reenvia();

    uint8_t fsFalhas = 0;
    bool fsACK = false;
    int fsWAKCounter = 0;
    TDateTime fsTimeOutStatus;
    bool fsSincronizou = false;
    int fsTentativasSincronizacao = 0;
    uint8_t fsSPR = 0;
    std::string fsUltimoBloco;  // the last block of a longer reply, to tell a new one
    size_t fsBytesBlocos = 0;   // what the blocks of this reply brought
};

// The same exchange through the Epson library ("InterfaceEpson.dll", here InterfaceEpson.so in
// PathDLL) on a device served by host call-backs: the port opened by the library at 115200 baud,
// no synchronisation, each command a text "CMD in 2 hex digits|param|..." answered with
// "CAT|ECF|Fisco|SPR|Fabricante|data". Creating it loads the library's three functions.
class TDAZaECFEscECFProtocoloEpsonDLL : public TDAZaECFEscECFProtocolo {
public:
    explicit TDAZaECFEscECFProtocoloEpsonDLL(TDAZaECFEscECF* AECFEscECF);
    ~TDAZaECFEscECFProtocoloEpsonDLL() override;
    void Ativar() override;     // code page 852, the library's port, then the base activation
    void Desativar() override;  // closes the library's port, then deactivates the driver
    std::string EnviaComando_ECF(const std::string& ACmd) override;
    bool VerificaFimLeitura(std::string&, TDateTime&) override { return true; }  // the call is synchronous

private:
    struct Funcoes;
    void FechaPorta();
    std::unique_ptr<Funcoes> fsDLL;
    bool fsPortaAberta = false;
};

class TDAZaECFEscECF : public TDAZaECFClass {
public:
    explicit TDAZaECFEscECF(TDAZaECFDono* AOwner);
    ~TDAZaECFEscECF() override;

    // Synchronises, reads "15|0" (brand, model, number, decimals, versions) and applies the
    // brand's settings; any failure deactivates and is raised again.
    void Ativar() override;
    std::string ModeloStr() override;  // the brand reported, "EscECF" while none
    std::string NumECF() override { return fsNumECF; }
    std::string NumVersao() override { return fsNumVersao; }
    // The information registers (command 26) behind the getters; a reply shorter than the
    // parameter read raises EDAZaECFErro naming the register.
    std::string NumCupom() override;
    std::string NumGNF() override { return ParametroRegistro("1|2", 1); }
    std::string NumCRO() override;
    std::string NumCRZ() override { return ParametroRegistro("1|4", 1); }
    std::string NumCCF() override { return ParametroRegistro("1|5", 1); }
    std::string NumCFD() override { return ParametroRegistro("1|7", 1); }
    std::string NumCDC() override { return ParametroRegistro("1|8", 1); }
    std::string NumGRG() override { return ParametroRegistro("1|9", 1); }
    std::string NumGNFC() override { return ParametroRegistro("1|10", 1); }
    std::string NumCFC() override { return ParametroRegistro("1|11", 1); }
    std::string NumNCN() override { return ParametroRegistro("1|14", 1); }
    std::string NumReducoesZRestantes() override { return ParametroRegistro("1|15", 1); }
    double GrandeTotal() override { return ValorRegistro("4|1"); }
    double VendaBruta() override { return ValorRegistro("4|2"); }
    double TotalCancelamentos() override { return ValorRegistro("4|3"); }
    double TotalDescontos() override { return ValorRegistro("4|4"); }
    double TotalCancelamentosISSQN() override { return ValorRegistro("4|5"); }
    double TotalDescontosISSQN() override { return ValorRegistro("4|6"); }
    double TotalAcrescimos() override { return ValorRegistro("4|8"); }
    double TotalAcrescimosISSQN() override { return ValorRegistro("4|9"); }
    double TotalTroco() override { return ValorRegistro("7|21"); }
    TDateTime DataMovimento() override;
    std::string NumCOOInicial() override { return ParametroRegistro("8", 2); }
    TDateTime DataHora() override;
    bool HorarioVerao() override;
    std::string NumSerie() override { return RetornaInfoECF("15|4"); }
    std::string CNPJ() override { return RetornaInfoECF("15|8"); }
    std::string IE() override { return RetornaInfoECF("15|9"); }
    std::string IM() override { return RetornaInfoECF("15|10"); }
    std::string Cliche() override;
    bool GavetaAberta() override { return RetornaInfoECF("16|1") == "1"; }
    bool PoucoPapel() override { return RetornaInfoECF("16|2") > "0"; }
    std::string NumLoja() override;
    std::string SubModeloECF() override { return fsModeloECF; }
    // The basic software's date-time of the base reading, read once per activation.
    TDateTime DataHoraSB() override;
    std::string UsuarioAtual() override { return "1"; }
    bool ParamDescontoISSQN() override { return true; }
    TDAZaECFEstado Estado() override;
    // Rates from register "5" in groups of index, type, rate, total (an Epson printer refusing
    // with 2/1 leaves the table empty); "T1" and "T01" are looked up as "TT01".
    void CarregaAliquotas() override;
    void LerTotaisAliquota() override { CarregaAliquotas(); }
    // Non-taxed totalizers from "6|0" (pairs of index, total); payment forms from "14" (index,
    // description, linked-voucher flag) with the day totals of "7" (pairs of index, total).
    void CarregaTotalizadoresNaoTributados() override;
    void LerTotaisTotalizadoresNaoTributados() override { CarregaTotalizadoresNaoTributados(); }
    void CarregaFormasPagamento() override;
    void LerTotaisFormaPagamento() override;
    using TDAZaECFClass::AchaICMSAliquota;
    TDAZaECFAliquota* AchaICMSAliquota(std::string& AliquotaICMS) override;

    // Descriptions as the printer keeps them: accented Latin letters folded to plain ones, at
    // most 15 characters; a text that is no UTF-8 is read in the printer's code page. The
    // look-ups by description compare the folded text.
    std::string NormalizaDescricao(const std::string& Descricao);
    TDAZaECFFormaPagamento* AchaFPGDescricao(const std::string& Descricao, bool BuscaExata, bool IgnorarCase,
                                             bool IgnorarAcentos) override;
    TDAZaECFRelatorioGerencial* AchaRGDescricao(const std::string& Descricao, bool BuscaExata,
                                                bool IgnorarCase) override;
    TDAZaECFComprovanteNaoFiscal* AchaCNFDescricao(const std::string& Descricao, bool BuscaExata,
                                                   bool IgnorarCase) override;
    // Programming: rate 81 (position, type, rate x 100 in 4 digits), payment form 84 (position,
    // description, linked-voucher flag), non-fiscal voucher 85 (position, description, "S" for
    // an outflow "-" else "E"), management report 86 (position, description); the position
    // asked for, else after the table's last row; the table is read again after.
    void ProgramaAliquota(double Aliquota, char Tipo, const std::string& Posicao) override;
    void ProgramaFormaPagamento(std::string& Descricao, bool PermiteVinculado, const std::string& Posicao) override;
    // Management reports from "13" (index, description) with their counters in "2"; non-fiscal
    // vouchers from "12" (index, description) with counter and total in "3".
    void CarregaRelatoriosGerenciais() override;
    void LerTotaisRelatoriosGerenciais() override;
    void ProgramaRelatorioGerencial(std::string& Descricao, const std::string& Posicao) override;
    void CarregaComprovantesNaoFiscais() override;
    void LerTotaisComprovanteNaoFiscal() override;
    void ProgramaComprovanteNaoFiscal(std::string& Descricao, const std::string& Tipo,
                                      const std::string& Posicao) override;
    // The non-taxed sums over the totalizers of "6|0", read again each time.
    double TotalSubstituicaoTributaria() override { return TotalNaoTributadoPorIndice("F"); }
    double TotalNaoTributado() override { return TotalNaoTributadoPorIndice("N"); }
    double TotalIsencao() override { return TotalNaoTributadoPorIndice("I"); }
    double TotalSubstituicaoTributariaISSQN() override { return TotalNaoTributadoPorIndice("FS"); }
    double TotalNaoTributadoISSQN() override { return TotalNaoTributadoPorIndice("NS"); }
    double TotalIsencaoISSQN() override { return TotalNaoTributadoPorIndice("IS"); }
    double Subtotal() override;   // from the reply memory
    double TotalPago() override;  // from the reply memory
    int NumUltItem() override;
    TDAZaECFTipoDocumento TipoUltimoDocumento() override;
    bool EmPagamento() const { return fsEmPagamento; }
    void SetEmPagamento(bool v) { fsEmPagamento = v; }

    // The reply memory (RespostasComando) kept in ArqMemoria, one "name=value" a line: the
    // host's NomeArqMemoria, else the program folder's "DAZaECFEscECF" + NumECF in 3 digits +
    // ".txt". Writing stores "VendaBruta" (hundredths) first when `Atualiza` or when absent;
    // reading (at activation) empties the memory when its "VendaBruta" is not the printer's.
    const std::string& NomeArqMemoria() const { return fsNomeArqMemoria; }
    void SetNomeArqMemoria(const std::string& nome) { fsNomeArqMemoria = nome; }
    const std::string& ArqMemoria() const { return fsArqMemoria; }
    void GravaMemoriaRespostas(bool Atualiza);
    void LeMemoriaRespostas();

    // Parameter `indice` of a register's reply.
    std::string ParametroRegistro(const std::string& Registrador, size_t indice);
    // One information register (command 26): "15" is sent as "15|0"; the data without the
    // trailing "|", the split parameters left in EscECFResposta.
    std::string RetornaInfoECF(const std::string& Registrador);
    const std::string& MarcaECF() const { return fsMarcaECF; }
    const std::string& ModeloECF() const { return fsModeloECF; }
    const std::string& VersaoEscECF() const { return fsVersaoEscECF; }
    bool IsBematech() const { return fsMarca == TDAZaECFEscECFMarca::Bematech; }
    bool IsDaruma() const { return fsMarca == TDAZaECFEscECFMarca::Daruma; }
    bool IsEpson() const { return fsMarca == TDAZaECFEscECFMarca::Epson; }
    std::string EnviaComando_ECF(const std::string& cmd) override;
    bool VerificaFimLeitura(std::string& Retorno, TDateTime& TempoLimite) override;

    TDAZaECFEscECFComando& EscECFComando() { return fsComando; }
    TDAZaECFEscECFResposta& EscECFResposta() { return fsResposta; }
    TDAZaECFEscECFProtocolo& EscECFProtocolo() { return *fsProtocolo; }
    TDAZaECFEscECFMarca Marca() const { return fsMarca; }
    void SetMarca(TDAZaECFEscECFMarca marca) { fsMarca = marca; }

    // ---- documents, reports and readings ----
    // Each operation fills the command, sends it and keeps what the reply says in the reply
    // memory, saved after every command that stored into it.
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
    void EstornaPagamento(const std::string& CodFormaPagtoEstornar, const std::string& CodFormaPagtoEfetivar,
                          double Valor, const std::string& Observacao) override;
    // The consumer's identification (149) goes first when not yet sent; its refusal is raised
    // and the coupon stays open.
    void FechaCupom(const std::string& Observacao, int IndiceBMP) override;
    void CancelaCupom(int NumCOOCancelar) override;
    void CancelaItemVendido(int NumItem) override;
    void CancelaItemVendidoParcial(int NumItem, double Quantidade) override;
    void CancelaDescontoAcrescimoItem(int NumItem, const std::string& TipoAcrescimoDesconto) override;
    void AbreNaoFiscal(const std::string& CPF_CNPJ, const std::string& Nome, const std::string& Endereco) override;
    void RegistraItemNaoFiscal(const std::string& CodCNF, double Valor, const std::string& Obs) override;
    void FechaNaoFiscal(const std::string& Observacao, int IndiceBMP) override;
    void CancelaItemNaoFiscal(int AItem) override { CancelaItemVendido(AItem); }
    void Sangria(double Valor, const std::string& Obs, const std::string& DescricaoCNF,
                 const std::string& DescricaoFPG, int IndiceBMP) override;
    void Suprimento(double Valor, const std::string& Obs, const std::string& DescricaoCNF,
                    const std::string& DescricaoFPG, int IndiceBMP) override;
    // Reverses the CCDs from the last COO backwards; returns 0.
    int EstornaCCD(bool Todos) override;
    // Reverses CCDs (13) from `NumCupomFiscal`, forwards or backwards, until the first refusal:
    // the number reversed, or that refusal when none was.
    int EstornaCCD(int NumCupomFiscal, bool ADiante);
    void AbreGaveta() override;
    void LeituraX() override;
    void LeituraXSerial(std::vector<std::string>& Linhas) override;
    // 21 with at least 120 s of time-out; a refused clock and an open coupon are each recovered
    // once, then the refusal is raised.
    void ReducaoZ(TDateTime DataHora) override;
    void AbreRelatorioGerencial(int Indice) override;
    void LinhaRelatorioGerencial(const std::string& Linha, int IndiceBMP) override;
    void AbreCupomVinculado(const std::string& COO, const std::string& CodFormaPagto,
                            const std::string& CodComprovanteNaoFiscal, double Valor) override;
    void LinhaCupomVinculado(const std::string& Linha) override { LinhaRelatorioGerencial(Linha, 0); }
    void SegundaViaVinculado() override;
    void ReimpressaoVinculado() override;
    void FechaRelatorio() override;
    void CortaPapel(bool CorteParcial) override;
    void MudaHorarioVerao() override;
    void MudaHorarioVerao(bool EHorarioVerao) override;
    void LeituraMemoriaFiscal(TDateTime DataInicial, TDateTime DataFinal, bool Simplificada) override;
    void LeituraMemoriaFiscal(int ReducaoInicial, int ReducaoFinal, bool Simplificada) override;
    void LeituraMemoriaFiscalSerial(TDateTime DataInicial, TDateTime DataFinal, std::vector<std::string>& Linhas,
                                    bool Simplificada) override;
    void LeituraMemoriaFiscalSerial(int ReducaoInicial, int ReducaoFinal, std::vector<std::string>& Linhas,
                                    bool Simplificada) override;
    using TDAZaECFClass::LeituraMFDSerial;
    std::string CapturaXMLCupom(const std::string& Inicial, const std::string& Final, int Tipo);
    void IdentificaOperador(const std::string& Nome) override;
    void IdentificaPAF(const std::string& NomeVersao, const std::string& MD5) override;
    std::string PAF() override { return fsPAF; }
    // 149 with the consumer; Enviado once the printer took it (a refusal is raised).
    void EnviaIdentificacaoConsumidor();
    std::string TraduzirTag(const std::string& ATag) override;
    std::string TraduzirTagBloco(const std::string& ATag, const std::string& Conteudo) override;
    // Lines of at most Colunas characters, each ended by LF (the last by NUL); MaxLinhas 0: all.
    std::string AjustaColunas(const std::string& Texto, int MaxLinhas = 0);
    std::string AjustaQuebrasDeLinha(const std::string& Texto);

    // ---- the last Z data and the makers' files ----
    std::string DadosUltimaReducaoZ() override;
    // The amount of a totalizer of the last "17|" reply: name, or name and rate; -1 when absent.
    double TotalizadorDaRZ(const std::string& Nome, double Aliquota);
    void DadosRZPelaLeituraMF(int CRZ);
    using TDAZaECFClass::ArquivoMFD_DLL;
    using TDAZaECFClass::EspelhoMFD_DLL;
    void EspelhoMFD_DLL(TDateTime DataInicial, TDateTime DataFinal, const std::string& NomeArquivo,
                        TDAZaECFTipoDocumentoSet Documentos) override;
    void EspelhoMFD_DLL(int COOInicial, int COOFinal, const std::string& NomeArquivo,
                        TDAZaECFTipoDocumentoSet Documentos) override;
    void ArquivoMFD_DLL(TDateTime DataInicial, TDateTime DataFinal, const std::string& NomeArquivo,
                        TDAZaECFTipoDocumentoSet Documentos, TDAZaECFFinalizaArqMFD Finalidade) override;
    void ArquivoMFD_DLL(int ContInicial, int ContFinal, const std::string& NomeArquivo,
                        TDAZaECFTipoDocumentoSet Documentos, TDAZaECFFinalizaArqMFD Finalidade,
                        TDAZaECFTipoContador TipoContador) override;
    void ArquivoMF_Binario_DLL(const std::string& NomeArquivo) override;
    void ArquivoMFD_Binario_DLL(TDAZaECFTipoDownloadMFD Tipo, const std::string& NomeArquivo,
                                const std::string& StrInicial, const std::string& StrFinal) override;
    void PafMF_GerarCAT52(TDateTime DataInicial, TDateTime DataFinal, const std::string& DirArquivos,
                          const std::string& NumeroSerie) override;

private:
    friend class TDAZaECFEscECFProtocolo;
    friend class TDAZaECFEscECFProtocoloEpsonDLL;
    TDAZaECFEscECFComando fsComando;
    TDAZaECFEscECFResposta fsResposta;
    std::unique_ptr<TDAZaECFEscECFProtocolo> fsProtocolo;
    TDAZaECFEscECFMarca fsMarca = TDAZaECFEscECFMarca::Desconhecida;
    double ValorRegistro(const std::string& Registrador);  // parameter 1 in hundredths, 0 when not a number
    double TotalNaoTributadoPorIndice(const std::string& Prefixo);
    // The library variant on a device served by host call-backs, the serial one otherwise.
    void EscolheProtocolo();
    std::string fsMarcaECF, fsModeloECF, fsNumECF, fsNumVersao, fsVersaoEscECF, fsNumCRO, fsNumLoja;
    bool fsEmPagamento = false;
    TDateTime fsDataHoraSB;
    std::string fsNomeArqMemoria, fsArqMemoria;
    // documents and files
    std::string fsPAF;
    std::vector<std::string> fsParamsRZ;  // the parameters of the last "17|" reply
    void EnviaEscECF(int TimeOutMinimo = 0);
    void AddParamConsumidor();
    void GuardaResposta(std::initializer_list<const char*> nomes);
    void SangriaSuprimento(int Tipo, double Valor, const std::string& Obs);
    void ReducaoZ(TDateTime DataHora, bool RelogioRecuperado, bool CupomRecuperado);
    void LeituraMemoriaFiscal(int Destino, int Forma, int Tipo, const std::string& Inicial,
                              const std::string& Final, std::vector<std::string>* Linhas);
    // A driver of the printer's own brand on the same device (none for other brands), used for
    // the makers' files while this driver lends it the port.
    std::unique_ptr<TDAZaECFClass> CriaDriverDaMarca();
    void ComDriverDaMarca(const char* Operacao, const std::function<void(TDAZaECFClass&)>& Executa);
};

// Puts the driver in the component's model table (ecfEscECF).
void RegistraDriverEscECF();

}  // namespace vantre
