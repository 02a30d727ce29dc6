/*
 * Turns key strokes into editor command numbers and keeps the bindings as text that can be read
 * and written back. Two constant tables drive it: one pairs key names with virtual-key codes, the
 * other lists the commands with their default keys. Parse begins with the defaults, overlays the
 * lines of the text and then refuses any key shared by two commands; Format writes the result in
 * the same form. At run time a stroke goes to CommandOf, and PreHandleEditorCommand can then carry
 * out the command or swap it for another before the memo's default handling.
 */
#include "ui/synedit/KeyMap.h"

#include <algorithm>
#include <sstream>
#include "foundation/MySysUtils.h"
#include "foundation/TextRules.h"
#include "ui/synedit/SettingsFile.h"

namespace qv {

namespace {

// Virtual-key codes by the names the key map file uses.
struct TKeyName {
    // Letters and digits have no rows here, because ParseKeyStroke and KeyStrokeText take their
    // codes straight from the character.
    uint16_t key;
    // Must not contain a comma, since ParseKeys splits on it before any name is looked up. A "+"
    // may stand only at the end, as in "Num+"; anywhere else ParseKeyStroke would take the part
    // before it for a modifier.
    const char* name;
};
// Searched from the top in both directions, by name when parsing and by code when formatting, so
// the first matching row wins. If a code had two names, both could be read but only the first
// would be written.
const TKeyName kKeyNames[] = {
    {8, "Bksp"},   {9, "Tab"},   {13, "Enter"}, {27, "Esc"},   {32, "Space"}, {33, "PgUp"}, {34, "PgDn"}, {35, "End"},
    {36, "Home"},  {37, "Left"}, {38, "Up"},    {39, "Right"}, {40, "Down"},  {45, "Ins"},  {46, "Del"},  {107, "Num+"},
    {109, "Num-"}, {187, "="},   {189, "-"},    {112, "F1"},   {113, "F2"},   {114, "F3"},  {115, "F4"},  {116, "F5"},
    {117, "F6"},   {118, "F7"},  {119, "F8"},   {120, "F9"},   {121, "F10"},  {122, "F11"}, {123, "F12"}, {106, "Num*"},
    {111, "Num/"}, {191, "/"},   {220, "\\"},   {219, "["},    {221, "]"},
};

// One row per command. The id is a plain int rather than TEditorCommand because the bookmark rows
// compute theirs, for example ecSetBookmark0 + 3.
struct TDefault {
    int id;
    const char* name;
    const char* keys; // the default key strokes, in the file's form
};
// The row order matters: Defaults creates one binding per row, and Parse uses the same index for
// kCommands and FBindings. It is also the order in which Format writes the lines. An empty key
// string means the command starts without a key but can still be given one by name. A key used in
// two rows would make Parse throw even for an empty text, because its final check covers the
// defaults too.
const TDefault kCommands[] = {
    {ecLeft, "Left", "Left"},
    {ecRight, "Right", "Right"},
    {ecUp, "Up", "Up"},
    {ecDown, "Down", "Down"},
    {ecWordLeft, "WordLeft", "Ctrl+Left"},
    {ecWordRight, "WordRight", "Ctrl+Right"},
    {ecLineStart, "LineStart", "Home"},
    {ecLineEnd, "LineEnd", "End"},
    {ecPageUp, "PageUp", "PgUp"},
    {ecPageDown, "PageDown", "PgDn"},
    {ecEditorTop, "EditorTop", "Ctrl+Home"},
    {ecEditorBottom, "EditorBottom", "Ctrl+End"},
    {ecScrollUp, "ScrollUp", "Ctrl+Up"},
    {ecScrollDown, "ScrollDown", "Ctrl+Down"},
    {ecWordPartLeft, "WordPartLeft", "Ctrl+Alt+Left"},
    {ecWordPartRight, "WordPartRight", "Ctrl+Alt+Right"},
    {ecWordEndLeft, "WordEndLeft", ""},
    {ecWordEndRight, "WordEndRight", ""},
    {ecParaUp, "ParaUp", "Ctrl+["},
    {ecParaDown, "ParaDown", "Ctrl+]"},
    {ecLineStartDisplay, "LineStartDisplay", "Alt+Home"},
    {ecLineEndDisplay, "LineEndDisplay", "Alt+End"},
    {ecLineStartAbsolute, "LineStartAbsolute", ""},
    {ecStutteredPageUp, "StutteredPageUp", ""},
    {ecStutteredPageDown, "StutteredPageDown", ""},
    {ecWindowTop, "WindowTop", "Ctrl+PgUp"},
    {ecWindowBottom, "WindowBottom", "Ctrl+PgDn"},
    {ecMatchingBracket, "MatchingBracket", "Ctrl+B"},
    {ecBlockStart, "BlockStart", "Ctrl+Alt+Up"},
    {ecBlockEnd, "BlockEnd", "Ctrl+Alt+Down"},
    {ecLineStartWrap, "LineStartWrap", ""},
    {ecLineEndWrap, "LineEndWrap", ""},
    {ecScrollLeft, "ScrollLeft", ""},
    {ecScrollRight, "ScrollRight", ""},
    {ecScrollPageUp, "ScrollPageUp", "Alt+PgUp"},
    {ecScrollPageDown, "ScrollPageDown", "Alt+PgDn"},
    {ecCenterCaret, "CenterCaret", ""},
    {ecScrollToStart, "ScrollToStart", ""},
    {ecScrollToEnd, "ScrollToEnd", ""},
    {ecScrollCaret, "ScrollCaret", ""},
    {ecSelLeft, "SelLeft", "Shift+Left"},
    {ecSelRight, "SelRight", "Shift+Right"},
    {ecSelUp, "SelUp", "Shift+Up"},
    {ecSelDown, "SelDown", "Shift+Down"},
    {ecSelWordLeft, "SelWordLeft", "Ctrl+Shift+Left"},
    {ecSelWordRight, "SelWordRight", "Ctrl+Shift+Right"},
    {ecSelLineStart, "SelLineStart", "Shift+Home"},
    {ecSelLineEnd, "SelLineEnd", "Shift+End"},
    {ecSelPageUp, "SelPageUp", "Shift+PgUp"},
    {ecSelPageDown, "SelPageDown", "Shift+PgDn"},
    {ecSelEditorTop, "SelEditorTop", "Ctrl+Shift+Home"},
    {ecSelEditorBottom, "SelEditorBottom", "Ctrl+Shift+End"},
    {ecSelWordPartLeft, "SelWordPartLeft", "Ctrl+Shift+Alt+Left"},
    {ecSelWordPartRight, "SelWordPartRight", "Ctrl+Shift+Alt+Right"},
    {ecSelWordEndLeft, "SelWordEndLeft", ""},
    {ecSelWordEndRight, "SelWordEndRight", ""},
    {ecSelParaUp, "SelParaUp", "Ctrl+Shift+["},
    {ecSelParaDown, "SelParaDown", "Ctrl+Shift+]"},
    {ecSelLineStartDisplay, "SelLineStartDisplay", ""},
    {ecSelLineEndDisplay, "SelLineEndDisplay", ""},
    {ecSelLineStartAbsolute, "SelLineStartAbsolute", ""},
    {ecSelStutteredPageUp, "SelStutteredPageUp", ""},
    {ecSelStutteredPageDown, "SelStutteredPageDown", ""},
    {ecSelWindowTop, "SelWindowTop", "Ctrl+Shift+PgUp"},
    {ecSelWindowBottom, "SelWindowBottom", "Ctrl+Shift+PgDn"},
    {ecSelMatchingBracket, "SelMatchingBracket", "Ctrl+Shift+B"},
    {ecSelBlockStart, "SelBlockStart", "Ctrl+Shift+Alt+Up"},
    {ecSelBlockEnd, "SelBlockEnd", "Ctrl+Shift+Alt+Down"},
    {ecSelLineStartWrap, "SelLineStartWrap", ""},
    {ecSelLineEndWrap, "SelLineEndWrap", ""},
    {ecColSelLeft, "ColSelLeft", "Alt+Shift+Left"},
    {ecColSelRight, "ColSelRight", "Alt+Shift+Right"},
    {ecColSelUp, "ColSelUp", "Alt+Shift+Up"},
    {ecColSelDown, "ColSelDown", "Alt+Shift+Down"},
    {ecColSelLineStart, "ColSelLineStart", "Alt+Shift+Home"},
    {ecColSelLineEnd, "ColSelLineEnd", "Alt+Shift+End"},
    {ecColSelPageUp, "ColSelPageUp", "Alt+Shift+PgUp"},
    {ecColSelPageDown, "ColSelPageDown", "Alt+Shift+PgDn"},
    {ecNormalSelect, "NormalSelect", ""},
    {ecColumnSelect, "ColumnSelect", ""},
    {ecLineSelect, "LineSelect", ""},
    {ecSelectWord, "SelectWord", ""},
    {ecSelectLine, "SelectLine", ""},
    {ecSelectBlock, "SelectBlock", ""},
    {ecCancelSelection, "CancelSelection", ""},
    {ecSwapAnchor, "SwapAnchor", ""},
    {ecAddNextOccurrence, "AddNextOccurrence", "Ctrl+Shift+D"},
    {ecSelectAllOccurrences, "SelectAllOccurrences", "Alt+F3"},
    {ecRotateSelection, "RotateSelection", ""},
    {ecDeleteChar, "DeleteChar", "Del"},
    {ecDeleteLastChar, "DeleteLastChar", "Bksp, Shift+Bksp"},
    {ecDeleteWord, "DeleteWord", "Ctrl+Del"},
    {ecDeleteLastWord, "DeleteLastWord", "Ctrl+Bksp"},
    {ecDeleteLine, "DeleteLine", "Ctrl+Y"},
    {ecLineBreak, "LineBreak", "Enter, Shift+Enter"},
    {ecUndo, "Undo", "Ctrl+Z, Alt+Bksp"},
    {ecRedo, "Redo", "Ctrl+Shift+Z"},
    {ecCut, "Cut", "Ctrl+X, Shift+Del"},
    {ecCopy, "Copy", "Ctrl+C, Ctrl+Ins"},
    {ecPaste, "Paste", "Ctrl+V, Shift+Ins"},
    {ecSelectAll, "SelectAll", "Ctrl+A"},
    {ecToggleInsertMode, "ToggleInsertMode", "Ins"},
    {ecInsertMode, "InsertMode", ""},
    {ecOverwriteMode, "OverwriteMode", ""},
    {ecToggleReadOnly, "ToggleReadOnly", ""},
    {ecLowerCase, "LowerCase", "Ctrl+L"},
    {ecUpperCase, "UpperCase", "Ctrl+Shift+L"},
    {ecToggleCase, "ToggleCase", ""},
    {ecTitleCase, "TitleCase", ""},
    {ecWordLowerCase, "WordLowerCase", ""},
    {ecWordUpperCase, "WordUpperCase", ""},
    {ecZoomIn, "ZoomIn", "Ctrl+Num+"},
    {ecZoomOut, "ZoomOut", "Ctrl+Num-"},
    {ecZoomReset, "ZoomReset", "Ctrl+Num/"},
    {ecFind, "Find", "Ctrl+F"},
    {ecFindNext, "FindNext", "F3"},
    {ecFindPrev, "FindPrev", "Shift+F3"},
    {ecReplace, "Replace", "Ctrl+H"},
    {ecFindCurrentWordNext, "FindCurrentWordNext", "Ctrl+F3"},
    {ecFindCurrentWordPrev, "FindCurrentWordPrev", "Ctrl+Shift+F3"},
    {ecCompleteWord, "CompleteWord", "Alt+/"},
    {ecIndent, "Indent", "Ctrl+Shift+I"},
    {ecUnindent, "Unindent", "Ctrl+Shift+U"},
    {ecTab, "Tab", "Tab"},
    {ecShiftTab, "ShiftTab", "Shift+Tab"},
    {ecDeleteBOL, "DeleteBOL", "Ctrl+Shift+Bksp"},
    {ecDeleteEOL, "DeleteEOL", "Ctrl+Shift+Del"},
    {ecDeleteWordEnd, "DeleteWordEnd", ""},
    {ecClearAll, "ClearAll", ""},
    {ecInsertLineAbove, "InsertLineAbove", "Ctrl+Shift+Enter"},
    {ecInsertLineBelow, "InsertLineBelow", "Ctrl+Enter"},
    {ecLineDuplicate, "LineDuplicate", "Ctrl+D"},
    {ecSelectionDuplicate, "SelectionDuplicate", ""},
    {ecLineTranspose, "LineTranspose", "Ctrl+T"},
    {ecTransposeChars, "TransposeChars", ""},
    {ecMoveLinesUp, "MoveLinesUp", "Ctrl+Shift+Up"},
    {ecMoveLinesDown, "MoveLinesDown", "Ctrl+Shift+Down"},
    {ecJoinLines, "JoinLines", "Ctrl+J"},
    {ecLineCut, "LineCut", ""},
    {ecLineCopy, "LineCopy", ""},
    {ecCopyAppend, "CopyAppend", ""},
    {ecCutAppend, "CutAppend", ""},
    {ecInsertTab, "InsertTab", ""},
    {ecClearUndo, "ClearUndo", ""},
    {ecSortLinesAsc, "SortLinesAsc", ""},
    {ecSortLinesDesc, "SortLinesDesc", ""},
    {ecReverseLines, "ReverseLines", ""},
    {ecRemoveEmptyLines, "RemoveEmptyLines", ""},
    {ecRemoveDuplicateLines, "RemoveDuplicateLines", ""},
    {ecTrimTrailingSpaces, "TrimTrailingSpaces", ""},
    {ecTabsToSpaces, "TabsToSpaces", ""},
    {ecSpacesToTabs, "SpacesToTabs", ""},
    {ecCommentLines, "CommentLines", ""},
    {ecUncommentLines, "UncommentLines", ""},
    {ecToggleComment, "ToggleComment", "Ctrl+/"},
    {ecBlockComment, "BlockComment", "Ctrl+Shift+/"},
    {ecToggleControlChars, "ToggleControlChars", ""},
    {ecToggleWhitespace, "ToggleWhitespace", ""},
    {ecToggleLineEnds, "ToggleLineEnds", ""},
    {ecToggleWordWrap, "ToggleWordWrap", "Ctrl+Shift+W"},
    {ecToggleLineNumbers, "ToggleLineNumbers", ""},
    {ecToggleGutter, "ToggleGutter", ""},
    {ecToggleRightMargin, "ToggleRightMargin", ""},
    {ecToggleRuler, "ToggleRuler", ""},
    {ecToggleIndentGuides, "ToggleIndentGuides", ""},
    {ecToggleCaretLine, "ToggleCaretLine", ""},
    {ecToggleFold, "ToggleFold", "Ctrl+M"},
    {ecFoldAll, "FoldAll", "Ctrl+Shift+Num-"},
    {ecUnfoldAll, "UnfoldAll", "Ctrl+Shift+Num+"},
    {ecFoldCurrent, "FoldCurrent", "Alt+Num-"},
    {ecUnfoldCurrent, "UnfoldCurrent", "Alt+Num+"},
    {ecFoldSelection, "FoldSelection", ""},
    {ecUnfoldSelection, "UnfoldSelection", ""},
    {ecSetBookmark0 + 0, "SetBookmark0", "Ctrl+Shift+0"},
    {ecSetBookmark0 + 1, "SetBookmark1", "Ctrl+Shift+1"},
    {ecSetBookmark0 + 2, "SetBookmark2", "Ctrl+Shift+2"},
    {ecSetBookmark0 + 3, "SetBookmark3", "Ctrl+Shift+3"},
    {ecSetBookmark0 + 4, "SetBookmark4", "Ctrl+Shift+4"},
    {ecSetBookmark0 + 5, "SetBookmark5", "Ctrl+Shift+5"},
    {ecSetBookmark0 + 6, "SetBookmark6", "Ctrl+Shift+6"},
    {ecSetBookmark0 + 7, "SetBookmark7", "Ctrl+Shift+7"},
    {ecSetBookmark0 + 8, "SetBookmark8", "Ctrl+Shift+8"},
    {ecSetBookmark0 + 9, "SetBookmark9", "Ctrl+Shift+9"},
    {ecGotoBookmark0 + 0, "GotoBookmark0", "Ctrl+0"},
    {ecGotoBookmark0 + 1, "GotoBookmark1", "Ctrl+1"},
    {ecGotoBookmark0 + 2, "GotoBookmark2", "Ctrl+2"},
    {ecGotoBookmark0 + 3, "GotoBookmark3", "Ctrl+3"},
    {ecGotoBookmark0 + 4, "GotoBookmark4", "Ctrl+4"},
    {ecGotoBookmark0 + 5, "GotoBookmark5", "Ctrl+5"},
    {ecGotoBookmark0 + 6, "GotoBookmark6", "Ctrl+6"},
    {ecGotoBookmark0 + 7, "GotoBookmark7", "Ctrl+7"},
    {ecGotoBookmark0 + 8, "GotoBookmark8", "Ctrl+8"},
    {ecGotoBookmark0 + 9, "GotoBookmark9", "Ctrl+9"},
    {ecToggleBookmark, "ToggleBookmark", "Ctrl+F2"},
    {ecNextBookmark, "NextBookmark", "F2"},
    {ecPrevBookmark, "PrevBookmark", "Shift+F2"},
    {ecClearBookmarks, "ClearBookmarks", "Ctrl+Shift+F2"},
    {ecDropMarker, "DropMarker", ""},
    {ecCollectMarker, "CollectMarker", ""},
    {ecSwapMarker, "SwapMarker", ""},
    {ecMacroRecord, "MacroRecord", "Ctrl+Shift+R"},
    {ecMacroPlay, "MacroPlay", "Ctrl+Shift+P"},
    {ecMacroCancel, "MacroCancel", ""},
};

// Splits a comma-separated list into strokes, keeping their order and any repeats. The line number
// serves only the error messages; Defaults passes 0. An empty list gives an empty vector, which is
// how "Undo=" leaves a command without keys.
std::vector<TKeyStroke> ParseKeys(const std::string& list, int line) {
    std::vector<TKeyStroke> keys;
    std::size_t from = 0;
    while (from <= list.size()) {
        // The last part has no comma after it, so the end of the list stands in for one. For
        // "Ctrl+C, Ctrl+Ins" the parts are 0 to 6 and 7 to 16, and the blank after the comma is
        // trimmed away.
        std::size_t comma = list.find(',', from);
        if (comma == std::string::npos) comma = list.size();
        const std::string one = TrimStr(list.substr(from, comma - from));
        if (!one.empty()) {
            TKeyStroke k;
            if (!ParseKeyStroke(one, k))
                throw EKeyMapFile("key map file line " + std::to_string(line) + ": unknown key '" + one + "'");
            // An empty part is refused only if a comma follows it: "F2,,F3" and ",F3" throw, while
            // "F2," yields just F2.
            keys.push_back(k);
        } else if (comma < list.size()) {
            throw EKeyMapFile("key map file line " + std::to_string(line) + ": empty key in '" + list + "'");
        }
        // Steps past the comma. After the last part this is size + 1, which ends the loop.
        from = comma + 1;
    }
    return keys;
}

} // namespace

const std::vector<TEditorCommandInfo>& EditorCommands() {
    // Built once, on the first call, and never changed afterwards, so pointers into it, such as
    // those FindEditorCommand returns, stay valid while the program runs.
    static const std::vector<TEditorCommandInfo> all = [] {
        std::vector<TEditorCommandInfo> v;
        for (const TDefault& d : kCommands) v.push_back({d.id, d.name});
        return v;
    }();
    return all;
}

// Linear search by id. Gives nullptr for numbers without a table row, among them ecNoCommand and
// ecSelection, which is only a base value.
const TEditorCommandInfo* FindEditorCommand(int id) noexcept {
    for (const TEditorCommandInfo& c : EditorCommands())
        if (c.id == id) return &c;
    return nullptr;
}

// Strips modifiers from the left until what remains must be the key. They may come in any order,
// and a repeated one changes nothing. The result is built in a local and copied to out only on
// success, so a failed call leaves out as it was.
bool ParseKeyStroke(const std::string& text, TKeyStroke& out) {
    TKeyStroke k;
    std::string rest = TrimStr(text);
    for (;;) {
        // A modifier is a word before "+"; the key itself may be "+"-free or a name ending in "+".
        const std::size_t plus = rest.find('+');
        // A "+" in last place belongs to the key name. "Ctrl+Num+" first loses "Ctrl", leaving
        // "Num+"; its "+" is at index 3 of 4 characters, so the loop stops and the table finds
        // 107. "Ctrl+" stops here as well, matches no name and fails.
        if (plus == std::string::npos || plus + 1 >= rest.size()) break;
        const std::string mod = TrimStr(rest.substr(0, plus));
        if (EqualAsciiText(mod, "Shift"))
            k.shift |= ksShift;
        else if (EqualAsciiText(mod, "Ctrl"))
            k.shift |= ksCtrl;
        else if (EqualAsciiText(mod, "Alt"))
            k.shift |= ksAlt;
        else
            break;
        // An unknown word before "+" leaves the loop without reaching this line, so it stays in
        // the text and the name lookup then fails: "Foo+Left" is rejected as a whole.
        rest = TrimStr(rest.substr(plus + 1));
    }
    if (rest.size() == 1 && ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= 'a' && rest[0] <= 'z') ||
                             (rest[0] >= '0' && rest[0] <= '9'))) {
        // The virtual-key codes of letters and digits equal their uppercase ASCII codes, so "a"
        // and "A" both give 65.
        k.key = uint16_t(AsciiUpper(rest[0]));
        out = k;
        return true;
    }
    for (const TKeyName& n : kKeyNames)
        if (EqualAsciiText(rest, n.name)) {
            k.key = n.key;
            out = k;
            return true;
        }
    return false;
}

