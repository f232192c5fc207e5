#pragma once
// TDAZaECFEpson: the driver of the Epson fiscal printers, over a serial port (framed commands,
// an acknowledgement byte, a framed reply) or over the maker's library InterfaceEpson.so when the
// device's port is named "DLL...". Every command is built in one TDAZaECFEpsonComando and every
// reply taken apart by one TDAZaECFEpsonResposta; both live in the driver.
//
// Frames: STX, sequence (81h..FFh), command (2 bytes), FS, extension (2 bytes), FS + parameter
// for each parameter, ETX, and the byte sum of all that in upper-case hexadecimal (at least four
// digits). The bytes 02h, 03h and 1Ah..1Fh inside are preceded by ESC. A reply: STX, sequence,
// printer status, fiscal status, an unread field, the return code, the data fields, ETX, sum.
//
// The unit functions below are shared with the ESC/ECF driver: keep them stable.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ecf/DAZaECFClass.h"
#include "ecf/DAZaECFKit.h"

namespace vantre {

class TDAZaECFEpson;

// Byte stuffing of a frame's contents and its inverse; the sum of a frame.
std::string EscapaTextoEpson(const std::string& bytes);
std::string RemoveEscapeEpson(const std::string& bytes);
std::string ChecksumEpson(const std::string& bytes);
// The Portuguese text of a return code (group, code); empty for success and for a code that the
// printer's table does not list.
std::string DescricaoErroEpson(uint8_t grupo, uint8_t codigo);
// The print tags: "<n>", "<e>", "<s>" and their closings switch bold, expanded and underline
// (three switches kept for the whole program); barcode blocks and "<qrcode>".
std::string TraduzTagAtributoEpson(const std::string& ATag, TDAZaECFClass* driver);
std::string TraduzTagBlocoEpson(const std::string& ATag, const std::string& Conteudo, TDAZaECFClass* driver);
std::string ComandoQRCodeEpson(const std::string& Conteudo);
// Switches the three attribute switches off (a program starts with them off).
void ZeraAtributosEpson();
// Puts the Epson driver in the component's model table (ecfEpson).
void RegistraDriverEpson();

class TDAZaECFEpsonComando {
public:
    TDAZaECFEpsonComando() = default;

    // Advances the sequence, then takes a command of 4 hexadecimal digits (or 2 raw bytes);
    // clears the parameters, the extension and the time-out.
    void SetComando(const std::string& valor);
    void SetExtensao(const std::string& valor);
    int TimeOut() const { return fsTimeOut; }
    void SetTimeOut(int segundos) { fsTimeOut = segundos; }
    uint8_t Seq() const { return fsSeq; }
    const std::vector<std::string>& Params() const { return fsParams; }
    // The command as four hexadecimal digits ("0A01"), for messages.
    std::string ComandoHex() const;

    void AddParamString(const std::string& AString);
    void AddParamInteger(int AInteger);
    // An amount x 10^CasasDecimais as a 32-bit integer; one that does not fit, or is negative or
    // not a number, is refused naming `Campo` (DAZaECFKit.h).
    void AddParamDouble(double ADouble, int CasasDecimais, std::string_view Campo);
    void AddParamBool(bool ABool);
    void AddParamDateTime(TDateTime ADateTime, char Tipo = 'D');

    std::string FrameEnvio() const;
    std::string FrameEnvioDLL() const;

private:
    std::string fsComando;
    std::string fsExtensao = std::string(2, '\0');
    std::vector<std::string> fsParams;
    uint8_t fsSeq = 0x81;
    int fsTimeOut = 0;
};

class TDAZaECFEpsonResposta {
public:
    explicit TDAZaECFEpsonResposta(TDAZaECFEpson* owner) : fsOwner(owner) {}

