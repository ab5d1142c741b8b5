/*
 * Drives the wind of trees. Each Update steers the flagged shared winds towards the directional
 * zones and the used local winds towards directional plus spherical zones, then advances them; the
 * rest only have their time moved on. Between updates UpdateTreeWind picks the shared or a local
 * wind for a tree, flags it for the next Update and adds its oscillator steps to the tree's own
 * times, which FillTreeWindProperties turns into shader values. m_WindTime, the time of the last
 * Update, keys the directional cache and keeps a tree from counting a frame twice.
 */
#include "Runtime/Wind/TreeWindManager.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/InitCleanupCallbacks.h"
#include "Runtime/Player/Modules/PlayerLoopHooks.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Wind/TreeWindAsset.h"
#include "Runtime/Wind/WindZone.h"

namespace
{
constexpr const char* kLocalWindPoolName = "LocalTreeWind";
constexpr int32_t kLocalWindsPerChunk = 20;
constexpr float kCalmWindLength = 1e-6f;
constexpr float kSettledDistance = 1e-5f;

// Property order: "_WindEnabled", then the vectors in the order of the shader table.
enum TreeWindProperty : int32_t
{
    kWindEnabledProperty = 0,
    kWindVectorProperty,
    kWindGlobalProperty,
    // Vector property p starts at table float 4 x (p - 1), so this one, 7, covers floats 24 to 27.
    kWindBranchAdherencesProperty = 7,
    kTreeWindPropertyCount = 16
};
const char* const kTreeWindPropertyNames[kTreeWindPropertyCount] = {
    "_WindEnabled",       "_ST_WindVector",       "_ST_WindGlobal",      "_ST_WindBranch",
    "_ST_WindBranchTwitch", "_ST_WindBranchWhip",  "_ST_WindBranchAnchor", "_ST_WindBranchAdherences",
    "_ST_WindTurbulences", "_ST_WindLeaf1Ripple", "_ST_WindLeaf1Tumble", "_ST_WindLeaf1Twitch",
    "_ST_WindLeaf2Ripple", "_ST_WindLeaf2Tumble", "_ST_WindLeaf2Twitch", "_ST_WindFrondRipple"};
const int32_t kBillboardVectors[] = {kWindVectorProperty, kWindGlobalProperty, kWindBranchAdherencesProperty};

constexpr int32_t kFullLayoutFloats = 1 + kTreeWindShaderValueCount;
constexpr int32_t kBillboardLayoutFloats = 13;
// Where the ten oscillator times sit in the shader table.
constexpr int32_t kOscillatorTimeIndices[kTreeWindOscillatorCount] = {4, 8, 10, 32, 36, 42, 44, 48, 54, 56};

FastPropertyName g_PropertyIds[kTreeWindPropertyCount];
TreeWindManager* g_Manager = nullptr;

int RegisterTreeWindManager()
{
    RegisterInitCleanupCallbacks(&TreeWindManager::Initialize, &TreeWindManager::Cleanup, 1, nullptr);
    return 0;
}
[[maybe_unused]] const int g_TreeWindManagerRegistration = RegisterTreeWindManager();

// A target from a wind vector: calm keeps the direction at strength 0.
void SetTargetFromVector(TreeWind& wind, const Vector3f& vector)
{
    const float length = Magnitude(vector);
    if (length <= kCalmWindLength)
        wind.SetDirectionAndStrength(wind.m_TargetDirection, 0.0f);
    else
        wind.SetDirectionAndStrength(vector / length, length);
}

float* SheetFloats(ShaderPropertySheet& sheet)
{
    return reinterpret_cast<float*>(sheet.GetValuesForWriting());
}
} // namespace

TreeWindManager::TreeWindManager(MemoryLabel label)
    : m_LocalWindPool(false, kLocalWindPoolName, int32_t(sizeof(LocalTreeWind)),
                      kLocalWindsPerChunk * int32_t(sizeof(LocalTreeWind)), label, 16),
      m_SharedWinds(label), m_LocalWinds(label)
{
}

