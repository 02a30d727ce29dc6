// The references window over the discovery of explorer/ObjRefs and the layered layout.
#include "explorer/win/ObjRefsForm.h"

#include <richedit.h>
#include <windowsx.h>

#include "Scintilla.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "assist/cache/AssistUnit.h"
#include "db/sql/dbUtils.h"
#include "explorer/win/DbTreeImages.h"
#include "foundation/CommandTable.h"
#include "foundation/Global.h"
#include "foundation/LogUnit.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextCodec.h"
#include "foundation/prefs/PrefsRoot.h"
#include "foundation/prefs/ToolPrefs.h"
#include "foundation/TextRules.h"
#include "ui/diagram/LayeredLayout.h"
#include "ui/diagram/win/DiagramPaint.h"
#include "ui/synedit/SqlLexer.h"
#include "ui/synedit/win/SharedRes.h"
#include "ui/synedit/win/SynMemo.h"
#include "ui/vcl/win/Dialogs.h"
#include "ui/vcl/win/Menus.h"

namespace qv {

namespace {

// At most one references window is open: ShowObjReferences brings this one forward instead of
// creating another.
TBaseForm* gObjRefs = nullptr;

constexpr int kW = 760, kH = 520, kButtonW = 96, kButtonH = 25, kMargin = 8;

// The kind's mark and colours in the diagram (BGR).
struct TKindLook {
    const wchar_t* badge;
    std::uint32_t fill, pen;
};
// The colours have blue in the high byte: the table fill 0xF5D9B8 is blue 245, green 217, red 184,
// a light blue. View kinds share one look, as do procedures and the two function kinds; a kind
// without a case of its own gets the grey "O".
TKindLook KindLook(TObjType t) {
    switch (t) {
        case otTable:
            return {L"T", 0xF5D9B8, 0x9C5A1E};
        case otView:
        case otMView:
            return {L"V", 0xC8EBC8, 0x2E7D32};
        case otProc:
        case otFunc:
        case otTblFunc:
            return {L"F", 0xB8DCF8, 0x1F6FC0};
        case otTrigger:
            return {L"R", 0xE0C8E8, 0x7B3F8C};
        case otLast:
            return {L"?", 0xE0E0E0, 0x707070};
        default:
            return {L"O", 0xE8E8E8, 0x606060};
    }
}

int TextWidth(const std::wstring& s) {
    // Created once and kept for the life of the process, since this runs for every box of a
    // diagram. The width is measured unzoomed; the zoom is applied when painting.
    static HFONT font = ::CreateFontW(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
    HDC dc = ::GetDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, font);
    SIZE sz{};
    ::GetTextExtentPoint32W(dc, s.c_str(), int(s.size()), &sz);
    ::SelectObject(dc, old);
    ::ReleaseDC(nullptr, dc);
    return sz.cx;
}

// The node's display name with the columns the reference uses; the diagram, which has no
// overlay pictures, also says when the reference is ambiguous or invalid.
std::wstring NodeText(const TObjRefScan& scan, const TRefNode& n, bool sayKind = false) {
    std::wstring s = scan.GetDisplayName(*n.obj);
    if (!n.columns.empty()) s += L" (" + n.columns + L")";
    if (sayKind && n.refType == rtAmbiguous) s += L" [ambiguous]";
    if (sayKind && n.refType == rtInvalid) s += L" [invalid]";
    return s;
}

// The tree's overlay for the reference to the node: the group mark when it is ambiguous, the
// error mark when it is invalid.
int NodeOverlay(const TRefNode& n) {
    // Ambiguous and invalid exclude each other, being values of one field; 0 means no overlay.
    return n.refType == rtAmbiguous ? kDbTreeGroupOverlay : n.refType == rtInvalid ? kDbTreeErrorOverlay : 0;
}

} // namespace

// ---- the diagram's canvas

QV_IMPLEMENT_CLASS(TRefDiagramView);
void TRefDiagramView::DefineProps(TClassBuilder<TRefDiagramView>&) {}

double TRefDiagramView::EffectiveZoom() {
    // When fitting, the smaller of the two ratios is used, so the whole picture fits. It is capped
    // at 1.0 so a small picture is not blown up, and held at 0.1 at least. A 2000 x 800 picture in
    // a 1000 x 600 client gives 0.5 and 0.75, so 0.5. Without a picture or a window the stored
    // zoom is returned, which also avoids dividing by zero.
    if (!fit || picture.width <= 0 || picture.height <= 0 || !HandleAllocated()) return zoom;
    RECT r{};
    ::GetClientRect(Handle(), &r);
    const double zx = double(r.right) / picture.width, zy = double(r.bottom) / picture.height;
    return std::max(0.1, std::min({1.0, zx, zy}));
}

void TRefDiagramView::UpdateScrollBars() {
    if (!HandleAllocated()) return;
    const double z = EffectiveZoom();
    // Twice: a bar that appears narrows the other side's page.
    for (int pass = 0; pass < 2; ++pass) {
        RECT r{};
        ::GetClientRect(Handle(), &r);
        // When fitting, both sizes count as 0, which hides the bars and brings the offsets back to
        // 0.
        const int w = fit ? 0 : int(std::lround(picture.width * z)), h = fit ? 0 : int(std::lround(picture.height * z));
        // Offsets are clamped again here because the picture may have become smaller or the window
        // larger since they were set.
        scrollX = std::clamp(scrollX, 0, std::max(0, w - int(r.right)));
        scrollY = std::clamp(scrollY, 0, std::max(0, h - int(r.bottom)));
        // The highest value is the size less one. For w = 1500 and a client width of 1000 the
        // range is 0 to 1499 with a page of 1000, so the last position is 500, the same limit as
        // the clamp above.
        SCROLLINFO hs{
            sizeof(hs), SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, w - 1), UINT(std::max(0L, r.right)), scrollX, 0};
        ::SetScrollInfo(Handle(), SB_HORZ, &hs, TRUE);
        SCROLLINFO vs{
            sizeof(vs), SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, h - 1), UINT(std::max(0L, r.bottom)), scrollY,
            0};
        ::SetScrollInfo(Handle(), SB_VERT, &vs, TRUE);
    }
    ::InvalidateRect(Handle(), nullptr, FALSE);
}

