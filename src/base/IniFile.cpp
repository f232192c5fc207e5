#include "base/IniFile.h"

#include <charconv>
#include <cstdint>
#include <utility>

#include "base/Format.h"
#include "base/Text.h"
#include "base/Workstation.h"

namespace vantre {

TMemIniFile::TMemIniFile(std::string fileName) : fileName_(std::move(fileName)) {
    std::string bytes;
    if (ReadWholeFile(fileName_, bytes)) SetText(DecodeText(bytes));
}

namespace {
char Upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }
}  // namespace

size_t TMemIniFile::NameHash::operator()(std::string_view s) const {
    size_t h = 14695981039346656037ull;
    for (char c : s) h = (h ^ static_cast<unsigned char>(Upper(c))) * 1099511628211ull;
    return h;
}

bool TMemIniFile::NameEqual::operator()(std::string_view a, std::string_view b) const { return SameText(a, b); }

void TMemIniFile::Section::Index() {
    keys.clear();
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].entry) keys.emplace(lines[i].key, i);  // the first of equal keys stays
}

void TMemIniFile::IndexSections() {
    index_.clear();
    for (size_t i = 0; i < sections_.size(); ++i) index_.emplace(sections_[i].name, i);
}

TMemIniFile::Section& TMemIniFile::AddSection(std::string name) {
    sections_.push_back({std::move(name), {}, {}});
    index_.emplace(sections_.back().name, sections_.size() - 1);
    return sections_.back();
}

const TMemIniFile::Section* TMemIniFile::Find(std::string_view section) const {
    const auto it = index_.find(section);
    return it == index_.end() ? nullptr : &sections_[it->second];
}

TMemIniFile::Section* TMemIniFile::Find(std::string_view section) {
    return const_cast<Section*>(std::as_const(*this).Find(section));
}

const TMemIniFile::Line* TMemIniFile::FindLine(std::string_view section, std::string_view ident) const {
    const Section* s = Find(section);
    if (!s) return nullptr;
    const std::string key = Trim(ident);
    const auto it = s->keys.find(std::string_view(key));
    return it == s->keys.end() ? nullptr : &s->lines[it->second];
}

const std::string* TMemIniFile::FindValue(std::string_view section, std::string_view ident) const {
    const Line* l = FindLine(section, ident);
    return l ? &l->value : nullptr;
}

std::string TMemIniFile::ReadString(std::string_view section, std::string_view ident, const std::string& def) const {
    const Line* l = FindLine(section, ident);
    return l ? l->value : def;
}

int TMemIniFile::ReadInteger(std::string_view section, std::string_view ident, int def) const {
    const std::string s = ReadString(section, ident, "");
    std::string_view v = s;
    bool neg = false;
    if (!v.empty() && (v[0] == '-' || v[0] == '+')) {
        neg = v[0] == '-';
        v.remove_prefix(1);
    }
    int base = 10;
    if (v.size() > 2 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X')) {
        base = 16;
        v.remove_prefix(2);
    } else if (v.size() > 1 && v[0] == '$') {
        base = 16;
        v.remove_prefix(1);
    }
    long long out = 0;
    const auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), out, base);
    if (v.empty() || ec != std::errc() || p != v.data() + v.size()) return def;
    if (neg) out = -out;
    if (out < INT32_MIN || out > INT32_MAX) return def;
    return int(out);
}

