// The options hint's texts and geometry.
#include "ui/PrefsHintText.h"

#include <gtest/gtest.h>

namespace qv {

TEST(PrefsHint, TextsByNumber) {
    EXPECT_EQ(GetPrefsHintText(0), L"Pre-configured and user-defined SQL editors for use with Quorvane.");
    EXPECT_EQ(GetPrefsHintText(200), L"Hot key for invoking Code Assistance.");
    EXPECT_NE(GetPrefsHintText(31).find(L"style.\r\n\r\nEnter '0'"), std::wstring::npos);
    EXPECT_EQ(GetPrefsHintText(382), L"");
    EXPECT_EQ(GetPrefsHintText(-1), L"");
}

TEST(PrefsHint, SizeAndPlacementOnTheDesktop) {
    EXPECT_EQ(PrefsHintSize(TRect{0, 0, 100, 30}, false), (TRect{0, 0, 120, 48}));
    EXPECT_EQ(PrefsHintSize(TRect{0, 0, 100, 30}, true), (TRect{0, 0, 120, 68}));
    struct Case {
        TRect in, want;
    };
    const Case cases[] = {
        {{10, 10, 110, 60}, {10, 10, 110, 60}},       // inside: unchanged
        {{10, 990, 110, 1040}, {10, 974, 110, 1024}}, // up by exactly the overhang of 16
        {{1250, 10, 1350, 60}, {1180, 10, 1280, 60}}, // back by the right overhang
        {{1250, 1000, 1350, 1050}, {1180, 974, 1280, 1024}},
    };
    for (const Case& c : cases) EXPECT_EQ(PrefsHintPlacement(c.in, 1280, 1024), c.want);
}

TEST(PrefsHint, EveryShownOptionHasAHelpText) {
    // Rows without a caption (uncaptioned category rows, placeholders) are never shown and keep
    // an empty text; every other row says what its option does.
    int unshown = 0;
    for (int i = 0; i < kPrefsHintCount; ++i) {
        const std::wstring row = PrefsHintRowCaption(i), text = GetPrefsHintText(i);
        if (row.empty()) {
            ++unshown;
            EXPECT_EQ(text, L"") << i;
            continue;
        }
        EXPECT_FALSE(text.empty()) << i << " " << std::string(row.begin(), row.end());
        EXPECT_TRUE(text.back() == L'.' || text.back() == L'"') << i; // whole sentences
    }
    EXPECT_EQ(unshown, 22);
    EXPECT_EQ(PrefsHintRowCaption(1), L"Code Assistance");
    EXPECT_EQ(PrefsHintRowCaption(200), L"Show Code Assistance");
    EXPECT_EQ(PrefsHintRowCaption(381), L"");
    EXPECT_EQ(PrefsHintRowCaption(382), L"");
}

} // namespace qv
