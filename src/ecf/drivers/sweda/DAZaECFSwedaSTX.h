#pragma once
// TDAZaECFSwedaSTX: the driver of the Sweda printers that speak the STX block protocol.
// A command goes as STX, a sequence number (43..254), the command text ("NN|p|p"), ETX and the
// byte sum; the printer acknowledges it (ACK/NAK) and answers with typed blocks ("+" answer,
// "-" error, "!" status change, ">" text of a reading), each acknowledged by the host. The
// information registers ("34|" + section) are cached until the next command that may change the
// printer's state. The fiscal files go through the maker's library (CONVECF), which takes the
// serial port while it works.

#include <memory>
#include <string>
#include <vector>

#include "ecf/DAZaECFClass.h"
#include "ecf/DAZaECFKit.h"
#include "ecf/DAZaECFLista.h"

namespace vantre {

// One cached register: its name as asked ("A4") and its data.
class TDAZaECFSwedaInfo34 {
public:
    std::string Secao;
    std::string Dados;  // bytes
};

// The registers read since the last command that could change the printer's state.
class TDAZaECFSwedaCache : public TDAZaECFLista<TDAZaECFSwedaInfo34> {
public:
    using TDAZaECFLista::TDAZaECFLista;
    // The index of the entry named exactly `Secao`, -1 when none.
    int AchaSecao(const std::string& Secao) const;
};

class TDAZaECFSwedaSTX : public TDAZaECFClass {
public:
    explicit TDAZaECFSwedaSTX(TDAZaECFDono* AOwner);
    ~TDAZaECFSwedaSTX() override;

    // ---- the protocol's pieces (frames and replies are bytes) ----
    static constexpr char kSTX = 0x02, kETX = 0x03, kACK = 0x06, kNAK = 0x15, kESC = 0x1B;

    // The frame of a command: advances the sequence number (43..254); empty for an empty command.
    std::string MontaBlocoSTX(const std::string& cmd);
    static uint8_t SomaVerificacaoSTX(const std::string& Texto) { return Soma8(Texto); }
    // The reply without its status blocks ("!"), but for the CMC7 result (code 110).
    static std::string RemoveBlocosStatus(const std::string& Texto);
    // The report text of the text blocks (">"), em dashes as "-".
    static std::string ExtraiTextoBlocos(const std::string& Texto);
    // Runs written out: c ESC n stands for n - 31 further copies of c.
    static std::string ExpandeRepeticoes(const std::string& Texto);
    // The text of an error or status code (-1: not a number); empty for 0.
    static std::string DescricaoErroSTX(int Codigo);
    // A register's data for text use: NUL as blank, cut at the first ETX.
    static std::string TextoSecao(const std::string& Texto);
    // A number with `Decimais` places and a decimal comma (12,50).
    static std::string FormataNumeroSTX(int Decimais, double Valor);

    uint8_t SEQ() const { return fsSEQ; }
    const std::string& VerProtocolo() const { return fsVerProtocolo; }
    TDAZaECFSwedaCache& Cache34() { return fsCache34; }

    // ---- 1. read accessors ----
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

    // ---- 3. transport ----
    std::string EnviaComando_ECF(const std::string& cmd) override;
    bool VerificaFimLeitura(std::string& Retorno, TDateTime& TempoLimite) override;
    bool VerificaFimImpressao(TDateTime& TempoLimite) override;

    // ---- 4. activation ----
    void Ativar() override;

    // ---- 5. tables ----
    using TDAZaECFClass::AchaICMSAliquota;
    void CarregaAliquotas() override;
    void LerTotaisAliquota() override;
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

    // ---- 7. coupon ----
    void AbreCupom() override;
    void VendeItem(const std::string& Codigo, const std::string& Descricao, const std::string& AliquotaECF, double Qtd,
                   double ValorUnitario, double ValorDescontoAcrescimo, const std::string& Unidade,
                   const std::string& TipoDescontoAcrescimo, const std::string& DescontoAcrescimo,
                   int CodDepartamento) override;
    void DescontoAcrescimoItemAnterior(double ValorDescontoAcrescimo, const std::string& DescontoAcrescimo,
                                       const std::string& TipoDescontoAcrescimo, int NumItem) override;
    void SubtotalizaCupom(double DescontoAcrescimo, const std::string& MensagemRodape) override;
    void EfetuaPagamento(const std::string& CodFormaPagto, double Valor, const std::string& Observacao,
                         bool ImprimeVinculado, int CodMeioPagamento) override;
    void FechaCupom(const std::string& Observacao, int IndiceBMP) override;
    void CancelaCupom(int NumCOOCancelar) override;
    void CancelaItemVendido(int NumItem) override;
    void CancelaDescontoAcrescimoItem(int NumItem, const std::string& TipoAcrescimoDesconto) override;

