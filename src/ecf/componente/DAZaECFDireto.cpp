// The printer's own operations through the component: raw commands, the drawer, cheques, the
// printer's settings, the operator and the program's identification, and queries.
#include "base/Format.h"
#include "base/Rounding.h"
#include "base/Text.h"
#include "ecf/DAZaECFKit.h"
#include "ecf/componente/DAZaECF.h"

namespace vantre {

// The label goes to Rotula before the driver is called, an order that each operation in these
// methods keeps; the reply comes back exactly as the driver gives it.
std::string TDAZaECF::EnviaComando(const std::string& cmd) {
    Rotula("EnviaComando( " + cmd + " )");
    return fsECF->EnviaComando(cmd);
}

std::string TDAZaECF::EnviaComando(const std::string& cmd, int lTimeOut) {
    Rotula("EnviaComando( " + cmd + ", " + IntToStr(lTimeOut) + " )");
    return fsECF->EnviaComando(cmd, lTimeOut);
}

void TDAZaECF::CorrigeEstadoErro(bool ReducaoZ) {
    Rotula("CorrigeEstadoErro");
    fsECF->CorrigeEstadoErro(ReducaoZ);
}

void TDAZaECF::AbreGaveta() {
    Rotula("AbreGaveta");
    fsECF->AbreGaveta();
}

void TDAZaECF::ImprimeCheque(const std::string& Banco, double Valor, const std::string& Favorecido,
                             const std::string& Cidade, TDateTime Data, const std::string& Observacao) {
    // The note is reduced to one line first, so the label and the cheque carry the same text.
    const std::string obs = TextoEmUmaLinha(Observacao);
    // Rounded before both uses, so the label shows the very amount sent to the printer: 10.125
    // becomes 10.12, the tie going to the even cent.
    Valor = RoundHalfEven(Valor, 2);
    Rotula("ImprimeCheque( " + Banco + " , " + FloatToStr(Valor) + " , " + Favorecido + " , " + Cidade + " , " +
           FormatDateTime("dd/mm/yyyy", Data) + " , " + obs + " )");
    // Only the texts bound for the printer are converted to its code page; the label above keeps
    // program text.
    fsECF->ImprimeCheque(Banco, Valor, CodificarPaginaDeCodigoECF(Favorecido), CodificarPaginaDeCodigoECF(Cidade),
                         Data, CodificarPaginaDeCodigoECF(obs));
}

void TDAZaECF::CancelaImpressaoCheque() {
    Rotula("CancelaImpressaoCheque");
    fsECF->CancelaImpressaoCheque();
}

std::string TDAZaECF::LeituraCMC7() {
    Rotula("LeituraCMC7");
    return fsECF->LeituraCMC7();
}

void TDAZaECF::ImpactoAgulhas(int NivelForca) {
    Rotula("ImpactoAgulhas( " + IntToStr(NivelForca) + " )");
    fsECF->ImpactoAgulhas(NivelForca);
}

void TDAZaECF::MudaHorarioVerao() {
    Rotula("MudaHorarioVerao");
    fsECF->MudaHorarioVerao();
}

void TDAZaECF::MudaHorarioVerao(bool EHorarioVerao) {
    // The std::string at the front makes this a string concatenation whichever text type
    // TextoLogico returns, since two plain character pointers cannot be added.
    Rotula(std::string("MudaHorarioVerao( ") + TextoLogico(EHorarioVerao) + " )");
    fsECF->MudaHorarioVerao(EHorarioVerao);
}

void TDAZaECF::MudaArredondamento(bool Arredondar) {
    Rotula(std::string("MudaArredondamento( ") + TextoLogico(Arredondar) + " )");
    fsECF->MudaArredondamento(Arredondar);
}

void TDAZaECF::PreparaTEF() {
    Rotula("PreparaTEF");
    fsECF->PreparaTEF();
}

void TDAZaECF::IdentificaOperador(const std::string& Nome) {
    Rotula("IdentificaOperador(" + Nome + ")");
    // The printer gets the name in its own code page, while SetOperador keeps it as program text.
    // The flag is cleared last: if the printer refuses the name and throws, the identification
    // stays pending.
    fsECF->IdentificaOperador(CodificarPaginaDeCodigoECF(Nome));
    fsECF->SetOperador(Nome);
    fsIdentificarOperador = false;
}

std::string TDAZaECF::RetornaInfoECF(const std::string& Registrador) {
    Rotula("RetornaInfoECF(" + Registrador + ")");
    return fsECF->RetornaInfoECF(Registrador);
}

bool TDAZaECF::DecodificaTexto(char Operacao, const std::string& Texto, std::string& Resposta) {
    Rotula("DecodificaTexto");
    return fsECF->DecodificaTexto(Operacao, Texto, Resposta);
}

void TDAZaECF::ProgramarBitmapPromocional(int AIndice, const std::string& APathArquivo,
                                          TDAZaAlinhamento AAlinhamento) {
    // Whatever is neither right nor left is labelled "Centro"; the driver gets the enumeration
    // value itself.
    const char* alinhamento = AAlinhamento == alDireita ? "Direita" : AAlinhamento == alEsquerda ? "Esquerda" : "Centro";
    Rotula("ProgramarBitmapPromocional(" + IntToStr(AIndice) + "," + APathArquivo + "," + alinhamento + ")");
    fsECF->ProgramarBitmapPromocional(AIndice, APathArquivo, AAlinhamento);
}

}  // namespace vantre
