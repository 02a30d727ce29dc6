// The task-list pane's window side: its controls, the tree over the store, the timers that
// reload and blink, the go-to of an opened item, and the requests to the scanner program.
#include "aids/tasklist/win/TaskListPan.h"

#include <commctrl.h>
#include <shellapi.h>

#include "aids/tasklist/TaskFiles.h"
#include "assist/list/ObjTypeBitmaps.h"
#include "aids/tasklist/win/TaskChannel.h"
#include "aids/tasklist/win/TaskListOptForm.h"
#include "aids/tasklist/win/TaskListScanner.h"
#include "foundation/Errors.h"
#include "foundation/Global.h"
#include "foundation/LogUnit.h"
#include "foundation/TextRules.h"
#include "foundation/win/MySysUtilsWin.h"
#include "ui/PanSplit.h"
#include "ui/win/DockPan.h"
#include "ui/vtv/win/VirtualTreeView.h"

namespace qv {

namespace {

// Shows the task store as a tree in a pane beside an editor and sends commands to a separate
// scanner program. Setup builds the controls, loads the store, starts a polling timer and
// registers the window with the scanner; from then on each poll reloads the tree when the store
// file or the filter has changed. Tree nodes hold indexes into list_, so list and nodes are
// replaced together. Opening an item opens its file or object first, then a second timer waits
// until an attached editor has the focus and posts the position to it. The window unregisters when
// it is destroyed.
constexpr int kHeaderHeight = 21;
constexpr UINT kTimerGoto = 1, kTimerPoll = 2;
constexpr TColor clrBlink = 0xE0B070; // the lit Update button's fill
// The go-to timer ticks every 100 ms, so 600 tries last about 60 seconds.
constexpr int kMaxGotoTries = 600;

// What a tree node stands for: an object of the list, and one of its items (-1: the object).
struct TNodeRef {
    // Both are indexes into list_ and lose their meaning when FillTree replaces it, which is why
    // their users check the range first.
    int obj = -1, item = -1;
};

// A null node, or one whose Data has not been set by OnInitNode yet, gives -1 for both indexes;
// the pointer form of any_cast returns null there instead of throwing.
TNodeRef RefOf(PVirtualNode n) {
    const auto* r = n ? std::any_cast<TNodeRef>(&n->Data) : nullptr;
    return r ? *r : TNodeRef{};
}

// When the file is missing or cannot be queried this gives false and leaves t as it was.
bool StoreFileTime(const std::wstring& file, FILETIME& t) {
    WIN32_FILE_ATTRIBUTE_DATA a;
    if (!::GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &a)) return false;
    t = a.ftLastWriteTime;
    return true;
}

// The pictures of the tree, drawn: a page for a file, a cylinder for a database object, a
// ticked box for a task, a blue flag with the bookmark's digit.
void DrawTaskImage(HDC dc, const RECT& r, int image) {
    // Centres a 16-pixel picture in the row: with top 100 and bottom 120, y is 102.
    const int x = r.left, y = r.top + (r.bottom - r.top - 16) / 2;
    // The stock DC pen and brush take their colours from the device context, so no GDI object is
    // created here and none has to be deleted; just the former selections are put back at the end.
    HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(DC_PEN));
    HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(DC_BRUSH));
    if (image == tiFile) {
        ::SetDCPenColor(dc, RGB(0x50, 0x60, 0x80));
        ::SetDCBrushColor(dc, RGB(0xFF, 0xFF, 0xFF));
        ::Rectangle(dc, x + 3, y + 1, x + 13, y + 15);
        for (int l = 0; l < 4; ++l) {
            ::MoveToEx(dc, x + 5, y + 4 + l * 3, nullptr);
            ::LineTo(dc, x + 11, y + 4 + l * 3);
        }
    } else if (image == tiItem) {
        ::SetDCPenColor(dc, RGB(0x30, 0x80, 0x30));
        ::SetDCBrushColor(dc, RGB(0xE8, 0xF6, 0xE8));
        ::Rectangle(dc, x + 2, y + 2, x + 14, y + 14);
        ::MoveToEx(dc, x + 4, y + 8, nullptr);
        ::LineTo(dc, x + 7, y + 11);
        ::LineTo(dc, x + 12, y + 4);
    } else if (image >= tiDbFirst) {
        // The object kind's picture of the shared object-type table (image e + 7 is entry e).
        if (const TPixmap* pm = ObjTypePicture(image - 7)) {
            const TColor clear = pm->TransparentColor();
            // Larger pictures are cut at 16 by 16 so they cannot spill into the text. Pixels of
            // the clear colour are left out only if the picture is marked transparent.
            for (int j = 0; j < std::min(pm->height, 16); ++j)
                for (int i = 0; i < std::min(pm->width, 16); ++i)
                    if (const TColor c = pm->Pixel(i, j); !pm->transparent || c != clear)
                        ::SetPixelV(dc, x + i, y + j, COLORREF(c & 0xFFFFFF));
        }
    } else {
        ::SetDCPenColor(dc, RGB(0x20, 0x50, 0xB0));
        ::SetDCBrushColor(dc, RGB(0x40, 0x80, 0xE0));
        ::Rectangle(dc, x + 2, y + 1, x + 14, y + 15);
        // The digit is the distance from tiBm0, so tiBm0 + 3 shows "3". Other images that reach
        // this branch get the plain flag.
        if (image >= tiBm0 && image < tiBm) {
            const wchar_t digit = wchar_t(L'0' + image - tiBm0);
            ::SetBkMode(dc, TRANSPARENT);
            const COLORREF old = ::SetTextColor(dc, RGB(0xFF, 0xFF, 0xFF));
            RECT d{x + 2, y + 1, x + 14, y + 15};
            ::DrawTextW(dc, &digit, 1, &d, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            ::SetTextColor(dc, old);
        }
    }
    ::SelectObject(dc, oldPen);
    ::SelectObject(dc, oldBrush);
}

