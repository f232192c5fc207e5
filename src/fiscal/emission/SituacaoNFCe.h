#pragma once
// The situation of an NFC-e as the authority's answer code tells it.

namespace vantre {

enum TStNFCe {
    stNfceAutorizada = 0,          // 100, 150
    stNfceNaoAutorizada = 1,       // 217: the authority does not know the document
    stNfceEnviada = 2,             // 103, 104, 105: sent, answer still to come
    stNfceCancelada = 3,           // 101, 151
    stNfceInutilizada = 4,         // 102, 206, 256, 563: the number was voided
    stNfceDenegada = 5,            // 110, 301, 302, 303
    stNfceOffLine = 6,             // 107: issued offline, not sent yet
    stNfceDupDifChaveAcesso = 7,   // 539: the number was used under another key
    stNfceCnumDifChaveAcesso = 8,  // 613: the number was used with another numeric code
    stNfceNenhum = 9               // any other code, 0 included
};

TStNFCe CStatParaSituacaoNFCe(int cStat);

}  // namespace vantre
