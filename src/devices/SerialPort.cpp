// termios2 (asm/termbits.h) is used for every configuration, so <termios.h> is not included here.
#include "devices/SerialPort.h"

#include "devices/Deadline.h"
#include "devices/ReceiveBuffer.h"

#include <asm/termbits.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace vantre {

namespace {

class TtyLines : public SerialLines {
public:
    void SetDTR(int fd, bool on) override { Set(fd, TIOCM_DTR, on); }
    void SetRTS(int fd, bool on) override { Set(fd, TIOCM_RTS, on); }
    bool CTS(int fd) override { return Get(fd) & TIOCM_CTS; }
    bool DSR(int fd) override { return Get(fd) & TIOCM_DSR; }

private:
    // TIOCMBIS and TIOCMBIC touch only the bit given, so changing DTR leaves RTS as it was, and
    // the reverse.
    static void Set(int fd, int bit, bool on) { ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &bit); }
    static int Get(int fd) {
        int bits = 0;
        // A failed query counts as all lines off, so CTS and DSR read false on a device without
        // modem lines.
        return ioctl(fd, TIOCMGET, &bits) == 0 ? bits : 0;
    }
};

}  // namespace

std::shared_ptr<SerialLines> TtyModemLines() { return std::make_shared<TtyLines>(); }

int SerialOpenErrorCode(int err) {
    switch (err) {
        case ENOENT: case ENXIO: case ENODEV: case EIO: case ENOTDIR: return 2;
        case EACCES: case EPERM: case EBUSY: case EWOULDBLOCK: return 5;
        default: return err;
    }
}

TSerialPort::TSerialPort() : lines_(TtyModemLines()) {}
TSerialPort::~TSerialPort() {
    // A destructor must not throw, so a close error is only recorded here; the close event still
    // goes out.
    RaiseExcept = false;
    CloseSocket();
}

// Every failure passes through here. The error is stored before the throw, so LastError is right
// in both modes. With RaiseExcept off it returns, and each caller must then leave by itself with
// an empty or short result. A later success does not clear the error; Connect does.
void TSerialPort::Fail(const std::string& message, int code, bool timeout) {
    lastError_ = code;
    lastErrorDesc_ = message;
    if (!RaiseExcept) return;
    if (timeout) throw ESerialTimeout(message, code);
    throw ESerialError(message, code);
}

void TSerialPort::Status(int reason, const std::string& value) {
    if (OnStatus) OnStatus(this, reason, value);
}

void TSerialPort::Connect(const std::string& device) {
    // The old port is closed before the new one is tried, so a failed Connect leaves the object
    // closed.
    CloseSocket();
    lastError_ = 0;
    lastErrorDesc_.clear();
    // O_NONBLOCK keeps the open from waiting for a carrier and makes later reads and writes return
    // at once, which the poll loops rely on. O_NOCTTY keeps the line from becoming the controlling
    // terminal of the process.
    int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        int err = errno;
        int code = SerialOpenErrorCode(err);
        // EBUSY shares code 5 with the permission errors but gets its own message, since the user
        // must do something else about it.
        std::string msg = code == 2   ? "Porta " + device + " não existe"
                          : code == 5 ? (err == EBUSY ? "Porta " + device + " em uso por outro programa"
                                                      : "Sem permissão para abrir a porta " + device)
                                      : "Erro ao abrir a porta " + device + ": " + std::strerror(err);
        Fail(msg, code);
        return;
    }
    struct termios2 tio {};
    // Only a terminal answers TCGETS2, so this turns away regular files and other devices that
    // opened without error.
    if (ioctl(fd, TCGETS2, &tio) != 0) {
        ::close(fd);
        Fail("O arquivo " + device + " não é uma porta serial", 13);
        return;
    }
    // Exclusive use: TIOCEXCL refuses other opens (root passes it), flock covers every program
    // of the workstation that locks the line, this one included.
    ioctl(fd, TIOCEXCL);
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        Fail("Porta " + device + " em uso por outro programa", 5);
        return;
    }
    // Set only after every check has passed, so fd_ >= 0 means an open, locked terminal.
    fd_ = fd;
    device_ = device;
    buffer_.clear();
    Status(1, device);
}

void TSerialPort::CloseSocket() {
    if (fd_ < 0) return;
    flock(fd_, LOCK_UN);
    // The exclusive flag belongs to the terminal, not to this descriptor, so it is taken off while
    // the descriptor is still valid.
    ioctl(fd_, TIOCNXCL);
    int rc = ::close(fd_);
    // Saved now because the calls below, the status handler among them, may change errno.
    int err = errno;
    // Dropped even when close fails: Linux has released the number by then, and a second close
    // could hit a file opened since. The handler also sees the port as closed already.
    fd_ = -1;
    buffer_.clear();
    Status(2, device_);
    if (rc != 0) Fail(std::string("Erro ao fechar a porta: ") + std::strerror(err), err);
}

