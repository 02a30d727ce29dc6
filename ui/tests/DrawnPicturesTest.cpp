// The pictures drawn in code for the shared image lists: every set has its count and its
// list's size, no picture is blank or a copy of another, the grid toolbar's right halves are
// their left halves greyed, and the source-control pictures show the things their captions
// name, in the order the captions name them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ui/GridToolbarPictures.h"
#include "ui/PanBmp.h"
#include "ui/MenuPictures.h"
#include "ui/SchCmpPictures.h"
#include "ui/ScsPictures.h"

namespace qv {

namespace {

struct TSet {
    const char* name;
    int count, width, height;
    std::function<const TPixmap*(int)> picture;
    bool distinct = true; // false: entries that name one thing (a kind and its folder) share a picture
};

const TSet sets[] = {
    {"ilScs", kScsImageCount, 16, 16, ScsPicture},
    {"ilGridToolbar", kGridToolbarImageCount, 28, 14, GridToolbarImage},
    {"ilCmds' own", kCmdsOwnCount, 16, 14, CmdsOwnPicture},
    {"ilSchCmpObj's objects", kSchCmpPictureCount, 16, 16, SchCmpPicture, false},
};

int Inked(const TPixmap& p) {
    int n = 0;
    for (TColor c : p.px) n += c != clWhite;
    return n;
}

bool IsGrey(TColor c) {
    const int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
    return std::abs(r - g) <= 6 && std::abs(g - b) <= 6 && std::abs(r - b) <= 6;
}

} // namespace

TEST(DrawnPictures, EverySetHasItsCountAtItsListsSizeWithoutBlankOrRepeatedPictures) {
    EXPECT_EQ(kScsImageCount, 13);
    EXPECT_EQ(kGridToolbarImageCount, 6);
    EXPECT_EQ(kCmdsOwnCount, 6);
    EXPECT_EQ(kCmdsOwnFirst, 62) << "right after the menu icons";
    for (const TSet& s : sets) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(s.picture(-1), nullptr);
        EXPECT_EQ(s.picture(s.count), nullptr);
        for (int i = 0; i < s.count; ++i) {
            SCOPED_TRACE(i);
            const TPixmap* p = s.picture(i);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->width, s.width);
            EXPECT_EQ(p->height, s.height);
            EXPECT_GE(Inked(*p), 20);
            EXPECT_EQ(p->Pixel(0, p->height - 1), clWhite) << "the ground in the corner the mask is read from";
            EXPECT_EQ(s.picture(i), p) << "made once";
            for (int j = 0; s.distinct && j < i; ++j) EXPECT_NE(s.picture(j)->px, p->px) << "the same as picture " << j;
        }
    }
}

TEST(DrawnPictures, TheGridToolbarsRightHalfIsItsLeftHalfGreyed) {
    for (int i = 0; i < kGridToolbarImageCount; ++i) {
        SCOPED_TRACE(i);
        const TPixmap& p = *GridToolbarImage(i);
        bool coloured = false;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < kGridToolbarGlyph; ++x) {
                const TColor on = p.Pixel(x, y), off = p.Pixel(kGridToolbarGlyph + x, y);
                if (on == clWhite) {
                    EXPECT_EQ(off, clWhite) << x << ", " << y;
                    continue;
                }
                coloured = coloured || !IsGrey(on);
                EXPECT_NE(off, clWhite) << x << ", " << y << ": the glyph keeps its shape";
                EXPECT_TRUE(IsGrey(off)) << x << ", " << y << ": " << std::hex << off;
            }
        EXPECT_TRUE(coloured || i == gtpCopy) << "the enabled glyph has its colour";
    }
}

