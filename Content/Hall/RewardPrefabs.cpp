/*
 * Writes three popup hierarchies, using a small helper that turns paths below a popup's root into
 * a parent and a name for the scene writer. Making the helper already writes the root and its
 * full-screen blocker; the builders then add pieces, parents first, as a path's parent is not
 * created on demand. The wheel lays out its sectors by trigonometry from the widths that the wheel
 * behaviour itself declares. The claim and timed popups start from one common frame and add their
 * own areas, and the claim popup alone stores a configured behaviour on its root.
 */
#include "Content/Hall/RewardPrefabs.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "Content/Hall/PrefabPaths.h"
#include "Game/Hall/UI/Lobby/LuckyWheel.h"
#include "Game/Hall/UI/Lobby/RewardClaimPanel.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "UI/Controls/Button.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"

namespace HallContent
{
namespace
{
namespace ui = KolviEngine::UI;
using namespace UiContent;

// The gold marks amounts and the wheel's labels as well as the disc, so a change here shows in all
// three popups.
const KolviEngine::Color kRewardGoldTint = ScriptColor(0.98f, 0.8f, 0.25f);
const KolviEngine::Color kRewardOkTint = ScriptColor(0.45f, 0.85f, 0.45f);
// The disc's sectors take these two tints in turn.
const KolviEngine::Color kSectorTints[2] = {ScriptColor(0.9f, 0.35f, 0.3f), ScriptColor(0.98f, 0.85f, 0.45f)};
constexpr float kDiscSize = 480;
constexpr float kLabelRadius = 170;

// The children of one popup under its root, by their paths below it.
class RewardWriter
{
public:
    // Writer and art are kept by reference and must outlive this object. The blocker is written
    // straight after the root, which makes it the root's first child, with the popup's own pieces
    // following it.
    RewardWriter(UiSceneWriter& writer, const RewardPrefabArt& art, const char* prefab,
                 std::vector<UiBehaviour> rootBehaviours = {})
        : m_Writer(writer), m_Art(art)
    {
        m_Root = m_Writer.AddGameObject(LastPart(prefab), "", kRect, std::move(rootBehaviours), &Stretch);
        m_Writer.AddGameObject("Blocker", m_Root, kWidget, {SpriteImage(m_Art.blockerSprite)}, &Stretch);
    }

