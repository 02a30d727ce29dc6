// The highlighter of very large SQL texts: a small tokenizer that styles only the text it is
// asked for (one token at a time, nothing above the asked position is read) plus the list of
// the block comments and strings that span lines, kept up to date after each edit by a scan
// that starts at the last recorded construct before the edit and stops as soon as its state
// agrees again with the list it had (so an edit costs the lines it touches, not the text after
// it). Line comments ("--") are skipped by the scan and a backslash before a quote keeps the
// quote inside the string, in the scan as in the tokenizer: an apostrophe in "-- don't" opens
// nothing.
//
// Positions are byte offsets of a UTF-8 text; every byte above 127 is an identifier character.
// The text is read through TTextView, a window of the document: outside it the text reads as
// #0 (its end), so a caller hands a window that reaches past what it asks to be styled.
#pragma once
#include <cstddef>
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "ui/synedit/SqlLexer.h"

namespace qv {

struct TTextView {
    const char* p = nullptr; // the bytes of [base, base + len)
    std::ptrdiff_t base = 0; // their position in the document
    std::ptrdiff_t len = 0;
    char At(std::ptrdiff_t pos) const noexcept { return pos >= base && pos < base + len ? p[pos - base] : '\0'; }
    std::ptrdiff_t End() const noexcept { return base + len; }
    static TTextView Of(std::string_view s) noexcept { return {s.data(), 0, std::ptrdiff_t(s.size())}; }
};

// The whole document for the range scan, read in windows: View(from) answers a window that
// begins at or before `from` and reaches at least one byte past it (or to the end).
class ITextSource {
public:
    virtual ~ITextSource() = default;
    virtual std::ptrdiff_t Length() const = 0;
    virtual TTextView View(std::ptrdiff_t from) const = 0;
};
// A document held in one piece.
class TStringSource final : public ITextSource {
public:
    explicit TStringSource(std::string_view s) : FText(s) {}
    std::ptrdiff_t Length() const override { return std::ptrdiff_t(FText.size()); }
    TTextView View(std::ptrdiff_t) const override { return TTextView::Of(FText); }

private:
    std::string_view FText;
};

class THugeTextHighlighter {
public:
    struct TRange {
        std::ptrdiff_t start, end; // [start, end)
        bool operator==(const TRange&) const = default;
    };
    // A recorded construct over lines. Its kind is kept with it: a view that begins inside it
    // cannot read its first character.
    struct TConstruct {
        std::ptrdiff_t start, end; // [start, end)
        bool comment;              // a block comment, else a string
        bool operator==(const TConstruct&) const = default;
    };
    struct TEntry {
        int style; // a TSqlStyle
        std::ptrdiff_t start, end;
    };

    // Binds to a dialect: its database kind decides the quoted-identifier character ("[" for
    // SQL Server, Sybase and Access, the backquote for MySQL, none otherwise) and its words are
    // looked up for keywords. A second Init keeps the words of the first (looked up first) and
    // takes the new kind's delimiter.
    void Init(TSqlDialect dialect);
    TSqlDialect Dialect() const noexcept { return FDialect; }
    int DbType() const noexcept { return FDbType; }

    // One request of a painting memo: the style of the text at `pos`, whose run ends at `end`.
    // `top` is the start of the first visible line: text above it is skipped in one step.
    // Returns false when the run has no style (blanks, the skipped text, the end of the text);
    // else `entry` holds the style and the run, which may begin before `pos` (a range).
    bool GetStyleEntry(const TTextView& text, std::ptrdiff_t top, std::ptrdiff_t pos, std::ptrdiff_t& end,
                       TEntry& entry);
    // Styles [from, to) into out[0 .. to - from): from must be a line start (or the end of a
    // token); blanks get ssDefault. Tokens running past `to` are cut there. The view need not
    // reach back to the start of a construct holding `from`. While a scan is pending, the
    // construct still open where it stands runs on past it (as one left open at the end does):
    // the styles hold for spans ending at or before that position's line start.
    void StyleRange(const TTextView& text, std::ptrdiff_t from, std::ptrdiff_t to, uint8_t* out) const;

