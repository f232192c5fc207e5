#pragma once
// TDAZaECFFiscNET: the driver of the fiscal printers that speak FiscNET, a protocol of readable
// text lines. A command is "{" counter ";" name ";" named parameters ";" length "}", a reply
// "{" counter ";" return code ";" named values ";" length "}"; there is no check byte and no
// acknowledgement. Several makers build such printers: the maker and model read at activation
// choose the report width, the formatting codes and the maker's library that writes the
// fiscal-memory files.
//
// TDAZaECFFiscNETComando builds a command, TDAZaECFFiscNETResposta takes a reply apart. Every
// operation names a command, sets its time-out and parameters, sends it through the base
// EnviaComando and reads the reply's values by name. A refusal carries "Erro: " + code + " - " +
// the printer's error name, so operations look for a code or a name in the message.

#include <cstdint>
#include <string>
#include <vector>

#include "ecf/DAZaECFClass.h"
#include "ecf/DAZaECFKit.h"

namespace vantre {

// A string parameter's value as it travels: "\" doubled, '"' escaped, a "\x" written by the
// caller kept, bytes below 20h or from 80h up as "\xHH", trailing blanks removed.
std::string EscapaTextoFiscNET(const std::string& valor);
// "\xHH" turned back into its byte; other backslashes stay.
std::string DecodificaHexaFiscNET(const std::string& valor);
// A date as the printer writes it, "dd/mm/yyyy" or "dd/mm/yy", read field by field (never
// through the locale); 0 when it is no date.
TDateTime DataFiscNET(const std::string& texto);

class TDAZaECFFiscNETComando {
public:
    const std::string& NomeComando() const { return fsNomeComando; }
    // Advances the counter (1..250, then 1 again), keeps the trimmed name and clears the
    // time-out and the parameters.
    void SetNomeComando(const std::string& nome);
    std::vector<std::string>& Params() { return fsParams; }
    const std::vector<std::string>& Params() const { return fsParams; }
    int TimeOut() const { return fsTimeOut; }  // seconds; 0: no time-out of its own
    void SetTimeOut(int segundos) { fsTimeOut = segundos; }
    uint8_t Cont() const { return fsCont; }

    void AddParamString(const std::string& ParamName, const std::string& AString);  // nothing when empty
    void AddParamInteger(const std::string& ParamName, int64_t AInteger);
    // 4 places, halves to even, "12,5"; an amount that is not a finite number, or negative where
    // `ComSinal` is false, is refused naming `Campo` (DAZaECFKit.h).
    void AddParamDouble(const std::string& ParamName, double ADouble, std::string_view Campo, bool ComSinal = false);
    void AddParamBool(const std::string& ParamName, bool ABool);        // "t" / "f"
    // #hh:nn:ss# for Tipo 'H' or 'T', else #dd/mm/yyyy#.
    void AddParamDateTime(const std::string& ParamName, TDateTime ADateTime, char Tipo = 'D');

    std::string Comando() const;  // the whole frame

private:
    std::string fsNomeComando;
    std::vector<std::string> fsParams;
    uint8_t fsCont = 0;
    int fsTimeOut = 0;
};

class TDAZaECFFiscNETResposta {
public:
    const std::string& Resposta() const { return fsResposta; }
    // Parses the reply; a counter or a return code that is not a number raises EDAZaECFErro
    // ("Num.Identificação inválido", "Cod.Retorno inválido").
    void SetResposta(const std::string& resposta);
    int Cont() const { return fsCont; }
    int CodRetorno() const { return fsCodRetorno; }
    int Tamanho() const { return fsTamanho; }
    const std::vector<std::string>& Params() const { return fsParams; }
    // The value of `nome` (empty when the reply has none).
    std::string Valor(const std::string& nome) const;

private:
    std::string fsResposta;
    int fsCont = 0;
    int fsCodRetorno = 0;
    int fsTamanho = 0;
    std::vector<std::string> fsParams;
};

class TDAZaECFFiscNET : public TDAZaECFClass {
public:
    explicit TDAZaECFFiscNET(TDAZaECFDono* AOwner);
    ~TDAZaECFFiscNET() override;

