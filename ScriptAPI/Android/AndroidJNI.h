#pragma once
// The script side of the bridge to Java (JNI): the raw calls, their checked forms (a pending Java
// exception becomes an AndroidJavaError), and the helper that turns script arguments into JNI
// values and looks members up. This platform has no Java virtual machine: the engine answers
// every raw call with zero or null, so no check finds an exception and no class handle can be
// made by name.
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
    BOTH(GetArrayLength) RAW(GetObjectArrayElement) RAW(NewObjectArray) RAW(SetObjectArrayElement)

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
        std::exception_ptr raised;
        if constexpr (std::is_void_v<Result>)
        {
            try
            {
                Slot(arguments...);
            }
            catch (const sr::ManagedException&)
            {
                raised = std::current_exception();
            }
            CheckForJavaException();
            if (raised)
                std::rethrow_exception(raised);
        }
        else
        {
            Result result{};
            try
            {
                result = Slot(arguments...);
            }
            catch (const sr::ManagedException&)
            {
                raised = std::current_exception();
            }
            CheckForJavaException();
            if (raised)
                std::rethrow_exception(raised);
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
};

} // namespace KolviEngine