// The tree, held in the pane's window (a window of the pane layer, not a form).
class TTaskTree : public TVirtualStringTree {
public:
    using TVirtualStringTree::TVirtualStringTree;
    // FParentWindow has to be set before HandleNeeded, so that the tree's window is created inside
    // the pane's.
    void PlaceIn(HWND parent, int x, int y, int w, int h) {
        FParentWindow = parent;
        SetBounds(x, y, w, h);
        HandleNeeded();
        Show();
    }
};

std::wstring StoreDir(const TTaskListHost& h) { return h.storeDir.empty() ? TaskDir() : h.storeDir; }

// The header row: the filter fills what the buttons at the right leave.
class TTaskHeader : public TPNGroup {
public:
    using TPNGroup::TPNGroup;
    // Works from the last kid to the first, packing the buttons from the right edge, so the order
    // of the AddKid calls in Setup puts the pin rightmost. With a panel 302 wide and left at 1,
    // right starts at 301; two buttons of 20 land at 281 and 261, and the filter gets 261 - 1 - 2
    // = 258.
    void AdjustRect() override {
        Width = std::max(0, pan->PanelWidth() - 2);
        Height = kHeaderHeight - 2;
        int right = left + Width;
        TPanNode* fill = nullptr;
        for (int i = KidCount() - 1; i >= 0; --i) {
            TPanNode* k = Kid(i);
            if (dynamic_cast<TFilterPanNode*>(k)) {
                fill = k;
                continue;
            }
            // Each button must settle its own size first, because its Width is used to place it.
            k->AdjustRect();
            right -= k->Width;
            k->Move(right, top);
        }
        if (fill) {
            fill->AdjustRect();
            fill->Move(left, top);
            fill->Width = std::max(0, right - left - 2);
            fill->Height = Height;
        }
    }
};

// The pin button: lit while the pane is pinned.
class TPinButton : public TPNSimple {
public:
    using TPNSimple::TPNSimple;
    void _Paint(TPaintData& pd) override {
        TPNSimple::_Paint(pd);
        if (!pan->isPinned()) return;
        TPaintCanvas& cv = pan->Canvas();
        // Grey at the top and left with white at the bottom and right makes the button look
        // pressed in.
        cv.penColor = 0x808080;
        cv.Line(left, top, Right() - 1, top);
        cv.Line(left, top, left, Bottom() - 1);
        cv.penColor = 0xFFFFFF;
        cv.Line(left, Bottom() - 1, Right(), Bottom() - 1);
        cv.Line(Right() - 1, top, Right() - 1, Bottom());
    }
};

} // namespace

