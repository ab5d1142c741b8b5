// A scene holding a script behaviour, written by the content writer and loaded through the
// persistent manager: the behaviour's fields come back in both byte orders, with and without
// stored type trees, and through a changed class layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Content/PlayerDataFolder.h"
#include "Host/ScriptRuntime/ClassLib/List.h"
#include "Host/ScriptRuntime/Core/Reflect.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Core/Threads/ThreadIdentity.h"
#include "Runtime/Files/FileOperations.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FilesTestSupport.h"
#include "Runtime/Scripting/ScriptingTestBridges.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/Behaviours/UserBehaviour.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingTestAssembly.h"
#include "Runtime/Scripting/ScriptingTwins.h"
#include "Runtime/Scripting/UserScript.h"
#include "Runtime/Serialize/Files/SerializedFile.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Serialize/Transfer/MemorySerialization.h"
#include "Runtime/Serialize/Transfer/TypeConverters.h"
#include "ScriptAPI/ScriptTypes.h"
#include "Testing/FrameDriver.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace SceneTestScripts
{
using sr::Ref;
using sr::String;

constexpr const char* kSceneTestAssembly = "SceneTestAssembly.dll";

// The element type of the dealers' lists. Being a value type, its fields are stored inside the
// list's data and not as references to other objects.
struct Card
{
    KV_VALUE_TYPE(Card)
    int32_t rank = 0;
    float weight = 0;
    // Exact comparison of the floats is sound here because the test weights, 0.5 and 2.25, have
    // exact binary forms and a round trip should return the same bits.
    bool operator==(const Card&) const = default;
};

// Whether each dealer constructed so far was constructed on the main thread.
std::vector<bool> g_DealersConstructedOnMainThread;

// The current layout of the dealer.
class Dealer : public KolviEngine::UserBehaviour
{
    KV_CLASS(Dealer, KolviEngine::UserBehaviour)
public:
    // Runs for each script object made, including those made while a scene is being written, so a
    // test that reads the vector clears it after writing.
    Dealer() { g_DealersConstructedOnMainThread.push_back(CurrentThreadIsMainThread()); }
    int32_t seats = 0;
    Ref<String> title;
    Ref<sr::List<Card>> hand;
    Ref<KolviEngine::GameObject> table;
    // The start value 5 differs from the 9 that FillFields stores, so a test can tell a field that
    // was read from one that was left alone.
    int32_t tip = 5;
};

// The layout the dealer had: "hand" was called "cards", "tip" did not exist.
class OldDealer : public KolviEngine::UserBehaviour
{
    // Used only to write data. The loaded behaviour is a Dealer, so the reader has to match these
    // stored fields to the current class.
    KV_CLASS(OldDealer, KolviEngine::UserBehaviour)
public:
    int32_t seats = 0;
    Ref<String> title;
    Ref<sr::List<Card>> cards;
    Ref<KolviEngine::GameObject> table;
};

// Refers to a dealer's behaviour of the same file.
class Usher : public KolviEngine::UserBehaviour
{
    KV_CLASS(Usher, KolviEngine::UserBehaviour)
public:
    // Typed as the script class, though what the file stores is a reference to the engine
    // behaviour that owns the script object.
    Ref<Dealer> dealer;
};

// What a greeter's wake found of the load's dealers: each behaviour's script object, if it has
// one, and its seats.
std::vector<std::optional<int32_t>> g_DealerSeatsSeenAtAwake;

// Looks the dealers up by their class when it wakes, as a table's view looks up its panels.
class Greeter : public KolviEngine::UserBehaviour
{
    KV_CLASS(Greeter, KolviEngine::UserBehaviour)
public:
    // Dealers are picked by the class name their script records, not by their script object. A
    // dealer that has no script object yet is therefore still counted, as an empty optional,
    // instead of being missed.
    void Awake()
    {
        dynamic_array<::Object*> behaviours(kMemTempAlloc);
        FindObjectsOfClass(::UserBehaviour::kClassID, behaviours, true);
        for (::Object* object : behaviours)
            if (const auto* behaviour = static_cast<::UserBehaviour*>(object); behaviour->GetScript()->GetScriptClassName() == "Dealer")
                g_DealerSeatsSeenAtAwake.push_back(behaviour->GetScriptClass() == &Dealer::Class()
                                                       ? std::optional(static_cast<Dealer*>(behaviour->GetInstance())->seats)
                                                       : std::nullopt);
    }
};

KV_STRUCT(Card, "Game", "Card", kSceneTestAssembly)
{
    KV_F(rank);
    KV_F(weight);
    // The struct is stored as part of another object's fields, so it carries the serializable
    // flag. The behaviour classes below are stored without setting one.
    b.Flags(sr::kTypeSerializable);
}
// The order of these entries is the order of the script's fields in the type tree, which the tree
// test compares name by name.
KV_REFLECT(Dealer, "Game", "Dealer", kSceneTestAssembly)
{
    KV_F(seats);
    KV_F(title);
    KV_F(hand);
    KV_F(table);
    KV_F(tip);
}
// Registered as a class of its own, with its list under the name "cards". That name goes into the
// stored type tree and is what the rename set up in SetUp has to match.
KV_REFLECT(OldDealer, "Game", "OldDealer", kSceneTestAssembly)
{
    KV_F(seats);
    KV_F(title);
    KV_F(cards);
    KV_F(table);
}
KV_REFLECT(Usher, "Game", "Usher", kSceneTestAssembly)
{
    KV_F(dealer);
}
KV_REFLECT(Greeter, "Game", "Greeter", kSceneTestAssembly)
{
    // Registering the method lets the script message bridge find it by name when the behaviour
    // wakes; without this entry the greeter would record nothing.
    KV_M(Awake);
}
} // namespace SceneTestScripts

