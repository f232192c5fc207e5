#pragma once
// TDAZaECFVirtualClass: the virtual fiscal printer's driver. It answers every fiscal-printer
// operation from a memory of its own (counters and totals in fields, the open coupon in
// TDAZaECFVirtualClassCupom, the tables in the base's lists) that lives in an INI text, read and
// written whole around each operation. It prints nothing: at each printing point it calls a hook
// (Imprime...), empty here, that a descendant fills in.
//
// Each document operation checks first (EDAZaECFErro before anything changes), then runs its
// changes, its hook and the save in a protected section: any failure there reloads the memory
// from the file (LeArqINI) and passes the error on, so the file is the unit of consistency. The
// events let the application keep the memory off the disk (QuandoLerArqINI/QuandoGravarArqINI
// with Tratado), veto or redirect a state change and refuse a cancellation.
//
// The driver belongs to its owner (a TDAZaECFVirtual), never to the fiscal-printer component that
// uses it. Money in the memory text is written with the decimal comma, the movement day as
// "dd/mm/yyyy"; the text is UTF-8.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/DateTime.h"
#include "ecf/DAZaECFClass.h"
#include "ecf/emulacao/DAZaECFVirtualCupom.h"

namespace vantre {

class TMemIniFile;

using TDAZaECFVirtualLerGravarINI = std::function<void(std::vector<std::string>& ConteudoINI, bool& Tratado)>;
using TDAZaECFVirtualQuandoCancelarCupom =
    std::function<void(int NumCOOCancelar, TDAZaECFVirtualClassCupom& CupomVirtual, bool& PermiteCancelamento)>;
using TDAZaECFVirtualQuandoMudarEstado = std::function<void(TDAZaECFEstado EstadoAtual, TDAZaECFEstado& NovoEstado)>;
using TDAZaECFVirtualQuandoImprimirLinha = std::function<void(const std::string& ALinha)>;

class TDAZaECFVirtualClass : public TDAZaECFClass {
public:
    // `AECFVirtual`: the owner (the virtual printer component).
    explicit TDAZaECFVirtualClass(TDAZaECFDono* AECFVirtual);
    ~TDAZaECFVirtualClass() override;

    // ---- settings and events ----
    TDAZaECFVirtualLerGravarINI QuandoGravarArqINI;
    TDAZaECFVirtualLerGravarINI QuandoLerArqINI;
    TDAZaECFVirtualQuandoCancelarCupom QuandoCancelarCupom;
    TDAZaECFVirtualQuandoMudarEstado QuandoMudarEstado;
    TDAZaECFVirtualQuandoImprimirLinha QuantoImprimirLinha;  // stored, never raised here

    TDAZaECFDono* ECFVirtual() const { return Owner(); }
    std::string NomeArqINI() const { return fpNomeArqINI; }
    void SetNomeArqINI(const std::string& nome) { fpNomeArqINI = nome; }
    // The default memory file: the program folder + "dazaecf" + NumECF in three digits + ".ini".
    std::string NomeArqINIPadrao() const;
    void SetColunas(int colunas) { fpColunas = colunas; }
    std::string NumSerieAtual() const { return fpNumSerie; }
    void SetNumSerie(const std::string& v) { fpNumSerie = v; }
    int NumECFAtual() const { return fpNumECF; }
    void SetNumECF(int v);  // clamped to 1-999
    int NumCROAtual() const { return fpNumCRO; }
    void SetNumCRO(int v);  // clamped to 1-999
    std::string CNPJAtual() const { return fpCNPJ; }
    void SetCNPJ(const std::string& v) { fpCNPJ = v; }
    std::string IEAtual() const { return fpIE; }
    void SetIE(const std::string& v) { fpIE = v; }
    std::string IMAtual() const { return fpIM; }
    void SetIM(const std::string& v) { fpIM = v; }
    std::string ChaveCupom() const { return fpCupom->ChaveDFe(); }
    void SetChaveCupom(const std::string& v) { fpCupom->SetChaveDFe(v); }
    TDAZaECFVirtualClassCupom& Cupom() { return *fpCupom; }

