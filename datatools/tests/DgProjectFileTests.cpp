// The project file: what a save gives back, the kinds a tool refuses, older files, and broken
// files that leave the open project as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "datatools/DgProject.h"
#include "foundation/MyFileIO.h"
#include "foundation/TextCodec.h"

namespace qv {

namespace {

// Sends project files through TdgProject::SaveToFile and LoadFromFile in the test temp directory
// and checks the state that results. One test fills a project, saves it and reads it into a second
// one; the others write their XML by hand to cover a foreign kind, broken bytes and absent or
// unconvertible attributes. A refused load answers false with a message, a damaged one throws
// std::runtime_error, and in both cases the project that was open has to keep its tables. Each
// test has a file name of its own and removes the file at its end.
std::wstring TempName(const char* name) { return DecodeUtf8(testing::TempDir()) + DecodeUtf8(name); }

// ASSERT_TRUE returns from the function it stands in, which is why this helper is void; after a
// failed write the test is marked failed but goes on with the caller's next line.
void Write(const std::wstring& file, const std::string& text) { ASSERT_TRUE(SaveFileBytes(file, text)); }

// Picks values that differ from what an absent attribute loads as, so that one lost on the way
// shows: maxSQLSize is 128 where an old file gives 64, insKind is ikValuesBatch where it gives
// ikBind.
void FillProject(TdgProject& p) {
    p.saveLog = true;
    p.logFile = L"C:\\logs\\run.log";
    p.commitRows = 500;
    p.errProcType = 2;
    p.customSet = L"xyz <&>\"";
    p.createTbls = 1;
    p.dtScope = 77;
    p.disTrg = true;
    p.codePage = 65001;
    p.insKind = ikValuesBatch;
    p.maxSQLSize = 128;
    // An XML reader normalises a raw CR LF, so the pair comes back unchanged only when it is
    // written in an escaped form.
    p.dictWords = L"one two\r\nthree";
    p.SetOption(L"seed", L"99");
    TdgTable& a = *p.AddTable();
    a.objPath = L"shop.\"we\"\"ird\"";
    a.name = L"dst";
    a.rowCount = 12;
    a.truncate = true;
    TdgColumn& id = *a.AddColumn();
    id.name = L"id";
    id.SetType(L"bigint", dbPostgre);
    id.keys = L'P';
    id.properties = L'N';
    id.genType = gtSequence;
    id.vMin = L"5";
    // One single-column and one two-column key; x and y are no columns of this table, and the
    // lists have to come back all the same.
    a.uniqueKeys = {{L"id"}, {L"x", L"y"}};
    // The reference a is used again below for b.master, so a table must keep its address when
    // another one is added.
    TdgTable& b = *p.AddTable();
    b.objPath = L"shop.child";
    b.master = &a;
    b.active = false;
    TdgColumn& fk = *b.AddColumn();
    fk.name = L"a_id";
    fk.SetType(L"varchar(20)", dbPostgre);
    fk.genType = gtForeignKey;
    fk.lookupCol = L"shop.parent.id";
    fk.fk_index = 2;
    fk.randText = rtAlphaNum;
    fk.textCase = tcLower;
    fk.prefix = L"p-";
    fk.percentNulls = 15;
    // The type varchar(20) has no scale; this 3 is there to show that a load gives 0 instead.
    fk.dec_count = 3;
    fk.dst_column = L"dc";
    fk.dst_type = L"text";
    fk.userChanged = 4;
}

} // namespace

TEST(DgProjectFile, ASavedProjectLoadsAsItWas) {
    const std::wstring file = TempName("qv_round.datagen");
    TdgProject p;
    FillProject(p);
    p.mailMode = 2;
    p.mailTo = L"dev@example.test; \u00e4@example.test";
    p.mailFrom = L"jobs@example.test";
    p.smtpHost = L"mail.example.test";
    p.smtpPort = 587;
    p.smtpAuth = true;
    p.smtpUser = L"qa";
    p.smtpPsw = L"s3cr;t\"<&\u00fc";
    p.SaveToFile(file, L"Test Data Generator");
    EXPECT_EQ(p.fileName, file);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(file + L".tmp~")));
    TdgProject q;
    std::wstring error;
    // The kind is saved as "Test Data Generator" and asked for in lower case, so the comparison
    // has to ignore case.
    ASSERT_TRUE(q.LoadFromFile(file, L"test data generator", &error)) << EncodeUtf8(error);
    EXPECT_TRUE(q.saveLog);
    EXPECT_EQ(q.logFile, p.logFile);
    EXPECT_EQ(q.commitRows, 500);
    EXPECT_EQ(q.errProcType, 2);
    EXPECT_EQ(q.customSet, p.customSet);
    EXPECT_EQ(q.createTbls, 1);
    EXPECT_EQ(q.dtScope, 77);
    EXPECT_TRUE(q.disTrg);
    EXPECT_EQ(q.codePage, 65001);
    EXPECT_EQ(q.insKind, ikValuesBatch);
    EXPECT_EQ(q.maxSQLSize, 128);
    EXPECT_EQ(q.dictWords, p.dictWords);
    EXPECT_EQ(q.Option(L"seed"), L"99");
    EXPECT_EQ(q.mailMode, 2);
    EXPECT_EQ(q.mailTo, p.mailTo);
    EXPECT_EQ(q.mailFrom, p.mailFrom);
    EXPECT_EQ(q.smtpHost, L"mail.example.test");
    EXPECT_EQ(q.smtpPort, 587);
    EXPECT_TRUE(q.smtpAuth);
    EXPECT_EQ(q.smtpUser, L"qa");
    EXPECT_EQ(q.smtpPsw, p.smtpPsw);
    {
        // The password is never in the file as written.
        std::ifstream in(std::filesystem::path(file), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The search text ends before the quote, < and & of the password, which XML escaping would
        // change, so it would also find a password that was merely escaped.
        EXPECT_EQ(bytes.find("s3cr;t"), std::string::npos);
        // Shows that the password was stored in some form and not just left out.
        EXPECT_NE(bytes.find("smtppsw=\""), std::string::npos);
    }
    ASSERT_EQ(q.Tables.size(), 2u);
    const TdgTable& a = *q.Items(0);
    EXPECT_EQ(a.objPath, L"shop.\"we\"\"ird\"");
    EXPECT_EQ(a.rowCount, 12);
    EXPECT_TRUE(a.truncate);
    EXPECT_EQ(a.uniqueKeys, (std::vector<std::vector<std::wstring>>{{L"id"}, {L"x", L"y"}}));
    const TdgTable& b = *q.Items(1);
    // The link must lead to the table inside q, not to the one in p it was saved from.
    EXPECT_EQ(b.master, &a);
    EXPECT_FALSE(b.active);
    EXPECT_EQ(b.Project(), &q);
    const TdgColumn& id = *a.Items(0);
    EXPECT_EQ(id.bindtype, btInteger);
    EXPECT_EQ(id.keys, L'P');
    EXPECT_EQ(id.vMin, L"5");
    const TdgColumn& fk = *b.Items(0);
    EXPECT_EQ(fk.genType, gtForeignKey);
    EXPECT_EQ(fk.lookupCol, L"shop.parent.id");
    EXPECT_EQ(fk.fk_index, 2);
    EXPECT_EQ(fk.randText, rtAlphaNum);
    EXPECT_EQ(fk.textCase, tcLower);
    EXPECT_EQ(fk.prefix, L"p-");
    EXPECT_EQ(fk.percentNulls, 15);
    EXPECT_EQ(fk.col_Size, 20);
    EXPECT_EQ(fk.dec_count, 0) << "the scale is not kept";
    EXPECT_EQ(fk.dst_column, L"dc");
    EXPECT_EQ(fk.userChanged, 4);
    EXPECT_EQ(fk.keys, 0);
    std::filesystem::remove(std::filesystem::path(file));
}

