/*
 * Simulates a serial device on the master side of a pseudo-terminal. The builder methods queue
 * steps, Start launches one thread that runs them in order, and Finish waits for its outcome.
 * Bytes read by Pump are appended to received_, and a cursor in Run marks how far the script has
 * consumed them. The steps are read without a lock, so the whole script must be queued before
 * Start. After a completed script the thread keeps reading until the destructor stops it.
 */
#include "support/PtyPeer.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace vantre::test {

PtyPeer::PtyPeer() {
    char name[256] = {};
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
    path_ = name;
    termios t{};
    tcgetattr(slave_, &t);
    // Raw mode turns off echo and newline translation, which would otherwise alter binary frames
    // or send the device's answers back to it.
    cfmakeraw(&t);
    tcsetattr(slave_, TCSANOW, &t);
    // Without O_NONBLOCK a write to a full buffer would block the thread, and WriteAll could
    // neither drain input nor notice stop_.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
}

PtyPeer::~PtyPeer() {
    stop_ = true;
    // The thread uses master_, so it must be joined before the descriptors close. A serving
    // handler has to return for this to finish; long ones can check Line::Stopping().
    if (thread_.joinable()) thread_.join();
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
}

PtyPeer& PtyPeer::Expect(const std::string& bytes, int timeoutMs) {
    steps_.push_back({Step::ExpectBytes, bytes, {}, timeoutMs});
    return *this;
}
PtyPeer& PtyPeer::Send(const std::string& bytes) {
    steps_.push_back({Step::SendBytes, bytes, {}, 0});
    return *this;
}
PtyPeer& PtyPeer::Pause(int ms) {
    steps_.push_back({Step::PauseMs, {}, {}, ms});
    return *this;
}
PtyPeer& PtyPeer::Respond(const std::string& request, const std::string& answer) {
    if (!request.empty()) Expect(request);
    return Send(answer);
}
PtyPeer& PtyPeer::SendSplit(const std::vector<std::string>& pieces, int gapMs) {
    for (size_t i = 0; i < pieces.size(); ++i) {
        // Pauses go only between pieces: three pieces queue Send, Pause, Send, Pause, Send.
        if (i) Pause(gapMs);
        Send(pieces[i]);
    }
    return *this;
}
PtyPeer& PtyPeer::RespondForever(const std::string& request, const std::string& answer) {
    // This step lasts until the destructor, so steps queued after it do not run and Finish cannot
    // return true.
    steps_.push_back({Step::Forever, request, answer, 0});
    return *this;
}

PtyPeer& PtyPeer::Serve(Server handler) {
    Step s{Step::Serving, {}, {}, 0};
    s.server = std::move(handler);
    steps_.push_back(std::move(s));
    return *this;
}

void PtyPeer::Line::Write(const std::string& bytes) { peer_.WriteAll(bytes); }
void PtyPeer::Line::Pause(int ms) { peer_.PauseReading(ms); }
int VelocidadeDaLinha(int fd);  // PtyVelocidade.cpp

int PtyPeer::Line::Speed() const { return VelocidadeDaLinha(peer_.master_); }

void PtyPeer::WriteAll(const std::string& bytes) {
    size_t off = 0;
    while (off < bytes.size() && !stop_) {
        ssize_t n = ::write(master_, bytes.data() + off, bytes.size() - off);
        if (n > 0) {
            off += size_t(n);
        } else {
            // A full buffer: wait until the program reads, draining what it writes.
            pollfd p{master_, POLLOUT | POLLIN, 0};
            poll(&p, 1, 5);
            // Reading while waiting to write avoids a deadlock in which both sides have full
            // buffers and neither reads. On a hang-up poll returns at once, so Pump(5) supplies
            // the delay.
            if (p.revents & POLLIN) Pump(0);
            else if (p.revents & (POLLHUP | POLLERR)) Pump(5);
        }
    }
}

void PtyPeer::PauseReading(int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!stop_ && std::chrono::steady_clock::now() < end) Pump(5);
}

void PtyPeer::Start() {
    done_ = false;
    // Call it once per object: the thread stays joinable until the destructor, and assigning over
    // a joinable std::thread terminates the process.
    thread_ = std::thread([this] { Run(); });
}

void PtyPeer::Pump(int timeoutMs) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return;
    char buf[4096];
    ssize_t n = ::read(master_, buf, sizeof buf);
    if (n > 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        received_.append(buf, size_t(n));
    } else if (timeoutMs > 0) {
        // No slave open on the other side (EIO): wait instead of spinning.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(timeoutMs, 10)));
    }
}

bool PtyPeer::WaitFor(const std::string& bytes, int timeoutMs, size_t& from) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // The search covers all bytes from the cursor, so a match split over several reads is
            // found and bytes before it are skipped. With "ABAB" received, two waits for "AB"
            // leave the cursor at 2 and then 4.
            auto p = received_.find(bytes, from);
            if (p != std::string::npos) {
                from = p + bytes.size();
                return true;
            }
        }
        if (stop_ || std::chrono::steady_clock::now() >= deadline) return false;
        Pump(20);
    }
}

void PtyPeer::Run() {
    size_t from = 0;
    for (const Step& s : steps_) {
        if (stop_) break;
        switch (s.kind) {
            case Step::ExpectBytes:
                if (!WaitFor(s.bytes, s.ms, from)) {
                    std::lock_guard<std::mutex> lock(mutex_);
                    // The reason is stored before done_ is set, so Finish cannot see the script
                    // done and miss the failure.
                    failure_ = "expected bytes did not arrive: " + s.bytes;
                    done_ = true;
                    return;
                }
                break;
            case Step::SendBytes: WriteAll(s.bytes); break;
            case Step::PauseMs: PauseReading(s.ms); break;
            case Step::Forever:
                while (!stop_) {
                    // Short waits of 50 ms let the loop look at stop_ again; running out of time
                    // here is no failure.
                    if (WaitFor(s.bytes, 50, from)) {
                        ssize_t n = ::write(master_, s.answer.data(), s.answer.size());
                        (void)n;
                    }
                }
                break;
            case Step::Serving: {
                Line line(*this);
                std::string pending;
                while (!stop_) {
                    {
                        std::lock_guard<std::mutex> lock(mutex_);
                        if (from < received_.size()) pending.append(received_, from, std::string::npos);
                        from = received_.size();
                    }
                    // The handler runs without the mutex, because its writes and pauses go through
                    // Pump, which locks it. It is also called when nothing new came.
                    s.server(pending, line);
                    Pump(5);
                }
                break;
            }
        }
    }
    // Keep draining so the program's writes never block on a full buffer.
    done_ = true;
    while (!stop_) Pump(20);
}

bool PtyPeer::Finish(int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done_ && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::lock_guard<std::mutex> lock(mutex_);
    // False with an empty Failure() means the script was still running at the deadline.
    return done_ && failure_.empty();
}

std::string PtyPeer::Received() {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
}
void PtyPeer::ClearReceived() {
    std::lock_guard<std::mutex> lock(mutex_);
    received_.clear();
}
std::string PtyPeer::Failure() {
    std::lock_guard<std::mutex> lock(mutex_);
    return failure_;
}

}  // namespace vantre::test
