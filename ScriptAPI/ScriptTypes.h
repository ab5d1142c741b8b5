#pragma once
// The script-side classes and value types that internal-call signatures name, in their least form:
// the script base of engine objects' twins, and for every other class a C++ type of the right kind
// (a reference class, a value type or an enumeration) under its script name. The classes grow
// their members and reflection as the script API is written.
//
// KolviEngine::Object (the twin of an engine object: instance identifier at +16, engine address at
// +24) and the least form of every class, value type and enumeration an internal call names; the
// classes are grown here in place.
//
// Registered classes of "KolviEngine.dll" so far: Object, Component, Behaviour, UserBehaviour,
// GameObject, Transform, RectTransform, Light, Camera, Material, Shader (an engine object's twin is
// of the nearest of these to its class), ScriptableObject and RenderTexture (the method cache's
// kinds and checks), KolviException, and the coroutine classes the engine recognises when yielded:
// YieldInstruction with WaitForSeconds (its seconds the first field), WaitForEndOfFrame,
// WaitForFixedUpdate and Coroutine (the engine's record the first field; its finaliser hands the
// record back through "KolviEngine.Coroutine::ReleaseCoroutine", runs the base finaliser whatever
// that raises, and passes the exception on to the collector).
//
// Typed forms: CastTo<T> (null stays null, a T or subclass passes, anything else raises
// InvalidCastException "Unable to cast object of type 'A' to type 'B'."); GetComponent<T> of a
// component or game object goes through "GetComponentFastPath" and a two-cell result slot on the
// stack (no cast, no allocation); AddComponent<T>, GetOrAddComponent<T>, GetComponentInChildren<T>,
// GetComponentInParent<T>, Object::Instantiate<T>, Object::FindObjectOfType<T>, Resources::Load<T>,
// AssetBundle::LoadAsset<T>, ScriptableObject::CreateInstance<T> and RequestedAsset<T> (null until
// the bundle request is done) cast the non-generic result. Every typed components form
// (GetComponents<T>, ...InChildren<T>, ...InParent<T>, each as an array of T or into a list) is one
// GameObject::ComponentsOfType<T> over "GetComponentsInternal" (typed, except the list form on the
// object alone); a component's forward to its game object, its list form on itself to
// "GetComponentsForListInternal". Component::GetComponentSetVersion ("GetComponentSetVersion") is
// the game object's component-set version, for caches of its components;
// Component::IsGameObjectActiveInHierarchy ("IsGameObjectActiveInHierarchy") reads the game
// object's activeInHierarchy in one call (a component without a live object raises
// NullReferenceException, as the two reads would). Object::FindObjectsOfType<T> is
// ConvertObjects<T> of the search (a new T[], each element cast; a null array gives null or, when
// asked, raises). FindInParents<T> walks a transform's objects upwards to the first with a T.
//
// DrivenPropertyTracker: Add and Clear have no effect on this system.
//
// ScriptEvent<D>: a static event of one delegate type (another type raises InvalidCastException);
// FinalizeAfter: the finaliser shape every handle class uses (clean-up, then the base finaliser
// whatever it raised, then the exception passes on).
//
// Light, Renderer (its enabled state) and Gradient (its engine ramp, white, made by "Init" and
// freed by "Cleanup" in the finaliser, through FinalizeAfter) grow here. Quaternion has element
// access by index.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>

#include "Host/ScriptRuntime/ClassLib/DateTime.h"
#include "Host/ScriptRuntime/ClassLib/RuntimeType.h"
#include "Host/ScriptRuntime/Core/Delegate.h"
#include "Host/ScriptRuntime/Core/Exception.h"
#include "Host/ScriptRuntime/Core/ICallTable.h"
#include "Host/ScriptRuntime/Core/Reflect.h"
#include "ScriptAPI/Math/Mathf.h"

namespace sr {
class Enumerator;
template <class T>
class List;
template <class Signature>
class Func;
}

namespace KolviEngine {

// The engine's script assembly.
inline constexpr const char* kEngineAssembly = "KolviEngine.dll";

// A finaliser's shape: the clean-up, then the base finaliser even when the clean-up raised; the
// clean-up's exception passes on afterwards.
template <class Cleanup, class BaseFinalize>
void FinalizeAfter(Cleanup cleanup, BaseFinalize baseFinalize)
{
    std::exception_ptr failure;
    try
    {
        cleanup();
    }
    catch (const sr::ManagedException&)
    {
        failure = std::current_exception();
    }
    baseFinalize();
    if (failure)
        std::rethrow_exception(failure);
}

// KolviEngine.Object: the twin of an engine object. After the header: the engine object's
// instance identifier (0 once it is gone) and its address (null once it is gone).
struct Vector2;
struct Vector3;
struct Quaternion;
struct Matrix4x4;
struct Rect;
struct Ray;
class AnimationState;
class RenderTexture;
class Texture2D;
struct Keyframe;
enum class HideFlags : int32_t;
enum class SendMessageOptions : int32_t;
class GameObject;
class Transform;

// Raises InvalidCastException "Unable to cast object of type '<value's type>' to type '<target>'.".
[[noreturn]] void ThrowCastFailure(const sr::Object& value, const sr::ClassInfo& target);

// The typed cast of the generic forms: null stays null, a T (or a subclass or implementer of T)
// passes unchanged, anything else raises InvalidCastException naming both types.
template <class T, class U>
sr::Ref<T> CastTo(const sr::Ref<U>& value)
{
    sr::Object* object = value.Get();
    if (!object)
        return nullptr;
    if (!sr::IsSubclassOf(object->GetClass(), &sr::ClassOf<T>()))
        ThrowCastFailure(*object, sr::ClassOf<T>());
    return sr::Ref<T>(static_cast<T*>(object));
}

// The array of T the generic forms answer.
template <class T>
using ArrayOf = sr::Array<sr::Ref<T>>;

// What the array conversion does with a null array.
enum class NullArray
{
    kPassNull,
    kRaise,
};

// A new array of T as long as the object array, element i the typed cast of element i (an
// element of another type raises InvalidCastException). A null array gives null, or raises
// NullReferenceException when asked to.
template <class T>
sr::Ref<ArrayOf<T>> ConvertObjects(sr::RefArray* objects, NullArray whenNull = NullArray::kPassNull)
{
    if (!objects)
    {
        if (whenNull == NullArray::kRaise)
            sr::ThrowNullReference();
        return nullptr;
    }
    sr::Ref<ArrayOf<T>> converted = ArrayOf<T>::New(objects->Length());
    for (uintptr_t i = 0; i < objects->Length(); ++i)
        (*converted)[i] = CastTo<T>(sr::Ref<sr::Object>(objects->Slots()[i]));
    return converted;
}

class Object : public sr::Object
{
    KV_CLASS(Object, sr::Object)
public:
    int32_t m_InstanceID = 0;
    sr::IntPtr m_CachedPtr{};

    int32_t GetInstanceID() const { return m_InstanceID; }
    int32_t GetHashCode() override { return m_InstanceID; }
    // Anything that is not a handle counts as null.
    bool Equals(sr::Object* other) override;
    sr::String* ToString() override;

    // An unbound or dead handle (no engine object) is null to every comparison; Ref's bool
    // conversion and its == follow these two, and neither calls the engine.
    bool IsScriptNull() const { return m_CachedPtr == sr::IntPtr{}; }
    static bool ScriptEquals(const sr::Object* a, const sr::Object* b);
    // Both null, or one null and the other without an engine object, or equal identifiers.
    static bool CompareObjects(const Object* a, const Object* b);
    // The implicit bool conversion: false for null, never raises.
    static bool IsTruthy(const Object* object) { return object && object->IsAlive(); }
    bool IsAlive() const { return !IsScriptNull(); }

    sr::Ref<sr::String> get_name();
    void set_name(sr::String* name);
    HideFlags get_hideFlags();
    void set_hideFlags(HideFlags flags);

    // Clones; a null original raises ArgumentException without reaching the engine.
    static sr::Ref<Object> Instantiate(Object* original);
    static sr::Ref<Object> Instantiate(Object* original, const Vector3& position, const Quaternion& rotation);
    static void Destroy(Object* object, float delaySeconds = 0.0f);
    static void DestroyObject(Object* object, float delaySeconds = 0.0f);
    static void DestroyImmediate(Object* object, bool allowDestroyingAssets = false);
    static void DontDestroyOnLoad(Object* target);
    static sr::Ref<sr::ArrayBase> FindObjectsOfType(sr::Type* type);
    [[deprecated("use Object.FindObjectsOfType instead.")]] static sr::Ref<sr::ArrayBase> FindSceneObjectsOfType(
        sr::Type* type);
    [[deprecated("use Resources.FindObjectsOfTypeAll instead.")]] static sr::Ref<sr::ArrayBase>
    FindObjectsOfTypeIncludingAssets(sr::Type* type);
    // Element 0 of the search, or null when it found nothing.
    static sr::Ref<Object> FindObjectOfType(sr::Type* type);

    // Typed forms of the clone and the search.
    template <class T>
    static sr::Ref<T> Instantiate(T* original)
    {
        return CastTo<T>(Instantiate(static_cast<Object*>(original)));
    }
    template <class T>
    static sr::Ref<T> FindObjectOfType()
    {
        return CastTo<T>(FindObjectOfType(sr::TypeOf<T>()));
    }
    // Null when the engine refused the type (it logs why).
    template <class T>
    static sr::Ref<ArrayOf<T>> FindObjectsOfType()
    {
        sr::Ref<sr::ArrayBase> found = FindObjectsOfType(sr::TypeOf<T>());
        return ConvertObjects<T>(static_cast<sr::RefArray*>(found.Get()));
    }
    static bool DoesObjectWithInstanceIDExist(int32_t instanceID);
};

// A static event of delegate type D: adding and removing combine a handler in or take it out (a
// handler of another delegate type raises InvalidCastException and changes nothing); firing runs
// the handlers, first added first, and does nothing without any.
template <class D>
class ScriptEvent
{
public:
    void Add(const sr::Ref<sr::Delegate>& handler)
    {
        m_Handlers = Checked(sr::Delegate::Combine(m_Handlers, Checked(handler)));
    }
    void Remove(const sr::Ref<sr::Delegate>& handler)
    {
        m_Handlers = Checked(sr::Delegate::Remove(m_Handlers, Checked(handler)));
    }
    void Clear() { m_Handlers = nullptr; }
    template <class... A>
    void Fire(A... arguments) const
    {
        if (sr::Ref<D> handlers = m_Handlers)
            handlers->Invoke(arguments...);
    }

private:
    static sr::Ref<D> Checked(const sr::Ref<sr::Delegate>& chain)
    {
        if (chain && chain->GetClass() != &D::Class())
            sr::Throw<sr::InvalidCastException>("The handler is not of the event's delegate type.");
        return sr::Ref<D>(static_cast<D*>(chain.Get()));
    }

    sr::StaticRef<D> m_Handlers;
};

// The exception the engine raises for misuse that no system exception describes.
class KolviException : public sr::Exception
{
    KV_CLASS(KolviException, sr::Exception)
public:
    using Exception::Exception;
    KolviException() = default;
};

// Interface references cross internal calls as plain objects; these name them.
class IDictionaryObject : public sr::Object
{
};
class IEnumeratorObject : public sr::Object
{
};

} // namespace KolviEngine

namespace KolviEngine {

// The bridge to the Java virtual machine (JNI). References, method and field identifiers travel
// as pointer-sized values; zero is the null reference.
class AndroidJavaClassHandle;

// A Java object: global references of the object and of its class, deleted once (by Dispose
// or the finaliser).
class AndroidJavaObjectHandle : public sr::Object
{
    KV_CLASS(AndroidJavaObjectHandle, sr::Object)
public:
    AndroidJavaObjectHandle() = default;
    // Raises for the null reference; keeps global references of the object and of its class.
    explicit AndroidJavaObjectHandle(sr::IntPtr jobject);
    void Dispose();
    void Finalize() override;
    sr::IntPtr GetRawObject() const { return m_jobject; }
    sr::IntPtr GetRawClass() const { return m_jclass; }

    // The Java class of that name ("/" or "." between the parts), through java.lang.Class.
    static sr::Ref<AndroidJavaObjectHandle> FindClass(sr::String* name);
    // A new handle of a local reference, which is deleted afterwards (also when the wrapping raises).
    static sr::Ref<AndroidJavaObjectHandle> AndroidJavaObjectDeleteLocalRef(sr::IntPtr jobject);
    static sr::Ref<AndroidJavaClassHandle> AndroidJavaClassDeleteLocalRef(sr::IntPtr jclass);

    // A Java method of this object, a static method or a static field of its class, with a result
    // of type R: a primitive (int32_t, bool, uint8_t, int16_t, int64_t, float, double, char16_t),
    // a string, class or object handle, or an array of those (sr::Ref<...> for the reference
    // kinds). Defined in Android/AndroidJNI.h.
    template <class R>
    R Call(sr::String* methodName, sr::Array<sr::Ref<sr::Object>>* arguments);
    template <class R>
    R CallStatic(sr::String* methodName, sr::Array<sr::Ref<sr::Object>>* arguments);
    template <class R>
    R GetStatic(sr::String* fieldName);

    bool m_disposed = false;
    sr::IntPtr m_jobject{};
    sr::IntPtr m_jclass{};

protected:
    // Sets the disposed flag and deletes both global references; a second release does nothing.
    void Release();
};

// A Java class: the class reference only (the object reference is zero).
class AndroidJavaClassHandle final : public AndroidJavaObjectHandle
{
    KV_CLASS(AndroidJavaClassHandle, AndroidJavaObjectHandle)
public:
    // Looks the class up by name (AndroidJavaObjectHandle::FindClass).
    explicit AndroidJavaClassHandle(sr::String* className);
    // Raises for the null reference.
    explicit AndroidJavaClassHandle(sr::IntPtr jclass);
};

// Lets Java call script code through a Java interface.
class AndroidJavaProxy : public sr::Object
{
    KV_CLASS(AndroidJavaProxy, sr::Object)
public:
    explicit AndroidJavaProxy(sr::String* javaInterface);
    explicit AndroidJavaProxy(AndroidJavaClassHandle* javaInterface) : javaInterface(javaInterface) {}

    sr::Ref<AndroidJavaClassHandle> javaInterface;

protected:
    // For subclasses: the name's text is made once this object is under construction.
    explicit AndroidJavaProxy(const char* javaInterface);
};

using AndroidJavaRunnableCallback = sr::Func<void()>;

// A proxy of java.lang.Runnable that runs its delegate.
class AndroidJavaRunnableAdapter final : public AndroidJavaProxy
{
    KV_CLASS(AndroidJavaRunnableAdapter, AndroidJavaProxy)
public:
    explicit AndroidJavaRunnableAdapter(sr::Ref<AndroidJavaRunnableCallback> runnable);
    void run();

    sr::Ref<AndroidJavaRunnableCallback> mRunnable;
};

// A Java exception passed on to script code, with its Java stack trace.
class AndroidJavaError final : public sr::Exception
{
    KV_CLASS(AndroidJavaError, sr::Exception)
public:
    AndroidJavaError(sr::Ref<sr::String> message, sr::Ref<sr::String> javaStackTrace);
    // The Java stack trace, then the script one.
    std::string StackTraceText() const;

    sr::Ref<sr::String> mJavaStackTrace;
};

// How a play call treats the other animations: 0 stops those of the same layer.
enum class PlayMode : int32_t
{
    StopSameLayer = 0,
    // The engine's mode that stops every other state.
    StopAll = 4,
};

// The legacy animation component: plays clips by name and lists its states, all in the engine.
class Animation : public Object
{
    KV_CLASS(Animation, Object)
public:
    class Enumerator;

    void Stop();
    void Sample();
    bool get_isPlaying();
    // The state of the clip of that name.
    sr::Ref<AnimationState> get_Item(sr::String* name);
    // The default clip, or the named one; the engine answers whether it plays.
    bool Play(PlayMode mode = PlayMode::StopSameLayer);
    bool Play(sr::String* animation, PlayMode mode = PlayMode::StopSameLayer);
    sr::Ref<Enumerator> GetEnumerator();
    sr::Ref<AnimationState> GetStateAtIndex(int32_t index);
    int32_t GetStateCount();
};

// A curve of keyframes the engine evaluates; its one field is the engine's curve, made by the
// constructors and freed by the finaliser.
class AnimationCurve : public sr::Object
{
    KV_CLASS(AnimationCurve, sr::Object)
public:
    AnimationCurve();
    explicit AnimationCurve(sr::Array<Keyframe>* keys);
    // Frees the engine's curve; the base finaliser runs even when that raises, and the exception
    // passes on afterwards.
    void Finalize() override;

    float Evaluate(float time);
    // IndexOutOfRangeException outside 0 .. length - 1.
    Keyframe get_Item(int32_t index);
    int32_t get_length();

    sr::IntPtr m_Ptr{};
};

// The engine's playback state of one clip of an animation, held by its native pointer.
class AnimationState : public sr::Object
{
    KV_CLASS(AnimationState, sr::Object)
public:
    float get_time();
    void set_time(float value);
    void set_normalizedTime(float value);
    void set_speed(float value);
    float get_length();

    sr::IntPtr m_Ptr{};
};

class Animator;
class RuntimeAnimatorController;

// A loaded asset bundle.
class AssetBundle : public Object
{
    KV_CLASS(AssetBundle, Object)
public:
    // The first asset of the name and type, null when none; the name and type are checked first.
    sr::Ref<Object> LoadAsset(sr::String* name, sr::Type* type);
    template <class T>
    sr::Ref<T> LoadAsset(sr::String* name)
    {
        return CastTo<T>(LoadAsset(name, sr::TypeOf<T>()));
    }
    sr::Ref<class AssetBundleRequest> LoadAssetAsync(sr::String* name, sr::Type* type);
    // Crc 0 checks nothing.
    static sr::Ref<class AssetBundleCreateRequest> LoadFromMemoryAsync(sr::Array<uint8_t>* bytes, uint32_t crc = 0);
    void Unload(bool unloadAllLoadedObjects);
};

// The manifest of a build's bundles: their hashes and dependencies.
class AssetBundleManifest : public Object
{
    KV_CLASS(AssetBundleManifest, Object)
public:
    sr::Ref<sr::Array<sr::Ref<sr::String>>> GetAllAssetBundlesWithVariant();
    // Sixteen zero bytes for a name the manifest does not know.
    struct Hash128 GetAssetBundleHash(sr::String* name);
    sr::Ref<sr::Array<sr::Ref<sr::String>>> GetAllDependencies(sr::String* name);
};

// Sound data, also clips that scripts create and fill through callbacks. Every member without a
// body of its own wraps its internal call; the engine sides belong to the audio module (the
// bodies are in Audio/Audio.cpp, with those of the source and the filter below Behaviour).

// Fills the array with the clip's next samples.
using PCMReaderCallback = sr::Func<void(sr::Ref<sr::Array<float>>)>;
// Takes the new play position, in samples.
using PCMSetPositionCallback = sr::Func<void(int32_t)>;
// Takes whether the output device changed.
using AudioConfigurationChangeHandler = sr::Func<void(bool)>;

class AudioClip : public Object
{
    KV_CLASS(AudioClip, Object)
public:
    float get_length();
    int32_t get_samples();
    bool GetData(sr::Array<float>* data, int32_t offsetSamples);
    bool SetData(sr::Array<float>* data, int32_t offsetSamples);

