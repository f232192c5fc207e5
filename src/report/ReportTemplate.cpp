#include "report/ReportTemplate.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>

#include "base/Format.h"
#include "base/ProtectedValue.h"
#include "base/Text.h"

namespace vantre {

namespace {

constexpr const char* kRoot = "vantre-report";
constexpr size_t kMaxTemplateSize = 16 * 1024 * 1024;
constexpr double kMaxNumber = 100000;
constexpr double kMaxFontSize = 400;

const std::string kForeign = "O arquivo não é um modelo de relatório do Vantre.";
const std::string kDamaged = "O modelo de relatório está danificado: ";
const std::string kConnection =
    "O modelo de relatório contém dados de conexão com o banco de dados e foi recusado. Os relatórios usam "
    "somente a conexão do sistema.";
const std::string kScript = "O modelo de relatório contém scripts, que não são aceitos.";

// Names that carry connection values in any report format; none of them belongs to ours.
bool IsConnectionName(const std::string& name) {
    static const std::set<std::string> kNames = {
        "CONNECTION", "CONNECTIONSTRING", "CONNECTION-STRING", "CONNECTIONNAME", "HOST", "HOSTNAME", "SERVER",
        "SERVERNAME", "PORT", "USER", "USERNAME", "USER_NAME", "USERID", "UID", "LOGIN", "PASSWORD", "PASSWD",
        "PWD", "SENHA", "DATABASE", "DATABASENAME", "DBNAME", "DSN", "PROVIDER", "SSLMODE", "SSLKEY", "SSLCERT"};
    return kNames.count(UpperCase(name)) > 0;
}

struct DocFree {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};

std::string Name(const xmlNode* n) { return reinterpret_cast<const char*>(n->name); }

bool Has(const xmlNode* n, const char* a) { return xmlHasProp(n, BAD_CAST a) != nullptr; }

std::string Attr(const xmlNode* n, const char* a, const std::string& def = {}) {
    xmlChar* v = xmlGetProp(n, BAD_CAST a);
    if (!v) return def;
    std::string s = reinterpret_cast<const char*>(v);
    xmlFree(v);
    return s;
}

std::string Content(const xmlNode* n) {
    xmlChar* v = xmlNodeGetContent(n);
    if (!v) return {};
    std::string s = reinterpret_cast<const char*>(v);
    xmlFree(v);
    return s;
}

double Num(const xmlNode* n, const char* a, double def) {
    const std::string s = Trim(Attr(n, a));
    if (s.empty()) return def;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);  // template numbers always use a point
    // sizes beyond a few metres are damage, not design (and would freeze the layout)
    if (!end || *end != '\0' || !std::isfinite(v) || std::fabs(v) > kMaxNumber)
        throw EReportTemplateError(kDamaged + "valor inválido em " + a + "=\"" + s + "\"");
    return v;
}

bool Bool(const xmlNode* n, const char* a, bool def) {
    const std::string s = Trim(Attr(n, a));
    if (s.empty()) return def;
    return s == "1" || SameText(s, "true");
}

TReportColor Color(const xmlNode* n, const char* a, TReportColor def) {
    const std::string s = Trim(Attr(n, a));
    if (s.empty()) return def;
    if (SameText(s, "none")) return TReportColor::None();
    unsigned r = 0, g = 0, b = 0;
    if (s.size() == 7 && s[0] == '#' && std::sscanf(s.c_str() + 1, "%2x%2x%2x", &r, &g, &b) == 3)
        return TReportColor{(unsigned char)r, (unsigned char)g, (unsigned char)b, 255};
    throw EReportTemplateError(kDamaged + "cor inválida \"" + s + "\"");
}

template <class E>
E Choice(const xmlNode* n, const char* a, std::initializer_list<std::pair<const char*, E>> options, E def) {
    const std::string s = Trim(Attr(n, a));
    if (s.empty()) return def;
    for (auto& [name, value] : options)
        if (SameText(s, name)) return value;
    throw EReportTemplateError(kDamaged + "valor desconhecido em " + a + "=\"" + s + "\"");
}

const std::initializer_list<std::pair<const char*, TBandKind>> kKinds = {
    {"page-header", TBandKind::PageHeader},   {"title", TBandKind::Title},
    {"column-header", TBandKind::ColumnHeader}, {"group-header", TBandKind::GroupHeader},
    {"detail", TBandKind::Detail},            {"sub-detail", TBandKind::SubDetail},
    {"group-footer", TBandKind::GroupFooter}, {"summary", TBandKind::Summary},
    {"page-footer", TBandKind::PageFooter}};
const std::initializer_list<std::pair<const char*, TAlign>> kAligns = {
    {"none", TAlign::None}, {"top", TAlign::Top},     {"bottom", TAlign::Bottom},
    {"left", TAlign::Left}, {"right", TAlign::Right}, {"client", TAlign::Client},
    {"left-top", TAlign::LeftTop}, {"right-top", TAlign::RightTop}};
const std::initializer_list<std::pair<const char*, THAlign>> kHAligns = {
    {"left", THAlign::Left}, {"center", THAlign::Center}, {"right", THAlign::Right}, {"justify", THAlign::Justify}};
const std::initializer_list<std::pair<const char*, TVAlign>> kVAligns = {
    {"top", TVAlign::Top}, {"middle", TVAlign::Middle}, {"bottom", TVAlign::Bottom}};
const std::initializer_list<std::pair<const char*, TImageMode>> kModes = {
    {"proportional", TImageMode::Proportional}, {"stretch", TImageMode::Stretch}, {"center", TImageMode::Center}};
const std::initializer_list<std::pair<const char*, TBarcodeKind>> kBarcodes = {
    {"code128c", TBarcodeKind::Code128C}, {"code128", TBarcodeKind::Code128}, {"qr", TBarcodeKind::QRCode}};

template <class E>
const char* ChoiceName(std::initializer_list<std::pair<const char*, E>> options, E value) {
    for (auto& [name, v] : options)
        if (v == value) return name;
    return options.begin()->first;
}

// Refuses scripts and connection values anywhere in the document.
void Screen(const xmlNode* n) {
    for (; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE) continue;
        const std::string name = Name(n);
        if (SameText(name, "script") || StartsText("on", name) || SameText(name, "code")) throw EReportTemplateError(kScript);
        if (IsConnectionName(name)) throw EReportTemplateError(kConnection);
        for (const xmlAttr* a = n->properties; a; a = a->next) {
            const std::string an = reinterpret_cast<const char*>(a->name);
            if (IsConnectionName(an)) throw EReportTemplateError(kConnection);
            if (StartsText("on", an) || SameText(an, "script")) throw EReportTemplateError(kScript);
        }
        Screen(n->children);
    }
}