namespace
{
using namespace SceneTestScripts;

// Local identifiers of the scene file: the script first, so it is loaded before the behaviour
// that names it, or last.
constexpr int64_t kScriptID = 1;
// Objects are placed by identifier, so 7 puts the script after the behaviour, which has 6. The
// behaviour is then read while its script is not there yet.
constexpr int64_t kLastScriptID = 7;
constexpr int64_t kTableID = 2;
constexpr int64_t kTableTransformID = 3;
constexpr int64_t kDealerID = 4;
constexpr int64_t kDealerTransformID = 5;
// The highest identifier unless the script takes 7. The damage test relies on this, as it alters
// only the end of the file.
constexpr int64_t kBehaviourID = 6;

// One way to write and read the scene. Type trees select the read that checks stored fields
// against the current class; without them the bytes are read straight in the class's own order.
struct SceneCase
{
    const char* name;
    bool bigEndian;
    bool typeTrees;
    // Written with the old layout, read with the current one.
    bool oldLayout;
    // Cases that leave this out get the script as the first object of the file.
    int64_t scriptID = kScriptID;
};

// Each test gets its own registered classes, assembly manager and bridges, built in SetUp and
// taken down in TearDown. The optionals exist so that these steps happen at chosen points and not
// in member order.
class ScriptBehaviourScene : public FileSystemTest
{
protected:
    void SetUp() override
    {
        FileSystemTest::SetUp();
        // The bridges and script classes come first, since the objects created later get twins and
        // script instances through them.
        InstallScriptBridgesForTest();
        m_Environment.emplace(&RegisterClasses);
        m_AssemblyManager.emplace();
        GetAssemblyManager().LoadAssemblies({kEngineScriptAssembly, kSceneTestAssembly});
        // Registered for the reading class, Dealer, and not for OldDealer: when a Dealer is read
        // from a tree that has "cards" but no "hand", the stored list goes into hand.
        GetRenameRegistry().RegisterFieldRename("Dealer", "cards", "hand");
    }
    void TearDown() override
    {
        // Teardown runs against the order of SetUp. Live objects are destroyed while the class
        // registry and the bridges still exist, because destroying an object with a twin writes to
        // that twin through the bridge.
        m_AssemblyManager.reset();
        DestroyAllLiveObjects();
        m_Environment.reset();
        UninstallScriptBridgesForTest();
        FileSystemTest::TearDown();
    }

    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterScriptingClasses(registry);
        // Behaviours have their own registration call, needed here because these tests create
        // UserBehaviour objects and read them from files.
        RegisterUserBehaviourClass(registry);
    }

