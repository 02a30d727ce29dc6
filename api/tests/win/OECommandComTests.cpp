#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "api/win/OECommandCom.h"
#include "assist/cache/AssistUnit.h"
#include "assist/cache/tests/FactoryManager.h"
#include "db/sql/dbUtils.h"
#include "db/tests/DbTestEnv.h"
#include "foundation/LogUnit.h"
#include "foundation/TextCodec.h"

namespace qv {

namespace {

// A caller's command object: IOECommand always, IAssistHolder when it names a manager.
class TStandinCommand : public oecom::IOECommand, public oecom::IAssistHolder {
public:
    // Answers for GetName by index. The test puts the database in 1, the schema in 2, the object
    // in 3 and its kind in 5; 0 and 4 stay empty.
    std::wstring names[6];
    int cmd = 0;
    // Not owned. While it is null QueryInterface denies IAssistHolder, so one object can play both
    // kinds of caller.
    TAssistManager* am = nullptr;
    std::vector<std::pair<std::wstring, bool>> results;
    // Starts at 1 for the test's own hold. Release only counts down and deletes nothing, so the
    // object can live on the stack and its final count can be compared with 1.
    ULONG refs = 1;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // One fixed base answers for IUnknown, because COM tells objects apart by that pointer and
        // it has to be the same at each request.
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == oecom::IID_IOECommand)
            *out = static_cast<oecom::IOECommand*>(this);
        else if (iid == oecom::IID_IAssistHolder && am)
            *out = static_cast<oecom::IAssistHolder*>(this);
        else
            return E_NOINTERFACE;
        ++refs;
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetInfo(BSTR* info) override {
        *info = ::SysAllocString(L"Data Source=h;User ID=u");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetName(int index, BSTR* name) override {
        *name = index >= 0 && index < 6 ? ::SysAllocString(names[index].c_str()) : nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetCmd(int* id) override {
        *id = cmd;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ShowResult(BSTR text, VARIANT_BOOL execute) override {
        // The text is copied, since the BSTR stays the caller's. Its length comes from the BSTR
        // and not from a terminator.
        results.emplace_back(std::wstring(text, ::SysStringLen(text)), execute == VARIANT_TRUE);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OpenFile(BSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetAssistMng(TAssistManager** out) override {
        *out = am;
        return S_OK;
    }
};

// Any other COM object.
struct TPlainObject : IUnknown {
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        *out = iid == IID_IUnknown ? this : nullptr;
        return *out ? S_OK : E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
};

} // namespace

TEST(OECommandExport, ACommandObjectIsReadThroughItsInterfaceAndAnswered) {
    // The setting is shared by the whole process, so the value found here is put back at the end.
    const auto saved = ErrHandling;
    ErrHandling = ehSilent;
    bool asked = false;
    // Stands for the check of the host target. The flag tells whether it was consulted at all.
    auto noHolder = [&] {
        asked = true;
        return OEHostTargetProblem(false, false);
    };
    // Not a command object: nothing happens.
    TPlainObject plain;
    std::wstring error;
    ExecOECommandCom(&plain, noHolder, &error);
    EXPECT_FALSE(asked);
    EXPECT_TRUE(error.empty());

    // Without a manager of its own: the host target's problem is the error.
    TStandinCommand c;
    c.cmd = 60921;
    ExecOECommandCom(static_cast<oecom::IOECommand*>(&c), noHolder, &error);
    EXPECT_TRUE(asked);
    EXPECT_EQ(error,
              L"Target \"MS Management Studio\" has not been found in options. Context operations cannot be "
              L"executed.");
    EXPECT_EQ(
        OEHostTargetProblem(true, false),
        L"Target \"MS Management Studio\" is not linked to code assistance. Context operations cannot be executed.");

    // With one: the data query goes back to be executed, the object found in its catalogue.
    TFactoryManager f;
    ASSERT_TRUE(f.Connect(dbPostgre, PgConnInfo()));
    f.pref.ddlUtility = L"-"; // the DDL query, not a dump program: the same text everywhere
    // The drop comes first, so that a schema left by an interrupted run does not make CREATE
    // SCHEMA fail.
    ASSERT_TRUE(Executed(*f.am, std::vector<std::wstring>{L"DROP SCHEMA IF EXISTS qv_oex CASCADE",
                                                          L"CREATE SCHEMA qv_oex", L"CREATE TABLE qv_oex.t (k int)",
                                                          L"CREATE VIEW qv_oex.v AS SELECT k FROM qv_oex.t"}));
    c.am = f.am.get();
    c.names[1] = PgConnInfo().dbName;
    c.names[2] = L"qv_oex";
    c.names[3] = L"t";
    c.names[5] = L"table";
    // The text from the call without a manager is still in here and would spoil the next check.
    error.clear();
    ExecOECommandCom(static_cast<oecom::IOECommand*>(&c), noHolder, &error);
    EXPECT_TRUE(error.empty()) << EncodeUtf8(error);
    ASSERT_EQ(c.results.size(), 1u);
    // The database name depends on the connection, so DelimName quotes it; the other two names are
    // fixed and written out with their quotes.
    EXPECT_EQ(c.results[0].first, L"SELECT * FROM " + DelimName(PgConnInfo().dbName, dbPostgre) + L".\"qv_oex\".\"t\"");
    EXPECT_TRUE(c.results[0].second);
    c.cmd = 60903;
    c.names[3] = L"v";
    c.names[5] = L"view";
    ExecOECommandCom(static_cast<oecom::IOECommand*>(&c), noHolder, &error);
    ASSERT_EQ(c.results.size(), 2u);
    // A definition is handed back to be read, not run, so the flag is false here and true for the
    // data query.
    EXPECT_FALSE(c.results[1].second);
    EXPECT_NE(c.results[1].first.find(L"CREATE OR REPLACE VIEW"), std::wstring::npos);
    EXPECT_EQ(c.refs, 1u) << "every interface asked for is released";
    f.am->dbm->ExecNonQuery(L"DROP SCHEMA qv_oex CASCADE");
    ErrHandling = saved;
}

} // namespace qv
