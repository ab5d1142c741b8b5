/*
 * Divides work in two ways: BuildJobBatches cuts one item count into near-equal batches, while
 * JobBatchBuilder packs many runs into batches of limited size. The builder keeps its open batch
 * between AddRun calls, so a later run first fills the room left by an earlier one.
 */
#include "Runtime/Core/Jobs/JobBatches.h"

#include <algorithm>

#include "Runtime/Core/Jobs/JobQueue.h"

namespace
{
uint64_t DivideRoundingUp(uint64_t a, uint64_t b)
{
    return (a + b - 1) / b;
}
} // namespace

uint32_t BuildJobBatches(JobBatchRecord* records, uint64_t itemCount, uint64_t minItemsPerBatch, uint32_t workerCount)
{
    if (itemCount == 0)
        return 0;
    const uint64_t minimum = std::max<uint64_t>(minItemsPerBatch, 1);
    const uint64_t batches =
        workerCount == 0 ? 1
                         : std::min({uint64_t(2) * workerCount + 2, DivideRoundingUp(itemCount, minimum),
                                     uint64_t(kMaxJobBatches)});
    const uint64_t perBatch = DivideRoundingUp(itemCount, batches);
    // Rounding the size up can leave fewer batches than planned. With 10 items, minimum 1 and 3
    // workers, 8 batches are planned at 2 items each, but 5 hold everything; going on to 8 would
    // make itemCount - start wrap.
    const uint32_t filled = uint32_t(DivideRoundingUp(itemCount, perBatch));
    for (uint32_t i = 0; i < filled; ++i)
    {
        const uint64_t start = uint64_t(i) * perBatch;
        records[i] = {start, std::min(perBatch, itemCount - start), filled};
    }
    return filled;
}

uint32_t BuildJobBatches(JobBatchRecord* records, uint64_t itemCount, uint64_t minItemsPerBatch)
{
    return BuildJobBatches(records, itemCount, minItemsPerBatch, GetJobWorkerCount());
}

JobBatchBuilder::JobBatchBuilder(uint32_t maxItemsPerBatch, MemoryLabel label)
    : m_MaxItemsPerBatch(std::max<uint32_t>(maxItemsPerBatch, 1)), m_Batches(label)
{
}

JobBatchBuilder::AddedRanges JobBatchBuilder::AddRun(uint32_t itemCount, dynamic_array<JobBatchRange>& ranges,
                                                     dynamic_array<uint32_t>& owners)
{
    const uint32_t firstRange = uint32_t(ranges.size());
    uint32_t offset = 0;
    uint32_t rangeCount = 0;
    while (offset < itemCount)
    {
        if (m_Batches.empty() || m_ItemsInOpenBatch == m_MaxItemsPerBatch)
        {
            // The index refers to the caller's array, so successive runs must append to the same
            // ranges.
            m_Batches.push_back(JobBatch{uint32_t(ranges.size()), 0});
            m_ItemsInOpenBatch = 0;
        }
        // With a maximum of 4, runs of 3 and 6 give lengths 3, then 1, 4, 1, in three batches.
        const uint32_t length = std::min(itemCount - offset, m_MaxItemsPerBatch - m_ItemsInOpenBatch);
        ranges.push_back(JobBatchRange{offset, length});
        owners.push_back(m_RunCount);
        ++m_Batches.back().rangeCount;
        m_ItemsInOpenBatch += length;
        offset += length;
        ++rangeCount;
    }
    ++m_RunCount;
    return {firstRange, rangeCount};
}