int32_t TreeWindManager::GetEmptyLayoutHash(bool billboard)
{
    if (!m_EmptyHashesMade)
    {
        // Hashes a zeroed sheet of each layout so that FillTreeWindProperties can recognise sheets
        // that are already empty. Until the property IDs are valid this is repeated on each call,
        // so hashes made with unresolved names are not kept.
        ShaderPropertySheet scratch(m_SharedWinds.get_memory_label());
        SetupTreeWindProperties(scratch, false);
        scratch.ComputeHash();
        m_EmptyFullHash = scratch.GetHash();
        SetupTreeWindProperties(scratch, true);
        scratch.ComputeHash();
        m_EmptyBillboardHash = scratch.GetHash();
        m_EmptyHashesMade = g_PropertyIds[kWindEnabledProperty].IsValid();
    }
    return billboard ? m_EmptyBillboardHash : m_EmptyFullHash;
}

TreeWindManager::SharedWindEntry* TreeWindManager::FindSharedWind(const TreeWind& wind)
{
    // Matched by address, not by content. The result points into m_SharedWinds, so adding or
    // removing a wind can invalidate it.
    for (SharedWindEntry& entry : m_SharedWinds)
        if (entry.wind == &wind)
            return &entry;
    return nullptr;
}

bool TreeWindManager::IsSharedWindFlagged(const TreeWind& wind) const
{
    for (const SharedWindEntry& entry : m_SharedWinds)
        if (entry.wind == &wind)
            return entry.needsUpdate;
    return false;
}

void TreeWindManager::AddSharedWind(TreeWind& wind)
{
    if (FindSharedWind(wind))
        return;
    // Advancing disabled fills the rest table before a tree can read it and sets the last time to
    // the present wind time.
    wind.Advance(false, m_WindTime);
    m_SharedWinds.push_back({&wind, false});
}

void TreeWindManager::RemoveSharedWind(TreeWind& wind)
{
    if (SharedWindEntry* entry = FindSharedWind(wind))
        m_SharedWinds.erase(entry);
}

Vector3f TreeWindManager::GetDirectionalWind()
{
    // Zones are summed once per wind time; a zone changed after that is seen only when m_WindTime
    // has moved.
    if (!m_CacheValid || m_CacheTime != m_WindTime)
    {
        // The box does not matter to directional zones.
        m_CachedDirectionalWind = SumWindZones(AABB::zero, kWindZoneDirectional);
        m_CacheTime = m_WindTime;
        m_CacheValid = true;
    }
    return m_CachedDirectionalWind;
}

void TreeWindManager::Update(float time)
{
    // Taken before m_WindTime changes, so the winds are steered by the same cached value that
    // GetWindForTree compared with since the last update.
    const Vector3f directional = GetDirectionalWind();
    for (SharedWindEntry& entry : m_SharedWinds)
    {
        if (entry.needsUpdate)
        {
            SetTargetFromVector(*entry.wind, directional);
            entry.wind->Advance(true, time);
            entry.needsUpdate = false;
        }
        else
        {
            // A frame no tree asked for must not count later.
            entry.wind->SetLastTime(time);
        }
    }
    for (LocalTreeWind* local : m_LocalWinds)
    {
        if (local->usedThisFrame)
        {
            SetTargetFromVector(local->wind, directional + SumWindZones(local->box, kWindZoneSpherical));
            local->wind.Advance(true, time);
            local->usedThisFrame = false;
        }
        else
        {
            local->wind.SetLastTime(time);
        }
    }
    // Set last: the new time makes the directional cache stale and lets each accumulator take the
    // steps just computed.
    m_WindTime = time;
}

LocalTreeWind* TreeWindManager::AcquireLocalWind()
{
    void* block = m_LocalWindPool.Allocate();
    std::memset(block, 0, sizeof(LocalTreeWind));
    return new (block) LocalTreeWind{};
}

