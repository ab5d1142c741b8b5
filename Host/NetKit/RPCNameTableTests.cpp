/*
 * Checks the name table from one thread: numbering, replacement of a function, exact matching and
 * growth of the slots. The last test goes through a Peer instead, from registration to a built
 * packet and back to the called function.
 */
#include "Host/NetKit/RPCNameTable.h"

#include <gtest/gtest.h>

#include <string>

#include "Host/NetKit/Peer.h"

namespace RPCNameTableTests {

using namespace NetKit;

// Runs the function the entry holds at this moment; the entry must not be null, so the tests
// assert that first.
void CallEntry(const RPCNameTable::Entry* entry)
{
    (*entry->function.load())(RPCParameters{});
}

TEST(RPCNameTable, NamesTakeDenseNumbersAndARegisteredNameAgainKeepsItsNumberAndTakesTheNewFunction)
{
    RPCNameTable table;
    int which = 0;
    EXPECT_EQ(table.Register("Fire", [&](const RPCParameters&) { which = 1; }), 0u);
    EXPECT_EQ(table.Register("Jump", [&](const RPCParameters&) { which = 2; }), 1u);
    EXPECT_EQ(table.Register("Fire", [&](const RPCParameters&) { which = 3; }), 0u);
    EXPECT_EQ(table.GetCount(), 2u);

    const RPCNameTable::Entry* fire = table.Find("Fire");
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->id, 0u);
    EXPECT_EQ(fire->name, "Fire");
    CallEntry(fire);
    EXPECT_EQ(which, 3) << "the later registration's function";
    const RPCNameTable::Entry* jump = table.Find("Jump");
    ASSERT_NE(jump, nullptr);
    CallEntry(jump);
    EXPECT_EQ(which, 2);

    // Near misses of the stored names: a prefix, a trailing blank, another case and a longer name.
    // A match has to cover the whole name.
    for (const char* missing : {"", "Fir", "Fire ", "fire", "Jumps"})
        EXPECT_EQ(table.Find(missing), nullptr) << missing;
}

TEST(RPCNameTable, EveryNameIsFoundWithItsNumberAfterTheSlotsGrow)
{
    RPCNameTable table;
    // Enough to grow the slots five times, from 64 to 2048, as each array is left once more than
    // half full.
    constexpr int kNames = 1000;
    std::vector<const RPCNameTable::Entry*> before;
    for (int i = 0; i < kNames; ++i)
    {
        ASSERT_EQ(table.Register("Call" + std::to_string(i), [](const RPCParameters&) {}), RPCID(i));
        // Only eleven names are stored here, before the first growth at the 33rd, so this pointer
        // comes from the first slot array.
        if (i == 10)
            before.push_back(table.Find("Call3"));
    }
    for (int i = 0; i < kNames; ++i)
    {
        const RPCNameTable::Entry* entry = table.Find("Call" + std::to_string(i));
        ASSERT_NE(entry, nullptr) << i;
        EXPECT_EQ(entry->id, RPCID(i));
        EXPECT_EQ(entry->name, "Call" + std::to_string(i));
    }
    EXPECT_EQ(table.Find("Call3"), before[0]) << "an entry found before the slots grew is the same entry";
    EXPECT_EQ(table.Find("Call" + std::to_string(kNames)), nullptr);
}

TEST(PeerRPC, TheFunctionGetsTheNumberItsNameWasRegisteredUnder)
{
    Peer peer;
    std::vector<RPCID> seen;
    const RPCID first = peer.RegisterAsRemoteProcedureCall("First", [&](const RPCParameters& call) { seen.push_back(call.id); });
    const RPCID second = peer.RegisterAsRemoteProcedureCall("Second", [&](const RPCParameters& call) { seen.push_back(call.id); });
    EXPECT_NE(first, second);
    const uint8_t data[] = {0xAB};
    // Called in the reverse of the registration order, so numbers handed out by order of arrival
    // would not pass.
    for (const char* name : {"Second", "First"})
    {
        const std::vector<uint8_t> packet = BuildRPCPacket(name, data, 8);
        EXPECT_EQ(peer.HandleRPCPacket(packet.data(), packet.size(), {0x7F000001u, 7}), "");
    }
    EXPECT_EQ(seen, (std::vector<RPCID>{second, first}));
}

} // namespace
