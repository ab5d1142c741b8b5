// Widget prefabs and sprites in a bundle written by the content writer, read back through the
// engine's bundle loading: the prefab's behaviours come back bound to its own loaded objects (a
// text, images over the bundle's sprite, a button's target graphic, an array of seats), and the
// sprite loads by its name; the hall's "hall/shared" holds what the lobby loads from it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Content/BundleWriter.h"
#include "Content/Demo/DemoScriptScene.h"
#include "Content/Demo/UiSceneWriter.h"
#include "Content/Hall/AccountPrefabs.h"
#include "Content/Hall/DemoGames.h"
#include "Content/Hall/HallBundle.h"
#include "Content/Hall/LobbyPopupPrefabs.h"
#include "Content/Hall/RoomPrefabs.h"
#include "Game/Core/Bundles/BundleNames.h"
#include "Game/Core/Bundles/BundleScrambler.h"
#include "Game/Core/Bundles/VersionManager.h"
#include "Game/Hall/UI/Lobby/RoomEntryView.h"
#include "Game/Hall/UI/HallUiNames.h"
#include "Game/Hall/UI/Lobby/RankPanel.h"
#include "Game/Hall/UI/Lobby/TableItem.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Meshes/Sprite.h"
#include "Runtime/Player/Initialization/EngineClasses.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/Behaviours/UserBehaviour.h"
#include "Runtime/Serialize/Bundles/AssetBundleAssetLoads.h"
#include "Runtime/Serialize/Bundles/BundleTestSupport.h"
#include "Testing/ObjectModelEnvironment.h"
#include "UI/Controls/Button.h"
#include "UI/Controls/Slider.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"

namespace HallContent
{
namespace
{
namespace ui = KolviEngine::UI;
using namespace UiContent;
using GameHall::UI::TableItem;
using GameHall::UI::TableSeat;

constexpr int kSeats = 3;

// The player's classes and the hall's script assemblies over a file system, with the persistent
// manager and the loading queue the bundle loads run on.
class BundleWidgetTest : public FileSystemTest
{
protected:
    void SetUp() override
    {
        FileSystemTest::SetUp();
        m_PreviousLibrary = GetLibraryFolderPath();
        SetLibraryFolderPath(PathOf("Library"));
        m_Environment = std::make_unique<ObjectModelEnvironment>(&RegisterPlayerClasses);
        m_Scripts = std::make_unique<ScopedScriptContentWriting>();
        GetAssemblyManager().LoadAssemblies(HallAssemblies());
        CreatePersistentManager();
        GetCachingManager().GetCurrentCache().WaitForIndex();
        GetPreloadManager().SetSleepFunction([](double) { std::this_thread::yield(); });
    }
    void TearDown() override
    {
        if (m_Operation)
            m_Operation->Release();
        UnloadAllAssetBundles();
        DestroyPreloadManager();
        CleanupPersistentManager();
        DestroyAllLiveObjects();
        m_Scripts.reset();
        m_Environment.reset();
        SetLibraryFolderPath(m_PreviousLibrary);
        FileSystemTest::TearDown();
    }

    // The bundle at the path, descrambled with that key unless it is empty.
    AssetBundle* Load(const std::string& path, std::u16string_view scrambleKey = {})
    {
        Bytes bytes = ReadDiskFile(path);
        if (!scrambleKey.empty())
            GameCore::BundleScrambler::Descramble(bytes, scrambleKey);
        m_Operation = RunAssetBundleLoadFromMemory(bytes);
        return dynamic_cast<AssetBundle*>(
            InstanceIDToObject(m_Operation->GetAssetBundleInstanceID(), kInstanceIDLookupLocked));
    }

