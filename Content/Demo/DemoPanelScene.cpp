#include "Content/Demo/DemoPanelScene.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Content/Demo/DemoScriptAssets.h"
#include "Content/Tool/BuiltinFont.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Canvas/Canvas.h"
#include "Runtime/Core/Behaviours/ScriptMessages.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/RectTransform.h"
#include "Runtime/Meshes/Sprite.h"
#include "Runtime/Scripting/Behaviours/UserBehaviour.h"
#include "Runtime/Scripting/ScriptingRuntimeInterface.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tools/DemoScripts/Panel/DemoClickCounter.h"
#include "UI/Controls/Button.h"
#include "UI/Events/EventSystem.h"
#include "UI/Events/InputModules.h"
#include "UI/Events/Raycasters.h"
#include "UI/Graphics/CanvasScaler.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"

namespace
{
namespace ui = KolviEngine::UI;

constexpr int32_t kSpriteSize = 32;
constexpr uint32_t kSolidColorClear = 2;

// A rectangle centred on its parent's centre: its position from there and its size, in canvas units.
struct CentredRect
{
    float x, y, width, height;
};

// What the scene's steps share while the file is written: the game objects configured so far by
// name (parents come before their children), the scripts by class and the generated sprite.
struct PanelWriting
{
    std::map<std::string, Kolvi::GameObject*> objects;
    std::map<const sr::ClassInfo*, DemoScriptHandle> scripts;
    Texture2D* texture = nullptr;
    Sprite* sprite = nullptr;
    TextRenderingPrivate::Font* font = nullptr;
};

// Sets one script behaviour's stored fields on its script object.
struct PanelBehaviour
{
    const sr::ClassInfo* scriptClass;
    std::function<void(sr::Object&, PanelWriting&)> setFields;
};

template <class Behaviour>
PanelBehaviour Behave(std::function<void(Behaviour&, PanelWriting&)> setFields = nullptr)
{
    return {&Behaviour::Class(), [setFields](sr::Object& instance, PanelWriting& writing) {
                if (setFields)
                    setFields(static_cast<Behaviour&>(instance), writing);
            }};
}

KolviEngine::Color ScriptColor(float r, float g, float b)
{
    return KolviEngine::Color(r, g, b, 1.0f);
}

class PanelSceneWriter
{
public:
    PanelSceneWriter(PlayerDataDescription& description, int64_t firstLocalIdentifier)
        : m_Description(description), m_NextIdentifier(firstLocalIdentifier)
    {
    }

    // The script asset of each class, once, before any game object names it.
    void AddScripts(const std::vector<const sr::ClassInfo*>& classes)
    {
        for (const sr::ClassInfo* scriptClass : classes)
            m_Writing->scripts[scriptClass] = AddDemoScriptAsset(m_Description, m_NextIdentifier++, *scriptClass);
    }

    // The 32 x 32 texture, red on the left half and blue on the right, and the sprite over all of
    // it; both are configured before the game objects, whose images name the sprite.
    void AddSprite()
    {
        m_Description.levelObjects.push_back({"Texture2D", m_NextIdentifier++, [writing = m_Writing](Object& object) {
                                                  auto& texture = static_cast<Texture2D&>(object);
                                                  texture.SetName("Panel");
                                                  texture.InitTexture(kSpriteSize, kSpriteSize, kTexFormatRGBA32, 0);
                                                  std::vector<ColorRGBA32> texels;
                                                  for (int32_t y = 0; y < kSpriteSize; ++y)
                                                      for (int32_t x = 0; x < kSpriteSize; ++x)
                                                          texels.push_back(x < kSpriteSize / 2
                                                                               ? ColorRGBA32(255, 0, 0, 255)
                                                                               : ColorRGBA32(0, 0, 255, 255));
                                                  texture.SetPixels32(0, texels.data(), int32_t(texels.size()));
                                                  writing->texture = &texture;
                                              }});
        m_Description.levelObjects.push_back({"Sprite", m_NextIdentifier++, [writing = m_Writing](Object& object) {
                                                  auto& sprite = static_cast<Sprite&>(object);
                                                  sprite.SetName("Panel");
                                                  sprite.Initialize(writing->texture, Rectf(0, 0, kSpriteSize, kSpriteSize),
                                                                    Vector2f(0.5f, 0.5f), 0, kSpriteMeshTypeFullRect,
                                                                    Vector4f(0, 0, 0, 0), false, 100.0f);
                                                  writing->sprite = &sprite;
                                              }});
    }

