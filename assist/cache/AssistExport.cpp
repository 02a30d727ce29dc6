/*
 * Exports database objects as scripts, data files or Excel workbooks on a worker thread.
 * ExportScript goes through RunExport, which shows the installed dialog and then builds and starts
 * a TAssistExportThread, or returns null when there is nothing to run. On the worker, Prepare
 * looks up each name and Execute writes the results, fetching a table completely through FetchRows
 * before any of its rows are written. Cancelling is cooperative: cancel_ is checked between
 * objects and between fetches. The event handlers are called on the worker, and the destructor
 * cancels and joins it before removing a temporary output. The dialog and the writer of rows are
 * hooks that must be installed beforehand.
 */
#include "assist/cache/AssistExport.h"

#include "db/DbHelpers.h"
#include "db/ExportWriter.h"
#include "db/SheetOutput.h"
#include "db/TableData.h"
#include "db/sql/dbUtils.h"
#include "foundation/Errors.h"
#include "foundation/Global.h"
#include "foundation/LogUnit.h"
#include "foundation/MyFileIO.h"
#include "foundation/MySysUtils.h"
#include "foundation/MySysUtilsEx.h"
#include "foundation/SysSeams.h"
#include "foundation/UserFile.h"

#include <chrono>
#include <cmath>
#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace qv {

namespace {

std::wstring NowText() { return SysSeams().dateTimeText(SysSeams().nowLocal()); }

// A file name made of an object name: without the characters files may not hold.
std::wstring FilePart(const std::wstring& name) {
    std::wstring r;
    for (wchar_t c : name)
        if (!std::wcschr(L"\\/:*?\"<>|", c) && c >= 32) r += c;
    return r;
}

// The names joined by ", ", broken before a name that would take the line past 80 characters.
std::wstring WrappedList(const std::vector<std::wstring>& names, size_t indent) {
    std::wstring r;
    size_t lineLen = indent;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i) {
            r += L", ";
            lineLen += 2;
            if (lineLen + names[i].size() > 80) {
                r += L"\r\n *         ";
                lineLen = 11;
            }
        }
        r += names[i];
        lineLen += names[i].size();
    }
    return r;
}

// The output's name with the extension ".log".
std::wstring LogPath(const std::wstring& out) {
    return std::filesystem::path(out).replace_extension(L".log").wstring();
}

// Time since construction. The steady clock keeps a duration right when the system time is changed
// during an export.
class TElapsed {
public:
    double Ms() const {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
    }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

} // namespace

bool ReplaceFileText(const std::wstring& path, const std::wstring& text) {
    // UTF-8 with its byte-order mark, so that every reader takes the names as they are.
    return WriteUserFile(path, text.empty() ? std::string() : "\xEF\xBB\xBF" + EncodeUtf8(text)).empty();
}

// Runs on the caller's thread and only sets up; nothing is looked up or written before Start. The
// worker uses its own clone of the manager.
TAssistExportThread::TAssistExportThread(TAssistManager& am, int cmd, std::vector<std::wstring> objList,
                                         std::wstring outFileName, bool hasCommand, TExportFormat expFmt,
                                         TExportEvents events)
    : pref_(am.pref), cmd_(cmd), fmt_(std::move(expFmt)), ev_(std::move(events)) {
    am_ = am.Clone(true);
    isDDL = cmd == kCmdScriptDdl;
    isSQL = cmd == kCmdScriptData;
    fileName = std::move(outFileName);
    // A temporary file stands in only when the result goes to the pane or a command, no file name
    // was given and one file is wanted. It belongs to this object: finish hands its text over and
    // the destructor deletes it.
    isTmp = (fmt_.outToPane || hasCommand) && fileName.empty() && fmt_.singleFile;
    if (isTmp) {
        std::wstring error;
        fileName = NewTempFile(L"qv", L".tmp", error);
        if (fileName.empty()) LogWrite(L"Export: " + error);
    }
    for (auto& n : objList) {
        objl += (objl.empty() ? L"" : L", ") + n;
        TItem it;
        it.name = n;
        lst_.push_back(std::move(it));
    }
}

