/*
 * Holds INI text as ordered lines, grouped by section, so that it can be changed and written back
 * with comments in place. SetText and SetStrings pass each line to LerLinha, which fills head_ or
 * the current section, and then index the sections. Readers go through Find and Posicao, and typed
 * readers parse the text from ReadString. Typed writers go through WriteString, which ends in the
 * virtual Changed. index_ and ultima_ hold positions in sections_, and hashes runs parallel to a
 * section's lines, so removing an element means rebuilding them.
 */
#include "base/IniFile.h"

#include <charconv>
#include <cstdint>
#include <utility>

#include "base/Format.h"
#include "base/Text.h"
#include "base/Workstation.h"

namespace vantre {

// SetText does not call Changed, so loading never writes the file back. The body uses fileName_
// because the parameter has already been moved from.
TMemIniFile::TMemIniFile(std::string fileName) : fileName_(std::move(fileName)) {
    std::string bytes;
    if (ReadWholeFile(fileName_, bytes)) SetText(DecodeText(bytes));
}

namespace {
// Only a to z change, so the bytes of accented UTF-8 letters pass as they are.
char Upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }
}  // namespace

size_t TMemIniFile::NameHash::operator()(std::string_view s) const {
    // FNV-1a over the upper-cased bytes, so "Nome" and "NOME" get one hash. Names that NameEqual
    // takes as equal must hash alike, or the maps would miss them. The unsigned cast keeps bytes
    // above 127 from being sign-extended.
    size_t h = 14695981039346656037ull;
    for (char c : s) h = (h ^ static_cast<unsigned char>(Upper(c))) * 1099511628211ull;
    return h;
}

bool TMemIniFile::NameEqual::operator()(std::string_view a, std::string_view b) const { return SameText(a, b); }

// Needed whenever lines changes by another way than Acrescentar, since positions and hashes would
// no longer match.
void TMemIniFile::Section::Index() {
    keys.clear();
    hashes.clear();
    hashes.reserve(lines.size());
    for (const Line& l : lines) hashes.push_back(l.entry ? NameHash()(l.key) : 0);
    // Comment lines count too: 128 lines are still scanned, 129 get the map. When the map is left
    // out, keys stays empty, which is how Posicao knows to scan.
    if (lines.size() > kIndexar)
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].entry) keys.emplace(lines[i].key, i);  // the first of equal keys stays
}

// Callers pass the key already trimmed. Map and scan both give the first line of a repeated key.
size_t TMemIniFile::Section::Posicao(std::string_view key) const {
    if (!keys.empty()) {
        const auto it = keys.find(key);
        return it == keys.end() ? std::string_view::npos : it->second;
    }
    // A small section: its keys' hashes first, the names only where a hash matches.
    const size_t h = NameHash()(key);
    // A comment line has hash 0, which a key might also have, so entry is tested as well.
    for (size_t i = 0; i < lines.size(); ++i)
        if (hashes[i] == h && lines[i].entry && SameText(lines[i].key, key)) return i;
    return std::string_view::npos;
}

// WriteString calls this only after Posicao has found no such key.
void TMemIniFile::Section::Acrescentar(std::string_view key, std::string_view value) {
    lines.push_back({true, std::string(key), std::string(value), ""});
    hashes.push_back(NameHash()(key));
    // The 129th line makes Index build the map from all the lines; from then on only the new
    // position is added.
    if (!keys.empty())
        keys.emplace(lines.back().key, lines.size() - 1);
    else if (lines.size() > kIndexar)
        Index();
}

// Erasing a section shifts those behind it: with A, B, C at 0, 1, 2, removing B moves C to 1. The
// emplace keeps the first header of a repeated name.
void TMemIniFile::IndexSections() {
    index_.clear();
    ultima_ = std::string_view::npos;
    for (size_t i = 0; i < sections_.size(); ++i) index_.emplace(sections_[i].name, i);
}

// push_back may move the sections, so pointers and references to a Section or its lines taken
// earlier must not be used afterwards.
TMemIniFile::Section& TMemIniFile::AddSection(std::string name) {
    sections_.push_back({std::move(name), {}, {}, {}});
    index_.emplace(sections_.back().name, sections_.size() - 1);
    return sections_.back();
}

// Leaves ultima_ alone, so reading changes no state.
const TMemIniFile::Section* TMemIniFile::Find(std::string_view section) const {
    const auto it = index_.find(section);
    return it == index_.end() ? nullptr : &sections_[it->second];
}

