/*
 * Turns two lists of lines into aligned rows and ranges of changed rows, and answers layout,
 * selection and text questions about them without keeping state between calls. CompareTextLines
 * gives equal lines equal integer ids, seeks an edit script over those ids, pairs deletes with
 * adds, marks the characters of modified rows and lastly gathers the changes. The same pairing
 * walk serves both lines and characters. Line numbers in the result are 1-based with 0 for no
 * line, while row and character indexes are 0-based. The remaining functions map rows to pixels
 * and build or parse revision lines, window references and tool commands.
 */
#include "scs/ScsTextDiff.h"

#include <algorithm>
#include <unordered_map>

#include <dtl/dtl.hpp>

#include "foundation/TextRules.h"
#include "foundation/prefs/ToolPrefs.h"

namespace qv {

namespace {

// RowText returns a reference, so its empty answer needs a string that outlives the call.
const std::wstring kEmpty;

// The line as the compare sees it under the options.
std::wstring Normalised(const std::wstring& s, const TDiffOptions& opt) {
    std::wstring r;
    r.reserve(s.size());
    for (wchar_t c : s) {
        // Blanks go wherever they stand, not just at the edges: under ignoreBlanks "a b" and "ab"
        // are the same line.
        if (opt.ignoreBlanks && IsSpaceOrTab(c)) continue;
        r.push_back(opt.ignoreCase ? IdentUpper(c) : c);
    }
    return r;
}

bool BlankLine(const std::wstring& s) {
    // Control characters count as blank too, and an empty line is blank because all_of holds for
    // an empty range.
    return std::all_of(s.begin(), s.end(), [](wchar_t c) { return c <= L' '; });
}

// One step of a pairing walk over an edit script: a run of deletes and adds between two common
// elements pairs its first min(d, a) deletes with its first adds as modified elements.
struct TStep {
    TDiffKind kind;
    long long a, b; // 1-based indexes on each side, 0 when absent
};

// The common elements of a shortest edit script of x and y, as 1-based index pairs in order.
template <class Elem>
std::vector<std::pair<long long, long long>> CommonPairs(const std::vector<Elem>& x, const std::vector<Elem>& y) {
    std::vector<std::pair<long long, long long>> common;
    dtl::Diff<Elem, std::vector<Elem>> d(x, y);
    // This is dtl's mode for large inputs; it has to be set before compose, which runs the search.
    d.onHuge();
    d.compose();
    // Only the common elements are taken; StepsOf recovers the deletes and adds from the gaps
    // between them.
    for (const auto& e : d.getSes().getSequence())
        if (e.second.type == dtl::SES_COMMON) common.emplace_back(e.second.beforeIdx, e.second.afterIdx);
    return common;
}

// The steps of sides of n and m elements whose common elements are the pairs: between two
// common elements, the run's first min(d, a) deletes pair with its first adds as modified ones.
std::vector<TStep> StepsOf(const std::vector<std::pair<long long, long long>>& common, long long n, long long m) {
    std::vector<TStep> out;
    out.reserve(std::size_t(std::max(n, m)) + 8);
    long long a = 1, b = 1;
    // Emits what lies before the pair (toA, toB) and moves up to it. With a = 2, b = 2 and the
    // next pair (5, 3) there are 3 deletes and 1 add, so k = 1: left 2 pairs with right 2 as
    // modified, and left 3 and 4 become deleted steps.
    auto gap = [&](long long toA, long long toB) {
        const long long dels = toA - a, adds = toB - b, k = std::min(dels, adds);
        for (long long i = 0; i < k; ++i) out.push_back({dkModified, a + i, b + i});
        for (long long i = k; i < dels; ++i) out.push_back({dkDeleted, a + i, 0});
        for (long long i = k; i < adds; ++i) out.push_back({dkAdded, 0, b + i});
        a = toA;
        b = toB;
    };
    for (const auto& [ca, cb] : common) {
        gap(ca, cb);
        out.push_back({dkSame, ca, cb});
        a = ca + 1;
        b = cb + 1;
    }
    // The imaginary pair just past both ends flushes what follows the last common pair. Without
    // any pairs it makes the two sides one single gap.
    gap(n + 1, m + 1);
    return out;
}

template <class Elem>
std::vector<TStep> PairedScript(const std::vector<Elem>& x, const std::vector<Elem>& y) {
    return StepsOf(CommonPairs(x, y), (long long)x.size(), (long long)y.size());
}

// The line script by ids. A line whose text the other side never has can be in no common
// subsequence, so the edit script is sought over the lines both sides have (few differ, as a
// compare usually finds), and the left-out lines fall into the gaps between the common ones.
std::vector<TStep> LineScript(const std::vector<int>& x, const std::vector<int>& y, int idCount) {
    // Ids index this table directly, so they must lie between 0 and idCount - 1. A value of 3
    // means both sides have the line.
    std::vector<uint8_t> seen(std::size_t(idCount), 0); // bit 1 left, bit 2 right
    for (int id : x) seen[std::size_t(id)] |= 1;
    for (int id : y) seen[std::size_t(id)] |= 2;
    std::vector<int> kx, ky;
    std::vector<long long> ax, ay; // the kept elements' 1-based places on their sides
    kx.reserve(x.size());
    ky.reserve(y.size());
    ax.reserve(x.size());
    ay.reserve(y.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        if (seen[std::size_t(x[i])] == 3) {
            kx.push_back(x[i]);
            ax.push_back((long long)i + 1);
        }
    for (std::size_t i = 0; i < y.size(); ++i)
        if (seen[std::size_t(y[i])] == 3) {
            ky.push_back(y[i]);
            ay.push_back((long long)i + 1);
        }
    seen = {};
    std::vector<std::pair<long long, long long>> common = CommonPairs(kx, ky);
    for (auto& [ca, cb] : common) {
        ca = ax[std::size_t(ca) - 1];
        cb = ay[std::size_t(cb) - 1];
    }
    return StepsOf(common, (long long)x.size(), (long long)y.size());
}

} // namespace

// The reference points into left or right, or to the shared empty string, so it holds as long as
// those lists are not changed. A row out of range gives the empty string as well.
const std::wstring& TTextDiff::RowText(std::size_t row, int side) const {
    if (row >= rows.size()) return kEmpty;
    const int line = side == 0 ? rows[row].lineL : rows[row].lineR;
    const auto& lines = side == 0 ? left : right;
    return line > 0 && std::size_t(line) <= lines.size() ? lines[std::size_t(line) - 1] : kEmpty;
}

uint32_t TTextDiff::RowValue(std::size_t row, int side) const {
    if (row >= rows.size()) return 0;
    const TDiffRow& r = rows[row];
    return (uint32_t(r.kind) << 28) | (uint32_t(side == 0 ? r.lineL : r.lineR) & 0x0FFFFFFFu);
}

std::vector<std::wstring> SplitTextLines(const std::wstring& text) {
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'\r' && text[i] != L'\n') continue;
        lines.emplace_back(text, start, i - start);
        // CR LF is one line end, so the LF is stepped over here. "a\r\n\nb" gives "a", "" and "b".
        if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
        start = i + 1;
    }
    // Text after the last line end is a line of its own; when nothing follows that end, no empty
    // line is added.
    if (start < text.size()) lines.emplace_back(text, start);
    return lines;
}

