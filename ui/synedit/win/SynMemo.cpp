#include "ui/synedit/win/SynMemo.h"

#include "ui/synedit/StyledExport.h"
#include "foundation/win/ModuleClasses.h"

#include "foundation/Errors.h"
#include "foundation/ThreadObject.h"
#include "foundation/PtrRegistry.h"
#include "foundation/RunParts.h"

#include <commctrl.h>
#include <commdlg.h>
#include <richedit.h>

#include <algorithm>
#include <cstdlib>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <forward_list>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ILexer.h"
#include "ILoader.h"
#include "Scintilla.h"
#include "ScintillaTypes.h"
// The core's document, for its change watcher (headers of the same build).
#include "Debugging.h"
#include "CharacterType.h"
#include "CharacterCategoryMap.h"
#include "Position.h"
#include "SplitVector.h"
#include "Partitioning.h"
#include "RunStyles.h"
#include "CellBuffer.h"
#include "PerLine.h"
#include "CharClassify.h"
#include "Decoration.h"
#include "CaseFolder.h"
#include "Document.h"

#include "foundation/MySysUtils.h"
#include "ui/synedit/GapWalk.h"
#include "ui/synedit/StyleFile.h"
#include "ui/synedit/SyncEdit.h"
#include "ui/synedit/UrlFinder.h"
#include "ui/synedit/WordRules.h"
#include "ui/synedit/win/MemoSearch.h"
#include "ui/synedit/win/SqlILexer.h"

namespace qv {

extern "C" int Scintilla_RegisterClasses(void* hInstance);

namespace {

using SciDoc = Scintilla::Internal::Document;
using SciFn = sptr_t (*)(sptr_t, unsigned int, uptr_t, sptr_t);

struct TMemo;

// UTF-16 units of a line's bytes, by the decoding rule of the offsets (an invalid byte is one
// unit). Most lines are ASCII: those are checked eight bytes at a time.
std::ptrdiff_t LineUnitsOf(std::string_view b) noexcept {
    std::size_t i = 0;
    for (std::uint64_t w; i + 8 <= b.size(); i += 8) {
        std::memcpy(&w, b.data() + i, 8);
        if (w & 0x8080808080808080ull) return std::ptrdiff_t(i + Utf8Utf16Len(b.substr(i)));
    }
    for (std::size_t k = i; k < b.size(); ++k)
        if (static_cast<unsigned char>(b[k]) >= 0x80) return std::ptrdiff_t(i + Utf8Utf16Len(b.substr(i)));
    return std::ptrdiff_t(b.size());
}

// The UTF-16 start of every line (one entry past the last: the end of the text), kept by the
// memo instead of the editor core: the core's index measures each line on its own, which made
// handing a 100 MB file to the memo half a second slower than one pass over the text here. It is
// built when first asked after the document was replaced, and each change then measures the
// lines it touched again (a change within a line of ASCII only adds or takes its length).
// Partitioning is the core's own line-start structure: moving every later line's start costs
// one pending step, settled as the next changes pass over it.
// From this size a text set whole has its UTF-16 line starts counted beside the core's own
// line scan (below it the index is built when first asked, in well under a millisecond a MB).
constexpr std::size_t kCountBesideBytes = 8u << 20;

class TUnitLines {
public:
    void Invalidate() noexcept { FValid = false; }
    bool Valid() const noexcept { return FValid; }
    // One pass over the text, a part of its lines on each of a few threads (the core's line
    // starts are only read meanwhile), and the starts handed to the index in one piece: a line
    // at a time the index took a third of a second for a 100 MB file.
    void Build(SciDoc& doc) {
        const Sci::Line lines = doc.LinesTotal();
        const Sci::Position length = doc.Length();
        const char* text = doc.BufferPointer(); // the gap to the end: after a load it is there already
        // starts[l]: line l's start in units, counted from its part's first line until the parts are joined.
        std::vector<Sci::Position> starts(static_cast<std::size_t>(lines));
        constexpr Sci::Line kPartLines = 1 << 16;
        const std::size_t parts = std::size_t(std::clamp<Sci::Line>(lines / kPartLines, 1, 4));
        std::vector<Sci::Position> partUnits(parts);
        const auto first = [&](std::size_t k) { return Sci::Line(std::size_t(lines) * k / parts); };
        RunParts(parts, [&](std::size_t k) {
            std::ptrdiff_t units = 0;
            Sci::Position b0 = doc.LineStart(first(k));
            for (Sci::Line l = first(k), end = first(k + 1); l < end; ++l) {
                const Sci::Position b1 = l + 1 < lines ? doc.LineStart(l + 1) : length;
                starts[std::size_t(l)] = units;
                units += LineUnitsOf(std::string_view(text + b0, std::size_t(b1 - b0)));
                b0 = b1;
            }
            partUnits[k] = units;
        });
        std::ptrdiff_t units = 0;
        for (std::size_t k = 0; k < parts; ++k) {
            if (units)
                for (Sci::Line l = first(k), end = first(k + 1); l < end; ++l) starts[std::size_t(l)] += units;
            units += partUnits[k];
        }
        FStarts.DeleteAll();
        FStarts.ReAllocate(lines + 2);
        if (lines > 1) FStarts.InsertPartitions(1, starts.data() + 1, std::size_t(lines - 1));
        FStarts.InsertText(Sci::Position(lines - 1), units - FStarts.PositionFromPartition(Sci::Position(lines)));
        FValid = true;
    }
    // The UTF-16 start of each line of `text` (the first is 0) and its units in all, the lines
    // broken as the core breaks them (after an LF, and after a CR not followed by one), counted
    // in parts on a few threads from the text itself: the memo counts them while the core takes
    // the same text in. Empty when there was no memory for them.
    static std::vector<Sci::Position> CountLines(std::string_view text, std::ptrdiff_t& total) {
        total = 0;
        // Each part but the last ends after an LF, which ends a line whatever comes next.
        const std::vector<std::size_t> bounds = TextParts(text);
        const std::size_t parts = bounds.size() - 1;
        struct TPart {
            std::vector<Sci::Position> starts; // its lines' starts from its own start, in units
            std::ptrdiff_t units = 0;
        };
        std::vector<TPart> part(parts);
        bool failed = false;
        RunParts(parts, [&](std::size_t k) {
            try {
                const char* const p = text.data();
                const std::size_t end = bounds[k + 1];
                std::vector<Sci::Position>& out = part[k].starts;
                out.reserve((end - bounds[k]) / 32 + 16);
                std::ptrdiff_t units = 0;
                std::size_t line = bounds[k];
                bool high = false; // the line has a byte above 127
                out.push_back(0);
                for (std::size_t i = line; i < end; ++i) {
                    const auto c = static_cast<unsigned char>(p[i]);
                    high |= c >= 0x80;
                    if (c != '\n' && (c != '\r' || (i + 1 < text.size() && p[i + 1] == '\n'))) continue;
                    const std::string_view bytes(p + line, i + 1 - line);
                    units += high ? LineUnitsOf(bytes) : std::ptrdiff_t(bytes.size());
                    out.push_back(units);
                    line = i + 1;
                    high = false;
                }
                const std::string_view rest(p + line, end - line);
                units += high ? LineUnitsOf(rest) : std::ptrdiff_t(rest.size());
                // The part's last entry is the next part's first line: it is that part's 0.
                if (k + 1 < parts) out.pop_back();
                part[k].units = units;
            } catch (const std::bad_alloc&) {
                failed = true;
            }
        });
        std::vector<Sci::Position> starts;
        if (failed) return starts;
        std::size_t lines = 0;
        for (const TPart& t : part) lines += t.starts.size();
        try {
            starts.reserve(lines);
        } catch (const std::bad_alloc&) {
            return starts;
        }
        for (const TPart& t : part) {
            for (Sci::Position u : t.starts) starts.push_back(total + u);
            total += t.units;
        }
        return starts;
    }
    // Takes the line starts CountLines gave for the text the document holds now; false (the
    // index left to be built when asked) when the document has another number of lines.
    bool Adopt(const SciDoc& doc, const std::vector<Sci::Position>& starts, std::ptrdiff_t total) {
        const Sci::Line lines = doc.LinesTotal();
        if (starts.empty() || Sci::Line(starts.size()) != lines) return false;
        FStarts.DeleteAll();
        FStarts.ReAllocate(lines + 2);
        if (lines > 1) FStarts.InsertPartitions(1, starts.data() + 1, std::size_t(lines - 1));
        FStarts.InsertText(Sci::Position(lines - 1), total - FStarts.PositionFromPartition(Sci::Position(lines)));
        FValid = true;
        return true;
    }
    // The later lines' pending step moved to `line` ahead of a key there (a key far from it
    // adds its length to every line start in between).
    void SettleAt(Sci::Line line) noexcept {
        if (FValid) FStarts.InsertText(Sci::Position(line), 0);
    }
    std::ptrdiff_t LineStart(std::ptrdiff_t line) const noexcept { return FStarts.PositionFromPartition(line); }
    std::ptrdiff_t LineFrom(std::ptrdiff_t units) const noexcept { return FStarts.PartitionFromPosition(units); }

    // A change of ASCII text without line ends, with ASCII on both sides, within one line moves
    // the later lines by its length. Any other change measures its lines again, from the line
    // before it (a CR and an LF joined or split change that one too) to the line after it.
    void BeforeDelete(const SciDoc& doc, Sci::Position pos, Sci::Position len) {
        FPlainDelete = FValid && IsPlain(doc, pos, pos + len);
    }
    void Deleted(SciDoc& doc, Sci::Position pos, Sci::Position len, Sci::Line linesAdded) {
        if (!FValid) return;
        const Sci::Line line = doc.SciLineFromPosition(pos);
        if (linesAdded == 0 && FPlainDelete) {
            FStarts.InsertText(Sci::Position(line), -len);
        } else {
            for (Sci::Line k = 0; k < -linesAdded; ++k) FStarts.RemovePartition(Sci::Position(line + 1));
            Measure(doc, std::max<Sci::Line>(0, line - 1), line + 2);
        }
        Check(doc);
    }
    void Inserted(SciDoc& doc, Sci::Position pos, Sci::Position len, Sci::Line linesAdded) {
        if (!FValid) return;
        const Sci::Line line = doc.SciLineFromPosition(pos);
        if (linesAdded == 0 && IsPlain(doc, pos, pos + len)) {
            FStarts.InsertText(Sci::Position(line), len);
        } else {
            // The new lines start empty after the line before the change and are measured with it.
            const Sci::Line l0 = std::max<Sci::Line>(0, line - 1);
            const Sci::Position at = FStarts.PositionFromPartition(Sci::Position(l0 + 1));
            for (Sci::Line k = 1; k <= linesAdded; ++k) FStarts.InsertPartition(Sci::Position(l0 + k), at);
            Measure(doc, l0, l0 + linesAdded + 2);
        }
        Check(doc);
    }

private:
    Scintilla::Internal::Partitioning<Sci::Position> FStarts{256};
    bool FValid = false;
    bool FPlainDelete = false;

