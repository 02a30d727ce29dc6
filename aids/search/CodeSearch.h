// The multi-server code search: the occurrences of a text or a pattern in an object's code,
// with the names of its CREATE header protected when asked; the worker that fetches each
// object's code and finds them; the pre-filter of a database through its "(code search)"
// template (the search text bound as a parameter); and the replace that rewrites the found
// occurrences, turns the header into the statement that changes an existing object on the
// kind, and runs it: one statement, a drop and create that restores the old code when the
// create fails and never creates after a failed drop, or a trigger body and its own trailing
// enabling statement as the catalogue wrote it.
#pragma once
#include "aids/search/SearchScan.h"
#include "refactor/CodeReplacer.h"

#include <functional>
#include <set>

namespace qv {

class TCodeScanObject : public TScanObject {
public:
    std::wstring ddl;                 // the code as fetched
    std::vector<TCodePoint> foundPos; // kept occurrences: 0-based offset and length in ddl
    TCodePoint createPos{-1, 0};      // the header's CREATE (through OR REPLACE); pos -1 none
    void DeleteFound(int index) { foundPos.erase(foundPos.begin() + index); }
};

// The occurrences of text (re null: plain, case-insensitive, not overlapping) or of re's
// matches in ddl, those in the protected header names left out when protectNames is set.
// createPos := the header's CREATE.
std::vector<TCodePoint> FindCodeMatches(const std::wstring& ddl, TDbType dbType, TObjType type,
                                        const std::wstring& text, TRegExpr* re, bool protectNames,
                                        TCodePoint& createPos);

// The kinds the code search lists.
constexpr TObjSet kCodeSearchKinds = ObjBit(otView) | ObjBit(otMView) | ObjBit(otProc) | ObjBit(otFunc) |
                                     ObjBit(otTblFunc) | ObjBit(otObjType) | ObjBit(otPackage) | ObjBit(otTrigger);

class TCodeScanThread : public TBaseScanThread {
public:
    using TBaseScanThread::TBaseScanThread;
    ~TCodeScanThread() override { Wait(); }
    bool ProtectNames = false;

protected:
    int ProcessObject(TScanObject& obj) override;

private:
    std::wstring FetchCode(TCodeScanObject& obj);
    // The PostgreSQL family: the code of a schema's routines and views read in one query.
    const std::map<std::wstring, std::wstring>* SchemaCode(TCodeScanObject& obj);
    std::map<std::wstring, std::map<std::wstring, std::wstring>> FCode; // database\tschema -> name -> code
};

// The rows of a "(code search)" template run for text on am's connection: "schema\tobject"
// of each object whose code holds it. False with err set when the template failed.
bool RunCodePreFilter(TAssistManager& am, const std::wstring& templ, const std::wstring& text,
                      std::set<std::wstring>& rows, std::wstring& err);
std::wstring PreFilterKey(const std::wstring& schema, const std::wstring& name);
// The objects of one database a scan queues: those the pre-filter lists; every one of them,
// with report set to why, when the pre-filter failed (a failed filter is never "no object").
std::vector<TCodeScanObject*> ApplyPreFilter(TAssistManager& am, const std::wstring& templ, const std::wstring& text,
                                             const std::vector<TCodeScanObject*>& objs, std::wstring* report);

// The code with every kept occurrence replaced by newCode (from the last to the first) and the
// header keyword of the kind over the CREATE: "CREATE OR REPLACE" on Oracle and the PostgreSQL
// family, "CREATE" where the object is dropped and created (MySQL routines and triggers, every
// Sybase ASE object) or on SQLite, where nothing alters code, "ALTER" elsewhere. Empty when the
// header has no CREATE.
std::wstring BuildNewCode(const TCodeScanObject& obj, const std::wstring& newCode);
// Whether the kind changes an object by dropping and creating it.
bool ReplaceRecreates(TDbType dbType, TObjType type);
// The DROP of an object that is dropped and created: MySQL by its quoted qualified name, Sybase
// ASE and SQLite by owner and name, each quoted.
std::wstring RecreateDropStatement(const TScanObject& obj);

class TCodeReplaceThread : public TBaseScanThread {
public:
    TCodeReplaceThread(IScanSink& sink, std::wstring newCode, bool stopOnError, std::atomic<bool>* pBreak)
        : TBaseScanThread(sink, newCode, false, pBreak),
          NewCode(std::move(newCode)),
          FStopOnError(stopOnError),
          FBreak(pBreak) {}
    ~TCodeReplaceThread() override { Wait(); }
    std::wstring NewCode;

protected:
    int ProcessObject(TScanObject& obj) override;

private:
    bool Exec(TDBManager& dbm, const std::wstring& sql, TScanObject& obj);
    bool Recreate(TDBManager& dbm, TCodeScanObject& obj, const std::wstring& text);
    bool SpecAndBody(TDBManager& dbm, TCodeScanObject& obj, const std::wstring& text);
    bool OracleTrigger(TDBManager& dbm, TCodeScanObject& obj, const std::wstring& text);
    bool FStopOnError;
    std::atomic<bool>* FBreak;
};

// Splits an Oracle trigger's code at its trailing ALTER TRIGGER ... ENABLE or DISABLE statement
// (the catalogue's own, after the body's last line); body := all when there is none.
void SplitTriggerCode(const std::wstring& code, std::wstring& body, std::wstring& trailing);

} // namespace qv
