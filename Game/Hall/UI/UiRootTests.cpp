// The persistent root made from its prefabs in the built-in resources: one root and one event
// system however often it is asked for, its three layers, and every path its behaviours look up
// resolving on the prefabs as they are built.
#include <cctype>

#include "Game/Hall/UI/AppRoot.h"
#include "Game/Hall/UI/HallUiTestFixture.h"
#include "Game/Hall/UI/MessageBox.h"
#include "Game/Hall/UI/TipPanel.h"
#include "Game/Hall/UI/UiRoot.h"
#include "Game/Platform/Threads/PlatformLog.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Serialize/Resources/ResourceManager.h"
#include "UI/Events/EventSystem.h"
#include "UI/Events/InputModules.h"
#include "UI/Events/Raycasters.h"
#include "UI/Graphics/CanvasScaler.h"

namespace GameHall::UI
{
namespace
{
using KolviEngine::GameObject;
using KolviEngine::Vector3;

// Runs UiRoot against a resource manager filled by each test and collects the error lines logged
// meanwhile. A test that adds no prefabs therefore sees the missing-prefab path.
class UiRootTest : public HallUiTest
{
protected:
    UiRootTest()
    {
        // The layers are copies of their prefabs, so the real clone replaces the fixture's counting one.
        sr::RegisterInternalCall("KolviEngine.Object::Internal_CloneSingle", &ICALL_Object_Internal_CloneSingle);
        resources = CreateObject<ResourceManager>(kMemResource);
        // Put in the manager slot so that the prefabs added below are the ones Resources::Load
        // finds.
        SetManagerAt(kResourceManagerSlot, resources);
        // The sink captures this fixture, so the previous one is kept and has to be put back
        // before the fixture goes away.
        previousSink = GamePlatform::SetLogSink([this](GamePlatform::LogLevel level, std::string_view, std::string_view text) {
            if (level == GamePlatform::LogLevel::Error)
                errors.emplace_back(text);
        });
    }
    ~UiRootTest() override
    {
        // Restored first, so nothing logged while the root is destroyed reaches `errors`.
        GamePlatform::SetLogSink(previousSink);
        // The root is marked to survive scene loads and stays registered in a static, so it is
        // destroyed here; otherwise the next test would find it and skip creating its own.
        if (const sr::Ref<UiRoot> root = UiRoot::get_Instance())
            KolviEngine::Object::DestroyImmediate(root->get_gameObject().Get());
        SetManagerAt(kResourceManagerSlot, nullptr);
    }
    // Registers a live object under its path with lower-case letters, so "Ui/Root" would be stored
    // as "ui/root". The cast to unsigned char matters because std::tolower is undefined for
    // negative char values other than EOF.
    void AddPrefab(const char* path, GameObject* prefab)
    {
        std::string key = path;
        for (char& c : key)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        resources->AddResource(key, PPtr<::Object>(prefab->m_InstanceID));
    }
    // The hall's frame prefabs as the content writer builds them: the root (overlay canvas,
    // 1440 x 810 scaler, raycaster, the layer child) and the three layers.
    void AddHallPrefabs()
    {
        // The prefab originals are ordinary objects in the test scene. They carry none of the hall
        // behaviours, which UiRoot adds to the clones, so counting UiRoot finds clones only.
        GameObject* root = NewRectObject("UiRoot");
        root->AddComponent<KolviEngine::Canvas>();
        const sr::Ref<KolviEngine::UI::CanvasScaler> scaler = root->AddComponent<KolviEngine::UI::CanvasScaler>();
        scaler->set_uiScaleMode(KolviEngine::UI::ScaleMode::ScaleWithScreenSize);
        scaler->set_referenceResolution(KolviEngine::Vector2(1440, 810));
        root->AddComponent<KolviEngine::UI::GraphicRaycaster>();
        // Left empty, so the children found under it later are exactly the layers Start made.
        NewRectObject(Names::kLayerChild, root);
        AddPrefab(Names::kRootPrefab, root);

        GameObject* tips = NewRectObject("TipLayer");
        Part<KolviEngine::UI::Image>(Names::kTipBlocker, tips, 1440, 810)->set_color(KolviEngine::Color(0, 0, 0, 0.5f));
        // Message and busy icon go below the frame, while the blocker is the frame's sibling; the
        // paths TipPanel looks up have to match this nesting.
        GameObject* frame = Part<KolviEngine::UI::Image>(Names::kTipFrame, tips)->get_gameObject().Get();
        TextPart("Message", frame);
        Part<KolviEngine::UI::Image>("BusyIcon", frame, 64, 64);
        AddPrefab(Names::kTipLayerPrefab, tips);

        GameObject* box = NewRectObject("MessageLayer");
        GameObject* boxFrame = NewRectObject("Frame", box);
        TextPart("Message", boxFrame);
        Part<KolviEngine::UI::Button>("OkButton", boxFrame);
        Part<KolviEngine::UI::Button>("CancelButton", boxFrame);
        AddPrefab(Names::kMessageLayerPrefab, box);

        GameObject* exit = NewRectObject("ExitLayer");
        BuildExitDialog(exit);
        AddPrefab(Names::kExitLayerPrefab, exit);
    }
    static int32_t Count(sr::Type* type)
    {
        return static_cast<int32_t>(KolviEngine::Object::FindObjectsOfType(type)->Length());
    }

