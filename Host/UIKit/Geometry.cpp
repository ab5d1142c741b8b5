/*
 * Builds, composes and inverts affine transforms so that a point goes through the left operand of
 * a Concat first.
 */
#include "Host/UIKit/Geometry.h"

#include <cmath>

namespace uikit
{

AffineTransform AffineTransform::Rotation(double radians)
{
    const double cosine = std::cos(radians);
    const double sine = std::sin(radians);
    // A quarter turn takes (1, 0) to (0, 1).
    return {cosine, sine, -sine, cosine, 0.0, 0.0};
}

AffineTransform AffineTransform::Concat(const AffineTransform& then) const
{
    return {a * then.a + b * then.c,
            a * then.b + b * then.d,
            c * then.a + d * then.c,
            c * then.b + d * then.d,
            tx * then.a + ty * then.c + then.tx,
            tx * then.b + ty * then.d + then.ty};
}

AffineTransform AffineTransform::Inverted() const
{
    const double determinant = a * d - b * c;
    // Only an exact zero takes the identity path.
    if (determinant == 0.0)
        return {};
    // Scale 2 with tx 6 has determinant 4 and inverts to scale 0.5 with tx -3.
    return {d / determinant,
            -b / determinant,
            -c / determinant,
            a / determinant,
            (c * ty - d * tx) / determinant,
            (b * tx - a * ty) / determinant};
}

} // namespace uikit