void TRefDiagramView::ScrollTo(int bar, int pos) {
    SCROLLINFO si{sizeof(si), SIF_ALL};
    ::GetScrollInfo(Handle(), bar, &si);
    // The last position at which the page still ends inside the range: 1499 - 1000 + 1 = 500.
    // Callers may therefore pass positions out of range.
    const int most = std::max(0, si.nMax - int(si.nPage) + 1);
    (bar == SB_HORZ ? scrollX : scrollY) = std::clamp(pos, 0, most);
    UpdateScrollBars();
}

// The reverse of what Paint does: the scroll offset is in zoomed pixels, so it is added before
// dividing. At zoom 0.5 and scrollX 50, client x 100 is picture x 300. A change to the offsets in
// Paint needs the same change here, or clicks miss the fold marks.
TPoint TRefDiagramView::PicturePoint(POINT client) {
    const double z = EffectiveZoom();
    return {int(std::floor((client.x + scrollX) / z)), int(std::floor((client.y + scrollY) / z))};
}

void TRefDiagramView::Paint(HDC dc, const RECT& client) {
    // Double-buffered: the page never flickers while it is resized.
    HDC mem = ::CreateCompatibleDC(dc);
    // At least 1 x 1, because the client area can be empty, for example while the window is very
    // small.
    HBITMAP bmp = ::CreateCompatibleBitmap(dc, std::max(1L, client.right), std::max(1L, client.bottom));
    // The old bitmap is kept to be selected back: a bitmap that is still selected into a device
    // context cannot be deleted.
    HGDIOBJ old = ::SelectObject(mem, bmp);
    ::FillRect(mem, &client, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    PaintDiagram(mem, picture, -scrollX, -scrollY, EffectiveZoom(), true);
    ::BitBlt(dc, 0, 0, client.right, client.bottom, mem, 0, 0, SRCCOPY);
    ::SelectObject(mem, old);
    ::DeleteObject(bmp);
    ::DeleteDC(mem);
}

namespace {
// A context-menu message handed to show(screen point); true when it was one.
bool ContextMenu(HWND w, const TMessage& m, const std::function<void(POINT)>& show) {
    if (m.Msg != WM_CONTEXTMENU || !show) return false;
    // The signed macros matter: screen coordinates are negative on a monitor to the left of or
    // above the primary one.
    POINT pt{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
    if (pt.x == -1 && pt.y == -1) { // from the keyboard: the control's top-left corner
        pt = {0, 0};
        ::ClientToScreen(w, &pt);
    }
    show(pt);
    return true;
}
} // namespace

void TRefDiagramView::WndProc(TMessage& m) {
    if (ContextMenu(Handle(), m, onContextMenu)) {
        m.Result = 0;
        return;
    }
    switch (m.Msg) {
        case WM_HSCROLL:
        case WM_VSCROLL: {
            const int bar = m.Msg == WM_HSCROLL ? SB_HORZ : SB_VERT;
            // SIF_ALL also fetches nTrackPos, the full 32-bit thumb position; the message itself
            // carries only 16 bits of it.
            SCROLLINFO si{sizeof(si), SIF_ALL};
            ::GetScrollInfo(Handle(), bar, &si);
            int pos = si.nPos;
            switch (LOWORD(m.WParam)) {
                case SB_LINEUP:
                    pos -= 20;
                    break;
                case SB_LINEDOWN:
                    pos += 20;
                    break;
                case SB_PAGEUP:
                    pos -= int(si.nPage);
                    break;
                case SB_PAGEDOWN:
                    pos += int(si.nPage);
                    break;
                case SB_THUMBTRACK:
                case SB_THUMBPOSITION:
                    pos = si.nTrackPos;
                    break;
                case SB_TOP:
                    pos = 0;
                    break;
                case SB_BOTTOM:
                    // Beyond the last valid position on purpose; ScrollTo cuts it back.
                    pos = si.nMax;
                    break;
                default:
                    break;
            }
            ScrollTo(bar, pos);
            m.Result = 0;
            return;
        }
        case WM_MOUSEWHEEL: {
            // One notch (120) is 3 lines, so 60 pixels. Turning the wheel away from the user gives
            // a positive number and so a smaller offset. With Shift held the picture moves
            // sideways.
            const int lines = GET_WHEEL_DELTA_WPARAM(m.WParam) / WHEEL_DELTA * 3;
            if (GET_KEYSTATE_WPARAM(m.WParam) & MK_SHIFT)
                ScrollTo(SB_HORZ, scrollX - lines * 20);
            else
                ScrollTo(SB_VERT, scrollY - lines * 20);
            m.Result = 0;
            return;
        }
        case WM_SIZE:
            TCustomControl::WndProc(m);
            UpdateScrollBars();
            return;
        case WM_LBUTTONDOWN: {
            ::SetFocus(Handle());
            // Fold marks are looked up in picture coordinates, so this works at every zoom and
            // scroll position. The box number is the index that ToggleDiagramFold expects.
            const int box = FoldMarkAt(picture, PicturePoint(POINT{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)}));
            if (box >= 0 && onFold) onFold(box);
            m.Result = 0;
            return;
        }
        default:
            break;
    }
    TCustomControl::WndProc(m);
}

QV_IMPLEMENT_CLASS(TRefResultTree);
void TRefResultTree::DefineProps(TClassBuilder<TRefResultTree>&) {}

void TRefResultTree::WndProc(TMessage& m) {
    // Taken before the tree's own handling, so the menu opens for the tree as a whole, by mouse
    // and by keyboard.
    if (ContextMenu(Handle(), m, onContextMenu)) {
        m.Result = 0;
        return;
    }
    TTreeView::WndProc(m);
}

// ---- the window

QV_IMPLEMENT_CLASS(TfmObjReferences);
void TfmObjReferences::DefineProps(TClassBuilder<TfmObjReferences>&) {}

TfmObjReferences::TfmObjReferences(TComponent* owner) : TBaseForm(owner) {
    SetName(L"fmObjReferences");
    SetPosition(poScreenCenter);
    HandleNeeded();
    SetClientWidth(kW);
    SetClientHeight(kH);
    pc = NewControl<TPageControl>(this, this, L"pc", kMargin, kMargin, kW - 2 * kMargin, kH - 60);
    // Creates a page and adds it to pc. The order of the four calls below fixes the page indexes:
    // 0 Objects, 1 Objects Tree, 2 Diagram, 3 Deployment Script. UpdateState, Next and Back
    // compare with these numbers.
    auto sheet = [&](TTabSheet*& ts, const wchar_t* name, const wchar_t* caption) {
        ts = new TTabSheet(this);
        ts->SetName(name);
        ts->SetPageControl(pc);
        ts->SetCaption(caption);
    };
    sheet(tsObjects, L"tsObjects", L"Objects");
    sheet(tsTree, L"tsTree", L"Objects Tree");
    sheet(tsDiagram, L"tsDiagram", L"Diagram");
    sheet(tsDeploy, L"tsDeploy", L"Deployment Script");
    // The sizes given here and for the other controls on the pages are placeholders; Layout sets
    // the real ones.
    fmSelObjs = NewControl<TfrmDBTree>(this, tsObjects, L"fmSelObjs", 4, 30, 100, 100);
    NewControl<TLabel>(this, tsObjects, L"lblDirection", 6, 8, 40, 17, L"Show:");
    cbDirection = NewControl<TComboBox>(this, tsObjects, L"cbDirection", 48, 4, 220, 21);
    cbDirection->SetStyle(csDropDownList);
    cbDirection->Items()->Add(L"What they reference");
    cbDirection->Items()->Add(L"What references them");
    // Item 0 is the forward direction and item 1 the reverse; Next tests for index 1.
    cbDirection->SetItemIndex(0);
    resTree = NewControl<TRefResultTree>(this, tsTree, L"resTree", 4, 4, 100, 100);
    resTree->SetImages(DbTreeImageList());
    pnlDDL = NewControl<TPanel>(this, tsTree, L"pnlDDL", 110, 4, 100, 100);
    pnlDDL->FBevelOuter = bvNone;
    pnlDDL->FShowCaption = false;
    lblDetails = NewControl<TLabel>(this, pnlDDL, L"lblDetails", 4, 4, 300, 17, L"Select an object for details.");
    DDLView = NewControl<TRichEdit>(this, pnlDDL, L"DDLView", 0, 0, 100, 100);
    DDLView->FReadOnly = true;
    DDLView->FScrollBars = TMemo::ssBoth;
    DDLView->FWordWrap = false;
    // The view covers lblDetails when visible. Hiding it uncovers the label, which then shows the
    // hint or the error.
    DDLView->SetVisible(false);
    Diagram = NewControl<TRefDiagramView>(this, tsDiagram, L"Diagram", 0, 0, 100, 100);
    mnuDiagram = new TPopupMenu(this);
    {
        auto item = [&](TMenuItem* parent, const std::wstring& caption, std::function<void()> run) {
            auto* mi = new TMenuItem(mnuDiagram);
            mi->FCaption = caption;
            if (run) mi->OnClick = [run](TObject*) { run(); };
            parent->Add(mi);
            return mi;
        };
        TMenuItem* zoom = item(mnuDiagram->Items(), L"Zoom", nullptr);
        // 0 stands for fitting; the items below pass a real factor, 75 giving 0.75.
        item(zoom, L"Fit to Screen", [this] { SetDiagramZoom(0); });
        for (int z : {200, 100, 75, 50, 25})
            item(zoom, std::to_wstring(z) + L" %", [this, z] { SetDiagramZoom(z / 100.0); });
        miDiagCollapse = item(mnuDiagram->Items(), L"Collapse to", nullptr);
        item(mnuDiagram->Items(), L"Full Expand", [this] { FullExpandDiagram(); });
        item(mnuDiagram->Items(), L"Copy to Clipboard", [this] {
            if (!CopyDiagram()) ShowError(L"The clipboard cannot be opened.", true);
        });
        item(mnuDiagram->Items(), L"Export to File...", [this] {
            TSaveDialog d(nullptr);
            d.FFilter =
                L"Acrobat Reader Files (*.pdf)|*.pdf|Metafile Image (*.emf)|*.emf|Bitmap Image (*.bmp)|*.bmp|"
                L"PNG Image (*.png)|*.png|JPEG Image (*.jpg)|*.jpg|GIF Image (*.gif)|*.gif";
            d.FDefaultExt = L"emf";
            d.FOptions = TOpenOptions{ofHideReadOnly, ofEnableSizing, ofOverwritePrompt};
            std::wstring error;
            if (d.Execute() && !ExportDiagram(d.FFileName, error)) ShowError(error, true);
        });
    }
    mnuDiagram->OnPopup = [this](TObject*) {
        // "Collapse to" gets one level a column of the diagram after the first.
        while (miDiagCollapse->Count() > 0) {
            TMenuItem* old = miDiagCollapse->Items(0);
            miDiagCollapse->Remove(old);
            delete old;
        }
        for (int k = 1; k <= diagMaxLevel; ++k) {
            auto* mi = new TMenuItem(mnuDiagram);
            mi->FCaption = L"Level " + std::to_wstring(k);
            mi->OnClick = [this, k](TObject*) { CollapseDiagramToLevel(k); };
            miDiagCollapse->Add(mi);
        }
        miDiagCollapse->FEnabled = diagMaxLevel > 0;
    };
    Diagram->onContextMenu = [this](POINT pt) { mnuDiagram->Popup(pt.x, pt.y, Handle()); };
    Diagram->onFold = [this](int box) { ToggleDiagramFold(box); };
    mnuTree = new TPopupMenu(this);
    mnuTree->OnPopup = [this](TObject*) {
        // "Collapse to" gets one level a depth the scan reached.
        TMenuItem* to = mnuTree->Items()->Items(0);
        while (to->Count() > 0) {
            TMenuItem* old = to->Items(0);
            to->Remove(old);
            delete old;
        }
        // Starts at 0, unlike the diagram's menu: level 0 closes the top nodes as well.
        for (int k = 0; k <= scan.treeMaxLevel; ++k) {
            auto* mi = new TMenuItem(mnuTree);
            mi->FCaption = L"Level " + std::to_wstring(k);
            mi->OnClick = [this, k](TObject*) { CollapseTreeToLevel(k); };
            to->Add(mi);
        }
    };
    {
        auto* to = new TMenuItem(mnuTree);
        to->FCaption = L"Collapse to";
        mnuTree->Items()->Add(to);
        auto* full = new TMenuItem(mnuTree);
        full->FCaption = L"Full Expand";
        full->OnClick = [this](TObject*) { FullExpandTree(); };
        mnuTree->Items()->Add(full);
    }
    resTree->onContextMenu = [this](POINT pt) { mnuTree->Popup(pt.x, pt.y, Handle()); };
    // The script in a syntax memo, each object's part a region of its own that folds to its name.
    RegisterSynMemoClasses();
    // A plain window, not a component: Layout moves it with SetWindowPos, and it goes away with
    // the page that is its parent. Its window class has to be registered first.
    memoDeploy = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"TqvSyntaxMemo", L"",
                                   WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE, 0, 0,
                                   100, 100, tsDeploy->Handle(), nullptr, nullptr, nullptr);
    if (!memoDeploy) throw std::runtime_error("the deployment script's editor could not be created");
    SharedRes().InitEditor(memoDeploy);
    SetMemoGutter(memoDeploy, true);
    pnlProgress = NewControl<TPanel>(this, this, L"pnlProgress", kMargin, kH - 40, 300, 28);
    pnlProgress->FBevelOuter = bvNone;
    pnlProgress->FShowCaption = false;
    lblProgress = NewControl<TLabel>(this, pnlProgress, L"lblProgress", 0, 6, 150, 17);
    pbProgress = NewControl<TProgressBar>(this, pnlProgress, L"pbProgress", 150, 6, 150, 16);
    pnlProgress->SetVisible(false);
    btnBack = NewControl<TButton>(this, this, L"btnBack", 0, 0, kButtonW, kButtonH, L"< Back");
    btnNext = NewControl<TButton>(this, this, L"btnNext", 0, 0, kButtonW, kButtonH, L"Next >");
    btnDeploy = NewControl<TButton>(this, this, L"btnDeploy", 0, 0, kButtonW + 30, kButtonH, L"Deployment Script...");
    btnCancel = NewControl<TButton>(this, this, L"btnCancel", 0, 0, kButtonW, kButtonH, L"Cancel");
    btnClose = NewControl<TButton>(this, this, L"btnClose", 0, 0, kButtonW, kButtonH, L"Close");
    btnNext->SetDefault(true);

    // The scan knows no controls and reports through these functions. It runs on this thread, so
    // the window stays alive only because the scan calls processMessages.
    scan.ui.progressText = [this](const std::wstring& t) { lblProgress->SetCaption(t); };
    scan.ui.progressPos = [this](int p) { pbProgress->SetPosition(p); };
    scan.ui.progressVisible = [this](bool v) { pnlProgress->SetVisible(v); };
    scan.ui.cancelEnabled = [this](bool v) { btnCancel->SetEnabled(v); };
    scan.ui.processMessages = [] {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    };
    scan.ui.showError = [](const std::wstring& t, bool box) { ShowError(t, box); };
    scan.ui.addResult = [this](TObjData& o) { AddResult(o); };

    btnNext->OnClick = [this](TObject*) { Next(); };
    btnBack->OnClick = [this](TObject*) { Back(); };
    // Cancel only changes the state. The running work notices it after its next processMessages
    // and ends by itself.
    btnCancel->OnClick = [this](TObject*) { scan.scanState = TObjRefScan::ssIdle; };
    btnClose->OnClick = [this](TObject*) { Close(); };
    btnDeploy->OnClick = [this](TObject*) { BuildDeploymentScript(); };
    // Changed ticks make the finished scan out of date. Leaving ssDone makes the next Next scan
    // again, while with unchanged ticks and direction it just returns to the earlier result.
    fmSelObjs->tree->OnChange = [this](TObject*) {
        scan.scanState = TObjRefScan::ssIdle;
        UpdateState();
    };
    cbDirection->OnSelect = [this](TObject*) {
        scan.scanState = TObjRefScan::ssIdle;
        UpdateState();
    };
    resTree->OnChange = [this](TObject*) { ShowDetails(); };
    pc->OnChange = [this](TObject*) {
        // The diagram is laid out when its page is opened, not after each scan.
        if (pc->ActivePage() == tsDiagram) BuildDiagram();
        UpdateState();
    };
    OnResize = [this](TObject*) { Layout(); };
    // From now on the window gets WM_APP_TOOLNOTIFY, see WndProc. It is taken off the list on
    // close, and again in the destructor for a window that goes without being closed.
    OnShow = [this](TObject*) { AddNotifyWnd(Handle()); };
    OnClose = [this](TObject*, TCloseAction& a) {
        RemoveNotifyWnd(Handle());
        CloseForm(a);
    };
    InitForm(&gObjRefs, L"References", bfSaveState);
    pc->SetActivePage(tsObjects);
    Layout();
    UpdateState();
}

