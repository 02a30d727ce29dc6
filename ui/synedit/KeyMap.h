// The memo's editor commands and the key map that binds key strokes to them ("scrivlet.km").
// Text form, one command a line, its key strokes after "=" separated by commas:
//   Left=Left
//   SelWordLeft=Ctrl+Shift+Left
//   Copy=Ctrl+C, Ctrl+Ins
// Blank lines and lines starting with ";" are ignored; commands not named keep no keys only
// when the file names them with an empty value, otherwise their default keys.
// Loading is all or nothing: a malformed file (an unknown command or key, a key bound to two
// commands) raises EKeyMapFile and changes nothing. Saving replaces the file whole
// (SettingsFile.h), as the style file does.
#pragma once
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace qv {

class EKeyMapFile : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The memo's own command numbers (also those of IsEditorCommandEnabled / ExecEditorCommand).
enum TEditorCommand : int {
    ecNoCommand = 0,
    // Caret movements; ecSelection + a movement is the same movement extending the selection.
    ecLeft = 1,
    ecRight = 2,
    ecUp = 3,
    ecDown = 4,
    ecWordLeft = 5,
    ecWordRight = 6,
    ecLineStart = 7,
    ecLineEnd = 8,
    ecPageUp = 9,
    ecPageDown = 10,
    ecEditorTop = 11,
    ecEditorBottom = 12,
    ecScrollUp = 13,
    ecScrollDown = 14,
    ecWordPartLeft = 15,
    ecWordPartRight,
    ecWordEndLeft,
    ecWordEndRight,
    ecParaUp,
    ecParaDown,
    ecLineStartDisplay,
    ecLineEndDisplay,
    ecLineStartAbsolute,
    ecStutteredPageUp,
    ecStutteredPageDown,
    ecWindowTop,
    ecWindowBottom,
    ecMatchingBracket,
    ecBlockStart,
    ecBlockEnd,
    ecLineStartWrap,
    ecLineEndWrap, // 32
    // The view moves, the caret stays (or is kept in view).
    ecScrollLeft = 40,
    ecScrollRight,
    ecScrollPageUp,
    ecScrollPageDown,
    ecCenterCaret,
    ecScrollToStart,
    ecScrollToEnd,
    ecScrollCaret,
    ecSelection = 100,
    ecSelLeft = 101,
    ecSelRight,
    ecSelUp,
    ecSelDown,
    ecSelWordLeft,
    ecSelWordRight,
    ecSelLineStart,
    ecSelLineEnd,
    ecSelPageUp,
    ecSelPageDown,
    ecSelEditorTop,
    ecSelEditorBottom,
    ecSelWordPartLeft = 115,
    ecSelWordPartRight,
    ecSelWordEndLeft,
    ecSelWordEndRight,
    ecSelParaUp,
    ecSelParaDown,
    ecSelLineStartDisplay,
    ecSelLineEndDisplay,
    ecSelLineStartAbsolute,
    ecSelStutteredPageUp,
    ecSelStutteredPageDown,
    ecSelWindowTop,
    ecSelWindowBottom,
    ecSelMatchingBracket,
    ecSelBlockStart,
    ecSelBlockEnd,
    ecSelLineStartWrap,
    ecSelLineEndWrap,
    // Column (rectangular) selection and the selection modes.
    ecColSelLeft = 201,
    ecColSelRight,
    ecColSelUp,
    ecColSelDown,
    ecColSelLineStart,
    ecColSelLineEnd,
    ecColSelPageUp,
    ecColSelPageDown,
    ecNormalSelect = 210,
    ecColumnSelect,
    ecLineSelect,
    ecSelectWord,
    ecSelectLine,
    ecSelectBlock,
    ecCancelSelection,
    ecSwapAnchor,
    ecAddNextOccurrence,
    ecSelectAllOccurrences,
    ecRotateSelection,
    // Editing.
    ecDeleteChar = 301,
    ecDeleteLastChar,
    ecDeleteWord,
    ecDeleteLastWord,
    ecDeleteLine,
    ecLineBreak,
    ecUndo = 310,
    ecRedo,
    ecCut,
    ecCopy,
    ecPaste,
    ecSelectAll,
    ecToggleInsertMode,
    ecInsertMode = 317,
    ecOverwriteMode,
    ecToggleReadOnly,
    ecLowerCase = 320,
    ecUpperCase,
    ecToggleCase,
    ecTitleCase,
    ecWordLowerCase,
    ecWordUpperCase,
    ecZoomIn = 330,
    ecZoomOut,
    ecZoomReset,
    ecFind = 340,
    ecFindNext,
    ecFindPrev,
    ecReplace,
    ecFindCurrentWordNext,
    ecFindCurrentWordPrev,
    ecCompleteWord,
    ecIndent = 350,
    ecUnindent = 351,
    ecTab = 352,
    ecShiftTab = 353,
    ecDeleteBOL = 360,
    ecDeleteEOL,
    ecDeleteWordEnd,
    ecClearAll,
    ecInsertLineAbove,
    ecInsertLineBelow,
    ecLineDuplicate,
    ecSelectionDuplicate,
    ecLineTranspose,
    ecTransposeChars,
    ecMoveLinesUp,
    ecMoveLinesDown,
    ecJoinLines,
    ecLineCut,
    ecLineCopy,
    ecCopyAppend,
    ecCutAppend,
    ecInsertTab,
    ecClearUndo, // 378
    ecSortLinesAsc = 380,
    ecSortLinesDesc,
    ecReverseLines,
    ecRemoveEmptyLines,
    ecRemoveDuplicateLines,
    ecTrimTrailingSpaces,
    ecTabsToSpaces,
    ecSpacesToTabs,
    ecCommentLines = 390,
    ecUncommentLines,
    ecToggleComment,
    ecBlockComment,
    // The view.
    ecToggleControlChars = 400,
    ecToggleWhitespace,
    ecToggleLineEnds,
    ecToggleWordWrap,
    ecToggleLineNumbers,
    ecToggleGutter,
    ecToggleRightMargin,
    ecToggleRuler,
    ecToggleIndentGuides,
    ecToggleCaretLine,
    ecToggleFold = 420,
    ecFoldAll,
    ecUnfoldAll,
    ecFoldCurrent,
    ecUnfoldCurrent,
    ecFoldSelection,
    ecUnfoldSelection,
    // Bookmarks: ten numbered (set and go to), the unnumbered ones, and the position stack.
    ecSetBookmark0 = 500,
    ecGotoBookmark0 = 510,
    ecToggleBookmark = 520,
    ecNextBookmark,
    ecPrevBookmark,
    ecClearBookmarks,
    ecDropMarker = 530,
    ecCollectMarker,
    ecSwapMarker,
    // One keyboard macro per process: recorded commands and typed characters.
    ecMacroRecord = 540,
    ecMacroPlay,
    ecMacroCancel,
};

struct TEditorCommandInfo {
    int id;
    const char* name; // as the key map file names it: "SelWordLeft"
};
// Every command, in the order the key map file writes them.
const std::vector<TEditorCommandInfo>& EditorCommands();
const TEditorCommandInfo* FindEditorCommand(int id) noexcept;

// Modifier bits of a key stroke.
enum : uint8_t { ksShift = 1, ksCtrl = 2, ksAlt = 4 };
struct TKeyStroke {
    uint16_t key = 0;  // the Windows virtual-key code
    uint8_t shift = 0; // ksShift | ksCtrl | ksAlt
    bool operator==(const TKeyStroke&) const = default;
};
// "Ctrl+Shift+Left"; false when the text names no key.
bool ParseKeyStroke(const std::string& text, TKeyStroke& out);
std::string KeyStrokeText(TKeyStroke k);

class TKeyMap {
public:
    struct TBinding {
        int command;
        std::vector<TKeyStroke> keys;
        bool operator==(const TBinding&) const = default;
    };
    // The default keys of every command.
    static TKeyMap Defaults();
    // The command of a key stroke; ecNoCommand when none is bound.
    int CommandOf(TKeyStroke k) const noexcept;
    const std::vector<TKeyStroke>* KeysOf(int command) const noexcept;
    const std::vector<TBinding>& Bindings() const noexcept { return FBindings; }
    bool operator==(const TKeyMap&) const = default;

    // Parses the text form (UTF-8) over the defaults; EKeyMapFile names the line and the fault:
    // an unknown command, an unknown key, or a key stroke bound to two commands.
    static TKeyMap Parse(const std::string& utf8);
    std::string Format() const;
    // Replaces this map with the file's only when the whole file is valid.
    void LoadFile(const std::filesystem::path& file);
    // Writes beside the target and renames over it, so a reader never sees half a file.
    void SaveFile(const std::filesystem::path& file) const;

private:
    std::vector<TBinding> FBindings; // one per command, in EditorCommands() order
};

// What a memo shows to the key commands that need more than the default handling.
class IKeyCommandView {
public:
    virtual ~IKeyCommandView() = default;
    virtual int CaretLine() const = 0;
    virtual int CaretColumn() const = 0; // in the memo's own units from the line start
    virtual int LineCount() const = 0;
    virtual int LineLength(int line) const = 0; // without the line end
    virtual bool HasSelection() const = 0;
    virtual void SetCaret(int line, int column) = 0;
};
// Runs the parts of a command that differ from the memo's default handling: Left at a line's
// start goes to the previous line's end, Right at or past a line's end to the next line's start,
// Tab with a selection indents it. Returns the command the default handling must still run
// (ecNoCommand when the command was handled here).
int PreHandleEditorCommand(int command, IKeyCommandView& view);

} // namespace qv
