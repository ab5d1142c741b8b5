#pragma once
// A transform hierarchy as the runtime sees it (nodes in an order where every parent comes
// before its children, an identifier per node, the axes of humanoid bones) and a pose of it (one
// xform per node, local or global as the operation filling it says). Blob records.
#include <cstdint>

#include "Runtime/Animator/Evaluation/BlobTransfer.h"
#include "Runtime/Animator/Evaluation/ValueTypes.h"

namespace pelvaro::skeleton
{
using math::float4;
using math::xform;

struct Node
{
    int32_t m_ParentId = -1; // -1 for the root
    int32_t m_AxesId = -1;   // -1 when the node has no axes

    static const char* GetTypeString() { return "Node"; }
    static constexpr uint64_t kStoredSize = 8;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ParentId, "m_ParentId");
        transfer.Transfer(m_AxesId, "m_AxesId");
    }
};

// Minimum and maximum angle per axis; the default minimum lies above the default maximum.
struct Limit
{
    float4 m_Min{1, 1, 1, 1};
    float4 m_Max{-1, -1, -1, -1};

    static const char* GetTypeString() { return "Limit"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Min, "m_Min");
        transfer.Transfer(m_Max, "m_Max");
    }
};

struct Axes
{
    float4 m_PreQ = math::kIdentityQuaternion;
    float4 m_PostQ = math::kIdentityQuaternion;
    float4 m_Sgn = math::kUnitScale;
    Limit m_Limit;
    float m_Length = 1;
    uint32_t m_Type = 3;

    static const char* GetTypeString() { return "Axes"; }
    static constexpr uint64_t kStoredSize = 22 * 4;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_PreQ, "m_PreQ");
        transfer.Transfer(m_PostQ, "m_PostQ");
        transfer.Transfer(m_Sgn, "m_Sgn");
        transfer.Transfer(m_Limit, "m_Limit");
        transfer.Transfer(m_Length, "m_Length");
        transfer.Transfer(m_Type, "m_Type");
    }
};

inline constexpr const char* kFaultNodeIDLengths = "m_Node and m_ID lengths differ";

struct alignas(8) Skeleton
{
    uint32_t m_Count = 0; // shared by m_Node and m_ID
    OffsetPtr<Node> m_Node;
    OffsetPtr<uint32_t> m_ID;
    uint32_t m_AxesCount = 0;
    OffsetPtr<Axes> m_AxesArray;

    static const char* GetTypeString() { return "Skeleton"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBlobArray(transfer, m_Count, m_Node, "m_Node");
        // Each array stores its own length into the shared count; a stream whose two lengths
        // differ keeps the shorter (so every node has both entries) and is reported.
        const uint32_t nodeCount = m_Count;
        TransferBlobArray(transfer, m_Count, m_ID, "m_ID");
        if constexpr (TransferFunction::kIsReading)
            if (m_Count != nodeCount)
            {
                GetBlobContext(transfer).Report(kFaultNodeIDLengths);
                m_Count = nodeCount < m_Count ? nodeCount : m_Count;
            }
        TransferBlobArray(transfer, m_AxesCount, m_AxesArray, "m_AxesArray");
    }
};

struct alignas(8) SkeletonPose
{
    uint32_t m_Count = 0;
    OffsetPtr<xform> m_X;

    static const char* GetTypeString() { return "SkeletonPose"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBlobArray(transfer, m_Count, m_X, "m_X");
    }
};

// One affine transform: the rotation-times-scale columns (w 0) and the translation column.
struct alignas(16) AffineX
{
    float4 m_Column[3] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    float4 m_Translation{0, 0, 0, 0};
};

struct alignas(8) SkeletonAffinePose
{
    uint32_t m_Count = 0;
    OffsetPtr<AffineX> m_X;
};
} // namespace pelvaro::skeleton