void TbtnRefresh::_Paint(TPaintData& pd) {
    if (!anym) {
        TPNSimple::_Paint(pd);
        return;
    }
    // Lit: the hovered look on the blink colour, framed.
    const bool over = is_mOver;
    // The panel colour belongs to the whole pane and is borrowed for one call; unless it is
    // restored, whatever is painted next would use the blink colour.
    const TColor pnl = pan->pnlColor;
    pan->pnlColor = clrBlink;
    is_mOver = false;
    TPNSimple::_Paint(pd);
    is_mOver = over;
    pan->pnlColor = pnl;
    TPaintCanvas& cv = pan->Canvas();
    cv.penColor = 0x905010;
    cv.Polyline({{left, top}, {Right() - 1, top}, {Right() - 1, Bottom() - 1}, {left, Bottom() - 1}, {left, top}});
}

// True means that a scanner window was found, not that the command was carried out: a refused or
// timed-out send is merely traced. Without start, a missing scanner gives false at once.
bool SendToTaskListScanner(intptr_t command, intptr_t argument, bool start, HWND sender, const std::wstring& program,
                           DWORD waitMs) {
    auto once = [&] {
        HWND w = ::FindWindowW(kScannerClass, kScannerTitle);
        if (!w) return false;
        if (!SendScannerRequest(w, sender, command, argument, 3000))
            Trace(L"qvScan does not respond (wPar = " + std::to_wstring(command) + L", lPar = " +
                  std::to_wstring(argument));
        return true;
    };
    if (once()) return true;
    // An empty program name stands for qvscan.exe in the application's own folder.
    const std::wstring exe = program.empty() ? GetAppDir() + L"qvscan.exe" : program;
    if (!start || !TaskFileExists(exe)) return false;
    // ShellExecuteW reports success with a value above 32; smaller values are error codes.
    if (reinterpret_cast<INT_PTR>(::ShellExecuteW(nullptr, nullptr, exe.c_str(), nullptr, nullptr, SW_SHOWNORMAL)) <=
        32) {
        ShowLastError(L"The task list scanner \"" + exe + L"\" cannot be started", false);
        return false;
    }
    // The unsigned difference of two tick counts stays right even when the counter wraps to zero
    // in between.
    const DWORD begin = ::GetTickCount();
    bool found = false;
    // A freshly started program needs a moment for its window and its key.
    while (!(found = once()) && ::GetTickCount() - begin < waitMs) ::Sleep(50);
    return found;
}

// WM_DESTROY clears srv_init after unregistering, so the command sent here covers a pane object
// deleted while its window still exists.
TTaskListPan::~TTaskListPan() {
    if (Window()) {
        if (srv_init) SendToTaskListScanner(2, intptr_t(Window()), false, Window(), host_.scannerProgram);
        ::RemovePropW(Window(), kTaskListPanProp);
    }
    nOver = nSelect = nullptr;
    mdown.node = nullptr;
}

