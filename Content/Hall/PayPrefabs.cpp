/*
 * Builds the payment dialog and the two product rows as plain widgets, and draws the currency icon
 * texel by texel. Names that are paths are split in two: the last part names the object and the
 * rest gives its parent. The dialog's product page and the rows share one set of size constants,
 * so the page's grid cells match the row prefabs. The second row refers to the currency icon by
 * sprite name, so a file holding the rows needs that sprite too.
 */
#include "Content/Hall/PayPrefabs.h"

#include <algorithm>
#include <cmath>

#include "Game/Hall/UI/HallUiNames.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "UI/Controls/Button.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"
#include "UI/Layout/GridLayoutGroup.h"

namespace HallContent
{
namespace
{
namespace ui = KolviEngine::UI;
namespace Names = GameHall::UI::Names;
using namespace UiContent;

constexpr ColorRGBA32 kNoteFace(70, 160, 96, 255);
constexpr ColorRGBA32 kNoteBand(150, 214, 160, 255);
constexpr ColorRGBA32 kNoteSeal(230, 240, 220, 255);
// A product row's size and the gap between rows: four rows fill the 440-point product page.
constexpr float kShopRowWidth = 860, kShopRowHeight = 96, kShopRowSpacing = 12;
// The channel buttons' labels, by channel value.
constexpr const char* kChannelLabels[5] = {"支付宝", "微信支付", "点卡", "智付", "苹果商店"};

// The part of the pixel (x, y) inside a circle about the texture's centre, 0 to 1.
float CircleCoverage(int32_t x, int32_t y, float radius)
{
    // Distances run from the pixel's middle, hence the added 0.5, to the texture's centre at 24.
    // With radius 8, pixel (31, 24) is about 7.52 away and gives 0.98, while (32, 24) is about
    // 8.51 away and gives 0. A distance equal to the radius gives exactly 0.5.
    const float centre = float(kPayIconSize) * 0.5f;
    const float distance = std::hypot(float(x) + 0.5f - centre, float(y) + 0.5f - centre);
    return std::clamp(radius - distance + 0.5f, 0.0f, 1.0f);
}

// The object's own name: the last part of its path.
std::string PayObjectName(const std::string& path)
{
    // With no slash, rfind gives npos, and adding 1 wraps it to 0, so a plain name comes back
    // whole.
    return path.substr(path.rfind('/') + 1);
}

// The parent of a child given by its path below the prefab's root.
std::string Under(const std::string& root, const char* path)
{
    // "A/B/C" gives root + "/A/B"; a path without a slash lies directly below the root, so the
    // root itself is the answer.
    const std::string child = path;
    const size_t slash = child.rfind('/');
    return slash == std::string::npos ? root : root + "/" + child.substr(0, slash);
}

// The path decides both the object's name and its parent, and the rectangle is measured from that
// parent's centre. Changing a path constant can therefore move the button on screen as well as in
// the tree.
void AddLabelledButton(UiSceneWriter& writer, const std::string& root, const char* path, const char* label,
                       const char* sprite, CentredRect rect, const KolviEngine::Color& tint)
{
    const std::string button = writer.AddGameObject(PayObjectName(path), Under(root, path), kWidget,
                                                    {SpriteImage(sprite, true, tint), Behave<ui::Button>()}, Centred(rect));
    writer.AddGameObject("Label", button, kWidget, {TextOf(label, 28)}, &Stretch);
}

// The channel page, the product page and the card page share one rectangle, and none of them is
// written inactive. Picking the page to show is left to the code that opens the dialog.
std::string AddPanel(UiSceneWriter& writer, const char* panelSprite)
{
    const std::string root = writer.AddGameObject(PayObjectName(Names::kPayPanelPrefab), "", kRect, {}, &Stretch);
    // The body grows from nothing when the dialog opens.
    const std::string body = writer.AddGameObject(Names::kPayBody, root, kWidget, {SpriteImage(panelSprite, true)},
                                                  [](Kolvi::GameObject& object) {
                                                      // A callback stands in for the usual Centred because
                                                      // the scale has to be written together with the
                                                      // place. The zero scale also applies to everything
                                                      // below the body, so the dialog stays invisible
                                                      // until something raises it.
                                                      PlaceCentred(object, {0, 0, 960, 600});
                                                      object.QueryComponent<Transform>()->SetLocalScale(Vector3f(0, 0, 0));
                                                  });
    writer.AddGameObject("CoinIcon", body, kWidget, {SpriteImage(kCoinSprite)}, Centred({-400, 250, 48, 48}));
    // Only the last part of the constant is used and the body is passed as the parent by hand. If
    // such a constant moves to another parent, this call has to change with it, unlike the
    // buttons, which work out their parent from the path.
    writer.AddGameObject(PayObjectName(Names::kPayGold), body, kWidget, {TextOf("0", 30)}, Centred({-200, 250, 320, 48}));
    AddLabelledButton(writer, root, Names::kPayBackButton, "返回", panelSprite, {400, 250, 120, 56},
                      ScriptColor(0.9f, 0.9f, 0.9f));
    writer.AddGameObject(PayObjectName(Names::kPayNotice), body, kWidget, {TextOf("", 28)}, Centred({0, 0, 800, 60}));
    writer.AddGameObject(PayObjectName(Names::kPayChannelPage), body, kRect, {}, Centred({0, -40, 900, 440}));
    // Three buttons go in the upper row and two in the lower. Value 2 gives column 2 % 3 - 1 = 1,
    // so x 280 and y 90; value 4 gives column 0, so x 0 and y -90. The value also indexes the
    // names and the labels, so both arrays must keep the same order.
    for (int32_t value = 0; value < 5; ++value)
        AddLabelledButton(writer, root, Names::kPayChannelButtons[value], kChannelLabels[value], panelSprite,
                          {float(value % 3 - 1) * 280, value < 3 ? 90.0f : -90.0f, 240, 120},
                          ScriptColor(0.45f, 0.7f, 0.95f));
    const std::string shop =
        writer.AddGameObject(PayObjectName(Names::kPayShop), body, kRect, {}, Centred({0, -40, 900, 440}));
    // The rows stack down the page in product order, each the row prefab's size.
    writer.AddGameObject(Names::kShopItems, shop, kRect, {Behave<ui::GridLayoutGroup>([](ui::GridLayoutGroup& grid, UiWriting&) {
                             // Four rows take 4 * 96 + 3 * 12 = 420 points of the page's 440. The
                             // single fixed column keeps the products in one stack whatever the
                             // page's width.
                             grid.set_cellSize(KolviEngine::Vector2(kShopRowWidth, kShopRowHeight));
                             grid.set_spacing(KolviEngine::Vector2(0, kShopRowSpacing));
                             grid.set_constraint(ui::GridLayoutGroup::Constraint::FixedColumnCount);
                             grid.set_constraintCount(1);
                             grid.set_childAlignment(KolviEngine::TextAnchor::UpperCenter);
                         })},
                         &Stretch);
    writer.AddGameObject(PayObjectName(Names::kPayCardPage), body, kWidget, {TextOf("点卡充值", 28)},
                         Centred({0, -40, 900, 440}));
    return root;
}

// Both rows have this layout and differ only in name and icon. The offsets are written for a row
// 860 wide: the amount ends at -20, the price runs from 0 to 200, and the buy button from 250 to
// 410, inside the edge at 430. Changing kShopRowWidth does not move them.
std::string AddRow(UiSceneWriter& writer, const char* prefabPath, const char* icon, const char* panelSprite)
{
    const std::string root = writer.AddGameObject(PayObjectName(prefabPath), "", kWidget,
                                                  {SpriteImage(panelSprite, true, ScriptColor(0.8f, 0.8f, 0.85f))},
                                                  Centred({0, 0, kShopRowWidth, kShopRowHeight}));
    writer.AddGameObject("Icon", root, kWidget, {SpriteImage(icon)}, Centred({-380, 0, 48, 48}));
    writer.AddGameObject(Names::kShopRowAmount, root, kWidget, {TextOf("", 28)}, Centred({-180, 0, 320, 48}));
    writer.AddGameObject(Names::kShopRowPrice, root, kWidget, {TextOf("", 28)}, Centred({100, 0, 200, 48}));
    AddLabelledButton(writer, root, Names::kShopRowBuyButton, "购买", panelSprite, {330, 0, 160, 64},
                      ScriptColor(0.45f, 0.85f, 0.45f));
    return root;
}
} // namespace

UiContent::DrawnTexture CurrencyTexture()
{
    DrawnTexture drawn{kPayIconSize, kPayIconSize, {}};
    for (int32_t y = 0; y < kPayIconSize; ++y)
        for (int32_t x = 0; x < kPayIconSize; ++x)
        {
            // The note covers x 2 to 45 and y 10 to 37, which centres it on the same point as the
            // seal.
            const bool onNote = y >= 10 && y < 38 && x >= 2 && x < 46;
            ColorRGBA32 texel = (y >= 20 && y < 28) ? kNoteBand : kNoteFace;
            // The coverage serves only as an in-or-out test here, so the seal has a hard edge. It
            // comes after the band's colour so that the seal lies over the band.
            if (CircleCoverage(x, y, 8) > 0.5f)
                texel = kNoteSeal;
            // Alpha is set last because each colour assigned above brings its own alpha of 255.
            // Texels outside the note keep a note colour with alpha 0, so filtering at the edge
            // mixes in no foreign colour.
            texel.a = onNote ? 255 : 0;
            // Texels are appended row by row with x running fastest, 48 * 48 = 2304 in all, so the
            // loops must not be swapped.
            drawn.texels.push_back(texel);
        }
    return drawn;
}

void AddPayArt(UiSceneWriter& writer)
{
    writer.AddSprite(kCurrencySprite, CurrencyTexture());
}

std::vector<std::string> AddPayPrefabs(UiSceneWriter& writer, const char* panelSprite)
{
    AddPanel(writer, panelSprite);
    AddRow(writer, Names::kShopRowPrefabs[0], kCoinSprite, panelSprite);
    AddRow(writer, Names::kShopRowPrefabs[1], kCurrencySprite, panelSprite);
    // These are the full path constants, while the objects were written under just their last
    // parts. The order is the dialog, the coin row, then the currency row.
    return {Names::kPayPanelPrefab, Names::kShopRowPrefabs[0], Names::kShopRowPrefabs[1]};
}
} // namespace HallContent
