// View identifiers (text, compact encoding), the state packer's round trip and short reads, and
// the manager's player and view queries.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Host/NetKit/BitStream.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Network/NetStatePacker.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Serialize/Managers/ManagersTestSupport.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Runtime/Serialize/Transfer/RemapTransfer.h"
#include "Runtime/Shaders/StoredPairs.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace {

// The three numbers are the level prefix, the identifier and the type, with type 1 for a scene
// view and 0 for an allocated one. Only a scene view's text shows the prefix, so {2, 7, 0} prints
// without its 2. The type takes part in equality: scene view 7 and allocated view 7 are different
// views.
TEST(NetworkViewID, TextPutsTheIdentifierBeforeThePrefix)
{
    EXPECT_EQ((NetworkViewID{2, 7, 1}).ToString(), "SceneID: 7 Level Prefix: 2");
    EXPECT_EQ((NetworkViewID{2, 7, 0}).ToString(), "AllocatedID: 7");
    EXPECT_NE((NetworkViewID{2, 7, 0}), (NetworkViewID{2, 7, 1}));
}

// Most cases sit on an edge of an encoding form. A scene view fits 16 bits up to prefix 15 and
// identifier 1023, and one more in either takes 32 bits. An allocated view fits 16 bits up to
// 16383, as it spends none on a prefix.
TEST(NetworkViewID, CompactEncodingTakesSixteenOrThirtyTwoBitsAndReadsBack)
{
    struct Case
    {
        NetworkViewID id;
        size_t bits;
    };
    const Case cases[] = {
        {{15, 1023, 1}, 16}, {{16, 1023, 1}, 32},  {{15, 1024, 1}, 32},       {{0, 16383, 0}, 16},
        {{0, 16384, 0}, 32}, {{32767, 16383, 1}, 32}, {{0, 536870911, 0}, 32}, {{0, 0, 0}, 16},
    };
    for (const Case& c : cases)
    {
        NetKit::BitStream stream;
        ASSERT_TRUE(c.id.Write(stream)) << c.id.ToString();
        EXPECT_EQ(stream.GetWrittenBits(), c.bits) << c.id.ToString();
        // Starts from values that no case uses, so that a field the read leaves alone shows up as
        // a difference.
        NetworkViewID read{9, 9, 9};
        ASSERT_TRUE(read.Read(stream)) << c.id.ToString();
        NetworkViewID expected = c.id;
        if (!expected.IsScene())
            expected.levelPrefix = 0; // allocated identifiers carry no prefix
        EXPECT_EQ(read, expected) << c.id.ToString();
    }
}

// Scene identifier 16384 is one above 16383, the largest that the cases above fit into 32 bits.
// Write reports the failure but still puts a whole unassigned identifier on the stream, so that a
// reader finds something it can decode.
TEST(NetworkViewID, AnIdentifierNoFormHoldsIsWrittenAsUnassigned)
{
    NetKit::BitStream stream;
    EXPECT_FALSE((NetworkViewID{0, 16384, 1}).Write(stream));
    NetworkViewID read{1, 1, 1};
    ASSERT_TRUE(read.Read(stream));
    EXPECT_EQ(read, NetworkViewID{});
}

// A failed read overwrites its target, so {1, 2, 1} cannot pass for an identifier that arrived.
// The state packer's integers behave differently: they keep their old value when a read fails.
TEST(NetworkViewID, AShortStreamFailsAndLeavesTheUnassignedIdentifier)
{
    const uint8_t longForm[2] = {0x80, 0x00}; // first bit 1: the 32-bit form needs 30 more bits
    NetKit::BitStream stream(longForm, sizeof(longForm));
    NetworkViewID read{1, 2, 1};
    EXPECT_FALSE(read.Read(stream));
    EXPECT_EQ(read, NetworkViewID{});
    NetKit::BitStream empty;
    EXPECT_FALSE(read.Read(empty));
}

// One message's values, serialised in one order for both directions, as peers do.
struct PackedValues
{
    bool flag = false;
    uint8_t byte = 0;
    int16_t shortValue = 0;
    int32_t intValue = 0;
    float floatValue = 0;
    Vector3f vector;
    Quaternionf rotation;
    NetworkViewID viewID;
    std::string text;

