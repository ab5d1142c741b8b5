/*
 * Draws the player's side of the table from the shared Bet15State and keeps no copy of its values,
 * so the state has to change before a refresh or rebuild is asked for. Awake installs the panel as
 * the instance and finds only the row template and the role image; the other references have to be
 * assigned. RefreshPlayer rewrites the name, coins and counts, while RebuildRows clears the rows
 * and adds one for each staked area. Absent labels and buttons are passed over silently; an absent
 * child or role image is logged.
 */
#include "Game/Games/Bet15/Bet15PlayerPanelView.h"

#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Resources/ResourceLoader.h"
#include "Game/Games/Bet15/Bet15RoundLogic.h"
#include "Game/Games/Bet15/Bet15State.h"

namespace Bet15::Scene
{
namespace
{
constexpr const char* kPlayerPanelTag = "Bet15PlayerPanel";

// Returns an empty reference after logging the path and the parent's name, so callers have to test
// the result.
sr::Ref<KolviEngine::Transform> PanelChild(KolviEngine::Transform& parent, const char* path)
{
    const sr::Ref<KolviEngine::Transform> child = parent.Find(sr::Autorelease(sr::String::FromUtf8(path)));
    if (!child)
        GameCore::Log(std::string("no ") + path + " under " + GameCore::Utf8(parent.get_name().Get()), kPlayerPanelTag);
    return child;
}

void WriteText(KolviEngine::UI::Text* label, std::u16string_view text)
{
    if (label)
        label->set_text(sr::Autorelease(sr::String::New(text)));
}

void WriteNumber(KolviEngine::UI::Text* label, int64_t value) { WriteText(label, sr::Utf8ToUtf16(std::to_string(value))); }

void WriteChildText(KolviEngine::Transform& row, const char* path, std::u16string_view text)
{
    if (const sr::Ref<KolviEngine::Transform> child = PanelChild(row, path))
        WriteText(child->GetComponent<KolviEngine::UI::Text>().Get(), text);
}

// Takes any component because applyButton is held as a plain Component and leaveButton as a
// Button; the whole object is switched, not just the component.
void ShowObjectOf(KolviEngine::Component* component, bool shown)
{
    if (component)
        component->get_gameObject()->SetActive(shown);
}
} // namespace

KV_REFLECT(Bet15PlayerPanel, "Kolvi.Game.Bet15", "Bet15PlayerPanel", GameCore::kGameAssembly)
{
    KV_F(applyButton);
    KV_F(leaveButton);
    KV_F(roleImage);
    KV_F(scoreText);
    KV_F(nameText);
    KV_F(areaCountText);
    KV_F(betSumText);
    KV_F(rowTemplate);
    KV_F(rowParent);
    KV_M(Awake);
    KV_M(OnDestroy);
    KV_M(ShowBankerIcon);
    KV_M(ShowPlayerIcon);
    KV_M(ShowCancelState);
    KV_M(ShowApplyState);
    KV_M(SetLeaveInteractable);
    KV_M(RefreshPlayer);
    KV_M(RefreshCounts);
    KV_M(ClearRows);
    KV_M(RebuildRows);
    KV_M(AddRow);
}

void Bet15PlayerPanel::Awake()
{
    set_Instance(this);
    KolviEngine::Transform& own = *get_transform();
    // The field is written only when the child is found, so a template assigned earlier survives a
    // missing "RowTemplate".
    if (const sr::Ref<KolviEngine::Transform> row = PanelChild(own, kRowTemplatePath))
        rowTemplate = row->get_gameObject();
    if (const sr::Ref<KolviEngine::Transform> role = PanelChild(own, kRolePath))
        roleImage = role->GetComponent<KolviEngine::UI::Image>();
}

void Bet15PlayerPanel::OnDestroy()
{
    // If another panel has installed itself since, the instance is no longer this one and must not
    // be cleared.
    if (get_Instance() == this)
        set_Instance(nullptr);
}

void Bet15PlayerPanel::ShowBankerIcon() { ShowRole(kBankerSprite, kBankerCaption); }

void Bet15PlayerPanel::ShowPlayerIcon() { ShowRole(kPlayerSprite, kPlayerCaption); }

// The caption is looked up beneath the role image, so without the image neither the sprite nor the
// caption changes.
void Bet15PlayerPanel::ShowRole(const char* sprite, const char16_t* caption)
{
    if (!roleImage)
    {
        GameCore::Log("no role image, the role is not shown", kPlayerPanelTag);
        return;
    }
    roleImage->set_sprite(GameCore::ResourceLoader::get_Instance().LoadSprite(sprite, 0).Get());
    WriteChildText(*roleImage->get_transform(), kRoleCaptionPath, caption);
}

void Bet15PlayerPanel::ShowCancelState()
{
    ShowObjectOf(leaveButton.Get(), true);
    ShowObjectOf(applyButton.Get(), false);
}

void Bet15PlayerPanel::ShowApplyState()
{
    ShowObjectOf(leaveButton.Get(), false);
    ShowObjectOf(applyButton.Get(), true);
    ShowPlayerIcon();
}

void Bet15PlayerPanel::SetLeaveInteractable(bool interactable)
{
    if (leaveButton)
        leaveButton->set_interactable(interactable);
}

void Bet15PlayerPanel::RefreshPlayer()
{
    const Bet15State& state = Bet15State::get_Instance();
    WriteText(nameText.Get(), state.myName);
    WriteNumber(scoreText.Get(), state.myScore);
    RefreshCounts();
}

void Bet15PlayerPanel::RefreshCounts()
{
    WriteNumber(areaCountText.Get(), Bet15RoundLogic::CountMyAreas());
    WriteNumber(betSumText.Get(), Bet15RoundLogic::SumMyBets());
}

void Bet15PlayerPanel::ClearRows()
{
    // Both labels are reset before the parent is checked, so they read "0" even when there is no
    // row parent.
    WriteText(areaCountText.Get(), kNoRowsText);
    WriteText(betSumText.Get(), kNoRowsText);
    if (!rowParent)
        return;
    // Destruction takes effect at the end of the frame, so the walk by index sees every row.
    for (int32_t i = 0; i < rowParent->get_childCount(); ++i)
        KolviEngine::Object::Destroy(rowParent->GetChild(i)->get_gameObject().Get());
}

void Bet15PlayerPanel::RebuildRows()
{
    // ClearRows writes zeros into the count and sum, so RefreshCounts has to follow it. The old
    // rows are still children until the frame ends, and the new ones join them.
    ClearRows();
    RefreshCounts();
    const Bet15State& state = Bet15State::get_Instance();
    for (size_t area = 0; area < state.myBets.size(); ++area)
        if (state.myBets[area] > 0)
            AddRow(int32_t(area));
}

void Bet15PlayerPanel::AddRow(int32_t area)
{
    // Valid areas run from 0 to kAreaCount - 1. The index goes straight into the state's arrays
    // below, so anything else must stop here.
    if (!rowTemplate || !rowParent || area < 0 || size_t(area) >= kAreaCount)
    {
        GameCore::Log("no row for area " + std::to_string(area), kPlayerPanelTag);
        return;
    }
    const sr::Ref<KolviEngine::GameObject> row = KolviEngine::Object::Instantiate<KolviEngine::GameObject>(rowTemplate.Get());
    // The template may be inactive, and a copy of it would then be inactive too.
    row->SetActive(true);
    const sr::Ref<KolviEngine::Transform> transform = row->get_transform();
    transform->set_localScale(KolviEngine::Vector3{1, 1, 1});
    transform->SetParent(rowParent.Get(), true);
    // The row is named by the plain area index, so area 14 becomes "14".
    row->set_name(sr::Autorelease(sr::String::FromUtf8(std::to_string(area))));
    const Bet15State& state = Bet15State::get_Instance();
    WriteChildText(*transform, kRowNamePath, state.areaNames[size_t(area)]);
    WriteChildText(*transform, kRowNumberPath, sr::Utf8ToUtf16(std::to_string(state.areaNumbers[size_t(area)])));
    WriteChildText(*transform, kRowStakePath, sr::Utf8ToUtf16(std::to_string(state.myBets[size_t(area)])));
}
} // namespace Bet15::Scene
