// The options file as bytes: its text form, its XML form and the one-line string form. A list
// that loads saves to a text that loads again to the same text.
#include <cstdlib>

#include "foundation/prefs/MyPrefFile.h"
#include "fuzz/FuzzInput.h"

namespace qv {

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A document that opens with '<' is read as XML whole (so the XML fixtures seed it as they
    // stand); otherwise the first byte picks the text form or the one-line string form.
    TFuzzInput in(data, size);
    const uint8_t form = size && data[0] == '<' ? 1 : (in.Byte() & 1) * 2;
    const std::string bytes = in.RestBytes();
    TMyPrefList list;
    bool ok = false;
    try {
        if (form == 0)
            ok = list.LoadFromText(bytes);
        else if (form == 1)
            ok = list.LoadFromXml(bytes, L"fuzz.xml");
        else
            ok = list.LoadFromStr(bytes);
    } catch (const std::exception&) {
        return 0; // a refused file is reported as an error: that is the sound outcome
    }
    if (!ok) return 0;
    // Each form reads back what it wrote (the text form keeps only sectioned entries, so the
    // one-line form is checked against itself).
    if (form == 2) {
        const std::string str = list.SaveToStr();
        TMyPrefList again;
        if (!again.LoadFromStr(str) || again.SaveToStr() != str) std::abort();
    } else {
        // A line of blanks or NULs alone loads as a nameless entry that the text form drops on the
        // next read (nothing of value): the text is stable from its second writing on.
        TMyPrefList once;
        once.LoadFromText(list.SaveToText());
        const std::string text = once.SaveToText();
        TMyPrefList again;
        if ((once.Count() && !again.LoadFromText(text)) || again.SaveToText() != text) std::abort();
    }
    (void)list.SaveToXml();
    return 0;
}

} // namespace qv
