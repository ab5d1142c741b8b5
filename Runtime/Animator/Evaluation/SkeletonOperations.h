#pragma once
// The kernels on skeletons and their poses: creation and copies, node lookup, index maps between
// two skeletons, local to global poses and back (whole skeletons or one chain), affine poses.
// They trust their inputs (parents before children, node 0 the only root) and never allocate but
// in the create operations.
#include "Runtime/Animator/Evaluation/Skeleton.h"

namespace pelvaro::skeleton
{
Skeleton* CreateSkeleton(uint32_t nodeCount, uint32_t axesCount, memory::Allocator& allocator);
void DestroySkeleton(Skeleton* skeleton, memory::Allocator& allocator);
// Copies everything into a destination made with the same counts.
void CopySkeleton(const Skeleton& source, Skeleton& destination);
int32_t FindSkeletonNode(const Skeleton& skeleton, uint32_t id);
// map[i] for every node of a: the first node of b with the same identifier, or -1.
void BuildSkeletonIndexMap(int32_t* map, const Skeleton& a, const Skeleton& b);
// reverse[j] for every node of b: the last node i of a with map[i] = j, or -1.
void BuildReverseIndexMap(int32_t* reverse, const int32_t* map, const Skeleton& a, const Skeleton& b);

SkeletonPose* CreateSkeletonPose(const Skeleton& skeleton, memory::Allocator& allocator);
void DestroySkeletonPose(SkeletonPose* pose, memory::Allocator& allocator);
SkeletonAffinePose* CreateSkeletonAffinePose(const Skeleton& skeleton, memory::Allocator& allocator);
void DestroySkeletonAffinePose(SkeletonAffinePose* pose, memory::Allocator& allocator);

void CopySkeletonPose(const SkeletonPose& source, SkeletonPose& destination);
AffineX XformToAffine(const xform& x);
// A rotation-and-scale matrix (no shear) back to a transform: the frame of its first column and
// the second's part across it; axes shorter than 1e-6 give the identity rotation.
xform AffineToXform(const AffineX& m);
// The global transform in the parent's space (the identity inverse for a parent matrix whose
// determinant is below 1e-6).
AffineX ComputeLocalAffine(const AffineX& parent, const AffineX& global);
void SkeletonPoseToAffinePose(const SkeletonPose& source, SkeletonAffinePose& destination);
void ScatterSkeletonPose(const SkeletonPose& source, SkeletonPose& destination, uint32_t count, const int32_t* index);
void ScatterSkeletonPoseToAffine(const SkeletonPose& source, SkeletonAffinePose& destination, uint32_t count,
                                 const int32_t* index);

void ComputeGlobalPose(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global);
void ComputeGlobalAffinePose(const Skeleton& skeleton, const SkeletonAffinePose& local, SkeletonAffinePose& global);
// Recomputes the globals from b down to a (from the root when b is not an ancestor of a).
void ComputeChainGlobalPose(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, int32_t a,
                            int32_t b);
void ComputeChainGlobalAffinePose(const Skeleton& skeleton, const SkeletonAffinePose& local,
                                  SkeletonAffinePose& global, int32_t a, int32_t b);
// Recomputes the locals from a up to b (up to the root when b is not an ancestor of a).
void ComputeChainLocalPose(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local, int32_t a,
                           int32_t b);
void ComputeChainLocalAffinePose(const Skeleton& skeleton, const SkeletonAffinePose& global,
                                 SkeletonAffinePose& local, int32_t a, int32_t b);
void ComputeChainGlobalRotations(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, int32_t a,
                                 int32_t b);
void ComputeChainLocalRotations(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local, int32_t a,
                                int32_t b);
} // namespace pelvaro::skeleton
