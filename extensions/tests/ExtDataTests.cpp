// Manifests and the extensions data file: what a manifest sets before and after an error, and
// the data file's round trip and its refusal of damaged files (never reading outside them).
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "extensions/ExtData.h"
#include "extensions/tests/ExtTestSupport.h"
#include "foundation/MyFileIO.h"
#include "script/ScriptValue.h"

namespace qv {
namespace {

using test::TTempFolder;

std::unique_ptr<TStream> Blob(const std::string& s) {
    auto m = std::make_unique<TMemoryStream>();
    m->Write(s.data(), int64_t(s.size()));
    return m;
}
std::string Text(TStream* s) {
    if (!s) return "<none>";
    std::vector<uint8_t> b = s->Bytes();
    return std::string(b.begin(), b.end());
}

TEST(Manifest, LoadsFieldsAndStopsAtTheFirstBadRequiredAttribute) {
    TTempFolder tmp;
    struct TCase {
        const char* xml;
        const wchar_t* error; // part of the message, or null
        TScriptUnitType type;
        const wchar_t* cmd;
        int dbType;
        const wchar_t* objType;
        TScriptDlgType dlg;
    } cases[] = {
        {R"(<qvext type="2" cmdname="Edit Table" dbtype="7" dbminver="9.2"><objdialog objtype="table,view" prnobjtype="schema" dlgtype="3"/></qvext>)",
         nullptr, suObjDialog, L"Edit Table", 7, L"table,view", dtCreateOrAlter},
        {R"(<qvext type="1" cmdname="" dbtype="2" dbminver=""/>)", nullptr, suSecondaryUnit, L"", 2, L"", dtCustom},
        // type and cmdname are read before the missing dbtype stops the load
        {R"(<qvext type="2" cmdname="Half"/>)", L"(Null) into type (Integer)", suObjDialog, L"Half", 0, L"", dtCustom},
        {R"(<qvext type="x2" cmdname="A" dbtype="1" dbminver=""/>)", L"'x2' is not a valid integer value",
         suSecondaryForm, L"", 0, L"", dtCustom},
        {R"(<other type="2"/>)", L"Invalid Quorvane Extension manifest ", suSecondaryForm, L"", 0, L"", dtCustom},
        {R"(<qvext type="2")", L"XML error", suSecondaryForm, L"", 0, L"", dtCustom},
    };
    // A new object for each case means that a field the load did not reach still has its default.
    // With type "x2" even the command name stays empty, because the type is read first. An
    // attribute that is present but empty is accepted, as the second case shows; a missing dbtype
    // is an error.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.xml);
        std::wstring file = tmp.Write(L"m.xml", c.xml);
        TScriptMetaData m;
        std::wstring err;
        try {
            m.Load(file);
        } catch (const fs::EScriptError& e) {
            err = e.Message();
        }
        if (c.error)
            EXPECT_NE(err.find(c.error), std::wstring::npos) << fs::ToUtf8(fs::ToU(err));
        else
            EXPECT_EQ(err, L"");
        // These checks run after a failed load as well, since the fields set before the error are
        // part of what is tested.
        EXPECT_EQ(m.UnitType, c.type);
        EXPECT_EQ(m.CmdName, c.cmd);
        EXPECT_EQ(int(m.DbType), c.dbType);
        EXPECT_EQ(m.ObjType, c.objType);
        EXPECT_EQ(m.DlgType, c.dlg);
    }
}

TEST(Manifest, SavesWhatItLoadsAndTheDialogElementOnlyForObjectDialogs) {
    TTempFolder tmp;
    TScriptMetaData m;
    m.UnitType = suObjDialog;
    m.DbType = 7;
    m.DbVer = L"9.2";
    // The name holds a letter outside ASCII and the characters XML has to escape, so both the
    // encoding and the escaping must survive the round trip.
    m.CmdName = L"Créer <table> & \"co\"";
    m.ObjType = L"table";
    m.PrnObjType = L"schema,database";
    m.DlgType = dtCreate;
    std::wstring f = tmp.Path(L"a.xml");
    m.Save(f);
    TScriptMetaData back;
    back.Load(f);
    EXPECT_EQ(back.CmdName, m.CmdName);
    EXPECT_EQ(back.PrnObjType, m.PrnObjType);
    EXPECT_EQ(back.DbVer, L"9.2");
    EXPECT_EQ(back.DlgType, dtCreate);

    // The object type and dialog type are still set in m, so it is the unit type alone that keeps
    // the dialog element out of the second save.
    m.UnitType = suSecondaryForm;
    m.Save(f); // replaces the file
    std::string bytes;
    // The raw bytes are searched because loading the file again would not show whether the element
    // was written.
    ASSERT_TRUE(LoadFileBytes(f, bytes));
    EXPECT_EQ(bytes.find("objdialog"), std::string::npos);
    std::vector<std::wstring> left;
    for (const std::wstring& n : tmp.Files())
        if (!n.ends_with(L".lock")) left.push_back(n); // the save lock of the house writer stays
    EXPECT_EQ(left, std::vector<std::wstring>{L"a.xml"}) << "no temporary file is left beside the manifest";
}

TEST(ResourceInfo, NameAndKindComeFromTheFileName) {
    TResourceInfo r;
    // Only the last dot after the last separator starts the extension, so the dot in "sub.d" does
    // not count. The extension is compared without regard to case, and backslashes separate
    // folders on every platform.
    r.FileName = L"C:\\ext\\sub.d\\Types.XML";
    EXPECT_EQ(r.Name(), L"Types");
    EXPECT_EQ(r.ResType(), rtXml);
    r.FileName = L"/ext/a.b/list.txt";
    EXPECT_EQ(r.ResType(), rtTxt);
    // The dot belongs to the folder here, so the file has no extension: its kind is unknown and
    // its name is kept whole.
    r.FileName = L"/ext/a.bmp/noext";
    EXPECT_EQ(r.ResType(), rtUnknown);
    EXPECT_EQ(r.Name(), L"noext");
}

// The fixture owns the units and resources; the lists inside a unit hold bare pointers to them.
// Both vectors keep pointers to separate heap objects, so a reference from AddUnit stays good when
// a later unit makes the vector grow.
class ExtDataFile : public ::testing::Test {
protected:
    TTempFolder tmp;
    std::vector<std::unique_ptr<TUnitInfo>> units;
    std::vector<std::unique_ptr<TResourceInfo>> res;

