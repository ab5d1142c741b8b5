/*
 * Makes and destroys cooking objects in the foundation's allocator, after checking the kit version
 * and two of the parameters.
 */
#include "Host/PhysicsKit/Cooking.h"

#include <cmath>

namespace physicskit
{
Cooking* CreateCooking(uint32_t version, Foundation& foundation, const CookingParams& params)
{
    if (version != kKitVersion)
    {
        foundation.error(kErrorInvalidParameter, __FILE__, __LINE__, "CreateCooking: wrong version.");
        return nullptr;
    }
    // The finite checks are needed beside the sign checks: NaN < 0 is false, so NaN would pass
    // those alone.
    if (!std::isfinite(params.skinWidth) || params.skinWidth < 0.0f || !std::isfinite(params.areaTestEpsilon) ||
        params.areaTestEpsilon < 0.0f)
    {
        foundation.error(kErrorInvalidParameter, __FILE__, __LINE__, "CreateCooking: invalid parameters.");
        return nullptr;
    }
    return foundation.create<Cooking>("Cooking", foundation, params);
}

void Cooking::release()
{
    m_Foundation.destroy(this);
}
} // namespace physicskit
