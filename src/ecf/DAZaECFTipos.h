#pragma once
// The enumerations and event types of the fiscal-printer layer, shared by the driver base, the
// component and every brand driver. Ordinal values count from 0 in the order written here.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

#include "devices/DAZaPosPrinterTypes.h"

namespace vantre {

class TDAZaECFClass;

enum TDAZaECFEstado {
    estNaoInicializada, estDesconhecido, estLivre, estVenda, estPagamento,
    estRelatorio, estBloqueada, estRequerZ, estRequerX, estNaoFiscal
};
// The identifier of a state as written in messages and the log: "estPagamento".
const char* NomeEstadoECF(TDAZaECFEstado estado);
// The state a memory file keeps as its ordinal; a value that names no state is a damaged file,
// refused with EDAZaECFErro naming the file before anything of it is taken.
TDAZaECFEstado EstadoDoArquivoECF(int valor, const std::string& arquivo);

enum TDAZaECFTipoDocumento {
    docRZ, docLX, docCF, docCFBP, docCupomAdicional, docCFCancelamento, docCCD, docAdicionalCCD,
    docSegViaCCD, docReimpressaoCCD, docEstornoCCD, docCNF, docCNFCancelamento, docSangria,
    docSuprimento, docEstornoPagto, docRG, docLMF, docTodos, docNenhum
};

// A set of document kinds: bit n stands for the kind of ordinal n.
class TDAZaECFTipoDocumentoSet {
public:
    constexpr TDAZaECFTipoDocumentoSet() = default;
    constexpr TDAZaECFTipoDocumentoSet(std::initializer_list<TDAZaECFTipoDocumento> tipos) {
        for (auto t : tipos) bits_ |= Bit(t);
    }
    constexpr bool Contem(TDAZaECFTipoDocumento t) const { return bits_ & Bit(t); }
    constexpr void Inclui(TDAZaECFTipoDocumento t) { bits_ |= Bit(t); }
    constexpr void Exclui(TDAZaECFTipoDocumento t) { bits_ &= ~Bit(t); }
    constexpr bool Vazio() const { return bits_ == 0; }
    constexpr uint32_t Bits() const { return bits_; }
    friend constexpr bool operator==(TDAZaECFTipoDocumentoSet, TDAZaECFTipoDocumentoSet) = default;

private:
    static constexpr uint32_t Bit(TDAZaECFTipoDocumento t) { return uint32_t(1) << unsigned(t); }
    uint32_t bits_ = 0;
};

enum TDAZaECFCHQEstado { chqIdle, chqPosicione, chqImprimindo, chqFimImpressao, chqRetire, chqAutenticacao };
enum TDAZaFormMsgEstado { fmsNenhum, fmsProcessando, fmsConcluido, fmsAbortado };
enum TDAZaECFTipoBilhete {
    tbRodIntermun, tbFerIntermun, tbAquIntermun, tbRodInterest, tbFerInterest, tbAquInterest,
    tbRodInternac, tbFerInternac, tbAquInternac
};
enum TDAZaECFFinalizaArqMFD { finMF, finMFD, finTDM, finRZ, finRFD, finNFP, finNFPTDM, finSintegra, finSPED };
enum TDAZaECFTipoContador { tpcCOO, tpcCRZ };
enum TDAZaECFTipoDownloadMFD { tdmfdTotal, tdmfdData, tdmfdCOO };
// The alignment of a promotional bitmap: the devices' alignment, whose three names it shares.
using TDAZaAlinhamento = TDAZaPosTipoAlinhamento;

// The printer models of the component; each names the driver class it creates.
enum TDAZaECFModelo {
    ecfNenhum, ecfNaoFiscal, ecfBematech, ecfSweda, ecfDaruma, ecfSchalter, ecfMecaf, ecfYanco,
    ecfDataRegis, ecfUrano, ecfICash, ecfQuattro, ecfFiscNET, ecfEpson, ecfNCR, ecfSwedaSTX,
    ecfEscECF, ecfECFVirtual
};

// Events of the driver. Texts are program text (UTF-8).
using TDAZaECFNotifyEvent = std::function<void(TDAZaECFClass& Sender)>;
using TDAZaECFMsgAguarde = std::function<void(const std::string& Mensagem)>;
using TDAZaECFMsgRetentar = std::function<void(const std::string& Mensagem, const std::string& Situacao, bool& Result)>;
using TDAZaECFOnChequeEstado = std::function<void(TDAZaECFCHQEstado EstadoAtual, bool& Continuar)>;
using TDAZaFormMsgProcedure = std::function<void()>;
using TDAZaGravarLog = std::function<void(const std::string& ALogLine, bool& Tratado)>;

}  // namespace vantre
