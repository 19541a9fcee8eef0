#include "engine/web/download_handler.h"

#include "base/text.h"

namespace torvane {

std::optional<std::string> ResponseHead::Header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (EqualsIgnoreCase(key, name)) return value;
    }
    return std::nullopt;
}

bool DownloadBuffer::ReceiveData(ByteView data) {
    overflowed = overflowed || data.size() > maxBytes - bytes.size();
    if (!overflowed) bytes.insert(bytes.end(), data.begin(), data.end());
    return !overflowed;
}

}  // namespace torvane
