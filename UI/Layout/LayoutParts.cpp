#include "UI/Layout/LayoutParts.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <typeinfo>
#include <utility>

namespace KolviEngine::UI {

namespace {
using ComponentList = LayoutRebuilder::ComponentList;

// Where a type's layout interfaces sit in it: the byte offsets of the subobjects from the
// component, fixed for a most-derived type.
struct TypeRoles
{
    const std::type_info* type;
    uint32_t roles = 0;
    std::ptrdiff_t element = 0, controller = 0, ignorer = 0;
    // Where its Behaviour sits, when it is one: only behaviours can be disabled.
    bool behaviour = false;
    std::ptrdiff_t behaviourAt = 0;
};

std::ptrdiff_t OffsetIn(Component& component, const void* face)
{
    return static_cast<const char*>(face) - reinterpret_cast<const char*>(&component);
}

TypeRoles WorkOutRoles(Component& component)
{
    TypeRoles roles{&typeid(component)};
    if (auto* behaviour = sr::As<Behaviour>(&component))
    {
        roles.behaviour = true;
        roles.behaviourAt = OffsetIn(component, behaviour);
    }
    if (auto* element = dynamic_cast<ILayoutElement*>(&component))
    {
        roles.roles |= kLayoutElementRole;
        roles.element = OffsetIn(component, element);
    }
    if (auto* controller = dynamic_cast<ILayoutController*>(&component))
    {
        roles.roles |= kLayoutControllerRole;
        roles.controller = OffsetIn(component, controller);
    }
    if (dynamic_cast<ILayoutSelfController*>(&component))
        roles.roles |= kLayoutSelfControllerRole;
    if (dynamic_cast<ILayoutGroup*>(&component))
        roles.roles |= kLayoutGroupRole;
    if (auto* ignorer = dynamic_cast<ILayoutIgnorer*>(&component))
    {
        roles.roles |= kLayoutIgnorerRole;
        roles.ignorer = OffsetIn(component, ignorer);
    }
    return roles;
}

// The roles of the component's type; a handful of types meet the layout, so a short list does.
// The references stay good: the list only grows at its end.
const TypeRoles& RolesOf(Component& component)
{
    static auto* known = new std::deque<TypeRoles>();
    const std::type_info* type = &typeid(component);
    for (const TypeRoles& roles : *known)
        if (roles.type == type)
            return roles;
    known->push_back(WorkOutRoles(component));
    return known->back();
}

template <class I>
I* FaceAt(Component& component, std::ptrdiff_t offset)
{
    return reinterpret_cast<I*>(reinterpret_cast<char*>(&component) + offset);
}

// One component with a layout role, as a search hands it out, and whether it is live (not a
// disabled behaviour) as of the entry's hierarchy state version; `behaviour` is where its
// Behaviour sits (null for any other component: only behaviours can be disabled).
struct KnownPart
{
    LayoutPart part;
    Behaviour* behaviour;
    bool live;
};

// The components with a layout role of one object, every role and disabled behaviours too, as
// its component list stood at `version`. Only behaviours have roles, and a behaviour leaves the
// list (a new version) before it is gone, so the pointers are good while the version holds. The
// first few parts sit in the entry itself: a search then reads one entry, in a table that fits
// the caches, and an object without the roles asked is told from `roles` alone.
struct KnownParts
{
    static constexpr uint32_t kInlineParts = 2;

    const Component* key = nullptr; // null: a free slot
    int64_t version = 0;
    // The engine's hierarchy state version the live flags were read at; 0: read them again.
    int64_t stateVersion = 0;
    uint64_t usedInSweep = 0;
    uint32_t roles = 0; // every part's roles together
    uint32_t count = 0;
    KnownPart inlineParts[kInlineParts];
    std::vector<KnownPart> moreParts;
    // The children of a rectangle as of `childrenVersion` (a hierarchy state version; 0: not
    // listed); null for none. Shared with the walks over them, so a walk keeps its list.
    int64_t childrenVersion = 0;
    std::shared_ptr<KeptChildren> children;

