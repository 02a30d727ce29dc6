// The layer's classes through form text: created by class name, nested by parent, events bound
// by name, and written back to the same text.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

#include "ui/dfm/FormText.h"
#include "ui/vcl/win/Vcl.h"

namespace qv {

namespace {

const wchar_t* const formText =
    L"object fmRename: TForm\r\n"
    L"  Left = 0\r\n"
    L"  Top = 0\r\n"
    L"  Caption = 'Rename'\r\n"
    L"  BorderStyle = bsDialog\r\n"
    L"  ClientHeight = 120\r\n"
    L"  ClientWidth = 300\r\n"
    L"  Position = poScreenCenter\r\n"
    L"  object edName: TEdit\r\n"
    L"    Left = 10\r\n"
    L"    Top = 10\r\n"
    L"    Width = 200\r\n"
    L"    Height = 21\r\n"
    L"    TabOrder = 0\r\n"
    L"    Text = 'orders'\r\n"
    L"  end\r\n"
    L"  object gbOptions: TGroupBox\r\n"
    L"    Left = 10\r\n"
    L"    Top = 40\r\n"
    L"    Width = 200\r\n"
    L"    Height = 40\r\n"
    L"    Caption = 'Options'\r\n"
    L"    TabOrder = 1\r\n"
    L"    object cbSave: TCheckBox\r\n"
    L"      Left = 8\r\n"
    L"      Top = 16\r\n"
    L"      Width = 150\r\n"
    L"      Height = 17\r\n"
    L"      Caption = '&Save'\r\n"
    L"      TabOrder = 0\r\n"
    L"      Checked = True\r\n"
    L"    end\r\n"
    L"  end\r\n"
    L"  object btnOk: TButton\r\n"
    L"    Left = 215\r\n"
    L"    Top = 85\r\n"
    L"    Width = 75\r\n"
    L"    Height = 25\r\n"
    L"    Caption = 'OK'\r\n"
    L"    OnClick = btnOkClick\r\n"
    L"    TabOrder = 2\r\n"
    L"    Default = True\r\n"
    L"    ModalResult = 1\r\n"
    L"  end\r\n"
    L"  object mmNote: TMemo\r\n"
    L"    Left = 220\r\n"
    L"    Top = 10\r\n"
    L"    Width = 70\r\n"
    L"    Height = 70\r\n"
    L"    TabOrder = 3\r\n"
    L"    WordWrap = False\r\n"
    L"    ScrollBars = ssBoth\r\n"
    L"  end\r\n"
    L"end\r\n";

} // namespace

TEST(FormText, LayerClassesReadAndWriteBack) {
    RegisterVclClasses();
    int clicks = 0;
    std::function<void(TObject*)> onOk = [&](TObject*) { ++clicks; };
    auto lookup = [&](const std::wstring& name) -> std::any {
        return name == L"btnOkClick" ? std::any(onOk) : std::any();
    };
    std::unique_ptr<TComponent> root(ReadForm(formText, nullptr, lookup));
    auto* form = dynamic_cast<TForm*>(root.get());
    ASSERT_TRUE(form);
    auto* save = dynamic_cast<TCheckBox*>(form->FindComponent(L"cbSave"));
    auto* group = dynamic_cast<TGroupBox*>(form->FindComponent(L"gbOptions"));
    auto* ok = dynamic_cast<TButton*>(form->FindComponent(L"btnOk"));
    auto* note = dynamic_cast<TMemo*>(form->FindComponent(L"mmNote"));
    ASSERT_TRUE(save && group && ok && note);
    EXPECT_EQ(note->FScrollBars, TMemo::ssBoth);
    auto* name = dynamic_cast<TEdit*>(form->FindComponent(L"edName"));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->GetText(), L"orders") << "an edit box's Text, written back as Text and not as Caption";
    EXPECT_EQ(save->Parent(), group);
    EXPECT_TRUE(save->Checked());
    EXPECT_TRUE(ok->Default());
    EXPECT_EQ(WriteForm(*form), formText);
    form->Show();
    EXPECT_EQ(form->ClientWidth(), 300);
    EXPECT_EQ(form->ClientHeight(), 120);
    EXPECT_EQ(::SendMessageW(save->Handle(), BM_GETCHECK, 0, 0), BST_CHECKED);
    const LONG_PTR memoStyle = ::GetWindowLongPtrW(note->Handle(), GWL_STYLE);
    EXPECT_EQ(memoStyle & (WS_VSCROLL | WS_HSCROLL), WS_VSCROLL | WS_HSCROLL);
    ::SendMessageW(ok->Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(form->ModalResult(), mrOk);
}

} // namespace qv