TReportFont ReadFont(const xmlNode* n, const TReportFont& def, const char* prefix) {
    TReportFont f = def;
    auto key = [&](const char* k) { return std::string(prefix) + k; };
    f.Name = Attr(n, key("name").c_str(), def.Name);
    f.Size = Num(n, key("size").c_str(), def.Size);
    if (f.Size <= 0 || f.Size > kMaxFontSize) throw EReportTemplateError(kDamaged + "tamanho de fonte inválido");
    f.Bold = Bool(n, "bold", def.Bold);
    f.Italic = Bool(n, "italic", def.Italic);
    f.Underline = Bool(n, "underline", def.Underline);
    f.Color = Color(n, "color", def.Color);
    return f;
}

class Reader {
public:
    explicit Reader(TReport& r) : report_(r) {}

    void Objects(const xmlNode* n, TReportPanel& into) {
        for (; n; n = n->next) {
            if (n->type != XML_ELEMENT_NODE) continue;
            const std::string name = Name(n);
            if (name == "subreport") continue;  // read by Band
            if (name == "text") {
                auto& t = into.Add<TReportText>(Attr(n, "name"));
                Geometry(n, t);
                t.Text = Content(n);
                t.DataField = Attr(n, "field");
                t.Font = ReadFont(n, report_.Font, "font-");
                t.HAlign = Choice(n, "halign", kHAligns, THAlign::Left);
                t.VAlign = Choice(n, "valign", kVAligns, TVAlign::Top);
                t.WordWrap = Bool(n, "wrap", false);
                t.AutoGrow = Bool(n, "autogrow", false);
                t.ShrinkToFit = Bool(n, "shrink", false);
                t.MinFontSize = Num(n, "min-size", 5);
                t.Angle = int(Num(n, "angle", 0));
                if (t.Angle != 0 && t.Angle != 90 && t.Angle != 270) throw EReportTemplateError(kDamaged + "ângulo inválido");
                t.Frame = Bool(n, "frame", false);
            } else if (name == "line") {
                auto& l = into.Add<TReportLine>(Attr(n, "name"));
                Geometry(n, l);
                l.Vertical = Bool(n, "vertical", false);
                l.PenWidth = Num(n, "pen", 1);
                l.Color = Color(n, "color", clr::Black);
            } else if (name == "shape") {
                auto& s = into.Add<TReportShape>(Attr(n, "name"));
                Geometry(n, s);
                s.PenWidth = Num(n, "pen", 1);
                s.Color = Color(n, "color", clr::Black);
                s.Radius = Num(n, "radius", 0);
            } else if (name == "image") {
                auto& im = into.Add<TReportImage>(Attr(n, "name"));
                Geometry(n, im);
                im.FileName = Attr(n, "file");
                im.Mode = Choice(n, "mode", kModes, TImageMode::Proportional);
                im.Centered = Bool(n, "centered", true);
                im.Opacity = Num(n, "opacity", 1);
                const std::string bytes = Trim(Content(n));
                if (!bytes.empty() && !DecodeBase64(bytes, im.Bytes)) throw EReportTemplateError(kDamaged + "imagem inválida");
            } else if (name == "barcode") {
                auto& b = into.Add<TReportBarcode>(Attr(n, "name"));
                Geometry(n, b);
                b.Type = Choice(n, "type", kBarcodes, TBarcodeKind::Code128C);
                b.Data = Attr(n, "data");
                b.ModuleWidth = Num(n, "module", 0);
                b.Color = Color(n, "color", clr::Black);
            } else if (name == "panel") {
                auto& p = into.Add<TReportPanel>(Attr(n, "name"));
                Geometry(n, p);
                p.Frame = Bool(n, "frame", false);
                p.AutoSize = Bool(n, "autosize", false);
                Objects(n->children, p);
            } else {
                throw EReportTemplateError(kDamaged + "elemento desconhecido <" + name + ">");
            }
        }
    }

