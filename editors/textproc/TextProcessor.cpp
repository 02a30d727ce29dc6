/*
 * Applies a group of find-and-replace rules to a stretch of text and works out where the selection
 * belongs afterwards; a small store keeps the groups together with their file. RunReplaceGroup
 * picks the range, tests the condition and hands a copy of the range to a TRun, which rewrites it
 * pass by pass. Each pass notes its changes as edits in its own input's coordinates, and chaining
 * those lists carries an old position through to the final text. The input text is never modified:
 * the caller gets a result and builds the new text from it with ProcessedText.
 */
#include "editors/textproc/TextProcessor.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <vector>

#include "foundation/TextCodec.h"
#include "foundation/TextRules.h"
#include "foundation/prefs/DamagedFile.h"

namespace qv {

namespace {

// Literal text, ignoring case by the system's text case rule unless told otherwise.
class TLiteralPattern final : public TRulePattern {
public:
    TLiteralPattern(const std::wstring& pattern, bool caseSensitive)
        : pattern_(pattern), caseSensitive_(caseSensitive) {}
    bool Find(const std::wstring& text, std::size_t from, TPatternMatch& m) override {
        // An empty pattern would match everywhere, so it matches nowhere; the check on from keeps
        // the iterator arithmetic below inside the string.
        if (pattern_.empty() || from > text.size()) return false;
        auto it = caseSensitive_
                      ? std::search(text.begin() + std::ptrdiff_t(from), text.end(), pattern_.begin(), pattern_.end())
                      : std::search(text.begin() + std::ptrdiff_t(from), text.end(), pattern_.begin(), pattern_.end(),
                                    [](wchar_t a, wchar_t b) { return TextUpper(a) == TextUpper(b); });
        if (it == text.end()) return false;
        // Case is compared one character at a time, so a match is as long as the pattern in both
        // modes.
        m = {std::size_t(it - text.begin()), pattern_.size()};
        return true;
    }
    std::wstring Expand(const std::wstring&, const TPatternMatch&, const std::wstring& tmpl) override { return tmpl; }

private:
    std::wstring pattern_;
    bool caseSensitive_;
};

// An end of the match is a bound when it touches the text's edge or when a separator stands on
// either side of it. So a match that itself begins with a separator passes on that side, whatever
// precedes it. The match must not be empty, because t[end - 1] is read as its last character; Next
// checks the length first.
bool AtWordBounds(const std::wstring& t, const TPatternMatch& m) {
    const std::size_t end = m.pos + m.len;
    if (m.pos > 0 && !SqlIsSepStd(t[m.pos - 1]) && !SqlIsSepStd(t[m.pos])) return false;
    return !(end < t.size() && !SqlIsSepStd(t[end]) && !SqlIsSepStd(t[end - 1]));
}

// One change of a pass, in the coordinates of the pass's input.
struct TEdit {
    std::size_t pos, len, newLen;
};

// Where position p of a pass's input lands in its output; inside a changed stretch it keeps
// its offset as far as the new text reaches.
std::size_t MapPos(std::size_t p, const std::vector<TEdit>& edits) {
    // The edits must be in ascending order and not overlap, as Pass records them. With one edit
    // {pos 2, len 3, newLen 1}: 1 stays 1, 4 lies inside and becomes 2 + min(2, 1) = 3, and 6
    // becomes 6 - 2 = 4. Position 5, the end of the old stretch, becomes 3, the end of the new
    // one.
    std::ptrdiff_t delta = 0;
    for (const TEdit& e : edits) {
        if (p < e.pos) break;
        if (p < e.pos + e.len) return std::size_t(std::ptrdiff_t(e.pos) + delta) + std::min(p - e.pos, e.newLen);
        delta += std::ptrdiff_t(e.newLen) - std::ptrdiff_t(e.len);
    }
    return std::size_t(std::ptrdiff_t(p) + delta);
}

// The state of one run over one range. The counters are shared by the nested calls for sub-rules,
// while the position data comes from the top level alone. It refers to the caller's compiler and
// must not outlive it.
struct TRun {
    explicit TRun(const TPatternCompiler& r) : regex(r) {}
    const TPatternCompiler& regex;
    int replaced = 0, found = 0;
    std::vector<std::vector<TEdit>> passes; // the top level's passes, for mapping positions
    std::size_t lastChangeEnd = 0;          // in the top level's final text
    bool changedTop = false;