// What stands where in the pictures that show two things: a move shows its source on the left
// and its target on the right over an arrow pointing right; a compare shows the two things
// under its panes. The same thing has the same colour in every picture, different things
// differ.
TEST(DrawnPictures, SourceControlPicturesShowTheirCaptionsThingsInTheirOrder) {
    struct Case {
        int index;
        const char *left, *right;
        bool compare;
    };
    const Case cases[] = {
        {spCompareDbToRepository, "database", "repository", true},
        {spCompareDbToWorkspace, "database", "workspace", true},
        {spCompareWorkspaceToRepository, "workspace", "repository", true},
        {spCheckIn, "file", "repository", false},
        {spCheckOut, "repository", "file", false},
        {spUpdateDbFromRepository, "repository", "database", false},
        {spCommitToDb, "workspace", "database", false},
        {spUpdateRepositoryFromDb, "database", "repository", false},
        {spUpdateWorkspaceFromDb, "database", "workspace", false},
    };
    std::map<std::string, TColor> seen;
    auto check = [&](const char* thing, TColor c) {
        auto [it, fresh] = seen.emplace(thing, c);
        EXPECT_EQ(it->second, c) << thing << " looks as elsewhere";
        if (!fresh) return;
        for (const auto& [other, oc] : seen) {
            if (other == thing) continue;
            EXPECT_NE(oc, c) << thing << " looks like " << other;
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const TPixmap& p = *ScsPicture(c.index);
        const int y = c.compare ? 14 : 5;
        check(c.left, p.Pixel(3, y));
        check(c.right, p.Pixel(12, y));
        if (c.compare) continue;
        auto inked = [&](int x) {
            int n = 0;
            for (int row = 9; row < 16; ++row) n += p.Pixel(x, row) != clWhite;
            return n;
        };
        EXPECT_GT(inked(13), inked(2)) << "the arrow's head is on the right";
    }
    const TPixmap& latest = *ScsPicture(spGetLatest);
    auto width = [&](int row) {
        int n = 0;
        for (int x = 10; x < 16; ++x) n += latest.Pixel(x, row) != clWhite;
        return n;
    };
    EXPECT_GT(width(13), width(5)) << "Get Latest's arrow points down";
}

// The explorer's and the DDL pane's pictures are found by their resource names at their sizes,
// on white at the corners their users read the ground from, and each state looks different.
TEST(DrawnPictures, TheExplorerAndDdlPanePicturesHaveEveryState) {
    struct Case {
        const wchar_t* stem;
        int states, width, height;
    } cases[] = {
        {L"bmpObjExplorer", 2, 16, 16}, {L"bmpAutoRefresh", 4, 16, 16}, {L"bmpScrollLeft", 1, 8, 8},
        {L"bmpScrollRight", 1, 8, 8},   {L"bmpBfB", 3, 16, 14},         {L"bmpBfF", 3, 16, 14},
        {L"bmpSysCopy", 2, 16, 14},     {L"bmpSysCopyEd", 2, 16, 14},   {L"bmpDiffE", 2, 16, 14},
        {L"bmpDiffF", 2, 16, 14},
    };
    std::vector<std::vector<TColor>> seen;
    for (const Case& c : cases) {
        for (int st = 0; st < c.states; ++st) {
            const std::wstring name = c.stem + std::to_wstring(st);
            SCOPED_TRACE(std::string(name.begin(), name.end()));
            const TPixmap* p = FindBitmapResource(name);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->width, c.width);
            EXPECT_EQ(p->height, c.height);
            EXPECT_EQ(p->Pixel(0, 0), clWhite);
            EXPECT_EQ(p->Pixel(0, p->height - 1), clWhite);
            EXPECT_GT(Inked(*p), 6);
            EXPECT_EQ(std::find(seen.begin(), seen.end(), p->px), seen.end()) << "the same as another";
            seen.push_back(p->px);
        }
        EXPECT_EQ(FindBitmapResource(c.stem + std::to_wstring(c.states)), nullptr);
    }
}

// The SQL reference's pictures: every state, their size, white at the corners where they are
// drawn transparent (the expand box is drawn as it is), something drawn, no two alike.
TEST(DrawnPictures, TheSqlReferencePicturesHaveEveryState) {
    struct Case {
        const wchar_t* stem;
        int states, size;
        bool opaque;
    } cases[] = {
        {L"bmpTabSqlRef", 2, 16, false}, {L"bmpTabIdx", 2, 16, false}, {L"bmpExp", 2, 9, true},
        {L"bmpSelect", 1, 12, false},    {L"bmpInsert", 1, 12, false}, {L"bmpUpdate", 1, 12, false},
        {L"bmpDelete", 1, 12, false},    {L"bmpAlter", 1, 12, false},  {L"bmpCreate", 1, 12, false},
        {L"bmpDrop", 1, 12, false},      {L"bmpTrunc", 1, 12, false},  {L"bmpGrant", 1, 12, false},
        {L"bmpDeny", 1, 12, false},      {L"bmpRevoke", 1, 12, false}, {L"bmpProc", 1, 12, false},
        {L"bmpFunc", 1, 12, false},      {L"bmpExec", 1, 12, false},   {L"bmpIf", 1, 12, false},
        {L"bmpLoop", 1, 12, false},
    };
    std::vector<std::vector<TColor>> seen;
    for (const Case& c : cases) {
        for (int st = 0; st < c.states; ++st) {
            const std::wstring name = c.stem + std::to_wstring(st);
            SCOPED_TRACE(std::string(name.begin(), name.end()));
            const TPixmap* p = FindBitmapResource(name);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->width, c.size);
            EXPECT_EQ(p->height, c.size);
            if (!c.opaque) {
                EXPECT_EQ(p->Pixel(0, 0), clWhite);
                EXPECT_EQ(p->Pixel(0, p->height - 1), clWhite);
            }
            EXPECT_GT(Inked(*p), 6);
            EXPECT_EQ(std::find(seen.begin(), seen.end(), p->px), seen.end()) << "the same as another";
            seen.push_back(p->px);
        }
        EXPECT_EQ(FindBitmapResource(c.stem + std::to_wstring(c.states)), nullptr);
    }
}

} // namespace qv
