// The options dialog's snippet mode: opened at the asked set, its edits written to the options
// file on OK and nothing on Cancel, and snippets that could never be typed refused with the
// reason while the dialog stays open.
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
#include "foundation/TextCodec.h"
#include "foundation/prefs/PrefsRoot.h"
#include "foundation/prefs/SnipFormatPref.h"
#include "foundation/win/Win32Seams.h"
#include "foundation/prefs/ConnectPref.h"
#include "options/ConnSettings.h"
#include "options/SnipsPage.h"
#include "options/win/PrefsForm.h"
#include "tools/pngshot/PngShot.h"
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

std::wstring Text(HWND w) {
    std::wstring s(size_t(::SendMessageW(w, WM_GETTEXTLENGTH, 0, 0)) + 1, L'\0');
    s.resize(size_t(::SendMessageW(w, WM_GETTEXT, s.size(), reinterpret_cast<LPARAM>(s.data()))));
    return s;
}

void SetText(TWinControl* c, const std::wstring& s) {
    ::SendMessageW(c->Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(s.c_str()));
}

void Click(TWinControl* b) { ::SendMessageW(b->Handle(), BM_CLICK, 0, 0); }

// A combo box choice as the user makes it: the selection, then the notification its parent gets.
void Choose(TComboBox* cb, int index) {
    ::SendMessageW(cb->Handle(), CB_SETCURSEL, WPARAM(index), 0);
    ::SendMessageW(::GetParent(cb->Handle()), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(cb->Handle()), CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(cb->Handle()));
}

std::wstring Names(const TSnipsPref& set) {
    std::wstring s;
    for (int i = 0; i < set.Count(); ++i) s += (i ? L"," : L"") + set.Kid(i)->Caption();
    return s;
}

// The message boxes the dialog showed (the seam takes a plain function), and the button each
// answers with.
std::vector<std::wstring> gBoxes;
int gAnswer = IDOK;

// Runs step on the dialog once it shows, from a timer inside its modal loop.
std::function<void(TfmPrefs*)> gStep;
void CALLBACK StepTick(HWND, UINT, UINT_PTR, DWORD) {
    TfmPrefs* f = PrefsFormInstance();
    if (!f || !f->HandleAllocated() || !::IsWindowVisible(f->Handle()) || !gStep) return;
    auto step = std::move(gStep);
    gStep = nullptr;
    step(f);
}