    TDAZaECFFiscNETComando& FiscNETComando() { return fsFiscNETComando; }
    TDAZaECFFiscNETResposta& FiscNETResposta() { return fsFiscNETResposta; }
    const std::string& MarcaECF() const { return fsMarcaECF; }  // trimmed, lower case

    // ---- registers ----
    int LeInteiro(const std::string& nome);
    double LeMoeda(const std::string& nome);
    std::string LeTexto(const std::string& nome);

    // ---- protocol, state, activation ----
    std::string EnviaComando_ECF(const std::string& cmd) override;
    bool VerificaFimLeitura(std::string& Retorno, TDateTime& TempoLimite) override;
    void Ativar() override;
    TDAZaECFEstado Estado() override;
    bool GavetaAberta() override;
    bool PoucoPapel() override;
    bool HorarioVerao() override;
    bool Arredonda() override;
    bool ChequePronto() override;
    bool ParamDescontoISSQN() override;

    // ---- information ----
    std::string NumVersao() override;
    std::string NumSerie() override;
    std::string NumSerieMFD() override;
    std::string SubModeloECF() override;
    TDateTime DataHora() override;
    std::string NumCupom() override;
    std::string NumCCF() override;
    std::string NumReducoesZRestantes() override;
    std::string NumCRO() override;
    std::string NumGRG() override;
    std::string NumGNF() override;
    std::string NumCDC() override;
    std::string NumCFC() override;
    std::string NumCRZ() override;
    std::string NumCOOInicial() override;
    std::string NumLoja() override;
    std::string NumECF() override;
    std::string UsuarioAtual() override;
    int NumUltItem() override;
    TDAZaECFTipoDocumento TipoUltimoDocumento() override;
    double GrandeTotal() override;
    double Subtotal() override;
    double TotalPago() override;
    double VendaBruta() override;
    double TotalAcrescimos() override;
    double TotalCancelamentos() override;
    double TotalDescontos() override;
    double TotalTroco() override;
    double TotalSubstituicaoTributaria() override;
    double TotalNaoTributado() override;
    double TotalIsencao() override;
    double TotalAcrescimosISSQN() override;
    double TotalCancelamentosISSQN() override;
    double TotalDescontosISSQN() override;
    double TotalIsencaoISSQN() override;
    double TotalNaoTributadoISSQN() override;
    double TotalSubstituicaoTributariaISSQN() override;
    double TotalAcrescimosOPNF() override;
    double TotalCancelamentosOPNF() override;
    double TotalDescontosOPNF() override;
    std::string CNPJ() override;
    std::string IE() override;
    std::string IM() override;
    std::string Cliche() override;
    std::string PAF() override;
    TDateTime DataMovimento() override;
    TDateTime DataHoraUltimaReducaoZ() override;
    std::string DadosUltimaReducaoZ() override;

    // ---- coupon ----
    using TDAZaECFClass::AchaICMSAliquota;
    TDAZaECFAliquota* AchaICMSAliquota(std::string& AliquotaICMS) override;
    void AbreCupom() override;
    void VendeItem(const std::string& Codigo, const std::string& Descricao, const std::string& AliquotaECF, double Qtd,
                   double ValorUnitario, double ValorDescontoAcrescimo, const std::string& Unidade,
                   const std::string& TipoDescontoAcrescimo, const std::string& DescontoAcrescimo,
                   int CodDepartamento) override;
    void DescontoAcrescimoItemAnterior(double ValorDescontoAcrescimo, const std::string& DescontoAcrescimo,
                                       const std::string& TipoDescontoAcrescimo, int NumItem) override;
    void CancelaDescontoAcrescimoItem(int NumItem, const std::string& TipoAcrescimoDesconto) override;
    void CancelaItemVendido(int NumItem) override;
    void SubtotalizaCupom(double DescontoAcrescimo, const std::string& MensagemRodape) override;
    void EfetuaPagamento(const std::string& CodFormaPagto, double Valor, const std::string& Observacao,
                         bool ImprimeVinculado, int CodMeioPagamento) override;
    void FechaCupom(const std::string& Observacao, int IndiceBMP) override;
    void CancelaCupom(int NumCOOCancelar) override;