TreeWind* TreeWindManager::GetWindForTree(LocalTreeWind*& slot, const AABB& box, TreeWindAsset& asset)
{
    const Vector3f directional = GetDirectionalWind();
    TreeWind* shared = nullptr;
    if (SharedWindEntry* entry = FindSharedWind(asset.m_Wind))
    {
        const TreeWind& wind = *entry->wind;
        // A shared wind at rest with no directional wind is not flagged, and shared stays null.
        // One whose target is already 0 is still flagged until its transition ends, so it dies
        // down instead of stopping dead.
        if (wind.m_TargetStrength != 0.0f || wind.IsChanging() || !(directional == Vector3f::zero))
        {
            entry->needsUpdate = true;
            shared = entry->wind;
        }
    }

    const Vector3f spherical = SumWindZones(box, kWindZoneSpherical);
    if (!slot)
    {
        if (spherical == Vector3f::zero)
            return shared;
        slot = AcquireLocalWind();
        if (shared)
        {
            // Copies the simulation state too, so the tree carries on from the shared motion
            // without a jump.
            slot->wind = *shared;
        }
        else
        {
            // With no active shared wind the local one starts from its initial state; the advance
            // gives it a filled table and the present time before its target is set.
            slot->wind.CopyParams(asset.m_Wind);
            slot->wind.Advance(true, m_WindTime);
        }
        SetTargetFromVector(slot->wind, directional + spherical);
        // Kept sorted by address, as the binary search in ReleaseLocalWind requires.
        const auto position = std::lower_bound(m_LocalWinds.begin(), m_LocalWinds.end(), slot);
        if (position == m_LocalWinds.end() || *position != slot)
            m_LocalWinds.insert(position, slot);
    }
    slot->box = box;

    const TreeWind& local = slot->wind;
    // A local wind is kept until it has settled on the directional wind alone. With directional
    // (2, 0, 0), a target of (2, 0, 1) differs by a squared length of 1 and keeps it; (2, 0, 0)
    // with no transition running releases it, and the tree returns to the shared wind.
    const Vector3f target = local.m_TargetDirection * local.m_TargetStrength;
    if (local.IsChanging() || SqrMagnitude(target - directional) > kSettledDistance * kSettledDistance)
    {
        slot->usedThisFrame = true;
        return &slot->wind;
    }
    ReleaseLocalWind(slot);
    // slot is the caller's own pointer; left set, it would refer to a block the pool may hand out
    // again.
    slot = nullptr;
    return shared;
}

TreeWind* TreeWindManager::UpdateTreeWind(TreeWindAccumulator& accumulator, LocalTreeWind*& slot, const AABB& box,
                                          TreeWindAsset& asset)
{
    TreeWind* wind = GetWindForTree(slot, box, asset);
    if (!wind)
    {
        // A tree that loses its wind starts its animation again from time 0.
        accumulator.Clear();
        return nullptr;
    }
    // Several calls at the same wind time add the steps once; a second addition would run the
    // tree's oscillators too fast.
    if (accumulator.lastTime != m_WindTime)
    {
        accumulator.lastTime = m_WindTime;
        wind->AccumulateOscillation(accumulator.times);
    }
    return wind;
}

void TreeWindManager::ReleaseLocalWind(LocalTreeWind* wind)
{
    if (!wind)
        return;
    const auto position = std::lower_bound(m_LocalWinds.begin(), m_LocalWinds.end(), wind);
    if (position != m_LocalWinds.end() && *position == wind)
        m_LocalWinds.erase(position);
    m_LocalWindPool.Deallocate(wind);
}

void TreeWindManager::Initialize(void*)
{
    // Asked at every start: a name table made again since (an engine started again) numbers
    // the names anew. Before the table exists the requests wait for it.
    for (int32_t i = 0; i < kTreeWindPropertyCount; ++i)
    {
        g_PropertyIds[i].index = -1;
        g_PropertyIds[i].Init(kTreeWindPropertyNames[i]);
    }
    g_Manager = KV_NEW(TreeWindManager, kMemRenderer, kMemRenderer);
    GetPlayerLoopHooks().TreeWindUpdate = &TreeWindManager::UpdateHook;
}

