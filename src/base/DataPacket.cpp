/*
 * Converts between a data set in memory and its XML text. Reading first brings the bytes to an
 * encoding libxml2 can take, parses them, builds the column definitions, and then replays the ROW
 * elements in file order, since a row's RowState may refer to the one before it. Writing builds
 * the text directly, without libxml2, in forms the reading helpers accept. Errors in either
 * direction leave as EDatabaseError, and a failed read does not touch the caller's data set.
 */
#include "base/DataPacket.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <charconv>
#include <cmath>
#include <memory>
#include <mutex>

#include "base/Exception.h"
#include "base/Text.h"

namespace vantre {
namespace {

[[noreturn]] void Bad(const std::string& what) { throw EDatabaseError("Arquivo de dados inválido: " + what); }

// ---- values -------------------------------------------------------------------------------

bool Digits(std::string_view s, size_t pos, size_t n, int& v) {
    // A text too short for the field fails here, so callers need not check lengths first. On
    // false, v may hold a partial number.
    if (pos + n > s.size()) return false;
    v = 0;
    for (size_t i = pos; i < pos + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
    }
    return true;
}

// "hh:nn:ss" with optional milliseconds "mmm" right after the seconds.
bool ParseTime(std::string_view s, DateParts& p) {
    // The length test comes first because the colon checks index the text directly. "12:30:45678"
    // has 11 characters and means 45 seconds and 678 milliseconds.
    if (s.size() != 8 && s.size() != 11) return false;
    if (!Digits(s, 0, 2, p.Hour) || s[2] != ':' || !Digits(s, 3, 2, p.Minute) || s[5] != ':' ||
        !Digits(s, 6, 2, p.Second))
        return false;
    p.Millisecond = 0;
    return s.size() == 8 || Digits(s, 8, 3, p.Millisecond);
}

bool ParseDateTimeText(std::string_view s, TDateTime& out) {
    DateParts p;
    p.Hour = p.Minute = p.Second = p.Millisecond = 0;
    // The third character tells the forms apart: "12:30:00" has a colon there, "20240131" a digit.
    // The size test must precede the index.
    if (s.size() >= 8 && s[2] == ':') {  // a time only
        if (!ParseTime(s, p)) return false;
        // A time without a date is placed on 1899-12-30, day zero of TDateTime.
        p.Year = 1899, p.Month = 12, p.Day = 30;
    } else {
        if (!Digits(s, 0, 4, p.Year) || !Digits(s, 4, 2, p.Month) || !Digits(s, 6, 2, p.Day)) return false;
        // A bare date ends at 8 characters and keeps the zeroed time; anything longer must be a T
        // followed by a complete time.
        if (s.size() > 8 && (s[8] != 'T' || !ParseTime(s.substr(9), p))) return false;
    }
    return TryEncodeDateTime(p, out);
}

std::string DateTimeText(TDateTime dt) {
    const DateParts p = DecodeDateTime(dt);
    char buf[32];
    // Gives 20 characters, such as "20240131T12:30:45678", which ParseDateTimeText reads back to
    // the same parts. There is no separator before the milliseconds.
    std::snprintf(buf, sizeof buf, "%04d%02d%02dT%02d:%02d:%02d%03d", p.Year, p.Month, p.Day, p.Hour, p.Minute,
                  p.Second, p.Millisecond);
    return buf;
}

std::string FloatText(double v) {
    // Infinity and NaN are refused before any text is produced.
    if (!std::isfinite(v)) throw EDatabaseError("Valor numérico inválido para gravação: " + std::to_string(v));
    char buf[64];
    // to_chars without a precision writes the shortest text that reads back as the same double
    // (0.1 stays "0.1"), and it ignores the locale, so the decimal sign is a point.
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Each case returns on success; a break leads to the error at the end, which names the column.
// Numbers must use up the whole text, so "12x" fails instead of becoming 12. Empty text is a valid
// string but an error for the other types; a null is expressed by leaving the attribute out.
Variant ParseValue(const TFieldDef& f, const std::string& text) {
    switch (f.Type) {
        case TFieldType::String:
            return Variant(text);
        case TFieldType::Integer: {
            int64_t v = 0;
            const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
            if (ec != std::errc() || p != text.data() + text.size()) break;
            return Variant(static_cast<long long>(v));
        }
        case TFieldType::Float: {
            std::string_view t = text;
            // from_chars does not accept a leading plus sign.
            if (!t.empty() && t[0] == '+') t.remove_prefix(1);
            double v = 0;
            const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
            if (ec != std::errc() || p != t.data() + t.size()) break;
            return Variant(v);
        }
        case TFieldType::Boolean:
            if (SameText(text, "TRUE") || text == "1") return Variant(true);
            if (SameText(text, "FALSE") || text == "0") return Variant(false);
            break;
        case TFieldType::DateTime: {
            TDateTime dt;
            if (!ParseDateTimeText(text, dt)) break;
            return Variant(dt);
        }
        default:
            break;
    }
    Bad("o valor \"" + text + "\" não serve para a coluna " + f.Name);
}

void AppendEscaped(std::string& out, std::string_view text, const std::string& field) {
    // The bytes must be unsigned: as signed char, the bytes of an accented UTF-8 letter would be
    // negative and fall into the control-character test below.
    for (unsigned char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            // Tab and line breaks go out as character references because an XML parser turns the
            // raw characters into spaces inside an attribute value.
            case '\t': out += "&#9;"; break;
            case '\n': out += "&#10;"; break;
            case '\r': out += "&#13;"; break;
            default:
                if (c < 32)
                    throw EDatabaseError("A coluna " + field + " tem um caractere de controle que o arquivo não guarda.");
                out += char(c);
        }
    }
}

// ---- parsing ------------------------------------------------------------------------------

struct XmlDocFree {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};

// A missing attribute and an empty one both give "". The value is copied because libxml2 allocates
// it and xmlFree must release it.
std::string Attr(xmlNode* n, const char* name) {
    xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(name));
    if (!v) return "";
    std::string s(reinterpret_cast<const char*>(v));
    xmlFree(v);
    return s;
}

bool Named(xmlNode* n, const char* name) {
    return n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

// Accepts a null parent, so lookups can be nested: if METADATA is missing, the search for FIELDS
// inside it also gives null.
xmlNode* Child(xmlNode* parent, const char* name) {
    for (xmlNode* c = parent ? parent->children : nullptr; c; c = c->next)
        if (Named(c, name)) return c;
    return nullptr;
}

// The encoding named in the XML declaration, upper-cased; empty when there is none.
std::string DeclaredEncoding(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    if (bytes.substr(0, 5) != "<?xml") return "";
    const size_t end = bytes.find("?>");
    if (end == std::string_view::npos) return "";
    const std::string_view decl = bytes.substr(0, end);
    const size_t at = decl.find("encoding");
    if (at == std::string_view::npos) return "";
    // The closing quote must be the same character as the opening one, as XML allows either kind.
    size_t q = decl.find_first_of("\"'", at);
    if (q == std::string_view::npos) return "";
    const size_t q2 = decl.find(decl[q], q + 1);
    if (q2 == std::string_view::npos) return "";
    return UpperCase(decl.substr(q + 1, q2 - q - 1));
}

TFieldDef ParseField(xmlNode* n) {
    TFieldDef f;
    f.Name = Attr(n, "attrname");
    if (f.Name.empty()) Bad("coluna sem nome");
    // Lower-casing lets the written form "dateTime" match the names compared below.
    const std::string type = LowerCase(Attr(n, "fieldtype"));
    const std::string width = Attr(n, "WIDTH");
    int w = 0;
    // A missing or unreadable width leaves w at 0, which WriteDataPacket later writes as 255 for a
    // string column.
    if (!width.empty()) std::from_chars(width.data(), width.data() + width.size(), w);
    if (type == "string") {
        f.Type = TFieldType::String, f.Size = w;
    } else if (type == "string.uni") {
        // A WIDTH of 40 becomes a Size of 20.
        f.Type = TFieldType::String, f.Size = w / 2;  // the width counts bytes of UTF-16
    } else if (type == "i1" || type == "i2" || type == "i4" || type == "i8" || type == "ui1" || type == "ui2" ||
               type == "ui4") {
        f.Type = TFieldType::Integer;
    } else if (type == "r8" || type == "r4" || type == "fixed" || type == "fixedfmt") {
        f.Type = TFieldType::Float;
    } else if (type == "boolean") {
        f.Type = TFieldType::Boolean;
    } else if (type == "datetime" || type == "date" || type == "time") {
        f.Type = TFieldType::DateTime;
    } else {
        Bad("a coluna " + f.Name + " tem o tipo \"" + type + "\", que o programa não lê");
    }
    return f;
}

}  // namespace

void ParseDataPacket(std::string_view bytes, TMemDataSet& ds) {
    if (bytes.size() > DataPacketSizeLimit) Bad("o arquivo passa do limite de " + std::to_string(DataPacketSizeLimit) + " bytes");
    // libxml2's global setup runs once, before the first parse, even when several threads arrive
    // together.
    static std::once_flag init;
    std::call_once(init, [] { xmlInitParser(); });

    const std::string enc = DeclaredEncoding(bytes);
    std::string text;
    // After conversion the declaration in the text may no longer be true, for instance one naming
    // windows-1252 over what is now UTF-8. Passing the encoding explicitly makes the parser ignore
    // it.
    const char* parseAs = "UTF-8";
    if (enc.empty() || enc == "UTF-8" || enc == "UTF8") {
        text = DecodeText(bytes);
    } else if (enc == "ISO-8859-1" || enc == "LATIN1" || enc == "WINDOWS-1252" || enc == "CP1252") {
        // Files of the workstation's ANSI code page often say ISO-8859-1 and hold CP1252 bytes.
        text = FromCodePage(bytes, "CP1252");
    } else {
        text.assign(bytes);
        parseAs = nullptr;  // libxml2 follows the declaration
    }
    // No network, no DTD loading, no entity substitution (none of those options is given).
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    std::unique_ptr<xmlDoc, XmlDocFree> doc(xmlReadMemory(text.data(), int(text.size()), nullptr, parseAs, options));
    if (!doc) {
        // The parser's own text is English: the operator reads where the file breaks.
        const xmlError* e = xmlGetLastError();
        Bad(e && e->line > 0 ? "o XML está malformado ou incompleto (linha " + std::to_string(e->line) + ")"
                             : std::string("o XML está malformado ou incompleto"));
    }
    // Tested after parsing but before any column or row is read, so nothing from a document with a
    // DTD reaches the result.
    if (doc->intSubset || doc->extSubset) Bad("declarações de documento (DTD) não são aceitas");
    xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root || !Named(root, "DATAPACKET")) Bad("o elemento principal não é DATAPACKET");
    xmlNode* fields = Child(Child(root, "METADATA"), "FIELDS");
    if (!fields) Bad("faltam as definições das colunas (METADATA/FIELDS)");