// Takes effect once: it does nothing without a window or when the tree is already there. The
// window property is set before the registration at the end, because the scanner registers only
// windows that carry it.
void TTaskListPan::Setup(TTaskListHost host) {
    if (tree_ || !Window()) return;
    host_ = std::move(host);
    HWND w = Window();
    ::SetPropW(w, kTaskListPanProp, HANDLE(1));
    HINSTANCE inst = HINSTANCE(::GetWindowLongPtrW(w, GWLP_HINSTANCE));
    pnlColor = frmColor = clWhite;
    InitObjTypeBitmaps(clWhite);
    hintsOn = true;
    // The header in the pane's fixed group: the filter, the Update button and the pin.
    grUp = scroll->AddKid<TTaskHeader>(pnRow, PNData(nullptr));
    grUp->canScroll = false;
    grUp->Move(1, 1);
    fltNode = grUp->AddKid<TFilterPanNode>(0, PNData(nullptr));
    fltNode->canScroll = false;
    // No force is needed here: FillTree sees that the filter differs from prevFilter and reloads.
    fltNode->OnChange = [this](TFilterPanNode*) { FillTree(); };
    btnRefresh = grUp->AddKid<TbtnRefresh>(hbRefresh, PNData(nullptr));
    btnRefresh->hint = L"Update";
    btnRefresh->canSelect = false;
    btnPin_ = grUp->AddKid<TPinButton>(hbPin, PNData(nullptr));
    btnPin_->hint = L"Pin/Unpin";
    btnPin_->canSelect = false;

    // Created without WS_VISIBLE; the bar stays hidden until ShowStatus has a text for it.
    status_ = ::CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD, 0, 0, 0, 0, w, nullptr, inst, nullptr);
    ::SendMessageW(status_, SB_SIMPLE, TRUE, 0);
    ::SendMessageW(status_, WM_SETFONT, WPARAM(::GetStockObject(DEFAULT_GUI_FONT)), TRUE);

    auto tree = std::make_unique<TTaskTree>(nullptr);
    // The reference keeps the derived type for PlaceIn after ownership has moved to tree_.
    TTaskTree& t = *tree;
    tree_ = std::move(tree);
    t.FImageWidth = 18;
    t.AddColumn(L"Description", 500);
    t.AddColumn(L"Line", 50, true);
    t.AddColumn(L"Time", 150); // wide enough for a date and a time with seconds in the short formats
    TVirtualTree& m = t.Model();
    // A root node takes its own index as the object's; a child copies obj from its parent, so the
    // parent must have been initialised first.
    m.OnInitNode = [this](TVirtualTree&, PVirtualNode node, TNodeInit& init) {
        if (!node->Parent()) {
            node->Data = TNodeRef{int(node->Index()), -1};
            init.hasChildren = node->Index() < list_.size() && !list_[node->Index()].items.empty();
            init.expanded = true;
        } else {
            node->Data = TNodeRef{RefOf(node->Parent()).obj, int(node->Index())};
        }
    };
    m.OnInitChildren = [this](TVirtualTree&, PVirtualNode node, unsigned& count) {
        const TNodeRef r = RefOf(node);
        // Item nodes have no children, and an index outside list_ counts as zero.
        count =
            r.item < 0 && r.obj >= 0 && size_t(r.obj) < list_.size() ? unsigned(list_[size_t(r.obj)].items.size()) : 0;
    };
    m.OnGetText = [this](TVirtualTree& mm, PVirtualNode node, int col) {
        // A node may be asked for its text before it was initialised, and its Data is set only by
        // OnInitNode.
        mm.InitNode(node);
        const TNodeRef r = RefOf(node);
        if (r.obj < 0 || size_t(r.obj) >= list_.size()) return std::wstring();
        const TtlObject& o = list_[size_t(r.obj)];
        if (r.item < 0) return TaskNodeText(o, col);
        return size_t(r.item) < o.items.size() ? TaskItemText(o.items[size_t(r.item)], col) : std::wstring();
    };
    t.OnDrawImage = [this](TVirtualStringTree& tv, HDC dc, PVirtualNode node, const RECT& r) {
        tv.Model().InitNode(node);
        const TNodeRef ref = RefOf(node);
        if (ref.obj < 0 || size_t(ref.obj) >= list_.size()) return;
        const TtlObject& o = list_[size_t(ref.obj)];
        if (ref.item < 0) {
            DrawTaskImage(dc, r, TaskNodeImage(o));
        } else if (size_t(ref.item) < o.items.size()) {
            DrawTaskImage(dc, r, TaskItemImage(o.items[size_t(ref.item)]));
        }
    };
    t.OnDblClick = [this](TObject*) { OpenTaskItem(); };
    t.OnContextPopup = [this](TVirtualStringTree&, int x, int y) { PopupAt(x, y); };
    t.PlaceIn(w, 0, kHeaderHeight, PanelWidth(), PanelHeight() - kHeaderHeight);
    Layout();
    // The stored tasks are loaded before the scanner is contacted, since starting that program can
    // hold this call up for a long time.
    FillTree(true);
    site->SetTimer(kTimerPoll, 500);
    // Command 1 registers this window and starts the scanner when none runs. The wait is up to 60
    // seconds for the default program and 15 for one named by the host. srv_init remembers the
    // result, so that only a registered pane unregisters later.
    srv_init = SendToTaskListScanner(1, intptr_t(w), true, w, host_.scannerProgram,
                                     host_.scannerProgram.empty() ? 60000 : 15000);
    if (!srv_init) ShowStatus(L"Task list scanner \"qvscan.exe\" not found.");
}

