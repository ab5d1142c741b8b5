/*
 * Changes a material's values under a check, settles when it may be destroyed, and combines two
 * materials' values for a contact. A setter that passes its check stores the value and raises the
 * physics object's material revision; a refused one does neither. Destruction needs both a release
 * and a shape count of zero, in either order, so release and dropShapeReference each test for the
 * other half.
 */
#include "Host/PhysicsKit/Material.h"

#include <algorithm>
#include <cmath>

#include "Host/PhysicsKit/KitReport.h"
#include "Host/PhysicsKit/Physics.h"

namespace physicskit
{
bool Material::accepts(bool valid, const char* what)
{
    if (!valid)
        KIT_REPORT(kErrorInvalidParameter, what);
    return valid;
}

void Material::setStaticFriction(float value)
{
    if (accepts(std::isfinite(value) && value >= 0.0f, "Material::setStaticFriction: invalid friction."))
    {
        m_StaticFriction = value;
        m_Physics.materialChanged();
    }
}

void Material::setDynamicFriction(float value)
{
    if (accepts(std::isfinite(value) && value >= 0.0f, "Material::setDynamicFriction: invalid friction."))
    {
        m_DynamicFriction = value;
        m_Physics.materialChanged();
    }
}

void Material::setRestitution(float value)
{
    if (accepts(std::isfinite(value) && value >= 0.0f && value <= 1.0f, "Material::setRestitution: invalid restitution."))
    {
        m_Restitution = value;
        m_Physics.materialChanged();
    }
}

void Material::setFrictionCombineMode(CombineMode mode)
{
    if (accepts(mode >= kCombineAverage && mode <= kCombineMax, "Material::setFrictionCombineMode: invalid mode."))
    {
        m_FrictionCombine = mode;
        m_Physics.materialChanged();
    }
}

void Material::setRestitutionCombineMode(CombineMode mode)
{
    if (accepts(mode >= kCombineAverage && mode <= kCombineMax, "Material::setRestitutionCombineMode: invalid mode."))
    {
        m_RestitutionCombine = mode;
        m_Physics.materialChanged();
    }
}

void Material::release()
{
    // With two shapes left the material is only marked here, and the second dropShapeReference
    // destroys it. After destroyMaterial this object is gone, so nothing may follow that call.
    m_Released = true;
    if (m_ShapeReferences == 0)
        m_Physics.destroyMaterial(*this);
}

void Material::dropShapeReference()
{
    if (--m_ShapeReferences == 0 && m_Released)
        m_Physics.destroyMaterial(*this);
}

float CombineMaterialValues(float a, CombineMode modeA, float b, CombineMode modeB)
{
    // The larger enum value wins: 0.6 with average against 0.2 with multiply gives 0.12, while two
    // averages give 0.4.
    switch (std::max(modeA, modeB))
    {
    case kCombineMin:
        return std::min(a, b);
    case kCombineMultiply:
        return a * b;
    case kCombineMax:
        return std::max(a, b);
    case kCombineAverage:
        break;
    }
    return 0.5f * (a + b);
}
} // namespace physicskit
