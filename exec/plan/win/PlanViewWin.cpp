/*
 * Shows an execution plan as a tree inside a dockable pane. The view owns the plan data, and the
 * tree pulls nodes, texts, hints and colours from it through callbacks set in the constructor.
 * Loading replaces the data and then rebuilds the tree; header clicks and the popup menu both end
 * in PlanMenuClick. The highlighted column is kept outside the view, so marks and header images
 * are refreshed from it after a change. The pane owns the view, and the view points back to the
 * pane for its commands and editor window.
 */
#include "exec/plan/win/PlanViewWin.h"

#include <commctrl.h>

#include <set>

#include "db/TableData.h"
#include "exec/plan/PlanIcons.h"
#include "exec/plan/win/PlanImages.h"
#include "foundation/Errors.h"
#include "foundation/LogUnit.h"
#include "foundation/MyFileIO.h"
#include "foundation/SysSeams.h"
#include "ui/Docking.h"
#include "ui/PanMenu.h"
#include "ui/win/PanWnd.h"
#include "ui/synedit/win/SharedRes.h"
#include "ui/vcl/win/ImgList.h"

namespace qv {

namespace {

constexpr COLORREF kCream = RGB(0xFF, 0xFB, 0xF0);     // the view's background
constexpr COLORREF kMarkedRow = RGB(0xDF, 0xEF, 0xFF); // rows of the costliest nodes
constexpr int kHiliParent = 200;                       // "Highlight Costliest" (no action)

// The constructor adds a view and the destructor removes it, so a lookup by window never meets a
// deleted view.
std::set<TExplainPlanView*>& LiveViews() {
    static std::set<TExplainPlanView*> views;
    return views;
}

// A 32-bit top-down DIB of a picture, white as the mask colour for the header's image list.
HBITMAP PixmapBitmap(const TPixmap& p) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = p.width;
    // A negative height makes the rows run top-down, so pixel i of the picture is pixel i of the
    // bitmap.
    bi.bmiHeader.biHeight = -p.height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bmp = ::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bmp || !bits) return bmp;
    auto* px = static_cast<std::uint32_t*>(bits);
    for (int i = 0; i < p.width * p.height; ++i) {
        const TColor c = p.px[size_t(i)];
        // Swaps red and blue: TColor keeps red in the low byte, the bitmap keeps blue there. Pure
        // red 0x0000FF becomes 0xFF0000.
        px[i] = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    }
    return bmp;
}

} // namespace

std::function<void(HWND, const TPlanTextPane&)>& PlanTextViewer() {
    static std::function<void(HWND, const TPlanTextPane&)> viewer;
    return viewer;
}

TExplainPlanView* PlanViewOfWindow(HWND wnd) {
    if (!wnd) return nullptr;
    for (TExplainPlanView* v : LiveViews())
        if (v->HandleAllocated() && v->Handle() == wnd) return v;
    return nullptr;
}

TExplainPlanView::TExplainPlanView(TComponent* owner, TDbType dbType) : TMyVirtualStringTree(owner), data_(dbType) {
    LiveViews().insert(this);
    FColor = TColor(kCream);
    FDefaultNodeHeight = 25;
    RegisterPlanImages(SharedRes());
    FImageWidth = kPlanImageSize;
    FHintHideMs = 30000;
    Font()->SetName(L"Courier New");
    // Hidden columns are added too, with width 0, so that a tree column number stays the index
    // that CellText and Hint expect.
    for (const TPlanColumn& c : data_.Columns()) AddColumn(c.caption, c.visible ? c.width : 0, c.alignRight);
    TVirtualTree& m = Model();
    m.OnInitNode = [this](TVirtualTree&, PVirtualNode node, TNodeInit& init) {
        // A node without a parent is looked up in the plan's root, any other in its parent's
        // TepNode. The parent must therefore be initialised before its children.
        TepNode* parent = node->Parent() ? std::any_cast<TepNode*>(node->Parent()->Data) : &data_.Data();
        TepNode* n = parent ? parent->GetNodes(int(node->Index())) : nullptr;
        // The tree stores a plain pointer; the nodes themselves belong to data_.
        node->Data = n;
        init.hasChildren = n && n->Count() > 0;
        init.expanded = true;
    };
    m.OnInitChildren = [](TVirtualTree&, PVirtualNode node, unsigned& count) {
        TepNode* n = std::any_cast<TepNode*>(node->Data);
        count = n ? unsigned(n->Count()) : 0;
    };
    m.OnGetText = [this](TVirtualTree&, PVirtualNode node, int col) {
        TepNode* n = GetNode(node);
        return n ? data_.CellText(*n, col) : std::wstring();
    };
    OnGetHint = [this](TVirtualStringTree&, PVirtualNode node, int col) {
        TepNode* n = GetNode(node);
        return n ? data_.Hint(*n, col) : std::wstring();
    };
    OnBeforeItemErase = [this](TVirtualStringTree&, PVirtualNode node, COLORREF& color) {
        if (TepNode* n = GetNode(node); n && n->hiliFlags) color = kMarkedRow;
    };
    OnPaintText = [this](TVirtualStringTree&, PVirtualNode node, int col, TVTTextStyle& style) {
        TepNode* n = GetNode(node);
        if (!n || !n->hiliFlags) return;
        if (col == 0) style.bold = true;
        // hiliFlags doubles as a column number: with 3, the text in column 3 turns red while
        // column 0 turns bold.
        if (col == n->hiliFlags) style.color = RGB(0xFF, 0, 0);
    };
    OnDrawImage = [this](TVirtualStringTree&, HDC dc, PVirtualNode node, const RECT& r) {
        TepNode* n = GetNode(node);
        if (!n) return;
        ::ImageList_Draw(PlanImages(), PlanImageIndex(n->imageIndex), dc, r.left,
                         r.top + (r.bottom - r.top - kPlanImageSize) / 2, ILD_TRANSPARENT);
    };
    OnHeaderClick = [this](TVirtualStringTree&, int col) {
        // The column number is passed on as the menu tag, so a header click does the same as the
        // matching highlight item.
        if (col >= 2 && col <= 7) PlanMenuClick(col);
    };
    OnContextPopup = [this](TVirtualStringTree&, int x, int y) { ShowPopup(x, y); };
}

