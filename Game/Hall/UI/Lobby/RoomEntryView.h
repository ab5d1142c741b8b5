#pragma once
// The base of the lobby's room entry: the big tappable picture of one room that the room view
// shows. It holds the room and writes its name and entry amount, loads the room's four art
// sprites from the game's first bundle (retrying each frame until they are there), runs the art
// steps its derived views fill (an intro on a first show, a swap on a later one), and gives touch
// feedback (a highlight from a press until shortly after the release, a click sound) before it
// runs its click action. Main thread.
#include <cstdint>
#include <functional>
#include <string>

#include "Game/Core/Data/RoomList.h"
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"

namespace GameHall::UI
{
class RoomEntryView : public KolviEngine::UserBehaviour
{
    KV_CLASS(RoomEntryView, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kLogTag = "RoomEntryView";
    static constexpr int kArtCount = 4;
    // The art sprites are named after the game id with these suffixes: the banner, the left and
    // right wings and the placeholder.
    static constexpr const char* kArtSuffixes[kArtCount] = {"_banner", "_left", "_right", "_hold"};
    static constexpr const char* kAmountSuffix = " 金币入场";
    static constexpr const char* kNoClickAction = "the room entry has no click action";
    static constexpr const char* kHideHighlightCall = "HideHighlight";
    static constexpr float kHighlightHoldSeconds = 0.1f;
    static constexpr float kIntroStepSeconds = 0.1f;
    static constexpr float kSwapSeconds = 0.3f;

    // Where the art comes from: the sprite of the name in the bundle, or none (the resource
    // loader's bundle sprites unless replaced).
    using ArtSource = std::function<sr::Ref<KolviEngine::Sprite>(const std::string& name, const std::string& bundle)>;
    static ArtSource& ArtSprites();
    // The art sprite's name for the game: the id in decimal and the suffix.
    static std::string ArtName(int32_t gameId, int index);
    // The game's art sprite of the index from its first bundle, or none.
    static sr::Ref<KolviEngine::Sprite> LoadArtSprite(int32_t gameId, int index);

    sr::Ref<GameCore::IRoomInfo> room;
    sr::Ref<KolviEngine::UI::Text> nameText;
    sr::Ref<KolviEngine::UI::Text> amountText;
    sr::Ref<KolviEngine::Component> hitArea;
    sr::Ref<KolviEngine::GameObject> highlight;
    std::function<void()> clickAction;
    sr::Vector<sr::Ref<KolviEngine::Sprite>> art = sr::Vector<sr::Ref<KolviEngine::Sprite>>(kArtCount);

    // Only the intro's start positions, again.
    void RestartIntro() { ResetIntro(); }
    void Start();
    virtual void Show(sr::Ref<GameCore::IRoomInfo> shown, bool first);
    void SetRoomTexts(sr::Ref<GameCore::IRoomInfo> shown);
    void OnPress(sr::Ref<KolviEngine::GameObject> object);
    void OnRelease(sr::Ref<KolviEngine::GameObject> object);
    void OnClick(sr::Ref<KolviEngine::GameObject> object);
    void HideHighlight();
    bool ArtLoaded() const;

    // The art steps of the derived views.
    virtual void ApplyArt() = 0;
    virtual void PlayIntroLast() = 0;
    virtual void PlayIntroFirst() = 0;
    virtual void PlayIntroSlide() = 0;
    virtual void ResetIntro() = 0;
    virtual void HideArt() = 0;
    virtual void ShowArt() = 0;

protected:
    sr::Enumerator PlayIntro();
    sr::Enumerator PlaySwap();
    sr::Enumerator LoadArt();

private:
    template<class>
    friend class sr::ClassBuilder;
};
} // namespace GameHall::UI