    void Bands(const xmlNode* n, TBandSet& set) {
        for (; n; n = n->next) {
            if (n->type != XML_ELEMENT_NODE) continue;
            if (Name(n) != "band") continue;
            auto& b = set.AddBand(Choice(n, "kind", kKinds, TBandKind::Detail), Num(n, "height", 20), Attr(n, "name"));
            if (Has(n, "top")) b.Top = Num(n, "top", 0);
            b.AutoSize = Bool(n, "autosize", true);
            b.AlignToBottom = Bool(n, "align-bottom", false);
            b.PageBreakBefore = Bool(n, "page-break", false);
            b.GroupField = Attr(n, "group-field");
            b.Columns = std::clamp(int(Num(n, "columns", 1)), 1, 50);
            b.ColumnSpacing = Num(n, "column-spacing", 0);
            b.Width = Num(n, "width", 0);
            b.Fill = Color(n, "fill", TReportColor::None());
            b.Frame = Bool(n, "frame", false);
            b.Visible = Bool(n, "visible", true);
            if (Has(n, "dataset") && !Attr(n, "dataset").empty()) set.DataSetName = Attr(n, "dataset");
            Objects(n->children, b);
            for (const xmlNode* c = n->children; c; c = c->next)
                if (c->type == XML_ELEMENT_NODE && Name(c) == "subreport") {
                    auto& sub = b.AddSubReport();
                    sub.DataSetName = Attr(c, "dataset");
                    Bands(c->children, sub);
                }
        }
    }

private:
    TReport& report_;

