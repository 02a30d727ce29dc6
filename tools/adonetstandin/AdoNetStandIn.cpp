#include "tools/adonetstandin/AdoNetStandIn.h"

#include <algorithm>
#include <cstring>

namespace qv {

namespace {

std::wstring S(BSTR b) { return b ? std::wstring(b, ::SysStringLen(b)) : L"<null>"; }
std::wstring N(long long v) { return std::to_wstring(v); }
std::wstring P(const void* p) { return p ? L"ptr" : L"null"; }
BSTR B(const std::wstring& s) { return ::SysAllocStringLen(s.data(), static_cast<UINT>(s.size())); }

} // namespace

HRESULT TAdoNetStandIn::Record(const char* method, const std::wstring& args) {
    calls.push_back(std::wstring(method, method + strlen(method)) + L"(" + args + L")");
    auto it = fail.find(method);
    return it == fail.end() ? S_OK : it->second;
}

std::vector<std::wstring> TAdoNetStandIn::CallsOf(const std::wstring& prefix) const {
    std::vector<std::wstring> out;
    for (const std::wstring& c : calls)
        if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
}

HRESULT TAdoNetStandIn::QueryInterface(REFIID riid, void** out) {
    if (!out) return E_POINTER;
    if (IsEqualGUID(riid, IID_IUnknown) || IsEqualGUID(riid, IID_IDispatch) || IsEqualGUID(riid, IID_IDbManager)) {
        *out = static_cast<IDbManager*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG TAdoNetStandIn::Release() {
    // The test owns the object: the count only tells the test what the manager still holds.
    return static_cast<ULONG>(InterlockedDecrement(&refs));
}

HRESULT TAdoNetStandIn::GetTypeInfoCount(UINT* n) {
    if (n) *n = 0;
    return S_OK;
}

HRESULT TAdoNetStandIn::JoinHost(HWND hostWnd, UINT_PTR* connHandle, int noConnect, BYTE* flags) {
    const HRESULT hr =
        Record("JoinHost", std::wstring(hostWnd ? L"wnd" : L"null") + L"|" +
                               (connHandle ? N(static_cast<long long>(*connHandle)) : L"null") + L"|" + N(noConnect));
    *flags = joinFlags;
    return hr;
}

HRESULT TAdoNetStandIn::GetProviders(BSTR assembly, BSTR* list) {
    const HRESULT hr = Record("GetProviders", S(assembly));
    *list = B(providers);
    return hr;
}

HRESULT TAdoNetStandIn::Connect(BSTR connStr, BYTE dbType, BSTR assembly, BSTR providerClass, int logFlag,
                                BYTE* connected) {
    const HRESULT hr = Record(
        "Connect", S(connStr) + L"|" + N(dbType) + L"|" + S(assembly) + L"|" + S(providerClass) + L"|" + N(logFlag));
    *connected = connectOk;
    return hr;
}

HRESULT TAdoNetStandIn::Disconnect() { return Record("Disconnect", L""); }
HRESULT TAdoNetStandIn::CloseCommand(int mode) { return Record("CloseCommand", N(mode)); }
HRESULT TAdoNetStandIn::Prepare(BSTR text, int timeout) {
    bound_.clear();
    return Record("Prepare", S(text) + L"|" + N(timeout));
}

int TAdoNetStandIn::BindParam(BSTR name, int kind, void* value, int length, int colSize) {
    Record("BindParam", S(name) + L"|" + N(kind) + L"|" + P(value) + L"|" + N(length) + L"|" + N(colSize));
    if (bindStatus == 0) {
        const std::wstring n = S(name);
        for (auto it = bound_.begin(); it != bound_.end(); ++it)
            if (it->name == n) {
                bound_.erase(it);
                break;
            }
        bound_.push_back({n, kind, length, colSize, value});
    }
    return bindStatus;
}

HRESULT TAdoNetStandIn::DefineColumn(void* buffer, int bufLen, int rowSizeOrIndex, int storage) {
    return Record("DefineColumn", P(buffer) + L"|" + N(bufLen) + L"|" + N(rowSizeOrIndex) + L"|" + N(storage));
}

HRESULT TAdoNetStandIn::Execute(BYTE* succeeded) {
    const HRESULT hr = Record("Execute", L"");
    *succeeded = executeOk;
    return hr;
}

HRESULT TAdoNetStandIn::FetchBlock(int wanted, int* delivered) {
    const HRESULT hr = Record("FetchBlock", N(wanted));
    *delivered = fetchDelivered;
    return hr;
}

HRESULT TAdoNetStandIn::FetchRows(IDbManagerFetch* sink) {
    const HRESULT hr = Record("FetchRows", P(sink));
    if (FAILED(hr) || !sink) return hr;
    // One row a call, as the manager asks for them; no row left: no cell.
    if (nextRow >= rows.size()) return hr;
    const Row& row = rows[nextRow++];
    for (size_t i = 0; i < row.size(); ++i) {
        int kind = 0;
        sink->GetColumnKind(static_cast<int>(i), &kind);
        if (!row[i].has_value()) {
            void* none = nullptr;
            sink->AllocCell(-1, &none);
            continue;
        }
        const std::vector<BYTE>& v = *row[i];
        void* cell = nullptr;
        if (FAILED(sink->AllocCell(static_cast<int>(v.size()), &cell))) return E_FAIL;
        if (v.empty()) continue;
        if (!cell) return E_OUTOFMEMORY;
        std::memcpy(cell, v.data(), v.size());
        kinds.push_back(kind);
    }
    return hr;
}

HRESULT TAdoNetStandIn::ExecuteText(BSTR text, int descType, BYTE* succeeded) {
    const HRESULT hr = Record("ExecuteText", S(text) + L"|" + N(descType));
    lastText = S(text);
    if (S(text) == L"--prepared--" && descType == 3) {
        // The add-in reads the bound values now, so each address must still hold its value.
        std::vector<BoundParam> row;
        for (const Binding& b : bound_) {
            BoundParam p{b.name, b.kind, std::nullopt, b.colSize};
            if (b.kind < 256 && b.value) {
                const auto* v = static_cast<const BYTE*>(b.value);
                p.bytes = std::vector<BYTE>(v, v + std::max(b.length, 0));
            }
            row.push_back(std::move(p));
        }
        buffers.push_back(std::move(row));
    }
    *succeeded = executeTextOk;
    return hr;
}

HRESULT TAdoNetStandIn::DescribeColumn(int index, BSTR* colName, BSTR* typeName, BSTR* dataSource, int* rawTypeId,
                                       int* colSize, BYTE* isNull, int* precision, int* decimals) {
    const HRESULT hr = Record("DescribeColumn", N(index));
    if (index < 0 || index >= static_cast<int>(columns.size())) return E_INVALIDARG;
    const Column& c = columns[static_cast<size_t>(index)];
    *colName = B(c.name);
    *typeName = B(c.type);
    *dataSource = B(c.source);
    *rawTypeId = c.rawTypeId;
    *colSize = c.size;
    *isNull = c.isNull;
    *precision = c.precision;
    *decimals = c.decimals;
    return hr;
}

HRESULT TAdoNetStandIn::GetColumnCount(int resultSet, int* count) {
    const HRESULT hr = Record("GetColumnCount", N(resultSet));
    *count = static_cast<int>(columns.size());
    return hr;
}

HRESULT TAdoNetStandIn::CheckSyntax(BSTR text, int* count) {
    const HRESULT hr = Record("CheckSyntax", S(text));
    *count = syntaxCount;
    return hr;
}

HRESULT TAdoNetStandIn::SetCommandTimeout(int seconds) { return Record("SetCommandTimeout", N(seconds)); }

HRESULT TAdoNetStandIn::GetServerVersion(BSTR* v) {
    const HRESULT hr = Record("GetServerVersion", L"");
    *v = B(version);
    return hr;
}

HRESULT TAdoNetStandIn::CloneManager(IDbManager** clone) {
    const HRESULT hr = Record("CloneManager", L"");
    if (FAILED(hr)) return hr;
    lastClone = new TAdoNetStandIn(); // the test frees it
    *clone = lastClone;
    return hr;
}

HRESULT TAdoNetStandIn::NextMessage(BSTR* text, int* line, int* isWarning, BYTE* more) {
    const HRESULT hr = Record("NextMessage", L"");
    if (messages.empty() || (!messagesFor.empty() && lastText != messagesFor)) {
        *text = nullptr;
        *line = 0;
        *isWarning = 0;
        *more = 0;
        return hr;
    }
    const Message m = messages.front();
    messages.pop_front();
    *text = B(m.text);
    *line = m.line;
    *isWarning = m.warning;
    *more = 1;
    return hr;
}

} // namespace qv
