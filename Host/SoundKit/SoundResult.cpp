/*
 * Turns a result number into an English sentence by indexing a constant table. The position of a
 * text is its number, so inserting, removing or swapping entries changes what later numbers say;
 * the trailing number comments are the only visible guide. The table also covers numbers the
 * Result enum does not name, such as 11. Its size comes from kResultCount: too many texts do not
 * compile, but too few do, and leave null pointers at the end. A missing comma is just as quiet,
 * since adjacent literals join into one text and shift the rest.
 */
#include "Host/SoundKit/SoundResult.h"

namespace soundkit {
namespace {

// One text per number; callers quote some of them in their own messages, trailing space included.
constexpr const char* kResultTexts[kResultCount] = {
    "No errors.",                                                   // 0
    "A sound's channel count changed while it was being played.",   // 1
    "The sound has no channels to play.",                           // 2
    "A nested DSP connection was attempted.",                       // 3
    "The unit is already in use elsewhere in the graph.",           // 4
    "The unit cannot be connected to itself or to its own output.", // 5
    "The unit is in a state that does not allow this operation.",   // 6
    "A DSP format mismatch stops the connection.",                  // 7
    "The unit's connection would form a cycle.",                    // 8
    "The DSP graph is too deep to process.",                        // 9
    "Error trying to allocate a channel. ",                         // 10
    "The named channel is not playing.",                            // 11
    "The sound is not 3D, so 3D settings do not apply.",            // 12
    "The call needs a loaded sound.",                               // 13
    "Could not reach the streamed source.",                         // 14
    "The streamed source closed the connection.",                   // 15
    "The streamed source refused the request.",                     // 16
    "The streamed source answered with an error.",                  // 17
    "The streamed source asked for authorization.",                 // 18
    "Error reading or seeking in the file, or closing it.",         // 19
    "The file's contents do not describe a sound.",                 // 20
    "The decoder could not be set up.",                             // 21
    "The file ended before the read did.",                          // 22
    "The file could not be opened.",                                // 23
    "The file is still being read.",                                // 24
    "Unsupported file or audio format. ",                           // 25
    "The call was made on a handle of another system.",             // 26
    "The handle belongs to a different kind of object.",            // 27
    "The kit has not been initialized.",                            // 28
    "The kit is already initialized.",                              // 29
    "The operation needs a channel that is playing.",               // 30
    "The operation is not allowed in this mode.",                   // 31
    "The value is outside the range the call takes.",               // 32
    "A call was made without a valid handle.",                      // 33
    "The speaker layout does not support this operation.",          // 34
    "A value was NaN, infinite or denormal.",                       // 35
    "The record driver could not be opened.",                       // 36
    "An invalid parameter was given.",                              // 37
    "The index is outside the list.",                               // 38
    "The position is outside the sound.",                           // 39
    "The unit is not running.",                                     // 40
    "The sound was locked twice or unlocked without a lock.",       // 41
    "The lock range is outside the sound.",                         // 42
    "Not enough memory.",                                           // 43
    "The sound was made from memory that is no longer valid.",      // 44
    "The sound's memory cannot be released while it plays.",        // 45
    "The sound needs a 3D mode for this call.",                     // 46
    "The sound needs a hardware voice that is not available.",      // 47
    "The network is not reachable.",                                // 48
    "The network answered with an error.",                          // 49
    "The network connection timed out.",                            // 50
    "The address could not be resolved.",                           // 51
    "The call needs an output with a device.",                      // 52
    "The output has no drivers.",                                   // 53
    "The resource is not ready yet.",                               // 54
    "The output could not allocate its buffers.",                   // 55
    "The output could not create its device.",                      // 56
    "The output's driver answered with an error.",                  // 57
    "The output's driver asked for an unsupported format.",         // 58
    "The output's driver did not answer.",                          // 59
    "Error initializing output device. ",                           // 60
    "The output's driver is busy.",                                 // 61
    "The output's driver went away.",                               // 62
    "A plugin could not be found.",                                 // 63
    "A plugin could not be loaded.",                                // 64
    "A plugin's resource is missing.",                              // 65
    "A plugin of this version is not supported.",                   // 66
    "The record driver answered with an error.",                    // 67
    "The reverb instance is outside the list.",                     // 68
    "A subsound is already in use.",                                // 69
    "A subsound was allocated twice.",                              // 70
    "The subsound cannot be released while its parent plays.",      // 71
    "The subsound index is outside the sound.",                     // 72
    "The tag was not found.",                                       // 73
    "Too many channels were asked for.",                            // 74
    "The operation was cancelled.",                                 // 75
    "The feature is not part of this build.",                       // 76
    "The kit reached an unexpected state.",                         // 77
    "The operation is not supported.",                              // 78
    "The version of the data does not match the kit.",              // 79
    "The event could not be found.",                                // 80
    "The event failed.",                                            // 81
    "The event's data is invalid.",                                 // 82
    "The event's category is not available.",                       // 83
    "The event ran out of instances.",                              // 84
    "The event's project is already loaded.",                       // 85
    "The event's project could not be found.",                      // 86
    "The event's wave bank could not be loaded.",                   // 87
    "The music data could not be found.",                           // 88
    "The music has no callback for this.",                          // 89
    "The music's data is invalid.",                                 // 90
    "The input was too short for a full frame.",                    // 91
    "The input's frame is damaged.",                                // 92
    "The decoder reached a hole in the data.",                      // 93
    "The decoder ran out of data.",                                 // 94
    "The decoder's table is full.",                                 // 95
};

} // namespace

// Takes any int32_t value cast to Result, since the enum has a fixed underlying type, and answers
// with a string either way. The pointer leads to a string literal, so it stays valid for the whole
// run and the caller must not free it. Nothing is written or allocated, so threads may call it at
// the same time. Texts 10, 25 and 60 end in a space, which lets a caller append its own detail
// directly; trimming them would change the messages built that way.
const char* ResultText(Result result)
{
    // Both bounds are tested before the table is indexed, because the underlying type is signed
    // and a negative number would otherwise read ahead of the array. With kResultCount at 96, 95
    // gives the last text, while 96 and -1 both give the fallback. The fallback is kept out of the
    // table, so a caller can tell an unknown number from a listed error by its text.
    return result >= 0 && result < kResultCount ? kResultTexts[result] : "Unknown error.";
}

} // namespace soundkit
