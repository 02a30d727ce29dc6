// Form text: arbitrary text either reads into a whole component tree or is refused with a
// form-text error (nothing else may escape, nothing may leak); a tree read is written, and
// what was written reads back and writes the same text again.
#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz/FuzzInput.h"
#include "ui/dfm/FormText.h"
#include "ui/dfm/tests/TestClasses.h"

namespace qv {

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A leading control or high byte chooses the mode; text starting with a printable
    // character (the fixtures) is read whole by ReadForm.
    uint8_t choice = 0;
    if (size && (data[0] < 0x20 || data[0] >= 0x80)) {
        choice = data[0];
        ++data;
        --size;
    }
    TFuzzInput in(data, size);
    const std::wstring text = TFuzzInput::Text(in.RestBytes(), choice & 0x80);
    std::unique_ptr<TComponent> form;
    try {
        if (choice & 1) {
            // Into an existing root, as a form loads its own text.
            form = std::make_unique<TTestForm>(nullptr);
            ReadFormInto(*form, text);
        } else {
            form.reset(ReadForm(text));
        }
    } catch (const EFormTextError& e) {
        if (e.Message().rfind(L"Line ", 0) != 0) std::abort();
        return 0;
    }
    std::wstring written;
    try {
        written = WriteForm(*form);
    } catch (const EReflectError&) {
        return 0; // a value form text cannot hold (a float that is not finite)
    }
    std::unique_ptr<TComponent> again;
    try {
        if (choice & 1) {
            // The root keeps the way it was read (inherited), so it reads back the same way.
            again = std::make_unique<TTestForm>(nullptr);
            ReadFormInto(*again, written);
        } else {
            again.reset(ReadForm(written));
        }
    } catch (const EFormTextError&) {
        std::abort(); // what the writer wrote must read back
    }
    if (WriteForm(*again) != written) std::abort();
    return 0;
}

} // namespace qv
