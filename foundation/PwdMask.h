// The one password masker: every log line, message box, notice and error text passes through
// it, so no caller can leak a secret by forgetting to mask.
#pragma once
#include <string>

namespace qv {

// Every password value in the text becomes asterisks, its quotes or braces kept:
//   connection strings   PWD=x; PASSWORD = x; Pwd={a}}b}; password='x' (to ';' or a control
//                        character when unquoted)
//   switches             /pwd:x, -password=x (an unquoted value also ends at a blank)
//   quoted keys          "password": "x", 'pwd': 'x'
//   SQL                  IDENTIFIED BY x, IDENTIFIED WITH plugin BY 'x', PASSWORD 'x',
//                        WITH PASSWORD = N'x', PASSWORD('x')
// The keys PASSWORD, PWD, PSWD and PSW (a key ending in one, as smtppsw= or userPswd=, too) are
// matched ignoring ASCII case; a PSW value (a job file's line) runs to the end of its line. An unterminated quoted value is masked to the end.
std::wstring MaskPasswords(const std::wstring& text);

// The connection string ("key=value;...", a value 'quoted' with \\ escapes or {braced} with }}
// doubled) without its password entries (PWD, PASSWORD; keys ignoring ASCII case), the other
// entries as written: for handing to another program, whose command line every process of the
// machine can read.
std::wstring ConnStrWithoutPassword(const std::wstring& connStr);

} // namespace qv
