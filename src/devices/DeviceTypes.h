#pragma once
// Kinds of port, serial line parameters and the error families of the device layer.

#include <string>

#include "base/Exception.h"

namespace vantre {

enum TDAZaDeviceType { dtNenhum, dtFile, dtSerial, dtParallel, dtTCP, dtRawPrinter, dtHook, dtUSB, dtBlueTooth };
enum TDAZaSerialParity { pNone, pOdd, pEven, pMark, pSpace };
enum TDAZaSerialStop { s1, s1eMeio, s2 };
enum TDAZaHandShake { hsNenhum, hsXON_XOFF, hsRTS_CTS, hsDTR_DSR };

const char* DeviceTypeName(TDAZaDeviceType t);   // "dtSerial" ...
const char* ParityName(TDAZaSerialParity p);     // "pEven" ...
const char* StopName(TDAZaSerialStop s);         // "s1eMeio" ...
const char* HandShakeName(TDAZaHandShake h);     // "hsRTS_CTS" ...

// Errors of the serial line; Code() is the system error (errno) of the failed call, or one of the
// codes below. A read that does not complete in time raises ESerialTimeout.
class ESerialError : public Exception {
public:
    ESerialError(std::string message, int code) : Exception(std::move(message)), code_(code) {}
    int Code() const { return code_; }
    std::string ClassName() const override { return "ESerialError"; }

private:
    int code_;
};
class ESerialTimeout : public ESerialError {
public:
    using ESerialError::ESerialError;
    std::string ClassName() const override { return "ESerialTimeout"; }
};

// Errors of the TCP socket; a read that does not complete in time raises ESocketTimeout.
VANTRE_EXCEPTION(ESocketError, Exception);
VANTRE_EXCEPTION(ESocketTimeout, ESocketError);
// Failures of the file or parallel output and of the printer queue.
VANTRE_EXCEPTION(EStreamError, Exception);
// USB and Bluetooth layers.
VANTRE_EXCEPTION(EDAZaUSBErro, Exception);
VANTRE_EXCEPTION(EDAZaBlueToothErro, Exception);
// An input/output failure of a Bluetooth socket (the send is retried over a new connection).
VANTRE_EXCEPTION(EDAZaBlueToothIOErro, EDAZaBlueToothErro);

}  // namespace vantre
