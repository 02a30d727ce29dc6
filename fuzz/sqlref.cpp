// The SQL reference: the grammar compiler over a rule text, and the ".bno" rule file. A file
// that loads saves to bytes that load again to the same bytes; a grammar that compiles does so
// too.
#include <cstdlib>

#include "aids/SqlRefRule.h"
#include "fuzz/FuzzInput.h"

namespace qv {

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFuzzInput in(data, size);
    const uint8_t choice = in.Byte();
    const std::string bytes = in.RestBytes();
    std::unique_ptr<TRules> r;
    try {
        if (choice & 1) {
            r = std::make_unique<TRules>();
            r->LoadFromBytes(bytes);
        } else {
            r = TRules::CreateFromTXT(-1, L"fuzz", TFuzzInput::Text(bytes, false), L"");
        }
    } catch (const ESqlRefError&) {
        return 0; // refused with its reason
    }
    if (!r) return 0;
    std::string saved;
    try {
        saved = r->SaveToBytes();
    } catch (const ESqlRefError&) {
        return 0; // more than the format holds
    }
    TRules back;
    try {
        back.LoadFromBytes(saved);
    } catch (const ESqlRefError&) {
        std::abort(); // what was written reads back
    }
    if (back.SaveToBytes() != saved) std::abort();
    return 0;
}

} // namespace qv
