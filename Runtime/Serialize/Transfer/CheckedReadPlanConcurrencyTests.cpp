/*
 * Checks that four threads can read the same stored object through one shared type tree, 300 times
 * each, and get the right values every time. The main thread builds the tree and the bytes, the
 * workers count mismatches and planned lookups in atomics, and the results are checked after all
 * workers have joined.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Serialize/Transfer/CheckedReadTransfer.h"
#include "Runtime/Serialize/Transfer/TransferTestSupport.h"
#include "Runtime/Serialize/Transfer/TypeTreeTransfer.h"

namespace checkedreadplantests
{
struct Record
{
    static constexpr const char* kClassName = "Record";
    int32_t m_Count = 0;
    std::vector<std::string> m_Names;
    int32_t m_Last = 0;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Count, "m_Count");
        transfer.Transfer(m_Names, "m_Names");
        // Stored after strings of different lengths, so its position depends on the bytes of
        // m_Names; a wrong step over the array shows up here.
        transfer.Transfer(m_Last, "m_Last");
    }
};
} // namespace checkedreadplantests

// Loading threads read objects of one stored type at once: each read has a plan to itself (the
// tree's, or its own while another read holds that one), and every read gets the same values.
TEST(CheckedReadPlanConcurrency, ReadsOfOneTreeOnSeveralThreadsEachReadEveryField)
{
    using checkedreadplantests::Record;
    Record stored;
    stored.m_Count = 7;
    stored.m_Names = {"one", "two", "three"};
    stored.m_Last = -3;
    TypeTree tree;
    TypeTreeTransfer treeTransfer(tree, 0, &stored, sizeof(stored));
    treeTransfer.TransferRoot(stored);
    const std::vector<uint8_t> stream = WriteRootToBytes(stored);

    constexpr int kThreads = 4;
    constexpr int kReads = 300;
    std::atomic<int> wrong{0};
    std::atomic<uint64_t> planned{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            dynamic_array<uint8_t> bytes(kMemTempAlloc);
            bytes.assign(stream.begin(), stream.end());
            for (int i = 0; i < kReads; ++i)
            {
                // Starts from zeros and an empty list, so a field that was not read cannot pass
                // for the stored 7 or -3.
                Record read;
                MemoryCacheReader provider(bytes);
                // Made anew for every read: its destructor hands the tree's plan back at the end
                // of the iteration, for any thread's next read to acquire.
                CheckedReadTransfer transfer(0, kMemTempAlloc);
                transfer.SetStoredType(tree.Root(), 0);
                transfer.GetCachedReader().InitRead(provider, 0, bytes.size());
                transfer.TransferRoot(read);
                transfer.GetCachedReader().End();
                if (read.m_Count != 7 || read.m_Names != stored.m_Names || read.m_Last != -3)
                    ++wrong;
                planned += transfer.GetPlannedLookupCount();
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_GT(planned.load(), 0u);
    // Plans are keyed by the address of kClassName, the same for all 1200 reads, and a read's
    // private plan is never added to the tree's.
    EXPECT_EQ(tree.GetReadPlans().GetClassCount(), 1u);
}