// Writes modifiers in the fixed order Ctrl, Shift, Alt, whatever order they were read in: the
// default "Alt+Shift+Left" comes out as "Shift+Alt+Left", which parses to the same stroke.
std::string KeyStrokeText(TKeyStroke k) {
    std::string s;
    if (k.shift & ksCtrl) s += "Ctrl+";
    if (k.shift & ksShift) s += "Shift+";
    if (k.shift & ksAlt) s += "Alt+";
    if ((k.key >= 'A' && k.key <= 'Z') || (k.key >= '0' && k.key <= '9')) return s + char(k.key);
    for (const TKeyName& n : kKeyNames)
        if (n.key == k.key) return s + n.name;
    // Fallback for a code without a name, such as "#200". ParseKeyStroke does not accept this
    // form, but strokes that came from it always have a name and never get here.
    return s + "#" + std::to_string(k.key);
}

TKeyMap TKeyMap::Defaults() {
    TKeyMap m;
    for (const TDefault& d : kCommands) m.FBindings.push_back({d.id, ParseKeys(d.keys, 0)});
    return m;
}

// Key and modifiers must match exactly: Ctrl+Shift+Z does not fall back to Ctrl+Z. The first hit
// is enough because Parse lets no stroke belong to two commands.
int TKeyMap::CommandOf(TKeyStroke k) const noexcept {
    for (const TBinding& b : FBindings)
        for (const TKeyStroke& key : b.keys)
            if (key == k) return b.command;
    return ecNoCommand;
}

