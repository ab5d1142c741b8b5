#pragma once
// The script side of the bridge to Java (JNI): the raw calls, their checked forms (a pending Java
// exception becomes an AndroidJavaError), and the helper that turns script arguments into JNI
// values and looks members up. This platform has no Java virtual machine: the engine answers
// every raw call with zero or null, so no check finds an exception and no class handle can be
// made by name.
//
// The Java bridge: AndroidJNI (the raw slots), AndroidJNIChecked (each followed by the
// pending-exception check, which raises AndroidJavaError), the handles AndroidJavaObjectHandle and
// AndroidJavaClassHandle (a class by name goes through the shared handle of java.lang.Class, made
// from FindClass), AndroidJavaProxy, the runnable adapter and AndroidJNIHelper (argument and array
// conversion, member lookups through the reflection support class, then plain JNI, the type
// descriptors). The engine answers every call with zero here, so a class handle by name always
// raises "A Java class handle cannot be made from the null reference.". The generic members
// (Call<R>, CallStatic<R>, GetStatic<R>, GetMethodID<R>, GetFieldID<R>, GetSignature<R>,
// ConvertFromJNIArray<R>) pick the raw call by R at compile time through one dispatch over three
// families of raw calls (instance methods, static methods, static fields); R is a primitive,
// sr::Ref of a string, a handle or an array. A null argument array is one null argument; the JNI
// arguments are released whether or not the call raised. CallAndroidStatic<T> calls a static method
// of the platform class "com.kolvi.engine.KolviPlatform" and disposes the class handle in every
// case. The tests record the raw calls through stand-ins registered before the slots resolve.
#include <algorithm>
#include <exception>
#include <string>
#include <type_traits>

#include "ScriptAPI/InternalCalls.h"
#include "ScriptAPI/ScriptTypes.h"

namespace KolviEngine {

// Every raw call (RAW) and those that also have a checked form (BOTH), by family.
#define KV_JNI_CALLS(RAW, BOTH) \
    BOTH(FindClass) BOTH(GetObjectClass) RAW(NewGlobalRef) RAW(DeleteGlobalRef) RAW(DeleteLocalRef) \
    BOTH(FromReflectedMethod) BOTH(FromReflectedField) RAW(ExceptionOccurred) RAW(ExceptionClear) \
    BOTH(GetMethodID) BOTH(GetStaticMethodID) BOTH(GetFieldID) BOTH(GetStaticFieldID) BOTH(NewStringUTF) \
    BOTH(GetStringUTFChars) BOTH(CallStringMethod) BOTH(CallObjectMethod) BOTH(CallIntMethod) \
    BOTH(CallBooleanMethod) BOTH(CallShortMethod) BOTH(CallByteMethod) BOTH(CallCharMethod) \
    BOTH(CallFloatMethod) BOTH(CallDoubleMethod) BOTH(CallLongMethod) BOTH(CallStaticStringMethod) \
    BOTH(CallStaticObjectMethod) BOTH(CallStaticIntMethod) BOTH(CallStaticBooleanMethod) \
    BOTH(CallStaticShortMethod) BOTH(CallStaticByteMethod) BOTH(CallStaticCharMethod) \
    BOTH(CallStaticFloatMethod) BOTH(CallStaticDoubleMethod) BOTH(CallStaticLongMethod) \
    BOTH(GetStaticStringField) BOTH(GetStaticObjectField) BOTH(GetStaticBooleanField) BOTH(GetStaticByteField) \
    BOTH(GetStaticCharField) BOTH(GetStaticShortField) BOTH(GetStaticIntField) BOTH(GetStaticLongField) \
    BOTH(GetStaticFloatField) BOTH(GetStaticDoubleField) BOTH(ToBooleanArray) BOTH(ToByteArray) \
    BOTH(ToCharArray) BOTH(ToShortArray) BOTH(ToIntArray) BOTH(ToLongArray) BOTH(ToFloatArray) \
    BOTH(ToDoubleArray) BOTH(ToObjectArray) BOTH(FromBooleanArray) BOTH(FromByteArray) BOTH(FromCharArray) \
    BOTH(FromShortArray) BOTH(FromIntArray) BOTH(FromLongArray) BOTH(FromFloatArray) BOTH(FromDoubleArray) \
    BOTH(GetArrayLength) BOTH(GetObjectArrayElement) RAW(NewObjectArray) RAW(SetObjectArrayElement)

// The raw calls under their script names (the internal-call slots themselves).
struct AndroidJNI
{
#define KV_JNI_RAW(Name_) static constexpr auto& Name_ = InternalCalls::AndroidJNI_##Name_;
    KV_JNI_CALLS(KV_JNI_RAW, KV_JNI_RAW)
#undef KV_JNI_RAW
};

// When Java has an exception pending: clears it and raises it as an AndroidJavaError (its text
// and its Java stack trace); the local references it made are deleted in every case.
void CheckForJavaException();

// A raw call followed by the pending-exception check, whether or not the call raised; the
// call's own exception is raised again after the check.
template <auto& Slot>
struct AndroidJNICheckedCall
{
    template <class... A>
    auto operator()(A... arguments) const -> decltype(Slot(arguments...))
    {
        using Result = decltype(Slot(arguments...));
        if constexpr (std::is_void_v<Result>)
            FinalizeAfter([&] { Slot(arguments...); }, [] { CheckForJavaException(); });
        else
        {
            Result result{};
            FinalizeAfter([&] { result = Slot(arguments...); }, [] { CheckForJavaException(); });
            return result;
        }
    }
};

struct AndroidJNIChecked
{
#define KV_JNI_CHECKED(Name_) static constexpr AndroidJNICheckedCall<InternalCalls::AndroidJNI_##Name_> Name_{};
#define KV_JNI_UNCHECKED(Name_)
    KV_JNI_CALLS(KV_JNI_UNCHECKED, KV_JNI_CHECKED)
#undef KV_JNI_UNCHECKED
#undef KV_JNI_CHECKED

