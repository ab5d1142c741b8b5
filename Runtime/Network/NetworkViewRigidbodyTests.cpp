// The state of a network view observing a rigid body: position, rotation, velocity and angular
// velocity, taken from the physics module by the sender and given to it by the receiver, in full
// for the initial state and as a delta afterwards.
#include <gtest/gtest.h>

#include "Host/NetKit/BitStream.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkScriptCalls.h"
#include "Runtime/Network/NetworkTestSupport.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/PhysicsTestSupport.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"

namespace {

constexpr NetworkViewID kBodyViewID{0, 9, NetworkViewID::kSceneKind};

void RegisterBodyViewClasses(ClassRegistry& registry)
{
    RegisterPhysicsTestClasses(registry);
    RegisterNetworkTestClasses(registry);
}

void ExpectVectorNear(const Vector3f& actual, const Vector3f& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

const RigidbodyState kMovingBody{Vector3f(1.0f, 2.0f, 3.0f), Quaternionf(0.0f, 0.38268343f, 0.0f, 0.92387953f),
                                 Vector3f(0.0f, -4.0f, 0.5f), Vector3f(0.0f, 0.0f, 1.5f)};

class NetworkViewRigidbodyTest : public PhysicsComponentTest
{
protected:
    NetworkViewRigidbodyTest() : PhysicsComponentTest(&RegisterBodyViewClasses) {}
    void SetUp() override
    {
        PhysicsComponentTest::SetUp();
        SetIPhysics(&m_Physics);
    }
    void TearDown() override
    {
        SetIPhysics(nullptr);
        PhysicsComponentTest::TearDown();
    }

    NetworkView& MakeBodyView(const char* name)
    {
        Kolvi::GameObject& object = CreateGameObject(name, {"Transform", "Rigidbody", "NetworkView"});
        NetworkView& view = *object.QueryComponent<NetworkView>();
        view.SetStateSynchronization(NetworkView::kReliableDeltaCompressed);
        view.SetObserved(object.QueryComponent<Rigidbody>());
        view.SetViewID(kBodyViewID);
        return view;
    }
    static Rigidbody& BodyOf(NetworkView& view) { return *view.GetGameObject().QueryComponent<Rigidbody>(); }
    RigidbodyState StateOf(NetworkView& view)
    {
        RigidbodyState state;
        m_Physics.GetRigidbodyState(BodyOf(view), state);
        return state;
    }
    void SetState(NetworkView& view, const RigidbodyState& state) { m_Physics.SetRigidbodyState(BodyOf(view), state); }

    // Reads the message's head as the manager's dispatch does and hands the rest to the view.
    static void Deliver(NetKit::BitStream& message, NetworkView& receiver, uint8_t identifier)
    {
        uint8_t stamp = 0, readIdentifier = 0;
        uint32_t timeHigh = 0, timeLow = 0;
        NetworkViewID viewID;
        ASSERT_TRUE(message.ReadBytes(&stamp, 1) && message.ReadUInt32(timeHigh) && message.ReadUInt32(timeLow) &&
                    message.ReadBytes(&readIdentifier, 1) && viewID.Read(message));
        ASSERT_EQ(readIdentifier, identifier);
        ASSERT_EQ(viewID, kBodyViewID);
        receiver.ReceiveState(message, NetworkMessageInfoRecord{0.0, 0, viewID}, identifier);
    }

    // The sender's body moving as kMovingBody, its initial state delivered to the receiver; the
    // state it sent, the base of its next delta.
    dynamic_array<uint8_t> SendInitialState(NetworkView& sender, NetworkView& receiver, size_t* messageSize = nullptr)
    {
        SetState(sender, kMovingBody);
        NetKit::BitStream message;
        dynamic_array<uint8_t> sent(kMemNetwork);
        EXPECT_TRUE(sender.PackState(message, &sent, {}, kNetStateInitial));
        if (messageSize)
            *messageSize = message.GetData().size();
        Deliver(message, receiver, kNetStateInitial);
        return sent;
    }

    PhysicsModule m_Physics;
};

TEST_F(NetworkViewRigidbodyTest, TheInitialStateGivesTheReceiversBodyAllFourValues)
{
    NetworkView& sender = MakeBodyView("Sender");
    NetworkView& receiver = MakeBodyView("Receiver");
    SendInitialState(sender, receiver);

    const RigidbodyState received = StateOf(receiver);
    ExpectVectorNear(received.position, kMovingBody.position);
    EXPECT_NEAR(received.rotation.y, kMovingBody.rotation.y, 1e-4f);
    EXPECT_NEAR(received.rotation.w, kMovingBody.rotation.w, 1e-4f);
    ExpectVectorNear(received.velocity, kMovingBody.velocity);
    ExpectVectorNear(received.angularVelocity, kMovingBody.angularVelocity);
    EXPECT_TRUE(receiver.HasReceivedInitialState());
}

// Against the state sent before, a still body sends nothing; one whose velocity alone changed
// sends that, and the receiver keeps the rest.
TEST_F(NetworkViewRigidbodyTest, ADeltaCarriesOnlyWhatChanged)
{
    NetworkView& sender = MakeBodyView("Sender");
    NetworkView& receiver = MakeBodyView("Receiver");
    size_t initialSize = 0;
    const dynamic_array<uint8_t> sent = SendInitialState(sender, receiver, &initialSize);

    NetKit::BitStream still;
    dynamic_array<uint8_t> unchanged(kMemNetwork);
    EXPECT_FALSE(sender.PackState(still, &unchanged, sent, kNetStateUpdate));

    RigidbodyState faster = kMovingBody;
    faster.velocity = Vector3f(0.0f, -9.0f, 0.5f);
    SetState(sender, faster);
    NetKit::BitStream update;
    dynamic_array<uint8_t> next(kMemNetwork);
    ASSERT_TRUE(sender.PackState(update, &next, sent, kNetStateUpdate));
    EXPECT_LT(update.GetData().size(), initialSize);
    Deliver(update, receiver, kNetStateUpdate);
    const RigidbodyState received = StateOf(receiver);
    ExpectVectorNear(received.velocity, faster.velocity);
    ExpectVectorNear(received.position, kMovingBody.position);
    ExpectVectorNear(received.angularVelocity, kMovingBody.angularVelocity);
}

// Without the physics module a body has no state: nothing is packed and nothing is set.
TEST_F(NetworkViewRigidbodyTest, WithoutThePhysicsModuleABodyExchangesNothing)
{
    NetworkView& sender = MakeBodyView("Sender");
    NetworkView& receiver = MakeBodyView("Receiver");
    SetState(sender, kMovingBody);
    SetIPhysics(nullptr);
    NetKit::BitStream message;
    dynamic_array<uint8_t> sent(kMemNetwork);
    EXPECT_FALSE(sender.PackState(message, &sent, {}, kNetStateInitial));
    EXPECT_TRUE(sent.empty());
    Deliver(message, receiver, kNetStateInitial);
    ExpectVectorNear(StateOf(receiver).position, Vector3f(0.0f, 0.0f, 0.0f));
}
} // namespace
