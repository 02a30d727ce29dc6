// The options dialog's hint window: slightly translucent, rounded, borderless, with an
// optional bold title over word-wrapped text, kept on the desktop and shown without taking the
// focus. The hint of the option already shown is not shown again while the pointer stays on it.
#pragma once
#include "ui/PrefsHintText.h"
#include "ui/vcl/win/Vcl.h"

namespace qv {

class TPrefsHint : public THintWindow {
    QV_CLASS(TPrefsHint, THintWindow)
public:
    explicit TPrefsHint(TComponent* owner);
    ~TPrefsHint() override;
    RECT CalcHintRect(int maxWidth, const std::wstring& hint) override;
    void ActivateHintData(const RECT& rect, const std::wstring& hint, void* data) override;
    void ActivateHint(const RECT& rect, const std::wstring& hint) override;
    bool ShouldHideHint() override;
    const void* pval = nullptr; // the option whose hint shows
    std::wstring txt;
    void WndProc(TMessage& m) override;

protected:
    void CreateParams(TCreateParams& p) override;
    void CreateWnd() override;
    void Paint(HDC dc, const RECT& client) override;
};

// The most recently made options hint; nullptr after it is gone.
TPrefsHint* ActivePrefsHint();
// For SetHintWindowClass while the options dialog is open.
THintWindow* NewPrefsHint(TComponent* owner);

} // namespace qv
