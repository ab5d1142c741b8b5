// The main settings: their stored form within the system's record, the version-1 form, and the
// consistency check's bounds.
#include "Runtime/Particles/ParticleMainSettings.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Particles/MinMaxTransfers.h"
#include "Runtime/Serialize/Transfer/TransferTestSupport.h"

namespace
{
// The system's record as far as the settings go: they stand directly in it.
struct SettingsRecord
{
    // The same class name as the version-1 record below, so that data stored by the one can be
    // read into the other.
    static constexpr const char* kClassName = "ParticleSystem";
    ParticleMainSettings settings;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The version must be declared before the settings are transferred: their Transfer asks
        // for it to choose between the plain float delay and the full curve.
        transfer.SetVersion(2);
        settings.Transfer(transfer);
    }
};

// Version 1 stored the delay as a float and had no scaling mode.
struct SettingsRecordVersion1
{
    static constexpr const char* kClassName = "ParticleSystem";
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Marks the data as version 1, which sends the reading settings down their old-record
        // branch.
        transfer.SetVersion(1);
        transfer.Transfer(lengthInSec, "lengthInSec");
        transfer.Transfer(startDelay, "startDelay");
        transfer.Transfer(speed, "speed");
        transfer.Transfer(randomSeed, "randomSeed");
        transfer.Transfer(looping, "looping");
        transfer.Transfer(prewarm, "prewarm");
        transfer.Transfer(playOnAwake, "playOnAwake");
        transfer.Transfer(moveWithTransform, "moveWithTransform");
    }
    // Length, delay, speed and seed differ from the defaults of ParticleMainSettings (5, 0, 1 and
    // 0), so a field that was not read would show up in the checks.
    float lengthInSec = 3.0f;
    float startDelay = 2.5f;
    float speed = 1.5f;
    uint32_t randomSeed = 42;
    bool looping = false, prewarm = false, playOnAwake = true, moveWithTransform = false;
};
} // namespace

TEST(ParticleMainSettings, FieldsStandInTheSystemsRecordInOrder)
{
    SettingsRecord source;
    source.settings.lengthInSec = 2.0f;
    // Hierarchy, where the default is local: the value read back cannot come from the constructor.
    source.settings.scalingMode = 0;
    source.settings.randomSeed = 9;
    source.settings.looping = false;
    const TypeTree tree = StoredTypeTree(source);
    std::vector<std::string> names;
    // Walks the direct children of the root. A node of its own for the settings would appear here
    // as one child in place of the nine fields.
    for (TypeTreeCursor child = tree.Root().FirstChild(); !child.IsNull(); child = child.NextSibling())
        names.push_back(std::string(child.Name()) + ":" + child.Type());
    EXPECT_EQ(names, (std::vector<std::string>{"lengthInSec:float", "startDelay:MinMaxCurve", "speed:float",
                                               "randomSeed:unsigned int", "looping:bool", "prewarm:bool",
                                               "playOnAwake:bool", "moveWithTransform:bool", "scalingMode:int"}));
    SettingsRecord read;
    // Reads by the stored type tree into a fresh record, whose defaults differ from the four
    // values checked below.
    ReadRootCheckedFromBytes(read, tree, WriteRootToBytes(source));
    EXPECT_EQ(read.settings.lengthInSec, 2.0f);
    EXPECT_EQ(read.settings.scalingMode, 0);
    EXPECT_EQ(read.settings.randomSeed, 9u);
    EXPECT_FALSE(read.settings.looping);
}

TEST(ParticleMainSettings, VersionOneGivesAConstantDelayAndTheShapeScalingMode)
{
    SettingsRecordVersion1 stored;
    const TypeTree tree = StoredTypeTree(stored);
    SettingsRecord read;
    // Set to hierarchy beforehand, so the shape mode found after the read must have been assigned
    // by the old-record branch; version-1 data has no such field to read.
    read.settings.scalingMode = 0;
    ReadRootCheckedFromBytes(read, tree, WriteRootToBytes(stored));
    EXPECT_EQ(read.settings.startDelay.minMaxState, kMinMaxScalar);
    EXPECT_EQ(read.settings.startDelay.scalar, 2.5f);
    // Evaluating must agree with the scalar, which holds when the curve was rebuilt after the
    // plain float was read.
    EXPECT_EQ(read.settings.startDelay.Evaluate(0.0f, 0.7f), 2.5f);
    EXPECT_EQ(read.settings.scalingMode, kParticleScalingShape);
    EXPECT_EQ(read.settings.lengthInSec, 3.0f);
    EXPECT_EQ(read.settings.speed, 1.5f);
    EXPECT_EQ(read.settings.randomSeed, 42u);
    EXPECT_FALSE(read.settings.moveWithTransform);
}

TEST(ParticleMainSettings, ConsistencyBoundsEveryStoredValue)
{
    struct Case
    {
        const char* what;
        float lengthInSec, speed, delay;
        float expectedLength, expectedSpeed, expectedDelay;
    };
    // Columns are length, speed and delay, then the same three as expected. For example, a cycle
    // of 1e9 comes down to 100000, and a NaN cycle becomes the lower bound 0.1.
    const Case cases[] = {
        {"negative speed", 5.0f, -1.0f, 0.0f, 5.0f, 0.0f, 0.0f},
        {"NaN cycle", NAN, 1.0f, 0.0f, 0.1f, 1.0f, 0.0f},
        {"empty cycle", 0.0f, 1.0f, 0.0f, 0.1f, 1.0f, 0.0f},
        {"endless cycle", 1e9f, 1.0f, 0.0f, 100000.0f, 1.0f, 0.0f},
        {"negative delay", 5.0f, 2.0f, -3.0f, 5.0f, 2.0f, 0.0f},
        {"NaN speed and delay", 5.0f, NAN, NAN, 5.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        ParticleMainSettings settings;
        settings.lengthInSec = c.lengthInSec;
        settings.speed = c.speed;
        settings.startDelay.scalar = c.delay;
        settings.CheckConsistency();
        EXPECT_EQ(settings.lengthInSec, c.expectedLength) << c.what;
        EXPECT_EQ(settings.speed, c.expectedSpeed) << c.what;
        EXPECT_EQ(settings.startDelay.scalar, c.expectedDelay) << c.what;
        // The scalar alone could be right while the curve still evaluated to the old delay; this
        // checks the rebuilt form too.
        EXPECT_EQ(settings.startDelay.Evaluate(0.0f, 0.0f), c.expectedDelay) << c.what;
    }
}