// The order matters: the flag makes the worker stop at its next check, the join guarantees it no
// longer uses this object or the file, and only then may the temporary file go. A failed removal
// is ignored through ec. Destruction can take as long as the database call under way.
TAssistExportThread::~TAssistExportThread() {
    cancel_ = true;
    Wait();
    if (isTmp && !fileName.empty()) {
        std::error_code ec;
        std::filesystem::remove(fileName, ec);
    }
}

void TAssistExportThread::Start() {
    // The worker's entry is a boundary: a failure of any kind is reported there and ends the
    // export with its summary, the message of a std::exception in it.
    thread_ = std::thread([this] {
        // Kept for exceptions not derived from std::exception; the inner catch only records the
        // text and rethrows, leaving the reporting to GuardBoundary.
        std::wstring failure = L"unknown exception";
        if (GuardBoundary([] { return std::wstring(L"TAssistExportThread.Execute"); },
                          [&] {
                              try {
                                  Prepare();
                                  Execute();
                              } catch (const std::exception& e) {
                                  failure = ExceptionText(e);
                                  throw;
                              }
                          }))
            return;
        // The finished handler is guarded too, because an exception that leaves a thread's
        // function ends the whole process.
        GuardBoundary([] { return std::wstring(L"TAssistExportThread.finished"); },
                      [&] {
                          s = L"Export failed: " + failure;
                          ++errCnt;
                          if (ev_.finished) ev_.finished(s, true, L"");
                      });
    });
}

// Can be called repeatedly, since a joined thread is no longer joinable. It must not be called
// from an event handler: those run on the worker, and a thread cannot join itself.
void TAssistExportThread::Wait() {
    if (thread_.joinable()) thread_.join();
}

// Resolves the names before any output is made. An entry that cannot be resolved keeps found false
// and is not an error here; Execute reports and counts it when its turn comes. found also implies
// that am_->dbm exists, which FetchRows relies on.
void TAssistExportThread::Prepare() {
    for (auto& it : lst_) {
        TAssistData ad;
        if (!am_->dbm || !am_->InitAssistData(ad)) continue;
        it.found = am_->FindObject(it.name, ad, 0, 2);
        if (!it.found) continue;
        it.qualified = ad.GetObjName();
        if (isDDL) {
            // For DDL the description filled here is what Execute later passes to GetObjectDDL, so
            // a null info means the object was not found.
            it.info = std::make_unique<TDBObjInfo>();
            it.info->Fill(ad, ad.dbType, ad.trm);
        } else {
            // This count serves the progress display only. It is taken before the fetch, so the
            // number of rows really read may differ.
            it.rows = am_->GetRecCount(ad, 0);
        }
    }
}

// Returns the table with all its rows, or null when the query or its result could not be opened. A
// table can also come back with ok false, after a failed fetch or a cancel, and is then
// incomplete: callers must test ok and not the pointer. rows counts what was read even then.
std::unique_ptr<TTableData> TAssistExportThread::FetchRows(TItem& it, int index, int64_t& rows, bool& ok) {
    rows = 0;
    ok = false;
    TDBManager& db = *am_->dbm;
    // Held until the function returns, so the progress and onRows handlers run with the connection
    // locked.
    TDbLock lock(db);
    // Execute shows lastError as the reason for a failure, so a message left by an earlier
    // statement must not remain.
    db.lastError.clear();
    // The catalogue's name, each part quoted with its closing quote doubled (GetObjName).
    if (!db.Execute(L"SELECT * FROM " + it.qualified, true, false)) return nullptr;
    auto t = OpenResultTable(db);
    if (!t) {
        db.StmtClose(false);
        return nullptr;
    }
    const int total = int(lst_.size());
    for (;;) {
        if (cancel_) {
            db.StmtCancel();
            break;
        }
        const int n = t->Fetch();
        if (n <= 0) {
            // Fetch ends with zero or less both at the end of the rows and on an error;
            // fetchFailed tells the two apart.
            ok = !t->fetchFailed;
            if (t->fetchFailed && db.lastError.empty())
                db.lastError = L"The rows of " + it.name + L" could not be fetched.";
            break;
        }
        rows += n;
        if (it.rows > 0 && ev_.progress) {
            // The bar covers the whole export, the label this object alone. For the second of 4
            // objects (index 1) with 50 of 200 rows read, the bar shows (1 + 0.25) * 100 / 4 = 31
            // and the label 25%. Both are capped at 100 because more rows may arrive than were
            // counted; with a count of zero the block is skipped, which also avoids dividing by
            // it.
            const int pct = int(std::lround((index + double(rows) / double(it.rows)) * 100.0 / total));
            ev_.progress(std::min(pct, 100), L"Saving " + it.name + L" (" +
                                                 std::to_wstring(std::min<int64_t>(rows * 100 / it.rows, 100)) + L"%)");
        }
        if (onRows) onRows(index, rows);
    }
    db.StmtClose(false);
    t->tblName = it.qualified;
    // A cancel that arrives during the last fetch still marks the table as not done.
    ok = ok && !cancel_;
    return t;
}