    // [a, b) and the bytes on either side are ASCII, and [a, b) holds no line end.
    static bool IsPlain(const SciDoc& doc, Sci::Position a, Sci::Position b) {
        if (a > 0 && static_cast<unsigned char>(doc.CharAt(a - 1)) >= 0x80) return false;
        if (static_cast<unsigned char>(doc.CharAt(b)) >= 0x80) return false;
        for (Sci::Position i = a; i < b; ++i) {
            const auto c = static_cast<unsigned char>(doc.CharAt(i));
            if (c >= 0x80 || c == '\r' || c == '\n') return false;
        }
        return true;
    }
    // The core keeps a line for every line end it sees: a count that differs means a change
    // this index does not follow, and it is built again when next asked.
    void Check(const SciDoc& doc) noexcept {
        if (FStarts.Partitions() != doc.LinesTotal()) FValid = false;
    }
    // Lines [l0, l1) measured again from the text; the lines after them move by the difference.
    void Measure(SciDoc& doc, Sci::Line l0, Sci::Line l1) {
        l1 = std::min<Sci::Line>(l1, std::min<Sci::Line>(doc.LinesTotal(), FStarts.Partitions()));
        for (Sci::Line l = l0; l < l1; ++l) {
            const Sci::Position b0 = doc.LineStart(l), b1 = doc.LineStart(l + 1);
            const std::ptrdiff_t units =
                b1 > b0 ? LineUnitsOf(std::string_view(doc.RangePointer(b0, b1 - b0), std::size_t(b1 - b0))) : 0;
            const std::ptrdiff_t now =
                FStarts.PositionFromPartition(Sci::Position(l + 1)) - FStarts.PositionFromPartition(Sci::Position(l));
            if (units != now) FStarts.InsertText(Sci::Position(l), units - now);
        }
    }
};

// The document as the UTF-16 index reads it, through the view's direct function. Under Wine
// each edit message already costs most of a microsecond, so the answers the index asks for
// again and again are kept: the document's totals and the bounds of the line read last (line
// by line readers ask three or four messages about one line). Everything kept is dropped on
// every change of the document (DropCache, from the memo's change watcher).
class TSciLines : public ITextLines {
public:
    SciFn fn = nullptr;
    sptr_t ptr = 0;
    SciDoc* doc = nullptr;        // the document shown (set by the memo's watcher)
    mutable TUnitLines unitLines; // built on the first question after the document was replaced
    sptr_t Call(unsigned m, uptr_t w = 0, sptr_t l = 0) const { return fn(ptr, m, w, l); }
    void DropCache() const noexcept {
        FTotals.valid = false;
        FLine.line = -1;
    }
    std::ptrdiff_t ByteLength() const override { return Totals().bytes; }
    int LineCount() const override { return Totals().lines; }
    std::ptrdiff_t LineStartByte(int line) const override {
        if (FLine.line >= 0 && line == FLine.line) return FLine.b0;
        if (FLine.line >= 0 && line == FLine.line + 1) return FLine.b1;
        return line >= LineCount() ? ByteLength() : Call(SCI_POSITIONFROMLINE, uptr_t(line));
    }
    std::ptrdiff_t LineStartUnit(int line) const override {
        if (FLine.line >= 0 && line == FLine.line) return FLine.u0;
        if (FLine.line >= 0 && line == FLine.line + 1) return FLine.u1;
        if (line >= LineCount()) return Totals().units;
        return Units().LineStart(line);
    }
    int LineFromByte(std::ptrdiff_t pos) const override {
        if (FLine.line >= 0 && pos >= FLine.b0 && pos < FLine.b1) return FLine.line;
        return Load(int(Call(SCI_LINEFROMPOSITION, uptr_t(pos))));
    }
    int LineFromUnit(std::ptrdiff_t units) const override {
        if (FLine.line >= 0 && units >= FLine.u0 && units < FLine.u1) return FLine.line;
        return Load(int(Units().LineFrom(units)));
    }
    // Where the line's text ends, before its line end.
    std::ptrdiff_t LineEndByte(int line) const {
        if (FLine.line < 0 || line != FLine.line) return Call(SCI_GETLINEENDPOSITION, uptr_t(line));
        if (FLine.end < 0) FLine.end = Call(SCI_GETLINEENDPOSITION, uptr_t(line));
        return FLine.end;
    }
    std::string_view Bytes(std::ptrdiff_t pos, std::ptrdiff_t len) const override {
        if (len <= 0) return {};
        return std::string_view(reinterpret_cast<const char*>(Call(SCI_GETRANGEPOINTER, uptr_t(pos), len)),
                                std::size_t(len));
    }

private:
    struct TTotals {
        bool valid = false;
        std::ptrdiff_t bytes = 0, units = 0;
        int lines = 0;
    };
    struct TLine {
        int line = -1;                 // -1: none kept
        std::ptrdiff_t b0, b1, u0, u1; // its start and the next line's, in bytes and units
        std::ptrdiff_t end = -1;       // its text's end in bytes; -1 until asked
    };
    mutable TTotals FTotals;
    mutable TLine FLine;
    const TUnitLines& Units() const {
        if (!unitLines.Valid() && doc) unitLines.Build(*doc);
        return unitLines;
    }
    const TTotals& Totals() const {
        if (!FTotals.valid) {
            FTotals.bytes = Call(SCI_GETLENGTH);
            FTotals.lines = int(Call(SCI_GETLINECOUNT));
            // The index has one entry past the last line: the end of the text (no scan of the text).
            FTotals.units = Units().LineStart(FTotals.lines);
            FTotals.valid = true;
        }
        return FTotals;
    }
    int Load(int line) const {
        const int count = LineCount();
        FLine.line = -1; // the calls below must not read the line being replaced
        const std::ptrdiff_t b0 = LineStartByte(line), b1 = LineStartByte(line + 1);
        const std::ptrdiff_t u0 = LineStartUnit(line), u1 = LineStartUnit(line + 1);
        if (line >= 0 && line < count) FLine = {line, b0, b1, u0, u1, -1};
        return line;
    }
};

// Changes wait here until the outermost message of the thread's memos returns.
struct TPending {
    HWND wnd;
    TTextChange change;
};
thread_local int gDepth = 0;
std::deque<TPending>& PendingMemoChanges() { return ThreadObject<std::deque<TPending>, struct TPendingTag>(); }

void FlushChanges() {
    while (!PendingMemoChanges().empty()) {
        const TPending p = PendingMemoChanges().front();
        PendingMemoChanges().pop_front();
        // Registered while it is sent: a target window acts only on change records handed out live.
        TPtrGrant grant(&p.change, TPtrKind::TextChange);
        if (!::IsWindow(p.wnd)) continue;
        // A memo of another module of this process (the tabbed editor's, attached to the
        // engine) shows the record on its window while it is sent: that module's grants are its
        // own.
        ::SetPropW(p.wnd, kMemoChangeProp, const_cast<TTextChange*>(&p.change));
        ::SendMessageW(p.wnd, WM_APP_TEXTCHANGED, reinterpret_cast<WPARAM>(&p.change), 0);
        if (::IsWindow(p.wnd)) ::RemovePropW(p.wnd, kMemoChangeProp);
    }
}

struct TMemo final : Scintilla::Internal::DocWatcher {
    HWND wnd = nullptr;
    WNDPROC sciProc = nullptr;
    bool richForms = false; // RichEdit forms of EM_POSFROMCHAR / EM_CHARFROMPOS
    bool incSearch = false;
    bool gutter = false;
    bool lineNumbers = true;
    bool folding = true;
    // What the gutter's widths were last measured for: the line count's digits, the zoom and
    // the style changes seen (fonts and line spacing); a paint measures again when one moved.
    struct TGutterKey {
        int digits = 0, zoom = 0;
        uint64_t looks = 0;
        bool operator==(const TGutterKey&) const = default;
    };
    TGutterKey gutterKey;
    uint64_t looks = 0;
    bool ruler = false;
    std::string rulerDrawn;    // what the ruler shows now (offset, widths, caret), to redraw on change
    HFONT rulerFont = nullptr; // the ruler's column numbers; made at its first paint, freed with the memo
    // The ruler's two figures that Scintilla measures on a surface of its own (the column width
    // and the caret's x) are kept while nothing they depend on moved: the caret, the scroll
    // offset, the zoom, the document (styles included) and paints (after a font or style change
    // Scintilla paints again, so a paint lets them be measured anew).
    struct TRulerKey {
        sptr_t caret = -1;
        int xOffset = 0, zoom = 0;
        uint64_t changes = 0, paints = 0;
        bool operator==(const TRulerKey&) const = default;
    };
    TRulerKey rulerKey;
    bool rulerMeasured = false;
    int rulerCharWidth = 1, rulerCaretX = 0;
    uint64_t changes = 0, paints = 0;
    // Sync edit: on, keeping the gutter's marks, the selection mark's line, the changes seen.
    // Indicators and marks change the document too, but only a change of its text (textChanges)
    // has the words found again: two views of one document would otherwise answer each other.
    bool syncEdit = false, syncMarks = false;
    bool trimLoneQuotes = false; // a double click leaves out a quote on one side only
    unsigned behaviour = 0;      // the kMb... bits
    HWND tip = nullptr;          // the hint over the gutter's marks and the right margin; made on first need
    std::wstring tipText;        // what it shows now (empty: hidden)
    bool cursorHidden = false;   // kMbHideCursorOnType: hidden since the last key, until the mouse moves
    // kMbPersistentBlocks: the block kept beside the caret (an additional selection) while it shows.
    bool blockKept = false;
    // kMbKeepSelMode: the selection mode last chosen by the column or line selection command.
    int chosenSelMode = SC_SEL_STREAM;
    // kMbWrapAtMargin: what the right-hand blank of the text area was last worked out from.
    struct TWrapKey {
        bool on = false;
        int width = 0, left = 0, column = 0, zoom = 0;
        uint64_t looks = 0;
        bool operator==(const TWrapKey&) const = default;
    };
    TWrapKey wrapKey;
    // The line numbering style (WM_QV_NUMBERING) and the lines whose numbers were last written.
    int numbering = 0;
    struct TNumberKey {
        int first = -1, last = -1, caret = -1, lines = -1;
        bool operator==(const TNumberKey&) const = default;
    };
    TNumberKey numberKey;
    // Links: the addresses of the lines in view marked (UrlFinder); the lines and text they
    // were marked for, so that a paint marks again only after a change.
    bool urls = false;
    sptr_t urlFrom = -1, urlTo = -1;
    uint64_t urlChanges = 0;
    // Clicks in a row at one place within the system's double-click time, judged on the same
    // message times the control judges them on (the second selects a word).
    int clicks = 0;
    LONG clickTime = 0;
    POINT clickAt{};
    int syncSelLine = -1;
    std::vector<int> syncRangeLines; // the lines the range marks are on
    uint64_t syncSeen = 0, textChanges = 0;
    bool wholeSet = false; // WM_SETTEXT in progress: one record for it
    SciDoc* doc = nullptr;
    std::unique_ptr<IMemoStyler> styler;
    TSciLines lines;
    std::ptrdiff_t delUnitsPos = 0, delUnits = 0;
    // The walk of the core's gaps to the caret: the caret last looked at, and a walk on its way
    // (a posted message or the timer).
    sptr_t gapCaret = -1;
    bool gapWalkDue = false;

    sptr_t Sci(unsigned m, uptr_t w = 0, sptr_t l = 0) const { return lines.Call(m, w, l); }

    void Watch() {
        Unwatch();
        lines.DropCache();
        doc = reinterpret_cast<SciDoc*>(Sci(SCI_GETDOCPOINTER));
        if (doc) doc->AddWatcher(this, nullptr);
        lines.doc = doc;
        lines.unitLines.Invalidate();
    }
    void Unwatch() {
        if (!doc) return;
        doc->RemoveWatcher(this, nullptr);
        doc = nullptr;
        lines.doc = nullptr;
        lines.unitLines.Invalidate();
    }
    void Queue(TTextChange c) {
        PendingMemoChanges().push_back({wnd, c});
        if (gDepth == 0) ::PostMessageW(wnd, WM_NULL, 0, 0); // a change from outside a message (drag and drop)
    }

    ~TMemo() override {
        if (rulerFont) ::DeleteObject(rulerFont);
        if (tip) ::DestroyWindow(tip);
    }

    void NotifyModifyAttempt(SciDoc*, void*) override {}
    void NotifySavePoint(SciDoc*, void*, bool) override {}
    void NotifyModified(SciDoc*, Scintilla::Internal::DocModification mh, void*) override {
        using Scintilla::ModificationFlags;
        lines.DropCache(); // before and after every change alike
        ++changes;
        const auto has = [&](ModificationFlags f) { return (int(mh.modificationType) & int(f)) != 0; };
        if (has(ModificationFlags::InsertText) || has(ModificationFlags::DeleteText)) ++textChanges;
        if (wholeSet) {
            lines.unitLines.Invalidate();
            return;
        }
        // The unit index first: the change records below are counted with it.
        if (doc && has(ModificationFlags::BeforeDelete)) lines.unitLines.BeforeDelete(*doc, mh.position, mh.length);
        if (doc && has(ModificationFlags::DeleteText))
            lines.unitLines.Deleted(*doc, mh.position, mh.length, mh.linesAdded);
        if (doc && has(ModificationFlags::InsertText))
            lines.unitLines.Inserted(*doc, mh.position, mh.length, mh.linesAdded);
        if (has(ModificationFlags::BeforeDelete)) {
            delUnitsPos = synedit::UnitsFromByte(lines, mh.position);
            delUnits = std::ptrdiff_t(Utf8Utf16Len(lines.Bytes(mh.position, mh.length)));
        } else if (has(ModificationFlags::DeleteText)) {
            Queue({int(delUnitsPos), -int(delUnits), int(mh.linesAdded)});
        } else if (has(ModificationFlags::InsertText)) {
            const std::string_view text(mh.text ? mh.text : "", std::size_t(mh.text ? mh.length : 0));
            Queue({int(synedit::UnitsFromByte(lines, mh.position)), int(Utf8Utf16Len(text)), int(mh.linesAdded)});
        }
    }
    void NotifyDeleted(SciDoc*, void*) noexcept override {
        doc = nullptr;
        lines.doc = nullptr;
        lines.unitLines.Invalidate();
        lines.DropCache();
    }
    void NotifyStyleNeeded(SciDoc*, void*, Sci::Position) override {}
    void NotifyErrorOccurred(SciDoc*, void*, Scintilla::Status) override {}
};

// The core's buffers for a text of `bytes`, with room to type in: once their gap is used up, an
// insertion copies the whole text and its styles into new memory (half a second for 100 MB
// under Wine, on the second key typed into a file just opened). A 128th more is hours of
// typing in a large file and costs little memory; a small text grows cheaply as it goes.
uptr_t BufferFor(std::size_t bytes) noexcept { return uptr_t(bytes + 1 + bytes / 128); }

int gStateOffset = 0;       // where our pointer sits in the window's extra bytes
WNDPROC gSciProc = nullptr; // Scintilla's own window procedure (our build)

TMemo* MemoOf(HWND wnd) { return reinterpret_cast<TMemo*>(::GetWindowLongPtrW(wnd, gStateOffset)); }

std::u16string RangeText(const TMemo& m, std::ptrdiff_t u0, std::ptrdiff_t u1) {
    const std::ptrdiff_t b0 = synedit::ByteFromUnits(m.lines, u0), b1 = synedit::ByteFromUnits(m.lines, u1);
    return Utf8ToUtf16(m.lines.Bytes(b0, b1 - b0));
}

std::wstring MemoText(const TMemo& m) {
    const std::u16string all = Utf8ToUtf16(m.lines.Bytes(0, m.lines.ByteLength()));
    return std::wstring(all.begin(), all.end());
}

std::string Utf8Of(const wchar_t* w) {
    if (!w) return {};
    return EncodeUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(w)));
}

// The text of units [u0, u1) into out, at most `room` units of it (never half a pair); returns
// the count. A range whose start falls inside a pair starts at the pair, so it may hold more
// units than u1 - u0: room keeps it inside the caller's buffer.
int CopyRange(const TMemo& m, std::ptrdiff_t u0, std::ptrdiff_t u1, wchar_t* out, std::size_t room) {
    const std::ptrdiff_t b0 = synedit::ByteFromUnits(m.lines, u0), b1 = synedit::ByteFromUnits(m.lines, u1);
    // Only the bytes that can fill the buffer are read: no unit takes more than three bytes and
    // no character more than four, so a caller asking a 100 MB text for its first 256 units (as
    // the system does for a window's caption) converts a few hundred bytes, not the text.
    const std::ptrdiff_t most = std::ptrdiff_t(std::min<std::size_t>(room, std::size_t(PTRDIFF_MAX / 4))) * 3 + 3;
    const std::string_view bytes = m.lines.Bytes(b0, std::min(b1 - b0, most));
    auto* const to = reinterpret_cast<char16_t*>(out);
    // Straight into the caller's buffer when even one unit a byte fits (the common case).
    if (bytes.size() <= room) return int(Utf8ToUtf16(bytes, to));
    return int(Utf8ToUtf16(bytes.substr(0, std::size_t(synedit::ByteOfUnits(bytes, std::ptrdiff_t(room)))), to));
}

struct TSel {
    std::ptrdiff_t start, end; // ordered, in units
};
TSel Selection(const TMemo& m) {
    return {synedit::UnitsFromByte(m.lines, m.Sci(SCI_GETSELECTIONSTART)),
            synedit::UnitsFromByte(m.lines, m.Sci(SCI_GETSELECTIONEND))};
}
std::ptrdiff_t CaretUnits(const TMemo& m) { return synedit::UnitsFromByte(m.lines, m.Sci(SCI_GETCURRENTPOS)); }

void SetSelUnits(TMemo& m, std::ptrdiff_t anchor, std::ptrdiff_t caret) {
    const std::ptrdiff_t total = synedit::TotalUnits(m.lines);
    anchor = std::clamp<std::ptrdiff_t>(anchor, 0, total);
    caret = std::clamp<std::ptrdiff_t>(caret, 0, total);
    m.Sci(SCI_SETSEL, uptr_t(synedit::ByteFromUnits(m.lines, anchor)), synedit::ByteFromUnits(m.lines, caret));
}

// Characters of a line without its line end, in units.
std::ptrdiff_t LineUnits(const TMemo& m, int line) {
    return synedit::UnitsFromByte(m.lines, m.lines.LineEndByte(line)) - m.lines.LineStartUnit(line);
}

