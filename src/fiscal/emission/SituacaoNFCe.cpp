/*
 * Translates an answer code into the situation of an NFC-e through one stateless switch.
 */
#include "fiscal/emission/SituacaoNFCe.h"

namespace vantre {

TStNFCe CStatParaSituacaoNFCe(int cStat) {
    switch (cStat) {
        case 100: case 150: return stNfceAutorizada;
        case 217: return stNfceNaoAutorizada;
        case 103: case 104: case 105: return stNfceEnviada;
        case 101: case 151: return stNfceCancelada;
        case 102: case 206: case 256: case 563: return stNfceInutilizada;
        case 110: case 301: case 302: case 303: return stNfceDenegada;
        case 107: return stNfceOffLine;
        case 539: return stNfceDupDifChaveAcesso;
        case 613: return stNfceCnumDifChaveAcesso;
        // Negative and unlisted codes end here too, so the function gives a valid situation for
        // any int.
        default: return stNfceNenhum;
    }
}

}  // namespace vantre
