#include "Runtime/Particles/Legacy/LegacyParticleQuads.h"

#include <cmath>
#include <limits>

#include "Runtime/Core/Memory/DynamicArray.h"

namespace
{
// Unit offsets of the corners, counter-clockwise from the top left.
constexpr float kCornerX[4] = {-1, 1, 1, -1};
constexpr float kCornerY[4] = {1, 1, -1, -1};
// The sort's depths stay on the stack below this many bytes.
constexpr size_t kStackSortBytes = 1999;

float HalfSize(const LegacyQuadFrame& frame, float depth, float size)
{
    const float limit = frame.SizeLimit(depth);
    return (limit < size ? limit : size) * 0.5f;
}

LegacyTileRect TileOf(const LegacyQuadFrame& frame, const LegacyParticle& p)
{
    if (frame.tileCount < 1)
        return LegacyTileRect{};
    float a = p.energy / p.initialEnergy;
    if (!(a >= 0.0f))
        a = 0.0f;
    else if (a > 1.0f)
        a = 1.0f;
    const float step = frame.frames * (1.0f - a);
    const uint32_t index = step > 0.0f ? uint32_t(step) : 0u;
    return frame.tiles[index % uint32_t(frame.tileCount)];
}

void WriteQuad(LegacyQuadVertex* out, const Vector3f corners[4], const LegacyParticle& p, const LegacyTileRect& tile)
{
    const Vector2f uvs[4] = {{tile.u, tile.v + tile.height},
                             {tile.u + tile.width, tile.v + tile.height},
                             {tile.u + tile.width, tile.v},
                             {tile.u, tile.v}};
    for (int k = 0; k < 4; ++k)
        out[k] = LegacyQuadVertex{corners[k], Vector3f(0, 0, 1), p.color, uvs[k]};
}

Vector3f StretchVector(const LegacyQuadFrame& frame, const LegacyParticle& p)
{
    const Vector3f v = p.velocity - frame.cameraVelocity * frame.cameraVelocityScale;
    const float squared = SqrMagnitude(v);
    if (!(squared > 0.00001f))
        return Vector3f::zero;
    return v * (frame.velocityScale + frame.lengthScale * p.size / std::sqrt(squared));
}
} // namespace

std::vector<LegacyTileRect> BuildLegacyTileRects(int32_t& xTile, int32_t& yTile)
{
    if (xTile <= 0)
        xTile = 1;
    if (yTile <= 0)
        yTile = 1;
    const int64_t count = int64_t(xTile) * int64_t(yTile);
    // One tile is the whole texture; a count past any array leaves none.
    if (count == 1 || count > int64_t(kMaxLegacyParticles) * 64)
        return {};
    std::vector<LegacyTileRect> tiles(static_cast<size_t>(count));
    const float width = 1.0f / float(xTile), height = 1.0f / float(yTile);
    for (int32_t i = 0; i < int32_t(count); ++i)
        tiles[size_t(i)] = LegacyTileRect{width * float(i % xTile), (1.0f - height) - height * float(i / xTile),
                                          width, height};
    return tiles;
}

