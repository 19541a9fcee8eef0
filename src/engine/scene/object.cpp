/*
 * Keeps the table through which ids lead to living objects. The constructor takes a vacant slot or
 * appends one, and stamps it with a fresh generation; MarkDestroyed clears the slot and offers it
 * for reuse. Find compares generations, so an old id does not reach a slot's next occupant: after
 * slot 3 passes from generation 7 to 12, the id {3, 7} gives null.
 */
#include "engine/scene/object.h"

#include "base/errors.h"
#include "engine/scene/engine_state.h"

namespace torvane {

Object::Object() {
    ObjectTable& table = EngineState().objects;
    if (table.vacant.empty()) {
        id.index = static_cast<uint32_t>(table.entries.size());
        table.entries.emplace_back();
    } else {
        id.index = table.vacant.back();
        table.vacant.pop_back();
    }
    id.generation = ++table.lastGeneration;
    table.entries[id.index] = {this, id.generation};
}

Object::~Object() { MarkDestroyed(); }

// An asset destroyed early comes here again from its destructor. The check of Find stops that
// second run, which would otherwise list the slot as vacant twice or clear its new occupant.
void Object::MarkDestroyed() {
    destroyed = true;
    // An asset may outlive its engine.
    if (Find(id) != this) return;
    ObjectTable& table = EngineState().objects;
    table.entries[id.index] = {};
    table.vacant.push_back(id.index);
}

Object* Object::Find(ObjectId id) {
    if (!Engine::Exists()) return nullptr;
    const auto& entries = EngineState().objects.entries;
    return id.index < entries.size() && entries[id.index].generation == id.generation ? entries[id.index].object
                                                                                      : nullptr;
}

void Destroy(Object* object, float delay) {
    if (IsAlive(object)) EngineState().scene.DestroyAt(*object, Time::GameTime() + delay);
}

void DestroyImmediate(Object* object) {
    if (IsAlive(object)) object->TearDown();
}

void ThrowDeadObject() { throw InvalidOperationException("The object is missing or has been destroyed"); }

void Asset::TearDown() {
    // Marked first, so that handles already read as dead while OnDestroy runs.
    MarkDestroyed();
    OnDestroy();
}

}  // namespace torvane
