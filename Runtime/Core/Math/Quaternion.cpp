#include "Runtime/Core/Math/Quaternion.h"

Quaternionf SlerpQuaternion(const Quaternionf& a, const Quaternionf& b, float t)
{
    // q and -q are the same rotation; taking the one nearer to a follows the shorter arc.
    float d = Dot(a, b);
    Quaternionf target = b;
    if (d < 0.0f)
    {
        target = -b;
        d = -d;
    }
    if (d < 0.95f)
    {
        float angle = Acos(d);
        float sinAngle = Sin(angle);
        float weightA = Sin((1.0f - t) * angle);
        float weightB = Sin(t * angle);
        return (a * weightA + target * weightB) / sinAngle;
    }
    return Normalize(a + (target - a) * t);
}

float AngleBetweenQuaternions(const Quaternionf& a, const Quaternionf& b)
{
    float d = Abs(Dot(a, b));
    return 2.0f * Acos(d < 1.0f ? d : 1.0f);
}
