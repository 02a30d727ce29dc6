// The one search object of every results grid in the process: the criteria and history of
// "Search in Table" and the test whether one cell's text matches. Which cells are visited, in
// which order and what is shown is the grid's; the dialog is in win/SearchInTable.
#pragma once
#include <memory>
#include "foundation/RegexFind.h"
#include <stdexcept>
#include <string>
#include <vector>

namespace qv {

// A regular expression the engine does not accept; the text says why.
class ETableSearchPattern : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What the dialog hands back on OK or All (radio groups as "item 1 chosen").
struct TSearchInTableValues {
    std::wstring text;
    bool caseSense = false, wholeCell = false, regExpr = false;
    bool searchBack = false, selRange = false, entireTbl = false;
};

class TTableSearch {
public:
    enum : int { mrSearchOk = 1, mrSearchCancel = 2, mrSearchAll = 12 }; // the dialog's results
    static constexpr std::size_t kHistMax = 20;

    // Whether cellText matches; on a match sPos is the 1-based start and sLen the length (in
    // wchar_t units). A regular expression gives its first non-empty match (an empty match never
    // counts), through the installed engine. Throws ETableSearchPattern for a bad expression.
    bool Search(const std::wstring& cellText, int& sPos, int& sLen);
    // The dialog, modal: mrSearchOk, mrSearchCancel or mrSearchAll; on OK or All the criteria
    // and history take the dialog's values (Confirm). Windows only (win/SearchInTable.cpp).
    int ShowDlg();
    // What a confirmed dialog does: takes the values; the text goes first in the history
    // (moved there when it is present, compared without case), which keeps at most kHistMax.
    void Confirm(const TSearchInTableValues& v);
    TSearchInTableValues Values() const;

    std::vector<std::wstring> hist; // most recent first
    std::wstring text;
    bool wholeCell = false, regExpr = false, caseSense = false;
    bool searchBack = false, selRange = false, entireTbl = false;
    const void* lastTbl = nullptr; // the grid pane in which the last search ran (identity only)

private:
    friend bool PortableRegexFind(TTableSearch&, const std::wstring&, std::size_t&, std::size_t&);
    TRegexFind re_; // the portable engine's compiled text
    std::wstring reText_;
    bool reCase_ = false;
};

// The process's search object, made on first use; it lives until the library unloads.
TTableSearch& TableSearch();

// The engine of regular expressions: the first non-empty match of pattern in text (0-based
// pos, len); throws ETableSearchPattern for a bad pattern. The portable one is PCRE2
// (RegexFind.h); the Windows build may install the memo search's engine, PCRE2 as well. Null
// restores the portable one.
using TTableRegexFind = bool (*)(const std::wstring& pattern, bool caseSense, const std::wstring& text,
                                 std::size_t& pos, std::size_t& len);
void SetTableRegexFind(TTableRegexFind find);

} // namespace qv
