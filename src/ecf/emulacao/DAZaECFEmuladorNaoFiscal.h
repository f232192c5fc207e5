#pragma once
// TDAZaECFNaoFiscal: a fiscal printer emulated on an ordinary text printer (model ecfNaoFiscal).
// It prints every document as plain lines in the fiscal printer's frame (cliché, COO line,
// footer "** N A O   E   C U P O M   F I S C A L **") through the component's device, on any
// port the device knows, and keeps what a fiscal memory keeps (counters, grand total, the day's
// totals, the open coupon) in an INI file, the memory file, that survives a restart. It is meant
// for developing and testing point-of-sale programs without a fiscal printer: at the first use
// (and while the memory file's Aviso_Legal is "SIM") the operator confirms that.
//
// Every document follows one road: its lines are composed in the buffer, a snapshot of the memory
// is taken, the memory changes, the memory file is written (one atomic write) and the lines are
// printed; a failure restores the snapshot and raises EDAZaECFErro (a memory file that cannot be
// written names the file: paper and memory never disagree in silence). The lines of a document
// between composition and printing are also in the pending-print file (the memory file's name
// with ".BUF"), printed at the next activation when the program stopped in between.
//
// Memory file: sections and keys of the fiscal memory, numbers with the decimal comma, dates
// "dd/mm/yyyy", commands as "#27,#64"; lists end at the first missing entry; UTF-8. An existing
// file that cannot be read is an error naming it; it is never replaced by an initial memory.
// The memory file is this driver's from its activation to its deactivation (its lock file,
// base/TravaArquivo.h): another window of the program emulating the same printer waits a moment
// and is refused, and the file is read under the hold, so each window starts from the counters
// the other left. A file that changed under the hold all the same (a writer that does not take
// it) is read again before the state is evaluated, as every document begins.

#include <functional>
#include <string>
#include <vector>

#include "base/DateTime.h"
#include "base/TravaArquivo.h"
#include "base/Workstation.h"
#include "ecf/DAZaECFClass.h"

namespace vantre {

class TMemIniFile;

class TDAZaECFNaoFiscalAliquota {
public:
    double Aliquota = 0;  // percent
    bool ISS = false;
    double TotalDia = 0;
    std::string Descricao;
};

class TDAZaECFNaoFiscalFormaPagamento {
public:
    std::string Descricao;
    double TotalDia = 0;
    std::string Indice;  // two digits
};

class TDAZaECFNaoFiscalComprovanteNaoFiscal {
public:
    std::string Descricao;
    double TotalDia = 0;
    std::string Indice;  // two digits
};

class TDAZaECFNaoFiscalItemCupom {
public:
    std::string Descricao;
    double ValorUnit = 0;
    double Qtd = 0;  // 0: cancelled
    int PosAliq = 0;  // position in the rates, from 0
    std::string Codigo;
    double BaseICMS = 0;  // the item's net value counted in its rate
    double Desconto = 0;  // negative discount, positive surcharge
};

class TDAZaECFNaoFiscalPagamentoCupom {
public:
    double ValorPago = 0;  // negative for the change
    int PosFPG = 0;        // position in the payment forms, from 0
};

class TDAZaECFNaoFiscalCNFCupom {
public:
    double Valor = 0;
    int PosCNF = 0;  // position in the voucher kinds, from 0
};

// `linha` with the field of `letra` in `mascara` filled with `valor` (left or right aligned); as
// long as the mask.
std::string PreencheMascaraItem(const std::string& linha, const std::string& mascara, char letra, bool direita,
                                const std::string& valor);

class TDAZaECFNaoFiscal : public TDAZaECFClass {
public:
    explicit TDAZaECFNaoFiscal(TDAZaECFDono* AOwner);
    ~TDAZaECFNaoFiscal() override;

    // The memory file: the chosen name, else the one in use, else the default
    // (program folder + "DAZaECF" + the ECF number in three digits + ".INI").
    std::string NomeArqINI() const;
    void SetNomeArqINI(const std::string& nome);
    const std::string& CmdImpCondensado() const { return fsCmdImpCondensado; }
    void SetCmdImpCondensado(const std::string& v) { fsCmdImpCondensado = v; }
    const std::string& CmdImpExpandidoUmaLinha() const { return fsCmdImpExpandidoUmaLinha; }
    void SetCmdImpExpandidoUmaLinha(const std::string& v) { fsCmdImpExpandidoUmaLinha = v; }
    const std::string& CmdImpFimExpandido() const { return fsCmdImpFimExpandido; }
    void SetCmdImpFimExpandido(const std::string& v) { fsCmdImpFimExpandido = v; }
    const std::string& CmdImpZera() const { return fsCmdImpZera; }
    void SetCmdImpZera(const std::string& v) { fsCmdImpZera = v; }
    const std::string& GavetaCmd() const { return fsGavetaCmd; }
    void SetGavetaCmd(const std::string& v) { fsGavetaCmd = v; }
    const std::string& CortaPapelCompletoCmd() const { return fsCortaPapelCompletoCmd; }
    void SetCortaPapelCompletoCmd(const std::string& v) { fsCortaPapelCompletoCmd = v; }
    const std::string& CortaPapelParcialCmd() const { return fsCortaPapelParcialCmd; }
    void SetCortaPapelParcialCmd(const std::string& v) { fsCortaPapelParcialCmd = v; }

