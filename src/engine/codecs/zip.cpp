#include "engine/codecs/zip.h"

#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <unordered_map>

#include "base/errors.h"

namespace torvane {
namespace {

constexpr size_t PieceBytes = 64 * 1024;

template <auto Release>
struct Releaser {
    void operator()(auto* handle) const { Release(handle); }
};
using Archive = std::unique_ptr<zip_t, Releaser<zip_discard>>;
using Source = std::unique_ptr<zip_source_t, Releaser<zip_source_free>>;
using EntryStream = std::unique_ptr<zip_file_t, Releaser<zip_fclose>>;

struct ErrorSlot : zip_error_t {
    ErrorSlot() { zip_error_init(this); }
    ~ErrorSlot() { zip_error_fini(this); }
};

[[noreturn]] void RaiseUnreadable(std::string_view what, zip_error_t* error) {
    const std::string message = fmt::format("Cannot read {}: {}", what, zip_error_strerror(error));
    const int code = zip_error_code_zip(error);
    if (code == ZIP_ER_NOENT || code == ZIP_ER_OPEN || code == ZIP_ER_READ) throw IOException(message);
    throw InvalidDataException(message);
}

Archive OpenForReading(Source source, std::string_view what, ErrorSlot& error) {
    Archive archive(source ? zip_open_from_source(source.get(), ZIP_RDONLY, &error) : nullptr);
    if (!archive) RaiseUnreadable(what, &error);
    (void)source.release();  // the archive owns it now
    return archive;
}

uint64_t LittleEndian(std::string_view bytes) {
    uint64_t value = 0;
    for (size_t i = 0; i < bytes.size(); ++i) value |= uint64_t{static_cast<uint8_t>(bytes[i])} << 8 * i;
    return value;
}

// libzip has no limit of its own, and loads the directory of everything near the file's end that looks like an end
// record. So all of those count.
void RequireDirectoryWithin(int descriptor, uint64_t length, std::string_view path, uint64_t room) {
    constexpr std::string_view EndRecord = "PK\5\6", Zip64Locator = "PK\6\7";
    constexpr size_t EndRecordBytes = 22, LocatorBytes = 20, TailBytes = LocatorBytes + EndRecordBytes + 65536;
    constexpr size_t SizeInEndRecord = 12, OffsetInLocator = 8, SizeInZip64Record = 40;

    // What lies past the end reads as zeros, which hold no record.
    const auto read = [&](uint64_t offset, size_t count) {
        std::string bytes(count, '\0');
        for (size_t done = 0; offset < length && done < count;) {
            const ssize_t got = pread(descriptor, bytes.data() + done, count - done, static_cast<off_t>(offset + done));
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) throw IOException(fmt::format("Cannot read {}: {}", path, std::strerror(errno)));
            if (got == 0) break;
            done += static_cast<size_t>(got);
        }
        return bytes;
    };
    const std::string tail = read(length - std::min<uint64_t>(length, TailBytes), TailBytes + EndRecordBytes);
    for (size_t at = tail.find(EndRecord); at != tail.npos; at = tail.find(EndRecord, at + 1)) {
        uint64_t size = LittleEndian(tail.substr(at + SizeInEndRecord, 4));
        if (at >= LocatorBytes && tail.compare(at - LocatorBytes, Zip64Locator.size(), Zip64Locator) == 0) {
            const uint64_t record = LittleEndian(tail.substr(at - LocatorBytes + OffsetInLocator, 8));
            size = LittleEndian(read(record + SizeInZip64Record, 8));
        }
        if (size > room) throw InvalidDataException(fmt::format("Cannot read {}: its directory is too long", path));
        room -= size;
    }
}

// An entry holds a local time without a zone, so the moment is chosen for what it reads as here.
time_t FixedEntryTime() {
    tm noon{.tm_hour = 12, .tm_mday = 1, .tm_year = 2000 - 1900, .tm_isdst = -1};
    return mktime(&noon);
}

void RequireWritten(bool succeeded, zip_error_t* error) {
    if (!succeeded) throw IOException(fmt::format("Cannot write a ZIP archive: {}", zip_error_strerror(error)));
}

Bytes ContentOf(zip_source_t* source) {
    zip_stat_t status;
    RequireWritten(zip_source_stat(source, &status) == 0 && zip_source_open(source) == 0, zip_source_error(source));
    Bytes bytes(status.size);
    const zip_int64_t count = zip_source_read(source, bytes.data(), bytes.size());
    zip_source_close(source);
    RequireWritten(count == std::ssize(bytes), zip_source_error(source));
    return bytes;
}

}  // namespace

struct ZipReader::State {
    Bytes memory;  // what `archive` reads from, unless that is a file
    Archive archive;
    std::vector<Entry> entries;
    std::unordered_map<std::string_view, const Entry*> byName;
};

ZipReader ZipReader::FromFile(std::string_view path, std::optional<uint64_t> maxDirectoryBytes,
                              std::optional<uint64_t> maxFileBytes) {
    if (path.find('\0') != path.npos) throw IOException("A path holds a NUL.");
    // Every read goes through this one descriptor, never through the name again.
    std::unique_ptr<FILE, Releaser<fclose>> file(fopen(std::string(path).c_str(), "rbe"));
    struct stat status;
    if (!file || fstat(fileno(file.get()), &status) != 0) {
        throw IOException(fmt::format("Cannot read {}: {}", path, std::strerror(errno)));
    }
    if (maxFileBytes && static_cast<uint64_t>(status.st_size) > *maxFileBytes) {
        throw IOException(fmt::format("Cannot read {}: it is longer than {} bytes", path, *maxFileBytes));
    }
    if (maxDirectoryBytes) {
        RequireDirectoryWithin(fileno(file.get()), static_cast<uint64_t>(status.st_size), path, *maxDirectoryBytes);
    }
    ErrorSlot error;
    auto state = std::make_unique<State>();
    Source source(zip_source_filep_create(file.get(), 0, -1, &error));
    if (source) (void)file.release();  // the source closes it
    state->archive = OpenForReading(std::move(source), path, error);
    return ZipReader(std::move(state));
}

