#pragma once
// A surface's friction and bounciness. The physics object numbers its materials from 0 and holds
// at most 65535 at once; a contact combines the two materials' values by the larger of their
// combine modes.
#include <cstdint>

namespace physicskit
{
class Physics;

enum CombineMode : int32_t
{
    kCombineAverage = 0,
    kCombineMin = 1,
    kCombineMultiply = 2,
    kCombineMax = 3,
};

class Material
{
public:
    // Friction is finite and zero or more, restitution finite in [0, 1], a mode 0-3: anything else is
    // refused (an invalid-parameter report; the value stays).
    void setStaticFriction(float value);
    void setDynamicFriction(float value);
    void setRestitution(float value);
    void setFrictionCombineMode(CombineMode mode);
    void setRestitutionCombineMode(CombineMode mode);
    float getStaticFriction() const { return m_StaticFriction; }
    float getDynamicFriction() const { return m_DynamicFriction; }
    float getRestitution() const { return m_Restitution; }
    CombineMode getFrictionCombineMode() const { return m_FrictionCombine; }
    CombineMode getRestitutionCombineMode() const { return m_RestitutionCombine; }
    uint16_t getIndex() const { return m_Index; }
    // Shapes made with it keep it until they go.
    void release();

    Material(Physics& physics, uint16_t index, float staticFriction, float dynamicFriction, float restitution)
        : m_Physics(physics), m_Index(index), m_StaticFriction(staticFriction), m_DynamicFriction(dynamicFriction),
          m_Restitution(restitution)
    {
    }

    // A released material lives on while shapes use it.
    void addShapeReference() { ++m_ShapeReferences; }
    void dropShapeReference();
    bool isReleased() const { return m_Released; }

private:
    bool accepts(bool valid, const char* what);

    Physics& m_Physics;
    uint16_t m_Index;
    float m_StaticFriction;
    float m_DynamicFriction;
    float m_Restitution;
    CombineMode m_FrictionCombine = kCombineAverage;
    CombineMode m_RestitutionCombine = kCombineAverage;
    int32_t m_ShapeReferences = 0;
    bool m_Released = false;
};

// The combined value of two materials' values under the larger of their modes.
float CombineMaterialValues(float a, CombineMode modeA, float b, CombineMode modeB);
} // namespace physicskit
