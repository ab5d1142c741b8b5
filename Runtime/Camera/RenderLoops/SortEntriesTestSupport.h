#pragma once
// Entries and orders for the job-assisted sort tests.
#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

struct SortTestEntry
{
    int32_t key;
    int32_t payload;
};

struct SortTestByKey
{
    bool operator()(const SortTestEntry& a, const SortTestEntry& b) const { return a.key < b.key; }
};

enum class SortTestOrder
{
    kSorted,
    kReversed,
    kEqual,
    kRandom,
};

inline std::vector<SortTestEntry> MakeSortTestEntries(size_t count, SortTestOrder order, uint32_t seed = 7)
{
    std::vector<SortTestEntry> entries(count);
    std::mt19937 random(seed);
    for (size_t i = 0; i < count; ++i)
    {
        const int32_t index = int32_t(i);
        switch (order)
        {
            case SortTestOrder::kSorted: entries[i].key = index; break;
            case SortTestOrder::kReversed: entries[i].key = int32_t(count) - index; break;
            case SortTestOrder::kEqual: entries[i].key = 5; break;
            case SortTestOrder::kRandom: entries[i].key = int32_t(random() % 1000); break;
        }
        entries[i].payload = index;
    }
    return entries;
}

inline std::vector<int32_t> KeysOf(const std::vector<SortTestEntry>& entries)
{
    std::vector<int32_t> keys(entries.size());
    std::transform(entries.begin(), entries.end(), keys.begin(), [](const SortTestEntry& e) { return e.key; });
    return keys;
}

// The keys std::sort gives; the sort is not stable, so only keys are compared.
inline std::vector<int32_t> ExpectedSortedKeys(std::vector<SortTestEntry> entries)
{
    std::sort(entries.begin(), entries.end(), SortTestByKey{});
    return KeysOf(entries);
}

// Every entry is still there exactly once.
inline bool PayloadsArePermutation(const std::vector<SortTestEntry>& entries)
{
    std::vector<int32_t> payloads(entries.size());
    std::transform(entries.begin(), entries.end(), payloads.begin(), [](const SortTestEntry& e) { return e.payload; });
    std::sort(payloads.begin(), payloads.end());
    std::vector<int32_t> expected(entries.size());
    std::iota(expected.begin(), expected.end(), 0);
    return payloads == expected;
}
