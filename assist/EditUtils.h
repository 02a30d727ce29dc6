// A small scanner of plain SQL text buffers (no editor): skip blanks and comments, measure one
// token, follow the comment and string state character by character. No allocation.
#pragma once

namespace qv {

// Comment state of the character scanner.
enum : int { csCode = 0, csBlock = 1, csLine = 2, csString = 3 };

// True when p stops on a character, false on the terminating zero.
bool SkipBlanks(const wchar_t*& p, bool skipComments, bool skipStrings);
int GetTokenLen(const wchar_t* p, bool inclQuotes);
// Updates the state for the character at p (p[-1] must be readable or p the buffer start).
void UpdateCommentState(const wchar_t* p, int& state, const wchar_t* bufStart = nullptr);

} // namespace qv
