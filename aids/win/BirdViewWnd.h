// The bird's view pane's window beside an editor: the editor's window is subclassed, and after
// each of its paints the visible page is captured from the screen, reduced by the scale and
// stored at its place in the tall picture (BirdView.h); the pane draws the picture with the
// frame of the visible part, scrolls the editor where it is pressed and along while the frame
// is dragged, and rebuilds the whole picture by scrolling the editor page by page (F5, or
// Rebuild). Only while the pane is visible does it capture. Its menu (the right button) sets
// the scale, auto scroll and rebuilds; the pin button at its top-right keeps the pane for the
// editor's next windows (through the pin callbacks). All on the editor's thread.
#pragma once
#include <windows.h>

#include <functional>
#include <memory>

#include "aids/BirdView.h"
#include "edit/EditCtrl.h"

namespace qv {

class TBirdViewWnd {
public:
    // A child window of parent at r over the editor adapter ec of the window edWnd.
    TBirdViewWnd(HWND parent, const RECT& r, TEditCtrl* ec, HWND edWnd, int scale = 4);
    ~TBirdViewWnd();
    TBirdViewWnd(const TBirdViewWnd&) = delete;
    TBirdViewWnd& operator=(const TBirdViewWnd&) = delete;

    HWND Handle() const { return FWnd; }
    const TBirdPicture& Picture() const { return FPic; }
    const TBirdFrame& Frame() const { return FFrame; }
    int Scale() const { return FScale; }
    int Offset() const { return FOffset; } // the pane's vertical scroll offset
    // Where the picture's top-left is drawn in the pane's client.
    static constexpr int kPicX = 5, kPicY = 3;

    // Captures the visible page of the editor (nothing while a capture runs).
    void Capture();
    // The picture rebuilt by scrolling the editor: with force the whole text (above
    // kBirdAskLines lines after a yes to BirdAskText), else around the view for long texts.
    // False when the user said no.
    bool Rebuild(bool force);
    void Clear();
    void SetScale(int scale);
    bool AutoScroll() const { return FAutoScroll; }

    // The menu's commands: 11 to 15 scale x2 to x10, 2 auto scroll on and off, 5 a rebuild of
    // the whole text, 3 pins or unpins the pane.
    enum : int { bvScale = 1, bvAutoScroll = 2, bvPin = 3, bvRefresh = 5, bvScale2 = 11, bvScale10 = 15 };
    void MenuCommand(int id);
    // The menu, made on first use, its checks as things stand (the window keeps it).
    HMENU Menu();
    // Whether the pane is pinned, and pinning it; without them the pin button does nothing.
    std::function<bool()> isPinned;
    std::function<void(bool)> setPinned;
    bool Pinned() const { return isPinned && isPinned(); }
    // The pin button in the client, at the top-right.
    RECT PinRect() const;

private:
    struct TPane; // the pane's window, on the small-window base
    std::unique_ptr<TPane> FPane;
    static LRESULT CALLBACK EditorProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
    LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);
    void Paint(HDC dc);
    void PaintPin(HDC dc);
    void SetPinHot(bool hot);
    void SetOffset(int offset);
    void UpdateScrollBar();
    void NoteCaret();
    int TopLine(); // the editor's top line, from the text position near its top-left
    int PicY(LPARAM lp) const { return short(HIWORD(lp)) - kPicY + FOffset; }

    HWND FWnd = nullptr, FEdWnd = nullptr;
    TEditCtrl* FEc;
    TBirdPicture FPic;
    TBirdFrame FFrame;
    TPixmap FBuf;
    HMENU FMenu = nullptr;
    HWND FTip = nullptr;
    bool FPinHot = false;
    HDC FDibDC = nullptr;
    HBITMAP FDib = nullptr;
    void* FDibBits = nullptr;
    int FScale;
    int FOffset = 0;
    int FPrevCnt = -1, FPrevLine = -1, FPrevTop = 0;
    bool FAutoScroll = true, FNoRefresh = false, FSaving = false;
    // The capture after a paint of a WPF text view, 50 ms later.
    static constexpr UINT_PTR kCaptureTimer = 1;
    // The mouse on the picture.
    bool FDragging = false;
    double FFocusOffs = 0.5;
    int FLinePer = 0, FLineCnt = 0, FLineTop = -1, FLastY = 0;
};

} // namespace qv
