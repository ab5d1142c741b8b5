/*
 * Builds four popup hierarchies through one scene writer, each builder starting at a root object
 * with an empty parent. AddGameObject gives back a path, which the builder passes on as the parent
 * of the next level, so a parent is written before its children. Names that the behaviours look up
 * come from their own constants, while positions are offsets from the parent's centre worked out
 * here. The public function runs the four builders in turn on the same writer and sprite, and a
 * separate function draws the grey picture that the application form refers to by name.
 */
#include "Content/Hall/ProfilePrefabs.h"

#include <string>

#include "Content/Hall/FormWidgets.h"
#include "Content/Hall/PrefabPaths.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "UI/Controls/Button.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"

namespace HallContent
{
namespace
{
namespace ui = KolviEngine::UI;
using namespace UiContent;
using GameHall::GameRecordEntry;
using GameHall::UI::ApplicationPanel;
using GameHall::UI::ContactPanel;
using GameHall::UI::WebFormPanel;

// The fields' hints: the web form's first value is typed twice.
constexpr const char* kWebFormHints[4] = {"请输入", "请再次输入", "请输入", "请输入"};
// Matched by index to ApplicationPanel::kInputNames, so reordering either list puts a hint on the
// wrong field.
constexpr const char* kApplicationHints[6] = {"姓名", "手机号码", "身份证号", "开户银行", "银行卡号", "开户地址"};

// The caption is a child named "Label" that stretches over the button and so follows its size.
// That name is part of a lookup path ("Window/Status/SubmitButton/Label"), so it can't be changed
// here alone.
void AddButton(UiSceneWriter& writer, const std::string& parent, const char* name, const char* label, const char* panelSprite,
               CentredRect rect)
{
    const std::string button = writer.AddGameObject(
        name, parent, kWidget, {SpriteImage(panelSprite, true, ScriptColor(0.45f, 0.75f, 0.95f)), Behave<ui::Button>()},
        Centred(rect));
    writer.AddGameObject("Label", button, kWidget, {TextOf(label, 28)}, &Stretch);
}

// The inputs sit in their own group because the lookups go through it ("Inputs/First"), while the
// submit button hangs directly under the root.
void AddWebForm(UiSceneWriter& writer, const char* panelSprite)
{
    const std::string root = writer.AddGameObject(LastPart(kWebFormPrefab), "", kWidget, {SpriteImage(panelSprite, true)},
                                                  Centred({0, 0, 720, 520}));
    const std::string inputs = writer.AddGameObject(WebFormPanel::kInputGroup, root, kRect, {}, Centred({0, 40, 600, 360}));
    // Four fields from the top down at y 135, 45, -45 and -135. At 64 high they leave gaps of 26,
    // and the outer edges at 167 and -167 stay inside the group's half height of 180.
    for (int i = 0; i < 4; ++i)
        AddInputField(writer, inputs, WebFormPanel::kInputNames[i], kWebFormHints[i], {panelSprite},
                      {0, 135.0f - 90.0f * float(i), 560, 64});
    AddButton(writer, root, WebFormPanel::kSubmitButton, "提交", panelSprite, {0, -200, 220, 64});
}

void AddContact(UiSceneWriter& writer, const char* panelSprite)
{
    // The panel covers the screen, so a tap beside the entries reaches it.
    const std::string root = writer.AddGameObject(LastPart(kContactPrefab), "", kWidget,
                                                  {SpriteImage(panelSprite, true, ScriptColor(0, 0, 0, 0.35f))}, &Stretch);
    const std::string content = writer.AddGameObject(ContactPanel::kContent, root, kWidget, {SpriteImage(panelSprite, true)},
                                                     Centred({0, 0, 520, 360}));
    const char* labels[3] = {"发送邮件", "拨打电话", "发送短信"};
    // Entry centres lie at y 100, 0 and -100, so buttons 72 high leave gaps of 28. Name and label
    // share the index, so both lists must keep the same order.
    for (int i = 0; i < 3; ++i)
        AddButton(writer, content, ContactPanel::kEntryNames[i], labels[i], panelSprite, {0, 100.0f - 100.0f * float(i), 420, 72});
}

// The root is a bare full-screen rectangle without an image; the visible window is its child. Form
// and photos stand side by side in the window: the form spans x -560 to 0 and the photo area 40 to
// 560, with the status strip below both.
void AddApplication(UiSceneWriter& writer, const char* panelSprite)
{
    const std::string root = writer.AddGameObject(LastPart(kApplicationPrefab), "", kRect, {}, &Stretch);
    const std::string window = writer.AddGameObject(ApplicationPanel::kRoot, root, kWidget, {SpriteImage(panelSprite, true)},
                                                    Centred({0, 0, 1200, 700}));
    const std::string form = writer.AddGameObject(ApplicationPanel::kForm, window, kRect, {}, Centred({-280, 60, 560, 520}));
    // Six fields at y 210 down to -210 in steps of 84. With a height of 64 the outer edges reach
    // 242 and -242, inside the form's half height of 260.
    for (int i = 0; i < 6; ++i)
        AddInputField(writer, form, ApplicationPanel::kInputNames[i], kApplicationHints[i], {panelSprite},
                      {0, 210.0f - 84.0f * float(i), 520, 64});
    const std::string photos = writer.AddGameObject(ApplicationPanel::kPhotoArea, window, kRect, {}, Centred({300, 60, 520, 520}));
    const std::string pairs = writer.AddGameObject(ApplicationPanel::kPhotoPairs, photos, kRect, {}, &Stretch);
    // Two pairs at y 130 and -130, each 240 high, which leaves 20 between them. The children have
    // the same names in both pairs, so only the pair's own name tells the two pictures and pick
    // buttons apart.
    for (int i = 0; i < 2; ++i)
    {
        const std::string pair = writer.AddGameObject(ApplicationPanel::kPhotoNames[i], pairs, kRect, {},
                                                      Centred({0, 130.0f - 260.0f * float(i), 520, 240}));
        writer.AddGameObject(ApplicationPanel::kPhoto, pair, kWidget, {SpriteImage(kPhotoPlaceholderSprite)},
                             Centred({-100, 0, 200, 200}));
        AddButton(writer, pair, ApplicationPanel::kPickButton, "选择照片", panelSprite, {150, 0, 200, 64});
    }
    const std::string status = writer.AddGameObject(ApplicationPanel::kStatusArea, window, kRect, {}, Centred({0, -300, 1100, 80}));
    // Written empty, so nothing is read here until a text is set.
    writer.AddGameObject(ApplicationPanel::kStatusText, status, kWidget, {TextOf("", 28)}, Centred({-250, 0, 560, 60}));
    AddButton(writer, status, ApplicationPanel::kSubmitButton, "提交", panelSprite, {300, 0, 220, 64});
    AddButton(writer, window, ApplicationPanel::kCloseButton, "关闭", panelSprite, {520, 300, 120, 56});
}

void AddRecordRow(UiSceneWriter& writer, const char* panelSprite)
{
    const std::string row = writer.AddGameObject(LastPart(kRecordRowPrefab), "", kWidget,
                                                 {SpriteImage(panelSprite, true), Behave<ui::Button>()}, Centred({0, 0, 1000, 80}));
    const char* texts[5] = {GameRecordEntry::kFirstNameText, GameRecordEntry::kFirstScoreText, GameRecordEntry::kRecordText,
                            GameRecordEntry::kRecordNumberText, GameRecordEntry::kDateText};
    // Five columns centred at x -400, -200, 0, 200 and 400. A width of 190 leaves 10 between
    // neighbours, and the outer edges at 495 stay within the row's half width of 500.
    for (int i = 0; i < 5; ++i)
        writer.AddGameObject(texts[i], row, kWidget, {TextOf("", 24)}, Centred({-400.0f + 200.0f * float(i), 0, 190, 40}));
    // Folded until the first tap.
    const std::string detail = writer.AddGameObject(GameRecordEntry::kDetail, row, kWidget, {SpriteImage(panelSprite, true)},
                                                    [](Kolvi::GameObject& object) {
                                                        // The top edge is -170 + 130 = -40, exactly the
                                                        // row's lower edge, so the detail hangs directly
                                                        // beneath the row. A change to either height needs a
                                                        // new offset.
                                                        PlaceCentred(object, {0, -170, 1000, 260});
                                                        // Placing and switching off share one callback,
                                                        // since Centred alone would leave the object active.
                                                        // The player rows below are children and stay out of
                                                        // sight with it.
                                                        object.SetActive(false);
                                                    });
    // For four rows the centres are y 95, 32, -31 and -94. Rows of 56 leave gaps of 7 inside the
    // half height of 130; a larger kDetailRowCount would run past the lower edge.
    for (int i = 0; i < GameRecordEntry::kDetailRowCount; ++i)
    {
        const std::string player = writer.AddGameObject(GameRecordEntry::kDetailRowPrefix + std::to_string(i), detail, kRect, {},
                                                        Centred({0, 95.0f - 63.0f * float(i), 960, 56}));
        writer.AddGameObject(GameRecordEntry::kRowName, player, kWidget, {TextOf("", 24)}, Centred({-300, 0, 300, 40}));
        writer.AddGameObject(GameRecordEntry::kRowScores[0], player, kWidget, {TextOf("", 24)}, Centred({50, 0, 200, 40}));
        writer.AddGameObject(GameRecordEntry::kRowScores[1], player, kWidget, {TextOf("", 24)}, Centred({300, 0, 200, 40}));
    }
}
} // namespace

// Texels are appended row by row, so the loops must visit exactly width times height of them, here
// 32 * 32 = 1024. The picture is the same when flipped either way, so it doesn't matter which row
// is taken as the top.
UiContent::DrawnTexture PhotoPlaceholderTexture()
{
    UiContent::DrawnTexture drawn{kPhotoPlaceholderSize, kPhotoPlaceholderSize, {}};
    for (int32_t y = 0; y < kPhotoPlaceholderSize; ++y)
        for (int32_t x = 0; x < kPhotoPlaceholderSize; ++x)
        {
            // The two diagonals: in row 0 they hit x 0 and 31, in row 10 they hit x 10 and 21.
            const bool cross = x == y || x == kPhotoPlaceholderSize - 1 - y;
            const bool rim = x == 0 || y == 0 || x == kPhotoPlaceholderSize - 1 || y == kPhotoPlaceholderSize - 1;
            const uint8_t grey = cross || rim ? 140 : 215;
            drawn.texels.push_back(ColorRGBA32(grey, grey, grey, 255));
        }
    return drawn;
}

void AddProfilePrefabs(UiSceneWriter& writer, const char* panelSprite)
{
    // No builder uses a path from another, so the order only decides how the roots follow each
    // other in the file.
    AddWebForm(writer, panelSprite);
    AddContact(writer, panelSprite);
    AddApplication(writer, panelSprite);
    AddRecordRow(writer, panelSprite);
}
} // namespace HallContent