// The tree gets what the header and a visible status bar leave: a pane 400 high with a bar of 22
// gives 400 - 21 - 22 = 357. The status bar places itself on WM_SIZE, so it is measured after that
// message.
void TTaskListPan::Layout() {
    if (!tree_) return;
    int statusH = 0;
    if (StatusShown()) {
        ::SendMessageW(status_, WM_SIZE, 0, 0);
        RECT r;
        ::GetWindowRect(status_, &r);
        statusH = r.bottom - r.top;
    }
    const int w = PanelWidth(), h = PanelHeight();
    if (grUp) grUp->AdjustRect();
    if (tree_->HandleAllocated())
        ::SetWindowPos(tree_->Handle(), nullptr, 0, kHeaderHeight, w, std::max(0, h - kHeaderHeight - statusH),
                       SWP_NOZORDER | SWP_NOACTIVATE);
}

void TTaskListPan::OnResize() {
    TDockablePan::OnResize();
    Layout();
    Repaint();
}

void TTaskListPan::SetFilter(const std::wstring& text) {
    if (fltNode) fltNode->SetFilter(text); // its change reloads
    Repaint();
}

void TTaskListPan::MouseUp(TMouseData& md) {
    // Taken before the base handler runs, so the tests below do not depend on what it does to the
    // mouse state. It stays null when no press was recorded.
    TPanNode* over = mdown.flag ? nOver : nullptr;
    TDockablePan::MouseUp(md);
    if (over && over == btnRefresh) DoCmd(cmdTaskListUpdate);
    if (over && over == btnPin_) PopupOnClick(cmdTaskPin);
}

void TTaskListPan::PopupOnClick(int mId) {
    if (mId != cmdTaskPin) {
        DoCmd(mId);
        return;
    }
    // The pin is kept by the host, not by the pane; without setPinned a click changes nothing.
    if (host_.setPinned) host_.setPinned(!isPinned());
    Repaint();
}

std::wstring TTaskListPan::HintText() const {
    if (const auto* b = dynamic_cast<const TPNSimple*>(nOver)) return b->hint;
    return TDockablePan::HintText();
}

