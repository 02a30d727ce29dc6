// The side-by-side text compare decided as values: two texts become aligned rows (a filler row
// where one side has no line), each row a kind and its line numbers; modified rows carry
// character marks; runs of changed rows form the changes the window steps through; the change
// bar's bands and view box, the gutter, the status text, the window reference of a side and
// the external tool's command line are computed here. The compare windows (scs/win/) only draw
// and carry out what these say.
//
// Lines are compared by ids given by text equality (never by hashes, so two different lines are
// never taken as equal), through the shortest edit script of dtl; a delete and an add that meet
// are paired into modified rows, line by line. Nothing here throws for any input.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qv {

enum TDiffKind : uint8_t { dkSame = 0, dkAdded = 1, dkDeleted = 2, dkModified = 3 };

struct TDiffOptions {
    bool ignoreCase = false;   // lines compare with their letters folded
    bool ignoreBlanks = false; // blanks and tabs left out; an added or deleted blank line is same
};

// One aligned row: the 1-based source line of each side (0 on a filler row) and, in a modified
// row, one mark per character of each side's line: "-" a character only on that side, "." a
// paired changed character, " " an equal one.
struct TDiffRow {
    TDiffKind kind = dkSame;
    int lineL = 0, lineR = 0;
    std::wstring marksL, marksR;
};

struct TDiffChange {
    int first = 0, last = 0; // rows, both included
};

struct TTextDiff {
    std::vector<std::wstring> left, right; // the compared lines of each side
    std::vector<TDiffRow> rows;
    std::vector<TDiffChange> changes;
    bool cancelled = false; // the character pass stopped early; rows after it have no marks
    // The row's text on a side ("" on a filler row).
    const std::wstring& RowText(std::size_t row, int side) const;
    // The row's value as the form's lists keep it: kind in the top four bits, line below.
    uint32_t RowValue(std::size_t row, int side) const;
};

// Lines of a text split at CR LF, LF or CR; a final line end adds no empty line; "" is no line.
std::vector<std::wstring> SplitTextLines(const std::wstring& text);
// Leading and trailing lines made only of blanks and tabs (empty ones too) removed.
void TrimBlankEdgeLines(std::vector<std::wstring>& lines);
// The compare of two line lists. cancel (may be empty) is asked between rows of the character
// pass; a true answer ends that pass there.
TTextDiff CompareTextLines(std::vector<std::wstring> left, std::vector<std::wstring> right, const TDiffOptions& opt,
                           const std::function<bool()>& cancel = {});
// The character marks of two lines (case-sensitive whatever the options).
void CharMarks(const std::wstring& a, const std::wstring& b, std::wstring& marksA, std::wstring& marksB);
// Runs of non-blank marks as [start, end) character ranges.
std::vector<std::pair<int, int>> MarkRuns(const std::wstring& marks);

// The gutter's width in pixels for a row count: 8 per decimal digit of it, plus 8.
int DiffGutterWidth(std::size_t rows);
// " 3 differences found", " 1 difference found".
std::wstring DiffCountText(std::size_t changes);
// The column at which character i of a line starts, tabs expanded to stops of tabWidth.
int ExpandedColumn(const std::wstring& line, int i, int tabWidth = 4);

// ---- Selecting and copying text in a side ----
// A place in a side: an aligned row (a line index while no result is shown) and a character of
// that row's line.
struct TDiffPos {
    int row = 0, col = 0;
    bool operator==(const TDiffPos&) const = default;
    bool operator<(const TDiffPos& o) const { return row != o.row ? row < o.row : col < o.col; }
};
// The line a side shows on a row: with a result, the row's own line (nullptr on a filler row);
// without one, line row of lines.
const std::wstring* DiffRowLine(const std::vector<std::wstring>& lines, const TTextDiff* d, int side, int row);
// The text between two places of a side (either order): from a's character to b's, filler rows
// left out, lines joined by CR LF. Columns past a line's end stop at its end.
std::wstring DiffSelectedText(const std::vector<std::wstring>& lines, const TTextDiff* d, int side, TDiffPos a,
                              TDiffPos b);
// The character of a line nearest to a drawn column (tabs expanded to stops of tabWidth); the
// line's length past its end.
int CharAtColumn(const std::wstring& line, int column, int tabWidth = 4);

// ---- Script revisions: "caption=file" lines ----
// The file a side's name stands for: the revision's file when the name is a revision caption,
// else the name itself.
std::wstring RevisionFile(const std::vector<std::wstring>& revisions, const std::wstring& name);
// The captions of the revisions, in their order.
std::vector<std::wstring> RevisionCaptions(const std::vector<std::wstring>& revisions);

// ---- The change bar: every row of the whole text on a bar of barHeight pixels ----
struct TBarBand {
    int top = 0, height = 0;
    TDiffKind kind = dkSame;
};
// One band per changed row; none for no rows or a bar too small to draw in.
std::vector<TBarBand> ChangeBarBands(const TTextDiff& d, int barHeight);
// The view box of the visible rows; false (nothing drawn) for no rows or no bar.
bool ChangeBarView(std::size_t rows, int firstVisible, int clientHeight, int lineH, int barHeight, int& top,
                   int& height);
// The row a click at y on the bar scrolls to (y clamped to the bar); 0 for no rows.
int ChangeBarRow(std::size_t rows, int y, int barHeight);
// The change that holds row, else the first after it, else -1.
int ChangeAtOrAfter(const TTextDiff& d, int row);

// ---- A side named by a window: "caption   (Window:1A2B)" ----
std::wstring WindowRefText(const std::wstring& caption, uintptr_t handle);
// The handle a side's text names; 0 for a file name (10 characters or fewer is always a file).
uintptr_t WindowRefHandle(const std::wstring& text);

// ---- The external compare or merge tool ----
struct TExternalDiffLaunch {
    std::wstring program, params;
    bool shown = false; // an ".exe" program is shown normally, anything else hidden
};
// cmd split into program and parameters; %left, %right, %out, %ltitle and %rtitle (any case)
// each replaced by its value quoted as one argument (FillToolCommand).
TExternalDiffLaunch ExternalDiffCommand(const std::wstring& cmd, const std::wstring& left, const std::wstring& right,
                                        const std::wstring& out, const std::wstring& ltitle,
                                        const std::wstring& rtitle);

} // namespace qv
