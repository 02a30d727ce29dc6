// The process-wide application interface: the job list, cancelling a job, and the commands
// that need no target window, for the product's editors and the host add-ins.
#pragma once
#include <windows.h>
#include <unknwn.h>

#include <string>

#include "attach/AppCommands.h"
#include "exec/worker/ProcessList.h"

namespace qv {

// {9B7E2C31-5A44-4F0B-8E61-2D3C7A90B001}
extern const IID IID_IqvApplication;

struct IqvApplication : public IUnknown {
    virtual const wchar_t* STDMETHODCALLTYPE GetProcessInfo() = 0;
    virtual void STDMETHODCALLTYPE CancelProcess(UINT_PTR procID) = 0;
    virtual int STDMETHODCALLTYPE IsCommandEnabled(int cmd) = 0;
    virtual void STDMETHODCALLTYPE ExecCommand(int cmd) = 0;
};

// Reference counting is off: the object lives from library load to unload.
class TqvApplication final : public IqvApplication {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    const wchar_t* STDMETHODCALLTYPE GetProcessInfo() override;
    void STDMETHODCALLTYPE CancelProcess(UINT_PTR procID) override;
    int STDMETHODCALLTYPE IsCommandEnabled(int cmd) override;
    void STDMETHODCALLTYPE ExecCommand(int cmd) override;

private:
    std::wstring FBuffer;
};

extern TqvApplication* QvApplication;
// Creates or frees both (the library's initialisation and finalisation).
void CreateProcessListAndApp();
void FreeProcessListAndApp();

} // namespace qv
