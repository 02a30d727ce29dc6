// Line highlighting over an editor with known geometry and a recording window seam.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edit/EditHighlight.h"
#include "edit/MemEditCtrl.h"

namespace qv {

namespace {

std::vector<std::string> calls;

// Ten visible lines of 16 pixels; the top line moves when scrolled.
class TGeomEdit : public TMemEditCtrl {
public:
    int top = 0;
    bool adornments = false;
    std::vector<int> adorned;
    TGeomEdit() : TMemEditCtrl(std::wstring(40, L'\n')) { lineH = 16; }
    TPoint GetCoord(int line_num, int) override { return {4, (line_num - top) * 16}; }
    TRect ClientRect() override { return {0, 0, 400, 160}; }
    void ScrollTopLine(int line_num) override { top = line_num; }
    bool AddAdornment(int code, int color, int line, int, int, bool) override {
        if (!adornments) return false;
        adorned = {code, color, line};
        return true;
    }
};

std::string RectText(const TRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

struct HiliTest : ::testing::Test {
    int bmp = 0; // stands for the bitmap's device context
    void SetUp() override {
        calls.clear();
        SetHiliSeam(THiliSeam{
            [](TWndHandle, const TRect& r, void*) { calls.push_back("invert " + RectText(r)); },
            [](TWndHandle, const TRect* r) { calls.push_back(r ? "repaint " + RectText(*r) : "repaint all"); },
            [](void*) { return uint32_t(0x000F0B00); }});
        TGeomEdit e;
        EditHighlightLine(e, 0, 0, nullptr, false, false); // no mark left from another test
        calls.clear();
    }
    void TearDown() override { SetHiliSeam(THiliSeam{}); }
};

} // namespace

TEST_F(HiliTest, MarksAVisibleLineAndTakesTheOldMarkAwayFirst) {
    TGeomEdit e;
    EditHighlightLine(e, 2, 0, &bmp, true, false);
    EXPECT_EQ(calls, (std::vector<std::string>{"invert 4,32,4100,48"}));
    EXPECT_TRUE(EditLineHighlighted());
    calls.clear();
    EditHighlightLine(e, 5, 0, &bmp, true, false);
    EXPECT_EQ(calls, (std::vector<std::string>{"repaint all", "invert 4,80,4100,96"}));
    calls.clear();
    EditHighlightLine(e, 5, 0, &bmp, false, false);
    EXPECT_EQ(calls, (std::vector<std::string>{"repaint all"}));
    EXPECT_FALSE(EditLineHighlighted());
}

TEST_F(HiliTest, LinesOutOfViewScrollOnlyWhenAsked) {
    TGeomEdit e;
    // Line 12 is below the ten visible lines; the bottom offset hides line 9 as well.
    EditHighlightLine(e, 12, 0, &bmp, true, false);
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(EditLineHighlighted());
    EditHighlightLine(e, 9, 20, &bmp, true, false);
    EXPECT_TRUE(calls.empty());
    EditHighlightLine(e, 12, 0, &bmp, true, true);
    EXPECT_EQ(e.top, 9);
    EXPECT_EQ(calls, (std::vector<std::string>{"invert 4,48,4100,64"})); // taken again after the scroll
}

TEST_F(HiliTest, EditorsThatDrawMarksGetAnAdornment) {
    TGeomEdit e;
    e.adornments = true;
    EditHighlightLine(e, 3, 0, &bmp, true, false);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(e.adorned, (std::vector<int>{1, 0x00F0F4FF, 3}));
    EXPECT_TRUE(EditLineHighlighted());
    // Without a bitmap a rectangle is repainted, which removes an inversion.
    TRect r{1, 2, 3, 4};
    EditHighlight(e, &r, nullptr);
    EXPECT_EQ(calls.back(), "repaint 1,2,3,4");
}

} // namespace qv
