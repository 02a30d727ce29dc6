#include "db/win/AdoNetDBM.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <stdexcept>

#include "foundation/Errors.h"
#include "foundation/win/ComClient.h"
#include "foundation/win/HostMemory.h"
#include "db/DbClient.h"
#include "db/OdbcDBM.h"
#include "db/OraManager.h"
#include "foundation/TextCodec.h"

namespace qv {

bool AdoNetLibClosing = false;

namespace {

// One flag per process: the join warning is on screen.
std::atomic<bool> JoinWarningOpen{false};

void Check(HRESULT hr, const char* method) {
    if (FAILED(hr)) {
        char buf[96];
        snprintf(buf, sizeof buf, "IDbManager.%s failed (0x%08lX)", method, static_cast<unsigned long>(hr));
        throw std::runtime_error(buf);
    }
}

std::wstring HostExeName() {
    wchar_t buf[MAX_PATH * 2];
    const DWORD n = ::GetModuleFileNameW(nullptr, buf, static_cast<DWORD>(std::size(buf)));
    std::wstring p(buf, n);
    const size_t s = p.find_last_of(L"\\/");
    return s == std::wstring::npos ? p : p.substr(s + 1);
}

void Warn(const std::wstring& text) {
    if (DbUiHooks().showWarning) DbUiHooks().showWarning(text);
}

} // namespace

TAdoNetCreate& AdoNetCreateObject() {
    static TAdoNetCreate create = [](const GUID& clsId, TComClient& com) -> IDbManager* {
        TComPtr<IUnknown> obj = com.CreateComObject(clsId, IID_IDbManager);
        if (!obj) return nullptr;
        auto* p = static_cast<IDbManager*>(obj.Get());
        p->AddRef();
        return p;
    };
    return create;
}

std::unique_ptr<TDBManager> NewAdoNetDBM(TDbType dbType) { return std::make_unique<TAdoNetDBM>(dbType); }

TAdoNetDBM::TAdoNetDBM(TDbType _dbType) : TDBManager(_dbType) {
    dcType = dcAdoNet;
    SetAddin(AdoAddinFor(TAdoHost::Other, 0));
}

TAdoNetDBM::TAdoNetDBM(TDbType _dbType, IDbManager* given) : TAdoNetDBM(_dbType) {
    idb = given;
    if (idb) idb->AddRef();
}

TAdoNetDBM::~TAdoNetDBM() {
    if (!idb) return;
    if (AdoNetLibClosing) {
        idb = nullptr; // the add-in's runtime may be gone already
        return;
    }
    try {
        if (connected && !intercepted) idb->Disconnect();
    } catch (...) {
        // seam-check: allow empty-catch — closing a session the server may have dropped already: the manager is
        // disconnected either way.
    }
    idb->Release();
    idb = nullptr;
}

void TAdoNetDBM::SetAddin(const TAdoAddin& a) {
    comDll = a.dll;
    comCls = a.cls;
    comClsId = CLSID_AdoNetManagers[a.clsIndex];
}

IDbManager& TAdoNetDBM::Obj() {
    if (!idb) throw std::runtime_error("the ADO.NET database manager is not available");
    return *idb;
}

bool TAdoNetDBM::InitNet() {
    if (idb) return true;
    try {
        if (!com) com = std::make_unique<TComClient>();
        com->Init();
        idb = AdoNetCreateObject()(comClsId, *com);
        if (!idb) Warn(AdoPrivilegeWarning(HostExeName()));
    } catch (...) {
        ReportCaught(L"TAdoNetDBM.InitNet");
    }
    return idb != nullptr;
}

bool TAdoNetDBM::Intercept(IDbTarget* target, bool noConnect) {
    IDbTarget* t = target;
    if (!t) return TDBManager::Intercept(target, noConnect);
    if (!idb) SetAddin(AdoAddinFor(t->Host(), t->AseEditorKind()));
    defTimeOut = t->Timeout();
    bool asked = false, joined = false;
    uint8_t flags = 0;
    if (!t->Suspended() && (!connected || intercepted) && InitNet()) {
        asked = true;
        Guarded(L"Intercept", [&] {
            TDbLock lock(*this);
            BYTE f = 0;
            Check(idb->JoinHost(static_cast<HWND>(t->Window()), t->ConnHandle(), noConnect ? 1 : 0, &f), "JoinHost");
            flags = f;
            joined = (f & 1) != 0;
            connected = intercepted = joined;
            if (joined) Check(idb->SetCommandTimeout(t->Timeout()), "SetCommandTimeout");
            return true;
        });
    }
    // A refused join in Management Studio: only for a query window, told once at a time.
    if (asked && !joined && t->IsSsms() && !noConnect) {
        if (!AdoSsmsQueryCaption(t->CaptionText())) return false;
        t->Suspend();
        if (!JoinWarningOpen.exchange(true)) {
            Warn(AdoJoinWarning(t->TargetCaption(), flags));
            JoinWarningOpen = false;
        }
    }
    // The host shows a database context of its own: leave our connection for the host's.
    if (connected && !intercepted && (t->Host() == TAdoHost::VisualStudio || t->Host() == TAdoHost::MySqlWorkbench) &&
        t->StoredConnDisabled() && t->DbContextCheck() > 0)
        Disconnect();
    return TDBManager::Intercept(target, noConnect);
}

bool TAdoNetDBM::Connect(const TDbConnInfo& conn) {
    const bool ok = Guarded(
        L"Connect", false,
        [&] {
            InitNet();
            IDbManager& o = Obj();
            // The connection string holds the password: it never becomes the statement text.
            stmt_txt.clear();
            std::wstring assembly, cls;
            AdoProviderParts(conn.dll, assembly, cls);
            BYTE got = 0;
            Check(o.Connect(TBstr(conn.connStr), static_cast<BYTE>(conn.dbType), TBstr(assembly), TBstr(cls),
                            noLogCnt == 0 ? -1 : 0, &got),
                  "Connect");
            connected = got != 0;
            if (connected) {
                Check(o.SetCommandTimeout(conn.FtimeOut2), "SetCommandTimeout");
                dbConn = conn; // the string stays for Reconnect and Clone, never in a text
                hasConn = true;
                TDBManager::Connect(conn);
            }
            return connected;
        },
        true);
    if (!ok && !intercepted && idb) {
        connected = false;
        try {
            idb->Disconnect();
        } catch (...) {
            // seam-check: allow empty-catch — the connect failed already and its error is the one reported; closing
            // what is left is best effort.
        }
    }
    return ok;
}

void TAdoNetDBM::Disconnect() {
    if (!connected) return;
    try {
        if (!intercepted && idb) idb->Disconnect(); // a joined host connection is never closed here
        TDBManager::Disconnect();
    } catch (...) {
        // seam-check: allow empty-catch — closing a session the server may have dropped already: the manager is
        // disconnected either way.
    }
}

void TAdoNetDBM::StmtClose(bool) {
    if (!idb) return;
    try {
        TDbLock lock(*this);
        idb->CloseCommand(0);
    } catch (...) {
        // seam-check: allow empty-catch — closing a statement is best effort: the statement is gone from the manager
        // either way.
    }
}

void TAdoNetDBM::StmtCancel() {
    if (!idb) return;
    try {
        idb->CloseCommand(2);
    } catch (...) {
        // seam-check: allow empty-catch — cancelling is best effort: a command that ends meanwhile has nothing left to
        // cancel.
    }
}

bool TAdoNetDBM::Prepare(const std::wstring& stmText, bool) {
    StmtClose(false);
    stmt_txt = stmText;
    return PrepareW(stmText);
}

bool TAdoNetDBM::PrepareW(const std::wstring& text) {
    return Guarded(L"Prepare", [&] {
        TDbLock lock(*this);
        const int timeout = hasConn && dbConn.FtimeOut2 > 0 ? dbConn.FtimeOut2 : defTimeOut;
        Check(Obj().Prepare(TBstr(text), timeout), "Prepare");
        return true;
    });
}

bool TAdoNetDBM::Bind(void* bindData) {
    return Guarded(L"Bind", [&] {
        const auto& rec = *static_cast<const TOdbcBindRec*>(bindData);
        TDbLock lock(*this);
        const int status = Obj().BindParam(TBstr(AdoBindName(dbType, rec.ParNumber)),
                                           AdoBindKind(rec.ValueType, rec.ParValue == nullptr), rec.ParValue,
                                           static_cast<int>(rec.BufLen), static_cast<int>(rec.ColSize));
        if (status == 0) return true;
        CheckForErrors(nullptr);
        return false;
    });
}

bool TAdoNetDBM::Define(void* defData) {
    return Guarded(L"Define", [&] {
        const auto& rec = *static_cast<const TOdbcDefRec*>(defData);
        TDbLock lock(*this);
        const bool intCol = rec.TargetType == SQL_C_SLONG_ || rec.TargetType == SQL_C_ULONG_;
        Check(Obj().DefineColumn(rec.TargetValue, intCol ? 0 : static_cast<int>(rec.BufLen),
                                 rec.ColNumber <= 1 ? static_cast<int>(rec.RowSize) : rec.ColNumber - 1,
                                 static_cast<int>(TOdbcDBM::RawIdToStorageId(rec.TargetType))),
              "DefineColumn");
        return true;
    });
}

bool TAdoNetDBM::Execute() {
    return Guarded(L"Execute", [&] {
        TDbLock lock(*this);
        BYTE ok = 0;
        Check(Obj().Execute(&ok), "Execute");
        if (!ok && !intercepted) Disconnect();
        return ok != 0;
    });
}

bool TAdoNetDBM::ExecuteBuf(const std::wstring& stmText, bool noLog, int descType) {
    TNoLog quiet(*this, noLog);
    return Guarded(nullptr, false, [&] {
        TDbLock lock(*this);
        stmt_txt = stmText;
        BYTE ok = 0;
        Check(Obj().ExecuteText(TBstr(stmText), descType, &ok), "ExecuteText");
        return ok != 0;
    });
}

bool TAdoNetDBM::Execute(const std::wstring& stmText, bool noLog, bool) { return ExecuteBuf(stmText, noLog, 1); }

bool TAdoNetDBM::ExecuteBuffered() {
    lastError.clear();
    // The add-in answers a row it could not insert with its messages, not always with a failure.
    const bool ran = ExecuteBuf(L"--prepared--", true, 3);
    const bool errors = CheckForErrors(nullptr);
    return ran && !errors;
}

bool TAdoNetDBM::Fetch(uint32_t& cnt) {
    return Guarded(L"Fetch", [&] {
        TDbLock lock(*this);
        int got = 0;
        Check(Obj().FetchBlock(static_cast<int>(cnt), &got), "FetchBlock");
        const bool all = got == static_cast<int>(cnt);
        cnt = got > 0 ? static_cast<uint32_t>(got) : 0;
        return all;
    });
}

void TAdoNetDBM::FetchRow(IDbManagerFetch* fetch) {
    Guarded(L"FetchRow", [&] {
        Check(Obj().FetchRows(fetch), "FetchRows");
        return true;
    });
}

HRESULT TDbManagerFetch::QueryInterface(REFIID riid, void** out) {
    if (!out) return E_POINTER;
    if (IsEqualGUID(riid, IID_IUnknown) || IsEqualGUID(riid, IID_IDbManagerFetch)) {
        *out = static_cast<IDbManagerFetch*>(this);
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

HRESULT TDbManagerFetch::GetColumnKind(int index, int* storage) {
    if (storage) *storage = index >= 0 && size_t(index) < kinds_.size() ? int(kinds_[size_t(index)]) : int(rsCHAR);
    return S_OK;
}

HRESULT TDbManagerFetch::AllocCell(int size, void** buffer) {
    if (buffer) *buffer = nullptr;
    if (wasException) return S_OK;
    try {
        const size_t at = row_.size();
        const int32_t len = size < 0 ? -1 : size;
        row_.resize(at + RawCellHeadSize(len) + size_t(std::max(size, 0)));
        const size_t head = RawPutCellHead(row_.data() + at, len);
        ++cells;
        if (buffer && size > 0) *buffer = row_.data() + at + head;
    } catch (const std::exception& e) {
        TNoLog quiet(dbm_);
        dbm_.LogError(L"Data fetch", &e);
        wasException = true;
        row_.resize(start_);
    }
    return S_OK;
}

int TAdoNetDBM::FetchRow(TRawData& raw) {
    const size_t start = raw.size();
    TDbManagerFetch sink(*this, raw, colKinds_);
    const bool ok = Guarded(L"FetchRow", [&] {
        TDbLock lock(*this);
        Check(Obj().FetchRows(&sink), "FetchRows");
        return true;
    });
    if (!ok || sink.wasException) {
        raw.resize(start);
        return 3;
    }
    if (sink.cells == 0) return 1;
    if (sink.cells != colKinds_.size()) {
        raw.resize(start);
        const std::runtime_error e("The .NET manager delivered " + std::to_string(sink.cells) + " cells for a row of " +
                                   std::to_string(colKinds_.size()) + " columns.");
        TNoLog quiet(*this);
        LogError(L"Data fetch", &e);
        return 3;
    }
    return 0;
}

bool TAdoNetDBM::Describe(const std::wstring& stmText, TDescArr& descArr) {
    bool ok = false;
    try {
        TDbLock lock(*this);
        BYTE done = 0;
        Check(Obj().ExecuteText(TBstr(stmText), 0, &done), "ExecuteText");
        ok = DescribeCols(descArr, 0, 0, nullptr);
    } catch (...) {
        ok = false;
    }
    StmtClose(false);
    return ok;
}

bool TAdoNetDBM::DescribeCols(TDescArr& descArr, int descType, int descCnt, PExecMsgArr errs) {
    try {
        TDbLock lock(*this);
        if (errs)
            GetExecMessages(*errs);
        else if (descType == 1)
            CheckForErrors(nullptr);
        int n = 0;
        Check(Obj().GetColumnCount(descCnt, &n), "GetColumnCount");
        descArr.assign(static_cast<size_t>(std::max(n, 0)), TDescRec{});
        for (int i = 0; i < n; ++i) {
            TDescRec& d = descArr[static_cast<size_t>(i)];
            TBstr name, type, source;
            BYTE isNull = 0;
            Check(Obj().DescribeColumn(i, name.Out(), type.Out(), source.Out(), &d.rawTypeId, &d.colSize, &isNull,
                                       &d.precision, &d.decimals),
                  "DescribeColumn");
            d.colName = name.Str();
            d.typeName = type.Str();
            d.dataSource = source.Str();
            d.isNull = isNull != 0;
            d.rawStorage = static_cast<TRawStorage>(d.rawTypeId & 0xFF); // the add-in reports storage kinds
        }
        colKinds_.clear();
        for (const TDescRec& d : descArr) colKinds_.push_back(d.rawStorage);
        return n > 0;
    } catch (...) {
        return false;
    }
}

void TAdoNetDBM::GetExecMessages(TExecMsgArr& errs) { AddError(nullptr, errs); }

int TAdoNetDBM::AddError(const EDbError*, TExecMsgArr& errArr) {
    int pos = 0;
    if (!idb) return 0;
    for (int guard = 0; guard < 10000; ++guard) {
        TBstr text;
        int line = 0, warning = 0;
        BYTE more = 0;
        Check(idb->NextMessage(text.Out(), &line, &warning, &more), "NextMessage");
        if (!more) break;
        EDbError err(nullptr, text.Str(), 0);
        err.errLine = line;
        err.isWarning = warning != 0;
        const size_t before = errArr.size();
        if (dbType == dbOracle && TOciDBM::AddOraLineErrors(&err, errArr) && errArr.size() > before)
            pos = static_cast<int>(errArr.size() - 1);
        else
            pos = TDBManager::AddError(&err, errArr);
    }
    return pos;
}

int TAdoNetDBM::SyntaxCheck(const wchar_t* stmText, int stmtLen, TExecMsgArr& errArr) {
    if (stmtLen <= 0 || !stmText) return 0;
    try {
        TDbLock lock(*this);
        int n = 0;
        Check(Obj().CheckSyntax(TBstr(std::wstring(stmText, static_cast<size_t>(stmtLen))), &n), "CheckSyntax");
        if (n > 0) GetExecMessages(errArr);
        return n;
    } catch (...) {
        return 0;
    }
}

uint32_t TAdoNetDBM::GetServerVsn() {
    if (!idb) return 0;
    try {
        TDbLock lock(*this);
        TBstr v;
        Check(idb->GetServerVersion(v.Out()), "GetServerVersion");
        return VersionTextToVsn(v.Str());
    } catch (...) {
        return 0;
    }
}

std::unique_ptr<TDBManager> TAdoNetDBM::Clone(bool) {
    auto c = std::make_unique<TAdoNetDBM>(dbType);
    c->dbConn = dbConn;
    c->hasConn = hasConn;
    c->defTimeOut = defTimeOut;
    c->comDll = comDll;
    c->comCls = comCls;
    c->comClsId = comClsId;
    if (idb) {
        try {
            TDbLock lock(*this);
            IDbManager* other = nullptr;
            Check(idb->CloneManager(&other), "CloneManager");
            c->idb = other;
            c->connected = other != nullptr;
        } catch (const std::exception& e) {
            LogError(L"Clone", &e);
        }
    }
    return c;
}

std::vector<std::wstring> TAdoNetDBM::Providers(const std::wstring& assembly) {
    if (!InitNet()) return {};
    try {
        TBstr list;
        Check(idb->GetProviders(TBstr(assembly), list.Out()), "GetProviders");
        return AdoProviderEntries(list.Str(), assembly);
    } catch (const std::exception& e) {
        LogError(L"GetProviders", &e);
        return {};
    }
}

} // namespace qv

// qv: global
extern "C" int WINAPI SetConnCallback(UINT_PTR table, UINT_PTR* found, int first, int count) {
    try {
        // The .NET data library's base, looked up until it is loaded, then kept.
        static UINT_PTR base = 0;
        if (!base) base = reinterpret_cast<UINT_PTR>(::GetModuleHandleW(L"System.Data.ni.dll"));
        if (!base || !found) return 0;
        uintptr_t hit = 0;
        const int res = qv::AdoScanConnTable(table, hit, first, count, base,
                                             [](uintptr_t addr, uintptr_t& v) { return qv::ReadHostValue(addr, v); });
        if (first <= 0 || res > 0) {
            // found is the caller's cell: written only when its page is committed and writable.
            MEMORY_BASIC_INFORMATION mi{};
            const DWORD writable = PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
            const auto cell = reinterpret_cast<uintptr_t>(found);
            if (cell <= 0x10000 || ::VirtualQuery(found, &mi, sizeof mi) != sizeof mi || mi.State != MEM_COMMIT ||
                !(mi.Protect & writable) || (mi.Protect & PAGE_GUARD) ||
                cell + sizeof hit > reinterpret_cast<uintptr_t>(mi.BaseAddress) + mi.RegionSize)
                return 0;
            *found = hit;
        }
        return res;
    } catch (...) {
        return 0;
    }
}
// qv: end global