    std::vector<TFieldDef> defs;
    for (xmlNode* n = fields->children; n; n = n->next)
        if (Named(n, "FIELD")) defs.push_back(ParseField(n));
    // Rows are collected in a separate data set; an exception further down leaves ds as it was.
    TMemDataSet out(defs);

    // An exact match wins over one that differs only in case, so columns named "Id" and "ID" each
    // get their own attribute.
    auto fieldOf = [&](const char* name) {
        for (size_t i = 0; i < defs.size(); ++i)
            if (defs[i].Name == name) return int(i);
        for (size_t i = 0; i < defs.size(); ++i)
            if (SameText(defs[i].Name, name)) return int(i);
        return -1;
    };
    // Writes to the current row of `out` and only the columns the element names; the others keep
    // what they held. That is null on a fresh row, and the original value when changes are laid
    // over it.
    auto setValues = [&](xmlNode* row) {
        for (xmlAttr* a = row->properties; a; a = a->next) {
            const char* name = reinterpret_cast<const char*>(a->name);
            const int f = fieldOf(name);
            if (f < 0) continue;  // RowState and attributes of no column
            // A null result stands for an empty attribute and is read as "".
            xmlChar* v = xmlNodeListGetString(doc.get(), a->children, 1);
            const std::string value = v ? reinterpret_cast<const char*>(v) : "";
            if (v) xmlFree(v);
            out.SetValue(f, ParseValue(defs[size_t(f)], value));
        }
    };