    // Nothing for the null reference.
    static void DeleteLocalRef(sr::IntPtr reference);
    static void DeleteGlobalRef(sr::IntPtr reference);
};

// The platform's reflection support class and four of its static methods, looked up once: a
// constructor lookup, the method lookup, the field lookup and the proxy maker.
struct AndroidJavaReflection
{
    sr::IntPtr supportClass{};
    sr::IntPtr constructorLookup{};
    sr::IntPtr methodLookup{};
    sr::IntPtr fieldLookup{};
    sr::IntPtr proxyMaker{};

    static const AndroidJavaReflection& Get();
};

struct AndroidJNIHelper
{
    // A proxy of java.lang.Runnable that runs the delegate.
    static sr::IntPtr CreateJavaRunnable(sr::Ref<AndroidJavaRunnableCallback> runnable);
    static sr::IntPtr CreateJavaProxy(AndroidJavaProxy* proxy);
    // Through the reflection support class, else the plain JNI lookup.
    static sr::IntPtr GetMethodID(sr::IntPtr jclass, sr::String* name, sr::String* signature, bool isStatic);
    static sr::IntPtr GetFieldID(sr::IntPtr jclass, sr::String* name, sr::String* signature, bool isStatic);
    // One JNI value per argument; DeleteJNIArgArray deletes the local references it made.
    static sr::Ref<sr::Array<jvalue>> CreateJNIArgArray(sr::Array<sr::Ref<sr::Object>>* arguments);
    static void DeleteJNIArgArray(sr::Array<sr::Ref<sr::Object>>* arguments, sr::Array<jvalue>* jniArguments);
    // A script array as a Java array (primitives, strings or object handles).
    static sr::IntPtr ConvertToJNIArray(sr::ArrayBase* array);
    // The JNI type descriptor of an argument.
    static std::string GetSignature(sr::Object* argument);
    // The JNI type descriptor of a class (primitives by their kind).
    static std::string GetSignature(const sr::ClassInfo& type);
    // The method descriptor of the arguments with a result of type R: "(" + each argument's + ")"
    // + R's. A null argument array has no arguments.
    template <class R>
    static std::string GetSignature(sr::Array<sr::Ref<sr::Object>>* arguments);
    // The identifier of the method of that name taking the arguments and answering an R, and of
    // the field of that name of type R.
    template <class R>
    static sr::IntPtr GetMethodID(sr::IntPtr jclass, sr::String* name, sr::Array<sr::Ref<sr::Object>>* arguments,
                                  bool isStatic);
    template <class R>
    static sr::IntPtr GetFieldID(sr::IntPtr jclass, sr::String* name, bool isStatic);
    // A Java array as a script array of R (primitives, strings or object handles).
    template <class R>
    static R ConvertFromJNIArray(sr::IntPtr javaArray);
};

// The Java class the game's platform code calls static methods of.
inline constexpr const char* kAndroidPlatformClass = "com.kolvi.engine.KolviPlatform";

// The static method of the platform class with the arguments (none for a null array), its result
// as T; the class handle is disposed whether or not the call raised.
template <class T>
T CallAndroidStatic(sr::String* methodName, sr::Array<sr::Ref<sr::Object>>* arguments);

namespace AndroidJNIGeneric {

template <class T>
struct RefTarget
{
    using type = void;
};
template <class T>
struct RefTarget<sr::Ref<T>>
{
    using type = T;
};
template <class T>
struct ArrayElement
{
    using type = void;
};
template <class E>
struct ArrayElement<sr::Ref<sr::Array<E>>>
{
    using type = E;
};

// The script class a result type names (the class a reference result refers to).
template <class R>
const sr::ClassInfo& ClassOfResult()
{
    if constexpr (std::is_same_v<typename RefTarget<R>::type, void>)
        return sr::ClassOf<R>();
    else
        return sr::ClassOf<typename RefTarget<R>::type>();
}

// The general error of a type the generic members cannot carry: what it was asked for and the type.
[[noreturn]] void RaiseUnsupported(const char* what, const sr::ClassInfo& type);

// The raw calls of one kind of access, by result kind: instance methods, static methods, static
// fields.
#define KV_JNI_FAMILY(Family_, Prefix_, Suffix_)                                                                \
    struct Family_                                                                                              \
    {                                                                                                           \
        static constexpr const auto& Int = AndroidJNIChecked::Prefix_##Int##Suffix_;                            \
        static constexpr const auto& Boolean = AndroidJNIChecked::Prefix_##Boolean##Suffix_;                    \
        static constexpr const auto& Byte = AndroidJNIChecked::Prefix_##Byte##Suffix_;                          \
        static constexpr const auto& Short = AndroidJNIChecked::Prefix_##Short##Suffix_;                        \
        static constexpr const auto& Long = AndroidJNIChecked::Prefix_##Long##Suffix_;                          \
        static constexpr const auto& Float = AndroidJNIChecked::Prefix_##Float##Suffix_;                        \
        static constexpr const auto& Double = AndroidJNIChecked::Prefix_##Double##Suffix_;                      \
        static constexpr const auto& Char = AndroidJNIChecked::Prefix_##Char##Suffix_;                          \
        static constexpr const auto& String = AndroidJNIChecked::Prefix_##String##Suffix_;                      \
        static constexpr const auto& Object = AndroidJNIChecked::Prefix_##Object##Suffix_;                      \
    };
KV_JNI_FAMILY(InstanceMethods, Call, Method)
KV_JNI_FAMILY(StaticMethods, CallStatic, Method)
KV_JNI_FAMILY(StaticFields, GetStatic, Field)
#undef KV_JNI_FAMILY

// The raw call R picks, in the order int32, boolean, byte, int16, int64, float, double, char;
// strings, class and object handles (made from the local reference, which is then deleted) and
// arrays through the object call. A primitive without a JNI kind never gets here: its signature
// cannot be written, and building it raises.
template <class R, class Family, class... A>
R ResultOf(const char* what, A... arguments)
{
    if constexpr (std::is_same_v<R, int32_t>)
        return Family::Int(arguments...);
    else if constexpr (std::is_same_v<R, bool>)
        return Family::Boolean(arguments...);
    else if constexpr (std::is_same_v<R, uint8_t>)
        return Family::Byte(arguments...);
    else if constexpr (std::is_same_v<R, int16_t>)
        return Family::Short(arguments...);
    else if constexpr (std::is_same_v<R, int64_t>)
        return Family::Long(arguments...);
    else if constexpr (std::is_same_v<R, float>)
        return Family::Float(arguments...);
    else if constexpr (std::is_same_v<R, double>)
        return Family::Double(arguments...);
    else if constexpr (std::is_same_v<R, char16_t>)
        return Family::Char(arguments...);
    else if constexpr (std::is_same_v<R, sr::Ref<sr::String>>)
        return Family::String(arguments...);
    else if constexpr (std::is_same_v<R, sr::Ref<AndroidJavaClassHandle>>)
        return AndroidJavaObjectHandle::AndroidJavaClassDeleteLocalRef(Family::Object(arguments...));
    else if constexpr (std::is_same_v<R, sr::Ref<AndroidJavaObjectHandle>>)
        return AndroidJavaObjectHandle::AndroidJavaObjectDeleteLocalRef(Family::Object(arguments...));
    else if constexpr (!std::is_same_v<typename ArrayElement<R>::type, void>)
        return AndroidJNIHelper::ConvertFromJNIArray<R>(Family::Object(arguments...));
    else
        RaiseUnsupported(what, ClassOfResult<R>());
}

// A method call: a null argument array counts as one null argument; the JNI arguments are
// released whether or not the call raised.
template <class R, class Family>
R CallMethod(sr::IntPtr target, sr::IntPtr jclass, bool isStatic, sr::String* methodName,
             sr::Array<sr::Ref<sr::Object>>* arguments)
{
    sr::Ref<sr::Array<sr::Ref<sr::Object>>> passed(arguments);
    if (!passed)
        passed = sr::Array<sr::Ref<sr::Object>>::New(1);
    const sr::IntPtr method = AndroidJNIHelper::GetMethodID<R>(jclass, methodName, passed.Get(), isStatic);
    const sr::Ref<sr::Array<jvalue>> values = AndroidJNIHelper::CreateJNIArgArray(passed.Get());
    try
    {
        R result = ResultOf<R, Family>("The result", target, method, values.Get());
        AndroidJNIHelper::DeleteJNIArgArray(passed.Get(), values.Get());
        return result;
    }
    catch (...)
    {
        AndroidJNIHelper::DeleteJNIArgArray(passed.Get(), values.Get());
        throw;
    }
}

} // namespace AndroidJNIGeneric

template <class R>
std::string AndroidJNIHelper::GetSignature(sr::Array<sr::Ref<sr::Object>>* arguments)
{
    std::string signature = "(";
    for (uintptr_t i = 0; arguments && i < arguments->Length(); ++i)
        signature += GetSignature((*arguments)[i].Get());
    return signature + ")" + GetSignature(AndroidJNIGeneric::ClassOfResult<R>());
}

template <class R>
sr::IntPtr AndroidJNIHelper::GetMethodID(sr::IntPtr jclass, sr::String* name,
                                         sr::Array<sr::Ref<sr::Object>>* arguments, bool isStatic)
{
    const sr::Ref<sr::String> signature = sr::String::FromUtf8(GetSignature<R>(arguments));
    return GetMethodID(jclass, name, signature.Get(), isStatic);
}

template <class R>
sr::IntPtr AndroidJNIHelper::GetFieldID(sr::IntPtr jclass, sr::String* name, bool isStatic)
{
    const sr::Ref<sr::String> signature = sr::String::FromUtf8(GetSignature(AndroidJNIGeneric::ClassOfResult<R>()));
    return GetFieldID(jclass, name, signature.Get(), isStatic);
}

template <class R>
R AndroidJNIHelper::ConvertFromJNIArray(sr::IntPtr javaArray)
{
    using E = typename AndroidJNIGeneric::ArrayElement<R>::type;
    if constexpr (std::is_same_v<E, int32_t>)
        return AndroidJNIChecked::FromIntArray(javaArray);
    else if constexpr (std::is_same_v<E, bool>)
        return AndroidJNIChecked::FromBooleanArray(javaArray);
    else if constexpr (std::is_same_v<E, uint8_t>)
        return AndroidJNIChecked::FromByteArray(javaArray);
    else if constexpr (std::is_same_v<E, int16_t>)
        return AndroidJNIChecked::FromShortArray(javaArray);
    else if constexpr (std::is_same_v<E, int64_t>)
        return AndroidJNIChecked::FromLongArray(javaArray);
    else if constexpr (std::is_same_v<E, float>)
        return AndroidJNIChecked::FromFloatArray(javaArray);
    else if constexpr (std::is_same_v<E, double>)
        return AndroidJNIChecked::FromDoubleArray(javaArray);
    else if constexpr (std::is_same_v<E, char16_t>)
        return AndroidJNIChecked::FromCharArray(javaArray);
    else if constexpr (std::is_arithmetic_v<E>)
        return nullptr;
    else if constexpr (std::is_same_v<E, sr::Ref<sr::String>> || std::is_same_v<E, sr::Ref<AndroidJavaObjectHandle>>)
    {
        const int32_t length = AndroidJNIChecked::GetArrayLength(javaArray);
        R converted = sr::Array<E>::New(uintptr_t(std::max(length, 0)));
        for (int32_t i = 0; i < length; ++i)
        {
            const sr::IntPtr element = AndroidJNIChecked::GetObjectArrayElement(javaArray, i);
            if constexpr (std::is_same_v<E, sr::Ref<sr::String>>)
            {
                (*converted)[uintptr_t(i)] = AndroidJNIChecked::GetStringUTFChars(element);
                AndroidJNIChecked::DeleteLocalRef(element);
            }
            else
                (*converted)[uintptr_t(i)] = AndroidJavaObjectHandle::AndroidJavaObjectDeleteLocalRef(element);
        }
        return converted;
    }
    else
        AndroidJNIGeneric::RaiseUnsupported("An array element", AndroidJNIGeneric::ClassOfResult<E>());
}

template <class R>
R AndroidJavaObjectHandle::Call(sr::String* methodName, sr::Array<sr::Ref<sr::Object>>* arguments)
{
    return AndroidJNIGeneric::CallMethod<R, AndroidJNIGeneric::InstanceMethods>(m_jobject, m_jclass, false, methodName,
                                                                                arguments);
}

template <class R>
R AndroidJavaObjectHandle::CallStatic(sr::String* methodName, sr::Array<sr::Ref<sr::Object>>* arguments)
{
    return AndroidJNIGeneric::CallMethod<R, AndroidJNIGeneric::StaticMethods>(m_jclass, m_jclass, true, methodName,
                                                                              arguments);
}

template <class R>
R AndroidJavaObjectHandle::GetStatic(sr::String* fieldName)
{
    const sr::IntPtr field = AndroidJNIHelper::GetFieldID<R>(m_jclass, fieldName, true);
    return AndroidJNIGeneric::ResultOf<R, AndroidJNIGeneric::StaticFields>("The static field", m_jclass, field);
}

template <class T>
T CallAndroidStatic(sr::String* methodName, sr::Array<sr::Ref<sr::Object>>* arguments)
{
    const sr::Ref<AndroidJavaClassHandle> platform =
        sr::New<AndroidJavaClassHandle>(sr::Autorelease(sr::String::FromUtf8(kAndroidPlatformClass)));
    sr::Ref<sr::Array<sr::Ref<sr::Object>>> passed(arguments);
    if (!passed || passed->Length() == 0)
        passed = sr::Array<sr::Ref<sr::Object>>::New(0);
    try
    {
        T result = platform->template CallStatic<T>(methodName, passed.Get());
        platform->Dispose();
        return result;
    }
    catch (...)
    {
        platform->Dispose();
        throw;
    }
}

} // namespace KolviEngine
