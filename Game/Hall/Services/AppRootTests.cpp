// The application root's quitting flag is the one the platform library's behaviour singletons read.
#include "Game/Hall/Services/AppRoot.h"

#include <gtest/gtest.h>

namespace GameHall
{
namespace
{
TEST(AppRootTest, QuittingSetsAndClearsThePlatformLibrarysFlag)
{
    AppRoot::SetQuitting(true);
    EXPECT_TRUE(GamePlatform::ApplicationQuitState::quitting);
    AppRoot::SetQuitting(false);
    EXPECT_FALSE(GamePlatform::ApplicationQuitState::quitting);

    GamePlatform::ApplicationQuitState::quitting = true;
    EXPECT_TRUE(AppRoot::IsQuitting()) << "one flag, read from either side";
    GamePlatform::ApplicationQuitState::quitting = false;
    EXPECT_FALSE(AppRoot::IsQuitting());
}
} // namespace
} // namespace GameHall