    int previous = -1;  // the row the ROW element before this one left in `out`
    for (xmlNode* row = Child(root, "ROWDATA") ? Child(root, "ROWDATA")->children : nullptr; row; row = row->next) {
        if (!Named(row, "ROW")) continue;
        const std::string stateText = Attr(row, "RowState");
        // No RowState means 0, a plain row.
        int state = 0;
        if (!stateText.empty()) {
            const auto [p, ec] = std::from_chars(stateText.data(), stateText.data() + stateText.size(), state);
            if (ec != std::errc() || p != stateText.data() + stateText.size()) Bad("RowState \"" + stateText + "\"");
        }
        // This test must come before the one for 2, since a state can carry both bits. A row with
        // state 1, A="x" and B="y", followed by state 8 with B="z", ends as one row with x and z.
        if (state & 8) {  // the new values of the row before it
            // With no row to change, at the start or after a deletion, the values get a row of
            // their own.
            if (previous < 0) {
                out.Append();
                previous = out.RecordCount() - 1;
            }
            out.SetRecNo(previous);
            setValues(row);
            // State 10 (8 + 2) is a changed row that was then deleted: the row already appended
            // for its original is removed.
            if (state & 2) {
                out.Delete();
                previous = -1;
            }
        } else if (state & 2) {  // deleted (also an inserted row deleted again)
            previous = -1;
        } else {                 // plain, inserted, or the original of a change
            // The original of a change is kept as a row too; the element with state 8 after it
            // overwrites it in place.
            out.Append();
            setValues(row);
            previous = out.RecordCount() - 1;
        }
    }
    // Appending left the cursor on the last row.
    out.First();
    ds = std::move(out);
}

