/*
 * Serves two calls that the engine makes by name: stepping a coroutine's enumerator and invoking a
 * behaviour's method with a loosely typed argument. InvokeMember walks from the object's class up
 * through its bases and takes the first instance method whose name, parameter count and parameter
 * type fit. ArgumentOf decides the type fit and yields the address to pass, calling Widen when a
 * boxed number must become a wider one. The widened value lives in storage owned by InvokeMember's
 * loop, so it remains valid while the method runs.
 */
#include "ScriptAPI/Core/SetupCoroutine.h"

#include <cstring>
#include <string>

#include "Host/ScriptRuntime/Core/Coroutine.h"
#include "Host/ScriptRuntime/Core/Exception.h"
#include "Host/ScriptRuntime/Core/String.h"
#include "ScriptAPI/ScriptTypes.h"

namespace KolviEngine {

KV_REFLECT(SetupCoroutine, "KolviEngine", "SetupCoroutine", kEngineAssembly)
{
    // Both methods are looked up by these names, so a rename here has to be matched by the caller.
    KV_M(InvokeMoveNext);
    KV_M(InvokeMember);
}

namespace {

bool IsIntegerKind(sr::TypeKind kind)
{
    // This test and IsPrimitiveKind compare positions in the TypeKind enumeration, so they depend
    // on its order; a kind inserted inside a range would be counted in.
    return kind >= sr::TypeKind::Char && kind <= sr::TypeKind::U8;
}

// A boxed number held as a wider kind, as reflection's binder widens: integers into wider
// integers of a sign that holds them and into floating point, single into double.
struct WidenedNumber
{
    // The members share one address, which lets ArgumentOf hand out the address of r8 whichever
    // member was written.
    union
    {
        int16_t i2;
        uint16_t u2;
        int32_t i4;
        uint32_t u4;
        int64_t i8;
        uint64_t u8;
        float r4;
        double r8;
    };
    // Stays false when no widening applies; the union's content counts only when this is true.
    bool valid = false;
};

template <class T>
T ReadBoxed(sr::Object* box)
{
    T value;
    // Copies the payload's bytes without checking the type, so T must match the kind of the box;
    // the switch in Widen ensures that.
    std::memcpy(&value, sr::UnboxValue(box), sizeof(value));
    return value;
}

WidenedNumber Widen(sr::Object* box, sr::TypeKind to)
{
    WidenedNumber number{};
    const sr::TypeKind from = box->GetClass()->kind;
    const bool isSigned = from == sr::TypeKind::I1 || from == sr::TypeKind::I2 || from == sr::TypeKind::I4 ||
                          from == sr::TypeKind::I8;
    // The default of 8 also catches kinds that are not integers, so the result means something
    // only after IsIntegerKind has accepted the kind.
    auto width = [](sr::TypeKind kind) {
        switch (kind)
        {
        case sr::TypeKind::I1:
        case sr::TypeKind::U1: return 1;
        case sr::TypeKind::Char:
        case sr::TypeKind::I2:
        case sr::TypeKind::U2: return 2;
        case sr::TypeKind::I4:
        case sr::TypeKind::U4: return 4;
        default: return 8;
        }
    };
    if (IsIntegerKind(from))
    {
        int64_t signedValue = 0;
        uint64_t unsignedValue = 0;
        switch (from)
        {
        case sr::TypeKind::I1: signedValue = ReadBoxed<int8_t>(box); break;
        case sr::TypeKind::U1: unsignedValue = ReadBoxed<uint8_t>(box); break;
        case sr::TypeKind::Char:
        case sr::TypeKind::U2: unsignedValue = ReadBoxed<uint16_t>(box); break;
        case sr::TypeKind::I2: signedValue = ReadBoxed<int16_t>(box); break;
        case sr::TypeKind::I4: signedValue = ReadBoxed<int32_t>(box); break;
        case sr::TypeKind::U4: unsignedValue = ReadBoxed<uint32_t>(box); break;
        case sr::TypeKind::I8: signedValue = ReadBoxed<int64_t>(box); break;
        default: unsignedValue = ReadBoxed<uint64_t>(box); break;
        }
        // Both views are filled so that the target alone can choose between them. An unsigned
        // 4000000000 going to I8 is read from signedValue and stays positive, because it was
        // zero-extended to 64 bits first.
        if (isSigned)
            unsignedValue = uint64_t(signedValue);
        else
            signedValue = int64_t(unsignedValue);
        // Equal widths do not count as wider, so an I4 is not passed as a U4, and Char is never a
        // target, even for a U1.
        const bool wider = IsIntegerKind(to) && width(to) > width(from) && to != sr::TypeKind::Char;
        const bool targetSigned = to == sr::TypeKind::I2 || to == sr::TypeKind::I4 || to == sr::TypeKind::I8;
        // A signed value never widens into an unsigned kind; an unsigned one fits a wider signed kind.
        if (wider && (targetSigned || !isSigned))
        {
            number.valid = true;
            switch (to)
            {
            case sr::TypeKind::I2: number.i2 = int16_t(signedValue); break;
            case sr::TypeKind::U2: number.u2 = uint16_t(unsignedValue); break;
            case sr::TypeKind::I4: number.i4 = int32_t(signedValue); break;
            case sr::TypeKind::U4: number.u4 = uint32_t(unsignedValue); break;
            case sr::TypeKind::I8: number.i8 = signedValue; break;
            // Only U8 is left here: one-byte kinds cannot be wider than anything, and Char was
            // excluded above.
            default: number.u8 = unsignedValue; break;
            }
        }
        else if (to == sr::TypeKind::R4 || to == sr::TypeKind::R8)
        {
            // Every integer kind is accepted for floating point, even where digits are lost:
            // 9007199254740993 becomes 9007199254740992 as a double.
            const double value = isSigned ? double(signedValue) : double(unsignedValue);
            number.valid = true;
            if (to == sr::TypeKind::R4)
                number.r4 = float(value);
            else
                number.r8 = value;
        }
    }
    else if (from == sr::TypeKind::R4 && to == sr::TypeKind::R8)
    {
        // Single to double is exact. The opposite direction has no branch, so a boxed double does
        // not fit a float parameter.
        number.valid = true;
        number.r8 = double(ReadBoxed<float>(box));
    }
    return number;
}

bool IsPrimitiveKind(sr::TypeKind kind)
{
    return kind >= sr::TypeKind::Boolean && kind <= sr::TypeKind::R8;
}

// The address the method's entry point takes for its one parameter, or null when the value does
// not fit it; a widened number is written into the caller's storage.
void* ArgumentOf(const sr::TypeRef& parameter, sr::Object* value, WidenedNumber& storage)
{
    if (!value)
        return IsPrimitiveKind(parameter.kind) || parameter.kind == sr::TypeKind::ValueType ? nullptr : value;
    const sr::ClassInfo* valueClass = value->GetClass();
    if (IsPrimitiveKind(parameter.kind) || parameter.kind == sr::TypeKind::ValueType)
    {
        // An exact class match passes the address inside the box itself, without a copy.
        if (valueClass == parameter.cls)
            return sr::UnboxValue(value);
        // Structs are not converted, so a value type other than the parameter's own is refused.
        if (!IsPrimitiveKind(parameter.kind) || !IsPrimitiveKind(valueClass->kind))
            return nullptr;
        storage = Widen(value, parameter.kind);
        return storage.valid ? &storage.r8 : nullptr;
    }
    if (parameter.kind == sr::TypeKind::Object || !parameter.cls)
        return value;
    return sr::IsSubclassOf(valueClass, parameter.cls) ? value : nullptr;
}

} // namespace

void SetupCoroutine::InvokeMoveNext(sr::Object* enumerator, sr::IntPtr returnValueAddress)
{
    // Checked before the step, so a bad address does not consume an element of the enumerator.
    if (returnValueAddress == sr::IntPtr(0))
        sr::Throw<sr::ArgumentException>("Return value address cannot be 0. (Parameter 'returnValueAddress')");
    // The result is written only after MoveNext returns; if it raises, the caller's memory keeps
    // its old value.
    const bool moved = sr::Enumerator(sr::Ref<sr::Object>(enumerator)).MoveNext();
    *reinterpret_cast<bool*>(intptr_t(returnValueAddress)) = moved;
}

sr::Object* SetupCoroutine::InvokeMember(sr::Object* behaviour, sr::String* name, sr::Object* value)
{
    if (!behaviour)
        sr::Throw<sr::NullReferenceException>();
    const std::string methodName = name ? name->ToUtf8() : std::string();
    // A null value means a call without arguments, so a method with one parameter cannot be
    // reached by passing null.
    const int32_t argumentCount = value ? 1 : 0;
    // The most derived class comes first, so its fitting method wins over a base's. Within a class
    // the first fit in list order is taken, with no ranking of exact matches above widened ones.
    for (const sr::ClassInfo* cls = behaviour->GetClass(); cls; cls = cls->parent)
        for (const sr::MethodInfo* method : cls->methods)
        {
            if (method->IsStatic() || method->ParameterCount() != argumentCount || methodName != method->name)
                continue;
            // Declared per candidate, so a refused conversion leaves nothing behind for the next
            // method, and the storage outlives the invoke below.
            WidenedNumber storage{};
            void* arguments[1] = {nullptr};
            // A null address means that the value does not fit, and the search goes on to other
            // overloads and the bases.
            if (argumentCount == 1 && !(arguments[0] = ArgumentOf(method->params[0], value, storage)))
                continue;
            sr::Object* exception = nullptr;
            // The invoker reports an exception through the last argument, and it is raised again
            // here so that the caller sees the method's own exception.
            sr::Object* result = method->invoke(method, behaviour, arguments, &exception);
            if (exception)
                sr::ThrowException(sr::Ref<sr::Exception>(static_cast<sr::Exception*>(exception)));
            return result;
        }
    // The search has run past the last base and cls is null, so the message names the behaviour's
    // own class.
    sr::Throw<sr::MissingMethodException>("Method '%s.%s' not found.", behaviour->GetClass()->name,
                                          methodName.c_str());
}

} // namespace KolviEngine