void TrimBlankEdgeLines(std::vector<std::wstring>& lines) {
    auto blank = [](const std::wstring& s) { return std::all_of(s.begin(), s.end(), IsSpaceOrTab); };
    while (!lines.empty() && blank(lines.back())) lines.pop_back();
    // The leading lines are counted first and erased together, so the remaining lines move just
    // once. A list of blank lines alone is already empty by now.
    std::size_t lead = 0;
    while (lead < lines.size() && blank(lines[lead])) ++lead;
    lines.erase(lines.begin(), lines.begin() + std::ptrdiff_t(lead));
}

void CharMarks(const std::wstring& a, const std::wstring& b, std::wstring& marksA, std::wstring& marksB) {
    // Each marks string is as long as its line, so a mark and its character share one index. "cat"
    // against "cart" leaves marksA blank and sets marksB to "  - "; "cat" against "cut" gives " .
    // " on both sides.
    marksA.assign(a.size(), L' ');
    marksB.assign(b.size(), L' ');
    const std::vector<wchar_t> x(a.begin(), a.end()), y(b.begin(), b.end());
    for (const TStep& s : PairedScript(x, y)) {
        if (s.kind == dkSame) continue;
        const wchar_t m = s.kind == dkModified ? L'.' : L'-';
        if (s.a > 0 && std::size_t(s.a) <= marksA.size()) marksA[std::size_t(s.a) - 1] = m;
        if (s.b > 0 && std::size_t(s.b) <= marksB.size()) marksB[std::size_t(s.b) - 1] = m;
    }
}

std::vector<std::pair<int, int>> MarkRuns(const std::wstring& marks) {
    std::vector<std::pair<int, int>> runs;
    for (std::size_t i = 0; i < marks.size();) {
        if (marks[i] == L' ') {
            ++i;
            continue;
        }
        // The run goes on over "." and "-" alike: "  .--" gives the one range (2, 5).
        std::size_t j = i;
        while (j < marks.size() && marks[j] != L' ') ++j;
        runs.emplace_back(int(i), int(j));
        i = j;
    }
    return runs;
}

