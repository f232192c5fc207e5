#pragma once
// A pseudo-terminal whose far end runs a scripted device. The program under test opens Path()
// (a /dev/pts/N serial port); the script runs on the master side in its own thread: expect
// bytes, answer, stay silent, answer garbage, answer late, or split a frame by idle time.
// Every wait is bounded (an Expect gives up after its time-out and fails the script).

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vantre::test {

class PtyPeer {
public:
    PtyPeer();
    ~PtyPeer();
    PtyPeer(const PtyPeer&) = delete;
    PtyPeer& operator=(const PtyPeer&) = delete;

    const std::string& Path() const { return path_; }

    // Script steps, run in order once Start() is called.
    PtyPeer& Expect(const std::string& bytes, int timeoutMs = 3000);  // waits until these bytes came
    PtyPeer& Send(const std::string& bytes);                          // answers at once
    PtyPeer& Pause(int ms);                                           // silence (answer late / idle gap)
    // Expect `request`, then answer; each further answer after an idle gap (a split frame).
    PtyPeer& Respond(const std::string& request, const std::string& answer);
    PtyPeer& SendSplit(const std::vector<std::string>& pieces, int gapMs);
    // Answers every occurrence of `request` with `answer` until stopped (a polled scale).
    PtyPeer& RespondForever(const std::string& request, const std::string& answer);

    // What a serving step writes through: answers, pauses that keep reading, and the line speed
    // the program set on its side (seen on the master).
    class Line {
    public:
        explicit Line(PtyPeer& peer) : peer_(peer) {}
        void Write(const std::string& bytes);
        void Pause(int ms);
        int Speed() const;  // baud, 0 when unknown
        bool Stopping() const { return peer_.stop_; }

    private:
        PtyPeer& peer_;
    };
    // Serves until stopped: `handler` runs every few milliseconds with the bytes received and not
    // yet consumed (it erases what it consumed) and answers through the line. Bytes arriving while
    // it pauses are kept for its next run.
    using Server = std::function<void(std::string& pending, Line& line)>;
    PtyPeer& Serve(Server handler);

    void Start();
    bool Finish(int timeoutMs = 5000);  // waits for the script; false when a step failed or timed out
    std::string Received();             // every byte received so far
    void ClearReceived();
    std::string Failure();              // what failed, empty when nothing

private:
    struct Step {
        enum Kind { ExpectBytes, SendBytes, PauseMs, Forever, Serving } kind;
        std::string bytes;
        std::string answer;
        int ms = 0;
        Server server = {};
    };
    void WriteAll(const std::string& bytes);
    void PauseReading(int ms);
    void Run();
    bool WaitFor(const std::string& bytes, int timeoutMs, size_t& from);
    void Pump(int timeoutMs);

    int master_ = -1;
    int slave_ = -1;
    std::string path_;
    std::vector<Step> steps_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> done_{false};
    std::mutex mutex_;
    std::string received_;
    std::string failure_;
};

}  // namespace vantre::test
