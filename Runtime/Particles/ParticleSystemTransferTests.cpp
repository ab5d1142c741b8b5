// The particle system's stored form: every module node in its order, every transfer kind giving
// back what was written, the node a tree lacks kept, the upgrade of the oldest records and what
// a read leaves in the playback state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Particles/CurveTestSupport.h"
#include "Runtime/Particles/MinMaxTransfers.h"
#include "Runtime/Particles/ParticleSystemTestSupport.h"
#include "Runtime/Serialize/ObjectModel/ObjectModelTestSupport.h"
#include "Runtime/Serialize/Transfer/TransferTestSupport.h"

namespace
{
// Every module switched from its defaults in one setting or more.
void ChangeEverything(ParticleSystem& system)
{
    ParticleMainSettings& main = system.GetMainSettings();
    main.lengthInSec = 3.0f;
    main.randomSeed = 77;
    main.moveWithTransform = false;
    // Differs from a new system's mode, which is what makes a read set transformChangedPending.
    main.scalingMode = kParticleScalingHierarchy;
    ParticleSystemModules& m = system.GetModules();
    m.initial.maxNumParticles = 321;
    m.shape.type = kShapeBox;
    m.shape.boxY = 4.0f;
    m.shape.randomDirection = true;
    m.emission.rate.scalar = 12.0f;
    m.size.enabled = true;
    m.size.curve.scalar = 0.5f;
    m.rotation.separateAxes = true;
    m.color.gradient.maxColor = ColorRGBA32(1, 2, 3, 4);
    m.uv.tilesX = 4;
    m.uv.cycles = 3.0f;
    m.velocity.inWorldSpace = true;
    m.velocity.z.minMaxState = kMinMaxCurve;
    // Two keys, so that a count of 2 after a read shows that the curve's keys were carried and not
    // only its state.
    curvetest::SetKeys(m.velocity.z.maxCurve, {curvetest::Key(0.0f, 1.0f), curvetest::Key(1.0f, 3.0f)});
    m.inheritVelocity.m_Mode = kInheritVelocityCurrent;
    m.force.randomizePerFrame = true;
    m.force.y.scalar = -2.0f;
    m.externalForces.multiplier = 2.5f;
    m.clampVelocity.dampen = 0.25f;
    m.clampVelocity.separateAxis = true;
    m.sizeBySpeed.range = Vector2f(1.0f, 4.0f);
    m.rotationBySpeed.range = Vector2f(2.0f, 6.0f);
    m.colorBySpeed.gradient.minMaxState = kMinMaxTwoColors;
    m.collision.quality = 2;
    m.collision.radiusScale = 3.0f;
    m.collision.collidesWith.m_Bits = 0x0F;
    m.sub.enabled = true;
    // The system refers to itself, so no second object is needed for a reference that is not null.
    m.sub.subEmitterDeath1 = PPtr<ParticleSystem>(&system);
}

// The stored form of version 1: the delay a float, the inherited share in the Initial module.
struct StoredInitialVersion1
{
    // The name must be that of the current module: a checked read takes a module node only if its
    // type matches, as the test with a changed node type shows.
    static const char* GetTypeString() { return "InitialModule"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(enabled, "enabled");
        // Padding after the one-byte flag, so that the int32 behind it starts aligned.
        transfer.Align();
        transfer.Transfer(maxNumParticles, "maxNumParticles");
        transfer.Transfer(inheritVelocity, "inheritVelocity");
    }
    bool enabled = true;
    int32_t maxNumParticles = 50;
    float inheritVelocity = 0.0f;
};

// Only the fields that the upgrade test checks are declared; a read by type tree does not need the
// others to be there.
struct StoredSystemVersion1
{
    static constexpr const char* kClassName = "ParticleSystem";
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(lengthInSec, "lengthInSec");
        // A bare float here, where the current form holds a curve; the read has to turn it into
        // the curve's scalar.
        transfer.Transfer(startDelay, "startDelay");
        transfer.Transfer(initial, "InitialModule");
    }
    float lengthInSec = 4.0f;
    float startDelay = 0.5f;
    StoredInitialVersion1 initial;
};

// The names of the record's children, in order.
std::vector<std::string> ChildNames(const TypeTree& tree)
{
    std::vector<std::string> names;
    for (TypeTreeCursor child = tree.Root().FirstChild(); child; child = child.NextSibling())
        names.push_back(child.Name());
    return names;
}
} // namespace

