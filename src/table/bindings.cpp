/*
 * Publishes the table's classes in two ways: BindTable gives scripts their fields, methods and
 * statics, and RegisterTableComponents enters component types in the catalog under their names.
 * The two lists are separate and differ: Delay and Rotate are only in the catalog, while
 * ParticleHelper, which is bound without the Component base, is only on the script surface. The
 * quoted names are what scripts and the catalog go by, so they must stay as they are when a C++
 * member is renamed.
 */
#include "table/bindings.h"

#include "binding/surface.h"
#include "engine/render/sprite.h"
#include "engine/scene/engine.h"
#include "table/animation.h"
#include "table/colider_cheack_handler.h"
#include "table/creat_card.h"
#include "table/debug_components.h"
#include "table/image_effects.h"
#include "table/layers.h"
#include "table/particle_scaling.h"
#include "table/poker.h"
#include "table/ui_3d_effect.h"

namespace torvane {
namespace {

// Turns a string member of a slot object into a plain function for StaticField. It returns a
// reference to the live string, not a copy, so scripts and C++ code work on the same value:
// SharedName<Layers, &Layers::UI>() is Slot<Layers>().UI. The member is a template argument
// because a plain function cannot capture it.
template <class Owner, std::string Owner::* Name>
std::string& SharedName() {
    return Slot<Owner>().*Name;
}

void BindReveals(const ScriptSurface::Space& host) {
    // Names in braces label the parameters in order, as "to", "duration" and "onFinish" for
    // TweenTo. The three properties are given a getter and no setter, so scripts can only read
    // them.
    host.Class<Poker, Component>("Poker")
        .Field("onLuaFinishHandler", &Poker::onLuaFinishHandler)
        .Field("canvas", &Poker::canvas)
        .Field("PokerPanel", &Poker::PokerPanel)
        .Field("background", &Poker::background)
        .Field("pokerBack", &Poker::pokerBack)
        .Field("imgcolor", &Poker::imgcolor)
        .Field("pokerFace", &Poker::pokerFace)
        .Field("interactable", &Poker::interactable)
        .Field("enableShadowEffect", &Poker::enableShadowEffect)
        .Field("ClippingPlane", &Poker::ClippingPlane)
        .Field("NextPageClip", &Poker::NextPageClip)
        .Field("Shadow", &Poker::Shadow)
        .Field("Left", &Poker::Left)
        .Field("Right", &Poker::Right)
        .Field("RightNext", &Poker::RightNext)
        .Event("OnFlip", &Poker::OnFlip)
        .Field("Num1", &Poker::Num1)
        .Field("Num2", &Poker::Num2)
        .Property("EndBottomLeft", &Poker::EndBottomLeft)
        .Property("EndBottomRight", &Poker::EndBottomRight)
        .Property("Height", &Poker::Height)
        .Method("Reset", &Poker::Reset)
        .Method("transformPoint", &Poker::transformPoint, {"screenPoint"})
        .Method("UpdatePoker", &Poker::UpdatePoker)
        .Method("UpdateBookRTLToPoint", &Poker::UpdateBookRTLToPoint, {"point"})
        .Method("UpdateBookLTRToPoint", &Poker::UpdateBookLTRToPoint, {"point"})
        .Method("UpdateBookTTBToPoint", &Poker::UpdateBookTTBToPoint, {"point"})
        .Method("UpdateBookBTTToPoint", &Poker::UpdateBookBTTToPoint, {"point"})
        .Method("DragPageToPoint", &Poker::DragPageToPoint, {"point"})
        .Method("OnMouseDragRightPage", &Poker::OnMouseDragRightPage)
        .Method("OnMouseDragLeftPage", &Poker::OnMouseDragLeftPage)
        .Method("OnMouseDragTopPage", &Poker::OnMouseDragTopPage)
        .Method("OnMouseDragBottomPage", &Poker::OnMouseDragBottomPage)
        .Method("OnMouseRelease", &Poker::OnMouseRelease)
        .Method("ReleasePage", &Poker::ReleasePage)
        .Method("TweenForward", &Poker::TweenForward)
        .Method("TweenBack", &Poker::TweenBack)
        .Method("StopCorout", &Poker::StopCorout)
        .Method("TweenTo", &Poker::TweenTo, {"to", "duration", "onFinish"})
        .Method("Countdown", &Poker::Countdown);
    // The labels tell what SetPuke's p1, p2 and p3 are: a name, the picture shown while rubbing
    // and the one shown by the turn. Both methods call off a running reveal, and its
    // onLuaFinishHandler is then not called.
    host.Class<CreatCard, Component>("CreatCard")
        .Field("onLuaFinishHandler", &CreatCard::onLuaFinishHandler)
        .Field("shader", &CreatCard::shader)
        .Method("Begin", &CreatCard::Begin)
        .Method("SetPuke", &CreatCard::SetPuke, {"name", "rubbed", "face"});
}

void BindEffects(const ScriptSurface::Space& host) {
    // MJAnimatorController's Awake uses its own literals and does not read these strings, so
    // changing them affects only code that passes them to ChangeAnimation later.
    host.Statics("AnimationType")
        .StaticField("Animation", &SharedName<AnimationType, &AnimationType::Animation>)
        .StaticField("Animation1", &SharedName<AnimationType, &AnimationType::Animation1>)
        .StaticField("Animation2", &SharedName<AnimationType, &AnimationType::Animation2>);
    // After Awake, GetCurrentAnimationName answers "animation1" if there is an animator, and
    // "animation" if not.
    host.Class<MJAnimatorController, Component>("MJAnimatorController")
        .Method("ChangeAnimation", &MJAnimatorController::ChangeAnimation, {"name"})
        .Method("SetSpeed", &MJAnimatorController::SetSpeed, {"speed"})
        .Method("GetCurrentAnimationName", &MJAnimatorController::GetCurrentAnimationName);
    host.Statics("Layers")
        .StaticField("UI", &SharedName<Layers, &Layers::UI>)
        .StaticField("OtherMj", &SharedName<Layers, &Layers::OtherMj>)
        .StaticField("MyMj", &SharedName<Layers, &Layers::MyMj>)
        .StaticField("UIEffect", &SharedName<Layers, &Layers::UIEffect>)
        .StaticField("Alert", &SharedName<Layers, &Layers::Alert>)
        .Static("NameToLayer", &Layers::NameToLayer, {"name"})
        .Static("ChangeLayer", &Layers::ChangeLayer, {"root", "name"});
    // luaFunction is the one to set for collisions: TellScript calls it with the other scene
    // object.
    host.Class<ColiderCheackHandler, Component>("ColiderCheackHandler")
        .Field("luaFunction", &ColiderCheackHandler::luaFunction)
        .Field("ColliderCallBack", &ColiderCheackHandler::ColliderCallBack);
}

void BindParticles(const ScriptSurface::Space& host) {
    host.Statics("ParticleHelperManager").Static("GetParticleHelper", &ParticleHelperManager::GetParticleHelper);
    // scale and Scale differ only in case: the first is a plain field, the second goes through
    // SetScale. A null getter makes Scale and Rotation write-only.
    host.Class<ParticleHelper>("ParticleHelper")
        .Field("scale", &ParticleHelper::scale)
        .Property("Duration", &ParticleHelper::Duration)
        .Property("Scale", nullptr, &ParticleHelper::SetScale)
        .Property("Rotation", nullptr, &ParticleHelper::SetRotation)
        .Method("Init", &ParticleHelper::Init, {"object"})
        .Method("Destroy", &ParticleHelper::Destroy);
    host.Statics("ParticleScaleListener").Static("Get", &ParticleScaleListener::Get, {"object"});
    host.Class<ScaleParticles, Component>("ScaleParticles")
        .Field("designScreenWidth", &ScaleParticles::designScreenWidth)
        .Field("designScreenHeight", &ScaleParticles::designScreenHeight)
        .Method("CacheParticleScale", &ScaleParticles::CacheParticleScale)
        .Method("ResetParticleScale", &ScaleParticles::ResetParticleScale)
        .Method("ResetScale", &ScaleParticles::ResetScale);
}

}  // namespace

// All three groups go into the same host space, so their class names must not clash.
void BindTable(ScriptSurface& surface) {
    BindReveals(surface.Host());
    BindEffects(surface.Host());
    BindParticles(surface.Host());
}

// Of these, BindTable binds only Poker, CreatCard, MJAnimatorController, ScaleParticles and
// ColiderCheackHandler. A new component needs an entry here and, for scripts to use its members,
// one there.
void RegisterTableComponents(ComponentCatalog& catalog) {
    catalog.Add<Poker>("Poker")
        .Add<CreatCard>("CreatCard")
        .Add<MJAnimatorController>("MJAnimatorController")
        .Add<AnimationClipEventHandler>("AnimationClipEventHandler")
        .Add<Delay>("Delay")
        .Add<Rotate>("Rotate")
        .Add<xuanzhuan>("xuanzhuan")
        .Add<ParticalDepth>("ParticalDepth")
        .Add<UIParticleScale>("UIParticleScale")
        .Add<ScaleParticles>("ScaleParticles")
        .Add<UI3DEffect>("UI3DEffect")
        .Add<Flowlight>("Flowlight")
        .Add<SetFlowTexMaterial>("SetFlowTexMaterial")
        .Add<SpriteAlphaHitTarget>("SpriteAlphaHitTarget")
        .Add<Gradient>("Gradient")
        .Add<GradientEffect>("GradientEffect")
        .Add<ColiderCheackHandler>("ColiderCheackHandler")
        .Add<shaiziMove>("shaiziMove")
        .Add<TestFlyCoin>("TestFlyCoin")
        .Add<RayBehaviour>("RayBehaviour");
}

}  // namespace torvane
