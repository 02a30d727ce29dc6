// The large-text highlighter on a memo: the memo's lexer is taken away and the document is
// styled by THugeTextHighlighter instead, first what a view shows (before it paints, and what
// Scintilla asks for, never more than a few screens at once), then the rest of the document on
// worker threads (THugeStyleJob), whose finished styles the GUI thread's idle time copies
// straight into the core's style buffer, a chunk at a time (a thread timer; a round gives way as
// soon as input waits), so keys are never held up by styling; an edit stops the workers first.
// An edit restyles its lines and whatever the incremental range scan reports as changed; when
// that rest is small the idle rounds style it themselves, so no job moves the text's buffer gap
// away from the caret. Memos that show one document share one highlighter. GUI thread only.
#pragma once
#include <windows.h>

#include <cstddef>

#include "ui/synedit/SqlLexer.h"

namespace qv {

// Above this many characters a document frame switches its memos to the large-text
// highlighter; at exactly this many it keeps the full lexer.
constexpr std::ptrdiff_t kHugeTextChars = 10'000'000;
inline bool WantsHugeHighlighter(std::ptrdiff_t chars) noexcept { return chars > kHugeTextChars; }

// Gives the memo (one of ours) the highlighter for the dialect; memos already showing the same
// document share it. The memo keeps its style colours. False when `memo` is not our memo.
// Another dialect later: call it again (the words of both are then known). A lexer set on the
// memo afterwards would style beside it: a memo in this mode gets none.
bool AttachHugeHighlighter(HWND memo, TSqlDialect dialect);
bool HugeHighlighterAttached(HWND memo);
// True once every character of the memo's document carries its style.
bool HugeTextFullyStyled(HWND memo);

} // namespace qv