    // A null name raises NullReferenceException; then the first count (samples, channels,
    // frequency) of 0 or less raises ArgumentException naming it. Nothing is made on an error.
    static sr::Ref<AudioClip> Create(sr::String* name, int32_t lengthSamples, int32_t channels, int32_t frequency,
                                     bool stream);
    static sr::Ref<AudioClip> Create(sr::String* name, int32_t lengthSamples, int32_t channels, int32_t frequency,
                                     bool stream, PCMReaderCallback* reader, PCMSetPositionCallback* positionSetter);

    // Called by the engine by name while it streams a script-made clip; without a callback they
    // do nothing. They read the fields without a lock.
    void InvokePCMReaderCallback_Internal(sr::Array<float>* data);
    void InvokePCMSetPositionCallback_Internal(int32_t position);

    sr::Ref<PCMReaderCallback> m_PCMReaderCallback;
    sr::Ref<PCMSetPositionCallback> m_PCMSetPositionCallback;
};

class AudioLowPassFilter;
class AudioSource;

// The stream of a network message's values; the engine's state packer in its first field.
class BitStream : public sr::Object
{
    KV_CLASS(BitStream, sr::Object)
public:
    sr::IntPtr m_Ptr{};
};

class BoxCollider;
class Camera;
class Canvas;
class CanvasGroup;
class CanvasRenderer;
struct CharacterInfo;
enum class FontStyle : int32_t;
class Collider;
class Collider2D;

struct Vector4;
struct Bounds;

// A colour of four float channels; nothing keeps them within 0..1.
struct Color
{
    KV_VALUE_TYPE(Color)

    float r = 0, g = 0, b = 0, a = 0;

    Color() = default;
    Color(float red, float green, float blue, float alpha = 1.0f) : r(red), g(green), b(blue), a(alpha) {}

    static Color get_red() { return Color(1, 0, 0, 1); }
    static Color get_green() { return Color(0, 1, 0, 1); }
    static Color get_white() { return Color(1, 1, 1, 1); }
    static Color get_black() { return Color(0, 0, 0, 1); }
    static Color get_yellow() { return Color(1, 235.0f / 255.0f, 4.0f / 255.0f, 1); }
    static Color get_cyan() { return Color(0, 1, 1, 1); }
    static Color get_gray() { return Color(0.5f, 0.5f, 0.5f, 1); }
    static Color get_clear() { return Color(0, 0, 0, 0); }

    // Alpha takes no part.
    float get_grayscale() const;
    float MaxChannel() const;
    // t is clamped into 0..1 first.
    static Color Lerp(const Color& from, const Color& to, float t);
    Vector4 ToVector4() const;
    // The red, green and blue channels through the engine's colour-space curves; alpha unchanged.
    Color ToLinearSpace() const;
    Color ToGammaSpace() const;
    // The hash of the Vector4 form.
    int32_t GetHashCode() const;
    sr::Ref<sr::String> ToString() const;

    Color operator+(const Color& other) const { return Color(r + other.r, g + other.g, b + other.b, a + other.a); }
    Color operator-(const Color& other) const { return Color(r - other.r, g - other.g, b - other.b, a - other.a); }
    Color operator*(float factor) const { return Color(r * factor, g * factor, b * factor, a * factor); }
    // Approximate: the squared channel differences sum to less than 1e-10.
    bool operator==(const Color& other) const;
    bool operator!=(const Color& other) const { return !(*this == other); }
    // Exact, channel by channel (a channel that is not a number equals one that is not); false
    // unless the object is a boxed colour.
    bool Equals(sr::Object* other) const;
};

// A colour of four byte channels.
struct Color32
{
    KV_VALUE_TYPE(Color32)

    uint8_t r = 0, g = 0, b = 0, a = 0;

    Color32() = default;
    Color32(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) : r(red), g(green), b(blue), a(alpha) {}

    // Each channel clamped into 0..1 (not a number gives 0), times 255, truncated.
    static Color32 FromColor(const Color& color);
    Color ToColor() const;
    sr::Ref<sr::String> ToString() const;
};

// The component lookup by T of a component or game object: no cast and no allocation, since the
// engine writes only components of the asked type into the two-cell result slot.
template <class T, class Receiver>
sr::Ref<T> LookUpComponent(Receiver& receiver)
{
    sr::Object* slot[2] = {};
    receiver.GetComponentFastPath(sr::TypeOf<T>(), slot);
    return sr::Ref<T>(static_cast<T*>(slot[0]));
}

// The twins of components, behaviours, game objects and transforms: the bindings take and hand
// out these classes, and an engine object gets a twin of the nearest of them to its class.
class Component : public Object
{
    KV_CLASS(Component, Object)
public:
    using ComponentArray = sr::Array<sr::Ref<Component>>;

    sr::Ref<GameObject> get_gameObject();
    // get_gameObject()->get_activeInHierarchy() in one engine call: a component without an object
    // or whose engine object is gone raises NullReferenceException, as that read does.
    bool IsGameObjectActiveInHierarchy();
    sr::Ref<Transform> get_transform();

    // The component of type T on this component's object, or null.
    template <class T>
    sr::Ref<T> GetComponent()
    {
        return LookUpComponent<T>(*this);
    }
    template <class T>
    sr::Ref<T> GetComponentInChildren(bool includeInactive = false)
    {
        return CastTo<T>(GetComponentInChildren(sr::TypeOf<T>(), includeInactive));
    }
    template <class T>
    sr::Ref<T> GetComponentInParent()
    {
        return CastTo<T>(GetComponentInParent(sr::TypeOf<T>()));
    }
    // The list form on this object asks the engine directly; the others are the game object's
    // (defined after GameObject) and raise NullReferenceException without one.
    template <class T>
    void GetComponents(sr::List<sr::Ref<T>>* results)
    {
        GetComponents(sr::TypeOf<T>(), results);
    }
    template <class T>
    sr::Ref<ArrayOf<T>> GetComponents();
    template <class T>
    sr::Ref<ArrayOf<T>> GetComponentsInChildren(bool includeInactive = false);
    template <class T>
    void GetComponentsInChildren(bool includeInactive, sr::List<sr::Ref<T>>* results);
    template <class T>
    sr::Ref<ArrayOf<T>> GetComponentsInParent(bool includeInactive = false);
    template <class T>
    void GetComponentsInParent(bool includeInactive, sr::List<sr::Ref<T>>* results);
    // Writes the found component, or null, into result[0]; result[1] is never written.
    void GetComponentFastPath(sr::Type* type, sr::Object** result);

    // These forward to the game object, and raise NullReferenceException when there is none.
    sr::Ref<Component> GetComponent(sr::Type* type);
    sr::Ref<Component> GetComponentInChildren(sr::Type* type, bool includeInactive = false);
    sr::Ref<ComponentArray> GetComponentsInChildren(sr::Type* type, bool includeInactive = false);
    sr::Ref<Component> GetComponentInParent(sr::Type* type);
    sr::Ref<ComponentArray> GetComponentsInParent(sr::Type* type, bool includeInactive = false);
    sr::Ref<ComponentArray> GetComponents(sr::Type* type);
    sr::Ref<sr::String> get_tag();
    void set_tag(sr::String* tag);

    sr::Ref<Component> GetComponent(sr::String* typeName);
    void GetComponents(sr::Type* type, sr::Object* resultList);
    // The number naming the object's current components and their order (0 for a component
    // without an object): it changes with every addition, removal or move and is never handed out
    // again.
    int64_t GetComponentSetVersion();
    bool CompareTag(sr::String* tag);

    void SendMessageUpwards(sr::String* methodName, sr::Object* value = nullptr, SendMessageOptions options = {});
    void SendMessageUpwards(sr::String* methodName, SendMessageOptions options);
    void SendMessage(sr::String* methodName, sr::Object* value = nullptr, SendMessageOptions options = {});
    void SendMessage(sr::String* methodName, SendMessageOptions options);
    void BroadcastMessage(sr::String* methodName, sr::Object* value = nullptr, SendMessageOptions options = {});
    void BroadcastMessage(sr::String* methodName, SendMessageOptions options);

private:
    GameObject& RequireGameObject(sr::Ref<GameObject>& holder);
};

class Behaviour : public Component
{
    KV_CLASS(Behaviour, Component)
public:
    bool get_enabled();
    void set_enabled(bool enabled);
    bool get_isActiveAndEnabled();
};

struct AnimatorStateInfo;

// The state-machine animation component (after Behaviour, its base). Names travel as the engine's
// hashes of them; a state jump without a layer or time passes -1 and negative infinity, which the
// engine reads as "not given".
class Animator : public Behaviour
{
    KV_CLASS(Animator, Behaviour)
public:
    static constexpr int32_t kAnyLayer = -1;
    static constexpr float kNoTime = -std::numeric_limits<float>::infinity();

    void SetFloat(sr::String* name, float value);
    void SetInteger(sr::String* name, int32_t value);
    void SetTrigger(sr::String* name);
    void ResetTrigger(sr::String* name);
    static int32_t StringToHash(sr::String* name);
    void Play(int32_t stateNameHash, int32_t layer = kAnyLayer, float normalizedTime = kNoTime);
    void Play(sr::String* stateName, int32_t layer = kAnyLayer, float normalizedTime = kNoTime);
    sr::Ref<RuntimeAnimatorController> get_runtimeAnimatorController();
    // The state the layer plays (ScriptAPI/Animator.h); zeros without a controller or such a layer.
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int32_t layerIndex);
};

// The controller asset an animator runs.
class RuntimeAnimatorController : public Object
{
    KV_CLASS(RuntimeAnimatorController, Object)
};

class Rigidbody;
class Rigidbody2D;
struct RaycastHit;
class Material;
class Texture;
class Mesh;

// The component that plays a clip, and the low-pass filter (after Behaviour, their base).
class AudioSource : public Behaviour
{
    KV_CLASS(AudioSource, Behaviour)
public:
    // The delay the engine reads as a count of samples at 44,100 per second.
    static constexpr uint64_t kDelaySampleRate = 44100;

    float get_volume();
    void set_volume(float volume);
    float get_pitch();
    void set_pitch(float pitch);
    float get_time();
    sr::Ref<AudioClip> get_clip();
    void set_clip(AudioClip* clip);
    void Play(uint64_t delaySamples = 0);
    void Stop();
    void Pause();
    bool get_isPlaying();
    void PlayOneShot(AudioClip* clip, float volumeScale = 1.0f);
    void set_spatialBlend(float blend);
    void set_loop(bool loop);
    void set_playOnAwake(bool playOnAwake);
    void set_mute(bool mute);

    // Plays the clip fully positional from a new object at the point, destroyed once the clip has
    // played at the time scale (at least 0.01). A null clip raises after the source started.
    static void PlayClipAtPoint(AudioClip* clip, const Vector3& position, float volume = 1.0f);
    // The name of the object PlayClipAtPoint makes.
    static constexpr const char* kOneShotObjectName = "One shot audio";
};

class AudioLowPassFilter : public Behaviour
{
    KV_CLASS(AudioLowPassFilter, Behaviour)
public:
    void set_cutoffFrequency(float frequency);
};

// The physics components' least forms: hit records and bodies hand out their twins.
class Collider : public Component
{
    KV_CLASS(Collider, Component)
public:
    bool get_enabled();
    void set_enabled(bool enabled);
    sr::Ref<Rigidbody> get_attachedRigidbody();
    // Whether the ray meets this collider within the distance; the hit is written in place.
    bool Raycast(const struct Ray& ray, RaycastHit& hit, float maxDistance);
};

class Collider2D : public Component
{
    KV_CLASS(Collider2D, Component)
public:
    sr::Ref<Rigidbody2D> get_attachedRigidbody();
};

class BoxCollider : public Collider
{
    KV_CLASS(BoxCollider, Collider)
public:
    void set_size(const struct Vector3& size);
};

// A handler of the canvases' will-render event.
using WillRenderCanvasesHandler = sr::Func<void()>;

class Canvas : public Behaviour
{
    KV_CLASS(Canvas, Behaviour)
public:
    // The handler must be a WillRenderCanvasesHandler (InvalidCastException otherwise, nothing
    // changes).
    static void add_willRenderCanvases(const sr::Ref<sr::Delegate>& handler);
    static void remove_willRenderCanvases(const sr::Ref<sr::Delegate>& handler);
    // The engine calls it once a frame before it updates its canvases: runs the handlers, the
    // oldest first.
    static void SendWillRenderCanvases();
    // The handlers run at once, outside the frame's normal point (the UI's layout and graphic
    // rebuild).
    static void ForceUpdateCanvases();

    int32_t get_renderMode();
    bool get_isRootCanvas();
    sr::Ref<Camera> get_worldCamera();
    float get_scaleFactor();
    void set_scaleFactor(float factor);
    float get_referencePixelsPerUnit();
    void set_referencePixelsPerUnit(float pixels);
    bool get_pixelPerfect();
    int32_t get_renderOrder();
    bool get_overrideSorting();
    void set_overrideSorting(bool overrideSorting);
    int32_t get_sortingOrder();
    void set_sortingOrder(int32_t order);
    int32_t get_sortingLayerID();
    void set_sortingLayerID(int32_t layer);
    sr::Ref<Canvas> get_rootCanvas();
    static sr::Ref<Material> GetDefaultCanvasMaterial();

    static sr::StaticRef<WillRenderCanvasesHandler> willRenderCanvases;
};

class CanvasGroup : public Behaviour
{
    KV_CLASS(CanvasGroup, Behaviour)
public:
    float get_alpha();
    void set_alpha(float alpha);
    bool get_interactable();
    bool get_blocksRaycasts();
    bool get_ignoreParentGroups();
    // The UI's raycast filter: the group lets rays through where it blocks them, whatever the point
    // and the camera.
    bool AcceptsRaycastAt(const struct Vector2& screenPoint, Camera* eventCamera);
};

class CanvasRenderer : public Component
{
    KV_CLASS(CanvasRenderer, Component)
public:
    void SetColor(const Color& color);
    Color GetColor();
    void EnableRectClipping(const struct Rect& rect);
    void DisableRectClipping();
    void set_hasPopInstruction(bool value);
    int32_t get_materialCount();
    void set_materialCount(int32_t count);
    void SetMaterial(Material* material, int32_t index);
    // The first material with its texture; the count grows to 1 when there was none.
    void SetMaterial(Material* material, Texture* texture);
    void SetTexture(Texture* texture);
    void set_popMaterialCount(int32_t count);
    void SetPopMaterial(Material* material, int32_t index);
    void SetMesh(Mesh* mesh);
    void Clear();
    bool get_cull();
    void set_cull(bool cull);
    int32_t get_absoluteDepth();
    bool get_hasMoved();
    // Moves on with every SetMesh and Clear; a version seen on one renderer never matches another's.
    int64_t get_geometryVersion();
    // Whether the geometry is still the version's and holds exactly the UI mesh builder's lists
    // (positions, colours, two texture coordinates, normals, tangents, indices).
    bool ShowsInterfaceGeometry(int64_t version, sr::Object* positions, sr::Object* colors, sr::Object* uv0s,
                                sr::Object* uv1s, sr::Object* normals, sr::Object* tangents, sr::Object* indices);

    // The UI mesh builder's pooled lists pass as plain script objects: vertices, positions,
    // colours, first and second texture coordinates, normals, tangents, then indices.
    static void SplitVertexStreams(sr::Object* vertices, sr::Object* positions, sr::Object* colors, sr::Object* uv0s,
                                   sr::Object* uv1s, sr::Object* normals, sr::Object* tangents, sr::Object* indices);
    static void AppendVertexStreams(sr::Object* vertices, sr::Object* positions, sr::Object* colors, sr::Object* uv0s,
                                    sr::Object* uv1s, sr::Object* normals, sr::Object* tangents);
    static void BuildVertexStream(sr::Object* vertices, sr::Object* positions, sr::Object* colors, sr::Object* uv0s,
                                  sr::Object* uv1s, sr::Object* normals, sr::Object* tangents, sr::Object* indices);
};

// A hook of the camera steps: the camera that takes the step.
using CameraEventHandler = sr::Func<void(sr::Ref<Camera>)>;

class Camera : public Behaviour
{
    KV_CLASS(Camera, Behaviour)
public:
    float get_fieldOfView();
    void set_fieldOfView(float degrees);
    float get_nearClipPlane();
    void set_nearClipPlane(float distance);
    float get_farClipPlane();
    void set_farClipPlane(float distance);
    float get_orthographicSize();
    void set_orthographicSize(float size);
    bool get_orthographic();
    float get_depth();
    float get_aspect();
    void set_aspect(float aspect);
    int32_t get_cullingMask();
    int32_t get_eventMask();
    int32_t get_clearFlags();
    sr::Ref<RenderTexture> get_targetTexture();
    Color get_backgroundColor();
    void set_backgroundColor(const Color& color);
    Rect get_rect();
    void set_rect(const Rect& rect);
    Rect get_pixelRect();
    void set_pixelRect(const Rect& rect);
    Matrix4x4 get_worldToCameraMatrix();
    void set_worldToCameraMatrix(const Matrix4x4& matrix);
    void ResetWorldToCameraMatrix();

    Vector3 WorldToScreenPoint(const Vector3& position);
    // z of the point is the distance from the camera.
    Vector3 ScreenToWorldPoint(const Vector3& position);
    Vector3 ScreenToViewportPoint(const Vector3& position);
    Ray ScreenPointToRay(const Vector3& position);
    // What the mouse dispatch asks of a camera at the pointer, in one call: false when skipping
    // cameras that render into a texture and this one does, or when the pointer is outside the
    // pixel rectangle (its right and top edges outside). Otherwise the event mask, and when that is
    // non-zero the culling mask AND the event mask, the far clip plane minus the near one, and the
    // ray through the pointer.
    bool MouseEventRay(const Vector3& pointer, int32_t skipRenderTexture, int32_t& eventMask, int32_t& castMask,
                       float& clipDepth, Ray& ray);
    // The game object hit first, or null; the trigger mode is always the global one.
    sr::Ref<GameObject> RaycastTry(const Ray& ray, float distance, int32_t layerMask);
    sr::Ref<GameObject> RaycastTry2D(const Ray& ray, float distance, int32_t layerMask);

