// Editing in the results grid under Wine: the in-place editor over its cell with its key filter
// and key routing, a changed cell painted as changed and undone, a save whose failed row stays
// an edit and is reported to the Messages pane, a paste of copied rows from the clipboard, and
// the script written to a file.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>

#include "db/DbUnit.h"
#include "db/TableData.h"
#include "db/win/TableClipboard.h"
#include "exec/results/GridTarget.h"
#include "exec/results/win/TablePan.h"
#include "exec/results/win/TablePanEdit.h"
#include "exec/results/win/TablePanNodes.h"
#include "foundation/MySysUtils.h"
#include "foundation/SysSeams.h"
#include "tools/pngshot/PngShot.h"
#include "ui/win/PanWnd.h"

namespace qv {
namespace {

LRESULT CALLBACK EditHostProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return ::DefWindowProcW(w, m, wp, lp); }

struct TEditHost {
    HWND frame = nullptr;
    TEditHost() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = EditHostProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"QvGridEditTestHost";
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        ::RegisterClassW(&wc);
        frame = ::CreateWindowExW(0, wc.lpszClassName, L"grid", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 10, 10, 640, 360,
                                  nullptr, nullptr, wc.hInstance, nullptr);
        ::ShowWindow(frame, SW_SHOW);
        PumpUntil([this] { return ::IsWindowVisible(frame) != 0; });
    }
    ~TEditHost() {
        ::DestroyWindow(frame);
        PumpQueued();
    }
};

// Records prepared statements; RowsAffected answers from a script (1 when it is empty).
class TSaveRecorder : public TDBManager {
public:
    TSaveRecorder() : TDBManager(dbPostgre) {
        dcType = dcPgLib;
        connected = true;
    }
    std::vector<std::wstring> prepared;
    std::deque<int64_t> affected;
    void StmtClose(bool) override {}
    void StmtCancel() override {}
    bool Prepare(const std::wstring& s, bool) override {
        prepared.push_back(s);
        return true;
    }
    bool Bind(void*) override { return true; }
    bool Execute() override { return true; }
    bool Execute(const std::wstring&, bool, bool) override { return true; }
    bool Define(void*) override { return true; }
    bool Fetch(uint32_t& cnt) override {
        cnt = 0;
        return false;
    }
    bool Describe(const std::wstring&, TDescArr&) override { return false; }
    bool DescribeCols(TDescArr&, int, int, PExecMsgArr) override { return false; }
    void GetExecMessages(TExecMsgArr&) override {}
    std::unique_ptr<TDBManager> Clone(bool) override { return nullptr; }
    int64_t RowsAffected() override {
        if (affected.empty()) return 1;
        const int64_t n = affected.front();
        affected.pop_front();
        return n;
    }
};

class TFakeTarget : public IGridTarget {
public:
    HWND editor = nullptr;
    int previews = 0;
    bool HasAssist() override { return true; }
    std::wstring ServerName() override { return {}; }
    int DbType() override { return dbPostgre; }
    bool DbConnect() override { return true; }
    bool ChangeDb(const std::wstring&) override { return false; }
    void RestoreDb() override {}
    bool StartDataPreview(const TGridPreviewArgs&) override {
        ++previews;
        return true;
    }
    bool CanRunCommand(std::uint16_t) override { return true; }
    void RunCommand(std::uint16_t, const std::wstring&) override {}
    std::wstring GridFontName() override { return {}; }
    int GridFontSize() override { return 0; }
    TColor MatchColor() override { return clRed; }
    std::wstring ExportFmt() override { return {}; }
    std::uintptr_t EditorWnd() override { return std::uintptr_t(editor); }
    bool TableKeys(const std::wstring&, std::vector<TGridTableKey>&) override { return false; }
};

void AddRowCells(TTableData& t, int id, const std::wstring& name, bool noteNull) {
    const int raw = int(t.raw.size());
    TRawData r(4);
    std::memcpy(r.data(), &raw, 4);
    RawAppendCell(r, &id, 4);
    const std::u16string n(name.begin(), name.end()), note = u"note";
    RawAppendCell(r, n.data(), int32_t(n.size() * 2));
    RawAppendCell(r, noteNull ? nullptr : note.data(), noteNull ? -1 : int32_t(note.size() * 2));
    t.raw.push_back(std::move(r));
    t.rows.push_back(raw);
}

