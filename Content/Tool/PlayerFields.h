#pragma once
// The fields of the player's global managers that a description may set (the ones the engine
// start reads), over the real manager classes:
//
//   PlayerSettings   companyName, productName, bundleIdentifier, bundleVersion (texts);
//                    defaultScreenOrientation (0-4, 4 automatic rotation);
//                    allowedAutorotateToPortrait, allowedAutorotateToPortraitUpsideDown,
//                    allowedAutorotateToLandscapeRight, allowedAutorotateToLandscapeLeft,
//                    useOSAutorotation, use32BitDisplayBuffer, disableDepthAndStencilBuffers,
//                    runInBackground (true or false); accelerometerFrequency (0-100);
//                    iosAppInBackgroundBehavior (a number); m_ActiveColorSpace (0-1)
//   BuildSettings    scenes (paths in build order), m_GraphicsAPIs (device numbers, most
//                    preferred first), m_Version (text)
//   QualitySettings  m_CurrentQuality (0-5, one of the built-in levels), vSyncCount (0-2, of
//                    the level current when the line is reached)
//   AssemblyManager  m_AssemblyNames (the script assemblies the player opens, in load order)
#include "Content/PlayerDataFields.h"

const PlayerDataFieldTable& GetPlayerDataFields();
