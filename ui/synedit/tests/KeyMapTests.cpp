/*
 * Checks key stroke text, the map from keys to editor commands with its file form, and the step
 * that may handle a command before the memo does. Key text parses to a code and modifier bits; a
 * map read from text takes the given lines over the defaults and answers CommandOf for a key.
 * PreHandleEditorCommand then gets such a command together with a view of the caret. The file
 * tests use fixed names in the temp directory and remove them at the end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include "ui/synedit/KeyMap.h"

namespace qv {

namespace fs = std::filesystem;

namespace {
// A text that doesn't parse fails the test without stopping it: the stroke is returned all the
// same, and the message names the text.
TKeyStroke Key(const char* text) {
    TKeyStroke k;
    EXPECT_TRUE(ParseKeyStroke(text, k)) << text;
    return k;
}
} // namespace

// Input may vary in case, modifier order and blanks around the plus, while the written form is
// fixed: Shift+Ctrl+Home comes back as Ctrl+Shift+Home. A plus can also end a key name, so
// Ctrl+Num+ is key 107 with Ctrl, though Ctrl+ alone is refused for lack of a key.
TEST(KeyMap, KeyStrokesReadAndWriteBack) {
    struct Case {
        const char* text;
        uint16_t key;
        uint8_t shift;
        const char* written;
    };
    const Case cases[] = {
        {"Left", 37, 0, "Left"},
        {"ctrl+shift+left", 37, ksCtrl | ksShift, "Ctrl+Shift+Left"},
        {"Shift+Ctrl+Home", 36, ksCtrl | ksShift, "Ctrl+Shift+Home"},
        {"Alt + Bksp", 8, ksAlt, "Alt+Bksp"},
        {"Ctrl+c", 'C', ksCtrl, "Ctrl+C"},
        {"Ctrl+Num+", 107, ksCtrl, "Ctrl+Num+"},
        {"F12", 123, 0, "F12"},
        {"Ctrl+Shift+[", 219, ksCtrl | ksShift, "Ctrl+Shift+["},
        {"Ctrl+\\", 220, ksCtrl, "Ctrl+\\"},
        {"Alt+/", 191, ksAlt, "Alt+/"},
        {"Ctrl+Num/", 111, ksCtrl, "Ctrl+Num/"},
        {"Ctrl+Shift+Alt+Up", 38, ksCtrl | ksShift | ksAlt, "Ctrl+Shift+Alt+Up"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TKeyStroke k;
        ASSERT_TRUE(ParseKeyStroke(c.text, k));
        EXPECT_EQ(k.key, c.key);
        EXPECT_EQ(k.shift, c.shift);
        EXPECT_EQ(KeyStrokeText(k), c.written);
    }
    TKeyStroke k;
    for (const char* bad : {"", "Ctrl+", "Hyper+A", "Leftt", "AB"}) EXPECT_FALSE(ParseKeyStroke(bad, k)) << bad;
}

TEST(KeyMap, DefaultsBindEachKeyOnceAndRoundTripThroughAFile) {
    const TKeyMap def = TKeyMap::Defaults();
    EXPECT_EQ(def.CommandOf(Key("Left")), ecLeft);
    EXPECT_EQ(def.CommandOf(Key("Ctrl+Shift+Left")), ecSelWordLeft);
    EXPECT_EQ(def.CommandOf(Key("Tab")), ecTab);
    EXPECT_EQ(def.CommandOf(Key("Ctrl+Q")), ecNoCommand);
    EXPECT_EQ(TKeyMap::Parse(def.Format()), def); // the defaults themselves are a valid file

    // A line replaces the default keys of its command, so Copy loses Ctrl+C, and an empty right
    // side leaves Undo without Ctrl+Z. The comment and the blank lines are skipped.
    TKeyMap m = TKeyMap::Parse("; user keys\nCopy=Ctrl+Q\n\nUndo=\n");
    EXPECT_EQ(m.CommandOf(Key("Ctrl+Q")), ecCopy);
    EXPECT_EQ(m.CommandOf(Key("Ctrl+C")), ecNoCommand);
    EXPECT_EQ(m.CommandOf(Key("Ctrl+Z")), ecNoCommand);
    EXPECT_EQ(m.CommandOf(Key("Ctrl+V")), ecPaste); // not named: default keys
    // A default key that the file gives to another command moves there.
    TKeyMap moved = TKeyMap::Parse("SelectAll=Ctrl+C\n");
    EXPECT_EQ(moved.CommandOf(Key("Ctrl+C")), ecSelectAll);
    // Just the key given away leaves Copy; this other default stays.
    EXPECT_EQ(moved.CommandOf(Key("Ctrl+Ins")), ecCopy);

    const fs::path file = fs::temp_directory_path() / "qv_keys_roundtrip.km";
    m.SaveFile(file);
    TKeyMap back;
    back.LoadFile(file);
    // Undo has no key in m, so this equality also needs the empty binding to survive the file.
    EXPECT_EQ(back, m);
    EXPECT_FALSE(fs::exists(fs::path(file) += ".tmp"));
    fs::remove(file);
}

TEST(KeyMap, MalformedFilesNameTheFaultAndChangeNothing) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"Copy=Ctrl+C\nCopyy=Ctrl+Q\n", "line 2: unknown command 'Copyy'"},
        {"Copy=Ctrl+Hyper\n", "line 1: unknown key 'Ctrl+Hyper'"},
        {"Copy Ctrl+C\n", "line 1: expected Command=Keys"},
        {"Copy=Ctrl+C,,Ctrl+Ins\n", "line 1: empty key"},
        {"Copy=Ctrl+Q\nPaste=Ctrl+Q\n", "line 2: key 'Ctrl+Q' is bound to both 'Copy' and 'Paste'"},
        {"Copy=Ctrl+Q\nCopy=Ctrl+W\n", "line 2: command 'Copy' is already given on line 1"},
    };
    const fs::path file = fs::temp_directory_path() / "qv_keys_bad.km";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        { std::ofstream(file, std::ios::binary) << c.text; }
        TKeyMap m = TKeyMap::Parse("Copy=Ctrl+K\n");
        const TKeyMap before = m;
        try {
            m.LoadFile(file);
            ADD_FAILURE() << "no error";
        } catch (const EKeyMapFile& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        EXPECT_EQ(m, before);
    }
    fs::remove(file);
    TKeyMap m = TKeyMap::Defaults();
    EXPECT_THROW(m.LoadFile(file), EKeyMapFile); // missing
    EXPECT_EQ(m, TKeyMap::Defaults());
}

namespace {
// Lines of a small document and a caret, as a memo shows them to the commands.
struct TFakeView : IKeyCommandView {
    std::vector<int> lens{5, 0, 3};
    int line = 0, col = 0;
    bool sel = false;
    int CaretLine() const override { return line; }
    int CaretColumn() const override { return col; }
    int LineCount() const override { return int(lens.size()); }
    int LineLength(int l) const override { return lens[std::size_t(l)]; }
    bool HasSelection() const override { return sel; }
    // Stores the caret without clamping, so a wrong position shows up in the checks.
    void SetCaret(int l, int c) override { line = l, col = c; }
};
} // namespace

TEST(KeyMap, CommandsThatWrapAtLineEndsOrIndent) {
    struct Case {
        int cmd, line, col;
        bool sel;
        int run, line2, col2;
    };
    const Case cases[] = {
        {ecLeft, 2, 0, false, ecNoCommand, 1, 0}, // to the (empty) previous line's end
        {ecLeft, 1, 0, false, ecNoCommand, 0, 5},
        {ecLeft, 0, 0, false, ecLeft, 0, 0}, // the first line: default handling
        {ecLeft, 0, 3, false, ecLeft, 0, 3},
        {ecRight, 0, 5, false, ecNoCommand, 1, 0},
        {ecRight, 0, 7, false, ecNoCommand, 1, 0}, // beyond the end
        {ecRight, 2, 3, false, ecRight, 2, 3},     // the last line: default handling
        {ecRight, 0, 2, false, ecRight, 0, 2},
        {ecTab, 0, 2, true, ecIndent, 0, 2},
        {ecTab, 0, 2, false, ecTab, 0, 2},
        {ecUp, 1, 0, false, ecUp, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.cmd << " at " << c.line << ":" << c.col);
        TFakeView v;
        v.line = c.line, v.col = c.col, v.sel = c.sel;
        // The result is the command still to run. When Left or Right crosses a line end, the
        // function moves the caret through SetCaret and answers ecNoCommand, so Left at 1:0 ends
        // at 0:5. Otherwise the caret stays and the command comes back, or ecIndent for Tab with a
        // selection.
        EXPECT_EQ(PreHandleEditorCommand(c.cmd, v), c.run);
        EXPECT_EQ(v.line, c.line2);
        EXPECT_EQ(v.col, c.col2);
    }
}

} // namespace qv