TfmObjReferences::~TfmObjReferences() {
    if (HandleAllocated()) RemoveNotifyWnd(Handle());
    if (gObjRefs == this) gObjRefs = nullptr;
}

void TfmObjReferences::Layout() {
    const int w = ClientWidth(), h = ClientHeight();
    pc->SetBounds(kMargin, kMargin, std::max(0, w - 2 * kMargin), std::max(0, h - 52));
    const RECT d = pc->DisplayRect();
    const int pw = std::max(0, int(d.right - d.left)), ph = std::max(0, int(d.bottom - d.top));
    fmSelObjs->SetBounds(4, 30, std::max(0, pw - 8), std::max(0, ph - 34));
    // The tree gets two fifths of the page but at least 120: 280 of a page 700 wide. The details
    // take the rest, after a gap of 4.
    const int treeW = std::max(120, pw * 2 / 5);
    resTree->SetBounds(0, 0, treeW, ph);
    pnlDDL->SetBounds(treeW + 4, 0, std::max(0, pw - treeW - 4), ph);
    DDLView->SetBounds(0, 0, std::max(0, pw - treeW - 4), ph);
    Diagram->SetBounds(0, 0, pw, ph);
    ::SetWindowPos(memoDeploy, nullptr, 0, 0, pw, ph, SWP_NOZORDER | SWP_NOACTIVATE);
    // Buttons from the right: Close, Cancel, Deployment Script..., Next, Back.
    int x = w - kMargin;
    const int y = h - kMargin - kButtonH;
    // x moves left by the button's width and a gap of 6. For a width of 760 the buttons land at
    // 656, 554, 422, 320 and 218, which leaves x at 212.
    for (TButton* b : {btnClose, btnCancel, btnDeploy, btnNext, btnBack}) {
        const int bw = b == btnDeploy ? kButtonW + 30 : kButtonW;
        x -= bw;
        b->SetBounds(x, y, bw, kButtonH);
        x -= 6;
    }
    // The progress panel gets what is left of the buttons, 204 in that case; label and bar share
    // it half and half.
    const int pw2 = std::max(0, x - kMargin);
    pnlProgress->SetBounds(kMargin, y, pw2, kButtonH);
    lblProgress->SetBounds(0, 5, std::max(0, pw2 / 2 - 6), 17);
    pbProgress->SetBounds(pw2 / 2, 4, std::max(0, pw2 / 2), 16);
    if (Diagram->HandleAllocated()) ::InvalidateRect(Diagram->Handle(), nullptr, FALSE);
}