// Distinguishes two cases: nullptr when the map has no such command, an empty list when the
// command exists without keys. The pointer leads into this map, so do not keep it across a
// LoadFile or past the map's life.
const std::vector<TKeyStroke>* TKeyMap::KeysOf(int command) const noexcept {
    for (const TBinding& b : FBindings)
        if (b.command == command) return &b.keys;
    return nullptr;
}

// Works in three passes: read the lines, take back default keys the text has given to other
// commands, then look for clashes. The order matters, since a clash check before the second pass
// would reject a text that merely moves a default key.
TKeyMap TKeyMap::Parse(const std::string& utf8) {
    TKeyMap m = Defaults();
    std::vector<int> named(m.FBindings.size(), 0); // the line that set each command, 0 when none
    std::istringstream in(utf8);
    std::string raw;
    // Blank and comment lines are counted too, so the numbers in messages match the text.
    for (int line = 1; std::getline(in, raw); ++line) {
        const std::string s = TrimStr(raw);
        if (s.empty() || s[0] == ';') continue;
        // Splits at the first "=", so "=" can itself be a key: in "ZoomIn=Ctrl+=" the name ends at
        // index 6 and the key list is "Ctrl+=". An index of 0 means the command name is missing.
        const std::size_t eq = s.find('=');
        if (eq == std::string::npos || eq == 0)
            throw EKeyMapFile("key map file line " + std::to_string(line) + ": expected Command=Keys");
        const std::string name = TrimStr(s.substr(0, eq));
        // The position found in kCommands is used directly as the index into FBindings and named,
        // which works because Defaults filled the map row by row.
        std::size_t idx = 0;
        while (idx < m.FBindings.size() && !EqualAsciiText(kCommands[idx].name, name)) ++idx;
        if (idx == m.FBindings.size())
            throw EKeyMapFile("key map file line " + std::to_string(line) + ": unknown command '" + name + "'");
        // A second line for the same command is an error rather than an addition; several keys
        // belong on one line.
        if (named[idx])
            throw EKeyMapFile("key map file line " + std::to_string(line) + ": command '" + name +
                              "' is already given on line " + std::to_string(named[idx]));
        named[idx] = line;
        // Replaces the default keys instead of adding to them: "Copy=Ctrl+Ins" drops Ctrl+C.
        m.FBindings[idx].keys = ParseKeys(s.substr(eq + 1), line);
    }
    // Commands the file did not name keep their default keys, unless the file gave such a key to
    // another command: the file's binding wins there.
    for (std::size_t i = 0; i < m.FBindings.size(); ++i) {
        if (named[i]) continue;
        // With "Redo=Ctrl+Z" in the text, Undo loses Ctrl+Z but keeps Alt+Bksp. Only unnamed
        // commands are changed and only named ones consulted, so the order of the loop does not
        // affect the result. Two named commands sharing a key are left alone here and caught by
        // the next check.
        std::erase_if(m.FBindings[i].keys, [&](const TKeyStroke& k) {
            for (std::size_t j = 0; j < m.FBindings.size(); ++j)
                if (named[j] &&
                    std::find(m.FBindings[j].keys.begin(), m.FBindings[j].keys.end(), k) != m.FBindings[j].keys.end())
                    return true;
            return false;
        });
    }
    // One key stroke runs one command.
    for (std::size_t i = 0; i < m.FBindings.size(); ++i)
        for (const TKeyStroke& k : m.FBindings[i].keys)
            for (std::size_t j = i + 1; j < m.FBindings.size(); ++j)
                if (std::find(m.FBindings[j].keys.begin(), m.FBindings[j].keys.end(), k) != m.FBindings[j].keys.end())
                    throw EKeyMapFile("key map file line " + std::to_string(std::max(named[i], named[j])) + ": key '" +
                                      KeyStrokeText(k) + "' is bound to both '" + kCommands[i].name + "' and '" +
                                      kCommands[j].name + "'");
    return m;
}