TTextDiff CompareTextLines(std::vector<std::wstring> left, std::vector<std::wstring> right, const TDiffOptions& opt,
                           const std::function<bool()>& cancel) {
    TTextDiff d;
    d.left = std::move(left);
    d.right = std::move(right);
    // Line ids by text equality of the lines (of their normalised forms under the options);
    // the map's keys are views of lines that outlive it.
    const bool plain = !opt.ignoreCase && !opt.ignoreBlanks;
    // Normalised copies serve the ids alone; d.left and d.right keep the original text for showing
    // and for the character marks.
    std::vector<std::wstring> normL, normR;
    if (!plain) {
        normL.reserve(d.left.size());
        normR.reserve(d.right.size());
        for (const std::wstring& s : d.left) normL.push_back(Normalised(s, opt));
        for (const std::wstring& s : d.right) normR.push_back(Normalised(s, opt));
    }
    std::unordered_map<std::wstring_view, int> ids;
    ids.reserve(d.left.size() + d.right.size());
    // One map numbers both sides, so equal ids mean equal text across them. The map's size is read
    // before the insert, which makes new ids run from 0 without holes: a, b, a becomes 0, 1, 0.
    auto idsOf = [&](const std::vector<std::wstring>& lines) {
        std::vector<int> v;
        v.reserve(lines.size());
        for (const std::wstring& s : lines)
            v.push_back(ids.try_emplace(std::wstring_view(s), int(ids.size())).first->second);
        return v;
    };
    const std::vector<int> x = idsOf(plain ? d.left : normL), y = idsOf(plain ? d.right : normR);
    const int idCount = int(ids.size());
    // The views are dropped before the normalised strings they may point into; from here on the
    // ids are enough.
    ids = {};
    normL = {};
    normR = {};
    d.rows.reserve(std::max(x.size(), y.size()) + 8);
    for (const TStep& s : LineScript(x, y, idCount)) {
        TDiffRow r;
        r.kind = s.kind;
        r.lineL = int(s.a);
        r.lineR = int(s.b);
        if (opt.ignoreBlanks && ((s.kind == dkAdded && BlankLine(d.right[std::size_t(s.b) - 1])) ||
                                 (s.kind == dkDeleted && BlankLine(d.left[std::size_t(s.a) - 1]))))
            r.kind = dkSame;
        d.rows.push_back(std::move(r));
    }
    for (std::size_t i = 0; i < d.rows.size(); ++i) {
        TDiffRow& r = d.rows[i];
        if (r.kind != dkModified) continue;
        // Cancelling loses just the marks still to come: the row kinds are already set, and the
        // changes below are built all the same.
        if (cancel && cancel()) {
            d.cancelled = true;
            break;
        }
        CharMarks(d.RowText(i, 0), d.RowText(i, 1), r.marksL, r.marksR);
    }
    // Consecutive rows of one non-zero kind form one change.
    TDiffKind prev = dkSame;
    // -1 means that no change is open. Kinds same, deleted, deleted, added give the changes {1, 2}
    // and {3, 3}, as a switch between two changed kinds also closes a change.
    int start = -1;
    for (std::size_t i = 0; i < d.rows.size(); ++i) {
        const TDiffKind k = d.rows[i].kind;
        if (k == prev) continue;
        if (start >= 0) d.changes.push_back({start, int(i) - 1});
        start = k != dkSame ? int(i) : -1;
        prev = k;
    }
    // A change that reaches the last row has no following row to close it.
    if (start >= 0) d.changes.push_back({start, int(d.rows.size()) - 1});
    return d;
}

int DiffGutterWidth(std::size_t rows) {
    // Zero rows still count as one digit, giving 16 pixels; 120 rows have three digits and give
    // 32.
    int digits = 1;
    for (std::size_t n = rows; n >= 10; n /= 10) ++digits;
    return 8 * digits + 8;
}

std::wstring DiffCountText(std::size_t changes) {
    return L" " + std::to_wstring(changes) + (changes == 1 ? L" difference found" : L" differences found");
}

int ExpandedColumn(const std::wstring& line, int i, int tabWidth) {
    // tabWidth must not be 0, as it divides. A tab goes to the next stop even when it stands on
    // one: in "a\tb" with stops of 4 the tab starts at column 1 and b at 4. An i past the end
    // gives the column after the line.
    int col = 0;
    for (int k = 0; k < i && std::size_t(k) < line.size(); ++k)
        col = line[std::size_t(k)] == L'\t' ? (col / tabWidth + 1) * tabWidth : col + 1;
    return col;
}