void TTaskListPan::FillTree(bool force) {
    if (!tree_) return;
    const std::wstring filter = fltNode ? fltNode->Filter() : std::wstring();
    const std::wstring file = StoreDir(host_) + kTaskStoreFile;
    // The time is read before the store is loaded. If the file is written during the load, the
    // remembered time is the older one and the next poll loads again.
    FILETIME ft{};
    const bool exists = StoreFileTime(file, ft);
    // A missing file leaves loaded_ false, so the load is tried on every poll until the file
    // exists.
    if (!force && loaded_ && exists && ::CompareFileTime(&ft, &fileTime_) == 0 && filter == prevFilter) return;
    std::vector<TtlObject> fresh;
    try {
        // Loaded into a separate list first, so an exception leaves list_, the nodes and the
        // remembered filter and time in step with each other.
        TTaskStore store(TTaskStore::tmRead, StoreDir(host_));
        fresh = LoadTaskTree(store, filter);
    } catch (const std::exception& e) {
        // The tree stays as it was; the next tick tries again.
        LogWrite(L"Tasks and Reminders: " + ExceptionText(e));
        return;
    }
    prevFilter = filter;
    fileTime_ = exists ? ft : FILETIME{};
    loaded_ = exists;
    TVirtualTree& m = tree_->Model();
    std::wstring topPath;
    std::vector<std::pair<std::wstring, bool>> expanded;
    // The view is remembered by object path, because indexes can shift between two loads. When the
    // top row is an item, its parent object stands for it.
    if (PVirtualNode top = m.NodeAtRow(m.TopRow())) {
        const TNodeRef r = RefOf(top->Parent() ? top->Parent() : top);
        if (r.obj >= 0 && size_t(r.obj) < list_.size()) topPath = list_[size_t(r.obj)].path;
    }
    for (unsigned i = 0; i < m.RootNodeCount(); ++i) {
        PVirtualNode n = m.Child(nullptr, i);
        if (m.IsInitialized(n) && i < list_.size()) expanded.emplace_back(list_[i].path, m.Expanded(n));
    }
    // The old nodes go before list_ is replaced, as their indexes refer to the old list.
    m.Clear();
    list_ = std::move(fresh);
    m.SetRootNodeCount(unsigned(list_.size()));
    std::int64_t topRow = 0;
    for (unsigned i = 0; i < list_.size(); ++i) {
        PVirtualNode n = m.Child(nullptr, i);
        // OnInitNode sets a node expanded, so just the formerly collapsed objects need handling
        // below and new ones show open.
        m.InitNode(n);
        for (const auto& [path, open] : expanded)
            if (EqualIdentText(path, list_[i].path) && !open) m.Collapse(n);
        // The row is final at this point: objects are handled in order, so everything above this
        // one has already been collapsed where needed.
        if (!topPath.empty() && EqualIdentText(topPath, list_[i].path)) topRow = std::max<std::int64_t>(0, m.RowOf(n));
    }
    m.SetTopRow(topRow);
    ::InvalidateRect(tree_->Handle(), nullptr, FALSE);
}

void TTaskListPan::ShowStatus(const std::wstring& text) {
    if (!status_) return;
    // Layout is needed only when the bar appears; a change of text leaves the sizes as they are.
    const bool was = StatusShown();
    statusText_ = text;
    ::SendMessageW(status_, SB_SETTEXTW, SB_SIMPLEID, LPARAM(text.c_str()));
    if (!was) {
        ::ShowWindow(status_, SW_SHOWNA);
        Layout();
        ::UpdateWindow(Window());
    }
}

// Gives an item only when exactly one node is selected and it is an item, not an object. The
// returned pointers lead into list_ and hold until FillTree next replaces it.
const TtlItem* TTaskListPan::SelectedItem(const TtlObject** owner) const {
    if (!tree_) return nullptr;
    const auto& sel = tree_->Model().SelectedNodes();
    if (sel.size() != 1) return nullptr;
    const TNodeRef r = RefOf(sel[0]);
    if (r.obj < 0 || size_t(r.obj) >= list_.size() || r.item < 0) return nullptr;
    const TtlObject& o = list_[size_t(r.obj)];
    if (size_t(r.item) >= o.items.size()) return nullptr;
    if (owner) *owner = &o;
    return &o.items[size_t(r.item)];
}

// Update and stop exclude each other: whichever fits the scanner's busy state is enabled.
TTaskListPan::TMenuState TTaskListPan::MenuState() const {
    const bool busy = IsScannerBusy();
    return {SelectedItem(nullptr) != nullptr, !busy, busy};
}

void TTaskListPan::OpenTaskItem() {
    const TtlObject* o = nullptr;
    const TtlItem* item = SelectedItem(&o);
    if (!item) return;
    // Type 0 is a file, opened by path; other types go through openObject, which reports success
    // with an empty text. If opening fails, no position is sent.
    if (o->oType == 0) {
        if (!host_.openFile || !host_.openFile(o->path)) return;
    } else {
        const std::wstring err = host_.openObject ? host_.openObject(*o) : L"Editor is not connected to database.";
        if (!err.empty()) {
            ShowError(err);
            return;
        }
    }
    GoToItem(*item);
}

