// A target's product menu as the tray reads it from another process: any text is refused or
// read without a fault, what is read holds only the product's commands, and it writes back to a
// text that reads to the same tree.
#include <cstdlib>

#include "attach/ProductMenu.h"
#include "foundation/CommandTable.h"
#include "fuzz/FuzzInput.h"

namespace qv {

namespace {

void CheckIds(const TProductMenu& m, int depth) {
    if (depth > 8) std::abort();
    for (const TProductMenuItem& it : m) {
        const uint32_t low = it.id & 0xFFFF;
        if (it.id != 0 && (low < cmdBase || low > cmdLast)) std::abort();
        if (!it.hasSub && !it.sub.empty()) std::abort();
        CheckIds(it.sub, depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFuzzInput in(data, size);
    const bool units16 = in.Byte() & 1;
    const std::wstring text = TFuzzInput::Text(in.RestBytes(), units16);
    TProductMenu m;
    if (!DecodeProductMenu(text, m)) {
        if (!m.empty()) std::abort();
        return 0;
    }
    CheckIds(m, 0);
    const std::wstring again = EncodeProductMenu(m);
    TProductMenu back;
    if (!DecodeProductMenu(again, back) || EncodeProductMenu(back) != again) std::abort();
    return 0;
}

} // namespace qv
