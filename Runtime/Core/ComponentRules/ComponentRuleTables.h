#pragma once
// Which components a component needs on its game object, which it may not share one with, and
// of which classes a game object may carry several. A rule given for a class holds for every
// registered class derived from it (abstract ones included), so the tables are built from the
// class registry once it is complete, on first use.
#include <cstdint>
#include <map>
#include <set>

class ClassRegistry;

class ComponentRuleTables
{
public:
    using ClassSet = std::set<int32_t>;

    // Enters the engine's rules for the classes the registry knows.
    void Build(const ClassRegistry& registry);
    bool IsBuilt() const { return m_Built; }

    // Empty sets for classes without rules.
    const ClassSet& GetRequired(int32_t classID) const;
    const ClassSet& GetConflicts(int32_t classID) const;
    // Exact class identifiers only.
    bool AllowsMultiple(int32_t classID) const { return m_AllowMultiple.count(classID) != 0; }

private:
    void Enter(const ClassRegistry& registry, std::map<int32_t, ClassSet>& table, int32_t classID, int32_t other);

    std::map<int32_t, ClassSet> m_Required;
    std::map<int32_t, ClassSet> m_Conflicts;
    ClassSet m_AllowMultiple;
    bool m_Built = false;
};

// The process-wide tables, built from the process-wide registry on first use. Made empty by the
// start-up list and freed at shutdown; ResetComponentRuleTables drops them so that a new class
// system builds its own (tests that start the object model more than once).
const ComponentRuleTables& GetComponentRuleTables();
void ResetComponentRuleTables();
