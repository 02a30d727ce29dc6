// What a target's shared timers do as the user types and rests, and where the automatic comment
// selection finds its "/*{ ... }*/" range: decisions over plain values, carried out by the
// target's window procedure.
#pragma once
#include <optional>
#include <string>

namespace qv {

// Message numbers the rules look at (the Win32 values).
namespace wm {
constexpr unsigned KeyDown = 0x0100, KeyUp = 0x0101, Char = 0x0102, LButtonDown = 0x0201, LButtonUp = 0x0202;
}

enum class TTimerStep { None, Stop, Start };

// The hint and syntax timers after a message reached the host: a click, Backspace or Escape stops
// the hint timer; a character or Delete (re)starts the timers. Nothing while the completion list
// is open.
TTimerStep TimersAfterHost(unsigned msg, unsigned key, bool listOpen);

// One tick of the syntax timer: idleSec counts the seconds since the last edit.
struct TSyntaxTick {
    int idleSec = 0;
    bool runCheck = false;  // the delay was just reached: the background syntax check runs
    bool checkRepo = false; // a minute of rest: the code-repository reminder may appear
};
// delay is the automatic check's delay in seconds (0: off); mayCheck says the target may run
// it now (not suspended, a kind that checks, not switched off, connected).
TSyntaxTick SyntaxTimerTick(int idleSec, int delay, bool mayCheck, bool hasRepoIcon);

// The hint timer's statement help: the head of an ALTER, CREATE, DROP or ANALYZE statement
// that the part of the caret line left of the caret begins with after its indentation (the
// keyword followed by a blank, a control character or the end; then the next word, and for
// "OR REPLACE" the word after it). keyword and head as written; consumed: the column right
// after the characters read; words: a word followed the keyword.
struct TStmtHelpHead {
    std::wstring keyword, head;
    int consumed = 0;
    bool words = false;
};
std::optional<TStmtHelpHead> StatementHelpHead(const std::wstring& leftOfCaret);
// The hint of the statement help: two parts when the SQL reference names the keyword node at
// the caret (nodeName), else one; keyText names the key of "Show SQL Reference".
std::wstring StatementHelpText(const TStmtHelpHead& h, const std::wstring& keyText, const std::wstring& nodeName);

// The keys whose release runs the automatic comment selection and the bracket highlighting.
bool IsCaretMoveKeyUp(unsigned key);

// The range "/*{" ... "}*/" around the caret on one line: [start, end) in characters, found
// leftwards from the caret for "/*" followed by "{", then rightwards for "}*/"; the caret must
// lie within the range, either end included.
struct TCommentRange {
    int start = 0, end = 0;
    bool operator==(const TCommentRange&) const = default;
};
std::optional<TCommentRange> FindAutoComment(const std::wstring& line, int caret);

} // namespace qv
