#pragma once
// The hit shapes of a table's fish as the bullets of one frame test them: every bullet is tested
// against every fish each frame, so a fish's world centre, turn and half sizes are read once a
// frame, not once a bullet. What keeps an entry current: it is read again
// - on a new frame (the sprite and the markers found are looked at again then),
// - when the list holds another fish at its place (a fish added or removed since),
// - when one of the transforms it was read from has changed: the engine's changed flag, which
//   every move, turn or rescale of the transform or of an ancestor sets, asked for every kept
//   shape at once before a walk (or destroyed). This cache is the one reader of its fish's
//   flags: it clears them when it reads a shape, which makes the engine watch them, so a walk
//   asks for no flag while the engine's watched-change count holds still.
// So a fish moved or removed between two tests of one frame is tested where it is; a sprite swapped
// within a frame counts from the next one. Both fishing tables' managers keep one. Main thread only.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "Host/ScriptRuntime/Core/RefContainers.h"
#include "ScriptAPI/Core/Services.h"
#include "ScriptAPI/Core/TransformChangeFlag.h"
#include "ScriptAPI/ScriptTypes.h"

namespace Fishing
{
// Where a fish is hit, in world units: within a radius of its centre, or in a box about its centre
// or about either of up to two more hit points, its edge included (a table whose box edge does
// not hit keeps the largest half size below it). Each table's manager reads it from the fish.
struct FishHitShape
{
    enum class Form : uint8_t
    {
        None,
        Round,
        Box,
    };
    Form form = Form::None;
    uint8_t pointCount = 0;
    KolviEngine::Vector3 centre{};
    float radius = 0;
    float halfWidth = 0;
    float halfHeight = 0;
    std::array<KolviEngine::Vector2, 2> points{};

    void AddPoint(const KolviEngine::Vector3& at)
    {
        if (pointCount < points.size())
            points[pointCount++] = {at.x, at.y};
    }
    // Inline: the bullet walks test it for every fish.
    bool Contains(const KolviEngine::Vector3& point) const
    {
        switch (form)
        {
        case Form::None: return false;
        case Form::Round: return (centre - point).get_magnitude() < radius;
        case Form::Box: break;
        }
        const auto inBox = [&](float x, float y) { return std::abs(x - point.x) <= halfWidth && std::abs(y - point.y) <= halfHeight; };
        if (inBox(centre.x, centre.y))
            return true;
        for (uint8_t i = 0; i < pointCount; ++i)
            if (inBox(points[i].x, points[i].y))
                return true;
        return false;
    }
};

// The transforms a shape was read from (its centre and up to two more hit points).
class HitShapeSources
{
public:
    static constexpr size_t kMost = 3;
    void Add(KolviEngine::Transform* transform)
    {
        if (transform && m_Count < kMost)
            m_Transforms[m_Count++] = transform;
    }
    size_t Count() const { return m_Count; }
    KolviEngine::Transform* At(size_t i) const { return m_Transforms[i]; }

private:
    std::array<KolviEngine::Transform*, kMost> m_Transforms{};
    size_t m_Count = 0;
};

class FrameHitShapes
{
public:
    // Before a bullet's walk over `fishCount` fish: a new frame leaves every entry to be read again;
    // within a frame, the flags of every kept shape's transforms are asked for in one engine call,
    // unless no watched transform changed since the last answer and that answer found none set.
    void BeginWalk(size_t fishCount)
    {
        const int32_t frame = KolviEngine::Time::get_frameCount();
        if (m_Entries.size() < fishCount)
        {
            m_Entries.resize(fishCount);
            m_EntrySources.resize(fishCount);
        }
        const int64_t watchedChanges = KolviEngine::WatchedTransformChangeCount();
        if (frame != m_Frame)
        {
            m_Frame = frame;
            for (Entry& entry : m_Entries)
                entry.fish = nullptr;
            m_SlotsStale = true;
            m_ChangedCount = 0;
            m_WatchedChanges = watchedChanges;
            return;
        }
        // Set flags the last answer found stay set until their shapes are read, so ask again.
        if (watchedChanges == m_WatchedChanges && m_ChangedCount == 0)
            return;
        m_WatchedChanges = watchedChanges;
        if (m_SlotsStale)
            LayOutSlots();
        m_ChangedCount = m_SlotCount > 0 ? KolviEngine::TransformsHaveChanged(m_Slots.Get(), m_SlotCount, m_Changed.Get()) : 0;
    }