// Called once, after refByBody has been set: an empty one locks the direction box here.
void TfmObjReferences::InitReferences(TAssistManager* manager, HWND target, const std::wstring& objectName) {
    am = manager;
    trm = target;
    scan.am = am;
    FConnInfo = am ? am->GetConnInfo(true, nullptr) : L"";
    TqvDbTreeView* tree = fmSelObjs->tree;
    tree->SetCheckBoxes(true);
    tree->Init(nullptr, am, dtkDBObjects);
    TObjSet kinds = 0;
    // Collects the bits of the kinds from otTable to otTrigger, so it depends on the order of
    // TObjType. The mask then keeps only the kinds that the tree can show.
    for (int k = otTable; k <= otTrigger; ++k) kinds |= ObjBit(TObjType(k));
    fmSelObjs->SetObjTypes(kinds & kDbTreeObjectKinds);
    if (!objectName.empty()) tree->SelectObjects(objectName, true);
    if (refByBody.empty()) cbDirection->SetEnabled(false);
    UpdateState();
}

TBaseForm::TToolInfo TfmObjReferences::GetToolInfo() {
    TToolInfo t;
    t.cmd = cmdShowReferences;
    t.connInfo = FConnInfo;
    return t;
}

void TfmObjReferences::WndProc(TMessage& m) {
    // The window closes when the target it was opened for (WParam 1) or its completion manager
    // (WParam 3) is the one named in the message. The tests for null keep an empty LParam from
    // matching an unset member. WM_CLOSE is posted, so that closing does not happen inside the
    // sender's notification.
    if (m.Msg == WM_APP_TOOLNOTIFY && ((m.WParam == 1 && reinterpret_cast<HWND>(m.LParam) == trm && trm) ||
                                       (m.WParam == 3 && reinterpret_cast<TAssistManager*>(m.LParam) == am && am))) {
        ::PostMessageW(Handle(), WM_CLOSE, 0, 0);
        m.Result = 0;
        return;
    }
    TBaseForm::WndProc(m);
}

