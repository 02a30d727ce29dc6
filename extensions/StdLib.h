// The standard library extension scripts see on top of the engine's own: the grid colour
// constants, functions of Variants, conversions, dates, files and folders, a text comparison,
// Abort and the two message dialogs (which set ScriptMessageShown), the enumeration and set
// types the component events pass, TRect and TPoint, typed reads and writes on every stream,
// and chosen members of components and the XML classes. Registered once, in the global unit
// (TStandardRTTI); the members of window controls come from the Windows layer's part.
#pragma once
#include <functional>
#include <memory>

#include "script/Script.h"

namespace qv {

// Set by MessageDlg and ShowMessage before their dialog shows; the object dialog wrapper
// clears it before it composes SQL and uses the SQL only when it is still clear.
extern bool ScriptMessageShown;

class TStandardRTTI {
public:
    explicit TStandardRTTI(TfsScript& script);
};
TStandardRTTI* StandardRTTI();
void CreateStandardRTTI(TfsScript& globalUnit);
// The Windows layer's registrations (controls, tree and list views, grids, the toolbar),
// run inside the module's constructor after the portable classes.
void SetStandardRTTIWinPart(std::function<void(TfsScript&)> part);

// Args[index] when it is there and not empty, else def (style B handlers).
TValue ParamOrDefault(const TfsCall& call, int index, const TValue& def);
// A new TPoint owned by the script; the X and Y of a TPoint value.
TValue MakeScriptPoint(TfsScript* script, int x, int y);
bool ReadScriptPoint(const TValue& v, int& x, int& y);
// A TRect or TPoint for one event call, with its value: the bridge frees it when the handler
// returns, so nothing the script changes in it reaches the component.
std::unique_ptr<TObject> MakeEventRect(int left, int top, int right, int bottom, TValue& value);
std::unique_ptr<TObject> MakeEventPoint(int x, int y, TValue& value);

// The 48-bit real of the stream methods: byte 0 the exponent biased by 129 (0: zero), then a
// 39-bit fraction and the sign in the top bit. Writing rounds a dropped half away from zero,
// gives 0 below the range and throws EScriptError "Floating point overflow" above it.
void EncodeReal48(double d, uint8_t out[6]);
double DecodeReal48(const uint8_t in[6]);

} // namespace qv
