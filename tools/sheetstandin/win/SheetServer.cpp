// The spreadsheet stand-in as an in-process COM server (foundation/win/AutoServer): every
// object of SheetAuto behind an IDispatch. In-process (not a local server) because the engine
// is itself a library in its host and binds in-process or local alike; a DLL needs no proxies,
// no server process to start and stop per test, and reads its failure switches from the
// test's environment. DllRegisterServer registers the class under the ProgID
// "Excel.Application".
#include <windows.h>

#include "foundation/win/AutoServer.h"
#include "tools/sheetstandin/SheetAuto.h"

namespace qv {
namespace {

const TAutoServerClass kSheetClass{
    // {6C1E7A52-3F0B-4D8E-9A61-2B7C5D4E8F10}
    {0x6c1e7a52, 0x3f0b, 0x4d8e, {0x9a, 0x61, 0x2b, 0x7c, 0x5d, 0x4e, 0x8f, 0x10}},
    // {6C1E7A53-3F0B-4D8E-9A61-2B7C5D4E8F10}
    {0x6c1e7a53, 0x3f0b, 0x4d8e, {0x9a, 0x61, 0x2b, 0x7c, 0x5d, 0x4e, 0x8f, 0x10}},
    L"Excel.Application",
    L"Quorvane spreadsheet stand-in",
    L"Quorvane spreadsheet stand-in",
    [] { return MakeSheetStandIn(TStandInOptions::FromEnvironment()); },
};

} // namespace
} // namespace qv

QV_AUTO_SERVER_EXPORTS(qv::kSheetClass)
