// Widget prefabs and sprites in a bundle written by the content writer, read back through the
// engine's bundle loading: the prefab's behaviours come back bound to its own loaded objects (a
// text, images over the bundle's sprite, a button's target graphic, an array of seats), and the
// sprite loads by its name; an audio clip comes back with its written facts and samples and plays
// from a source; the hall's "hall/shared" holds what the lobby loads from it.
#include <gtest/gtest.h>
// Ahead of the decoder, whose single-letter macros would break the wire record templates.
#include "Game/Games/Bet15/GameController.h"
#include <stb_vorbis.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "Content/BundleWriter.h"
#include "Content/Demo/DemoScriptScene.h"
#include "Content/Demo/UiSceneWriter.h"
#include "Content/Games/BaccaratTable.h"
#include "Content/Games/BankerTableContent.h"
#include "Content/Games/Bet15TableContent.h"
#include "Content/Games/FishingTable.h"
#include "Content/Games/FishingThirdTable.h"
#include "Content/Games/GemTableContent.h"
#include "Content/Games/LandlordTable.h"
#include "Content/Games/PlaceholderArt.h"
#include "Content/Games/RouletteTableContent.h"
#include "Content/Games/TableContents.h"
#include "Content/Games/WheelTableContent.h"
#include "Content/Hall/AccountPrefabs.h"
#include "Content/Hall/DemoGames.h"
#include "Content/Hall/HallBundle.h"
#include "Content/Hall/HallFrameArt.h"
#include "Content/Hall/HallSounds.h"
#include "Content/Hall/LobbyPopupPrefabs.h"
#include "Content/Hall/RoomPrefabs.h"
#include "Game/Core/Bundles/BundleNames.h"
#include "Game/Core/Bundles/BundleScrambler.h"
#include "Game/Core/Bundles/VersionManager.h"
#include "Game/Hall/UI/Lobby/RoomEntryView.h"
#include "Game/Hall/UI/HallUiNames.h"
#include "Game/Hall/UI/Lobby/CoinReward.h"
#include "Game/Core/Data/Portraits.h"
#include "Game/Games/AnimalWheel/BetButtonView.h"
#include "Game/Games/AnimalWheel/BetListPanel.h"
#include "Game/Games/Baccarat/BaccaratBankerQueuePanel.h"
#include "Game/Games/Baccarat/BaccaratCard.h"
#include "Game/Games/Baccarat/BaccaratChipTable.h"
#include "Game/Games/Baccarat/BaccaratCountdownPanel.h"
#include "Game/Games/Baccarat/BaccaratHud.h"
#include "Game/Games/Baccarat/BaccaratTableView.h"
#include "Game/Games/BankerAreas/BetViews.h"
#include "Game/Games/BankerAreas/CardTable.h"
#include "Game/Games/BankerAreas/HandRanks.h"
#include "Game/Games/BankerAreas/SmallViews.h"
#include "Game/Games/BankerAreas/TableEventHandlers.h"
#include "Game/Games/BankerAreas/TableLoader.h"
#include "Game/Games/BankerAreas/TablePanels.h"
#include "Game/Core/Common/BlinkEffect.h"
#include "Game/Core/Common/AnimationPath.h"
#include "Game/Core/Common/FrameAnimation.h"
#include "Game/Core/Common/PathAnimator.h"
#include "Game/Core/Common/SharedComponents.h"
#include "Game/Games/Fishing/CatchEffects.h"
#include "Game/Games/Fishing/Fish.h"
#include "Game/Games/Fishing/FishBackground.h"
#include "Game/Games/Fishing/FishBullet.h"
#include "Game/Games/Fishing/FishCannon.h"
#include "Game/Games/Fishing/SettlementPanel.h"
#include "Game/Games/Fishing/FishTideFormation.h"
#include "Game/Games/Fishing/ParadeTide.h"
#include "Game/Games/Fishing/PrefabFactory.h"
#include "Game/Games/Fishing/RingGroupTide.h"
#include "Game/Games/Fishing/SchoolTide.h"
#include "Game/Games/Fishing/TableManagementPanel.h"
#include "Game/Games/Fishing/TrackTide.h"
#include "Game/Games/FishingThird/Bullet.h"
#include "Game/Games/FishingThird/Fish.h"
#include "Game/Games/FishingThird/FishCatchFeedback.h"
#include "Game/Games/FishingThird/FishCatchSummary.h"
#include "Game/Games/FishingThird/FishRoomPanel.h"
#include "Game/Games/FishingThird/FishCatchViews.h"
#include "Game/Games/FishingThird/FishTableViews.h"
#include "Game/Games/FishingThird/TideFormations.h"
#include "Game/Games/GemBoard/GemAssets.h"
#include "Game/Games/GemBoard/GemBetPanel.h"
#include "Game/Games/GemBoard/GemBonus.h"
#include "Game/Games/GemBoard/GemEffects.h"
#include "Game/Games/GemBoard/GemGrid.h"
#include "Game/Games/GemBoard/GemPiece.h"
#include "Game/Games/GemBoard/GemTableView.h"
#include "Game/Games/Landlord/CardAreaPanel.h"
#include "Game/Games/Landlord/ChatControls.h"
#include "Game/Games/Landlord/ChatPanel.h"
#include "Game/Games/Landlord/SeatInfoPanel.h"
#include "Game/Games/Landlord/HandEffectPanel.h"
#include "Game/Games/Landlord/ReadyChoicePanel.h"
#include "Game/Games/Landlord/RoomInfoBar.h"
#include "Game/Games/Landlord/RoomSummaryPanel.h"
#include "Game/Games/Landlord/SeatFiguresPanel.h"
#include "Game/Games/Landlord/SettingsPanel.h"
#include "Game/Games/Landlord/TableCommands.h"
#include "Game/Games/Roulette/TablePanels.h"
#include "Game/Games/Roulette/TableUi.h"
#include "Game/Games/AnimalWheel/BetPanelView.h"
#include "Game/Games/AnimalWheel/ExchangePanel.h"
#include "Game/Games/AnimalWheel/HistoryBoardView.h"
#include "Game/Games/AnimalWheel/ResultControlPanelView.h"
#include "Game/Games/AnimalWheel/ResultList.h"
#include "Game/Games/AnimalWheel/ResultBadge.h"
#include "Game/Games/AnimalWheel/RoundResultPanel.h"
#include "Game/Games/AnimalWheel/SpotlightViews.h"
#include "Game/Games/AnimalWheel/SpriteFlipbookView.h"
#include "Game/Games/AnimalWheel/StaggeredRevealView.h"
#include "Game/Games/AnimalWheel/ToggleTweens.h"
#include "Game/Games/AnimalWheel/WheelResourcesView.h"
#include "Game/Games/AnimalWheel/WheelSettingsPanel.h"
#include "Game/Hall/Services/TweenComponents.h"
#include "Game/Games/AnimalWheel/WinFireworksView.h"
#include "Game/Games/Bet15/AreaDesignatePanel.h"
#include "Game/Games/Bet15/Bet15GuiScroller.h"
#include "Game/Games/Bet15/Bet15InfoPanel.h"
#include "Game/Games/Bet15/Bet15PrefabSpawner.h"
#include "Game/Games/Bet15/Bet15Records.h"
#include "Game/Games/Bet15/Bet15RepeatButton.h"
#include "Game/Games/Bet15/Bet15ResultPieces.h"
#include "Game/Games/Bet15/Bet15SettingsPanelView.h"
#include "Game/Games/Bet15/Bet15State.h"
#include "Game/Games/Bet15/Bet15TableViewScene.h"
#include "Game/Hall/UI/Lobby/NoticeBoardNames.h"
#include "Game/Hall/UI/Lobby/RankPanel.h"
#include "Game/Hall/UI/Lobby/TableItem.h"
#include "Game/Platform/TestSupport/LogRecorder.h"
#include "Host/SoundKit/SoundEncoder.h"
#include "Host/SoundKit/SoundSystem.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Audio/AudioManagerTestSupport.h"
#include "Runtime/Audio/sound/SoundHandleAPI.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Core/GameManagers/TagManager.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Animation/Controller/AnimatorController.h"
#include "Runtime/Animator/Animator.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Hashing/CRC32.h"
#include "Runtime/Files/FileOperations.h"
#include "Runtime/Meshes/Sprite.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Player/Initialization/EngineClasses.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/Behaviours/UserBehaviour.h"
#include "Runtime/Serialize/Bundles/AssetBundleAssetLoads.h"
#include "Runtime/Serialize/Bundles/BundleTestSupport.h"
#include "Runtime/Serialize/Files/PathNameRegistry.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Serialize/Resources/BuiltinResources.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Runtime/Canvas/Canvas.h"
#include "UI/Controls/Button.h"
#include "UI/Controls/Dropdown.h"
#include "UI/Controls/InputField.h"
#include "UI/Controls/ScrollRect.h"
#include "UI/Controls/Slider.h"
#include "UI/Controls/Toggle.h"
#include "UI/Events/EventTrigger.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/RawImage.h"
#include "UI/Graphics/Text.h"
#include "UI/Layout/HorizontalOrVerticalLayoutGroup.h"
#include "UI/Layout/LayoutElement.h"

namespace HallContent
{
namespace
{
namespace ui = KolviEngine::UI;
using namespace UiContent;
using GameHall::UI::TableItem;
using GameHall::UI::TableSeat;

// The table writer and the test that reads it back share this count, so the two agree on the
// shape: the root has 1 + 3 = 4 children, the number text at index 0 and the seats at 1 to 3.
constexpr int kSeats = 3;

// The player's classes and the hall's script assemblies over a file system, with the persistent
// manager and the loading queue the bundle loads run on.
class BundleWidgetTest : public FileSystemTest
{
protected:
    // The order counts. The base class prepares the file system that PathOf points into, the
    // library folder is then moved there, and the classes, the script writing scope and the hall's
    // assemblies are in place before the persistent manager and the first bundle load that work
    // with them.
    void SetUp() override
    {
        FileSystemTest::SetUp();
        // The library folder is a process-wide setting. It is remembered before being redirected
        // so that TearDown can put it back; without that, the next test in the same process would
        // start with a folder belonging to a finished one.
        m_PreviousLibrary = GetLibraryFolderPath();
        SetLibraryFolderPath(PathOf("Library"));
        m_Environment = std::make_unique<ObjectModelEnvironment>(&RegisterPlayerClasses);
        m_Scripts = std::make_unique<ScopedScriptContentWriting>();
        // A stored behaviour refers to its script class, and loading it looks that class up in the
        // assemblies. With the hall's assemblies not loaded, a prefab would come back without
        // usable script instances and BehaviourOn would find nothing on it.
        GetAssemblyManager().LoadAssemblies(HallAssemblies());
        CreatePersistentManager();
        // Blocks until the current cache's index is ready, so that no test body runs alongside
        // that work.
        GetCachingManager().GetCurrentCache().WaitForIndex();
        // The loading queue's waits are turned into thread yields. The requested number of seconds
        // is ignored, so a synchronous load gives up its turn to other threads and does not sleep
        // through real time.
        GetPreloadManager().SetSleepFunction([](double) { std::this_thread::yield(); });
    }
    // Takes down in the opposite order to SetUp: the load operation and the bundles first, while
    // the managers still exist, then the two managers, then the objects that are left, and the
    // script scope and the environment after them. The base class comes last because the other
    // steps may still need its file system.
    void TearDown() override
    {
        // The pointer is null when the test loaded no bundle, or when it released the operation
        // itself and cleared the member. A test that releases without clearing would have the
        // operation released a second time here.
        if (m_Operation)
            m_Operation->Release();
        UnloadAllAssetBundles();
        DestroyPreloadManager();
        CleanupPersistentManager();
        DestroyAllLiveObjects();
        // The script writing scope was opened after the environment came up, so it is closed
        // before the environment goes.
        m_Scripts.reset();
        m_Environment.reset();
        SetLibraryFolderPath(m_PreviousLibrary);
        FileSystemTest::TearDown();
    }

    // The bundle at the path, descrambled with that key unless it is empty.
    AssetBundle* Load(const std::string& path, std::u16string_view scrambleKey = {})
    {
        // The file is read into memory as a whole, so descrambling changes this copy and the
        // bundle on disk stays as it was written.
        Bytes bytes = ReadDiskFile(path);
        // The bundles of WriteAndLoad are plain, and are loaded without a key. Those that
        // WriteHallContent puts into the content folder are scrambled, and the tests that read
        // them pass the scrambler's default key.
        if (!scrambleKey.empty())
            GameCore::BundleScrambler::Descramble(bytes, scrambleKey);
        // The operation is not released here but held in the member, because the bundle it
        // produced is in use for the rest of the test; TearDown gives it back.
        m_Operation = RunAssetBundleLoadFromMemory(bytes);
        // The finished operation gives the bundle's instance ID, not a pointer, so the object is
        // looked up in the table of live objects. The cast leaves null when nothing was loaded
        // under that ID or when it is no bundle, and the callers assert on that.
        return dynamic_cast<AssetBundle*>(
            InstanceIDToObject(m_Operation->GetAssetBundleInstanceID(), kInstanceIDLookupLocked));
    }

    // The landlord game's prefab of the path from the hall's content as written; null, with a
    // failure, when the content, the bundle or the prefab is missing.
    Kolvi::GameObject* LandlordPrefab(const char* prefabPath)
    {
        // WriteHallContent answers with an error text that is empty on success. A call writes the
        // complete hall content into the test's folder, which makes this the slow step of the
        // landlord tests, so they take their further assets from the bundle kept below and do not
        // ask for a second prefab this way.
        if (const std::string error = WriteHallContent(PathOf("HallContent")); !error.empty())
        {
            ADD_FAILURE() << error;
            return nullptr;
        }
        // Index 0 selects the game's further bundle, the one that carries a written table's art.
        // The demo games test expects the version file to list a written table's bundle under the
        // name this same call gives.
        const std::string path =
            PathOf("HallContent/content/ios/") + GameCore::BundlePaths::GetBundleName(GamesContent::kLandlordGameId, 0);
        // Kept in a member besides being used here, so that a test can go on loading sprites,
        // clips and other prefabs from the same bundle once it has its first prefab.
        m_LandlordBundle = Load(path, GameCore::BundleScrambler::kDefaultKey);
        if (!m_LandlordBundle)
        {
            ADD_FAILURE() << "no landlord bundle at " << path;
            return nullptr;
        }
        // The game's code names its prefabs by path, while the bundle is asked for an asset name,
        // so the path goes through AssetNameOf first. The cast yields null both for a missing
        // asset and for one of another class, and either is reported as a failure with the path.
        auto* prefab = dynamic_cast<Kolvi::GameObject*>(
            LoadAssetSync(*m_LandlordBundle, GameCore::AssetNameOf(prefabPath), Kolvi::GameObject::kClassID));
        if (!prefab)
            ADD_FAILURE() << "no prefab " << prefabPath;
        return prefab;
    }

    // The description's bundle written under the file name and loaded; null, with the writer's
    // error as a failure, when either step fails.
    AssetBundle* WriteAndLoad(const BundleDescription& description, const std::string& fileName)
    {
        // The file name decides only where the bundle lies in the test's folder. The names inside
        // it, such as its container paths and its sound archive, come from the description's
        // bundleName.
        const std::string path = PathOf(fileName);
        if (const std::string error = WriteBundle(description, path); !error.empty())
        {
            ADD_FAILURE() << error;
            return nullptr;
        }
        return Load(path);
    }

    std::string m_PreviousLibrary;
    std::unique_ptr<ObjectModelEnvironment> m_Environment;
    std::unique_ptr<ScopedScriptContentWriting> m_Scripts;
    // Null until Load has run. TearDown releases whatever is held here, so a test that releases an
    // operation early has to set this back to null.
    AssetBundleLoadFromMemoryAsyncOperation* m_Operation = nullptr;
    // The bundle of the last `LandlordPrefab`.
    AssetBundle* m_LandlordBundle = nullptr;
};

// The script instance of the first behaviour of that class on the game object.
template <class Behaviour>
Behaviour* BehaviourOn(Kolvi::GameObject& object)
{
    // The search has two levels. A native component is first recognised as a UserBehaviour, and
    // then the class of the script instance behind it is compared with the wanted one, which is
    // what makes the static cast valid. Subclasses match too, and a behaviour without an instance
    // is passed over, so the result is the first match in component order or null.
    for (int32_t i = 0; i < object.GetComponentCount(); ++i)
        if (auto* behaviour = dynamic_cast<UserBehaviour*>(&object.GetComponentAtIndex(i)))
            if (auto* instance = static_cast<sr::Object*>(behaviour->GetInstance());
                instance && sr::IsSubclassOf(instance->GetClass(), &Behaviour::Class()))
                return static_cast<Behaviour*>(instance);
    return nullptr;
}

// The tests compare references by instance ID. A script side reference and a native object such as
// a Sprite have no pointer type in common, but both can tell their ID, and equal IDs mean the same
// loaded object and not merely a copy that looks like it.
int32_t InstanceIDOf(sr::Object* instance)
{
    return scripting::ScriptingObjectToInstanceID(instance);
}

// A typed reference, such as one to a text or a seat, converts to the plain object reference at
// the call, so one overload serves the fields of different widget classes.
int32_t InstanceIDOf(const sr::Ref<sr::Object>& reference)
{
    return InstanceIDOf(reference.Get());
}

// Children keep the order in which the writer added them. In the test table index 0 is the number
// text and index 1 + i is seat i. The index is not checked here, so it has to be below the child
// count.
Kolvi::GameObject& ChildOf(Kolvi::GameObject& parent, int32_t index)
{
    return parent.QueryTransform()->GetChild(index).GetGameObject();
}

// A table of a number text, a picture over the bundle's sprite and seats, each a button over its
// image; the table lists the seats in order.
void WriteTablePrefab(BundleDescription& description)
{
    // The writer learns the script classes, the sprite and the font before the objects that make
    // use of them. The class list covers the behaviours placed below, including the image and the
    // text that SpriteImage and TextOf stand for.
    UiSceneWriter writer(description);
    writer.AddScripts({&ui::Image::Class(), &ui::Text::Class(), &ui::Button::Class(), &TableItem::Class(),
                       &TableSeat::Class()});
    // A texture of 2 by 2 pixels needs 2 * 2 = 4 colours, which is the length of the vector. The
    // picture's look does not matter to the test, only that the image and the sprite loaded by
    // name turn out to be one object.
    writer.AddSprite("TablePicture", DrawnTexture{2, 2, std::vector<ColorRGBA32>(4, ColorRGBA32(200, 40, 40, 255))});
    writer.AddFont();
    // The returned string is handed to the children as their parent. Behaviours are later found by
    // paths that start at this root, such as Table/Number for the text and Table itself for the
    // image on the root.
    const std::string root =
        writer.AddGameObject("Table", "", kWidget,
                             {SpriteImage("TablePicture"),
                              Behave<TableItem>(nullptr, [](TableItem& item, UiWriting& writing) {
                                  // Behave takes two functions: the first stores plain values, the
                                  // second runs in the writer's link step and stores references.
                                  // Table/Number and the seats are added further down in this
                                  // function, so they can be named here only because linking
                                  // happens after the objects have been laid out.
                                  UiWriting::StoreReference(item, "tableNumberText", writing.BehaviourOf<ui::Text>("Table/Number"));
                                  UiWriting::StoreReference(item, "tablePicture", writing.BehaviourOf<ui::Image>("Table"));
                                  const sr::Ref<TableItem::Seats> seats = TableItem::Seats::New(kSeats);
                                  for (int i = 0; i < kSeats; ++i)
                                  {
                                      // The lookup returns a plain object reference, so it is cast
                                      // before it goes into the typed array. Seat i is found as
                                      // Table/Seat0, Table/Seat1 and Table/Seat2 and stored at the
                                      // same index, which gives the array its chair order.
                                      const sr::Ref<sr::Object> seat =
                                          writing.BehaviourOf<TableSeat>("Table/Seat" + std::to_string(i));
                                      (*seats)[uintptr_t(i)] = sr::Ref<TableSeat>(static_cast<TableSeat*>(seat.Get()));
                                  }
                                  UiWriting::StoreReference(item, "seats", seats);
                              })});
    // Added ahead of the seats, which makes it child 0 of the table; the reading test counts on
    // that place.
    writer.AddGameObject("Number", root, kWidget, {TextOf("3", 24)});
    for (int i = 0; i < kSeats; ++i)
    {
        const std::string seat = "Table/Seat" + std::to_string(i);
        writer.AddGameObject("Seat" + std::to_string(i), root, kWidget,
                             {SpriteImage("TablePicture"),
                              Behave<ui::Button>(nullptr,
                                                 [seat](ui::Button& button, UiWriting& writing) {
                                                     // The path is captured by value. The link step runs
                                                     // after this loop has moved on, when the local
                                                     // string is gone, so a captured reference would
                                                     // dangle.
                                                     UiWriting::StoreReference(button, "m_TargetGraphic",
                                                                               writing.BehaviourOf<ui::Image>(seat));
                                                 }),
                              Behave<TableSeat>([i](TableSeat& seat, UiWriting&) {
                                  // A plain value, so it is stored by the first of the two
                                  // functions and needs no link step. The index equals both the
                                  // number in the seat's name and its place in the table's array.
                                  UiWriting::StoreValue(seat, "seatIndex", int32_t(i));
                              })});
    }
    // Two assets receive names in the bundle's container. The seats, the number text and the font
    // are written too, as parts of what the table needs, but they cannot be asked for by name.
    writer.ListInBundle({"Table"}, {"TablePicture"});
}

// The hierarchy is walked to find each behaviour on its own object, and the ID found that way is
// compared with the one stored in the referring field. A reference that came back empty, or that
// points to some other object, therefore fails the comparison.
TEST_F(BundleWidgetTest, AWidgetPrefabLoadedFromItsBundleHasItsBehavioursBoundToItsOwnObjects)
{
    BundleDescription description;
    description.bundleName = "games/7/table";
    WriteTablePrefab(description);
    AssetBundle* bundle = WriteAndLoad(description, "table.bundle");
    ASSERT_NE(bundle, nullptr);

    auto* table = dynamic_cast<Kolvi::GameObject*>(LoadAssetSync(*bundle, "Table", Kolvi::GameObject::kClassID));
    ASSERT_NE(table, nullptr);
    TableItem* item = BehaviourOn<TableItem>(*table);
    ASSERT_NE(item, nullptr) << "the behaviour's script is found in the hall's assemblies";
    // An assertion and not an expectation, because the lookups below index the children without a
    // check of their own: 1 number text + 3 seats = 4.
    ASSERT_EQ(table->QueryTransform()->GetChildCount(), 1 + kSeats);

    ui::Text* number = BehaviourOn<ui::Text>(ChildOf(*table, 0));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->get_text()->ToUtf8(), "3");
    EXPECT_EQ(InstanceIDOf(item->tableNumberText), InstanceIDOf(number));
    ui::Image* picture = BehaviourOn<ui::Image>(*table);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(InstanceIDOf(item->tablePicture), InstanceIDOf(picture));

    // The sprite is loaded by name only after the prefab has already brought it in as a
    // dependency. Equal IDs show that both ways lead to one object and that the load by name made
    // no second copy.
    auto* sprite = dynamic_cast<Sprite*>(LoadAssetSync(*bundle, "TablePicture", Sprite::kClassID));
    ASSERT_NE(sprite, nullptr) << "the sprite loads by its name";
    EXPECT_EQ(InstanceIDOf(picture->get_sprite()), sprite->GetInstanceID()) << "the image shows the bundle's sprite";

