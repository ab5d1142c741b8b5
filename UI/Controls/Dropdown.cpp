/*
 * Keeps a list of options and a chosen index, shows the choice in a caption, and opens a pop-up
 * list copied from a template. Show prepares the template if needed, copies it, adds an item per
 * option, sizes and places the list, fades it in and lays a blocker under it. A changed item
 * toggle goes through DropdownItemChoice to OnSelectItem, which turns the item's sibling position
 * into an index, sets the value and calls Hide. Hide removes the blocker at once and the list
 * after its fade; while m_Dropdown is still set, Show does nothing.
 */
#include "UI/Controls/Dropdown.h"

#include <string>

#include "ScriptAPI/Attributes.h"
#include "ScriptAPI/Core/Logging.h"
#include "ScriptAPI/Core/Services.h"
#include "ScriptAPI/Math/Mathf.h"
#include "ScriptAPI/RectTransformUtility.h"
#include "UI/Controls/Button.h"
#include "UI/Events/EventSystem.h"
#include "UI/Events/Raycasters.h"
#include "UI/Graphics/Mask.h"

namespace KolviEngine::UI {

// The slash in the registered name places the type under Dropdown there, although in C++ it is a
// type of the namespace itself.
KV_REFLECT(OptionData, kUINamespace, "Dropdown/OptionData", kUIAssembly)
{
    b.Flags(sr::kTypeSerializable);
    KV_F(m_Text).Private().Attr<SerializeField>();
    KV_F(m_Image).Private().Attr<SerializeField>();
    KV_M(get_text);
    KV_M(set_text);
    KV_M(get_image);
    KV_M(set_image);
}

KV_REFLECT(OptionDataList, kUINamespace, "Dropdown/OptionDataList", kUIAssembly)
{
    b.Flags(sr::kTypeSerializable);
    KV_F(m_Options).Private().Attr<SerializeField>();
    KV_M(get_options);
    KV_M(set_options);
}

KV_REFLECT(DropdownEvent, kUINamespace, "Dropdown/DropdownEvent", kUIAssembly) { b.Flags(sr::kTypeSerializable); }

KV_REFLECT(DropdownItem, kUINamespace, "DropdownItem", kUIAssembly)
{
    KV_F(m_Text).Private().Attr<SerializeField>();
    KV_F(m_Image).Private().Attr<SerializeField>();
    KV_F(m_RectTransform).Private().Attr<SerializeField>();
    KV_F(m_Toggle).Private().Attr<SerializeField>();
    KV_M(get_text);
    KV_M(set_text);
    KV_M(get_image);
    KV_M(set_image);
    KV_M(get_rectTransform);
    KV_M(set_rectTransform);
    KV_M(get_toggle);
    KV_M(set_toggle);
    KV_M(OnPointerEnter);
    KV_M(OnCancel);
    b.Implements<IPointerEnterHandler>();
    b.Implements<ICancelHandler>();
}

// Pairs one item's toggle with its dropdown. The toggle's event passes only a bool, which could
// not tell which item changed, so Show creates one of these for each item it wires up.
KV_REFLECT(DropdownItemChoice, kUINamespace, "Dropdown/ItemChoice", kUIAssembly)
{
    KV_F(m_Dropdown).Private();
    KV_F(m_Toggle).Private();
    KV_M(OnToggleChanged);
}

KV_REFLECT(Dropdown, kUINamespace, "Dropdown", kUIAssembly)
{
    KV_F(m_Template).Private().Attr<SerializeField>();
    KV_F(m_CaptionText).Private().Attr<SerializeField>();
    KV_F(m_CaptionImage).Private().Attr<SerializeField>();
    KV_F(m_ItemText).Private().Attr<SerializeField>();
    KV_F(m_ItemImage).Private().Attr<SerializeField>();
    KV_F(m_Value).Private().Attr<SerializeField>();
    KV_F(m_Options).Private().Attr<SerializeField>();
    KV_F(m_OnValueChanged).Private().Attr<SerializeField>();
    // From here on the fields are run-time state and carry no SerializeField: the open list, its
    // blocker and items, the fade runner and the result of the template check.
    KV_F(m_Dropdown).Private();
    KV_F(m_Blocker).Private();
    KV_F(m_Items).Private();
    KV_F(m_AlphaTweenRunner).Private();
    KV_F(validTemplate).Private();
    b.Static("s_NoOptionData", &Dropdown::s_NoOptionData).Private();
    KV_M(get_value);
    KV_M(set_value);
    KV_M(RefreshShownValue);
    KV_M(ClearOptions);
    KV_M(Show);
    KV_M(Hide);
    KV_M(OnPointerClick);
    KV_M(OnSubmit);
    KV_M(OnCancel);
    b.Implements<IPointerClickHandler>();
    b.Implements<ISubmitHandler>();
    b.Implements<ICancelHandler>();
}

// Stands in for an option when a dropdown has none. It is made on first need and shared by all
// dropdowns, so its content must stay empty.
sr::StaticRef<OptionData> Dropdown::s_NoOptionData;

namespace {

sr::Ref<sr::String> Utf8(const std::string& text)
{
    return sr::String::FromUtf8(text);
}

void LogTemplateError(const char* message, KolviEngine::Object* context)
{
    Debug::LogError(Utf8(message).Get(), context);
}

// Gives null when the component's transform is not a RectTransform.
RectTransform* RectOf(Component* component)
{
    return sr::As<RectTransform>(component->get_transform().Get());
}

} // namespace

// Moves the selection to the item under the pointer, so that pointer and keyboard work on one and
// the same highlighted item.
void DropdownItem::OnPointerEnter(PointerEventData*)
{
    if (const sr::Ref<EventSystem> current = EventSystem::get_current())
        current->SetSelectedGameObject(get_gameObject());
}

// While the list is open the selection is normally on an item, so a cancel arrives here and is
// passed up to the dropdown above it.
void DropdownItem::OnCancel(BaseEventData*)
{
    if (const sr::Ref<Dropdown> dropdown = GetComponentInParent<Dropdown>())
        dropdown->Hide();
}

// The new state is ignored on purpose: clicking the item that is already chosen switches its
// toggle off, and that too counts as picking it.
void DropdownItemChoice::OnToggleChanged(bool)
{
    if (KolviEngine::Object::IsTruthy(m_Dropdown.Get()))
        m_Dropdown->OnSelectItem(m_Toggle.Get());
}

void Dropdown::set_template(sr::Ref<RectTransform> value)
{
    m_Template = std::move(value);
    RefreshShownValue();
}

// A newly assigned caption does not show the choice yet, so it is filled straight away.
void Dropdown::set_captionText(sr::Ref<Text> value)
{
    m_CaptionText = std::move(value);
    RefreshShownValue();
}

void Dropdown::set_captionImage(sr::Ref<Image> value)
{
    m_CaptionImage = std::move(value);
    RefreshShownValue();
}

void Dropdown::set_itemText(sr::Ref<Text> value)
{
    m_ItemText = std::move(value);
    RefreshShownValue();
}

void Dropdown::set_itemImage(sr::Ref<Image> value)
{
    m_ItemImage = std::move(value);
    RefreshShownValue();
}

// Only the list inside the m_Options holder is replaced, and m_Value stays as it is. With m_Value
// 4 and a new list of two options, the caption shows option 1 while m_Value remains 4.
void Dropdown::set_options(sr::Ref<Options> value)
{
    m_Options->set_options(std::move(value));
    RefreshShownValue();
}

void Dropdown::set_value(int32_t value)
{
    const sr::Ref<Options> options = get_options();
    if (value == m_Value || !options || options->Count() == 0)
        return;
    // With three options, 7 becomes 2 and -1 becomes 0. The test above compares the value as
    // passed in, before this clamp.
    m_Value = Mathf::Clamp(value, 0, options->Count() - 1);
    RefreshShownValue();
    // Raised last, so that a listener reading the dropdown finds the new value and caption in
    // place.
    m_OnValueChanged->Invoke(m_Value);
}

// Appends the caller's own OptionData objects, so a later change to one of them also changes this
// dropdown's option.
void Dropdown::AddOptions(const sr::Ref<Options>& options)
{
    for (const sr::Ref<OptionData>& option : *options)
        get_options()->Add(option);
    // One refresh after the loop is enough. It is needed because the first option added to an
    // empty list, or one that m_Value now reaches, changes the caption.
    RefreshShownValue();
}

void Dropdown::AddOptions(const sr::Ref<sr::List<sr::Ref<sr::String>>>& texts)
{
    for (const sr::Ref<sr::String>& text : *texts)
        get_options()->Add(sr::New<OptionData>(text.Get()));
    RefreshShownValue();
}

void Dropdown::AddOptions(const sr::Ref<sr::List<sr::Ref<Sprite>>>& images)
{
    // Such an option is built from a sprite alone; RefreshShownValue copes with an option whose
    // text is null.
    for (const sr::Ref<Sprite>& image : *images)
        get_options()->Add(sr::New<OptionData>(image));
    RefreshShownValue();
}

// m_Value is kept. With no options left, the caption falls back to the shared empty option and
// goes blank.
void Dropdown::ClearOptions()
{
    get_options()->Clear();
    RefreshShownValue();
}

// Finds what the caption should show without changing m_Value, which may lie past the end after
// the options were replaced: with m_Value 5 and three options it gives the one at index 2.
sr::Ref<OptionData> Dropdown::ShownOption()
{
    const sr::Ref<Options> options = get_options();
    if (options && options->Count() > 0)
        return (*options)[Mathf::Clamp(m_Value, 0, options->Count() - 1)];
    if (!s_NoOptionData)
        s_NoOptionData = sr::New<OptionData>();
    return s_NoOptionData;
}

void Dropdown::RefreshShownValue()
{
    const sr::Ref<OptionData> shown = ShownOption();
    if (Object::IsTruthy(m_CaptionText.Get()))
    {
        const sr::Ref<sr::String> text = shown->get_text();
        // An option without text clears the caption, which would otherwise keep the words of the
        // option shown before.
        m_CaptionText->set_text(text ? text.Get() : Utf8("").Get());
    }
    if (Object::IsTruthy(m_CaptionImage.Get()))
    {
        m_CaptionImage->set_sprite(shown->get_image().Get());
        // Switched off when there is no sprite, so that no blank image is drawn, and on again as
        // soon as an option brings one.
        m_CaptionImage->set_enabled(Object::IsTruthy(m_CaptionImage->get_sprite().Get()));
    }
}

void Dropdown::Awake()
{
    Selectable::Awake();
    // The runner needs its owner before the first StartTween, which Show reaches through
    // AlphaFadeList.
    m_AlphaTweenRunner->Init(this);
    if (Object::IsTruthy(m_CaptionImage.Get()))
        m_CaptionImage->set_enabled(Object::IsTruthy(m_CaptionImage->get_sprite().Get()));
    // The template is only a pattern for copies and is never the visible list, so it starts
    // hidden.
    if (Object::IsTruthy(m_Template.Get()))
        m_Template->get_gameObject()->SetActive(false);
}

// Checks that the template can be copied into a list and adds the components that Show relies on.
// The outcome is kept in validTemplate: after a failure the next Show checks again, after a
// success the work is not repeated.
void Dropdown::SetupTemplate()
{
    validTemplate = false;
    if (!Object::IsTruthy(m_Template.Get()))
    {
        LogTemplateError("The dropdown has no template to build its option list from.", this);
        return;
    }
    const sr::Ref<GameObject> templateObject = m_Template->get_gameObject();
    // Must be active during the search below, which is called without the argument that would
    // include inactive objects.
    templateObject->SetActive(true);
    const sr::Ref<Toggle> itemToggle = m_Template->GetComponentInChildren<Toggle>();
    validTemplate = true;
    // A Toggle on the template itself does not count: the item is copied once per option inside
    // the list, so it has to be a separate object below it.
    if (!Object::IsTruthy(itemToggle.Get()) || itemToggle->get_transform().Get() == m_Template.Get())
    {
        validTemplate = false;
        LogTemplateError("The dropdown template has no item: it needs a Toggle on an object below the template.",
                         m_Template.Get());
    }
    else if (!sr::As<RectTransform>(itemToggle->get_transform()->get_parent().Get()))
    {
        // Show treats the item's parent as the content area and resizes it, which needs a
        // RectTransform.
        validTemplate = false;
        LogTemplateError("The dropdown template's item Toggle needs a parent with a RectTransform.", m_Template.Get());
    }
    else if (Object::IsTruthy(m_ItemText.Get()) && !m_ItemText->get_transform()->IsChildOf(itemToggle->get_transform().Get()))
    {
        // Items are copied from the Toggle's object downwards. A text outside that branch would
        // not be copied, and every item would write to the same one; the image below follows the
        // same rule.
        validTemplate = false;
        LogTemplateError("The dropdown's item text is not below the template's item Toggle.", m_Template.Get());
    }
    else if (Object::IsTruthy(m_ItemImage.Get()) &&
             !m_ItemImage->get_transform()->IsChildOf(itemToggle->get_transform().Get()))
    {
        validTemplate = false;
        LogTemplateError("The dropdown's item image is not below the template's item Toggle.", m_Template.Get());
    }
    if (!validTemplate)
    {
        templateObject->SetActive(false);
        return;
    }

    // Added to the template itself, so that each copied list already has an item with its text,
    // image, toggle and rectangle linked.
    const sr::Ref<DropdownItem> item = itemToggle->get_gameObject()->AddComponent<DropdownItem>();
    item->set_text(m_ItemText);
    item->set_image(m_ItemImage);
    item->set_toggle(itemToggle);
    item->set_rectTransform(sr::Ref<RectTransform>(RectOf(itemToggle.Get())));

    // A canvas with its own sorting lets the list be drawn over neighbouring controls.
    // CreateBlocker derives the blocker's order from it.
    const sr::Ref<Canvas> listCanvas = templateObject->GetOrAddComponent<Canvas>();
    listCanvas->set_overrideSorting(true);
    listCanvas->set_sortingOrder(kListSortingOrder);
    // The list's own canvas needs its own raycaster to receive pointer events, and the CanvasGroup
    // holds the alpha that AlphaFadeList reads without a null check.
    templateObject->GetOrAddComponent<GraphicRaycaster>();
    templateObject->GetOrAddComponent<CanvasGroup>();
    templateObject->SetActive(false);
    validTemplate = true;
}

void Dropdown::Show()
{
    // m_Dropdown is set both while the list is open and while it fades out, so a second list
    // cannot start in either state.
    if (!IsActive() || !IsInteractable() || Object::IsTruthy(m_Dropdown.Get()))
        return;
    if (!validTemplate)
    {
        SetupTemplate();
        if (!validTemplate)
            return;
    }

    const sr::Ref<sr::List<sr::Ref<Canvas>>> canvases = ListPool<sr::Ref<Canvas>>::Get();
    get_gameObject()->GetComponentsInParent(false, canvases.Get());
    // Without an active canvas above there is nothing to measure against or to hold the blocker,
    // so no list opens. The pooled list goes back on this path too.
    if (canvases->Count() == 0)
    {
        ListPool<sr::Ref<Canvas>>::Release(canvases);
        return;
    }
    // Taken out before the pooled list is released, because the pool may hand that list to another
    // user.
    const sr::Ref<Canvas> rootCanvas = (*canvases)[0];
    ListPool<sr::Ref<Canvas>>::Release(canvases);

    const sr::Ref<GameObject> templateObject = m_Template->get_gameObject();
    // Switched on so that the copy starts active and the search for its item finds it; switched
    // off again near the end.
    templateObject->SetActive(true);
    m_Dropdown = CreateDropdownList(templateObject.Get());
    m_Dropdown->set_name(Utf8(kListName).Get());
    m_Dropdown->SetActive(true);
    RectTransform* listRect = sr::As<RectTransform>(m_Dropdown->get_transform().Get());
    // Passing false keeps the local placement, so the copy lies exactly where the template does.
    listRect->SetParent(m_Template->get_parent().Get(), false);

    // This is the item inside the copy, not the one in the template, which stays untouched for the
    // next Show.
    const sr::Ref<DropdownItem> itemTemplate = m_Dropdown->GetComponentInChildren<DropdownItem>();
    RectTransform* itemTemplateRect = itemTemplate->get_rectTransform().Get();
    RectTransform* content = sr::As<RectTransform>(itemTemplateRect->get_parent().Get());
    itemTemplate->get_gameObject()->SetActive(true);

    // Measures the margins between item and content before either changes. With centred pivots, a
    // content height of 28 and an item height of 20, the lower margin is -10 + 14 = 4 and the
    // upper one 10 - 14 = -4. The local position brings the item's rectangle into the content's
    // space.
    const Rect contentRect = content->get_rect();
    const Rect itemRect = itemTemplateRect->get_rect();
    const Vector2 itemLocal = Vector2::FromVector3(itemTemplateRect->get_localPosition());
    const Vector2 offsetMin = itemRect.get_min() - contentRect.get_min() + itemLocal;
    const Vector2 offsetMax = itemRect.get_max() - contentRect.get_max() + itemLocal;
    const float itemHeight = itemRect.height;

    m_Items->Clear();
    sr::Ref<Toggle> previous;
    const sr::Ref<Options> options = get_options();
    for (int32_t i = 0; i < options->Count(); ++i)
    {
        const sr::Ref<DropdownItem> item = AddItem((*options)[i].Get(), itemTemplate.Get());
        if (!Object::IsTruthy(item.Get()))
            continue;
        const sr::Ref<Toggle> toggle = item->get_toggle();
        if (!Object::IsTruthy(toggle.Get()))
            continue;
        // Set before the listener is added, so that marking the current choice is not taken for a
        // pick, which would close the list at once.
        toggle->set_isOn(i == m_Value);
        const sr::Ref<DropdownItemChoice> choice = sr::New<DropdownItemChoice>(sr::Ref<Dropdown>(this), toggle);
        toggle->m_OnValueChanged->AddListener(ToggleEvent::Action::Bind<&DropdownItemChoice::OnToggleChanged>(choice.Get()));
        // Selecting the current choice makes keyboard movement start from it.
        if (toggle->get_isOn())
            toggle->Select();
        if (previous)
        {
            // Links neighbours in both directions: down and right lead to the next item, up and
            // left back to the previous one. The navigation values are local copies, so they take
            // effect only through set_navigation.
            Navigation previousNavigation = previous->get_navigation();
            Navigation toggleNavigation = toggle->get_navigation();
            previousNavigation.set_mode(NavigationMode::Explicit);
            toggleNavigation.set_mode(NavigationMode::Explicit);
            previousNavigation.set_selectOnDown(toggle);
            previousNavigation.set_selectOnRight(toggle);
            toggleNavigation.set_selectOnLeft(previous);
            toggleNavigation.set_selectOnUp(previous);
            previous->set_navigation(previousNavigation);
            toggle->set_navigation(toggleNavigation);
        }
        previous = toggle;
    }

    const int32_t itemCount = m_Items->Count();
    Vector2 contentSize = content->get_sizeDelta();
    // With margins 4 and -4, a height of 20 and three items this gives 4 + 60 + 4 = 68.
    contentSize.y = offsetMin.y + itemHeight * float(itemCount) - offsetMax.y;
    content->set_sizeDelta(contentSize);

    // A list taller than its content is cut to fit: 150 against 68 leaves 82 to take off. A list
    // shorter than its content keeps its height.
    const float extraSpace = listRect->get_rect().height - content->get_rect().height;
    if (extraSpace > 0)
    {
        Vector2 listSize = listRect->get_sizeDelta();
        listSize.y -= extraSpace;
        listRect->set_sizeDelta(listSize);
    }

    // A list reaching past the canvas on an axis opens the other way on it.
    const sr::Ref<sr::Array<Vector3>> corners = sr::Array<Vector3>::New(4);
    // Read after the list was shortened, so that it is flipped only when its final size does not
    // fit.
    listRect->GetWorldCorners(corners.Get());
    RectTransform* canvasRect = RectOf(rootCanvas.Get());
    const Rect canvasBounds = canvasRect->get_rect();
    for (int32_t axis = 0; axis < 2; ++axis)
    {
        bool outside = false;
        for (const Vector3& corner : *corners)
        {
            // World corners are brought into the canvas's own space, where its rectangle is
            // defined. A corner exactly on the edge counts as inside.
            const Vector3 local = canvasRect->InverseTransformPoint(corner);
            const float along = axis == 0 ? local.x : local.y;
            const float low = axis == 0 ? canvasBounds.get_xMin() : canvasBounds.get_yMin();
            const float high = axis == 0 ? canvasBounds.get_xMax() : canvasBounds.get_yMax();
            if (along < low || along > high)
            {
                outside = true;
                break;
            }
        }
        if (outside)
            RectTransformUtility::FlipLayoutOnAxis(listRect, axis, false, false);
    }

    for (int32_t i = 0; i < itemCount; ++i)
    {
        RectTransform* itemPlace = (*m_Items)[i]->get_rectTransform().Get();
        // Both vertical anchors go to the bottom of the content, so the heights below count up
        // from there; the horizontal anchors are kept.
        itemPlace->set_anchorMin(Vector2(itemPlace->get_anchorMin().x, 0));
        itemPlace->set_anchorMax(Vector2(itemPlace->get_anchorMax().x, 0));
        // Places the items from the bottom up, with the first option on top. For three items of
        // height 20, a margin of 4 and a centred pivot, y is 54, 34 and 14.
        const float y = offsetMin.y + itemHeight * float(itemCount - 1 - i) + itemHeight * itemPlace->get_pivot().y;
        itemPlace->set_anchoredPosition(Vector2(itemPlace->get_anchoredPosition().x, y));
        itemPlace->set_sizeDelta(Vector2(itemPlace->get_sizeDelta().x, itemHeight));
    }

    AlphaFadeList(kFadeSeconds, 0.0f, 1.0f);
    templateObject->SetActive(false);
    // Hidden but not destroyed: OnSelectItem counts on it as the first child.
    itemTemplate->get_gameObject()->SetActive(false);
    // Comes after m_Dropdown is set, because CreateBlocker reads the list's canvas for its
    // sorting.
    m_Blocker = CreateBlocker(rootCanvas.Get());
}

sr::Ref<DropdownItem> Dropdown::AddItem(OptionData* option, DropdownItem* itemTemplate)
{
    const sr::Ref<DropdownItem> item = CreateItem(itemTemplate);
    if (!Object::IsTruthy(item.Get()))
        return nullptr;
    // Each item goes behind the ones before it, so the order of siblings equals the order of
    // options, which OnSelectItem depends on.
    item->get_rectTransform()->SetParent(itemTemplate->get_rectTransform()->get_parent().Get(), false);
    item->get_gameObject()->SetActive(true);

    // Uses the count before this item is added, so numbering starts at 0.
    std::string name = kItemNamePrefix + std::to_string(m_Items->Count());
    if (const sr::Ref<sr::String> text = option->get_text())
        name += kItemNameSeparator + text->ToUtf8();
    item->get_gameObject()->set_name(Utf8(name).Get());

    // A copy takes over the template's toggle state, so it is cleared here; Show then switches on
    // the one that matches m_Value.
    if (Object::IsTruthy(item->get_toggle().Get()))
        item->get_toggle()->set_isOn(false);
    if (Object::IsTruthy(item->get_text().Get()))
        item->get_text()->set_text(option->get_text().Get());
    if (Object::IsTruthy(item->get_image().Get()))
    {
        item->get_image()->set_sprite(option->get_image().Get());
        item->get_image()->set_enabled(Object::IsTruthy(option->get_image().Get()));
    }
    m_Items->Add(item);
    return item;
}

void Dropdown::OnSelectItem(Toggle* toggle)
{
    // Clicking the current choice has just switched it off; it is put back on so the choice stays
    // marked.
    if (!toggle->get_isOn())
        toggle->set_isOn(true);
    const sr::Ref<Transform> place = toggle->get_transform();
    const sr::Ref<Transform> parent = place->get_parent();
    // The third option sits at child 3, behind the hidden template at 0, and so gives index 2.
    int32_t selectedIndex = -1;
    for (int32_t i = 0; i < parent->get_childCount(); ++i)
        if (parent->GetChild(i).Get() == place.Get())
        {
            // The inactive item template stays the first child.
            selectedIndex = i - 1;
            break;
        }
    // Covers both a toggle that was not found and the item template itself, whose place 0 would
    // give -1.
    if (selectedIndex < 0)
        return;
    // For an unchanged choice set_value returns early without an event, and the list still closes.
    set_value(selectedIndex);
    Hide();
}

void Dropdown::Hide()
{
    if (Object::IsTruthy(m_Dropdown.Get()))
    {
        // Fades from the current alpha, so a list closed halfway through its fade-in does not
        // jump.
        AlphaFadeList(kFadeSeconds, 0.0f);
        if (IsActive())
            StartCoroutine(DelayedDestroyDropdownList(kFadeSeconds));
    }
    // Removed without waiting for the fade, so the controls beneath can be clicked again at once.
    if (Object::IsTruthy(m_Blocker.Get()))
        DestroyBlocker(m_Blocker.Get());
    m_Blocker = nullptr;
    // Brings the selection back to the dropdown, as the item that held it is about to disappear.
    Select();
}

sr::Enumerator Dropdown::DelayedDestroyDropdownList(float delay)
{
    // Measured in real time to match the fade, which ignores the time scale; the list therefore
    // also goes away while the game is paused.
    const float until = Time::get_realtimeSinceStartup() + delay;
    while (Time::get_realtimeSinceStartup() < until)
        co_yield nullptr;
    for (const sr::Ref<DropdownItem>& item : *m_Items)
        if (Object::IsTruthy(item.Get()))
            DestroyItem(item.Get());
    m_Items->Clear();
    if (Object::IsTruthy(m_Dropdown.Get()))
        DestroyDropdownList(m_Dropdown.Get());
    // From here on Show can open a new list.
    m_Dropdown = nullptr;
}

// Needs m_Dropdown to be set, with the CanvasGroup that SetupTemplate put on the template.
void Dropdown::AlphaFadeList(float duration, float target)
{
    const sr::Ref<CanvasGroup> group = m_Dropdown->GetComponent<CanvasGroup>();
    AlphaFadeList(duration, group->get_alpha(), target);
}

void Dropdown::AlphaFadeList(float duration, float start, float target)
{
    if (target == start)
        return;
    FloatTween tween;
    tween.set_duration(duration);
    tween.set_startValue(start);
    tween.set_targetValue(target);
    tween.AddOnChangedCallback(FloatTweenCallback::Action::Bind<&Dropdown::SetListAlpha>(this));
    tween.set_ignoreTimeScale(true);
    m_AlphaTweenRunner->StartTween(tween);
}

void Dropdown::SetListAlpha(float alpha)
{
    // A tween step may still arrive after the list was destroyed, as fade and removal both take
    // kFadeSeconds.
    if (Object::IsTruthy(m_Dropdown.Get()))
        m_Dropdown->GetComponent<CanvasGroup>()->set_alpha(alpha);
}

sr::Ref<GameObject> Dropdown::CreateBlocker(Canvas* rootCanvas)
{
    const sr::Ref<GameObject> blocker = GameObject::Create(Utf8(kBlockerName).Get());
    RectTransform* place = sr::As<RectTransform>(blocker->AddComponent<RectTransform>().Get());
    place->SetParent(rootCanvas->get_transform().Get(), false);
    // Covers the whole canvas, so a click anywhere outside the list lands on the blocker.
    place->set_anchorMin(Vector2(0, 0));
    place->set_anchorMax(Vector2(1, 1));
    place->set_sizeDelta(Vector2(0, 0));

    const sr::Ref<Canvas> listCanvas = m_Dropdown->GetComponent<Canvas>();
    const sr::Ref<Canvas> blockerCanvas = blocker->AddComponent<Canvas>();
    blockerCanvas->set_overrideSorting(true);
    blockerCanvas->set_sortingLayerID(listCanvas->get_sortingLayerID());
    // One below the list, so items stay clickable while everything sorted lower is covered. The
    // layer is copied as well, since orders compare only within one layer.
    blockerCanvas->set_sortingOrder(listCanvas->get_sortingOrder() - 1);

    blocker->AddComponent<GraphicRaycaster>();
    blocker->AddComponent<CanvasRenderer>();
    // Fully transparent, yet still a graphic that the raycaster can hit, which the Button needs to
    // get its click.
    blocker->AddComponent<Image>()->set_color(Color::get_clear());
    blocker->AddComponent<Button>()->get_onClick()->AddListener(EngineAction<>::Bind<&Dropdown::Hide>(this));
    return blocker;
}

void Dropdown::DestroyBlocker(GameObject* blocker)
{
    SafeDestroy::Destroy(blocker);
}

sr::Ref<GameObject> Dropdown::CreateDropdownList(GameObject* templateObject)
{
    return Object::Instantiate(templateObject);
}

void Dropdown::DestroyDropdownList(GameObject* dropdownList)
{
    SafeDestroy::Destroy(dropdownList);
}

sr::Ref<DropdownItem> Dropdown::CreateItem(DropdownItem* itemTemplate)
{
    return Object::Instantiate(itemTemplate);
}

// Items go with their list.
void Dropdown::DestroyItem(DropdownItem*) {}

void Dropdown::OnPointerClick(PointerEventData*)
{
    Show();
}

void Dropdown::OnSubmit(BaseEventData*)
{
    Show();
}

void Dropdown::OnCancel(BaseEventData*)
{
    Hide();
}

} // namespace KolviEngine::UI
