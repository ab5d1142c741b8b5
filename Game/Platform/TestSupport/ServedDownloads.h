#pragma once
// A connection layer for the engine's downloads in tests: an in-process server of fixed answers by
// URL. Each connection answers on a thread of its own (a 200 head, with the content type when one
// was given, and the whole body at once; or the failure text of a URL it does not serve) and
// records the URL it was asked for. Installed while the object lives.
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Files/Downloads/WebConnection.h"

namespace GamePlatform
{
class ServedDownloads
{
public:
    static constexpr const char* kNotFound = "404 Not Found";

    ServedDownloads()
    {
        SetWebConnectionFactory([this](const WebRequest& request, WebConnectionListener& listener) {
            Answer answer;
            bool found = false;
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                m_Requests.push_back(request.url);
                const auto served = m_Answers.find(request.url);
                found = served != m_Answers.end();
                if (found)
                    answer = served->second;
            }
            return std::unique_ptr<WebConnection>(new Connection(listener, found, std::move(answer)));
        });
    }
    ~ServedDownloads() { SetWebConnectionFactory(nullptr); }
    ServedDownloads(const ServedDownloads&) = delete;
    ServedDownloads& operator=(const ServedDownloads&) = delete;

    void Serve(const std::string& url, std::string body, const std::string& contentType = std::string())
    {
        std::string head = "HTTP/1.1 200 OK\r\n";
        if (!contentType.empty())
            head += "Content-Type: " + contentType + "\r\n";
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Answers[url] = {std::move(head), std::move(body)};
    }
    std::vector<std::string> Requests()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Requests;
    }

private:
    struct Answer
    {
        std::string head;
        std::string body;
    };

    class Connection final : public WebConnection
    {
    public:
        Connection(WebConnectionListener& listener, bool found, Answer answer)
            : m_Worker([this, &listener, found, answer = std::move(answer)] {
                  if (m_Cancelled)
                      return;
                  if (!found)
                  {
                      listener.OnFinished(kNotFound);
                      return;
                  }
                  listener.OnResponse(200, answer.head, int64_t(answer.body.size()));
                  if (!m_Cancelled)
                      listener.OnData(answer.body.data(), answer.body.size());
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
    std::map<std::string, Answer> m_Answers;
    std::vector<std::string> m_Requests;
};
} // namespace GamePlatform
