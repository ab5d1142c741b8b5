/*
 * Builds ready-made control trees in code, with a rect transform on each node. A builder starts
 * from a sized root, hangs named children under it, adds the graphics, and hands the control
 * component the rects and graphics it works with. The helpers in the unnamed namespace do the
 * repeated steps, and the scrollbar builder is reused inside the dropdown and the scroll view.
 * Nothing is kept between calls: sprites come from the caller's Resources, while sizes, colours
 * and names are constants of the class. Children must exist before they are wired, and a rect
 * transform must be on an object before its layout is set.
 */
#include "UI/Controls/DefaultControls.h"

#include "UI/Controls/Dropdown.h"
#include "UI/Controls/InputField.h"
#include "UI/Controls/ScrollRect.h"
#include "UI/Controls/Scrollbar.h"
#include "UI/Controls/Slider.h"
#include "UI/Graphics/Mask.h"
#include "UI/Graphics/RawImage.h"

namespace KolviEngine::UI {

// Names each sprite field of the struct for reflection. A field added to Resources needs its own
// entry here, or reflection will not list it.
KV_STRUCT(DefaultControls::Resources, kUINamespace, "DefaultControls/Resources", kUIAssembly)
{
    KV_F(standard);
    KV_F(background);
    KV_F(inputField);
    KV_F(knob);
    KV_F(checkmark);
    KV_F(dropdown);
    KV_F(mask);
}

// The body is empty because the class has only static members, so there are no instance fields to
// list.
KV_REFLECT(DefaultControls, kUINamespace, "DefaultControls", kUIAssembly) {}

namespace {

using Resources = DefaultControls::Resources;

// The returned Ref owns the string. Callers that pass Utf8(x).Get() rely on the temporary living
// until the end of the full expression, so the raw pointer must not be stored for later use.
sr::Ref<sr::String> Utf8(const char* text)
{
    return sr::String::FromUtf8(text);
}

// Borrowed pointer: the object keeps the transform, so hold a Ref to the object while using it.
// Callers dereference the result unchecked, so the object must already have its RectTransform.
RectTransform* RectOf(GameObject* object)
{
    return sr::As<RectTransform>(object->get_transform().Get());
}

// AddComponent comes before RectOf because the cast needs the rect transform in place. The root
// gets no parent, so its layer is left as created until someone attaches it.
sr::Ref<GameObject> CreateUIElementRoot(const char* name, const Vector2& size)
{
    const sr::Ref<GameObject> root = GameObject::Create(Utf8(name).Get());
    root->AddComponent<RectTransform>();
    RectOf(root.Get())->set_sizeDelta(size);
    return root;
}

// The rect transform is added before parenting, so it is the rect transform that gets attached.
// Parenting also hands down the parent's layer; size and anchors are left for the builder to set.
sr::Ref<GameObject> CreateUIObject(const char* name, GameObject* parent)
{
    const sr::Ref<GameObject> child = GameObject::Create(Utf8(name).Get());
    child->AddComponent<RectTransform>();
    DefaultControls::SetParentAndAlign(child.Get(), parent);
    return child;
}

// Sets the node first, then walks down depth first, so a subtree that was already assembled, such
// as a finished scrollbar, changes layer as a whole.
void SetLayerRecursively(Transform* transform, int32_t layer)
{
    transform->get_gameObject()->set_layer(layer);
    for (int32_t i = 0; i < transform->get_childCount(); ++i)
        SetLayerRecursively(transform->GetChild(i).Get(), layer);
}

void SetDefaultTextValues(Text& text)
{
    text.set_color(DefaultControls::s_TextColor);
}

// Passing a null sprite is allowed here, as the dropdown does for its item background. Without the
// sliced flag the image keeps its default type, which suits sprites drawn whole, such as the knob,
// checkmark and arrow.
sr::Ref<Image> AddImage(GameObject* object, const sr::Ref<Sprite>& sprite, bool sliced)
{
    // Get-or-add avoids a second renderer when the object already carries one.
    object->GetOrAddComponent<CanvasRenderer>();
    const sr::Ref<Image> image = object->AddComponent<Image>();
    image->set_sprite(sprite.Get());
    if (sliced)
        image->set_type(ImageType::Sliced);
    return image;
}

// Applies the shared text colour straight away, so a builder that wants another colour must set it
// after this call, as the input field does for its prompt.
sr::Ref<Text> AddText(GameObject* object)
{
    object->GetOrAddComponent<CanvasRenderer>();
    const sr::Ref<Text> text = object->AddComponent<Text>();
    SetDefaultTextValues(*text);
    return text;
}

// Anchors are fractions of the parent's rect. Where min equals max on an axis, sizeDelta is the
// plain size there; where they differ, it is added to the anchored span. Example: anchors 0 to 1
// in a parent 160 wide with a delta of -20 give a width of 140.
void SetAnchors(RectTransform* rect, const Vector2& min, const Vector2& max)
{
    rect->set_anchorMin(min);
    rect->set_anchorMax(max);
}

// Fills the parent exactly: the anchors span all of it and the zero delta adds nothing. A builder
// that wants a margin changes the delta or the offsets afterwards.
void Stretch(RectTransform* rect)
{
    SetAnchors(rect, Vector2(0, 0), Vector2(1, 1));
    rect->set_sizeDelta(Vector2(0, 0));
}

// Offsets are measured from the anchor corners: min from the lower left, max from the upper right.
// A positive min and a negative max therefore both inset the rect.
void SetOffsets(RectTransform* rect, const Vector2& min, const Vector2& max)
{
    rect->set_offsetMin(min);
    rect->set_offsetMax(max);
}

} // namespace

void DefaultControls::SetParentAndAlign(GameObject* child, GameObject* parent)
{
    if (!KolviEngine::Object::IsTruthy(parent))
        return;
    // Passing false keeps the local layout values, so anchors and sizes set earlier apply relative
    // to the new parent.
    child->get_transform()->SetParent(parent->get_transform().Get(), false);
    SetLayerRecursively(child->get_transform().Get(), parent->get_layer());
}

sr::Ref<GameObject> DefaultControls::CreatePanel(const Resources& resources)
{
    // The size passed here does not last: the anchors and zero delta below replace it, so the
    // panel takes the size of whatever parent it is given.
    const sr::Ref<GameObject> panel = CreateUIElementRoot(kPanelName, s_ThickElementSize);
    RectTransform* rect = RectOf(panel.Get());
    SetAnchors(rect, Vector2(0, 0), Vector2(1, 1));
    rect->set_anchoredPosition(Vector2(0, 0));
    rect->set_sizeDelta(Vector2(0, 0));
    AddImage(panel.Get(), resources.background, true)->set_color(s_PanelColor);
    return panel;
}

// The label is stretched over the whole button and its text is centred, so the caption stays in
// the middle when the button is resized. The caption reuses the object name constant, so changing
// that constant changes both.
sr::Ref<GameObject> DefaultControls::CreateButton(const Resources& resources)
{
    const sr::Ref<GameObject> button = CreateUIElementRoot(kButtonName, s_ThickElementSize);
    const sr::Ref<GameObject> label = CreateUIObject(kTextName, button.Get());
    AddImage(button.Get(), resources.standard, true)->set_color(s_DefaultSelectableColor);
    button->AddComponent<Button>();

    const sr::Ref<Text> text = AddText(label.Get());
    text->set_text(Utf8(kButtonName).Get());
    text->set_alignment(TextAnchor::MiddleCenter);
    Stretch(RectOf(label.Get()));
    return button;
}

// The resources go unused, since text needs no sprite; the parameter keeps the signature the same
// as the other builders.
sr::Ref<GameObject> DefaultControls::CreateText(const Resources&)
{
    const sr::Ref<GameObject> root = CreateUIElementRoot(kTextName, s_ThickElementSize);
    AddText(root.Get())->set_text(Utf8(kTextSample).Get());
    return root;
}

// Leaves the sprite unset, so the caller assigns one afterwards.
sr::Ref<GameObject> DefaultControls::CreateImage(const Resources&)
{
    const sr::Ref<GameObject> root = CreateUIElementRoot(kImageName, s_ImageElementSize);
    root->AddComponent<CanvasRenderer>();
    root->AddComponent<Image>();
    return root;
}

sr::Ref<GameObject> DefaultControls::CreateRawImage(const Resources&)
{
    const sr::Ref<GameObject> root = CreateUIElementRoot(kRawImageName, s_ImageElementSize);
    root->AddComponent<CanvasRenderer>();
    root->AddComponent<RawImage>();
    return root;
}

// The fill and the handle each sit in an area of their own, inset from the root, so that the
// handle stays inside the control at both ends of its travel.
sr::Ref<GameObject> DefaultControls::CreateSlider(const Resources& resources)
{
    const sr::Ref<GameObject> root = CreateUIElementRoot(kSliderName, s_ThinElementSize);
    const sr::Ref<GameObject> background = CreateUIObject("Background", root.Get());
    const sr::Ref<GameObject> fillArea = CreateUIObject("Fill Area", root.Get());
    const sr::Ref<GameObject> fill = CreateUIObject("Fill", fillArea.Get());
    const sr::Ref<GameObject> handleArea = CreateUIObject("Handle Slide Area", root.Get());
    const sr::Ref<GameObject> handle = CreateUIObject("Handle", handleArea.Get());

    AddImage(background.Get(), resources.background, true)->set_color(s_DefaultSelectableColor);
    RectTransform* backgroundRect = RectOf(background.Get());
    // Takes the middle half of the height: 10 of the default 20, leaving 5 above and 5 below. The
    // fill area uses the same band so that both line up.
    SetAnchors(backgroundRect, Vector2(0, 0.25f), Vector2(1, 0.75f));
    backgroundRect->set_sizeDelta(Vector2(0, 0));

    RectTransform* fillAreaRect = RectOf(fillArea.Get());
    SetAnchors(fillAreaRect, Vector2(0, 0.25f), Vector2(1, 0.75f));
    // With centred pivots and a root 160 wide, this area is 140 wide and runs from 5 to 145. The
    // fill is 10 wider than its anchored span, so a full one covers 0 to 150. The handle area runs
    // from 10 to 150, so a handle at the far end is centred at 150, where the fill stops. Change
    // these numbers together.
    fillAreaRect->set_anchoredPosition(Vector2(-5, 0));
    fillAreaRect->set_sizeDelta(Vector2(-20, 0));

    AddImage(fill.Get(), resources.standard, true)->set_color(s_DefaultSelectableColor);
    RectOf(fill.Get())->set_sizeDelta(Vector2(10, 0));

    RectTransform* handleAreaRect = RectOf(handleArea.Get());
    handleAreaRect->set_sizeDelta(Vector2(-20, 0));
    SetAnchors(handleAreaRect, Vector2(0, 0), Vector2(1, 1));

    const sr::Ref<Image> handleImage = AddImage(handle.Get(), resources.knob, false);
    handleImage->set_color(s_DefaultSelectableColor);
    // The width is fixed at 20, half of it on each side of the handle's anchor point. That matches
    // the 10 taken off each end of the handle area, so at the far right it covers 140 to 160. The
    // zero height delta leaves the height to the vertical anchors.
    RectOf(handle.Get())->set_sizeDelta(Vector2(20, 0));

    const sr::Ref<Slider> slider = root->AddComponent<Slider>();
    slider->set_fillRect(sr::Ref<RectTransform>(RectOf(fill.Get())));
    slider->set_handleRect(sr::Ref<RectTransform>(RectOf(handle.Get())));
    // The knob, not the track, is the graphic that shows the selectable's state.
    slider->set_targetGraphic(handleImage);
    slider->set_direction(SliderDirection::LeftToRight);
    return root;
}

// Also used as a part by the dropdown and the scroll view, which then re-anchor the root. Those
// builders read its thickness back from sizeDelta, so a change to the root size here reaches them
// too.
sr::Ref<GameObject> DefaultControls::CreateScrollbar(const Resources& resources)
{
    const sr::Ref<GameObject> root = CreateUIElementRoot(kScrollbarName, s_ThinElementSize);
    const sr::Ref<GameObject> slidingArea = CreateUIObject("Sliding Area", root.Get());
    const sr::Ref<GameObject> handle = CreateUIObject("Handle", slidingArea.Get());

    AddImage(root.Get(), resources.background, true)->set_color(s_DefaultSelectableColor);
    const sr::Ref<Image> handleImage = AddImage(handle.Get(), resources.standard, true);
    handleImage->set_color(s_DefaultSelectableColor);

    RectTransform* slidingRect = RectOf(slidingArea.Get());
    // The area loses 20 on each axis and the handle adds 20 back. At 160 by 20 the area is 140 by
    // 0, so a handle anchored over all of it measures 160 by 20 and fills the bar, while one with
    // no anchored length is still 20 long.
    slidingRect->set_sizeDelta(Vector2(-20, -20));
    SetAnchors(slidingRect, Vector2(0, 0), Vector2(1, 1));
    RectOf(handle.Get())->set_sizeDelta(Vector2(20, 20));

    const sr::Ref<Scrollbar> scrollbar = root->AddComponent<Scrollbar>();
    scrollbar->set_handleRect(sr::Ref<RectTransform>(RectOf(handle.Get())));
    scrollbar->set_targetGraphic(handleImage);
    return root;
}

sr::Ref<GameObject> DefaultControls::CreateToggle(const Resources& resources)
{
    const sr::Ref<GameObject> root = CreateUIElementRoot(kToggleName, s_ThinElementSize);
    const sr::Ref<GameObject> background = CreateUIObject("Background", root.Get());
    const sr::Ref<GameObject> checkmark = CreateUIObject("Checkmark", background.Get());
    const sr::Ref<GameObject> label = CreateUIObject(kTextName, root.Get());

    const sr::Ref<Toggle> toggle = root->AddComponent<Toggle>();
    toggle->set_isOn(true);

    const sr::Ref<Image> backgroundImage = AddImage(background.Get(), resources.standard, true);
    backgroundImage->set_color(s_DefaultSelectableColor);
    const sr::Ref<Image> checkmarkImage = AddImage(checkmark.Get(), resources.checkmark, false);

    const sr::Ref<Text> labelText = AddText(label.Get());
    labelText->set_text(Utf8(kToggleName).Get());

    // Two roles: the checkmark is the graphic that follows the on state, and the box is the one
    // that shows the selectable's transitions.
    toggle->m_Graphic = checkmarkImage;
    toggle->set_targetGraphic(backgroundImage);

    RectTransform* backgroundRect = RectOf(background.Get());
    // Pinned to the top left corner. A 20 by 20 box centred at (10, -10) touches the left and top
    // edges, and stays there if the root grows.
    SetAnchors(backgroundRect, Vector2(0, 1), Vector2(0, 1));
    backgroundRect->set_anchoredPosition(Vector2(10, -10));
    backgroundRect->set_sizeDelta(Vector2(20, 20));

    RectTransform* checkmarkRect = RectOf(checkmark.Get());
    SetAnchors(checkmarkRect, Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f));
    checkmarkRect->set_anchoredPosition(Vector2(0, 0));
    checkmarkRect->set_sizeDelta(Vector2(20, 20));