    std::unique_ptr<TRulePattern> Compile(const TReplaceItem& r) const {
        const bool cs = (r.flags & rfCaseSensitive) != 0;
        if (!(r.flags & rfRegularExpr)) return std::make_unique<TLiteralPattern>(r.findText, cs);
        // Raised when a regular expression is actually met, so groups of literal rules run without
        // a compiler.
        if (!regex) throw std::runtime_error("Regular expressions are not available to the text processor");
        return regex(r.findText, cs);
    }

    // Runs rules over s, pass by pass; top: record the passes' changes.
    std::wstring Apply(std::wstring s, const std::vector<TReplaceItem>& rules, bool top) {
        // The distinct pass numbers in ascending order: rules numbered 2, 1, 2 give the passes 1
        // and 2. A rule with an empty find text takes no part, and neither do its sub-rules.
        std::vector<int> passNumbers;
        for (const TReplaceItem& r : rules)
            if (!r.findText.empty()) passNumbers.push_back(r.passNumber);
        std::sort(passNumbers.begin(), passNumbers.end());
        passNumbers.erase(std::unique(passNumbers.begin(), passNumbers.end()), passNumbers.end());
        for (int pass : passNumbers) {
            // The two lists run in parallel: patterns[i] belongs to active[i]. Patterns are
            // compiled when their pass begins, and for sub-rules again at each match of the
            // parent, so a bad expression in a sub-rule shows up only once its parent has matched.
            std::vector<const TReplaceItem*> active;
            std::vector<std::unique_ptr<TRulePattern>> patterns;
            for (const TReplaceItem& r : rules)
                if (!r.findText.empty() && r.passNumber == pass) {
                    active.push_back(&r);
                    patterns.push_back(Compile(r));
                }
            s = Pass(s, active, patterns, top);
        }
        return s;
    }

    // The next acceptable match of pattern from `from`.
    static bool Next(TRulePattern& p, const TReplaceItem& r, const std::wstring& s, std::size_t from,
                     TPatternMatch& m) {
        while (from <= s.size() && p.Find(s, from, m)) {
            if (m.len > 0 && m.pos >= from && (!(r.flags & rfWordBreakBound) || AtWordBounds(s, m))) return true;
            // A refused match is retried one character further on, not after its end, so an
            // acceptable match that overlaps it is still found. The start grows each time, which
            // ends the loop.
            from = std::max(m.pos + 1, from + 1);
        }
        return false;
    }

