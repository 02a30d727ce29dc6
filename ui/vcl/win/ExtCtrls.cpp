#include "ui/vcl/win/ExtCtrls.h"

#include <windowsx.h>

#include <algorithm>
#include <map>

#include "foundation/Errors.h"

namespace qv {

namespace {
// Thread timers are told apart by the id the system gives them.
std::map<UINT_PTR, TTimer*> gTimers;
} // namespace

void CALLBACK VclTimerProc(HWND, UINT, UINT_PTR id, DWORD) {
    GuardBoundary([&] { return L"VclTimerProc(" + std::to_wstring(id) + L")"; },
                  [&] {
                      auto it = gTimers.find(id);
                      if (it != gTimers.end() && it->second->OnTimer) it->second->OnTimer(it->second);
                  });
}

QV_IMPLEMENT_CLASS(TTimer);
void TTimer::DefineProps(TClassBuilder<TTimer>& b) {
    b.Prop(L"Enabled", &TTimer::Enabled, &TTimer::SetEnabled).Default(true);
    b.Prop(L"Interval", &TTimer::Interval, &TTimer::SetInterval).Default(1000);
    b.Prop(L"OnTimer", &TTimer::OnTimer);
}

TTimer::TTimer(TComponent* owner) : TComponent(owner) { Update(); }

TTimer::~TTimer() {
    FEnabled = false;
    Update();
}

void TTimer::SetEnabled(bool v) {
    FEnabled = v;
    Update();
}

void TTimer::SetInterval(unsigned ms) {
    FInterval = ms;
    Update();
}

void TTimer::Loaded() {
    TComponent::Loaded();
    Update();
}

void TTimer::Update() {
    if (FId) {
        ::KillTimer(nullptr, FId);
        gTimers.erase(FId);
        FId = 0;
    }
    if (!FEnabled || FInterval == 0 || ComponentState().Contains(csLoading)) return;
    FId = ::SetTimer(nullptr, 0, FInterval, VclTimerProc);
    if (FId) gTimers[FId] = this;
}

QV_IMPLEMENT_CLASS(TImage);
void TImage::DefineProps(TClassBuilder<TImage>& b) {
    b.Prop(L"Center", &TImage::FCenter);
    b.Prop(L"Stretch", &TImage::FStretch);
}

TImage::~TImage() { SetBitmap(nullptr); }

void TImage::SetBitmap(HBITMAP bmp) {
    if (FBitmap && FBitmap != bmp) ::DeleteObject(FBitmap);
    FBitmap = bmp;
    Invalidate();
}

void TImage::PaintTo(HDC dc) {
    if (!FBitmap) return;
    BITMAP bm{};
    if (!::GetObjectW(FBitmap, sizeof bm, &bm)) return;
    HDC src = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(src, FBitmap);
    if (FStretch) {
        ::SetStretchBltMode(dc, HALFTONE);
        ::StretchBlt(dc, 0, 0, Width(), Height(), src, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
    } else {
        const int x = FCenter ? (Width() - bm.bmWidth) / 2 : 0, y = FCenter ? (Height() - bm.bmHeight) / 2 : 0;
        ::BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, src, 0, 0, SRCCOPY);
    }
    ::SelectObject(src, old);
    ::DeleteDC(src);
}

QV_IMPLEMENT_CLASS(TSplitter);
void TSplitter::DefineProps(TClassBuilder<TSplitter>& b) {
    b.Prop(L"MinSize", &TSplitter::FMinSize).Default(30);
    b.Prop(L"OnMoved", &TSplitter::OnMoved);
}

TSplitter::TSplitter(TComponent* owner) : TCustomControl(owner) {
    SetBounds(0, 0, 3, 100);
    SetAlign(alLeft);
}

bool TSplitter::Vertical() const { return Align() == alLeft || Align() == alRight; }

TControl* TSplitter::ResizeControl() const {
    TWinControl* p = Parent();
    if (!p) return nullptr;
    for (int i = 0; i < p->ControlCount(); ++i) {
        TControl* c = p->Controls(i);
        if (c == this || !c->Visible() || c->Align() != Align()) continue;
        const bool meets = Align() == alLeft     ? c->Left() + c->Width() == Left()
                           : Align() == alRight  ? c->Left() == Left() + Width()
                           : Align() == alTop    ? c->Top() + c->Height() == Top()
                           : Align() == alBottom ? c->Top() == Top() + Height()
                                                 : false;
        if (meets) return c;
    }
    return nullptr;
}

void TSplitter::WndProc(TMessage& m) {
    switch (m.Msg) {
        case WM_SETCURSOR:
            if (LOWORD(m.LParam) == HTCLIENT) {
                ::SetCursor(::LoadCursorW(nullptr, Vertical() ? IDC_SIZEWE : IDC_SIZENS));
                m.Result = TRUE;
                return;
            }
            break;
        case WM_LBUTTONDOWN:
            FControl = ResizeControl();
            if (FControl) {
                FDown = {GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
                ::ClientToScreen(Handle(), &FDown);
                FDownSize = Vertical() ? FControl->Width() : FControl->Height();
                ::SetCapture(Handle());
            }
            m.Result = 0;
            return;
        case WM_MOUSEMOVE:
            if (FControl && ::GetCapture() == Handle()) {
                POINT p{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
                ::ClientToScreen(Handle(), &p);
                // Dragging towards the control's side makes it smaller.
                const int delta = Vertical() ? p.x - FDown.x : p.y - FDown.y;
                const bool grows = Align() == alLeft || Align() == alTop;
                // Never below MinSize, never past the parent's client area less the splitter.
                const int room =
                    Parent() ? (Vertical() ? Parent()->ClientWidth() - Width() : Parent()->ClientHeight() - Height())
                             : FDownSize;
                int size = std::max(FDownSize + (grows ? delta : -delta), FMinSize);
                if (room > FMinSize) size = std::min(size, room);
                if (Vertical())
                    FControl->SetWidth(size);
                else
                    FControl->SetHeight(size);
            }
            m.Result = 0;
            return;
        case WM_LBUTTONUP:
        case WM_CAPTURECHANGED:
            if (FControl) {
                FControl = nullptr;
                if (m.Msg == WM_LBUTTONUP && ::GetCapture() == Handle()) ::ReleaseCapture();
                if (OnMoved) OnMoved(this);
            }
            m.Result = 0;
            return;
    }
    TCustomControl::WndProc(m);
}

QV_IMPLEMENT_CLASS(TRadioGroup);
void TRadioGroup::DefineProps(TClassBuilder<TRadioGroup>& b) {
    b.Prop(L"Columns", &TRadioGroup::Columns, &TRadioGroup::SetColumns).Default(1);
    b.Prop(L"Items", &TRadioGroup::Items);
    b.Prop(L"ItemIndex", &TRadioGroup::ItemIndex, &TRadioGroup::SetItemIndex).Default(-1);
}

TRadioGroup::TRadioGroup(TComponent* owner) : TGroupBox(owner), FItems(new TStringList) {
    FLayout.bounds = Bounds(0, 0, 185, 105);
    FItems->OnChange = [this](TObject*) { Rebuild(); };
}

TRadioGroup::~TRadioGroup() { FItems->OnChange = nullptr; }

TRadioButton* TRadioGroup::Button(int i) const {
    return i >= 0 && i < int(FButtons.size()) ? FButtons[std::size_t(i)] : nullptr;
}

void TRadioGroup::Rebuild() {
    if (ComponentState().Contains(csLoading)) return;
    for (TRadioButton* b : FButtons) delete b;
    FButtons.clear();
    for (int i = 0; i < FItems->Count(); ++i) {
        auto* b = new TRadioButton(this);
        b->SetCaption(FItems->Get(i));
        b->SetParent(this);
        b->OnClick = [this, i](TObject*) {
            if (FSetting) return;
            if (FItemIndex != i) {
                FItemIndex = i;
                if (OnClick) OnClick(this);
            }
        };
        FButtons.push_back(b);
    }
    if (FItemIndex >= FItems->Count()) FItemIndex = -1;
    Arrange();
    SetItemIndex(FItemIndex);
}

void TRadioGroup::Arrange() {
    const int n = int(FButtons.size());
    if (!n) return;
    const int cols = std::max(1, FColumns), perCol = (n + cols - 1) / cols;
    const int left = 8, top = 16, w = std::max(1, (Width() - 16) / cols),
              h = std::max(17, (Height() - top - 6) / std::max(1, perCol));
    for (int i = 0; i < n; ++i) {
        const int c = i / perCol, r = i % perCol;
        FButtons[std::size_t(i)]->SetBounds(left + c * w, top + r * h + (h - 17) / 2, w - 4, 17);
    }
}

void TRadioGroup::SetItemIndex(int i) {
    if (i < -1 || i >= FItems->Count()) i = -1;
    FItemIndex = i;
    FSetting = true;
    for (int k = 0; k < int(FButtons.size()); ++k)
        if (k != i) FButtons[std::size_t(k)]->SetChecked(false);
    if (TRadioButton* b = Button(i)) b->SetChecked(true);
    FSetting = false;
}

void TRadioGroup::SetColumns(int n) {
    FColumns = std::clamp(n, 1, 16);
    Arrange();
}

void TRadioGroup::BoundsChanged() {
    TGroupBox::BoundsChanged();
    Arrange();
}

void TRadioGroup::Loaded() {
    TGroupBox::Loaded();
    Rebuild();
}

QV_IMPLEMENT_CLASS(TBevel);
void TBevel::DefineProps(TClassBuilder<TBevel>& b) {
    b.Prop(L"Shape", &TBevel::FShape).Default(bsBox);
    b.Prop(L"Style", &TBevel::FStyle).Default(bsLowered);
}

TBevel::TBevel(TComponent* owner) : TGraphicControl(owner) { FLayout.bounds = Bounds(0, 0, 50, 50); }

void TBevel::PaintTo(HDC dc) {
    RECT r{0, 0, Width(), Height()};
    const UINT edge = FStyle == bsLowered ? BDR_SUNKENOUTER : BDR_RAISEDINNER;
    // a line is the edge's two colours, one pixel each
    const UINT etched = FStyle == bsLowered ? EDGE_ETCHED : EDGE_BUMP;
    switch (FShape) {
        case bsBox:
            ::DrawEdge(dc, &r, edge, BF_RECT);
            break;
        case bsFrame:
            ::DrawEdge(dc, &r, etched, BF_RECT);
            break;
        case bsTopLine:
            r.bottom = r.top + 2;
            ::DrawEdge(dc, &r, etched, BF_TOP);
            break;
        case bsBottomLine:
            r.top = r.bottom - 2;
            ::DrawEdge(dc, &r, etched, BF_TOP);
            break;
        case bsLeftLine:
            r.right = r.left + 2;
            ::DrawEdge(dc, &r, etched, BF_LEFT);
            break;
        case bsRightLine:
            r.left = r.right - 2;
            ::DrawEdge(dc, &r, etched, BF_LEFT);
            break;
        case bsSpacer:
            break;
    }
}

QV_IMPLEMENT_CLASS(TScrollBox);
void TScrollBox::DefineProps(TClassBuilder<TScrollBox>&) {}

TScrollBox::TScrollBox(TComponent* owner) : TWinControl(owner) { FLayout.bounds = Bounds(0, 0, 185, 41); }

void TScrollBox::CreateParams(TCreateParams& p) {
    TWinControl::CreateParams(p);
    p.Style |= WS_HSCROLL | WS_VSCROLL | WS_CLIPCHILDREN;
    p.ExStyle |= WS_EX_CLIENTEDGE;
}

void TScrollBox::CreateWnd() {
    TWinControl::CreateWnd();
    UpdateScrollRange();
}

SIZE TScrollBox::ContentSize() const {
    SIZE s{0, 0};
    for (TControl* c : FControls) {
        if (!c->Visible() || c->Align() != alNone) continue;
        s.cx = std::max<LONG>(s.cx, c->Left() + FScrollX + c->Width());
        s.cy = std::max<LONG>(s.cy, c->Top() + FScrollY + c->Height());
    }
    return s;
}

void TScrollBox::UpdateScrollRange() {
    if (!FHandle) return;
    const SIZE s = ContentSize();
    RECT cr;
    ::GetClientRect(FHandle, &cr);
    auto bar = [&](int which, int content, int page, int pos) {
        SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
        si.nMin = 0;
        si.nMax = content > page ? content - 1 : 0;
        si.nPage = content > page ? UINT(page) : 0;
        si.nPos = pos;
        ::SetScrollInfo(FHandle, which, &si, TRUE);
        ::ShowScrollBar(FHandle, which, content > page);
    };
    bar(SB_HORZ, s.cx, cr.right, FScrollX);
    bar(SB_VERT, s.cy, cr.bottom, FScrollY);
}

void TScrollBox::ScrollTo(int x, int y) {
    const SIZE s = ContentSize();
    RECT cr{0, 0, Width(), Height()};
    if (FHandle) ::GetClientRect(FHandle, &cr);
    x = std::clamp(x, 0, std::max<int>(0, s.cx - cr.right));
    y = std::clamp(y, 0, std::max<int>(0, s.cy - cr.bottom));
    const int dx = FScrollX - x, dy = FScrollY - y;
    if (!dx && !dy) return;
    FScrollX = x;
    FScrollY = y;
    for (TControl* c : FControls)
        if (c->Align() == alNone) c->SetLayoutBounds(c->Left() + dx, c->Top() + dy, c->Width(), c->Height());
    if (FHandle) ::InvalidateRect(FHandle, nullptr, TRUE);
    UpdateScrollRange();
}

void TScrollBox::WndProc(TMessage& m) {
    switch (m.Msg) {
        case WM_HSCROLL:
        case WM_VSCROLL: {
            if (m.LParam) break; // a child's bar
            const bool vert = m.Msg == WM_VSCROLL;
            SCROLLINFO si{};
            si.cbSize = sizeof si;
            si.fMask = SIF_ALL;
            ::GetScrollInfo(FHandle, vert ? SB_VERT : SB_HORZ, &si);
            int pos = vert ? FScrollY : FScrollX;
            const int page = std::max(1, int(si.nPage)), line = 16;
            switch (LOWORD(m.WParam)) {
                case SB_LINEUP:
                    pos -= line;
                    break;
                case SB_LINEDOWN:
                    pos += line;
                    break;
                case SB_PAGEUP:
                    pos -= page;
                    break;
                case SB_PAGEDOWN:
                    pos += page;
                    break;
                case SB_THUMBTRACK:
                case SB_THUMBPOSITION:
                    pos = si.nTrackPos;
                    break;
                case SB_TOP:
                    pos = 0;
                    break;
                case SB_BOTTOM:
                    pos = si.nMax;
                    break;
                default:
                    break;
            }
            if (vert)
                ScrollTo(FScrollX, pos);
            else
                ScrollTo(pos, FScrollY);
            m.Result = 0;
            return;
        }
        case WM_ERASEBKGND: {
            RECT r;
            ::GetClientRect(FHandle, &r);
            HBRUSH b = ::CreateSolidBrush(ColorToRGB(FColor));
            ::FillRect(reinterpret_cast<HDC>(m.WParam), &r, b);
            ::DeleteObject(b);
            m.Result = 1;
            return;
        }
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = ::BeginPaint(FHandle, &ps);
            HGDIOBJ old = ::SelectObject(dc, FFont->Handle());
            PaintGraphicChildren(dc);
            ::SelectObject(dc, old);
            ::EndPaint(FHandle, &ps);
            m.Result = 0;
            return;
        }
        case WM_MOUSEWHEEL:
            ScrollTo(FScrollX, FScrollY - GET_WHEEL_DELTA_WPARAM(m.WParam) / WHEEL_DELTA * 48);
            m.Result = 0;
            return;
        case WM_SIZE:
            TWinControl::WndProc(m);
            UpdateScrollRange();
            return;
        default:
            break;
    }
    TWinControl::WndProc(m);
}

} // namespace qv
