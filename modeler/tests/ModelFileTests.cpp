// The model file: a whole round trip, the version counter, what the reader takes and refuses,
// and that a file read only in part never becomes the file Save writes to.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/LogUnit.h"
#include "foundation/MyFileIO.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextCodec.h"
#include "foundation/tests/SeamsGuard.h"
#include "foundation/tests/TestFiles.h"
#include "modeler/DBObjBlock.h"
#include "modeler/LinkLine.h"
#include "modeler/tests/ModelFixture.h"

using namespace qv;
namespace fs = std::filesystem;

namespace {

// Exercises Save and Load of a model against real files in a temporary directory that carries the
// process id and is made before and removed after each test. A file comes either from the model's
// own Save or, as literal XML or bytes, from Write; it is then loaded and the objects, diagrams,
// version, file name and modified flag are compared. File and Write resolve the same bare name
// against the same directory, so a test must pass both the same name. FillShop supplies the model
// where a test needs real content and a diagram with a line in it.
struct TModelFile : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("qv-modelfile-" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override {
        // Only the presence of the variable counts, not its value. With it set, files stay behind
        // for inspection, and later tests in the same process start with them in the directory.
        if (!std::getenv("QV_KEEP_MODELFILES")) fs::remove_all(dir);
    }
    std::wstring File(const char* name) const { return (dir / name).wstring(); }
    // Binary mode keeps every byte as given, which the zero-filled file and the byte comparisons
    // rely on. The temporary stream closes at the end of the statement, so the file is complete
    // before a Load follows.
    void Write(const char* name, const std::string& xml) const { std::ofstream(dir / name, std::ios::binary) << xml; }
};

// A model of two tables with a relation, a hidden referenced table, an index and the texts
// that have to survive escaping; its physical diagram shows the two shown tables.
void FillShop(TTestModel& t) {
    // The order of creation matters to the callers: Customers becomes item 0, Orders item 1 and
    // OldOrders item 2, and the tests reach them by these indexes.
    TLogicalModel& m = *t.model.logicalModel;
    TlmDBObject* cust = AddObject(m, L"Shop", L"dbo", L"Customers");
    AddColumn(cust, L"CustID", L"int", false, 'P');
    AddColumn(cust, L"Name", L"nvarchar(80)", true)->default_ = L"N'<none> & \"x\"'";
    // The line break is deliberate: XML turns a raw line break inside an attribute value into a
    // space, and the round trip compares this comment exactly.
    cust->SetComment(L"People who buy\r\nsecond line");
    TlmDBObject* orders = AddObject(m, L"Shop", L"dbo", L"Orders");
    AddColumn(orders, L"OrderID", L"int", false, 'P');
    AddColumn(orders, L"CustID", L"int", false, 'F');
    TlmLink* l = AddRelation(orders, cust, lt_1toN_NonIdent, {L"CustID"}, {L"CustID"});
    l->SetName(L"FK_Orders_Customers");
    l->onDelete = L"CASCADE";
    TlmIndex* pk = orders->keys.NewItem();
    pk->SetName(L"PK_Orders");
    pk->key = 'P';
    pk->columns = {L"OrderID"};
    TlmDBObject* arch = AddObject(m, L"Shop", L"arch", L"OldOrders", otView);
    arch->hidden = true;
    AddRelation(orders, arch, lt_Any);
    TatDiagramEx& d = t.Diagram(0);
    d.CreateDControl(cust)->MoveTo(20, 20);
    d.CreateDControl(orders)->MoveTo(300, 40);
    // Lines are made only between objects that have blocks, so this has to follow both
    // CreateDControl calls. OldOrders has no block, so of the two relations only the one to
    // Customers gets a line.
    d.RecreateLinks();
}

} // namespace

