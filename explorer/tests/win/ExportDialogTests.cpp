// The export dialog under Wine over the PostgreSQL test server, one run per command: the
// controls each command shows, the preselected object checked in the tree, the folder mode
// that a second checked object brings, the code pages of the system's multi-language service,
// a picture of each dialog (sampled, and left in the temporary folder to look at) and what OK
// and Cancel give back.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>

#include "assist/cache/AssistUnit.h"
#include "assist/cache/FactoryQueries.h"
#include "assist/cache/tests/FactoryManager.h"
#include "db/tests/DbTestEnv.h"
#include "exec/export/win/CodePagesWin.h"
#include "explorer/win/ExportDialog.h"
#include "ui/win/DrawnImages.h"
#include "foundation/CommandTable.h"
#include "tools/pngshot/PngShot.h"

namespace qv {

namespace {

namespace fs = std::filesystem;

// A timer procedure gets no user pointer, so the running step, its tick count and its start time
// are shared here between TDriver and Tick. One driver at a time can use them.
std::function<void(TfmExport*)> gStep;
int gSteps = 0;
ULONGLONG gStart = 0;

// Runs from the message loop of the modal dialog. Ticks that come before the form is visible
// return early and are not counted, so a step's number counts from the first tick that found the
// dialog showing.
void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    TfmExport* f = OpenExportDialog();
    if (!f || !f->HandleAllocated() || !::IsWindowVisible(f->Handle()) || !gStep) return;
    if (::GetTickCount64() - gStart > 30000) {
        ADD_FAILURE() << "the dialog was still open after 30 s";
        // Clearing the step makes later ticks return at the top, so the failure is reported once.
        // The posted close then ends the modal loop and lets the test go on.
        gStep = nullptr;
        ::PostMessageW(f->Handle(), WM_CLOSE, 0, 0);
        return;
    }
    // Counted before the call, so the first step sees 1, and a tick that arrives while a step
    // pumps messages sees the next number and does not repeat the same work.
    ++gSteps;
    // The call goes through a copy: a nested tick that runs into the time limit empties gStep,
    // which would otherwise destroy the function while it is still running.
    auto step = gStep;
    step(f);
}

// Must be alive before the modal call starts, since that call blocks until a step closes the
// dialog.
struct TDriver {
    UINT_PTR timer;
    explicit TDriver(std::function<void(TfmExport*)> step) {
        gStep = std::move(step);
        gSteps = 0;
        gStart = ::GetTickCount64();
        // Without a window the system picks the timer's id and ignores the one passed, so the
        // returned value is kept for KillTimer.
        timer = ::SetTimer(nullptr, 0, 80, Tick);
    }
    ~TDriver() {
        ::KillTimer(nullptr, timer);
        // The step holds references to locals of the test, so it must not outlast the driver's
        // scope.
        gStep = nullptr;
    }
};

// Pixels of the window that are neither the face colour nor white: text and frames drawn.
int DrawnPixels(HWND wnd, const RECT& r) {
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    int n = 0;
    for (int y = r.top; y < r.bottom; y += 3)
        for (int x = r.left; x < r.right; x += 6) {
            const COLORREF c = ScreenPixel(wnd, x, y);
            if (c != face && c != RGB(255, 255, 255)) ++n;
        }
    return n;
}

class ExportDialogWin : public ::testing::Test {
protected:
    // Runs once for the suite. The schema is dropped first so that tables left by an earlier run
    // don't make the CREATE statements fail.
    static void SetUpTestSuite() {
        ASSERT_TRUE(LoadFactoryQueriesFor(pref_, dbPostgre, queries_, view_));
        TAssistManager setup(&pref_);
        setup.queryList = &view_;
        ASSERT_TRUE(Connected(setup, PgConnInfo()));
        for (const wchar_t* s : {L"DROP SCHEMA IF EXISTS exd_main CASCADE", L"CREATE SCHEMA exd_main",
                                 L"CREATE TABLE exd_main.orders (id int)", L"CREATE TABLE exd_main.items (id int)",
                                 L"CREATE VIEW exd_main.v_orders AS SELECT id FROM exd_main.orders"})
            ASSERT_TRUE(setup.dbm->ExecNonQuery(s)) << EncodeUtf8(setup.dbm->lastError);
        InstallSystemCodePages();
    }
    // Each test gets its own connection, an emptied cache and a new format, so choices stored in
    // fmt by one test don't reach the next.
    void SetUp() override {
        am = std::make_unique<TAssistManager>(&pref_);
        am->queryList = &view_;
        ASSERT_TRUE(Connected(*am, PgConnInfo()));
        am->cache->Clear(true);
        fmt = TExportFormat();
        fmt.defDir = (fs::temp_directory_path() / "").wstring();
        fmt.incHeader = true;
    }
    // The managers keep the addresses of view_ and pref_, so these are static and outlive the
    // manager of each test.
    static inline std::vector<std::unique_ptr<TQueryPref>> queries_;
    static inline std::vector<TQueryPref*> view_;
    static inline TAssistPref pref_{nullptr};
    std::unique_ptr<TAssistManager> am;
    TExportFormat fmt;
};

} // namespace

