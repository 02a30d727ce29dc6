#include "attach/win/TargetIntf.h"

#include <atomic>

#include "attach/win/TargetManager.h"
#include "foundation/CommandTable.h"
#include "foundation/LogUnit.h"
#include "foundation/prefs/TargetPref.h"

const IID IID_ITargetIntf = {0x9B7E2C31, 0x5A44, 0x4F0B, {0x8E, 0x61, 0x2D, 0x3C, 0x7A, 0x90, 0xB0, 0x02}};
const IID IID_ITargetReset = {0x9B7E2C31, 0x5A44, 0x4F0B, {0x8E, 0x61, 0x2D, 0x3C, 0x7A, 0x90, 0xB0, 0x03}};

namespace {

BSTR Bstr(const std::wstring& s) { return ::SysAllocStringLen(s.data(), static_cast<UINT>(s.size())); }

class TTargetIntf final : public ITargetIntf, public ITargetReset {
public:
  explicit TTargetIntf(TTargetManager* t) : trm(t) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_ITargetIntf) *ppv = static_cast<ITargetIntf*>(this);
    else if (riid == IID_ITargetReset) *ppv = static_cast<ITargetReset*>(this);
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
  // The catalogue answers need the completion manager's request context, which is not built
  // yet: they answer empty, as the interface does without a completion manager.
  BSTR STDMETHODCALLTYPE GetObjectList() override { return Bstr({}); }
  BSTR STDMETHODCALLTYPE GetCurrentDb() override { return Bstr({}); }
  void STDMETHODCALLTYPE ChangeDatabase(BSTR) override {
    if (trm) Trace(L"ChangeDatabase: command not available", 1);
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
  void STDMETHODCALLTYPE ReloadResources() override {
    Trace(L"ReloadResources: command not available", 1);
  }
  IUnknown* STDMETHODCALLTYPE CreateAssistant(const wchar_t*) override {
    if (trm) Trace(L"CreateAssistant: command not available", 1);
    return nullptr;
  }
  void STDMETHODCALLTYPE Reset() override { trm = nullptr; }

  TTargetManager* trm;

private:
  std::atomic<ULONG> refs{1};
};

}  // namespace

ITargetIntf* CreateTargetIntf(TTargetManager* trm) { return new TTargetIntf(trm); }

void ResetTargetIntf(ITargetIntf* intf) {
  ITargetReset* r = nullptr;
  if (intf && SUCCEEDED(intf->QueryInterface(IID_ITargetReset, reinterpret_cast<void**>(&r)))) {
    r->Reset();
    r->Release();
  }
}