ZipReader ZipReader::FromBytes(Bytes archive) {
    // libzip takes an empty buffer for an archive that has yet to be written.
    if (archive.empty()) throw InvalidDataException("Cannot read a ZIP archive: it is empty");
    ErrorSlot error;
    auto state = std::make_unique<State>(std::move(archive));
    Source source(zip_source_buffer_create(state->memory.data(), state->memory.size(), 0, &error));
    state->archive = OpenForReading(std::move(source), "a ZIP archive", error);
    return ZipReader(std::move(state));
}

ZipReader::ZipReader(std::unique_ptr<State> opened) : state(std::move(opened)) {
    zip_t* archive = state->archive.get();
    const auto count = static_cast<uint64_t>(zip_get_num_entries(archive, 0));
    state->entries.reserve(count);
    for (uint64_t index = 0; index < count; ++index) {
        zip_stat_t status;
        if (zip_stat_index(archive, index, 0, &status) != 0) RaiseUnreadable("a ZIP entry", zip_get_error(archive));
        const bool encrypted = (status.valid & ZIP_STAT_ENCRYPTION_METHOD) && status.encryption_method != ZIP_EM_NONE;
        const bool decodable =
            !(status.valid & ZIP_STAT_COMP_METHOD) || zip_compression_method_supported(status.comp_method, 0);
        const Entry& entry = state->entries.emplace_back(status.name, status.size, index, !encrypted && decodable);
        state->byName.emplace(entry.name, &entry);
    }
}

ZipReader::ZipReader(ZipReader&&) noexcept = default;
ZipReader& ZipReader::operator=(ZipReader&&) noexcept = default;
ZipReader::~ZipReader() = default;

const std::vector<ZipReader::Entry>& ZipReader::Entries() const { return state->entries; }

const ZipReader::Entry* ZipReader::Find(std::string_view name) const {
    const auto found = state->byName.find(name);
    return found == state->byName.end() ? nullptr : found->second;
}

void ZipReader::Read(const Entry& entry, uint64_t maxBytes, const std::function<void(ByteView)>& sink) {
    const auto requireWithinCap = [&](uint64_t length) {
        if (length <= maxBytes) return;
        throw OutputLimitException(fmt::format("The ZIP entry {} is longer than {} bytes.", entry.name, maxBytes));
    };
    requireWithinCap(entry.size);
    const EntryStream stream(zip_fopen_index(state->archive.get(), entry.index, 0));
    if (!stream) RaiseUnreadable(entry.name, zip_get_error(state->archive.get()));

    Bytes piece(std::min<uint64_t>(PieceBytes - 1, entry.size) + 1);
    uint64_t total = 0;
    while (const zip_int64_t count = zip_fread(stream.get(), piece.data(), piece.size())) {
        if (count < 0) RaiseUnreadable(entry.name, zip_file_get_error(stream.get()));
        total += count;
        requireWithinCap(total);
        if (total > entry.size) break;
        sink(ByteView(piece).first(count));
    }
    if (total != entry.size) {
        throw InvalidDataException(fmt::format("The ZIP entry {} is not as long as it claims.", entry.name));
    }
}

Bytes ZipReader::Read(const Entry& entry, uint64_t maxBytes) {
    Bytes content;
    Read(entry, maxBytes, [&](ByteView piece) { content.insert(content.end(), piece.begin(), piece.end()); });
    return content;
}

void ZipWriter::Add(std::string name, Bytes content, Method method) {
    if (name.empty() || members.contains(name)) {
        throw ArgumentException(fmt::format("The ZIP entry name \"{}\" is empty or taken.", name));
    }
    members.emplace(std::move(name), Member{std::move(content), method});
}

Bytes ZipWriter::Finish() const {
    // libzip writes nothing for an archive without entries; such an archive is its end record alone.
    if (members.empty()) {
        Bytes endRecord{'P', 'K', 5, 6};
        endRecord.resize(22);
        return endRecord;
    }

    ErrorSlot error;
    const Source output(zip_source_buffer_create(nullptr, 0, 0, &error));
    Archive archive(output ? zip_open_from_source(output.get(), ZIP_TRUNCATE, &error) : nullptr);
    RequireWritten(archive != nullptr, &error);
    zip_source_keep(output.get());
    zip_t* zip = archive.get();

    const time_t time = FixedEntryTime();
    for (const auto& [name, member] : members) {
        Source content(zip_source_buffer(zip, member.content.data(), member.content.size(), 0));
        const zip_int64_t index = content ? zip_file_add(zip, name.c_str(), content.get(), ZIP_FL_ENC_UTF_8) : -1;
        RequireWritten(index >= 0, zip_get_error(zip));
        (void)content.release();
        const bool stored = member.method == Method::Store;
        RequireWritten(
            zip_set_file_compression(zip, index, stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, stored ? 0 : 6) == 0 &&
                zip_file_set_mtime(zip, index, time, 0) == 0 &&
                zip_file_set_external_attributes(zip, index, 0, ZIP_OPSYS_UNIX, (S_IFREG | 0644U) << 16) == 0,
            zip_get_error(zip));
    }
    if (zip_close(zip) != 0) RequireWritten(false, zip_get_error(zip));
    (void)archive.release();
    return ContentOf(output.get());
}

}  // namespace torvane
