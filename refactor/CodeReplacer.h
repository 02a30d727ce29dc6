// The header of an object's DDL (CREATE, an optional OR REPLACE and the words after it: kind,
// schema, name) found outside comments and literals, and the rewrites built on it: the statement
// that changes an existing object, and the editable code of a catalogue object.
#pragma once
#include <string>

#include "assist/cache/CacheRows.h"

namespace qv {

// A span of the DDL text; pos -1 is no span.
struct TCodePoint {
    int pos = 0, len = 0;
    bool isNull() const { return pos == -1; }
    void makeAsNul() { pos = -1; }
    int _end() const { return pos + len; }
};

class THeaderCodeAnalyzer {
public:
    wchar_t delim = 0;     // the kind's identifier quote
    TCodePoint createPos;  // CREATE, or CREATE through REPLACE; null when there is none
    TCodePoint qualPos[4]; // the first four words after it: the protected header names
    int numQual = 0;
    bool protectOff = false; // DisableProtectNames: every position is allowed

    virtual ~THeaderCodeAnalyzer() = default;
    virtual void Excute(TDbType dbType, const std::wstring& ddl);
    // True behind the protected names or before them (0-based offsets into the analysed text);
    // always once the protection is switched off.
    virtual bool AllowToken(int checkPos) const;
    void SetupCreatePoint(TCodePoint& aPoint) const { aPoint = createPos; }
    void DisableProtectNames();
};

// Two headers: a package or object type and its body.
class TTwiceHeaderCodeAnalyzer : public THeaderCodeAnalyzer {
public:
    THeaderCodeAnalyzer FAnalyzer; // the second header; offsets of its names count from the cut
    void Excute(TDbType dbType, const std::wstring& ddl) override;
    bool AllowToken(int checkPos) const override;
    THeaderCodeAnalyzer& SubAnalyzer() { return FAnalyzer; }
};

// CREATE, CREATE OR REPLACE and SQL Server's CREATE OR ALTER become "CREATE OR REPLACE" on Oracle, DB2 and the PostgreSQL family and
// "ALTER" elsewhere; with twice the second header too. A text without a header is unchanged.
std::wstring MakeAlterCode(const std::wstring& ddl, TDbType dbType, bool twice);

// The editable code of the request's object (levels 1 to 3): DROP and CREATE for tables and for
// every object of MySQL and Sybase ASE (empty for kinds that have no DROP word), else
// MakeAlterCode; on SQL Server and Sybase ASE a USE of the object's database first.
std::wstring MakeObjEditDDL(TAssistData& ad, const std::wstring& batchDelim, const std::wstring& ddl);

} // namespace qv