    ASSERT_EQ(item->SeatCount(), kSeats);
    for (int32_t i = 0; i < kSeats; ++i)
    {
        SCOPED_TRACE(i);
        // Child 0 is the number text, so the seats are shifted by one: seat 2 is child 3.
        Kolvi::GameObject& seatObject = ChildOf(*table, 1 + i);
        TableSeat* seat = BehaviourOn<TableSeat>(seatObject);
        ASSERT_NE(seat, nullptr);
        EXPECT_EQ(seat->seatIndex, i);
        EXPECT_EQ(InstanceIDOf(item->SeatAt(i)), InstanceIDOf(seat)) << "the array keeps the chair order";
        ui::Button* button = BehaviourOn<ui::Button>(seatObject);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(InstanceIDOf(button->get_targetGraphic()), InstanceIDOf(BehaviourOn<ui::Image>(seatObject)))
            << "a reference to another component of the same object";
    }
}

// A button whose click event carries a stored call: the text's setter with a fixed text, named in
// the writer's link step as the tables' buttons name their round logic.
void WriteClickerPrefab(BundleDescription& description)
{
    UiSceneWriter writer(description);
    writer.AddScripts({&ui::Text::Class(), &ui::Button::Class()});
    writer.AddFont();
    const std::string root = writer.AddGameObject(
        "Clicker", "", kWidget, {Behave<ui::Button>(nullptr, [](ui::Button& button, UiWriting& writing) {
            // A stored call has four parts: the object to call, the method's name, a mode that
            // says which kind of argument goes with it, and the arguments. With the String mode
            // the string argument is the one passed, so invoking the event amounts to calling
            // set_text with "pressed" on the label.
            const sr::Ref<KolviEngine::PersistentListener> call = sr::New<KolviEngine::PersistentListener>();
            // The label is added after the button, but this function runs in the link step, when
            // Clicker/Label can be found. The lookup yields a script object, and the call wants an
            // engine object, hence the cast between the two.
            call->instance = sr::Ref<KolviEngine::Object>(static_cast<KolviEngine::Object*>(writing.BehaviourOf<ui::Text>("Clicker/Label").Get()));
            call->methodName = sr::String::FromUtf8("set_text");
            call->mode = int32_t(KolviEngine::PersistentListenerMode::String);
            call->arguments = sr::New<KolviEngine::ListenerArguments>();
            call->arguments->stringArgument = sr::String::FromUtf8("pressed");
            button.get_onClick()->AddPersistentListener(call);
        })});
    // The starting text differs from the call's argument, so the test can tell a call that arrived
    // from one that did not.
    writer.AddGameObject("Label", root, kWidget, {TextOf("idle", 24)});
    writer.ListInBundle({"Clicker"}, {});
}

TEST_F(BundleWidgetTest, AButtonsStoredClickCallIsWrittenWithItsEventAndCallsItsMethodOnceLoaded)
{
    BundleDescription description;
    description.bundleName = "games/7/clicker";
    WriteClickerPrefab(description);
    AssetBundle* bundle = WriteAndLoad(description, "clicker.bundle");
    ASSERT_NE(bundle, nullptr);
    auto* clicker = dynamic_cast<Kolvi::GameObject*>(LoadAssetSync(*bundle, "Clicker", Kolvi::GameObject::kClassID));
    ASSERT_NE(clicker, nullptr);
    ui::Button* button = BehaviourOn<ui::Button>(*clicker);
    ui::Text* label = BehaviourOn<ui::Text>(ChildOf(*clicker, 0));
    ASSERT_NE(button, nullptr);
    ASSERT_NE(label, nullptr);
    // Read before the click, which shows that neither writing nor loading the prefab has already
    // run the stored call.
    EXPECT_EQ(label->get_text()->ToUtf8(), "idle");
    // The event is invoked directly, so the test needs no pointer, canvas or event system. What it
    // covers is the stored call's way from the event to its target.
    button->get_onClick()->Invoke();
    EXPECT_EQ(label->get_text()->ToUtf8(), "pressed") << "the stored call came back with the button and reached the label";
}

TEST_F(BundleWidgetTest, TheHallsTagManagerNamesTheEightBaccaratBetAreas)
{
    PlayerDataDescription description;
    HallContent::AddHallBundleSettings(description);
    TagManager* tags = CreateObject<TagManager>(kMemBaseObject);
    tags->Reset();
    // The hall's settings are held in the description as functions that configure a manager.
    // Running the tag manager's function on an instance made here checks the tags without writing
    // a data folder. Reset comes first so that the settings are applied over the defaults.
    description.GlobalManager("TagManager").configure(*tags);
    const std::vector<std::string> areas = {"BetArea0", "BetArea1", "BetArea2", "BetArea3",
                                            "BetArea4", "BetArea5", "BetArea6", "BetArea7"};
    EXPECT_EQ(tags->GetUserTagNames(), areas);
    // User tags are numbered from kFirstUserTag in the order of their names, so BetArea0 gets the
    // first number and BetArea7 the first plus 7. The baccarat table's prefab is tagged with
    // numbers counted the same way, so a tag inserted ahead of these would shift its areas.
    for (size_t area = 0; area < areas.size(); ++area)
        EXPECT_EQ(tags->StringToTag(areas[area]), int32_t(TagManager::kFirstUserTag + area)) << areas[area];
    // One past the last area. An unknown name gives -1, which also shows that there is no ninth
    // area.
    EXPECT_EQ(tags->StringToTag("BetArea8"), -1);
    // The manager was created by this test alone, so the test destroys it as well.
    Object::DestroySingle(tags);
}

// The levels the baccarat table selects by name, the hall's current, both drawn as the engine's
// richest built-in level.
TEST_F(BundleWidgetTest, TheHallsQualityLevelsAreTheHallsCurrentAndTheBaccaratTables)
{
    PlayerDataDescription description;
    HallContent::AddHallBundleSettings(description);
    QualitySettings* quality = CreateObject<QualitySettings>(kMemBaseObject);
    quality->Reset();
    description.GlobalManager("QualitySettings").configure(*quality);
    // The order matters as much as the names, because the current level is an index into this
    // list: 0 is the hall's level, and the table's follows at 1.
    EXPECT_EQ(quality->GetNames(), (std::vector<std::string>{Baccarat::BaccaratHud::kHallQuality, Baccarat::BaccaratHud::kTableQuality}));
    EXPECT_EQ(quality->GetCurrentIndex(), 0);
    const QualitySetting richest = QualitySettings::GetDefaultLevels()[QualitySettings::kFantasticLevel];
    // Both levels are held against the same built-in level in four settings that affect the
    // picture. Since they agree in these, changing between the two levels by name does not alter
    // any of the four.
    for (const QualitySetting& level : quality->GetLevels())
    {
        EXPECT_EQ(level.antiAliasing, richest.antiAliasing) << level.name;
        EXPECT_EQ(level.pixelLightCount, richest.pixelLightCount) << level.name;
        EXPECT_EQ(level.shadows, richest.shadows) << level.name;
        EXPECT_EQ(level.lodBias, richest.lodBias) << level.name;
    }
    Object::DestroySingle(quality);
}

// Table rows of the test: what each step wrote, in order.
std::vector<std::string>& WrittenSteps()
{
    // The row functions are free functions without a place to keep state, so they record into one
    // shared list. As a static it outlives a single test, which is why a user of it clears it
    // first.
    static std::vector<std::string> steps;
    return steps;
}

// An empty string is the answer for success, as with the other bundle functions. The rows need
// some bundle function, but this test does not look at bundles.
std::string NoBundle(BundleDescription&)
{
    return "";
}

// The game's number is a template argument, so each row gets a function of its own that knows
// which row it belongs to: RecordResources<105> records "resources 105".
template <int32_t GameId>
void RecordResources(PlayerDataDescription&)
{
    WrittenSteps().push_back("resources " + std::to_string(GameId));
}

// Besides recording the step, it leaves one object in the scene whose identifier is the game's
// number. The test can then tell from the scene alone which row filled it.
template <int32_t GameId>
void RecordScene(PlayerDataDescription&, PlayerDataScene& scene)
{
    WrittenSteps().push_back("scene " + std::to_string(GameId));
    scene.objects.push_back({"TextAsset", GameId, nullptr});
}

TEST_F(BundleWidgetTest, ATableRowWithoutASecondSceneAddsItsResourcesButNoSceneOrBuildEntry)
{
    // Row 101 has its first scene function set but neither a scene name nor the last function, and
    // no scene is expected for it. Rows 105 and 107 name the same function in both places, yet its
    // step is expected once for each, so only one of the two places is used when the scenes are
    // added.
    const std::vector<GamesContent::TableContent> tables = {
        {105, "AnimalWheel", &NoBundle, &RecordResources<105>, &RecordScene<105>, &RecordScene<105>},
        {101, nullptr, &NoBundle, &RecordResources<101>, &RecordScene<101>, nullptr},
        {107, "Gems", &NoBundle, &RecordResources<107>, &RecordScene<107>, &RecordScene<107>},
    };
    // A path is built from the row's scene name, so Gems becomes Assets/Scenes/Games/Gems.kolvi.
    // The row without a name is left out and leaves no empty entry between its neighbours.
    EXPECT_EQ(HallContent::TableScenePaths(tables),
              (std::vector<std::string>{"Assets/Scenes/Games/AnimalWheel.kolvi", "Assets/Scenes/Games/Gems.kolvi"}));
    // The list is shared and static, so steps from an earlier use would otherwise stand in front
    // of this run's.
    WrittenSteps().clear();
    PlayerDataDescription description;
    // Two scenes exist beforehand, to show that new ones are appended and the old ones kept. With
    // two of the three rows having a scene, the total becomes 2 + 2 = 4 and the new ones are at
    // index 2 and 3.
    description.furtherScenes.resize(2);
    HallContent::AddTableScenes(description, tables);
    // The rows are worked through one after the other, and within a row the resources come before
    // the scene. Row 101 in the middle contributes its resources and nothing else.
    EXPECT_EQ(WrittenSteps(), (std::vector<std::string>{"resources 105", "scene 105", "resources 101", "resources 107",
                                                        "scene 107"}));
    ASSERT_EQ(description.furtherScenes.size(), 4u) << "one scene a row with one, after those there were";
    ASSERT_EQ(description.furtherScenes[2].objects.size(), 1u);
    EXPECT_EQ(description.furtherScenes[2].objects[0].localIdentifier, 105);
    ASSERT_EQ(description.furtherScenes[3].objects.size(), 1u);
    EXPECT_EQ(description.furtherScenes[3].objects[0].localIdentifier, 107);
}

TEST_F(BundleWidgetTest, OnlyTheListedWidgetAssetsAreInTheBundlesContainer)
{
    BundleDescription description;
    description.bundleName = "games/7/table";
    WriteTablePrefab(description);
    AssetBundle* bundle = WriteAndLoad(description, "table.bundle");
    ASSERT_NE(bundle, nullptr);
    std::vector<std::string> listed;
    for (const auto& [name, info] : bundle->m_Container)
        listed.push_back(name);
    // A container path is made of assets/, the bundle's name and the asset's name with an
    // extension for its kind, all in lower case: Table in games/7/table becomes
    // assets/games/7/table/table.prefab. The comparison also fixes the container's order, where
    // table.prefab precedes tablepicture.png.
    EXPECT_EQ(listed, (std::vector<std::string>{"assets/games/7/table/table.prefab",
                                                "assets/games/7/table/tablepicture.png"}))
        << "a seat or the font is not an asset of its own";
    // The seat is in the file as a part of the table, but having no container entry it cannot be
    // loaded by its name.
    EXPECT_EQ(LoadAssetSync(*bundle, "Seat0", Kolvi::GameObject::kClassID), nullptr);
}

// The hall's content as the build writes it: "hall/shared" holds both room entries with the
// children the room entry views bind, the twelve avatars and the three medals, at their sizes.
// A bundle's clip against an audio manager of the test's own.
class BundleAudioClipTest : public BundleWidgetTest
{
protected:
    // The base class comes first because the audio manager joins an environment that already has
    // its classes and managers.
    void SetUp() override
    {
        BundleWidgetTest::SetUp();
        m_Audio = std::make_unique<AudioTesting::ScopedAudioManager>(&m_Devices);
    }
    // The audio manager goes before the base class takes down the bundles and objects, which
    // mirrors the order of SetUp.
    void TearDown() override
    {
        m_Audio.reset();
        BundleWidgetTest::TearDown();
    }
    // The clip's samples as the kit keeps them: the written floats through 16 bits.
    static std::vector<float> AsStored(const std::vector<float>& samples)
    {
        // Two bytes hold one 16-bit sample. Sending the floats through the kit's own encoder and
        // decoder gives them the same rounding a written clip has had, so the tests can compare
        // for exact equality and need no tolerance.
        std::vector<uint8_t> bytes(samples.size() * 2);
        soundkit::EncodeSamples(soundkit::kFormatPCM16, samples, bytes.data());
        std::vector<float> stored(samples.size());
        soundkit::DecodeSamples(soundkit::kFormatPCM16, bytes.data(), stored);
        return stored;
    }

    // Declared before the audio manager that is given a pointer to it. Members are destroyed in
    // reverse order, so the devices outlive the manager even when TearDown has not reset it.
    soundkit::CaptureDevices m_Devices;
    std::unique_ptr<AudioTesting::ScopedAudioManager> m_Audio;
};

TEST_F(BundleAudioClipTest, ABundlesClipLoadsBackWithItsWrittenFactsAndSamplesAndPlaysFromASource)
{
    // A stereo clip of 0.25 s at 8,000 Hz: a ramp on the left, its negation on the right.
    GeneratedSound sound;
    // The two channels carry opposite signs, so swapped or merged channels would show up in the
    // sample comparison.
    sound.channels = 2;
    sound.frequency = 8000;
    // Samples are interleaved, left then right for each frame, so 2,000 frames make 4,000 floats.
    // The ramp ends at 1999 / 2500 = 0.7996, inside the range of -1 to 1, so nothing is clipped on
    // the way through 16 bits.
    for (int i = 0; i < 2000; ++i)
        sound.samples.insert(sound.samples.end(), {float(i) / 2500, -float(i) / 2500});
    BundleDescription description;
    description.bundleName = "sounds/effects";
    UiSceneWriter writer(description);
    writer.AddAudioClip("ramp", sound);
    // A mono clip of 160 samples at 16,000 Hz, which is 0.01 s. Its channel count and rate differ
    // from the first clip's, and its place behind that clip gives it an offset other than zero.
    writer.AddAudioClip("beep", {1, 16000, std::vector<float>(160, 0.5f)});
    writer.ListInBundle({}, {}, {"ramp", "beep"});
    AssetBundle* bundle = WriteAndLoad(description, "sounds.bundle");
    ASSERT_NE(bundle, nullptr);
    auto* clip = dynamic_cast<AudioClip*>(LoadAssetSync(*bundle, "ramp", AudioClip::kClassID));
    ASSERT_NE(clip, nullptr);
    // The archive's name is derived from the bundle's name, sounds/effects, and not from the file
    // sounds.bundle that the bundle was read from.
    EXPECT_EQ(clip->GetResource().m_Source, "archive:/CAB-sounds/effects/CAB-sounds/effects.resource");
    EXPECT_FLOAT_EQ(clip->GetLengthSeconds(), 0.25f);
    EXPECT_EQ(clip->GetSampleCount(), 2000u);
    EXPECT_EQ(clip->GetChannelCount(), 2);
    EXPECT_EQ(clip->GetFrequency(), 8000u);
    // The buffer is sized in floats, while GetData counts frames: 2,000 frames of 2 channels fill
    // these 4,000 values.
    std::vector<float> samples(sound.samples.size());
    ASSERT_TRUE(clip->GetData(samples.data(), 2000, 0)) << "decoded when it woke";
    EXPECT_EQ(samples, AsStored(sound.samples));
    // The second clip follows the first in the sound node.
    auto* beep = dynamic_cast<AudioClip*>(LoadAssetSync(*bundle, "beep", AudioClip::kClassID));
    ASSERT_NE(beep, nullptr);
    // The second clip's offset equals the first one's size, so the first begins at 0 and the two
    // lie next to each other without a gap.
    EXPECT_EQ(beep->GetResource().m_Offset, clip->GetResource().m_Size);
    std::vector<float> beepSamples(160);
    ASSERT_TRUE(beep->GetData(beepSamples.data(), 160, 0));
    // Half of full scale passes through 16 bits unchanged, so this clip can be compared with the
    // plain value it was written from.
    EXPECT_EQ(beepSamples, std::vector<float>(160, 0.5f));

    Kolvi::GameObject& speaker = CreateGameObject("Speaker", {"Transform", "AudioSource"});
    auto* source = speaker.QueryComponent<AudioSource>();
    ASSERT_NE(source, nullptr);
    source->SetAudioClip(clip);
    source->Play(0);
    (*m_Audio)->Update(0.05);
    (*m_Audio)->Update(0.1);
    // The position is expected at 0.1 after updates of 0.05 and 0.1, so the first update does not
    // count towards it. The next update brings it to 0.2, still inside the clip of 0.25 s, and the
    // one after that to 0.3, past the end.
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_FLOAT_EQ(source->GetTime(), 0.1f) << "the clip's own sound is what plays";
    (*m_Audio)->Update(0.1);
    EXPECT_TRUE(source->IsPlaying());
    (*m_Audio)->Update(0.1);
    EXPECT_FALSE(source->IsPlaying()) << "ended with the clip's 0.25 s";
}

TEST_F(BundleAudioClipTest, ClipsOfEveryStoredFormatGiveTheirDecodedSamples)
{
    // A mono second of a 440 Hz tone at 0.6 at 22,050 Hz.
    GeneratedSound sound{1, 22050, {}};
    // 22,050 samples at 22,050 Hz make the one second, and 6.2831853 is two pi, so the sine runs
    // through 440 cycles. The peak of 0.6 stays clear of full scale.
    for (int i = 0; i < 22050; ++i)
        sound.samples.push_back(0.6f * std::sin(float(i) * 440.0f * 6.2831853f / 22050.0f));
    // Gives what a PCM format of that width keeps of a sample: it is scaled by 2 to the power of
    // bits - 1, cut towards zero and scaled back. At 8 bits the scale is 128, so 0.6 becomes 76.8,
    // is cut to 76 and comes back as 0.59375.
    const auto quantized = [&](int32_t bits) {
        const double scale = double(1 << (bits - 1));
        std::vector<float> expected;
        for (const float sample : sound.samples)
            expected.push_back(float(std::trunc(double(sample) * scale) / scale));
        return expected;
    };
    // Vorbis loses detail, so the loaded clip cannot be held against the tone itself. The
    // reference is the same sound encoded by the kit and decoded here with stb_vorbis directly.
    const std::vector<uint8_t> ogg = soundkit::EncodeOggVorbis(1, 22050, sound.samples);
    int channels = 0;
    int rate = 0;
    // The decoder allocates this buffer and leaves it to the caller, which is why it is given back
    // with std::free once the samples have been copied out.
    short* decoded = nullptr;
    const int frames = stb_vorbis_decode_memory(ogg.data(), int(ogg.size()), &channels, &rate, &decoded);
    // The count is negative when the data cannot be decoded, and the copying loop below would then
    // leave an empty reference. The sound is mono, so the number of frames is also the number of
    // samples.
    ASSERT_GT(frames, 0);
    std::vector<float> vorbis;
    for (int i = 0; i < frames; ++i)
        vorbis.push_back(float(decoded[i]) / 32768.0f);
    std::free(decoded);

    struct Case
    {
        const char* name;
        AudioClipFormat format;
        std::vector<float> expected;
        // The largest difference allowed for a single sample. The PCM formats have to match
        // exactly; the Vorbis reference was rounded to 16 bits, so one step of 1/32768 is granted
        // there.
        float tolerance;
    };
    // The PCM rows differ in their bits per sample. The 32-bit row stores floats, so its expected
    // samples are the source's own, untouched by the rounding applied for the other three.
    const Case cases[] = {
        {"8-bit WAV", {kAudioCompressionPCM, 8}, quantized(8), 0},
        {"16-bit WAV", {kAudioCompressionPCM, 16}, quantized(16), 0},
        {"24-bit WAV", {kAudioCompressionPCM, 24}, quantized(24), 0},
        {"float WAV", {kAudioCompressionPCM, 32}, sound.samples, 0},
        {"Ogg Vorbis decompressed on load", {kAudioCompressionVorbis}, vorbis, 1.0f / 32768.0f},
    };
    BundleDescription description;
    description.bundleName = "sounds/formats";
    UiSceneWriter writer(description);
    std::vector<std::string> names;
    for (const Case& c : cases)
    {
        writer.AddAudioClip(c.name, sound, c.format);
        names.push_back(c.name);
    }
    // Written from the same sound but kept apart from the table of cases, because a clip held
    // compressed in memory refuses to hand out samples and so cannot go through the comparison
    // loop.
    writer.AddAudioClip("kept compressed", sound, {kAudioCompressionVorbis, 16, kCompressedInMemory});
    names.push_back("kept compressed");
    writer.ListInBundle({}, {}, names);
    AssetBundle* bundle = WriteAndLoad(description, "formats.bundle");
    ASSERT_NE(bundle, nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* clip = dynamic_cast<AudioClip*>(LoadAssetSync(*bundle, c.name, AudioClip::kClassID));
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->GetCompressionFormat(), c.format.compressionFormat);
        EXPECT_EQ(clip->GetLoadState(), SoundHandle::kLoadStateLoaded);
        std::vector<float> samples(c.expected.size());
        ASSERT_TRUE(clip->GetData(samples.data(), uint32_t(samples.size()), 0));
        // The largest difference over the clip is collected first and judged once. A mismatch then
        // gives one failure with its size, and not thousands of failures for a second of sound.
        float worst = 0;
        for (size_t i = 0; i < samples.size(); ++i)
            worst = std::max(worst, std::abs(samples[i] - c.expected[i]));
        EXPECT_LE(worst, c.tolerance);
    }
    // The capture starts after the loop over the other formats, so the count below covers the
    // compressed clip alone.
    LogCapture log;
    auto* compressed = dynamic_cast<AudioClip*>(LoadAssetSync(*bundle, "kept compressed", AudioClip::kClassID));
    ASSERT_NE(compressed, nullptr);
    float sample = 0;
    // One sample is enough to ask for, since the refusal concerns the way the clip is held and not
    // the range. The call reports failure and logs its message exactly once.
    EXPECT_FALSE(compressed->GetData(&sample, 1, 0));
    EXPECT_EQ(log.CountMessage("Cannot get data on compressed samples. Changing the load type to DecompressOnLoad on "
                               "the AudioClip will fix this."),
              1u);
    EXPECT_FALSE(compressed->CreateChannel(true).IsNull()) << "it plays all the same";
}

TEST_F(BundleAudioClipTest, ABuiltinClipReadsItsSoundFromTheSideFileBesideTheBuiltinResources)
{
    // The writer numbers its objects starting from this identifier. The clip is the first object
    // it is given, so the clip can be looked up under the same number further down.
    constexpr int64_t kClip = 500;
    PlayerDataDescription description;
    UiSceneWriter writer(description, UiFile::BuiltinResources, kClip);
    const GeneratedSound sound{1, 11025, {0.5f, -0.5f, 0.25f, -0.25f, 0.125f}};
    writer.AddAudioClip("music", sound);
    ASSERT_EQ(WritePlayerDataFolder(description, PathOf("Data")), "");
    // A built-in clip's samples go to a file of their own beside the resource file. Checking for
    // it here separates a writing failure from the reading failures that would follow.
    ASSERT_TRUE(FileExists(PathOf(std::string("Data/") + kBuiltinResourcesSoundFileName).c_str()));
    // The built-in resources are known to the persistent manager by a fixed path, which is mapped
    // here to the file just written in the test's folder. The mapping is entered under the lower
    // case form of the path, while the lookup below uses the path as it stands.
    GetPersistentManager()->GetPathRemapTable().SetPathRemap(ToLowerASCII(BuiltinResources::kResourcePath),
                                                             PathOf(std::string("Data/") + kBuiltinResourcesFileName));
    const int32_t id = GetPersistentManager()->GetInstanceIDFromPathAndFileID(BuiltinResources::kResourcePath, kClip);
    // Nothing has loaded the clip up to this point. Turning the instance ID into a pointer is what
    // reads the object from the mapped file.
    AudioClip* clip = PPtr<AudioClip>(id);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->GetResource().m_Source, kBuiltinResourcesSoundFileName) << "named beside its own file";
    // The clip stores a bare file name, and resolving it adds the folder of the file the clip
    // itself came from. The pair can thus lie in any folder as long as the two files stay
    // together.
    EXPECT_EQ(clip->ResolveResourcePath(), PathOf(std::string("Data/") + kBuiltinResourcesSoundFileName));
    EXPECT_EQ(clip->GetFrequency(), 11025u);
    std::vector<float> samples(5);
    ASSERT_TRUE(clip->GetData(samples.data(), 5, 0));
    EXPECT_EQ(samples, AsStored(sound.samples));
}

TEST_F(BundleAudioClipTest, AClipWhoseSideFileIsMissingOrDamagedStaysSilentWithAnError)
{
    // 80 samples at 8,000 Hz make 0.01 s. That length is stored with the clip object and not in
    // the sound data, so it can still be read after the data has been cut short.
    GeneratedSound sound{1, 8000, std::vector<float>(80, 0.25f)};
    BundleDescription description;
    description.bundleName = "sounds/broken";
    UiSceneWriter writer(description);
    writer.AddAudioClip("short", sound);
    writer.ListInBundle({}, {}, {"short"});
    // The node keeps only the header's first bytes: the range the clip names runs past it.
    description.soundData.resize(20);
    // Writing and loading are done in two steps here, where other tests call WriteAndLoad, so that
    // the log capture can start between them and see just the messages of the load.
    ASSERT_EQ(WriteBundle(description, PathOf("broken.bundle")), "");
    LogCapture log;
    AssetBundle* bundle = Load(PathOf("broken.bundle"));
    ASSERT_NE(bundle, nullptr);
    auto* clip = dynamic_cast<AudioClip*>(LoadAssetSync(*bundle, "short", AudioClip::kClassID));
    // The clip object itself loads normally, because only the sound data was shortened. The
    // failure shows once the sound is to be made from that data.
    ASSERT_NE(clip, nullptr);
    EXPECT_FLOAT_EQ(clip->GetLengthSeconds(), 0.01f) << "the stored facts still answer";
    float sample = 0;
    EXPECT_FALSE(clip->GetData(&sample, 1, 0)) << "no sound was made";
    EXPECT_TRUE(clip->CreateChannel(true).IsNull()) << "the channel's retry finds the same fault";
    // The message names the resource and ends with the kit's text for reading past the end of a
    // file. It is expected twice over the load, the read and the channel's retry together, so not
    // each of these three steps logs it.
    EXPECT_EQ(log.CountMessage(std::string("Error: Cannot create soundkit::Sound instance for resource "
                                           "archive:/CAB-sounds/broken/CAB-sounds/broken.resource, (") +
                               soundkit::ResultText(soundkit::kErrFileEOF) + ")"),
              2u);
}

