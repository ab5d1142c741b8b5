#pragma once
// Writes widget hierarchies into one file of a player data description (the first scene, or the
// built-in resources' prefabs): the widget classes' script assets, sprites over textures drawn in
// code, a dynamic font of the file's own, and game objects whose script behaviours get their
// stored fields. Writing needs `ScopedScriptContentWriting`.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Content/AudioWriter.h"
#include "Content/BundleWriter.h"
#include "Content/Demo/DemoScriptAssets.h"
#include "Content/PlayerDataFolder.h"
#include "Host/ScriptRuntime/Core/Reflect.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Scripting/ScriptingRuntimeInterface.h"
#include "ScriptAPI/ScriptTypes.h"

namespace KolviEngine::UI
{
class Slider;
}

class AudioClip;
class Object;
class Sprite;
class Texture2D;
namespace Kolvi { class GameObject; }
namespace TextRenderingPrivate { class Font; }

namespace UiContent
{
// A rectangle centred on its parent's centre: its position from there and its size, in canvas units.
struct CentredRect
{
    float x, y, width, height;
};

// What the steps share while the file is written: the game objects configured so far by path
// (parents come before their children), the scripts by class, the sprites by name and the font.
struct UiWriting
{
    std::map<std::string, Kolvi::GameObject*> objects;
    std::map<const sr::ClassInfo*, DemoScriptHandle> scripts;
    std::map<std::string, Sprite*> sprites;
    std::map<std::string, AudioClip*> clips;
    TextRenderingPrivate::Font* font = nullptr;
    // The link steps waiting for the last game object, and how many game objects are written.
    std::vector<std::function<void()>> pendingLinks;
    size_t written = 0;

    // A stored reference to the rect transform of the game object of that path.
    sr::Ref<KolviEngine::RectTransform> RectTransformOf(const std::string& path) const;
    // The same for its transform and for the game object itself.
    sr::Ref<KolviEngine::Transform> TransformOf(const std::string& path) const;
    sr::Ref<KolviEngine::GameObject> GameObjectOf(const std::string& path) const;
    // A stored reference to the sprite of that name.
    sr::Ref<KolviEngine::Sprite> SpriteOf(const std::string& name) const;
    // The same for the audio clip of that name (written by AddReferencedAudioClip).
    sr::Ref<KolviEngine::AudioClip> ClipOf(const std::string& name) const;
    // A stored reference to the script behaviour of that class on the game object of that path;
    // null when it has none. Behaviours written after the one referring to them are named from
    // its `link` step.
    sr::Ref<sr::Object> BehaviourOf(const std::string& path, const sr::ClassInfo& behaviourClass) const;
    template <class Behaviour>
    sr::Ref<sr::Object> BehaviourOf(const std::string& path) const
    {
        return BehaviourOf(path, Behaviour::Class());
    }
    // Stores the reference straight into the behaviour's reflected field of that name: a
    // setter would follow the reference into objects the writing makes no script twins of.
    static void StoreReference(sr::Object& behaviour, const char* field, sr::Ref<sr::Object> reference);
    // Stores a plain value straight into the behaviour's reflected field of that name and type,
    // for the same reason (a setter may redraw or notify what is not made yet).
    static void StoreValue(sr::Object& behaviour, const char* field, bool value);
    static void StoreValue(sr::Object& behaviour, const char* field, int32_t value);
    static void StoreValue(sr::Object& behaviour, const char* field, float value);
    static void StoreValue(sr::Object& behaviour, const char* field, const std::string& value);
};

// Sets one script behaviour's stored fields on its script object; `link` runs once every game
// object of the writer is configured, so it may refer to objects written after it (a child).
struct UiBehaviour
{
    const sr::ClassInfo* scriptClass;
    std::function<void(sr::Object&, UiWriting&)> setFields;
    std::function<void(sr::Object&, UiWriting&)> link = nullptr;
};

template <class Behaviour>
UiBehaviour Behave(std::function<void(Behaviour&, UiWriting&)> setFields = nullptr,
                   std::function<void(Behaviour&, UiWriting&)> link = nullptr)
{
    UiBehaviour behaviour{&Behaviour::Class(), [setFields](sr::Object& instance, UiWriting& writing) {
                              if (setFields)
                                  setFields(static_cast<Behaviour&>(instance), writing);
                          }};
    if (link)
        behaviour.link = [link](sr::Object& instance, UiWriting& writing) {
            link(static_cast<Behaviour&>(instance), writing);
        };
    return behaviour;
}

// A sprite's texture, drawn in code: its size and its texels, rows bottom first.
struct DrawnTexture
{
    int32_t width = 0;
    int32_t height = 0;
    std::vector<ColorRGBA32> texels;
};

// A short sound made in code: interleaved samples in [-1, 1] (values beyond are clamped).
struct GeneratedSound
{
    int32_t channels = 1;
    int32_t frequency = 22050;
    std::vector<float> samples;
};

// Which file of the description the writer fills.
enum class UiFile
{
    FirstScene,
    BuiltinResources,
};

class UiSceneWriter
{
public:
    UiSceneWriter(PlayerDataDescription& description, UiFile file, int64_t firstLocalIdentifier);
    // A scene after the first, which holds its own scripts, art and font.
    UiSceneWriter(PlayerDataDescription& description, PlayerDataScene& scene, int64_t firstLocalIdentifier);
    // A bundle's widget file, from `kFirstBundleWidgetIdentifier` on; `ListInBundle` lists the
    // prefabs and sprites scripts load.
    explicit UiSceneWriter(BundleDescription& bundle);

