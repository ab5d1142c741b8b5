// The kept hit shapes over two objects in the engine: what a walk reads again and what it keeps.
#include "Game/Games/Fishing/FrameHitShapes.h"

#include <vector>

#include "Game/Core/Common/EffectTestFixture.h"

namespace Fishing
{
namespace
{
class FrameHitShapesTest : public GameCore::EffectTest
{
};

TEST_F(FrameHitShapesTest, AMovedFishIsReadAgainByTheNextWalkThoughTheWalkBeforeStoppedShortOfIt)
{
    KolviEngine::GameObject* fish[] = {NewObject("first"), NewObject("second")};
    // The two fish stand at different places, so an entry mixed up between them would show in the
    // centres read.
    fish[1]->get_transform()->set_position({4, 0, 0});
    FrameHitShapes shapes;
    int reads = 0;
    const auto read = [&](KolviEngine::GameObject& one, HitShapeSources& sources) {
        ++reads;
        FishHitShape shape;
        shape.form = FishHitShape::Form::Box;
        shape.centre = one.get_transform()->get_position();
        shape.halfWidth = shape.halfHeight = 0.5f;
        // One source a shape: each fish has a single flag, and reading the shape clears it.
        sources.Add(one.get_transform().Get());
        return shape;
    };
    // The centres as a walk over the first `count` fish finds them.
    const auto walk = [&](size_t count) {
        std::vector<float> ys;
        // Both fish are announced even when the loop stops after the first, as in a bullet's walk
        // that ends at a hit.
        shapes.BeginWalk(2);
        for (size_t i = 0; i < count; ++i)
            ys.push_back(shapes.At(i, *fish[i], read).centre.y);
        return ys;
    };
    RunFrames(1);
    walk(2);
    EXPECT_EQ(reads, 2);
    walk(2);
    EXPECT_EQ(reads, 2) << "nothing moved";
    NewObject("bullet")->get_transform()->set_position({1, 1, 0});
    walk(2);
    EXPECT_EQ(reads, 2) << "an object whose shape is not kept moved";

    fish[0]->get_transform()->set_position({0, -3, 0});
    fish[1]->get_transform()->set_position({4, 3, 0});
    // Both flags are set here, but only the first fish is read, which clears its flag alone. The
    // changed count stays above zero, so the next walk asks the engine again and finds the second:
    // reads go from 3 to 4.
    EXPECT_EQ(walk(1), std::vector<float>{-3}) << "a walk that ends at the first fish (a hit)";
    EXPECT_EQ(reads, 3);
    EXPECT_EQ(walk(2), (std::vector<float>{-3, 3})) << "the second fish where it is now";
    EXPECT_EQ(reads, 4);
    walk(2);
    EXPECT_EQ(reads, 4) << "and kept from then on";

    // A new frame drops both entries though neither fish moved: 4 reads become 6.
    RunFrames(1);
    walk(2);
    EXPECT_EQ(reads, 6) << "a new frame reads every shape";
}
} // namespace
} // namespace Fishing
