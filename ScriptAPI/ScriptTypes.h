#pragma once
// The script-side classes and value types that internal-call signatures name, in their least form:
// the script base of engine objects' twins, and for every other class a C++ type of the right kind
// (a reference class, a value type or an enumeration) under its script name. The classes grow
// their members and reflection as the script API is written.
#include <cstddef>
#include <cstdint>

#include "Host/ScriptRuntime/ClassLib/RuntimeType.h"
#include "Host/ScriptRuntime/Core/Exception.h"
#include "Host/ScriptRuntime/Core/ICallTable.h"
#include "Host/ScriptRuntime/Core/Reflect.h"

namespace KolviEngine {

// KolviEngine.Object: the twin of an engine object. After the header: the engine object's
// instance identifier (0 once it is gone) and its address (null once it is gone).
class Object : public sr::Object
{
    KV_CLASS(Object, sr::Object)
public:
    int32_t m_InstanceID = 0;
    sr::IntPtr m_CachedPtr{};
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

class AndroidJavaProxy : public sr::Object
{
};

class Animation : public Object
{
};

class AnimationCurve : public sr::Object
{
};

class AnimationState : public sr::Object
{
};

class Animator : public Object
{
};

// A loaded asset bundle.
class AssetBundle : public Object
{
    KV_CLASS(AssetBundle, Object)
public:
    // The first asset of the name and type, null when none; the name and type are checked first.
    sr::Ref<Object> LoadAsset(sr::String* name, sr::Type* type);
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

class AudioClip : public Object
{
};

class AudioLowPassFilter : public Object
{
};

class AudioSource : public Object
{
};

class BitStream : public sr::Object
{
};

class BoxCollider : public Object
{
};

class Camera : public Object
{
};

class Canvas : public Object
{
};

class CanvasGroup : public Object
{
};

class CanvasRenderer : public Object
{
};

struct CharacterInfo
{
};

class Collider : public Object
{
};

class Collider2D : public Object
{
};

struct Vector4;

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
};

// The twins of components, behaviours, game objects and transforms: the bindings take and hand
// out these classes, and an engine object gets a twin of the nearest of them to its class.
class Component : public Object
{
    KV_CLASS(Component, Object)
};

class Behaviour : public Component
{
    KV_CLASS(Behaviour, Component)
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
    ~Coroutine() override;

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

class CullingGroup : public sr::Object
{
};

class Event : public sr::Object
{
};

enum class FocusType : int32_t
{
};

class Font : public Object
{
};

enum class FontStyle : int32_t
{
};

enum class ForceMode : int32_t
{
};

class GUIContent : public sr::Object
{
};

class GUILayer : public Object
{
};

class GUIStyle : public sr::Object
{
};

class GUIStyleState : public sr::Object
{
};

class GUIText : public Object
{
};

class GUITexture : public Object
{
};

class GameObject : public Object
{
    KV_CLASS(GameObject, Object)
};

class Gradient : public sr::Object
{
};

struct Hash128
{
    uint8_t bytes[16] = {};
};

enum class HideFlags : int32_t
{
};

enum class IMECompositionMode : int32_t
{
};

enum class ImagePosition : int32_t
{
};

struct Internal_DrawArguments
{
};

struct Internal_DrawWithTextSelectionArguments
{
};

class Joint : public Object
{
};

struct Keyframe
{
    float time = 0, value = 0, inTangent = 0, outTangent = 0;
};

// A light: colour, intensity, range and shadow settings.
class Light : public Behaviour
{
    KV_CLASS(Light, Behaviour)
};

class LineRenderer : public Object
{
};

enum class LogType : int32_t
{
};

class Material : public Object
{
};

struct Matrix4x4
{
    float m[16] = {};
};

class Mesh : public Object
{
};

class MeshFilter : public Object
{
};

struct NetworkPlayer
{
};

struct NetworkViewID
{
};

class ParticleAnimator : public Object
{
};

struct ParticleCollisionEvent
{
};

class ParticleEmitter : public Object
{
};

class ParticleSystem : public Object
{
};

enum class PlayMode : int32_t
{
};

struct Quaternion
{
    float x = 0, y = 0, z = 0, w = 0;
};

enum class QueryTriggerInteraction : int32_t
{
};

struct Ray
{
};

struct RaycastHit
{
};

struct RaycastHit2D
{
};

struct Rect
{
    float x = 0, y = 0, width = 0, height = 0;
};

class RectOffset : public sr::Object
{
};

class RenderTexture : public Object
{
    KV_CLASS(RenderTexture, Object)
};

class Renderer : public Object
{
};

struct Resolution
{
    int32_t width = 0, height = 0, refreshRate = 0;
};

class Rigidbody : public Object
{
};

class ScriptableObject : public Object
{
    KV_CLASS(ScriptableObject, Object)
};

enum class SendMessageOptions : int32_t
{
};

class Shader : public Object
{
};

class SkinnedMeshRenderer : public Object
{
};

class SphereCollider : public Object
{
};

class SpringJoint : public Object
{
};

class Sprite : public Object
{
};

enum class SpriteMeshType : int32_t
{
};

enum class TextAnchor : int32_t
{
};

enum class TextClipping : int32_t
{
};

// A text or byte asset.
class TextAsset : public Object
{
    KV_CLASS(TextAsset, Object)
public:
    sr::Ref<sr::String> get_text();
    sr::Ref<sr::Array<uint8_t>> get_bytes();
};

class TextGenerator : public sr::Object
{
};

class TextMesh : public Object
{
};

class Texture : public Object
{
};

class Texture2D : public Object
{
};

enum class TextureFormat : int32_t
{
};

enum class ThreadPriority : int32_t
{
};

struct Touch
{
};

class TouchScreenKeyboard : public sr::Object
{
};

struct TouchScreenKeyboard_InternalConstructorHelperArguments
{
};

class TrailRenderer : public Object
{
};

class Transform : public Component
{
    KV_CLASS(Transform, Component)
};

// The transform of user-interface objects: a rectangle placed in its parent's by anchors, a
// pivot, an anchored position and a size delta.
class RectTransform : public Transform
{
    KV_CLASS(RectTransform, Transform)
};

enum class UserAuthorization : int32_t
{
};

class UserBehaviour : public Behaviour
{
    KV_CLASS(UserBehaviour, Behaviour)
};

struct Vector2
{
    float x = 0, y = 0;
};

struct Vector3
{
    float x = 0, y = 0, z = 0;
};

struct Vector4
{
    float x = 0, y = 0, z = 0, w = 0;
};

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
    ~WWW() override;