    // Older names, kept for scripts.
    float get_fov() { return get_fieldOfView(); }
    void set_fov(float degrees) { set_fieldOfView(degrees); }
    float get_near() { return get_nearClipPlane(); }
    float get_far() { return get_farClipPlane(); }

    static sr::Ref<Camera> get_main();
    static sr::Ref<sr::Array<sr::Ref<Camera>>> get_allCameras();
    static int32_t get_allCamerasCount();
    // Fills the array with every camera and nulls after them; returns the count.
    static int32_t GetAllCameras(sr::Array<sr::Ref<Camera>>* cameras);
    // Changes whenever the camera list does (contents or order); a number is never handed out twice,
    // so an array filled at a version holds the list while the version stays.
    static int64_t GetAllCamerasVersion();

    // Called by the engine at each camera's steps; each runs its chain when it is not empty.
    static void FireOnPreCull(Camera* camera);
    static void FireOnPreRender(Camera* camera);
    static void FireOnPostRender(Camera* camera);

    // The system registers no hooks; the slots stay empty unless script code fills them.
    static sr::StaticRef<CameraEventHandler> preCullHooks;
    static sr::StaticRef<CameraEventHandler> preRenderHooks;
    static sr::StaticRef<CameraEventHandler> postRenderHooks;
};

// The base of the objects a coroutine yields to wait.
class YieldInstruction : public sr::Object
{
    KV_CLASS(YieldInstruction, sr::Object)
};

// The handle of a running coroutine, as StartCoroutine returns it; yielding it waits until that
// coroutine has finished. Its one field is the engine's coroutine record, which the handle keeps
// until it is finalised.
class Coroutine : public YieldInstruction
{
    KV_CLASS(Coroutine, YieldInstruction)
public:
    // Hands the record back; the base finaliser runs even when that raises, and the exception
    // passes on to the collector afterwards.
    void Finalize() override;

    sr::IntPtr m_Ptr{};
};

// A background operation of the engine (a scene, bundle or asset load, an authorisation
// request): its one field is the engine's operation, of which this object owns one reference
// until it is finalised. Yielding it from a coroutine resumes the coroutine once it is done.
class AsyncOperation : public YieldInstruction
{
    KV_CLASS(AsyncOperation, YieldInstruction)
public:
    ~AsyncOperation() override;

    bool get_isDone();
    float get_progress();
    int32_t get_priority();
    void set_priority(int32_t priority);
    bool get_allowSceneActivation();
    void set_allowSceneActivation(bool allow);

    sr::IntPtr m_Ptr{};
};

// The load of a bundle from bytes.
class AssetBundleCreateRequest : public AsyncOperation
{
    KV_CLASS(AssetBundleCreateRequest, AsyncOperation)
public:
    // Null until the bundle is loaded.
    sr::Ref<KolviEngine::Object> get_assetBundle();
    void DisableCompatibilityChecks();
};

// The load of assets from a bundle.
class AssetBundleRequest : public AsyncOperation
{
    KV_CLASS(AssetBundleRequest, AsyncOperation)
public:
    sr::Ref<KolviEngine::Object> get_asset();
    sr::Ref<sr::Array<sr::Ref<KolviEngine::Object>>> get_allAssets();
};

// The asset of a bundle load as a T: null while there is no request or it is not done.
template <class T>
sr::Ref<T> RequestedAsset(AssetBundleRequest* request)
{
    if (!request || !request->get_isDone())
        return nullptr;
    return CastTo<T>(request->get_asset());
}

// A change of one bounding sphere's state, as the engine reports it (8 bytes): the sphere's
// index, its previous and current state bytes (bit 7 visible, bits 0-6 the distance band).
struct CullingGroupEvent
{
    KV_VALUE_TYPE(CullingGroupEvent)

    int32_t m_Index = 0;
    uint8_t m_PrevState = 0;
    uint8_t m_ThisState = 0;
    uint16_t m_Padding = 0;

    int32_t get_index() const { return m_Index; }
};

// The load of a resource by path and type. Its asset is a fresh synchronous load of that path and
// type at every read; the request's own engine operation is not consulted.
class ResourceRequest : public AsyncOperation
{
    KV_CLASS(ResourceRequest, AsyncOperation)
public:
    sr::Ref<KolviEngine::Object> get_asset();

    sr::Ref<sr::String> m_Path;
    sr::Ref<sr::RuntimeType> m_Type;
};

// A script-owned culling group: the engine's group in its first field (zero after disposal) and
// the handler of state changes.
class CullingGroup : public sr::Object
{
    KV_CLASS(CullingGroup, sr::Object)
public:
    using StateChanged = sr::Func<void(CullingGroupEvent)>;

    // Releases the engine's group; the finaliser then has nothing to do.
    void Dispose();
    // A group still holding its engine group makes the engine log the missed disposal and release
    // it; the base finaliser runs whatever that raises, and the exception passes on afterwards.
    void Finalize() override;
    // Called by the engine by name: each of the count 8-byte events at the address goes to the
    // handler, read again before every event (a handler set to null meanwhile raises).
    static void SendEvents(CullingGroup* group, sr::IntPtr eventsAddress, int32_t count);

    sr::IntPtr m_Ptr{};
    sr::Ref<StateChanged> m_OnStateChanged;
};

// One immediate-mode GUI input event: the engine's record behind m_Native, read through the
// event calls. One master event is reused for every display and made current before each GUI
// pass (ScriptAPI/IMGUI/Event.cpp).
class Event : public sr::Object
{
    KV_CLASS(Event, sr::Object)
public:
    Event() : Event(0) {}
    explicit Event(int32_t displayIndex);
    // The base finaliser runs even when the clean-up raises; the exception passes on afterwards.
    void Finalize() override;

    static sr::Ref<Event> current();
    // Called by the engine by name before each GUI pass.
    static void Internal_MakeMasterEventCurrent(int32_t displayIndex);
    static bool PopEvent(Event* outEvent);

    int32_t get_type();
    int32_t get_rawType();
    int32_t GetTypeForControl(int32_t controlId);
    Vector2 get_mousePosition();
    int32_t get_modifiers();
    int32_t get_keyCode();
    char16_t get_character();
    sr::Ref<sr::String> get_commandName();
    bool get_isKey();
    bool get_isMouse();
    void Use();

    bool Equals(sr::Object* other) override;
    int32_t GetHashCode() override;
    sr::String* ToString() override;

    sr::IntPtr m_Native{};

    static sr::StaticRef<Event> s_Current;
    static sr::StaticRef<Event> s_MasterEvent;
};

enum class FocusType : int32_t
{
    Passive = 0,
    Keyboard = 1,
    Native = 2,
};

class Font;
// A handler of the fonts' static texture-rebuilt event: the font whose glyph texture was rebuilt.
using FontTextureRebuiltEventHandler = sr::Func<void(Font*)>;
// One font's own notice of its rebuilt texture.
using FontTextureRebuiltHandler = sr::Func<void()>;

class Font : public Object
{
    KV_CLASS(Font, Object)
public:
    // The handler must be a FontTextureRebuiltEventHandler (InvalidCastException otherwise,
    // nothing changes).
    static void add_textureRebuilt(const sr::Ref<sr::Delegate>& handler);
    static void remove_textureRebuilt(const sr::Ref<sr::Delegate>& handler);
    // The engine calls it when the font's glyph texture was rebuilt: runs the static event's
    // handlers, the oldest first, then the font's own handler (a null font raises after the event).
    static void InvokeTextureRebuilt_Internal(Font* font);

    // Null when the font has no material.
    sr::Ref<Material> get_material();
    bool get_dynamic();
    int32_t get_fontSize();
    // The glyph of a character at a size (0: the font's own) and style; false when the font has
    // none (a dynamic font's characters must be requested first).
    bool GetCharacterInfo(char16_t character, CharacterInfo& info, int32_t size, FontStyle style);
    // Puts the characters into the font's glyph texture at the size and style.
    bool RequestCharactersInTexture(sr::String* characters, int32_t size, FontStyle style);

    static sr::StaticRef<FontTextureRebuiltEventHandler> textureRebuilt;
    sr::Ref<FontTextureRebuiltHandler> m_TextureRebuiltHandler;
};

enum class FontStyle : int32_t
{
    Normal = 0,
    Bold = 1,
    Italic = 2,
    BoldAndItalic = 3,
};
KV_ENUM_DECL(FontStyle);

// Passed through to the physics unchanged.
// The numbers the engine reads; any other acts as a force.
enum class ForceMode : int32_t
{
    Force = 0,
    Impulse = 1,
    VelocityChange = 2,
    Acceleration = 5,
};

// The text, image and tooltip of a control. The three scratch contents spare allocations: one
// is valid until the next Temp of its kind or the end of the GUI pass.
class GUIContent : public sr::Object
{
    KV_CLASS(GUIContent, sr::Object)
public:
    GUIContent();
    explicit GUIContent(sr::String* text);
    explicit GUIContent(GUIContent* source);
    ~GUIContent() override;

    static sr::Ref<GUIContent> Temp(sr::String* text);
    static sr::Ref<GUIContent> Temp(Texture* image);
    // Run at the end of every GUI pass.
    static void ClearStaticCache();
    static GUIContent* none();
    static GUIContent* textScratch();
    static GUIContent* imageScratch();
    static GUIContent* textImageScratch();

    sr::Ref<sr::String> m_Text;
    sr::Ref<Texture> m_Image;
    sr::Ref<sr::String> m_Tooltip;
};

// A screen-space GUI element (the engine's GUI texture and text elements).
class GUIElement : public Behaviour
{
    KV_CLASS(GUIElement, Behaviour)
};

class GUILayer : public Behaviour
{
    KV_CLASS(GUILayer, Behaviour)
};

class GUIStyle;
class RectOffset;
enum class TextAnchor : int32_t;
enum class TextClipping : int32_t;
enum class ImagePosition : int32_t;

// One visual state of a style: its background and text colour. Taken from a style it is a view
// into the style's record and keeps the style alive; made with its constructor it owns a record.
class GUIStyleState : public sr::Object
{
    KV_CLASS(GUIStyleState, sr::Object)
public:
    GUIStyleState();
    ~GUIStyleState() override;
    // Frees an owned record only; the base finaliser runs even when that raises.
    void Finalize() override;
    static sr::Ref<GUIStyleState> FromStyle(GUIStyle* style, sr::IntPtr state);
    // The same through the background read that is safe while loading.
    static sr::Ref<GUIStyleState> FromStyleWhileLoading(GUIStyle* style, sr::IntPtr state);

    sr::Ref<Texture2D> get_background() const { return m_Background; }
    void set_textColor(const Color& color);

    sr::IntPtr m_Native{};
    sr::Ref<GUIStyle> m_SourceStyle;
    sr::Ref<Texture2D> m_Background;

private:
    template <class>
    friend class sr::ClassBuilder;
    struct OverStyle
    {
    };

public:
    GUIStyleState(OverStyle, GUIStyle* style, sr::IntPtr state);
};

// The settings of a style that the layout reads for every entry and group, read in one call.
// Offsets are left, right, top, bottom.
struct GUIStyleLayoutSettings
{
    // The style record's own fields, in the record's order (the engine copies and compares them as
    // one block); measuring reads the font size and style, the anchor and rich text.
    float fixedWidth = 0;
    float fixedHeight = 0;
    ImagePosition imagePosition{};
    int32_t margin[4] = {};
    int32_t padding[4] = {};
    int32_t fontSize = 0;
    int32_t fontStyle = 0;
    int32_t alignment = 0;
    bool stretchWidth = false;
    bool stretchHeight = false;
    bool wordWrap = false;
    bool richText = false;
    // What measuring reads besides: the font it takes (the style's own, else the default one, by
    // instance id; 0 for the built-in one) and the current display's scale.
    int32_t measuringFontID = 0;
    float pixelsPerPoint = 0;

    // Bit for bit: a kept measure is taken only for exactly the settings it was made with.
    bool operator==(const GUIStyleLayoutSettings& other) const
    {
        static_assert(sizeof(GUIStyleLayoutSettings) == 16 * sizeof(int32_t) + 4 * sizeof(bool), "no padding");
        return std::memcmp(this, &other, sizeof(GUIStyleLayoutSettings)) == 0;
    }
};

// What a layout control's start hands the engine and what it answers there: one block in place of
// five arguments, since every control of every pass makes the call.
struct GUILayoutControlQuery
{
    // Asked: set by the caller before every call (no initialisers, so that a control's start
    // clears only the answers).
    sr::IntPtr style;
    // The settings the entry compared at this place was measured under, or null.
    const GUIStyleLayoutSettings* compared;
    bool button;
    // Answered: the event's type in a pass; in a layout event the style's settings unless the
    // compared ones stand. The settings are not cleared first (the layout's own controls read them
    // only once answered, and every control of every pass starts with this block); the layout's
    // control start clears them for a caller whenever they were not answered.
    int32_t type = 0;
    union
    {
        GUIStyleLayoutSettings settings;
    };
    GUILayoutControlQuery() {}
};

// How a control looks and measures: a handle over the engine's style record, which it owns from
// its constructor to its finaliser. States and offsets are made on first use and then kept.
class GUIStyle : public sr::Object
{
    KV_CLASS(GUIStyle, sr::Object)
public:
    GUIStyle();
    // A record copied field by field from the other's, name included.
    explicit GUIStyle(GUIStyle* other);
    ~GUIStyle() override;
    void Finalize() override;

    // Index 0 to 7: normal, hover, active, focused, then the four of the "on" state.
    sr::Ref<GUIStyleState> GetState(int32_t index);
    // Copies the state's background and colour into this style's state (null: NullReferenceException);
    // the style keeps its own state object.
    void SetState(int32_t index, GUIStyleState* state);
    sr::Ref<GUIStyleState> get_normal() { return GetState(0); }
    sr::Ref<GUIStyleState> get_hover() { return GetState(1); }
    sr::Ref<GUIStyleState> get_active() { return GetState(2); }
    sr::Ref<GUIStyleState> get_focused() { return GetState(3); }
    sr::Ref<GUIStyleState> get_onNormal() { return GetState(4); }
    sr::Ref<GUIStyleState> get_onHover() { return GetState(5); }
    sr::Ref<GUIStyleState> get_onActive() { return GetState(6); }
    sr::Ref<GUIStyleState> get_onFocused() { return GetState(7); }
    void set_normal(GUIStyleState* state) { SetState(0, state); }
    void set_hover(GUIStyleState* state) { SetState(1, state); }
    void set_active(GUIStyleState* state) { SetState(2, state); }
    void set_focused(GUIStyleState* state) { SetState(3, state); }
    void set_onNormal(GUIStyleState* state) { SetState(4, state); }
    void set_onHover(GUIStyleState* state) { SetState(5, state); }
    void set_onActive(GUIStyleState* state) { SetState(6, state); }
    void set_onFocused(GUIStyleState* state) { SetState(7, state); }

    // Index 0 to 3: border, margin, padding, overflow.
    sr::Ref<RectOffset> GetOffset(int32_t index);
    void SetOffset(int32_t index, RectOffset* offset);
    sr::Ref<RectOffset> get_border();
    sr::Ref<RectOffset> get_margin();
    sr::Ref<RectOffset> get_padding();
    sr::Ref<RectOffset> get_overflow();
    void set_border(RectOffset* offset) { SetOffset(0, offset); }
    void set_margin(RectOffset* offset) { SetOffset(1, offset); }
    void set_padding(RectOffset* offset) { SetOffset(2, offset); }
    void set_overflow(RectOffset* offset) { SetOffset(3, offset); }

    sr::Ref<Font> get_font();
    void set_font(Font* font);
    sr::Ref<sr::String> get_name();
    void set_name(sr::String* name);
    TextAnchor get_alignment();
    void set_alignment(TextAnchor alignment);
    bool get_wordWrap();
    void set_wordWrap(bool wrap);
    bool get_richText();
    void set_richText(bool rich);
    TextClipping get_clipping();
    void set_clipping(TextClipping clipping);
    ImagePosition get_imagePosition();
    void set_imagePosition(ImagePosition position);
    Vector2 get_contentOffset();
    void set_contentOffset(const Vector2& offset);
    Vector2 get_clipOffset();
    void set_clipOffset(const Vector2& offset);
    float get_fixedWidth();
    void set_fixedWidth(float width);
    float get_fixedHeight();
    void set_fixedHeight(float height);
    bool get_stretchWidth();
    void set_stretchWidth(bool stretch);
    bool get_stretchHeight();
    void set_stretchHeight(bool stretch);
    int32_t get_fontSize();
    void set_fontSize(int32_t size);
    FontStyle get_fontStyle();
    void set_fontStyle(FontStyle style);
    // The font's line height rounded half to even.
    float get_lineHeight();
    // Whether the height follows the width in layout.
    bool IsHeightDependantOnWidth();
    // The fixed sizes, stretch, word wrap, image position, margin and padding as they stand.
    GUIStyleLayoutSettings GetLayoutSettings();

    void Draw(const Rect& position, bool isHover, bool isActive, bool on, bool hasKeyboardFocus);
    void Draw(const Rect& position, sr::String* text, bool isHover, bool isActive, bool on, bool hasKeyboardFocus);
    void Draw(const Rect& position, Texture* image, bool isHover, bool isActive, bool on, bool hasKeyboardFocus);
    void Draw(const Rect& position, GUIContent* content, bool isHover, bool isActive, bool on,
              bool hasKeyboardFocus);
    // The visual state follows the hot and keyboard controls; a null content logs an error and
    // draws nothing.
    void Draw(const Rect& position, GUIContent* content, int32_t controlId, bool on = false);
    // A control's prefix label, for the style of the record given.
    static void DrawPrefixLabel(sr::IntPtr style, const Rect& position, GUIContent* content, int32_t controlId,
                                bool on);
    // The caret before the character, only in repaint events, in the skin's cursor colour while
    // the flash shows it (the control id is not used).
    void DrawCursor(const Rect& position, GUIContent* content, int32_t controlId, int32_t characterIndex);
    // In any event: the background, the selection (or caret, or composition underline) of a
    // control with keyboard focus, then the content.
    void DrawWithTextSelection(const Rect& position, GUIContent* content, int32_t controlId, int32_t firstSelected,
                               int32_t lastSelected, bool drawSelectionAsComposition = false);
    Vector2 GetCursorPixelPosition(const Rect& position, GUIContent* content, int32_t cursorStringIndex);
    int32_t GetCursorStringIndex(const Rect& position, GUIContent* content, const Vector2& cursorPixelPosition);
    int32_t GetNumCharactersThatFitWithinWidth(sr::String* text, float width);

    Vector2 CalcSize(GUIContent* content);
    Vector2 CalcSizeWithConstraints(GUIContent* content, const Vector2& maximum);
    float CalcHeight(GUIContent* content, float width);
    void CalcMinMaxWidth(GUIContent* content, float* minWidth, float* maxWidth);
    // The content size plus the padding, rounded up; a fixed size wins.
    Vector2 CalcScreenSize(const Vector2& contentSize);

