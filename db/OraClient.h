// The Oracle Call Interface bound at run time: the external type codes and the define and bind
// records, the client with its 36 checked entry points, and the environment, server, session
// and statement handles. The entry points are declared here from Oracle's published C
// signatures; every text crosses the interface as UTF-16 (the environment is created so).
#pragma once
#include "db/DbClient.h"
#include "db/DbKinds.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qv {

// Oracle's handle types are opaque: they travel as void*.
using OciHandle = void*;

// Handle, descriptor, attribute and mode numbers used here (Oracle's documented values).
enum : uint32_t {
    ociHtEnv = 1,
    ociHtError = 2,
    ociHtSvcCtx = 3,
    ociHtStmt = 4,
    ociHtBind = 5,
    ociHtDefine = 6,
    ociHtServer = 8,
    ociHtSession = 9,
    ociDtParam = 53,
    ociAttrDataSize = 1,
    ociAttrDataType = 2,
    ociAttrDispSize = 3,
    ociAttrName = 4,
    ociAttrPrecision = 5,
    ociAttrScale = 6,
    ociAttrIsNull = 7,
    ociAttrServer = 6,
    ociAttrSession = 7,
    ociAttrRowCount = 9,
    ociAttrFsPrecision = 16,
    ociAttrLfPrecision = 17,
    ociAttrParamCount = 18,
    ociAttrUserName = 22,
    ociAttrPassword = 23,
    ociAttrStmtType = 24,
    ociAttrCharsetId = 31,
    ociAttrCharsetForm = 32,
    ociAttrParseErrorOffset = 129,
    ociDescribeOnly = 0x10,
    ociParseOnly = 0x100,
    ociDynamicFetch = 2,
    ociSysDba = 2,
    ociSysOper = 4,
    ociCredRdbms = 1,
    ociFetchNext = 2,
    ociNtvSyntax = 1,
    ociThreadedObject = 3,
    ociUtf16Id = 1000,
};
enum : int {
    ociSuccess = 0,
    ociSuccessWithInfo = 1,
    ociNeedData = 99,
    ociNoData = 100,
    ociError = -1,
    ociInvalidHandle = -2
};
// Statement types of the statement-type attribute.
enum : uint16_t {
    ociStmtSelect = 1,
    ociStmtUpdate = 2,
    ociStmtDelete = 3,
    ociStmtInsert = 4,
    ociStmtBegin = 8,
    ociStmtDeclare = 9
};
// National-character text: bound as type 1, defined as type 5, form national, UTF-16.
constexpr uint16_t ociNationalText = 131;

std::wstring OciTypeName(int code);
int OciDefineType(int code);
int OciDescriptorType(int code);

struct TOciDefArr {
    uint32_t pvskip = 0, indskip = 0, rlskip = 0, rcskip = 0;
};

struct TOciDefRec {
    OciHandle hDef = nullptr;
    uint32_t pos = 0;
    void* valuep = nullptr;
    int32_t value_sz = 0;
    uint16_t dty = 0;
    void* indp = nullptr;
    void* rlenp = nullptr;
    TOciDefArr* pArr = nullptr;
    bool dynFetch = false;
    uint16_t charset = 0;
};

struct TOciBindRec {
    OciHandle hBind = nullptr;
    const char16_t* placeh = nullptr;
    int32_t placeh_len = 0; // characters
    void* valuep = nullptr;
    int32_t value_sz = 0;
    uint16_t dty = 0;
    void* indp = nullptr;
    void* alenp = nullptr;
    uint16_t charset = 0;
};