TEST_F(BundleAudioClipTest, TheHallsSharedBundleHoldsTheCoinSpriteAndTheLobbysEffectsAndTracks)
{
    ASSERT_EQ(WriteHallContent(PathOf("HallContent")), "");
    AssetBundle* shared = Load(PathOf("HallContent/content/ios/") + GameCore::BundleNames::kSharedBundleName,
                               GameCore::BundleScrambler::kDefaultKey);
    ASSERT_NE(shared, nullptr);
    auto* coin = dynamic_cast<Sprite*>(LoadAssetSync(*shared, GameHall::UI::CoinShower::kCoinSprite, Sprite::kClassID));
    ASSERT_NE(coin, nullptr);
    // The width is compared with the constant shared with the writer, so the sprite covers its
    // texture from side to side.
    EXPECT_EQ(coin->GetRect().width, float(kCoinTextureSize));
    // The sounds are generated again here and compared with what the bundle holds. That works only
    // while the generator gives the same samples on each run, so a random element in it would
    // break this test.
    const std::vector<NamedSound> sounds = SharedBundleSounds();
    std::vector<std::string> names;
    for (const NamedSound& sound : sounds)
    {
        names.push_back(sound.name);
        SCOPED_TRACE(sound.name);
        auto* clip = dynamic_cast<AudioClip*>(LoadAssetSync(*shared, sound.name.c_str(), AudioClip::kClassID));
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->GetFrequency(), uint32_t(kHallSoundFrequency));
        EXPECT_EQ(clip->GetChannelCount(), 1);
        // The clips are mono, so the number of samples divided by the frequency is the length in
        // seconds. For a stereo clip the channel count would have to enter the division.
        EXPECT_FLOAT_EQ(clip->GetLengthSeconds(), float(sound.sound.samples.size()) / float(kHallSoundFrequency));
        std::vector<float> samples(sound.sound.samples.size());
        ASSERT_TRUE(clip->GetData(samples.data(), uint32_t(samples.size()), 0));
        EXPECT_EQ(samples, AsStored(sound.sound.samples));
    }
    // The tables' effects played by name through the game sound manager are here too.
    EXPECT_EQ(names, (std::vector<std::string>{"coin", "tick", "lever", "win", "firework", "music_1", "music_2", "music_3"}));
}

TEST_F(BundleWidgetTest, TheHallsSharedBundleHoldsTheRoomEntriesAvatarsMedalsAndTheNoticeRow)
{
    ASSERT_EQ(WriteHallContent(PathOf("HallContent")), "");
    AssetBundle* shared = Load(PathOf("HallContent/content/ios/") + GameCore::BundleNames::kSharedBundleName,
                               GameCore::BundleScrambler::kDefaultKey);
    ASSERT_NE(shared, nullptr);
    // Both variants of the room entry are checked against one list of lookups, so a child renamed
    // in one of them only is caught.
    for (const char* name : {GameHall::UI::Names::kRoomEntryPrefabA, GameHall::UI::Names::kRoomEntryPrefabB})
    {
        SCOPED_TRACE(name);
        auto* entry = dynamic_cast<Kolvi::GameObject*>(LoadAssetSync(*shared, name, Kolvi::GameObject::kClassID));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(std::string(entry->GetName()), name);
        Transform* root = entry->QueryTransform();
        // These are paths relative to the entry's root. The assertion inside the loop names the
        // first one that cannot be found.
        for (const char* lookup : kRoomEntryLookups)
        {
            Transform* found = root->Find(lookup);
            ASSERT_NE(found, nullptr) << lookup;
        }
        Transform* nameChild = root->Find("Badge/HitArea/Name");
        ASSERT_NE(nameChild, nullptr);
        EXPECT_NE(BehaviourOn<ui::Text>(nameChild->GetGameObject()), nullptr) << "the name is a text";
    }
    // Both ends of a range are included. The avatars are numbered from 0, so the last is the count
    // minus one, while the medals are numbered by place and start at 1.
    const struct
    {
        std::string prefix;
        int32_t first, last, size;
    } families[] = {{GameHall::UI::Names::kPersonalAvatarPrefix, 0, GameHall::UI::Names::kPersonalAvatarCount - 1,
                     kAvatarTextureSize},
                    {GameHall::UI::RankRow::kMedalPrefix, 1, GameHall::UI::RankRow::kMedalPlaces, kMedalTextureSize}};
    for (const auto& family : families)
        for (int32_t i = family.first; i <= family.last; ++i)
        {
            const std::string name = family.prefix + std::to_string(i);
            SCOPED_TRACE(name);
            auto* sprite = dynamic_cast<Sprite*>(LoadAssetSync(*shared, name, Sprite::kClassID));
            ASSERT_NE(sprite, nullptr);
            EXPECT_EQ(sprite->GetRect().width, float(family.size));
        }
    // The avatars end at avatar_11, so this is the first name past them. It guards against a count
    // that was raised on one side only.
    EXPECT_EQ(LoadAssetSync(*shared, "avatar_12", Sprite::kClassID), nullptr) << "twelve avatars only";
    // The portraits of users who have none, which the user list falls back on.
    for (const char* name : {GameCore::DefaultPortraits::kPlain, GameCore::DefaultPortraits::kFlagged})
    {
        auto* sprite = dynamic_cast<Sprite*>(LoadAssetSync(*shared, name, Sprite::kClassID));
        ASSERT_NE(sprite, nullptr) << name;
        EXPECT_EQ(sprite->GetRect().width, float(kAvatarTextureSize)) << name;
    }

    // The notice board's row: its title a text, its picture a raw image.
    namespace Board = GameHall::UI::NoticeBoardNames;
    auto* row = dynamic_cast<Kolvi::GameObject*>(LoadAssetSync(*shared, Board::kRowName, Kolvi::GameObject::kClassID));
    ASSERT_NE(row, nullptr);
    Transform* rowRoot = row->QueryTransform();
    Transform* title = rowRoot->Find(Board::kRowTitle);
    Transform* picture = rowRoot->Find(Board::kRowPicture);
    ASSERT_NE(title, nullptr);
    ASSERT_NE(picture, nullptr);
    EXPECT_NE(BehaviourOn<ui::Text>(title->GetGameObject()), nullptr);
    EXPECT_NE(BehaviourOn<ui::RawImage>(picture->GetGameObject()), nullptr);
}

// The demo games as the content folder offers them: the version file lists each enabled with its
// four bundles; its main bundle holds the carousel's icon (the greyed images, the ready marker,
// the progress slider and its label), its rooms' bundle the room entry's four sprites, its tables'
// bundle the table item whose seats, one a chair (one for the 180-chair game), are bound in order.
TEST_F(BundleWidgetTest, EachDemoGameHasItsIconRoomArtAndTableItemInItsBundlesAndIsListedEnabled)
{
    ASSERT_EQ(WriteHallContent(PathOf("HallContent")), "");
    // The version file lies in the content folder itself, while the bundles it lists are in the
    // ios folder below it.
    std::ifstream file(PathOf("HallContent/content/") + GameCore::BundleNames::kVersionFileName);
    std::stringstream text;
    // Streams the complete file into memory, as the version manager takes its XML as one string.
    text << file.rdbuf();
    GameCore::VersionManager versions;
    versions.LoadXml(text.str());
    // The index is built from the entries the XML brought in, so this comes after LoadXml and
    // before the lookups by game and by bundle name.
    versions.BuildIndex();
    std::vector<int32_t> ids;
    for (const DemoGame& game : kDemoGames)
        ids.push_back(game.id);
    // The comparison includes the order: the enabled games have to come in the order of the demo
    // list and not merely be the same set.
    EXPECT_EQ(versions.GetEnabledGameIds(), ids);
    const std::string folder = PathOf("HallContent/content/ios/");
    for (const DemoGame& game : kDemoGames)
    {
        SCOPED_TRACE(game.id);
        // The loads below rely on the positions in this list: 0 is the main bundle with the icon,
        // 1 the rooms' bundle and 2 the tables' bundle.
        const std::vector<std::string> names = DemoGameBundleNames(game);
        // A written table's art is its one further bundle.
        const std::vector<std::string> further =
            GamesContent::FindTableContent(game.id) ? std::vector<std::string>{GameCore::BundlePaths::GetBundleName(game.id, 0)}
                                                    : std::vector<std::string>{};
        // A game without a written table has an empty list here, so it is also checked that no
        // further bundle is claimed for it.
        EXPECT_EQ(versions.GetGameBundleNames(game.id), further);
        for (const std::string& name : names)
            EXPECT_EQ(versions.GetVersion(name), kHallContentVersion) << name;

        AssetBundle* main = Load(folder + names[0], GameCore::BundleScrambler::kDefaultKey);
        ASSERT_NE(main, nullptr);
        // The icon is named after the carousel's container with the game's number appended, so the
        // name identifies the game without a table of names.
        const std::string iconName = GameHall::UI::Names::kCarouselContainer + std::to_string(game.id);
        auto* icon = dynamic_cast<Kolvi::GameObject*>(LoadAssetSync(*main, iconName, Kolvi::GameObject::kClassID));
        ASSERT_NE(icon, nullptr);
        Transform* images = icon->QueryTransform()->Find(GameHall::UI::Names::kIconImageGroup);
        ASSERT_NE(images, nullptr);
        ASSERT_EQ(images->GetChildCount(), 2);
        for (int32_t i = 0; i < images->GetChildCount(); ++i)
            EXPECT_NE(BehaviourOn<ui::Image>(images->GetChild(i).GetGameObject()), nullptr) << "an image to grey";
        for (const char* part : {GameHall::UI::Names::kIconReadyMarker, GameHall::UI::Names::kIconProgress,
                                 GameHall::UI::Names::kIconPercentLabel})
            ASSERT_NE(icon->QueryTransform()->Find(part), nullptr) << part;
        // The progress object was asserted to exist in the loop above, which is why it is looked
        // up again here without a check for null.
        EXPECT_NE(BehaviourOn<ui::Slider>(icon->QueryTransform()->Find(GameHall::UI::Names::kIconProgress)->GetGameObject()),
                  nullptr);
        // The three bundles of a game are loaded one after the other through the same member. Each
        // is unloaded and its operation released before the next load, and clearing the pointer
        // keeps TearDown from releasing the same operation again after the last round.
        UnloadAllAssetBundles();
        m_Operation->Release();
        m_Operation = nullptr;

        AssetBundle* rooms = Load(folder + names[1], GameCore::BundleScrambler::kDefaultKey);
        ASSERT_NE(rooms, nullptr);
        // A room sprite's name is the game's number followed by one of the suffixes. The suffixes
        // are read from the view that asks for the sprites, so the test follows the view when they
        // change.
        for (const char* suffix : GameHall::UI::RoomEntryView::kArtSuffixes)
            EXPECT_NE(LoadAssetSync(*rooms, std::to_string(game.id) + suffix, Sprite::kClassID), nullptr) << suffix;
        UnloadAllAssetBundles();
        m_Operation->Release();
        m_Operation = nullptr;

        AssetBundle* tables = Load(folder + names[2], GameCore::BundleScrambler::kDefaultKey);
        ASSERT_NE(tables, nullptr);
        const std::string itemName = GameHall::UI::Names::kTableItemPrefabPrefix + std::to_string(game.id);
        auto* table = dynamic_cast<Kolvi::GameObject*>(LoadAssetSync(*tables, itemName, Kolvi::GameObject::kClassID));
        ASSERT_NE(table, nullptr);
        TableItem* item = BehaviourOn<TableItem>(*table);
        ASSERT_NE(item, nullptr);
        ASSERT_EQ(item->SeatCount(), DemoTableSeats(game));
        // States the rule for the seats outright, beside the helper that computes it: a game of
        // 180 chairs shows a single seat, and with any other number of chairs the item has as many
        // seats as the game has chairs.
        EXPECT_EQ(DemoTableSeats(game), game.chairs == 180 ? 1 : game.chairs);
        for (int32_t i = 0; i < item->SeatCount(); ++i)
        {
            // The array element is asserted before its fields are read, since a seat that was not
            // linked would be an empty reference.
            const sr::Ref<TableSeat> seat = item->SeatAt(i);
            ASSERT_TRUE(seat) << i;
            EXPECT_EQ(seat->seatIndex, i);
            EXPECT_TRUE(seat->hitArea && seat->avatar && seat->highlight && seat->seatNumberText) << i;
            // Two portraits are asked for at each chair, one for each value of the flag, so an
            // item with 4 seats needs 8 lookups to succeed. The names come from the table item's
            // own function.
            for (const bool male : {true, false})
                EXPECT_NE(LoadAssetSync(*tables, TableItem::AvatarName(male, i, game.id), Sprite::kClassID), nullptr);
        }
        for (const std::string& sprite : {TableItem::TablePictureName(game.id), TableItem::OwnMarkerName(game.id),
                                          TableItem::HighlightName(game.id)})
            EXPECT_NE(LoadAssetSync(*tables, sprite, Sprite::kClassID), nullptr) << sprite;
        UnloadAllAssetBundles();
        m_Operation->Release();
        m_Operation = nullptr;
    }
}
// The wheel's own bundle as the content folder offers it: every sprite and clip loads by its name,
// and the three scene prefabs hold the objects the table's
// views are bound to (the fifteen areas, the flipbook on its image, the reveal's three items).
TEST_F(BundleWidgetTest, TheWheelsExtraBundleHoldsItsSpritesClipsAndScenePrefabs)
{
    namespace Wheel = AnimalWheel::Scene;
    ASSERT_EQ(WriteHallContent(PathOf("HallContent")), "");
    const std::string path = PathOf("HallContent/content/ios/") + GameCore::BundlePaths::GetBundleName(GamesContent::kWheelGameId, 0);
    AssetBundle* bundle = Load(path, GameCore::BundleScrambler::kDefaultKey);
    ASSERT_NE(bundle, nullptr);
    // The names are taken from the content side's own list, so a sprite added there is covered
    // without a change to this test.
    for (const std::string& name : GamesContent::WheelSpriteNames())
        EXPECT_NE(LoadAssetSync(*bundle, name, Sprite::kClassID), nullptr) << name;
    for (const std::string& name : GamesContent::WheelClipNames())
    {
        auto* clip = dynamic_cast<AudioClip*>(LoadAssetSync(*bundle, name, AudioClip::kClassID));
        ASSERT_NE(clip, nullptr) << name;
        // A clip object could load and still be empty, so the sample count is looked at as well.
        EXPECT_GT(clip->GetSampleCount(), 0u) << name;
    }
    // The names are asserted before the prefabs are used by their place in the array: 0 holds the
    // panels, 1 the history board and the control panel, 2 the lights and fireworks. Because of
    // that the casts further down are used without another check.
    for (const char* name : Wheel::WheelResources::kScenePrefabs)
        ASSERT_NE(LoadAssetSync(*bundle, name, Kolvi::GameObject::kClassID), nullptr) << name;

    auto* panels = dynamic_cast<Kolvi::GameObject*>(LoadAssetSync(*bundle, Wheel::WheelResources::kScenePrefabs[0], Kolvi::GameObject::kClassID));
    Transform* root = panels->QueryTransform();
    for (int32_t area = 0; area < 15; ++area)
    {
        Transform* button = root->Find("WheelBetPanel/Areas/Area" + std::to_string(area));
        ASSERT_NE(button, nullptr) << area;
        Wheel::WheelBetButton* bet = BehaviourOn<Wheel::WheelBetButton>(button->GetGameObject());
        ASSERT_NE(bet, nullptr) << area;
        // The stored index has to agree with the number in the object's name, as Area7 stands for
        // area 7. The path and the field are written separately and could drift apart.
        EXPECT_EQ(bet->areaIndex, area);
        for (const char* child : {Wheel::WheelBetButton::kOwnBetName, Wheel::WheelBetButton::kAreaTotalName,
                                  Wheel::WheelBetButton::kHighlightName})
            EXPECT_NE(button->Find(child), nullptr) << area << " " << child;
    }
    Transform* betPanel = root->Find("WheelBetPanel");
    ASSERT_NE(betPanel, nullptr);
    Wheel::WheelBetPanel* panel = BehaviourOn<Wheel::WheelBetPanel>(betPanel->GetGameObject());
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->chipText && panel->chipImage);
    // One picture per chip of the demo table (100, 500, 1,000, 5,000 and 10,000), in the chips' order.
    ASSERT_EQ(panel->chipSprites->Count(), 5);
    const char* chipPictures[] = {"chip_100", "chip_500", "chip_1000", "chip_5000", "chip_10000"};
    for (int32_t chip = 0; chip < 5; ++chip)
        EXPECT_EQ((*panel->chipSprites)[chip]->get_name()->ToUtf8(), chipPictures[chip]) << chip;
    for (const char* child : {Wheel::WheelBetPanel::kPanelName, Wheel::WheelBetPanel::kAreasName,
                              Wheel::WheelBetPanel::kCountdownName, Wheel::WheelBetPanel::kRoundName,
                              Wheel::WheelBetPanel::kMarkerName, Wheel::WheelBetPanel::kOptionalButtonName,
                              Wheel::WheelBetPanel::kExitButtonName})
        EXPECT_NE(betPanel->Find(child), nullptr) << child;
    // The buttons a player taps carry a button the panel gives its action to at start.
    const std::string areas = std::string(Wheel::WheelBetPanel::kAreasName) + "/";
    // The paths start at the bet panel. The chip, cancel and all buttons lie under the areas node
    // and so carry its prefix; the small panels' own buttons lie under their panels and are
    // reached through them even while those are hidden.
    for (const std::string& button :
         {std::string(Wheel::WheelBetPanel::kExitButtonName), std::string(Wheel::WheelBetPanel::kOptionalButtonName),
          areas + Wheel::WheelBetPanel::kChipButtonName, areas + Wheel::WheelBetPanel::kCancelButtonName,
          areas + Wheel::WheelBetPanel::kAllButtonName, std::string(Wheel::WheelBetPanel::kSettingsButtonName),
          std::string(Wheel::WheelBetPanel::kExchangeButtonName), std::string(Wheel::WheelBetPanel::kBetListButtonName),
          std::string(Wheel::WheelBetPanel::kControlButtonName),
          std::string(Wheel::WheelBetPanel::kSettingsPanelName) + "/" + Wheel::WheelSettingsPanel::kCancelPath,
          std::string(Wheel::WheelBetPanel::kSettingsPanelName) + "/" + Wheel::WheelSettingsPanel::kConfirmPath,
          std::string(Wheel::WheelBetPanel::kExchangePanelName) + "/" + Wheel::ExchangePanel::kCancelPath,
          std::string(Wheel::WheelBetPanel::kExchangePanelName) + "/" + Wheel::ExchangePanel::kConfirmPath,
          std::string(Wheel::WheelBetPanel::kBetListPanelName) + "/" + Wheel::BetListPanel::kClosePath})
    {
        Transform* object = betPanel->Find(button);
        ASSERT_NE(object, nullptr) << button;
        EXPECT_NE(BehaviourOn<ui::Button>(object->GetGameObject()), nullptr) << button;
    }
    // The small panels the openers show: settings and exchange hidden with their parts, the bet
    // list in place off the screen with its slide and a label per area, the only texts under it.
    Transform* settings = betPanel->Find(Wheel::WheelBetPanel::kSettingsPanelName);
    Transform* exchange = betPanel->Find(Wheel::WheelBetPanel::kExchangePanelName);
    Transform* betList = betPanel->Find(Wheel::WheelBetPanel::kBetListPanelName);
    ASSERT_TRUE(settings && exchange && betList);
    EXPECT_NE(BehaviourOn<Wheel::WheelSettingsPanel>(settings->GetGameObject()), nullptr);
    // The panel was found by its path a few lines above although it is inactive, so a lookup by
    // path reaches hidden children as well.
    EXPECT_FALSE(settings->GetGameObject().IsSelfActive());
    // The conditional turns a missing slider into a null result, so the check fails with the path
    // in its message and does not follow a null pointer.
    for (const char* slider : {Wheel::WheelSettingsPanel::kMusicPath, Wheel::WheelSettingsPanel::kEffectPath})
        EXPECT_NE(settings->Find(slider) ? BehaviourOn<ui::Slider>(settings->Find(slider)->GetGameObject()) : nullptr, nullptr) << slider;
    EXPECT_NE(BehaviourOn<Wheel::ExchangePanel>(exchange->GetGameObject()), nullptr);
    EXPECT_FALSE(exchange->GetGameObject().IsSelfActive());
    for (const std::string& part : {std::string(Wheel::ExchangePanel::kSliderPath), std::string(Wheel::ExchangePanel::kInputPath),
                                   std::string(Wheel::ExchangePanel::kAmountLabelPrefix) + "0",
                                   std::string(Wheel::ExchangePanel::kValueLabelPrefix) + "0"})
        EXPECT_NE(exchange->Find(part), nullptr) << part;
    EXPECT_NE(BehaviourOn<Wheel::BetListPanel>(betList->GetGameObject()), nullptr);
    EXPECT_NE(BehaviourOn<Wheel::ToggleTweenItem>(betList->GetGameObject()), nullptr);
    EXPECT_NE(BehaviourOn<GameHall::Tweens::TweenAxisMove>(betList->GetGameObject()), nullptr);
    int32_t labels = 0;
    // The labels are numbered with two digits: Bet00 to Bet09 take the extra zero and Bet10 to
    // Bet14 do not. Each label found adds 1, so the sum has to reach 15.
    for (int32_t area = 0; area < 15; ++area)
        labels += betList->Find((area < 10 ? "Bet0" : "Bet") + std::to_string(area)) != nullptr;
    EXPECT_EQ(labels, 15);
    for (const char* part : {"WheelInfoPanel/Name", "WheelInfoPanel/Gold", "WheelInfoPanel/ShownGold", "WheelInfoPanel/TotalBet",
                             "WheelInfoPanel/Value", "WheelNoticeBoard/FirstNotice", "WheelNoticeBoard/SecondNotice",
                             "WheelNoticeBoard/ThirdNotice", "Banner"})
        EXPECT_NE(root->Find(part), nullptr) << part;
    EXPECT_NE(BehaviourOn<Wheel::WheelInfoPanel>(root->Find("WheelInfoPanel")->GetGameObject()), nullptr);
    EXPECT_NE(BehaviourOn<Wheel::WheelNoticeBoard>(root->Find("WheelNoticeBoard")->GetGameObject()), nullptr);

    auto* effects = dynamic_cast<Kolvi::GameObject*>(LoadAssetSync(*bundle, Wheel::WheelResources::kScenePrefabs[2], Kolvi::GameObject::kClassID));
    Transform* chaser = effects->QueryTransform()->Find("Spotlights");
    ASSERT_NE(chaser, nullptr);
    EXPECT_NE(BehaviourOn<Wheel::LightChaser>(chaser->GetGameObject()), nullptr);
    // Four groups of two make eight spotlights, and each one is reached through its group's name.
    for (int32_t group = 0; group < 4; ++group)
        for (int32_t spot = 0; spot < 2; ++spot)
        {
            Transform* light = chaser->Find("Group" + std::to_string(group) + "/Spot" + std::to_string(spot));
            ASSERT_NE(light, nullptr) << group << " " << spot;
            Wheel::WheelSpotlight* spotlight = BehaviourOn<Wheel::WheelSpotlight>(light->GetGameObject());
            ASSERT_NE(spotlight, nullptr);
            EXPECT_TRUE(spotlight->spotLight) << "bound to its own light";
        }
    Transform* fireworks = effects->QueryTransform()->Find("Fireworks");
    ASSERT_NE(fireworks, nullptr);
    Wheel::WinFireworks* show = BehaviourOn<Wheel::WinFireworks>(fireworks->GetGameObject());
    ASSERT_NE(show, nullptr);
    // The spark is a prefab the effect copies when it runs, so an empty reference would not show
    // until the fireworks start.
    EXPECT_TRUE(show->sparkPrefab) << "its spark";
    Transform* flipbook = root->Find("Flipbook");
    ASSERT_NE(flipbook, nullptr);
    Wheel::SpriteFlipbook* book = BehaviourOn<Wheel::SpriteFlipbook>(flipbook->GetGameObject());
    ASSERT_NE(book, nullptr);
    EXPECT_TRUE(book->image) << "bound to its own image";
    Transform* reveal = root->Find("Reveal");
    ASSERT_NE(reveal, nullptr);
    EXPECT_NE(BehaviourOn<Wheel::StaggeredReveal>(reveal->GetGameObject()), nullptr);
    for (int32_t i = 0; i < Wheel::StaggeredReveal::kItemCount; ++i)
    {
        Transform* item = reveal->Find(Wheel::StaggeredReveal::kItemPrefix + std::to_string(i));
        ASSERT_NE(item, nullptr) << i;
        // The items start hidden, and the reveal turns them on. One that was already active would
        // be on screen before its turn.
        EXPECT_FALSE(item->GetGameObject().IsSelfActive()) << "hidden until the reveal";
    }

    // The settlement's panel is the result panel: its badges, each with an icon and a value.
    Transform* result = betPanel->Find(Wheel::WheelBetPanel::kPanelName);
    EXPECT_NE(BehaviourOn<Wheel::RoundResultPanel>(result->GetGameObject()), nullptr);
    for (const char* part : {Wheel::RoundResultPanel::kBoardPath, Wheel::RoundResultPanel::kAmount1Path,
                             Wheel::RoundResultPanel::kAmount2Path})
        EXPECT_NE(result->Find(part), nullptr) << part;
    Transform* badges = result->Find(Wheel::RoundResultPanel::kBadgesPath);
    ASSERT_NE(badges, nullptr);
    // The lower limit leaves the number of badges open. What is fixed is that there are at least
    // two, and that each of those present has its behaviour, its icon and its value label.
    ASSERT_GE(badges->GetChildCount(), 2);
    for (int32_t i = 0; i < badges->GetChildCount(); ++i)
    {
        Transform* badge = &badges->GetChild(i);
        EXPECT_NE(BehaviourOn<Wheel::ResultBadge>(badge->GetGameObject()), nullptr) << i;
        EXPECT_NE(badge->Find(Wheel::ResultBadge::kIconPath), nullptr) << i;
        EXPECT_NE(badge->Find(std::string(Wheel::ResultBadge::kValuePath) + "/Label"), nullptr) << i;
    }

    // The history board's ten cells, each picking its picture among the three lit lamps.
    auto* history = dynamic_cast<Kolvi::GameObject*>(LoadAssetSync(*bundle, Wheel::WheelResources::kScenePrefabs[1], Kolvi::GameObject::kClassID));
    Transform* board = history->QueryTransform()->Find("HistoryBoard");
    ASSERT_NE(board, nullptr);
    EXPECT_NE(BehaviourOn<Wheel::HistoryBoard>(board->GetGameObject()), nullptr);
    Transform* cells = board->Find(Wheel::HistoryBoard::kCellsPath);
    ASSERT_NE(cells, nullptr);
    ASSERT_EQ(cells->GetChildCount(), 10);
    for (int32_t i = 0; i < 10; ++i)
    {
        Transform* cell = &cells->GetChild(i);
        Wheel::HistoryCell* shown = BehaviourOn<Wheel::HistoryCell>(cell->GetGameObject());
        ASSERT_NE(shown, nullptr) << i;
        ASSERT_EQ(shown->sprites->Count(), 3) << i;
        // The sprite names count from 1 and the list from 0, so the element at index 2 is
        // lamp_3_on. The count was asserted just before, which makes this index valid.
        EXPECT_EQ((*shown->sprites)[2]->get_name()->ToUtf8(), "lamp_3_on") << i;
        for (const char* part : {Wheel::HistoryCell::kIconPath, Wheel::HistoryCell::kPicturePath, Wheel::HistoryCell::kBadgePath,
                                 Wheel::HistoryCell::kDigitPaths[0], Wheel::HistoryCell::kDigitPaths[1]})
            EXPECT_NE(cell->Find(part), nullptr) << i << " " << part;
    }

    // The control panel, shrunk to nothing until it opens: the dropdown with its list's template,
    // the two stock fields, the twelve stock labels, the mode panels (the first shown), whose
    // one-result and list panels hold a line per result, three options and the submit button.
    Transform* control = history->QueryTransform()->Find("ResultControlPanel");
    ASSERT_NE(control, nullptr);
    using Control = Wheel::ResultControlPanel;
    EXPECT_NE(BehaviourOn<Control>(control->GetGameObject()), nullptr);
    // This panel is hidden by a scale of zero, unlike the settings and exchange panels, which are
    // inactive objects. Code that opens it has to restore the scale; activating it would change
    // nothing on screen.
    EXPECT_EQ(control->GetLocalScale(), Vector3f(0, 0, 0));
    Transform* target = control->Find(Control::kTargetPath);
    ASSERT_NE(target, nullptr);
    ui::Dropdown* dropdown = BehaviourOn<ui::Dropdown>(target->GetGameObject());
    ASSERT_NE(dropdown, nullptr);
    // A drop-down opens by copying its template, and writes the chosen text to the caption and the
    // others through the item text. If one of the three were missing, the control would still load
    // but could not work fully.
    EXPECT_TRUE(dropdown->get_template() && dropdown->get_captionText() && dropdown->get_itemText());
    for (const char* field : {Control::kValue1Path, Control::kValue2Path})
        EXPECT_NE(control->Find(field) ? BehaviourOn<ui::InputField>(control->Find(field)->GetGameObject()) : nullptr, nullptr) << field;
    // The container's name serves again as the prefix of its labels, so label 0 is found at the
    // stock path, a slash, the same name and 0.
    for (size_t label = 0; label < std::size(Control::kStockLabelOfValue); ++label)
        EXPECT_NE(control->Find(std::string(Control::kStockPath) + "/" + Control::kStockPath + std::to_string(label)), nullptr) << label;
    for (size_t tab = 0; tab < std::size(Control::kModeNames); ++tab)
    {
        Transform* mode = control->Find(std::string(Control::kModesPath) + "/" + Control::kModeNames[tab]);
        ASSERT_NE(mode, nullptr) << tab;
        // Both directions are checked in one comparison: the first tab's panel has to be active
        // and the panels of the other tabs inactive.
        EXPECT_EQ(mode->GetGameObject().IsSelfActive(), tab == 0) << tab;
        // The table translates a tab's position into its mode number, and the two need not be
        // equal. Modes 1 and 5 are the ones that list results, so the other panels are not
        // searched for lines.
        if (Control::kModes[tab] != 1 && Control::kModes[tab] != 5)
            continue;
        // Children without the toggle, such as captions, are passed over. The indexes are gathered
        // in a set, so the lines may come in any order as long as the results 0 to 11 are all
        // there and no other number is.
        std::set<int32_t> results;
        for (int32_t i = 0; i < mode->GetChildCount(); ++i)
            if (auto* line = BehaviourOn<AnimalWheel::AnimalListedToggle>(mode->GetChild(i).GetGameObject()))
                results.insert(line->ResultIndex());
        EXPECT_EQ(results, (std::set<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})) << tab;
    }
    ASSERT_NE(control->Find(Control::kOptionsPath), nullptr);
    EXPECT_EQ(control->Find(Control::kOptionsPath)->GetChildCount(), 3);
    ASSERT_NE(control->Find(Control::kSubmitPath), nullptr);
    EXPECT_NE(BehaviourOn<ui::Button>(control->Find(Control::kSubmitPath)->GetGameObject()), nullptr);
}

