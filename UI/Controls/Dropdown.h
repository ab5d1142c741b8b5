#pragma once
// The dropdown: a control showing the chosen one of its options that, tapped or submitted, opens
// a list of them cloned from its template on a sorting canvas of its own above everything else,
// with a transparent blocker just below it that closes the list when tapped anywhere else. A
// choice sets the value and closes the list, which fades out over 0.15 s and is destroyed once that
// much real time has passed. Main thread only.
#include <cstdint>

#include "Host/ScriptRuntime/Core/Coroutine.h"
#include "ScriptAPI/Core/Events.h"
#include "ScriptAPI/UI/Tweens.h"
#include "UI/Controls/Toggle.h"
#include "UI/Graphics/Text.h"

namespace KolviEngine::UI {

class Dropdown;

// One option: a text, an image, either or both absent.
class OptionData final : public sr::Object
{
    KV_CLASS(OptionData, sr::Object)
public:
    OptionData() = default;
    explicit OptionData(sr::String* text) : m_Text(text) {}
    explicit OptionData(sr::Ref<Sprite> image) : m_Image(std::move(image)) {}
    OptionData(sr::String* text, sr::Ref<Sprite> image) : m_Text(text), m_Image(std::move(image)) {}

    sr::Ref<sr::String> get_text() const { return m_Text; }
    void set_text(sr::String* value) { m_Text = value; }
    sr::Ref<Sprite> get_image() const { return m_Image; }
    void set_image(sr::Ref<Sprite> value) { m_Image = std::move(value); }

private:
    template <class>
    friend class sr::ClassBuilder;
    sr::Ref<sr::String> m_Text;
    sr::Ref<Sprite> m_Image;
};

class OptionDataList final : public sr::Object
{
    KV_CLASS(OptionDataList, sr::Object)
public:
    using Options = sr::List<sr::Ref<OptionData>>;

    sr::Ref<Options> get_options() const { return m_Options; }
    void set_options(sr::Ref<Options> value) { m_Options = std::move(value); }

private:
    template <class>
    friend class sr::ClassBuilder;
    sr::Ref<Options> m_Options = sr::New<Options>();
};

class DropdownEvent final : public EngineEvent<int32_t>
{
    KV_CLASS(DropdownEvent, EngineEvent<int32_t>)
};

// On every item of an open list (and on the template's item): the pointer entering selects it,
// a cancel closes the list of the nearest dropdown above.
class DropdownItem final : public UserBehaviour, public IPointerEnterHandler, public ICancelHandler
{
    KV_CLASS(DropdownItem, UserBehaviour)
public:
    sr::Ref<Text> get_text() const { return m_Text; }
    void set_text(sr::Ref<Text> value) { m_Text = std::move(value); }
    sr::Ref<Image> get_image() const { return m_Image; }
    void set_image(sr::Ref<Image> value) { m_Image = std::move(value); }
    sr::Ref<RectTransform> get_rectTransform() const { return m_RectTransform; }
    void set_rectTransform(sr::Ref<RectTransform> value) { m_RectTransform = std::move(value); }
    sr::Ref<Toggle> get_toggle() const { return m_Toggle; }
    void set_toggle(sr::Ref<Toggle> value) { m_Toggle = std::move(value); }

    void OnPointerEnter(PointerEventData* eventData) override;
    void OnCancel(BaseEventData* eventData) override;

private:
    template <class>
    friend class sr::ClassBuilder;
    sr::Ref<Text> m_Text;
    sr::Ref<Image> m_Image;
    sr::Ref<RectTransform> m_RectTransform;
    sr::Ref<Toggle> m_Toggle;
};

// The listener an item's toggle calls: a bound method keeps its dropdown and toggle traced.
class DropdownItemChoice final : public sr::Object
{
    KV_CLASS(DropdownItemChoice, sr::Object)
public:
    DropdownItemChoice(sr::Ref<Dropdown> dropdown, sr::Ref<Toggle> toggle)
        : m_Dropdown(std::move(dropdown)), m_Toggle(std::move(toggle))
    {
    }
    void OnToggleChanged(bool isOn);

private:
    template <class>
    friend class sr::ClassBuilder;
    sr::Ref<Dropdown> m_Dropdown;
    sr::Ref<Toggle> m_Toggle;
};

class Dropdown : public Selectable, public IPointerClickHandler, public ISubmitHandler, public ICancelHandler
{
    KV_CLASS(Dropdown, Selectable)
public:
    using Options = OptionDataList::Options;

