// The editor options dialog under Wine: the preview follows the controls, OK hands the
// settings back, and a picture of the dialog.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <memory>

#include "Scintilla.h"
#include "editors/textproc/win/EditorOptionsDlg.h"
#include "ChildOfClass.h"
#include "foundation/TextCodec.h"
#include "ui/synedit/win/SynMemo.h"
#include "tools/pngshot/PngShot.h"
#include "ui/vcl/win/Forms.h"
#include "ui/vcl/win/StdCtrls.h"

namespace qv {

// Drives the real dialog through its controls and reads the effect from the preview window with
// Scintilla messages, before OK fills result. Controls are found by caption or by their items, so
// renaming a caption in the dialog breaks the lookup here.
TEST(EditorOptionsDialog, PreviewFollowsTheControlsAndOkGivesTheSettings) {
    TMemoSettings s;
    // Switched on only to show that OK gives the settings back without it, as the last check
    // expects.
    s.options |= Opt(soAutoSelect);
    TMemoSettings result;
    std::unique_ptr<TForm> f(CreateEditorOptionsDialog(s, &result));
    f->Show();
    PumpQueued();
    HWND preview = ChildOfClass(f->Handle(), L"TqvSyntaxMemo");
    ASSERT_TRUE(preview);
    EXPECT_EQ(::SendMessageW(preview, SCI_GETWRAPMODE, 0, 0), SC_WRAP_NONE);
    // "Word wrap" is the seventh box.
    TCheckBox* wrap = nullptr;
    for (int i = 0; i < f->ControlCount(); ++i)
        if (auto* b = dynamic_cast<TCheckBox*>(f->Controls(i)); b && b->Caption() == L"Word wrap") wrap = b;
    ASSERT_TRUE(wrap);
    wrap->Click(); // as the user's click: checked, and the preview told
    EXPECT_EQ(::SendMessageW(preview, SCI_GETWRAPMODE, 0, 0), SC_WRAP_WORD);
    // The typing options reach the preview as the memo's rules.
    EXPECT_EQ(MemoBehaviour(preview), unsigned(kMbAutoIndent)) << "the defaults: indent, group, keep blanks, overwrite";
    EXPECT_EQ(::SendMessageW(preview, SCI_GETVIRTUALSPACEOPTIONS, 0, 0), SCVS_USERACCESSIBLE);
    // Returns null when no check box has the caption, so callers assert on it before clicking.
    auto box = [&](const wchar_t* caption) {
        for (int i = 0; i < f->ControlCount(); ++i)
            if (auto* b = dynamic_cast<TCheckBox*>(f->Controls(i)); b && b->Caption() == caption) return b;
        return static_cast<TCheckBox*>(nullptr);
    };
    for (const wchar_t* c :
         {L"Group undo", L"Keep trailing blanks", L"Overwrite blocks", L"Auto indent mode", L"Double click line",
          L"Hide selection (no focus)", L"Hide cursor on type", L"Enable text dragging", L"Keep caret in text"}) {
        ASSERT_TRUE(box(c)) << EncodeUtf8(c);
        box(c)->Click();
    }
    // Nine clicks give seven bits. "Auto indent mode" clears its bit instead of setting one, and
    // "Keep caret in text" shows in Scintilla's virtual space option, checked next.
    EXPECT_EQ(MemoBehaviour(preview), unsigned(kMbSingleUndo | kMbTrimTrailing | kMbKeepBlocks | kMbDoubleClickLine |
                                               kMbHideSelection | kMbHideCursorOnType | kMbNoDrag));
    EXPECT_EQ(::SendMessageW(preview, SCI_GETVIRTUALSPACEOPTIONS, 0, 0), SCVS_NONE);
    // A second click on the same nine boxes undoes the first, so the picture shows the default
    // typing options.
    for (const wchar_t* c :
         {L"Group undo", L"Keep trailing blanks", L"Overwrite blocks", L"Auto indent mode", L"Double click line",
          L"Hide selection (no focus)", L"Hide cursor on type", L"Enable text dragging", L"Keep caret in text"})
        box(c)->Click();
    PumpQueued();
    EXPECT_TRUE(
        SaveWindowPng((std::filesystem::temp_directory_path() / "qv_editor_options.png").wstring(), f->Handle()));
    // The two colour boxes: the right margin's and the background's, named colours.
    std::vector<TComboBox*> colors;
    // More than ten items tells the colour lists from the other combo boxes. Their order among the
    // form's controls matters: the margin's must come before the background's.
    for (int i = 0; i < f->ControlCount(); ++i)
        if (auto* c = dynamic_cast<TComboBox*>(f->Controls(i)); c && c->Items()->Count() > 10) colors.push_back(c);
    ASSERT_EQ(colors.size(), 2u);
    EXPECT_EQ(colors[0]->Items()->Get(colors[0]->ItemIndex()), L"Silver") << "the margin's default";
    EXPECT_EQ(colors[1]->Items()->Get(colors[1]->ItemIndex()), L"White");
    for (TComboBox* c : colors) {
        for (int i = 0; i < c->Items()->Count(); ++i)
            if (c->Items()->Get(i) == (c == colors[0] ? L"Gray" : L"Cream")) c->SetItemIndex(i);
        // The handler is called by hand after the index is set, so the test does not depend on
        // SetItemIndex raising the event.
        if (c->OnChange) c->OnChange(c);
    }
    // Scintilla colours have red in the lowest byte: Cream is red FF, green FB and blue F0, hence
    // 0xF0FBFF.
    EXPECT_EQ(::SendMessageW(preview, SCI_STYLEGETBACK, STYLE_DEFAULT, 0), 0xF0FBFF);
    for (int i = 0; i < f->ControlCount(); ++i)
        if (auto* b = dynamic_cast<TButton*>(f->Controls(i)); b && b->Caption() == L"&OK") b->Click();
    EXPECT_EQ(result.rightMarginColor, 0x808080u);
    EXPECT_EQ(result.color, 0xF0FBFFu);
    EXPECT_TRUE(result.wordWrap);
    EXPECT_FALSE(result.options & Opt(soAutoSelect));
}

// The option boxes that shape the caret, the selection, redo, kept positions and wrapping:
// each one switches its own rule in the preview memo, and back; the numbering style too.
TEST(EditorOptionsDialog, EachOptionBoxSwitchesItsRuleInThePreview) {
    TMemoSettings s, result;
    std::unique_ptr<TForm> f(CreateEditorOptionsDialog(s, &result));
    f->Show();
    PumpQueued();
    HWND preview = ChildOfClass(f->Handle(), L"TqvSyntaxMemo");
    ASSERT_TRUE(preview);
    auto box = [&](const wchar_t* caption) {
        for (int i = 0; i < f->ControlCount(); ++i)
            if (auto* b = dynamic_cast<TCheckBox*>(f->Controls(i)); b && b->Caption() == caption) return b;
        return static_cast<TCheckBox*>(nullptr);
    };
    // Read from the preview instead of written out, so the loop below holds whatever the default
    // rules are.
    const unsigned defaults = MemoBehaviour(preview);
    const struct {
        const wchar_t* caption;
        unsigned bit;
    } cases[] = {
        {L"Group redo", kMbGroupRedo},          {L"Smart caret", kMbPlainHome},
        {L"Fixed column move", kMbFreeColumn},  {L"Keep selection mode", kMbKeepSelMode},
        {L"Greedy selection", kMbGreedySelect}, {L"Persistent blocks", kMbPersistentBlocks},
        {L"Float markers", kMbFixedMarkers},    {L"Word wrap on right margin", kMbWrapAtMargin},
    };
    for (const auto& c : cases) {
        TCheckBox* b = box(c.caption);
        ASSERT_TRUE(b) << EncodeUtf8(c.caption);
        b->Click();
        // The exclusive or accepts a box that sets its bit as well as one that clears it, and
        // fails if a click touches any other rule.
        EXPECT_EQ(MemoBehaviour(preview), defaults ^ c.bit) << EncodeUtf8(c.caption);
        b->Click();
        EXPECT_EQ(MemoBehaviour(preview), defaults) << EncodeUtf8(c.caption);
    }
    // The font buttons are written in the fonts they choose.
    for (int i = 0; i < f->ControlCount(); ++i)
        if (auto* b = dynamic_cast<TButton*>(f->Controls(i)); b && b->Caption() == L"&Editor font") {
            EXPECT_EQ(b->Font()->GetName(), s.font);
            // A negative height asks for the character height in pixels. Points become pixels at
            // 96 per inch: 10 points give -960 / 72, cut to -13.
            EXPECT_EQ(b->Font()->GetHeight(), -s.fontSize * 96 / 72);
        }
    // The numbering styles: the combo box beside "Line numeration".
    TComboBox* numbering = nullptr;
    // Recognised by having four items with this exact text as the last; if the dialog's wording
    // changes, numbering stays null and the assertion stops the test.
    for (int i = 0; i < f->ControlCount(); ++i)
        if (auto* c = dynamic_cast<TComboBox*>(f->Controls(i));
            c && c->Items()->Count() == 4 && c->Items()->Get(3) == L"Only curent")
            numbering = c;
    ASSERT_TRUE(numbering);
    for (int style : {3, 1, 0}) {
        numbering->SetItemIndex(style);
        numbering->OnChange(numbering);
        EXPECT_EQ(MemoLineNumbering(preview), style);
    }
    // Style 2 is chosen last and left in place, so the value OK hands back can be told from those
    // tried in the loop.
    numbering->SetItemIndex(2);
    numbering->OnChange(numbering);
    for (int i = 0; i < f->ControlCount(); ++i)
        if (auto* b = dynamic_cast<TButton*>(f->Controls(i)); b && b->Caption() == L"&OK") b->Click();
    EXPECT_EQ(result.numbering, 2);
    // The numbering style has a field of its own, so changing it must leave the options equal to
    // those the dialog was opened with.
    EXPECT_EQ(result.options, s.options) << "every box clicked twice";
}

} // namespace qv
