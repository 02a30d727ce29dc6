// The private editor target of a form's preview editor (the code search's results page, the
// dependencies wizard's tree page): the marks the form puts on its code are listed as the
// target's messages, shown as marks on the target's indicator bar beside the editor, with their
// places on screen. The target layer makes it (a target of the process's private list over the
// editor window) and hands its maker to the modules' start (module/Module.h); a form goes without
// the bar when there is none (a test, a tool).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qv {

// One message: 0-based line and column of its start, its length, its kind (as an execution
// message's: 1 a warning, 3 a mark of code, 4 a place to edit by hand) and its text.
struct TPreviewMsg {
    int line = 0, col = 0, len = 0, type = 3;
    std::wstring text;
};

class IPreviewTarget {
public:
    virtual ~IPreviewTarget() = default;
    // The messages anew, their marks redrawn; the bar shows while there are any.
    virtual void SetMessages(const std::vector<TPreviewMsg>& msgs) = 0;
    virtual int MessageCount() const = 0;
    virtual bool BarShown() const = 0;
    // A new text: the editor's bookmarks cleared, its background syntax check off.
    virtual void NewText() = 0;
    // The message whose mark is under a screen point (the bar's mark, else the editor's drawn
    // mark, edges included); -1 none.
    virtual int MessageAt(int screenX, int screenY) const = 0;
};

using TPreviewTargetMaker = std::unique_ptr<IPreviewTarget> (*)(std::uintptr_t editorWnd);

// The maker of the modules' environment (StartModules sets it, StopModules clears it; a test may
// set its own), and a target made by it over a form's editor: nullptr without a maker or when
// the window cannot be attached.
void SetPreviewTargetMaker(TPreviewTargetMaker maker);
std::unique_ptr<IPreviewTarget> MakeFormPreviewTarget(std::uintptr_t editorWnd);

} // namespace qv
