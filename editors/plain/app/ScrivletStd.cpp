// scrivlet_std: the plain SQL editor program.
#include <windows.h>
#include <shellapi.h>

#include <vector>

#include "editors/plain/win/ScrivletHelper.h"
#include "editors/plain/win/formScrivlet.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    using namespace qv;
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