void TfmObjReferences::CollapseTreeToLevel(int level) {
    // Children first: a collapsed parent keeps what its children were set to.
    std::function<void(TTreeNode*, int)> set = [&](TTreeNode* n, int depth) {
        for (int i = 0; i < n->Count(); ++i) set(n->Item(i), depth + 1);
        // Top nodes have depth 1. At level 1 they are open and their children closed; at level 0
        // everything is closed. Expand(false) opens just this node, where FullExpandTree passes
        // true for the whole branch.
        if (depth <= level)
            n->Expand(false);
        else
            n->Collapse();
    };
    for (int i = 0; i < resTree->TopCount(); ++i) set(resTree->TopItem(i), 1);
}

void TfmObjReferences::FullExpandTree() {
    for (int i = 0; i < resTree->TopCount(); ++i) resTree->TopItem(i)->Expand(true);
}

void TfmObjReferences::SetDiagramZoom(double zoom) {
    // Zero or less means fit, and leaves the last chosen factor in zoom untouched.
    Diagram->fit = zoom <= 0;
    if (zoom > 0) Diagram->zoom = zoom;
    Diagram->UpdateScrollBars();
}

void TfmObjReferences::CollapseDiagramToLevel(int level) {
    // Replaces the whole set, so folds made by hand are lost.
    diagFolded = RefDiagramFoldedTo(RootNodes(), level);
    BuildDiagram();
}

