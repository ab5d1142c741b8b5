/*
 * Builds the gem table's content in two parts: `AddBundle` fills a bundle with the sprites, font,
 * tones and one root prefab holding the whole table, and `AddScene` writes a small scene with a
 * camera and the object carrying `GemAssets`. Inside the prefab an object is known by its
 * slash-separated path, such as root/Grid/Column0. A parent is usually added first, with a
 * callback that looks up its children by path, and the children follow, so the names in both
 * places must agree. Siblings are added back to front, which makes the order of the calls part of
 * the layout. The functions at the end forward the outer names to the nested namespace.
 */
#include "Content/Games/GemTableContent.h"

#include <string>

#include "Content/BundleWriter.h"
#include "Content/Demo/UiSceneWriter.h"
#include "Content/Games/PlaceholderArt.h"
#include "Content/Hall/HallFramePrefabs.h"
#include "Game/Core/Common/FrameAnimation.h"
#include "Game/Games/GemBoard/GemAssets.h"
#include "Game/Games/GemBoard/GemBetPanel.h"
#include "Game/Games/GemBoard/GemBonus.h"
#include "Game/Games/GemBoard/GemEffects.h"
#include "Game/Games/GemBoard/GemGrid.h"
#include "Game/Games/GemBoard/GemPiece.h"
#include "Game/Games/GemBoard/GemTableView.h"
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
namespace GemWriting
{
namespace
{
namespace ui = KolviEngine::UI;
using namespace UiContent;

constexpr uint32_t kSolidColorClear = 2;
constexpr int64_t kFirstSceneIdentifier = 100;
// The tag the main camera is found by ("MainCamera").
constexpr uint16_t kMainCameraTag = 5;
// Side of a board cell in canvas units. Column spacing, piece size and the widths of the board and
// the bonus follow from it, while the heights and the positions of the neighbouring panels are
// fixed numbers that have to be checked by hand when it changes.
constexpr float kCellSize = 100.0f;
// Used under both the grid and the effects object, so the two hidden holders share a name and
// differ in their path.
constexpr const char* kPieceHolder = "Pieces";

// Names the prefab when it is added and again when the grid looks it up, which keeps both sides in
// step: kind 3 gives Gem3.
std::string PieceName(int32_t kind) { return "Gem" + std::to_string(kind); }

// A piece of the kind: its picture as the idle animation's one frame, and the explosion playing
// the same picture once at the piece's interval.
void AddPiecePrefab(UiSceneWriter& writer, const std::string& holder, int32_t kind)
{
    // Copied into the closures below, so they don't depend on this local still being there when
    // they run.
    const std::string sprite = GemSprite(kind);
    const std::string piece = writer.AddGameObject(PieceName(kind), holder, kRect, {Behave<GemBoard::GemPiece>()},
                                                   Centred({0, 0, kCellSize, kCellSize}));
    // Makes the animation for both children, which differ in looping alone. With a single frame
    // the interval doesn't change the idle picture; for the explosion it sets how long the picture
    // lasts.
    const auto animation = [sprite](bool loop) {
        return Behave<GameCore::FrameAnimation>(nullptr, [sprite, loop](GameCore::FrameAnimation& shown, UiWriting& writing) {
            shown.frames = sr::Array<sr::Ref<KolviEngine::Sprite>>::New(1);
            (*shown.frames)[0] = writing.SpriteOf(sprite);
            shown.interval = GemBoard::GemPiece::kExplosionInterval;
            shown.loop = loop;
        });
    };
    // Eight units smaller than the cell, 92 by 92, which leaves a margin of 4 on each side between
    // neighbouring pieces.
    writer.AddGameObject(GemBoard::GemPiece::kIdleName, piece, kWidget, {SpriteImage(sprite), animation(true)},
                         Centred({0, 0, kCellSize - 8, kCellSize - 8}));
    // Fills the cell and starts hidden, so a fresh copy of the piece shows its idle child.
    writer.AddGameObject(GemBoard::GemPiece::kExplosionName, piece, kWidget, {SpriteImage(sprite), animation(false)},
                         CentredShown({0, 0, kCellSize, kCellSize}, false));
}

// The board: six columns side by side, rows placed by the piece's row table inside each, and
// the piece prefabs under a hidden holder the pool copies from.
void AddGrid(UiSceneWriter& writer, const std::string& root)
{
    // The callback names columns and prefabs that are added further down in this method. It takes
    // `root` by value, so it holds its own copy of the path.
    const std::string grid = writer.AddGameObject(
        "Grid", root, kRect, {Behave<GemBoard::GemGrid>(nullptr, [root](GemBoard::GemGrid& board, UiWriting& writing) {
            // Added in ascending order, so a column's place in the list is its number.
            for (int32_t column = 0; column < GemBoard::kColumns; ++column)
                board.columns->Add(writing.TransformOf(root + "/Grid/Column" + std::to_string(column)));
            // Kinds start at 1 and the list at 0, so the prefab of kind k is entry k - 1: Gem1 is
            // entry 0.
            for (int32_t kind = 1; kind <= GemBoard::kLastKind; ++kind)
                board.prefabs->Add(writing.GameObjectOf(root + "/Grid/" + kPieceHolder + "/" + PieceName(kind)));
        })},
        Centred({-120, -60, kCellSize * float(GemBoard::kColumns), 700}));
    // Added ahead of the columns so that it lies behind the pieces. It is 10 units wider than the
    // board on either side.
    writer.AddGameObject("Ground", grid, kWidget, {ColouredImage(0.08f, 0.06f, 0.16f)},
                         Centred({0, 0, kCellSize * float(GemBoard::kColumns) + 20, 640}));
    // The 2.5 is the middle of six columns, (6 - 1) / 2: column 0 stands at -250 and column 5 at
    // 250. It doesn't follow `kColumns`, so another column count needs another middle.
    for (int32_t column = 0; column < GemBoard::kColumns; ++column)
        writer.AddGameObject("Column" + std::to_string(column), grid, kRect, {},
                             Centred({kCellSize * (float(column) - 2.5f), -60, kCellSize, kCellSize}));
    // The holder is what is hidden; the pieces inside are themselves switched on, so a copy placed
    // under a visible parent shows without further work.
    const std::string holder = writer.AddGameObject(kPieceHolder, grid, kRect, {}, CentredShown({0, 0, 10, 10}, false));
    for (int32_t kind = 1; kind <= GemBoard::kLastKind; ++kind)
        AddPiecePrefab(writer, holder, kind);
}

// Adds a button with a centred label and returns its path. The callers look their buttons up by
// parent path and name, so `name` has to be unique under its parent.
std::string AddButton(UiSceneWriter& writer, const std::string& parent, const char* name, const char* label, CentredRect rect)
{
    const std::string button =
        writer.AddGameObject(name, parent, kWidget, {ColouredImage(0.25f, 0.3f, 0.6f), Behave<ui::Button>()}, Centred(rect));
    // The label is inset by 4 at the sides and 3 above and below: a button of 60 by 44 gets a
    // label of 52 by 38.
    writer.AddGameObject("Label", button, kWidget, {TextOf(label, 22)}, Centred({0, 0, rect.width - 8, rect.height - 6}));
    return button;
}

// The bet panel on the right: five count slots (lit with the stake, or unlit), the count and
// stake with their buttons; the stake is set in steps by the buttons (no slider here).
void AddBetPanel(UiSceneWriter& writer, const std::string& root)
{
    using GemBoard::BetPanel;
    // Written out by hand because the callback needs it before `AddGameObject` has returned; it
    // has to equal the path that call produces.
    const std::string panel = root + "/BetPanel";
    writer.AddGameObject("BetPanel", root, kWidget,
                         {ColouredImage(0.06f, 0.08f, 0.16f), Behave<BetPanel>(nullptr, [panel](BetPanel& bets, UiWriting& writing) {
                              for (int32_t slot = 0; slot < BetPanel::kSlotCount; ++slot)
                              {
                                  // The lookup hands back a plain object reference. The downcast
                                  // holds because the component was asked for by this very type.
                                  const sr::Ref<sr::Object> shown = writing.BehaviourOf<GemBoard::BetSlot>(panel + "/Slot" + std::to_string(slot));
                                  bets.slots->Add(sr::Ref<GemBoard::BetSlot>(static_cast<GemBoard::BetSlot*>(shown.Get())));
                              }
                              // Fields are named by strings here and below, which the compiler
                              // can't check: renaming a field in the class means changing its
                              // string as well.
                              UiWriting::StoreReference(bets, "countUpButton", writing.BehaviourOf<ui::Button>(panel + "/CountUp"));
                              UiWriting::StoreReference(bets, "countDownButton", writing.BehaviourOf<ui::Button>(panel + "/CountDown"));
                              UiWriting::StoreReference(bets, "stakeUpButton", writing.BehaviourOf<ui::Button>(panel + "/StakeUp"));
                              UiWriting::StoreReference(bets, "stakeDownButton", writing.BehaviourOf<ui::Button>(panel + "/StakeDown"));
                              UiWriting::StoreReference(bets, "countText", writing.BehaviourOf<ui::Text>(panel + "/Count"));
                              UiWriting::StoreReference(bets, "stakeText", writing.BehaviourOf<ui::Text>(panel + "/Stake"));
                          })},
                         Centred({520, -60, 360, 560}));
    // Slots go downwards in steps of 56 with a height of 48, leaving gaps of 8: slot 0 is at 220
    // and slot 4 at -4. A sixth at -60 would run into the count row, whose top edge is at -58.
    for (int32_t slot = 0; slot < BetPanel::kSlotCount; ++slot)
    {
        const std::string name = "Slot" + std::to_string(slot);
        const std::string path = panel + "/" + name;
        writer.AddGameObject(name, panel, kRect, {Behave<GemBoard::BetSlot>(nullptr, [path](GemBoard::BetSlot& shown, UiWriting& writing) {
                                 // The slot's stake label sits under Lit, not under the slot, so
                                 // it disappears together with the lit picture.
                                 UiWriting::StoreReference(shown, "stakeText", writing.BehaviourOf<ui::Text>(path + "/Lit/Stake"));
                                 UiWriting::StoreReference(shown, "litObject", writing.GameObjectOf(path + "/Lit"));
                                 UiWriting::StoreReference(shown, "unlitObject", writing.GameObjectOf(path + "/Unlit"));
                             })},
                             Centred({0, 220.0f - 56.0f * float(slot), 320, 48}));
        // Lit and Unlit cover the same rectangle, and exactly one should be on at a time. The
        // slots are written lit, which agrees with the count text of 5 below.
        const std::string lit = writer.AddGameObject("Lit", path, kWidget, {ColouredImage(0.85f, 0.6f, 0.15f)}, Centred({0, 0, 320, 48}));
        writer.AddGameObject("Stake", lit, kWidget, {TextOf("0", 24, ScriptColor(0.1f, 0.05f, 0.1f))}, Centred({0, 0, 300, 40}));
        writer.AddGameObject("Unlit", path, kWidget, {ColouredImage(0.2f, 0.2f, 0.25f)}, CentredShown({0, 0, 320, 48}, false));
    }
    writer.AddGameObject("Count", panel, kWidget, {TextOf("5", 28)}, Centred({0, -80, 120, 44}));
    AddButton(writer, panel, "CountDown", "-", {-120, -80, 60, 44});
    AddButton(writer, panel, "CountUp", "+", {120, -80, 60, 44});
    // This is the panel's own stake text; the slots have a child of the same name, told apart by
    // the longer path.
    writer.AddGameObject("Stake", panel, kWidget, {TextOf("10", 28)}, Centred({0, -140, 120, 44}));
    AddButton(writer, panel, "StakeDown", "-", {-120, -140, 60, 44});
    AddButton(writer, panel, "StakeUp", "+", {120, -140, 60, 44});
}

// Auto-play under the bet panel: start, its companion and stop.
void AddAutoPlay(UiSceneWriter& writer, const std::string& root)
{
    // The switch is a bare rectangle without a picture of its own, and its three buttons are found
    // under this path.
    const std::string path = root + "/AutoPlay";
    writer.AddGameObject("AutoPlay", root, kRect,
                         {Behave<GemBoard::AutoPlaySwitch>(nullptr, [path](GemBoard::AutoPlaySwitch& shown, UiWriting& writing) {
                             UiWriting::StoreReference(shown, "startControl", writing.BehaviourOf<ui::Button>(path + "/Start"));
                             UiWriting::StoreReference(shown, "companionControl", writing.BehaviourOf<ui::Button>(path + "/Companion"));
                             UiWriting::StoreReference(shown, "stopControl", writing.BehaviourOf<ui::Button>(path + "/Stop"));
                         })},
                         Centred({520, -300, 360, 60}));
    // Side by side: a companion over the start control would take its taps.
    AddButton(writer, path, "Start", "Auto", {-120, 0, 110, 50});
    // Centres are 120 apart and the buttons 110 wide, so 10 units stay free between them and the
    // row takes 350 of the 360 available.
    AddButton(writer, path, "Companion", "x5", {0, 0, 110, 50});
    AddButton(writer, path, "Stop", "Stop", {120, 0, 110, 50});
}

// The mark table over the board: its rows of marks, each shown for a 1 from the server.
void AddMarkTable(UiSceneWriter& writer, const std::string& root)
{
    using GemBoard::MarkRowView;
    using GemBoard::MarkTableView;
    // Prefix for the rows, and through them for the marks: the first mark of the second row is
    // MarkTable/Row1/Mark0 under the root.
    const std::string table = root + "/MarkTable";
    writer.AddGameObject("MarkTable", root, kWidget,
                         {ColouredImage(0.06f, 0.05f, 0.12f), Behave<MarkTableView>(nullptr, [table](MarkTableView& marks, UiWriting& writing) {
                              for (int32_t row = 0; row < MarkTableView::kRowCount; ++row)
                              {
                                  // Rows are listed from the top down, since row 0 gets the
                                  // highest position below. The cast is sound for the same reason
                                  // as for the bet slots.
                                  const sr::Ref<sr::Object> shown = writing.BehaviourOf<MarkRowView>(table + "/Row" + std::to_string(row));
                                  marks.rows->Add(sr::Ref<MarkRowView>(static_cast<MarkRowView*>(shown.Get())));
                              }
                          })},
                         Centred({-120, 330, 620, 70}));
    for (int32_t row = 0; row < MarkTableView::kRowCount; ++row)
    {
        const std::string name = "Row" + std::to_string(row);
        const std::string path = table + "/" + name;
        // `path` is made anew for every row and captured by value, so a row's callback keeps its
        // own path after the loop has moved on.
        writer.AddGameObject(name, table, kRect, {Behave<MarkRowView>(nullptr, [path](MarkRowView& shown, UiWriting& writing) {
                                 // A mark's index in `indicators` equals the number in its name,
                                 // which also fixes its place from left to right.
                                 for (int32_t mark = 0; mark < MarkRowView::kLength; ++mark)
                                     shown.indicators->Add(writing.GameObjectOf(path + "/Mark" + std::to_string(mark)));
                             })},
                             Centred({0, 20.0f - 20.0f * float(row), 600, 18}));
        // Marks start at -280 and stand 40 apart. The row is 600 wide, so a fifteenth mark at 280
        // would still fit, with its edge at 296, and a sixteenth at 320 would not. They begin
        // hidden.
        for (int32_t mark = 0; mark < MarkRowView::kLength; ++mark)
            writer.AddGameObject("Mark" + std::to_string(mark), path, kWidget, {ColouredImage(1, 0.8f, 0.25f)},
                                 CentredShown({-280.0f + 40.0f * float(mark), 0, 32, 14}, false));
    }
}

// The score popups over the board: the spawner, and under a hidden holder the popup the pool
// copies from, its icon (a gem's picture per kind 2 to 16), its count and its win.
void AddEffects(UiSceneWriter& writer, const std::string& root)
{
    const std::string effects = root + "/Effects";
    // The popup's path is needed by the spawner's callback before the holder or the popup has been
    // added, so it is assembled here and must match the names used below.
    const std::string popup = effects + "/" + kPieceHolder + "/Popup";
    writer.AddGameObject("Effects", root, kRect,
                         {Behave<GemBoard::EffectSpawner>(nullptr, [popup](GemBoard::EffectSpawner& spawner, UiWriting& writing) {
                             UiWriting::StoreReference(spawner, "popupPrefab", writing.GameObjectOf(popup));
                         })},
                         Centred({-120, 0, 10, 10}));
    // Hidden for the same reason as the grid's holder: the popup stays switched on itself and is
    // concealed by its parent.
    const std::string holder = writer.AddGameObject(kPieceHolder, effects, kRect, {}, CentredShown({0, 0, 10, 10}, false));
    writer.AddGameObject("Popup", holder, kWidget,
                         {ColouredImage(0.05f, 0.04f, 0.1f), Behave<GemBoard::ScorePopup>(nullptr, [popup](GemBoard::ScorePopup& shown, UiWriting& writing) {
                              // The list starts at kind 2, so the icon of kind k is entry k - 2:
                              // kind 2 is entry 0 and kind 16 is entry 14. Kind 1 has no entry.
                              for (int32_t kind = 2; kind <= GemBoard::kLastKind; ++kind)
                                  shown.icons->Add(writing.SpriteOf(GemSprite(kind)));
                              UiWriting::StoreReference(shown, "icon", writing.BehaviourOf<ui::Image>(popup + "/Icon"));
                              UiWriting::StoreReference(shown, "countText", writing.BehaviourOf<ui::Text>(popup + "/Count"));
                              UiWriting::StoreReference(shown, "winText", writing.BehaviourOf<ui::Text>(popup + "/Win"));
                          })},
                         Centred({0, 0, 300, 90}));
    writer.AddGameObject("Icon", popup, kWidget, {SpriteImage(GemSprite(1))}, Centred({-100, 0, 70, 70}));
    writer.AddGameObject("Count", popup, kWidget, {TextOf("0", 28)}, Centred({-10, 0, 90, 44}));
    writer.AddGameObject("Win", popup, kWidget, {TextOf("0", 28, ScriptColor(1, 0.85f, 0.3f))}, Centred({90, 0, 110, 44}));
}

// The bonus in the board's place, hidden until its stage: the path's five numbers along the top,
// the triangle of pegs (level L's peg k is element L (L + 1) / 2 + k), the ball rolling over gem
// pictures, the two figures and the start control under the pegs, and the payout panel over it all.
void AddBonus(UiSceneWriter& writer, const std::string& root)
{
    using GemBoard::BonusPanel;
    const std::string bonus = root + "/Bonus";
    writer.AddGameObject("Bonus", root, kWidget,
                         {ColouredImage(0.08f, 0.06f, 0.16f), Behave<BonusPanel>(nullptr, [bonus](BonusPanel& panel, UiWriting& writing) {
                              // Entry s of `pathTexts` is the number at step s, read from left to
                              // right.
                              for (size_t step = 0; step < GemBoard::kBonusPathSteps; ++step)
                              {
                                  const sr::Ref<sr::Object> text = writing.BehaviourOf<ui::Text>(bonus + "/Path" + std::to_string(step));
                                  panel.pathTexts->Add(sr::Ref<ui::Text>(static_cast<ui::Text*>(text.Get())));
                              }
                              // `kPegCount` has to equal the number of pegs the nested loops below
                              // add. Five levels give 1 + 2 + 3 + 4 + 5 = 15, numbered 0 to 14.
                              for (int32_t peg = 0; peg < BonusPanel::kPegCount; ++peg)
                                  panel.pegs->Add(writing.TransformOf(bonus + "/Peg" + std::to_string(peg)));
                              UiWriting::StoreReference(panel, "ball", writing.BehaviourOf<GemBoard::BonusBall>(bonus + "/Ball"));
                              UiWriting::StoreReference(panel, "firstText", writing.BehaviourOf<ui::Text>(bonus + "/First"));
                              UiWriting::StoreReference(panel, "secondText", writing.BehaviourOf<ui::Text>(bonus + "/Second"));
                              UiWriting::StoreReference(panel, "startButton", writing.BehaviourOf<ui::Button>(bonus + "/Start"));
                              UiWriting::StoreReference(panel, "payoutPanel", writing.BehaviourOf<GemBoard::PayoutPanel>(bonus + "/Payout"));
                          })},
                         CentredShown({-120, -60, kCellSize * float(GemBoard::kColumns), 700}, false));
    // The 2 centres five numbers: they stand at -180, -90, 0, 90 and 180. A different number of
    // steps needs a different middle.
    for (size_t step = 0; step < GemBoard::kBonusPathSteps; ++step)
        writer.AddGameObject("Path" + std::to_string(step), bonus, kWidget, {TextOf("0", 30, ScriptColor(1, 0.85f, 0.3f))},
                             Centred({90.0f * (float(step) - 2.0f), 300, 80, 44}));
    // `peg` runs on across the levels and isn't reset, which yields the numbering described above:
    // level 2, k = 1 is peg 2 * 3 / 2 + 1 = 4. Subtracting half the level centres each row, so
    // that peg is at x = 0 and y = 150 - 190 = -40, while level 4 spans -220 to 220.
    for (int32_t level = 0, peg = 0; level < int32_t(GemBoard::kBonusPathSteps); ++level)
        for (int32_t k = 0; k <= level; ++k, ++peg)
            writer.AddGameObject("Peg" + std::to_string(peg), bonus, kWidget, {ColouredImage(0.7f, 0.75f, 0.9f)},
                                 Centred({110.0f * (float(k) - float(level) / 2.0f), 150.0f - 95.0f * float(level), 24, 24}));
    // Added after the pegs so that the ball passes in front of them.
    writer.AddGameObject("Ball", bonus, kWidget,
                         {SpriteImage(GemSprite(1)), Behave<GemBoard::BonusBall>(nullptr, [bonus](GemBoard::BonusBall& ball, UiWriting& writing) {
                              // The ball refers to the animation on its own object, the second
                              // component in this list, hence its own path.
                              UiWriting::StoreReference(ball, "animation", writing.BehaviourOf<GameCore::FrameAnimation>(bonus + "/Ball"));
                          }),
                          Behave<GameCore::FrameAnimation>(nullptr, [](GameCore::FrameAnimation& rolling, UiWriting& writing) {
                              // Four pictures a turn; the ball sets the interval as it rolls.
                              rolling.frames = sr::Array<sr::Ref<KolviEngine::Sprite>>::New(4);
                              // Frames 0 to 3 show kinds 1 to 4, whose sprites `AddBundle` adds
                              // along with the other kinds.
                              for (int32_t frame = 0; frame < 4; ++frame)
                                  (*rolling.frames)[size_t(frame)] = writing.SpriteOf(GemSprite(frame + 1));
                              rolling.interval = GemBoard::BonusBall::kSlowInterval;
                          })},
                         Centred({0, BonusPanel::kBallStartY, 56, 56}));
    writer.AddGameObject("First", bonus, kWidget, {TextOf("0", 26)}, Centred({-180, -280, 200, 40}));
    writer.AddGameObject("Second", bonus, kWidget, {TextOf("0", 26)}, Centred({180, -280, 200, 40}));
    AddButton(writer, bonus, "Start", "Drop", {0, -320, 160, 44});
    // The panel is a child of the bonus but has its own hidden state, so showing the bonus leaves
    // the payout closed until it is switched on separately.
    const std::string payout = bonus + "/Payout";
    // The last child added to the bonus, so it covers the pegs, the ball and the start control
    // while it is open.
    writer.AddGameObject("Payout", bonus, kWidget,
                         {ColouredImage(0.05f, 0.04f, 0.1f), Behave<GemBoard::PayoutPanel>(nullptr, [payout](GemBoard::PayoutPanel& shown, UiWriting& writing) {
                              UiWriting::StoreReference(shown, "totalText", writing.BehaviourOf<ui::Text>(payout + "/Total"));
                              UiWriting::StoreReference(shown, "amountText", writing.BehaviourOf<ui::Text>(payout + "/Amount"));
                              UiWriting::StoreReference(shown, "closeButton", writing.BehaviourOf<ui::Button>(payout + "/Close"));
                          })},
                         CentredShown({0, 0, 420, 260}, false));
    writer.AddGameObject("Amount", payout, kWidget, {TextOf("0", 34, ScriptColor(1, 0.85f, 0.3f))}, Centred({0, 70, 380, 50}));
    writer.AddGameObject("Total", payout, kWidget, {TextOf("0", 26)}, Centred({0, 10, 380, 40}));
    AddButton(writer, payout, "Close", "OK", {0, -80, 140, 50});
}

// Puts the whole table together under one canvas. The order of the calls decides what covers what.
void AddRootPrefab(UiSceneWriter& writer)
{
    const std::string root = GemBoard::GemAssets::kRootName;
    // The view on the root gets its references to texts and panels that the lines below add. A
    // panel given a new name must be renamed in this callback too.
    HallContent::AddHallCanvas(writer, root, {Behave<GemBoard::GemTableView>(nullptr, [root](GemBoard::GemTableView& view, UiWriting& writing) {
                                   UiWriting::StoreReference(view, "grid", writing.BehaviourOf<GemBoard::GemGrid>(root + "/Grid"));
                                   UiWriting::StoreReference(view, "stageTitle", writing.BehaviourOf<ui::Text>(root + "/StageTitle"));
                                   UiWriting::StoreReference(view, "goldText", writing.BehaviourOf<ui::Text>(root + "/Gold"));
                                   UiWriting::StoreReference(view, "counterText", writing.BehaviourOf<ui::Text>(root + "/Counter"));
                                   UiWriting::StoreReference(view, "markTable", writing.BehaviourOf<GemBoard::MarkTableView>(root + "/MarkTable"));
                                   UiWriting::StoreReference(view, "betPanel", writing.BehaviourOf<GemBoard::BetPanel>(root + "/BetPanel"));
                                   UiWriting::StoreReference(view, "autoPlay", writing.BehaviourOf<GemBoard::AutoPlaySwitch>(root + "/AutoPlay"));
                                   UiWriting::StoreReference(view, "bonusPanel", writing.BehaviourOf<GemBoard::BonusPanel>(root + "/Bonus"));
                               })});
    // Comes first because it is opaque and fills 1600 by 900; added later, it would cover whatever
    // came before it.
    writer.AddGameObject("Background", root, kWidget, {ColouredImage(0.12f, 0.1f, 0.22f)}, Centred({0, 0, 1600, 900}));
    writer.AddGameObject("StageTitle", root, kWidget, {TextOf("Stage 1", 34, ScriptColor(1, 0.85f, 0.3f))}, Centred({-120, 380, 600, 48}));
    writer.AddGameObject("Gold", root, kWidget, {TextOf("0", 26)}, Centred({520, 340, 300, 40}));
    writer.AddGameObject("Counter", root, kWidget, {TextOf("0", 26)}, Centred({520, 300, 300, 40}));
    AddGrid(writer, root);
    // Has the same centre and size as the grid, so it must follow the grid to cover the board once
    // it is shown.
    AddBonus(writer, root);
    AddBetPanel(writer, root);
    // Must follow the bet panel. That panel reaches from 220 down to -340 and the auto-play row
    // lies inside it, from -270 to -330, so in the reverse order the panel's background would
    // cover the buttons.
    AddAutoPlay(writer, root);
    AddMarkTable(writer, root);
    // Last, so that the popups appear over the board, the bonus and the mark table.
    AddEffects(writer, root);
}
} // namespace

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid. A name's position matters as well: `AddBundle` passes it to the tone maker.
const std::vector<std::string>& ClipNames()
{
    // What the views play through the assets' effect and music calls.
    static const std::vector<std::string> clips = {"gem_click", "gem_alert", "gem_popup", "gem_land",  "gem_explode",
                                                   "gem_fly",   "gem_deal",  "gem_play",  "gem_music"};
    return clips;
}

// Returns an empty string on success, or the font's error text.
std::string AddBundle(BundleDescription& bundle)
{
    // Tested before the writer is created, so a font failure leaves the bundle as it was handed
    // in.
    if (const std::string& error = PlaceholderFont::Shared().FontError(); !error.empty())
        return error;
    UiSceneWriter writer(bundle);
    // Lists the component classes the methods above attach, along with `CanvasScaler` and
    // `GraphicRaycaster`, which none of them attaches by name. A new component class used in the
    // prefab belongs here too.
    writer.AddScripts({&ui::CanvasScaler::Class(), &ui::GraphicRaycaster::Class(), &ui::Image::Class(), &ui::Text::Class(),
                       &GameCore::FrameAnimation::Class(), &GemBoard::GemPiece::Class(), &GemBoard::GemGrid::Class(),
                       &GemBoard::GemTableView::Class(),
                       &ui::Button::Class(), &GemBoard::BetSlot::Class(), &GemBoard::BetPanel::Class(), &GemBoard::AutoPlaySwitch::Class(),
                       &GemBoard::MarkRowView::Class(), &GemBoard::MarkTableView::Class(), &GemBoard::EffectSpawner::Class(),
                       &GemBoard::ScorePopup::Class(), &GemBoard::BonusPanel::Class(), &GemBoard::BonusBall::Class(),
                       &GemBoard::PayoutPanel::Class()});
    std::vector<std::string> sprites;
    // Sprites and font go in ahead of the prefab, whose images, animations and popup icons refer
    // to them. The names are collected on the way for the bundle's listing.
    for (int32_t kind = 1; kind <= GemBoard::kLastKind; ++kind)
    {
        writer.AddSprite(GemSprite(kind), SymbolArt(kind));
        sprites.push_back(GemSprite(kind));
    }
    writer.AddFont();
    AddRootPrefab(writer);
    const std::vector<std::string>& clips = ClipNames();
    // The index picks the tone, so reordering the clips changes how they sound. The suffix picks
    // the length: gem_music lasts 1.5 and the other clips 0.3.
    for (size_t i = 0; i < clips.size(); ++i)
        writer.AddAudioClip(clips[i], ClipTone(int32_t(i), clips[i].ends_with("_music") ? 1.5f : 0.3f));
    // The root is the one prefab listed. The pieces and the popup are reached through it, as
    // children under their hidden holders.
    writer.ListInBundle({GemBoard::GemAssets::kRootName}, sprites, clips);
    return "";
}

// Writes no table objects: the board and panels exist in the bundle's root prefab, and the scene
// holds the camera and the `GemAssets` object.
void AddScene(PlayerDataDescription& description, PlayerDataScene& scene)
{
    // This writer works on the player data instead of a bundle and is given the identifier to
    // begin with.
    UiSceneWriter writer(description, scene, kFirstSceneIdentifier);
    writer.AddScripts({&GemBoard::GemAssets::Class()});
    writer.AddGameObject("Main Camera", "", {"Transform", "Camera"}, {}, [](Kolvi::GameObject& object) {
        object.SetTag(kMainCameraTag);
        object.QueryTransform()->SetLocalPosition(Vector3f(0, 0, -10));
        // The lookup's result is dereferenced unchecked, which relies on "Camera" being among the
        // components named for this object above.
        Camera& camera = *object.QueryComponent<Camera>();
        camera.SetClearFlags(kSolidColorClear);
        camera.SetBackgroundColor(ColorRGBAf(0.06f, 0.05f, 0.12f, 1.0f));
    });
    // Carries `GemAssets`, the class whose `kRootName` the bundle's prefab is written and listed
    // under.
    writer.AddGameObject("GemTable", "", {"Transform"}, {Behave<GemBoard::GemAssets>()});
}
} // namespace GemWriting

const std::vector<std::string>& GemClipNames() { return GemWriting::ClipNames(); }
// The one place where a sprite's name is formed: kind 3 gives gem_3. Adding a sprite and referring
// to it both go through here, so changing the format keeps them consistent.
std::string GemSprite(int32_t kind) { return "gem_" + std::to_string(kind); }
std::string AddGemBundle(BundleDescription& bundle) { return GemWriting::AddBundle(bundle); }
void AddGemScene(PlayerDataDescription& description, PlayerDataScene& scene) { GemWriting::AddScene(description, scene); }
} // namespace GamesContent
