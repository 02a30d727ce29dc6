// The "dg" and "td" jobs: a result code of 0 only when the run did all it was asked.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "datatools/DataToolsJobs.h"
#include "datatools/tests/DgServers.h"
#include "foundation/mail/tests/TestMailServer.h"

namespace qv {

namespace {

std::wstring TempName(const char* name) { return DecodeUtf8(testing::TempDir()) + DecodeUtf8(name); }

struct TLines {
    std::vector<std::wstring> out, err;
    TDataJobOutput Output() {
        return {[this](const std::wstring& s) { out.push_back(s); },
                [this](const std::wstring& s) { err.push_back(s); }};
    }
    std::string Err() const {
        std::string s;
        for (auto& l : err) s += EncodeUtf8(l) + "\n";
        return s;
    }
};

// A project of one sequence table n, saved as a file of the kind; `mail` fills in its report mail.
std::wstring SaveProject(const char* file, const std::wstring& table, int rows, const wchar_t* kind,
                         const std::function<void(TdgProject&)>& mail = {}) {
    TdgProject p;
    if (mail) mail(p);
    TdgTable& t = *p.AddTable();
    t.objPath = table;
    t.rowCount = rows;
    t.truncate = true;
    TdgColumn& c = *t.AddColumn();
    c.name = L"n";
    c.SetType(L"bigint", dbPostgre);
    c.genType = gtSequence;
    c.vMin = L"1";
    const std::wstring name = TempName(file);
    p.SaveToFile(name, kind);
    return name;
}

} // namespace

TEST(DataToolsJobs, AGenerationJobSucceedsOnlyWhenEveryRowWentIn) {
    auto m = DgConnect(dbPostgre);
    DgTry(*m, L"DROP TABLE public.qvdg_job");
    DgExec(*m, L"CREATE TABLE public.qvdg_job (n bigint CHECK (n <> 7))");
    const std::wstring file = SaveProject("qv_job.datagen", L"public.qvdg_job", 5, L"Test Data Generator");
    TLines ok;
    EXPECT_EQ(RunDataGenJob(file, *m, ok.Output()), 0) << ok.Err();
    EXPECT_EQ(DgCount(*m, L"public.qvdg_job"), 5);
    EXPECT_FALSE(ok.out.empty());

    const std::wstring failing = SaveProject("qv_job_fails.datagen", L"public.qvdg_job", 10, L"Test Data Generator");
    TLines bad;
    EXPECT_EQ(RunDataGenJob(failing, *m, bad.Output()), kJobRunErrors);
    EXPECT_FALSE(bad.err.empty()) << "the refused row is reported";

    const std::wstring missing =
        SaveProject("qv_job_missing.datagen", L"public.qvdg_nosuch", 5, L"Test Data Generator");
    TLines gone;
    EXPECT_EQ(RunDataGenJob(missing, *m, gone.Output()), kJobRunErrors);

    const std::wstring other = SaveProject("qv_job.transdata", L"public.qvdg_job", 5, L"Transfer Data");
    TLines kind;
    EXPECT_EQ(RunDataGenJob(other, *m, kind.Output()), kJobProjectUnreadable);
    ASSERT_FALSE(kind.err.empty());
    EXPECT_EQ(kind.err[0], L"The chosen file is Transfer Data project file, please choose the correct file.");
    TLines unread;
    EXPECT_EQ(RunDataGenJob(TempName("qv_no_such_file.datagen"), *m, unread.Output()), kJobProjectUnreadable);
    DgTry(*m, L"DROP TABLE public.qvdg_job");
    for (auto& f : {file, failing, missing, other}) std::filesystem::remove(std::filesystem::path(f));
}

TEST(DataToolsJobs, AGenerationJobMailsItsReportAsItsProjectAsks) {
    testmail::TTestMailServer srv;
    if (!srv.Ready()) return;
    auto m = DgConnect(dbPostgre);
    DgTry(*m, L"DROP TABLE public.qvdg_mail");
    DgExec(*m, L"CREATE TABLE public.qvdg_mail (n bigint CHECK (n <> 7))");
    struct Case {
        const char* name;
        int rows, mailMode;
        testmail::TPort port;
        bool auth;
        int code;
        int mails;             // reports filed
        const char* status;    // in the filed report
        const wchar_t* logged; // in the job's output
    };
    const Case cases[] = {
        {"always, success", 5, 1, testmail::tpPlain, false, 0, 1, "Status: success", L"Report sent to "},
        {"on failure, success", 5, 2, testmail::tpPlain, false, 0, 0, "", nullptr},
        {"on failure, a refused row", 10, 2, testmail::tpPlain, false, kJobRunErrors, 1, "Status: failed",
         L"Report sent to "},
        {"never", 10, 0, testmail::tpPlain, false, kJobRunErrors, 0, "", nullptr},
        // A login over a server without TLS is refused: the job fails and says why.
        {"login in the clear", 5, 1, testmail::tpPlain, true, kJobRunErrors, 0, "", L"clear connection"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string marker = testmail::Marker("dgjob");
        const TMailServer server = srv.Server(c.port, mtsAuto, c.auth);
        const std::wstring file = SaveProject(("qv_mail_" + marker + ".datagen").c_str(), L"public.qvdg_mail", c.rows,
                                              L"Test Data Generator", [&](TdgProject& p) {
                                                  p.mailMode = c.mailMode;
                                                  p.mailTo = L"qa@example.test";
                                                  p.mailFrom = L"jobs@example.test";
                                                  p.smtpHost = server.host;
                                                  p.smtpPort = server.port;
                                                  p.smtpAuth = c.auth;
                                                  p.smtpUser = server.user;
                                                  p.smtpPsw = server.password;
                                              });
        TLines out;
        EXPECT_EQ(RunDataGenJob(file, *m, out.Output()), c.code) << out.Err();
        const auto filed = srv.Filed(marker);
        ASSERT_EQ(filed.size(), size_t(c.mails));
        if (c.mails) {
            EXPECT_NE(filed[0].eml.find("Subject: Test Data Generator: qv_mail_" + marker + ".datagen"),
                      std::string::npos);
            EXPECT_NE(filed[0].eml.find(c.status), std::string::npos);
            EXPECT_NE(filed[0].eml.find("Starting data generation process..."), std::string::npos) << "the run's lines";
        }
        if (c.logged) {
            bool found = false;
            for (const auto& l : out.out) found = found || l.find(c.logged) != std::wstring::npos;
            EXPECT_TRUE(found) << EncodeUtf8(c.logged);
        }
        for (const auto& l : out.out) EXPECT_EQ(l.find(srv.Password()), std::wstring::npos);
        std::filesystem::remove(std::filesystem::path(file));
    }
    DgTry(*m, L"DROP TABLE public.qvdg_mail");
}

TEST(DataToolsJobs, ATransferJobCopiesAndReportsFailures) {
    auto pg = DgConnect(dbPostgre);
    auto lite = DgConnect(dbSqlite, "qv_job_transfer.db");
    DgTry(*pg, L"DROP TABLE public.qvdg_tjob");
    DgExec(*pg, L"CREATE TABLE public.qvdg_tjob (n bigint)");
    DgExec(*pg, L"INSERT INTO public.qvdg_tjob SELECT generate_series(1, 300)");
    DgTry(*lite, L"DROP TABLE qvdg_tjob");
    TdgProject p;
    p.createTbls = 2;
    TdgTable& t = *p.AddTable();
    t.objPath = L"public.qvdg_tjob";
    t.name = L"qvdg_tjob";
    t.rowCount = 300;
    TdgColumn& c = *t.AddColumn();
    c.name = c.dst_column = L"n";
    c.datatype = L"bigint";
    c.dst_type = L"integer";
    c.bindtype = btInteger;
    c.genType = gtData;
    const std::wstring file = TempName("qv_tjob.transdata");
    p.SaveToFile(file, L"Transfer Data");
    TLines ok;
    EXPECT_EQ(RunTransferJob(file, *pg, *lite, ok.Output()), 0) << ok.Err();
    EXPECT_EQ(DgCount(*lite, L"qvdg_tjob"), 300);
    DgTry(*pg, L"DROP TABLE public.qvdg_tjob");
    TLines gone;
    EXPECT_EQ(RunTransferJob(file, *pg, *lite, gone.Output()), kJobRunErrors) << "the source table is gone";
    DgTry(*lite, L"DROP TABLE qvdg_tjob");
    std::filesystem::remove(std::filesystem::path(file));
}

} // namespace qv
