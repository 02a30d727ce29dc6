// Diagram themes and their file: the round trip of every field, what older files load with,
// where a damaged file stops, and that saving over a damaged file keeps it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/tests/TestFiles.h"
#include "modeler/DiagramThemes.h"

using namespace qv;
namespace fs = std::filesystem;

namespace {

// Checks theme lists by passing them through real files in a scratch folder that is made before
// each test and removed after it. One test builds themes in memory, saves them and compares what a
// second list loads; others write XML by hand, whole or faulty, and look at the themes and
// LoadError that Load leaves. Style builds the hand-written elements, so its attribute values are
// the ones the loading tests expect back.
struct TThemesFile : ::testing::Test {
    // The process id keeps test processes that run at the same time out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("qv-themes-" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
    std::wstring File(const char* name) const { return (dir / name).wstring(); }
    // Binary mode keeps the bytes equal to the string, which the comparison with the .bak file
    // needs. The temporary stream closes at the end of the statement, so a Load that follows sees
    // the whole file.
    void Write(const char* name, const std::string& xml) const { std::ofstream(dir / name, std::ios::binary) << xml; }
};

// A style element with every attribute; extra is spliced in before the fonts.
std::string Style(int id, const std::string& extra = "", bool withShape = true) {
    return "<style id=\"" + std::to_string(id) + "\"" + (withShape ? " shape=\"1\"" : "") +
           " shapecolor=\"255\" shapecolor2=\"65280\" shapegradient=\"3\" pencolor=\"-16777208\" penwidth=\"2\""
           " penstyle=\"1\" initexpanded=\"1\" colbgcolor=\"536870911\" idxbgcolor=\"16777215\" maxattribues=\"12\" " +
           extra + "><titlefont name=\"Verdana\" height=\"-14\" color=\"255\" style=\"3\"/></style>";
}

} // namespace

TEST_F(TThemesFile, SaveThenLoadGivesEqualThemesFontsIncluded) {
    TqvDiagramThemes a;
    TqvDiagramTheme* t = a.NewItem();
    // Quotes, ampersands and angle brackets must be escaped inside XML attributes, so these two
    // texts fail the comparison if they are written raw.
    t->SetName(L"Blue & \"Gold\"");
    t->SetComment(L"for <reviews>");
    t->DefConnStyle = cpsColumns;
    t->DefLinkStyle = llsSideLine;
    t->LinkColor = 0xFF8000;
    t->LinkWidth = 2;
    TqvDBObjectStyle& s = *t->DBObjStyles[1];
    s.Shape = 2;
    s.ShapeGradient = 14;
    s.PenStyle = psDashDot;
    s.TitleFont = {L"Verdana", -14, TFontStyles{fsItalic, fsUnderline}, 0x0000FF};
    s.IndexesFont.FStyle = TFontStyles{fsStrikeOut};
    s.ColBgColor = clNone;
    s.MaxAttribues = 7;
    // AlignColumns and ShowHiddenInfo load as true when their attributes are absent, so false
    // survives only if it is really written.
    s.ShowScoll = s.ShowHiddenInfo = s.AlignColumns = false;
    s.ShowColNull = s.ShowIdxCols = true;
    s.DataTypeColor = 0x123456;
    a.NewItem()->SetName(L"Second");
    a.Save(File("dbdiagram.themes"));

    TqvDiagramThemes b;
    b.Load(File("dbdiagram.themes"));
    EXPECT_EQ(b.LoadError, L"");
    ASSERT_EQ(b.Count(), 2);
    EXPECT_TRUE(b[0]->SameAs(*a[0]));
    EXPECT_TRUE(b[1]->SameAs(*a[1]));
    // Reads the raw text because a round trip alone would still pass if writer and reader both
    // changed the spelling, while existing files would lose the value.
    EXPECT_NE(ReadFileUtf8((dir / "dbdiagram.themes").string()).find(L"maxattribues=\"7\""), std::wstring::npos);
}

