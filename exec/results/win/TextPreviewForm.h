// The text preview window: a long text (a cell of a result grid, the input of a PostgreSQL COPY
// FROM STDIN, a full object name) in the syntax memo, either read-only and modeless, or
// editable and modal with "Save" handing the edited text back. One window per process; a new
// preview replaces an open read-only one. Its rules are exec/results/TextPreview.h.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "ui/win/BaseForm.h"

namespace qv {

class TMemoSubClass;

class TfmTextPrv : public TBaseForm {
    QV_CLASS(TfmTextPrv, TBaseForm)
public:
    explicit TfmTextPrv(TComponent* owner);
    ~TfmTextPrv() override;
    void SaveState(TIniFile& ini) override;
    void LoadState(const TIniFile& ini) override;

    // Puts the text in and sets the mode: read-only (the memo subclassed) or editable ("Save").
    void Setup(const std::wstring& caption, const std::wstring& text, bool editable);
    void SetWordWrap(bool wrap);
    std::wstring MemoText() const;
    bool Modified() const;
    // The memo changed: "Save" follows (from the memo's subclass).
    void TextChanged();
    // Escape and "Close": the read-only window closes (and is freed), the modal one returns.
    void CloseWindow();

    void WndProc(TMessage& m) override;

    HWND Memo = nullptr; // the syntax memo, a child of this form
    TCheckBox* chbLW = nullptr;
    TButton* btnSave = nullptr;
    TButton* btnClose = nullptr;
    std::unique_ptr<TMemoSubClass> subclass;
    bool editable = false;

private:
    void Layout();
};

// Read-only: shows the text modeless and returns true. Editable: shows it modally; true when
// the user saved, with text replaced by the edited text; false otherwise (text unchanged), also
// when a modal preview is already running. caption empty: "Text".
bool ShowTextPreview(const std::wstring& caption, std::wstring& text, bool editable);
// The open preview window, or null.
TfmTextPrv* OpenTextPreview();
// Frees an open preview (the engine's unload).
void FreeTextPreview();

} // namespace qv