    const std::string& Root() const { return m_Root; }
    // A bare rectangle (an area the behaviour shows or hides, or a layer); `hidden` until the
    // behaviour shows it.
    void Area(const std::string& path, CentredRect rect, bool hidden = false)
    {
        // Rectangle and flag are captured by value, so the callback doesn't depend on the caller's
        // arguments. The object is placed before it is switched off.
        m_Writer.AddGameObject(LastPart(path), ParentOf(m_Root, path), kRect, {}, [rect, hidden](Kolvi::GameObject& object) {
            PlaceCentred(object, rect);
            if (hidden)
                object.SetActive(false);
        });
    }
    void Panel(const std::string& path, CentredRect rect, const KolviEngine::Color& tint)
    {
        m_Writer.AddGameObject(LastPart(path), ParentOf(m_Root, path), kWidget, {SpriteImage(m_Art.panelSprite, true, tint)},
                               Centred(rect));
    }
    void Label(const std::string& path, const char* text, int32_t size, CentredRect rect,
               const KolviEngine::Color& tint = ScriptColor(1, 1, 1))
    {
        m_Writer.AddGameObject(LastPart(path), ParentOf(m_Root, path), kWidget, {TextOf(text, size, tint)}, Centred(rect));
    }
    // The caption becomes the child "Label" and stretches over the button, so one rectangle sizes
    // both.
    void Button(const std::string& path, const char* label, CentredRect rect, const KolviEngine::Color& tint)
    {
        const std::string button = m_Writer.AddGameObject(LastPart(path), ParentOf(m_Root, path), kWidget,
                                                          {SpriteImage(m_Art.panelSprite, true, tint), Behave<ui::Button>()},
                                                          Centred(rect));
        m_Writer.AddGameObject("Label", button, kWidget, {TextOf(label, 26)}, &Stretch);
    }
    // A text turned by `degrees` about its centre.
    void TurnedLabel(const std::string& path, CentredRect rect, float degrees, const KolviEngine::Color& tint)
    {
        // Plain Centred can't turn an object, hence the callback: it places the text first and
        // then sets its angle about z. The text is written empty.
        m_Writer.AddGameObject(LastPart(path), ParentOf(m_Root, path), kWidget, {TextOf("", 30, tint)},
                               [rect, degrees](Kolvi::GameObject& object) {
                                   PlaceCentred(object, rect);
                                   object.QueryTransform()->SetLocalEulerAngles(Vector3f(0, 0, degrees));
                               });
    }

private:
    UiSceneWriter& m_Writer;
    const RewardPrefabArt& m_Art;
    std::string m_Root;
};

// Works in two passes: the first turns sector widths into positions, the second writes tiles and
// labels from them, so a tile and its label with the same index always share one centre.
void AddLuckyWheel(UiSceneWriter& writer, const RewardPrefabArt& art)
{
    RewardWriter popup(writer, art, kLuckyWheelPrefab);
    popup.Panel(RewardNames::kWheelDisc, {-80, 0, kDiscSize, kDiscSize}, kRewardGoldTint);
    // One tile and one label per sector, at the sector's middle, the disc turning clockwise from
    // the top; the labels over the tiles.
    const std::string labels = std::string(RewardNames::kWheelDisc) + "/" + RewardNames::kWheelLabels;
    // Offsets are from the disc's centre; `degrees` is the turn of the label.
    struct Place
    {
        float x, y, degrees;
    };
    std::vector<Place> places;
    float start = 0;
    // Angles start at the top and grow clockwise, so sine gives x and cosine gives y. A middle at
    // 0 degrees lands at (0, 170) and one at 90 degrees at (170, 0), on the right. Reading the
    // widths from LuckyWheel keeps the picture in step with the sectors it declares.
    for (const int32_t steps : GameHall::UI::LuckyWheel::kSectorWidths)
    {
        // Half of the sector's own width past its start: a first sector two steps wide has its
        // middle at one step.
        const float middle = start + float(steps) * GameHall::UI::LuckyWheel::kStepDegrees / 2;
        const float radians = middle * float(M_PI) / 180;
        // The label's turn is negated because the sectors run clockwise while positive turns about
        // z run the other way. This keeps the text's upright direction pointing away from the
        // centre.
        places.push_back({kLabelRadius * std::sin(radians), kLabelRadius * std::cos(radians), -middle});
        // Advance by the full width, not to the middle, or later sectors would overlap this one.
        start += float(steps) * GameHall::UI::LuckyWheel::kStepDegrees;
    }
    // The tiles are written before the label area so that they come earlier among the disc's
    // children and lie beneath the texts. The tints alternate by index, which keeps neighbours
    // apart as long as the number of sectors is even, as it is with eight.
    for (size_t i = 0; i < places.size(); ++i)
        popup.Panel(std::string(RewardNames::kWheelDisc) + "/Sector" + std::to_string(i), {places[i].x, places[i].y, 110, 64},
                    kSectorTints[i % 2]);
    // Same size and centre as the disc, so positions worked out from the disc's centre hold for
    // the labels unchanged.
    popup.Area(labels, {0, 0, kDiscSize, kDiscSize});
    // Labels are named by bare index, matching "Disc/Labels/0" to "Disc/Labels/7" in the lookups.
    for (size_t i = 0; i < places.size(); ++i)
        popup.TurnedLabel(labels + "/" + std::to_string(i), {places[i].x, places[i].y, 120, 48}, places[i].degrees,
                          kRewardGoldTint);
    popup.Panel(RewardNames::kWheelPointer, {-80, 270, 40, 70}, ScriptColor(0.85f, 0.15f, 0.15f));
    popup.Label(RewardNames::kWheelHint, "拉动拉杆转动转盘", 26, {-80, 200, 360, 44});
    popup.Panel(RewardNames::kWheelLever, {300, 40, 28, 260}, ScriptColor(0.6f, 0.6f, 0.65f));
    // A child of the lever at y 130, half of the lever's height of 260, so the knob is centred on
    // its upper end.
    popup.Panel(std::string(RewardNames::kWheelLever) + "/" + RewardNames::kWheelKnob, {0, 130, 64, 64},
                ScriptColor(0.9f, 0.2f, 0.2f));
    popup.Button(RewardNames::kWheelSpinButton, "抽奖", {300, -180, 180, 64}, kRewardOkTint);
    popup.Button(RewardNames::kWheelCloseButton, "关闭", {420, 300, 80, 56}, kPlainTint);
}

// The frame both reward popups share: title, ready, no-reward and footer areas, the buttons.
void AddRewardFrame(RewardWriter& popup, const char* title)
{
    popup.Area(RewardNames::kRewardCoinLayer, {0, 0, 800, 520});
    popup.Panel("Frame", {0, 0, 760, 480}, ScriptColor(1, 1, 1));
    popup.Label(RewardNames::kRewardTitle, title, 34, {0, 190, 500, 60});
    // This area and the no-reward area fill the same rectangle and both start switched off;
    // showing both at once would print their texts over each other.
    popup.Area(RewardNames::kRewardReadyArea, {0, 0, 600, 200}, true);
    popup.Label(std::string(RewardNames::kRewardReadyArea) + "/Text", "可以领取了", 28, {0, 0, 400, 48});
    popup.Area(RewardNames::kRewardNoRewardArea, {0, 0, 600, 200}, true);
    popup.Label(std::string(RewardNames::kRewardNoRewardArea) + "/Text", "暂无奖励", 28, {0, 0, 400, 48});
    popup.Area(RewardNames::kRewardFooter, {0, -200, 700, 40});
    popup.Button(RewardNames::kRewardClaimButton, "领取", {0, -150, 240, 64}, kRewardOkTint);
    popup.Button(RewardNames::kRewardCloseButton, "关闭", {330, 200, 80, 56}, kPlainTint);
}

void AddRewardClaim(UiSceneWriter& writer, const RewardPrefabArt& art)
{
    // The lobby's claim popup carries its panel: kind claims, in the mode of two claims.
    RewardWriter popup(writer, art, kRewardClaimPrefab,
                       {Behave<GameHall::UI::RewardClaimPanel>([](GameHall::UI::RewardClaimPanel& panel, UiWriting&) {
                           // Set while the component is being written, so the values are stored in
                           // the prefab and hold without any setup by the host.
                           panel.kind = kLobbyClaimKind;
                           panel.mode = kLobbyClaimMode;
                       })});
    // The frame has to come first: the result view is looked up below "Frame", which this call
    // writes.
    AddRewardFrame(popup, "领取奖励");
    popup.Area(RewardNames::kRewardAmountArea, {0, 60, 400, 80});
    popup.Label(RewardNames::kRewardAmountText, "", 40, {0, 0, 400, 64}, kRewardGoldTint);
    const std::string result = RewardNames::kRewardResultView;
    // Only the area is switched off; its texts stay active themselves and appear together with it.
    popup.Area(result, {0, 40, 600, 160}, true);
    popup.Label(result + "/" + RewardNames::kCaptionText, "", 28, {0, 50, 400, 48});
    // Centres at x -120 and 120 with a width of 200 leave 40 between the two counts.
    popup.Label(result + "/" + RewardNames::kCaptionFirstCount, "", 28, {-120, -10, 200, 48}, kRewardGoldTint);
    popup.Label(result + "/" + RewardNames::kCaptionSecondCount, "", 28, {120, -10, 200, 48}, kRewardGoldTint);
}

// No behaviour is stored on this root, unlike the claim popup. The countdown area starts visible,
// while the ready and no-reward areas from the frame start hidden.
void AddTimedReward(UiSceneWriter& writer, const RewardPrefabArt& art)
{
    RewardWriter popup(writer, art, kTimedRewardPrefab);
    AddRewardFrame(popup, "在线奖励");
    popup.Area(RewardNames::kTimedCountdownArea, {0, 40, 600, 160});
    popup.Label(RewardNames::kTimedAmountText, "", 40, {0, 40, 400, 64}, kRewardGoldTint);
    popup.Label(RewardNames::kTimedCountdownText, "", 30, {0, -30, 400, 48});
}
} // namespace

std::vector<const sr::ClassInfo*> RewardPrefabScripts()
{
    // The claim panel is the only class listed, although the popups also use buttons, images and
    // texts; the scripts for those must reach the file by another way.
    return {&GameHall::UI::RewardClaimPanel::Class()};
}

void AddRewardPrefabs(UiSceneWriter& writer, const RewardPrefabArt& art)
{
    AddLuckyWheel(writer, art);
    AddRewardClaim(writer, art);
    AddTimedReward(writer, art);
}
} // namespace HallContent
