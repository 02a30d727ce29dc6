// The word-processor stand-in as an in-process COM server (foundation/win/AutoServer),
// registered by DllRegisterServer under the ProgID "Word.Application". The dictionaries'
// folder is the environment's QV_WORD_DICTS when set, else the folder the build was given
// (QV_HUNSPELL_DICTS; a POSIX path is read through Wine's drive Z:).
#include <windows.h>

#include <string>

#include "foundation/win/AutoServer.h"
#include "tools/wordstandin/WordAuto.h"

namespace qv {
namespace {

std::wstring DictFolder() {
    wchar_t buf[1024] = L"";
    const DWORD n = ::GetEnvironmentVariableW(L"QV_WORD_DICTS", buf, DWORD(std::size(buf)));
    if (n > 0 && n < std::size(buf)) return buf;
    std::wstring d = L"" QV_HUNSPELL_DICTS;
    if (!d.empty() && d[0] == L'/') d = L"Z:" + d;
    return d;
}

const TAutoServerClass kWordClass{
    // {3B9F2C61-7A4D-4E15-8C02-5D6E7F809A11}
    {0x3b9f2c61, 0x7a4d, 0x4e15, {0x8c, 0x02, 0x5d, 0x6e, 0x7f, 0x80, 0x9a, 0x11}},
    // {3B9F2C62-7A4D-4E15-8C02-5D6E7F809A11}
    {0x3b9f2c62, 0x7a4d, 0x4e15, {0x8c, 0x02, 0x5d, 0x6e, 0x7f, 0x80, 0x9a, 0x11}},
    L"Word.Application",
    L"Quorvane word-processor stand-in",
    L"Quorvane word-processor stand-in",
    [] { return MakeWordApplication(DictFolder()); },
};

} // namespace
} // namespace qv

QV_AUTO_SERVER_EXPORTS(qv::kWordClass)
