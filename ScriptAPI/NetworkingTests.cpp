// The legacy networking value types and stream over the engine's network manager and state
// packer: player queries, view identifiers and their lookup, message origins, and the stream.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Host/NetKit/BitStream.h"
#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Network/NetStatePacker.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "ScriptAPI/EngineTestFixture.h"

namespace {

using KolviEngine::NetworkMessageInfo;
using KolviEngine::NetworkPlayer;
using KolviEngine::NetworkViewID;
namespace Calls = KolviEngine::InternalCalls;

// Runs the script networking types against a real network manager and state packer, without a
// connection. The fixture registers the network classes and puts a fresh manager in the manager
// slot, where the engine calls look for it; tests then set peers, players, transport or identifier
// batches on it and query the script values. Most answers therefore depend on the manager's state
// at the moment of the call, not on what the value holds. The stream test instead ties a script
// stream to a packer by pointer. Strings are compared as UTF-8, a null one reading as "<null>" so
// that it differs from an empty one.
std::string Utf8(const sr::Ref<sr::String>& text)
{
    return text ? text->ToUtf8() : std::string("<null>");
}

class NetworkingScriptTest : public ScriptApiTesting::EngineTest
{
protected:
    // The registration function goes to the base constructor, so the network classes are known
    // before the body creates the manager. It is static because no fixture object is complete at
    // that point.
    NetworkingScriptTest() : EngineTest(&RegisterClasses, {})
    {
        m_Manager = CreateObject<NetworkManager>(kMemBaseObject);
        SetManagerAt(kNetworkManagerSlot, m_Manager);
    }
    // Replaces the registration of the base fixture's choice, so the scripting classes have to be
    // registered here along with the network ones.
    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterScriptingClasses(registry);
        RegisterNetworkClasses(registry);
    }

    NetworkManager* m_Manager = nullptr;
};

TEST_F(NetworkingScriptTest, APlayersAddressesAreThisPeersOwnWhenItIsThisPeer)
{
    // This peer is player 3. Its own record carries the identifier "33" while the transport below
    // says "4242", so the identifier shows which of the two answered.
    m_Manager->SetPeer(NetworkManager::kClient, 3, {3, "10.0.0.3", 25003, "33"});
    m_Manager->AddPlayer({5, "10.0.0.5", 25005, "55"});
    NetworkTransportState transport;
    transport.running = true;
    transport.localPort = 25003;
    transport.guid = "4242";
    transport.externalAddress = "203.0.113.9";
    transport.externalPort = 40000;
    m_Manager->SetTransport(transport);

    const NetworkPlayer other(5);
    EXPECT_EQ(Utf8(other.get_ipAddress()), "10.0.0.5");
    EXPECT_EQ(other.get_port(), 25005);
    EXPECT_EQ(Utf8(other.get_guid()), "55");
    const NetworkPlayer self(3);
    EXPECT_EQ(Utf8(self.get_ipAddress()), GetLocalIP());
    EXPECT_EQ(self.get_port(), 25003);
    EXPECT_EQ(Utf8(self.get_guid()), "4242");
    // The external address and port come from this peer's transport even when asked of another
    // player; the index plays no part.
    EXPECT_EQ(Utf8(other.get_externalIP()), "203.0.113.9");
    EXPECT_EQ(other.get_externalPort(), 40000);

    // An index no player has gives empty or zero answers and raises nothing; the identifier is the
    // text "0", not an empty string.
    const NetworkPlayer absent(9);
    EXPECT_EQ(Utf8(absent.get_ipAddress()), "");
    EXPECT_EQ(absent.get_port(), 0);
    EXPECT_EQ(Utf8(absent.get_guid()), "0");
}

TEST_F(NetworkingScriptTest, PlayersCompareByIndexAndTheUnassignedOneIsMinusOne)
{
    EXPECT_EQ(NetworkPlayer::get_unassigned().index, -1);
    EXPECT_TRUE(NetworkPlayer(4) == NetworkPlayer(4));
    EXPECT_FALSE(NetworkPlayer(4) == NetworkPlayer(5));
    EXPECT_EQ(NetworkPlayer(4).GetHashCode(), 4);
    EXPECT_EQ(Utf8(NetworkPlayer(-1).ToString()), "-1");
    // The address is not looked up: the result is player 0 and the attempt is logged.
    const NetworkPlayer made(Text("10.0.0.1"), 25000);
    EXPECT_EQ(made.index, 0);
    EXPECT_EQ(m_Log.GetMessages().size(), 1u) << "making a player from an address logs an error";
}

