/*
 * Runs a table of key presses through DecidePreviewKey and compares each answer with the expected
 * TPreviewKey, with no window involved.
 */
#include <gtest/gtest.h>

#include "exec/results/TextPreview.h"

namespace qv {

namespace {

TEST(TextPreview, KeysOfTheMemoCopyAndSelectOnlyWithCtrlAloneInTheReadOnlyWindow) {
    struct Case {
        const char* what;
        std::uint32_t vk;
        bool ctrl, shift, alt, readOnly;
        TPreviewKey expect;
    };
    // Letters are given as uppercase characters because a Windows virtual-key code for a letter
    // equals its capital. The readOnly flag matters for copying but not for closing: Ctrl+C gives
    // Copy when it is true and Pass when false, while plain Escape gives Close both ways.
    const Case cases[] = {
        {"Ctrl+C copies", 'C', true, false, false, true, TPreviewKey::Copy},
        {"Ctrl+Insert copies", 0x2D, true, false, false, true, TPreviewKey::Copy},
        {"Ctrl+A selects all", 'A', true, false, false, true, TPreviewKey::SelectAll},
        {"Ctrl+Shift+C is not ours", 'C', true, true, false, true, TPreviewKey::Pass},
        {"Ctrl+Alt+A is not ours", 'A', true, false, true, true, TPreviewKey::Pass},
        {"C alone is typed", 'C', false, false, false, true, TPreviewKey::Pass},
        {"Ctrl+V passes", 'V', true, false, false, true, TPreviewKey::Pass},
        {"the editable memo keeps its own Ctrl+C", 'C', true, false, false, false, TPreviewKey::Pass},
        {"Escape closes the read-only window", 0x1B, false, false, false, true, TPreviewKey::Close},
        {"Escape closes the editable window", 0x1B, false, false, false, false, TPreviewKey::Close},
        {"Shift+Escape is not Escape", 0x1B, false, true, false, false, TPreviewKey::Pass},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, since all rows share one EXPECT_EQ that lets the
        // loop go on.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DecidePreviewKey(c.vk, c.ctrl, c.shift, c.alt, c.readOnly), c.expect);
    }
}

} // namespace

} // namespace qv
