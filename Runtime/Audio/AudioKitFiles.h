#pragma once
// The kit's file callbacks over the engine's file system, so a clip's sound opens from any file
// the engine reads (a bundle's "archive:/" node as well as a plain file). Files past 4 GiB, which
// the kit cannot address, are refused. Any thread (the kit's loading thread among them).
#include "Host/SoundKit/SoundFile.h"

const soundkit::FileCallbacks& GetAudioKitFileCallbacks();
