#include "ui/synedit/win/HugeStyler.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <forward_list>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "ILexer.h"
#include "ILoader.h"
#include "Scintilla.h"
#include "ScintillaTypes.h"
#include "ui/synedit/HugeStyleJob.h"
// The core's document, to watch its changes and style it directly (headers of the same build).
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

#include "ui/synedit/HugeText.h"
#include "ui/synedit/win/SynMemo.h"

namespace qv {

namespace {

using SciDoc = Scintilla::Internal::Document;
using Clock = std::chrono::steady_clock;

constexpr std::ptrdiff_t kWindow = 1 << 18;    // bytes a view of the text reads at once
constexpr std::ptrdiff_t kLookAhead = 1 << 16; // text past a styled span that its tokens may reach
constexpr std::ptrdiff_t kSlice = 1 << 16;     // bytes styled between looks at the input queue
constexpr int kScreenLines = 400;              // what one request styles at most, before its end
constexpr std::ptrdiff_t kScanLimit = 1 << 20; // range scan the attach runs at once
// Range scan an edit runs at once: a quote typed opens a string to the next one, and the scan
// behind it must not hold the key's paint up (256 KB: under a millisecond, many screens).
constexpr std::ptrdiff_t kEditScanLimit = 1 << 18;
constexpr std::ptrdiff_t kScanSlice = 1 << 19; // range scan between looks at the input queue
constexpr auto kIdleBudget = std::chrono::milliseconds(6);
// After an edit the background job waits for this long without edits before it starts again:
// its start moves the buffer's gap to the end, which a steady run of keys should not pay.
constexpr auto kQuietAfterEdit = std::chrono::milliseconds(250);
constexpr int kMaxWorkers = 8;
// Less than this left to scan and style (what an edit left) is done by the idle rounds on the
// GUI thread, in slices that give way to input (8 MB: a quarter of a second of work at most);
// a job would first pull the buffer's gap to the end, and the next key at the caret would pay
// to bring it back (tens of milliseconds in a 100 MB text).
constexpr std::ptrdiff_t kJobFrom = std::ptrdiff_t(8) << 20;
constexpr std::ptrdiff_t kApplySlice = 1 << 17; // styles copied into the document between looks at the queue

// Byte spans [a, b) in order, apart; every bound is a line start or the end of the text.
class TSpans {
    using TSpan = std::pair<std::ptrdiff_t, std::ptrdiff_t>;
    std::vector<TSpan> FSpans;
    std::vector<TSpan>::const_iterator Containing(std::ptrdiff_t a) const {
        return std::lower_bound(FSpans.begin(), FSpans.end(), a,
                                [](const TSpan& s, std::ptrdiff_t x) { return s.second <= x; });
    }

public:
    bool Empty() const noexcept { return FSpans.empty(); }
    bool Covers(std::ptrdiff_t a, std::ptrdiff_t b) const {
        const auto it = Containing(a);
        return it != FSpans.end() && it->first <= a && it->second >= b;
    }
    void Add(std::ptrdiff_t a, std::ptrdiff_t b) {
        if (b <= a) return;
        auto it = std::lower_bound(FSpans.begin(), FSpans.end(), a,
                                   [](const auto& s, std::ptrdiff_t x) { return s.second < x; });
        auto last = it;
        while (last != FSpans.end() && last->first <= b) {
            a = std::min(a, last->first);
            b = std::max(b, last->second);
            ++last;
        }
        it = FSpans.erase(it, last);
        FSpans.insert(it, {a, b});
    }
    void Remove(std::ptrdiff_t a, std::ptrdiff_t b) {
        if (b <= a) return;
        std::vector<std::pair<std::ptrdiff_t, std::ptrdiff_t>> out;
        out.reserve(FSpans.size() + 1);
        for (const auto& s : FSpans) {
            if (s.second <= a || s.first >= b) {
                out.push_back(s);
                continue;
            }
            if (s.first < a) out.push_back({s.first, a});
            if (s.second > b) out.push_back({b, s.second});
        }
        FSpans.swap(out);
    }
    // Positions move with an edit: `delta` bytes inserted (negative: deleted) at pos.
    void Shift(std::ptrdiff_t pos, std::ptrdiff_t delta) {
        const auto move = [&](std::ptrdiff_t x) {
            if (delta >= 0) return x >= pos ? x + delta : x;
            return x <= pos ? x : std::max(pos, x + delta);
        };
        for (auto& s : FSpans) s = {move(s.first), move(s.second)};
        std::erase_if(FSpans, [](const auto& s) { return s.second <= s.first; });
    }
    // The uncovered spans of [a, b), in order.
    std::vector<std::pair<std::ptrdiff_t, std::ptrdiff_t>> Gaps(std::ptrdiff_t a, std::ptrdiff_t b) const {
        std::vector<std::pair<std::ptrdiff_t, std::ptrdiff_t>> out;
        for (auto g = FirstGap(a, b); g.first < g.second; g = FirstGap(g.second, b)) out.push_back(g);
        return out;
    }
    // The first uncovered span inside [a, b), or {b, b}.
    std::pair<std::ptrdiff_t, std::ptrdiff_t> FirstGap(std::ptrdiff_t a, std::ptrdiff_t b) const {
        for (auto it = Containing(a); a < b; ++it) {
            if (it == FSpans.end()) return {a, b};
            if (it->first > a) return {a, std::min(b, it->first)};
            a = std::max(a, it->second);
        }
        return {b, b};
    }
};

// The core stores styles through a call for each byte (some 10 ms a megabyte on the GUI thread:
// the whole of the background styling's cost there). The finished chunks are copied into its
// style buffer instead, a private member of its cell buffer, reached without changing the core:
// an explicit instantiation may name a private member, and the function it defines hands out
// the member's pointer.
template <class Tag, typename Tag::type Member>
struct TReach {
    friend typename Tag::type Reach(Tag) noexcept { return Member; }
};
struct TDocCells {
    using type = Scintilla::Internal::CellBuffer SciDoc::*;
    friend type Reach(TDocCells) noexcept;
};
struct TCellStyles {
    using type = Scintilla::Internal::SplitVector<char> Scintilla::Internal::CellBuffer::*;
    friend type Reach(TCellStyles) noexcept;
};
template struct TReach<TDocCells, &SciDoc::cb>;
template struct TReach<TCellStyles, &Scintilla::Internal::CellBuffer::style>;

// styles[0 .. n) become the styles of [pos, pos + n), written on both sides of the buffer's gap
// where it stands (the gaps stay where the memo walks them). Nothing is told: the caller tells
// the views. False (nothing written) when the document keeps no styles for that span.
bool CopyStyles(SciDoc& doc, std::ptrdiff_t pos, std::ptrdiff_t n, const uint8_t* styles) {
    Scintilla::Internal::SplitVector<char>& buf = (doc.*Reach(TDocCells{})).*Reach(TCellStyles{});
    if (pos < 0 || n <= 0 || buf.Length() < pos + n) return false;
    const std::ptrdiff_t split = std::clamp<std::ptrdiff_t>(buf.GapPosition(), pos, pos + n);
    // The element pointers are const for readers; the buffer itself is the document's own.
    if (split > pos) std::memcpy(const_cast<char*>(buf.ElementPointer(pos)), styles, std::size_t(split - pos));
    if (pos + n > split)
        std::memcpy(const_cast<char*>(buf.ElementPointer(split)), styles + (split - pos), std::size_t(pos + n - split));
    return true;
}

class THugeDoc;
std::map<SciDoc*, std::weak_ptr<THugeDoc>>& Docs() {
    static std::map<SciDoc*, std::weak_ptr<THugeDoc>> docs;
    return docs;
}
std::map<UINT_PTR, THugeDoc*>& Timers() {
    static std::map<UINT_PTR, THugeDoc*> timers;
    return timers;
}

// The document read through its range pointer, a window at a time.
class TDocSource final : public ITextSource {
public:
    explicit TDocSource(SciDoc& doc) : FDoc(doc) {}
    std::ptrdiff_t Length() const override { return FDoc.Length(); }
    TTextView View(std::ptrdiff_t from) const override {
        const std::ptrdiff_t len = FDoc.Length();
        from = std::clamp<std::ptrdiff_t>(from, 0, len);
        const std::ptrdiff_t n = std::min(kWindow, len - from);
        return {n > 0 ? FDoc.RangePointer(from, n) : "", from, n};
    }

private:
    SciDoc& FDoc;
};

class THugeDoc final : public Scintilla::Internal::DocWatcher {
public:
    THugeDoc(SciDoc* doc, TSqlDialect dialect) : FDoc(doc) {
        FHl.Init(dialect);
        FDoc->AddWatcher(this, nullptr);
        FHl.TextChanged(TDocSource(*FDoc), 0, FDoc->Length(), kScanLimit); // the rest in idle time
        StartIdle();
    }
    ~THugeDoc() override {
        FJob.reset();
        StopIdle();
        if (FDoc) {
            FDoc->RemoveWatcher(this, nullptr);
            Docs().erase(FDoc);
        }
    }
    THugeDoc(const THugeDoc&) = delete;
    THugeDoc& operator=(const THugeDoc&) = delete;