class TOciClient : public TDbClient {
public:
    using sword = int32_t;
    using ub1 = uint8_t;
    using ub2 = uint16_t;
    using ub4 = uint32_t;
    using sb1 = int8_t;
    using sb2 = int16_t;
    using sb4 = int32_t;
    using text = uint8_t; // OraText: bytes (UTF-16 code units here)
    using H = void*;
    // Procedure fields in entry-table order.
    struct Procs {
        sword (*OCIErrorGet)(H hndlp, ub4 recordno, text* sqlstate, sb4* errcodep, text* bufp, ub4 bufsiz, ub4 type);
        sword (*OCIEnvCreate)(H* envhpp, ub4 mode, H ctxp, void* (*malocfp)(void*, size_t),
                              void* (*ralocfp)(void*, void*, size_t), void (*mfreefp)(void*, void*), size_t xtramem_sz,
                              H* usrmempp);
        sword (*OCIHandleAlloc)(H parenth, H* hndlpp, ub4 type, size_t xtramem_sz, H* usrmempp);
        sword (*OCIHandleFree)(H hndlp, ub4 type);
        sword (*OCIServerAttach)(H srvhp, H errhp, const text* dblink, sb4 dblink_len, ub4 mode);
        sword (*OCIServerDetach)(H srvhp, H errhp, ub4 mode);
        sword (*OCISessionBegin)(H svchp, H errhp, H usrhp, ub4 credt, ub4 mode);
        sword (*OCISessionEnd)(H svchp, H errhp, H usrhp, ub4 mode);
        sword (*OCIAttrGet)(H trgthndlp, ub4 trghndltyp, void* attributep, ub4* sizep, ub4 attrtype, H errhp);
        sword (*OCIAttrSet)(H trgthndlp, ub4 trghndltyp, void* attributep, ub4 size, ub4 attrtype, H errhp);
        sword (*OCIStmtPrepare)(H stmtp, H errhp, const text* stmt, ub4 stmt_len, ub4 language, ub4 mode);
        sword (*OCIStmtExecute)(H svchp, H stmtp, H errhp, ub4 iters, ub4 rowoff, H snap_in, H snap_out, ub4 mode);
        sword (*OCIStmtFetch)(H stmtp, H errhp, ub4 nrows, ub2 orientation, ub4 mode);
        sword (*OCIDefineByPos)(H stmtp, H* defnpp, H errhp, ub4 position, void* valuep, sb4 value_sz, ub2 dty,
                                void* indp, ub2* rlenp, ub2* rcodep, ub4 mode);
        sword (*OCIDefineArray)(H defnp, H errhp, ub4 pvskip, ub4 indskip, ub4 rlskip, ub4 rcskip);
        sword (*OCIBindByName)(H stmtp, H* bindpp, H errhp, const text* placeholder, sb4 placeh_len, void* valuep,
                               sb4 value_sz, ub2 dty, void* indp, ub2* alenp, ub2* rcodep, ub4 maxarr_len, ub4* curelep,
                               ub4 mode);
        sword (*OCIParamGet)(H hndlp, ub4 htype, H errhp, H* parmdpp, ub4 pos);
        sword (*OCIDescriptorFree)(H descp, ub4 type);
        sword (*OCIBreak)(H hndlp, H errhp);
        sword (*OCIServerVersion)(H hndlp, H errhp, text* bufp, ub4 bufsz, ub1 hndltype);
        sword (*OCIStmtGetPieceInfo)(H stmtp, H errhp, H* hndlpp, ub4* typep, ub1* in_outp, ub4* iterp, ub4* idxp,
                                     ub1* piecep);
        sword (*OCIStmtSetPieceInfo)(H hndlp, ub4 type, H errhp, const void* bufp, ub4* alenp, ub1 piece,
                                     const void* indp, ub2* rcodep);
        sword (*OCINlsCharSetIdToName)(H envhp, text* buf, size_t buflen, ub2 id);
        sword (*OCIEnvNlsCreate)(H* envhpp, ub4 mode, H ctxp, void* (*malocfp)(void*, size_t),
                                 void* (*ralocfp)(void*, void*, size_t), void (*mfreefp)(void*, void*),
                                 size_t xtramem_sz, H* usrmempp, ub2 charset, ub2 ncharset);
        sword (*OCIDescriptorAlloc)(H parenth, H* descpp, ub4 type, size_t xtramem_sz, H* usrmempp);
        sword (*OCIDateTimeGetDate)(H hndl, H err, H date, sb2* yr, ub1* mnth, ub1* dy);
        sword (*OCIDateTimeGetTime)(H hndl, H err, H datetime, ub1* hr, ub1* mm, ub1* ss, ub4* fsec);
        sword (*OCIDateTimeGetTimeZoneOffset)(H hndl, H err, H datetime, sb1* hr, sb1* mm);
        sword (*OCIDateTimeGetTimeZoneName)(H hndl, H err, H datetime, ub1* buf, ub4* buflen);
        sword (*OCIDateTimeConstruct)(H hndl, H err, H datetime, sb2 yr, ub1 mnth, ub1 dy, ub1 hr, ub1 mm, ub1 ss,
                                      ub4 fsec, text* timezone, size_t timezone_length);
        sword (*OCIDateTimeFromText)(H hndl, H err, const text* date_str, size_t dstr_length, const text* fmt,
                                     ub1 fmt_length, const text* lang_name, size_t lang_length, H datetime);
        sword (*OCIIntervalSetYearMonth)(H hndl, H err, sb4 yr, sb4 mnth, H result);
        sword (*OCIIntervalGetYearMonth)(H hndl, H err, sb4* yr, sb4* mnth, H interval);
        sword (*OCIIntervalSetDaySecond)(H hndl, H err, sb4 dy, sb4 hr, sb4 mm, sb4 ss, sb4 fsec, H result);
        sword (*OCIIntervalGetDaySecond)(H hndl, H err, sb4* dy, sb4* hr, sb4* mm, sb4* ss, sb4* fsec, H interval);
        sword (*OCIIntervalFromText)(H hndl, H err, const text* inpstring, size_t str_len, H result);
    } oci{};