    // Parses a reply (a serial frame, or the library's "head|:|fields"); a malformed frame raises
    // EDAZaECFErro and keeps what was parsed before.
    void SetResposta(const std::string& valor);
    const std::string& Resposta() const { return fsResposta; }
    uint8_t Seq() const { return fsSeq; }
    int StatusPrinter() const { return fsStatusPrinter; }
    int StatusFiscal() const { return fsStatusFiscal; }
    const std::string& Retorno() const { return fsRetorno; }
    const std::vector<std::string>& Params() const { return fsParams; }
    const std::string& ChkSum() const { return fsChkSum; }
    std::string DescRetorno() const;

private:
    void LeRespostaDLL();
    void LeRespostaSerial();

    TDAZaECFEpson* fsOwner;
    std::string fsResposta;
    uint8_t fsSeq = 0;
    int fsStatusPrinter = 0;
    int fsStatusFiscal = 0;
    std::string fsRetorno;
    std::vector<std::string> fsParams;
    std::string fsChkSum;
};

// The print positions of a cheque, 45 characters: tox toy citx city (3 each), daof moof yoff
// (2 each), addx addy valx valy fexx fexy sex sey (3 each).
class TPosicaoCheque {
public:
    std::string Posicao = std::string(45, ' ');
    std::string Campo(const char* nome) const;
    std::string getEE18() const;
    std::string getEE1A() const;
};

class TDAZaECFEpson : public TDAZaECFClass {
public:
    explicit TDAZaECFEpson(TDAZaECFDono* AOwner);
    ~TDAZaECFEpson() override;

    TDAZaECFEpsonComando& EpsonComando() { return *fsEpsonComando; }
    TDAZaECFEpsonResposta& EpsonResposta() { return *fsEpsonResposta; }
    bool VerificaChecksum() const { return fsVerificaChecksum; }
    void SetVerificaChecksum(bool v) { fsVerificaChecksum = v; }
    const std::string& ArquivoPosCheque() const { return fsArquivoPosCheque; }
    void SetArquivoPosCheque(const std::string& v) { fsArquivoPosCheque = v; }
    bool UsarDLL() const { return fsUsarDLL; }
    bool ImprimeChequeDisponivel() const { return fsImprimeCheque; }
    bool LeituraCMC7Disponivel() const { return fsLeituraCMC7; }
    // Longest wait of the cheque, CMC7 and operator loops, in milliseconds.
    int LimiteEsperaMs() const { return fsLimiteEsperaMs; }
    void SetLimiteEsperaMs(int ms) { fsLimiteEsperaMs = ms; }

    // ---- exchange ----
    std::string EnviaComando_ECF(const std::string& cmd) override;
    bool VerificaFimLeitura(std::string& Retorno, TDateTime& TempoLimite) override;
    void Ativar() override;
    void Desativar() override;
    void LimpaCache(bool TodasRespostas);
    std::string GetRet0906();
    std::string GetRet0907();
    std::string GetRet080A();
    void CarregaFuncoesDLL();
    void AbrePortaDLL();
    void FechaPortaDLL(bool Reativar);

    // ---- state, counters, tables ----
    TDateTime DataHora() override;
    std::string NumCupom() override;
    std::string NumECF() override;
    std::string NumLoja() override;
    std::string NumSerie() override;
    std::string NumSerieMFD() override;
    std::string NumVersao() override;
    double Subtotal() override;
    double TotalPago() override;
    std::string NumReducoesZRestantes() override;
    std::string CNPJ() override;
    std::string IE() override;
    std::string IM() override;
    std::string Cliche() override;
    std::string UsuarioAtual() override;
    TDateTime DataHoraSB() override;
    std::string SubModeloECF() override;
    std::string PAF() override;
    TDateTime DataMovimento() override;
    TDateTime DataHoraUltimaReducaoZ() override;
    double GrandeTotal() override;
    std::string NumCRO() override;
    std::string NumCCF() override;
    std::string NumGNF() override;
    std::string NumGRG() override;
    std::string NumCDC() override;
    std::string NumCFC() override;
    std::string NumGNFC() override;
    std::string NumCRZ() override;
    std::string NumCFD() override;
    std::string NumNCN() override;
    double VendaBruta() override;
    double TotalTroco() override;
    double TotalAcrescimos() override;
    double TotalCancelamentos() override;
    double TotalDescontos() override;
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
    std::string NumCOOInicial() override;
    int NumUltItem() override;
    std::string DadosUltimaReducaoZ() override;
    TDAZaECFEstado Estado() override;
    bool GavetaAberta() override;
    bool PoucoPapel() override;
    bool HorarioVerao() override;
    bool ChequePronto() override;
    bool ParamDescontoISSQN() override;
    TDAZaECFTipoDocumento TipoUltimoDocumento() override;