namespace {

// One output file: the export writer writes it beside its target and puts it over the target
// only when whole (Commit), so a failed or cancelled export leaves the previous file as it was.
class TOutFile {
public:
    // False (why in error) when the file cannot be made.
    bool Open(const std::wstring& path, int cp, std::wstring& error) {
        // A file still open from an earlier object is given up uncommitted before the next one is
        // made.
        Abandon();
        try {
            w_ = MakeExportWriter(path, cp);
        } catch (const EExportFileError& e) {
            error = L"Cannot create output file \"" + path + L"\": " + ExceptionText(e);
            w_.reset();
            return false;
        }
        return true;
    }
    IExportWriter* W() { return w_.get(); }
    // Puts the file in place; false (why in error) when it could not be.
    bool Commit(std::wstring& error) {
        if (!w_) return false;
        // The writer is moved out first, so W() is null after Commit whether it worked or not.
        // Anything that belongs in the file must therefore be written before.
        PExportWriter w = std::move(w_);
        try {
            w->Commit();
        } catch (const EExportFileError& e) {
            error = ExceptionText(e);
            return false;
        }
        return true;
    }
    void Abandon() { w_.reset(); }

private:
    PExportWriter w_;
};

std::wstring ScriptHeader(const std::wstring& source) {
    return L"/" + FillStr(L'*', 60) + L"\r\n * Generated by Quorvane " + GetShortVer() + L"\r\n * Time:   " +
           NowText() + L"\r\n * Source: " + source + L"\r\n " + FillStr(L'*', 60) + L"/\r\n";
}

} // namespace

