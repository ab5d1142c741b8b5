/*
 * Turns particles into camera-facing, flat or velocity-stretched quads of four vertices each, with
 * the matching triangle indices. SetParticleSizeLimits and CompleteGeometryParams first fill the
 * shared parameters: size limits, matrices, sheet tiles, quad axes and normal weights. WriteQuads
 * then picks one loop by render mode, sheet and simulation space, and that loop works out each
 * particle's centre, half size, corners and normals before WriteQuad stores them. Particle i goes
 * to vertices 4i to 4i + 3, so the output needs room for four times the particle count.
 */
#include "Runtime/Particles/Rendering/ParticleQuads.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Particles/ParticleBuffer.h"
#include "Runtime/Particles/ParticleRendererSettings.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"

namespace
{
constexpr float kHalfSqrt2 = 0.70710677f;
// This is pi / 4, 45 degrees: the angle from a quad's axis to its diagonal, where a corner lies.
constexpr float kQuarterTurn = 0.7853981f;
// Compared with squared lengths, so it stands for a length of about 0.0032. A shorter pivot is
// ignored, and a slower particle has no direction to stretch along.
constexpr float kSmallSquaredLength = 1e-5f;

Matrix3x3f UpperLeft(const Matrix4x4f& m)
{
    Matrix3x3f result;
    result.FromMatrix4x4(m);
    return result;
}

// The particle scale with y and z exchanged, as the quads apply it.
Matrix3x3f QuadScale(const Vector3f& s)
{
    // A scale of (1, 2, 3) becomes (1, 3, 2).
    Matrix3x3f scale;
    return scale.SetScale(Vector3f(s.x, s.z, s.y));
}

Vector3f UnitOrZero(const Vector3f& v)
{
    // A vector without length gives zero instead of a division by zero, so collapsed quads add
    // nothing to their normals.
    return NormalizeSafe(v, Vector3f::zero, 0.0f);
}

// The per-particle helpers are inlined into each writer's loop.
// The half size of the particle's quad within the size limits at its depth in the camera.
[[gnu::always_inline]] inline float HalfSize(const ParticleGeometryParams& params, const Vector3f& position, float size)
{
    // Elements 2, 6, 10 and 14 are the third row of the column-major matrix, so only the
    // camera-space depth is computed. It is negative in front of the camera.
    const Matrix4x4f& v = params.particleToCamera;
    const float z = v[2] * position.x + v[6] * position.y + v[10] * position.z + v[14];
    const float lo = params.minSizeSlope * z + params.minSizeConst;
    const float hi = params.maxSizeSlope * z + params.maxSizeConst;
    // The minimum is applied first and the maximum after it, so the maximum wins where the two
    // cross. A negative lower limit, as behind a perspective camera with a minimum above zero,
    // collapses the quad to its centre. A negative upper limit is not applied.
    float h = lo >= 0.0f ? std::max(size, lo) * 0.5f : 0.0f;
    if (hi >= 0.0f && hi * 0.5f < h)
        h = hi * 0.5f;
    return h;
}

} // namespace

// Splits a frame into a tile, the tile after it and the blend between them. On a 2 x 2 sheet a
// frame of 0.4 gives tau 1.6: tile 1 at (0.5, 0.5), next tile 2 at (0, 0), blend 0.6. tilesX must
// not be zero because the corners divide by it; CompleteGeometryParams sees to that.
SheetCoordinates SheetFrame(const ParticleGeometryParams& params, const float* frames, size_t i)
{
    SheetCoordinates sheet;
    if (!frames)
        return sheet;
    // A frame outside [0, 1] (or NaN) stays on the sheet rather than converting out of range.
    const float tau = std::clamp(frames[i] * params.tileCount, 0.0f, params.tileCount);
    // std::clamp passes NaN through, as both of its comparisons are false, and converting NaN to
    // an integer is undefined, so it is caught here and taken as tile 0.
    const uint32_t tile = std::isnan(tau) ? 0u : uint32_t(tau);
    sheet.blend = std::isnan(tau) ? 0.0f : tau - float(tile);
    const auto corner = [&](uint32_t n) {
        const uint32_t column = n % params.tilesX;
        const uint32_t row = n / params.tilesX;
        // Rows count from the top of the sheet while v grows upwards, so row 0 starts one tile
        // height below 1.
        return Vector2f(float(column) * params.tileWidth,
                        1.0f - params.tileHeight - float(row) * params.tileHeight);
    };
    sheet.current = corner(tile);
    sheet.next = corner(tile + 1);
    return sheet;
}

