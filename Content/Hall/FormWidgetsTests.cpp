// The form widgets' looks over the panel art they sit on: the hint, the typed text and a toggle's
// label each stand out from what lies under them by a contrast of at least 4.5:1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Content/Hall/FormWidgets.h"
#include "Content/Hall/HallFrameArt.h"

namespace HallContent
{
namespace
{
// The relative luminance of a colour of channels in [0, 1].
double Luminance(double r, double g, double b)
{
    const auto linear = [](double channel) {
        return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

double Contrast(double a, double b)
{
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The panel's middle, tinted as an image tints its sprite.
double PanelLuminance(const KolviEngine::Color& tint)
{
    const UiContent::DrawnTexture panel = PanelTexture();
    const ColorRGBA32 middle = panel.texels.at(size_t(kPanelTextureSize / 2) * size_t(kPanelTextureSize) + kPanelTextureSize / 2);
    return Luminance(middle.r / 255.0 * tint.r, middle.g / 255.0 * tint.g, middle.b / 255.0 * tint.b);
}

double LuminanceOf(const KolviEngine::Color& colour)
{
    return Luminance(colour.r, colour.g, colour.b);
}

TEST(FormWidgetsTest, HintsTypedTextAndToggleLabelsAreLegibleOverThePanel)
{
    const FieldLook field{"panel"};
    const double frame = PanelLuminance(field.frame);
    EXPECT_GE(Contrast(LuminanceOf(field.hint), frame), 4.5) << "the hint";
    EXPECT_GE(Contrast(LuminanceOf(field.ink), frame), 4.5) << "the typed text";
    // A toggle's label lies beside its box, on the untinted panel of its window.
    const ToggleLook toggle{"panel"};
    EXPECT_GE(Contrast(LuminanceOf(toggle.label), PanelLuminance(UiContent::ScriptColor(1, 1, 1))), 4.5) << "the label";
}
} // namespace
} // namespace HallContent
