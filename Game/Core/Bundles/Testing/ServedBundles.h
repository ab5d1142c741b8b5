#pragma once
// A connection layer for the engine's downloads in tests: an in-process server of fixed answers by
// URL. Each connection answers on a thread of its own (the whole body at once, or the failure
// text of a URL it does not serve) and records the URL it was asked for. Installed while the
// object lives.
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Files/Downloads/WebConnection.h"

namespace GameCore
{
class ServedBundles
{
public:
    static constexpr const char* kNotFound = "404 Not Found";

    ServedBundles()
    {
        SetWebConnectionFactory([this](const WebRequest& request, WebConnectionListener& listener) {
            std::string body;
            bool found = false;
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                m_Requests.push_back(request.url);
                const auto served = m_Bodies.find(request.url);
                found = served != m_Bodies.end();
                if (found)
                    body = served->second;
            }
            return std::unique_ptr<WebConnection>(new Connection(listener, found, std::move(body)));
        });
    }
    ~ServedBundles() { SetWebConnectionFactory(nullptr); }
    ServedBundles(const ServedBundles&) = delete;
    ServedBundles& operator=(const ServedBundles&) = delete;

    void Serve(const std::string& url, std::string body)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Bodies[url] = std::move(body);
    }
    std::vector<std::string> Requests()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Requests;
    }

private:
    class Connection final : public WebConnection
    {
    public:
        Connection(WebConnectionListener& listener, bool found, std::string body)
            : m_Worker([this, &listener, found, body = std::move(body)] {
                  if (m_Cancelled)
                      return;
                  if (!found)
                  {
                      listener.OnFinished(kNotFound);
                      return;
                  }
                  listener.OnResponse("HTTP/1.1 200 OK\r\n", int64_t(body.size()));
                  if (!m_Cancelled)
                      listener.OnData(body.data(), body.size());
                  if (!m_Cancelled)
                      listener.OnFinished(std::string());
              })
        {
        }
        ~Connection() override { Cancel(); }
        // Waits for the answer's thread, so no listener call comes afterwards.
        void Cancel() override
        {
            m_Cancelled = true;
            if (!m_Worker.joinable())
                return;
            // Given back from within its own answer: the thread ends right after.
            if (m_Worker.get_id() == std::this_thread::get_id())
                m_Worker.detach();
            else
                m_Worker.join();
        }

    private:
        std::atomic<bool> m_Cancelled{false};
        std::thread m_Worker;
    };

    std::mutex m_Mutex;
    std::map<std::string, std::string> m_Bodies;
    std::vector<std::string> m_Requests;
};
} // namespace GameCore
