// The timer component: its ticks come through the host's own message loop (a thread timer
// whose WM_TIMER the loop dispatches), so no idle loop of ours is needed. The picture control,
// and the splitter between aligned controls.
#pragma once
#include "ui/vcl/win/Controls.h"

namespace qv {

class TTimer : public TComponent {
    QV_CLASS(TTimer, TComponent)
public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool v);
    unsigned Interval() const { return FInterval; }
    // Milliseconds; 0 stops the timer.
    void SetInterval(unsigned ms);
    TNotifyEvent OnTimer;
    void Loaded() override;

private:
    void Update();
    bool FEnabled = true;
    unsigned FInterval = 1000;
    UINT_PTR FId = 0;
    friend void CALLBACK VclTimerProc(HWND, UINT, UINT_PTR, DWORD);
};

// A picture painted by its parent: a bitmap the control owns, drawn at its top left, centred
// or stretched over the control.
class TImage : public TGraphicControl {
    QV_CLASS(TImage, TGraphicControl)
public:
    explicit TImage(TComponent* owner) : TGraphicControl(owner) {}
    ~TImage() override;
    bool FCenter = false;
    bool FStretch = false;
    // Takes the bitmap (freed with the control or the next picture); nullptr clears.
    void SetBitmap(HBITMAP bmp);
    HBITMAP Bitmap() const { return FBitmap; }
    void PaintTo(HDC dc) override;

private:
    HBITMAP FBitmap = nullptr;
};

// A thin control aligned to a side of its parent (left by default) between two aligned
// controls: dragging it resizes the control aligned to the same side whose edge meets it, never
// below MinSize, and says OnMoved when the drag ends. Painted in its colour.
class TSplitter : public TCustomControl {
    QV_CLASS(TSplitter, TCustomControl)
public:
    explicit TSplitter(TComponent* owner);
    int FMinSize = 30;
    TNotifyEvent OnMoved;
    // Aligned left or right: dragged sideways.
    bool Vertical() const;
    // The visible sibling of the same alignment whose edge meets the splitter; nullptr when none.
    TControl* ResizeControl() const;
    void WndProc(TMessage& m) override;

private:
    TControl* FControl = nullptr; // while dragging
    POINT FDown{};
    int FDownSize = 0;
};

} // namespace qv
