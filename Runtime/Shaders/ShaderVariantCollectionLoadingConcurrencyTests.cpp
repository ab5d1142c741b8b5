// A variant collection read on the loading thread while the main thread registers keywords: the
// keyword registry is the main thread's alone, so the texts read become keyword sets only when
// the main thread wakes the collection.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Runtime/Serialize/Transfer/TransferTestSupport.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTestSupport.h"
#include "Runtime/Shaders/ShaderVariantCollection.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
constexpr int32_t kReadVariants = 40;
// Below the registry's capacity with the built-in keywords and the read ones.
constexpr int32_t kMainThreadKeywords = 40;

void RegisterCollectionClasses(ClassRegistry& registry)
{
    RegisterSerializeAssetClasses(registry);
    RegisterShaderClasses(registry);
}

std::string ReadKeyword(int32_t index)
{
    return FormatString("READ_%d", index);
}

TEST(ShaderVariantCollectionLoading, KeywordsReadOnTheLoadingThreadAreRegisteredOnTheMainThread)
{
    ObjectModelEnvironment environment(&RegisterCollectionClasses);
    CleanupShaderKeywords();
    InitializeShaderKeywords();
    StoredVariantCollection stored;
    std::vector<StoredVariantInfo> variants;
    for (int32_t index = 0; index < kReadVariants; ++index)
        variants.push_back({ReadKeyword(index), 8});
    stored.shaders.entries.push_back({PPtr<Shader>(), {variants}});
    const std::vector<uint8_t> bytes = WriteRootToBytes(stored);

    ShaderVariantCollection* collection = CreateObject<ShaderVariantCollection>(kMemBaseObject);
    LogCapture log;
    std::thread loading([&] { ReadRootFromBytes<ReadTransfer>(*collection, bytes); });
    std::vector<int32_t> mainIndices;
    for (int32_t index = 0; index < kMainThreadKeywords; ++index)
        mainIndices.push_back(ShaderKeywords::Create(FormatString("MAIN_%d", index).c_str()));
    loading.join();
    EXPECT_TRUE(log.GetMessages().empty()) << log.GetMessages()[0].message;

    collection->AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_EQ(collection->GetShaders().size(), 1u);
    const ShaderVariantCollection::VariantList& read = collection->GetShaders().begin()->second;
    ASSERT_EQ(read.size(), size_t(kReadVariants));
    for (int32_t index = 0; index < kReadVariants; ++index)
    {
        std::string text;
        ShaderKeywordSetToString(read[size_t(index)].keywords, text);
        EXPECT_EQ(text, ReadKeyword(index));
        EXPECT_EQ(read[size_t(index)].passType, 8);
    }
    // The main thread's keywords kept the indices it was given, the read ones came after them.
    for (int32_t index = 0; index < kMainThreadKeywords; ++index)
        EXPECT_EQ(ShaderKeywords::GetName(mainIndices[size_t(index)]), FormatString("MAIN_%d", index));
    Object::DestroySingle(collection);
    CleanupShaderKeywords();
}

} // namespace
