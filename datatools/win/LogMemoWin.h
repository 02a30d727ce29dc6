// The log window of a data-tool run over a rich edit: appended runs in colour and style, the
// last line replaced by a progress line, the focus handed back to the window so appending
// never fights the user's caret.
#pragma once
#include "datatools/ProcessHelper.h"
#include "ui/vcl/win/Vcl.h"

namespace qv {

class TRichEditLogMemo : public ILogMemo {
public:
    explicit TRichEditLogMemo(TRichEdit* memo) : FMemo(memo) {}
    void SetUp() override;
    void LeaveFocus() override;
    bool Empty() override;
    void DeleteLastLine() override;
    void Append(const std::wstring& text, TColor color, unsigned styles) override;
    void Clear() override;

private:
    TRichEdit* FMemo;
    bool FMenu = false;
};

} // namespace qv
