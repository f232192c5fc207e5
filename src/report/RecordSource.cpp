/*
 * Finds a field by column name in the current in-memory row; a row shorter than the column list
 * gives empty text, still found.
 */
#include "report/RecordSource.h"

#include "base/Text.h"

namespace vantre {

bool TMemRecordSource::FieldText(const std::string& name, std::string& text) const {
    if (Eof()) return false;
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (SameText(columns_[i], name)) {
            const auto& row = rows_[pos_];
            text = i < row.size() ? row[i] : std::string();
            return true;
        }
    }
    return false;
}

}  // namespace vantre
