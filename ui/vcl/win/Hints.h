// Hints: the small pop-up window with a control's Hint, shown after the pointer rests on the
// control for HintPause and hidden when it leaves, clicks or HintHidePause has passed. Driven
// by thread timers, so it works in the host's loop without an idle loop.
#pragma once
#include "ui/vcl/win/Controls.h"

namespace qv {

class THintWindow : public TCustomControl {
    QV_CLASS(THintWindow, TCustomControl)
public:
    explicit THintWindow(TComponent* owner);
    // The window's size for the text, wrapped at maxWidth pixels.
    virtual RECT CalcHintRect(int maxWidth, const std::wstring& hint);
    // Shows the text in rect (screen coordinates) without taking activation.
    virtual void ActivateHint(const RECT& rect, const std::wstring& hint);
    // What the hint timer calls: ActivateHint unless a window class decides otherwise.
    virtual void ActivateHintData(const RECT& rect, const std::wstring& hint, void* data) { ActivateHint(rect, hint); }
    // Asked before the hint hides (pointer left, click, hide pause): true lets it hide.
    virtual bool ShouldHideHint() { return true; }
    void ReleaseHandle();

protected:
    void CreateParams(TCreateParams& p) override;
    void Paint(HDC dc, const RECT& client) override;
};

struct THintSettings {
    unsigned HintPause = 500;      // ms before a hint shows
    unsigned HintHidePause = 2500; // ms it stays
    int MaxWidth = 300;
};
THintSettings& HintSettings();

// The class of the hint windows made from now on (nullptr: THintWindow); the hint window of
// this thread is made again on its next show when the class changed.
using THintWindowFactory = THintWindow* (*)(TComponent* owner);
void SetHintWindowClass(THintWindowFactory factory);

// Called by controls as the pointer enters and leaves them.
void HintMouseEnter(TControl* control);
void HintMouseLeave(TControl* control);
// Hides a hint now (keys, clicks); true when one was showing.
bool CancelHint();
// The hint window of this thread when one shows; nullptr otherwise.
THintWindow* ActiveHintWindow();

} // namespace qv
