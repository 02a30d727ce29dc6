// Adapters of two host editors that answer the edit messages but draw text themselves: the
// wedit control (pixel geometry read from the control's own memory) and UltraEdit's
// "EditControl" (gutter found from its pixels, horizontal scroll from a sibling scroll bar).
#pragma once
#include "edit/win/StandardEC.h"

namespace qv {

class TWeditEC : public TStandardEC {
public:
    int gutterLeft = 0; // left margin in pixels (0: not measured yet)
    int gutterTop = 0;  // top margin in pixels
    int pbVsn = 0;      // major file version of the host executable; 11 when it has none

    TWeditEC(TWndHandle _wnd, void* _wndProc, bool clone);

    TPoint GetCoord(int line_num, int line_pos) override;
    TPoint GetCoordPos(int cX, int cY) override;
    int GutterWidth() override;
    virtual void CalcGutter();
    virtual int CalcHScroll();
    // n >= 0: the width in pixels of the line's first n characters; n < 0: the column at pixel -n.
    int MeasureLine(int line_num, int n);

protected:
    // The control's data block and its view block (which must point back to it); false when
    // either cannot be read.
    bool Blocks(uintptr_t& data, uintptr_t& view);
};

class TUltraEC : public TWeditEC {
public:
    TUltraEC(TWndHandle _wnd, void* _wndProc, bool clone);
    int GetLineHeight() override;
    void CalcGutter() override;
    int CalcHScroll() override;
};

} // namespace qv