    // A null text leaves that stream null, which stands for a part the unit does not have. The
    // version is set only as a number, (9 << 16) + 2, and DbVer is left empty, so the "9.2" seen
    // after reading must be derived from that number.
    TUnitInfo& AddUnit(const std::wstring& file, const char* code, const char* events, const char* form) {
        auto u = std::make_unique<TUnitInfo>();
        u->FileName = file;
        u->UnitType = suObjDialog;
        u->DbType = 7;
        u->DlgType = dtAlter;
        u->DbVerNum = (9u << 16) + 2;
        u->CmdName = L"Cmd " + file;
        u->ObjType = L"table";
        if (code) u->CodeIL = Blob(code);
        if (events) u->EventsIL = Blob(events);
        if (form) u->FormBin = Blob(form);
        u->Used = std::make_unique<std::vector<TUnitInfo*>>();
        u->Resources = std::make_unique<std::vector<TResourceInfo*>>();
        units.push_back(std::move(u));
        return *units.back();
    }
    std::wstring Save(const std::vector<uint8_t>& bytes) {
        return tmp.Write(L"qvDbMgmt.sep", std::string(bytes.begin(), bytes.end()));
    }
    // Returns the message of the refusal, or an empty text when the file was read. Only
    // EScriptError is caught, so any other exception from a damaged file fails the test.
    std::wstring ReadError(const std::vector<uint8_t>& bytes) {
        std::wstring f = Save(bytes);
        std::vector<std::unique_ptr<TUnitInfo>> u;
        std::vector<std::unique_ptr<TResourceInfo>> r;
        try {
            // The returned view is dropped at once, so the streams in u must not be read after
            // this.
            ReadExtData(f, u, r);
        } catch (const fs::EScriptError& e) {
            return e.Message();
        }
        return L"";
    }
};

TEST_F(ExtDataFile, RoundTripsUnitsUsedUnitsAndSharedResources) {
    TUnitInfo& a = AddUnit(L"/ext/A.pas", "codeA", "evA", "formA");
    // B stands between two units that have forms, so a mistake in the handling of its two absent
    // parts would shift the data of C.
    TUnitInfo& b = AddUnit(L"/ext/B.pas", "codeB", nullptr, nullptr); // no events, no form
    TUnitInfo& c = AddUnit(L"/ext/C.pas", "codeC", nullptr, "formC");
    auto shared = std::make_unique<TResourceInfo>();
    shared->FileName = L"/ext/types.xml";
    shared->Data = Blob("<x/>");
    a.Used->push_back(&b);
    a.Used->push_back(&c);
    a.Resources->push_back(shared.get());
    c.Resources->push_back(shared.get());
    b.PrnObjType = std::wstring(65535, L'p'); // the longest a count holds
    // The raw pointers to the resource were taken above, since shared is null after this move.
    res.push_back(std::move(shared));

    std::wstring f = Save(WriteExtData(units, res));
    std::vector<std::unique_ptr<TUnitInfo>> u;
    std::vector<std::unique_ptr<TResourceInfo>> r;
    // The view has to be held while the streams are read, because they take their bytes from it.
    std::unique_ptr<IFileView> view = ReadExtData(f, u, r);
    ASSERT_EQ(u.size(), 3u);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(u[0]->FileName, L"/ext/A.pas");
    EXPECT_EQ(u[0]->DbVer, L"9.2");
    EXPECT_EQ(u[0]->DbVerNum, (9u << 16) + 2);
    EXPECT_EQ(u[0]->DlgType, dtAlter);
    EXPECT_EQ(u[0]->CmdName, L"Cmd /ext/A.pas");
    EXPECT_EQ(u[1]->PrnObjType.size(), 65535u);
    EXPECT_EQ(Text(u[0]->CodeIL.get()), "codeA");
    EXPECT_EQ(Text(u[0]->EventsIL.get()), "evA");
    EXPECT_EQ(Text(u[0]->FormBin.get()), "formA");
    EXPECT_EQ(u[1]->EventsIL, nullptr);
    EXPECT_EQ(u[1]->FormBin, nullptr);
    EXPECT_EQ(Text(u[2]->FormBin.get()), "formC") << "a zero-length blob before it moves nothing";
    ASSERT_EQ(u[0]->Used->size(), 2u);
    // The file stores used units as indexes, and they must come back as pointers to the newly read
    // units, in the order they were added.
    EXPECT_EQ((*u[0]->Used)[0], u[1].get());
    EXPECT_EQ((*u[0]->Used)[1], u[2].get());
    ASSERT_EQ(u[2]->Resources->size(), 1u);
    EXPECT_EQ((*u[0]->Resources)[0], (*u[2]->Resources)[0]) << "one resource, shared";
    EXPECT_EQ(Text(r[0]->Data.get()), "<x/>");
    // FormFile is not part of the data file.
    EXPECT_EQ(u[0]->FormFile, L"");

    // streams are windows into the view, not copies
    const uint8_t* p = view->Data();
    std::vector<uint8_t> all(p, p + view->Size());
    std::string s(all.begin(), all.end());
    EXPECT_NE(s.find("codeA"), std::string::npos);
}

TEST_F(ExtDataFile, RefusesATextLongerThanACountHolds) {
    // The length is stored in 16 bits, whose largest value is 65535. One character more must be
    // refused, as the stored count would wrap to 0.
    AddUnit(std::wstring(65536, L'f'), "c", nullptr, nullptr);
    EXPECT_THROW(WriteExtData(units, res), fs::EScriptError);
}

// Bytes of a file by hand: what the writer would not make.
struct TBytes {
    std::vector<uint8_t> b;
    TBytes& U8(uint8_t v) {
        b.push_back(v);
        return *this;
    }
    // The low byte goes first, and the wider writers build on this one: U32(0x90002) gives the
    // bytes 02 00 09 00.
    TBytes& U16(uint16_t v) { return U8(uint8_t(v)).U8(uint8_t(v >> 8)); }
    TBytes& U32(uint32_t v) { return U16(uint16_t(v)).U16(uint16_t(v >> 16)); }
    TBytes& U64(uint64_t v) { return U32(uint32_t(v)).U32(uint32_t(v >> 32)); }
    // Writes a 16-bit count of characters and then two bytes for each. The cast to an unsigned
    // byte keeps a char above 127 from being sign-extended.
    TBytes& Str(const std::string& s) {
        U16(uint16_t(s.size()));
        for (char c : s) U16(uint8_t(c));
        return *this;
    }
    TBytes& Raw(const std::string& s) {
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    // Writes one unit: three single bytes, the version 9.2 as 0x90002, four strings, and the used
    // units as a count with 32-bit indexes. Version 2 adds a second such list for resources;
    // version 1 lacks even its count. The indexes are signed so that a test can write -1.
    TBytes& Record(const std::string& file, std::vector<int32_t> used, bool v2, std::vector<int32_t> resIdx = {}) {
        U8(2).U8(7).U8(1).U32(0x90002).Str(file).Str("table").Str("").Str("Cmd");
        U32(uint32_t(used.size()));
        for (int32_t k : used) U32(uint32_t(k));
        if (v2) {
            U32(uint32_t(resIdx.size()));
            for (int32_t k : resIdx) U32(uint32_t(k));
        }
        return *this;
    }
};

TEST_F(ExtDataFile, AFileWithoutUnitsIsValidWhateverFollowsTheCount) {
    TBytes f;
    // A count of zero ends the reading, so neither the resource count of version 2 nor an offset
    // table is needed after it.
    f.U16(kExtDataSignature).U16(2).U32(0).Raw("garbage that is never read");
    std::wstring path = Save(f.b);
    std::vector<std::unique_ptr<TUnitInfo>> u;
    std::vector<std::unique_ptr<TResourceInfo>> r;
    EXPECT_NO_THROW(ReadExtData(path, u, r));
    EXPECT_TRUE(u.empty());
}

TEST_F(ExtDataFile, VersionOneHasNoResourceFields) {
    TBytes f;
    f.U16(kExtDataSignature).U16(1).U32(1).Record("/ext/A.pas", {}, false);
    // Offsets count from the start of the file. The table is three 8-byte offsets, 24 bytes, so
    // the first blob starts that far beyond the present end.
    std::size_t table = f.b.size() + 24;
    // Each part ends where the next begins, and the last one at the end of the file. The code
    // takes the 4 bytes from table to table + 4; events and form both start at table + 4, so each
    // is empty, and empty events are read back as null.
    f.U64(table).U64(table + 4).U64(table + 4).Raw("code");
    std::wstring path = Save(f.b);
    std::vector<std::unique_ptr<TUnitInfo>> u;
    std::vector<std::unique_ptr<TResourceInfo>> r;
    std::unique_ptr<IFileView> view = ReadExtData(path, u, r); // the streams point into it
    ASSERT_EQ(u.size(), 1u);
    EXPECT_TRUE(r.empty());
    // The list exists but is empty, so code that walks it needs no test for null in a version 1
    // file.
    ASSERT_NE(u[0]->Resources, nullptr);
    EXPECT_TRUE(u[0]->Resources->empty());
    EXPECT_EQ(Text(u[0]->CodeIL.get()), "code");
    EXPECT_EQ(u[0]->EventsIL, nullptr);
}

TEST_F(ExtDataFile, DamagedFilesAreRefusedWithTheirMessage) {
    auto header = [](uint16_t sig, uint16_t ver) {
        TBytes f;
        f.U16(sig).U16(ver);
        return f;
    };
    struct TCase {
        const char* what;
        std::vector<uint8_t> bytes;
        const wchar_t* error;
    };
    std::vector<TCase> cases;
    cases.push_back({"signature", header(1234, 2).U32(0).b, L"Invalid extensions data file format."});
    cases.push_back({"version 0", header(kExtDataSignature, 0).U32(0).b, L"Invalid extensions data file version."});
    cases.push_back({"version 3", header(kExtDataSignature, 3).U32(0).b, L"Invalid extensions data file version."});
    cases.push_back({"empty file", {}, L"Invalid extensions data file format."});
    {
        TBytes f = header(kExtDataSignature, 2);
        // The index is refused with its own message, although the zero offsets behind it are no
        // valid table either.
        f.U32(1).Record("/ext/A.pas", {-1}, true).U32(0).U64(0).U64(0).U64(0);
        cases.push_back({"used index -1", f.b, L"List index out of bounds (-1)"});
    }
    {
        TBytes f = header(kExtDataSignature, 2);
        // The resource count that follows the unit is 0, so even index 0 is past the list.
        f.U32(1).Record("/ext/A.pas", {}, true, {0}).U32(0).U64(0).U64(0).U64(0);
        cases.push_back({"resource index past the list", f.b, L"List index out of bounds (0)"});
    }
    {
        TBytes f = header(kExtDataSignature, 2);
        // No bytes follow this count. It has to be checked against what is left of the file, since
        // making room for that many units first could exhaust memory.
        f.U32(2000000000);
        cases.push_back({"count far past the file", f.b, L"Invalid extensions data file format."});
    }
    {
        TBytes f = header(kExtDataSignature, 2);
        f.U32(1).Record("/ext/A.pas", {}, true).U32(0);
        std::size_t end = f.b.size() + 24;
        // The first offset is the end of the file and so still within it; the other two lie 100
        // bytes past it.
        f.U64(end).U64(end + 100).U64(end + 100);
        cases.push_back({"offset past the end", f.b, L"Invalid extensions data file format."});
    }
    {
        TBytes f = header(kExtDataSignature, 2);
        f.U32(1).Record("/ext/A.pas", {}, true).U32(0);
        std::size_t end = f.b.size() + 24;
        // The two extra bytes keep every offset inside the file, so only the order is wrong: the
        // first part would run from end + 2 back to end and have a negative length.
        f.U64(end + 2).U64(end).U64(end + 2).Raw("xy");
        cases.push_back({"offsets decrease", f.b, L"Invalid extensions data file format."});
    }
    {
        TBytes f = header(kExtDataSignature, 2);
        // Only one of the three offsets is there, so the file ends inside the table.
        f.U32(1).Record("/ext/A.pas", {}, true).U32(0).U64(0);
        cases.push_back({"table cut short", f.b, L"Invalid extensions data file format."});
    }
    {
        TBytes f = header(kExtDataSignature, 2);
        // Written by hand because Record makes only complete strings: the count promises 500
        // characters and the file ends right after it.
        f.U32(1).U8(2).U8(7).U8(1).U32(0).U16(500);
        cases.push_back({"string past the end", f.b, L"Invalid extensions data file format."});
    }
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The whole message is compared here, not a part of it, so changing its wording breaks
        // this test.
        EXPECT_EQ(ReadError(c.bytes), c.error);
    }
}

TEST_F(ExtDataFile, EveryCutOfAGoodFileIsRefusedOrReadWithinIt) {
    TUnitInfo& a = AddUnit(L"/ext/A.pas", "codeA", "evA", "formA");
    // The form of the last unit is a single byte, which makes it the last blob of the file and
    // leaves just one cut that can fall inside it.
    AddUnit(L"/ext/B.pas", "codeB", nullptr, "f");
    a.Used->push_back(units[1].get());
    std::vector<uint8_t> good = WriteExtData(units, res);
    // The cuts run from an empty file to one that lacks only its last byte.
    for (std::size_t n = 0; n < good.size(); ++n) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + std::ptrdiff_t(n));
        std::wstring err = ReadError(cut);
        // a cut inside the last blob still reads (the last blob ends at the file's end)
        if (err.empty()) {
            // With n below the size, this allows only n = size - 1. There the last offset equals
            // the length of the cut file, so the last form is merely empty; every shorter cut must
            // give an error.
            EXPECT_GT(n, good.size() - 2) << n;
        }
    }
}

} // namespace
} // namespace qv
