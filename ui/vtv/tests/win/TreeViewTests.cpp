// The tree window under Wine: expand, check and select by mouse and keys, header sorting,
// painting only the rows in view, the in-place editor, dragging, and callbacks that clear the
// tree or throw while it paints.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "foundation/Errors.h"
#include "foundation/Global.h"
#include "foundation/win/Subclass.h"
#include "ui/vcl/win/CtrlSubclass.h"
#include "ui/vtv/win/VirtualTreeView.h"
#include "tools/pngshot/PngShot.h"

namespace qv {

namespace {

void Click(HWND wnd, int x, int y) {
    ::PostMessageW(wnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    ::PostMessageW(wnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    PumpQueued();
}

void Key(HWND wnd, WORD vk) {
    ::PostMessageW(wnd, WM_KEYDOWN, vk, 1);
    ::PostMessageW(wnd, WM_KEYUP, vk, 0xC0000001);
    PumpQueued();
}

const wchar_t* const kTop[] = {L"Tables", L"Views", L"Procedures"};

// A form with a tree of three folders, three children each, tri-state check boxes.
struct TTreeForm {
    std::unique_ptr<TForm> form{new TForm(nullptr)};
    TMyVirtualStringTree* tree;
    int texts = 0;
    TTreeForm() {
        form->SetBounds(100, 100, 420, 320);
        tree = new TMyVirtualStringTree(form.get());
        tree->SetParent(form.get());
        tree->SetAlign(alClient);
        tree->AddColumn(L"Name", 200);
        tree->AddColumn(L"Size", 100);
        TVirtualTree& m = tree->Model();
        // Texts live in the node's data: sorting renumbers the nodes.
        m.OnInitNode = [](TVirtualTree&, PVirtualNode n, TNodeInit& init) {
            init.hasChildren = n->Level() == 0;
            init.checkType = ctTriStateCheckBox;
            if (n->Level() == 0)
                n->Data = std::pair<std::wstring, std::wstring>(kTop[n->Index()], std::to_wstring(7 - n->Index()));
            else
                n->Data = std::pair<std::wstring, std::wstring>(
                    std::wstring(kTop[n->Parent()->Index()]).substr(0, 1) + std::to_wstring(n->Index()),
                    std::to_wstring(n->Index()));
        };
        m.OnInitChildren = [](TVirtualTree&, PVirtualNode n, unsigned& count) { count = n->Level() == 0 ? 3 : 0; };
        m.OnGetText = [this](TVirtualTree&, PVirtualNode n, int col) -> std::wstring {
            ++texts;
            const auto* d = std::any_cast<std::pair<std::wstring, std::wstring>>(&n->Data);
            return d ? (col == 0 ? d->first : d->second) : std::wstring();
        };
        m.SetRootNodeCount(3);
        form->Show();
        ::SetForegroundWindow(form->Handle());
        tree->SetFocus();
        PumpQueued();
        ::UpdateWindow(tree->Handle());
    }
    HWND wnd() { return tree->Handle(); }
    int RowY(int row) { return tree->HeaderHeight() + row * tree->FDefaultNodeHeight + tree->FDefaultNodeHeight / 2; }
    PVirtualNode Top(int i) { return tree->Model().Child(nullptr, static_cast<unsigned>(i)); }
};

TEST(TreeView, ExpandSelectAndKeys) {
    TTreeForm f;
    TVirtualTree& m = f.tree->Model();
    ASSERT_EQ(m.VisibleCount(), 3);
    // The button of the first row.
    Click(f.wnd(), f.tree->FIndent / 2, f.RowY(0));
    EXPECT_TRUE(m.Expanded(f.Top(0)));
    EXPECT_EQ(m.VisibleCount(), 6);
    const TVTHitInfo hit = f.tree->GetHitTestInfoAt(f.tree->FIndent * 2 + 20, f.RowY(1));
    EXPECT_EQ(hit.node, m.Child(f.Top(0), 0));
    EXPECT_EQ(hit.part, hpLabel);
    // A click on a label selects; Down moves; Left goes to the parent, then collapses it.
    Click(f.wnd(), f.tree->FIndent * 2 + 20, f.RowY(1));
    EXPECT_TRUE(m.Selected(m.Child(f.Top(0), 0)));
    Key(f.wnd(), VK_DOWN);
    EXPECT_EQ(f.tree->FocusedNode(), m.Child(f.Top(0), 1));
    EXPECT_TRUE(m.Selected(m.Child(f.Top(0), 1)));
    Key(f.wnd(), VK_LEFT);
    EXPECT_EQ(f.tree->FocusedNode(), f.Top(0));
    Key(f.wnd(), VK_LEFT);
    EXPECT_FALSE(m.Expanded(f.Top(0)));
    Key(f.wnd(), VK_ADD);
    EXPECT_TRUE(m.Expanded(f.Top(0)));

    // The selected row is painted in the highlight colour (sampled through PrintWindow).
    Click(f.wnd(), f.tree->FIndent + 20, f.RowY(0));
    RECT cr;
    ::GetClientRect(f.wnd(), &cr);
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, cr.right, cr.bottom);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ old = ::SelectObject(dc, bmp);
    ::SendMessageW(f.wnd(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    const COLORREF selected = ::GetPixel(dc, f.tree->FIndent + kTop[0][0] * 0 + 16 + 1, f.RowY(0) - 6);
    const COLORREF plain = ::GetPixel(dc, f.tree->FIndent + 16 + 1, f.RowY(1) - 6);
    ::SelectObject(dc, old);
    ::DeleteObject(bmp);
    ::DeleteDC(dc);
    EXPECT_EQ(selected, ::GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(plain, ::GetSysColor(COLOR_WINDOW));
}

TEST(TreeView, ChecksPropagateThroughClicksAndSpace) {
    TTreeForm f;
    TVirtualTree& m = f.tree->Model();
    const int checkX = f.tree->FIndent + 6;
    Click(f.wnd(), checkX, f.RowY(0));
    EXPECT_EQ(m.CheckState(f.Top(0)), csCheckedNormal);
    Click(f.wnd(), f.tree->FIndent / 2, f.RowY(0)); // expand: the children take the state
    ASSERT_TRUE(m.Expanded(f.Top(0)));
    EXPECT_EQ(m.CheckState(m.Child(f.Top(0), 2)), csCheckedNormal);
    // The second child's box (one level in): off, so the folder is mixed.
    Click(f.wnd(), 2 * f.tree->FIndent + 6, f.RowY(2));
    EXPECT_EQ(m.CheckState(m.Child(f.Top(0), 1)), csUncheckedNormal);
    EXPECT_EQ(m.CheckState(f.Top(0)), csMixedNormal);
    // Space on the focused child checks it again: the folder is whole again.
    Key(f.wnd(), VK_SPACE);
    EXPECT_EQ(m.CheckState(f.Top(0)), csCheckedNormal);
}

TEST(TreeView, HeaderClicksSortAndShowTheArrow) {
    TTreeForm f;
    TVirtualTree& m = f.tree->Model();
    HWND header = ::FindWindowExW(f.wnd(), nullptr, WC_HEADERW, nullptr);
    ASSERT_NE(header, nullptr);
    auto arrow = [&](int col) {
        HDITEMW it{};
        it.mask = HDI_FORMAT;
        ::SendMessageW(header, HDM_GETITEMW, col, reinterpret_cast<LPARAM>(&it));
        return it.fmt & (HDF_SORTUP | HDF_SORTDOWN);
    };
    auto tops = [&] {
        std::wstring s;
        for (int i = 0; i < 3; ++i) s += m.GetText(f.Top(i)) + L",";
        return s;
    };
    struct Step {
        int x;
        std::wstring order;
        int col, fmt;
    };
    const Step steps[] = {
        {50, L"Procedures,Tables,Views,", 0, HDF_SORTUP},
        {50, L"Views,Tables,Procedures,", 0, HDF_SORTDOWN},
        {250, L"Procedures,Views,Tables,", 1, HDF_SORTUP}, // sizes 5, 6, 7
    };
    for (const Step& s : steps) {
        ::SendMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(s.x, 8));
        ::SendMessageW(header, WM_LBUTTONUP, 0, MAKELPARAM(s.x, 8));
        PumpQueued();
        EXPECT_EQ(tops(), s.order);
        EXPECT_EQ(m.SortColumn(), s.col);
        EXPECT_EQ(arrow(s.col), s.fmt);
        EXPECT_EQ(arrow(1 - s.col), 0);
    }
}

TEST(TreeView, PaintsOnlyTheRowsInView) {
    TTreeForm f;
    TVirtualTree& m = f.tree->Model();
    m.OnInitNode = nullptr;
    m.OnGetText = [&f](TVirtualTree&, PVirtualNode n, int col) -> std::wstring {
        ++f.texts;
        return (col ? L"size " : L"node ") + std::to_wstring(n->Index());
    };
    m.SetRootNodeCount(100000);
    EXPECT_EQ(m.VisibleCount(), 100000);
    PumpQueued();
    ::UpdateWindow(f.wnd());
    f.texts = 0;
    ::InvalidateRect(f.wnd(), nullptr, FALSE);
    ::UpdateWindow(f.wnd());
    const int rows = f.tree->VisibleRowCapacity();
    ASSERT_GT(rows, 5);
    EXPECT_LE(f.tree->PaintedRows(), rows + 1);
    EXPECT_GE(f.tree->PaintedRows(), rows);
    EXPECT_LE(f.texts, (rows + 1) * 2);
    // Paging down scrolls the rows, not the painting.
    Key(f.wnd(), VK_NEXT);
    Key(f.wnd(), VK_NEXT);
    EXPECT_GT(m.TopRow(), 0);
    SCROLLINFO si{sizeof(si), SIF_ALL};
    ::GetScrollInfo(f.wnd(), SB_VERT, &si);
    EXPECT_EQ(si.nMax, 99999);
    EXPECT_EQ(si.nPos, m.TopRow());
    // Brought into view: at the nearer edge, or in the middle of the rows in view.
    f.tree->ScrollIntoView(f.Top(5000));
    EXPECT_EQ(m.TopRow(), 5000 - rows + 1);
    f.tree->ScrollIntoView(f.Top(600), true);
    EXPECT_EQ(m.TopRow(), 600 - (rows - 1) / 2);
    f.tree->ScrollIntoView(f.Top(2), true);
    EXPECT_EQ(m.TopRow(), 0);
}

TEST(TreeView, SurvivesClearAndAbortsInsideItsCallbacks) {
    TTreeForm f;
    TVirtualTree& m = f.tree->Model();
    Click(f.wnd(), f.tree->FIndent + 20, f.RowY(0));
    ASSERT_NE(f.tree->FocusedNode(), nullptr);
    // Clear() from the text callback, in the middle of a paint.
    bool cleared = false;
    auto text = m.OnGetText;
    m.OnGetText = [&](TVirtualTree& t, PVirtualNode n, int c) -> std::wstring {
        if (!cleared) {
            cleared = true;
            t.Clear();
        }
        return text(t, n, c);
    };
    ::InvalidateRect(f.wnd(), nullptr, FALSE);
    ::UpdateWindow(f.wnd());
    PumpQueued();
    EXPECT_TRUE(cleared);
    EXPECT_EQ(m.VisibleCount(), 0);
    EXPECT_EQ(f.tree->FocusedNode(), nullptr); // the freed node is not kept
    Key(f.wnd(), VK_DOWN);                     // keys on an empty tree do nothing

    // An abort from the init callback while painting stays inside the tree; the next paint
    // after the callback calms down shows the rows.
    int aborts = 0;
    m.OnGetText = text;
    m.OnInitNode = [&](TVirtualTree&, PVirtualNode n, TNodeInit& init) {
        if (aborts++ < 2) throw EAbort();
        init.hasChildren = true;
        n->Data = std::pair<std::wstring, std::wstring>(L"n" + std::to_wstring(n->Index()), L"");
    };
    m.SetRootNodeCount(3);
    for (int i = 0; i < 4; ++i) {
        ::InvalidateRect(f.wnd(), nullptr, FALSE);
        ::UpdateWindow(f.wnd());
        PumpQueued();
    }
    EXPECT_GE(aborts, 2);
    EXPECT_EQ(f.tree->PaintedRows(), 3);
    // A node removed while it is being dragged is not dropped.
    bool dropped = false;
    f.tree->OnDragDrop = [&](TVirtualStringTree&, PVirtualNode, PVirtualNode) { dropped = true; };
    ::PostMessageW(f.wnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(f.tree->FIndent + 20, f.RowY(0)));
    ::PostMessageW(f.wnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(f.tree->FIndent + 20, f.RowY(2)));
    PumpQueued();
    m.Clear();
    f.tree->Perform(WM_LBUTTONUP, 0, MAKELPARAM(f.tree->FIndent + 20, f.RowY(2)));
    EXPECT_FALSE(dropped);
}

TEST(TreeView, InPlaceEditAndDrag) {
    TTreeForm f;
    TVirtualTree& m = f.tree->Model();
    std::wstring got;
    f.tree->OnNewText = [&](TVirtualStringTree&, PVirtualNode n, int col, const std::wstring& t) {
        EXPECT_EQ(n, f.Top(1));
        EXPECT_EQ(col, 0);
        got = t;
    };
    Click(f.wnd(), f.tree->FIndent + 20, f.RowY(1));
    Key(f.wnd(), VK_F2);
    ASSERT_TRUE(f.tree->IsEditing());
    HWND edit = f.tree->EditorHandle();
    ::SetWindowTextW(edit, L"Renamed");
    Key(edit, VK_RETURN);
    EXPECT_FALSE(f.tree->IsEditing());
    EXPECT_EQ(got, L"Renamed");
    // Esc drops the text.
    got.clear();
    Key(f.wnd(), VK_F2);
    ASSERT_TRUE(f.tree->IsEditing());
    ::SetWindowTextW(f.tree->EditorHandle(), L"Dropped");
    Key(f.tree->EditorHandle(), VK_ESCAPE);
    EXPECT_FALSE(f.tree->IsEditing());
    EXPECT_TRUE(got.empty());
    EXPECT_TRUE(::IsWindow(f.form->Handle())); // Esc did not reach the form

    PVirtualNode from = nullptr, to = nullptr;
    f.tree->OnDragDrop = [&](TVirtualStringTree&, PVirtualNode s, PVirtualNode t) {
        from = s;
        to = t;
    };
    ::PostMessageW(f.wnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(f.tree->FIndent + 20, f.RowY(0)));
    ::PostMessageW(f.wnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(f.tree->FIndent + 22, f.RowY(1)));
    ::PostMessageW(f.wnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(f.tree->FIndent + 22, f.RowY(2)));
    ::PostMessageW(f.wnd(), WM_LBUTTONUP, 0, MAKELPARAM(f.tree->FIndent + 22, f.RowY(2)));
    PumpQueued();
    EXPECT_EQ(from, f.Top(0));
    EXPECT_EQ(to, f.Top(2));
    // A click without moving is no drag.
    from = to = nullptr;
    Click(f.wnd(), f.tree->FIndent + 20, f.RowY(1));
    EXPECT_EQ(from, nullptr);
    (void)m;
}

// An OLE drag with the mouse out of one tree onto a node of another: the whole selection goes
// (a press on one of its nodes keeps it), the drop lands on the node under the mouse in the
// mode its place in the row gives, and a node the target refuses gets no drop.
TEST(TreeView, AnOleDragCarriesTheSelectionOntoTheNodeUnderTheMouse) {
    ASSERT_TRUE(EnsureOle());
    TTreeForm src, dst;
    dst.form->SetBounds(560, 100, 420, 320);
    PumpQueued();
    std::size_t dragged = 0;
    src.tree->OnCreateDataObject = [&](TVirtualStringTree& t) -> IDataObject* {
        dragged = t.Model().SelectedNodes().size();
        return NewBlockDataObject(CF_HDROP, MakeFileDropBlock({L"C:\\w\\a.sql"}));
    };
    PVirtualNode over = nullptr, dropped = nullptr;
    TVTDropMode mode = dmNowhere;
    std::vector<std::wstring> files;
    dst.tree->AcceptOleDrops(true);
    dst.tree->OnOleDragOver = [&](TVirtualStringTree&, IDataObject*, PVirtualNode n, TVTDropMode, bool& accept) {
        over = n;
        accept = n && n != dst.Top(2); // "Procedures" takes nothing
    };
    dst.tree->OnOleDragDrop = [&](TVirtualStringTree&, IDataObject* data, PVirtualNode n, TVTDropMode m) {
        dropped = n;
        mode = m;
        DroppedFiles(data, files);
    };
    auto drag = [&](int toRow, int dy) {
        POINT from{src.tree->FIndent + 20, src.RowY(0)};
        ::ClientToScreen(src.wnd(), &from);
        POINT to{dst.tree->FIndent + 20, dst.RowY(toRow) + dy};
        ::ClientToScreen(dst.wnd(), &to);
        ASSERT_TRUE(MovePointerTo(from));
        ::mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
        PumpMessages(60);
        std::atomic<bool> done{false};
        std::thread mover([from, to, &done] {
            for (int i = 1; i <= 6; ++i) {
                ::Sleep(100);
                ::SetCursorPos(from.x + (to.x - from.x) * i / 6, from.y + (to.y - from.y) * i / 6);
            }
            ::Sleep(150);
            ::SetCursorPos(to.x + 1, to.y);
            ::Sleep(200);
            ::mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
            done.store(true);
        });
        // The drag's own loop runs inside the pump, from the press's first move to the release.
        EXPECT_TRUE(PumpUntil([&] { return done.load(); }, 10000));
        mover.join();
        PumpQueued();
    };
    // Two nodes selected; the press on the first keeps both.
    TVirtualTree& m = src.tree->Model();
    m.Select(src.Top(0), true);
    m.Select(src.Top(1), true);
    drag(1, 0);
    EXPECT_EQ(dragged, 2u);
    EXPECT_EQ(dropped, dst.Top(1));
    EXPECT_EQ(mode, dmOnNode);
    EXPECT_EQ(files, std::vector<std::wstring>{L"C:\\w\\a.sql"});
    EXPECT_EQ(dst.tree->DropTargetNode(), nullptr); // the mark goes with the drag

    // The upper edge of a row is above it; a refused node gets nothing.
    dropped = nullptr;
    drag(1, -src.tree->FDefaultNodeHeight / 2 + 1);
    EXPECT_EQ(dropped, dst.Top(1));
    EXPECT_EQ(mode, dmAbove);
    dropped = nullptr;
    drag(2, 0);
    EXPECT_EQ(over, dst.Top(2));
    EXPECT_EQ(dropped, nullptr);
}

// The editor keeps its editing keys when the host's loop translates none of them (the keys
// reach it as bare key-downs) and when it translates them (no key acts twice).
TEST(TreeView, TheInPlaceEditorKeepsItsEditingKeys) {
    TTreeForm f;
    Click(f.wnd(), f.tree->FIndent + 20, f.RowY(1));
    Key(f.wnd(), VK_F2);
    ASSERT_TRUE(f.tree->IsEditing());
    HWND edit = f.tree->EditorHandle();
    auto text = [edit] {
        wchar_t b[64] = {};
        ::GetWindowTextW(edit, b, 64);
        return std::wstring(b);
    };
    auto press = [edit](WORD vk, bool ctrl, bool shift, bool translated) {
        BYTE ks[256] = {};
        ks[VK_CONTROL] = ctrl ? 0x80 : 0;
        ks[VK_SHIFT] = shift ? 0x80 : 0;
        ::SetKeyboardState(ks);
        if (translated) {
            ::PostMessageW(edit, WM_KEYDOWN, vk, 1);
            PumpQueued(1);
        } else {
            ::SendMessageW(edit, WM_KEYDOWN, vk, 1);
        }
        BYTE none[256] = {};
        ::SetKeyboardState(none);
    };
    ::SetWindowTextW(edit, L"Orders");
    ::SendMessageW(edit, EM_SETSEL, 6, 6);
    press(VK_BACK, false, false, false);
    EXPECT_EQ(text(), L"Order");
    press('A', true, false, false);
    DWORD from = 0, to = 0;
    ::SendMessageW(edit, EM_GETSEL, WPARAM(&from), LPARAM(&to));
    EXPECT_EQ(from, 0u);
    EXPECT_EQ(to, 5u);
    press('C', true, false, false);
    press('X', true, false, false);
    EXPECT_EQ(text(), L"");
    press(VK_INSERT, false, true, false); // Shift+Ins pastes
    EXPECT_EQ(text(), L"Order");
    // Through a translating loop the control characters do the work, once.
    press('V', true, false, true);
    EXPECT_EQ(text(), L"OrderOrder");
    press(VK_BACK, false, false, true);
    EXPECT_EQ(text(), L"OrderOrde");
    press('A', true, false, true);
    ::SendMessageW(edit, EM_GETSEL, WPARAM(&from), LPARAM(&to));
    EXPECT_EQ(to - from, 9u);
    Key(edit, VK_ESCAPE);
}

// A real press and release at a client point of wnd (keys held meanwhile: Shift, Control).
void RealClick(HWND wnd, int x, int y, bool right = false, std::initializer_list<BYTE> keys = {}) {
    POINT p{x, y};
    ::ClientToScreen(wnd, &p);
    ASSERT_TRUE(MovePointerTo(p));
    for (BYTE k : keys) ::keybd_event(k, 0, 0, 0);
    ::mouse_event(right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    ::mouse_event(right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    PumpMessages(80);
    for (BYTE k : keys) ::keybd_event(k, 0, KEYEVENTF_KEYUP, 0);
    PumpQueued();
}

// Ctrl, Shift and right clicks by the real mouse, with the selection options off and on.
TEST(TreeView, ClickSelectionFollowsTheSiblingAndRightClickOptions) {
    struct TCase {
        TVTOptions options;
        std::size_t afterShift, afterCtrl; // selected nodes after the Shift click, the Ctrl click
        bool rightClickSelects;
    };
    const TCase cases[] = {
        {0, 6, 5, false},
        {toSiblingSelectConstraint | toRightClickSelect, 3, 3, true},
    };
    for (const TCase& c : cases) {
        TTreeForm f;
        TVirtualTree& m = f.tree->Model();
        f.tree->SetOptions(c.options);
        m.Expand(f.Top(0));
        m.Expand(f.Top(1)); // rows: Tables T0 T1 T2 Views V0 V1 V2 Procedures
        std::vector<PVirtualNode> atPopup;
        int popups = 0;
        f.tree->OnContextPopup = [&](TVirtualStringTree& t, int, int) {
            ++popups;
            atPopup = t.Model().SelectedNodes();
        };
        const int label = 2 * f.tree->FIndent + 40;
        RealClick(f.wnd(), label, f.RowY(1));
        RealClick(f.wnd(), label, f.RowY(6), false, {VK_SHIFT});
        EXPECT_EQ(m.SelectedNodes().size(), c.afterShift) << c.options;
        EXPECT_TRUE(m.Selected(m.Child(f.Top(0), 2)));
        RealClick(f.wnd(), label, f.RowY(5), false, {VK_CONTROL});
        EXPECT_EQ(m.SelectedNodes().size(), c.afterCtrl) << c.options;
        EXPECT_FALSE(m.Selected(m.Child(f.Top(1), 0)));
        if (c.options & toSiblingSelectConstraint)
            for (PVirtualNode n : m.SelectedNodes()) EXPECT_EQ(n->Parent(), f.Top(0));
        RealClick(f.wnd(), f.tree->FIndent + 40, f.RowY(8), true);
        ASSERT_EQ(popups, 1) << c.options;
        EXPECT_EQ(atPopup.size() == 1 && atPopup[0] == f.Top(2), c.rightClickSelects) << c.options;
        EXPECT_EQ(f.tree->FocusedNode() == f.Top(2), c.rightClickSelects);
    }
}

// Whole-row highlight, tree lines and the focus rectangle, sampled from what the tree paints.
TEST(TreeView, PaintingOptionsShowInThePixels) {
    struct TCase {
        TVTOptions options;
        bool wholeRow, lines, focusRect;
    };
    const TCase cases[] = {
        {0, false, false, true},
        {toFullRowSelect | toShowTreeLines | toHideFocusRect, true, true, false},
    };
    for (const TCase& c : cases) {
        TTreeForm f;
        f.tree->SetOptions(c.options);
        f.tree->Model().Expand(f.Top(0));
        Click(f.wnd(), f.tree->FIndent + 40, f.RowY(0)); // selects and focuses "Tables"
        ASSERT_EQ(::GetFocus(), f.wnd());
        TPrintedClient shot(f.wnd());
        const int h = f.tree->FDefaultNodeHeight, top0 = f.tree->HeaderHeight(), top2 = top0 + 2 * h;
        // The second column of the selected row, past its text.
        EXPECT_EQ(shot.Pixel(280, f.RowY(0)) == ::GetSysColor(COLOR_HIGHLIGHT), c.wholeRow) << c.options;
        EXPECT_EQ(shot.Pixel(280, f.RowY(1)), ::GetSysColor(COLOR_WINDOW));
        // A child's elbow at the middle of its parent's indent: dotted, one pixel of two.
        const int mid = f.tree->FIndent + f.tree->FIndent / 2;
        const bool dotted = shot.Pixel(mid, top2 + 4) == ::GetSysColor(COLOR_GRAYTEXT) ||
                            shot.Pixel(mid, top2 + 5) == ::GetSysColor(COLOR_GRAYTEXT);
        EXPECT_EQ(dotted, c.lines) << c.options;
        // The parent's own line at the first level runs on past its children (Views follows).
        EXPECT_EQ(shot.Pixel(f.tree->FIndent / 2, top2 + 4) == ::GetSysColor(COLOR_GRAYTEXT) ||
                      shot.Pixel(f.tree->FIndent / 2, top2 + 5) == ::GetSysColor(COLOR_GRAYTEXT),
                  c.lines);
        // The focus rectangle's dots along the top of the focused row, right of its text.
        const COLORREF plain = c.wholeRow ? ::GetSysColor(COLOR_HIGHLIGHT) : ::GetSysColor(COLOR_WINDOW);
        bool dots = false;
        for (int x = 150; x < 160; ++x) dots = dots || shot.Pixel(x, top0 + 1) != plain;
        EXPECT_EQ(dots, c.focusRect) << c.options;
    }
}

// The header under the real mouse: a column dragged before another, a divider double-clicked.
TEST(TreeView, HeaderColumnsDragAndFitTheirContentWhenTurnedOn) {
    TTreeForm f;
    HWND header = ::FindWindowExW(f.wnd(), nullptr, WC_HEADERW, nullptr);
    ASSERT_NE(header, nullptr);
    auto dragSizeToFront = [&] {
        POINT from{250, 8}, to{10, 8};
        ::ClientToScreen(header, &from);
        ::ClientToScreen(header, &to);
        ASSERT_TRUE(MovePointerTo(from));
        ::mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
        PumpMessages(60);
        for (int i = 1; i <= 6; ++i) ASSERT_TRUE(MovePointerTo({from.x + (to.x - from.x) * i / 6, from.y}));
        ::mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
        PumpMessages(100);
        PumpQueued();
    };
    auto dblClickDivider = [&](int x) {
        POINT p{x, 8};
        ::ClientToScreen(header, &p);
        ASSERT_TRUE(MovePointerTo(p));
        for (int i = 0; i < 2; ++i) {
            ::mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
            ::mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
        }
        PumpMessages(100);
        PumpQueued();
    };
    // Off: the columns stay where and as wide as they are.
    dragSizeToFront();
    EXPECT_EQ(f.tree->ColumnOrder(), (std::vector<int>{0, 1}));
    dblClickDivider(200);
    EXPECT_EQ(f.tree->ColumnWidth(0), 200);

    f.tree->SetOptions(hoDrag | hoDblClickResize);
    // Fitted to "Procedures" behind its button and check box.
    const int fit = f.tree->ColumnContentWidth(0);
    EXPECT_LT(fit, 200);
    EXPECT_GT(fit, f.tree->FIndent + 13 + 40);
    dblClickDivider(200);
    EXPECT_EQ(f.tree->ColumnWidth(0), fit);
    f.tree->SetColumnWidth(0, 200);
    dragSizeToFront();
    ASSERT_EQ(f.tree->ColumnOrder(), (std::vector<int>{1, 0}));
    // The tree column keeps its indent where it now stands: its button is 100 pixels on.
    EXPECT_EQ(f.tree->GetHitTestInfoAt(10, f.RowY(0)).column, 1);
    const TVTHitInfo button = f.tree->GetHitTestInfoAt(100 + f.tree->FIndent / 2, f.RowY(0));
    EXPECT_EQ(button.column, 0);
    EXPECT_EQ(button.part, hpButton);
    Click(f.wnd(), 100 + f.tree->FIndent / 2, f.RowY(0));
    EXPECT_TRUE(f.tree->Model().Expanded(f.Top(0)));
    f.tree->SetOptions(f.tree->Options() | toFullRowSelect | toShowTreeLines | toHideFocusRect);
    f.tree->Model().Select(f.Top(0));
    PumpQueued();
    EXPECT_TRUE(SaveWindowPng(L"vtv_tree_options.png", f.form->Handle()));
}

TEST(TreeView, ProductTreeCarriesThePaneRegistration) {
    TTreeForm f;
    EXPECT_EQ(GetSubclass(f.wnd(), PanPropName), f.tree->SubCls());
    ASSERT_NE(f.tree->SubCls(), nullptr);
    f.tree->RecreateWnd();
    PumpQueued();
    EXPECT_EQ(GetSubclass(f.tree->Handle(), PanPropName), f.tree->SubCls());
    ASSERT_NE(f.tree->SubCls(), nullptr);
    // A column added to a tree whose window exists shows in the header.
    TVirtualStringTree late(f.form.get());
    late.SetParent(f.form.get());
    late.SetBounds(0, 0, 200, 100);
    late.HandleNeeded();
    late.AddColumn(L"Late", 80);
    RECT hr{};
    ::GetWindowRect(::FindWindowExW(late.Handle(), nullptr, WC_HEADERW, nullptr), &hr);
    EXPECT_EQ(hr.bottom - hr.top, late.HeaderHeight());
    EXPECT_GT(late.HeaderHeight(), 0);
}

} // namespace

} // namespace qv