    sr::String* ToString() override;
    // The engine calls it after reading the style, maybe on its loading thread.
    void InternalOnAfterDeserialize();
    // The style the current skin has under the name, or the error style with an error logged when
    // there is no live current skin.
    static sr::Ref<GUIStyle> FromName(sr::String* name);
    // The shared empty style.
    static GUIStyle* none();

    sr::IntPtr m_Native{};
    sr::Ref<GUIStyleState> m_Normal, m_Hover, m_Active, m_Focused, m_OnNormal, m_OnHover, m_OnActive, m_OnFocused;
    sr::Ref<RectOffset> m_Border, m_Padding, m_Margin, m_Overflow;
    // Only keeps the font reachable.
    sr::Ref<Font> m_Font;
    static inline bool showKeyboardFocus = true;
    static sr::StaticRef<GUIStyle> s_None;

private:
    sr::Ref<GUIStyleState>& StateField(int32_t index);
    sr::Ref<RectOffset>& OffsetField(int32_t index);
};

class GUIText : public GUIElement
{
    KV_CLASS(GUIText, GUIElement)
public:
    void set_text(sr::String* text);
};

class GUITexture : public GUIElement
{
    KV_CLASS(GUITexture, GUIElement)
};

class GameObject : public Object
{
    KV_CLASS(GameObject, Object)
public:
    using ComponentArray = Component::ComponentArray;
    using TypeArray = sr::Array<sr::Ref<sr::Type>>;

    // A new handle bound to a new scene object; the components are added from index 0 up (a
    // null array raises NullReferenceException after the object exists).
    static sr::Ref<GameObject> Create(sr::String* name = nullptr);
    static sr::Ref<GameObject> Create(sr::String* name, TypeArray* components);

    sr::Ref<Component> AddComponent(sr::Type* type);
    sr::Ref<Component> GetComponent(sr::Type* type);

    // Typed forms, as the component's (the lookup through the result slot, the rest cast).
    template <class T>
    sr::Ref<T> GetComponent()
    {
        return LookUpComponent<T>(*this);
    }
    template <class T>
    sr::Ref<T> AddComponent()
    {
        return CastTo<T>(AddComponent(sr::TypeOf<T>()));
    }
    // The component of type T, added when there is none.
    template <class T>
    sr::Ref<T> GetOrAddComponent()
    {
        sr::Ref<T> found = GetComponent<T>();
        return found ? found : AddComponent<T>();
    }
    template <class T>
    sr::Ref<T> GetComponentInChildren(bool includeInactive = false)
    {
        return CastTo<T>(GetComponentInChildren(sr::TypeOf<T>(), includeInactive));
    }
    template <class T>
    sr::Ref<T> GetComponentInParent()
    {
        return CastTo<T>(GetComponentInParent(sr::TypeOf<T>()));
    }
    // Every component that is a T: on this object (inactive ones too), down the children or up
    // the parents (inactive objects only when asked), as a new array of T or written into the
    // list (which is then the only result).
    template <class T>
    sr::Ref<ArrayOf<T>> GetComponents()
    {
        return ComponentsOfType<T>(ComponentReach::kObject, true);
    }
    template <class T>
    void GetComponents(sr::List<sr::Ref<T>>* results)
    {
        ComponentsOfType<T>(ComponentReach::kObject, true, results);
    }
    template <class T>
    sr::Ref<ArrayOf<T>> GetComponentsInChildren(bool includeInactive = false)
    {
        return ComponentsOfType<T>(ComponentReach::kChildren, includeInactive);
    }
    template <class T>
    void GetComponentsInChildren(bool includeInactive, sr::List<sr::Ref<T>>* results)
    {
        ComponentsOfType<T>(ComponentReach::kChildren, includeInactive, results);
    }
    template <class T>
    sr::Ref<ArrayOf<T>> GetComponentsInParent(bool includeInactive = false)
    {
        return ComponentsOfType<T>(ComponentReach::kParents, includeInactive);
    }
    template <class T>
    void GetComponentsInParent(bool includeInactive, sr::List<sr::Ref<T>>* results)
    {
        ComponentsOfType<T>(ComponentReach::kParents, includeInactive, results);
    }
    void GetComponentFastPath(sr::Type* type, sr::Object** result);

    // The engine's one components query: typed (an array of the searched type rather than of
    // Component), recursive (down the children, or up the parents when reversed), inactive objects
    // too; with a list the components go into it and the result is null.
    sr::Ref<sr::ArrayBase> GetComponentsInternal(sr::Type* type, bool typed, bool recursive, bool includeInactive,
                                                 bool reverse, sr::Object* resultList);

    sr::Ref<Component> GetComponentInChildren(sr::Type* type, bool includeInactive = false);
    sr::Ref<Component> GetComponentInParent(sr::Type* type);
    // The event handlers of `type` on this object, or with `searchParents` on the first of it and
    // its parents that has any: its components of the type, a behaviour only while active and
    // enabled, on an object active in the hierarchy, in component order. They go into the list
    // when there is one (cleared first; empty when none was found). The object they are on, or null.
    sr::Ref<GameObject> FindEventHandlers(sr::Type* type, bool searchParents, sr::Object* handlers);
    // Always an array of Component, whatever type was searched; this object's own includes
    // inactive components.
    sr::Ref<ComponentArray> GetComponents(sr::Type* type);
    sr::Ref<ComponentArray> GetComponentsInChildren(sr::Type* type, bool includeInactive = false);
    sr::Ref<ComponentArray> GetComponentsInParent(sr::Type* type, bool includeInactive = false);

    sr::Ref<Transform> get_transform();
    GameObject* get_gameObject() { return this; }
    int32_t get_layer();
    void set_layer(int32_t layer);
    [[deprecated("GameObject.active is obsolete. Use GameObject.SetActive(), GameObject.activeSelf or "
                 "GameObject.activeInHierarchy.")]] bool get_active();
    bool get_activeSelf();
    bool get_activeInHierarchy();
    void SetActive(bool value);
    sr::Ref<sr::String> get_tag();
    void set_tag(sr::String* tag);

    void SendMessage(sr::String* methodName, sr::Object* value = nullptr, SendMessageOptions options = {});
    void BroadcastMessage(sr::String* methodName, sr::Object* value = nullptr, SendMessageOptions options = {});
    void BroadcastMessage(sr::String* methodName, SendMessageOptions options);

    static sr::Ref<GameObject> Find(sr::String* name);
    // The active game objects of a tag, in the engine's list order: the first, or null; all of
    // them (an empty array when none). A null or undefined tag raises.
    static sr::Ref<GameObject> FindWithTag(sr::String* tag);
    static sr::Ref<sr::Array<sr::Ref<GameObject>>> FindGameObjectsWithTag(sr::String* tag);
    // The engine's count of changes that can alter a walk's answer over the hierarchy (component
    // lists, enabled behaviours, active states, parents): an answer kept with it holds while it
    // reads the same.
    static int64_t GetHierarchyStateVersion();

    // The array of a components query as Component[]; another array type raises InvalidCastException.
    static sr::Ref<ComponentArray> AsComponentArray(sr::Ref<sr::ArrayBase> array);

private:
    enum class ComponentReach
    {
        kObject,
        kChildren,
        kParents,
    };
    // Every typed components form: the array cast to T[], or null after filling the list.
    template <class T>
    sr::Ref<ArrayOf<T>> ComponentsOfType(ComponentReach reach, bool includeInactive, sr::Object* results = nullptr)
    {
        const bool recursive = reach != ComponentReach::kObject;
        // The list form on this object alone asks untyped; the engine takes the list's element class.
        const bool typed = recursive || !results;
        return CastTo<ArrayOf<T>>(GetComponentsInternal(sr::TypeOf<T>(), typed, recursive, includeInactive,
                                                         reach == ComponentReach::kParents, results));
    }
};

template <class T>
sr::Ref<ArrayOf<T>> Component::GetComponents()
{
    sr::Ref<GameObject> owner;
    return RequireGameObject(owner).template GetComponents<T>();
}

template <class T>
sr::Ref<ArrayOf<T>> Component::GetComponentsInChildren(bool includeInactive)
{
    sr::Ref<GameObject> owner;
    return RequireGameObject(owner).template GetComponentsInChildren<T>(includeInactive);
}

template <class T>
void Component::GetComponentsInChildren(bool includeInactive, sr::List<sr::Ref<T>>* results)
{
    sr::Ref<GameObject> owner;
    RequireGameObject(owner).template GetComponentsInChildren<T>(includeInactive, results);
}

template <class T>
sr::Ref<ArrayOf<T>> Component::GetComponentsInParent(bool includeInactive)
{
    sr::Ref<GameObject> owner;
    return RequireGameObject(owner).template GetComponentsInParent<T>(includeInactive);
}

template <class T>
void Component::GetComponentsInParent(bool includeInactive, sr::List<sr::Ref<T>>* results)
{
    sr::Ref<GameObject> owner;
    RequireGameObject(owner).template GetComponentsInParent<T>(includeInactive, results);
}

// A colour ramp: its one field is the address of the engine's gradient, which this object makes
// in its constructor (white, opaque) and frees in its finaliser.
class Gradient : public sr::Object
{
    KV_CLASS(Gradient, sr::Object)
public:
    Gradient();
    // The base finaliser runs even when the clean-up raises; the exception passes on afterwards.
    void Finalize() override;

    sr::IntPtr m_Native{};
};

// A 128-bit hash: the engine's sixteen bytes seen as four 32-bit words, u0 first.
struct Hash128
{
    KV_VALUE_TYPE(Hash128)

    uint32_t u0 = 0, u1 = 0, u2 = 0, u3 = 0;

    // 32 lower-case hexadecimal digits, two a byte in memory order, made by the engine.
    sr::Ref<sr::String> ToString() const;
    // False unless the object is a boxed hash; then the four words.
    bool Equals(sr::Object* other) const;
    int32_t GetHashCode() const { return int32_t(u0 ^ u1 ^ u2 ^ u3); }
    bool operator==(const Hash128& other) const = default;
};

enum class HideFlags : int32_t
{
};

enum class IMECompositionMode : int32_t
{
};

enum class ImagePosition : int32_t
{
    ImageLeft = 0,
    ImageAbove = 1,
    ImageOnly = 2,
    TextOnly = 3,
};

struct Internal_DrawArguments;

struct Internal_DrawWithTextSelectionArguments;

// What ties a body to another; the body rows belong to the physics module.
class Joint : public Component
{
    KV_CLASS(Joint, Component)
public:
    sr::Ref<Rigidbody> get_connectedBody();
    void set_connectedBody(Rigidbody* body);
    void set_anchor(const struct Vector3& anchor);
};

struct Keyframe
{
    KV_VALUE_TYPE(Keyframe)

    float time = 0, value = 0, inTangent = 0, outTangent = 0;

    Keyframe() = default;
    // Both tangents 0.
    Keyframe(float time_, float value_) : time(time_), value(value_) {}
    Keyframe(float time_, float value_, float inTangent_, float outTangent_)
        : time(time_), value(value_), inTangent(inTangent_), outTangent(outTangent_)
    {
    }
};

// A light: colour, intensity, range and shadow settings.
class Light : public Behaviour
{
    KV_CLASS(Light, Behaviour)
public:
    struct Color get_color();
    void set_color(const struct Color& color);
    float get_intensity();
    void set_intensity(float intensity);
    float get_shadowStrength();
    void set_shadowStrength(float strength);
    void set_shadowBias(float bias);
    void set_range(float range);
};

// Lower values are more severe; Exception stands outside that order.
enum class LogType : int32_t
{
    Error = 0,
    Assert = 1,
    Warning = 2,
    Log = 3,
    Exception = 4,
};

class Shader;
class Texture;

// A shader with values for its properties. Properties are named by text or by the identifier
// Shader::PropertyToID gives; the named forms ask for the identifier first.
class Material : public Object
{
    KV_CLASS(Material, Object)
public:
    // A copy of the source (its shader, values and settings); null raises NullReferenceException.
    static sr::Ref<Material> Create(Material* source);

    sr::Ref<Shader> get_shader();
    void set_shader(Shader* shader);
    // "_Color" and "_MainTex".
    Color get_color();
    void set_color(const Color& color);
    sr::Ref<Texture> get_mainTexture();
    void set_mainTexture(Texture* texture);
    Vector2 get_mainTextureOffset();
    void set_mainTextureOffset(const Vector2& offset);
    Vector2 get_mainTextureScale();
    void set_mainTextureScale(const Vector2& scale);
    void set_renderQueue(int32_t queue);

    void SetColor(int32_t nameID, const Color& color);
    void SetColor(sr::String* name, const Color& color);
    Color GetColor(int32_t nameID);
    Color GetColor(sr::String* name);
    // A vector is a colour of its four components, x as red.
    void SetVector(sr::String* name, const Vector4& vector);
    Vector4 GetVector(sr::String* name);
    void SetFloat(int32_t nameID, float value);
    void SetFloat(sr::String* name, float value);
    // Stored as a float.
    void SetInt(sr::String* name, int32_t value);
    float GetFloat(int32_t nameID);
    float GetFloat(sr::String* name);
    void SetTexture(int32_t nameID, Texture* texture);
    void SetTexture(sr::String* name, Texture* texture);
    sr::Ref<Texture> GetTexture(int32_t nameID);
    sr::Ref<Texture> GetTexture(sr::String* name);
    bool HasProperty(int32_t nameID);
    bool HasProperty(sr::String* name);
    // (1, 1) and (0, 0) for a property the material lacks.
    Vector2 GetTextureOffset(sr::String* name);
    Vector2 GetTextureScale(sr::String* name);
    void SetTextureOffset(sr::String* name, const Vector2& offset);
    void SetTextureScale(sr::String* name, const Vector2& scale);
    void EnableKeyword(sr::String* keyword);
    void DisableKeyword(sr::String* keyword);
};

// Sixteen floats column by column: element [row, column] is m[row + column * 4].
struct Matrix4x4
{
    float m[16] = {};

    float get_Item(int32_t index) const;
    float get_Item(int32_t row, int32_t column) const { return get_Item(row + column * 4); }
    struct Vector4 GetColumn(int32_t column) const;
    // The top three rows only.
    struct Vector3 MultiplyPoint3x4(const struct Vector3& point) const;
    static Matrix4x4 Inverse(const Matrix4x4& matrix);
    Matrix4x4 get_inverse() const { return Inverse(*this); }
    static Matrix4x4 TRS(const struct Vector3& position, const Quaternion& rotation, const struct Vector3& scale);

    bool Equals(const Matrix4x4& other) const;
    int32_t GetHashCode() const;
    sr::Ref<sr::String> ToString() const;
};

Matrix4x4 operator*(const Matrix4x4& lhs, const Matrix4x4& rhs);

// A mesh that scripts build: channels set from lists (a null list clears the channel), the
// triangles of one sub-mesh, and the arrays read back.
class Mesh : public Object
{
    KV_CLASS(Mesh, Object)
public:
    // A new empty mesh.
    static sr::Ref<Mesh> Create();
    // Keeps the vertex layout.
    void Clear();
    void set_vertices(sr::Array<Vector3>* positions);
    void set_uv(sr::Array<Vector2>* uvs);
    void set_triangles(sr::Array<int32_t>* triangles);
    void RecalculateNormals();
    void SetVertices(sr::List<Vector3>* positions);
    void SetColors(sr::List<Color32>* colors);
    // Two components per element and the list's count, read from its backing array; a null list
    // raises NullReferenceException.
    void SetUVs(int32_t channel, sr::List<Vector2>* uvs);
    void SetNormals(sr::List<Vector3>* normals);
    void SetTangents(sr::List<Vector4>* tangents);
    void SetTriangles(sr::List<int32_t>* triangles, int32_t subMesh);
    // What Clear, then SetVertices, SetColors, SetUVs of channels 0 and 1, SetNormals and
    // SetTangents, then SetTriangles of sub-mesh 0 leave, in one engine call: the widget layer's
    // mesh fill.
    void SetInterfaceGeometry(sr::List<Vector3>* positions, sr::List<Color32>* colors, sr::List<Vector2>* uv0,
                              sr::List<Vector2>* uv1, sr::List<Vector3>* normals, sr::List<Vector4>* tangents,
                              sr::List<int32_t>* triangles);
    void RecalculateBounds();
    sr::Ref<sr::Array<Vector3>> get_vertices();
    sr::Ref<sr::Array<Color32>> get_colors32();
    sr::Ref<sr::Array<Vector2>> get_uv();
    sr::Ref<sr::Array<Vector2>> get_uv2();
    sr::Ref<sr::Array<Vector3>> get_normals();
    sr::Ref<sr::Array<Vector4>> get_tangents();
    sr::Ref<sr::Array<int32_t>> GetIndices(int32_t subMesh);
};

class MeshFilter : public Component
{
    KV_CLASS(MeshFilter, Component)
public:
    // The filter's own mesh, a copy of the shared one made on the first read.
    sr::Ref<Mesh> get_mesh();
    void set_mesh(Mesh* mesh);
    sr::Ref<Mesh> get_sharedMesh();
};

// A participant of a legacy networked game, by its player index (-1 unassigned). Its addresses
// are asked of the engine: this peer's own when the index is this peer's.
struct NetworkPlayer
{
    KV_VALUE_TYPE(NetworkPlayer)

    int32_t index = 0;

    NetworkPlayer() = default;
    explicit NetworkPlayer(int32_t playerIndex) : index(playerIndex) {}
    // Logs an error and makes player 0: players come from the network, not from addresses.
    NetworkPlayer(sr::String* ip, int32_t port);

    sr::Ref<sr::String> get_ipAddress() const;
    int32_t get_port() const;
    sr::Ref<sr::String> get_guid() const;
    sr::Ref<sr::String> get_externalIP() const;
    int32_t get_externalPort() const;
    static NetworkPlayer get_unassigned() { return NetworkPlayer(-1); }

    friend bool operator==(const NetworkPlayer& a, const NetworkPlayer& b) { return a.index == b.index; }
    bool Equals(const NetworkPlayer& other) const { return index == other.index; }
    int32_t GetHashCode() const { return index; }
    sr::Ref<sr::String> ToString() const;
};

// The identifier of a network view: level prefix, identifier, kind (1 a scene view); all zero
// is the unassigned identifier. Equality and text are the engine's.
struct NetworkViewID
{
    KV_VALUE_TYPE(NetworkViewID)

    uint32_t a = 0; // level prefix
    uint32_t b = 0; // identifier
    int32_t c = 0;  // kind

    static NetworkViewID get_unassigned();
    bool get_isMine() const;
    NetworkPlayer get_owner() const;

    friend bool operator==(const NetworkViewID& lhs, const NetworkViewID& rhs);
    bool Equals(const NetworkViewID& other) const { return *this == other; }
    int32_t GetHashCode() const { return int32_t(a ^ b ^ uint32_t(c)); }
    sr::Ref<sr::String> ToString() const;
};

