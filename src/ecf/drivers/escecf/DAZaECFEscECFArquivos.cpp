// The ESC/ECF driver's fiscal-memory and journal files: made by a driver of the printer's own
// brand (Bematech, Daruma, Epson) on the same device, through that maker's library, while this
// driver lends it the port. Creating a driver resets the shared device's line settings, so they
// are kept before and put back exactly afterwards, whatever happened.
#include <exception>

#include "devices/DAZaDevice.h"
#include "ecf/DAZaECFErros.h"
#include "ecf/drivers/bematech/DAZaECFBematech.h"
#include "ecf/drivers/daruma/DAZaECFDaruma.h"
#include "ecf/drivers/epson/DAZaECFEpson.h"
#include "ecf/drivers/escecf/DAZaECFEscECFDriver.h"

namespace vantre {

namespace {

// The device's port and line settings, as they were.
struct ArqEscDispositivo {
    explicit ArqEscDispositivo(TDAZaDevice& d)
        : porta(d.Porta()), tipo(d.DeviceType()), baud(d.Baud()), data(d.Data()), paridade(d.Parity()),
          stop(d.Stop()), handShake(d.HandShake()), hardFlow(d.HardFlow()), softFlow(d.SoftFlow()) {}

    void Restaura(TDAZaDevice& d) const {
        if (d.Ativo()) d.Desativar();
        d.SetPorta(porta);
        if (d.DeviceType() != tipo) d.SetDeviceType(tipo);
        d.SetBaud(baud);
        d.SetData(data);
        d.SetParity(paridade);
        d.SetStop(stop);
        d.SetHandShake(handShake);
        d.SetHardFlow(hardFlow);
        d.SetSoftFlow(softFlow);
    }

    std::string porta;
    TDAZaDeviceType tipo;
    int baud, data;
    TDAZaSerialParity paridade;
    TDAZaSerialStop stop;
    TDAZaHandShake handShake;
    bool hardFlow, softFlow;
};

}  // namespace

std::unique_ptr<TDAZaECFClass> TDAZaECFEscECF::CriaDriverDaMarca() {
    std::unique_ptr<TDAZaECFClass> driver;
    if (IsBematech()) {
        driver = std::make_unique<TDAZaECFBematech>(fpOwner);
    } else if (IsDaruma()) {
        driver = std::make_unique<TDAZaECFDaruma>(fpOwner);
        if (fpDevice) fpDevice->SetBaud(115200);
    } else if (IsEpson()) {
        driver = std::make_unique<TDAZaECFEpson>(fpOwner);
        if (fpDevice) {
            fpDevice->Desativar();
            fpDevice->SetPorta("USB");
            fpDevice->SetBaud(115200);
        }
    } else {
        return driver;
    }
    driver->SetPathDLL(PathDLL());
    driver->SetArqLOG(ArqLOG());
    return driver;
}

void TDAZaECFEscECF::ComDriverDaMarca(const char* Operacao, const std::function<void(TDAZaECFClass&)>& Executa) {
    if (!IsBematech() && !IsDaruma() && !IsEpson()) ErroNaoImplementado(Operacao);
    // Kept before any other driver touches the device.
    std::unique_ptr<ArqEscDispositivo> salvo;
    if (fpDevice) salvo = std::make_unique<ArqEscDispositivo>(*fpDevice);
    std::exception_ptr falha;
    try {
        std::unique_ptr<TDAZaECFClass> marca = CriaDriverDaMarca();
        Desativar();
        try {
            Executa(*marca);
        } catch (...) {
            falha = std::current_exception();
        }
        marca.reset();
    } catch (...) {
        if (!falha) falha = std::current_exception();
    }
    // The port goes back to this driver whatever the brand driver did (also when it failed before
    // this driver gave the port up); a failure to take it back is what the caller sees first.
    Desativar();
    if (salvo) salvo->Restaura(*fpDevice);
    Ativar();
    if (falha) std::rethrow_exception(falha);
}

void TDAZaECFEscECF::EspelhoMFD_DLL(TDateTime DataInicial, TDateTime DataFinal, const std::string& NomeArquivo,
                                    TDAZaECFTipoDocumentoSet Documentos) {
    ComDriverDaMarca("EspelhoMFD_DLL", [&](TDAZaECFClass& d) {
        d.EspelhoMFD_DLL(DataInicial, DataFinal, NomeArquivo, Documentos);
    });
}

void TDAZaECFEscECF::EspelhoMFD_DLL(int COOInicial, int COOFinal, const std::string& NomeArquivo,
                                    TDAZaECFTipoDocumentoSet Documentos) {
    ComDriverDaMarca("EspelhoMFD_DLL",
                     [&](TDAZaECFClass& d) { d.EspelhoMFD_DLL(COOInicial, COOFinal, NomeArquivo, Documentos); });
}

void TDAZaECFEscECF::ArquivoMFD_DLL(TDateTime DataInicial, TDateTime DataFinal, const std::string& NomeArquivo,
                                    TDAZaECFTipoDocumentoSet Documentos, TDAZaECFFinalizaArqMFD Finalidade) {
    ComDriverDaMarca("ArquivoMFD_DLL", [&](TDAZaECFClass& d) {
        d.ArquivoMFD_DLL(DataInicial, DataFinal, NomeArquivo, Documentos, Finalidade);
    });
}

void TDAZaECFEscECF::ArquivoMFD_DLL(int ContInicial, int ContFinal, const std::string& NomeArquivo,
                                    TDAZaECFTipoDocumentoSet Documentos, TDAZaECFFinalizaArqMFD Finalidade,
                                    TDAZaECFTipoContador TipoContador) {
    ComDriverDaMarca("ArquivoMFD_DLL", [&](TDAZaECFClass& d) {
        d.ArquivoMFD_DLL(ContInicial, ContFinal, NomeArquivo, Documentos, Finalidade, TipoContador);
    });
}

void TDAZaECFEscECF::ArquivoMF_Binario_DLL(const std::string& NomeArquivo) {
    ComDriverDaMarca("ArquivoMF_Binario_DLL", [&](TDAZaECFClass& d) { d.ArquivoMF_Binario_DLL(NomeArquivo); });
}

void TDAZaECFEscECF::ArquivoMFD_Binario_DLL(TDAZaECFTipoDownloadMFD Tipo, const std::string& NomeArquivo,
                                            const std::string& StrInicial, const std::string& StrFinal) {
    ComDriverDaMarca("ArquivoMFD_Binario_DLL",
                     [&](TDAZaECFClass& d) { d.ArquivoMFD_Binario_DLL(Tipo, NomeArquivo, StrInicial, StrFinal); });
}

void TDAZaECFEscECF::PafMF_GerarCAT52(TDateTime DataInicial, TDateTime DataFinal, const std::string& DirArquivos,
                                      const std::string& NumeroSerie) {
    const std::string serie = NumeroSerie.empty() ? NumSerie() : NumeroSerie;
    if (!IsBematech() && !IsDaruma() && !IsEpson()) {
        TDAZaECFClass::PafMF_GerarCAT52(DataInicial, DataFinal, DirArquivos, serie);
        return;
    }
    ComDriverDaMarca("PafMF_GerarCAT52",
                     [&](TDAZaECFClass& d) { d.PafMF_GerarCAT52(DataInicial, DataFinal, DirArquivos, serie); });
}

}  // namespace vantre
