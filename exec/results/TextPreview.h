// The rules of the text preview window (exec/results/win/TextPreviewForm): what a key in its
// memo does, which scroll bars the memo shows, when "Save" may be pressed, and the window state
// it keeps. Plain values, so the window only carries them out.
#pragma once
#include <cstdint>
#include <string>

namespace qv {

// What the preview's memo does with a key-down: pass it on, copy the selection (Ctrl+C or
// Ctrl+Insert with Ctrl the only modifier, read-only window), select all (Ctrl+A, read-only
// window) or close the window (Escape, both kinds).
enum class TPreviewKey { Pass, Copy, SelectAll, Close };
// vk: the Windows virtual-key code.
TPreviewKey DecidePreviewKey(std::uint32_t vk, bool ctrl, bool shift, bool alt, bool readOnly);

// With line wrap only the vertical scroll bar shows; without it both.
struct TPreviewBars {
    bool horz, vert;
};
constexpr TPreviewBars PreviewBars(bool wrap) { return {!wrap, true}; }

// "Save" shows only in the editable window and is enabled once the text was changed.
constexpr bool PreviewSaveVisible(bool editable) { return editable; }
constexpr bool PreviewSaveEnabled(bool editable, bool modified) { return editable && modified; }

// The window's own state in the forms file: the section is its class name.
constexpr const wchar_t* kTextPrvSection = L"TfmTextPrv";
constexpr const wchar_t* kTextPrvWordWrap = L"WordWrap";
constexpr int kTextPrvMinWidth = 180, kTextPrvMinHeight = 120;

} // namespace qv