void TfmObjReferences::FullExpandDiagram() {
    diagFolded.clear();
    BuildDiagram();
}

void TfmObjReferences::ToggleDiagramFold(int box) {
    // The index belongs to the diagram built last. Next empties diagNodes while the old picture
    // can still be there, so a late number has to be refused.
    if (box < 0 || size_t(box) >= diagNodes.size()) return;
    const TRefNode* n = diagNodes[size_t(box)];
    // erase returns 0 when the node was not folded, and only then is it added: one call toggles.
    if (!diagFolded.erase(n)) diagFolded.insert(n);
    BuildDiagram();
}

// The pointers do not own the nodes and are good only until roots is cleared.
std::vector<const TRefNode*> TfmObjReferences::RootNodes() const {
    std::vector<const TRefNode*> rs;
    for (const auto& r : roots) rs.push_back(r.get());
    return rs;
}

bool TfmObjReferences::CopyDiagram() { return CopyDiagramToClipboard(Diagram->picture, Handle()); }

bool TfmObjReferences::ExportDiagram(const std::wstring& path, std::wstring& error) {
    return SaveDiagramFile(Diagram->picture, path, error);
}

// Sets each button from the active page and the scan's state. It keeps no state of its own, so it
// has to be called after each change of either.
void TfmObjReferences::UpdateState() {
    const int p = pc->ActivePageIndex();
    const bool done = scan.scanState == TObjRefScan::ssDone;
    const bool busy = scan.scanState == TObjRefScan::ssScanning || scan.scanState == TObjRefScan::ssBuilding;
    bool ticked = false;
    // The tree is asked only on the first page, the one place where the ticks matter.
    if (p == 0 && am) ticked = !fmSelObjs->tree->GetSelectedObjects(false).empty();
    btnNext->SetEnabled(p == 0 && ticked && !busy);
    btnCancel->SetEnabled(busy);
    // On the tree page Back waits for the work to end, the later pages allow it at once, and the
    // first page has nothing to go back to.
    btnBack->SetEnabled(p == 1 ? !busy : p >= 2);
    btnDeploy->SetEnabled((p == 1 || p == 2) && done);
    SetCaption(std::wstring(L"References - Step ") + (p == 0 ? L"1" : L"2") + L" of 2");
}

std::vector<TRefStart> TfmObjReferences::TickedObjects() {
    std::vector<TRefStart> out;
    for (const TDbTreePick& pick : fmSelObjs->tree->DbModel().GetPickedObjects(false)) {
        const std::wstring& name = pick.name;
        TRefStart s{name, pick.obj};
        // A pick can come with a name but no object. The name is then looked up in the cache.
        if (am && !s.obj) {
            std::wstring rest = name;
            // The parts are cut from the right, and the declarators run in this order:
            // "db.sch.tbl" gives tbl, then sch, then db. With only "sch.tbl" db stays empty and
            // gets no prefix below.
            const std::wstring obj = CutLastName(rest), sch = CutLastName(rest), db = CutLastName(rest);
            const TDbType k = am->dbm ? am->dbm->dbType : dbOracle;
            const std::wstring q =
                (db.empty() ? L"" : DelimName(db, k) + L".") + DelimName(sch, k) + L"." + DelimName(obj, k);
            TAssistData ad;
            // When the lookup fails the entry is still passed on, with a null object and its name.
            if (am->InitAssistData(ad) && am->FindObject(q, ad, 0, 2)) s.obj = ad.pobj[3];
        }
        out.push_back(s);
    }
    return out;
}

void TfmObjReferences::Next() {
    if (pc->ActivePageIndex() != 0) return;
    // The page is switched before the scan, so the user sees each result as AddResult puts it into
    // the tree.
    pc->SetActivePage(tsTree);
    if (scan.scanState != TObjRefScan::ssDone) {
        // Reverse needs the template as well as the choice, otherwise the forward query is used.
        const bool reverse = cbDirection->ItemIndex() == 1 && !refByBody.empty();
        scan.templateName = reverse ? kReferencedByTemplate : kReferencesTemplate;
        scan.templateBody = reverse ? refByBody : refBody;
        // The tree's nodes, diagFolded and diagNodes hold raw pointers into roots, so they are
        // emptied before it. Clearing roots first would leave them pointing at freed nodes.
        resTree->Clear();
        diagFolded.clear(); // its nodes go with the roots
        diagNodes.clear();
        roots.clear();
        DDLView->SetVisible(false);
        lblDetails->SetCaption(L"Select an object for details.");
        diagMaxLevel = 0;
        UpdateState();
        // Messages are pumped in here, so Cancel and other handlers can run and change scanState
        // before the call returns.
        scan.ScanReferences(TickedObjects());
        // Display names depend on the sameness computed at the end: the texts follow it.
        std::function<void(TTreeNode*, TRefNode&)> retext = [&](TTreeNode* t, TRefNode& n) {
            resTree->SetNodeText(t, NodeText(scan, n));
            for (size_t i = 0; i < n.kids.size() && int(i) < t->Count(); ++i) retext(t->Item(int(i)), *n.kids[i]);
        };
        for (size_t i = 0; i < roots.size() && int(i) < resTree->TopCount(); ++i)
            retext(resTree->TopItem(int(i)), *roots[i]);
        if (resTree->HandleAllocated()) ::InvalidateRect(resTree->Handle(), nullptr, TRUE);
        // A scan that was cancelled or failed takes the user back to the first page.
        if (scan.scanState != TObjRefScan::ssDone) pc->SetActivePage(tsObjects);
    }
    UpdateState();
}

