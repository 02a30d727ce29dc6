// The multi-replace dialog under Wine: the tree follows the groups and rules, the commands
// edit the copy, the panels follow the selection, and a picture of it.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <filesystem>
#include <memory>

#include "Scintilla.h"
#include "editors/textproc/win/MultiReplaceDlg.h"
#include "ui/synedit/win/RegexStyler.h"
#include "tools/pngshot/PngShot.h"
#include "ui/vcl/win/Forms.h"

namespace qv {

TEST(MultiReplaceDialog, CommandsEditTheCopyAndThePanelsFollow) {
    TMultiReplace mr;
    mr.groups.push_back({L"Tidy", L"Clean-up", rtWholeText, 0x4000 | 'T', L"notes"});
    mr.groups[0].rules.push_back({L"\\s+$", L"", rfRegularExpr, 0, {{L"inner", L"x", 0, 0, {}}}});
    mr.groups[0].rules.push_back({L"second", L"2", 0, 0, {}});
    mr.groups.push_back({L"Other"});
    // Kept for the comparison at the end, which shows that no command wrote through to mr.
    const TMultiReplace original = mr;
    TMultiReplaceDlgDriver d = CreateMultiReplaceDlg(mr);
    // The driver hands over a bare form pointer; the unique_ptr frees the form when the test ends.
    std::unique_ptr<TForm> form(d.form);
    form->Show();
    PumpQueued();
    // TreeText gives one line for each node, indented by two spaces a level, so the sub-rule
    // stands four spaces in.
    EXPECT_EQ(d.TreeText(), L"Tidy\n  \\s+$\n    inner\n  second\nOther\n");
    EXPECT_FALSE(d.GroupPanelShown());
    EXPECT_FALSE(d.RulePanelShown());
    // A path starts with the group's index and goes down through rules and sub-rules: {0, 0} is
    // the first rule of "Tidy".
    d.Select({0, 0});
    EXPECT_TRUE(d.RulePanelShown());
    PumpQueued();
    EXPECT_TRUE(
        SaveWindowPng((std::filesystem::temp_directory_path() / "qv_multi_replace.png").wstring(), form->Handle()));
    d.SetFindText(L"^\\s+");
    d.SetFlags(rfRegularExpr | rfCaseSensitive);
    // The edits are in the copy at once, without OK.
    EXPECT_EQ(d.Copy().groups[0].rules[0].findText, L"^\\s+");
    EXPECT_EQ(d.Copy().groups[0].rules[0].flags, rfRegularExpr | rfCaseSensitive);
    // Move the second rule up; a new rule under it; a new group at the end.
    d.Select({0, 1});
    d.MoveUp();
    // The selection follows the moved rule from {0, 1} to {0, 0}, so the next command acts on
    // "second" and not on the rule that took its old place.
    EXPECT_EQ(d.Selected(), (std::vector<int>{0, 0}));
    EXPECT_EQ(d.Copy().groups[0].rules[0].findText, L"second");
    d.NewRule();
    // "second" had no sub-rules, so the new one gets index 0 beneath it and is selected.
    EXPECT_EQ(d.Selected(), (std::vector<int>{0, 0, 0}));
    d.NewGroup();
    EXPECT_EQ(d.Copy().groups.back().displayName, L"New group");
    // The new group is selected as well, which is why SetGroupName below renames it.
    EXPECT_TRUE(d.GroupPanelShown());
    d.SetGroupName(L"Renamed");
    EXPECT_EQ(d.Copy().groups.back().displayName, L"Renamed");
    // Delete asks; No keeps the node, Yes removes it.
    std::wstring asked;
    // The handler stands in for the question box: it keeps the text for the check below and its
    // return value is the answer.
    d.AnswerQuestions([&](const std::wstring& q) {
        asked = q;
        return int(mrNo);
    });
    d.DeleteNode();
    EXPECT_EQ(asked, L"Do you want to delete the current group?");
    // "Tidy", "Other" and "Renamed" are all still there.
    EXPECT_EQ(d.Copy().groups.size(), 3u);
    d.AnswerQuestions([](const std::wstring&) { return int(mrYes); });
    d.DeleteNode();
    EXPECT_EQ(d.Copy().groups.size(), 2u);
    // With the selected group deleted, its panel goes too.
    EXPECT_FALSE(d.GroupPanelShown());
    // The component the dialog was made from is untouched until OK.
    EXPECT_EQ(mr, original);
}

} // namespace qv