    // Gives the download back; cancel stops a transfer still running. A second call does nothing.
    void Dispose();
    bool get_isDone();
    float get_progress();
    // Null when there is none.
    sr::Ref<sr::String> get_error();
    sr::Ref<sr::String> get_responseHeadersString();
    // The bundle the download holds, else null.
    sr::Ref<KolviEngine::Object> get_assetBundle();

    sr::IntPtr m_Ptr{};
};

struct jvalue
{
};

} // namespace KolviEngine

namespace KolviEngine::Experimental::Director {

class DirectorPlayer : public Object
{
};

enum class PlayState : int32_t
{
};

class Playable : public sr::Object
{
};

} // namespace KolviEngine::Experimental::Director

namespace KolviEngine::SceneManagement {

// A loaded scene, named by the scene manager's handle.
struct Scene
{
    int32_t m_Handle = 0;
};

} // namespace KolviEngine::SceneManagement

namespace KolviEngine::SocialPlatforms::GameCenter {

class GcLeaderboard : public sr::Object
{
};

} // namespace KolviEngine::SocialPlatforms::GameCenter

namespace KolviEngine::iOS {

enum class CalendarIdentifier : int32_t
{
};

enum class CalendarUnit : int32_t
{
};

class LocalNotification : public sr::Object
{
};

} // namespace KolviEngine::iOS

KV_SCRIPT_TYPE_NAME(KolviEngine::AndroidJavaProxy, "KolviEngine.AndroidJavaProxy")
KV_SCRIPT_TYPE_NAME(KolviEngine::Animation, "KolviEngine.Animation")
KV_SCRIPT_TYPE_NAME(KolviEngine::AnimationCurve, "KolviEngine.AnimationCurve")
KV_SCRIPT_TYPE_NAME(KolviEngine::AnimationState, "KolviEngine.AnimationState")
KV_SCRIPT_TYPE_NAME(KolviEngine::Animator, "KolviEngine.Animator")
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
KV_SCRIPT_TYPE_NAME(KolviEngine::GUIStyle, "KolviEngine.GUIStyle")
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
KV_SCRIPT_TYPE_NAME(KolviEngine::ScriptableObject, "KolviEngine.ScriptableObject")
KV_SCRIPT_TYPE_NAME(KolviEngine::SendMessageOptions, "KolviEngine.SendMessageOptions")
KV_SCRIPT_TYPE_NAME(KolviEngine::Shader, "KolviEngine.Shader")
KV_SCRIPT_TYPE_NAME(KolviEngine::SkinnedMeshRenderer, "KolviEngine.SkinnedMeshRenderer")
KV_SCRIPT_TYPE_NAME(KolviEngine::SphereCollider, "KolviEngine.SphereCollider")
KV_SCRIPT_TYPE_NAME(KolviEngine::SpringJoint, "KolviEngine.SpringJoint")
KV_SCRIPT_TYPE_NAME(KolviEngine::Sprite, "KolviEngine.Sprite")
KV_SCRIPT_TYPE_NAME(KolviEngine::SpriteMeshType, "KolviEngine.SpriteMeshType")
KV_SCRIPT_TYPE_NAME(KolviEngine::TextAnchor, "KolviEngine.TextAnchor")
KV_SCRIPT_TYPE_NAME(KolviEngine::TextAsset, "KolviEngine.TextAsset")
KV_SCRIPT_TYPE_NAME(KolviEngine::TextClipping, "KolviEngine.TextClipping")
KV_SCRIPT_TYPE_NAME(KolviEngine::TextGenerator, "KolviEngine.TextGenerator")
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
KV_SCRIPT_TYPE_NAME(KolviEngine::iOS::CalendarIdentifier, "KolviEngine.iOS.CalendarIdentifier")
KV_SCRIPT_TYPE_NAME(KolviEngine::iOS::CalendarUnit, "KolviEngine.iOS.CalendarUnit")
KV_SCRIPT_TYPE_NAME(KolviEngine::iOS::LocalNotification, "KolviEngine.iOS.LocalNotification")
KV_SCRIPT_TYPE_NAME(sr::Exception, "System.Exception")
KV_SCRIPT_TYPE_NAME(KolviEngine::Object, "KolviEngine.Object")
KV_SCRIPT_TYPE_NAME(KolviEngine::IDictionaryObject, "System.Collections.IDictionary")
KV_SCRIPT_TYPE_NAME(KolviEngine::IEnumeratorObject, "System.Collections.IEnumerator")
