// The plain options dialog: PrefsShow opens it on the options file, edits in its property grid
// reach the file only through Apply or OK, Cancel leaves the file byte for byte, a tree that
// fails Apply's checks is not written and its offender is shown, and a damaged file cannot be
// written at all. Each page leaves a picture to look at.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/SysSeams.h"
#include "foundation/prefs/ConnectPref.h"
#include "foundation/prefs/PrefsRoot.h"
#include "foundation/win/Win32Seams.h"
#include "options/PrefsWork.h"
#include "options/win/PrefsForm.h"
#include "tools/pngshot/PngShot.h"
#include "ui/vcl/win/ComCtrls.h"
#include "ui/vcl/win/PropGrid.h"
#include "ui/win/BaseForm.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream os;
    os << in.rdbuf();
    return os.str();
}

void Click(TWinControl* b) { ::SendMessageW(b->Handle(), BM_CLICK, 0, 0); }

std::vector<std::pair<std::wstring, std::wstring>> gBoxes; // caption, text
int gAnswer = IDOK;
std::function<void(TfmPrefs*)> gStep;
void CALLBACK StepTick(HWND, UINT, UINT_PTR, DWORD) {
    TfmPrefs* f = PrefsFormInstance();
    if (!f || !f->HandleAllocated() || !::IsWindowVisible(f->Handle()) || !gStep) return;
    auto step = std::move(gStep);
    gStep = nullptr;
    step(f);
}