// The baccarat table's own bundle: the 52 cards each lying face up with the picture of its byte,
// the table with eight tagged bet areas (box colliders, chip slots and stack anchors 1 to 7, each
// area's chip path) and the lists its view and chip table are bound to, and the HUD with every
// panel the views look up.
TEST_F(BundleWidgetTest, TheBaccaratExtraBundleHoldsItsCardsTableAndHud)
{
    using Baccarat::BaccaratTableView;
    ASSERT_EQ(WriteHallContent(PathOf("HallContent")), "");
    const std::string path =
        PathOf("HallContent/content/ios/") + GameCore::BundlePaths::GetBundleName(GamesContent::kBaccaratGameId, 0);
    AssetBundle* bundle = Load(path, GameCore::BundleScrambler::kDefaultKey);
    ASSERT_NE(bundle, nullptr);
    const std::vector<uint8_t> cards = GamesContent::BaccaratCardBytes();
    ASSERT_EQ(cards.size(), 52u);
    for (const uint8_t card : cards)
    {
        // The byte is turned into its decimal number and not into a character, so byte 1 gives the
        // marker followed by 1.
        const std::string name = BaccaratTableView::kCardMarker + std::to_string(card);
        auto* prefab = dynamic_cast<Kolvi::GameObject*>(LoadAssetSync(*bundle, name, Kolvi::GameObject::kClassID));
        ASSERT_NE(prefab, nullptr) << name;
        EXPECT_NE(BehaviourOn<Baccarat::BaccaratCard>(*prefab), nullptr) << name;
        Transform* face = prefab->QueryTransform()->Find("Face");
        ASSERT_NE(face, nullptr) << name;
        SpriteRenderer* renderer = face->GetGameObject().QueryComponent<SpriteRenderer>();
        ASSERT_NE(renderer, nullptr) << name;
        ASSERT_NE(renderer->GetSprite(), nullptr) << name;
        // The sprite bears the same name as the prefab. Comparing names is enough to show that no
        // card was given another card's face.
        EXPECT_EQ(std::string(renderer->GetSprite()->GetName()), name) << "the card's own picture";
    }
    EXPECT_EQ(LoadAssetSync(*bundle, "card0", Kolvi::GameObject::kClassID), nullptr) << "no card of byte 0";
    for (const std::string& name : GamesContent::BaccaratClipNames())
    {
        auto* clip = dynamic_cast<AudioClip*>(LoadAssetSync(*bundle, name, AudioClip::kClassID));
        ASSERT_NE(clip, nullptr) << name;
        EXPECT_GT(clip->GetSampleCount(), 0u) << name;
    }

    auto* table = dynamic_cast<Kolvi::GameObject*>(LoadAssetSync(*bundle, "BaccaratTable", Kolvi::GameObject::kClassID));
    ASSERT_NE(table, nullptr);
    BaccaratTableView* view = BehaviourOn<BaccaratTableView>(*table);
    ASSERT_NE(view, nullptr);
    // The lists are indexed by chip or by area, so their lengths have to match the view's
    // constants exactly. A shorter list would be indexed past its end, and a longer one would hold
    // entries that are not reached.
    EXPECT_EQ(view->OwnChipTemplates->Count(), BaccaratTableView::kChipCount);
    EXPECT_EQ(view->OtherChipTemplates->Count(), BaccaratTableView::kChipCount);
    EXPECT_EQ(view->AreaHighlights->Count(), BaccaratTableView::kAreaCount);
    EXPECT_EQ(view->OwnBetMarkers->Count(), BaccaratTableView::kAreaCount);
    EXPECT_EQ(view->WinMarkers->Count(), BaccaratTableView::kAreaCount);
    EXPECT_TRUE(view->CardParent);
    EXPECT_FALSE(view->OtherStartSpots->Count() == 0);
    Baccarat::BaccaratChipTable* chips = BehaviourOn<Baccarat::BaccaratChipTable>(*table);
    ASSERT_NE(chips, nullptr);
    EXPECT_EQ(chips->Areas->Count(), BaccaratTableView::kAreaCount);
    EXPECT_NE(BehaviourOn<Baccarat::BaccaratDealSequence>(*table), nullptr);
    Transform* root = table->QueryTransform();
    for (int32_t area = 0; area < BaccaratTableView::kAreaCount; ++area)
    {
        SCOPED_TRACE(area);
        Transform* areaObject = root->Find(BaccaratTableView::kAreaPrefix + std::to_string(area));
        ASSERT_NE(areaObject, nullptr);
        // The tag is the first user tag plus the area's number, the same numbering the hall's tag
        // manager test pins to the names BetArea0 to BetArea7. A tag is stored as a number, so the
        // names and these numbers have to be kept in step.
        EXPECT_EQ(areaObject->GetGameObject().GetTag(), TagManager::kFirstUserTag + uint32_t(area)) << "tagged \"BetArea<i>\"";
        EXPECT_NE(areaObject->GetGameObject().QueryComponent<BoxCollider>(), nullptr);
        EXPECT_NE(BehaviourOn<Baccarat::BaccaratChipStack>(areaObject->GetGameObject()), nullptr);
        // Slots and anchors are numbered from 1 to kChipCount, unlike the areas, which start at 0.
        for (int32_t k = 1; k <= BaccaratTableView::kChipCount; ++k)
        {
            EXPECT_NE(areaObject->Find(BaccaratTableView::kSlotPrefix + std::to_string(k)), nullptr) << k;
            EXPECT_NE(areaObject->Find(Baccarat::BaccaratChipStack::kAnchorPrefix + std::to_string(k)), nullptr) << k;
        }
        // The chip path hangs on the table's root beside the area and not under it, so it is
        // looked up from the root.
        EXPECT_NE(root->Find(BaccaratTableView::kPathPrefix + std::to_string(area)), nullptr);
    }
    // Copies of the templates are recognised by this marker in their names, so it has to be
    // present in the own chips as well as in the others'.
    for (auto* templates : {view->OwnChipTemplates.Get(), view->OtherChipTemplates.Get()})
        for (int32_t chip = 0; chip < templates->Count(); ++chip)
            EXPECT_NE((*templates)[chip]->get_name()->ToUtf8().find(Baccarat::BaccaratChipTable::kChipMarker), std::string::npos)
                << "a clone is known by its name";
    EXPECT_NE(root->Find(BaccaratTableView::kDealerName), nullptr);

    auto* hud = dynamic_cast<Kolvi::GameObject*>(LoadAssetSync(*bundle, "BaccaratHud", Kolvi::GameObject::kClassID));
    ASSERT_NE(hud, nullptr);
    Baccarat::BaccaratHud* hudView = BehaviourOn<Baccarat::BaccaratHud>(*hud);
    ASSERT_NE(hudView, nullptr);
    EXPECT_TRUE(hudView->OptionsPanel && hudView->AuxPanel && hudView->ResultView);
    Transform* panels = hud->QueryTransform();
    for (const char* part : {"Notice", "BetButton", "ResultPanel", "ChipSelector/Chip0Light", "ChipSelector/Chip6Light",
                             "Countdown/Tens", "Countdown/Ones", "Countdown/JoinButton", "Countdown/LeaveButton",
                             "SelfInfo/Name", "SelfInfo/Fourth", "Banker/Count", "Totals/Totals7/Totals7BFrame/Totals7B",
                             "Totals/Totals0/Totals0Marker", "History/ColumnB/Row12", "History/LimitC", "Road/RowC11/Marker",
                             "Road/CountA", "Road/ForwardEffect", "Phase/Phase3", "Queue/RowTemplate/Gold", "Menu/Body",
                             "Menu/Arrow", "HintPanel/Hint", "Options/Status"})
        EXPECT_NE(panels->Find(part), nullptr) << part;
    Baccarat::BaccaratCountdownPanel* countdown =
        BehaviourOn<Baccarat::BaccaratCountdownPanel>(panels->Find("Countdown")->GetGameObject());
    ASSERT_NE(countdown, nullptr);
    // One sprite for each digit, so that a digit's value can serve as its index.
    EXPECT_EQ(countdown->DigitSprites->Count(), 10);
    Baccarat::BaccaratBankerQueuePanel* queue = BehaviourOn<Baccarat::BaccaratBankerQueuePanel>(panels->Find("Queue")->GetGameObject());
    ASSERT_NE(queue, nullptr);
    EXPECT_TRUE(queue->RowTemplate);
}

// The banker table's bundle: the views' canvas with the table's pictures, listeners and every
// view the round shows, the chips' and areas' buttons; one card prefab whose holder holds the peelable mesh two levels down
// (drawing the face sheet's cells, the back in its own cell), the card table's five rows of five
// anchors with the deck and hand-over point, the camera prefab and every clip.
TEST_F(BundleWidgetTest, TheBankerExtraBundleHoldsItsViewsCardCardTableAndCamera)
{
    using BankerAreas::CardTable;
    ASSERT_EQ(WriteHallContent(PathOf("HallContent")), "");
    const std::string path =
        PathOf("HallContent/content/ios/") + GameCore::BundlePaths::GetBundleName(GamesContent::kBankerGameId, 0);
    AssetBundle* bundle = Load(path, GameCore::BundleScrambler::kDefaultKey);
    ASSERT_NE(bundle, nullptr);
    auto* card = dynamic_cast<Kolvi::GameObject*>(LoadAssetSync(*bundle, "card", Kolvi::GameObject::kClassID));
    ASSERT_NE(card, nullptr);
    ASSERT_NE(BehaviourOn<BankerAreas::DealtCard>(*card), nullptr);
    EXPECT_FALSE(BehaviourOn<BankerAreas::DealtCard>(*card)->playReveal) << "no reveal animation to play";
    BankerAreas::PeelCardHolder* holder = BehaviourOn<BankerAreas::PeelCardHolder>(*card);
    ASSERT_NE(holder, nullptr);
    Transform* mesh = card->QueryTransform()->Find("Model/Mesh");
    ASSERT_NE(mesh, nullptr);
    GameCore::CardPeel* peel = BehaviourOn<GameCore::CardPeel>(mesh->GetGameObject());
    ASSERT_NE(peel, nullptr);
    // The pointers themselves are compared, since both sides are script objects: the peel that the
    // holder on the root refers to has to be the one found on the mesh two levels down.
    EXPECT_EQ(holder->card.Get(), peel) << "the holder's card is the mesh's peel";
    // The face sheet is divided into 13 columns and 5 rows, so one cell covers 1/13 of its width
    // and 1/5 of its height. The back of the cards takes one of these cells, addressed by column
    // and row.
    EXPECT_FLOAT_EQ(peel->cellScale.x, 1.0f / 13.0f);
    EXPECT_FLOAT_EQ(peel->cellScale.y, 1.0f / 5.0f);
    EXPECT_EQ(peel->backCell, KolviEngine::Vector2(float(GamesContent::kCardBackColumn), float(GamesContent::kCardBackRow)));
    EXPECT_NE(mesh->GetGameObject().QueryComponent<BoxCollider>(), nullptr);
    ASSERT_NE(mesh->GetGameObject().QueryComponent<Renderer>(), nullptr);
    EXPECT_EQ(mesh->GetGameObject().QueryComponent<Renderer>()->GetMaterialCount(), 1);
    // One prefab serves for all cards, because the face is selected by its cell on the sheet. A
    // name with a card's number, as baccarat uses it, therefore finds nothing here.
    EXPECT_EQ(LoadAssetSync(*bundle, "card13", Kolvi::GameObject::kClassID), nullptr) << "no prefab per byte";

    auto* table = dynamic_cast<Kolvi::GameObject*>(
        LoadAssetSync(*bundle, GameCore::AssetNameOf(BankerAreas::TableLoader::kCardsPrefab), Kolvi::GameObject::kClassID));
    ASSERT_NE(table, nullptr);
    EXPECT_NE(BehaviourOn<CardTable>(*table), nullptr);
    // The anchors repeat their row's name with a number from 1 to 5, so each path consists of the
    // row, a slash, the row again and the slot.
    for (const char* row : CardTable::kRowNames)
        for (int32_t slot = 1; slot <= 5; ++slot)
            EXPECT_NE(table->QueryTransform()->Find(std::string(row) + "/" + row + std::to_string(slot)), nullptr) << row << slot;
    EXPECT_NE(table->QueryTransform()->Find(CardTable::kDeck), nullptr);
    EXPECT_NE(table->QueryTransform()->Find(CardTable::kHandOver), nullptr);

    auto* camera = dynamic_cast<Kolvi::GameObject*>(
        LoadAssetSync(*bundle, GameCore::AssetNameOf(BankerAreas::TableLoader::kCameraPrefab), Kolvi::GameObject::kClassID));
    ASSERT_NE(camera, nullptr);
    Transform* main = camera->QueryTransform()->Find("Main Camera");
    ASSERT_NE(main, nullptr);
    EXPECT_NE(main->GetGameObject().QueryComponent<Camera>(), nullptr);

    auto* views = dynamic_cast<Kolvi::GameObject*>(
        LoadAssetSync(*bundle, GameCore::AssetNameOf(BankerAreas::TableLoader::kViewsPrefab), Kolvi::GameObject::kClassID));
    ASSERT_NE(views, nullptr);
    EXPECT_NE(BehaviourOn<BankerAreas::TableEventHandlers>(*views), nullptr) << "the listeners come with the views";
    BankerAreas::TableResources* resources = BehaviourOn<BankerAreas::TableResources>(*views);
    ASSERT_NE(resources, nullptr);
    EXPECT_EQ(resources->digitSprites->Count(), 10);
    EXPECT_EQ(resources->alertSprites->Count(), 10);
    EXPECT_EQ(resources->historySprites->Count(), 2);
    // kTopIndex is the highest valid index, so the list holds one element more than its value. The
    // voices below have the same length and order, so one rank index serves both lists.
    EXPECT_EQ(resources->rankSprites->Count(), BankerAreas::HandRankView::kTopIndex + 1);
    // A voice per rank label, in the labels' order, each a clip of the bundle with its tone.
    ASSERT_EQ(resources->rankVoices->Count(), BankerAreas::HandRankView::kTopIndex + 1);
    for (int32_t rank = 0; rank <= BankerAreas::HandRankView::kTopIndex; ++rank)
    {
        const sr::Ref<KolviEngine::AudioClip> voice = (*resources->rankVoices)[rank];
        ASSERT_TRUE(voice) << rank;
        EXPECT_EQ(voice->get_name()->ToUtf8(), "rank_voice_" + std::to_string(rank));
        EXPECT_GT(voice->get_samples(), 0) << rank;
    }
    Transform* canvas = views->QueryTransform();
    // The dealer's trigger and its animator, on the dealer's controller: idle first, then the
    // state the trigger plays, each on its clip.
    Transform* trigger = canvas->Find("DealerTrigger");
    ASSERT_NE(trigger, nullptr);
    EXPECT_NE(BehaviourOn<BankerAreas::StateTrigger>(trigger->GetGameObject()), nullptr);
    Transform* dealer = trigger->Find("Dealer");
    ASSERT_NE(dealer, nullptr);
    ::Animator* animator = dealer->GetGameObject().QueryComponent<::Animator>();
    ASSERT_NE(animator, nullptr);
    auto* controller = dynamic_cast<AnimatorController*>(animator->GetControllerReference().Dereference());
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(controller->GetControllerConstant(), nullptr);
    // The controller's compiled data is read directly, from the first state machine. State 0 is
    // the one it rests in, and state 1 the one that the trigger plays by name.
    const auto& machine = *controller->GetControllerConstant()->m_StateMachineArray[0];
    ASSERT_EQ(machine.m_StateConstantCount, 2u);
    const std::string deal = BankerAreas::StateTrigger::kState;
    // States are stored by an ID and not by their text, and the ID is the CRC32 of the name. The
    // line after goes the other way and asks the controller for the text, so both the hash and the
    // name table are covered.
    EXPECT_EQ(machine.m_StateConstantArray[1]->m_NameID, ComputeCRC32(deal.data(), deal.size()));
    EXPECT_EQ(controller->StringFromID(machine.m_StateConstantArray[1]->m_NameID), deal);
    ASSERT_EQ(controller->GetAnimationClips().size(), 1u);
    EXPECT_NE(controller->GetAnimationClips()[0].Dereference(), nullptr);
    // The path animations the table switches between: the first played forward, the second
    // backward, each on its own path of two points moving its own marker, not the camera.
    Transform* paths = canvas->Find("Paths");
    ASSERT_NE(paths, nullptr);
    BankerAreas::AnimationSwitch* change = BehaviourOn<BankerAreas::AnimationSwitch>(paths->GetGameObject());
    ASSERT_NE(change, nullptr);
    ASSERT_EQ(change->animations->Count(), 2);
    // The order is part of the expectation: index 0 plays forward once and index 1 backward once,
    // and the switch refers to them by the same indexes.
    const int32_t modes[] = {int32_t(GameCore::PlaybackMode::OnceForward), int32_t(GameCore::PlaybackMode::OnceBackward)};
    for (int32_t index = 0; index < 2; ++index)
    {
        Transform* path = paths->Find("Path" + std::to_string(index));
        ASSERT_NE(path, nullptr) << index;
        GameCore::PathAnimator* animator = BehaviourOn<GameCore::PathAnimator>(path->GetGameObject());
        ASSERT_NE(animator, nullptr) << index;
        EXPECT_EQ((*change->animations)[index].Get(), animator) << index;
        EXPECT_EQ(animator->playbackMode, modes[index]) << index;
        // Neither animation plays by itself. If one did, it would move its marker before the
        // switch had chosen between the two.
        EXPECT_FALSE(animator->playOnStart) << index;
        EXPECT_FALSE(animator->cameraTarget) << index;
        ASSERT_TRUE(animator->target) << index;
        EXPECT_EQ(animator->target->get_name()->ToUtf8(), "Marker") << index;
        // The animator and the path sit on the same object, so each animator has to be bound to
        // the path beside it. With two alike objects, a mix-up of the paths would not show in a
        // mere check for null.
        GameCore::AnimationPath* route = BehaviourOn<GameCore::AnimationPath>(path->GetGameObject());
        ASSERT_NE(route, nullptr) << index;
        EXPECT_EQ(animator->path.Get(), route) << index;
        ASSERT_EQ(route->get_PointCount(), 2) << index;
        for (int32_t point = 0; point < 2; ++point)
        {
            ASSERT_TRUE((*route->points)[point]) << index << point;
            // The points refer back to their path, so the link is checked in both directions.
            EXPECT_EQ((*route->points)[point]->path.Get(), route) << index << point;
        }
    }
    for (const char* part : {"Countdown/Tens", "Countdown/Units", "Messages/Message", "DealArrow/Arrow", "Ranks/Root/Hand4/Image",
                             "Ranks/Root/Hand4Top", "Marks/Mark3", "History/Area3Cell10", "OwnInfo/Gold", "Settlement/Root/Third",
                             "AreaTexts/Area3/Own/Value", "AreaTexts/Area3/Total/Value", "ChipLayer/Area3/Slot5", "ChipLayer/Chip5/Mine",
                             "Chips/Highlight5"})
        EXPECT_NE(canvas->Find(part), nullptr) << part;
    // The banker's seat, the bank and the smaller panels, each with the children its start finds.
    for (const char* part : {"BankerInfo/Rounds", "BankerButtons/Apply", "BankerButtons/Cancel", "QueueAnchor/Queue/Content",
                             "QueueAnchor/Queue/Row/Gold", "BankerListHint/Blink", "Bank/Root/InBank", "Bank/Root/Amount",
                             "Bank/Root/Password", "Bank/Root/Mode", "Bank/Root/WithdrawLabel2", "RepeatBets/Root/Caption",
                             "RepeatBets/Root/Pair3B", "RepeatBets/Root/Row", "Rates/Panel/Grid/10", "Phase/Phase4", "Pairs/Second",
                             "SidePanel/Moving", "SidePanel/Rest", "TogglePanel/Panel", "SlidePanel"})
        EXPECT_NE(canvas->Find(part), nullptr) << part;
    Transform* rates = canvas->Find("Rates");
    ASSERT_NE(rates, nullptr);
    ASSERT_NE(BehaviourOn<BankerAreas::RateTableView>(rates->GetGameObject()), nullptr);
    // The reference is read from the behaviour's stored field and not found by name, because the
    // point is whether the field was linked when the prefab was written.
    const sr::Ref<KolviEngine::Transform> grid = BehaviourOn<BankerAreas::RateTableView>(rates->GetGameObject())->grid;
    ASSERT_NE(grid.Get(), nullptr) << "the rate table's grid is stored";
    EXPECT_EQ(grid->get_name()->ToUtf8(), "Grid");
    EXPECT_EQ(grid->get_childCount(), 11);
    // The queue's rows are copies of one template: the content lines them up, each a row high.
    EXPECT_NE(BehaviourOn<ui::VerticalLayoutGroup>(canvas->Find("QueueAnchor/Queue/Content")->GetGameObject()), nullptr);
    ui::LayoutElement* rowSize = BehaviourOn<ui::LayoutElement>(canvas->Find("QueueAnchor/Queue/Row")->GetGameObject());
    ASSERT_NE(rowSize, nullptr);
    // The layout group takes the row's height from its preferred height, so the copies in the list
    // stand 30 apart, not counting any spacing of the group itself.
    EXPECT_EQ(rowSize->get_preferredHeight(), 30.0f);
    EXPECT_NE(BehaviourOn<ui::InputField>(canvas->Find("Bank/Root/Password")->GetGameObject()), nullptr);
    EXPECT_NE(BehaviourOn<ui::Toggle>(canvas->Find("RepeatBets/Root/Pair0A")->GetGameObject()), nullptr);
    for (int32_t kind = 0; kind < 6; ++kind)
    {
        Transform* chip = canvas->Find("Chips/Chip" + std::to_string(kind));
        ASSERT_NE(chip, nullptr) << kind;
        ASSERT_NE(BehaviourOn<BankerAreas::ChipButton>(chip->GetGameObject()), nullptr) << kind;
        // The chip reports itself by this index, so it has to agree with the number in the
        // object's name. A wrong value would let a tap select another chip than the one shown.
        EXPECT_EQ(BehaviourOn<BankerAreas::ChipButton>(chip->GetGameObject())->index, kind);
        EXPECT_NE(BehaviourOn<ui::Button>(chip->GetGameObject()), nullptr) << kind;
    }
    for (int32_t area = 0; area < 4; ++area)
    {
        Transform* button = canvas->Find("AreaButton" + std::to_string(area));
        ASSERT_NE(button, nullptr) << area;
        ASSERT_NE(BehaviourOn<BankerAreas::AreaBetButton>(button->GetGameObject()), nullptr) << area;
        EXPECT_EQ(BehaviourOn<BankerAreas::AreaBetButton>(button->GetGameObject())->area, area);
    }
    for (const std::string& name : GamesContent::BankerClipNames())
    {
        auto* clip = dynamic_cast<AudioClip*>(LoadAssetSync(*bundle, name, AudioClip::kClassID));
        ASSERT_NE(clip, nullptr) << name;
        EXPECT_GT(clip->GetSampleCount(), 0u) << name;
    }
}

