/*
 * Binds the two room entries to their prefab's named children and carries out the art steps that
 * the base's coroutines call. Awake looks up the children and fills the fields, and the later
 * steps skip a piece that is unbound. RoomEntryParts holds the work both share: collecting images,
 * binding the badge, swapping art for placeholder and raising the badge. The entries differ in how
 * they move: one by its pieces' own sizes, relative to where they stand, the other to fixed local
 * positions. Relative moves depend on ResetIntro having placed the pieces first.
 */
#include "Game/Hall/UI/Lobby/RoomEntryViews.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Hall/UI/HallUiNames.h"
#include "Game/Hall/UI/UiUtil.h"
#include "Host/Tween/Tween.h"

namespace GameHall::UI
{
namespace
{
using KolviEngine::GameObject;
using KolviEngine::RectTransform;
using KolviEngine::Transform;
using KolviEngine::Vector3;
using ImageList = sr::List<sr::Ref<KolviEngine::UI::Image>>;

// The parent edges and the horizontal axis of the rect transform's placing calls.
constexpr int32_t kEdgeLeft = 0;
constexpr int32_t kEdgeRight = 1;
constexpr int32_t kEdgeTop = 2;
constexpr int32_t kAxisHorizontal = 0;

sr::Ref<Transform> EntryChild(Transform* root, const char* path)
{
    return TransformUtil::FindRequired(root, path, RoomEntryParts::kLogTag);
}

// The bundle entry binds this inner image as its wing, so its slide moves the image and leaves the
// wing's own object in place.
std::string WingImagePath(const char* wing)
{
    return std::string(wing) + "/" + Names::kRoomEntryWingImage;
}

void SetObjectActive(GameObject* object, bool active)
{
    if (object)
        object->SetActive(active);
}

GameObject* ObjectOf(Transform* transform)
{
    return transform ? transform->get_gameObject().Get() : nullptr;
}

// A null sprite is passed on and replaces the one the image had; only a missing image is skipped.
void SetImageSprite(KolviEngine::UI::Image* image, KolviEngine::Sprite* sprite)
{
    if (image)
        image->set_sprite(sprite);
}
} // namespace

// Looks at direct children alone and skips those without an image. It appends without clearing, so
// a second call on the same list would enter each image twice.
void RoomEntryParts::CollectImages(Transform* parent, ImageList& images)
{
    if (!parent)
        return;
    for (int32_t index = 0; index < parent->get_childCount(); ++index)
        if (const sr::Ref<KolviEngine::UI::Image> image = parent->GetChild(index)->GetComponent<KolviEngine::UI::Image>())
            images.Add(image);
}

// The highlight, amount and name are looked up below the hit area, not below the badge itself. The
// hit area is assigned before the other children are checked, so a false result can leave it set
// while the rest stays unbound. True means the children exist; their text components may still be
// null, which SetRoomTexts allows for.
bool RoomEntryParts::BindBadge(RoomEntryView& entry, Transform* badge)
{
    if (!badge)
        return false;
    const sr::Ref<Transform> hit = EntryChild(badge, Names::kRoomEntryHitArea);
    if (!hit)
        return false;
    entry.hitArea = hit->GetComponent<KolviEngine::UI::Image>();
    const sr::Ref<Transform> highlight = EntryChild(hit.Get(), Names::kRoomEntryHighlight);
    const sr::Ref<Transform> amount = EntryChild(hit.Get(), Names::kRoomEntryAmount);
    const sr::Ref<Transform> name = EntryChild(hit.Get(), Names::kRoomEntryName);
    if (!entry.hitArea || !highlight || !amount || !name)
        return false;
    entry.highlight = highlight->get_gameObject();
    entry.amountText = amount->GetComponent<KolviEngine::UI::Text>();
    entry.nameText = name->GetComponent<KolviEngine::UI::Text>();
    return true;
}

// The placeholder gets the opposite state of the three art pieces, so one of the two sides is
// showing after each call.
void RoomEntryParts::SetArtShown(GameObject* banner, GameObject* leftWing, GameObject* rightWing, GameObject* placeholder,
                                 bool shown)
{
    SetObjectActive(banner, shown);
    SetObjectActive(leftWing, shown);
    SetObjectActive(rightWing, shown);
    SetObjectActive(placeholder, !shown);
}

// The target is an absolute local height, so the badge ends at 0 from wherever it starts, such as
// the -500 that ResetIntro gives it.
void RoomEntryParts::RaiseBadge(GameObject* badge, float seconds)
{
    if (badge)
        Tweening::DOLocalMoveY(badge->get_transform().Get(), 0, seconds)->SetEase(Tweening::Ease::InOutCubic);
}

void RoomEntryParts::SetSprite(ImageList& images, KolviEngine::Sprite* sprite)
{
    for (const sr::Ref<KolviEngine::UI::Image>& image : images)
        SetImageSprite(image.Get(), sprite);
}

KV_REFLECT(BundleRoomEntryView, kUiNamespace, "BundleRoomEntryView", GameCore::kGameAssembly)
{
    KV_F(leftWing);
    KV_F(rightWing);
    KV_F(placeholder);
    KV_F(banner);
    KV_F(badge);
    KV_F(bannerImages);
    KV_F(leftWingImage);
    KV_F(rightWingImage);
    KV_F(placeholderImages);
    KV_F(ownRect);
    KV_M(Awake);
    KV_M(Start);
}

// Either all five children are found or no field is set, so a prefab lacking one leaves the entry
// unbound as a whole and its art steps do nothing.
void BundleRoomEntryView::Awake()
{
    Transform* own = get_transform().Get();
    const sr::Ref<Transform> bannerChild = EntryChild(own, Names::kRoomEntryBanner);
    const sr::Ref<Transform> leftChild = EntryChild(own, WingImagePath(Names::kRoomEntryLeftWing).c_str());
    const sr::Ref<Transform> rightChild = EntryChild(own, WingImagePath(Names::kRoomEntryRightWing).c_str());
    const sr::Ref<Transform> placeholderChild = EntryChild(own, Names::kRoomEntryPlaceholder);
    const sr::Ref<Transform> badgeChild = EntryChild(own, Names::kRoomEntryBadge);
    if (!bannerChild || !leftChild || !rightChild || !placeholderChild || !badgeChild)
        return;
    banner = sr::As<RectTransform>(bannerChild.Get());
    leftWing = sr::As<RectTransform>(leftChild.Get());
    rightWing = sr::As<RectTransform>(rightChild.Get());
    leftWingImage = leftChild->GetComponent<KolviEngine::UI::Image>();
    rightWingImage = rightChild->GetComponent<KolviEngine::UI::Image>();
    placeholder = placeholderChild->get_gameObject();
    badge = badgeChild->get_gameObject();
    RoomEntryParts::CollectImages(bannerChild.Get(), *bannerImages);
    RoomEntryParts::CollectImages(placeholderChild.Get(), *placeholderImages);
    RoomEntryParts::BindBadge(*this, badgeChild.Get());
}

// This hides the base's Start, which isn't virtual, so the base part (highlight off, touch
// callbacks) has to be called explicitly. The root is stretched before ResetIntro because the
// pieces are then placed by their parents' edges.
void BundleRoomEntryView::Start()
{
    RoomEntryView::Start();
    ownRect = sr::As<RectTransform>(get_transform().Get());
    if (!ownRect)
    {
        GameCore::LogWithStack("the room entry's root is no rect transform", kLogTag);
        return;
    }
    UiUtil::Stretch(ownRect.Get());
    ResetIntro();
}

// Asks the source for each sprite by index instead of reading the base's array. Show calls this
// before the load has finished, when a sprite may still be none, and PlayIntro calls it again once
// all four have arrived.
void BundleRoomEntryView::ApplyArt()
{
    if (!room)
        return;
    const int32_t gameId = room->get_GameId();
    RoomEntryParts::SetSprite(*bannerImages, LoadArtSprite(gameId, 0).Get());
    SetImageSprite(leftWingImage.Get(), LoadArtSprite(gameId, 1).Get());
    SetImageSprite(rightWingImage.Get(), LoadArtSprite(gameId, 2).Get());
    RoomEntryParts::SetSprite(*placeholderImages, LoadArtSprite(gameId, 3).Get());
}

void BundleRoomEntryView::PlayIntroLast()
{
    RoomEntryParts::RaiseBadge(badge.Get(), kMoveSeconds);
}

// Moves the banner up by its own height. With a height of 200, ResetIntro leaves its top 300 below
// the parent's top edge and this step brings it to 100, half a height below. The move is relative,
// so playing it again without a reset would carry the banner further.
void BundleRoomEntryView::PlayIntroFirst()
{
    if (banner)
        Tweening::DOBlendableLocalMoveBy(banner.Get(), Vector3(0, banner->get_rect().height, 0), kMoveSeconds)
            ->SetEase(Tweening::Ease::InOutCubic);
}

// Each wing moves inwards by its own width. A wing 120 wide starts at an inset of -120 and ends at
// 0, flush with its edge. Both tweens run at the same time.
void BundleRoomEntryView::PlayIntroSlide()
{
    if (rightWing)
        Tweening::DOBlendableLocalMoveBy(rightWing.Get(), Vector3(-rightWing->get_rect().width, 0, 0), kSlideSeconds);
    if (leftWing)
        Tweening::DOBlendableLocalMoveBy(leftWing.Get(), Vector3(leftWing->get_rect().width, 0, 0), kSlideSeconds);
}

void BundleRoomEntryView::ResetIntro()
{
    if (badge)
        badge->get_transform()->set_localPosition(Vector3(0, kBadgeStartY, 0));
    if (banner)
    {
        // The width is forced to a fixed value, while the height is read from the banner and
        // handed back unchanged, so the inset call below alters its vertical position but not its
        // size.
        banner->SetSizeWithCurrentAnchors(kAxisHorizontal, kBannerWidth);
        const float height = banner->get_rect().height;
        banner->SetInsetAndSizeFromParentEdge(kEdgeTop, kBannerInsetHeights * height, height);
    }
    // The wings wait one width outside their edges.
    if (rightWing)
    {
        const float width = rightWing->get_rect().width;
        rightWing->SetInsetAndSizeFromParentEdge(kEdgeRight, -width, width);
    }
    if (leftWing)
    {
        const float width = leftWing->get_rect().width;
        leftWing->SetInsetAndSizeFromParentEdge(kEdgeLeft, -width, width);
    }
}

// The banner and wings are held as rect transforms here, so their objects are fetched for the
// switch; a piece that is unbound becomes null and is skipped.
void BundleRoomEntryView::HideArt()
{
    RoomEntryParts::SetArtShown(ObjectOf(banner.Get()), ObjectOf(leftWing.Get()), ObjectOf(rightWing.Get()), placeholder.Get(), false);
}

void BundleRoomEntryView::ShowArt()
{
    RoomEntryParts::SetArtShown(ObjectOf(banner.Get()), ObjectOf(leftWing.Get()), ObjectOf(rightWing.Get()), placeholder.Get(), true);
}

KV_REFLECT(PresetRoomEntryView, kUiNamespace, "PresetRoomEntryView", GameCore::kGameAssembly)
{
    KV_F(leftWing);
    KV_F(rightWing);
    KV_F(placeholder);
    KV_F(banner);
    KV_F(badge);
    KV_F(bannerImages);
    KV_F(leftWingImage);
    KV_F(rightWingImage);
    KV_F(placeholderImages);
    KV_M(Awake);
}

// Binds the wings' own objects and looks up their images separately, so the slide moves a whole
// wing together with what is below it. As in the bundle entry, one missing child leaves every
// field unset.
void PresetRoomEntryView::Awake()
{
    Transform* own = get_transform().Get();
    const sr::Ref<Transform> bannerChild = EntryChild(own, Names::kRoomEntryBanner);
    const sr::Ref<Transform> leftChild = EntryChild(own, Names::kRoomEntryLeftWing);
    const sr::Ref<Transform> rightChild = EntryChild(own, Names::kRoomEntryRightWing);
    const sr::Ref<Transform> placeholderChild = EntryChild(own, Names::kRoomEntryPlaceholder);
    const sr::Ref<Transform> badgeChild = EntryChild(own, Names::kRoomEntryBadge);
    if (!bannerChild || !leftChild || !rightChild || !placeholderChild || !badgeChild)
        return;
    banner = bannerChild->get_gameObject();
    leftWing = leftChild->get_gameObject();
    rightWing = rightChild->get_gameObject();
    placeholder = placeholderChild->get_gameObject();
    badge = badgeChild->get_gameObject();
    leftWingImage = TransformUtil::FindRequiredComponent<KolviEngine::UI::Image>(leftChild.Get(), Names::kRoomEntryWingImage, kLogTag);
    rightWingImage = TransformUtil::FindRequiredComponent<KolviEngine::UI::Image>(rightChild.Get(), Names::kRoomEntryWingImage, kLogTag);
    RoomEntryParts::CollectImages(bannerChild.Get(), *bannerImages);
    RoomEntryParts::CollectImages(placeholderChild.Get(), *placeholderImages);
    RoomEntryParts::BindBadge(*this, badgeChild.Get());
}

// Copies the sprites the base's LoadArt stored, in the order banner, left, right, placeholder. On
// the call Show makes before loading, slots that are still empty set no sprite; PlayIntro's later
// call fills them.
void PresetRoomEntryView::ApplyArt()
{
    RoomEntryParts::SetSprite(*bannerImages, art[0].Get());
    SetImageSprite(leftWingImage.Get(), art[1].Get());
    SetImageSprite(rightWingImage.Get(), art[2].Get());
    RoomEntryParts::SetSprite(*placeholderImages, art[3].Get());
}

void PresetRoomEntryView::PlayIntroLast()
{
    RoomEntryParts::RaiseBadge(badge.Get(), kMoveSeconds);
}

// The target is absolute: the banner ends at local y 0, rising 600 units from its reset position,
// and a repeated call doesn't carry it past that.
void PresetRoomEntryView::PlayIntroFirst()
{
    if (banner)
        Tweening::DOLocalMoveY(banner->get_transform().Get(), 0, kMoveSeconds)->SetEase(Tweening::Ease::InOutCubic);
}

// The wings meet at local x 0, coming from 500 on the right and -500 on the left. Only x is moved,
// so the left wing keeps the depth of 1 its start position gives it.
void PresetRoomEntryView::PlayIntroSlide()
{
    if (leftWing)
        Tweening::DOLocalMoveX(leftWing->get_transform().Get(), 0, kSlideSeconds);
    if (rightWing)
        Tweening::DOLocalMoveX(rightWing->get_transform().Get(), 0, kSlideSeconds);
}

// Puts the pieces back by plain assignment, whatever their size. It is reached through
// RestartIntro; this class has no Start that would call it.
void PresetRoomEntryView::ResetIntro()
{
    if (badge)
        badge->get_transform()->set_localPosition(kBadgeStart);
    if (banner)
        banner->get_transform()->set_localPosition(kBannerStart);
    if (rightWing)
        rightWing->get_transform()->set_localPosition(kRightWingStart);
    if (leftWing)
        leftWing->get_transform()->set_localPosition(kLeftWingStart);
}

void PresetRoomEntryView::HideArt()
{
    RoomEntryParts::SetArtShown(banner.Get(), leftWing.Get(), rightWing.Get(), placeholder.Get(), false);
}

void PresetRoomEntryView::ShowArt()
{
    RoomEntryParts::SetArtShown(banner.Get(), leftWing.Get(), rightWing.Get(), placeholder.Get(), true);
}
} // namespace GameHall::UI