    // Records the constructs that span lines from `start` on, to the end; the ranges found are
    // appended.
    void ScanRanges(const ITextSource& text, std::ptrdiff_t start);
    // A scan left pending (by a limit) reads on for up to `bytes`; true once the list is whole.
    bool ContinueScan(const ITextSource& text, std::ptrdiff_t bytes);
    // Up to where the list is known: the end of the text unless a scan is pending.
    std::ptrdiff_t KnownTo(std::ptrdiff_t length) const noexcept { return FScanEnd < 0 ? length : FScanEnd; }
    // The text changed at pos: `delta` bytes inserted (negative: deleted) there; `text` reads
    // the new text. Rescans from the start of pos's line (or of the construct holding it) and
    // stops at the first line start after the edit where it agrees with the ranges it had, or
    // `limit` bytes past the edit, leaving the rest pending (see ContinueScan). The first
    // change after Create or Reset scans from the start, `limit` bytes at most.
    // Returns the span whose styling may have changed beyond the edited lines (through the end
    // of the line where it ends; [pos, pos) when none; to the end of the text when a construct
    // is left open).
    TRange TextChanged(const ITextSource& text, std::ptrdiff_t pos, std::ptrdiff_t delta,
                       std::ptrdiff_t limit = PTRDIFF_MAX);
    // Forgets every range: the next TextChanged scans the whole text.
    void Reset() noexcept;

    const std::vector<TConstruct>& Ranges() const noexcept { return FCmts; }
    // Where the construct that is still open at the end of the text starts; -1 when none.
    std::ptrdiff_t OpenConstruct() const noexcept { return FOpenStart; }

private:
    struct TScan {
        int state = 0;
        std::ptrdiff_t start = 0; // the open construct's first character
    };
    std::vector<TConstruct> FCmts;
    std::vector<TSqlDialect> FWords; // dialects whose words are keywords, in the order of Init
    TSqlDialect FDialect = sdTSql;
    int FDbType = -1;
    char FDelim = 0;
    bool FScanned = false;          // FCmts describes the text (else the next change scans all)
    std::ptrdiff_t FOpenStart = -1; // the unclosed construct at the end of the last scan
    bool FOpenComment = false;      // and its kind
    std::ptrdiff_t FScanEnd = -1;   // a pending scan's position, -1 when none
    TScan FScanState;               // and its state there
    std::ptrdiff_t FPrevNext = 0;   // end of the token styled last, and its style (-1 none)
    int FPrevStl = -1;
    struct TWordSlot {
        char word[16];      // upper-cased, zero-padded
        uint8_t len = 0xFF; // 0xFF: empty
        int style = 0;
    };
    mutable std::array<TWordSlot, 512> FWordCache{}; // words up to 16 bytes and their styles

    // Scans from `from` to the end, or to `stopAt`; ranges are appended to `out`. Stops early
    // (`synced`) at a line start at or after `syncFrom` in code where `agrees(pos)` holds.
    // Returns where it stopped.
    template <class Agrees>
    std::ptrdiff_t Scan(const ITextSource& text, std::ptrdiff_t from, TScan& st, std::vector<TConstruct>& out,
                        std::ptrdiff_t syncFrom, Agrees&& agrees, std::ptrdiff_t stopAt, bool& synced) const;
    // One token at pos (not inside a range): its end and style (-1: none).
    int Token(const TTextView& text, std::ptrdiff_t pos, std::ptrdiff_t& end) const;
    int Word(const TTextView& text, std::ptrdiff_t pos,
             std::ptrdiff_t& end) const; // a word at pos: keyword or identifier
    int WordStyle(std::string_view word) const;
    // Index of the last range starting at or before pos; -1 when none.
    std::ptrdiff_t RangeAt(std::ptrdiff_t pos) const noexcept;
    // The construct left open where what is known ends (the end of the text, or a pending
    // scan's position): its start, -1 when none.
    std::ptrdiff_t OpenAtKnownEnd(bool& comment) const noexcept;
};

} // namespace qv