void TfmObjReferences::Back() {
    const int p = pc->ActivePageIndex();
    pc->SetActivePage(p >= 2 ? tsTree : tsObjects);
    UpdateState();
}

void TfmObjReferences::AddTreeNode(TTreeNode* parent, TRefNode& node) {
    TTreeNode* t = resTree->AddChild(parent, NodeText(scan, node));
    // ShowDetails reads the node back from here. The pointer is not owned and must not outlive
    // roots.
    t->Data = &node;
    t->Bold = !parent;
    resTree->SetNodeImage(t, DbTreeKindImage(node.obj->ObjType), NodeOverlay(node));
    for (auto& k : node.kids) AddTreeNode(t, *k);
    // Opened only after its children were added, since a node without children has nothing to
    // open.
    t->Expand(false);
}

void TfmObjReferences::AddResult(TObjData& obj) {
    // roots owns the nodes through smart pointers, so the addresses stored in the tree stay good
    // when the vector grows.
    roots.push_back(BuildRefTree(obj));
    AddTreeNode(nullptr, *roots.back());
}

void TfmObjReferences::ShowDetails() {
    TTreeNode* sel = resTree->Selected();
    marks.clear();
    if (!sel || !sel->Data) {
        DDLView->SetVisible(false);
        lblDetails->SetCaption(L"Select an object for details.");
        return;
    }
    auto* node = static_cast<TRefNode*>(sel->Data);
    // For a node below another the parent's DDL is shown, as that is the text searched for the
    // name of the node. A top node shows its own DDL, with all its references marked.
    TObjData* shown = node->parent ? node->parent->obj : node->obj;
    if (!shown->LoadDDL(am)) {
        DDLView->SetVisible(false);
        lblDetails->SetCaption(shown->GetDDLError());
        return;
    }
    const TDbType k = am && am->dbm ? am->dbm->dbType : dbPostgre;
    // The rich edit counts a line end as one character: the marks are found in that text.
    std::wstring text = shown->DDL;
    // Without this each line before a mark would shift it by one: in "a", line end, "b" the b is
    // at 3 in the original text but at 2 in the control.
    ReplaceAllStr(text, L"\r\n", L"\r");
    DDLView->SetText(text);
    DDLView->SetVisible(true);
    ddlText = text;
    if (node->parent) {
        marks = MarkReferences(text, *node->obj, k);
    } else if (node->obj->Items) {
        // Items can be null; the text is then shown without marks.
        for (const TObjRef& r : *node->obj->Items)
            for (const TRefMark& m : MarkReferences(text, *r.obj, k)) marks.push_back(m);
    }
    if (!DDLView->HandleAllocated()) return;
    HWND ed = DDLView->Handle();
    CHARFORMAT2W cf{};
    cf.cbSize = sizeof(cf);
    cf.dwMask = CFM_BACKCOLOR;
    // First the whole text goes back to the automatic background, so no mark of an earlier
    // selection stays.
    cf.dwEffects = CFE_AUTOBACKCOLOR;
    ::SendMessageW(ed, EM_SETSEL, 0, -1);
    ::SendMessageW(ed, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
    // The automatic flag has to be cleared, or the rich edit would ignore crBackColor.
    cf.dwEffects = 0;
    cf.crBackColor = RGB(255, 235, 130);
    for (const TRefMark& m : marks) {
        ::SendMessageW(ed, EM_SETSEL, WPARAM(m.pos), LPARAM(m.pos + m.len));
        ::SendMessageW(ed, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
    }
    ::SendMessageW(ed, EM_SETSEL, 0, 0);
}

void TfmObjReferences::BuildDiagram() {
    // One box per tree node that is not a cycle's end; a cycle's end becomes a link back to the
    // box of its object on the path, which the layout draws as an arc. Nothing is shown below a
    // folded link point.
    const std::vector<const TRefNode*> rs = RootNodes();
    // Computed from the full trees without regard to folds, so the menu offers the deeper levels
    // even while they are hidden.
    diagMaxLevel = RefDiagramMaxLevel(rs);
    // Boxes are as wide as their text plus 40. The text must be made with the same arguments as
    // the one painted below, or it would not fit its box.
    const TRefDiagramGraph g =
        RefDiagramGraph(rs, diagFolded, [&](const TRefNode& n) { return TextWidth(NodeText(scan, n, true)) + 40; });
    const TLayoutResult lay = LayOut(g.boxes, g.links);
    // Kept in the order of the boxes, so that a clicked box number leads back to its node.
    diagNodes = g.nodes;
    TDiagramPicture& p = Diagram->picture;
    p = {};
    // g.boxes, g.nodes, g.folds and lay.boxes all use the same index. Boxes of depth 1, the
    // starting objects, are flagged.
    for (size_t i = 0; i < g.boxes.size(); ++i) {
        const TRefNode& n = *g.nodes[i];
        const TKindLook look = KindLook(n.obj->ObjType);
        p.boxes.push_back(
            {lay.boxes[i], NodeText(scan, n, true), look.badge, look.fill, look.pen, n.depth == 1, g.folds[i]});
    }
    p.links = lay.routes;
    p.width = lay.width;
    p.height = lay.height;
    Diagram->UpdateScrollBars();
    if (Diagram->HandleAllocated()) ::InvalidateRect(Diagram->Handle(), nullptr, FALSE);
}

void TfmObjReferences::BuildDeploymentScript() {
    pc->SetActivePage(tsDeploy);
    std::vector<const TRefNode*> rs;
    for (const auto& r : roots) rs.push_back(r.get());
    const std::vector<TObjData*> order = DeploymentOrder(rs);
    const int was = scan.scanState;
    // Marks the window as busy, which enables Cancel; the callback below watches for this value to
    // change.
    scan.scanState = TObjRefScan::ssBuilding;
    pnlProgress->SetVisible(true);
    UpdateState();
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    wchar_t date[64] = {}, time[64] = {};
    ::GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &now, nullptr, date, 64);
    ::GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &now, nullptr, time, 64);
    const std::wstring header = DeploymentHeader(L"9.2.0", std::wstring(date) + L" " + time);
    std::vector<TDeployPiece> pieces;
    const std::wstring script = DeploymentScript(
        order, header,
        [&](TObjData& o, size_t done) {
            lblProgress->SetCaption(L"Loading DDL: " + o.GetFullName());
            // 3 of 12 objects give 25. The max avoids dividing by zero for an empty list.
            pbProgress->SetPosition(int(done * 100 / std::max<size_t>(1, order.size())));
            // Pumped before the state is tested, so that a click on Cancel already waiting stops
            // the work before the next object is loaded.
            scan.ui.processMessages();
            if (scan.scanState != TObjRefScan::ssBuilding) return false;
            o.LoadDDL(am);
            return true;
        },
        &pieces);
    ShowDeploymentScript(script, pieces);
    // Cancelling the script leaves ssIdle behind, but the scan's result is still good. The state
    // therefore ends as ssDone, otherwise Next would scan everything again.
    scan.scanState = was == TObjRefScan::ssDone ? TObjRefScan::ssDone : was;
    if (scan.scanState == TObjRefScan::ssBuilding || scan.scanState == TObjRefScan::ssIdle)
        scan.scanState = TObjRefScan::ssDone;
    pnlProgress->SetVisible(false);
    UpdateState();
}

