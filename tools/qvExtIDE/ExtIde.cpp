// The extension IDE stand-in, "qvExtIDE.exe": the program in which the extension manager reads
// the extension sources instead of the compiled data file, and which builds that file.
//   qvExtIDE                                   the build of the installation's extensions folder
//                                              with its log window, shown until the user closes it
//   qvExtIDE --build <extensions> <data folder>  the product's build step: no window, the log on
//                                              the console; a unit that fails ends it with 1
#include <windows.h>

#include <cstdio>

#include "extensions/ExtIntf.h"
#include "extensions/ExtManager.h"
#include "extensions/win/BuildLogForm.h"
#include "extensions/win/ExtPlatform.h"
#include "foundation/TextCodec.h"
#include "foundation/win/Win32Seams.h"

using namespace qv;

namespace {

class TConsoleLog : public IExtBuildLog {
public:
    int errors = 0;
    void LogMsg(const std::wstring& msg, int kind) override {
        if ((kind & 0xFF) == 2) ++errors;
        std::fprintf(kind == 2 ? stderr : stdout, "%s\n", EncodeUtf8(msg).c_str());
    }
    void SetProgress(int) override {}
};

// What the units compile against: the run object with an empty context and no target (the
// build runs nothing).
TIntf<IqvExtenstionInterface> BuildContext() {
    TIntf<IqvContextInfo> ctx(new TCommandContextStub);
    return TIntf<IqvExtenstionInterface>(new ExtIntf::TQuorvane(nullptr, ctx.get(), nullptr));
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    InstallWin32Seams();
    InstallExtensionsWin();
    if (argc == 4 && std::wstring(argv[1]) == L"--build") {
        ExtensionsDir() = argv[2];
        ExtensionManager().DataDir = argv[3];
        TConsoleLog log;
        try {
            if (!ExtensionManager().BuildAll(BuildContext().get(), &log)) return 1;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "qvExtIDE: %s\n", e.what());
            return 1;
        }
        return log.errors ? 1 : 0;
    }
    TfrmExtBuildLog* log = TfrmExtBuildLog::Open();
    HWND wnd = log->Handle();
    ExtensionManager().BuildAll(BuildContext().get(), log);
    MSG m;
    while (::IsWindow(wnd) && ::GetMessageW(&m, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&m);
        ::DispatchMessageW(&m);
    }
    FreeExtensionManager();
    return 0;
}