class NetworkView;

// What a remote call or a state update carries about its origin.
struct NetworkMessageInfo
{
    KV_VALUE_TYPE(NetworkMessageInfo)

    double m_TimeStamp = 0;
    NetworkPlayer m_Sender;
    NetworkViewID m_ViewID;

    double get_timestamp() const { return m_TimeStamp; }
    NetworkPlayer get_sender() const { return m_Sender; }
    // Null, after logging an error, for a message without a view.
    sr::Ref<NetworkView> get_networkView() const;
};
static_assert(sizeof(NetworkMessageInfo) == 24);

// The component that names its game object across the network.
class NetworkView : public Behaviour
{
    KV_CLASS(NetworkView, Behaviour)
public:
    // Null when no view has the identifier (the engine logs it).
    static sr::Ref<NetworkView> Find(const NetworkViewID& viewID);
};

// The legacy particle animator.
class ParticleAnimator : public Component
{
    KV_CLASS(ParticleAnimator, Component)
public:
    // Destroy the game object once its particles are gone.
    void set_autodestruct(bool autodestruct);
};

struct ParticleCollisionEvent;

// The legacy particle emitter.
class ParticleEmitter : public Component
{
    KV_CLASS(ParticleEmitter, Component)
public:
    void set_emit(bool emit);
    int32_t get_particleCount();
};

// The particle system component. Play, Clear and IsAlive reach the system and, with children,
// the particle systems of the connected chain of child transforms below it.
class ParticleSystem : public Component
{
    KV_CLASS(ParticleSystem, Component)
public:
    float get_startDelay();
    void set_enableEmission(bool enabled);
    float get_startSpeed();
    void set_startSpeed(float speed);
    float get_startSize();
    void set_startSize(float size);
    float get_startLifetime();
    void set_startLifetime(float lifetime);

    void Play() { Play(true); }
    void Play(bool withChildren);
    void Clear() { Clear(true); }
    void Clear(bool withChildren);
    bool IsAlive() { return IsAlive(true); }
    // With children: this system or one of its direct particle-system children is alive.
    bool IsAlive(bool withChildren);

    // What the iteration calls on each system; true stops the walk.
    using ParticleSystemVisitor = bool (*)(ParticleSystem* system);

private:
    bool IterateParticleSystems(bool withChildren, ParticleSystemVisitor visitor);
    static bool IterateParticleSystemsRecursive(Transform* transform, ParticleSystemVisitor visitor);
};

// The collision-event queries over a system.
class ParticleCollisionQueries
{
public:
    static int32_t GetSafeCollisionEventSize(ParticleSystem* system);
    // Copies the events with the game object's colliders, at most the array's length.
    static int32_t GetCollisionEvents(ParticleSystem* system, GameObject* gameObject,
                                      sr::Array<ParticleCollisionEvent>* events);
};

// Rotations: products, comparisons and angles here; building and inverting one asks the engine.
struct Quaternion
{
    KV_VALUE_TYPE(Quaternion)

    float x = 0, y = 0, z = 0, w = 0;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quaternion get_identity() { return {0, 0, 0, 1}; }
    static float Dot(const Quaternion& a, const Quaternion& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    // Degrees between two rotations; q and -q give 0.
    static float Angle(const Quaternion& a, const Quaternion& b);
    static Quaternion AngleAxis(float degrees, const struct Vector3& axis);
    static Quaternion LookRotation(const struct Vector3& forward, const struct Vector3& upwards);
    static Quaternion LookRotation(const struct Vector3& forward);
    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion Inverse(const Quaternion& rotation);
    static Quaternion Euler(float x, float y, float z);
    static Quaternion Euler(const struct Vector3& degrees);
    struct Vector3 get_eulerAngles() const;
    // 0 x, 1 y, 2 z, 3 w; any other index raises IndexOutOfRangeException.
    float get_Item(int32_t index) const;
    void set_Item(int32_t index, float value);

    bool Equals(const Quaternion& other) const;
    int32_t GetHashCode() const;
    sr::Ref<sr::String> ToString() const;
};

inline Quaternion operator*(const Quaternion& a, const Quaternion& b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
// On the signed dot product, so q and -q compare unequal.
inline bool operator==(const Quaternion& a, const Quaternion& b) { return Quaternion::Dot(a, b) > 0.999998987f; }
inline bool operator!=(const Quaternion& a, const Quaternion& b) { return Quaternion::Dot(a, b) <= 0.999998987f; }

// Whether a query hits trigger colliders: as the physics settings say, never, or always.
enum class QueryTriggerInteraction : int32_t
{
    UseGlobal = 0,
    Ignore = 1,
    Collide = 2,
};

// A ray of a query: origin and direction (24 bytes, the two vectors' floats in order).
struct Ray
{
    float m_Origin[3] = {};
    float m_Direction[3] = {};

    Ray() = default;
    // The direction is normalised, so one of length 1e-05 or less becomes zero.
    Ray(const Vector3& origin, const Vector3& direction);
    Vector3 get_origin() const;
    Vector3 get_direction() const;
    Vector3 GetPoint(float distance) const;
    sr::Ref<sr::String> ToString() const;
};

class Rigidbody;
class Rigidbody2D;

// What a 3D ray query hit (48 bytes: point, normal, face index, distance, barycentric coordinates,
// collider). The engine fills it; script code sees the collider's twin or null.
struct RaycastHit
{
    KV_VALUE_TYPE(RaycastHit)

    float m_Point[3] = {};
    float m_Normal[3] = {};
    uint32_t m_FaceID = 0;
    float m_Distance = 0;
    float m_UV[2] = {};
    sr::Ref<Collider> m_Collider;

    Vector3 get_point() const;
    Vector3 get_normal() const;
    float get_distance() const { return m_Distance; }
    sr::Ref<Collider> get_collider() const { return m_Collider; }
    // The live collider's attached body, else null.
    sr::Ref<Rigidbody> get_rigidbody() const;
    // The live body's transform, else the live collider's, else null.
    sr::Ref<Transform> get_transform() const;
};

// What a 2D ray query hit (40 bytes); the engine's first vector is read by nothing.
struct RaycastHit2D
{
    KV_VALUE_TYPE(RaycastHit2D)

    float m_Centroid[2] = {};
    float m_Point[2] = {};
    float m_Normal[2] = {};
    float m_Distance = 0;
    float m_Fraction = 0;
    sr::Ref<Collider2D> m_Collider;

    Vector2 get_point() const;
    Vector2 get_normal() const;
    float get_fraction() const { return m_Fraction; }
    sr::Ref<Collider2D> get_collider() const { return m_Collider; }
    sr::Ref<Rigidbody2D> get_rigidbody() const;
    sr::Ref<Transform> get_transform() const;
};

// A rectangle from its minimum corner; widths and heights may be negative.
struct Rect
{
    KV_VALUE_TYPE(Rect)

    float x = 0, y = 0, width = 0, height = 0;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float width_, float height_) : x(x_), y(y_), width(width_), height(height_) {}
    static constexpr Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax)
    {
        return {xmin, ymin, xmax - xmin, ymax - ymin};
    }

    float get_x() const { return x; }
    void set_x(float value) { x = value; }
    float get_y() const { return y; }
    void set_y(float value) { y = value; }
    float get_width() const { return width; }
    void set_width(float value) { width = value; }
    float get_height() const { return height; }
    void set_height(float value) { height = value; }
    Vector2 get_position() const;
    Vector2 get_size() const;
    Vector2 get_center() const;
    Vector2 get_min() const;
    Vector2 get_max() const;
    float get_xMin() const { return x; }
    float get_yMin() const { return y; }
    float get_xMax() const { return x + width; }
    float get_yMax() const { return y + height; }
    // The opposite edge stays where it is.
    void set_xMin(float value)
    {
        width = get_xMax() - value;
        x = value;
    }
    void set_yMin(float value)
    {
        height = get_yMax() - value;
        y = value;
    }
    void set_xMax(float value) { width = value - x; }
    void set_yMax(float value) { height = value - y; }

    // The minimum edges are inside, the maximum edges outside.
    bool Contains(const Vector2& point) const;
    bool Contains(const Vector3& point) const;
    // Touching edges do not overlap; allowInverse first orders negative sizes.
    bool Overlaps(const Rect& other) const;
    bool Overlaps(const Rect& other, bool allowInverse) const;

    bool Equals(const Rect& other) const;
    int32_t GetHashCode() const;
    sr::Ref<sr::String> ToString() const;
};

// A glyph of the font system, in the engine's layout (52 bytes): the flag is written as a 32-bit
// 0 or 1 and any other value reads as set.
struct CharacterInfo
{
    int32_t characterIndex = 0;
    Rect uv;
    Rect vert;
    // Older name of the advance.
    float width = 0;
    int32_t fontSize = 0;
    FontStyle fontStyle{};
    int32_t flipped = 0;

    // The width cut toward zero.
    int32_t get_advance() const { return int32_t(width); }
    bool get_flipped() const { return flipped != 0; }
};

static_assert(sizeof(CharacterInfo) == 52 && offsetof(CharacterInfo, uv) == 4 && offsetof(CharacterInfo, vert) == 20 &&
              offsetof(CharacterInfo, width) == 36 && offsetof(CharacterInfo, fontStyle) == 44 &&
              offsetof(CharacterInfo, flipped) == 48);

