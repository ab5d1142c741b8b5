/*
 * Collects touch events into slots and turns them into one list of fingers per frame. Each event
 * stamps its slot with the number of the frame being collected; the stamp tells whether the next
 * event restarts the record or adds to it. The frame step settles the fingers that had no event,
 * copies the taken slots into the list, advances the number and frees the finished slots. Readers
 * get that copy, so events arriving later do not disturb it. The free functions at the end pass
 * the shell's calls to one shared instance.
 */
#include "Runtime/Player/Input/TouchInput.h"

#include <algorithm>

#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/PictureChanges.h"
#include "Runtime/Player/Input/MouseEmulation.h"
#include "Runtime/Player/Screen/ScreenManager.h"
#include "Runtime/Player/iOS/ShellFunctions.h"

namespace
{
// From a view's points (origin at the top left) to screen pixels (origin at the bottom left).
Vector2f TouchToScreenPosition(Vector2f location, Vector2f viewSize, Vector2f screenSize)
{
    // Dividing by the view size removes the points-to-pixels scale, and 1 - y flips the axis: 120
    // points down a 480-point view on a 960-pixel screen gives 960 * 0.75 = 720. Neither view
    // dimension may be zero.
    return Vector2f(screenSize.x * location.x / viewSize.x, screenSize.y * (1.0f - location.y / viewSize.y));
}

void LogTouchError(const char* message)
{
    LogMessage(message, 0, "", 0, kLogModeError, 0, 0, 0);
}

// A fresh start of the record for a new event frame; the type and the radius are kept.
void ResetRecord(Touch& record, int32_t phase)
{
    // UpdateSlot adds to both deltas, so they have to start each frame at zero.
    record.positionDelta = Vector2f(0, 0);
    record.timeDelta = 0;
    record.tapCount = 0;
    record.phase = phase;
    // A touch without a force reading reports 1 out of 1.
    record.pressure = 1.0f;
    record.maximumPossiblePressure = 1.0f;
    record.altitudeAngle = 0;
    record.azimuthAngle = 0;
}
} // namespace

TouchInput::TouchInput()
{
    ResetTouches();
}

// The identifiers are written here and nowhere else, so a slot's index stays its fingerId. The
// touch frame number and the view policies are left as they are.
void TouchInput::ResetTouches()
{
    m_UsedSlots = 0;
    m_FrameCount = 0;
    for (size_t i = 0; i < kMaxTouches; ++i)
    {
        Slot& slot = m_Slots[i];
        slot.record.fingerId = int32_t(i);
        slot.touch = nullptr;
        slot.lastFrame = 0;
        slot.record.phase = Touch::kCanceled;
        slot.pendingPhase = 0;
    }
}

TouchInput::Slot* TouchInput::FindSlot(const void* touch)
{
    for (size_t i = 0; i < m_UsedSlots; ++i)
    {
        Slot& slot = m_Slots[i];
        // A finger already reported as ended in this frame is done: the same touch object is a
        // new finger now.
        const bool endedThisFrame = slot.lastFrame == m_TouchFrame && IsFinished(slot.record.phase);
        // A slot with a waiting end is closed too: a finger that taps twice with the same touch
        // object before the frame step gets a second slot, and the first tap is not overwritten.
        if (slot.touch == touch && !IsFinished(slot.pendingPhase) && !endedThisFrame)
            return &slot;
    }
    // The lowest free slot wins, so identifiers are reused: with 0 and 1 taken and 0 freed, the
    // next finger is 0 again.
    for (size_t i = 0; i < kMaxTouches; ++i)
    {
        Slot& slot = m_Slots[i];
        if (slot.touch)
            continue;
        slot.touch = touch;
        m_UsedSlots = std::max(m_UsedSlots, i + 1);
        return &slot;
    }
    return nullptr;
}

