// The wheel's sound settings over the real sound manager: opened at its volumes, its confirm
// button hands the sliders' volumes over and hides the panel, its cancel button hides it and keeps
// the volumes.
#include "Game/Games/AnimalWheel/WheelSettingsPanel.h"

#include <gtest/gtest.h>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Sound/GameSoundManager.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/Runtime/SettingsStore.h"
#include "Game/Platform/Sound/SoundTestFixture.h"
#include "Game/Platform/TestSupport/PreferencesDouble.h"
#include "UI/Controls/Button.h"
#include "UI/Controls/Slider.h"
#include "UI/Events/UIBehaviourBase.h"

namespace AnimalWheel
{
namespace
{
using GameCore::GameSoundManager;
using GamePlatform::BehaviourSingleton;

// Builds the panel's object tree by hand over a real sound manager, with preferences held by a
// test double.
class WheelSettingsPanelTest : public GamePlatform::SoundEngineTest
{
protected:
    WheelSettingsPanelTest() : SoundEngineTest({GamePlatform::kPlatformAssembly, GameCore::kGameAssembly, KolviEngine::UI::kUIAssembly})
    {
        GamePlatform::SettingsStore& settings = GamePlatform::SettingsStore::GetInstance();
        // Stored before the manager is created, so that it comes up with them. The two values
        // differ, so music and effects taken for each other would show.
        settings.SetFloat(Key(GamePlatform::SettingsStore::kMusicVolumeKey), 0.4f);
        settings.SetFloat(Key(GamePlatform::SettingsStore::kEffectVolumeKey), 0.6f);
        sounds = sr::Autorelease(NewGameObject("Sound")->AddComponent<GameSoundManager>());
        // The panel looks the manager up through this singleton, so without the install `Open`
        // would return early and `Confirm` would hand nothing over.
        BehaviourSingleton<GameSoundManager>::Install(sounds);

        // Hidden in the scene, as the table has it until its opener shows it.
        object = NewGameObject("Settings");
        // Hidden before the panel is added, so the panel wakes on the first `SetActive(true)` in
        // the test, when all its named children exist.
        object->SetActive(false);
        for (const char* slider : {Scene::WheelSettingsPanel::kMusicPath, Scene::WheelSettingsPanel::kEffectPath})
            Child(slider)->AddComponent<KolviEngine::UI::Slider>();
        cancel = sr::Autorelease(Child(Scene::WheelSettingsPanel::kCancelPath)->AddComponent<KolviEngine::UI::Button>());
        confirm = sr::Autorelease(Child(Scene::WheelSettingsPanel::kConfirmPath)->AddComponent<KolviEngine::UI::Button>());
        panel = sr::Autorelease(object->AddComponent<Scene::WheelSettingsPanel>());
    }
    // Empties the singleton so that later tests do not find this test's manager.
    ~WheelSettingsPanelTest() override { BehaviourSingleton<GameSoundManager>::Install(nullptr); }

    // Makes a direct child of the panel's object, because the panel's paths are bare child names.
    KolviEngine::GameObject* Child(const char* name)
    {
        KolviEngine::GameObject* child = NewGameObject(name);
        child->AddComponent<KolviEngine::RectTransform>();
        child->get_transform()->SetParent(object->get_transform().Get(), false);
        return child;
    }
    // Widens byte by byte, which is right only for ASCII keys.
    static std::u16string Key(std::string_view key) { return std::u16string(key.begin(), key.end()); }

    GamePlatform::PreferencesDouble m_Preferences;
    GameSoundManager* sounds = nullptr;
    KolviEngine::GameObject* object = nullptr;
    sr::Ref<KolviEngine::UI::Button> cancel;
    sr::Ref<KolviEngine::UI::Button> confirm;
    sr::Ref<Scene::WheelSettingsPanel> panel;
};

TEST_F(WheelSettingsPanelTest, ItOpensAtTheManagersVolumesAndConfirmHandsTheSlidersOverWhereCancelKeepsThem)
{
    // The order matters: cancel must come first, while the manager still holds 0.4 and 0.6, since
    // confirm changes them to 0.1 and 0.9 for good.
    const struct
    {
        const char* name;
        KolviEngine::UI::Button* button;
        float music, effects;
    } cases[] = {
        {"cancel", cancel.Get(), 0.4f, 0.6f},
        {"confirm", confirm.Get(), 0.1f, 0.9f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Shown before `Open`, because the first activation is what binds the sliders.
        object->SetActive(true);
        panel->Open();
        ASSERT_TRUE(panel->musicSlider && panel->effectSlider) << "bound by name when it woke";
        // On the second pass the sliders still hold the 0.1 and 0.9 that were cancelled, so a
        // match here proves that `Open` filled them again.
        EXPECT_FLOAT_EQ(panel->musicSlider->get_value(), sounds->MusicVolume);
        EXPECT_FLOAT_EQ(panel->effectSlider->get_value(), sounds->EffectVolume);
        panel->musicSlider->set_value(0.1f);
        panel->effectSlider->set_value(0.9f);
        // Goes through the button's own event, so the binding of the click is tested along with
        // the handler.
        c.button->get_onClick()->Invoke();
        EXPECT_FALSE(object->get_activeSelf());
        EXPECT_FLOAT_EQ(sounds->MusicVolume, c.music);
        EXPECT_FLOAT_EQ(sounds->EffectVolume, c.effects);
    }
    // Confirm was the last case, so the store must now hold its 0.1 under the key that was set to
    // 0.4 at the start.
    EXPECT_FLOAT_EQ(GamePlatform::SettingsStore::GetInstance().GetFloatOrZero(Key(GamePlatform::SettingsStore::kMusicVolumeKey)), 0.1f)
        << "the volume is kept where the hall keeps it";
}
} // namespace
} // namespace AnimalWheel
