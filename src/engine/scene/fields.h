// A component describes its fields once; loading a scene or template and cloning an object both use that description.
//
//     void Badge::Describe(Fields& fields) {
//         Graphic::Describe(fields);
//         fields("text", text);
//         fields("icon", icon);                               // a std::shared_ptr to an asset
//         fields("target", target);                           // a Ref to an object or component
//         fields("corner", corner, {"TopLeft", "TopRight"});  // an enumeration that counts from 0
//     }
//
// A field may also be a `std::vector` of any of these, or a struct with a `Describe` of its own. Fields are written
// before `Awake`, and never on a component that is running.
#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/geometry.h"
#include "engine/scene/object.h"

namespace torvane {

class Fields {
public:
    virtual ~Fields() = default;

    template <class T>
    void operator()(std::string_view name, T& value) {
        if (!Enter(name)) return;
        Visit(value);
        Leave();
    }

    template <class E>
        requires std::is_enum_v<E>
    void operator()(std::string_view name, E& value, std::initializer_list<std::string_view> names) {
        if (!Enter(name)) return;
        auto index = static_cast<size_t>(value);
        Choice(index, names);
        value = static_cast<E>(index);
        Leave();
    }

protected:
    // What a reader or writer of fields implements. A writer changes the value that it is shown; a reader does not.

    // Steps into the named field, or returns false to pass it over. `Leave` steps out of a field or an item.
    virtual bool Enter(std::string_view name) = 0;
    virtual void EnterItem(size_t index) = 0;
    virtual void Leave() = 0;

    virtual void Flag(bool& value) = 0;
    virtual void Integer(int64_t& value, int64_t min, int64_t max) = 0;
    virtual void Text(std::string& value) = 0;
    virtual void Choice(size_t& index, std::span<const std::string_view> names) = 0;
    // One number, or those of a vector or rectangle.
    virtual void Numbers(std::span<float> values) = 0;
    virtual void Colour(Color& value) = 0;
    virtual void Rotation(Quaternion& value) = 0;
    virtual void ListLength(size_t& length) = 0;
    // `type` is the class of component that is wanted, or null for a scene object.
    virtual void Link(Object*& target, const ComponentType* type) = 0;
    virtual void AssetLink(std::shared_ptr<Asset>& asset, const std::type_info& type) = 0;

private:
    void Visit(bool& value) { Flag(value); }
    void Visit(float& value) { Numbers({&value, 1}); }
    void Visit(std::string& value) { Text(value); }
    void Visit(Color& value) { Colour(value); }
    void Visit(Quaternion& value) { Rotation(value); }
    void Visit(Rect& value) {
        Vector4 numbers(value.x, value.y, value.width, value.height);
        Visit(numbers);
        value = {numbers.x, numbers.y, numbers.z, numbers.w};
    }

    template <glm::length_t N>
    void Visit(glm::vec<N, float>& value) {
        Numbers({&value.x, N});
    }

    template <std::integral T>
    void Visit(T& value) {
        int64_t wide = value;
        Integer(wide, std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
        value = static_cast<T>(wide);
    }

    template <class T>
    void Visit(Ref<T>& value) {
        Object* target = value.Get();
        if constexpr (std::derived_from<T, Component>) {
            Link(target, &ComponentType::Of<T>());
        } else {
            Link(target, nullptr);
        }
        value = dynamic_cast<T*>(target);
    }

    template <std::derived_from<Asset> T>
    void Visit(std::shared_ptr<T>& value) {
        std::shared_ptr<Asset> asset = value;
        AssetLink(asset, typeid(T));
        value = std::dynamic_pointer_cast<T>(asset);
    }

    template <class T>
    void Visit(std::vector<T>& list) {
        size_t length = list.size();
        ListLength(length);
        list.resize(length);
        for (size_t i = 0; i < length; ++i) {
            EnterItem(i);
            Visit(list[i]);
            Leave();
        }
    }

    template <class T>
        requires requires(T& value, Fields& fields) { value.Describe(fields); }
    void Visit(T& value) {
        value.Describe(*this);
    }
};

// The components that a scene or template may name. It lives in a slot; each folder adds its own.
class ComponentCatalog {
public:
    template <class T>
    ComponentCatalog& Add(std::string name) {
        types[std::move(name)] = &ComponentType::Of<T>();
        return *this;
    }

    const ComponentType* Find(std::string_view name) const {
        const auto found = types.find(name);
        return found == types.end() ? nullptr : found->second;
    }
    const auto& Types() const { return types; }

private:
    std::map<std::string, const ComponentType*, std::less<>> types;
};

}  // namespace torvane