    // The order of the calls is the wire format, as nothing on the stream names a value. The 0.1
    // limits matter to a delta packer, which compares with a previous state. Such a packer sees 14
    // values here: the bool, four numbers, three vector and four quaternion components, the view
    // identifier and the string.
    void Serialize(NetStatePacker& packer)
    {
        packer.SerializeBool(flag);
        packer.SerializeByte(byte);
        packer.SerializeShort(shortValue);
        packer.SerializeInt(intValue);
        packer.SerializeFloat(floatValue, 0.1f);
        packer.SerializeVector3(vector, 0.1f);
        packer.SerializeQuaternion(rotation, 0.1f);
        packer.SerializeViewID(viewID);
        packer.SerializeString(text);
    }
};

TEST(NetStatePacker, ValuesWrittenAreReadBackInTheSameOrder)
{
    PackedValues sent{true, 0xA5, -12345, -7, 1.5f, Vector3f(1, -2, 3), Quaternionf(0.5f, 0.5f, 0.5f, 0.5f),
                      NetworkViewID{3, 40, 1}, std::string(5000, 'q')};
    NetKit::BitStream stream;
    NetStatePacker writer(stream, false);
    EXPECT_TRUE(writer.IsWriting());
    sent.Serialize(writer);
    // With no previous state to compare with, the written message counts as changed.
    // NetworkView::PackState passes this answer on, so its plain messages are sent.
    EXPECT_TRUE(writer.HasChanged());

    NetKit::BitStream received(stream.GetData().data(), stream.GetData().size());
    NetStatePacker reader(received, true);
    PackedValues read;
    read.Serialize(reader);
    EXPECT_TRUE(reader.IsOk());
    EXPECT_TRUE(read.flag);
    EXPECT_EQ(read.byte, 0xA5);
    EXPECT_EQ(read.shortValue, -12345);
    EXPECT_EQ(read.intValue, -7);
    EXPECT_EQ(read.floatValue, 1.5f);
    EXPECT_EQ(read.vector, sent.vector);
    EXPECT_EQ(read.rotation.w, 0.5f);
    EXPECT_EQ(read.viewID, sent.viewID);
    EXPECT_EQ(read.text, std::string(4095, 'q')) << "at most 4095 characters travel";
}

// An int needs 32 bits and the stream holds 8. The 42 stays and IsOk turns false, so a caller has
// to ask IsOk before it applies what it read. A string does not keep its old text in the same
// situation but becomes empty.
TEST(NetStatePacker, AReadPastTheEndLeavesTheValueAndIsNotOk)
{
    const uint8_t oneByte[1] = {0x7F};
    NetKit::BitStream stream(oneByte, sizeof(oneByte));
    NetStatePacker reader(stream, true);
    int32_t value = 42;
    reader.SerializeInt(value);
    EXPECT_EQ(value, 42);
    EXPECT_FALSE(reader.IsOk());
    std::string text = "kept?";
    reader.SerializeString(text);
    EXPECT_EQ(text, "") << "a string that cannot be decoded reads as empty";
}

// One direction of a delta-mode stream: each message is packed against the state the last one
// left, as a view's owner and its receivers do frame after frame.
struct DeltaSide
{
    // The base of the next message: empty before the first one, then what the last message left.
    // Sender and receiver must handle the same messages in the same order, or their bases part and
    // a value marked as unchanged is filled in from the wrong state.
    dynamic_array<uint8_t> state = dynamic_array<uint8_t>(kMemNetwork);

    // The packer compares with the old state while it fills `next`, so the two must be separate
    // buffers and the state is replaced only after packing.
    template <class Pack>
    NetKit::BitStream Write(Pack pack, bool* changed = nullptr)
    {
        NetKit::BitStream stream;
        dynamic_array<uint8_t> next(kMemNetwork);
        NetStatePacker packer(stream, next, state.data(), int32_t(state.size()), false);
        pack(packer);
        if (changed)
            *changed = packer.HasChanged();
        state = std::move(next);
        return stream;
    }
    // Reads through a new stream over the sent bytes, which leaves the sender's stream untouched.
    // The new state is taken over even when the read failed; NetworkView::ReceiveState instead
    // keeps its old base then.
    template <class Pack>
    bool Read(const NetKit::BitStream& sent, Pack pack)
    {
        NetKit::BitStream stream(sent.GetData().data(), sent.GetData().size());
        dynamic_array<uint8_t> next(kMemNetwork);
        NetStatePacker packer(stream, next, state.data(), int32_t(state.size()), true);
        pack(packer);
        state = std::move(next);
        return packer.IsOk();
    }
};