TMemIniFile::Section* TMemIniFile::Find(std::string_view section) {
    // A writer mostly stays in one section for a while: the last one it wrote first.
    if (ultima_ < sections_.size() && SameText(sections_[ultima_].name, section)) return &sections_[ultima_];
    // The index gives the first header of the name, the same section that the shortcut above would
    // return.
    const auto it = index_.find(section);
    if (it == index_.end()) return nullptr;
    ultima_ = it->second;
    return &sections_[it->second];
}

// The pointer leads into the section's lines, so it lasts only until they change.
const TMemIniFile::Line* TMemIniFile::FindLine(std::string_view section, std::string_view ident) const {
    const Section* s = Find(section);
    if (!s) return nullptr;
    const size_t i = s->Posicao(TrimView(ident));
    return i == std::string_view::npos ? nullptr : &s->lines[i];
}

const std::string* TMemIniFile::FindValue(std::string_view section, std::string_view ident) const {
    const Line* l = FindLine(section, ident);
    return l ? &l->value : nullptr;
}

const std::string* TMemIniFile::FindValue(std::string_view section, std::span<const std::string_view> idents) const {
    const Section* s = Find(section);
    if (!s) return nullptr;
    // The order of idents decides, not the order in the file, and a key with an empty value counts
    // as found.
    for (std::string_view ident : idents)
        if (const size_t i = s->Posicao(TrimView(ident)); i != std::string_view::npos) return &s->lines[i].value;
    return nullptr;
}

std::string TMemIniFile::ReadString(std::string_view section, std::string_view ident, const std::string& def) const {
    const Line* l = FindLine(section, ident);
    // A key that is present but empty gives "", not the default.
    return l ? l->value : def;
}

// Takes an optional sign, then decimal digits or hex after 0x or $: "-0x10" gives -16 and "$FF"
// gives 255.
int TMemIniFile::ReadInteger(std::string_view section, std::string_view ident, int def) const {
    const std::string s = ReadString(section, ident, "");
    std::string_view v = s;
    bool neg = false;
    if (!v.empty() && (v[0] == '-' || v[0] == '+')) {
        neg = v[0] == '-';
        v.remove_prefix(1);
    }
    int base = 10;
    // At least one character must follow the prefix. A bare "0x" stays decimal, stops at the x and
    // gives the default.
    if (v.size() > 2 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X')) {
        base = 16;
        v.remove_prefix(2);
    } else if (v.size() > 1 && v[0] == '$') {
        base = 16;
        v.remove_prefix(1);
    }
    long long out = 0;
    const auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), out, base);
    // The number must reach the end of the text, so "12a" gives the default instead of 12.
    if (v.empty() || ec != std::errc() || p != v.data() + v.size()) return def;
    if (neg) out = -out;
    // The wider type lets 3000000000 be parsed and then refused. As the sign is applied first,
    // -2147483648 is accepted.
    if (out < INT32_MIN || out > INT32_MAX) return def;
    return int(out);
}

