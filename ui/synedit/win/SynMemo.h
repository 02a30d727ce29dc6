// The syntax memo windows: Scintilla windows (our own, locally registered build) that speak
// the EDIT and RichEdit messages in UTF-16 offsets (CR LF counts two units, a surrogate pair
// is never split), answer the memo's private messages and report each change with
// WM_APP_TEXTCHANGED (0x8441) once the outermost message returns.
//
// Changes are seen on the document itself (the core's document watcher, hence the core headers
// of the same Scintilla build) and queued; views that share a document each get the records.
// Every GDI object a memo makes is freed with the memo: the tests count them through the test
// program's import slots (tests/win/GdiTally), since GetGuiResources counts nothing under Wine.
#pragma once
#include <windows.h>
#include <memory>
#include <string>
#include <vector>
#include <string_view>
#include "ui/synedit/SqlLexer.h"

namespace qv {

// Window classes (registered locally for the module that calls RegisterSynMemoClasses):
//   "TSyntaxMemo", "TSyntaxMemoEx", "TqvSyntaxMemo": RichEdit forms of EM_POSFROMCHAR and
//   EM_CHARFROMPOS (point structures); "TSlaveSyntaxMemo" (the split view's second memo) and
//   "TqvUnicodeEdit": the EDIT forms (packed coordinates).
// Returns false when a class could not be registered (logged by the caller).
bool RegisterSynMemoClasses();

constexpr UINT WM_QV_MEMOPROBE = 0x1977;    // answers 1: this is our memo
constexpr UINT WM_QV_RULERHEIGHT = 0x1978;  // the top band's height in pixels (0: no ruler)
constexpr UINT WM_QV_INCSEARCH = 0x1979;    // 1 while incremental search runs
constexpr UINT WM_APP_TEXTCHANGED = 0x8441; // wParam: const TTextChange*

// The window property that holds the change record while WM_APP_TEXTCHANGED is sent.
constexpr const wchar_t* kMemoChangeProp = L"Qv.TextChange";
// p is the record the memo is sending now (a memo of any module of this process).
bool IsMemoChangeRecord(HWND memo, const void* p);

// One change: UTF-16 offset, characters and lines inserted (negative: deleted); pos -1 after
// the whole text was replaced.
struct TTextChange {
    int pos;
    int chars;
    int lines;
};

// Line height of the memo at its default font, in pixels.
constexpr int kMemoLineHeight = 17;
// The horizontal ruler's height, when it is shown.
constexpr int kMemoRulerHeight = 18;
// Markers: 10 to 19 the numbered bookmarks 0 to 9, 20 the unnumbered ones, 21 the positions
// the marker stack keeps (not drawn), 22 and 23 the sync-edit marks (below).
constexpr int kBookmarkMarker = 10, kUnnumberedBookmark = 20, kStackMarker = 21;

// The gutter at the left: line numbers (unless switched off), a narrow bookmark column and,
// while folding is on, the fold marks; the widths follow the line count, the fonts and the zoom.
void SetMemoGutter(HWND memo, bool visible);
bool MemoGutterVisible(HWND memo);
void SetMemoLineNumbers(HWND memo, bool visible);
bool MemoLineNumbersVisible(HWND memo);
// Which lines show their number: every line (0), the first and every tenth (1) or fifth (2),
// the other lines a dot, or only the caret's line (3).
constexpr UINT WM_QV_NUMBERING = 0x1980; // wParam the style, lParam 1 to set (0 asks)
void SetMemoLineNumbering(HWND memo, int style);
int MemoLineNumbering(HWND memo);
// Folding (on by default). Off opens every fold and hides the fold column.
void SetMemoFolding(HWND memo, bool on);
bool MemoFoldingOn(HWND memo);
// The horizontal ruler above the text: the columns of the view, the caret's column marked.
// 0x1978 answers its height while it shows, else 0.
void SetMemoRuler(HWND memo, bool visible);
bool MemoRulerVisible(HWND memo);
// Every style's background in one colour (0x00BBGGRR); plainText also drops the lexer.
void SetMemoBackground(HWND memo, unsigned color, bool plainText);
// Every text style's background in one colour, each style's own fore colour kept (the lexer's
// colours on another face); the reserved styles that draw no text are left alone.
void SetMemoTextStylesBack(HWND memo, unsigned color);
// Plain text without a lexer, every style in the fore colour on the back one (0x00BBGGRR).
void SetMemoPlainColors(HWND memo, unsigned fore, unsigned back);

// Sync edit (the tabbed editor's documents). Once switched on, a selection becomes a sync-edit
// range (AddMemoSyncEditRange, or a click on the gutter's mark at the selection's last line);
// in the range every word that occurs more than once is boxed, and typing, Backspace or Delete
// in one occurrence does the same in all of them, one undo step a key. Esc in the range, a
// click on the mark at the range's last line or RemoveMemoSyncEditRange ends it. The ranges
// belong to the document (a split view shares them); with marks this view keeps the gutter's
// two marks (the selection's last line; each range's last line).
constexpr UINT WM_QV_SYNCEDIT = 0x197A; // wParam 0 switch (lParam 0 off, 1 on, 2 on with marks), 1 add, 2 remove, 3 ask
constexpr int kSyncRangeMarker = 22, kSyncSelectMarker = 23;
constexpr int kSyncRangeIndicator = 30, kSyncWordIndicator = 31;
void EnableMemoSyncEdit(HWND memo, bool marks);
// The selection as a range; false without a selection, or when no word occurs twice in it.
bool AddMemoSyncEditRange(HWND memo);
// Ends the range that holds the caret; false when none does.
bool RemoveMemoSyncEditRange(HWND memo);
bool MemoInSyncEditRange(HWND memo);

// Replaces the whole text by UTF-8 bytes (an opened file) in one piece: nothing goes to the undo
// list and one change record (pos -1) tells of it, as WM_SETTEXT does. The UTF-16 index is
// built once over the new text rather than line by line as it arrives.
constexpr UINT WM_QV_SETUTF8 = 0x197B; // lParam: const std::string_view*; or 0 and wParam: bytes to reserve
void SetMemoUtf8Text(HWND memo, std::string_view utf8);
// Makes room in an empty memo for a text of `bytes` that SetMemoUtf8Text sets next, so the
// allocation can run while the text is still being made; a memo with text is left alone.
void ReserveMemoUtf8Text(HWND memo, std::size_t bytes);

// Gives the memo our SQL lexer for the dialect (the styles keep their colours).
void SetMemoSqlLexer(HWND memo, TSqlDialect dialect);
// Makes the memo a grid cell's editor of one line's height: no gutter, no folding, no scroll bars.
void SetMemoCellEditor(HWND memo);
// Styles of equal name take the set's look (colours, bold, italic, font and size).
class TStyleSet;
void ApplyMemoStyles(HWND memo, const TStyleSet& styles);
// Lets `view` show the document of `master` (split view: text, undo and markers shared).
void ShareMemoDocument(HWND master, HWND view);
// The word characters beyond letters, digits and "_" (WordRules.h), and whether a double click
// leaves out a quote that stands on one side of the word only.
void SetMemoWordRules(HWND memo, std::string_view extraWordChars, bool trimLoneQuotes);
// Links: the addresses in view (ui/synedit/UrlFinder) drawn blue and underlined; a Ctrl+click
// on one hands what it opens to the opener (the program's browser; none set: nothing opens).
void SetMemoUrlHighlight(HWND memo, bool on);
bool MemoUrlHighlight(HWND memo);
void SetMemoUrlOpener(void (*open)(const std::wstring& target));
// Marks the memo's incremental search as running or not (answered by 0x1979).
void SetMemoIncrementalSearch(HWND memo, bool running);

// How typing and clicks behave beyond what the control does itself (the editor options): wParam
// the kMb... bits; the memo answers the bits it holds.
constexpr UINT WM_QV_BEHAVIOUR = 0x197E; // wParam the bits to set, lParam 1 to set (0 asks)
enum : unsigned {
    kMbAutoIndent = 1u << 0,        // a new line starts at the indentation of the one before
    kMbTrimTrailing = 1u << 1,      // a line left by Enter loses its trailing blanks
    kMbDoubleClickLine = 1u << 2,   // a double click selects the whole line
    kMbKeepBlocks = 1u << 3,        // typing with a selection keeps the selected text: the typing goes in at the caret
    kMbHideCursorOnType = 1u << 4,  // the mouse pointer hides while the user types, until it moves
    kMbHideSelection = 1u << 5,     // the selection is not shown while the memo has no focus
    kMbSingleUndo = 1u << 6,        // every typed character is its own undo step (no grouping)
    kMbNoDrag = 1u << 7,            // a press inside the selection starts a new one, never a drag of the text
    kMbGroupRedo = 1u << 8,         // a redo takes a run of typed characters (each its own undo step) as one
    kMbPlainHome = 1u << 9,         // Home goes to the line's start (without: its first non-blank, then its start)
    kMbFreeColumn = 1u << 10,       // Up and Down take the column they land on (without: the column they left)
    kMbKeepSelMode = 1u << 11,      // column or line selection, once chosen, stays for the next selections
    kMbGreedySelect = 1u << 12,     // a double click takes the blanks after the word too
    kMbPersistentBlocks = 1u << 13, // the block stays marked while the caret moves by the keys
    kMbFixedMarkers = 1u << 14,     // the kept caret positions stay at their line and column as the text changes
    kMbWrapAtMargin = 1u << 15,     // word wrap breaks lines at the right margin's column, not the window's edge
};
void SetMemoBehaviour(HWND memo, unsigned bits);
// The caret may go past a line's end (into the blank space after it) or stays in the text.
void SetMemoCaretPastLineEnd(HWND memo, bool on);
// Folding takes the empty lines after a block into the block.
void SetMemoFoldEmptyLines(HWND memo, bool on);
// Forgets the undo steps: what was done up to now can no longer be undone.
void ForgetMemoUndo(HWND memo);

// The hint the memo shows where the mouse rests at a client point: over the gutter's sync-edit
// marks "Click to select sync edit range" or "Click to remove sync edit range", over the right
// margin's line "Main right margin"; empty elsewhere.
constexpr UINT WM_QV_HINTAT = 0x197F; // wParam the point (x low, y high), lParam std::wstring* out
std::wstring MemoHintAt(HWND memo, POINT client);
unsigned MemoBehaviour(HWND memo);

// The memo's text (the selection's with selection and a selection made; else the whole text) as
// UTF-8 with each byte's style, styled to its end first, and the looks of its styles: what the
// RTF and HTML exports write (ui/synedit/StyledExport.h).
struct TExportLook;
void MemoStyledText(HWND memo, bool selection, std::string& utf8, std::vector<uint8_t>& styles, TExportLook& look);
// Puts the selection (or, without one, the whole text) on the clipboard as rich text beside the
// plain text; false when the clipboard could not be opened.
bool CopyMemoAsRtf(HWND memo);

// A styler that takes the memo's styling over from its lexer (the large-text highlighter): it
// hears of each paint before the memo paints, and is freed with the memo, when the memo shows
// another document, or when another styler is set (nullptr removes it).
// A styler may post WM_QV_STYLERIDLE to a memo it styles to have Idle called from the message
// loop (after the messages already waiting, ahead of paints and timers).
constexpr UINT WM_QV_STYLERIDLE = 0x197C;
// The memo posts this to itself to walk the core's gaps to a caret that went far (GapWalk.h).
constexpr UINT WM_QV_GAPWALK = 0x197D;
class IMemoStyler {
public:
    virtual ~IMemoStyler() = default;
    virtual void BeforePaint(HWND memo) = 0;
    virtual void Idle() {}
    // True while other threads read the document's text where it lies: its buffer's gap must
    // not move (the memo's idle walk of the gaps waits).
    virtual bool HoldsText() const { return false; }
};
// False when `memo` is not one of our memos (the styler is then freed).
bool SetMemoStyler(HWND memo, std::unique_ptr<IMemoStyler> styler);
IMemoStyler* MemoStyler(HWND memo);

} // namespace qv
