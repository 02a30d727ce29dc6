// scrivlet_std: the plain SQL editor program (beside the data folder, where its hook library
// and the engine are found).
#include <windows.h>
#include <shellapi.h>

#include <vector>

#include "editors/plain/win/ScrivletHelper.h"
#include "editors/plain/win/formScrivlet.h"
#include "foundation/win/Win32Seams.h"
#include "server/win/CheckInstall.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    using namespace qv;
    // The data folder is found from the program's own path, as the tabbed editor finds it.
    InstallWin32Seams();
    // The installation self-check (asking once before it repairs anything); a failed check has
    // told the user why and ends the program before any window.
    if (!CheckInstallation(0)) return 1;
    int argc = 0;
    LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    std::vector<std::wstring> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    ::LocalFree(argv);
    const TPlainLaunch launch = ParsePlainLaunch(args, ReadLaunchLines());
    TQVHelper helper;
    if (!helper.Start(launch, BindAttachWindow())) return helper.Immediate() ? 0 : 1;
    return RunPlainEditor(helper);
}
