// The object-command export's COM side: the command object another program's object tree hands
// to "ExecOECommand" (IOECommand, dual: its own methods follow IDispatch's), and the holder through
// which a caller in this process names the completion manager to use (IAssistHolder).
#pragma once
#include <windows.h>
#include <oaidl.h>

#include <functional>
#include <string>

namespace qv {

class TAssistManager;

namespace oecom {

// {5B0E7A31-9C4D-4E2A-8F61-3D7C2B9A0E11}
inline constexpr GUID IID_IOECommand = {0x5b0e7a31, 0x9c4d, 0x4e2a, {0x8f, 0x61, 0x3d, 0x7c, 0x2b, 0x9a, 0x0e, 0x11}};
// {5B0E7A31-9C4D-4E2A-8F61-3D7C2B9A0E12}
inline constexpr GUID IID_IAssistHolder = {
    0x5b0e7a31, 0x9c4d, 0x4e2a, {0x8f, 0x61, 0x3d, 0x7c, 0x2b, 0x9a, 0x0e, 0x12}};

struct IOECommand : IDispatch {
    // The caller's connection string.
    virtual HRESULT STDMETHODCALLTYPE GetInfo(BSTR* info) = 0;
    // 0 server, 1 database, 2 schema, 3 object, 4 column or sub-object, 5 object type word.
    virtual HRESULT STDMETHODCALLTYPE GetName(int index, BSTR* name) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCmd(int* id) = 0;
    // The DDL (execute false) or a data query (execute true) for the caller.
    virtual HRESULT STDMETHODCALLTYPE ShowResult(BSTR text, VARIANT_BOOL execute) = 0;
    virtual HRESULT STDMETHODCALLTYPE OpenFile(BSTR path) = 0;
};

struct IAssistHolder : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetAssistMng(TAssistManager** am) = 0;
};

} // namespace oecom

// The export's work: a command object without IOECommand is ignored; with a holder its manager
// runs the command; without one, noHolder says why no manager can be had (shown as the error).
// Errors are shown, never thrown; error gets the text of the last one.
void ExecOECommandCom(IUnknown* cmd, const std::function<std::wstring()>& noHolder, std::wstring* error = nullptr);
// The error of a command without a manager when the target options named "MS Management
// Studio" are not there (found false) or have no code assistance (linked false).
std::wstring OEHostTargetProblem(bool found, bool linked);

} // namespace qv
