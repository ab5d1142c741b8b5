#pragma once
// The introsort of draw entries that hands large sub-ranges to job workers. The thread that built
// the entries sorts alongside at most four sub-jobs; a clean-up job waits for them and frees the
// record, so the caller waits on one fence before reading the entries. Without a job queue the
// whole sort runs on the calling thread.
//
// The job-assisted introsort, a template over entry and comparator (StartSort): median of three, or
// Tukey's ninther above 65 entries, moved to the end; ranges of at most 31 entries
// insertion-sorted; a budget that shrinks to three quarters per partition and heap-sorts where it
// runs out; the smaller part of a partition with more than 31 entries goes to a sub-job while a
// claim is left (floor(log2 n) - 5 of them, at most four; none without a queue), else is sorted on
// the same thread. The clean-up job waits for the sub-jobs and frees the record (temporary job
// memory); the caller waits on its fence. RenderLoops/SortEntriesTestSupport.h holds the test
// entries the tests and benchmark share.
#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Memory/MemoryManager.h"

constexpr int32_t kMaxSortSubJobs = 4;
// Ranges of at most this many entries are insertion-sorted and never leave their thread.
constexpr ptrdiff_t kSortInsertionThreshold = 31;

// floor(log2 n) - 5 clamped to 0..4: none below 64 entries, four from 512 on.
constexpr int32_t SortSubJobLimit(size_t count)
{
    if (count == 0)
        return 0;
    return std::clamp(int32_t(std::bit_width(count)) - 1 - 5, 0, kMaxSortSubJobs);
}

template <typename Entry, typename Compare>
struct SortJobRecord
{
    struct SubJob
    {
        SortJobRecord* record;
        Entry* first;
        Entry* end;
        ptrdiff_t budget;
        JobFence fence;
    };

    SortJobRecord(const Compare& compareEntries, JobQueue* jobQueue, int32_t limit)
        : compare(compareEntries), queue(jobQueue), subJobLimit(jobQueue != nullptr ? limit : 0)
    {
    }
    // How many sub-jobs took a part.
    int32_t GetSubJobsUsed() const { return std::min(claimCounter.load() + 1, subJobLimit); }
    void WaitForSubJobs()
    {
        for (SubJob& subJob : subJobs)
            SyncFence(subJob.fence);
    }

    SubJob subJobs[kMaxSortSubJobs] = {};
    Compare compare;
    JobQueue* queue;
    std::atomic<int32_t> claimCounter{-1};
    int32_t subJobLimit;
};

namespace sort_entries_detail
{
template <typename Entry, typename Compare>
void SortThree(Entry* a, Entry* b, Entry* c, Compare& compare)
{
    if (compare(*b, *a))
        std::swap(*a, *b);
    if (compare(*c, *b))
    {
        std::swap(*b, *c);
        if (compare(*b, *a))
            std::swap(*a, *b);
    }
}

template <typename Entry, typename Compare>
void InsertionSort(Entry* first, Entry* end, Compare& compare)
{
    for (Entry* next = first + 1; next < end; ++next)
    {
        Entry moving = std::move(*next);
        Entry* hole = next;
        // An entry below the first moves the whole run; any other stops at the first at the latest.
        if (compare(moving, *first))
        {
            std::move_backward(first, next, next + 1);
            hole = first;
        }
        else
            for (; compare(moving, hole[-1]); --hole)
                *hole = std::move(hole[-1]);
        *hole = std::move(moving);
    }
}

// Moves the median of three (or of nine for long ranges) to the end, partitions around it and
// returns where the pivot lands.
template <typename Entry, typename Compare>
Entry* Partition(Entry* first, Entry* end, Compare& compare)
{
    const ptrdiff_t lastIndex = end - first - 1;
    Entry* const last = first + lastIndex;
    Entry* const mid = first + lastIndex / 2;
    if (lastIndex > 64)
    {
        const ptrdiff_t s = lastIndex / 8;
        SortThree(first, first + s, first + 2 * s, compare);
        SortThree(mid - s, mid, mid + s, compare);
        SortThree(last - 2 * s, last - s, last, compare);
        SortThree(first + s, mid, last - s, compare);
    }
    else
        SortThree(first, mid, last, compare);
    std::swap(*mid, *last);

    Entry* left = first;
    Entry* right = last - 1;
    for (;;)
    {
        // The pivot itself stops the left scan; the right one is bounded because the ninther's
        // median need not have a smaller entry at the front.
        while (compare(*left, *last))
            ++left;
        while (left < right && compare(*last, *right))
            --right;
        if (left >= right)
            break;
        std::swap(*left, *right);
        ++left;
        --right;
    }
    std::swap(*left, *last);
    return left;
}

template <typename Entry, typename Compare>
void RunSortSubJob(void* userData);
} // namespace sort_entries_detail

