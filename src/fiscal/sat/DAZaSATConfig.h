#pragma once
// The settings a SAT component owns: TDAZaSATConfig (what goes into every CF-e, the code page of
// the device's answers, the schema of ValidarDadosVenda) and TDAZaSATConfigArquivos (which of the
// returned and sent documents are kept, in which folders, under which prefixes), with the folder
// computation CalcPath. EDAZaSATErro is the error of the component and its drivers.
//
// Both settings belong to one TDAZaSAT (taken by reference, so no other owner can be given).

#include <cstdint>
#include <string>

#include "base/DateTime.h"
#include "base/Exception.h"
#include "fiscal/model/pcnConversao.h"
#include "fiscal/transport/ssl/SSLTypes.h"

namespace vantre {

VANTRE_EXCEPTION(EDAZaSATErro, Exception);

class TDAZaSAT;

class TDAZaSATConfig {
public:
    explicit TDAZaSATConfig(TDAZaSAT& AOwner) : FOwner(AOwner) { Clear(); }
    TDAZaSATConfig(const TDAZaSATConfig&) = delete;
    TDAZaSATConfig& operator=(const TDAZaSATConfig&) = delete;

    void Clear();

    double infCFe_versaoDadosEnt = 0.07;
    std::string ide_CNPJ;  // the software house
    int ide_numeroCaixa = 0;
    TpcnTipoAmbiente ide_tpAmb = taHomologacao;
    std::string emit_CNPJ;
    std::string emit_IE;
    std::string emit_IM;
    TpcnRegTrib emit_cRegTrib = RTSimplesNacional;
    TpcnRegTribISSQN emit_cRegTribISSQN = RTISSMicroempresaMunicipal;
    TpcnindRatISSQN emit_indRatISSQN = irSim;
    uint16_t PaginaDeCodigo = 0;  // of the device's answers; 0 = CP1252, the house's ANSI code page
    std::string ArqSchema;

    bool EhUTF8() const { return PaginaDeCodigo == 65001; }
    void SetEhUTF8(bool valor);
    TSSLXmlSignLib XmlSignLib() const { return FXmlSignLib; }
    // Also the owner's SSL library.
    void SetXmlSignLib(TSSLXmlSignLib valor);

    // The name of the code page of the device's answers, for FromCodePage.
    std::string NomePaginaDeCodigo() const;

private:
    TDAZaSAT& FOwner;
    TSSLXmlSignLib FXmlSignLib = TSSLXmlSignLib::xsNone;
};

class TDAZaSATConfigArquivos {
public:
    explicit TDAZaSATConfigArquivos(TDAZaSAT& AOwner) : FOwner(AOwner) { Clear(); }
    TDAZaSATConfigArquivos(const TDAZaSATConfigArquivos&) = delete;
    TDAZaSATConfigArquivos& operator=(const TDAZaSATConfigArquivos&) = delete;

    void Clear();

    bool SalvarCFe = false;
    bool SalvarCFeCanc = false;
    bool SalvarEnvio = false;
    bool SepararPorCNPJ = false;
    bool SepararPorModelo = false;
    bool SepararPorAno = false;
    std::string PrefixoArqCFe = "AD";
    std::string PrefixoArqCFeCanc = "ADC";

    bool SepararPorMes() const { return FSepararPorMes; }
    void SetSepararPorMes(bool valor);  // false also turns the day off
    bool SepararPorDia() const { return FSepararPorDia; }
    void SetSepararPorDia(bool valor);  // true also turns the month on

    // Stored trimmed, without trailing "/" or "\"; read empty they become, once, the program
    // folder + "Vendas", "Cancelamentos" or "Enviado".
    std::string PastaCFeVenda();
    std::string PastaCFeCancelamento();
    std::string PastaEnvio();
    void SetPastaCFeVenda(const std::string& valor) { FPastaCFeVenda = SemBarraFinal(valor); }
    void SetPastaCFeCancelamento(const std::string& valor) { FPastaCFeCancelamento = SemBarraFinal(valor); }
    void SetPastaEnvio(const std::string& valor) { FPastaEnvio = SemBarraFinal(valor); }

    // The folder of a kept file (APath, else PastaCFeVenda; subfolders by CNPJ, model, year,
    // month, day; the owner's OnCalcPath), ending in one "/". Creates nothing.
    std::string CalcPath(const std::string& APath, std::string CNPJ, TDateTime Data);

private:
    static std::string SemBarraFinal(const std::string& valor);
    std::string PastaPadrao(std::string& pasta, const char* nome);

    TDAZaSAT& FOwner;
    bool FSepararPorMes = false;
    bool FSepararPorDia = false;
    std::string FPastaCFeVenda, FPastaCFeCancelamento, FPastaEnvio;
};

}  // namespace vantre
