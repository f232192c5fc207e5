/*
 * Turns enum values into their names by using the value as an index, so each table must keep the
 * order of its enum and each bound must match the table's length.
 */
#include "devices/DeviceTypes.h"

namespace vantre {

const char* DeviceTypeName(TDAZaDeviceType t) {
    static const char* names[] = {"dtNenhum", "dtFile",  "dtSerial", "dtParallel", "dtTCP",
                                  "dtRawPrinter", "dtHook", "dtUSB", "dtBlueTooth"};
    // The unsigned cast turns a negative value into a huge one, so a single comparison guards both
    // ends.
    return unsigned(t) < 9 ? names[t] : "dtNenhum";
}
const char* ParityName(TDAZaSerialParity p) {
    static const char* names[] = {"pNone", "pOdd", "pEven", "pMark", "pSpace"};
    return unsigned(p) < 5 ? names[p] : "pNone";
}
const char* StopName(TDAZaSerialStop s) {
    static const char* names[] = {"s1", "s1eMeio", "s2"};
    return unsigned(s) < 3 ? names[s] : "s1";
}
const char* HandShakeName(TDAZaHandShake h) {
    static const char* names[] = {"hsNenhum", "hsXON_XOFF", "hsRTS_CTS", "hsDTR_DSR"};
    return unsigned(h) < 4 ? names[h] : "hsNenhum";
}

}  // namespace vantre