inline bool operator==(const Rect& a, const Rect& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
inline bool operator!=(const Rect& a, const Rect& b) { return !(a == b); }

// Four pixel offsets (left, right, top, bottom) in an engine block that the object makes when it
// is constructed and frees in its finaliser; the block's address is its first field.
class RectOffset : public sr::Object
{
    KV_CLASS(RectOffset, sr::Object)
public:
    RectOffset();
    RectOffset(int32_t left, int32_t right, int32_t top, int32_t bottom);
    // A view of an offset inside the style's record; it keeps the style alive.
    RectOffset(GUIStyle* style, sr::IntPtr offset);
    ~RectOffset() override;
    // Frees an owned block only; the base finaliser runs even when the clean-up raises, the
    // exception passes on afterwards.
    void Finalize() override;

    int32_t get_left();
    void set_left(int32_t value);
    int32_t get_right();
    void set_right(int32_t value);
    int32_t get_top();
    void set_top(int32_t value);
    int32_t get_bottom();
    void set_bottom(int32_t value);
    int32_t get_horizontal();
    int32_t get_vertical();
    sr::String* ToString() override;

    sr::IntPtr m_Ptr{};
    sr::Ref<GUIStyle> m_SourceStyle;
};

// A style draw with explicit flags, as the engine reads it.
struct Internal_DrawArguments
{
    sr::IntPtr target{};
    Rect position;
    int32_t isHover = 0;
    int32_t isActive = 0;
    int32_t on = 0;
    int32_t hasKeyboardFocus = 0;
};

struct Internal_DrawWithTextSelectionArguments
{
    sr::IntPtr target{};
    Rect position;
    int32_t firstPos = 0;
    int32_t lastPos = 0;
    Color cursorColor;
    Color selectionColor;
    int32_t isHover = 0;
    int32_t isActive = 0;
    int32_t on = 0;
    int32_t hasKeyboardFocus = 0;
    int32_t drawSelectionAsComposition = 0;
};

// The size in pixels; a render texture answers through its own calls, also as a Texture.
class Texture : public Object
{
    KV_CLASS(Texture, Object)
public:
    virtual int32_t get_width();
    virtual int32_t get_height();
};

class RenderTexture : public Texture
{
    KV_CLASS(RenderTexture, Texture)
public:
    int32_t get_width() override;
    int32_t get_height() override;
};

class Sprite;

// A component that draws: its switch, its materials (the own forms copy shared ones on first
// read) and its place among the sprites of its sorting layer.
class Renderer : public Component
{
    KV_CLASS(Renderer, Component)
public:
    bool get_enabled();
    void set_enabled(bool enabled);
    sr::Ref<Material> get_material();
    void set_material(Material* material);
    sr::Ref<Material> get_sharedMaterial();
    sr::Ref<sr::Array<sr::Ref<Material>>> get_materials();
    // A null array raises "material array is null".
    void set_materials(sr::Array<sr::Ref<Material>>* materials);
    sr::Ref<sr::Array<sr::Ref<Material>>> get_sharedMaterials();
    void set_sharedMaterials(sr::Array<sr::Ref<Material>>* materials);
    int32_t get_sortingLayerID();
    int32_t get_sortingOrder();
    void set_sortingOrder(int32_t order);
};

class LineRenderer : public Renderer
{
    KV_CLASS(LineRenderer, Renderer)
public:
    void SetColors(const Color& start, const Color& end);
};

class SpriteRenderer : public Renderer
{
    KV_CLASS(SpriteRenderer, Renderer)
public:
    sr::Ref<Sprite> get_sprite();
    void set_color(const Color& color);
};

struct Resolution
{
    int32_t width = 0, height = 0, refreshRate = 0;

    int32_t get_width() const { return width; }
    int32_t get_height() const { return height; }
    // "<width> x <height> @ <refresh rate>Hz".
    sr::Ref<sr::String> ToString() const;
};

// A simulated body: its velocities, drag and kinematic switch, forces and kinematic moves.
class Rigidbody : public Component
{
    KV_CLASS(Rigidbody, Component)
public:
    void set_velocity(const struct Vector3& velocity);
    void set_angularVelocity(const struct Vector3& velocity);
    float get_drag();
    void set_drag(float drag);
    float get_angularDrag();
    void set_angularDrag(float drag);
    bool get_isKinematic();
    void set_isKinematic(bool kinematic);
    void AddForce(const struct Vector3& force, ForceMode mode);
    // Always a plain force (mode 0).
    void AddForceAtPosition(const struct Vector3& force, const struct Vector3& position);
    void AddExplosionForce(float explosionForce, const struct Vector3& explosionPosition, float explosionRadius,
                           float upwardsModifier, ForceMode mode);
    struct Vector3 get_position();
    Quaternion get_rotation();
    void MovePosition(const struct Vector3& position);
    void MoveRotation(const Quaternion& rotation);
};

// A simulated 2D body; scripts reach it through collisions and queries.
class Rigidbody2D : public Component
{
    KV_CLASS(Rigidbody2D, Component)
};

class ScriptableObject : public Object
{
    KV_CLASS(ScriptableObject, Object)
public:
    // A new instance of the script class of that name or type, bound to its new engine object and
    // awoken (Awake, then OnEnable); null, with an error logged, for a class that is none, abstract
    // or no scriptable object's.
    static sr::Ref<ScriptableObject> CreateInstance(sr::String* className);
    static sr::Ref<ScriptableObject> CreateInstance(sr::Type* type);
    template <class T>
    static sr::Ref<T> CreateInstance()
    {
        return CastTo<T>(CreateInstance(sr::TypeOf<T>()));
    }

    // The script constructor: an object made with `new` (its script constructors run) gets its
    // engine object here, with a warning that CreateInstance should have made it; one the engine
    // made is bound already.
    void Construct();
};

enum class SendMessageOptions : int32_t
{
    RequireReceiver = 0,
    DontRequireReceiver = 1,
};

class Shader : public Object
{
    KV_CLASS(Shader, Object)
public:
    // The shader of the name (or of the current name of a superseded built-in one); null when none.
    static sr::Ref<Shader> Find(sr::String* name);
    // The property identifier of the name; -1 for null.
    static int32_t PropertyToID(sr::String* name);
};

// The renderer drawing its object's mesh filter.
class MeshRenderer : public Renderer
{
    KV_CLASS(MeshRenderer, Renderer)
};

class SkinnedMeshRenderer : public Renderer
{
    KV_CLASS(SkinnedMeshRenderer, Renderer)
public:
    // The current pose into the mesh.
    void BakeMesh(Mesh* mesh);
};

class SphereCollider : public Collider
{
    KV_CLASS(SphereCollider, Collider)
public:
    struct Vector3 get_center();
    void set_center(const struct Vector3& center);
    float get_radius();
    void set_radius(float radius);
};

class SpringJoint : public Joint
{
    KV_CLASS(SpringJoint, Joint)
public:
    void set_spring(float spring);
    void set_damper(float damper);
    void set_maxDistance(float distance);
};

enum class SpriteMeshType : int32_t
{
    FullRect = 0,
    Tight = 1,
};

// A picture cut from a texture: its rectangle in texture pixels and its pivot in parts of it.
class Sprite : public Object
{
    KV_CLASS(Sprite, Object)
public:
    // Null when the texture is; a rectangle outside the texture raises. 100 pixels per unit,
    // no extrusion, a tight mesh and no border.
    static sr::Ref<Sprite> Create(Texture2D* texture, Rect rect, Vector2 pivot);
    static sr::Ref<Sprite> Create(Texture2D* texture, Rect rect, Vector2 pivot, float pixelsPerUnit,
                                  uint32_t extrude, SpriteMeshType meshType, Vector4 border);
    Bounds get_bounds();
    Rect get_rect();
    float get_pixelsPerUnit();
    sr::Ref<Texture2D> get_texture();
    // Raises for a sprite that is not rectangle-packed.
    Rect get_textureRect();
    // Left, bottom, right, top.
    Vector4 get_border();
};

namespace Sprites {
// What the canvas's image needs of a sprite: its texture coordinates inside and outside the
// border, its padding and the least size that shows the border whole.
class DataUtility final : public sr::Object
{
    KV_CLASS(DataUtility, sr::Object)
public:
    static Vector4 GetInnerUV(Sprite* sprite);
    static Vector4 GetOuterUV(Sprite* sprite);
    static Vector4 GetPadding(Sprite* sprite);
    static Vector2 GetMinSize(Sprite* sprite);
};
} // namespace Sprites

enum class TextAnchor : int32_t
{
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};
KV_ENUM_DECL(TextAnchor);

enum class HorizontalOverflowMode : int32_t
{
    Wrap = 0,
    Overflow = 1,
};
KV_ENUM_DECL(HorizontalOverflowMode);

enum class VerticalOverflowMode : int32_t
{
    Truncate = 0,
    Overflow = 1,
};
KV_ENUM_DECL(VerticalOverflowMode);

enum class TextClipping : int32_t
{
    Overflow = 0,
    Clip = 1,
};

// A text or byte asset.
class TextAsset : public Object
{
    KV_CLASS(TextAsset, Object)
public:
    sr::Ref<sr::String> get_text();
    sr::Ref<sr::Array<uint8_t>> get_bytes();
    // The text.
    sr::String* ToString() override;
};


// A text drawn as a mesh in its object's space.
class TextMesh : public Component
{
    KV_CLASS(TextMesh, Component)
public:
    sr::Ref<sr::String> get_text();
    // Null clears the text.
    void set_text(sr::String* text);
    float get_characterSize();
    void set_characterSize(float size);
};

enum class TextureFormat : int32_t
{
    Alpha8 = 1,
    RGB24 = 3,
    RGBA32 = 4,
    ARGB32 = 5,
};

// A texture whose pixels the scripts can read and write.
class Texture2D : public Texture
{
    KV_CLASS(Texture2D, Texture)
public:
    Texture2D() = default;
    // Four 8-bit channels (format 5) with mipmaps, in gamma space.
    Texture2D(int32_t width, int32_t height);
    Texture2D(int32_t width, int32_t height, TextureFormat format, bool mipmap);
    Texture2D(int32_t width, int32_t height, TextureFormat format, bool mipmap, bool linear,
              sr::IntPtr nativeTexture);
    // A texture over pixels the platform holds (a video plane); no script constructor runs.
    static sr::Ref<Texture2D> CreateExternalTexture(int32_t width, int32_t height, TextureFormat format, bool mipmap,
                                                    bool linear, sr::IntPtr nativeTexture);
    static sr::Ref<Texture2D> get_whiteTexture();

    TextureFormat get_format();
    void SetPixel(int32_t x, int32_t y, const Color& color);
    Color GetPixelBilinear(float u, float v);
    // The whole of mip level 0, or of level m: its size is the texture's shifted right by the low
    // five bits of m (at least 1), and m itself goes to the engine.
    void SetPixels(sr::Array<Color>* colors);
    void SetPixels(sr::Array<Color>* colors, int32_t mipLevel);
    // Replaces the size and pixels with the decoded PNG or JPG bytes; false for bytes that are neither.
    bool LoadImage(sr::Array<uint8_t>* data);
    bool LoadImage(sr::Array<uint8_t>* data, bool markNonReadable);
    // Uploads with new mipmaps and keeps the pixels readable.
    void Apply();
    void Apply(bool updateMipmaps, bool makeNoLongerReadable);
    // The screen rectangle to (x, y), the mipmaps built again.
    void ReadPixels(const Rect& source, int32_t destinationX, int32_t destinationY);
    // Null when the texture cannot be read.
    sr::Ref<sr::Array<uint8_t>> EncodeToPNG();
    // Quality 75.
    sr::Ref<sr::Array<uint8_t>> EncodeToJPG();
    sr::Ref<sr::Array<uint8_t>> EncodeToJPG(int32_t quality);
};

enum class ThreadPriority : int32_t
{
};


// The on-screen keyboard of a script: its first field is the engine's keyboard record, made by
// the constructor call and freed by Destroy or the finaliser.
// The platform's keyboard layouts, by the number the platform gives each.
enum class TouchScreenKeyboardType : int32_t
{
    Default = 0,
};

class TouchScreenKeyboard : public sr::Object
{
    KV_CLASS(TouchScreenKeyboard, sr::Object)
public:
    TouchScreenKeyboard() = default;
    // Opens the platform's keyboard with the settings; a negative type is no unsigned number and
    // raises OverflowException before anything opens.
    TouchScreenKeyboard(sr::String* text, TouchScreenKeyboardType keyboardType, bool autocorrection, bool multiline,
                        bool secure, bool alert, sr::String* textPlaceholder);
    static sr::Ref<TouchScreenKeyboard> Open(sr::String* text, TouchScreenKeyboardType keyboardType,
                                             bool autocorrection, bool multiline, bool secure, bool alert,
                                             sr::String* textPlaceholder);
    // Not an alert, and an empty placeholder.
    static sr::Ref<TouchScreenKeyboard> Open(sr::String* text, TouchScreenKeyboardType keyboardType,
                                             bool autocorrection, bool multiline, bool secure);
    // Nor secure.
    static sr::Ref<TouchScreenKeyboard> Open(sr::String* text, TouchScreenKeyboardType keyboardType,
                                             bool autocorrection, bool multiline);
    // The platforms with an on-screen keyboard: 8, 11, 21, 22, 23, 26, 30 and 31.
    static bool IsSupportedPlatform(int32_t platform);
    static bool get_isSupported();
    static void set_hideInput(bool hidden);

    sr::Ref<sr::String> get_text();
    void set_text(sr::String* text);
    bool get_active();
    void set_active(bool active);
    bool get_done();
    bool get_wasCanceled();
    // The base finaliser runs even when the clean-up raises; the exception passes on afterwards.
    void Finalize() override;

    sr::IntPtr m_Ptr{};
};

// The constructor's settings as five 32-bit values; the last three are flags (0 or 1).
struct TouchScreenKeyboard_InternalConstructorHelperArguments
{
    uint32_t keyboardType = 0;
    uint32_t autocorrection = 0;
    uint32_t multiline = 0;
    uint32_t secure = 0;
    uint32_t alert = 0;
};

class TrailRenderer : public Renderer
{
    KV_CLASS(TrailRenderer, Renderer)
public:
    float get_time();
    void set_time(float seconds);
    float get_startWidth();
    void set_startWidth(float width);
    float get_endWidth();
    void set_endWidth(float width);
};

// Self (1) is the default of every overload that takes a space; any other value is world axes.
enum class Space : int32_t
{
    World = 0,
    Self = 1,
};

// Every property is one engine call; the direction properties add closed-form math.
class Transform : public Component
{
    KV_CLASS(Transform, Component)
public:
    class Enumerator;

    Vector3 get_position();
    void set_position(const Vector3& value);
    Vector3 get_localPosition();
    void set_localPosition(const Vector3& value);
    Quaternion get_rotation();
    void set_rotation(const Quaternion& value);
    Quaternion get_localRotation();
    void set_localRotation(const Quaternion& value);
    Vector3 get_eulerAngles();
    void set_eulerAngles(const Vector3& degrees);
    Vector3 get_localEulerAngles();
    void set_localEulerAngles(const Vector3& degrees);
    Vector3 get_localScale();
    void set_localScale(const Vector3& value);
    Vector3 get_lossyScale();
    Matrix4x4 get_worldToLocalMatrix();
    Vector3 get_right();
    Vector3 get_up();
    Vector3 get_forward();
    sr::Ref<Transform> get_parent();
    // A rectangle transform is warned to use SetParent, and reparented all the same.
    void set_parent(Transform* parent);
    int32_t get_childCount();

    void SetParent(Transform* parent, bool worldPositionStays = true);
    // Self space moves along the object's own axes (three engine calls).
    void Translate(const Vector3& translation, Space space = Space::Self);
    void Translate(float x, float y, float z, Space space = Space::Self);
    // Euler angles in degrees: two engine calls in self space, four in world space.
    void Rotate(const Vector3& eulerAngles, Space space = Space::Self);
    void Rotate(float xAngle, float yAngle, float zAngle, Space space = Space::Self);
    void Rotate(const Vector3& axis, float angle, Space space = Space::Self);
    void RotateAroundInternal(const Vector3& axis, float radians);
    void LookAt(const Vector3& worldPosition);
    void LookAt(const Vector3& worldPosition, const Vector3& worldUp);
    // A null or dead target changes nothing.
    void LookAt(Transform* target);
    void LookAt(Transform* target, const Vector3& worldUp);
    Vector3 TransformDirection(const Vector3& direction);
    Vector3 TransformPoint(const Vector3& position);
    Vector3 TransformPoint(float x, float y, float z);
    Vector3 InverseTransformPoint(const Vector3& position);
    void DetachChildren();
    void SetAsFirstSibling();
    void SetAsLastSibling();
    sr::Ref<Transform> Find(sr::String* name);
    sr::Ref<Transform> FindChild(sr::String* name) { return Find(name); }
    bool IsChildOf(Transform* parent);
    sr::Ref<Transform> GetChild(int32_t index);
    sr::Ref<Enumerator> GetEnumerator();

private:
    bool IsExactlyRectTransform() const;
};

// The nearest component of type T on the transform's object or on one of its parents; null for a
// null or dead transform and when no object up the chain has one.
template <class T>
sr::Ref<T> FindInParents(Transform* transform)
{
    sr::Ref<Transform> current(transform);
    while (Object::IsTruthy(current.Get()))
    {
        sr::Ref<GameObject> owner = current->get_gameObject();
        if (sr::Ref<T> found = owner->template GetComponent<T>())
            return found;
        current = current->get_parent();
    }
    return nullptr;
}

// The transform of user-interface objects: a rectangle placed in its parent's by anchors, a
// pivot, an anchored position and a size delta.
class RectTransform;
using ReapplyDrivenProperties = sr::Func<void(sr::Ref<RectTransform>)>;

// The record of which rectangle properties a component drives. Nothing records them on this
// system: both operations have no effect.
struct DrivenPropertyTracker
{
    KV_VALUE_TYPE(DrivenPropertyTracker)

    void Add(Object*, RectTransform*, int32_t) {}
    void Clear() {}
};

class RectTransform : public Transform
{
    KV_CLASS(RectTransform, Transform)
public:
    // Every member reads the engine afresh: the script object holds no copy. Axes are 0 (x) and
    // 1 (y); edges 0 left, 1 right, 2 top, 3 bottom.
    Rect get_rect();
    Vector2 get_anchorMin();
    void set_anchorMin(const Vector2& value);
    Vector2 get_anchorMax();
    void set_anchorMax(const Vector2& value);
    Vector2 get_anchoredPosition();
    void set_anchoredPosition(const Vector2& value);
    Vector2 get_sizeDelta();
    void set_sizeDelta(const Vector2& value);
    Vector2 get_pivot();
    void set_pivot(const Vector2& value);
    // Move the lower-left or the upper-right corner relative to the anchors; the other stays.
    void set_offsetMin(const Vector2& value);
    void set_offsetMax(const Vector2& value);
    // Docks the rectangle inset from one parent edge with the size; an unknown edge is the left.
    void SetInsetAndSizeFromParentEdge(int32_t edge, float inset, float size);
    // Without a live rectangle parent the parent's size counts as zero; an axis other than 0 or 1
    // raises IndexOutOfRangeException.
    void SetSizeWithCurrentAnchors(int32_t axis, float size);
    // Clockwise from the lower left; an array that is null or holds fewer than four logs an error
    // and stays as it was.
    void GetLocalCorners(sr::Array<Vector3>* corners);
    void GetWorldCorners(sr::Array<Vector3>* corners);

    static void add_reapplyDrivenProperties(const sr::Ref<ReapplyDrivenProperties>& handler);
    static void remove_reapplyDrivenProperties(const sr::Ref<ReapplyDrivenProperties>& handler);
    // Called by the engine when the driven properties of the rectangle transform are to be
    // applied again: the handlers in the order they were added, when there are any.
    static void SendReapplyDrivenProperties(RectTransform* driven);

    static sr::StaticRef<ReapplyDrivenProperties> reapplyDrivenProperties;
};

enum class UserAuthorization : int32_t
{
};

// The base of every game script component; the engine creates and binds it.
class UserBehaviour : public Behaviour
{
    KV_CLASS(UserBehaviour, Behaviour)
public:
    void Invoke(sr::String* methodName, float delaySeconds);
    void InvokeRepeating(sr::String* methodName, float delaySeconds, float repeatSeconds);
    void CancelInvoke();
    void CancelInvoke(sr::String* methodName);
    bool IsInvoking();
    bool IsInvoking(sr::String* methodName);
    sr::Ref<Coroutine> StartCoroutine(const sr::Enumerator& routine);
    sr::Ref<Coroutine> StartCoroutine(sr::String* methodName, sr::Object* value = nullptr);
    void StopCoroutine(sr::String* methodName);
    void StopCoroutine(const sr::Enumerator& routine);
    void StopCoroutine(Coroutine* routine);
    void StopAllCoroutines();
    bool get_useGUILayout();
    void set_useGUILayout(bool value);
    // The logging facade's plain log.
    static void Print(sr::Object* message);
};

// The vectors are plain values, computed here in closed form; none of their operations asks the
// engine. == is tolerant (a squared distance below 1e-10), Equals exact (NaN equals NaN).
struct Vector2
{
    KV_VALUE_TYPE(Vector2)

    float x = 0, y = 0;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    static constexpr Vector2 get_zero() { return {0, 0}; }
    static constexpr Vector2 get_one() { return {1, 1}; }
    static constexpr Vector2 get_up() { return {0, 1}; }
    static constexpr Vector2 get_right() { return {1, 0}; }

    float get_Item(int32_t index) const;
    void set_Item(int32_t index, float value);

    float get_magnitude() const { return std::sqrt(x * x + y * y); }
    float get_sqrMagnitude() const { return x * x + y * y; }
    static float SqrMagnitude(const Vector2& v) { return v.get_sqrMagnitude(); }
    Vector2 get_normalized() const;
    void Normalize() { *this = get_normalized(); }
    static float Dot(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
    static float Distance(const Vector2& a, const Vector2& b);
    static Vector2 Lerp(const Vector2& a, const Vector2& b, float t);
    static Vector2 Scale(const Vector2& a, const Vector2& b) { return {a.x * b.x, a.y * b.y}; }
    // Degrees; a vector of length 1e-05 or less counts as zero.
    static float Angle(const Vector2& from, const Vector2& to);
    static Vector2 FromVector3(const struct Vector3& v);
    struct Vector3 ToVector3() const;

    bool Equals(const Vector2& other) const;
    int32_t GetHashCode() const;
    sr::Ref<sr::String> ToString() const;
};

inline Vector2 operator+(const Vector2& a, const Vector2& b) { return {a.x + b.x, a.y + b.y}; }
inline Vector2 operator-(const Vector2& a, const Vector2& b) { return {a.x - b.x, a.y - b.y}; }
inline Vector2 operator*(const Vector2& a, float d) { return {a.x * d, a.y * d}; }
inline Vector2 operator*(float d, const Vector2& a) { return {a.x * d, a.y * d}; }
inline Vector2 operator/(const Vector2& a, float d) { return {a.x / d, a.y / d}; }
inline bool operator==(const Vector2& a, const Vector2& b) { return (a - b).get_sqrMagnitude() < 9.99999944e-11f; }
inline bool operator!=(const Vector2& a, const Vector2& b) { return (a - b).get_sqrMagnitude() >= 9.99999944e-11f; }

// The 68-byte touch record the engine copies byte for byte. Phases: 0 began, 1 moved,
// 2 stationary, 3 ended, 4 cancelled; an ended or cancelled touch is listed for one frame.
struct Touch
{
    KV_VALUE_TYPE(Touch)

    int32_t m_FingerId = 0;
    Vector2 m_Position;
    Vector2 m_RawPosition;
    Vector2 m_PositionDelta;
    float m_TimeDelta = 0;
    int32_t m_TapCount = 0;
    int32_t m_Phase = 0;
    int32_t m_Type = 0;
    float m_Pressure = 0;
    float m_MaximumPossiblePressure = 0;
    float m_Radius = 0;
    float m_RadiusVariance = 0;
    float m_AltitudeAngle = 0;
    float m_AzimuthAngle = 0;

    int32_t get_fingerId() const { return m_FingerId; }
    Vector2 get_position() const { return m_Position; }
    Vector2 get_deltaPosition() const { return m_PositionDelta; }
    int32_t get_phase() const { return m_Phase; }
    int32_t get_type() const { return m_Type; }
};
static_assert(sizeof(Touch) == 68, "the engine copies the touch record byte for byte");

struct Vector3
{
    KV_VALUE_TYPE(Vector3)

    float x = 0, y = 0, z = 0;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr Vector3(float x_, float y_) : x(x_), y(y_), z(0) {}

    static constexpr Vector3 get_zero() { return {0, 0, 0}; }
    static constexpr Vector3 get_one() { return {1, 1, 1}; }
    static constexpr Vector3 get_forward() { return {0, 0, 1}; }
    static constexpr Vector3 get_back() { return {0, 0, -1}; }
    static constexpr Vector3 get_up() { return {0, 1, 0}; }
    static constexpr Vector3 get_down() { return {0, -1, 0}; }
    static constexpr Vector3 get_right() { return {1, 0, 0}; }
    static constexpr Vector3 get_left() { return {-1, 0, 0}; }

    float get_Item(int32_t index) const;
    void set_Item(int32_t index, float value);

    float get_magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    static float Magnitude(const Vector3& v) { return v.get_magnitude(); }
    float get_sqrMagnitude() const { return x * x + y * y + z * z; }
    static float SqrMagnitude(const Vector3& v) { return v.get_sqrMagnitude(); }
    // The zero vector for a length of 1e-05 or less.
    static Vector3 Normalize(const Vector3& v);
    void Normalize() { *this = Normalize(*this); }
    Vector3 get_normalized() const { return Normalize(*this); }
    static float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static Vector3 Cross(const Vector3& a, const Vector3& b)
    {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Distance(const Vector3& a, const Vector3& b);
    static Vector3 Lerp(const Vector3& a, const Vector3& b, float t);
    static Vector3 Scale(const Vector3& a, const Vector3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static Vector3 Min(const Vector3& a, const Vector3& b)
    {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)};
    }
    static Vector3 Max(const Vector3& a, const Vector3& b)
    {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)};
    }
    static Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta);
    static Vector3 ClampMagnitude(const Vector3& v, float maxLength);
    static Vector3 Project(const Vector3& v, const Vector3& onNormal);
    static Vector3 SmoothDamp(const Vector3& current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                              float maxSpeed, float deltaTime);
    static Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& currentVelocity,
                              float smoothTime);

    bool Equals(const Vector3& other) const;
    int32_t GetHashCode() const;
    sr::Ref<sr::String> ToString() const;
};