POINT PointOfUnits(const TMemo& m, std::ptrdiff_t units) {
    const std::ptrdiff_t b = synedit::ByteFromUnits(m.lines, units);
    return {LONG(m.Sci(SCI_POINTXFROMPOSITION, 0, b)), LONG(m.Sci(SCI_POINTYFROMPOSITION, 0, b))};
}

std::ptrdiff_t UnitsAtPoint(const TMemo& m, int x, int y) {
    return synedit::UnitsFromByte(m.lines, m.Sci(SCI_POSITIONFROMPOINT, uptr_t(x), y));
}

// The EDIT and RichEdit messages, in units; std::nullopt for what Scintilla answers itself.
std::optional<LRESULT> EditMessage(TMemo& m, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_QV_MEMOPROBE:
            return 1;
        case WM_QV_RULERHEIGHT:
            return m.ruler ? kMemoRulerHeight : 0;
        case WM_QV_INCSEARCH:
            return m.incSearch ? 1 : 0;
        case WM_APP_TEXTCHANGED:
            return 0;
        case WM_GETTEXTLENGTH:
            return LRESULT(synedit::TotalUnits(m.lines));
        case WM_GETTEXT: {
            if (wp == 0 || lp == 0) return 0;
            auto* out = reinterpret_cast<wchar_t*>(lp);
            const int n = CopyRange(m, 0, synedit::TotalUnits(m.lines), out, std::size_t(wp) - 1);
            out[n] = 0;
            return n;
        }
        case WM_SETTEXT: {
            const std::ptrdiff_t oldUnits = synedit::TotalUnits(m.lines);
            const int oldLines = m.lines.LineCount();
            const std::string text = Utf8Of(reinterpret_cast<const wchar_t*>(lp));
            m.wholeSet = true;
            m.Sci(SCI_SETTEXT, 0, reinterpret_cast<sptr_t>(text.c_str()));
            m.wholeSet = false;
            m.Sci(SCI_EMPTYUNDOBUFFER);
            m.Queue({-1, int(synedit::TotalUnits(m.lines) - oldUnits), m.lines.LineCount() - oldLines});
            return TRUE;
        }
        case WM_QV_SETUTF8: {
            const auto* text = reinterpret_cast<const std::string_view*>(lp);
            if (!text) {
                if (m.Sci(SCI_GETLENGTH) != 0 || !wp) return 0;
                m.Sci(SCI_ALLOCATE, BufferFor(wp));
                return TRUE;
            }
            const std::ptrdiff_t oldUnits = synedit::TotalUnits(m.lines);
            const int oldLines = m.lines.LineCount();
            const sptr_t undo = m.Sci(SCI_GETUNDOCOLLECTION);
            m.wholeSet = true;
            m.Sci(SCI_SETUNDOCOLLECTION, 0);
            m.Sci(SCI_CLEARALL);
            m.Sci(SCI_ALLOCATE, BufferFor(text->size()));
            // A large text's UTF-16 line starts are counted beside, while the core takes it in.
            std::vector<Sci::Position> starts;
            std::ptrdiff_t units = 0;
            const auto append = [&] {
                m.Sci(SCI_APPENDTEXT, uptr_t(text->size()), reinterpret_cast<sptr_t>(text->data()));
            };
            if (text->size() >= kCountBesideBytes)
                RunBeside([&] { starts = TUnitLines::CountLines(*text, units); }, append);
            else
                append();
            m.Sci(SCI_SETUNDOCOLLECTION, uptr_t(undo));
            m.Sci(SCI_EMPTYUNDOBUFFER);
            m.wholeSet = false;
            m.lines.DropCache();
            if (m.lines.doc) m.lines.unitLines.Adopt(*m.lines.doc, starts, units);
            m.Queue({-1, int(synedit::TotalUnits(m.lines) - oldUnits), m.lines.LineCount() - oldLines});
            return TRUE;
        }
        case WM_QV_STYLERIDLE:
            if (m.styler) m.styler->Idle();
            return 0;
        case EM_GETSEL: {
            const TSel s = Selection(m);
            if (wp) *reinterpret_cast<DWORD*>(wp) = DWORD(s.start);
            if (lp) *reinterpret_cast<DWORD*>(lp) = DWORD(s.end);
            return LRESULT(DWORD((s.start & 0xFFFF) | ((s.end & 0xFFFF) << 16)));
        }
        case EM_SETSEL: {
            const std::ptrdiff_t total = synedit::TotalUnits(m.lines);
            if (int(wp) == -1) { // keep the caret, drop the selection
                const std::ptrdiff_t c = CaretUnits(m);
                SetSelUnits(m, c, c);
                return 0;
            }
            const auto clampU = [&](WPARAM v) {
                return std::ptrdiff_t(std::min<std::size_t>(DWORD(v), std::size_t(total)));
            };
            SetSelUnits(m, clampU(wp), clampU(WPARAM(lp)));
            return 0;
        }
        case EM_EXGETSEL: {
            const TSel s = Selection(m);
            if (auto* r = reinterpret_cast<CHARRANGE*>(lp)) {
                r->cpMin = LONG(s.start);
                r->cpMax = LONG(s.end);
            }
            return 0;
        }
        case EM_EXSETSEL: {
            const auto* r = reinterpret_cast<const CHARRANGE*>(lp);
            if (!r) return 0;
            const std::ptrdiff_t total = synedit::TotalUnits(m.lines);
            std::ptrdiff_t a = r->cpMin, b = r->cpMax;
            if (a == 0 && b == -1)
                b = total;
            else if (a < 0) {
                const std::ptrdiff_t c = CaretUnits(m);
                a = b = c;
            }
            if (b < 0) b = total;
            SetSelUnits(m, a, b);
            return LRESULT(Selection(m).end);
        }
        case EM_GETLINECOUNT:
            return m.lines.LineCount();
        case EM_LINEINDEX: {
            int line = int(wp);
            if (line == -1) line = m.lines.LineFromUnit(CaretUnits(m));
            if (line < 0 || line >= m.lines.LineCount()) return -1;
            return LRESULT(m.lines.LineStartUnit(line));
        }
        case EM_LINEFROMCHAR:
        case EM_EXLINEFROMCHAR: {
            const std::ptrdiff_t u = (msg == EM_LINEFROMCHAR && int(wp) == -1)
                                         ? Selection(m).start
                                         : std::ptrdiff_t(msg == EM_LINEFROMCHAR ? int(wp) : lp);
            return m.lines.LineFromUnit(std::clamp<std::ptrdiff_t>(u, 0, synedit::TotalUnits(m.lines)));
        }
        case EM_LINELENGTH: {
            if (int(wp) == -1) {
                // The unselected characters of the lines the selection touches, counted from the
                // anchor's line start and to the caret's line end, as the edit control counts them.
                const std::ptrdiff_t anchor = synedit::UnitsFromByte(m.lines, m.Sci(SCI_GETANCHOR));
                const std::ptrdiff_t caret = CaretUnits(m);
                const int la = m.lines.LineFromUnit(anchor), lc = m.lines.LineFromUnit(caret);
                return LRESULT(anchor - m.lines.LineStartUnit(la) + m.lines.LineStartUnit(lc) + LineUnits(m, lc) -
                               caret);
            }
            const std::ptrdiff_t u = std::clamp<std::ptrdiff_t>(std::ptrdiff_t(wp), 0, synedit::TotalUnits(m.lines));
            return LRESULT(LineUnits(m, m.lines.LineFromUnit(u)));
        }
        case EM_GETLINE: {
            const int line = int(wp);
            auto* out = reinterpret_cast<wchar_t*>(lp);
            if (!out || line < 0 || line >= m.lines.LineCount()) return 0;
            const std::size_t room = *reinterpret_cast<const WORD*>(out);
            const std::ptrdiff_t u0 = m.lines.LineStartUnit(line);
            return CopyRange(m, u0, u0 + LineUnits(m, line), out, room);
        }
        case EM_GETTEXTRANGE: {
            auto* r = reinterpret_cast<TEXTRANGEW*>(lp);
            if (!r || !r->lpstrText) return 0;
            const std::ptrdiff_t total = synedit::TotalUnits(m.lines);
            const std::ptrdiff_t a = std::clamp<std::ptrdiff_t>(r->chrg.cpMin, 0, total);
            const std::ptrdiff_t b = r->chrg.cpMax < 0 ? total : std::clamp<std::ptrdiff_t>(r->chrg.cpMax, a, total);
            // The caller's buffer holds b - a units and the NUL.
            const int n = CopyRange(m, a, b, r->lpstrText, std::size_t(b - a));
            r->lpstrText[n] = 0;
            return n;
        }
        case EM_GETSELTEXT: {
            auto* out = reinterpret_cast<wchar_t*>(lp);
            if (!out) return 0;
            const TSel s = Selection(m);
            const std::u16string t = RangeText(m, s.start, s.end);
            std::memcpy(out, t.data(), t.size() * sizeof(wchar_t));
            out[t.size()] = 0;
            return LRESULT(t.size());
        }
        case EM_REPLACESEL: {
            const std::string text = Utf8Of(reinterpret_cast<const wchar_t*>(lp));
            m.Sci(SCI_REPLACESEL, 0, reinterpret_cast<sptr_t>(text.c_str()));
            return 0;
        }
        case EM_POSFROMCHAR: {
            const std::ptrdiff_t total = synedit::TotalUnits(m.lines);
            if (wp >= 0x10000) { // RichEdit form: wParam points to the point, lParam is the offset
                if (!m.richForms || lp < 0 || lp > total) return -1;
                *reinterpret_cast<POINTL*>(wp) = {PointOfUnits(m, lp).x, PointOfUnits(m, lp).y};
                return 0;
            }
            if (std::ptrdiff_t(wp) >= total) return -1; // as an edit control: no cell past the text
            const POINT p = PointOfUnits(m, std::ptrdiff_t(wp));
            return LRESULT(DWORD((p.x & 0xFFFF) | ((p.y & 0xFFFF) << 16)));
        }
        case EM_CHARFROMPOS: {
            if (m.richForms) {
                const auto* p = reinterpret_cast<const POINTL*>(lp);
                return p ? LRESULT(UnitsAtPoint(m, p->x, p->y)) : -1;
            }
            const std::ptrdiff_t u = UnitsAtPoint(m, short(LOWORD(lp)), short(HIWORD(lp)));
            const int line = m.lines.LineFromUnit(u);
            return LRESULT(DWORD((u & 0xFFFF) | ((line & 0xFFFF) << 16)));
        }
        case EM_FINDTEXT:
        case EM_FINDTEXTEX:
        case EM_FINDTEXTW:
        case EM_FINDTEXTEXW: {
            // The RichEdit search in units, through the memo's own search. The four structures share
            // one layout: the range, the text (ANSI in the code page for the A forms), and for the
            // EX forms the range found.
            auto* ft = reinterpret_cast<FINDTEXTEXW*>(lp);
            if (!ft || !ft->lpstrText) return -1;
            const bool ansi = msg == EM_FINDTEXT || msg == EM_FINDTEXTEX;
            TSearchOptions o;
            o.text = ansi ? AnsiDecode(reinterpret_cast<const char*>(ft->lpstrText)) : std::wstring(ft->lpstrText);
            o.matchCase = (wp & FR_MATCHCASE) != 0;
            o.wholeWord = (wp & FR_WHOLEWORD) != 0;
            o.backward = (wp & FR_DOWN) == 0;
            const std::wstring all = MemoText(m);
            const std::ptrdiff_t total = std::ptrdiff_t(all.size());
            // Downwards from cpMin to cpMax (-1: the text's end; a cpMax before cpMin holds nothing),
            // upwards from cpMin back to cpMax (-1 or a cpMax after cpMin: the text's start).
            const std::ptrdiff_t from = std::clamp<std::ptrdiff_t>(ft->chrg.cpMin, 0, total);
            std::ptrdiff_t to =
                ft->chrg.cpMax < 0 ? (o.backward ? 0 : total) : std::clamp<std::ptrdiff_t>(ft->chrg.cpMax, 0, total);
            if (o.backward && to > from) to = 0;
            if (to < from && !o.backward) return -1;
            TSearchMatch found;
            if (!FindTextIn(all, std::size_t(std::min(from, to)), std::size_t(std::max(from, to)), o, found)) return -1;
            if (msg == EM_FINDTEXTEX || msg == EM_FINDTEXTEXW)
                ft->chrgText = {LONG(found.pos), LONG(found.pos + found.len)};
            return LRESULT(found.pos);
        }
        case EM_UNDO:
            m.Sci(SCI_UNDO);
            return TRUE;
        case EM_GETTEXTMODE:
            return 0; // not a rich edit control: plain EDIT line reading applies
        default:
            return std::nullopt;
    }
}

// The edit messages that only read: nothing the ruler shows (scroll offset, widths, caret) can
// have moved, so it is not looked at again after them (readers send one or more a line).
bool OnlyReads(UINT msg) {
    switch (msg) {
        case WM_QV_MEMOPROBE:
        case WM_QV_RULERHEIGHT:
        case WM_QV_INCSEARCH:
        case WM_GETTEXTLENGTH:
        case WM_GETTEXT:
        case EM_GETSEL:
        case EM_EXGETSEL:
        case EM_GETLINECOUNT:
        case EM_LINEINDEX:
        case EM_LINEFROMCHAR:
        case EM_EXLINEFROMCHAR:
        case EM_LINELENGTH:
        case EM_GETLINE:
        case EM_GETTEXTRANGE:
        case EM_GETSELTEXT:
        case EM_POSFROMCHAR:
        case EM_CHARFROMPOS:
        case EM_FINDTEXT:
        case EM_FINDTEXTEX:
        case EM_FINDTEXTW:
        case EM_FINDTEXTEXW:
        case EM_GETTEXTMODE:
            return true;
        default:
            return false;
    }
}

constexpr int kNumberMargin = 0, kBookmarkMargin = 1, kFoldMargin = 2;