void TfmObjReferences::ShowDeploymentScript(const std::wstring& script, const std::vector<TDeployPiece>& pieces) {
    // The SQL's own blocks do not fold here: the regions are the objects' parts.
    TSqlDialect dialect{};
    if (am && am->dbm && SqlDialectFor(am->dbm->dbType, dialect)) SetMemoSqlLexer(memoDeploy, dialect);
    ::SendMessageW(memoDeploy, SCI_SETPROPERTY, WPARAM("fold"), LPARAM("0"));
    ::SetWindowTextW(memoDeploy, script.c_str());
    const int lines = int(::SendMessageW(memoDeploy, SCI_GETLINECOUNT, 0, 0));
    // All lines start on the base level, so no fold of an earlier script is left; the loop below
    // raises only the lines of the pieces.
    for (int l = 0; l < lines; ++l) ::SendMessageW(memoDeploy, SCI_SETFOLDLEVEL, WPARAM(l), SC_FOLDLEVELBASE);
    ::SendMessageW(memoDeploy, SCI_FOLDDISPLAYTEXTSETSTYLE, SC_FOLDDISPLAYTEXT_BOXED, 0);
    for (size_t i = 0; i < pieces.size(); ++i) {
        const TDeployPiece& p = pieces[i];
        const int last = std::min(p.lastLine, i + 1 < pieces.size() ? pieces[i + 1].firstLine - 1 : p.lastLine);
        // A piece of one line has nothing to fold, and one that starts after the text is skipped.
        if (p.firstLine >= lines || last <= p.firstLine) continue;
        ::SendMessageW(memoDeploy, SCI_SETFOLDLEVEL, WPARAM(p.firstLine), SC_FOLDLEVELBASE | SC_FOLDLEVELHEADERFLAG);
        for (int l = p.firstLine + 1; l <= std::min(last, lines - 1); ++l)
            ::SendMessageW(memoDeploy, SCI_SETFOLDLEVEL, WPARAM(l), SC_FOLDLEVELBASE + 1);
        // The name shown while the region is folded: set by folding once, then opened again.
        const std::string name = EncodeUtf8(p.name);
        ::SendMessageW(memoDeploy, SCI_TOGGLEFOLDSHOWTEXT, WPARAM(p.firstLine), LPARAM(name.c_str()));
        ::SendMessageW(memoDeploy, SCI_TOGGLEFOLD, WPARAM(p.firstLine), 0);
    }
}

std::wstring TfmObjReferences::DeploymentText() const {
    const int n = ::GetWindowTextLengthW(memoDeploy);
    std::wstring s(size_t(n) + 1, L'\0');
    // Cut to the number of characters really copied, as the length asked for before may be larger.
    s.resize(size_t(::GetWindowTextW(memoDeploy, s.data(), n + 1)));
    return s;
}

TfmObjReferences* OpenObjReferences() { return static_cast<TfmObjReferences*>(gObjRefs); }

TfmObjReferences* ShowObjReferences(TAssistManager* am, HWND target, const std::wstring& objectName,
                                    TrfRulesPref* rules) {
    // An open window comes forward as it is: its connection, ticks and results stay, and the
    // arguments of this call are not used.
    if (auto* f = OpenObjReferences()) {
        f->Show();
        ::SetForegroundWindow(f->Handle());
        return f;
    }
    if (!am || !am->dbm) return nullptr;
    // Without rules from the caller, those of the connection's database kind are taken from the
    // preferences.
    if (!rules && am->pref && am->pref->root)
        rules = static_cast<TPrefsRoot*>(am->pref->root)->FindRefact(am->pref->dbType);
    const uint32_t vsn = am->dbm->ServerVsn;
    TrfRulePref* refs = rules ? rules->FindTemplate(kReferencesTemplate, vsn) : nullptr;
    // Checked before the form is made: without the forward query the window could not scan. A body
    // of blanks counts as missing.
    if (!refs || TrimStr(refs->body).empty()) {
        ShowWarning(L"Refactoring query \"(references)\" is not defined.");
        return nullptr;
    }
    auto* f = new TfmObjReferences(nullptr);
    f->refBody = refs->body;
    // The reverse query is optional. It has to be set before InitReferences, which decides by it
    // whether the direction can be chosen.
    if (TrfRulePref* by = rules->FindTemplate(kReferencedByTemplate, vsn)) f->refByBody = by->body;
    f->InitReferences(am, target, objectName);
    f->Show();
    return f;
}

} // namespace qv
