// ZIP archives. An object is used by one thread at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "base/compression.h"

namespace torvane {

// Reads an archive that nobody vouches for. A damaged one raises InvalidDataException, when it is opened or when the
// damaged entry is read. Names are as the archive spells them: check one before it becomes a path.
class ZipReader {
public:
    struct Entry {
        std::string name;  // a folder's ends with "/"
        uint64_t size;     // as the archive claims it
        uint64_t index;
        bool readable = true;  // neither encrypted nor compressed in a way that this reader lacks

        bool IsFolder() const { return name.ends_with('/'); }
    };

    // IOException when the file cannot be read, or is longer than `maxFileBytes`. It stays open while the reader
    // lives, and only the archive's directory is held in memory, so a file renamed over it meanwhile changes nothing
    // that the reader reads. The directory takes several times its size: one that is longer than `maxDirectoryBytes`
    // counts as damaged.
    static ZipReader FromFile(std::string_view path, std::optional<uint64_t> maxDirectoryBytes = std::nullopt,
                              std::optional<uint64_t> maxFileBytes = std::nullopt);
    static ZipReader FromBytes(Bytes archive);

    ZipReader(ZipReader&&) noexcept;
    ZipReader& operator=(ZipReader&&) noexcept;
    ~ZipReader();

    // In the archive's order. Two entries may have one name.
    const std::vector<Entry>& Entries() const;
    // The first entry of exactly that name, or null.
    const Entry* Find(std::string_view name) const;

    // Hands the entry's content to `sink` piece by piece. Whatever size the archive claims, `sink` never gets more
    // than `maxBytes`: a longer entry raises OutputLimitException. The checksum is known only after the last piece.
    void Read(const Entry& entry, uint64_t maxBytes, const std::function<void(ByteView)>& sink);
    Bytes Read(const Entry& entry, uint64_t maxBytes);

private:
    struct State;
    explicit ZipReader(std::unique_ptr<State> state);

    std::unique_ptr<State> state;
};

// Builds an archive whose bytes depend on the entries' names and contents alone: they are sorted by name and carry
// one fixed time and mode.
class ZipWriter {
public:
    enum class Method { Deflate, Store };

    // ArgumentException for an empty name or one that was added before.
    void Add(std::string name, Bytes content, Method method = Method::Deflate);
    Bytes Finish() const;

private:
    struct Member {
        Bytes content;
        Method method;
    };

    std::map<std::string, Member> members;
};

}  // namespace torvane