void SetUpMargins(TMemo& m) {
    m.Sci(SCI_SETMARGINTYPEN, kNumberMargin, SC_MARGIN_NUMBER);
    m.Sci(SCI_SETMARGINTYPEN, kBookmarkMargin, SC_MARGIN_SYMBOL);
    m.Sci(SCI_SETMARGINMASKN, kBookmarkMargin,
          sptr_t((((1u << (kUnnumberedBookmark + 1)) - 1) & ~((1u << kBookmarkMarker) - 1)) | (1u << kSyncRangeMarker) |
                 (1u << kSyncSelectMarker)));
    m.Sci(SCI_SETMARGINTYPEN, kFoldMargin, SC_MARGIN_SYMBOL);
    m.Sci(SCI_SETMARGINMASKN, kFoldMargin, sptr_t(SC_MASK_FOLDERS));
    m.Sci(SCI_SETMARGINSENSITIVEN, kFoldMargin, 1);
    m.Sci(SCI_SETAUTOMATICFOLD, SC_AUTOMATICFOLD_SHOW | SC_AUTOMATICFOLD_CLICK | SC_AUTOMATICFOLD_CHANGE);
    // The fold column in one light grey, not Scintilla's checkered default.
    m.Sci(SCI_SETFOLDMARGINCOLOUR, 1, RGB(245, 245, 245));
    m.Sci(SCI_SETFOLDMARGINHICOLOUR, 1, RGB(245, 245, 245));
    const struct {
        int marker, symbol;
    } folds[] = {
        {SC_MARKNUM_FOLDEROPEN, SC_MARK_BOXMINUS},
        {SC_MARKNUM_FOLDER, SC_MARK_BOXPLUS},
        {SC_MARKNUM_FOLDERSUB, SC_MARK_VLINE},
        {SC_MARKNUM_FOLDERTAIL, SC_MARK_LCORNER},
        {SC_MARKNUM_FOLDEREND, SC_MARK_BOXPLUSCONNECTED},
        {SC_MARKNUM_FOLDEROPENMID, SC_MARK_BOXMINUSCONNECTED},
        {SC_MARKNUM_FOLDERMIDTAIL, SC_MARK_TCORNER},
    };
    for (const auto& f : folds) {
        m.Sci(SCI_MARKERDEFINE, uptr_t(f.marker), f.symbol);
        m.Sci(SCI_MARKERSETFORE, uptr_t(f.marker), RGB(255, 255, 255));
        m.Sci(SCI_MARKERSETBACK, uptr_t(f.marker), RGB(128, 128, 128));
    }
    for (int n = 0; n < 10; ++n) {
        m.Sci(SCI_MARKERDEFINE, uptr_t(kBookmarkMarker + n), SC_MARK_CHARACTER + '0' + n);
        m.Sci(SCI_MARKERSETFORE, uptr_t(kBookmarkMarker + n), RGB(0, 0, 160));
        m.Sci(SCI_MARKERSETBACK, uptr_t(kBookmarkMarker + n), RGB(255, 255, 255));
    }
    m.Sci(SCI_MARKERDEFINE, kUnnumberedBookmark, SC_MARK_BOOKMARK);
    m.Sci(SCI_MARKERSETBACK, kUnnumberedBookmark, RGB(40, 90, 200));
    m.Sci(SCI_MARKERSETFORE, kUnnumberedBookmark, RGB(40, 90, 200));
    m.Sci(SCI_MARKERDEFINE, kStackMarker, SC_MARK_EMPTY);
    // Sync edit: a green arrow offers the selection as a range, a blue box ends a range.
    m.Sci(SCI_MARKERDEFINE, kSyncSelectMarker, SC_MARK_SHORTARROW);
    m.Sci(SCI_MARKERSETBACK, kSyncSelectMarker, RGB(40, 160, 60));
    m.Sci(SCI_MARKERSETFORE, kSyncSelectMarker, RGB(20, 100, 30));
    m.Sci(SCI_MARKERDEFINE, kSyncRangeMarker, SC_MARK_ROUNDRECT);
    m.Sci(SCI_MARKERSETBACK, kSyncRangeMarker, RGB(90, 140, 230));
    m.Sci(SCI_MARKERSETFORE, kSyncRangeMarker, RGB(30, 60, 160));
    for (int margin : {kNumberMargin, kBookmarkMargin, kFoldMargin}) m.Sci(SCI_SETMARGINWIDTHN, uptr_t(margin), 0);
}

TMemo::TGutterKey GutterKey(const TMemo& m) {
    int digits = 2;
    for (sptr_t n = m.Sci(SCI_GETLINECOUNT); n >= 100; n /= 10) ++digits;
    return {digits, int(m.Sci(SCI_GETZOOM)), m.looks};
}

// The gutter's columns, as wide as what they show in the fonts (and zoom) in use: the line
// numbers as wide as the line count's digits (two at least) and half a digit more, which
// Scintilla's right alignment leaves about evenly on both sides; the bookmark column one digit
// of the numbers' font and its edges (the numbered marks are such digits), at least half a line
// high; the fold column a line high less its margins, and only while folding is on.
void LayOutGutter(TMemo& m) {
    m.gutterKey = GutterKey(m);
    const auto width = [&](const char* s) {
        return int(m.Sci(SCI_TEXTWIDTH, STYLE_LINENUMBER, reinterpret_cast<sptr_t>(s)));
    };
    const int digit = std::max(1, width("9")), lineH = int(m.Sci(SCI_TEXTHEIGHT, 0));
    const std::string nines(std::size_t(m.gutterKey.digits), '9');
    const int numbers = width(nines.c_str()) + digit;
    const int bookmarks = std::max(digit + 4, lineH / 2 + 2);
    const int folds = std::max(10, lineH - 3);
    const auto set = [&](int margin, int w) {
        if (m.Sci(SCI_GETMARGINWIDTHN, uptr_t(margin)) != w) m.Sci(SCI_SETMARGINWIDTHN, uptr_t(margin), w);
    };
    set(kNumberMargin, m.gutter && m.lineNumbers ? numbers : 0);
    set(kBookmarkMargin, m.gutter ? bookmarks : 0);
    set(kFoldMargin, m.gutter && m.folding ? folds : 0);
}

// Messages after which the gutter's fonts or line height may have changed.
bool ChangesLooks(UINT msg) {
    switch (msg) {
        case SCI_STYLESETFONT:
        case SCI_STYLESETSIZE:
        case SCI_STYLESETSIZEFRACTIONAL:
        case SCI_STYLESETBOLD:
        case SCI_STYLESETWEIGHT:
        case SCI_STYLECLEARALL:
        case SCI_STYLERESETDEFAULT:
        case SCI_SETEXTRAASCENT:
        case SCI_SETEXTRADESCENT:
        case SCI_SETFONTQUALITY:
        case SCI_SETTECHNOLOGY:
        case WM_SETFONT:
            return true;
        default:
            return false;
    }
}

// The ruler: a tick per column, a longer one every five, the column number every ten, from
// the first text column in view; the caret's column is marked with a small triangle.
void PaintRuler(TMemo& m) {
    RECT wr, cr;
    if (!::GetWindowRect(m.wnd, &wr) || !::GetClientRect(m.wnd, &cr)) return;
    POINT origin{0, 0};
    ::ClientToScreen(m.wnd, &origin);
    const int left = origin.x - wr.left, top = origin.y - wr.top - kMemoRulerHeight;
    const int width = cr.right;
    int textLeft = int(m.Sci(SCI_GETMARGINLEFT));
    for (int margin = 0; margin < 5; ++margin) textLeft += int(m.Sci(SCI_GETMARGINWIDTHN, uptr_t(margin)));
    const int xOffset = int(m.Sci(SCI_GETXOFFSET));
    const TMemo::TRulerKey key{m.Sci(SCI_GETCURRENTPOS), xOffset, int(m.Sci(SCI_GETZOOM)), m.changes, m.paints};
    if (!m.rulerMeasured || !(key == m.rulerKey)) {
        // Columns as Scintilla counts them for the right margin: widths of a blank of the default style.
        m.rulerCharWidth = std::max<int>(1, int(m.Sci(SCI_TEXTWIDTH, STYLE_DEFAULT, reinterpret_cast<sptr_t>(" "))));
        m.rulerCaretX = int(m.Sci(SCI_POINTXFROMPOSITION, 0, key.caret));
        m.rulerKey = key;
        m.rulerMeasured = true;
    }
    const int charWidth = m.rulerCharWidth, caretX = m.rulerCaretX;
    const std::string state = std::to_string(left) + "," + std::to_string(top) + "," + std::to_string(width) + "," +
                              std::to_string(textLeft) + "," + std::to_string(xOffset) + "," +
                              std::to_string(charWidth) + "," + std::to_string(caretX);
    if (state == m.rulerDrawn) return;
    m.rulerDrawn = state;
    HDC wdc = ::GetWindowDC(m.wnd);
    if (!wdc) return;
    HDC dc = ::CreateCompatibleDC(wdc);
    HBITMAP bmp = ::CreateCompatibleBitmap(wdc, std::max(width, 1), kMemoRulerHeight);
    HGDIOBJ oldBmp = ::SelectObject(dc, bmp);
    RECT band{0, 0, width, kMemoRulerHeight};
    ::FillRect(dc, &band, ::GetSysColorBrush(COLOR_BTNFACE));
    HPEN dark = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
    HPEN ink = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNTEXT));
    HGDIOBJ oldPen = ::SelectObject(dc, dark);
    ::MoveToEx(dc, 0, kMemoRulerHeight - 1, nullptr);
    ::LineTo(dc, width, kMemoRulerHeight - 1);
    ::SelectObject(dc, ink);
    if (!m.rulerFont)
        m.rulerFont = ::CreateFontW(-9, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
    HGDIOBJ oldFont = m.rulerFont ? ::SelectObject(dc, m.rulerFont) : nullptr;
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
    const int firstCol = std::max(0, xOffset / charWidth);
    for (int col = firstCol;; ++col) {
        const int x = textLeft - xOffset + col * charWidth;
        if (x > width) break;
        if (x < textLeft) continue;
        const int h = col % 10 == 0 ? 7 : col % 5 == 0 ? 5 : 2;
        ::MoveToEx(dc, x, kMemoRulerHeight - 1 - h, nullptr);
        ::LineTo(dc, x, kMemoRulerHeight - 1);
        if (col % 10 == 0 && col > 0) {
            const std::wstring n = std::to_wstring(col);
            ::TextOutW(dc, x + 2, 1, n.c_str(), int(n.size()));
        }
    }
    if (caretX >= textLeft && caretX <= width) {
        const POINT tri[] = {
            {caretX - 4, kMemoRulerHeight - 6}, {caretX + 4, kMemoRulerHeight - 6}, {caretX, kMemoRulerHeight - 2}};
        HBRUSH red = ::CreateSolidBrush(RGB(200, 0, 0));
        HGDIOBJ oldBrush = ::SelectObject(dc, red);
        ::SelectObject(dc, ::GetStockObject(NULL_PEN));
        ::Polygon(dc, tri, 3);
        ::SelectObject(dc, oldBrush);
        ::DeleteObject(red);
    }
    // Nothing of the band is drawn over the gutter: it stays plain there.
    ::BitBlt(wdc, left, top, width, kMemoRulerHeight, dc, 0, 0, SRCCOPY);
    if (oldFont) ::SelectObject(dc, oldFont);
    ::SelectObject(dc, oldPen);
    ::DeleteObject(dark);
    ::DeleteObject(ink);
    ::SelectObject(dc, oldBmp);
    ::DeleteObject(bmp);
    ::DeleteDC(dc);
    ::ReleaseDC(m.wnd, wdc);
}

// ---- Sync edit ------------------------------------------------------------------------------
// The ranges and their words are indicators of the document, so they move with the text and a
// split view sees them too; each range has a value of its own, each word group in a range the
// group's number.

struct TSyncRange {
    sptr_t start, end;
    int value;
};

std::vector<TSyncRange> SyncRanges(const TMemo& m) {
    std::vector<TSyncRange> out;
    const sptr_t len = m.Sci(SCI_GETLENGTH);
    for (sptr_t pos = 0; pos < len;) {
        const int v = int(m.Sci(SCI_INDICATORVALUEAT, kSyncRangeIndicator, pos));
        const sptr_t end = m.Sci(SCI_INDICATOREND, kSyncRangeIndicator, pos);
        if (v) out.push_back({m.Sci(SCI_INDICATORSTART, kSyncRangeIndicator, pos), end, v});
        if (end <= pos) break;
        pos = end;
    }
    return out;
}

void FillIndicator(TMemo& m, int indicator, int value, sptr_t start, sptr_t len) {
    m.Sci(SCI_SETINDICATORCURRENT, uptr_t(indicator));
    if (value) {
        m.Sci(SCI_SETINDICATORVALUE, uptr_t(value));
        m.Sci(SCI_INDICATORFILLRANGE, uptr_t(start), len);
    } else {
        m.Sci(SCI_INDICATORCLEARRANGE, uptr_t(start), len);
    }
}

// The range's word groups found again from its text.
void ScanSyncRange(TMemo& m, const TSyncRange& r) {
    FillIndicator(m, kSyncWordIndicator, 0, r.start, r.end - r.start);
    const std::string text(m.lines.Bytes(r.start, r.end - r.start));
    int group = 1;
    for (const auto& g : SyncEditGroups(text, r.start)) {
        for (const TSyncSpan& w : g) FillIndicator(m, kSyncWordIndicator, group, w.start, w.length);
        ++group;
    }
}

// The line a range or selection ending at pos is marked on: an empty last line counts as the
// line before it.
int SyncMarkLine(const TMemo& m, sptr_t pos) {
    int line = int(m.Sci(SCI_LINEFROMPOSITION, uptr_t(pos)));
    if (line > 0 && line == int(m.Sci(SCI_GETLINECOUNT)) - 1 && pos == m.Sci(SCI_GETLENGTH) &&
        m.Sci(SCI_POSITIONFROMLINE, uptr_t(line)) == pos)
        --line;
    return line;
}

const TSyncRange* SyncRangeAt(const std::vector<TSyncRange>& ranges, sptr_t pos) {
    for (const TSyncRange& r : ranges)
        if (pos >= r.start && pos <= r.end) return &r;
    return nullptr;
}

void ClearSyncRange(TMemo& m, const TSyncRange& r) {
    FillIndicator(m, kSyncWordIndicator, 0, r.start, r.end - r.start);
    FillIndicator(m, kSyncRangeIndicator, 0, r.start, r.end - r.start);
}

bool AddSyncRange(TMemo& m) {
    const sptr_t s = m.Sci(SCI_GETSELECTIONSTART), e = m.Sci(SCI_GETSELECTIONEND);
    if (s >= e || m.Sci(SCI_GETSELECTIONS) > 1) return false;
    if (SyncEditGroups(std::string(m.lines.Bytes(s, e - s))).empty()) return false;
    for (const TSyncRange& r : SyncRanges(m))
        if (r.start < e && r.end > s) ClearSyncRange(m, r); // the new range takes the place of those it overlaps
    static int next = 0;
    next = next % 0xFFFF + 1;
    FillIndicator(m, kSyncRangeIndicator, next, s, e - s);
    ScanSyncRange(m, {s, e, next});
    m.Sci(SCI_SETEMPTYSELECTION, uptr_t(m.Sci(SCI_GETCURRENTPOS)));
    return true;
}