// Runs in phases: settle the output kind, open the shared file or Excel, handle the objects one by
// one, build the summary, then put the shared output in place. A failed object is counted and the
// loop goes on; a cancel ends the loop but still reaches the closing steps.
void TAssistExportThread::Execute() {
    if (lst_.empty() || fileName.empty()) return;
    const int total = int(lst_.size());
    std::wstring log;
    // The log is gathered in memory and written once at the end. A temporary output has none.
    const bool withLog = fmt_.saveLog && !isTmp;
    auto logLine = [&](const std::wstring& t) {
        if (withLog) log += t + L"\r\n";
    };
    auto msg = [&](const std::wstring& t, int kind) {
        if (ev_.message) ev_.message(t, kind);
    };
    // A temporary output counts as a script even for plain data, so it never becomes a workbook or
    // a multi-table document, whatever format was chosen.
    const bool scriptMode = isDDL || isSQL || isTmp;
    const bool workbook = !scriptMode && fmt_.outputFmt == efXLS;
    const std::wstring ext = isDDL || isSQL ? L"sql" : ExportFileExt(fmt_.outputFmt);
    // A temporary output is read back whole, so it keeps every character whatever the code page.
    const int cp = isTmp ? 65001 : int(fmt_.codePage);
    // Reads the temporary file back, so on the normal path it must come after Commit has put that
    // file in place.
    auto finish = [&](const std::wstring& summary, bool warn) {
        s = summary;
        std::wstring tmpText;
        if (isTmp) LoadFileText(fileName, tmpText);
        if (ev_.progress) ev_.progress(100, L"");
        if (ev_.finished) ev_.finished(s, warn, tmpText);
    };
    // The spreadsheet program and the workbook being filled: one for all objects, or one per
    // object; from version 12 on its files are of the xlsx kind.
    std::unique_ptr<TSheetApp> app;
    PAutoObject book;
    int sheets = 0;
    std::wstring bookExt = L"xls";
    if (workbook) {
        try {
            app = std::make_unique<TSheetApp>();
            const int major = app->MajorVersion();
            if (major > 11) bookExt = L"xlsx";
            // The final name depends on the program's version, so it is settled here, before the
            // log's name is derived from it.
            if (fmt_.singleFile) fileName = WorkbookFileName(fileName, major);
        } catch (const EAutoError& e) {
            errCnt = total;
            LogWrite(L"Export to Excel workbook: " + ExceptionText(e));
            msg(L"Export to Excel workbook failed.", 1);
            finish(L"Export to Excel workbook failed.", true);
            return;
        }
    }
    // Quits Excel on every way out of Execute, early returns and exceptions included. It is
    // declared after app and book and so destroyed before them, while app still exists.
    struct TQuit {
        std::unique_ptr<TSheetApp>& app;
        ~TQuit() {
            if (app) app->Quit();
        }
    } quit{app};
    // DDL needs no writer of rows. For data the check comes before any file is opened, so an
    // existing target stays untouched.
    if (!isDDL && !ExportRowsWriter()) {
        errCnt = total;
        msg(L"Export failed: no writer of rows is installed.", 1);
        finish(L"Export failed: no writer of rows is installed.", true);
        return;
    }
    const std::wstring begin = L"Begin scripting at " + NowText();
    logLine(begin);
    msg(begin + L". Please wait or close this tab to cancel execution.", 2);
    errCnt = skipCnt = 0;
    int64_t totalRows = 0;
    int tables = 0;
    bool cancelled = false, writeFailed = false;
    TOutFile out;
    std::wstring error;
    // Several tables in one XML or JSON file make one document: each table under its name,
    // never documents back to back.
    const bool docSet = !scriptMode && !workbook && fmt_.singleFile && total > 1 &&
                        (fmt_.outputFmt == efXML || fmt_.outputFmt == efJSON);
    const bool json = fmt_.outputFmt == efJSON;
    const bool unicodeCp = cp == 1200 || cp == 1201 || cp == 65001;
    int inDoc = 0;
    if (!fmt_.singleFile) {
        std::error_code ec;
        std::filesystem::create_directories(fileName, ec);
    }
    if (fmt_.singleFile && !workbook) {
        if (!out.Open(fileName, cp, error)) {
            errCnt = total;
            msg(error, 1);
            finish(error, true);
            return;
        }
        if (isSQL) {
            std::vector<std::wstring> names;
            for (auto& it : lst_) names.push_back(it.found ? it.qualified : it.name);
            // Must be the first text in the file. Objects that were not found are listed under the
            // name as given.
            out.W()->WriteWideStr(ScriptHeader(WrappedList(names, 11)));
        }
        // Opens the document that encloses all tables; the matching end is written after the loop,
        // just before Commit.
        if (docSet)
            out.W()->WriteWideStr(json ? std::wstring(L"{\"tables\":[\r\n")
                                       : std::wstring(L"<?xml version=\"1.0\" encoding=\"") +
                                             (cp == 1200 || cp == 1201 ? L"UTF-16" : L"UTF-8") + L"\"?><tables>\r\n");
    }
    auto objectPath = [&](const TItem& it) {
        return (std::filesystem::path(fileName) / (FilePart(it.name) + L"." + (workbook ? bookExt : ext))).wstring();
    };
    // Saves the workbook as a copy and closes it; false (said) when the program refused.
    auto saveBook = [&](const std::wstring& path) {
        if (!book) return true;
        bool ok = true;
        try {
            TSheetApp::SaveCopyAs(*book, path);
        } catch (const EAutoError& e) {
            ok = false;
            msg(L"Export to Excel workbook failed.\r\nError: " + ExceptionText(e), 1);
        }
        try {
            TSheetApp::CloseWorkbook(*book);
        } catch (const EAutoError& e) {
            LogWrite(L"Closing the export's workbook: " + ExceptionText(e));
        }
        book.reset();
        return ok;
    };
    for (int i = 0; i < total; ++i) {
        TItem& it = lst_[size_t(i)];
        if (cancel_) {
            cancelled = true;
            // Counts the current object too: with 5 objects and a cancel seen at index 3, 2 are
            // skipped.
            skipCnt = total - i;
            break;
        }
        // The object's own file in folder mode; its text goes there only when it is whole.
        if (!fmt_.singleFile && !workbook) {
            if (!out.Open(objectPath(it), cp, error)) {
                ++errCnt;
                writeFailed = true;
                msg(error, 1);
                logLine(error);
                continue;
            }
            if (isSQL) out.W()->WriteWideStr(ScriptHeader(it.found ? it.qualified : it.name));
        }
        if (ev_.progress) ev_.progress(i * 100 / total, L"Scripting " + it.name);
        TElapsed sw;
        bool ok = false;
        if (isDDL) {
            std::wstring part;
            if (it.info) {
                std::wstring err;
                std::wstring ddl = am_->GetObjectDDL(it.info->ad, &err, true, false, 0);
                if (!ddl.empty()) {
                    ok = true;
                    part += L"/* " + it.name + L" */\r\n\r\n" + ddl;
                    // Separates this object's script from the next. The batch delimiter wins if
                    // one is set; otherwise a semicolon is added unless the trimmed DDL already
                    // ends with one.
                    if (!pref_->batchDelim.empty())
                        part += L"\r\n" + pref_->batchDelim;
                    else if (!EndsText(TrimStr(ddl), L";"))
                        part += L";";
                } else {
                    // The failure goes into the script as a comment, so the output still shows
                    // which object is absent and why.
                    part += L"/*\r\n" + err + L"\r\n*/";
                }
            } else {
                part += L"/* Object " + it.name + L" not found */";
            }
            out.W()->WriteWideStr(part + L"\r\n");
            if (!ok) ++errCnt;
            const std::wstring line =
                L"Scripted out object " + it.name + L" (" + MsToDurStr(sw.Ms()) + L") ... " + (ok ? L"OK" : L"Failed");
            logLine(line);
            msg(line, ok ? 0 : 1);
        } else {
            if (isSQL) out.W()->WriteWideStr(L"/* Inserting " + it.name + L" data... */\r\n");
            int64_t rows = 0;
            std::unique_ptr<TTableData> t;
            if (it.found) t = FetchRows(it, i, rows, ok);
            // FetchRows leaves ok false on a cancel. If the cancel comes only after a complete
            // fetch, this object carries on and the check at the top of the loop stops before the
            // next. The break also passes over the object's Commit, so in folder mode its open
            // file is discarded when out is destroyed.
            if (cancel_ && !ok) {
                // The object under way is dropped whole; it and the rest count as skipped.
                cancelled = true;
                skipCnt = total - i;
                break;
            }
            if (ok && workbook) {
                // A new workbook per object, or for the first; each object its own sheet named
                // after it without its qualifier (a name the program refuses stays as it is).
                try {
                    if (!book) {
                        book = app->AddWorkbook();
                        sheets = 0;
                    }
                    // A new workbook already has a sheet, which the first object takes; later
                    // objects add their own.
                    PAutoObject sheet = sheets++ == 0 ? TSheetApp::Sheet(*book, 1) : TSheetApp::AddSheet(*book);
                    const std::wstring sheetName = LastNamePart(it.name);
                    if (IsValidSheetName(sheetName)) TSheetApp::NameSheet(*sheet, sheetName);
                    SaveToExcel(*t, *sheet, 0, &cancel_);
                    FormatExcelSheet(*sheet, t->RowsCnt(), t->ColsCnt());
                } catch (const EAutoError& e) {
                    ok = false;
                    // Stored in lastError so that the common failure branch below reports Excel
                    // errors and database errors in the same way.
                    am_->dbm->lastError = e.code == kSheetLimitsError
                                              ? L"Data to be saved exceeds Excel's limits."
                                              : L"Export to Excel workbook failed.\r\nError: " + ExceptionText(e);
                }
            }
            if (ok) {
                if (!workbook) {
                    TExportFormat rowFmt = fmt_;
                    // Rows bound for the pane or a command go out as CSV, whatever file format was
                    // chosen, unless a data script was asked for.
                    if (isTmp && !isSQL) rowFmt.outputFmt = efCSV;
                    if (docSet) {
                        const std::wstring name = LastNamePart(it.name);
                        // The comma depends on inDoc, the tables written so far, and not on i. If
                        // the first of three tables fails, the second still starts without a comma
                        // and the third gets one, so the JSON stays valid.
                        out.W()->WriteWideStr(json ? std::wstring(inDoc ? L",\r\n" : L"") + L"{\"name\":" +
                                                         (unicodeCp ? JsonQuote(name) : JsonQuoteAscii(name)) +
                                                         L",\"result\":"
                                                   : L"<table><name>" + XmlTextEscape(name, !unicodeCp) + L"</name>");
                    }
                    ExportRowsWriter()(*out.W(), *t, rowFmt, isSQL, docSet);
                    if (docSet) {
                        out.W()->WriteWideStr(json ? L"}" : L"</table>\r\n");
                        ++inDoc;
                    }
                }
                // Reached only by tables done whole, so the totals in the summary leave out rows
                // read from failed or cancelled ones.
                totalRows += rows;
                ++tables;
                logLine(L"Scripted out " + CountNoun(rows, L"row") + L" from table " + it.name + L" (" +
                        MsToDurStr(sw.Ms()) + L") ");
                if (isSQL) out.W()->WriteWideStr(L"\r\n/* Inserted " + CountNoun(rows, L"row") + L" */\r\n");
            } else {
                ++errCnt;
                const std::wstring why = it.found ? am_->dbm->lastError : L"Object " + it.name + L" not found";
                logLine(L"Scripted out from table " + it.name + L" failed");
                if (!why.empty()) logLine(why);
                msg(why.empty() ? L"Scripting " + it.name + L" failed" : why, 1);
                if (isSQL) out.W()->WriteWideStr(L"\r\n/* Inserting " + it.name + L" data failed. */\r\n");
            }
        }
        if (!fmt_.singleFile && !workbook) {
            // A data file of a failed table is not left behind; scripts keep their comments.
            if (ok || isDDL || isSQL) {
                if (!out.Commit(error)) {
                    writeFailed = true;
                    msg(error, 1);
                    logLine(error);
                }
            } else {
                out.Abandon();
            }
        } else if (workbook && !fmt_.singleFile && book) {
            if (!saveBook(objectPath(it))) writeFailed = true;
        }
    }
    std::wstring summary;
    if (isDDL) {
        // Failed and skipped objects are taken off the total: 10 objects with 1 failed and 2
        // skipped give 7 scripted.
        summary = L"Successfully scripted " + CountNoun(total - errCnt - skipCnt, L"object");
        if (errCnt) summary += L";\r\n" + CountNoun(errCnt, L"object") + L" not exported";
        if (skipCnt) summary += L";\r\n" + CountNoun(skipCnt, L"object") + L" skipped";
        summary += L".";
    } else {
        std::wstring body = CountNoun(totalRows, L"row") + L" in " + CountNoun(tables, L"table");
        if (skipCnt) body += L"; " + CountNoun(skipCnt, L"object") + L" skipped";
        if (errCnt) {
            body += L";\r\n" + CountNoun(errCnt, L"table") + L" failed";
            if (withLog) body += L", see \"" + LogPath(fileName) + L"\" log file for details";
        }
        body += L".";
        // The closing comment has to be written before the Commit below, which takes the writer
        // away.
        if (isSQL && fmt_.singleFile && out.W())
            out.W()->WriteWideStr(L"/* Successfully inserted " + body + L" */\r\n");
        summary = (cancelled ? L"Operation cancelled.\r\nScripted " : L"Successfully scripted ") + body;
    }
    if (fmt_.singleFile && !workbook) {
        // A cancelled export keeps the objects done whole; the one under way left nothing.
        if (docSet && out.W()) out.W()->WriteWideStr(json ? L"\r\n]}\r\n" : L"</tables>\r\n");
        if (!out.Commit(error)) {
            writeFailed = true;
            msg(error, 1);
            logLine(error);
        }
    } else if (workbook && fmt_.singleFile && book) {
        if (!saveBook(fileName)) writeFailed = true;
    }
    // Added after the summary text is built, so the counts in it speak of objects only. From here
    // on errCnt just decides whether the result is shown as a warning.
    if (writeFailed) ++errCnt;
    // After a cancel the summary is not sent as a message; it reaches the caller through finish
    // alone.
    if (!cancelled) {
        msg(CompactedBlanks(summary), errCnt ? 1 : 2);
        const std::wstring end = L"End scripting at " + NowText() + L".";
        msg(end, 2);
        logLine(end);
    } else {
        logLine(L"");
    }
    if (withLog && !ReplaceFileText(LogPath(fileName), log))
        msg(L"Cannot write the log file " + LogPath(fileName) + L".", 1);
    finish(summary, errCnt > 0 || cancelled);
}

