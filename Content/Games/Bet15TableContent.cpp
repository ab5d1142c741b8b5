/*
 * Builds the fifteen-area betting table from code: canvas, pictures, tones, animator controllers,
 * and the stored calls and references between its behaviours. AddScene and AddTablePrefab both run
 * AddTableAssets and then AddTable, so scene and prefab hold the same table, while AddBundle
 * writes the clips, the role sprites and the extras prefab. Objects are known by path, and
 * callbacks look the paths up once the file's objects are made. A path in a callback must
 * therefore match the names the objects are created with, and the order under the root matters for
 * drawing, taps and waking.
 */
#include "Content/Games/Bet15TableContent.h"

#include <string>

#include "Content/BundleWriter.h"
#include "Content/Demo/UiSceneWriter.h"
#include "Content/Games/PlaceholderArt.h"
#include "Content/Games/StateAnimators.h"
#include "Content/Hall/HallFramePrefabs.h"
#include "Game/Games/Bet15/AreaDesignatePanel.h"
#include "Game/Games/Bet15/Bet15GuiScroller.h"
#include "Game/Games/Bet15/Bet15HistoryBarView.h"
#include "Game/Games/Bet15/Bet15InfoPanel.h"
#include "Game/Games/Bet15/Bet15PlayerPanelView.h"
#include "Game/Games/Bet15/Bet15PrefabSpawner.h"
#include "Game/Games/Bet15/Bet15RepeatButton.h"
#include "Game/Games/Bet15/Bet15ResultPanelView.h"
#include "Game/Games/Bet15/Bet15ResultPieces.h"
#include "Game/Games/Bet15/Bet15RoundLogic.h"
#include "Game/Games/Bet15/Bet15SceneController.h"
#include "Game/Games/Bet15/Bet15ScrollStrip.h"
#include "Game/Games/Bet15/Bet15SettingsPanelView.h"
#include "Game/Games/Bet15/Bet15SoundBank.h"
#include "Game/Games/Bet15/Bet15State.h"
#include "Game/Games/Bet15/Bet15TablePresenter.h"
#include "Game/Games/Bet15/Bet15TableViewScene.h"
#include "Runtime/Animator/Animator.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "ScriptAPI/Core/Events.h"
#include "UI/Controls/Button.h"
#include "UI/Events/EventTrigger.h"
#include "UI/Events/Raycasters.h"
#include "UI/Graphics/CanvasScaler.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"

