#include "assist/cache/AssistExport.h"

#include "db/DbHelpers.h"
#include "db/sql/dbUtils.h"
#include "foundation/Errors.h"
#include "foundation/Global.h"
#include "foundation/LogUnit.h"
#include "foundation/MyFileIO.h"
#include "foundation/MySysUtils.h"
#include "foundation/MySysUtilsEx.h"
#include "foundation/SysSeams.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace qv {

namespace {

const wchar_t* const kExt[6] = {L"csv", L"txt", L"tbl", L"xls", L"xml", L"json"};

std::wstring NowText() { return SysSeams().dateTimeText(SysSeams().nowLocal()); }

bool IsNumeric(TRawStorage s) {
    switch (s) {
        case rsINT8:
        case rsUINT8:
        case rsINT16:
        case rsUINT16:
        case rsINT32:
        case rsUINT32:
        case rsINT64:
        case rsUINT64:
        case rsFLOAT:
        case rsDOUBLE:
        case rsDECIMALSTR:
            return true;
        default:
            return false;
    }
}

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
    namespace fs = std::filesystem;
    const fs::path target(path);
    fs::path tmp = target;
    tmp += L".qvtmp";
    // UTF-8 with its byte-order mark, so that every reader takes the names as they are.
    std::string bytes = text.empty() ? std::string() : "\xEF\xBB\xBF" + EncodeUtf8(text);
    std::FILE* f = OpenFileW(tmp.wstring(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    std::error_code ec;
    if (ok) fs::rename(tmp, target, ec);
    if (!ok || ec) {
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}

TAssistExportThread::TAssistExportThread(TAssistManager& am, int cmd, std::vector<std::wstring> objList,
                                         std::wstring outFileName, bool hasCommand, TExportFormat expFmt,
                                         TExportEvents events)
    : pref_(am.pref), cmd_(cmd), fmt_(std::move(expFmt)), ev_(std::move(events)) {
    am_ = am.Clone(true);
    isDDL = cmd == kCmdScriptDdl;
    isSQL = cmd == kCmdScriptData;
    fileName = std::move(outFileName);
    isTmp = (fmt_.outToPane || hasCommand) && fileName.empty() && fmt_.singleFile;
    if (isTmp) {
        std::error_code ec;
        auto dir = std::filesystem::temp_directory_path(ec);
        for (int i = 0; i < 1000 && fileName.empty(); ++i) {
            auto p = dir / (L"qv" + std::to_wstring(SysSeams().tickCount()) + L"_" + std::to_wstring(i) + L".tmp");
            if (!std::filesystem::exists(p, ec)) fileName = p.wstring();
        }
        if (!fileName.empty()) ReplaceFileText(fileName, L"");
    }
    for (auto& n : objList) {
        TItem it;
        it.name = n;
        lst_.push_back(std::move(it));
    }
}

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
        GuardBoundary([] { return std::wstring(L"TAssistExportThread.finished"); },
                      [&] {
                          s = L"Export failed: " + failure;
                          ++errCnt;
                          if (ev_.finished) ev_.finished(s, true, L"");
                      });
    });
}

void TAssistExportThread::Wait() {
    if (thread_.joinable()) thread_.join();
}

void TAssistExportThread::Prepare() {
    std::vector<std::wstring> names;
    for (auto& it : lst_) {
        names.push_back(it.name);
        TAssistData ad;
        if (!am_->dbm || !am_->InitAssistData(ad)) continue;
        it.found = am_->FindObject(it.name, ad, 0, 2);
        if (!it.found) continue;
        it.qualified = ad.GetObjName();
        if (isDDL) {
            it.info = std::make_unique<TDBObjInfo>();
            it.info->Fill(ad, ad.dbType, ad.trm);
        } else {
            it.rows = am_->GetRecCount(ad, 0);
        }
    }
    objl.clear();
    for (size_t i = 0; i < names.size(); ++i) objl += (i ? L", " : L"") + names[i];
}

