/*
 * Writes a slot machine's placeholder content: a bundle with sprites, tones and one root prefab,
 * and a small scene with a camera and two behaviours of its own. AddSlotBundle draws the sprites
 * first, then has AddRootPrefab build the object tree section by section, and lastly adds the
 * clips and lists it all. Objects are known by slash-separated paths, and a behaviour's references
 * are filled by callbacks that look those paths up, so a renamed object must be renamed in the
 * callbacks too. Cells, sprites and controls follow a fixed numbering that the name helpers and
 * loops share.
 */
#include "Content/Games/SlotTableContent.h"

#include "Content/BundleWriter.h"
#include "Content/Demo/UiSceneWriter.h"
#include "Content/Games/PlaceholderArt.h"
#include "Content/Hall/HallFramePrefabs.h"
#include "Game/Games/SlotMachine/BetPanel.h"
#include "Game/Games/SlotMachine/BonusRing.h"
#include "Game/Games/SlotMachine/ButtonPanel.h"
#include "Game/Games/SlotMachine/DoubleUpPanel.h"
#include "Game/Games/SlotMachine/ReelViews.h"
#include "Game/Games/SlotMachine/SlotAssets.h"
#include "Game/Games/SlotMachine/SlotScene.h"
#include "Game/Games/SlotMachine/SlotSoundBoard.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "UI/Controls/Button.h"
#include "UI/Events/Raycasters.h"
#include "UI/Graphics/CanvasScaler.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"

