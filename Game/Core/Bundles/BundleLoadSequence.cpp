/*
 * Walks an index through a copied list of names. LoadCurrent asks the loader for the name at the
 * index, the load event comes back through the event bus to OnBundleLoaded, and Next moves the
 * index on or ends the list. The busy flag, index, names and callbacks are one state, which Reset
 * puts back to idle before the done action runs.
 */
#include "Game/Core/Bundles/BundleLoadSequence.h"

#include "Game/Core/Bundles/BundleEvents.h"
#include "Game/Core/Bundles/BundleLoader.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"

namespace GameCore
{
namespace
{
sr::Ref<EventDispatcher> Bus()
{
    return GamePlatform::BehaviourSingleton<EventDispatcher>::Exists()
               ? GamePlatform::BehaviourSingleton<EventDispatcher>::get_Instance()
               : nullptr;
}
} // namespace

std::shared_ptr<BundleLoadSequence> BundleLoadSequence::Create()
{
    std::shared_ptr<BundleLoadSequence> sequence(new BundleLoadSequence());
    // The weak handler needs the finished shared pointer, so it is made here and not in the
    // constructor, and before Reset, which registers it.
    sequence->m_Handler = WeakEventHandler(sequence, &BundleLoadSequence::OnBundleLoaded);
    sequence->Reset();
    return sequence;
}

void BundleLoadSequence::Reset()
{
    m_Busy = false;
    m_Index = 0;
    m_OnDone = nullptr;
    m_OnProgress = nullptr;
    m_OnError = nullptr;
    m_Names.clear();
    // The bus keeps one registration of the handler, however often this runs.
    if (const sr::Ref<EventDispatcher> bus = Bus(); bus.Get())
        bus->AddListener(EventKey(EventId::BundleLoaded).Get(), m_Handler.Get());
}

void BundleLoadSequence::Dispose()
{
    if (const sr::Ref<EventDispatcher> bus = Bus(); bus.Get())
        bus->RemoveListener(EventKey(EventId::BundleLoaded).Get(), m_Handler.Get());
    m_OnDone = nullptr;
    m_OnProgress = nullptr;
    m_Names.clear();
}

void BundleLoadSequence::LoadList(const std::vector<std::string>& names, DoneAction done, NameCallback progress,
                                  NameCallback error)
{
    if (m_Busy)
    {
        std::string requested;
        for (const std::string& name : names)
            requested += (requested.empty() ? "" : ", ") + name;
        LogWithStack("a list is loading already; refused: " + requested, kTag);
        return;
    }
    m_Busy = true;
    m_Names = names;
    m_Index = 0;
    m_OnDone = std::move(done);
    m_OnProgress = std::move(progress);
    m_OnError = std::move(error);
    if (m_Names.empty())
    {
        // Nothing to wait for: done at once, as after the last name.
        Next();
        return;
    }
    LoadCurrent();
}

std::string BundleLoadSequence::GetCurrentName() const
{
    return m_Busy && m_Index < m_Names.size() ? m_Names[m_Index] : std::string();
}

void BundleLoadSequence::LoadCurrent()
{
    // A copy, because the progress callback may call Reset or Dispose, which clear m_Names while
    // the name is still needed below.
    const std::string name = m_Names[m_Index];
    Log("loading " + name, kTag);
    if (m_OnProgress)
        m_OnProgress(name);
    BundleLoader::get_Instance().LoadBundle(name);
}

void BundleLoadSequence::OnBundleLoaded(GameEvent* event)
{
    auto* loaded = dynamic_cast<BundleLoadedEvent*>(event);
    if (!loaded)
        return;
    const std::string name = Utf8(loaded->BundleName.Get());
    // GetCurrentName is empty while idle, so loads asked for elsewhere pass by without moving the
    // index.
    if (name.empty() || name != GetCurrentName())
        return;
    if (loaded->Success)
        Next();
    else if (m_OnError)
        m_OnError(name);
}

void BundleLoadSequence::Next()
{
    // With three names the index goes from 2 to 3 and the list ends; an empty list stays at 0,
    // which is not below its size of 0 either.
    if (!m_Names.empty())
        ++m_Index;
    if (m_Index < m_Names.size())
    {
        LoadCurrent();
        return;
    }
    // Moved out first because Reset clears it, and called last so that it can start a new list:
    // LoadList would refuse one while m_Busy is set.
    const DoneAction done = std::move(m_OnDone);
    Reset();
    if (done)
        done();
}
} // namespace GameCore
