#pragma once
// TDAZaECFDaruma: the driver of the Daruma fiscal printers. Three command sets share it, chosen at
// activation: the MFD family (the printers that answer the model register: FS commands, 1Ch +
// letter + code byte, read back through numbered registers), the FS2000 (ESC commands) and the
// FS345 family (FS-345, FS-315 and older versions: ESC commands of their own numbering). Every
// operation takes its command for the family from one table (TDAZaECFDarumaKit).
//
// Frames: an FS command carries the XOR of its bytes (and a NUL after a check byte of 1Bh-1Dh),
// GS 06h its XOR, anything else a CR. A reply starts at the last colon of the first run of colons
// and ends at the last CR (long serial readings end with FFh CR). Error, extended error and notice
// codes are read from the reply by family; busy codes are tried again, up to ten attempts.
//
// The unit's plain functions serve the ESC/ECF driver too: DescricaoErroFabricante,
// TraduzirTagDaruma, TraduzirTagBlocoDaruma and MontaCodigoBarras.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ecf/DAZaECFClass.h"
#include "ecf/drivers/daruma/DAZaECFDarumaComandos.h"

namespace vantre {

class TDAZaLibrary;

enum TDAZaModelosDaruma {
    fs315, fs345, fs2000, fs600, fs2100T, fs600USB, fs700L, fs700H, fs700M, fsMACH1, fsMACH2, fsMACH3,
    fsIndefinido
};

// Puts the Daruma driver in the fiscal printers' model table (ecfDaruma).
void RegistraDriverDaruma();

// The maker's text of a return code met over the ESC/ECF protocol ("Erro não catalogado!" for a
// code without one).
std::string DescricaoErroFabricante(uint8_t Codigo);
// The control sequence of a formatting tag ("<n>", "</e>" ...); nothing for any other tag.
std::string TraduzirTagDaruma(const std::string& ATag);
// A barcode tag with its content as the barcode sequence; the content unchanged for any other
// tag. The ESC/ECF driver gets the binary form (fields as bytes, SYN DC2 at the end).
std::string TraduzirTagBlocoDaruma(const std::string& ATag, const std::string& Conteudo, TDAZaECFClass& ECF);
// The barcode sequence of a type code (1 EAN-13 ... 11 Code 11) from the driver's barcode settings.
std::string MontaCodigoBarras(int Tipo, const std::string& Conteudo, TDAZaECFClass& ECF);

class TDAZaECFDaruma : public TDAZaECFClass, protected TDAZaECFDarumaKit {
public:
    explicit TDAZaECFDaruma(TDAZaECFDono* AOwner);
    ~TDAZaECFDaruma() override;

    TDAZaModelosDaruma ModeloDaruma() const { return fsModeloDaruma; }
    TDAZaFamiliaDaruma Familia() const;
    // The codes of the last reply (0: none).
    int Erro() const { return fsErro; }
    int ErroEstendido() const { return fsErroSTD; }
    int CodAviso() const { return fsCodAviso; }

    void ComutaOnLine();
    TDAZaECFComprovantesNaoFiscais& ComprovantesNaoFiscaisVinculado();
    TDAZaECFComprovanteNaoFiscal* AchaCNFVincIndice(const std::string& Indice);
    TDAZaECFComprovanteNaoFiscal* AchaCNFVincDescricao(const std::string& Descricao);
    // The 31-character document selector of the tape readings.
    static std::string MontaDocumentos(TDAZaECFTipoDocumentoSet Documentos);
    // The texts of the extended error codes and of the maker's library return codes.
    static std::string DescricaoErroEstendido(int Codigo);
    static std::string DescricaoRetornoDLL(int Codigo);

    // ---- read accessors ----
    std::string NumVersao() override;
    TDAZaECFEstado Estado() override;
    bool PoucoPapel() override;
    bool GavetaAberta() override;
    bool HorarioVerao() override;
    bool Arredonda() override;
    bool ParamDescontoISSQN() override;
    TDateTime DataHora() override;
    std::string NumCupom() override;
    std::string NumCCF() override;
    std::string NumReducoesZRestantes() override;
    std::string NumGNF() override;
    std::string NumGRG() override;
    std::string NumCDC() override;
    std::string NumCFC() override;
    std::string NumECF() override;
    std::string NumLoja() override;
    std::string NumCRO() override;
    std::string NumCRZ() override;
    std::string NumCOOInicial() override;
    std::string NumSerie() override;
    std::string NumSerieMFD() override;
    int NumUltItem() override;
    double Subtotal() override;
    double TotalPago() override;
    double GrandeTotal() override;
    double VendaBruta() override;
    double TotalAcrescimos() override;
    double TotalCancelamentos() override;
    double TotalDescontos() override;
    double TotalTroco() override;
    double TotalAcrescimosISSQN() override;
    double TotalCancelamentosISSQN() override;
    double TotalDescontosISSQN() override;
    double TotalAcrescimosOPNF() override;
    double TotalCancelamentosOPNF() override;
    double TotalDescontosOPNF() override;
    double TotalIsencao() override;
    double TotalNaoTributado() override;
    double TotalSubstituicaoTributaria() override;
    double TotalIsencaoISSQN() override;
    double TotalNaoTributadoISSQN() override;
    double TotalSubstituicaoTributariaISSQN() override;
    double TotalNaoFiscal() override;
    std::string CNPJ() override;
    std::string IE() override;
    std::string IM() override;
    std::string Cliche() override;
    std::string UsuarioAtual() override;
    TDateTime DataHoraSB() override;
    std::string SubModeloECF() override;
    TDateTime DataMovimento() override;
    TDateTime DataHoraUltimaReducaoZ() override;
    std::string PAF() override;
    std::string DadosReducaoZ() override;

