#pragma once
// The two room entries the room view puts on its entry prefab; both read the same named
// children (a banner, two wings with their images, a placeholder and the badge with the hit
// area) and fill the base's art steps. `BundleRoomEntryView` loads the art again from the game's
// bundle and places its pieces by their parent's edges, moving them by their own size;
// `PresetRoomEntryView` applies the art the base loaded and moves its pieces between fixed
// local positions. Main thread.
#include "Game/Hall/UI/Lobby/RoomEntryView.h"

namespace GameHall::UI
{
// The widgets both entries bind: the badge's hit area with its highlight and texts, and the
// images of the banner's and the placeholder's children, in child order.
struct RoomEntryParts
{
    static constexpr const char* kLogTag = "RoomEntryView";
    // Each child of the parent that has an image, in child order.
    static void CollectImages(KolviEngine::Transform* parent, sr::List<sr::Ref<KolviEngine::UI::Image>>& images);
    // The badge's hit area, highlight and texts into the entry.
    static bool BindBadge(RoomEntryView& entry, KolviEngine::Transform* badge);
    static void SetSprite(sr::List<sr::Ref<KolviEngine::UI::Image>>& images, KolviEngine::Sprite* sprite);
    // The art or, in its place, the placeholder.
    static void SetArtShown(KolviEngine::GameObject* banner, KolviEngine::GameObject* leftWing,
                            KolviEngine::GameObject* rightWing, KolviEngine::GameObject* placeholder, bool shown);
    // The intro's last step: the badge rises to local y 0.
    static void RaiseBadge(KolviEngine::GameObject* badge, float seconds);
};

class BundleRoomEntryView final : public RoomEntryView
{
    KV_CLASS(BundleRoomEntryView, RoomEntryView)
public:
    static constexpr float kBannerWidth = 1440;
    static constexpr float kBadgeStartY = -500;
    static constexpr float kBannerInsetHeights = 1.5f;
    static constexpr float kMoveSeconds = 1.0f;
    static constexpr float kSlideSeconds = 0.5f;

    sr::Ref<KolviEngine::RectTransform> leftWing;
    sr::Ref<KolviEngine::RectTransform> rightWing;
    sr::Ref<KolviEngine::GameObject> placeholder;
    sr::Ref<KolviEngine::RectTransform> banner;
    sr::Ref<KolviEngine::GameObject> badge;
    sr::Ref<sr::List<sr::Ref<KolviEngine::UI::Image>>> bannerImages = sr::New<sr::List<sr::Ref<KolviEngine::UI::Image>>>();
    sr::Ref<KolviEngine::UI::Image> leftWingImage;
    sr::Ref<KolviEngine::UI::Image> rightWingImage;
    sr::Ref<sr::List<sr::Ref<KolviEngine::UI::Image>>> placeholderImages = sr::New<sr::List<sr::Ref<KolviEngine::UI::Image>>>();
    sr::Ref<KolviEngine::RectTransform> ownRect;

    void Awake();
    void Start();

    void ApplyArt() override;
    void PlayIntroLast() override;
    void PlayIntroFirst() override;
    void PlayIntroSlide() override;
    void ResetIntro() override;
    void HideArt() override;
    void ShowArt() override;

private:
    template<class>
    friend class sr::ClassBuilder;
};

class PresetRoomEntryView final : public RoomEntryView
{
    KV_CLASS(PresetRoomEntryView, RoomEntryView)
public:
    static constexpr float kMoveSeconds = 1.0f;
    static constexpr float kSlideSeconds = 0.5f;
    static inline const KolviEngine::Vector3 kBadgeStart{0, -500, 0};
    static inline const KolviEngine::Vector3 kBannerStart{0, -600, 0};
    static inline const KolviEngine::Vector3 kRightWingStart{500, 0, 0};
    // The left wing starts one unit in front.
    static inline const KolviEngine::Vector3 kLeftWingStart{-500, 0, 1};

    sr::Ref<KolviEngine::GameObject> leftWing;
    sr::Ref<KolviEngine::GameObject> rightWing;
    sr::Ref<KolviEngine::GameObject> placeholder;
    sr::Ref<KolviEngine::GameObject> banner;
    sr::Ref<KolviEngine::GameObject> badge;
    sr::Ref<sr::List<sr::Ref<KolviEngine::UI::Image>>> bannerImages = sr::New<sr::List<sr::Ref<KolviEngine::UI::Image>>>();
    sr::Ref<KolviEngine::UI::Image> leftWingImage;
    sr::Ref<KolviEngine::UI::Image> rightWingImage;
    sr::Ref<sr::List<sr::Ref<KolviEngine::UI::Image>>> placeholderImages = sr::New<sr::List<sr::Ref<KolviEngine::UI::Image>>>();

    void Awake();

    void ApplyArt() override;
    void PlayIntroLast() override;
    void PlayIntroFirst() override;
    void PlayIntroSlide() override;
    void ResetIntro() override;
    void HideArt() override;
    void ShowArt() override;

private:
    template<class>
    friend class sr::ClassBuilder;
};
} // namespace GameHall::UI
