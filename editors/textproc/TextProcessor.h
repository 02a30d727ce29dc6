// Runs a text processor's rule group (editors/textproc/MultiReplace) over an editor's text.
//
// The group works on its target: the selection (or else the whole text), only the whole text,
// only the selection, or the whole lines the selection touches (the caret's line without one).
// A group with a condition runs only when that regular expression (ignoring case) matches in
// the target. The rules run in passes, by ascending pass number; the rules of one pass share a
// single scan from left to right, where at each point the earliest match wins (on a tie the
// rule listed first), so one pass never re-reads what it wrote and two rules can swap texts.
//
// A rule finds its text literally or, with rfRegularExpr, as a regular expression; it ignores
// case unless rfCaseSensitive; with rfWordBreakBound a match neither starts nor ends inside a
// word. Its output is the replace text, or with rfReplaceTemplate (and rfRegularExpr) the
// template filled from the match ($1, ${name}, $$); with rfNoReplace it is the match itself
// (found, not replaced). A rule's sub-rules then run, as a group of their own passes, over that
// output: so a find-only rule with sub-rules edits only inside its matches. Empty matches are
// never taken. With rfKeepPosition on any of the group's rules, the selection stays where it
// was (moved with the text around it); otherwise a selection target selects the new text and a
// whole-text run leaves the caret after the last change.
#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "editors/textproc/MultiReplace.h"

namespace qv {

struct TPatternMatch {
    std::size_t pos = 0, len = 0; // UTF-16 units
};

// A compiled regular expression of a rule. Find gives the first non-empty match starting at or
// after `from`; Expand fills a substitution template from a match Find returned.
class TRulePattern {
public:
    virtual ~TRulePattern() = default;
    virtual bool Find(const std::wstring& text, std::size_t from, TPatternMatch& m) = 0;
    virtual std::wstring Expand(const std::wstring& text, const TPatternMatch& m, const std::wstring& tmpl) = 0;
};
// Compiles a pattern; throws (a std::exception naming the fault) when the pattern is invalid.
using TPatternCompiler = std::function<std::unique_ptr<TRulePattern>(const std::wstring& pattern, bool caseSensitive)>;

struct TProcessResult {
    bool applied = false;       // the target existed and the condition held
    std::size_t rangeStart = 0; // the processed range of the old text
    std::size_t rangeEnd = 0;
    std::wstring newRange;                // what replaces it
    int replaced = 0;                     // replacements made (sub-rules' included)
    int found = 0;                        // matches of find-only rules
    std::size_t selStart = 0, selEnd = 0; // the selection to set in the new text
};

// Runs group over text with the selection [selStart, selEnd) (the caret at selEnd). regex
// compiles the rules' regular expressions and the condition; a group that needs one without it
// throws. Throws what the compiler throws for a bad pattern; the text is then unchanged.
TProcessResult RunReplaceGroup(const TReplaceGroup& group, const std::wstring& text, std::size_t selStart,
                               std::size_t selEnd, const TPatternCompiler& regex);

// The text after a run: text with [rangeStart, rangeEnd) replaced by newRange.
std::wstring ProcessedText(const std::wstring& text, const TProcessResult& r);

// The editor's rule groups and their ".mrt" file, read at start and written at exit. A file
// that exists but cannot be read is never overwritten by the groups read before its fault: a
// copy is kept as file + ".bad" and the user told once (DamagedFile.h), and the file is left as
// it stands unless the groups are edited.
class TRuleGroupStore {
public:
    // Reads the file; a missing one gives no groups and no error. False with the reason when
    // the file cannot be read (the groups read before the fault stay).
    bool Load(const std::wstring& fileName, std::string& error);
    // Writes the groups to the file Load read; false with the reason when that failed.
    bool Save(std::string& error);
    TMultiReplace& Groups() { return groups_; }
    void MarkEdited() { edited_ = true; }
    const std::wstring& FileName() const { return file_; }
    const std::wstring& BadCopy() const { return badCopy_; } // where a damaged file was kept

private:
    TMultiReplace groups_;
    std::wstring file_, badCopy_;
    bool loadFailed_ = false, edited_ = false;
};

} // namespace qv
