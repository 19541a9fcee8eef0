/*
 * Trims a name to a weighted length: `CutName` walks the UTF-16 units until their weights pass the
 * limit, and the script applies it to the input field whenever the text changes.
 */
#include "ui/widgets/name_length.h"

#include <fmt/format.h>

#include <algorithm>

#include "base/log.h"
#include "base/text.h"
#include "engine/scene/fields.h"

namespace torvane {
namespace {

// U+00E9 weighs 1 for Unicode and 2 for the other types. A character beyond U+FFFF is two units
// and so weighs 4.
int Weight(char16_t unit, SplitType type) {
    const bool wide =
        type == SplitType::Unicode ? unit > 0xFF : unit > 0x7F || (type == SplitType::ASCII && unit == '?');
    return wide ? 2 : 1;
}

void LogBytes(std::u16string_view taken, char16_t unit) {
    const std::string bytes = FromUtf16({&unit, 1});
    std::string line = "[" + FromUtf16(taken) + "]";
    for (const unsigned char byte : bytes) line += fmt::format("{:b}  ", byte);
    Log::Info(line);
    Log::Info(fmt::format("字节数={}", bytes.size()));
}

}  // namespace

std::string CutName(std::string_view text, int limit, SplitType type) {
    if (type < SplitType::ASCII || type > SplitType::UTF8) return "";
    // Each unit weighs at least 1, so `limit` + 1 units settle the cut however long the text is.
    // With ASCII and a limit of 3, "ab中" adds up to 1, 2, 4 and is cut to "ab".
    const std::u16string taken = ToUtf16(text).substr(0, static_cast<size_t>(std::max(limit, 0)) + 1);
    int64_t total = 0;
    size_t kept = 0;
    for (; kept < taken.size(); ++kept) {
        if (type == SplitType::UTF8) LogBytes(taken, taken[kept]);
        total += Weight(taken[kept], type);
        if (total > limit) break;
    }
    return std::string(Utf16Prefix(text, kept));
}

void CheckNameLengthScript::Start() {
    if (!input) return;
    input->onValueChanged += [self = Ref(this)](const std::string&) {
        if (!self || !self->input) return;
        self->input->SetText(CutName(self->input->GetText(), self->CHARACTER_LIMIT, self->m_SplitType));
    };
}

void CheckNameLengthScript::Describe(Fields& fields) {
    fields("input", input);
    fields("CHARACTER_LIMIT", CHARACTER_LIMIT);
    // The number is stored unchecked; `CutName` answers one out of range with an empty name.
    auto number = static_cast<int>(m_SplitType);
    fields("m_SplitType", number);
    m_SplitType = static_cast<SplitType>(number);
}

}  // namespace torvane
