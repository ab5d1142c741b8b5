#include "Tools/DemoScripts/DemoBehaviours.h"

namespace KolviDemo {

void DemoMover::Record(sr::String* call)
{
    if (!calls)
        calls = sr::New<sr::List<sr::Ref<sr::String>>>();
    calls->Add(sr::Ref<sr::String>(call));
}

void DemoMover::Awake()
{
    Record(KV_STR(u"Awake"));
}

void DemoMover::Start()
{
    Record(KV_STR(u"Start"));
}

void DemoMover::Update()
{
    Record(KV_STR(u"Update"));
    if (framesMoved >= framesToMove)
        return;
    sr::Ref<KolviEngine::Transform> transform = get_transform();
    transform->set_position(transform->get_position() + KolviEngine::Vector3{0, heightPerFrame, 0});
    ++framesMoved;
}

KV_REFLECT(DemoMover, kDemoNamespace, "DemoMover", kDemoScriptAssembly)
{
    KV_F(label);
    KV_F(heightPerFrame);
    KV_F(framesToMove);
    KV_F(calls).NonSerialized();
    KV_F(framesMoved).NonSerialized();
    KV_M(Awake);
    KV_M(Start);
    KV_M(Update);
}

} // namespace KolviDemo
