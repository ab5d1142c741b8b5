// The camera's stored form (version 2), after the behaviour's part.
//
// Its fields: clear flags, background, normalised viewport, near, far, field of view, orthographic
// (aligned), size, depth, culling mask (BitField; version-1 data with bit 5 set gains bits 16-31),
// path, target texture, display, eye, HDR, occlusion culling (aligned), stereo convergence,
// separation and mirror mode. Older data that names the projection kind "is ortho graphic" is found
// through the rename the class registers; a field the stored form lacks keeps its value. Reference
// remapping visits the target texture only.
#include "Runtime/Camera/Camera.h"
#include "Runtime/Serialize/ObjectModel/BehaviourTransfer.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"

namespace {
constexpr uint32_t kCameraEditorValueMetaFlags = 2048;
}

template <class TransferFunction>
void Camera::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_ClearFlags, "m_ClearFlags", kCameraEditorValueMetaFlags);
    transfer.Transfer(m_BackGroundColor, "m_BackGroundColor", kCameraEditorValueMetaFlags);
    transfer.Transfer(m_NormalizedViewPortRect, "m_NormalizedViewPortRect");
    transfer.Transfer(m_NearClip, "near clip plane");
    transfer.Transfer(m_FarClip, "far clip plane");
    transfer.Transfer(m_FieldOfView, "field of view", kCameraEditorValueMetaFlags);
    transfer.Transfer(m_Orthographic, "orthographic");
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "orthographic size");
    transfer.Transfer(m_Depth, "m_Depth");
    transfer.Transfer(m_CullingMask, "m_CullingMask");
    transfer.Transfer(m_RenderingPath, "m_RenderingPath");
    transfer.Transfer(m_TargetTexture, "m_TargetTexture");
    transfer.Transfer(m_TargetDisplay, "m_TargetDisplay");
    transfer.Transfer(m_TargetEye, "m_TargetEye");
    transfer.Transfer(m_HDR, "m_HDR");
    transfer.Transfer(m_OcclusionCulling, "m_OcclusionCulling");
    transfer.Align();
    transfer.Transfer(m_StereoConvergence, "m_StereoConvergence");
    transfer.Transfer(m_StereoSeparation, "m_StereoSeparation");
    transfer.Transfer(m_StereoMirrorMode, "m_StereoMirrorMode");
}
KV_IMPLEMENT_OBJECT_TRANSFER(Camera)
