// A stand-in for the .NET database add-ins: an IDbManager whose every call is recorded as
// "Method(arg|arg|...)" and whose answers come from the public script fields.
#pragma once
#include <windows.h>

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "db/win/AdoNetIntf.h"

namespace qv {

class TAdoNetStandIn : public IDbManager {
public:
    struct Column {
        std::wstring name, type, source;
        int rawTypeId = 0, size = 0;
        bool isNull = false;
        int precision = 0, decimals = 0;
    };
    struct Message {
        std::wstring text;
        int line = 0;
        bool warning = false;
    };

    // The script.
    BYTE joinFlags = 0, connectOk = 1, executeOk = 1, executeTextOk = 1;
    int bindStatus = 0, fetchDelivered = 0, syntaxCount = 0;
    std::vector<Column> columns;
    std::deque<Message> messages;
    // When set, the messages answer only after an ExecuteText of this text (a row's statement,
    // not the transaction's start that comes first).
    std::wstring messagesFor;
    std::wstring lastText; // the text of the last ExecuteText
    std::wstring version = L"15.2.1", providers;
    std::map<std::string, HRESULT> fail; // method name -> the failing answer it gives
    // FetchRows: one row a call, each cell its bytes (none: NULL); kinds records the storage kind
    // the sink answered for every non-empty cell written.
    using Row = std::vector<std::optional<std::vector<BYTE>>>;
    std::vector<Row> rows;
    size_t nextRow = 0;
    std::vector<int> kinds;
    // The buffer each ExecuteText("--prepared--", 3) received: the parameters bound since the
    // statement was prepared, each read from its address when the call came (a later bind of a
    // name replaces the earlier one), in the order of binding.
    struct BoundParam {
        std::wstring name;
        int kind = 0;                           // storage kind, +256 for NULL
        std::optional<std::vector<BYTE>> bytes; // none: NULL
        int colSize = 0;
    };
    std::vector<std::vector<BoundParam>> buffers;

    std::vector<std::wstring> calls;
    TAdoNetStandIn* lastClone = nullptr;
    LONG refs = 1;

    // IUnknown / IDispatch
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs)); }
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }

    // IDbManager
    HRESULT STDMETHODCALLTYPE JoinHost(HWND hostWnd, UINT_PTR* connHandle, int noConnect, BYTE* flags) override;
    HRESULT STDMETHODCALLTYPE GetProviders(BSTR assembly, BSTR* list) override;
    HRESULT STDMETHODCALLTYPE Connect(BSTR connStr, BYTE dbType, BSTR assembly, BSTR providerClass, int logFlag,
                                      BYTE* connected) override;
    HRESULT STDMETHODCALLTYPE Disconnect() override;
    HRESULT STDMETHODCALLTYPE CloseCommand(int mode) override;
    HRESULT STDMETHODCALLTYPE Prepare(BSTR text, int timeout) override;
    int STDMETHODCALLTYPE BindParam(BSTR name, int kind, void* value, int length, int colSize) override;
    HRESULT STDMETHODCALLTYPE DefineColumn(void* buffer, int bufLen, int rowSizeOrIndex, int storage) override;
    HRESULT STDMETHODCALLTYPE Execute(BYTE* succeeded) override;
    HRESULT STDMETHODCALLTYPE FetchBlock(int wanted, int* delivered) override;
    HRESULT STDMETHODCALLTYPE FetchRows(IDbManagerFetch* sink) override;
    HRESULT STDMETHODCALLTYPE ExecuteText(BSTR text, int descType, BYTE* succeeded) override;
    HRESULT STDMETHODCALLTYPE DescribeColumn(int index, BSTR* colName, BSTR* typeName, BSTR* dataSource, int* rawTypeId,
                                             int* colSize, BYTE* isNull, int* precision, int* decimals) override;
    HRESULT STDMETHODCALLTYPE GetColumnCount(int resultSet, int* count) override;
    HRESULT STDMETHODCALLTYPE CheckSyntax(BSTR text, int* messages) override;
    HRESULT STDMETHODCALLTYPE SetCommandTimeout(int seconds) override;
    HRESULT STDMETHODCALLTYPE GetServerVersion(BSTR* version) override;
    HRESULT STDMETHODCALLTYPE Reserved18() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved19() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CloneManager(IDbManager** clone) override;
    HRESULT STDMETHODCALLTYPE NextMessage(BSTR* text, int* line, int* isWarning, BYTE* more) override;

    // The calls whose names start with prefix, in order.
    std::vector<std::wstring> CallsOf(const std::wstring& prefix) const;

private:
    HRESULT Record(const char* method, const std::wstring& args);
    struct Binding {
        std::wstring name;
        int kind = 0, length = 0, colSize = 0;
        const void* value = nullptr;
    };
    std::vector<Binding> bound_; // since the last Prepare
};

} // namespace qv