// Table t: id (int key), name (text), note (nullable text); rows 1..3 named a, b, c.
TTablePan* EditablePane(HWND parent) {
    auto t = std::make_unique<TTableData>(nullptr);
    auto col = [&](const wchar_t* name, TRawStorage k, const wchar_t* type, bool nullable, wchar_t key) {
        TDescRec d;
        d.colName = name;
        d.typeName = type;
        d.rawStorage = k;
        d.isNull = nullable;
        d.col_key = key;
        d.colLen = 20;
        t->cols.push_back(d);
    };
    col(L"id", rsINT32, L"int4", false, L'P');
    col(L"name", rsWCHAR, L"text", false, 0);
    col(L"note", rsWCHAR, L"text", true, 0);
    for (int i = 1; i <= 3; ++i) AddRowCells(*t, i, std::wstring(1, wchar_t(L'a' + i - 1)), i == 3);
    t->tblName = L"t";
    t->dbType = dbPostgre;
    TTablePan* p = CreateTablePan(std::move(t), parent);
    if (p) p->editLinkType = klPrimary;
    return p;
}

std::wstring Text(HWND e) {
    wchar_t buf[256] = L"";
    ::GetWindowTextW(e, buf, 256);
    return buf;
}

COLORREF PanePixel(TTablePan* p, int x, int y) {
    ::RedrawWindow(p->Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    RECT r{};
    ::GetClientRect(p->Window(), &r);
    HDC wdc = ::GetDC(p->Window());
    HDC dc = ::CreateCompatibleDC(wdc);
    HBITMAP bmp = ::CreateCompatibleBitmap(wdc, r.right, r.bottom);
    HGDIOBJ old = ::SelectObject(dc, bmp);
    ::ReleaseDC(p->Window(), wdc);
    ::PrintWindow(p->Window(), dc, PW_CLIENTONLY);
    const COLORREF c = ::GetPixel(dc, x, y);
    ::SelectObject(dc, old);
    ::DeleteObject(bmp);
    ::DeleteDC(dc);
    return c;
}

TPCell* Cell(TTablePan* p, int col, int row) {
    for (int i = 0; i < p->RowNodes(); ++i)
        if (p->RowNode(i)->RowNo() == row) return p->RowNode(i)->Cell(col);
    return nullptr;
}

std::vector<std::wstring> g_boxes;
int RecordBox(const std::wstring& text, const std::wstring&, unsigned) {
    g_boxes.push_back(text);
    return 1;
}

} // namespace

TEST(TablePanEditWin, ATableWithoutKeyIsRefusedWithItsReason) {
    InstallTablePanEdit();
    TEditHost host;
    TTablePan* p = EditablePane(host.frame);
    ASSERT_NE(p, nullptr);
    p->editLinkType = klNone; // no complete key of the table is in the result
    auto* old = SysSeams().msgBox;
    SysSeams().msgBox = &RecordBox;
    g_boxes.clear();
    p->SetSelection({1, 1, 1, 1});
    ::SendMessageW(p->Window(), WM_KEYDOWN, VK_F2, 0);
    SysSeams().msgBox = old;
    EXPECT_FALSE(p->editMode);
    EXPECT_FALSE(p->IsEditing());
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_NE(g_boxes[0].find(L"t cannot be edited here: the table has no primary or unique key"), std::wstring::npos)
        << EncodeUtf8(g_boxes[0]);
    TPanWnd::Free(p);
}

