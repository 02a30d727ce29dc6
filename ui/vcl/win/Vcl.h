// The whole forms layer in one include, and the registration of its classes for creation by
// class name (form text): a static library's classes are only linked when referenced.
#pragma once
#include "ui/vcl/win/CheckLst.h"
#include "ui/vcl/win/ComCtrls.h"
#include "ui/vcl/win/Controls.h"
#include "ui/vcl/win/Forms.h"
#include "ui/vcl/win/Grids.h"
#include "ui/vcl/win/Hints.h"
#include "ui/vcl/win/Menus.h"
#include "ui/vcl/win/Dialogs.h"
#include "ui/vcl/win/ExtCtrls.h"
#include "ui/vcl/win/StdCtrls.h"
#include "ui/vcl/win/StrGridEd.h"

namespace qv {

void RegisterVclClasses();

// A control owned by owner on parent, named, placed, with its caption (none when empty).
template <class T>
T* NewControl(TComponent* owner, TWinControl* parent, const wchar_t* name, int x, int y, int w, int h,
              const wchar_t* caption = L"") {
    auto* c = new T(owner);
    c->SetName(name);
    c->SetParent(parent);
    if (w || h) c->SetBounds(x, y, w, h);
    if (*caption) c->SetCaption(caption);
    return c;
}

} // namespace qv