    void Init(TSqlDialect dialect) {
        StopJob();
        FHl.Init(dialect);
        StartIdle();
    }
    // More left to scan and style than the GUI thread's idle rounds take on (kJobFrom).
    bool ManyLeft() const {
        const std::ptrdiff_t len = FDoc->Length();
        std::ptrdiff_t left = len - std::min(len, FHl.KnownTo(len));
        for (auto g = FStyled.FirstGap(0, len); g.first < g.second && left < kJobFrom;
             g = FStyled.FirstGap(g.second, len))
            left += g.second - g.first;
        return left >= kJobFrom;
    }
    bool FullyStyled() const {
        if (!FDoc) return true;
        const std::ptrdiff_t len = FDoc->Length();
        return FHl.KnownTo(len) >= len && (len == 0 || FStyled.Covers(0, len));
    }

    // What a view shows is styled before it paints.
    void BeforePaint(HWND memo) {
        if (!FDoc) return;
        const auto send = [&](UINT m, WPARAM w = 0) { return ::SendMessageW(memo, m, w, 0); };
        const auto first = Sci::Line(send(SCI_DOCLINEFROMVISIBLE, WPARAM(send(SCI_GETFIRSTVISIBLELINE))));
        const auto count = Sci::Line(send(SCI_LINESONSCREEN)) + 2;
        StyleKeepingEnd(FDoc->LineStart(first), FDoc->LineStart(first + count));
    }

