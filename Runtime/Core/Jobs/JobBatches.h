#pragma once
// Splitting work into batches for parallel jobs.
#include <cstdint>

#include "Runtime/Core/Memory/DynamicArray.h"

constexpr uint32_t kMaxJobBatches = 16;

struct JobBatchRecord
{
    uint64_t start;
    uint64_t count;
    uint64_t batchCount;
};

// Splits itemCount items into at most kMaxJobBatches consecutive batches (records must hold that
// many): one batch without workers, else min(2 x workers + 2, ceil(items / minimum), 16); the last
// batch takes the remainder. Returns the number of batches filled; no items give none.
uint32_t BuildJobBatches(JobBatchRecord* records, uint64_t itemCount, uint64_t minItemsPerBatch, uint32_t workerCount);
// The same for the process-wide queue's workers.
uint32_t BuildJobBatches(JobBatchRecord* records, uint64_t itemCount, uint64_t minItemsPerBatch);

// A piece of one run: offset within the run and length.
struct JobBatchRange
{
    uint32_t offset;
    uint32_t length;
};

// Consecutive ranges that one job processes.
struct JobBatch
{
    uint32_t firstRange;
    uint32_t rangeCount;
};

// Packs runs of items of different owners into batches of at most maxItemsPerBatch items; a run
// is split where a batch fills, and batches open as they are needed.
class JobBatchBuilder
{
public:
    explicit JobBatchBuilder(uint32_t maxItemsPerBatch, MemoryLabel label = kMemTempAlloc);

    struct AddedRanges
    {
        uint32_t firstRange;
        uint32_t rangeCount;
    };
    // Appends the run's ranges to ranges and the run's number (0, 1, ...) once per range to owners.
    AddedRanges AddRun(uint32_t itemCount, dynamic_array<JobBatchRange>& ranges, dynamic_array<uint32_t>& owners);

    const dynamic_array<JobBatch>& GetBatches() const { return m_Batches; }

private:
    uint32_t m_MaxItemsPerBatch;
    uint32_t m_ItemsInOpenBatch = 0;
    uint32_t m_RunCount = 0;
    dynamic_array<JobBatch> m_Batches;
};
