#pragma once
// Notes of the changes that can alter the drawn picture (a moved transform, a renderer entering
// or leaving, a shader value or texture that changed, input, a playing effect), so that the
// player can show the frame it already has when none was noted. Any thread notes into a flag of
// its own: the animator's workers write no shared line. The main thread folds every thread's
// flag once a frame. Notes are wanted from the start, as the player holds frames by default; with
// frame holding switched off nothing is noted and a note is one load of a flag.
#include <atomic>

namespace picturechanges
{
inline std::atomic<bool> g_Wanted{true};
void NoteOnThisThread(bool fromDrawing);
} // namespace picturechanges

// Whether changes are noted from now on; the player's frame holding switches it with itself.
void SetPictureChangesWanted(bool wanted);

// Notes a change on the calling thread, unless notes are suspended on it.
inline void NotePictureChange()
{
    if (picturechanges::g_Wanted.load(std::memory_order_relaxed))
        picturechanges::NoteOnThisThread(false);
}
// Notes a change even while notes are suspended: a script called back from inside the drawing
// (render callbacks) may change anything, so the next frame is drawn.
inline void NotePictureChangeFromDrawing()
{
    if (picturechanges::g_Wanted.load(std::memory_order_relaxed))
        picturechanges::NoteOnThisThread(true);
}
// Main thread: whether any thread noted a change since the last call; clears every flag.
bool TakePictureChanges();

// While one lives on a thread, that thread's notes are dropped: the drawing's own set-and-restore
// of values leaves the picture as it was.
class PictureChangesSuspended
{
public:
    PictureChangesSuspended();
    ~PictureChangesSuspended();
    PictureChangesSuspended(const PictureChangesSuspended&) = delete;
    PictureChangesSuspended& operator=(const PictureChangesSuspended&) = delete;
};
