// A saved plan file ("explan" XML) opened in the plan view: one that opens saves to a text that
// opens again to the same text; Show XML re-indents any text in about its own size.
#include <cstdlib>

#include "exec/plan/PlanView.h"
#include "fuzz/FuzzInput.h"

namespace qv {

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFuzzInput in(data, size);
    const std::wstring text = TFuzzInput::Text(in.RestBytes(), false);
    const std::wstring shown = ReindentPlanXml(text);
    // Indentation is bounded: never more than a few blanks per character of the source.
    if (shown.size() > 2 * size_t(kMaxIndentedPlanDepth) * (text.size() + 1) + 64) std::abort();
    TPlanViewData view(dbSqlite);
    std::wstring error;
    if (!view.LoadExplan(text, error)) {
        if (error.empty()) std::abort(); // a refusal always says why
        return 0;
    }
    std::wstring saved, again;
    if (!view.SaveText(0, L"1.0.0", saved)) return 0;
    TPlanViewData back(dbSqlite);
    if (!back.LoadExplan(saved, error) || !back.SaveText(0, L"1.0.0", again) || again != saved) std::abort();
    return 0;
}

} // namespace qv
