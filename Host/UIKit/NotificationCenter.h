#pragma once
// Notifications by name: a poster names the notification, gives the object it is about and an
// optional user-info dictionary; every observer of that name (or of every name) and of that
// object (or of any object) is called on the posting thread, in the order the observers were
// added. Adding, removing and posting are safe from any thread.
#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace uikit
{

using UserInfo = std::map<std::string, std::any>;

struct Notification
{
    std::string name;
    const void* object = nullptr;
    UserInfo userInfo;
};

class NotificationCenter
{
public:
    using Handler = std::function<void(const Notification&)>;
    using ObserverId = uint64_t;

    // The process-wide default center.
    static NotificationCenter& Default();

    // `observer` is the identity used to remove the observation later (may be null); an empty
    // `name` observes every name, a null `object` every object.
    ObserverId AddObserver(const void* observer, std::string name, const void* object, Handler handler);
    void RemoveObserver(ObserverId id);
    // Removes every observation of `observer`, or of `observer` for one name.
    void RemoveObserver(const void* observer);
    void RemoveObserver(const void* observer, const std::string& name);

    void Post(const std::string& name, const void* object, UserInfo userInfo = {});

private:
    struct Observation
    {
        ObserverId id;
        const void* observer;
        std::string name;
        const void* object;
        Handler handler;
    };

    template <class Match>
    void RemoveWhere(Match match);

    std::mutex m_Mutex;
    // Shared so that a post calls handlers with the lock released; before each call it checks
    // that the observation is still registered, so one removed by an earlier handler is skipped.
    std::vector<std::shared_ptr<const Observation>> m_Observations;
    ObserverId m_NextId = 1;
};

} // namespace uikit