// The hook starts as null and is set by assigning through the returned reference. The worker reads
// it without a lock, so it should be installed before an export starts.
TExportRowsWriter& ExportRowsWriter() {
    static TExportRowsWriter w = nullptr;
    return w;
}

// Empty until a dialog is installed; RunExport then says that none is available and starts
// nothing.
TExportDialog& ExportDialog() {
    static TExportDialog d;
    return d;
}

// Optional. When set, it takes over single-file XML and JSON exports from the worker; when empty,
// Execute writes them itself.
TXmlExportEntry& XmlExportEntry() {
    static TXmlExportEntry e;
    return e;
}

namespace {
// The dialog, then the worker; chosen tells whether the dialog chose objects (its settings in fmt).
std::unique_ptr<TAssistExportThread> RunExport(TAssistManager& am, int cmd, const std::wstring& tblName,
                                               TObjType defObjs, bool hasCommand, TExportFormat& fmt,
                                               TExportEvents events, bool& chosen) {
    auto tell = [&](const std::wstring& t) {
        if (events.message)
            events.message(t, 1);
        else
            Trace(t);
    };
    if (!ExportDialog()) {
        tell(L"The export dialog is not available.");
        return nullptr;
    }
    std::vector<std::wstring> objects;
    std::wstring path;
    // The starting value for the dialog: the connected database's type, or the preferred one
    // without a connection.
    fmt.dstDBType = am.dbm ? am.dbm->dbType : am.pref->dbType;
    if (!ExportDialog()(am, cmd, tblName, defObjs, objects, path, fmt) || objects.empty()) return nullptr;
    // Set before the steps that can still fail, so the caller keeps the user's settings even if no
    // worker starts.
    chosen = true;
    if (fmt.singleFile && (fmt.outputFmt == efXML || fmt.outputFmt == efJSON) && XmlExportEntry()) {
        XmlExportEntry()(am, objects, path, fmt);
        return nullptr;
    }
    if (!fmt.singleFile) {
        std::error_code ec;
        std::filesystem::create_directories(path, ec);
        // An existing folder is no error for create_directories; the second test makes sure the
        // path really is a folder.
        if (ec || !std::filesystem::is_directory(path, ec)) {
            tell(L"Failed to create directory " + path + L".");
            return nullptr;
        }
    }
    auto t =
        std::make_unique<TAssistExportThread>(am, cmd, std::move(objects), path, hasCommand, fmt, std::move(events));
    t->Start();
    return t;
}
} // namespace

