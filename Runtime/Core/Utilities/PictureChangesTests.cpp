/*
 * Exercises noting, suspending and folding on a single thread, where each result follows directly
 * from the order of calls. The flags are process-wide state, so the fixture resets them around
 * each case.
 */
#include "Runtime/Core/Utilities/PictureChanges.h"

#include <gtest/gtest.h>

namespace
{
class PictureChangesTest : public testing::Test
{
protected:
    // Each case starts from a fold that leaves nothing noted, with notes wanted.
    void SetUp() override
    {
        SetPictureChangesWanted(true);
        TakePictureChanges();
    }
    // Back to the default for the cases after.
    void TearDown() override { SetPictureChangesWanted(true); }
};
} // namespace

TEST_F(PictureChangesTest, ANoteIsTakenOnceAndTheNextFoldFindsNothing)
{
    EXPECT_FALSE(TakePictureChanges());
    NotePictureChange();
    NotePictureChange();
    EXPECT_TRUE(TakePictureChanges());
    EXPECT_FALSE(TakePictureChanges());
}

TEST_F(PictureChangesTest, NotesWhileSuspendedAreDroppedUntilTheOutermostSuspensionEnds)
{
    {
        PictureChangesSuspended outer;
        {
            PictureChangesSuspended inner;
            NotePictureChange();
        }
        // Suspension is a count: the inner scope's end lowers it from 2 to 1, so this note is
        // still dropped.
        NotePictureChange();
    }
    EXPECT_FALSE(TakePictureChanges());
    NotePictureChange();
    EXPECT_TRUE(TakePictureChanges());
}

TEST_F(PictureChangesTest, NothingIsNotedWhileNotesAreNotWanted)
{
    SetPictureChangesWanted(false);
    NotePictureChange();
    NotePictureChangeFromDrawing();
    // Switching back on must not bring back the two notes made meanwhile; the fold itself does not
    // look at this switch.
    SetPictureChangesWanted(true);
    EXPECT_FALSE(TakePictureChanges());
}

TEST_F(PictureChangesTest, ANoteFromADrawingCallbackCountsWhileSuspended)
{
    {
        PictureChangesSuspended drawing;
        NotePictureChangeFromDrawing();
    }
    EXPECT_TRUE(TakePictureChanges());
}
