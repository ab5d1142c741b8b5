#pragma once
// The engine side of the scripts' request for camera and microphone access: the combined
// status of the requested kinds, and the operation the scripts wait on. A request whose answer
// is known at once gets an operation that is done; otherwise one request stays open until the
// platform has answered every kind it asked for, and its result reaches the scripts on the main
// thread in the next frame (through the platform-callback flag).
#include <cstdint>

#include "Runtime/Serialize/Persistent/AsyncOperation.h"

// The script enumeration's bits.
enum UserAuthorization : int32_t
{
    kUserAuthorizationWebCam = 1 << 0,
    kUserAuthorizationMicrophone = 1 << 1,
};

// Media kinds of the platform's queries; statuses 0 not determined, 1 authorised, 2 denied.
constexpr int32_t kMediaKindVideo = 1;
constexpr int32_t kMediaKindAudio = 2;
constexpr int32_t kMediaNotDetermined = 0;
constexpr int32_t kMediaAuthorized = 1;
constexpr int32_t kMediaDenied = 2;

// What the shell answers and asks of the platform. Without it every kind counts as authorised
// (as on a platform that cannot tell) and nothing is asked.
struct MediaAccessPlatform
{
    int32_t (*authorizationStatus)(int32_t kind) = nullptr;
    void (*requestAccess)(int32_t kind) = nullptr;
};
// Also makes DeliverAuthorizationResult the platform callbacks' authorisation delivery.
void InstallCameraAuthorization(const MediaAccessPlatform& platform);

// An open request: done once its own result was delivered.
class AVCaptureAuthOperation : public AsyncOperation
{
public:
    explicit AVCaptureAuthOperation(int32_t pendingAnswers) : m_PendingAnswers(pendingAnswers) {}
    bool IsDone() const override { return m_Answered.load(std::memory_order_acquire); }
    float GetProgress() const override { return 0.0f; }

    // True for the answer that brings the count from 1 to 0.
    bool CountAnswer() { return m_PendingAnswers.fetch_sub(1, std::memory_order_acq_rel) == 1; }
    int32_t GetPendingAnswers() const { return m_PendingAnswers.load(std::memory_order_acquire); }
    void MarkAnswered() { m_Answered.store(true, std::memory_order_release); }

private:
    std::atomic<int32_t> m_PendingAnswers;
    std::atomic<bool> m_Answered{false};
};

// A request whose answer was known when it was made.
class AVCaptureAuthDoneOperation : public AsyncOperation
{
public:
    bool IsDone() const override { return true; }
    float GetProgress() const override { return 0.0f; }
};

// 0 some requested kind is not determined, 2 some is denied, else 1 (also for no kind).
int32_t GetCombinedAuthorization(int32_t flags);
// The caller owns the first reference; null (with the logged error "A RequestUserAuthorization
// is already pending.") while another request is open.
AsyncOperation* RequestUserAuthorization(int32_t flags);
// Once per platform answer, on any thread.
void CompleteMediaAccessRequest();
// Main thread: resumes the open request's waiting coroutine and closes the request.
void DeliverAuthorizationResult();
// The open request, or null (for tests and the shutdown).
AVCaptureAuthOperation* GetOpenAuthorizationRequest();
