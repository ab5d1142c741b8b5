// Recorded spins: a bank's bytes back and forth, the header variants, the wheel's wrap and run
// past its keys, resampling, the volume reported once, picking by slot and by duration, and
// banks whose counts lie.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <set>

#include "Game/Games/Roulette/SpinLibrary.h"
#include "Game/Games/Roulette/Testing/StepDraws.h"
#include "Game/Platform/TestSupport/LogRecorder.h"

namespace Roulette
{
namespace
{
using GamePlatform::LogLevel;
using GamePlatform::LogRecorder;
using KolviEngine::Vector2;
using KolviEngine::Vector3;

// A path of n samples and n keys spread evenly over `seconds`, ending in the pocket.
std::shared_ptr<BallPath> EvenPath(int32_t n, float seconds, int32_t pocket)
{
    // Needs n of at least 2, as n - 1 divides the time. Values grow evenly with the index, so an
    // interpolated x reads directly as a fractional index.
    auto path = std::make_shared<BallPath>();
    path->endPocket = pocket;
    for (int32_t i = 0; i < n; ++i)
    {
        const float t = seconds * float(i) / float(n - 1);
        path->samples.push_back({t, Vector3(float(i), 0.5f * float(i), -float(i)), i % 3, 0.1f * float(i)});
        path->wheelKeys.emplace_back(t, 10.0f * float(i));
    }
    path->endWheelSpeed = 1.5f;
    path->range = {0, n - 1};
    return path;
}

// The result starts with 20 bytes, four floats and the path count, followed by the paths; the
// tests that damage a bank count their offsets from there.
std::vector<uint8_t> BankBytes(std::vector<std::shared_ptr<BallPath>> paths)
{
    SpinBank bank(0, 0);
    bank.origin = Vector3(1, 2, 3);
    bank.wheelSpeed = 2.5f;
    bank.paths = std::move(paths);
    return bank.Write();
}

// Overwrites four bytes in place and does not grow the list, so `at` + 4 must lie within it.
void PutInt(std::vector<uint8_t>& bytes, size_t at, int32_t value) { std::memcpy(bytes.data() + at, &value, 4); }

TEST(BallPathTest, AWrittenBankReadsBackEqual)
{
    auto path = EvenPath(7, 3.0f, 12);
    // A range narrower than the path and a set flag differ from what EvenPath gives, so a reader
    // that fell back to the full range would be noticed.
    path->range = {2, 5};
    path->resampled = true;
    const std::vector<uint8_t> bytes = BankBytes({path, EvenPath(3, 1.0f, 0)});
    // Read as model 1 and bank 1 although written as 0 and 0: neither number is part of the bytes.
    SpinBank read(1, 1);
    read.Read(bytes);
    ASSERT_EQ(read.paths.size(), 2u);
    EXPECT_EQ(read.origin.x, 1.0f);
    EXPECT_EQ(read.origin.z, 3.0f);
    EXPECT_EQ(read.wheelSpeed, 2.5f);
    const BallPath& back = *read.paths[0];
    EXPECT_EQ(back.range, (IndexRange{2, 5}));
    EXPECT_TRUE(back.resampled);
    EXPECT_EQ(back.endPocket, 12);
    EXPECT_EQ(back.endWheelSpeed, 1.5f);
    ASSERT_EQ(back.samples.size(), path->samples.size());
    for (size_t i = 0; i < back.samples.size(); ++i)
    {
        // Compared exactly, since storing a float must not round it.
        EXPECT_EQ(back.samples[i].time, path->samples[i].time);
        EXPECT_EQ(back.samples[i].position.x, path->samples[i].position.x);
        EXPECT_EQ(back.samples[i].position.y, path->samples[i].position.y);
        EXPECT_EQ(back.samples[i].position.z, path->samples[i].position.z);
        EXPECT_EQ(back.samples[i].soundKind, path->samples[i].soundKind);
        EXPECT_EQ(back.samples[i].volume, path->samples[i].volume);
    }
    ASSERT_EQ(back.wheelKeys.size(), path->wheelKeys.size());
    for (size_t i = 0; i < back.wheelKeys.size(); ++i)
    {
        EXPECT_EQ(back.wheelKeys[i].x, path->wheelKeys[i].x);
        EXPECT_EQ(back.wheelKeys[i].y, path->wheelKeys[i].y);
    }
    EXPECT_EQ(read.paths[1]->endPocket, 0);
}

// A path's bytes after the version: the range (version 3 only) and the body.
std::vector<uint8_t> PathBody(const BallPath& path)
{
    ByteWriter writer;
    path.Write(writer);
    // Drops the 16 header bytes, the same four integers' length that the version 2 case below
    // builds by hand.
    return std::vector<uint8_t>(writer.bytes.begin() + 16, writer.bytes.end());
}

TEST(BallPathTest, HeaderVariantsDecideTheRange)
{
    auto path = EvenPath(5, 1.0f, 3);
    // Differs from the full range 0 to 4, which both variants must give because their bytes carry
    // no range.
    path->range = {1, 2};
    const std::vector<uint8_t> body = PathBody(*path); // range, flag, pocket, lists, speed
    // The range is two integers, so eight bytes go.
    const std::vector<uint8_t> withoutRange(body.begin() + 8, body.end());
    ByteWriter version2;
    for (const int32_t value : {2, 38, 38, 2})
        version2.Int32(value);
    version2.bytes.insert(version2.bytes.end(), withoutRange.begin(), withoutRange.end());

    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {{"no header", withoutRange}, {"version 2", version2.bytes}};
    for (const auto& c : cases)
    {
        ByteReader reader(c.bytes);
        BallPath back;
        std::string error;
        ASSERT_TRUE(back.Read(reader, error)) << c.name << ": " << error;
        // Nothing may be left over: in a bank the next path starts where this one stops.
        EXPECT_EQ(reader.Left(), 0u) << c.name;
        EXPECT_EQ(back.range, (IndexRange{0, back.LastCommonIndex()})) << c.name;
        EXPECT_EQ(back.LastCommonIndex(), 4) << c.name;
        EXPECT_EQ(back.endPocket, 3) << c.name;
        EXPECT_EQ(back.samples.size(), 5u) << c.name;
    }
}

// From 350 to 10 the wheel goes 20 degrees forward, not 340 back. Half way it stands at 360 and a
// quarter of the way at 355, so the result is not folded back to 0.
TEST(BallPathTest, TheWheelWrapsThroughThreeSixtyAndRunsOnPastItsLastKey)
{
    BallPath path;
    path.samples = {{0, {}, 0, 0}, {1, {}, 0, 0}, {2, {}, 0, 0}};
    path.wheelKeys = {Vector2(0, 350), Vector2(1, 10), Vector2(2, 20)};
    path.endWheelSpeed = 0.5f;
    path.range = {0, 2};
    EXPECT_FLOAT_EQ(path.WheelAngleAt(0.5f), 360.0f);
    EXPECT_FLOAT_EQ(path.WheelAngleAt(0.25f), 355.0f);
    EXPECT_FLOAT_EQ(path.WheelAngleAt(1.5f), 15.0f);
    EXPECT_FLOAT_EQ(path.WheelAngleAt(2.0f), 20.0f);
    // Two seconds past the last key the wheel has run on at its end speed: 0.5 radians per second
    // are about 28.65 degrees, so it stands near 77.3.
    EXPECT_NEAR(path.WheelAngleAt(4.0f), 20.0f + 0.5f * 57.29578f * 2.0f, 1e-3f);
    EXPECT_FALSE(path.IsWheelFinished(1.9f));
    EXPECT_TRUE(path.IsWheelFinished(2.0f));
}

// Time counts from the start of the range, not of the path. Range 1 to 3 starts at the 0.5 s
// sample, so time 0 gives x = 1 and 0.25 s lies half way to sample 2.
TEST(BallPathTest, SamplesInterpolateAndStopAtTheRangesEnd)
{
    auto path = EvenPath(5, 2.0f, 3); // a sample every 0.5 s, x = index
    path->range = {1, 3};
    EXPECT_FLOAT_EQ(path->PositionAt(0).x, 1.0f);
    EXPECT_FLOAT_EQ(path->PositionAt(0.25f).x, 1.5f);
    EXPECT_FLOAT_EQ(path->PositionAt(5.0f).x, 3.0f);
    // One index per half second makes 2 per second; at the end of the range the ball stands still.
    EXPECT_FLOAT_EQ(path->VelocityAt(0.25f).x, 2.0f);
    EXPECT_FLOAT_EQ(path->VelocityAt(1.0f).x, 0.0f);
    // Between two samples the kind is that of the later one, here sample 2.
    EXPECT_EQ(path->SoundKindAt(0.25f), 2 % 3);
    EXPECT_EQ(path->SoundKindAt(1.0f), 0);
    // The duration covers just the range, 0.5 to 1.5 s, while the length is that of the whole
    // path.
    EXPECT_FLOAT_EQ(path->Duration(), 1.0f);
    EXPECT_FLOAT_EQ(path->Length(), 2.0f);
    EXPECT_FALSE(path->IsFinished(0.9f));
    EXPECT_TRUE(path->IsFinished(1.0f));
}

TEST(BallPathTest, ResamplingRescalesTheRange)
{
    // Eleven entries up to just past 5/60 s resample to six: L0 10, L1 5.
    const float last = 5.0f / 60 + 0.001f;
    // Both ends are scaled by L1 / L0 = 5 / 10, and the halves go to the even neighbour: 5 becomes
    // 2.5 and then 2, 3 becomes 1.5 and then 2, 7 becomes 3.5 and then 4.
    const struct
    {
        IndexRange before, after;
    } cases[] = {{{0, 10}, {0, 5}}, {{5, 10}, {2, 5}}, {{3, 7}, {2, 4}}};
    for (const auto& c : cases)
    {
        auto path = EvenPath(11, last, 1);
        path->range = c.before;
        path->Resample();
        EXPECT_TRUE(path->resampled);
        EXPECT_EQ(path->LastCommonIndex(), 5);
        EXPECT_EQ(path->range, c.after) << c.before.start << ", " << c.before.end;
        EXPECT_NEAR(path->samples[3].time, 3.0f / 60, 1e-6f);
        // The source is linear, so the expected value follows from the time alone: 0.05 s of about
        // 0.0843 s is 0.593 of the way, x = 5.93.
        EXPECT_NEAR(path->samples[3].position.x, (3.0f / 60) / last * 10, 1e-4f);
        EXPECT_NEAR(path->wheelKeys[3].y, (3.0f / 60) / last * 100, 1e-3f);
    }
    // Once only.
    auto path = EvenPath(11, last, 1);
    path->Resample();
    const std::vector<BallPathSample> once = path->samples;
    path->Resample();
    EXPECT_EQ(path->samples.size(), once.size());
}

TEST(BallPathTest, AResampledVolumeIsReportedOnce)
{
    auto path = EvenPath(11, 1.0f, 1);
    path->Resample();
    const float volume = path->VolumeAt(0.1f);
    EXPECT_GE(volume, 0.0f);
    EXPECT_EQ(path->VolumeAt(0.1f + 0.005f), -1.0f);
    EXPECT_GE(path->VolumeAt(0.1f + 1.0f / 60), 0.0f);
}

// Gives each test the shared library and restores its recordings afterwards; tests that need a
// known list clear it first.
class SpinLibraryTest : public ::testing::Test
{
protected:
    // Only the duration and the pocket matter to the picks; the other fields are fillers.
    void Add(float seconds, int32_t pocket) { library.recordings.push_back({0, 1, EvenPath(4, seconds, pocket), 0, 0}); }
    SpinLibrary& library = SpinLibrary::get_Instance();
    std::vector<SpinRecording> saved = library.recordings;
    ~SpinLibraryTest() override { library.recordings = saved; }
};

TEST_F(SpinLibraryTest, PicksARecordingOfTheSlotWithinTheSpinPhase)
{
    library.recordings.clear();
    LogRecorder log;
    // An empty library has no candidates, so the pick must return null without drawing.
    EXPECT_EQ(library.PickForSlot(4, 15), nullptr);
    // Of the four recordings only those of 9 and 15 s qualify: 20 s is too long, 3 s ends in
    // another pocket, and 15 s fits the phase exactly.
    Add(9, 4);
    Add(20, 4);
    Add(3, 5);
    Add(15, 4);
    Testing::InstallStepDraws();
    std::set<float> durations;
    // Four picks have to reach both candidates, which shows that the draw runs over the whole list
    // of them.
    for (int i = 0; i < 4; ++i)
    {
        SpinRecording* picked = library.PickForSlot(4, 15);
        ASSERT_NE(picked, nullptr);
        EXPECT_EQ(picked->path->endPocket, 4);
        EXPECT_FLOAT_EQ(picked->timeOffset, 15 - picked->path->Duration());
        durations.insert(picked->path->Duration());
    }
    EXPECT_EQ(durations, (std::set<float>{9, 15}));
    // The pick from the empty library has already logged this slot, so the line is counted as an
    // increase. Neither 9 nor 15 s fits into 8 s.
    const size_t before = log.CountContaining("slot 4");
    EXPECT_EQ(library.PickForSlot(4, 8), nullptr);
    EXPECT_EQ(log.CountContaining("slot 4"), before + 1);
}

TEST_F(SpinLibraryTest, PicksByDurationWithinTheRun)
{
    library.recordings.clear();
    LogRecorder log;
    EXPECT_EQ(library.PickByDuration(3, 1000, 5000), nullptr);
    for (const float seconds : {1.0f, 2.0f, 3.0f, 4.0f, 8.0f})
        Add(seconds, 1);
    // Bounds of 1.5 to 5 s cover indexes 1 to 3. Seed -1 wraps to the last of them, 4 s with
    // offset 1. For 9 to 9.5 s nothing fits, so seed 6 falls back to index 6 % 5 = 1, and a
    // negative minimum skips the search altogether.
    const struct
    {
        int32_t seed, minMs, maxMs;
        float duration, offset;
    } cases[] = {{0, 1500, 5000, 2, 3}, {1, 1500, 5000, 3, 2}, {4, 1500, 5000, 3, 2}, {-1, 1500, 5000, 4, 1},
                 // the run ends on its own first recording: that one
                 {7, 2000, 2000, 2, 0},
                 // nothing within: the seed's recording, no offset
                 {6, 9000, 9500, 2, 0}, {2, -5, 3000, 3, 0}};
    for (const auto& c : cases)
    {
        SpinRecording* picked = library.PickByDuration(c.seed, c.minMs, c.maxMs);
        ASSERT_NE(picked, nullptr) << c.seed;
        EXPECT_FLOAT_EQ(picked->path->Duration(), c.duration) << c.seed << " " << c.minMs << " " << c.maxMs;
        EXPECT_FLOAT_EQ(picked->timeOffset, c.offset) << c.seed << " " << c.minMs << " " << c.maxMs;
    }
}

TEST_F(SpinLibraryTest, SortsByEndPocket)
{
    library.recordings.clear();
    // The repeated pocket checks that equal keys stay side by side and none is lost.
    for (const int32_t pocket : {9, 2, 30, 2})
        Add(1, pocket);
    library.SortByEndPocket();
    std::vector<int32_t> pockets;
    for (const SpinRecording& recording : library.recordings)
        pockets.push_back(recording.path->endPocket);
    EXPECT_EQ(pockets, (std::vector<int32_t>{2, 2, 9, 30}));
}

// Each case damages one field of a good bank. A fault in the bank's header or count keeps no path,
// while a fault in the second path keeps the first.
TEST(SpinBankTest, ABankWhoseCountsLieIsRefusedWithOneLine)
{
    const std::vector<uint8_t> good = BankBytes({EvenPath(4, 1, 2), EvenPath(4, 1, 3)});
    // Both paths have four samples and four keys, so they are equally long and half of what
    // follows the 20 bytes is one path.
    const size_t pathBytes = (good.size() - 20) / 2;
    const size_t secondPath = 20 + pathBytes;
    // The count still promises two paths but no bytes follow it, so it is refused before a path is
    // read.
    std::vector<uint8_t> cut(good.begin(), good.begin() + 20);
    std::vector<uint8_t> negative = good;
    PutInt(negative, 16, -1);
    std::vector<uint8_t> huge = good;
    PutInt(huge, 16, 1000000000);
    std::vector<uint8_t> hugeSamples = good;
    // Skips the path's header (16), range (8), flag (1) and pocket (4) to reach the sample count.
    PutInt(hugeSamples, secondPath + 16 + 8 + 1 + 4, 1000000000); // the second path's K
    std::vector<uint8_t> hugeKeys = good;
    // Goes on past that count and four samples of 24 bytes: a time, three coordinates, a kind and
    // a volume, four bytes each.
    PutInt(hugeKeys, secondPath + 16 + 8 + 1 + 4 + 4 + 4 * 24, 1000000000); // its R
    std::vector<uint8_t> badPocket = good;
    PutInt(badPocket, secondPath + 16 + 8 + 1, 99);
    // Ten bytes end in the middle of the third float.
    std::vector<uint8_t> header(good.begin(), good.begin() + 10);

    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
        size_t paths;
    } cases[] = {{"cut after the count", cut, 0}, {"count -1", negative, 0},       {"count 10^9", huge, 0},
                 {"K 10^9", hugeSamples, 1},      {"R 10^9", hugeKeys, 1},        {"pocket 99", badPocket, 1},
                 {"cut header", header, 0}};
    for (const auto& c : cases)
    {
        LogRecorder log;
        SpinBank bank(0, 1);
        bank.Read(c.bytes);
        EXPECT_EQ(bank.paths.size(), c.paths) << c.name;
        EXPECT_EQ(log.CountAt(LogLevel::Error), 1u) << c.name;
    }
}

TEST(SpinBankTest, AMissingAssetLeavesTheBankEmpty)
{
    LogRecorder log;
    SpinBank bank(1, 0);
    // Put in beforehand to show that a failed load empties the bank instead of keeping old paths.
    bank.paths.push_back(EvenPath(3, 1, 1));
    bank.Load([](const std::string&) { return std::nullopt; });
    EXPECT_TRUE(bank.paths.empty());
    EXPECT_EQ(log.CountContaining(SpinBank::AssetName(1, 0)), 1u);
}

// Relies on no game bundle being loaded while the tests run, so the default source finds nothing
// and each of the four banks logs one error with its own name.
TEST(SpinBankTest, WithoutALoadedBundleEveryBankIsMissing)
{
    SpinLibrary& library = SpinLibrary::get_Instance();
    const std::vector<SpinRecording> saved = library.recordings;
    LogRecorder log;
    library.Load(&SpinLibrary::BundleBank);
    EXPECT_TRUE(library.recordings.empty());
    EXPECT_EQ(log.CountAt(LogLevel::Error), 4u);
    for (int32_t model = 0; model < 2; ++model)
        for (int32_t bank = 0; bank < 2; ++bank)
            EXPECT_EQ(log.CountContaining(SpinBank::AssetName(model, bank)), 1u);
    library.recordings = saved;
}

TEST(SpinBankTest, TheLibraryTakesTheFourBanksInOrder)
{
    std::map<std::string, std::vector<uint8_t>> assets;
    // The pocket tells where a path came from: model * 10 + bank gives 0, 1, 10 and 11 in loading
    // order.
    for (int32_t model = 0; model < 2; ++model)
        for (int32_t bank = 0; bank < 2; ++bank)
            assets[SpinBank::AssetName(model, bank)] = BankBytes({EvenPath(3, 1, model * 10 + bank)});
    // Two banks with the same asset name would overwrite each other in the map and leave fewer
    // than four.
    EXPECT_EQ(assets.size(), 4u);
    SpinLibrary& library = SpinLibrary::get_Instance();
    const std::vector<SpinRecording> saved = library.recordings;
    // `at` throws for an unknown name, so a request for any other asset fails the test.
    library.Load([&](const std::string& name) -> std::optional<std::vector<uint8_t>> { return assets.at(name); });
    ASSERT_EQ(library.recordings.size(), 4u);
    const int32_t pockets[] = {0, 1, 10, 11};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(library.recordings[i].path->endPocket, pockets[i]);
        EXPECT_EQ(library.recordings[i].ballModel, int32_t(i / 2));
        EXPECT_EQ(library.recordings[i].bank, int32_t(i % 2));
        EXPECT_EQ(library.recordings[i].wheelSpeed, 2.5f);
    }
    library.recordings = saved;
}
} // namespace
} // namespace Roulette