// Sorts [first, end) in place; called with budget = the element count. Partitions whose budget
// runs out are heap-sorted, which bounds the depth on sorted or equal keys.
template <typename Entry, typename Compare>
void SortEntriesParallel(SortJobRecord<Entry, Compare>& record, Entry* first, Entry* end, ptrdiff_t budget)
{
    using namespace sort_entries_detail;
    Compare& compare = record.compare;
    while (end - first > kSortInsertionThreshold && budget > 0)
    {
        Entry* const pivot = Partition(first, end, compare);
        budget = budget / 4 + budget / 2;
        Entry* smallFirst = pivot + 1;
        Entry* smallEnd = end;
        if (pivot - first < end - (pivot + 1))
        {
            smallFirst = first;
            smallEnd = pivot;
            first = pivot + 1;
        }
        else
            end = pivot;

        const ptrdiff_t smallCount = smallEnd - smallFirst;
        if (smallCount > kSortInsertionThreshold)
        {
            const int32_t claim = record.claimCounter.fetch_add(1) + 1;
            if (claim >= 0 && claim < record.subJobLimit)
            {
                auto& subJob = record.subJobs[claim];
                subJob.record = &record;
                subJob.first = smallFirst;
                subJob.end = smallEnd;
                subJob.budget = smallCount;
                record.queue->ScheduleJobDepends(subJob.fence, RunSortSubJob<Entry, Compare>, &subJob, JobFence());
                continue;
            }
            record.claimCounter.store(record.subJobLimit);
        }
        SortEntriesParallel(record, smallFirst, smallEnd, smallCount);
    }
    if (end - first > kSortInsertionThreshold)
    {
        std::make_heap(first, end, compare);
        std::sort_heap(first, end, compare);
    }
    else if (end - first > 1)
        InsertionSort(first, end, compare);
}

namespace sort_entries_detail
{
template <typename Entry, typename Compare>
void RunSortSubJob(void* userData)
{
    auto& subJob = *static_cast<typename SortJobRecord<Entry, Compare>::SubJob*>(userData);
    SortEntriesParallel(*subJob.record, subJob.first, subJob.end, subJob.budget);
}

template <typename Entry, typename Compare>
void CleanUpSort(void* userData)
{
    auto* record = static_cast<SortJobRecord<Entry, Compare>*>(userData);
    record->WaitForSubJobs();
    record->~SortJobRecord();
    KV_FREE(kMemTempJobAlloc, record);
}
} // namespace sort_entries_detail

// Sorts the entries by compare on this thread and up to four sub-jobs of queue; outFence is the
// clean-up job to wait for before reading them (empty without a queue, the sort then done).
template <typename Entry, typename Compare>
void StartSort(Entry* entries, size_t count, const Compare& compare, JobFence& outFence,
               JobQueue* queue = GetJobQueue())
{
    using Record = SortJobRecord<Entry, Compare>;
    void* memory = KV_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(Record), 16);
    Record* record = new (memory) Record(compare, queue, SortSubJobLimit(count));
    SortEntriesParallel(*record, entries, entries + count, ptrdiff_t(count));
    if (queue == nullptr)
    {
        sort_entries_detail::CleanUpSort<Entry, Compare>(record);
        outFence = JobFence();
        return;
    }
    queue->ScheduleJobDepends(outFence, sort_entries_detail::CleanUpSort<Entry, Compare>, record, JobFence());
}
