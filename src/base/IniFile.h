#pragma once
// INI files with the platform's semantics: sections and keys compared without regard to case,
// keys and values trimmed, readers with defaults, comment lines (";") kept where they stand.
// Sections and keys keep the order of their first writing. When a section header occurs twice,
// the first one counts: the lines under the second are kept for writing but never read.
// Lookups go through an index, so a text of thousands of sections reads in linear time.
// TMemIniFile works in memory and writes at UpdateFile; TIniFile writes every change at once.
// Files are read through DecodeText (UTF-8, else CP1252) and written UTF-8, atomically.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/DateTime.h"

namespace vantre {

class TMemIniFile {
public:
    TMemIniFile() = default;
    // Reads the file when it exists (EInOutError when it cannot be read); an absent file is empty.
    explicit TMemIniFile(std::string fileName);
    virtual ~TMemIniFile() = default;

    const std::string& FileName() const { return fileName_; }
    // The mode of the written file (0600 for files with secrets); -1 keeps the existing file's.
    void SetFileMode(int mode) { fileMode_ = mode; }

    std::string ReadString(std::string_view section, std::string_view ident, const std::string& def) const;
    int ReadInteger(std::string_view section, std::string_view ident, int def) const;  // also 0x.. hex
    bool ReadBool(std::string_view section, std::string_view ident, bool def) const;   // integer <> 0
    double ReadFloat(std::string_view section, std::string_view ident, double def) const;
    TDateTime ReadDateTime(std::string_view section, std::string_view ident, TDateTime def) const;

    void WriteString(std::string_view section, std::string_view ident, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view ident, int value);
    void WriteBool(std::string_view section, std::string_view ident, bool value);  // "1" / "0"
    void WriteFloat(std::string_view section, std::string_view ident, double value);
    void WriteDateTime(std::string_view section, std::string_view ident, TDateTime value);

    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view ident) const;
    // The value of the key, or null when the section or the key is absent (valid until the
    // next change).
    const std::string* FindValue(std::string_view section, std::string_view ident) const;
    // The value of the first of `idents` that the section holds, or null.
    const std::string* FindValue(std::string_view section, std::span<const std::string_view> idents) const;
    std::vector<std::string> ReadSection(std::string_view section) const;        // the keys
    std::vector<std::string> ReadSections() const;                               // the section names
    std::vector<std::string> ReadSectionValues(std::string_view section) const;  // "key=value"
    void EraseSection(std::string_view section);
    void DeleteKey(std::string_view section, std::string_view ident);

    // The whole content as lines or text (replacing it, or as it would be written).
    void SetStrings(const std::vector<std::string>& lines);
    void SetText(std::string_view text);
    std::vector<std::string> GetStrings() const;
    std::string GetText() const;
    void Clear();

    // Writes the content to FileName() (EInOutError on failure; the file is then unchanged).
    void UpdateFile();

protected:
    virtual void Changed() {}

private:
    // Names compared and hashed without regard to (ASCII) case.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const;
    };
    struct NameEqual {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };
    using NameIndex = std::unordered_map<std::string, size_t, NameHash, NameEqual>;

    struct Line {
        bool entry = false;
        std::string key, value;  // entry lines
        std::string raw;         // comments and other lines
    };
    struct Section {
        std::string name;
        std::vector<Line> lines;
        std::vector<size_t> hashes;  // NameHash of each line's key (0 for other lines)
        NameIndex keys;              // key -> its first entry line, for sections of many lines
        static constexpr size_t kIndexar = 128;
        void Index();
        size_t Posicao(std::string_view key) const;  // the first entry line of the key, or npos
        void Acrescentar(std::string_view key, std::string_view value);
    };
    const Section* Find(std::string_view section) const;
    Section* Find(std::string_view section);
    const Line* FindLine(std::string_view section, std::string_view ident) const;
    Section& AddSection(std::string name);
    void LerLinha(std::string_view raw, std::vector<Line>*& target);  // one line of SetText/SetStrings
    void IndexSections();

    std::string fileName_;
    int fileMode_ = -1;
    std::vector<Line> head_;  // lines before the first section
    std::vector<Section> sections_;
    NameIndex index_;  // section name -> its first header
    size_t ultima_ = std::string_view::npos;  // the section a change found last
};

// The same, writing the file after every change.
class TIniFile : public TMemIniFile {
public:
    using TMemIniFile::TMemIniFile;

protected:
    void Changed() override { UpdateFile(); }
};

}  // namespace vantre
