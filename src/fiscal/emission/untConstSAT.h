#pragma once
// The SAT and MF-e settings of the workstation, for the whole run of the program: read from the
// workstation store (CONF/CONFIGURACAO.XML, the keys of the settings screen) when the program
// starts, before the main window, and again by CarregarConfiguracaoSAT after the settings screen
// saved them. It also owns the folders of the CF-e files and of the SAT logs under the program
// folder (created when loaded): CFeVenda/ and CFeCanc/ (MFE/MFEVenda/ and MFE/MFECancelamento/
// for the MF-e), Log/SAT/ (Log/MFE/) and Log/LogDaza/. Every folder name ends in one "/".
//
// The secrets (activation code, network passphrase and passwords) come plain from the store,
// which keeps them protected; they are never logged. The SAT executor takes a copy of the
// settings per operation (ConstSAT); the device's serial number is the only value it writes back.

#include <string>

#include "fiscal/sat/DAZaSATClass.h"
#include "fiscal/sat/pcnRede.h"

namespace vantre {

struct TConfiguracaoSAT {
    std::string PastaSistema;         // the program folder, with a trailing "/"
    std::string ArquivoConfiguracao;  // PastaSistema + "CONF/CONFIGURACAO.XML"
    std::string PastaLogDAZa;         // the SAT component's log and the XML of refused operations
    std::string SerieSAT;             // the device's serial number, known after the first issue
    std::string CNPJSoftwareHouse;
    std::string CaminhoDLLSAT;
    std::string CodigoAtivacaoSAT;
    std::string AssinaturaSoftwareHouse;
    double VersaoDadosEnt = 0.07;
    TDAZaSATModelo ModeloSAT = satNenhum;
    std::string PastaCFeVenda;
    std::string PastaCFeCancelamento;
    std::string PastaLogSAT;  // the daily ServerSAT_ log
    std::string PastaIntegradorEntrada;
    std::string PastaIntegradorSaida;
    int TimeOutIntegrador = 30;  // seconds
    TRede RedeSAT;               // the device's network settings
};

// A copy of the settings as loaded now.
TConfiguracaoSAT ConstSAT();

// The start-up: clears the serial number, sets the program folder and its files, loads.
void IniciaConstSAT();
// Loads every setting from the store, then creates the folders. A missing store is reported
// ("Arquivo de configuração não encontrado!") and leaves every setting as it was.
void CarregarConfiguracaoSAT();
// Creates the log, sale, cancellation and component-log folders (with their parents), in that
// order, and gives each name its one trailing "/". The first folder that cannot be created is
// reported and stops the creation: false.
bool CriarPastasSAT();

// Kept by the executor after it read the device's status.
void DefineSerieSAT(const std::string& serie);

// The settings' network security choice (0 "NONE", 1 "WEP", 2 "WPA-PERSONAL",
// 3 "WPA-ENTERPRISE") as the network document's value; another value gives no security.
TSegSemFio SegSemFioDoIndice(int indice);

}  // namespace vantre
