/*
 * Fills a column of labels with the player's stakes, matching label to area purely by position
 * after sorting. Start gathers and blanks the labels, and Show reads the bet book anew each time,
 * so stakes changed while the list is open appear at the next Show. The opener found at wake
 * decides whether closing goes through the tween or simply deactivates the object.
 */
#include "Game/Games/AnimalWheel/BetListPanel.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Games/AnimalWheel/BetBook.h"
#include "Game/Games/AnimalWheel/WheelResourcesView.h"

namespace AnimalWheel::Scene
{
KV_REFLECT(BetListPanel, "Kolvi.Game.AnimalWheel", "BetListPanel", GameCore::kGameAssembly)
{
    KV_F(labels);
    KV_F(opener);
    KV_M(Awake);
    KV_M(Start);
    KV_M(OnDestroy);
    KV_M(Close);
}

void BetListPanel::Awake()
{
    s_Current = this;
    opener = GetComponent<ToggleTweenItem>();
    WheelResources::SetChildClickAction<&BetListPanel::Close>(this, get_transform().Get(), kClosePath, "BetListPanel");
}

void BetListPanel::OnDestroy()
{
    // A panel that woke later may already have taken the place; it must not be cleared by the
    // older one.
    if (s_Current == this)
        s_Current = nullptr;
}

void BetListPanel::Collect()
{
    const sr::Ref<sr::List<sr::Ref<KolviEngine::UI::Text>>> found = sr::New<sr::List<sr::Ref<KolviEngine::UI::Text>>>();
    // The `true` includes inactive children, so labels hidden at start are gathered too.
    get_gameObject()->GetComponentsInChildren<KolviEngine::UI::Text>(true, found.Get());
    std::vector<std::u16string> names;
    std::vector<int32_t> order;
    for (int32_t i = 0; i < found->Count(); ++i)
    {
        names.emplace_back((*found)[i]->get_gameObject()->get_name()->View());
        order.push_back(i);
    }
    // Ordinal order of the names, stable for equal ones.
    std::stable_sort(order.begin(), order.end(), [&names](int32_t a, int32_t b) { return names[size_t(a)] < names[size_t(b)]; });
    // Emptied first so that gathering again does not list a label twice.
    labels->Clear();
    for (const int32_t i : order)
        labels->Add((*found)[i]);
}

void BetListPanel::Clear()
{
    const sr::Ref<sr::String> empty = sr::String::New(u"");
    for (int32_t i = 0; i < labels->Count(); ++i)
        (*labels)[i]->set_text(empty.Get());
}

void BetListPanel::Prepare()
{
    Collect();
    Clear();
}

void BetListPanel::Show()
{
    get_gameObject()->SetActive(true);
    if (opener)
        opener->Open();
    // With fewer labels than areas the last areas go unshown; labels beyond the areas keep their
    // text.
    const int32_t areas = std::min<int32_t>(labels->Count(), int32_t(kAreaCount));
    for (int32_t i = 0; i < areas; ++i)
        (*labels)[i]->set_text(sr::Autorelease(sr::String::FromUtf8(std::to_string(BetBook::Instance().GetBet(i)))));
}

void BetListPanel::Close()
{
    if (opener)
        return opener->Close();
    get_gameObject()->SetActive(false);
}
} // namespace AnimalWheel::Scene
