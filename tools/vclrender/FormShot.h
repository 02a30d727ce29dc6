// The modal capture of tools/pngshot over the forms layer: a modal form found by find is saved
// as the screen shows it and then cancelled.
#pragma once
#include <functional>
#include <string>

#include "tools/pngshot/PngShot.h"
#include "ui/vcl/win/Forms.h"

namespace qv {

// prepare (may be empty) runs once on the form before the capture.
inline int FormShot(const std::wstring& file, std::function<TCustomForm*()> find,
                    std::function<void(TCustomForm*)> prepare, const std::function<void()>& show) {
    std::function<void(HWND)> prep;
    if (prepare) prep = [find, prepare](HWND) { prepare(find()); };
    return ModalShot(
        file,
        [find]() -> HWND {
            TCustomForm* f = find();
            return f ? f->Handle() : nullptr;
        },
        prep,
        [find](HWND) {
            if (TCustomForm* f = find()) f->SetModalResult(mrCancel);
        },
        show);
}

} // namespace qv
