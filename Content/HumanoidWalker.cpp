/*
 * Makes a walking humanoid entirely from code: an avatar from a table of bones, a looping walk
 * clip from sine waves, and a controller that plays it. The steps depend on each other in that
 * order, as the clip is sampled on the avatar's finished human and the controller refers to the
 * clip. While sampling, each frame's muscles are retargeted to the skeleton to find where the feet
 * end up, and those positions become the foot goal curves. Names, curve indices and samples are
 * built in separate places but must keep one common order: root, left foot, right foot, muscles.
 */
#include "Content/HumanoidWalker.h"

#include <cmath>
#include <cstring>

#include "Runtime/Animation/Avatar/Avatar.h"
#include "Runtime/Animation/Binding/PropertyBindingCache.h"
#include "Runtime/Core/Hashing/CRC32.h"
#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Animation/Constant/ChainedAllocator.h"
#include "Runtime/Animation/Controller/AnimatorController.h"
#include "Runtime/Animator/Evaluation/Human.h"
#include "Runtime/Animator/Evaluation/HumanBodyModel.h"
#include "Runtime/Animator/Evaluation/HumanPose.h"
#include "Runtime/Animator/Evaluation/HumanRetarget.h"
#include "Runtime/Animator/Evaluation/SkeletonOperations.h"
#include "Runtime/Animator/Evaluation/VectorMath.h"
#include "Runtime/Core/Objects/BaseObject.h"

