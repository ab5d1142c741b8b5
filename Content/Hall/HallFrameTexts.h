#pragma once
// The Chinese texts the hall frame's prefabs are written with: the stand-in texts a tip and a box
// carry until they are shown, and the box's button labels.
namespace HallContent
{
struct HallFrameTexts
{
    const char* tipMessage;
    const char* boxMessage;
    const char* okLabel;
    const char* cancelLabel;
};

inline constexpr HallFrameTexts kHallFrameTexts = {
    .tipMessage = "请稍候",
    .boxMessage = "提示",
    .okLabel = "确定",
    .cancelLabel = "取消",
};
} // namespace HallContent
