/*
 * Checks the XML data packet format in both directions: what WriteDataPacket produces from a
 * dataset and what ParseDataPacket accepts, merges or refuses. Sample and kSampleXml are the same
 * two records as a dataset and as file text, so a change to one needs the same change in the
 * other. The remaining tests build their packets by hand, mostly from kHead plus rows, to cover
 * older files, the change log and malformed input.
 */
#include <gtest/gtest.h>

#include "base/DataPacket.h"
#include "base/DateTime.h"
#include "base/Exception.h"

using namespace vantre;

namespace {

TMemDataSet Sample() {
    TMemDataSet ds({{"NOME", TFieldType::String, 50},
                    {"NUMERO", TFieldType::Float, 0},
                    {"TEXTO", TFieldType::String, 500},
                    {"LOGICO", TFieldType::Boolean, 0},
                    {"DATA", TFieldType::DateTime, 0},
                    {"QTD", TFieldType::Integer, 0}});
    // The first record sets only NOME and TEXTO. The other four fields stay null, and a null field
    // is written by leaving its attribute out of the ROW.
    ds.Append();
    ds.SetValue("NOME", "VERSAO");
    ds.SetValue("TEXTO", "1.0.0");
    ds.Append();
    ds.SetValue("NOME", "EDX");
    // 0.1 has no exact binary form, so this checks that the number is written in its short form,
    // with a point, and reads back as the same double.
    ds.SetValue("NUMERO", 0.1);
    // Holds the characters that need escaping in an attribute, plus a trailing space. The line
    // feed and tab must be written as &#10; and &#9;, because an XML parser turns raw ones in an
    // attribute into spaces.
    ds.SetValue("TEXTO", "a<b>&\"c\"\n\tç ");
    // False is a value and must appear as FALSE, unlike the null of the first record, which has no
    // attribute.
    ds.SetValue("LOGICO", false);
    // In the file the milliseconds follow the seconds without a separator, padded to three digits:
    // 7 s and 42 ms become 07042.
    ds.SetValue("DATA", EncodeDateTime(2026, 12, 14, 9, 5, 7, 42));
    ds.SetValue("QTD", -12);
    return ds;
}

const char* kSampleXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
    "<FIELD attrname=\"NOME\" fieldtype=\"string\" WIDTH=\"50\"/>"
    "<FIELD attrname=\"NUMERO\" fieldtype=\"r8\"/>"
    "<FIELD attrname=\"TEXTO\" fieldtype=\"string\" WIDTH=\"500\"/>"
    "<FIELD attrname=\"LOGICO\" fieldtype=\"boolean\"/>"
    "<FIELD attrname=\"DATA\" fieldtype=\"dateTime\"/>"
    "<FIELD attrname=\"QTD\" fieldtype=\"i4\"/>"
    "</FIELDS><PARAMS/></METADATA><ROWDATA>"
    "<ROW NOME=\"VERSAO\" TEXTO=\"1.0.0\"/>"
    "<ROW NOME=\"EDX\" NUMERO=\"0.1\" TEXTO=\"a&lt;b&gt;&amp;&quot;c&quot;&#10;&#9;ç \" LOGICO=\"FALSE\" "
    "DATA=\"20261214T09:05:07042\" QTD=\"-12\"/>"
    "</ROWDATA></DATAPACKET>\n";

// Copies the records out so that two datasets can be compared whole. Variant equality includes the
// kind, so a null that came back as empty text would fail.
std::vector<std::vector<Variant>> Rows(const TMemDataSet& ds) {
    std::vector<std::vector<Variant>> out;
    for (int r = 0; r < ds.RecordCount(); ++r) out.push_back(ds.Row(r));
    return out;
}

// Opens a packet with two text fields and stops inside ROWDATA; whoever uses it appends the rows
// and the closing tags.
const char* kHead =
    "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
    "<FIELD attrname=\"NOME\" fieldtype=\"string\" WIDTH=\"50\"/>"
    "<FIELD attrname=\"TEXTO\" fieldtype=\"string\" WIDTH=\"500\"/>"
    "</FIELDS><PARAMS/></METADATA><ROWDATA>";

}  // namespace

