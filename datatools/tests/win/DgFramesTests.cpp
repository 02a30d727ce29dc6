// The data tools' embeddable frames under Wine: the e-mail frame's credentials follow
// "Requires Authentication", every edit and the check box raise OnChange, the password shows
// as "*", and what the owner fills comes back; the options frame's enabling rules and its
// Modified flag. A picture of both frames is saved.
#include <windows.h>

#include <gtest/gtest.h>

#include "datatools/DgProject.h"
#include "datatools/win/DgOptFrame.h"
#include "tools/pngshot/PngShot.h"

namespace qv {

TEST(DataToolFrames, TheMailFramesCredentialsFollowAuthenticationAndEveryChangeIsHeard) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 940, 330);
    auto* opts = new TfrmDGOptions(&form);
    opts->SetParent(&form);
    opts->SetBounds(8, 8, 560, 260);
    auto* mail = new TfrmEmail(&form);
    mail->SetParent(&form);
    mail->SetBounds(580, 8, 330, 170);
    int changes = 0;
    mail->OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, mail);
        ++changes;
    };
    form.Show();
    PumpQueued();

    TEmailSettings s;
    s.mailFrom = L"qa@example.test";
    s.mailTo = L"dev@example.test";
    s.host = L"127.0.0.1";
    s.port = 2525;
    s.user = L"qa";
    s.password = L"p;w=1}";
    mail->SetSettings(s);
    EXPECT_FALSE(mail->edUser->Enabled()) << "no authentication asked for";
    EXPECT_FALSE(mail->lblPassword->Enabled());
    EXPECT_EQ(::SendMessageW(mail->edPassword->Handle(), EM_GETPASSWORDCHAR, 0, 0), L'*');

    changes = 0;
    mail->chbAuth->Click(); // as the user's click: checked now
    ASSERT_TRUE(mail->chbAuth->Checked());
    EXPECT_GT(changes, 0);
    EXPECT_TRUE(mail->edUser->Enabled());
    EXPECT_TRUE(mail->edPassword->Enabled());
    EXPECT_TRUE(mail->lblUser->Enabled());
    changes = 0;
    mail->edHost->SetCaption(L"mail.example.test");
    EXPECT_GT(changes, 0) << "an edit's change";
    const TEmailSettings back = mail->Settings();
    EXPECT_EQ(back.mailFrom, s.mailFrom);
    EXPECT_EQ(back.mailTo, s.mailTo);
    EXPECT_EQ(back.host, L"mail.example.test");
    EXPECT_EQ(back.port, 2525);
    EXPECT_TRUE(back.auth);
    EXPECT_EQ(back.user, L"qa");
    EXPECT_EQ(back.password, s.password);

    // The options frame: shown from a project, nothing modified; its boxes enable their combos.
    TdgProject p;
    p.commitRows = 0;
    p.errProcType = 2;
    p.saveLog = false;
    opts->SetProjectOptions(p);
    EXPECT_FALSE(opts->Modified());
    EXPECT_FALSE(opts->cbBatchRows->Enabled());
    EXPECT_TRUE(opts->cbErrStop->Enabled());
    EXPECT_FALSE(opts->cbFile->Enabled());
    EXPECT_FALSE(opts->btnBrowse->Enabled());
    opts->chbSaveLog->Click();
    ASSERT_TRUE(opts->chbSaveLog->Checked());
    EXPECT_TRUE(opts->cbFile->Enabled());
    EXPECT_TRUE(opts->Modified());
    PumpQueued();
    EXPECT_TRUE(SaveWindowPng(L"datatool_frames.png", form.Handle()));
}

} // namespace qv
