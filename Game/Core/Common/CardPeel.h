#pragma once
// A playing card the player opens by peeling it: a flat double-sided grid (the back on top, the
// face below) that bends over a cylinder from the corner of the quarter a drag starts in. A tap
// through the pick camera starts peel mode when the owner lock on the peel camera's object is
// free; more than two thirds of the vertices moved reveal the card, which its holder (two levels
// up) is told, and two seconds later the card returns to its layer and frees the lock.
#include <cstdint>

#include "Game/Core/Common/SharedComponents.h"

namespace GameCore
{
// What the card needs of its holder; the card game's holder derives from it.
class PeelCardHolderBase : public KolviEngine::UserBehaviour
{
    KV_CLASS(PeelCardHolderBase, KolviEngine::UserBehaviour)
public:
    virtual void FinishPeel() = 0;

    uint8_t playOnFinish = 1;
};

// The fold of a card's rest grid towards a target, in the card's local x and z.
struct CardFoldGeometry
{
    // The perpendicular fold line z = m + s·x through the target, with what every vertex's
    // distance and roll need of its angle, worked out once per fold.
    struct Line
    {
        float slope;
        float intercept;
        float normalSlope; // the slope perpendicular to the line
        float cosAngle, sinAngle; // of atan(slope)
    };

    // (P0.z − P1.z) / (P0.x − P1.x), 1e-6 for the denominator of equal x, at least 1e-5 in size.
    static float DragLineSlope(const KolviEngine::Vector3& corner, const KolviEngine::Vector3& target);
    static Line PerpendicularLine(float dragSlope, const KolviEngine::Vector3& target);
    static float DistanceToLine(const Line& line, const KolviEngine::Vector3& point);
    static bool OnCornerSide(const Line& line, const KolviEngine::Vector3& point, const KolviEngine::Vector3& corner);
    // The card-plane direction (x, z) a rolled point is pulled in, towards the fold from the
    // farthest corner.
    KolviEngine::Vector2 PullDirection(const Line& line, const KolviEngine::Vector3& farthest) const;
    // The offset of a point a units past the fold line, rolled over the cylinder of the radius,
    // with the sine and cosine of its turn a / r (read only within half a turn).
    KolviEngine::Vector3 Roll(float a, float sinTurn, float cosTurn, const KolviEngine::Vector2& pullDirection) const;
    KolviEngine::Vector3 RollOffset(float a, const Line& line, const KolviEngine::Vector3& farthest) const;
    // Fills `folded` from `rest` and answers the vertices moved; `foldOffset` is set. The vertices
    // are folded in batches by one loop without branches, which the compiler vectorises; their
    // turn's sine and cosine come from a polynomial within 1e-7 of the library's.
    int32_t Fold(const KolviEngine::Vector3& corner, const KolviEngine::Vector3& target,
                 const sr::Array<KolviEngine::Vector3>& rest, sr::Array<KolviEngine::Vector3>& folded);

    KolviEngine::Vector3 corners[4]; // A, B, C, D
    float rollRadius = 1;
    float foldOffset = 0;
};

class CardPeel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(CardPeel, KolviEngine::UserBehaviour)
public:
    static constexpr int32_t kPeelLayer = 21;
    static constexpr float kPeelCameraHeight = 10;
    static constexpr float kPickDistance = 1000;
    static constexpr float kRevealedPickDistance = 2000;
    static constexpr float kRestoreSeconds = 2;
    static constexpr const char* kStatusPrefix = "moved: ";

    void Start();
    void Update();
    // Stores the face's atlas cell and builds the grid again.
    void SetFaceCell(float column, float row);
    void StopPeel();
    void RestoreLayer();
    void PutBack();
    void BuildDoubleSidedGrid();
    void UseExistingMesh();
    // Enters peel mode: the peel layer, the lock taken, the peel camera above the card.
    void BeginPeel();
    // Folds the rest grid from the corner towards the target and reveals past two thirds.
    void Fold(const KolviEngine::Vector3& corner, const KolviEngine::Vector3& target);
    int32_t get_MovedCount() const { return m_Moved; }
    const CardFoldGeometry& get_Geometry() const { return m_Geometry; }

    sr::Ref<sr::String> pickCameraName = sr::String::Empty();
    sr::Ref<sr::String> peelCameraName = sr::String::Empty();
    sr::Ref<KolviEngine::Camera> peelCamera;
    sr::Ref<KolviEngine::Camera> pickCamera;
    int32_t savedLayer = 0;
    int32_t columns = 10;
    int32_t rows = 10;
    bool buildGrid = true;
    float rollRadius = 1;
    sr::Ref<sr::String> statusText = sr::String::Empty();
    sr::Ref<sr::Array<KolviEngine::Vector3>> restVertices;
    sr::Ref<sr::Array<KolviEngine::Vector2>> textureCoordinates;
    sr::Ref<sr::Array<int32_t>> triangles;
    sr::Ref<KolviEngine::Mesh> mesh;
    KolviEngine::Vector2 cellScale{1, 1};
    KolviEngine::Vector2 faceCell;
    KolviEngine::Vector2 backCell;
    bool dragging = false;
    bool active = false;
    KolviEngine::Vector3 pressPoint;
    KolviEngine::Vector3 dragPoint;
    KolviEngine::Vector3 startRotation;
    bool revealed = false;

private:
    sr::Enumerator RestoreAfterReveal();
    void HandleDrag();
    void HandleRevealedTap();
    void ShowVertices(sr::Array<KolviEngine::Vector3>* vertices);
    void SetColliderEnabled(bool enabled);
    sr::Ref<OwnerLock> Lock();
    void SetLockFree(bool free);
    void SwitchLockCanvas(bool enabled);
    // The card-local point under the pointer at the card's depth from the peel camera.
    KolviEngine::Vector3 PointerOnCard();
    bool PointerHitsCard(KolviEngine::Camera* camera, float distance);

    CardFoldGeometry m_Geometry;
    int32_t m_Moved = 0;
};
} // namespace GameCore
