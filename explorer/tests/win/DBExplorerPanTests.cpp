// The database explorer pane under Wine over the PostgreSQL test server, docked left of an
// EDIT control standing in for the host's editor: one pane per editor window, the strip, the
// filter, a drag of a table into the editor's text with the insertion rules, the menu's object
// commands reaching the target (information, the export dialog with the selected objects
// checked), the keys' commands, a busy connection never waited on, and a picture of the pane
// (sampled, and left in the temporary folder to look at).
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "assist/EditUnit.h"
#include "assist/cache/AssistUnit.h"
#include "assist/list/AssistPan.h"
#include "assist/cache/FactoryQueries.h"
#include "assist/cache/tests/FactoryManager.h"
#include "db/tests/DbTestEnv.h"
#include "edit/win/EditChoiceWin.h"
#include "edit/win/StandardEC.h"
#include "explorer/win/DBExplorerPan.h"
#include "explorer/win/ExportDialog.h"
#include "explorer/win/OEActions.h"
#include "explorer/tests/win/DialogSteps.h"
#include "db/DbHelpers.h"
#include "db/DbUnit.h"
#include "explorer/FileAssoc.h"
#include "foundation/MyFileIO.h"
#include "foundation/MySysUtils.h"
#include "foundation/SysSeams.h"
#include "foundation/TextCodec.h"
#include "foundation/prefs/PrefsLog.h"
#include "ui/IniFile.h"
#include "ui/win/BaseForm.h"
#include "ui/win/HyperHintWnd.h"
#include "ui/win/PanWnd.h"
#include "foundation/CommandTable.h"
#include "foundation/LogUnit.h"
#include "tools/pngshot/PngShot.h"

namespace qv {

namespace {

namespace fs = std::filesystem;

// The target of the pane: the EDIT control's adapter, and what the commands asked of it.
class TPaneTarget : public TAssistTarget {
public:
    explicit TPaneTarget(HWND edit) : em(new TStandardEC(edit, nullptr, false)) { em.dbType = dbPostgre; }
    TEditManager em;
    TAssistManager* am = nullptr;
    std::vector<std::pair<int, std::wstring>> exports;
    std::vector<std::wstring> newDocs;
    std::vector<std::wstring> info;
    std::vector<std::wstring> wizards; // "command object filter" of each dependencies wizard asked for
    std::function<void(int cmd, const std::wstring& names)> onExport;
    TEditManager* EditMng() override { return &em; }
    TAssistManager* AssistMng() override { return am; }
    int GetDbContext(TDbConnInfo&, bool) override { return 0; }
    bool StartExport(TAssistManager&, int cmd, const std::wstring& names) override {
        exports.emplace_back(cmd, names);
        if (onExport) onExport(cmd, names);
        return true;
    }
    bool ShowObjectInfo(TAssistManager&, TAssistData& ad) override {
        info.push_back(ad.pobj[3] ? ad.pobj[3]->name() : L"");
        return true;
    }
    std::vector<std::pair<int, std::wstring>> generators; // template index, the names ticked
    bool StartCodeGenerator(TAssistManager&, const std::wstring& names, TObjType, int genIndex) override {
        generators.emplace_back(genIndex, names);
        return true;
    }
    std::vector<TDbTreeContext> searches; // the request of each multi-server search: schema, object, kind
    bool OpenMultiServerSearch(TAssistManager&, TAssistData& ad, int) override {
        TDbTreeContext c;
        c.schemaName = ad.pobj[2] ? ad.pobj[2]->name() : L"";
        c.objName = ad.pobj[3] ? ad.pobj[3]->name() : L"";
        c.fldType = ad.filterTypes == ObjBit(otTable) ? otTable : otNone;
        searches.push_back(c);
        return true;
    }
    bool ShowDependencies(TAssistManager&, TAssistData& ad, int cmd) override {
        wizards.push_back(std::to_wstring(cmd) + L" " + (ad.pobj[3] ? ad.pobj[3]->name() : L"") + L" " +
                          (ad.filter ? ad.filter : L""));
        return true;
    }
};

class DBExplorerPanWin : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(LoadFactoryQueriesFor(pref_, dbPostgre, queries_, view_));
        TAssistManager setup(&pref_);
        setup.queryList = &view_;
        ASSERT_TRUE(Connected(setup, PgConnInfo()));
        for (const wchar_t* s :
             {L"DROP SCHEMA IF EXISTS xpl_main CASCADE", L"CREATE SCHEMA xpl_main",
              L"CREATE TABLE xpl_main.orders (id int PRIMARY KEY, total numeric(10,2))",
              L"CREATE TABLE xpl_main.items (id int)", L"CREATE TABLE xpl_main.\"Odd\"\"Name\" (id int)",
              L"CREATE VIEW xpl_main.v_orders AS SELECT id FROM xpl_main.orders",
              L"CREATE FUNCTION xpl_main.total_of(a int) RETURNS int LANGUAGE sql AS 'select a'"})
            ASSERT_TRUE(setup.dbm->ExecNonQuery(s)) << EncodeUtf8(setup.dbm->lastError);
        InstallWin32EditAdapters();
        pref_.autoUpdCache = true;
    }
    void SetUp() override {
        am = std::make_unique<TAssistManager>(&pref_);
        am->queryList = &view_;
        ASSERT_TRUE(Connected(*am, PgConnInfo()));
        am->cache->Clear(true);
        top = ::CreateWindowExW(0, L"STATIC", L"host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 900,
                                560, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
        edit = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE | WS_BORDER, 0, 0, 880, 520, top,
                                 nullptr, ::GetModuleHandleW(nullptr), nullptr);
        // The editor windows every pane lookup of the process goes through (the attachment
        // layer's list of targets).
        DockTargetWindows() = [this] { return std::vector<HWND>{edit}; };
        target = std::make_unique<TPaneTarget>(edit);
        target->am = am.get();
        am->trm = target.get();
        x.trm = target.get();
        x.am = am.get();
        x.editor = target->em.ec;
        x.hasRefactorRules = true;
        x.isPinned = [this] { return pinned; };
        x.setPinned = [this](bool on) { pinned = on; };
        x.runCommand = [this](int id) { commands.push_back(id); };
        x.saveExplorerOptions = [this](const TAssistPref& a) { savedTypes.push_back(a.dbeShowTypes); };
    }
    void TearDown() override {
        ClosePanes(IsPaneOf<TDBExplorerPan>, nullptr, L"");
        PumpQueued();
        DockTargetWindows() = nullptr;
        if (top) ::DestroyWindow(top);
        target.reset();
        am.reset();
    }
    // The schema node under the connection's database.
    PVirtualNode Schema(TDbTreeModel& m) {
        TVirtualTree& t = m.Tree();
        for (unsigned i = 0; i < t.ChildCount(nullptr); ++i) {
            PVirtualNode top = t.Child(nullptr, i);
            if (m.NodeData(top)->type == otSchema && m.NodeName(top) == L"xpl_main") return top;
            if (m.NodeData(top)->type == otDatabase)
                if (PVirtualNode n = m.FindChild(top, L"xpl_main", true)) return n;
        }
        return nullptr;
    }
    // The object of the schema's folder (both expanded on the way), or nullptr.
    PVirtualNode FolderChild(TDbTreeModel& m, const wchar_t* folder, const wchar_t* name) {
        PVirtualNode sch = Schema(m);
        PVirtualNode f = sch && m.Tree().Expand(sch) ? m.FindChild(sch, folder, true) : nullptr;
        return f && m.Tree().Expand(f) ? m.FindChild(f, name, true) : nullptr;
    }
    // A client point on the node's text, found by hit tests (the node scrolled into view).
    bool NodePoint(TqvDbTreeView& tv, PVirtualNode node, POINT& p) {
        tv.ScrollIntoView(node);
        PumpQueued();
        RECT rc{};
        ::GetClientRect(tv.Handle(), &rc);
        for (int y = 1; y < rc.bottom; y += 2)
            for (int xx = 4; xx < rc.right; xx += 4) {
                const TVTHitInfo h = tv.GetHitTestInfoAt(xx, y);
                if (h.node == node && h.part == hpLabel) {
                    p = {xx + 4, y};
                    return true;
                }
            }
        return false;
    }
    // Drags the node onto the editor at character offset pos.
    void DragTo(TDBExplorerPan& pan, PVirtualNode node, int pos) {
        TqvDbTreeView& tv = *pan.Tree();
        POINT p{};
        ASSERT_TRUE(NodePoint(tv, node, p));
        HWND tw = tv.Handle();
        ::SendMessageW(tw, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        const LRESULT at = ::SendMessageW(edit, EM_POSFROMCHAR, WPARAM(pos), 0);
        POINT e{short(LOWORD(at)) + 1, short(HIWORD(at)) + 4};
        if (pos >= ::GetWindowTextLengthW(edit)) {
            // Past the last character EM_POSFROMCHAR answers nothing: right of the last one.
            const LRESULT last = ::SendMessageW(edit, EM_POSFROMCHAR, WPARAM(pos - 1), 0);
            e = {short(LOWORD(last)) + 12, short(HIWORD(last)) + 4};
        }
        ::ClientToScreen(edit, &e);
        ASSERT_TRUE(MovePointerTo(e));
        PumpQueued();
        ::SendMessageW(tw, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.x + 40, p.y));
        ::SendMessageW(tw, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.x + 80, p.y));
        EXPECT_TRUE(pan.bDragging);
        ::SendMessageW(tw, WM_LBUTTONUP, 0, MAKELPARAM(p.x + 80, p.y));
        EXPECT_FALSE(pan.bDragging);
    }
    std::wstring EditText() {
        std::wstring s(size_t(::GetWindowTextLengthW(edit)) + 1, L'\0');
        s.resize(size_t(::GetWindowTextW(edit, s.data(), int(s.size()))));
        return s;
    }

    static inline std::vector<std::unique_ptr<TQueryPref>> queries_;
    static inline std::vector<TQueryPref*> view_;
    static inline TAssistPref pref_{nullptr};
    std::unique_ptr<TAssistManager> am;
    std::unique_ptr<TPaneTarget> target;
    TExplorerTarget x;
    HWND top = nullptr, edit = nullptr;
    bool pinned = false;
    std::vector<int> commands;
    std::vector<TDBExplOption> savedTypes; // the Hide/Show "Show Types" choice of each save
};

