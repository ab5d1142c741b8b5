// The settings panel's two switches over the real sound manager: the volumes they set and put
// back, and the marks that mirror them, from a scene that starts with either volume silent.
#include "Game/Games/Bet15/Bet15SettingsPanelView.h"

#include <gtest/gtest.h>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Sound/GameSoundManager.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/Runtime/SettingsStore.h"
#include "Game/Platform/Sound/SoundTestFixture.h"
#include "Game/Platform/TestSupport/PreferencesDouble.h"

namespace Bet15
{
namespace
{
using GameCore::GameSoundManager;
using GamePlatform::BehaviourSingleton;

// Runs the panel against a real GameSoundManager. A test calls Sounds before Panel, because the
// panel reads the manager's volumes as it wakes.
class Bet15SettingsPanelTest : public GamePlatform::SoundEngineTest
{
protected:
    Bet15SettingsPanelTest() : SoundEngineTest({GamePlatform::kPlatformAssembly, GameCore::kGameAssembly}) {}
    // Takes the manager out of the shared slot, so the next test does not find this one's.
    ~Bet15SettingsPanelTest() override { BehaviourSingleton<GameSoundManager>::Install(nullptr); }

    // The sound manager as the hall left it, with the stored volumes.
    GameSoundManager* Sounds(float music, float effects)
    {
        GamePlatform::SettingsStore& settings = GamePlatform::SettingsStore::GetInstance();
        // The volumes are stored before the manager is created, so it starts with them.
        settings.SetFloat(Key(GamePlatform::SettingsStore::kMusicVolumeKey), music);
        settings.SetFloat(Key(GamePlatform::SettingsStore::kEffectVolumeKey), effects);
        GameSoundManager* manager = sr::Autorelease(NewGameObject("Sound")->AddComponent<GameSoundManager>());
        BehaviourSingleton<GameSoundManager>::Install(manager);
        return manager;
    }
    // The panel with its four marks set before it wakes, as a scene has them.
    Scene::Bet15SettingsPanel* Panel()
    {
        KolviEngine::GameObject* object = NewGameObject("Settings");
        // While the object is inactive the added component does not wake. The marks can therefore
        // be assigned first, and Awake, run by the later activation, finds them in place.
        object->SetActive(false);
        Scene::Bet15SettingsPanel* panel = sr::Autorelease(object->AddComponent<Scene::Bet15SettingsPanel>());
        panel->musicOnMark = Mark("MusicOn");
        panel->musicOffMark = Mark("MusicOff");
        panel->effectsOnMark = Mark("EffectsOn");
        panel->effectsOffMark = Mark("EffectsOff");
        object->SetActive(true);
        return panel;
    }
    static sr::Ref<KolviEngine::GameObject> Mark(const char* name)
    {
        sr::Ref<KolviEngine::GameObject> mark(NewGameObject(name));
        // Both marks of a pair start hidden, a state no switch produces, so an untouched pair can
        // be recognised.
        mark->SetActive(false);
        return mark;
    }
    // "on" or "off" as the marks show, "?" when both or neither show.
    static const char* Marks(KolviEngine::GameObject& on, KolviEngine::GameObject& off)
    {
        const bool onShown = on.get_activeSelf();
        // Equal states give "?"; otherwise the on mark alone decides, so on shown with off hidden
        // gives "on".
        return onShown == off.get_activeSelf() ? "?" : onShown ? "on" : "off";
    }
    // Widens character by character, which is correct for plain ASCII keys only.
    static std::u16string Key(std::string_view key) { return std::u16string(key.begin(), key.end()); }

    GamePlatform::PreferencesDouble m_Preferences;
};

TEST_F(Bet15SettingsPanelTest, MusicOffThenOnPutsBackTheVolumeItHad)
{
    // 0.8 differs from the 0.5 used after silence, so the check after MusicOn shows that the old
    // volume came back and not the fallback.
    GameSoundManager* sounds = Sounds(0.8f, 1.0f);
    Scene::Bet15SettingsPanel* panel = Panel();
    // The panel registers under its interface type, so the pointer is cast to that base before
    // comparing.
    EXPECT_EQ(Bet15::Bet15SettingsPanel::get_Instance(), static_cast<Bet15::Bet15SettingsPanel*>(panel));
    EXPECT_STREQ(Marks(*panel->musicOnMark, *panel->musicOffMark), "?") << "a sounding start leaves the marks as the scene has them";

    panel->MusicOff();
    EXPECT_EQ(sounds->MusicVolume, 0.0f);
    EXPECT_STREQ(Marks(*panel->musicOnMark, *panel->musicOffMark), "off");
    panel->MusicOn();
    EXPECT_FLOAT_EQ(sounds->MusicVolume, 0.8f);
    EXPECT_STREQ(Marks(*panel->musicOnMark, *panel->musicOffMark), "on");
    EXPECT_FLOAT_EQ(GamePlatform::SettingsStore::GetInstance().GetFloatOrZero(Key(GamePlatform::SettingsStore::kMusicVolumeKey)), 0.8f)
        << "the volume is kept where the hall keeps it";
    EXPECT_EQ(sounds->EffectVolume, 1.0f) << "the other switch is left alone";
}

TEST_F(Bet15SettingsPanelTest, ASceneStartingSilentShowsOffAndTurnsOnAtHalfVolume)
{
    GameSoundManager* sounds = Sounds(0.0f, 0.0f);
    Scene::Bet15SettingsPanel* panel = Panel();
    EXPECT_STREQ(Marks(*panel->musicOnMark, *panel->musicOffMark), "off");
    EXPECT_STREQ(Marks(*panel->effectsOnMark, *panel->effectsOffMark), "off");
    // A silent start saves 0, and that saved 0 is what makes MusicOn choose half volume below.
    EXPECT_EQ(panel->savedMusicVolume, 0.0f);

    panel->MusicOn();
    panel->EffectsOn();
    EXPECT_FLOAT_EQ(sounds->MusicVolume, 0.5f);
    EXPECT_FLOAT_EQ(sounds->EffectVolume, 0.5f);
    EXPECT_STREQ(Marks(*panel->musicOnMark, *panel->musicOffMark), "on");
    EXPECT_STREQ(Marks(*panel->effectsOnMark, *panel->effectsOffMark), "on");
}

TEST_F(Bet15SettingsPanelTest, EffectsOffTwiceRemembersSilenceAndTurnsOnAtHalfVolume)
{
    // Only the effect volume matters here; the music is sounding, so waking switches nothing off.
    GameSoundManager* sounds = Sounds(1.0f, 0.7f);
    Scene::Bet15SettingsPanel* panel = Panel();
    panel->EffectsOff();
    EXPECT_FLOAT_EQ(panel->savedEffectVolume, 0.7f);
    // The volume is already 0 at this second call, and that 0 replaces the saved 0.7. EffectsOn
    // then finds silence saved and uses 0.5.
    panel->EffectsOff();
    EXPECT_EQ(panel->savedEffectVolume, 0.0f);
    panel->EffectsOn();
    EXPECT_FLOAT_EQ(sounds->EffectVolume, 0.5f);
}
} // namespace
} // namespace Bet15
