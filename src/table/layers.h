// Which camera draws an effect, and in what order.
#pragma once

#include <string>
#include <string_view>

#include "engine/scene/component.h"

namespace torvane {

// The names of the table's layers. Scripts may change them; reached as `Slot<Layers>()`.
struct Layers {
    std::string UI = "UI";
    std::string OtherMj = "othermj";
    std::string MyMj = "mymj";
    std::string UIEffect = "uieffect";
    std::string Alert = "alert";

    // -1 for a name that is not in the layer table.
    static int NameToLayer(std::string_view name);
    // Puts every active object from `root` down on that layer. ArgumentException when there is none of that name.
    static void ChangeLayer(Transform& root, std::string_view name);
};

// Gives every active renderer on or below its object the sorting order `order`, each time it is enabled.
class ParticalDepth final : public Component {
public:
    int order = 0;

    void Describe(Fields& fields) override;

private:
    void OnEnable() override;
};

}  // namespace torvane