    void LeArqINI();
    void GravaArqINI();
    // To 2 decimals: ABNT NBR 5891 when ArredondaItemMFD is on, else truncated.
    double RoundECF(double AValue) const;
    // The only way the driver changes its state (the QuandoMudarEstado event may redirect it).
    void SetEstadoECFVirtual(TDAZaECFEstado AValue);

    // ---- the base's operations ----
    void Ativar() override;
    void Desativar() override;

    TDateTime DataHora() override;
    std::string NumCupom() override;
    std::string NumECF() override;
    std::string NumSerie() override;
    std::string NumVersao() override;
    double Subtotal() override;
    double TotalPago() override;
    std::string NumReducoesZRestantes() override;
    std::string CNPJ() override;
    std::string IE() override;
    std::string IM() override;
    std::string UsuarioAtual() override;
    TDateTime DataHoraSB() override;
    std::string SubModeloECF() override;
    std::string PAF() override;
    TDateTime DataMovimento() override;
    double GrandeTotal() override;
    std::string NumCRO() override;
    std::string NumCCF() override;
    std::string NumGNF() override;
    std::string NumGRG() override;
    std::string NumCDC() override;
    std::string NumCFC() override;
    std::string NumGNFC() override;
    std::string NumCRZ() override;
    double VendaBruta() override;
    double TotalAcrescimos() override;
    double TotalCancelamentos() override;
    double TotalCancelamentosEmAberto() override;
    double TotalDescontos() override;
    double TotalSubstituicaoTributaria() override;
    double TotalNaoTributado() override;
    double TotalIsencao() override;
    double TotalAcrescimosISSQN() override;
    double TotalCancelamentosISSQN() override;
    double TotalCancelamentosEmAbertoISSQN() override;
    double TotalDescontosISSQN() override;
    double TotalIsencaoISSQN() override;
    double TotalNaoTributadoISSQN() override;
    double TotalSubstituicaoTributariaISSQN() override;
    double TotalCancelamentosOPNF() override;
    std::string NumCOOInicial() override;
    int NumUltItem() override;
    TDAZaECFEstado Estado() override;
    bool HorarioVerao() override;
    bool Arredonda() override;

    void CarregaAliquotas() override;
    void LerTotaisAliquota() override;
    using TDAZaECFClass::AchaICMSAliquota;
    TDAZaECFAliquota* AchaICMSAliquota(std::string& AliquotaICMS) override;
    void ProgramaAliquota(double Aliquota, char Tipo, const std::string& Posicao) override;
    void CarregaTotalizadoresNaoTributados() override;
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
    void LeituraX() override;
    void ReducaoZ(TDateTime DataHora) override;
    void AbreRelatorioGerencial(int Indice) override;
    void LinhaRelatorioGerencial(const std::string& Linha, int IndiceBMP) override;
    void AbreCupomVinculado(const std::string& COO, const std::string& CodFormaPagto,
                            const std::string& CodComprovanteNaoFiscal, double Valor) override;
    void LinhaCupomVinculado(const std::string& Linha) override;
    void FechaRelatorio() override;
    void CortaPapel(bool CorteParcial) override;
    void AbreNaoFiscal(const std::string& CPF_CNPJ, const std::string& Nome, const std::string& Endereco) override;
    void RegistraItemNaoFiscal(const std::string& CodCNF, double Valor, const std::string& Obs) override;
    void CancelaItemNaoFiscal(int AItem) override;
    void FechaNaoFiscal(const std::string& Observacao, int IndiceBMP) override;
    void Sangria(double Valor, const std::string& Obs, const std::string& DescricaoCNF,
                 const std::string& DescricaoFPG, int IndiceBMP) override;
    void Suprimento(double Valor, const std::string& Obs, const std::string& DescricaoCNF,
                    const std::string& DescricaoFPG, int IndiceBMP) override;
    void MudaHorarioVerao() override;
    void MudaHorarioVerao(bool EHorarioVerao) override;
    void IdentificaOperador(const std::string& Nome) override;
    void IdentificaPAF(const std::string& NomeVersao, const std::string& MD5) override;
    std::string TraduzirTag(const std::string& ATag) override;
    std::string TraduzirTagBloco(const std::string& ATag, const std::string& Conteudo) override;