namespace qv {

TEST(MultiReplaceDialog, PreviewTransformsWithTheSelectedNodesGroupBesideTheDialog) {
    TMultiReplace mr;
    mr.groups.push_back({L"Keywords", L"Tidy", rtSelection, 0, L""});
    mr.groups[0].rules.push_back({L"\\b(select|from)\\b",
                                  L"",
                                  rfRegularExpr | rfNoReplace,
                                  0,
                                  {{L"[a-z]", L"", rfRegularExpr, 0, {}}}}); // sub-rule: empty removes
    // Takes the place of the sub-rule above before the dialog is made. The outer rule finds the
    // words and replaces nothing itself; inside the match "select" the pattern (.+) takes the
    // whole word and the template gives "<select>".
    mr.groups[0].rules[0].subRules[0] = {L"(.+)", L"<$1>", rfRegularExpr | rfReplaceTemplate, 0, {}};
    mr.groups.push_back({L"Other"});
    TMultiReplaceDlgDriver d = CreateMultiReplaceDlg(mr);
    std::unique_ptr<TForm> form(d.form);
    form->Show();
    // An empty path clears the selection.
    d.Select({});
    TForm* preview = d.Preview(L"select a\r\nfrom t");
    ASSERT_TRUE(preview);
    EXPECT_EQ(d.Transform(), L"") << "nothing selected: no group runs";
    d.Select({0, 0}); // a rule node: its top-level group runs, over the whole source
    // "a" and "t" are not matched by the outer rule, so the sub-rule never sees them.
    EXPECT_EQ(d.Transform(), L"<select> a\r\n<from> t");
    RECT dr{}, pr{};
    ::GetWindowRect(form->Handle(), &dr);
    ::GetWindowRect(preview->Handle(), &pr);
    EXPECT_EQ(pr.left, dr.right) << "right next to the dialog";
    EXPECT_EQ(pr.top, dr.top);
    EXPECT_EQ(pr.right - pr.left, dr.right - dr.left);
    // Both windows need their paint messages handled before the screen is copied.
    PumpQueued();
    const auto png = std::filesystem::path(QV_TEST_DATA_DIR).parent_path().parent_path().parent_path().parent_path() /
                     "build" / "editors_multi_replace_preview.png";
    // The smallest rectangle around both windows, so that a single picture shows them side by
    // side.
    RECT both{};
    ::UnionRect(&both, &dr, &pr);
    EXPECT_TRUE(SaveScreenPng(png.wstring(), both));
}

} // namespace qv

namespace qv {

TEST(MultiReplaceDialog, DroppingRulesMovesOrCopiesThemAndTheSelectionStaysVisible) {
    TMultiReplace mr;
    mr.groups.push_back({L"A"});
    // "A" holds r0, which has the sub-rule r0.0, and r1. "B" starts without rules, so a rule
    // dropped there must get index 0.
    mr.groups[0].rules = {{L"r0", L"", 0, 0, {{L"r0.0", L"", 0, 0, {}}}}, {L"r1", L"", 0, 0, {}}};
    mr.groups.push_back({L"B"});
    TMultiReplaceDlgDriver d = CreateMultiReplaceDlg(mr);
    std::unique_ptr<TForm> form(d.form);
    form->Show();
    PumpQueued();
    d.Select({0});
    // DropRule drops the selected node on the node at the given path; the flag asks for a copy
    // instead of a move. A refused drop returns false.
    EXPECT_FALSE(d.DropRule({1}, false)) << "a group is not dragged";
    d.Select({0, 0});
    EXPECT_FALSE(d.DropRule({0, 0, 0}, false)) << "not moved into its own sub-rules";
    EXPECT_FALSE(d.DropRule({0, 0}, false)) << "not onto itself";
    EXPECT_TRUE(d.DropRule({0, 1}, true)); // Ctrl: a copy under r1, r0 stays
    EXPECT_EQ(d.TreeText(), L"A\n  r0\n    r0.0\n  r1\n    r0\n      r0.0\nB\n");
    // The copy is selected, not the original: r1 is {0, 1} and the copy is its first sub-rule.
    // r0.0 came along with it.
    EXPECT_EQ(d.Selected(), (std::vector<int>{0, 1, 0}));
    d.Select({0, 0});
    EXPECT_TRUE(d.DropRule({1}, false)); // a move to the other group
    // A rule dropped on a group goes to the end of its rules. With r0 gone from "A", r1 moves up
    // to {0, 0} and the copy under it to {0, 0, 0}, the path selected next.
    EXPECT_EQ(d.TreeText(), L"A\n  r1\n    r0\n      r0.0\nB\n  r0\n    r0.0\n");
    EXPECT_EQ(d.Selected(), (std::vector<int>{1, 0}));
    d.Select({0, 0, 0});
    EXPECT_TRUE(d.DropRule({0}, false)); // up to its group's end: the path shifts with the removal
    EXPECT_EQ(d.TreeText(), L"A\n  r1\n  r0\n    r0.0\nB\n  r0\n    r0.0\n");
    EXPECT_EQ(d.Selected(), (std::vector<int>{0, 1}));

    // With the focus elsewhere the selected node is still drawn in the selection colour.
    ::SetFocus(form->Handle());
    d.Select({1});
    ::RedrawWindow(form->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    PumpQueued();
    HWND tree = ::FindWindowExW(form->Handle(), nullptr, L"TTreeView", nullptr);
    ASSERT_TRUE(tree);
    // Guards the premise: if the tree had the focus, the highlight below would prove nothing about
    // an unfocused tree.
    ASSERT_NE(::GetFocus(), tree);
    // TVM_GETITEMRECT reads the item's handle from the start of the rectangle that it then fills,
    // so the handle must be stored there before the call.
    RECT item{};
    *reinterpret_cast<HTREEITEM*>(&item) =
        reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    // TRUE asks for the rectangle of the item's text alone, not of the whole row.
    ASSERT_TRUE(::SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&item)));
    int highlighted = 0;
    // Walks along the middle of the item pixel by pixel. The letters are drawn in another colour,
    // so a third is enough: an item 30 pixels wide needs at least 11.
    for (int x = item.left; x < item.right; ++x)
        if (ScreenPixel(tree, x, (item.top + item.bottom) / 2) == ::GetSysColor(COLOR_HIGHLIGHT)) ++highlighted;
    EXPECT_GT(highlighted, (item.right - item.left) / 3);
}

} // namespace qv

