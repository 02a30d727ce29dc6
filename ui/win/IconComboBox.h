// A combo box whose list items carry a picture: each item is drawn with the picture ImageOf
// gives it (none for -1) two pixels from its left edge and its text 23 pixels in, one line,
// vertically centred, 17 pixels an item. Keeps the combo box's own style, editable or a list.
// Lists of connections show their database kinds' pictures this way (DbKindImages), the
// source-control connection dialog its engines'.
#pragma once
#include <windows.h>

#include <commctrl.h>

#include <functional>

#include "ui/vcl/win/StdCtrls.h"

namespace qv {

class TIconComboBox : public TComboBox {
    QV_CLASS(TIconComboBox, TComboBox)
public:
    explicit TIconComboBox(TComponent* owner) : TComboBox(owner) {}
    HIMAGELIST images = nullptr;
    std::function<int(int item)> ImageOf;
    bool DrawItem(const DRAWITEMSTRUCT& dis) override;

protected:
    void CreateParams(TCreateParams& p) override;
    void CreateWnd() override;
};

// The database kinds' pictures at their TDbType ordinals (made once; the process keeps them).
HIMAGELIST DbKindImages();

} // namespace qv
