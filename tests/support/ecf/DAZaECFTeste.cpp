#include "support/ecf/DAZaECFTeste.h"

#include "devices/DAZaDevice.h"
#include "devices/SerialPort.h"
#include "ecf/DAZaECFKit.h"

namespace vantre::test {

namespace {
constexpr char STX = 0x02, ETX = 0x03;
}

std::string QuadroTesteECF(std::string_view texto) {
    std::string q(1, STX);
    q.append(texto);
    q += ETX;
    q += char(Soma8(texto));
    return q;
}

TDAZaECFTeste::TDAZaECFTeste(TDAZaECFDono* dono) : TDAZaECFClass(dono) {
    fpModeloStr = "Teste";
    fpRFDID = "TS";
    fpColunas = 40;
    if (fpDevice) fpDevice->SetHandShake(hsDTR_DSR);
}

void TDAZaECFTeste::Ativar() {
    if (fpAtivo) return;
    ExigePortaSerial();
    TDAZaECFClass::Ativar();
    try {
        if (NumSerie().empty()) ErroInicializacao();
    } catch (...) {
        Desativar();
        throw;
    }
}

std::string TDAZaECFTeste::EnviaComando_ECF(const std::string& cmd) {
    fpComandoEnviado.clear();
    fpRespostaComando.clear();
    const std::string quadro = QuadroTesteECF(cmd);
    auto rts = [this](bool on) {
        if (fpDevice) fpDevice->Serial().SetRTS(on);
    };
    for (;;) {
        rts(true);
        const bool enviado = TransmiteComando(quadro);
        rts(false);
        if (enviado) break;
    }
    fpComandoEnviado = quadro;
    LeResposta();
    const std::string& r = fpRespostaComando;
    const size_t etx = r.empty() || r[0] != STX ? std::string::npos : r.find(ETX, 1);
    if (etx == std::string::npos || r.size() <= etx + 1) ErroRetornadoImpressora("Resposta incompleta");
    const std::string texto = r.substr(1, etx - 1);
    if (uint8_t(r[etx + 1]) != Soma8(texto)) ErroRetornadoImpressora("Soma de verificação inválida");
    std::string dados;
    if (texto.rfind("ER|", 0) == 0) {
        const size_t barra = texto.find('|', 3);
        const std::string codigo = texto.substr(3, barra == std::string::npos ? std::string::npos : barra - 3);
        ErroRetornadoImpressora(DecodificarPaginaDeCodigoECF(barra == std::string::npos ? "" : texto.substr(barra + 1)),
                                codigo == "99");
    } else if (texto.rfind("OK|", 0) == 0) {
        dados = texto.substr(3);
    }
    PausaAposComando();
    return dados;
}

bool TDAZaECFTeste::VerificaFimLeitura(std::string& Retorno, TDateTime&) {
    if (Retorno.empty() || Retorno[0] != STX) return false;
    const size_t etx = Retorno.find(ETX, 1);
    return etx != std::string::npos && Retorno.size() > etx + 1;
}

std::string TDAZaECFTeste::NumSerie() {
    return FatoECF("NumSerie", [this] { return EnviaComando("NS"); });
}

TDAZaECFEstado TDAZaECFTeste::Estado() {
    const std::string e = EnviaComando("ST");
    static const std::string letras = "LVPRBZXN";
    static const TDAZaECFEstado estados[] = {estLivre,     estVenda,   estPagamento, estRelatorio,
                                             estBloqueada, estRequerZ, estRequerX,   estNaoFiscal};
    const size_t i = e.empty() ? std::string::npos : letras.find(e[0]);
    fpEstado = i == std::string::npos ? estDesconhecido : estados[i];
    return fpEstado;
}

void TDAZaECFTeste::AbreRelatorioGerencial(int Indice) { EnviaComando("RG" + CampoNumerico(Indice, 2)); }
void TDAZaECFTeste::LinhaRelatorioGerencial(const std::string& Linha, int) { ImprimeLinhaALinha(Linha, "LN"); }
void TDAZaECFTeste::FechaRelatorio() { EnviaComando("FR"); }

}  // namespace vantre::test