namespace GamesContent
{
// Named apart: the tables' writers compile in one unit.
namespace Bet15Writing
{
namespace
{
namespace ui = KolviEngine::UI;
namespace scene = Bet15::Scene;
using namespace UiContent;

// Goes to the camera's clear flags in AddScene, beside the background colour it makes visible
// behind the canvas.
constexpr uint32_t kSolidColorClear = 2;
// Only the scene's writer is given a starting identifier; the writers over a bundle are made
// without one.
constexpr int64_t kFirstSceneIdentifier = 100;
// The tag the main camera is found by ("MainCamera").
constexpr uint16_t kMainCameraTag = 5;
// The canvas's name, and also the name AddTablePrefab lists the prefab under.
constexpr const char* kRoot = "Bet15Table";
// Spelt out in full because the button helpers need it without being handed the root. It has to
// stay the root's path plus the name AddTable gives the round logic's object, or the stored calls
// have no target to find.
constexpr const char* kLogic = "Bet15Table/Logic";
// The grids below lay the areas out five to a row and AreaColour holds three rows, so the layout
// fits areas 0 to 14 and no more.
constexpr int32_t kAreas = int32_t(Bet15::kAreaCount);
constexpr int32_t kPieces = int32_t(Bet15::kPieceCount);
// Where the pieces may stop, left to right over the strip.
constexpr int32_t kSlotPoints = 8;
// The strip's cells: enough to cover its travel and the screen after it.
constexpr int32_t kStripCells = 70;
// The step from cell to cell; each cell is drawn 6 narrower to leave a gap. The slot points in
// AddShow use the same step of 120, so the two have to change together to stay in line.
constexpr float kStripCellWidth = 120.0f;
constexpr const char* kSpawnerName = "Extras";
constexpr const char* kBackButtonName = "BackButton";
constexpr const char* kBusyNoticeButtonName = "Close";

// Gives for example "Area3" for "Area" and 3. Objects are created and later looked up through this
// same function, so both sides must also agree on whether they count from 0 or from 1.
std::string Numbered(const char* prefix, int32_t number) { return prefix + std::to_string(number); }
// The index is the chip's place, not its value. AddTableAssets adds the sprites and AddTableView
// asks for them, both through this name.
std::string ChipSprite(int32_t index) { return "bet15_chip_" + std::to_string(index); }

// The area's colour: three rows of five, each row its own hue.
ColorRGBA32 AreaColour(int32_t area)
{
    // Integer division picks the row: area 7 gives 7 / 5 = 1, the second colour. The area must lie
    // in 0 to 14, as 15 would read past the array; callers with longer counts, such as the strip,
    // wrap the number first.
    static const ColorRGBA32 rows[3] = {ColorRGBA32(170, 60, 50, 255), ColorRGBA32(50, 110, 170, 255), ColorRGBA32(60, 140, 70, 255)};
    return rows[area / 5];
}

// A stored call of the method on the behaviour: with the fixed number, or with none when it is
// negative.
sr::Ref<KolviEngine::PersistentListener> StoredCall(const sr::Ref<sr::Object>& called, const char* method, int32_t argument = -1)
{
    // The listener is kept as target, method name and argument, so the method is found by its
    // text: renaming it in the behaviour's class breaks the call without a compile error here.
    const sr::Ref<KolviEngine::PersistentListener> call = sr::New<KolviEngine::PersistentListener>();
    call->instance = sr::Ref<KolviEngine::Object>(static_cast<KolviEngine::Object*>(called.Get()));
    call->methodName = sr::String::FromUtf8(method);
    // Zero counts as a real argument, which area 0 and chip 0 rely on; only a negative number
    // selects the call without one. The -1 is still stored below, but in the Void mode.
    call->mode = int32_t(argument < 0 ? KolviEngine::PersistentListenerMode::Void : KolviEngine::PersistentListenerMode::Int);
    call->arguments = sr::New<KolviEngine::ListenerArguments>();
    call->arguments->intArgument = argument;
    return call;
}

// The button calls the method of the behaviour at the path when clicked.
template<class Target>
UiBehaviour CallingButtonOf(std::string target, const char* method, int32_t argument = -1)
{
    // The target is only looked up when the callback runs, so a button may name a behaviour whose
    // object is written later, as the back button does with the scene controller. The path is
    // captured as a copy, but the method as a bare pointer, so pass a string literal or something
    // else that outlives the writing.
    return Behave<ui::Button>(nullptr, [target, method, argument](ui::Button& button, UiWriting& writing) {
        button.get_onClick()->AddPersistentListener(StoredCall(writing.BehaviourOf<Target>(target), method, argument));
    });
}

// The same on the round logic.
UiBehaviour CallingButton(const char* method, int32_t argument = -1)
{
    // Methods named through here must exist on Bet15RoundLogic; a button for another behaviour has
    // to use CallingButtonOf with its type and path.
    return CallingButtonOf<Bet15::Bet15RoundLogic>(kLogic, method, argument);
}

// Adds one text object under the parent, placed from the parent's centre with y growing upwards,
// and returns its path. Texts that a behaviour fills in at run time start as "" or "0", so they
// show nothing misleading before the first update.
std::string AddLabel(UiSceneWriter& writer, const std::string& parent, const std::string& name, const char* shown, int32_t size,
                     CentredRect rect, const KolviEngine::Color& colour = ScriptColor(1, 1, 1))
{
    return writer.AddGameObject(name, parent, kWidget, {TextOf(shown, size, colour)}, Centred(rect));
}

// Adds a coloured button with its caption as a child, so hiding the button hides the caption too.
// With the default behaviour the button has no stored click call and whoever uses it must attach
// one at run time, as with the info panel's buttons. The caption is inset by 8 and 6: a 110 x 44
// button gets a 102 x 38 label. The returned path lets callers add more children.
std::string AddButton(UiSceneWriter& writer, const std::string& parent, const char* name, const char* label, CentredRect rect,
                      UiBehaviour button = Behave<ui::Button>(), bool shown = true)
{
    const std::string path = writer.AddGameObject(name, parent, kWidget, {ColouredImage(0.25f, 0.3f, 0.6f), button}, CentredShown(rect, shown));
    AddLabel(writer, path, "Label", label, 20, {0, 0, rect.width - 8, rect.height - 6});
    return path;
}

// The bet panel's "Repeat": pressed it asks for the last bets again at once and, held, again after
// a second and then every interval (the round logic asks only while betting). Its pointer events
// drive it, so its button keeps no click call: a tap asks once. The button stays for the table
// view, which shows it disabled outside betting.
void AddRepeatButton(UiSceneWriter& writer, const std::string& view)
{
    using scene::Bet15RepeatButton;
    // Built before the object exists, since the trigger's callback needs the path to find the
    // repeat behaviour sitting on the same object.
    const std::string path = view + "/" + scene::Bet15TableView::kBetButton1Path;
    const auto calls = [path](ui::EventTrigger& trigger, UiWriting& writing) {
        const sr::Ref<sr::Object> repeat = writing.BehaviourOf<Bet15RepeatButton>(path);
        // Leaving the button is wired as well as releasing it, so a finger that slides off while
        // holding is reported to the behaviour even though the release may happen elsewhere.
        const std::pair<ui::EventTriggerType, const char*> events[] = {
            {ui::EventTriggerType::PointerDown, "Press"}, {ui::EventTriggerType::PointerUp, "Release"}, {ui::EventTriggerType::PointerExit, "Leave"}};
        for (const auto& [kind, method] : events)
        {
            // Each event gets an entry of its own holding one call without an argument, so the
            // three methods stay independent of each other.
            const sr::Ref<ui::EventTriggerEntry> entry = sr::New<ui::EventTriggerEntry>();
            entry->eventID = kind;
            entry->callback->AddPersistentListener(StoredCall(repeat, method));
            trigger.get_triggers()->Add(entry);
        }
    };
    // The repeat behaviour does not know the round logic: it raises onRepeat, and this stored call
    // turns each raise into RepeatBets.
    const UiBehaviour repeats = Behave<Bet15RepeatButton>(nullptr, [](Bet15RepeatButton& button, UiWriting& writing) {
        button.onRepeat->AddPersistentListener(StoredCall(writing.BehaviourOf<Bet15::Bet15RoundLogic>(kLogic), "RepeatBets"));
    });
    // Written out instead of going through AddButton, because the object needs two more behaviours
    // beside the button. The label below repeats by hand the inset AddButton would have used.
    writer.AddGameObject(scene::Bet15TableView::kBetButton1Path, view, kWidget,
                         {ColouredImage(0.25f, 0.3f, 0.6f), Behave<ui::Button>(), repeats, Behave<ui::EventTrigger>(nullptr, calls)},
                         Centred({500, -70, 110, 44}));
    AddLabel(writer, path, "Label", "Repeat", 20, {0, 0, 102, 38});
}

// The fifteen areas (each a button placing the chosen chip there, with its number, the table's
// total on it and the own stake), the chips on the bet panel between its two anchors, the
// figures, the banker line and buttons, and the countdown.
void AddTableView(UiSceneWriter& writer, const std::string& root)
{
    const std::string view = root + "/TableView";
    writer.AddGameObject("TableView", root, kRect,
                         {Behave<scene::Bet15TableView>(nullptr, [view, root](scene::Bet15TableView& shown, UiWriting& writing) {
                             // Looks a text up by path and casts it without a check, which holds
                             // because the lookup itself asks for a Text. It captures the writing
                             // by reference, so it must not outlive this callback.
                             const auto text = [&writing](const std::string& path) {
                                 return sr::Ref<ui::Text>(static_cast<ui::Text*>(writing.BehaviourOf<ui::Text>(path).Get()));
                             };
                             // The buttons are added in chip order, so an entry's index in the
                             // list equals the number its button passes to SelectChip.
                             for (int32_t chip = 0; chip < int32_t(Bet15::Bet15State::kChipCount); ++chip)
                                 shown.chipButtons->Add(sr::Ref<ui::Button>(static_cast<ui::Button*>(
                                     writing.BehaviourOf<ui::Button>(view + "/BetPanel/" + Numbered("Chip", chip)).Get())));
                             // Both lists are filled in area order and must stay in step: entry 7
                             // of each belongs to "Area7", the button that places a bet on area 7.
                             for (int32_t area = 0; area < kAreas; ++area)
                             {
                                 const std::string at = view + "/" + Numbered("Area", area);
                                 shown.areaTotalTexts->Add(text(at + "/Total"));
                                 shown.myBetTexts->Add(text(at + "/Mine"));
                             }
                             // The fields are named by text, so these names must follow the fields
                             // of the view's class exactly; the compiler does not catch a
                             // mismatch. The same holds for the other panels' stored references.
                             UiWriting::StoreReference(shown, "betPanel", writing.GameObjectOf(view + "/BetPanel"));
                             UiWriting::StoreReference(shown, "freeAnchor", writing.TransformOf(view + "/FreeAnchor"));
                             UiWriting::StoreReference(shown, "bettingAnchor", writing.TransformOf(view + "/BettingAnchor"));
                             UiWriting::StoreReference(shown, "scoreText", writing.BehaviourOf<ui::Text>(view + "/Score"));
                             UiWriting::StoreReference(shown, "tableTotalText", writing.BehaviourOf<ui::Text>(view + "/TableTotal"));
                             UiWriting::StoreReference(shown, "bankerNameText", writing.BehaviourOf<ui::Text>(view + "/BankerName"));
                             UiWriting::StoreReference(shown, "bankerScoreText", writing.BehaviourOf<ui::Text>(view + "/BankerScore"));
                             UiWriting::StoreReference(shown, "queueText", writing.BehaviourOf<ui::Text>(view + "/Queue"));
                             UiWriting::StoreReference(shown, "applyButton", writing.BehaviourOf<ui::Button>(view + "/Apply"));
                             UiWriting::StoreReference(shown, "leaveButton", writing.BehaviourOf<ui::Button>(view + "/Leave"));
                         })},
                         Centred({0, 0, 1440, 810}));
    // Five columns 170 apart and three rows 110 apart. Area 7 is column 2 of row 1, so its button
    // is centred at (0, -70) and its number label 35 above that, at (0, -35). The button passes
    // the area counted from 0, while the label's name counts from 1: area 7 has "AreaNumber8".
    for (int32_t area = 0; area < kAreas; ++area)
    {
        const ColorRGBA32 colour = AreaColour(area);
        const std::string at = writer.AddGameObject(
            Numbered("Area", area), view, kWidget,
            {ColouredImage(float(colour.r) / 255.0f, float(colour.g) / 255.0f, float(colour.b) / 255.0f), CallingButton("PlaceBet", area)},
            Centred({-340.0f + 170.0f * float(area % 5), 40.0f - 110.0f * float(area / 5), 160, 100}));
        // The table view writes the server's numbers into "AreaNumber<n>", one of its own children.
        AddLabel(writer, view, Numbered(scene::Bet15TableView::kAreaNumberPrefix, area + 1), "0", 22,
                 {-340.0f + 170.0f * float(area % 5), 75.0f - 110.0f * float(area / 5), 150, 28}, ScriptColor(1, 0.9f, 0.4f));
        // The two sums are children of the area's button, unlike the number above, because the
        // view reaches them through the area's own path.
        AddLabel(writer, at, "Total", "0", 20, {0, -4, 150, 26});
        AddLabel(writer, at, "Mine", "0", 20, {0, -32, 150, 26}, ScriptColor(0.7f, 1, 0.7f));
    }
    // Starts at the same place as the betting anchor below, so the panel is written in its betting
    // position.
    const std::string panel = writer.AddGameObject("BetPanel", view, kWidget, {ColouredImage(0.08f, 0.1f, 0.16f)}, Centred({0, -330, 640, 110}));
    // The spacing is centred for five chips: numbers 0 to 4 land at -240, -120, 0, 120 and 240. A
    // different chip count would sit off centre unless the start is moved.
    for (int32_t chip = 0; chip < int32_t(Bet15::Bet15State::kChipCount); ++chip)
        writer.AddGameObject(Numbered("Chip", chip), panel, kWidget, {SpriteImage(ChipSprite(chip)), CallingButton("SelectChip", chip)},
                             Centred({-240.0f + 120.0f * float(chip), 0, 90, 90}));
    // With the panel's centre at -470 and its height of 110, its top edge is at -415, just under
    // the view's lower edge at -405. At this anchor the panel is out of sight.
    writer.AddGameObject("FreeAnchor", view, kRect, {}, Centred({0, -470, 10, 10}));
    writer.AddGameObject("BettingAnchor", view, kRect, {}, Centred({0, -330, 10, 10}));
    AddLabel(writer, view, "Score", "0", 24, {560, -250, 260, 34});
    AddLabel(writer, view, "TableTotal", "0", 24, {0, 120, 300, 34}, ScriptColor(1, 0.85f, 0.3f));
    AddLabel(writer, view, "BankerName", "", 22, {560, 110, 260, 30});
    AddLabel(writer, view, "BankerScore", "0", 22, {560, 78, 260, 30});
    AddLabel(writer, view, "Queue", "", 20, {560, 46, 260, 30});
    // Apply and Leave are about the banker's seat, so Leave calls CancelBanker; the way out of the
    // table is the back button made in AddTable.
    AddButton(writer, view, "Apply", "Apply", {500, -10, 110, 44}, CallingButton("ApplyBanker"));
    AddButton(writer, view, "Leave", "Leave", {620, -10, 110, 44}, CallingButton("CancelBanker"));
    AddRepeatButton(writer, view);
    // Repeat and Clear take their names from the view's constants because the view finds them by
    // path, while the buttons above are handed over as stored references.
    AddButton(writer, view, scene::Bet15TableView::kBetButton2Path, "Clear", {620, -70, 110, 44}, CallingButton("ClearBets"));
    AddLabel(writer, view, scene::Bet15TableView::kCountdownPath, "", 40, {560, 160, 160, 50}, ScriptColor(1, 0.4f, 0.3f));
}

// The last ten results along the top: each slot's kind, value and the newest result's mark.
void AddHistoryBar(UiSceneWriter& writer, const std::string& root)
{
    using scene::Bet15HistoryBar;
    // The callback below finds the slots by this path, though they are only created after it is
    // registered.
    const std::string bar = root + "/History";
    writer.AddGameObject("History", root, kWidget, {ColouredImage(0.06f, 0.06f, 0.1f), Behave<Bet15HistoryBar>(nullptr, [bar](Bet15HistoryBar& shown, UiWriting& writing) {
                                                        for (int32_t slot = 0; slot < Bet15HistoryBar::kSlotCount; ++slot)
                                                            shown.slots->Add(writing.GameObjectOf(bar + "/" + Numbered("Slot", slot)));
                                                    })},
                         Centred({0, 365, 1200, 70}));
    // Slots step by 120 from -540, so the tenth, slot 9, is centred at 540 and its right edge at
    // 595 stays inside the bar's half width of 600.
    for (int32_t slot = 0; slot < Bet15HistoryBar::kSlotCount; ++slot)
    {
        const std::string at = writer.AddGameObject(Numbered("Slot", slot), bar, kWidget, {ColouredImage(0.2f, 0.2f, 0.28f)},
                                                    Centred({-540.0f + 120.0f * float(slot), 0, 110, 62}));
        AddLabel(writer, at, Bet15HistoryBar::kKindPath, "", 22, {0, 12, 100, 28});
        AddLabel(writer, at, Bet15HistoryBar::kValuePath, "", 18, {0, -16, 100, 24}, ScriptColor(1, 0.85f, 0.3f));
        // Every slot has a mark of its own, written hidden, so a table without results marks none
        // of them as newest. It lies along the slot's lower edge.
        writer.AddGameObject(Bet15HistoryBar::kNewestPath, at, kWidget, {ColouredImage(1, 0.8f, 0.2f)}, CentredShown({0, -28, 100, 6}, false));
    }
}

// The own figures on the left: the role picture with its caption, score, name, the count of
// areas bet on and their sum, the rows of the own stakes under them.
void AddPlayerPanel(UiSceneWriter& writer, const std::string& root)
{
    using scene::Bet15PlayerPanel;
    // The callback spells most child names out, whereas the role picture and the row are created
    // from the class's constants. If one of those constants changes, the literal paths here have
    // to follow.
    const std::string panel = root + "/PlayerPanel";
    writer.AddGameObject("PlayerPanel", root, kWidget,
                         {ColouredImage(0.07f, 0.08f, 0.13f), Behave<Bet15PlayerPanel>(nullptr, [panel](Bet15PlayerPanel& shown, UiWriting& writing) {
                              UiWriting::StoreReference(shown, "roleImage", writing.BehaviourOf<ui::Image>(panel + "/Role"));
                              UiWriting::StoreReference(shown, "scoreText", writing.BehaviourOf<ui::Text>(panel + "/Score"));
                              UiWriting::StoreReference(shown, "nameText", writing.BehaviourOf<ui::Text>(panel + "/Name"));
                              UiWriting::StoreReference(shown, "areaCountText", writing.BehaviourOf<ui::Text>(panel + "/AreaCount"));
                              UiWriting::StoreReference(shown, "betSumText", writing.BehaviourOf<ui::Text>(panel + "/BetSum"));
                              UiWriting::StoreReference(shown, "rowTemplate", writing.GameObjectOf(panel + "/" + Bet15PlayerPanel::kRowTemplatePath));
                              UiWriting::StoreReference(shown, "rowParent", writing.TransformOf(panel + "/Rows"));
                          })},
                         Centred({-610, -40, 200, 560}));
    // The panel sets the role's picture from the game's bundle.
    const std::string role = writer.AddGameObject(Bet15PlayerPanel::kRolePath, panel, kWidget, {ColouredImage(1, 1, 1)}, Centred({0, 220, 80, 80}));
    AddLabel(writer, role, Bet15PlayerPanel::kRoleCaptionPath, "", 18, {0, -50, 100, 24});
    AddLabel(writer, panel, "Name", "", 20, {0, 140, 190, 28});
    AddLabel(writer, panel, "Score", "0", 20, {0, 110, 190, 28});
    AddLabel(writer, panel, "AreaCount", "0", 20, {0, 80, 190, 28});
    AddLabel(writer, panel, "BetSum", "0", 20, {0, 50, 190, 28});
    // An empty holder for the rows of stakes, kept apart from the template so that it contains
    // nothing until rows are put under it.
    writer.AddGameObject("Rows", panel, kRect, {}, Centred({0, -120, 190, 300}));
    // Written hidden, so a player without bets sees no blank row. Its three texts fill the width
    // of 190 exactly: name from -95 to -25, number from -25 to 25, stake from 25 to 95.
    const std::string row = writer.AddGameObject(Bet15PlayerPanel::kRowTemplatePath, panel, kWidget, {ColouredImage(0.15f, 0.15f, 0.22f)},
                                                 CentredShown({0, -120, 190, 26}, false));
    AddLabel(writer, row, Bet15PlayerPanel::kRowNamePath, "", 16, {-60, 0, 70, 24});
    AddLabel(writer, row, Bet15PlayerPanel::kRowNumberPath, "", 16, {0, 0, 50, 24});
    AddLabel(writer, row, Bet15PlayerPanel::kRowStakePath, "", 16, {60, 0, 70, 24});
}

// The result's four figures over a panel hidden until the show's end.
void AddResultPanel(UiSceneWriter& writer, const std::string& root)
{
    using scene::Bet15ResultPanel;
    const std::string at = root + "/Result";
    // The behaviour sits on an object that stays active and only the background below it is
    // hidden; on the hidden object itself it would not be awake to show the panel.
    writer.AddGameObject("Result", root, kRect, {Behave<Bet15ResultPanel>()}, Centred({0, 260, 600, 80}));
    writer.AddGameObject(Bet15ResultPanel::kPanelPath, at, kWidget, {ColouredImage(0.1f, 0.05f, 0.12f)}, CentredShown({0, 0, 600, 80}, false));
    // The order here is the order on screen, left to right at -225, -75, 75 and 225. The texts are
    // siblings of the background, not children, so hiding it does not hide them; they start empty
    // instead. They are added after it to be drawn on top.
    const char* figures[] = {Bet15ResultPanel::kB1Path, Bet15ResultPanel::kC1Path, Bet15ResultPanel::kC2Path, Bet15ResultPanel::kB2Path};
    for (int32_t i = 0; i < 4; ++i)
        AddLabel(writer, at, figures[i], "", 24, {-225.0f + 150.0f * float(i), 0, 140, 34}, ScriptColor(1, 0.85f, 0.3f));
}

// The pieces' or markers' controller: a state per number, each running the animator's own float
// (nothing drawn moves: the pieces' moves are tweens), resting in "Idle".
ControllerOfFile AddShowController(UiSceneWriter& writer, const char* prefix, float seconds)
{
    // One controller carries the states of all numbers, so all the pieces can share it, and the
    // markers another. A piece picks its state by prefix and number, and the names must therefore
    // be made from the same prefix constant the behaviour's class uses.
    StateControllerDescription description;
    description.name = prefix;
    description.animatedValue = std::string(prefix) + "Progress";
    description.stateSeconds = seconds;
    description.clips = {{prefix, 0, 1}};
    description.states = {{"Idle", 0, 0}};
    // Numbers start at 1 as they do for the pieces' objects; "Idle" stays first in the list and
    // has no number.
    for (int32_t number = 1; number <= kPieces; ++number)
        description.states.push_back({Numbered(prefix, number), 0, 1});
    return AddStateController(writer, description);
}

// The object's animator runs the controller once the file's objects are made.
template<class Behaviour>
std::function<void(Behaviour&, UiWriting&)> RunsController(std::string path, ControllerOfFile controller)
{
    // The behaviour passed in is not used; the parameter only fits the callback Behave expects.
    // The path must name an object of this file, as at() throws otherwise, and that object must
    // have been given an "Animator", since the component is dereferenced without a check.
    return [path, controller](Behaviour&, UiWriting& writing) {
        writing.objects.at(path)->QueryComponent<Animator>()->SetControllerReference(PPtr<RuntimeAnimatorController>(*controller));
    };
}

// The strip of area-coloured cells the show scrolls to the left, and over it the six pieces at
// home on the left with their markers, moving to the slot points the server picks.
void AddShow(UiSceneWriter& writer, const std::string& root)
{
    // The cells are children of the strip, so moving this one object scrolls them all.
    const std::string strip = writer.AddGameObject("Strip", root, kRect, {Behave<scene::Bet15ScrollStrip>()}, Centred({0, 200, 10, 10}));
    for (int32_t cell = 0; cell < kStripCells; ++cell)
    {
        // The colours wrap after fifteen cells: cell 22 takes the colour of area 7. Dividing by
        // 320 instead of 255 dims them, so a channel of 170 becomes about 0.53 and not 0.67, and
        // the pieces stand out against the strip.
        const ColorRGBA32 colour = AreaColour(cell % kAreas);
        // Cell 0 is centred at -660 and cell 69 at 7620, so the row reaches from -717 to 7677. On
        // a view 1440 wide the strip can move left by 6957 before its end comes into sight; a
        // longer travel needs more cells.
        writer.AddGameObject(Numbered("Cell", cell), strip, kWidget,
                             {ColouredImage(float(colour.r) / 320.0f, float(colour.g) / 320.0f, float(colour.b) / 320.0f)},
                             Centred({-660.0f + kStripCellWidth * float(cell), 0, kStripCellWidth - 6, 60}));
    }
    const std::string show = root + "/Show";
    writer.AddGameObject("Show", root, kRect,
                         {Behave<scene::Bet15ResultPieceSet>(nullptr, [show](scene::Bet15ResultPieceSet& set, UiWriting& writing) {
                              // Pieces are added from number 1, so a list index is the number less
                              // one: piece 3 is entry 2. The slot points are counted from 0 and
                              // need no such shift.
                              for (int32_t number = 1; number <= kPieces; ++number)
                                  set.pieces->Add(writing.GameObjectOf(show + "/" + Numbered("Piece", number)));
                              for (int32_t slot = 0; slot < kSlotPoints; ++slot)
                                  set.slotPoints->Add(writing.TransformOf(show + "/" + Numbered("Point", slot)));
                          }),
                          Behave<scene::Bet15ResultMarkerSet>(nullptr, [show](scene::Bet15ResultMarkerSet& set, UiWriting& writing) {
                              for (int32_t number = 1; number <= kPieces; ++number)
                                  set.markers->Add(writing.GameObjectOf(show + "/" + Numbered("Marker", number)));
                          })},
                         Centred({0, 200, 1440, 80}));
    // Points run from -300 to 540 in the strip's step. With the strip at rest they lie on cells 3
    // to 10, and they do so again whenever it has moved by a whole number of cells.
    for (int32_t slot = 0; slot < kSlotPoints; ++slot)
        writer.AddGameObject(Numbered("Point", slot), show, kRect, {}, Centred({-300.0f + 120.0f * float(slot), 0, 10, 10}));
    // Both controllers are made before the loop because the callbacks of the objects below keep
    // copies of these handles.
    const ControllerOfFile pieceRuns = AddShowController(writer, scene::Bet15ResultPiece::kStatePrefix, scene::Bet15ResultPiece::kMoveSeconds);
    const ControllerOfFile markerGlows = AddShowController(writer, scene::Bet15ResultMarker::kStatePrefix, 1.0f);
    for (int32_t number = 1; number <= kPieces; ++number)
    {
        // Takes the first area of each row in turn: numbers 1 to 3 give areas 0, 5 and 10, and
        // number 4 starts again at 0, so pieces 1 and 4 share a colour. Dividing by 200 brightens
        // it; the highest channel in use, 170, gives 0.85 and stays below 1.
        const ColorRGBA32 colour = AreaColour((number - 1) % 3 * 5);
        const std::string piece = show + "/" + Numbered("Piece", number);
        const std::string marker = show + "/" + Numbered("Marker", number);
        // The component list is spelt out to add an Animator, which RunsController needs. The
        // number is set in the first callback, as it depends on no other object, and the
        // controller in the second, when the objects can be looked up.
        writer.AddGameObject(Numbered("Piece", number), show, {"RectTransform", "CanvasRenderer", "Animator"},
                             {ColouredImage(float(colour.r) / 200.0f, float(colour.g) / 200.0f, float(colour.b) / 200.0f),
                              Behave<scene::Bet15ResultPiece>([number](scene::Bet15ResultPiece& shown, UiWriting&) { shown.number = number; },
                                                              RunsController<scene::Bet15ResultPiece>(piece, pieceRuns))},
                             Centred({-690.0f + 40.0f * float(number - 1), 0, 30, 56}));
        // Shares the piece's x and lies 40 below it, so each marker starts under the piece of the
        // same number.
        writer.AddGameObject(Numbered("Marker", number), show, {"RectTransform", "CanvasRenderer", "Animator"},
                             {ColouredImage(1, 0.9f, 0.4f),
                              Behave<scene::Bet15ResultMarker>([number](scene::Bet15ResultMarker& shown, UiWriting&) { shown.number = number; },
                                                               RunsController<scene::Bet15ResultMarker>(marker, markerGlows))},
                             Centred({-690.0f + 40.0f * float(number - 1), -40, 24, 10}));
    }
}

// The settings slide in from the right through the scene controller's toggle; on them a switch
// each for music and effects, whose shown mark is the button that turns it the other way.
void AddSettingsPanel(UiSceneWriter& writer, const std::string& root)
{
    using scene::Bet15SettingsPanel;
    // The controller's object is created last in AddTable; naming its path already works because
    // the calls are resolved afterwards.
    const std::string controller = root + "/Scene";
    const std::string panel = root + "/Settings";
    AddButton(writer, root, "SettingsButton", "Settings", {660, 300, 110, 44}, CallingButtonOf<scene::Bet15Scene>(controller, "ToggleSettings"));
    // Both points are children of the root, not of the panel, so they stay where they are while
    // the panel moves between them. Open, the panel spans 440 to 680; closed, its left edge is at
    // 780, beyond the view's half width of 720.
    writer.AddGameObject("SettingsOpenPoint", root, kRect, {}, Centred({560, -170, 10, 10}));
    writer.AddGameObject("SettingsClosedPoint", root, kRect, {}, Centred({900, -170, 10, 10}));
    // Starts exactly on the closed point, so the first toggle has the full way to slide.
    writer.AddGameObject("Settings", root, kWidget,
                         {ColouredImage(0.12f, 0.12f, 0.2f), Behave<Bet15SettingsPanel>(nullptr, [panel, root](Bet15SettingsPanel& shown, UiWriting& writing) {
                              UiWriting::StoreReference(shown, "musicOnMark", writing.GameObjectOf(panel + "/MusicOn"));
                              UiWriting::StoreReference(shown, "musicOffMark", writing.GameObjectOf(panel + "/MusicOff"));
                              UiWriting::StoreReference(shown, "effectsOnMark", writing.GameObjectOf(panel + "/EffectsOn"));
                              UiWriting::StoreReference(shown, "effectsOffMark", writing.GameObjectOf(panel + "/EffectsOff"));
                              UiWriting::StoreReference(shown, "openPoint", writing.TransformOf(root + "/SettingsOpenPoint"));
                              UiWriting::StoreReference(shown, "closedPoint", writing.TransformOf(root + "/SettingsClosedPoint"));
                          })},
                         Centred({900, -170, 240, 120}));
    AddLabel(writer, panel, "Music", "Music", 20, {-50, 25, 110, 30});
    AddLabel(writer, panel, "Effects", "Effects", 20, {-50, -25, 110, 30});
    // The two buttons of a switch share one rectangle, so only one may be shown at a time. Both
    // switches are written in their "on" state with the "off" button hidden, and the panel holds
    // references to all four to swap them.
    AddButton(writer, panel, "MusicOn", "On", {60, 25, 90, 40}, CallingButtonOf<scene::Bet15Scene>(controller, "MusicOff"));
    AddButton(writer, panel, "MusicOff", "Off", {60, 25, 90, 40}, CallingButtonOf<scene::Bet15Scene>(controller, "MusicOn"), false);
    AddButton(writer, panel, "EffectsOn", "On", {60, -25, 90, 40}, CallingButtonOf<scene::Bet15Scene>(controller, "EffectsOff"));
    AddButton(writer, panel, "EffectsOff", "Off", {60, -25, 90, 40}, CallingButtonOf<scene::Bet15Scene>(controller, "EffectsOn"), false);
}

// The info panel over the table, opened by the button beside it: its body holds the two pages
// with their buttons and the close button, so hiding the body hides them all.
void AddInfoPanel(UiSceneWriter& writer, const std::string& root)
{
    using scene::Bet15InfoPanel;
    // Made under the root and not under the panel, so it stays reachable while the body is hidden.
    // Like the panel's other buttons it has no stored call and is named by the panel's constants.
    AddButton(writer, root, Bet15InfoPanel::kOpenButtonPath, "Info", {540, 300, 110, 44});
    // The behaviour's object stays active while its body is hidden, so the panel can still answer
    // the open button.
    const std::string info = writer.AddGameObject("Info", root, kRect, {Behave<Bet15InfoPanel>()}, Centred({0, 0, 700, 440}));
    const std::string body =
        writer.AddGameObject(Bet15InfoPanel::kRootPath, info, kWidget, {ColouredImage(0.1f, 0.1f, 0.16f)}, CentredShown({0, 0, 700, 440}, false));
    AddButton(writer, body, Bet15InfoPanel::kPageButtonAPath, "Rules", {-120, 180, 140, 44});
    AddButton(writer, body, Bet15InfoPanel::kPageButtonBPath, "Payouts", {40, 180, 140, 44});
    AddButton(writer, body, Bet15InfoPanel::kCloseButtonPath, "Close", {280, 180, 100, 44});
    // The two pages cover the same rectangle and are both written as shown inside the hidden body;
    // nothing here chooses between them.
    const std::string pageA = writer.AddGameObject(Bet15InfoPanel::kPageAPath, body, kWidget, {ColouredImage(0.16f, 0.2f, 0.3f)}, Centred({0, -30, 640, 340}));
    AddLabel(writer, pageA, "Label", "Bet on the fifteen areas before the countdown ends", 22, {0, 0, 620, 40});
    const std::string pageB = writer.AddGameObject(Bet15InfoPanel::kPageBPath, body, kWidget, {ColouredImage(0.2f, 0.16f, 0.3f)}, Centred({0, -30, 640, 340}));
    AddLabel(writer, pageB, "Label", "Each area pays by its number", 22, {0, 0, 620, 40});
}

// The value panel whose child the info panel opens while the table's feature is on: a button per
// area chooses it, the send button sends the choice and the close button hides the child. It is
// the game bundle's extras prefab, which the table's spawner places once the feature is on.
void AddExtrasPrefab(UiSceneWriter& writer)
{
    using Bet15::Bet15ValuePanel;
    // An empty parent makes this the root of the prefab. Its name is the spawner's constant, and
    // AddBundle lists the prefab under that same name, so the two sides meet there.
    const std::string extras = writer.AddGameObject(scene::Bet15PrefabSpawner::kPrefabName, "", kRect, {}, Centred({0, 0, 560, 260}));
    const std::string panel = writer.AddGameObject("ValuePanel", extras, kRect, {Behave<Bet15ValuePanel>()}, Centred({0, -60, 560, 260}));
    // Only this child is hidden. The value panel above it stays active, so HideChild closes the
    // picture without switching off the behaviour that has to show it again.
    const std::string child = writer.AddGameObject(Bet15ValuePanel::kChildName, panel, kWidget, {ColouredImage(0.14f, 0.1f, 0.08f)},
                                                   CentredShown({0, 0, 560, 260}, false));
    for (int32_t area = 0; area < kAreas; ++area)
    {
        // The caption counts from 1 and the argument from 0: area 7 is the button "Value7" at (0,
        // 20), shows "8" and calls SetSelected with 7.
        const std::string name = Numbered("Value", area);
        const std::string shown = std::to_string(area + 1);
        AddButton(writer, child, name.c_str(), shown.c_str(), {-200.0f + 100.0f * float(area % 5), 80.0f - 60.0f * float(area / 5), 90, 50},
                  CallingButtonOf<Bet15ValuePanel>(panel, "SetSelected", area));
    }
    AddButton(writer, child, "Send", "Send", {-70, -100, 120, 44}, CallingButtonOf<Bet15ValuePanel>(panel, "SendSelected"));
    AddButton(writer, child, "Close", "Close", {70, -100, 120, 44}, CallingButtonOf<Bet15ValuePanel>(panel, "HideChild"));
}

// Writes the whole table under one canvas for both the scene and the prefab. Later siblings lie
// over earlier ones, so the order below decides what covers what and which button gets a tap; move
// an object only with that in mind.
void AddTable(UiSceneWriter& writer)
{
    // The root's path is handed to every part, which builds its own paths on it.
    const std::string root = HallContent::AddHallCanvas(writer, kRoot);
    // Larger than the table view's 1440 x 810, so a somewhat wider or taller screen still shows
    // background at its edges.
    writer.AddGameObject("Background", root, kWidget, {ColouredImage(0.1f, 0.12f, 0.16f)}, Centred({0, 0, 1600, 900}));
    // The round logic first: the buttons below call it.
    writer.AddGameObject("Logic", root, kRect, {Behave<Bet15::Bet15RoundLogic>()});
    writer.AddGameObject("Sounds", root, kRect, {Behave<scene::Bet15SoundBank>()});
    AddHistoryBar(writer, root);
    AddShow(writer, root);
    AddTableView(writer, root);
    AddPlayerPanel(writer, root);
    AddResultPanel(writer, root);
    AddSettingsPanel(writer, root);
    AddInfoPanel(writer, root);
    // The extras over the info panel, which opens their value panel: under the info panel's body
    // its buttons took no taps.
    writer.AddGameObject(kSpawnerName, root, kRect, {Behave<scene::Bet15PrefabSpawner>()});
    // Drawn in the immediate-mode pass with the built-in skin.
    writer.AddGameObject("Scroller", root, kRect, {Behave<scene::Bet15GuiScroller>()});
    // The presenter finds its clock and round picture beside it.
    writer.AddGameObject("Presenter", root, kRect, {Behave<Bet15::Bet15TablePresenter>()});
    // The clock and the round picture carry the presenter's own constants as names and must remain
    // its siblings, because it finds them by name and not through stored references.
    AddLabel(writer, root, Bet15::Bet15TablePresenter::kClockTextName, "", 34, {-560, 300, 140, 44}, ScriptColor(1, 0.85f, 0.3f));
    writer.AddGameObject(Bet15::Bet15TablePresenter::kRoundImageName, root, kWidget, {ColouredImage(0.9f, 0.7f, 0.2f)},
                         CentredShown({-560, 250, 120, 30}, false));
    // The way back to the lobby (the "Leave" beside "Apply" gives up the banker seat): in the free
    // time the hall asks, during a round the busy notice shows, which its own button hides.
    const std::string controller = root + "/Scene";
    // The button does not leave by itself: whether to ask or to show the notice is decided in
    // OnBackPressed.
    AddButton(writer, root, kBackButtonName, "Back", {420, 300, 110, 44}, CallingButtonOf<scene::Bet15Scene>(controller, "OnBackPressed"));
    // The busy notice beside the scene controller, and the controller last: its wake starts the table.
    const std::string notice = writer.AddGameObject(scene::Bet15Scene::kBusyNoticePath, root, kWidget, {ColouredImage(0.2f, 0.1f, 0.1f)},
                                                    CentredShown({0, 0, 420, 130}, false));
    AddLabel(writer, notice, "Label", "A round is on", 26, {0, 25, 400, 60});
    AddButton(writer, notice, kBusyNoticeButtonName, "OK", {0, -35, 110, 44}, CallingButtonOf<scene::Bet15Scene>(controller, "HideBusyNotice"));
    writer.AddGameObject("Scene", root, kRect, {Behave<scene::Bet15Scene>()});
}
} // namespace

// Gives the names as one list that is built on the first call and then kept, so the returned
// reference stays valid for the rest of the run.
const std::vector<std::string>& ClipNames()
{
    static const std::vector<std::string> clips = [] {
        using Bank = scene::Bet15SoundBank;
        // A clip's place in this list also picks its tone in AddBundle, so inserting a name in the
        // middle changes the tone of every clip after it. Add new ones at the end to keep the
        // others as they are.
        std::vector<std::string> names = {Bank::kFreeMusic,  Bank::kResultMusic,   Bank::kCountdownOne, Bank::kStripEnd,
                                          Bank::kRoundStart, Bank::kCountdownZero, Bank::kBetAccepted,  Bank::kResultLoop,
                                          Bank::kPieces};
        // The area clips are numbered from 0, following the fixed names.
        for (int32_t area = 0; area < Bank::kAreaClipCount; ++area)
            names.push_back(Bank::kAreaPrefix + std::to_string(area));
        return names;
    }();
    return clips;
}

// Fills the game's bundle and returns "" on success. The font is checked before the writer is
// made, so on failure its error comes back and the bundle has not been touched.
std::string AddBundle(BundleDescription& bundle)
{
    if (const std::string& error = PlaceholderFont::Shared().FontError(); !error.empty())
        return error;
    UiSceneWriter writer(bundle);
    // Only the classes the extras prefab uses; the table itself brings its own list through
    // AddTableAssets.
    writer.AddScripts({&ui::Image::Class(), &ui::Text::Class(), &ui::Button::Class(), &Bet15::Bet15ValuePanel::Class()});
    // The order ties each name to its picture below: entry 0 is the banker with "B", entry 1 the
    // player with "P". The same list is then passed on to ListInBundle.
    const std::vector<std::string> sprites = {scene::Bet15PlayerPanel::kBankerSprite, scene::Bet15PlayerPanel::kPlayerSprite};
    writer.AddSprite(sprites[0], ButtonArt("B", ColorRGBA32(200, 150, 40, 255)));
    writer.AddSprite(sprites[1], ButtonArt("P", ColorRGBA32(60, 120, 200, 255)));
    const std::vector<std::string>& clips = ClipNames();
    // The index gives each clip a tone of its own, and names ending in "_music" get 1.5 as the
    // second value instead of 0.3. A new music clip needs that ending to be treated as one.
    for (size_t i = 0; i < clips.size(); ++i)
        writer.AddAudioClip(clips[i], ClipTone(int32_t(i), clips[i].ends_with("_music") ? 1.5f : 0.3f));
    writer.AddFont();
    AddExtrasPrefab(writer);
    // Lists the prefab, the sprites and the clips by name; the scripts and the font are in the
    // file as well but are not listed.
    writer.ListInBundle({scene::Bet15PrefabSpawner::kPrefabName}, sprites, clips);
    return "";
}

// The scripts, the chips' pictures and the font the table needs in its file.
void AddTableAssets(UiSceneWriter& writer)
{
    // Has to cover the class of every behaviour AddTable puts on an object, so a new behaviour in
    // the table needs an entry here. Bet15ValuePanel is absent because it belongs to the extras
    // prefab, whose bundle lists it itself.
    writer.AddScripts({&ui::CanvasScaler::Class(), &ui::GraphicRaycaster::Class(), &ui::Image::Class(), &ui::Text::Class(),
                       &ui::Button::Class(), &Bet15::Bet15RoundLogic::Class(), &Bet15::Bet15TablePresenter::Class(),
                       &scene::Bet15SoundBank::Class(), &scene::Bet15HistoryBar::Class(), &scene::Bet15ScrollStrip::Class(),
                       &scene::Bet15ResultPiece::Class(), &scene::Bet15ResultPieceSet::Class(), &scene::Bet15ResultMarker::Class(),
                       &scene::Bet15ResultMarkerSet::Class(), &scene::Bet15TableView::Class(), &scene::Bet15PlayerPanel::Class(),
                       &scene::Bet15ResultPanel::Class(), &scene::Bet15SettingsPanel::Class(), &scene::Bet15InfoPanel::Class(),
                       &scene::Bet15PrefabSpawner::Class(), &scene::Bet15GuiScroller::Class(), &scene::Bet15Scene::Class(),
                       &scene::Bet15RepeatButton::Class(), &ui::EventTrigger::Class()});
    // The picture shows the chip's value while the sprite's name uses its index, so changing a
    // value alters the drawing but none of the references to it.
    for (int32_t chip = 0; chip < int32_t(Bet15::Bet15State::kChipCount); ++chip)
        writer.AddSprite(ChipSprite(chip), ChipArt(Bet15::Bet15State::kChipValues[size_t(chip)]));
    writer.AddFont();
}

// Writes the table as a scene of its own. The assets go in first, then the camera, then the canvas
// with everything on it.
void AddScene(PlayerDataDescription& description, PlayerDataScene& scene)
{
    UiSceneWriter writer(description, scene, kFirstSceneIdentifier);
    AddTableAssets(writer);
    writer.AddGameObject("Main Camera", "", {"Transform", "Camera"}, {}, [](Kolvi::GameObject& object) {
        object.SetTag(kMainCameraTag);
        object.QueryTransform()->SetLocalPosition(Vector3f(0, 0, -10));
        // Dereferenced without a check, which holds because "Camera" is in the component list just
        // above.
        Camera& camera = *object.QueryComponent<Camera>();
        camera.SetClearFlags(kSolidColorClear);
        camera.SetBackgroundColor(ColorRGBAf(0.06f, 0.07f, 0.1f, 1.0f));
    });
    AddTable(writer);
}

// Writes the same table as a prefab. No camera is written with it, so the place it is put into has
// to provide one.
void AddTablePrefab(BundleDescription& bundle)
{
    UiSceneWriter writer(bundle);
    AddTableAssets(writer);
    AddTable(writer);
    writer.ListInBundle({kRoot});
}
} // namespace Bet15Writing

// These four are the way in from outside: they give the short names of the inner namespace their
// full ones and add no behaviour. Only AddBet15Bundle reports an error, and its result should be
// checked.
const std::vector<std::string>& Bet15ClipNames() { return Bet15Writing::ClipNames(); }
std::string AddBet15Bundle(BundleDescription& bundle) { return Bet15Writing::AddBundle(bundle); }
void AddBet15Scene(PlayerDataDescription& description, PlayerDataScene& scene) { Bet15Writing::AddScene(description, scene); }
void AddBet15TablePrefab(BundleDescription& bundle) { Bet15Writing::AddTablePrefab(bundle); }
} // namespace GamesContent