bool RemoveSyncRangeAt(TMemo& m, sptr_t pos) {
    const std::vector<TSyncRange> ranges = SyncRanges(m);
    const TSyncRange* r = SyncRangeAt(ranges, pos);
    if (!r) return false;
    ClearSyncRange(m, *r);
    return true;
}

// One key in an occurrence of a word group, made in every occurrence of the group as one undo
// step; false when the key is not one (the memo handles it, and the groups are found again).
bool SyncEditKey(TMemo& m, TSyncKey key, const std::string& typed) {
    if (!m.Sci(SCI_GETSELECTIONEMPTY) || m.Sci(SCI_GETSELECTIONS) > 1 || m.Sci(SCI_GETREADONLY) ||
        m.Sci(SCI_GETOVERTYPE))
        return false;
    const sptr_t caret = m.Sci(SCI_GETCURRENTPOS);
    const std::vector<TSyncRange> ranges = SyncRanges(m);
    const TSyncRange* r = SyncRangeAt(ranges, caret);
    if (!r) return false;
    int value = 0;
    TSyncSpan occ;
    for (sptr_t p : {caret, caret - 1}) {
        if (p < r->start || p >= r->end) continue;
        value = int(m.Sci(SCI_INDICATORVALUEAT, kSyncWordIndicator, p));
        if (!value) continue;
        occ.start = m.Sci(SCI_INDICATORSTART, kSyncWordIndicator, p);
        occ.length = m.Sci(SCI_INDICATOREND, kSyncWordIndicator, p) - occ.start;
        break;
    }
    if (!value) return false;
    const std::ptrdiff_t offset = caret - occ.start;
    std::ptrdiff_t bytes = std::ptrdiff_t(typed.size());
    if (key == TSyncKey::Back) bytes = caret - m.Sci(SCI_POSITIONBEFORE, uptr_t(caret));
    if (key == TSyncKey::Delete) bytes = m.Sci(SCI_POSITIONAFTER, uptr_t(caret)) - caret;
    if (!SyncKeyEditsGroup(key, offset, occ.length, bytes)) return false;
    if (key == TSyncKey::Type)
        for (char c : typed)
            if (!IsSyncWordByte(static_cast<unsigned char>(c))) return false;
    // The group's occurrences in this range, in text order.
    std::vector<TSyncSpan> group;
    std::size_t active = 0;
    for (sptr_t pos = r->start; pos < r->end;) {
        const sptr_t end = std::min<sptr_t>(m.Sci(SCI_INDICATOREND, kSyncWordIndicator, pos), r->end);
        if (int(m.Sci(SCI_INDICATORVALUEAT, kSyncWordIndicator, pos)) == value) {
            if (pos == occ.start) active = group.size();
            group.push_back({pos, end - pos});
        }
        if (end <= pos) break;
        pos = end;
    }
    const std::ptrdiff_t at = key == TSyncKey::Back ? offset - bytes : offset;
    const std::ptrdiff_t delta = key == TSyncKey::Type ? bytes : -bytes;
    m.Sci(SCI_BEGINUNDOACTION);
    for (std::size_t i = group.size(); i-- > 0;) {
        if (key == TSyncKey::Type)
            m.Sci(SCI_INSERTTEXT, uptr_t(group[i].start + at), reinterpret_cast<sptr_t>(typed.c_str()));
        else
            m.Sci(SCI_DELETERANGE, uptr_t(group[i].start + at), bytes);
    }
    m.Sci(SCI_ENDUNDOACTION);
    const TSyncRange grown{r->start, r->end + std::ptrdiff_t(group.size()) * delta, r->value};
    FillIndicator(m, kSyncRangeIndicator, grown.value, grown.start, grown.end - grown.start);
    ScanSyncRange(m, grown);
    m.Sci(SCI_GOTOPOS, uptr_t(SyncShiftedStart(group[active], active, delta) + at + (delta > 0 ? delta : 0)));
    return true;
}

// The hint of a point of the memo: the sync-edit marks of the gutter say what a click does
// there, the right margin's line names itself; empty elsewhere.
std::wstring HintAt(TMemo& m, int x, int y) {
    const int left = int(m.Sci(SCI_GETMARGINLEFT) + m.Sci(SCI_GETMARGINWIDTHN, kNumberMargin));
    const int width = int(m.Sci(SCI_GETMARGINWIDTHN, kBookmarkMargin));
    if (x >= left && x < left + width) {
        const sptr_t pos = m.Sci(SCI_POSITIONFROMPOINT, uptr_t(left + width + 1), y);
        const unsigned marks = unsigned(m.Sci(SCI_MARKERGET, uptr_t(m.Sci(SCI_LINEFROMPOSITION, uptr_t(pos)))));
        if (marks & (1u << kSyncSelectMarker)) return L"Click to select sync edit range";
        if (marks & (1u << kSyncRangeMarker)) return L"Click to remove sync edit range";
        return {};
    }
    if (m.Sci(SCI_GETEDGEMODE) == EDGE_LINE) {
        // The margin's x: its column's width in the default style from the text's left edge.
        const int textLeft = int(m.Sci(SCI_GETMARGINLEFT)) + [&] {
            int w = 0;
            for (int i = 0; i < 5; ++i) w += int(m.Sci(SCI_GETMARGINWIDTHN, uptr_t(i)));
            return w;
        }();
        const int cw = int(m.Sci(SCI_TEXTWIDTH, STYLE_DEFAULT, reinterpret_cast<sptr_t>("x")));
        const int edge = textLeft + int(m.Sci(SCI_GETEDGECOLUMN)) * cw - int(m.Sci(SCI_GETXOFFSET));
        if (x >= edge - 2 && x <= edge + 2) return L"Main right margin";
    }
    return {};
}

// Shows the hint of the point the mouse rests on, or hides it.
void TrackHint(TMemo& m, LPARAM lp) {
    const int x = int(short(LOWORD(lp))), y = int(short(HIWORD(lp)));
    const std::wstring text = HintAt(m, x, y);
    if (text == m.tipText) return;
    m.tipText = text;
    if (!m.tip && text.empty()) return;
    if (!m.tip) {
        m.tip = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, 0,
                                  0, 0, 0, m.wnd, nullptr, ::GetModuleHandleW(nullptr), nullptr);
        if (!m.tip) return;
        TTTOOLINFOW ti{sizeof(ti)};
        ti.uFlags = TTF_TRACK | TTF_ABSOLUTE | TTF_IDISHWND;
        ti.hwnd = m.wnd;
        ti.uId = reinterpret_cast<UINT_PTR>(m.wnd);
        ti.lpszText = const_cast<wchar_t*>(L"");
        ::SendMessageW(m.tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    }
    TTTOOLINFOW ti{sizeof(ti)};
    ti.hwnd = m.wnd;
    ti.uId = reinterpret_cast<UINT_PTR>(m.wnd);
    if (text.empty()) {
        ::SendMessageW(m.tip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&ti));
        return;
    }
    ti.lpszText = m.tipText.data();
    ::SendMessageW(m.tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
    POINT at{x + 12, y + 18};
    ::ClientToScreen(m.wnd, &at);
    ::SendMessageW(m.tip, TTM_TRACKPOSITION, 0, MAKELPARAM(at.x, at.y));
    ::SendMessageW(m.tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&ti));
}

// The caret's whole line, its line end included (a double click with kMbDoubleClickLine).
void SelectCaretLine(TMemo& m) {
    const int line = int(m.Sci(SCI_LINEFROMPOSITION, uptr_t(m.Sci(SCI_GETCURRENTPOS))));
    const sptr_t start = m.Sci(SCI_POSITIONFROMLINE, uptr_t(line));
    const sptr_t end = line + 1 < int(m.Sci(SCI_GETLINECOUNT)) ? m.Sci(SCI_POSITIONFROMLINE, uptr_t(line + 1))
                                                               : m.Sci(SCI_GETLINEENDPOSITION, uptr_t(line));
    m.Sci(SCI_SETSEL, uptr_t(start), end);
}

// The caret keys: what Persistent blocks keeps the block over.
bool IsCaretKey(WPARAM vk) {
    switch (vk) {
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
        case VK_HOME:
        case VK_END:
        case VK_PRIOR:
        case VK_NEXT:
            return true;
        default:
            return false;
    }
}

// The control's commands that move the caret a line or a page up or down.
bool MovesVertically(UINT msg) {
    switch (msg) {
        case SCI_LINEDOWN:
        case SCI_LINEDOWNEXTEND:
        case SCI_LINEDOWNRECTEXTEND:
        case SCI_LINEUP:
        case SCI_LINEUPEXTEND:
        case SCI_LINEUPRECTEXTEND:
        case SCI_PAGEDOWN:
        case SCI_PAGEDOWNEXTEND:
        case SCI_PAGEDOWNRECTEXTEND:
        case SCI_PAGEUP:
        case SCI_PAGEUPEXTEND:
        case SCI_PAGEUPRECTEXTEND:
            return true;
        default:
            return false;
    }
}

// kMbGroupRedo: one redo, then more while each next one types the character after the one
// before on the same line (a run the typing made, one undo step a character). The first redo
// that does something else is taken back at once, so it waits for the next redo.
void RedoRun(TMemo& m) {
    const auto single = [&](sptr_t lenBefore, sptr_t caretBefore) {
        const sptr_t d = m.Sci(SCI_GETLENGTH) - lenBefore, caret = m.Sci(SCI_GETCURRENTPOS);
        if (d <= 0 || d > 4 || caret - d != caretBefore) return false;
        for (sptr_t p = caretBefore; p < caret; ++p) {
            const int c = int(m.Sci(SCI_GETCHARAT, uptr_t(p)));
            if (c == '\r' || c == '\n') return false;
        }
        return true;
    };
    sptr_t len = m.Sci(SCI_GETLENGTH), caret = m.Sci(SCI_GETCURRENTPOS);
    // The caret before the first redo is not where its insertion starts: judge it by where it ends.
    m.Sci(SCI_REDO);
    sptr_t d = m.Sci(SCI_GETLENGTH) - len;
    if (!single(len, m.Sci(SCI_GETCURRENTPOS) - d)) return;
    while (m.Sci(SCI_CANREDO)) {
        len = m.Sci(SCI_GETLENGTH);
        caret = m.Sci(SCI_GETCURRENTPOS);
        m.Sci(SCI_REDO);
        if (!single(len, caret)) {
            m.Sci(SCI_UNDO);
            break;
        }
    }
}

// kMbPersistentBlocks: runs a caret key with the block (the selection, or the block kept
// before) left marked as an additional selection beside the moved caret.
bool MoveKeepingBlock(TMemo& m, const std::function<void()>& move) {
    sptr_t anchor = m.Sci(SCI_GETANCHOR), caret = m.Sci(SCI_GETCURRENTPOS);
    if (anchor == caret) {
        if (!m.blockKept || m.Sci(SCI_GETSELECTIONS) != 2) return false;
        anchor = m.Sci(SCI_GETSELECTIONNANCHOR, 0);
        caret = m.Sci(SCI_GETSELECTIONNCARET, 0);
    }
    m.Sci(SCI_SETEMPTYSELECTION, uptr_t(m.Sci(SCI_GETCURRENTPOS)));
    move();
    const sptr_t to = m.Sci(SCI_GETCURRENTPOS);
    m.Sci(SCI_SETADDITIONALSELECTIONTYPING, 0);
    m.Sci(SCI_SETADDITIONALCARETSVISIBLE, 0);
    m.Sci(SCI_SETSELECTION, uptr_t(caret), anchor);
    m.Sci(SCI_ADDSELECTION, uptr_t(to), to); // the caret's own, the main selection
    m.blockKept = true;
    return true;
}

// After a message: the persistent block forgotten once something else replaced it, and the
// chosen selection mode kept (kMbKeepSelMode) or given up once its selection was ended.
void SelectionAfter(TMemo& m) {
    if (m.blockKept && m.Sci(SCI_GETSELECTIONS) != 2) {
        m.blockKept = false;
        m.Sci(SCI_SETADDITIONALCARETSVISIBLE, 1);
    }
    if (m.chosenSelMode == SC_SEL_STREAM || m.Sci(SCI_GETMOVEEXTENDSSELECTION)) return;
    // Esc or a click ended the selection the chosen mode made.
    if (m.behaviour & kMbKeepSelMode) {
        m.Sci(SCI_SETSELECTIONMODE, uptr_t(m.chosenSelMode));
    } else {
        m.chosenSelMode = SC_SEL_STREAM;
        m.Sci(SCI_SETSELECTIONMODE, SC_SEL_STREAM);
        m.Sci(SCI_CANCEL);
    }
}

