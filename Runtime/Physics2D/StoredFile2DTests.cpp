// Joints, polygons and effectors written into a serialized file and read back by the file's own
// reader, the way a player loads them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Content/PlayerDataFolder.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Files/FileOperations.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/BuoyancyEffector2D.h"
#include "Runtime/Physics2D/Effector2D.h"
#include "Runtime/Physics2D/Joint2D.h"
#include "Runtime/Physics2D/DistanceJoint2D.h"
#include "Runtime/Physics2D/HingeJoint2D.h"
#include "Runtime/Physics2D/Physics2DTestSupport.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Serialize/Files/SerializedFile.h"

namespace
{
// The file is read from the memory file system, made for the test.
class StoredFile2DTest : public Physics2DTest
{
protected:
    // The base fixture comes up first; the memory file system is then acquired from the new file
    // system so that the mem: paths below resolve.
    void SetUp() override
    {
        Physics2DTest::SetUp();
        CreateFileSystem();
        GetFileSystem().AcquireMemoryFileSystem();
    }
    // Undoes SetUp in reverse order.
    void TearDown() override
    {
        DestroyFileSystem();
        Physics2DTest::TearDown();
    }
};

// Live objects are set up once with recognisable values, then written, read into new objects and
// compared in four layouts: both byte orders, with and without type trees. A transfer whose
// reading and writing disagree in order or alignment shows up as a wrong value here.
TEST_F(StoredFile2DTest, JointsPolygonsAndEffectorsReadBackFromAFileInEveryLayout)
{
    Kolvi::GameObject& anchor = Make("Anchor", {"Rigidbody2D"});
    // Nine joint components, the number the joint counter must reach at the end of a pass.
    Kolvi::GameObject& swing = Make("Swing", {"Rigidbody2D", "HingeJoint2D", "DistanceJoint2D", "SpringJoint2D", "SliderJoint2D",
                                              "WheelJoint2D", "FixedJoint2D", "FrictionJoint2D", "RelativeJoint2D", "TargetJoint2D"});
    // The cast skips the components that are not joints. The break force lives in the shared base,
    // so one value can be checked on all nine classes.
    for (int32_t i = 0; i < swing.GetComponentCount(); ++i)
        if (auto* joint = dynamic_cast<Joint2D*>(&swing.GetComponentAtIndex(i)))
        {
            joint->SetConnectedBody(anchor.QueryComponent<Rigidbody2D>());
            joint->SetBreakForce(150.0f);
        }
    // Two different values, so that lower and upper read in swapped order would be noticed.
    swing.QueryComponent<HingeJoint2D>()->SetLimits(JointAngleLimits2D{-30.0f, 45.0f});
    auto& distance = *swing.QueryComponent<DistanceJoint2D>();
    // Turned off so that 2.5 stands as the explicit distance; the flag itself is checked after
    // reading too.
    distance.SetAutoConfigureDistance(false);
    distance.SetDistance(2.5f);
    Kolvi::GameObject& rock = Make("Rock", {"PolygonCollider2D"});
    SpriteOutlinePaths& outline = rock.QueryComponent<PolygonCollider2D>()->GetPaths();
    outline.assign(2, dynamic_array<Vector2f>(kMemTempAlloc));
    // The paths have different lengths, a square of 4 corners and a triangle of 3, so a mixed-up
    // path or count is caught.
    for (const Vector2f& corner : {Vector2f(-2, -2), Vector2f(-2, 2), Vector2f(2, 2), Vector2f(2, -2)})
        outline[0].push_back(corner);
    for (const Vector2f& corner : {Vector2f(-1, -1), Vector2f(1, -1), Vector2f(0, 1)})
        outline[1].push_back(corner);
    // The order matters: the three objects here take indices 0 to 2 and the effector zones follow
    // from 3.
    std::vector<Kolvi::GameObject*> gameObjects = {&anchor, &swing, &rock};
    for (const char* effectorClass : {"AreaEffector2D", "PointEffector2D", "BuoyancyEffector2D", "PlatformEffector2D", "SurfaceEffector2D"})
    {
        Kolvi::GameObject& zone = Make(effectorClass, {"BoxCollider2D", effectorClass});
        zone.QueryComponent<BoxCollider2D>()->SetUsedByEffector(true);
        zone.QueryComponent<Effector2D>()->SetUseColliderMask(true);
        // Bits 0 and 2, a pattern that tells a stored mask from one with all or no bits set.
        zone.QueryComponent<Effector2D>()->SetColliderMask(0x5u);
        gameObjects.push_back(&zone);
    }
    // Index 5 is the third zone, BuoyancyEffector2D. Reordering the class list or adding an object
    // before it makes the query below miss.
    Kolvi::GameObject& pool = *gameObjects[5];
    pool.QueryComponent<BuoyancyEffector2D>()->SetSurfaceLevel(0.25f);
    pool.QueryComponent<BuoyancyEffector2D>()->SetDensity(2.0f);

    std::vector<std::pair<int64_t, Object*>> objects;
    for (Kolvi::GameObject* gameObject : gameObjects)
    {
        // Identifiers count up from 1, as the size is taken before the push: the anchor object
        // gets 1 and its components follow from 2.
        objects.push_back({int64_t(objects.size() + 1), gameObject});
        for (int32_t i = 0; i < gameObject->GetComponentCount(); ++i)
            objects.push_back({int64_t(objects.size() + 1), &gameObject->GetComponentAtIndex(i)});
    }

    ASSERT_TRUE(CreateDirectory("mem:/physics2d"));
    const char* path = "mem:/physics2d/stored";
    for (const bool bigEndian : {false, true})
        for (const bool typeTrees : {true, false})
        {
            // Names the layout in a failure message, since the same checks run four times.
            SCOPED_TRACE(std::string(bigEndian ? "big endian" : "little endian") + (typeTrees ? ", type trees" : ""));
            SerializedFileLayout layout;
            layout.bigEndian = bigEndian;
            layout.typeTrees = typeTrees;
            const std::vector<uint8_t> bytes = BuildFileOfLiveObjects(layout, objects);
            // Each pass overwrites the same path. The reader is local to the loop body, so the
            // previous one is gone before the next write.
            ASSERT_TRUE(WriteBytesToFile(bytes.data(), bytes.size(), path));
            SerializedFile file;
            ASSERT_EQ(file.InitializeRead(path, {}, kSerializedFileBlockSize, 0), SerializedFile::kInitializeRead);
            ASSERT_EQ(file.GetObjects().size(), objects.size());
            // These counters prove that the checks ran: a cast that matches nothing would
            // otherwise pass silently.
            int32_t checked = 0;
            int32_t joints = 0;
            int32_t effectors = 0;
            for (const ObjectInfo& info : file.GetObjects())
            {
                // The object is made from the class ID found in the file, so this also needs the
                // class to be registered.
                Object* object = GetClassRegistry()->ProduceObject(info.classID, 0, kMemBaseObject, kCreateObjectDefault);
                ASSERT_NE(object, nullptr) << info.classID;
                file.ReadObject(info.localIdentifier, kReadObjectForLoadingThread, true, nullptr, nullptr, *object);
                // Stands apart from the chain below because a hinge or distance joint must be
                // counted here and also get its own checks.
                if (auto* readJoint = dynamic_cast<Joint2D*>(object))
                {
                    EXPECT_FLOAT_EQ(readJoint->GetBreakForce(), 150.0f);
                    ++joints;
                }
                if (auto* readEffector = dynamic_cast<Effector2D*>(object))
                {
                    EXPECT_TRUE(readEffector->GetUseColliderMask());
                    EXPECT_EQ(readEffector->GetColliderMask(), 0x5u);
                    ++effectors;
                }
                if (auto* readHinge = dynamic_cast<HingeJoint2D*>(object))
                {
                    EXPECT_FLOAT_EQ(readHinge->GetLimits().m_LowerAngle, -30.0f);
                    EXPECT_FLOAT_EQ(readHinge->GetLimits().m_UpperAngle, 45.0f);
                    ++checked;
                }
                else if (auto* readDistance = dynamic_cast<DistanceJoint2D*>(object))
                {
                    EXPECT_FALSE(readDistance->GetAutoConfigureDistance());
                    EXPECT_FLOAT_EQ(readDistance->GetDistance(), 2.5f);
                    ++checked;
                }
                else if (auto* readPolygon = dynamic_cast<PolygonCollider2D*>(object))
                {
                    // The sizes of the outer array and the second path are asserted, not just
                    // expected, because the lines after them index into both.
                    ASSERT_EQ(readPolygon->GetPaths().size(), 2u);
                    EXPECT_EQ(readPolygon->GetPaths()[0].size(), 4u);
                    ASSERT_EQ(readPolygon->GetPaths()[1].size(), 3u);
                    // The last corner of the last path; it comes out right only if the counts and
                    // corners before it were read at their proper places.
                    EXPECT_EQ(readPolygon->GetPaths()[1][2], Vector2f(0, 1));
                    ++checked;
                }
                else if (auto* readPool = dynamic_cast<BuoyancyEffector2D*>(object))
                {
                    EXPECT_FLOAT_EQ(readPool->GetSurfaceLevel(), 0.25f);
                    EXPECT_FLOAT_EQ(readPool->GetDensity(), 2.0f);
                    ++checked;
                }
                // The test owns what it produced and frees it before the next object.
                Object::DestroySingle(object);
            }
            // One hinge, one distance joint, one polygon and one buoyancy effector.
            EXPECT_EQ(checked, 4);
            EXPECT_EQ(joints, 9);
            EXPECT_EQ(effectors, 5);
        }
}
}  // namespace
