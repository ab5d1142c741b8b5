/*
 * Checks the table's lookup against a component whose number of visible float fields can be set.
 * For each size a table is built from the component's type tree, every field is looked up by the
 * hash of its name, and then keys near the stored ones are looked up and must not be found.
 */
#include "Runtime/Animation/Binding/AnimatableFieldTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Animation/Binding/NumberedFieldsTestSupport.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Hashing/CRC32.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
// Floats enough that a lookup takes halving steps before its last window; the first few alone
// make a table a single window holds.
constexpr int32_t kManyFields = 75;

class ManyFloats : public Kolvi::Component
{
    KV_DECLARE_OBJECT_CLASS_WITH_ID(ManyFloats, Kolvi::Component, 44, false)
    KV_DECLARE_OBJECT_TRANSFER
public:
    ManyFloats(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    static std::string FieldName(int32_t index) { return bindingtest::NumberedFieldName(index); }

    // Sized for the largest table, so s_Shown must not exceed kManyFields.
    float m_Values[kManyFields] = {};
    // How many of the values the type tree shows.
    static inline int32_t s_Shown = kManyFields;

protected:
    ~ManyFloats() override = default;
};

template <class TransferFunction>
void ManyFloats::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The type tree comes from this transfer, so s_Shown decides how many fields a table gets.
    bindingtest::TransferNumberedFloats(transfer, m_Values, s_Shown);
}
KV_IMPLEMENT_OBJECT_TRANSFER(ManyFloats)

void RegisterTableTestClasses(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<ManyFloats>(registry);
}

uint32_t FieldHash(const std::string& text)
{
    return ComputeCRC32(text.data(), text.size());
}

struct AnimatableFieldTableTest : ::testing::Test
{
    ~AnimatableFieldTableTest() override
    {
        // The static outlives the test, so it is put back for the next one.
        ManyFloats::s_Shown = kManyFields;
        DestroyAllLiveObjects();
    }
    ObjectModelEnvironment environment{&RegisterTableTestClasses};
};
} // namespace

TEST_F(AnimatableFieldTableTest, EveryFieldIsFoundAtItsOffsetAndNoOtherKeyIsFound)
{
    // Sizes around the 16-key window: 0 to 16 take no halving step, 17 takes one (to 9 keys), 33
    // two and 75 three (38, 19, 10).
    for (const int32_t shown : {0, 1, 15, 16, 17, 33, kManyFields})
    {
        SCOPED_TRACE(shown);
        // Must be set before the table is built, which reads it through the transfer.
        ManyFloats::s_Shown = shown;
        Kolvi::GameObject& holder = CreateGameObject("Holder", {"Transform", "ManyFloats"});
        auto& component = *holder.QueryComponent<ManyFloats>();
        AnimatableFieldTable* table = BuildAnimatableFieldTable(ManyFloats::kClassID, component);
        // Equality also shows that the base class adds no field of its own.
        ASSERT_EQ(table->count, shown);
        EXPECT_EQ(table->scriptClass, nullptr);
        std::vector<uint32_t> hashes;
        for (int32_t i = 0; i < shown; ++i)
        {
            const AnimatableField* field = table->Find(FieldHash(ManyFloats::FieldName(i)));
            ASSERT_NE(field, nullptr) << i;
            // The offset counts from the start of the component, not from m_Values.
            EXPECT_EQ(reinterpret_cast<uint8_t*>(&component) + field->offset,
                      reinterpret_cast<uint8_t*>(&component.m_Values[i]));
            EXPECT_EQ(field->kind, kCurveTargetFloatField);
            EXPECT_EQ(field->classID, -1);
            hashes.push_back(field->hash);
        }
        // The neighbours of every key, and the ends of the key range.
        std::vector<uint32_t> absent = {0u, 1u, UINT32_MAX, UINT32_MAX - 1};
        for (uint32_t hash : hashes)
            absent.insert(absent.end(), {hash - 1, hash + 1});
        for (uint32_t key : absent)
        {
            // A neighbour of one hash may be another field's hash; such a key is rightly found and
            // is skipped here.
            if (std::find(hashes.begin(), hashes.end(), key) == hashes.end())
            {
                EXPECT_EQ(table->Find(key), nullptr) << key;
            }
        }
        DestroyAnimatableFieldTable(table);
        DestroyGameObjectHierarchy(holder);
    }
}
