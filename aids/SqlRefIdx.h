#pragma once
// The code-structure pane's rules without windows: the text of a statement row and its hint, when
// an edit refreshes the outline (documents up to 1,000 lines), the hidden statement kinds and the
// name filter, and the pane's saved tool state ("hidden kinds, a blank, the filter").

#include "aids/SqlRefStruct.h"

#include <string>

namespace qv {

// The most lines a document may have for an edit to refresh the outline by itself.
constexpr int kIdxAutoRefreshLines = 1000;

// A statement row's caption and hint from the text from its start to the end of its line
// (trimmed by the caller): "else" and a separator is cut to "else"; the hint is the first 60
// characters (tabs as four blanks) and "... (more)" when there is more; the caption has each run
// of blanks and control characters made one blank, at most 60 characters and "..." after a cut.
void IdxRowText(const std::wstring& text, std::wstring& caption, std::wstring& hint);
// Whether a lone keyword (select, insert, update, delete, create, alter) takes the next line.
bool IdxTakesNextLine(const std::wstring& text);
// An edit (not forced) refreshes when the line count changed and is at most 1,000; F5 always.
bool IdxRefreshDue(int lineCount, int lastLineCount, bool force);
// hideKw holds one character per hidden kind, its code the kind's ordinal.
bool IdxKwHidden(const std::wstring& hideKw, TSqlKwType kind);
void IdxToggleKw(std::wstring& hideKw, TSqlKwType kind);
// The saved tool state: every hidden kind's character + 51, a blank, the filter text.
std::wstring IdxToolState(const std::wstring& hideKw, const std::wstring& filter);
// Read back: before the first blank the hidden kinds (characters of code 64 or less dropped),
// after it the filter; a value without a blank is all filter.
void IdxSetToolState(const std::wstring& value, std::wstring& hideKw, std::wstring& filter);

} // namespace qv
