#pragma once
// The builders of the standard controls: each makes a new, unparented game object tree with rect
// transforms (panel, button, text, image, raw image, slider, scrollbar, toggle, input field,
// dropdown, scroll view), with the components wired to each other and the standard sizes, sprites
// and colours. The caller parents the root under a canvas. Main thread only.
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Events/UIBehaviourBase.h"

namespace KolviEngine::UI {

class DefaultControls final : public sr::Object
{
    KV_CLASS(DefaultControls, sr::Object)
public:
    // The sprites the builders draw with.
    struct Resources
    {
        KV_VALUE_TYPE(Resources)

        sr::Ref<Sprite> standard;   // the generic sliced frame
        sr::Ref<Sprite> background;
        sr::Ref<Sprite> inputField;
        sr::Ref<Sprite> knob;
        sr::Ref<Sprite> checkmark;
        sr::Ref<Sprite> dropdown;   // the arrow
        sr::Ref<Sprite> mask;
    };

    static inline const Vector2 s_ThickElementSize{160, 30};
    static inline const Vector2 s_ThinElementSize{160, 20};
    static inline const Vector2 s_ImageElementSize{100, 100};
    static inline const Color s_DefaultSelectableColor{1, 1, 1, 1};
    static inline const Color s_PanelColor{1, 1, 1, 0.392f};
    static inline const Color s_TextColor{50.0f / 255.0f, 50.0f / 255.0f, 50.0f / 255.0f, 1};
    // The greys for a selectable's transitions, brightest first. The builders keep the colour
    // block's own tints; these are for callers that want the darker set.
    static inline const Color s_TransitionGreys[3] = {
        {0.882f, 0.882f, 0.882f, 1}, {0.698f, 0.698f, 0.698f, 1}, {0.521f, 0.521f, 0.521f, 1}};

    // The fixed object names; one role has one name in every builder.
    static constexpr const char* kPanelName = "Panel";
    static constexpr const char* kButtonName = "Button";
    static constexpr const char* kTextName = "Label";
    static constexpr const char* kImageName = "Picture";
    static constexpr const char* kRawImageName = "Raw Picture";
    static constexpr const char* kSliderName = "Slider";
    static constexpr const char* kScrollbarName = "Scrollbar";
    static constexpr const char* kToggleName = "Toggle";
    static constexpr const char* kInputFieldName = "Input Field";
    static constexpr const char* kDropdownName = "Dropdown";
    static constexpr const char* kScrollViewName = "Scroll View";
    static constexpr const char* kHorizontalScrollbarName = "Horizontal Bar";
    static constexpr const char* kVerticalScrollbarName = "Vertical Bar";
    static constexpr const char* kTextSample = "Sample text";
    static constexpr const char* kInputPlaceholder = "Type here...";
    static constexpr const char* kOptionTexts[3] = {"First choice", "Second choice", "Third choice"};

    static sr::Ref<GameObject> CreatePanel(const Resources& resources);
    static sr::Ref<GameObject> CreateButton(const Resources& resources);
    static sr::Ref<GameObject> CreateText(const Resources& resources);
    static sr::Ref<GameObject> CreateImage(const Resources& resources);
    static sr::Ref<GameObject> CreateRawImage(const Resources& resources);
    static sr::Ref<GameObject> CreateSlider(const Resources& resources);
    static sr::Ref<GameObject> CreateScrollbar(const Resources& resources);
    static sr::Ref<GameObject> CreateToggle(const Resources& resources);
    static sr::Ref<GameObject> CreateInputField(const Resources& resources);
    static sr::Ref<GameObject> CreateDropdown(const Resources& resources);
    static sr::Ref<GameObject> CreateScrollView(const Resources& resources);

    // Parents without keeping the world position; the child and all below it take the parent's
    // layer. Nothing without a parent.
    static void SetParentAndAlign(GameObject* child, GameObject* parent);
};

} // namespace KolviEngine::UI