TExplainPlanView::~TExplainPlanView() {
    LiveViews().erase(this);
    if (hdrImages_) ::ImageList_Destroy(hdrImages_);
}

void TExplainPlanView::PlaceIn(HWND parent, int width, int height) {
    // The parent has to be set before HandleNeeded creates the child window.
    FParentWindow = parent;
    SetBounds(0, 0, width, height);
    HandleNeeded();
    Show();
}

TepNode* TExplainPlanView::GetNode(PVirtualNode node) {
    // No node stands for the plan's root.
    if (!node) return &data_.Data();
    // Nodes are filled in lazily; without this, Data could still be empty for a node that was
    // never shown.
    Model().InitNode(node);
    // The pointer form of any_cast gives null on a mismatch, where the value form would throw.
    const auto* p = std::any_cast<TepNode*>(&node->Data);
    return p ? *p : nullptr;
}

void TExplainPlanView::Rebuild() {
    TVirtualTree& m = Model();
    m.BeginUpdate();
    m.SetRootNodeCount(unsigned(data_.Data().Count()));
    m.FullExpand();
    m.EndUpdate();
    UpdateHltMenu();
    Invalidate();
}

void TExplainPlanView::LoadPlan(const std::wstring& txt, TTableData* td) {
    data_.LoadPlan(txt, td);
    Rebuild();
}

bool TExplainPlanView::LoadSavedPlan(const std::wstring& fileName, std::wstring& error) {
    std::wstring text;
    if (!LoadFileText(fileName, text)) {
        error = L"The file " + fileName + L" could not be read.";
        return false;
    }
    if (!data_.LoadExplan(text, error)) return false;
    Rebuild();
    return true;
}

void TExplainPlanView::UpdateHltMenu() {
    // The marker belongs to the header of a real window, so CreatePlanPane calls this again once
    // the window exists.
    if (!HandleAllocated()) return;
    if (!hdrImages_) {
        const TPixmap& marker = PlanHeaderMarker();
        hdrImages_ = ::ImageList_Create(marker.width, marker.height, ILC_COLOR24 | ILC_MASK, 1, 0);
        HBITMAP bmp = PixmapBitmap(marker);
        ::ImageList_AddMasked(hdrImages_, bmp, RGB(0xFF, 0xFF, 0xFF));
        ::DeleteObject(bmp);
        SetHeaderImages(hdrImages_);
    }
    // Image 0 is the marker and -1 is none, so at most one column carries it.
    for (int c = 2; c <= 7; ++c) SetColumnImage(c, PlanHiliColumn() == c ? 0 : -1);
}