// The editor options' typing and click rules (kMb... bits) around the control's own handling;
// true when the message was answered here.
bool BehaviourMessage(TMemo& m, UINT msg, WPARAM wp, LPARAM lp, LRESULT& r) {
    const unsigned b = m.behaviour;
    const bool ctrl = ::GetKeyState(VK_CONTROL) < 0, alt = ::GetKeyState(VK_MENU) < 0;
    const bool shift = ::GetKeyState(VK_SHIFT) < 0;
    if ((b & kMbFreeColumn) && MovesVertically(msg)) {
        r = ::CallWindowProcW(m.sciProc, m.wnd, msg, wp, lp);
        m.Sci(SCI_CHOOSECARETX);
        return true;
    }
    switch (msg) {
        case SCI_REDO:
        case EM_REDO:
            if (!(b & kMbGroupRedo)) return false;
            RedoRun(m);
            r = 1;
            return true;
        case SCI_VCHOME:
        case SCI_VCHOMEEXTEND:
            if (!(b & kMbPlainHome)) return false;
            m.Sci(msg == SCI_VCHOME ? SCI_HOME : SCI_HOMEEXTEND);
            return true;
        case WM_CHAR: {
            if ((b & kMbHideCursorOnType) && !m.cursorHidden && wp >= 32) {
                m.cursorHidden = true;
                ::SetCursor(nullptr);
            }
            if (m.Sci(SCI_GETREADONLY) || (ctrl && !alt) || wp < 32) return false;
            if ((b & kMbKeepBlocks) && !m.Sci(SCI_GETSELECTIONEMPTY) && m.Sci(SCI_GETSELECTIONS) == 1) {
                // The typed text goes in at the caret; the selected text stays.
                const sptr_t caret = m.Sci(SCI_GETCURRENTPOS);
                m.Sci(SCI_SETEMPTYSELECTION, uptr_t(caret));
            }
            if (b & kMbSingleUndo) {
                m.Sci(SCI_BEGINUNDOACTION);
                r = ::CallWindowProcW(m.sciProc, m.wnd, msg, wp, lp);
                m.Sci(SCI_ENDUNDOACTION);
                return true;
            }
            return false;
        }
        case WM_KEYDOWN: {
            if ((b & kMbGroupRedo) && ctrl && !alt && (wp == 'Y' || (wp == 'Z' && shift))) {
                if (!m.Sci(SCI_GETREADONLY)) RedoRun(m);
                return true;
            }
            if (wp == VK_DELETE && m.blockKept && m.Sci(SCI_GETSELECTIONS) == 2 &&
                m.Sci(SCI_GETANCHOR) == m.Sci(SCI_GETCURRENTPOS)) {
                // Delete takes the character at the caret, not the block kept beside it.
                m.Sci(SCI_SETEMPTYSELECTION, uptr_t(m.Sci(SCI_GETCURRENTPOS)));
                return false;
            }
            if (!ctrl && !alt && IsCaretKey(wp)) {
                const auto move = [&] {
                    if (wp == VK_HOME && (b & kMbPlainHome))
                        m.Sci(shift ? SCI_HOMEEXTEND : SCI_HOME);
                    else
                        r = ::CallWindowProcW(m.sciProc, m.wnd, msg, wp, lp);
                    if ((b & kMbFreeColumn) && (wp == VK_UP || wp == VK_DOWN || wp == VK_PRIOR || wp == VK_NEXT))
                        m.Sci(SCI_CHOOSECARETX);
                };
                if ((b & kMbPersistentBlocks) && !shift && MoveKeepingBlock(m, move)) return true;
                if (!(b & (kMbPlainHome | kMbFreeColumn))) return false;
                move();
                return true;
            }
            // Enter makes the new line: its indentation and the blanks the left line loses.
            if (wp != VK_RETURN || ctrl || alt || m.Sci(SCI_GETREADONLY)) return false;
            if (b & (kMbAutoIndent | kMbTrimTrailing)) {
                const sptr_t caret = m.Sci(SCI_GETCURRENTPOS);
                const int line = int(m.Sci(SCI_LINEFROMPOSITION, uptr_t(caret)));
                const sptr_t start = m.Sci(SCI_POSITIONFROMLINE, uptr_t(line));
                const sptr_t indentEnd = m.Sci(SCI_GETLINEINDENTPOSITION, uptr_t(line));
                std::string indent;
                if (b & kMbAutoIndent)
                    for (sptr_t p = start; p < std::min(indentEnd, caret); ++p)
                        indent += char(m.Sci(SCI_GETCHARAT, uptr_t(p)));
                m.Sci(SCI_BEGINUNDOACTION);
                r = ::CallWindowProcW(m.sciProc, m.wnd, msg, wp, lp);
                if (b & kMbTrimTrailing) {
                    // The line left: its blanks before the new line go.
                    const sptr_t end = m.Sci(SCI_GETLINEENDPOSITION, uptr_t(line));
                    sptr_t from = end;
                    while (from > start) {
                        const int c = int(m.Sci(SCI_GETCHARAT, uptr_t(from - 1)));
                        if (c != ' ' && c != '\t') break;
                        --from;
                    }
                    if (from < end) m.Sci(SCI_DELETERANGE, uptr_t(from), end - from);
                }
                if (!indent.empty() && m.Sci(SCI_LINEFROMPOSITION, uptr_t(m.Sci(SCI_GETCURRENTPOS))) == line + 1) {
                    m.Sci(SCI_REPLACESEL, 0, reinterpret_cast<sptr_t>(indent.c_str()));
                }
                m.Sci(SCI_ENDUNDOACTION);
                return true;
            }
            return false;
        }
        case WM_MOUSEMOVE:
            if (m.cursorHidden) {
                m.cursorHidden = false;
                ::SetCursor(::LoadCursorW(nullptr, IDC_IBEAM));
            }
            return false;
        case WM_SETCURSOR:
            if (m.cursorHidden && LOWORD(lp) == HTCLIENT) {
                ::SetCursor(nullptr);
                r = TRUE;
                return true;
            }
            return false;
        case WM_LBUTTONDOWN: {
            if (!(b & kMbNoDrag) || m.Sci(SCI_GETSELECTIONEMPTY)) return false;
            const sptr_t pos = m.Sci(SCI_POSITIONFROMPOINTCLOSE, uptr_t(short(LOWORD(lp))), short(HIWORD(lp)));
            if (pos >= m.Sci(SCI_GETSELECTIONSTART) && pos < m.Sci(SCI_GETSELECTIONEND) && pos >= 0)
                m.Sci(SCI_SETEMPTYSELECTION, uptr_t(pos)); // the control then places the caret there
            return false;
        }
        case WM_SETFOCUS:
            if (b & kMbHideSelection) m.Sci(SCI_HIDESELECTION, 0);
            return false;
        case WM_KILLFOCUS:
            if (b & kMbHideSelection) m.Sci(SCI_HIDESELECTION, 1);
            return false;
        default:
            return false;
    }
}

// The keys and clicks sync edit takes before the memo sees them; true when taken.
bool SyncEditMessage(TMemo& m, UINT msg, WPARAM wp, LPARAM lp) {
    const bool ctrl = ::GetKeyState(VK_CONTROL) < 0, alt = ::GetKeyState(VK_MENU) < 0;
    switch (msg) {
        case WM_CHAR: {
            if (wp < 32 || (wp >= 0xD800 && wp <= 0xDFFF) || (ctrl && !alt)) return false;
            const wchar_t ch = wchar_t(wp);
            return SyncEditKey(m, TSyncKey::Type, EncodeUtf8(std::wstring_view(&ch, 1)));
        }
        case WM_KEYDOWN:
            if (ctrl || alt || ::GetKeyState(VK_SHIFT) < 0) return false;
            if (wp == VK_BACK) return SyncEditKey(m, TSyncKey::Back, {});
            if (wp == VK_DELETE) return SyncEditKey(m, TSyncKey::Delete, {});
            if (wp == VK_ESCAPE) return RemoveSyncRangeAt(m, m.Sci(SCI_GETCURRENTPOS));
            return false;
        case WM_LBUTTONDOWN: {
            if (!m.syncMarks) return false;
            const int x = int(short(LOWORD(lp))), y = int(short(HIWORD(lp)));
            const int left = int(m.Sci(SCI_GETMARGINLEFT) + m.Sci(SCI_GETMARGINWIDTHN, kNumberMargin));
            if (x < left || x >= left + int(m.Sci(SCI_GETMARGINWIDTHN, kBookmarkMargin))) return false;
            const int line = int(m.Sci(SCI_LINEFROMPOSITION, uptr_t(m.Sci(SCI_POSITIONFROMPOINT, uptr_t(x), y))));
            const unsigned marks = unsigned(m.Sci(SCI_MARKERGET, uptr_t(line)));
            if (marks & (1u << kSyncSelectMarker)) return AddSyncRange(m);
            if (marks & (1u << kSyncRangeMarker))
                for (const TSyncRange& r : SyncRanges(m))
                    if (SyncMarkLine(m, r.end) == line) {
                        ClearSyncRange(m, r);
                        return true;
                    }
            return false;
        }
        default:
            return false;
    }
}

// After a message that may have changed the text or the selection: the words of every range
// found again when the text changed, and the gutter's marks where they belong.
void SyncEditAfter(TMemo& m) {
    const std::vector<TSyncRange> ranges = SyncRanges(m);
    if (m.textChanges != m.syncSeen) {
        for (const TSyncRange& r : ranges) ScanSyncRange(m, r);
        m.syncSeen = m.textChanges;
    }
    if (!m.syncMarks) return;
    std::vector<int> lines;
    for (const TSyncRange& r : ranges) lines.push_back(SyncMarkLine(m, r.end));
    const bool moved = std::any_of(m.syncRangeLines.begin(), m.syncRangeLines.end(),
                                   [&](int l) { return !(m.Sci(SCI_MARKERGET, uptr_t(l)) & (1 << kSyncRangeMarker)); });
    if (lines != m.syncRangeLines || moved) {
        m.Sci(SCI_MARKERDELETEALL, kSyncRangeMarker);
        for (int l : lines) m.Sci(SCI_MARKERADD, uptr_t(l), kSyncRangeMarker);
        m.syncRangeLines = std::move(lines);
    }
    const sptr_t s = m.Sci(SCI_GETSELECTIONSTART), e = m.Sci(SCI_GETSELECTIONEND);
    const int line = s < e ? SyncMarkLine(m, e) : -1;
    if (line != m.syncSelLine || (line >= 0 && !(m.Sci(SCI_MARKERGET, uptr_t(line)) & (1 << kSyncSelectMarker)))) {
        m.Sci(SCI_MARKERDELETEALL, kSyncSelectMarker);
        if (line >= 0) m.Sci(SCI_MARKERADD, uptr_t(line), kSyncSelectMarker);
        m.syncSelLine = line;
    }
}

LRESULT SyncEditCommand(TMemo& m, WPARAM wp, LPARAM lp) {
    switch (wp) {
        case 0:
            m.syncEdit = lp != 0;
            m.syncMarks = lp == 2;
            if (m.syncEdit) {
                m.Sci(SCI_INDICSETSTYLE, kSyncRangeIndicator, INDIC_STRAIGHTBOX);
                m.Sci(SCI_INDICSETFORE, kSyncRangeIndicator, RGB(120, 170, 255));
                m.Sci(SCI_INDICSETALPHA, kSyncRangeIndicator, 60);
                m.Sci(SCI_INDICSETOUTLINEALPHA, kSyncRangeIndicator, 0);
                m.Sci(SCI_INDICSETUNDER, kSyncRangeIndicator, 1);
                m.Sci(SCI_INDICSETSTYLE, kSyncWordIndicator, INDIC_BOX);
                m.Sci(SCI_INDICSETFORE, kSyncWordIndicator, RGB(60, 100, 200));
                m.syncSeen = m.textChanges - 1; // the words and marks are put in place now
                m.syncRangeLines.assign(1, -1);
                SyncEditAfter(m);
            } else {
                for (const TSyncRange& r : SyncRanges(m)) ClearSyncRange(m, r);
                m.Sci(SCI_MARKERDELETEALL, kSyncSelectMarker);
                m.Sci(SCI_MARKERDELETEALL, kSyncRangeMarker);
                m.syncSelLine = -1;
                m.syncRangeLines.clear();
            }
            return 1;
        case 1:
            return m.syncEdit && AddSyncRange(m) ? 1 : 0;
        case 2:
            return m.syncEdit && RemoveSyncRangeAt(m, m.Sci(SCI_GETCURRENTPOS)) ? 1 : 0;
        case 3: {
            const std::vector<TSyncRange> ranges = SyncRanges(m);
            return SyncRangeAt(ranges, m.Sci(SCI_GETCURRENTPOS)) ? 1 : 0;
        }
        default:
            return 0;
    }
}

constexpr UINT_PTR kGapWalkTimer = 0x6757; // apart from Scintilla's own timers (1 to 7)
constexpr UINT kGapWalkRetryMs = 100;

// After a message that may have moved the caret: a walk of the gaps to it, if it went far.
void FollowCaretWithGaps(TMemo& m) {
    if (m.gapWalkDue || !m.doc) return;
    const sptr_t caret = m.Sci(SCI_GETCURRENTPOS);
    const bool walk = WantsGapWalk(caret, m.gapCaret, m.doc->GapPosition());
    m.gapCaret = caret;
    if (walk) m.gapWalkDue = ::PostMessageW(m.wnd, WM_QV_GAPWALK, 0, 0) != 0;
}

// Slices of the walk while nothing waits. A key that comes first finds the gaps part of the way
// and its own insertion moves them the rest: it never waits for more than one slice.
void WalkGaps(TMemo& m) {
    m.gapWalkDue = false;
    ::KillTimer(m.wnd, kGapWalkTimer);
    if (!m.doc) return;
    if (m.styler && m.styler->HoldsText()) {
        // The background styling reads the text in place: the walk comes back once it ended.
        m.gapWalkDue = ::SetTimer(m.wnd, kGapWalkTimer, kGapWalkRetryMs, nullptr) != 0;
        return;
    }
    while (true) {
        const sptr_t caret = m.Sci(SCI_GETCURRENTPOS);
        const bool reached = m.doc->GapsTowards(caret, kGapSlice);
        if (reached) m.lines.unitLines.SettleAt(m.doc->SciLineFromPosition(caret));
        const DWORD waiting = HIWORD(::GetQueueStatus(QS_INPUT | QS_PAINT | QS_POSTMESSAGE | QS_SENDMESSAGE));
        switch (NextGapWalk(reached, (waiting & (QS_INPUT | QS_PAINT)) != 0, waiting != 0)) {
            case TGapWalkNext::gwDone:
                return;
            case TGapWalkNext::gwSlice:
                continue;
            case TGapWalkNext::gwPost:
                m.gapWalkDue = ::PostMessageW(m.wnd, WM_QV_GAPWALK, 0, 0) != 0;
                return;
            case TGapWalkNext::gwTimer:
                m.gapWalkDue = ::SetTimer(m.wnd, kGapWalkTimer, USER_TIMER_MINIMUM, nullptr) != 0;
                return;
        }
    }
}

constexpr int kUrlIndicator = 28, kUrlLineIndicator = 29;
void (*gUrlOpener)(const std::wstring& target) = nullptr;

// The text of bytes [b, e), copied (the buffer's gap stays where it is).
std::string MemoBytes(TMemo& m, sptr_t b, sptr_t e) {
    std::string buf(std::size_t(std::max<sptr_t>(e - b, 0)) + 1, '\0');
    Sci_TextRangeFull tr{{b, e}, buf.data()};
    m.Sci(SCI_GETTEXTRANGEFULL, 0, reinterpret_cast<sptr_t>(&tr));
    buf.resize(buf.size() - 1);
    return buf;
}

// The addresses of the lines in view, marked blue and underlined.
void MarkUrls(TMemo& m) {
    const sptr_t first = m.Sci(SCI_DOCLINEFROMVISIBLE, uptr_t(m.Sci(SCI_GETFIRSTVISIBLELINE)));
    const sptr_t last = first + m.Sci(SCI_LINESONSCREEN) + 1;
    const sptr_t b = m.Sci(SCI_POSITIONFROMLINE, uptr_t(first));
    const sptr_t e = m.Sci(SCI_GETLINEENDPOSITION, uptr_t(std::min(last, m.Sci(SCI_GETLINECOUNT) - 1)));
    if (b == m.urlFrom && e == m.urlTo && m.textChanges == m.urlChanges) return;
    m.urlFrom = b;
    m.urlTo = e;
    m.urlChanges = m.textChanges;
    const sptr_t all = m.Sci(SCI_GETLENGTH);
    for (int ind : {kUrlIndicator, kUrlLineIndicator}) FillIndicator(m, ind, 0, 0, all);
    for (const TUrlMatch& u : FindUrls(MemoBytes(m, b, e)))
        for (int ind : {kUrlIndicator, kUrlLineIndicator}) FillIndicator(m, ind, 1, b + sptr_t(u.pos), sptr_t(u.len));
}