void TreeWindManager::Cleanup(void*)
{
    // Unhooked before the deletion, because UpdateHook uses g_Manager directly.
    GetPlayerLoopHooks().TreeWindUpdate = nullptr;
    KV_DELETE(g_Manager, kMemRenderer);
    g_Manager = nullptr;
}

void TreeWindManager::UpdateHook()
{
    g_Manager->Update(float(GetTimeManager().GetCurTime()));
}

TreeWindManager& GetTreeWindManager()
{
    return *g_Manager;
}

TreeWindManager* GetTreeWindManagerPtr()
{
    return g_Manager;
}

void SetupTreeWindProperties(ShaderPropertySheet& sheet, bool billboard)
{
    // The order of the Set calls fixes where each value lies, and FillTreeWindProperties writes by
    // position: the flag at float 0, the vectors from float 1.
    sheet.Clear(true);
    sheet.ReserveProperties(billboard ? 4 : kTreeWindPropertyCount);
    sheet.SetFloat(g_PropertyIds[kWindEnabledProperty].index, 0.0f);
    const ShaderVector4 zero = {0.0f, 0.0f, 0.0f, 0.0f};
    if (billboard)
    {
        for (const int32_t property : kBillboardVectors)
            sheet.SetVector(g_PropertyIds[property].index, zero);
        return;
    }
    for (int32_t property = kWindVectorProperty; property < kTreeWindPropertyCount; ++property)
        sheet.SetVector(g_PropertyIds[property].index, zero);
}

void FillTreeWindProperties(ShaderPropertySheet& sheet, bool billboard, const TreeWind* wind,
                            const TreeWindAccumulator& accumulator)
{
    const int32_t floatCount = billboard ? kBillboardLayoutFloats : kFullLayoutFloats;
    // A sheet in another layout is set up first rather than written past its values.
    if (sheet.GetValueSize() != size_t(floatCount) * 4)
        SetupTreeWindProperties(sheet, billboard);
    float* v = SheetFloats(sheet);
    if (!wind)
    {
        // A matching hash means the sheet is already empty, so zeroing and hashing it again is
        // saved.
        if (sheet.GetHash() == GetTreeWindManager().GetEmptyLayoutHash(billboard))
            return;
        std::fill_n(v, floatCount, 0.0f);
        sheet.ComputeHash();
        return;
    }
    const float* table = wind->GetShaderValues();
    v[0] = 1.0f;
    if (billboard)
    {
        // Table floats 0 to 7 are the first two vectors and land at 1 to 8, behind the flag; v[5]
        // is therefore table[4], the global oscillator's time.
        std::copy_n(table, 8, v + 1);
        // A billboard sees global oscillator time 0.
        v[5] = 0.0f;
        std::copy_n(table + 24, 4, v + 9);
    }
    else
    {
        std::copy_n(table, kTreeWindShaderValueCount, v + 1);
        // The tree's own accumulated times replace those of the wind. Oscillator 3, for example,
        // has table index 32 and goes to v[33].
        for (int32_t k = 0; k < kTreeWindOscillatorCount; ++k)
            v[kOscillatorTimeIndices[k] + 1] = accumulator.times[k];
    }
    sheet.ComputeHash();
}

void CopyTreeWindPropertiesForBillboard(ShaderPropertySheet& billboardSheet, const ShaderPropertySheet& fullSheet)
{
    SetupTreeWindProperties(billboardSheet, true);
    // A full sheet not set up yet has nothing to copy: the billboard stays without wind.
    if (fullSheet.GetValueSize() != size_t(kFullLayoutFloats) * 4)
        return;
    float* b = SheetFloats(billboardSheet);
    // GetFloat takes a byte offset: value 25 lies at byte 100.
    const auto f = [&fullSheet](int32_t index) { return fullSheet.GetFloat(index * 4); };
    for (int32_t i = 0; i <= 8; ++i)
        b[i] = f(i);
    b[5] = 0.0f;
    // Values 25 to 28 of the full sheet are table floats 24 to 27, the branch adherences, moved
    // down to close the gap in the billboard layout.
    for (int32_t i = 0; i < 4; ++i)
        b[9 + i] = f(25 + i);
}
