/*
 * Keeps observations in the order they were added and calls the matching ones for each post. Post
 * copies the matches under the lock, then calls each handler with the lock released, so handlers
 * may add, remove or post themselves. Shared ownership keeps an observation alive through its call
 * even if its handler removes it.
 */
#include "Host/UIKit/NotificationCenter.h"

#include <algorithm>

namespace uikit
{

NotificationCenter& NotificationCenter::Default()
{
    // Never destroyed: observers held by other process-wide objects leave it while the process
    // exits, in whatever order those objects go.
    static NotificationCenter* const center = new NotificationCenter;
    return *center;
}

NotificationCenter::ObserverId NotificationCenter::AddObserver(const void* observer, std::string name,
                                                               const void* object, Handler handler)
{
    std::lock_guard lock(m_Mutex);
    // Ids count up from 1 and are not handed out again after a removal.
    const ObserverId id = m_NextId++;
    m_Observations.push_back(std::make_shared<const Observation>(
        Observation{id, observer, std::move(name), object, std::move(handler)}));
    return id;
}

template <class Match>
void NotificationCenter::RemoveWhere(Match match)
{
    std::lock_guard lock(m_Mutex);
    // The predicate runs under the lock, so it must not call back into the center.
    std::erase_if(m_Observations, [&](const auto& observation) { return match(*observation); });
}

void NotificationCenter::RemoveObserver(ObserverId id)
{
    RemoveWhere([id](const Observation& observation) { return observation.id == id; });
}

void NotificationCenter::RemoveObserver(const void* observer)
{
    // Null matches every observation that was added with a null observer.
    RemoveWhere([observer](const Observation& observation) { return observation.observer == observer; });
}

void NotificationCenter::RemoveObserver(const void* observer, const std::string& name)
{
    // The name is compared literally: an empty one removes just the observer's every-name
    // observations.
    RemoveWhere([&](const Observation& observation)
                { return observation.observer == observer && observation.name == name; });
}

void NotificationCenter::Post(const std::string& name, const void* object, UserInfo userInfo)
{
    const Notification notification{name, object, std::move(userInfo)};
    std::vector<std::shared_ptr<const Observation>> matching;
    {
        std::lock_guard lock(m_Mutex);
        // A post with a null object reaches only observations whose own object is null.
        for (const auto& observation : m_Observations)
            if ((observation->name.empty() || observation->name == name) &&
                (!observation->object || observation->object == object))
                matching.push_back(observation);
    }
    for (const auto& observation : matching)
    {
        bool stillObserving;
        {
            std::lock_guard lock(m_Mutex);
            // Compares shared pointers, so it finds this very observation and not an equal one.
            stillObserving = std::find(m_Observations.begin(), m_Observations.end(), observation) !=
                             m_Observations.end();
        }
        if (stillObserving)
            observation->handler(notification);
    }
}

} // namespace uikit
