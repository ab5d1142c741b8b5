/*
 * Fills a row of history cells from the round history and slides them into place. `Awake` collects
 * and binds the cells, `Show` writes entries into them from the last cell backwards, and `SlideIn`
 * moves those that `Show` put in the `shown` list. That order matters: before `Awake` there are no
 * cells to fill, and before `Show` there is nothing to slide. A cell unpacks its entry's four
 * bytes and picks one of three layouts by the kind.
 */
#include "Game/Games/AnimalWheel/HistoryBoardView.h"

#include <algorithm>

#include "Game/Core/Common/EnumDisplayTexts.h"
#include "Game/Core/Common/EnumNames.h"
#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Games/AnimalWheel/WheelResourcesView.h"

namespace AnimalWheel::Scene
{
namespace
{
constexpr const char* kHistoryTag = "HistoryBoard";

} // namespace

KV_REFLECT(HistoryCell, "Kolvi.Game.AnimalWheel", "HistoryCell", GameCore::kGameAssembly)
{
    KV_F(sprites);
    KV_F(icon);
    KV_F(picture);
    KV_F(badge);
    KV_F(digits);
    KV_F(entryResult);
    KV_F(entryKind);
    KV_F(entryValue);
    KV_F(entryIndex);
    KV_F(mover);
    KV_M(Awake);
}

KV_REFLECT(HistoryBoard, "Kolvi.Game.AnimalWheel", "HistoryBoard", GameCore::kGameAssembly)
{
    KV_F(cells);
    KV_F(shown);
    KV_M(Awake);
    KV_M(OnDestroy);
}

// --- HistoryCell ---------------------------------------------------------------------------

void HistoryCell::Bind()
{
    const sr::Ref<KolviEngine::Transform> own = get_transform();
    icon = WheelResources::ChildImage(own.Get(), kIconPath, kHistoryTag);
    picture = WheelResources::ChildImage(own.Get(), kPicturePath, kHistoryTag);
    badge = WheelResources::ChildImage(own.Get(), kBadgePath, kHistoryTag);
    digits->Clear();
    // The order of the paths fixes the meaning of the index: digit 0 is the single or tens digit,
    // digit 1 the units. Each result is added as it comes, so a missing image does not shift the
    // other one.
    for (const char* path : kDigitPaths)
        digits->Add(WheelResources::ChildImage(own.Get(), path, kHistoryTag));
    mover = own;
}

// The result's enum name doubles as the name of the icon's sprite, so renaming an enum value also
// changes which sprite is looked up.
std::string HistoryCell::ResultName(int32_t result) { return GameCore::EnumName(GameCore::AnimalResult(uint8_t(result))); }

// The bytes are, in order, the result, the value, the kind and the index into `sprites`. The index
// is checked before anything is written, so a refused entry leaves the cell's fields and images
// alone, and false tells `Show` to hide the cell.
bool HistoryCell::SetData(const WheelHistoryItem& entry)
{
    const std::array<uint8_t, 4>& bytes = entry.Bytes();
    if (bytes[3] >= sprites->Count())
    {
        GameCore::Log("History picture " + std::to_string(bytes[3]) + " outside the cell's " +
                          std::to_string(sprites->Count()) + ": the cell stays hidden",
                      kHistoryTag);
        return false;
    }
    entryResult = bytes[0];
    entryValue = bytes[1];
    entryIndex = bytes[3];
    entryKind = bytes[2];
    WheelResources::ShowSprite(icon.Get(), ResultName(entryResult));
    if (entryKind == kSpecialA)
        ShowSpecialA();
    else if (entryKind == kSpecialB)
        ShowSpecialB();
    else
        ShowPlain();
    return true;
}

void HistoryCell::SetShown(KolviEngine::UI::Image* image, bool shown)
{
    if (image)
        image->get_gameObject()->SetActive(shown);
}

void HistoryCell::HideDigit(int32_t which)
{
    if (which < digits->Count())
        SetShown((*digits)[which].Get(), false);
}

// The sprite's name is the number itself, such as "7". The image is drawn at `kDigitScale`, which
// is why `ShowSpecialB` multiplies the widths it measures by the same factor.
void HistoryCell::PlaceDigit(int32_t which, int32_t number, const KolviEngine::Vector3& at)
{
    KolviEngine::UI::Image* digit = which < digits->Count() ? (*digits)[which].Get() : nullptr;
    if (!digit)
        return;
    SetShown(digit, true);
    WheelResources::ShowSprite(digit, std::to_string(number));
    digit->get_transform()->set_localPosition(at);
    digit->get_transform()->set_localScale(KolviEngine::Vector3(kDigitScale, kDigitScale, 1.0f));
}

void HistoryCell::ShowPlain()
{
    if (picture)
        picture->set_sprite((*sprites)[entryIndex].Get());
    SetShown(badge.Get(), false);
    HideDigit(0);
    HideDigit(1);
}

void HistoryCell::ShowSpecialA()
{
    if (picture)
        picture->set_sprite((*sprites)[entryIndex].Get());
    HideDigit(1);
    PlaceDigit(0, entryValue, KolviEngine::Vector3(22.0f, 11.0f, 0.0f));
    SetShown(badge.Get(), true);
}

void HistoryCell::ShowSpecialB()
{
    // The digits are placed relative to the badge, so without one there is no position to work
    // from.
    if (!badge)
        return;
    SetShown(badge.Get(), true);
    WheelResources::ShowSprite(badge.Get(), kBadgeSprite);
    // Measured after the badge has its sprite, since the preferred width follows the sprite shown.
    const KolviEngine::Vector3 afterBadge =
        badge->get_transform()->get_localPosition() + KolviEngine::Vector3(kDigitScale * badge->get_preferredWidth(), 0.0f, 0.0f);
    if (entryValue < 10)
    {
        PlaceDigit(0, entryValue, afterBadge);
        HideDigit(1);
        return;
    }
    // A value of 37 puts 3 right after the badge and 7 one scaled digit width further on. The tens
    // digit goes first because the units' place depends on the width of its new sprite. Without a
    // tens image that width counts as 0.
    PlaceDigit(0, entryValue / 10, afterBadge);
    KolviEngine::UI::Image* tens = digits->Count() > 0 ? (*digits)[0].Get() : nullptr;
    const float tensWidth = tens ? tens->get_preferredWidth() : 0.0f;
    PlaceDigit(1, entryValue % 10, afterBadge + KolviEngine::Vector3(kDigitScale * tensWidth, 0.0f, 0.0f));
}

// Only x moves: y and z are taken once at the call and written back at each step, so a change to
// them during the tween is overwritten. The lambdas hold their own reference to the transform. The
// tween is returned with its delay already set.
sr::Ref<Tweening::FloatTweener> HistoryCell::MoveTo(float x, float duration, float delay)
{
    const sr::Ref<KolviEngine::Transform> target = mover ? mover : get_transform();
    const KolviEngine::Vector3 at = target->get_localPosition();
    const float y = at.y;
    const float z = at.z;
    const sr::Ref<Tweening::FloatTweener> tween = Tweening::DOTo(
        target.Get(), [target] { return target->get_localPosition().x; },
        [target, y, z](float v) { target->set_localPosition(KolviEngine::Vector3(v, y, z)); }, x, duration);
    tween->SetDelay(delay);
    return tween;
}

// --- HistoryBoard --------------------------------------------------------------------------

void HistoryBoard::Awake()
{
    Install(this);
    cells->Clear();
    const sr::Ref<KolviEngine::Transform> container = get_transform()->Find(sr::Autorelease(sr::String::FromUtf8(kCellsPath)));
    if (!container)
    {
        GameCore::Log(std::string("The history board has no ") + kCellsPath, kHistoryTag);
        return;
    }
    // Inactive cells are included, because `Show` switches cells off and a scene may start with
    // them hidden. The cells are bound here, so their images are known before the first `SetData`.
    container->GetComponentsInChildren<HistoryCell>(true, cells.Get());
    for (const sr::Ref<HistoryCell>& cell : *cells)
        cell->Bind();
}

void HistoryBoard::OnDestroy()
{
    // A board that has been replaced must not clear the instance, which by then belongs to the
    // newer one.
    if (Instance() == this)
        Install(nullptr);
}

// Fills from the right: with 10 cells, 3 entries go to cells 9, 8 and 7, the last entry in cell 9,
// and cells 6 to 0 are hidden. With 12 entries, the first two are dropped and entries 11 to 2 fill
// cells 9 to 0. A negative count hides every cell.
void HistoryBoard::Show(const WheelHistory& history, int32_t count)
{
    shown->Clear();
    const int32_t most = std::min<int32_t>(cells->Count(), int32_t(history.size()));
    if (count > most || count < 0)
    {
        GameCore::Log("History of " + std::to_string(count) + " entries for " + std::to_string(cells->Count()) +
                          " cells: the last " + std::to_string(std::clamp(count, 0, most)) + " show",
                      kHistoryTag);
    }
    const int32_t first = count > most ? count - most : 0;
    const int32_t last = std::min(count, first + most);
    int32_t n = cells->Count() - 1;
    for (int32_t i = last - 1; i >= first && i < int32_t(history.size()); --i, --n)
    {
        HistoryCell* cell = (*cells)[n].Get();
        const std::optional<WheelHistoryItem>& entry = history[size_t(i)];
        // An empty or refused entry still uses up its cell, which is hidden, but stays out of
        // `shown`, so `SlideIn` leaves no gap for it.
        const bool filled = entry && cell->SetData(*entry);
        cell->get_gameObject()->SetActive(filled);
        if (filled)
            shown->Add(sr::Ref<HistoryCell>(cell));
    }
    for (; n >= 0; --n)
        (*cells)[n]->get_gameObject()->SetActive(false);
}

void HistoryBoard::SlideIn()
{
    // `shown` begins with the latest entry, so that one goes to `kFirstX` and each older one a
    // further `kCellSpacing` along. Each also starts `kSlideStagger` later than the one before it.
    for (int32_t i = 0; i < shown->Count(); ++i)
    {
        HistoryCell* cell = (*shown)[i].Get();
        const float x = kCellSpacing * float(i) + kFirstX;
        const sr::Ref<KolviEngine::Transform> at = cell->get_transform();
        // A cell left of its goal is first put at `kEntryX`; one already at or beyond it slides
        // from where it stands. This must come before `MoveTo`, which keeps the y and z it finds
        // at the call.
        if (at->get_localPosition().x < x)
            at->set_localPosition(KolviEngine::Vector3(kEntryX, 0.0f, 0.0f));
        cell->MoveTo(x, kSlideSeconds, kSlideStagger * float(i));
    }
}
} // namespace AnimalWheel::Scene