namespace humanoidwalker
{
using namespace pelvaro;
using namespace pelvaro::human;
using animationwriter::SkeletonNodeDescription;

namespace
{
// The body faces +z with its left side towards -x.
struct BoneRest
{
    int32_t parent; // a human bone, or -1 for the character's root
    math::float4 t; // below the parent, in the T pose
};
// Rows follow the order of the human bone constants, because code below indexes the table by bone.
// Each parent stands before its children. The leg offsets add up to 1 - 0.05 - 0.45 - 0.42 = 0.08,
// the height of the ankles above the character's root.
const BoneRest kBones[kHumanBoneCount] = {
    {-1, {0, 1, 0, 0}},             // hips
    {kHips, {-0.1f, -0.05f, 0, 0}}, // left upper leg
    {kHips, {0.1f, -0.05f, 0, 0}},  // right upper leg
    {kLeftUpperLeg, {0, -0.45f, 0, 0}},
    {kRightUpperLeg, {0, -0.45f, 0, 0}},
    {kLeftLowerLeg, {0, -0.42f, 0, 0}},
    {kRightLowerLeg, {0, -0.42f, 0, 0}},
    {kHips, {0, 0.1f, 0, 0}},       // spine
    {kSpine, {0, 0.15f, 0, 0}},     // chest
    {kChest, {0, 0.25f, 0, 0}},     // neck
    {kNeck, {0, 0.1f, 0, 0}},       // head
    {kChest, {-0.05f, 0.2f, 0, 0}}, // left shoulder
    {kChest, {0.05f, 0.2f, 0, 0}},  // right shoulder
    {kLeftShoulder, {-0.12f, 0, 0, 0}},
    {kRightShoulder, {0.12f, 0, 0, 0}},
    {kLeftUpperArm, {-0.28f, 0, 0, 0}},
    {kRightUpperArm, {0.28f, 0, 0, 0}},
    {kLeftLowerArm, {-0.25f, 0, 0, 0}},
    {kRightLowerArm, {0.25f, 0, 0, 0}},
    {kLeftFoot, {0, -0.05f, 0.15f, 0}},
    {kRightFoot, {0, -0.05f, 0.15f, 0}},
    {kHead, {-0.03f, 0.05f, 0.08f, 0}},
    {kHead, {0.03f, 0.05f, 0.08f, 0}},
    {kHead, {0, -0.03f, 0.05f, 0}},
};

// A quarter turn about y: the front-back muscle (the axes' z) turns the leg about the body's x.
constexpr math::float4 kLegFrame{0, 0.70710677f, 0, 0.70710677f};

// Gives -1 for an unknown name, and callers use the result directly as an index or offset. Names
// in kSwinging must therefore be spelled exactly as MuscleName gives them; a miss would turn into
// slot 41, which is not a muscle.
int32_t MuscleNamed(const char* name)
{
    for (int32_t muscle = 0; muscle < kMuscleCount; ++muscle)
        if (std::strcmp(MuscleName(muscle), name) == 0)
            return muscle;
    return -1;
}

// Seven slots per transform: the root takes 7 to 13, the left foot 14 to 20 and the right foot 21
// to 27. A muscle's slot is 42 plus its index.
constexpr int32_t kRootCurveSlot = 7;
constexpr int32_t kFootGoalCurveSlot = 14; // the left foot's seven, then the right foot's
constexpr int32_t kMuscleCurveSlot = 42;
// Same order as the values in AppendTransform; changing one without the other would label the
// samples wrongly.
const char* const kTransformCurveNames[] = {"T.x", "T.y", "T.z", "Q.x", "Q.y", "Q.z", "Q.w"};
const char* const kFootGoalNames[] = {"LeftFoot", "RightFoot"};

struct SwingingMuscle
{
    const char* name;
    float amplitude;
    // Bent only in one half of the cycle (a knee), else swinging both ways.
    bool halfCycle;
    float phase; // in turns
};
// The legs swing opposite each other, each knee bends in its own leg's forward swing, and each arm swings
// with the other side's leg.
const SwingingMuscle kSwinging[] = {
    {"Left Upper Leg Front-Back", 0.5f, false, 0}, {"Right Upper Leg Front-Back", 0.5f, false, 0.5f},
    {"Left Lower Leg Stretch", 0.6f, true, 0.5f},  {"Right Lower Leg Stretch", 0.6f, true, 0},
    {"Left Arm Front-Back", 0.25f, false, 0},      {"Right Arm Front-Back", 0.25f, false, 0},
};

float MuscleAt(const SwingingMuscle& muscle, float cycle)
{
    const float wave = std::sin(2 * float(M_PI) * (cycle + muscle.phase));
    return muscle.amplitude * (muscle.halfCycle ? std::fmax(wave, 0.0f) : wave);
}

// Adds exactly seven floats, position then rotation. Scale and the position's fourth component are
// left out, as no curve carries them.
void AppendTransform(const math::xform& x, std::vector<float>& samples)
{
    const float values[] = {x.t.x, x.t.y, x.t.z, x.q.x, x.q.y, x.q.z, x.q.w};
    samples.insert(samples.end(), std::begin(values), std::end(values));
}

// Each foot goal where the muscles put the foot: the foot's muscle frame, a foot length ahead of the ankle
// along its x (the retarget steps back by that), in the body's space as the goal curves are read.
class FootGoalSampler
{
public:
    // Keeps a reference to the human, which must outlive the sampler. Both poses are allocated
    // once here and overwritten by each call.
    explicit FootGoalSampler(const Human& walker) : m_Walker(walker)
    {
        m_Local = skeleton::CreateSkeletonPose(*walker.m_Skeleton, m_Allocator);
        m_Global = skeleton::CreateSkeletonPose(*walker.m_Skeleton, m_Allocator);
    }
    ~FootGoalSampler()
    {
        skeleton::DestroySkeletonPose(m_Global, m_Allocator);
        skeleton::DestroySkeletonPose(m_Local, m_Allocator);
    }
    // The destructor frees the poses, so a copy would free them a second time.
    FootGoalSampler(const FootGoalSampler&) = delete;
    FootGoalSampler& operator=(const FootGoalSampler&) = delete;

