// The six interfaces that carry a target to whatever runs an extension: the script API, the
// object dialog wrapper, and components outside the engine that ask a target for them
// (ITargetIntf::CreateAssistant). Laid out as COM interfaces (the three IUnknown methods
// first, then each interface's methods in the order below, which is part of the contract), so
// that a Windows caller holds them as IUnknown. Text goes as zero-terminated UTF-16, valid
// until the next text-returning call on the same object; errors travel as C++ exceptions.
#pragma once
#include <cstdint>

#include "foundation/Variant.h"

namespace qv {

class TObject;

#if defined(_WIN32) && !defined(_WIN64)
#define QV_INTF_CALL __stdcall
#else
#define QV_INTF_CALL
#endif

// The layout of a COM GUID.
struct TqvGuid {
    uint32_t d1;
    uint16_t d2, d3;
    uint8_t d4[8];
    bool operator==(const TqvGuid& o) const;
};

struct IqvUnknown {
    virtual int32_t QV_INTF_CALL QueryInterface(const TqvGuid& iid, void** out) = 0;
    virtual uint32_t QV_INTF_CALL AddRef() = 0;
    virtual uint32_t QV_INTF_CALL Release() = 0;
};
extern const TqvGuid IID_IqvUnknown; // IUnknown's own

struct TqvPoint {
    int32_t X = 0, Y = 0; // column, line
};

struct IqvContextInfo : IqvUnknown {
    virtual const char16_t* QV_INTF_CALL GetDBName() = 0;
    virtual const char16_t* QV_INTF_CALL GetSchemaName() = 0;
    virtual const char16_t* QV_INTF_CALL GetObjectName() = 0;
    virtual const char16_t* QV_INTF_CALL GetSubName() = 0;
    virtual int32_t QV_INTF_CALL GetObjType() = 0;
    virtual int32_t QV_INTF_CALL GetObjectID() = 0;
    virtual bool QV_INTF_CALL GetIsCreate() = 0;
    virtual void QV_INTF_CALL SetIsCreate(bool value) = 0;
};
struct IqvColumn : IqvUnknown {
    virtual const char16_t* QV_INTF_CALL GetDataType() = 0;
    virtual int32_t QV_INTF_CALL GetLength() = 0;
    virtual const char16_t* QV_INTF_CALL GetName() = 0;
};
struct IqvTable : IqvUnknown {
    virtual const char16_t* QV_INTF_CALL GetAsString() = 0;
    // The cell's value (a NULL cell gives an empty value): the system's TVariant, not an
    // automation VARIANT.
    virtual void QV_INTF_CALL GetCell(int32_t col, int32_t row, TVariant* out) = 0;
    virtual int32_t QV_INTF_CALL GetColCount() = 0;
    virtual void QV_INTF_CALL GetColumn(int32_t index, IqvColumn** out) = 0;
    virtual int32_t QV_INTF_CALL GetRowCount() = 0;
};
struct IqvConnection : IqvUnknown {
    virtual int32_t QV_INTF_CALL GetDBType() = 0;
    virtual int32_t QV_INTF_CALL GetDCType() = 0;
    virtual void QV_INTF_CALL GetDataTable(int32_t index, IqvTable** out) = 0;
    virtual int32_t QV_INTF_CALL GetDataTableCount() = 0;
    virtual const char16_t* QV_INTF_CALL GetLastError() = 0;
    virtual uint32_t QV_INTF_CALL GetServerVsn() = 0;
    virtual bool QV_INTF_CALL Execute(const char16_t* sql) = 0;
    virtual void QV_INTF_CALL ExecuteInTarget(const char16_t* sql) = 0;
    virtual const char16_t* QV_INTF_CALL MakeAlterDDL(const char16_t* ddl, bool isOraPack) = 0;
};
struct IqvEditor : IqvUnknown {
    virtual TqvPoint QV_INTF_CALL GetCurPos() = 0;
    virtual void QV_INTF_CALL SetCurPos(TqvPoint value) = 0;
    virtual const char16_t* QV_INTF_CALL GetLine() = 0;
    virtual const char16_t* QV_INTF_CALL GetText() = 0;
    virtual const char16_t* QV_INTF_CALL GetSelText() = 0;
    virtual void QV_INTF_CALL SetSelText(const char16_t* value) = 0;
    virtual const char16_t* QV_INTF_CALL NextToken() = 0;
    virtual const char16_t* QV_INTF_CALL PrevToken() = 0;
};
// Spelled so: components outside the engine know it by this name.
struct IqvExtenstionInterface : IqvUnknown {
    virtual void QV_INTF_CALL GetEditor(IqvEditor** out) = 0;
    virtual void QV_INTF_CALL GetConnection(IqvConnection** out) = 0;
    virtual void QV_INTF_CALL GetContext(IqvContextInfo** out) = 0;
    // The input data document (a TfsXMLDocument); the caller owns it; null for none.
    virtual void QV_INTF_CALL GetInputData(TObject** out) = 0;
    virtual void QV_INTF_CALL EditSQL(const char16_t* sql, const char16_t* docName) = 0;
    virtual int32_t QV_INTF_CALL EditObject(const char16_t* objName, const char16_t* objType, bool isNew) = 0;
    virtual void QV_INTF_CALL AttachEditorWindow(void* wnd) = 0;
};

extern const TqvGuid IID_IqvContextInfo;
extern const TqvGuid IID_IqvColumn;
extern const TqvGuid IID_IqvTable;
extern const TqvGuid IID_IqvConnection;
extern const TqvGuid IID_IqvEditor;
extern const TqvGuid IID_IqvExtenstionInterface;

// A counted reference to an interface (AddRef on copy, Release on end).
template <class I>
class TIntf {
public:
    TIntf() = default;
    TIntf(I* p, bool addRef = true) : FP(p) {
        if (FP && addRef) FP->AddRef();
    }
    TIntf(const TIntf& o) : FP(o.FP) {
        if (FP) FP->AddRef();
    }
    TIntf(TIntf&& o) noexcept : FP(o.FP) { o.FP = nullptr; }
    ~TIntf() {
        if (FP) FP->Release();
    }
    TIntf& operator=(TIntf o) {
        std::swap(FP, o.FP);
        return *this;
    }
    I* operator->() const { return FP; }
    I* get() const { return FP; }
    explicit operator bool() const { return FP != nullptr; }
    // For an out parameter: the slot, the reference it held released.
    I** out() {
        if (FP) FP->Release();
        FP = nullptr;
        return &FP;
    }
    I* detach() {
        I* p = FP;
        FP = nullptr;
        return p;
    }

private:
    I* FP = nullptr;
};

} // namespace qv
