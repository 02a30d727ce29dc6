// The rich hint window over a host editor (the model is ui/HyperHint.h): a rounded, layered,
// topmost popup of a module-local class that takes clicks without ever activating itself, so
// the host editor keeps the focus and the foreground; it fades in and out, hides after its
// time-out unless the pointer rests on it, and carries a scroll bar when it is cut to 400
// pixels. Its timers are its own window's, so two hints never act on each other's timers.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "ui/HyperHint.h"
#include "ui/win/GdiCanvas.h"
#include "ui/win/SmallWnd.h"

namespace qv {

class THyperHint : public TSmallWnd {
public:
    explicit THyperHint(std::intptr_t code);
    ~THyperHint() override;
    THyperHint(const THyperHint&) = delete;
    THyperHint& operator=(const THyperHint&) = delete;

    void SetCode(std::intptr_t newCode);
    // Shows str near the screen point pt: 10 above it when clntAbove (the room above) allows,
    // else 3 below; showTime > 0 closes it after that many seconds.
    void ShowHint(const std::wstring& str, POINT pt, int clntAbove, int showTime);
    TRect CalcHintRect(int maxWidth, const std::wstring& hint);
    void ActivateHint(TRect r, const std::wstring& hint);
    // Pinned kinds stay; others hide at once (noAnim or no fading) or fade out.
    void HideHint(bool noAnim);
    // Ends a pinned hint (kind 7 first withdraws its pending correction); the kind becomes 0.
    void HideStatic();
    void SetAlphaBlend(int val);
    void StartTimeout(int sec);
    // sec > 0 fades in, sec < 0 fades out, in 16 steps of |sec| * 1000 / 16 ms.
    void StartAnim(int sec);
    void ShowScrollBar(int maxVal);
    bool IsShown() const { return wnd && ::IsWindowVisible(wnd); }
    int ScrollPos() const;

    THyperHintModel m;
    THyperHintTarget* data = nullptr;
    HWND scrollBar = nullptr;
    int blend = 255;
    bool isAnim = false;
    bool isVis = false;

    enum : UINT_PTR { tmTimeout = 11, tmFadeIn = 12, tmFadeOut = 13, tmShowTime = 14 };

private:
    LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void Paint(HDC dc) override;
    void Click(POINT client);
    void UpdateOver(int id);
    bool OverScrollBar(POINT screen) const;
    TGdiCanvas measure;
    HDC measureDC = nullptr;
    bool tracking = false;
};

// True while a link's command runs: further link clicks are ignored meanwhile.
bool HyperHintCommandRunning();

// The one hint of the process that editors and trees share, made on first use with kind 4;
// SharedHyperHint is null before that.
THyperHint& GetHyperHint();
THyperHint* SharedHyperHint();
// Destroys the shared hint (the attachment layer's shutdown).
void FreeSharedHyperHint();

} // namespace qv