void TouchInput::UpdateSlot(Slot& slot, const AppTouch& touch, Vector2f screenSize)
{
    Touch& record = slot.record;
    const int32_t phase = touch.phase;
    if (phase == Touch::kBegan)
    {
        // The old timestamp may belong to an earlier finger in this slot; starting from this event
        // makes the first time step 0.
        slot.timestamp = touch.timestamp;
        ResetRecord(record, phase);
    }
    else if (slot.lastFrame < m_TouchFrame)
        ResetRecord(record, phase);
    else if (phase == Touch::kMoved)
    {
        // Began is left alone, so a finger that lands and moves within one frame is still
        // announced as new.
        if (record.phase == Touch::kStationary)
            record.phase = Touch::kMoved;
    }
    else if (IsFinished(phase))
    {
        // A finger that began in this frame is reported as began first and ends in the next.
        if (record.phase == Touch::kBegan)
            slot.pendingPhase = phase;
        else
            record.phase = phase;
    }

    const bool inMainView = m_MainViewCoordinateViews.contains(touch.view);
    const AppTouchLocation& measured = inMainView ? touch.inMainView : touch.inOwnView;
    // Has to come before the force check below, which reads the record's type.
    if (touch.reported & kAppTouchReportsType)
        record.type = touch.type;
    record.position = TouchToScreenPosition(measured.location, measured.viewSize, screenSize);
    record.rawPosition = measured.location;
    // Both locations come from the same view, so a policy change between two events adds no false
    // jump. Two moves of 10 points in one frame sum to 40 pixels on a 2x screen.
    record.positionDelta =
        record.positionDelta + record.position -
        TouchToScreenPosition(measured.previousLocation, measured.viewSize, screenSize);
    if (touch.reported & kAppTouchReportsRadius)
    {
        record.radius = touch.majorRadius;
        record.radiusVariance = touch.majorRadiusTolerance;
    }
    record.tapCount = touch.tapCount;
    // Subtracted as doubles and narrowed afterwards; a clock running backwards adds 0.
    record.timeDelta += float(std::max(0.0, touch.timestamp - slot.timestamp));
    slot.timestamp = touch.timestamp;
    // Set after the phase handling, which needs the old value to recognize the first event of a
    // frame.
    slot.lastFrame = m_TouchFrame;
    if (record.type == Touch::kStylus || (touch.reported & kAppTouchForceCapable))
    {
        record.pressure = touch.force;
        record.maximumPossiblePressure = touch.maximumPossibleForce;
    }
    record.timeDelta = std::max(0.0f, record.timeDelta);
    slot.timestamp = std::max(0.0, slot.timestamp);
}

void TouchInput::CancelStaleTouches(const void* const* eventTouches, size_t eventTouchCount)
{
    const void* const* eventEnd = eventTouches + eventTouchCount;
    for (size_t i = 0; i < m_UsedSlots; ++i)
    {
        Slot& slot = m_Slots[i];
        if (!slot.touch || IsFinished(slot.record.phase) || IsFinished(slot.pendingPhase))
            continue;
        if (std::find(eventTouches, eventEnd, slot.touch) != eventEnd)
            continue;
        // The frame step leaves a finished phase alone, lists the finger once more and then frees
        // its slot.
        slot.record.phase = Touch::kCanceled;
        LogTouchError("Stale touch detected!");
    }
}

void TouchInput::UpdateTouches(const AppTouch* changed, size_t changedCount, const void* const* eventTouches,
                               size_t eventTouchCount, Vector2f screenSize)
{
    if (changedCount != 0)
        NotePictureChange();
    for (size_t i = 0; i < changedCount; ++i)
    {
        const AppTouch& touch = changed[i];
        if (m_IgnoredViews.contains(touch.view))
            continue;
        Slot* slot = FindSlot(touch.touch);
        if (!slot)
        {
            // Just this touch is dropped. Nothing marks it, so its next event looks for a slot
            // again.
            LogTouchError("Out of free touches!");
            continue;
        }
        UpdateSlot(*slot, touch, screenSize);
    }
    // Runs even when nothing changed: an event with an empty touch list cancels the fingers still
    // held.
    CancelStaleTouches(eventTouches, eventTouchCount);
}

void TouchInput::UpdateFrameTouches()
{
    if (m_UsedSlots == 0)
    {
        m_FrameCount = 0;
        ++m_TouchFrame;
        return;
    }
    // A finger on the screen is read by the scripts every frame.
    NotePictureChange();
    const uint32_t frame = m_TouchFrame;
    for (size_t i = 0; i < m_UsedSlots; ++i)
    {
        Slot& slot = m_Slots[i];
        // Passes over slots that had an event, free slots and fingers canceled as stale since the
        // last step.
        if (slot.lastFrame >= frame || !slot.touch || IsFinished(slot.record.phase))
            continue;
        // Untouched in this frame: a waiting end is reported now, any other finger stood still.
        if (IsFinished(slot.pendingPhase))
            slot.record.phase = slot.pendingPhase;
        else
            slot.record.phase = Touch::kStationary;
        slot.pendingPhase = 0;
        slot.record.positionDelta = Vector2f(0, 0);
        slot.lastFrame = frame;
    }

    m_FrameCount = 0;
    // Copied once the phases are settled and before slots are freed, so an ended finger is still
    // listed one time. Free slots are left out, so an index into the list is not a fingerId.
    for (size_t i = 0; i < m_UsedSlots; ++i)
        if (m_Slots[i].touch)
            m_Frame[m_FrameCount++] = m_Slots[i];
    ++m_TouchFrame;

    for (size_t i = 0; i < m_UsedSlots; ++i)
    {
        Slot& slot = m_Slots[i];
        // A finger that began with its end waiting keeps its slot, because its record is not
        // finished until the next step.
        if (slot.lastFrame < m_TouchFrame && IsFinished(slot.record.phase))
            slot.touch = nullptr;
    }
    // Trims from the top; a free slot below a taken one stays within the range.
    while (m_UsedSlots > 0 && !m_Slots[m_UsedSlots - 1].touch)
        --m_UsedSlots;
}

