/*
 * Constructors that mark human bones, finger bones and colliders as unmapped with -1 and give each
 * human bone its normalised mass.
 */
#include "Runtime/Animator/Evaluation/Human.h"

namespace pelvaro::human
{
Hand::Hand()
{
    for (int32_t& index : m_HandBoneIndex)
        index = -1;
}

Human::Human()
{
    for (int32_t bone = 0; bone < kHumanBoneCount; ++bone)
    {
        m_HumanBoneIndex[bone] = -1;
        m_ColliderIndex[bone] = -1;
        // The shares add up to one; the hips get 12 / 82.5, about 0.145.
        m_HumanBoneMass[bone] = kHumanBoneMass[bone] / kHumanBoneMassSum;
    }
}
} // namespace pelvaro::human