TEST(DataPacket, WritesTheFileFormatAndReadsItBack) {
    const TMemDataSet ds = Sample();
    // An exact comparison: attribute order, escapes and the final line break are all part of the
    // format checked here.
    EXPECT_EQ(WriteDataPacket(ds), kSampleXml);
    TMemDataSet back;
    ParseDataPacket(kSampleXml, back);
    ASSERT_EQ(back.FieldCount(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(back.FieldDef(i).Name, ds.FieldDef(i).Name);
        EXPECT_EQ(back.FieldDef(i).Type, ds.FieldDef(i).Type);
        EXPECT_EQ(back.FieldDef(i).Size, ds.FieldDef(i).Size);
    }
    EXPECT_EQ(Rows(back), Rows(ds));  // nulls stay null, text untouched, milliseconds kept
    // Writing the parsed copy again must give the same bytes, so the field definitions and nulls
    // survive a full cycle.
    EXPECT_EQ(WriteDataPacket(back), kSampleXml);
}

TEST(DataPacket, ReadsOlderFilesTypesAndEncodings) {
    // CP1252 bytes without an encoding in the declaration, older types, dates and times.
    const std::string old =
        "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
        "<FIELD attrname=\"N\" fieldtype=\"string.uni\" WIDTH=\"40\"/><FIELD attrname=\"I\" fieldtype=\"i2\"/>"
        "<FIELD attrname=\"F\" fieldtype=\"fixed\"/><FIELD attrname=\"D\" fieldtype=\"date\"/>"
        "<FIELD attrname=\"T\" fieldtype=\"time\"/><FIELD attrname=\"B\" fieldtype=\"boolean\"/>"
        "</FIELDS><PARAMS LCID=\"1046\"/></METADATA><ROWDATA>"
        "<ROW N=\"Configura\xE7\xE3o \x80\" I=\"7\" F=\"12.50\" D=\"20240229\" T=\"23:59:58999\" B=\"TRUE\"/>"
        "</ROWDATA></DATAPACKET>";
    TMemDataSet ds;
    ParseDataPacket(old, ds);
    // The width of a string.uni field counts bytes, two per character, so WIDTH 40 becomes a size
    // of 20.
    EXPECT_EQ(ds.FieldDef(0).Size, 20);
    // The byte 0x80 is the euro sign in CP1252 but a control character in ISO-8859-1, so this
    // result tells the two code pages apart.
    EXPECT_EQ(ds.FieldByName("N").AsString(), "Configuração €");
    EXPECT_EQ(ds.FieldByName("I").AsInteger(), 7);
    EXPECT_DOUBLE_EQ(ds.FieldByName("F").AsFloat(), 12.5);
    EXPECT_EQ(ds.FieldByName("D").AsDateTime(), EncodeDate(2024, 2, 29));
    // The text 23:59:58999 is 58 seconds and 999 milliseconds.
    EXPECT_EQ(ds.FieldByName("T").AsDateTime(), EncodeTime(23, 59, 58, 999));
    EXPECT_TRUE(ds.FieldByName("B").AsBoolean());

    // Declared in the ANSI code page; and valid UTF-8 with a BOM.
    TMemDataSet latin, bom;
    ParseDataPacket(std::string("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>") + kHead +
                        "<ROW NOME=\"P\xE3o\"/></ROWDATA></DATAPACKET>", latin);
    EXPECT_EQ(latin.FieldByName("NOME").AsString(), "Pão");
    // The three BOM bytes come before the XML declaration and must not end up in the data or stop
    // the parse.
    ParseDataPacket(std::string("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + kHead +
                        "<ROW NOME=\"Pão\"/></ROWDATA></DATAPACKET>", bom);
    EXPECT_EQ(bom.FieldByName("NOME").AsString(), "Pão");
}

// RowState is a sum of flags: 1 original, 2 deleted, 4 inserted, 8 changed. Thus 12 is 4 + 8, 6 is
// 4 + 2 and 10 is 8 + 2. A row with flag 8 carries only the changed fields and applies to the row
// before it, so their order matters.
TEST(DataPacket, AppliesTheChangeLog) {
    const std::string xml = std::string(kHead) +
        "<ROW NOME=\"A\" TEXTO=\"a\"/>"
        "<ROW RowState=\"1\" NOME=\"B\" TEXTO=\"old b\"/>"       // original of a change
        "<ROW RowState=\"8\" TEXTO=\"new b\"/>"                   // its new values
        "<ROW RowState=\"2\" NOME=\"C\" TEXTO=\"c\"/>"           // deleted
        "<ROW RowState=\"4\" NOME=\"D\" TEXTO=\"d\"/>"           // inserted
        "<ROW RowState=\"12\" TEXTO=\"d2\"/>"                     // inserted, then changed
        "<ROW RowState=\"6\" NOME=\"E\" TEXTO=\"e\"/>"           // inserted, then deleted
        "<ROW RowState=\"1\" NOME=\"F\" TEXTO=\"f\"/>"
        "<ROW RowState=\"10\" TEXTO=\"f2\"/>"                     // changed, then deleted
        "<ROW NOME=\"G\"/>"
        "</ROWDATA></DATAPACKET>";
    TMemDataSet ds;
    ParseDataPacket(xml, ds);
    std::vector<std::string> got;
    for (ds.First(); !ds.Eof(); ds.Next())
        got.push_back(ds.FieldByName("NOME").AsString() + "=" + ds.FieldByName("TEXTO").AsString());
    // B keeps its NOME from the original row and takes only TEXTO from the change. C, E and F end
    // up deleted, and G has a null TEXTO, which AsString gives as empty text.
    EXPECT_EQ(got, (std::vector<std::string>{"A=a", "B=new b", "D=d2", "G="}));
    // The log is merged on reading, so a packet written afterwards holds plain rows only.
    EXPECT_EQ(WriteDataPacket(ds).find("RowState"), std::string::npos);
}

TEST(DataPacket, RefusesWhatIsNotASafeDataPacket) {
    // The entity expands to just 10 x 10 = 100 characters, so the case is about the declarations
    // themselves and not about the amount of text.
    const std::string lol = "<?xml version=\"1.0\"?><!DOCTYPE DATAPACKET [<!ENTITY a \"aaaaaaaaaa\">"
                            "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>" +
                            std::string(kHead) + "<ROW NOME=\"&b;\"/></ROWDATA></DATAPACKET>";
    const std::string external = "<?xml version=\"1.0\"?><!DOCTYPE DATAPACKET SYSTEM \"http://127.0.0.1:9/x.dtd\">" +
                                 std::string(kHead) + "</ROWDATA></DATAPACKET>";
    // Each case has a label that is printed when it fails. "1,5" is refused although the program's
    // own number format uses a comma, because the file format uses a point; the bad date has month
    // 13 and day 32.
    struct Case { const char* what; std::string bytes; } cases[] = {
        {"empty", ""},
        {"not XML", "NOME=VERSAO"},
        {"cut short", std::string(kSampleXml).substr(0, 200)},
        {"other root", "<ROOT/>"},
        {"no fields", "<DATAPACKET><ROWDATA/></DATAPACKET>"},
        {"entity declarations", lol},
        {"external DTD", external},
        {"unknown type", "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"X\" fieldtype=\"nested\"/></FIELDS></METADATA></DATAPACKET>"},
        {"bad number", "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"X\" fieldtype=\"r8\"/></FIELDS></METADATA>"
                       "<ROWDATA><ROW X=\"1,5\"/></ROWDATA></DATAPACKET>"},
        {"bad date", "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"X\" fieldtype=\"dateTime\"/></FIELDS></METADATA>"
                     "<ROWDATA><ROW X=\"20261332T00:00:00000\"/></ROWDATA></DATAPACKET>"},
        {"too big", std::string(kHead) + std::string(DataPacketSizeLimit, ' ')},
    };
    for (const auto& c : cases) {
        TMemDataSet ds;
        // Syntax, type, value and size errors must all arrive as EDatabaseError, so a caller needs
        // to catch one type only.
        EXPECT_THROW(ParseDataPacket(c.bytes, ds), EDatabaseError) << c.what;
    }

    TMemDataSet control({{"NOME", TFieldType::String, 50}});
    control.Append();
    // The literal is split because b is a hexadecimal digit: "\x01b" would be read as one escape.
    // XML 1.0 cannot carry the character 1 even as a reference, so the writer has to refuse it.
    control.SetValue("NOME", std::string("a\x01") + "b");
    EXPECT_THROW(WriteDataPacket(control), EDatabaseError);
}