// Takes the format by value, so what the user changes in the dialog is not passed back to the
// caller.
std::unique_ptr<TAssistExportThread> ExportScript(TAssistManager& am, int cmd, const std::wstring& tblName,
                                                  TObjType defObjs, bool hasCommand, TExportFormat fmt,
                                                  TExportEvents events) {
    bool chosen = false;
    return RunExport(am, cmd, tblName, defObjs, hasCommand, fmt, std::move(events), chosen);
}

// Here the settings travel as text, read before the dialog and written back after it. Unreadable
// parts are logged and do not stop the export; if the dialog is dismissed, exportFmt stays as it
// was.
std::unique_ptr<TAssistExportThread> ExportScript(TAssistManager& am, int cmd, const std::wstring& tblName,
                                                  TObjType defObjs, bool hasCommand, std::wstring& exportFmt,
                                                  TExportEvents events) {
    std::vector<std::wstring> problems;
    TExportFormat fmt = ExportFormatFromText(exportFmt, am.dbm ? am.dbm->dbType : am.pref->dbType, &problems);
    for (const auto& p : problems) LogWrite(L"Export settings (exportFmt), " + p);
    bool chosen = false;
    auto t = RunExport(am, cmd, tblName, defObjs, hasCommand, fmt, std::move(events), chosen);
    if (chosen) exportFmt = ExportFormatToText(fmt); // what the dialog left, also when nothing could start
    return t;
}

} // namespace qv