    // ---- the 30 operations of the virtual printer, in their order ----
    virtual TDAZaDevice* GetDevice();
    virtual int GetColunas();
    virtual void VerificaTabelasIniciais();
    virtual void INItoClass(const std::vector<std::string>& ConteudoINI);
    virtual void ClasstoINI(std::vector<std::string>& ConteudoINI);
    virtual void CriarMemoriaInicial();
    virtual void CarregaArqINI(std::vector<std::string>& ConteudoINI);
    virtual void SalvaArqINI(const std::vector<std::string>& ConteudoINI);
    virtual void AbreDia();
    virtual void AbreDocumento();
    virtual void ImprimeAberturaDocumento() {}
    virtual void ImprimeItem(TDAZaECFVirtualClassItemCupom&) {}
    virtual void ImprimeCancelamentoItem(int) {}
    virtual void ImprimeDescontoAcrescimoItem(TDAZaECFVirtualClassItemCupom&, double) {}
    virtual void ImprimeCancelamentoDescontoAcrescimoItem(TDAZaECFVirtualClassItemCupom&, const std::string&) {}
    virtual void ImprimeSubtotal(const std::string&) {}
    virtual void ImprimePagamento(TDAZaECFVirtualClassPagamentoCupom&) {}
    virtual void ImprimeFechamento(const std::string&, int) {}
    virtual void VerificaPodeCancelarCupom(int NumCOOCancelar);
    virtual void ImprimeCancelamentoCupom() {}
    virtual void ImprimeLeituraX() {}
    virtual void ImprimeReducaoZ(TDateTime) {}
    virtual void AtualizaEstado() {}
    virtual void ImprimeAberturaRelatorioGerencial(int) {}
    virtual void ImprimeAberturaCupomVinculado(const std::string&, TDAZaECFFormaPagamento&, double, double,
                                               const std::string&) {}
    virtual void ImprimeFechamentoRelatorio() {}
    virtual void ImprimeAberturaNaoFiscal(const std::string&, const std::string&, const std::string&) {}
    virtual void ImprimeItemNaoFiscal(TDAZaECFVirtualClassCNFCupom&) {}
    virtual void Reservado() {}
    virtual void MarcaConsumidorEnviado();

protected:
    // Runs `passo` (changes, hook, save); a failure reloads the memory and passes the error on.
    void Protegido(const std::function<void()>& passo);
    void GravaLogComando();
    // The rate type ("S" or "T") of the base table's position.
    char TipoAliquota(int AliqPos);
    void SomaDia(double& campo, double valor);    // rounded, never below 0
    void SomaTotal(double& campo, double valor);  // rounded
    void SomaAcrescimo(char tipo, double valor);
    void SomaDesconto(char tipo, double valor);

    std::unique_ptr<TDAZaECFVirtualClassCupom> fpCupom;
    std::string fpNomeArqINI;
    std::string fpNumSerie;
    int fpNumECF = 1;
    std::string fpIE = "012.345.678.90";
    std::string fpCNPJ = "01.234.567/0001-22";
    std::string fpPAF;
    std::string fpIM = "1234-0";
    bool fpVerao = false;
    TDateTime fpDia;
    int fpReducoesZ = 0, fpLeiturasX = 0, fpCuponsCancelados = 0;
    double fpCuponsCanceladosTotalICMS = 0, fpCuponsCanceladosTotalISSQN = 0;
    int fpCNFCancelados = 0;
    double fpCNFCanceladosTotal = 0;
    int fpCuponsCanceladosEmAberto = 0;
    double fpCuponsCanceladosEmAbertoTotalICMS = 0, fpCuponsCanceladosEmAbertoTotalISSQN = 0;
    int fpCOOInicial = 0, fpCOOFinal = 0;
    int fpNumCRO = 1;
    int fpNumCOO = 0, fpNumGNF = 0, fpNumGRG = 0, fpNumCDC = 0, fpNumCER = 0;
    double fpGrandeTotal = 0, fpVendaBruta = 0;
    int fpNumCCF = 0;
    double fpTotalDescontosICMS = 0, fpTotalAcrescimosICMS = 0, fpTotalDescontosISSQN = 0, fpTotalAcrescimosISSQN = 0;

private:
    void LogValor(const std::string& texto, const std::string& valor);
    std::string Contador(const char* nome, int valor, int digitos);
    double Valor(const char* nome, double valor);
};

}  // namespace vantre