    void Geometry(const xmlNode* n, TReportObject& o) {
        o.Left = Num(n, "left", 0);
        o.Top = Num(n, "top", 0);
        o.Width = Num(n, "width", 0);
        o.Height = Num(n, "height", 0);
        o.Align = Choice(n, "align", kAligns, TAlign::None);
        o.Visible = Bool(n, "visible", true);
        o.Fill = Color(n, "fill", TReportColor::None());
    }
};

// ----- writing
std::string N(double v) {
    std::string s = FormatFloat("0.####", v);
    for (auto& c : s)
        if (c == ',') c = '.';
    return s;
}

std::string C(const TReportColor& c) {
    if (c.IsNone()) return "none";
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", c.R, c.G, c.B);
    return buf;
}

void Set(xmlNode* n, const char* a, const std::string& v) { xmlSetProp(n, BAD_CAST a, BAD_CAST v.c_str()); }
void SetB(xmlNode* n, const char* a, bool v) { Set(n, a, v ? "1" : "0"); }

xmlNode* Child(xmlNode* parent, const char* name, const std::string& content = {}) {
    return xmlNewTextChild(parent, nullptr, BAD_CAST name, content.empty() ? nullptr : BAD_CAST content.c_str());
}

void WriteFont(xmlNode* n, const TReportFont& f, const char* prefix) {
    Set(n, (std::string(prefix) + "name").c_str(), f.Name);
    Set(n, (std::string(prefix) + "size").c_str(), N(f.Size));
    SetB(n, "bold", f.Bold);
    SetB(n, "italic", f.Italic);
    SetB(n, "underline", f.Underline);
    Set(n, "color", C(f.Color));
}

void WriteGeometry(xmlNode* n, const TReportObject& o) {
    if (!o.Name.empty()) Set(n, "name", o.Name);
    Set(n, "left", N(o.Left));
    Set(n, "top", N(o.Top));
    Set(n, "width", N(o.Width));
    Set(n, "height", N(o.Height));
    if (o.Align != TAlign::None) Set(n, "align", ChoiceName(kAligns, o.Align));
    if (!o.Visible) SetB(n, "visible", false);
    if (!o.Fill.IsNone()) Set(n, "fill", C(o.Fill));
}

void WriteBands(xmlNode* parent, const TBandSet& set);

void WriteObjects(xmlNode* parent, const TReportPanel& panel) {
    for (auto& op : panel.Objects) {
        const TReportObject& o = *op;
        xmlNode* n = nullptr;
        if (auto* t = dynamic_cast<const TReportText*>(&o)) {
            n = Child(parent, "text", t->Text);
            WriteGeometry(n, o);
            if (!t->DataField.empty()) Set(n, "field", t->DataField);
            WriteFont(n, t->Font, "font-");
            Set(n, "halign", ChoiceName(kHAligns, t->HAlign));
            Set(n, "valign", ChoiceName(kVAligns, t->VAlign));
            SetB(n, "wrap", t->WordWrap);
            SetB(n, "autogrow", t->AutoGrow);
            SetB(n, "shrink", t->ShrinkToFit);
            Set(n, "min-size", N(t->MinFontSize));
            Set(n, "angle", std::to_string(t->Angle));
            SetB(n, "frame", t->Frame);
        } else if (auto* l = dynamic_cast<const TReportLine*>(&o)) {
            n = Child(parent, "line");
            WriteGeometry(n, o);
            SetB(n, "vertical", l->Vertical);
            Set(n, "pen", N(l->PenWidth));
            Set(n, "color", C(l->Color));
        } else if (auto* s = dynamic_cast<const TReportShape*>(&o)) {
            n = Child(parent, "shape");
            WriteGeometry(n, o);
            Set(n, "pen", N(s->PenWidth));
            Set(n, "color", C(s->Color));
            Set(n, "radius", N(s->Radius));
        } else if (auto* im = dynamic_cast<const TReportImage*>(&o)) {
            n = Child(parent, "image", im->Bytes.empty() ? std::string() : EncodeBase64(im->Bytes));
            WriteGeometry(n, o);
            if (!im->FileName.empty()) Set(n, "file", im->FileName);
            Set(n, "mode", ChoiceName(kModes, im->Mode));
            SetB(n, "centered", im->Centered);
            Set(n, "opacity", N(im->Opacity));
        } else if (auto* b = dynamic_cast<const TReportBarcode*>(&o)) {
            n = Child(parent, "barcode");
            WriteGeometry(n, o);
            Set(n, "type", ChoiceName(kBarcodes, b->Type));
            Set(n, "data", b->Data);
            if (b->ModuleWidth > 0) Set(n, "module", N(b->ModuleWidth));
            Set(n, "color", C(b->Color));
        } else if (auto* p = dynamic_cast<const TReportPanel*>(&o)) {
            n = Child(parent, "panel");
            WriteGeometry(n, o);
            SetB(n, "frame", p->Frame);
            SetB(n, "autosize", p->AutoSize);
            WriteObjects(n, *p);
        }
    }
}