namespace
{
// The four vertices of one particle: corners in order, texture coordinates from the top left
// clockwise.
[[gnu::always_inline]] inline void WriteQuad(const ParticleGeometryParams& params, const Vector3f corners[4], const Vector3f normals[4],
               const ColorRGBA32& color, const SheetCoordinates& sheet, ParticleVertex* out)
{
    // The sheet coordinates name a tile's lower left corner, so the two vertices along the top add
    // dv.
    const float du = params.tileWidth, dv = params.tileHeight;
    const Vector2f offsets[4] = {{0.0f, dv}, {du, dv}, {du, 0.0f}, {0.0f, 0.0f}};
    // Unrolled, each corner's offsets are known and the loop costs nothing per particle.
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k)
    {
        ParticleVertex& vertex = out[k];
        vertex.position = corners[k];
        vertex.normal = normals[k];
        vertex.color = color;
        vertex.uv = Vector2f(sheet.current.x + offsets[k].x, sheet.current.y + offsets[k].y);
        // The tangent is no direction here: it carries the next tile's coordinates in x and y and
        // the blend in z.
        vertex.tangent = Vector4f(sheet.next.x + offsets[k].x, sheet.next.y + offsets[k].y, sheet.blend, 0.0f);
    }
}

// A quad whose corners lie at +c1, +c2, -c1 and -c2 from its centre: each normal is the facing
// plus the corner's direction from the centre (none for a quad of no size).
[[gnu::always_inline]] inline void CornerNormals(const ParticleGeometryParams& params, const Vector3f& unit1, const Vector3f& unit2, float h,
                   Vector3f normals[4])
{
    // The weight has to be dropped explicitly because the unit directions keep their length when h
    // is zero. The sums are stored as they are, without normalising.
    const float w = h > 0.0f ? params.cornerNormalWeight : 0.0f;
    normals[0] = params.facingNormal + w * unit1;
    normals[1] = params.facingNormal + w * unit2;
    normals[2] = params.facingNormal - w * unit1;
    normals[3] = params.facingNormal - w * unit2;
}

// The sheet coordinates of particle i; the whole texture without a sheet.
template <bool kSheet>
SheetCoordinates SheetOf(const ParticleGeometryParams& params, const float* frames, size_t i)
{
    if constexpr (kSheet)
        return SheetFrame(params, frames, i);
    else
        return SheetCoordinates();
}

// The particle's centre in world space; particles of a world-space system are there already.
template <bool kLocal>
Vector3f CentreOf(const ParticleGeometryParams& params, const Vector3f& position)
{
    if constexpr (kLocal)
        return params.particleToWorld.MultiplyPoint3(position);
    else
        return position;
}

// The billboard frame of a particle: its axes X, Y and Z, and the directions of the corner
// offsets Y - X and X + Y.
struct BillboardFrame
{
    Vector3f x, y, z, unit1, unit2;
};

BillboardFrame FrameOf(const Matrix3x3f& q)
{
    // The columns are where the matrix sends the three axes, scale included, so they need not be
    // of unit length. The corner directions are normalised separately for that reason.
    BillboardFrame frame{q.GetColumn(0), q.GetColumn(1), q.GetColumn(2), {}, {}};
    frame.unit1 = UnitOrZero(frame.y - frame.x);
    frame.unit2 = UnitOrZero(frame.x + frame.y);
    return frame;
}

