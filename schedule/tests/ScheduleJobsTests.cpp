#include <gtest/gtest.h>

#include "foundation/MySysUtils.h"
#include "foundation/TextCodec.h"
#include "schedule/ScheduleJobs.h"

namespace qv {

// A job file read back as the list shows it: its command, where its value goes, its columns and
// whether "Edit" opens it; in every encoding a job file comes in.
TEST(ScheduleJobs, AJobFileReadsBackIntoItsRow) {
    struct Case {
        const char* bytes;
        const wchar_t *task, *conn, *prj, *data, *qvs;
        bool edit;
    } cases[] = {
        {"\xEF\xBB\xBF"
         "ex=C:\\s\\Grüße.sql\r\nconn=\"a;b\";c\r\nqvs=C:\\o.qvs\r\n",
         L"Execute SQL", L"\"a;b\";c", L"", L"C:\\s\\Grüße.sql", L"C:\\o.qvs", true},
        {"fts\r\nqvs=q", L"Update FTS Code Repository", L"All connections", L"", L"", L"q", false},
        {"ukn=Sales", L"Update FTS Code Repository", L"Sales", L"", L"", L"", false},
        {"xmlexp=p.xmlexp;out.json\nconn=Pg", L"Export XML or JSON Schema", L"Pg", L"p.xmlexp", L"out.json", L"", true},
        {"outfile=r.xml\r\ndc\r\nsrcconn=A\r\ndstconn=a", L"Data Compare", L"A", L"", L"r.xml", L"", false},
        {"td=t.transdata\nsrcconn=A\ndstconn=B", L"Transfer Data", L"A; B", L"t.transdata", L"", L"", true},
        {"fmt=a.sql\nex=b.sql", L"Execute SQL", L"", L"", L"b.sql", L"", true}, // the later command wins
        {"conn=x\nqvs=y", L"", L"x", L"", L"", L"y", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        TScheduleObj o;
        o.ReadJob(L"C:\\Users\\u\\Schedule\\Nightly run.qvc", c.bytes);
        EXPECT_EQ(o.pars.taskName, L"Nightly run");
        EXPECT_EQ(o.TaskCaption(), c.task);
        EXPECT_EQ(o.ConnectionColumn(), c.conn);
        EXPECT_EQ(o.prjFile, c.prj);
        EXPECT_EQ(o.DataFileColumn(), c.data);
        EXPECT_EQ(o.qvsFile, c.qvs);
        EXPECT_EQ(o.CanEdit(), c.edit);
    }
    TScheduleObj scrambled;
    scrambled.ReadJob(L"x.qvc", ScrambleStrA("ex=a.sql\r\nconn=Pg\r\nsmtppsw=p"));
    EXPECT_EQ(scrambled.taskType, 4);
    EXPECT_EQ(scrambled.pars.connName, L"Pg");
    EXPECT_EQ(scrambled.Value(L"SMTPPSW"), L"p");
    scrambled.SealSecrets();
    EXPECT_EQ(scrambled.Text().find(L"smtppsw=p"), std::wstring::npos) << "never written back in the clear";
    EXPECT_EQ(JobSecret(scrambled.Value(L"smtppsw")), L"p");
    const std::wstring sealed = scrambled.Value(L"smtppsw");
    scrambled.SealSecrets();
    EXPECT_EQ(scrambled.Value(L"smtppsw"), sealed) << "sealed once";
}

// A new schedule's connection goes into the job's lines; "All connections" keeps the bare
// command line, and the other lines are written back as they were.
TEST(ScheduleJobs, ANewConnectionRewritesTheJobLines) {
    struct Case {
        const char* before;
        const wchar_t* conn;
        const wchar_t* after;
    } cases[] = {
        {"fts=Sales\r\nqvs=q", L"", L"fts\r\nqvs=q"},
        {"fts\r\nqvs=q", L"Hr", L"fts=Hr\r\nqvs=q"},
        {"ex=a.sql\r\nconn=Old\r\nstopex=\r\nparex=Y", L"New", L"ex=a.sql\r\nconn=New\r\nstopex=\r\nparex=Y"},
        {"ex=a.sql\r\nconn=Old", L"", L"ex=a.sql\r\nconn=Old"},
        {"dg=p.datagen", L"New", L"dg=p.datagen"}, // no "conn" line to change
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        TScheduleObj o;
        o.ReadJob(L"j.qvc", c.before);
        o.pars.connName = c.conn;
        o.ApplyConnection();
        EXPECT_EQ(o.Text(), c.after);
    }
    TScheduleObj dc;
    dc.ReadJob(L"j.qvc", "outfile=a.xml\r\ndc\r\nsrcconn=A");
    dc.pars.outFile = L"b.xml";
    dc.ApplyConnection();
    EXPECT_EQ(dc.Text(), L"outfile=b.xml\r\ndc\r\nsrcconn=A");
    EXPECT_EQ(CleanTaskName(L"  a/b:c?.  "), L"abc");
    EXPECT_EQ(CleanTaskName(L"<>|"), L"");
}

} // namespace qv
