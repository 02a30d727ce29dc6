// The completion contexts of a request (TAssistData::ctxType). Stored as one byte; the values are
// shared with the options (history contexts) and the messages between subsystems: never reorder.
#pragma once
#include "assist/cache/CacheRows.h"

namespace qv {

enum TContextKind : TContextType {
    ctxNone,
    ctxPoint,
    ctxComma,
    ctxDog,
    ctxDog2,
    ctxSharp,
    ctxSelect,
    ctxInsert,
    ctxUpdate,
    ctxMerge,
    ctxDelete,
    ctxFrom,
    ctxWhere,
    ctxGroup,
    ctxJoin,
    ctxExec,
    ctxCall,
    ctxDeclare,
    ctxUse,
    ctxOr,
    ctxSet,
    ctxUsing,
    ctxInto,
    ctxBy,
    ctxDistinct,
    ctxAlter,
    ctxAnd,
    ctxOn,
    ctxTo,
    ctxJoinOn,
    ctxGrantOn,
    ctxGrantTo,
    ctxAll,
    ctxHistory,
    ctxKwList,
    ctxSequence,
    ctxFetch,
    ctxValues,
    ctxGoto
};
static_assert(ctxGoto == 38, "39 contexts");

} // namespace qv
