#pragma once
// The one way engine code calls a script method: an invocation record on the caller's stack with
// the method, the target (null for static methods), up to ten arguments and what to do with a
// script exception; a call without arguments on a script object may skip the record
// (InvokeOnObjectLogged). A raised exception never unwinds into engine code: it is logged with the
// context instance identifier (unless logException is cleared) and the call returns null.
#include <cstdint>
#include <string>
#include <string_view>

#include "Host/ScriptRuntime/Core/Metadata.h"

struct ScriptingArgumentList
{
    static constexpr int kMaxArguments = 10;
    enum Type : int32_t
    {
        kBoolean,
        kInt,
        kFloat,
        kString,
        kObject,
        kStruct,
        kArray,
        kEnum,
        kInt64,
        kPointer,
    };

    // Values and types are written by the Add calls and read only below count, so a record leaves
    // them unset; the argument pointers start null, which a method reads as zero arguments.
    uint64_t values[kMaxArguments];
    void* arguments[kMaxArguments] = {};
    int32_t types[kMaxArguments];
    int32_t count = 0;

    void AddBoolean(bool value);
    void AddInt(int32_t value);
    void AddFloat(float value);
    void AddString(const char* text);
    void AddString(const std::string& text);
    void AddObject(sr::Object* object);
    void AddStruct(void* data);
    void AddArray(sr::Object* array);
    void AddEnum(int32_t value);
    void AddInt64(int64_t value);
    void AddPointer(void* pointer);

private:
    void* AddValue(Type type);
    void AddReference(Type type, void* reference);
};

class ScriptingInvocationNoArgs
{
public:
    ScriptingInvocationNoArgs() = default;
    explicit ScriptingInvocationNoArgs(const sr::MethodInfo* method) : method(method) {}
    virtual ~ScriptingInvocationNoArgs() = default;

    virtual sr::Object* Invoke(sr::Object** exception) { return InvokeWith(kNoArguments, exception); }
    virtual bool Check() { return true; }

    sr::Object* InvokeChecked();
    // Inline, so that a caller holding the record by its own type calls Invoke directly.
    void InvokeIgnoreResult()
    {
        sr::Object* local = nullptr;
        Invoke(&local);
    }
    // A boolean or int result read without boxing it when the method's entry point allows; false
    // or 0 after an exception.
    bool InvokeBoolean()
    {
        bool value = false;
        return InvokeValue(sr::TypeKind::Boolean, value) && value;
    }
    int32_t InvokeInt()
    {
        int32_t value = 0;
        return InvokeValue(sr::TypeKind::I4, value) ? value : 0;
    }

    // A call without arguments on a script object (never a boxed value), a raised exception logged
    // with the context identifier; true when none was raised. No record to fill: the frame calls
    // and the behaviours' own calls pay for the runtime's entry point and one test.
    static bool InvokeOnObjectLogged(const sr::MethodInfo* method, sr::Object* target, int32_t contextInstanceID)
    {
        sr::Object* raised = nullptr;
        method->invoke(method, target, kNoArguments, &raised);
        if (raised) [[unlikely]]
            LogException(raised, contextInstanceID);
        return !raised;
    }

    const sr::MethodInfo* method = nullptr;
    sr::Object* object = nullptr;
    int32_t contextInstanceID = 0;
    bool logException = true;
    sr::Object* exception = nullptr;

protected:
    // Inline with the calls above, so that a call costs little more than the runtime's entry point.
    sr::Object* InvokeWith(void* const* argumentPointers, sr::Object** exceptionOut)
    {
        *exceptionOut = nullptr;
        sr::Object* result = method->invoke(method, Target(), argumentPointers, exceptionOut);
        return *exceptionOut ? HandleException(*exceptionOut) : result;
    }
    virtual void* const* ArgumentPointers() const { return kNoArguments; }

private:
    sr::Object* Target() const { return object && method->owner->isValueType ? ValueTypeTarget(object) : object; }
    // Stores a result of the kind into `value` through the method's value entry point, boxing
    // only when the method has none or returns another kind; false after an exception. Inline, so
    // that a record held by its own type passes its arguments without a virtual call.
    template <class T>
    bool InvokeValue(sr::TypeKind kind, T& value)
    {
        if (!method->invokeValue || method->ret.kind != kind)
            return InvokeBoxedValue(&value, sizeof(T)) != nullptr;
        sr::Object* raised = nullptr;
        method->invokeValue(method, Target(), ArgumentPointers(), &value, &raised);
        if (raised)
            HandleException(raised);
        return !raised;
    }
    // The boxing path: the result's first `size` bytes into `value`; null after an exception.
    sr::Object* InvokeBoxedValue(void* value, size_t size);

    // Shared, so that a call without arguments does not clear an array first; a method that
    // takes parameters reads them as zero.
    static constexpr void* kNoArguments[ScriptingArgumentList::kMaxArguments] = {};

    static sr::Object* ValueTypeTarget(sr::Object* boxed);
    sr::Object* HandleException(sr::Object* raised);
    static void LogException(sr::Object* raised, int32_t contextInstanceID);
};

class ScriptingInvocation : public ScriptingInvocationNoArgs
{
public:
    ScriptingInvocation() = default;
    explicit ScriptingInvocation(const sr::MethodInfo* method) : ScriptingInvocationNoArgs(method) {}
    // Inline, so that the length of a literal name is known where it is written.
    [[gnu::always_inline]] ScriptingInvocation(const sr::ClassInfo* cls, const char* methodName)
        : ScriptingInvocation(cls, std::string_view(methodName))
    {
    }
    // Inline, so that a call by name builds its record around the look-up in the caller, where a
    // literal name folds into the look-up's check of its kept answer.
    [[gnu::always_inline]] ScriptingInvocation(const sr::ClassInfo* cls, std::string_view methodName)
        : ScriptingInvocationNoArgs(cls ? sr::FindMethod(cls, methodName, -1, 0) : nullptr)
    {
    }
    [[gnu::always_inline]] ScriptingInvocation(sr::Object* target, const char* methodName)
        : ScriptingInvocation(target->GetClass(), std::string_view(methodName))
    {
        object = target;
    }
    ScriptingInvocation(const char* assemblyFile, const char* ns, const char* className, const char* methodName);

    sr::Object* Invoke(sr::Object** exception) override;
    bool Check() override;
    void AdjustArgumentCount();

    ScriptingArgumentList arguments;

protected:
    void* const* ArgumentPointers() const override { return arguments.arguments; }
};
