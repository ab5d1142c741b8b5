// The hashed common-string lookup against a binary search over the sorted names, on every
// common name and as many near misses.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "Runtime/Core/Objects/CommonStringTable.h"

namespace
{
// Each common name copied out of the block, then each with its last character changed.
const std::vector<std::string>& LookupTexts()
{
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> hits, misses;
        // The block holds the names back to back, each ending in a zero byte, so length plus one
        // leads to the next. Stopping before the empty string also keeps back() below valid.
        for (const char* name = kCommonStringsBlock; name < GetCommonEmptyString(); name += std::strlen(name) + 1)
        {
            hits.emplace_back(name);
            misses.emplace_back(name);
            misses.back().back() = '#';
        }
        // Hits come first, then the misses, which keep their length: a name like abc gives ab#.
        hits.insert(hits.end(), misses.begin(), misses.end());
        return hits;
    }();
    return texts;
}

struct SortedNames
{
    SortedNames()
    {
        // The views point into the block instead of copying it, so Find can return a pointer to
        // zero-terminated text.
        const char* text = kCommonStringsBlock;
        for (std::string_view& name : names)
        {
            name = std::string_view(text);
            text += name.size() + 1;
        }
        std::sort(names.begin(), names.end());
    }
    const char* Find(std::string_view text) const
    {
        // lower_bound gives the first name not less than the text, which may be a different name
        // or the end, hence both checks.
        auto found = std::lower_bound(names.begin(), names.end(), text);
        return found != names.end() && *found == text ? found->data() : nullptr;
    }
    std::array<std::string_view, kCommonStringsCount> names;
};

void BM_FindCommonStringHashed(benchmark::State& state)
{
    const std::vector<std::string>& texts = LookupTexts();
    // Called ahead of the loop so that any set-up it does is not timed.
    GetCommonStringTable();
    for (auto _ : state)
        for (const std::string& text : texts)
            benchmark::DoNotOptimize(FindCommonString(text.c_str()));
    state.SetItemsProcessed(state.iterations() * int64_t(texts.size()));
}
BENCHMARK(BM_FindCommonStringHashed);

void BM_FindCommonStringSortedArray(benchmark::State& state)
{
    const std::vector<std::string>& texts = LookupTexts();
    // Sorted once, outside the timed loop. Passing c_str() to Find makes the length count as part
    // of each lookup.
    static const SortedNames sorted;
    for (auto _ : state)
        for (const std::string& text : texts)
            benchmark::DoNotOptimize(sorted.Find(text.c_str()));
    state.SetItemsProcessed(state.iterations() * int64_t(texts.size()));
}
BENCHMARK(BM_FindCommonStringSortedArray);
} // namespace
