#pragma once
// Small behaviours the lobby puts on its widgets: the feature tag that keeps a widget only while
// one of its features is switched on, the logo of the game being entered, and one row of the
// notice list. Main thread.
#include <cstdint>
#include <vector>

#include "Game/Hall/Protocol/NoticeStore.h"
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"

namespace GameHall::UI
{
class NoticeListPanel;

// Shows its object at start when one of its features is on (a feature the server's switch table
// does not name counts as on) and hides it otherwise; without features it hides it.
class FeatureTag final : public KolviEngine::UserBehaviour
{
    KV_CLASS(FeatureTag, KolviEngine::UserBehaviour)
public:
    void AddFeature(int32_t id);
    void Start();
    bool AnyOn() const;
    const std::vector<int32_t>& Features() const { return features; }

private:
    std::vector<int32_t> features;
};

// Stretched over its parent, the logo of the game the scene loader enters (from the game's third
// bundle), or the built-in picture in the hall and for a game whose bundle has no logo.
class GameLogoImage final : public KolviEngine::UserBehaviour
{
    KV_CLASS(GameLogoImage, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kLogoSprite = "game_logo";
    static constexpr const char* kBuiltinSprite = "Sprites/Hall/GameLogo";

    void Start();

    sr::Ref<KolviEngine::UI::Image> image;
    sr::Ref<KolviEngine::RectTransform> rect;
};

// One notice of the list: its title and second line, and a tap that shows the notice's text.
class NoticeListItem final : public KolviEngine::UserBehaviour
{
    KV_CLASS(NoticeListItem, KolviEngine::UserBehaviour)
public:
    void Start();
    void Bind(const NoticeEntry& entry);
    void OnClick();
    int64_t get_NoticeId() const { return noticeId; }
    bool IsInitialised() const { return initialised; }

    sr::Ref<KolviEngine::UI::Text> titleText;
    sr::Ref<KolviEngine::UI::Text> secondText;
    int64_t noticeId = 0;
    sr::Ref<NoticeListPanel> owner;
    bool initialised = false;

private:
    // Finds the two texts and attaches the tap; a missing text logs and leaves the row inert.
    void Initialise();
};
} // namespace GameHall::UI