void WriteBands(xmlNode* parent, const TBandSet& set) {
    bool datasetWritten = false;
    for (auto& bp : set.Bands) {
        const TReportBand& b = *bp;
        xmlNode* n = Child(parent, "band");
        Set(n, "kind", ChoiceName(kKinds, b.BandKind));
        if (!b.Name.empty()) Set(n, "name", b.Name);
        Set(n, "top", N(b.Top));
        Set(n, "height", N(b.Height));
        if (b.Width > 0) Set(n, "width", N(b.Width));
        SetB(n, "autosize", b.AutoSize);
        if (b.AlignToBottom) SetB(n, "align-bottom", true);
        if (b.PageBreakBefore) SetB(n, "page-break", true);
        if (!b.GroupField.empty()) Set(n, "group-field", b.GroupField);
        if (b.Columns > 1) {
            Set(n, "columns", std::to_string(b.Columns));
            Set(n, "column-spacing", N(b.ColumnSpacing));
        }
        if (!b.Fill.IsNone()) Set(n, "fill", C(b.Fill));
        if (b.Frame) SetB(n, "frame", true);
        if (!b.Visible) SetB(n, "visible", false);
        if (!datasetWritten && !set.DataSetName.empty() && b.BandKind == TBandKind::Detail) {
            Set(n, "dataset", set.DataSetName);
            datasetWritten = true;
        }
        WriteObjects(n, b);
        if (b.SubReport) {
            xmlNode* s = Child(n, "subreport");
            if (!b.SubReport->DataSetName.empty()) Set(s, "dataset", b.SubReport->DataSetName);
            WriteBands(s, *b.SubReport);
        }
    }
}

}  // namespace

