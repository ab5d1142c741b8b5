#pragma once
// Loads a list of bundles into memory strictly one after the other: the next starts when the
// load event of the current one reports success; a failure is reported with the name and the
// sequence stays on it. Main thread. Made with Create and disposed by its owner, which removes
// its event handler.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Game/Core/Events/EventDispatcher.h"

namespace GameCore
{
class BundleLoadSequence : public std::enable_shared_from_this<BundleLoadSequence>
{
public:
    static constexpr const char* kTag = "BundleLoadSequence";
    using DoneAction = std::function<void()>;
    using NameCallback = std::function<void(const std::string& name)>;

    static std::shared_ptr<BundleLoadSequence> Create();

    // Refused with an error line while a list runs; an empty list is done at once.
    void LoadList(const std::vector<std::string>& names, DoneAction done, NameCallback progress, NameCallback error);
    // The current name while busy, else empty.
    std::string GetCurrentName() const;
    void Reset();
    void Dispose();
    // A load event (0x80000007): a success for the current name moves on.
    void OnBundleLoaded(GameEvent* event);
    bool IsBusy() const { return m_Busy; }
    // Moves past the current name: loads the next one, or ends the list as done. A failed name
    // stays current until its owner retries it or calls this to go on without it.
    void Next();

private:
    BundleLoadSequence() = default;
    void LoadCurrent();

    bool m_Busy = false;
    size_t m_Index = 0;
    DoneAction m_OnDone;
    NameCallback m_OnProgress;
    NameCallback m_OnError;
    std::vector<std::string> m_Names;
    sr::Ref<EventCallback> m_Handler;
};
} // namespace GameCore
