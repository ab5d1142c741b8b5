#include "Host/NetKit/RPCNameTable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "Host/NetKit/Peer.h"

namespace RPCNameTableConcurrencyTests {

using namespace NetKit;

// Look-ups take no lock: a reader that runs while names are registered (and the slots grow) finds
// each name either not yet or with its own number and a function it can run.
TEST(RPCNameTableConcurrency, LookUpsDuringRegistrationFindWholeEntries)
{
    RPCNameTable table;
    constexpr int kNames = 2000;
    std::atomic<int> registered{0};
    std::atomic<int64_t> calls{0};
    std::atomic<bool> wrong{false};
    std::thread reader([&] {
        while (registered.load() < kNames)
        {
            const int known = registered.load();
            for (int i = 0; i < kNames; i += 7)
            {
                const RPCNameTable::Entry* entry = table.Find("Name" + std::to_string(i));
                if (i < known && !entry)
                    wrong = true;
                if (!entry)
                    continue;
                if (entry->id != RPCID(i) || entry->name != "Name" + std::to_string(i))
                    wrong = true;
                RPCParameters call;
                call.id = entry->id;
                (*entry->function.load(std::memory_order_acquire))(call);
            }
        }
    });
    for (int i = 0; i < kNames; ++i)
    {
        table.Register("Name" + std::to_string(i), [&calls, i, &wrong](const RPCParameters& call) {
            if (call.id != RPCID(i))
                wrong = true;
            ++calls;
        });
        if (i % 5 == 0)
            table.Register("Name" + std::to_string(i / 2), [&calls](const RPCParameters&) { ++calls; });
        registered.store(i + 1);
    }
    reader.join();
    EXPECT_FALSE(wrong.load());
    EXPECT_EQ(table.GetCount(), size_t(kNames));
}

} // namespace
