// The class table of the edit codes and the adapter creation that the analyser uses.
#include "edit/EditChoice.h"

#include "edit/MemEditCtrl.h"

namespace qv {

namespace {
TWindowAdapterFactory gFactory = nullptr;
}

TEditClass EditClassOfCode(TEditCode code) {
    switch (code) {
        case ecLinear:
            return TEditClass::Linear;
        case ecDimEdit:
            return TEditClass::Dimension;
        case ecVsEdit:
            return TEditClass::VsText;
        case ecSrcView:
            return TEditClass::SrcView;
        case ecAccess:
            return TEditClass::Access;
        case ecLEdit:
            return TEditClass::LEdit;
        case ecWedit:
            return TEditClass::Wedit;
        case ecWxStc:
            return TEditClass::StyledText;
        case ecUltraEdit:
        case ecUltraEdit21:
            return TEditClass::Ultra;
        case ecWpfEdit:
            return TEditClass::WpfText;
        case ecMemory:
            return TEditClass::Mem;
        default:
            return TEditClass::Standard; // also ecActipro and ecJavaSwt until a probe says more
    }
}

TEditCode EditCodeOfClass(TEditClass cls) {
    switch (cls) {
        case TEditClass::Standard:
            return ecStandard;
        case TEditClass::Mem:
            return ecMemory;
        case TEditClass::Linear:
            return ecLinear;
        case TEditClass::Dimension:
            return ecDimEdit;
        case TEditClass::VsText:
            return ecVsEdit;
        case TEditClass::LEdit:
            return ecLEdit;
        case TEditClass::Access:
            return ecAccess;
        case TEditClass::Wedit:
            return ecWedit;
        case TEditClass::StyledText:
            return ecWxStc;
        case TEditClass::Ultra:
            return ecUltraEdit;
        case TEditClass::WpfText:
            return ecWpfEdit;
        default:
            return ecNone;
    }
}

void SetWindowAdapterFactory(TWindowAdapterFactory f) { gFactory = f; }

TEditCtrl* CreateEditCtrl(TEditCode code, TWndHandle wnd, void* wndProc, bool clone) {
    if (code == ecMemory) return new TMemEditCtrl();
    return gFactory ? gFactory(code, wnd, wndProc, clone) : nullptr;
}

} // namespace qv
