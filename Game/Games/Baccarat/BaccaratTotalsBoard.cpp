/*
 * Fills a board of two amounts per bet area and hides whatever has nothing to show. Awake looks up
 * the texts and markers by path into lists indexed by area, and both rows then go through the same
 * helpers, which pair list entry and value by index. Markers are switched on by a coroutine and
 * off by Clear.
 */
#include "Game/Games/Baccarat/BaccaratTotalsBoard.h"

#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Games/Baccarat/BaccaratViewUtil.h"

namespace Baccarat
{
namespace
{
constexpr const char* kBoardOwner = "BaccaratTotalsBoard";

// Each text sits in its frame, "<group><suffix>Frame", inside the group.
std::string TextPath(const std::string& group, const char* suffix)
{
    // Group "Totals3" with suffix "A" gives "Totals3/Totals3AFrame/Totals3A".
    const std::string text = group + suffix;
    return group + "/" + text + BaccaratTotalsBoard::kFrameSuffix + "/" + text;
}

// The frame is the text's parent object.
void ShowAmount(KolviEngine::UI::Text* text, int64_t value)
{
    if (!text)
        return;
    // Zero and negative amounts empty the text and hide its frame; 1 is the first amount shown.
    const bool shown = value >= 1;
    text->set_text(sr::Autorelease(sr::String::FromUtf8(shown ? std::to_string(value) : std::string())));
    if (const sr::Ref<KolviEngine::Transform> frame = text->get_transform()->get_parent())
        SetActiveIfDifferent(frame->get_gameObject().Get(), shown);
}

void ShowRow(sr::List<sr::Ref<KolviEngine::UI::Text>>& texts, const BaccaratTotalsBoard::Amounts& values)
{
    // Bounded by both sizes, so a call before Awake, with empty lists, shows nothing.
    for (int32_t area = 0; area < texts.Count() && area < int32_t(values.size()); ++area)
        ShowAmount(texts[area].Get(), values[area]);
}
} // namespace

KV_REFLECT(BaccaratTotalsBoard, "Kolvi.Game.Baccarat", "BaccaratTotalsBoard", GameCore::kGameAssembly)
{
    KV_F(RowATexts);
    KV_F(RowBTexts);
    KV_F(AreaMarkers);
    KV_M(Awake);
    KV_M(OnDestroy);
}

void BaccaratTotalsBoard::Awake()
{
    KolviEngine::Transform* board = get_transform().Get();
    for (size_t area = 0; area < kAreaCount; ++area)
    {
        const std::string group = kGroupPrefix + std::to_string(area);
        RowATexts->Add(FindChildComponentLogged<KolviEngine::UI::Text>(board, TextPath(group, kRowASuffix), kBoardOwner));
        RowBTexts->Add(FindChildComponentLogged<KolviEngine::UI::Text>(board, TextPath(group, kRowBSuffix), kBoardOwner));
        AreaMarkers->Add(FindChildObjectLogged(board, group + "/" + group + kMarkerSuffix, kBoardOwner));
    }
    // Set last, so Current never hands out a board with half-filled lists.
    s_Current = this;
}

void BaccaratTotalsBoard::OnDestroy()
{
    // A board that has since taken over as current stays registered when an older one is
    // destroyed.
    if (s_Current == this)
        s_Current = nullptr;
}

void BaccaratTotalsBoard::ShowRowA(const Amounts& values) { ShowRow(*RowATexts, values); }

void BaccaratTotalsBoard::ShowRowB(const Amounts& values) { ShowRow(*RowBTexts, values); }

void BaccaratTotalsBoard::Clear()
{
    // Value-initialised to zeros, which ShowAmount treats as nothing to show.
    const Amounts none{};
    ShowRowA(none);
    ShowRowB(none);
    for (const sr::Ref<KolviEngine::GameObject>& marker : *AreaMarkers)
        SetActiveIfDifferent(marker.Get(), false);
}

void BaccaratTotalsBoard::RevealMarkers() { StartCoroutine(RevealAfterWait()); }

sr::Enumerator BaccaratTotalsBoard::RevealAfterWait()
{
    // Each RevealMarkers call starts its own wait of 3 s.
    co_yield sr::New<KolviEngine::WaitForSeconds>(kRevealSeconds);
    for (const sr::Ref<KolviEngine::GameObject>& marker : *AreaMarkers)
        SetActiveIfDifferent(marker.Get(), true);
}
} // namespace Baccarat