template <bool kSheet, bool kLocal>
void WriteBillboards(const ParticleGeometryParams& params, const ParticleRenderSettings& settings,
                     const ParticleBuffer& buffer, const ParticleRenderData& data, ParticleVertex* out)
{
    // The alignment decides which directions an unturned quad follows: the world's axes, the
    // emitter's, or for any other setting the camera's.
    const Matrix3x3f base = settings.renderAlignment == kParticleAlignWorld   ? Matrix3x3f().SetIdentity()
                            : settings.renderAlignment == kParticleAlignLocal ? UpperLeft(params.emitterRotation)
                                                                              : UpperLeft(params.cameraToWorld);
    // The scale stands on the left, so it stretches along world axes after the quad has been
    // aligned. The spin is multiplied on the right and so acts first, within the quad's own axes.
    const Matrix3x3f scaled = QuadScale(params.particleScale) * base;
    const bool rotation3D = buffer.Has3DRotation();
    const bool pivoted = SqrMagnitude(settings.pivot) > kSmallSquaredLength;
    // Particles of one angle (most often all of them) share one frame.
    float lastAngle = NAN;
    BillboardFrame frame{};
    for (size_t i = 0; i < buffer.GetParticleCount(); ++i)
    {
        const float size = data.sizes[i];
        const Vector3f centre = CentreOf<kLocal>(params, buffer.position[i]);
        // Takes the buffer's own position, not the centre: particleToCamera already contains
        // particleToWorld, which would otherwise be applied twice to a local particle.
        const float h = HalfSize(params, buffer.position[i], size);
        if (rotation3D)
        {
            Matrix3x3f spin;
            // The angles are negated as in the single-angle branch, so a particle turned only
            // about z gets the same frame from either.
            EulerToMatrix(Vector3f(-buffer.rotation[0][i], -buffer.rotation[1][i], -buffer.rotation[2][i]), spin);
            frame = FrameOf(scaled * spin);
        }
        else if (buffer.rotation[2][i] != lastAngle)
        {
            lastAngle = buffer.rotation[2][i];
            Matrix3x3f spin;
            EulerToMatrix(Vector3f(0.0f, 0.0f, -lastAngle), spin);
            frame = FrameOf(scaled * spin);
        }
        // The corners lie up-left and up-right of the centre, and their negatives finish the quad
        // in the order WriteQuad expects. With unit axes and size 2, h is 1 and the corners are at
        // (-1, 1) and (1, 1).
        const Vector3f c1 = h * (frame.y - frame.x), c2 = h * (frame.x + frame.y);
        // The pivot moves the quad; its normals stay those of the centre.
        const Vector3f moved =
            pivoted ? centre + size * (settings.pivot.x * frame.x + settings.pivot.y * frame.y +
                                       settings.pivot.z * frame.z)
                    : centre;
        const Vector3f corners[4] = {moved + c1, moved + c2, moved - c1, moved - c2};
        Vector3f normals[4];
        CornerNormals(params, frame.unit1, frame.unit2, h, normals);
        WriteQuad(params, corners, normals, data.colors[i],
                  SheetOf<kSheet>(params, data.frames, i), out + 4 * i);
    }
}

