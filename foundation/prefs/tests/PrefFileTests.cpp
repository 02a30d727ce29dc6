/*
 * Exercises TMyPrefList, a list of sections holding name/value entries, through its text, flat
 * string and XML forms. A typical test fills a list by parsing or with setters, saves or reads it
 * back, and compares both the stored strings and the decoded values. Files go into a temporary
 * directory per test. Tests that expect messages install Capture as the message procedure, which
 * fills two global vectors, so they clear what they check beforehand and put the previous
 * procedure back at the end. The last test lets several threads save and read one file at once.
 */
#include "foundation/prefs/MyPrefFile.h"
#include "foundation/prefs/PrefText.h"
#include "foundation/prefs/PrefsLog.h"
#include "TestUtil.h"
#include "foundation/tests/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <atomic>
#include <fstream>
#include <thread>

namespace qv {

namespace {
// The path is built from the test seed and the running test's name, so two tests never share
// files. create_directories accepts a directory that is already there and keeps its contents. It
// needs a running test, because current_test_info() is null outside one.
std::filesystem::path TempDir() {
    auto d = std::filesystem::temp_directory_path() /
             ("qv_prefs_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(d);
    return d;
}

std::wstring W(const std::filesystem::path& p) { return p.wstring(); }

// Binary mode keeps "\r\n" and control characters exactly as given; text mode on Windows would
// turn each "\n" into "\r\n" and change the bytes under test.
void WriteAll(const std::filesystem::path& p, const std::string& s) {
    std::ofstream out(p, std::ios::binary);
    out << s;
}

// Filled in step by Capture: g_msgs[i] is the text of the message whose kind is g_kinds[i]. A test
// that clears just one of them can no longer pair them by index.
std::vector<std::wstring> g_msgs;
std::vector<TPrefsMsgKind> g_kinds;
void Capture(TPrefsMsgKind k, const std::wstring& t) {
    g_msgs.push_back(t);
    g_kinds.push_back(k);
}
} // namespace

TEST(MyPrefFile, TextFormReadsSectionsAndEntriesByItsRules) {
    TMyPrefList l;
    // Entries before the first section header are dropped, and lines may end in CRLF or a bare LF.
    // The split is at the first "=": "name = a=b" gives the name "name" without its trailing space
    // and the value " a=b" with its leading one. A longer line without "=" becomes a name with an
    // empty value.
    ASSERT_TRUE(l.LoadFromText("before=dropped\r\n[a]\r\nname = a=b\r\nx\r\n#x=1\r\n\r\n[b.1]\nnoeq\nk=v \n"));
    ASSERT_EQ(l.Count(), 2);
    TMyPrefList* a = l.GetList(L"[a]");
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->Count(), 1); // "x" is a one-character line, "#x=1" a comment
    EXPECT_EQ(a->GetItem(0)->name, "name");
    EXPECT_EQ(a->GetItem(0)->value, " a=b");
    TMyPrefList* b = l.GetList(L"[b.1]");
    ASSERT_EQ(b->Count(), 2);
    EXPECT_EQ(b->GetItem(0)->name, "noeq");
    EXPECT_EQ(b->GetItem(0)->value, "");
    EXPECT_EQ(b->GetItem(1)->value, "v ");
}

TEST(MyPrefFile, ValueCodingsRoundTrip) {
    TMyPrefList l;
    l.daMode = true;
    l.isUtf8 = true;
    const std::wstring multi = L"line1\r\nline2\nend";
    const std::wstring cyr = L"\u0416\u0438\u0437\u043d\u044c";
    l.SetStr("s", cyr, pfStr);
    l.SetInt("i", -42);
    l.SetBool("b", true);
    // The last argument does not cut a wider number: 0xFFFF with 2 is stored as "FFFF", and -1 as
    // the eight digits of its 32-bit pattern, which GetHexInt must turn back into -1.
    l.SetHexInt("h", 0xFFFF, 2);
    l.SetHexInt("neg", -1, 2);
    // With true the text stays text: line breaks are replaced by other control characters, so the
    // value fits on one line, and a closing 0x02 marks the coding. The mix of "\r\n" and "\n"
    // checks that the two kinds of break are told apart on reading.
    l.SetHexStr("da", multi, true);
    l.SetHexStr("empty", L"", true);
    // With false the text is stored as hex pairs of its ANSI bytes, so what survives depends on
    // the code page.
    l.SetHexStr("hex", L"A\u00e9", false);
    l.SetHexStr("lost", cyr, false);
    const unsigned char raw[3] = {0, 0x7F, 0xFF};
    l.SetHexRaw("raw", raw, 3);

    EXPECT_EQ(l.FindPref("h")->value, "FFFF");
    EXPECT_EQ(l.FindPref("neg")->value, "FFFFFFFF");
    EXPECT_EQ(l.FindPref("hex")->value, PrefHexEncode(PrefAnsiEncode(L"A\u00e9")));
    EXPECT_EQ(l.FindPref("empty")->value, "");
    EXPECT_EQ(l.FindPref("da")->value.find('\n'), std::string::npos);
    EXPECT_EQ(l.FindPref("da")->value.back(), '\x02');
    EXPECT_EQ(l.FindPref("raw")->value, "007FFF");

    EXPECT_EQ(l.GetStr("s", L""), cyr);
    EXPECT_EQ(l.GetInt("i", 0), -42);
    EXPECT_TRUE(l.GetBool("b", false));
    EXPECT_EQ(l.GetHexInt("h", 0), 0xFFFF);
    EXPECT_EQ(l.GetHexInt("neg", 0), -1);
    EXPECT_EQ(l.GetHexStr("da", L""), multi);
    // An entry that exists with an empty value yields the empty text; the default "x" is for an
    // entry that is absent.
    EXPECT_EQ(l.GetHexStr("empty", L"x"), L"");
    EXPECT_EQ(l.GetHexStr("hex", L"", true), L"A\u00e9");
    // The hexadecimal coding goes through the ANSI code page, which may not hold Cyrillic.
    EXPECT_EQ(l.GetHexStr("lost", L""), PrefAnsiDecode(PrefAnsiEncode(cyr)));
    unsigned char back[8] = {};
    // The result is the number of bytes copied, limited by both sides: three stored bytes fit a
    // buffer of 8, while a buffer size of 2 stops the copy after two.
    EXPECT_EQ(l.GetHexRaw("raw", back, 8), 3);
    EXPECT_EQ(back[2], 0xFF);
    EXPECT_EQ(l.GetHexRaw("raw", back, 2), 2);
}

TEST(MyPrefFile, GettersOnMissingEntriesAndSectionsGiveDefaults) {
    // Of(nullptr) stands in for a missing section with a list that can be queried, so callers can
    // chain getters without a null check and simply receive their defaults.
    const TMyPrefList& none = TMyPrefList::Of(nullptr);
    EXPECT_EQ(none.GetInt("count", 7), 7);
    EXPECT_EQ(none.GetHexStr("caption", L"d"), L"d");
    TMyPrefList l;
    // Integers must parse whole, so "12x" gives the default 5 and not 12. Booleans differ: "0abc"
    // and the empty value both read as false although the default passed is true.
    l.AddPref("i", "12x");
    l.AddPref("b0", "0abc");
    l.AddPref("be", "");
    l.AddPref("h", "zz1g2");
    EXPECT_EQ(l.GetInt("i", 5), 5);
    EXPECT_FALSE(l.GetBool("b0", true));
    EXPECT_FALSE(l.GetBool("be", true));
    EXPECT_EQ(l.GetHexInt("h", 7), 7); // not hex digits: the default, never a number of its letters
}

// A value typed into the file by hand in neither stored form (hex pairs, or text ending in the
// character 0x03) is read as empty, never as the bytes its letters would decode to: the log
// names it as text, and the user is told once which value of which section was ignored.
TEST(MyPrefFile, AHandWrittenValueInNeitherFormIsReadAsEmptyAndToldOnce) {
    // The procedure is global to the process, so the previous one is kept and put back on the last
    // line of the test; otherwise later tests would go on reporting into these vectors.
    auto prev = SetPrefsMsgProc(&Capture);
    g_msgs.clear();
    g_kinds.clear();
    TMyPrefList file;
    // The first entries read below are well formed: "marked" ends in 0x03, "4142" decodes to "AB",
    // and an empty value is no error. The rest fail in different ways: plain words, a byte outside
    // ASCII, an odd digit count ("41424"), and letters beyond F inside the pairs ("41ZZ42").
    ASSERT_TRUE(
        file.LoadFromText("[targets.7]\nclsName=Edit\nexeName=note\xE9pad\nmarked=notepad.exe\x03\n"
                          "hex=4142\nempty=\nodd=41424\nbad=41ZZ42\nhotAssist=Ctrl+Space\nhotRefer=20\n"));
    const TMyPrefList& l = *file.GetList(L"[targets.7]");
    EXPECT_EQ(l.GetHexStr("marked", L""), L"notepad.exe");
    EXPECT_EQ(l.GetHexStr("hex", L""), L"AB");
    EXPECT_EQ(l.GetHexStr("empty", L"x"), L"");
    // The digits are read as hexadecimal without a prefix, so "20" means 32. No message may have
    // been raised by any of the readable values up to here.
    EXPECT_EQ(l.GetHexInt("hotRefer", 0), 0x20);
    EXPECT_TRUE(g_msgs.empty());
    const struct {
        const char* key;
        bool isInt;
    } unread[] = {{"clsName", false}, {"exeName", false}, {"odd", false}, {"bad", false}, {"hotAssist", true}};
    for (const auto& u : unread) {
        // Names the entry in a failure report, since the same assertions run for each of them.
        SCOPED_TRACE(u.key);
        g_msgs.clear();
        g_kinds.clear();
        if (u.isInt)
            EXPECT_EQ(l.GetHexInt(u.key, 0), 0);
        else
            EXPECT_EQ(l.GetHexStrA(u.key, "x"), "");
        // The first read of an unreadable value raises exactly two messages, in this order: the
        // log warning, then the notice to the user. Asserting the size first keeps the indexing
        // below within bounds.
        ASSERT_EQ(g_msgs.size(), 2u);
        EXPECT_EQ(g_kinds[0], pmLogWarning);
        EXPECT_NE(g_msgs[0].find(L"\"" + PrefAnsiDecode(u.key) + L"\" of [targets.7]"), std::wstring::npos)
            << g_msgs[0];
        // The value comes from the file and may hold any byte, so the log line must stay within
        // printable ASCII: 0xE9 in "note\xE9pad" has to appear as the four characters \xE9.
        for (wchar_t c : g_msgs[0]) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "the log line carries a raw character";
        if (std::string(u.key) == "exeName") EXPECT_NE(g_msgs[0].find(L"note\\xE9pad"), std::wstring::npos);
        EXPECT_EQ(g_kinds[1], pmNotifyUser);
        EXPECT_NE(g_msgs[1].find(L"\"" + PrefAnsiDecode(u.key) + L"\" of [targets.7]"), std::wstring::npos)
            << g_msgs[1];
        // Read again: logged again, but the user was told already.
        g_msgs.clear();
        // "hotAssist" was first read as a number and is now read as text, yet the user notice must
        // not come again: being told once belongs to the entry, not to the getter used.
        l.GetHexStrA(u.key, "");
        EXPECT_EQ(g_msgs.size(), 1u);
    }
    SetPrefsMsgProc(prev);
}

TEST(MyPrefFile, CircularAndOrderedLookups) {
    TMyPrefList l;
    // Names run down while values run up: k9=0, k8=1 and so on to k0=9, so the value of a name is
    // 9 minus its digit.
    for (int i = 0; i < 10; ++i) l.AddPref("k" + std::to_string(9 - i), std::to_string(i));
    EXPECT_EQ(l.FindPref("k3")->value, "6");
    // k2 sits right behind k3, the previous hit, and k9 lies at the very start, so a search that
    // continues from the last hit has to wrap to find it. A name that is absent must still end the
    // search with null.
    EXPECT_EQ(l.FindPref("k2")->value, "7");
    EXPECT_EQ(l.FindPref("k9")->value, "0"); // wraps around
    EXPECT_EQ(l.FindPref("nope"), nullptr);
    // Sorting moves k0 to the front and sets isOrdered; lookups must give the same answers
    // afterwards, here k5 with 9 - 5 = 4.
    l.OrderPrefs();
    EXPECT_TRUE(l.isOrdered);
    EXPECT_EQ(l.GetItem(0)->name, "k0");
    EXPECT_EQ(l.FindPref("k5")->value, "4");
    // These six are already in order, yet isOrdered must stay false, while the ten entries above
    // set it: short lists are not flagged for the ordered lookup.
    TMyPrefList six;
    for (int i = 0; i < 6; ++i) six.AddPref("z" + std::to_string(i), "");
    six.OrderPrefs();
    EXPECT_FALSE(six.isOrdered);
}

TEST(MyPrefFile, StringFormIsFlatNameValueLines) {
    TMyPrefList l;
    // Without sections the rules are looser than in the text form: the one-character line "c" is
    // kept here as a name with an empty value, and it is written back as "c=". Lines are saved
    // with a bare LF.
    ASSERT_TRUE(l.LoadFromStr("a=1\nb=x=y\nc"));
    EXPECT_EQ(l.Count(), 3);
    EXPECT_EQ(l.GetItem(1)->value, "x=y");
    EXPECT_EQ(l.SaveToStr(), "a=1\nb=x=y\nc=\n");
}

TEST(MyPrefFile, SavingAnEmptyListLeavesTheFileAlone) {
    auto dir = TempDir();
    WriteAll(dir / "o.qvs", "[keep]\r\n");
    TMyPrefList l;
    // Saving nothing reports false and must not truncate the existing file, so a list that failed
    // to fill cannot wipe stored settings.
    EXPECT_FALSE(l.SaveToFile(W(dir / "o.qvs")));
    EXPECT_EQ(ReadFileBytes(dir / "o.qvs"), "[keep]\r\n");
    EXPECT_FALSE(TMyPrefList().LoadFromFile(W(dir / "missing.qvs")));
}

TEST(MyPrefFile, SaveReplacesTheFileWholeAndLeavesNoTemporary) {
    auto dir = TempDir();
    TMyPrefList l;
    l.NewSection(L"[a]")->SetInt("x", 1);
    ASSERT_TRUE(l.SaveToFile(W(dir / "o.qvs")));
    // Lines end in CRLF and a blank line closes the section, even the last one.
    EXPECT_EQ(ReadFileBytes(dir / "o.qvs"), "[a]\r\nx=1\r\n\r\n");
    int files = 0;
    // A ".lock" file may remain beside the saved one and is not counted; any other extra file
    // would be a leftover of the save.
    for (auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().extension() != ".lock") ++files;
    EXPECT_EQ(files, 1);
}

TEST(MyPrefFile, XmlFormKeepsSectionsEntriesAndNonLatinText) {
    SingleByteAnsi ansi; // so text written through the ANSI code page would lose the Cyrillic
    // The version set here is written into the root element, as 9.2.0 in the check below, so it
    // must be set before the save.
    SetPrefsModuleVersion(9, 2, 0);
    auto dir = TempDir();
    TMyPrefList l;
    l.daMode = true;
    l.isUtf8 = true;
    const std::wstring cyr = L"\u0416\u0438\u0437\u043d\u044c";
    l.NewSection(L"[a]")->SetStr("s", cyr);
    // Numbered sections nest in XML: [a.1] becomes an item element inside "a", and [a.1.1] an
    // "a_item_item" inside that. The numbers are not part of the element names, so the reader has
    // to rebuild them from position.
    TMyPrefList* a1 = l.NewSection(L"[a.1]");
    a1->SetHexStr("body", L"x\r\n" + cyr, true);
    a1->SetInt("n", 3);
    l.NewSection(L"[a.1.1]")->SetBool("b", true);
    l.NewSection(L"[a.2]")->SetHexStr("h", L"plain", false);
    // Neither [bulks] nor [bulks.1] exists to nest this section in, so it is written under its
    // full dotted name and must come back as the same section.
    TMyPrefList* vars = l.NewSection(L"[bulks.1.vars]");
    vars->SetInt("count", 0);
    // An XML parser turns raw line breaks in an attribute into spaces, so this value returns
    // intact only if the breaks are written in an escaped form.
    vars->SetStr("crlf", L"a\r\nb");
    vars->SetStr("ctl", L"bad\x01"); // XML cannot carry it: skipped, the rest survives
    // An XML name may not begin with a digit, so this entry is skipped as well. That leaves
    // "count" and "crlf", the two entries counted at the end.
    vars->AddPref("9bad", "x");
    ASSERT_TRUE(l.SaveToFile(W(dir / "o.xml")));
    std::string xml = ReadFileBytes(dir / "o.xml");
    EXPECT_NE(xml.find("<qvs generator=\"Quorvane\" version=\"9.2.0\">"), std::string::npos);
    EXPECT_NE(xml.find("<a_item_item"), std::string::npos);
    EXPECT_NE(xml.find("<bulks.1.vars"), std::string::npos);

    TMyPrefList r;
    ASSERT_TRUE(r.LoadFromFile(W(dir / "o.xml")));
    r.isUtf8 = true;
    std::vector<std::string> names;
    for (int i = 0; i < r.Count(); ++i) names.push_back(r.GetItem(i)->name);
    // Comparing the names in order proves both the rebuilt numbers and the sequence, with the
    // nested [a.1.1] coming before its parent's sibling [a.2].
    EXPECT_EQ(names, (std::vector<std::string>{"[a]", "[a.1]", "[a.1.1]", "[a.2]", "[bulks.1.vars]"}));
    EXPECT_EQ(r.GetList(L"[a]")->GetStr("s", L""), cyr);
    EXPECT_EQ(r.GetList(L"[a.1]")->GetHexStr("body", L""), L"x\r\n" + cyr);
    EXPECT_EQ(r.GetList(L"[a.1]")->GetInt("n", 0), 3);
    EXPECT_TRUE(r.GetList(L"[a.1.1]")->GetBool("b", false));
    EXPECT_EQ(r.GetList(L"[a.2]")->GetHexStr("h", L""), L"plain");
    EXPECT_EQ(r.GetList(L"[bulks.1.vars]")->GetStr("crlf", L""), L"a\r\nb");
    EXPECT_EQ(r.GetList(L"[bulks.1.vars]")->FindPref("ctl"), nullptr);
    EXPECT_EQ(r.GetList(L"[bulks.1.vars]")->Count(), 2);
}

TEST(MyPrefFile, XmlWithAnotherGeneratorIsRefusedWithTheWarning) {
    auto dir = TempDir();
    auto prev = SetPrefsMsgProc(&Capture);
    g_msgs.clear();
    // Root element and generator are compared without regard to case, so this spelling is accepted
    // and raises no message.
    WriteAll(dir / "ok.xml", "<QVS generator=\"quorvane\"><a x=\"1\"/></QVS>");
    WriteAll(dir / "bad.xml", "<qvs generator=\"Other\"><a x=\"1\"/></qvs>");
    TMyPrefList ok, bad;
    EXPECT_TRUE(ok.LoadFromFile(W(dir / "ok.xml")));
    EXPECT_FALSE(bad.LoadFromFile(W(dir / "bad.xml")));
    // A refused file must add nothing to the list. The single message names the file without its
    // directory.
    EXPECT_EQ(bad.Count(), 0);
    ASSERT_EQ(g_msgs.size(), 1u);
    EXPECT_EQ(g_msgs[0], L"File \"bad.xml\" is not valid Quorvane options file.");
    // Before this test has written the file, loading it as XML already throws, unlike the missing
    // .qvs file elsewhere, for which LoadFromFile returns false. Callers that load XML must be
    // ready for exceptions.
    EXPECT_THROW(TMyPrefList().LoadFromFile(W(dir / "torn.xml")), std::exception);
    WriteAll(dir / "torn.xml", "<qvs generator=\"Quorvane\"><a");
    EXPECT_THROW(TMyPrefList().LoadFromFile(W(dir / "torn.xml")), std::exception);
    // Item sections nested 5,000 deep: a clear error, not a stack overflow.
    std::string deep = "<qvs generator=\"Quorvane\"><a>";
    for (int i = 0; i < 5000; ++i) deep += "<a_item>";
    for (int i = 0; i < 5000; ++i) deep += "</a_item>";
    WriteAll(dir / "deep.xml", deep + "</a></qvs>");
    // Written as try and catch, not EXPECT_THROW, because the message text matters: it has to name
    // the limit of 64 levels.
    try {
        TMyPrefList().LoadFromFile(W(dir / "deep.xml"));
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("more than 64 levels"), std::string::npos) << e.what();
    }
    SetPrefsMsgProc(prev);
}