// The export dialog's checked objects, read by a timer once the dialog shows; then it is
// cancelled. A plain function: a timer procedure is stdcall on 32-bit Windows.
std::vector<std::wstring> exportChecks;
void CALLBACK ReadExportChecks(HWND, UINT, UINT_PTR id, DWORD) {
    TfmExport* f = OpenExportDialog();
    if (!f || !f->HandleAllocated() || !::IsWindowVisible(f->Handle())) return;
    ::KillTimer(nullptr, id);
    exportChecks = f->fmSelObjs->tree->GetSelectedObjects(false);
    f->btnCancel->Click();
}

// The message boxes asked while a test runs: each is recorded and answered from the list
// (No when it runs out), through the system seam every question goes through.
struct TBoxAnswers {
    static inline std::vector<std::wstring> asked;
    static inline std::vector<int> answers;
    static int Answer(const std::wstring& text, const std::wstring&, unsigned) {
        asked.push_back(text);
        if (answers.empty()) return mb::IdNo;
        const int a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
    decltype(TSysSeams::msgBox) old = SysSeams().msgBox;
    TBoxAnswers() {
        asked.clear();
        answers.clear();
        SysSeams().msgBox = Answer;
    }
    ~TBoxAnswers() { SysSeams().msgBox = old; }
    TBoxAnswers(const TBoxAnswers&) = delete;
    TBoxAnswers& operator=(const TBoxAnswers&) = delete;
};

// Selects the node, checks that the menu's Drop is enabled and runs it, answering Yes: the one
// question asked, or "" when the entry was missing, disabled or asked nothing.
std::wstring DropAnsweringYes(TDBExplorerPan& p, PVirtualNode node, TBoxAnswers& boxes) {
    p.Tree()->SelectNode(node);
    const TOEMenuItem* drop = FindOEMenuItem(p.MenuItems(), cmdExplDrop);
    if (!drop || !drop->enabled) return {};
    boxes.asked.clear();
    boxes.answers = {mb::IdYes};
    p.PopupOnClick(cmdExplDrop);
    return boxes.asked.size() == 1 ? boxes.asked[0] : std::wstring();
}

std::wstring ClipboardText() {
    std::wstring s;
    if (!::OpenClipboard(nullptr)) return s;
    if (HANDLE h = ::GetClipboardData(CF_UNICODETEXT))
        if (const auto* p = static_cast<const wchar_t*>(::GlobalLock(h))) {
            s = p;
            ::GlobalUnlock(h);
        }
    ::CloseClipboard();
    return s;
}

} // namespace

TEST_F(DBExplorerPanWin, DockedLeftOfTheEditorOncePerWindowWithItsStripAndTree) {
    TDBExplorerPan* p = ShowDBExplorer(edit, x);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(GetDBExplorerPan(edit), p);
    EXPECT_EQ(ShowDBExplorer(edit, x), p); // brought forward, not made again
    EXPECT_EQ(p->Docked(), 53);
    EXPECT_EQ(p->Caption(), L"Explorer");
    EXPECT_EQ(p->ToolCaption().find(L" - "), std::wstring::npos); // beside the editor: no connection
    PumpMessages(200);
    RECT pr{}, er{};
    ::GetWindowRect(p->Window(), &pr);
    ::GetWindowRect(edit, &er);
    EXPECT_LE(pr.right, er.left + 2) << "the pane sits left of the editor";
    EXPECT_GT(pr.bottom - pr.top, 100);
    // The strip: filter box and the three buttons at the right edge, in order.
    ASSERT_NE(p->FilterBox(), nullptr);
    RECT fr{}, ar{}, rr{}, nr{};
    ::GetWindowRect(p->FilterBox(), &fr);
    ::GetWindowRect(p->Button(cmdExplAutoRefresh), &ar);
    ::GetWindowRect(p->Button(cmdExplRefresh), &rr);
    ::GetWindowRect(p->Button(cmdExplPin), &nr);
    EXPECT_LE(fr.right, ar.left);
    EXPECT_LE(ar.right, rr.left);
    EXPECT_LE(rr.right, nr.left);
    EXPECT_LE(nr.right, pr.right);
    // The catalogue: the schema with its folders.
    TDbTreeModel& m = p->Tree()->DbModel();
    PVirtualNode sch = Schema(m);
    ASSERT_NE(sch, nullptr);
    if (sch->Parent()) m.Tree().Expand(sch->Parent());
    ASSERT_TRUE(m.Tree().Expand(sch));
    PVirtualNode tables = m.FindChild(sch, L"Tables", true);
    ASSERT_NE(tables, nullptr);
    m.Tree().Expand(tables);
    PVirtualNode orders = m.FindChild(tables, L"orders", true);
    ASSERT_TRUE(m.Tree().Expand(orders));
    ASSERT_TRUE(m.Tree().Expand(m.FindChild(orders, L"Columns", true)));
    p->Tree()->SelectNode(orders);
    p->Tree()->ScrollIntoView(orders);
    // Strip buttons: refresh runs the target's command, pin flips the target's pin, the switch
    // flips the connection cache's automatic refresh.
    ::SendMessageW(p->Button(cmdExplRefresh), BM_CLICK, 0, 0);
    ::SendMessageW(p->Button(cmdExplPin), BM_CLICK, 0, 0);
    ::SendMessageW(p->Button(cmdExplAutoRefresh), BM_CLICK, 0, 0);
    PumpQueued();
    EXPECT_EQ(commands, std::vector<int>{cmdRefreshCache});
    EXPECT_TRUE(pinned);
    EXPECT_FALSE(am->cache->autoUpdCache);
    p->PopupOnClick(cmdExplAutoRefresh);
    EXPECT_TRUE(am->cache->autoUpdCache);
    PumpMessages(300);
    // The picture: the tree's names drawn in dark pixels on white, the strip above.
    const fs::path png = fs::temp_directory_path() / "qv-explorer-pane.png";
    ASSERT_TRUE(SaveWindowPng(png.wstring(), top));
    RECT tr{};
    ::GetClientRect(p->Tree()->Handle(), &tr);
    int dark = 0;
    for (int yy = 2; yy < tr.bottom; yy += 2)
        for (int xx = 2; xx < tr.right; xx += 3) {
            const COLORREF c = ScreenPixel(p->Tree()->Handle(), xx, yy);
            dark += GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100;
        }
    EXPECT_GT(dark, 40) << "the tree shows names";
    // Each row's picture sits left of its name: the table's grid in the table colour, the key
    // column's key mark in gold; the selected row keeps a tint of the highlight colour while the
    // tree has no focus.
    POINT at{};
    ASSERT_TRUE(NodePoint(*p->Tree(), orders, at));
    auto count = [&](int x0, int x1, int y0, int y1, auto&& pred) {
        int n = 0;
        for (int yy = y0; yy <= y1; ++yy)
            for (int xx = x0; xx <= x1; ++xx) n += pred(ScreenPixel(p->Tree()->Handle(), xx, yy));
        return n;
    };
    // The label's hit area begins with the picture; the name follows 2 pixels after it (the
    // hit point lies within 4 pixels of the area's start and 2 of the row's top).
    // The grid's header band: the table colour lightened, which no text is drawn in.
    const COLORREF kind = KindColor(otTable);
    auto mix = [&](BYTE v) { return BYTE((v * 70 + 255 * 30) / 100); };
    const COLORREF tableColor = RGB(mix(GetRValue(kind)), mix(GetGValue(kind)), mix(GetBValue(kind)));
    auto alike = [](COLORREF a, COLORREF b) {
        return std::abs(int(GetRValue(a)) - int(GetRValue(b))) + std::abs(int(GetGValue(a)) - int(GetGValue(b))) +
                   std::abs(int(GetBValue(a)) - int(GetBValue(b))) <
               24;
    };
    EXPECT_GT(count(at.x - 8, at.x + 10, at.y - 2, at.y + 17, [&](COLORREF c) { return alike(c, tableColor); }), 10)
        << "the table's picture";
    const COLORREF hi = ::GetSysColor(COLOR_HIGHLIGHT);
    EXPECT_GT(count(at.x - 4, at.x + 30, at.y - 2, at.y + 17, [&](COLORREF c) { return alike(c, hi); }), 6)
        << "the selected row's frame";
    PVirtualNode idCol = m.FindChild(orders, L"id", false);
    ASSERT_NE(idCol, nullptr);
    EXPECT_EQ(m.NodeImage(idCol).mark, dmPrimaryKey);
    POINT idAt{};
    ASSERT_TRUE(NodePoint(*p->Tree(), idCol, idAt));
    EXPECT_GT(
        count(idAt.x - 8, idAt.x + 10, idAt.y - 2, idAt.y + 17, [&](COLORREF c) { return alike(c, RGB(200, 150, 0)); }),
        3)
        << "the primary key's mark";
    // A pinned explorer closes every explorer.
    EXPECT_FALSE(p->CloseQuery());
    PumpMessages(300);
    EXPECT_EQ(GetDBExplorerPan(edit), nullptr);
}