    // The scene's file: a table game object and a dealer game object whose script behaviour
    // holds an int, a string, a list of cards and a reference to the table.
    std::vector<uint8_t> WriteScene(const SceneCase& scene)
    {
        UserScript* script = CreateUserScriptForClass(Dealer::Class());
        Kolvi::GameObject& table = CreateGameObject("Table", {"Transform"});
        Kolvi::GameObject& dealer = CreateGameObject("Dealer", {"Transform"});
        auto& behaviour = *CreateObject<UserBehaviour>(kMemBaseObject);
        behaviour.Reset();
        behaviour.SetScript(PPtr<UserScript>(script));
        // The old layout's object under the current script, as data stored before the change.
        if (scene.oldLayout)
            behaviour.SetClass(&OldDealer::Class());
        dealer.AddComponentInternal(&behaviour);
        // The instance has to be fetched after SetScript and SetClass, which decide its class.
        // FillFields casts without a check, so the flag must agree with that class.
        FillFields(*behaviour.GetInstance(), table, scene.oldLayout);

        SerializedFileLayout layout;
        layout.bigEndian = scene.bigEndian;
        layout.typeTrees = scene.typeTrees;
        std::vector<uint8_t> file = BuildFileOfLiveObjects(
            layout, {{scene.scriptID, script},
                     {kTableID, &table},
                     {kTableTransformID, table.QueryTransform()},
                     {kDealerID, &dealer},
                     {kDealerTransformID, dealer.QueryTransform()},
                     {kBehaviourID, &behaviour}});
        // Destroying the two hierarchies takes the transforms and the behaviour with them; the
        // script belongs to no game object and is destroyed separately.
        DestroyGameObjectHierarchy(dealer);
        DestroyGameObjectHierarchy(table);
        Object::DestroySingle(script);
        return file;
    }

    // The casts are unchecked: oldLayout must be true exactly when the instance is an OldDealer.
    // Both branches store the same values, so one set of expectations serves both layouts.
    static void FillFields(sr::Object& instance, Kolvi::GameObject& table, bool oldLayout)
    {
        Ref<sr::List<Card>> cards = sr::New<sr::List<Card>>();
        // Two cards with different, nonzero values show lost, swapped or default elements, which a
        // single card or zeros could hide.
        cards->Add(Card{12, 0.5f});
        cards->Add(Card{3, 2.25f});
        // The field holds a script object, so the engine's table is first turned into its twin.
        auto* tableTwin = static_cast<KolviEngine::GameObject*>(ToScriptObject(&table));
        if (oldLayout)
        {
            auto& old = static_cast<OldDealer&>(instance);
            old.seats = 6;
            old.title = String::New(u"Croupier");
            old.cards = cards;
            old.table = tableTwin;
        }
        else
        {
            auto& current = static_cast<Dealer&>(instance);
            current.seats = 6;
            current.title = String::New(u"Croupier");
            current.hand = cards;
            current.table = tableTwin;
            current.tip = 9;
        }
    }

    template <class T>
    T* Loaded(const std::string& path, int64_t localIdentifier)
    {
        const int32_t instanceID = GetPersistentManager()->GetInstanceIDFromPathAndFileID(path, localIdentifier);
        return dynamic_cast<T*>(InstanceIDToObject(instanceID, kInstanceIDLookupLocked));
    }

    // The loaded scene's behaviour holds its script and every stored field, and nothing was
    // logged; then the scene and the persistent manager go.
    void ExpectSceneLoadedAndUnloadIt(const std::string& path, const SceneCase& scene, const LogCapture& log)
    {
        auto* behaviour = Loaded<UserBehaviour>(path, kBehaviourID);
        auto* table = Loaded<Kolvi::GameObject>(path, kTableID);
        ASSERT_NE(behaviour, nullptr);
        ASSERT_NE(table, nullptr);
        // This is a fatal assertion because the cast to Dealer below depends on it.
        ASSERT_EQ(behaviour->GetScriptClass(), &Dealer::Class());
        // Compares with the identifier given to the script in this file, so a reference that still
        // named the destroyed original would fail.
        EXPECT_EQ(behaviour->GetScript().GetInstanceID(),
                  GetPersistentManager()->GetInstanceIDFromPathAndFileID(path, scene.scriptID));
        const auto& dealer = *static_cast<Dealer*>(behaviour->GetInstance());
        EXPECT_EQ(dealer.seats, 6);
        ASSERT_TRUE(dealer.title);
        EXPECT_EQ(dealer.title->ToUtf8(), "Croupier");
        ASSERT_TRUE(dealer.hand);
        ASSERT_EQ(dealer.hand->Count(), 2);
        EXPECT_EQ((*dealer.hand)[0], (Card{12, 0.5f}));
        EXPECT_EQ((*dealer.hand)[1], (Card{3, 2.25f}));
        ASSERT_TRUE(dealer.table);
        // The twin's identifier is compared with that of the loaded table. The table used for
        // writing is gone, so a stored identifier copied as it was would not match.
        EXPECT_EQ(dealer.table->m_InstanceID, table->GetInstanceID());
        // With the old layout no tip is stored and the constructor's 5 remains; with the current
        // one the stored 9 replaces it.
        EXPECT_EQ(dealer.tip, scene.oldLayout ? 5 : 9) << "a field the old layout lacks keeps its start value";
        // Every captured message counts as a failure, whatever its type, so a warning about a
        // mismatched field is caught even when the values look right.
        for (const CapturedLogMessage& message : log.GetMessages())
            ADD_FAILURE() << "logged while loading: " << message.message;
        // The objects go before the persistent manager, because finding the script by path on the
        // way still needs it. The next case then starts with a new manager and no leftovers.
        DestroyGameObjectHierarchy(*behaviour->GetGameObjectPtr());
        DestroyGameObjectHierarchy(*table);
        Object::DestroySingle(Loaded<UserScript>(path, scene.scriptID));
        CleanupPersistentManager();
    }

