// What a form outside the editor asks of a memo window beyond its text: read-only, no popup of
// its own, whole-line background markers, boxed ranges, the caret moved and shown, the selection,
// copy and select-all. Positions and lengths are the memo's own (as the memo counts its text).
#pragma once
#include <windows.h>

#include <cstdint>

namespace qv {

void SetMemoReadOnly(HWND memo, bool on);
bool MemoReadOnly(HWND memo);
// The whole text's length, as the memo counts it.
std::intptr_t MemoLength(HWND memo);
// The memo shows no context menu of its own (its owner routes one).
void SetMemoOwnPopupOff(HWND memo);
// Marker number marker paints the whole line's background in back.
void DefineMemoLineMarker(HWND memo, int marker, COLORREF back);
void AddMemoLineMarker(HWND memo, int line, int marker);
void ClearMemoLineMarkers(HWND memo, int marker);
// Indicator number indicator draws a filled box in fore under the text (alpha 0 to 255).
void DefineMemoBoxIndicator(HWND memo, int indicator, COLORREF fore, int alpha, int outlineAlpha);
void FillMemoIndicator(HWND memo, int indicator, std::intptr_t pos, std::intptr_t len);
void ClearMemoIndicator(HWND memo, int indicator, std::intptr_t pos, std::intptr_t len);
void MemoGotoPos(HWND memo, std::intptr_t pos);
// The caret at the line's start, scrolled into view.
void MemoGotoLine(HWND memo, int line);
void SetMemoSelection(HWND memo, std::intptr_t from, std::intptr_t to);
void MemoCopy(HWND memo);
void MemoSelectAll(HWND memo);

} // namespace qv