    const KnownPart& operator[](uint32_t i) const { return i < kInlineParts ? inlineParts[i] : moreParts[i - kInlineParts]; }
    KnownPart& operator[](uint32_t i) { return i < kInlineParts ? inlineParts[i] : moreParts[i - kInlineParts]; }
    // No parts, none kept for any version.
    void Forget()
    {
        version = 0;
        count = 0;
        roles = 0;
        moreParts.clear();
    }
    void Add(const KnownPart& part)
    {
        if (count < kInlineParts)
            inlineParts[count] = part;
        else
            moreParts.push_back(part);
        ++count;
        roles |= part.part.roles;
    }
};

// The known parts by the rectangle asked about, open-addressed (linear probing, at most half
// full). A key whose object is gone is never matched again (versions are never handed out twice,
// so a later object at its address does not match it); such entries are swept when the table
// would pass half full: the entries not asked about since the last sweep are dropped, and the
// table grows only when what stays still needs it. While the engine's hierarchy state version
// reads what an entry holds nothing the entry depends on changed (the count moves with every
// change of a component list, an enabled state, an active state, and before any object is
// destroyed; a twin lives as long as its engine object), so the entry is the answer without a
// single engine call. Otherwise the object's component set version tells whether the parts must
// be searched again, and the live flags are read again.
class KnownPartsCache
{
public:
    // Inlined into the search: a hit is one probe and one compare.
    const KnownParts& Of(Component& owner, int64_t stateVersion)
    {
        KnownParts* known = Find(&owner);
        if (known->key == &owner && known->stateVersion == stateVersion) [[likely]]
        {
            known->usedInSweep = m_Sweeps;
            return *known;
        }
        return Update(owner, stateVersion, known);
    }

    // The rectangle's children as of the state version, listed again only when it moved since they
    // were; null for none. A list still held by a walk is left to it.
    std::shared_ptr<const KeptChildren> ChildrenOf(RectTransform& rect, int64_t stateVersion)
    {
        KnownParts* known = &Entry(rect);
        if (known->childrenVersion == stateVersion) [[likely]]
            return known->children;
        std::shared_ptr<KeptChildren> kept = std::move(known->children);
        if (kept.use_count() > 1)
            kept.reset();
        const int32_t count = rect.get_childCount();
        if (count > 0)
        {
            if (!kept)
                kept = std::make_shared<KeptChildren>();
            kept->clear();
            for (int32_t i = 0; i < count; ++i)
            {
                const sr::Ref<Transform> child = rect.GetChild(i);
                const bool live = Object::IsTruthy(child.Get());
                RectTransform* childRect = live ? AsRectTransform(child.Get()) : nullptr;
                // A child that is not live is kept as null: nothing holds it, so its pointer could
                // outlive it.
                kept->push_back({live ? child.Get() : nullptr, live && child->IsGameObjectActiveInHierarchy(),
                                 childRect ? LiveRoles(*childRect, stateVersion) : 0u});
            }
        }
        else
            kept.reset();
        // Found again: the engine made the twins it was asked for meanwhile.
        known = &Entry(rect);
        known->children = std::move(kept);
        known->childrenVersion = stateVersion;
        return known->children;
    }

private:
    static constexpr size_t kFirstSlots = 1024;

    // The entry made or brought up to the state version: the engine asked again.
    [[gnu::noinline]] const KnownParts& Update(Component& owner, int64_t stateVersion, KnownParts* known)
    {
        if (known->key != &owner)
            known = &Entry(owner);
        known->usedInSweep = m_Sweeps;
        const int64_t version = owner.GetComponentSetVersion();
        if (version == 0)
            known->Forget();
        else if (known->version != version)
            Refresh(owner, version, *known);
        for (uint32_t i = 0; i < known->count; ++i)
        {
            KnownPart& part = (*known)[i];
            part.live = !part.behaviour || part.behaviour->get_isActiveAndEnabled();
        }
        known->stateVersion = known->version ? stateVersion : 0;
        return *known;
    }