    // The script asset of each class, once, before any game object names it; a class named again
    // (prefab writers sharing a file name what each needs) keeps its first.
    void AddScripts(const std::vector<const sr::ClassInfo*>& classes);
    // The texture and the sprite over all of it, named `name`; both are configured before the
    // game objects, whose images name the sprite. A border (left, bottom, right, top, in pixels)
    // makes it a 9-slice sprite.
    void AddSprite(const std::string& name, DrawnTexture drawn, const Vector4f& border = Vector4f(0, 0, 0, 0));
    // A material named `name` of the built-in shader of that name, its main texture drawn, for
    // scripts to load by name (`ListInBundle`). Only for a bundle's writer.
    void AddMaterial(const std::string& name, const std::string& builtinShader, DrawnTexture picture);
    // An audio clip named `name` whose sound is stored in the format (by default a 16-bit WAV,
    // preloaded and decompressed on load) in the file's side file of sounds (the bundle's sound
    // node or "kolvi default resources.resource"). Only for a bundle's or the built-in resources' writer.
    void AddAudioClip(const std::string& name, const GeneratedSound& sound, const AudioClipFormat& format = {});
    // The same clip for behaviours of the prefabs written after it to refer to (UiWriting::ClipOf):
    // those prefabs preload it.
    void AddReferencedAudioClip(const std::string& name, const GeneratedSound& sound);
    // The local identifier of the clip written under that name.
    int64_t ClipIdentifierOf(const std::string& name) const { return m_ClipIdentifiers.at(name); }
    // An asset of that engine class the prefabs preload (an animator controller, the clips it
    // plays), configured in the order written; gives its local identifier.
    int64_t AddAsset(const std::string& className, std::function<void(Object&)> configure);
    // The texts' font in the file itself, made as the built-in default font is, with a material
    // whose main texture is its glyph texture (what the text graphic draws with): a script
    // reference into another file is lost when a file's behaviours are read after it closed.
    void AddFont();
    // A game object of the components (script behaviours as the last ones) under the parent of
    // that path, or at the root; `configure` runs on it before its behaviours are made. Gives
    // its path ("parent/name"), which later children name as their parent.
    std::string AddGameObject(const std::string& name, const std::string& parent, std::vector<std::string> components,
                              std::vector<UiBehaviour> behaviours,
                              std::function<void(Kolvi::GameObject&)> configure = nullptr);
    // The local identifiers of the scripts, textures, sprites and font objects written so far.
    const std::vector<int64_t>& AssetIdentifiers() const { return m_Assets; }
    // The local identifier of the game object of that path.
    int64_t LocalIdentifierOf(const std::string& path) const { return m_Identifiers.at(path); }
    // Lists the prefabs (root game objects written at the file's root), sprites and materials of
    // those names in the bundle, under "assets/<bundle>/<name>.prefab", ".png" and ".mat", each
    // needing the file's scripts, art and font written so far, and the audio clips under ".wav",
    // each needing only itself. Only for a bundle's writer.
    void ListInBundle(const std::vector<std::string>& prefabs, const std::vector<std::string>& sprites = {},
                      const std::vector<std::string>& clips = {}, const std::vector<std::string>& materials = {});