bool TouchInput::GetTouch(size_t index, Touch& out) const
{
    if (index >= m_FrameCount)
        return false;
    out = m_Frame[index].record;
    return true;
}

size_t TouchInput::GetActiveTouchCount() const
{
    return size_t(std::count_if(m_Frame.begin(), m_Frame.begin() + std::ptrdiff_t(m_FrameCount), [](const Slot& entry) {
        return entry.touch && !IsFinished(entry.record.phase) && entry.record.type != Touch::kIndirect;
    }));
}

void TouchInput::Init()
{
    // Slots start with lastFrame 0, so from frame 1 on a slot's first event counts as new and
    // resets the record. At frame 0, a first event of phase moved would leave the record canceled.
    m_TouchFrame = 1;
    ResetTouches();
    SetAcceleration(0, 0, 0);
}

void TouchInput::Shutdown()
{
    ResetTouches();
    SetAcceleration(0, 0, 0);
}

void TouchInput::SetViewPolicy(const void* view, int32_t mode)
{
    ClearViewPolicy(view);
    if (mode == kTouchViewIgnored)
        m_IgnoredViews.insert(view);
    else if (mode == kTouchViewMainViewCoordinates)
        m_MainViewCoordinateViews.insert(view);
}

// The sets hold bare addresses: clear a view's policy before the view goes away, or a new view at
// the same address inherits it.
void TouchInput::ClearViewPolicy(const void* view)
{
    m_IgnoredViews.erase(view);
    m_MainViewCoordinateViews.erase(view);
}

void TouchInput::SetAcceleration(float x, float y, float z)
{
    // The components change under one lock, so a reader on another thread gets one whole reading.
    std::lock_guard lock(m_AccelerationMutex);
    m_Acceleration = Vector3f(x, y, z);
}

Vector3f TouchInput::GetAcceleration() const
{
    std::lock_guard lock(m_AccelerationMutex);
    return m_Acceleration;
}

TouchInput& GetTouchInput()
{
    // Built on first use, which may happen on any thread: C++ guards the initialization of local
    // statics.
    static TouchInput touchInput;
    return touchInput;
}

MotionValues& GetMotionValues()
{
    static MotionValues values;
    return values;
}

void SetLocationData(double timestamp, float latitude, float longitude, float altitude, float horizontalAccuracy,
                     float verticalAccuracy)
{
    // Filled by position, so the order must match LocationRecord; swapped floats would still
    // compile.
    GetMotionValues().location = {timestamp, latitude, longitude, altitude, horizontalAccuracy, verticalAccuracy};
}

void SetHeadingData(float magneticHeading, float trueHeading, float rawX, float rawY, float rawZ, double timestamp)
{
    GetMotionValues().heading = {magneticHeading, trueHeading, Vector3f(rawX, rawY, rawZ), timestamp};
}

void UpdateTouches(const AppTouch* changed, size_t changedCount, const void* const* eventTouches,
                   size_t eventTouchCount)
{
    const ScreenManager* screen = GetScreenManagerPtr();
    // Read anew for each event, so a changed screen size applies from the next event on.
    const Vector2f screenSize = screen ? Vector2f(float(screen->GetWidth()), float(screen->GetHeight())) : Vector2f();
    GetTouchInput().UpdateTouches(changed, changedCount, eventTouches, eventTouchCount, screenSize);
}

void UpdateFrameTouches()
{
    GetTouchInput().UpdateFrameTouches();
    // Reads the list built by the call above, so the order matters.
    EmulateMouseFromTouches(0);
    ShellPollGameControllers();
}

void InitTouchInput()
{
    GetTouchInput().Init();
}

void ShutdownTouchInput()
{
    GetTouchInput().Shutdown();
}

void SetTouchViewPolicy(const void* view, int32_t mode)
{
    GetTouchInput().SetViewPolicy(view, mode);
}

void ClearTouchViewPolicy(const void* view)
{
    GetTouchInput().ClearViewPolicy(view);
}

// Replaces the stored reading, despite the name, and drops the timestamp.
void AddAcceleration(float x, float y, float z, double)
{
    GetTouchInput().SetAcceleration(x, y, z);
}