    void NotifyModifyAttempt(SciDoc*, void*) override {}
    void NotifySavePoint(SciDoc*, void*, bool) override {}
    void NotifyModified(SciDoc*, Scintilla::Internal::DocModification mh, void*) override {
        using Scintilla::ModificationFlags;
        const auto has = [&](ModificationFlags f) { return (int(mh.modificationType) & int(f)) != 0; };
        // The background job reads the text through a plain pointer: it ends before the text changes.
        if (has(ModificationFlags::BeforeInsert) || has(ModificationFlags::BeforeDelete)) return StopJob();
        const bool ins = has(ModificationFlags::InsertText), del = has(ModificationFlags::DeleteText);
        if (!ins && !del) return;
        const std::ptrdiff_t pos = mh.position, delta = ins ? mh.length : -mh.length;
        StopJob();
        FLastEdit = Clock::now();
        FStyled.Shift(pos, delta);
        const THugeTextHighlighter::TRange span = FHl.TextChanged(TDocSource(*FDoc), pos, delta, kEditScanLimit);
        // The edited lines, and what the scan says changed, are styled anew.
        Unstyle(pos, pos + std::max<std::ptrdiff_t>(delta, 0));
        if (span.end > span.start) Unstyle(span.start, span.end);
        StartIdle();
    }
    void NotifyDeleted(SciDoc*, void*) noexcept override {
        FJob.reset();
        StopIdle();
        Docs().erase(FDoc);
        FDoc = nullptr;
    }
    // Scintilla wants [endStyled, pos): what is not yet styled of its last few screens.
    void NotifyStyleNeeded(SciDoc*, void*, Sci::Position pos) override {
        if (!FDoc) return;
        const Sci::Line lastLine = FDoc->SciLineFromPosition(pos);
        const std::ptrdiff_t from =
            std::max<std::ptrdiff_t>(FDoc->LineStart(FDoc->SciLineFromPosition(FDoc->GetEndStyled())),
                                     FDoc->LineStart(std::max<Sci::Line>(0, lastLine - kScreenLines)));
        StyleGaps(from, FDoc->LineStart(lastLine + 1));
        FDoc->StartStyling(std::max<Sci::Position>(pos, FDoc->GetEndStyled()));
    }
    void NotifyErrorOccurred(SciDoc*, void*, Scintilla::Status) override {}

