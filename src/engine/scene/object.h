// What scene objects, components and assets have in common, and the handles that refer to them. Main thread only.
//
// The memory of a scene object or component is freed only between frames. So a pointer or reference is good until the
// current frame ends, even if a callback destroys the object meanwhile; what is kept for longer is kept as a `Ref`.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace torvane {

// A place in the engine's table of objects, and which of its successive occupants is meant.
struct ObjectId {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0 names no object

    bool operator==(const ObjectId&) const = default;
};

class Object {
public:
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // The living object of that id, or null.
    static Object* Find(ObjectId id);

    ObjectId Id() const { return id; }
    // Unique among all the objects of a run.
    int GetInstanceID() const { return static_cast<int>(id.generation); }
    bool IsDestroyed() const { return destroyed; }

    virtual const std::string& Name() const = 0;
    virtual void SetName(std::string name) = 0;

protected:
    Object();
    // From now on every handle reads as dead.
    void MarkDestroyed();

private:
    friend void DestroyImmediate(Object* object);
    virtual void TearDown() = 0;

    ObjectId id;
    bool destroyed = false;
};

// Destroys the object at the end of the frame, or of the first frame after `delay` seconds of game time. A scene
// object takes its components and children with it. Null and dead objects are ignored.
void Destroy(Object* object, float delay = 0);
// Destroys the object now. Its memory still lasts until the frame ends.
void DestroyImmediate(Object* object);

inline bool IsAlive(const Object* object) { return object && !object->IsDestroyed(); }
template <std::derived_from<Object> T>
bool IsAlive(const std::shared_ptr<T>& asset) {
    return IsAlive(asset.get());
}

[[noreturn]] void ThrowDeadObject();

// A handle that owns nothing and reads as null once its object is destroyed. Going through a dead one raises
// InvalidOperationException. It may be copied to and from other threads, but only the main thread looks through it.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : id(object ? object->Id() : ObjectId()) {}
    Ref(T& object) : id(object.Id()) {}
    template <std::derived_from<T> U>
    Ref(const Ref<U>& other) : id(other.Id()) {}

    // `id` must be that of a T.
    static Ref FromId(ObjectId id) {
        Ref ref;
        ref.id = id;
        return ref;
    }

    T* Get() const { return static_cast<T*>(Object::Find(id)); }
    explicit operator bool() const { return Object::Find(id) != nullptr; }
    T& operator*() const {
        T* object = Get();
        if (!object) ThrowDeadObject();
        return *object;
    }
    T* operator->() const { return &**this; }

    // The id stays the same after the object's death, and tells a handle that was set from one that never was.
    ObjectId Id() const { return id; }
    bool WasSet() const { return id.generation != 0; }
    bool operator==(const Ref&) const = default;

private:
    ObjectId id;
};

// A texture, mesh, material, clip or the like. Its users share it through `std::shared_ptr`, and it goes with the last
// of them. Destroying it earlier frees its contents and leaves them a dead shell, which `IsAlive` tells.
class Asset : public Object, public std::enable_shared_from_this<Asset> {
public:
    const std::string& Name() const final { return name; }
    void SetName(std::string value) final { name = std::move(value); }

private:
    // Frees the contents when the asset is destroyed while it is still shared.
    virtual void OnDestroy() {}
    void TearDown() final;

    std::string name;
};

}  // namespace torvane
