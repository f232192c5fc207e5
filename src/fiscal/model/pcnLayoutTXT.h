#pragma once
// The register layout of the NF-e's TXT mirror, one table per layout version ("4.00", "3.10",
// "2.00" and "1.10"; 130, 118, 105 and 87 templates). Each template is one register: "<", the ID
// of the XML group whose opening brings it into the text, ">", blanks, the register name, and
// "|" + tag + "¨" for each field the writer fills, all in upper case. The older tables are the
// 4.00 table with the edits of their layouts. Any other version (3.00 included) has no table, and
// then the writer produces no TXT.

#include <string>
#include <string_view>
#include <vector>

namespace vantre {

// The templates of the version, in order; empty for a version without a table. Built once.
const std::vector<std::string>& LayoutTXTNFe(std::string_view versao);

}  // namespace vantre
