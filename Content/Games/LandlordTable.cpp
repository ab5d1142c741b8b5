/*
 * Builds the landlord card game's art and interface in code and writes them into an asset bundle,
 * plus a small start scene into the player data. AddLandlordBundle registers the script classes,
 * draws sprites by name, adds the font, then writes the table prefab, the side prefab and one
 * prefab per playing card, and last the tones and the bundle's listing. The Add... helpers each
 * write one panel under a parent path and take child names mostly from the game's panel classes,
 * so the written tree and the code that looks it up share their constants. Card bytes from
 * LandlordCards tie sprites, prefabs and face lists together. AddLandlordScene writes only a
 * camera and a canvas with the table's controller.
 */
#include "Content/Games/LandlordTable.h"

#include "Content/BundleWriter.h"
#include "Content/Demo/UiSceneWriter.h"
#include "Content/Games/PlaceholderArt.h"
#include "Content/Games/StateAnimators.h"
#include "Content/Hall/FormWidgets.h"
#include "Content/Hall/HallFramePrefabs.h"
#include "Game/Core/Common/SharedComponents.h"
#include "Game/Core/Common/ViewUtil.h"
#include "Game/Games/Landlord/AutoPlayPanel.h"
#include "Game/Games/Landlord/BottomCardsPanel.h"
#include "Game/Games/Landlord/CallPanel.h"
#include "Game/Games/Landlord/CardAreaPanel.h"
#include "Game/Games/Landlord/CardCounterPanel.h"
#include "Game/Games/Landlord/ClockPanel.h"
#include "Game/Games/Landlord/CardViews.h"
#include "Game/Games/Landlord/ChatControls.h"
#include "Game/Games/Landlord/ChatPanel.h"
#include "Game/Games/Landlord/HandEffectPanel.h"
#include "Game/Games/Landlord/LandlordTablePanel.h"
#include "Game/Games/Landlord/MultiplierPanel.h"
#include "Game/Games/Landlord/PlayControlPanel.h"
#include "Game/Games/Landlord/PlayerStatusPanel.h"
#include "Game/Games/Landlord/ReadyChoicePanel.h"
#include "Game/Games/Landlord/ResultPanel.h"
#include "Game/Games/Landlord/RoomInfoBar.h"
#include "Game/Games/Landlord/RoomSummaryPanel.h"
#include "Game/Games/Landlord/SeatFiguresPanel.h"
#include "Game/Games/Landlord/SeatInfoPanel.h"
#include "Game/Games/Landlord/SettingsPanel.h"
#include "Game/Games/Landlord/ShowHandPanel.h"
#include "Game/Games/Landlord/TableCommands.h"
#include "Game/Games/Landlord/TableInfoBar.h"
#include "Game/Games/Landlord/TablePanels.h"
#include "Game/Games/Landlord/TurnClockPanel.h"
#include "Runtime/Animation/Controller/AnimatorController.h"
#include "Runtime/Animator/Animator.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "UI/Controls/Button.h"
#include "UI/Controls/InputField.h"
#include "UI/Controls/ScrollRect.h"
#include "UI/Controls/Slider.h"
#include "UI/Controls/Toggle.h"
#include "UI/Events/Raycasters.h"
#include "UI/Graphics/CanvasScaler.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"
#include "UI/Layout/HorizontalOrVerticalLayoutGroup.h"
#include "UI/Layout/LayoutElement.h"