// With more columns than the pane is wide, the buttons over the header's ends scroll the tree
// a fifth of its width at a time, each shown only while the tree can scroll its way.
TEST_F(DBExplorerPanWin, TheHeadersScrollButtonsShowWhereTheTreeCanScroll) {
    TDBExplorerPan* p = ShowDBExplorer(edit, x);
    ASSERT_NE(p, nullptr);
    p->Tree()->DbModel().SetOptions(DtoBit(dtoFolders) | DtoBit(dtoShowTypes) | DtoBit(dtoComments));
    PumpMessages(200);
    HWND tree = p->Tree()->Handle(), left = p->ScrollButton(0), right = p->ScrollButton(1);
    ASSERT_TRUE(left && right);
    for (HWND b : {left, right}) EXPECT_NE(::SendMessageW(b, BM_GETIMAGE, IMAGE_BITMAP, 0), 0) << "its arrow picture";
    SCROLLINFO si{sizeof(si)};
    si.fMask = SIF_ALL;
    ::GetScrollInfo(tree, SB_HORZ, &si);
    ASSERT_GT(si.nMax, p->Tree()->ClientWidth()) << "the columns are wider than the pane";
    EXPECT_FALSE(::IsWindowVisible(left));
    EXPECT_TRUE(::IsWindowVisible(right));
    RECT tr{}, rr{};
    ::GetWindowRect(tree, &tr);
    ::GetWindowRect(right, &rr);
    EXPECT_LE(rr.right, tr.right + 1);
    EXPECT_LE(rr.bottom, tr.top + p->Tree()->HeaderHeight()) << "over the header";
    ::SendMessageW(right, BM_CLICK, 0, 0);
    PumpMessages(50);
    ::GetScrollInfo(tree, SB_HORZ, &si);
    EXPECT_EQ(si.nPos, p->Tree()->ClientWidth() / 5);
    EXPECT_TRUE(::IsWindowVisible(left));
    ::RedrawWindow(p->Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    PumpMessages(100);
    EXPECT_TRUE(SaveWindowPng((fs::temp_directory_path() / "qv_explorer_scroll.png").wstring(), p->Window()));
    EXPECT_EQ(::GetFocus(), tree);
    ::SendMessageW(left, BM_CLICK, 0, 0);
    PumpMessages(50);
    ::GetScrollInfo(tree, SB_HORZ, &si);
    EXPECT_EQ(si.nPos, 0);
    EXPECT_FALSE(::IsWindowVisible(left));
}

TEST_F(DBExplorerPanWin, ADraggedTableGoesIntoTheTextByTheInsertionRules) {
    TDBExplorerPan* p = ShowDBExplorer(edit, x);
    ASSERT_NE(p, nullptr);
    PumpMessages(200);
    TDbTreeModel& m = p->Tree()->DbModel();
    PVirtualNode sch = Schema(m);
    ASSERT_NE(sch, nullptr);
    ASSERT_TRUE(m.Tree().Expand(sch));
    PVirtualNode tables = m.FindChild(sch, L"Tables", true);
    ASSERT_TRUE(m.Tree().Expand(tables));
    PumpQueued();
    PVirtualNode orders = m.FindChild(tables, L"orders", true);
    PVirtualNode odd = m.FindChild(tables, L"Odd\"Name", true);
    ASSERT_NE(orders, nullptr);
    ASSERT_NE(odd, nullptr);
    struct Case {
        const wchar_t* text;
        int pos;
        PVirtualNode node;
        const wchar_t* after;
    } cases[] = {
        // After a blank: qualified for the editor's context (another schema).
        {L"SELECT * FROM ", 14, orders, L"SELECT * FROM xpl_main.orders"},
        // Inside a word: the whole dotted word is replaced.
        {L"SELECT * FROM public.zzz", 17, orders, L"SELECT * FROM xpl_main.orders"},
        // Right after a dot: the name part only, quoted with its quote doubled.
        {L"SELECT * FROM xpl_main.", 23, odd, L"SELECT * FROM xpl_main.\"Odd\"\"Name\""},
        // After a comma: a blank before and a comma after.
        {L"SELECT * FROM a,", 16, orders, L"SELECT * FROM a, xpl_main.orders,"},
    };
    for (const Case& c : cases) {
        ::SetWindowTextW(edit, c.text);
        p->Tree()->SelectNode(c.node);
        DragTo(*p, c.node, c.pos);
        EXPECT_EQ(EditText(), c.after) << EncodeUtf8(c.text);
    }
    // A folder gives its children's names.
    ::SetWindowTextW(edit, L"SELECT ");
    p->Tree()->SelectNode(tables);
    EXPECT_EQ(ExplorerDropText(m, tables, true), L"xpl_main.items, xpl_main.\"Odd\"\"Name\", xpl_main.orders");
}

TEST_F(DBExplorerPanWin, MenuCommandsReachTheTargetAndTheExportDialogGetsTheSelection) {
    TDBExplorerPan* p = ShowDBExplorer(edit, x);
    ASSERT_NE(p, nullptr);
    TDbTreeModel& m = p->Tree()->DbModel();
    PVirtualNode sch = Schema(m);
    ASSERT_TRUE(m.Tree().Expand(sch));
    PVirtualNode tables = m.FindChild(sch, L"Tables", true);
    ASSERT_TRUE(m.Tree().Expand(tables));
    PVirtualNode orders = m.FindChild(tables, L"orders", true);
    PVirtualNode items = m.FindChild(tables, L"items", true);
    p->Tree()->SelectNode(orders);
    auto menu = p->MenuItems();
    ASSERT_NE(FindOEMenuItem(menu, cmdObjectInfo), nullptr);
    EXPECT_EQ(FindOEMenuItem(menu, cmdObjectInfo)->caption, L"Show Info");
    EXPECT_NE(FindOEMenuItem(menu, kCopySqlBit + cskDelete), nullptr);
    // The menu as the user sees it, with the source-control submenu open: the command and the
    // source-control pictures beside the entries.
    RECT tr{};
    ::GetWindowRect(p->Tree()->Handle(), &tr);
    EXPECT_EQ(MenuShot(L"explorer_table_menu.png", p->Tree()->Handle(), {VK_UP, VK_UP, VK_RIGHT},
                       [&] { p->ShowMenu(tr.left + 40, tr.top + 60); }),
              2);
    p->PopupOnClick(cmdObjectInfo);
    EXPECT_EQ(target->info, std::vector<std::wstring>{L"orders"});
    // Two tables selected: the export dialog opens with both checked.
    m.Tree().Select(items, true);
    exportChecks.clear();
    target->onExport = [&](int cmd, const std::wstring& names) {
        // The dialog's checks are read once it shows, then it is cancelled.
        const UINT_PTR timer = ::SetTimer(nullptr, 0, 100, ReadExportChecks);
        TExportFormat fmt;
        std::vector<std::wstring> objects;
        ExecExportDialog(*am, objects, names, cmd, otTable, fmt);
        ::KillTimer(nullptr, timer);
    };
    p->PopupOnClick(cmdExportTo);
    ASSERT_EQ(target->exports.size(), 1u);
    EXPECT_EQ(target->exports[0].first, cmdExportTo);
    EXPECT_EQ(target->exports[0].second, L"xpl_main.items,xpl_main.orders");
    EXPECT_EQ(exportChecks, (std::vector<std::wstring>{L"xpl_main.items", L"xpl_main.orders"}));
    target->onExport = nullptr;
    p->PopupOnClick(cmdScriptDdl);
    EXPECT_EQ(target->exports.back(), (std::pair<int, std::wstring>{cmdScriptDdl, L"xpl_main.items,xpl_main.orders"}));
    // The schema: "schema.*" for every object of it.
    p->Tree()->SelectNode(sch);
    p->PopupOnClick(cmdScriptData);
    EXPECT_EQ(target->exports.back().second, L"xpl_main.*");
    // The searches: a table's request names it; the Tables folder's asks for the schema's tables.
    for (PVirtualNode n : {orders, tables}) {
        p->Tree()->SelectNode(n);
        p->PopupOnClick(cmdDataSearch);
    }
    ASSERT_EQ(target->searches.size(), 2u);
    EXPECT_EQ(target->searches[0].objName, L"orders");
    EXPECT_EQ(target->searches[0].fldType, otNone);
    EXPECT_EQ(target->searches[1].schemaName, L"xpl_main");
    EXPECT_EQ(target->searches[1].objName, L"");
    EXPECT_EQ(target->searches[1].fldType, otTable);
    // "Generate SQL Code": the template's entry starts the generator on it with the selection.
    p->Tree()->SelectNode(orders);
    p->PopupOnClick(int(cmdCodeGenerator + (2u << 16)));
    ASSERT_EQ(target->generators.size(), 1u);
    EXPECT_EQ(target->generators[0], (std::pair<int, std::wstring>{2, L"xpl_main.orders"}));
    // Hide/Show toggles the tree's option and keeps the choice in the completion options.
    const int before = p->ToolState();
    const TDBExplOption types = am->pref->dbeShowTypes;
    ASSERT_TRUE(types == poNo || types == poYes);
    savedTypes.clear();
    p->PopupOnClick(cmdExplShowTypes);
    EXPECT_EQ(p->ToolState(), before ^ DtoBit(dtoShowTypes));
    ASSERT_EQ(savedTypes.size(), 1u) << "the choice is stored";
    EXPECT_EQ(savedTypes[0], types == poNo ? poYes : poNo);
    am->pref->dbeShowTypes = types;
}

TEST_F(DBExplorerPanWin, KeysOpenTheColumnParameterAndDropCommands) {
    TDBExplorerPan* p = ShowDBExplorer(edit, x);
    ASSERT_NE(p, nullptr);
    TDbTreeModel& m = p->Tree()->DbModel();
    PVirtualNode sch = Schema(m);
    ASSERT_TRUE(m.Tree().Expand(sch));
    PVirtualNode tables = m.FindChild(sch, L"Tables", true);
    ASSERT_TRUE(m.Tree().Expand(tables));
    PVirtualNode orders = m.FindChild(tables, L"orders", true);
    ASSERT_TRUE(m.Tree().Expand(orders));
    PVirtualNode col = m.FindChild(orders, L"total", false);
    ASSERT_NE(col, nullptr);
    PVirtualNode funcs = m.FindChild(sch, L"Functions", true);
    ASSERT_TRUE(m.Tree().Expand(funcs));
    PVirtualNode fn = m.FindChild(funcs, L"total_of", false);
    ASSERT_NE(fn, nullptr);
    struct Case {
        PVirtualNode node;
        WORD key;
        int cmd;
    } cases[] = {{orders, VK_INSERT, cmdAddColumn},  {fn, VK_INSERT, cmdAddParameter},
                 {orders, VK_DELETE, cmdDropObject}, {fn, VK_DELETE, cmdDropObject},
                 {col, VK_DELETE, cmdDropColumn},    {sch, VK_DELETE, -1}};
    // Nodes are found again by their paths before each key.
    std::vector<std::wstring> paths;
    for (const Case& c : cases) paths.push_back(m.NodePath(c.node, true));
    for (size_t i = 0; i < std::size(cases); ++i) {
        PVirtualNode n = m.NodeFromPath(paths[i], true, true);
        ASSERT_NE(n, nullptr) << EncodeUtf8(paths[i]);
        p->Tree()->SelectNode(n);
        EXPECT_EQ(p->KeyCommand(cases[i].key), cases[i].cmd) << EncodeUtf8(paths[i]);
    }
}

TEST_F(DBExplorerPanWin, ABusyConnectionIsNeverWaitedOnWhileTyping) {
    bool busy = false;
    am->isBgExecuting = [&busy] { return busy; };
    TDBExplorerPan* p = ShowDBExplorer(edit, x);
    ASSERT_NE(p, nullptr);
    TDbTreeModel& m = p->Tree()->DbModel();
    PVirtualNode sch = Schema(m);
    ASSERT_NE(sch, nullptr);
    busy = true;
    // Typing into the filter touches loaded nodes only; expanding is refused, not waited for.
    ::SetWindowTextW(p->FilterBox(), L"ord");
    PumpQueued();
    EXPECT_EQ(m.Filter(), L"ord");
    EXPECT_TRUE(m.NotExpanded(sch));
    EXPECT_FALSE(m.Tree().Expand(sch));
    busy = false;
    ASSERT_TRUE(m.Tree().Expand(sch));
    PVirtualNode tables = m.FindChild(sch, L"Tables", true);
    ASSERT_TRUE(m.Tree().Expand(tables));
    EXPECT_TRUE(m.Tree().IsVisible(m.FindChild(tables, L"orders", true)));
    EXPECT_FALSE(m.Tree().IsVisible(m.FindChild(tables, L"items", true)));
}

} // namespace qv

