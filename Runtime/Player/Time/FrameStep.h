#pragma once
// A fixed frame step for the engine's frame clock: while set (above 0), each frame advance moves
// the frame time on by the step times the time scale instead of by the machine clock's gap, so
// that what waits on the frame clock (coroutines' waits, delayed calls) comes due on the same
// frame every run, as a recorded round's record and replay need. Real time and the unscaled
// clock still follow the machine clock. Main thread, between frames.
void SetFixedFrameStep(double seconds);
// 0 when none is set.
double GetFixedFrameStep();
// The fixed-step clock (a fixed delta, 0.02 s by default) meets the frame clock's steps every few
// frames, so a delayed call on both clocks comes due on a frame that hangs on how many frames ran
// before. Restarting the fixed clock at the frame clock's time when a recorded round begins gives
// every run the same phase from the round's first frame on. Main thread, between frames.
void AlignFixedStepClockToFrameClock();
