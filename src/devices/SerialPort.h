#pragma once
// The serial-port object of the serial driver, over the Linux tty layer: raw mode, any rate
// (rates without a Bxxx constant go through termios2), an exclusive open (TIOCEXCL and flock, so
// two components never share a line), waits through poll() so a silent line costs no CPU.
// The fiscal-printer drivers use it directly (TDAZaDevice::Serial()) for the line signals and
// byte-level handshakes.
//
// Error codes (LastError) follow the codes the device layer tells apart: 2 no such port
// (ENOENT, ENXIO, ENODEV, EIO), 5 access denied or busy (EACCES, EPERM, EBUSY), 13 invalid
// data (EINVAL on configuration); any other failure keeps its errno.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "devices/DeviceTypes.h"

namespace vantre {

// The modem lines of a port. The tty implementation uses TIOCMGET/TIOCMBIS; a pseudo-terminal has
// no modem lines, so tests put a stand-in in its place. Sent tells the lines of each block the
// port wrote, so a stand-in can tell what went out between two changes of a line.
class SerialLines {
public:
    virtual ~SerialLines() = default;
    virtual void SetDTR(int fd, bool on) = 0;
    virtual void SetRTS(int fd, bool on) = 0;
    virtual bool CTS(int fd) = 0;
    virtual bool DSR(int fd) = 0;
    virtual void Sent(int /*fd*/, std::string_view /*bytes*/) {}
};
std::shared_ptr<SerialLines> TtyModemLines();

class TSerialPort {
public:
    // Status event: (sender, reason, value text). Reasons: 1 connect, 2 close, 3 configure.
    using StatusEvent = std::function<void(TSerialPort* sender, int reason, const std::string& value)>;

    TSerialPort();
    ~TSerialPort();
    TSerialPort(const TSerialPort&) = delete;
    TSerialPort& operator=(const TSerialPort&) = delete;

    bool RaiseExcept = true;     // every failed operation raises ESerialError
    int DeadlockTimeout = 3000;  // ms a pending write may wait
    int MaxSendBandwidth = 0;    // bytes per second, 0 = unlimited
    StatusEvent OnStatus;

    void SetLines(std::shared_ptr<SerialLines> lines) { lines_ = std::move(lines); }

    // Opens a tty by its device path ("/dev/ttyS0", "/dev/pts/3" ...).
    void Connect(const std::string& device);
    void CloseSocket();
    bool InstanceActive() const { return fd_ >= 0; }
    const std::string& Device() const { return device_; }
    int Handle() const { return fd_; }
    // parity: 'N','O','E','M','S'; stop: 0 one, 1 one and a half, 2 two.
    void Config(int baud, int bits, char parity, int stop, bool softflow, bool hardflow);

    int LastError() const { return lastError_; }
    const std::string& LastErrorDesc() const { return lastErrorDesc_; }

    void SetDTR(bool on);
    void SetRTS(bool on);
    bool CTS();
    bool DSR();

    int WaitingData();    // bytes in the port's input queue
    int WaitingDataEx();  // the same plus what this object already holds

    int SendBuffer(const char* data, int length);  // bytes written within DeadlockTimeout
    void SendByte(unsigned char b);
    void SendBlock(const std::string& bytes);      // all bytes or an error
    void SendString(const std::string& bytes) { SendBlock(bytes); }

    std::string RecvBufferStr(int length, int timeoutMs);  // up to length bytes (fewer on time-out)
    std::string RecvExact(int length, int timeoutMs);      // exactly length bytes or ESerialTimeout
    std::string RecvTerminated(int timeoutMs, const std::string& terminator);  // terminator removed
    std::string RecvPacket(int timeoutMs);                 // what arrives first
    unsigned char RecvByte(int timeoutMs);
    void Purge();

private:
    bool Fill(int timeoutMs);  // waits for bytes (poll) and appends them to buffer_
    void Fail(const std::string& message, int code, bool timeout = false);
    void Status(int reason, const std::string& value);

    int fd_ = -1;
    std::string device_;
    std::string buffer_;
    int lastError_ = 0;
    std::string lastErrorDesc_;
    std::shared_ptr<SerialLines> lines_;
};

// Maps a system error of an open to the device layer's code (2, 5 or the errno itself).
int SerialOpenErrorCode(int err);

}  // namespace vantre
