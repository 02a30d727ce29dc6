#include "foundation/win/AutoDispatch.h"

#include <oleauto.h>

#include <cmath>
#include <cstdio>
#include <map>

#include "foundation/TextCodec.h"

namespace qv {

namespace {

[[noreturn]] void Fail(HRESULT hr, const std::string& what) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(hr));
    throw EAutoError(std::uint32_t(hr), what.empty() ? std::string("Automation error ") + code : what);
}

void ValueToVariant(const TVariant& v, VARIANT& out);

class TDispatchObject final : public IAutoObject {
public:
    explicit TDispatchObject(IDispatch* d) : disp_(d) { disp_->AddRef(); }
    ~TDispatchObject() override { disp_->Release(); }
    TDispatchObject(const TDispatchObject&) = delete;
    TDispatchObject& operator=(const TDispatchObject&) = delete;
    IDispatch* Disp() const { return disp_; }

    TAutoValue Get(const std::wstring& name, const TAutoArgs& args) override {
        return Invoke(name, DISPATCH_PROPERTYGET | DISPATCH_METHOD, args, nullptr);
    }
    void Put(const std::wstring& name, const TAutoArgs& args, const TAutoValue& value) override {
        Invoke(name, DISPATCH_PROPERTYPUT, args, &value);
    }
    TAutoValue Call(const std::wstring& name, const TAutoArgs& args) override {
        return Invoke(name, DISPATCH_METHOD, args, nullptr);
    }
    void PutBlock(const std::wstring& name, int rows, int cols, std::vector<TVariant>& values) override {
        if (rows <= 0 || cols <= 0 || values.size() != std::size_t(rows) * std::size_t(cols))
            Fail(E_INVALIDARG, "The block does not match its size.");
        // Rows are the first (leftmost) dimension, as the object models read Range values;
        // the data of a SAFEARRAY runs leftmost dimension first.
        SAFEARRAYBOUND b[2] = {{ULONG(rows), 1}, {ULONG(cols), 1}};
        SAFEARRAY* sa = ::SafeArrayCreate(VT_VARIANT, 2, b);
        if (!sa) Fail(E_OUTOFMEMORY, "");
        VARIANT* data = nullptr;
        HRESULT hr = ::SafeArrayAccessData(sa, reinterpret_cast<void**>(&data));
        if (FAILED(hr)) {
            ::SafeArrayDestroy(sa);
            Fail(hr, "");
        }
        try {
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < cols; ++c)
                    ValueToVariant(values[std::size_t(r) * cols + c], data[std::size_t(c) * rows + r]);
        } catch (...) {
            ::SafeArrayUnaccessData(sa);
            ::SafeArrayDestroy(sa);
            throw;
        }
        ::SafeArrayUnaccessData(sa);
        VARIANT arg;
        ::VariantInit(&arg);
        arg.vt = VT_ARRAY | VT_VARIANT;
        arg.parray = sa;
        try {
            InvokeRaw(name, DISPATCH_PROPERTYPUT, {}, &arg);
        } catch (...) {
            ::VariantClear(&arg);
            throw;
        }
        ::VariantClear(&arg);
    }

