#pragma once
// A connection layer for tests in place of the shell's HTTP connections: it records every
// request and lets the test answer it, chunk by chunk, from the calling thread, which then acts
// as the connection's thread. Installed while the object lives.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Files/Downloads/WebConnection.h"

class ScriptedWebConnections
{
public:
    ScriptedWebConnections()
    {
        SetWebConnectionFactory([this](const WebRequest& request, WebConnectionListener& listener) {
            auto state = std::make_shared<State>();
            state->request = request;
            state->listener = &listener;
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_States.push_back(state);
            return std::unique_ptr<WebConnection>(new Connection(state));
        });
    }
    ~ScriptedWebConnections() { SetWebConnectionFactory(nullptr); }
    ScriptedWebConnections(const ScriptedWebConnections&) = delete;
    ScriptedWebConnections& operator=(const ScriptedWebConnections&) = delete;

    size_t Count()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_States.size();
    }
    WebRequest Request(size_t index) { return Get(index)->request; }
    bool IsCancelled(size_t index) { return Get(index)->cancelled; }
    // Whether the download that opened the connection still exists.
    bool IsAlive(size_t index) { return Get(index)->alive; }

    void Respond(size_t index, const std::string& headerText, int64_t contentLength, int64_t status = 200)
    {
        Deliver(index, [&](WebConnectionListener& listener) { listener.OnResponse(status, headerText, contentLength); });
    }
    void Send(size_t index, const void* bytes, size_t size)
    {
        Deliver(index, [&](WebConnectionListener& listener) { listener.OnData(bytes, size); });
    }
    // The bytes in chunks of the given sizes, cycled until every byte went.
    void SendInChunks(size_t index, const std::vector<uint8_t>& bytes, const std::vector<size_t>& chunkSizes)
    {
        size_t position = 0;
        for (size_t chunk = 0; position < bytes.size(); ++chunk)
        {
            const size_t size = std::min(chunkSizes[chunk % chunkSizes.size()], bytes.size() - position);
            Send(index, bytes.data() + position, size);
            position += size;
        }
    }
    void ReportBodySent(size_t index, int64_t totalWritten, int64_t totalExpected)
    {
        Deliver(index, [&](WebConnectionListener& listener) { listener.OnBodySent(totalWritten, totalExpected); });
    }
    void Finish(size_t index, const std::string& error = std::string())
    {
        Deliver(index, [&](WebConnectionListener& listener) { listener.OnFinished(error); });
    }

private:
    struct State
    {
        WebRequest request;
        WebConnectionListener* listener = nullptr;
        // Held while a callback runs, so Cancel waits for it.
        std::mutex deliveryMutex;
        bool cancelled = false;
        bool alive = true;
    };

    class Connection : public WebConnection
    {
    public:
        explicit Connection(std::shared_ptr<State> state) : m_State(std::move(state)) {}
        ~Connection() override
        {
            std::lock_guard<std::mutex> lock(m_State->deliveryMutex);
            m_State->alive = false;
        }
        void Cancel() override
        {
            std::lock_guard<std::mutex> lock(m_State->deliveryMutex);
            m_State->cancelled = true;
        }

    private:
        std::shared_ptr<State> m_State;
    };

    std::shared_ptr<State> Get(size_t index)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_States.at(index);
    }

    template <class Call>
    void Deliver(size_t index, Call call)
    {
        std::shared_ptr<State> state = Get(index);
        std::lock_guard<std::mutex> lock(state->deliveryMutex);
        if (state->alive && !state->cancelled)
            call(*state->listener);
    }

    std::mutex m_Mutex;
    std::vector<std::shared_ptr<State>> m_States;
};
