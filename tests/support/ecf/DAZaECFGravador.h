#pragma once
// A driver for the tests of what the base and the component build on a driver's operations: it
// notes each operation it is asked for, answers the printer state from a script, fails the
// operations the test names, and loads its tables and readings from data the test sets. With
// PelaPorta each operation also goes as a command through the base's transport (its log), to a
// printer that answers at once; the device may be the null port ("NULL").

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ecf/DAZaECFClass.h"

namespace vantre::test {

// Lines and calls as the tests compare them.
using Linhas = std::vector<std::string>;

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
    bool PelaPorta = false;
    std::string RespostaPelaPorta = "OK";  // what the printer answers to a command through the port
    int Estornados = 0;    // what EstornaCCD answers
    // The translations of formatting tags the printer has (tag -> bytes; a block tag's maps the
    // tag and gives "<bytes>" + content + "</bytes>").
    std::map<std::string, std::string> Tags;

    // What a brand driver sets in its constructor.
    using TDAZaECFClass::fpColunas;
    using TDAZaECFClass::fpIdentificaConsumidorRodape;
    using TDAZaECFClass::fpMFD;
    using TDAZaECFClass::fpModeloStr;
    using TDAZaECFClass::fpNumMaxLinhasRodape;
    using TDAZaECFClass::fpPaginaDeCodigo;

    // Readings: the lines of the X reading and of the fiscal memory, and reader answers by name
    // ("NumCupom", "NumSerie", "GrandeTotal" ...).
    std::vector<std::string> LinhasLeituraX, LinhasMemoriaFiscal;
    // What the makers' library files hold: each file operation writes it to its file when it is
    // not empty, and writes nothing when it is.
    std::string ConteudoArquivo;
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
    std::string NumECF() override { return Texto("NumECF", TDAZaECFClass::NumECF()); }
    std::string CNPJ() override { return Texto("CNPJ", TDAZaECFClass::CNPJ()); }
    std::string IE() override { return Texto("IE", TDAZaECFClass::IE()); }
    std::string IM() override { return Texto("IM", TDAZaECFClass::IM()); }
    std::string Cliche() override { return Texto("Cliche", TDAZaECFClass::Cliche()); }
    double Subtotal() override { return Valor("Subtotal", TDAZaECFClass::Subtotal()); }
    double TotalPago() override { return Valor("TotalPago", TDAZaECFClass::TotalPago()); }
    int NumUltItem() override { return int(Valor("NumUltItem", TDAZaECFClass::NumUltItem())); }
    bool GavetaAberta() override { return Valor("GavetaAberta", TDAZaECFClass::GavetaAberta()) != 0; }
    bool Arredonda() override { return Valor("Arredonda", TDAZaECFClass::Arredonda()) != 0; }
    TDateTime DataHora() override;
    TDateTime DataMovimento() override;

    std::string EnviaComando_ECF(const std::string& cmd) override;
    std::string TraduzirTag(const std::string& ATag) override;
    std::string TraduzirTagBloco(const std::string& ATag, const std::string& Conteudo) override;

    bool TestaPodeAbrirCupom() override;
    void IdentificaOperador(const std::string& Nome) override;
    void IdentificaPAF(const std::string& NomeVersao, const std::string& MD5) override;
    void AbreCupom() override;
    void AbreBilhetePassagem(const std::string& Origem, const std::string& Destino, const std::string& Linha,
                             const std::string& Agencia, TDateTime DataHora, const std::string& Poltrona,
                             const std::string& Plataforma, TDAZaECFTipoBilhete Tipo, const std::string& UFDestino,
                             const std::string& PassageiroRG, const std::string& PassageiroNome,
                             const std::string& PassageiroEnd) override;
    void LegendaInmetroProximoItem() override;
    void VendeItem(const std::string& Codigo, const std::string& Descricao, const std::string& AliquotaECF, double Qtd,
                   double ValorUnitario, double ValorDescontoAcrescimo, const std::string& Unidade,
                   const std::string& TipoDescontoAcrescimo, const std::string& DescontoAcrescimo,
                   int CodDepartamento) override;
    void VendeItemEx(const TDAZaECFItemEx& Item) override;
    void DescontoAcrescimoItemAnterior(double ValorDescontoAcrescimo, const std::string& DescontoAcrescimo,
                                       const std::string& TipoDescontoAcrescimo, int NumItem) override;
    void SubtotalizaCupom(double DescontoAcrescimo, const std::string& MensagemRodape) override;
    void CancelaDescontoAcrescimoSubTotal(char TipoAcrescimoDesconto) override;
    void EfetuaPagamento(const std::string& CodFormaPagto, double Valor, const std::string& Observacao,
                         bool ImprimeVinculado, int CodMeioPagamento) override;
    void EstornaPagamento(const std::string& CodFormaPagtoEstornar, const std::string& CodFormaPagtoEfetivar,
                          double Valor, const std::string& Observacao) override;
    void FechaCupom(const std::string& Observacao, int IndiceBMP) override;
    void CancelaItemVendido(int NumItem) override;
    void CancelaItemVendidoParcial(int NumItem, double Quantidade) override;
    void CancelaDescontoAcrescimoItem(int NumItem, const std::string& TipoAcrescimoDesconto) override;
    int EstornaCCD(bool Todos) override;
    void AbreGaveta() override;
    void MudaArredondamento(bool Arredondar) override;
    void ProgramarBitmapPromocional(int Indice, const std::string& NomeArquivoBMP, TDAZaAlinhamento Alinhamento) override;
    void ImprimeCheque(const std::string& Banco, double Valor, const std::string& Favorecido,
                       const std::string& Cidade, TDateTime Data, const std::string& Observacao) override;
    using TDAZaECFClass::ArquivoMFD_Binario_DLL;
    void ArquivoMFD_Binario_DLL(TDAZaECFTipoDownloadMFD Tipo, const std::string& NomeArquivo,
                                const std::string& StrInicial, const std::string& StrFinal) override;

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
    void LeituraMemoriaFiscal(int ReducaoInicial, int ReducaoFinal, bool Simplificada) override;
    void LeituraMemoriaFiscal(TDateTime DataInicial, TDateTime DataFinal, bool Simplificada) override;
    void LeituraMemoriaFiscalSerial(int ReducaoInicial, int ReducaoFinal, std::vector<std::string>& Linhas,
                                    bool Simplificada) override;
    void LeituraMemoriaFiscalSerial(TDateTime DataInicial, TDateTime DataFinal, std::vector<std::string>& Linhas,
                                    bool Simplificada) override;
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

private:
    // Notes the call and raises the failure the test set for `operacao`.
    void Registra(const std::string& operacao, const std::string& detalhe = "");
    std::string Texto(const char* nome, std::string base) const;
    double Valor(const char* nome, double base) const;
    void GravaArquivo(const std::string& NomeArquivo) const;
    size_t proximoEstado_ = 0;
    std::string falhaPelaPorta_;  // the failure the printer answers to the command being sent
};

}  // namespace vantre::test
