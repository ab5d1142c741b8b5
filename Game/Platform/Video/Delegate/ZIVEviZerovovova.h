#pragma once
// The application delegate that brings the video-texture plugin in: a subclass of the shell's
// delegate that registers the plugin's two callbacks while the shell sets up rendering. Linking
// this file makes the subclass the application's delegate (its name is set before process entry).
#include "Classes/KolviAppController.h"

class ZIVEviZerovovova : public KolviAppController
{
public:
    static constexpr const char* kClassName = "ZIVEviZerovovova";
    void shouldAttachRenderDelegate() override;
};
