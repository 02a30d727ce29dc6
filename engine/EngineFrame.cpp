// The engine's export of the product's embeddable editor frame (apart from the entry, whose
// headers the forms layer's would clash with).
#include <windows.h>

#include "attach/frame/win/EditorFrm.h"
#include "foundation/Errors.h"

namespace qv {

extern "C" {

// The product's own editor frame as a child of parent; *result null when it cannot be made.
__declspec(dllexport) void WINAPI qvCreateEditor(HWND parent, IqvEditorControl** result) {
    if (!result) return;
    *result = nullptr;
    GuardBoundary([] { return std::wstring(L"qvCreateEditor"); }, [&] { *result = CreateEditorFrame(parent); });
}

} // extern "C"

} // namespace qv
