#pragma once
// The motion sensors: an operation queue (a worker thread running its operations in order) and
// the motion manager that delivers accelerometer samples on one, and keeps the latest gyroscope
// and device-motion samples. This machine has no motion hardware: `MotionHardware` says what
// is present (nothing by default), and samples come only from a scripted source a test drives.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

#include "Runtime/Core/Threads/Thread.h"

namespace uikit
{

class OperationQueue
{
public:
    // Starts the queue's thread. One the system cannot create (its error is logged) leaves a
    // queue that takes no operations: the updates sent to it never come.
    OperationQueue();
    ~OperationQueue();
    OperationQueue(const OperationQueue&) = delete;
    OperationQueue& operator=(const OperationQueue&) = delete;

    void AddOperation(std::function<void()> operation);
    // Blocks until every operation added so far has run.
    void WaitUntilAllOperationsAreFinished();

private:
    static void* Entry(void* queue);
    void Run();

    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::deque<std::function<void()>> m_Operations;
    bool m_Running = false;
    bool m_Stopping = false;
    Thread m_Thread;
    bool m_Started = false;
};

struct Vector3d
{
    double x = 0, y = 0, z = 0;
};

struct QuaternionD
{
    double x = 0, y = 0, z = 0, w = 1;
};

struct AccelerometerData
{
    // In units of gravity.
    Vector3d acceleration;
    double timestamp = 0;
};

struct GyroData
{
    // Radians per second.
    Vector3d rotationRate;
};

struct DeviceMotion
{
    QuaternionD attitude;
    Vector3d rotationRate;
    Vector3d userAcceleration;
    Vector3d gravity;
};

// Which sensors the device has.
struct MotionHardware
{
    bool accelerometer = false;
    bool gyroscope = false;
    bool deviceMotion = false;

    static MotionHardware& Current();
};

class MotionManager
{
public:
    using AccelerometerHandler = std::function<void(const AccelerometerData&)>;

    MotionManager();
    ~MotionManager();
    MotionManager(const MotionManager&) = delete;
    MotionManager& operator=(const MotionManager&) = delete;

    bool IsAccelerometerAvailable() const { return MotionHardware::Current().accelerometer; }
    bool IsGyroAvailable() const { return MotionHardware::Current().gyroscope; }
    bool IsDeviceMotionAvailable() const { return MotionHardware::Current().deviceMotion; }

    // Seconds between samples.
    void SetAccelerometerUpdateInterval(double interval);
    double AccelerometerUpdateInterval() const;
    void SetGyroUpdateInterval(double interval) { m_GyroInterval = interval; }
    void SetDeviceMotionUpdateInterval(double interval) { m_DeviceMotionInterval = interval; }

    void StartAccelerometerUpdates(OperationQueue& queue, AccelerometerHandler handler);
    void StopAccelerometerUpdates();
    bool IsAccelerometerActive() const;
    void StartGyroUpdates() { m_GyroActive = IsGyroAvailable(); }
    void StopGyroUpdates() { m_GyroActive = false; }
    void StartDeviceMotionUpdates() { m_DeviceMotionActive = IsDeviceMotionAvailable(); }
    void StopDeviceMotionUpdates() { m_DeviceMotionActive = false; }

    // The latest samples while their updates run; none before the first one.
    std::optional<GyroData> LatestGyroData() const;
    std::optional<DeviceMotion> LatestDeviceMotion() const;

    // The scripted source: a sample reaches every manager whose updates of that kind run (the
    // accelerometer's on its handler's queue).
    static void DeliverAccelerometerSample(const AccelerometerData& sample);
    static void DeliverGyroSample(const GyroData& sample);
    static void DeliverDeviceMotionSample(const DeviceMotion& sample);

private:
    mutable std::mutex m_Mutex;
    OperationQueue* m_AccelerometerQueue = nullptr;
    AccelerometerHandler m_AccelerometerHandler;
    double m_AccelerometerInterval = 0;
    double m_GyroInterval = 0;
    double m_DeviceMotionInterval = 0;
    bool m_GyroActive = false;
    bool m_DeviceMotionActive = false;
    std::optional<GyroData> m_Gyro;
    std::optional<DeviceMotion> m_DeviceMotion;
};

} // namespace uikit
