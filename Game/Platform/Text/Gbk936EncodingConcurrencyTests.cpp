/*
 * Has eight threads fetch the shared tables and convert a text there and back, then compares their
 * results.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Game/Platform/Text/Gbk936Encoding.h"

namespace GamePlatform {
namespace {

TEST(Gbk936EncodingConcurrency, ThreadsShareTheTablesLoadedOnceAndConvertAlike)
{
    constexpr int kThreads = 8;
    const std::u16string text = u"大厅 Hall 一二三 ─";
    std::vector<std::shared_ptr<const GbkTables>> tables(kThreads);
    std::vector<std::u16string> roundTrips(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Each thread writes to its own slot of vectors sized beforehand, so no lock is
            // needed; the slots are read after the joins.
            tables[t] = GbkTables::Get();
            const Gbk936Encoding encoding;
            roundTrips[t] = encoding.GetString(encoding.GetBytes(text));
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
    {
        // Compares the pointers, not the contents.
        EXPECT_EQ(tables[t], tables[0]);
        EXPECT_EQ(roundTrips[t], text);
    }
}

} // namespace
} // namespace GamePlatform
