/*
 * Logs 2D contacts and, through TellScript, reports the start of a collision or trigger to Lua;
 * staying and leaving are only logged.
 */
#include "table/colider_cheack_handler.h"

#include "base/log.h"
#include "binding/marshal.h"
#include "engine/scene/scene_object.h"

namespace torvane {

void ColiderCheackHandler::OnCollisionEnter2D(Collider2D& other) {
    Log::Info("-------开始碰撞------------");
    TellScript(other);
}

void ColiderCheackHandler::OnCollisionStay2D(Collider2D& other) {
    Log::Info("------正在碰撞-------------");
    Log::Info(other.Name());
}

void ColiderCheackHandler::OnCollisionExit2D(Collider2D& other) {
    Log::Info("------结束碰撞-------------");
    Log::Info(other.Name());
}

void ColiderCheackHandler::OnTriggerEnter2D(Collider2D& other) {
    Log::Info("开始接触");
    Log::Info(other.Name());
    TellScript(other);
}

void ColiderCheackHandler::TellScript(Collider2D& other) const {
    // With no function set this returns before the log, so OnCollisionEnter2D then leaves out the
    // name.
    if (!luaFunction) return;
    Log::Info(other.Name());
    luaFunction(&other.GetSceneObject());
}

}  // namespace torvane
