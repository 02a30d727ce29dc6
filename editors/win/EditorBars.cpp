#include "editors/win/EditorBars.h"

#include <commctrl.h>

#include <algorithm>

#include "editors/win/EditFrm.h"
#include "foundation/CommandTable.h"
#include "foundation/win/Subclass.h"
#include "ui/PanBmp.h"
#include "ui/PanCanvas.h"
#include "ui/synedit/win/EditorPictures.h"
#include "ui/win/DrawnImages.h"
#include "ui/win/SmallWnd.h"

namespace qv {

namespace {

constexpr const wchar_t* kBandClass = L"TScrivletToolArea";
constexpr COLORREF kBandColour = RGB(211, 218, 237);

// A window's messages seen first by a handler (true: handled, with the result in r).
class TRelay final : public TSubclass {
public:
    using THandler = std::function<bool(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& r)>;
    TRelay(HWND wnd, THandler h) : TSubclass(wnd), FHandler(std::move(h)) {}
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        LRESULT r = 0;
        return FHandler(msg, wParam, lParam, r) ? r : TSubclass::WndProc(msg, wParam, lParam);
    }

private:
    THandler FHandler;
};
std::vector<std::unique_ptr<TRelay>>& Relays() {
    static std::vector<std::unique_ptr<TRelay>> r;
    return r;
}

// The band the bars stand on, given to its window; what its children send goes to the owner.
class TBand final : public TSmallWnd {
public:
    TBand() : TSmallWnd(L"TScrivletToolArea") {}
    HWND Create(HWND owner) {
        WNDCLASSEXW wc{};
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
        wc.lpszClassName = kBandClass;
        return CreateWnd(wc, 0, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 100, 30, owner);
    }

private:
    LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        switch (msg) {
            case WM_ERASEBKGND: {
                RECT r;
                ::GetClientRect(wnd, &r);
                HBRUSH b = ::CreateSolidBrush(kBandColour);
                ::FillRect(reinterpret_cast<HDC>(wParam), &r, b);
                ::DeleteObject(b);
                return 1;
            }
            case WM_NOTIFY:
            case WM_COMMAND:
            case WM_CONTEXTMENU:
                return ::SendMessageW(::GetParent(wnd), msg, wParam, lParam);
            case WM_CTLCOLORSTATIC:
                ::SetBkColor(reinterpret_cast<HDC>(wParam), kBandColour);
                return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
            default:
                return TSmallWnd::Proc(msg, wParam, lParam);
        }
    }
};

HWND CreateBand(HWND owner) {
    auto* band = new TBand;
    HWND w = band->Create(owner);
    if (!w) {
        delete band;
        return nullptr;
    }
    band->GiveToWnd();
    return w;
}