TEST(TablePanEditWin, TheEditorSitsOnItsCellFiltersKeysAndCommitsWithUndo) {
    InstallTablePanEdit();
    // A cell's colour is sampled below: the pointer, wherever an earlier program left it, goes
    // off the grid first, or the cell under it shows the hover colour.
    ASSERT_TRUE(MovePointerTo({1000, 800}));
    TEditHost host;
    TTablePan* p = EditablePane(host.frame);
    ASSERT_NE(p, nullptr);
    PumpQueued();
    p->SetSelection({1, 2, 1, 2});
    p->RunCommand(gcEdit);
    ASSERT_TRUE(p->editMode);
    ASSERT_TRUE(p->IsEditing());
    EXPECT_EQ(Text(p->inpEdit), L"2");
    // The editor covers its cell.
    TPCell* c = Cell(p, 1, 2);
    ASSERT_NE(c, nullptr);
    RECT er{};
    ::GetWindowRect(p->inpEdit, &er);
    ::MapWindowPoints(nullptr, p->Window(), reinterpret_cast<POINT*>(&er), 2);
    EXPECT_LE(er.left, c->left);
    EXPECT_LE(er.top, c->top);
    EXPECT_GE(er.right, c->Right());
    EXPECT_GE(er.bottom, c->Bottom());
    // A letter is refused in an integer column; a digit replaces the selected text.
    ::SendMessageW(p->inpEdit, WM_CHAR, L'a', 1);
    EXPECT_EQ(Text(p->inpEdit), L"2");
    ::SendMessageW(p->inpEdit, WM_CHAR, L'7', 1);
    EXPECT_EQ(Text(p->inpEdit), L"7");
    // Enter goes to the grid, which stores the text.
    ::SendMessageW(p->inpEdit, WM_KEYDOWN, VK_RETURN, 1);
    EXPECT_FALSE(p->IsEditing());
    EXPECT_EQ(p->Table()->GetCell(0, 1), L"7");
    EXPECT_EQ(p->editData.size(), 1u);
    EXPECT_TRUE(p->IsModified(1, 2));
    EXPECT_FALSE(p->IsModified(2, 2));
    // Away from the selection the changed cell shows its own colour.
    p->SetSelection({3, 3, 3, 3});
    const COLORREF changed = PanePixel(p, c->Right() - 4, c->top + c->Height / 2);
    EXPECT_EQ(changed, RGB(255, 255, 204)) << std::hex << changed;
    // Esc closes the editor without storing.
    p->SetSelection({2, 1, 2, 1});
    ::SendMessageW(p->Window(), WM_KEYDOWN, VK_RETURN, 0);
    ASSERT_TRUE(p->IsEditing());
    ::SendMessageW(p->inpEdit, WM_CHAR, L'z', 1);
    ::SendMessageW(p->inpEdit, WM_KEYDOWN, VK_ESCAPE, 1);
    EXPECT_FALSE(p->IsEditing());
    EXPECT_EQ(p->Table()->GetCell(1, 0), L"a");
    // Typing on a closed editor: a refused letter opens nothing, a digit opens it with itself.
    p->SetSelection({1, 3, 1, 3});
    ::SendMessageW(p->Window(), WM_CHAR, L'q', 1);
    EXPECT_FALSE(p->IsEditing());
    ::SendMessageW(p->Window(), WM_CHAR, L'5', 1);
    ASSERT_TRUE(p->IsEditing());
    EXPECT_EQ(Text(p->inpEdit), L"5");
    p->CancelEdit();
    // Undo gives the first change back.
    p->RunCommand(gcUndo);
    EXPECT_EQ(p->Table()->GetCell(0, 1), L"2");
    EXPECT_TRUE(p->editData.empty());
    TPanWnd::Free(p);
}

TEST(TablePanEditWin, ASaveKeepsAndReportsTheRowThatFailed) {
    InstallTablePanEdit();
    TEditHost host;
    TTablePan* p = EditablePane(host.frame);
    ASSERT_NE(p, nullptr);
    TSaveRecorder dbm;
    TFakeTarget target;
    target.editor = host.frame;
    p->trm = &target;
    p->stmText = L"select * from t";
    p->tbl->dbm = &dbm;
    std::vector<std::pair<std::wstring, int>> rows;
    int panes = 0;
    SaveMessagesSink().newPane = [&](HWND, const std::wstring& hint) {
        ++panes;
        EXPECT_EQ(hint, L"Update table t messages");
        return host.frame;
    };
    SaveMessagesSink().addRow = [&](HWND, const std::wstring& text, int kind) { rows.emplace_back(text, kind); };
    p->RunCommand(gcEdit);
    ASSERT_TRUE(p->SetCellChecked(2, 1, TVariant(L"A")));
    ASSERT_TRUE(p->SetCellChecked(2, 2, TVariant(L"B")));
    dbm.affected = {0, 1}; // the first row is gone from the table
    p->RunCommand(gcSaveChanges);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].first, L"Row 1. Execute UPDATE failed. UPDATE affected 0 rows instead of one.");
    EXPECT_EQ(rows[0].second, 0);
    EXPECT_EQ(panes, 1);
    ASSERT_EQ(p->editData.size(), 1u);
    EXPECT_TRUE(p->IsModified(2, 1));
    EXPECT_FALSE(p->IsModified(2, 2));
    EXPECT_EQ(target.previews, 0); // no refresh while an edit is left
    // Saved again with success: nothing left, and the result is read anew.
    dbm.prepared.clear();
    p->RunCommand(gcSaveChanges);
    EXPECT_EQ(dbm.prepared.size(), 1u);
    EXPECT_TRUE(p->editData.empty());
    EXPECT_EQ(target.previews, 1);
    SaveMessagesSink() = TSaveMessagesSink();
    p->trm = nullptr;
    TPanWnd::Free(p);
}

