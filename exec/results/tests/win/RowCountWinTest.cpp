// The row-count window under Wine: its grid of tables and counts, and a second call that
// refills the same window.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>

#include "db/TableData.h"
#include "exec/results/win/RowCountForm.h"
#include "exec/results/win/TablePan.h"
#include "foundation/MyList.h"
#include "tools/pngshot/PngShot.h"
#include "ui/vcl/win/StdCtrls.h"
#include "ui/win/BaseForm.h"
#include "ui/win/PanWnd.h"

namespace qv {

namespace {

namespace fs = std::filesystem;

class RowCountWin : public testing::Test {
protected:
    fs::path ini = fs::temp_directory_path() / ("qv_rowcounts_" + std::to_string(::GetCurrentProcessId()) + ".ini");
    void SetUp() override { SetFormsIniFileName(ini.wstring()); }
    void TearDown() override {
        if (TfmCountRows* f = OpenRowCounts()) f->btnClose->Click();
        PumpUntil([] { return OpenRowCounts() == nullptr; }, 3000);
        SetFormsIniFileName(L"");
        fs::remove(ini);
    }
};

std::unique_ptr<TMyStringList> Tables(std::initializer_list<std::pair<const wchar_t*, std::intptr_t>> items) {
    auto l = std::make_unique<TMyStringList>();
    for (const auto& [name, count] : items) l->AddStr(L"", name)->data = count;
    return l;
}

TEST_F(RowCountWin, ShowsTheCountsAndASecondCallRefillsTheSameWindow) {
    auto first = Tables({{L"public.orders", 120}, {L"public.audit", -1}});
    ShowRowCounts(nullptr, L"schema qv.public", L"Total rows: 120 in 2 tables", *first);
    TfmCountRows* f = OpenRowCounts();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return ::IsWindowVisible(f->Handle()) != 0; }));
    EXPECT_EQ(f->Caption(), L"schema qv.public");
    EXPECT_EQ(f->lblInfo->Caption(), L"Total rows: 120 in 2 tables");
    ASSERT_NE(f->tabPan, nullptr);
    // The store's cell reads are not const: the pane's accessor is const on one side only.
    auto* td = const_cast<TTableData*>(f->tabPan->Table());
    ASSERT_NE(td, nullptr);
    ASSERT_EQ(td->RowsCnt(), 2);
    EXPECT_EQ(td->GetCell(0, 0), L"public.orders");
    EXPECT_EQ(td->GetCell(1, 0), L"120");
    EXPECT_TRUE(td->CellIsNull(1, 1)) << "an unknown count is NULL";
    // The grid fills the panel between the info and the button.
    RECT grid{}, panel{};
    ::GetWindowRect(PanWindow(f->tabPan), &grid);
    ::GetWindowRect(f->pnlGrid->Handle(), &panel);
    EXPECT_EQ(grid.right - grid.left, panel.right - panel.left);
    EXPECT_EQ(grid.bottom - grid.top, panel.bottom - panel.top);
    SaveWindowPng(L"rowcounts_first.png", f->Handle());

    const HWND wnd = f->Handle();
    const HWND oldGrid = PanWindow(f->tabPan);
    auto second = Tables({{L"main.t1", 3}, {L"main.t2", 4}, {L"main.t3", 5}});
    ShowRowCounts(nullptr, L"database main", L"Total rows: 12 in 3 tables", *second);
    EXPECT_EQ(OpenRowCounts(), f) << "a second window was made";
    EXPECT_EQ(f->Handle(), wnd);
    EXPECT_FALSE(::IsWindow(oldGrid)) << "the previous grid was not freed";
    EXPECT_EQ(f->Caption(), L"database main");
    EXPECT_EQ(f->lblInfo->Caption(), L"Total rows: 12 in 3 tables");
    ASSERT_NE(f->tabPan, nullptr);
    EXPECT_EQ(f->tabPan->Table()->RowsCnt(), 3);

    // Close frees the window and clears its variable.
    f->btnClose->Click();
    EXPECT_EQ(OpenRowCounts(), nullptr);
    EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(wnd); }, 3000)) << "the closed window is not freed";
}

} // namespace

} // namespace qv
