// The timer component: its ticks come through the host's own message loop (a thread timer
// whose WM_TIMER the loop dispatches), so no idle loop of ours is needed. The picture control,
// the splitter between aligned controls, the group of radio buttons made from a list of
// captions, the bevel (a framed box or a line), and the scroll box whose children scroll.
#pragma once
#include "ui/vcl/win/StdCtrls.h"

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

// A group box of radio buttons, one per line of Items, in Columns columns filled top to bottom.
// ItemIndex is the checked one (-1: none); a click on a button makes it the ItemIndex and tells
// OnClick.
class TRadioGroup : public TGroupBox {
    QV_CLASS(TRadioGroup, TGroupBox)
public:
    explicit TRadioGroup(TComponent* owner);
    ~TRadioGroup() override;
    TStrings* Items() const { return FItems.get(); }
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int i);
    int Columns() const { return FColumns; }
    void SetColumns(int n);
    // The button of item i (nullptr outside the items).
    TRadioButton* Button(int i) const;

protected:
    void BoundsChanged() override;
    void Loaded() override;

private:
    void Rebuild();
    void Arrange();
    std::unique_ptr<TStringList> FItems;
    std::vector<TRadioButton*> FButtons;
    int FItemIndex = -1;
    int FColumns = 1;
    bool FSetting = false;
};

enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
QV_ENUM(TBevelShape, bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer);
enum TBevelStyle { bsLowered, bsRaised };
QV_ENUM(TBevelStyle, bsLowered, bsRaised);

// A box, a frame or one line of its rectangle drawn lowered or raised (a spacer draws nothing).
class TBevel : public TGraphicControl {
    QV_CLASS(TBevel, TGraphicControl)
public:
    explicit TBevel(TComponent* owner);
    TBevelShape FShape = bsBox;
    TBevelStyle FStyle = bsLowered;
    void PaintTo(HDC dc) override;
};

// A bordered area whose children scroll: the scroll bars show when the children reach past
// the client area, and scrolling moves every child.
class TScrollBox : public TWinControl {
    QV_CLASS(TScrollBox, TWinControl)
public:
    explicit TScrollBox(TComponent* owner);
    TColor DefaultColor() const override { return clBtnFace; }
    int HorzPosition() const { return FScrollX; }
    int VertPosition() const { return FScrollY; }
    // Scrolls to the offsets (kept within the children's extent).
    void ScrollTo(int x, int y);
    // The children's extent, measured from the unscrolled origin.
    SIZE ContentSize() const;
    // Sets the scroll bars from the children's extent.
    void UpdateScrollRange();
    void WndProc(TMessage& m) override;

protected:
    void CreateParams(TCreateParams& p) override;
    void CreateWnd() override;

private:
    int FScrollX = 0, FScrollY = 0;
};

} // namespace qv