    // The texts' font in the scene's own file, made as the built-in default font is, with a
    // material whose main texture is its glyph texture (what the text graphic draws with): a
    // script reference into another file is lost when a file's behaviours are read after it closed.
    void AddFont()
    {
        const int64_t textureIdentifier = m_NextIdentifier++;
        const int64_t materialIdentifier = m_NextIdentifier++;
        m_Description.levelObjects.push_back({"Texture2D", textureIdentifier, [](Object& object) {
                                                  ConfigureDefaultFontTexture(static_cast<Texture2D&>(object));
                                              }});
        PlayerDataObject material{"Material", materialIdentifier, [](Object& object) { object.SetName("Arial"); }};
        material.link = [textureIdentifier](Object& object, const PlayerDataObjectOfFile& objectOfFile) {
            static_cast<Material&>(object).SetTexture(PropertyNameToId("_MainTex"), objectOfFile(textureIdentifier));
        };
        m_Description.levelObjects.push_back(std::move(material));
        PlayerDataObject font{"Font", m_NextIdentifier++, [writing = m_Writing](Object& object) {
                                  writing->font = &static_cast<TextRenderingPrivate::Font&>(object);
                                  ConfigureDefaultFont(*writing->font);
                              }};
        font.link = [textureIdentifier, materialIdentifier](Object& object, const PlayerDataObjectOfFile& objectOfFile) {
            auto& arial = static_cast<TextRenderingPrivate::Font&>(object);
            arial.m_Texture = PPtr<Texture>(dynamic_cast<Texture*>(objectOfFile(textureIdentifier)));
            arial.m_DefaultMaterial = PPtr<Material>(dynamic_cast<Material*>(objectOfFile(materialIdentifier)));
        };
        m_Description.levelObjects.push_back(std::move(font));
    }

    // A game object of the components (script behaviours as the last ones) under the parent
    // named, or at the root; `configure` runs on it before its behaviours are made.
    void AddGameObject(const char* name, const char* parent, std::vector<std::string> components,
                       std::vector<PanelBehaviour> behaviours,
                       std::function<void(Kolvi::GameObject&)> configure = nullptr)
    {
        PlayerDataGameObject& gameObject = m_Description.levelGameObjects.emplace_back();
        gameObject.localIdentifier = m_NextIdentifier;
        m_NextIdentifier += int64_t(components.size() + behaviours.size()) + 1;
        gameObject.name = name;
        gameObject.componentClassNames = std::move(components);
        gameObject.componentClassNames.insert(gameObject.componentClassNames.end(), behaviours.size(),
                                              UserBehaviour::kClassName);
        gameObject.configure = [writing = m_Writing, name = std::string(name),
                                parent = std::string(parent ? parent : ""), behaviours,
                                configure](Kolvi::GameObject& object) {
            writing->objects[name] = &object;
            // Placed before its behaviours exist, which would hear of every change.
            if (!parent.empty())
                object.QueryTransform()->SetParent(writing->objects.at(parent)->QueryTransform(), kLocalPositionStays);
            if (configure)
                configure(object);
            size_t next = 0;
            for (int32_t i = 0; i < object.GetComponentCount(); ++i)
            {
                auto* behaviour = dynamic_cast<UserBehaviour*>(&object.GetComponentAtIndex(i));
                if (!behaviour)
                    continue;
                const PanelBehaviour& wanted = behaviours.at(next++);
                behaviour->SetScript(PPtr<UserScript>(*writing->scripts.at(wanted.scriptClass)));
                wanted.setFields(*static_cast<sr::Object*>(behaviour->GetInstance()), *writing);
            }
        };
    }

    // A script object of the class carrying only the instance identifier, which is what a stored
    // reference keeps: the writing makes no twins, and an object of another file has only the
    // description's placeholder. A live object's also points at it, so setters that ignore
    // destroyed objects take it.
    template <class ScriptClass>
    static sr::Ref<ScriptClass> ReferenceTo(int32_t instanceID, Object* live = nullptr)
    {
        sr::Ref<ScriptClass> reference = sr::New<ScriptClass>();
        const auto object = reinterpret_cast<ScriptingObjectPtr>(static_cast<sr::Object*>(reference.Get()));
        SetScriptingObjectInstanceID(object, instanceID);
        if (live)
            SetScriptingObjectNativePointer(object, live);
        return reference;
    }

    const std::shared_ptr<PanelWriting>& Writing() const { return m_Writing; }

private:
    PlayerDataDescription& m_Description;
    int64_t m_NextIdentifier;
    std::shared_ptr<PanelWriting> m_Writing = std::make_shared<PanelWriting>();
};

// Centred on the parent, at (x, y) from its centre.
void PlaceCentred(Kolvi::GameObject& object, const CentredRect& rect)
{
    auto& transform = static_cast<UI::RectTransform&>(*object.QueryTransform());
    transform.SetAnchorMin(Vector2f(0.5f, 0.5f));
    transform.SetAnchorMax(Vector2f(0.5f, 0.5f));
    transform.SetPivot(Vector2f(0.5f, 0.5f));
    transform.SetAnchoredPosition(Vector2f(rect.x, rect.y));
    transform.SetSizeDelta(Vector2f(rect.width, rect.height));
}

// Over the whole parent.
void Stretch(Kolvi::GameObject& object)
{
    auto& transform = static_cast<UI::RectTransform&>(*object.QueryTransform());
    transform.SetAnchorMin(Vector2f(0.0f, 0.0f));
    transform.SetAnchorMax(Vector2f(1.0f, 1.0f));
    transform.SetAnchoredPosition(Vector2f(0.0f, 0.0f));
    transform.SetSizeDelta(Vector2f(0.0f, 0.0f));
}

// A white middle-centred text of the scene's font at the size.
PanelBehaviour WhiteText(const char* content, int32_t size)
{
    return Behave<ui::Text>([content, size](ui::Text& text, PanelWriting& writing) {
        // Straight into the stored settings: nothing tracks fonts while the file is written.
        const sr::Ref<ui::FontSettings>& settings = text.GetFontSettings();
        settings->m_Font = PanelSceneWriter::ReferenceTo<KolviEngine::Font>(writing.font->GetInstanceID(), writing.font);
        settings->m_FontSize = size;
        settings->m_Alignment = KolviEngine::TextAnchor::MiddleCenter;
        text.set_color(ScriptColor(1, 1, 1));
        text.set_text(sr::String::FromUtf8(content).Get());
    });
}

PanelBehaviour ColouredImage(float r, float g, float b)
{
    return Behave<ui::Image>([r, g, b](ui::Image& image, PanelWriting&) { image.set_color(ScriptColor(r, g, b)); });
}
} // namespace