// Commands without keys are written too, as "WordEndLeft=". Leaving such a line out would bring
// back the default keys on the next Parse. For a map made by Defaults or Parse, parsing this text
// gives an equal map.
std::string TKeyMap::Format() const {
    std::string out;
    for (const TBinding& b : FBindings) {
        const TEditorCommandInfo* c = FindEditorCommand(b.command);
        if (!c) continue;
        out += c->name;
        out += '=';
        for (std::size_t i = 0; i < b.keys.size(); ++i) out += (i ? ", " : "") + KeyStrokeText(b.keys[i]);
        out += '\n';
    }
    return out;
}

void TKeyMap::LoadFile(const std::filesystem::path& file) {
    std::string text;
    // Only a failed read names the path in its message; faults found by Parse carry the line
    // number alone.
    if (!synedit::ReadSettingsFile(file, text))
        throw EKeyMapFile("key map file '" + file.string() + "' cannot be read");
    *this = Parse(text); // only a complete parse replaces the map
}

void TKeyMap::SaveFile(const std::filesystem::path& file) const {
    // The whole text is formatted before the file is touched. An empty result means success;
    // otherwise it is the failure text that goes into the exception.
    const std::string failed = synedit::ReplaceSettingsFile(file, Format());
    if (!failed.empty()) throw EKeyMapFile("key map file " + failed);
}

// Call it before the default handling and run whatever it returns. Only the plain movements are
// treated here, so ecSelLeft and ecSelRight pass through unchanged.
int PreHandleEditorCommand(int command, IKeyCommandView& v) {
    switch (command) {
        case ecLeft: {
            const int line = v.CaretLine();
            if (v.CaretColumn() == 0 && line > 0) {
                v.SetCaret(line - 1, v.LineLength(line - 1));
                return ecNoCommand;
            }
            return command;
        }
        case ecRight: {
            const int line = v.CaretLine();
            // Uses >= because the caret can stand beyond the line's end. On the last line, such as
            // index 2 of 3, there is no next line and the command is handed back.
            if (v.CaretColumn() >= v.LineLength(line) && line + 1 < v.LineCount()) {
                v.SetCaret(line + 1, 0);
                return ecNoCommand;
            }
            return command;
        }
        case ecTab:
            // Nothing is indented here: the caller receives ecIndent in place of ecTab and has to
            // run it.
            return v.HasSelection() ? ecIndent : command;
        default:
            return command;
    }
}

} // namespace qv
