// Syntax diagrams: word sizes, the railroad layout of every rule of every shipped dialect (no two
// boxes overlap, each sequence on one line, everything inside its group), and what is drawn.

#include "aids/SqlRefRule.h"
#include "aids/tests/DiagramFixture.h"
#include "foundation/TextCodec.h"

#include <map>

namespace qv {
namespace {

// Compiles short grammars or the shipped rule sources, hands one rule at a time to
// BuildRuleDiagram and checks the tree of laid-out words it returns. CheckGroup walks the nested
// groups for containment and order, while Overlap compares boxes from the flat list that
// DiagramWords fills. Rule dereferences the result of FindNode, so the name has to exist, and the
// rules object has to stay alive as long as the reference is used. The paint test reads the
// operations recorded by a canvas instead of pixels. The display name test needs no diagram.
struct Diagram : DiagramPane {
    std::unique_ptr<TRules> Compile(const std::wstring& bnf) { return TRules::CreateFromTXT(-1, L"", bnf, L""); }
    const TRule& Rule(const TRules& r, const wchar_t* name) {
        return *static_cast<const TRule*>(r.list[0].FindNode(name));
    }
};

// The comparisons are strict, so boxes that only share an edge do not overlap: a right side of 10
// against a left side of 10 gives false.
bool Overlap(const TRect& a, const TRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Every laid-out group holds its kids, a sequence keeps them on its line, and stacked kids
// never share rows.
void CheckGroup(const TPNWordGroup& g, const std::wstring& where) {
    for (int i = 0; i < g.LaidCount(); ++i) {
        const TPNWord* k = g.Laid(i);
        // A failed ASSERT leaves only this call of CheckGroup; a calling CheckGroup goes on with
        // its next kid.
        ASSERT_TRUE(k->left >= g.left && k->top >= g.top && k->Right() <= g.Right() && k->Bottom() <= g.Bottom())
            << where << ": kid " << i << " of code " << g.code << " leaves its group";
        if (g.code == dnSequence) {
            EXPECT_EQ(k->middle, g.middle) << where;
        }
        // Comparing neighbours is enough, because each kid starts no earlier than the previous one
        // ends.
        if (i > 0) {
            if (g.code == dnSequence) {
                EXPECT_GE(k->left, g.Laid(i - 1)->Right()) << where;
            } else {
                EXPECT_GE(k->top, g.Laid(i - 1)->Bottom()) << where;
            }
        }
        // The cast relies on the group codes lying together from dnSequence to dnLoop. A group
        // with a code outside that range would not be descended into.
        if (k->code >= dnSequence && k->code <= dnLoop) CheckGroup(*static_cast<const TPNWordGroup*>(k), where);
    }
}

TEST_F(Diagram, WordSizesFollowTheirKind) {
    // The first line names the rule, the second is its body: a keyword, a symbol, a repetition
    // without and one with a separator, an optional part and a choice. That makes the six kids
    // checked below.
    auto r = Compile(L"q\nAS ( <|x> <,|y> [a|b] {c|d|e}\n");
    std::unique_ptr<TPNWordGroup> root(BuildRuleDiagram(*pan, Rule(*r, L"q")));
    ASSERT_EQ(root->LaidCount(), 1);
    auto* seq = static_cast<TPNWordGroup*>(root->Laid(0));
    ASSERT_EQ(seq->code, dnSequence);
    ASSERT_EQ(seq->LaidCount(), 6);
    const TPNWord* as = seq->Laid(0);
    EXPECT_EQ(as->code, dnKeyword);
    // Two characters of 6 pixels and a fixed 8 give a width of 20.
    EXPECT_EQ(as->Width, 2 * 6 + 8);
    EXPECT_EQ(as->Height, 16);
    const TPNWord* paren = seq->Laid(1);
    EXPECT_EQ(paren->code, dnSymbol);
    EXPECT_EQ(paren->Width, paren->Height) << "a symbol is a circle";
    // The cast comes before the check of the code, but sep, which only a loop has, is read after
    // it.
    auto* plain = static_cast<TPNLoopGroup*>(seq->Laid(2));
    ASSERT_EQ(plain->code, dnLoop);
    ASSERT_TRUE(plain->sep);
    EXPECT_EQ(plain->sep->code, dnPlainSep);
    EXPECT_EQ(plain->sep->Width, plain->Width - 12);
    auto* comma = static_cast<TPNLoopGroup*>(seq->Laid(3));
    EXPECT_EQ(comma->sep->code, dnSeparator);
    EXPECT_EQ(comma->sep->Width, comma->sep->Height) << "a one-character separator is a circle";
    EXPECT_EQ(comma->middle, comma->kid->middle) << "the main line runs through the repetition";
    auto* opt = static_cast<TPNWordGroup*>(seq->Laid(4));
    ASSERT_EQ(opt->code, dnOptional);
    ASSERT_EQ(opt->LaidCount(), 3) << "two alternatives and the bypass";
    EXPECT_EQ(opt->Laid(2)->code, dnBypass);
    EXPECT_EQ(opt->kid, opt->Laid(2)) << "the default of an optional part is its bypass";
    EXPECT_EQ(opt->middle, opt->Laid(2)->middle);
    EXPECT_EQ(opt->Laid(2)->Width, std::max(opt->Laid(0)->Width, opt->Laid(1)->Width));
    auto* choice = static_cast<TPNWordGroup*>(seq->Laid(5));
    ASSERT_EQ(choice->code, dnChoice);
    EXPECT_EQ(choice->kid, choice->Laid(0));
    // Unlike an optional group, which takes the line of its bypass, a choice lies halfway between
    // its first and last alternative, here 0 and 2.
    EXPECT_EQ(choice->middle, (choice->Laid(0)->middle + choice->Laid(2)->middle) / 2);
    // A click between two alternatives hits nothing; on a word, the word.
    EXPECT_EQ(root->HitTest(choice->left + 1, choice->Laid(1)->top - 1), nullptr);
    EXPECT_EQ(root->HitTest(as->left + 2, as->top + 2), as);
}

TEST_F(Diagram, EveryRuleOfEveryDialectLaysOutWithoutOverlaps) {
    for (const char* d : {"postgresql", "mariadb", "sqlite", "oracle", "sqlserver"}) {
        auto rules = TRules::CreateFromBNF(0, DecodeUtf8(d), (RuleSourceDir() / d).wstring());
        int shown = 0;
        for (const TRNode* n : rules->list[0].items) {
            // The cast to TRule below is valid for rules only.
            if (!n->IsRule()) continue;
            std::unique_ptr<TPNWordGroup> root(BuildRuleDiagram(*pan, *static_cast<const TRule*>(n)));
            const std::wstring where = DecodeUtf8(d) + L":" + n->txt;
            CheckGroup(*root, where);
            std::vector<const TPNWord*> words;
            // CheckGroup compares kids of one group; the pairs from this flat list also catch
            // words of different groups that collide.
            DiagramWords(*root, words);
            for (size_t i = 0; i < words.size(); ++i)
                for (size_t j = i + 1; j < words.size(); ++j)
                    ASSERT_FALSE(Overlap(words[i]->Rect2(), words[j]->Rect2()))
                        << where << ": \"" << words[i]->txt << "\" and \"" << words[j]->txt << "\" overlap";
            // Adds 1 for a rule that draws at least one word. Without the count, a dialect that
            // compiled to nothing would pass the loops unnoticed.
            shown += !words.empty();
        }
        EXPECT_GT(shown, 20) << d;
    }
}

TEST_F(Diagram, PaintsBoxesRailsAndTheLeadInArrow) {
    auto r = Compile(L"q\nSELECT [DISTINCT] <,|expr> FROM t\n");
    std::unique_ptr<TPNWordGroup> root(BuildRuleDiagram(*pan, Rule(*r, L"q")));
    TRecordCanvas& cv = site.canvas[pan->bmpId + 1]; // painting draws on the picture
    root->Paint();
    // Keyed by the text, so the last drawing of a repeated text stays.
    std::map<std::wstring, TDrawOp> texts;
    for (const TDrawOp& o : cv.ops)
        if (o.kind == "text") texts[o.text] = o;
    ASSERT_EQ(texts.count(L"SELECT"), 1u);
    EXPECT_EQ(texts[L"SELECT"].color, clrText);
    EXPECT_EQ(texts[L"expr"].color, clrUserText);
    // Indexing the map creates an empty entry for a text never drawn, so this comparison proves
    // that the comma was painted.
    EXPECT_EQ(texts[L","].text, L",");
    EXPECT_EQ(cv.Count("round"), 6) << "SELECT, DISTINCT, the separator, expr, FROM and t are boxes";
    // The lead-in: a line into the first word and an arrow tip one pixel before it.
    const TPNWord* first = static_cast<TPNWordGroup*>(root->Laid(0))->Laid(0);
    bool arrow = false;
    // The stroke looked for starts 3 pixels left of the tip and 3 above the line: with the word at
    // left 30 and middle 20, at (26, 17).
    for (const TDrawOp& o : cv.ops)
        arrow |= o.kind == "line" && o.r.left == first->left - 4 && o.r.top == first->middle - 3;
    EXPECT_TRUE(arrow);
}

TEST(RuleDisplayName, CapitalisesAndBlanks) {
    EXPECT_EQ(RuleDisplayName(L"select_list", true, true), L"Select list");
    // The letter after a backslash is capitalised too, the one after an underscore is not.
    EXPECT_EQ(RuleDisplayName(L"a\\b_c", true, true), L"A\\B c");
    EXPECT_EQ(RuleDisplayName(L"COUNT", false, false), L"COUNT");
    // Longer names are cut to 255 characters.
    EXPECT_EQ(RuleDisplayName(std::wstring(300, L'x'), true, true).size(), 255u);
}

} // namespace
} // namespace qv
