// The ESC/ECF exchange through the Epson library, for a printer on a device served by host
// call-backs: the library owns the port; every command goes as one text and comes back as one.
#include <cstring>
#include <vector>

#include "base/Format.h"
#include "devices/DAZaDevice.h"
#include "ecf/DAZaECFErros.h"
#include "ecf/DAZaECFKit.h"
#include "ecf/drivers/epson/DAZaECFEpsonInterno.h"
#include "ecf/drivers/escecf/DAZaECFEscECFDriver.h"

namespace vantre {

namespace {

// The library's output buffer, and how much of it a reply may take.
constexpr size_t kEpsonDLLBuffer = 65540;
constexpr size_t kEpsonDLLMaxResposta = 65537;

}  // namespace

struct TDAZaECFEscECFProtocoloEpsonDLL::Funcoes {
    TDAZaECFBiblioteca Biblioteca;
    int (*Serial_Abrir_Porta)(int baud, int porta) = nullptr;
    int (*Serial_Fechar_Porta)() = nullptr;
    int (*Send_From_FileEX)(const char* comando, char* resposta) = nullptr;
    std::vector<char> Buffer = std::vector<char>(kEpsonDLLBuffer, '\0');
};

TDAZaECFEscECFProtocoloEpsonDLL::TDAZaECFEscECFProtocoloEpsonDLL(TDAZaECFEscECF* AECFEscECF)
    : TDAZaECFEscECFProtocolo(AECFEscECF), fsDLL(std::make_unique<Funcoes>()) {
    using B = TDAZaECFBiblioteca;
    fsDLL->Biblioteca.Carrega(AECFEscECF->PathDLL(), kBibliotecaEpson,
                              {B::Entrada("EPSON_Serial_Abrir_Porta", fsDLL->Serial_Abrir_Porta),
                               B::Entrada("EPSON_Serial_Fechar_Porta", fsDLL->Serial_Fechar_Porta),
                               B::Entrada("EPSON_Send_From_FileEX", fsDLL->Send_From_FileEX)},
                              B::TNomeNaMensagem::Arquivo);
}

TDAZaECFEscECFProtocoloEpsonDLL::~TDAZaECFEscECFProtocoloEpsonDLL() {
    // The library's port is not left open behind a protocol object that goes.
    try {
        if (fsPortaAberta) FechaPorta();
    } catch (...) {
    }
}

void TDAZaECFEscECFProtocoloEpsonDLL::Ativar() {
    TDAZaECFEscECF& d = *fsECF;
    d.fpPaginaDeCodigo = 852;
    // The port stays with the library from its first opening until this object closes it.
    if (!fsPortaAberta) {
        d.GravaLog("   xEPSON_Serial_Abrir_Porta( 115200, 0 )");
        const int r = fsDLL->Serial_Abrir_Porta(115200, 0);
        if (r != 0)
            throw EDAZaECFErro("Erro: " + IntToStr(r) + " ao abrir a Porta: " + (d.Device() ? d.Device()->Porta() : "") +
                               ", usando: " + kBibliotecaEpson);
        fsPortaAberta = true;
    }
    d.TDAZaECFClass::Ativar();
}

void TDAZaECFEscECFProtocoloEpsonDLL::FechaPorta() {
    TDAZaECFEscECF& d = *fsECF;
    d.GravaLog("   xEPSON_Serial_Fechar_Porta");
    fsPortaAberta = false;
    const int r = fsDLL->Serial_Fechar_Porta();
    if (r != 0)
        throw EDAZaECFErro("Erro: " + IntToStr(r) + " ao Fechar a PortaPorta: " + (d.Device() ? d.Device()->Porta() : "") +
                           ", usando: " + kBibliotecaEpson);
}

void TDAZaECFEscECFProtocoloEpsonDLL::Desativar() {
    FechaPorta();
    TDAZaECFEscECFProtocolo::Desativar();
}

std::string TDAZaECFEscECFProtocoloEpsonDLL::EnviaComando_ECF(const std::string& ACmd) {
    TDAZaECFEscECF& d = *fsECF;
    TDAZaECFEscECFComando& cmd = d.fsComando;
    TDAZaECFEscECFResposta& resp = d.fsResposta;
    if (!ACmd.empty()) cmd.PreparaComando(ACmd);
    // The library text carries no extension, but an extended command without one is refused
    // here as on the serial line, before anything goes out.
    if (cmd.CMD() == 255 && cmd.EXT() == 0) throw EDAZaECFErro("Para comandos 255, EXT deve ser especificado");
    resp.Clear(true);
    d.fpComandoEnviado.clear();
    d.fpRespostaComando.clear();

    const std::string texto = TextoComandoEpsonDLL(cmd);
    d.GravaLog("   xEPSON_Send_From_FileEX -> " + texto, true);
    std::vector<char>& buffer = fsDLL->Buffer;
    std::fill(buffer.begin(), buffer.end(), '\0');
    const int r = fsDLL->Send_From_FileEX(texto.c_str(), buffer.data());
    d.fpComandoEnviado = texto;

    std::string resposta(buffer.data(), strnlen(buffer.data(), kEpsonDLLMaxResposta));
    while (!resposta.empty() && static_cast<unsigned char>(resposta.back()) <= ' ') resposta.pop_back();
    d.fpRespostaComando = resposta;
    d.GravaLog("      Resp: " + IntToStr(r) + "  Retorno:" + resposta, true);
    if (r != 0 && resposta.empty()) throw EDAZaECFErro("Erro: " + IntToStr(r) + " ao executar EPSON_Send_From_FileEX");

    LeRespostaEpsonDLL(resposta, resp);
    if (resp.CAT() != 0)
        d.ErroRetornadoImpressora(resp.DescreveErroResposta(d.fsMarca), resp.CAT() == 12);
    else
        d.PausaAposComando();
    return d.fpRespostaComando;
}

}  // namespace vantre