namespace qv {

// Another session holds the catalogue's lock (every catalogue query waits for it): typing into
// the filter of a loaded tree still filters at once. Were the window thread to ask the server,
// it would wait until the guard below gives the lock up, and the check would see that.
TEST_F(DBExplorerPanWin, TypingIntoTheFilterWhileAnotherSessionLocksTheCatalogue) {
    TDBExplorerPan* p = ShowDBExplorer(edit, x);
    ASSERT_NE(p, nullptr);
    TDbTreeModel& m = p->Tree()->DbModel();
    PVirtualNode orders = FolderChild(m, L"Tables", L"orders");
    ASSERT_NE(orders, nullptr);
    std::unique_ptr<TDBManager> locker = CreateDBManager(dbPostgre, dcPgLib);
    ASSERT_TRUE(locker->Connect(PgConnInfo())) << EncodeUtf8(locker->lastError);
    ASSERT_TRUE(locker->ExecNonQuery(L"BEGIN"));
    ASSERT_TRUE(locker->ExecNonQuery(L"LOCK TABLE pg_catalog.pg_class IN ACCESS EXCLUSIVE MODE"));
    std::mutex mu;
    std::condition_variable done;
    bool finished = false, released = false;
    std::thread guard([&] {
        std::unique_lock<std::mutex> l(mu);
        done.wait_for(l, std::chrono::seconds(30), [&] { return finished; });
        released = !finished;
        locker->ExecNonQuery(L"ROLLBACK");
    });
    ::SetWindowTextW(p->FilterBox(), L"ord");
    PumpQueued();
    PVirtualNode tables = FolderChild(m, L"Tables", L"orders")->Parent();
    const bool shown = m.Tree().IsVisible(m.FindChild(tables, L"orders", true));
    const bool hidden = !m.Tree().IsVisible(m.FindChild(tables, L"items", true));
    {
        std::lock_guard<std::mutex> l(mu);
        EXPECT_FALSE(released) << "the window thread waited for the lock";
        finished = true;
    }
    done.notify_one();
    guard.join();
    EXPECT_EQ(m.Filter(), L"ord");
    EXPECT_TRUE(shown);
    EXPECT_TRUE(hidden);
}

// Real key presses in the tree: a selected column or schema is found (both were once passed
// over as "nothing selected"), a column's Delete opens Drop Column, a schema's asks its DROP
// question (answered by the test through the message-box seam) and runs it on Yes only.
TEST_F(DBExplorerPanWin, DeleteOnAColumnOrASchemaActsOnTheSelectedNode) {
    ASSERT_TRUE(am->dbm->ExecNonQuery(L"DROP SCHEMA IF EXISTS \"xpl_gone\"\"s\" CASCADE"));
    ASSERT_TRUE(am->dbm->ExecNonQuery(L"CREATE SCHEMA \"xpl_gone\"\"s\""));
    TBoxAnswers boxes;
    TDBExplorerPan* p = ShowDBExplorer(edit, x);
    ASSERT_NE(p, nullptr);
    TqvDbTreeView& tv = *p->Tree();
    TDbTreeModel& m = tv.DbModel();
    PVirtualNode sch = Schema(m);
    ASSERT_NE(sch, nullptr);
    ASSERT_TRUE(m.Tree().Expand(sch));
    PVirtualNode orders = m.FindChild(m.FindChild(sch, L"Tables", true), L"orders", true);
    ASSERT_TRUE(m.Tree().Expand(orders));
    PVirtualNode col = m.FindChild(orders, L"total", false);
    ASSERT_NE(col, nullptr);
    auto press = [&](PVirtualNode n, WORD key) {
        tv.SelectNode(n);
        ::SetFocus(tv.Handle());
        ::SendMessageW(tv.Handle(), WM_KEYDOWN, key, 0);
        PumpQueued();
    };
    // The column: its menu is the column's, and Delete asks the target's dependencies wizard
    // for Drop Column with the table's request.
    tv.SelectNode(col);
    EXPECT_NE(FindOEMenuItem(p->MenuItems(), cmdDropColumn), nullptr);
    press(col, VK_DELETE);
    ASSERT_EQ(target->wizards.size(), 1u);
    EXPECT_EQ(target->wizards[0].rfind(std::to_wstring(cmdDropColumn) + L" orders", 0), 0u)
        << EncodeUtf8(target->wizards[0]);
    EXPECT_TRUE(boxes.asked.empty());
    // The schema: the question names it; No leaves it, Yes drops it and the tree follows.
    PVirtualNode gone = nullptr;
    auto findGone = [&] {
        TVirtualTree& t = m.Tree();
        gone = nullptr;
        for (unsigned i = 0; i < t.ChildCount(nullptr) && !gone; ++i) {
            PVirtualNode top = t.Child(nullptr, i);
            gone = m.NodeName(top) == L"xpl_gone\"s" ? top : m.FindChild(top, L"xpl_gone\"s", true);
        }
        return gone != nullptr;
    };
    ASSERT_TRUE(findGone());
    tv.SelectNode(gone);
    EXPECT_NE(FindOEMenuItem(p->MenuItems(), cmdExplDrop), nullptr) << "the schema's menu offers its drop";
    bool ok = false;
    const std::wstring count = L"SELECT count(*) FROM pg_namespace WHERE nspname = 'xpl_gone\"s'";
    press(gone, VK_DELETE);
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_EQ(boxes.asked[0], L"Are you sure you want to drop schema \"xpl_gone\"\"s\"?");
    EXPECT_EQ(TrimStr(ExecQueryText(*am->dbm, count, &ok)), L"1") << "No keeps the schema";
    boxes.answers = {mb::IdYes};
    ASSERT_TRUE(findGone());
    press(gone, VK_DELETE);
    EXPECT_EQ(boxes.asked.size(), 2u) << EncodeUtf8(boxes.asked.back());
    EXPECT_EQ(TrimStr(ExecQueryText(*am->dbm, count, &ok)), L"0") << "Yes drops it";
    EXPECT_FALSE(findGone()) << "the tree was reloaded without it";
}

// The entries the menu wires to the explorer's own statements, run through the pane's handler
// on the server: Drop of a type (with its question answered), Update Statistics
// (its dialog driven to the end), Execute... (a new document with the call) and Copy SQL Code
// as (the clipboard).
TEST_F(DBExplorerPanWin, DropStatisticsExecuteAndCopySqlRunThroughThePane) {
    ASSERT_TRUE(am->dbm->ExecNonQuery(L"DROP TYPE IF EXISTS xpl_main.\"xpl_t\"\"1\""));
    ASSERT_TRUE(am->dbm->ExecNonQuery(L"CREATE TYPE xpl_main.\"xpl_t\"\"1\" AS ENUM ('a', 'b')"));
    TBoxAnswers boxes;
    x.openNewFile = [this](const std::wstring& text, const std::wstring& name, const std::wstring& db) {
        target->newDocs.push_back(text + L"|" + name + L"|" + db);
    };
    TDBExplorerPan* p = ShowDBExplorer(edit, x);
    ASSERT_NE(p, nullptr);
    TqvDbTreeView& tv = *p->Tree();
    TDbTreeModel& m = tv.DbModel();
    PVirtualNode sch = Schema(m);
    ASSERT_TRUE(m.Tree().Expand(sch));
    PVirtualNode tables = m.FindChild(sch, L"Tables", true);
    ASSERT_TRUE(m.Tree().Expand(tables));
    const std::wstring itemsPath = m.NodePath(m.FindChild(tables, L"items", true), true);
    bool ok = false;
    // Drop: a type (which the explorer drops by its own statement) in the "Types" folder.
    PVirtualNode types = m.FindChild(Schema(m), L"Types", true);
    ASSERT_NE(types, nullptr);
    ASSERT_TRUE(m.Tree().Expand(types));
    PVirtualNode typ = m.FindChild(types, L"xpl_t\"1", true);
    ASSERT_NE(typ, nullptr);
    EXPECT_EQ(DropAnsweringYes(*p, typ, boxes), L"Are you sure you want to drop type \"xpl_t\"\"1\"?");
    EXPECT_EQ(TrimStr(ExecQueryText(*am->dbm, L"SELECT count(*) FROM pg_type WHERE typname = 'xpl_t\"1'", &ok)), L"0");
    EXPECT_EQ(m.FindChild(Schema(m), L"Types", true), nullptr) << "the tree was reloaded without it";
    // Update Statistics on the table: the dialog runs ANALYZE and is closed.
    tables = m.FindChild(Schema(m), L"Tables", true);
    ASSERT_TRUE(m.Tree().Expand(tables));
    PVirtualNode itemsAgain = m.NodeFromPath(itemsPath, true, true);
    ASSERT_NE(itemsAgain, nullptr);
    tv.SelectNode(itemsAgain);
    const TOEMenuItem* stats = FindOEMenuItem(p->MenuItems(), cmdExplUpdateStatistics);
    ASSERT_NE(stats, nullptr);
    EXPECT_TRUE(stats->enabled);
    std::wstring statLog;
    {
        dialogsteps::TDrive drive([] { return static_cast<TCustomForm*>(OpenUpdateStatDialog()); },
                                  {[](TCustomForm* f) {
                                       static_cast<TfrmUpdateStat*>(f)->btnExec->Click();
                                       return true;
                                   },
                                   [&](TCustomForm* f) {
                                       auto* d = static_cast<TfrmUpdateStat*>(f);
                                       if (d->Running()) return false;
                                       statLog = d->LogText();
                                       d->btnCancel->Click();
                                       return true;
                                   }});
        p->PopupOnClick(cmdExplUpdateStatistics);
        EXPECT_TRUE(drive.Finished());
    }
    EXPECT_NE(statLog.find(L"xpl_main.items ... OK"), std::wstring::npos) << EncodeUtf8(statLog);
    EXPECT_EQ(TrimStr(ExecQueryText(*am->dbm,
                                    L"SELECT count(*) FROM pg_stat_user_tables WHERE schemaname = 'xpl_main' AND "
                                    L"relname = 'items' AND last_analyze IS NOT NULL",
                                    &ok)),
              L"1");
    // Copy SQL Code as: the SELECT of the table on the clipboard.
    itemsAgain = m.NodeFromPath(itemsPath, true, true);
    tv.SelectNode(itemsAgain);
    ASSERT_NE(FindOEMenuItem(p->MenuItems(), kCopySqlBit + cskSelect), nullptr);
    CopyTextToClipboard(L"");
    p->PopupOnClick(kCopySqlBit + cskSelect);
    const std::wstring copied = ClipboardText();
    EXPECT_EQ(copied.rfind(L"SELECT", 0), 0u) << EncodeUtf8(copied);
    EXPECT_NE(copied.find(L"FROM\r\n\t\"xpl_main\".\"items\""), std::wstring::npos) << EncodeUtf8(copied);
    // Execute...: the function's call opens as a new document on the connection's database.
    PVirtualNode funcs = m.FindChild(Schema(m), L"Functions", true);
    ASSERT_TRUE(m.Tree().Expand(funcs));
    PVirtualNode fn = m.FindChild(funcs, L"total_of", false);
    ASSERT_NE(fn, nullptr);
    tv.SelectNode(fn);
    ASSERT_NE(FindOEMenuItem(p->MenuItems(), cmdExplExecute), nullptr);
    p->PopupOnClick(cmdExplExecute);
    ASSERT_EQ(target->newDocs.size(), 1u);
    const std::wstring& doc = target->newDocs[0];
    EXPECT_EQ(doc.rfind(L"SELECT * FROM \"xpl_main\".\"total_of\"(NULL)|total_of ", 0), 0u) << EncodeUtf8(doc);
    EXPECT_NE(doc.find(L".sql|"), std::wstring::npos) << EncodeUtf8(doc);
    EXPECT_EQ(doc.substr(doc.rfind(L'|') + 1), PgConnInfo().dbName) << EncodeUtf8(doc);
}

} // namespace qv

