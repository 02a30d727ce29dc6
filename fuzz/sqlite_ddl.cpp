// SQLite's CREATE TABLE and CREATE INDEX texts as the catalogue reads them from sqlite_master.
#include "assist/cache/TableObjects.h"
#include "fuzz/FuzzInput.h"

namespace qv {

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFuzzInput in(data, size);
    const uint8_t choice = in.Byte();
    const std::wstring text = TFuzzInput::Text(in.RestBytes(), choice & 0x80);
    try {
        if (choice & 1) {
            (void)IndexColumnsFromSql(text);
        } else {
            TTableObjList list;
            ParseTableConstraints(text, list);
        }
    } catch (const std::exception&) {}
    return 0;
}

} // namespace qv
