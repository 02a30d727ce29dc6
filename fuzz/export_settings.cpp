// The export settings' 16-line text: any text reads (problems named, never thrown), and the
// settings it gave write a text that reads back to the same text.
#include <cstdlib>

#include "db/ExportFormat.h"
#include "fuzz/FuzzInput.h"

namespace qv {

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFuzzInput in(data, size);
    const uint8_t choice = in.Byte();
    const std::wstring text = TFuzzInput::Text(in.RestBytes(), choice & 0x80);
    const TDbType db = TDbType((choice & 0x7F) % kDbTypeCount);
    std::vector<std::wstring> problems;
    const TExportFormat f = ExportFormatFromText(text, db, &problems);
    const std::wstring once = ExportFormatToText(f);
    const std::wstring twice = ExportFormatToText(ExportFormatFromText(once, db));
    if (twice != once) std::abort();
    return 0;
}

} // namespace qv
