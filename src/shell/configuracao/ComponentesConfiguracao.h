#pragma once
// The components the settings screen owns for its tests (scale, caller-identification line, NF-e,
// SAT with its extracts and receipt printer, card payments): they live as long as the screen and
// are never the ones the sale screens use. Only the screen's own files include this.

#include <memory>
#include <string>

class QGridLayout;
class QVBoxLayout;
class QWidget;

namespace vantre {

class TDAZaBAL;
class TLeitorIdentificadorChamada;
class TDAZaNFe;
class TDAZaSAT;
class TDAZaTEFD;
class TDAZaECF;
class TDAZaPosPrinter;
class TDAZaSATExtratoESCPOS;
class TDAZaSATExtratoFortes;
struct ConfiguracaoSATTela;

// A page of the screen: company fields and button groups on top, the keys' grid below.
struct PaginaTela {
    QWidget* aba = nullptr;
    QVBoxLayout* topo = nullptr;
    QGridLayout* grade = nullptr;
    int linha = 0, coluna = 0;
};

struct ComponentesConfiguracao {
    ComponentesConfiguracao();
    ~ComponentesConfiguracao();

    std::unique_ptr<TDAZaBAL> DAZaBAL1;
    std::unique_ptr<TLeitorIdentificadorChamada> ComPort1;
    std::unique_ptr<TDAZaNFe> DAZaNFe1;
    std::unique_ptr<TDAZaSAT> DAZaSAT;
    std::unique_ptr<TDAZaPosPrinter> DAZaPosPrinter;
    std::unique_ptr<TDAZaSATExtratoESCPOS> DAZaSATExtratoESCPOS;
    std::unique_ptr<TDAZaSATExtratoFortes> DAZaSATExtratoFortes;
    std::unique_ptr<ConfiguracaoSATTela> ConfigSAT;  // as the last preparation loaded it
    std::unique_ptr<TDAZaTEFD> DAZaTEFD1;
    std::unique_ptr<TDAZaECF> DAZaECF1;
};

// The screen's NF-e component, created at its first use.
TDAZaNFe& TfrmConfiguracao_NFe(ComponentesConfiguracao& c);

// The simulated fiscal printer of the card-payment tests: 0 free, 1 sale, 4 payment, 5 report.
// It outlives the screen, so a second opening finds it as the first left it.
unsigned char& EstadoECFSimulado();

}  // namespace vantre
