/*
 * Connects the popup's widgets to the sound manager and the settings store. Awake looks up the
 * sliders and builds the track tabs, Start attaches the handlers, and each enabling copies the
 * current volumes into the sliders and schedules the marking of the stored track. From then on a
 * slider, switch or track change runs its handler, which passes a volume to the manager or starts
 * and stores a track. Awake has to come before Start, because Start binds to the references and
 * tab components made there.
 */
#include "Game/Hall/UI/Lobby/SoundSettingsPanel.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Sound/GameSoundManager.h"
#include "Game/Core/Sound/HallMusicHelper.h"
#include "Game/Hall/Services/HallView.h"
#include "Game/Hall/Services/ScaleOutCloser.h"
#include "Game/Hall/UI/HallUiNames.h"
#include "Game/Hall/UI/UiUtil.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/Runtime/SettingsStore.h"

namespace GameHall::UI
{
namespace
{
constexpr const char* kSoundPanelTag = "SoundSettingsPanel";
using GameCore::GameSoundManager;
using GamePlatform::BehaviourSingleton;

// May be null, so callers test the result before they read a volume from it.
sr::Ref<GameSoundManager> LiveSoundManager()
{
    return BehaviourSingleton<GameSoundManager>::get_Instance();
}

} // namespace

// ShowMusicChoice is also started by its name as text, so its entry here, the method and
// kShowChoiceMethod have to change together.
KV_REFLECT(SoundSettingsPanel, kUiNamespace, "SoundSettingsPanel", GameCore::kGameAssembly)
{
    KV_F(musicSlider);
    KV_F(effectSlider);
    KV_F(musicChoice);
    KV_M(Awake);
    KV_M(Start);
    KV_M(OnEnable);
    KV_M(OnDisable);
    KV_M(ShowMusicChoice);
    KV_M(OnMusicSliderChanged);
    KV_M(OnEffectSliderChanged);
    KV_M(OnMusicOffToggled);
    KV_M(OnEffectOffToggled);
    KV_M(OnTrackAToggled);
    KV_M(OnTrackBToggled);
    KV_M(OnTrackCToggled);
    KV_M(Close);
}

void SoundSettingsPanel::Awake()
{
    KolviEngine::Transform* own = get_transform().Get();
    musicSlider = TransformUtil::FindRequiredComponent<KolviEngine::UI::Slider>(own, Names::kSoundMusicSlider, kSoundPanelTag);
    effectSlider = TransformUtil::FindRequiredComponent<KolviEngine::UI::Slider>(own, Names::kSoundEffectSlider, kSoundPanelTag);
    const sr::Ref<KolviEngine::Transform> choice = TransformUtil::FindRequired(own, Names::kSoundMusicChoice, kSoundPanelTag);
    // Without the choice object musicChoice stays null, which BindSwitches and ShowMusicChoice
    // check before they use it.
    if (!choice)
        return;
    // The choice is a tab group of the three track members, each showing its "On" or "Off" child.
    musicChoice = choice->get_gameObject()->GetOrAddComponent<GameCore::TabGroup>();
    for (const char* track : {kTrackA, kTrackB, kTrackC})
    {
        // A missing track is skipped and the loop goes on with the others. The member's object
        // name is the track name itself, the same text that Select, the handlers and the settings
        // store work with.
        const sr::Ref<KolviEngine::Transform> member = TransformUtil::FindRequired(choice.Get(), track, kSoundPanelTag);
        if (!member)
            continue;
        const sr::Ref<GameCore::TabToggle> toggle = member->get_gameObject()->GetOrAddComponent<GameCore::TabToggle>();
        toggle->group = musicChoice;
        if (const sr::Ref<KolviEngine::Transform> on = TransformUtil::FindRequired(member.Get(), Names::kTrackOnLook, kSoundPanelTag))
            toggle->onLook = on->get_gameObject();
        if (const sr::Ref<KolviEngine::Transform> off = TransformUtil::FindRequired(member.Get(), Names::kTrackOffLook, kSoundPanelTag))
            toggle->offLook = off->get_gameObject();
    }
}

void SoundSettingsPanel::Start()
{
    // The value is set before the listener is added, so this step does not run
    // OnMusicSliderChanged and write the volume back. Without a manager the slider keeps its
    // position but still gets its listener.
    if (const sr::Ref<GameSoundManager> manager = LiveSoundManager(); manager && musicSlider)
        musicSlider->set_value(manager->MusicVolume);
    if (musicSlider)
        musicSlider->get_onValueChanged()->AddListener(
            KolviEngine::EngineAction<float>::Bind<&SoundSettingsPanel::OnMusicSliderChanged>(this));
    if (effectSlider)
        effectSlider->get_onValueChanged()->AddListener(
            KolviEngine::EngineAction<float>::Bind<&SoundSettingsPanel::OnEffectSliderChanged>(this));
    BindSwitches();
}

// The switches, the track toggles and the close button, as the prefab would wire them.
void SoundSettingsPanel::BindSwitches()
{
    // Called from Start and not from the enabling code, so reopening the panel does not attach a
    // second listener to the same widget.
    KolviEngine::Transform* own = get_transform().Get();
    if (const sr::Ref<KolviEngine::UI::Toggle> musicOff = TransformUtil::FindRequiredComponent<KolviEngine::UI::Toggle>(own, Names::kSoundMusicOff, kSoundPanelTag))
        musicOff->m_OnValueChanged->AddListener(KolviEngine::EngineAction<bool>::Bind<&SoundSettingsPanel::OnMusicOffToggled>(this));
    if (const sr::Ref<KolviEngine::UI::Toggle> effectOff = TransformUtil::FindRequiredComponent<KolviEngine::UI::Toggle>(own, Names::kSoundEffectOff, kSoundPanelTag))
        effectOff->m_OnValueChanged->AddListener(KolviEngine::EngineAction<bool>::Bind<&SoundSettingsPanel::OnEffectOffToggled>(this));
    if (const sr::Ref<KolviEngine::UI::Button> close =
            TransformUtil::FindRequiredComponent<KolviEngine::UI::Button>(own, Names::kSoundCloseButton, kSoundPanelTag))
        close->get_onClick()->AddListener(KolviEngine::EngineAction<>::Bind<&SoundSettingsPanel::Close>(this));
    if (!musicChoice)
        return;
    using Handler = sr::Ref<KolviEngine::EngineAction<bool>>;
    // Bind takes the method as a template argument, so each track needs a handler of its own. The
    // table pairs it with the name under which Awake found the member.
    const std::pair<const char*, Handler> tracks[] = {
        {kTrackA, KolviEngine::EngineAction<bool>::Bind<&SoundSettingsPanel::OnTrackAToggled>(this)},
        {kTrackB, KolviEngine::EngineAction<bool>::Bind<&SoundSettingsPanel::OnTrackBToggled>(this)},
        {kTrackC, KolviEngine::EngineAction<bool>::Bind<&SoundSettingsPanel::OnTrackCToggled>(this)},
    };
    // Awake put the TabToggle on each member it found; a track that was skipped there gets no
    // listener here either.
    for (const auto& [track, handler] : tracks)
        if (const sr::Ref<GameCore::TabToggle> toggle =
                TransformUtil::FindRequiredComponent<GameCore::TabToggle>(musicChoice->get_transform().Get(), track,
                                                                     kSoundPanelTag))
            toggle->changed->AddListener(handler);
}

// Refreshes the sliders on each opening, since the volumes may have changed while the panel was
// hidden. Once the listeners are attached, moving a slider here goes through its handler too,
// which hands the manager the volume just read from it.
void SoundSettingsPanel::OnPanelEnabled()
{
    if (const sr::Ref<GameSoundManager> manager = LiveSoundManager())
    {
        if (musicSlider)
            musicSlider->set_value(manager->MusicVolume);
        if (effectSlider)
            effectSlider->set_value(manager->EffectVolume);
    }
    // Set outside the manager check, so the popup counts as open even when there is no sound
    // manager.
    GameHall::HallView::PopupOpen = true;
    Invoke(sr::String::FromUtf8(kShowChoiceMethod).Get(), kShowChoiceDelaySeconds);
}

void SoundSettingsPanel::OnPanelDisabled()
{
    GameHall::HallView::PopupOpen = false;
}

void SoundSettingsPanel::ShowMusicChoice()
{
    GameCore::Log("showing the chosen music track", kSoundPanelTag);
    const std::u16string stored = GamePlatform::SettingsStore::GetInstance().GetStringOrEmpty(kChosenTrackKey);
    // An empty result stands for no choice made yet: with nothing stored the track is "music_3",
    // with "music_1" stored it is "music_1". Selecting only marks the tab; the music is not
    // started again.
    const std::string track = stored.empty() ? std::string(kDefaultTrack) : sr::String::New(stored)->ToUtf8();
    if (musicChoice)
        musicChoice->Select(track);
}

void SoundSettingsPanel::OnMusicSliderChanged(float value)
{
    GameSoundManager::SetInstanceMusicVolume(value);
}

void SoundSettingsPanel::OnEffectSliderChanged(float value)
{
    GameSoundManager::SetInstanceEffectVolume(value);
}

// The slider acts as the memory of the volume while the switch is on. With the slider at 0.6,
// switching on sends 0 and leaves the slider alone, and switching off sends 0.6 again. Without a
// slider there is nothing to return to, so 0 is sent both ways.
void SoundSettingsPanel::OnMusicOffToggled(bool on)
{
    GameSoundManager::SetInstanceMusicVolume(on || !musicSlider ? 0.0f : musicSlider->get_value());
}

void SoundSettingsPanel::OnEffectOffToggled(bool on)
{
    GameCore::Log(std::string("effects silenced: ") + (on ? "True" : "False"), kSoundPanelTag);
    GameSoundManager::SetInstanceEffectVolume(on || !effectSlider ? 0.0f : effectSlider->get_value());
}

void SoundSettingsPanel::OnTrackAToggled(bool on)
{
    ChooseTrack(on, kTrackA);
}

void SoundSettingsPanel::OnTrackBToggled(bool on)
{
    ChooseTrack(on, kTrackB);
}

void SoundSettingsPanel::OnTrackCToggled(bool on)
{
    ChooseTrack(on, kTrackC);
}

void SoundSettingsPanel::ChooseTrack(bool on, const char* track)
{
    // A track that is switched off ends here, before the click, the music and the store, so only
    // the newly chosen track takes effect.
    if (!on)
        return;
    GameSoundManager::PlayCommonEffect();
    GameCore::HallMusicHelper::PlayMusicByName(track);
    GamePlatform::SettingsStore::GetInstance().SetString(kChosenTrackKey, sr::String::FromUtf8(track)->View());
}

// Closing is not immediate: PopupOpen stays true until the closer has hidden the object and
// OnDisable runs.
void SoundSettingsPanel::Close()
{
    // The prefab carries the closer; a panel made without one gets the default.
    get_gameObject()->GetOrAddComponent<ScaleOutCloser>()->Close();
}
} // namespace GameHall::UI
