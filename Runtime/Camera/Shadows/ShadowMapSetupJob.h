#pragma once
// The one job per shadowed light and camera that fits the light's projection: up to four
// orthographic cascades laid out as tiles of one map (directional), six cube faces (point) or one
// frustum (spot), with the casters' bounds and per-cascade masks. Runs on a job worker and reads
// and writes only its header.
class ShadowMapJobHeader;

// The job function (userData is the header).
void ShadowMapSetupJob(void* header);
void RunShadowMapSetup(ShadowMapJobHeader& header);