    // One round of idle styling: slices until the budget is spent or a message waits. Waiting
    // input or a paint is let through and the timer (whose message comes after them) resumes
    // the styling; after other messages, or a spent budget, a message posted to a view resumes
    // it as soon as the messages before it are handled, so a steady stream of posted messages
    // cannot hold the styling back to one slice a timer tick.
    // Once no edit came for a moment, a large rest (an open file, a comment opened near the top)
    // is done by a background job on worker threads, and a round copies its finished chunks into
    // the document; a small rest, and everything when no worker can start, the rounds style
    // themselves.
    void Idle() {
        FPosted = false;
        if (!FDoc) return StopIdle();
        const auto t0 = Clock::now();
        if (!FJob && !FNoThreads && t0 - FLastEdit >= kQuietAfterEdit && !FullyStyled()) {
            if (!ManyLeft()) return IdleHere(t0);
            StartJob();
        }
        if (FJob) return TakeFromJob(t0);
        if (FNoThreads) IdleHere(t0);
    }
    // The memos that show the document (to post the resuming message to).
    void AddView(HWND memo) { FViews.push_back(memo); }
    void RemoveView(HWND memo) { std::erase(FViews, memo); }

    // Worker threads read the text in place while the job runs.
    bool JobRunning() const { return FJob != nullptr; }

private:
    SciDoc* FDoc;
    THugeTextHighlighter FHl;
    TSpans FStyled;
    std::vector<uint8_t> FBuf;
    UINT_PTR FTimer = 0;
    std::vector<HWND> FViews;
    bool FPosted = false; // a resuming message is on its way
    std::unique_ptr<THugeStyleJob> FJob;
    bool FJobScanTaken = false;   // FHl holds the job's whole range scan
    THugeStyleJob::TChunk FChunk; // taken from the job, copied into the document up to FChunkDone
    std::size_t FChunkDone = 0;
    bool FNoThreads = false; // no worker could be started: idle rounds style themselves
    Clock::time_point FLastEdit{};

