// The list box whose items carry check boxes: a click on an item's box, or Space on the
// selected item, flips it and tells OnClickCheck. The checks are kept in the object (items
// added before the window exists keep theirs).
#pragma once
#include "ui/vcl/win/StdCtrls.h"

#include <vector>

namespace qv {

class TCheckListBox : public TListBox {
    QV_CLASS(TCheckListBox, TListBox)
public:
    explicit TCheckListBox(TComponent* owner);
    bool Checked(int i) const;
    // Outside the items: nothing happens.
    void SetChecked(int i, bool v);
    // Flips item i's check as the user does, telling OnClickCheck.
    void ClickCheck(int i);
    // The box of an item, in client coordinates.
    RECT CheckRect(int i) const;
    TNotifyEvent OnClickCheck;
    void WndProc(TMessage& m) override;

protected:
    void CreateParams(TCreateParams& p) override;
    bool DrawItem(const DRAWITEMSTRUCT& dis) override;

private:
    mutable std::vector<bool> FChecked;
    void Fit() const;
};

} // namespace qv