    using TDAZaECFClass::AchaICMSAliquota;
    void CarregaAliquotas() override;
    void LerTotaisAliquota() override;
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

    // ---- documents and printer functions ----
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
    void AbreNaoFiscal(const std::string& CPF_CNPJ, const std::string& Nome, const std::string& Endereco) override;
    void RegistraItemNaoFiscal(const std::string& CodCNF, double Valor, const std::string& Obs) override;
    void CancelaItemNaoFiscal(int AItem) override;
    void SubtotalizaNaoFiscal(double DescontoAcrescimo, const std::string& MensagemRodape) override;
    void EfetuaPagamentoNaoFiscal(const std::string& CodFormaPagto, double Valor, const std::string& Observacao,
                                  bool ImprimeVinculado) override;
    void FechaNaoFiscal(const std::string& Observacao, int IndiceBMP) override;
    void CancelaNaoFiscal() override;
    void NaoFiscalCompleto(const std::string& CodCNF, double Valor, const std::string& CodFormaPagto,
                           const std::string& Obs, int IndiceBMP) override;
    void Suprimento(double Valor, const std::string& Obs, const std::string& DescricaoCNF,
                    const std::string& DescricaoFPG, int IndiceBMP) override;
    int EstornaCCD(bool Todos) override;
    void AbreRelatorioGerencial(int Indice) override;
    void LinhaRelatorioGerencial(const std::string& Linha, int IndiceBMP) override;
    void AbreCupomVinculado(const std::string& COO, const std::string& CodFormaPagto,
                            const std::string& CodComprovanteNaoFiscal, double Valor) override;
    void LinhaCupomVinculado(const std::string& Linha) override;
    void FechaRelatorio() override;
    void LeituraX() override;
    void ReducaoZ(TDateTime DataHora) override;
    void PulaLinhas(int NumLinhas) override;
    void CortaPapel(bool CorteParcial) override;
    void AbreGaveta() override;
    void MudaHorarioVerao() override;
    void MudaHorarioVerao(bool EHorarioVerao) override;
    void CorrigeEstadoErro(bool Reducao) override;
    void IdentificaOperador(const std::string& Nome) override;
    void IdentificaPAF(const std::string& NomeVersao, const std::string& MD5) override;
    void EnviaPAF();

    // ---- readings and the library's files ----
    using TDAZaECFClass::EspelhoMFD_DLL;
    using TDAZaECFClass::ArquivoMFD_DLL;
    void LeituraMemoriaFiscal(TDateTime DataInicial, TDateTime DataFinal, bool Simplificada) override;
    void LeituraMemoriaFiscal(int ReducaoInicial, int ReducaoFinal, bool Simplificada) override;
    void LeituraMemoriaFiscalSerial(TDateTime DataInicial, TDateTime DataFinal, std::vector<std::string>& Linhas,
                                    bool Simplificada) override;
    void LeituraMemoriaFiscalSerial(int ReducaoInicial, int ReducaoFinal, std::vector<std::string>& Linhas,
                                    bool Simplificada) override;
    void LeituraXSerial(std::vector<std::string>& Linhas) override;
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
    static int DocumentosDLL(TDAZaECFTipoDocumentoSet Documentos);
    static int TipoArquivoDLL(TDAZaECFFinalizaArqMFD Finalidade);
    static int OpcoesArquivoDLL(TDAZaECFFinalizaArqMFD Finalidade);
    static std::string AjustaCaminhoDLL(const std::string& Caminho);

