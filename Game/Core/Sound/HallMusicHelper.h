#pragma once
// The hall's music by clip name: the shared bundle's clip (the resource loader's audio cache
// first) looping on the sound manager's music source. Main thread.
#include <string>

namespace GameCore {

class HallMusicHelper
{
public:
    // A name with no clip is logged with the stack and plays nothing.
    static void PlayMusicByName(const std::string& clipName);
};

} // namespace GameCore
