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

// The raw calls under their script names (the internal-call slots themselves).
struct AndroidJNI
{
#define KV_JNI_RAW(Name_) static constexpr auto& Name_ = InternalCalls::AndroidJNI_##Name_;
    KV_JNI_RAW(FindClass) KV_JNI_RAW(GetObjectClass) KV_JNI_RAW(NewGlobalRef) KV_JNI_RAW(DeleteGlobalRef)
    KV_JNI_RAW(DeleteLocalRef) KV_JNI_RAW(FromReflectedMethod) KV_JNI_RAW(FromReflectedField)
    KV_JNI_RAW(ExceptionOccurred) KV_JNI_RAW(ExceptionClear)
    KV_JNI_RAW(GetMethodID) KV_JNI_RAW(GetStaticMethodID) KV_JNI_RAW(GetFieldID) KV_JNI_RAW(GetStaticFieldID)
    KV_JNI_RAW(NewStringUTF) KV_JNI_RAW(GetStringUTFChars)
    KV_JNI_RAW(CallStringMethod) KV_JNI_RAW(CallObjectMethod) KV_JNI_RAW(CallIntMethod)
    KV_JNI_RAW(CallBooleanMethod) KV_JNI_RAW(CallShortMethod) KV_JNI_RAW(CallByteMethod)
    KV_JNI_RAW(CallCharMethod) KV_JNI_RAW(CallFloatMethod) KV_JNI_RAW(CallDoubleMethod) KV_JNI_RAW(CallLongMethod)
    KV_JNI_RAW(CallStaticStringMethod) KV_JNI_RAW(CallStaticObjectMethod) KV_JNI_RAW(CallStaticIntMethod)
    KV_JNI_RAW(CallStaticBooleanMethod) KV_JNI_RAW(CallStaticShortMethod) KV_JNI_RAW(CallStaticByteMethod)
    KV_JNI_RAW(CallStaticCharMethod) KV_JNI_RAW(CallStaticFloatMethod) KV_JNI_RAW(CallStaticDoubleMethod)
    KV_JNI_RAW(CallStaticLongMethod)
    KV_JNI_RAW(GetStaticStringField) KV_JNI_RAW(GetStaticObjectField) KV_JNI_RAW(GetStaticBooleanField)
    KV_JNI_RAW(GetStaticByteField) KV_JNI_RAW(GetStaticCharField) KV_JNI_RAW(GetStaticShortField)
    KV_JNI_RAW(GetStaticIntField) KV_JNI_RAW(GetStaticLongField) KV_JNI_RAW(GetStaticFloatField)
    KV_JNI_RAW(GetStaticDoubleField)
    KV_JNI_RAW(ToBooleanArray) KV_JNI_RAW(ToByteArray) KV_JNI_RAW(ToCharArray) KV_JNI_RAW(ToShortArray)
    KV_JNI_RAW(ToIntArray) KV_JNI_RAW(ToLongArray) KV_JNI_RAW(ToFloatArray) KV_JNI_RAW(ToDoubleArray)
    KV_JNI_RAW(ToObjectArray)
    KV_JNI_RAW(FromBooleanArray) KV_JNI_RAW(FromByteArray) KV_JNI_RAW(FromCharArray) KV_JNI_RAW(FromShortArray)
    KV_JNI_RAW(FromIntArray) KV_JNI_RAW(FromLongArray) KV_JNI_RAW(FromFloatArray) KV_JNI_RAW(FromDoubleArray)
    KV_JNI_RAW(GetArrayLength) KV_JNI_RAW(GetObjectArrayElement) KV_JNI_RAW(NewObjectArray)
    KV_JNI_RAW(SetObjectArrayElement)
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
    KV_JNI_CHECKED(FindClass) KV_JNI_CHECKED(GetObjectClass) KV_JNI_CHECKED(FromReflectedMethod)
    KV_JNI_CHECKED(FromReflectedField)
    KV_JNI_CHECKED(GetMethodID) KV_JNI_CHECKED(GetStaticMethodID) KV_JNI_CHECKED(GetFieldID)
    KV_JNI_CHECKED(GetStaticFieldID)
    KV_JNI_CHECKED(NewStringUTF) KV_JNI_CHECKED(GetStringUTFChars)
    KV_JNI_CHECKED(CallStringMethod) KV_JNI_CHECKED(CallObjectMethod) KV_JNI_CHECKED(CallIntMethod)
    KV_JNI_CHECKED(CallBooleanMethod) KV_JNI_CHECKED(CallShortMethod) KV_JNI_CHECKED(CallByteMethod)
    KV_JNI_CHECKED(CallCharMethod) KV_JNI_CHECKED(CallFloatMethod) KV_JNI_CHECKED(CallDoubleMethod)
    KV_JNI_CHECKED(CallLongMethod)
    KV_JNI_CHECKED(CallStaticStringMethod) KV_JNI_CHECKED(CallStaticObjectMethod)
    KV_JNI_CHECKED(CallStaticIntMethod) KV_JNI_CHECKED(CallStaticBooleanMethod)
    KV_JNI_CHECKED(CallStaticShortMethod) KV_JNI_CHECKED(CallStaticByteMethod)
    KV_JNI_CHECKED(CallStaticCharMethod) KV_JNI_CHECKED(CallStaticFloatMethod)
    KV_JNI_CHECKED(CallStaticDoubleMethod) KV_JNI_CHECKED(CallStaticLongMethod)
    KV_JNI_CHECKED(GetStaticStringField) KV_JNI_CHECKED(GetStaticObjectField) KV_JNI_CHECKED(GetStaticBooleanField)
    KV_JNI_CHECKED(GetStaticByteField) KV_JNI_CHECKED(GetStaticCharField) KV_JNI_CHECKED(GetStaticShortField)
    KV_JNI_CHECKED(GetStaticIntField) KV_JNI_CHECKED(GetStaticLongField) KV_JNI_CHECKED(GetStaticFloatField)
    KV_JNI_CHECKED(GetStaticDoubleField)
    KV_JNI_CHECKED(ToBooleanArray) KV_JNI_CHECKED(ToByteArray) KV_JNI_CHECKED(ToCharArray)
    KV_JNI_CHECKED(ToShortArray) KV_JNI_CHECKED(ToIntArray) KV_JNI_CHECKED(ToLongArray)
    KV_JNI_CHECKED(ToFloatArray) KV_JNI_CHECKED(ToDoubleArray) KV_JNI_CHECKED(ToObjectArray)
    KV_JNI_CHECKED(FromBooleanArray) KV_JNI_CHECKED(FromByteArray) KV_JNI_CHECKED(FromCharArray)
    KV_JNI_CHECKED(FromShortArray) KV_JNI_CHECKED(FromIntArray) KV_JNI_CHECKED(FromLongArray)
    KV_JNI_CHECKED(FromFloatArray) KV_JNI_CHECKED(FromDoubleArray) KV_JNI_CHECKED(GetArrayLength)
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