    // The shape of `fish`, the list's live fish at `index` of the walk; `read(fish, sources)` reads
    // it and names the transforms it read.
    template<class Fish, class Read>
    const FishHitShape& At(size_t index, Fish& fish, Read&& read)
    {
        Entry& entry = m_Entries[index];
        if (entry.fish.Get() != &fish || (m_ChangedCount > 0 && SourcesChanged(entry)))
        {
            HitShapeSources sources;
            entry.shape = read(fish, sources);
            entry.fish = sr::Ref<sr::Object>(&fish);
            entry.sourceCount = uint8_t(sources.Count());
            for (size_t i = 0; i < kMost; ++i)
            {
                KolviEngine::Transform* source = i < sources.Count() ? sources.At(i) : nullptr;
                m_EntrySources[index][i] = sr::Ref<KolviEngine::Transform>(source);
                if (source)
                    KolviEngine::SetTransformHasChanged(source, false);
            }
            m_SlotsStale = true;
        }
        return entry.shape;
    }

    // Lets go of every fish and transform held; the next walk reads every shape. The managers call
    // it when they clear their list, so a closed table's fish are not kept.
    void Forget()
    {
        m_Entries.clear();
        m_EntrySources.clear();
        m_Slots = nullptr;
        m_Changed = nullptr;
        m_SlotCount = 0;
        m_Frame = -1;
    }

private:
    static constexpr size_t kMost = HitShapeSources::kMost;
    // One cache line an entry: the walks read every entry for every bullet.
    struct alignas(64) Entry
    {
        // Held, so that no other fish takes its address within the frame.
        sr::Ref<sr::Object> fish;
        FishHitShape shape{};
        // Where its transforms' flags are in the slots the engine answers, as last laid out.
        uint32_t firstSlot = 0;
        uint8_t sourceCount = 0;
    };
    static_assert(sizeof(Entry) == 64);

    // The kept shapes' transforms one after another, so the engine call walks no empty slot. Laid
    // out again before a walk when a shape was read since.
    void LayOutSlots()
    {
        size_t count = 0;
        for (const Entry& entry : m_Entries)
            count += entry.fish ? entry.sourceCount : 0;
        if (!m_Slots || m_Slots->Length() < count)
        {
            m_Slots = sr::Array<sr::Ref<KolviEngine::Transform>>::New(count);
            m_Changed = sr::Array<bool>::New(count);
        }
        size_t next = 0;
        for (size_t i = 0; i < m_Entries.size(); ++i)
        {
            Entry& entry = m_Entries[i];
            if (!entry.fish)
                continue;
            entry.firstSlot = uint32_t(next);
            for (size_t k = 0; k < entry.sourceCount; ++k)
                (*m_Slots)[next++] = m_EntrySources[i][k];
        }
        for (size_t rest = next; rest < m_Slots->Length(); ++rest)
            (*m_Slots)[rest] = nullptr;
        m_SlotCount = int32_t(next);
        m_SlotsStale = false;
    }

    bool SourcesChanged(const Entry& entry) const
    {
        const bool* flags = m_Changed->begin() + entry.firstSlot;
        for (uint8_t i = 0; i < entry.sourceCount; ++i)
            if (flags[i])
                return true;
        return false;
    }

    sr::Vector<Entry> m_Entries;
    // Each entry's transforms, held while its shape is kept.
    sr::Vector<std::array<sr::Ref<KolviEngine::Transform>, kMost>> m_EntrySources;
    sr::Ref<sr::Array<sr::Ref<KolviEngine::Transform>>> m_Slots;
    sr::Ref<sr::Array<bool>> m_Changed;
    int32_t m_SlotCount = 0;
    bool m_SlotsStale = true;
    // How many of the walk's flags are set; none means every kept shape holds.
    int32_t m_ChangedCount = 0;
    // The engine's watched-change count when the flags were last asked for (or the frame began).
    int64_t m_WatchedChanges = 0;
    int32_t m_Frame = -1;
};
} // namespace Fishing
