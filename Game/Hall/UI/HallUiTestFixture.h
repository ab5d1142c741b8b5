#pragma once
// Test support: the hall's interface on a real canvas in the running engine, with the game's and
// the tweening kit's assemblies, a dynamic font over an installed family, and frames of a fixed
// length that step the kit's tweens and the behaviours' updates.
#include <gtest/gtest.h>

#include "Game/Core/Bundles/BundlePrefetcher.h"
#include "Game/Core/Common/GameAssembly.h"
#include "Game/Hall/UI/HallClocks.h"
#include "Game/Hall/UI/HallUiNames.h"
#include "Game/Hall/UI/Lobby/UserBadge.h"
#include "Game/Hall/UI/MessageBox.h"
#include "Game/Platform/Threads/HostBehaviours.h"
#include "Host/Tween/Tween.h"
#include "Runtime/TextRendering/Testing/TextTestFonts.h"
#include "Runtime/TextRendering/TextRenderingClasses.h"
#include "Testing/FrameDriver.h"
#include "UI/Controls/Button.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"
#include "UI/Testing/GraphicTestFixture.h"

namespace GameHall::UI
{
// What the engine was asked: quits, quit cancels and the scenes loaded by name.
struct EngineRequests
{
    static inline int quits = 0;
    static inline int cancels = 0;
    static inline std::vector<std::string> scenes;
    static void Quit() { ++quits; }
    static void CancelQuit() { ++cancels; }
    // The shell's termination forces the quit it asks for.
    static inline bool quitForced = false;
    static bool IsQuitForced() { return quitForced; }
    static inline int loadingPriority = -1;
    static inline int32_t sleepTimeout = 0;
    static void SetSleepTimeout(int32_t timeout) { sleepTimeout = timeout; }
    // The bundle loader's tasks stamp their start.
    static float RealtimeSinceStartup() { return 0; }
    static void SetLoadingPriority(KolviEngine::ThreadPriority priority) { loadingPriority = static_cast<int>(priority); }
    static KolviEngine::AsyncOperation* LoadScene(sr::String* name, int32_t, bool, bool)
    {
        scenes.push_back(name ? name->ToUtf8() : std::string());
        return nullptr;
    }
    // Registered on every install: a fixture that registers all the engine's calls in between
    // (the platform's engine calls, first made by a later fixture) replaces these doubles.
    static void Install()
    {
        sr::RegisterInternalCall("KolviEngine.Application::Quit", &Quit);
        sr::RegisterInternalCall("KolviEngine.Application::CancelQuit", &CancelQuit);
        sr::RegisterInternalCall("KolviEngine.Application::get_isQuitForced", &IsQuitForced);
        sr::RegisterInternalCall("KolviEngine.Application::set_backgroundLoadingPriority", &SetLoadingPriority);
        sr::RegisterInternalCall("KolviEngine.Time::get_realtimeSinceStartup", &RealtimeSinceStartup);
        sr::RegisterInternalCall("KolviEngine.Screen::set_sleepTimeout", &SetSleepTimeout);
        sr::RegisterInternalCall("KolviEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal", &LoadScene);
        quits = cancels = 0;
        quitForced = false;
        loadingPriority = -1;
        sleepTimeout = 0;
        scenes.clear();
    }
};

inline void RegisterHallUiTestClasses(ClassRegistry& registry)
{
    KolviEngine::UI::Testing::RegisterGraphicTestClasses(registry);
    RegisterTextRenderingClasses(registry);
}

class HallUiTest : public KolviEngine::UI::Testing::GraphicTest
{
protected:
    static constexpr float kFrameSeconds = 0.05f;

