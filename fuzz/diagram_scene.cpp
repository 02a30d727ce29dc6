// A diagram scene's text (the diagram file, the clipboard, the undo steps): any text loads,
// with its damaged controls left out, or is refused with a form-text error; a scene that loads
// saves to a text that loads without a problem to the same scene.
#include <cstdlib>

#include "fuzz/FuzzInput.h"
#include "ui/dfm/FormText.h"
#include "ui/diagram/DgrFlowBlocks.h"
#include "ui/diagram/DgrScene.h"

namespace qv {

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = (RegisterFlowBlocks(), true);
    (void)registered;
    TFuzzInput in(data, size);
    const std::wstring text = TFuzzInput::Text(in.RestBytes(), false);
    TatDiagram d(nullptr);
    try {
        d.LoadFromText(text);
    } catch (const EFormTextError&) {
        if (d.ControlCount() != 0) std::abort(); // a refused text leaves an empty scene
        return 0;
    }
    const std::wstring saved = d.SaveToText();
    TatDiagram back(nullptr);
    try {
        back.LoadFromText(saved);
    } catch (const EFormTextError&) {
        std::abort(); // what the scene wrote must load
    }
    if (!back.LoadProblems.empty() || back.ControlCount() != d.ControlCount()) std::abort();
    if (back.SaveToText() != saved) std::abort();
    return 0;
}

} // namespace qv