const std::wstring* DiffRowLine(const std::vector<std::wstring>& lines, const TTextDiff* d, int side, int row) {
    if (row < 0) return nullptr;
    // A result without rows is treated like no result, so row indexes lines directly. The pointer
    // leads into lines, which must be the list of the side asked for and must stay unchanged while
    // the pointer is used.
    if (!d || d->rows.empty()) return std::size_t(row) < lines.size() ? &lines[std::size_t(row)] : nullptr;
    if (std::size_t(row) >= d->rows.size()) return nullptr;
    const int line = side ? d->rows[std::size_t(row)].lineR : d->rows[std::size_t(row)].lineL;
    return line > 0 && std::size_t(line) <= lines.size() ? &lines[std::size_t(line) - 1] : nullptr;
}

std::wstring DiffSelectedText(const std::vector<std::wstring>& lines, const TTextDiff* d, int side, TDiffPos a,
                              TDiffPos b) {
    if (b < a) std::swap(a, b);
    std::wstring out;
    bool first = true;
    for (int r = std::max(0, a.row); r <= b.row; ++r) {
        const std::wstring* line = DiffRowLine(lines, d, side, r);
        if (!line) continue;
        const std::size_t from = r == a.row ? std::min(line->size(), std::size_t(std::max(0, a.col))) : 0;
        const std::size_t to = r == b.row ? std::min(line->size(), std::size_t(std::max(0, b.col))) : line->size();
        if (!first) out += L"\r\n";
        // A flag is needed because out may still be empty after a row: selecting an empty line and
        // then "b" has to give a line break before the b.
        first = false;
        if (to > from) out.append(*line, from, to - from);
    }
    return out;
}

int CharAtColumn(const std::wstring& line, int column, int tabWidth) {
    int col = 0;
    for (std::size_t k = 0; k < line.size(); ++k) {
        // For a tab from column 0 to 4, column 1 gives the tab and column 2 the place after it. An
        // ordinary character is one column wide, so its own column gives the character itself.
        // Doubling the column avoids halves in integers.
        const int next = line[k] == L'\t' ? (col / tabWidth + 1) * tabWidth : col + 1;
        // Nearer the character's right edge than its left: the place after it.
        if (column < next) return int(k) + (column * 2 >= col + next ? 1 : 0);
        col = next;
    }
    return int(line.size());
}

std::wstring RevisionFile(const std::vector<std::wstring>& revisions, const std::wstring& name) {
    for (const std::wstring& r : revisions) {
        const std::size_t eq = r.find(L'=');
        // The first "=" splits the line, so a file name may contain more of them but a caption may
        // not. The size test demands the whole caption, and the first match wins.
        if (eq != std::wstring::npos && r.compare(0, eq, name) == 0 && eq == name.size()) return r.substr(eq + 1);
    }
    return name;
}

std::vector<std::wstring> RevisionCaptions(const std::vector<std::wstring>& revisions) {
    std::vector<std::wstring> out;
    for (const std::wstring& r : revisions) {
        const std::size_t eq = r.find(L'=');
        // Lines without "=" or with nothing before it have no caption to offer.
        if (eq != std::wstring::npos && eq > 0) out.push_back(r.substr(0, eq));
    }
    return out;
}

std::vector<TBarBand> ChangeBarBands(const TTextDiff& d, int barHeight) {
    std::vector<TBarBand> bands;
    const long long n = (long long)d.rows.size(), h = barHeight - 2;
    if (n == 0 || h <= 0) return bands;
    // With more rows than pixels slice is 0, and the added 1 below still gives each band a pixel.
    const int slice = int(h / n);
    for (long long i = 0; i < n; ++i) {
        const TDiffKind k = d.rows[std::size_t(i)].kind;
        if (k == dkSame) continue;
        const int top = int(i * h / n + 1);
        // Neighbouring rows of one kind grow into one band. With 10 rows and a bar of 102, h is
        // 100 and slice 10: row 2 has top 21 and height 11, row 3 starts at 31 and touches it, so
        // the height becomes 21. The max keeps a band from shrinking.
        if (!bands.empty() && bands.back().kind == k && bands.back().top + bands.back().height >= top) {
            bands.back().height = std::max(bands.back().height, top + slice + 1 - bands.back().top);
            continue;
        }
        bands.push_back({top, slice + 1, k});
    }
    return bands;
}