namespace GamesContent
{
// Named apart: the tables' writers compile in one unit.
namespace SlotWriting
{
namespace ui = KolviEngine::UI;
using namespace UiContent;
using SlotMachine::SlotAssets;
constexpr uint32_t kSolidColorClear = 2;
constexpr int64_t kFirstSceneIdentifier = 100;
// The tag the main camera is found by ("MainCamera").
constexpr uint16_t kMainCameraTag = 5;
// The reels' geometry, in canvas units from the machine's centre: reel r's column at x
// kReelX + r * kCell, the rolling symbols' tops on the window's upper edge, rows downwards.
constexpr float kCell = 120.0f;
constexpr float kReelX = -2.0f * kCell;
constexpr float kWindowTop = 1.5f * kCell;
// Covers values 0 to 12, so the highest dice sum has a picture and 0 serves as the history slots'
// starting one.
constexpr int32_t kHistoryFaces = 13;
constexpr int32_t kDieFaces = 6;
constexpr const char* kLampSprite = "bonus_lamp";
// The dice double-up's sums, each with a clip (the sound board indexes them by the sum).
constexpr int32_t kLowestDiceSum = SlotAssets::kLowestDiceSum;
constexpr int32_t kHighestDiceSum = SlotAssets::kHighestDiceSum;
std::string DieSprite(int32_t face) { return "die_" + std::to_string(face); }
std::string HistorySprite(int32_t value) { return "dice_history_" + std::to_string(value); }

// The control's caption, by its number 1 to 9 (what the scene's entry binds it to).
constexpr const char* kControlLabels[SlotMachine::ButtonPanel::kControlCount] = {
    "Spin", "Stop", "Collect", "Auto", "Stop auto", "Double", "Credit out", "Credit in", "Bet"};

// Takes a reel from 0 to 4; reel 3 gives -240 + 360 = 120, the column's centre.
float ReelX(int32_t reel) { return kReelX + kCell * float(reel); }
// The added half moves from a row's upper edge to its centre: rows 0, 1 and 2 lie at 120, 0 and
// -120.
float RowY(int32_t row) { return kWindowTop - kCell * (float(row) + 0.5f); }

template <class Target>
sr::Ref<Target> Ref(UiWriting& writing, const std::string& path)
{
    return sr::Ref<Target>(static_cast<Target*>(writing.BehaviourOf<Target>(path).Get()));
}

std::string AddButton(UiSceneWriter& writer, const std::string& parent, const std::string& name, const char* label, CentredRect rect)
{
    const std::string button =
        writer.AddGameObject(name, parent, kWidget, {ColouredImage(0.25f, 0.3f, 0.6f), Behave<ui::Button>()}, Centred(rect));
    // The caption is centred on the plate and smaller by 8 and 6 units, so a 150 by 64 button has
    // a 142 by 58 label.
    writer.AddGameObject("Label", button, kWidget, {TextOf(label, 20)}, Centred({0, 0, rect.width - 8, rect.height - 6}));
    return button;
}

std::string AddText(UiSceneWriter& writer, const std::string& parent, const std::string& name, const char* shown, int32_t size,
                    CentredRect rect)
{
    return writer.AddGameObject(name, parent, kWidget, {TextOf(shown, size)}, Centred(rect));
}

// The reels: the resting board (the idle view), and the spin view holding the fifteen result
// cells at their reel's top until their rolling symbol brings them in, the fifteen rolling
// symbols and the cell slots, the tops and the two bounds. Row 2 of each reel starts highest, so it
// comes in last; reel r wraps 8 + r times, so the reels stop left to right.
void AddReels(UiSceneWriter& writer, const std::string& root)
{
    // Spelled out by hand because the callbacks below need the path before AddGameObject has
    // returned it; it must match the name and parent given there.
    const std::string machine = root + "/Machine";
    const size_t cells = SlotMachine::kCellCount;
    writer.AddGameObject(
        "Machine", root, kRect,
        {Behave<SlotMachine::ReelController>(nullptr,
                                             [machine, cells](SlotMachine::ReelController& reels, UiWriting& writing) {
                                                 // Sprites go in by symbol number, so both lists are
                                                 // indexed alike: position 4 holds symbol 4's rolling
                                                 // picture in one and its resting picture in the
                                                 // other.
                                                 for (int32_t symbol = 0; symbol < SlotMachine::kSymbolCount; ++symbol)
                                                 {
                                                     reels.SymbolSprites->Add(writing.SpriteOf(SlotSymbolSprite(symbol)));
                                                     reels.BoardSprites->Add(writing.SpriteOf(SlotBoardSprite(symbol)));
                                                 }
                                                 for (int32_t reel = 0; reel < int32_t(SlotMachine::kReelCount); ++reel)
                                                     reels.ReelTops->Add(writing.TransformOf(machine + "/Spin/Top" + std::to_string(reel)));
                                                 // Order matters, as the list has no names: the upper
                                                 // bound is entry 0 and the bottom one entry 1.
                                                 reels.ReelBounds->Add(writing.TransformOf(machine + "/Spin/Upper"));
                                                 reels.ReelBounds->Add(writing.TransformOf(machine + "/Spin/Bottom"));
                                                 // Cells are numbered down each reel before moving to
                                                 // the next. The four lists are filled in one pass so
                                                 // that one index picks the matching slot, result,
                                                 // board picture and roller.
                                                 for (size_t cell = 0; cell < cells; ++cell)
                                                 {
                                                     const std::string number = std::to_string(cell);
                                                     reels.CellSlots->Add(writing.TransformOf(machine + "/Spin/Slot" + number));
                                                     reels.ResultCells->Add(writing.TransformOf(machine + "/Spin/Result" + number));
                                                     reels.BoardCells->Add(Ref<ui::Image>(writing, machine + "/Board/Cell" + number));
                                                     reels.Rollers->Add(writing.GameObjectOf(machine + "/Spin/Roller" + number));
                                                 }
                                                 // These references are stored under a name given as
                                                 // text, so the compiler does not check the spelling
                                                 // as it does for the lists above.
                                                 UiWriting::StoreReference(reels, "IdleView", writing.GameObjectOf(machine + "/Board"));
                                                 UiWriting::StoreReference(reels, "SpinView", writing.GameObjectOf(machine + "/Spin"));
                                             }),
         Behave<SlotMachine::ReelBoard>(nullptr,
                                        [machine, cells](SlotMachine::ReelBoard& board, UiWriting& writing) {
                                            // The board works on the images of the very objects
                                            // whose transforms the controller holds as
                                            // ResultCells, so a result's picture moves with its
                                            // cell. The resting pictures under Board are not in
                                            // this list.
                                            for (size_t cell = 0; cell < cells; ++cell)
                                                board.CellImages->Add(Ref<ui::Image>(writing, machine + "/Spin/Result" + std::to_string(cell)));
                                        })},
        Centred({0, 40, kCell * 5, kCell * 3}));
    // Added before the two views so that it lies behind them; the extra 16 units leave a border of
    // 8 on every side of the 600 by 360 cells.
    writer.AddGameObject("Window", machine, kWidget, {ColouredImage(0.05f, 0.04f, 0.1f)}, Centred({0, 0, kCell * 5 + 16, kCell * 3 + 16}));
    const std::string board = writer.AddGameObject(
        "Board", machine, kRect,
        {Behave<SlotMachine::PlaceholderCellMarks>(nullptr, [machine, cells](SlotMachine::PlaceholderCellMarks& marks, UiWriting& writing) {
            for (size_t cell = 0; cell < cells; ++cell)
                marks.Marks->Add(writing.GameObjectOf(machine + "/Board/Mark" + std::to_string(cell)));
        })},
        Centred({0, 0, kCell * 5, kCell * 3}));
    // Each cell's mark behind its picture: a frame round the cell while a win shows it.
    for (size_t cell = 0; cell < cells; ++cell)
        writer.AddGameObject("Mark" + std::to_string(cell), board, kWidget, {ColouredImage(1.0f, 0.8f, 0.2f)},
                             CentredShown({ReelX(int32_t(cell / 3)), RowY(int32_t(cell % 3)), kCell - 2, kCell - 2}, false));
    // Starts hidden while Board starts shown. Both have the same centre and size, so a column or
    // row has the same coordinates in either view.
    const std::string spin = writer.AddGameObject("Spin", machine, kRect, {}, CentredShown({0, 0, kCell * 5, kCell * 3}, false));
    for (size_t cell = 0; cell < cells; ++cell)
    {
        // Three cells make a reel: cell 7 is reel 2, row 1, and lands at (0, 0), the middle of the
        // window.
        const int32_t reel = int32_t(cell / 3), row = int32_t(cell % 3);
        const std::string number = std::to_string(cell);
        // Fifteen cells outnumber the nine symbols, so the number wraps: cell 8 shows symbol 8 and
        // cell 9 starts again at symbol 0.
        const int32_t resting = int32_t(cell) % SlotMachine::kSymbolCount;
        // Added after the marks under the same parent, so the picture covers its mark; 112 units
        // over 118 leaves 3 units showing on each side.
        writer.AddGameObject("Cell" + number, board, kWidget, {SpriteImage(SlotBoardSprite(resting))},
                             Centred({ReelX(reel), RowY(row), kCell - 8, kCell - 8}));
        writer.AddGameObject("Slot" + number, spin, kRect, {}, Centred({ReelX(reel), RowY(row), kCell, kCell}));
        writer.AddGameObject("Result" + number, spin, kWidget, {SpriteImage(SlotSymbolSprite(resting))},
                             Centred({ReelX(reel), kWindowTop + kCell, kCell - 8, kCell - 8}));
    }
    for (int32_t reel = 0; reel < int32_t(SlotMachine::kReelCount); ++reel)
        writer.AddGameObject("Top" + std::to_string(reel), spin, kRect, {}, Centred({ReelX(reel), kWindowTop, 10, 10}));
    // The bounds lie at y 300 and -240, beyond the window's edges at 180 and -180, so a 112-unit
    // symbol centred on either one is wholly outside the window.
    writer.AddGameObject("Upper", spin, kRect, {}, Centred({0, kWindowTop + kCell, 10, 10}));
    writer.AddGameObject("Bottom", spin, kRect, {}, Centred({0, -kWindowTop - kCell * 0.5f, 10, 10}));
    for (size_t cell = 0; cell < cells; ++cell)
    {
        const int32_t reel = int32_t(cell / 3), row = int32_t(cell % 3);
        const std::string number = std::to_string(cell);
        writer.AddGameObject("Parking" + number, spin, kRect, {}, Centred({ReelX(reel), kWindowTop + kCell * 3, 10, 10}));
        // Start heights rise with the row, 180 - 120 * (2 - row), giving -60, 60 and 180, so the
        // three symbols of a reel are one cell apart. The picture index reaches 4 + 2 = 6 at most,
        // within the nine symbols.
        writer.AddGameObject(
            "Roller" + number, spin, kWidget,
            {SpriteImage(SlotSymbolSprite((reel + row) % SlotMachine::kSymbolCount)),
             Behave<SlotMachine::ReelRoller>(
                 [reel, cell](SlotMachine::ReelRoller& roller, UiWriting&) {
                     roller.ReelIndex = reel;
                     // Counted from 1, unlike the number in the object's name: Roller7 targets 8.
                     roller.TargetCell = int32_t(cell) + 1;
                     roller.WrapLimit = 8 + reel;
                     // Half a cell, 60 units, divides the heights of the starts, of the row
                     // centres at 120, 0 and -120, and of the bounds at 300 and -240. Steps of
                     // that size can meet each of them exactly.
                     roller.FallStep = kCell / 2;
                     roller.Moving = false;
                 },
                 [spin, number](SlotMachine::ReelRoller& roller, UiWriting& writing) {
                     UiWriting::StoreReference(roller, "Parking", writing.TransformOf(spin + "/Parking" + number));
                 })},
            Centred({ReelX(reel), kWindowTop - kCell * float(2 - row), kCell - 8, kCell - 8}));
    }
}

// The meters over the machine (the scene panel's and the bet panel's), the hidden administration
// button and the win banner.
void AddMeters(UiSceneWriter& writer, const std::string& root)
{
    const std::string meters = writer.AddGameObject("Meters", root, kWidget, {ColouredImage(0.1f, 0.08f, 0.2f)}, Centred({0, 330, 900, 90}));
    AddText(writer, meters, "CreditCaption", "Credits", 20, {-330, 22, 200, 30});
    // The value objects' names are part of the paths AddRootPrefab looks up, so Credit, Win, Bet
    // and TotalBet must stay children of Meters.
    AddText(writer, meters, "Credit", "0", 28, {-330, -14, 200, 40});
    AddText(writer, meters, "WinCaption", "Win", 20, {-110, 22, 200, 30});
    AddText(writer, meters, "Win", "0", 28, {-110, -14, 200, 40});
    AddText(writer, meters, "BetCaption", "Bet / line", 20, {110, 22, 200, 30});
    AddText(writer, meters, "Bet", "0", 28, {110, -14, 200, 40});
    AddText(writer, meters, "TotalCaption", "Total bet", 20, {330, 22, 200, 30});
    AddText(writer, meters, "TotalBet", "0", 28, {330, -14, 200, 40});
    // These two hang from the root, not from Meters, so the line count is looked up directly under
    // the root; y 262 puts them between the meters and the reel window.
    AddText(writer, root, "LinesCaption", "Lines", 20, {-60, 262, 100, 36});
    AddText(writer, root, "Lines", "9", 24, {40, 262, 100, 36});
    // Shown once the scene record allows it.
    const std::string admin = writer.AddGameObject("Admin", root, kWidget, {ColouredImage(0.25f, 0.3f, 0.6f), Behave<ui::Button>()},
                                                   CentredShown({640, 380, 160, 50}, false));
    // AddButton has no shown flag, so a button that starts hidden is put together here by hand.
    AddText(writer, admin, "Label", "Admin", 20, {0, 0, 150, 44});
    // The behaviour sits on a shown outer object and only its child Root starts hidden, so hiding
    // the banner does not hide the object that carries WinBanner. The double-up and the bonus ring
    // are built the same way.
    const std::string banner = root + "/Banner";
    writer.AddGameObject("Banner", root, kRect, {Behave<SlotMachine::WinBanner>(nullptr, [banner](SlotMachine::WinBanner& shown, UiWriting& writing) {
                             UiWriting::StoreReference(shown, "Root", writing.GameObjectOf(banner + "/Root"));
                             UiWriting::StoreReference(shown, "WinText", Ref<ui::Text>(writing, banner + "/Root/Win"));
                         })},
                         Centred({0, 40, 10, 10}));
    const std::string shown = writer.AddGameObject("Root", banner, kWidget, {ColouredImage(0.7f, 0.15f, 0.2f)}, CentredShown({0, 0, 420, 110}, false));
    AddText(writer, shown, "Win", "0", 48, {0, 0, 400, 90});
}

// The nine controls along the bottom, the layout watcher beside them; the bet panel's auto views.
void AddControls(UiSceneWriter& writer, const std::string& root)
{
    const std::string buttons = root + "/Buttons";
    writer.AddGameObject("Buttons", root, kRect,
                         {Behave<SlotMachine::ButtonPanel>(nullptr, [buttons](SlotMachine::ButtonPanel& panel, UiWriting& writing) {
                              for (int32_t number = 1; number <= SlotMachine::ButtonPanel::kControlCount; ++number)
                              {
                                  // Numbers run from 1, and the same text, such as Control3, names
                                  // both the object and the reference stored on the panel;
                                  // changing the pattern means changing it here and in the loop
                                  // that adds the buttons.
                                  const std::string name = "Control" + std::to_string(number);
                                  UiWriting::StoreReference(panel, name.c_str(), writing.BehaviourOf<ui::Button>(buttons + "/" + name));
                              }
                          }),
                          Behave<SlotMachine::ButtonLayoutWatcher>()},
                         Centred({0, -370, 1500, 80}));
    // Captions are indexed from 0, hence the minus one. A pitch of 160 with 150-unit buttons
    // leaves gaps of 10, and control 5 comes to -640 + 640 = 0, the middle of the row.
    for (int32_t number = 1; number <= SlotMachine::ButtonPanel::kControlCount; ++number)
        AddButton(writer, buttons, "Control" + std::to_string(number), kControlLabels[number - 1],
                  {-640.0f + 160.0f * float(number - 1), 0, 150, 64});
    AddText(writer, root, "AutoOff", "Auto off", 20, {0, -300, 200, 30});
    writer.AddGameObject("AutoOn", root, kWidget, {TextOf("Auto on", 20, ScriptColor(1, 0.85f, 0.3f))}, CentredShown({0, -300, 200, 30}, false));
}

// The dice double-up over the machine: the cup, the two dice, the three guesses, the ten history
// slots and its own meters; hidden until it opens.
void AddDoubleUp(UiSceneWriter& writer, const std::string& root)
{
    using SlotMachine::DoubleUpPanel;
    const std::string dice = root + "/DoubleUp";
    writer.AddGameObject(
        "DoubleUp", root, kRect,
        {Behave<DoubleUpPanel>(nullptr, [dice](DoubleUpPanel& panel, UiWriting& writing) {
            // Face 1 goes in first, so face n is at position n - 1, whereas a history value is its
            // own position in the list that follows.
            for (int32_t face = 1; face <= kDieFaces; ++face)
                panel.DieFaces->Add(writing.SpriteOf(DieSprite(face)));
            for (int32_t value = 0; value < kHistoryFaces; ++value)
                panel.HistorySprites->Add(writing.SpriteOf(HistorySprite(value)));
            for (size_t slot = 0; slot < SlotMachine::kDiceHistoryLength; ++slot)
                panel.HistoryImages->Add(Ref<ui::Image>(writing, dice + "/Root/History/Slot" + std::to_string(slot)));
            const std::string shown = dice + "/Root";
            UiWriting::StoreReference(panel, "Root", writing.GameObjectOf(shown));
            UiWriting::StoreReference(panel, "Cup", writing.GameObjectOf(shown + "/Cup"));
            UiWriting::StoreReference(panel, "DieImageA", Ref<ui::Image>(writing, shown + "/DieA"));
            UiWriting::StoreReference(panel, "DieImageB", Ref<ui::Image>(writing, shown + "/DieB"));
            // The letters stand for the guesses in the order of the captions set below: A is Big,
            // B is Small and C is Pair.
            UiWriting::StoreReference(panel, "GuessButtonA", Ref<ui::Button>(writing, shown + "/GuessA"));
            UiWriting::StoreReference(panel, "GuessButtonB", Ref<ui::Button>(writing, shown + "/GuessB"));
            UiWriting::StoreReference(panel, "GuessButtonC", Ref<ui::Button>(writing, shown + "/GuessC"));
            UiWriting::StoreReference(panel, "WinText", Ref<ui::Text>(writing, shown + "/Win"));
            UiWriting::StoreReference(panel, "CreditText", Ref<ui::Text>(writing, shown + "/Credit"));
            UiWriting::StoreReference(panel, "TotalBetText", Ref<ui::Text>(writing, shown + "/TotalBet"));
        }),
         Behave<SlotMachine::PlaceholderDiceCup>()},
        Centred({0, 40, 10, 10}));
    const std::string shown =
        writer.AddGameObject("Root", dice, kWidget, {ColouredImage(0.08f, 0.18f, 0.14f)}, CentredShown({0, 0, 760, 420}, false));
    AddText(writer, shown, "Title", "Double up", 30, {0, 180, 400, 44});
    writer.AddGameObject("Cup", shown, kWidget, {ColouredImage(0.55f, 0.3f, 0.15f)}, CentredShown({0, 60, 260, 140}, false));
    writer.AddGameObject("DieA", shown, kWidget, {SpriteImage(DieSprite(1))}, Centred({-70, 60, 110, 110}));
    writer.AddGameObject("DieB", shown, kWidget, {SpriteImage(DieSprite(1))}, Centred({70, 60, 110, 110}));
    AddButton(writer, shown, "GuessA", "Big", {-200, -70, 160, 56});
    AddButton(writer, shown, "GuessB", "Small", {0, -70, 160, 56});
    AddButton(writer, shown, "GuessC", "Pair", {200, -70, 160, 56});
    const std::string history = writer.AddGameObject("History", shown, kRect, {}, Centred({0, -150, 700, 60}));
    // Slots are 60 wide on a pitch of 70: slot 0 lies at -315 and slot 9 at 315, which centres ten
    // of them in the 700-unit row. Each starts with the picture for 0.
    for (size_t slot = 0; slot < SlotMachine::kDiceHistoryLength; ++slot)
        writer.AddGameObject("Slot" + std::to_string(slot), history, kWidget, {SpriteImage(HistorySprite(0))},
                             Centred({-315.0f + 70.0f * float(slot), 0, 60, 56}));
    // These are separate objects from the meters above the machine, so a change to one set of
    // texts does not show in the other.
    AddText(writer, shown, "Credit", "0", 24, {-260, 180, 200, 36});
    AddText(writer, shown, "Win", "0", 24, {260, 180, 200, 36});
    AddText(writer, shown, "TotalBet", "0", 20, {260, 140, 200, 30});
}

// The bonus ring: 24 lamps round the four centre symbols, its texts; hidden until a bonus runs.
void AddBonusRing(UiSceneWriter& writer, const std::string& root)
{
    using SlotMachine::BonusRing;
    const std::string ring = root + "/Bonus";
    writer.AddGameObject(
        "Bonus", root, kRect,
        {Behave<BonusRing>(nullptr, [ring](BonusRing& bonus, UiWriting& writing) {
            const std::string panel = ring + "/Panel";
            // The list takes each lamp's Lit child, not the lamp itself, so switching an entry off
            // leaves the dark plate in place.
            for (int32_t lamp = 0; lamp < BonusRing::kLampCount; ++lamp)
                bonus.Lamps->Add(writing.GameObjectOf(panel + "/Lamp" + std::to_string(lamp) + "/Lit"));
            for (size_t centre = 0; centre < SlotMachine::kCenterSymbolCount; ++centre)
                bonus.CenterImages->Add(Ref<ui::Image>(writing, panel + "/Centre" + std::to_string(centre)));
            UiWriting::StoreReference(bonus, "Panel", writing.GameObjectOf(panel));
            UiWriting::StoreReference(bonus, "EndView", writing.GameObjectOf(panel + "/End"));
            UiWriting::StoreReference(bonus, "RoundsText", Ref<ui::Text>(writing, panel + "/Rounds"));
            UiWriting::StoreReference(bonus, "CreditText", Ref<ui::Text>(writing, panel + "/Credit"));
            UiWriting::StoreReference(bonus, "WinText", Ref<ui::Text>(writing, panel + "/Win"));
            UiWriting::StoreReference(bonus, "TotalBetText", Ref<ui::Text>(writing, panel + "/TotalBet"));
        })},
        Centred({0, 40, 10, 10}));
    const std::string panel =
        writer.AddGameObject("Panel", ring, kWidget, {ColouredImage(0.12f, 0.06f, 0.16f)}, CentredShown({0, 0, 760, 460}, false));
    // Seven lamps a side, clockwise from the top left corner: corners at 0, 6, 12 and 18.
    for (int32_t lamp = 0; lamp < BonusRing::kLampCount; ++lamp)
    {
        // The six lamps of a side begin at its corner and stop one short of the next, so no corner
        // is written twice: lamp 8 is side 1, along 2, at (180, 60).
        const int32_t side = lamp / 6, along = lamp % 6;
        const float step = 60.0f, half = 180.0f;
        float x = 0, y = 0;
        switch (side)
        {
        case 0: x = -half + step * float(along), y = half; break;
        case 1: x = half, y = half - step * float(along); break;
        case 2: x = half - step * float(along), y = -half; break;
        default: x = -half, y = -half + step * float(along); break;
        }
        const std::string at = writer.AddGameObject("Lamp" + std::to_string(lamp), panel, kWidget, {ColouredImage(0.25f, 0.2f, 0.3f)},
                                                    Centred({x, y, 50, 50}));
        writer.AddGameObject("Lit", at, kWidget, {SpriteImage(kLampSprite)}, CentredShown({0, 0, 50, 50}, false));
    }
    for (size_t centre = 0; centre < SlotMachine::kCenterSymbolCount; ++centre)
        writer.AddGameObject("Centre" + std::to_string(centre), panel, kWidget, {SpriteImage(SlotSymbolSprite(int32_t(centre)))},
                             Centred({-105.0f + 70.0f * float(centre), 20, 64, 64}));
    AddText(writer, panel, "Rounds", "0", 24, {0, -60, 200, 36});
    AddText(writer, panel, "Credit", "0", 22, {-90, -110, 160, 32});
    AddText(writer, panel, "Win", "0", 22, {90, -110, 160, 32});
    AddText(writer, panel, "TotalBet", "0", 18, {0, 100, 160, 28});
    writer.AddGameObject("End", panel, kWidget, {TextOf("Bonus over", 30, ScriptColor(1, 0.85f, 0.3f))}, CentredShown({0, 0, 300, 50}, false));
}

// Lays out the whole prefab under one root object. The two behaviours on the root refer to texts
// and views that are added after it, so their references are looked up in callbacks by path.
void AddRootPrefab(UiSceneWriter& writer)
{
    const std::string root = SlotAssets::kRootName;
    HallContent::AddHallCanvas(
        writer, root,
        {Behave<SlotMachine::SlotScene>(nullptr,
                                        [root](SlotMachine::SlotScene& scene, UiWriting& writing) {
                                            UiWriting::StoreReference(scene, "CreditText", writing.BehaviourOf<ui::Text>(root + "/Meters/Credit"));
                                            UiWriting::StoreReference(scene, "WinText", writing.BehaviourOf<ui::Text>(root + "/Meters/Win"));
                                            UiWriting::StoreReference(scene, "LineText", writing.BehaviourOf<ui::Text>(root + "/Lines"));
                                            UiWriting::StoreReference(scene, "AdminButton", writing.GameObjectOf(root + "/Admin"));
                                        }),
         Behave<SlotMachine::BetPanel>(nullptr, [root](SlotMachine::BetPanel& bets, UiWriting& writing) {
             // Credit and Win are the same two objects the scene behaviour refers to, so whichever
             // behaviour writes last decides what they show.
             UiWriting::StoreReference(bets, "CreditText", writing.BehaviourOf<ui::Text>(root + "/Meters/Credit"));
             UiWriting::StoreReference(bets, "WinText", writing.BehaviourOf<ui::Text>(root + "/Meters/Win"));
             UiWriting::StoreReference(bets, "BetText", writing.BehaviourOf<ui::Text>(root + "/Meters/Bet"));
             UiWriting::StoreReference(bets, "TotalBetText", writing.BehaviourOf<ui::Text>(root + "/Meters/TotalBet"));
             UiWriting::StoreReference(bets, "AutoOffView", writing.GameObjectOf(root + "/AutoOff"));
             UiWriting::StoreReference(bets, "AutoOnView", writing.GameObjectOf(root + "/AutoOn"));
         })});
    // Siblings draw in the order they are added, so the background has to come first, and the
    // sections that open over the reels, the double-up and the bonus ring, come last.
    writer.AddGameObject("Background", root, kWidget, {ColouredImage(0.16f, 0.08f, 0.2f)}, Centred({0, 0, 1600, 900}));
    AddReels(writer, root);
    AddMeters(writer, root);
    AddControls(writer, root);
    AddDoubleUp(writer, root);
    AddBonusRing(writer, root);
}
} // namespace SlotWriting
using namespace SlotWriting;

// Drawing, listing and lookup all go through this name, so the number must be one that was drawn:
// from 0 up to, but not including, the symbol count.
std::string SlotSymbolSprite(int32_t symbol) { return "symbol_" + std::to_string(symbol); }
std::string SlotBoardSprite(int32_t symbol) { return "board_" + std::to_string(symbol); }

const std::vector<std::string>& SlotClipNames()
{
    // Built once, on the first call, and kept for the program's life, so the returned reference
    // stays valid.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> clips(SlotAssets::kClipNames.begin(), SlotAssets::kClipNames.end());
        for (int32_t sum = SlotWriting::kLowestDiceSum; sum <= SlotWriting::kHighestDiceSum; ++sum)
            clips.push_back(SlotAssets::kDiceClipPrefix + std::to_string(sum));
        return clips;
    }();
    return names;
}