TEST(NetStatePackerDelta, AFloatIsSentOnceItHasDriftedBeyondTheMaximumDifference)
{
    struct Case
    {
        const char* name;
        float maxDelta;
        std::vector<float> frames;
        std::vector<bool> sent;
    };
    const float nan = std::nanf("");
    // With a maximum of 0 any change is sent, but the first 0 is not, as it equals the empty
    // state. NaN is never within a maximum, not even of another NaN, so it goes out every frame,
    // and so does the 0 after it. A difference of 0 already exceeds a maximum of -1, which
    // therefore forces sending.
    const Case cases[] = {
        // The first frame differs from the empty state's 0; then 0.04 a frame adds up past 0.1.
        {"slow drift", 0.1f, {1.0f, 1.04f, 1.08f, 1.12f, 1.16f, 1.2f, 1.24f}, {true, false, false, true, false, false, true}},
        {"maximum 0", 0.0f, {0.0f, 0.0f, 1e-6f, 1e-6f}, {false, false, true, false}},
        {"NaN", 10.0f, {nan, nan, 0.0f}, {true, true, true}},
        {"negative maximum", -1.0f, {0.0f, 0.0f}, {true, true}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DeltaSide owner, receiver;
        // In the case with maximum 0 the first frame carries no value, and the receiver must still
        // replace this -99 with the 0 that its empty state reads as.
        float received = -99.0f;
        float lastSent = 0.0f;
        for (size_t frame = 0; frame < c.frames.size(); ++frame)
        {
            float value = c.frames[frame];
            bool changed = false;
            const NetKit::BitStream wire = owner.Write([&](NetStatePacker& p) { p.SerializeFloat(value, c.maxDelta); }, &changed);
            EXPECT_EQ(changed, bool(c.sent[frame])) << "frame " << frame;
            // A sent float takes a change bit and its 32 bits, an unsent one the change bit alone.
            EXPECT_EQ(wire.GetWrittenBits(), c.sent[frame] ? 33u : 1u) << "frame " << frame;
            // Compared as bytes because NaN does not equal itself. The packer takes the value by
            // reference, and in an unsent frame the base holds an older one, which must not be
            // written back into the caller's variable.
            EXPECT_EQ(std::memcmp(&value, &c.frames[frame], sizeof(float)), 0) << "the caller's value stays";
            if (c.sent[frame])
                lastSent = c.frames[frame];
            ASSERT_TRUE(receiver.Read(wire, [&](NetStatePacker& p) { p.SerializeFloat(received, c.maxDelta); }));
            // EXPECT_EQ would fail on two NaNs, so they are checked apart.
            if (std::isnan(lastSent))
                EXPECT_TRUE(std::isnan(received));
            else
                EXPECT_EQ(received, lastSent) << "frame " << frame;
        }
    }
}

// A bool has no change bit, since its value takes no more room than the flag would. The length of
// a message therefore cannot tell whether a bool changed; HasChanged has to.
TEST(NetStatePackerDelta, EqualValuesCostOneBitAndABoolOneBitAlways)
{
    DeltaSide owner, receiver;
    PackedValues values{true, 7, -3, 99, 2.5f, Vector3f(1, 2, 3), Quaternionf(0, 0, 0, 1), NetworkViewID{0, 12, 0},
                        std::string(5000, 'z')};
    PackedValues read;
    bool changed = false;
    NetKit::BitStream first = owner.Write([&](NetStatePacker& p) { values.Serialize(p); }, &changed);
    EXPECT_TRUE(changed);
    ASSERT_TRUE(receiver.Read(first, [&](NetStatePacker& p) { read.Serialize(p); }));
    EXPECT_EQ(read.text, std::string(4095, 'z')) << "at most 4095 characters travel";
    EXPECT_EQ(read.viewID, values.viewID);
    EXPECT_EQ(read.rotation.w, 1.0f);

    // Nothing changed: the bool's bit and one 0 bit for each of the 13 other values.
    NetKit::BitStream same = owner.Write([&](NetStatePacker& p) { values.Serialize(p); }, &changed);
    EXPECT_FALSE(changed);
    // The text is still 5000 characters long and yet costs one bit, so the comparison is made on
    // the 4095 that travel. Compared whole, it would differ from the stored string each time and
    // be sent again with every message.
    EXPECT_EQ(same.GetWrittenBits(), 14u);
    ASSERT_TRUE(receiver.Read(same, [&](NetStatePacker& p) { read.Serialize(p); }));
    EXPECT_EQ(read.intValue, 99);
    EXPECT_EQ(read.text, std::string(4095, 'z')) << "the previous string is kept";

    // Only the bool flips: still 14 bits, and changed.
    values.flag = false;
    NetKit::BitStream flipped = owner.Write([&](NetStatePacker& p) { values.Serialize(p); }, &changed);
    // NetworkView::PackState returns this answer to decide whether an update goes out. Without it
    // a flipped bool alone would never be sent.
    EXPECT_TRUE(changed);
    EXPECT_EQ(flipped.GetWrittenBits(), 14u);
    ASSERT_TRUE(receiver.Read(flipped, [&](NetStatePacker& p) { read.Serialize(p); }));
    EXPECT_FALSE(read.flag);
}

// What arrived whole is new, and what did not arrive falls back to the receiver's previous state
// rather than to whatever the caller's variables held. The first exchange gives the receiver that
// state: 5, "first" and 1.
TEST(NetStatePackerDelta, AMessageEndingEarlyKeepsThePreviousValuesAndIsNotOk)
{
    DeltaSide owner, receiver;
    int32_t count = 5;
    std::string name = "first";
    float speed = 1.0f;
    // One lambda serves both directions: a writer takes the captured variables' values and a
    // reader overwrites them.
    auto pack = [&](NetStatePacker& p) {
        p.SerializeInt(count);
        p.SerializeString(name);
        p.SerializeFloat(speed, 0.0f);
    };
    ASSERT_TRUE(receiver.Read(owner.Write(pack), pack));
    count = 6;
    name = "second";
    speed = 2.0f;
    NetKit::BitStream full = owner.Write(pack);
    // The int's change bit and value, and the start of the string: the rest is missing.
    NetKit::BitStream cut(full.GetData().data(), 5);
    // Spoiled on purpose, so that the values checked below can come only from the message or from
    // the receiver's state.
    count = 0;
    name = "overwritten?";
    speed = 0.0f;
    // Of the 40 bits kept, the int takes 33 with its change bit, which leaves 7 for the string:
    // enough to say that it changed, too few for its contents. The int stays applied although the
    // read as a whole fails, so nothing is rolled back.
    EXPECT_FALSE(receiver.Read(cut, pack));
    EXPECT_EQ(count, 6) << "the int arrived whole";
    EXPECT_EQ(name, "first");
    EXPECT_EQ(speed, 1.0f);
}

// The int takes 4 bytes and the state has 2. They are not used in part: the 1 among them would
// make the previous value nonzero, and writing 0 would then count as a change.
TEST(NetStatePackerDelta, APreviousStateShorterThanTheValuesReadsAsZeros)
{
    const uint8_t shortState[2] = {1, 0};
    dynamic_array<uint8_t> next(kMemNetwork);
    NetKit::BitStream stream;
    NetStatePacker writer(stream, next, shortState, int32_t(sizeof(shortState)), false);
    int32_t zero = 0;
    std::string empty;
    writer.SerializeInt(zero);
    writer.SerializeString(empty);
    EXPECT_FALSE(writer.HasChanged()) << "both equal the zero a missing previous value reads as";
    // The new state is complete even though nothing changed, so the next message finds a base of
    // full length.
    EXPECT_EQ(next.size(), 8u) << "4 bytes of the int, 4 of the empty string's length";
}

// The members are built before the constructor's body runs, so the network classes are registered
// by the time the manager is created. The manager goes into its slot because views look it up
// there and are not handed one.
class NetworkManagerTest : public ::testing::Test
{
protected:
    static void RegisterClasses(ClassRegistry& registry) { RegisterNetworkClasses(registry); }
    NetworkManagerTest()
    {
        m_Manager = CreateObject<NetworkManager>(kMemBaseObject);
        SetManagerAt(kNetworkManagerSlot, m_Manager);
    }
    // The body runs before the members are destroyed, so the objects go while the environment they
    // live in still exists.
    ~NetworkManagerTest() override { DestroyAllLiveObjects(); }

    ObjectModelEnvironment m_Environment{&RegisterClasses};
    NetworkManager* m_Manager = nullptr;
    LogCapture m_Log;
};

// A record is given as index, address, port and GUID text. An unknown index is an ordinary
// question, answered with an empty address, port 0 and the GUID text "0", which is not empty.
TEST_F(NetworkManagerTest, PlayerQueriesAnswerEmptyForAnIndexNotInTheList)
{
    m_Manager->AddPlayer({3, "10.0.0.3", 25001, "77"});
    EXPECT_EQ(m_Manager->GetIPAddress(3), "10.0.0.3");
    EXPECT_EQ(m_Manager->GetPort(3), 25001);
    EXPECT_EQ(m_Manager->GetGUID(3), "77");
    EXPECT_EQ(m_Manager->GetIPAddress(4), "");
    EXPECT_EQ(m_Manager->GetPort(4), 0);
    EXPECT_EQ(m_Manager->GetGUID(4), "0");
    EXPECT_EQ(m_Manager->GetGUID(NetworkManager::kServerPlayerIndex), "0") << "not a server";

    // As a server the manager answers for the server's index from the record passed here, although
    // that record was never added with AddPlayer.
    m_Manager->SetPeer(NetworkManager::kServer, 0, {0, "10.0.0.1", 25000, "11"});
    EXPECT_EQ(m_Manager->GetIPAddress(NetworkManager::kServerPlayerIndex), "10.0.0.1");
    EXPECT_EQ(m_Manager->GetPort(NetworkManager::kServerPlayerIndex), 25000);
    EXPECT_EQ(m_Manager->GetPlayerID(), 0);
}

// The port is stored by the first call but answers 0 until the transport is marked as running, so
// a port that is only configured does not pass for an open one.
TEST_F(NetworkManagerTest, TheLocalPortCountsOnlyWhileTheTransportRuns)
{
    NetworkTransportState transport;
    transport.localPort = 25000;
    m_Manager->SetTransport(transport);
    EXPECT_EQ(m_Manager->GetLocalPort(), 0);
    transport.running = true;
    m_Manager->SetTransport(transport);
    EXPECT_EQ(m_Manager->GetLocalPort(), 25000);
}

// The owner of an allocated identifier follows from the batch it lies in, so no view needs to
// exist. On the server, 10 lies in the batch given to player 4, while 60 lies in none and answers
// -1.
TEST_F(NetworkManagerTest, OwnersFollowTheBatchesOnServerAndClient)
{
    NetworkViewIDAllocator& allocator = m_Manager->GetViewIDAllocator();
    allocator.Reset(50, 0, -1);
    allocator.AllocateBatch(4);
    EXPECT_EQ(m_Manager->GetOwner({0, 10, 0}), 4);
    EXPECT_EQ(m_Manager->GetOwner({0, 60, 0}), -1) << "beyond the batches handed out";
    EXPECT_EQ(m_Manager->GetOwner({0, 60, 1}), 0) << "scene views are the server's";

    // The same questions as client 5, which knows its own batches. Now 60 lies in its batch 1 and
    // is its own, and 10 is taken to be the server's, 0, where the server itself would answer -1
    // for an identifier it had not handed out.
    allocator.Reset(50, 0, 5);
    allocator.AddOwnBatch(1);
    EXPECT_EQ(m_Manager->GetOwner({0, 60, 0}), 5);
    EXPECT_EQ(m_Manager->GetOwner({0, 10, 0}), 0);
}

// A hit logs nothing; a miss answers null and logs a message, so a caller must be ready for null.
// A disabled view counts as a miss even though it still exists with its identifier.
TEST_F(NetworkManagerTest, AViewIsFoundByItsIdentifierWhileEnabledAndActive)
{
    Kolvi::GameObject& gameObject = CreateGameObject("Networked", {"Transform", "NetworkView"});
    NetworkView& view = *gameObject.QueryComponent<NetworkView>();
    view.SetViewID({0, 12, 0});
    view.SetEnabled(false);
    view.SetEnabled(true);
    EXPECT_EQ(m_Manager->ViewIDToNetworkView({0, 12, 0}), &view);
    EXPECT_EQ(m_Log.GetMessages().size(), 0u);

    EXPECT_EQ(m_Manager->ViewIDToNetworkView({0, 13, 0}), nullptr);
    EXPECT_EQ(m_Log.CountMessage("View ID AllocatedID: 13 not found during lookup. Strange behaviour may occur"), 1u);
    view.SetEnabled(false);
    EXPECT_EQ(m_Manager->ViewIDToNetworkView({0, 12, 0}), nullptr);
}

// A new scene identifier is one above the largest scene identifier in use, whatever that one's
// prefix: 4, 9 and 0 give 10, and the allocated 90 is passed over. Without views the first is 1,
// which leaves 0 to mean unassigned.
TEST_F(NetworkManagerTest, InvalidSceneIdentifiersAreRenumberedAboveTheLargest)
{
    auto makeView = [](const char* name, const NetworkViewID& id) -> NetworkView& {
        Kolvi::GameObject& gameObject = CreateGameObject(name, {"Transform", "NetworkView"});
        NetworkView& view = *gameObject.QueryComponent<NetworkView>();
        view.SetViewID(id);
        view.SetEnabled(false);
        view.SetEnabled(true);
        return view;
    };
    EXPECT_EQ(m_Manager->NextSceneViewID(), (NetworkViewID{0, 1, 1})) << "no views";
    NetworkView& first = makeView("First", {0, 4, 1});
    makeView("Allocated", {0, 90, 0});
    NetworkView& second = makeView("Second", {2, 9, 1});
    NetworkView& zero = makeView("Zero", {0, 0, 1});
    EXPECT_EQ(m_Manager->NextSceneViewID(), (NetworkViewID{0, 10, 1})) << "allocated identifiers do not count";

    struct Case
    {
        const NetworkView* view;
        NetworkViewID id;
        NetworkViewID expected;
    };
    // A view may keep the identifier it holds itself. The last three are refused: 0 is unassigned,
    // 4 belongs to `first`, and 5 is of the allocated type. The answer is 10 each time because the
    // view is passed as const and does not take the new identifier, so the largest in use stays 9.
    const Case cases[] = {
        {&first, {0, 4, 1}, {0, 4, 1}},
        {&second, {2, 9, 1}, {2, 9, 1}},
        {&zero, {0, 0, 1}, {0, 10, 1}},
        {&zero, {0, 4, 1}, {0, 10, 1}},
        {&zero, {0, 5, 0}, {0, 10, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_Manager->ValidateSceneViewID(*c.view, c.id), c.expected) << c.id.ToString();
    // The message names the refused identifier, not its replacement. The third refusal is not
    // counted here, as its text would begin with AllocatedID.
    EXPECT_EQ(m_Log.CountMessage("Fixing invalid scene view ID SceneID: 0 Level Prefix: 0"), 1u);
    EXPECT_EQ(m_Log.CountMessage("Fixing invalid scene view ID SceneID: 4 Level Prefix: 0"), 1u);
}

// The manager's stored fields as a file holds them, after the global manager's part (none).
struct StoredNetworkManager
{
    static constexpr const char* kClassName = "NetworkManager";
    // This and the send rate differ from the 0 and 15 that Reset sets, so a field that is not read
    // shows up.
    int32_t debugLevel = 2;
    float sendrate = 30.0f;
    StoredPairList<StoredPair<AssetGUID, PPtr<Kolvi::GameObject>>> assetToPrefab;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Order and types have to match what the manager itself transfers, since a plain binary
        // read goes by position.
        transfer.Transfer(debugLevel, "m_DebugLevel");
        transfer.Transfer(sendrate, "m_Sendrate");
        transfer.Transfer(assetToPrefab, "m_AssetToPrefab");
    }
};

// Several assets may name one prefab, so the way back from prefab to asset needs a rule. `shared`
// stands under {2, 0, 0, 0} and {1, 0, 0, 5}; the lower one wins although the other is listed
// first, and so the answer does not depend on the order in the file.
TEST_F(NetworkManagerTest, StoredSettingsAndPrefabsReadInEveryKindAndTheFirstAssetOfAPrefabWins)
{
    Kolvi::GameObject& shared = CreateGameObject("Shared", {"Transform"});
    Kolvi::GameObject& single = CreateGameObject("Single", {"Transform"});
    StoredNetworkManager stored;
    // Listed out of order: the map orders them word by word from the first.
    stored.assetToPrefab.entries = {{{{2, 0, 0, 0}}, &shared}, {{{1, 9, 9, 9}}, &single}, {{{1, 0, 0, 5}}, &shared}};
    struct Kind
    {
        const char* name;
        void (*read)(Object&, StoredNetworkManager&);
    };
    for (const Kind& kind : {Kind{"binary", &ReadFromStoredLayout<StoredNetworkManager>},
                             Kind{"checked", &ReadCheckedFromStoredLayout<StoredNetworkManager>}})
    {
        SCOPED_TRACE(kind.name);
        // Each kind gets a new manager, so the second read cannot pass on values left by the
        // first. Reset has to come before the read, or it would wipe what was read.
        NetworkManager* manager = CreateObject<NetworkManager>(kMemBaseObject);
        manager->Reset();
        kind.read(*manager, stored);
        manager->AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_EQ(manager->GetDebugLevel(), 2);
        EXPECT_EQ(manager->GetSendRate(), 30.0f);
        ASSERT_EQ(manager->GetAssetToPrefab().size(), 3u);
        // The first words of {1, 0, 0, 5} and {1, 9, 9, 9} are equal, so the second word decides:
        // 0 comes before 9.
        EXPECT_EQ(manager->GetAssetToPrefab().begin()->first, (AssetGUID{{1, 0, 0, 5}}));
        const AssetGUID* sharedAsset = manager->FindAssetOfPrefab(shared.GetInstanceID());
        ASSERT_NE(sharedAsset, nullptr);
        EXPECT_EQ(*sharedAsset, (AssetGUID{{1, 0, 0, 5}})) << "the first in GUID order";
        ASSERT_NE(manager->FindAssetOfPrefab(single.GetInstanceID()), nullptr);
        // The 9 in the second word identifies {1, 9, 9, 9}, the only asset that names `single`.
        EXPECT_EQ(manager->FindAssetOfPrefab(single.GetInstanceID())->data[1], 9u);
        EXPECT_EQ(manager->FindAssetOfPrefab(12345), nullptr);

        // Written and read back whole; Reset empties the map.
        NetworkManager* copy = CreateObject<NetworkManager>(kMemBaseObject);
        CopySerializedObject(*manager, *copy);
        EXPECT_EQ(copy->GetAssetToPrefab(), manager->GetAssetToPrefab());
        EXPECT_EQ(copy->GetSendRate(), 30.0f);
        copy->Reset();
        EXPECT_TRUE(copy->GetAssetToPrefab().empty());
        EXPECT_EQ(copy->GetSendRate(), 15.0f);
        EXPECT_EQ(copy->GetDebugLevel(), 0);
    }
}

// A remap may change the instance identifiers in the map's values but must leave its keys, the
// asset GUIDs, as they are.
TEST_F(NetworkManagerTest, ARemapRewritesThePrefabReferencesInPlace)
{
    struct Renumbering final : GenerateIDFunctor
    {
        int32_t GenerateInstanceID(int32_t instanceID, uint32_t) override { return instanceID + 1000; }
    } functor;
    m_Manager->GetAssetToPrefab()[AssetGUID{{2, 0, 0, 0}}] = PPtr<Kolvi::GameObject>(7);
    m_Manager->GetAssetToPrefab()[AssetGUID{{1, 0, 0, 0}}] = PPtr<Kolvi::GameObject>(8);
    RemapTransfer remap(0, &functor, true);
    m_Manager->TransferRemapVirtual(remap);
    const AssetGUID first{{1, 0, 0, 0}};
    const AssetGUID second{{2, 0, 0, 0}};
    // The 8 was stored under {1, 0, 0, 0} and becomes 1008. The two values differ, so a mix-up
    // between the entries would show.
    EXPECT_EQ(m_Manager->GetAssetToPrefab()[first].GetInstanceID(), 1008);
    EXPECT_EQ(m_Manager->GetAssetToPrefab()[second].GetInstanceID(), 1007);
    // The index operator adds an entry for a missing key, so a size of 2 after the look-ups shows
    // that both keys were still there.
    EXPECT_EQ(m_Manager->GetAssetToPrefab().size(), 2u);
}

// The address depends on the machine, so only its form is checked: inet_pton returns 1 for
// well-formed dotted text and 0 for other text. Loopback is ruled out because other machines
// cannot reach this one by it.
TEST(LocalAddress, IsDottedIPv4Text)
{
    const std::string address = GetLocalIP();
    in_addr parsed{};
    EXPECT_EQ(inet_pton(AF_INET, address.c_str(), &parsed), 1) << address;
    EXPECT_NE(address, "127.0.0.1") << "a non-loopback address or 0.0.0.0";
}

} // namespace