    // ---- 8. non-fiscal vouchers ----
    void NaoFiscalCompleto(const std::string& CodCNF, double Valor, const std::string& CodFormaPagto,
                           const std::string& Obs, int IndiceBMP) override;
    void AbreNaoFiscal(const std::string& CPF_CNPJ, const std::string& Nome, const std::string& Endereco) override;
    void RegistraItemNaoFiscal(const std::string& CodCNF, double Valor, const std::string& Obs) override;
    void SubtotalizaNaoFiscal(double DescontoAcrescimo, const std::string& MensagemRodape) override;
    void EfetuaPagamentoNaoFiscal(const std::string& CodFormaPagto, double Valor, const std::string& Observacao,
                                  bool ImprimeVinculado) override;
    void FechaNaoFiscal(const std::string& Observacao, int IndiceBMP) override;
    void CancelaNaoFiscal() override;

    // ---- 9. printer functions ----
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
    void CortaPapel(bool CorteParcial) override;
    void ImprimeCheque(const std::string& Banco, double Valor, const std::string& Favorecido,
                       const std::string& Cidade, TDateTime Data, const std::string& Observacao) override;
    void CancelaImpressaoCheque() override;
    std::string LeituraCMC7() override;
    void MudaHorarioVerao() override;
    void MudaHorarioVerao(bool EHorarioVerao) override;
    void CorrigeEstadoErro(bool Reducao) override;

    // ---- 10. fiscal memory and files ----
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

    // ---- 11. identification, registers, tags ----
    void IdentificaOperador(const std::string& Nome) override;
    void IdentificaPAF(const std::string& NomeVersao, const std::string& MD5) override;
    std::string RetornaInfoECF(const std::string& Registrador) override;
    std::string TraduzirTag(const std::string& ATag) override;
    std::string TraduzirTagBloco(const std::string& ATag, const std::string& Conteudo) override;

    // The text of a return code of the maker's library ("Cod.: -27 - ...").
    static std::string DescricaoRetornoDLL(int Codigo);

private:
    std::string Secao(const std::string& nome);
    // Characters de..ate (1-based) of a register's data, `apara`: the data trimmed first.
    std::string Campo(const std::string& secao, int de, int ate, bool apara = false);
    double CampoValorSecao(const std::string& secao, int de, int ate);
    TDateTime DataHoraSecao(const std::string& secao, int dia, bool comHora);
    std::string IdentificaConsumidor(const std::string& fim);
    std::string MontaCodigoBarras(const std::string& Tipo, const std::string& Conteudo, int Digitos);
    std::string RespostaBlocos(const std::string& cmd, int lTimeOut);
    void ReducaoZ(TDateTime DataHora, int repeticoes);
    // The maker's library.
    void CarregaFuncoesDLL();
    void AbrePortaSerialDLL();
    template <class F>
    void OperacaoDLL(bool ignoraErroReativacao, F&& operacao);
    void ExigeArquivo(const std::string& NomeArquivo, const std::string& funcao);
    std::string ArquivoImagem(const std::string& serie, const std::string& arquivo);

    uint8_t fsSEQ = 42;
    std::string fsVerProtocolo;
    TDAZaECFSwedaCache fsCache34;
    std::string fsRespostasComando;
    uint8_t fsFalhasRX = 0;
    bool fsPoucoPapel = false;
    std::string fsSubModelo;
    std::string fsApplicationPath;

    TDAZaECFBiblioteca fsBiblioteca;
    int (*xECF_AbreConnectC)(int, const char*) = nullptr;
    int (*xECF_DownloadMF)(const char*) = nullptr;
    int (*xECF_DownloadMFD)(const char*, const char*, const char*, const char*, const char*) = nullptr;
    int (*xECF_GeraRegistrosCAT52MFD)(const char*, const char*) = nullptr;
    int (*xECF_ReproduzirMemoriaFiscalMFD)(const char*, const char*, const char*, const char*, const char*) = nullptr;
    int (*xECF_FechaPortaSerial)() = nullptr;
};

}  // namespace vantre