void TSerialPort::Config(int baud, int bits, char parity, int stop, bool softflow, bool hardflow) {
    if (fd_ < 0) {
        Fail("Porta serial não está aberta", EBADF);
        return;
    }
    // The current settings are read first and changed in this copy; nothing reaches the port
    // before TCSETS2, so a refused combination leaves it as it was.
    struct termios2 tio {};
    if (ioctl(fd_, TCGETS2, &tio) != 0) {
        Fail(std::string("Erro ao ler a configuração da porta: ") + std::strerror(errno), 13);
        return;
    }
    if (stop == 1 && bits != 5) {
        Fail("1,5 Stop Bits só é possível com 5 Data Bits", 13);
        return;
    }
    // Raw mode: no echo, no line editing, no translation of CR/LF, no signals.
    tio.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK);
    tio.c_oflag &= ~OPOST;
    tio.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    // Size, parity, stop, flow and both rate fields are cleared first, since the code below only
    // adds bits and would otherwise mix with the earlier configuration.
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS | CBAUD | (CBAUD << IBSHIFT));
    // CREAD turns the receiver on; CLOCAL ignores the carrier line, so a three-wire cable works.
    tio.c_cflag |= CREAD | CLOCAL;
    switch (bits) {
        case 5: tio.c_cflag |= CS5; break;
        case 6: tio.c_cflag |= CS6; break;
        case 7: tio.c_cflag |= CS7; break;
        default: tio.c_cflag |= CS8; break;
    }
    switch (parity) {
        case 'O': tio.c_cflag |= PARENB | PARODD; break;
        case 'E': tio.c_cflag |= PARENB; break;
        case 'M': tio.c_cflag |= PARENB | CMSPAR | PARODD; break;  // stick parity 1
        case 'S': tio.c_cflag |= PARENB | CMSPAR; break;           // stick parity 0
        default: break;
    }
    if (stop != 0) tio.c_cflag |= CSTOPB;  // with 5 data bits the UART gives 1.5
    if (softflow) tio.c_iflag |= IXON | IXOFF;
    if (hardflow) tio.c_cflag |= CRTSCTS;
    // BOTHER makes the driver take the rate as a plain number from c_ispeed and c_ospeed; the
    // shifted copy does the same for input.
    tio.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    tio.c_ispeed = tio.c_ospeed = unsigned(baud);
    // With both at zero a read returns at once with what is there; all waiting is left to poll in
    // Fill.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (ioctl(fd_, TCSETS2, &tio) != 0) {
        Fail("Parâmetros não aceitos pela porta " + device_ + ": " + std::strerror(errno), 13);
        return;
    }
    Status(3, std::to_string(baud));
}

void TSerialPort::SetDTR(bool on) {
    if (fd_ >= 0 && lines_) lines_->SetDTR(fd_, on);
}
void TSerialPort::SetRTS(bool on) {
    if (fd_ >= 0 && lines_) lines_->SetRTS(fd_, on);
}
bool TSerialPort::CTS() { return fd_ >= 0 && lines_ && lines_->CTS(fd_); }
bool TSerialPort::DSR() { return fd_ >= 0 && lines_ && lines_->DSR(fd_); }

int TSerialPort::WaitingData() {
    if (fd_ < 0) return 0;
    int n = 0;
    return ioctl(fd_, FIONREAD, &n) == 0 ? n : 0;
}
int TSerialPort::WaitingDataEx() { return int(buffer_.size()) + WaitingData(); }

