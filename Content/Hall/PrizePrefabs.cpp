/*
 * Writes the notice board, its row and the prize shop as three separate prefabs made of widgets
 * alone. Pages that take turns on screen share a parent and overlap, and none is written inactive,
 * so run-time code has to choose between them. What must stay available across pages, such as the
 * shop's tabs or the board's close button, hangs on the common parent instead of on a page. Texts
 * and pictures that depend on data are written empty.
 */
#include "Content/Hall/PrizePrefabs.h"

#include "Content/Hall/FormWidgets.h"
#include "Game/Hall/UI/Lobby/NoticeBoardNames.h"
#include "Game/Hall/UI/Lobby/PrizeShopNames.h"
#include "UI/Controls/Button.h"
#include "UI/Controls/ScrollRect.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/RawImage.h"
#include "UI/Graphics/Text.h"

namespace HallContent
{
namespace
{
namespace ui = KolviEngine::UI;
namespace Board = GameHall::UI::NoticeBoardNames;
namespace Shop = GameHall::UI::PrizeShopNames;
using namespace UiContent;

// A path without a slash comes back whole, because npos + 1 wraps to 0.
std::string PrizeLastPart(const char* path)
{
    const std::string text = path;
    return text.substr(text.rfind('/') + 1);
}

// A button of the panel's art with its label.
std::string AddPrizeButton(UiSceneWriter& writer, const std::string& parent, const char* name, const char* label,
                           const char* panelSprite, CentredRect rect, const KolviEngine::Color& tint)
{
    const std::string button = writer.AddGameObject(name, parent, kWidget, {SpriteImage(panelSprite, true, tint), Behave<ui::Button>()},
                                                    Centred(rect));
    writer.AddGameObject("Label", button, kWidget, {TextOf(label, 26)}, &Stretch);
    return button;
}

// The list and the detail pane fill the same rectangle, with the pane written second. Both leave
// the top strip of the body free for the caption and the close button.
void AddBoard(UiSceneWriter& writer, const char* panelSprite)
{
    const std::string root = writer.AddGameObject(PrizeLastPart(Board::kPrefab), "", kRect, {}, &Stretch);
    // The scroll rect gets no callback, so it is written with its defaults and no content is
    // linked to it here.
    const std::string body = writer.AddGameObject(Board::kBody, root, kWidget,
                                                  {SpriteImage(panelSprite, true), Behave<ui::ScrollRect>()},
                                                  Centred({0, 0, 900, 600}));
    writer.AddGameObject("Caption", body, kWidget, {TextOf("公告", 32)}, Centred({0, 260, 300, 48}));
    AddPrizeButton(writer, body, Board::kCloseButton, "关闭", panelSprite, {380, 260, 110, 52}, ScriptColor(0.9f, 0.9f, 0.9f));
    writer.AddGameObject(Board::kListContent, body, kRect, {}, Centred({0, -20, 840, 500}));
    const std::string detail = writer.AddGameObject(Board::kDetailPane, body, kWidget,
                                                    {SpriteImage(panelSprite, true, ScriptColor(0.85f, 0.85f, 0.9f))},
                                                    Centred({0, -20, 840, 500}));
    writer.AddGameObject(Board::kDetailText, detail, kWidget, {TextOf("", 26, ScriptColor(0.1f, 0.1f, 0.15f))},
                         Centred({0, 30, 780, 400}));
    // As a child of the detail pane, the back button appears and disappears with it, while the
    // close button belongs to the body and stays.
    AddPrizeButton(writer, detail, Board::kBackButton, "返回", panelSprite, {300, -210, 160, 56}, ScriptColor(0.9f, 0.9f, 0.9f));
}

// The catalogue, the form and the records are siblings under the root, so each can be switched on
// or off as one object. The catalogue and the records share one rectangle; the form's is a little
// taller.
void AddShop(UiSceneWriter& writer, const char* panelSprite)
{
    const KolviEngine::Color plain = ScriptColor(0.9f, 0.9f, 0.9f);
    const KolviEngine::Color tab = ScriptColor(0.45f, 0.7f, 0.95f);
    const std::string root = writer.AddGameObject(PrizeLastPart(Shop::kPrefab), "", kWidget, {SpriteImage(panelSprite, true)},
                                                  Centred({0, 0, 1000, 640}));
    // The catalogue with its template tile.
    const std::string catalogue = writer.AddGameObject(Shop::kCataloguePage, root, kRect, {}, Centred({0, -40, 940, 480}));
    const std::string content = writer.AddGameObject(Shop::kContent, catalogue, kRect, {}, &Stretch);
    // The tile's parts are stacked to fit its height of 260. The cost ends at -80, and the button
    // runs from -83 to -127 with the edge at -130, so making any of them taller needs a taller
    // tile.
    const std::string tile = writer.AddGameObject(Shop::kTemplateTile, content, kWidget,
                                                  {SpriteImage(panelSprite, true, ScriptColor(0.8f, 0.8f, 0.85f))},
                                                  Centred({-320, 100, 260, 260}));
    writer.AddGameObject(Shop::kTileName, tile, kWidget, {TextOf("", 24)}, Centred({0, 100, 240, 40}));
    // The frame is 5 points larger than the picture each way, which leaves a border of 2.5 on
    // every side. The picture is its child, so the two move together.
    const std::string frame = writer.AddGameObject(Shop::kTileFrame, tile, kWidget,
                                                   {SpriteImage(panelSprite, true, ScriptColor(0.95f, 0.85f, 0.4f))},
                                                   Centred({0, 10, 125, 85}));
    writer.AddGameObject(Shop::kTilePicture, frame, kWidget, {Behave<ui::RawImage>()}, Centred({0, 0, 120, 80}));
    writer.AddGameObject(Shop::kTileCost, tile, kWidget, {TextOf("", 24)}, Centred({0, -60, 240, 40}));
    AddPrizeButton(writer, tile, Shop::kTileButton, "兑换", panelSprite, {0, -105, 140, 44}, ScriptColor(0.45f, 0.85f, 0.45f));
    // The form.
    const std::string form = writer.AddGameObject(Shop::kForm, root, kRect, {}, Centred({0, -20, 940, 540}));
    writer.AddGameObject(Shop::kFormPicture, form, kWidget, {Behave<ui::RawImage>()}, Centred({-320, 120, 120, 80}));
    writer.AddGameObject(Shop::kFormName, form, kWidget, {TextOf("", 28)}, Centred({-320, 30, 260, 44}));
    writer.AddGameObject(Shop::kFormCost, form, kWidget, {TextOf("", 26)}, Centred({-320, -20, 260, 44}));
    const char* hints[3] = {"手机号码", "真实姓名", "收货地址"};
    FieldLook look{panelSprite, ScriptColor(0.95f, 0.95f, 0.97f)};
    look.hintSize = 22;
    // Inputs step down by 90 from y 150, to 60 and -30. A fourth at -120 would end at -152 and run
    // into the submit button, whose top is at -140. The hints pair with the input names by index.
    for (int32_t i = 0; i < 3; ++i)
        AddInputField(writer, form, Shop::kFormInputs[i], hints[i], look, {160, 150 - 90 * float(i), 520, 64});
    AddPrizeButton(writer, form, Shop::kFormSubmit, "提交", panelSprite, {160, -170, 200, 60}, ScriptColor(0.45f, 0.85f, 0.45f));
    // The records with their template row.
    const std::string records = writer.AddGameObject(Shop::kRecords, root, kRect, {}, Centred({0, -40, 940, 480}));
    const std::string rows = writer.AddGameObject(Shop::kRecordRows, records, kRect, {}, &Stretch);
    const std::string row = writer.AddGameObject(Shop::kRecordTemplate, rows, kWidget,
                                                 {SpriteImage(panelSprite, true, ScriptColor(0.8f, 0.8f, 0.85f))},
                                                 Centred({0, 200, 900, 64}));
    // The texts sit at -330, -110 and 110, each 210 wide, which leaves gaps of 10. The third ends
    // at 215, clear of the status column that starts at 260.
    for (int32_t i = 0; i < 3; ++i)
        writer.AddGameObject(Shop::kRecordTexts[i], row, kWidget, {TextOf("", 22)},
                             Centred({-330 + 220 * float(i), 0, 210, 40}));
    writer.AddGameObject(Shop::kRecordStatus, row, kWidget, {TextOf("", 22)}, Centred({340, 0, 160, 40}));
    // The return button, the tabs and the points.
    AddPrizeButton(writer, root, Shop::kReturnButton, "返回", panelSprite, {420, 280, 120, 56}, plain);
    // The tab places are relative to the bar, so they fall at -320 and -80 from the root's centre.
    // The bar ends at 40, the points run from 120 to 320 and the return button from 360 to 480, so
    // the top strip has little room left.
    const std::string tabs = writer.AddGameObject(Shop::kTabBar, root, kRect, {}, Centred({-200, 280, 480, 64}));
    AddPrizeButton(writer, tabs, Shop::kCatalogueTab, "奖品", panelSprite, {-120, 0, 200, 56}, tab);
    AddPrizeButton(writer, tabs, Shop::kRecordsTab, "兑换记录", panelSprite, {120, 0, 200, 56}, tab);
    writer.AddGameObject(Shop::kPoints, root, kWidget, {TextOf("0", 28)}, Centred({220, 280, 200, 48}));
}
} // namespace

// AddPrizePrefabs writes this row as well, so a file that gets it from there should not have it
// added again, or it would hold two roots of the same name.
void AddNoticeBoardRow(UiSceneWriter& writer, const char* panelSprite)
{
    const std::string row = writer.AddGameObject(PrizeLastPart(Board::kRowPrefab), "", kWidget,
                                                 {SpriteImage(panelSprite, true, ScriptColor(0.8f, 0.8f, 0.85f))},
                                                 Centred({0, 0, 820, 100}));
    writer.AddGameObject(Board::kRowPicture, row, kWidget, {Behave<ui::RawImage>()}, Centred({-330, 0, 120, 80}));
    writer.AddGameObject(Board::kRowTitle, row, kWidget, {TextOf("", 28)}, Centred({80, 0, 600, 48}));
}

std::vector<const sr::ClassInfo*> PrizePrefabScripts()
{
    // Lists only the raw image class. The images, texts, buttons, scroll rect and input fields
    // used here need their classes among the writer's scripts from elsewhere. The pointer refers
    // to the class's own information and is not the caller's to free.
    return {&ui::RawImage::Class()};
}

std::vector<std::string> AddPrizePrefabs(UiSceneWriter& writer, const char* panelSprite)
{
    AddBoard(writer, panelSprite);
    AddNoticeBoardRow(writer, panelSprite);
    AddShop(writer, panelSprite);
    // The full path constants are returned in the order written: board, row, shop. The objects
    // themselves carry just the last part of each.
    return {Board::kPrefab, Board::kRowPrefab, Shop::kPrefab};
}
} // namespace HallContent
