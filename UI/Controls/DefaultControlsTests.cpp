// The standard control builders: root names and sizes, the wiring of each control's parts, the
// sprites and colours, the input field's placeholder and the layer a parent hands down.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "UI/Controls/Button.h"
#include "UI/Controls/DefaultControls.h"
#include "UI/Controls/Dropdown.h"
#include "UI/Controls/InputField.h"
#include "UI/Controls/ScrollRect.h"
#include "UI/Controls/Scrollbar.h"
#include "UI/Controls/Slider.h"
#include "UI/Graphics/RawImage.h"
#include "UI/Testing/GraphicTestFixture.h"

namespace KolviEngine::UI {

constexpr const char* kBuilderTestAssembly = "DefaultControlsTests.dll";

namespace {

using Builder = sr::Ref<GameObject> (*)(const DefaultControls::Resources&);

class DefaultControlsTest : public Testing::GraphicTest
{
protected:
    // Seven separate sprites, so a pointer comparison tells which one a builder used. standard and
    // background share a size, and only their last argument differs, so size alone could not tell
    // them apart.
    DefaultControlsTest() : GraphicTest(kBuilderTestAssembly)
    {
        m_Canvas = NewCanvas("canvas");
        m_Resources.standard = Testing::NewSprite(32, 32, 100, Vector4(8, 8, 8, 8));
        m_Resources.background = Testing::NewSprite(32, 32, 100, Vector4(4, 4, 4, 4));
        m_Resources.inputField = Testing::NewSprite(32, 32, 100, Vector4(6, 6, 6, 6));
        m_Resources.knob = Testing::NewSprite(16, 16, 100);
        m_Resources.checkmark = Testing::NewSprite(16, 16, 100);
        m_Resources.dropdown = Testing::NewSprite(16, 16, 100);
        m_Resources.mask = Testing::NewSprite(16, 16, 100, Vector4(2, 2, 2, 2));
    }
    // Built and placed under the canvas, so the canvas takes it down at the end.
    sr::Ref<GameObject> Build(Builder builder)
    {
        // The builder hands back a root with no parent. Parenting it is a step of its own, so a
        // test that needs the bare root, or another parent, calls the builder directly instead of
        // Build.
        const sr::Ref<GameObject> root = builder(m_Resources);
        DefaultControls::SetParentAndAlign(root.Get(), m_Canvas);
        return root;
    }
    // Gives null when Find has no match, so a test that looks up a part asserts the result before
    // using it.
    static sr::Ref<GameObject> Child(GameObject* parent, const char* name)
    {
        const sr::Ref<Transform> found = parent->get_transform()->Find(sr::String::FromUtf8(name).Get());
        return found ? found->get_gameObject() : nullptr;
    }
    // Compares with a small tolerance because channels such as 50 / 255 have no exact float value.
    static void ExpectColor(const Color& actual, const Color& expected)
    {
        EXPECT_NEAR(actual.r, expected.r, 1e-6f);
        EXPECT_NEAR(actual.g, expected.g, 1e-6f);
        EXPECT_NEAR(actual.b, expected.b, 1e-6f);
        EXPECT_NEAR(actual.a, expected.a, 1e-6f);
    }
    // Compares exactly, which holds because the expected sizes and offsets are whole numbers that
    // floats represent without rounding. The text in what names the quantity when a check fails.
    static void ExpectVector(const Vector2& actual, const Vector2& expected, const char* what)
    {
        EXPECT_EQ(actual.x, expected.x) << what;
        EXPECT_EQ(actual.y, expected.y) << what;
    }

