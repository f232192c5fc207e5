#pragma once

namespace vantre {

// The output filters of the receipts' report forms: the NFC-e's DANFE takes the first three, the
// CF-e extract all five. One enumeration for both, so that a source that prints either receipt
// sees one set of names.
enum TDAZaFiltroRelatorio { fiNenhum, fiPDF, fiHTML, fiSVG, fiPNG };

}  // namespace vantre
