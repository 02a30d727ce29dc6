// The tabbed editor's window in the test process, without the engine (its calls do nothing):
// documents, files, closing, the window modes and the single-instance hand-over.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Scintilla.h"
#include "editors/win/EditFrm.h"
#include "editors/win/ScrivletMain.h"
#include "editors/win/SingleInst.h"
#include "editors/win/qvPrefIntf.h"
#include "foundation/win/Win32Seams.h"
#include "tools/pngshot/PngShot.h"
#include "ui/synedit/win/SynMemo.h"

using namespace qv;

namespace {

namespace fs = std::filesystem;

struct TEditorFixture : ::testing::Test {
    std::unique_ptr<TSyntEditMain> main;
    std::vector<std::wstring> asked;
    std::vector<int> answers; // taken in order; IDYES when none is left
    fs::path dir;

    void SetUp() override {
        InstallWin32Seams();
        ASSERT_TRUE(RegisterSynMemoClasses());
        ASSERT_TRUE(TSyntEditMain::RegisterClasses(::GetModuleHandleW(nullptr)));
        dir = fs::temp_directory_path() / ("qv_scrivlet_" + std::to_string(::GetCurrentProcessId()));
        fs::create_directories(dir);
        TSyntEditMain::SetAskHandler([this](const std::wstring& text, UINT) {
            asked.push_back(text);
            if (answers.empty()) return IDYES;
            const int a = answers.front();
            answers.erase(answers.begin());
            return a;
        });
        TSyntEditMain::SetSaveNameHandler(nullptr);
        main = std::make_unique<TSyntEditMain>(L"");
        ASSERT_TRUE(main->Show({}, SW_SHOWNOACTIVATE));
        PumpQueued();
    }
    void TearDown() override {
        main.reset();
        TSyntEditMain::SetAskHandler(nullptr);
        TSyntEditMain::SetSaveNameHandler(nullptr);
        std::error_code ec;
        fs::permissions(dir / "ro.sql", fs::perms::owner_write, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }
    std::wstring File(const char* name, const std::string& bytes) {
        const fs::path p = dir / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p.wstring();
    }
    static std::string Bytes(const std::wstring& file) {
        std::ifstream f(fs::path(file), std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    static void Type(TEditorFrame* f, const char* text) {
        ::SendMessageW(f->Master(), SCI_DOCUMENTEND, 0, 0);
        ::SendMessageW(f->Master(), SCI_REPLACESEL, 0, reinterpret_cast<LPARAM>(text));
    }
};

TEST_F(TEditorFixture, StartsWithOneNewDocumentAndNumbersNewOnes) {
    ASSERT_EQ(main->FrameCount(), 1);
    EXPECT_EQ(main->Frame(0)->FileName(), L"SQLQuery1.sql");
    wchar_t caption[128] = {};
    ::GetWindowTextW(main->Frame(0)->Window(), caption, 128);
    EXPECT_STREQ(caption, L"SQLQuery1.sql - Not connected");
    TEditorFrame* second = main->CreateFrame(L"");
    EXPECT_EQ(second->FileName(), L"SQLQuery2.sql");
    main->Frame(0)->SetModified(false);
    main->CloseFrame(main->Frame(0));
    PumpQueued();
    ASSERT_EQ(main->FrameCount(), 1);
    EXPECT_EQ(main->CreateFrame(L"")->FileName(), L"SQLQuery1.sql") << "the first free number again";
}

TEST_F(TEditorFixture, OpeningReusesTheEmptyDocumentAndAsksBeforeReloading) {
    const std::wstring a = File("a.sql", "select 1;\nselect 2;\n");
    TEditorFrame* f = main->OpenFile(a);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(main->FrameCount(), 1) << "the untouched empty document took the file";
    EXPECT_EQ(f->Text(), L"select 1;\r\nselect 2;\r\n");
    EXPECT_EQ(f->Coding().format, lfUnix);
    EXPECT_FALSE(f->Modified());
    ASSERT_FALSE(main->MRU().empty());
    EXPECT_EQ(main->MRU().front(), f->FileName());

    answers = {IDNO};
    EXPECT_EQ(main->OpenFile(a), f);
    EXPECT_EQ(main->FrameCount(), 1);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find(L"Would you like to reload file"), std::wstring::npos);

    asked.clear();
    EXPECT_EQ(main->OpenFile((dir / "missing.sql").wstring()), nullptr);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find(L"does not exist."), std::wstring::npos);
}

TEST_F(TEditorFixture, AFailedOpenLeavesNoDocumentNamedAfterTheFile) {
    TEditorFrame* first = main->Frame(0);
    // A folder exists but cannot be read as a file.
    const std::wstring folder = (dir / "folder.sql").wstring();
    fs::create_directories(folder);
    EXPECT_EQ(main->OpenFile(folder), nullptr);
    PumpQueued();
    ASSERT_EQ(main->FrameCount(), 1);
    EXPECT_EQ(main->Frame(0), first);
    EXPECT_TRUE(first->IsNewFile()) << "the reused document stays untitled";
    Type(first, "select 3");
    main->CreateFrame(L"");
    EXPECT_EQ(main->OpenFile(folder), nullptr);
    PumpQueued();
    EXPECT_EQ(main->FrameCount(), 2) << "the document made for the file is closed again";
    for (int i = 0; i < main->FrameCount(); ++i) EXPECT_TRUE(main->Frame(i)->IsNewFile());
}

TEST_F(TEditorFixture, SavingKeepsTheEncodingAndAChangedOneIsWrittenNext) {
    const std::wstring a = File("u8.sql", "\xEF\xBB\xBFselect '\xC3\xA4';\r\n");
    TEditorFrame* f = main->OpenFile(a);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Coding().coding, tcUtf8);
    Type(f, "--x");
    main->SaveFrame(f, false);
    EXPECT_EQ(Bytes(a), "\xEF\xBB\xBFselect '\xC3\xA4';\r\n--x");
    EXPECT_FALSE(f->Modified());
    // Unicode chosen: the document is modified and the next save writes UTF-16.
    ::SendMessageW(main->Handle(), WM_COMMAND, 40100 + tcUnicode, 0);
    EXPECT_TRUE(f->Modified());
    main->SaveFrame(f, false);
    const std::string u = Bytes(a);
    ASSERT_GE(u.size(), 4u);
    EXPECT_EQ(u.substr(0, 4), std::string("\xFF\xFEs\0", 4));
}

TEST_F(TEditorFixture, TheCloseIsRefusedWhileADocumentStaysUnsaved) {
    const std::wstring ro = File("ro.sql", "select 1;");
    TEditorFrame* f = main->OpenFile(ro);
    ASSERT_NE(f, nullptr);
    fs::permissions(dir / "ro.sql", fs::perms::owner_write, fs::perm_options::remove);
    ASSERT_NE(::GetFileAttributesW(ro.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    Type(f, " -- edited");
    // "Save changes?" Yes, then "overwrite read only file?" No: nothing was written.
    answers = {IDYES, IDNO};
    EXPECT_FALSE(main->MainCloseQuery());
    EXPECT_TRUE(f->Modified());
    EXPECT_EQ(Bytes(ro), "select 1;");
    EXPECT_TRUE(::IsWindow(main->Handle()));
    // The document's own window refuses the same way.
    answers = {IDYES, IDNO};
    main->CloseFrame(f);
    PumpQueued();
    EXPECT_EQ(main->FrameCount(), 1);
    // Yes to overwriting: saved, and the close goes on.
    asked.clear();
    answers = {IDYES, IDYES};
    EXPECT_TRUE(main->MainCloseQuery());
    EXPECT_EQ(Bytes(ro), "select 1; -- edited");
}

TEST_F(TEditorFixture, CloseAllWithYesToAllSavesEveryDocument) {
    std::vector<std::wstring> files;
    for (const char* n : {"c1.sql", "c2.sql", "c3.sql"}) {
        files.push_back(File(n, "x"));
        TEditorFrame* f = main->OpenFile(files.back());
        ASSERT_NE(f, nullptr);
        Type(f, "y");
    }
    answers = {IDYES + 100}; // Yes to All
    EXPECT_TRUE(main->CloseAllFrames());
    PumpQueued();
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(main->FrameCount(), 0);
    for (const auto& f : files) EXPECT_EQ(Bytes(f), "xy");
}

TEST_F(TEditorFixture, SwitchingWindowModesKeepsTheMemosAndTheirUndo) {
    TEditorFrame* f = main->Frame(0);
    HWND memo = f->Master();
    Type(f, "select 1");
    main->SetMDIView(true);
    main->SetMDIView(false);
    EXPECT_EQ(main->Frame(0)->Master(), memo);
    EXPECT_TRUE(::IsWindow(memo));
    EXPECT_NE(::SendMessageW(memo, SCI_CANUNDO, 0, 0), 0);
    EXPECT_TRUE(main->MDIView() == false);
}

TEST_F(TEditorFixture, ThreeDocumentsPicture) {
    const char* texts[] = {"-- first\r\nselect * from products where in_stock < 10;\r\n",
                           "-- second\r\nupdate orders set status = 'paid' where order_id = 1002;\r\n",
                           "-- third\r\nselect count(*) from customers;\r\n"};
    // The engine's tab strip over the documents, as the program shows them.
    SetEditorDataDir(fs::path(QV_ENGINE_DLL).parent_path().wstring() + L"\\");
    main->SetMDIView(false);
    SetEditorDataDir(L"");
    int i = 0;
    for (const char* name : {"first.sql", "second.sql", "third.sql"}) ASSERT_NE(main->OpenFile(File(name, texts[i++])), nullptr);
    EXPECT_EQ(main->FrameCount(), 3);
    Type(main->Frame(1), "-- edited");
    main->SetCurrentFrame(main->Frame(1));
    ::SetWindowPos(main->Handle(), HWND_TOP, 0, 0, 800, 400, SWP_SHOWWINDOW);
    ::SetForegroundWindow(main->Handle());
    PumpMessages(300);
    MovePointerTo({790, 1000});
    const std::wstring png = (fs::path(QV_TEST_DATA_DIR).parent_path().parent_path().parent_path() / "build" /
                              "editors_three_documents.png")
                                 .wstring();
    EXPECT_TRUE(SaveWindowPng(png, main->Handle()));
    // The active document's memo fills the client area below nothing: its text is drawn in the
    // memo's own background, not the MDI client's grey.
    RECT r;
    ::GetWindowRect(main->Frame(1)->Master(), &r);
    EXPECT_GT(r.right - r.left, 600);
    EXPECT_EQ(ScreenPixel(main->Frame(1)->Master(), r.right - r.left - 40, 60), RGB(255, 255, 255));
}

TEST(SingleInstance, ASecondInstanceHandsOverAndTheInactiveOneRefuses) {
    std::wstring got;
    TecSingleInstance first(L"QvTestInstance", siAllParams, [&](const std::wstring& s) {
        got = s;
        return true;
    });
    ASSERT_FALSE(first.Loaded(true, {}));
    TecSingleInstance second(L"QvTestInstance", siAllParams, nullptr);
    EXPECT_TRUE(second.HandOver({L"a.sql", L"C:\\b c.sql"}));
    EXPECT_EQ(got, L"\"a.sql\";\"C:\\b c.sql\"");
    EXPECT_EQ(SplitHandedOver(got), (std::vector<std::wstring>{L"a.sql", L"C:\\b c.sql"}));
    got = L"-";
    EXPECT_TRUE(second.HandOver({})) << "without arguments the text is empty, and still accepted";
    EXPECT_EQ(got, L"");
    first.SetActive(false);
    EXPECT_FALSE(second.HandOver({L"x"})) << "an inactive instance answers 0: the second one starts";
    TecSingleInstance refusing(L"QvTestRefuse", siAllParams, [](const std::wstring&) { return false; });
    ASSERT_FALSE(refusing.Loaded(true, {}));
    TecSingleInstance third(L"QvTestRefuse", siAllParams, nullptr);
    EXPECT_FALSE(third.HandOver({L"x"}));
}

} // namespace
