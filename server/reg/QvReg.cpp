// The registration utility: its only argument is the add-on mask in decimal (bit n of the
// host, bit n + 16 set to register it, clear to remove it). It performs the registrations of
// that mask itself and copies the Notepad++ plug-in into, or removes it from, the folder of each
// Notepad++ installation: plugins\QuorvaneNPP\QuorvaneNPP.dll for the 32-bit one,
// plugins\QuorvaneNPP64\QuorvaneNPP64.dll for the 64-bit one. Exit code 0 when everything was
// done, 1 for a missing or bad mask, 2 when a registration or a copy failed.
#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "foundation/Global.h"
#include "foundation/win/Win32Seams.h"
#include "server/AddonReg.h"
#include "server/win/AddonHostWin.h"

using namespace qv;

namespace {

bool NppPlugin(IAddonHost& host, bool reg) {
    namespace fs = std::filesystem;
    bool ok = true;
    for (bool x64 : {false, true}) {
        const std::wstring npp = NppFolder(host, x64);
        if (npp.empty()) continue;
        const fs::path target(NppPluginPath(npp, x64));
        std::error_code ec;
        if (!reg) {
            fs::remove(target, ec);
            fs::remove(target.parent_path(), ec); // only when empty
            continue;
        }
        const fs::path source(host.DataDir() + (x64 ? L"QuorvaneNPP64.dll" : L"QuorvaneNPP.dll"));
        fs::create_directories(target.parent_path(), ec);
        // Beside the plug-in, then renamed over it: a failed copy leaves the old one whole.
        fs::path temp = target;
        temp += L".new";
        if (!fs::copy_file(source, temp, fs::copy_options::overwrite_existing, ec)) {
            std::fwprintf(stderr, L"Cannot copy %ls to %ls.\n", source.c_str(), target.c_str());
            ok = false;
            continue;
        }
        fs::rename(temp, target, ec);
        if (ec) {
            fs::remove(temp, ec);
            ok = false;
        }
    }
    return ok;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    InstallWin32Seams();
    if (argc != 2) {
        std::fwprintf(stderr, L"Usage: qvreg <add-on mask>\n");
        return 1;
    }
    const std::wstring arg = argv[1];
    if (arg.empty() || arg.size() > 10 || arg.find_first_not_of(L"0123456789") != std::wstring::npos) {
        std::fwprintf(stderr, L"Invalid add-on mask: %ls\n", arg.c_str());
        return 1;
    }
    const uint32_t mask = static_cast<uint32_t>(std::stoull(arg));
    CmdLineMode = true;
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    TAddonHostWin host(GetDataDir(), GetAppDir());
    bool ok = RegisterAddons(host, mask & ~0x400040u, true);
    if (mask & kAddonNpp) ok = NppPlugin(host, (mask & (kAddonNpp << 16)) != 0) && ok;
    if (SUCCEEDED(com)) ::CoUninitialize();
    return ok ? 0 : 2;
}