    std::string m_PreviousLibrary;
    std::unique_ptr<ObjectModelEnvironment> m_Environment;
    std::unique_ptr<ScopedScriptContentWriting> m_Scripts;
    AssetBundleLoadFromMemoryAsyncOperation* m_Operation = nullptr;
};

// The script instance of the first behaviour of that class on the game object.
template <class Behaviour>
Behaviour* BehaviourOn(Kolvi::GameObject& object)
{
    for (int32_t i = 0; i < object.GetComponentCount(); ++i)
        if (auto* behaviour = dynamic_cast<UserBehaviour*>(&object.GetComponentAtIndex(i)))
            if (auto* instance = static_cast<sr::Object*>(behaviour->GetInstance());
                instance && sr::IsSubclassOf(instance->GetClass(), &Behaviour::Class()))
                return static_cast<Behaviour*>(instance);
    return nullptr;
}

int32_t InstanceIDOf(sr::Object* instance)
{
    return scripting::ScriptingObjectToInstanceID(instance);
}

int32_t InstanceIDOf(const sr::Ref<sr::Object>& reference)
{
    return InstanceIDOf(reference.Get());
}

Kolvi::GameObject& ChildOf(Kolvi::GameObject& parent, int32_t index)
{
    return parent.QueryTransform()->GetChild(index).GetGameObject();
}

// A table of a number text, a picture over the bundle's sprite and seats, each a button over its
// image; the table lists the seats in order.
void WriteTablePrefab(BundleDescription& description)
{
    UiSceneWriter writer(description);
    writer.AddScripts({&ui::Image::Class(), &ui::Text::Class(), &ui::Button::Class(), &TableItem::Class(),
                       &TableSeat::Class()});
    writer.AddSprite("TablePicture", DrawnTexture{2, 2, std::vector<ColorRGBA32>(4, ColorRGBA32(200, 40, 40, 255))});
    writer.AddFont();
    const std::string root =
        writer.AddGameObject("Table", "", kWidget,
                             {SpriteImage("TablePicture"),
                              Behave<TableItem>(nullptr, [](TableItem& item, UiWriting& writing) {
                                  UiWriting::StoreReference(item, "tableNumberText", writing.BehaviourOf<ui::Text>("Table/Number"));
                                  UiWriting::StoreReference(item, "tablePicture", writing.BehaviourOf<ui::Image>("Table"));
                                  const sr::Ref<TableItem::Seats> seats = TableItem::Seats::New(kSeats);
                                  for (int i = 0; i < kSeats; ++i)
                                  {
                                      const sr::Ref<sr::Object> seat =
                                          writing.BehaviourOf<TableSeat>("Table/Seat" + std::to_string(i));
                                      (*seats)[uintptr_t(i)] = sr::Ref<TableSeat>(static_cast<TableSeat*>(seat.Get()));
                                  }
                                  UiWriting::StoreReference(item, "seats", seats);
                              })});
    writer.AddGameObject("Number", root, kWidget, {TextOf("3", 24)});
    for (int i = 0; i < kSeats; ++i)
    {
        const std::string seat = "Table/Seat" + std::to_string(i);
        writer.AddGameObject("Seat" + std::to_string(i), root, kWidget,
                             {SpriteImage("TablePicture"),
                              Behave<ui::Button>(nullptr,
                                                 [seat](ui::Button& button, UiWriting& writing) {
                                                     UiWriting::StoreReference(button, "m_TargetGraphic",
                                                                               writing.BehaviourOf<ui::Image>(seat));
                                                 }),
                              Behave<TableSeat>([i](TableSeat& seat, UiWriting&) {
                                  UiWriting::StoreValue(seat, "seatIndex", int32_t(i));
                              })});
    }
    writer.ListInBundle({"Table"}, {"TablePicture"});
}

TEST_F(BundleWidgetTest, AWidgetPrefabLoadedFromItsBundleHasItsBehavioursBoundToItsOwnObjects)
{
    BundleDescription description;
    description.bundleName = "games/7/table";
    WriteTablePrefab(description);
    const std::string path = PathOf("table.bundle");
    ASSERT_EQ(WriteBundle(description, path), "");
    AssetBundle* bundle = Load(path);
    ASSERT_NE(bundle, nullptr);

    auto* table = dynamic_cast<Kolvi::GameObject*>(LoadAssetSync(*bundle, "Table", Kolvi::GameObject::kClassID));
    ASSERT_NE(table, nullptr);
    TableItem* item = BehaviourOn<TableItem>(*table);
    ASSERT_NE(item, nullptr) << "the behaviour's script is found in the hall's assemblies";
    ASSERT_EQ(table->QueryTransform()->GetChildCount(), 1 + kSeats);

    ui::Text* number = BehaviourOn<ui::Text>(ChildOf(*table, 0));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->get_text()->ToUtf8(), "3");
    EXPECT_EQ(InstanceIDOf(item->tableNumberText), InstanceIDOf(number));
    ui::Image* picture = BehaviourOn<ui::Image>(*table);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(InstanceIDOf(item->tablePicture), InstanceIDOf(picture));

    auto* sprite = dynamic_cast<Sprite*>(LoadAssetSync(*bundle, "TablePicture", Sprite::kClassID));
    ASSERT_NE(sprite, nullptr) << "the sprite loads by its name";
    EXPECT_EQ(InstanceIDOf(picture->get_sprite()), sprite->GetInstanceID()) << "the image shows the bundle's sprite";