std::vector<std::string> SlotSpriteNames()
{
    // The names have to match those AddSlotBundle draws, since they are what it lists for the
    // bundle. With nine symbols they come to 9 + 9 + 6 + 13 + 1 = 38.
    std::vector<std::string> sprites;
    for (int32_t symbol = 0; symbol < SlotMachine::kSymbolCount; ++symbol)
        sprites.push_back(SlotSymbolSprite(symbol));
    for (int32_t symbol = 0; symbol < SlotMachine::kSymbolCount; ++symbol)
        sprites.push_back(SlotBoardSprite(symbol));
    for (int32_t face = 1; face <= SlotWriting::kDieFaces; ++face)
        sprites.push_back(SlotWriting::DieSprite(face));
    for (int32_t value = 0; value < SlotWriting::kHistoryFaces; ++value)
        sprites.push_back(SlotWriting::HistorySprite(value));
    sprites.push_back(SlotWriting::kLampSprite);
    return sprites;
}

std::string AddSlotBundle(BundleDescription& bundle)
{
    // Checked before the writer is made, so a font failure leaves the bundle untouched.
    if (const std::string& error = PlaceholderFont::Shared().FontError(); !error.empty())
        return error;
    UiSceneWriter writer(bundle);
    // Holds the class of each behaviour attached to the prefab above, besides those of the canvas,
    // image and text; a behaviour added to the tree belongs here too.
    writer.AddScripts({&ui::CanvasScaler::Class(), &ui::GraphicRaycaster::Class(), &ui::Image::Class(), &ui::Text::Class(),
                       &ui::Button::Class(), &SlotMachine::SlotScene::Class(), &SlotMachine::BetPanel::Class(),
                       &SlotMachine::ReelController::Class(), &SlotMachine::ReelBoard::Class(), &SlotMachine::ReelRoller::Class(),
                       &SlotMachine::WinBanner::Class(), &SlotMachine::ButtonPanel::Class(),
                       &SlotMachine::ButtonLayoutWatcher::Class(), &SlotMachine::DoubleUpPanel::Class(),
                       &SlotMachine::BonusRing::Class(), &SlotMachine::PlaceholderDiceCup::Class(),
                       &SlotMachine::PlaceholderCellMarks::Class()});
    // The resting board shows the symbol the reel stopped on: the same picture, named apart so a
    // drawn board can replace it without touching the reels.
    for (int32_t symbol = 0; symbol < SlotMachine::kSymbolCount; ++symbol)
        writer.AddSprite(SlotSymbolSprite(symbol), SymbolArt(symbol));
    for (int32_t symbol = 0; symbol < SlotMachine::kSymbolCount; ++symbol)
        writer.AddSprite(SlotBoardSprite(symbol), SymbolArt(symbol));
    for (int32_t face = 1; face <= SlotWriting::kDieFaces; ++face)
        writer.AddSprite(SlotWriting::DieSprite(face), DigitArt(face));
    for (int32_t value = 0; value < SlotWriting::kHistoryFaces; ++value)
        writer.AddSprite(SlotWriting::HistorySprite(value), ButtonArt(std::to_string(value), ColorRGBA32(40, 120, 90, 255)));
    writer.AddSprite(SlotWriting::kLampSprite, LampArt(ColorRGBA32(235, 200, 40, 255), true));
    writer.AddFont();
    // Comes after the sprites and the font, because the prefab's images and texts use them.
    SlotWriting::AddRootPrefab(writer);
    const std::vector<std::string>& clips = SlotClipNames();
    // A clip's place in the list is the first value given to ClipTone, so inserting a name shifts
    // that value for the clips after it. Names starting with music_ get 1.5 as the second value
    // and the rest 0.3.
    for (size_t i = 0; i < clips.size(); ++i)
        writer.AddAudioClip(clips[i], ClipTone(int32_t(i), clips[i].starts_with("music_") ? 1.5f : 0.3f));
    writer.ListInBundle({SlotAssets::kRootName}, SlotSpriteNames(), clips);
    return "";
}

