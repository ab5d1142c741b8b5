#pragma once
// Where a streamed texture's pixels may be read from. A stored texture comes from outside (a
// bundle, a download), so the side file it names must lie inside the player's data folder or
// inside the archive its own file was published from; any other path is refused.
//
// Where a streamed texture's side file may lie (main or loading thread): a local path inside the
// player's data folder once ".." and symbolic links are resolved, or an "archive:/" path inside the
// archive the texture's own file came from; anything else gives no path and the texture loads no
// pixels with one error.
#include <string>

// The file the stored path names, made absolute: a local path with ".." and symbolic links
// resolved, an "archive:/" path with ".." resolved. Empty when the file lies anywhere else.
// ownFilePath is the path of the serialized file holding the texture.
std::string ResolveStreamedTexturePath(const std::string& storedPath, const std::string& ownFilePath);
