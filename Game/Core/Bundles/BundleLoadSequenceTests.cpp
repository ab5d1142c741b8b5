// The load sequence in the running engine: a list of stored bundles loaded strictly one after
// the other, a failure reported with its name (and passed over on request), and a second list
// refused while one runs.
#include "Game/Core/Bundles/BundleLoadSequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Game/Core/Bundles/Testing/BundleEngineTestFixture.h"

namespace GameCore
{
namespace
{
class BundleLoadSequenceTest : public BundleEngineTest
{
protected:
    // The manifest lists the three names without dependencies, so a load starts no further tasks
    // that would disturb the counts below.
    BundleLoadSequenceTest() { LoadManifest({{kNames[0], {}}, {kNames[1], {}}, {kNames[2], {}}}); }
    ~BundleLoadSequenceTest() override { sequence->Dispose(); }

    // Loads the list, noting each started name with the bundles loaded at that moment.
    void Start(const std::vector<std::string>& names)
    {
        sequence->LoadList(
            names, [this] { ++done; },
            [this](const std::string& name) {
                // One mark for each of kNames in order: "common/interface +--" says that the fonts
                // were in memory, and nothing else, when the second load was announced.
                std::string loaded;
                for (const std::string& other : kNames)
                    loaded += loader->IsLoaded(other) ? "+" : "-";
                started.push_back(name + " " + loaded);
            },
            [this](const std::string& name) { failed.push_back(name); });
    }

    const std::vector<std::string> kNames = {"common/fonts", "common/interface", "common/effects"};
    std::shared_ptr<BundleLoadSequence> sequence = BundleLoadSequence::Create();
    std::vector<std::string> started;
    std::vector<std::string> failed;
    int done = 0;
};

TEST_F(BundleLoadSequenceTest, ThreeBundlesLoadStrictlyOneAfterTheOtherAndThenTheSequenceIsIdle)
{
    for (const std::string& name : kNames)
        StoreBundle(name);
    Start(kNames);
    // The highest number of tasks seen after any frame; two overlapping loads would raise it to 2.
    int32_t peak = 0;
    ASSERT_TRUE(RunFramesUntil([&] {
        peak = std::max(peak, loader->Tasks->Count());
        return done == 1;
    }));
    EXPECT_EQ(peak, 1);
    EXPECT_EQ(started, (std::vector<std::string>{"common/fonts ---", "common/interface +--", "common/effects ++-"}));
    EXPECT_TRUE(failed.empty());
    EXPECT_FALSE(sequence->IsBusy());
    EXPECT_EQ(sequence->GetCurrentName(), "");
}

TEST_F(BundleLoadSequenceTest, AFailedSecondBundleStopsTheSequenceThereAndNamesIt)
{
    // The second name is not stored, so its read fails while its neighbours could load.
    StoreBundle(kNames[0]);
    StoreBundle(kNames[2]);
    Start(kNames);
    ASSERT_TRUE(RunFramesUntil([this] { return !failed.empty(); }));
    // Five more frames give a third load the time to show itself if the failure had wrongly moved
    // the sequence on.
    for (int frame = 0; frame < 5; ++frame)
        RunFrame();
    EXPECT_EQ(failed, std::vector<std::string>{kNames[1]});
    EXPECT_EQ(started.size(), 2u);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(sequence->GetCurrentName(), kNames[1]);
    EXPECT_FALSE(loader->IsLoaded(kNames[2]));

    // A second list is refused while this one stays on its failed name.
    Start({kNames[2]});
    // Still the two starts of the first list: the refused call announced nothing and did not
    // replace the names.
    EXPECT_EQ(started.size(), 2u);
}

TEST_F(BundleLoadSequenceTest, NextGoesOnPastAFailedNameAndPastTheLastOneTheListIsDone)
{
    StoreBundle(kNames[0]);
    StoreBundle(kNames[2]);
    Start(kNames);
    ASSERT_TRUE(RunFramesUntil([this] { return !failed.empty(); }));
    // Moves the index from the failed name at 1 to the last one at 2, without a new try.
    sequence->Next();
    ASSERT_TRUE(RunFramesUntil([this] { return done == 1; }));
    // The last start reads "+--" and not "++-", since the second bundle was passed over and is not
    // in memory.
    EXPECT_EQ(started, (std::vector<std::string>{"common/fonts ---", "common/interface +--", "common/effects +--"}));
    EXPECT_EQ(failed, std::vector<std::string>{kNames[1]});
    EXPECT_TRUE(loader->IsLoaded(kNames[2]));
    EXPECT_FALSE(sequence->IsBusy());
}

TEST_F(BundleLoadSequenceTest, AFinishedSequenceWithoutADoneActionAcceptsANewListAndAnEmptyListIsDoneAtOnce)
{
    StoreBundle(kNames[0]);
    // No callback is given, so the end can be seen only by the busy flag; each callback is tested
    // before it is called.
    sequence->LoadList({kNames[0]}, nullptr, nullptr, nullptr);
    ASSERT_TRUE(RunFramesUntil([this] { return !sequence->IsBusy(); }));
    Start({});
    // No frame has run since Start, so the done action came from within LoadList itself.
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(sequence->IsBusy());
    StoreBundle(kNames[1]);
    Start({kNames[1]});
    // The count was 1 after the empty list, so 2 means that this list ended too.
    ASSERT_TRUE(RunFramesUntil([this] { return done == 2; }));
    EXPECT_TRUE(loader->IsLoaded(kNames[1]));
}
} // namespace
} // namespace GameCore