std::unique_ptr<TReport> LoadReportTemplate(const std::string& xml) {
    if (xml.size() > kMaxTemplateSize) throw EReportTemplateError(kForeign);
    // no entities, no DTD, no network
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    std::unique_ptr<xmlDoc, DocFree> doc(xmlReadMemory(xml.data(), int(xml.size()), nullptr, nullptr, options));
    if (!doc) throw EReportTemplateError(kForeign);
    if (doc->intSubset || doc->extSubset) throw EReportTemplateError(kForeign);
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root || Name(root) != kRoot) throw EReportTemplateError(kForeign);
    Screen(root);
    if (Attr(root, "version", "1") != "1") throw EReportTemplateError(kDamaged + "versão não suportada");

    auto report = std::make_unique<TReport>();
    TReport& r = *report;
    r.Name = Attr(root, "name");
    r.Title = Attr(root, "title");
    r.Author = Attr(root, "author");
    r.Keywords = Attr(root, "keywords");
    r.Subject = Attr(root, "subject");
    for (const xmlNode* n = root->children; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE) continue;
        const std::string name = Name(n);
        if (name == "page") {
            r.Page.Width = Num(n, "width", r.Page.Width);
            r.Page.Height = Num(n, "height", r.Page.Height);
            r.Page.MarginLeft = Num(n, "left", 0);
            r.Page.MarginTop = Num(n, "top", 0);
            r.Page.MarginRight = Num(n, "right", 0);
            r.Page.MarginBottom = Num(n, "bottom", 0);
            if (r.Page.Width <= 0) throw EReportTemplateError(kDamaged + "largura de página inválida");
        } else if (name == "font") {
            r.Font = ReadFont(n, r.Font, "");
        } else if (name == "parameter") {
            TReportParameter p;
            p.Name = Attr(n, "name");
            p.Caption = Attr(n, "caption", p.Name);
            p.Type = Attr(n, "type", "string");
            p.Value = Attr(n, "value");
            p.Asked = Bool(n, "ask", false);
            if (p.Name.empty()) throw EReportTemplateError(kDamaged + "parâmetro sem nome");
            r.Parameters.push_back(std::move(p));
        } else if (name == "variable") {
            r.Variables[Attr(n, "name")] = Attr(n, "value");
        } else if (name == "dataset") {
            TReportDataSet d;
            d.Name = Attr(n, "name");
            for (const xmlNode* c = n->children; c; c = c->next)
                if (c->type == XML_ELEMENT_NODE && Name(c) == "sql") d.SQL = Content(c);
            std::string params = Attr(n, "params");
            for (size_t i = 0; i < params.size();) {
                size_t j = params.find(' ', i);
                if (j == std::string::npos) j = params.size();
                if (j > i) d.Parameters.push_back(params.substr(i, j - i));
                i = j + 1;
            }
            if (d.Name.empty()) throw EReportTemplateError(kDamaged + "conjunto de dados sem nome");
            r.DataSets.push_back(std::move(d));
        } else if (name == "band") {
            // read together below, in document order
        } else {
            throw EReportTemplateError(kDamaged + "elemento desconhecido <" + name + ">");
        }
    }
    Reader(r).Bands(root->children, r);
    return report;
}

std::string SaveReportTemplate(const TReport& r) {
    std::unique_ptr<xmlDoc, DocFree> doc(xmlNewDoc(BAD_CAST "1.0"));
    xmlNode* root = xmlNewNode(nullptr, BAD_CAST kRoot);
    xmlDocSetRootElement(doc.get(), root);
    Set(root, "version", "1");
    Set(root, "name", r.Name);
    Set(root, "title", r.Title);
    if (!r.Author.empty()) Set(root, "author", r.Author);
    if (!r.Keywords.empty()) Set(root, "keywords", r.Keywords);
    if (!r.Subject.empty()) Set(root, "subject", r.Subject);
    xmlNode* page = Child(root, "page");
    Set(page, "width", N(r.Page.Width));
    Set(page, "height", N(r.Page.Height));
    Set(page, "left", N(r.Page.MarginLeft));
    Set(page, "top", N(r.Page.MarginTop));
    Set(page, "right", N(r.Page.MarginRight));
    Set(page, "bottom", N(r.Page.MarginBottom));
    WriteFont(Child(root, "font"), r.Font, "");
    for (auto& p : r.Parameters) {
        xmlNode* n = Child(root, "parameter");
        Set(n, "name", p.Name);
        Set(n, "caption", p.Caption);
        Set(n, "type", p.Type);
        Set(n, "value", p.Value);
        SetB(n, "ask", p.Asked);
    }
    for (auto& [k, v] : r.Variables) {
        xmlNode* n = Child(root, "variable");
        Set(n, "name", k);
        Set(n, "value", v);
    }
    for (auto& d : r.DataSets) {
        xmlNode* n = Child(root, "dataset");
        Set(n, "name", d.Name);
        std::string params;
        for (auto& p : d.Parameters) params += (params.empty() ? "" : " ") + p;
        if (!params.empty()) Set(n, "params", params);
        Child(n, "sql", d.SQL);
    }
    WriteBands(root, r);
    xmlChar* mem = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(doc.get(), &mem, &size, "UTF-8", 1);
    std::string out(reinterpret_cast<const char*>(mem), size_t(size));
    xmlFree(mem);
    return out;
}

}  // namespace vantre