    std::optional<ObjectModelEnvironment> m_Environment;
    std::optional<BridgeTestAssembly::ScopedAssemblyManager> m_AssemblyManager;
    FrameDriver m_Frames;
    sr::PoolScope m_Pool;
};

TEST_F(ScriptBehaviourScene, AStoredScriptBehaviourLoadsWithEveryFieldInPlace)
{
    // The flags after the name are big-endian, type trees and old layout. The changed layouts
    // appear only with type trees, since a plain read has no stored field names by which to match
    // "cards" to hand or to notice that tip is absent.
    const SceneCase cases[] = {
        {"checked read", false, true, false},
        {"checked read of the other byte order", true, true, false},
        {"plain read", false, false, false},
        {"byte-swapped read", true, false, false},
        {"changed layout", false, true, true},
        {"changed layout of the other byte order", true, true, true},
        {"checked read, the script stored last", false, true, false, kLastScriptID},
        {"plain read, the script stored last", false, false, false, kLastScriptID},
        {"byte-swapped read, the script stored last", true, false, false, kLastScriptID},
    };
    for (const SceneCase& scene : cases)
    {
        SCOPED_TRACE(scene.name);
        // The position in the array numbers the file, so the third case writes level_2 and no case
        // reads another's file.
        const std::string path = PathOf(std::string("level_") + std::to_string(&scene - cases));
        WriteDiskFile(path, WriteScene(scene));

        CreatePersistentManager();
        // Capturing starts after the scene is written, so only messages from the load itself are
        // judged.
        LogCapture log;
        ASSERT_EQ(GetPersistentManager()->LoadFileCompletely(path), 0);
        ExpectSceneLoadedAndUnloadIt(path, scene, log);
    }
}

// The loading thread reads the scene; the main thread integrates it. Only the main thread makes
// the script's cache and the behaviour's script object, and the fields land in that object.
TEST_F(ScriptBehaviourScene, AReadOffTheMainThreadLeavesTheCacheAndTheScriptObjectToTheMainThread)
{
    for (const SceneCase& scene : {SceneCase{"checked read", false, true, false},
                                   SceneCase{"plain read, the script stored last", false, false, false, kLastScriptID}})
    {
        SCOPED_TRACE(scene.name);
        // The script identifier and the first letter of the name keep the paths apart: threaded_1c
        // for the first case and threaded_7p for the second.
        const std::string path = PathOf(std::string("threaded_") + std::to_string(scene.scriptID) + scene.name[0]);
        WriteDiskFile(path, WriteScene(scene));
        CreatePersistentManager();
        LogCapture log;
        // WriteScene has just constructed a dealer of its own on this thread, so the record is
        // emptied before the load begins.
        g_DealersConstructedOnMainThread.clear();
        std::thread loader([&] {
            std::vector<int64_t> localIdentifiers;
            std::vector<int32_t> instanceIDs;
            // The result is not looked at here; a failed load shows up after the join, when the
            // objects are not found.
            GetPersistentManager()->LoadFileCompletely(path, localIdentifiers, instanceIDs, true, false, nullptr);
        });
        // The main thread touches nothing of the load until the loader has ended, so the checks
        // below see a finished read that has not been integrated.
        loader.join();
        const int32_t behaviourID = GetPersistentManager()->GetInstanceIDFromPathAndFileID(path, kBehaviourID);
        const int32_t scriptID = GetPersistentManager()->GetInstanceIDFromPathAndFileID(path, scene.scriptID);
        // The objects are not integrated yet, so they are asked of the persistent manager
        // directly; Loaded is used only after the integration.
        auto* read = dynamic_cast<UserBehaviour*>(GetPersistentManager()->FindLoadedObject(behaviourID));
        auto* readScript = dynamic_cast<UserScript*>(GetPersistentManager()->FindLoadedObject(scriptID));
        ASSERT_NE(read, nullptr);
        ASSERT_NE(readScript, nullptr);
        EXPECT_EQ(readScript->GetCache(), nullptr) << "no cache is made on the loading thread";
        EXPECT_EQ(read->GetInstance(), nullptr) << "no script object is made on the loading thread";
        EXPECT_EQ(read->GetScript().GetInstanceID(), scriptID) << "the read recorded the script";
        EXPECT_TRUE(g_DealersConstructedOnMainThread.empty());

        // This call on the main thread makes the script's cache and the behaviour's script object,
        // and hands over the fields that the loader read.
        GetPersistentManager()->IntegrateAllThreadedObjects();
        ASSERT_NE(Loaded<UserScript>(path, scene.scriptID), nullptr);
        EXPECT_NE(Loaded<UserScript>(path, scene.scriptID)->GetCache(), nullptr);
        // Exactly one entry is expected: an empty record would mean no script object was made, a
        // second entry that it was made twice.
        EXPECT_EQ(g_DealersConstructedOnMainThread, std::vector<bool>{true});
        // The full field check shows that what was read on the other thread reached the object
        // constructed on this one.
        ExpectSceneLoadedAndUnloadIt(path, scene, log);
    }
}

