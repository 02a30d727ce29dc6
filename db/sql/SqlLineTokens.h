// The SQL tokens of one line of text as the editor features step through them: the token left
// or right of a position, the comment blanking of a line, the operator and quote characters and
// the first word of a text. The editor adapters read a line and call these; nothing here reads
// an editor. Characters are UTF-16 code units; none of these allocates beyond the token text.
#pragma once
#include <string>
#include <string_view>

namespace qv {

// A character separates when it is below 128 and not in the test's word set; with delim the
// quote characters (" [ ] `) do not separate.
using TIsSeparFunc = bool (*)(wchar_t ch, bool delim);
bool IsSeparStd(wchar_t ch, bool delim);
bool IsSeparSql(wchar_t ch, bool delim); // also % and @ are word characters
bool IsSeparPg(wchar_t ch, bool delim);  // also % is a word character

// One line as the scanners read it: CR LF before the text, LF and NUL after it (frame[0..1],
// the text at frame + 2, frame[len + 2], frame[len + 3]); size is the buffer's length (at least
// len + 4).
struct TFramedLine {
    const wchar_t* frame = nullptr;
    int size = 0;
    int len = 0;
};

// A token the scanners found, as indexes into the frame: its span (quotes included) and its
// text (quotes left out).
struct TLineToken {
    int start = 0, span = 0;
    int textAt = 0, textLen = 0;
};

// The token ending at or left of frame index idx (a word, a quoted name with delim, an operator
// of up to three characters); delim 2 also takes a blank-separated name inside brackets. False
// when idx is outside the frame.
bool SqlTokenLeft(const TFramedLine& l, int idx, int delim, TIsSeparFunc isSepar, TLineToken& out);
// The token starting at or right of frame index idx (also numbers with a fraction and exponent,
// and "name:" labels); onlyOneDir: a closing quote does not reach back to its opening one.
bool SqlTokenRight(const TFramedLine& l, int idx, int delim, TIsSeparFunc isSepar, bool onlyOneDir, TLineToken& out);

// Blanks the comment text of a framed line in place (the text of n characters at frame + 2;
// tabs and blanks stay). Rows: the character seen; the effect while scanning left to right:
//   normal:    "--" (with bang also "!!") starts blanking; inside, ' or "*/" stop it and the
//              rest stays visible.
//   leftScan:  ' toggles a string and /* */ a block outside strings, only so that "--" inside
//              them is not taken for a comment; after a real "--" everything is blanked.
//   both:      a quoted name ("", [], ``) outside a comment is skipped whole (SqlSkipQuotedName).
void SqlHideLineComments(wchar_t* frame, int n, bool leftScan, bool bang);

bool IsOperatorChar(wchar_t ch, wchar_t next);
bool IsTwoCharOperator(wchar_t ch, wchar_t next);
inline bool IsOperatorCharAt(const wchar_t* p) { return IsOperatorChar(p[0], p[1]); }
inline bool IsTwoCharOperatorAt(const wchar_t* p) { return IsTwoCharOperator(p[0], p[1]); }
// The first word of s after blanks and "--" and "/* */" comments; empty when there is none.
std::wstring FirstSqlWord(const std::wstring& s);
// The partner of a name quote (" ` [ ]); 0 for any other character.
wchar_t GetOpenQuote(wchar_t ch);
wchar_t GetCloseQuote(wchar_t ch);

} // namespace qv