// Writes two objects: a camera, and one that carries the sound board and the asset entry. None of
// the machine's own objects are written here, as they live in the bundle's prefab.
void AddSlotScene(PlayerDataDescription& description, PlayerDataScene& scene)
{
    UiSceneWriter writer(description, scene, SlotWriting::kFirstSceneIdentifier);
    writer.AddScripts({&SlotMachine::SlotSoundBoard::Class(), &SlotMachine::SlotAssets::Class()});
    writer.AddGameObject("Main Camera", "", {"Transform", "Camera"}, {}, [](Kolvi::GameObject& object) {
        object.SetTag(SlotWriting::kMainCameraTag);
        object.QueryTransform()->SetLocalPosition(Vector3f(0, 0, -10));
        // The component list above names both Transform and Camera, and these unchecked uses
        // depend on it.
        Camera& camera = *object.QueryComponent<Camera>();
        camera.SetClearFlags(SlotWriting::kSolidColorClear);
        camera.SetBackgroundColor(ColorRGBAf(0.08f, 0.04f, 0.1f, 1.0f));
    });
    writer.AddGameObject("SlotTable", "", {"Transform"}, {Behave<SlotMachine::SlotSoundBoard>(), Behave<SlotMachine::SlotAssets>()});
}
} // namespace GamesContent