    // ---- write accessors: the printer sets the decimals, a value written here is ignored ----
    void SetDecimaisPreco(int AValue) override;
    void SetDecimaisQtd(int AValue) override;

    // ---- transport ----
    std::string EnviaComando_ECF(const std::string& cmd) override;
    bool VerificaFimLeitura(std::string& Retorno, TDateTime& TempoLimite) override;
    bool VerificaFimImpressao(TDateTime& TempoLimite) override;
    std::string RetornaInfoECF(const std::string& Registrador) override;

    void Ativar() override;

    // ---- tables ----
    void CarregaAliquotas() override;
    void LerTotaisAliquota() override;
    using TDAZaECFClass::AchaICMSAliquota;
    TDAZaECFAliquota* AchaICMSAliquota(std::string& AliquotaICMS) override;
    void ProgramaAliquota(double Aliquota, char Tipo, const std::string& Posicao) override;
    void CarregaTotalizadoresNaoTributados() override;
    void LerTotaisTotalizadoresNaoTributados() override;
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

    // ---- coupon ----
    void AbreCupom() override;
    void VendeItem(const std::string& Codigo, const std::string& Descricao, const std::string& AliquotaECF, double Qtd,
                   double ValorUnitario, double ValorDescontoAcrescimo, const std::string& Unidade,
                   const std::string& TipoDescontoAcrescimo, const std::string& DescontoAcrescimo,
                   int CodDepartamento) override;
    void DescontoAcrescimoItemAnterior(double ValorDescontoAcrescimo, const std::string& DescontoAcrescimo,
                                       const std::string& TipoDescontoAcrescimo, int NumItem) override;
    void CancelaItemVendido(int NumItem) override;
    void CancelaItemVendidoParcial(int NumItem, double Quantidade) override;
    void CancelaDescontoAcrescimoItem(int NumItem, const std::string& TipoAcrescimoDesconto) override;
    void LegendaInmetroProximoItem() override;
    void SubtotalizaCupom(double DescontoAcrescimo, const std::string& MensagemRodape) override;
    void CancelaDescontoAcrescimoSubTotal(char TipoAcrescimoDesconto) override;
    void EfetuaPagamento(const std::string& CodFormaPagto, double Valor, const std::string& Observacao,
                         bool ImprimeVinculado, int CodMeioPagamento) override;
    void EstornaPagamento(const std::string& CodFormaPagtoEstornar, const std::string& CodFormaPagtoEfetivar,
                          double Valor, const std::string& Observacao) override;
    void FechaCupom(const std::string& Observacao, int IndiceBMP) override;
    void CancelaCupom(int NumCOOCancelar) override;

    // ---- non-fiscal vouchers, reports, linked vouchers ----
    void AbreNaoFiscal(const std::string& CPF_CNPJ, const std::string& Nome, const std::string& Endereco) override;
    void RegistraItemNaoFiscal(const std::string& CodCNF, double Valor, const std::string& Obs) override;
    void SubtotalizaNaoFiscal(double DescontoAcrescimo, const std::string& MensagemRodape) override;
    void EfetuaPagamentoNaoFiscal(const std::string& CodFormaPagto, double Valor, const std::string& Observacao,
                                  bool ImprimeVinculado) override;
    void FechaNaoFiscal(const std::string& Observacao, int IndiceBMP) override;
    void CancelaNaoFiscal() override;
    void CancelaItemNaoFiscal(int AItem) override;
    void NaoFiscalCompleto(const std::string& CodCNF, double Valor, const std::string& CodFormaPagto,
                           const std::string& Obs, int IndiceBMP) override;
    void Sangria(double Valor, const std::string& Obs, const std::string& DescricaoCNF,
                 const std::string& DescricaoFPG, int IndiceBMP) override;
    void Suprimento(double Valor, const std::string& Obs, const std::string& DescricaoCNF,
                    const std::string& DescricaoFPG, int IndiceBMP) override;
    void AbreRelatorioGerencial(int Indice) override;
    void LinhaRelatorioGerencial(const std::string& Linha, int IndiceBMP) override;
    void AbreCupomVinculado(const std::string& COO, const std::string& CodFormaPagto,
                            const std::string& CodComprovanteNaoFiscal, double Valor) override;
    void LinhaCupomVinculado(const std::string& Linha) override;
    void FechaRelatorio() override;
    void SegundaViaVinculado() override;
    void ReimpressaoVinculado() override;