    static const TApiDispatch table[];
    static constexpr int tableLen = 36;
    bool Init(const std::wstring& dllName);
    int CheckRes(int res) override;

    // Checked call of entry `k` (1-based table row) through its procedure field.
    template <class F, class... A>
    auto C(int k, F fn, A&&... args) {
        return Call(table[k], fn, std::forward<A>(args)...);
    }
};

class EOciError : public EDbError {
public:
    EOciError(const TApiDispatch* disp, TOciClient* client, OciHandle hErr);
    EOciError(const TApiDispatch* disp, std::wstring msg, int code) : EDbError(disp, std::move(msg), code) {}
    // Reads record recId (at least 1) of the error handle; never raises.
    bool GetError(int recId);
    bool IsConnLost() const override;

    OciHandle hErr = nullptr;
    TOciClient* client = nullptr;
};

class TOciServer;

class TOciSession {
public:
    explicit TOciSession(TOciServer& srv);
    ~TOciSession();
    TOciSession(const TOciSession&) = delete;
    TOciSession& operator=(const TOciSession&) = delete;
    void SessionBegin(const std::wstring& usrName, const std::wstring& usrPswd, uint32_t mode);
    void SessionEnd();

    TOciServer& srv;
    OciHandle hSes = nullptr;
    bool is_conn = false;
};

class TOciStmt {
public:
    explicit TOciStmt(TOciServer& srv);
    ~TOciStmt();
    TOciStmt(const TOciStmt&) = delete;
    TOciStmt& operator=(const TOciStmt&) = delete;
    void Prepare(const std::wstring& text);
    void Bind(TOciBindRec& rec);
    void Define(TOciDefRec& rec);
    int Execute(uint32_t mode, uint32_t iters);
    int Fetch(uint32_t& nRows);
    void GetAttr(uint32_t attrId, void* buf, uint32_t* bufLen);
    uint32_t GetAttr(uint32_t attrId);
    uint16_t StmtType();
    bool IsDML(bool trueDML);

    TOciServer& srv;
    OciHandle hStmt = nullptr;
    uint32_t rowCount = 0;
    bool firstFetch = false;
};

class TOciServer {
public:
    explicit TOciServer(TOciClient& client);
    ~TOciServer();
    TOciServer(const TOciServer&) = delete;
    TOciServer& operator=(const TOciServer&) = delete;
    void Open(const std::wstring& dbName);
    void Close();
    void Connect(const std::wstring& usrName, const std::wstring& usrPswd, uint32_t mode);
    void Disconnect();
    std::unique_ptr<TOciStmt> Prepare(const std::wstring& stmt);
    int Execute(TOciStmt& stmt);
    int Break();

    TOciClient& client;
    OciHandle hEnv = nullptr, hErr = nullptr, hCtx = nullptr, hSrv = nullptr;
    std::vector<std::unique_ptr<TOciSession>> sess; // owns the sessions
    TOciSession* ses = nullptr;
    bool is_open = false;
    bool ownCtx = false; // hCtx was allocated here (not the host's adopted context)
};

} // namespace qv