// The third field decides the kind: with 1 the text names a scene identifier and its level prefix,
// with 0 an allocated one without the prefix. Equality needs it too, though the other two fields
// match.
TEST_F(NetworkingScriptTest, ViewIdentifiersCompareAllThreeFieldsAndHashTheirExclusiveOr)
{
    const NetworkViewID scene{2, 7, 1};
    const NetworkViewID allocated{2, 7, 0};
    EXPECT_EQ(Utf8(scene.ToString()), "SceneID: 7 Level Prefix: 2");
    EXPECT_EQ(Utf8(allocated.ToString()), "AllocatedID: 7");
    EXPECT_FALSE(scene == allocated);
    EXPECT_TRUE(scene == (NetworkViewID{2, 7, 1}));
    // Both hashes are 1 ^ 2 ^ 4 = 7. The exclusive or ignores order, so unequal identifiers can
    // share a hash and equality must still be checked.
    EXPECT_EQ((NetworkViewID{1, 2, 4}).GetHashCode(), (NetworkViewID{4, 1, 2}).GetHashCode());
    EXPECT_TRUE(NetworkViewID::get_unassigned() == NetworkViewID{});
}

TEST_F(NetworkingScriptTest, OwnershipFollowsTheManagersBatches)
{
    m_Manager->SetPeer(NetworkManager::kClient, 6, {});
    m_Manager->GetViewIDAllocator().Reset(50, 0, 6);
    // With batches of 50, batch 2 covers 100 to 149. Identifier 120 is in it and belongs to this
    // peer, player 6; 20 is in batch 0, which was not added, and falls to player 0.
    m_Manager->GetViewIDAllocator().AddOwnBatch(2);
    const NetworkViewID mine{0, 120, 0};
    const NetworkViewID servers{0, 20, 0};
    EXPECT_TRUE(mine.get_isMine());
    EXPECT_EQ(mine.get_owner().index, 6);
    EXPECT_FALSE(servers.get_isMine());
    EXPECT_EQ(servers.get_owner().index, 0);
}

TEST_F(NetworkingScriptTest, AMessageWithoutAViewLogsOnceAndAnswersNull)
{
    Kolvi::GameObject& gameObject = CreateGameObject("Networked", {"Transform", "NetworkView"});
    ::NetworkView& view = *gameObject.QueryComponent<::NetworkView>();
    view.SetViewID({0, 12, 0});
    view.SetEnabled(false);
    view.SetEnabled(true);

    NetworkMessageInfo info;
    info.m_TimeStamp = 1.25;
    info.m_Sender = NetworkPlayer(2);
    // The view identifier was never set, so it equals the unassigned one: the message logs and
    // answers null without a lookup.
    EXPECT_TRUE(info.get_networkView() == nullptr);
    EXPECT_EQ(m_Log.GetMessages().size(), 1u);
    EXPECT_EQ(info.get_timestamp(), 1.25);
    EXPECT_EQ(info.get_sender().index, 2);

    info.m_ViewID = NetworkViewID{0, 12, 0};
    sr::Ref<KolviEngine::NetworkView> found = info.get_networkView();
    ASSERT_TRUE(found);
    // The script object found refers to the very engine component created above, not to a copy.
    EXPECT_EQ(found->m_CachedPtr, sr::IntPtr(reinterpret_cast<intptr_t>(&view)));
    // A lookup that finds nothing also answers null, but logs a message of its own naming the
    // identifier.
    EXPECT_TRUE(KolviEngine::NetworkView::Find(NetworkViewID{0, 13, 0}) == nullptr);
    EXPECT_EQ(m_Log.CountMessage("View ID AllocatedID: 13 not found during lookup. Strange behaviour may occur"), 1u);
}

