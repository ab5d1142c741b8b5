// The stored forms of the five effectors: their fields in order under their type names, the
// base's mask, and the binary forms in both byte orders.
#include <string>
#include <vector>

#include "Runtime/Physics2D/AreaEffector2D.h"
#include "Runtime/Physics2D/BuoyancyEffector2D.h"
#include "Runtime/Physics2D/Physics2DTestSupport.h"
#include "Runtime/Physics2D/PlatformEffector2D.h"
#include "Runtime/Physics2D/PointEffector2D.h"
#include "Runtime/Physics2D/SurfaceEffector2D.h"
#include "Runtime/Serialize/Transfer/MemorySerialization.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"

namespace
{
using EffectorLayouts2DTest = Physics2DTest;

// "name:type" of each child of the root after the behaviour part.
std::vector<std::string> FieldsAfterBehaviour(Object& object)
{
    TypeTree tree;
    GenerateTypeTree(object, tree, 0);
    std::vector<std::string> fields;
    // Stays false until m_Enabled has gone by; a tree without that field gives an empty list.
    bool afterEnabled = false;
    for (TypeTreeCursor child = tree.Root().FirstChild(); child; child = child.NextSibling())
    {
        if (afterEnabled)
            fields.push_back(std::string(child.Name()) + ":" + child.Type());
        // Updated after the push, so m_Enabled itself is left out and the list starts with the
        // next child.
        afterEnabled = afterEnabled || std::string(child.Name()) == "m_Enabled";
    }
    return fields;
}

// Platform data of the names the fields had before.
struct StoredPlatform
{
    // The stored data goes under the real effector's type name, though this struct is a
    // stand-alone description of the layout.
    static constexpr const char* kClassName = "PlatformEffector2D";
    bool oneWay = false;
    bool sideFriction = true;
    bool sideBounce = true;
    float sideAngleVariance = 12.0f;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(oneWay, "m_OneWay");
        transfer.Transfer(sideFriction, "m_SideFriction");
        transfer.Transfer(sideBounce, "m_SideBounce");
        // Three one-byte switches come before a float, so the stream is padded here; the reader
        // has to skip the same padding.
        transfer.Align();
        transfer.Transfer(sideAngleVariance, "m_SideAngleVariance");
    }
};

// Makes an effector with its reset values and no game object. The caller owns it and must destroy
// it with DestroySingle.
template <class Effector>
Effector& Fresh()
{
    Effector* effector = CreateObject<Effector>(kMemBaseObject);
    effector->Reset();
    return *effector;
}
} // namespace

TEST_F(EffectorLayouts2DTest, EachEffectorStoresItsFieldsInOrder)
{
    const std::vector<std::string> base = {"m_UseColliderMask:bool", "m_ColliderMask:BitField"};
    // Takes the list by value and puts the two base fields in front, so each row below spells out
    // just its own class's fields.
    const auto with = [&](std::vector<std::string> own) {
        own.insert(own.begin(), base.begin(), base.end());
        return own;
    };
    struct Case
    {
        Object* effector;
        std::vector<std::string> fields;
    };
    // All five effectors are created while this table is built, and the loop destroys each one
    // after its check.
    const Case cases[] = {
        {&Fresh<AreaEffector2D>(),
         with({"m_UseGlobalAngle:bool", "m_ForceAngle:float", "m_ForceMagnitude:float", "m_ForceVariation:float",
               "m_Drag:float", "m_AngularDrag:float", "m_ForceTarget:UInt8"})},
        {&Fresh<PointEffector2D>(),
         with({"m_ForceMagnitude:float", "m_ForceVariation:float", "m_DistanceScale:float", "m_Drag:float",
               "m_AngularDrag:float", "m_ForceSource:UInt8", "m_ForceTarget:UInt8", "m_ForceMode:UInt8"})},
        {&Fresh<BuoyancyEffector2D>(),
         with({"m_SurfaceLevel:float", "m_Density:float", "m_LinearDrag:float", "m_AngularDrag:float",
               "m_FlowAngle:float", "m_FlowMagnitude:float", "m_FlowVariation:float"})},
        {&Fresh<PlatformEffector2D>(),
         with({"m_UseOneWay:bool", "m_UseOneWayGrouping:bool", "m_SurfaceArc:float", "m_UseSideFriction:bool",
               "m_UseSideBounce:bool", "m_SideArc:float"})},
        {&Fresh<SurfaceEffector2D>(),
         with({"m_Speed:float", "m_SpeedVariation:float", "m_ForceScale:float", "m_UseContactForce:bool",
               "m_UseFriction:bool", "m_UseBounce:bool"})},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.effector->GetClassID());
        // The comparison covers names, types and order at once, so a field moved, renamed or added
        // without changing this table fails. It does not abort the test, so the effector below is
        // still destroyed.
        EXPECT_EQ(FieldsAfterBehaviour(*c.effector), c.fields);
        Object::DestroySingle(c.effector);
    }
}