template <bool kSheet, bool kLocal>
void WriteFlatQuads(const ParticleGeometryParams& params, const ParticleRenderSettings& settings,
                    const ParticleBuffer& buffer, const ParticleRenderData& data, ParticleVertex* out)
{
    const Matrix3x3f scale = QuadScale(params.particleScale);
    // The scale is applied to the axes once, before the turn, so a turned quad stays within the
    // plane they span.
    const Vector3f a = scale.MultiplyVector3(params.axisA), b = scale.MultiplyVector3(params.axisB);
    const Vector3f n = UnitOrZero(Cross(a, b));
    const bool pivoted = SqrMagnitude(settings.pivot) > kSmallSquaredLength;
    float lastAngle = NAN;
    Vector3f along1, along2, unit1, unit2;
    for (size_t i = 0; i < buffer.GetParticleCount(); ++i)
    {
        const float size = data.sizes[i];
        const Vector3f centre = CentreOf<kLocal>(params, buffer.position[i]);
        const float h = HalfSize(params, buffer.position[i], size);
        if (buffer.rotation[2][i] != lastAngle)
        {
            lastAngle = buffer.rotation[2][i];
            const float phi = lastAngle + kQuarterTurn;
            // The diagonals are the axes turned by phi. At angle 0 they are 0.707 (a + b) and
            // 0.707 (b - a), halfway between the axes. Only the z rotation is read; the quad
            // cannot leave its plane.
            along1 = std::cos(phi) * a + std::sin(phi) * b;
            along2 = std::cos(phi) * b - std::sin(phi) * a;
            unit1 = UnitOrZero(along1);
            unit2 = UnitOrZero(along2);
        }
        const Vector3f c1 = h * along1, c2 = h * along2;
        // The pivot moves the quad along its own axes and normal; its shape stays.
        const Vector3f moved =
            pivoted ? centre + size * (settings.pivot.x * a + settings.pivot.y * b + settings.pivot.z * n) : centre;
        const Vector3f corners[4] = {moved + c1, moved + c2, moved - c1, moved - c2};
        Vector3f normals[4];
        CornerNormals(params, unit1, unit2, h, normals);
        WriteQuad(params, corners, normals, data.colors[i],
                  SheetOf<kSheet>(params, data.frames, i), out + 4 * i);
    }
}

template <bool kSheet, bool kLocal>
void WriteStretched(const ParticleGeometryParams& params, const ParticleRenderSettings& settings,
                    const ParticleBuffer& buffer, const ParticleRenderData& data, ParticleVertex* out)
{
    const Matrix3x3f widthToWorld = QuadScale(params.particleScale) * UpperLeft(params.cameraToWorld);
    const bool pivoted = SqrMagnitude(settings.pivot) > kSmallSquaredLength;
    for (size_t i = 0; i < buffer.GetParticleCount(); ++i)
    {
        const float size = data.sizes[i];
        const Vector3f& p = buffer.position[i];
        // The velocity relative to the camera, in camera space. params.cameraVelocity has to be in
        // that space already, which CompleteGeometryParams arranges.
        const Vector3f u = params.particleToCamera.MultiplyVector3(buffer.velocity[i] + buffer.animatedVelocity[i]) -
                           settings.cameraVelocityScale * params.cameraVelocity;
        const float speedSquared = SqrMagnitude(u);
        // The inverse speed, so u * k is the direction of motion. For a nearly still particle it
        // is 0, which removes the length scale and the pivot's move along the stretch.
        const float k = speedSquared > kSmallSquaredLength ? 1.0f / std::sqrt(speedSquared) : 0.0f;
        const Vector3f centre = CentreOf<kLocal>(params, p);
        Vector3f q = params.worldToCamera.MultiplyPoint3(centre);
        if (pivoted)
            q = q + u * (k * size * settings.pivot.y);
        // The tail trails behind the head q. At speed 4 with velocityScale 0.5, lengthScale 2 and
        // size 1, it lies 4 x 0.5 + 2 x 1 = 4 units back.
        Vector3f t = q - u * (settings.velocityScale + settings.lengthScale * size * k);
        const float h = HalfSize(params, p, size);
        // The x and y of the cross product of t and q, a direction across the stretch as seen from
        // the eye. For q (0, 0, -10) and t (0, -1, -10) it is (10, 0): a vertical streak widens
        // sideways.
        float dx = q.z * t.y - q.y * t.z, dy = q.x * t.z - q.z * t.x;
        const float length = std::sqrt(dx * dx + dy * dy);
        // A stretch of no length, or one pointing straight at the eye, has no direction across it.
        // Its width becomes zero instead of NaN.
        dx = length > 0.0f ? dx / length : 0.0f;
        dy = length > 0.0f ? dy / length : 0.0f;
        const Vector3f halfWidth(h * dx, h * dy, 0.0f);
        if (pivoted)
        {
            q = q + size * settings.pivot.x * halfWidth;
            t = t + size * settings.pivot.x * halfWidth;
        }
        const Vector3f w = widthToWorld.MultiplyVector3(halfWidth);
        // Without a pivot the head is the centre itself, which spares it the rounding of a trip
        // into camera space and back.
        const Vector3f head = pivoted ? params.cameraToWorld.MultiplyPoint3(q) : centre;
        const Vector3f tail = params.cameraToWorld.MultiplyPoint3(t);
        // In WriteQuad's order these take the texture's left edge at the head and its right edge
        // at the tail, so the image runs along the stretch.
        const Vector3f corners[4] = {head + w, tail + w, tail - w, head - w};
        // Across the stretch, the normals spread sideways only.
        const Vector3f side = params.cornerNormalWeight * UnitOrZero(w);
        const Vector3f normals[4] = {params.facingNormal + side, params.facingNormal + side,
                                     params.facingNormal - side, params.facingNormal - side};
        WriteQuad(params, corners, normals, data.colors[i],
                  SheetOf<kSheet>(params, data.frames, i), out + 4 * i);
    }
}
} // namespace

