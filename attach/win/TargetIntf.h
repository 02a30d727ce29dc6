// The interface of one target for the product's editors, the embeddable frame and host
// add-ins (WM_APP_GETTARGETINTF), and the reset through which the target cuts the link when
// it is destroyed while a caller still holds the interface.
#pragma once
#include <windows.h>
#include <oleauto.h>
#include <unknwn.h>

namespace qv {

class TTargetManager;

// {9B7E2C31-5A44-4F0B-8E61-2D3C7A90B002}
extern const IID IID_ITargetIntf;
// {9B7E2C31-5A44-4F0B-8E61-2D3C7A90B003}
extern const IID IID_ITargetReset;

// Strings are BSTRs the caller frees.
struct ITargetIntf : public IUnknown {
    virtual BSTR STDMETHODCALLTYPE GetConnInfo(bool dispOnly) = 0;
    virtual void STDMETHODCALLTYPE SetConnInfo(BSTR info) = 0;
    virtual BSTR STDMETHODCALLTYPE GetObjectList() = 0;
    virtual BSTR STDMETHODCALLTYPE GetCurrentDb() = 0;
    virtual void STDMETHODCALLTYPE ChangeDatabase(BSTR dbName) = 0;
    virtual BSTR STDMETHODCALLTYPE GetCommandInfo(int cmd, int* key) = 0;
    virtual void STDMETHODCALLTYPE ReloadResources() = 0;
    virtual IUnknown* STDMETHODCALLTYPE CreateAssistant(const wchar_t* objName) = 0;
};
struct ITargetReset : public IUnknown {
    virtual void STDMETHODCALLTYPE Reset() = 0;
};

// A new interface object with one reference, for trm.
ITargetIntf* CreateTargetIntf(TTargetManager* trm);
// Cuts intf's link to its target (ITargetReset::Reset).
void ResetTargetIntf(ITargetIntf* intf);

} // namespace qv