// The editing actions' pictures are the memos' own; the rest are drawn with the same strokes.
void DrawPicture(HDC dc, int i) {
    const COLORREF blue = RGB(40, 90, 190), green = RGB(30, 140, 60), red = RGB(200, 40, 40);
    switch (i) {
        case epNew:
            StrokePage(dc, 3, 1, 13, 15);
            {
                TStrokePen p(dc, RGB(230, 170, 0), CLR_NONE);
                StrokeLine(dc, 11, 9, 11, 15);
                StrokeLine(dc, 8, 12, 15, 12);
            }
            break;
        case epOpen: {
            TStrokePen p(dc, RGB(150, 110, 20), RGB(250, 210, 90));
            POINT back[] = {{1, 3}, {6, 3}, {7, 5}, {13, 5}, {13, 13}, {1, 13}};
            ::Polygon(dc, back, 6);
            TStrokePen f(dc, RGB(150, 110, 20), RGB(255, 235, 150));
            POINT front[] = {{3, 7}, {15, 7}, {13, 13}, {1, 13}};
            ::Polygon(dc, front, 4);
            break;
        }
        case epSave:
        case epSaveAll: {
            const int o = i == epSaveAll ? 2 : 0;
            if (o) {
                TStrokePen p(dc, RGB(40, 60, 120), RGB(120, 150, 210));
                ::Rectangle(dc, 4, 0, 16, 12);
            }
            TStrokePen p(dc, RGB(30, 50, 110), RGB(70, 110, 200));
            ::Rectangle(dc, 1, 2 + o, 14 - o, 15);
            TStrokePen w(dc, RGB(30, 50, 110), RGB(255, 255, 255));
            ::Rectangle(dc, 3, 2 + o, 12 - o, 7 + o);
            TStrokePen s(dc, RGB(30, 50, 110), RGB(200, 200, 200));
            ::Rectangle(dc, 4, 10, 11 - o, 15);
            break;
        }
        case epUndo:
            DrawEditorActionPicture(dc, eaUndo);
            break;
        case epRedo:
            DrawEditorActionPicture(dc, eaRedo);
            break;
        case epCopy:
            DrawEditorActionPicture(dc, eaCopy);
            break;
        case epCut:
            DrawEditorActionPicture(dc, eaCut);
            break;
        case epPaste:
            DrawEditorActionPicture(dc, eaPaste);
            break;
        case epDelete:
            DrawEditorActionPicture(dc, eaDelete);
            break;
        case epUnindent:
            DrawEditorActionPicture(dc, eaUnindent);
            break;
        case epIndent:
            DrawEditorActionPicture(dc, eaIndent);
            break;
        case epWordWrap:
            DrawEditorActionPicture(dc, eaWordWrap);
            break;
        case epControlChars:
            DrawEditorActionPicture(dc, eaControlChars);
            break;
        case epFolding: {
            TStrokePen p(dc, RGB(80, 80, 80), RGB(255, 255, 255));
            ::Rectangle(dc, 1, 2, 8, 9);
            StrokeLine(dc, 3, 5, 6, 5);
            StrokeLine(dc, 4, 9, 4, 15);
            StrokeLine(dc, 4, 14, 7, 14);
            StrokeTextLines(dc, 9, 5, 15, 1);
            StrokeTextLines(dc, 9, 10, 15, 1);
            StrokeTextLines(dc, 9, 14, 15, 1);
            break;
        }
        case epFind:
            DrawEditorActionPicture(dc, eaFind);
            break;
        case epFindAgain:
            StrokeLens(dc, 1, 1);
            {
                TStrokePen p(dc, green, green);
                POINT pts[] = {{10, 1}, {15, 4}, {10, 7}};
                ::Polygon(dc, pts, 3);
            }
            break;
        case epReplace:
            DrawEditorActionPicture(dc, eaReplace);
            break;
        case epWordNext:
        case epWordPrior: {
            TStrokePen p(dc, RGB(40, 50, 80), RGB(255, 240, 160));
            ::Rectangle(dc, 3, 4, 13, 12);
            StrokeTextLines(dc, 5, 7, 11, 2, RGB(40, 50, 80));
            TStrokePen a(dc, green, green);
            POINT r[] = {{13, 0}, {16, 3}, {13, 6}};
            POINT l[] = {{3, 0}, {0, 3}, {3, 6}};
            ::Polygon(dc, i == epWordNext ? r : l, 3);
            break;
        }
        case epSplit: {
            TStrokePen p(dc, RGB(70, 80, 110), RGB(255, 255, 255));
            ::Rectangle(dc, 1, 1, 15, 15);
            TStrokePen s(dc, blue, blue);
            ::Rectangle(dc, 1, 7, 15, 9);
            StrokeTextLines(dc, 3, 3, 12, 2);
            StrokeTextLines(dc, 3, 11, 12, 2);
            break;
        }
        case epPrint:
        case epPreview: {
            TStrokePen p(dc, RGB(60, 60, 60), RGB(190, 190, 200));
            ::Rectangle(dc, 1, 6, 15, 12);
            StrokePage(dc, 4, 1, 12, 7);
            StrokePage(dc, 4, 10, 12, 15);
            if (i == epPreview) StrokeLens(dc, 6, 5);
            break;
        }
        case epPlay: {
            TStrokePen p(dc, green, green);
            const POINT tri[3] = {{4, 2}, {13, 8}, {4, 14}};
            ::Polygon(dc, tri, 3);
            break;
        }
        case epRecord: {
            TStrokePen p(dc, red, red);
            ::Ellipse(dc, 3, 3, 14, 14);
            break;
        }
        case epStop: {
            TStrokePen p(dc, RGB(60, 60, 60), RGB(90, 90, 90));
            ::Rectangle(dc, 4, 4, 13, 13);
            break;
        }
        case epCancel: {
            TStrokePen p(dc, red, CLR_NONE);
            for (int d = 0; d < 2; ++d) {
                StrokeLine(dc, 3 + d, 3, 13 + d, 13);
                StrokeLine(dc, 13 + d, 3, 3 + d, 13);
            }
            break;
        }
        case epSyncEdit: { // two words of a group, linked
            StrokeTextLines(dc, 9, 3, 14, 3);
            TStrokePen p(dc, blue, RGB(210, 225, 255));
            ::Rectangle(dc, 1, 1, 8, 6);
            ::Rectangle(dc, 1, 10, 8, 15);
            ::MoveToEx(dc, 4, 6, nullptr);
            ::LineTo(dc, 4, 10);
            break;
        }
        default:
            break;
    }
}