    ResourceManager* resources = nullptr;
    // Texts logged at error level only; other levels are dropped by the sink.
    std::vector<std::string> errors;
    GamePlatform::LogSink previousSink;
};

TEST_F(UiRootTest, EnsureCreatedTwiceMakesOneRootAndOneEventSystem)
{
    AddHallPrefabs();
    UiRoot::EnsureCreated();
    // The second call finds both the live root and the event system, so it has nothing to make.
    UiRoot::EnsureCreated();
    const sr::Ref<UiRoot> root = UiRoot::get_Instance();
    ASSERT_TRUE(root);
    EXPECT_EQ(Count(sr::TypeOf<UiRoot>()), 1);
    EXPECT_EQ(Count(sr::TypeOf<KolviEngine::UI::EventSystem>()), 1);
    const sr::Ref<KolviEngine::UI::EventSystem> events = KolviEngine::Object::FindObjectOfType<KolviEngine::UI::EventSystem>();
    // The event system hangs below the root and so survives scene loads with it.
    EXPECT_EQ(events->get_transform()->get_parent().Get(), root->get_transform().Get());
    const sr::Ref<KolviEngine::UI::StandaloneInputModule> standalone =
        events->get_gameObject()->GetComponent<KolviEngine::UI::StandaloneInputModule>();
    ASSERT_TRUE(standalone);
    EXPECT_TRUE(standalone->get_forceModuleActive());
    EXPECT_TRUE(events->get_gameObject()->GetComponent<KolviEngine::UI::TouchInputModule>());
    // The streamed front() is evaluated only if the expectation fails, which means the list is not
    // empty.
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(UiRootTest, ASceneEventSystemIsKept)
{
    AddHallPrefabs();
    GameObject* own = NewObject("SceneEvents");
    own->AddComponent<KolviEngine::UI::EventSystem>();
    UiRoot::EnsureCreated();
    EXPECT_EQ(Count(sr::TypeOf<KolviEngine::UI::EventSystem>()), 1);
    // The scene's own object is still the one found: EnsureCreated made the root but added no
    // second event system.
    EXPECT_EQ(KolviEngine::Object::FindObjectOfType<KolviEngine::UI::EventSystem>()->get_gameObject().Get(), own);
}

TEST_F(UiRootTest, StartBuildsTheThreeLayers)
{
    AddHallPrefabs();
    UiRoot::EnsureCreated();
    // EnsureCreated has only run Awake; the layers appear when the first frame runs Start.
    RunFrames(1);
    const sr::Ref<UiRoot> root = UiRoot::get_Instance();
    ASSERT_TRUE(root->IsStarted());
    ASSERT_EQ(root->layer->get_childCount(), 3);
    // Children are taken by index, which follows the order in which Start creates the layers.
    KolviEngine::Transform* tips = root->layer->GetChild(0).Get();
    const sr::Ref<TipPanel> panel = tips->GetComponent<TipPanel>();
    ASSERT_TRUE(panel);
    EXPECT_EQ(TipPanel::get_instance().Get(), panel.Get());
    EXPECT_EQ(tips->get_localScale().x, 1.0f);
    const KolviEngine::Rect full = sr::As<KolviEngine::RectTransform>(tips)->get_rect();
    const KolviEngine::Rect parent = sr::As<KolviEngine::RectTransform>(root->layer.Get())->get_rect();
    // Equal sizes show that the tip layer was stretched over its parent rather than keeping the
    // prefab's size.
    EXPECT_EQ(full.get_width(), parent.get_width());
    EXPECT_EQ(full.get_height(), parent.get_height());
    const sr::Ref<MessageBox> box = root->layer->GetChild(1)->GetComponent<MessageBox>();
    ASSERT_TRUE(box);
    EXPECT_EQ(MessageBox::get_instance().Get(), box.Get());
    // The message box and the exit dialog are both built at scale zero, so neither is visible
    // after Start.
    EXPECT_EQ(root->layer->GetChild(1)->get_localScale().x, 0.0f);
    EXPECT_EQ(root->layer->GetChild(2)->get_localScale().x, 0.0f);
    const sr::Ref<AppRoot> app = root->layer->GetChild(2)->GetComponent<AppRoot>();
    ASSERT_TRUE(app);
    EXPECT_EQ(AppRoot::get_Instance().Get(), app.Get());
    EXPECT_TRUE(app->inGamePanel && app->lobbyPanel);
    // Every path the tip panel and the message box look up resolved.
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_TRUE(panel->message && panel->frame && panel->busyIcon && panel->blocker);
    EXPECT_TRUE(box->message && box->okButton && box->cancelButton);
}

TEST_F(UiRootTest, AMissingRootPrefabLogsOneErrorNamingIt)
{
    // No prefab was added, so the load fails and the call returns before the event system is made.
    UiRoot::EnsureCreated();
    EXPECT_FALSE(UiRoot::get_Instance());
    // An assertion rather than an expectation, because the next line reads the first entry.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(Names::kRootPrefab), std::string::npos) << errors[0];
    EXPECT_EQ(Count(sr::TypeOf<KolviEngine::UI::EventSystem>()), 0);
}
} // namespace
} // namespace GameHall::UI
