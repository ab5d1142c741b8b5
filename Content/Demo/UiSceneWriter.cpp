/*
 * Turns calls that describe UI content into records of a player data file or bundle, each with a
 * callback that fills the live object when the file is written. One counter numbers assets and
 * game objects in call order. The callbacks meet in the shared UiWriting state, where assets and
 * game objects leave their live pointers under a name or path for later callbacks to find. Assets
 * therefore have to be configured before game objects and parents before children, while
 * references to later objects wait as links that run after the last game object.
 */
#include "Content/Demo/UiSceneWriter.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "Content/BuiltinShaderSet.h"
#include "Content/Tool/BuiltinFont.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Serialize/Files/PathNameRegistry.h"
#include "Runtime/Serialize/Resources/BuiltinResources.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/RectTransform.h"
#include "Runtime/Meshes/Sprite.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Scripting/Behaviours/UserBehaviour.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/Textures/Texture2D.h"
#include "UI/Controls/Slider.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"

namespace UiContent
{
namespace ui = KolviEngine::UI;

namespace
{
// A file other than the first scene means the built-in resources, here and in GameObjectsOf.
std::vector<PlayerDataObject>& ObjectsOf(PlayerDataDescription& description, UiFile file)
{
    return file == UiFile::FirstScene ? description.levelObjects : description.builtinResources;
}

std::vector<PlayerDataGameObject>& GameObjectsOf(PlayerDataDescription& description, UiFile file)
{
    return file == UiFile::FirstScene ? description.levelGameObjects : description.builtinGameObjects;
}
} // namespace

// The writer keeps references to the description and its lists, so the description must outlive
// it.
UiSceneWriter::UiSceneWriter(PlayerDataDescription& description, UiFile file, int64_t firstLocalIdentifier)
    : m_Description(description),
      m_Objects(ObjectsOf(description, file)),
      m_GameObjects(GameObjectsOf(description, file)),
      m_NextIdentifier(firstLocalIdentifier)
{
    // Only the built-in resources get a place for sound data here; AddAudioClip throws for a
    // writer that has none.
    if (file == UiFile::BuiltinResources)
    {
        m_SoundData = &description.builtinSoundData;
        m_SoundSource = kBuiltinResourcesSoundFileName;
    }
}

// Writes into the lists of the scene given, while script assets still name their assemblies in the
// description around it.
UiSceneWriter::UiSceneWriter(PlayerDataDescription& description, PlayerDataScene& scene, int64_t firstLocalIdentifier)
    : m_Description(description),
      m_Objects(scene.objects),
      m_GameObjects(scene.gameObjects),
      m_NextIdentifier(firstLocalIdentifier)
{
}

// AddScripts needs a description to name assemblies in, and a bundle has none. A private one takes
// those steps and is dropped with the writer. m_Description is bound to it, so m_OwnDescription
// has to be initialised first.
UiSceneWriter::UiSceneWriter(BundleDescription& bundle)
    : m_OwnDescription(std::make_unique<PlayerDataDescription>()),
      m_Bundle(&bundle),
      m_Description(*m_OwnDescription),
      m_Objects(bundle.widgetFile.objects),
      m_GameObjects(bundle.widgetFile.gameObjects),
      m_NextIdentifier(kFirstBundleWidgetIdentifier),
      m_SoundData(&bundle.soundData),
      m_SoundSource(BundleSoundSource(bundle.bundleName))
{
}

// Call it after the last asset has been added: the dependencies are copied from what the writer
// has gathered so far. A name that was never added makes at() throw std::out_of_range.
void UiSceneWriter::ListInBundle(const std::vector<std::string>& prefabs, const std::vector<std::string>& sprites,
                                 const std::vector<std::string>& clips, const std::vector<std::string>& materials)
{
    if (!m_Bundle)
        throw std::logic_error("only a bundle's writer lists assets in its bundle");
    // Asset paths are lower case; scripts find the assets by their names in any case.
    const std::string folder = "assets/" + m_Bundle->bundleName + "/";
    // For a bundle "Hall" the prefab "Door" is listed as "assets/hall/door.prefab"; the identifier
    // is looked up under the name as it was given, before lower-casing.
    for (const std::string& prefab : prefabs)
        m_Bundle->widgetAssets.push_back({ToLowerASCII(folder + prefab + ".prefab"), m_Identifiers.at(prefab)});
    for (const std::string& sprite : sprites)
        m_Bundle->widgetAssets.push_back({ToLowerASCII(folder + sprite + ".png"), m_SpriteIdentifiers.at(sprite)});
    // Clips are the one kind listed with the extra flag set to true.
    for (const std::string& clip : clips)
        m_Bundle->widgetAssets.push_back({ToLowerASCII(folder + clip + ".wav"), m_ClipIdentifiers.at(clip), true});
    for (const std::string& material : materials)
        m_Bundle->widgetAssets.push_back({ToLowerASCII(folder + material + ".mat"), m_MaterialIdentifiers.at(material)});
    // Replaced as a whole, so a second call refreshes the dependencies, while the asset entries
    // above would be appended again.
    m_Bundle->widgetDependencies = m_Assets;
}

void UiSceneWriter::AddAudioClip(const std::string& name, const GeneratedSound& sound, const AudioClipFormat& format)
{
    if (!m_SoundData)
        throw std::logic_error("audio clips are written into a bundle or the built-in resources");
    // The samples are encoded and appended during this call, so the sound need not live until the
    // writing. Only the resulting facts travel with the callback.
    const StoredClipFacts facts =
        AppendAudioClipData(sound.channels, sound.frequency, sound.samples, format, m_SoundSource, *m_SoundData);
    // A clip is no asset the prefabs need: it stays out of what they preload.
    m_ClipIdentifiers[name] = m_NextIdentifier;
    // The identifier is taken straight from the counter instead of NextAssetIdentifier, which
    // would add the clip to m_Assets.
    m_Objects.push_back({"AudioClip", m_NextIdentifier++, [name, facts, writing = m_Writing](Object& object) {
                             auto& clip = static_cast<AudioClip&>(object);
                             clip.SetName(name.c_str());
                             clip.SetStoredFacts(facts);
                             writing->clips[name] = &clip;
                         }});
}

// For a clip that a prefab's behaviours refer to: unlike a plain AddAudioClip it joins m_Assets,
// and so the bundle's dependencies, and loads with the prefabs.
void UiSceneWriter::AddReferencedAudioClip(const std::string& name, const GeneratedSound& sound)
{
    AddAudioClip(name, sound);
    m_Assets.push_back(m_ClipIdentifiers.at(name));
}

// For asset kinds without a method of their own. The identifier is returned for callers that must
// refer to the asset; no name is recorded for it.
int64_t UiSceneWriter::AddAsset(const std::string& className, std::function<void(Object&)> configure)
{
    const int64_t identifier = NextAssetIdentifier();
    m_Objects.push_back({className, identifier, std::move(configure)});
    return identifier;
}

// Taking an identifier here also makes the asset a dependency in ListInBundle. Game objects
// advance the counter themselves and stay out of that list.
int64_t UiSceneWriter::NextAssetIdentifier()
{
    m_Assets.push_back(m_NextIdentifier);
    return m_NextIdentifier++;
}

// Classes are told apart by the address of their ClassInfo, and a class already present uses up no
// identifier. The handles sit in the shared state, where AddGameObject's callbacks find them by
// class.
void UiSceneWriter::AddScripts(const std::vector<const sr::ClassInfo*>& classes)
{
    // Prefab writers sharing one file name the classes each needs; a class gets one script asset.
    for (const sr::ClassInfo* scriptClass : classes)
        if (!m_Writing->scripts.contains(scriptClass))
            m_Writing->scripts[scriptClass] = AddScriptAsset(m_Description, m_Objects, NextAssetIdentifier(), *scriptClass);
}

void UiSceneWriter::AddSprite(const std::string& name, DrawnTexture drawn, const Vector4f& border)
{
    // Shared because two callbacks need it at writing time: the texture's for the pixels and the
    // sprite's for the size.
    auto texels = std::make_shared<DrawnTexture>(std::move(drawn));
    const std::shared_ptr<Texture2D*> texture = AddTexture(name, texels);
    // AddTexture has already taken one identifier. From a counter at 20 the texture is 20 and the
    // sprite 21, noted here before the next line advances the counter.
    m_SpriteIdentifiers[name] = m_NextIdentifier;
    m_Objects.push_back({"Sprite", NextAssetIdentifier(), [name, texels, texture, border, writing = m_Writing](Object& object) {
                             auto& sprite = static_cast<Sprite&>(object);
                             sprite.SetName(name.c_str());
                             // Dereferences the slot that the texture's callback fills, so the
                             // texture must be configured before the sprite. The rectangle covers
                             // the whole texture.
                             sprite.Initialize(*texture, Rectf(0, 0, float(texels->width), float(texels->height)),
                                               Vector2f(0.5f, 0.5f), 0, kSpriteMeshTypeFullRect, border, false, 100.0f);
                             writing->sprites[name] = &sprite;
                         }});
}

std::shared_ptr<Texture2D*> UiSceneWriter::AddTexture(const std::string& name, std::shared_ptr<DrawnTexture> texels)
{
    // An empty slot for the live texture: it can be handed to other callbacks now and is filled
    // when the texture is configured.
    auto texture = std::make_shared<Texture2D*>(nullptr);
    m_Objects.push_back({"Texture2D", NextAssetIdentifier(), [name, texels = std::move(texels), texture](Object& object) {
                             auto& made = static_cast<Texture2D&>(object);
                             made.SetName(name.c_str());
                             // The storage must exist at this size before the pixels are copied
                             // in; the texel list should hold width times height entries.
                             made.InitTexture(texels->width, texels->height, kTexFormatRGBA32, 0);
                             made.SetPixels32(0, texels->texels.data(), int32_t(texels->texels.size()));
                             *texture = &made;
                         }});
    return texture;
}

void UiSceneWriter::AddMaterial(const std::string& name, const std::string& builtinShader, DrawnTexture picture)
{
    if (!m_Bundle)
        throw std::logic_error("only a bundle's writer adds materials");
    // A negative identifier means that no built-in shader has this name. Failing here reports it
    // before anything is added to the bundle.
    const int64_t shaderIdentifier = GetBuiltinShaderIdentifier(builtinShader);
    if (shaderIdentifier < 0)
        throw std::logic_error("no built-in shader " + builtinShader);
    // The shader stays in the built-in resources file and is not copied. The bundle notes the
    // outside object and returns the number by which the material's shader reference names it.
    const int32_t shader = m_Bundle->ReferToObjectInFile(BuiltinResources::kResourcePath, shaderIdentifier);
    const std::shared_ptr<Texture2D*> texture = AddTexture(name, std::make_shared<DrawnTexture>(std::move(picture)));
    // The picture's texture came first, so this is the material's own identifier; texture and
    // material share the name.
    m_MaterialIdentifiers[name] = m_NextIdentifier;
    m_Objects.push_back({"Material", NextAssetIdentifier(), [name, shader, texture](Object& object) {
                             auto& made = static_cast<Material&>(object);
                             made.SetName(name.c_str());
                             made.SetShaderReference(PPtr<Shader>(shader));
                             made.SetSavedColor(PropertyNameToId("_Color"), ColorRGBAf(1, 1, 1, 1));
                             // Reads the slot filled by the texture's callback, which has to have
                             // run by now.
                             made.SetTexture(PropertyNameToId("_MainTex"), *texture);
                         }});
}

void UiSceneWriter::AddFont()
{
    // Both identifiers are drawn before the records are made, because the link steps below find
    // the objects by them.
    const int64_t textureIdentifier = NextAssetIdentifier();
    const int64_t materialIdentifier = NextAssetIdentifier();
    m_Objects.push_back({"Texture2D", textureIdentifier, [](Object& object) {
                             ConfigureDefaultFontTexture(static_cast<Texture2D&>(object));
                         }});
    PlayerDataObject material{"Material", materialIdentifier, [](Object& object) { object.SetName("Arial"); }};
    // The texture is joined in a link step, which gets a lookup by identifier, and not in
    // configure, which sees only its own object.
    material.link = [textureIdentifier](Object& object, const PlayerDataObjectOfFile& objectOfFile) {
        static_cast<Material&>(object).SetTexture(PropertyNameToId("_MainTex"), objectOfFile(textureIdentifier));
    };
    m_Objects.push_back(std::move(material));
    // Leaves the live font in the shared state for TextOf. A second font added through the same
    // state would take its place there.
    PlayerDataObject font{"Font", NextAssetIdentifier(), [writing = m_Writing](Object& object) {
                              writing->font = &static_cast<TextRenderingPrivate::Font&>(object);
                              ConfigureDefaultFont(*writing->font);
                          }};
    font.link = [textureIdentifier, materialIdentifier](Object& object, const PlayerDataObjectOfFile& objectOfFile) {
        auto& arial = static_cast<TextRenderingPrivate::Font&>(object);
        // The lookup returns a plain Object; the cast gives null if the identifier belongs to
        // another type.
        arial.m_Texture = PPtr<Texture>(dynamic_cast<Texture*>(objectOfFile(textureIdentifier)));
        arial.m_DefaultMaterial = PPtr<Material>(dynamic_cast<Material*>(objectOfFile(materialIdentifier)));
    };
    m_Objects.push_back(std::move(font));
}

std::string UiSceneWriter::AddGameObject(const std::string& name, const std::string& parent,
                                         std::vector<std::string> components, std::vector<UiBehaviour> behaviours,
                                         std::function<void(Kolvi::GameObject&)> configure)
{
    // "Start" under "Canvas" becomes "Canvas/Start". Paths must be unique, since a repeated one
    // would replace the earlier object in the lookups.
    const std::string path = parent.empty() ? name : parent + "/" + name;
    PlayerDataGameObject& gameObject = m_GameObjects.emplace_back();
    gameObject.localIdentifier = m_NextIdentifier;
    m_Identifiers[path] = m_NextIdentifier;
    // One identifier for the game object and one for each component: with 2 components and 2
    // behaviours at 30, the components are 31 to 34 and the next object gets 35. The sizes must be
    // read before components is moved from.
    m_NextIdentifier += int64_t(components.size() + behaviours.size()) + 1;
    // Counts over all writers that share the state, so "first" and "last" in the callback refer to
    // the whole file and not to one writer.
    const size_t ordinal = m_Writing->written++;
    gameObject.name = name;
    gameObject.componentClassNames = std::move(components);
    // Behaviours follow the engine components in the order given. The callback pairs them up by
    // that order, so components must not name UserBehaviour itself.
    gameObject.componentClassNames.insert(gameObject.componentClassNames.end(), behaviours.size(),
                                          UserBehaviour::kClassName);
    gameObject.configure = [writing = m_Writing, ordinal, path, parent, behaviours,
                            configure](Kolvi::GameObject& object) {
        // Drops links left over from an earlier writing that stopped before its last object.
        if (ordinal == 0)
            writing->pendingLinks.clear();
        // Recorded before anything else so that children and links can find it. A parent has to be
        // added before its children, or the lookup of the parent below throws.
        writing->objects[path] = &object;
        // Placed before its behaviours exist, which would hear of every change.
        if (!parent.empty())
            object.QueryTransform()->SetParent(writing->objects.at(parent)->QueryTransform(), kLocalPositionStays);
        // Runs after the parent is set, so positions and sizes set here are relative to it, and
        // before the behaviours get their scripts.
        if (configure)
            configure(object);
        // Counts behaviours only: with a Transform and a Canvas in front, component 2 is paired
        // with behaviour 0.
        size_t next = 0;
        for (int32_t i = 0; i < object.GetComponentCount(); ++i)
        {
            auto* behaviour = dynamic_cast<UserBehaviour*>(&object.GetComponentAtIndex(i));
            if (!behaviour)
                continue;
            const UiBehaviour& wanted = behaviours.at(next++);
            // Throws std::out_of_range for a class that was not passed to AddScripts. The script
            // must be set before GetInstance, since it decides which class is instantiated.
            behaviour->SetScript(PPtr<UserScript>(*writing->scripts.at(wanted.scriptClass)));
            // A class whose assembly the writing has not loaded makes no instance to store.
            if (!behaviour->GetInstance())
                throw std::logic_error(std::string("the script class ") + wanted.scriptClass->name +
                                       " is not in the writing's assemblies");
            sr::Object& instance = *static_cast<sr::Object*>(behaviour->GetInstance());
            // Runs at once, so it can reach assets and the game objects written up to here, but
            // not later ones; those need a link.
            wanted.setFields(instance, *writing);
            // The link is stored inside the writing state itself, so it holds that state by a
            // plain pointer; a shared one would form a cycle and keep it alive. The script
            // instance is held by reference until the link has run.
            if (wanted.link)
                writing->pendingLinks.push_back([link = wanted.link, instance = sr::Ref<sr::Object>(&instance),
                                                 writing = writing.get()] { link(*instance, *writing); });
        }
        // The file configures the game objects in the order they were written: after the last,
        // every object a link may name exists.
        if (ordinal + 1 == writing->written)
        {
            // Links run in the order their behaviours were configured, so a later link sees what
            // earlier ones stored.
            for (const std::function<void()>& link : writing->pendingLinks)
                link();
            // Releases the script instances the links were holding.
            writing->pendingLinks.clear();
        }
    };
    return path;
}

// Makes a new script object of the class and points it at the engine object by instance identifier
// and live pointer. Two calls for one engine object give two separate script objects.
sr::Ref<sr::Object> UiSceneWriter::ReferenceTo(const sr::ClassInfo& scriptClass, int32_t instanceID, Object* live)
{
    sr::Ref<sr::Object> reference = sr::NewObject(scriptClass);
    PointAt(*reference, instanceID, live);
    return reference;
}

// The class is fixed here and not read from the object, so the path must name a game object made
// with a RectTransform. An unknown path throws.
sr::Ref<KolviEngine::RectTransform> UiWriting::RectTransformOf(const std::string& path) const
{
    Transform* transform = objects.at(path)->QueryTransform();
    return UiSceneWriter::ReferenceTo<KolviEngine::RectTransform>(transform->GetInstanceID(), transform);
}

sr::Ref<KolviEngine::Transform> UiWriting::TransformOf(const std::string& path) const
{
    Transform* transform = objects.at(path)->QueryTransform();
    return UiSceneWriter::ReferenceTo<KolviEngine::Transform>(transform->GetInstanceID(), transform);
}

sr::Ref<KolviEngine::GameObject> UiWriting::GameObjectOf(const std::string& path) const
{
    Kolvi::GameObject* object = objects.at(path);
    return UiSceneWriter::ReferenceTo<KolviEngine::GameObject>(object->GetInstanceID(), object);
}

// The sprite is in the lookup only once its own callback has run, which holds for callbacks of
// game objects.
sr::Ref<KolviEngine::Sprite> UiWriting::SpriteOf(const std::string& name) const
{
    Sprite* sprite = sprites.at(name);
    return UiSceneWriter::ReferenceTo<KolviEngine::Sprite>(sprite->GetInstanceID(), sprite);
}

sr::Ref<KolviEngine::AudioClip> UiWriting::ClipOf(const std::string& name) const
{
    AudioClip* clip = clips.at(name);
    return UiSceneWriter::ReferenceTo<KolviEngine::AudioClip>(clip->GetInstanceID(), clip);
}

// Returns a reference to the first behaviour of that class or of a subclass, or null if there is
// none. The reference has the instance's actual class: asked for a base class of ui::Button, it
// gives a ui::Button. A game object not configured yet is missing from the lookup and throws, so
// ask for later objects from a link.
sr::Ref<sr::Object> UiWriting::BehaviourOf(const std::string& path, const sr::ClassInfo& behaviourClass) const
{
    Kolvi::GameObject& object = *objects.at(path);
    for (int32_t i = 0; i < object.GetComponentCount(); ++i)
        if (auto* behaviour = dynamic_cast<UserBehaviour*>(&object.GetComponentAtIndex(i)))
            if (auto* instance = static_cast<sr::Object*>(behaviour->GetInstance());
                instance && sr::IsSubclassOf(instance->GetClass(), &behaviourClass))
                return UiSceneWriter::ReferenceTo(*instance->GetClass(), behaviour->GetInstanceID(), behaviour);
    return nullptr;
}

namespace
{
// The address of the behaviour's instance field of that name whose type is of that kind.
char* StoredFieldAddress(sr::Object& behaviour, const char* field, sr::TypeKind kind, const char* what)
{
    const sr::FieldInfo* found = sr::FindField(behaviour.GetClass(), field);
    // A reference field is recognised by its offset being among its owner's reference offsets, a
    // value field by an exact match of the kind. Missing and static fields fail either way.
    const bool fits = found && !found->IsStatic() &&
                      (kind == sr::TypeKind::Object ? std::ranges::count(found->owner->refOffsets, found->offset) > 0
                                                    : found->type.kind == kind);
    // Thrown before any address is formed, so a misspelt name or wrong type never reaches the raw
    // writes below.
    if (!fits)
        throw std::invalid_argument(std::string("no stored ") + what + " field " + field);
    // The offset counts bytes from the start of the object, hence the char pointer.
    return reinterpret_cast<char*>(&behaviour) + found->offset;
}
} // namespace

// The check covers only that the field holds a reference, not which class it expects, so the
// caller must pass an object that suits the field.
void UiWriting::StoreReference(sr::Object& behaviour, const char* field, sr::Ref<sr::Object> reference)
{
    *reinterpret_cast<sr::Ref<sr::Object>*>(StoredFieldAddress(behaviour, field, sr::TypeKind::Object, "reference")) =
        std::move(reference);
}

void UiWriting::StoreValue(sr::Object& behaviour, const char* field, bool value)
{
    *reinterpret_cast<bool*>(StoredFieldAddress(behaviour, field, sr::TypeKind::Boolean, "bool")) = value;
}

// The C++ type of the argument picks the overload: 2 needs an I4 field and 2.0f an R4 field.
// Storing 2 in a float field throws instead of writing the wrong bits.
void UiWriting::StoreValue(sr::Object& behaviour, const char* field, int32_t value)
{
    *reinterpret_cast<int32_t*>(StoredFieldAddress(behaviour, field, sr::TypeKind::I4, "int")) = value;
}

void UiWriting::StoreValue(sr::Object& behaviour, const char* field, float value)
{
    *reinterpret_cast<float*>(StoredFieldAddress(behaviour, field, sr::TypeKind::R4, "float")) = value;
}

// Among these overloads a bare string literal would convert to bool and be refused by a string
// field, so text has to be passed as a std::string.
void UiWriting::StoreValue(sr::Object& behaviour, const char* field, const std::string& value)
{
    *reinterpret_cast<sr::Ref<sr::String>*>(StoredFieldAddress(behaviour, field, sr::TypeKind::String, "string")) =
        sr::String::FromUtf8(value);
}

KolviEngine::Color ScriptColor(float r, float g, float b, float a)
{
    return KolviEngine::Color(r, g, b, a);
}

// With both anchors and the pivot in the middle, the position is the offset between the two
// centres and the size delta is the size itself. {0, -80, 120, 40} spans x -60 to 60 and y -100 to
// -60 around the parent's centre. The object must have a RectTransform.
void PlaceCentred(Kolvi::GameObject& object, const CentredRect& rect)
{
    auto& transform = static_cast<UI::RectTransform&>(*object.QueryTransform());
    transform.SetAnchorMin(Vector2f(0.5f, 0.5f));
    transform.SetAnchorMax(Vector2f(0.5f, 0.5f));
    transform.SetPivot(Vector2f(0.5f, 0.5f));
    transform.SetAnchoredPosition(Vector2f(rect.x, rect.y));
    transform.SetSizeDelta(Vector2f(rect.width, rect.height));
}

// Holds a copy of the rectangle, as the returned function runs only when the file is written.
std::function<void(Kolvi::GameObject&)> Centred(CentredRect rect)
{
    return [rect](Kolvi::GameObject& object) { PlaceCentred(object, rect); };
}

std::function<void(Kolvi::GameObject&)> CentredShown(CentredRect rect, bool shown)
{
    return [rect, shown](Kolvi::GameObject& object) {
        PlaceCentred(object, rect);
        object.SetActive(shown);
    };
}

// The values are local ones; AddGameObject sets the parent before it calls this, so they count
// from the parent.
std::function<void(Kolvi::GameObject&)> Posed(Vector3f position, Vector3f euler, Vector3f scale)
{
    return [=](Kolvi::GameObject& object) {
        object.QueryTransform()->SetLocalPosition(position);
        object.QueryTransform()->SetLocalEulerAngles(euler);
        object.QueryTransform()->SetLocalScale(scale);
    };
}

std::function<void(Kolvi::GameObject&)> PosedShown(Vector3f position, Vector3f euler, Vector3f scale, bool shown)
{
    return [=](Kolvi::GameObject& object) {
        // Builds the pose step and runs it at once, so both functions set a transform in the same
        // way.
        Posed(position, euler, scale)(object);
        object.SetActive(shown);
    };
}

// The material is given by number, such as a reference to an object of another file, and need not
// be live. No sprite is set here; SetSprites does that once the sprites exist.
std::function<void(Kolvi::GameObject&)> SpritePart(int32_t material, int16_t order, Vector3f position, Vector3f scale, bool shown)
{
    return [=](Kolvi::GameObject& object) {
        PosedShown(position, {}, scale, shown)(object);
        SpriteRenderer& renderer = *object.QueryComponent<SpriteRenderer>();
        // The renderer needs one material slot before slot 0 can be filled.
        renderer.SetMaterialCount(1);
        renderer.SetMaterialPPtr(0, PPtr<Material>(material));
        renderer.SetSortingOrder(order);
    };
}

// Pairs a game object's path with a sprite's name. It looks up live objects, so it belongs in a
// link or another late step; each path must name an object with a SpriteRenderer.
void SetSprites(UiWriting& writing, const std::vector<std::pair<std::string, std::string>>& parts)
{
    for (const auto& [path, sprite] : parts)
        writing.objects.at(path)->QueryComponent<SpriteRenderer>()->SetSprite(PPtr<Sprite>(writing.sprites.at(sprite)));
}

// Numbered("Slot", 3) gives "Slot3", without padding.
std::string Numbered(const char* prefix, int32_t i) { return prefix + std::to_string(i); }

// The anchors sit in the parent's corners and the size delta is zero, so the rectangle equals the
// parent's and follows its size. The pivot can stay as it is, because nothing is offset.
void Stretch(Kolvi::GameObject& object)
{
    auto& transform = static_cast<UI::RectTransform&>(*object.QueryTransform());
    transform.SetAnchorMin(Vector2f(0.0f, 0.0f));
    transform.SetAnchorMax(Vector2f(1.0f, 1.0f));
    transform.SetAnchoredPosition(Vector2f(0.0f, 0.0f));
    transform.SetSizeDelta(Vector2f(0.0f, 0.0f));
}

UiBehaviour TextOf(std::string content, int32_t size, const KolviEngine::Color& colour)
{
    return Behave<ui::Text>([content = std::move(content), size, colour](ui::Text& text, UiWriting& writing) {
        // Straight into the stored settings: nothing tracks fonts while the file is written.
        const sr::Ref<ui::FontSettings>& settings = text.GetFontSettings();
        // Needs AddFont on a writer that shares this state: the live font is read here, and its
        // callback must have run before the game objects are configured.
        settings->m_Font = UiSceneWriter::ReferenceTo<KolviEngine::Font>(writing.font->GetInstanceID(), writing.font);
        settings->m_FontSize = size;
        settings->m_Alignment = KolviEngine::TextAnchor::MiddleCenter;
        text.set_color(colour);
        text.set_text(sr::String::FromUtf8(content).Get());
    });
}

// Leaves the sprite unset, so unlike SpriteImage it needs no AddSprite.
UiBehaviour ColouredImage(float r, float g, float b)
{
    return Behave<ui::Image>([r, g, b](ui::Image& image, UiWriting&) { image.set_color(ScriptColor(r, g, b)); });
}

void AddSlider(UiSceneWriter& writer, const std::string& parent, const std::string& name, CentredRect box,
               std::function<void(KolviEngine::UI::Slider&, UiWriting&)> more)
{
    // Written out by hand because the slider's link needs the path before AddGameObject returns
    // it. It must match what the call below builds from the parent and the name.
    const std::string slider = parent + "/" + name;
    // The references are stored in a link, as Fill and Handle are added further down and do not
    // exist when the slider is configured. Their paths must match the names used below.
    writer.AddGameObject(name, parent, kRect,
                         {Behave<ui::Slider>(nullptr, [slider, more](ui::Slider& bar, UiWriting& writing) {
                             UiWriting::StoreReference(bar, "m_FillRect", writing.RectTransformOf(slider + "/Fill Area/Fill"));
                             UiWriting::StoreReference(bar, "m_HandleRect", writing.RectTransformOf(slider + "/Handle Slide Area/Handle"));
                             // Runs after the two rectangles are stored, so the caller's own
                             // settings come last and may build on them; it may be empty.
                             if (more)
                                 more(bar, writing);
                         })},
                         Centred(box));
    // The children are added back to front: background, fill, then handle, so that the handle lies
    // on top.
    writer.AddGameObject("Background", slider, kWidget, {ColouredImage(0.25f, 0.25f, 0.3f)}, &Stretch);
    const std::string area = writer.AddGameObject("Fill Area", slider, kRect, {}, &Stretch);
    writer.AddGameObject("Fill", area, kWidget, {ColouredImage(0.95f, 0.75f, 0.25f)}, &Stretch);
    const std::string handles = writer.AddGameObject("Handle Slide Area", slider, kRect, {}, &Stretch);
    // The handle is 12 taller than the bar: a box 20 high gives a handle of 32, which stands out 6
    // above and 6 below.
    writer.AddGameObject("Handle", handles, kWidget, {ColouredImage(1, 1, 1)}, Centred({0, 0, 24, box.height + 12}));
}

UiBehaviour SpriteImage(const std::string& spriteName, bool sliced, const KolviEngine::Color& colour)
{
    return Behave<ui::Image>([spriteName, sliced, colour](ui::Image& image, UiWriting& writing) {
        // Throws for a name that was not passed to AddSprite through the same shared state.
        Sprite* sprite = writing.sprites.at(spriteName);
        image.set_sprite(UiSceneWriter::ReferenceTo<KolviEngine::Sprite>(sprite->GetInstanceID(), sprite).Get());
        // Slicing works with the border given to AddSprite; without the flag the image keeps its
        // default type.
        if (sliced)
            image.set_type(ui::ImageType::Sliced);
        image.set_color(colour);
    });
}
} // namespace UiContent
