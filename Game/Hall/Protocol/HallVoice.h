#pragma once
// The voice messages in the hall: the platform's voice service gets what it needs of the game
// (the hall's voice address, the signed-in player's number, the tip popup and the game's sounds),
// and every voice notice the room posts is played by number through the voice player, which
// takes it from the cache or downloads it. Installed with the room client.
namespace GameHall
{
struct HallVoice
{
    // Main thread; again later only re-listens on the current event bus.
    static void Install();
};
} // namespace GameHall
