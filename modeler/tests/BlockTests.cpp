// The object block: its size from its rows, the rows' texts, which rows fit, the column under
// a point, expanding and collapsing; what it paints; and its scroll bar.
#include <gtest/gtest.h>

#include "assist/list/ObjTypeBitmaps.h"
#include "modeler/DBObjBlock.h"
#include "modeler/DgrDrawHelper.h"
#include "modeler/LinkLine.h"
#include "modeler/tests/ModelFixture.h"

using namespace qv;

namespace {

// A physical diagram under a theme with the default styles, and a table of n columns (the
// first a primary key) and k indexes.
struct TBlockFixture : ::testing::Test {
    TTestModel t;
    TqvDiagramThemes themes;
    TatDiagramEx& d = t.Diagram(0);
    TqvDiagramTheme* theme = nullptr;
    void SetUp() override {
        InitObjTypeBitmaps();
        theme = themes.NewItem();
        theme->SetName(L"Default");
        d.SetThemeMng(&themes);
        d.SetTheme(L"Default");
    }
    // Types alternate and every third column accepts NULL: C0 is int NULL with key 'P', C1
    // varchar(20) NOT NULL, C2 int NOT NULL, C3 varchar(20) NULL. IX0 gets the key 'U', further
    // indexes 'I'. The n columns and k indexes make n + k rows in the block.
    TlmDBObject* Table(int n, int k, const std::wstring& name = L"Orders", TObjType kind = otTable) {
        TlmDBObject* o = AddObject(*t.model.logicalModel, L"Shop", L"dbo", name, kind);
        for (int i = 0; i < n; ++i)
            AddColumn(o, L"C" + std::to_wstring(i), i % 2 ? L"varchar(20)" : L"int", i % 3 == 0, i == 0 ? 'P' : 0);
        for (int i = 0; i < k; ++i) {
            TlmIndex* x = o->keys.NewItem();
            x->SetName(L"IX" + std::to_wstring(i));
            x->columns = {L"C0", L"C1"};
            x->key = i == 0 ? 'U' : 'I';
        }
        return o;
    }
    // Sizes the block once, under the style as it stands. A test that changes through Style() what
    // the block shows has to call AdjustRect again before it reads the new height.
    TqvDBObjBlock* Block(TlmDBObject* o) {
        TqvDBObjBlock* b = d.CreateDControl(o);
        b->ApplyStyle();
        b->AdjustRect();
        return b;
    }
    TqvDBObjectStyle& Style() { return *theme->DBObjStyles[0]; }
};

// Paints into a recording canvas and returns the texts drawn; entries, when given, receives the
// recorded operations, with bounds in scaled units. The tests also paint before they use the
// scroll bar, whose range depends on how many rows fit.
std::vector<std::wstring> Painted(TqvDBObjBlock* b, TPaintStyle style = psScreen,
                                  std::vector<TDgrRecordCanvas::TEntry>* entries = nullptr, double scale = 1) {
    TDgrRecordCanvas c;
    c.Scale(scale);
    TDgrDrawer dr{c, b->BoundsRect(), style};
    b->Paint(dr);
    if (entries) *entries = c.entries;
    return c.Texts();
}

bool Has(const std::vector<std::wstring>& v, const std::wstring& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

} // namespace

TEST_F(TBlockFixture, SizedForAtMostTheStylesRowsWithTheHiddenRowsLine) {
    // 25 columns and 2 indexes are 27 rows; 20 are shown, so 7 remain to scroll, which is the
    // MaxPos expected after painting.
    TqvDBObjBlock* b = Block(Table(25, 2));
    EXPECT_EQ(b->Height(), 378) << "8 + 20 x 17 + 9 + 21";
    Painted(b);
    EXPECT_EQ(b->ScrollBar().MaxPos(), 7);
    Style().ShowHiddenInfo = false;
    b->AdjustRect();
    EXPECT_EQ(b->Height(), 369);
    Style().Shape = 1;
    b->SetBounds(0, 0, 150, 100);
    EXPECT_EQ(b->BodyInset(), 12) << "12.5 rounds to the even neighbour";
    b->SetNoAutoUpdate(true);
    b->AdjustRect();
    EXPECT_EQ(b->Height(), 100) << "automatic sizing off";
}

TEST_F(TBlockFixture, RowTextsFollowTheStyleAndTheDiagramKind) {
    TlmDBObject* o = Table(2, 1);
    // RowText takes a row and a cell. Rows run through the columns and then the indexes, so with
    // two columns row 2 is IX0, and row 3 is past the end and gives an empty text. Cell 0 is the
    // joined text, cell 2 the type and cell 3 the nullability.
    TqvDBObjBlock* b = Block(o);
    EXPECT_EQ(b->RowText(0, 0), L"C0: int");
    EXPECT_EQ(b->RowText(1, 2), L"varchar(20)");
    EXPECT_EQ(b->RowText(2, 0), L"IX0") << "index columns only with ShowIdxCols";
    Style().ShowColNull = Style().ShowIdxCols = true;
    EXPECT_EQ(b->RowText(0, 0), L"C0: int NULL");
    EXPECT_EQ(b->RowText(1, 3), L"NOT NULL");
    EXPECT_EQ(b->RowText(2, 0), L"IX0(C0, C1)");
    EXPECT_EQ(b->RowText(3, 0), L"");

    // An empty theme name leaves the diagram without a style, so from here on the diagram's kind
    // decides: physical shows types, logical only names.
    d.SetTheme(L"");
    TlmDBObject* v = Table(1, 0, L"V", otView);
    TqvDBObjBlock* vb = d.CreateDControl(v);
    EXPECT_EQ(vb->RowText(0, 0), L"C0: int") << "without a style a physical diagram shows types";
    EXPECT_EQ(vb->RowText(0, 3), L"") << "and never nullability";
    TatDiagramEx& logical = t.Diagram(1);
    TqvDBObjBlock* lb = logical.CreateDControl(v);
    EXPECT_EQ(lb->RowText(0, 0), L"C0");
}

TEST_F(TBlockFixture, CollapsingKeepsTheHeightAndTheColumnUnderAPointCountsTheScrolledRows) {
    TqvDBObjBlock* b = Block(Table(25, 2));
    // Automatic sizing is off so that 200 is a height set by hand, which expanding must bring back
    // exactly.
    b->SetNoAutoUpdate(true);
    b->SetBounds(0, 0, 200, 200);
    b->SetExpanded(false);
    EXPECT_EQ(b->Height(), 22);
    EXPECT_EQ(b->ColumnAt({10, 15}), -1);
    b->SetExpanded(true);
    EXPECT_EQ(b->Height(), 200);
    b->SetNoAutoUpdate(false);
    b->SetExpanded(false);
    // This time AdjustRect runs while the block is collapsed, so expanding gives the height
    // computed from the rows and not the 200 from before.
    b->AdjustRect();
    b->SetExpanded(true);
    EXPECT_EQ(b->Height(), 378) << "an AdjustRect while collapsed replaces the kept height";

    Painted(b);
    b->ScrollBar().SetPos(5);
    // The point lies 21 units of title and 2 full rows of 17 down, plus 8 into the next one: shown
    // row 2. With 5 rows scrolled away that is column 7.
    EXPECT_EQ(b->ColumnAt({10, b->Top() + 21 + 2 * 17 + 8}), 7);
    EXPECT_EQ(b->VisibleCols(), 20);
}

TEST_F(TBlockFixture, TitlesAndNamesOfBlocks) {
    TqvDBObjBlock* b = Block(Table(1, 0));
    AddObject(*t.model.logicalModel, L"Shop", L"sales", L"Other");
    d.CreateDControl(t.model.logicalModel->Items(1));
    EXPECT_EQ(b->BlockTitle(), L"Orders");
    EXPECT_TRUE(d.ModelChanged());
    EXPECT_EQ(b->BlockTitle(), L"dbo.Orders");
    EXPECT_EQ(b->ObjName(), L"\"Shop\".\"dbo\".\"Orders\"");
    EXPECT_FALSE(d.ModelChanged()) << "no change the second time";
}

TEST_F(TBlockFixture, PaintsTheRowsThatFitTheCountOfTheRestAndScrolls) {
    // 23 columns and 2 indexes make 25 rows, of which 20 fit: C0 to C19 are shown and 5 rows are
    // left over.
    TqvDBObjBlock* b = Block(Table(23, 2));
    std::vector<TDgrRecordCanvas::TEntry> e;
    std::vector<std::wstring> texts = Painted(b, psScreen, &e);
    EXPECT_TRUE(Has(texts, L"Orders"));
    EXPECT_TRUE(Has(texts, L"C19"));
    EXPECT_FALSE(Has(texts, L"C20"));
    const auto* more = [&]() -> const TDgrRecordCanvas::TEntry* {
        for (const auto& x : e)
            if (x.op == TDgrRecordCanvas::opText && x.text == L"5 more...") return &x;
        return nullptr;
    }();
    ASSERT_TRUE(more);
    EXPECT_EQ(more->format.align, taCenter);
    EXPECT_EQ(more->bounds.bottom, b->Top() + b->Height() - 1);
    EXPECT_EQ(b->ScrollBar().Bounds.top, b->Top() + 21);
    EXPECT_EQ(b->ScrollBar().Bounds.bottom, b->Top() + b->Height() - 13);
    // The shown rows are now 3 to 22. The text still says 5 more, because it counts the rows not
    // shown on both sides: 3 above and 2 below.
    b->ScrollBar().SetPos(3);
    texts = Painted(b);
    EXPECT_FALSE(Has(texts, L"C2"));
    EXPECT_TRUE(Has(texts, L"C3"));
    EXPECT_TRUE(Has(texts, L"C22"));
    EXPECT_TRUE(Has(texts, L"5 more..."));

    // The bar stood at position 3. Turning it off must return the block to its first row, or C0 to
    // C2 would be out of reach.
    Style().ShowScoll = false;
    texts = Painted(b);
    EXPECT_TRUE(Has(texts, L"C0")) << "without the bar the first rows show";
    EXPECT_EQ(b->ScrollBar().MaxPos(), 0);
    EXPECT_FALSE(b->ScrollBar().IsVisible());
}

TEST_F(TBlockFixture, ZoomedFarOutTheRowsAreOnePathOfBarsAndTheBarStillScrolls) {
    TqvDBObjBlock* b = Block(Table(23, 2));
    std::vector<TDgrRecordCanvas::TEntry> e;
    // 17 units a row: at a third it is under 6 pixels, at a half it is not.
    std::vector<std::wstring> texts = Painted(b, psScreen, &e, 1 / 3.0);
    EXPECT_TRUE(Has(texts, L"Orders")) << "the title stays";
    EXPECT_FALSE(Has(texts, L"C0"));
    EXPECT_FALSE(Has(texts, L"5 more..."));
    int pictures = 0, bars = 0;
    for (const auto& x : e) {
        pictures += x.op == TDgrRecordCanvas::opPixmap;
        // The bars are recognised by the column font's colour. They must come as a single fill,
        // each rectangle being four corners and the first one again, 5 points; 20 shown rows make
        // 100.
        if (x.op == TDgrRecordCanvas::opFill && x.brush.color == Style().ColFont.FColor) {
            ++bars;
            EXPECT_EQ(x.points.size(), std::size_t(5 * b->VisibleCols())) << "one closed rectangle a shown row";
            EXPECT_NEAR(x.bounds.left, (b->Left() + 18 + 4) / 3.0, 1e-9);
        }
    }
    EXPECT_EQ(bars, 1);
    EXPECT_LE(pictures, 2) << "the title's icon and the expand glyph only";
    EXPECT_GT(b->ScrollBar().MaxPos(), 0) << "the scroll bar keeps its range for the mouse";
    texts = Painted(b, psScreen, nullptr, 0.5);
    EXPECT_TRUE(Has(texts, L"C0"));
}

TEST_F(TBlockFixture, BackgroundsFollowShownRowsAndTheBlocksOwnColour) {
    TqvDBObjBlock* b = Block(Table(3, 2));
    auto fills = [&](TColor colour) {
        std::vector<TDgrRecordCanvas::TEntry> e;
        Painted(b, psScreen, &e);
        std::vector<TDgrRecordCanvas::TEntry> out;
        for (const auto& x : e)
            if (x.op == TDgrRecordCanvas::opFill && x.brush.color == colour && !x.brush.gradient) out.push_back(x);
        return out;
    };
    Style().IdxBgColor = 0xEEEEEE;
    auto both = fills(clWhite);
    ASSERT_EQ(both.size(), 1u);
    EXPECT_EQ(both[0].bounds.top, b->Top() + 21);
    EXPECT_EQ(both[0].brush.alpha, 255);
    b->FColor = 0x80FF80;
    EXPECT_EQ(fills(clWhite)[0].brush.alpha, 179) << "a block of its own colour shows it through";
    b->FColor = Style().ShapeColor;
    // Without columns the index area moves up to directly below the title, which is why its fill
    // is then expected at 21 units.
    Style().ShowCols = false;
    b->AdjustRect();
    EXPECT_TRUE(fills(clWhite).empty());
    auto idx = fills(0xEEEEEE);
    ASSERT_EQ(idx.size(), 1u);
    EXPECT_EQ(idx[0].bounds.top, b->Top() + 21);
    EXPECT_FALSE(Has(Painted(b), L"C0"));
    EXPECT_TRUE(Has(Painted(b), L"IX0"));
    Style().ShowCols = true;
    Style().ColBgColor = clNone;
    b->AdjustRect();
    std::vector<TDgrRecordCanvas::TEntry> e;
    Painted(b, psScreen, &e);
    for (const auto& x : e) {
        // A grid line is told by its shape and colour: two points with the same x, drawn in
        // GridColor.
        const bool vertical = x.points.size() == 2 && x.points[0].x == x.points[1].x;
        EXPECT_FALSE(x.op == TDgrRecordCanvas::opStroke && vertical && x.pen.color == Style().GridColor)
            << "no grid lines";
    }
}

TEST_F(TBlockFixture, AnEmptyTypeCellKeepsNullabilityAlignedUnderTheOthers) {
    TlmDBObject* o = Table(3, 0);
    // C1 loses its type. If its empty cell took up no width, its NOT NULL would start further left
    // than the texts of C0 and C2.
    o->columns[1]->dataType.clear();
    Style().ShowColNull = true;
    TqvDBObjBlock* b = Block(o);
    std::vector<TDgrRecordCanvas::TEntry> e;
    Painted(b, psScreen, &e);
    std::vector<double> nullLeft;
    for (const auto& x : e)
        if (x.op == TDgrRecordCanvas::opText && (x.text == L"NULL" || x.text == L"NOT NULL"))
            nullLeft.push_back(x.bounds.left);
    ASSERT_EQ(nullLeft.size(), 3u);
    EXPECT_EQ(nullLeft[1], nullLeft[0]);
    EXPECT_EQ(nullLeft[2], nullLeft[0]);
}

TEST_F(TBlockFixture, EndMarksShowTheKindOfRelation) {
    TlmDBObject* cust = Table(2, 0, L"Customers");
    TlmDBObject* orders = Table(2, 0, L"Orders");
    AddRelation(orders, cust, lt_1toN_Ident, {L"C1"}, {L"C0"});
    TqvDBObjBlock* cb = Block(cust);
    TqvDBObjBlock* ob = Block(orders);
    cb->MoveTo(0, 0);
    ob->MoveTo(400, 0);
    d.RecreateLinks();
    // Splits each stroke with an even number of points into segments: points 0-1, 2-3 and so on.
    // Other two-point strokes of the block pass as well, so the last check of the test expects
    // fewer segments for a simple relation, not none.
    auto strokes = [](TqvDBObjBlock* b) {
        std::vector<TDgrRecordCanvas::TEntry> e;
        Painted(b, psScreen, &e);
        std::vector<std::vector<TDPoint>> lines;
        // Strokes of separate segments (the marks come as one path of them).
        for (const auto& x : e)
            if (x.op == TDgrRecordCanvas::opStroke && x.points.size() % 2 == 0)
                for (std::size_t i = 0; i + 1 < x.points.size(); i += 2)
                    lines.push_back({x.points[i], x.points[i + 1]});
        return lines;
    };
    // Source (Orders): stub + crow's foot lines that all meet at the outer end.
    auto src = strokes(ob);
    auto tgt = strokes(cb);
    const TDPoint srcEnd = ob->LinkPoints()->Point(0)->DiagramPos();
    int meet = 0;
    for (const auto& l : src) meet += l[0] == srcEnd;
    EXPECT_EQ(meet, 3);
    bool foot = false;
    // A foot line reaches the block's side at another height than it started from; the stub
    // arrives at the same height and does not count. Orders stands to the right of Customers, so
    // its side is the left one.
    for (const auto& l : src)
        if (l[0] == srcEnd && l[1].x == ob->Left()) foot = foot || l[1].y != srcEnd.y;
    EXPECT_TRUE(foot) << "the foot opens at the block's side";
    const TDPoint tgtEnd = cb->LinkPoints()->Point(0)->DiagramPos();
    bool bar = false;
    for (const auto& l : tgt)
        if (l[0] == tgtEnd && l[1].x == tgtEnd.x) bar = true;
    EXPECT_TRUE(bar) << "a bar across the stub at the referenced end";
    orders->links[0]->linkType = lt_Any;
    EXPECT_LT(strokes(ob).size(), src.size()) << "a simple relation shows no marks";
}

TEST_F(TBlockFixture, ABlockWithoutItsObjectShowsItsStoredNameAndNothingElse) {
    d.LoadFromText(
        L"object TatDiagramEx\r\n  object B1: TqvDBObjBlock\r\n    Width = 120.0\r\n    Height = 80.0\r\n"
        L"    ObjName = '\"Gone\".\"dbo\".\"Nowhere\"'\r\n  end\r\nend\r\n");
    ASSERT_EQ(d.ObjBlocks().size(), 1u);
    TqvDBObjBlock* b = d.ObjBlocks()[0];
    EXPECT_EQ(b->DBObj(), nullptr);
    EXPECT_FALSE(b->CanExpand());
    EXPECT_EQ(Painted(b), (std::vector<std::wstring>{L"\"Gone\".\"dbo\".\"Nowhere\""}));
    EXPECT_EQ(b->ColumnAt({10, 40}), -1);
}

TEST(BlockScrollBar, PositionClampsAndTheBarHidesWhenItHasNoRoom) {
    TatDiagramEx d(nullptr);
    TVScrollHandler s;
    s.Owner = &d;
    s.Bounds = {0, 0, 100, 200};
    s.SetMaxPos(10);
    s.SetPos(7);
    // Lowering the range below the position pulls the position along, here from 7 to 5.
    s.SetMaxPos(5);
    EXPECT_EQ(s.Pos(), 5);
    s.SetPos(-2);
    EXPECT_EQ(s.Pos(), 0);
    s.SetPos(9);
    EXPECT_EQ(s.Pos(), 5);
    EXPECT_TRUE(s.IsVisible());
    // MaxPos is still 5, so the range is not what hides the bar: 15 units of height are too few
    // for it.
    s.Bounds = {0, 0, 100, 15};
    EXPECT_FALSE(s.IsVisible());
}

TEST(BlockScrollBar, ArrowsRepeatTheTrackJumpsAndTheThumbDrags) {
    TTestModel t;
    TatDiagramEx& d = t.Diagram(0);
    TVScrollHandler s;
    s.Owner = &d;
    s.Bounds = {0, 100, 100, 300};
    s.SetMaxPos(20);
    // The bar takes only a strip of Width() at the right edge of Bounds; x is the middle of that
    // strip.
    const double x = 100 - s.Width() / 2.0;
    EXPECT_TRUE(s.MouseDown(mbLeft, 0, x, 299));
    EXPECT_EQ(s.Pos(), 1) << "one row at once";
    EXPECT_EQ(t.Site(0).timers[kScrollBarTimer], 200u);
    // Plays one timer tick by hand. The press itself had already moved one row, so the position
    // becomes 2.
    s.ScrollTimerTick();
    EXPECT_EQ(s.Pos(), 2);
    s.MouseUp(mbLeft, 0, x, 299);
    EXPECT_TRUE(t.Site(0).timers.empty());
    const int arrow = RsrcPicture(DgrScrollBitmaps[2], 0)->height;
    s.MouseDown(mbLeft, 0, x, 100 + arrow + 1);
    EXPECT_EQ(s.Pos(), 0) << "just below the up arrow";
    s.MouseUp(mbLeft, 0, x, 0);
    s.SetPos(10);
    // Position 10 of 20 puts the thumb in the middle of the 200 units, so half of the height it
    // leaves free lies above it.
    const int thumbTop = 100 + (200 - RsrcPicture(DgrScrollBitmaps[1], 0)->height) / 2;
    EXPECT_EQ(s.HitPart(x, thumbTop + 2), TVScrollHandler::partThumb);
    s.MouseDown(mbLeft, 0, x, thumbTop + 2);
    // Both drags leave the bar, whose y runs from 100 to 300; the position stops at the ends of
    // its range, 0 and 20.
    s.MouseMove(0, x, 50);
    EXPECT_EQ(s.Pos(), 0);
    s.MouseMove(0, x, 400);
    EXPECT_EQ(s.Pos(), 20);
    s.MouseUp(mbLeft, 0, x, 400);
    EXPECT_EQ(s.HitPart(0, 150), TVScrollHandler::partNone);
}