    // Set once in the constructor. A test's roots end up below it, directly or through another
    // parent.
    GameObject* m_Canvas = nullptr;
    DefaultControls::Resources m_Resources;
};

TEST_F(DefaultControlsTest, EachRootHasItsNameAndStandardSize)
{
    // One row per builder: the function, the root name it must give and the size delta it must
    // set.
    struct Case
    {
        Builder builder;
        const char* name;
        Vector2 size;
    };
    // The panel's zero size is not an empty control: a size delta is counted from the anchors, and
    // the panel's anchors span its parent, so zero means exactly as large as the parent.
    const Case cases[] = {
        {&DefaultControls::CreateButton, DefaultControls::kButtonName, Vector2(160, 30)},
        {&DefaultControls::CreateText, DefaultControls::kTextName, Vector2(160, 30)},
        {&DefaultControls::CreateInputField, DefaultControls::kInputFieldName, Vector2(160, 30)},
        {&DefaultControls::CreateDropdown, DefaultControls::kDropdownName, Vector2(160, 30)},
        {&DefaultControls::CreateSlider, DefaultControls::kSliderName, Vector2(160, 20)},
        {&DefaultControls::CreateScrollbar, DefaultControls::kScrollbarName, Vector2(160, 20)},
        {&DefaultControls::CreateToggle, DefaultControls::kToggleName, Vector2(160, 20)},
        {&DefaultControls::CreateImage, DefaultControls::kImageName, Vector2(100, 100)},
        {&DefaultControls::CreateRawImage, DefaultControls::kRawImageName, Vector2(100, 100)},
        {&DefaultControls::CreateScrollView, DefaultControls::kScrollViewName, Vector2(200, 200)},
        {&DefaultControls::CreatePanel, DefaultControls::kPanelName, Vector2(0, 0)},
    };
    for (const Case& c : cases)
    {
        // A failed EXPECT lets the loop go on, so the trace names the row that each failure
        // belongs to.
        SCOPED_TRACE(c.name);
        // Not through Build: the missing parent is itself checked below, and the size is read as
        // the builder left it.
        const sr::Ref<GameObject> root = c.builder(m_Resources);
        EXPECT_EQ(root->get_name()->ToUtf8(), c.name);
        EXPECT_FALSE(root->get_transform()->get_parent()) << "not parented";
        ExpectVector(RectOf(root.Get())->get_sizeDelta(), c.size, "size");
        // Parented only after the checks, so that this root too is taken down with the canvas.
        DefaultControls::SetParentAndAlign(root.Get(), m_Canvas);
    }
}

TEST_F(DefaultControlsTest, ThePanelStretchesOverItsParentInThePanelColour)
{
    const sr::Ref<GameObject> panel = Build(&DefaultControls::CreatePanel);
    RectTransform* rect = RectOf(panel.Get());
    // Anchors from (0, 0) to (1, 1), together with the zero position here and the zero size delta
    // checked in the table above, make the panel's rectangle equal to its parent's.
    ExpectVector(rect->get_anchorMin(), Vector2(0, 0), "anchor min");
    ExpectVector(rect->get_anchorMax(), Vector2(1, 1), "anchor max");
    ExpectVector(rect->get_anchoredPosition(), Vector2(0, 0), "position");
    const sr::Ref<Image> image = panel->GetComponent<Image>();
    ASSERT_TRUE(image);
    ExpectColor(image->get_color(), Color(1, 1, 1, 0.392f));
    EXPECT_EQ(image->get_type(), ImageType::Sliced);
    EXPECT_EQ(image->get_sprite().Get(), m_Resources.background.Get());
}

TEST_F(DefaultControlsTest, TextsAreTheTextGreyAndTheButtonsLabelRepeatsItsName)
{
    const sr::Ref<GameObject> text = Build(&DefaultControls::CreateText);
    const sr::Ref<UI::Text> sample = text->GetComponent<UI::Text>();
    ASSERT_TRUE(sample);
    // The grey is written out, about 0.196 for each channel, instead of going through s_TextColor.
    // This check therefore does not move along when the constant is edited, while the label's
    // check below does.
    ExpectColor(sample->get_color(), Color(50.0f / 255, 50.0f / 255, 50.0f / 255, 1));
    EXPECT_EQ(sample->get_text()->ToUtf8(), DefaultControls::kTextSample);

    const sr::Ref<GameObject> button = Build(&DefaultControls::CreateButton);
    const sr::Ref<GameObject> label = Child(button.Get(), DefaultControls::kTextName);
    ASSERT_TRUE(label) << "the label shares the text builder's name";
    const sr::Ref<UI::Text> labelText = label->GetComponent<UI::Text>();
    // The caption is compared with the same constant as the root's name, so renaming the control
    // renames its label too.
    EXPECT_EQ(labelText->get_text()->ToUtf8(), DefaultControls::kButtonName);
    EXPECT_EQ(labelText->get_alignment(), TextAnchor::MiddleCenter);
    ExpectColor(labelText->get_color(), DefaultControls::s_TextColor);
    EXPECT_TRUE(button->GetComponent<Button>());
    EXPECT_EQ(button->GetComponent<Image>()->get_sprite().Get(), m_Resources.standard.Get());
    ExpectColor(button->GetComponent<Image>()->get_color(), Color(1, 1, 1, 1));
}

TEST_F(DefaultControlsTest, ABuiltInputFieldShowsItsPlaceholderOverAPlainEmptyText)
{
    const sr::Ref<GameObject> root = Build(&DefaultControls::CreateInputField);
    const sr::Ref<InputField> field = root->GetComponent<InputField>();
    ASSERT_TRUE(field);
    const sr::Ref<UI::Text> text = field->get_textComponent();
    ASSERT_TRUE(text);
    // The empty text is the state in which the placeholder has to be visible, so it is settled
    // before the placeholder is looked at.
    EXPECT_EQ(text->get_text()->ToUtf8(), "");
    EXPECT_FALSE(text->get_richText());
    // The cast gives null for a graphic that is not a Text, which the next assertion catches.
    const sr::Ref<UI::Text> placeholder = sr::As<UI::Text>(field->get_placeholder().Get());
    ASSERT_TRUE(placeholder);
    // The component's own flag and its active state are asked for separately, as either could hide
    // the placeholder.
    EXPECT_TRUE(placeholder->get_enabled());
    EXPECT_TRUE(placeholder->IsActive()) << "shown";
    EXPECT_EQ(placeholder->get_text()->ToUtf8(), DefaultControls::kInputPlaceholder);
    EXPECT_EQ(placeholder->get_fontStyle(), FontStyle::Italic);
    // The placeholder keeps the colour of normal text and differs in alpha only.
    Color halfAlpha = DefaultControls::s_TextColor;
    halfAlpha.a = 0.5f;
    ExpectColor(placeholder->get_color(), halfAlpha);
    // Both parts must have the same inset, so that typed text begins where the placeholder stood.
    for (UI::Text* part : {text.Get(), placeholder.Get()})
    {
        RectTransform* rect = RectOf(part->get_gameObject().Get());
        // The offsets from the anchors: the position less the size's part below the pivot, plus
        // the part above.
        const Vector2 position = rect->get_anchoredPosition(), size = rect->get_sizeDelta(), pivot = rect->get_pivot();
        // With a centre pivot, for instance, a size of (-20, -13) and a position of (0, -0.5) give
        // 0 + 10 = 10 and -0.5 + 6.5 = 6 here, then 0 - 10 = -10 and -0.5 - 6.5 = -7 for the
        // maximum. Such halves are exact in floats, so ExpectVector can be used.
        ExpectVector(Vector2(position.x - size.x * pivot.x, position.y - size.y * pivot.y), Vector2(10, 6), "offset min");
        ExpectVector(Vector2(position.x + size.x * (1 - pivot.x), position.y + size.y * (1 - pivot.y)), Vector2(-10, -7),
                     "offset max");
    }
}

TEST_F(DefaultControlsTest, TheValueControlsAreWiredToTheirParts)
{
    const sr::Ref<GameObject> sliderObject = Build(&DefaultControls::CreateSlider);
    const sr::Ref<Slider> slider = sliderObject->GetComponent<Slider>();
    ASSERT_TRUE(slider);
    EXPECT_EQ(slider->get_fillRect()->get_gameObject()->get_name()->ToUtf8(), "Fill");
    EXPECT_EQ(slider->get_handleRect()->get_gameObject()->get_name()->ToUtf8(), "Handle");
    // Compared by game object because the graphic and the rectangle are two different components
    // of the handle.
    EXPECT_EQ(slider->get_targetGraphic()->get_gameObject().Get(), slider->get_handleRect()->get_gameObject().Get());
    EXPECT_EQ(slider->get_direction(), SliderDirection::LeftToRight);

    const sr::Ref<GameObject> toggleObject = Build(&DefaultControls::CreateToggle);
    const sr::Ref<Toggle> toggle = toggleObject->GetComponent<Toggle>();
    EXPECT_TRUE(toggle->get_isOn());
    // A toggle refers to two graphics with different roles: m_Graphic carries the checkmark
    // sprite, while the target graphic sits on the Background object. Checking both catches the
    // two being swapped.
    ASSERT_TRUE(toggle->m_Graphic);
    EXPECT_EQ(sr::As<Image>(toggle->m_Graphic.Get())->get_sprite().Get(), m_Resources.checkmark.Get());
    EXPECT_EQ(toggle->get_targetGraphic()->get_gameObject()->get_name()->ToUtf8(), "Background");

    const sr::Ref<GameObject> view = Build(&DefaultControls::CreateScrollView);
    const sr::Ref<ScrollRect> scroll = view->GetComponent<ScrollRect>();
    ASSERT_TRUE(scroll);
    ASSERT_TRUE(scroll->get_horizontalScrollbar());
    ASSERT_TRUE(scroll->get_verticalScrollbar());
    // Both bars have the same type, so the object names are what shows that neither sits in the
    // other's slot.
    EXPECT_EQ(scroll->get_horizontalScrollbar()->get_gameObject()->get_name()->ToUtf8(),
              DefaultControls::kHorizontalScrollbarName);
    EXPECT_EQ(scroll->get_verticalScrollbar()->get_gameObject()->get_name()->ToUtf8(),
              DefaultControls::kVerticalScrollbarName);
    EXPECT_EQ(scroll->get_verticalScrollbar()->get_direction(), ScrollbarDirection::BottomToTop);
    EXPECT_EQ(scroll->get_verticalScrollbarVisibility(), ScrollbarVisibility::AutoHideAndExpandViewport);
    EXPECT_EQ(scroll->get_horizontalScrollbarSpacing(), -3.0f);
    // The content's height delta of 300 compares with 200 for the view's root, and the zero width
    // adds nothing to what the anchors give.
    ExpectVector(scroll->get_content()->get_sizeDelta(), Vector2(0, 300), "content");
    ExpectColor(view->GetComponent<Image>()->get_color(), DefaultControls::s_PanelColor);
}

TEST_F(DefaultControlsTest, ABuiltDropdownHasItsTemplateHiddenAndTheFirstOptionShown)
{
    const sr::Ref<GameObject> root = Build(&DefaultControls::CreateDropdown);
    const sr::Ref<Dropdown> dropdown = root->GetComponent<Dropdown>();
    ASSERT_TRUE(dropdown);
    ASSERT_TRUE(dropdown->get_template());
    // Asks for the template's own flag, which is off even though the dropdown around it is active.
    // Dropdown::Show switches it on only while it builds a list.
    EXPECT_FALSE(dropdown->get_template()->get_gameObject()->get_activeSelf());
    EXPECT_EQ(dropdown->get_options()->Count(), 3);
    EXPECT_EQ(dropdown->get_captionText()->get_text()->ToUtf8(), DefaultControls::kOptionTexts[0]);
    // The item text belongs to the template, so this is sample content; Dropdown::AddItem writes
    // the real option's text into each copy.
    EXPECT_EQ(dropdown->get_itemText()->get_text()->ToUtf8(), DefaultControls::kOptionTexts[0]);
    // The argument true makes the search cover inactive objects, without which nothing below the
    // hidden template would be found.
    const sr::Ref<Scrollbar> bar = dropdown->get_template()->GetComponentInChildren<Scrollbar>(true);
    ASSERT_TRUE(bar);
    // This bar keeps the general scrollbar name, unlike the two bars of a scroll view, which have
    // names of their own.
    EXPECT_EQ(bar->get_gameObject()->get_name()->ToUtf8(), DefaultControls::kScrollbarName);
    EXPECT_EQ(bar->get_direction(), ScrollbarDirection::BottomToTop);
}

TEST_F(DefaultControlsTest, AChildParentedUnderLayerFiveTakesItWithEveryDescendant)
{
    GameObject* parent = NewRectObject("layered", m_Canvas);
    parent->set_layer(5);
    // A dropdown suits this test because part of its tree is inactive, and the layer has to reach
    // those objects as well.
    const sr::Ref<GameObject> dropdown = DefaultControls::CreateDropdown(m_Resources);
    DefaultControls::SetParentAndAlign(dropdown.Get(), parent);
    EXPECT_EQ(dropdown->get_transform()->get_parent().Get(), TransformOf(parent));
    int32_t visited = 0;
    // Held in a std::function captured by reference so that the lambda can call itself. It walks
    // by child index, which includes inactive children.
    std::function<void(Transform*)> expectLayer = [&](Transform* transform) {
        ++visited;
        EXPECT_EQ(transform->get_gameObject()->get_layer(), 5) << transform->get_gameObject()->get_name()->ToUtf8();
        for (int32_t i = 0; i < transform->get_childCount(); ++i)
            expectLayer(transform->GetChild(i).Get());
    };
    expectLayer(dropdown->get_transform().Get());
    // Guards against a walk that passes because it saw too little: one that stopped at the root
    // would leave visited at 1.
    EXPECT_GT(visited, 12) << "the hidden template's subtree too";

    const sr::Ref<GameObject> loose = DefaultControls::CreateButton(m_Resources);
    // A null parent is accepted and leaves the object as it was built, without a parent and on
    // layer 0.
    DefaultControls::SetParentAndAlign(loose.Get(), nullptr);
    EXPECT_FALSE(loose->get_transform()->get_parent());
    EXPECT_EQ(loose->get_layer(), 0);
    // Placed under the canvas at last so that it is taken down with the rest.
    DefaultControls::SetParentAndAlign(loose.Get(), m_Canvas);
}

} // namespace
} // namespace KolviEngine::UI
