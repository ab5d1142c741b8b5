/*
 * Runs a plain PPtr and a ResolvedPPtr through writing, reading, type-tree description and
 * remapping, all driven by one Transfer body. The single test works in sequence: the struct filled
 * by the read is the one described and then remapped, so a failed read would also upset the later
 * checks.
 */
#include <gtest/gtest.h>

#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Runtime/Serialize/Transfer/RemapTransfer.h"
#include "Runtime/Serialize/Transfer/SerializeTestObjects.h"
#include "Runtime/Serialize/Transfer/TransferTestSupport.h"
#include "Runtime/Serialize/Transfer/TypeTreeTransfer.h"

namespace
{
struct References
{
    static constexpr const char* kClassName = "References";
    PPtr<SerializeTestObject> m_Plain;
    ResolvedPPtr<SerializeTestObject> m_Resolved;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Plain, "m_Plain");
        transfer.Transfer(m_Resolved, "m_Resolved", 0x10001);
    }
};

class Redirect : public GenerateIDFunctor
{
public:
    explicit Redirect(int32_t target) : m_Target(target) {}
    // Ignores the identifier and flags it is given, so each reference the walk visits ends up at
    // the same target.
    int32_t GenerateInstanceID(int32_t, uint32_t) override { return m_Target; }

private:
    int32_t m_Target;
};
} // namespace

TEST_F(SerializeObjectTest, ReferencesWriteTheirIdentifierAndResolveOnRead)
{
    SerializeTestObject* target = Make();
    References written;
    written.m_Plain = PPtr<SerializeTestObject>(target);
    written.m_Resolved = ResolvedPPtr<SerializeTestObject>(target);
    const std::vector<uint8_t> bytes = WriteRootToBytes(written);
    // Each reference takes 12 bytes, a 4-byte m_FileID and an 8-byte m_PathID, so the two make 24.
    ASSERT_EQ(bytes.size(), 24u);

    References read;
    // No flags are passed, so identifiers are not mapped to file-local ones and the instance
    // identifier itself travels in m_FileID.
    ReadRootFromBytes<ReadTransfer>(read, bytes);
    EXPECT_EQ(read.m_Plain.GetInstanceID(), target->GetInstanceID());
    EXPECT_EQ(read.m_Resolved.Get(), target);

    TypeTree tree;
    TypeTreeTransfer describe(tree, 0, &read, sizeof(read));
    describe.TransferRoot(read);
    EXPECT_STREQ(tree.Root().FirstChild().Type(), "PPtr<SerializeTestObject>");

    // With write-back a remap retargets a resolved link to the object behind the new identifier.
    SerializeTestObject* other = Make();
    Redirect redirect(other->GetInstanceID());
    RemapTransfer remap(0, &redirect, true);
    remap.TransferRoot(read);
    EXPECT_EQ(read.m_Resolved.Get(), other);
    EXPECT_EQ(read.m_Plain.GetInstanceID(), other->GetInstanceID());
    Object::DestroySingle(target);
    Object::DestroySingle(other);
}
