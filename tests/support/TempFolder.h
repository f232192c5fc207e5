#pragma once
// A temporary program folder for one test: created under $TMPDIR, set as the program folder,
// removed (with everything in it) at the end.

#include <string>

namespace vantre::test {

class TempFolder {
public:
    explicit TempFolder(bool setAsProgramFolder = true);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& relative) const { return path_ + "/" + relative; }
    void Write(const std::string& relative, const std::string& bytes) const;  // creates parents
    std::string Read(const std::string& relative) const;
    bool Exists(const std::string& relative) const;

private:
    std::string path_;
    bool setProgramFolder_;
};

}  // namespace vantre::test