void SetParticleSizeLimits(ParticleGeometryParams& params, const ParticleRenderSettings& settings,
                           bool orthographic, float viewWidth, float farClip)
{
    // A perspective view without a positive farClip keeps these zeros, and HalfSize then caps each
    // quad at size zero.
    params.minSizeSlope = params.maxSizeSlope = params.minSizeConst = params.maxSizeConst = 0.0f;
    if (orthographic)
    {
        // An orthographic view is equally wide at every depth, so its limits are constants: a
        // maximum of 0.5 in a view 20 wide is 10.
        params.minSizeConst = settings.minParticleSize * viewWidth;
        params.maxSizeConst = settings.maxParticleSize * viewWidth;
    }
    else if (farClip > 0.0f)
    {
        // The limits grow in proportion to depth, and the sign is negative because depths in front
        // of the camera are. With a maximum of 0.5, viewWidth 20 and farClip 100 the slope is
        // -0.1, so at z = -10 a particle is at most 1 wide.
        params.minSizeSlope = -settings.minParticleSize * viewWidth / farClip;
        params.maxSizeSlope = -settings.maxParticleSize * viewWidth / farClip;
    }
}

// Needs worldToCamera, particleToWorld, the world-space cameraVelocity and the tile counts set
// beforehand. It runs once for each filling of params, since cameraVelocity is replaced by its
// camera-space value and a second call would turn it again.
void CompleteGeometryParams(ParticleGeometryParams& params, const ParticleRenderSettings& settings)
{
    MultiplyMatrices3x4(params.worldToCamera, params.particleToWorld, params.particleToCamera);
    InvertAffineMatrix(params.worldToCamera, params.cameraToWorld);
    params.cameraVelocity = params.worldToCamera.MultiplyVector3(params.cameraVelocity);
    // At least one tile each way, so neither the divisions below nor SheetFrame's remainder meets
    // a zero.
    const uint16_t tilesX = std::max<uint16_t>(params.tilesX, 1), tilesY = std::max<uint16_t>(params.tilesY, 1);
    params.tilesX = tilesX;
    params.tilesY = tilesY;
    params.tileCount = float(tilesX) * float(tilesY);
    params.tileWidth = 1.0f / float(tilesX);
    params.tileHeight = 1.0f / float(tilesY);

    const Matrix4x4f& w = params.worldToCamera;
    if (settings.renderMode == kParticleRenderVertical)
    {
        // A level axis to the camera's left, from the turn about the vertical alone. A camera
        // looking along world +z has w[10] = -1 and w[8] = 0, which gives (-1, 0, 0); crossed with
        // the up axis that faces back towards the camera.
        params.axisA = NormalizeSafe(Vector3f(w[10], 0.0f, -w[8]));
        params.axisB = Vector3f(0.0f, 1.0f, 0.0f);
    }
    else
    {
        // Crossed, these two give (0, 1, 0), so horizontal quads face up.
        params.axisA = Vector3f(-1.0f, 0.0f, 0.0f);
        params.axisB = Vector3f(0.0f, 0.0f, 1.0f);
    }

    // normalDirection blends the normals by angle: 0 spreads them wholly towards the corners, 1
    // points them all along the facing. At 0.5 the facing has length 0.707 and a billboard's
    // corner weight is 0.707 x 0.707 = 0.5.
    const float alpha = settings.normalDirection * 90.0f * kParticleDegreesToRadians;
    // A mode above kParticleRenderVertical counts as a billboard, in line with the default case of
    // WriteQuads; the two have to agree.
    const bool billboard = settings.renderMode == kParticleRenderBillboard ||
                           settings.renderMode > kParticleRenderVertical;
    params.cornerNormalWeight = std::cos(alpha) * (billboard ? kHalfSqrt2 : 1.0f);
    // The horizontal and vertical quads face along their own normal; the others face the camera.
    const bool flat = settings.renderMode == kParticleRenderHorizontal || settings.renderMode == kParticleRenderVertical;
    const Vector3f facing = flat ? NormalizeSafe(Cross(params.axisA, params.axisB))
                                 : params.cameraToWorld.MultiplyVector3(Vector3f(0.0f, 0.0f, 1.0f));
    params.facingNormal = facing * std::sin(alpha);
}

