#include "Content/Hall/LobbyPrefabs.h"

#include <cstring>
#include <string>

#include "Content/Hall/MatchRoomPrefabs.h"
#include "Content/Hall/PrefabPaths.h"
#include "Game/Hall/UI/HallUiNames.h"
#include "Game/Hall/UI/Lobby/NoticeMarquee.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "UI/Controls/Button.h"
#include "UI/Controls/ScrollRect.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"

namespace HallContent
{
namespace
{
namespace ui = KolviEngine::UI;
namespace Names = GameHall::UI::Names;
using namespace UiContent;

static_assert(std::string_view(kLobbyPrefabPaths[0]) == Names::kLobbyPrefab &&
                  std::string_view(kLobbyPrefabPaths[1]) == Names::kNoticeListPrefab &&
                  std::string_view(kLobbyPrefabPaths[2]) == Names::kNoticeRowPrefab,
              "the written prefabs are the ones the lobby loads");

// A prefab's or child's own name: the path's last part.
const char* NameOf(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// A button of the panel art with its label over it.
std::string AddLabelledButton(UiSceneWriter& writer, const LobbyArt& art, const std::string& parent, const std::string& name,
                              const char* label, CentredRect rect, const KolviEngine::Color& tint)
{
    const std::string button = writer.AddGameObject(name, parent, kWidget,
                                                    {SpriteImage(art.panelSprite, true, tint), Behave<ui::Button>()},
                                                    Centred(rect));
    writer.AddGameObject("Label", button, kWidget, {TextOf(label, 24)}, &Stretch);
    return button;
}

// A bar: a row of six buttons side by side.
void AddBar(UiSceneWriter& writer, const LobbyArt& art, const std::string& content, const std::string& name,
            const char* const (&labels)[6], CentredRect place, float buttonWidth, const KolviEngine::Color& tint)
{
    const std::string bar = writer.AddGameObject(name, content, kWidget, {SpriteImage(art.panelSprite, true, ScriptColor(0.15f, 0.15f, 0.22f, 0.85f))},
                                                 Centred(place));
    const std::string row = writer.AddGameObject("Row", bar, kRect, {}, &Stretch);
    const float step = place.width / 6;
    for (int i = 0; i < 6; ++i)
        AddLabelledButton(writer, art, row, NameOf(Names::kLobbyBarButtons[i]), labels[i],
                          {-place.width / 2 + step * (float(i) + 0.5f), 0, buttonWidth, place.height - 20}, tint);
}

// The table view's parents of its items (a list of rows, a board of tables) and its buttons: the
// page turns on either side and the table request below.
void AddTableView(UiSceneWriter& writer, const LobbyArt& art, const std::string& view)
{
    // Both paths name their parent first: "Tables/..." and "Buttons/...".
    const auto parentName = [](const std::string& path) { return path.substr(0, path.find('/')); };
    const std::string tables = writer.AddGameObject(parentName(Names::kTableListContainer), view, kRect, {}, &Stretch);
    writer.AddGameObject(NameOf(Names::kTableListContainer), tables, kRect, {}, Centred({0, 20, 1200, 600}));
    writer.AddGameObject(NameOf(Names::kTableBoardContainer), tables, kRect, {}, Centred({0, 20, 1200, 600}));
    const std::string buttons = writer.AddGameObject(parentName(Names::kTableButtons[0]), view, kRect, {}, &Stretch);
    const char* const labels[] = {"<", ">", "快速加入"};
    const CentredRect places[] = {{-640, 20, 80, 120}, {640, 20, 80, 120}, {0, -300, 240, 70}};
    for (size_t i = 0; i < std::size(labels); ++i)
        AddLabelledButton(writer, art, buttons, NameOf(Names::kTableButtons[i]), labels[i], places[i], kPlainTint);
}

// The room view's host of the room entry and the arrows' group with the previous and next arrows.
void AddRoomView(UiSceneWriter& writer, const LobbyArt& art, const std::string& view)
{
    writer.AddGameObject(Names::kRoomEntryHost, view, kRect, {}, &Stretch);
    const std::string arrows = writer.AddGameObject(Names::kRoomSwitchGroup, view, kRect, {}, &Stretch);
    AddLabelledButton(writer, art, arrows, NameOf(Names::kRoomPreviousArrow), "<", {-640, 20, 80, 120}, kPlainTint);
    AddLabelledButton(writer, art, arrows, NameOf(Names::kRoomNextArrow), ">", {640, 20, 80, 120}, kPlainTint);
}

void AddLobby(UiSceneWriter& writer, const LobbyArt& art)
{
    const std::string root = writer.AddGameObject(NameOf(Names::kLobbyPrefab), "", kRect, {}, &Stretch);
    // The video draws over its own background; the static one stands where no video plays.
    writer.AddGameObject(Names::kLobbyVideoBackground, root, kWidget, {SpriteImage(art.blockerSprite, false, ScriptColor(0.10f, 0.16f, 0.30f))},
                         &Stretch);
    writer.AddGameObject(Names::kLobbyStaticBackground, root, kWidget,
                         {SpriteImage(art.blockerSprite, false, ScriptColor(0.12f, 0.20f, 0.34f))}, &Stretch);
    const std::string content = writer.AddGameObject(Names::kLobbyContent, root, kRect, {}, &Stretch);
    const std::string views = writer.AddGameObject("Views", content, kRect, {}, &Stretch);
    for (const char* view : {Names::kLobbyCarousel, Names::kLobbyRoomView, Names::kLobbyTableView, Names::kLobbyMatchView})
        writer.AddGameObject(NameOf(view), views, kRect, {}, &Stretch);
    AddMatchRoomView(writer, art, views + "/" + NameOf(Names::kLobbyMatchView));
    AddTableView(writer, art, views + "/" + NameOf(Names::kLobbyTableView));
    AddRoomView(writer, art, views + "/" + NameOf(Names::kLobbyRoomView));
    const std::string board = writer.AddGameObject("NoticeBoard", content, kRect, {}, Centred({0, 290, 900, 50}));
    writer.AddGameObject("Store", board, kWidget, {SpriteImage(art.panelSprite, true, ScriptColor(0.2f, 0.2f, 0.3f, 0.7f))},
                         &Stretch);
    AddLabelledButton(writer, art, content, NameOf(Names::kLobbyReturnButton), "退出", {640, -350, 140, 70},
                      ScriptColor(0.85f, 0.45f, 0.45f));
    const char* const firstLabels[6] = {"公告", "商城", "奖品", "银行", "排行", "官网"};
    AddBar(writer, art, content, NameOf(Names::kLobbyFirstBar), firstLabels, {-60, -350, 1080, 90}, 160,
           ScriptColor(0.95f, 0.75f, 0.25f));
    const char* const secondLabels[6] = {"在线", "领奖", "礼包", "记录", "分享", "设置"};
    AddBar(writer, art, content, NameOf(Names::kLobbySecondBar), secondLabels, {360, 360, 660, 70}, 100,
           ScriptColor(0.45f, 0.70f, 0.95f));
    const std::string badge = writer.AddGameObject(NameOf(Names::kLobbyBadge), content, kWidget,
                                                   {SpriteImage(art.panelSprite, true, ScriptColor(0.2f, 0.2f, 0.3f))},
                                                   Centred({-540, 355, 340, 80}));
    writer.AddGameObject(Names::kBadgeHead, badge, kWidget, {SpriteImage(art.panelSprite, true, ScriptColor(0.9f, 0.9f, 0.9f))},
                         Centred({-125, 0, 64, 64}));
    writer.AddGameObject(Names::kBadgeGold, badge, kWidget, {TextOf("0", 30, ScriptColor(1, 0.85f, 0.3f))},
                         Centred({40, 0, 240, 60}));
    // The marquee's strip under the notice board; its text starts empty and crosses the strip.
    const std::string marquee = writer.AddGameObject(NameOf(Names::kLobbyMarquee), content, kWidget,
                                                     {SpriteImage(art.panelSprite, true, ScriptColor(0.1f, 0.1f, 0.15f, 0.6f))},
                                                     Centred({0, 235, 900, 44}));
    writer.AddGameObject(GameHall::UI::NoticeMarquee::kTextChild, marquee, kWidget,
                         {TextOf("", 24, ScriptColor(1, 0.9f, 0.5f))}, Centred({0, 0, 900, 40}));
    const std::string decoration = writer.AddGameObject(Names::kLobbyHomeDecoration, root, kRect, {}, &Stretch);
    // Two buttons above the carousel's arrows on each side, two below them on the right.
    const char* const decorationLabels[4] = {"下载", "公告", "兑换", "申请"};
    const float decorationHeights[4] = {250, 155, -170, -265};
    for (int i = 0; i < 4; ++i)
        AddLabelledButton(writer, art, decoration, Names::kLobbyDecorationButtons[i], decorationLabels[i],
                          {640, decorationHeights[i], 120, 85}, ScriptColor(0.55f, 0.85f, 0.55f));
    // The web form's and the contact panel's openers, on the other side.
    const char* const objectLabels[2] = {"表单", "客服"};
    for (int i = 0; i < 2; ++i)
        AddLabelledButton(writer, art, decoration, Names::kLobbyObjectButtons[i], objectLabels[i],
                          {-640, decorationHeights[i], 120, 85}, ScriptColor(0.55f, 0.85f, 0.55f));
    // The lobby's own objects lie over the lobby, under its popups.
    writer.AddGameObject(Names::kLobbyContactAnchor, root, kRect, {}, Centred({300, 252, 10, 10}));
    writer.AddGameObject(Names::kLobbyObjects, root, kRect, {}, &Stretch);
    // Last, so the popups lie over the whole lobby.
    writer.AddGameObject(Names::kLobbyPopupHost, root, kRect, {}, &Stretch);
}

void AddNoticeList(UiSceneWriter& writer, const LobbyArt& art)
{
    const std::string root = writer.AddGameObject(NameOf(Names::kNoticeListPrefab), "", kRect, {}, &Stretch);
    writer.AddGameObject("Blocker", root, kWidget, {SpriteImage(art.blockerSprite)}, &Stretch);
    // The body opens from nothing.
    const std::string body = writer.AddGameObject(Names::kNoticeListBody, root, kWidget, {SpriteImage(art.panelSprite, true)},
                                                  [](Kolvi::GameObject& object) {
                                                      PlaceCentred(object, {0, 0, 960, 640});
                                                      object.QueryTransform()->SetLocalScale(Vector3f(0, 0, 0));
                                                  });
    const std::string list = writer.AddGameObject(NameOf(Names::kNoticeListRoot), body, kRect, {Behave<ui::ScrollRect>()},
                                                  Centred({0, -20, 860, 500}));
    writer.AddGameObject(Names::kNoticeListContent, list, kRect, {}, &Stretch);
    const std::string detail = writer.AddGameObject(Names::kNoticeListDetail, list, kWidget,
                                                    {SpriteImage(art.panelSprite, true, ScriptColor(0.9f, 0.9f, 0.95f))},
                                                    &Stretch);
    writer.AddGameObject(Names::kNoticeListDetailText, detail, kWidget, {TextOf("", 26, ScriptColor(0.1f, 0.1f, 0.1f))},
                         Centred({0, 0, 800, 440}));
    AddLabelledButton(writer, art, body, NameOf(Names::kNoticeListBackButton), "返回", {-380, 280, 140, 56},
                      ScriptColor(0.9f, 0.9f, 0.9f));
    AddLabelledButton(writer, art, body, NameOf(Names::kNoticeListCloseButton), "关闭", {400, 280, 120, 56},
                      ScriptColor(0.85f, 0.45f, 0.45f));
    const std::string links = writer.AddGameObject(NameOf(Names::kNoticeListLinks), body, kRect, {}, Centred({0, -295, 600, 40}));
    writer.AddGameObject("Site", links, kWidget, {TextOf("访问官网", 24, ScriptColor(0.5f, 0.8f, 1))}, &Stretch);
}

void AddNoticeRow(UiSceneWriter& writer, const LobbyArt& art)
{
    const std::string row = writer.AddGameObject(NameOf(Names::kNoticeRowPrefab), "", kWidget,
                                                 {SpriteImage(art.panelSprite, true, ScriptColor(0.85f, 0.85f, 0.9f))},
                                                 Centred({0, 0, 820, 90}));
    writer.AddGameObject(Names::kNoticeRowTitle, row, kWidget, {TextOf("", 28, ScriptColor(0.1f, 0.1f, 0.1f))},
                         Centred({0, 18, 780, 40}));
    writer.AddGameObject(Names::kNoticeRowSubtitle, row, kWidget, {TextOf("", 20, ScriptColor(0.3f, 0.3f, 0.3f))},
                         Centred({0, -22, 780, 30}));
}
} // namespace

void AddLobbyPrefabs(UiSceneWriter& writer, const LobbyArt& art)
{
    AddLobby(writer, art);
    AddNoticeList(writer, art);
    AddNoticeRow(writer, art);
}
} // namespace HallContent
