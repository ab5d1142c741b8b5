#pragma once
// The solver's tuning values as the 2D settings give them. The library reads its own built-in
// values for most of them; this record carries the ones the layer hands to it when it builds
// shapes and fixtures (polygon radius, velocity threshold), and the rest for the readers that
// use them directly. Main thread.

struct Box2DTuning
{
    float polygonRadius = 0.01f;
    float velocityThreshold = 1.0f;
    float maxLinearCorrection = 0.2f;
    float maxAngularCorrection = 8.0f * 0.017453292f;
    float maxTranslation = 100.0f;
    float maxTranslationSquared = 100.0f * 100.0f;
    float maxRotation = 360.0f * 0.017453292f;
    float maxRotationSquared = (360.0f * 0.017453292f) * (360.0f * 0.017453292f);
    float baumgarte = 0.2f;
    float toiBaumgarte = 0.75f;
    float timeToSleep = 0.5f;
    float linearSleepTolerance = 0.01f;
    float angularSleepTolerance = 2.0f * 0.017453292f;
};

// The process-wide record, its defaults those of the settings table.
Box2DTuning& GetBox2DTuning();