// An engine command's picture from the command table, its ground (the lower left pixel) left
// out.
void DrawEnginePicture(HDC dc, UINT cmd) {
    const int row = FindMenuCmd(cmd);
    if (row < 0 || !MenuCmdItems[row].imageName) return;
    const TPixmap* p = FindBitmapResource(std::wstring(MenuCmdItems[row].imageName) + L"1");
    if (!p || p->width <= 0 || p->height <= 0) return;
    const TColor ground = p->px[static_cast<size_t>((p->height - 1) * p->width)];
    const int ox = std::max(0, (16 - p->width) / 2), oy = std::max(0, (16 - p->height) / 2);
    for (int y = 0; y < std::min(p->height, 16); ++y)
        for (int x = 0; x < std::min(p->width, 16); ++x) {
            const TColor c = p->px[static_cast<size_t>(y * p->width + x)];
            if (c == ground) continue;
            ::SetPixel(dc, ox + x, oy + y, RGB(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
        }
}

} // namespace

TEditorBars::TEditorBars(HWND owner, std::vector<TBarDef> defs) : FOwner(owner) {
    FBand = CreateBand(owner);
    NONCLIENTMETRICSW ncm{sizeof(ncm)};
    ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0);
    FFont = ::CreateFontIndirectW(&ncm.lfMessageFont);
    // The editor's pictures first, then one per engine command the bars show.
    std::vector<UINT> engine;
    for (const TBarDef& d : defs)
        for (const TBarButton& b : d.buttons)
            if (b.picture < 0 && b.id >= cmdBase && b.id <= cmdLast) engine.push_back(b.id);
    FImages = MakeDrawnImageList(epCount + static_cast<int>(engine.size()), [&](HDC dc, int i) {
        if (i < epCount)
            DrawPicture(dc, i);
        else
            DrawEnginePicture(dc, engine[static_cast<size_t>(i - epCount)]);
    });
    FEngineSlots.assign(cmdLast - cmdBase + 1, -1);
    for (size_t i = 0; i < engine.size(); ++i) FEngineSlots[engine[i] - cmdBase] = epCount + static_cast<int>(i);
    int order = 0;
    for (TBarDef& d : defs) {
        TBar bar;
        bar.def = std::move(d);
        bar.visible = bar.def.visibleByDefault;
        bar.order = order++;
        FBars.push_back(std::move(bar));
    }
    for (TBar& b : FBars) Create(b);
}

TEditorBars::~TEditorBars() {
    for (TBar& b : FBars) {
        std::erase_if(Relays(), [&](const std::unique_ptr<TRelay>& r) {
            return r->wnd == b.wnd || ::GetParent(::GetParent(r->wnd)) == b.wnd;
        });
        if (b.wnd && ::IsWindow(b.wnd)) ::DestroyWindow(b.wnd);
    }
    if (FBand && ::IsWindow(FBand)) ::DestroyWindow(FBand);
    if (FImages) ImageList_Destroy(FImages);
    if (FFont) ::DeleteObject(FFont);
}

int TEditorBars::PictureOf(const TBarButton& b) {
    if (b.picture >= 0) return b.picture;
    if (b.id >= cmdBase && b.id <= cmdLast) return FEngineSlots[b.id - cmdBase];
    return I_IMAGENONE;
}