    // ---- non-fiscal vouchers, reports, linked vouchers ----
    void AbreNaoFiscal(const std::string& CPF_CNPJ, const std::string& Nome, const std::string& Endereco) override;
    void RegistraItemNaoFiscal(const std::string& CodCNF, double Valor, const std::string& Obs) override;
    void NaoFiscalCompleto(const std::string& CodCNF, double Valor, const std::string& CodFormaPagto,
                           const std::string& Obs, int IndiceBMP) override;
    int EstornaCCD(bool Todos) override;
    void AbreRelatorioGerencial(int Indice) override;
    void LinhaRelatorioGerencial(const std::string& Linha, int IndiceBMP) override;
    void AbreCupomVinculado(const std::string& COO, const std::string& CodFormaPagto,
                            const std::string& CodComprovanteNaoFiscal, double Valor) override;
    void LinhaCupomVinculado(const std::string& Linha) override;
    void FechaRelatorio() override;

    // ---- readings ----
    void LeituraX() override;
    void LeituraXSerial(std::vector<std::string>& Linhas) override;
    void ReducaoZ(TDateTime DataHora) override;
    void LeituraMemoriaFiscal(int ReducaoInicial, int ReducaoFinal, bool Simplificada) override;
    void LeituraMemoriaFiscal(TDateTime DataInicial, TDateTime DataFinal, bool Simplificada) override;
    void LeituraMemoriaFiscalSerial(int ReducaoInicial, int ReducaoFinal, std::vector<std::string>& Linhas,
                                    bool Simplificada) override;
    void LeituraMemoriaFiscalSerial(TDateTime DataInicial, TDateTime DataFinal, std::vector<std::string>& Linhas,
                                    bool Simplificada) override;
    void LeituraMFDSerial(TDateTime DataInicial, TDateTime DataFinal, std::vector<std::string>& Linhas,
                          TDAZaECFTipoDocumentoSet Documentos) override;
    void LeituraMFDSerial(int COOInicial, int COOFinal, std::vector<std::string>& Linhas,
                          TDAZaECFTipoDocumentoSet Documentos) override;

    // ---- drawer, paper, clock, cheque, recovery ----
    void AbreGaveta() override;
    void PulaLinhas(int NumLinhas) override;
    void CortaPapel(bool CorteParcial) override;
    void MudaHorarioVerao() override;
    void MudaHorarioVerao(bool EHorarioVerao) override;
    void CancelaImpressaoCheque() override;
    void ImprimeCheque(const std::string& Banco, double Valor, const std::string& Favorecido, const std::string& Cidade,
                       TDateTime Data, const std::string& Observacao) override;
    std::string LeituraCMC7() override;
    void CorrigeEstadoErro(bool Reducao) override;
    void IdentificaPAF(const std::string& NomeVersao, const std::string& MD5) override;

    // ---- tables ----
    void CarregaAliquotas() override;
    void LerTotaisAliquota() override;
    void ProgramaAliquota(double Aliquota, char Tipo, const std::string& Posicao) override;
    void CarregaFormasPagamento() override;
    void LerTotaisFormaPagamento() override;
    void ProgramaFormaPagamento(std::string& Descricao, bool PermiteVinculado, const std::string& Posicao) override;
    void CarregaRelatoriosGerenciais() override;
    void LerTotaisRelatoriosGerenciais() override;
    void ProgramaRelatorioGerencial(std::string& Descricao, const std::string& Posicao) override;
    void CarregaComprovantesNaoFiscais() override;
    void LerTotaisComprovanteNaoFiscal() override;
    void ProgramaComprovanteNaoFiscal(std::string& Descricao, const std::string& Tipo,
                                      const std::string& Posicao) override;

    // ---- fiscal-memory files through the maker's library ----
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

    // ---- formatting ----
    std::string TraduzirTag(const std::string& ATag) override;
    std::string TraduzirTagBloco(const std::string& ATag, const std::string& Conteudo) override;

