// DataRegis cheques: the layout of each bank (a row of bank code, bank name and 20 layout digits
// the printer takes as they are) and the "UA" command that prints a cheque with it.
#include <cmath>
#include <filesystem>
#include <fstream>

#include "base/Format.h"
#include "base/ProgramFolder.h"
#include "base/Text.h"
#include "ecf/DAZaECFKit.h"
#include "ecf/drivers/dataregis/DAZaECFDataRegis.h"

namespace vantre {

namespace {
namespace fn_dataregis_chq {

// The layouts the driver knows without a layout file; the other banks' rows come from
// "prgbco.txt".
const char* const Modelos[] = {
    "001BANCO DO BRASIL S/A     02750412070010001325",
    "237BANCO BRASILEIRO DE DESC03720600090012001534",
    "341BANCO ITAU S/A          02800512070010001334",
};

}  // namespace fn_dataregis_chq
}  // namespace

void TDAZaECFDataRegis::CarregaModelosCheque() {
    if (!fsArqPrgBcoTXT.empty() && !std::filesystem::exists(fsArqPrgBcoTXT)) {
        const std::string arquivo = fsArqPrgBcoTXT;
        fsArqPrgBcoTXT.clear();  // the next use loads the default layouts
        fsModelosCheque.clear();
        throw EDAZaECFErro("Arquivo " + arquivo + " não encontrado. " + "Valores padrões serão utilizados.");
    }
    const std::string arquivo = fsArqPrgBcoTXT.empty() ? ProgramFolder::File("prgbco.txt") : fsArqPrgBcoTXT;
    fsModelosCheque.clear();
    std::ifstream in(arquivo, std::ios::binary);
    if (!in.good()) {
        fsModelosCheque.assign(std::begin(fn_dataregis_chq::Modelos), std::end(fn_dataregis_chq::Modelos));
        return;
    }
    std::string linha;
    while (std::getline(in, linha)) {
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        fsModelosCheque.push_back(linha);
    }
}

const std::vector<std::string>& TDAZaECFDataRegis::ModelosCheque() {
    if (fsModelosCheque.empty()) CarregaModelosCheque();
    return fsModelosCheque;
}

void TDAZaECFDataRegis::SetArqPrgBcoTXT(const std::string& arquivo) {
    fsArqPrgBcoTXT = arquivo;
    CarregaModelosCheque();
}

std::string TDAZaECFDataRegis::AchaModeloBanco(const std::string& Banco) {
    std::string banco = Trim(Banco);
    if (banco.size() < 3) banco.insert(0, 3 - banco.size(), '0');
    for (const std::string& linha : ModelosCheque())
        if (linha.compare(0, 3, banco) == 0) return TrechoResposta(linha, 28, 47);
    return {};
}

void TDAZaECFDataRegis::ImprimeCheque(const std::string& Banco, double Valor, const std::string& Favorecido,
                                      const std::string& Cidade, TDateTime Data, const std::string&) {
    const std::string modelo = AchaModeloBanco(Banco);
    if (modelo.empty()) throw EDAZaECFErro("Modelo de cheque do Banco: " + Banco + " não encontrado");
    const std::string cmd = "UA" + modelo + CampoValor(std::fabs(Valor), 2, 14, kCampoCheque) +
                            CampoTexto(CodificarPaginaDeCodigoECF(Favorecido), 50) +
                            CampoTexto(CodificarPaginaDeCodigoECF(Cidade), 20) + FormatDateTime("ddmmyy", Data);
    SetAguardaImpressao(true);
    EnviaComando(cmd, 30);
}

void TDAZaECFDataRegis::CancelaImpressaoCheque() {
    throw EDAZaECFErro("Impressora " + ModeloStr() + " não possui comando para " + "cancelar a impressão de cheques. " +
                       "\r\nPor favor desligue e ligue a impressora ou insira " + "um documento.");
}

}  // namespace vantre