void TEditorBars::Create(TBar& bar) {
    HINSTANCE inst = ::GetModuleHandleW(nullptr);
    bar.wnd = ::CreateWindowExW(0, TOOLBARCLASSNAMEW, bar.def.caption,
                                WS_CHILD | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | TBSTYLE_TRANSPARENT | CCS_NORESIZE |
                                    CCS_NODIVIDER | CCS_NOPARENTALIGN,
                                0, 0, 100, 26, FBand, nullptr, inst, nullptr);
    ::SendMessageW(bar.wnd, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    ::SendMessageW(bar.wnd, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(FImages));
    ::SendMessageW(bar.wnd, TB_SETPARENT, reinterpret_cast<WPARAM>(FOwner), 0);
    ::SendMessageW(bar.wnd, TB_SETMAXTEXTROWS, 0, 0);
    std::vector<TBBUTTON> buttons;
    for (const TBarButton& b : bar.def.buttons) {
        TBBUTTON tb{};
        if (b.id == 0) {
            tb.fsStyle = BTNS_SEP;
            tb.iBitmap = 6;
        } else if (b.id == kZoomBoxId || b.id == kDbBoxId) {
            tb.fsStyle = BTNS_SEP;
            tb.iBitmap = b.id == kZoomBoxId ? 76 : 170;
            tb.idCommand = static_cast<int>(b.id);
        } else {
            tb.iBitmap = PictureOf(b);
            tb.idCommand = static_cast<int>(b.id);
            tb.fsState = TBSTATE_ENABLED;
            tb.fsStyle = BTNS_BUTTON | (b.check ? BTNS_CHECK : 0);
            const auto given = FHints.find(b.id);
            tb.iString = reinterpret_cast<INT_PTR>(given != FHints.end() ? given->second.c_str() : b.hint);
        }
        buttons.push_back(tb);
    }
    ::SendMessageW(bar.wnd, TB_ADDBUTTONSW, buttons.size(), reinterpret_cast<LPARAM>(buttons.data()));
    ::SendMessageW(bar.wnd, TB_AUTOSIZE, 0, 0);
    bool relay = false;
    for (const TBarButton& b : bar.def.buttons) {
        if (b.id != kZoomBoxId && b.id != kDbBoxId) continue;
        RECT r{};
        ::SendMessageW(bar.wnd, TB_GETRECT, b.id, reinterpret_cast<LPARAM>(&r));
        const bool zoom = b.id == kZoomBoxId;
        HWND box = ::CreateWindowExW(
            0, WC_COMBOBOXW, L"",
            WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | (zoom ? CBS_DROPDOWN : CBS_DROPDOWNLIST), r.left + 2,
            r.top + 1, r.right - r.left - 4, 200, bar.wnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(b.id)), inst,
            nullptr);
        ::SendMessageW(box, WM_SETFONT, reinterpret_cast<WPARAM>(FFont), TRUE);
        if (zoom) {
            for (int z : kZoomSteps)
                ::SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::to_wstring(z).c_str()));
            // Enter in the box's edit applies the text, as leaving the box does.
            if (HWND edit = ::FindWindowExW(box, nullptr, L"Edit", nullptr))
                Relays().push_back(
                    std::make_unique<TRelay>(edit, [owner = FOwner](UINT msg, WPARAM w, LPARAM, LRESULT&) {
                        if (msg == WM_KEYDOWN && w == VK_RETURN)
                            ::SendMessageW(owner, WM_COMMAND, MAKEWPARAM(kZoomBoxId, CBN_SELENDOK + 100), 0);
                        return (msg == WM_KEYDOWN && w == VK_RETURN) || (msg == WM_CHAR && w == L'\r');
                    }));
            FZoom = box;
        } else {
            FDb = box;
        }
        ::EnableWindow(box, FALSE);
        relay = true;
    }
    // The boxes talk to their tool bar; the tool bar passes what they say to the main window.
    if (relay)
        Relays().push_back(
            std::make_unique<TRelay>(bar.wnd, [owner = FOwner](UINT msg, WPARAM w, LPARAM l, LRESULT& r) {
                if (msg != WM_COMMAND || !l || (LOWORD(w) != kZoomBoxId && LOWORD(w) != kDbBoxId)) return false;
                r = ::SendMessageW(owner, msg, w, l);
                return true;
            }));
}