bool TAssistExportThread::ExportRows(TItem& it, int index, std::wstring& out, int64_t& rows) {
    rows = 0;
    TDBManager& db = *am_->dbm;
    TDbLock lock(db);
    db.lastError.clear();
    if (!db.Execute(L"SELECT * FROM " + it.qualified, true, false)) return false;
    auto t = OpenResultTable(db);
    if (!t) {
        db.StmtClose(false);
        return false;
    }
    const int cols = t->ColsCnt();
    std::wstring head;
    if (isSQL) {
        head = L"INSERT INTO " + it.qualified + L" (";
        for (int c = 0; c < cols; ++c)
            head += (c ? L", " : L"") + DelimName(t->cols[size_t(c)].colName, fmt_.dstDBType);
        head += L") VALUES (";
    } else if (fmt_.outputFmt == efCSV || fmt_.outputFmt == efTXT) {
        for (int c = 0; c < cols; ++c) out += (c ? fmt_.delimiter : L"") + t->cols[size_t(c)].colName;
        out += L"\r\n";
    }
    const int total = int(lst_.size());
    bool ok = true;
    for (;;) {
        if (cancel_) {
            db.StmtCancel();
            break;
        }
        int n = t->Fetch();
        if (n <= 0) {
            ok = !t->fetchFailed;
            break;
        }
        for (int r = t->RowsCnt() - n; r < t->RowsCnt(); ++r) {
            std::wstring line = isSQL ? head : L"";
            for (int c = 0; c < cols; ++c) {
                if (c) line += isSQL ? L", " : fmt_.delimiter;
                if (t->CellIsNull(c, r)) {
                    if (isSQL) line += L"NULL";
                    continue;
                }
                const std::wstring v = t->GetCell(c, r);
                if (isSQL)
                    line += IsNumeric(t->cols[size_t(c)].rawStorage) ? v : QuotedSqlStr(v, fmt_.dstDBType);
                else if (fmt_.outputFmt == efCSV && v.find_first_of(L",\"\r\n") != std::wstring::npos) {
                    std::wstring q = v;
                    ReplaceAllStr(q, L"\"", L"\"\"");
                    line += L"\"" + q + L"\"";
                } else
                    line += v;
            }
            out += line + (isSQL ? L");\r\n" : L"\r\n");
        }
        rows += n;
        if (it.rows > 0 && ev_.progress) {
            int pct = int(std::lround((index + double(rows) / double(it.rows)) * 100.0 / total));
            ev_.progress(pct, L"Saving " + it.name + L" (" + std::to_wstring(rows * 100 / it.rows) + L"%)");
        }
        if (onRows) onRows(index, rows);
    }
    db.StmtClose(false);
    return ok && !cancel_;
}

