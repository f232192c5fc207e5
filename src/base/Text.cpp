/*
 * Trims, compares, changes case, counts, cuts and converts the program's UTF-8 text. The strict
 * decoder DecodeOne carries validation, the case changes beyond ASCII and DecodeText, while
 * Utf8Length and Utf8Left look only at lead bytes and so count properly just in valid text. Code
 * page conversions run through the Iconv wrapper, with one descriptor per conversion, so calls
 * share no state.
 */
#include "base/Text.h"

#include <iconv.h>

#include <cerrno>
#include <mutex>
#include <stdexcept>

#include "base/Exception.h"

namespace vantre {

std::string TrimLeft(std::string_view s) {
    // The cast to unsigned in the loop matters: where char is signed, the bytes of accented
    // letters are negative and would be trimmed as blanks.
    size_t i = 0;
    while (i < s.size() && static_cast<unsigned char>(s[i]) <= ' ') ++i;
    return std::string(s.substr(i));
}

std::string TrimRight(std::string_view s) {
    size_t n = s.size();
    while (n > 0 && static_cast<unsigned char>(s[n - 1]) <= ' ') --n;
    return std::string(s.substr(0, n));
}

std::string Trim(std::string_view s) { return std::string(TrimView(s)); }

std::string UpperCase(std::string_view s) {
    std::string r(s);
    // Every byte of a multi-byte UTF-8 sequence is 0x80 or above, so accented letters pass through
    // unchanged.
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = char(c - 32);
    return r;
}

std::string LowerCase(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
    return r;
}

bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = char(x - 32);
        if (y >= 'a' && y <= 'z') y = char(y - 32);
        if (x != y) return false;
    }
    return true;
}

bool StartsText(std::string_view prefix, std::string_view s) {
    return s.size() >= prefix.size() && SameText(prefix, s.substr(0, prefix.size()));
}

std::string StringReplaceAll(std::string s, std::string_view from, std::string_view to) {
    // An empty `from` is found at every position, and the loop below would not end.
    if (from.empty()) return s;
    size_t pos = 0;
    while ((pos = s.find(from, pos)) != std::string::npos) {
        s.replace(pos, from.size(), to);
        // Goes on behind the inserted text, so a `to` that contains `from` is not replaced again:
        // "a" by "aa" in "aba" gives "aabaa".
        pos += to.size();
    }
    return s;
}

namespace {

// Decodes one UTF-8 sequence at s[i]; returns its length, 0 when it is not valid UTF-8.
size_t DecodeOne(std::string_view s, size_t i, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    size_t len;
    char32_t min;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut by the end of the text is invalid; testing it here keeps the loop from
    // reading past `s`.
    if (i + len > s.size()) return 0;
    for (size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: C3 A7 starts with 0x03 and gives 0x03 << 6 | 0x27
        // = 0xE7, "ç".
        cp = (cp << 6) | (b & 0x3F);
    }
    // Refuses overlong forms, surrogates and values above U+10FFFF. C0 80, for example, decodes to
    // 0, below the 0x80 that two bytes must reach.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

char32_t UpperCp(char32_t c) {
    if (c >= 'a' && c <= 'z') return c - 32;
    // Latin-1 pairs lie 32 apart. 0xF7 is the division sign, and taking 32 from it would give the
    // multiplication sign 0xD7.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
    if (c == 0xFF) return 0x178;
    if (c >= 0x100 && c <= 0x17F) {
        // Latin Extended-A: pairs upper/lower, with the odd run 0x139..0x148 and 0x179..0x17E.
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c % 2 == 0) ? c - 1 : c;
        // These have no partner beside them; by the parity rule below, the dotless i (0x131) would
        // become 0x130, the capital of another letter.
        if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
        return (c % 2 == 1) ? c - 1 : c;
    }
    return c;
}

char32_t LowerCp(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    // Must stand before the Latin Extended-A block, whose parity rule would turn 0x178 into 0x179.
    if (c == 0x178) return 0xFF;
    if (c >= 0x100 && c <= 0x17F) {
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c % 2 == 1) ? c + 1 : c;
        if (c == 0x130 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
        return (c % 2 == 0) ? c + 1 : c;
    }
    return c;
}

}  // namespace

bool IsValidUtf8(std::string_view s) {
    char32_t cp;
    for (size_t i = 0; i < s.size();) {
        const size_t n = DecodeOne(s, i, cp);
        if (!n) return false;
        i += n;
    }
    return true;
}

std::vector<char32_t> Utf8ToCodePoints(std::string_view s) {
    std::vector<char32_t> out;
    // A code point takes at least one byte, so the byte count is enough room and the vector never
    // grows.
    out.reserve(s.size());
    char32_t cp;
    for (size_t i = 0; i < s.size();) {
        const size_t n = DecodeOne(s, i, cp);
        if (!n) {
            out.push_back(0xFFFD);
            // Moves on by one byte only, so a broken sequence does not swallow valid text behind
            // it; each bad byte gives its own U+FFFD.
            ++i;
        } else {
            out.push_back(cp);
            i += n;
        }
    }
    return out;
}

std::string CodePointToUtf8(char32_t cp) {
    std::string out;
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        // For 0xE7: 0xE7 >> 6 is 3, giving C3, and the low six bits, 0x27, give A7.
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
    return out;
}

