#pragma once
// A driver for the tests of what the base builds on a driver's operations: it notes each
// operation it is asked for, answers the printer state from a script, fails the operations the
// test names, and loads its tables and readings from data the test sets.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ecf/DAZaECFClass.h"

namespace vantre::test {

class TDAZaECFGravador : public TDAZaECFClass {
public:
    explicit TDAZaECFGravador(TDAZaECFDono* dono);

    std::vector<std::string> Chamadas;          // "CancelaCupom(0)", "LinhaRelatorioGerencial:<text>" ...
    std::vector<TDAZaECFEstado> Estados;        // answered in turn; the last one repeats
    std::map<std::string, std::string> Falhas;  // operation -> message of the EDAZaECFSemResposta it raises
    std::function<void(const std::string& chamada)> AoChamar;

    // The tables the loaders fill (LerTotais* keep the totals given here).
    std::vector<TDAZaECFAliquota> TabelaAliquotas;
    std::vector<TDAZaECFFormaPagamento> TabelaFormas;
    std::vector<TDAZaECFComprovanteNaoFiscal> TabelaCNF;
    std::vector<TDAZaECFRelatorioGerencial> TabelaRG;
    bool LeTotais = true;  // false: the LerTotais* are the base's (not implemented)

    // Readings: the lines of the X reading and of the fiscal memory, and reader answers by name
    // ("NumCupom", "NumSerie", "GrandeTotal" ...).
    std::vector<std::string> LinhasLeituraX, LinhasMemoriaFiscal;
    std::map<std::string, std::string> Textos;
    std::map<std::string, double> Valores;

    using TDAZaECFClass::AchaICMSAliquota;
    using TDAZaECFClass::ErroNaoImplementado;
    using TDAZaECFClass::AvisaPoucoPapel;
    using TDAZaECFClass::TrataFimDePapel;
    using TDAZaECFClass::PausaEntreVias;
    using TDAZaECFClass::IniciaDadosReducaoZ;

    TDAZaECFEstado Estado() override;
    std::string NumCupom() override { return Texto("NumCupom", TDAZaECFClass::NumCupom()); }
    std::string NumSerie() override { return Texto("NumSerie", TDAZaECFClass::NumSerie()); }
    std::string NumCRZ() override { return Texto("NumCRZ", TDAZaECFClass::NumCRZ()); }
    std::string NumGNFC() override { return Texto("NumGNFC", TDAZaECFClass::NumGNFC()); }
    std::string NumCOOInicial() override { return Texto("NumCOOInicial", TDAZaECFClass::NumCOOInicial()); }
    double GrandeTotal() override { return Valor("GrandeTotal", TDAZaECFClass::GrandeTotal()); }
    double VendaBruta() override { return Valor("VendaBruta", TDAZaECFClass::VendaBruta()); }
    double TotalDescontos() override { return Valor("TotalDescontos", TDAZaECFClass::TotalDescontos()); }
    double TotalTroco() override { return Valor("TotalTroco", TDAZaECFClass::TotalTroco()); }
    TDateTime DataHora() override;
    TDateTime DataMovimento() override;

    void CarregaAliquotas() override;
    void LerTotaisAliquota() override;
    void CarregaFormasPagamento() override;
    void LerTotaisFormaPagamento() override;
    void CarregaComprovantesNaoFiscais() override;
    void LerTotaisComprovanteNaoFiscal() override;
    void CarregaRelatoriosGerenciais() override;

    void CancelaCupom(int NumCOOCancelar) override;
    void AbreNaoFiscal(const std::string& CPF_CNPJ, const std::string& Nome, const std::string& Endereco) override;
    void RegistraItemNaoFiscal(const std::string& CodCNF, double Valor, const std::string& Obs) override;
    void SubtotalizaNaoFiscal(double DescontoAcrescimo, const std::string& MensagemRodape) override;
    void EfetuaPagamentoNaoFiscal(const std::string& CodFormaPagto, double Valor, const std::string& Observacao,
                                  bool ImprimeVinculado) override;
    void FechaNaoFiscal(const std::string& Observacao, int IndiceBMP) override;
    void CancelaNaoFiscal() override;
    void LeituraX() override;
    void LeituraXSerial(std::vector<std::string>& Linhas) override;
    void ReducaoZ(TDateTime DataHora) override;
    void AbreRelatorioGerencial(int Indice) override;
    void LinhaRelatorioGerencial(const std::string& Linha, int IndiceBMP) override;
    void AbreCupomVinculado(const std::string& COO, const std::string& CodFormaPagto,
                            const std::string& CodComprovanteNaoFiscal, double Valor) override;
    void LinhaCupomVinculado(const std::string& Linha) override;
    void FechaRelatorio() override;
    using TDAZaECFClass::LeituraMemoriaFiscalSerial;
    void LeituraMemoriaFiscalSerial(int ReducaoInicial, int ReducaoFinal, std::vector<std::string>& Linhas,
                                    bool Simplificada) override;
    using TDAZaECFClass::ArquivoMFD_DLL;
    void ArquivoMFD_DLL(TDateTime DataInicial, TDateTime DataFinal, const std::string& NomeArquivo,
                        TDAZaECFTipoDocumentoSet Documentos, TDAZaECFFinalizaArqMFD Finalidade) override;

private:
    // Notes the call and raises the failure the test set for `operacao`.
    void Registra(const std::string& operacao, const std::string& detalhe = "");
    std::string Texto(const char* nome, std::string base) const;
    double Valor(const char* nome, double base) const;
    size_t proximoEstado_ = 0;
};

}  // namespace vantre::test
