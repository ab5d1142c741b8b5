#pragma once
// How a contact point gets the combined friction (the dynamic friction) and restitution of its two
// shapes' materials: Bullet's combined callbacks combine the two objects' copies of their material
// (an actor whose solid shapes share one); the contact-added hook corrects the points of an actor
// whose shapes have several. Objects made outside the kit keep Bullet's own products. Installed
// with the foundation.
namespace physicskit
{
void InstallMaterialCombine();
void RemoveMaterialCombine();
} // namespace physicskit
