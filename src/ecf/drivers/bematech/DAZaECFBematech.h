#pragma once
// TDAZaECFBematech: the driver of the Bematech fiscal printers, in their two protocols: the newer
// one (commands prefixed with FS 1Ch, replies carrying a 16-bit error number ST3) and the older
// one (prefix ESC 1Bh, errors only as the bits of ST1 and ST2). Activation tells them apart and
// reads which generation the printer is (thermal with a detail memory, MFD, or not).
//
// A frame: STX, the length of the prefixed command plus 2 (low byte first), the command, and the
// 16-bit sum of the command's bytes (low byte first). The printer acknowledges with 06h or FFh
// (15h: not understood), then answers BytesResp data bytes and its status bytes; a reply of any
// length (BytesResp negative) carries the status first and ends with ETX.
// Most counters, totals and tables come from the printer's information registers ("#" + the
// register's number), whose length and form (packed BCD or raw bytes) are in the driver's table.
// The fiscal-memory and journal files are made by the maker's library "Bemafi32", to which the
// driver lends the serial port for the time of each call.
//
// Texts handed to the operations are the printer's 8-bit text (code page 850), as the component
// passes them.

#include <string>
#include <vector>

#include "ecf/DAZaCHQModelos.h"
#include "ecf/DAZaECFClass.h"
#include "ecf/DAZaECFKit.h"

namespace vantre {

// The print tags as Bematech control codes (the ESC/ECF driver of a Bematech printer uses them
// too): the style tags, and a barcode block over the driver's barcode settings; `RegrasBematech`
// adds the Bematech driver's own Code 39 and Codabar rules (firmware check, "*" delimiters).
std::string TraduzirTagBematech(const std::string& ATag);
std::string TraduzirTagBlocoBematech(const std::string& ATag, const std::string& Conteudo, TDAZaECFClass& ECF,
                                     bool RegrasBematech);

// The business whose data go into the SINTEGRA and SPED files.
using TDAZaECFBematechEstabelecimento = TDAZaECFEstabelecimento;

class TDAZaECFBematech : public TDAZaECFClass {
public:
    explicit TDAZaECFBematech(TDAZaECFDono* AOwner);
    ~TDAZaECFBematech() override;

    // ---- published ----
    int ACK() const { return fsACK; }
    int ST1() const { return fsST1; }
    int ST2() const { return fsST2; }
    int ST3() const { return fsST3; }
    int BytesResp() const { return fsBytesResp; }
    void SetBytesResp(int v) { fsBytesResp = v; }
    std::string Prop();
    void SetProp(const std::string& v) { fsProp = v; }
    TDAZaCHQModelos& ModelosCheque() { return fsModelosCheque; }
    // True on the FS protocol (set by Ativar).
    bool ProtocoloFS() const { return fs25MFD; }
    // The two keys (256 hexadecimal digits each) the library signs the MFD files with: the
    // modulus and the private exponent of the program's 1024-bit RSA signature key. Without keys
    // set here, each file asks the component for its signature key (OnPAFGetKeyRSA) and takes
    // them from it, wiping them after the call.
    void SetChavesMFD(const std::string& Primeira, const std::string& Segunda);
    // The business of the SINTEGRA and SPED files; without one set here, the component's.
    void SetEstabelecimento(const TDAZaECFBematechEstabelecimento& e) { fsEstabelecimento = e; }

    // ---- transport and activation ----
    std::string EnviaComando_ECF(const std::string& cmd) override;
    bool VerificaFimLeitura(std::string& Retorno, TDateTime& TempoLimite) override;
    bool VerificaFimImpressao(TDateTime& TempoLimite) override;
    void Ativar() override;
    std::string RetornaInfoECF(const std::string& Registrador) override;
    std::string NumVersao() override;
    std::string SubModeloECF() override;

    // ---- state ----
    TDAZaECFEstado Estado() override;
    bool GavetaAberta() override;
    bool PoucoPapel() override;
    bool HorarioVerao() override;
    bool Arredonda() override;
    bool ChequePronto() override;