    // Waiting input or a paint ends a round (the timer resumes); other messages or a spent budget
    // post the resuming message.
    bool RoundOver(Clock::time_point t0) {
        const DWORD waiting = HIWORD(::GetQueueStatus(QS_INPUT | QS_PAINT | QS_POSTMESSAGE | QS_SENDMESSAGE));
        if (waiting & (QS_INPUT | QS_PAINT)) return true;
        if (waiting || Clock::now() - t0 > kIdleBudget) {
            PostIdle();
            return true;
        }
        return false;
    }
    void StartJob() {
        const std::ptrdiff_t len = FDoc->Length();
        // The job starts only here, in a message of its own, never inside a handler that is
        // changing or reallocating the text; the gap goes to the end, so reading the text on
        // the GUI thread (painting) never moves it while the job runs.
        const std::string_view text(FDoc->BufferPointer(), std::size_t(len));
        const int workers = std::clamp(int(std::thread::hardware_concurrency()) - 1, 1, kMaxWorkers);
        try {
            FJob = std::make_unique<THugeStyleJob>(text, FHl, FStyled.Gaps(0, len), workers);
            FJobScanTaken = false;
        } catch (const std::system_error&) {
            FNoThreads = true;
        }
    }
    // Ends the job, keeping how far its range scan got.
    void StopJob() {
        if (!FJob) return;
        if (std::optional<THugeTextHighlighter> hl = FJob->Stop()) FHl = std::move(*hl);
        FJob.reset();
        FChunk = {};
        FChunkDone = 0;
    }
    void TakeFromJob(Clock::time_point t0) {
        // The chunks' styles are final before the scan is whole (each was styled by what the
        // scan knew up to its end); the document counts as styled once the scan is taken.
        if (!FJobScanTaken) {
            if (std::optional<THugeTextHighlighter> hl = FJob->TakeScanned()) {
                FHl = std::move(*hl);
                FJobScanTaken = true;
            }
        }
        // A chunk is copied into the core's style buffer whole (a tenth of a millisecond a
        // megabyte); where the core keeps no styles it goes through the core in slices (several
        // ns a byte). It counts as styled once whole, as the styled spans end at line starts.
        THugeStyleJob::TChunk& c = FChunk;
        while (FChunkDone < c.styles.size() || FJob->TakeChunk(c)) {
            if (FChunkDone >= c.styles.size()) FChunkDone = 0;
            const std::ptrdiff_t at = c.start + std::ptrdiff_t(FChunkDone);
            if (FChunkDone == 0 && CopyStyles(*FDoc, at, std::ptrdiff_t(c.styles.size()), c.styles.data())) {
                FChunkDone = c.styles.size();
                StylesCopied(c.start, c.start + std::ptrdiff_t(c.styles.size()));
            } else {
                const std::size_t n = std::min(c.styles.size() - FChunkDone, std::size_t(kApplySlice));
                const Sci::Position end = FDoc->GetEndStyled();
                FDoc->StartStyling(at);
                FDoc->SetStyles(std::ptrdiff_t(n), reinterpret_cast<const char*>(c.styles.data() + FChunkDone));
                FDoc->StartStyling(end);
                FChunkDone += n;
            }
            if (FChunkDone == c.styles.size()) {
                FStyled.Add(c.start, c.start + std::ptrdiff_t(c.styles.size()));
                FJob->GiveBack(std::move(c.styles));
                c.styles = {};
                FChunkDone = 0;
                if (FullyStyled()) return FinishJob();
            }
            if (RoundOver(t0)) return;
        }
        if (FJob->Done()) FinishJob();
    }
    // Styles copied past the core: the views lay their lines out again (a new style clock
    // makes them check every line they keep laid out against the document), and a view that
    // shows a line of [a, b) paints again (its styles there may have been provisional).
    void StylesCopied(std::ptrdiff_t a, std::ptrdiff_t b) {
        FDoc->IncrementStyleClock();
        for (HWND v : FViews) {
            const auto send = [&](UINT m, WPARAM w = 0) { return ::SendMessageW(v, m, w, 0); };
            const auto first = Sci::Line(send(SCI_DOCLINEFROMVISIBLE, WPARAM(send(SCI_GETFIRSTVISIBLELINE))));
            const auto count = Sci::Line(send(SCI_LINESONSCREEN)) + 2;
            if (FDoc->LineStart(first) < b && FDoc->LineStart(first + count) > a) ::InvalidateRect(v, nullptr, FALSE);
        }
    }
    // The job is over: what a failed one left unstyled is styled by the idle rounds here.
    void FinishJob() {
        const bool failed = FJob->Failed();
        StopJob();
        if (failed) FNoThreads = true;
        if (FullyStyled())
            StopIdle();
        else
            PostIdle();
    }
    void IdleHere(Clock::time_point t0) {
        const std::ptrdiff_t len = FDoc->Length();
        while (true) {
            if (FHl.KnownTo(len) < len) {
                // The range scan first: styles past it would only be provisional.
                FHl.ContinueScan(TDocSource(*FDoc), kScanSlice);
            } else {
                const auto gap = FStyled.FirstGap(0, len);
                if (gap.first >= gap.second) return StopIdle();
                const Sci::Line l = FDoc->SciLineFromPosition(std::min(gap.second, gap.first + kSlice));
                StyleKeepingEnd(gap.first,
                                std::min(gap.second, std::max<std::ptrdiff_t>(FDoc->LineStart(l + 1), gap.first + 1)));
            }
            if (RoundOver(t0)) return;
        }
    }

    void PostIdle() {
        if (FPosted) return;
        for (HWND v : FViews)
            if (::PostMessageW(v, WM_QV_STYLERIDLE, 0, 0)) {
                FPosted = true;
                return;
            }
    }