// The interface root's panels: each part a panel looks for, by its name, with what it is read as.
// The landlord table holds the seat figures (each seat's two figures on animators that know every
// state the panel plays, the twelve rows of face-down cards and the three seats' twenty slots,
// each seat's under one container) and the hand effects' 54 slots, all hidden; the card area's
// played rows stay hidden, so a hand is drawn once; the set-up registers both panels; and each
// card byte's played card is a prefab showing its small face.
TEST_F(BundleWidgetTest, TheLandlordExtraBundleHoldsTheSeatFiguresTheHandEffectsAndAPlayedCardPerByte)
{
    using Figures = Landlord::SeatFiguresPanel;
    using Effects = Landlord::HandEffectPanel;
    Kolvi::GameObject* table = LandlordPrefab(Landlord::TableSetupCommand::kTablePrefab);
    ASSERT_NE(table, nullptr);
    // LandlordPrefab leaves the bundle in the member, so this is valid only after that call has
    // returned a prefab.
    AssetBundle* bundle = m_LandlordBundle;
    Transform* figures = table->QueryTransform()->Find(Figures::kPanelName);
    ASSERT_NE(figures, nullptr);
    EXPECT_NE(BehaviourOn<Figures>(figures->GetGameObject()), nullptr);
    // The waiting states are taken in full. Of the numbered families a few members stand for the
    // rest: one entering and one clock state, and the expressions 0 and 10.
    std::vector<std::string> states(Figures::kWaiting.begin(), Figures::kWaiting.end());
    for (const char* state : {Figures::kEntering[2], Figures::kPlaying, Figures::kBigPlay, Figures::kPass, Figures::kBombReaction,
                              Figures::kFourReaction, Figures::kClockStates[2], "expression_0", "expression_10"})
        states.emplace_back(state);
    // The two other seats have a root of their own with figures A and B below it, while the own
    // seat's two figures hang directly on the panel. Together that makes 2 * 2 + 2 = 6 figures.
    const std::string seat0 = Figures::kSeat0Root, seat1 = Figures::kSeat1Root;
    for (const std::string& figure : {seat0 + "/" + Figures::kFigureA, seat0 + "/" + Figures::kFigureB, seat1 + "/" + Figures::kFigureA,
                                      seat1 + "/" + Figures::kFigureB, std::string(Figures::kOwnFigureA), std::string(Figures::kOwnFigureB)})
    {
        Transform* found = figures->Find(figure);
        ASSERT_NE(found, nullptr) << figure;
        EXPECT_FALSE(found->GetGameObject().IsSelfActive()) << figure << " shows only with a player seated";
        ::Animator* animator = found->GetGameObject().QueryComponent<::Animator>();
        ASSERT_NE(animator, nullptr) << figure;
        auto* controller = dynamic_cast<AnimatorController*>(animator->GetControllerReference().Dereference());
        ASSERT_NE(controller, nullptr) << figure;
        ASSERT_NE(controller->GetControllerConstant(), nullptr) << figure;
        const auto& machine = *controller->GetControllerConstant()->m_StateMachineArray[0];
        // The names are collected in a set, because a state is played by name and its position
        // does not matter. The exception is position 0, the state a controller begins in, which is
        // checked on its own.
        std::set<std::string> named;
        for (uint32_t i = 0; i < machine.m_StateConstantCount; ++i)
            named.insert(controller->StringFromID(machine.m_StateConstantArray[i]->m_NameID));
        EXPECT_EQ(controller->StringFromID(machine.m_StateConstantArray[0]->m_NameID), Figures::kWaiting[0]) << "the resting state";
        for (const std::string& state : states)
            EXPECT_TRUE(named.contains(state)) << figure << ": " << state;
    }
    // The seats' roots are active while the figures under them are hidden. An active child of an
    // inactive parent is not shown, so with the roots on, it is enough to activate the figure
    // itself.
    for (const char* seat : {Figures::kSeat0Root, Figures::kSeat1Root})
        EXPECT_TRUE(figures->Find(seat)->GetGameObject().IsSelfActive()) << seat;
    ASSERT_NE(figures->Find(Figures::kEffect), nullptr);
    for (size_t row = 0; row < Figures::kRowPrefixes.size(); ++row)
        for (size_t i = 0; i < Figures::kRow; ++i)
        {
            // A name is the row's prefix followed by the position in the row. For the slots the
            // prefix includes the container, which is why a plain lookup from the panel reaches
            // them.
            const std::string name = Figures::kRowPrefixes[row] + std::to_string(i);
            Transform* element = figures->Find(name);
            ASSERT_NE(element, nullptr) << name;
            // The slots are places; the face-down cards show as the counts ask.
            if (row >= 3)
                EXPECT_FALSE(element->GetGameObject().IsSelfActive()) << name;
        }
    // The exact count shows that a container holds its seat's slots and nothing besides. A stray
    // child would shift any code that goes by child index.
    for (const char* container : {"Played0", "Played1", "PlayedOwn"})
        EXPECT_EQ(figures->Find(container)->GetChildCount(), int32_t(Figures::kRow)) << container;

    Transform* effects = table->QueryTransform()->Find(Effects::kPanelName);
    ASSERT_NE(effects, nullptr);
    EXPECT_NE(BehaviourOn<Effects>(effects->GetGameObject()), nullptr);
    for (size_t seat = 0; seat < Effects::kSeats; ++seat)
        for (size_t slot = 0; slot < Effects::kSlots; ++slot)
        {
            // The name joins the seat and the slot with an underscore, so seat 1 and slot 12 give
            // Effect1_12, which cannot be confused with seat 11 and slot 2.
            const std::string name = "Effect" + std::to_string(seat) + "_" + std::to_string(slot);
            Transform* effect = effects->Find(name);
            ASSERT_NE(effect, nullptr) << name;
            EXPECT_FALSE(effect->GetGameObject().IsSelfActive()) << name;
            EXPECT_NE(BehaviourOn<GameCore::HideAfterSeconds>(effect->GetGameObject()), nullptr) << name << " hides itself again";
        }
    for (const char* played : Landlord::CardAreaPanel::kPlayedTemplates)
    {
        // The constant is a path to the template inside a row, and only the part before the first
        // slash is kept. A path of the form Row/Card gives Row, the object whose hidden state
        // matters here.
        const std::string row = std::string(played).substr(0, std::string(played).find('/'));
        Transform* found = table->QueryTransform()->Find(std::string(Landlord::CardAreaPanel::kPanelName) + "/" + row);
        ASSERT_NE(found, nullptr) << row;
        EXPECT_FALSE(found->GetGameObject().IsSelfActive()) << row;
    }
    // The set-up works through this list of names to register the panels, so a panel present in
    // the prefab but absent from the list would not be registered. The names are compared as
    // string views, by their content and not by address.
    const auto& further = Landlord::TableSetupCommand::FurtherPanels();
    for (const std::string_view panel : {std::string_view(Figures::kPanelName), std::string_view(Effects::kPanelName),
                                         std::string_view(Landlord::ReadyChoicePanel::kPanelName)})
        EXPECT_NE(std::find(further.begin(), further.end(), panel), further.end()) << panel;
    // The ready panel's marks, buttons and clock wait hidden for the rules or the deal.
    Transform* ready = table->QueryTransform()->Find(Landlord::ReadyChoicePanel::kPanelName);
    ASSERT_NE(ready, nullptr);
    EXPECT_NE(BehaviourOn<Landlord::ReadyChoicePanel>(ready->GetGameObject()), nullptr);
    for (const char* child : {Landlord::ReadyChoicePanel::kMarks[0], Landlord::ReadyChoicePanel::kMarks[1], Landlord::ReadyChoicePanel::kMarks[2],
                              Landlord::ReadyChoicePanel::kReadyWithOption, Landlord::ReadyChoicePanel::kReady,
                              Landlord::ReadyChoicePanel::kClock, Landlord::ReadyChoicePanel::kChoice})
    {
        Transform* found = ready->Find(child);
        ASSERT_NE(found, nullptr) << child;
        EXPECT_FALSE(found->GetGameObject().IsSelfActive()) << child;
    }

    for (const uint8_t card : GamesContent::LandlordCards())
    {
        // The prefix is a path as the panel uses it, so the card's byte is appended first and the
        // result is then reduced to the asset's name.
        const std::string name = GameCore::AssetNameOf(Figures::kCardPrefabPrefix + std::to_string(card));
        auto* prefab = dynamic_cast<Kolvi::GameObject*>(LoadAssetSync(*bundle, name, Kolvi::GameObject::kClassID));
        ASSERT_NE(prefab, nullptr) << name;
        ui::Image* face = BehaviourOn<ui::Image>(*prefab);
        ASSERT_NE(face, nullptr) << name;
        auto* sprite = dynamic_cast<Sprite*>(LoadAssetSync(*bundle, GamesContent::LandlordSmallFace(card), Sprite::kClassID));
        ASSERT_NE(sprite, nullptr) << name;
        // Comparing IDs proves that the prefab's image and the face loaded by name are one sprite,
        // so a card that shows its neighbour's face is caught.
        EXPECT_EQ(InstanceIDOf(face->get_sprite()), sprite->GetInstanceID()) << name << " shows its own small face";
    }
}

// The chat window in the landlord bundle's side prefab: every child the panel binds, with its
// component, the four window parts collapsed, a face in the grid and a sprite for each of the 27.
TEST_F(BundleWidgetTest, TheLandlordSidePrefabHoldsTheChatWindowWithItsFacesAndTemplates)
{
    using Chat = Landlord::LandlordChatPanel;
    using Landlord::FacePicker;
    Kolvi::GameObject* side = LandlordPrefab(Landlord::SideSetupCommand::kSidePrefab);
    ASSERT_NE(side, nullptr);
    AssetBundle* bundle = m_LandlordBundle;
    Transform* chat = side->QueryTransform()->Find(Chat::kPanelName);
    ASSERT_NE(chat, nullptr);
    EXPECT_NE(BehaviourOn<Chat>(chat->GetGameObject()), nullptr);
    // A missing child is reported here with its path and null is returned. The callers test the
    // result with an if, so one missing part neither ends the test nor leads to a null access, and
    // the parts after it are still checked.
    const auto found = [&](const std::string& at) {
        Transform* child = chat->Find(at);
        EXPECT_NE(child, nullptr) << at;
        return child;
    };
    for (const char* part : {Chat::kChatRoot, Chat::kList, Chat::kFaces, Chat::kVoice})
        if (Transform* child = found(part))
            EXPECT_FALSE(child->GetGameObject().IsSelfActive()) << part << " waits for the window button";
    if (Transform* input = found(Chat::kInput))
        EXPECT_NE(BehaviourOn<ui::InputField>(input->GetGameObject()), nullptr);
    if (Transform* list = found(Chat::kList))
        EXPECT_NE(BehaviourOn<ui::ScrollRect>(list->GetGameObject()), nullptr);
    for (const char* button : {Chat::kSend, Chat::kPhraseButton, Chat::kWindowButton})
        if (Transform* child = found(button))
            EXPECT_NE(BehaviourOn<ui::Button>(child->GetGameObject()), nullptr) << button;
    for (const std::string& template_ : {std::string(Chat::kPhraseTemplate) + "/" + Chat::kPhraseText,
                                         std::string(Chat::kLineTemplate) + "/" + Chat::kLineName,
                                         std::string(Chat::kLineTemplate) + "/" + Chat::kLineText})
        if (Transform* text = found(template_))
            EXPECT_NE(BehaviourOn<ui::Text>(text->GetGameObject()), nullptr) << template_;
    for (const char* image : {Chat::kLinePortrait, Chat::kLineFace, Chat::kLineVoiceFill})
        if (Transform* child = found(std::string(Chat::kLineTemplate) + "/" + image))
            EXPECT_NE(BehaviourOn<ui::Image>(child->GetGameObject()), nullptr) << image;
    // The stacks size the clones by the templates' preferred heights: a line and a phrase item high.
    for (const auto& [template_, height] : {std::pair<const char*, float>{Chat::kLineTemplate, Chat::kLineHeight},
                                           std::pair<const char*, float>{Chat::kPhraseTemplate, 44.0f}})
        if (Transform* child = found(template_))
        {
            ui::LayoutElement* size = BehaviourOn<ui::LayoutElement>(child->GetGameObject());
            ASSERT_NE(size, nullptr) << template_;
            EXPECT_EQ(size->get_preferredHeight(), height) << template_;
        }
    // Here it is enough that the children exist, and the lambda records that itself, so its result
    // is not used.
    for (const char* child : {Landlord::VoiceRecordButton::kRelayChild, Landlord::VoiceRecordButton::kRecordingView,
                              Landlord::VoiceRecordButton::kLevelImage, Landlord::VoiceRecordButton::kCancelView})
        found(std::string(Chat::kVoice) + "/" + child);
    found(std::string(Chat::kFaces) + "/" + FacePicker::kToggleChild);
    for (int32_t face = 0; face < FacePicker::kFaces; ++face)
    {
        // The path goes from the face window through the grid to the numbered cell. The cell's
        // picture child is looked up below it, since that is the part that shows the face.
        const std::string cell = std::string(Chat::kFaces) + "/" + FacePicker::kGridChild + "/" + FacePicker::kFacePrefix + std::to_string(face);
        found(cell + "/" + Landlord::FaceButton::kImageChild);
        // The sprites' prefix belongs to the seat panel and not to the chat, so the faces in the
        // picker and the emoticons at the seats are the same pictures under the same names.
        const std::string sprite = Landlord::SeatInfoPanel::kEmoticonPrefix + std::to_string(face);
        EXPECT_NE(LoadAssetSync(*bundle, sprite, Sprite::kClassID), nullptr) << sprite;
    }
}

TEST_F(BundleWidgetTest, TheLandlordBundleHoldsTheMenuTheSettingsAndTheMusicBackgroundsWithTheirClips)
{
    using Landlord::MusicBackgroundPanel;
    using Landlord::SettingsPanel;
    Kolvi::GameObject* side = LandlordPrefab(Landlord::SideSetupCommand::kSidePrefab);
    ASSERT_NE(side, nullptr);
    AssetBundle* bundle = m_LandlordBundle;
    Transform* menu = side->QueryTransform()->Find(Landlord::TableMenuPanel::kPanelName);
    ASSERT_NE(menu, nullptr);
    EXPECT_NE(BehaviourOn<Landlord::TableMenuPanel>(menu->GetGameObject()), nullptr);
    for (const char* button : Landlord::TableMenuPanel::kButtons)
    {
        Transform* found = menu->Find(button);
        ASSERT_NE(found, nullptr) << button;
        EXPECT_NE(BehaviourOn<ui::Button>(found->GetGameObject()), nullptr) << button;
    }
    Transform* settings = side->QueryTransform()->Find(SettingsPanel::kPanelName);
    ASSERT_NE(settings, nullptr);
    EXPECT_FALSE(settings->GetGameObject().IsSelfActive()) << "closed until the menu opens it";
    EXPECT_NE(BehaviourOn<SettingsPanel>(settings->GetGameObject()), nullptr);
    for (const char* slider : {SettingsPanel::kEffectSlider, SettingsPanel::kMusicSlider})
    {
        Transform* found = settings->Find(slider);
        ASSERT_NE(found, nullptr) << slider;
        EXPECT_NE(BehaviourOn<ui::Slider>(found->GetGameObject()), nullptr) << slider;
    }
    for (const char* option : SettingsPanel::kOptionToggles)
    {
        // The option toggles are grouped under an Options object, and the constants hold the name
        // below it, so the group is added to the path here.
        Transform* found = settings->Find(std::string("Options/") + option);
        ASSERT_NE(found, nullptr) << option;
        EXPECT_NE(BehaviourOn<ui::Toggle>(found->GetGameObject()), nullptr) << option;
    }
    ASSERT_NE(settings->Find(SettingsPanel::kClose), nullptr);

    // The side prefab was what the helper returned. The table comes from the same bundle, so it is
    // loaded from there, which saves writing the hall's content a second time.
    auto* table = dynamic_cast<Kolvi::GameObject*>(
        LoadAssetSync(*bundle, GameCore::AssetNameOf(Landlord::TableSetupCommand::kTablePrefab), Kolvi::GameObject::kClassID));
    ASSERT_NE(table, nullptr);
    Transform* backgrounds = table->QueryTransform()->Find(MusicBackgroundPanel::kPanelName);
    ASSERT_NE(backgrounds, nullptr);
    // On a canvas the siblings are drawn in their order, so being child 0 puts the backgrounds
    // behind the table's other panels. Adding another panel ahead of this one in the writer would
    // break that.
    EXPECT_EQ(&table->QueryTransform()->GetChild(0), backgrounds) << "under everything";
    EXPECT_NE(BehaviourOn<MusicBackgroundPanel>(backgrounds->GetGameObject()), nullptr);
    const auto& further = Landlord::TableSetupCommand::FurtherPanels();
    EXPECT_NE(std::find(further.begin(), further.end(), std::string_view(MusicBackgroundPanel::kPanelName)), further.end());
    for (int32_t option = 0; option < MusicBackgroundPanel::kOptions; ++option)
    {
        // An option's number selects both its background object and its music clip, so the two are
        // checked in the same round and cannot end up with different counts.
        const std::string name = MusicBackgroundPanel::kBackgroundPrefix + std::to_string(option);
        Transform* found = backgrounds->Find(name);
        ASSERT_NE(found, nullptr) << name;
        EXPECT_FALSE(found->GetGameObject().IsSelfActive()) << name << " waits for the table's start";
        const std::string clip = GameCore::AssetNameOf(MusicBackgroundPanel::MusicClip(option));
        EXPECT_NE(dynamic_cast<AudioClip*>(LoadAssetSync(*bundle, clip, AudioClip::kClassID)), nullptr) << clip;
    }
}