void WriteQuads(const ParticleGeometryParams& shared, const ParticleRenderSettings& settings,
                const ParticleBuffer& buffer, const ParticleRenderData& renderData, ParticleVertex* out)
{
    // A copy of its own: no vertex written can alias it, so the loops keep it in registers.
    const ParticleGeometryParams params = shared;
    // One loop per mode, with and without a sheet, for local and world particles.
    const auto write = [&]<bool kSheet, bool kLocal>() {
        switch (settings.renderMode)
        {
            case kParticleRenderStretched:
                WriteStretched<kSheet, kLocal>(params, settings, buffer, renderData, out);
                return;
            case kParticleRenderHorizontal:
            case kParticleRenderVertical:
                WriteFlatQuads<kSheet, kLocal>(params, settings, buffer, renderData, out);
                return;
            default:
                WriteBillboards<kSheet, kLocal>(params, settings, buffer, renderData, out);
                return;
        }
    };
    const bool sheet = renderData.frames != nullptr;
    // The lambda has no parameters from which its template arguments could be deduced, so they are
    // spelled out. Choosing here, once a call, keeps the sheet and space tests out of the loops.
    if (params.localSimulation)
        sheet ? write.template operator()<true, true>() : write.template operator()<false, true>();
    else
        sheet ? write.template operator()<true, false>() : write.template operator()<false, false>();
}

// Two triangles a quad sharing the diagonal from the first to the third corner: quad 1 gives 4, 5,
// 6 and 4, 6, 7. A remainder of indexCount below six is left unwritten. Vertex numbers are 16-bit,
// so a call can cover at most 16,384 quads before they wrap.
void WriteQuadIndices(uint16_t* out, int32_t indexCount)
{
    for (int32_t quad = 0; quad < indexCount / 6; ++quad)
    {
        const uint16_t first = uint16_t(4 * quad);
        uint16_t* indices = out + 6 * quad;
        indices[0] = first;
        indices[1] = uint16_t(first + 1);
        indices[2] = uint16_t(first + 2);
        indices[3] = first;
        indices[4] = uint16_t(first + 2);
        indices[5] = uint16_t(first + 3);
    }
}