// Behaviours wake in the file's order: a stored reference to a behaviour stored after the one
// holding it finds the object the later one then reads its own fields into. A scene is loaded as
// a block and its file closed before anything wakes: the reference still finds the loaded
// behaviour, not a second one read from the file again.
TEST_F(ScriptBehaviourScene, AStoredReferenceToABehaviourHoldsWhicheverOfThemIsStoredFirst)
{
    // Lies between the two identifiers used for the usher: 3 puts the usher before the dealer in
    // the file, 9 puts it after.
    constexpr int64_t kDealerBehaviourID = 6;
    const struct
    {
        const char* name;
        bool typeTrees;
        int64_t usherID;
        // Chooses the load that closes the file before integration, and with it the way the loaded
        // objects are looked up.
        bool asScene;
    } cases[] = {
        {"the referring behaviour first, checked read", true, 3, false},
        {"the referring behaviour first, plain read", false, 3, false},
        {"the referring behaviour last", true, 9, false},
        {"the referring behaviour first, loaded as a scene", true, 3, true},
        {"the referring behaviour first, plain read, loaded as a scene", false, 3, true},
        {"the referring behaviour last, loaded as a scene", true, 9, true},
    };
    for (const auto& order : cases)
    {
        SCOPED_TRACE(order.name);
        UserScript* dealerScript = CreateUserScriptForClass(Dealer::Class());
        UserScript* usherScript = CreateUserScriptForClass(Usher::Class());
        Kolvi::GameObject& room = CreateGameObject("Room", {"Transform"});
        // Makes a behaviour of the given script on the room. Setting the script also makes its
        // script object, which the lines after the two calls fill in.
        const auto addBehaviour = [&room](UserScript* script) -> UserBehaviour& {
            auto& behaviour = *CreateObject<UserBehaviour>(kMemBaseObject);
            behaviour.Reset();
            behaviour.SetScript(PPtr<UserScript>(script));
            room.AddComponentInternal(&behaviour);
            return behaviour;
        };
        // The usher is always added first, so the order of components on the room is the same in
        // each case and only the order in the file changes.
        UserBehaviour& usher = addBehaviour(usherScript);
        UserBehaviour& dealer = addBehaviour(dealerScript);
        static_cast<Dealer&>(*dealer.GetInstance()).seats = 6;
        // The field is given the dealer's script object; the writer has to turn it into a
        // reference to the behaviour stored under identifier 6.
        static_cast<Usher&>(*usher.GetInstance()).dealer = static_cast<Dealer*>(dealer.GetInstance());
        SerializedFileLayout layout;
        layout.typeTrees = order.typeTrees;
        const std::vector<uint8_t> file = BuildFileOfLiveObjects(layout, {{1, dealerScript},
                                                                          {2, usherScript},
                                                                          {4, &room},
                                                                          {5, room.QueryTransform()},
                                                                          {order.usherID, &usher},
                                                                          {kDealerBehaviourID, &dealer}});
        DestroyGameObjectHierarchy(room);
        Object::DestroySingle(dealerScript);
        Object::DestroySingle(usherScript);
        const std::string path = PathOf(std::string("ushered_") + std::to_string(&order - cases));
        WriteDiskFile(path, file);

        CreatePersistentManager();
        LogCapture log;
        // A scene's objects are read into identifiers reserved for the load, which name no file
        // object once it ends; they are found by the identifiers the load gave them.
        std::vector<int64_t> localIdentifiers;
        std::vector<int32_t> instanceIDs;
        if (order.asScene)
        {
            ASSERT_EQ(GetPersistentManager()->LoadFileCompletely(path, localIdentifiers, instanceIDs, true, true,
                                                                 nullptr),
                      0);
            // With the stream closed before integration, the usher's reference can only be
            // answered by the dealer already read.
            GetPersistentManager()->UnloadStream(path, true);
            GetPersistentManager()->IntegrateAllThreadedObjects();
        }
        else
            ASSERT_EQ(GetPersistentManager()->LoadFileCompletely(path), 0);
        const auto loaded = [&](int64_t localIdentifier) -> Object* {
            if (!order.asScene)
                return Loaded<Object>(path, localIdentifier);
            const auto at = std::find(localIdentifiers.begin(), localIdentifiers.end(), localIdentifier);
            // The two vectors run in parallel: the position of a local identifier in the first is
            // the position of its instance identifier in the second. An identifier the load did
            // not report gives null.
            return at == localIdentifiers.end() ? nullptr : LookUpLiveObject(instanceIDs[size_t(at - localIdentifiers.begin())]);
        };
        auto* loadedUsher = dynamic_cast<UserBehaviour*>(loaded(order.usherID));
        auto* loadedDealer = dynamic_cast<UserBehaviour*>(loaded(kDealerBehaviourID));
        ASSERT_NE(loadedUsher, nullptr);
        ASSERT_NE(loadedDealer, nullptr);
        ASSERT_NE(loadedUsher->GetInstance(), nullptr);
        ASSERT_NE(loadedDealer->GetInstance(), nullptr);
        // Compares addresses, so a second dealer with equal fields would not pass.
        EXPECT_EQ(static_cast<Usher*>(loadedUsher->GetInstance())->dealer.Get(), loadedDealer->GetInstance());
        EXPECT_EQ(static_cast<Dealer*>(loadedDealer->GetInstance())->seats, 6);
        dynamic_array<Object*> behaviours(kMemTempAlloc);
        FindObjectsOfClass(UserBehaviour::kClassID, behaviours, true);
        // One usher and one dealer. The originals were destroyed before the load, so a third
        // behaviour could only be a duplicate read from the file.
        EXPECT_EQ(behaviours.size(), 2u) << "no behaviour is read from the file a second time";
        for (const CapturedLogMessage& message : log.GetMessages())
            ADD_FAILURE() << "logged while loading: " << message.message;
        // Both behaviours sit on the one room, so destroying its hierarchy removes both. The
        // scripts follow while the persistent manager can still find them by path.
        DestroyGameObjectHierarchy(*loadedUsher->GetGameObjectPtr());
        Object::DestroySingle(loaded(1));
        Object::DestroySingle(loaded(2));
        CleanupPersistentManager();
    }
}

