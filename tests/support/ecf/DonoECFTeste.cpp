/*
 * Stands between the code under test and the driver: each method adds a line to Chamadas and then
 * passes the call on to Driver(). Free text such as notes, footers and report lines is converted
 * to the printer's code page on the way, while codes, values and indexes go through unchanged. The
 * two journal readings also turn the driver's list of lines into a file.
 */
#include "support/ecf/DonoECFTeste.h"

#include <fstream>

#include "base/Format.h"

namespace vantre::test {

std::string TDonoECFTeste::RetornaInfoECF(const std::string& Registrador) {
    // The note is made before the driver is called, here and in the other methods, so an operation
    // that raises is still in the list.
    Chamadas.push_back("RetornaInfoECF(" + Registrador + ")");
    return Driver().RetornaInfoECF(Registrador);
}

void TDonoECFTeste::EfetuaPagamento(const std::string& CodFormaPagto, double Valor, const std::string& Observacao,
                                    bool ImprimeVinculado, int CodMeioPagamento) {
    // Just the form's code is noted; a test that needs the value has to look at what the driver
    // received.
    Chamadas.push_back("EfetuaPagamento(" + CodFormaPagto + ")");
    Driver().EfetuaPagamento(CodFormaPagto, Valor, Driver().CodificarPaginaDeCodigoECF(Observacao), ImprimeVinculado,
                             CodMeioPagamento);
}

void TDonoECFTeste::FechaCupom(const std::string& Observacao, int IndiceBMP) {
    Chamadas.push_back("FechaCupom");
    Driver().FechaCupom(Driver().CodificarPaginaDeCodigoECF(Observacao), IndiceBMP);
}

void TDonoECFTeste::AbreNaoFiscal(const std::string& CPF_CNPJ, const std::string& Nome, const std::string& Endereco) {
    Chamadas.push_back("AbreNaoFiscal");
    // Name and address go on as they were given, unlike the texts of the other non-fiscal
    // operations.
    Driver().AbreNaoFiscal(CPF_CNPJ, Nome, Endereco);
}

void TDonoECFTeste::RegistraItemNaoFiscal(const std::string& CodCNF, double Valor, const std::string& Obs) {
    // FloatToStr writes a decimal comma, so code "01" with 2.5 is noted as
    // "RegistraItemNaoFiscal(01, 2,5)".
    Chamadas.push_back("RegistraItemNaoFiscal(" + CodCNF + ", " + FloatToStr(Valor) + ")");
    Driver().RegistraItemNaoFiscal(CodCNF, Valor, Driver().CodificarPaginaDeCodigoECF(Obs));
}

void TDonoECFTeste::SubtotalizaNaoFiscal(double DescontoAcrescimo, const std::string& MensagemRodape) {
    Chamadas.push_back("SubtotalizaNaoFiscal");
    Driver().SubtotalizaNaoFiscal(DescontoAcrescimo, Driver().CodificarPaginaDeCodigoECF(MensagemRodape));
}

void TDonoECFTeste::EfetuaPagamentoNaoFiscal(const std::string& CodFormaPagto, double Valor,
                                             const std::string& Observacao, bool ImprimeVinculado) {
    Chamadas.push_back("EfetuaPagamentoNaoFiscal(" + CodFormaPagto + ", " + FloatToStr(Valor) + ")");
    Driver().EfetuaPagamentoNaoFiscal(CodFormaPagto, Valor, Driver().CodificarPaginaDeCodigoECF(Observacao),
                                      ImprimeVinculado);
}

void TDonoECFTeste::FechaNaoFiscal(const std::string& Observacao, int IndiceBMP) {
    // Notes the text as the caller gave it, before the conversion, so tests compare it in the
    // program's own encoding.
    Chamadas.push_back("FechaNaoFiscal(" + Observacao + ")");
    Driver().FechaNaoFiscal(Driver().CodificarPaginaDeCodigoECF(Observacao), IndiceBMP);
}

void TDonoECFTeste::AbreRelatorioGerencial(int Indice) {
    Chamadas.push_back("AbreRelatorioGerencial(" + IntToStr(Indice) + ")");
    Driver().AbreRelatorioGerencial(Indice);
}

void TDonoECFTeste::LinhaRelatorioGerencial(const std::string& Linha, int IndiceBMP) {
    // Neither the text nor the bitmap index is noted, so a report of three lines leaves three
    // equal entries.
    Chamadas.push_back("LinhaRelatorioGerencial");
    Driver().LinhaRelatorioGerencial(Driver().CodificarPaginaDeCodigoECF(Linha), IndiceBMP);
}

void TDonoECFTeste::AbreCupomVinculado(const std::string& COO, const std::string& CodFormaPagto,
                                       const std::string& CodComprovanteNaoFiscal, double Valor) {
    // Of the four arguments the note keeps the COO alone; the driver gets them all.
    Chamadas.push_back("AbreCupomVinculado(" + COO + ")");
    Driver().AbreCupomVinculado(COO, CodFormaPagto, CodComprovanteNaoFiscal, Valor);
}

void TDonoECFTeste::LinhaCupomVinculado(const std::string& Linha) {
    Chamadas.push_back("LinhaCupomVinculado");
    Driver().LinhaCupomVinculado(Driver().CodificarPaginaDeCodigoECF(Linha));
}

void TDonoECFTeste::PulaLinhas(int NumLinhas) {
    Chamadas.push_back("PulaLinhas(" + IntToStr(NumLinhas) + ")");
    Driver().PulaLinhas(NumLinhas);
}

void TDonoECFTeste::CortaPapel(bool CorteParcial) {
    Chamadas.push_back("CortaPapel");
    Driver().CortaPapel(CorteParcial);
}

namespace {
// The driver's serial reading of the journal, written to a file one line each (CR LF).
template <class Inicio>
void LeituraMFDEmArquivo(TDAZaECFClass& driver, Inicio inicial, Inicio final, const std::string& arquivo,
                         TDAZaECFTipoDocumentoSet documentos) {
    std::vector<std::string> linhas;
    // Inicio is TDateTime or int, and that type picks the driver's overload by date or by COO. The
    // reading comes before the file is opened, so if it raises, a file already there keeps its
    // content.
    driver.LeituraMFDSerial(inicial, final, linhas, documentos);
    // Binary mode keeps the CR LF written below as it is; in text mode Windows would make it CR CR
    // LF. An empty reading leaves an empty file.
    std::ofstream f(arquivo, std::ios::binary | std::ios::trunc);
    for (const auto& l : linhas) f << l << "\r\n";
}
}  // namespace

void TDonoECFTeste::LeituraMFDSerial(TDateTime DataInicial, TDateTime DataFinal, const std::string& NomeArquivo,
                                     TDAZaECFTipoDocumentoSet Documentos) {
    // Both overloads leave the same entry, so Chamadas does not tell a reading by date from one by
    // COO.
    Chamadas.push_back("LeituraMFDSerial");
    LeituraMFDEmArquivo(Driver(), DataInicial, DataFinal, NomeArquivo, Documentos);
}

void TDonoECFTeste::LeituraMFDSerial(int COOInicial, int COOFinal, const std::string& NomeArquivo,
                                     TDAZaECFTipoDocumentoSet Documentos) {
    Chamadas.push_back("LeituraMFDSerial");
    LeituraMFDEmArquivo(Driver(), COOInicial, COOFinal, NomeArquivo, Documentos);
}

}  // namespace vantre::test
