// The multi-replace dialog under Wine: the tree follows the groups and rules, the commands
// edit the copy, the panels follow the selection, and a picture of it.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <memory>

#include "editors/textproc/win/MultiReplaceDlg.h"
#include "tools/pngshot/PngShot.h"
#include "ui/vcl/win/Forms.h"

namespace qv {

TEST(MultiReplaceDialog, CommandsEditTheCopyAndThePanelsFollow) {
    TMultiReplace mr;
    mr.groups.push_back({L"Tidy", L"Clean-up", rtWholeText, 0x4000 | 'T', L"notes"});
    mr.groups[0].rules.push_back({L"\\s+$", L"", rfRegularExpr, 0, {{L"inner", L"x", 0, 0, {}}}});
    mr.groups[0].rules.push_back({L"second", L"2", 0, 0, {}});
    mr.groups.push_back({L"Other"});
    const TMultiReplace original = mr;
    TMultiReplaceDlgDriver d = CreateMultiReplaceDlg(mr);
    std::unique_ptr<TForm> form(d.form);
    form->Show();
    PumpQueued();
    EXPECT_EQ(d.TreeText(), L"Tidy\n  \\s+$\n    inner\n  second\nOther\n");
    EXPECT_FALSE(d.GroupPanelShown());
    EXPECT_FALSE(d.RulePanelShown());
    d.Select({0, 0});
    EXPECT_TRUE(d.RulePanelShown());
    PumpQueued();
    EXPECT_TRUE(SaveWindowPng((std::filesystem::temp_directory_path() / "qv_multi_replace.png").wstring(), form->Handle()));
    d.SetFindText(L"^\\s+");
    d.SetFlags(rfRegularExpr | rfCaseSensitive);
    EXPECT_EQ(d.Copy().groups[0].rules[0].findText, L"^\\s+");
    EXPECT_EQ(d.Copy().groups[0].rules[0].flags, rfRegularExpr | rfCaseSensitive);
    // Move the second rule up; a new rule under it; a new group at the end.
    d.Select({0, 1});
    d.MoveUp();
    EXPECT_EQ(d.Selected(), (std::vector<int>{0, 0}));
    EXPECT_EQ(d.Copy().groups[0].rules[0].findText, L"second");
    d.NewRule();
    EXPECT_EQ(d.Selected(), (std::vector<int>{0, 0, 0}));
    d.NewGroup();
    EXPECT_EQ(d.Copy().groups.back().displayName, L"New group");
    EXPECT_TRUE(d.GroupPanelShown());
    d.SetGroupName(L"Renamed");
    EXPECT_EQ(d.Copy().groups.back().displayName, L"Renamed");
    // Delete asks; No keeps the node, Yes removes it.
    std::wstring asked;
    d.AnswerQuestions([&](const std::wstring& q) {
        asked = q;
        return int(mrNo);
    });
    d.DeleteNode();
    EXPECT_EQ(asked, L"Do you want to delete the current group?");
    EXPECT_EQ(d.Copy().groups.size(), 3u);
    d.AnswerQuestions([](const std::wstring&) { return int(mrYes); });
    d.DeleteNode();
    EXPECT_EQ(d.Copy().groups.size(), 2u);
    EXPECT_FALSE(d.GroupPanelShown());
    // The component the dialog was made from is untouched until OK.
    EXPECT_EQ(mr, original);
}

} // namespace qv
