/*
 * Walks a queue of scan objects on a worker thread and reports each one to a sink, ending with a
 * report of how many were not reached. A derived class supplies the work for one object; whatever
 * it raises becomes that object's error and the queue goes on. Objects are first filled from a
 * connection's catalogue, and their names then give the quoted SQL name, the path in the results
 * tree and the lookup for the editor. Objects in another PostgreSQL database run on private
 * connections, kept for the length of one run.
 */
#include "aids/search/SearchScan.h"

#include "assist/cache/AssistUnit.h"
#include "db/DbUnit.h"
#include "db/sql/dbUtils.h"
#include "foundation/Errors.h"
#include "foundation/TextCodec.h"
#include "foundation/TextRules.h"

namespace qv {

// Compile answers with the reason for a refusal, empty on success. err may be null and is left
// alone on success.
bool TRegExpr::SetPattern(const std::wstring& pattern, std::wstring* err) {
    const std::wstring why = FRe.Compile(pattern);
    if (why.empty()) return true;
    if (err) *err = why;
    return false;
}

int TRegExpr::Execute(const std::wstring& text) {
    // Each call drops the matches of the one before, so GetMatch has to be used before the next
    // Execute.
    FMatches.clear();
    FRe.ForEach(text, [&](std::size_t pos, std::size_t len) {
        FMatches.emplace_back(int(pos), int(len));
        return true;
    });
    return int(FMatches.size());
}

// Kinds without schemas may carry the placeholder "noSchema", which counts the same as an empty
// schema.
static bool HasSchema(const std::wstring& schema) { return !schema.empty() && !EqualIdentText(schema, L"noSchema"); }

std::wstring TScanObject::objName() const {
    if (name.empty()) return {};
    std::wstring s =
        HasSchema(schema) ? DelimName(schema, dbType) + L"." + DelimName(name, dbType) : DelimName(name, dbType);
    if ((dbType == dbSqlServer || dbType == dbSybASE || dbType == dbSybASA) && !database.empty())
        s = DelimName(database, dbType) + L"." + s;
    return s;
}

// The database level is left out when there is none, giving 3 entries in place of 4; ResultImages
// tells the two apart by that size. The schema level is always there, with the text "Schema"
// standing in for a missing one.
std::vector<std::wstring> TScanObject::ResultPath() const {
    std::vector<std::wstring> p{connCaption};
    if (!database.empty() && !EqualIdentText(database, L"noDB")) p.push_back(database);
    p.push_back(HasSchema(schema) ? schema : L"Schema");
    p.push_back(name);
    return p;
}

// Both checks come before the first write, so a false answer leaves obj as it was. In pobj, 1 is
// the database, 2 the schema and 3 the object.
bool ResolveScanObject(TScanObject& obj, TAssistManager& am, const std::wstring& dottedName, TObjSet types) {
    TAssistData ad;
    if (!am.dbm || !am.InitAssistData(ad)) return false;
    if (!am.FindObject(dottedName, ad, types, 2) || !ad.pobj[3]) return false;
    obj.am = &am;
    obj.dbType = am.dbm->dbType;
    obj.database = ad.pobj[1] ? ad.pobj[1]->name() : std::wstring();
    obj.schema = ad.pobj[2] ? ad.pobj[2]->name() : std::wstring();
    obj.name = ad.pobj[3]->name();
    obj.type = ad.pobj[3]->OType();
    // A caption the caller has already set is kept.
    if (obj.connCaption.empty()) obj.connCaption = am.dbm->dbConn.srvName;
    return true;
}

bool OpenScanObjectInEditor(const TScanObject& obj) {
    TAssistManager* am = obj.am;
    TAssistData ad;
    if (!am || !am->dbm || obj.name.empty() || !am->InitAssistData(ad)) return false;
    const std::wstring dotted = obj.schema.empty() ? obj.name : obj.schema + L"." + obj.name;
    // The object is looked up again by name, limited to its own type, because only names were kept
    // from the scan and it may be gone by now.
    if (!am->FindObject(dotted, ad, ObjBit(obj.type), 2) || !ad.pobj[3]) return false;
    am->EditDBObject(nullptr, ad);
    return true;
}

// The sink and the stop flag are only referred to and must outlive the worker. With a null flag
// the run cannot be stopped early.
TBaseScanThread::TBaseScanThread(IScanSink& sink, std::wstring searchTxt, bool isRegExpr,
                                 const std::atomic<bool>* pBreak)
    : FSink(sink), FSearchTxt(std::move(searchTxt)), FIsRegExpr(isRegExpr), FpBreak(pBreak) {}

TBaseScanThread::~TBaseScanThread() { Wait(); }

void TBaseScanThread::Start() {
    FThread = std::thread([this] {
        // Run answers every failure to the sink; what escapes that (the sink's own) ends here.
        GuardBoundary([] { return std::wstring(L"TBaseScanThread.Run"); }, [this] { Run(); });
        // Set here as well, since Run does not reach its own assignment when the sink raises in
        // the end report.
        FFinished = true;
    });
}

void TBaseScanThread::Wait() {
    // The test allows a call before Start and repeated calls.
    if (FThread.joinable()) FThread.join();
}

// Never returns an empty text: Run reads an empty obj.error as success, so a failure without a
// message still needs words.
static std::wstring ErrorText(const std::exception& e) {
    std::wstring s = ExceptionText(e);
    return s.empty() ? std::wstring(L"Unknown error.") : s;
}

void TBaseScanThread::Run() {
    // Declared outside the try so that the end report can still tell how far the queue got after
    // an exception.
    size_t i = 0;
    try {
        if (FIsRegExpr) {
            FRegExpr = std::make_unique<TRegExpr>();
            std::wstring err;
            if (!FRegExpr->SetPattern(FSearchTxt, &err)) {
                FRegExpr.reset();
                FSink.ScanError(L"Regular expression error: " + err);
                // With a refused pattern no object is tried, so all of them are reported as not
                // reached.
                FSink.ScanProgress(nullptr, int(FObjs.size()));
                FFinished = true;
                return;
            }
        }
        try {
            Prepare();
        } catch (const std::exception& e) {
            FSink.ScanError(ErrorText(e));
        }
        for (; i < FObjs.size() && !Stopped(); ++i) {
            TScanObject& obj = *FObjs[i];
            int res = 0;
            obj.analyzed = false;
            try {
                res = ProcessObject(obj);
                // ProcessObject may also fail by setting obj.error without raising. An object cut
                // short by a stop is not analysed but gets no error.
                obj.analyzed = !Stopped() && obj.error.empty();
            } catch (const std::exception& e) {
                obj.error = ErrorText(e);
                res = 0;
            } catch (...) {
                obj.error = L"Unknown error.";
                res = 0;
            }
            if (!obj.analyzed && obj.error.empty() && !Stopped()) obj.error = L"Not analysed.";
            FSink.ScanProgress(&obj, res);
            // A lost connection ends the queue: the rest would only fail the same way.
            if (obj.am && obj.am->dbm && !obj.am->dbm->connected) {
                // This object has been reported, and break skips the loop's own increment. With 5
                // objects and the connection lost at index 1, i becomes 2 and the end report says
                // 3.
                ++i;
                break;
            }
        }
    } catch (const std::exception& e) {
        FSink.ScanError(ErrorText(e));
    } catch (...) {
        FSink.ScanError(L"Unknown error.");
    }
    // The private connections are closed before the end report, so none is open when the sink
    // hears of the end.
    FConns.Clear();
    FSink.ScanProgress(nullptr, int(FObjs.size() - (i > FObjs.size() ? FObjs.size() : i)));
    FFinished = true;
}

TPrivateConns::~TPrivateConns() = default;

// obj.am and its dbm must be set. The reference stays valid until Clear, which Run calls at the
// end of the queue.
TDBManager& TPrivateConns::For(TScanObject& obj) {
    TDBManager& own = *obj.am->dbm;
    if (!own.isPG() || obj.database.empty() || EqualIdentText(obj.database, own.dbConn.dbName)) return own;
    // The caption is part of the key because two servers can have databases of the same name.
    const std::wstring key = obj.connCaption + L"\t" + obj.database;
    auto it = FConns.find(key);
    if (it == FConns.end()) {
        std::unique_ptr<TDBManager> c = CreateDBManager(own.dbType, own.dcType);
        if (!c) throw std::runtime_error("No client for the connection's kind.");
        TDbConnInfo ci = own.dbConn; // a copy: the saved connection stays as it is
        ci.dbName = obj.database;
        ci.connStr.clear();
        TNoLog quiet(*c);
        // On failure c is destroyed and nothing is stored, so the next object of that database
        // tries again. Raised from within ProcessObject, the text becomes the object's error.
        if (!c->Connect(ci))
            throw std::runtime_error(
                EncodeUtf8(L"Cannot connect to the database " + obj.database + L": " + c->lastError));
        it = FConns.emplace(key, std::move(c)).first;
    }
    return *it->second;
}

} // namespace qv