void AddDemoPanelScene(PlayerDataDescription& description, int64_t firstLocalIdentifier)
{
    PanelSceneWriter writer(description, firstLocalIdentifier);
    writer.AddScripts({&ui::CanvasScaler::Class(), &ui::GraphicRaycaster::Class(), &ui::EventSystem::Class(),
                       &ui::StandaloneInputModule::Class(), &ui::Image::Class(), &ui::Text::Class(),
                       &ui::Button::Class(), &KolviDemo::DemoClickCounter::Class()});
    writer.AddSprite();
    writer.AddFont();

    writer.AddGameObject("Main Camera", nullptr, {"Transform", "Camera"}, {}, [](Kolvi::GameObject& object) {
        Camera& camera = *object.QueryComponent<Camera>();
        camera.SetClearFlags(kSolidColorClear);
        camera.SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    });
    const PanelBehaviour scaler = Behave<ui::CanvasScaler>([](ui::CanvasScaler& scaler, PanelWriting&) {
        scaler.set_uiScaleMode(ui::ScaleMode::ScaleWithScreenSize);
        scaler.set_referenceResolution(KolviEngine::Vector2(568, 320));
        scaler.set_matchWidthOrHeight(0);
    });
    writer.AddGameObject(kDemoPanelCanvasName, nullptr, {"RectTransform", "Canvas"},
                         {scaler, Behave<ui::GraphicRaycaster>()},
                         [](Kolvi::GameObject& object) {
                             object.QueryComponent<::Canvas>()->SetRenderMode(::Canvas::kRenderModeOverlay);
                         });
    writer.AddGameObject("EventSystem", nullptr, {"Transform"},
                         {Behave<ui::EventSystem>(), Behave<ui::StandaloneInputModule>()});
    writer.AddGameObject(kDemoPanelTitleName, kDemoPanelCanvasName, {"RectTransform", "CanvasRenderer"},
                         {WhiteText(kDemoPanelTitle, 24)},
                         [](Kolvi::GameObject& object) { PlaceCentred(object, {0, 130, 300, 40}); });
    writer.AddGameObject(kDemoPanelImageName, kDemoPanelCanvasName, {"RectTransform", "CanvasRenderer"},
                         {Behave<ui::Image>([](ui::Image& image, PanelWriting& writing) {
                             image.set_sprite(
                                 PanelSceneWriter::ReferenceTo<KolviEngine::Sprite>(writing.sprite->GetInstanceID(), writing.sprite)
                                     .Get());
                         })},
                         [](Kolvi::GameObject& object) { PlaceCentred(object, {0, 40, 200, 120}); });
    writer.AddGameObject(
        kDemoPanelButtonName, kDemoPanelCanvasName, {"RectTransform", "CanvasRenderer"},
        // The button takes the image beside it as its target graphic when it wakes.
        {ColouredImage(0.2f, 0.6f, 1.0f), Behave<ui::Button>()},
        [](Kolvi::GameObject& object) { PlaceCentred(object, {0, -80, 120, 40}); });
    writer.AddGameObject("Label", kDemoPanelButtonName, {"RectTransform", "CanvasRenderer"},
                         {WhiteText(kDemoPanelButtonLabel, 20)}, &Stretch);
    writer.AddGameObject(kDemoPanelBadgeName, kDemoPanelCanvasName, {"RectTransform", "CanvasRenderer"},
                         {ColouredImage(0.5f, 0.5f, 0.5f)},
                         [](Kolvi::GameObject& object) { PlaceCentred(object, {-250, -130, 20, 20}); });
    writer.AddGameObject(kDemoPanelCounterName, nullptr, {"Transform"},
                         {Behave<KolviDemo::DemoClickCounter>([](KolviDemo::DemoClickCounter& counter, PanelWriting&) {
                             counter.buttonName = sr::String::FromUtf8(kDemoPanelButtonName);
                             counter.badgeName = sr::String::FromUtf8(kDemoPanelBadgeName);
                         })});
}
