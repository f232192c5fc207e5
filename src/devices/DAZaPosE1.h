#pragma once
// TDAZaPosPrinterElginE1Service: a command set that, instead of printer bytes, builds one JSON
// document per print job for Elgin's E1 integration service and hands it over as a command file
// (answers come back as files) or over TCP. Attached to the printer as its external model.

#include <string>
#include <variant>
#include <vector>

#include "base/Exception.h"
#include "devices/DAZaPosPrinterClass.h"

namespace vantre {

VANTRE_EXCEPTION(EDAZaPosPrinterElginE1Service, Exception);

enum TElginE1Printers { prnI9, prnSmartPOS, prnM8 };

using TE1Valor = std::variant<int64_t, bool, double, std::string>;

struct TE1Funcao {
    std::string Funcao;
    std::vector<std::pair<std::string, TE1Valor>> Parametros;
};

class TE1Json {
public:
    std::string Modulo = "Impressor";
    std::vector<TE1Funcao> Comandos;
    TE1Funcao& Add(const std::string& funcao, std::vector<std::pair<std::string, TE1Valor>> parametros = {});
    std::string JSON() const;
    void SetJSON(const std::string& json);  // numbers become floating-point values
};

class TDAZaPosPrinterElginE1Service : public TDAZaPosPrinterClass {
public:
    explicit TDAZaPosPrinterElginE1Service(TDAZaPosPrinter* AOwner);

    TElginE1Printers Modelo = prnSmartPOS;
    std::string PastaEntradaE1;  // empty: <program folder>/E1/pathIN
    std::string PastaSaidaE1;    // empty: <program folder>/E1/pathOUT
    std::string IPePortaE1;      // "host:port": TCP instead of files
    std::string REspostaE1;
    TE1Json E1JSon;
    // The waits of the file exchange (tests shorten them).
    int TempoRespostaMs = 5000;

    void Configurar() override;
    void AntesDecodificar(std::string& ABinaryString) override;
    void AdicionarBlocoResposta(const std::string& ConteudoBloco) override;
    void DepoisDecodificar(std::string& ABinaryString) override;
    bool TraduzirTag(const std::string& ATag, std::string& TagTraduzida) override;
    bool TraduzirTagBloco(const std::string& ATag, const std::string& ConteudoBloco, std::string& BlocoTraduzido) override;
    std::string ComandoFonte(TDAZaPosTipoFonte TipoFonte, bool Ligar) override;
    std::string ComandoConfiguraModoPagina() override;
    std::string ComandoPosicionaModoPagina(TPoint APoint) override;
    void LerStatus(TDAZaPosPrinterStatus& AStatus) override;
    std::string LerInfo() override;

    void Enviar(const std::string& AJson);
    std::string PastaEntrada() const;
    std::string PastaSaida() const;

private:
    void AddTexto(const std::string& texto);
    std::vector<std::pair<std::string, TE1Valor>> ParametrosConexao() const;
    int LerStatusParam(int param);
    void EnviarTCP(const std::string& AJson);
    void EnviarArquivo(const std::string& AJson);
    int fSequencia = 0;
};

}  // namespace vantre