    // The roles of the object's enabled parts at the state version; every role when its parts are
    // not known for the version.
    uint32_t LiveRoles(Component& owner, int64_t stateVersion)
    {
        const KnownParts& known = Of(owner, stateVersion);
        if (!known.stateVersion)
            return ~0u;
        uint32_t roles = 0;
        for (uint32_t i = 0; i < known.count; ++i)
            if (known[i].live)
                roles |= known[i].part.roles;
        return roles;
    }

    // The owner's entry, made (with nothing known) when it has none.
    KnownParts& Entry(Component& owner)
    {
        KnownParts* known = Find(&owner);
        if (known->key != &owner)
        {
            if (2 * (m_Used + 1) > m_Slots.size())
            {
                Sweep();
                known = Find(&owner);
            }
            known->key = &owner;
            ++m_Used;
        }
        known->usedInSweep = m_Sweeps;
        return *known;
    }

    // The key's slot, or the free slot where it would go.
    KnownParts* Find(const Component* key)
    {
        size_t i = (reinterpret_cast<uintptr_t>(key) * 0x9E3779B97F4A7C15ull) >> m_Shift;
        while (m_Slots[i].key && m_Slots[i].key != key)
            i = (i + 1) & m_Mask;
        return &m_Slots[i];
    }

    void Sweep()
    {
        std::vector<KnownParts> old = std::move(m_Slots);
        size_t kept = 0;
        for (const KnownParts& entry : old)
            kept += entry.key && entry.usedInSweep == m_Sweeps;
        // More than four slots a kept entry: at exactly four the next sweep comes after as many
        // new entries as were kept, so a working set that did not fit keeps the same count, and
        // the table swept every few hundred searches without ever growing to hold it.
        size_t slots = kFirstSlots;
        while (slots <= 4 * kept)
            slots *= 2;
        Resize(slots);
        for (KnownParts& entry : old)
            if (entry.key && entry.usedInSweep == m_Sweeps)
                *Find(entry.key) = std::move(entry);
        m_Used = kept;
        ++m_Sweeps;
    }

    void Resize(size_t slots)
    {
        m_Slots.clear();
        m_Slots.resize(slots);
        m_Shift = 64 - std::countr_zero(slots);
        m_Mask = slots - 1;
    }

    void Refresh(Component& owner, int64_t version, KnownParts& known)
    {
        if (!m_Components)
            m_Components = sr::New<ComponentList>();
        owner.GetComponents(sr::TypeOf<Component>(), m_Components.Get());
        known.Forget();
        // A behaviour still waiting for its script object (a scene being woken) is listed as
        // null: what it will be is not known yet, so the list is not kept for the version.
        bool whole = true;
        for (int32_t i = 0; i < m_Components->Count(); ++i)
        {
            Component* component = (*m_Components)[i].Get();
            if (!component)
            {
                whole = false;
                continue;
            }
            const TypeRoles& type = RolesOf(*component);
            if (type.roles)
                known.Add({{component, type.roles,
                            type.roles & kLayoutElementRole ? FaceAt<ILayoutElement>(*component, type.element) : nullptr,
                            type.roles & kLayoutControllerRole ? FaceAt<ILayoutController>(*component, type.controller)
                                                               : nullptr,
                            type.roles & kLayoutIgnorerRole ? FaceAt<ILayoutIgnorer>(*component, type.ignorer) : nullptr},
                           type.behaviour ? FaceAt<Behaviour>(*component, type.behaviourAt) : nullptr,
                           false});
        }
        m_Components->Clear();
        known.version = whole ? version : 0;
    }

