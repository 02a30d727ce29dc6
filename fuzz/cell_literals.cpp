// The literals a stored value is scripted as, for every database kind: texts of any units,
// binary, date-times read from text and doubles; none fails.
#include <cstring>

#include "db/DbValues.h"
#include "db/ExportWriter.h"
#include "db/SqlLiterals.h"
#include "fuzz/FuzzInput.h"

namespace qv {

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFuzzInput in(data, size);
    const uint8_t choice = in.Byte();
    const std::string bytes = in.RestBytes();
    const TDbType db = TDbType((choice & 0x7F) % kDbTypeCount);
    auto w = MakeExportWriter(L"", 1200);
    if (choice & 0x80)
        WriteStringLiteral(*w, db, bytes.data(), bytes.size() / 2, 2, WideLiteralPrefix(db));
    else
        WriteStringLiteral(*w, db, bytes.data(), bytes.size(), 1, L"");
    (void)BinaryLiteral(db, bytes.data(), bytes.size());
    try {
        TSQLDateTime dt = IsoToSQLDateTime(TFuzzInput::Text(bytes, false));
        (void)DateTimeLiteral(db, dt);
    } catch (const std::exception&) {}
    if (bytes.size() >= 8) {
        double d;
        std::memcpy(&d, bytes.data(), 8);
        (void)FloatLiteral(d);
        float f;
        std::memcpy(&f, bytes.data(), 4);
        (void)SingleLiteral(f);
    }
    (void)w->GetText();
    return 0;
}

} // namespace qv