// A behaviour of a loaded scene that looks another up in its wake finds it whole whichever is
// stored first: every behaviour of the load has its script object and fields before the first
// wakes.
TEST_F(ScriptBehaviourScene, AWakingBehaviourFindsALaterBehaviourOfItsLoadWithItsScriptAndFields)
{
    // As in the previous test, identifiers 3 and 9 put the other behaviour before or after this
    // one.
    constexpr int64_t kDealerBehaviourID = 6;
    const struct
    {
        const char* name;
        int64_t greeterID;
    } cases[] = {
        {"the greeter first", 3},
        {"the greeter last", 9},
    };
    for (const auto& order : cases)
    {
        SCOPED_TRACE(order.name);
        UserScript* dealerScript = CreateUserScriptForClass(Dealer::Class());
        UserScript* greeterScript = CreateUserScriptForClass(Greeter::Class());
        Kolvi::GameObject& room = CreateGameObject("Room", {"Transform"});
        // Filled in the order of the loop below: index 0 is the greeter and index 1 the dealer,
        // whatever identifiers they are stored under.
        std::vector<UserBehaviour*> behaviours;
        for (UserScript* script : {greeterScript, dealerScript})
        {
            auto& behaviour = *CreateObject<UserBehaviour>(kMemBaseObject);
            behaviour.Reset();
            behaviour.SetScript(PPtr<UserScript>(script));
            room.AddComponentInternal(&behaviour);
            behaviours.push_back(&behaviour);
        }
        static_cast<Dealer&>(*behaviours[1]->GetInstance()).seats = 6;
        const std::vector<uint8_t> file = BuildFileOfLiveObjects(SerializedFileLayout{}, {{1, dealerScript},
                                                                                         {2, greeterScript},
                                                                                         {4, &room},
                                                                                         {5, room.QueryTransform()},
                                                                                         {order.greeterID, behaviours[0]},
                                                                                         {kDealerBehaviourID, behaviours[1]}});
        DestroyGameObjectHierarchy(room);
        Object::DestroySingle(dealerScript);
        Object::DestroySingle(greeterScript);
        const std::string path = PathOf(std::string("greeted_") + std::to_string(&order - cases));
        WriteDiskFile(path, file);

        CreatePersistentManager();
        // Emptied right before the load so that only wakes caused by the load are recorded.
        g_DealerSeatsSeenAtAwake.clear();
        std::vector<int64_t> localIdentifiers;
        std::vector<int32_t> instanceIDs;
        ASSERT_EQ(GetPersistentManager()->LoadFileCompletely(path, localIdentifiers, instanceIDs, true, true, nullptr), 0);
        GetPersistentManager()->UnloadStream(path, true);
        GetPersistentManager()->IntegrateAllThreadedObjects();
        // One greeter woke once and saw one dealer with its stored 6 seats. An empty optional
        // would mean the dealer had no script object yet, and a 0 that the object existed but its
        // fields had not been read.
        EXPECT_EQ(g_DealerSeatsSeenAtAwake, (std::vector<std::optional<int32_t>>{6}));
        dynamic_array<Object*> loaded(kMemTempAlloc);
        FindObjectsOfClass(UserBehaviour::kClassID, loaded, true);
        ASSERT_FALSE(loaded.empty());
        // Either behaviour leads to the room that holds both, so it does not matter which one was
        // found first.
        DestroyGameObjectHierarchy(*static_cast<UserBehaviour*>(loaded[0])->GetGameObjectPtr());
        dynamic_array<Object*> scripts(kMemTempAlloc);
        // The scripts are on no game object, so they are collected by class and destroyed one by
        // one.
        FindObjectsOfClass(UserScript::kClassID, scripts, true);
        for (Object* script : scripts)
            Object::DestroySingle(script);
        CleanupPersistentManager();
    }
}

