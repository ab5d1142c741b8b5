#include "UI/Layout/LayoutParts.h"

#include <cstddef>
#include <memory>
#include <typeinfo>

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
// The reference is good until the next type is worked out.
const TypeRoles& RolesOf(Component& component)
{
    static auto* known = new std::vector<TypeRoles>();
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

// The lists of the searches alive, innermost last; kept for reuse, empty between searches.
struct SearchSlot
{
    sr::StaticRef<ComponentList> components;
    std::vector<LayoutPart> parts;
};
std::vector<std::unique_ptr<SearchSlot>>& Slots()
{
    static auto* slots = new std::vector<std::unique_ptr<SearchSlot>>();
    return *slots;
}
size_t s_SearchesAlive = 0;

// The engine narrows the search where one interface names the roles, so the other components
// get no script object and no look-up.
sr::Type* SearchedType(uint32_t roles)
{
    switch (roles)
    {
    case kLayoutElementRole: return sr::TypeOf<ILayoutElement>();
    case kLayoutControllerRole: return sr::TypeOf<ILayoutController>();
    case kLayoutSelfControllerRole: return sr::TypeOf<ILayoutSelfController>();
    case kLayoutGroupRole: return sr::TypeOf<ILayoutGroup>();
    case kLayoutIgnorerRole: return sr::TypeOf<ILayoutIgnorer>();
    default: return sr::TypeOf<Component>();
    }
}

bool IsDisabledBehaviour(Component& component, const TypeRoles& type)
{
    return type.behaviour && !FaceAt<Behaviour>(component, type.behaviourAt)->get_isActiveAndEnabled();
}
} // namespace

LayoutPartSearch::LayoutPartSearch(Component& owner, uint32_t roles)
{
    std::vector<std::unique_ptr<SearchSlot>>& slots = Slots();
    if (s_SearchesAlive == slots.size())
    {
        slots.push_back(std::make_unique<SearchSlot>());
        slots.back()->components = sr::New<ComponentList>();
    }
    SearchSlot& slot = *slots[s_SearchesAlive++];
    m_Components = slot.components.Get();
    m_Parts = &slot.parts;
    owner.GetComponents(SearchedType(roles), m_Components);
    // One pass: each component's type is looked up once, and the list is only read.
    for (int32_t i = 0; i < m_Components->Count(); ++i)
    {
        Component& component = *(*m_Components)[i].Get();
        const TypeRoles& type = RolesOf(component);
        if (!(type.roles & roles) || IsDisabledBehaviour(component, type))
            continue;
        LayoutPart& part = m_Parts->emplace_back();
        part.component = &component;
        part.roles = type.roles;
        if (type.roles & kLayoutElementRole)
            part.element = FaceAt<ILayoutElement>(component, type.element);
        if (type.roles & kLayoutControllerRole)
            part.controller = FaceAt<ILayoutController>(component, type.controller);
        if (type.roles & kLayoutIgnorerRole)
            part.ignorer = FaceAt<ILayoutIgnorer>(component, type.ignorer);
    }
}

LayoutPartSearch::~LayoutPartSearch()
{
    m_Components->Clear();
    m_Parts->clear();
    --s_SearchesAlive;
}

bool LayoutPartSearch::Any(RectTransform* rect, uint32_t roles)
{
    return Object::IsTruthy(rect) && LayoutPartSearch(*rect, roles).Count() > 0;
}

} // namespace KolviEngine::UI
