// The file of a bundle, as the engine reads it. Only what is declared here decides whether a bundle can be read, and it
// is all in this header, so that a publisher can ask the same question without linking the engine.
#pragma once

#include <fmt/format.h>

#include <cstdint>
#include <string>

#include "base/errors.h"
#include "engine/codecs/zip.h"

namespace torvane::BundleFile {

inline constexpr uint64_t MaxFileBytes = uint64_t{512} << 20;
inline constexpr uint64_t MaxEntryBytes = uint64_t{128} << 20;

// The file stays open while the reader lives, so that an update may rename another file over it meanwhile.
// IOException or InvalidDataException when it is no bundle.
inline ZipReader Open(const std::string& path) { return ZipReader::FromFile(path, std::nullopt, MaxFileBytes); }

// As `Open`, and raises the same for the first entry that could not be read in full.
inline void RequireReadable(const std::string& path) {
    const ZipReader archive = Open(path);
    for (const ZipReader::Entry& entry : archive.Entries()) {
        if (entry.IsFolder()) continue;
        if (entry.size > MaxEntryBytes) {
            throw InvalidDataException(fmt::format("{}: {} is longer than {} bytes", path, entry.name, MaxEntryBytes));
        }
        if (!entry.readable) {
            throw InvalidDataException(
                fmt::format("{}: {} is encrypted or compressed in a way that is not read", path, entry.name));
        }
    }
}

}  // namespace torvane::BundleFile
