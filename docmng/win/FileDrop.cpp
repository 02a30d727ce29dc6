#include "docmng/win/FileDrop.h"

#include <shellapi.h>

#include "ui/vcl/win/OleDragDrop.h"

namespace qv {

bool DropFileOnWindow(HWND wnd, const std::wstring& fileName) {
    if (!wnd || !::IsWindow(wnd)) return false;
    HWND target = wnd;
    while (target && !(::GetWindowLongPtrW(target, GWL_EXSTYLE) & WS_EX_ACCEPTFILES)) target = ::GetParent(target);
    IDropTarget* drop = nullptr;
    if (!target) {
        auto* unk = static_cast<IUnknown*>(::GetPropW(wnd, L"OleDropTargetInterface"));
        if (!unk || FAILED(unk->QueryInterface(IID_IDropTarget, reinterpret_cast<void**>(&drop))) || !drop)
            return false;
    }
    POINT pt{0, 0};
    ::ClientToScreen(wnd, &pt);
    if (target) {
        ::ScreenToClient(target, &pt);
        HGLOBAL block = MakeFileDropBlock({fileName}, pt);
        if (!block) return false;
        ::SendMessageW(target, WM_DROPFILES, reinterpret_cast<WPARAM>(block), 0); // the receiver frees it
        return true;
    }
    HGLOBAL block = MakeFileDropBlock({fileName}, pt);
    if (!block) {
        drop->Release();
        return false;
    }
    TOleDataObject* data = NewBlockDataObject(CF_HDROP, block);
    const POINTL at{pt.x, pt.y};
    DWORD effect = DROPEFFECT_COPY;
    bool dropped = false;
    if (SUCCEEDED(drop->DragEnter(data, 0, at, &effect)) && (effect & DROPEFFECT_COPY)) {
        effect = DROPEFFECT_COPY;
        if (SUCCEEDED(drop->DragOver(0, at, &effect)) && (effect & DROPEFFECT_COPY)) {
            effect = DROPEFFECT_COPY;
            dropped = SUCCEEDED(drop->Drop(data, 0, at, &effect));
        } else {
            drop->DragLeave();
        }
    } else {
        drop->DragLeave();
    }
    data->Release();
    drop->Release();
    return dropped;
}

} // namespace qv