private:
    DISPID IdOf(const std::wstring& name) {
        auto it = ids_.find(name);
        if (it != ids_.end()) return it->second;
        DISPID id = DISPID_UNKNOWN;
        LPOLESTR n = const_cast<LPOLESTR>(name.c_str());
        const HRESULT hr = disp_->GetIDsOfNames(IID_NULL, &n, 1, LOCALE_USER_DEFAULT, &id);
        if (FAILED(hr)) Fail(hr, "The automation object has no member \"" + EncodeUtf8(name) + "\".");
        ids_.emplace(name, id);
        return id;
    }

    TAutoValue Invoke(const std::wstring& name, WORD flags, const TAutoArgs& args, const TAutoValue* put) {
        VARIANT v;
        ::VariantInit(&v);
        if (put) AutoValueToVariant(*put, v);
        try {
            TAutoValue r = InvokeRaw(name, flags, args, put ? &v : nullptr);
            ::VariantClear(&v);
            return r;
        } catch (...) {
            ::VariantClear(&v);
            throw;
        }
    }

    // args in call order; put (PROPERTYPUT) the value, passed last as the named argument.
    TAutoValue InvokeRaw(const std::wstring& name, WORD flags, const TAutoArgs& args, VARIANT* put) {
        const DISPID id = IdOf(name);
        std::vector<VARIANT> argv(args.size() + (put ? 1 : 0));
        for (VARIANT& a : argv) ::VariantInit(&a);
        auto clear = [&] {
            for (std::size_t i = put ? 1 : 0; i < argv.size(); ++i) ::VariantClear(&argv[i]);
        };
        try {
            // DISPPARAMS hold the arguments last first; the put value comes first of all.
            std::size_t k = 0;
            if (put) argv[k++] = *put;
            for (std::size_t i = args.size(); i-- > 0;) AutoValueToVariant(args[i], argv[k++]);
        } catch (...) {
            clear();
            throw;
        }
        DISPID putId = DISPID_PROPERTYPUT;
        DISPPARAMS dp{argv.empty() ? nullptr : argv.data(), put ? &putId : nullptr, UINT(argv.size()),
                      UINT(put ? 1 : 0)};
        VARIANT result;
        ::VariantInit(&result);
        EXCEPINFO ei{};
        UINT argErr = 0;
        const HRESULT hr =
            disp_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &dp, put ? nullptr : &result, &ei, &argErr);
        clear();
        if (FAILED(hr)) {
            HRESULT code = hr;
            std::string what;
            if (hr == DISP_E_EXCEPTION) {
                if (ei.pfnDeferredFillIn) ei.pfnDeferredFillIn(&ei);
                code = ei.scode ? ei.scode : hr;
                if (ei.bstrDescription)
                    what = EncodeUtf8(std::wstring(ei.bstrDescription, ::SysStringLen(ei.bstrDescription)));
            }
            ::SysFreeString(ei.bstrSource);
            ::SysFreeString(ei.bstrDescription);
            ::SysFreeString(ei.bstrHelpFile);
            ::VariantClear(&result);
            Fail(code, what);
        }
        TAutoValue r = AutoValueOfVariant(result);
        ::VariantClear(&result);
        return r;
    }

    IDispatch* disp_;
    std::map<std::wstring, DISPID> ids_;
};

} // namespace

PAutoObject AutoObjectOfDispatch(IDispatch* disp) {
    if (!disp) return nullptr;
    return std::make_shared<TDispatchObject>(disp);
}

IDispatch* DispatchOfAutoObject(const IAutoObject* obj) {
    const auto* d = dynamic_cast<const TDispatchObject*>(obj);
    return d ? d->Disp() : nullptr;
}

void AutoValueToVariant(const TAutoValue& a, VARIANT& out) {
    ::VariantInit(&out);
    if (a.missing) {
        out.vt = VT_ERROR;
        out.scode = DISP_E_PARAMNOTFOUND;
        return;
    }
    if (a.object) {
        IDispatch* d = DispatchOfAutoObject(a.object.get());
        if (!d) Fail(E_INVALIDARG, "The object is no automation object of this process.");
        d->AddRef();
        out.vt = VT_DISPATCH;
        out.pdispVal = d;
        return;
    }
    ValueToVariant(a.value, out);
}

namespace {

void ValueToVariant(const TVariant& v, VARIANT& out) {
    ::VariantInit(&out);
    switch (v.Kind()) {
        case vkEmpty:
            return;
        case vkBool:
            out.vt = VT_BOOL;
            out.boolVal = v.ToInt64() ? VARIANT_TRUE : VARIANT_FALSE;
            return;
        case vkInt8:
        case vkUInt8:
        case vkInt16:
        case vkUInt16:
        case vkInt32:
            out.vt = VT_I4;
            out.lVal = LONG(v.ToInt64());
            return;
        case vkUInt32:
        case vkInt64:
        case vkUInt64: {
            const double d = v.ToDouble();
            if (d >= -2147483648.0 && d <= 2147483647.0) {
                out.vt = VT_I4;
                out.lVal = LONG(v.ToInt64());
            } else {
                out.vt = VT_R8;
                out.dblVal = d;
            }
            return;
        }
        case vkDouble:
            out.vt = VT_R8;
            out.dblVal = v.ToDouble();
            return;
        case vkDateTime:
            out.vt = VT_DATE;
            out.date = v.ToDouble();
            return;
        case vkString:
        case vkWideString: {
            // Wide text goes into the BSTR as it is, without a copy in between.
            const std::wstring* wide = v.AsWideString();
            const std::wstring converted = wide ? std::wstring() : v.ToText();
            const std::wstring& s = wide ? *wide : converted;
            out.bstrVal = ::SysAllocStringLen(s.data(), UINT(s.size()));
            if (!out.bstrVal) Fail(E_OUTOFMEMORY, "");
            out.vt = VT_BSTR;
            return;
        }
    }
}

} // namespace