namespace qv {

// Resting the pointer on an object shows its hint (the completion manager's description) below
// the row; a folder shows none, and a key hides it.
TEST_F(DBExplorerPanWin, RestingOnAnObjectShowsItsHintBelowTheRow) {
    TDBExplorerPan* p = ShowDBExplorer(edit, x);
    ASSERT_NE(p, nullptr);
    TqvDbTreeView& tv = *p->Tree();
    TDbTreeModel& m = tv.DbModel();
    ASSERT_TRUE(m.HasOption(dtoShowHints));
    PVirtualNode sch = Schema(m);
    ASSERT_TRUE(m.Tree().Expand(sch));
    PVirtualNode tables = m.FindChild(sch, L"Tables", true);
    ASSERT_TRUE(m.Tree().Expand(tables));
    PVirtualNode orders = m.FindChild(tables, L"orders", true);
    PumpMessages(200);
    auto rest = [&](PVirtualNode n) {
        POINT at{};
        if (!NodePoint(tv, n, at)) return POINT{};
        POINT s = at;
        ::ClientToScreen(tv.Handle(), &s);
        EXPECT_TRUE(MovePointerTo(s));
        ::SendMessageW(tv.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
        PumpMessages(900);
        return s;
    };
    const POINT s = rest(orders);
    THyperHint* h = SharedHyperHint();
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(h->IsShown());
    EXPECT_EQ(tv.HintNode(), orders);
    EXPECT_NE(h->m.title.find(L"orders"), std::wstring::npos) << EncodeUtf8(h->m.title);
    EXPECT_NE(h->m.txt.find(L"total"), std::wstring::npos) << EncodeUtf8(h->m.txt); // its columns
    RECT hr{};
    ::GetWindowRect(h->wnd, &hr);
    EXPECT_GE(hr.top, s.y) << "below the row";
    const fs::path png = fs::temp_directory_path() / "qv-explorer-hint.png";
    EXPECT_TRUE(SaveWindowPng(png.wstring(), h->wnd));
    // A key hides it; a folder has none.
    ::SendMessageW(tv.Handle(), WM_KEYDOWN, VK_SHIFT, 0);
    PumpQueued();
    EXPECT_FALSE(h->IsShown());
    rest(tables);
    EXPECT_FALSE(h->IsShown());
    EXPECT_EQ(tv.HintNode(), nullptr);
    EXPECT_EQ(m.NodeHint(tables, 0), L"Tables");
}

} // namespace qv

namespace qv {

// The tree frame's filter box keeps the "DBTREE_FILTER" history of the forms file: loaded when
// its window is made, a text moved to the top on Enter or when the box loses the focus, and
// saved at once; an empty text changes nothing.
// The characters the filter matched are drawn in the highlight colour, the rest of the name
// in the text colour after them; without a highlight colour the name is drawn plainly.
TEST_F(DBExplorerPanWin, TheFilterDrawsTheMatchedCharactersInItsHighlightColour) {
    TDBExplorerPan* p = ShowDBExplorer(edit, x);
    ASSERT_NE(p, nullptr);
    TDbTreeModel& m = p->Tree()->DbModel();
    PVirtualNode sch = Schema(m);
    ASSERT_NE(sch, nullptr);
    if (sch->Parent()) m.Tree().Expand(sch->Parent());
    ASSERT_TRUE(m.Tree().Expand(sch));
    PVirtualNode tables = m.FindChild(sch, L"Tables", true);
    ASSERT_NE(tables, nullptr);
    m.Tree().Expand(tables);
    PVirtualNode orders = m.FindChild(tables, L"orders", true);
    ASSERT_NE(orders, nullptr);
    m.SetFilterHighlight(int(RGB(230, 0, 0)));
    m.SetFilter(L"ord");
    POINT at{};
    ASSERT_TRUE(NodePoint(*p->Tree(), orders, at));
    struct TRow {
        int red = 0, dark = 0, lastRed = -1, lastDark = -1;
    };
    auto row = [&] {
        ::InvalidateRect(p->Tree()->Handle(), nullptr, TRUE);
        PumpMessages(200);
        TRow r;
        for (int yy = at.y - 2; yy <= at.y + 14; ++yy)
            for (int xx = at.x; xx < at.x + 160; ++xx) {
                const COLORREF c = ScreenPixel(p->Tree()->Handle(), xx, yy);
                if (GetRValue(c) > 150 && GetGValue(c) < 90 && GetBValue(c) < 90) {
                    ++r.red;
                    r.lastRed = std::max(r.lastRed, xx);
                } else if (GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100) {
                    ++r.dark;
                    r.lastDark = std::max(r.lastDark, xx);
                }
            }
        return r;
    };
    const TRow marked = row();
    EXPECT_TRUE(SaveWindowPng((fs::temp_directory_path() / "qv-explorer-filter-highlight.png").wstring(), top));
    EXPECT_GT(marked.red, 8) << "\"ord\" in the highlight colour";
    EXPECT_GT(marked.dark, 8) << "\"ers\" in the text colour";
    EXPECT_LT(marked.lastRed, marked.lastDark) << "the match is the name's start";
    m.SetFilterHighlight(0);
    EXPECT_EQ(row().red, 0);
    m.SetFilter(L"");
}

TEST_F(DBExplorerPanWin, TheFrameFilterBoxKeepsItsHistoryInTheFormsFile) {
    const fs::path ini = fs::temp_directory_path() / "qv-dbtree-forms.ini";
    {
        TIniFile f(ini.wstring());
        f.EraseSection(L"DBTREE_FILTER");
        f.WriteString(L"DBTREE_FILTER", L"Item1", L"ord");
        f.WriteString(L"DBTREE_FILTER", L"Item2", L"emp");
        f.UpdateFile();
    }
    SetFormsIniFileName(ini.wstring());
    // The frame inside the test's window.
    struct TFrameIn : TfrmDBTree {
        explicit TFrameIn(HWND parent) : TfrmDBTree(nullptr) { FParentWindow = parent; }
    };
    auto frame = std::make_unique<TFrameIn>(top);
    frame->HandleNeeded();
    TComboBox* box = frame->cbFilter;
    ASSERT_EQ(box->Items()->Count(), 2);
    EXPECT_EQ(box->Items()->Get(0), L"ord");
    HWND ed = box->EditHandle();
    ASSERT_NE(ed, nullptr);
    EXPECT_TRUE(IsSubclassed(ed)) << "its keys reach the frame through the guarded subclass chain";
    auto typeAndEnter = [&](const wchar_t* text) {
        ::SetWindowTextW(ed, text);
        ::SendMessageW(ed, WM_KEYDOWN, VK_RETURN, 0);
        PumpQueued();
    };
    typeAndEnter(L"cust");
    EXPECT_EQ(frame->FilterHistory(), (std::vector<std::wstring>{L"cust", L"ord", L"emp"}));
    EXPECT_EQ(TIniFile(ini.wstring()).ReadString(L"DBTREE_FILTER", L"Item1", L""), L"cust");
    EXPECT_EQ(box->Items()->Count(), 3);
    EXPECT_EQ(box->GetText(), L"cust") << "the text stays in the box";
    typeAndEnter(L"");
    EXPECT_EQ(frame->FilterHistory().size(), 3u);
    // Leaving the box keeps its text too: an older entry comes back to the top.
    ::SetWindowTextW(ed, L"emp");
    ::SetFocus(ed);
    ::SetFocus(edit);
    PumpQueued();
    EXPECT_EQ(frame->FilterHistory(), (std::vector<std::wstring>{L"emp", L"cust", L"ord"}));
    EXPECT_EQ(TIniFile(ini.wstring()).ReadString(L"DBTREE_FILTER", L"Item3", L""), L"ord");
    frame.reset();
    SetFormsIniFileName(L"");
}

} // namespace qv

namespace qv {

namespace {

// A shell drop of files at a client point, as the shell hands it to a window.
HDROP MakeDrop(POINT at, const std::vector<std::wstring>& files) {
    std::wstring list;
    for (const auto& f : files) list += f + L'\0';
    list += L'\0';
    const SIZE_T bytes = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
    HGLOBAL h = ::GlobalAlloc(GHND, bytes);
    auto* df = static_cast<DROPFILES*>(::GlobalLock(h));
    df->pFiles = sizeof(DROPFILES);
    df->pt = at;
    df->fNC = FALSE;
    df->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(df) + sizeof(DROPFILES), list.data(), list.size() * sizeof(wchar_t));
    ::GlobalUnlock(h);
    return static_cast<HDROP>(h);
}

} // namespace

// Files dropped on a node are linked to it and shown in its "Files" folder; a file already
// linked there adds nothing; a drop on empty space links to the connection (a "Files" folder at
// the top); without linked files shown the tree takes no drops.
TEST_F(DBExplorerPanWin, DroppedFilesAreLinkedToTheNodeUnderThePoint) {
    const fs::path dir = fs::temp_directory_path() / "qv-explorer-drop";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path a = dir / "orders report.sql", b = dir / "b.sql";
    for (const fs::path& f : {a, b}) SaveFileText(f.wstring(), L"select 1");
    TFileAssocManager links(dir / "qvDBEFiles.lst");
    TDBExplorerPan* p = ShowDBExplorer(edit, x);
    ASSERT_NE(p, nullptr);
    TqvDbTreeView& tv = *p->Tree();
    TDbTreeModel& m = tv.DbModel();
    m.SetFileAssoc(&links);
    EXPECT_EQ(::GetWindowLongW(tv.Handle(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0) << "no drops without files shown";
    p->SetToolState(p->ToolState() | DtoBit(dtoFiles));
    EXPECT_NE(::GetWindowLongW(tv.Handle(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);
    PVirtualNode sch = Schema(m);
    ASSERT_TRUE(m.Tree().Expand(sch));
    PVirtualNode tables = m.FindChild(sch, L"Tables", true);
    ASSERT_TRUE(m.Tree().Expand(tables));
    const std::wstring ordersPath = m.NodePath(m.FindChild(tables, L"orders", true), true);
    POINT at{};
    ASSERT_TRUE(NodePoint(tv, m.NodeFromPath(ordersPath, true, true), at));
    ::SendMessageW(tv.Handle(), WM_DROPFILES, WPARAM(MakeDrop(at, {a.wstring(), b.wstring()})), 0);
    EXPECT_EQ(tv.lastDropLinks, 2);
    PVirtualNode orders = m.NodeFromPath(ordersPath, true, true);
    ASSERT_NE(orders, nullptr);
    PVirtualNode files = m.FindChild(orders, L"Files", true);
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(m.Tree().Child(orders, 0), files) << "the folder comes first";
    ASSERT_TRUE(m.Tree().Expand(files));
    ASSERT_EQ(m.Tree().ChildCount(files), 2u);
    EXPECT_EQ(m.NodeName(m.Tree().Child(files, 0)), L"orders report.sql");
    EXPECT_EQ(m.NodeHint(m.Tree().Child(files, 0), 0), a.wstring());
    EXPECT_EQ(m.NodeImage(m.Tree().Child(files, 0)).glyph, dgFile);
    // Again on the same node: nothing new.
    ASSERT_TRUE(NodePoint(tv, m.NodeFromPath(ordersPath, true, true), at));
    ::SendMessageW(tv.Handle(), WM_DROPFILES, WPARAM(MakeDrop(at, {a.wstring()})), 0);
    EXPECT_EQ(tv.lastDropLinks, 0);
    // Below the last row: the connection itself. Collapsed, so rows end above the bottom
    // whatever the server holds besides the test's objects.
    m.Tree().FullCollapse();
    PumpQueued();
    RECT rc{};
    ::GetClientRect(tv.Handle(), &rc);
    ASSERT_EQ(tv.GetHitTestInfoAt(20, rc.bottom - 3).node, nullptr) << "no row at the drop point";
    ::SendMessageW(tv.Handle(), WM_DROPFILES, WPARAM(MakeDrop(POINT{20, rc.bottom - 3}, {b.wstring()})), 0);
    EXPECT_EQ(tv.lastDropLinks, 1);
    EXPECT_EQ(m.NodeName(m.Tree().Child(nullptr, 0)), L"Files");
    // Showing no files: drops are refused.
    p->SetToolState(p->ToolState() & ~DtoBit(dtoFiles));
    EXPECT_EQ(::GetWindowLongW(tv.Handle(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);
    m.SetFileAssoc(nullptr);
    fs::remove_all(dir);
}

// A linked-files list damaged behind the tree's back (a line zeroed by a crash): the tree shows the
// links read before the damage, the user is told once, and the list is byte for byte as it was
// until the user's next drop writes it whole.
TEST_F(DBExplorerPanWin, ADamagedLinkedFilesListShowsItsLinksAndIsWrittenOnlyOnTheUsersDrop) {
    const fs::path dir = fs::temp_directory_path() / "qv-explorer-damagedlinks";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path a = dir / "a.sql", b = dir / "b.sql", list = dir / "qvDBEFiles.lst";
    for (const fs::path& f : {a, b}) SaveFileText(f.wstring(), L"select 1");
    TFileAssocManager links(list);
    TDBExplorerPan* p = ShowDBExplorer(edit, x);
    ASSERT_NE(p, nullptr);
    TqvDbTreeView& tv = *p->Tree();
    TDbTreeModel& m = tv.DbModel();
    m.SetFileAssoc(&links);
    p->SetToolState(p->ToolState() | DtoBit(dtoFiles));
    PVirtualNode sch = Schema(m);
    ASSERT_TRUE(m.Tree().Expand(sch));
    ASSERT_TRUE(m.Tree().Expand(m.FindChild(sch, L"Tables", true)));
    const std::wstring ordersPath = m.NodePath(m.FindChild(m.FindChild(sch, L"Tables", true), L"orders", true), true);
    POINT at{};
    ASSERT_TRUE(NodePoint(tv, m.NodeFromPath(ordersPath, true, true), at));
    ::SendMessageW(tv.Handle(), WM_DROPFILES, WPARAM(MakeDrop(at, {a.wstring()})), 0);
    ASSERT_EQ(tv.lastDropLinks, 1);
    std::string good;
    ASSERT_TRUE(LoadFileBytes(list.wstring(), good));
    const std::string damaged = good + std::string(12, '\0') + "\r\n";
    ::Sleep(1100); // a later write time than the list's own
    {
        std::ofstream out(list, std::ios::binary | std::ios::trunc);
        out << damaged;
    }
    static std::vector<std::wstring> shown;
    shown.clear();
    const TPrefsMsgProc saved = SetPrefsMsgProc([](TPrefsMsgKind k, const std::wstring& t) {
        if (k == pmShowWarning) shown.push_back(t);
    });
    for (int round = 0; round < 2; ++round) {
        m.Tree().FullCollapse();
        PumpQueued();
        PVirtualNode orders = m.NodeFromPath(ordersPath, true, true);
        ASSERT_NE(orders, nullptr);
        PVirtualNode files = m.FindChild(orders, L"Files", true);
        ASSERT_NE(files, nullptr) << "the links read before the damage";
        ASSERT_TRUE(m.Tree().Expand(files));
        ASSERT_EQ(m.Tree().ChildCount(files), 1u);
        EXPECT_EQ(m.NodeHint(m.Tree().Child(files, 0), 0), a.wstring());
    }
    SetPrefsMsgProc(saved);
    ASSERT_EQ(shown.size(), 1u) << "told once";
    EXPECT_NE(shown[0].find(list.wstring() + L" is damaged"), std::wstring::npos) << EncodeUtf8(shown[0]);
    std::string now, kept;
    ASSERT_TRUE(LoadFileBytes(list.wstring(), now));
    ASSERT_TRUE(LoadFileBytes(list.wstring() + L".bad", kept));
    EXPECT_TRUE(now == damaged) << "the list is as it was";
    EXPECT_TRUE(kept == damaged) << "the copy beside it";
    // The user's drop writes the list whole: both links, no damage.
    m.Tree().FullCollapse();
    PumpQueued();
    ASSERT_TRUE(m.Tree().Expand(Schema(m)));
    ASSERT_TRUE(m.Tree().Expand(m.FindChild(Schema(m), L"Tables", true)));
    ASSERT_TRUE(NodePoint(tv, m.NodeFromPath(ordersPath, true, true), at));
    ::SendMessageW(tv.Handle(), WM_DROPFILES, WPARAM(MakeDrop(at, {b.wstring()})), 0);
    EXPECT_EQ(tv.lastDropLinks, 1);
    ASSERT_TRUE(LoadFileBytes(list.wstring(), now));
    EXPECT_EQ(now.find('\0'), std::string::npos);
    EXPECT_NE(now.find("a.sql"), std::string::npos);
    EXPECT_NE(now.find("b.sql"), std::string::npos);
    p->SetToolState(p->ToolState() & ~DtoBit(dtoFiles));
    m.SetFileAssoc(nullptr);
    fs::remove_all(dir);
}

} // namespace qv

namespace qv {

// The comment of an object is edited in place in the "Extended Properties" column shown after
// the types: the editor opens on the stored comment (also with Right on an open node), and what
// it commits is written to the server with its quote doubled and shown from the cache at once.
// Without the types the comment is the second column and is not edited in place.
TEST_F(DBExplorerPanWin, ACommentIsEditedInPlaceAndWrittenToTheServer) {
    ASSERT_TRUE(am->dbm->ExecNonQuery(L"COMMENT ON TABLE xpl_main.items IS NULL"));
    TDBExplorerPan* p = ShowDBExplorer(edit, x);
    ASSERT_NE(p, nullptr);
    TqvDbTreeView& tv = *p->Tree();
    TDbTreeModel& m = tv.DbModel();
    p->SetToolState(p->ToolState() | DtoBit(dtoShowTypes) | DtoBit(dtoComments));
    ASSERT_EQ(tv.ColumnCount(), 4);
    EXPECT_GT(tv.HeaderHeight(), 0);
    PVirtualNode sch = Schema(m);
    ASSERT_TRUE(m.Tree().Expand(sch));
    PVirtualNode tables = m.FindChild(sch, L"Tables", true);
    ASSERT_TRUE(m.Tree().Expand(tables));
    PVirtualNode items = m.FindChild(tables, L"items", true);
    ASSERT_NE(items, nullptr);
    tv.SelectNode(items);
    EXPECT_FALSE(tv.CanEditCommentAt(tables, 3)) << "a folder has no comment";
    ASSERT_TRUE(tv.EditComment(items));
    HWND ed = tv.EditorHandle();
    ASSERT_NE(ed, nullptr);
    const std::wstring text = L"it's the \"items\" table";
    ::SetWindowTextW(ed, text.c_str());
    PumpMessages(200);
    const fs::path png = fs::temp_directory_path() / "qv-explorer-comment.png";
    EXPECT_TRUE(SaveWindowPng(png.wstring(), top));
    tv.EndEditNode(true);
    bool ok = false;
    EXPECT_EQ(ExecQueryText(*am->dbm, L"SELECT obj_description('xpl_main.items'::regclass, 'pg_class')", &ok), text);
    items = m.FindChild(m.FindChild(Schema(m), L"Tables", true), L"items", true);
    EXPECT_EQ(m.CellText(items, 3), text);
    // The editor opens on the stored comment; Right on a node without children opens it too.
    PVirtualNode views = m.FindChild(Schema(m), L"Views", true);
    ASSERT_TRUE(m.Tree().Expand(views));
    PVirtualNode view = m.FindChild(views, L"v_orders", true);
    ASSERT_TRUE(m.Tree().Expand(view));
    tv.SelectNode(view);
    ::SetFocus(tv.Handle());
    ::SendMessageW(tv.Handle(), WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_TRUE(tv.IsEditing());
    tv.EndEditNode(false);
    tv.SelectNode(items);
    ASSERT_TRUE(tv.EditComment(items));
    const int n = ::GetWindowTextLengthW(tv.EditorHandle());
    std::wstring shown(size_t(n) + 1, L'\0');
    ::GetWindowTextW(tv.EditorHandle(), shown.data(), n + 1);
    shown.resize(size_t(n));
    EXPECT_EQ(shown, text);
    tv.EndEditNode(false);
    // Types hidden: the comment is column 1, shown but not edited there.
    p->SetToolState(p->ToolState() & ~DtoBit(dtoShowTypes));
    EXPECT_EQ(tv.ColumnCount(), 2);
    items = m.FindChild(m.FindChild(Schema(m), L"Tables", true), L"items", true);
    EXPECT_EQ(m.Tree().GetText(items, 1), text);
    EXPECT_FALSE(tv.EditNode(items, 1));
    ASSERT_TRUE(am->dbm->ExecNonQuery(L"COMMENT ON TABLE xpl_main.items IS NULL"));
}

} // namespace qv

namespace qv {
// F2 edits an object's name in place; a new name goes to the dependencies wizard as its filter,
// the old one or Escape asks nothing, and a target without refactoring rules offers no rename.
TEST_F(DBExplorerPanWin, F2RenamesAnObjectThroughTheDependenciesWizard) {
    TDBExplorerPan* p = ShowDBExplorer(edit, x);
    ASSERT_NE(p, nullptr);
    TqvDbTreeView& tv = *p->Tree();
    PVirtualNode odd = FolderChild(tv.DbModel(), L"Tables", L"Odd\"Name");
    ASSERT_NE(odd, nullptr);
    PVirtualNode tables = odd->Parent();
    auto rename = [&](PVirtualNode n, const wchar_t* text, bool accept) {
        tv.SelectNode(n);
        ::SetFocus(tv.Handle());
        if (p->KeyCommand(VK_F2) != cmdRename) return false;
        EXPECT_TRUE(tv.IsEditing());
        ::SetWindowTextW(tv.EditorHandle(), text);
        tv.EndEditNode(accept);
        PumpQueued();
        return true;
    };
    ASSERT_TRUE(rename(odd, L"Odd\"Name", true));
    EXPECT_TRUE(target->wizards.empty()) << "the name did not change";
    ASSERT_TRUE(rename(odd, L"x", false));
    EXPECT_TRUE(target->wizards.empty()) << "Escape";
    ASSERT_TRUE(rename(odd, L"New'Name", true));
    ASSERT_EQ(target->wizards.size(), 1u);
    EXPECT_EQ(target->wizards[0], std::to_wstring(cmdShowDependencies) + L" Odd\"Name New'Name");
    EXPECT_FALSE(rename(tables, L"y", true)) << "a folder";
    ClosePanes(IsPaneOf<TDBExplorerPan>, nullptr, L"");
    PumpQueued();
    x.hasRefactorRules = false;
    p = ShowDBExplorer(edit, x);
    ASSERT_NE(p, nullptr);
    PVirtualNode s2 = Schema(p->Tree()->DbModel());
    ASSERT_TRUE(p->Tree()->DbModel().Tree().Expand(s2));
    p->Tree()->SelectNode(s2);
    EXPECT_EQ(p->KeyCommand(VK_F2), 0);
    EXPECT_EQ(target->wizards.size(), 1u);
}

// A document opened from the explorer in a new editor window shows the same place in that
// window's explorer: the expanded levels and the selected object.
TEST_F(DBExplorerPanWin, AnotherWindowsExplorerGetsThisOnesExpansionAndSelection) {
    TDBExplorerPan* p = ShowDBExplorer(edit, x);
    ASSERT_NE(p, nullptr);
    TDbTreeModel& m = p->Tree()->DbModel();
    PVirtualNode fn = FolderChild(m, L"Functions", L"total_of");
    ASSERT_NE(fn, nullptr);
    p->Tree()->SelectNode(fn);
    const std::wstring path = m.NodePath(fn, true);

    HWND top2 = ::CreateWindowExW(0, L"STATIC", L"second", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, 40, 40,
                                  900, 560, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    HWND edit2 = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE | WS_BORDER, 0, 0, 880, 520,
                                   top2, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    DockTargetWindows() = [this, edit2] { return std::vector<HWND>{edit, edit2}; };
    TAssistManager am2(&pref_);
    am2.queryList = &view_;
    ASSERT_TRUE(Connected(am2, PgConnInfo()));
    TPaneTarget target2(edit2);
    target2.am = &am2;
    am2.trm = &target2;
    TExplorerTarget x2 = x;
    x2.trm = &target2;
    x2.am = &am2;
    x2.editor = target2.em.ec;

    TDBExplorerPan* q = CopyExplorerState(*p, edit2, x2);
    ASSERT_NE(q, nullptr);
    EXPECT_NE(q, p);
    EXPECT_EQ(GetDBExplorerPan(edit2), q);
    TDbTreeModel& m2 = q->Tree()->DbModel();
    const auto& sel = m2.Tree().SelectedNodes();
    ASSERT_EQ(sel.size(), 1u);
    EXPECT_EQ(m2.NodePath(sel.front(), true), path);
    EXPECT_TRUE(m2.Tree().Expanded(sel.front()->Parent())) << "the Functions folder";
    EXPECT_EQ(m2.Manager(), &am2) << "the other window's own connection";
    q->Tree()->ScrollIntoView(sel.front());
    PumpMessages(200);
    EXPECT_TRUE(SaveWindowPng((fs::temp_directory_path() / "qv-explorer-copied-state.png").wstring(), top2));
    // The first window keeps its own state.
    EXPECT_EQ(m.NodePath(m.Tree().SelectedNodes().front(), true), path);
    ClosePanes(IsPaneOf<TDBExplorerPan>, nullptr, L"");
    PumpQueued();
    ::DestroyWindow(top2);
}

// The automatic-refresh switch belongs to the connection's cache: flipped in one pane, every
// pane on that connection shows it.
TEST_F(DBExplorerPanWin, TheAutomaticRefreshSwitchShowsInEveryPaneOnTheConnection) {
    TDBExplorerPan* p = ShowDBExplorer(edit, x);
    ASSERT_NE(p, nullptr);
    HWND top2 = ::CreateWindowExW(0, L"STATIC", L"second", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, 40, 40,
                                  900, 560, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    HWND edit2 = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE | WS_BORDER, 0, 0, 880, 520,
                                   top2, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    DockTargetWindows() = [this, edit2] { return std::vector<HWND>{edit, edit2}; };
    TPaneTarget target2(edit2);
    target2.am = am.get();
    TExplorerTarget x2 = x;
    x2.trm = &target2;
    x2.editor = target2.em.ec;
    TDBExplorerPan* q = ShowDBExplorer(edit2, x2);
    ASSERT_NE(q, nullptr);
    ASSERT_NE(q, p);
    auto caption = [](TDBExplorerPan* pane) {
        wchar_t text[8] = {};
        ::GetWindowTextW(pane->Button(cmdExplAutoRefresh), text, 8);
        return std::wstring(text);
    };
    // The switch shows its switched-on or switched-off picture.
    auto picture = [](TDBExplorerPan* pane) {
        return ::SendMessageW(pane->Button(cmdExplAutoRefresh), BM_GETIMAGE, IMAGE_BITMAP, 0);
    };
    ASSERT_TRUE(am->cache->autoUpdCache);
    EXPECT_EQ(caption(q), L"A");
    const LRESULT onPicture = picture(q);
    EXPECT_NE(onPicture, 0);
    p->PopupOnClick(cmdExplAutoRefresh);
    EXPECT_FALSE(am->cache->autoUpdCache);
    EXPECT_NE(picture(q), 0);
    EXPECT_NE(picture(q), onPicture);
    EXPECT_EQ(caption(p), L"a");
    EXPECT_EQ(caption(q), L"a") << "the other pane on the connection shows the switch too";
    q->PopupOnClick(cmdExplAutoRefresh);
    EXPECT_EQ(caption(p), L"A");
    EXPECT_EQ(caption(q), L"A");
    ClosePanes(IsPaneOf<TDBExplorerPan>, nullptr, L"");
    PumpQueued();
    ::DestroyWindow(top2);
}

// Two servers in one explorer: the target's PostgreSQL connection first, then a saved MariaDB
// connection that is opened only when its node is first expanded; objects are leaves there, as
// in every tree of several. A node's commands run on its own connection (the MariaDB table's
// SELECT is quoted with backticks, a MariaDB database dropped there), and switching back shows
// the target's catalogue alone.
TEST_F(DBExplorerPanWin, TwoServersSideBySideEachNodeOnItsOwnConnection) {
    static std::vector<std::unique_ptr<TQueryPref>> myQueries;
    static std::vector<TQueryPref*> myView;
    static TAssistPref myPref{nullptr};
    if (myView.empty()) ASSERT_TRUE(LoadFactoryQueriesFor(myPref, dbMySql, myQueries, myView));
    auto my = std::make_unique<TAssistManager>(&myPref);
    my->queryList = &myView;
    ASSERT_TRUE(Connected(*my, MyConnInfo()));
    for (const wchar_t* s : {L"DROP DATABASE IF EXISTS xpl_two", L"CREATE DATABASE xpl_two",
                             L"CREATE TABLE xpl_two.t_two (id int, name varchar(20))",
                             L"DROP DATABASE IF EXISTS xpl_two_gone", L"CREATE DATABASE xpl_two_gone"})
        ASSERT_TRUE(my->dbm->ExecNonQuery(s)) << EncodeUtf8(my->dbm->lastError);
    my->cache->Clear(true);
    int opened = 0;
    x.serverConns = [&] {
        return std::vector<TDbTreeConn>{{L"MariaDB saved", nullptr, 0, [&]() -> TAssistManager* {
                                             ++opened;
                                             return my.get();
                                         }}};
    };
    TBoxAnswers boxes;
    TDBExplorerPan* p = ShowDBExplorer(edit, x);
    ASSERT_NE(p, nullptr);
    TqvDbTreeView& tv = *p->Tree();
    TDbTreeModel& m = tv.DbModel();
    PumpMessages(400);
    p->SetTreeKind(dtkMutliServer);
    EXPECT_EQ(p->TreeKind(), dtkMutliServer);
    TVirtualTree& t = m.Tree();
    ASSERT_EQ(t.ChildCount(nullptr), 2u);
    PVirtualNode own = t.Child(nullptr, 0), second = t.Child(nullptr, 1);
    EXPECT_EQ(m.NodeName(own), am->GetConnName());
    EXPECT_EQ(m.NodeName(second), L"MariaDB saved");
    EXPECT_EQ(opened, 0) << "listing the servers opens none";

    ASSERT_TRUE(t.Expand(own));
    PVirtualNode pgDb = m.FindChild(own, PgConnInfo().dbName, true);
    ASSERT_NE(pgDb, nullptr);
    ASSERT_TRUE(t.Expand(pgDb));
    PVirtualNode pgSchema = m.FindChild(pgDb, L"xpl_main", true);
    ASSERT_NE(pgSchema, nullptr);
    ASSERT_TRUE(t.Expand(pgSchema));
    ASSERT_TRUE(t.Expand(second));
    EXPECT_EQ(opened, 1);
    PVirtualNode tTwo = m.NodeFromPath(L"MariaDB saved|xpl_two|t_two", false, true);
    ASSERT_NE(tTwo, nullptr) << EncodeUtf8(m.lastError);
    for (PVirtualNode n = tTwo->Parent(); n; n = n->Parent()) t.Expand(n);
    EXPECT_EQ(m.NodeManager(tTwo), my.get());
    EXPECT_EQ(m.NodeManager(pgSchema), am.get());

    // The MariaDB table's SELECT, built on its own connection.
    tv.SelectNode(tTwo);
    ASSERT_NE(FindOEMenuItem(p->MenuItems(), kCopySqlBit + cskSelect), nullptr);
    CopyTextToClipboard(L"");
    p->PopupOnClick(kCopySqlBit + cskSelect);
    const std::wstring copied = ClipboardText();
    EXPECT_NE(copied.find(L"`xpl_two`.`t_two`"), std::wstring::npos) << EncodeUtf8(copied);

    // The picture: both servers open, the target's first (its database folded so the second
    // server's databases show too).
    t.Collapse(pgDb);
    tv.ScrollIntoView(own);
    PumpMessages(300);
    const fs::path png = fs::temp_directory_path() / "qv-explorer-two-servers.png";
    ASSERT_TRUE(SaveWindowPng(png.wstring(), top));
    POINT ownAt{}, secondAt{};
    EXPECT_TRUE(NodePoint(tv, own, ownAt));
    EXPECT_TRUE(NodePoint(tv, second, secondAt));
    EXPECT_LT(ownAt.y, secondAt.y);

    // A MariaDB database is dropped on MariaDB.
    PVirtualNode gone = m.NodeFromPath(L"MariaDB saved|xpl_two_gone", false, true);
    ASSERT_NE(gone, nullptr);
    const std::wstring asked = DropAnsweringYes(*p, gone, boxes);
    EXPECT_NE(asked.find(L"xpl_two_gone"), std::wstring::npos) << EncodeUtf8(asked);
    bool ok = false;
    EXPECT_EQ(
        TrimStr(ExecQueryText(
            *my->dbm, L"SELECT count(*) FROM information_schema.schemata WHERE schema_name = 'xpl_two_gone'", &ok)),
        L"0");
    EXPECT_EQ(TrimStr(ExecQueryText(*am->dbm, L"SELECT count(*) FROM pg_namespace WHERE nspname = 'xpl_main'", &ok)),
              L"1");
    // Reloading the MariaDB cache refills the tree with both servers still open.
    my->cache->Clear(true);
    EXPECT_FALSE(m.CheckCache());
    EXPECT_TRUE(t.Expanded(t.Child(nullptr, 0)));
    EXPECT_TRUE(t.Expanded(t.Child(nullptr, 1)));

    p->SetTreeKind(dtkDBExplorer);
    ASSERT_GT(t.ChildCount(nullptr), 0u);
    EXPECT_NE(m.NodeData(t.Child(nullptr, 0))->nodeType, dbeConnection);
    ClosePanes(IsPaneOf<TDBExplorerPan>, nullptr, L"");
    PumpQueued();
    (void)my->dbm->ExecNonQuery(L"DROP DATABASE xpl_two");
    (void)my->dbm->ExecNonQuery(L"DROP DATABASE IF EXISTS xpl_two_gone");
}

} // namespace qv