    std::wstring Pass(const std::wstring& s, const std::vector<const TReplaceItem*>& rules,
                      std::vector<std::unique_ptr<TRulePattern>>& patterns, bool top) {
        // Each rule's next match is kept in next[i], valid while has[i] is true, so a rule is
        // searched again only when the scan has passed its match. Swapping with a to b and b to a
        // in "ab": the matches are a at 0 and b at 1; the first writes "b" and the scan resumes at
        // 1, the second then writes "a", giving "ba".
        const std::size_t n = rules.size();
        std::vector<TPatternMatch> next(n);
        std::vector<bool> has(n);
        for (std::size_t i = 0; i < n; ++i) has[i] = Next(*patterns[i], *rules[i], s, 0, next[i]);
        std::wstring out;
        std::vector<TEdit> edits;
        std::size_t at = 0;
        for (;;) {
            std::size_t best = n;
            // The strict comparison keeps the lower index on a tie, which is the rule listed
            // first.
            for (std::size_t i = 0; i < n; ++i)
                if (has[i] && (best == n || next[i].pos < next[best].pos)) best = i;
            if (best == n) break;
            const TReplaceItem& r = *rules[best];
            const TPatternMatch m = next[best];
            const std::wstring matched = s.substr(m.pos, m.len);
            std::wstring with;
            if (r.flags & rfNoReplace)
                with = matched;
            else if ((r.flags & rfRegularExpr) && (r.flags & rfReplaceTemplate))
                with = patterns[best]->Expand(s, m, r.replaceText);
            else
                with = r.replaceText;
            // Sub-rules see just this output, not the text around it. Their edits are not recorded
            // (top is false), because they are not in the coordinates of this pass; the parent's
            // edit covers them as a whole.
            if (!r.subRules.empty()) with = Apply(with, r.subRules, false);
            if (r.flags & rfNoReplace) ++found;
            // A find-only match that its sub-rules left alone makes no edit; at stays where it is,
            // and the text is copied with the next stretch.
            if (!(r.flags & rfNoReplace) || with != matched) {
                if (!(r.flags & rfNoReplace)) ++replaced;
                out.append(s, at, m.pos - at);
                out += with;
                edits.push_back({m.pos, m.len, with.size()});
                at = m.pos + m.len;
            }
            const std::size_t resume = m.pos + m.len;
            // Matches that start inside the text just consumed are dropped and searched again from
            // its end. As accepted matches are not empty, resume moves forward on each turn and
            // the scan ends.
            for (std::size_t i = 0; i < n; ++i)
                if (has[i] && next[i].pos < resume) has[i] = Next(*patterns[i], *rules[i], s, resume, next[i]);
        }
        if (edits.empty()) return s;
        out.append(s, at, std::wstring::npos);
        if (top) {
            const TEdit& last = edits.back();
            // The end of the last edit lies beyond all the others, so it maps to the end of the
            // last new text in this pass's output.
            const std::size_t end = MapPos(last.pos + last.len, edits);
            // The end noted by earlier passes is in this pass's input coordinates and must be
            // moved through its edits before the two can be compared.
            lastChangeEnd = changedTop ? std::max(MapPos(lastChangeEnd, edits), end) : end;
            changedTop = true;
            passes.push_back(std::move(edits));
        }
        return out;
    }

