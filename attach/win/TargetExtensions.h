// The script extensions' view of a target: the extension target over the target's window (it
// finds the live target on every call, so a form left open outlives its editor safely), the
// extension entries of the target's explorer, and the script object the target interface's
// CreateAssistant hands out.
#pragma once
#include <windows.h>
#include <unknwn.h>

#include <memory>
#include <string>

#include "extensions/ExtTarget.h"

namespace qv {

class TTargetManager;
struct TExplorerTarget;

std::shared_ptr<IExtTarget> MakeExtTarget(HWND targetWnd);
// Sets the provider of the command hosts' extension targets.
void InstallTargetExtensions();
// The explorer's extension commands and their run, for the target.
void FillExplorerExtensions(TTargetManager& t, TExplorerTarget& x);
// The extension interface object for the target with a context of objName (none when empty):
// found in the catalogue after connecting, else made from the name's parts; a new reference.
IUnknown* CreateTargetAssistant(TTargetManager& t, const std::wstring& objName);

} // namespace qv
