// Event bridges: the native method a component's event property holds when a script routine
// handles it. TfsEventBridge<E> serves the event type E (a QV_EVENT_TYPE): each call passes the
// arguments to the routine in the event's order (objects as references, integers, enumerations
// as their ordinals, sets as the integer of their bits, Booleans, strings, characters; a point
// or rectangle as a new TPoint or TRect object, freed after the call) and copies the values of
// the var parameters back (Booleans as true exactly when the value converts to true,
// enumerations as the low 8 bits, strings as text, objects as references). A handler running
// already is not run again: the arguments keep the values they have.
#pragma once
#include <any>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "extensions/ScriptReg.h"
#include "extensions/StdLib.h"
#include "foundation/Geometry.h"
#include "script/ScriptObjects.h"

namespace qv {

namespace bridge {

template <class T>
struct TArg {
    using B = std::remove_cv_t<std::remove_reference_t<T>>;
    static TValue In(const B& v, std::unique_ptr<TObject>& keep) {
        (void)keep;
        if constexpr (std::is_pointer_v<B>) {
            TObject* o = nullptr;
            if constexpr (std::is_convertible_v<B, TObject*>) o = v;
            return fsObjectValue(o);
        } else if constexpr (std::is_same_v<B, bool>) {
            return TValue::Bool(v);
        } else if constexpr (std::is_same_v<B, wchar_t> || std::is_same_v<B, char16_t>) {
            return TValue::Char(fs::TChar(v));
        } else if constexpr (std::is_enum_v<B>) {
            return TValue::Int(int64_t(int32_t(v)));
        } else if constexpr (std::is_integral_v<B>) {
            return TValue::Int(int64_t(int32_t(v)));
        } else if constexpr (std::is_floating_point_v<B>) {
            return TValue::Float(double(v));
        } else if constexpr (std::is_same_v<B, std::wstring>) {
            return TValue::Str(v);
        } else if constexpr (std::is_same_v<B, TPoint>) {
            TValue r;
            keep = MakeEventPoint(v.x, v.y, r);
            return r;
        } else if constexpr (requires(const B& b) { b.left + b.top + b.right + b.bottom; }) {
            TValue r;
            keep = MakeEventRect(v.left, v.top, v.right, v.bottom, r);
            return r;
        } else if constexpr (requires(const B& b) { b.Bits(); }) {
            return TValue::Int(int64_t(int32_t(v.Bits())));
        } else {
            return TValue();
        }
    }
    // A var parameter takes the routine's value back.
    static void Out(T& target, const TValue& v) {
        if constexpr (std::is_lvalue_reference_v<T> && !std::is_const_v<std::remove_reference_t<T>>) {
            const TValue& x = v.Deref();
            if constexpr (std::is_pointer_v<B>) {
                TObject* o = fsObject(x);
                if constexpr (std::is_convertible_v<TObject*, B>)
                    target = o;
                else
                    target = dynamic_cast<B>(o);
            } else if constexpr (std::is_same_v<B, bool>) {
                target = x.AsBool();
            } else if constexpr (std::is_same_v<B, wchar_t> || std::is_same_v<B, char16_t>) {
                target = B(x.AsChar());
            } else if constexpr (std::is_enum_v<B>) {
                target = B(uint8_t(x.AsInt()));
            } else if constexpr (std::is_integral_v<B>) {
                target = B(int32_t(x.AsInt()));
            } else if constexpr (std::is_floating_point_v<B>) {
                target = B(x.AsFloat());
            } else if constexpr (std::is_same_v<B, std::wstring>) {
                target = x.AsWStr();
            } else if constexpr (requires(const B& b) { b.Bits(); }) {
                target = B::FromBits(uint64_t(uint32_t(x.AsInt())));
            }
        }
    }
};

template <class Fn>
struct TMethod;
template <class... A>
struct TMethod<std::function<void(A...)>> {
    static std::any Make(std::shared_ptr<TfsCustomEvent> self) {
        return std::function<void(A...)>([self](A... a) {
            constexpr std::size_t n = sizeof...(A);
            TValue args[n ? n : 1];
            std::unique_ptr<TObject> keep[n ? n : 1];
            std::size_t i = 0;
            ((args[i] = TArg<A>::In(a, keep[i]), ++i), ...);
            self->CallHandler(args, int(n));
            i = 0;
            ((TArg<A>::Out(a, args[i]), ++i), ...);
        });
    }
};

} // namespace bridge

template <class E>
class TfsEventBridge : public TfsCustomEvent {
public:
    using TfsCustomEvent::TfsCustomEvent;
    // The stored method keeps the bridge alive; once its script is gone it runs nothing.
    std::any GetMethod() override { return bridge::TMethod<typename E::Function>::Make(shared_from_this()); }
};

// The factory of E's bridge, for the bridge table.
template <class E>
TfsEventFactory BridgeOf() {
    return [](TObject* instance, const TValue& handler) -> std::unique_ptr<TfsCustomEvent> {
        return std::make_unique<TfsEventBridge<E>>(instance, handler);
    };
}
template <class E>
void RegisterBridge() {
    RegisterEventHandler(&E::TypeInfo(), BridgeOf<E>());
}

// The engine's own bridge of the notify event (the others of its kind are Windows events).
using TfsNotifyEvent = TfsEventBridge<TNotifyEvent>;
// Fills the portable rows of the bridge table (the Windows layer adds its own).
void RegisterPortableBridges();

} // namespace qv