TEST_F(TModelFile, ARoundTripGivesAnEqualModelAndTheSameDiagrams) {
    TTestModel a;
    FillShop(a);
    // Save raises the version only while this flag is set, so setting it here makes the expected
    // step from 0 to 1 certain.
    a.model.modified = true;
    a.model.Save(File("shop.dbmodel"));
    EXPECT_EQ(a.model.Version(), 1);
    EXPECT_FALSE(a.model.modified);
    EXPECT_EQ(a.model.FileName(), File("shop.dbmodel"));

    TTestModel b;
    b.model.Load(File("shop.dbmodel"));
    EXPECT_TRUE(b.model.logicalModel->Equals(a.model.logicalModel.get()));
    for (int i = 0; i < a.model.logicalModel->Count(); ++i) {
        // Equals does not look at hidden, nor at a column's default or a relation's actions, so a
        // loss of any of these would pass the check above. They are compared one by one here and
        // below.
        EXPECT_EQ(b.model.logicalModel->Items(i)->hidden, a.model.logicalModel->Items(i)->hidden);
        EXPECT_EQ(b.model.logicalModel->Items(i)->Comment(), a.model.logicalModel->Items(i)->Comment());
    }
    EXPECT_EQ(b.model.logicalModel->Items(0)->columns[1]->default_, L"N'<none> & \"x\"'");
    EXPECT_EQ(b.model.logicalModel->Items(1)->links[0]->onDelete, L"CASCADE");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(b.Diagram(i).SaveToText(), a.Diagram(i).SaveToText()) << "diagram " << i;
    ASSERT_EQ(b.Diagram(0).LineCount(), 1);
    auto* line = dynamic_cast<TqvLinkLine*>(b.Diagram(0).Lines()[0]);
    ASSERT_TRUE(line);
    // This compares addresses within b: the loaded line must point at the relation in b's own
    // model, found again from the saved text, and not merely at one with equal content.
    EXPECT_EQ(line->Link(), b.model.logicalModel->Items(1)->links[0]) << "the line is bound to the relation again";
    EXPECT_EQ(b.model.Version(), 1);
    EXPECT_EQ(b.model.FileName(), File("shop.dbmodel"));
}

TEST_F(TModelFile, TheVersionRisesOnlyWhenAChangedModelIsSaved) {
    TTestModel t;
    EXPECT_EQ(t.model.Version(), 0);
    t.model.Save(File("a.dbmodel"));
    EXPECT_EQ(t.model.Version(), 0);
    t.model.modified = true;
    t.model.Save(File("a.dbmodel"));
    // The save before this one cleared modified, so this one adds nothing: the version goes 0, 0,
    // 1, 1 over the whole test.
    t.model.Save(File("a.dbmodel"));
    EXPECT_EQ(t.model.Version(), 1);
    const std::wstring text = ReadFileUtf8((dir / "a.dbmodel").string());
    // The file must carry the raised number, so the version has to be settled before the text is
    // written.
    EXPECT_NE(text.find(L"<model version=\"1\""), std::wstring::npos);
}

TEST_F(TModelFile, AFailedSaveKeepsTheVersionTheNameAndTheFile) {
    TTestModel t;
    t.model.Save(File("keep.dbmodel"));
    t.model.modified = true;
    const std::wstring into = (dir / "no-such-folder" / "x.dbmodel").wstring();
    EXPECT_THROW(t.model.Save(into), EModelFileError);
    // A failed save uses up no number. The version stays 0 and modified stays true, so the next
    // save that succeeds still counts the change.
    EXPECT_EQ(t.model.Version(), 0);
    EXPECT_TRUE(t.model.modified);
    EXPECT_EQ(t.model.FileName(), File("keep.dbmodel"));
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_NE(e.path().extension(), ".tmp") << "no temporary file left: " << e.path();
}