TEST_F(BundleWidgetTest, TheLandlordBundleHoldsTheRoomBarWithItsVoteRowAndTheClosedRoomSummary)
{
    using Landlord::RoomInfoBar;
    using Landlord::RoomSummaryPanel;
    Kolvi::GameObject* table = LandlordPrefab(Landlord::TableSetupCommand::kTablePrefab);
    ASSERT_NE(table, nullptr);
    const auto& further = Landlord::TableSetupCommand::FurtherPanels();
    for (const char* panel : {"RoomInfoBar", RoomSummaryPanel::kPanelName})
        EXPECT_NE(std::find(further.begin(), further.end(), std::string_view(panel)), further.end()) << panel;

    Transform* bar = table->QueryTransform()->Find("RoomInfoBar");
    ASSERT_NE(bar, nullptr);
    EXPECT_NE(BehaviourOn<RoomInfoBar>(bar->GetGameObject()), nullptr);
    for (const char* text : {RoomInfoBar::kRoomNumberText, RoomInfoBar::kRoundText})
    {
        Transform* found = bar->Find(text);
        ASSERT_NE(found, nullptr) << text;
        EXPECT_NE(BehaviourOn<ui::Text>(found->GetGameObject()), nullptr) << text;
    }
    for (const char* button : {RoomInfoBar::kDissolveButton, RoomInfoBar::kInviteButton})
    {
        Transform* found = bar->Find(button);
        ASSERT_NE(found, nullptr) << button;
        EXPECT_NE(BehaviourOn<ui::Button>(found->GetGameObject()), nullptr) << button;
        EXPECT_FALSE(found->GetGameObject().IsSelfActive()) << button << " waits for the bar";
    }
    // The label is the button's first child and is taken by index, so it is asserted first that
    // there is a child at all.
    ASSERT_GT(bar->Find(RoomInfoBar::kDissolveButton)->GetChildCount(), 0);
    EXPECT_NE(BehaviourOn<ui::Text>(bar->Find(RoomInfoBar::kDissolveButton)->GetChild(0).GetGameObject()), nullptr) << "its label";
    Transform* votes = bar->Find(RoomInfoBar::kVotePanel);
    ASSERT_NE(votes, nullptr);
    // Hidden by a zero scale, so the vote panel's object is still found by its path like any
    // other.
    EXPECT_EQ(votes->GetLocalScale(), Vector3f(0, 0, 0)) << "hidden until a vote";
    Transform* voteRow = votes->Find(Landlord::DissolveVotePanel::kRowTemplate);
    ASSERT_NE(voteRow, nullptr);
    EXPECT_NE(BehaviourOn<Landlord::DissolveVoteRow>(voteRow->GetGameObject()), nullptr);
    for (const char* text : {Landlord::DissolveVoteRow::kNameText, Landlord::DissolveVoteRow::kStateText})
        EXPECT_NE(voteRow->Find(text), nullptr) << text;

    Transform* summary = table->QueryTransform()->Find(RoomSummaryPanel::kPanelName);
    ASSERT_NE(summary, nullptr);
    EXPECT_NE(BehaviourOn<RoomSummaryPanel>(summary->GetGameObject()), nullptr);
    Transform* content = summary->Find(RoomSummaryPanel::kContent);
    ASSERT_NE(content, nullptr);
    EXPECT_FALSE(content->GetGameObject().IsSelfActive()) << "closed until the room is over";
    for (const char* button : {RoomSummaryPanel::kShareButton, RoomSummaryPanel::kLeaveButton})
    {
        Transform* found = summary->Find(button);
        ASSERT_NE(found, nullptr) << button;
        EXPECT_NE(BehaviourOn<ui::Button>(found->GetGameObject()), nullptr) << button;
    }
    ASSERT_NE(summary->Find(RoomSummaryPanel::kRoomNumberLabel), nullptr);
    Transform* row = summary->Find(RoomSummaryPanel::kRowTemplate);
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->GetGameObject().IsSelfActive()) << "the template";
    // The fixed columns are listed by hand, and the values are appended from the panel's own list,
    // so a value column added there is checked too.
    std::vector<const char*> parts = {RoomSummaryPanel::kFlag, RoomSummaryPanel::kAvatar, RoomSummaryPanel::kName, RoomSummaryPanel::kTotal};
    parts.insert(parts.end(), RoomSummaryPanel::kValues.begin(), RoomSummaryPanel::kValues.end());
    for (const char* part : parts)
        EXPECT_NE(row->Find(part), nullptr) << part;
}

TEST_F(BundleWidgetTest, TheRouletteExtraBundleHoldsTheInterfacePanelsWithTheirParts)
{
    using Roulette::TableUi;
    ASSERT_EQ(WriteHallContent(PathOf("HallContent")), "");
    const std::string path =
        PathOf("HallContent/content/ios/") + GameCore::BundlePaths::GetBundleName(GamesContent::kRouletteGameId, 0);
    AssetBundle* bundle = Load(path, GameCore::BundleScrambler::kDefaultKey);
    ASSERT_NE(bundle, nullptr);
    // What a part is read as. A part marked kAny is expected to carry no text, no image and no
    // button on its own object, and a button is expected to have an image as well.
    enum Part { kAny, kText, kImage, kButton };
    const struct
    {
        const char* prefab;
        const char* part;
        Part kind;
    } cases[] = {
        {TableUi::kResultPrefab, Roulette::ResultPanel::kDialName, kAny},
        {TableUi::kResultPrefab, Roulette::ResultPanel::kBackgroundName, kImage},
        {TableUi::kResultPrefab, Roulette::ResultPanel::kNumberName, kText},
        {TableUi::kMessagePrefab, Roulette::MessagePanel::kTextName, kText},
        {TableUi::kTopPrefab, Roulette::TopPanel::kAmountName, kText},
        {TableUi::kDesignatePrefab, Roulette::DesignatePanel::kEntryName, kText},
        {TableUi::kDesignatePrefab, Roulette::DesignatePanel::kConfirmName, kButton},
        {TableUi::kDesignatePrefab, Roulette::DesignatePanel::kCancelName, kButton},
        {TableUi::kChipPanelPrefab, "Chips/Chip1", kImage},
        {TableUi::kChipPanelPrefab, "Chips/Chip5/Amount", kText},
        {TableUi::kChipPanelPrefab, "Chips/Marker", kImage},
        {TableUi::kChipPanelPrefab, "Undo", kImage},
        {TableUi::kChipPanelPrefab, Roulette::ChipPanel::kConfirmName, kButton},
        {TableUi::kBetInfoPrefab, Roulette::BetInfoPanel::kCountdownName, kAny},
        {TableUi::kBetInfoPrefab, "Countdown/Fill Area/Fill", kImage},
        {TableUi::kBetInfoPrefab, Roulette::BetInfoPanel::kCountdownTextName, kText},
        {TableUi::kBetInfoPrefab, Roulette::BetInfoPanel::kGoldName, kText},
        {TableUi::kBetInfoPrefab, Roulette::BetInfoPanel::kNameName, kText},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.prefab) + "/" + c.part);
        auto* panel = dynamic_cast<Kolvi::GameObject*>(LoadAssetSync(*bundle, c.prefab, Kolvi::GameObject::kClassID));
        ASSERT_NE(panel, nullptr);
        Transform* part = panel->QueryTransform()->Find(c.part);
        ASSERT_NE(part, nullptr);
        Kolvi::GameObject& object = part->GetGameObject();
        // The three comparisons work in both directions: the component has to be there when the
        // kind asks for it and absent when it does not. A part of kind kText with an image on it
        // fails as surely as an image part without one.
        EXPECT_EQ(BehaviourOn<ui::Text>(object) != nullptr, c.kind == kText);
        EXPECT_EQ(BehaviourOn<ui::Image>(object) != nullptr, c.kind == kImage || c.kind == kButton);
        EXPECT_EQ(BehaviourOn<ui::Button>(object) != nullptr, c.kind == kButton);
    }
    // The message box is an image, as it sizes itself; its copy gets the panel's behaviour under the canvas.
    auto* message = dynamic_cast<Kolvi::GameObject*>(LoadAssetSync(*bundle, TableUi::kMessagePrefab, Kolvi::GameObject::kClassID));
    // Here the prefab's root is looked at and not one of its children. It must not bring the
    // panel's behaviour along, since the copy made from it is given one, and it would otherwise
    // carry two.
    ASSERT_NE(message, nullptr);
    EXPECT_NE(BehaviourOn<ui::Image>(*message), nullptr);
    EXPECT_EQ(BehaviourOn<Roulette::MessagePanel>(*message), nullptr);
    for (const char* sprite : {Roulette::ResultPanel::kGreenSprite, Roulette::ResultPanel::kRedSprite})
        EXPECT_NE(dynamic_cast<Sprite*>(LoadAssetSync(*bundle, sprite, Sprite::kClassID)), nullptr) << sprite;
    // Each chip's picture, plain and selected, as the chip button asks for them.
    for (int32_t id = 1; id <= 5; ++id)
        for (const std::string& sprite : {Roulette::ChipButton::SpriteNameOf(id), Roulette::ChipButton::SpriteNameOf(id) + Roulette::ChipButton::kSelectedSuffix})
            EXPECT_NE(dynamic_cast<Sprite*>(LoadAssetSync(*bundle, sprite.c_str(), Sprite::kClassID)), nullptr) << sprite;
}

TEST_F(BundleWidgetTest, TheGemExtraBundleHoldsItsRootWithTheBoardAndAPiecePerKind)
{
    ASSERT_EQ(WriteHallContent(PathOf("HallContent")), "");
    const std::string path = PathOf("HallContent/content/ios/") + GameCore::BundlePaths::GetBundleName(GamesContent::kGemGameId, 0);
    AssetBundle* bundle = Load(path, GameCore::BundleScrambler::kDefaultKey);
    ASSERT_NE(bundle, nullptr);
    for (const std::string& name : GamesContent::GemClipNames())
    {
        auto* clip = dynamic_cast<AudioClip*>(LoadAssetSync(*bundle, name, AudioClip::kClassID));
        ASSERT_NE(clip, nullptr) << name;
        EXPECT_GT(clip->GetSampleCount(), 0u) << name;
    }
    auto* root = dynamic_cast<Kolvi::GameObject*>(LoadAssetSync(*bundle, GemBoard::GemAssets::kRootName, Kolvi::GameObject::kClassID));
    ASSERT_NE(root, nullptr);
    GemBoard::GemTableView* view = BehaviourOn<GemBoard::GemTableView>(*root);
    ASSERT_NE(view, nullptr);
    // These fields are set while the prefab is written. An empty one would not disturb the
    // loading, and would show only when the view first used it.
    EXPECT_TRUE(view->grid && view->stageTitle && view->goldText && view->counterText);
    ASSERT_TRUE(view->betPanel && view->autoPlay);
    ASSERT_EQ(view->betPanel->slots->Count(), GemBoard::BetPanel::kSlotCount);
    for (int32_t slot = 0; slot < GemBoard::BetPanel::kSlotCount; ++slot)
    {
        const sr::Ref<GemBoard::BetSlot> shown = (*view->betPanel->slots)[slot];
        EXPECT_TRUE(shown->stakeText && shown->litObject && shown->unlitObject) << slot;
    }
    EXPECT_TRUE(view->betPanel->countUpButton && view->betPanel->countDownButton && view->betPanel->stakeUpButton &&
                view->betPanel->stakeDownButton && view->betPanel->countText && view->betPanel->stakeText);
    EXPECT_TRUE(view->autoPlay->startControl && view->autoPlay->companionControl && view->autoPlay->stopControl);
    ASSERT_TRUE(view->markTable);
    ASSERT_EQ(view->markTable->rows->Count(), GemBoard::MarkTableView::kRowCount);
    // Each row has to hold a full set of indicators, since the marks are addressed by row and
    // position.
    for (int32_t row = 0; row < GemBoard::MarkTableView::kRowCount; ++row)
        EXPECT_EQ((*view->markTable->rows)[row]->indicators->Count(), GemBoard::MarkRowView::kLength) << row;
    // The bonus in the board's place: the path's texts, the triangle's pegs, the rolling ball, the
    // figures, the start and the payout panel with its close.
    ASSERT_TRUE(view->bonusPanel);
    const GemBoard::BonusPanel& bonus = *view->bonusPanel;
    EXPECT_EQ(bonus.pathTexts->Count(), int32_t(GemBoard::kBonusPathSteps));
    ASSERT_EQ(bonus.pegs->Count(), GemBoard::BonusPanel::kPegCount);
    // The pegs are addressed by number, so the list's order has to match the numbers in their
    // names. A list of the right length in another order would send the ball to the wrong pegs.
    for (int32_t peg = 0; peg < GemBoard::BonusPanel::kPegCount; ++peg)
        EXPECT_EQ((*bonus.pegs)[peg]->get_name()->ToUtf8(), "Peg" + std::to_string(peg));
    ASSERT_TRUE(bonus.ball && bonus.ball->animation && bonus.ball->animation->frames);
    EXPECT_EQ(bonus.ball->animation->frames->Length(), 4u);
    EXPECT_TRUE(bonus.firstText && bonus.secondText && bonus.startButton);
    ASSERT_TRUE(bonus.payoutPanel);
    EXPECT_TRUE(bonus.payoutPanel->totalText && bonus.payoutPanel->amountText && bonus.payoutPanel->closeButton);
    Transform* gridObject = root->QueryTransform()->Find("Grid");
    ASSERT_NE(gridObject, nullptr);
    GemBoard::GemGrid* grid = BehaviourOn<GemBoard::GemGrid>(gridObject->GetGameObject());
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->columns->Count(), GemBoard::kColumns);
    for (int32_t column = 0; column < GemBoard::kColumns; ++column)
        EXPECT_EQ((*grid->columns)[column]->get_name()->ToUtf8(), "Column" + std::to_string(column));
    // Element kind - 1 is the prefab of that kind, with both animations the piece looks up.
    ASSERT_EQ(grid->prefabs->Count(), GemBoard::kLastKind);
    // The kinds start at 1 and the list at 0, so kind 1 is Gem1 at index 0 and the last kind is at
    // index kLastKind - 1.
    for (int32_t kind = 1; kind <= GemBoard::kLastKind; ++kind)
    {
        SCOPED_TRACE(kind);
        Transform* piece = gridObject->Find("Pieces/Gem" + std::to_string(kind));
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ((*grid->prefabs)[kind - 1]->get_name()->ToUtf8(), "Gem" + std::to_string(kind));
        EXPECT_NE(BehaviourOn<GemBoard::GemPiece>(piece->GetGameObject()), nullptr);
        for (const char* part : {GemBoard::GemPiece::kIdleName, GemBoard::GemPiece::kExplosionName})
        {
            Transform* animationObject = piece->Find(part);
            ASSERT_NE(animationObject, nullptr) << part;
            GameCore::FrameAnimation* animation = BehaviourOn<GameCore::FrameAnimation>(animationObject->GetGameObject());
            ASSERT_NE(animation, nullptr) << part;
            ASSERT_TRUE(animation->frames) << part;
            // A still picture is written as an animation of one frame, so the piece can treat the
            // idle and the explosion part like any other animation.
            EXPECT_EQ(animation->frames->Length(), 1u) << part;
        }
        auto* sprite = dynamic_cast<Sprite*>(LoadAssetSync(*bundle, GamesContent::GemSprite(kind), Sprite::kClassID));
        EXPECT_NE(sprite, nullptr) << "the kind's own picture";
    }
    // The pieces lie under a holder that is inactive, so they are not drawn on the board although
    // the prefab contains them. A copy placed elsewhere is not affected by the holder.
    EXPECT_FALSE(gridObject->Find("Pieces")->GetGameObject().IsSelfActive()) << "the prefabs are only copied";
    // The score popups' spawner over the board, its popup under a hidden holder with an icon per
    // kind 2 to 16, its icon image and its two numbers.
    Transform* effectsObject = root->QueryTransform()->Find("Effects");
    ASSERT_NE(effectsObject, nullptr);
    GemBoard::EffectSpawner* spawner = BehaviourOn<GemBoard::EffectSpawner>(effectsObject->GetGameObject());
    ASSERT_NE(spawner, nullptr);
    ASSERT_TRUE(spawner->popupPrefab);
    Transform* popupObject = effectsObject->Find("Pieces/Popup");
    ASSERT_NE(popupObject, nullptr);
    EXPECT_EQ(spawner->popupPrefab->get_name()->ToUtf8(), "Popup");
    EXPECT_FALSE(effectsObject->Find("Pieces")->GetGameObject().IsSelfActive()) << "the popup is only copied";
    GemBoard::ScorePopup* popup = BehaviourOn<GemBoard::ScorePopup>(popupObject->GetGameObject());
    ASSERT_NE(popup, nullptr);
    // Kinds 2 to 16 have an icon and kind 1 has none, so there is one fewer than there are kinds:
    // 16 - 1 = 15.
    EXPECT_EQ(popup->icons->Count(), GemBoard::kLastKind - 1);
    EXPECT_TRUE(popup->icon && popup->countText && popup->winText);
}

// The Bet15 table as its scene holds it: the settings panel on its marks and points, the info
// panel finding its seven widgets with the pages in its body, the value panel's area buttons
// choosing their areas, the scroll widget, and the pieces and markers each on a controller with
// a state per number.
TEST_F(BundleWidgetTest, TheBet15TableBindsItsPanelsAndScrollWidgetAndRunsItsPiecesAndMarkersOnControllers)
{
    namespace table = Bet15::Scene;
    BundleDescription description;
    description.bundleName = "games/106/table";
    GamesContent::AddBet15TablePrefab(description);
    AssetBundle* bundle = WriteAndLoad(description, "bet15.bundle");
    ASSERT_NE(bundle, nullptr);
    auto* root = dynamic_cast<Kolvi::GameObject*>(LoadAssetSync(*bundle, "Bet15Table", Kolvi::GameObject::kClassID));
    ASSERT_NE(root, nullptr);
    Transform* canvas = root->QueryTransform();
    // Returns null for a path that does not exist, so the caller can assert on it. The return type
    // is spelled out because the two branches of the conditional are a pointer and nullptr.
    const auto objectAt = [canvas](const std::string& path) -> Kolvi::GameObject* {
        Transform* found = canvas->Find(path);
        return found ? &found->GetGameObject() : nullptr;
    };

    Kolvi::GameObject* settingsObject = objectAt("Settings");
    ASSERT_NE(settingsObject, nullptr);
    auto* settings = BehaviourOn<table::Bet15SettingsPanel>(*settingsObject);
    ASSERT_NE(settings, nullptr);
    const std::pair<sr::Ref<KolviEngine::GameObject>, const char*> marks[] = {
        {settings->musicOnMark, "MusicOn"}, {settings->musicOffMark, "MusicOff"}, {settings->effectsOnMark, "EffectsOn"}, {settings->effectsOffMark, "EffectsOff"}};
    for (const auto& [mark, name] : marks)
    {
        Kolvi::GameObject* written = objectAt(std::string("Settings/") + name);
        ASSERT_NE(written, nullptr) << name;
        EXPECT_EQ(InstanceIDOf(mark), written->GetInstanceID()) << name;
        // The expected state is read off the name: MusicOn and EffectsOn have to be active, and
        // MusicOff and EffectsOff hidden.
        EXPECT_EQ(written->IsSelfActive(), std::string_view(name).ends_with("On")) << "the switches start on: " << name;
        EXPECT_NE(BehaviourOn<ui::Button>(*written), nullptr) << name;
    }
    ASSERT_NE(objectAt("SettingsOpenPoint"), nullptr);
    ASSERT_NE(objectAt("SettingsClosedPoint"), nullptr);
    // The fields refer to transforms and not to game objects, so the ID compared with is the one
    // of the point's transform.
    EXPECT_EQ(InstanceIDOf(settings->openPoint), objectAt("SettingsOpenPoint")->QueryTransform()->GetInstanceID());
    EXPECT_EQ(InstanceIDOf(settings->closedPoint), objectAt("SettingsClosedPoint")->QueryTransform()->GetInstanceID());
    EXPECT_EQ(objectAt("SettingsClosedPoint")->QueryTransform()->GetLocalPosition(), settingsObject->QueryTransform()->GetLocalPosition())
        << "the panel starts at its closed point";
    EXPECT_NE(objectAt("SettingsButton"), nullptr);

    Kolvi::GameObject* infoObject = objectAt("Info");
    ASSERT_NE(infoObject, nullptr);
    auto* info = BehaviourOn<table::Bet15InfoPanel>(*infoObject);
    ASSERT_NE(info, nullptr);
    // Called by hand, because the test loads the prefab as an asset and runs no frames that would
    // start the behaviour. The fields checked next are empty before this, as they are found by
    // path and not stored in the prefab.
    info->FindWidgets();
    ASSERT_TRUE(info->root && info->pageButtonA && info->pageButtonB && info->closeButton && info->openButton && info->pageA && info->pageB);
    EXPECT_EQ(InstanceIDOf(info->root), objectAt("Info/Root")->GetInstanceID());
    EXPECT_EQ(InstanceIDOf(info->pageA), InstanceIDOf(BehaviourOn<ui::Image>(*objectAt("Info/Root/PageA"))));
    EXPECT_EQ(InstanceIDOf(info->openButton), InstanceIDOf(BehaviourOn<ui::Button>(*objectAt(table::Bet15InfoPanel::kOpenButtonPath))));
    EXPECT_FALSE(objectAt("Info/Root")->IsSelfActive()) << "the body starts hidden";
    // The click goes through the button's event, so the pair of clicks shows that finding the
    // widgets also connected them: the first one shows the body and the second one hides it.
    info->openButton->get_onClick()->Invoke();
    EXPECT_TRUE(objectAt("Info/Root")->IsSelfActive());
    info->closeButton->get_onClick()->Invoke();
    EXPECT_FALSE(objectAt("Info/Root")->IsSelfActive());
    // The state is one shared instance. Dropping it here keeps whatever the clicks have done to it
    // out of the later parts of this test and out of other tests.
    Bet15::Bet15State::ReleaseInstance();

    // The value panel is the game bundle's extras, which the table's spawner places.
    ASSERT_NE(objectAt("Extras"), nullptr);
    EXPECT_NE(BehaviourOn<table::Bet15PrefabSpawner>(*objectAt("Extras")), nullptr);
    // The spawner's object is in the scene but what it places is not. If the value panel were in
    // both, the table would end up with two of them.
    EXPECT_EQ(objectAt("ValuePanel"), nullptr) << "not in the scene itself";
    BundleDescription extra;
    extra.bundleName = "games/106/extra";
    ASSERT_EQ(GamesContent::AddBet15Bundle(extra), "");
    AssetBundle* extraBundle = WriteAndLoad(extra, "bet15-extra.bundle");
    ASSERT_NE(extraBundle, nullptr);
    auto* extras = dynamic_cast<Kolvi::GameObject*>(LoadAssetSync(*extraBundle, table::Bet15PrefabSpawner::kPrefabName, Kolvi::GameObject::kClassID));
    ASSERT_NE(extras, nullptr);
    const auto extrasAt = [extras](const std::string& path) -> Kolvi::GameObject* {
        Transform* found = extras->QueryTransform()->Find(path);
        return found ? &found->GetGameObject() : nullptr;
    };
    Kolvi::GameObject* valueObject = extrasAt("ValuePanel");
    ASSERT_NE(valueObject, nullptr);
    auto* values = BehaviourOn<Bet15::Bet15ValuePanel>(*valueObject);
    ASSERT_NE(values, nullptr);
    Kolvi::GameObject* child = extrasAt(std::string("ValuePanel/") + Bet15::Bet15ValuePanel::kChildName);
    ASSERT_NE(child, nullptr);
    EXPECT_FALSE(child->IsSelfActive()) << "the info panel opens it";
    // Clicking button i has to set the selected area to i. The buttons are clicked in turn, so a
    // button that did nothing would leave the previous value and fail, apart from the first if the
    // field already held 0.
    for (int32_t area = 0; area < int32_t(Bet15::kAreaCount); ++area)
    {
        Kolvi::GameObject* button = extrasAt(std::string("ValuePanel/") + Bet15::Bet15ValuePanel::kChildName + "/Value" + std::to_string(area));
        ASSERT_NE(button, nullptr) << area;
        BehaviourOn<ui::Button>(*button)->get_onClick()->Invoke();
        EXPECT_EQ(values->selected, area);
        // The label's text was made from a string of the writer's loop, gone before the file was written.
        Kolvi::GameObject* label = extrasAt(std::string("ValuePanel/") + Bet15::Bet15ValuePanel::kChildName + "/Value" +
                                            std::to_string(area) + "/Label");
        ASSERT_NE(label, nullptr) << area;
        // The labels count from 1 for the player while the areas count from 0, so area 0 is
        // labelled 1.
        EXPECT_EQ(BehaviourOn<ui::Text>(*label)->get_text()->ToUtf8(), std::to_string(area + 1));
    }
    EXPECT_NE(extrasAt(std::string("ValuePanel/") + Bet15::Bet15ValuePanel::kChildName + "/Send"), nullptr);
    // The child was found hidden, so it is shown first. Otherwise the check after the click would
    // hold even if the close button did nothing.
    child->Activate();
    BehaviourOn<ui::Button>(*extrasAt(std::string("ValuePanel/") + Bet15::Bet15ValuePanel::kChildName + "/Close"))->get_onClick()->Invoke();
    EXPECT_FALSE(child->IsSelfActive()) << "its close button hides the child";

    ASSERT_NE(objectAt("Scroller"), nullptr);
    EXPECT_NE(BehaviourOn<table::Bet15GuiScroller>(*objectAt("Scroller")), nullptr);

    // The bet panel's "Repeat": its pointer events drive the repeat button (a press reads the game
    // clock, which this test has not: the press itself is the player's to check), whose event asks
    // the round logic, which asks only while betting; the button itself keeps no click call. Each
    // request reaching the room-less controller is one "nothing sent" line.
    {
        // The recorder lives in this block only, so the lines it counts are those logged from here
        // to the block's end.
        GamePlatform::LogRecorder log;
        const auto asked = [&log] { return log.CountContaining("nothing sent"); };
        Kolvi::GameObject* repeatObject = objectAt(std::string("TableView/") + table::Bet15TableView::kBetButton1Path);
        ASSERT_NE(repeatObject, nullptr);
        auto* repeat = BehaviourOn<table::Bet15RepeatButton>(*repeatObject);
        auto* trigger = BehaviourOn<ui::EventTrigger>(*repeatObject);
        auto* button = BehaviourOn<ui::Button>(*repeatObject);
        ASSERT_TRUE(repeat && trigger && button);
        const sr::Ref<ui::EventTrigger::EntryList> entries = trigger->get_triggers();
        std::vector<ui::EventTriggerType> kinds;
        for (int32_t i = 0; i < entries->Count(); ++i)
            kinds.push_back((*entries)[i]->eventID);
        EXPECT_EQ(kinds, (std::vector<ui::EventTriggerType>{ui::EventTriggerType::PointerDown, ui::EventTriggerType::PointerUp,
                                                            ui::EventTriggerType::PointerExit}));
        // The comparison before this reports a difference but lets the test go on, so the count is
        // asserted before the entries are indexed.
        ASSERT_EQ(kinds.size(), 3u);
        // Index 0 is the press. Releasing at 1 and leaving at 2 both have to end a hold, so the
        // flag is set by hand before each of them to give them something to clear.
        for (const int32_t ends : {1, 2})
        {
            repeat->pressed = true;
            (*entries)[ends]->callback->Invoke(nullptr);
            EXPECT_FALSE(repeat->pressed) << "released or left: " << ends;
        }
        Bet15::Bet15State& state = Bet15::Bet15State::get_Instance();
        // Phase 2 stands for a time outside betting and phase 1 for betting. The same event is
        // invoked in both, so the count going from 0 to 1 is due to the phase alone.
        state.phase = 2;
        repeat->onRepeat->Invoke();
        EXPECT_EQ(asked(), 0u) << "nothing outside betting";
        state.phase = 1;
        repeat->onRepeat->Invoke();
        EXPECT_EQ(asked(), 1u) << "the repeat goes to the round logic";
        // The count stays at 1, so the button's own click event adds no request. If it did, a tap
        // would ask twice, once by the press and once by the click.
        button->get_onClick()->Invoke();
        EXPECT_EQ(asked(), 1u) << "a tap asks once, through the press alone";
        // The controller and the state are shared instances as well, so both are dropped before
        // the block ends.
        Bet15::GameController::get_Instance()->Exit();
        Bet15::Bet15State::ReleaseInstance();
    }

    const std::pair<const char*, const char*> shows[] = {{"Piece", table::Bet15ResultPiece::kStatePrefix},
                                                        {"Marker", table::Bet15ResultMarker::kStatePrefix}};
    for (const auto& [object, prefix] : shows)
        for (int32_t number = 1; number <= int32_t(Bet15::kPieceCount); ++number)
        {
            SCOPED_TRACE(std::string(object) + std::to_string(number));
            Kolvi::GameObject* shown = objectAt("Show/" + std::string(object) + std::to_string(number));
            ASSERT_NE(shown, nullptr);
            ::Animator* animator = shown->QueryComponent<::Animator>();
            ASSERT_NE(animator, nullptr);
            auto* controller = dynamic_cast<AnimatorController*>(animator->GetControllerReference().Dereference());
            ASSERT_NE(controller, nullptr);
            ASSERT_NE(controller->GetControllerConstant(), nullptr);
            const auto& machine = *controller->GetControllerConstant()->m_StateMachineArray[0];
            // State 0 is Idle, and the state for number n stands at index n, so the array has one
            // state more than there are pieces. That is also why the number can be used as an
            // index below without being shifted.
            ASSERT_EQ(machine.m_StateConstantCount, 1u + Bet15::kPieceCount) << "resting, then one per number";
            EXPECT_EQ(controller->StringFromID(machine.m_StateConstantArray[0]->m_NameID), "Idle");
            EXPECT_EQ(controller->StringFromID(machine.m_StateConstantArray[number]->m_NameID), prefix + std::to_string(number));
        }
}

