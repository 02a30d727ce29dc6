// The text processor's ".mrt" rule file: a file that reads writes a text that reads again to the
// same groups, in bounded size.
#include <cstdlib>

#include "editors/textproc/MultiReplace.h"
#include "fuzz/FuzzInput.h"

namespace qv {

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFuzzInput in(data, size);
    const std::string bytes = in.RestBytes();
    TMultiReplace mr;
    try {
        LoadMultiReplaceText(mr, bytes);
    } catch (const EMultiReplaceFile&) {
        return 0;
    }
    const std::string text = MultiReplaceText(mr);
    TMultiReplace back;
    try {
        LoadMultiReplaceText(back, text);
    } catch (const EMultiReplaceFile&) {
        std::abort();
    }
    // Conditions are not stored; everything else is.
    for (auto& g : mr.groups) g.condition.clear();
    if (!(back == mr)) std::abort();
    return 0;
}

} // namespace qv
