#pragma once
// The hit shapes of a table's fish as the bullets of one frame test them: every bullet is tested
// against every fish each frame, so a fish's world centre, turn and half sizes are read once a
// frame, not once a bullet. What keeps an entry current: it is read again
// - on a new frame (the sprite and the markers found are looked at again then),
// - when the list holds another fish at its place (a fish added or removed since),
// - when one of the transforms it was read from has changed: the engine's changed flag, which
//   every move, turn or rescale of the transform or of an ancestor sets, asked for every kept
//   shape at once before each walk (or destroyed). This cache is the one reader of its fish's
//   flags: it clears them when it reads a shape.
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
    KolviEngine::Vector3 centre{};
    float radius = 0;
    float halfWidth = 0;
    float halfHeight = 0;
    std::array<KolviEngine::Vector2, 2> points{};
    size_t pointCount = 0;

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
        for (size_t i = 0; i < pointCount; ++i)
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
    // within a frame, the flags of every kept shape's transforms are asked for in one engine call.
    void BeginWalk(size_t fishCount)
    {
        const int32_t frame = KolviEngine::Time::get_frameCount();
        if (m_Entries.size() < fishCount)
            Grow(fishCount);
        m_ChangedCount = 0;
        if (frame != m_Frame)
        {
            m_Frame = frame;
            for (Entry& entry : m_Entries)
                entry.fish = nullptr;
            return;
        }
        m_ChangedCount = KolviEngine::TransformsHaveChanged(m_Sources.Get(), int32_t(fishCount * kSlots), m_Changed.Get());
    }

    // The shape of `fish`, the list's live fish at `index` of the walk; `read(fish, sources)` reads
    // it and names the transforms it read.
    template<class Fish, class Read>
    const FishHitShape& At(size_t index, Fish& fish, Read&& read)
    {
        Entry& entry = m_Entries[index];
        if (entry.fish.Get() != &fish || (m_ChangedCount > 0 && SourcesChanged(index)))
        {
            HitShapeSources sources;
            entry.shape = read(fish, sources);
            entry.fish = sr::Ref<sr::Object>(&fish);
            for (size_t i = 0; i < kSlots; ++i)
            {
                KolviEngine::Transform* source = i < sources.Count() ? sources.At(i) : nullptr;
                (*m_Sources)[index * kSlots + i] = sr::Ref<KolviEngine::Transform>(source);
                if (source)
                    KolviEngine::SetTransformHasChanged(source, false);
            }
        }
        return entry.shape;
    }

    // Lets go of every fish and transform held; the next walk reads every shape. The managers call
    // it when they clear their list, so a closed table's fish are not kept.
    void Forget()
    {
        m_Entries.clear();
        m_Sources = nullptr;
        m_Changed = nullptr;
        m_Frame = -1;
    }

private:
    static constexpr size_t kSlots = HitShapeSources::kMost;
    struct Entry
    {
        // Held, so that no other fish takes its address within the frame.
        sr::Ref<sr::Object> fish;
        FishHitShape shape{};
    };

    // Entry i's transforms are held in slots i * kSlots on (null where it has fewer), so the
    // engine answers all their flags in one call.
    void Grow(size_t fishCount)
    {
        m_Entries.resize(fishCount);
        auto sources = sr::Array<sr::Ref<KolviEngine::Transform>>::New(fishCount * kSlots);
        if (m_Sources)
            for (size_t i = 0; i < m_Sources->Length(); ++i)
                (*sources)[i] = (*m_Sources)[i];
        m_Sources = std::move(sources);
        m_Changed = sr::Array<bool>::New(fishCount * kSlots);
    }

    bool SourcesChanged(size_t index) const
    {
        static_assert(kSlots == 3, "one test per slot");
        const bool* flags = m_Changed->begin() + index * kSlots;
        return flags[0] || flags[1] || flags[2];
    }

    sr::Vector<Entry> m_Entries;
    sr::Ref<sr::Array<sr::Ref<KolviEngine::Transform>>> m_Sources;
    sr::Ref<sr::Array<bool>> m_Changed;
    // How many of the walk's flags are set; none means every kept shape holds.
    int32_t m_ChangedCount = 0;
    int32_t m_Frame = -1;
};
} // namespace Fishing