    RectTransform* labelRect = RectOf(label.Get());
    SetAnchors(labelRect, Vector2(0, 0), Vector2(1, 1));
    // The left inset of 23 clears the 20 wide box by 3. In a 160 by 20 root the label is 132 wide
    // and 17 high.
    SetOffsets(labelRect, Vector2(23, 1), Vector2(-5, -2));
    return root;
}

sr::Ref<GameObject> DefaultControls::CreateInputField(const Resources& resources)
{
    const sr::Ref<GameObject> root = CreateUIElementRoot(kInputFieldName, s_ThickElementSize);
    const sr::Ref<GameObject> placeholder = CreateUIObject("Placeholder", root.Get());
    const sr::Ref<GameObject> textObject = CreateUIObject(kTextName, root.Get());

    AddImage(root.Get(), resources.inputField, true)->set_color(s_DefaultSelectableColor);
    const sr::Ref<InputField> field = root->AddComponent<InputField>();

    const sr::Ref<Text> text = AddText(textObject.Get());
    text->set_text(Utf8("").Get());
    // With rich text off, markup typed by the user shows as plain characters.
    text->set_richText(false);

    const sr::Ref<Text> prompt = AddText(placeholder.Get());
    prompt->set_text(Utf8(kInputPlaceholder).Get());
    prompt->set_fontStyle(FontStyle::Italic);
    // Derived from the text's colour, so the prompt follows any change to the shared colour. Only
    // alpha is halved, from 1 to 0.5.
    Color faded = text->get_color();
    faded.a *= 0.5f;
    prompt->set_color(faded);

    // Both texts get the same rect, so the prompt sits where typed text will appear. In a 160 by
    // 30 root that is 140 by 17.
    for (GameObject* object : {textObject.Get(), placeholder.Get()})
    {
        RectTransform* rect = RectOf(object);
        Stretch(rect);
        SetOffsets(rect, Vector2(10, 6), Vector2(-10, -7));
    }

    field->set_textComponent(text);
    field->set_placeholder(prompt);
    return root;
}

