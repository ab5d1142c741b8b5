#pragma once
// A scene load the test moves: the engine calls a scene load makes (its start, progress,
// activation and release) answer from here while it lives, and the previous ones are put back
// afterwards. The loads asked for are listed by scene name.
#include <string>
#include <vector>

#include "Host/ScriptRuntime/Core/ICall.h"
#include "ScriptAPI/ScriptTypes.h"

struct HeldSceneLoad
{
    static inline float progress = 0;
    static inline bool allowed = false;
    static inline std::vector<std::string> scenes;
    static inline sr::StaticRef<KolviEngine::AsyncOperation> operation;
    static float Progress(KolviEngine::AsyncOperation*) { return progress; }
    static void Allow(KolviEngine::AsyncOperation*, bool allow) { allowed = allow; }
    static void Destroy(KolviEngine::AsyncOperation*) {}
    static KolviEngine::AsyncOperation* Load(sr::String* name, int32_t, bool, bool)
    {
        scenes.push_back(name ? name->ToUtf8() : std::string());
        return operation.Get();
    }
    static constexpr const char* kCalls[4] = {"KolviEngine.AsyncOperation::get_progress",
                                              "KolviEngine.AsyncOperation::set_allowSceneActivation",
                                              "KolviEngine.AsyncOperation::InternalDestroy",
                                              "KolviEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal"};
    void* previous[4] = {};
    HeldSceneLoad()
    {
        for (int i = 0; i < 4; ++i)
            previous[i] = sr::ResolveInternalCall(kCalls[i]);
        sr::RegisterInternalCall(kCalls[0], &Progress);
        sr::RegisterInternalCall(kCalls[1], &Allow);
        sr::RegisterInternalCall(kCalls[2], &Destroy);
        sr::RegisterInternalCall(kCalls[3], &Load);
        progress = 0;
        allowed = false;
        scenes.clear();
        operation = sr::New<KolviEngine::AsyncOperation>();
    }
    ~HeldSceneLoad()
    {
        for (int i = 0; i < 4; ++i)
            if (previous[i])
                sr::RegisterInternalCall(kCalls[i], previous[i]);
        operation = nullptr;
    }
};