TEST(DgProjectFile, AProjectOfAnotherKindIsRefusedAndTheOpenOneStays) {
    const std::wstring file = TempName("qv_kind.transdata");
    Write(file, R"(<?xml version="1.0"?><tdg target="Transfer Data" savelog="0" logfile="" commitrows="0"
        errproctype="0" datefmt="" timefmt=""><table name="a" path="b" rowcount="1" skipnotempty="0" truncate="0"/></tdg>)");
    TdgProject p;
    FillProject(p);
    std::wstring error;
    EXPECT_FALSE(p.LoadFromFile(file, L"Test Data Generator", &error));
    EXPECT_EQ(error, L"The chosen file is Transfer Data project file, please choose the correct file.");
    EXPECT_EQ(p.Tables.size(), 2u);
    // p was filled in memory and not saved, so a refused load must leave it without a file name.
    EXPECT_EQ(p.fileName, L"");

    Write(file, "<?xml version=\"1.0\"?><project/>");
    EXPECT_FALSE(p.LoadFromFile(file, L"Test Data Generator", &error));
    EXPECT_EQ(error,
              L"The chosen XML file does not appear to be a valid Quorvane project file, please choose the "
              L"correct file.");
    // A damaged file is named, left as it is and kept aside; the open project stays.
    for (const std::string bytes : {std::string("<tdg target="), std::string(32, '\0')}) {
        Write(file, bytes);
        // Clears the copy of the pass before, so that the .bad file read below stems from this
        // load.
        std::filesystem::remove(std::filesystem::path(file + L".bad"));
        try {
            p.LoadFromFile(file, L"Test Data Generator");
            ADD_FAILURE() << "loaded";
        } catch (const std::runtime_error& e) {
            const std::wstring what = DecodeUtf8(e.what());
            EXPECT_NE(what.find(L"The project file \"" + file + L"\" is damaged"), std::wstring::npos) << e.what();
            EXPECT_NE(what.find(file + L".bad"), std::wstring::npos) << e.what();
        }
        std::string kept, now;
        ASSERT_TRUE(LoadFileBytes(file + L".bad", kept));
        ASSERT_TRUE(LoadFileBytes(file, now));
        EXPECT_EQ(kept, bytes);
        EXPECT_EQ(now, bytes);
        EXPECT_EQ(p.Tables.size(), 2u);
    }
    std::filesystem::remove(std::filesystem::path(file + L".bad"));
    std::filesystem::remove(std::filesystem::path(file));
}

