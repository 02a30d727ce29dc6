/*
 * Turns a key-down and its modifiers into one memo action; Escape is tested before the read-only
 * rule, so it also closes an editable window, whose other keys all pass.
 */
#include "exec/results/TextPreview.h"

namespace qv {

namespace {
constexpr std::uint32_t vkEscape = 0x1B, vkInsert = 0x2D, vkA = 'A', vkC = 'C';
}

TPreviewKey DecidePreviewKey(std::uint32_t vk, bool ctrl, bool shift, bool alt, bool readOnly) {
    if (vk == vkEscape && !ctrl && !shift && !alt) return TPreviewKey::Close;
    const bool ctrlOnly = ctrl && !shift && !alt;
    if (!readOnly || !ctrlOnly) return TPreviewKey::Pass;
    if (vk == vkC || vk == vkInsert) return TPreviewKey::Copy;
    if (vk == vkA) return TPreviewKey::SelectAll;
    return TPreviewKey::Pass;
}

} // namespace qv