TEST_F(TThemesFile, MissingPartsLoadWithTheirDefaults) {
    // The theme has no link colour or width, and its first style gives aligncolumns and three
    // colours without showcolnull.
    Write("old.themes", "<dbdgrthemes version=\"1\"><theme name=\"Old\" connstyle=\"1\" linkstyle=\"2\" comment=\"\">" +
                            Style(0, "aligncolumns=\"0\" datatypecolor=\"1\" nullablecolor=\"1\" gridcolor=\"1\"") +
                            Style(3) + "</theme></dbdgrthemes>");
    TqvDiagramThemes l;
    l.Load(File("old.themes"));
    EXPECT_EQ(l.LoadError, L"");
    ASSERT_EQ(l.Count(), 1);
    const TqvDiagramTheme& t = *l[0];
    EXPECT_EQ(t.LinkColor, clBlack);
    EXPECT_EQ(t.LinkWidth, 1);
    EXPECT_EQ(t.DefConnStyle, cpsCenters);
    const TqvDBObjectStyle& s = *t.DBObjStyles[0];
    // The file says 0 here and 1 for the three colours below, yet the defaults win: without
    // showcolnull these attributes are not taken.
    EXPECT_TRUE(s.AlignColumns) << "without showcolnull the four that came with it keep their defaults";
    EXPECT_EQ(s.DataTypeColor, 0x008000);
    EXPECT_EQ(s.NullableColor, 0xC0C0C0);
    EXPECT_EQ(s.GridColor, 0xC0C0C0);
    EXPECT_FALSE(s.ShowColNull);
    EXPECT_FALSE(s.TitleIcon) << "a missing Boolean reads False";
    EXPECT_TRUE(s.ShowHiddenInfo) << "showhiddeninfo keeps True when absent";
    EXPECT_EQ(s.ColBgColor, clNone);
    EXPECT_EQ(s.TitleFont.FName, L"Verdana");
    // Style 3 is a bit set: 1 for bold plus 2 for italic.
    EXPECT_EQ(s.TitleFont.FStyle, (TFontStyles{fsBold, fsItalic}));
    EXPECT_EQ(s.ColFont.FName, L"Tahoma") << "a font element that is missing keeps the default";
    EXPECT_TRUE(*t.DBObjStyles[1] == TqvDBObjectStyle()) << "id 3 is ignored";
    EXPECT_EQ(t.GetStyle(otMView), t.DBObjStyles[1].get());
    EXPECT_EQ(t.GetStyle(otSequence), t.DBObjStyles[2].get());

    TqvDiagramThemes none;
    // A file that does not exist gives an empty list and no error, unlike one that exists but
    // cannot be read as themes.
    none.Load(File("no-such.themes"));
    EXPECT_EQ(none.Count(), 0);
    EXPECT_EQ(none.LoadError, L"");
}

// The second theme's style 1 lacks its shape, so loading ends there: the first theme is complete,
// the second keeps what was read before the fault, and the third is never reached.
TEST_F(TThemesFile, ADamagedFileStopsAtTheFaultSaysSoAndIsKeptBySave) {
    const std::string damaged =
        "<dbdgrthemes><theme name=\"One\" connstyle=\"0\" linkstyle=\"0\" comment=\"\">" + Style(0) + Style(1) +
        Style(2) + "</theme><theme name=\"Two\" connstyle=\"2\" linkstyle=\"1\" comment=\"c\">" + Style(0) +
        Style(1, "", false) + Style(2) +
        "</theme><theme name=\"Three\" connstyle=\"0\" linkstyle=\"0\" comment=\"\"/></dbdgrthemes>";
    Write("dbdiagram.themes", damaged);
    TqvDiagramThemes l;
    l.Load(File("dbdiagram.themes"));
    ASSERT_EQ(l.Count(), 2) << "later themes are not loaded";
    EXPECT_EQ(l[0]->DBObjStyles[2]->Shape, 1) << "the first theme is whole";
    EXPECT_EQ(l[1]->Name(), L"Two");
    EXPECT_EQ(l[1]->DefConnStyle, cpsColumns);
    EXPECT_EQ(l[1]->DBObjStyles[0]->Shape, 1);
    EXPECT_NE(l.LoadError.find(L"shape"), std::wstring::npos)
        << "the error names the attribute: " << EncodeUtf8(l.LoadError);

    // Uses the list that met the fault, so the new file holds its two themes and reads back
    // without an error.
    l.Save(File("dbdiagram.themes"));
    EXPECT_EQ(ReadFileBytes(dir / "dbdiagram.themes.bak"), damaged) << "the damaged file is kept beside the new one";
    TqvDiagramThemes again;
    again.Load(File("dbdiagram.themes"));
    EXPECT_EQ(again.Count(), 2);
    EXPECT_EQ(again.LoadError, L"");

    // The same list is loaded again: its two themes must go even though this file yields none.
    Write("notxml.themes", "<dbdgrthemes><theme");
    l.Load(File("notxml.themes"));
    EXPECT_EQ(l.Count(), 0);
    EXPECT_FALSE(l.LoadError.empty());
    // Well-formed XML with another root element is an error too.
    Write("wrongroot.themes", "<themes/>");
    l.Load(File("wrongroot.themes"));
    EXPECT_FALSE(l.LoadError.empty());
}

TEST_F(TThemesFile, SavingIntoAFolderThatCannotBeWrittenThrows) {
    TqvDiagramThemes l;
    l.NewItem()->SetName(L"x");
    // The folder "none" is never made, and Save must throw instead of creating it or failing
    // silently.
    EXPECT_THROW(l.Save((dir / "none" / "dbdiagram.themes").wstring()), std::runtime_error);
}