    // ---- identification, counters, dates, totals ----
    std::string NumSerie() override;
    std::string NumSerieMFD() override;
    std::string NumECF() override;
    std::string NumLoja() override;
    std::string NumCRO() override;
    std::string NumCupom() override;
    std::string NumCRZ() override;
    std::string NumGNF() override;
    std::string NumGNFC() override;
    std::string NumCFC() override;
    std::string NumCFD() override;
    std::string NumNCN() override;
    std::string NumCCF() override;
    std::string NumCDC() override;
    std::string NumGRG() override;
    std::string NumCCDC() override;
    int NumUltItem() override;
    std::string NumReducoesZRestantes() override;
    std::string NumCOOInicial() override;
    std::string CNPJ() override;
    std::string IE() override;
    std::string IM() override;
    std::string Cliche() override;
    std::string UsuarioAtual() override;
    TDateTime DataHora() override;
    TDateTime DataMovimento() override;
    TDateTime DataHoraUltimaReducaoZ() override;
    TDateTime DataHoraSB() override;
    bool ParamDescontoISSQN() override;
    std::string PAF() override { return fsPAF; }
    double GrandeTotal() override;
    double VendaBruta() override;
    double TotalCancelamentos() override;
    double TotalDescontos() override;
    double TotalAcrescimos() override;
    double TotalTroco() override;
    double TotalPago() override;
    double Subtotal() override;
    double TotalIsencao() override;
    double TotalNaoTributado() override;
    double TotalSubstituicaoTributaria() override;
    double TotalIsencaoISSQN() override;
    double TotalNaoTributadoISSQN() override;
    double TotalSubstituicaoTributariaISSQN() override;
    double TotalDescontosISSQN() override;
    double TotalAcrescimosISSQN() override;
    double TotalCancelamentosISSQN() override;
    double TotalDescontosOPNF() override;
    double TotalAcrescimosOPNF() override;
    double TotalCancelamentosOPNF() override;
    std::string DadosUltimaReducaoZ() override;

    // ---- tables ----
    using TDAZaECFClass::AchaICMSAliquota;
    void CarregaAliquotas() override;
    void LerTotaisAliquota() override;
    void ProgramaAliquota(double Aliquota, char Tipo, const std::string& Posicao) override;
    TDAZaECFAliquota* AchaICMSAliquota(std::string& AliquotaICMS) override;
    void CarregaFormasPagamento() override;
    void LerTotaisFormaPagamento() override;
    TDAZaECFFormaPagamento* AchaFPGDescricao(const std::string& Descricao, bool BuscaExata, bool IgnorarCase,
                                             bool IgnorarAcentos) override;
    void ProgramaFormaPagamento(std::string& Descricao, bool PermiteVinculado, const std::string& Posicao) override;
    void CarregaRelatoriosGerenciais() override;
    void LerTotaisRelatoriosGerenciais() override;
    void ProgramaRelatorioGerencial(std::string& Descricao, const std::string& Posicao) override;
    void CarregaComprovantesNaoFiscais() override;
    void LerTotaisComprovanteNaoFiscal() override;
    void ProgramaComprovanteNaoFiscal(std::string& Descricao, const std::string& Tipo,
                                      const std::string& Posicao) override;

    // ---- coupon ----
    void AbreCupom() override;
    void AbreBilhetePassagem(const std::string& Origem, const std::string& Destino, const std::string& Linha,
                             const std::string& Agencia, TDateTime DataHora, const std::string& Poltrona,
                             const std::string& Plataforma, TDAZaECFTipoBilhete Tipo, const std::string& UFDestino,
                             const std::string& PassageiroRG, const std::string& PassageiroNome,
                             const std::string& PassageiroEnd) override;
    void VendeItem(const std::string& Codigo, const std::string& Descricao, const std::string& AliquotaECF, double Qtd,
                   double ValorUnitario, double ValorDescontoAcrescimo, const std::string& Unidade,
                   const std::string& TipoDescontoAcrescimo, const std::string& DescontoAcrescimo,
                   int CodDepartamento) override;
    void VendeItemEx(const TDAZaECFItemEx& Item) override;
    void DescontoAcrescimoItemAnterior(double ValorDescontoAcrescimo, const std::string& DescontoAcrescimo,
                                       const std::string& TipoDescontoAcrescimo, int NumItem) override;
    void CancelaDescontoAcrescimoItem(int NumItem, const std::string& TipoAcrescimoDesconto) override;
    void SubtotalizaCupom(double DescontoAcrescimo, const std::string& MensagemRodape) override;
    void EfetuaPagamento(const std::string& CodFormaPagto, double Valor, const std::string& Observacao,
                         bool ImprimeVinculado, int CodMeioPagamento) override;
    void FechaCupom(const std::string& Observacao, int IndiceBMP) override;
    void CancelaCupom(int NumCOOCancelar) override;
    void CancelaItemVendido(int NumItem) override;

    // ---- non-fiscal receipt ----
    void AbreNaoFiscal(const std::string& CPF_CNPJ, const std::string& Nome, const std::string& Endereco) override;
    void RegistraItemNaoFiscal(const std::string& CodCNF, double Valor, const std::string& Obs) override;
    void SubtotalizaNaoFiscal(double DescontoAcrescimo, const std::string& MensagemRodape) override;
    void EfetuaPagamentoNaoFiscal(const std::string& CodFormaPagto, double Valor, const std::string& Observacao,
                                  bool ImprimeVinculado) override;
    void FechaNaoFiscal(const std::string& Observacao, int IndiceBMP) override;
    void CancelaNaoFiscal() override;
    void NaoFiscalCompleto(const std::string& CodCNF, double Valor, const std::string& CodFormaPagto,
                           const std::string& Obs, int IndiceBMP) override;