    // ---- the base's operations ----
    void Ativar() override;
    void Desativar() override;
    std::string EnviaComando_ECF(const std::string& cmd) override;

    std::string NumCupom() override;
    std::string NumGNF() override;
    std::string NumGRG() override;
    std::string NumCDC() override;
    std::string NumCCF() override;
    std::string NumCRO() override;
    std::string NumECF() override;
    std::string NumSerie() override;
    std::string IE() override;
    std::string CNPJ() override;
    std::string IM() override;
    std::string PAF() override;
    std::string UsuarioAtual() override;
    std::string SubModeloECF() override;
    std::string NumVersao() override;
    TDateTime DataHoraSB() override;
    TDateTime DataMovimento() override;
    double GrandeTotal() override;
    double VendaBruta() override;
    double TotalPago() override;
    double Subtotal() override;
    double TotalSubstituicaoTributaria() override;
    double TotalNaoTributado() override;
    double TotalIsencao() override;
    int NumUltItem() override;
    std::string Cliche() override;
    TDAZaECFEstado Estado() override;
    bool HorarioVerao() override;
    bool Arredonda() override;
    void MudaHorarioVerao() override;
    void MudaHorarioVerao(bool EHorarioVerao) override;

    void CarregaAliquotas() override;
    void LerTotaisAliquota() override;
    TDAZaECFAliquota* AchaICMSAliquota(double Aliquota, char Tipo) override;
    TDAZaECFAliquota* AchaICMSAliquota(std::string& AliquotaICMS) override;
    void ProgramaAliquota(double Aliquota, char Tipo, const std::string& Posicao) override;
    void CarregaFormasPagamento() override;
    void LerTotaisFormaPagamento() override;
    TDAZaECFFormaPagamento* AchaFPGDescricao(const std::string& Descricao, bool BuscaExata, bool IgnorarCase,
                                             bool IgnorarAcentos) override;
    void ProgramaFormaPagamento(std::string& Descricao, bool PermiteVinculado, const std::string& Posicao) override;
    void CarregaComprovantesNaoFiscais() override;
    void LerTotaisComprovanteNaoFiscal() override;
    TDAZaECFComprovanteNaoFiscal* AchaCNFDescricao(const std::string& Descricao, bool BuscaExata,
                                                   bool IgnorarCase) override;
    void ProgramaComprovanteNaoFiscal(std::string& Descricao, const std::string& Tipo,
                                      const std::string& Posicao) override;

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
    void AbreNaoFiscal(const std::string& CPF_CNPJ, const std::string& Nome, const std::string& Endereco) override;
    void RegistraItemNaoFiscal(const std::string& CodCNF, double Valor, const std::string& Obs) override;

    void LeituraX() override;
    void ReducaoZ(TDateTime DataHora) override;
    void AbreRelatorioGerencial(int Indice) override;
    void LinhaRelatorioGerencial(const std::string& Linha, int IndiceBMP) override;
    void AbreCupomVinculado(const std::string& COO, const std::string& CodFormaPagto,
                            const std::string& CodComprovanteNaoFiscal, double Valor) override;
    void LinhaCupomVinculado(const std::string& Linha) override;
    void FechaRelatorio() override;
    void CortaPapel(bool CorteParcial) override;
    void AbreGaveta() override;

    // ---- what the documents are made of ----
    void SalvaEstado();
    void RestauraEstado();
    void ZeraBuffer();
    void ImprimeBuffer();
    void EnviaImpressora(const std::string& bytes);
    void MontaCabecalho(std::vector<std::string>& linhas);
    void MontaRodape();
    int ColunasExpandido() const;
    double CalculaTotalItem(double ValorUnitario, double Qtd) const;
    void GravaArqINI();
    void LeArqINI();

private:
    // The device commands when the memory file names none.
    static inline const std::string kGavetaPadrao = std::string("\x1Bv") + char(150);
    static inline const std::string kCorteCompletoPadrao = "\x1Bw";
    static inline const std::string kCorteParcialPadrao = "\x1Bm";