void TExplainPlanView::PlanMenuClick(int tag) {
    // Tags 1 to 9 are column numbers; choosing the current one again switches the highlight off.
    if (tag >= 1 && tag <= 9) {
        TogglePlanHiliColumn(tag);
        data_.UpdateHili();
        UpdateHltMenu();
        Invalidate();
        return;
    }
    TVirtualTree& m = Model();
    if (tag >= 11 && tag <= 19) {
        m.BeginUpdate();
        for (PVirtualNode n = m.GetFirst(); n; n = m.GetNext(n)) {
            if (!m.HasChildren(n)) continue;
            // Levels count from 1 while Level() counts from 0. Tag 12 asks for level 2: statements
            // (0 + 1) open, their first operators (1 + 1) closed.
            if (ExpandedAtLevel(tag - 10, int(n->Level()) + 1))
                m.Expand(n);
            else
                m.Collapse(n);
        }
        m.EndUpdate();
    } else if (tag == pmExpandAll) {
        m.FullExpand();
    } else if (tag == pmCollapseAll) {
        m.FullCollapse();
    } else if (tag == pmShowXml || tag == pmShowText) {
        const TPlanTextPane p = data_.TextPane(tag);
        // A form that the plan does not offer comes back empty and is ignored, as Show Text is for
        // SQL Server.
        if (p.text.empty()) return;
        if (PlanTextViewer())
            PlanTextViewer()(pane ? pane->GetEditorWnd() : nullptr, p);
        else
            LogWrite(L"Execution plan: no plain-text pane for \"" + p.caption + L"\"");
        return;
    }
    Invalidate();
}

void TExplainPlanView::ShowPopup(int x, int y) {
    TPanMenu menu;
    for (const TPlanMenuItem& it : PlanMenuItems(data_.DbType())) {
        if (it.caption == L"-") {
            menu.AddSeparator();
            continue;
        }
        // An item with a submenu gets kHiliParent instead of its tag, which is filtered out after
        // tracking.
        TPanMenuItem* item = menu.AddItem(it.items.empty() ? uint32_t(it.tag) : kHiliParent, it.caption);
        for (const TPlanMenuItem& sub : it.items) {
            TPanMenuItem* s = menu.AddSubItem(item, uint32_t(sub.tag), sub.caption);
            if (s) s->checked = sub.tag == PlanHiliColumn();
        }
    }
    if (pane) pane->AddCustomCommands(menu, L"", true, false);
    HMENU h = BuildPanMenu(menu);
    // TPM_RETURNCMD hands back the chosen id instead of sending a command message; 0 means that
    // nothing was picked.
    const int code = int(TrackMenuWithPictures(h, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, x, y, Handle()));
    ::DestroyMenu(h);
    if (code <= 0 || code == kHiliParent) return;
    // The pane's own commands share this menu and get the code first; what they decline is a plan
    // command.
    if (pane && pane->RunCustomCommandItem(code)) return;
    PlanMenuClick(code);
}

TExplainPlanPan::~TExplainPlanPan() = default;

void TExplainPlanPan::SetView(std::unique_ptr<TExplainPlanView> view) {
    view_ = std::move(view);
    // Set before OnResize and before any menu can open, since the popup and the text pane reach
    // the editor through it.
    view_->pane = this;
    OnResize();
}

void TExplainPlanPan::OnResize() {
    TDockableDataPan::OnResize();
    // The pane can be resized before SetView has given it a view.
    if (view_ && view_->HandleAllocated())
        ::SetWindowPos(view_->Handle(), nullptr, 0, 0, PanelWidth(), PanelHeight(), SWP_NOZORDER | SWP_NOACTIVATE);
}

bool TExplainPlanPan::SaveData(const std::wstring& fileName, int format) {
    if (!view_) return false;
    std::wstring text;
    if (!view_->Plans().SaveText(format, SysSeams().moduleVersion(), text)) return false;
    return SaveFileBytes(fileName, PlanFileBytes(text));
}

TExplainPlanPan* CreatePlanPane(TDbType dbType, HWND editorWnd) {
    if (dbType == dbAccess) return nullptr;
    try {
        // Static because the pane is given its address.
        static TBmpRsrc icon{2, false, L"bmpTabExecPlan", nullptr, nullptr};
        auto* p = TDockablePan::CreateNew<TExplainPlanPan>(L"Execution Plan", L"Execution Plan Tree",
                                                           RsrcBmpExists(icon) ? &icon : nullptr, editorWnd, 1, 0, 51);
        auto view = std::make_unique<TExplainPlanView>(nullptr, dbType);
        view->PlaceIn(p->Window(), p->PanelWidth(), p->PanelHeight());
        p->SetView(std::move(view));
        // A highlight chosen in another view shows in the header at once, before any plan is
        // loaded.
        p->View()->UpdateHltMenu();
        return p;
    } catch (const std::exception& e) {
        // Callers see a failure as null, just as for Access; the reason goes to the log.
        LogWrite(L"Execution plan pane: " + ExceptionText(e));
        return nullptr;
    }
}

} // namespace qv
