/*
 * Registers the force zone's class with the script runtime, with an attribute that names the
 * sphere collider as required.
 */
#include "Tools/DemoScripts/Panel/SampleForceZone.h"

#include "ScriptAPI/Attributes.h"

namespace KolviDemo {

KV_REFLECT(SampleForceZone, kDemoNamespace, "SampleForceZone", kDemoScriptAssembly)
{
    b.Attr<KolviEngine::RequiredComponentsAttribute>(sr::TypeOf<KolviEngine::SphereCollider>());
}

} // namespace KolviDemo