    std::size_t Map(std::size_t p) const {
        // In the order the passes ran, since each one's input is the output of the one before. A
        // pass without edits is not in the list and moves nothing.
        for (const auto& e : passes) p = MapPos(p, e);
        return p;
    }
};

bool IsBreak(wchar_t c) { return c == L'\r' || c == L'\n'; }

std::size_t LineStart(const std::wstring& t, std::size_t p) {
    while (p > 0 && !IsBreak(t[p - 1])) --p;
    return p;
}

// The end of p's line, its line break included.
std::size_t LineEndWithBreak(const std::wstring& t, std::size_t p) {
    while (p < t.size() && !IsBreak(t[p])) ++p;
    // CR LF is taken as one break, and a lone CR or LF counts as well.
    if (p < t.size() && t[p] == L'\r') ++p;
    if (p < t.size() && t[p] == L'\n') ++p;
    return p;
}

} // namespace

TProcessResult RunReplaceGroup(const TReplaceGroup& g, const std::wstring& text, std::size_t selStart,
                               std::size_t selEnd, const TPatternCompiler& regex) {
    TProcessResult res;
    // The end is limited first and the start then by it, so a reversed selection becomes an empty
    // one at selEnd.
    selEnd = std::min(selEnd, text.size());
    selStart = std::min(selStart, selEnd);
    const bool hasSel = selStart < selEnd;
    bool selectionTarget = false;
    switch (g.target) {
        case rtWholeText:
            res.rangeStart = 0, res.rangeEnd = text.size();
            break;
        case rtSelection:
            // Without a selection the result keeps applied false, which ProcessedText turns into
            // the unchanged text.
            if (!hasSel) return res;
            res.rangeStart = selStart, res.rangeEnd = selEnd, selectionTarget = true;
            break;
        case rtSelectedLines: {
            // A selection that ends at the start of a line leaves that line out.
            std::size_t last = selEnd;
            // For "ab", CR LF, "cd" with the selection 0 to 4, last goes from 4 to 3 and then,
            // over the CR, to 2. The range then ends at 4 with the first line's break, and "cd" is
            // left out.
            if (hasSel && last > selStart && IsBreak(text[last - 1])) --last;
            if (last > selStart && text[last - 1] == L'\r' && last < text.size() && text[last] == L'\n') --last;
            res.rangeStart = LineStart(text, selStart);
            res.rangeEnd = std::max(LineEndWithBreak(text, last), res.rangeStart);
            selectionTarget = true;
            break;
        }
        default:
            if (hasSel)
                res.rangeStart = selStart, res.rangeEnd = selEnd, selectionTarget = true;
            else
                res.rangeStart = 0, res.rangeEnd = text.size();
            break;
    }
    // From here on the condition and the rules see just this copy, and the positions inside TRun
    // count from rangeStart.
    const std::wstring range = text.substr(res.rangeStart, res.rangeEnd - res.rangeStart);
    if (!g.condition.empty()) {
        if (!regex) throw std::runtime_error("Regular expressions are not available to the text processor");
        TPatternMatch m;
        // The range is already set when the condition fails, but the selection fields are still 0,
        // so a caller must look at applied before using them.
        if (!regex(g.condition, false)->Find(range, 0, m)) return res;
    }
    TRun run(regex);
    res.newRange = run.Apply(range, g.rules, true);
    res.applied = true;
    res.replaced = run.replaced;
    res.found = run.found;
    // One such rule among the group's own is enough, even if it matched nothing; the flag on a
    // sub-rule has no effect here.
    const bool keep =
        std::any_of(g.rules.begin(), g.rules.end(), [](const TReplaceItem& r) { return r.flags & rfKeepPosition; });
    // Positions outside the range do not need the edits. With the range 2 to 5 replaced by one
    // character, 2 stays 2 and 7 becomes 7 - 3 + 1 = 5; only those strictly inside go through the
    // passes.
    auto mapped = [&](std::size_t p) {
        if (p <= res.rangeStart) return p;
        if (p >= res.rangeEnd) return p - (res.rangeEnd - res.rangeStart) + res.newRange.size();
        return res.rangeStart + run.Map(p - res.rangeStart);
    };
    // When nothing changed the mapping returns the old positions, so the selection is left as it
    // was.
    if (keep || !run.changedTop) {
        res.selStart = mapped(selStart);
        res.selEnd = mapped(selEnd);
    } else if (selectionTarget) {
        res.selStart = res.rangeStart;
        res.selEnd = res.rangeStart + res.newRange.size();
    } else {
        res.selStart = res.selEnd = res.rangeStart + run.lastChangeEnd;
    }
    return res;
}

// The text must be the one the run was given, since the range is an offset into it.
std::wstring ProcessedText(const std::wstring& text, const TProcessResult& r) {
    if (!r.applied) return text;
    std::wstring out = text.substr(0, r.rangeStart);
    out += r.newRange;
    out.append(text, r.rangeEnd, std::wstring::npos);
    return out;
}

bool TRuleGroupStore::Load(const std::wstring& fileName, std::string& error) {
    // The state of an earlier Load is dropped first, and the name is remembered even for a missing
    // file, so that Save can create it.
    file_ = fileName;
    loadFailed_ = edited_ = false;
    badCopy_.clear();
    groups_.groups.clear();
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::path(fileName), ec)) return true;
    try {
        LoadMultiReplaceFile(groups_, fileName);
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        // The loader fills groups_ in place, so the groups read before the fault are in use; this
        // flag is what keeps Save from writing them over the file.
        loadFailed_ = true;
        badCopy_ = ReportDamagedFile(L"text processor's rule file", fileName, DecodeUtf8(error),
                                     L"The rule groups read before the damage are used; the file is written only "
                                     L"when you change the rule groups.");
        return false;
    }
}

bool TRuleGroupStore::Save(std::string& error) {
    // Doing nothing counts as success: no file was ever named, or the damaged one was not edited.
    // The edited mark matters only after a failed load; otherwise the file is written either way.
    if (file_.empty() || (loadFailed_ && !edited_)) return true;
    try {
        if (loadFailed_) {
            // The groups the user changed replace the damaged file only once a copy of it is kept.
            if (badCopy_.empty()) badCopy_ = KeepDamagedCopy(file_);
            if (badCopy_.empty()) {
                error = "The damaged rule file " + EncodeUtf8(file_) + " cannot be kept aside as .bad: not written.";
                return false;
            }
            // With the copy kept, later saves go straight to the file and do not copy it again.
            loadFailed_ = false;
        }
        SaveMultiReplaceFile(groups_, file_);
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

} // namespace qv