    // ---- cheque, CMC7, tags ----
    void ImprimeCheque(const std::string& Banco, double Valor, const std::string& Favorecido,
                       const std::string& Cidade, TDateTime Data, const std::string& Observacao) override;
    void CancelaImpressaoCheque() override;
    std::string LeituraCMC7() override;
    std::string TraduzirTag(const std::string& ATag) override;
    std::string TraduzirTagBloco(const std::string& ATag, const std::string& Conteudo) override;
    // The positions of the bank's cheque, from ArquivoPosCheque or the built-in default.
    TPosicaoCheque PosicaoChequeBanco(const std::string& Banco) const;

private:
    struct FuncoesDLL;
    FuncoesDLL& DLL();  // the library, loaded on first use

    void InicializaEpson();
    void PreparaComando(const std::string& cmd);
    // The command built in EpsonComando, sent through the base (its log, time-outs and checks).
    void Envia();
    // The command of `codigo`, with `extensao` when given, then sent.
    void Comando(const std::string& codigo, const std::string& extensao = "");
    // Field n of the last reply (EDAZaECFErro naming the command when the reply is short).
    const std::string& Campo(size_t n) const;
    const std::string& CampoCache(std::string& cache, const char* codigo, size_t n);
    double CampoValorCache(size_t n);
    TDateTime DataHoraCampos(size_t data, size_t hora) const;
    void LeIdentificacao();
    void LeNumSerie();
    void EnviaConsumidor(const std::string& extensao);
    void EnviaRodape(const std::string& Observacao);
    void EnviaPagamento(const char* comando, const std::string& CodFormaPagto, double Valor,
                        const std::string& Observacao);
    void ReducaoZ(TDateTime DataHora, int recuperacoes);
    void CancelaCupomTentativa(bool estornou);
    void LeituraSerial(const std::string& codigo, const std::string& extPrimeiro, const std::string& extProximo,
                       size_t primeiroCampo, bool flagNoUltimo, std::vector<std::string>& Linhas,
                       const std::function<void()>& params);
    void ArquivoTextoDLL(const std::string& inicio, const std::string& fim, int tipoFaixa, int mascara,
                         int tipoArquivo, int opcoes, const std::string& NomeArquivo, bool espelho, bool porData);
    void ChamadaBinariaDLL(const std::string& nome, const std::function<int()>& chamada);
    bool StatusBit(int palavra, int bit) const { return (palavra >> bit) & 1; }

    bool fsUsarDLL = false;
    bool fsTentaDetectarVelocidade = true;
    std::string fsNumVersao;
    bool fsIsFBIII = false;
    std::string fsNumECF, fsNumLoja, fsCNPJ, fsIE, fsIM;
    std::string fsCliche;
    std::string fsUsuarioAtual;
    std::string fsSubModeloECF;
    std::string fsRet0906, fsRet0907, fsRet080A;
    int fsBytesIn = 0;
    uint8_t fsByteACK = 0;
    int fsRespostasRecusadas = 0;
    std::string fsComandoDaResposta;  // the command whose reply EpsonResposta holds, for messages
    std::unique_ptr<TDAZaECFEpsonComando> fsEpsonComando;
    std::unique_ptr<TDAZaECFEpsonResposta> fsEpsonResposta;
    bool fsImprimeCheque = false;
    bool fsLeituraCMC7 = false;
    bool fsVerificaChecksum = true;
    std::string fsPAF1, fsPAF2;
    bool fsEmPagamento = false;
    std::string fsArquivoPosCheque = "poscheque.dat";
    double fsTotalPago = 0;
    int fsLimiteEsperaMs = 120000;
    std::unique_ptr<FuncoesDLL> fsDLL;
};

}  // namespace vantre