void TTaskListPan::GoToItem(const TtlItem& item) {
    ::PostMessageW(Window(), WM_APP_GOTOTASK, WPARAM(item.line - 1), LPARAM(item.pos));
}

void TTaskListPan::OnTimer(std::uint32_t id) {
    if (id == kTimerGoto) {
        HWND f = ::GetFocus();
        // GetFocus sees just the calling thread's windows, so an editor in another thread is
        // looked up through the foreground window's thread.
        if (!f) {
            GUITHREADINFO gi{sizeof gi};
            if (::GetGUIThreadInfo(::GetWindowThreadProcessId(::GetForegroundWindow(), nullptr), &gi)) f = gi.hwndFocus;
        }
        if (f && host_.isAttachedEditor && host_.isAttachedEditor(f)) {
            site->KillTimer(kTimerGoto);
            gotoTarget_ = f;
            ::PostMessageW(f, WM_APP_GOTOTASK, WPARAM(scrollpos.y), LPARAM(scrollpos.x));
        } else if (++fndTrgTry > kMaxGotoTries) {
            // No editor took the focus in a minute: the position is dropped rather than posted
            // to whatever window of another program has the focus now.
            site->KillTimer(kTimerGoto);
        }
        return;
    }
    if (id == kTimerPoll) {
        FillTree();
        if (IsScannerBusy()) {
            // Flipping the flag on each 500 ms poll is what makes the Update button blink while
            // the scanner works.
            btnRefresh->anym = !btnRefresh->anym;
            Repaint();
        } else {
            // The scan may end on a lit tick, so the button is put out explicitly.
            if (btnRefresh->anym) {
                btnRefresh->anym = false;
                Repaint();
            }
            // An idle scanner's last status is hidden. If registration failed, the bar stays, so
            // that the message about the missing scanner remains readable.
            if (srv_init && StatusShown()) {
                ::ShowWindow(status_, SW_HIDE);
                Layout();
            }
        }
        return;
    }
    TDockablePan::OnTimer(id);
}

std::intptr_t TTaskListPan::OnMessage(std::uint32_t msg, std::uintptr_t wPar, std::intptr_t lPar, bool& handled) {
    switch (msg) {
        case WM_COPYDATA: {
            const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lPar);
            // Copied data of another kind is left to the base class.
            if (!cds || cds->dwData != WM_APP_TASKLISTSTATUS) break;
            handled = true;
            // cbData counts bytes: 10 bytes are 5 characters. The text is copied here because the
            // sender's buffer is valid only while the message is handled.
            const size_t n = cds->cbData / sizeof(wchar_t);
            std::wstring text(static_cast<const wchar_t*>(cds->lpData), n);
            // A sender may include the terminating zero in the length; it must not become part of
            // the text.
            if (!text.empty() && text.back() == 0) text.pop_back();
            ShowStatus(text);
            return TRUE;
        }
        case WM_DESTROY: {
            // The window goes before the pane object: unregister while the scanner can still
            // tell which window leaves.
            if (srv_init) SendToTaskListScanner(2, intptr_t(Window()), false, Window(), host_.scannerProgram);
            // Keeps the destructor from unregistering a second time.
            srv_init = false;
            ::RemovePropW(Window(), kTaskListPanProp);
            // A pinned pane stands for every editor's: closing it closes the others.
            static bool closing = false;
            // Destroying another pane re-enters this case in that pane; the static flag keeps it
            // from starting a loop of its own.
            if (!closing && isPinned()) {
                closing = true;
                // The search is repeated after each destroyed pane and leaves this one out, so it
                // ends when no other is found.
                while (TPan* other = FindPane(IsPaneOf<TTaskListPan>, nullptr, L"", nullptr,
                                              [this](TPan* p, void*) { return p != this; }))
                    DestroyPaneWindow(other);
                closing = false;
            }
            break;
        }
        case WM_APP_GOTOTASK:
            handled = true;
            scrollpos = {LONG(lPar), LONG(wPar)};
            // A new request replaces a pending one and gets the full number of tries again.
            fndTrgTry = 0;
            gotoTarget_ = nullptr;
            site->SetTimer(kTimerGoto, 100);
            return 0;
        default:
            break;
    }
    return TDockablePan::OnMessage(msg, wPar, lPar, handled);
}

