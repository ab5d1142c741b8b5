// Animation clips written by the content writer into a serialized file, plain and with packed
// rotations, in both byte orders, and loaded back through the persistent manager.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Content/AnimationFileTestSupport.h"
#include "Content/SerializedFileWriter.h"
#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"

namespace
{
// Builds a live clip with one rotation curve of two keys and one event. Only the name and
// m_Compressed vary between calls, so the expectations below can share all other values.
AnimationClip& MakeClip(const char* name, bool compressed)
{
    AnimationClip& clip = *CreateObject<AnimationClip>(kMemAnimation);
    clip.SetName(name);
    clip.m_Compressed = compressed;
    clip.m_SampleRate = 24;
    QuaternionCurve rotation;
    rotation.path = "Hips/Spine";
    // The second key is a unit quaternion, since 0.6² + 0.8² = 1, and its y of 0.6 is the
    // component checked after loading.
    const KeyframeTpl<Quaternionf> keys[] = {KeyframeTpl<Quaternionf>(0.0f, Quaternionf(0, 0, 0, 1)),
                                             KeyframeTpl<Quaternionf>(1.5f, Quaternionf(0, 0.6f, 0, 0.8f))};
    rotation.curve.Assign(keys, keys + 2);
    clip.m_RotationCurves = {rotation};
    AnimationEvent step;
    // The event lies past the last key at 1.5, so the range reaches 2.0 only if events count
    // towards it as well as curves.
    step.time = 2.0f;
    step.functionName = "Step";
    clip.m_Events = {step};
    return clip;
}

using AnimationClipFileTest = AnimationFileTest;
} // namespace

TEST_F(AnimationClipFileTest, PlainAndPackedClipsLoadFromAFileOfEitherByteOrder)
{
    for (bool bigEndian : {false, true})
    {
        SerializedFileLayout layout;
        layout.bigEndian = bigEndian;
        SerializedFileWriter writer(layout);
        AnimationClip& plain = MakeClip("Walk", false);
        AnimationClip& packed = MakeClip("Run", true);
        // The numbers 1 and 2 are the path IDs looked up after the load; 2 stands for the packed
        // clip in each expectation.
        AddLiveObject(writer, plain, 1);
        AddLiveObject(writer, packed, 2);
        const std::vector<uint8_t> bytes = writer.Write();
        // Each byte order writes to its own path, so the second pass can't read the first pass's
        // file.
        const std::string path = m_Root + (bigEndian ? "/clips-big" : "/clips");
        WriteDiskFile(path, Bytes(bytes.begin(), bytes.end()));

        CreatePersistentManager();
        EXPECT_EQ(GetPersistentManager()->LoadFileCompletely(path), 0);
        for (int64_t pathID : {1, 2})
        {
            // The cast gives null both for a missing object and for one of another type, and the
            // assertion stops the test before the pointer is used.
            auto* clip = dynamic_cast<AnimationClip*>(InstanceIDToObject(
                GetPersistentManager()->GetInstanceIDFromPathAndFileID(path, pathID), kInstanceIDLookupLocked));
            ASSERT_NE(clip, nullptr) << pathID;
            EXPECT_STREQ(clip->GetName(), pathID == 1 ? "Walk" : "Run");
            EXPECT_EQ(clip->m_Compressed, pathID == 2);
            EXPECT_EQ(clip->m_SampleRate, 24.0f);
            ASSERT_EQ(clip->m_RotationCurves.size(), 1u);
            const AnimationCurveQuat& curve = clip->m_RotationCurves[0].curve;
            EXPECT_EQ(clip->m_RotationCurves[0].path, "Hips/Spine");
            ASSERT_EQ(curve.GetKeyCount(), 2);
            EXPECT_EQ(curve.GetKey(1).time, 1.5f);
            // A tolerance of 0 demands the exact float from the plain clip, while packing the
            // rotation may lose a little precision.
            EXPECT_NEAR(curve.GetKey(1).value.y, 0.6f, pathID == 2 ? 0.002f : 0.0f);
            // Woken after the load: the range is computed afresh.
            EXPECT_EQ(clip->GetRange(), (std::pair<float, float>(0.0f, 2.0f)));
        }
        // Objects go before the manager they were loaded through, and the next byte order starts
        // with a new manager and no clips left over.
        DestroyAllLiveObjects();
        CleanupPersistentManager();
    }
}