bool TMemIniFile::ReadBool(std::string_view section, std::string_view ident, bool def) const {
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

double TMemIniFile::ReadFloat(std::string_view section, std::string_view ident, double def) const {
    const std::string s = ReadString(section, ident, "");
    double v;
    return !s.empty() && TryStrToFloat(s, v) ? v : def;
}

TDateTime TMemIniFile::ReadDateTime(std::string_view section, std::string_view ident, TDateTime def) const {
    const std::string s = ReadString(section, ident, "");
    TDateTime v;
    return !s.empty() && TryStrToDateTime(s, v) ? v : def;
}

void TMemIniFile::WriteString(std::string_view section, std::string_view ident, std::string_view value) {
    const std::string key = Trim(ident);
    Section* s = Find(section);
    if (!s) s = &AddSection(Trim(section));
    const auto it = s->keys.find(std::string_view(key));
    Line* found = nullptr;
    if (it != s->keys.end()) {
        found = &s->lines[it->second];
    } else {
        s->lines.push_back({true, key, "", ""});
        s->keys.emplace(key, s->lines.size() - 1);
        found = &s->lines.back();
    }
    found->value = Trim(value);
    Changed();
}

void TMemIniFile::WriteInteger(std::string_view section, std::string_view ident, int value) {
    WriteString(section, ident, std::to_string(value));
}

void TMemIniFile::WriteBool(std::string_view section, std::string_view ident, bool value) {
    WriteString(section, ident, value ? "1" : "0");
}

void TMemIniFile::WriteFloat(std::string_view section, std::string_view ident, double value) {
    WriteString(section, ident, FloatToStr(value));
}

void TMemIniFile::WriteDateTime(std::string_view section, std::string_view ident, TDateTime value) {
    WriteString(section, ident, DateTimeToStr(value));
}

bool TMemIniFile::SectionExists(std::string_view section) const { return Find(section) != nullptr; }

bool TMemIniFile::ValueExists(std::string_view section, std::string_view ident) const {
    return FindLine(section, ident) != nullptr;
}

std::vector<std::string> TMemIniFile::ReadSection(std::string_view section) const {
    std::vector<std::string> out;
    if (const Section* s = Find(section))
        for (const Line& l : s->lines)
            if (l.entry) out.push_back(l.key);
    return out;
}

std::vector<std::string> TMemIniFile::ReadSections() const {
    std::vector<std::string> out;
    for (const Section& s : sections_) out.push_back(s.name);
    return out;
}

std::vector<std::string> TMemIniFile::ReadSectionValues(std::string_view section) const {
    std::vector<std::string> out;
    if (const Section* s = Find(section))
        for (const Line& l : s->lines)
            if (l.entry) out.push_back(l.key + "=" + l.value);
    return out;
}

void TMemIniFile::EraseSection(std::string_view section) {
    const auto it = index_.find(section);
    if (it == index_.end()) return;
    sections_.erase(sections_.begin() + std::ptrdiff_t(it->second));
    IndexSections();
    Changed();
}

void TMemIniFile::DeleteKey(std::string_view section, std::string_view ident) {
    Section* s = Find(section);
    if (!s) return;
    const auto it = s->keys.find(std::string_view(Trim(ident)));
    if (it == s->keys.end()) return;
    s->lines.erase(s->lines.begin() + std::ptrdiff_t(it->second));
    s->Index();
    Changed();
}

void TMemIniFile::SetStrings(const std::vector<std::string>& lines) {
    head_.clear();
    sections_.clear();
    index_.clear();
    std::vector<Line>* target = &head_;
    for (const std::string& raw : lines) {
        const std::string s = Trim(raw);
        if (s.empty()) continue;
        if (s.front() == '[' && s.back() == ']' && s.size() >= 2) {
            // A second header of a name opens a section of its own that lookups never reach.
            target = &AddSection(Trim(std::string_view(s).substr(1, s.size() - 2))).lines;
            continue;
        }
        const auto eq = s.find('=');
        if (s.front() != ';' && eq != std::string::npos && eq > 0)
            target->push_back({true, Trim(std::string_view(s).substr(0, eq)), Trim(std::string_view(s).substr(eq + 1)), ""});
        else
            target->push_back({false, "", "", s});
    }
    for (Section& s : sections_) s.Index();
}

void TMemIniFile::SetText(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        lines.emplace_back(text.substr(start, end - start));  // a trailing '\r' goes with Trim
        start = end + 1;
    }
    SetStrings(lines);
}

std::vector<std::string> TMemIniFile::GetStrings() const {
    std::vector<std::string> out;
    auto put = [&](const std::vector<Line>& lines) {
        for (const Line& l : lines) out.push_back(l.entry ? l.key + "=" + l.value : l.raw);
    };
    put(head_);
    for (size_t i = 0; i < sections_.size(); ++i) {
        if (!out.empty()) out.emplace_back();
        out.push_back("[" + sections_[i].name + "]");
        put(sections_[i].lines);
    }
    return out;
}

std::string TMemIniFile::GetText() const {
    std::string text;
    for (const std::string& l : GetStrings()) text += l + "\n";
    return text;
}

void TMemIniFile::Clear() {
    head_.clear();
    sections_.clear();
    index_.clear();
    Changed();
}

void TMemIniFile::UpdateFile() { WriteFileAtomically(fileName_, GetText(), fileMode_); }

}  // namespace vantre