TEST_F(ParticleSystemTest, TheRecordHoldsTheMainSettingsThenSeventeenModuleNodesInOrder)
{
    ParticleSystem& system = NewSystem();
    const TypeTree tree = TreeOf(system);
    EXPECT_STREQ(tree.Root().Type(), "ParticleSystem");
    EXPECT_EQ(tree.Root().GetNode().m_Version, 2);
    // The game object reference, nine settings and seventeen modules. The order is part of the
    // format: a plain read gets no type tree and relies on position, so a moved, added or dropped
    // field would shift what follows it.
    const std::vector<std::string> expected = {
        "m_GameObject", "lengthInSec", "startDelay", "speed", "randomSeed", "looping", "prewarm", "playOnAwake",
        "moveWithTransform", "scalingMode", "InitialModule", "ShapeModule", "EmissionModule", "SizeModule",
        "RotationModule", "ColorModule", "UVModule", "VelocityModule", "InheritVelocityModule", "ForceModule",
        "ExternalForcesModule", "ClampVelocityModule", "SizeBySpeedModule", "RotationBySpeedModule",
        "ColorBySpeedModule", "CollisionModule", "SubModule"};
    EXPECT_EQ(ChildNames(tree), expected);
    // Three modules are taken as samples: the node's type equals its name, and the enabled flag
    // comes first.
    for (const char* module : {"ShapeModule", "CollisionModule", "UVModule"})
    {
        const TypeTreeCursor node = tree.Root().FindChildByPath(module);
        EXPECT_STREQ(node.Type(), module);
        EXPECT_STREQ(node.FirstChild().Name(), "enabled") << module;
    }
    EXPECT_EQ(tree.Root().FindChildByPath("ShapeModule").GetNode().m_Version, 2);
    EXPECT_EQ(tree.Root().FindChildByPath("CollisionModule").GetNode().m_Version, 2);
}

TEST_F(ParticleSystemTest, EveryReadingKindGivesBackWhatWasWritten)
{
    ParticleSystem& written = NewSystem();
    ChangeEverything(written);
    // One set of bytes feeds the three readers, so a difference between them comes from the way of
    // reading and not from the data.
    const std::vector<uint8_t> bytes = WriteObjectBytes(written);
    const TypeTree tree = TreeOf(written);

    ParticleSystem& plain = NewSystem("Plain");
    // This read gets the bytes alone and works because writer and reader walk the same fields in
    // the same order.
    ReadObjectBytes<ReadTransfer>(plain, bytes);
    ParticleSystem& checked = NewSystem("Checked");
    ReadObjectBytes<CheckedReadTransfer>(checked, bytes, 0, nullptr, &tree);
    ParticleSystem& swapped = NewSystem("Swapped");
    // The bytes are first turned to the other byte order, for which the tree supplies the layout
    // of the fields; the read turns them back.
    ReadObjectBytes<SwappedReadTransfer>(swapped, OtherByteOrder(tree, bytes));
    for (ParticleSystem* read : {&plain, &checked, &swapped})
    {
        // The game object reference is the reader's own; everything after it must match.
        read->GetModules().sub.subEmitterDeath1 = PPtr<ParticleSystem>(&written);
        // Sizes are compared rather than contents, because each reader writes a reference to its
        // own game object.
        EXPECT_EQ(WriteObjectBytes(*read).size(), bytes.size());
        const ParticleSystemModules& m = read->GetModules();
        EXPECT_EQ(read->GetMainSettings().lengthInSec, 3.0f);
        EXPECT_EQ(read->GetMainSettings().randomSeed, 77u);
        EXPECT_EQ(m.initial.maxNumParticles, 321);
        EXPECT_EQ(m.shape.type, kShapeBox);
        EXPECT_EQ(m.shape.boxY, 4.0f);
        EXPECT_TRUE(m.shape.randomDirection);
        EXPECT_EQ(m.emission.rate.scalar, 12.0f);
        EXPECT_TRUE(m.size.enabled);
        EXPECT_EQ(m.size.curve.scalar, 0.5f);
        EXPECT_TRUE(m.rotation.separateAxes);
        EXPECT_EQ(m.color.gradient.maxColor, ColorRGBA32(1, 2, 3, 4));
        EXPECT_EQ(m.uv.tilesX, 4);
        EXPECT_EQ(m.uv.cycles, 3.0f);
        EXPECT_TRUE(m.velocity.inWorldSpace);
        EXPECT_EQ(m.velocity.z.maxCurve.GetKeyCount(), 2);
        EXPECT_EQ(m.inheritVelocity.m_Mode, int32_t(kInheritVelocityCurrent));
        EXPECT_TRUE(m.force.randomizePerFrame);
        EXPECT_EQ(m.force.y.scalar, -2.0f);
        EXPECT_EQ(m.externalForces.multiplier, 2.5f);
        EXPECT_EQ(m.clampVelocity.dampen, 0.25f);
        EXPECT_TRUE(m.clampVelocity.separateAxis);
        EXPECT_EQ(m.sizeBySpeed.range, Vector2f(1.0f, 4.0f));
        EXPECT_EQ(m.rotationBySpeed.range, Vector2f(2.0f, 6.0f));
        EXPECT_EQ(m.colorBySpeed.gradient.minMaxState, kMinMaxTwoColors);
        EXPECT_EQ(m.collision.quality, 2);
        EXPECT_EQ(m.collision.radiusScale, 3.0f);
        EXPECT_EQ(m.collision.collidesWith.m_Bits, 0x0Fu);
        EXPECT_TRUE(m.sub.enabled);
        EXPECT_TRUE(read->GetState().proceduralInvalidated) << "non-procedural until awoken or played";
        EXPECT_TRUE(read->GetState().transformChangedPending) << "the read changed the scaling mode";
    }
}

