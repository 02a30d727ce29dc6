// The target options dialog on the options tree of tools/targetform.
#include <gtest/gtest.h>

#include <windows.h>

#include "attach/win/TargetForm.h"
#include "tools/targetform/TargetFormFixture.h"
#include "tools/pngshot/PngShot.h"

namespace qv {

namespace {

struct Editor {
    HWND h;
    explicit Editor(DWORD style) {
        h = ::CreateWindowExW(0, L"Edit", L"Studio", WS_OVERLAPPEDWINDOW | style, 0, 0, 300, 200, nullptr, nullptr,
                              ::GetModuleHandleW(nullptr), nullptr);
    }
    ~Editor() { ::DestroyWindow(h); }
};

TComboBox* Row(TfmTarget* f, int row) { return dynamic_cast<TComboBox*>(f->valueCtrls.at(size_t(row))); }

} // namespace

TEST(TargetForm, ShowsThePreferenceAndStoresTheChoicesOnOk) {
    Editor ed(ES_MULTILINE);
    TTargetPref* pref = NewTargetFormFixture();
    TTargetPref* const shared = pref;
    TfmTarget* f = CreateTargetForm(pref, ed.h);
    ASSERT_NE(f, nullptr);
    f->Show();
    PumpQueued(5);
    f->FormActivate(f);
    EXPECT_TRUE(f->btnOk->Enabled());
    EXPECT_EQ(f->lblWarning->Caption(), L"");
    EXPECT_EQ(f->Caption(), L" Quorvane - Target Options");
    EXPECT_EQ(f->pcMain->ActivePage(), f->tsOptions);
    EXPECT_EQ(f->cbQuorvane->GetText(), L"Oracle");
    EXPECT_EQ(f->cbSqlRefer->GetText(), L"Oracle 19c");
    EXPECT_EQ(f->cbFormat->GetText(), L"Oracle compact");
    EXPECT_EQ(f->valueCtrls[trCaption]->Caption(), L"ssms.exe VsTextEditPane");
    EXPECT_EQ(Row(f, trScope)->GetText(), L"Current Process");

    TTargetPref* other = pref;
    EXPECT_EQ(ShowTargetForm(other, ed.h), 0); // already open: nothing is shown

    // Another assistance kind: its first entries and its automatic reference.
    f->cbQuorvane->SetItemIndex(2);
    f->cbQuorvaneSelect(f->cbQuorvane);
    EXPECT_EQ(f->cbSnips->GetText(), L"PostgreSQL snippets");
    EXPECT_EQ(f->cbSqlRefer->GetText(), L"PostgreSQL (automatic)");
    EXPECT_EQ(f->cbRfRules->GetText(), L"PostgreSQL refactoring");

    Row(f, trScope)->SetItemIndex(2); // Current Window: a copy is edited
    f->valueCtrls[trCaption]->SetCaption(L"This window only");
    const int before = FixtureTargetCount();
    f->btnOkClick(f->btnOk);
    EXPECT_EQ(f->ModalResult(), 1);
    delete f;
    EXPECT_EQ(TargetFormInstance(), nullptr);
    ASSERT_NE(pref, shared);
    EXPECT_EQ(FixtureTargetCount(), before + 1);
    EXPECT_EQ(DescribeTargetPref(pref), L"This window only|2|PostgreSQL|PostgreSQL snippets|21|0");
    EXPECT_EQ(DescribeTargetPref(shared), L"|1|Oracle|-|12|0");
}

TEST(TargetForm, AnEditorThatCannotBeReadKeepsOkDisabled) {
    Editor single(0); // a one-line EDIT is no editor
    TTargetPref* pref = NewTargetFormFixture();
    TfmTarget* f = CreateTargetForm(pref, single.h);
    ASSERT_NE(f, nullptr);
    f->Show();
    PumpQueued(5);
    f->FormActivate(f);
    EXPECT_FALSE(f->btnOk->Enabled());
    EXPECT_EQ(f->lblWarning->Caption(), L"Unsupported window class (Edit).");
    const std::wstring before = DescribeTargetPref(pref);
    f->btnOkClick(f->btnOk); // Enter would come here too: nothing happens
    EXPECT_NE(f->ModalResult(), 1);
    EXPECT_EQ(DescribeTargetPref(pref), before);
    f->btnCancelClick(f->btnCancel);
    EXPECT_EQ(f->ModalResult(), 2);
    delete f;
}

TEST(TargetForm, ModalLoopEndsWithCancelOnEscape) {
    Editor ed(ES_MULTILINE);
    TTargetPref* pref = NewTargetFormFixture();
    // The dialog's own key handling sees Esc once it runs its loop.
    ::SetTimer(nullptr, 0, 200, [](HWND, UINT, UINT_PTR id, DWORD) CALLBACK {
        ::KillTimer(nullptr, id);
        if (TfmTarget* f = TargetFormInstance()) {
            HWND focus = ::GetFocus();
            ::PostMessageW(focus ? focus : f->Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
            ::PostMessageW(focus ? focus : f->Handle(), WM_KEYUP, VK_ESCAPE, 0xC0000001);
        }
    });
    EXPECT_EQ(ShowTargetForm(pref, ed.h), 2);
    EXPECT_EQ(TargetFormInstance(), nullptr);
}

} // namespace qv
