#pragma once
// The PayGo Web library's own interface as this program calls it: the capture structure that
// PW_iExecTransac fills, the operation record of PW_iGetOperationsEx and the signatures of the
// functions found by name in "PGWebLib.so". Plain C types only: the stand-in library of the tests
// is built from this header too. (The platform has one calling convention, so the library's
// stdcall needs no mark here.)

#include <cstddef>
#include <cstdint>

namespace vantre::pgweb {

// One capture asked by the library: the fields in the library's order, natural alignment.
struct PW_GetData {
    uint16_t wIdentificador;
    uint8_t bTipoDeDado;
    char szPrompt[84];
    uint8_t bNumOpcoesMenu;
    char vszTextoMenu[40][41];
    char vszValorMenu[40][256];
    char szMascaraDeCaptura[41];
    uint8_t bTiposEntradaPermitidos;
    uint8_t bTamanhoMinimo;
    uint8_t bTamanhoMaximo;
    uint32_t ulValorMinimo;
    uint32_t ulValorMaximo;
    uint8_t bOcultarDadosDigitados;
    uint8_t bValidacaoDado;
    uint8_t bAceitaNulo;
    char szValorInicial[41];
    uint8_t bTeclasDeAtalho;
    char szMsgValidacao[84];
    char szMsgConfirmacao[84];
    char szMsgDadoMaior[84];
    char szMsgDadoMenor[84];
    uint8_t bCapturarDataVencCartao;
    uint32_t ulTipoEntradaCartao;
    uint8_t bItemInicial;
    uint8_t bNumeroCapturas;
    char szMsgPrevia[84];
    uint8_t bTipoEntradaCodigoBarras;
    uint8_t bOmiteMsgAlerta;
    uint8_t bIniciaPelaEsquerda;
    uint8_t bNotificarCancelamento;
    uint8_t bAlinhaPelaDireita;
};
static_assert(sizeof(PW_GetData) == 12500, "PW_GetData must keep the library's size");
static_assert(offsetof(PW_GetData, ulValorMinimo) == 12012 && offsetof(PW_GetData, ulTipoEntradaCartao) == 12404);

// Room for the captures of one call of PW_iExecTransac (the count goes in as 10).
inline constexpr int kMaxCapturas = 11;

#pragma pack(push, 1)
struct TPW_OperationsEx {
    uint8_t bOperType;
    char szOperName[21];
    char szAuthSyst[21];
    char szValue[21];
    bool fAuthPreferential;
};
#pragma pack(pop)
static_assert(sizeof(TPW_OperationsEx) == 65, "TPW_OperationsEx is packed, 65 bytes");
using TArrPW_OperationsEx = TPW_OperationsEx[11];

extern "C" {
using TPW_iInit = int16_t (*)(const char* pszWorkingDir);
using TPW_iGetResult = int16_t (*)(uint16_t iInfo, char* pszData, uint32_t ulDataSize);
using TPW_iNewTransac = int16_t (*)(uint8_t bOper);
using TPW_iAddParam = int16_t (*)(uint16_t iParam, const char* szValue);
using TPW_iExecTransac = int16_t (*)(PW_GetData* vstParam, int16_t* piNumParam);
using TPW_iConfirmation = int16_t (*)(uint32_t ulResult, const char* pszReqNum, const char* pszLocRef,
                                      const char* pszExtRef, const char* pszVirtMerch, const char* pszAuthSyst);
using TPW_iSemArgumentos = int16_t (*)();  // PW_iIdleProc, PW_iPPAbort, PW_iPPRemoveCard, PW_End
using TPW_iPPEventLoop = int16_t (*)(char* pszDisplay, uint32_t ulDisplaySize);
using TPW_iPPIndice = int16_t (*)(uint16_t uiIndex);  // the PIN-pad steps of one capture
using TPW_iPPDisplay = int16_t (*)(const char* pszMsg);
using TPW_iPPGetUserData = int16_t (*)(uint16_t uiMessageId, uint8_t bMinLen, uint8_t bMaxLen, int16_t iToutSec,
                                       char* pszData);
using TPW_iPPCommTest = int16_t (*)(char* pszDisplay, uint32_t ulDisplaySize, uint8_t* pbPinPadPresent);
using TPW_iGetOperationsEx = int16_t (*)(uint8_t bOperType, TPW_OperationsEx* vstOperations, int16_t* piNumOperations,
                                         int16_t iStructSize);
}

}  // namespace vantre::pgweb
