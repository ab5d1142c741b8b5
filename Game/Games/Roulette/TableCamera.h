#pragma once
// The roulette scene's camera: its start pose over the table, taps on the table's 3D objects
// through the UI event system, and its moves between three views along two prepared paths on the
// camera's siblings. View 2 is the overview with the seat panel and the seat board; view 1 is
// the wheel close up and view 3 the betting board close up, both without them. Main thread.
#include <cstdint>

#include "Game/Core/Common/PathAnimator.h"
#include "ScriptAPI/ScriptTypes.h"

namespace Roulette
{
class TableCamera final : public KolviEngine::UserBehaviour
{
    KV_CLASS(TableCamera, KolviEngine::UserBehaviour)
public:
    // Progress 0 of both paths is the overview; pathA ends on the wheel, pathB on the board.
    static constexpr const char* kPathAName = "CameraPathWheel";
    static constexpr const char* kPathBName = "CameraPathBoard";
    static constexpr int32_t kWheelView = 1;
    static constexpr int32_t kOverview = 2;
    static constexpr int32_t kBoardView = 3;
    static constexpr float kFieldOfView = 60;

    static TableCamera* get_Instance() { return s_Instance; }

    // The paths on the camera's siblings (a missing one is a line and that move never plays), a
    // raycaster on the table's layer only, and the overview's start pose.
    void Awake();
    void OnDestroy();
    // No move for the current view, or between the two close views.
    void SetMode(int32_t mode);
    bool IsMoving() const;
    bool IsIdle() const { return !IsMoving(); }
    KolviEngine::Camera* GetCamera() const { return camera.Get(); }
    // Leaving the overview hides the seat panel and the seat board.
    void OnMoveStarted();
    // Reaching a view sets the table's chip display for it; the overview shows the seats again.
    void OnMoveFinished();

    sr::Ref<GameCore::PathAnimator> pathA;
    sr::Ref<GameCore::PathAnimator> pathB;
    sr::Ref<KolviEngine::Camera> camera;
    int32_t mode = kOverview;
    int32_t previousMode = kOverview;
    int32_t targetMode = kOverview;

private:
    sr::Ref<GameCore::PathAnimator> FindPath(const char* name);
    static void PlayFrom(GameCore::PathAnimator* path, float progress, GameCore::PlaybackMode direction);
    static void ShowSeats(bool shown);
    static inline TableCamera* s_Instance = nullptr;
};
} // namespace Roulette