int TEditorBars::Layout(int width) {
    // The visible bars in their rows and order, each row as high as its highest bar.
    std::vector<TBar*> shown;
    for (TBar& b : FBars) {
        ::ShowWindow(b.wnd, b.visible ? SW_SHOWNA : SW_HIDE);
        if (b.visible) shown.push_back(&b);
    }
    std::stable_sort(shown.begin(), shown.end(), [](const TBar* a, const TBar* b) {
        return a->row != b->row ? a->row < b->row : a->order < b->order;
    });
    int x = 0, y = 0, rowH = 0, lastRow = shown.empty() ? 0 : shown.front()->row;
    for (TBar* b : shown) {
        SIZE sz{};
        ::SendMessageW(b->wnd, TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&sz));
        const int w = sz.cx + 4, h = std::max<int>(sz.cy, 22) + 2;
        if (b->row != lastRow || (x > 0 && x + w > width)) {
            y += rowH;
            x = 0;
            rowH = 0;
            lastRow = b->row;
        }
        ::MoveWindow(b->wnd, x + 2, y + 1, w, h, TRUE);
        x += w + 6;
        rowH = std::max(rowH, h + 2);
    }
    const int height = shown.empty() ? 0 : y + rowH;
    ::MoveWindow(FBand, 0, 0, width, height, TRUE);
    ::ShowWindow(FBand, height ? SW_SHOWNA : SW_HIDE);
    return height;
}

void TEditorBars::UpdateStates(const std::function<TCmdState(UINT id)>& state) {
    for (TBar& b : FBars) {
        if (!b.visible) continue;
        for (const TBarButton& btn : b.def.buttons) {
            if (btn.id == 0 || btn.id == kZoomBoxId || btn.id == kDbBoxId) continue;
            const TCmdState st = state(btn.id);
            ::SendMessageW(b.wnd, TB_ENABLEBUTTON, btn.id, MAKELPARAM(st.enabled ? 1 : 0, 0));
            if (btn.check) ::SendMessageW(b.wnd, TB_CHECKBUTTON, btn.id, MAKELPARAM(st.checked ? 1 : 0, 0));
        }
    }
}

void TEditorBars::SetVisible(int i, bool on) { FBars[static_cast<size_t>(i)].visible = on; }

void TEditorBars::Load(const TEditorSettings& s) {
    for (TBar& b : FBars) {
        const std::wstring n = b.def.name;
        b.visible = s.GetInt(n + L".Visible", b.def.visibleByDefault ? 1 : 0) != 0;
        b.row = std::clamp(s.GetInt(n + L".Top", b.row), 0, 20);
        b.order = std::clamp(s.GetInt(n + L".Left", b.order), 0, 1000);
    }
}

void TEditorBars::Store(TEditorSettings& s) const {
    for (const TBar& b : FBars) {
        const std::wstring n = b.def.name;
        s.SetInt(n + L".Visible", b.visible ? 1 : 0);
        s.SetInt(n + L".Top", b.row);
        s.SetInt(n + L".Left", b.order);
    }
}

void TEditorBars::Popup(POINT screen) {
    HMENU m = ::CreatePopupMenu();
    for (size_t i = 0; i < FBars.size(); ++i)
        ::AppendMenuW(m, MF_STRING | (FBars[i].visible ? MF_CHECKED : 0), i + 1, FBars[i].def.caption);
    const int chosen = ::TrackPopupMenu(m, TPM_RETURNCMD | TPM_NONOTIFY, screen.x, screen.y, 0, FOwner, nullptr);
    ::DestroyMenu(m);
    if (chosen > 0) {
        TBar& b = FBars[static_cast<size_t>(chosen - 1)];
        b.visible = !b.visible;
        ::SendMessageW(FOwner, WM_SIZE, 0, 0);
    }
}

void TEditorBars::SetHint(UINT id, const std::wstring& hint) {
    std::wstring& kept = FHints[id];
    kept = hint;
    for (const TBar& b : FBars) {
        if (!b.wnd) continue;
        TBBUTTONINFOW bi{sizeof(bi)};
        bi.dwMask = TBIF_TEXT;
        bi.pszText = kept.data();
        ::SendMessageW(b.wnd, TB_SETBUTTONINFOW, id, reinterpret_cast<LPARAM>(&bi));
    }
}

std::wstring TEditorBars::Hint(UINT id) const {
    if (auto it = FHints.find(id); it != FHints.end()) return it->second;
    for (const TBar& b : FBars)
        for (const TBarButton& btn : b.def.buttons)
            if (btn.id == id && btn.hint) return btn.hint;
    return {};
}

} // namespace qv
