/*
 * Writes the calls made on the register and encrypted-file doubles as text lines, arguments
 * included, so a test can compare a whole sale with a list of strings. The register's methods here
 * go through Nota, which also runs the test's hook; the encrypted file's add to their own list and
 * answer with values the test has set. A call that is to fail is listed before its error is
 * raised.
 */
#include "support/ecf/LigacoesTeste.h"

#include "base/Format.h"
#include "ecf/DAZaECFErros.h"
#include "ecf/componente/DAZaECF.h"

namespace vantre::test {

// The line is stored before the hook runs, so a hook that looks at Chamadas finds the current call
// last.
void TDAZaRFDGravador::Nota(std::string chamada) {
    Chamadas.push_back(chamada);
    if (AoChamar) AoChamar(chamada);
}

// EstaAtivo changes after the note: a hook called with "Ativar" still reads the earlier state, and
// one that raises leaves it unchanged.
void TDAZaRFDGravador::Ativar() {
    Nota("Ativar");
    EstaAtivo = true;
}
void TDAZaRFDGravador::Desativar() {
    Nota("Desativar");
    EstaAtivo = false;
}
void TDAZaRFDGravador::VerificaParametros() {
    Nota("VerificaParametros");
    if (!FalhaVerificaParametros.empty()) throw EDAZaECFErro(FalhaVerificaParametros);
}
void TDAZaRFDGravador::AbreCupom() { Nota("AbreCupom"); }
void TDAZaRFDGravador::VendeItem(const std::string& Codigo, const std::string& Descricao, double Qtd,
                                 double ValorUnitario, const std::string& Unidade, double ValorDescAcres,
                                 const std::string& Aliquota) {
    // A comma with a blank parts the arguments, one without is the decimal comma: in "2, 3,5, UN"
    // the quantity is 2 and the unit value 3,5.
    Nota("VendeItem(" + Codigo + ", " + Descricao + ", " + FloatToStr(Qtd) + ", " +
                       FloatToStr(ValorUnitario) + ", " + Unidade + ", " + FloatToStr(ValorDescAcres) + ", " +
                       Aliquota + ")");
}
void TDAZaRFDGravador::SubTotalizaCupom(double DescontoAcrescimo) {
    Nota("SubTotalizaCupom(" + FloatToStr(DescontoAcrescimo) + ")");
}
void TDAZaRFDGravador::EfetuaPagamento(const std::string& DescricaoFormaPagto, double Valor) {
    Nota("EfetuaPagamento(" + DescricaoFormaPagto + ", " + FloatToStr(Valor) + ")");
}
void TDAZaRFDGravador::FechaCupom() { Nota("FechaCupom"); }
void TDAZaRFDGravador::CancelaCupom(int COO) { Nota("CancelaCupom(" + IntToStr(COO) + ")"); }
void TDAZaRFDGravador::CancelaItemVendido(int NumItem) {
    Nota("CancelaItemVendido(" + IntToStr(NumItem) + ")");
}
void TDAZaRFDGravador::Documento(const std::string& Denominacao) { Nota("Documento(" + Denominacao + ")"); }
void TDAZaRFDGravador::ReducaoZ(const std::string& DadosReducaoZ) {
    Nota("ReducaoZ(" + DadosReducaoZ + ")");
}

int TDAZaAACTeste::AchaIndiceECF(const std::string& NumeroSerie) {
    Chamadas.push_back("AchaIndiceECF(" + NumeroSerie + ")");
    return Indice;
}
int TDAZaAACTeste::VerificarGTECF(const std::string& NumeroSerie, double ValorGT) {
    Chamadas.push_back("VerificarGTECF(" + NumeroSerie + ", " + FloatToStr(ValorGT) + ")");
    return Verificacao;
}
void TDAZaAACTeste::AtualizarValorGT(const std::string& NumeroSerie, double ValorGT) {
    Chamadas.push_back("AtualizarValorGT(" + NumeroSerie + ", " + FloatToStr(ValorGT) + ")");
    if (FimDePapelAoAtualizar) throw EDAZaECFSemPapel("Sem papel");
}

}  // namespace vantre::test
