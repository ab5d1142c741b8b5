#include "Game/Core/Common/CardPeel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "ScriptAPI/Collisions.h"
#include "ScriptAPI/Core/Logging.h"
#include "ScriptAPI/Core/Services.h"

namespace GameCore
{
using KolviEngine::Vector2;
using KolviEngine::Vector3;

namespace
{
constexpr float kQuarterTurn = 1.5707964f;
// The tangent the fold line takes when its angle is zero.
const float kSteepSlope = std::tan(1.5707973f);
constexpr float kHalfTurn = 3.1415927f;

bool CardAlive(const KolviEngine::Object* object)
{
    return KolviEngine::Object::IsTruthy(object);
}
} // namespace

KV_REFLECT(PeelCardHolderBase, kCoreNamespace, "PeelCardHolderBase", kGameAssembly)
{
    KV_F(playOnFinish);
}

float CardFoldGeometry::DragLineSlope(const Vector3& corner, const Vector3& target)
{
    float dx = corner.x - target.x;
    if (dx == 0)
        dx = 1e-6f;
    const float slope = (corner.z - target.z) / dx;
    return slope > -1e-5f && slope < 1e-5f ? 1e-5f : slope;
}

CardFoldGeometry::Line CardFoldGeometry::PerpendicularLine(float dragSlope, const Vector3& target)
{
    const float angle = std::atan(dragSlope);
    const float slope = std::fabs(angle) < 1e-6f ? kSteepSlope : std::tan(angle + kQuarterTurn);
    const float lineAngle = std::atan(slope);
    const float normalSlope = lineAngle == 0 ? kSteepSlope : std::tan(lineAngle + kQuarterTurn);
    return {slope, target.z - target.x * slope, normalSlope, std::cos(lineAngle), std::sin(lineAngle)};
}

bool CardFoldGeometry::OnCornerSide(const Line& line, const Vector3& point, const Vector3& corner)
{
    return (point.z < line.intercept + line.slope * point.x) == (corner.z < line.intercept + line.slope * corner.x);
}

float CardFoldGeometry::DistanceToLine(const Line& line, const Vector3& point)
{
    const float g = line.normalSlope;
    const float footX = (point.z - point.x * g - line.intercept) / (line.slope - g);
    return Vector3::Distance(point, Vector3(footX, 0, line.intercept + line.slope * footX));
}

Vector2 CardFoldGeometry::PullDirection(const Line& line, const Vector3& farthest) const
{
    const bool towardsAOrB = farthest == corners[0] || farthest == corners[1];
    const bool towardsCOrD = farthest == corners[2] || farthest == corners[3];
    return {towardsCOrD ? -line.sinAngle : line.sinAngle, towardsAOrB ? -line.cosAngle : line.cosAngle};
}

Vector3 CardFoldGeometry::Roll(float a, float sinTurn, float cosTurn, const Vector2& pullDirection) const
{
    const float r = rollRadius;
    float pull, lift;
    // Round the cylinder for half a turn (a / r < pi), then flat on top.
    if (a < kHalfTurn * r)
    {
        pull = a - r * sinTurn;
        lift = r - r * cosTurn;
    }
    else
    {
        pull = 2 * a - kHalfTurn * r;
        lift = 2 * r;
    }
    return {pull * pullDirection.x, lift, pull * pullDirection.y};
}

Vector3 CardFoldGeometry::RollOffset(float a, const Line& line, const Vector3& farthest) const
{
    const float turn = a / rollRadius;
    return Roll(a, std::sin(turn), std::cos(turn), PullDirection(line, farthest));
}

int32_t CardFoldGeometry::Fold(const Vector3& corner, const Vector3& target, const sr::Array<Vector3>& rest,
                               sr::Array<Vector3>& folded)
{
    const Line line = PerpendicularLine(DragLineSlope(corner, target), target);
    Vector3 farthest;
    float best = -1;
    for (const Vector3& candidate : corners)
        if (OnCornerSide(line, candidate, corner))
            if (const float d = DistanceToLine(line, candidate); d > best)
            {
                best = d;
                farthest = candidate;
            }
    foldOffset = best - (corner - target).get_magnitude();
    const Vector2 pullDirection = PullDirection(line, farthest);
    // A point's distance past the fold line is linear in its x and z: side · (z - m - s·x) /
    // sqrt(1 + s²) - offset, the side's sign making it positive on the corner's side. So is its
    // turn round the cylinder, a / r, and neighbours a fixed step apart (a grid's rows) turn by a
    // fixed angle: their sine and cosine follow by rotation, one sine and cosine per run of
    // rolled neighbours and one per new step.
    const bool cornerBelow = corner.z < line.intercept + line.slope * corner.x;
    const float side = cornerBelow ? -1.0f : 1.0f;
    const float across = side / std::sqrt(1 + line.slope * line.slope);
    const float turnPerZ = across / rollRadius, turnPerX = -line.slope * turnPerZ;
    const float halfTurnDistance = kHalfTurn * rollRadius;
    bool previousRolled = false;
    Vector3 previous, step(NAN, NAN, NAN);
    float sinStep = 0, cosStep = 1, sinTurn = 0, cosTurn = 1;
    int32_t moved = 0;
    const Vector3* from = const_cast<sr::Array<Vector3>&>(rest).begin();
    Vector3* to = folded.begin();
    const uintptr_t count = std::min(rest.Length(), folded.Length());
    for (uintptr_t i = 0; i < count; ++i)
    {
        const Vector3 v = from[i];
        to[i] = v;
        const float beyond = v.z - line.intercept - line.slope * v.x;
        // On the corner's side (strictly) and past the offset.
        const float a = beyond * across - foldOffset;
        if (!(beyond * side > 0) || !(a > 0))
        {
            previousRolled = false;
            continue;
        }
        ++moved;
        if (!(a < halfTurnDistance))
        {
            previousRolled = false;
            to[i] = v + Roll(a, 0, 0, pullDirection);
            continue;
        }
        const Vector3 delta = v - previous;
        if (previousRolled && delta.x == step.x && delta.z == step.z)
        {
            const float s = sinTurn * cosStep + cosTurn * sinStep;
            cosTurn = cosTurn * cosStep - sinTurn * sinStep;
            sinTurn = s;
        }
        else
        {
            if (previousRolled)
            {
                const float turnStep = turnPerX * delta.x + turnPerZ * delta.z;
                sinStep = std::sin(turnStep);
                cosStep = std::cos(turnStep);
                step = delta;
            }
            const float turn = a / rollRadius;
            sinTurn = std::sin(turn);
            cosTurn = std::cos(turn);
        }
        to[i] = v + Roll(a, sinTurn, cosTurn, pullDirection);
        previous = v;
        previousRolled = true;
    }
    return moved;
}

KV_REFLECT(CardPeel, kCoreNamespace, "CardPeel", kGameAssembly)
{
    KV_F(pickCameraName);
    KV_F(peelCameraName);
    KV_F(peelCamera);
    KV_F(pickCamera);
    KV_F(savedLayer);
    KV_F(columns);
    KV_F(rows);
    KV_F(buildGrid);
    KV_F(rollRadius);
    KV_F(statusText);
    KV_F(restVertices);
    KV_F(textureCoordinates);
    KV_F(triangles);
    KV_F(mesh);
    KV_F(cellScale);
    KV_F(faceCell);
    KV_F(backCell);
    KV_F(dragging);
    KV_F(active);
    KV_F(pressPoint);
    KV_F(dragPoint);
    KV_F(startRotation);
    KV_F(revealed);
    KV_M(Start);
    KV_M(Update);
    KV_M(PutBack);
    KV_M(StopPeel);
    KV_M(RestoreLayer);
}

void CardPeel::Start()
{
    std::string peelName = peelCameraName->ToUtf8();
    if (const size_t slash = peelName.rfind('/'); slash != std::string::npos)
        peelName = peelName.substr(slash + 1);
    peelCameraName = sr::String::FromUtf8(peelName);
    const std::string pickName = pickCameraName->ToUtf8();
    if (const sr::Ref<sr::Array<sr::Ref<KolviEngine::Camera>>> cameras = KolviEngine::Camera::get_allCameras())
        for (const sr::Ref<KolviEngine::Camera>& camera : *cameras)
        {
            if (!CardAlive(camera.Get()))
                continue;
            const std::string name = camera->get_name()->ToUtf8();
            if (name == pickName)
                pickCamera = camera;
            if (name == peelName)
                peelCamera = camera;
        }
    savedLayer = get_gameObject()->get_layer();
    startRotation = get_transform()->get_eulerAngles();
    if (buildGrid)
        BuildDoubleSidedGrid();
    else
        UseExistingMesh();
}

void CardPeel::SetFaceCell(float column, float row)
{
    faceCell = Vector2(column, row);
    BuildDoubleSidedGrid();
}

void CardPeel::BuildDoubleSidedGrid()
{
    const int32_t w = columns, h = rows, n = w * h;
    const int32_t quads = (w - 1) * (h - 1);
    restVertices = sr::Array<Vector3>::New(uintptr_t(2 * n));
    textureCoordinates = sr::Array<Vector2>::New(uintptr_t(2 * n));
    triangles = sr::Array<int32_t>::New(uintptr_t(12 * quads));
    for (int32_t i = 0; i < h; ++i)
        for (int32_t k = 0; k < w; ++k)
        {
            const int32_t j = i * w + k;
            const Vector3 position(float(k) - float(w - 1) * 0.5f, 0, float(i) - float(h - 1) * 0.5f);
            (*restVertices)[uintptr_t(j)] = position;
            (*restVertices)[uintptr_t(j + n)] = position;
            const float u = float(k) / float(w - 1), v = float(i) / float(h - 1);
            (*textureCoordinates)[uintptr_t(j)] = Vector2(backCell.x - faceCell.x + 1 - u, backCell.y - faceCell.y + 1 - v);
            (*textureCoordinates)[uintptr_t(j + n)] = Vector2(u, 1 - v);
        }
    int32_t* upper = triangles->begin();
    int32_t* under = upper + 6 * quads;
    for (int32_t i = 1; i < h; ++i)
        for (int32_t k = 0; k < w - 1; ++k)
        {
            const int32_t a = (i - 1) * w + k, b = a + 1, c = i * w + k, d = c + 1;
            for (int32_t index : {a, c, d, a, d, b})
                *upper++ = index;
            for (int32_t index : {a + n, d + n, c + n, a + n, b + n, d + n})
                *under++ = index;
        }
    // Truncating integer division: for even sizes the corners lie half a unit inside the grid.
    const float left = float((1 - w) / 2), right = float((w - 1) / 2), top = float((h - 1) / 2), bottom = float((1 - h) / 2);
    m_Geometry.corners[0] = Vector3(left, 0, top);
    m_Geometry.corners[1] = Vector3(right, 0, top);
    m_Geometry.corners[2] = Vector3(right, 0, bottom);
    m_Geometry.corners[3] = Vector3(left, 0, bottom);
    mesh = KolviEngine::Mesh::Create();
    mesh->set_vertices(restVertices.Get());
    mesh->set_uv(textureCoordinates.Get());
    mesh->set_triangles(triangles.Get());
    mesh->RecalculateBounds();
    mesh->RecalculateNormals();
    GetComponent<KolviEngine::MeshFilter>()->set_mesh(mesh.Get());
    if (const sr::Ref<KolviEngine::BoxCollider> box = GetComponent<KolviEngine::BoxCollider>())
        box->set_size(Vector3(float(w - 1), 50, float(h - 1)));
    // A card without a renderer of its own keeps no texture settings.
    if (const sr::Ref<KolviEngine::Renderer> renderer = GetComponent<KolviEngine::Renderer>())
    {
        const sr::Ref<KolviEngine::Material> material = renderer->get_material();
        material->set_mainTextureScale(cellScale);
        material->set_mainTextureOffset(Vector2(cellScale.x * faceCell.x, cellScale.y * faceCell.y));
    }
}

void CardPeel::UseExistingMesh()
{
    mesh = GetComponent<KolviEngine::MeshFilter>()->get_mesh();
    restVertices = mesh->get_vertices();
}

sr::Ref<OwnerLock> CardPeel::Lock()
{
    return CardAlive(peelCamera.Get()) ? peelCamera->GetComponent<OwnerLock>() : nullptr;
}

void CardPeel::SetLockFree(bool free)
{
    if (const sr::Ref<OwnerLock> lock = Lock())
        lock->set_Free(free);
}

void CardPeel::SwitchLockCanvas(bool enabled)
{
    if (const sr::Ref<OwnerLock> lock = Lock())
        lock->SetCanvasEnabled(this, enabled);
}

void CardPeel::SetColliderEnabled(bool enabled)
{
    if (const sr::Ref<KolviEngine::Collider> collider = GetComponent<KolviEngine::Collider>())
        collider->set_enabled(enabled);
}

void CardPeel::ShowVertices(sr::Array<Vector3>* vertices)
{
    mesh->set_vertices(vertices);
    mesh->RecalculateBounds();
    mesh->RecalculateNormals();
    GetComponent<KolviEngine::MeshFilter>()->set_mesh(mesh.Get());
}

bool CardPeel::PointerHitsCard(KolviEngine::Camera* camera, float distance)
{
    if (!CardAlive(camera))
        return false;
    KolviEngine::RaycastHit hit;
    if (!KolviEngine::Physics::Raycast(camera->ScreenPointToRay(KolviEngine::Input::get_mousePosition()), hit, distance))
        return false;
    const sr::Ref<KolviEngine::Collider> collider = hit.get_collider();
    return CardAlive(collider.Get()) && collider->get_gameObject().Get() == get_gameObject().Get();
}

void CardPeel::Update()
{
    HandleDrag();
    if (revealed)
        HandleRevealedTap();
}

void CardPeel::BeginPeel()
{
    get_gameObject()->set_layer(kPeelLayer);
    const sr::Ref<OwnerLock> lock = Lock();
    lock->ClearOwner();
    lock->SetCanvasEnabled(this, true);
    lock->set_Free(false);
    peelCamera->get_transform()->set_position(get_transform()->get_position() + Vector3(0, kPeelCameraHeight, 0));
    active = true;
    SetColliderEnabled(false);
}

Vector3 CardPeel::PointerOnCard()
{
    const sr::Ref<KolviEngine::Transform> own = get_transform();
    Vector3 screen = KolviEngine::Input::get_mousePosition();
    screen.z = Vector3::Distance(own->get_position(), peelCamera->get_transform()->get_position());
    return own->InverseTransformPoint(peelCamera->ScreenToWorldPoint(screen));
}

void CardPeel::HandleDrag()
{
    if (!active)
    {
        const sr::Ref<OwnerLock> lock = Lock();
        if (lock && lock->get_Free() && KolviEngine::Input::GetMouseButtonDown(0) && PointerHitsCard(pickCamera.Get(), kPickDistance))
            BeginPeel();
        return;
    }
    if (KolviEngine::Input::GetMouseButtonDown(0))
    {
        pressPoint = PointerOnCard();
        dragging = true;
    }
    if (KolviEngine::Input::GetMouseButton(0) && dragging)
    {
        dragPoint = PointerOnCard();
        if (dragPoint != pressPoint && dragPoint.z != pressPoint.z)
        {
            SwitchLockCanvas(false);
            const Vector3* corners = m_Geometry.corners;
            const Vector3 corner = pressPoint.x < 0 ? (pressPoint.z < 0 ? corners[3] : corners[0])
                                                    : (pressPoint.z < 0 ? corners[2] : corners[1]);
            const Vector3 target = dragPoint + (corner - pressPoint);
            Fold(Vector3(corner.x, 0, corner.z), Vector3(target.x, 0, target.z));
        }
    }
    // A reveal inside the fold has put the card back already.
    if (active && KolviEngine::Input::GetMouseButtonUp(0))
    {
        SwitchLockCanvas(true);
        ShowVertices(restVertices.Get());
        dragging = false;
    }
}

void CardPeel::Fold(const Vector3& corner, const Vector3& target)
{
    m_Geometry.rollRadius = rollRadius;
    const sr::Ref<sr::Array<Vector3>> folded = sr::Array<Vector3>::New(restVertices->Length());
    m_Moved = m_Geometry.Fold(corner, target, *restVertices, *folded);
    ShowVertices(folded.Get());
    statusText = sr::String::FromUtf8(kStatusPrefix + std::to_string(m_Moved));
    if (m_Moved <= 2 * ((2 * columns * rows) / 3))
        return;
    const sr::Ref<KolviEngine::Transform> parent = get_transform()->get_parent();
    const sr::Ref<KolviEngine::Transform> holderObject = parent ? parent->get_parent() : nullptr;
    const sr::Ref<PeelCardHolderBase> holder =
        holderObject ? holderObject->GetComponent<PeelCardHolderBase>() : nullptr;
    // The holder is required: without one the reveal fails here, as the card game would.
    if (!holder)
        sr::Throw<sr::NullReferenceException>("CardPeel has no holder two levels up");
    holder->playOnFinish = 0;
    holder->FinishPeel();
    get_transform()->set_eulerAngles(Vector3(0, 0, 180));
    PutBack();
    revealed = true;
}

void CardPeel::HandleRevealedTap()
{
    if (!PointerHitsCard(peelCamera.Get(), kRevealedPickDistance))
        return;
    const sr::Ref<KolviEngine::BoxCollider> box = GetComponent<KolviEngine::BoxCollider>();
    KolviEngine::Debug::LogError(sr::Autorelease(
        sr::String::FromUtf8(std::string("CardPeel revealed tap, collider enabled: ") + (box && box->get_enabled() ? "True" : "False"))));
    if (!KolviEngine::Input::GetMouseButtonDown(0))
        return;
    KolviEngine::Debug::LogError(sr::Autorelease(sr::String::FromUtf8("CardPeel revealed card tapped")));
    get_gameObject()->set_layer(savedLayer);
    SetColliderEnabled(false);
    revealed = false;
    SetLockFree(true);
}

void CardPeel::PutBack()
{
    SwitchLockCanvas(false);
    active = false;
    ShowVertices(restVertices.Get());
    SetColliderEnabled(true);
    dragging = false;
    StartCoroutine(RestoreAfterReveal());
}

sr::Enumerator CardPeel::RestoreAfterReveal()
{
    co_yield sr::New<KolviEngine::WaitForSeconds>(kRestoreSeconds);
    get_gameObject()->set_layer(savedLayer);
    SetLockFree(true);
    SetColliderEnabled(false);
    revealed = false;
}

void CardPeel::StopPeel()
{
    active = false;
    SwitchLockCanvas(false);
    ShowVertices(restVertices.Get());
    SetColliderEnabled(false);
    dragging = false;
}

void CardPeel::RestoreLayer()
{
    get_gameObject()->set_layer(savedLayer);
    SetLockFree(true);
}
} // namespace GameCore