void WriteLegacyQuads(const LegacyParticle* particles, size_t count, const LegacyQuadFrame& frame,
                      LegacyQuadVertex* out)
{
    const Matrix4x4f& M = frame.toView;
    int32_t shape = frame.shape;
    if (shape == kLegacyQuadSortedFacing || shape < 0 || shape > kLegacyQuadUpright)
        shape = kLegacyQuadFacing;
    else if (shape == kLegacyQuadUpright)
        shape = kLegacyQuadFlatXZ;
    // From the first turned particle on, every particle takes the turned form.
    bool turned = false;
    for (size_t i = 0; i < count; ++i, out += 4)
    {
        const LegacyParticle& p = particles[i];
        turned = turned || p.rotation != 0.0f;
        Vector3f corners[4];
        if (shape == kLegacyQuadFacing)
        {
            const Vector3f C = M.MultiplyPoint3(p.position);
            const float s = HalfSize(frame, C.z, p.size);
            const float c = turned ? std::cos(p.rotation) : 1.0f, n = turned ? std::sin(p.rotation) : 0.0f;
            for (int k = 0; k < 4; ++k)
            {
                const float x = kCornerX[k] * s, y = kCornerY[k] * s;
                corners[k] = Vector3f(C.x + (x * c + y * n), C.y + (-x * n + y * c), C.z);
            }
        }
        else if (shape == kLegacyQuadFlatXZ)
        {
            const float depth = M.MultiplyPoint3(p.position).z;
            const float s = turned ? HalfSize(frame, depth, p.size)
                                   : HalfSize(frame, depth - 0.70710677f * p.size, p.size);
            Vector3f R = frame.right * s, U = frame.up * s;
            if (turned)
            {
                const float c = std::cos(p.rotation), n = std::sin(p.rotation);
                const Vector3f turnedR = R * c + U * n;
                U = U * c - R * n;
                R = turnedR;
            }
            for (int k = 0; k < 4; ++k)
                corners[k] = M.MultiplyPoint3(p.position + R * kCornerX[k] + U * kCornerY[k]);
        }
        else
        {
            const Vector3f d = StretchVector(frame, p);
            const bool leading = shape == kLegacyQuadLeadingStretch;
            const Vector3f A = M.MultiplyPoint3(p.position);
            const Vector3f B = M.MultiplyPoint3(leading ? p.position + d : p.position - d);
            const float s = HalfSize(frame, B.z, p.size);
            Vector2f n;
            if (leading)
            {
                Vector2f delta(B.x - A.x, B.y - A.y);
                if (delta.x * delta.x + delta.y * delta.y < 0.00001f)
                    delta = Vector2f(1, 0);
                const float length = std::sqrt(delta.x * delta.x + delta.y * delta.y);
                n = Vector2f(-delta.y * s / length, delta.x * s / length);
            }
            else
            {
                const Vector3f D = A - B;
                const Vector2f w(A.y * D.z - A.z * D.y, A.z * D.x - A.x * D.z);
                const float length = std::sqrt(w.x * w.x + w.y * w.y);
                n = length > 0.0f ? Vector2f(w.x * s / length, w.y * s / length) : Vector2f(0, 0);
            }
            corners[0] = Vector3f(A.x + n.x, A.y + n.y, A.z);
            corners[1] = Vector3f(B.x + n.x, B.y + n.y, B.z);
            corners[2] = Vector3f(B.x - n.x, B.y - n.y, B.z);
            corners[3] = Vector3f(A.x - n.x, A.y - n.y, A.z);
        }
        WriteQuad(out, corners, p, TileOf(frame, p));
    }
}

void SortLegacyParticlesFarthestFirst(LegacyParticleArray& particles, const Matrix4x4f& toView)
{
    const size_t n = particles.size();
    if (n < 2)
        return;
    alignas(16) float stackDepths[kStackSortBytes / sizeof(float)];
    dynamic_array<float, 16> heapDepths(kMemTempAlloc);
    float* depths = stackDepths;
    if (4 * n + 15 > kStackSortBytes)
    {
        heapDepths.resize_uninitialized(n);
        depths = heapDepths.data();
    }
    for (size_t i = 0; i < n; ++i)
    {
        const Vector3f& P = particles[i].position;
        depths[i] = toView.Get(2, 0) * P.x + toView.Get(2, 1) * P.y + toView.Get(2, 2) * P.z;
    }
    // A gnome sort: linear when last frame's order still nearly holds.
    for (size_t i = 0; i + 1 < n;)
    {
        if (depths[i] > depths[i + 1])
        {
            std::swap(depths[i], depths[i + 1]);
            std::swap(particles[i], particles[i + 1]);
            i = i == 0 ? 1 : i - 1;
        }
        else
            ++i;
    }
}