    // pose: the root and muscles of a frame; answers goal g's transform below the root.
    math::xform GoalBelowRoot(const HumanPose& pose, int32_t goal)
    {
        // Fills the local and global poses from the muscles; the lines below read only the global
        // one. The result depends on the pose passed in, not on earlier calls.
        RetargetHumanPoseToSkeleton(m_Walker, pose, nullptr, math::xform(), m_Work, *m_Local, *m_Global);
        const skeleton::Skeleton& skeleton = *m_Walker.m_Skeleton;
        // Human bones and skeleton nodes are numbered differently, so the node has to be looked
        // up. It also needs axes of its own, since its axes index is used right after.
        const int32_t foot = m_Walker.m_HumanBoneIndex[goal == 0 ? kLeftFoot : kRightFoot];
        const skeleton::Axes& axes = skeleton.m_AxesArray[skeleton.m_Node[foot].m_AxesId];
        const math::xform& ankle = m_Global->m_X[foot];
        // Turns the ankle's global rotation into the muscle frame, whose x axis is the direction
        // of the foot length.
        const math::float4 frame = math::normalizeSafe(math::qmul(ankle.q, axes.m_PostQ));
        // The skeleton's pose is in its real size while goals are in the human's normalised size,
        // hence the division by the scale after the foot length is added.
        const math::float4 position =
            (ankle.t + math::quatMulVec(frame, math::float4{axes.m_Length, 0, 0, 0})) * (1 / m_Walker.m_Scale);
        // For a unit quaternion the conjugate is the inverse, so this undoes the body's rotation.
        const math::float4 inverse = math::qconj(pose.m_RootX.q);
        math::xform goalX;
        // Taking off the root's position removes the forward travel: with an unturned root at z
        // 0.6, a foot at z 0.8 gives a goal at z 0.2. That is why the goals can repeat each cycle
        // while the root moves on.
        goalX.t = math::quatMulVec(inverse, position - pose.m_RootX.t);
        goalX.t.w = 0;
        goalX.q = math::normalizeSafe(math::qmul(inverse, frame));
        return goalX;
    }

private:
    const Human& m_Walker;
    memory::ChainedAllocator m_Allocator;
    // Scratch space for the retarget, kept as a member so it isn't made anew for each goal.
    HumanPose m_Work;
    skeleton::SkeletonPose* m_Local = nullptr;
    skeleton::SkeletonPose* m_Global = nullptr;
};
} // namespace

// Recurses up to the hips, whose parent of -1 ends it, and joins the names with "/". The left
// lower leg gives the names of hips, left upper leg and left lower leg in that order.
std::string WalkerBonePath(int32_t bone)
{
    const int32_t parent = kBones[bone].parent;
    const std::string name = HumanBoneName(bone);
    return parent < 0 ? name : WalkerBonePath(parent) + "/" + name;
}

animationwriter::HumanAvatarDescription WalkerDescription()
{
    animationwriter::HumanAvatarDescription description;
    animationwriter::SkeletonDescription& skeleton = description.skeleton;
    // The character's root has an empty path and takes node 0, which shifts the bones by one: bone
    // b is node b + 1. A parent of -1 thus becomes node 0, and the left lower leg, bone 3 under
    // bone 1, becomes node 4 under node 2.
    skeleton.nodes.push_back({"", -1, math::xform(), -1});
    skeleton::Axes leg;
    leg.m_PreQ = leg.m_PostQ = kLegFrame;
    skeleton::Axes foot;
    foot.m_Length = kFootLength;
    // The positions in this list are the indices given out in the loop: 0 for the legs, 1 for the
    // feet.
    skeleton.axes = {leg, foot};
    for (int32_t bone = 0; bone < kHumanBoneCount; ++bone)
    {
        SkeletonNodeDescription node;
        node.path = WalkerBonePath(bone);
        node.parent = kBones[bone].parent + 1;
        node.localX.t = kBones[bone].t;
        // Covers the four upper and lower leg bones, which works because their constants follow
        // one another. Bones outside both conditions keep the description's default axes.
        if (bone >= kLeftUpperLeg && bone <= kRightLowerLeg)
            node.axes = 0;
        if (bone == kLeftFoot || bone == kRightFoot)
            node.axes = 1;
        skeleton.nodes.push_back(node);
        description.boneNodes[bone] = bone + 1;
    }
    return description;
}

// First lists the curves with their slots, then samples them frame by frame. Curve n of the list
// must be value n of each frame, or a slot would play another curve's samples.
WalkCurves WalkClipCurves(const Human& walker)
{
    const float bodyHeight = walker.m_RootX.t.y;
    WalkCurves walk;
    animationwriter::ClipCurves& curves = walk.curves;
    // Nothing is in the list yet, so the root's curves simply have the indices 0 to 6.
    for (int32_t i = 0; i < 7; ++i)
    {
        walk.names.push_back(std::string("Root") + kTransformCurveNames[i]);
        curves.humanoidCurves.push_back({kRootCurveSlot + i, i});
    }
    for (int32_t goal = 0; goal < 2; ++goal)
        for (int32_t i = 0; i < 7; ++i)
        {
            // The index is the number of names so far, so it must be read before the name is
            // added. The left foot starts at 7, the right foot at 14 and the muscles at 21, for 27
            // curves in all.
            curves.humanoidCurves.push_back({kFootGoalCurveSlot + goal * 7 + i, int32_t(walk.names.size())});
            walk.names.push_back(std::string(kFootGoalNames[goal]) + kTransformCurveNames[i]);
        }
    for (const SwingingMuscle& muscle : kSwinging)
    {
        curves.humanoidCurves.push_back({kMuscleCurveSlot + MuscleNamed(muscle.name), int32_t(walk.names.size())});
        walk.names.push_back(muscle.name);
    }
    // One extra frame puts a sample on the end of the cycle as well as on its start: one second at
    // 30 samples would give 31 frames. The cast drops fractions, so length times rate should be a
    // whole number.
    const int32_t frames = int32_t(kWalkCycleSeconds * kWalkSamplesPerSecond) + 1;
    curves.denseCurveCount = uint32_t(walk.names.size());
    curves.denseFrameCount = frames;
    curves.denseSampleRate = float(kWalkSamplesPerSecond);
    FootGoalSampler feet(walker);
    for (int32_t frame = 0; frame < frames; ++frame)
    {
        const float time = float(frame) / float(kWalkSamplesPerSecond);
        const float cycle = time / kWalkCycleSeconds;
        // A fresh pose for each frame, so muscles outside kSwinging keep their default value.
        HumanPose pose;
        pose.m_RootX.t = {0, bodyHeight, kWalkSpeed * time, 0};
        // The muscles must be set before the goals are sampled below, since the feet are found by
        // retargeting this pose.
        for (const SwingingMuscle& muscle : kSwinging)
            pose.m_DoFArray[MuscleNamed(muscle.name)] = MuscleAt(muscle, cycle);
        // Appended in the order of the names: 7 root values, 14 for the feet, 6 muscles. The sum
        // has to equal denseCurveCount, as the samples are one flat array without separators.
        AppendTransform(pose.m_RootX, curves.denseSamples);
        for (int32_t goal = 0; goal < 2; ++goal)
            AppendTransform(feet.GoalBelowRoot(pose, goal), curves.denseSamples);
        for (const SwingingMuscle& muscle : kSwinging)
            curves.denseSamples.push_back(pose.m_DoFArray[MuscleNamed(muscle.name)]);
    }
    const size_t count = walk.names.size();
    // Pairs each curve's first value with its last, found by skipping (frames - 1) whole frames of
    // `count` values. For the root's z this is 0 and the distance of one cycle; the swinging
    // muscles return to their start apart from rounding.
    for (size_t curve = 0; curve < count; ++curve)
        curves.deltas.push_back({curves.denseSamples[curve], curves.denseSamples[(frames - 1) * count + curve]});
    return walk;
}

// The constant is allocated from the avatar's own allocator and so lives as long as the avatar
// does. Gives null when the description can't be turned into a constant, after destroying the
// half-made object.
Avatar* CreateWalkerAvatar()
{
    Avatar* avatar = CreateObject<Avatar>(kMemAnimation);
    avatar->SetName("Walker");
    const animationwriter::HumanAvatarDescription description = WalkerDescription();
    avatar->m_Avatar = animationwriter::CreateHumanAvatarConstant(description, avatar->m_Allocator);
    if (!avatar->m_Avatar)
    {
        Object::DestroySingle(avatar);
        return nullptr;
    }
    // Maps each path's hash back to its text. The root is left out because its path is empty.
    for (const SkeletonNodeDescription& node : description.skeleton.nodes)
        if (!node.path.empty())
            avatar->m_TOS.Insert(animationwriter::SkeletonPathID(node.path), node.path.c_str());
    // Read after the constant is built, so that its memory is counted.
    avatar->m_AvatarSize = uint32_t(avatar->m_Allocator.GetReservedBytes());
    return avatar;
}

// The avatar must have been built successfully, because its human constant is read without a
// check. Start position, goals and speed are set here by hand and have to agree with the sampled
// curves.
AnimationClip* CreateWalkClip(const Avatar& walker)
{
    const Human& human = *walker.GetConstant()->m_Human;
    const float bodyHeight = human.m_RootX.t.y;
    const WalkCurves walk = WalkClipCurves(human);
    AnimationClip* clip = CreateObject<AnimationClip>(kMemAnimation);
    clip->SetName("Walk");
    // The curves in order; each binding names its humanoid curve as the binding cache does.
    for (const auto& [slot, curve] : walk.curves.humanoidCurves)
    {
        // One binding per curve, in list order, with the slot number as its attribute.
        GenericBinding binding;
        binding.attribute = uint32_t(slot);
        binding.classID = kClassID_Animator;
        binding.customType = kHumanoidMuscleCustomType;
        clip->m_ClipBindingConstant.genericBindings.push_back(binding);
    }
    animation::ClipMuscleConstant* constant = animationwriter::CreateClipMuscleConstant(walk.curves, clip->m_Allocator);
    if (!constant)
    {
        Object::DestroySingle(clip);
        return nullptr;
    }
    // The clip covers one cycle, and looping repeats it. The start and stop times match the first
    // and last samples.
    constant->m_StartTime = 0;
    constant->m_StopTime = kWalkCycleSeconds;
    constant->m_LoopTime = true;
    // The body's height stays in the pose: no vertical root motion, and a body under it keeps
    // the whole of gravity.
    constant->m_LoopBlendPositionY = true;
    constant->m_StartX.t = {0, bodyHeight, 0, 0};
    // The feet's goals at the start, below the root; a cycle leaves them where they were.
    const auto startGoal = [&walk](int32_t goal) {
        // Reads frame 0 just past the root's seven values: the left foot's goal begins at 7 and
        // the right foot's at 14. The values are position then rotation, as AppendTransform wrote
        // them.
        const float* values = &walk.curves.denseSamples[size_t(7 + goal * 7)];
        return math::xform{{values[0], values[1], values[2], 0}, {values[3], values[4], values[5], values[6]},
                           math::kUnitScale};
    };
    constant->m_LeftFootStartX = startGoal(0);
    constant->m_RightFootStartX = startGoal(1);
    // The cycle's root change, taken away from the start at the stop.
    constant->m_DeltaPose.m_RootX.t = {0, 0, -kWalkSpeed * kWalkCycleSeconds, 0};
    // Same speed as the root's curve, which covers kWalkSpeed * kWalkCycleSeconds in one cycle.
    constant->m_AverageSpeed = {0, 0, kWalkSpeed, 0};
    clip->m_MuscleClip = constant;
    clip->m_SampleRate = float(kWalkSamplesPerSecond);
    clip->m_MuscleClipSize = uint32_t(clip->m_Allocator.GetReservedBytes());
    return clip;
}

// One layer with one state machine holding a single state, so the walk plays without any
// transition. Gives null, after destroying the controller, if the constant can't be made.
AnimatorController* CreateWalkerController(AnimationClip& walk)
{
    AnimatorController* controller = CreateObject<AnimatorController>(kMemAnimation);
    controller->SetName("Walking");
    animationwriter::ControllerDescription description;
    description.layers.resize(1);
    animationwriter::StateDescription walking;
    // The second argument is the length of "Walk"; a new name needs a new length and the same text
    // in the table below.
    walking.nameID = ComputeCRC32("Walk", 4);
    // An index into m_AnimationClips, where the walk is added as the first entry further down.
    walking.clips = {0};
    description.stateMachines = {{walking}};
    controller->m_Controller = animationwriter::CreateControllerConstant(description, controller->m_Allocator);
    if (!controller->m_Controller)
    {
        Object::DestroySingle(controller);
        return nullptr;
    }
    controller->m_ControllerSize = uint32_t(controller->m_Allocator.GetBlockCount() * 4096);
    controller->m_TOS.Insert(walking.nameID, "Walk");
    // Stores a reference to the clip, not a copy, so the clip has to stay alive while the
    // controller is used.
    controller->m_AnimationClips.push_back(PPtr<AnimationClip>(&walk));
    return controller;
}
} // namespace humanoidwalker