TEST_F(EffectorLayouts2DTest, TheMaskIsAVersionTwoBitFieldAndTheAreaEffectorVersionTwo)
{
    AreaEffector2D& area = Fresh<AreaEffector2D>();
    TypeTree tree;
    GenerateTypeTree(area, tree, 0);
    // The version belongs to the area effector's own class and not to the shared base; the
    // platform at the end of the test still has version 1.
    EXPECT_EQ(tree.Root().GetNode().m_Version, 2);
    const TypeTreeCursor mask = tree.Root().FindChildByPath("m_ColliderMask");
    EXPECT_EQ(mask.GetNode().m_Version, 2);
    // Just the lowest bit is looked at on the mask itself, while the flags of its m_Bits child are
    // compared whole.
    EXPECT_EQ(mask.GetNode().m_MetaFlag & 1u, 1u);
    EXPECT_STREQ(mask.FirstChild().Name(), "m_Bits");
    EXPECT_EQ(mask.FirstChild().GetNode().m_MetaFlag, 0x400001u);
    EXPECT_EQ(tree.Root().FindChildByPath("m_UseColliderMask").GetNode().m_MetaFlag & 1u, 1u);
    Object::DestroySingle(&area);

    PlatformEffector2D& platform = Fresh<PlatformEffector2D>();
    TypeTree platformTree;
    GenerateTypeTree(platform, platformTree, 0);
    EXPECT_EQ(platformTree.Root().GetNode().m_Version, 1);
    Object::DestroySingle(&platform);
}

TEST_F(EffectorLayouts2DTest, BinaryFormsKeepEveryValueInBothByteOrders)
{
    // Each pass writes and reads with the same flags; the form does not say which byte order it is
    // in, so the reader has to be told.
    for (const uint32_t flags : {0u, uint32_t(kTransferSwapEndian)})
    {
        SCOPED_TRACE(flags);
        PlatformEffector2D& platform = Fresh<PlatformEffector2D>();
        // The values set here differ from the reset state, where the mask is on and accepts every
        // layer, so a field lost on the way shows up as its default in the copy.
        platform.SetUseColliderMask(false);
        // The bytes are not symmetric: swapped on one side only, the mask would come back as
        // 0x0FF0F000.
        platform.SetColliderMask(0x00F0F00Fu);
        platform.SetSurfaceArc(123.0f);
        platform.SetSideArc(7.0f);
        platform.SetUseSideBounce(true);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToMemory(platform, bytes, flags);
        PlatformEffector2D& copy = Fresh<PlatformEffector2D>();
        ReadObjectFromMemory(copy, bytes, flags);
        EXPECT_FALSE(copy.GetUseColliderMask());
        EXPECT_EQ(copy.GetColliderMask(), 0x00F0F00Fu);
        EXPECT_EQ(copy.GetSurfaceArc(), 123.0f);
        EXPECT_EQ(copy.GetSideArc(), 7.0f);
        EXPECT_TRUE(copy.GetUseSideBounce());
        // Never set, so it keeps its reset value of false next to the true bounce switch; two
        // neighbouring switches read in the wrong order would show.
        EXPECT_FALSE(copy.GetUseSideFriction());
        Object::DestroySingle(&copy);
        Object::DestroySingle(&platform);

        PointEffector2D& point = Fresh<PointEffector2D>();
        point.SetForceMagnitude(3.5f);
        point.SetDistanceScale(2.0f);
        // Source 1, target left at 0 and mode 2 lie next to each other as single bytes, and three
        // different values reveal a shift or a swap among them.
        point.SetForceSource(1);
        point.SetForceMode(2);
        // The buffer is used again, so the platform's bytes are dropped before the point effector
        // is written.
        bytes.clear();
        WriteObjectToMemory(point, bytes, flags);
        PointEffector2D& pointCopy = Fresh<PointEffector2D>();
        ReadObjectFromMemory(pointCopy, bytes, flags);
        EXPECT_EQ(pointCopy.GetForceMagnitude(), 3.5f);
        EXPECT_EQ(pointCopy.GetDistanceScale(), 2.0f);
        EXPECT_EQ(pointCopy.GetForceSource(), 1);
        EXPECT_EQ(pointCopy.GetForceTarget(), 0);
        EXPECT_EQ(pointCopy.GetForceMode(), 2);
        Object::DestroySingle(&pointCopy);
        Object::DestroySingle(&point);
    }
}

TEST_F(EffectorLayouts2DTest, PlatformDataUnderItsOlderNamesLoads)
{
    StoredPlatform stored;
    PlatformEffector2D& platform = Fresh<PlatformEffector2D>();
    // Loads data that has the older names and none of the base's mask fields, so the values must
    // be matched by name and not by position.
    ReadCheckedFromStoredLayout(platform, stored);
    // Each older switch lands in its renamed field: m_OneWay here, then m_SideFriction and
    // m_SideBounce.
    EXPECT_FALSE(platform.GetUseOneWay());
    EXPECT_TRUE(platform.GetUseSideFriction());
    EXPECT_TRUE(platform.GetUseSideBounce());
    // The older m_SideAngleVariance becomes the side arc with its number unchanged, 12 in and 12
    // out.
    EXPECT_EQ(platform.GetSideArc(), 12.0f);
    // Written again, the values come back under the current names.
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    // Saving goes through the current layout, so the second load no longer depends on the older
    // names.
    WriteObjectToMemory(platform, bytes, 0);
    PlatformEffector2D& copy = Fresh<PlatformEffector2D>();
    ReadObjectFromMemory(copy, bytes, 0);
    EXPECT_EQ(copy.GetSideArc(), 12.0f);
    // Entries 0 and 1 are the base's mask fields, so entry 2 is the platform's first own field.
    EXPECT_EQ(FieldsAfterBehaviour(copy)[2], "m_UseOneWay:bool");
    Object::DestroySingle(&copy);
    Object::DestroySingle(&platform);
}
