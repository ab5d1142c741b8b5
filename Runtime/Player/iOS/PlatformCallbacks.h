#pragma once
// Platform events that must reach scripts but arrive when scripts must not run (inside UIKit
// callbacks, display changes, advertisement delegates, the camera authorisation handler, just
// before a pause). Each only raises a flag; the player loop delivers the flagged callbacks once
// a frame on the main thread, in a fixed order. An event raised several times between two
// frames is delivered once; no arguments or counts are kept.

void NotifyDisplaysUpdated();
// The banner and interstitial notifications take the sender and ignore it.
void NotifyBannerWasClicked(void* sender = nullptr);
void NotifyBannerWasLoaded(void* sender = nullptr);
void NotifyBannerFailedToLoad(void* sender = nullptr);
void NotifyInterstitialWasLoaded(void* sender = nullptr);
void NotifyInterstitialWasViewed(void* sender = nullptr);
// May be raised on any thread (the platform answers the authorisation request on its own).
void NotifyCameraAuthorizationResult();
void NotifyWillPause();
void NotifyWillResume();

// Main thread, once a frame: for each raised flag in the order above, lowers it and runs its
// delivery (so a delivery that raises its own flag again is served next frame, and a flag
// raised by another thread meanwhile is never lost).
void DeliverPlatformCallbacks();

// Who hands the camera authorisation result to the scripts; installed by the camera
// authorisation service. Without one the flag is lowered and nothing else happens.
using AuthorizationResultDelivery = void (*)();
void SetAuthorizationResultDelivery(AuthorizationResultDelivery delivery);
