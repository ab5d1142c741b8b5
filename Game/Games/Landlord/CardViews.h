#pragma once
// The card views of the landlord table: the record bound to a hand card, the behaviour on each
// hand card's clone (raised and tinted while selected) and the table's store of card faces.
#include <cstdint>

#include "Game/Games/Landlord/LandlordRecords.h"
#include "Host/ScriptRuntime/ClassLib/List.h"
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Events/EventInterfaces.h"
#include "UI/Graphics/Image.h"

namespace Landlord
{
// A shown clone of a card template under the template's parent, at scale one; null without a
// template.
sr::Ref<KolviEngine::GameObject> CloneCardTemplate(KolviEngine::Transform* from, const char* name);
// Every sibling of the template but the template, destroyed or hidden.
void DropTemplateSiblings(KolviEngine::Transform* from, bool destroy);

class CardData final : public sr::Object
{
    KV_CLASS(CardData, sr::Object)
public:
    int32_t Card = 0;
    bool Selected = false;
};

// Large faces for hand cards, small faces for open and played cards, both by card byte; the
// show-hand answers by answer (0 no, 1 yes), the call answers by answer. The last one to wake is the instance.
class CardSpriteTable final : public KolviEngine::UserBehaviour
{
    KV_CLASS(CardSpriteTable, KolviEngine::UserBehaviour)
public:
    using SpriteList = sr::List<sr::Ref<KolviEngine::Sprite>>;
    sr::Ref<SpriteList> LargeFaces = sr::New<SpriteList>();
    sr::Ref<SpriteList> SmallFaces = sr::New<SpriteList>();
    sr::Ref<SpriteList> AnswerSprites = sr::New<SpriteList>();
    // The call answers' images by answer (0 to 3).
    sr::Ref<SpriteList> CallResultSprites = sr::New<SpriteList>();

    static CardSpriteTable* Current() { return s_Current; }
    void Awake() { s_Current = this; }
    void OnDestroy();
    // The face of the card in the list, null beyond it.
    static KolviEngine::Sprite* Face(SpriteList* list, int32_t card);
    static int32_t Count(SpriteList* list) { return list ? list->Count() : 0; }

private:
    static inline CardSpriteTable* s_Current = nullptr;
};

// A press marks the card it began on; while the finger stays down every other card it slides onto
// toggles, and the release (which the event system sends to the pressed card) toggles the pressed
// card. So a tap toggles on release, and sliding back onto the pressed card does nothing. Each
// toggle posts `SelectionChanged`.
class CardView final : public KolviEngine::UserBehaviour,
                       public KolviEngine::UI::IPointerDownHandler,
                       public KolviEngine::UI::IPointerEnterHandler,
                       public KolviEngine::UI::IPointerUpHandler
{
    KV_CLASS(CardView, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kSelectionChanged = "SelectionChanged";
    static constexpr float kSelectedShade = 0.56f;
    static constexpr const char* kFaceChild = "Face";

    sr::Ref<KolviEngine::UI::Image> FaceImage;
    // How far a selected card rises (the scene may set another).
    float RaiseDistance = 30.0f;
    sr::Ref<CardData> Data;

    void Bind(CardData* data);
    // Raises and tints the card, or lowers it and clears the tint.
    void SetSelected(bool selected);
    bool IsSelected() const { return m_Selected; }
    // The card into the first free slot of `CardLogic::SelectedCards`; out of it again (re-sorted).
    static void AddToSelection(uint8_t card);
    static void RemoveFromSelection(uint8_t card);
    // Raises or lowers the card and takes it into or out of the selection.
    void Toggle();
    void OnPointerDown(KolviEngine::UI::PointerEventData*) override;
    void OnPointerEnter(KolviEngine::UI::PointerEventData*) override;
    void OnPointerUp(KolviEngine::UI::PointerEventData*) override;
    // A press is under way.
    static bool IsSliding();

private:
    void ToggleByTouch();
    int32_t Card() const { return Data ? Data->Card : -1; }
    bool m_Selected = false;
    // The view's own transform, looked up once by `Bind`: a toggle moves it.
    sr::Ref<KolviEngine::Transform> m_Transform;
};
} // namespace Landlord