    static void CALLBACK TimerProc(HWND, UINT, UINT_PTR id, DWORD) {
        const auto it = Timers().find(id);
        if (it != Timers().end()) it->second->Idle();
    }
    void StartIdle() {
        if (FTimer || FullyStyled()) return;
        FTimer = ::SetTimer(nullptr, 0, 10, &TimerProc);
        if (FTimer) Timers()[FTimer] = this;
    }
    void StopIdle() {
        if (!FTimer) return;
        ::KillTimer(nullptr, FTimer);
        Timers().erase(FTimer);
        FTimer = 0;
    }
    // [a, b) widened to whole lines is no longer styled.
    void Unstyle(std::ptrdiff_t a, std::ptrdiff_t b) {
        const Sci::Line la = FDoc->SciLineFromPosition(a), lb = FDoc->SciLineFromPosition(b);
        FStyled.Remove(FDoc->LineStart(la), FDoc->LineStart(lb + 1));
    }
    // Styles the unstyled lines of [a, b) (line starts), leaving Scintilla's styled end where it was.
    void StyleKeepingEnd(std::ptrdiff_t a, std::ptrdiff_t b) {
        const Sci::Position end = FDoc->GetEndStyled();
        StyleGaps(a, b);
        FDoc->StartStyling(end);
    }
    void StyleGaps(std::ptrdiff_t a, std::ptrdiff_t b) {
        b = std::min<std::ptrdiff_t>(b, FDoc->Length());
        while (a < b) {
            const auto gap = FStyled.FirstGap(a, b);
            if (gap.first >= gap.second) break;
            StyleSpan(gap.first, gap.second);
            a = gap.second;
        }
    }
    void StyleSpan(std::ptrdiff_t a, std::ptrdiff_t b) {
        const std::ptrdiff_t len = FDoc->Length();
        const std::ptrdiff_t n = b - a, view = std::min(len - a, n + kLookAhead);
        if (n <= 0) return;
        const TTextView text{FDoc->RangePointer(a, view), a, view};
        FBuf.resize(std::size_t(n));
        FHl.StyleRange(text, a, b, FBuf.data());
        FDoc->StartStyling(a);
        FDoc->SetStyles(n, reinterpret_cast<const char*>(FBuf.data()));
        // Past the range scan the styles are provisional: styled again once the scan is there.
        const std::ptrdiff_t known = FHl.KnownTo(len);
        FStyled.Add(a, std::min(b, known >= len ? len : FDoc->LineStart(FDoc->SciLineFromPosition(known))));
    }
};

class TViewStyler final : public IMemoStyler {
public:
    TViewStyler(std::shared_ptr<THugeDoc> doc, HWND memo) : FDoc(std::move(doc)), FMemo(memo) { FDoc->AddView(memo); }
    ~TViewStyler() override { FDoc->RemoveView(FMemo); }
    TViewStyler(const TViewStyler&) = delete;
    TViewStyler& operator=(const TViewStyler&) = delete;
    void BeforePaint(HWND memo) override { FDoc->BeforePaint(memo); }
    void Idle() override { FDoc->Idle(); }
    bool HoldsText() const override { return FDoc->JobRunning(); }
    THugeDoc& Doc() const { return *FDoc; }

private:
    std::shared_ptr<THugeDoc> FDoc;
    HWND FMemo;
};

} // namespace

bool AttachHugeHighlighter(HWND memo, TSqlDialect dialect) {
    if (!::SendMessageW(memo, WM_QV_MEMOPROBE, 0, 0)) return false;
    auto* doc = reinterpret_cast<SciDoc*>(::SendMessageW(memo, SCI_GETDOCPOINTER, 0, 0));
    if (!doc) return false;
    // No lexer: the document asks its watchers to style.
    ::SendMessageW(memo, SCI_SETILEXER, 0, 0);
    std::shared_ptr<THugeDoc> shared = Docs()[doc].lock();
    if (shared) {
        shared->Init(dialect);
    } else {
        shared = std::make_shared<THugeDoc>(doc, dialect);
        Docs()[doc] = shared;
    }
    if (!SetMemoStyler(memo, std::make_unique<TViewStyler>(shared, memo))) return false;
    ::InvalidateRect(memo, nullptr, FALSE);
    return true;
}

bool HugeHighlighterAttached(HWND memo) { return dynamic_cast<TViewStyler*>(MemoStyler(memo)) != nullptr; }

bool HugeTextFullyStyled(HWND memo) {
    const auto* v = dynamic_cast<TViewStyler*>(MemoStyler(memo));
    return v && v->Doc().FullyStyled();
}

} // namespace qv
