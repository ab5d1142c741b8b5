#pragma once
// Inside the layer only: the world with its contact adapters (the library's listener and filter
// calls turned into the module's events) and the sensor pass that gives sensors on kinematic
// bodies their contacts with static and kinematic fixtures, which the library's body check never
// lets through. Main thread.
#include <set>
#include <utility>

#include <box2d/box2d.h>

#include "Runtime/Physics2D/Box2D/Box2DContacts.h"

namespace Box2DLayer
{
// A pair of the sensor pass, without a library contact.
ContactPair PairOf(const b2Fixture& a, const b2Fixture& b, bool enabled);
ContactPair PairOf(b2Contact& contact);
FilterPair FilterPairOf(const b2Fixture& a, const b2Fixture& b);

class ListenerAdapter final : public b2ContactListener
{
public:
    explicit ListenerAdapter(ContactEvents* events) : m_Events(events) {}
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;

private:
    ContactEvents* m_Events;
};

class FilterAdapter final : public b2ContactFilter
{
public:
    explicit FilterAdapter(ContactFilter* filter) : m_Filter(filter) {}
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;

private:
    ContactFilter* m_Filter;
};

class SensorPass
{
public:
    SensorPass(ContactEvents* events, ContactFilter* filter) : m_Events(events), m_Filter(filter) {}
    // The touching pairs found now begin, those no longer found end; a sleeping kinematic body
    // keeps its pairs.
    void Run(b2World& world);
    // The fixture's pairs end, as the library ends a fixture's contacts when it goes.
    void Forget(const b2Fixture& fixture);
    size_t GetPairCount() const { return m_Pairs.size(); }

private:
    using FixturePair = std::pair<const b2Fixture*, const b2Fixture*>;
    bool Touching(const b2Fixture& a, const b2Fixture& b) const;

    ContactEvents* m_Events;
    ContactFilter* m_Filter;
    std::set<FixturePair> m_Pairs;
};

class LayerWorld final : public b2World
{
public:
    LayerWorld(const b2Vec2& gravity, ContactEvents* events, ContactFilter* filter)
        : b2World(gravity), listener(events), filter(filter), sensorPass(events, filter)
    {
        SetContactListener(&listener);
        SetContactFilter(&this->filter);
    }

    ListenerAdapter listener;
    FilterAdapter filter;
    SensorPass sensorPass;
};
} // namespace Box2DLayer