class PrefsSnippets : public testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("qv_prefs_form_" + std::to_string(std::random_device{}()));
    fs::path file = dir / "Quorvane.qvs";
    std::vector<std::wstring>& boxes = gBoxes;
    int applied = 0;

    void SetUp() override {
        InstallWin32Seams();
        fs::create_directories(dir);
        SetFormsIniFileName((dir / "forms.ini").wstring());
        fs::copy_file(QV_FACTORY_FILE, file, fs::copy_options::overwrite_existing);
        TPrefsRoot root(file.wstring());
        ASSERT_TRUE(root.Load());
        for (const wchar_t* name : {L"Other Set", L"Test Set"}) {
            auto* set = static_cast<TSnipsPref*>(root.snips->AddKid());
            set->FCaption = name;
            set->_keyChar = 2; // Tab
            for (const wchar_t* n : {L"one", L"two", L"three"}) {
                auto* s = static_cast<TSnipPref*>(set->AddKid());
                s->FCaption = n;
                s->body = std::wstring(n) + L" body";
            }
        }
        ASSERT_TRUE(root.Save());
        gBoxes.clear();
        gAnswer = IDOK;
        SysSeams().msgBox = [](const std::wstring& text, const std::wstring&, unsigned) {
            gBoxes.push_back(text);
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
    // The dialog in the snippet mode at the set of that caption, step run while it shows.
    bool Show(const std::wstring& setCaption, std::function<void(TfmPrefs*)> step) {
        TPrefsRoot live(file.wstring());
        if (!live.Load()) return false;
        TPrefsShowArgs a;
        a.fileName = file.wstring();
        a.mode = pmSnippets;
        a.snips = dynamic_cast<TSnipsPref*>(live.snips->FindKid(setCaption));
        a.snipsApplied = [this](TPrefsRoot&) { ++applied; };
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

TEST_F(PrefsSnippets, OpensAtTheSetAndOkWritesEditsOrderAndDeletions) {
    ASSERT_TRUE(Show(L"Test Set", [&](TfmPrefs* f) {
        EXPECT_EQ(Text(f->Handle()), L"Quorvane - Options");
        ASSERT_NE(f->TabListTop->Selected(), nullptr);
        EXPECT_EQ(f->TabListTop->Selected()->Caption, L"Test Set");
        EXPECT_EQ(f->TabList->ItemCount(), 3);
        EXPECT_EQ(f->edCaption->GetText(), L"one");
        EXPECT_EQ(f->TabMemo->GetText(), L"one body");
        EXPECT_FALSE(::IsWindowVisible(f->btnApply->Handle())) << "no Apply in the snippet mode";
        ::RedrawWindow(f->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        PumpQueued();
        SaveWindowPng(L"prefs_snippets.png", f->Handle());

        // "three" moved to the top and changed in every field.
        f->TabList->SetItemIndex(2);
        EXPECT_EQ(f->edCaption->GetText(), L"three") << "the list's choice is shown";
        Click(f->sbUp);
        Click(f->sbUp);
        EXPECT_FALSE(::IsWindowEnabled(f->sbUp->Handle())) << "first now";
        SetText(f->edCaption, L"drei");
        Choose(f->cbKeyChar, PickIndex(SnipKeyPicks, 20)); // Alt 9
        Choose(f->cbCase, PickIndex(SnipCasePicks, 2));
        Choose(f->cbAction, PickIndex(SnipActionPicks, 2));
        SetText(f->TabMemo, L"SELECT 3\r\nFROM dual |");
        // "two" deleted, a new snippet added after "drei".
        f->TabList->SetItemIndex(2);
        EXPECT_EQ(f->edCaption->GetText(), L"two");
        Click(f->sbDel);
        EXPECT_EQ(f->TabList->ItemCount(), 2);
        f->TabList->SetItemIndex(0);
        EXPECT_EQ(f->edCaption->GetText(), L"drei") << "the edits stay when another snippet is shown";
        Click(f->sbNew);
        EXPECT_EQ(f->TabList->ItemIndex(), 1);
        SetText(f->edCaption, L"vier");
        SetText(f->TabMemo, L"-- 4");
        Click(f->btnOK);
    }));
    EXPECT_TRUE(boxes.empty()) << EncodeUtf8(boxes.empty() ? L"" : boxes[0]);
    EXPECT_EQ(applied, 1);
    TPrefsRoot back(file.wstring());
    ASSERT_TRUE(back.Load());
    auto* set = dynamic_cast<TSnipsPref*>(back.snips->FindKid(L"Test Set"));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(Names(*set), L"drei,vier,one");
    auto* s = static_cast<TSnipPref*>(set->Kid(0));
    EXPECT_EQ(s->_keyChar, 20);
    EXPECT_EQ(s->_isCase, 2);
    EXPECT_EQ(s->action, 2);
    EXPECT_EQ(s->body, L"SELECT 3\r\nFROM dual |");
    EXPECT_EQ(static_cast<TSnipPref*>(set->Kid(1))->body, L"-- 4");
    auto* other = dynamic_cast<TSnipsPref*>(back.snips->FindKid(L"Other Set"));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(Names(*other), L"one,two,three") << "the other set is untouched";
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_NE(e.path().extension(), ".tmp") << "no temporary file left: " << e.path().string();
}

TEST_F(PrefsSnippets, CancelAndAnUnchangedOkLeaveTheFileAsItWas) {
    const std::string before = Bytes(file);
    ASSERT_TRUE(Show(L"Test Set", [&](TfmPrefs* f) {
        SetText(f->edCaption, L"changed");
        Click(f->sbDel);
        Click(f->btnCancel);
    }));
    EXPECT_EQ(Bytes(file), before);
    ASSERT_TRUE(Show(L"Test Set", [&](TfmPrefs* f) {
        f->TabList->SetItemIndex(1);
        Click(f->btnOK);
    }));
    EXPECT_EQ(Bytes(file), before) << "nothing changed: nothing written";
    EXPECT_EQ(applied, 0);
}

TEST_F(PrefsSnippets, AnEmptyNameOrAClashingTriggerIsRefusedWithItsReason) {
    const std::string before = Bytes(file);
    ASSERT_TRUE(Show(L"Test Set", [&](TfmPrefs* f) {
        Click(f->sbNew);
        SetText(f->edCaption, L"");
        Click(f->btnOK);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], L"Please enter the name of the snippet (snippet 2 of \"Test Set\").");
        EXPECT_NE(PrefsFormInstance(), nullptr) << "the dialog stays open";
        EXPECT_EQ(f->TabList->ItemIndex(), 1) << "at the snippet to correct";

        SetText(f->edCaption, L"THREE"); // the set ignores case and every snippet takes its Tab
        Click(f->btnOK);
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_NE(boxes[1].find(L"\"THREE\" and \"three\""), std::wstring::npos) << EncodeUtf8(boxes[1]);
        EXPECT_EQ(f->TabList->ItemIndex(), 3) << "the later one of the pair";
        ::RedrawWindow(f->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        PumpQueued();
        SaveWindowPng(L"prefs_snippets_refused.png", f->Handle());
        Click(f->btnCancel);
    }));
    EXPECT_EQ(Bytes(file), before);
    EXPECT_EQ(applied, 0);
}

TEST_F(PrefsSnippets, TheCloseBoxAsksBeforeEditsAreLostAndCancelKeepsTheDialog) {
    const std::string before = Bytes(file);
    const std::wstring question = L"Do you want to apply changes in the settings before closing the dialog?";
    // The modal loop asks once the close message is handled: each answer is looked at on the
    // next tick.
    ASSERT_TRUE(Show(L"Test Set", [&](TfmPrefs* f) {
        SetText(f->edCaption, L"changed");
        gAnswer = IDCANCEL;
        gStep = [&](TfmPrefs* g) {
            EXPECT_EQ(boxes, std::vector<std::wstring>{question});
            EXPECT_TRUE(::IsWindowVisible(g->Handle())) << "Cancel keeps the dialog";
            gAnswer = IDNO;
            ::PostMessageW(g->Handle(), WM_CLOSE, 0, 0);
        };
        ::PostMessageW(f->Handle(), WM_CLOSE, 0, 0);
    }));
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(Bytes(file), before) << "No closes without saving";

    ASSERT_TRUE(Show(L"Test Set", [&](TfmPrefs* f) {
        SetText(f->edCaption, L"uno");
        gAnswer = IDYES;
        ::PostMessageW(f->Handle(), WM_CLOSE, 0, 0);
    }));
    TPrefsRoot back(file.wstring());
    ASSERT_TRUE(back.Load());
    auto* set = dynamic_cast<TSnipsPref*>(back.snips->FindKid(L"Test Set"));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(Names(*set), L"uno,two,three") << "Yes saves, then closes";
    EXPECT_EQ(applied, 1);
}

TEST_F(PrefsSnippets, ANewSnippetTextOpensAsANewSnippetOfTheSet) {
    TPrefsShowArgs a;
    a.fileName = file.wstring();
    a.mode = pmSnippets;
    const std::wstring text = L"SELECT 42";
    a.newText = &text;
    gStep = [&](TfmPrefs* f) {
        EXPECT_EQ(f->TabListTop->ItemIndex(), 0) << "no set asked for: the first";
        EXPECT_EQ(f->edCaption->GetText(), L"New Snippet");
        EXPECT_EQ(f->TabMemo->GetText(), text);
        Click(f->btnCancel);
    };
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 40, StepTick);
    EXPECT_TRUE(PrefsShow(a));
    ::KillTimer(nullptr, timer);
    EXPECT_EQ(gStep, nullptr) << "the dialog showed";
    a.mode = pmExecute;
    EXPECT_FALSE(PrefsShow(a)) << "a mode without its page";
}

} // namespace qv

namespace qv {

// The connection-settings mode: modeless, at the stored connection named ignoring case (else
// the first), its fields written to the options file on OK, a bad time-out refused with the
// dialog left open.
TEST_F(PrefsSnippets, ConnectionModeEditsTheNamedConnectionAndOkWritesIt) {
    {
        TPrefsRoot root(file.wstring());
        ASSERT_TRUE(root.Load());
        while (root.conns->Count() > 0) root.conns->DelKid(root.conns->Kid(0));
        for (const wchar_t* name : {L"Alpha", L"Beta Srv"}) {
            auto* c = static_cast<TConnectPref*>(root.conns->AddKid());
            c->FCaption = name;
            c->srvName = std::wstring(name) + L"-host";
            c->userName = L"scott";
        }
        ASSERT_TRUE(root.Save());
    }
    int appliedConn = 0;
    std::wstring appliedCaption;
    auto open = [&](const std::wstring& caption) {
        TPrefsShowArgs a;
        a.fileName = file.wstring();
        a.mode = pmConnection;
        a.connCaption = caption;
        a.connApplied = [&](TPrefsRoot&, const TConnectPref& c) {
            ++appliedConn;
            appliedCaption = c.Caption();
        };
        EXPECT_TRUE(PrefsShow(a));
        PumpQueued();
        TfmPrefs* f = PrefsFormInstance();
        EXPECT_NE(f, nullptr) << "modeless: still open when PrefsShow returned";
        return f;
    };
    using F = TConnSettings;
    struct Case {
        const wchar_t* asked;
        const wchar_t* server;
    };
    for (const Case& c : {Case{L"nobody", L"Alpha-host"}, Case{L"beta SRV", L"Beta Srv-host"}}) {
        SCOPED_TRACE(EncodeUtf8(c.asked));
        TfmPrefs* f = open(c.asked);
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(f->edConn.size(), size_t(F::cfCount));
        EXPECT_EQ(f->edConn[F::cfServer]->GetText(), c.server);
        if (std::wstring(c.asked) == L"nobody") {
            Click(f->btnCancel);
            PumpQueued();
            EXPECT_EQ(PrefsFormInstance(), nullptr);
        }
    }
    TfmPrefs* f = PrefsFormInstance();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Text(f->Handle()), L"Quorvane - Connection Settings");
    RECT rc;
    ::GetClientRect(f->Handle(), &rc);
    EXPECT_EQ(rc.right, 500);
    EXPECT_FALSE(::IsWindowVisible(f->TabList->Handle()));
    EXPECT_FALSE(::IsWindowVisible(f->TabMemo->Handle()));
    EXPECT_TRUE(::IsWindowVisible(f->btnApply->Handle()));
    EXPECT_EQ(f->edConn[F::cfUser]->GetText(), L"scott");
    EXPECT_EQ(f->edConn[F::cfTimeout]->GetText(), L"10");
    ::RedrawWindow(f->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    PumpQueued();
    SaveWindowPng(L"prefs_connection.png", f->Handle());

    const std::string before = Bytes(file);
    SetText(f->edConn[F::cfServer], L"new-host");
    SetText(f->edConn[F::cfTimeout], L"3x");
    Click(f->btnOK);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(L"timeout"), std::wstring::npos) << EncodeUtf8(boxes[0]);
    EXPECT_EQ(PrefsFormInstance(), f) << "the dialog stays open";
    EXPECT_EQ(Bytes(file), before) << "nothing written";

    SetText(f->edConn[F::cfTimeout], L"30");
    SetText(f->edConn[F::cfDatabase], L"sales");
    Click(f->btnOK);
    PumpQueued();
    EXPECT_EQ(PrefsFormInstance(), nullptr);
    EXPECT_EQ(appliedConn, 1);
    EXPECT_EQ(appliedCaption, L"Beta Srv");
    TPrefsRoot back(file.wstring());
    ASSERT_TRUE(back.Load());
    ASSERT_EQ(back.conns->Count(), 2);
    const TConnectPref* alpha = back.conns->Conn(0);
    const TConnectPref* beta = back.conns->Conn(1);
    EXPECT_EQ(alpha->srvName, L"Alpha-host") << "the other connection is untouched";
    EXPECT_EQ(alpha->TimeOut1(), 10);
    EXPECT_EQ(beta->srvName, L"new-host");
    EXPECT_EQ(beta->dbName, L"sales");
    EXPECT_EQ(beta->TimeOut1(), 30);
    EXPECT_EQ(beta->userName, L"scott");
}

} // namespace qv