bool TMemIniFile::ReadBool(std::string_view section, std::string_view ident, bool def) const {
    // Text that is no integer, such as "true", gives the default; a nonzero number such as -1 is
    // true.
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

double TMemIniFile::ReadFloat(std::string_view section, std::string_view ident, double def) const {
    const std::string s = ReadString(section, ident, "");
    double v;
    // An absent key arrives as "" and takes the default, just as an empty value does. v is read
    // only after a successful parse.
    return !s.empty() && TryStrToFloat(s, v) ? v : def;
}

TDateTime TMemIniFile::ReadDateTime(std::string_view section, std::string_view ident, TDateTime def) const {
    const std::string s = ReadString(section, ident, "");
    TDateTime v;
    return !s.empty() && TryStrToDateTime(s, v) ? v : def;
}

// A known key keeps its line and place, and a new one goes to the end of its section, so comments
// stay where they were.
void TMemIniFile::WriteString(std::string_view section, std::string_view ident, std::string_view value) {
    const std::string_view key = TrimView(ident);
    Section* s = Find(section);
    if (!s) {
        s = &AddSection(Trim(section));
        ultima_ = sections_.size() - 1;
    }
    if (const size_t i = s->Posicao(key); i != std::string_view::npos)
        s->lines[i].value.assign(TrimView(value));
    else
        s->Acrescentar(key, TrimView(value));
    // Called once for each written value, even an unchanged one; in TIniFile that is one file
    // write each time.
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

// A repeated header appears here once for each time it occurs.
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
    // Nothing was removed, so Changed is not called and TIniFile writes nothing.
    if (it == index_.end()) return;
    sections_.erase(sections_.begin() + std::ptrdiff_t(it->second));
    IndexSections();
    Changed();
}

void TMemIniFile::DeleteKey(std::string_view section, std::string_view ident) {
    Section* s = Find(section);
    if (!s) return;
    const size_t i = s->Posicao(TrimView(ident));
    if (i == std::string_view::npos) return;
    s->lines.erase(s->lines.begin() + std::ptrdiff_t(i));
    // The lines behind the erased one moved up, so their positions and hashes are rebuilt. If the
    // key occurred again further down, that line is now the one found.
    s->Index();
    Changed();
}

// target is a reference to the caller's pointer: a header redirects it, and the lines that follow
// go to the new section. Blank lines are dropped, as the writers put in their own.
void TMemIniFile::LerLinha(std::string_view raw, std::vector<Line>*& target) {
    const std::string_view s = TrimView(raw);
    if (s.empty()) return;
    if (s.front() == '[' && s.back() == ']' && s.size() >= 2) {
        // A second header of a name opens a section of its own that lookups never reach.
        target = &AddSection(std::string(TrimView(s.substr(1, s.size() - 2)))).lines;
        return;
    }
    const auto eq = s.find('=');
    // The first '=' splits, so "a=b=c" is key a with value "b=c". Comments, lines without '=' and
    // lines that begin with '=' are kept as raw text.
    if (s.front() != ';' && eq != std::string_view::npos && eq > 0)
        target->push_back({true, std::string(TrimView(s.substr(0, eq))), std::string(TrimView(s.substr(eq + 1))), ""});
    else
        target->push_back({false, "", "", std::string(s)});
}

void TMemIniFile::SetStrings(const std::vector<std::string>& lines) {
    head_.clear();
    sections_.clear();
    index_.clear();
    ultima_ = std::string_view::npos;
    std::vector<Line>* target = &head_;
    for (const std::string& raw : lines) LerLinha(raw, target);
    // LerLinha adds lines without hashes, and Posicao reads a hash for every line, so this must
    // run before any lookup.
    for (Section& s : sections_) s.Index();
}

void TMemIniFile::SetText(std::string_view text) {
    head_.clear();
    sections_.clear();
    index_.clear();
    ultima_ = std::string_view::npos;
    std::vector<Line>* target = &head_;
    size_t start = 0;
    // When the text ends in a line break, start equals the size and the last piece is empty, which
    // LerLinha drops.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        LerLinha(text.substr(start, end - start), target);  // a trailing '\r' goes with the trim
        start = end + 1;
    }
    for (Section& s : sections_) s.Index();
}

std::vector<std::string> TMemIniFile::GetStrings() const {
    std::vector<std::string> out;
    auto put = [&](const std::vector<Line>& lines) {
        for (const Line& l : lines) out.push_back(l.entry ? l.key + "=" + l.value : l.raw);
    };
    put(head_);
    for (size_t i = 0; i < sections_.size(); ++i) {
        // One blank line goes before each section, but none opens the text.
        if (!out.empty()) out.emplace_back();
        out.push_back("[" + sections_[i].name + "]");
        put(sections_[i].lines);
    }
    return out;
}

std::string TMemIniFile::GetText() const {
    // The lines of GetStrings, each followed by "\n", built in one string.
    std::string text;
    // Does the work of the out.empty() test in GetStrings; the two must place blank lines alike.
    bool algo = false;
    auto put = [&](const std::vector<Line>& lines) {
        for (const Line& l : lines) {
            if (l.entry) {
                text.append(l.key).append(1, '=').append(l.value);
            } else {
                text.append(l.raw);
            }
            text += '\n';
            algo = true;
        }
    };
    put(head_);
    for (const Section& s : sections_) {
        if (algo) text += '\n';
        text.append(1, '[').append(s.name).append("]\n");
        algo = true;
        put(s.lines);
    }
    return text;
}

void TMemIniFile::Clear() {
    head_.clear();
    sections_.clear();
    index_.clear();
    ultima_ = std::string_view::npos;
    // Unlike SetText, this counts as a change, so TIniFile writes the emptied file at once.
    Changed();
}

void TMemIniFile::UpdateFile() { WriteFileAtomically(fileName_, GetText(), fileMode_); }

}  // namespace vantre