TEST(TablePanEditWin, CopiedRowsPasteAsNewRowsAndTheScriptGoesToItsFile) {
    InstallTablePanEdit();
    TEditHost host;
    TTablePan* p = EditablePane(host.frame);
    ASSERT_NE(p, nullptr);
    p->RunCommand(gcEdit);
    // Rows copied with their header line: the marker says so, the header is skipped.
    const std::wstring text = L"id\tname\tnote\r\n4\td\t\r\n5\te\tx";
    ASSERT_TRUE(::OpenClipboard(p->Window()));
    ::EmptyClipboard();
    HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    std::memcpy(::GlobalLock(h), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    ::GlobalUnlock(h);
    ::SetClipboardData(CF_UNICODETEXT, h);
    HGLOBAL m = ::GlobalAlloc(GMEM_MOVEABLE, 1);
    *static_cast<std::uint8_t*>(::GlobalLock(m)) = 1;
    ::GlobalUnlock(m);
    ::SetClipboardData(TableValuesClipboardFormat(), m);
    ::CloseClipboard();
    p->SetSelection({1, 1, 1, 1});
    p->RunCommand(gcPaste);
    ASSERT_EQ(p->Table()->RowsCnt(), 5);
    EXPECT_EQ(p->dataMax.y, 5);
    EXPECT_EQ(p->Table()->GetCell(1, 3), L"d");
    EXPECT_TRUE(p->Table()->CellIsNull(2, 3));
    EXPECT_EQ(p->Table()->GetCell(2, 4), L"x");
    EXPECT_TRUE(p->IsModified(3, 5));

    const std::filesystem::path file = std::filesystem::temp_directory_path() / "qv_grid_edits.sql";
    std::filesystem::remove(file);
    std::wstring proposed;
    SetScriptFileChooser([&](const std::wstring& proposal) {
        proposed = proposal;
        return file.wstring();
    });
    ASSERT_TRUE(p->SetCellChecked(2, 1, TVariant(L"A")));
    p->RunCommand(gcSaveChangesAsScript);
    SetScriptFileChooser(nullptr);
    EXPECT_EQ(proposed, L"data");
    std::ifstream in(file, std::ios::binary);
    const std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // UTF-8 with its mark: every name and value of the script survives the file.
    EXPECT_EQ(s.rfind("\xEF\xBB\xBF/" + std::string(60, '*') + "\r\n * Generated by Quorvane ", 0), 0u) << s;
    EXPECT_NE(s.find(" * Source: t\r\n " + std::string(60, '*') + "/\r\n\r\n"), std::string::npos) << s;
    EXPECT_NE(s.find("INSERT INTO \"t\" (\"id\",\"name\",\"note\")\r\nVALUES (4, U&'d', NULL);"), std::string::npos)
        << s;
    EXPECT_NE(s.find("UPDATE \"t\"\r\nSET \"name\" = U&'A'\r\nWHERE (\"id\" = 1);"), std::string::npos) << s;
    EXPECT_EQ(p->editData.size(), 9u); // a script keeps the edits
    in.close();
    std::filesystem::remove(file);
    TPanWnd::Free(p);
}

} // namespace qv
