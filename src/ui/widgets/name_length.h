#pragma once

#include <string>
#include <string_view>

#include "engine/canvas/input_field.h"

namespace torvane {

// Which UTF-16 units weigh 2 instead of 1.
enum class SplitType {
    ASCII = 1,  // all but ASCII, and the question mark
    GB,         // those of several bytes in the system's encoding, which is UTF-8
    Unicode,    // from U+0100 on
    UTF8,       // all but ASCII; each unit is logged
};

// The longest start of `text` that weighs no more than `limit`. It is empty for a type that is none of the four.
std::string CutName(std::string_view text, int limit, SplitType type);

// Keeps the name in an input field within a length in which wide characters count double.
class CheckNameLengthScript final : public Component {
public:
    Ref<InputField> input;
    int CHARACTER_LIMIT = 14;
    SplitType m_SplitType = SplitType::ASCII;

    void Describe(Fields& fields) override;

private:
    void Start() override;
};

}  // namespace torvane
