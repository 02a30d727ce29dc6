// The key mapping dialog under Wine: a command's keys edited and a typed stroke added reach the
// map OK gives back; a key bound twice is refused, naming it, and nothing is given back.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <filesystem>
#include <memory>

#include "editors/textproc/win/KeyMappingDlg.h"
#include "tools/pngshot/PngShot.h"
#include "ui/vcl/win/Forms.h"
#include "ui/vcl/win/StdCtrls.h"

namespace qv {

TEST(KeyMappingDialog, EditedKeysReachTheMapAndADoubleBindingIsRefused) {
    std::vector<std::wstring> errors;
    SetKeyMappingErrorSink([&](const std::wstring& e) { errors.push_back(e); });
    TKeyMap result;
    std::unique_ptr<TForm> f(CreateKeyMappingDialog(TKeyMap::Defaults(), &result));
    f->Show();
    PumpQueued();
    const TKeyMappingParts p = KeyMappingPartsOf(f.get());
    ASSERT_TRUE(p.commands && p.keys && p.ok && p.add && p.hotKey);
    int copy = -1;
    for (int i = 0; i < p.commands->Items()->Count(); ++i)
        if (p.commands->Items()->Get(i) == L"Copy") copy = i;
    ASSERT_GE(copy, 0);
    p.commands->SetItemIndex(copy);
    if (p.commands->OnClick) p.commands->OnClick(p.commands);
    EXPECT_NE(p.keys->GetText().find(L"Ctrl+C"), std::wstring::npos) << "the command's own keys";
    EXPECT_TRUE(SaveWindowPng((std::filesystem::temp_directory_path() / "qv_key_mapping.png").wstring(), f->Handle()));
    // Ctrl+Q typed into the key box and added.
    p.keys->SetCaption(L"Ctrl+C");
    ::SendMessageW(p.hotKey, HKM_SETHOTKEY, MAKEWORD('Q', HOTKEYF_CONTROL), 0);
    p.add->Click();
    EXPECT_EQ(p.keys->GetText(), L"Ctrl+C, Ctrl+Q");
    p.ok->Click();
    EXPECT_EQ(f->ModalResult(), int(mrOk));
    EXPECT_TRUE(errors.empty());
    TKeyStroke q{uint16_t('Q'), ksCtrl};
    const TEditorCommandInfo* cmd = nullptr;
    for (const TEditorCommandInfo& c : EditorCommands())
        if (std::string(c.name) == "Copy") cmd = &c;
    ASSERT_TRUE(cmd);
    EXPECT_EQ(result.CommandOf(q), cmd->id);

    // Ctrl+V is Paste's already: refused, the dialog stays and gives nothing.
    f->SetModalResult(0);
    TKeyMap untouched = result;
    p.keys->SetCaption(L"Ctrl+C, Ctrl+V");
    p.ok->Click();
    EXPECT_NE(f->ModalResult(), int(mrOk));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(result, untouched);
    SetKeyMappingErrorSink(nullptr);
}

} // namespace qv
