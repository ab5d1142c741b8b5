/*
 * Loads recorded spins and hands out one that fits a requested spin. The library's constructor
 * passes the installed source to Load, which has each bank fetch its bytes by asset name and parse
 * them, then moves the paths into one list. The pick methods set the time offset and return a
 * pointer into that list, so a reload or a sort changes what an earlier pointer refers to. A
 * source has to be set before the library is first used to take part in the constructor's load.
 */
#include "Game/Games/Roulette/SpinLibrary.h"

#include <algorithm>
#include <cstdio>

#include "Game/Core/Bundles/BundleLoader.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Resources/ResourceLoader.h"
#include "Game/Games/Roulette/GameController.h"
#include "ScriptAPI/Core/Services.h"

namespace Roulette
{
namespace
{
constexpr const char* kLibraryTag = "SpinLibrary";
// The smallest path: no header, a flag, the pocket, two empty counts and the end speed.
constexpr size_t kSmallestPathBytes = 1 + 4 + 4 + 4 + 4;

// The static is built on the first call, so a source can be installed before any library exists.
SpinBank::Source& InstalledSource()
{
    static SpinBank::Source source = &SpinLibrary::BundleBank;
    return source;
}
} // namespace

// Each step that finds nothing ends in nullopt, which the bank reports as missing. The bytes are
// copied out, so the result does not depend on how long the asset lives.
std::optional<std::vector<uint8_t>> SpinLibrary::BundleBank(const std::string& name)
{
    GameCore::BundleLoader* loader = GameCore::BundleLoader::Existing();
    if (!loader)
        return std::nullopt;
    const sr::Ref<GameCore::LoadedBundleEntry> entry = loader->GetLoadedBundle(GameCore::ResourceLoader::get_Instance().GetGameBundleName(0));
    if (!entry || !entry->Bundle)
        return std::nullopt;
    const sr::Ref<KolviEngine::TextAsset> asset = entry->Bundle->LoadAsset<KolviEngine::TextAsset>(sr::String::FromUtf8(name).Get());
    const sr::Ref<sr::Array<uint8_t>> bytes = asset ? asset->get_bytes() : nullptr;
    if (!bytes)
        return std::nullopt;
    const auto* data = static_cast<const uint8_t*>(bytes->Data());
    return std::vector<uint8_t>(data, data + bytes->Length());
}

namespace
{

// The % operator keeps the sign of its left side, so a negative seed needs the second step: -1 by
// 3 gives -1, then 2. `by` must be above zero.
int32_t Modulo(int32_t value, int32_t by) { return (value % by + by) % by; }
} // namespace

std::string SpinRecording::ToString() const
{
    char text[96];
    std::snprintf(text, sizeof text, "recording pocket %d, %.3f s, ball %d", path ? path->endPocket : -1,
                  path ? double(path->Duration()) : 0.0, ballModel);
    return text;
}

std::string SpinBank::AssetName(int32_t ballModel, int32_t bank)
{
    // Any value other than 1 counts as 0, so model 0 and bank 0 give BallPaths_Light_A.
    return std::string("BallPaths_") + (ballModel == 1 ? "Heavy" : "Light") + "_" + (bank == 1 ? "B" : "A");
}

void SpinBank::Load(const Source& source)
{
    const std::string name = AssetName(ballModel, bank);
    // An empty source is allowed and acts like a missing asset. An asset with no bytes is
    // different: it goes on to Read and is reported as cut in its header.
    std::optional<std::vector<uint8_t>> bytes = source ? source(name) : std::nullopt;
    if (!bytes)
    {
        paths.clear();
        GameCore::LogWithStack("spin bank " + name + " is missing", kLibraryTag);
        return;
    }
    Read(*bytes);
}

void SpinBank::Read(std::span<const uint8_t> bytes)
{
    // Cleared before anything can fail, so a bank read a second time never keeps paths of its
    // former bytes.
    paths.clear();
    ByteReader reader(bytes);
    int32_t count = 0;
    if (!reader.Float(origin.x) || !reader.Float(origin.y) || !reader.Float(origin.z) || !reader.Float(wheelSpeed) ||
        !reader.Int32(count))
    {
        GameCore::LogWithStack("spin bank cut in its header", kLibraryTag);
        return;
    }
    // The sign is tested first because the cast would turn -1 into a huge number. Dividing the
    // bytes left, rather than multiplying the count, cannot overflow: 34 bytes allow at most 34 /
    // 17 = 2 paths.
    if (count < 0 || size_t(count) > reader.Left() / kSmallestPathBytes)
    {
        GameCore::LogWithStack("spin bank path count " + std::to_string(count) + " beyond its bytes", kLibraryTag);
        return;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        auto path = std::make_shared<BallPath>();
        std::string error;
        if (!path->Read(reader, error))
        {
            // The bytes after a faulty path cannot be told apart from it: the rest is not read.
            GameCore::LogWithStack("spin bank path " + std::to_string(i) + " skipped: " + error, kLibraryTag);
            break;
        }
        paths.push_back(std::move(path));
    }
    GameCore::Log("spin bank " + AssetName(ballModel, bank) + ": " + std::to_string(paths.size()) + " paths", kLibraryTag);
}

// Writes the fields in the order Read takes them. The ball model and bank number are not in the
// bytes; they come from the bank object that reads them.
std::vector<uint8_t> SpinBank::Write() const
{
    ByteWriter writer;
    writer.Float(origin.x);
    writer.Float(origin.y);
    writer.Float(origin.z);
    writer.Float(wheelSpeed);
    writer.Int32(int32_t(paths.size()));
    for (const auto& path : paths)
        path->Write(writer);
    // A member of a local is not moved on return by itself; without the move the whole buffer
    // would be copied.
    return std::move(writer.bytes);
}

SpinLibrary::SpinLibrary()
{
    Load(InstalledSource());
}

void SpinLibrary::SetBankSource(SpinBank::Source source) { InstalledSource() = std::move(source); }

void SpinLibrary::Load(const SpinBank::Source& source)
{
    recordings.clear();
    for (int32_t model = 0; model < 2; ++model)
    {
        SpinBank banks[] = {SpinBank(model, 0), SpinBank(model, 1)};
        for (SpinBank& bank : banks)
        {
            bank.Load(source);
            // The wheel speed belongs to the bank, so it is copied into each recording. The offset
            // stays 0 until a pick sets it.
            for (auto& path : bank.paths)
                recordings.push_back({bank.bank, bank.wheelSpeed, std::move(path), 0, model});
        }
    }
}

SpinRecording* SpinLibrary::PickForSlot(int32_t slot) { return PickForSlot(slot, GameController::get_Instance()->SpinSeconds); }

// Collects the matching recordings, then draws one. The offset is the part of the phase that the
// recording does not fill: 9 s in a phase of 15 s gives 6. A duration equal to the phase still
// fits, with offset 0.
SpinRecording* SpinLibrary::PickForSlot(int32_t slot, float spinSeconds)
{
    std::vector<SpinRecording*> candidates;
    for (SpinRecording& recording : recordings)
    {
        const float duration = recording.path->Duration();
        if (recording.path->endPocket != slot || duration > spinSeconds)
            continue;
        recording.timeOffset = std::max(0.0f, spinSeconds - duration);
        candidates.push_back(&recording);
    }
    if (candidates.empty())
    {
        GameCore::Log("no recording ends in slot " + std::to_string(slot), kLibraryTag);
        return nullptr;
    }
    // The index must stay below the size, so this relies on Range leaving out its upper bound.
    return candidates[size_t(KolviEngine::Random::Range(0, int32_t(candidates.size())))];
}

// Finds a run from d, the first recording within the bounds, up to but not including e, the first
// that reaches the maximum; the seed wraps within it. With 1, 2, 3, 4 and 8 s and bounds of 1.5 to
// 5 s, d = 1 and e = 4, so seed 4 gives index 1 + 4 % 3 = 2, the 3 s recording, with offset 2.
SpinRecording* SpinLibrary::PickByDuration(int32_t seed, int32_t minMs, int32_t maxMs)
{
    const float min = float(minMs) / 1000;
    const float max = float(maxMs) / 1000;
    const int32_t count = int32_t(recordings.size());
    if (min >= 0 && max > 0)
    {
        int32_t d = -1;
        // Stays at the count when no recording reaches the maximum, so the run then goes to the
        // end of the list.
        int32_t e = count;
        for (int32_t i = 0; i < count; ++i)
        {
            const float duration = recordings[size_t(i)].path->Duration();
            if (d < 0 && duration >= min && duration <= max)
                d = i;
            if (duration >= max)
            {
                e = i;
                break;
            }
        }
        if (e > 0 && d >= 0)
        {
            // A run that ends on its own first recording (duration exactly max) gives that one.
            const int32_t index = std::clamp(e > d ? d + Modulo(seed, e - d) : d, 0, count - 1);
            SpinRecording& recording = recordings[size_t(index)];
            recording.timeOffset = std::max(0.0f, max - recording.path->Duration());
            return &recording;
        }
    }
    GameCore::Log("no recording of " + std::to_string(min) + " to " + std::to_string(max) + " s for seed " + std::to_string(seed), kLibraryTag);
    // Has to come before the fallback, where Modulo would divide by a count of zero.
    if (count == 0)
        return nullptr;
    SpinRecording& recording = recordings[size_t(Modulo(seed, count))];
    recording.timeOffset = 0;
    return &recording;
}

void SpinLibrary::SortByEndPocket()
{
    // A stable sort keeps recordings of the same pocket in the order they were loaded.
    std::stable_sort(recordings.begin(), recordings.end(),
                     [](const SpinRecording& a, const SpinRecording& b) { return a.path->endPocket < b.path->endPocket; });
    if (GameCore::IsLogWanted())
        for (const SpinRecording& recording : recordings)
            GameCore::Log(recording.ToString(), kLibraryTag);
}
} // namespace Roulette
