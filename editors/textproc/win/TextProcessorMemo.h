// Runs the text processor's rule groups in a syntax memo (one undo step), and the menu of the
// groups by category with their short cuts.
#pragma once
#include <windows.h>

#include <string>

#include "editors/textproc/TextProcessor.h"

namespace qv {

// The rules' regular expressions: PCRE2, as the memo's own find and replace.
const TPatternCompiler& MemoRegexCompiler();

// Runs group over memo's text as one undo step and sets the selection the run leaves. A
// read-only memo, a target that does not exist or a condition that fails changes nothing.
// Throws for a bad pattern, before any change.
TProcessResult RunGroupInMemo(HWND memo, const TReplaceGroup& group);

// Whether the group can run on memo now (a memo, and a selection when it needs one).
bool GroupRunsOn(const TReplaceGroup& group, HWND memo);

// Fills menu (cleared first) with one submenu per category, in the order of first use, and in
// each one item per group of that category (id firstId + group index, its short cut shown);
// groups without a category are left out. Returns the items added.
int FillTextProcessorMenu(HMENU menu, const TMultiReplace& mr, UINT firstId, HWND memo);

// The group whose short cut the key message is (WM_KEYDOWN, WM_SYSKEYDOWN), or -1.
int GroupOfKey(const TMultiReplace& mr, const MSG& msg);

} // namespace qv
