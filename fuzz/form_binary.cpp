// The compact form of form text and its resource header: any bytes are read into a tree or
// refused with a form-text error, never read past their end; a tree read goes to text that
// parses back to it, and to a compact stream that reads back to the same text.
#include <cstdlib>
#include <string>

#include "fuzz/FuzzInput.h"
#include "ui/dfm/FormBinary.h"
#include "ui/dfm/FormText.h"
#include "ui/dfm/FormTextTree.h"

namespace qv {

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FormStreamKind(data, size);
    FormStreamText(data, size);
    size_t at = 0;
    try {
        at = SkipFormResourceHeader(data, size);
        if (at > size) std::abort();
    } catch (const EFormTextError&) {}
    TFtObject top;
    try {
        top = DecodeFormBinary(data + at, size - at);
    } catch (const EFormTextError&) {
        return 0;
    }
    const std::wstring text = WriteFormTree(top);
    const std::vector<uint8_t> bin = EncodeFormBinary(top);
    try {
        if (WriteFormTree(ParseFormText(text)) != text) std::abort();
        if (WriteFormTree(DecodeFormBinary(bin.data(), bin.size())) != text) std::abort();
        if (FormBinaryToText(bin.data(), bin.size()) != text) std::abort();
    } catch (const EFormTextError&) {
        std::abort(); // what was written must read back
    }
    return 0;
}

} // namespace qv