TEST_F(TModelFile, TheWriterPairsColumnsAndTheReaderTakesKeysAndBooleansAsThePlatformDoes) {
    TTestModel t;
    TlmDBObject* a = AddObject(*t.model.logicalModel, L"", L"", L"A");
    TlmDBObject* b = AddObject(*t.model.logicalModel, L"", L"", L"B");
    // The lists differ in length on purpose: x goes with p and y with q, while z has no partner
    // and produces no refcol element, which gives the count of 2 below.
    AddRelation(a, b, lt_1to1_Ident, {L"x", L"y", L"z"}, {L"p", L"q"});
    AddColumn(a, L"n", L"int");
    t.model.Save(File("pairs.dbmodel"));
    const std::wstring text = ReadFileUtf8((dir / "pairs.dbmodel").string());
    std::size_t n = 0;
    for (std::size_t p = text.find(L"<refcol"); p != std::wstring::npos; p = text.find(L"<refcol", p + 1)) ++n;
    EXPECT_EQ(n, 2u);
    EXPECT_NE(text.find(L"key=\"\""), std::wstring::npos) << "a column without a key writes an empty key";

    // Hand-written input covers spellings the writer need not produce: TRUE in capitals, 0 for
    // false, a whole word as key, and a second column with no key attribute, which must read as 0.
    Write("keys.dbmodel", R"(<dbm><model version="7"><obj name="T" schema="s" database="d" objtype="6" comment="">
        <columns><column name="a" datatype="int" isnull="TRUE" key="Primary" comment=""/>
                 <column name="b" datatype="int" isnull="0" comment=""/></columns></obj></model></dbm>)");
    TTestModel r;
    r.model.Load(File("keys.dbmodel"));
    ASSERT_EQ(r.model.logicalModel->Count(), 1);
    const TlmDBObject* o = r.model.logicalModel->Items(0);
    EXPECT_FALSE(o->hidden) << "an object without \"hidden\" is shown";
    EXPECT_EQ(o->columns[0]->key, 'P');
    EXPECT_TRUE(o->columns[0]->isnull);
    EXPECT_EQ(o->columns[1]->key, 0);
    EXPECT_FALSE(o->columns[1]->isnull);
    // Loading takes the number from the file as it is and does not count up.
    EXPECT_EQ(r.model.Version(), 7);
}

TEST_F(TModelFile, FilesWithoutModelOrDiagramsLoadAsFarAsTheyGo) {
    Write("empty.dbmodel", "<dbm/>");
    TTestModel t;
    t.model.modified = true;
    t.model.Load(File("empty.dbmodel"));
    EXPECT_EQ(t.model.logicalModel->Count(), 0);
    // A file without a model element leaves the version at 1, not at the 0 of a newly built model.
    EXPECT_EQ(t.model.Version(), 1);
    EXPECT_TRUE(t.model.modified);

    Write("nodiagrams.dbmodel", R"(<dbm><model version="3"/></dbm>)");
    t.model.Load(File("nodiagrams.dbmodel"));
    EXPECT_TRUE(t.model.modified) << "without diagrams modified stays as it was";
    EXPECT_EQ(t.Diagram(0).ControlCount(), 0);

    // Without a host there is nothing to place diagrams in, so the list stays empty and NewDiagram
    // returns null. Saving must still write an empty diagrams element.
    TDatabaseModelEx bare(nullptr);
    EXPECT_TRUE(bare.diagrams.empty());
    EXPECT_EQ(bare.NewDiagram(dmdPhysical), nullptr);
    bare.Save(File("bare.dbmodel"));
    EXPECT_NE(ReadFileUtf8((dir / "bare.dbmodel").string()).find(L"<diagrams />"), std::wstring::npos);
    TTestModel full;
    FillShop(full);
    full.model.Save(File("full.dbmodel"));
    bare.Load(File("full.dbmodel"));
    EXPECT_EQ(bare.logicalModel->Count(), 3) << "a model without diagrams reads the objects and no diagram";
}

