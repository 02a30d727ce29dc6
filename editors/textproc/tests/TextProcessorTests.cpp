/*
 * Runs replace groups over sample texts and checks the resulting text, the counts and the
 * selection, then checks how the rule store treats a damaged file. RunReplaceGroup gets the group,
 * the text, the selection and a pattern compiler; ProcessedText combines its result with the
 * original text. Regular expressions come from a small adapter over std::wregex, so these tests
 * need no editor engine. The store test works on real files in a temporary directory and swaps the
 * global message procedure while it looks for warnings.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <stdexcept>

#include "editors/textproc/TextProcessor.h"
#include "foundation/prefs/PrefsLog.h"

namespace qv {

namespace {

// The rules' regular expressions over the standard library's ECMAScript engine; the editor
// itself hands in its PCRE2 one. Both take $1 templates.
class TStdPattern final : public TRulePattern {
public:
    TStdPattern(const std::wstring& p, bool cs)
        : re_(p,
              cs ? std::regex_constants::ECMAScript : std::regex_constants::ECMAScript | std::regex_constants::icase) {}
    // Walks the matches from the given offset and takes the first that is not empty, so a pattern
    // such as x* yields xx in axxb and never a zero-length hit. The match is copied to last_ for
    // Expand; it holds iterators into t, so that string must stay alive and unchanged until Expand
    // has run.
    bool Find(const std::wstring& t, std::size_t from, TPatternMatch& m) override {
        for (auto it = std::wsregex_iterator(t.begin() + std::ptrdiff_t(from), t.end(), re_);
             it != std::wsregex_iterator(); ++it)
            if (it->length(0) > 0) {
                // The iterator starts at from, so its positions count from there: with from 2, a
                // match at position 3 lies at 5 in the text.
                m = {from + std::size_t(it->position(0)), std::size_t(it->length(0))};
                last_ = *it;
                lastFrom_ = from;
                return true;
            }
        return false;
    }
    // Ignores the text and match passed in and formats the last successful Find, so it is only
    // meaningful right after one.
    std::wstring Expand(const std::wstring&, const TPatternMatch&, const std::wstring& tmpl) override {
        return last_.format(tmpl);
    }

private:
    std::wregex re_;
    std::wsmatch last_;
    std::size_t lastFrom_ = 0;
};

const TPatternCompiler kStdRegex = [](const std::wstring& p, bool cs) -> std::unique_ptr<TRulePattern> {
    try {
        return std::make_unique<TStdPattern>(p, cs);
    } catch (const std::regex_error& e) {
        // regex_error is a runtime_error already; throwing anew puts a readable prefix before the
        // library's message.
        throw std::runtime_error(std::string("bad pattern: ") + e.what());
    }
};

TReplaceItem R(const wchar_t* find, const wchar_t* with, uint8_t flags = 0, int pass = 0,
               std::vector<TReplaceItem> sub = {}) {
    return {find, with, flags, pass, std::move(sub)};
}

TReplaceGroup G(std::vector<TReplaceItem> rules, int target = rtSelectionOrText, const wchar_t* condition = L"") {
    TReplaceGroup g;
    g.displayName = L"g";
    g.target = target;
    g.condition = condition;
    g.rules = std::move(rules);
    return g;
}

struct TCase {
    const char* name;
    TReplaceGroup group;
    std::wstring text;
    std::size_t selStart, selEnd;
    std::wstring expected;
};

} // namespace

TEST(TextProcessor, RulesFlagsPassesAndTargets) {
    // Several cases turn on order. In "one pass swaps", ab becomes ba because a pass does not
    // search its own output; the same two rules in separate passes give aa. In the tie case bc
    // starts at 1 while abc and ab both start at 0, so abc wins as the earlier of those two rules.
    // For selected lines, 4 to 9 reaches into the third line, which starts at 8, so two lines
    // change; 3 to 6 ends exactly where the third line starts and leaves it alone.
    const TCase cases[] = {
        {"literal ignores case", G({R(L"select", L"SELECT")}), L"select a, Select b", 0, 0, L"SELECT a, SELECT b"},
        {"case sensitive", G({R(L"select", L"SELECT", rfCaseSensitive)}), L"select a, Select b", 0, 0,
         L"SELECT a, Select b"},
        {"word bounds", G({R(L"id", L"key", rfWordBreakBound)}), L"id, idx, t.id, oid", 0, 0, L"key, idx, t.key, oid"},
        {"one pass swaps", G({R(L"a", L"b"), R(L"b", L"a")}), L"ab ba", 0, 0, L"ba ab"},
        {"later pass sees earlier output", G({R(L"a", L"b", 0, 0), R(L"b", L"a", 0, 1)}), L"ab", 0, 0, L"aa"},
        {"passes by number, not by order", G({R(L"b", L"c", 0, 2), R(L"a", L"b", 0, 1)}), L"a", 0, 0, L"c"},
        {"earliest match wins, first rule on a tie", G({R(L"bc", L"2"), R(L"abc", L"1"), R(L"ab", L"3")}), L"abc", 0, 0,
         L"1"},
        {"regex with template", G({R(L"(\\w+)=(\\w+)", L"$2=$1", rfRegularExpr | rfReplaceTemplate)}), L"a=b, c=d", 0,
         0, L"b=a, d=c"},
        {"regex without template replaces literally", G({R(L"(\\w+)=1", L"$1", rfRegularExpr)}), L"x=1", 0, 0, L"$1"},
        {"template flag alone is literal find", G({R(L"a.", L"[$&]", rfReplaceTemplate)}), L"a. ab", 0, 0, L"[$&] ab"},
        {"empty matches are never taken", G({R(L"x*", L"-", rfRegularExpr)}), L"axxb", 0, 0, L"a-b"},
        {"find only changes nothing", G({R(L"a", L"b", rfNoReplace)}), L"aaa", 0, 0, L"aaa"},
        {"sub-rules edit only inside find-only matches",
         G({R(L"'[^']*'", L"", rfRegularExpr | rfNoReplace, 0, {R(L"a", L"b")})}), L"a 'a a' a", 0, 0, L"a 'b b' a"},
        {"sub-rules run over the replacement", G({R(L"x", L"aa", 0, 0, {R(L"a", L"c", 0, 0, {R(L"c", L"d")})})}),
         L"x-x", 0, 0, L"dd-dd"},
        {"empty find text is skipped", G({R(L"", L"z"), R(L"a", L"b")}), L"a", 0, 0, L"b"},
        {"selection or text: the selection", G({R(L"a", L"b")}), L"aaaa", 1, 3, L"abba"},
        {"selection or text: none is the text", G({R(L"a", L"b")}), L"aaaa", 2, 2, L"bbbb"},
        {"only whole text ignores the selection", G({R(L"a", L"b")}, rtWholeText), L"aaaa", 1, 2, L"bbbb"},
        {"only selection without one does nothing", G({R(L"a", L"b")}, rtSelection), L"aaaa", 2, 2, L"aaaa"},
        {"selected lines: whole lines touched", G({R(L"a", L"b")}, rtSelectedLines), L"aa\r\naa\r\naa\r\naa", 4, 9,
         L"aa\r\nbb\r\nbb\r\naa"},
        {"selected lines: an end at a line start leaves that line", G({R(L"a", L"b")}, rtSelectedLines), L"aa\naa\naa",
         3, 6, L"aa\nbb\naa"},
        {"selected lines: the caret's line", G({R(L"a", L"b")}, rtSelectedLines), L"aa\naa\naa", 4, 4, L"aa\nbb\naa"},
        {"condition holds", G({R(L"a", L"b")}, rtWholeText, L"^SEL"), L"select a", 0, 0, L"select b"},
        {"condition fails", G({R(L"a", L"b")}, rtWholeText, L"^update"), L"select a", 0, 0, L"select a"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TProcessResult r = RunReplaceGroup(c.group, c.text, c.selStart, c.selEnd, kStdRegex);
        EXPECT_EQ(ProcessedText(c.text, r), c.expected);
    }
}

TEST(TextProcessor, CountsAndSelectionAfterTheRun) {
    // Find only: counted, nothing replaced, the selection stays.
    TProcessResult r = RunReplaceGroup(G({R(L"a", L"", rfNoReplace)}), L"a-a-a", 0, 3, kStdRegex);
    // The selection 0 to 3 covers a-a, so the third a is not counted.
    EXPECT_EQ(r.found, 2);
    EXPECT_EQ(r.replaced, 0);
    EXPECT_EQ(r.selStart, 0u);
    EXPECT_EQ(r.selEnd, 3u);

    // A selection target selects the new text.
    r = RunReplaceGroup(G({R(L"a", L"xyz")}), L"_aa_", 1, 3, kStdRegex);
    EXPECT_EQ(r.replaced, 2);
    // Two letters become xyzxyz, six characters from position 1, hence the end at 7.
    EXPECT_EQ(r.selStart, 1u);
    EXPECT_EQ(r.selEnd, 7u);

    // The whole text leaves the caret after the last change, across passes.
    r = RunReplaceGroup(G({R(L"b", L"BBB", 0, 0), R(L"a", L"", 0, 1)}), L"ab.b..a.", 0, 0, kStdRegex);
    EXPECT_EQ(ProcessedText(L"ab.b..a.", r), L"BBB.BBB...");
    // Pass 0 gives aBBB.BBB..a. and pass 1 removes both a's; the later one stood behind BBB.BBB..,
    // which is nine characters.
    EXPECT_EQ(r.selEnd, 9u) << "after the removed a, which comes last in the text";
    EXPECT_EQ(r.selStart, r.selEnd);

    // Keep position: the caret moves with the text before it, across passes.
    const std::wstring text = L"aa|aa";
    r = RunReplaceGroup(G({R(L"a", L"bb", rfKeepPosition, 0), R(L"b", L"ccc", 0, 1)}), text, 3, 3, kStdRegex);
    EXPECT_EQ(ProcessedText(text, r), std::wstring(12, L'c') + L"|" + std::wstring(12, L'c'));
    // The two a's before the bar become four b's and then twelve c's, so the caret just behind the
    // bar moves from 3 to 13. Only the first pass's rule carries rfKeepPosition, yet the position
    // is kept through both.
    EXPECT_EQ(r.selStart, 13u);
    EXPECT_EQ(r.selEnd, 13u);
}

// A valid rule ahead of the broken one does not help: the run throws and returns no result. A
// regular expression rule without a compiler and a malformed condition end the same way.
TEST(TextProcessor, BadPatternsFailBeforeAnyChange) {
    EXPECT_THROW(RunReplaceGroup(G({R(L"a", L"b"), R(L"(", L"", rfRegularExpr)}), L"a(", 0, 0, kStdRegex),
                 std::runtime_error);
    EXPECT_THROW(RunReplaceGroup(G({R(L"a", L"b", rfRegularExpr)}), L"a", 0, 0, nullptr), std::runtime_error);
    EXPECT_THROW(RunReplaceGroup(G({R(L"a", L"b")}, rtWholeText, L"[x"), L"a", 0, 0, kStdRegex), std::runtime_error);
}

} // namespace qv

namespace qv {

TEST(RuleGroupStore, AnUnreadableFileIsNeverReplacedByEmptyGroups) {
    const auto dir = std::filesystem::temp_directory_path() / "qv_rule_store";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::wstring file = (dir / L"Scrivlet.mrt").wstring();
    const std::string damaged = "<advtextprocessor><group displayname=\"x\"";
    // The temporary stream is closed at the end of this statement, so the bytes are on disk before
    // Load reads them.
    std::ofstream(std::filesystem::path(file), std::ios::binary) << damaged;
    auto bytesOf = [](const std::wstring& f) {
        std::ifstream in(std::filesystem::path(f), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };

    // Static so that the lambda below can reach it without a capture; cleared because it would
    // outlive a repeated run of the test.
    static std::vector<std::wstring> shown;
    shown.clear();
    const TPrefsMsgProc saved = SetPrefsMsgProc([](TPrefsMsgKind k, const std::wstring& t) {
        if (k == pmShowWarning) shown.push_back(t);
    });
    TRuleGroupStore store;
    std::string error;
    EXPECT_FALSE(store.Load(file, error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(store.Groups().groups.empty());
    // Kept aside at once, and the user told which file and where the copy is, once.
    EXPECT_EQ(store.BadCopy(), file + L".bad");
    EXPECT_EQ(bytesOf(file + L".bad"), damaged);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find(file + L" is damaged"), std::wstring::npos);
    EXPECT_NE(shown[0].find(file + L".bad"), std::wstring::npos);
    // The warning is not repeated even for another store object, so it is tied to more than a
    // single store.
    TRuleGroupStore second;
    EXPECT_FALSE(second.Load(file, error));
    EXPECT_EQ(shown.size(), 1u) << "told once";
    SetPrefsMsgProc(saved);

    EXPECT_TRUE(store.Save(error)); // not edited: the file stays as it was
    EXPECT_EQ(bytesOf(file), damaged);
    store.Groups().groups.push_back(G({R(L"a", L"b")}));
    // Save leaves the file alone until the store is marked as edited, so a change made through
    // Groups() has to be followed by this call to reach the disk.
    store.MarkEdited();
    ASSERT_TRUE(store.Save(error)) << error;
    // The damaged original must outlive the save that has just replaced the file itself.
    EXPECT_EQ(bytesOf(file + L".bad"), damaged);
    TRuleGroupStore again;
    ASSERT_TRUE(again.Load(file, error)) << error;
    ASSERT_EQ(again.Groups().groups.size(), 1u);
    EXPECT_EQ(again.Groups().groups[0].rules[0].replaceText, L"b");

    TRuleGroupStore missing; // a first start: no file and no error
    EXPECT_TRUE(missing.Load((dir / L"none.mrt").wstring(), error));
    EXPECT_TRUE(missing.Save(error));
    // The error_code overload keeps a failed clean-up from throwing out of the test.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

} // namespace qv