    // ---- reports, readings, printer functions ----
    void AbreRelatorioGerencial(int Indice) override;
    void LinhaRelatorioGerencial(const std::string& Linha, int IndiceBMP) override;
    void AbreCupomVinculado(const std::string& COO, const std::string& CodFormaPagto,
                            const std::string& CodComprovanteNaoFiscal, double Valor) override;
    void LinhaCupomVinculado(const std::string& Linha) override;
    void FechaRelatorio() override;
    void LeituraX() override;
    void LeituraXSerial(std::vector<std::string>& Linhas) override;
    void ReducaoZ(TDateTime DataHora) override;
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
    void AbreGaveta() override;
    void MudaHorarioVerao() override;
    void MudaHorarioVerao(bool EHorarioVerao) override;
    void MudaArredondamento(bool Arredondar) override;
    void CortaPapel(bool CorteParcial) override;
    void ImprimeCheque(const std::string& Banco, double Valor, const std::string& Favorecido,
                       const std::string& Cidade, TDateTime Data, const std::string& Observacao) override;
    void CancelaImpressaoCheque() override;
    void ImpactoAgulhas(int NivelForca) override;
    void IdentificaPAF(const std::string& NomeVersao, const std::string& MD5) override;
    void CorrigeEstadoErro(bool Reducao) override;
    // The printer's bytes of a formatting tag, and a barcode block. Also used by the ESC/ECF
    // driver, which asks without the "*" rules of Code 39 and Codabar (`RegrasBematech` false).
    std::string TraduzirTag(const std::string& ATag) override;
    std::string TraduzirTagBloco(const std::string& ATag, const std::string& Conteudo) override;
    std::string TraduzirTagBloco(const std::string& ATag, const std::string& Conteudo, bool RegrasBematech);

    // ---- files through the maker's library ----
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

    // The texts of the status bits and of the error numbers (data of the protocol).
    static const char* MensagemST1(int bit);
    static const char* MensagemST2(int bit);
    static const char* MensagemST3(int numero);  // empty above 218
    // "Cod.: " + the code, + " - " + the library's message when the code has one.
    static std::string MensagemErroBiblioteca(int codigo);
    // The command frame of a prefixed command text.
    static std::string MontaQuadro(const std::string& comandoComPrefixo);

private:
    // A line of the log, written in the log's code page.
    void Loga(const std::string& texto);
    std::string Prefixa(const std::string& cmd) const;
    std::string LeRegistrador(int numero, int lTimeOut = 0);
    std::string SemRetentar(const std::function<std::string()>& le);
    std::string ContadorMFD(const char* Registrador);
    std::string TotalizadoresParciais();
    double Parcial(int posicao);
    void EsvaziaParciais() { fsTotalizadoresParciais.clear(); }
    std::string ComandoLinhas(const std::string& cmd, int lTimeOut, std::vector<std::string>& Linhas);
    void ImprimeBlocos(const std::string& Linha, const std::string& Prefixo, bool Relatorio);
    void VendeItemForma1(const std::string& Codigo, const std::string& Descricao, const std::string& AliquotaECF,
                         double Qtd, double ValorUnitario, double ValorDescontoAcrescimo, const std::string& Unidade,
                         const std::string& TipoDescontoAcrescimo, const std::string& DescontoAcrescimo);

    // files
    struct Biblioteca;
    void ExigeArquivo(const std::string& NomeArquivo);
    void OperacaoArquivo(const std::string& NomeArquivo, const std::string& Destino,
                         const std::function<void()>& chamadas);
    void EntregaPorta(const std::string& Destino);
    void RetomaPorta(bool Reativar);
    void GravaConfiguracao(const std::string& Arquivo, const std::string& Destino);
    void CarregaBiblioteca();
    std::string ArquivoConfiguracao() const;
    void ConfereResultado(int resultado, const std::string& cabecalho, const std::string& sufixo = "");
    void ConfereArquivo(const std::string& NomeArquivo, const std::string& cabecalho);
    // The keys of a file call (set, or from the component's signature key); wiped by its destructor.
    struct ChavesMFD;
    TDAZaECFBematechEstabelecimento EstabelecimentoEmUso();

    int fsACK = 0, fsST1 = 0, fsST2 = 0, fsST3 = 0;
    bool fs25MFD = true;
    int fsBytesResp = 0;
    int fsFalhasFimImpressao = 0;
    std::string fsProp;
    std::string fsNumVersao, fsNumECF, fsNumLoja, fsNumCRO, fsSubModeloECF, fsNumCOOInicial;
    char fsArredonda = ' ';
    std::string fsTotalizadoresParciais;  // the BCD digits of the partial totals
    double fsTotalPago = 0;
    std::string fsPAF;
    std::string fsNFCodCNF, fsNFCodFPG;
    double fsNFValor = 0;
    TDAZaCHQModelos fsModelosCheque;
    std::string fsChave1, fsChave2;
    TDAZaECFBematechEstabelecimento fsEstabelecimento;
    std::unique_ptr<Biblioteca> fsBiblioteca;
};

// Puts the Bematech driver in the fiscal printers' model table (ecfBematech).
void RegistraDriverBematech();

}  // namespace vantre