namespace qv {

TEST(MultiReplaceDialog, FindAndReplaceTextsAreColouredByTheRulesFlags) {
    TMultiReplace mr;
    mr.groups.push_back({L"G"});
    // Both rules have the same texts and differ in their flags alone, so any difference in
    // colouring comes from the flags.
    mr.groups[0].rules.push_back({L"(\\d+)x", L"$1", rfRegularExpr | rfReplaceTemplate, 0, {}});
    mr.groups[0].rules.push_back({L"(\\d+)x", L"$1", 0, 0, {}});
    TMultiReplaceDlgDriver d = CreateMultiReplaceDlg(mr);
    std::unique_ptr<TForm> form(d.form);
    form->Show();
    d.Select({0, 0});
    PumpQueued();
    // The kinds checked here are 1 for a regular expression, 2 for a replacement template and 0
    // for plain text.
    EXPECT_EQ(d.FindKind(), 1);
    EXPECT_EQ(d.ReplaceKind(), 2);
    const auto styleAt = [&](int pos) { return int(::SendMessageW(d.FindBox(), SCI_GETSTYLEAT, WPARAM(pos), 0)); };
    // In (\d+)x position 0 is the bracket, 1 the backslash and 3 the plus sign.
    EXPECT_EQ(styleAt(0), TRegexStyler::StyleOf(rxGroup));
    EXPECT_EQ(styleAt(1), TRegexStyler::StyleOf(rxEscape));
    EXPECT_EQ(styleAt(3), TRegexStyler::StyleOf(rxQuantifier));
    // SetFlags sets the whole value, so naming one flag drops the other.
    d.SetFlags(rfRegularExpr); // the template's flag off: the replacement is plain
    EXPECT_EQ(d.ReplaceKind(), 0);
    d.Select({0, 1}); // a plain rule: both plain, the same text unstyled
    EXPECT_EQ(d.FindKind(), 0);
    // The same position held an escape under the first rule; the old styling must not linger when
    // the rule changes.
    EXPECT_EQ(styleAt(1), 0);
    d.SetFindText(L"a+");
    EXPECT_EQ(d.Copy().groups[0].rules[1].findText, L"a+");
    d.SetFlags(rfRegularExpr);
    // Position 1 of "a+" is the plus sign. The text was entered while the rule was plain, so the
    // flag alone has to bring on the styling.
    EXPECT_EQ(styleAt(1), TRegexStyler::StyleOf(rxQuantifier)) << "styled again when the flag is set";
}

} // namespace qv
