// FindAvatarRoot over 200 transforms (the animator's object, a model below it, and a skeleton of
// 198 bones in branches of 11 below that), beside a plain walk that computes every transform's
// path below the model and finds its skeleton node by identifier.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Runtime/Animation/Avatar/Avatar.h"
#include "Runtime/Animation/Constant/PathHash.h"
#include "Runtime/Animator/Director/DirectorPlayer.h"
#include "Runtime/Animator/Evaluation/SkeletonOperations.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
using namespace pelvaro;

// 18 branches of 11 give 198 bones, and with the model as node 0 a skeleton of 199 nodes.
constexpr int32_t kBranches = 18;
constexpr int32_t kBranchLength = 11;

// Builds the hierarchy and the matching skeleton side by side, so every bone has a node with the
// hash of its path.
struct Character
{
    Character()
    {
        Transform& model = NewTransform("Model", &root);
        const uint32_t nodeCount = 1 + kBranches * kBranchLength;
        skeleton = skeleton::CreateSkeleton(nodeCount, 0, allocator);
        skeleton->m_Node[0].m_ParentId = -1;
        // Nodes are numbered branch by branch: branch 2, depth 3 is node 1 + 2 * 11 + 3 = 26.
        uint32_t node = 1;
        for (int32_t b = 0; b < kBranches; ++b)
        {
            Transform* parent = &model;
            uint32_t parentNode = 0;
            // Each branch starts again from an empty register at node 0, as paths are relative to
            // the model and leave out its name.
            uint32_t crcRegister = InitCRC32();
            for (int32_t depth = 0; depth < kBranchLength; ++depth, ++node)
            {
                const std::string name = "Bone" + std::to_string(b) + "_" + std::to_string(depth);
                parent = &NewTransform(name.c_str(), parent);
                crcRegister = animation::AppendPathHash(crcRegister, name);
                skeleton->m_Node[node].m_ParentId = int32_t(parentNode);
                // Stores the finished hash while the register itself goes on to the next bone of
                // the branch.
                skeleton->m_ID[node] = FinishCRC32(crcRegister);
                parentNode = node;
            }
        }
    }
    ~Character() { DestroyAllLiveObjects(); }

    Transform& NewTransform(const char* name, Transform* parent)
    {
        Transform& transform = *CreateGameObject(name, {"Transform"}).QueryTransform();
        transform.SetParent(parent);
        return transform;
    }

    // Members are initialised in this order: the environment must exist before root creates its
    // object, and the constructor body needs them all.
    ObjectModelEnvironment environment{&RegisterAnimatorClasses};
    memory::ChainedAllocator allocator;
    Transform& root = *CreateGameObject("Player", {"Transform"}).QueryTransform();
    skeleton::Skeleton* skeleton = nullptr;
};

void BM_FindAvatarRoot(benchmark::State& state)
{
    Character character;
    Transform* found = nullptr;
    for (auto _ : state)
    {
        // Player scores 0 and Model 198. With 200 transforms, 198 follow Model, so the search
        // stops at the second candidate.
        found = FindAvatarRoot(*character.skeleton, nullptr, 0, character.root, true);
        benchmark::DoNotOptimize(found);
    }
    // Reports 1 when a root was found, which shows that the timed search did not end empty-handed.
    state.counters["found"] = found ? 1 : 0;
}
BENCHMARK(BM_FindAvatarRoot);

// The peer: one walk below the model matching every transform's path to its node.
uint32_t MatchEveryPath(const Transform& transform, const skeleton::Skeleton& skeleton, uint32_t crcRegister)
{
    uint32_t matched = 0;
    for (int32_t i = 0; i < transform.GetChildCount(); ++i)
    {
        const Transform& child = transform.GetChild(i);
        const uint32_t childRegister = animation::AppendPathHash(crcRegister, child.GetName());
        // A child without a node ends the walk there, so nothing below it is counted.
        if (skeleton::FindSkeletonNode(skeleton, FinishCRC32(childRegister)) >= 0)
            matched += 1 + MatchEveryPath(child, skeleton, childRegister);
    }
    return matched;
}

void BM_MatchEveryPathOnce(benchmark::State& state)
{
    Character character;
    // Starts at the known root, so unlike FindAvatarRoot this walk tries no other candidates.
    const Transform& model = character.root.GetChild(0);
    uint32_t matched = 0;
    for (auto _ : state)
    {
        matched = MatchEveryPath(model, *character.skeleton, InitCRC32());
        benchmark::DoNotOptimize(matched);
    }
    // Should read 198, one for each bone.
    state.counters["matched"] = double(matched);
}
BENCHMARK(BM_MatchEveryPathOnce);
} // namespace
