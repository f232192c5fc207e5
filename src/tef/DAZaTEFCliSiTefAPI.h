#pragma once
// The CliSiTef client library ("CliSiTef32I.so"), loaded at run time: its eleven exports bound by
// name and one method per export. Texts cross the library boundary in the workstation's 8-bit
// code page (CP1252), zero-terminated; the program's side is UTF-8.

#include "base/DateTime.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vantre {

// The library's exports as this program declares and calls them.
extern "C" {
using TConfiguraIntSiTefInterativoEx = int32_t (*)(const char* EnderecoIP, const char* CodigoLoja,
                                                   const char* NumeroTerminal, int16_t ConfiguraResultado,
                                                   const char* ParametrosAdicionais);
using TIniciaFuncaoSiTefInterativo = int32_t (*)(int32_t Modalidade, const char* Valor, const char* Documento,
                                                 const char* DataFiscal, const char* HoraFiscal, const char* Operador,
                                                 const char* Restricoes);
using TFinalizaFuncaoSiTefInterativo = void (*)(int16_t Confirma, const char* Documento, const char* DataFiscal,
                                                const char* HoraFiscal, const char* ParamAdic);
using TContinuaFuncaoSiTefInterativo = int32_t (*)(int32_t* ProximoComando, int32_t* TipoCampo,
                                                   int16_t* TamanhoMinimo, int16_t* TamanhoMaximo, char* Buffer,
                                                   int32_t TamBuffer, int32_t ContinuaNavegacao);
using TEscreveMensagemPermanentePinPad = int32_t (*)(const char* Mensagem);
using TObtemQuantidadeTransacoesPendentes = int32_t (*)(const char* DataFiscal, const char* Documento);
using TEnviaRecebeSiTefDireto = int32_t (*)(int16_t RedeDestino, int16_t FuncaoSiTef, int16_t OffsetCartao,
                                            const char* DadosTx, int32_t TamDadosTx, char* DadosRx,
                                            int32_t TamMaxDadosRx, int32_t* CodigoResposta, int16_t TempoEsperaRx,
                                            const char* Documento, const char* DataFiscal, const char* HoraFiscal,
                                            const char* Operador, int32_t TipoTransacao);
using TValidaCampoCodigoEmBarras = int32_t (*)(const char* Dados, int16_t* Tipo);
using TVerificaPresencaPinPad = int32_t (*)();
using TObtemDadoPinPadDiretoEx = int32_t (*)(const char* ChaveAcesso, const char* Identificador,
                                             const char* Entrada, char* Saida);
using TLeDigitoPinPad = int32_t (*)(const char* MensagemDisplay, char* Saida);
}

class TDAZaTEFCliSiTefAPI {
public:
    static constexpr const char* kNomeBiblioteca = "CliSiTef32I.so";
    static constexpr int kTamanhoBuffer = 20001;
    // The exports, in the order they are bound.
    static const std::array<const char*, 11> kFuncoes;

    TDAZaTEFCliSiTefAPI() = default;
    virtual ~TDAZaTEFCliSiTefAPI();
    TDAZaTEFCliSiTefAPI(const TDAZaTEFCliSiTefAPI&) = delete;
    TDAZaTEFCliSiTefAPI& operator=(const TDAZaTEFCliSiTefAPI&) = delete;

    // True while all eleven exports are bound. Setting true loads ("Erro ao carregar a função:"
    // + export + " de: " + file when the file or an export is missing; what was bound stays bound,
    // so the next attempt asks only for the missing ones); false unloads.
    bool Inicializada() const { return FInicializada; }
    void SetInicializada(bool v);
    // Folder of the library; empty: the loader's search path.
    std::string PathDLL;
    std::string ArquivoBiblioteca() const;

    int ConfiguraIntSiTefInterativo(const std::string& EnderecoIP, const std::string& CodigoLoja,
                                    const std::string& NumeroTerminal, int16_t ConfiguraResultado,
                                    const std::string& ParametrosAdicionais);
    int IniciaFuncaoSiTefInterativo(int Modalidade, const std::string& Valor, const std::string& Documento,
                                    const std::string& DataFiscal, const std::string& HoraFiscal,
                                    const std::string& Operador, const std::string& Restricoes);
    // `Buffer` goes in as the answer to the previous command and comes back as the data of the
    // next one (up to its zero byte, trailing blanks and control characters removed).
    int ContinuaFuncaoSiTefInterativo(int& ProximoComando, int& TipoCampo, int& TamanhoMinimo, int& TamanhoMaximo,
                                      std::string& Buffer, int ContinuaNavegacao);
    void FinalizaFuncaoSiTefInterativo(int Confirma, const std::string& Documento, const std::string& DataFiscal,
                                       const std::string& HoraFiscal, const std::string& ParamAdic);
    int ObtemQuantidadeTransacoesPendentes(TDateTime DataFiscal, const std::string& Documento);
    // Date and time are today's; the received text (first `result` bytes) goes to `Recebido`.
    int EnviaRecebeSiTefDireto(int16_t RedeDestino, int16_t FuncaoSiTef, int16_t OffsetCartao,
                               const std::string& DadosTx, int32_t& CodigoResposta, int16_t TempoEsperaRx,
                               const std::string& Documento, const std::string& Operador, int TipoTransacao,
                               std::string& Recebido);
    int ValidaCampoCodigoEmBarras(const std::string& Dados, int16_t& Tipo);
    bool VerificaPresencaPinPad();
    int DefineMensagemPermanentePinPad(const std::string& Mensagem);
    // A document typed on the PIN pad: 1 CPF, 2 CNPJ, 3 mobile number; anything else: empty
    // without asking the library. These two do not load the library themselves.
    std::string ObtemDadoPinPadDiretoEx(int TipoDocumento, const std::string& ChaveAcesso,
                                        const std::string& Identificador);
    std::string LeDigitoPinPad(const std::string& MensagemDisplay);

    // The input description of each PIN-pad document kind (empty for an unknown kind).
    static std::string EntradaPinPad(int TipoDocumento);
    static std::string TraduzirErroInicializacao(int Status);
    static std::string TraduzirErroTransacao(int Status);

protected:
    // Looks an export up in a loaded module (tests watch which names are asked).
    virtual void* ProcurarFuncao(void* Modulo, const char* Nome);

private:
    void CarregarFuncoes();
    void DescarregarFuncoes();
    bool CarregarSeNecessario();

    bool FInicializada = false;
    // The modules opened (one per file path that bound something), closed once on unload.
    std::vector<std::pair<std::string, void*>> FModulos;
    std::array<void*, 11> FPontos{};
    std::vector<char> FBuffer = std::vector<char>(kTamanhoBuffer, '\0');
};

}  // namespace vantre