    ASSERT_EQ(item->SeatCount(), kSeats);
    for (int32_t i = 0; i < kSeats; ++i)
    {
        SCOPED_TRACE(i);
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

TEST_F(BundleWidgetTest, OnlyTheListedWidgetAssetsAreInTheBundlesContainer)
{
    BundleDescription description;
    description.bundleName = "games/7/table";
    WriteTablePrefab(description);
    const std::string path = PathOf("table.bundle");
    ASSERT_EQ(WriteBundle(description, path), "");
    AssetBundle* bundle = Load(path);
    ASSERT_NE(bundle, nullptr);
    std::vector<std::string> listed;
    for (const auto& [name, info] : bundle->m_Container)
        listed.push_back(name);
    EXPECT_EQ(listed, (std::vector<std::string>{"assets/games/7/table/table.prefab",
                                                "assets/games/7/table/tablepicture.png"}))
        << "a seat or the font is not an asset of its own";
    EXPECT_EQ(LoadAssetSync(*bundle, "Seat0", Kolvi::GameObject::kClassID), nullptr);
}

// The hall's content as the build writes it: "hall/shared" holds both room entries with the
// children the room entry views bind, the twelve avatars and the three medals, at their sizes.
TEST_F(BundleWidgetTest, TheHallsSharedBundleHoldsTheRoomEntriesAvatarsAndMedals)
{
    ASSERT_EQ(WriteHallContent(PathOf("HallContent")), "");
    AssetBundle* shared = Load(PathOf("HallContent/content/ios/") + GameCore::BundleNames::kSharedBundleName,
                               GameCore::BundleScrambler::kDefaultKey);
    ASSERT_NE(shared, nullptr);
    for (const char* name : {GameHall::UI::Names::kRoomEntryPrefabA, GameHall::UI::Names::kRoomEntryPrefabB})
    {
        SCOPED_TRACE(name);
        auto* entry = dynamic_cast<Kolvi::GameObject*>(LoadAssetSync(*shared, name, Kolvi::GameObject::kClassID));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(std::string(entry->GetName()), name);
        Transform* root = entry->QueryTransform();
        for (const char* lookup : kRoomEntryLookups)
        {
            Transform* found = root->Find(lookup);
            ASSERT_NE(found, nullptr) << lookup;
        }
        Transform* nameChild = root->Find("Badge/HitArea/Name");
        ASSERT_NE(nameChild, nullptr);
        EXPECT_NE(BehaviourOn<ui::Text>(nameChild->GetGameObject()), nullptr) << "the name is a text";
    }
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
    EXPECT_EQ(LoadAssetSync(*shared, "avatar_12", Sprite::kClassID), nullptr) << "twelve avatars only";
}

// The demo games as the content folder offers them: the version file lists each enabled with its
// four bundles; its main bundle holds the carousel's icon (the greyed images, the ready marker,
// the progress slider and its label), its rooms' bundle the room entry's four sprites, its tables'
// bundle the table item whose seats, one a chair (one for the 180-chair game), are bound in order.
TEST_F(BundleWidgetTest, EachDemoGameHasItsIconRoomArtAndTableItemInItsBundlesAndIsListedEnabled)
{
    ASSERT_EQ(WriteHallContent(PathOf("HallContent")), "");
    std::ifstream file(PathOf("HallContent/content/") + GameCore::BundleNames::kVersionFileName);
    std::stringstream text;
    text << file.rdbuf();
    GameCore::VersionManager versions;
    versions.LoadXml(text.str());
    versions.BuildIndex();
    std::vector<int32_t> ids;
    for (const DemoGame& game : kDemoGames)
        ids.push_back(game.id);
    EXPECT_EQ(versions.GetEnabledGameIds(), ids);
    const std::string folder = PathOf("HallContent/content/ios/");
    for (const DemoGame& game : kDemoGames)
    {
        SCOPED_TRACE(game.id);
        const std::vector<std::string> names = DemoGameBundleNames(game);
        EXPECT_TRUE(versions.GetGameBundleNames(game.id).empty()) << "no further bundles";
        for (const std::string& name : names)
            EXPECT_EQ(versions.GetVersion(name), kHallContentVersion) << name;

        AssetBundle* main = Load(folder + names[0], GameCore::BundleScrambler::kDefaultKey);
        ASSERT_NE(main, nullptr);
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
        EXPECT_NE(BehaviourOn<ui::Slider>(icon->QueryTransform()->Find(GameHall::UI::Names::kIconProgress)->GetGameObject()),
                  nullptr);
        UnloadAllAssetBundles();
        m_Operation->Release();
        m_Operation = nullptr;

        AssetBundle* rooms = Load(folder + names[1], GameCore::BundleScrambler::kDefaultKey);
        ASSERT_NE(rooms, nullptr);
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
        EXPECT_EQ(DemoTableSeats(game), game.chairs == 180 ? 1 : game.chairs);
        for (int32_t i = 0; i < item->SeatCount(); ++i)
        {
            const sr::Ref<TableSeat> seat = item->SeatAt(i);
            ASSERT_TRUE(seat) << i;
            EXPECT_EQ(seat->seatIndex, i);
            EXPECT_TRUE(seat->hitArea && seat->avatar && seat->highlight && seat->seatNumberText) << i;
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
} // namespace
} // namespace HallContent
