#pragma once
// The platform's XML data-packet file (settings files, the server file):
//   <DATAPACKET Version="2.0"><METADATA><FIELDS><FIELD attrname=".." fieldtype=".." [WIDTH=".."]/>..
//   </FIELDS><PARAMS/></METADATA><ROWDATA><ROW NAME="value" .../>..</ROWDATA></DATAPACKET>
// One attribute per non-null column. Types written: "string" (WIDTH), "i4", "r8", "boolean"
// ("TRUE"/"FALSE"), "dateTime" (yyyymmddThh:nn:ssmmm); also read: "i1", "i2", "i8", "ui1", "ui2",
// "ui4", "r4", "fixed", "string.uni", "date" (yyyymmdd) and "time" (hh:nn:ssmmm).
// Written UTF-8; read by the declared encoding, a file without one (or declaring UTF-8) through
// DecodeText (UTF-8, else CP1252). The change log of older files (the RowState attribute) is
// applied while reading: 4 inserted, 1 original of a change, 8 the changed values of the row
// before it, 2 deleted (also combined). Written rows carry no change log.

#include <cstddef>
#include <string>
#include <string_view>

#include "base/DataSet.h"

namespace vantre {

inline constexpr size_t DataPacketSizeLimit = 8 * 1024 * 1024;

// Replaces the fields and rows of `ds`. EDatabaseError when the bytes are not a data packet.
void ParseDataPacket(std::string_view bytes, TMemDataSet& ds);
// The file's bytes. EDatabaseError for a column type the format does not hold (memo, blob) or a
// text with characters XML cannot carry.
std::string WriteDataPacket(const TMemDataSet& ds);

}  // namespace vantre
