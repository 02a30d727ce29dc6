// The build log of the extensions data file: a window that stays on top while a build writes its
// progress and lines into it (timestamp in gray, then the line in the colour and style of its
// kind), closable once the build has ended. One at a time; it frees itself when closed.
#pragma once
#include "extensions/ExtManager.h"
#include "ui/vcl/win/Vcl.h"

namespace qv {

class TfrmExtBuildLog : public TForm, public IExtBuildLog {
    QV_CLASS(TfrmExtBuildLog, TForm)
public:
    explicit TfrmExtBuildLog(TComponent* owner);
    ~TfrmExtBuildLog() override;
    // The window (made and shown without waiting when there is none).
    static TfrmExtBuildLog* Open();
    static TfrmExtBuildLog* Current();

    // Kind: low 8 bits 1 blue, 2 red, 3 purple, 4 green, else black; bits 4 to 7 bold,
    // italic, underline, strike-out.
    void LogMsg(const std::wstring& msg, int kind) override;
    void SetProgress(int perMille) override;
    void ProcessMessages() override;
    void Done() override;

    TProgressBar* ProgressBar = nullptr;
    TRichEdit* logMemo = nullptr;
    TButton* btnClose = nullptr;

protected:
    void CreateParams(TCreateParams& p) override;
};

} // namespace qv