    // The printer's document codes for a set of kinds ("4,5,6"); empty for every document.
    static std::string CodigosTipoDocumento(TDAZaECFTipoDocumentoSet Documentos);
    static TDAZaECFTipoDocumento TipoDocumentoDoCodigo(int codigo);
    // Captured report text without the printer's formatting codes, refitted to its width.
    std::string LimpaTextoRelatorio(const std::string& texto);
    std::string ComandoCodigoBarras(char tipo, const std::string& conteudo);
    static std::string MensagemErroDLL(int codigo);
    // Whether a printer's message carries an error code or name.
    static bool Contem(const std::string& texto, const char* trecho);

private:
    using FuncGera = int (*)(const char*, const char*, const char*, const char*, const char*);
    using FuncSemArgs = int (*)();
    using FuncDownloadMFD = int (*)(const char*, const char*, const char*, const char*, const char*);
    using FuncFormatoDadosMFD = int (*)(const char*, const char*, const char*, const char*, const char*,
                                        const char*, const char*);
    using FuncLeMemoriasBinario = int (*)(const char*, const char*, int);
    using FuncGeraATO17 = int (*)(const char*, const char*, const char*, const char*, char, const char*,
                                  const char*);
    using FuncReadLeMemorias = int (*)(const char*, const char*, const char*, char);

    // Names a command with its time-out; the parameters follow on the returned object.
    TDAZaECFFiscNETComando& Comando(const std::string& nome, int timeOut = 0);
    void Envia();
    std::string Valor(const std::string& nome) const { return fsFiscNETResposta.Valor(nome); }
    std::string LeIndicador(const std::string& nome, const char* valor = "ValorNumericoIndicador");
    std::string LeDataTexto(const std::string& nome);
    std::string LeHoraTexto(const std::string& nome);
    std::string Texto(const std::string& programa) { return CodificarPaginaDeCodigoECF(programa); }
    std::string Reajusta(const std::string& texto, int colunas, int maxLinhas = -1) const;
    void ImprimeTextoEmBlocos(const std::string& Linha);
    void LeImpressao(std::vector<std::string>& Linhas, int esperaMs);
    int AchaBaseTotalDia(const std::string& prefixo);
    bool ModeloListado(const char* lista) const;

    // library group
    enum Grupo { grpG2, grpElgin, grpOutros };
    Grupo GrupoDLL() const;
    void CarregaFuncoesDLL();
    void AbrePortaElgin(const std::string& porta, const std::string& pasta);
    template <class F>
    void ComDriverInativo(F&& passo);
    std::string NumeroUsuario();
    // The binary image of the fiscal memory (`memoriaFiscal`) or of the journal, copied to NomeArquivo.
    void ArquivoBinario(bool memoriaFiscal, const std::string& NomeArquivo, const std::string& ini,
                        const std::string& fim);

    TDAZaECFFiscNETComando fsFiscNETComando;
    TDAZaECFFiscNETResposta fsFiscNETResposta;
    std::string fsNumVersao, fsNumECF, fsNumLoja, fsPAF, fsMarcaECF, fsModeloECF, fsComandoVendeItem;
    int fsArredonda = -1;
    bool fsEmPagamento = false;
    int fsBaseTotalDiaMeioPagamento = 99, fsBaseTotalDiaNaoFiscal = 99;
    std::vector<std::string> fsComandosImpressao;

    TDAZaECFBiblioteca fsDLLG2, fsDLLElgin, fsDLLLeitura, fsDLLATO17;
    FuncGera xGera_PAF = nullptr, xGera_AtoCotepe1704_Periodo_MFD = nullptr, xGera_AtoCotepe1704_Periodo_MF = nullptr;
    FuncReadLeMemorias xDLLReadLeMemorias = nullptr;
    FuncGeraATO17 xDLLATO17GeraArquivo = nullptr;
    FuncSemArgs xElgin_AbrePortaSerial = nullptr, XElgin_FechaPortaSerial = nullptr;
    FuncDownloadMFD xElgin_DownloadMFD = nullptr;
    FuncFormatoDadosMFD xElgin_FormatoDadosMFD = nullptr;
    FuncLeMemoriasBinario xElgin_LeMemoriasBinario = nullptr;
    FuncGeraATO17 xElgin_GeraArquivoATO17Binario = nullptr;
};

// Puts the FiscNET driver in the fiscal printers' model table (ecfFiscNET).
void RegistraDriverFiscNET();

}  // namespace vantre
