// Late-bound automation objects over IDispatch (foundation/AutoObject.h): names to DISPIDs by
// GetIDsOfNames (kept per object), calls by Invoke, values converted between TVariant and
// VARIANT in one place (AutoValueToVariant / AutoValueOfVariant), a failed call thrown as
// EAutoError with the HRESULT or the exception's scode and description.
#pragma once
#include <windows.h>
#include <oaidl.h>

#include "foundation/AutoObject.h"

namespace qv {

// Wraps a dispatch interface (one reference taken); null for null.
PAutoObject AutoObjectOfDispatch(IDispatch* disp);
// The IDispatch inside an object AutoObjectOfDispatch made; null for any other object.
IDispatch* DispatchOfAutoObject(const IAutoObject* obj);

// A value as a VARIANT the caller clears: integers that do not fit 32 bits and unsigned 32-bit
// ones as doubles (the office object models take no 64-bit integers), date-times as VT_DATE,
// text as BSTR, objects made here as VT_DISPATCH, a missing argument as DISP_E_PARAMNOTFOUND.
// E_INVALIDARG (as EAutoError) for an object of another kind.
void AutoValueToVariant(const TAutoValue& v, VARIANT& out);
// A VARIANT (by reference too) as a value: VT_EMPTY, VT_NULL and VT_ERROR empty; numbers of
// every width, currency and decimal as their value; VT_DISPATCH wrapped.
TAutoValue AutoValueOfVariant(const VARIANT& v);

// The object of a ProgID (CLSIDFromProgID, then an in-process or local server), COM
// initialised on the calling thread first (apartment-threaded; a thread in another apartment
// keeps it). EAutoError with the HRESULT when the class is unknown or refuses.
PAutoObject CreateDispatchObject(const std::wstring& progId);

} // namespace qv