TEST(DgProjectFile, OlderFilesTakeTheDefaultsAndAValueThatDoesNotConvertChangesNothing) {
    const std::wstring file = TempName("qv_old.datagen");
    // No target, none of the later attributes; a master naming a later table.
    Write(file, R"(<?xml version="1.0"?><tdg savelog="0" logfile="" commitrows="0" errproctype="1" datefmt="d"
        timefmt="t"><table name="a" path="s.a" rowcount="5" skipnotempty="False" truncate="1" master="1">
        <column name="c" datatype="int" properties="YES" keys="" bindtype="2" gentype="3" vconst="" vmin="" vmax=""
        lookupcol="" timeportion="0" textcase="0" prefix="" percentnulls="0" colsize="0" userChanged="x"/>
        <other/></table><table name="b" path="s.b" rowcount="1" skipnotempty="0" truncate="0"/><unknown/></tdg>)");
    TdgProject p;
    ASSERT_TRUE(p.LoadFromFile(file, L"XML Import"));
    EXPECT_EQ(p.maxSQLSize, 64);
    EXPECT_EQ(p.insKind, ikBind);
    ASSERT_EQ(p.Tables.size(), 2u);
    EXPECT_TRUE(p.Items(0)->active);
    EXPECT_TRUE(p.Items(0)->truncate);
    // Masters are given as a position counted from zero: 1 is table b, which is not read yet when
    // table a is built, so the link stays empty.
    EXPECT_EQ(p.Items(0)->master, nullptr) << "a master that comes later";
    ASSERT_EQ(p.Items(0)->Columns.size(), 1u);
    EXPECT_EQ(p.Items(0)->Items(0)->properties, L'Y') << "the first character";
    EXPECT_EQ(p.Items(0)->Items(0)->keys, 0);
    // An optional attribute that does not convert, here x, falls back to 0, while the x in
    // commitrows further down makes the whole load fail.
    EXPECT_EQ(p.Items(0)->Items(0)->userChanged, 0);

    Write(file, R"(<tdg savelog="0" logfile="" commitrows="x" errproctype="1" datefmt="" timefmt=""/>)");
    EXPECT_THROW(p.LoadFromFile(file, L"XML Import"), std::runtime_error);
    Write(file, R"(<tdg savelog="0" logfile="" commitrows="1" errproctype="1" datefmt="" timefmt="">
        <table name="a" path="s.a" skipnotempty="0" truncate="0"/></tdg>)");
    EXPECT_THROW(p.LoadFromFile(file, L"XML Import"), std::runtime_error) << "a table without its row count";
    EXPECT_EQ(p.Tables.size(), 2u);
    EXPECT_EQ(p.fileName, file) << "still bound to the file it did read";
    std::filesystem::remove(std::filesystem::path(file));
    std::filesystem::remove(std::filesystem::path(file + L".bad"));
}

} // namespace qv