std::string WriteDataPacket(const TMemDataSet& ds) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    out += "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>";
    const auto& defs = ds.Fields();
    for (const TFieldDef& f : defs) {
        out += "<FIELD attrname=\"";
        AppendEscaped(out, f.Name, f.Name);
        out += "\" fieldtype=\"";
        switch (f.Type) {
            // Each case leaves its last attribute value open for the line after the switch to
            // close. The string case ends fieldtype and opens WIDTH: a Size of 40 gives
            // fieldtype="string" WIDTH="40"/>.
            case TFieldType::String: out += "string\" WIDTH=\"" + std::to_string(f.Size > 0 ? f.Size : 255); break;
            case TFieldType::Integer: out += "i4"; break;
            case TFieldType::Float: out += "r8"; break;
            case TFieldType::Boolean: out += "boolean"; break;
            case TFieldType::DateTime: out += "dateTime"; break;
            default: throw EDatabaseError("A coluna " + f.Name + " tem um tipo que o arquivo de dados não guarda.");
        }
        out += "\"/>";
    }
    out += "</FIELDS><PARAMS/></METADATA><ROWDATA>";
    for (int r = 0; r < ds.RecordCount(); ++r) {
        out += "<ROW";
        const auto& row = ds.Row(r);
        for (size_t i = 0; i < defs.size(); ++i) {
            const Variant& v = row[i];
            // A null is written as no attribute, which reads back as null because Append fills new
            // rows with nulls.
            if (v.IsEmpty()) continue;
            out += ' ';
            out += defs[i].Name;
            out += "=\"";
            switch (defs[i].Type) {
                case TFieldType::String: AppendEscaped(out, DecodeText(v.AsString()), defs[i].Name); break;
                case TFieldType::Integer: out += std::to_string(v.AsInt64()); break;
                case TFieldType::Float: out += FloatText(v.AsFloat()); break;
                case TFieldType::Boolean: out += v.AsBoolean() ? "TRUE" : "FALSE"; break;
                case TFieldType::DateTime: out += DateTimeText(v.AsDateTime()); break;
                // Not reached: the loop over the definitions has already thrown for other types.
                default: break;
            }
            out += '"';
        }
        out += "/>";
    }
    out += "</ROWDATA></DATAPACKET>\n";
    return out;
}

}  // namespace vantre
