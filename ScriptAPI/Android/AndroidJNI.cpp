// The Java bridge's script side: handles of Java objects and classes, proxies, the checked calls
// and the conversion of script arguments into JNI values.
#include "ScriptAPI/Android/AndroidJNI.h"

#include <algorithm>

#include "Host/ScriptRuntime/Core/String.h"

namespace KolviEngine {

// Carries script calls into Java: turns names into class handles and member identifiers, script
// arguments into JNI values, and pending Java exceptions into script ones. A member is looked up
// by name and type descriptor; its arguments are converted by CreateJNIArgArray and released
// afterwards by DeleteJNIArgArray. JniWithCleanup releases short-lived local references on the
// normal and the raising path, while handles own global references until they are disposed or
// finalised. Two things are made on first use and then shared: the handle of java.lang.Class, and
// the reflection support class with its method identifiers.
KV_STRUCT(jvalue, "KolviEngine", "jvalue", kEngineAssembly)
{
    KV_F(z);
    KV_F(b);
    KV_F(c);
    KV_F(s);
    KV_F(i);
    KV_F(j);
    KV_F(f);
    KV_F(d);
    KV_F(l);
}

KV_REFLECT(AndroidJavaObjectHandle, "KolviEngine", "AndroidJavaObjectHandle", kEngineAssembly)
{
    KV_F(m_disposed).Private();
    KV_F(m_jobject).Private();
    KV_F(m_jclass).Private();
    KV_M(Dispose);
}

// No fields of its own to list: a class handle keeps its reference in m_jclass, which is listed
// with AndroidJavaObjectHandle.
KV_REFLECT(AndroidJavaClassHandle, "KolviEngine", "AndroidJavaClassHandle", kEngineAssembly) {}

KV_REFLECT(AndroidJavaProxy, "KolviEngine", "AndroidJavaProxy", kEngineAssembly)
{
    KV_F(javaInterface);
}

KV_REFLECT(AndroidJavaRunnableAdapter, "KolviEngine", "AndroidJavaRunnableAdapter", kEngineAssembly)
{
    KV_F(mRunnable).Private();
    KV_M(run);
}

KV_REFLECT(AndroidJavaError, "KolviEngine", "AndroidJavaError", kEngineAssembly)
{
    KV_F(mJavaStackTrace).Private();
}

namespace {

bool JniIsNull(sr::IntPtr reference)
{
    return reference == sr::IntPtr{};
}

// Autoreleased, so the text can be written inline as a call's argument and the caller has nothing
// to release.
sr::String* JavaText(const char* text)
{
    return sr::Autorelease(sr::String::FromUtf8(text));
}

// Copies the values into a new script array. An empty list gives an array of length zero, not
// null, and that is what the calls without arguments pass.
sr::Ref<sr::Array<jvalue>> JniValues(std::initializer_list<jvalue> values)
{
    sr::Ref<sr::Array<jvalue>> array = sr::Array<jvalue>::New(values.size());
    std::copy(values.begin(), values.end(), array->begin());
    return array;
}

jvalue JniObject(sr::IntPtr reference)
{
    jvalue value;
    value.l = reference;
    return value;
}

// The shared handle of java.lang.Class; it stays unset while it cannot be made.
sr::StaticRef<AndroidJavaClassHandle> s_JavaLangClass;

// Uses the constructor that takes a reference, not the one that takes a name. The latter goes
// through AndroidJavaObjectHandle::FindClass, which calls this function again and would never end.
AndroidJavaClassHandle& JavaLangClass()
{
    if (!s_JavaLangClass)
        s_JavaLangClass = sr::New<AndroidJavaClassHandle>(AndroidJNIChecked::FindClass(JavaText("java/lang/Class")));
    return *s_JavaLangClass;
}

// Runs `body`, then `cleanup` whether or not the body raised.
template <class Body, class Cleanup>
auto JniWithCleanup(Body body, Cleanup cleanup) -> decltype(body())
{
    try
    {
        if constexpr (std::is_void_v<decltype(body())>)
        {
            body();
            cleanup();
        }
        else
        {
            // The result is complete before cleanup runs, so the body can still use the references
            // that cleanup deletes.
            auto result = body();
            cleanup();
            return result;
        }
    }
    catch (...)
    {
        // The bare rethrow keeps the exception's own type, so an outer handler such as the one for
        // sr::ManagedException in JniLookUpMember still matches it.
        cleanup();
        throw;
    }
}

// Compares the exact class, with no widening: a boxed int32 is not a box of int64. The value is
// dereferenced, so null must be ruled out first.
template <class T>
bool JniIsBoxOf(sr::Object* value)
{
    return value->GetClass() == &sr::ClassOf<T>();
}

// A range test that depends on the order of sr::TypeKind: every kind from Boolean to R8 counts,
// including those that JniPrimitiveDescriptor has no letter for.
bool JniIsPrimitive(const sr::ClassInfo& cls)
{
    return cls.kind >= sr::TypeKind::Boolean && cls.kind <= sr::TypeKind::R8;
}

// Must not return: JniDescriptorOfClass and ConvertToJNIArray end in this call and have no return
// statement after it.
[[noreturn]] void JniRaiseUnconvertible(const sr::ClassInfo& cls)
{
    sr::Throw<sr::Exception>("A value of type '%s.%s' has no JNI form.", cls.ns, cls.name);
}

// A Java array of the primitive elements, or the null reference for a primitive without one.
sr::IntPtr PrimitiveArrayToJava(sr::ArrayBase* array)
{
    // The element kind decides the cast, so each case must name the element type that belongs to
    // its kind. U1, the unsigned script byte, is what travels as a Java byte.
    switch (array->ElementClass().kind)
    {
    case sr::TypeKind::Boolean:
        return AndroidJNIChecked::ToBooleanArray(static_cast<sr::Array<bool>*>(array));
    case sr::TypeKind::U1:
        return AndroidJNIChecked::ToByteArray(static_cast<sr::Array<uint8_t>*>(array));
    case sr::TypeKind::Char:
        return AndroidJNIChecked::ToCharArray(static_cast<sr::Array<char16_t>*>(array));
    case sr::TypeKind::I2:
        return AndroidJNIChecked::ToShortArray(static_cast<sr::Array<int16_t>*>(array));
    case sr::TypeKind::I4:
        return AndroidJNIChecked::ToIntArray(static_cast<sr::Array<int32_t>*>(array));
    case sr::TypeKind::I8:
        return AndroidJNIChecked::ToLongArray(static_cast<sr::Array<int64_t>*>(array));
    case sr::TypeKind::R4:
        return AndroidJNIChecked::ToFloatArray(static_cast<sr::Array<float>*>(array));
    case sr::TypeKind::R8:
        return AndroidJNIChecked::ToDoubleArray(static_cast<sr::Array<double>*>(array));
    default:
        return {};
    }
}

sr::IntPtr StringArrayToJava(sr::Array<sr::Ref<sr::String>>* array)
{
    sr::IntPtr stringClass = AndroidJNIChecked::FindClass(JavaText("java/lang/String"));
    return JniWithCleanup(
        [&] {
            sr::IntPtr javaArray = AndroidJNI::NewObjectArray(int32_t(array->Length()), stringClass, sr::IntPtr{});
            for (uintptr_t i = 0; i < array->Length(); ++i)
            {
                sr::IntPtr text = AndroidJNIChecked::NewStringUTF((*array)[i].Get());
                AndroidJNI::SetObjectArrayElement(javaArray, int32_t(i), text);
                // The Java array holds its own reference to the string by now. Deleting the local
                // one in each round keeps a long array from filling the table of local references.
                AndroidJNI::DeleteLocalRef(text);
            }
            return javaArray;
        },
        [&] { AndroidJNIChecked::DeleteLocalRef(stringClass); });
}

// The element class is the first non-null element's, or java.lang.Object once two differ.
sr::IntPtr HandleArrayToJava(sr::Array<sr::Ref<AndroidJavaObjectHandle>>* array)
{
    sr::Ref<sr::Array<sr::IntPtr>> references = sr::Array<sr::IntPtr>::New(array->Length());
    sr::IntPtr elementClass{};
    sr::IntPtr foundByName{};
    for (uintptr_t i = 0; i < array->Length(); ++i)
    {
        AndroidJavaObjectHandle* handle = (*array)[i].Get();
        // A null handle leaves its slot at the null reference and has no say in the element class.
        // If every handle is null, elementClass stays null too.
        if (!handle)
            continue;
        (*references)[i] = handle->GetRawObject();
        if (JniIsNull(elementClass))
            elementClass = handle->GetRawClass();
        else if (JniIsNull(foundByName) && elementClass != handle->GetRawClass())
            elementClass = foundByName = AndroidJNIChecked::FindClass(JavaText("java/lang/Object"));
    }
    // Only foundByName is deleted, because it is the one reference obtained here. A class taken
    // from a handle still belongs to that handle. If no lookup by name took place, foundByName is
    // null and the delete does nothing.
    return JniWithCleanup([&] { return AndroidJNIChecked::ToObjectArray(references.Get(), elementClass); },
                       [&] { AndroidJNIChecked::DeleteLocalRef(foundByName); });
}

const char* JniPrimitiveDescriptor(sr::TypeKind kind)
{
    switch (kind)
    {
    case sr::TypeKind::Boolean:
        return "Z";
    case sr::TypeKind::U1:
        return "B";
    case sr::TypeKind::Char:
        return "C";
    case sr::TypeKind::I2:
        return "S";
    case sr::TypeKind::I4:
        return "I";
    case sr::TypeKind::I8:
        return "J";
    case sr::TypeKind::R4:
        return "F";
    case sr::TypeKind::R8:
        return "D";
    default:
        return nullptr;
    }
}

// Arrays recurse on their element: an array of int32 arrays gives "[" + "[" + "I" = "[[I", and a
// string array gives "[Ljava/lang/String;". A handle is described as java.lang.Object whatever
// Java class it holds. A primitive without a letter falls through the first test.
std::string JniDescriptorOfClass(const sr::ClassInfo& cls)
{
    if (const char* primitive = JniPrimitiveDescriptor(cls.kind))
        return primitive;
    if (&cls == &sr::String::Class())
        return "Ljava/lang/String;";
    if (sr::IsSubclassOf(&cls, &AndroidJavaObjectHandle::Class()))
        return "Ljava/lang/Object;";
    if (cls.element)
        return "[" + JniDescriptorOfClass(*cls.element);
    JniRaiseUnconvertible(cls);
}

// Step 1 of a member lookup: the reflected member through the support class.
sr::IntPtr JniReflectedMember(sr::IntPtr lookup, sr::IntPtr jclass, sr::String* name, sr::String* signature,
                           bool isStatic)
{
    sr::IntPtr javaName = AndroidJNIChecked::NewStringUTF(name);
    // Declared outside the body so that cleanup can see it. If making the signature string raises,
    // this is still null and only javaName is deleted.
    sr::IntPtr javaSignature{};
    return JniWithCleanup(
        [&] {
            javaSignature = AndroidJNIChecked::NewStringUTF(signature);
            jvalue staticFlag;
            staticFlag.z = isStatic;
            // The order must match the parameters of the support class's lookups: class, name,
            // signature, static flag.
            sr::Ref<sr::Array<jvalue>> arguments =
                JniValues({JniObject(jclass), JniObject(javaName), JniObject(javaSignature), staticFlag});
            return AndroidJNIChecked::CallStaticObjectMethod(AndroidJavaReflection::Get().supportClass, lookup,
                                                             arguments.Get());
        },
        [&] {
            AndroidJNIChecked::DeleteLocalRef(javaName);
            AndroidJNIChecked::DeleteLocalRef(javaSignature);
        });
}

// The member lookup of both kinds: reflection first, the plain JNI lookup when that raises.
template <class FromReflected, class Plain>
sr::IntPtr JniLookUpMember(sr::IntPtr lookup, sr::IntPtr jclass, sr::String* name, sr::String* signature, bool isStatic,
                        FromReflected fromReflected, Plain plain)
{
    // Lives outside the lambdas because the body sets it and cleanup deletes it. The identifier
    // made from the reflected member is not a reference, so it stays usable after the delete.
    sr::IntPtr member{};
    try
    {
        // Only a raised exception leads to the plain lookup. A null identifier that comes back
        // without one is returned to the caller as it is.
        return JniWithCleanup(
            [&] {
                member = JniReflectedMember(lookup, jclass, name, signature, isStatic);
                return fromReflected(member);
            },
            [&] { AndroidJNIChecked::DeleteLocalRef(member); });
    }
    catch (const sr::ManagedException&)
    {
        // Kept because the plain lookup may raise as well. That second exception is dropped, and
        // the caller sees the reason the reflected lookup failed.
        std::exception_ptr first = std::current_exception();
        sr::IntPtr identifier{};
        try
        {
            identifier = plain(jclass, name, signature);
        }
        catch (const sr::ManagedException&)
        {
        }
        // The plain lookup can also fail quietly by answering null, which counts as a failure just
        // like a raise.
        if (!JniIsNull(identifier))
            return identifier;
        std::rethrow_exception(first);
    }
}

} // namespace

// --- handles

AndroidJavaObjectHandle::AndroidJavaObjectHandle(sr::IntPtr jobject)
{
    if (JniIsNull(jobject))
        sr::Throw<sr::Exception>("A Java object handle cannot be made from the null reference.");
    // The handle takes its own global references, which stay valid after the native frame that
    // supplied jobject has ended. The reference passed in remains the caller's to delete;
    // AndroidJavaObjectDeleteLocalRef does that for local ones.
    m_jobject = AndroidJNI::NewGlobalRef(jobject);
    sr::IntPtr localClass = AndroidJNI::GetObjectClass(jobject);
    m_jclass = AndroidJNI::NewGlobalRef(localClass);
    AndroidJNI::DeleteLocalRef(localClass);
}

void AndroidJavaObjectHandle::Release()
{
    if (m_disposed)
        return;
    // Set before the deletes, so a second Release returns early and no reference is deleted twice.
    // The two fields keep their old values, so this flag, not a null test, tells whether they are
    // live.
    m_disposed = true;
    // Needs the delete that accepts null: the class handle constructors fill in only m_jclass.
    AndroidJNIChecked::DeleteGlobalRef(m_jobject);
    AndroidJNIChecked::DeleteGlobalRef(m_jclass);
}

// Released here, the finaliser finds nothing more to do.
void AndroidJavaObjectHandle::Dispose()
{
    Release();
}

void AndroidJavaObjectHandle::Finalize()
{
    // The base finaliser runs after Release even if that raises.
    FinalizeAfter([this] { Release(); }, [this] { sr::Object::Finalize(); });
}

sr::Ref<AndroidJavaObjectHandle> AndroidJavaObjectHandle::FindClass(sr::String* name)
{
    // Class.forName expects dots, so "java/lang/String" becomes "java.lang.String", and both
    // spellings work. A null name is looked up as empty text.
    std::u16string dotted(name ? name->View() : std::u16string_view());
    std::replace(dotted.begin(), dotted.end(), u'/', u'.');
    AndroidJavaClassHandle& javaLangClass = JavaLangClass();
    // forName is a static method of java.lang.Class, so the shared handle's class serves both for
    // this lookup and as the target of the call below.
    sr::IntPtr forName = AndroidJNIHelper::GetMethodID(javaLangClass.GetRawClass(), JavaText("forName"),
                                                       JavaText("(Ljava/lang/String;)Ljava/lang/Class;"), true);
    sr::IntPtr javaName = AndroidJNIChecked::NewStringUTF(sr::Autorelease(sr::String::New(dotted)));
    sr::IntPtr found = JniWithCleanup(
        [&] {
            sr::Ref<sr::Array<jvalue>> arguments = JniValues({JniObject(javaName)});
            return AndroidJNIChecked::CallStaticObjectMethod(javaLangClass.GetRawClass(), forName, arguments.Get());
        },
        [&] { AndroidJNIChecked::DeleteLocalRef(javaName); });
    // A null answer is refused by the handle's constructor, so a class that was not found raises
    // here instead of giving an empty handle.
    return AndroidJavaObjectDeleteLocalRef(found);
}

// Takes over a local reference: the new handle has global ones, and the local one is deleted even
// when the constructor raises. The caller must not use jobject afterwards.
sr::Ref<AndroidJavaObjectHandle> AndroidJavaObjectHandle::AndroidJavaObjectDeleteLocalRef(sr::IntPtr jobject)
{
    return JniWithCleanup([&] { return sr::New<AndroidJavaObjectHandle>(jobject); },
                       [&] { AndroidJNIChecked::DeleteLocalRef(jobject); });
}

// The same transfer for a reference that is itself a class. It becomes m_jclass directly, whereas
// the object form would store the class of that class, java.lang.Class.
sr::Ref<AndroidJavaClassHandle> AndroidJavaObjectHandle::AndroidJavaClassDeleteLocalRef(sr::IntPtr jclass)
{
    return JniWithCleanup([&] { return sr::New<AndroidJavaClassHandle>(jclass); },
                       [&] { AndroidJNIChecked::DeleteLocalRef(jclass); });
}

AndroidJavaClassHandle::AndroidJavaClassHandle(sr::String* className)
{
    sr::Ref<AndroidJavaObjectHandle> classObject = FindClass(className);
    // The object found is the class itself, so its raw object is the reference wanted; its raw
    // class would be java.lang.Class. The new global reference is independent of classObject,
    // which can then be disposed at once.
    m_jclass = AndroidJNI::NewGlobalRef(classObject->GetRawObject());
    classObject->Dispose();
}

AndroidJavaClassHandle::AndroidJavaClassHandle(sr::IntPtr jclass)
{
    if (JniIsNull(jclass))
        sr::Throw<sr::Exception>("A Java class handle cannot be made from the null reference.");
    m_jclass = AndroidJNI::NewGlobalRef(jclass);
}

// In the initialiser the outer name is the member and the inner one the parameter. The interface
// is looked up here, so an unknown name raises while the proxy is being made.
AndroidJavaProxy::AndroidJavaProxy(sr::String* javaInterface)
    : javaInterface(sr::New<AndroidJavaClassHandle>(javaInterface))
{
}

AndroidJavaProxy::AndroidJavaProxy(const char* javaInterface)
    : javaInterface(sr::New<AndroidJavaClassHandle>(JavaText(javaInterface)))
{
}

AndroidJavaRunnableAdapter::AndroidJavaRunnableAdapter(sr::Ref<AndroidJavaRunnableCallback> runnable)
    : AndroidJavaProxy("java.lang.Runnable"), mRunnable(std::move(runnable))
{
}

// The name is that of the one method of java.lang.Runnable and is also the name listed for
// reflection, so keep the lower-case spelling.
void AndroidJavaRunnableAdapter::run()
{
    mRunnable->Invoke();
}

AndroidJavaError::AndroidJavaError(sr::Ref<sr::String> message, sr::Ref<sr::String> javaStackTrace)
    : sr::Exception(std::move(message)), mJavaStackTrace(std::move(javaStackTrace))
{
}

// The Java trace comes first, then the script trace, with nothing added between them. Without a
// Java trace only the script part remains.
std::string AndroidJavaError::StackTraceText() const
{
    return (mJavaStackTrace ? mJavaStackTrace->ToUtf8() : std::string()) + StackTrace();
}

// --- checked calls

void CheckForJavaException()
{
    // Uses the raw calls throughout: a checked call runs this function again after itself, so
    // using one here would recurse.
    sr::IntPtr exception = AndroidJNI::ExceptionOccurred();
    if (JniIsNull(exception))
        return;
    // Must come before the lookups below, since JNI allows very few calls while an exception is
    // pending. The local reference in exception stays valid after the clear and still supplies the
    // text and the trace.
    AndroidJNI::ExceptionClear();
    sr::IntPtr throwableClass = AndroidJNI::FindClass(JavaText("java/lang/Throwable"));
    sr::IntPtr logClass = AndroidJNI::FindClass(JavaText("android/util/Log"));
    JniWithCleanup(
        [&] {
            sr::IntPtr toText = AndroidJNI::GetMethodID(throwableClass, JavaText("toString"),
                                                        JavaText("()Ljava/lang/String;"));
            sr::IntPtr traceText = AndroidJNI::GetStaticMethodID(
                logClass, JavaText("getStackTraceString"), JavaText("(Ljava/lang/Throwable;)Ljava/lang/String;"));
            sr::Ref<sr::String> message(
                AndroidJNI::CallStringMethod(exception, toText, sr::Autorelease(JniValues({}))));
            sr::Ref<sr::String> trace(AndroidJNI::CallStaticStringMethod(
                logClass, traceText, sr::Autorelease(JniValues({JniObject(exception)}))));
            // Thrown inside the body so that the local references are deleted on the way out.
            // Message and trace are script strings by then and do not depend on them.
            sr::ThrowException(sr::New<AndroidJavaError>(message, trace));
        },
        [&] {
            AndroidJNI::DeleteLocalRef(exception);
            AndroidJNI::DeleteLocalRef(throwableClass);
            AndroidJNI::DeleteLocalRef(logClass);
        });
}

// Adds no exception check, unlike the checked calls, so a cleanup does not replace the exception
// already on its way with a pending Java one. Accepting null lets cleanups name references that
// were never obtained.
void AndroidJNIChecked::DeleteLocalRef(sr::IntPtr reference)
{
    if (!JniIsNull(reference))
        AndroidJNI::DeleteLocalRef(reference);
}

void AndroidJNIChecked::DeleteGlobalRef(sr::IntPtr reference)
{
    if (!JniIsNull(reference))
        AndroidJNI::DeleteGlobalRef(reference);
}

const AndroidJavaReflection& AndroidJavaReflection::Get()
{
    // A function-local static is set up once, even with several threads arriving together. If the
    // lambda raises, nothing is stored and the next call starts over.
    static const AndroidJavaReflection reflection = [] {
        AndroidJavaReflection found;
        auto staticMethod = [](const char* name, const char* signature) {
            sr::IntPtr localClass = AndroidJNIChecked::FindClass(JavaText("com/kolvi/engine/ReflectionSupport"));
            // Looks methods up with the checked JNI call, not with AndroidJNIHelper::GetMethodID,
            // which needs this same static and would enter its setup a second time.
            return JniWithCleanup(
                [&] { return AndroidJNIChecked::GetStaticMethodID(localClass, JavaText(name), JavaText(signature)); },
                [&] { AndroidJNIChecked::DeleteLocalRef(localClass); });
        };
        sr::IntPtr localClass = AndroidJNIChecked::FindClass(JavaText("com/kolvi/engine/ReflectionSupport"));
        // Made global because it is kept for later calls, while a local reference ends with its
        // native frame. The method identifiers are not references and are stored as they are.
        found.supportClass = AndroidJNI::NewGlobalRef(localClass);
        AndroidJNIChecked::DeleteLocalRef(localClass);
        found.constructorLookup =
            staticMethod("getConstructorID", "(Ljava/lang/Class;Ljava/lang/String;)Ljava/lang/reflect/Constructor;");
        // The parameter types stand for class, name, signature and static flag (Z).
        // JniReflectedMember fills its arguments in this order for the field lookup too, so change
        // all three together.
        found.methodLookup = staticMethod(
            "getMethodID", "(Ljava/lang/Class;Ljava/lang/String;Ljava/lang/String;Z)Ljava/lang/reflect/Method;");
        found.fieldLookup = staticMethod(
            "getFieldID", "(Ljava/lang/Class;Ljava/lang/String;Ljava/lang/String;Z)Ljava/lang/reflect/Field;");
        found.proxyMaker = staticMethod("newProxyInstance", "(ILjava/lang/Class;)Ljava/lang/Object;");
        return found;
    }();
    return reflection;
}

// --- the helper

sr::IntPtr AndroidJNIHelper::CreateJavaRunnable(sr::Ref<AndroidJavaRunnableCallback> runnable)
{
    // Wraps the delegate in an adapter, since only an AndroidJavaProxy can be handed on. Making
    // the adapter looks up java.lang.Runnable and raises if that class cannot be found.
    return CreateJavaProxy(sr::Autorelease(sr::New<AndroidJavaRunnableAdapter>(std::move(runnable))));
}

sr::IntPtr AndroidJNIHelper::CreateJavaProxy(AndroidJavaProxy* proxy)
{
    return InternalCalls::AndroidJNIHelper_CreateJavaProxy(proxy);
}

sr::IntPtr AndroidJNIHelper::GetMethodID(sr::IntPtr jclass, sr::String* name, sr::String* signature, bool isStatic)
{
    return JniLookUpMember(
        AndroidJavaReflection::Get().methodLookup, jclass, name, signature, isStatic,
        [](sr::IntPtr member) { return AndroidJNIChecked::FromReflectedMethod(member); },
        [isStatic](sr::IntPtr cls, sr::String* n, sr::String* s) {
            // JNI finds static and instance methods through different calls, so the flag given to
            // the reflected lookup must pick the call here as well.
            return isStatic ? AndroidJNIChecked::GetStaticMethodID(cls, n, s) : AndroidJNIChecked::GetMethodID(cls, n, s);
        });
}

// Follows the same path as GetMethodID but reads the identifier from a reflected field. JNI does
// not let a field identifier stand in for a method identifier.
sr::IntPtr AndroidJNIHelper::GetFieldID(sr::IntPtr jclass, sr::String* name, sr::String* signature, bool isStatic)
{
    return JniLookUpMember(
        AndroidJavaReflection::Get().fieldLookup, jclass, name, signature, isStatic,
        [](sr::IntPtr member) { return AndroidJNIChecked::FromReflectedField(member); },
        [isStatic](sr::IntPtr cls, sr::String* n, sr::String* s) {
            return isStatic ? AndroidJNIChecked::GetStaticFieldID(cls, n, s) : AndroidJNIChecked::GetFieldID(cls, n, s);
        });
}

// The result has one value per argument in the same order, and is empty for a null array. Strings,
// arrays, proxies and delegates get new Java references, while handles lend the ones they own.
// DeleteJNIArgArray depends on that split.
sr::Ref<sr::Array<jvalue>> AndroidJNIHelper::CreateJNIArgArray(sr::Array<sr::Ref<sr::Object>>* arguments)
{
    const uintptr_t count = arguments ? arguments->Length() : 0;
    sr::Ref<sr::Array<jvalue>> values = sr::Array<jvalue>::New(count);
    for (uintptr_t i = 0; i < count; ++i)
    {
        sr::Object* argument = (*arguments)[i].Get();
        jvalue& value = (*values)[i];
        // The order of the tests matters. Null goes first because the box tests dereference the
        // argument. The exact boxes precede the general primitive test, which would otherwise
        // store zero for them. Class handles precede object handles, because a class handle is one
        // too and must pass its class. A byte keeps its bits but becomes signed: 200 is passed as
        // -56.
        if (!argument)
            value.l = {};
        else if (JniIsBoxOf<int32_t>(argument))
            value.i = sr::Unbox<int32_t>(argument);
        else if (JniIsBoxOf<bool>(argument))
            value.z = sr::Unbox<bool>(argument);
        else if (JniIsBoxOf<uint8_t>(argument))
            value.b = int8_t(sr::Unbox<uint8_t>(argument));
        else if (JniIsBoxOf<int16_t>(argument))
            value.s = sr::Unbox<int16_t>(argument);
        else if (JniIsBoxOf<int64_t>(argument))
            value.j = sr::Unbox<int64_t>(argument);
        else if (JniIsBoxOf<float>(argument))
            value.f = sr::Unbox<float>(argument);
        else if (JniIsBoxOf<double>(argument))
            value.d = sr::Unbox<double>(argument);
        else if (JniIsBoxOf<char16_t>(argument))
            value.c = sr::Unbox<char16_t>(argument);
        else if (JniIsPrimitive(*argument->GetClass()))
            value.j = 0; // a primitive JNI has no kind for
        else if (auto* text = sr::As<sr::String>(argument))
            value.l = AndroidJNIChecked::NewStringUTF(text);
        else if (auto* javaClass = sr::As<AndroidJavaClassHandle>(argument))
            value.l = javaClass->GetRawClass();
        else if (auto* javaObject = sr::As<AndroidJavaObjectHandle>(argument))
            value.l = javaObject->GetRawObject();
        else if (auto* array = sr::As<sr::ArrayBase>(argument))
            value.l = ConvertToJNIArray(array);
        else if (auto* proxy = sr::As<AndroidJavaProxy>(argument))
            value.l = CreateJavaProxy(proxy);
        else if (auto* runnable = sr::As<AndroidJavaRunnableCallback>(argument))
            value.l = CreateJavaRunnable(sr::Ref<AndroidJavaRunnableCallback>(runnable));
        else
            JniRaiseUnconvertible(*argument->GetClass());
    }
    return values;
}

// Decides from each argument's type whether its value is a reference to delete, so it needs the
// same, unchanged argument array that CreateJNIArgArray was given.
void AndroidJNIHelper::DeleteJNIArgArray(sr::Array<sr::Ref<sr::Object>>* arguments, sr::Array<jvalue>* jniArguments)
{
    if (!arguments || !jniArguments)
        return;
    // The shorter length bounds the loop, so arrays of different sizes are not read past their
    // end.
    const uintptr_t count = std::min(arguments->Length(), jniArguments->Length());
    for (uintptr_t i = 0; i < count; ++i)
    {
        sr::Object* argument = (*arguments)[i].Get();
        // Must list exactly the kinds for which CreateJNIArgArray makes a new reference. Handles
        // are left out on purpose, as deleting theirs would break a handle still in use.
        if (sr::As<sr::String>(argument) || sr::As<AndroidJavaRunnableCallback>(argument) ||
            sr::As<AndroidJavaProxy>(argument) || sr::As<sr::ArrayBase>(argument))
            AndroidJNIChecked::DeleteLocalRef((*jniArguments)[i].l);
    }
}

// Handles one level only: an array whose elements are arrays raises, although JniDescriptorOfClass
// can describe it. A primitive element that JNI has no array for gives the null reference instead
// of raising.
sr::IntPtr AndroidJNIHelper::ConvertToJNIArray(sr::ArrayBase* array)
{
    const sr::ClassInfo& element = array->ElementClass();
    if (JniIsPrimitive(element))
        return PrimitiveArrayToJava(array);
    if (&element == &sr::String::Class())
        return StringArrayToJava(static_cast<sr::Array<sr::Ref<sr::String>>*>(array));
    if (sr::IsSubclassOf(&element, &AndroidJavaObjectHandle::Class()))
        return HandleArrayToJava(static_cast<sr::Array<sr::Ref<AndroidJavaObjectHandle>>*>(array));
    JniRaiseUnconvertible(element);
}

std::string AndroidJNIHelper::GetSignature(const sr::ClassInfo& type)
{
    return JniDescriptorOfClass(type);
}

namespace AndroidJNIGeneric {

// The caller supplies the start of the sentence: "The result" gives "The result type '...' is not
// one the Java bridge can carry."
void RaiseUnsupported(const char* what, const sr::ClassInfo& type)
{
    sr::Throw<sr::Exception>(std::string(what) + " type '" + sr::GetFullName(type) +
                             "' is not one the Java bridge can carry.");
}

} // namespace AndroidJNIGeneric

// Null has no class to inspect, so it is described as java.lang.Object. A proxy is described by
// the Java interface it stands for, not by its script class; everything else goes by its class.
std::string AndroidJNIHelper::GetSignature(sr::Object* argument)
{
    if (!argument)
        return "Ljava/lang/Object;";
    if (auto* proxy = sr::As<AndroidJavaProxy>(argument))
    {
        sr::IntPtr classOfClass = AndroidJNIChecked::FindClass(JavaText("java/lang/Class"));
        sr::Ref<sr::String> name = JniWithCleanup(
            [&] {
                // getName is an instance method of java.lang.Class, so it is looked up there and
                // called on the interface's class reference, which acts as the object.
                sr::IntPtr getName =
                    AndroidJNIChecked::GetMethodID(classOfClass, JavaText("getName"), JavaText("()Ljava/lang/String;"));
                return sr::Ref<sr::String>(AndroidJNIChecked::CallStringMethod(
                    proxy->javaInterface->GetRawClass(), getName, sr::Autorelease(JniValues({}))));
            },
            [&] { AndroidJNIChecked::DeleteLocalRef(classOfClass); });
        return "L" + (name ? name->ToUtf8() : std::string()) + ";";
    }
    return JniDescriptorOfClass(*argument->GetClass());
}

} // namespace KolviEngine