TEST_F(ScriptBehaviourScene, ABehavioursTreeHoldsItsScriptAndNameAndThenTheScriptsFields)
{
    auto& behaviour = *CreateObject<UserBehaviour>(kMemBaseObject);
    behaviour.Reset();
    // The class is set directly, without a script asset, which is enough for the tree to include
    // the script's fields. The behaviour is left for TearDown to destroy.
    behaviour.SetClass(&Dealer::Class());
    TypeTree tree(kMemTypeTree);
    GenerateTypeTree(behaviour, tree, 0);
    EXPECT_STREQ(tree.Root().Type(), "UserBehaviour");
    std::vector<std::string> names;
    std::vector<std::string> types;
    // Only the direct children are walked, so the names and types list the top-level fields
    // without the contents of the list or the references.
    for (TypeTreeCursor child = tree.Root().FirstChild(); !child.IsNull(); child = child.NextSibling())
    {
        names.emplace_back(child.Name());
        types.emplace_back(child.Type());
    }
    // The comparison starts at m_Script, so the engine's own fields before it can change without
    // breaking this test.
    const auto script = std::find(names.begin(), names.end(), "m_Script");
    ASSERT_NE(script, names.end());
    const size_t at = size_t(script - names.begin());
    EXPECT_EQ(std::vector<std::string>(script, names.end()),
              (std::vector<std::string>{"m_Script", "m_Name", "seats", "title", "hand", "table", "tip"}));
    // A list is typed by its element, so hand appears as "Card", while a reference to a game
    // object is written as a PPtr with a $ before the class name.
    EXPECT_EQ(std::vector<std::string>(types.begin() + std::ptrdiff_t(at), types.end()),
              (std::vector<std::string>{"PPtr<UserScript>", "string", "int", "string", "Card", "PPtr<$GameObject>",
                                        "int"}));
    // The node of a single element carries a general name; the struct's own name appears only on
    // the list node above it.
    EXPECT_STREQ(tree.Root().FindChildByPath("hand.Array.data").Type(), "Generic Type");
}