// Types text into the grid's cell of row as the user does: the cell's editor, then Enter.
void Type(TPropGrid* g, int row, const std::wstring& text) {
    ASSERT_GE(row, 0);
    ASSERT_TRUE(g->FocusCell(1, row));
    g->ShowEditor(true);
    ASSERT_NE(g->Editor(), nullptr);
    HWND e = g->Editor()->Handle();
    if (g->EditorStyle() == esPickListReadOnly) {
        const LRESULT i = ::SendMessageW(e, CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(text.c_str()));
        ASSERT_GE(i, 0) << text;
        ::SendMessageW(e, CB_SETCURSEL, WPARAM(i), 0);
        ::SendMessageW(::GetParent(e), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(e), CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(e));
    } else {
        ::SendMessageW(e, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    g->HideEditor(true);
}

class PrefsOptions : public testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("qv_prefs_opts_" + std::to_string(std::random_device{}()));
    fs::path file = dir / "Quorvane.qvs";

    void SetUp() override {
        InstallWin32Seams();
        fs::create_directories(dir);
        SetFormsIniFileName((dir / "forms.ini").wstring());
        fs::copy_file(QV_FACTORY_FILE, file, fs::copy_options::overwrite_existing);
        gBoxes.clear();
        gAnswer = IDOK;
        SysSeams().msgBox = [](const std::wstring& text, const std::wstring& caption, unsigned) {
            gBoxes.emplace_back(caption, text);
            return gAnswer;
        };
    }
    void TearDown() override {
        gStep = nullptr;
        SysSeams().msgBox = nullptr;
        SetFormsIniFileName(L"");
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // The plain options dialog through PrefsShow (modal here), step run while it shows.
    bool Show(std::function<void(TfmPrefs*)> step, int mode = 0) {
        TPrefsShowArgs a;
        a.fileName = file.wstring();
        a.mode = mode;
        bool ran = false;
        gStep = [&](TfmPrefs* f) {
            ran = true;
            step(f);
        };
        const UINT_PTR timer = ::SetTimer(nullptr, 0, 40, StepTick);
        const bool shown = PrefsShow(a);
        ::KillTimer(nullptr, timer);
        PumpQueued();
        return shown && ran && PrefsFormInstance() == nullptr;
    }
};

} // namespace

TEST_F(PrefsOptions, EditsReachTheFileOnlyThroughApplyAndCancelLeavesItByteForByte) {
    const std::string before = Bytes(file);
    ASSERT_TRUE(Show([&](TfmPrefs* f) {
        EXPECT_EQ(f->CurTab(), pgCommon);
        EXPECT_FALSE(f->btnApply->Enabled());
        PumpQueued();
        SaveWindowPng(L"prefs_options_common.png", f->Handle());
        Type(f->TabValues, f->TabValues->Model.Find(L"Proxy Server"), L"proxy.example");
        EXPECT_TRUE(f->btnApply->Enabled()) << "every edit enables Apply";
        // A second call only raises the open dialog, whatever it asks for.
        TPrefsShowArgs again;
        again.mode = pmSnippets;
        EXPECT_TRUE(PrefsShow(again));
        EXPECT_EQ(PrefsFormInstance(), f);
        EXPECT_EQ(f->CurTab(), pgCommon);
        Click(f->btnCancel);
    }));
    EXPECT_EQ(Bytes(file), before);

    ASSERT_TRUE(Show([&](TfmPrefs* f) {
        Type(f->TabValues, f->TabValues->Model.Find(L"Proxy Server"), L"proxy.example");
        Type(f->TabValues, f->TabValues->Model.Find(L"Check for Updates"), L"Monthly");
        Click(f->btnApply);
        EXPECT_FALSE(f->btnApply->Enabled());
        // The page's group of the DB Options sheet, with its memo, edited before OK.
        f->SetCurTab(pgAssists);
        EXPECT_EQ(f->pageCtrl->ActivePageIndex(), 1);
        ASSERT_GT(f->TabList->ItemCount(), 1);
        f->TabList->SetItemIndex(1);
        PumpQueued();
        TPropGrid* g = f->TabValues;
        g->OnOpen(g->Model.Find(L"History..."));
        Type(g, g->Model.Find(L"SQL History Items"), L"17");
        PumpQueued();
        SaveWindowPng(L"prefs_options_assist_history.png", f->Handle());
        g->OnOpen(g->Model.Find(L"Custom Assistance..."));
        EXPECT_EQ(g->Model.Find(L"SQL History Items"), -1) << "opening a group closes the other";
        ASSERT_TRUE(::IsWindowVisible(f->TabMemo->Handle()));
        ::SendMessageW(f->TabMemo->Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"custom text"));
        PumpQueued();
        SaveWindowPng(L"prefs_options_assist_custom.png", f->Handle());
        Click(f->btnOK);
    }));
    TPrefsRoot back(file.wstring());
    ASSERT_TRUE(back.Load());
    EXPECT_EQ(back.options->proxySrv, L"proxy.example");
    EXPECT_EQ(back.options->updtPeriod, 30);
    auto* a = static_cast<TAssistPref*>(back.assists->Kid(1));
    EXPECT_EQ(a->sqlHistCount, 17);
    EXPECT_EQ(a->custom, L"custom text");
    EXPECT_TRUE(gBoxes.empty());
}

TEST_F(PrefsOptions, DuplicatesIgnoringCaseStopApplyWithTheOffenderShown) {
    {
        TPrefsRoot root(file.wstring());
        ASSERT_TRUE(root.Load());
        root.assists->Kid(2)->FCaption = L"SAME";
        root.assists->Kid(4)->FCaption = L"same";
        ASSERT_TRUE(root.Save());
    }
    const std::string before = Bytes(file);
    ASSERT_TRUE(Show([&](TfmPrefs* f) {
        Type(f->TabValues, f->TabValues->Model.Find(L"Proxy Port"), L"8080");
        Click(f->btnOK);
        ASSERT_EQ(gBoxes.size(), 1u);
        EXPECT_EQ(gBoxes[0].first, L"Warning");
        EXPECT_EQ(
            gBoxes[0].second,
            L"Duplicate assistance found in the settings. Changes cannot be saved until this issue is corrected.");
        EXPECT_EQ(f->CurTab(), pgAssists);
        EXPECT_EQ(f->TabList->ItemIndex(), 4) << "the later one of the pair";
        EXPECT_TRUE(f->btnApply->Enabled());
        gAnswer = IDNO;
        f->Close();
    }));
    EXPECT_EQ(Bytes(file), before);
}

