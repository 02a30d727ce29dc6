#include "attach/win/TargetIntf.h"
#include "ui/synedit/win/SharedRes.h"

#include <atomic>

#include "attach/TargetCatalog.h"
#include "attach/win/TargetManager.h"
#include "foundation/CommandTable.h"
#include "foundation/Errors.h"
#include "foundation/LogUnit.h"
#include "foundation/TextCodec.h"
#include "foundation/prefs/TargetPref.h"

namespace qv {

const IID IID_ITargetIntf = {0x9B7E2C31, 0x5A44, 0x4F0B, {0x8E, 0x61, 0x2D, 0x3C, 0x7A, 0x90, 0xB0, 0x02}};
const IID IID_ITargetReset = {0x9B7E2C31, 0x5A44, 0x4F0B, {0x8E, 0x61, 0x2D, 0x3C, 0x7A, 0x90, 0xB0, 0x03}};

namespace {

BSTR Bstr(const std::wstring& s) { return ::SysAllocStringLen(s.data(), static_cast<UINT>(s.size())); }

class TTargetIntf final : public ITargetIntf, public ITargetReset {
public:
    explicit TTargetIntf(TTargetManager* t) : trm(t) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_ITargetIntf)
            *ppv = static_cast<ITargetIntf*>(this);
        else if (riid == IID_ITargetReset)
            *ppv = static_cast<ITargetReset*>(this);
        else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG r = --refs;
        if (r == 0) delete this;
        return r;
    }

    BSTR STDMETHODCALLTYPE GetConnInfo(bool dispOnly) override {
        return Bstr(trm ? trm->GetConnInfo(dispOnly, L"") : std::wstring());
    }
    void STDMETHODCALLTYPE SetConnInfo(BSTR info) override {
        if (trm) trm->SetConnInfo(info ? std::wstring(info, ::SysStringLen(info)) : std::wstring());
    }
    // The catalogue answers of the target's completion manager. The target has no database
    // explorer pane of its own, so the assistance options say whether system names are listed.
    BSTR STDMETHODCALLTYPE GetObjectList() override {
        return Guard(L"GetObjectList", [&] {
            am = trm ? trm->AssistMng() : nullptr;
            return am ? TargetObjectList(am, ShowSystemNames(*am, -1)) : std::wstring();
        });
    }
    BSTR STDMETHODCALLTYPE GetCurrentDb() override {
        return Guard(L"GetCurrentDb", [&] {
            am = trm ? trm->AssistMng() : nullptr;
            return TargetCurrentDb(am);
        });
    }
    void STDMETHODCALLTYPE ChangeDatabase(BSTR dbName) override {
        ::SysFreeString(Guard(L"ChangeDatabase", [&] {
            am = trm ? trm->AssistMng() : nullptr;
            const std::wstring err =
                TargetChangeDatabase(am, dbName ? std::wstring(dbName, ::SysStringLen(dbName)) : std::wstring());
            if (!err.empty()) ShowError(err, true);
            return std::wstring();
        }));
    }
    BSTR STDMETHODCALLTYPE GetCommandInfo(int cmd, int* key) override {
        if (key) *key = 0;
        if (!trm) return Bstr({});
        int i = FindMenuCmd(static_cast<uint32_t>(cmd));
        if (i < 0) return Bstr({});
        const TMenuCmdItem& row = MenuCmdItems[i];
        if (key && row.keySlot && trm->pref) *key = trm->pref->keys2.key[row.keySlot - 1u];
        return Bstr(row.caption ? row.caption : L"");
    }
    // The user's colour styles and key map, read again by the shared editor resources; every
    // prepared memo takes them.
    void STDMETHODCALLTYPE ReloadResources() override {
        try {
            SharedRes().LoadResources();
        } catch (const std::exception& e) {
            Trace(L"ReloadResources: " + ExceptionText(e), 1);
        }
    }
    IUnknown* STDMETHODCALLTYPE CreateAssistant(const wchar_t*) override {
        if (trm) Trace(L"CreateAssistant: command not available", 1);
        return nullptr;
    }
    void STDMETHODCALLTYPE Reset() override { trm = nullptr; }

    TTargetManager* trm;
    TAssistManager* am = nullptr; // the completion manager of the last catalogue call; not owned

private:
    // No exception leaves an interface method: a failure is logged and answered empty.
    template <class F>
    BSTR Guard(const wchar_t* what, F&& body) {
        try {
            return Bstr(body());
        } catch (const std::exception& e) {
            Trace(std::wstring(what) + L": " + ExceptionText(e), 1);
        } catch (...) {
            Trace(std::wstring(what) + L": unknown error", 1);
        }
        return Bstr({});
    }

    std::atomic<ULONG> refs{1};
};

} // namespace

ITargetIntf* CreateTargetIntf(TTargetManager* trm) { return new TTargetIntf(trm); }

void ResetTargetIntf(ITargetIntf* intf) {
    ITargetReset* r = nullptr;
    if (intf && SUCCEEDED(intf->QueryInterface(IID_ITargetReset, reinterpret_cast<void**>(&r)))) {
        r->Reset();
        r->Release();
    }
}

} // namespace qv
