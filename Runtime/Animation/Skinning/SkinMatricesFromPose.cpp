/*
 * Fills a job's output with one matrix a bone from an animator's evaluated pose. The pose is
 * acquired once, read through the job's bone-to-node table and given back after the last read.
 * Mode 1 takes the node matrices with a cleaned last row; the other path multiplies the root's
 * inverse, the node and, with mesh data, the bone's bind pose. Every path ends in the same two
 * releases, so no branch may return early.
 */
#include "Runtime/Animation/Skinning/SkinMatricesFromPose.h"

#include <cmath>

#include "Runtime/Animator/AnimatedPoseSource.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Meshes/Mesh.h"

namespace
{
// Storage is column by column: element (r, c) sits at c * 4 + r, so column 3, the translation, is
// elements 12 to 14.
Vector3f Column(const Matrix4x4f& m, int c)
{
    return Vector3f(m.m_Data[c * 4], m.m_Data[c * 4 + 1], m.m_Data[c * 4 + 2]);
}

void SetColumn(Matrix4x4f& m, int c, const Vector3f& v, float w)
{
    m.m_Data[c * 4] = v.x;
    m.m_Data[c * 4 + 1] = v.y;
    m.m_Data[c * 4 + 2] = v.z;
    m.m_Data[c * 4 + 3] = w;
}

// Elements 3, 7, 11 and 15 are the fourth row; whatever a pose node carries there is replaced by
// (0, 0, 0, 1).
Matrix4x4f Affine(const Matrix4x4f& m)
{
    Matrix4x4f out = m;
    out.m_Data[3] = out.m_Data[7] = out.m_Data[11] = 0;
    out.m_Data[15] = 1;
    return out;
}

// Affine product: the fourth rows count as (0, 0, 0, 1).
Matrix4x4f MultiplyAffine(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 3; ++r)
        {
            // Only the translation column picks up a's own translation, because b's fourth row
            // counts as 1 there and 0 in the other columns.
            float sum = c == 3 ? a.Get(r, 3) : 0.0f;
            for (int k = 0; k < 3; ++k)
                sum += a.Get(r, k) * b.Get(k, c);
            out.Get(r, c) = sum;
        }
    // The loop fills three rows only; elements 3, 7 and 11 stay as the matrix's constructor left
    // them.
    out.m_Data[15] = 1;
    return out;
}

// The root's inverse without its scale: an orthonormal rotation and the translation back.
Matrix4x4f RootInverse(const Matrix4x4f& root)
{
    const Vector3f c0 = Column(root, 0), c1 = Column(root, 1), c2 = Column(root, 2);
    const float det = Dot(c0, Cross(c1, c2));
    Vector3f a(1, 0, 0), b(0, 1, 0);
    // The determinant grows with the cube of a uniform scale, so this limit is reached at a scale
    // of about 0.01; below it the axes stay unturned and only the translation is undone.
    if (std::fabs(det) >= 1e-6f)
    {
        // Rows of the adjugate over the determinant are the inverse's rows; its first two
        // columns are what the basis needs.
        const Vector3f r0 = Cross(c1, c2) / det, r1 = Cross(c2, c0) / det, r2 = Cross(c0, c1) / det;
        a = Vector3f(r0.x, r1.x, r2.x);
        b = Vector3f(r0.y, r1.y, r2.y);
    }
    b = b - a * Dot(a, b);
    Vector3f x(1, 0, 0), y(0, 1, 0);
    if (Magnitude(a) > 1e-6f && Magnitude(b) > 1e-6f)
    {
        x = a / Magnitude(a);
        y = b / Magnitude(b);
    }
    // Deriving the third axis from the other two keeps the basis right-handed, even for a mirrored
    // root.
    const Vector3f z = Cross(x, y);
    const Vector3f t = Column(root, 3);
    Matrix4x4f inverse;
    SetColumn(inverse, 0, x, 0);
    SetColumn(inverse, 1, y, 0);
    SetColumn(inverse, 2, z, 0);
    // The translation back is the root's position turned by the new basis and negated: an unturned
    // root at (4, 0, 0) gives (-4, 0, 0).
    SetColumn(inverse, 3, -(x * t.x + y * t.y + z * t.z), 1);
    return inverse;
}
} // namespace

void ComputeSkinMatricesFromPose(void* userData)
{
    SkeletonPoseJobData& job = *static_cast<SkeletonPoseJobData*>(userData);
    // Without bones or an output the count is 0, which skips the pose and all writes but still
    // reaches the releases below.
    const int32_t count = job.boneCount > 0 && job.output ? job.boneCount : 0;
    void* temporary = nullptr;
    const AnimatedGlobalPose* pose = count > 0 ? AcquireAnimatedGlobalPose(job.animator, temporary) : nullptr;
    // Reads the pose without a null check, so it may be called only in the branches that follow
    // the missing-pose one.
    const auto node = [&](int32_t index) -> const Matrix4x4f* {
        return index >= 0 && index < pose->nodeCount ? &pose->nodes[index] : nullptr;
    };
    if (count > 0 && !pose)
    {
        KV_LOG_ERROR("no animated pose. thread failure.");
        for (int32_t i = 0; i < count; ++i)
            job.output[i].SetIdentity();
    }
    else if (count > 0 && job.mode == 1)
    {
        for (int32_t i = 0; i < count; ++i)
        {
            const Matrix4x4f* bone = job.skeletonIndices ? node(job.skeletonIndices[i]) : nullptr;
            job.output[i] = bone ? Affine(*bone) : Matrix4x4f::identity;
        }
    }
    else if (count > 0)
    {
        const Matrix4x4f* root = node(job.rootSkeletonIndex);
        // A root index outside the pose leaves the bones in world space.
        const Matrix4x4f inverse = root ? RootInverse(*root) : Matrix4x4f::identity;
        const std::vector<Matrix4x4f>* bindPoses = job.meshData ? &job.meshData->bindPose : nullptr;
        for (int32_t i = 0; i < count; ++i)
        {
            // A bone past the pose or past the bind poses keeps the identity rather than reading
            // outside them.
            const Matrix4x4f* bone = job.skeletonIndices ? node(job.skeletonIndices[i]) : nullptr;
            if (!bone || (bindPoses && size_t(i) >= bindPoses->size()))
            {
                job.output[i] = Matrix4x4f::identity;
                continue;
            }
            // The rightmost matrix acts first: bind pose, then bone, then root inverse. Bind poses
            // are indexed by bone, not by skeleton node.
            const Matrix4x4f relative = MultiplyAffine(inverse, *bone);
            job.output[i] = bindPoses ? MultiplyAffine(relative, (*bindPoses)[size_t(i)]) : relative;
        }
    }
    // Must follow the last read of the nodes, whose memory may belong to the temporary.
    ReleaseAnimatedGlobalPose(temporary);
    if (job.meshData)
    {
        job.meshData->Release(kMemVertexData);
        // Cleared so that running the same job data again cannot release the reference twice.
        job.meshData = nullptr;
    }
}
