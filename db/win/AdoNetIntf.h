// The interfaces between the ADO.NET database manager and its .NET add-ins: IDbManager (the
// add-in's manager object, 21 methods in this order) and IDbManagerFetch (the result grid's
// row sink). The ids are ours and shared with the add-ins.
#pragma once
#include <windows.h>
#include <oaidl.h>

namespace qv {

// {6B1F3C0E-8A5D-4E57-9C1B-2F4D7A0E5B31}
inline constexpr GUID IID_IDbManager = {0x6b1f3c0e, 0x8a5d, 0x4e57, {0x9c, 0x1b, 0x2f, 0x4d, 0x7a, 0x0e, 0x5b, 0x31}};
// {6B1F3C0F-8A5D-4E57-9C1B-2F4D7A0E5B31}
inline constexpr GUID IID_IDbManagerFetch = {
    0x6b1f3c0f, 0x8a5d, 0x4e57, {0x9c, 0x1b, 0x2f, 0x4d, 0x7a, 0x0e, 0x5b, 0x31}};
// The add-ins' class ids, by TAdoAddin::clsIndex: the default manager, the Visual Studio and
// Management Studio add-in, the Actipro add-in and its WinForms-editor variant.
inline constexpr GUID CLSID_AdoNetManagers[4] = {
    {0x6b1f3c10, 0x8a5d, 0x4e57, {0x9c, 0x1b, 0x2f, 0x4d, 0x7a, 0x0e, 0x5b, 0x31}},
    {0x6b1f3c11, 0x8a5d, 0x4e57, {0x9c, 0x1b, 0x2f, 0x4d, 0x7a, 0x0e, 0x5b, 0x31}},
    {0x6b1f3c12, 0x8a5d, 0x4e57, {0x9c, 0x1b, 0x2f, 0x4d, 0x7a, 0x0e, 0x5b, 0x31}},
    {0x6b1f3c13, 0x8a5d, 0x4e57, {0x9c, 0x1b, 0x2f, 0x4d, 0x7a, 0x0e, 0x5b, 0x31}},
};

class IDbManagerFetch : public IUnknown {
public:
    // Appends a cell of size bytes to the current row; buffer is where the add-in writes it.
    virtual HRESULT STDMETHODCALLTYPE AllocCell(int size, void** buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetColumnKind(int index, int* storage) = 0;
};

class IDbManager : public IDispatch {
public:
    // flags: bit 0 joined; bits 1 and 3 refused (privileges, connection error).
    virtual HRESULT STDMETHODCALLTYPE JoinHost(HWND hostWnd, UINT_PTR* connHandle, int noConnect, BYTE* flags) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetProviders(BSTR assembly, BSTR* list) = 0;
    virtual HRESULT STDMETHODCALLTYPE Connect(BSTR connStr, BYTE dbType, BSTR assembly, BSTR providerClass, int logFlag,
                                              BYTE* connected) = 0;
    virtual HRESULT STDMETHODCALLTYPE Disconnect() = 0;
    virtual HRESULT STDMETHODCALLTYPE CloseCommand(int mode) = 0; // 0 close, 2 cancel
    virtual HRESULT STDMETHODCALLTYPE Prepare(BSTR text, int timeout) = 0;
    // 0 = success.
    virtual int STDMETHODCALLTYPE BindParam(BSTR name, int kind, void* value, int length, int colSize) = 0;
    virtual HRESULT STDMETHODCALLTYPE DefineColumn(void* buffer, int bufLen, int rowSizeOrIndex, int storage) = 0;
    virtual HRESULT STDMETHODCALLTYPE Execute(BYTE* succeeded) = 0;
    virtual HRESULT STDMETHODCALLTYPE FetchBlock(int wanted, int* delivered) = 0;
    virtual HRESULT STDMETHODCALLTYPE FetchRows(IDbManagerFetch* sink) = 0;
    // descType: 0 describe only, 1 execute, 2 and 4 the SQL Server plan forms, 3 the prepared command.
    virtual HRESULT STDMETHODCALLTYPE ExecuteText(BSTR text, int descType, BYTE* succeeded) = 0;
    virtual HRESULT STDMETHODCALLTYPE DescribeColumn(int index, BSTR* colName, BSTR* typeName, BSTR* dataSource,
                                                     int* rawTypeId, int* colSize, BYTE* isNull, int* precision,
                                                     int* decimals) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetColumnCount(int resultSet, int* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE CheckSyntax(BSTR text, int* messages) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetCommandTimeout(int seconds) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetServerVersion(BSTR* version) = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved18() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved19() = 0;
    virtual HRESULT STDMETHODCALLTYPE CloneManager(IDbManager** clone) = 0;
    virtual HRESULT STDMETHODCALLTYPE NextMessage(BSTR* text, int* line, int* isWarning, BYTE* more) = 0;
};

} // namespace qv