// Both variants' bundles: a prefab per fish kind (its own picture, markers and slots), the three
// water scenes with their wipes, the cannons and bullets of every shot kind, and the clips.
template<class Variant>
void ExpectFishingBundle(AssetBundle& bundle, int32_t gameId)
{
    using FishType = Fishing::FishClassOf<Variant>;
    // The content side and the game's variant each have a count of the kinds. Comparing them first
    // makes the loop cover the right range for both.
    const int32_t kinds = GamesContent::FishingKindCount(gameId);
    EXPECT_EQ(kinds, int32_t(Variant::kKindCount));
    // Gathers each kind's picture size as a width and height pair. Two kinds of the same size
    // would fall together in the set, and the count after the loop would be too small.
    std::set<std::pair<float, float>> sizes;
    for (int32_t kind = 0; kind < kinds; ++kind)
    {
        SCOPED_TRACE(kind);
        const std::string name = FishType::kPrefabPrefix + std::to_string(kind);
        auto* prefab = dynamic_cast<Kolvi::GameObject*>(LoadAssetSync(bundle, name, Kolvi::GameObject::kClassID));
        ASSERT_NE(prefab, nullptr);
        FishType* fish = BehaviourOn<FishType>(*prefab);
        ASSERT_NE(fish, nullptr);
        EXPECT_EQ(fish->kind, kind);
        Transform* root = prefab->QueryTransform();
        Transform* body = root->Find(FishType::kBodyName);
        ASSERT_NE(body, nullptr);
        SpriteRenderer* renderer = body->GetGameObject().QueryComponent<SpriteRenderer>();
        ASSERT_NE(renderer, nullptr);
        Sprite* sprite = renderer->GetSprite();
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(std::string(sprite->GetName()), "fish_" + std::to_string(kind)) << "the kind's own picture";
        const float margin = float(GamesContent::kFishArtMargin);
        EXPECT_EQ(sprite->GetBorder(), Vector4f(margin, margin, margin, margin)) << "the hit box leaves the margin out";
        sizes.insert({sprite->GetRect().width, sprite->GetRect().height});
        EXPECT_NE(root->Find(FishType::kCentreMarker), nullptr);
        Transform* front = root->Find(FishType::kFrontMarker);
        ASSERT_NE(front, nullptr);
        // A fish's path turns its z axis toward the way ahead: its front and its picture's head lie on it.
        EXPECT_GT(front->GetLocalPosition().z, 0.0f) << "fish face +z";
        EXPECT_EQ(front->GetLocalPosition().x, 0.0f);
        // The body's rotation is applied to the picture's own forward direction, +x. A z of about
        // 1 on a vector of length 1 leaves nothing for the other axes, so checking this single
        // component fixes the direction.
        const Vector3f head = RotateVectorByQuat(body->GetLocalRotation(), Vector3f(1, 0, 0));
        EXPECT_NEAR(head.z, 1.0f, 1e-4f) << "the picture's head (+x) is turned to +z";
        // The slots are numbered from 1 to this count, and the lookup of the number after it has
        // to fail, so the count is exact and not just a minimum.
        const int32_t slots = GamesContent::FishingSlotCount(kind);
        for (int32_t slot = 1; slot <= slots; ++slot)
            EXPECT_NE(root->Find(FishType::kSlotPrefix + std::to_string(slot)), nullptr) << slot;
        EXPECT_EQ(root->Find(FishType::kSlotPrefix + std::to_string(slots + 1)), nullptr);
    }
    EXPECT_EQ(sizes.size(), size_t(kinds)) << "every kind is a size of its own";
    // The kinds are numbered from 0, so the name with the count itself is the first one that must
    // not exist.
    EXPECT_EQ(LoadAssetSync(bundle, FishType::kPrefabPrefix + std::to_string(kinds), Kolvi::GameObject::kClassID), nullptr);
    EXPECT_GE(GamesContent::FishingSlotCount(16), 3) << "the demo's groups look like kind 16 and carry three members";

    for (int32_t number = 1; number <= 3; ++number)
    {
        SCOPED_TRACE(number);
        auto* scene = dynamic_cast<Kolvi::GameObject*>(
            LoadAssetSync(bundle, "scene" + std::to_string(number), Kolvi::GameObject::kClassID));
        ASSERT_NE(scene, nullptr);
        GameCore::BlinkEffect* wipe = BehaviourOn<GameCore::BlinkEffect>(*scene);
        ASSERT_NE(wipe, nullptr);
        EXPECT_TRUE(wipe->target) << "the wipe shows while it runs";
        EXPECT_NE(scene->QueryComponent<SpriteRenderer>(), nullptr) << "the effect sweeps its own renderer";
        Transform* wipeObject = scene->QueryTransform()->Find(Fishing::FishBackgroundOf<Variant>::kWipeChild);
        ASSERT_NE(wipeObject, nullptr);
        // The wipe is hidden in the prefab and is shown only for the change, although the effect
        // holds a reference to it from the start.
        EXPECT_FALSE(wipeObject->GetGameObject().IsSelfActive());
        Transform* water = scene->QueryTransform()->Find("Water");
        ASSERT_NE(water, nullptr);
        EXPECT_EQ(std::string(water->GetGameObject().QueryComponent<SpriteRenderer>()->GetSprite()->GetName()),
                  "water_" + std::to_string(number));
    }
    EXPECT_EQ(LoadAssetSync(bundle, "scene4", Kolvi::GameObject::kClassID), nullptr);
    // The shot kinds are odd numbers with gaps and not a range, so they are listed. The bullets
    // further down have a kind 0 in addition, for which no cannon is looked up.
    for (const int32_t kind : {1, 3, 5, 7})
    {
        SCOPED_TRACE(kind);
        auto* cannon = dynamic_cast<Kolvi::GameObject*>(LoadAssetSync(bundle, "cannon" + std::to_string(kind), Kolvi::GameObject::kClassID));
        ASSERT_NE(cannon, nullptr);
        Fishing::CannonClassOf<Variant>* behaviour = BehaviourOn<Fishing::CannonClassOf<Variant>>(*cannon);
        ASSERT_NE(behaviour, nullptr);
        EXPECT_TRUE(behaviour->muzzle);
        Transform* gun = cannon->QueryTransform()->Find(Fishing::CannonClassOf<Variant>::kAnimatorChild);
        ASSERT_NE(gun, nullptr);
        EXPECT_NE(gun->GetGameObject().QueryComponent<SpriteRenderer>()->GetSprite(), nullptr);
    }
    for (const int32_t kind : {0, 1, 3, 5, 7})
    {
        auto* bullet = dynamic_cast<Kolvi::GameObject*>(LoadAssetSync(bundle, "bullet" + std::to_string(kind), Kolvi::GameObject::kClassID));
        ASSERT_NE(bullet, nullptr) << kind;
        EXPECT_NE(BehaviourOn<Fishing::BulletClassOf<Variant>>(*bullet), nullptr) << kind;
    }
    // What a catch and a hit show, each with its behaviour.
    const auto expectPrefab = [&]<class Behaviour>(const std::string& name, Behaviour*) {
        auto* prefab = dynamic_cast<Kolvi::GameObject*>(LoadAssetSync(bundle, name, Kolvi::GameObject::kClassID));
        // An assertion inside this lambda leaves the lambda and not the test, so the prefabs after
        // a missing one are still checked.
        ASSERT_NE(prefab, nullptr) << name;
        EXPECT_NE(BehaviourOn<Behaviour>(*prefab), nullptr) << name;
    };
    // The null pointers only tell the lambda which behaviour class to expect, since a type cannot
    // be named conveniently when a templated lambda is called. They are not dereferenced.
    expectPrefab("coin1", static_cast<Fishing::CoinPieceClassOf<Variant>*>(nullptr));
    expectPrefab("score1", static_cast<Fishing::ScorePopupClassOf<Variant>*>(nullptr));
    expectPrefab("score2", static_cast<Fishing::ScorePopupClassOf<Variant>*>(nullptr));
    expectPrefab("digits", static_cast<Fishing::DigitsClassOf<Variant>*>(nullptr));
    expectPrefab("net", static_cast<Fishing::HitNetClassOf<Variant>*>(nullptr));
    for (int32_t effect = 1; effect <= 3; ++effect)
        expectPrefab("catch_effect" + std::to_string(effect), static_cast<Fishing::CatchEffectClassOf<Variant>*>(nullptr));
    // The settlement panel on a canvas of its own, its parts where the panel finds them.
    using Settlement = Fishing::SettlementPanelOf<Variant>;
    expectPrefab(Settlement::kPrefabName, static_cast<Fishing::SettlementClassOf<Variant>*>(nullptr));
    // The helper above has already reported a missing prefab, so the condition here merely avoids
    // looking into one that did not load.
    if (auto* settlement = dynamic_cast<Kolvi::GameObject*>(LoadAssetSync(bundle, Settlement::kPrefabName, Kolvi::GameObject::kClassID)))
    {
        EXPECT_NE(settlement->QueryComponent<::Canvas>(), nullptr);
        Transform* root = settlement->QueryTransform();
        // Each label carries the text the panel writes into.
        const auto expectLabel = [root](const std::string& name) {
            Transform* label = root->Find(name);
            ASSERT_NE(label, nullptr) << name;
            EXPECT_NE(BehaviourOn<KolviEngine::UI::Text>(label->GetGameObject()), nullptr) << name;
        };
        // There is one count label for each entry of the variant's speed table, with the number
        // between a prefix and a suffix. The lookup after the loop checks that the labels stop
        // there.
        for (size_t kind = 0; kind < Variant::kSpeedTableSize; ++kind)
            expectLabel(Settlement::kCountPrefix + std::to_string(kind) + Settlement::kCountSuffix);
        EXPECT_EQ(root->Find(Settlement::kCountPrefix + std::to_string(Variant::kSpeedTableSize) + Settlement::kCountSuffix), nullptr);
        for (const char* name : {Settlement::kTotalName, Settlement::kCoinsName, Settlement::kCountdownName})
            expectLabel(name);
        Transform* leave = root->Find(Settlement::kLeaveButtonName);
        ASSERT_NE(leave, nullptr);
        EXPECT_NE(BehaviourOn<KolviEngine::UI::Button>(leave->GetGameObject()), nullptr);
    }
    // The management panel on a canvas of its own: every control it reads set, its named buttons,
    // each list's hidden template row with its columns, the pickable rows' highlight and pick.
    using Management = Fishing::ManagementPanelClassOf<Variant>;
    expectPrefab(Management::kPrefabName, static_cast<Management*>(nullptr));
    if (auto* management = dynamic_cast<Kolvi::GameObject*>(LoadAssetSync(bundle, Management::kPrefabName, Kolvi::GameObject::kClassID)))
    {
        EXPECT_NE(management->QueryComponent<::Canvas>(), nullptr);
        Transform* root = management->QueryTransform();
        Management* panel = BehaviourOn<Management>(*management);
        ASSERT_NE(panel, nullptr);
        // The references are turned into flags and judged in one loop. They are controls of
        // different classes, so they could not be put into one list of references as they are.
        for (const bool set : {bool(panel->Page1), bool(panel->Page2), bool(panel->Page3), bool(panel->NoticeLabel),
                               bool(panel->FormAInput1), bool(panel->FormAInput2), bool(panel->FormAInput3), bool(panel->FormADropdown),
                               bool(panel->FormBInput1), bool(panel->FormBInput2), bool(panel->FormBInput3), bool(panel->FormBDropdown),
                               bool(panel->ToggleA), bool(panel->ToggleB), bool(panel->GroupAControl1), bool(panel->GroupAControl2),
                               bool(panel->GroupBControl1), bool(panel->GroupBControl2)})
            EXPECT_TRUE(set);
        EXPECT_EQ(panel->FormBDropdown->get_options()->Count(), 4);
        for (const auto* dropdown : {&panel->FormADropdown, &panel->FormBDropdown})
            EXPECT_TRUE((*dropdown)->get_template() && (*dropdown)->get_captionText() && (*dropdown)->get_itemText());
        // The close button is a single name, and the page and mode buttons come from the panel's
        // own arrays, so a button added to one of those is checked as well.
        std::vector<std::string> buttons{Management::kCloseButton};
        buttons.insert(buttons.end(), Management::kPageButtons.begin(), Management::kPageButtons.end());
        buttons.insert(buttons.end(), Management::kModeButtons.begin(), Management::kModeButtons.end());
        for (const std::string& name : buttons)
        {
            Transform* button = root->Find(name);
            ASSERT_NE(button, nullptr) << name;
            EXPECT_NE(BehaviourOn<KolviEngine::UI::Button>(button->GetGameObject()), nullptr) << name;
        }
        // The last argument says which list a picked row belongs to. Without a value the row is
        // for reading only, and then it must have no pick child at all.
        const auto expectRows = [&](const sr::Ref<KolviEngine::Transform>& rowTemplate, std::span<const char* const> columns,
                                    std::optional<Fishing::ManagementList> pick) {
            ASSERT_TRUE(rowTemplate);
            EXPECT_FALSE(rowTemplate->get_gameObject()->get_activeSelf()) << "the template stays hidden";
            for (const char* column : columns)
                EXPECT_TRUE(rowTemplate->Find(sr::Autorelease(sr::String::FromUtf8(column)))) << column;
            const sr::Ref<KolviEngine::Transform> pickChild = rowTemplate->Find(sr::Autorelease(sr::String::FromUtf8(Management::kRowPickName)));
            EXPECT_EQ(bool(pickChild), pick.has_value());
            // A row that cannot be picked is finished here. A row that should have had a pick
            // child but lacks it was reported by the comparison above, and the checks below could
            // not run on it.
            if (!pick || !pickChild)
                return;
            const sr::Ref<Fishing::RowPickClassOf<Variant>> picker = pickChild->template GetComponent<Fishing::RowPickClassOf<Variant>>();
            ASSERT_TRUE(picker);
            EXPECT_EQ(picker->list, int32_t(*pick));
            EXPECT_TRUE(pickChild->template GetComponent<KolviEngine::UI::Button>());
            // The last child is drawn over its siblings and is the first to receive a tap. Placed
            // earlier, the pick would be covered by the column texts.
            EXPECT_EQ(rowTemplate->GetChild(rowTemplate->get_childCount() - 1).Get(), pickChild.Get()) << "the pick lies over the columns";
            const sr::Ref<KolviEngine::Transform> highlight = rowTemplate->Find(sr::Autorelease(sr::String::FromUtf8(Management::kRowHighlightName)));
            ASSERT_TRUE(highlight);
            EXPECT_FALSE(highlight->get_gameObject()->get_activeSelf());
        };
        expectRows(panel->PlayerRowTemplate, Management::kPlayerColumns, std::nullopt);
        expectRows(panel->ResultRowTemplate, Management::kResultColumns, Fishing::ManagementList::Results);
        expectRows(panel->GroupRowTemplate, Management::kGroupColumns, Fishing::ManagementList::Groups);
        expectRows(panel->EntryRowTemplate, Management::kEntryColumns, Fishing::ManagementList::Entries);
        EXPECT_TRUE(panel->Page1->get_activeSelf());
        EXPECT_FALSE(panel->Page2->get_activeSelf());
        EXPECT_FALSE(panel->Page3->get_activeSelf());
        EXPECT_FALSE(panel->NoticeLabel->get_gameObject()->get_activeSelf());
    }
    for (const std::string& name : GamesContent::FishingClipNames())
    {
        auto* clip = dynamic_cast<AudioClip*>(LoadAssetSync(bundle, name, AudioClip::kClassID));
        ASSERT_NE(clip, nullptr) << name;
        EXPECT_GT(clip->GetSampleCount(), 0u) << name;
    }
}

// The five tide formations of a fishing bundle, each with every part it builds on.
template<class Variant>
void ExpectFishingTidePrefabs(AssetBundle& bundle)
{
    using SlideTween = GameHall::Tweens::SlideTween;
    // Gives null for a missing prefab, which the check for tide5 at the end uses to show that
    // there are five formations and no sixth.
    const auto load = [&](const char* name) {
        return dynamic_cast<Kolvi::GameObject*>(LoadAssetSync(bundle, name, Kolvi::GameObject::kClassID));
    };
    // A part that slides by itself: its tween plays on enable and ends elsewhere than it starts.
    const auto expectSliding = [](const sr::Ref<KolviEngine::Transform>& part, const char* name) {
        ASSERT_TRUE(part) << name;
        const sr::Ref<SlideTween> slide = part->template GetComponent<SlideTween>();
        ASSERT_TRUE(slide) << name;
        EXPECT_EQ(slide->playMode, SlideTween::kPlayOnEnable) << name;
        EXPECT_GT(slide->duration, 0.0f) << name;
        // The tween's end is compared with the part's own place, adding up the distances along x
        // and y. A sum of more than 1 means that the part really travels and does not play a tween
        // on the spot.
        const KolviEngine::Vector3 start = part->get_localPosition();
        EXPECT_GT(std::abs(slide->endPosition.x - start.x) + std::abs(slide->endPosition.y - start.y), 1.0f) << name;
    };

    Kolvi::GameObject* schoolPrefab = load("tide0");
    ASSERT_NE(schoolPrefab, nullptr);
    EXPECT_FALSE(schoolPrefab->IsSelfActive()) << "the controller shows it once placed";
    auto* school = BehaviourOn<Fishing::SchoolTideClassOf<Variant>>(*schoolPrefab);
    ASSERT_NE(school, nullptr);
    ASSERT_TRUE(school->slide);
    EXPECT_EQ(school->slide->playMode, SlideTween::kPlayOnEnable);
    // The slide's length of 40 is fixed here because the school's stay on screen depends on it.
    EXPECT_EQ(school->slide->duration, 40.0f);
    constexpr int32_t slots = Fishing::SchoolTideOf<Variant>::kSlots;
    // The two variants give the same anchors under different function names. With if constexpr in
    // a template the branch not taken is not compiled for that variant, where its function does
    // not exist; an ordinary if would not build.
    for (int32_t number = 1; number <= Fishing::SchoolTideOf<Variant>::kAnchors; ++number)
        if constexpr (std::is_same_v<Variant, Fishing::FirstVariant>)
            EXPECT_TRUE(school->Anchor(number)) << number;
        else
            EXPECT_TRUE(school->Pivot(number)) << number;
    if constexpr (std::is_same_v<Variant, Fishing::FirstVariant>)
    {
        ASSERT_TRUE(school->slotRoot);
        Transform* root = schoolPrefab->QueryTransform()->Find("Slots");
        ASSERT_NE(root, nullptr);
        // The places are gathered as pairs of x and y. Two slots on the same spot would become one
        // entry and make the set smaller than the number of slots.
        std::set<std::pair<float, float>> places;
        for (int32_t slot = 0; slot < slots; ++slot)
        {
            Transform* place = root->Find("fish" + std::to_string(slot));
            ASSERT_NE(place, nullptr) << slot;
            places.insert({place->GetLocalPosition().x, place->GetLocalPosition().y});
        }
        EXPECT_EQ(places.size(), size_t(slots)) << "no two slots share a place";
        EXPECT_EQ(root->Find("fish" + std::to_string(slots)), nullptr);
    }

    auto* parade = BehaviourOn<Fishing::ParadeTideClassOf<Variant>>(*load("tide1"));
    ASSERT_NE(parade, nullptr);
    for (const auto* part : {&parade->lineParent1, &parade->lineParent2, &parade->curveAStart, &parade->curveAMiddle,
                             &parade->curveAEnd, &parade->paradeParent, &parade->curveBMiddle, &parade->curveBStart})
        EXPECT_TRUE(*part);

    auto* rings = BehaviourOn<Fishing::RingGroupTideClassOf<Variant>>(*load("tide2"));
    ASSERT_NE(rings, nullptr);
    expectSliding(rings->pivotA, "pivot A");
    expectSliding(rings->pivotB, "pivot B");

    Kolvi::GameObject* trackPrefab = load("tide3");
    ASSERT_NE(trackPrefab, nullptr);
    auto* tracks = BehaviourOn<Fishing::TrackTideClassOf<Variant>>(*trackPrefab);
    ASSERT_NE(tracks, nullptr);
    // Five anchors with four waypoints each make twenty lookups. The waypoints are numbered from
    // 1.
    for (const auto* anchor : {&tracks->centreAnchor, &tracks->sideAnchor1, &tracks->sideAnchor2, &tracks->sideAnchor3, &tracks->sideAnchor4})
    {
        ASSERT_TRUE(*anchor);
        for (int32_t track = 1; track <= 4; ++track)
            EXPECT_TRUE((*anchor)->Find(Fishing::NameText(Fishing::TrackTideOf<Variant>::kWaypointPrefix + std::to_string(track))))
                << track;
    }
    // The anchors need a common parent, and it is read from the centre anchor, so an anchor placed
    // at the root of a prefab of its own would fail here.
    EXPECT_TRUE(tracks->centreAnchor->get_parent()) << "the second variant's fish swim in the anchors' holder";

    auto* rosettes = BehaviourOn<Fishing::FishTideFormationClassOf<Variant>>(*load("tide4"));
    ASSERT_NE(rosettes, nullptr);
    expectSliding(rosettes->anchorA, "anchor A");
    expectSliding(rosettes->anchorB, "anchor B");
    EXPECT_EQ(load("tide5"), nullptr);
}