    void EmiteDocumento(bool NovoDia);
    void EmiteLeituraX(TDAZaECFEstado EstadoResultado);
    void MontaRelatorioLeitura();
    void MostraAvisoLegal();
    void GravaBuffer();
    void Grava(TMemIniFile& ini, bool novo);
    // Writes the memory file; a failure restores the snapshot and raises the error naming it.
    void GravaOuRestaura();
    // Holds the memory file, or raises naming the other window that holds it.
    void ReservaArqINI();
    // The memory file read again when it is no longer the one this driver read or wrote last.
    void RelerSeMudou();
    void ImprimeOuRestaura(const std::function<void()>& passos);
    std::string Centraliza(const std::string& texto, int largura, char preenche = ' ') const;
    std::string Justifica(const std::string& texto, int largura) const;
    std::string Preenche(const std::string& texto, int largura) const;
    std::string Expandido(const std::string& texto, bool justificado) const;
    // A command of the memory file's Impressora section, else `padrao`.
    std::string LeComando(const char* chave, const std::string& padrao);
    std::vector<std::string> Pedacos(const std::string& texto) const;  // pieces of Colunas characters
    std::string AliquotaTexto(int posicao) const;
    TDAZaECFNaoFiscalFormaPagamento* FormaPorCodigo(const std::string& codigo, int* posicao = nullptr);

    std::string fsNomeArqINI;
    TravaArquivo fsTravaINI;       // the memory file held while active
    FileIdentity fsIdentidadeINI;  // the memory file as last read or written
    bool fsRelendo = false;        // reading it again (no legal warning)
    std::string fsBufferArquivo;  // the pending-print file in use
    std::vector<std::string> fsBuffer;
    std::string fsArqINI;
    std::string fsNumSerie, fsNumECF, fsIE, fsCNPJ, fsPAF, fsIM;
    int fsCRO = 1;
    std::vector<std::string> fsCabecalho, fsCabecalhoItem;
    std::string fsMascaraItem;
    std::string fsGavetaCmd, fsCortaPapelCompletoCmd, fsCortaPapelParcialCmd;
    bool fsVERAO = false;
    TDateTime fsDia;
    int fsReducoesZ = 0, fsLeiturasX = 0, fsCuponsCancelados = 0;
    double fsCuponsCanceladosTotal = 0;
    int fsCOOInicial = 0, fsCOOFinal = 0;
    int fsNumCupom = 0;
    int fsNumGNF = 0, fsNumGRG = 0, fsNumCDC = 0, fsNumCER = 0;
    double fsGrandeTotal = 0, fsVendaBruta = 0;
    int fsNumCCF = 0;
    double fsSubTotal = 0, fsTotalPago = 0;
    std::vector<TDAZaECFNaoFiscalAliquota> fsAliquotas;
    std::vector<TDAZaECFNaoFiscalFormaPagamento> fsFormasPagamento;
    std::vector<TDAZaECFNaoFiscalComprovanteNaoFiscal> fsComprovantesNaoFiscais;
    std::vector<TDAZaECFNaoFiscalItemCupom> fsItensCupom;
    int fsItensCount = 0;
    std::vector<TDAZaECFNaoFiscalPagamentoCupom> fsPagamentosCupom;
    std::vector<TDAZaECFNaoFiscalCNFCupom> fsCNFCupom;
    std::string fsCmdImpCondensado, fsCmdImpExpandidoUmaLinha, fsCmdImpFimExpandido, fsCmdImpZera;

    // The snapshot.
    bool fswVERAO = false;
    TDateTime fswDia;
    TDAZaECFEstado fswESTADO = estNaoInicializada;
    int fswReducoesZ = 0, fswLeiturasX = 0, fswCuponsCancelados = 0;
    double fswCuponsCanceladosTotal = 0;
    int fswCOOInicial = 0, fswCOOFinal = 0, fswNumCupom = 0;
    int fswNumGNF = 0, fswNumGRG = 0, fswNumCDC = 0, fswNumCER = 0;
    double fswGrandeTotal = 0, fswVendaBruta = 0;
    int fswNumCCF = 0;
    double fswSubTotal = 0, fswTotalPago = 0;
    std::vector<TDAZaECFNaoFiscalAliquota> fswAliquotas;
    std::vector<TDAZaECFNaoFiscalFormaPagamento> fswFormasPagamento;
    std::vector<TDAZaECFNaoFiscalComprovanteNaoFiscal> fswComprovantesNaoFiscais;
    std::vector<TDAZaECFNaoFiscalItemCupom> fswItensCupom;
    std::vector<TDAZaECFNaoFiscalPagamentoCupom> fswPagamentosCupom;
    std::vector<TDAZaECFNaoFiscalCNFCupom> fswCNFCupom;
};

// The command notation of the memory file: "#27,#64" for ESC "@"; a piece that is not "#" and a
// number is taken as its characters.
std::string NotacaoComando(const std::string& bytes);
std::string ComandoDaNotacao(const std::string& notacao);

}  // namespace vantre