    // ---- printer functions ----
    void LeituraX() override;
    void LeituraXSerial(std::vector<std::string>& Linhas) override;
    void ReducaoZ(TDateTime DataHora) override;
    void AbreGaveta() override;
    void CortaPapel(bool CorteParcial) override;
    void ImprimeCheque(const std::string& Banco, double Valor, const std::string& Favorecido,
                       const std::string& Cidade, TDateTime Data, const std::string& Observacao) override;
    void CancelaImpressaoCheque() override;
    void MudaHorarioVerao() override;
    void MudaHorarioVerao(bool EHorarioVerao) override;
    void MudaArredondamento(bool Arredondar) override;
    void ImpactoAgulhas(int NivelForca) override;
    void IdentificaOperador(const std::string& Nome) override;
    bool DecodificaTexto(char Operacao, const std::string& Texto, std::string& Resposta) override;
    std::string TraduzirTag(const std::string& ATag) override;
    std::string TraduzirTagBloco(const std::string& ATag, const std::string& Conteudo) override;

    // ---- fiscal memory, tape and the maker's library ----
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
    void IdentificaPAF(const std::string& NomeVersao, const std::string& MD5) override;
    void ProgramarBitmapPromocional(int AIndice, const std::string& APathArquivo,
                                    TDAZaAlinhamento AAlinhamento) override;

private:
    struct TBiblioteca;

    // The exchange.
    std::string PreparaComando(const std::string& cmd) const;
    std::string ExtraiResposta(const std::string& recebido) const;
    std::string ExecutaComando(const std::string& cmd);
    void LeCodigosErro();
    std::string LeRet244();
    void ZeraCupom();
    static std::string CampoDescontoItemMFD(double Valor, bool Desconto, bool Percentual);
    // A command with the device's time-out raised to at least `segundos` and AguardaImpressao set.
    std::string EnviaImprimindo(const std::string& cmd, int segundos = 0);
    // Counters and amounts.
    std::string Registro(int n);
    double ValorRegistro(int n);
    std::string TrechoComando(const std::string& cmd, int inicio, int tamanho, const std::string& prefixo = ":");
    bool EhFS345();
    int VersaoNumero();
    double SomaFamilia(const std::string& familia);
    // A total of register `registro` on the MFD family, of the FS-345's ESC F0h reply at `inicio`;
    // 0 on the other printers.
    double TotalRegistroOuFS345(int registro, int inicio);
    TDateTime LeDataHoraAntiga(const std::string& resposta, bool seculoDoComputador);
    // Tables.
    void VerificaIndiceBMP(int& IndiceBMP, const std::string& Texto = "");
    std::string LimpaLeitura(const std::string& resposta) const;
    void LeituraSerial(const std::string& cmd, int segundos, std::vector<std::string>& Linhas);
    // The maker's library.
    void CarregaFuncoesDLL();
    void DescarregaDLL();
    void ConfiguraDLL(std::string Pasta);
    template <class F>
    void QuadroDLL(const std::string& Pasta, F&& chamada);
    void VerificaRetornoDLL(int codigo, const std::string& nome);
    void GeraEspelhoMFD(const std::string& Tipo, const std::string& Inicial, const std::string& Final,
                        const std::string& NomeArquivo);
    void GeraArquivoMFD(const std::string& Finalidade, const std::string& Tipo, const std::string& Inicial,
                        const std::string& Final, const std::string& NomeArquivo, const std::string& ArquivoGerado,
                        bool ConfereArquivo);

    std::string fsNumVersao, fsNumECF, fsNumLoja, fsUsuarioAtual, fsNumCupom, fsNumCCF;
    int fsNumUltimoItem = 0;
    double fsSubTotal = 0;
    char fsArredonda = ' ';
    double fsTotalAPagar = -987654;
    bool fsEmPagamento = false;
    std::unique_ptr<TDAZaECFComprovantesNaoFiscais> fsCNFVinc;
    char fsTipoRel = ' ';
    bool fsEsperaFFCR = false;
    std::vector<std::string> fsComandosImpressao;
    TDAZaModelosDaruma fsModeloDaruma = fs315;
    std::string fsSubModeloECF;
    std::string fsRet244;
    std::string fsNumCRO;
    int fsErro = 0, fsErroSTD = 0, fsCodAviso = 0;
    std::unique_ptr<TBiblioteca> fsDLL;
};

}  // namespace vantre