// Builds the closed control (caption and arrow) plus a template for the open list: a scroll rect
// with a masked viewport, whose content holds a single toggle item. The order matters near the
// end: the dropdown gets its texts and template before its options, and the template is switched
// off last.
sr::Ref<GameObject> DefaultControls::CreateDropdown(const Resources& resources)
{
    const sr::Ref<GameObject> root = CreateUIElementRoot(kDropdownName, s_ThickElementSize);
    const sr::Ref<GameObject> label = CreateUIObject(kTextName, root.Get());
    const sr::Ref<GameObject> arrow = CreateUIObject("Arrow", root.Get());
    const sr::Ref<GameObject> templateObject = CreateUIObject("Template", root.Get());
    const sr::Ref<GameObject> viewport = CreateUIObject("Viewport", templateObject.Get());
    const sr::Ref<GameObject> content = CreateUIObject("Content", viewport.Get());
    const sr::Ref<GameObject> item = CreateUIObject("Item", content.Get());
    const sr::Ref<GameObject> itemBackground = CreateUIObject("Item Background", item.Get());
    const sr::Ref<GameObject> itemCheckmark = CreateUIObject("Item Checkmark", item.Get());
    const sr::Ref<GameObject> itemLabel = CreateUIObject("Item Label", item.Get());

    const sr::Ref<GameObject> scrollbarObject = CreateScrollbar(resources);
    scrollbarObject->set_name(Utf8(kScrollbarName).Get());
    SetParentAndAlign(scrollbarObject.Get(), templateObject.Get());
    const sr::Ref<Scrollbar> scrollbar = scrollbarObject->GetComponent<Scrollbar>();
    // The direction is changed before the size is read, because the width that sizeDelta reports
    // afterwards is kept as the bar's thickness. The zero height delta then makes the bar as tall
    // as the template, and the right-hand pivot keeps it inside the template's edge.
    scrollbar->SetDirection(ScrollbarDirection::BottomToTop, true);
    RectTransform* scrollbarRect = RectOf(scrollbarObject.Get());
    SetAnchors(scrollbarRect, Vector2(1, 0), Vector2(1, 1));
    scrollbarRect->set_pivot(Vector2(1, 1));
    scrollbarRect->set_sizeDelta(Vector2(scrollbarRect->get_sizeDelta().x, 0));

    const sr::Ref<Text> itemText = AddText(itemLabel.Get());
    itemText->set_alignment(TextAnchor::MiddleLeft);
    // No sprite: the row background is a plain fill in a light grey.
    const sr::Ref<Image> itemBackgroundImage = AddImage(itemBackground.Get(), nullptr, false);
    itemBackgroundImage->set_color(Color(245.0f / 255.0f, 245.0f / 255.0f, 245.0f / 255.0f, 1));
    const sr::Ref<Image> itemCheckmarkImage = AddImage(itemCheckmark.Get(), resources.checkmark, false);
    const sr::Ref<Toggle> itemToggle = item->AddComponent<Toggle>();
    itemToggle->set_targetGraphic(itemBackgroundImage);
    itemToggle->m_Graphic = itemCheckmarkImage;
    itemToggle->set_isOn(true);

    AddImage(templateObject.Get(), resources.standard, true);
    const sr::Ref<ScrollRect> scrollRect = templateObject->AddComponent<ScrollRect>();
    scrollRect->set_content(sr::Ref<RectTransform>(RectOf(content.Get())));
    scrollRect->set_viewport(sr::Ref<RectTransform>(RectOf(viewport.Get())));
    scrollRect->set_horizontal(false);
    scrollRect->set_movementType(MovementType::Clamped);
    scrollRect->set_verticalScrollbar(scrollbar);
    scrollRect->set_verticalScrollbarVisibility(ScrollbarVisibility::AutoHideAndExpandViewport);
    // Negative spacing lets the viewport reach 3 under the bar, so a bar 20 wide takes only 17
    // from it.
    scrollRect->set_verticalScrollbarSpacing(-3);

    AddImage(viewport.Get(), resources.mask, true);
    // The image is needed as the mask's shape, but is not drawn itself.
    viewport->AddComponent<Mask>()->set_showMaskGraphic(false);

    const sr::Ref<Text> caption = AddText(label.Get());
    caption->set_alignment(TextAnchor::MiddleLeft);
    AddImage(arrow.Get(), resources.dropdown, false);

    AddImage(root.Get(), resources.standard, true)->set_color(s_DefaultSelectableColor);
    const sr::Ref<Dropdown> dropdown = root->AddComponent<Dropdown>();
    // Fetches the image added to the root just above, so that line must stay before this one.
    dropdown->set_targetGraphic(root->GetComponent<Image>());
    dropdown->set_template(sr::Ref<RectTransform>(RectOf(templateObject.Get())));
    dropdown->set_captionText(caption);
    dropdown->set_itemText(itemText);
    itemText->set_text(Utf8(kOptionTexts[0]).Get());
    const sr::Ref<sr::List<sr::Ref<sr::String>>> texts = sr::New<sr::List<sr::Ref<sr::String>>>();
    for (const char* option : kOptionTexts)
        texts->Add(Utf8(option));
    // The caption is given no text directly in this builder. RefreshShownValue has to follow both
    // set_captionText and AddOptions, so that there is a label to write to and an option to show.
    dropdown->AddOptions(texts);
    dropdown->RefreshShownValue();

    RectTransform* labelRect = RectOf(label.Get());
    SetAnchors(labelRect, Vector2(0, 0), Vector2(1, 1));
    // The right inset of 25 ends the caption where the arrow begins: the arrow is 20 wide and
    // centred 15 from the right edge, so it covers the stretch from 25 to 5.
    SetOffsets(labelRect, Vector2(10, 6), Vector2(-25, -7));

    RectTransform* arrowRect = RectOf(arrow.Get());
    SetAnchors(arrowRect, Vector2(1, 0.5f), Vector2(1, 0.5f));
    arrowRect->set_sizeDelta(Vector2(20, 20));
    arrowRect->set_anchoredPosition(Vector2(-15, 0));

    RectTransform* templateRect = RectOf(templateObject.Get());
    // Anchored along the root's bottom edge with its pivot at the top, so the list hangs downwards
    // at the root's width, 150 high. The offset of 2 makes it overlap the root slightly.
    SetAnchors(templateRect, Vector2(0, 0), Vector2(1, 0));
    templateRect->set_pivot(Vector2(0.5f, 1));
    templateRect->set_anchoredPosition(Vector2(0, 2));
    templateRect->set_sizeDelta(Vector2(0, 150));

    RectTransform* viewportRect = RectOf(viewport.Get());
    Stretch(viewportRect);
    viewportRect->set_sizeDelta(Vector2(-18, 0));
    // With the pivot at the top left, the 18 taken off the width comes off the right side, where
    // the scrollbar is.
    viewportRect->set_pivot(Vector2(0, 1));

    RectTransform* contentRect = RectOf(content.Get());
    SetAnchors(contentRect, Vector2(0, 1), Vector2(1, 1));
    contentRect->set_pivot(Vector2(0.5f, 1));
    contentRect->set_anchoredPosition(Vector2(0, 0));
    // One 20 high item centred in 28 leaves 4 above and 4 below. The top pivot keeps the content's
    // upper edge in place when its height changes.
    contentRect->set_sizeDelta(Vector2(0, 28));

    RectTransform* itemRect = RectOf(item.Get());
    SetAnchors(itemRect, Vector2(0, 0.5f), Vector2(1, 0.5f));
    itemRect->set_sizeDelta(Vector2(0, 20));

    Stretch(RectOf(itemBackground.Get()));

    RectTransform* checkmarkRect = RectOf(itemCheckmark.Get());
    SetAnchors(checkmarkRect, Vector2(0, 0.5f), Vector2(0, 0.5f));
    checkmarkRect->set_sizeDelta(Vector2(20, 20));
    // The 20 wide mark is centred at 10, so it ends at 20, which is where the item label starts.
    checkmarkRect->set_anchoredPosition(Vector2(10, 0));

    RectTransform* itemLabelRect = RectOf(itemLabel.Get());
    SetAnchors(itemLabelRect, Vector2(0, 0), Vector2(1, 1));
    SetOffsets(itemLabelRect, Vector2(20, 1), Vector2(-10, -2));

    // Hidden only after everything is wired, so a new dropdown shows its caption and arrow without
    // the list.
    templateObject->SetActive(false);
    return root;
}

