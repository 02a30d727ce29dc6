// The rule grid's editor of SQL text (a constant's value or expression): a syntax memo of one
// line with the connection's SQL highlighting, in place of the grid's plain edit. It hands
// Enter, Up and Down to the grid as the grid's own editors do; Esc puts back the text the cell
// began with. Every change raises OnChange, so the owner keeps the rule as it is typed.
#pragma once
#include <string>

#include "ui/vcl/win/Grids.h"
#include "ui/vcl/win/StdCtrls.h"

namespace qv {

class TSqlCellEdit : public TCustomEdit {
    QV_CLASS(TSqlCellEdit, TCustomEdit)
public:
    explicit TSqlCellEdit(TDrawGrid* grid);
    // The SQL lexer of a database kind (TDbType ordinal); a kind without one: plain text.
    void SetDbType(int dbType);
    // Shows the cell's text; Esc comes back to it.
    void Begin(const std::wstring& text);
    bool DialogKey(WORD key, TShiftState shift) override;

protected:
    void CreateParams(TCreateParams& p) override;
    void CreateWnd() override;
    void WndProc(TMessage& m) override;

private:
    TDrawGrid* FGrid;
    int FDbType = -1;
    std::wstring FOrigin;
};

} // namespace qv
