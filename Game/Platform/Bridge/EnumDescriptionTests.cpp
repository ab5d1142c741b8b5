// The display-text attribute on enumeration members, as registration attaches it.
#include <gtest/gtest.h>

#include "Game/Platform/Bridge/EnumDescription.h"

namespace GamePlatform
{
namespace
{
enum class Shade : int32_t
{
    Plain = 0,
    Described = 1,
};
KV_ENUM_DECL(Shade);
KV_ENUM(Shade, "Tests", "Shade", "EnumDescriptionTests.dll")
{
    // Plain gets no attribute, so the test can tell a text attached to one member from one
    // attached to all.
    e.Member("Plain", Shade::Plain);
    e.Member("Described", Shade::Described).Attr<EnumDescription>(u"描述 text");
}

TEST(EnumDescriptionTest, AMemberCarriesTheTextItsAttributeWasMadeWith)
{
    const sr::ClassInfo& shade = sr::ClassOf<Shade>();
    int described = 0;
    for (const sr::FieldInfo* field : shade.fields)
    {
        for (const sr::AttrEntry& entry : field->attrs)
        {
            ASSERT_EQ(entry.cls, &EnumDescription::Class());
            EXPECT_STREQ(field->name, "Described");
            // The class was asserted above, which makes this downcast valid; a mismatch there has
            // already left the test.
            EXPECT_EQ(static_cast<EnumDescription*>(entry.instance)->get_Text()->View(), u"描述 text");
            ++described;
        }
    }
    // Without this count the loops would also pass on a class that has no attributes at all.
    EXPECT_EQ(described, 1);
    EXPECT_TRUE(sr::IsSubclassOf(&EnumDescription::Class(), &sr::Attribute::Class()));
}
} // namespace
} // namespace GamePlatform