TEST_F(ParticleSystemTest, AModuleNodeOfAnotherTypeLeavesThatModuleAtItsDefaults)
{
    ParticleSystem& written = NewSystem();
    ChangeEverything(written);
    TypeTree tree = TreeOf(written);
    // Only the tree is changed. The bytes still hold the gradient that was written, and the read
    // has to step over it to reach the next module.
    tree.SetType(tree.Root().FindChildByPath("ColorModule"), "SomethingElse");
    ParticleSystem& read = NewSystem("Read");
    ReadObjectBytes<CheckedReadTransfer>(read, WriteObjectBytes(written), 0, nullptr, &tree);
    EXPECT_EQ(read.GetModules().color.gradient.maxColor, ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(read.GetModules().uv.tilesX, 4) << "the next node is read";
}

TEST_F(ParticleSystemTest, ATreeWithoutTheSubEmitterNodeLeavesThatModuleAsItWas)
{
    ParticleSystem& written = NewSystem();
    ChangeEverything(written);
    TypeTree tree = TreeOf(written);
    // Renamed instead of removed, so the tree still describes the bytes while a lookup of
    // SubModule finds nothing.
    tree.SetName(tree.Root().FindChildByPath("SubModule"), "SomethingElse");
    ParticleSystem& read = NewSystem("Read");
    // A reference set before the read tells a module left alone from one put back to its defaults.
    read.GetModules().sub.subEmitterBirth = PPtr<ParticleSystem>(&read);
    ReadObjectBytes<CheckedReadTransfer>(read, WriteObjectBytes(written), 0, nullptr, &tree);
    // The writer had the flag set and a death emitter, so false and a null reference show that
    // nothing of the node came through.
    EXPECT_FALSE(read.GetModules().sub.enabled);
    EXPECT_EQ(read.GetModules().sub.subEmitterBirth, PPtr<ParticleSystem>(&read));
    EXPECT_EQ(read.GetModules().sub.subEmitterDeath1, PPtr<ParticleSystem>());
    EXPECT_EQ(read.GetModules().collision.quality, 2) << "the nodes before it are read";
}

TEST_F(ParticleSystemTest, ReadsClampWhatTheyRead)
{
    ParticleSystem& written = NewSystem();
    ParticleSystemModules& m = written.GetModules();
    // These values lie outside their ranges and are written straight to the fields; the checks are
    // made on the reader, after the read.
    m.shape.angle = 120.0f;
    m.uv.tilesX = 0;
    m.colorBySpeed.range = Vector2f(5.0f, 1.0f);
    m.clampVelocity.dampen = 4.0f;
    m.collision.radiusScale = 0.0f;
    written.GetMainSettings().lengthInSec = 0.0f;
    ParticleSystem& read = NewSystem("Read");
    ReadObjectBytes<ReadTransfer>(read, WriteObjectBytes(written));
    EXPECT_EQ(read.GetModules().shape.angle, 90.0f);
    EXPECT_EQ(read.GetModules().uv.tilesX, 1);
    // The range came in reversed, as 5 to 1. The lower end is brought to 0.001 below the upper end
    // of 1, which gives 0.999 and keeps the range from being empty.
    EXPECT_EQ(read.GetModules().colorBySpeed.range.x, 1.0f - 0.001f);
    EXPECT_EQ(read.GetModules().clampVelocity.dampen, 1.0f);
    EXPECT_EQ(read.GetModules().collision.radiusScale, 0.01f);
    // The length has a floor of 0.1 s, so a stored 0 does not make a cycle without duration.
    EXPECT_EQ(read.GetMainSettings().lengthInSec, 0.1f);
}

TEST_F(ParticleSystemTest, AVersionOneInheritedShareBecomesTheInheritVelocityModule)
{
    // Two sides of the upgrade: 0.5 must come back as an enabled module with the constant 0.5, and
    // 0 as a disabled one.
    for (const float share : {0.5f, 0.0f})
    {
        StoredSystemVersion1 stored;
        stored.initial.inheritVelocity = share;
        // The tree is made from the version 1 structs, so the read sees the old version numbers
        // and the float delay and can choose the upgrade by them.
        const TypeTree tree = StoredTypeTree(stored);
        ParticleSystem& read = NewSystem("Old");
        ReadObjectBytes<CheckedReadTransfer>(read, WriteRootToBytes(stored), 0, nullptr, &tree);
        const InheritVelocityModule& inherit = read.GetModules().inheritVelocity;
        EXPECT_EQ(read.GetMainSettings().lengthInSec, 4.0f);
        EXPECT_EQ(read.GetMainSettings().startDelay.scalar, 0.5f) << "the old delay was a float";
        EXPECT_EQ(read.GetModules().initial.maxNumParticles, 50);
        EXPECT_EQ(inherit.enabled, share > 0.0f) << share;
        if (share > 0.0f)
        {
            EXPECT_EQ(inherit.m_Curve.minMaxState, kMinMaxScalar);
            EXPECT_EQ(inherit.m_Curve.scalar, 0.5f);
        }
    }
}