    // With further script assemblies after the hall's own.
    explicit HallUiTest(const std::vector<std::string>& moreAssemblies = {})
        : GraphicTest(WithHallAssemblies(moreAssemblies), &RegisterHallUiTestClasses)
    {
        TextRenderingPrivate::Font::StaticInitialize();
        Place(canvas, 0, 0, 1440, 810);
        ScriptApiTesting::g_FrameSeconds = kFrameSeconds;
        ScriptApiTesting::g_UnscaledFrameSeconds = kFrameSeconds;
        HallClocks::Install([this] { return realTime; }, [this] { return localTime; });
    }
    static std::vector<std::string> WithHallAssemblies(const std::vector<std::string>& more)
    {
        std::vector<std::string> assemblies{GamePlatform::kPlatformAssembly, GameCore::kGameAssembly,
                                            Tweening::kTweenAssembly};
        assemblies.insert(assemblies.end(), more.begin(), more.end());
        return assemblies;
    }
    ~HallUiTest() override
    {
        // The login screen and the lobby start the background prefetch: none outlives its test.
        GameCore::BundlePrefetcher::Install(nullptr);
        Tweening::TweenManager::KillAll();
        HallClocks::Install(nullptr, nullptr);
        ScriptApiTesting::g_FrameSeconds = 0;
        ScriptApiTesting::g_UnscaledFrameSeconds = 0;
    }
    static KolviEngine::Font* TwinOf(TextRenderingPrivate::Font& font)
    {
        return static_cast<KolviEngine::Font*>(reinterpret_cast<sr::Object*>(GetOrCreateScriptingObject(&font)));
    }
    KolviEngine::Font* HallFont()
    {
        if (!font)
            font = TwinOf(texttest::MakeDynamicFont("WenQuanYi Micro Hei", 16));
        return font;
    }
    // A rectangle child with a component of the type.
    template<class T>
    sr::Ref<T> Part(const char* name, KolviEngine::GameObject* parent, float width = 100, float height = 100)
    {
        KolviEngine::GameObject* object = NewRectObject(name, parent);
        Place(object, 0, 0, width, height);
        if constexpr (std::is_base_of_v<KolviEngine::UI::Graphic, T>)
            object->AddComponent<KolviEngine::CanvasRenderer>();
        return object->AddComponent<T>();
    }
    sr::Ref<KolviEngine::UI::Text> TextPart(const char* name, KolviEngine::GameObject* parent, int32_t size = 24)
    {
        const sr::Ref<KolviEngine::UI::Text> text = Part<KolviEngine::UI::Text>(name, parent, 400, 60);
        text->set_font(HallFont());
        text->set_fontSize(size);
        return text;
    }
    // The lobby's user badge over the canvas, as the lobby prefab has it; gives its gold text.
    sr::Ref<KolviEngine::UI::Text> AddUserBadge()
    {
        KolviEngine::GameObject* badge = NewRectObject("UserBadge", canvas);
        const sr::Ref<KolviEngine::UI::Text> gold = TextPart(Names::kBadgeGold, badge);
        Part<KolviEngine::UI::Image>(Names::kBadgeHead, badge);
        badge->AddComponent<UserBadge>();
        return gold;
    }
    // The exit dialog's children under its layer: the close button and the two panels with their
    // three buttons each.
    void BuildExitDialog(KolviEngine::GameObject* layer)
    {
        Part<KolviEngine::UI::Button>(Names::kExitCloseButton, layer);
        for (const char* panelName : {Names::kExitInGamePanel, Names::kExitLobbyPanel})
        {
            KolviEngine::GameObject* panel = NewRectObject(panelName, layer);
            for (const char* button : {Names::kExitQuitButton, Names::kExitContinueButton, Names::kExitSwitchButton})
                Part<KolviEngine::UI::Button>(button, panel);
        }
    }
    // The shared message box's children under its layer, at scale zero.
    void BuildMessageLayer(KolviEngine::GameObject* layer)
    {
        KolviEngine::GameObject* frame = NewRectObject(Names::kBoxFrame, layer);
        TextPart("Message", frame);
        Part<KolviEngine::UI::Button>("OkButton", frame);
        Part<KolviEngine::UI::Button>("CancelButton", frame);
        TransformOf(layer)->set_localScale(KolviEngine::Vector3::get_zero());
        layer->AddComponent<MessageBox>();
    }
    // Frames of the fixed length: the clocks, the kit's host and every behaviour's update.
    void RunFrames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            realTime += kFrameSeconds;
            localTime += std::chrono::milliseconds(50);
            frames.RunFrame(kFrameSeconds);
        }
    }
    void RunSeconds(float seconds) { RunFrames(static_cast<int>(std::lround(seconds / kFrameSeconds))); }
    static void Click(KolviEngine::UI::Button* button)
    {
        const sr::Ref<KolviEngine::UI::PointerEventData> click = sr::New<KolviEngine::UI::PointerEventData>(nullptr);
        button->OnPointerClick(click.Get());
    }

    KolviEngine::GameObject* canvas = NewCanvas("Canvas");
    KolviEngine::Font* font = nullptr;
    FrameDriver frames;
    float realTime = 100;
    std::chrono::system_clock::time_point localTime = std::chrono::system_clock::time_point(std::chrono::hours(1000));
};
} // namespace GameHall::UI