// Writes until all is sent or DeadlockTimeout runs out. The limit covers the whole call, not each
// write. A time-out is not reported here: the short count tells it, and SendByte and SendBlock
// turn that into an error.
int TSerialPort::SendBuffer(const char* data, int length) {
    if (fd_ < 0) {
        Fail("Porta serial não está aberta", EBADF);
        return 0;
    }
    auto deadline = SteadyClock::now() + std::chrono::milliseconds(DeadlockTimeout);
    int sent = 0;
    while (sent < length) {
        ssize_t n = ::write(fd_, data + sent, size_t(length - sent));
        if (n > 0) {
            // Told after each partial write, with just the bytes the system took, so a block may
            // be reported in several pieces.
            if (lines_) lines_->Sent(fd_, std::string_view(data + sent, size_t(n)));
            sent += int(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            Fail(std::string("Erro ao enviar para a porta: ") + std::strerror(errno), errno);
            break;
        }
        // The output queue is full or a signal came in; wait for room within the time left.
        int left = MsLeft(deadline);
        if (left == 0) break;
        pollfd p{fd_, POLLOUT, 0};
        poll(&p, 1, left);
    }
    // The pause follows the whole block: 500 bytes at 1000 per second sleep 500 ms. The 64-bit
    // product keeps large blocks from overflowing.
    if (MaxSendBandwidth > 0 && sent > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(int64_t(sent) * 1000 / MaxSendBandwidth));
    return sent;
}

void TSerialPort::SendByte(unsigned char b) {
    char c = char(b);
    // A closed port was already reported by SendBuffer, so the fd_ test keeps a time-out from
    // replacing that error.
    if (SendBuffer(&c, 1) != 1 && fd_ >= 0) Fail("Tempo esgotado ao enviar para a porta " + device_, ETIMEDOUT, true);
}

void TSerialPort::SendBlock(const std::string& bytes) {
    if (SendBuffer(bytes.data(), int(bytes.size())) != int(bytes.size()) && fd_ >= 0)
        Fail("Tempo esgotado ao enviar para a porta " + device_, ETIMEDOUT, true);
}

// The one place that reads the device. True means that bytes were added to buffer_; false covers a
// time-out, a signal and a dead line alike, so callers check their own deadline.
bool TSerialPort::Fill(int timeoutMs) {
    if (fd_ < 0) {
        Fail("Porta serial não está aberta", EBADF);
        return false;
    }
    pollfd p{fd_, POLLIN, 0};
    // poll takes a negative time as endless, so it is cut to zero.
    int rc = poll(&p, 1, timeoutMs < 0 ? 0 : timeoutMs);
    if (rc <= 0) return false;
    char chunk[4096];
    ssize_t n = ::read(fd_, chunk, sizeof chunk);
    if (n > 0) {
        buffer_.append(chunk, size_t(n));
        return true;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return false;
    // The far end went away (a pseudo-terminal whose master closed): nothing more will come.
    // Sleep out the wait so callers do not spin on a dead line.
    std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs));
    return false;
}

std::string TSerialPort::RecvBufferStr(int length, int timeoutMs) {
    if (fd_ < 0 && buffer_.empty()) {
        Fail("Porta serial não está aberta", EBADF);
        return {};
    }
    auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    while (int(buffer_.size()) < length) {
        int left = MsLeft(deadline);
        // The time left is taken before the wait, so even a time-out of 0 makes one pass and
        // collects what is already queued.
        if (!Fill(left) && left == 0) break;
        if (fd_ < 0) break;
    }
    // Bytes beyond length stay in buffer_ for the next read.
    return TakeFirst(buffer_, size_t(length));
}

std::string TSerialPort::RecvExact(int length, int timeoutMs) {
    std::string out = RecvBufferStr(length, timeoutMs);
    if (int(out.size()) < length) {
        // The partial answer goes back to the front, so after a time-out a later read still finds
        // it in order.
        buffer_.insert(0, out);
        Fail("Tempo esgotado aguardando resposta da porta " + device_, ETIMEDOUT, true);
        return {};
    }
    return out;
}

std::string TSerialPort::RecvTerminated(int timeoutMs, const std::string& terminator) {
    if (fd_ < 0 && buffer_.empty()) {
        Fail("Porta serial não está aberta", EBADF);
        return {};
    }
    auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // The buffer is searched before any wait, so an answer already held returns at once. The
        // whole buffer is searched each time, so a terminator split between two reads is found:
        // "OK\r" and then "\n" gives "OK" for "\r\n". On a time-out the partial text stays held.
        if (std::string out; TakeUntil(buffer_, terminator, out)) return out;
        int left = MsLeft(deadline);
        if (fd_ < 0 || (!Fill(left) && MsLeft(deadline) == 0)) break;
    }
    Fail("Tempo esgotado aguardando resposta da porta " + device_, ETIMEDOUT, true);
    return {};
}

std::string TSerialPort::RecvPacket(int timeoutMs) {
    if (fd_ < 0 && buffer_.empty()) {
        Fail("Porta serial não está aberta", EBADF);
        return {};
    }
    if (buffer_.empty()) {
        auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
        while (buffer_.empty() && fd_ >= 0) {
            int left = MsLeft(deadline);
            if (!Fill(left) && MsLeft(deadline) == 0) break;
        }
    }
    // Once something is there, take all that is queued without waiting. Bytes that come after a
    // gap belong to the next call.
    while (fd_ >= 0 && Fill(0)) {
    }
    if (buffer_.empty()) {
        Fail("Tempo esgotado aguardando resposta da porta " + device_, ETIMEDOUT, true);
        return {};
    }
    std::string out;
    out.swap(buffer_);
    return out;
}

unsigned char TSerialPort::RecvByte(int timeoutMs) {
    std::string b = RecvExact(1, timeoutMs);
    // With RaiseExcept off a failure gives 0, the same as a received zero byte.
    return b.empty() ? 0 : static_cast<unsigned char>(b[0]);
}

void TSerialPort::Purge() {
    buffer_.clear();
    // TCIOFLUSH drops unread input and also output not yet sent, so a purge right after a send can
    // cut it short.
    if (fd_ >= 0) ioctl(fd_, TCFLSH, TCIOFLUSH);
}

}  // namespace vantre
