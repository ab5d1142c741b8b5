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
    // The exit dialog's buttons.
    const char* closeLabel;
    const char* quitLabel;
    const char* continueLabel;
    const char* lobbyLabel;
    const char* logoutLabel;
};

inline constexpr HallFrameTexts kHallFrameTexts = {
    .tipMessage = "请稍候",
    .boxMessage = "提示",
    .okLabel = "确定",
    .cancelLabel = "取消",
    .closeLabel = "关闭",
    .quitLabel = "退出游戏",
    .continueLabel = "继续游戏",
    .lobbyLabel = "返回大厅",
    .logoutLabel = "切换账号",
};
} // namespace HallContent
