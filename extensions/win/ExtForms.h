// The windows of extension runs: TRunForm, the form of one unit (its own taskbar button, freed
// when closed unless a form owns it), TqvSyntaxMemo, the SQL memo control extension forms may
// hold, and the form palettes: the classes extension forms may contain, registered for form
// files and for scripts with their properties and the events that have a bridge.
#pragma once
#include "extensions/ExtIntfFS.h"
#include "ui/vcl/win/Vcl.h"

namespace qv {

class TRunForm : public TForm, public IRunForm {
    QV_CLASS(TRunForm, TForm)
public:
    explicit TRunForm(TComponent* owner) : TForm(owner) {}
    // The forms of used units it owns go first, then its script (theirs have it as parent).
    ~TRunForm() override;
    TComponent& Component() override { return *this; }
    TexScript* Script() const override { return FScript.get(); }
    void SetScript(std::unique_ptr<TexScript> script) override { FScript = std::move(script); }
    bool Shown() override { return Visible() && HandleAllocated() && ::IsWindowVisible(FHandle); }
    // An unowned form frees itself when closed (after its close event chose).
    TCloseAction DoClose() override;

protected:
    void CreateParams(TCreateParams& p) override;

private:
    std::unique_ptr<TexScript> FScript;
};

// The SQL memo of extension forms: our syntax memo window (class "TqvSyntaxMemo"), reached
// through the edit messages; the wrapper of object dialogs gives it the connection's lexer and
// attaches it to the target's completion.
class TqvSyntaxMemo : public TCustomEdit {
    QV_CLASS(TqvSyntaxMemo, TCustomEdit)
public:
    explicit TqvSyntaxMemo(TComponent* owner);
    int GetSelStart() const { return SelStart(); }
    void SetSelStart(int v);
    int GetSelLength() const { return SelLength(); }
    void SetSelLength(int v);
    std::wstring SelText() const;
    void SetSelText(const std::wstring& s);
    std::wstring GetMemoText() const;
    void SetMemoText(const std::wstring& s);
    // The SQL lexer of a database kind (TDbType ordinal).
    void SetSqlLexer(int dbType);

protected:
    void CreateParams(TCreateParams& p) override;
    void CreateWnd() override;

private:
    int FLexerDb = -1;
};

// Registers the palettes' classes with the form reader and the global unit (once).
void RegisterFormPalettes(TfsScript& globalUnit);

} // namespace qv