void TAssistExportThread::Execute() {
    if (lst_.empty() || fileName.empty()) return;
    const int total = int(lst_.size());
    std::wstring log;
    const bool withLog = fmt_.saveLog && !isTmp;
    auto logLine = [&](const std::wstring& t) {
        if (withLog) log += t + L"\r\n";
    };
    auto msg = [&](const std::wstring& t, int kind) {
        if (ev_.message) ev_.message(t, kind);
    };
    const bool scriptMode = isDDL || isSQL;
    const std::wstring ext = scriptMode ? L"sql" : kExt[fmt_.outputFmt];
    auto finish = [&](const std::wstring& summary, bool warn) {
        s = summary;
        std::wstring tmpText;
        if (isTmp) LoadFileText(fileName, tmpText);
        if (ev_.finished) ev_.finished(s, warn, tmpText);
    };
    if (!scriptMode && !isTmp && (fmt_.outputFmt == efXLS || fmt_.outputFmt == efXML || fmt_.outputFmt == efJSON)) {
        // The spreadsheet and the XML export window are programs of their own, not part of this build.
        errCnt = total;
        msg(fmt_.outputFmt == efXLS ? L"Export to Excel workbook failed."
                                    : L"The XML and JSON export is not available.",
            1);
        finish(fmt_.outputFmt == efXLS ? L"Export to Excel workbook failed."
                                       : L"The XML and JSON export is not available.",
               true);
        return;
    }
    const std::wstring begin = L"Begin scripting at " + NowText();
    logLine(begin);
    msg(begin + L". Please wait or close this tab to cancel execution.", 2);
    errCnt = skipCnt = 0;
    int64_t totalRows = 0;
    int tables = 0;
    bool cancelled = false;
    std::wstring single; // the one output file's text
    bool writeFailed = false;
    if (!fmt_.singleFile) {
        std::error_code ec;
        std::filesystem::create_directories(fileName, ec);
    }
    if (isSQL && fmt_.singleFile) {
        std::vector<std::wstring> names;
        for (auto& it : lst_) names.push_back(it.found ? it.qualified : it.name);
        single += L"/" + FillStr(L'*', 60) + L"\r\n * Generated by Quorvane " + GetShortVer() + L"\r\n * Time:   " +
                  NowText() + L"\r\n * Source: " + WrappedList(names, 11) + L"\r\n " + FillStr(L'*', 60) + L"/\r\n";
    }
    for (int i = 0; i < total; ++i) {
        TItem& it = lst_[size_t(i)];
        if (cancel_) {
            cancelled = true;
            skipCnt = total - i;
            break;
        }
        std::wstring part;
        if (!fmt_.singleFile && isSQL)
            part += L"/" + FillStr(L'*', 60) + L"\r\n * Generated by Quorvane " + GetShortVer() + L"\r\n * Time:   " +
                    NowText() + L"\r\n * Source: " + (it.found ? it.qualified : it.name) + L"\r\n " +
                    FillStr(L'*', 60) + L"/\r\n";
        if (ev_.progress) ev_.progress(i * 100 / total, L"Scripting " + it.name);
        TElapsed sw;
        bool ok = false;
        if (isDDL) {
            if (it.info) {
                std::wstring err;
                std::wstring ddl = am_->GetObjectDDL(it.info->ad, &err, true, false, 0);
                if (!ddl.empty()) {
                    ok = true;
                    part += L"/* " + it.name + L" */\r\n\r\n" + ddl;
                    if (!pref_->batchDelim.empty())
                        part += L"\r\n" + pref_->batchDelim;
                    else if (!EndsText(TrimStr(ddl), L";"))
                        part += L";";
                } else {
                    part += L"/*\r\n" + err + L"\r\n*/";
                }
            } else {
                part += L"/* Object " + it.name + L" not found */";
            }
            part += L"\r\n";
            if (!ok) ++errCnt;
            const std::wstring line =
                L"Scripted out object " + it.name + L" (" + MsToDurStr(sw.Ms()) + L") ... " + (ok ? L"OK" : L"Failed");
            logLine(line);
            msg(line, ok ? 0 : 1);
        } else {
            if (isSQL) part += L"/* Inserting " + it.name + L" data... */\r\n";
            int64_t rows = 0;
            std::wstring data;
            ok = it.found && ExportRows(it, i, data, rows);
            if (cancel_ && !ok) {
                // The object under way is dropped whole; it and the rest count as skipped.
                cancelled = true;
                skipCnt = total - i;
                break;
            }
            part += data;
            if (ok) {
                totalRows += rows;
                ++tables;
                logLine(L"Scripted out " + CountNoun(rows, L"row") + L" from table " + it.name + L" (" +
                        MsToDurStr(sw.Ms()) + L") ");
                if (isSQL) part += L"\r\n/* Inserted " + CountNoun(rows, L"row") + L" */\r\n";
            } else {
                ++errCnt;
                const std::wstring why = it.found ? am_->dbm->lastError : L"Object " + it.name + L" not found";
                logLine(L"Scripted out from table " + it.name + L" failed");
                if (!why.empty()) logLine(why);
                msg(why.empty() ? L"Scripting " + it.name + L" failed" : why, 1);
                if (isSQL) part += L"\r\n/* Inserting " + it.name + L" data failed. */\r\n";
            }
        }
        if (fmt_.singleFile) {
            single += part;
        } else if (ok || scriptMode) {
            const std::wstring path = (std::filesystem::path(fileName) / (FilePart(it.name) + L"." + ext)).wstring();
            if (!ReplaceFileText(path, part)) {
                writeFailed = true;
                msg(L"Cannot write the file " + path + L".", 1);
            }
        }
    }
    std::wstring summary;
    if (isDDL) {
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
        if (isSQL && fmt_.singleFile) single += L"/* Successfully inserted " + body + L" */\r\n";
        summary = (cancelled ? L"Operation cancelled.\r\nScripted " : L"Successfully scripted ") + body;
    }
    if (fmt_.singleFile && !ReplaceFileText(fileName, single)) {
        writeFailed = true;
        msg(L"Cannot write the file " + fileName + L".", 1);
    }
    if (writeFailed) ++errCnt;
    if (!cancelled) {
        msg(CompactedBlanks(summary), errCnt ? 1 : 2);
        const std::wstring end = L"End scripting at " + NowText() + L".";
        msg(end, 2);
        logLine(end);
    } else {
        logLine(L"");
    }
    if (withLog) {
        ReplaceFileText(LogPath(fileName), log);
    }
    if (ev_.progress) ev_.progress(100, L"");
    finish(summary, errCnt > 0 || cancelled);
}