TEST(MyPrefFile, ConcurrentSavesNeverLeaveAHalfWrittenFile) {
    auto dir = TempDir();
    const std::wstring file = W(dir / "shared.qvs");
    // Each writer's file is one of these complete texts; a reader must only ever see one of them.
    std::vector<std::string> texts;
    for (int w = 0; w < 3; ++w) {
        TMyPrefList l;
        // Each writer puts its own number into all 200 sections, so a file mixed from two writers,
        // or cut short, equals none of the complete texts.
        for (int s = 0; s < 200; ++s) l.NewSection(L"[s" + std::to_wstring(s) + L"]")->SetInt("w", w);
        texts.push_back(l.SaveToText());
    }
    ASSERT_TRUE(TMyPrefList().LoadFromText(texts[0]));
    {
        // The file must exist before the threads start: a reader that found none would hold an
        // empty list, whose text matches no writer, and would count it as bad.
        TMyPrefList first;
        first.LoadFromText(texts[0]);
        ASSERT_TRUE(first.SaveToFile(file));
    }
    // The threads only count failures; the assertions run on the main thread after all joins.
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0}, failedSaves{0};
    std::vector<std::thread> writers;
    for (int w = 0; w < 3; ++w)
        writers.emplace_back([&, w] {
            // Each writer owns its list, so the file is the one thing they compete for. w is
            // captured by value because the loop goes on changing it while the thread runs.
            TMyPrefList l;
            l.LoadFromText(texts[static_cast<size_t>(w)]);
            for (int k = 0; k < 15; ++k)
                if (!l.SaveToFile(file)) ++failedSaves;
        });
    std::thread reader([&] {
        while (!stop) {
            TMyPrefList got;
            // The result is not checked on purpose of counting: a load that fails leaves text that
            // matches none of the three and so shows up in bad.
            got.LoadFromFile(file);
            if (std::find(texts.begin(), texts.end(), got.SaveToText()) == texts.end()) ++bad;
        }
    });
    // The order matters: the reader runs until stop is set, so it keeps checking during all 45
    // saves, and joining it before setting stop would wait forever.
    for (auto& t : writers) t.join();
    stop = true;
    reader.join();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_EQ(failedSaves.load(), 0);
}

} // namespace qv
