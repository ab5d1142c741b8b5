#pragma once
// The lobby's match view in the built-in resources: the prizes of the first three places with
// value A, the group of values B to D, the signed-up and missing counts, the scheduled start, the
// countdown and the sign-up button with its label, under the lobby's match view place. Children
// are named as `GameHall::UI::MatchRoomNames` says; the lobby adds the behaviour when it first
// shows the view.
#include <string>

#include "Content/Demo/UiSceneWriter.h"
#include "Content/Hall/LobbyPrefabs.h"

namespace HallContent
{
void AddMatchRoomView(UiContent::UiSceneWriter& writer, const LobbyArt& art, const std::string& view);
} // namespace HallContent