bool ChangeBarView(std::size_t rows, int firstVisible, int clientHeight, int lineH, int barHeight, int& top,
                   int& height) {
    const long long n = (long long)rows, h = barHeight - 2;
    if (n == 0 || h <= 0 || lineH <= 0) return false;
    top = int((long long)firstVisible * h / n);
    // The box takes the share of the text that fits the client area, but at least 3 pixels. With
    // 100 rows of 16 pixels, a bar of 202, first row 50 and client height 400, top is 100 and
    // height 50.
    height = std::max(3, int(h * clientHeight / (n * lineH)));
    top = std::clamp(top, 0, barHeight - 1);
    // top has to be clamped first, since the room left for the height depends on it.
    height = std::min(height, barHeight - top);
    return true;
}

int ChangeBarRow(std::size_t rows, int y, int barHeight) {
    const long long h = barHeight - 2;
    if (rows == 0 || h <= 0) return 0;
    // Undoes the offset of 1 that ChangeBarBands gives its tops: y = 1 is row 0. The lowest y, h +
    // 1, would give rows itself, hence the limit to the last row.
    y = std::clamp(y, 1, int(h) + 1);
    return int(std::min<long long>((long long)rows * (y - 1) / h, (long long)rows - 1));
}

int ChangeAtOrAfter(const TTextDiff& d, int row) {
    // Changes stand in row order, so the first one that does not end before row either holds it or
    // follows it.
    for (std::size_t i = 0; i < d.changes.size(); ++i)
        if (d.changes[i].last >= row) return int(i);
    return -1;
}

std::wstring WindowRefText(const std::wstring& caption, uintptr_t handle) {
    static const wchar_t hex[] = L"0123456789ABCDEF";
    std::wstring h;
    // Digits come out lowest first and are put in front. The do loop runs once even for handle 0,
    // giving "0".
    do {
        h.insert(h.begin(), hex[handle & 15]);
        handle >>= 4;
    } while (handle);
    // A window whose text has several lines (an edit box) is named in one line.
    std::wstring c = caption.substr(0, 1024);
    for (wchar_t& ch : c)
        if (ch < L' ') ch = L' ';
    return c + L"   (Window:" + h + L")";
}

uintptr_t WindowRefHandle(const std::wstring& text) {
    if (text.size() <= 10 || text.back() != L')') return 0;
    // Just the end of the text is searched, so an earlier "Window:" in a long caption is not taken
    // for the label.
    const std::size_t from = text.size() > 20 ? text.size() - 20 : 1;
    const std::size_t at = PosAsciiText(L"Window:", text, from);
    if (at == 0) return 0;
    uintptr_t v = 0;
    // at counts from 1, so at - 1 is the index of the label and 7 more passes it. In "x
    // (Window:1F)" at is 6, reading starts at index 12 and yields 31.
    for (std::size_t i = at - 1 + 7; i < text.size() && IsHexDigit(text[i]); ++i) {
        const wchar_t c = AsciiUpper(text[i]);
        v = v * 16 + uintptr_t(c <= L'9' ? c - L'0' : c - L'A' + 10);
    }
    return v;
}

TExternalDiffLaunch ExternalDiffCommand(const std::wstring& cmd, const std::wstring& left, const std::wstring& right,
                                        const std::wstring& out, const std::wstring& ltitle,
                                        const std::wstring& rtitle) {
    TExternalDiffLaunch r;
    std::size_t rest = 0;
    // A quoted program may contain spaces. If the closing quote is absent, all the rest is the
    // program and no parameters remain.
    if (!cmd.empty() && cmd[0] == L'"') {
        const std::size_t q = cmd.find(L'"', 1);
        r.program = cmd.substr(1, q == std::wstring::npos ? std::wstring::npos : q - 1);
        rest = q == std::wstring::npos ? cmd.size() : q + 1;
    } else {
        std::size_t i = 0;
        while (i < cmd.size() && cmd[i] > L' ') ++i;
        r.program = cmd.substr(0, i);
        rest = i;
    }
    while (rest < cmd.size() && cmd[rest] <= L' ') ++rest;
    const std::wstring params = cmd.substr(std::min(rest, cmd.size()));
    r.params = FillToolCommand(params, left, right, out, ltitle, rtitle);
    // Slashes are searched along with the dot so that a dot in a folder name is not taken for an
    // extension: "tools.exe/run" stops at the slash and is not shown.
    const std::size_t dot = r.program.find_last_of(L".\\/");
    r.shown = dot != std::wstring::npos && r.program[dot] == L'.' &&
              EqualAsciiText(std::wstring_view(r.program).substr(dot + 1), L"exe");
    return r;
}

} // namespace qv