TEST_F(NetworkingScriptTest, WithoutAManagerPlayersAreUnknown)
{
    SetManagerAt(kNetworkManagerSlot, nullptr);
    // Without a manager this peer's index is -1, the same as the unassigned player's, so that
    // player would count as this peer.
    EXPECT_EQ(Calls::NetworkPlayer_Internal_GetPlayerIndex(), -1);
    EXPECT_EQ(Utf8(Calls::NetworkPlayer_Internal_GetGUID(1)), "0");
    EXPECT_EQ(Calls::NetworkPlayer_Internal_GetLocalPort(), 0);
    NetworkViewID id{0, 1, 0};
    EXPECT_TRUE(Calls::NetworkView_INTERNAL_CALL_Find(&id) == nullptr);
    EXPECT_TRUE(Calls::NetworkMessageInfo_NullNetworkView() == nullptr);
}

// The same calls write or read depending on the packer behind the stream. Values are taken by
// address, because reading stores into them.
TEST_F(NetworkingScriptTest, AStreamSerialisesInPlaceThroughItsPacker)
{
    NetKit::BitStream wire;
    NetStatePacker writer(wire, false);
    auto stream = sr::New<KolviEngine::BitStream>();
    // The stream holds a bare address and does not keep the packer alive, so the packer must
    // outlive its use.
    stream->m_Ptr = sr::IntPtr(reinterpret_cast<intptr_t>(&writer));
    EXPECT_TRUE(Calls::BitStream_get_isWriting(stream.Get()));
    EXPECT_FALSE(Calls::BitStream_get_isReading(stream.Get()));
    int32_t flag = 5;
    Calls::BitStream_Serializeb(stream.Get(), &flag);
    EXPECT_EQ(flag, 1) << "written as a boolean and left at 1";
    int32_t number = -9;
    Calls::BitStream_Serializei(stream.Get(), &number);
    char16_t letter = u'K';
    Calls::BitStream_Serializec(stream.Get(), &letter);
    KolviEngine::Vector3 position{1, 2, 3};
    Calls::BitStream_INTERNAL_CALL_Serializev(stream.Get(), &position, 0.0f);
    NetworkViewID viewID{1, 9, 1};
    Calls::BitStream_INTERNAL_CALL_Serializen(stream.Get(), &viewID);
    sr::Ref<sr::String> text = Text("hello");
    sr::String* slot = text.Get();
    Calls::BitStream_Serialize(stream.Get(), &slot);
    // The sum follows the order of the calls; the last 40 bits are the five letters of "hello" at
    // 8 bits each. Nothing is left over for type marks, so the reader must ask for the same types
    // in the same order.
    EXPECT_EQ(wire.GetWrittenBits(), 1u + 32 + 8 + 96 + 16 + 16 + 40);

    NetKit::BitStream received(wire.GetData().data(), wire.GetData().size());
    NetStatePacker reader(received, true);
    // The same script stream now reads, simply by pointing at the other packer.
    stream->m_Ptr = sr::IntPtr(reinterpret_cast<intptr_t>(&reader));
    int32_t flagRead = 0, numberRead = 0;
    char16_t letterRead = 0;
    KolviEngine::Vector3 positionRead{};
    NetworkViewID viewRead{};
    sr::String* textRead = nullptr;
    Calls::BitStream_Serializeb(stream.Get(), &flagRead);
    Calls::BitStream_Serializei(stream.Get(), &numberRead);
    Calls::BitStream_Serializec(stream.Get(), &letterRead);
    Calls::BitStream_INTERNAL_CALL_Serializev(stream.Get(), &positionRead, 0.0f);
    Calls::BitStream_INTERNAL_CALL_Serializen(stream.Get(), &viewRead);
    Calls::BitStream_Serialize(stream.Get(), &textRead);
    // This takes a reference of its own first; releasing the slot's reference before that could
    // free the string.
    sr::Ref<sr::String> keptText(textRead);
    sr::Release(textRead); // the slot's reference passes to keptText
    EXPECT_EQ(flagRead, 1);
    EXPECT_EQ(numberRead, -9);
    EXPECT_EQ(letterRead, u'K');
    EXPECT_EQ(positionRead.y, 2.0f);
    EXPECT_TRUE(viewRead == viewID);
    EXPECT_EQ(Utf8(keptText), "hello");
    EXPECT_TRUE(reader.IsOk());
    // With no packer the calls raise a script exception instead of following a null pointer.
    stream->m_Ptr = sr::IntPtr{};

    std::string message;
    EXPECT_EQ(sr::RaisedClassName([&] { Calls::BitStream_get_isReading(stream.Get()); }, &message),
              "System.NullReferenceException");
    EXPECT_EQ(message, "CHECK_PTR");
}

} // namespace
