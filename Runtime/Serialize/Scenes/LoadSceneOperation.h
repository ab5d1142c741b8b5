#pragma once
// The loading queue's operation that loads one scene: on the loading thread the shared assets'
// preload list, the whole shared-assets file and the level file's objects under fresh
// identifiers; on the main thread their integration in time slices, then the activation that
// wakes the scene (and, for a single load, replaces the old world).
#include <cstdint>
#include <string>

#include "Runtime/Serialize/Persistent/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/Persistent/LoadOperation.h"

struct RuntimeScene;

class LoadSceneOperation : public LoadOperation
{
public:
    LoadSceneOperation(RuntimeScene& scene, std::string levelFile, int32_t mode, bool mustCompleteNextFrame);
    // A scene never activated leaves the scene list.
    ~LoadSceneOperation() override;

    void Perform() override;
    // The scene is activated no earlier than the step after its objects were integrated.
    bool IntegrateTimeSliced(int32_t budgetMilliseconds) override;
    void IntegrateMainThread() override;
    bool MustCompleteNextFrame() const override { return m_MustCompleteNextFrame; }
    bool GetAllowSceneActivation() const override { return m_AllowSceneActivation; }
    void SetAllowSceneActivation(bool allow) override { m_AllowSceneActivation = allow; }

    RuntimeScene* GetScene() const { return m_Scene; }
    int32_t GetMode() const { return m_Mode; }

private:
    void ActivateReplacingWorld();
    void AwakeScene();

    RuntimeScene* m_Scene;
    std::string m_LevelFile;
    AwakeFromLoadQueue m_AwakeQueue;
    int32_t m_Mode;
    bool m_AllowSceneActivation = true;
    bool m_Delay = false;
    bool m_MustCompleteNextFrame;
};
