#include <gtest/gtest.h>

#include "foundation/PwdMask.h"
#include "foundation/TextCodec.h"

namespace qv {

namespace {

TEST(MaskPasswords, MasksEveryPasswordValueInEveryForm) {
    struct Case {
        const wchar_t* in;
        const wchar_t* out;
    };
    const Case cases[] = {
        // connection strings
        {L"Server=s;Pwd=abc;UID=u", L"Server=s;Pwd=********;UID=u"},
        {L"uid=u;pwd=a;password=bc;x", L"uid=u;pwd=********;password=********;x"}, // both keys, each masked
        {L"PWD=a;PWD=bb", L"PWD=********;PWD=********"},                           // every occurrence
        {L"PWD={a;b}}c};DB=x", L"PWD={********};DB=x"},                            // braces with "}}" inside
        {L"Password=\"a;\"\"b\";X=1", L"Password=\"********\";X=1"},               // doubled quote inside
        {L"host=h password='se;c' user=u", L"host=h password='********' user=u"},
        {L"Pwd = spaced ;x", L"Pwd = ********;x"},
        {L"line1 pwd=a\r\nnext", L"line1 pwd=********\r\nnext"}, // ends at a control character
        {L"PWD={unterminated;x", L"PWD={********"},
        {L"PWD=;UID=u", L"PWD=;UID=u"},
        // a job file's mail password and the options' field
        {L"ex=a.sql\r\nsmtppsw=m@il;Pw=1}x\r\nsmtpusr=u", L"ex=a.sql\r\nsmtppsw=********\r\nsmtpusr=u"},
        {L"smtpPsw = x y\r\n", L"smtpPsw = ********\r\n"},
        {L"psw:x", L"psw:x"},
        {L"<c userPswd=\"se\"/>", L"<c userPswd=\"********\"/>"},
        // switches and quoted keys
        {L"qvcmd /pwd:topsecret /u:me", L"qvcmd /pwd:******** /u:me"},
        {L"qvcmd /pwd:abc", L"qvcmd /pwd:********"},
        {L"run --password=abc next", L"run --password=******** next"},
        {L"{\"user\": \"u\", \"Password\": \"p;w\"}", L"{\"user\": \"u\", \"Password\": \"********\"}"},
        {L"{\"password\":\"x\"}", L"{\"password\":\"********\"}"},
        {L"<conn pwd='x' user='u'/>", L"<conn pwd='********' user='u'/>"},
        // SQL
        {L"CREATE USER a IDENTIFIED BY s3cret", L"CREATE USER a IDENTIFIED BY ********"},
        {L"alter user a identified by s3cret account unlock;", L"alter user a identified by ******** account unlock;"},
        {L"CREATE USER a IDENTIFIED BY 'pw1'", L"CREATE USER a IDENTIFIED BY '********'"},
        {L"CREATE USER a IDENTIFIED BY \"p w\"", L"CREATE USER a IDENTIFIED BY \"********\""},
        {L"CREATE USER 'a'@'%' IDENTIFIED WITH mysql_native_password BY 'pw'",
         L"CREATE USER 'a'@'%' IDENTIFIED WITH mysql_native_password BY '********'"},
        {L"SET PASSWORD = PASSWORD('pw')", L"SET PASSWORD = ********"},
        {L"ALTER ROLE r PASSWORD 'it''s'", L"ALTER ROLE r PASSWORD '********'"},
        {L"CREATE ROLE r WITH LOGIN PASSWORD 'x' VALID UNTIL 'infinity'",
         L"CREATE ROLE r WITH LOGIN PASSWORD '********' VALID UNTIL 'infinity'"},
        {L"CREATE LOGIN l WITH PASSWORD = 'S3c', CHECK_POLICY = OFF",
         L"CREATE LOGIN l WITH PASSWORD = '********', CHECK_POLICY = OFF"},
        {L"CREATE LOGIN l WITH PASSWORD = N'S3c'", L"CREATE LOGIN l WITH PASSWORD = N'********'"},
        {L"ALTER USER u PASSWORD 'a\\'b'", L"ALTER USER u PASSWORD '********'"}, // MySQL escape inside
        // not a value
        {L"the password: is not a value", L"the password: is not a value"},
        {L"wrong password for user u", L"wrong password for user u"},
        {L"identified by", L"identified by"},
        {L"no secrets here; pwdx=1", L"no secrets here; pwdx=1"},
        {L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.in));
        EXPECT_EQ(MaskPasswords(c.in), c.out);
    }
}

} // namespace

} // namespace qv
