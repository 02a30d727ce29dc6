// The syntax colours dialog under Wine: edits act on a copy shown in the preview, a click in
// the sample picks its style, and OK's styles reach every prepared memo.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <memory>

#include "Scintilla.h"
#include "editors/textproc/win/StylesOptForm.h"
#include "ChildOfClass.h"
#include "tools/pngshot/PngShot.h"
#include "ui/synedit/win/SharedRes.h"
#include "ui/synedit/win/SynMemo.h"
#include "ui/vcl/win/Forms.h"
#include "ui/vcl/win/StdCtrls.h"

namespace qv {

TEST(StyleOptionsDialog, EditsTheCopyAndOkReachesEveryMemo) {
    const TStyleSet design = DesignSqlStyles();
    TStyleSet result;
    std::unique_ptr<TForm> f(CreateStyleOptionsDialog(design, sdTSql, &result));
    f->Show();
    PumpQueued();
    HWND preview = nullptr;
    TListBox* list = nullptr;
    TCheckBox* bold = nullptr;
    preview = ChildOfClass(f->Handle(), L"TqvSyntaxMemo");
    for (int i = 0; i < f->ControlCount(); ++i) {
        if (auto* l = dynamic_cast<TListBox*>(f->Controls(i))) list = l;
        if (auto* b = dynamic_cast<TCheckBox*>(f->Controls(i)); b && b->Caption() == L"B&old") bold = b;
    }
    ASSERT_TRUE(preview && list && bold);
    // A click on "SELECT" in the sample selects the keyword style.
    ::SendMessageW(preview, SCI_GOTOPOS, 12, 0);
    PumpQueued();
    ASSERT_GE(list->ItemIndex(), 0);
    EXPECT_EQ(list->Items()->Get(list->ItemIndex()), SqlStyleName(ssKeyword));
    const bool wasBold = design.Find(SqlStyleName(ssKeyword))->bold;
    bold->Click();
    EXPECT_EQ(::SendMessageW(preview, SCI_STYLEGETBOLD, ssKeyword, 0) != 0, !wasBold);
    PumpQueued();
    EXPECT_TRUE(
        SaveWindowPng((std::filesystem::temp_directory_path() / "qv_style_options.png").wstring(), f->Handle()));
    for (int i = 0; i < f->ControlCount(); ++i)
        if (auto* b = dynamic_cast<TButton*>(f->Controls(i)); b && b->Caption() == L"&OK") b->Click();
    ASSERT_TRUE(result.Find(SqlStyleName(ssKeyword)));
    EXPECT_EQ(result.Find(SqlStyleName(ssKeyword))->bold, !wasBold);
    // What OK gives the shared styles, every prepared memo shows.
    HWND memo = ::CreateWindowExW(0, L"TqvSyntaxMemo", L"", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                  nullptr, nullptr);
    SharedRes().InitEditor(memo);
    SharedRes().SetCommonStyles(result);
    EXPECT_EQ(::SendMessageW(memo, SCI_STYLEGETBOLD, ssKeyword, 0) != 0, !wasBold);
    SharedRes().SetCommonStyles(design);
    ::DestroyWindow(memo);
}

} // namespace qv