TEST_F(BundleWidgetTest, TheFishingExtraBundlesHoldEveryKindsFishTheWaterScenesCannonsBulletsAndTideFormations)
{
    ASSERT_EQ(WriteHallContent(PathOf("HallContent")), "");
    for (const int32_t gameId : {GamesContent::kFishingGameId, GamesContent::kSecondFishingGameId})
    {
        SCOPED_TRACE(gameId);
        AssetBundle* bundle = Load(PathOf("HallContent/content/ios/") + GameCore::BundlePaths::GetBundleName(gameId, 0),
                                   GameCore::BundleScrambler::kDefaultKey);
        ASSERT_NE(bundle, nullptr);
        // The variant is a type and has to be known when the code is compiled, while the game's
        // number is a value of the loop, so the branch translates one into the other.
        if (gameId == GamesContent::kFishingGameId)
        {
            ExpectFishingBundle<Fishing::FirstVariant>(*bundle, gameId);
            ExpectFishingTidePrefabs<Fishing::FirstVariant>(*bundle);
        }
        else
        {
            ExpectFishingBundle<Fishing::SecondVariant>(*bundle, gameId);
            ExpectFishingTidePrefabs<Fishing::SecondVariant>(*bundle);
        }
    }
}

namespace ThirdFishingContent
{
using namespace FishingThird;

// Gives null when the name is unknown or stands for something other than a game object. Tests use
// that in both ways, to demand a prefab and to show that one past the last does not exist.
Kolvi::GameObject* LoadPrefab(AssetBundle& bundle, const std::string& name)
{
    return dynamic_cast<Kolvi::GameObject*>(LoadAssetSync(bundle, name, Kolvi::GameObject::kClassID));
}

// Answers with an empty string when the part, its renderer or its sprite is missing. The caller's
// comparison with the expected name then fails with a readable message and needs no checks for
// null before it.
std::string SpriteNameAt(Transform& root, const char* path)
{
    Transform* part = root.Find(path);
    if (!part || !part->GetGameObject().QueryComponent<SpriteRenderer>() || !part->GetGameObject().QueryComponent<SpriteRenderer>()->GetSprite())
        return "";
    return part->GetGameObject().QueryComponent<SpriteRenderer>()->GetSprite()->GetName();
}
} // namespace ThirdFishingContent

// Game 111's bundle: a prefab per kind 0 to 31 of its own size with its parts (the long kinds with
// their two hit points), the backgrounds with their change blink, the seat cannon with its barrel's
// animator, the bullets, the catch objects, the interface prefabs and the clips.
TEST_F(BundleWidgetTest, TheThirdFishingBundleHoldsEveryKindsFishTheBackgroundsCannonBulletsCatchObjectsAndInterface)
{
    using namespace ThirdFishingContent;
    // The bundle is built by its own content function and written plain, without the rest of the
    // hall's content. That keeps this test independent of the content folder and its scrambling.
    BundleDescription description;
    description.bundleName = "games/111/extra";
    ASSERT_EQ(GamesContent::AddThirdFishingBundle(description), "");
    AssetBundle* bundle = WriteAndLoad(description, "fishing3.bundle");
    ASSERT_NE(bundle, nullptr);
    std::set<std::pair<float, float>> sizes;
    for (int32_t kind = 0; kind < int32_t(kFishKindCount); ++kind)
    {
        SCOPED_TRACE(kind);
        Kolvi::GameObject* prefab = LoadPrefab(*bundle, Fish::kPrefabPrefix + std::to_string(kind));
        ASSERT_NE(prefab, nullptr);
        EXPECT_FALSE(prefab->IsSelfActive()) << "a prefab is only copied";
        Fish* fish = BehaviourOn<Fish>(*prefab);
        ASSERT_NE(fish, nullptr);
        EXPECT_EQ(fish->kind, kind);
        Transform& root = *prefab->QueryTransform();
        EXPECT_EQ(SpriteNameAt(root, Fish::kBodyName), "fish_" + std::to_string(kind)) << "the kind's own picture";
        sizes.insert({root.Find(Fish::kBodyName)->GetGameObject().QueryComponent<SpriteRenderer>()->GetSprite()->GetRect().width,
                      root.Find(Fish::kBodyName)->GetGameObject().QueryComponent<SpriteRenderer>()->GetSprite()->GetRect().height});
        EXPECT_NE(root.Find(Fish::kAimPointName), nullptr);
        Transform* marker = root.Find(Fish::kMarkerName);
        ASSERT_NE(marker, nullptr);
        EXPECT_GT(marker->GetLocalPosition().z, 0.0f) << "ahead of the aim point along the way the fish swims";
        EXPECT_EQ(marker->GetLocalPosition().x, 0.0f);
        // Kinds 16 to 21 and kind 25 are the long ones, seven in all. Kind 22 is large but not
        // long, so it must not have the two extra hit points.
        const bool longKind = (kind >= 16 && kind <= 21) || kind == 25;
        for (const char* part : FishManager::kLongHitNames)
            EXPECT_EQ(root.Find(part) != nullptr, longKind) << part;
        // The limit is exact in both directions: kind 15 must have no catch effect and kind 16
        // must have one.
        EXPECT_EQ(fish->effectKind != 0, kind >= 16) << "the large kinds show a catch effect";
    }
    // The set holds one entry for each different width and height pair, so it reaches the number
    // of kinds only when no two of them share a size.
    EXPECT_EQ(sizes.size(), kFishKindCount) << "every kind is a size of its own";
    EXPECT_EQ(LoadPrefab(*bundle, Fish::kPrefabPrefix + std::to_string(kFishKindCount)), nullptr);

    for (int32_t number = 1; number <= 3; ++number)
    {
        SCOPED_TRACE(number);
        Kolvi::GameObject* background = LoadPrefab(*bundle, FishStage::kBackgroundPrefix + std::to_string(number));
        ASSERT_NE(background, nullptr);
        GameCore::BlinkEffect* blink = BehaviourOn<GameCore::BlinkEffect>(*background);
        ASSERT_NE(blink, nullptr);
        EXPECT_TRUE(blink->target) << "the tide's change blinks";
        EXPECT_NE(background->QueryComponent<SpriteRenderer>(), nullptr) << "the blink's material is its own object's renderer's";
        Transform* change = background->QueryTransform()->Find(FishStage::kChangeChildName);
        ASSERT_NE(change, nullptr);
        EXPECT_FALSE(change->GetGameObject().IsSelfActive()) << "shown only while the tide changes the scene";
        EXPECT_EQ(SpriteNameAt(*background->QueryTransform(), "Water"), "water_" + std::to_string(number));
    }
    EXPECT_EQ(LoadPrefab(*bundle, FishStage::kBackgroundPrefix + std::string("4")), nullptr);

    Kolvi::GameObject* cannonPrefab = LoadPrefab(*bundle, Cannon::kPrefabPrefix + std::string("3"));
    ASSERT_NE(cannonPrefab, nullptr);
    Cannon* cannon = BehaviourOn<Cannon>(*cannonPrefab);
    ASSERT_NE(cannon, nullptr);
    EXPECT_TRUE(cannon->muzzle);
    Transform* barrel = cannonPrefab->QueryTransform()->Find(Cannon::kBarrelName);
    ASSERT_NE(barrel, nullptr);
    EXPECT_EQ(SpriteNameAt(*cannonPrefab->QueryTransform(), Cannon::kBarrelName), "cannon_3");
    Animator* animator = barrel->GetGameObject().QueryComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    // The barrel is animated by playing states by name, and an animator without a controller has
    // no states to play.
    EXPECT_NE(animator->GetRuntimeController(), nullptr) << "the styles' idle and fire states play on it";
    for (const int32_t kind : {1, 3, 5, 7})
    {
        Kolvi::GameObject* bullet = LoadPrefab(*bundle, Bullet::kPrefabPrefix + std::to_string(kind));
        ASSERT_NE(bullet, nullptr) << kind;
        EXPECT_NE(BehaviourOn<Bullet>(*bullet), nullptr) << kind;
        EXPECT_EQ(SpriteNameAt(*bullet->QueryTransform(), "Body"), "bullet_" + std::to_string(kind));
    }

    Kolvi::GameObject* coin = LoadPrefab(*bundle, "coin1");
    ASSERT_NE(coin, nullptr);
    EXPECT_NE(BehaviourOn<Coin>(*coin), nullptr);
    for (const char* name : {"label1", "label2"})
    {
        Kolvi::GameObject* label = LoadPrefab(*bundle, name);
        ASSERT_NE(label, nullptr) << name;
        CatchScoreLabel* behaviour = BehaviourOn<CatchScoreLabel>(*label);
        ASSERT_NE(behaviour, nullptr) << name;
        EXPECT_TRUE(behaviour->text) << name;
    }
    Kolvi::GameObject* popupPrefab = LoadPrefab(*bundle, FishScorePopup::kPrefabName);
    ASSERT_NE(popupPrefab, nullptr);
    FishScorePopup* popup = BehaviourOn<FishScorePopup>(*popupPrefab);
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->digitTemplate);
    ASSERT_TRUE(popup->digitSprites);
    // The count is asserted before the sprites are indexed by digit.
    ASSERT_EQ(popup->digitSprites->Count(), 10);
    for (int32_t digit = 0; digit < 10; ++digit)
        EXPECT_TRUE((*popup->digitSprites)[digit]) << digit;
    for (int32_t number = 1; number <= 3; ++number)
    {
        Kolvi::GameObject* effect = LoadPrefab(*bundle, FishEffect::kPrefabPrefix + std::to_string(number));
        ASSERT_NE(effect, nullptr) << number;
        EXPECT_NE(BehaviourOn<FishEffect>(*effect), nullptr) << number;
    }

    // The interface prefabs the table view opens with; the odds board names a label per kind.
    for (const char* name : FishTableView::kInterfacePrefabs)
        ASSERT_NE(LoadPrefab(*bundle, name), nullptr) << name;
    // The first interface prefab holds the odds board. The loop before this has asserted that it
    // loads, so it is used here without another check.
    Transform* board = LoadPrefab(*bundle, FishTableView::kInterfacePrefabs[0])->QueryTransform()->Find("OddsBoard");
    ASSERT_NE(board, nullptr);
    ASSERT_EQ(board->GetChildCount(), int32_t(kFishKindCount));
    for (int32_t kind = 0; kind < int32_t(kFishKindCount); ++kind)
    {
        Kolvi::GameObject& label = board->GetChild(kind).GetGameObject();
        // The kind is read back out of the label's name with the function the game itself uses for
        // it. Child number and kind have to agree, so the labels are also in the order of the
        // kinds.
        EXPECT_EQ(FishCatchFeedback::OddsLabelKind(label.GetName()), std::optional<int32_t>(kind));
        EXPECT_NE(BehaviourOn<FishOddsLabel>(label), nullptr) << kind;
        EXPECT_NE(label.QueryTransform()->Find(FishOddsLabel::kTextName), nullptr) << kind;
    }

    // The five tide formations, each with every anchor it builds on; the ring tide slides.
    Kolvi::GameObject* ringPrefab = LoadPrefab(*bundle, "tide0");
    ASSERT_NE(ringPrefab, nullptr);
    FishTideRingFormation* ring = BehaviourOn<FishTideRingFormation>(*ringPrefab);
    ASSERT_NE(ring, nullptr);
    for (const auto* anchor : {&ring->anchor1, &ring->anchor2, &ring->anchor3, &ring->anchor4, &ring->anchor5, &ring->anchor6, &ring->anchor7})
        EXPECT_TRUE(*anchor);
    ASSERT_TRUE(ring->positionTween);
    EXPECT_EQ(ring->positionTween->playMode, GameHall::Tweens::TweenBase::kPlayOnEnable) << "a restart plays it";
    FishTideLineFormation* line = BehaviourOn<FishTideLineFormation>(*LoadPrefab(*bundle, "tide1"));
    ASSERT_NE(line, nullptr);
    for (const auto* anchor : {&line->column1, &line->column2, &line->pathAStart, &line->pathAMiddle, &line->pathAEnd,
                               &line->pathBEnd, &line->pathBMiddle, &line->pathBStart})
        EXPECT_TRUE(*anchor);
    FishTideTwinRingFormation* twin = BehaviourOn<FishTideTwinRingFormation>(*LoadPrefab(*bundle, "tide2"));
    ASSERT_NE(twin, nullptr);
    EXPECT_TRUE(twin->centreA && twin->centreB);
    Kolvi::GameObject* pathPrefab = LoadPrefab(*bundle, "tide3");
    FishTidePathFormation* paths = BehaviourOn<FishTidePathFormation>(*pathPrefab);
    ASSERT_NE(paths, nullptr);
    EXPECT_TRUE(paths->middle && paths->endA && paths->endB && paths->endC && paths->endD);
    // Each end has to offer every path name under it, so the combinations are gone through in
    // full. The ends are checked by object path here and by the formation's stored fields just
    // above.
    for (const char* end : {"Middle", "EndA", "EndB", "EndC", "EndD"})
        for (const char* path : FishTidePathFormation::kPathNames)
            EXPECT_NE(pathPrefab->QueryTransform()->Find(std::string(end) + "/" + path), nullptr) << end << " " << path;
    FishTideFormation* waves = BehaviourOn<FishTideFormation>(*LoadPrefab(*bundle, "tide4"));
    ASSERT_NE(waves, nullptr);
    EXPECT_TRUE(waves->centreA && waves->centreB);

    for (const std::string& name : GamesContent::ThirdFishingClipNames())
    {
        auto* clip = dynamic_cast<AudioClip*>(LoadAssetSync(*bundle, name, AudioClip::kClassID));
        ASSERT_NE(clip, nullptr) << name;
        EXPECT_GT(clip->GetSampleCount(), 0u) << name;
    }
}

// Game 111's two panels: the catch summary with a count per kind, the win, the gold, the countdown
// and its two buttons; the room panel with every field bound, its groups of six, its forms'
// four-choice drop-downs, the row templates' texts and highlight, and each button it binds.
TEST_F(BundleWidgetTest, TheThirdFishingBundleHoldsTheCatchSummaryAndTheRoomPanel)
{
    using namespace ThirdFishingContent;
    BundleDescription description;
    description.bundleName = "games/111/extra";
    ASSERT_EQ(GamesContent::AddThirdFishingBundle(description), "");
    AssetBundle* bundle = WriteAndLoad(description, "fishing3.bundle");
    ASSERT_NE(bundle, nullptr);

    Kolvi::GameObject* summaryPrefab = LoadPrefab(*bundle, FishCatchSummaryPanel::kPrefabName);
    ASSERT_NE(summaryPrefab, nullptr);
    EXPECT_NE(BehaviourOn<FishCatchSummaryPanel>(*summaryPrefab), nullptr);
    // Three single labels are followed by a count label for each kind. With the 32 kinds 0 to 31
    // that makes 35 texts, which the loop then treats alike.
    std::vector<std::string> texts{FishCatchSummaryPanel::kWinName, FishCatchSummaryPanel::kGoldName, FishCatchSummaryPanel::kCountdownName};
    for (int32_t kind = 0; kind < int32_t(kFishKindCount); ++kind)
        texts.push_back(FishCatchSummaryPanel::kCountPrefix + std::to_string(kind));
    for (const std::string& name : texts)
    {
        Transform* text = summaryPrefab->QueryTransform()->Find(name);
        ASSERT_NE(text, nullptr) << name;
        EXPECT_NE(BehaviourOn<ui::Text>(text->GetGameObject()), nullptr) << name;
    }
    for (const char* name : {FishCatchSummaryPanel::kLeaveButtonName, FishCatchSummaryPanel::kCloseButtonName})
    {
        Transform* button = summaryPrefab->QueryTransform()->Find(name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_NE(BehaviourOn<ui::Button>(button->GetGameObject()), nullptr) << name;
    }

    Kolvi::GameObject* roomPrefab = LoadPrefab(*bundle, FishRoomPanel::kPrefabName);
    ASSERT_NE(roomPrefab, nullptr);
    FishRoomPanel* room = BehaviourOn<FishRoomPanel>(*roomPrefab);
    ASSERT_NE(room, nullptr);
    EXPECT_TRUE(room->pageA && room->pageB && room->pageC);
    EXPECT_TRUE(room->pageA->get_activeSelf()) << "page A shows first";
    EXPECT_FALSE(room->pageB->get_activeSelf());
    EXPECT_FALSE(room->pageC->get_activeSelf());
    EXPECT_TRUE(room->rightsToggleA && room->rightsToggleB && room->switchA && room->switchB && room->amountText);
    EXPECT_TRUE(room->formAInputA && room->formAInputB && room->formAInputC && room->formBInputA && room->formBInputB && room->formBInputC);
    ASSERT_TRUE(room->formADropdown && room->formBDropdown);
    // The number of choices is taken from the panel's constant, so the options written into the
    // drop-down and the range the panel reads cannot differ unnoticed.
    EXPECT_EQ(room->formBDropdown->get_options()->Count(), FishRoomPanel::kChoiceCount);
    // A tap opens each drop-down's list: its template, caption and item text are set.
    for (const auto* dropdown : {&room->formADropdown, &room->formBDropdown})
        EXPECT_TRUE((*dropdown)->get_template() && (*dropdown)->get_captionText() && (*dropdown)->get_itemText());
    ASSERT_EQ(room->groupA->Count(), FishRoomPanel::kGroupSize);
    ASSERT_EQ(room->groupB->Count(), FishRoomPanel::kGroupSize);
    // Each entry is a pointer to a reference to a list, hence the double dereference. The controls
    // are held as selectables, so a group can mix different kinds of control.
    for (const auto* group : {&room->groupA, &room->groupB})
        for (const sr::Ref<ui::Selectable>& control : **group)
            EXPECT_TRUE(control);
    // A pickable row carries a button on the row object itself, so the whole row reacts to a tap.
    // The flag is compared in both directions: the record rows, which are for reading, must have
    // none.
    const auto expectRow = [](const sr::Ref<KolviEngine::Transform>& row, std::span<const char* const> columns, bool pickable) {
        ASSERT_TRUE(row);
        EXPECT_FALSE(row->get_gameObject()->get_activeSelf()) << "the template stays hidden";
        for (const char* column : columns)
            EXPECT_TRUE(row->Find(sr::Autorelease(sr::String::FromUtf8(column)))) << column;
        EXPECT_TRUE(row->Find(sr::Autorelease(sr::String::FromUtf8(FishRoomPanel::kHighlightName))));
        EXPECT_EQ(bool(row->GetComponent<ui::Button>()), pickable);
    };
    expectRow(room->memberTemplate, FishRoomPanel::kMemberColumns, true);
    expectRow(room->tableTemplate, FishRoomPanel::kTableColumns, true);
    expectRow(room->entryTemplate, FishRoomPanel::kEntryColumns, true);
    expectRow(room->recordTemplate, FishRoomPanel::kRecordColumns, false);
    for (const char* path : FishRoomPanel::kButtonPaths)
    {
        Transform* button = roomPrefab->QueryTransform()->Find(path);
        ASSERT_NE(button, nullptr) << path;
        EXPECT_NE(BehaviourOn<ui::Button>(button->GetGameObject()), nullptr) << path;
    }
}

// Scene "111": the panel camera, the table view at the root, the panel with its camera, number
// layer and the six seat views in view order (hidden, each with its labels and marks), the stage
// with its layers, and the play area's collider.
TEST_F(BundleWidgetTest, TheThirdFishingSceneHoldsTheViewThePanelWithItsSixSeatsTheStageAndThePlayArea)
{
    using namespace ThirdFishingContent;
    PlayerDataDescription description;
    // One further scene is made, and the reading below takes it from level1: the main scene comes
    // first, so the first further scene has the number 1.
    description.furtherScenes.resize(1);
    GamesContent::AddThirdFishingScene(description, description.furtherScenes[0]);
    ASSERT_EQ(WritePlayerDataFolder(description, PathOf("Data")), "");
    PersistentManager& persistent = *GetPersistentManager();
    const std::string level = PathOf("Data/level1");
    std::vector<int64_t> identifiers;
    // The scene is not opened as a scene. The identifiers of the objects in its file are listed,
    // and the objects are then fetched one by one through the persistent manager.
    persistent.GetAllFileIDs(level, identifiers);
    std::map<std::string, Kolvi::GameObject*> roots;
    // Fetching the pointer loads the object. The file also holds components and other objects, so
    // the cast keeps the game objects, and the check for a parent leaves only those at the scene's
    // root, sorted by name.
    for (const int64_t identifier : identifiers)
        if (auto* object = dynamic_cast<Kolvi::GameObject*>(PPtrToObject(persistent.GetInstanceIDFromPathAndFileID(level, identifier))))
            if (object->QueryTransform()->GetParent() == nullptr)
                roots[object->GetName()] = object;
    // Asserted before the map is indexed: the index operator would insert a null entry for a
    // missing name, and the lines below would follow it.
    for (const char* name : {"Main Camera", "FishTableView", "FishTablePanel", "FishStage", "PlayArea"})
        ASSERT_EQ(roots.count(name), 1u) << name;
    EXPECT_NE(BehaviourOn<FishTableView>(*roots["FishTableView"]), nullptr);
    EXPECT_NE(roots["PlayArea"]->QueryComponent<BoxCollider>(), nullptr) << "what a touch's ray meets";
    EXPECT_EQ(roots["PlayArea"]->GetLayer(), 0);

    FishStage* stage = BehaviourOn<FishStage>(*roots["FishStage"]);
    ASSERT_NE(stage, nullptr);
    Transform* stageRoot = roots["FishStage"]->QueryTransform();
    // The stage's field refers to a transform, so the ID is compared with that of the transform
    // found by name under the stage, and not with its game object's.
    EXPECT_EQ(InstanceIDOf(stage->backgroundParent.Get()), stageRoot->Find(FishStage::kBackgroundPrefix)->GetInstanceID())
        << "the child the stage stretches to the screen";
    EXPECT_EQ(InstanceIDOf(stage->fishLayer.Get()), stageRoot->Find("Fish")->GetInstanceID());
    EXPECT_EQ(InstanceIDOf(stage->effectLayer.Get()), stageRoot->Find("Effects")->GetInstanceID());

    FishTablePanel* panel = BehaviourOn<FishTablePanel>(*roots["FishTablePanel"]);
    ASSERT_NE(panel, nullptr);
    Camera* camera = roots["Main Camera"]->QueryComponent<Camera>();
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(camera->GetOrthographic());
    // The orthographic size is half the visible height in units: 900 pixels at 100 to a unit make
    // 9 units, and half of that is 4.5.
    EXPECT_FLOAT_EQ(camera->GetOrthographicSize(), 4.5f) << "900 pixels at 100 a unit";
    EXPECT_EQ(InstanceIDOf(panel->Camera.Get()), camera->GetInstanceID());
    Transform* panelRoot = roots["FishTablePanel"]->QueryTransform();
    EXPECT_EQ(InstanceIDOf(panel->popupLayer.Get()), panelRoot->Find("Popups")->GetInstanceID());
    // The two buttons that open the catch summary and the room panel.
    ASSERT_TRUE(roots.contains("TableButtons"));
    // Each name is paired with the field that should refer to it, so exchanged buttons would be
    // noticed: both fields would be set, but to the other's object.
    for (const auto& [name, button] : {std::pair{"Catches", panel->catchesButton}, std::pair{"Room", panel->roomButton}})
    {
        Transform* written = roots["TableButtons"]->QueryTransform()->Find(name);
        ASSERT_NE(written, nullptr) << name;
        EXPECT_EQ(static_cast<sr::Object*>(button.Get()), static_cast<sr::Object*>(BehaviourOn<ui::Button>(written->GetGameObject()))) << name;
    }
    ASSERT_TRUE(panel->SeatViews);
    ASSERT_EQ(panel->SeatViews->Count(), kFishSeatCount);
    for (int32_t view = 0; view < kFishSeatCount; ++view)
    {
        SCOPED_TRACE(view);
        Transform* seatObject = panelRoot->Find("Seat" + std::to_string(view));
        ASSERT_NE(seatObject, nullptr);
        FishSeatView* seat = BehaviourOn<FishSeatView>(seatObject->GetGameObject());
        ASSERT_NE(seat, nullptr);
        // The list is compared by identity with the seat found by its number, so it is in the
        // order of the views. The seats are looked up by view number, and a different order would
        // show a player at the wrong place.
        EXPECT_EQ(static_cast<sr::Object*>((*panel->SeatViews)[view].Get()), static_cast<sr::Object*>(seat)) << "in view order";
        EXPECT_FALSE(seatObject->GetGameObject().IsSelfActive()) << "shown when its chair's player sits";
        // The seats 0 to 2 lie above the middle and 3 to 5 do not, since half of six is three. The
        // comparison covers both halves, because it expects the upper position exactly for the
        // first three.
        EXPECT_EQ(seatObject->GetPosition().y > 0, view < kFishSeatCount / 2) << "the other half along the top";
        EXPECT_TRUE(seat->scoreText && seat->nameText && seat->multipleText && seat->powerIndicator);
        for (const char* part : {FishSeatView::kOwnSeatMarkName, FishSeatView::kLockIconName, FishSeatView::kCoinTargetName})
            EXPECT_NE(seatObject->Find(part), nullptr) << part;
        EXPECT_NE(seatObject->Find(std::string(FishSeatView::kLockIconName) + "/" + FishSeatView::kIconHolderName), nullptr);
    }
}
} // namespace
} // namespace HallContent