inline Vector3 operator+(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vector3 operator-(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vector3 operator-(const Vector3& a) { return {-a.x, -a.y, -a.z}; }
inline Vector3 operator*(const Vector3& a, float d) { return {a.x * d, a.y * d, a.z * d}; }
inline Vector3 operator*(float d, const Vector3& a) { return {a.x * d, a.y * d, a.z * d}; }
inline Vector3 operator/(const Vector3& a, float d) { return {a.x / d, a.y / d, a.z / d}; }
inline bool operator==(const Vector3& a, const Vector3& b) { return (a - b).get_sqrMagnitude() < 9.99999944e-11f; }
inline bool operator!=(const Vector3& a, const Vector3& b) { return (a - b).get_sqrMagnitude() >= 9.99999944e-11f; }

struct Vector4
{
    KV_VALUE_TYPE(Vector4)

    float x = 0, y = 0, z = 0, w = 0;

    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Vector4 get_zero() { return {0, 0, 0, 0}; }

    float get_Item(int32_t index) const;
    void set_Item(int32_t index, float value);

    float get_magnitude() const { return std::sqrt(get_sqrMagnitude()); }
    float get_sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
    static float SqrMagnitude(const Vector4& v) { return v.get_sqrMagnitude(); }
    static float Dot(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    Vector3 ToVector3() const { return {x, y, z}; }

    bool Equals(const Vector4& other) const;
    int32_t GetHashCode() const;
    sr::Ref<sr::String> ToString() const;
};

inline Vector4 operator+(const Vector4& a, const Vector4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
inline Vector4 operator-(const Vector4& a, const Vector4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
inline Vector4 operator*(const Vector4& a, float d) { return {a.x * d, a.y * d, a.z * d, a.w * d}; }
inline Vector4 operator/(const Vector4& a, float d) { return {a.x / d, a.y / d, a.z / d, a.w / d}; }
inline bool operator==(const Vector4& a, const Vector4& b) { return (a - b).get_sqrMagnitude() < 9.99999944e-11f; }

// The records a text generator fills: a vertex of the laid-out text (60 bytes), a character
// position (the caret before it and its advance) and a line.
struct UIVertex
{
    KV_VALUE_TYPE(UIVertex)

    Vector3 position;
    Vector3 normal;
    Color32 color;
    Vector2 uv0;
    Vector2 uv1;
    Vector4 tangent;
};
static_assert(sizeof(UIVertex) == 60);

struct UICharInfo
{
    KV_VALUE_TYPE(UICharInfo)

    Vector2 cursorPos;
    float charWidth = 0;
};

struct UILineInfo
{
    KV_VALUE_TYPE(UILineInfo)

    int32_t startCharIdx = 0;
    int32_t height = 0;
    float topY = 0;
};

// How a text generator lays a text out.
struct TextGenerationSettings
{
    KV_VALUE_TYPE(TextGenerationSettings)

    sr::Ref<Font> font;
    Color color;
    int32_t fontSize = 0;
    float lineSpacing = 0;
    bool richText = false;
    float scaleFactor = 0;
    FontStyle fontStyle{};
    TextAnchor textAnchor{};
    bool alignByGeometry = false;
    bool resizeTextForBestFit = false;
    int32_t resizeTextMinSize = 0;
    int32_t resizeTextMaxSize = 0;
    bool updateBounds = false;
    VerticalOverflowMode verticalOverflow{};
    HorizontalOverflowMode horizontalOverflow{};
    Vector2 generationExtents;
    Vector2 pivot;
    bool generateOutOfBounds = false;

    // The same font object, the floats (colour, scale, spacing, extents, pivot) approximately and
    // everything else exactly; whether glyphs past the extents are kept is not compared.
    bool Equals(const TextGenerationSettings& other) const;
};

// Lays text out through its engine record, made by the constructor (Init) and freed by Dispose.
// A populate with the text and settings of the last one returns the last result without asking
// the engine; the result lists are read from the engine once per generation.
class TextGenerator : public sr::Object
{
    KV_CLASS(TextGenerator, sr::Object)
public:
    static constexpr int32_t kDefaultCapacity = 50;
    // Room for four vertices a character plus one spare character, and 20 lines.
    TextGenerator();
    explicit TextGenerator(int32_t initialCapacity);
    ~TextGenerator() override;
    void Dispose();
    // Disposes, then runs the base finaliser even when disposing raised.
    void Finalize() override;

    // Whether the text fits; a null or static font is laid out at its own size and style, without
    // best fit (each overridden setting warned about once per generation).
    bool Populate(sr::String* text, const TextGenerationSettings& settings);
    bool PopulateAlways(sr::String* text, const TextGenerationSettings& settings);
    // The next populate lays out again, whatever it is given.
    void Invalidate() { m_HasGenerated = false; }
    float GetPreferredWidth(sr::String* text, const TextGenerationSettings& settings);
    // The horizontal overflow stays as given, so a width limit shapes the height.
    float GetPreferredHeight(sr::String* text, const TextGenerationSettings& settings);

    Rect get_rectExtents();
    int32_t get_vertexCount();
    int32_t get_characterCount();
    int32_t get_lineCount();
    // The characters the vertices draw, never more than the text has.
    int32_t get_characterCountVisible();
    sr::Ref<sr::List<UIVertex>> get_verts();
    sr::Ref<sr::List<UICharInfo>> get_characters();
    sr::Ref<sr::List<UILineInfo>> get_lines();
    void GetVertices(sr::List<UIVertex>* vertices);
    void GetCharacters(sr::List<UICharInfo>* characters);
    void GetLines(sr::List<UILineInfo>* lines);

    sr::IntPtr m_Ptr{};

private:
    template <class>
    friend class sr::ClassBuilder;
    static TextGenerationSettings ValidatedSettings(const TextGenerationSettings& settings);
    sr::Ref<sr::String> m_LastString;
    TextGenerationSettings m_LastSettings;
    bool m_HasGenerated = false;
    bool m_LastValid = false;
    sr::Ref<sr::List<UIVertex>> m_Verts;
    sr::Ref<sr::List<UICharInfo>> m_Characters;
    sr::Ref<sr::List<UILineInfo>> m_Lines;
    bool m_CachedVerts = false;
    bool m_CachedCharacters = false;
    bool m_CachedLines = false;
};

// Rotates the point by the (unit) rotation in closed form.
inline Vector3 operator*(const Quaternion& q, const Vector3& p)
{
    const float x2 = q.x * 2, y2 = q.y * 2, z2 = q.z * 2;
    const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    return {(1 - (yy + zz)) * p.x + (xy - wz) * p.y + (xz + wy) * p.z,
            (xy + wz) * p.x + (1 - (xx + zz)) * p.y + (yz - wx) * p.z,
            (xz - wy) * p.x + (yz + wx) * p.y + (1 - (xx + yy)) * p.z};
}

// An axis-aligned box: its center and half its size on each axis.
struct Bounds
{
    KV_VALUE_TYPE(Bounds)

    Vector3 m_Center;
    Vector3 m_Extents;

    Bounds() = default;
    Bounds(const Vector3& center, const Vector3& size);

    Vector3 get_center() const { return m_Center; }
    void set_center(const Vector3& center) { m_Center = center; }
    Vector3 get_extents() const { return m_Extents; }
    void set_extents(const Vector3& extents) { m_Extents = extents; }
    Vector3 get_size() const;
    // Keeps the center.
    void set_size(const Vector3& size);
    Vector3 get_min() const;
    Vector3 get_max() const;
    void SetFromMinMax(const Vector3& min, const Vector3& max);
    void GrowToInclude(const Vector3& point);

    // Approximate, vector by vector (squared length of the difference below 1e-10).
    bool operator==(const Bounds& other) const;
    bool operator!=(const Bounds& other) const { return !(*this == other); }
    // Exact, float by float; false unless the object is a boxed box.
    bool Equals(sr::Object* other) const;
    int32_t GetHashCode() const;
    sr::Ref<sr::String> ToString() const;
};

// Resumes the coroutine after that many seconds of scaled game time.
class WaitForSeconds : public YieldInstruction
{
    KV_CLASS(WaitForSeconds, YieldInstruction)
public:
    WaitForSeconds() = default;
    explicit WaitForSeconds(float seconds) : m_Seconds(seconds) {}

    float m_Seconds = 0;
};

// Resumes the coroutine after the frame has been rendered.
class WaitForEndOfFrame : public YieldInstruction
{
    KV_CLASS(WaitForEndOfFrame, YieldInstruction)
};

// Resumes the coroutine at the end of the next fixed step.
class WaitForFixedUpdate : public YieldInstruction
{
    KV_CLASS(WaitForFixedUpdate, YieldInstruction)
};

// A download: its one field is the engine's download object, which this object owns one
// reference of until it is disposed (or finalised). Yielding it from a coroutine resumes the
// coroutine once the download is done.
class WWW : public sr::Object
{
    KV_CLASS(WWW, sr::Object)
public:
    WWW() = default;
    // A GET of the address.
    explicit WWW(sr::String* url);
    // A POST of the bytes when there are any; the header array alternates names and values.
    WWW(sr::String* url, sr::Array<uint8_t>* postData, sr::Array<sr::Ref<sr::String>>* headers);
    // A bundle through the download cache: the cached copy of the version when there is one,
    // else a download that the cache keeps on the way; only `assetBundle` reads it.
    WWW(sr::String* url, Hash128 version, uint32_t crc);
    ~WWW() override;

    static sr::Ref<WWW> LoadFromCacheOrFetch(sr::String* url, Hash128 version, uint32_t crc);

    // Gives the download back; cancel stops a transfer still running. A second call does nothing.
    void Dispose();
    bool get_isDone();
    float get_progress();
    // Null when there is none.
    sr::Ref<sr::String> get_error();
    sr::Ref<sr::String> get_responseHeadersString();
    // The bundle the download holds, else null.
    sr::Ref<KolviEngine::Object> get_assetBundle();
    // A new texture of the downloaded bytes at each read; null for a download through the cache.
    sr::Ref<Texture2D> get_texture();

    // URL escaping of the UTF-8 bytes of a text (ScriptAPI/Platform/WebRequests.h): null stays
    // null, a space becomes "+", other unsafe bytes "%" and two lowercase digits.
    static sr::Ref<sr::String> EscapeURL(sr::String* text);
    // The reverse; a text without "%" and "+" comes back as the same object.
    static sr::Ref<sr::String> UnEscapeURL(sr::String* text);

    sr::IntPtr m_Ptr{};
};

// The JNI value union: one member per JNI kind, 8 bytes.
struct jvalue
{
    KV_VALUE_TYPE(jvalue)
    union
    {
        int64_t j = 0;
        bool z;
        int8_t b;
        char16_t c;
        int16_t s;
        int32_t i;
        float f;
        double d;
        sr::IntPtr l;
    };
};
static_assert(sizeof(jvalue) == 8, "a JNI value is 8 bytes");

// One collision of a particle: where, the surface normal, the particle's velocity and the
// collider's instance identifier (40 bytes).
struct ParticleCollisionEvent
{
    KV_VALUE_TYPE(ParticleCollisionEvent)

    Vector3 m_Intersection;
    Vector3 m_Normal;
    Vector3 m_Velocity;
    int32_t m_ColliderInstanceID = 0;

    Vector3 get_intersection() const { return m_Intersection; }
    Vector3 get_normal() const { return m_Normal; }
    Vector3 get_velocity() const { return m_Velocity; }
    // Null when the collider is gone or the object is no collider.
    sr::Ref<Collider> get_collider() const;
};

} // namespace KolviEngine

namespace KolviEngine::Experimental::Director {

// A behaviour that plays a graph of playables; scripts can only stop it.
class DirectorPlayer : public Behaviour
{
    KV_CLASS(DirectorPlayer, Behaviour)
public:
    void Stop();
};

enum class PlayState : int32_t
{
    Paused = 0,
    Playing = 1,
};
KV_ENUM_DECL(PlayState);

// A graph's frame as a playable's "PrepareFrame" and "ProcessFrame" receive it.
struct FrameData
{
    KV_VALUE_TYPE(FrameData)
    int32_t m_FrameID = 0;
    double m_Time = 0;
    double m_PreviousTime = 0;
    float m_TimeScale = 0;

    int32_t get_frameId() const { return m_FrameID; }
    double get_time() const { return m_Time; }
    double get_previousTime() const { return m_PreviousTime; }
    float get_timeScale() const { return m_TimeScale; }
};

// A node of the engine's playable graph: the engine's node in the first field (zero when none or
// after disposal) and an identifier from the engine's counter. A playable without a node counts
// as null; two live ones are equal when they hold the same node.
class Playable : public sr::Object
{
    KV_CLASS(Playable, sr::Object)
public:
    Playable();
    // Makes the engine's node only when asked.
    explicit Playable(bool createNative);
    // Releases the node; the finaliser will not run.
    void Dispose();
    // Releases the node; the base finaliser runs even when that raises, and the exception passes
    // on afterwards.
    void Finalize() override;

    // Both ports -1.
    static bool Connect(Playable* source, Playable* target);
    // The source must be live, the target not null; each port is -1 or one of that playable's
    // inputs (the source's too), else IndexOutOfRangeException.
    static bool Connect(Playable* source, Playable* target, int32_t sourceOutputPort, int32_t targetInputPort);
    // The target must be live and the port one of its inputs.
    static void Disconnect(Playable* target, int32_t inputPort);

    float GetInputWeight(int32_t index);
    void SetInputWeight(int32_t index, float weight);
    // Clears the list, then fills it with the inputs or outputs.
    void GetInputs(sr::List<sr::Ref<Playable>>* list);
    void GetOutputs(sr::List<sr::Ref<Playable>>* list);
    sr::Ref<sr::Array<sr::Ref<Playable>>> GetInputs();
    sr::Ref<sr::Array<sr::Ref<Playable>>> GetOutputs();
    sr::Ref<Playable> GetInput(int32_t index);
    sr::Ref<Playable> GetOutput(int32_t index);
    void ClearInputs();
    double get_time();
    void set_time(double time);
    PlayState get_state();
    void set_state(PlayState state);
    int32_t get_inputCount();
    int32_t get_outputCount();

    bool IsScriptNull() const { return m_Ptr == sr::IntPtr{}; }
    static bool ScriptEquals(const sr::Object* a, const sr::Object* b);
    // Compares with the object when it is a playable, else with null.
    bool Equals(sr::Object* other) override;
    int32_t GetHashCode() override { return m_UniqueId; }

    sr::IntPtr m_Ptr{};
    int32_t m_UniqueId = 0;

private:
    // -1 passes when any port is allowed; otherwise the index must be one of the inputs.
    void CheckInputBounds(int32_t index, bool anyPortAllowed);
    // NullReferenceException naming the argument for a null or released playable.
    static void CheckPlayableValidity(Playable* playable, const char* argumentName);
};

} // namespace KolviEngine::Experimental::Director

namespace KolviEngine::SceneManagement {

// A loaded scene, known by its handle.
struct Scene
{
    KV_VALUE_TYPE(Scene)
    int32_t m_Handle = 0;

    int32_t get_handle() const { return m_Handle; }
    sr::Ref<sr::String> get_name() const;
    int32_t get_buildIndex() const;
    bool Equals(const Scene& other) const { return m_Handle == other.m_Handle; }
    int32_t GetHashCode() const { return m_Handle; }
};

} // namespace KolviEngine::SceneManagement

namespace KolviEngine::SocialPlatforms {
class Leaderboard;
}

namespace KolviEngine::SocialPlatforms::GameCenter {

// The records the engine hands to GameCenterPlatform (fields in the engine's order).
struct GcUserProfileData
{
    KV_VALUE_TYPE(GcUserProfileData)
    sr::Ref<sr::String> userName;
    sr::Ref<sr::String> userID;
    int32_t isFriend = 0;
    sr::Ref<Texture2D> image;
};

struct GcAchievementDescriptionData
{
    KV_VALUE_TYPE(GcAchievementDescriptionData)
    sr::Ref<sr::String> m_Identifier;
    sr::Ref<sr::String> m_Title;
    sr::Ref<Texture2D> m_Image;
    sr::Ref<sr::String> m_AchievedDescription;
    sr::Ref<sr::String> m_UnachievedDescription;
    int32_t m_Hidden = 0;
    int32_t m_Points = 0;
};

struct GcAchievementData
{
    KV_VALUE_TYPE(GcAchievementData)
    sr::Ref<sr::String> m_Identifier;
    double m_PercentCompleted = 0.0;
    int32_t m_Completed = 0;
    int32_t m_Hidden = 0;
    int32_t m_LastReportedDate = 0; // whole seconds since 1970-01-01 UTC
};

// A 64-bit score value travels as its low and high halves.
struct GcScoreData
{
    KV_VALUE_TYPE(GcScoreData)
    sr::Ref<sr::String> m_Category;
    int32_t m_ValueLow = 0;
    int32_t m_ValueHigh = 0;
    int32_t m_Date = 0;
    sr::Ref<sr::String> m_FormattedValue;
    sr::Ref<sr::String> m_PlayerID;
    int32_t m_Rank = 0;

    int64_t Value() const { return int64_t(uint64_t(uint32_t(m_ValueLow)) | (uint64_t(uint32_t(m_ValueHigh)) << 32)); }
};

// A leaderboard load of the Game Center platform: the engine's leaderboard in its first field
// (set by the load calls, released by Dispose) and the social leaderboard it loads into.
class GcLeaderboard final : public sr::Object
{
    KV_CLASS(GcLeaderboard, sr::Object)
public:
    explicit GcLeaderboard(Leaderboard* board);
    ~GcLeaderboard() override;
    // Dispose, then the base finaliser even when Dispose raised; the exception passes on.
    void Finalize() override;

    // Whether it loads into that very object.
    bool Contains(sr::Object* board) const;
    void Internal_LoadScores(sr::String* category, int32_t from, int32_t count, int32_t userScope,
                             int32_t timeScope);
    void Internal_LoadScoresWithUsers(sr::String* category, int32_t timeScope,
                                      sr::Array<sr::Ref<sr::String>>* userIDs);
    bool Loading();
    void Dispose();

    // Called by the engine; each does nothing without a social leaderboard.
    void SetScores(sr::Array<GcScoreData>* scores);
    void SetLocalScore(GcScoreData score);
    void SetMaxRange(uint32_t maxRange);
    void SetTitle(sr::String* title);

    sr::IntPtr m_InternalLeaderboard{};
    sr::Ref<Leaderboard> m_GenericLeaderboard;
};

} // namespace KolviEngine::SocialPlatforms::GameCenter

namespace KolviEngine::iOS {

enum class CalendarIdentifier : int32_t
{
    GregorianCalendar = 0,
    BuddhistCalendar = 1,
    ChineseCalendar = 2,
    HebrewCalendar = 3,
    IslamicCalendar = 4,
    IslamicCivilCalendar = 5,
    JapaneseCalendar = 6,
    RepublicOfChinaCalendar = 7,
    PersianCalendar = 8,
    IndianCalendar = 9,
    ISO8601Calendar = 10,
};

// The platform's calendar unit bits, passed through unchanged.
enum class CalendarUnit : int32_t
{
};

// A local notification the script builds; the engine's cell in its first field, from the
// constructor until the finaliser. Without the platform's notification, reads answer null,
// false or 0 and writes do nothing.
class LocalNotification : public sr::Object
{
    KV_CLASS(LocalNotification, sr::Object)
public:
    // 2001-01-01 00:00:00 UTC, the platform's reference date, as a tick count.
    static constexpr int64_t kReferenceTicks = 631139040000000000;

    LocalNotification();
    void Finalize() override;

    // The fire date: a value of unspecified kind whose value is UTC; one written is taken as
    // local time unless it is of UTC kind.
    sr::DateTime get_fireDate();
    void set_fireDate(sr::DateTime value);
    sr::Ref<sr::String> get_timeZone();
    void set_timeZone(sr::String* value);
    CalendarUnit get_repeatInterval();
    void set_repeatInterval(CalendarUnit value);
    CalendarIdentifier get_repeatCalendar();
    void set_repeatCalendar(CalendarIdentifier value);
    sr::Ref<sr::String> get_alertBody();
    void set_alertBody(sr::String* value);
    sr::Ref<sr::String> get_alertAction();
    void set_alertAction(sr::String* value);
    bool get_hasAction();
    void set_hasAction(bool value);
    sr::Ref<sr::String> get_alertLaunchImage();
    void set_alertLaunchImage(sr::String* value);
    int32_t get_applicationIconBadgeNumber();
    void set_applicationIconBadgeNumber(int32_t value);
    sr::Ref<sr::String> get_soundName();
    void set_soundName(sr::String* value);
    sr::Ref<sr::Object> get_userInfo();
    void set_userInfo(IDictionaryObject* value);
    static sr::Ref<sr::String> get_defaultSoundName();

    sr::IntPtr m_NotificationWrapper{};
};

// A received remote notification; the engine's record in its first field (none: reads answer
// null, false or 0).
class RemoteNotification : public sr::Object
{
    KV_CLASS(RemoteNotification, sr::Object)
public:
    void Finalize() override;

    sr::Ref<sr::String> get_alertBody();
    bool get_hasAction();
    int32_t get_applicationIconBadgeNumber();
    sr::Ref<sr::String> get_soundName();
    sr::Ref<sr::Object> get_userInfo();

    sr::IntPtr m_NotificationWrapper{};
};

// One file-system operation of the device.
struct Device
{
    // Keeps the file or folder at the path out of the device's backups.
    static void SetNoBackupFlag(sr::String* path);
};

using AdEventDelegate = sr::Func<void()>;

// The platform's ad banner, reduced to its events and its clean-up. The engine runs the Fire
// entry points by name, each firing its event.
class ADBannerView : public sr::Object
{
    KV_CLASS(ADBannerView, sr::Object)
public:
    void Finalize() override;

    static void FireBannerWasClicked();
    static void FireBannerWasLoaded();
    static void FireBannerFailedToLoad();

    static ScriptEvent<AdEventDelegate> onBannerWasClicked;
    static ScriptEvent<AdEventDelegate> onBannerWasLoaded;
    static ScriptEvent<AdEventDelegate> onBannerFailedToLoad;

    sr::IntPtr _bannerView{};
};

// The platform's full-screen ad, reduced alike.
class ADInterstitialAd : public sr::Object
{
    KV_CLASS(ADInterstitialAd, sr::Object)
public:
    void Finalize() override;

    static void FireInterstitialWasLoaded();
    static void FireInterstitialWasViewed();

    static ScriptEvent<AdEventDelegate> onInterstitialWasLoaded;
    static ScriptEvent<AdEventDelegate> onInterstitialWasViewed;

    sr::IntPtr interstitialView{};
};

} // namespace KolviEngine::iOS

KV_SCRIPT_TYPE_NAME(KolviEngine::AndroidJavaClassHandle, "KolviEngine.AndroidJavaClassHandle")
KV_SCRIPT_TYPE_NAME(KolviEngine::AndroidJavaObjectHandle, "KolviEngine.AndroidJavaObjectHandle")
KV_SCRIPT_TYPE_NAME(KolviEngine::AndroidJavaProxy, "KolviEngine.AndroidJavaProxy")
KV_SCRIPT_TYPE_NAME(KolviEngine::Animation, "KolviEngine.Animation")
KV_SCRIPT_TYPE_NAME(KolviEngine::AnimationCurve, "KolviEngine.AnimationCurve")
KV_SCRIPT_TYPE_NAME(KolviEngine::AnimationState, "KolviEngine.AnimationState")
KV_SCRIPT_TYPE_NAME(KolviEngine::Animator, "KolviEngine.Animator")
KV_SCRIPT_TYPE_NAME(KolviEngine::RuntimeAnimatorController, "KolviEngine.RuntimeAnimatorController")
KV_SCRIPT_TYPE_NAME(KolviEngine::AssetBundle, "KolviEngine.AssetBundle")
KV_SCRIPT_TYPE_NAME(KolviEngine::AsyncOperation, "KolviEngine.AsyncOperation")
KV_SCRIPT_TYPE_NAME(KolviEngine::AssetBundleCreateRequest, "KolviEngine.AssetBundleCreateRequest")
KV_SCRIPT_TYPE_NAME(KolviEngine::AssetBundleManifest, "KolviEngine.AssetBundleManifest")
KV_SCRIPT_TYPE_NAME(KolviEngine::AssetBundleRequest, "KolviEngine.AssetBundleRequest")
KV_SCRIPT_TYPE_NAME(KolviEngine::AudioClip, "KolviEngine.AudioClip")
KV_SCRIPT_TYPE_NAME(KolviEngine::AudioLowPassFilter, "KolviEngine.AudioLowPassFilter")
KV_SCRIPT_TYPE_NAME(KolviEngine::AudioSource, "KolviEngine.AudioSource")
KV_SCRIPT_TYPE_NAME(KolviEngine::Behaviour, "KolviEngine.Behaviour")
KV_SCRIPT_TYPE_NAME(KolviEngine::BitStream, "KolviEngine.BitStream")
KV_SCRIPT_TYPE_NAME(KolviEngine::Bounds, "KolviEngine.Bounds")
KV_SCRIPT_TYPE_NAME(KolviEngine::BoxCollider, "KolviEngine.BoxCollider")
KV_SCRIPT_TYPE_NAME(KolviEngine::Camera, "KolviEngine.Camera")
KV_SCRIPT_TYPE_NAME(KolviEngine::Canvas, "KolviEngine.Canvas")
KV_SCRIPT_TYPE_NAME(KolviEngine::CanvasGroup, "KolviEngine.CanvasGroup")
KV_SCRIPT_TYPE_NAME(KolviEngine::CanvasRenderer, "KolviEngine.CanvasRenderer")
KV_SCRIPT_TYPE_NAME(KolviEngine::CharacterInfo, "KolviEngine.CharacterInfo")
KV_SCRIPT_TYPE_NAME(KolviEngine::Collider, "KolviEngine.Collider")
KV_SCRIPT_TYPE_NAME(KolviEngine::Collider2D, "KolviEngine.Collider2D")
KV_SCRIPT_TYPE_NAME(KolviEngine::Color, "KolviEngine.Color")
KV_SCRIPT_TYPE_NAME(KolviEngine::Color32, "KolviEngine.Color32")
KV_SCRIPT_TYPE_NAME(KolviEngine::Component, "KolviEngine.Component")
KV_SCRIPT_TYPE_NAME(KolviEngine::Coroutine, "KolviEngine.Coroutine")
KV_SCRIPT_TYPE_NAME(KolviEngine::CullingGroup, "KolviEngine.CullingGroup")
KV_SCRIPT_TYPE_NAME(KolviEngine::Event, "KolviEngine.Event")
KV_SCRIPT_TYPE_NAME(KolviEngine::FocusType, "KolviEngine.FocusType")
KV_SCRIPT_TYPE_NAME(KolviEngine::Font, "KolviEngine.Font")
KV_SCRIPT_TYPE_NAME(KolviEngine::FontStyle, "KolviEngine.FontStyle")
KV_SCRIPT_TYPE_NAME(KolviEngine::ForceMode, "KolviEngine.ForceMode")
KV_SCRIPT_TYPE_NAME(KolviEngine::GUIContent, "KolviEngine.GUIContent")
KV_SCRIPT_TYPE_NAME(KolviEngine::GUILayer, "KolviEngine.GUILayer")
KV_SCRIPT_TYPE_NAME(KolviEngine::GUILayoutControlQuery, "KolviEngine.GUILayoutControlQuery")
KV_SCRIPT_TYPE_NAME(KolviEngine::GUIStyle, "KolviEngine.GUIStyle")
KV_SCRIPT_TYPE_NAME(KolviEngine::GUIStyleLayoutSettings, "KolviEngine.GUIStyleLayoutSettings")
KV_SCRIPT_TYPE_NAME(KolviEngine::GUIStyleState, "KolviEngine.GUIStyleState")
KV_SCRIPT_TYPE_NAME(KolviEngine::GUIText, "KolviEngine.GUIText")
KV_SCRIPT_TYPE_NAME(KolviEngine::GUITexture, "KolviEngine.GUITexture")
KV_SCRIPT_TYPE_NAME(KolviEngine::GameObject, "KolviEngine.GameObject")
KV_SCRIPT_TYPE_NAME(KolviEngine::Gradient, "KolviEngine.Gradient")
KV_SCRIPT_TYPE_NAME(KolviEngine::Hash128, "KolviEngine.Hash128")
KV_SCRIPT_TYPE_NAME(KolviEngine::HideFlags, "KolviEngine.HideFlags")
KV_SCRIPT_TYPE_NAME(KolviEngine::IMECompositionMode, "KolviEngine.IMECompositionMode")
KV_SCRIPT_TYPE_NAME(KolviEngine::ImagePosition, "KolviEngine.ImagePosition")
KV_SCRIPT_TYPE_NAME(KolviEngine::Internal_DrawArguments, "KolviEngine.Internal_DrawArguments")
KV_SCRIPT_TYPE_NAME(KolviEngine::Internal_DrawWithTextSelectionArguments, "KolviEngine.Internal_DrawWithTextSelectionArguments")
KV_SCRIPT_TYPE_NAME(KolviEngine::Joint, "KolviEngine.Joint")
KV_SCRIPT_TYPE_NAME(KolviEngine::Keyframe, "KolviEngine.Keyframe")
KV_SCRIPT_TYPE_NAME(KolviEngine::Light, "KolviEngine.Light")
KV_SCRIPT_TYPE_NAME(KolviEngine::LineRenderer, "KolviEngine.LineRenderer")
KV_SCRIPT_TYPE_NAME(KolviEngine::LogType, "KolviEngine.LogType")
KV_SCRIPT_TYPE_NAME(KolviEngine::Material, "KolviEngine.Material")
KV_SCRIPT_TYPE_NAME(KolviEngine::Matrix4x4, "KolviEngine.Matrix4x4")
KV_SCRIPT_TYPE_NAME(KolviEngine::Mesh, "KolviEngine.Mesh")
KV_SCRIPT_TYPE_NAME(KolviEngine::MeshFilter, "KolviEngine.MeshFilter")
KV_SCRIPT_TYPE_NAME(KolviEngine::MeshRenderer, "KolviEngine.MeshRenderer")
KV_SCRIPT_TYPE_NAME(KolviEngine::NetworkPlayer, "KolviEngine.NetworkPlayer")
KV_SCRIPT_TYPE_NAME(KolviEngine::NetworkViewID, "KolviEngine.NetworkViewID")
KV_SCRIPT_TYPE_NAME(KolviEngine::ParticleAnimator, "KolviEngine.ParticleAnimator")
KV_SCRIPT_TYPE_NAME(KolviEngine::ParticleCollisionEvent, "KolviEngine.ParticleCollisionEvent")
KV_SCRIPT_TYPE_NAME(KolviEngine::ParticleEmitter, "KolviEngine.ParticleEmitter")
KV_SCRIPT_TYPE_NAME(KolviEngine::ParticleSystem, "KolviEngine.ParticleSystem")
KV_SCRIPT_TYPE_NAME(KolviEngine::PlayMode, "KolviEngine.PlayMode")
KV_SCRIPT_TYPE_NAME(KolviEngine::Quaternion, "KolviEngine.Quaternion")
KV_SCRIPT_TYPE_NAME(KolviEngine::QueryTriggerInteraction, "KolviEngine.QueryTriggerInteraction")
KV_SCRIPT_TYPE_NAME(KolviEngine::Ray, "KolviEngine.Ray")
KV_SCRIPT_TYPE_NAME(KolviEngine::RaycastHit, "KolviEngine.RaycastHit")
KV_SCRIPT_TYPE_NAME(KolviEngine::RaycastHit2D, "KolviEngine.RaycastHit2D")
KV_SCRIPT_TYPE_NAME(KolviEngine::Rect, "KolviEngine.Rect")
KV_SCRIPT_TYPE_NAME(KolviEngine::RectOffset, "KolviEngine.RectOffset")
KV_SCRIPT_TYPE_NAME(KolviEngine::RectTransform, "KolviEngine.RectTransform")
KV_SCRIPT_TYPE_NAME(KolviEngine::RenderTexture, "KolviEngine.RenderTexture")
KV_SCRIPT_TYPE_NAME(KolviEngine::Renderer, "KolviEngine.Renderer")
KV_SCRIPT_TYPE_NAME(KolviEngine::Resolution, "KolviEngine.Resolution")
KV_SCRIPT_TYPE_NAME(KolviEngine::Rigidbody, "KolviEngine.Rigidbody")
KV_SCRIPT_TYPE_NAME(KolviEngine::Rigidbody2D, "KolviEngine.Rigidbody2D")
KV_SCRIPT_TYPE_NAME(KolviEngine::ScriptableObject, "KolviEngine.ScriptableObject")
KV_SCRIPT_TYPE_NAME(KolviEngine::SendMessageOptions, "KolviEngine.SendMessageOptions")
KV_SCRIPT_TYPE_NAME(KolviEngine::Shader, "KolviEngine.Shader")
KV_SCRIPT_TYPE_NAME(KolviEngine::SkinnedMeshRenderer, "KolviEngine.SkinnedMeshRenderer")
KV_SCRIPT_TYPE_NAME(KolviEngine::SphereCollider, "KolviEngine.SphereCollider")
KV_SCRIPT_TYPE_NAME(KolviEngine::SpringJoint, "KolviEngine.SpringJoint")
KV_SCRIPT_TYPE_NAME(KolviEngine::Sprite, "KolviEngine.Sprite")
KV_SCRIPT_TYPE_NAME(KolviEngine::SpriteMeshType, "KolviEngine.SpriteMeshType")
KV_SCRIPT_TYPE_NAME(KolviEngine::SpriteRenderer, "KolviEngine.SpriteRenderer")
KV_SCRIPT_TYPE_NAME(KolviEngine::TextAnchor, "KolviEngine.TextAnchor")
KV_SCRIPT_TYPE_NAME(KolviEngine::HorizontalOverflowMode, "KolviEngine.HorizontalOverflowMode")
KV_SCRIPT_TYPE_NAME(KolviEngine::VerticalOverflowMode, "KolviEngine.VerticalOverflowMode")
KV_SCRIPT_TYPE_NAME(KolviEngine::TextGenerationSettings, "KolviEngine.TextGenerationSettings")
KV_SCRIPT_TYPE_NAME(KolviEngine::TextAsset, "KolviEngine.TextAsset")
KV_SCRIPT_TYPE_NAME(KolviEngine::TextClipping, "KolviEngine.TextClipping")
KV_SCRIPT_TYPE_NAME(KolviEngine::TextGenerator, "KolviEngine.TextGenerator")
KV_SCRIPT_TYPE_NAME(KolviEngine::UICharInfo, "KolviEngine.UICharInfo")
KV_SCRIPT_TYPE_NAME(KolviEngine::UILineInfo, "KolviEngine.UILineInfo")
KV_SCRIPT_TYPE_NAME(KolviEngine::UIVertex, "KolviEngine.UIVertex")
KV_SCRIPT_TYPE_NAME(KolviEngine::TextMesh, "KolviEngine.TextMesh")
KV_SCRIPT_TYPE_NAME(KolviEngine::Texture, "KolviEngine.Texture")
KV_SCRIPT_TYPE_NAME(KolviEngine::Texture2D, "KolviEngine.Texture2D")
KV_SCRIPT_TYPE_NAME(KolviEngine::TextureFormat, "KolviEngine.TextureFormat")
KV_SCRIPT_TYPE_NAME(KolviEngine::ThreadPriority, "KolviEngine.ThreadPriority")
KV_SCRIPT_TYPE_NAME(KolviEngine::Touch, "KolviEngine.Touch")
KV_SCRIPT_TYPE_NAME(KolviEngine::TouchScreenKeyboard, "KolviEngine.TouchScreenKeyboard")
KV_SCRIPT_TYPE_NAME(KolviEngine::TouchScreenKeyboard_InternalConstructorHelperArguments, "KolviEngine.TouchScreenKeyboard_InternalConstructorHelperArguments")
KV_SCRIPT_TYPE_NAME(KolviEngine::TrailRenderer, "KolviEngine.TrailRenderer")
KV_SCRIPT_TYPE_NAME(KolviEngine::Transform, "KolviEngine.Transform")
KV_SCRIPT_TYPE_NAME(KolviEngine::UserAuthorization, "KolviEngine.UserAuthorization")
KV_SCRIPT_TYPE_NAME(KolviEngine::UserBehaviour, "KolviEngine.UserBehaviour")
KV_SCRIPT_TYPE_NAME(KolviEngine::Vector2, "KolviEngine.Vector2")
KV_SCRIPT_TYPE_NAME(KolviEngine::Vector3, "KolviEngine.Vector3")
KV_SCRIPT_TYPE_NAME(KolviEngine::Vector4, "KolviEngine.Vector4")
KV_SCRIPT_TYPE_NAME(KolviEngine::WWW, "KolviEngine.WWW")
KV_SCRIPT_TYPE_NAME(KolviEngine::jvalue, "KolviEngine.jvalue")
KV_SCRIPT_TYPE_NAME(KolviEngine::Experimental::Director::DirectorPlayer, "KolviEngine.Experimental.Director.DirectorPlayer")
KV_SCRIPT_TYPE_NAME(KolviEngine::Experimental::Director::PlayState, "KolviEngine.Experimental.Director.PlayState")
KV_SCRIPT_TYPE_NAME(KolviEngine::Experimental::Director::Playable, "KolviEngine.Experimental.Director.Playable")
KV_SCRIPT_TYPE_NAME(KolviEngine::SceneManagement::Scene, "KolviEngine.SceneManagement.Scene")
KV_SCRIPT_TYPE_NAME(KolviEngine::SocialPlatforms::GameCenter::GcLeaderboard, "KolviEngine.SocialPlatforms.GameCenter.GcLeaderboard")
KV_SCRIPT_TYPE_NAME(KolviEngine::iOS::ADBannerView, "KolviEngine.iOS.ADBannerView")
KV_SCRIPT_TYPE_NAME(KolviEngine::iOS::ADInterstitialAd, "KolviEngine.iOS.ADInterstitialAd")
KV_SCRIPT_TYPE_NAME(KolviEngine::iOS::CalendarIdentifier, "KolviEngine.iOS.CalendarIdentifier")
KV_SCRIPT_TYPE_NAME(KolviEngine::iOS::CalendarUnit, "KolviEngine.iOS.CalendarUnit")
KV_SCRIPT_TYPE_NAME(KolviEngine::iOS::LocalNotification, "KolviEngine.iOS.LocalNotification")
KV_SCRIPT_TYPE_NAME(KolviEngine::iOS::RemoteNotification, "KolviEngine.iOS.RemoteNotification")
KV_SCRIPT_TYPE_NAME(sr::Exception, "System.Exception")
KV_SCRIPT_TYPE_NAME(KolviEngine::Object, "KolviEngine.Object")
KV_SCRIPT_TYPE_NAME(KolviEngine::IDictionaryObject, "System.Collections.IDictionary")
KV_SCRIPT_TYPE_NAME(KolviEngine::IEnumeratorObject, "System.Collections.IEnumerator")