TEST_F(TModelFile, AFileReadInPartStaysUnboundSoSaveCannotOverwriteIt) {
    TSeamsGuard seams;
    TTempLog log("modelfile");
    // The lambda captures nothing and can reach this variable only because it is static. Its text
    // therefore outlives a call, which is why it is cleared before the load that should fill it.
    static std::wstring box;
    SysSeams().msgBox = [](const std::wstring& text, const std::wstring&, unsigned) {
        box = text;
        return 1;
    };
    // The fault is the missing objtype of B. The count of 2 below takes in A and the half-read B;
    // C comes after the fault and is never reached.
    Write("bad.dbmodel", R"(<dbm><model><obj name="A" schema="" database="" objtype="6" comment=""/>
        <obj name="B" schema="" database="" comment=""/><obj name="C" schema="" database="" objtype="6" comment=""/>
        </model></dbm>)");
    TTestModel t;
    // This first binds the model to another file. If Load kept that name after failing, a later
    // Save would write the partial model over other.dbmodel.
    t.model.Save(File("other.dbmodel"));
    EXPECT_THROW(t.model.Load(File("bad.dbmodel")), EModelFileError);
    ASSERT_EQ(t.model.logicalModel->Count(), 2) << "the objects before the fault stay";
    EXPECT_EQ(t.model.logicalModel->Items(0)->Name(), L"A");
    EXPECT_EQ(t.model.FileName(), L"") << "neither the bad file nor the one before";

    Write("wrongroot.dbmodel", "<tdg><model/></tdg>");
    box.clear();
    // A wrong root element is reported in a message box and not thrown, and the two objects left
    // by the previous load are cleared.
    t.model.Load(File("wrongroot.dbmodel"));
    EXPECT_EQ(box, kNotAModelFile);
    EXPECT_EQ(t.model.FileName(), L"");
    EXPECT_EQ(t.model.logicalModel->Count(), 0);

    // Each damaged file is named, left as it is, and kept aside; a missing one has no copy.
    const std::pair<const char*, std::string> damaged[] = {{"broken.dbmodel", "<dbm><model>"},
                                                           {"zeroed.dbmodel", std::string(40, '\0')}};
    for (const auto& [name, bytes] : damaged) {
        SCOPED_TRACE(name);
        Write(name, bytes);
        // EXPECT_THROW would not show the message, and the text must name the .bad copy. It is
        // UTF-8, so it is decoded before the search for the wide path.
        try {
            t.model.Load(File(name));
            ADD_FAILURE() << "loaded";
        } catch (const EModelFileError& e) {
            EXPECT_NE(DecodeUtf8(e.what()).find(File(name) + L".bad"), std::wstring::npos) << e.what();
        }
        std::string kept, now;
        ASSERT_TRUE(LoadFileBytes(File(name) + L".bad", kept));
        ASSERT_TRUE(LoadFileBytes(File(name), now));
        EXPECT_EQ(kept, bytes);
        EXPECT_EQ(now, bytes);
    }
    EXPECT_THROW(t.model.Load(File("missing.dbmodel")), EModelFileError);
    EXPECT_FALSE(std::filesystem::exists(dir / "missing.dbmodel.bad"));
    EXPECT_EQ(t.model.FileName(), L"");
}

TEST_F(TModelFile, ABadBlockInADiagramIsLeftOutAndTheRestLoads) {
    TTestModel a;
    FillShop(a);
    a.model.Save(File("shop.dbmodel"));
    std::wstring text = ReadFileUtf8((dir / "shop.dbmodel").string());
    const std::wstring expanded = L"Expanded = True";
    const std::size_t at = text.find(expanded);
    // Without this check a change in how the property is written would leave nothing to damage.
    // Only the first occurrence is replaced, hence exactly one warning.
    ASSERT_NE(at, std::wstring::npos);
    text.replace(at, expanded.size(), L"Expanded = Maybe");
    Write("damaged.dbmodel", EncodeUtf8(text));
    TTestModel b;
    b.model.Load(File("damaged.dbmodel"));
    EXPECT_EQ(b.Diagram(0).BlockCount(), 2);
    ASSERT_EQ(b.model.LoadWarnings.size(), 1u);
    EXPECT_NE(b.model.LoadWarnings[0].find(L"Maybe"), std::wstring::npos);
    // A load that only gave warnings binds the file name, unlike the load that threw in the test
    // before.
    EXPECT_EQ(b.model.FileName(), File("damaged.dbmodel"));
}
