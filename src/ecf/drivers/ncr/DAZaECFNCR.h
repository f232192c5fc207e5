#pragma once
// TDAZaECFNCR: the driver of the NCR 7167 and 7197 fiscal printers. A command is the frame
// SOH SEQ CMD LEN block CHK (each parameter of the block ended by "\", CHK the sum of SEQ through
// the block); the printer acknowledges it (ACK, NAK, or DC1 while busy) and the reply is asked
// for with ENQ: SOH SEQ CMD LEN(2) data CHK, CAN with a two-byte reply code, or DC1. Reply
// fields have fixed widths per command.
//
// TDAZaECFNCRComando builds a command, TDAZaECFNCRResposta takes a reply apart. Every operation
// writes the command number (which advances the sequence byte), adds its parameters, sends
// through the base EnviaComando and reads the reply's fields.

#include <cstdint>
#include <string>
#include <vector>

#include "ecf/DAZaECFClass.h"

namespace vantre {

// The printer's text for a reply code (empty for a code it does not list).
std::string TextoRetornoNCR(uint8_t grupo, uint8_t caso);

class TDAZaECFNCRComando {
public:
    const std::string& Comando() const { return fsComando; }
    // Advances Seq (1..255, then 1), clears the parameters and the time-out, keeps the number.
    void SetComando(const std::string& numero);
    void AddParam(const std::string& param) { fsParams.push_back(param); }
    const std::vector<std::string>& Params() const { return fsParams; }
    uint8_t Seq() const { return fsSeq; }
    void SetSeq(uint8_t seq) { fsSeq = seq; }
    int TimeOut() const { return fsTimeOut; }
    void SetTimeOut(int segundos) { fsTimeOut = segundos; }
    // The parameter block: each parameter followed by "\".
    std::string Bloco() const;
    std::string PacoteEnvio() const;

private:
    std::string fsComando;
    std::vector<std::string> fsParams;
    uint8_t fsSeq = 1;
    int fsTimeOut = 0;
};

class TDAZaECFNCRResposta {
public:
    const std::string& Resposta() const { return fsResposta; }
    // Parses the reply (EDAZaECFErro for a bad start, check byte or sequence byte).
    void SetResposta(const std::string& resposta);
    uint8_t Seq() const { return fsSeq; }
    uint8_t Cmd() const { return fsCmd; }
    const std::string& Retorno() const { return fsRetorno; }
    std::string DescRetorno() const;
    const std::vector<std::string>& Params() const { return fsParams; }
    // Field n (1-based), empty when the reply has none.
    std::string Campo(size_t n) const { return n >= 1 && n <= fsParams.size() ? fsParams[n - 1] : std::string(); }
    uint8_t ChkSum() const { return fsChkSum; }

private:
    void DefinePosParam();

    std::string fsResposta;
    uint8_t fsSeq = 0;
    uint8_t fsCmd = 0;
    std::string fsRetorno;
    std::vector<std::string> fsParams;
    uint8_t fsChkSum = 0;
    std::vector<uint8_t> fsPosParam;  // 0: the rest of the data
};

class TDAZaECFNCR : public TDAZaECFClass {
public:
    explicit TDAZaECFNCR(TDAZaECFDono* AOwner);
    ~TDAZaECFNCR() override;

    TDAZaECFNCRComando& NCRComando() { return fsNCRComando; }
    TDAZaECFNCRResposta& NCRResposta() { return fsNCRResposta; }

    void Sincroniza();
    std::string AchaSeqPagamento(const std::string& CodFormaPagto);

    // ---- protocol and activation ----
    std::string EnviaComando_ECF(const std::string& cmd) override;
    bool VerificaFimLeitura(std::string& Retorno, TDateTime& TempoLimite) override;
    void Ativar() override;

    // ---- reads ----
    TDateTime DataHora() override;
    std::string NumCupom() override;
    std::string NumECF() override;
    std::string NumLoja() override;
    std::string NumSerie() override;
    std::string NumVersao() override;
    double Subtotal() override;
    double TotalPago() override;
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
    TDAZaECFEstado Estado() override;
    bool GavetaAberta() override;
    bool PoucoPapel() override;
    bool HorarioVerao() override;
    bool ChequePronto() override;

    // ---- documents ----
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

    // ---- printer functions ----
    void AbreGaveta() override;
    void LeituraX() override;
    void ReducaoZ(TDateTime DataHora) override;
    void AbreRelatorioGerencial(int Indice) override;
    void LinhaRelatorioGerencial(const std::string& Linha, int IndiceBMP) override;
    void AbreCupomVinculado(const std::string& COO, const std::string& CodFormaPagto,
                            const std::string& CodComprovanteNaoFiscal, double Valor) override;
    void LinhaCupomVinculado(const std::string& Linha) override;
    void FechaRelatorio() override;
    void PulaLinhas(int NumLinhas) override;
    void ImprimeCheque(const std::string& Banco, double Valor, const std::string& Favorecido,
                       const std::string& Cidade, TDateTime Data, const std::string& Observacao) override;
    std::string LeituraCMC7() override;
    using TDAZaECFClass::MudaHorarioVerao;
    void MudaHorarioVerao() override;
    void MudaHorarioVerao(bool EHorarioVerao) override;
    void CorrigeEstadoErro(bool Reducao) override;
    using TDAZaECFClass::LeituraMemoriaFiscal;
    void LeituraMemoriaFiscal(TDateTime DataInicial, TDateTime DataFinal, bool Simplificada) override;
    void LeituraMemoriaFiscal(int ReducaoInicial, int ReducaoFinal, bool Simplificada) override;

    // ---- tables ----
    void CarregaAliquotas() override;
    void LerTotaisAliquota() override;
    void ProgramaAliquota(double Aliquota, char Tipo, const std::string& Posicao) override;
    void CarregaFormasPagamento() override;
    void LerTotaisFormaPagamento() override;
    void ProgramaFormaPagamento(std::string& Descricao, bool PermiteVinculado, const std::string& Posicao) override;
    void CarregaComprovantesNaoFiscais() override;
    void LerTotaisComprovanteNaoFiscal() override;
    void ProgramaComprovanteNaoFiscal(std::string& Descricao, const std::string& Tipo,
                                      const std::string& Posicao) override;

private:
    // Writes the command number; `Envia` sends it and returns the reply's fields.
    TDAZaECFNCRComando& Comando(int numero);
    void Envia();
    // One command with its parameters, its reply's field n.
    std::string Le(int numero, std::initializer_list<std::string> params, size_t campo);
    double LeValor(int numero, const std::string& param);
    double LeValorSeAberto(int numero, const std::string& param);
    uint8_t LeByte(int ms);
    bool EsperaOcupada(int& esperas);
    void LinhasDeTexto(const std::string& Linha);

    TDAZaECFNCRComando fsNCRComando;
    TDAZaECFNCRResposta fsNCRResposta;
    std::string fsNumLoja, fsCNPJ, fsIE, fsHorarioVerao;
    bool fsImprimeCheque = false;
    bool fsLeituraCMC7 = false;
};

void RegistraDriverNCR();

}  // namespace vantre
