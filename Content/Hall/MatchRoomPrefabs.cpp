/*
 * Writes the match view's widgets below a view path the caller supplies. The texts are written
 * empty and carry no behaviour, so they show nothing until run-time code fills them in. Each
 * group's path comes back from the writer and becomes the parent of its lines, so a group has to
 * be written before its texts.
 */
#include "Content/Hall/MatchRoomPrefabs.h"

#include "Game/Hall/UI/Lobby/MatchRoomViewNames.h"
#include "UI/Controls/Button.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"

namespace HallContent
{
namespace
{
namespace ui = KolviEngine::UI;
namespace MatchNames = GameHall::UI::MatchRoomNames;
using namespace UiContent;

// A line of text on the panel, centred at its place.
void AddMatchLine(UiSceneWriter& writer, const std::string& parent, const char* name, CentredRect place, int32_t size,
                  const KolviEngine::Color& colour)
{
    writer.AddGameObject(name, parent, kWidget, {TextOf("", size, colour)}, Centred(place));
}
} // namespace

void AddMatchRoomView(UiSceneWriter& writer, const LobbyArt& art, const std::string& view)
{
    const KolviEngine::Color gold = ScriptColor(1, 0.85f, 0.3f);
    const KolviEngine::Color plain = ScriptColor(1, 1, 1);
    // The panel is a sibling of the texts and the button, not their parent. Their places are
    // therefore measured from the view's centre, and moving the panel moves nothing else.
    writer.AddGameObject("Panel", view, kWidget, {SpriteImage(art.panelSprite, true, ScriptColor(0.15f, 0.2f, 0.35f, 0.9f))},
                         Centred({0, 0, 1000, 560}));
    const std::string prizes = writer.AddGameObject(MatchNames::kPrizeGroup, view, kRect, {}, Centred({-250, 120, 440, 260}));
    // Lines step down by 60 from y 90, so places 0, 1 and 2 sit at 90, 30 and -30. Value A follows
    // at -100 and ends at -120, just inside the group's lower edge of -130, so a fourth prize line
    // would not fit.
    for (int place = 0; place < 3; ++place)
        AddMatchLine(writer, prizes, MatchNames::kPrizeTexts[place], {0, 90 - 60 * float(place), 400, 50}, 32, gold);
    AddMatchLine(writer, prizes, MatchNames::kValueAText, {0, -100, 400, 40}, 26, plain);
    const std::string values = writer.AddGameObject(MatchNames::kValueGroup, view, kRect, {}, Centred({250, 120, 440, 260}));
    for (int index = 0; index < 3; ++index)
        AddMatchLine(writer, values, MatchNames::kValueTexts[index], {0, 80 - 60 * float(index), 400, 44}, 26, plain);
    AddMatchLine(writer, view, MatchNames::kCountText, {-250, -60, 440, 44}, 28, plain);
    AddMatchLine(writer, view, MatchNames::kMissingText, {250, -60, 440, 44}, 28, plain);
    AddMatchLine(writer, view, MatchNames::kStartText, {-250, -130, 440, 44}, 26, plain);
    AddMatchLine(writer, view, MatchNames::kCountdownText, {250, -130, 440, 44}, 30, gold);
    const std::string button = writer.AddGameObject(MatchNames::kSignUpButton, view, kWidget,
                                                    {SpriteImage(art.panelSprite, true, ScriptColor(0.95f, 0.6f, 0.2f)),
                                                     Behave<ui::Button>()},
                                                    Centred({0, -220, 260, 80}));
    writer.AddGameObject(MatchNames::kSignUpLabel, button, kWidget, {TextOf("报名", 30)}, &Stretch);
}
} // namespace HallContent
