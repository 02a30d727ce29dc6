// A late-bound automation object (an office program's object model) as portable code sees it:
// properties and methods by name, values as TVariant or further objects. On Windows the objects
// are IDispatch ones reached through GetIDsOfNames and Invoke (foundation/win/AutoDispatch);
// stand-ins and tests implement the interface directly. Portable: no COM type leaks through.
#pragma once
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/Variant.h"

namespace qv {

// A failure the object reported: code is its HRESULT (or the scode of its exception), what()
// its description (UTF-8) or a text made of the code.
class EAutoError : public std::runtime_error {
public:
    EAutoError(std::uint32_t code, const std::string& what) : std::runtime_error(what), code(code) {}
    std::uint32_t code;
};

class IAutoObject;
using PAutoObject = std::shared_ptr<IAutoObject>;

// One argument or result: a value, an object, or an argument left out (optional parameters
// given by position: missing).
struct TAutoValue {
    TVariant value;
    PAutoObject object;
    bool missing = false;
    TAutoValue() = default;
    TAutoValue(TVariant v) : value(std::move(v)) {}
    TAutoValue(PAutoObject o) : object(std::move(o)) {}
    template <class T>
    requires std::is_constructible_v<TVariant, T> TAutoValue(T v) : value(TVariant(v)) {}
    static TAutoValue Missing() {
        TAutoValue a;
        a.missing = true;
        return a;
    }
};
using TAutoArgs = std::vector<TAutoValue>;

class IAutoObject {
public:
    virtual ~IAutoObject() = default;
    // A property read or a method with a result (the name as the object model spells it,
    // matched ignoring case, as late binding does). Throws EAutoError.
    virtual TAutoValue Get(const std::wstring& name, const TAutoArgs& args = {}) = 0;
    // A property write: name(args) = value.
    virtual void Put(const std::wstring& name, const TAutoArgs& args, const TAutoValue& value) = 0;
    // A method call; its result (empty when it has none).
    virtual TAutoValue Call(const std::wstring& name, const TAutoArgs& args = {}) = 0;
    // A property write of a rows x cols block of values at once (row-major), as a
    // two-dimensional array: Range(...).Value = block. The object may move the values out (a
    // block of texts is taken, not copied); the vector keeps its size and memory.
    virtual void PutBlock(const std::wstring& name, int rows, int cols, std::vector<TVariant>& values) = 0;
};

// Get that must give an object; EAutoError (E_NOINTERFACE) when the answer is none.
PAutoObject GetAutoObject(IAutoObject& obj, const std::wstring& name, const TAutoArgs& args = {});

// Creates the automation object of a ProgID (for example "Excel.Application"). Portable
// default: none (null). The Win32 seams (foundation/win/Win32Seams) install the COM factory.
using TAutoObjectFactory = PAutoObject (*)(const std::wstring& progId);
TAutoObjectFactory& AutoObjectFactory();
// The object, or EAutoError (REGDB_E_CLASSNOTREG, 0x80040154) when no program answers.
PAutoObject CreateAutoObject(const std::wstring& progId);

} // namespace qv