namespace GamesContent
{
// Named apart: the tables' writers compile in one unit.
namespace LandlordWriting
{
namespace ui = KolviEngine::UI;
using namespace UiContent;
// Goes to SetClearFlags in AddLandlordScene, next to the background colour that this clearing mode
// paints; the two are changed together.
constexpr uint32_t kSolidColorClear = 2;
// Passed when the writer works on a scene of the player data; the writer made for the bundle takes
// no such start value.
constexpr int64_t kFirstSceneIdentifier = 100;
// The tag number AddLandlordScene puts on its camera object.
constexpr uint16_t kMainCameraTag = 5;
// The face lists are indexed by card byte: up to the big joker.
constexpr int32_t kFaceSlots = kBigJoker + 1;
// Every face of the chat window's grid has its sprite; the seats' bubbles show the same ones.
constexpr int32_t kEmoticons = Landlord::FacePicker::kFaces;
// A hand card and a played or open card, in canvas units; hand cards overlap to fan out.
constexpr float kHandWidth = 96, kHandHeight = 128, kHandStep = 40;
// Ten small cards span 60 + 9 * 26 = 294 units, and twenty span 60 + 19 * 26 = 554, which just
// fits the 560 wide rows of open cards. A larger step or width needs wider rows and new slot
// positions in PlayedSlot.
constexpr float kSmallWidth = 60, kSmallHeight = 80, kSmallStep = 26;
// Canvas units, copied into the CardView of the hand's template in AddCardRow, so the hand's
// clones carry it too.
constexpr float kRaise = 24;
// Handed to the canvas of the side prefab alone. The table's canvas takes the helper's default, so
// this number decides how menu, settings and chat stack against the table.
constexpr int32_t kSideSortingOrder = 5;
// Used by the chat's input field and by the boxes of the music options. The name has to be drawn
// in AddLandlordBundle and listed in LandlordSpriteNames as well; both read this constant.
constexpr const char* kFieldSprite = "landlord_field";

// The name is derived from the path the set-up command holds, so the prefab written here and the
// one asked for at run time stay the same when that path changes.
std::string TableRootName() { return GameCore::AssetNameOf(Landlord::TableSetupCommand::kTablePrefab); }
std::string SideRootName() { return GameCore::AssetNameOf(Landlord::SideSetupCommand::kSidePrefab); }
// Numbers run from 0 to kEmoticons - 1. The prefix belongs to the seat panel, and the chat's face
// grid uses the same sprites.
std::string EmoticonSprite(int32_t n) { return Landlord::SeatInfoPanel::kEmoticonPrefix + std::to_string(n); }
// The order counts: AddLandlordBundle letters the first two "W" and the rest "M", and takes each
// one's colour from a four-entry array by the same index, so another name here needs another
// colour there. Entry 0 is the picture that seats, result rows, chat lines and summary rows start
// with.
const std::vector<std::string>& PortraitSprites()
{
    static const std::vector<std::string> names = {"woman_face_left", "woman_face_right", "man_face_left", "man_face_right"};
    return names;
}

std::string AddText(UiSceneWriter& writer, const std::string& parent, const std::string& name, const char* shown, int32_t size,
                    CentredRect rect, bool active = true)
{
    // The returned string is the new object's path, which callers hand on as the parent of further
    // children. Inactive texts are still written, so a panel can find them and switch them on.
    return writer.AddGameObject(name, parent, kWidget, {TextOf(shown, size)}, CentredShown(rect, active));
}

std::string AddButton(UiSceneWriter& writer, const std::string& parent, const std::string& name, const char* label, CentredRect rect,
                      bool active = true)
{
    // The active flag goes to the button object alone. Its label is written active and so appears
    // and vanishes with the button, without a switch of its own.
    const std::string button = writer.AddGameObject(name, parent, kWidget, {ColouredImage(0.85f, 0.55f, 0.15f), Behave<ui::Button>()},
                                                    CentredShown(rect, active));
    // The label is inset by 4 units at the sides and 3 above and below: a 150 by 60 button gets a
    // 142 by 54 label.
    writer.AddGameObject("Label", button, kWidget, {TextOf(label, 22)}, Centred({0, 0, rect.width - 8, rect.height - 6}));
    return button;
}

// A greyed stand-in for a button that is off.
std::string AddOffButton(UiSceneWriter& writer, const std::string& parent, const std::string& name, const char* label, CentredRect rect)
{
    // Has an image but no Button behaviour, so a tap triggers nothing. It starts hidden and takes
    // the same rectangle as the live button, so that swapping the two does not move anything on
    // screen.
    const std::string button = writer.AddGameObject(name, parent, kWidget, {ColouredImage(0.35f, 0.35f, 0.35f)}, CentredShown(rect, false));
    writer.AddGameObject("Label", button, kWidget, {TextOf(label, 22, ScriptColor(0.7f, 0.7f, 0.7f))},
                         Centred({0, 0, rect.width - 8, rect.height - 6}));
    return button;
}

// A row whose horizontal layout places the clones of its one hidden template, centred.
void AddCardRow(UiSceneWriter& writer, const std::string& parent, const std::string& name, CentredRect rect, float width, float height,
                float step, bool handCard, bool shown = true)
{
    // The row object holds only the layout; the cards are its children. The shown flag switches
    // the whole row, while the template below is hidden in either case, so a visible row is simply
    // empty until clones are made.
    const std::string row = writer.AddGameObject(
        name, parent, kRect,
        {Behave<ui::HorizontalLayoutGroup>([width, step](ui::HorizontalLayoutGroup& group, UiWriting&) {
            // Layout spacing is the gap between neighbours, so an overlap is a negative number.
            // Hand cards get 40 - 96 = -56, small cards 26 - 60 = -34, and the bottom cards, with
            // a step of 66, a real gap of 6.
            group.set_spacing(step - width);
            // With forced expansion the layout would spread the cards over the row's full width,
            // and the step between them would depend on how many there are.
            group.set_childForceExpandWidth(false);
            group.set_childForceExpandHeight(false);
            group.set_childAlignment(KolviEngine::TextAnchor::MiddleCenter);
        })},
        CentredShown(rect, shown));
    // Templates start with the large face of card 0x01, in the rows of small cards too. It is the
    // first card LandlordCards yields, so its sprite is in the bundle.
    std::vector<UiBehaviour> card = {SpriteImage(LandlordLargeFace(0x01))};
    if (handCard)
        card.push_back(Behave<Landlord::CardView>([](Landlord::CardView& view, UiWriting&) { view.RaiseDistance = kRaise; }));
    // Hidden, the template takes no place in the layout and does not shift the centred cards. A
    // clone starts out inactive like its template and has to be switched on.
    writer.AddGameObject("Card", row, kWidget, std::move(card), CentredShown({0, 0, width, height}, false));
}

// Positions are measured from the parent's centre, x to the right and y upwards. A 1440 by 810
// panel at 0, 0 therefore spans -720 to 720 and -405 to 405, and its children can use table
// coordinates directly. The next player sits on the right, the previous one on the left.
void AddCardArea(UiSceneWriter& writer, const std::string& root)
{
    const std::string area = writer.AddGameObject(Landlord::CardAreaPanel::kPanelName, root, kRect,
                                                  {Behave<Landlord::CardAreaPanel>()}, Centred({0, 0, 1440, 810}));
    // The one row whose cards get a CardView and so can be raised. Twenty cards take 96 + 19 * 40
    // = 856 of its 1200 units.
    AddCardRow(writer, area, "Hand", {0, -300, 1200, kHandHeight}, kHandWidth, kHandHeight, kHandStep, true);
    // The seat figures draw the played hands in their seats' slots: these rows stay hidden, so a
    // hand shows once.
    AddCardRow(writer, area, "PlayedOwn", {0, -110, 800, kSmallHeight}, kSmallWidth, kSmallHeight, kSmallStep, false, false);
    AddCardRow(writer, area, "PlayedNext", {380, 90, 500, kSmallHeight}, kSmallWidth, kSmallHeight, kSmallStep, false, false);
    AddCardRow(writer, area, "PlayedPrevious", {-380, 90, 500, kSmallHeight}, kSmallWidth, kSmallHeight, kSmallStep, false, false);
    // Open cards lie at height 300, above the hidden played rows at 90. Centred on 380 and 560
    // wide, the row runs from x 100 to 660, and the other seat's row mirrors it.
    AddCardRow(writer, area, "OpenNext", {380, 300, 560, kSmallHeight}, kSmallWidth, kSmallHeight, kSmallStep, false);
    AddCardRow(writer, area, "OpenPrevious", {-380, 300, 560, kSmallHeight}, kSmallWidth, kSmallHeight, kSmallStep, false);
    // The deal's effect shows once the hand is dealt and goes away by itself.
    writer.AddGameObject(Landlord::CardAreaPanel::kDealEffect, area, kWidget,
                         {SpriteImage("card_back"), Behave<Landlord::HideAfterShortDelay>()},
                         CentredShown({0, 60, kHandWidth, kHandHeight}, false));
}

// The figures' placeholder animation: every state the seat figures play, each on one short clip
// that runs the figure's own float (nothing drawn moves); a seat's waiting state first.
std::vector<std::string> FigureStates()
{
    using Figures = Landlord::SeatFiguresPanel;
    // The names come from the panel's own constants, so a state added to one of its arrays appears
    // here by itself. A new single constant has to be added to the list in the loop below.
    std::vector<std::string> states(Figures::kWaiting.begin(), Figures::kWaiting.end());
    states.insert(states.end(), Figures::kEntering.begin(), Figures::kEntering.end());
    for (const char* state : {Figures::kPlaying, Figures::kBigPlay, Figures::kLongPlay, Figures::kPlay, Figures::kPass, Figures::kAccept,
                              Figures::kCall, Figures::kBombReaction, Figures::kRocketReaction, Figures::kLongReaction,
                              Figures::kFourReaction})
        states.emplace_back(state);
    states.insert(states.end(), Figures::kClockStates.begin(), Figures::kClockStates.end());
    // Yields expression_0 up to expression_(kExpressions - 1). The prefix is spelled out here and
    // not taken from the panel, so the code that plays these states has to use the same word.
    for (size_t n = 0; n < Figures::kExpressions; ++n)
        states.push_back("expression_" + std::to_string(n));
    return states;
}

// Makes one controller, which AddSeatFigures creates once and hands to both figures of all three
// seats. Since every state runs the same clip, switching states has something to play without
// changing the picture.
ControllerOfFile AddFigureAnimation(UiSceneWriter& writer)
{
    StateControllerDescription description;
    description.name = "SeatFigure";
    description.animatedValue = "FigureMotion";
    description.stateSeconds = 0.5f;
    description.clips = {{"FigureMotion", 0, 1}};
    for (const std::string& state : FigureStates())
        description.states.push_back({state, 0, 1});
    return AddStateController(writer, description);
}

// Where a seat's figure stands and its face-down cards lie (view seats 0, 1 and the own), and
// where its played cards go: two rows of ten beside the other seats, one row of twenty above the
// own hand.
struct FigureSeat
{
    // Null selects the panel as the parent in AddSeatFigures. The own figures have names of their
    // own, so they do not clash with children of the other seats' groups.
    const char* root; // null: the own figures hang from the panel itself
    const char* figureA;
    const char* figureB;
    CentredRect figure;
    // Centres of the first card in the held and in the thrown row. thrownStep carries the
    // direction: -4 for the right seat and 4 for the others, so thrown cards grow towards the
    // middle of the table. With twenty cards, seat 0 runs from 420 to 420 - 4 * 19 = 344.
    float heldX, heldY, thrownX, thrownY, thrownStep;
    // Name of the container that holds the seat's slots. "PlayedOwn" is also a row in the card
    // area, but under another parent, so the two paths differ.
    const char* played;
};
// Twenty held backs take 19 * 3 + 20 = 77 units, about the width of the figure they lie under.
// Starting at 452, their centres end at 509, which centres the row on the figure at 480.
constexpr float kBackWidth = 20, kBackHeight = 28, kHeldStep = 3;
// Order here is right seat, left seat, own. PlayedSlot, AddHandEffects and the row prefixes in
// AddSeatFigures index by it. Several other panels below, such as the clocks, ready marks and
// auto-play marks, put the own seat first, so an index cannot be carried from one kind to the
// other.
constexpr FigureSeat kFigureSeats[] = {
    {Landlord::SeatFiguresPanel::kSeat0Root, Landlord::SeatFiguresPanel::kFigureA, Landlord::SeatFiguresPanel::kFigureB,
     {480, -40, 70, 90}, 452, -100, 420, -40, -4, "Played0"},
    {Landlord::SeatFiguresPanel::kSeat1Root, Landlord::SeatFiguresPanel::kFigureA, Landlord::SeatFiguresPanel::kFigureB,
     {-480, -40, 70, 90}, -508, -100, -420, -40, 4, "Played1"},
    {nullptr, Landlord::SeatFiguresPanel::kOwnFigureA, Landlord::SeatFiguresPanel::kOwnFigureB, {-470, -170, 70, 90}, -498, -228, -410,
     -170, 4, "PlayedOwn"},
};

// Gives the centre of the k-th played card of a seat in the order of kFigureSeats, k counted from
// 0 and meant for up to twenty cards.
CentredRect PlayedSlot(size_t seat, size_t k)
{
    // One row centred on the table: k = 0 lies at -247 and k = 19 at -247 + 26 * 19 = 247.
    if (seat == 2)
        return {-247 + kSmallStep * float(k), -110, kSmallWidth, kSmallHeight};
    // The start of the left-hand end for both sides: seat 0 fills 230 to 464 and seat 1 -464 to
    // -230, mirror images of each other, each read from left to right.
    const float first = seat == 0 ? 230 : -464;
    // Column and row come from whole-number division, done before the conversion to float. Slot 12
    // of seat 0 is column 2 of the second row: x = 230 + 52 = 282, y = 90 - 44 = 46. Rows are 44
    // apart and cards 80 high, so the second row covers the lower part of the first.
    return {first + kSmallStep * float(k % 10), 90 - 44 * float(k / 10), kSmallWidth, kSmallHeight};
}

// A figure: its picture and letter over an animator on the figures' controller, hidden until a
// player sits there.
void AddFigure(UiSceneWriter& writer, const std::string& parent, const char* name, CentredRect at, bool b, const ControllerOfFile& controller)
{
    // A copy, since kWidget is shared by the other widgets. The Animator is an engine component
    // and goes into the list of component names, not among the script behaviours.
    std::vector<std::string> components = kWidget;
    components.emplace_back("Animator");
    const std::string figure = writer.AddGameObject(
        name, parent, components, {b ? ColouredImage(0.7f, 0.35f, 0.55f) : ColouredImage(0.3f, 0.45f, 0.75f)},
        [at, controller](Kolvi::GameObject& object) {
            // AddGameObject takes a single set-up callback, so the placing that CentredShown
            // returns is called by hand here before the animator is wired.
            CentredShown(at, false)(object);
            // The component is used without a check, which holds because "Animator" was added to
            // the list above. Leaving it out there would dereference null here.
            object.QueryComponent<Animator>()->SetControllerReference(PPtr<RuntimeAnimatorController>(*controller));
        });
    // The flag b picks both the colour above and this letter, so the two figures of a seat can be
    // told apart.
    AddText(writer, figure, "Label", b ? "B" : "A", 30, {0, 0, at.width, 40});
}

// The seat figures: each other seat's group with its two figures, the own two, the table's deal
// effect, the twelve rows of face-down cards (every one hidden until the counts show it) and the
// three seats' played-card slots, each seat's under one container.
void AddSeatFigures(UiSceneWriter& writer, const std::string& root)
{
    using Figures = Landlord::SeatFiguresPanel;
    // Made before the figures, because each figure's set-up stores a reference to it.
    const ControllerOfFile controller = AddFigureAnimation(writer);
    const std::string panel = writer.AddGameObject(Figures::kPanelName, root, kRect, {Behave<Figures>()}, Centred({0, 0, 1440, 810}));
    for (size_t seat = 0; seat < std::size(kFigureSeats); ++seat)
    {
        const FigureSeat& at = kFigureSeats[seat];
        // A seat's group is as large as the panel and centred on it, so the coordinates in
        // kFigureSeats mean the same whether a figure hangs from the group or from the panel.
        const std::string parent = at.root ? writer.AddGameObject(at.root, panel, kRect, {}, Centred({0, 0, 1440, 810})) : panel;
        // Both figures take the same rectangle and start hidden; with both switched on, B would be
        // drawn over A.
        AddFigure(writer, parent, at.figureA, at.figure, false, controller);
        AddFigure(writer, parent, at.figureB, at.figure, true, controller);
        // Held A, thrown A, held B, thrown B: the rows of both figures lie alike.
        for (size_t row = 0; row < 4; ++row)
        {
            // Odd rows are thrown cards, even rows held ones: 0 held A, 1 thrown A, 2 held B, 3
            // thrown B.
            const bool thrown = row % 2 == 1;
            for (size_t i = 0; i < Figures::kRow; ++i)
            {
                // For seat 0 the sixth card, i = 5, lies at 452 + 15 = 467 when held and at 420 -
                // 20 = 400 when thrown.
                const float x = thrown ? at.thrownX + at.thrownStep * float(i) : at.heldX + kHeldStep * float(i);
                // The seats' prefixes start at index 3 of the panel's list, four per seat. Held B
                // of seat 1 is 3 + 4 + 2 = 9, and the last one used is 3 + 8 + 3 = 14, so the list
                // needs at least 15 entries in this order. The card's number follows the prefix.
                writer.AddGameObject(Figures::kRowPrefixes[3 + seat * 4 + row] + std::to_string(i), panel, kWidget,
                                     {SpriteImage("card_back")},
                                     CentredShown({x, thrown ? at.thrownY : at.heldY, kBackWidth, kBackHeight}, false));
            }
        }
        // The slots have a rectangle but no graphic. They are written active, since nothing shows
        // until a card is put into one, and they only mark where it goes.
        const std::string slots = writer.AddGameObject(at.played, panel, kRect, {}, Centred({0, 0, 1440, 810}));
        for (size_t k = 0; k < Figures::kRow; ++k)
            writer.AddGameObject("Slot" + std::to_string(k), slots, kRect, {}, Centred(PlayedSlot(seat, k)));
    }
    // Unlike the hand effects, no duration is stored, so the hiding behaviour keeps its own
    // default.
    writer.AddGameObject(Figures::kEffect, panel, kWidget,
                         {TextOf("Deal", 40, ScriptColor(1, 0.9f, 0.4f)), Behave<GameCore::HideAfterSeconds>()},
                         CentredShown({0, 200, 300, 60}, false));
}

// A played card, one prefab per card byte: its small face, the size of the seat's slots.
std::string PlayedCardPrefab(uint8_t card) { return GameCore::AssetNameOf(Landlord::SeatFiguresPanel::kCardPrefabPrefix + std::to_string(card)); }

// The names handed to ListInBundle. They run over the same cards as AddPlayedCardPrefabs, so what
// is listed and what is written agree: 54 prefabs.
std::vector<std::string> PlayedCardPrefabs()
{
    std::vector<std::string> prefabs;
    for (const uint8_t card : LandlordCards())
        prefabs.push_back(PlayedCardPrefab(card));
    return prefabs;
}

// The small face at 60 by 80 matches the size of PlayedSlot's rectangles. A change of the small
// card's size reaches both through the shared constants.
void AddPlayedCardPrefabs(UiSceneWriter& writer)
{
    for (const uint8_t card : LandlordCards())
        writer.AddGameObject(PlayedCardPrefab(card), "", kWidget, {SpriteImage(LandlordSmallFace(card))},
                             Centred({0, 0, kSmallWidth, kSmallHeight}));
}

// The hand effects: eighteen slots by each seat, each a short word that hides itself again.
constexpr const char* kEffectWords[Landlord::HandEffectPanel::kSlots] = {
    "Straight", "Plane", "Pairs", "Joker", "Joker!", "Bomb", "Rocket", "Four", "Three+1", "Three+2",
    "Lead",     "Beat",  "Beat!", "",      "Hello",  "Hi",   "Hurry", "Quick"};
// In seconds, stored in the hiding behaviour of each hand effect.
constexpr float kEffectSeconds = 1.2f;

// Writes each seat's effects on top of one another in one place and hidden, named
// Effect<seat>_<slot>. The panel picks one by switching it on, and it goes off again by itself
// after kEffectSeconds.
void AddHandEffects(UiSceneWriter& writer, const std::string& root)
{
    using Effects = Landlord::HandEffectPanel;
    const std::string panel = writer.AddGameObject(Effects::kPanelName, root, kRect, {Behave<Effects>()}, Centred({0, 0, 1440, 810}));
    // In the order of kFigureSeats: right, left, own. The name's seat number follows that order
    // too.
    const std::pair<float, float> places[Effects::kSeats] = {{380, 160}, {-380, 160}, {0, -30}};
    for (size_t seat = 0; seat < Effects::kSeats; ++seat)
        for (size_t slot = 0; slot < Effects::kSlots; ++slot)
        {
            // The figures' own effects show over the figure.
            const bool figure = slot >= size_t(Effects::SatFlaggedSlot);
            // Slots from SatFlaggedSlot on lie 60 above the figure's centre and are smaller. For
            // seat 0 that is 480, -40 + 60 = 20. The others share the seat's place in front of its
            // cards.
            const CentredRect at = figure ? CentredRect{kFigureSeats[seat].figure.x, kFigureSeats[seat].figure.y + 60, 120, 30}
                                          : CentredRect{places[seat].first, places[seat].second, 220, 50};
            writer.AddGameObject("Effect" + std::to_string(seat) + "_" + std::to_string(slot), panel, kWidget,
                                 {TextOf(kEffectWords[slot], figure ? 20 : 34, ScriptColor(1, 0.75f, 0.2f)),
                                  Behave<GameCore::HideAfterSeconds>([](GameCore::HideAfterSeconds& hider, UiWriting&) {
                                      // Set on the template data while writing, so the value is
                                      // stored in the prefab and needs no code at run time.
                                      hider.Seconds = kEffectSeconds;
                                  })},
                                 CentredShown(at, false));
        }
}

// A clock (a turn's or a decision's): the seconds' two digits over an emptying fill, hidden
// until it starts.
template<class Clock = Landlord::TurnClockPanel>
void AddClock(UiSceneWriter& writer, const std::string& parent, const std::string& name, CentredRect rect)
{
    // The class given as Clock supplies the behaviour and also the names of its children. Whatever
    // is passed here needs kFillChild, kTensChild, kUnitsChild and kLabelChild. The whole clock is
    // hidden, its children are active, so one switch shows it complete.
    const std::string clock = writer.AddGameObject(name, parent, kWidget, {ColouredImage(0.2f, 0.2f, 0.25f), Behave<Clock>()},
                                                   CentredShown(rect, false));
    // A strip 6 high near the lower edge. For a 70 by 70 clock it lies at -35 + 4 = -31 and is 64
    // wide.
    writer.AddGameObject(Clock::kFillChild, clock, kWidget, {ColouredImage(0.3f, 0.75f, 0.35f)},
                         Centred({0, -rect.height / 2 + 4, rect.width - 6, 6}));
    // The digits are 24 wide with centres 26 apart, which leaves a gap of 2 between them. Both
    // begin as the sprite "0".
    writer.AddGameObject(Clock::kTensChild, clock, kWidget, {SpriteImage("0")}, Centred({-13, 4, 24, 32}));
    writer.AddGameObject(Clock::kUnitsChild, clock, kWidget, {SpriteImage("0")}, Centred({13, 4, 24, 32}));
    // The label sits outside the clock's own rectangle: at height 70 its centre is 35 + 10 = 45
    // above the middle.
    AddText(writer, clock, Clock::kLabelChild, "", 14, {0, rect.height / 2 + 10, rect.width, 20});
}

// The local multiplier at the top (its label and frame shown once a hand starts, the digits as
// its number needs them) and the auto-play button by the hand's right end.
void AddMultiplier(UiSceneWriter& writer, const std::string& root)
{
    using Landlord::MultiplierPanel;
    // The panel stays active while frame, label and digits are written hidden one by one, because
    // the auto-play button on the same panel is visible from the start.
    const std::string panel = writer.AddGameObject(MultiplierPanel::kPanelName, root, kRect, {Behave<MultiplierPanel>()},
                                                   Centred({0, 0, 1440, 810}));
    writer.AddGameObject(MultiplierPanel::kNumberFrame, panel, kWidget, {ColouredImage(0.2f, 0.2f, 0.25f)},
                         CentredShown({10, 360, 130, 50}, false));
    AddText(writer, panel, MultiplierPanel::kTimesLabel, "x", 26, {-40, 360, 30, 40}, false);
    // From the largest place to the smallest, laid out from left to right at -10, 16 and 42 inside
    // the frame, which reaches from -55 to 75.
    const char* digits[] = {MultiplierPanel::kHundreds, MultiplierPanel::kTens, MultiplierPanel::kUnits};
    for (int32_t i = 0; i < 3; ++i)
        writer.AddGameObject(digits[i], panel, kWidget, {SpriteImage("0")}, CentredShown({-10.0f + 26.0f * float(i), 360, 24, 32}, false));
    AddButton(writer, panel, MultiplierPanel::kAutoPlay, "Auto", {620, -330, 120, 54});
}

// The landlord and farmer marks over the three portraits, the bottom cards' row at the top with
// its score, and the two other seats' card counts below their frames; all hidden until a hand
// shows them.
void AddLandlordMarks(UiSceneWriter& writer, const std::string& root)
{
    using Landlord::LandlordBadgePanel;
    // Hidden on two levels: the panel and each mark are inactive, so both have to be switched on
    // before a mark shows.
    const std::string badges = writer.AddGameObject(LandlordBadgePanel::kPanelName, root, kRect, {Behave<LandlordBadgePanel>()},
                                                    CentredShown({0, 0, 1440, 810}, false));
    // Right seat, left seat, own, matching the pairs in kMarks.
    const CentredRect seats[] = {{610, 245, 120, 28}, {-610, 245, 120, 28}, {-460, -230, 120, 28}};
    for (size_t seat = 0; seat < 3; ++seat)
    {
        // kMarks holds two names per seat, the landlord's first: seat 1 uses entries 2 and 3. The
        // two lie in the same rectangle, so one of them is to be shown at a time.
        writer.AddGameObject(LandlordBadgePanel::kMarks[seat * 2], badges, kWidget,
                             {TextOf("Landlord", 20, ScriptColor(1, 0.8f, 0.2f))}, CentredShown(seats[seat], false));
        writer.AddGameObject(LandlordBadgePanel::kMarks[seat * 2 + 1], badges, kWidget,
                             {TextOf("Farmer", 20, ScriptColor(0.7f, 0.9f, 1))}, CentredShown(seats[seat], false));
    }
    using Landlord::BottomCardsPanel;
    const std::string bottom = writer.AddGameObject(BottomCardsPanel::kPanelName, root, kRect, {Behave<BottomCardsPanel>()},
                                                    CentredShown({0, 0, 1440, 810}, false));
    // A step of the card's width plus 6 lays the cards side by side without overlap. Three cards
    // take 60 + 2 * 66 = 192 of the 300 units.
    AddCardRow(writer, bottom, "Row", {0, 330, 300, kSmallHeight}, kSmallWidth, kSmallHeight, kSmallWidth + 6, false);
    AddText(writer, bottom, BottomCardsPanel::kScoreChild, "", 20, {210, 330, 100, 30});
    using Landlord::CardCounterPanel;
    const std::string counters = writer.AddGameObject(CardCounterPanel::kPanelName, root, kRect, {Behave<CardCounterPanel>()},
                                                      CentredShown({0, 0, 1440, 810}, false));
    // Each pair is centred on its seat's x of 610 or -610, 13 to either side. Tens lie left of
    // units on both sides of the table, so the left seat's pair is shifted and not mirrored.
    const std::pair<const char*, float> digits[] = {{CardCounterPanel::kNextTens, 597}, {CardCounterPanel::kNextUnits, 623},
                                                    {CardCounterPanel::kPreviousTens, -623}, {CardCounterPanel::kPreviousUnits, -597}};
    for (const auto& [name, x] : digits)
        writer.AddGameObject(name, counters, kWidget, {SpriteImage("0")}, CentredShown({x, 40, 24, 32}, false));
}

// The show-hand question, closed until it opens: a clock and an answer mark by each seat (the
// own one above the hand, the others below their seat's frame), yes and no in their holder.
void AddShowHand(UiSceneWriter& writer, const std::string& root)
{
    using Landlord::ShowHandPanel;
    const std::string panel = writer.AddGameObject("ShowHandPanel", root, kRect, {Behave<ShowHandPanel>()},
                                                   CentredShown({0, 0, 1440, 810}, false));
    // The own seat comes first, then right and left, as the panel's kClocks and kMarks are
    // indexed. The loop runs to the length of kClocks, so both arrays here need that many entries.
    const CentredRect clocks[] = {{-200, -130, 70, 70}, {630, 0, 70, 70}, {-630, 0, 70, 70}};
    const CentredRect marks[] = {{-200, -40, 90, 44}, {630, 80, 90, 44}, {-630, 80, 90, 44}};
    for (size_t seat = 0; seat < ShowHandPanel::kClocks.size(); ++seat)
    {
        AddClock<Landlord::ClockPanel>(writer, panel, ShowHandPanel::kClocks[seat], clocks[seat]);
        // Starts as the "no" picture; the table's CardSpriteTable carries the sprites for both
        // answers.
        writer.AddGameObject(ShowHandPanel::kMarks[seat], panel, kWidget, {SpriteImage("answer_no")}, CentredShown(marks[seat], false));
    }
    // The holder is hidden and its two buttons are active, so one switch brings up both.
    const std::string buttons = writer.AddGameObject(ShowHandPanel::kButtons, panel, kRect, {}, CentredShown({0, -130, 400, 70}, false));
    AddButton(writer, buttons, ShowHandPanel::kYes, "Show", {-90, 0, 150, 60});
    AddButton(writer, buttons, ShowHandPanel::kNo, "Keep", {90, 0, 150, 60});
}

// The call for the landlord role: a group by each seat (its clock and its answer's image), the
// own one with the two answer buttons, whose labels the panel sets for a first or a later call;
// all hidden until the call opens.
std::string CallResultSprite(int32_t value) { return "call_result_" + std::to_string(value); }
// Indexed by the answer's value, 0 to 3. The words are painted into the sprites call_result_0 to
// call_result_3 and are not shown as text objects.
constexpr const char* kCallResultTexts[4] = {"No", "Call", "Rob", "Bid"};
// Pairs of sprite name and the word drawn on it. The first two pairs double as the starting labels
// of the call and pass buttons in AddCallPanel, so they have to stay in that order.
constexpr std::pair<const char*, const char*> kCallLabelTexts[4] = {
    {Landlord::LandlordCallPanel::kFirstLabels[0], "Call"},  {Landlord::LandlordCallPanel::kFirstLabels[1], "No"},
    {Landlord::LandlordCallPanel::kLaterLabels[0], "Rob"},   {Landlord::LandlordCallPanel::kLaterLabels[1], "No rob"}};

void AddCallPanel(UiSceneWriter& writer, const std::string& root)
{
    using Landlord::LandlordCallPanel;
    // The panel itself is active while its groups are hidden, so its behaviour can run before a
    // call opens.
    const std::string panel = writer.AddGameObject(LandlordCallPanel::kPanelName, root, kRect, {Behave<LandlordCallPanel>()},
                                                   Centred({0, 0, 1440, 810}));
    struct Seat
    {
        const char* group;
        CentredRect clock, result;
    };
    const Seat seats[] = {{LandlordCallPanel::kOwnGroup, {0, -190, 70, 70}, {0, -110, 120, 50}},
                          {LandlordCallPanel::kSeat0Group, {450, 170, 70, 70}, {380, 90, 120, 50}},
                          {LandlordCallPanel::kSeat1Group, {-450, 170, 70, 70}, {-380, 90, 120, 50}}};
    for (const Seat& seat : seats)
    {
        // Group, clock and result are each hidden on their own: opening a seat's group shows
        // neither until it is switched on too.
        const std::string group = writer.AddGameObject(seat.group, panel, kRect, {}, CentredShown({0, 0, 1440, 810}, false));
        AddClock<Landlord::CallClock>(writer, group, LandlordCallPanel::kClock, seat.clock);
        const std::string result = writer.AddGameObject(LandlordCallPanel::kResult, group, kRect, {}, CentredShown(seat.result, false));
        writer.AddGameObject(LandlordCallPanel::kResultImage, result, kWidget, {SpriteImage(CallResultSprite(0))},
                             Centred({0, 0, seat.result.width, seat.result.height}));
        // Compares addresses, not letters. It works because the first entry of seats was filled
        // from this same constant; a literal with equal text there would not be sure to match.
        if (seat.group != LandlordCallPanel::kOwnGroup)
            continue;
        const std::string buttons = writer.AddGameObject("Buttons", group, kRect, {}, CentredShown({0, -190, 600, 70}, false));
        // In step with the first two entries of kCallLabelTexts. At 160 and -160, with a width of
        // 150, the buttons' inner edges lie 85 from the middle and leave the clock, 35 to either
        // side, free between them.
        const std::pair<const char*, float> answers[] = {{"CallButton", 160}, {"PassButton", -160}};
        for (size_t i = 0; i < 2; ++i)
        {
            // Put together by hand and not with AddButton, because the label is an image whose
            // sprite is exchanged and not a text.
            const std::string button = writer.AddGameObject(answers[i].first, buttons, kWidget,
                                                            {ColouredImage(0.85f, 0.55f, 0.15f), Behave<ui::Button>()},
                                                            Centred({answers[i].second, 0, 150, 60}));
            writer.AddGameObject(LandlordCallPanel::kLabel, button, kWidget, {SpriteImage(kCallLabelTexts[i].first)},
                                 Centred({0, 0, 140, 52}));
        }
    }
}

// Each seat's auto-play mark and low-card warning by its portrait, the own cancel button by the
// hand, all hidden until the server's states show them; and the leave dialog, closed.
void AddAutoPlayMarks(UiSceneWriter& writer, const std::string& root)
{
    using Landlord::AutoPlayPanel;
    const std::string panel = writer.AddGameObject(AutoPlayPanel::kPanelName, root, kRect, {Behave<AutoPlayPanel>()},
                                                   Centred({0, 0, 1440, 810}));
    // Own seat first, then right and left, as for the warnings below. Both arrays are read up to
    // the length of kAutoMarks.
    const CentredRect autos[] = {{-480, -330, 90, 30}, {610, 40, 90, 30}, {-610, 40, 90, 30}};
    const CentredRect warns[] = {{-480, -250, 90, 30}, {520, 150, 60, 30}, {-520, 150, 60, 30}};
    for (size_t seat = 0; seat < AutoPlayPanel::kAutoMarks.size(); ++seat)
    {
        writer.AddGameObject(AutoPlayPanel::kAutoMarks[seat], panel, kWidget, {TextOf("Auto", 20, ScriptColor(0.6f, 0.9f, 1))},
                             CentredShown(autos[seat], false));
        writer.AddGameObject(AutoPlayPanel::kWarnMarks[seat], panel, kWidget, {TextOf("!", 28, ScriptColor(1, 0.3f, 0.2f))},
                             CentredShown(warns[seat], false));
    }
    // Sits 70 above the "Auto" button of AddMultiplier in the same column. With a height of 54
    // each, 16 units stay free between them.
    AddButton(writer, panel, AutoPlayPanel::kCancel, "Manual", {620, -260, 120, 54}, false);
    using Landlord::LeaveConfirmPanel;
    // The dialog's behaviour is on the hidden object itself and hangs from the root, so it opens
    // without regard to what the auto-play panel shows.
    const std::string dialog = writer.AddGameObject(LeaveConfirmPanel::kPanelName, root, kWidget,
                                                    {ColouredImage(0.15f, 0.15f, 0.22f), Behave<LeaveConfirmPanel>()},
                                                    CentredShown({0, 40, 460, 240}, false));
    AddText(writer, dialog, "Question", "Leave the table?", 26, {0, 50, 420, 40});
    AddButton(writer, dialog, LeaveConfirmPanel::kLeave, "Leave", {-90, -60, 150, 60});
    AddButton(writer, dialog, LeaveConfirmPanel::kClose, "Stay", {90, -60, 150, 60});
}

// The seat areas show while their chair's turn runs; the hint stays up in the own area, whose
// play and pass are shown on or off by the card rules.
void AddPlayControls(UiSceneWriter& writer, const std::string& root)
{
    using Landlord::PlayControlPanel;
    // Areas and pass labels are children of an active panel, so each can be switched while the
    // panel's behaviour keeps running.
    const std::string controls = writer.AddGameObject(PlayControlPanel::kPanelName, root, kRect, {Behave<PlayControlPanel>()},
                                                      Centred({0, 0, 1440, 810}));
    const std::string own = writer.AddGameObject(PlayControlPanel::kOwnArea, controls, kRect, {}, CentredShown({0, -190, 700, 80}, false));
    // Children of the area are placed from its centre: 0, 0 here is 0, -190 on the table.
    AddClock(writer, own, PlayControlPanel::kClock, {0, 0, 70, 70});
    // Pass and play are hidden inside the hidden area, as are their grey counterparts below at the
    // same places. When the area opens, only the hint button shows until one of each pair is
    // chosen.
    AddButton(writer, own, PlayControlPanel::kPass, "Pass", {-250, 0, 140, 60}, false);
    AddButton(writer, own, PlayControlPanel::kHint, "Hint", {-110, 0, 120, 60});
    AddButton(writer, own, PlayControlPanel::kPlay, "Play", {170, 0, 140, 60}, false);
    AddOffButton(writer, own, PlayControlPanel::kPassOff, "Pass", {-250, 0, 140, 60});
    AddOffButton(writer, own, PlayControlPanel::kPlayOff, "Play", {170, 0, 140, 60});
    const std::string next = writer.AddGameObject(PlayControlPanel::kNextArea, controls, kRect, {}, CentredShown({450, 170, 100, 80}, false));
    AddClock(writer, next, PlayControlPanel::kClock, {0, 0, 70, 70});
    const std::string previous = writer.AddGameObject(PlayControlPanel::kPreviousArea, controls, kRect, {}, CentredShown({-450, 170, 100, 80}, false));
    AddClock(writer, previous, PlayControlPanel::kClock, {0, 0, 70, 70});
    // The pass labels hang from the panel and not from the seats' areas, so that a label can stay
    // up after the area of the seat that passed has been hidden. Own seat first, then right and
    // left.
    const CentredRect passed[] = {{0, -110, 160, 44}, {380, 90, 160, 44}, {-380, 90, 160, 44}};
    for (size_t i = 0; i < PlayControlPanel::kPassLabels.size(); ++i)
        writer.AddGameObject(PlayControlPanel::kPassLabels[i], controls, kWidget,
                             {TextOf("Pass", 30, ScriptColor(1, 0.85f, 0.3f))}, CentredShown(passed[i], false));
}

// A seat: its frame (the portrait, name and gold), the hidden and turn marks and, for the other
// seats, the chat bubble with its line and emoticon.
void AddSeat(UiSceneWriter& writer, const std::string& panel, const std::string& seat, CentredRect at, bool own)
{
    // Only the centre of the rectangle is read; the sizes are fixed in this function. Child names
    // are the seat's name plus a suffix, such as Seat0Gold, all directly under one panel, so two
    // seats must not share a name.
    if (!own)
        writer.AddGameObject(seat + "Frame", panel, kWidget, {ColouredImage(0.1f, 0.25f, 0.2f)}, Centred({at.x, at.y, 150, 190}));
    // A tap on the portrait opens the player status pop-up for that seat's player.
    writer.AddGameObject(seat + "Portrait", panel, kWidget, {SpriteImage(PortraitSprites()[0]), Behave<ui::Button>()},
                         Centred({at.x, at.y + 30, 110, 110}));
    // Name and gold stay empty until a player's data fills them. The positions keep them in the
    // lower half of the 190 high frame, below the portrait.
    AddText(writer, panel, seat + "Name", "", 20, {at.x, at.y - 45, 150, 26});
    AddText(writer, panel, seat + "Gold", "", 18, {at.x, at.y - 72, 150, 24});
    // Hidden until it is needed, 100 above the centre and so just over the frame's upper edge at
    // 95.
    writer.AddGameObject(seat + "Marker", panel, kWidget, {ColouredImage(1.0f, 0.8f, 0.2f)}, CentredShown({at.x, at.y + 100, 30, 14}, false));
    // The own seat ends here: it has neither an empty mark nor a speech bubble, so code that looks
    // for OwnHidden or OwnBubble will not find them.
    if (own)
        return;
    writer.AddGameObject(seat + "Hidden", panel, kWidget, {TextOf("Empty", 20, ScriptColor(0.7f, 0.7f, 0.7f))},
                         CentredShown({at.x, at.y, 150, 30}, false));
    // Moves the bubble towards the middle of the table. The right seat at 610 gets 610 - 190 = 420
    // and the left one -420; without the sign one of them would leave the canvas.
    const float towards = at.x < 0 ? 1.0f : -1.0f;
    const std::string bubble = writer.AddGameObject(seat + "Bubble", panel, kWidget, {ColouredImage(0.95f, 0.95f, 0.9f)},
                                                    CentredShown({at.x + towards * 190, at.y + 60, 220, 70}, false));
    writer.AddGameObject("Text", bubble, kWidget, {TextOf("", 18, ScriptColor(0.1f, 0.1f, 0.1f))}, Centred({0, 0, 210, 60}));
    // Line and emoticon share the bubble. The text is active and the icon hidden, so an emoticon
    // needs the icon switched on and the line emptied or hidden.
    writer.AddGameObject("Icon", bubble, kWidget, {SpriteImage(EmoticonSprite(0))}, CentredShown({0, 0, 56, 56}, false));
}

void AddSeatInfo(UiSceneWriter& writer, const std::string& root)
{
    const std::string panel = writer.AddGameObject(Landlord::SeatInfoPanel::kPanelName, root, kRect, {Behave<Landlord::SeatInfoPanel>()},
                                                   Centred({0, 0, 1440, 810}));
    // The sizes are zero because AddSeat takes just the centre from this rectangle. "Own", "Seat0"
    // and "Seat1" become the prefixes of the children's names.
    AddSeat(writer, panel, "Own", {-590, -290, 0, 0}, true);
    AddSeat(writer, panel, "Seat0", {610, 150, 0, 0}, false);
    AddSeat(writer, panel, "Seat1", {-610, 150, 0, 0}, false);
}

// The settlement window, hidden until a hand ends: a row per seat, the seven terms and total,
// the countdown and the three buttons that close it.
void AddResult(UiSceneWriter& writer, const std::string& root)
{
    using Landlord::ResultPanel;
    const std::string panel = writer.AddGameObject(ResultPanel::kPanelName, root, kWidget,
                                                   {ColouredImage(0.12f, 0.1f, 0.2f), Behave<ResultPanel>()},
                                                   CentredShown({0, 20, 820, 560}, false));
    AddText(writer, panel, "Title", "Result", 34, {0, 240, 400, 48});
    for (size_t i = 0; i < ResultPanel::kRows.size(); ++i)
    {
        // Rows step down by 70 from 160: the third lies at 160 - 140 = 20. Their height of 60
        // leaves 10 between them.
        const float y = 160 - 70 * float(i);
        const std::string row = writer.AddGameObject(ResultPanel::kRows[i], panel, kRect, {}, Centred({0, y, 760, 60}));
        writer.AddGameObject("Picture", row, kWidget, {SpriteImage(PortraitSprites()[0])}, Centred({-340, 0, 54, 54}));
        AddText(writer, row, "Name", "", 22, {-180, 0, 240, 40});
        AddText(writer, row, "Score", "0", 22, {60, 0, 160, 40});
        // "Plain" and "Shown" take the same place, as do "Win" and "Lose" below. All four are
        // hidden, so the panel chooses one of each pair per row.
        AddText(writer, row, "Plain", "", 18, {180, 0, 60, 40}, false);
        writer.AddGameObject("Shown", row, kWidget, {TextOf("Open", 18, ScriptColor(0.5f, 0.8f, 1))}, CentredShown({180, 0, 60, 40}, false));
        writer.AddGameObject("Win", row, kWidget, {TextOf("Win", 24, ScriptColor(1, 0.85f, 0.3f))}, CentredShown({300, 0, 100, 40}, false));
        writer.AddGameObject("Lose", row, kWidget, {TextOf("Lose", 24, ScriptColor(0.6f, 0.6f, 0.7f))}, CentredShown({300, 0, 100, 40}, false));
    }
    AddText(writer, panel, "Extra0", "", 18, {-200, -60, 200, 30}, false);
    AddText(writer, panel, "Extra1", "", 18, {200, -60, 200, 30}, false);
    // Seven terms, centred: Factor0 at -330, Factor3 at 0 and Factor6 at 330, each 100 wide with a
    // gap of 10.
    for (int32_t term = 0; term < 7; ++term)
        AddText(writer, panel, "Factor" + std::to_string(term), "x1", 20, {-330.0f + 110.0f * float(term), -110, 100, 30});
    AddText(writer, panel, "Total", "1", 30, {0, -160, 300, 44});
    writer.AddGameObject("CountdownFill", panel, kWidget, {ColouredImage(0.3f, 0.75f, 0.35f)}, Centred({0, -205, 400, 8}));
    // The digits begin as "1" and "0", so the window reads 10 before the countdown first sets
    // them.
    writer.AddGameObject("CountdownTens", panel, kWidget, {SpriteImage("1")}, Centred({330, -160, 24, 32}));
    writer.AddGameObject("CountdownUnits", panel, kWidget, {SpriteImage("0")}, Centred({356, -160, 24, 32}));
    AddButton(writer, panel, "Close", "X", {380, 250, 50, 50});
    AddButton(writer, panel, "Again", "Again", {-120, -245, 180, 54});
    AddButton(writer, panel, "Leave", "Leave", {120, -245, 180, 54});
}

// Each seat's ready mark by its portrait, the two ready buttons over the hand with the ready
// clock between them, and the choice button; all hidden until the rules or the deal show them.
void AddReadyChoice(UiSceneWriter& writer, const std::string& root)
{
    using Landlord::ReadyChoicePanel;
    const std::string panel = writer.AddGameObject(ReadyChoicePanel::kPanelName, root, kRect, {Behave<ReadyChoicePanel>()},
                                                   Centred({0, 0, 1440, 810}));
    // Own seat first, then right and left, in step with the panel's kMarks, whose length ends the
    // loop.
    const CentredRect marks[] = {{-480, -290, 110, 34}, {520, 110, 110, 34}, {-520, 110, 110, 34}};
    for (size_t seat = 0; seat < ReadyChoicePanel::kMarks.size(); ++seat)
        writer.AddGameObject(ReadyChoicePanel::kMarks[seat], panel, kWidget, {TextOf("Ready", 22, ScriptColor(0.5f, 1, 0.5f))},
                             CentredShown(marks[seat], false));
    AddButton(writer, panel, ReadyChoicePanel::kReadyWithOption, "Ready x2", {-170, -120, 180, 60}, false);
    AddButton(writer, panel, ReadyChoicePanel::kReady, "Ready", {170, -120, 180, 60}, false);
    // Not made with AddClock: it has no fill, no label and no clock behaviour of its own, only two
    // digits under the panel's names. They begin as 15.
    const std::string clock = writer.AddGameObject(ReadyChoicePanel::kClock, panel, kWidget, {ColouredImage(0.2f, 0.2f, 0.3f)},
                                                   CentredShown({0, -120, 70, 70}, false));
    writer.AddGameObject(ReadyChoicePanel::kTens, clock, kWidget, {SpriteImage("1")}, Centred({-12, 0, 24, 32}));
    writer.AddGameObject(ReadyChoicePanel::kUnits, clock, kWidget, {SpriteImage("5")}, Centred({12, 0, 24, 32}));
    AddButton(writer, panel, ReadyChoicePanel::kChoice, "Show", {440, -190, 140, 54}, false);
}

// The info bar over the whole table: the two lines of the player's figures at the top left, the
// tip button beside them and the reward strip below them, hidden until the room grants one.
void AddInfoBar(UiSceneWriter& writer, const std::string& root)
{
    using Landlord::TableInfoBar;
    // Stretched over the canvas instead of having a fixed size. Its children are still placed from
    // the centre, so their offsets read like those of the other panels.
    const std::string bar = writer.AddGameObject("TableInfoBar", root, kRect, {Behave<TableInfoBar>()}, &Stretch);
    AddText(writer, bar, TableInfoBar::kFirstLine, "", 18, {-560, 388, 300, 26});
    AddText(writer, bar, TableInfoBar::kSecondLine, "", 18, {-560, 362, 300, 26});
    // The button is wrapped in a holder that bears the panel's name. The inner one is called
    // "Button", as is the one in the reward strip, so each has to be looked up through its own
    // parent.
    const std::string tip = writer.AddGameObject(TableInfoBar::kTipButtonHolder, bar, kRect, {}, Centred({-340, 375, 90, 44}));
    AddButton(writer, tip, "Button", "Tip", {0, 0, 90, 44});
    const std::string strip = writer.AddGameObject(TableInfoBar::kRewardStrip, bar, kWidget, {ColouredImage(0.55f, 0.4f, 0.1f)},
                                                   CentredShown({-560, 318, 260, 50}, false));
    AddText(writer, strip, "Count", "", 16, {-70, 0, 110, 40});
    AddText(writer, strip, "Amount", "", 18, {40, 0, 110, 40});
    AddButton(writer, strip, "Button", "OK", {105, 0, 40, 40});
}

// The private room's bar along the top: the room number and the round counter (empty until the
// room's information comes), the dissolve and invite buttons (hidden until the bar shows them) and
// the vote panel, at scale zero until a vote starts, whose layout lines up the copies of its
// hidden row.
void AddRoomBar(UiSceneWriter& writer, const std::string& root)
{
    using Landlord::DissolveVoteRow;
    using Landlord::RoomInfoBar;
    const std::string bar = writer.AddGameObject("RoomInfoBar", root, kRect, {Behave<RoomInfoBar>()}, &Stretch);
    AddText(writer, bar, RoomInfoBar::kRoomNumberText, "", 20, {-150, 385, 220, 30});
    AddText(writer, bar, RoomInfoBar::kRoundText, "", 20, {80, 385, 220, 30});
    // Begins with the room owner's wording; the panel class holds the text as a constant.
    AddButton(writer, bar, RoomInfoBar::kDissolveButton, RoomInfoBar::kOwnerDissolveText, {330, 380, 210, 44}, false);
    AddButton(writer, bar, RoomInfoBar::kInviteButton, "Invite", {510, 380, 130, 44}, false);
    // The layout group is on the panel itself, so an object added to it as a child is lined up as
    // a vote row.
    const std::string votes = writer.AddGameObject(
        RoomInfoBar::kVotePanel, bar, kWidget,
        {ColouredImage(0.15f, 0.15f, 0.22f), Behave<ui::VerticalLayoutGroup>([](ui::VerticalLayoutGroup& group, UiWriting&) {
             group.set_spacing(6);
             group.set_childForceExpandWidth(false);
             group.set_childForceExpandHeight(false);
             group.set_childAlignment(KolviEngine::TextAnchor::MiddleCenter);
         })},
        [](Kolvi::GameObject& object) {
            PlaceCentred(object, {0, 120, 440, 130});
            // Scale zero makes the panel invisible and yet leaves it active, so its components run
            // and can be found before a vote. Switching it off instead would need different
            // opening code.
            object.QueryTransform()->SetLocalScale(Vector3f(0, 0, 0));
        });
    // The hidden template is skipped by the layout, so it leaves no gap above the real rows.
    // Clones have to be activated.
    const std::string row = writer.AddGameObject(Landlord::DissolveVotePanel::kRowTemplate, votes, kRect,
                                                 {Behave<ui::LayoutElement>([](ui::LayoutElement& element, UiWriting&) {
                                                      // The group reads the preferred size from here; the
                                                      // rectangle given below places the template alone.
                                                      element.set_preferredWidth(400);
                                                      element.set_preferredHeight(44);
                                                  }),
                                                  Behave<DissolveVoteRow>()},
                                                 CentredShown({0, 0, 400, 44}, false));
    AddText(writer, row, DissolveVoteRow::kNameText, "", 22, {-90, 0, 200, 40});
    AddText(writer, row, DissolveVoteRow::kStateText, DissolveVoteRow::kWaitingText, 22, {110, 0, 160, 40});
}

// The room's summary, closed until the room is over: a row per player (mark, portrait, name, the
// four totals and the overall one), the room number, share and leave.
void AddRoomSummary(UiSceneWriter& writer, const std::string& root)
{
    using Landlord::RoomSummaryPanel;
    // The behaviour is on this active outer object and the visible window is the hidden child, so
    // the panel can gather results while the summary is closed.
    const std::string panel = writer.AddGameObject(RoomSummaryPanel::kPanelName, root, kRect, {Behave<RoomSummaryPanel>()},
                                                   Centred({0, 0, 1440, 810}));
    const std::string content = writer.AddGameObject(RoomSummaryPanel::kContent, panel, kWidget, {ColouredImage(0.12f, 0.1f, 0.2f)},
                                                     CentredShown({0, 20, 900, 560}, false));
    AddText(writer, content, "Title", "Room over", 34, {0, 240, 400, 48});
    AddText(writer, content, "RoomNumber", "", 22, {0, 195, 400, 34});
    const std::string rows = writer.AddGameObject("Rows", content, kRect,
                                                  {Behave<ui::VerticalLayoutGroup>([](ui::VerticalLayoutGroup& group, UiWriting&) {
                                                      group.set_spacing(8);
                                                      group.set_childForceExpandWidth(false);
                                                      group.set_childForceExpandHeight(false);
                                                      // Rows fill from the top. Three of them take 3 * 64
                                                      // + 2 * 8 = 208 of the 300 units, and the free space
                                                      // stays below.
                                                      group.set_childAlignment(KolviEngine::TextAnchor::UpperCenter);
                                                  })},
                                                  Centred({0, 10, 860, 300}));
    const std::string row = writer.AddGameObject("Row", rows, kRect,
                                                 {Behave<ui::LayoutElement>([](ui::LayoutElement& element, UiWriting&) {
                                                     element.set_preferredWidth(860);
                                                     element.set_preferredHeight(64);
                                                 })},
                                                 CentredShown({0, 0, 860, 64}, false));
    AddText(writer, row, RoomSummaryPanel::kFlag, "*", 30, {-410, 0, 30, 40}, false);
    writer.AddGameObject(RoomSummaryPanel::kAvatar, row, kWidget, {SpriteImage(PortraitSprites()[0])}, Centred({-360, 0, 54, 54}));
    AddText(writer, row, RoomSummaryPanel::kName, "", 22, {-230, 0, 180, 40});
    // The values stand at -80, 30, 140 and 250, and the overall total follows the same step at
    // 360. A fifth value would land on the total.
    for (size_t i = 0; i < RoomSummaryPanel::kValues.size(); ++i)
        AddText(writer, row, RoomSummaryPanel::kValues[i], "0", 22, {-80.0f + 110.0f * float(i), 0, 100, 40});
    AddText(writer, row, RoomSummaryPanel::kTotal, "0", 24, {360, 0, 140, 40});
    AddButton(writer, content, "Share", "Share", {-120, -230, 180, 54});
    AddButton(writer, content, "Leave", "Leave", {120, -230, 180, 54});
}

// The player status pop-up: its title, two rows for the other seated players, the yes and no
// buttons and its close button. It is kept active at scale zero, so that it listens to the status notices from the
// start; showing it scales it to one.
void AddPlayerStatus(UiSceneWriter& writer, const std::string& root)
{
    using Landlord::PlayerStatusPanel;
    const std::string panel =
        writer.AddGameObject("PlayerStatusPanel", root, kWidget, {ColouredImage(0.15f, 0.15f, 0.22f), Behave<PlayerStatusPanel>()},
                             [](Kolvi::GameObject& object) {
                                 // Placing comes first and sets the size; the scale afterwards
                                 // only hides it, so scaling back to one restores this rectangle.
                                 PlaceCentred(object, {0, 40, 520, 320});
                                 object.QueryTransform()->SetLocalScale(Vector3f(0, 0, 0));
                             });
    AddText(writer, panel, PlayerStatusPanel::kTitle, "", 26, {0, 120, 480, 40});
    const std::string rows = writer.AddGameObject(PlayerStatusPanel::kRows, panel, kRect, {}, Centred({0, 20, 480, 120}));
    for (int32_t i = 0; i < 2; ++i)
    {
        // Row0 lies at 30 and Row1 at -30, inside a holder 120 high.
        const std::string row = writer.AddGameObject("Row" + std::to_string(i), rows, kRect, {}, Centred({0, 30.0f - 60.0f * float(i), 480, 50}));
        AddText(writer, row, Landlord::PlayerStatusItem::kNameText, "", 22, {-100, 0, 260, 40});
        AddText(writer, row, Landlord::PlayerStatusItem::kStatusText, "", 22, {150, 0, 160, 40});
    }
    const std::string buttons = writer.AddGameObject(PlayerStatusPanel::kButtons, panel, kRect, {}, Centred({0, -110, 400, 70}));
    AddButton(writer, buttons, "Yes", "Yes", {-90, 0, 150, 60});
    AddButton(writer, buttons, "No", "No", {90, 0, 150, 60});
    AddButton(writer, panel, PlayerStatusPanel::kClose, "X", {230, 130, 44, 44});
}

// The table's cloth in the colour of each music option, under everything; the table's start shows
// the chosen one.
void AddMusicBackgrounds(UiSceneWriter& writer, const std::string& root)
{
    using Landlord::MusicBackgroundPanel;
    // AddTablePrefab calls this first: siblings are drawn in the order they are written, so the
    // cloth lies beneath the rest.
    const std::string panel = writer.AddGameObject(MusicBackgroundPanel::kPanelName, root, kRect, {Behave<MusicBackgroundPanel>()},
                                                   Centred({0, 0, 1440, 810}));
    // One colour per music option, in the order of the options. If kOptions grows, the added
    // entries need colours here, or they get a default Color.
    const KolviEngine::Color cloths[MusicBackgroundPanel::kOptions] = {ScriptColor(0.08f, 0.3f, 0.18f), ScriptColor(0.1f, 0.2f, 0.36f),
                                                                      ScriptColor(0.34f, 0.16f, 0.12f)};
    for (int32_t i = 0; i < MusicBackgroundPanel::kOptions; ++i)
        writer.AddGameObject(MusicBackgroundPanel::kBackgroundPrefix + std::to_string(i), panel, kWidget,
                             {ColouredImage(cloths[i].r, cloths[i].g, cloths[i].b)}, CentredShown({0, 0, 1440, 810}, false));
}

// Each new value of the slider calls the settings panel's operation of the name, as the stored
// call of its value event.
std::function<void(ui::Slider&, UiWriting&)> CallingSettings(std::string panel, const char* method)
{
    // The panel is kept as a path and looked up when the returned function runs, since it needs
    // the written behaviour. Both arguments are captured by value because that happens after this
    // call has returned.
    return [panel, method](ui::Slider& slider, UiWriting& writing) {
        const sr::Ref<KolviEngine::PersistentListener> call = sr::New<KolviEngine::PersistentListener>();
        const sr::Ref<sr::Object> called = writing.BehaviourOf<Landlord::SettingsPanel>(panel);
        // The listener stores its target as the base object type, hence the cast from the
        // behaviour found by path.
        call->instance = sr::Ref<KolviEngine::Object>(static_cast<KolviEngine::Object*>(called.Get()));
        // The method is found by its text at run time. Renaming SetEffectVolume or SetMusicVolume
        // in the panel needs the same change in AddMenuAndSettings, and the compiler will not
        // point it out.
        call->methodName = sr::String::FromUtf8(method);
        // EventDefined passes on the slider's current value. A mode with a stored argument would
        // send the same fixed number at each move.
        call->mode = int32_t(KolviEngine::PersistentListenerMode::EventDefined);
        call->arguments = sr::New<KolviEngine::ListenerArguments>();
        slider.get_onValueChanged()->AddPersistentListener(call);
        // Full, the sound manager's volume while none is stored.
        UiWriting::StoreValue(slider, "m_Value", 1.0f);
    };
}

// The menu's column of four buttons at the right edge, above the auto-play button; the settings
// panel, closed: both volumes and the three music options, one on at a time.
void AddMenuAndSettings(UiSceneWriter& writer, const std::string& root)
{
    using Landlord::SettingsPanel;
    using Landlord::TableMenuPanel;
    // A panel 110 by 220 at the right edge, centred on 640, -160; the buttons' heights below are
    // measured from that centre.
    const std::string menu = writer.AddGameObject(TableMenuPanel::kPanelName, root, kRect, {Behave<TableMenuPanel>()},
                                                  Centred({640, -160, 110, 220}));
    const char* labels[] = {"Settings", "Rules", "Records", "Leave"};
    // Heights 82, 28, -26 and -80, which is -78 down to -240 on the table. Buttons of 44 at a step
    // of 54 leave gaps of 10. The labels array has to match kButtons in order and length.
    for (size_t i = 0; i < TableMenuPanel::kButtons.size(); ++i)
        AddButton(writer, menu, TableMenuPanel::kButtons[i], labels[i], {0, 82 - 54 * float(i), 110, 44});

    const std::string panel = writer.AddGameObject(SettingsPanel::kPanelName, root, kWidget,
                                                   {ColouredImage(0.15f, 0.15f, 0.22f), Behave<SettingsPanel>()},
                                                   CentredShown({0, 20, 560, 380}, false));
    AddText(writer, panel, "Title", "Settings", 28, {0, 150, 500, 40});
    // Pairs each slider with the panel method its value goes to; swapping a method here would make
    // the effects slider change the music.
    const std::pair<const char*, const char*> volumes[] = {{SettingsPanel::kEffectSlider, "SetEffectVolume"},
                                                           {SettingsPanel::kMusicSlider, "SetMusicVolume"}};
    const char* volumeLabels[] = {"Effects", "Music"};
    for (size_t i = 0; i < 2; ++i)
    {
        const float y = 90 - 60 * float(i);
        AddText(writer, panel, std::string(volumes[i].first) + "Label", volumeLabels[i], 22, {-190, y, 120, 36});
        AddSlider(writer, panel, volumes[i].first, {50, y, 300, 20}, CallingSettings(panel, volumes[i].second));
    }
    // The toggle group is what allows one option on at a time; each toggle below stores a
    // reference to it.
    const std::string options = writer.AddGameObject("Options", panel, kRect, {Behave<ui::ToggleGroup>()}, Centred({0, -50, 500, 60}));
    const char* optionLabels[] = {"Music 1", "Music 2", "Music 3"};
    for (size_t i = 0; i < SettingsPanel::kOptionToggles.size(); ++i)
    {
        // The toggle's path is put together before the object exists, because its own wiring needs
        // it. It has to equal the path AddGameObject would return for this name under options.
        const std::string toggle = options + "/" + SettingsPanel::kOptionToggles[i];
        // The first callback is null because nothing is set directly. The references go into the
        // second one, which names the "Check" child that is written only further down, so it
        // cannot be resolved at this point.
        const UiBehaviour grouped = Behave<ui::Toggle>(nullptr, [toggle, options](ui::Toggle& choice, UiWriting& writing) {
            // The check mark is the graphic the toggle shows or hides with its state; without this
            // reference the choice would change unseen.
            UiWriting::StoreReference(choice, "m_Graphic", writing.BehaviourOf<ui::Image>(toggle + "/Check"));
            UiWriting::StoreReference(choice, "m_Group", writing.BehaviourOf<ui::ToggleGroup>(options));
        });
        // Boxes at -200, -40 and 120. Each label starts 20 to the right of its box's centre, as it
        // is centred at 70 and 100 wide.
        writer.AddGameObject(SettingsPanel::kOptionToggles[i], options, kWidget, {SpriteImage(kFieldSprite), grouped},
                             Centred({-200 + 160 * float(i), 0, 30, 30}));
        writer.AddGameObject("Check", toggle, kWidget, {SpriteImage(HallContent::kCheckSprite)}, Centred({0, 0, 24, 24}));
        AddText(writer, toggle, "Label", optionLabels[i], 20, {70, 0, 100, 30});
    }
    AddButton(writer, panel, SettingsPanel::kClose, "Close", {0, -140, 150, 54});
}

void AddTablePrefab(UiSceneWriter& writer)
{
    // Writes the panels under one canvas. The order of the calls is the drawing order, with later
    // panels on top, so moving a call can cover or uncover a panel.
    const std::string root = TableRootName();
    HallContent::AddHallCanvas(writer, root, {Behave<Landlord::CardSpriteTable>(nullptr, [](Landlord::CardSpriteTable& table, UiWriting& writing) {
                                   // Slots of bytes that are no card stay empty.
                                   std::vector<bool> dealt(size_t(kFaceSlots), false);
                                   // Marks the bytes that are real cards. Those between the suits,
                                   // such as 0, 14 and 15, stay false.
                                   for (const uint8_t card : LandlordCards())
                                       dealt[card] = true;
                                   for (int32_t slot = 0; slot < kFaceSlots; ++slot)
                                   {
                                       // Slots are appended in order, so the position in the list
                                       // is the card byte: suit 1, face 13 is byte 29 and lands at
                                       // index 29. Skipping a gap instead of adding null would
                                       // shift the later faces.
                                       table.LargeFaces->Add(dealt[size_t(slot)] ? writing.SpriteOf(LandlordLargeFace(uint8_t(slot))) : nullptr);
                                       table.SmallFaces->Add(dealt[size_t(slot)] ? writing.SpriteOf(LandlordSmallFace(uint8_t(slot))) : nullptr);
                                   }
                                   // Index 0 is no and index 1 is yes, so these two lines must
                                   // keep their order.
                                   table.AnswerSprites->Add(writing.SpriteOf("answer_no"));
                                   table.AnswerSprites->Add(writing.SpriteOf("answer_yes"));
                                   // The list's index is the answer's value, as in
                                   // kCallResultTexts.
                                   for (int32_t value = 0; value < 4; ++value)
                                       table.CallResultSprites->Add(writing.SpriteOf(CallResultSprite(value)));
                               })});
    AddMusicBackgrounds(writer, root);
    AddSeatInfo(writer, root);
    AddSeatFigures(writer, root);
    AddCardArea(writer, root);
    AddPlayControls(writer, root);
    AddHandEffects(writer, root);
    AddClock(writer, root, "TurnClockPanel", {0, 40, 70, 70});
    AddClock<Landlord::TableClockPanel>(writer, root, "TableClockPanel", {0, 160, 70, 70});
    AddResult(writer, root);
    AddShowHand(writer, root);
    AddMultiplier(writer, root);
    AddLandlordMarks(writer, root);
    AddInfoBar(writer, root);
    AddCallPanel(writer, root);
    AddAutoPlayMarks(writer, root);
    AddReadyChoice(writer, root);
    AddRoomBar(writer, root);
    // The panels of the table's second share: named places the set-up skips until they land.
    writer.AddGameObject(Landlord::LandlordTablePanel::kPanelName, root, kRect, {Behave<Landlord::LandlordTablePanel>()},
                         Centred({0, 0, 10, 10}));
    writer.AddGameObject(Landlord::AllHandsCommand::kAllHandsChild, root, kRect, {}, Centred({0, 0, 10, 10}));
    AddRoomSummary(writer, root);
    // Last, so that it covers the table while it is open.
    AddPlayerStatus(writer, root);
}

// The chat window at the right edge, collapsed until its button opens it: the line list (four
// lines of 120 high in view), the input field with the send and phrase buttons, the phrase list,
// the face grid and the voice button. The panel clones the line and phrase templates.
void AddChatWindow(UiSceneWriter& writer, const std::string& root)
{
    using Chat = Landlord::LandlordChatPanel;
    using Landlord::FacePicker;
    using Landlord::VoiceRecordButton;
    // The window covers x 270 to 710 of the table. The panel stays active and its parts are hidden
    // one by one, so the button that opens the window remains visible.
    const std::string panel = writer.AddGameObject(Chat::kPanelName, root, kRect, {Behave<Chat>()}, Centred({490, 0, 440, 700}));
    // Makes a vertical layout for the line list and the phrase list. The anchor is captured by
    // value, since the inner function is kept after this one has returned.
    const auto stacked = [](KolviEngine::TextAnchor anchor) {
        return Behave<ui::VerticalLayoutGroup>([anchor](ui::VerticalLayoutGroup& group, UiWriting&) {
            group.set_childForceExpandWidth(false);
            group.set_childForceExpandHeight(false);
            group.set_childAlignment(anchor);
        });
    };
    // The stacks give their clones the templates' preferred size (without one they would be 0 high).
    const auto sized = [](float width, float height) {
        return Behave<ui::LayoutElement>([width, height](ui::LayoutElement& element, UiWriting&) {
            element.set_preferredWidth(width);
            element.set_preferredHeight(height);
        });
    };
    // The line list first, so that the phrase list, which opens beside it on the window's left, is
    // drawn on top where they meet.
    const std::string list = writer.AddGameObject(Chat::kList, panel, kWidget, {ColouredImage(0.08f, 0.1f, 0.14f), Behave<ui::ScrollRect>()},
                                                  CentredShown({0, 80, 440, 480}, false));
    // Lines are stacked from the top without spacing, so the view of 480 holds exactly four
    // templates of 120.
    const std::string lines = writer.AddGameObject("Lines", list, kRect, {stacked(KolviEngine::TextAnchor::UpperCenter)},
                                                   Centred({0, 0, 440, 480}));
    // Hidden and cloned per line. Its children cover the kinds of line: text is active, while face
    // and voice start hidden and have to be switched on for lines of those kinds.
    const std::string line = writer.AddGameObject("LineTemplate", lines, kRect, {sized(420, 120)}, CentredShown({0, 0, 420, 120}, false));
    writer.AddGameObject(Chat::kLinePortrait, line, kWidget, {SpriteImage(PortraitSprites()[0])}, Centred({-170, 10, 70, 70}));
    AddText(writer, line, Chat::kLineName, "", 18, {-170, -42, 80, 24});
    AddText(writer, line, Chat::kLineText, "", 22, {50, 0, 320, 100});
    writer.AddGameObject(Chat::kLineFace, line, kWidget, {SpriteImage(EmoticonSprite(0))}, CentredShown({-60, 0, 64, 64}, false));
    const std::string voice = writer.AddGameObject(Chat::kLineVoice, line, kWidget, {ColouredImage(0.3f, 0.55f, 0.3f), Behave<ui::Button>()},
                                                   CentredShown({0, 0, 200, 50}, false));
    writer.AddGameObject("Fill", voice, kWidget, {Behave<ui::Image>([](ui::Image& image, UiWriting&) {
                             image.set_color(ScriptColor(0.5f, 0.85f, 0.5f));
                             // A filled image can be drawn in part, which lets the bar show
                             // progress. Shown as a simple image, it would stay at full width.
                             image.set_type(ui::ImageType::Filled);
                         })},
                         Centred({0, 0, 190, 40}));
    const std::string chatRoot =
        writer.AddGameObject(Chat::kChatRoot, panel, kWidget, {ColouredImage(0.1f, 0.12f, 0.18f)}, CentredShown({0, -270, 440, 120}, false));
    // Sits left of the send button: centred at -70 and 280 wide, it ends at 70, and the button
    // begins at 100.
    HallContent::AddInputField(writer, chatRoot, "Input", "Say something", HallContent::FieldLook{kFieldSprite}, {-70, 25, 280, 50});
    AddButton(writer, chatRoot, "Send", "Send", {150, 25, 100, 50});
    AddButton(writer, chatRoot, "PhraseButton", "Phrases", {150, -32, 100, 44});
    const std::string phrases = writer.AddGameObject("Phrases", chatRoot, kWidget,
                                                     {ColouredImage(0.16f, 0.18f, 0.26f), stacked(KolviEngine::TextAnchor::UpperCenter)},
                                                     CentredShown({-430, 330, 420, 520}, false));
    // The phrase template is itself a button and carries a preferred size, so a clone can be
    // tapped and keeps its 44 units in the stack.
    const std::string phrase = writer.AddGameObject("PhraseTemplate", phrases, kWidget,
                                                    {ColouredImage(0.85f, 0.55f, 0.15f), Behave<ui::Button>(), sized(400, 44)},
                                                    CentredShown({0, 0, 400, 44}, false));
    AddText(writer, phrase, Chat::kPhraseText, "", 20, {0, 0, 390, 40});

    // A holder as large as the window for the faces button and its grid. Hidden, it removes both
    // at once.
    const std::string faces = writer.AddGameObject(Chat::kFaces, panel, kRect, {}, CentredShown({0, 0, 440, 700}, false));
    AddButton(writer, faces, FacePicker::kToggleChild, "Faces", {-150, -330, 110, 40});
    const std::string facePanel = writer.AddGameObject(FacePicker::kPanelChild, faces, kWidget, {ColouredImage(0.16f, 0.18f, 0.26f)},
                                                       CentredShown({0, -120, 440, 200}, false));
    const std::string grid = writer.AddGameObject("Grid", facePanel, kRect, {}, Centred({0, 0, 440, 200}));
    for (int32_t face = 0; face < FacePicker::kFaces; ++face)
    {
        // Nine faces to a row, with whole-number column and row. Face 10 is column 1 of row 1: x =
        // -192 + 48 = -144, y = 60 - 60 = 0. Cells are 44 wide at a step of 48, so nine span 428
        // of the 440 units.
        const std::string cell = writer.AddGameObject(FacePicker::kFacePrefix + std::to_string(face), grid, kWidget,
                                                      {ColouredImage(0.22f, 0.24f, 0.32f), Behave<ui::Button>()},
                                                      Centred({-192 + 48 * float(face % 9), 60 - 60 * float(face / 9), 44, 44}));
        // The cell is the button and its background; the emoticon is a child under the name
        // FaceButton expects, numbered like the cell.
        writer.AddGameObject(Landlord::FaceButton::kImageChild, cell, kWidget, {SpriteImage(EmoticonSprite(face))}, Centred({0, 0, 36, 36}));
    }

    const std::string voiceButton = writer.AddGameObject(Chat::kVoice, panel, kRect, {}, CentredShown({0, 0, 440, 700}, false));
    // The object bears the relay's name because the recording control looks for that child; only
    // the visible label is free to change.
    AddButton(writer, voiceButton, VoiceRecordButton::kRelayChild, "Hold to talk", {-20, -330, 150, 40});
    // Holds two states, "Recording" and "Cancel", in the same place. Both are written active, so
    // whoever opens the indicator also has to choose between them.
    const std::string indicator = writer.AddGameObject("Indicator", voiceButton, kWidget, {ColouredImage(0.05f, 0.05f, 0.08f)},
                                                       CentredShown({0, 80, 220, 160}, false));
    const std::string recording = writer.AddGameObject("Recording", indicator, kRect, {}, Centred({0, 0, 220, 160}));
    AddText(writer, recording, "Label", "Recording...", 22, {0, 50, 200, 36});
    writer.AddGameObject("Level", recording, kWidget, {Behave<ui::Image>([](ui::Image& image, UiWriting&) {
                             image.set_color(ScriptColor(0.9f, 0.75f, 0.2f));
                             image.set_type(ui::ImageType::Filled);
                         })},
                         Centred({0, -20, 160, 30}));
    const std::string cancel = writer.AddGameObject("Cancel", indicator, kRect, {}, Centred({0, 0, 220, 160}));
    AddText(writer, cancel, "Label", "Release to cancel", 22, {0, 0, 200, 60});
    // Top right, clear of the seat, the menu and the auto-play button.
    AddButton(writer, panel, Chat::kWindowButton, "Chat", {150, 360, 110, 40});
}

void AddSidePrefab(UiSceneWriter& writer)
{
    // A canvas of its own with its own sorting order, so menu, settings and chat are layered as a
    // whole and not among the table's panels. The chat is written last and is drawn over the menu
    // where they meet.
    const std::string root = SideRootName();
    HallContent::AddHallCanvas(writer, root, {}, kSideSortingOrder);
    AddMenuAndSettings(writer, root);
    AddChatWindow(writer, root);
}
} // namespace LandlordWriting

// The one source of which bytes are cards: 52 suited ones and the two jokers. Sprites, face lists
// and played-card prefabs all loop over it, so a byte left out here has no picture anywhere.
std::vector<uint8_t> LandlordCards()
{
    std::vector<uint8_t> cards;
    // The suit goes into the high four bits and the face, 1 to 13, into the low four. Suit 2 with
    // face 11 gives 2 << 4 | 11 = 43. The shift binds tighter than the or, and the cast brings the
    // int result back to a byte.
    for (uint8_t suit = 0; suit < 4; ++suit)
        for (uint8_t face = 1; face <= 13; ++face)
            cards.push_back(uint8_t(suit << 4 | face));
    // The jokers follow the suited cards under their own constants. kBigJoker also sets the length
    // of the face lists, so it has to stay the highest card byte.
    cards.push_back(kSmallJoker);
    cards.push_back(kBigJoker);
    return cards;
}

// The byte is written in decimal: suit 2, face 11 is card_43, not its hexadecimal form.
std::string LandlordLargeFace(uint8_t card) { return "card_" + std::to_string(card); }
std::string LandlordSmallFace(uint8_t card) { return "small_card_" + std::to_string(card); }

// Position decides sound: AddLandlordBundle makes each clip's tone from its index, so inserting a
// name in the middle changes the tones of those after it. Names come from the panels' paths and
// are the ones the bundle lists.
const std::vector<std::string>& LandlordClipNames()
{
    static const std::vector<std::string> names = {GameCore::AssetNameOf(Landlord::CardAreaPanel::kDealClip),
                                                   GameCore::AssetNameOf(Landlord::ResultPanel::kWinClip),
                                                   GameCore::AssetNameOf(Landlord::ResultPanel::kLoseClip),
                                                   // The show-hand answers in both voices.
                                                   GameCore::AssetNameOf(Landlord::ShowHandPanel::VoiceClip(Landlord::CardLogic::kVoicePrefixes[0], 1)),
                                                   GameCore::AssetNameOf(Landlord::ShowHandPanel::VoiceClip(Landlord::CardLogic::kVoicePrefixes[0], 0)),
                                                   GameCore::AssetNameOf(Landlord::ShowHandPanel::VoiceClip(Landlord::CardLogic::kVoicePrefixes[1], 1)),
                                                   GameCore::AssetNameOf(Landlord::ShowHandPanel::VoiceClip(Landlord::CardLogic::kVoicePrefixes[1], 0))};
    // Filled once, on the first call, and then returned by reference. It starts as a copy of
    // names, which is declared before it and so is ready when this runs.
    static const std::vector<std::string> all = [] {
        std::vector<std::string> clips = names;
        // The call's answers in both voices, the fourth with each of its three digits.
        for (const std::string_view prefix : Landlord::CardLogic::kVoicePrefixes)
        {
            // Answers 0 to 2 have one clip each and answer 3 has three, one per digit, which makes
            // six clips per voice. For the first three the digit is passed as 0.
            for (int32_t value = 0; value < 3; ++value)
                clips.push_back(GameCore::AssetNameOf(Landlord::LandlordCallPanel::VoiceClip(prefix, value, 0)));
            for (int32_t digit = 0; digit < 3; ++digit)
                clips.push_back(GameCore::AssetNameOf(Landlord::LandlordCallPanel::VoiceClip(prefix, 3, digit)));
        }
        // Paths come from the effect panel itself, so a clip added there is also written into the
        // bundle.
        for (const std::string& path : Landlord::HandEffectPanel::ClipPaths())
            clips.push_back(GameCore::AssetNameOf(path));
        for (int32_t option = 0; option < Landlord::MusicBackgroundPanel::kOptions; ++option)
            clips.push_back(GameCore::AssetNameOf(Landlord::MusicBackgroundPanel::MusicClip(option)));
        return clips;
    }();
    return all;
}

// Names the sprites AddLandlordBundle draws by itself, in the same order. A sprite added there has
// to be added here too, or ListInBundle will not be told of it. The art from AddFormArt is not
// part of this list.
std::vector<std::string> LandlordSpriteNames()
{
    std::vector<std::string> sprites;
    for (const uint8_t card : LandlordCards())
        sprites.push_back(LandlordLargeFace(card));
    for (const uint8_t card : LandlordCards())
        sprites.push_back(LandlordSmallFace(card));
    // Digit sprites are named by the bare digit, "0" to "9", which is what the clocks, counters
    // and the multiplier start with.
    for (int32_t digit = 0; digit <= 9; ++digit)
        sprites.push_back(std::to_string(digit));
    for (const std::string& portrait : LandlordWriting::PortraitSprites())
        sprites.push_back(portrait);
    for (int32_t n = 0; n < LandlordWriting::kEmoticons; ++n)
        sprites.push_back(LandlordWriting::EmoticonSprite(n));
    sprites.push_back(LandlordWriting::kFieldSprite);
    sprites.push_back("card_back");
    sprites.push_back("answer_no");
    sprites.push_back("answer_yes");
    for (int32_t value = 0; value < 4; ++value)
        sprites.push_back(LandlordWriting::CallResultSprite(value));
    // Only the sprite's name is needed here; the word in the second half is used when the art is
    // drawn.
    for (const auto& [label, _] : LandlordWriting::kCallLabelTexts)
        sprites.push_back(label);
    return sprites;
}

// Returns the reason as text when the font cannot be used, and an empty string once the bundle is
// filled. The steps run from what is referred to towards what refers to it: scripts, sprites and
// font before the prefabs, and the listing at the end.
std::string AddLandlordBundle(BundleDescription& bundle)
{

    // Checked before the writer is created, so on a font error the description is returned without
    // a half-written table. Letters and digits in the art and the texts depend on this font.
    if (const std::string& error = PlaceholderFont::Shared().FontError(); !error.empty())
        return error;
    UiContent::UiSceneWriter writer(bundle);
    // Holds the classes of the behaviours the prefabs below carry. A panel that starts using
    // another behaviour needs its class added here.
    writer.AddScripts({&KolviEngine::UI::CanvasScaler::Class(), &KolviEngine::UI::GraphicRaycaster::Class(), &KolviEngine::UI::Image::Class(), &KolviEngine::UI::Text::Class(),
                       &KolviEngine::UI::Button::Class(), &KolviEngine::UI::HorizontalLayoutGroup::Class(), &Landlord::CardSpriteTable::Class(),
                       &Landlord::CardView::Class(), &Landlord::CardAreaPanel::Class(), &Landlord::PlayControlPanel::Class(),
                       &Landlord::TurnClockPanel::Class(), &Landlord::SeatInfoPanel::Class(), &Landlord::ResultPanel::Class(), &Landlord::LandlordTablePanel::Class(),
                       &Landlord::ClockPanel::Class(), &Landlord::TableClockPanel::Class(), &Landlord::HideAfterShortDelay::Class(), &Landlord::LandlordBadgePanel::Class(), &Landlord::BottomCardsPanel::Class(), &Landlord::CardCounterPanel::Class(), &Landlord::ShowHandPanel::Class(), &Landlord::MultiplierPanel::Class(), &Landlord::TableInfoBar::Class(), &Landlord::PlayerStatusPanel::Class(), &Landlord::LandlordCallPanel::Class(), &Landlord::CallClock::Class(), &Landlord::AutoPlayPanel::Class(), &Landlord::LeaveConfirmPanel::Class(),
                       &Landlord::SeatFiguresPanel::Class(), &Landlord::HandEffectPanel::Class(), &Landlord::ReadyChoicePanel::Class(), &GameCore::HideAfterSeconds::Class(),
                       &Landlord::MusicBackgroundPanel::Class(), &Landlord::TableMenuPanel::Class(), &Landlord::SettingsPanel::Class(),
                       &KolviEngine::UI::Slider::Class(), &KolviEngine::UI::Toggle::Class(), &KolviEngine::UI::ToggleGroup::Class(),
                       &Landlord::RoomInfoBar::Class(), &Landlord::DissolveVoteRow::Class(), &Landlord::RoomSummaryPanel::Class(),
                       &KolviEngine::UI::VerticalLayoutGroup::Class(), &KolviEngine::UI::LayoutElement::Class(),
                       &Landlord::LandlordChatPanel::Class(), &KolviEngine::UI::InputField::Class(), &KolviEngine::UI::ScrollRect::Class()});
    for (const uint8_t card : LandlordCards())
        writer.AddSprite(LandlordLargeFace(card), CardArt(card));
    // The open and played cards show the same picture smaller, named apart so drawn art can differ.
    for (const uint8_t card : LandlordCards())
        writer.AddSprite(LandlordSmallFace(card), CardArt(card));
    // The same ten names that LandlordSpriteNames builds.
    for (int32_t digit = 0; digit <= 9; ++digit)
        writer.AddSprite(std::to_string(digit), DigitArt(digit));
    // Matched to PortraitSprites by index, two for the "W" pictures and two for the "M" ones.
    const ColorRGBA32 portraitColours[] = {ColorRGBA32(200, 90, 140, 255), ColorRGBA32(190, 110, 160, 255), ColorRGBA32(70, 110, 200, 255),
                                           ColorRGBA32(90, 130, 210, 255)};
    for (size_t i = 0; i < LandlordWriting::PortraitSprites().size(); ++i)
        writer.AddSprite(LandlordWriting::PortraitSprites()[i], ButtonArt(i < 2 ? "W" : "M", portraitColours[i]));
    // The colour is computed from the number so that neighbours differ: red and blue step within a
    // group of eight, green drops by 40 per group. For n = 10 that is 120 + 32 = 152, 200 - 40 =
    // 160 and 60 + 40 = 100. Green stays within a byte up to n = 47; beyond that it would wrap.
    for (int32_t n = 0; n < LandlordWriting::kEmoticons; ++n)
        writer.AddSprite(LandlordWriting::EmoticonSprite(n),
                         LampArt(ColorRGBA32(uint8_t(120 + 16 * (n % 8)), uint8_t(200 - 40 * (n / 8)), uint8_t(60 + 20 * (n % 8)), 255), true));
    writer.AddSprite(LandlordWriting::kFieldSprite, ButtonArt("", ColorRGBA32(60, 60, 80, 255)));
    // Brings the shared form pictures, among them the check mark the music options use, so it has
    // to come before the side prefab.
    HallContent::AddFormArt(writer);
    writer.AddSprite("card_back", ButtonArt("", ColorRGBA32(40, 70, 160, 255)));
    writer.AddSprite("answer_no", ButtonArt("No", ColorRGBA32(150, 50, 50, 255)));
    writer.AddSprite("answer_yes", ButtonArt("Yes", ColorRGBA32(50, 140, 60, 255)));
    for (int32_t value = 0; value < 4; ++value)
        writer.AddSprite(LandlordWriting::CallResultSprite(value), ButtonArt(LandlordWriting::kCallResultTexts[value], ColorRGBA32(120, 60, 150, 255)));
    // Draws the second half of each pair under the name in the first, so the four labels of the
    // answer buttons exist as sprites.
    for (const auto& [label, text] : LandlordWriting::kCallLabelTexts)
        writer.AddSprite(label, ButtonArt(text, ColorRGBA32(200, 120, 30, 255)));
    writer.AddFont();
    // The prefabs refer to sprites by name, which is why the art above is added first.
    LandlordWriting::AddTablePrefab(writer);
    LandlordWriting::AddSidePrefab(writer);
    LandlordWriting::AddPlayedCardPrefabs(writer);
    const std::vector<std::string>& clips = LandlordClipNames();
    // Each tone is 0.3 long and depends on the clip's index alone, so the same list gives the same
    // sounds on each build.
    for (size_t i = 0; i < clips.size(); ++i)
        writer.AddAudioClip(clips[i], ClipTone(int32_t(i), 0.3f));
    // Table and side first, then the 54 played cards: 56 names in all. A prefab that is written
    // but missing from this list would not be listed by name.
    std::vector<std::string> prefabs = {LandlordWriting::TableRootName(), LandlordWriting::SideRootName()};
    const std::vector<std::string> cards = LandlordWriting::PlayedCardPrefabs();
    prefabs.insert(prefabs.end(), cards.begin(), cards.end());
    writer.ListInBundle(prefabs, LandlordSpriteNames(), clips);
    return "";
}

// Writes no table of its own: the scene has a camera and a canvas with the controller, and the
// interface itself comes from the bundle. Both therefore have to be written for the game to show
// anything.
void AddLandlordScene(PlayerDataDescription& description, PlayerDataScene& scene)
{
    UiContent::UiSceneWriter writer(description, scene, LandlordWriting::kFirstSceneIdentifier);
    // Just the classes this scene uses; the panels' classes are registered with the bundle that
    // holds them.
    writer.AddScripts({&KolviEngine::UI::CanvasScaler::Class(), &KolviEngine::UI::GraphicRaycaster::Class(), &Landlord::LandlordTableController::Class()});
    writer.AddGameObject("Main Camera", "", {"Transform", "Camera"}, {}, [](Kolvi::GameObject& object) {
        object.SetTag(LandlordWriting::kMainCameraTag);
        // Ten units back along z, so that objects at z = 0 lie in front of the camera.
        object.QueryTransform()->SetLocalPosition(Vector3f(0, 0, -10));
        // Dereferenced without a check, which relies on "Camera" being in the component list
        // above.
        Camera& camera = *object.QueryComponent<Camera>();
        camera.SetClearFlags(LandlordWriting::kSolidColorClear);
        camera.SetBackgroundColor(ColorRGBAf(0.05f, 0.18f, 0.1f, 1.0f));
    });
    // The controller's start runs the set-up commands, which place the two prefabs from the bundle.
    HallContent::AddHallCanvas(writer, "LandlordCanvas", {UiContent::Behave<Landlord::LandlordTableController>()});
}
} // namespace GamesContent