TEST_F(PrefsOptions, ADamagedFileOpensWithAWarningAndNothingCanBeWritten) {
    std::string text = Bytes(file);
    text.resize(text.find("[snips]") + 200);
    { std::ofstream(file, std::ios::binary | std::ios::trunc) << text; }
    const std::string before = Bytes(file);
    ASSERT_TRUE(Show([&](TfmPrefs* f) {
        PumpQueued();
        ASSERT_FALSE(gBoxes.empty());
        EXPECT_NE(gBoxes.back().second.find(L"no change can be saved"), std::wstring::npos);
        Type(f->TabValues, f->TabValues->Model.Find(L"Proxy Server"), L"x");
        EXPECT_FALSE(f->btnApply->Enabled());
        EXPECT_FALSE(f->btnOK->Enabled());
        Click(f->btnCancel);
    }));
    EXPECT_EQ(Bytes(file), before);
}

TEST_F(PrefsOptions, ModeSevenShowsTheConnectionsAloneAndOkWritesTheEditedOne) {
    {
        TPrefsRoot root(file.wstring());
        ASSERT_TRUE(root.Load());
        for (const wchar_t* caption : {L"Sales", L"Stock"}) {
            auto* c = static_cast<TConnectPref*>(root.conns->AddKid());
            c->FCaption = caption;
            c->dbType = dbSqlServer;
            c->srvName = L"old";
            c->userPswd = L"pw";
        }
        ASSERT_TRUE(root.Save());
    }
    ASSERT_TRUE(Show(
        [&](TfmPrefs* f) {
            EXPECT_EQ(f->CurTab(), pgConns);
            EXPECT_EQ(f->pageCtrl->ActivePageIndex(), 1) << "the DB Options sheet";
            // No tab strip and no category bar show: the panel covers them, the list is at the top.
            RECT panel{}, tabs{};
            ::GetWindowRect(f->TabPanel->Handle(), &panel);
            ::GetWindowRect(f->pageCtrl->Handle(), &tabs);
            EXPECT_LE(panel.top, tabs.top);
            for (TButton* b : f->categButtons) EXPECT_FALSE(b->Visible());
            EXPECT_EQ(f->TabList->Top(), 2);
            ASSERT_EQ(f->TabList->ItemCount(), 2);
            EXPECT_EQ(f->TabList->Selected()->Caption, L"Sales");
            TPropGrid* g = f->TabValues;
            EXPECT_EQ(g->Model.Text(g->Model.Find(L"User Password")), L"********");
            f->TabList->SetItemIndex(1);
            PumpQueued();
            Type(g, g->Model.Find(L"Server Name"), L"stock.example");
            Type(g, g->Model.Find(L"Authentication"), L"Windows Authentication");
            // Moving on to another connection leaves each row its own caption.
            f->TabList->SetItemIndex(0);
            PumpQueued();
            f->TabList->SetItemIndex(1);
            PumpQueued();
            EXPECT_EQ(f->TabList->Items(0)->Caption, L"Sales");
            EXPECT_EQ(f->TabList->Items(1)->Caption, L"Stock");
            SaveWindowPng(L"prefs_db_connections.png", f->Handle());
            Click(f->btnOK);
        },
        pmDbOptions));
    TPrefsRoot back(file.wstring());
    ASSERT_TRUE(back.Load());
    auto* sales = static_cast<TConnectPref*>(back.conns->FindKid(L"Sales"));
    auto* stock = static_cast<TConnectPref*>(back.conns->FindKid(L"Stock"));
    ASSERT_TRUE(sales && stock);
    EXPECT_EQ(sales->srvName, L"old");
    EXPECT_EQ(stock->srvName, L"stock.example");
    EXPECT_EQ(stock->authType, 1);
    EXPECT_EQ(stock->userPswd, L"pw") << "the mask keeps the password";
    EXPECT_TRUE(gBoxes.empty());
}

} // namespace qv
