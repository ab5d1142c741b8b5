// The roulette's breakdowns and banks: 100,000 amounts split into chips (largest counts first
// without a cap, and smallest first with a cap of 5) against a plain greedy loop over the same
// five values; the four written banks (76 recordings of 2 to 12 s each, at 60 entries a second)
// loaded from their files and resampled against reading the same bytes with fread into the same
// arrays.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "Game/Games/Roulette/ChipBreakdown.h"
#include "Game/Games/Roulette/SpinBankWriter.h"
#include "Game/Games/Roulette/SpinLibrary.h"
#include "Game/Games/Testing/GameTableFixture.h"

namespace Roulette
{
namespace
{
constexpr int kAmounts = 100'000;
// Listed from smallest to largest: the greedy loop reads the value of chip id n at index n - 1 and
// relies on this order to try the largest first.
constexpr ChipValueList kValues{10, 50, 100, 500, 1000};
constexpr int kBanks = 4;
constexpr int kPathsPerBank = 2 * 38;

// 37 shares no factor with 500, so any 500 consecutive indices give each multiple of 10 from 10 to
// 5000 exactly once, in scattered order; 0 gives 10 and 1 gives 380. The largest product, 99,999 *
// 37, still fits an int.
int64_t AmountAt(int i) { return int64_t(i * 37 % 500 + 1) * 10; }

// Argument 1: preferLarge without a cap; 0: smallest counts first with a cap of 5.
void BM_RouletteSplitAmount(benchmark::State& state)
{
    const GameTables::Testing::QuietLog quiet;
    const bool large = state.range(0) == 1;
    size_t chips = 0;
    for (auto _ : state)
        for (int i = 0; i < kAmounts; ++i)
        {
            const std::vector<int32_t> ids = ChipBreakdown::SplitAmount(AmountAt(i), large, large ? -1 : 5, kValues);
            chips += ids.size();
            benchmark::DoNotOptimize(ids.data());
        }
    benchmark::DoNotOptimize(chips);
    state.SetItemsProcessed(state.iterations() * kAmounts);
}

void BM_RouletteGreedyChipsLowerBound(benchmark::State& state)
{
    size_t chips = 0;
    for (auto _ : state)
        for (int i = 0; i < kAmounts; ++i)
        {
            std::vector<int32_t> ids;
            int64_t rest = AmountAt(i);
            // Ids count from 1 and run from the largest value down. An amount of 380 becomes three
            // chips of id 3, one of id 2 and three of id 1, seven in all. Since amounts are
            // multiples of 10, the smallest chip, the rest ends at zero.
            for (int32_t id = int32_t(kChipCount); id >= 1; --id)
                for (const int64_t value = kValues[size_t(id - 1)]; rest >= value; rest -= value)
                    ids.push_back(id);
            chips += ids.size();
            benchmark::DoNotOptimize(ids.data());
        }
    benchmark::DoNotOptimize(chips);
    state.SetItemsProcessed(state.iterations() * kAmounts);
}

std::filesystem::path BankFile(int bank) { return std::filesystem::temp_directory_path() / ("roulette_bank_bench_" + std::to_string(bank) + ".bin"); }

void WriteBanks()
{
    for (int b = 0; b < kBanks; ++b)
    {
        // Banks 0 to 3 map to the pairs (0, 0), (0, 1), (1, 0) and (1, 1). The load callback uses
        // the same mapping to find the file again, so the two must change together.
        const std::vector<uint8_t> bytes = SpinBankWriter::WriteBank(b / 2, b % 2);
        FILE* file = std::fopen(BankFile(b).c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
}

std::vector<uint8_t> ReadFile(const std::filesystem::path& name)
{
    FILE* file = std::fopen(name.c_str(), "rb");
    std::vector<uint8_t> bytes(std::filesystem::file_size(name));
    const size_t read = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    // Cut to what was really read, so a short read leaves no tail of zero bytes.
    bytes.resize(read);
    return bytes;
}

void BM_RouletteBanksLoadedAndResampled(benchmark::State& state)
{
    const GameTables::Testing::QuietLog quiet;
    // Written ahead of the loop, so only reading the files back is timed.
    WriteBanks();
    size_t samples = 0;
    for (auto _ : state)
    {
        SpinLibrary& library = SpinLibrary::get_Instance();
        // Each asset name asked for is compared with the four banks' names, and the matching file
        // is read from disk inside the timed loop, as the fread peer does. Any other name yields
        // no data.
        library.Load([](const std::string& name) -> std::optional<std::vector<uint8_t>> {
            for (int b = 0; b < kBanks; ++b)
                if (name == SpinBank::AssetName(b / 2, b % 2))
                    return ReadFile(BankFile(b));
            return std::nullopt;
        });
        for (SpinRecording& recording : library.recordings)
        {
            recording.path->Resample();
            // Counted after Resample, so this is the size of the resampled list.
            samples += recording.path->samples.size();
        }
    }
    benchmark::DoNotOptimize(samples);
    // The count comes from the constants, 4 * 76 = 304 recordings an iteration, not from what was
    // loaded.
    state.SetItemsProcessed(state.iterations() * kBanks * kPathsPerBank);
}

// The same bytes into the same arrays, trusting every count.
void BM_RouletteBanksByFreadLowerBound(benchmark::State& state)
{
    WriteBanks();
    size_t samples = 0;
    for (auto _ : state)
    {
        // Declared inside the loop so that each iteration pays for allocating and freeing the
        // arrays.
        std::vector<std::vector<BallPathSample>> allSamples;
        std::vector<std::vector<KolviEngine::Vector2>> allKeys;
        for (int b = 0; b < kBanks; ++b)
        {
            const std::vector<uint8_t> bytes = ReadFile(BankFile(b));
            // The path count sits at byte 16 and the first path starts at byte 20. Fields are
            // copied with memcpy because the one-byte flag in each path leaves later fields
            // unaligned.
            const uint8_t* p = bytes.data() + 16;
            int32_t paths = 0;
            std::memcpy(&paths, p, 4);
            p += 4;
            for (int32_t n = 0; n < paths; ++n)
            {
                p += 16 + 8 + 1 + 4; // header, range, flag, pocket
                int32_t count = 0;
                std::memcpy(&count, p, 4);
                p += 4;
                // The reference holds only until the next emplace_back on allSamples, which comes
                // with the next path.
                std::vector<BallPathSample>& list = allSamples.emplace_back(size_t(count));
                for (BallPathSample& s : list)
                {
                    std::memcpy(&s.time, p, 4);
                    std::memcpy(&s.position, p + 4, 12);
                    std::memcpy(&s.soundKind, p + 16, 4);
                    std::memcpy(&s.volume, p + 20, 4);
                    // A stored sample takes 24 bytes: time 4, position 12, sound kind 4 and volume
                    // 4. With 8 bytes a key, a path of n samples and k keys takes 41 + 24n + 8k
                    // bytes, and a wrong step here would misplace every later read.
                    p += 24;
                }
                std::memcpy(&count, p, 4);
                p += 4;
                std::vector<KolviEngine::Vector2>& keys = allKeys.emplace_back(size_t(count));
                for (KolviEngine::Vector2& key : keys)
                {
                    std::memcpy(&key.x, p, 4);
                    std::memcpy(&key.y, p + 4, 4);
                    p += 8;
                }
                p += 4; // end speed
                samples += list.size();
            }
        }
        benchmark::DoNotOptimize(allSamples.data());
        benchmark::DoNotOptimize(allKeys.data());
    }
    benchmark::DoNotOptimize(samples);
    state.SetItemsProcessed(state.iterations() * kBanks * kPathsPerBank);
}
} // namespace

// The argument reaches the benchmark as state.range(0), giving one result row for each way of
// splitting.
BENCHMARK(BM_RouletteSplitAmount)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RouletteGreedyChipsLowerBound)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RouletteBanksLoadedAndResampled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RouletteBanksByFreadLowerBound)->Unit(benchmark::kMillisecond);
} // namespace Roulette
