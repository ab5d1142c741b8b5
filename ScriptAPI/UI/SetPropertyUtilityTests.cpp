// The change-detecting setters: a store only on a real change, and the answer says so.
#include "ScriptAPI/UI/SetPropertyUtility.h"

#include <gtest/gtest.h>

namespace {

using KolviEngine::UI::SetPropertyUtility;

// Takes one field through a series of stores, where each step starts from the value the step
// before it left.
TEST(SetPropertyUtilityTest, ObjectFieldsChangeOnlyForAnotherValue)
{
    sr::PoolScope pool;
    sr::Ref<sr::String> field;
    EXPECT_FALSE(SetPropertyUtility::SetClass(field, sr::Ref<sr::String>())) << "null over null";
    EXPECT_TRUE(SetPropertyUtility::SetClass(field, sr::String::FromUtf8("a")));
    EXPECT_EQ(field->ToUtf8(), "a");
    // This is a second string object with the same text, so the answer comes from Equals and not
    // from comparing references.
    EXPECT_FALSE(SetPropertyUtility::SetClass(field, sr::String::FromUtf8("a"))) << "an equal text";
    EXPECT_TRUE(SetPropertyUtility::SetClass(field, sr::Ref<sr::String>())) << "null over a value";
    EXPECT_FALSE(field);
}

TEST(SetPropertyUtilityTest, ValueFieldsChangeOnlyForAnotherValue)
{
    int32_t field = 3;
    EXPECT_FALSE(SetPropertyUtility::SetStruct(field, 3));
    // The stored 4 differs from 3, so the field is written.
    EXPECT_TRUE(SetPropertyUtility::SetStruct(field, 4));
    EXPECT_EQ(field, 4);
}

} // namespace
