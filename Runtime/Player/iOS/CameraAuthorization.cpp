/*
 * Carries a request for camera and microphone access from the first status check to the resumed
 * coroutine. A request is opened only while the combined status is undecided; the platform's
 * answers count it down and the last one notifies the platform callbacks. Their delivery marks the
 * operation done, resumes its waiter and closes the request. InstallCameraAuthorization must come
 * first, or every kind counts as authorised.
 */
#include "Runtime/Player/iOS/CameraAuthorization.h"

#include <atomic>
#include <mutex>

#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Player/iOS/PlatformCallbacks.h"

namespace
{
MediaAccessPlatform g_MediaAccessPlatform;
// Written on the main thread; the platform's completion thread only reads it. The open
// request keeps its own reference until its result is delivered.
std::atomic<AVCaptureAuthOperation*> g_OpenRequest{nullptr};

int32_t MediaStatus(int32_t kind)
{
    return g_MediaAccessPlatform.authorizationStatus ? g_MediaAccessPlatform.authorizationStatus(kind)
                                                     : kMediaAuthorized;
}

void RequestMediaAccess(int32_t kind)
{
    if (g_MediaAccessPlatform.requestAccess)
        g_MediaAccessPlatform.requestAccess(kind);
}
} // namespace

void InstallCameraAuthorization(const MediaAccessPlatform& platform)
{
    g_MediaAccessPlatform = platform;
    SetAuthorizationResultDelivery(&DeliverAuthorizationResult);
}

int32_t GetCombinedAuthorization(int32_t flags)
{
    // The starting value is the answer when no kind is requested, and lets a microphone-only
    // request pass its own status through.
    int32_t combined = kMediaAuthorized;
    if (flags & kUserAuthorizationWebCam)
        combined = MediaStatus(kMediaKindVideo);
    if (flags & kUserAuthorizationMicrophone)
    {
        const int32_t microphone = MediaStatus(kMediaKindAudio);
        // Denied outranks undecided: an undecided camera with a denied microphone gives denied,
        // and nothing is asked.
        if (combined == kMediaDenied || microphone == kMediaDenied)
            combined = kMediaDenied;
        else if (combined != kMediaNotDetermined && microphone != kMediaNotDetermined)
            combined = kMediaAuthorized;
        else
            combined = kMediaNotDetermined;
    }
    return combined;
}

AsyncOperation* RequestUserAuthorization(int32_t flags)
{
    if (g_OpenRequest.load(std::memory_order_acquire) != nullptr)
    {
        KV_LOG_ERROR("A RequestUserAuthorization is already pending.");
        return nullptr;
    }
    if (GetCombinedAuthorization(flags) != kMediaNotDetermined)
        return new AVCaptureAuthDoneOperation();

    const bool camera = (flags & kUserAuthorizationWebCam) != 0;
    const bool microphone = (flags & kUserAuthorizationMicrophone) != 0;
    auto* request = new AVCaptureAuthOperation(int32_t(camera) + int32_t(microphone));
    // A second reference beside the caller's, so a caller that releases early does not leave
    // g_OpenRequest dangling.
    request->Retain();
    // Published before the platform is asked, so an answer that comes at once finds the request.
    g_OpenRequest.store(request, std::memory_order_release);
    if (camera)
        RequestMediaAccess(kMediaKindVideo);
    if (microphone)
        RequestMediaAccess(kMediaKindAudio);
    return request;
}

void CompleteMediaAccessRequest()
{
    AVCaptureAuthOperation* request = g_OpenRequest.load(std::memory_order_acquire);
    if (request != nullptr && request->CountAnswer())
        NotifyCameraAuthorizationResult();
}

void DeliverAuthorizationResult()
{
    AVCaptureAuthOperation* request = g_OpenRequest.load(std::memory_order_acquire);
    if (request == nullptr)
        return;
    // Marked first, so the resumed coroutine sees a finished operation. The pointer is cleared
    // before the release, so it does not outlast the reference behind it.
    request->MarkAnswered();
    request->InvokeCoroutine();
    g_OpenRequest.store(nullptr, std::memory_order_release);
    request->Release();
}

AVCaptureAuthOperation* GetOpenAuthorizationRequest()
{
    return g_OpenRequest.load(std::memory_order_acquire);
}