void TTaskListPan::PopupAt(int x, int y) {
    const TMenuState st = MenuState();
    HMENU h = ::CreatePopupMenu();
    auto add = [&](int id, const wchar_t* text, bool enabled) {
        ::AppendMenuW(h, MF_STRING | (enabled ? 0 : MF_GRAYED), UINT_PTR(id), text);
    };
    add(cmdTaskOpen, L"Open", st.open);
    ::AppendMenuW(h, MF_SEPARATOR, 0, nullptr);
    add(cmdTaskListUpdate, L"Update", st.update);
    add(cmdTaskListStop, L"Stop Update", st.stop);
    ::AppendMenuW(h, MF_SEPARATOR, 0, nullptr);
    add(cmdTaskListClear, L"Clear", true);
    add(cmdTaskListRefresh, L"Refresh", true);
    ::AppendMenuW(h, MF_SEPARATOR, 0, nullptr);
    add(cmdTaskListOptions, L"Options", true);
    // With TPM_RETURNCMD the chosen id is returned instead of being sent as a message; 0 means the
    // menu was dismissed. The coordinates are screen coordinates.
    const int code =
        int(::TrackPopupMenu(h, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, x, y, 0, Window(), nullptr));
    ::DestroyMenu(h);
    if (code) DoCmd(code);
}

void TTaskListPan::DoCmd(int id) {
    if (id == cmdTaskOpen)
        OpenTaskItem();
    else if (id == cmdTaskPin)
        PopupOnClick(id);
    else
        TaskListDoCmd(id, Window(), host_);
}

// Translates menu ids into scanner commands and gives false for an id it does not know.
bool TaskListDoCmd(int id, HWND sender, const TTaskListHost& host) {
    const std::wstring& prog = host.scannerProgram;
    switch (id) {
        case cmdTaskListOptions:
            // The same command as Stop Update, but without starting a scanner just to stop it.
            SendToTaskListScanner(-2, 0, false, sender, prog);
            if (host.showOptions)
                host.showOptions();
            else
                ShowTaskListOptions(StoreDir(host), sender);
            return true;
        case cmdTaskListUpdate:
            // The argument holds the options dialog's change bits, 1 for files and 2 for database
            // objects, so 3 asks for both.
            SendToTaskListScanner(0, 3, true, sender, prog);
            return true;
        case cmdTaskListStop:
            SendToTaskListScanner(-2, 0, true, sender, prog);
            return true;
        case cmdTaskListClear:
            SendToTaskListScanner(3, 0, true, sender, prog);
            return true;
        case cmdTaskListRefresh:
            // The command that Clear sends, here with both scan bits set as for Update.
            SendToTaskListScanner(3, 3, true, sender, prog);
            return true;
        default:
            return false;
    }
}

TTaskListPan* GetTaskListPan(HWND editorWnd) {
    return dynamic_cast<TTaskListPan*>(FindPaneAt(IsPaneOf<TTaskListPan>, editorWnd, L""));
}

TTaskListPan* ShowTaskListPan(HWND editorWnd, TTaskListHost host) {
    // An existing pane is brought forward with the host it was set up with; the one passed in is
    // ignored.
    if (TTaskListPan* p = GetTaskListPan(editorWnd)) {
        p->Activate();
        return p;
    }
    try {
        // Static because the pane is given its address, which has to stay valid after this
        // function returns.
        static TBmpRsrc icon{2, false, L"bmpTabTaskList", nullptr, nullptr};
        auto* p =
            TDockablePan::CreateNew<TTaskListPan>(L"Tasks and Reminders", L"Tasks and Reminders",
                                                  RsrcBmpExists(icon) ? &icon : nullptr, editorWnd, 2, 0, dcEdBottom);
        p->Setup(std::move(host));
        return p;
    } catch (const std::exception& e) {
        LogWrite(L"Tasks and Reminders: " + ExceptionText(e));
        return nullptr;
    }
}

} // namespace qv
