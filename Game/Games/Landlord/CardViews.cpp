/*
 * Connects hand cards with their views and turns pointer events into changes of the selection.
 * `Bind` gives a view its record and its face from the current sprite table. The pointer handlers
 * of the views share one pressed card in `CardLogic`, which decides whether an entered card
 * toggles. A toggle changes the view first, then the shared `SelectedCards` slots, and the touch
 * path posts its notice last. Two free functions clone a card template and clear away the objects
 * beside it.
 */
#include "Game/Games/Landlord/CardViews.h"

#include <algorithm>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Games/Landlord/CardLogic.h"
#include "Game/Games/Landlord/NotifyCenter.h"

namespace Landlord
{
KV_REFLECT(CardData, "Kolvi.Game.Landlord", "CardData", GameCore::kGameAssembly) {}
KV_REFLECT(CardSpriteTable, "Kolvi.Game.Landlord", "CardSpriteTable", GameCore::kGameAssembly)
{
    KV_F(LargeFaces);
    KV_F(SmallFaces);
    KV_F(AnswerSprites);
    KV_F(CallResultSprites);
    KV_M(Awake);
    KV_M(OnDestroy);
}
KV_REFLECT(CardView, "Kolvi.Game.Landlord", "CardView", GameCore::kGameAssembly)
{
    KV_F(FaceImage);
    KV_F(RaiseDistance);
    KV_F(Data);
    KV_F(m_Transform).Private();
    KV_M(OnPointerDown);
    KV_M(OnPointerEnter);
    KV_M(OnPointerUp);
    b.Implements<KolviEngine::UI::IPointerDownHandler>();
    b.Implements<KolviEngine::UI::IPointerEnterHandler>();
    b.Implements<KolviEngine::UI::IPointerUpHandler>();
}

void CardSpriteTable::OnDestroy()
{
    // A newer table may have woken before this one is destroyed; `s_Current` then names the newer
    // one and must stay.
    if (s_Current == this)
        s_Current = nullptr;
}

KolviEngine::Sprite* CardSpriteTable::Face(SpriteList* list, int32_t card)
{
    // The card byte is itself the index, so -1 or a value at or past the count gives null instead
    // of a read outside the list.
    if (!list || card < 0 || card >= list->Count())
        return nullptr;
    return (*list)[card].Get();
}

void CardView::Bind(CardData* data)
{
    Data = data;
    m_Transform = get_transform();
    // An image that is already set is kept. Otherwise the `Face` child supplies it, and the card's
    // own object does so only when there is no such child.
    if (!FaceImage)
    {
        const sr::Ref<KolviEngine::Transform> face = m_Transform->Find(sr::Autorelease(sr::String::FromUtf8(kFaceChild)));
        FaceImage = face ? face->GetComponent<KolviEngine::UI::Image>() : get_gameObject()->GetComponent<KolviEngine::UI::Image>();
    }
    CardSpriteTable* sprites = CardSpriteTable::Current();
    if (FaceImage && sprites && data)
        FaceImage->set_sprite(CardSpriteTable::Face(sprites->LargeFaces.Get(), data->Card));
}

void CardView::SetSelected(bool selected)
{
    // The move is relative, so it runs only on a real change: from y 0 with the default distance,
    // selecting twice gives 30, not 60, and deselecting returns to 0. `RaiseDistance` must not
    // change while the card is raised, or lowering misses the old height.
    if (selected != m_Selected)
    {
        const sr::Ref<KolviEngine::Transform> transform = m_Transform ? m_Transform : get_transform();
        KolviEngine::Vector3 position = transform->get_localPosition();
        position.y += selected ? RaiseDistance : -RaiseDistance;
        transform->set_localPosition(position);
    }
    m_Selected = selected;
    if (Data)
        Data->Selected = selected;
    if (FaceImage)
    {
        const float shade = selected ? kSelectedShade : 1.0f;
        FaceImage->set_color(KolviEngine::Color{shade, shade, shade, FaceImage->get_color().a});
    }
}

void CardView::AddToSelection(uint8_t card)
{
    CardArray& slots = CardLogic::get_Instance().SelectedCards;
    const auto free = std::find(slots.begin(), slots.end(), CardLogic::kFreeSlot);
    if (free == slots.end())
    {
        GameCore::LogWithStack("No free selection slot", "Landlord cards");
        return;
    }
    *free = card;
}

void CardView::RemoveFromSelection(uint8_t card)
{
    CardArray& slots = CardLogic::get_Instance().SelectedCards;
    // Removing 9 from 5, 9, 12, 255 leaves 5, 255, 12, 255, which the sort turns into 5, 12, 255,
    // 255. The held cards therefore end up in ascending order as well.
    const auto held = std::find(slots.begin(), slots.end(), card);
    if (held != slots.end())
        *held = CardLogic::kFreeSlot;
    // Free slots (255) last.
    std::sort(slots.begin(), slots.end());
}

void CardView::Toggle()
{
    const uint8_t card = Data ? uint8_t(Data->Card) : 0;
    // This flips `m_Selected`, so the test below already reads the new state.
    SetSelected(!m_Selected);
    if (m_Selected)
        AddToSelection(card);
    else
        RemoveFromSelection(card);
}
} // namespace Landlord

