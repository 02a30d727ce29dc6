/*
 * Checks the preference tree: roots, groups and nodes that load from, save to, merge, clone and
 * exchange with one another. TTestPref adds a single stored number to TPref, and TTestRoot holds
 * one group whose kids have sections of their own and one whose kids are single lines in the
 * group's section. Tests build a small tree in memory or from a hand-written file, run one
 * operation, and compare the exact file bytes or the links between nodes. Root names that are not
 * paths belong to tests that never touch a file.
 */
#include "foundation/prefs/PrefTree.h"
#include "foundation/tests/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace qv {

namespace {
// A node with one stored field, enough to see what load, save, merge and clone move.
class TTestPref : public TPref {
public:
    int value = 0;
    using TPref::TPref;
    // The base class finds the section and returns its list, or null when there is none. In that
    // case the value the node already holds is kept, whereas a section without the entry resets it
    // to 0.
    TMyPrefList* Load(const std::wstring& name) override {
        TMyPrefList* l = TPref::Load(name);
        if (l) value = l->GetInt("value", 0);
        return l;
    }
    // Extends the list the base class has begun, so "value" follows the common entries such as
    // enabled and caption. A null list means that nothing is being written for this node.
    TMyPrefList* Save(const std::wstring& name) override {
        TMyPrefList* l = TPref::Save(name);
        if (l) l->SetInt("value", value);
        return l;
    }
    // The cast is unchecked, so old has to be a TTestPref; within one group this holds because the
    // kids are made from the same class descriptor.
    void Merge(TPref* old) override {
        TPref::Merge(old);
        value = static_cast<TTestPref*>(old)->value;
    }
    // Each class must name itself here so that the copy is a full TTestPref; the cloning test
    // relies on the copy carrying value.
    TPref* Clone(TPref* p) const override { return CloneOf<TTestPref>(p); }
};

class TTestRoot : public TPrefRoot {
public:
    // The root owns its top groups through these pointers; AddKid hands over a bare pointer, which
    // is why the constructor wraps it at once.
    std::unique_ptr<TPrefGroup> targets, names;
    explicit TTestRoot(const std::wstring& f) : TPrefRoot(f) {
        // The first descriptor is the class of the new group, the second the class of the kids
        // that the group creates later in AddKid or while loading.
        targets.reset(static_cast<TPrefGroup*>(AddKid(&PrefClassOf<TPrefGroup>, &PrefClassOf<TTestPref>)));
        names.reset(static_cast<TPrefGroup*>(AddKid(&PrefClassOf<TPrefGroup>, &PrefClassOf<TPrefInline>)));
    }
    // Lets base class code create another root of the same concrete class; the LoadNew check at
    // the end of the raw list test depends on it.
    TPrefRoot* NewInstance(const std::wstring& f) const override { return new TTestRoot(f); }
    // Returns true whatever the groups found, so the false that Load gives for a missing file is
    // decided before this method has a say.
    bool _Load() override {
        targets->Load(L"targets");
        names->Load(L"names");
        return true;
    }
    // The order of these calls is the order of the sections in the file, which the exact
    // comparisons below depend on.
    bool _Save() override {
        targets->Save(L"targets");
        names->Save(L"names");
        return true;
    }
};

std::filesystem::path Dir() {
    auto d = std::filesystem::temp_directory_path() /
             (std::string("qv_tree_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Removes what an earlier run left behind, because the name is the same in each run. A stale
    // file could otherwise let a load succeed where the test expects none.
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d);
    return d;
}

// Adds through the group so that the kid gets its links. The returned pointer is for access alone:
// the node stays with its group, and callers must not free it.
TTestPref* AddTarget(TTestRoot& r, const wchar_t* caption, int value, uint8_t exportCode = 0) {
    auto* t = static_cast<TTestPref*>(r.targets->AddKid());
    t->FCaption = caption;
    t->value = value;
    t->exportCode = exportCode;
    return t;
}
} // namespace

TEST(PrefTree, SaveWritesSectionsDepthFirstAndLoadReadsThemBack) {
    auto d = Dir();
    TTestRoot r((d / "o.qvs").wstring());
    AddTarget(r, L"One", 1);
    AddTarget(r, L"Two\r\nlines", 2)->enabled = false;
    static_cast<TPrefGroup*>(r.names.get())->AddKid()->FCaption = L"first";
    ASSERT_TRUE(r.Save());
    const std::string text = ReadFileBytes(d / "o.qvs");
    // The group's own section comes first, then its kids numbered from 1. In captions CR is stored
    // as 0x0E and LF as 0x0B; text with breaks ends in 0x02, text without in 0x03. Kids of the
    // second group are lines in its section, here "1=first".
    EXPECT_EQ(text,
              "[targets]\r\nenabled=1\r\ncaption=\r\ncount=2\r\n\r\n"
              "[targets.1]\r\nenabled=1\r\ncaption=One\x03\r\nvalue=1\r\n\r\n"
              "[targets.2]\r\nenabled=0\r\ncaption=Two\x0e\x0blines\x02\r\nvalue=2\r\n\r\n"
              "[names]\r\nenabled=1\r\ncaption=\r\ncount=1\r\n1=first\x03\r\n\r\n");

    TTestRoot back((d / "o.qvs").wstring());
    ASSERT_TRUE(back.Load());
    ASSERT_EQ(back.targets->Count(), 2);
    EXPECT_EQ(back.targets->Kid(1)->Caption(), L"Two\r\nlines");
    EXPECT_FALSE(back.targets->Kid(1)->enabled);
    EXPECT_EQ(static_cast<TTestPref*>(back.targets->Kid(1))->value, 2);
    EXPECT_EQ(back.names->Kid(0)->Caption(), L"first");
    ASSERT_TRUE(back.Save());
    EXPECT_EQ(ReadFileBytes(d / "o.qvs"), text); // load -> save is byte-identical
    // The intermediate list is needed only while reading or writing, so it must be gone once Load
    // and Save are done.
    EXPECT_EQ(back.raw_list, nullptr);
}

TEST(PrefTree, CountZeroEmptiesAGroupAndAMissingSectionKeepsItsKids) {
    auto d = Dir();
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the load below opens it. The file has no [names] section, and [other] belongs to
    // no group.
    std::ofstream(d / "zero.qvs", std::ios::binary) << "[targets]\r\ncount=0\r\n[other]\r\nx=1\r\n";
    TTestRoot r((d / "zero.qvs").wstring());
    AddTarget(r, L"keep", 1);
    static_cast<TPrefGroup*>(r.names.get())->AddKid()->FCaption = L"kept";
    ASSERT_TRUE(r.Load());
    // An explicit count of 0 is an order to empty the group, so "keep" goes. For the other group
    // there is no section at all, which says nothing about its kids, so "kept" stays.
    EXPECT_EQ(r.targets->Count(), 0);
    EXPECT_EQ(r.names->Count(), 1);
}

TEST(PrefTree, AnInflatedCountIsBoundedByWhatTheFileHolds) {
    auto d = Dir();
    // Two billion kids are announced but only one section exists. The load has to be limited by
    // what is really there, or it would run out of time or memory.
    std::ofstream(d / "big.qvs", std::ios::binary) << "[targets]\r\ncount=2000000000\r\n[targets.1]\r\nvalue=5\r\n";
    TTestRoot r((d / "big.qvs").wstring());
    ASSERT_TRUE(r.Load());
    // Only an upper limit is checked, so the exact number stays open, but the first kid must still
    // be the one read from [targets.1].
    EXPECT_LE(r.targets->Count(), 2);
    EXPECT_EQ(static_cast<TTestPref*>(r.targets->Kid(0))->value, 5);
    // A count an unbounded load would still fill at once: it must fail by the assertion.
    std::ofstream(d / "mid.qvs", std::ios::binary) << "[targets]\r\ncount=100000\r\n[targets.1]\r\nvalue=5\r\n";
    TTestRoot m((d / "mid.qvs").wstring());
    ASSERT_TRUE(m.Load());
    EXPECT_LE(m.targets->Count(), 2);
    // A negative count must behave like 0 and not turn into a huge unsigned number.
    std::ofstream(d / "neg.qvs", std::ios::binary) << "[targets]\r\ncount=-3\r\n";
    TTestRoot n((d / "neg.qvs").wstring());
    ASSERT_TRUE(n.Load());
    EXPECT_EQ(n.targets->Count(), 0);
}

TEST(PrefTree, ExportWritesOnlyMarkedNodesOfMarkedGroups) {
    auto d = Dir();
    TTestRoot r((d / "o.qvs").wstring());
    // The group needs a mark as well as the kid: "skip" is left out for want of its own mark, and
    // the marked kid of the other group because its group has none.
    r.targets->exportCode = 1;
    AddTarget(r, L"skip", 1);
    AddTarget(r, L"take", 2, 1);
    static_cast<TPrefGroup*>(r.names.get())->AddKid()->exportCode = 1; // group itself unmarked
    ASSERT_TRUE(r.ExportToFile((d / "x.qvs").wstring()));
    // The export borrows the normal save with another file name and a flag, so both must be back
    // in their former state, or the next save would go to the export file.
    EXPECT_EQ(r.raw_file, (d / "o.qvs").wstring());
    EXPECT_FALSE(r.doExport);
    // Kids are renumbered on export: "take" is the second kid in memory but becomes [targets.1],
    // and count says 1. The export entry appears here although a normal save of unmarked nodes
    // does not write it.
    EXPECT_EQ(ReadFileBytes(d / "x.qvs"),
              "[targets]\r\nenabled=1\r\ncaption=\r\nexport=1\r\ncount=1\r\n\r\n"
              "[targets.1]\r\nenabled=1\r\ncaption=take\x03\r\nexport=1\r\nvalue=2\r\n\r\n");
}

TEST(PrefTree, MergeMatchesCaptionsExactlyAndReplaceMarkDropsOwnKids) {
    TTestRoot mine(L"a"), old(L"b");
    AddTarget(mine, L"Query", 1);
    AddTarget(mine, L"Own", 9);
    AddTarget(old, L"Query", 5);
    AddTarget(old, L"query", 6); // differs in case only: added, not merged
    // "Query" exists on both sides, so the value 5 from the old tree replaces 1 in place; "Own"
    // has no partner and stays; "query" is appended as the third kid.
    mine.targets->Merge(old.targets.get());
    ASSERT_EQ(mine.targets->Count(), 3);
    EXPECT_EQ(static_cast<TTestPref*>(mine.targets->Kid(0))->value, 5);
    EXPECT_EQ(mine.targets->Kid(2)->Caption(), L"query");
    // An added kid must point to its new group and root; links still leading into the old tree
    // would dangle once that tree is destroyed.
    EXPECT_EQ(mine.targets->Kid(2)->root, &mine);
    EXPECT_EQ(mine.targets->Kid(2)->parent, mine.targets.get());

    // The mark 2 on the incoming group means replace: kids found only on this side are dropped, so
    // "Own" disappears while the two captions known to both remain.
    old.targets->exportCode = 2;
    mine.targets->Merge(old.targets.get());
    ASSERT_EQ(mine.targets->Count(), 2);
    EXPECT_EQ(mine.targets->Kid(0)->Caption(), L"Query");
    EXPECT_EQ(mine.targets->Kid(1)->Caption(), L"query");
}

// A trailing number is split off and counted up until no sibling has the result. "Query" finds
// "Query 1" taken and becomes "Query 2"; "Style 3" clashes with "style 3" and becomes "Style 4". A
// caption that is just a number gets one appended ("1 1"), and an empty one becomes "1".
TEST(PrefTree, UniqueCaptionCountsUpIgnoringCase) {
    struct Case {
        std::vector<const wchar_t*> siblings;
        const wchar_t* caption;
        const wchar_t* result;
    };
    const Case cases[] = {
        {{L"Query", L"Query 1"}, L"Query", L"Query 2"},
        {{L"style 3"}, L"Style 3", L"Style 4"},
        {{L"Style"}, L"Style", L"Style 1"},
        {{L"1"}, L"1", L"1 1"},
        {{}, L"", L"1"},
        {{L"Other"}, L"Free", L"Free"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        TTestRoot r(L"u");
        for (const wchar_t* s : c.siblings) AddTarget(r, s, 0);
        // The node is already a kid of the group when its caption is made unique, so the search
        // has to skip the node itself; otherwise "Free" would clash with itself.
        TTestPref* k = AddTarget(r, c.caption, 0);
        r.targets->UniqueCaption(k);
        EXPECT_EQ(k->Caption(), c.result);
    }
}

TEST(PrefTree, CloneOrderAndLookups) {
    TTestRoot r(L"c");
    AddTarget(r, L"b", 2);
    AddTarget(r, L"C", 3);
    AddTarget(r, L"a", 1);
    // The copy joins the same group as its original and keeps the caption, so two kids named "b"
    // exist until the copy is deleted.
    TPref* copy = r.targets->Kid(0)->CloneToParent();
    EXPECT_EQ(r.targets->Count(), 4);
    EXPECT_EQ(static_cast<TTestPref*>(copy)->value, 2);
    EXPECT_EQ(r.targets->FindCaption(copy), L"b");
    // A node that is no kid of the group yields the fallback text, so a stale or foreign reference
    // can be shown without being followed.
    TTestPref stranger(nullptr);
    EXPECT_EQ(r.targets->FindCaption(&stranger, L"none"), L"none");
    // Takes the node out of its group and destroys it, so copy must not be used after this line.
    copy->Delete();
    EXPECT_EQ(r.targets->Count(), 3);
    // The order ignores case, giving a, b, C; a comparison by character code would put "C" first.
    r.targets->OrderCaptions();
    EXPECT_EQ(r.targets->Kid(0)->Caption(), L"a");
    EXPECT_EQ(r.targets->Kid(2)->Caption(), L"C");
    int nearest = 0;
    // FindKidO relies on the order made above and ignores case too, so "c" finds "C". On a miss it
    // returns null and leaves a position in nearest.
    EXPECT_EQ(r.targets->FindKidO(L"c", nearest), r.targets->Kid(2));
    EXPECT_EQ(r.targets->FindKidO(L"bb", nearest), nullptr);
    EXPECT_GE(nearest, 0);
    // A clone without a parent belongs to the caller, hence the unique_ptr. It is a deep copy: its
    // kids point to the new group, while root still refers to r, which is declared earlier and so
    // outlives it.
    std::unique_ptr<TPrefGroup> whole(static_cast<TPrefGroup*>(r.targets->Clone(nullptr)));
    EXPECT_EQ(whole->Count(), 3);
    EXPECT_EQ(whole->Kid(0)->parent, whole.get());
    EXPECT_EQ(whole->root, &r);
    EXPECT_FALSE(TTestPref(nullptr).IsCaptionAuto());
}

TEST(PrefTree, LoadOfNothingIsFalseAndSaveRawNeedsARawList) {
    auto d = Dir();
    TTestRoot r((d / "none.qvs").wstring());
    EXPECT_FALSE(r.Load());
    // SaveRaw writes raw_list as it stands; after the failed load there is none, so it must report
    // false.
    EXPECT_FALSE(r.SaveRaw());
    std::ofstream(d / "raw.qvs", std::ios::binary) << "[targets]\r\ncount=0\r\n\r\n";
    TTestRoot raw((d / "raw.qvs").wstring());
    // LoadRaw, unlike Load, leaves raw_list in place, so single entries can be changed and saved
    // without going through the nodes.
    ASSERT_TRUE(raw.LoadRaw());
    raw.raw_list->GetList(L"[targets]")->PutPref("count", "0", pfInt);
    EXPECT_TRUE(raw.SaveRaw());
    auto fresh = raw.LoadNew();
    EXPECT_NE(dynamic_cast<TTestRoot*>(fresh.get()), nullptr);
}

TEST(PrefTree, ExchangeSwapsContentButKeepsEachNodeInItsPlace) {
    TTestRoot r(L"x");
    TTestRoot other(L"y");
    // Plain nodes: every field moves, the links stay.
    TPref a(r.targets.get()), b(other.names.get());
    a.FCaption = L"A";
    a.exportCode = 2;
    b.enabled = false;
    int tag = 0;
    // The address of tag serves as a recognisable value to show that the data pointer moves along
    // with the other fields.
    b.data = &tag;
    ASSERT_TRUE(a.Exchange(&b));
    EXPECT_EQ(a.FCaption, L"");
    EXPECT_FALSE(a.enabled);
    EXPECT_EQ(a.data, &tag);
    EXPECT_EQ(b.FCaption, L"A");
    EXPECT_EQ(b.exportCode, 2);
    EXPECT_TRUE(b.enabled);
    // Parent and root describe the place of a node and not its content, so they must not travel;
    // otherwise each node would claim a parent in the other tree.
    EXPECT_EQ(a.parent, r.targets.get());
    EXPECT_EQ(a.root, &r);
    EXPECT_EQ(b.parent, other.names.get());
    EXPECT_EQ(b.root, &other);

    // Groups: the kid lists change hands and the kids follow their new group.
    TPrefGroup g1(r.targets.get(), &PrefClassOf<TTestPref>), g2(nullptr, &PrefClassOf<TPrefInline>);
    g1.FCaption = L"one";
    TPref* k1 = g1.AddKid();
    TPref* k2 = g1.AddKid();
    TPref* k3 = g2.AddKid();
    g2.isOrdered = true;
    ASSERT_TRUE(g1.Exchange(&g2));
    EXPECT_EQ(g2.FCaption, L"one");
    EXPECT_TRUE(g1.isOrdered);
    EXPECT_EQ(g1.prefsClass, &PrefClassOf<TPrefInline>);
    ASSERT_EQ(g1.Count(), 1);
    // The very same kid objects must turn up on the other side, with parent set anew; pointers to
    // kids held elsewhere thus stay valid.
    EXPECT_EQ(g1.Kid(0), k3);
    EXPECT_EQ(k3->parent, &g1);
    ASSERT_EQ(g2.Count(), 2);
    EXPECT_EQ(g2.Kid(0), k1);
    EXPECT_EQ(k1->parent, &g2);
    EXPECT_EQ(k2->parent, &g2);
    EXPECT_EQ(g1.parent, r.targets.get());
    EXPECT_EQ(g2.parent, nullptr);
    // Kids placed in a group stay at their index; exchanging two siblings swaps content only.
    TPref* t0 = r.names->AddKid();
    TPref* t1 = r.names->AddKid();
    t0->FCaption = L"first";
    ASSERT_TRUE(t0->Exchange(t1));
    EXPECT_EQ(r.names->Kid(0), t0);
    EXPECT_EQ(r.names->Kid(1)->Caption(), L"first");
    // Exchanging a node with itself succeeds and changes nothing, so callers need no special case.
    EXPECT_TRUE(t0->Exchange(t0));
}

TEST(PrefTree, ExchangeRefusesAndChangesNothing) {
    TPref plain(nullptr);
    TPrefGroup group(nullptr);
    group.FCaption = L"g";
    group.AddKid();
    TPrefGroup sharing(nullptr);
    // This group uses the kids of the other without owning them, as isRefPrefs shows. Swapping it
    // with the owner would mix up who has to free the kids.
    sharing.ShareKids(group.prefs);
    // TTestPref has no ExchangeContent of its own: swapping it as a TPref would lose "value".
    TTestPref t1(nullptr), t2(nullptr);
    t1.value = 1;
    t1.FCaption = L"t1";
    const struct {
        const char* what;
        TPref* a;
        TPref* b;
    } cases[] = {
        {"different classes", &plain, &group},
        {"owned kids against shared kids", &group, &sharing},
        {"class without its own exchange", &t1, &t2},
        {"no other node", &plain, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(c.a->Exchange(c.b));
    }
    // A refusal has to come before the first field is moved, so captions, kids, sharing flags and
    // value must all be as they were.
    EXPECT_EQ(group.FCaption, L"g");
    EXPECT_EQ(group.Count(), 1);
    EXPECT_FALSE(group.isRefPrefs);
    EXPECT_TRUE(sharing.isRefPrefs);
    EXPECT_EQ(t1.FCaption, L"t1");
    EXPECT_EQ(t1.value, 1);
}

} // namespace qv