TExportDialog& ExportDialog() {
    static TExportDialog d;
    return d;
}

namespace {
const wchar_t* const kFileFormats[] = {L"CSV", L"TXT", L"TBL", L"XLS", L"XML", L"JSON"};
} // namespace

std::wstring SaveExportFormat(const TExportFormat& f) {
    std::wstring d;
    for (wchar_t c : f.delimiter)
        d += c == L'\t' ? std::wstring(L"\\t") : c == L'\\' ? std::wstring(L"\\\\") : std::wstring(1, c);
    return std::wstring(L"OutputFmt=") + kFileFormats[f.outputFmt <= efJSON ? f.outputFmt : 0] + L"\r\n" +
           L"SingleFile=" + (f.singleFile ? L"1" : L"0") + L"\r\nOutToPane=" + (f.outToPane ? L"1" : L"0") +
           L"\r\nSaveLog=" + (f.saveLog ? L"1" : L"0") + L"\r\nDelimiter=" + d + L"\r\n";
}

TExportFormat LoadExportFormat(const std::wstring& text, TDbType dbType) {
    TExportFormat f;
    f.dstDBType = dbType;
    size_t from = 0;
    while (from < text.size()) {
        size_t end = text.find_first_of(L"\r\n", from);
        if (end == std::wstring::npos) end = text.size();
        const std::wstring line = text.substr(from, end - from);
        from = end + 1;
        const size_t eq = line.find(L'=');
        if (eq == std::wstring::npos) continue;
        const std::wstring key = TrimStr(line.substr(0, eq)), v = line.substr(eq + 1);
        auto flag = [&](bool& b) {
            if (v == L"0" || v == L"1") b = v == L"1";
        };
        if (EqualText(key, L"OutputFmt")) {
            for (int i = 0; i <= efJSON; ++i)
                if (EqualText(TrimStr(v), kFileFormats[i])) f.outputFmt = TExportFileFormat(i);
        } else if (EqualText(key, L"SingleFile")) {
            flag(f.singleFile);
        } else if (EqualText(key, L"OutToPane")) {
            flag(f.outToPane);
        } else if (EqualText(key, L"SaveLog")) {
            flag(f.saveLog);
        } else if (EqualText(key, L"Delimiter")) {
            std::wstring d;
            for (size_t i = 0; i < v.size(); ++i) {
                if (v[i] == L'\\' && i + 1 < v.size()) {
                    d += v[i + 1] == L't' ? L'\t' : v[i + 1];
                    ++i;
                } else {
                    d += v[i];
                }
            }
            if (!d.empty()) f.delimiter = d;
        }
    }
    return f;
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
    fmt.dstDBType = am.dbm ? am.dbm->dbType : am.pref->dbType;
    if (!ExportDialog()(cmd, tblName, defObjs, objects, path, fmt) || objects.empty()) return nullptr;
    chosen = true;
    if (cmd == kCmdExportData && (fmt.outputFmt == efXML || fmt.outputFmt == efJSON)) {
        tell(L"The XML and JSON export is not available.");
        return nullptr;
    }
    if (!fmt.singleFile) {
        std::error_code ec;
        std::filesystem::create_directories(path, ec);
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

std::unique_ptr<TAssistExportThread> ExportScript(TAssistManager& am, int cmd, const std::wstring& tblName,
                                                  TObjType defObjs, bool hasCommand, TExportFormat fmt,
                                                  TExportEvents events) {
    bool chosen = false;
    return RunExport(am, cmd, tblName, defObjs, hasCommand, fmt, std::move(events), chosen);
}

std::unique_ptr<TAssistExportThread> ExportScript(TAssistManager& am, int cmd, const std::wstring& tblName,
                                                  TObjType defObjs, bool hasCommand, std::wstring& exportFmt,
                                                  TExportEvents events) {
    TExportFormat fmt = LoadExportFormat(exportFmt, am.dbm ? am.dbm->dbType : am.pref->dbType);
    bool chosen = false;
    auto t = RunExport(am, cmd, tblName, defObjs, hasCommand, fmt, std::move(events), chosen);
    if (chosen) exportFmt = SaveExportFormat(fmt); // what the dialog left, also when nothing could start
    return t;
}

} // namespace qv