std::string CodePointsToUtf8(const std::vector<char32_t>& cps) {
    std::string out;
    out.reserve(cps.size());
    for (char32_t c : cps) out += CodePointToUtf8(c);
    return out;
}

size_t Utf8Length(std::string_view s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

std::string Utf8Left(std::string_view s, size_t n) {
    size_t pontos = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        // Cuts at the lead byte of code point n + 1, so no sequence is split: "ação" with n = 2
        // stops at offset 3, the "ã", and gives "aç".
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && pontos++ == n) return std::string(s.substr(0, i));
    }
    return std::string(s);
}

std::string AnsiUpperCase(std::string_view s) {
    // Bytes that are not valid UTF-8 do not survive the round trip: they come back as U+FFFD.
    auto cps = Utf8ToCodePoints(s);
    for (auto& c : cps) c = UpperCp(c);
    return CodePointsToUtf8(cps);
}

std::string AnsiLowerCase(std::string_view s) {
    auto cps = Utf8ToCodePoints(s);
    for (auto& c : cps) c = LowerCp(c);
    return CodePointsToUtf8(cps);
}

namespace {

// iconv descriptors are not thread-safe: each conversion opens its own (cheap next to the I/O
// it serves).
class Iconv {
public:
    Iconv(const std::string& to, const std::string& from) : cd_(iconv_open(to.c_str(), from.c_str())) {
        // Throwing from the constructor means the destructor does not run, so iconv_close never
        // gets the failed descriptor. The message names the side that is not UTF-8.
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw Exception("Página de código não suportada: " + (to == "UTF-8" ? from : to));
    }
    ~Iconv() { iconv_close(cd_); }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    // Converts; on a character the target cannot hold writes `replacement` and skips `skip(in)`
    // input bytes.
    template <class Skip>
    std::string Run(std::string_view in, const char* replacement, Skip skip) {
        std::string out;
        // A first estimate of the room needed; the E2BIG branch doubles it when it falls short.
        out.resize(in.size() * 4 + 16);
        char* inp = const_cast<char*>(in.data());
        size_t inleft = in.size();
        char* outp = out.data();
        size_t outleft = out.size();
        while (inleft > 0) {
            const size_t r = iconv(cd_, &inp, &inleft, &outp, &outleft);
            if (r != size_t(-1)) break;
            if (errno == E2BIG) {
                // The resize may move the buffer, so the write position is kept as an offset and
                // the pointer rebuilt from it. iconv has already advanced `inp` and `inleft`, and
                // the next pass goes on from there.
                const size_t used = size_t(outp - out.data());
                out.resize(out.size() * 2);
                outp = out.data() + used;
                outleft = out.size() - used;
                continue;
            }
            // EILSEQ / EINVAL: a character that cannot be converted, or a cut sequence.
            const size_t n = std::min(inleft, skip(std::string_view(inp, inleft)));
            // Both callers skip at least one byte, so each error shortens the input and the loop
            // comes to an end.
            inp += n;
            inleft -= n;
            const size_t rl = std::char_traits<char>::length(replacement);
            if (outleft < rl) {
                const size_t used = size_t(outp - out.data());
                out.resize(out.size() * 2 + rl);
                outp = out.data() + used;
                outleft = out.size() - used;
            }
            for (size_t k = 0; k < rl; ++k) *outp++ = replacement[k];
            outleft -= rl;
            // Puts the descriptor back in its initial state, so the text after the replacement is
            // converted afresh.
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        out.resize(size_t(outp - out.data()));
        return out;
    }

private:
    iconv_t cd_;
};

bool IsUtf8Name(const std::string& cp) { return SameText(cp, "UTF-8") || SameText(cp, "UTF8"); }

}  // namespace

std::string FromCodePage(std::string_view bytes, const std::string& codePage) {
    // Copied without a check: invalid sequences stay in the result.
    if (IsUtf8Name(codePage)) return std::string(bytes);
    Iconv cv("UTF-8", codePage);
    return cv.Run(bytes, "?", [](std::string_view) { return size_t(1); });
}

std::string ToCodePage(std::string_view utf8, const std::string& codePage) {
    if (IsUtf8Name(codePage)) return std::string(utf8);
    Iconv cv(codePage, "UTF-8");
    // Skips the whole UTF-8 sequence, so a three-byte character the code page lacks becomes one
    // "?" instead of three. A byte that starts no valid sequence is skipped alone.
    return cv.Run(utf8, "?", [](std::string_view rest) {
        char32_t cp;
        const size_t n = DecodeOne(rest, 0, cp);
        return n ? n : size_t(1);
    });
}

std::string DecodeText(std::string_view bytes) {
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    if (IsValidUtf8(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    char32_t cp;
    for (size_t i = 0; i < bytes.size();) {
        const size_t n = DecodeOne(bytes, i, cp);
        if (n) {
            out.append(bytes.substr(i, n));
            i += n;
        } else {
            // Converts just the one bad byte, so valid UTF-8 around it is kept in a text of mixed
            // origin: "a", E7, "o" gives "aço".
            out += FromCodePage(bytes.substr(i, 1), "CP1252");
            ++i;
        }
    }
    return out;
}

}  // namespace vantre