TAutoValue AutoValueOfVariant(const VARIANT& in) {
    if (in.vt == (VT_BYREF | VT_VARIANT) && in.pvarVal) return AutoValueOfVariant(*in.pvarVal);
    // Text, the bulk of a block of values, is read in place rather than through a copy.
    if (in.vt == VT_BSTR)
        return TAutoValue(
            TVariant(std::wstring(in.bstrVal ? in.bstrVal : L"", in.bstrVal ? ::SysStringLen(in.bstrVal) : 0)));
    VARIANT v;
    ::VariantInit(&v);
    if (in.vt & VT_BYREF) {
        if (FAILED(::VariantCopyInd(&v, const_cast<VARIANT*>(&in)))) return {};
    } else if (FAILED(::VariantCopy(&v, const_cast<VARIANT*>(&in)))) {
        return {};
    }
    TAutoValue r;
    switch (v.vt) {
        case VT_BOOL:
            r = TAutoValue(TVariant(v.boolVal != VARIANT_FALSE));
            break;
        case VT_I1:
            r = TAutoValue(TVariant(int8_t(v.cVal)));
            break;
        case VT_UI1:
            r = TAutoValue(TVariant(uint8_t(v.bVal)));
            break;
        case VT_I2:
            r = TAutoValue(TVariant(int16_t(v.iVal)));
            break;
        case VT_UI2:
            r = TAutoValue(TVariant(uint16_t(v.uiVal)));
            break;
        case VT_I4:
        case VT_INT:
            r = TAutoValue(TVariant(int32_t(v.lVal)));
            break;
        case VT_UI4:
        case VT_UINT:
            r = TAutoValue(TVariant(uint32_t(v.ulVal)));
            break;
        case VT_I8:
            r = TAutoValue(TVariant(int64_t(v.llVal)));
            break;
        case VT_UI8:
            r = TAutoValue(TVariant(uint64_t(v.ullVal)));
            break;
        case VT_R4:
            r = TAutoValue(TVariant(double(v.fltVal)));
            break;
        case VT_R8:
            r = TAutoValue(TVariant(v.dblVal));
            break;
        case VT_CY:
        case VT_DECIMAL: {
            VARIANT d;
            ::VariantInit(&d);
            if (SUCCEEDED(::VariantChangeType(&d, &v, 0, VT_R8))) r = TAutoValue(TVariant(d.dblVal));
            ::VariantClear(&d);
            break;
        }
        case VT_DATE:
            r = TAutoValue(TVariant::DateTime(v.date));
            break;
        case VT_BSTR:
            r = TAutoValue(
                TVariant(std::wstring(v.bstrVal ? v.bstrVal : L"", v.bstrVal ? ::SysStringLen(v.bstrVal) : 0)));
            break;
        case VT_DISPATCH:
            r = TAutoValue(AutoObjectOfDispatch(v.pdispVal));
            break;
        default:
            break; // empty, NULL, error values and arrays read as empty
    }
    ::VariantClear(&v);
    return r;
}

PAutoObject CreateDispatchObject(const std::wstring& progId) {
    const HRESULT init = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    (void)init; // S_OK, S_FALSE or RPC_E_CHANGED_MODE: COM is usable on this thread either way
    CLSID cls{};
    HRESULT hr = ::CLSIDFromProgID(progId.c_str(), &cls);
    if (FAILED(hr)) Fail(hr, "The automation server \"" + EncodeUtf8(progId) + "\" is not registered.");
    IDispatch* d = nullptr;
    hr = ::CoCreateInstance(cls, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IDispatch,
                            reinterpret_cast<void**>(&d));
    if (FAILED(hr) || !d)
        Fail(FAILED(hr) ? hr : E_NOINTERFACE,
             "The automation server \"" + EncodeUtf8(progId) + "\" could not be started.");
    PAutoObject o = AutoObjectOfDispatch(d);
    d->Release();
    return o;
}

} // namespace qv