// A Ctrl+click on an address opens it; true when one was clicked.
bool OpenUrlAt(TMemo& m, LPARAM lp) {
    const sptr_t pos = m.Sci(SCI_POSITIONFROMPOINTCLOSE, uptr_t(short(LOWORD(lp))), short(HIWORD(lp)));
    if (pos < 0 || !m.Sci(SCI_INDICATORVALUEAT, kUrlIndicator, pos)) return false;
    const sptr_t line = m.Sci(SCI_LINEFROMPOSITION, uptr_t(pos));
    const sptr_t b = m.Sci(SCI_POSITIONFROMLINE, uptr_t(line)), e = m.Sci(SCI_GETLINEENDPOSITION, uptr_t(line));
    for (const TUrlMatch& u : FindUrls(MemoBytes(m, b, e)))
        if (pos >= b + sptr_t(u.pos) && pos < b + sptr_t(u.pos + u.len)) {
            if (gUrlOpener) gUrlOpener(std::wstring(u.target.begin(), u.target.end())); // ASCII
            return true;
        }
    return false;
}

// The clicks in a row this button press makes.
int CountClick(TMemo& m, LPARAM lp) {
    const LONG t = ::GetMessageTime();
    const POINT p{short(LOWORD(lp)), short(HIWORD(lp))};
    const bool nearby = std::abs(p.x - m.clickAt.x) <= ::GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                        std::abs(p.y - m.clickAt.y) <= ::GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    m.clicks = m.clicks > 0 && nearby && DWORD(t - m.clickTime) <= ::GetDoubleClickTime() ? m.clicks + 1 : 1;
    m.clickTime = t;
    m.clickAt = p;
    return m.clicks;
}

// The word a double click selected, without a quote that stands on one side only.
void TrimSelectedWord(TMemo& m) {
    std::size_t s = std::size_t(m.Sci(SCI_GETSELECTIONSTART)), e = std::size_t(m.Sci(SCI_GETSELECTIONEND));
    if (e <= s) return;
    const std::size_t was = s, wasEnd = e;
    TrimLoneQuote(char(m.Sci(SCI_GETCHARAT, uptr_t(s))), char(m.Sci(SCI_GETCHARAT, uptr_t(e - 1))), s, e);
    if (s != was || e != wasEnd) m.Sci(SCI_SETSEL, uptr_t(s), sptr_t(e));
}

// kMbGreedySelect: the blanks after the word a double click selected join the selection.
void TakeBlanksAfterWord(TMemo& m) {
    const sptr_t start = m.Sci(SCI_GETSELECTIONSTART), len = m.Sci(SCI_GETLENGTH);
    sptr_t end = m.Sci(SCI_GETSELECTIONEND);
    if (start == end) return;
    while (end < len) {
        const int c = int(m.Sci(SCI_GETCHARAT, uptr_t(end)));
        if (c != ' ' && c != '\t') break;
        ++end;
    }
    m.Sci(SCI_SETSEL, uptr_t(start), end);
}

// The numbers of the lines in view as the numbering style has them, written into the number
// column (a text column while the style is not the default) when what is in view has changed.
void WriteLineNumbers(TMemo& m) {
    const int first = int(m.Sci(SCI_DOCLINEFROMVISIBLE, uptr_t(m.Sci(SCI_GETFIRSTVISIBLELINE))));
    const int last =
        int(m.Sci(SCI_DOCLINEFROMVISIBLE, uptr_t(m.Sci(SCI_GETFIRSTVISIBLELINE) + m.Sci(SCI_LINESONSCREEN) + 1)));
    const int caret = int(m.Sci(SCI_LINEFROMPOSITION, uptr_t(m.Sci(SCI_GETCURRENTPOS))));
    const TMemo::TNumberKey key{first, last, caret, int(m.Sci(SCI_GETLINECOUNT))};
    if (key == m.numberKey) return;
    m.numberKey = key;
    m.Sci(SCI_MARGINTEXTCLEARALL);
    for (int line = first; line <= last && line < key.lines; ++line) {
        const int n = line + 1;
        std::string text;
        if (m.numbering == 3) {
            if (line == caret) text = std::to_string(n);
        } else {
            const int every = m.numbering == 1 ? 10 : 5;
            text = n == 1 || n % every == 0 || line == caret ? std::to_string(n) : std::string("\xC2\xB7");
        }
        if (text.empty()) continue;
        m.Sci(SCI_MARGINSETTEXT, uptr_t(line), reinterpret_cast<sptr_t>(text.c_str()));
        m.Sci(SCI_MARGINSETSTYLE, uptr_t(line), STYLE_LINENUMBER);
    }
}

// kMbWrapAtMargin with word wrap on: the blank at the text area's right grows so that the lines
// break at the right margin's column; otherwise it is the control's own single pixel.
void WrapAtMargin(TMemo& m) {
    RECT rc{};
    ::GetClientRect(m.wnd, &rc);
    TMemo::TWrapKey key;
    key.on = (m.behaviour & kMbWrapAtMargin) && m.Sci(SCI_GETWRAPMODE) != SC_WRAP_NONE && m.Sci(SCI_GETEDGECOLUMN) > 0;
    if (key.on) {
        key.width = int(rc.right - rc.left);
        key.left = int(m.Sci(SCI_GETMARGINLEFT));
        for (int margin = 0; margin < int(m.Sci(SCI_GETMARGINS)); ++margin)
            key.left += int(m.Sci(SCI_GETMARGINWIDTHN, uptr_t(margin)));
        key.column = int(m.Sci(SCI_GETEDGECOLUMN));
        key.zoom = int(m.Sci(SCI_GETZOOM));
        key.looks = m.looks;
    }
    if (key == m.wrapKey) return;
    m.wrapKey = key;
    int right = 1;
    if (key.on) {
        // The margin's line stands at its column times the width of a blank.
        const int blanks = int(m.Sci(SCI_TEXTWIDTH, STYLE_DEFAULT, reinterpret_cast<sptr_t>("          ")));
        const int column = (blanks * key.column + 5) / 10;
        right = std::max(1, key.width - key.left - column);
    }
    if (m.Sci(SCI_GETMARGINRIGHT) != right) m.Sci(SCI_SETMARGINRIGHT, 0, right);
}

LRESULT MemoMessage(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
    TMemo* m = MemoOf(wnd);
    if (!m) {
        // Scintilla makes its object at WM_CREATE; ours follows and sits after its extra bytes.
        const LRESULT r = ::CallWindowProcW(gSciProc, wnd, msg, wp, lp);
        if (msg != WM_CREATE || r != 0) return r;
        wchar_t cls[64] = {};
        ::GetClassNameW(wnd, cls, 64);
        auto memo = std::make_unique<TMemo>();
        memo->wnd = wnd;
        memo->sciProc = gSciProc;
        memo->richForms =
            std::wstring_view(cls).starts_with(L"TSyntaxMemo") || std::wstring_view(cls).starts_with(L"TqvSyntaxMemo");
        memo->lines.fn = reinterpret_cast<SciFn>(::CallWindowProcW(gSciProc, wnd, SCI_GETDIRECTFUNCTION, 0, 0));
        memo->lines.ptr = ::CallWindowProcW(gSciProc, wnd, SCI_GETDIRECTPOINTER, 0, 0);
        memo->Sci(SCI_SETCODEPAGE, SC_CP_UTF8);
        memo->Sci(SCI_STYLESETFONT, STYLE_DEFAULT, reinterpret_cast<sptr_t>("Courier New"));
        memo->Sci(SCI_STYLESETSIZE, STYLE_DEFAULT, 10);
        memo->Sci(SCI_STYLECLEARALL);
        // Lines are 17 pixels high at the default font, as the adapters and panes expect.
        const int h = int(memo->Sci(SCI_TEXTHEIGHT, 0));
        if (h < kMemoLineHeight) memo->Sci(SCI_SETEXTRADESCENT, uptr_t(kMemoLineHeight - h));
        SetUpMargins(*memo);
        memo->Sci(SCI_SETMARGINLEFT, 0, 4);
        memo->Watch();
        ::SetWindowLongPtrW(wnd, gStateOffset, reinterpret_cast<LONG_PTR>(memo.release()));
        return r;
    }
    ++gDepth;
    LRESULT r = 0;
    try {
        if (msg == SCI_SETSELECTIONMODE)
            m->chosenSelMode = wp == SC_SEL_RECTANGLE || wp == SC_SEL_LINES ? int(wp) : SC_SEL_STREAM;
        if (msg == WM_NCDESTROY) {
            m->styler.reset();
            m->Unwatch();
            ::SetWindowLongPtrW(wnd, gStateOffset, 0);
            WNDPROC sci = m->sciProc;
            delete m;
            m = nullptr;
            r = ::CallWindowProcW(sci, wnd, msg, wp, lp);
        } else if (msg == SCI_SETDOCPOINTER) {
            m->styler.reset();
            m->Unwatch();
            r = ::CallWindowProcW(m->sciProc, wnd, msg, wp, lp);
            m->Watch();
        } else if (msg == WM_QV_GAPWALK || (msg == WM_TIMER && wp == kGapWalkTimer)) {
            WalkGaps(*m);
        } else if (msg == WM_QV_SYNCEDIT) {
            r = SyncEditCommand(*m, wp, lp);
        } else if (msg == WM_QV_HINTAT) {
            auto* out = reinterpret_cast<std::wstring*>(lp);
            if (out) *out = HintAt(*m, int(short(LOWORD(wp))), int(short(HIWORD(wp))));
            r = out && !out->empty();
        } else if (msg == WM_QV_BEHAVIOUR) {
            if (lp) {
                m->behaviour = unsigned(wp);
                if (!(m->behaviour & kMbHideSelection))
                    m->Sci(SCI_HIDESELECTION, 0);
                else if (::GetFocus() != wnd)
                    m->Sci(SCI_HIDESELECTION, 1);
            }
            r = LRESULT(m->behaviour);
        } else if (msg == WM_QV_NUMBERING) {
            if (lp && m->numbering != int(wp)) {
                m->numbering = int(wp);
                m->numberKey = {};
                if (!m->numbering) {
                    m->Sci(SCI_MARGINTEXTCLEARALL);
                    m->Sci(SCI_SETMARGINTYPEN, kNumberMargin, SC_MARGIN_NUMBER);
                } else {
                    m->Sci(SCI_SETMARGINTYPEN, kNumberMargin, SC_MARGIN_RTEXT);
                }
                ::InvalidateRect(wnd, nullptr, FALSE);
            }
            r = m->numbering;
        } else if (m->syncEdit && SyncEditMessage(*m, msg, wp, lp)) {
            r = 0;
        } else if (m->behaviour && BehaviourMessage(*m, msg, wp, lp, r)) {
            // answered by the editor options' rules
        } else if (msg == WM_LBUTTONDOWN && m->urls && (wp & MK_CONTROL) && OpenUrlAt(*m, lp)) {
            r = 0;
        } else if (auto answer = EditMessage(*m, msg, wp, lp)) {
            r = *answer;
        } else {
            if (msg == WM_PAINT || msg == WM_NCPAINT || msg == WM_SIZE) ++m->paints;
            if (ChangesLooks(msg)) ++m->looks;
            if (msg == WM_PAINT && m->gutter && !(GutterKey(*m) == m->gutterKey)) LayOutGutter(*m);
            if (msg == WM_PAINT && m->numbering) WriteLineNumbers(*m);
            if (msg == WM_PAINT || msg == WM_SIZE) WrapAtMargin(*m);
            if (msg == WM_PAINT && m->styler) m->styler->BeforePaint(wnd);
            if (msg == WM_PAINT && m->urls) MarkUrls(*m);
            if (msg == WM_MOUSEMOVE) TrackHint(*m, lp);
            if ((msg == WM_MOUSELEAVE || msg == WM_KILLFOCUS || msg == WM_LBUTTONDOWN) && !m->tipText.empty())
                TrackHint(*m, MAKELPARAM(-30000, -30000));
            r = ::CallWindowProcW(m->sciProc, wnd, msg, wp, lp);
            if (msg == WM_LBUTTONDOWN && CountClick(*m, lp) == 2) {
                if (m->behaviour & kMbDoubleClickLine) {
                    SelectCaretLine(*m);
                } else {
                    if (m->trimLoneQuotes) TrimSelectedWord(*m);
                    if (m->behaviour & kMbGreedySelect) TakeBlanksAfterWord(*m);
                }
            }
            if (m->ruler) {
                if (msg == WM_NCCALCSIZE) {
                    // The ruler takes a band above the client area, which Scintilla then fills.
                    RECT* rc = wp ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lp)->rgrc[0] : reinterpret_cast<RECT*>(lp);
                    rc->top = std::min(rc->top + kMemoRulerHeight, rc->bottom);
                } else if (msg == WM_NCPAINT) {
                    m->rulerDrawn.clear();
                }
            }
        }
        if (m && m->syncEdit && gDepth == 1 && !OnlyReads(msg) && msg != WM_QV_SYNCEDIT) SyncEditAfter(*m);
        if (m && m->ruler && gDepth == 1 && !OnlyReads(msg)) PaintRuler(*m);
        if (m && (m->blockKept || m->chosenSelMode != SC_SEL_STREAM) && gDepth == 1 && !OnlyReads(msg))
            SelectionAfter(*m);
        if (m && msg == WM_QV_BEHAVIOUR && lp) WrapAtMargin(*m);
        if (m && gDepth == 1 && !OnlyReads(msg)) FollowCaretWithGaps(*m);
    } catch (...) {
        // Nothing leaves a window procedure: the failure is reported and answered with 0.
        ReportCaught(L"TMemo.WndProc");
        r = 0;
    }
    if (--gDepth == 0) FlushChanges();
    return r;
}

// Every message of our memos through the boundary guard: nothing leaves a window procedure.
LRESULT CALLBACK MemoProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
    return GuardBoundary<LRESULT>(
        0, [msg] { return L"MemoProc(" + std::to_wstring(msg) + L")"; }, [&] { return MemoMessage(wnd, msg, wp, lp); });
}

} // namespace

bool IsMemoChangeRecord(HWND memo, const void* p) {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(memo, &pid);
    return p && pid == ::GetCurrentProcessId() && ::GetPropW(memo, kMemoChangeProp) == p;
}

