// The platform helper in the running engine against the recording double of the native glue,
// and the update downloader's instance.
#include "Game/Core/Resources/PlatformHelper.h"

#include <gtest/gtest.h>

#include "Game/Core/Bundles/Testing/ContentTestEnvironment.h"
#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Resources/AppUpdateDownloader.h"
#include "Game/Platform/Bridge/AndroidBridge.h"
#include "Game/Platform/Bridge/NativeGlueDouble.h"
#include "Game/Platform/Threads/HostBehaviours.h"
#include "Runtime/Scripting/Behaviours/UserBehaviour.h"
#include "ScriptAPI/EngineTestFixture.h"

namespace GameCore
{
namespace
{
using GamePlatform::NativeGlueDouble;

class PlatformHelperTest : public ScriptApiTesting::EngineTest
{
protected:
    PlatformHelperTest()
        : EngineTest(&RegisterClasses, {GamePlatform::kPlatformAssembly, kGameAssembly})
    {
        NativeGlueDouble::Clear();
    }
    ~PlatformHelperTest() override
    {
        GamePlatform::AndroidBridge::get_Instance().SetLaunchText(std::nullopt);
        NativeGlueDouble::Clear();
    }
    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterScriptingClasses(registry);
        RegisterUserBehaviourClass(registry);
    }
    static std::vector<NativeGlueDouble::Call> CallsNamed(const std::string& name)
    {
        std::vector<NativeGlueDouble::Call> calls;
        for (const auto& call : NativeGlueDouble::Calls())
            if (call.name == name)
                calls.push_back(call);
        return calls;
    }

    ContentTestEnvironment environment;
    PlatformHelper& helper = PlatformHelper::get_Instance();
};

TEST(PlatformHelperLaunchText, TheIdAndTextAreTheFirstTwoPartsAndTheTextNeedsANumber)
{
    const struct
    {
        std::optional<std::u16string> launch;
        int32_t id;
        std::optional<std::u16string> text;
    } cases[] = {{u"12|abc", 12, u"abc"},
                 {u"12", -1, std::nullopt},
                 {u"x|abc", 0, std::nullopt},
                 {u"12|abc|def", 12, u"abc"},
                 {u" -3 |", -3, u""},
                 {u"2147483648|abc", 0, std::nullopt},
                 {u"-2147483648|min", -2147483648, u"min"},
                 {u"|abc", 0, std::nullopt},
                 {std::nullopt, -1, std::nullopt}};
    for (const auto& test : cases)
    {
        int32_t id = 99;
        std::optional<std::u16string> text = u"stale";
        PlatformHelper::ParseLaunchText(test.launch, id, text);
        EXPECT_EQ(id, test.id) << (test.launch ? sr::Utf16ToUtf8(*test.launch) : "none");
        EXPECT_EQ(text, test.text) << (test.launch ? sr::Utf16ToUtf8(*test.launch) : "none");
    }
}

TEST_F(PlatformHelperTest, TheLaunchInfoComesFromTheAndroidBridgeOnMobilePlatformsOnly)
{
    int32_t id = 0;
    std::optional<std::u16string> text;
    helper.ReadLaunchInfo(id, text);
    EXPECT_EQ(id, -1) << "on iPhone the Android bridge holds no launch text";
    EXPECT_EQ(text, std::nullopt);

    GamePlatform::AndroidBridge::get_Instance().SetLaunchText(u"12|abc");
    environment.platform = 11;
    helper.ReadLaunchInfo(id, text);
    EXPECT_EQ(id, 12);
    EXPECT_EQ(text, u"abc");
    environment.platform = 2;
    helper.ReadLaunchInfo(id, text);
    EXPECT_EQ(id, -1) << "off the mobile platforms nothing is read";
    EXPECT_EQ(text, std::nullopt);
}

TEST_F(PlatformHelperTest, TheDeviceIdIsAskedForOnceUntilItArrives)
{
    helper.RequestDeviceId();
    EXPECT_EQ(CallsNamed("_getUDID").size(), 1u);
    GamePlatform::NativeBridge::get_Instance()->GetUDIDRes(Text("105001234567890"));
    helper.RequestDeviceId();
    helper.RequestDeviceId();
    EXPECT_EQ(CallsNamed("_getUDID").size(), 1u) << "the identifier is held";

    GamePlatform::NativeBridge::get_Instance()->DeviceId.clear();
    environment.platform = 11;
    helper.RequestDeviceId();
    EXPECT_EQ(CallsNamed("_getUDID").size(), 1u) << "only the iPhone asks the native bridge";
}

TEST_F(PlatformHelperTest, ThePhotoRequestsOpenThePickerOfTheirKindAndThePhotoGoesToTheReplyTarget)
{
    std::vector<std::u16string> replies;
    const GamePlatform::StringCallback target = [&replies](const std::u16string& name) { replies.push_back(name); };
    helper.ChoosePhoto(target, true, 200, 200);
    helper.PickAlbumPhoto(target, false, 200, 200);
    helper.TakePhoto(target, true, 64, 32);
    const auto calls = CallsNamed("_openPhoto");
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].numbers, (std::vector<int64_t>{1, 1, 200, 200}));
    EXPECT_EQ(calls[1].numbers, (std::vector<int64_t>{2, 0, 200, 200}));
    EXPECT_EQ(calls[2].numbers, (std::vector<int64_t>{3, 1, 64, 32}));
    GamePlatform::NativeBridge::get_Instance()->OpenPhotoCallback(Text("image.png"));
    EXPECT_EQ(replies, (std::vector<std::u16string>{u"image.png"}));

    environment.platform = 2;
    helper.ChoosePhoto(target, true, 200, 200);
    EXPECT_EQ(CallsNamed("_openPhoto").size(), 3u) << "off the mobile platforms nothing opens";
}

TEST_F(PlatformHelperTest, TheUpdateDownloaderLivesOnOneObjectOfItsOwnUntilThatIsDestroyed)
{
    const sr::Ref<AppUpdateDownloader> first = AppUpdateDownloader::get_Instance();
    ASSERT_TRUE(first);
    EXPECT_EQ(AppUpdateDownloader::get_Instance().Get(), first.Get());
    const sr::Ref<KolviEngine::GameObject> object = first->get_gameObject();
    ASSERT_TRUE(object);
    EXPECT_EQ(object->get_name()->ToUtf8(), AppUpdateDownloader::kObjectName);
    KolviEngine::Object::DestroyImmediate(object.Get());
    const sr::Ref<AppUpdateDownloader> second = AppUpdateDownloader::get_Instance();
    ASSERT_TRUE(second);
    EXPECT_NE(second.Get(), first.Get());
}
} // namespace
} // namespace GameCore
