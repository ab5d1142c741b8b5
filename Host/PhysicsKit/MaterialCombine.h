#pragma once
// Bullet's contact-added hook, through which every new contact point of the kit's objects takes the
// combined friction (the dynamic friction) and restitution of the two shapes' materials. Installed
// with the foundation.
namespace physicskit
{
void InstallMaterialCombine();
void RemoveMaterialCombine();
} // namespace physicskit