// Damaged copies of the scene: every 32-bit word of the behaviour's bytes (the file's last
// object) replaced by values that make counts and lengths absurd, and the file cut short there.
// Each copy either is refused or has its objects read without a crash and without a container
// larger than the file.
TEST_F(ScriptBehaviourScene, DamagedScriptFieldsAreReadWithinTheirBytes)
{
    // Read as signed numbers, the first three are -1, the largest and the smallest 32-bit
    // integers; the last two are 65536 and 65535. In a file of the other byte order they turn into
    // other values: on a little-endian machine 0x00010000 is then read as 256.
    const uint32_t edgeValues[] = {0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0x00010000u, 0x0000FFFFu};
    for (const SceneCase& scene : {SceneCase{"tree", false, true, false}, SceneCase{"tree, other order", true, true, false},
                                   SceneCase{"plain", false, false, false}, SceneCase{"swapped", true, false, false}})
    {
        SCOPED_TRACE(scene.name);
        const std::vector<uint8_t> written = WriteScene(scene);
        std::vector<std::vector<uint8_t>> damaged;
        // Starts in the last 256 bytes, rounded down to a multiple of four: a file of 1002 bytes
        // gives 746 and then 744. A file of 256 bytes or less is damaged from its beginning.
        const size_t first = written.size() > 256 ? (written.size() - 256) & ~size_t(3) : 0;
        // The sum keeps the whole word inside the file. With 1002 bytes the last position is 996,
        // which makes 64 words and, at one cut and five values each, 384 copies.
        for (size_t position = first; position + 4 <= written.size(); position += 4)
        {
            // The copy cut short ends just before the word, so a read runs out of data at each
            // four-byte step.
            damaged.emplace_back(written.begin(), written.begin() + std::ptrdiff_t(position));
            for (const uint32_t value : edgeValues)
            {
                std::vector<uint8_t> copy = written;
                // The word is copied in the machine's own byte order for each case, so the damaged
                // bytes are the same whichever order the file uses.
                std::memcpy(&copy[position], &value, sizeof(value));
                damaged.push_back(std::move(copy));
            }
        }
        GetFileSystem().AcquireMemoryFileSystem();
        ASSERT_TRUE(CreateDirectory("mem:/scene"));
        const char* path = "mem:/scene/damaged";
        // Damaged data may well be reported in the log. The messages are captured here and, unlike
        // in the other tests, not checked.
        LogCapture quiet;
        for (const std::vector<uint8_t>& bytes : damaged)
        {
            ASSERT_TRUE(WriteBytesToFile(bytes.data(), bytes.size(), path));
            SerializedFile file;
            // Refusing the copy is a valid outcome, so the loop just goes on to the next one.
            if (file.InitializeRead(path, {}, kSerializedFileBlockSize, 0) != SerializedFile::kInitializeRead)
                continue;
            for (const ObjectInfo& info : file.GetObjects())
            {
                Object* object =
                    GetClassRegistry()->ProduceObject(info.classID, 0, kMemBaseObject, kCreateObjectDefault);
                // Damage can reach the object table as well; an identifier of no known class
                // produces no object and the entry is skipped.
                if (!object)
                    continue;
                auto* behaviour = dynamic_cast<UserBehaviour*>(object);
                // The file is read without the persistent manager, so the script is not looked up.
                // Setting the class before the read is what makes the damaged script fields go
                // through the Dealer layout.
                if (behaviour)
                    behaviour->SetClass(&Dealer::Class());
                // The result is ignored because both success and failure are allowed; what counts
                // is the state of the object afterwards.
                file.ReadObject(info.localIdentifier, kReadObjectForLoadingThread, true, nullptr, nullptr, *object);
                if (behaviour && behaviour->GetInstance())
                {
                    const auto& dealer = *static_cast<Dealer*>(behaviour->GetInstance());
                    // An element takes at least one byte in the file, so a list with more elements
                    // than the file has bytes was sized from a damaged count. A null list counts
                    // as 0.
                    EXPECT_LE(size_t(dealer.hand ? dealer.hand->Count() : 0), bytes.size());
                    EXPECT_LE(dealer.title ? dealer.title->ToUtf8().size() : 0, bytes.size());
                }
                // Each object is destroyed at once, so one damaged copy leaves nothing behind for
                // the next.
                Object::DestroySingle(object);
            }
        }
    }
}
} // namespace
