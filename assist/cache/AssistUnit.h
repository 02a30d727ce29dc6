// The completion manager as far as catalogue loading needs it: its options, database manager and
// shared cache, the connection key, the version-specific queries, and the cache operations that
// bring one level of a request into the cache on demand and once.
//
// Threads: a manager and its cache are used on one thread. Clone(true) gives a worker thread its
// own session and a private cache, so a worker never touches the cache of the window thread.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "assist/cache/AssistCacheEx.h"
#include "assist/cache/TableObjects.h"
#include "db/DbUnit.h"

// The text of a catalogue query rewritten for one client: bind names replaced, macros removed.
struct TCatalogRewrite {
  std::wstring text;
  std::vector<uint8_t> queryMap;   // bind indexes in order of appearance
  std::vector<int> queryInsMap;    // pairs: position, bind index
};
TCatalogRewrite RewriteCatalogQuery(const std::wstring& text, TDcType dcType, TDbType dbType);
// A catalogue query as prepared for one database kind and client. The manager keeps these; the
// options' query keeps the text as loaded and saved.
struct TPreparedQuery {
  std::wstring source;   // the options' text it was made from
  TCatalogRewrite rw;
  bool doFormat = false;   // the text starts with "-- format"
};
// The bind names, indexed as queryMap entries: ":SCHEMA_ID" .. ":OBJECT_TYPE".
extern const wchar_t* const CatalogBindNames[7];

class TAssistManager {
public:
  explicit TAssistManager(TAssistPref* _pref);
  ~TAssistManager();
  TAssistManager(const TAssistManager&) = delete;
  TAssistManager& operator=(const TAssistManager&) = delete;

  bool isClone = false;
  TAssistPref* pref;                       // not owned
  std::unique_ptr<TDBManager> dbm;
  TAssistCacheEx* cache;                   // shared through the cache manager, or privateCache
  std::wstring sFetchBuf;
  bool isVsnDepend = false;
  int srvCtxId = -1;
  TQueryPref* queryVsn[kQueryKinds + 1] = {};
  uint32_t tickF5Press = 0;
  std::wstring bindObjType;
  int64_t objOID = 0;
  // Every catalogue query of the options tree, version variants included; null: the queries
  // group of the options' root.
  const std::vector<TQueryPref*>* queryList = nullptr;

  // Connects with a stored connection and binds the cache of the new key.
  bool DbConnect(const TDbConnInfo& conn);
  void DbDisconnect();
  void SelectVersionQueries();
  std::wstring GetConnKey() const;
  // A manager on its own session of the same connection. forThread: with a private cache.
  std::unique_ptr<TAssistManager> Clone(bool forThread);

  TQueryPref* GetQuery(TQueryType qType, std::wstring& qStr);
  bool CacheGetContext(TAssistData& ad);
  int CacheGetData(TAssistData& ad);
  int CacheSetData(TAssistData& ad);
  bool CachePrepare(TAssistData& ad, bool noDefine);
  bool CacheBind(TAssistData& ad);
  bool CacheDefine(TAssistData& ad, int size, int sizeX);
  bool CacheFetch(TAssistData& ad, int size, int sizeX);
  // The constraints, indexes and triggers of the request's table (level 3), kept in its
  // extended properties; null without a level 3 object.
  TTableObjList* LoadTableObjects(TAssistData& ad);
  // The query rewritten for this connection's kind and client: made on first use, and again when
  // the options' text changed since.
  const TPreparedQuery& Prepared(const TQueryPref& q);

private:
  bool fetchFailed_ = false;   // the current load's last round failed
  // Holds each fetched package source line for the package parser, which reads an editor's
  // line cache.
  std::unique_ptr<TEditManager> pkgEdit_;
  // Integer binds and id macros are unsigned for this connection's kind and client.
  bool IntBindUnsigned() const;
  std::vector<TQueryPref*> AllQueries() const;
  void RebindCache(const std::wstring& oldKey);
  std::unique_ptr<TAssistCacheEx> privateCache_;
  using TPreparedKey = std::tuple<const TQueryPref*, TDbType, TDcType>;
  std::map<TPreparedKey, TPreparedQuery> prepared_;
  std::vector<TOdbcBindRec> binds_;
  std::vector<std::u16string> bindText_;
  std::vector<int32_t> bindInt_;
  std::vector<intptr_t> bindInd_;
};