    // A script object of the class carrying only the instance identifier, which is what a stored
    // reference keeps: the writing makes no twins, and an object of another file has only the
    // description's placeholder. A live object's also points at it, so setters that ignore
    // destroyed objects take it.
    template <class ScriptClass>
    static sr::Ref<ScriptClass> ReferenceTo(int32_t instanceID, Object* live = nullptr)
    {
        sr::Ref<ScriptClass> reference = sr::New<ScriptClass>();
        PointAt(*reference, instanceID, live);
        return reference;
    }
    // The same for a class known only by its metadata.
    static sr::Ref<sr::Object> ReferenceTo(const sr::ClassInfo& scriptClass, int32_t instanceID, Object* live);

private:
    static void PointAt(sr::Object& reference, int32_t instanceID, Object* live)
    {
        const auto object = reinterpret_cast<ScriptingObjectPtr>(&reference);
        SetScriptingObjectInstanceID(object, instanceID);
        if (live)
            SetScriptingObjectNativePointer(object, live);
    }
    int64_t NextAssetIdentifier();
    // The drawn texture as an asset of the file; the live texture once the file is configured.
    std::shared_ptr<Texture2D*> AddTexture(const std::string& name, std::shared_ptr<DrawnTexture> texels);

    // A bundle's writer keeps the description its script assets configure, which the bundle ignores.
    std::unique_ptr<PlayerDataDescription> m_OwnDescription;
    BundleDescription* m_Bundle = nullptr;
    PlayerDataDescription& m_Description;
    std::vector<PlayerDataObject>& m_Objects;
    std::vector<PlayerDataGameObject>& m_GameObjects;
    int64_t m_NextIdentifier;
    std::vector<int64_t> m_Assets;
    std::map<std::string, int64_t> m_Identifiers;
    std::map<std::string, int64_t> m_SpriteIdentifiers;
    std::map<std::string, int64_t> m_ClipIdentifiers;
    std::map<std::string, int64_t> m_MaterialIdentifiers;
    // The side file of sounds this writer's clips go into, with the source they name it by.
    std::vector<uint8_t>* m_SoundData = nullptr;
    std::string m_SoundSource;
    std::shared_ptr<UiWriting> m_Writing = std::make_shared<UiWriting>();
};

// The components of a drawn widget and of a bare rectangle.
inline const std::vector<std::string> kWidget = {"RectTransform", "CanvasRenderer"};
inline const std::vector<std::string> kRect = {"RectTransform"};

KolviEngine::Color ScriptColor(float r, float g, float b, float a = 1.0f);
// Centred on the parent, at (x, y) from its centre.
void PlaceCentred(Kolvi::GameObject& object, const CentredRect& rect);
// PlaceCentred as a game object's configure step.
std::function<void(Kolvi::GameObject&)> Centred(CentredRect rect);
// The same, shown only when told.
std::function<void(Kolvi::GameObject&)> CentredShown(CentredRect rect, bool shown);
// A 3D object's configure step: its local position, Euler angles and scale.
std::function<void(Kolvi::GameObject&)> Posed(Vector3f position, Vector3f euler = {}, Vector3f scale = Vector3f(1, 1, 1));
// The same, shown only when told (a prefab's root is kept hidden until it is made).
std::function<void(Kolvi::GameObject&)> PosedShown(Vector3f position, Vector3f euler = {}, Vector3f scale = Vector3f(1, 1, 1),
                                                   bool shown = true);
// A sprite part of a prefab in the world, drawn with the material at its sorting order and posed;
// its sprite is set by `SetSprites` once the writer has made the sprites.
std::function<void(Kolvi::GameObject&)> SpritePart(int32_t material, int16_t order, Vector3f position,
                                                   Vector3f scale = Vector3f(1, 1, 1), bool shown = true);
// The sprites (by written name) of the sprite parts at those paths, from a behaviour's link step.
void SetSprites(UiWriting& writing, const std::vector<std::pair<std::string, std::string>>& parts);
// "prefix<i>", the names of numbered prefabs, sprites and children.
std::string Numbered(const char* prefix, int32_t i);
// Over the whole parent.
void Stretch(Kolvi::GameObject& object);
// A middle-centred text of the file's font at the size, white unless told. The text is kept
// until the file is written, long after a caller's own string may have gone.
UiBehaviour TextOf(std::string content, int32_t size, const KolviEngine::Color& colour = ScriptColor(1, 1, 1));
UiBehaviour ColouredImage(float r, float g, float b);
// A horizontal slider from 0 to 1 under the parent: its track, the fill up to the value and the
// handle; `more` writes more of the slider (its stored calls).
void AddSlider(UiSceneWriter& writer, const std::string& parent, const std::string& name, CentredRect box,
               std::function<void(KolviEngine::UI::Slider&, UiWriting&)> more = nullptr);
// An image of the sprite written under that name, sliced when the sprite has a border, tinted.
UiBehaviour SpriteImage(const std::string& spriteName, bool sliced = false,
                        const KolviEngine::Color& colour = ScriptColor(1, 1, 1));
} // namespace UiContent