// The root carries the scroll rect and the frame; the viewport clips the content, and the two bars
// are the root's own children, so the mask does not cut them off.
sr::Ref<GameObject> DefaultControls::CreateScrollView(const Resources& resources)
{
    const sr::Ref<GameObject> root = CreateUIElementRoot(kScrollViewName, Vector2(200, 200));
    const sr::Ref<GameObject> viewport = CreateUIObject("Viewport", root.Get());
    const sr::Ref<GameObject> content = CreateUIObject("Content", viewport.Get());

    const sr::Ref<GameObject> horizontal = CreateScrollbar(resources);
    horizontal->set_name(Utf8(kHorizontalScrollbarName).Get());
    SetParentAndAlign(horizontal.Get(), root.Get());
    RectTransform* horizontalRect = RectOf(horizontal.Get());
    SetAnchors(horizontalRect, Vector2(0, 0), Vector2(1, 0));
    horizontalRect->set_pivot(Vector2(0, 0));
    // Keeps the bar's thickness of 20 and drops its fixed length; the anchors stretch it along the
    // bottom edge.
    horizontalRect->set_sizeDelta(Vector2(0, horizontalRect->get_sizeDelta().y));

    const sr::Ref<GameObject> vertical = CreateScrollbar(resources);
    vertical->set_name(Utf8(kVerticalScrollbarName).Get());
    SetParentAndAlign(vertical.Get(), root.Get());
    // As in the dropdown, this must come before sizeDelta is read, since x is then taken as the
    // thickness of the upright bar.
    vertical->GetComponent<Scrollbar>()->SetDirection(ScrollbarDirection::BottomToTop, true);
    RectTransform* verticalRect = RectOf(vertical.Get());
    SetAnchors(verticalRect, Vector2(1, 0), Vector2(1, 1));
    verticalRect->set_pivot(Vector2(1, 1));
    verticalRect->set_sizeDelta(Vector2(verticalRect->get_sizeDelta().x, 0));

    RectTransform* viewportRect = RectOf(viewport.Get());
    Stretch(viewportRect);
    viewportRect->set_pivot(Vector2(0, 1));
    AddImage(viewport.Get(), resources.mask, true);
    viewport->AddComponent<Mask>()->set_showMaskGraphic(false);

    RectTransform* contentRect = RectOf(content.Get());
    SetAnchors(contentRect, Vector2(0, 1), Vector2(1, 1));
    // The content is as wide as the viewport and 300 high. In the default 200 high root it
    // overflows vertically only, so there is something to scroll from the start.
    contentRect->set_sizeDelta(Vector2(0, 300));
    contentRect->set_pivot(Vector2(0, 1));

    const sr::Ref<ScrollRect> scrollRect = root->AddComponent<ScrollRect>();
    scrollRect->set_content(sr::Ref<RectTransform>(contentRect));
    scrollRect->set_viewport(sr::Ref<RectTransform>(viewportRect));
    scrollRect->set_horizontalScrollbar(horizontal->GetComponent<Scrollbar>());
    scrollRect->set_verticalScrollbar(vertical->GetComponent<Scrollbar>());
    // Both bars hide when they are not needed and give their space back to the viewport, which is
    // why the viewport above is stretched with no room set aside for them.
    scrollRect->set_horizontalScrollbarVisibility(ScrollbarVisibility::AutoHideAndExpandViewport);
    scrollRect->set_verticalScrollbarVisibility(ScrollbarVisibility::AutoHideAndExpandViewport);
    scrollRect->set_horizontalScrollbarSpacing(-3);
    scrollRect->set_verticalScrollbarSpacing(-3);

    AddImage(root.Get(), resources.background, true)->set_color(s_PanelColor);
    return root;
}

} // namespace KolviEngine::UI