    // The list's sorting order on its canvas; the blocker sorts one below.
    static constexpr int32_t kListSortingOrder = 30000;
    static constexpr float kFadeSeconds = 0.15f;
    static constexpr const char* kListName = "Option List";
    static constexpr const char* kBlockerName = "Click Blocker";
    static constexpr const char* kItemNamePrefix = "Option ";
    static constexpr const char* kItemNameSeparator = " - ";

    // Each setter assigns and refreshes the shown value.
    sr::Ref<RectTransform> get_template() const { return m_Template; }
    void set_template(sr::Ref<RectTransform> value);
    sr::Ref<Text> get_captionText() const { return m_CaptionText; }
    void set_captionText(sr::Ref<Text> value);
    sr::Ref<Image> get_captionImage() const { return m_CaptionImage; }
    void set_captionImage(sr::Ref<Image> value);
    sr::Ref<Text> get_itemText() const { return m_ItemText; }
    void set_itemText(sr::Ref<Text> value);
    sr::Ref<Image> get_itemImage() const { return m_ItemImage; }
    void set_itemImage(sr::Ref<Image> value);
    sr::Ref<Options> get_options() const { return m_Options->get_options(); }
    void set_options(sr::Ref<Options> value);
    sr::Ref<DropdownEvent> get_onValueChanged() const { return m_OnValueChanged; }
    void set_onValueChanged(sr::Ref<DropdownEvent> value) { m_OnValueChanged = std::move(value); }
    int32_t get_value() const { return m_Value; }
    // Clamped to the options; nothing for the current value or an empty list, else the value
    // event with the stored value.
    void set_value(int32_t value);

    void AddOptions(const sr::Ref<Options>& options);
    void AddOptions(const sr::Ref<sr::List<sr::Ref<sr::String>>>& texts);
    void AddOptions(const sr::Ref<sr::List<sr::Ref<Sprite>>>& images);
    void ClearOptions();
    // The caption shows the option at the clamped value (the empty option while there is none).
    void RefreshShownValue();

    // Opens the list: nothing while inactive, not interactable, already open, without a valid
    // template or without a canvas above.
    void Show();
    // Fades the list out (destroyed after the fade's real time), drops the blocker at once and
    // selects the dropdown.
    void Hide();

    void OnPointerClick(PointerEventData* eventData) override;
    void OnSubmit(BaseEventData* eventData) override;
    void OnCancel(BaseEventData* eventData) override;
    void Awake() override;

    // The open list and blocker, none while closed.
    sr::Ref<GameObject> OpenList() const { return m_Dropdown; }
    sr::Ref<GameObject> OpenBlocker() const { return m_Blocker; }
    // A toggle of the open list changed: the option at its place under the content.
    void OnSelectItem(Toggle* toggle);

protected:
    // The construction steps a subclass may replace.
    virtual sr::Ref<GameObject> CreateBlocker(Canvas* rootCanvas);
    virtual void DestroyBlocker(GameObject* blocker);
    virtual sr::Ref<GameObject> CreateDropdownList(GameObject* templateObject);
    virtual void DestroyDropdownList(GameObject* dropdownList);
    virtual sr::Ref<DropdownItem> CreateItem(DropdownItem* itemTemplate);
    virtual void DestroyItem(DropdownItem* item);

private:
    template <class>
    friend class sr::ClassBuilder;
    // Checks the template once it is set; an invalid one logs which part is missing and stays
    // unable to open the list.
    void SetupTemplate();
    sr::Ref<DropdownItem> AddItem(OptionData* option, DropdownItem* itemTemplate);
    void AlphaFadeList(float duration, float start, float target);
    void AlphaFadeList(float duration, float target);
    void SetListAlpha(float alpha);
    sr::Enumerator DelayedDestroyDropdownList(float delay);
    sr::Ref<OptionData> ShownOption();

    sr::Ref<RectTransform> m_Template;
    sr::Ref<Text> m_CaptionText;
    sr::Ref<Image> m_CaptionImage;
    sr::Ref<Text> m_ItemText;
    sr::Ref<Image> m_ItemImage;
    int32_t m_Value = 0;
    sr::Ref<OptionDataList> m_Options = sr::New<OptionDataList>();
    sr::Ref<DropdownEvent> m_OnValueChanged = sr::New<DropdownEvent>();
    sr::Ref<GameObject> m_Dropdown;
    sr::Ref<GameObject> m_Blocker;
    sr::Ref<sr::List<sr::Ref<DropdownItem>>> m_Items = sr::New<sr::List<sr::Ref<DropdownItem>>>();
    sr::Ref<TweenRunner<FloatTween>> m_AlphaTweenRunner = sr::New<TweenRunner<FloatTween>>();
    bool validTemplate = false;

    static sr::StaticRef<OptionData> s_NoOptionData;
};

} // namespace KolviEngine::UI
