#pragma once
// The text form of a player data description, one statement a line; blank lines and lines
// starting with '#' are ignored, names run to the end of the line:
//
//   version 15                      serialized file format version (8-15)
//   no-type-trees                   files without type trees
//   startup-managers                the six managers the engine start loads first
//   manager TagManager              one global manager, at its slot's local identifier
//   tag Enemy                       user tags, numbered in order from 20000
//   layer 8 Cards                   a user layer (8-31)
//   sorting-layer 5 Back            a sorting layer by unique identifier, in sorting order
//   object level0 3 EditorExtension an object of "globalgamemanagers.assets", "level0" or
//                                   "sharedassets0.assets" at a local identifier
//   game-object level0 1 Transform Hall
//                                   a game object of "level0" at a local identifier with
//                                   its components (class names joined by commas) at the
//                                   identifiers after it, and its name (the line's rest)
//   set BuildSettings m_GraphicsAPIs 11 8
//                                   a field of a global manager from the field table,
//                                   which adds the manager when it is missing
//
// Tags, layers and sorting layers go to the tag manager, which they add when it is missing.
// Statements that set fields run on their object in the order of the lines.
#include <string>

#include "Content/PlayerDataFields.h"
#include "Content/PlayerDataFolder.h"

// "" on success, else "line N: " and what is wrong; the description is then incomplete. The
// `set` statements may name the fields of the table only.
std::string ParsePlayerDataDescription(const std::string& text, PlayerDataDescription& description,
                                       const PlayerDataFieldTable& fields = {});
