#pragma once
// The private cupsd of the tests, with one raw queue "vantre_raw" that writes its jobs to a file.
// scripts/test.sh starts it and exports CUPS_SERVER and VANTRE_CUPSDIR; a test run on its own
// starts one through scripts/cups.sh for the life of the test program. Test programs run side by
// side, so each adds a raw queue of its own ("vantre_raw_<pid>", writing to a file of its own) and
// removes it at exit: what one program reads back is only what it printed.

#include <string>

namespace vantre::test {

class CupsTestServer {
public:
    static CupsTestServer& Instance();
    const std::string& Server() const { return server_; }   // "127.0.0.1:port"
    const std::string& Queue() const { return queue_; }
    const std::string& OutputFile() const { return output_; }
    std::string Output() const;                               // what the queue has printed
    // Waits (bounded) until the output holds at least `size` bytes.
    std::string WaitOutput(size_t size, int timeoutMs = 5000) const;
    // Waits (bounded) until a whole PDF job ("%%EOF") has arrived after the first `from` bytes;
    // the output as it then stands.
    std::string WaitDocument(size_t from, int timeoutMs = 5000) const;
    ~CupsTestServer();

private:
    CupsTestServer();
    void Start();  // a cupsd of this program's own
    std::string server_;
    std::string dir_;
    std::string queue_ = "vantre_raw";
    std::string output_;
    bool ours_ = false;
    bool ownQueue_ = false;
};

// What a shell command writes on its standard output; empty when it cannot run.
std::string CommandOutput(const std::string& command);
// The text of a PDF file as pdftotext gives it ("-raw" or "-layout"); empty when it cannot run.
std::string PdfText(const std::string& pdf, const std::string& mode = "-raw");

}  // namespace vantre::test