namespace Landlord
{
void CardView::ToggleByTouch()
{
    Toggle();
    // Posted after the slots have changed, so listeners read the new selection. `Toggle` called
    // directly posts nothing.
    NotifyCenter::Post(kSelectionChanged);
}

bool CardView::IsSliding()
{
    return CardLogic::get_Instance().PressedCard != -1;
}

void CardView::OnPointerDown(KolviEngine::UI::PointerEventData*)
{
    // A view without data stores -1 here, which is the same as no press.
    CardLogic::get_Instance().PressedCard = Card();
}

void CardView::OnPointerEnter(KolviEngine::UI::PointerEventData*)
{
    const int32_t pressed = CardLogic::get_Instance().PressedCard;
    if (pressed != -1 && pressed != Card())
        ToggleByTouch();
}

void CardView::OnPointerUp(KolviEngine::UI::PointerEventData*)
{
    CardLogic& logic = CardLogic::get_Instance();
    // The test against -1 keeps a view without data, whose `Card()` is also -1, from taking an
    // idle state for its own press.
    const bool own = logic.PressedCard != -1 && logic.PressedCard == Card();
    // Cleared before the toggle, so `IsSliding` is already false for the listeners of the notice.
    logic.PressedCard = -1;
    if (own)
        ToggleByTouch();
}

sr::Ref<KolviEngine::GameObject> CloneCardTemplate(KolviEngine::Transform* from, const char* name)
{
    if (!from)
        return nullptr;
    const sr::Ref<KolviEngine::GameObject> clone = KolviEngine::Object::Instantiate<KolviEngine::GameObject>(from->get_gameObject().Get());
    clone->set_name(sr::Autorelease(sr::String::FromUtf8(name)));
    clone->get_transform()->SetParent(from->get_parent().Get(), false);
    clone->get_transform()->set_localScale({1, 1, 1});
    clone->SetActive(true);
    return clone;
}

void DropTemplateSiblings(KolviEngine::Transform* from, bool destroy)
{
    if (!from || !from->get_parent())
        return;
    const sr::Ref<KolviEngine::Transform> parent = from->get_parent();
    // The siblings are gathered first, because destroying them during the walk would shift the
    // child indices and skip some.
    sr::Vector<sr::Ref<KolviEngine::GameObject>> siblings;
    for (int32_t i = 0; i < parent->get_childCount(); ++i)
    {
        const sr::Ref<KolviEngine::Transform> child = parent->GetChild(i);
        if (child.Get() != from)
            siblings.push_back(child->get_gameObject());
    }
    for (const sr::Ref<KolviEngine::GameObject>& sibling : siblings)
    {
        if (destroy)
            KolviEngine::Object::DestroyImmediate(sibling.Get());
        else
            sibling->SetActive(false);
    }
}
} // namespace Landlord