bool RegisterSynMemoClasses() {
    HMODULE self = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&RegisterSynMemoClasses), &self);
    WNDCLASSEXW sc{sizeof(sc)};
    if (!::GetClassInfoExW(self, L"QvScintilla", &sc)) {
        if (!Scintilla_RegisterClasses(self) || !::GetClassInfoExW(self, L"QvScintilla", &sc)) return false;
        // The control library's own classes (its list box and call tip are made on first use).
        for (const wchar_t* name : {L"QvScintilla", L"QvCallTip", L"QvListBoxX"}) RememberModuleClass(name, self);
    }
    gStateOffset = sc.cbWndExtra;
    gSciProc = sc.lpfnWndProc;
    bool ok = true;
    for (const wchar_t* name :
         {L"TSyntaxMemo", L"TSyntaxMemoEx", L"TqvSyntaxMemo", L"TSlaveSyntaxMemo", L"TqvUnicodeEdit"}) {
        WNDCLASSEXW wc{sizeof(wc)};
        if (::GetClassInfoExW(self, name, &wc)) continue;
        wc = sc;
        wc.cbSize = sizeof(wc);
        wc.style &= ~UINT(CS_GLOBALCLASS);
        wc.lpfnWndProc = MemoProc;
        wc.cbWndExtra = sc.cbWndExtra + int(sizeof(void*));
        wc.hInstance = self;
        wc.lpszClassName = name;
        ok = RegisterModuleClass(wc) && ok;
    }
    return ok;
}

void SetMemoSqlLexer(HWND memo, TSqlDialect dialect) {
    ApplyMemoStyles(memo, DesignSqlStyles()); // until the user's styles are applied
    ::SendMessageW(memo, SCI_SETILEXER, 0, reinterpret_cast<LPARAM>(CreateSqlILexer(dialect)));
    ::SendMessageW(memo, SCI_COLOURISE, 0, -1);
}

void SetMemoUtf8Text(HWND memo, std::string_view utf8) {
    ::SendMessageW(memo, WM_QV_SETUTF8, 0, reinterpret_cast<LPARAM>(&utf8));
}

void ReserveMemoUtf8Text(HWND memo, std::size_t bytes) { ::SendMessageW(memo, WM_QV_SETUTF8, bytes, 0); }

void ShareMemoDocument(HWND master, HWND view) {
    const LRESULT doc = ::SendMessageW(master, SCI_GETDOCPOINTER, 0, 0);
    ::SendMessageW(view, SCI_SETDOCPOINTER, 0, doc);
}

namespace {
// The memo state of one of our memo windows; nullptr for any other window.
TMemo* CheckedMemo(HWND w) {
    if (!w || ::GetClassLongPtrW(w, GCLP_WNDPROC) != reinterpret_cast<ULONG_PTR>(&MemoProc)) return nullptr;
    return MemoOf(w);
}
} // namespace

void SetMemoGutter(HWND memo, bool visible) {
    if (TMemo* m = CheckedMemo(memo)) {
        m->gutter = visible;
        LayOutGutter(*m);
    }
}

bool MemoGutterVisible(HWND memo) {
    const TMemo* m = CheckedMemo(memo);
    return m && m->gutter;
}

void SetMemoLineNumbers(HWND memo, bool visible) {
    if (TMemo* m = CheckedMemo(memo)) {
        m->lineNumbers = visible;
        LayOutGutter(*m);
    }
}

void SetMemoLineNumbering(HWND memo, int style) {
    ::SendMessageW(memo, WM_QV_NUMBERING, WPARAM(std::clamp(style, 0, 3)), 1);
}
int MemoLineNumbering(HWND memo) { return int(::SendMessageW(memo, WM_QV_NUMBERING, 0, 0)); }

bool MemoLineNumbersVisible(HWND memo) {
    const TMemo* m = CheckedMemo(memo);
    return m && m->gutter && m->lineNumbers;
}

void SetMemoFolding(HWND memo, bool on) {
    TMemo* m = CheckedMemo(memo);
    if (!m) return;
    m->folding = on;
    // Off: every fold opened, and no fold reacts to clicks or edits.
    if (!on) m->Sci(SCI_FOLDALL, SC_FOLDACTION_EXPAND);
    m->Sci(SCI_SETAUTOMATICFOLD, on ? SC_AUTOMATICFOLD_SHOW | SC_AUTOMATICFOLD_CLICK | SC_AUTOMATICFOLD_CHANGE : 0);
    m->Sci(SCI_SETMARGINSENSITIVEN, kFoldMargin, on ? 1 : 0);
    LayOutGutter(*m);
}

void SetMemoCellEditor(HWND memo) {
    TMemo* m = CheckedMemo(memo);
    if (!m) return;
    m->gutter = false;
    SetMemoFolding(memo, false);
    m->Sci(SCI_SETHSCROLLBAR, 0);
    m->Sci(SCI_SETVSCROLLBAR, 0);
    m->Sci(SCI_SETMARGINLEFT, 0, 2);
    LayOutGutter(*m);
}

bool MemoFoldingOn(HWND memo) {
    const TMemo* m = CheckedMemo(memo);
    return m && m->folding;
}

void SetMemoBackground(HWND memo, unsigned color, bool plainText) {
    if (plainText) ::SendMessageW(memo, SCI_SETILEXER, 0, 0);
    ::SendMessageW(memo, SCI_STYLESETBACK, STYLE_DEFAULT, LPARAM(color));
    ::SendMessageW(memo, SCI_STYLECLEARALL, 0, 0);
}

void SetMemoTextStylesBack(HWND memo, unsigned color) {
    for (int i = 0; i <= STYLE_MAX; ++i)
        if (i <= STYLE_DEFAULT || i > STYLE_FOLDDISPLAYTEXT) ::SendMessageW(memo, SCI_STYLESETBACK, i, LPARAM(color));
}

void SetMemoPlainColors(HWND memo, unsigned fore, unsigned back) {
    ::SendMessageW(memo, SCI_SETILEXER, 0, 0);
    ::SendMessageW(memo, SCI_STYLESETFORE, STYLE_DEFAULT, LPARAM(fore));
    ::SendMessageW(memo, SCI_STYLESETBACK, STYLE_DEFAULT, LPARAM(back));
    ::SendMessageW(memo, SCI_STYLECLEARALL, 0, 0);
    // Text styled before keeps its style numbers; each one now draws the same.
    ::SendMessageW(memo, SCI_CLEARDOCUMENTSTYLE, 0, 0);
}

void SetMemoRuler(HWND memo, bool visible) {
    TMemo* m = CheckedMemo(memo);
    if (!m || m->ruler == visible) return;
    m->ruler = visible;
    m->rulerDrawn.clear();
    m->rulerMeasured = false;
    ::SetWindowPos(memo, nullptr, 0, 0, 0, 0,
                   SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::RedrawWindow(memo, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
}

bool MemoRulerVisible(HWND memo) {
    const TMemo* m = CheckedMemo(memo);
    return m && m->ruler;
}

bool SetMemoStyler(HWND memo, std::unique_ptr<IMemoStyler> styler) {
    TMemo* m = CheckedMemo(memo);
    if (!m) return false;
    m->styler = std::move(styler);
    return true;
}

IMemoStyler* MemoStyler(HWND memo) {
    TMemo* m = CheckedMemo(memo);
    return m ? m->styler.get() : nullptr;
}

void SetMemoWordRules(HWND memo, std::string_view extraWordChars, bool trimLoneQuotes) {
    TMemo* m = CheckedMemo(memo);
    if (!m) return;
    const std::string chars = MemoWordChars(extraWordChars);
    m->Sci(SCI_SETWORDCHARS, 0, reinterpret_cast<sptr_t>(chars.c_str()));
    m->trimLoneQuotes = trimLoneQuotes;
}

void SetMemoUrlHighlight(HWND memo, bool on) {
    TMemo* m = CheckedMemo(memo);
    if (!m || m->urls == on) return;
    m->urls = on;
    m->urlFrom = m->urlTo = -1;
    if (on) {
        m->Sci(SCI_INDICSETSTYLE, kUrlIndicator, INDIC_TEXTFORE);
        m->Sci(SCI_INDICSETFORE, kUrlIndicator, RGB(0, 0, 255));
        m->Sci(SCI_INDICSETSTYLE, kUrlLineIndicator, INDIC_PLAIN);
        m->Sci(SCI_INDICSETFORE, kUrlLineIndicator, RGB(0, 0, 255));
    } else {
        const sptr_t all = m->Sci(SCI_GETLENGTH);
        for (int ind : {kUrlIndicator, kUrlLineIndicator}) FillIndicator(*m, ind, 0, 0, all);
    }
    ::InvalidateRect(memo, nullptr, FALSE);
}

bool MemoUrlHighlight(HWND memo) {
    TMemo* m = CheckedMemo(memo);
    return m && m->urls;
}

void SetMemoUrlOpener(void (*open)(const std::wstring& target)) { gUrlOpener = open; }

void SetMemoIncrementalSearch(HWND memo, bool running) {
    if (TMemo* m = CheckedMemo(memo)) m->incSearch = running;
}

void ApplyMemoStyles(HWND memo, const TStyleSet& styles) {
    const auto rgb = [](uint32_t c) { return LPARAM(RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF)); };
    for (int style = 1; style < ssCount; ++style) {
        const TStyleLook* look = styles.Find(SqlStyleName(style));
        if (!look) continue;
        ::SendMessageW(memo, SCI_STYLESETFORE, WPARAM(style), rgb(look->fore));
        ::SendMessageW(memo, SCI_STYLESETBACK, WPARAM(style), rgb(look->back));
        ::SendMessageW(memo, SCI_STYLESETBOLD, WPARAM(style), look->bold);
        ::SendMessageW(memo, SCI_STYLESETITALIC, WPARAM(style), look->italic);
        if (!look->font.empty())
            ::SendMessageW(memo, SCI_STYLESETFONT, WPARAM(style),
                           reinterpret_cast<LPARAM>(Utf8Of(look->font.c_str()).c_str()));
        if (look->size) ::SendMessageW(memo, SCI_STYLESETSIZE, WPARAM(style), look->size);
    }
}

std::wstring MemoHintAt(HWND memo, POINT client) {
    std::wstring text;
    ::SendMessageW(memo, WM_QV_HINTAT, MAKEWPARAM(client.x, client.y), reinterpret_cast<LPARAM>(&text));
    return text;
}
void SetMemoCaretPastLineEnd(HWND memo, bool on) {
    ::SendMessageW(memo, SCI_SETVIRTUALSPACEOPTIONS, on ? SCVS_USERACCESSIBLE : SCVS_NONE, 0);
}
void SetMemoFoldEmptyLines(HWND memo, bool on) {
    ::SendMessageW(memo, SCI_SETPROPERTY, reinterpret_cast<WPARAM>("fold.compact"),
                   reinterpret_cast<LPARAM>(on ? "1" : "0"));
}
void ForgetMemoUndo(HWND memo) { ::SendMessageW(memo, SCI_EMPTYUNDOBUFFER, 0, 0); }
void SetMemoBehaviour(HWND memo, unsigned bits) { ::SendMessageW(memo, WM_QV_BEHAVIOUR, bits, 1); }
unsigned MemoBehaviour(HWND memo) { return unsigned(::SendMessageW(memo, WM_QV_BEHAVIOUR, 0, 0)); }
void EnableMemoSyncEdit(HWND memo, bool marks) { ::SendMessageW(memo, WM_QV_SYNCEDIT, 0, marks ? 2 : 1); }
bool AddMemoSyncEditRange(HWND memo) { return ::SendMessageW(memo, WM_QV_SYNCEDIT, 1, 0) != 0; }
bool RemoveMemoSyncEditRange(HWND memo) { return ::SendMessageW(memo, WM_QV_SYNCEDIT, 2, 0) != 0; }
bool MemoInSyncEditRange(HWND memo) { return ::SendMessageW(memo, WM_QV_SYNCEDIT, 3, 0) != 0; }

void MemoStyledText(HWND memo, bool selection, std::string& utf8, std::vector<uint8_t>& styles, TExportLook& look) {
    const auto sci = [memo](UINT m, WPARAM w = 0, LPARAM l = 0) { return ::SendMessageW(memo, m, w, l); };
    sptr_t from = 0, to = sptr_t(sci(SCI_GETLENGTH));
    if (selection && !sci(SCI_GETSELECTIONEMPTY)) {
        from = sptr_t(sci(SCI_GETSELECTIONSTART));
        to = sptr_t(sci(SCI_GETSELECTIONEND));
    }
    sci(SCI_COLOURISE, 0, -1);
    std::vector<char> cells(std::size_t(to - from) * 2 + 2, 0);
    Sci_TextRangeFull tr{{from, to}, cells.data()};
    sci(SCI_GETSTYLEDTEXTFULL, 0, reinterpret_cast<LPARAM>(&tr));
    utf8.resize(std::size_t(to - from));
    styles.resize(std::size_t(to - from));
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        utf8[i] = cells[2 * i];
        styles[i] = static_cast<uint8_t>(cells[2 * i + 1]);
    }
    auto lookOf = [&](int st) {
        TExportStyle e;
        e.fore = uint32_t(sci(SCI_STYLEGETFORE, WPARAM(st)));
        e.back = uint32_t(sci(SCI_STYLEGETBACK, WPARAM(st)));
        e.bold = sci(SCI_STYLEGETBOLD, WPARAM(st)) != 0;
        e.italic = sci(SCI_STYLEGETITALIC, WPARAM(st)) != 0;
        e.underline = sci(SCI_STYLEGETUNDERLINE, WPARAM(st)) != 0;
        return e;
    };
    look.defaults = lookOf(STYLE_DEFAULT);
    look.styles.clear();
    for (int st = 0; st < 256; ++st) look.styles.push_back(lookOf(st));
    char font[128] = {};
    sci(SCI_STYLEGETFONT, STYLE_DEFAULT, reinterpret_cast<LPARAM>(font));
    look.font = DecodeUtf8(font);
    look.sizePoints = int(sci(SCI_STYLEGETSIZE, STYLE_DEFAULT));
}

bool CopyMemoAsRtf(HWND memo) {
    std::string utf8;
    std::vector<uint8_t> styles;
    TExportLook look;
    MemoStyledText(memo, true, utf8, styles, look);
    const std::string rtf = StyledRtf(utf8, styles, look);
    const std::wstring plain = DecodeUtf8(utf8);
    if (!::OpenClipboard(memo)) return false;
    ::EmptyClipboard();
    auto put = [](UINT format, const void* data, std::size_t bytes) {
        HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
        if (!h) return;
        if (void* p = ::GlobalLock(h)) {
            std::memcpy(p, data, bytes);
            ::GlobalUnlock(h);
            if (::SetClipboardData(format, h)) return;
        }
        ::GlobalFree(h);
    };
    put(CF_UNICODETEXT, plain.c_str(), (plain.size() + 1) * sizeof(wchar_t));
    static const UINT cfRtf = ::RegisterClipboardFormatW(L"Rich Text Format");
    put(cfRtf, rtf.c_str(), rtf.size() + 1);
    ::CloseClipboard();
    return true;
}

} // namespace qv
