// The picture pair on a real canvas: both pictures found by name, and a missing child logged with
// both left unset.
#include "Game/Hall/UI/HallUiTestFixture.h"
#include "Game/Hall/UI/Loading/SceneLoader.h"
#include "Game/Hall/UI/Lobby/RawImagePair.h"
#include "Game/Platform/TestSupport/LogRecorder.h"

namespace GameHall::UI
{
namespace
{
using KolviEngine::UI::RawImage;
using RawImagePairTest = HallUiTest;

// The children are named from the same constants the behaviour searches for. Its fields are filled
// as soon as AddComponent returns, because the holder is active and Awake has run by then.
TEST_F(RawImagePairTest, FindsBothPicturesByName)
{
    KolviEngine::GameObject* holder = NewRectObject("Pair", canvas);
    const sr::Ref<RawImage> first = Part<RawImage>(SceneLoader::kLobbyScene, holder);
    const sr::Ref<RawImage> second = Part<RawImage>(RawImagePair::kSecondChild, holder);
    const sr::Ref<RawImagePair> pair = holder->AddComponent<RawImagePair>();
    EXPECT_EQ(pair->firstImage.Get(), first.Get());
    EXPECT_EQ(pair->secondImage.Get(), second.Get());
}

TEST_F(RawImagePairTest, AMissingChildIsLoggedAndLeavesBothUnset)
{
    // Each pass supplies only one of the two children, so the test covers a missing first and a
    // missing second, and shows that the one found is not kept alone.
    for (const char* present : {SceneLoader::kLobbyScene, RawImagePair::kSecondChild})
    {
        SCOPED_TRACE(present);
        // Created anew in each pass, so the expected count of one message belongs to that pass
        // alone.
        GamePlatform::LogRecorder log;
        KolviEngine::GameObject* holder = NewRectObject("Pair", canvas);
        Part<RawImage>(present, holder);
        const sr::Ref<RawImagePair> pair = holder->AddComponent<RawImagePair>();
        EXPECT_EQ(log.CountContaining("RawImagePair: no child"), 1u);
        EXPECT_FALSE(pair->firstImage);
        EXPECT_FALSE(pair->secondImage);
    }
}
} // namespace
} // namespace GameHall::UI
