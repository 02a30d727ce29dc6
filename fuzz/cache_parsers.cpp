// The catalogue cache's text parsers over arbitrary rows: column lists (list and row forms,
// every database kind), package sources fed line by line, and custom object sections.
#include "assist/EditUnit.h"
#include "assist/cache/AssistCache.h"
#include "edit/MemEditCtrl.h"
#include "fuzz/FuzzInput.h"

namespace qv {

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFuzzInput in(data, size);
    const uint8_t choice = in.Byte();
    const TDbType db = TDbType(in.Byte() % kDbTypeCount);
    const bool units16 = choice & 0x80;
    try {
        TAssistCache c;
        switch (choice % 3) {
            case 0: {
                std::wstring text = TFuzzInput::Text(in.RestBytes(), units16);
                text.push_back(0);
                int rid = 0;
                c.ParseColumns(text.data(), db, (choice & 4) != 0, &rid);
                break;
            }
            case 1: {
                TEditManager em(new TMemEditCtrl());
                c.ParsePackage(nullptr);
                while (!in.Empty()) {
                    std::wstring line = L"??" + TFuzzInput::Text(in.Part(), units16) + L"\n";
                    em.ec->line.txt.assign(line.begin(), line.end());
                    em.ec->line.txt.push_back(0);
                    c.ParsePackage(&em);
                }
                break;
            }
            default: {
                const std::wstring name = TFuzzInput::Text(in.Part(), false);
                c.GetCustomObj(TFuzzInput::Text(in.RestBytes(), units16), name);
                break;
            }
        }
    } catch (const std::exception&) {}
    return 0;
}

} // namespace qv