// The three commands share one fmt, so each run starts from what the run before left in it. The
// singleFile checks therefore also cover the change from a folder back to one file.
TEST_F(ExportDialogWin, EachCommandShowsItsOptionsAndOkGivesTheChoice) {
    struct Case {
        int cmd;
        const char* png;
        const wchar_t* caption;
        bool format, binary, outCode;
    };
    const Case cases[] = {
        {cmdExportTo, "qv-export-60946.png", L" Quorvane - Table Data Export", true, false, false},
        {cmdScriptData, "qv-export-60948.png", L" Quorvane - Script Table Data", false, true, true},
        {cmdScriptDdl, "qv-export-61035.png", L" Quorvane - Object DDL Export", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cmd);
        std::wstring caption, counter, label, file;
        bool formatShown = false, binaryShown = false, outCodeShown = false, exportEnabled = false;
        bool optionsFirst = false;
        int codePages = 0, drawn = 0, labelInk = 0, kindInk = 0;
        const fs::path png = fs::temp_directory_path() / c.png;
        std::vector<std::wstring> objects;
        std::wstring result;
        {
            // Tick 3 reads the controls and forces a repaint, tick 5 samples the painted window
            // and checks a second object, tick 6 reads the output line and presses Export. The
            // values go into locals because the form is open only during the call.
            TDriver d([&](TfmExport* f) {
                if (gSteps == 3) {
                    caption = f->Caption();
                    counter = f->lblCount->Caption();
                    exportEnabled = f->btnExport->Enabled();
                    optionsFirst = f->pcMain->ActivePage() == f->tsOptions;
                    formatShown = f->cbFileFormat->Visible() && f->gbFormat->Visible();
                    binaryShown = f->gbBinary->Visible() && f->gbControl->Visible();
                    outCodeShown = f->cbOutCode->Visible();
                    codePages = f->cbCodePage->Items()->Count();
                    // "Destination DBMS:" rows carry the picture of their kind left of the name.
                    HDC screen = ::GetDC(nullptr);
                    HDC dc = ::CreateCompatibleDC(screen);
                    HBITMAP bmp = ::CreateCompatibleBitmap(screen, 200, 20);
                    ::ReleaseDC(nullptr, screen);
                    HGDIOBJ old = ::SelectObject(dc, bmp);
                    // The row is painted straight into a memory bitmap, so the drop-down list need
                    // not be opened. The database kind's value serves as the row index.
                    DRAWITEMSTRUCT dis{};
                    dis.CtlType = ODT_COMBOBOX;
                    dis.itemID = UINT(dbPostgre);
                    dis.rcItem = {0, 0, 200, 20};
                    dis.hDC = dc;
                    f->cbDestDB->DrawItem(dis);
                    const COLORREF kind = DbTypeColour(dbPostgre);
                    for (int y = 0; y < 20; ++y)
                        for (int x = 0; x < 18; ++x) {
                            const COLORREF c = ::GetPixel(dc, x, y);
                            // Each channel may differ by up to 39, so shaded pixels count too: a
                            // channel of 100 accepts 61 to 139. Just the left 18 columns are
                            // searched, which keeps the name further right out of the count.
                            kindInk += std::abs(int(GetRValue(c)) - int(GetRValue(kind))) < 40 &&
                                       std::abs(int(GetGValue(c)) - int(GetGValue(kind))) < 40 &&
                                       std::abs(int(GetBValue(c)) - int(GetBValue(kind))) < 40;
                        }
                    ::SelectObject(dc, old);
                    ::DeleteObject(bmp);
                    ::DeleteDC(dc);
                    ::RedrawWindow(f->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
                } else if (gSteps == 5) {
                    EXPECT_TRUE(SaveWindowPng(png.wstring(), f->Handle()));
                    // ScreenPixel is given the form's window, so the group's client rectangle is
                    // mapped to the form's coordinates first.
                    RECT r;
                    ::GetClientRect(f->gbOutput->Handle(), &r);
                    ::MapWindowPoints(f->gbOutput->Handle(), f->Handle(), reinterpret_cast<POINT*>(&r), 2);
                    drawn = DrawnPixels(f->Handle(), r);
                    // The "Code Page:" label is drawn where it stands, left of its box.
                    RECT l{f->lblCodePage->Left(), f->lblCodePage->Top(), f->lblCodePage->Left() + 60,
                           f->lblCodePage->Top() + 14};
                    ::MapWindowPoints(f->gbOutput->Handle(), f->Handle(), reinterpret_cast<POINT*>(&l), 2);
                    labelInk = 0;
                    // A red channel below 100 counts as dark text. The 60 by 14 area gives 30 * 14
                    // = 420 samples, of which more than 5 must be dark.
                    for (int y = l.top; y < l.bottom; ++y)
                        for (int x = l.left; x < l.right; x += 2)
                            if (GetRValue(ScreenPixel(f->Handle(), x, y)) < 100) ++labelInk;
                    // A second object: the output names a folder (the scripts keep one file).
                    f->fmSelObjs->tree->SelectObjects(L"exd_main.items", true);
                    f->SelCountChanged();
                } else if (gSteps == 6) {
                    // Read before the click, as the click ends the dialog.
                    label = f->lblOutputFile->Caption();
                    file = f->cbFile->GetText();
                    f->btnExport->Click();
                }
            });
            result = ExecExportDialog(*am, objects, L"exd_main.orders", c.cmd, otTable, fmt);
        }
        EXPECT_EQ(caption, c.caption);
        // Taken at tick 3, before the second object was checked, hence 1 here although two objects
        // come back.
        EXPECT_EQ(counter, L"1 object selected");
        EXPECT_TRUE(exportEnabled);
        EXPECT_TRUE(optionsFirst);
        EXPECT_EQ(formatShown, c.format);
        EXPECT_EQ(binaryShown, c.binary);
        EXPECT_EQ(outCodeShown, c.outCode);
        // "Default", UTF-16, UTF-8 and the rest of what the service lists.
        EXPECT_GT(codePages, 3);
        EXPECT_GT(drawn, 100) << "the Output group shows nothing";
        EXPECT_GT(labelInk, 5) << "no text where the code page's label stands";
        EXPECT_GT(kindInk, 10) << "no picture of the database kind in the destination list";
        EXPECT_TRUE(fs::exists(png));
        // Sorted so that the checks don't depend on the order in which the tree returns the names.
        std::sort(objects.begin(), objects.end());
        ASSERT_EQ(objects.size(), 2u);
        EXPECT_EQ(objects[0], L"exd_main.items");
        EXPECT_EQ(objects[1], L"exd_main.orders");
        if (c.cmd == cmdExportTo) {
            EXPECT_EQ(label, L"Output Folder:");
            // No dot may follow the last separator: C:\out\data passes, C:\out\data.csv does not.
            // Without a separator npos + 1 wraps to 0 and the whole text is searched.
            EXPECT_EQ(file.find(L'.', file.find_last_of(L"\\/") + 1), std::wstring::npos) << EncodeUtf8(file);
            EXPECT_FALSE(fmt.singleFile);
        } else {
            EXPECT_EQ(label, L"Output File:");
            EXPECT_TRUE(fmt.singleFile);
        }
        EXPECT_EQ(result, file);
    }
}

TEST_F(ExportDialogWin, CancelLeavesTheSettingsAndTheListAlone) {
    const TExportFormat before = fmt;
    std::vector<std::wstring> objects;
    // Starts non-empty so that the empty result below must come from the dialog.
    std::wstring result = L"x";
    {
        TDriver d([&](TfmExport* f) {
            if (gSteps == 2) {
                // The box is flipped before cancelling, so a setting written back in spite of
                // Cancel would show up as a changed saveLog.
                f->cbSaveLog->SetChecked(!f->cbSaveLog->Checked());
                f->btnCancel->Click();
            }
        });
        result = ExecExportDialog(*am, objects, L"exd_main.orders", cmdExportTo, otTable, fmt);
    }
    EXPECT_TRUE(result.empty());
    EXPECT_TRUE(objects.empty());
    EXPECT_EQ(fmt.saveLog, before.saveLog);
    EXPECT_EQ(fmt.defDir, before.defDir);
}

} // namespace qv
