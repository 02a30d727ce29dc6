// Dialogs of the forms layer: message boxes and the input query as forms of our own (so they
// take the layer's keys and fonts inside a host), and the system's common dialogs for files,
// folders, colours and fonts.
#pragma once
#include "ui/vcl/win/Forms.h"

namespace qv {

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
QV_ENUM(TMsgDlgType, mtWarning, mtError, mtInformation, mtConfirmation, mtCustom);
enum TMsgDlgBtn {
    mbYes,
    mbNo,
    mbOK,
    mbCancel,
    mbAbort,
    mbRetry,
    mbIgnore,
    mbAll,
    mbNoToAll,
    mbYesToAll,
    mbHelp,
    mbClose
};
QV_ENUM(TMsgDlgBtn, mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp,
        mbClose);
using TMsgDlgButtons = TSet<TMsgDlgBtn>;
inline const TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
inline const TMsgDlgButtons mbYesNo{mbYes, mbNo};
inline const TMsgDlgButtons mbOKCancel{mbOK, mbCancel};

// The message form, not shown: an icon for the type, the word-wrapped text and one button per
// member in the order above, centred; the first of OK/Yes is the default, Cancel (else No,
// else OK) answers Esc. The caller owns it.
TForm* CreateMessageDialog(const std::wstring& msg, TMsgDlgType type, TMsgDlgButtons buttons);
// Shows it modally: the modal result of the button pressed (mrCancel for Esc without Cancel).
int MessageDlg(const std::wstring& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx = 0);
void ShowMessage(const std::wstring& msg);
// The prompt form: the prompt above an edit box holding value, OK and Cancel. Its edit box is
// the component named "Edit". The caller owns it.
TForm* CreateInputQueryDialog(const std::wstring& caption, const std::wstring& prompt, const std::wstring& value);
// True and value := the text when the user pressed OK; value untouched otherwise.
bool InputQuery(const std::wstring& caption, const std::wstring& prompt, std::wstring& value);

enum TOpenOption {
    ofOverwritePrompt,
    ofHideReadOnly,
    ofAllowMultiSelect,
    ofPathMustExist,
    ofFileMustExist,
    ofNoChangeDir,
    ofEnableSizing
};
QV_ENUM(TOpenOption, ofOverwritePrompt, ofHideReadOnly, ofAllowMultiSelect, ofPathMustExist, ofFileMustExist,
        ofNoChangeDir, ofEnableSizing);
using TOpenOptions = TSet<TOpenOption>;

// The system's file dialog. Filter as "Text files (*.txt)|*.txt|All files (*.*)|*.*".
class TOpenDialog : public TComponent {
    QV_CLASS(TOpenDialog, TComponent)
public:
    explicit TOpenDialog(TComponent* owner);
    std::wstring FFileName, FFilter, FDefaultExt, FInitialDir, FTitle;
    int FFilterIndex = 1;
    TOpenOptions FOptions{ofHideReadOnly, ofEnableSizing};
    std::vector<std::wstring> Files; // every chosen file (multi-select)
    // True when the user chose; FileName, Files and FilterIndex are then set.
    virtual bool Execute();

protected:
    bool FSave = false;
};

class TSaveDialog : public TOpenDialog {
    QV_CLASS(TSaveDialog, TOpenDialog)
public:
    explicit TSaveDialog(TComponent* owner) : TOpenDialog(owner) { FSave = true; }
};

class TColorDialog : public TComponent {
    QV_CLASS(TColorDialog, TComponent)
public:
    explicit TColorDialog(TComponent* owner) : TComponent(owner) {}
    TColor FColor = clBlack;
    bool Execute();
};

class TFontDialog : public TComponent {
    QV_CLASS(TFontDialog, TComponent)
public:
    explicit TFontDialog(TComponent* owner);
    ~TFontDialog() override;
    TFont* Font() const { return FFont; }
    bool Execute();

private:
    TFont* FFont;
};

// The system's folder picker; true and dir := the chosen folder when the user chose one.
bool SelectDirectory(const std::wstring& caption, std::wstring& dir);

} // namespace qv
