/*
 * Decides the fate of a contact when it begins and writes the verdict in one of two places: a mark
 * in the shared collision listener, which disables the contact, or changed friction and
 * restitution on the Box2D contact itself. The checks run from cheap to costly, and the first that
 * settles the matter returns. Arc values are compared as given, so they depend on CheckConsistency
 * having brought them into range.
 */
#include "Runtime/Physics2D/PlatformEffector2D.h"

#include <cfloat>
#include <cmath>
#include <type_traits>

#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Math/MathUtility.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Physics2D/Box2D/Box2DContactControl.h"
#include "Runtime/Physics2D/Box2D/Box2DFixtures.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/PhysicsWorld2D.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"
#include "Runtime/Serialize/Transfer/TypeConverters.h"

namespace
{

// Not finite or negative: 0; above the top: the top.
float ClampArc(float degrees, float top)
{
    // The finite test is needed for NaN, which fails both comparisons and would be returned as it
    // is. Infinity becomes 0 too, while 400 with a top of 360 becomes 360.
    if (!std::isfinite(degrees) || degrees < 0.0f)
        return 0.0f;
    return degrees > top ? top : degrees;
}

bool MarkedWithPlatform(const Collider2D* collider, const PlatformEffector2D& platform)
{
    return collider && collider->GetUsedByEffector() && collider->GetEffector() == &platform;
}
} // namespace

void PlatformEffector2D::InitializeClass()
{
    // The last name in a call is the one Transfer uses today; renaming a field there means
    // changing it here as well.
    RenameRegistry& renames = GetRenameRegistry();
    renames.RegisterFieldRename("PlatformEffector2D", "m_OneWay", "m_UseOneWay");
    renames.RegisterFieldRename("PlatformEffector2D", "m_SideFriction", "m_UseSideFriction");
    renames.RegisterFieldRename("PlatformEffector2D", "m_SideBounce", "m_UseSideBounce");
    renames.RegisterFieldRename("PlatformEffector2D", "m_SideAngleVariance", "m_SideArc");
}

template <class TransferFunction>
void PlatformEffector2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The fields are plain flags and numbers without object references, so a remap has nothing to
    // do in them.
    if constexpr (!std::is_same_v<TransferFunction, RemapTransfer>)
    {
        transfer.Transfer(m_UseOneWay, "m_UseOneWay");
        transfer.Transfer(m_UseOneWayGrouping, "m_UseOneWayGrouping");
        // Two one-byte flags precede a float, so the padding brings the stream back to a four-byte
        // boundary. The order of fields and alignments is part of the stored layout.
        transfer.Align();
        transfer.Transfer(m_SurfaceArc, "m_SurfaceArc");
        transfer.Transfer(m_UseSideFriction, "m_UseSideFriction");
        transfer.Transfer(m_UseSideBounce, "m_UseSideBounce");
        transfer.Align();
        transfer.Transfer(m_SideArc, "m_SideArc");
    }
}
KV_IMPLEMENT_OBJECT_TRANSFER(PlatformEffector2D)

void PlatformEffector2D::Reset()
{
    Super::Reset();
    m_UseOneWay = true;
    m_UseOneWayGrouping = false;
    m_SurfaceArc = 180.0f;
    m_UseSideFriction = false;
    m_UseSideBounce = false;
    m_SideArc = 1.0f;
}

void PlatformEffector2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_SurfaceArc = ClampArc(m_SurfaceArc, 360.0f);
    m_SideArc = ClampArc(m_SideArc, 180.0f);
}

bool PlatformEffector2D::HasMarkedContactWith(b2Body& body) const
{
    struct Finder final : Box2DLayer::ContactVisitor
    {
        explicit Finder(const PlatformEffector2D& platform) : platform(platform) {}
        bool Visit(b2Contact& contact) override
        {
            // Returning true goes on to the body's next contact; false, after a match, ends the
            // walk.
            if (!GetCollisionListener2D().IsContactMarked(contact))
                return true;
            const Box2DLayer::ContactPair pair = Box2DLayer::DescribeContact(contact);
            // The mark does not say which effector set it, so the pair is checked for a collider
            // of this platform. Otherwise a mark from another platform would spread here.
            found = MarkedWithPlatform(pair.colliderA, platform) || MarkedWithPlatform(pair.colliderB, platform);
            return !found;
        }
        const PlatformEffector2D& platform;
        bool found = false;
    };
    Finder finder(*this);
    Box2DLayer::VisitBodyContacts(body, finder);
    return finder.found;
}

void PlatformEffector2D::OnContactBegin(const EffectorContact2D& record)
{
    // One-way is off and both side values are kept, so no branch below could change anything.
    if (!m_UseOneWay && m_UseSideFriction && m_UseSideBounce)
        return;
    if (Box2DLayer::IsSensor(*record.effectorFixture) || Box2DLayer::IsSensor(*record.otherFixture))
        return;
    b2Contact& contact = *record.contact;
    CollisionListener2D& listener = GetCollisionListener2D();
    // The new contact is not marked yet, so what is found here is an earlier contact of the same
    // body.
    if (m_UseOneWayGrouping && HasMarkedContactWith(*record.otherBody))
        listener.MarkContactDisabled(contact);
    // Covers the mark just made by grouping as well as one set before this call.
    if (listener.IsContactMarked(contact))
        return;
    // With an arc of 0 the test below would compare against cos(0) = 1, and a body landing
    // squarely, with a dot product of 1, would not be below it.
    if (m_UseOneWay && m_SurfaceArc < FLT_EPSILON)
    {
        listener.MarkContactDisabled(contact);
        return;
    }
    // Box2D's normal points from fixture A to fixture B. After the flip it points from the
    // platform to the other body, so a body resting on a level top gives (0, 1).
    Vector2f normal = Box2DLayer::GetContactWorldManifold(contact).normal;
    if (!record.effectorIsA)
        normal = -normal;
    const Vector3f up = GetGameObject().QueryTransform()->TransformVector(Vector3f(0.0f, 1.0f, 0.0f));
    // Taking the angle clockwise from Y drops the length that scale adds, so both axes below are
    // unit vectors. An up of (0, -2) gives 180 degrees, upward (0, -1) and rightward (-1, 0).
    const float angle = std::atan2(up.x, up.y);
    const Vector2f upward(std::sin(angle), std::cos(angle));
    const Vector2f rightward(std::cos(angle), -std::sin(angle));
    // Half the arc lies on either side of up. At 180 degrees the limit is cos(90) = 0: a body from
    // below has a dot product of -1 and is marked, one from above has 1 and stays solid.
    if (m_UseOneWay && normal.x * upward.x + normal.y * upward.y < std::cos(m_SurfaceArc * 0.5f * kDeg2Rad))
    {
        listener.MarkContactDisabled(contact);
        return;
    }
    if (m_UseSideFriction && m_UseSideBounce)
        return;
    const float side = normal.x * rightward.x + normal.y * rightward.y;
    // The absolute value covers the left and right sides together. The default arc of 1 degree
    // gives cos(0.5), about 0.99996, so a normal must lie within half a degree of the sideways
    // axis.
    if (std::fabs(side) > std::cos(m_SideArc * 0.5f * kDeg2Rad))
    {
        if (!m_UseSideFriction)
            Box2DLayer::SetContactFriction(contact, 0.0f);
        if (!m_UseSideBounce)
            Box2DLayer::SetContactRestitution(contact, 0.0f);
        return;
    }
    // Neither disabled nor at a side: the contact gets the mix of its two fixtures' values.
    Box2DLayer::ResetContactFriction(contact);
    Box2DLayer::ResetContactRestitution(contact);
}