    std::vector<KnownParts> m_Slots = std::vector<KnownParts>(kFirstSlots);
    int m_Shift = 64 - std::countr_zero(kFirstSlots);
    size_t m_Mask = kFirstSlots - 1;
    size_t m_Used = 0;
    sr::StaticRef<ComponentList> m_Components;
    uint64_t m_Sweeps = 1;
};

KnownPartsCache* s_Cache = nullptr;

[[gnu::noinline]] KnownPartsCache& MakeCache()
{
    s_Cache = new KnownPartsCache();
    return *s_Cache;
}

// Made on first use (never at static initialisation) and inlined into every search.
inline KnownPartsCache& Cache()
{
    return s_Cache ? *s_Cache : MakeCache();
}

// The overflow lists of finished searches, for the next ones.
std::vector<std::vector<LayoutPart>*>& SpareLists()
{
    static auto* spare = new std::vector<std::vector<LayoutPart>*>();
    return *spare;
}

} // namespace

LayoutPartSearch::LayoutPartSearch(Component& owner, uint32_t roles, int64_t stateVersion)
    : m_StateVersion(stateVersion ? stateVersion : GameObject::GetHierarchyStateVersion())
{
    // The engine is asked only when something that can change the answer changed since the last search.
    const KnownParts& known = Cache().Of(owner, m_StateVersion);
    m_Childless = known.childrenVersion == m_StateVersion && !known.children;
    if (!(known.roles & roles))
        return;
    // The entry's inline parts fit the search's own.
    static_assert(KnownParts::kInlineParts <= kInlineParts);
    int32_t count = 0;
    const uint32_t inlineCount = std::min(known.count, KnownParts::kInlineParts);
    for (uint32_t i = 0; i < inlineCount; ++i)
    {
        const KnownPart& kept = known.inlineParts[i];
        if ((kept.part.roles & roles) && kept.live)
            m_Inline[count++] = kept.part;
    }
    m_Count = count;
    for (uint32_t i = KnownParts::kInlineParts; i < known.count; ++i)
    {
        const KnownPart& kept = known[i];
        if (!(kept.part.roles & roles) || !kept.live)
            continue;
        if (m_Count < kInlineParts)
            m_Inline[m_Count] = kept.part;
        else
            AddMore(kept.part);
        ++m_Count;
    }
}

void LayoutPartSearch::AddMore(const LayoutPart& part)
{
    if (!m_More)
    {
        std::vector<std::vector<LayoutPart>*>& spare = SpareLists();
        m_More = spare.empty() ? new std::vector<LayoutPart>() : spare.back();
        if (!spare.empty())
            spare.pop_back();
    }
    m_More->push_back(part);
}

void LayoutPartSearch::ReleaseMore()
{
    m_More->clear();
    SpareLists().push_back(m_More);
}

LayoutChildren::LayoutChildren(RectTransform& rect, int64_t stateVersion)
    : m_Rect(rect), m_Version(stateVersion ? stateVersion : GameObject::GetHierarchyStateVersion())
{
    List();
}

void LayoutChildren::List()
{
    m_Kept = Cache().ChildrenOf(m_Rect, m_Version);
    m_Count = m_Kept ? static_cast<int32_t>(m_Kept->size()) : 0;
}

Transform* LayoutChildren::TakeFromEngine(int32_t i)
{
    m_Held = m_Rect.GetChild(i);
    return m_Held.Get();
}

void LayoutChildren::Visited(bool ranLayoutCode)
{
    if (ranLayoutCode && m_FromKept)
        m_FromKept = GameObject::GetHierarchyStateVersion() == m_Version;
}

int64_t LayoutChildren::StateVersion() const
{
    return m_FromKept ? m_Version : 0;
}

bool LayoutPartSearch::Any(RectTransform* rect, uint32_t roles)
{
    return Object::IsTruthy(rect) && LayoutPartSearch(*rect, roles).Count() > 0;
}

} // namespace KolviEngine::UI
