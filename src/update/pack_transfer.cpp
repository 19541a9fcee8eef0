/*
 * Fetches a pack, takes out the files that are wanted and hands each one that matches its signed
 * digest to `Placements`; the rest go back to the caller. A pack of an index passes through
 * `FetchIndexedPack`, where `FetchFile` and `Judge` alternate until the pack is whole or given up,
 * and then through `Extract`. The pack without an index goes from a single `FetchFile` straight to
 * `Extract`. A file counted as delivered may still await its rename, so `Placements::Finish` has
 * to be awaited as well.
 */
#include "update/pack_transfer.h"

#include <fmt/core.h>

#include <unordered_map>

#include "base/digest.h"
#include "base/files.h"
#include "base/log.h"
#include "base/scope_exit.h"
#include "base/text.h"
#include "engine/codecs/zip.h"
#include "update/file_transfer.h"
#include "update/mirror.h"
#include "update/worker_wait.h"

namespace torvane::DirectHotUpdateManager {
namespace {

using Outcome = Reply::Outcome;

constexpr size_t PackedExtractionYieldInterval = 25;

// What cannot be deleted now goes in a later clean-up.
void Discard(std::string_view path) {
    // Also runs from a `ScopeExit`, perhaps while another exception unwinds, so a failed delete
    // must not raise here.
    try {
        Files::Delete(path);
    } catch (const IOException& error) {
        Log::Warning(error.what());
    }
}

// An open pack. Paths come from the release and only look entries up: a name in the archive never becomes a path.
class Pack {
public:
    Pack(std::string_view path, const Manifest& manifest, Placements& placements)
        : archive(ZipReader::FromFile(path, MaxPackDirectoryBytes(manifest))), placements(placements) {
        // The map points into the archive's own list of entries. Of two names that differ only in
        // case, `emplace` keeps the first.
        for (const ZipReader::Entry& entry : archive.Entries()) entries.emplace(ToLower(entry.name), &entry);
    }

    // Why the entry is refused; nothing once the file is in place.
    std::optional<std::string> TryExtractPackedFile(const ResourceFile& file) {
        const auto found = entries.find(ToLower(file.RelativePath));
        if (found == entries.end() || found->second->size != file.Length) return "missing entry or length mismatch";
        std::string temporary;
        std::string error = "SHA-256 or length mismatch";
        try {
            temporary = PrepareTemporaryPath(file);
            Files::File output(temporary, Files::File::Mode::Truncate);
            // The stated size has passed the check above, but the data may unpack to more, so the
            // signed length is the limit here too.
            archive.Read(*found->second, file.Length, [&](ByteView piece) { output.Write(piece); });
            // The check below reads the file back by its path, so the output is closed first.
            output.Close();
            if (MatchesSignedFile(temporary, file)) {
                // From here the copy belongs to `placements`, which renames it later on another
                // thread. The return has to skip the `Discard` below.
                placements.Add(temporary, GetLocalPath(file.RelativePath));
                return std::nullopt;
            }
        } catch (const OutputLimitException&) {
            error = "Packed resource exceeds signed length";
        } catch (const Exception& failure) {
            // The failure becomes this file's reason, so that one bad entry does not cost the
            // others.
            error = failure.what();
        }
        Discard(temporary);
        return error;
    }

private:
    ZipReader archive;
    Placements& placements;
    std::unordered_map<std::string, const ZipReader::Entry*> entries;
};

// The files that were refused. Raises only when the archive cannot be opened. The pack is deleted either way.
Task<std::vector<ResourceFile>> ExtractFrom(const std::string& path, const Manifest& manifest,
                                            const std::vector<ResourceFile>& files, std::string_view entryKind,
                                            DownloadProgress& progress, Placements& placements) {
    Pack pack(path, manifest, placements);
    // Counted only once the archive is open, since the batches below take the same total off again
    // piece by piece.
    progress.AddPacked(TotalLength(files));
    std::vector<ResourceFile> refused;
    for (size_t first = 0; first < files.size(); first += PackedExtractionYieldInterval) {
        const auto batch =
            std::span(files).subspan(first, std::min(PackedExtractionYieldInterval, files.size() - first));
        // An empty slot stands for success, so the slots are read only after the await. Each call
        // writes its own.
        std::vector<std::optional<std::string>> errors(batch.size());
        // A call for each file, so that a quit waits for one file and not for the whole batch.
        co_await OnWorkers(
            batch.size(), [&](size_t i) { errors[i] = pack.TryExtractPackedFile(batch[i]); }, /*threads=*/1);
        for (size_t i = 0; i < batch.size(); ++i) {
            if (!errors[i]) {
                progress.CompleteFile(batch[i]);
                continue;
            }
            Log::Warning(fmt::format("{} entry rejected; downloading individually: {}, {}", entryKind,
                                     batch[i].RelativePath, *errors[i]));
            refused.push_back(batch[i]);
        }
        progress.RemovePacked(TotalLength(batch));
    }
    co_return refused;
}

// The same, with the pack deleted either way. Deleting a large file takes a while, so that is done on a worker once
// the pack is closed, unless the routine is stopped first.
Task<std::vector<ResourceFile>> Extract(std::string path, const Manifest& manifest,
                                        const std::vector<ResourceFile>& files, std::string_view entryKind,
                                        DownloadProgress& progress, Placements& placements) {
    const ScopeExit discard([&] { Discard(path); });
    std::vector<ResourceFile> refused;
    // A `co_await` is not allowed inside a handler, so the exception is kept until the pack has
    // been deleted on a worker.
    std::exception_ptr failure;
    try {
        refused = co_await ExtractFrom(path, manifest, files, entryKind, progress, placements);
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    co_await OnWorkers([&] { Discard(path); });
    if (failure) std::rethrow_exception(failure);
    co_return refused;
}

Task<bool> IsWhole(const SmallFilePackDescriptor& pack, std::string path) {
    // The cheap length comparison spares the hashing of a partial pack. The digests are compared
    // as text, and the index's was lower-cased by `TakePack`.
    if (GetFileLength(path) != pack.PackedLength) co_return false;
    std::string sha256;
    co_await OnWorkers([&] { sha256 = Sha256HexOfFile(path); });
    co_return sha256 == pack.Sha256;
}

// Why the pack is not whole after `reply`; nothing when it is. A partial pack stays unless it is beyond use.
Task<std::optional<std::string>> Judge(const Reply& reply, const SmallFilePackDescriptor& pack, std::string path) {
    switch (reply.outcome) {
        case Outcome::Stalled:
        case Outcome::Failed:
            co_return reply.ErrorWithStatus();
        case Outcome::RangeIgnored:
            Files::Delete(path);
            co_return "server ignored the pack range request";
        case Outcome::TooLong:
            Files::Delete(path);
            co_return "packed length mismatch";
        case Outcome::Received:
            break;
    }
    // A short pack is kept for a resume, whereas one of full length with a wrong digest cannot be
    // mended by more bytes and is deleted.
    if (GetFileLength(path) != pack.PackedLength) co_return "packed length mismatch";
    if (co_await IsWhole(pack, path)) co_return std::nullopt;
    Files::Delete(path);
    co_return "packed sha256 mismatch";
}

// Raises the last error unless the whole pack ends up at `path`.
Routine FetchIndexedPack(const SmallFilePackDescriptor& pack, std::string path, const ReleaseFolder& folder,
                         DownloadProgress& progress) {
    for (int attempt = 1;; ++attempt) {
        // For a pack of 1000 bytes, 400 on disk ask for the rest from 400. A file of 1000 with the
        // right digest ends the routine without a request; one with the wrong digest, or of 1200,
        // is deleted and fetched from 0.
        uint64_t resume = GetFileLength(path);
        if (resume >= pack.PackedLength) {
            if (co_await IsWhole(pack, path)) co_return;
            Files::Delete(path);
            resume = 0;
        }
        const Reply reply = co_await FetchFile({.url = folder.UrlOf(pack.FileName),
                                                .path = path,
                                                .resume = resume,
                                                .limit = pack.PackedLength,
                                                .length = pack.PackedLength,
                                                .logicalLength = TotalLength(pack.Files)},
                                               progress);
        const auto error = co_await Judge(reply, pack, path);
        if (!error) co_return;
        Log::Warning(fmt::format("Parallel hot-update pack retry: {}, attempt {}/{}, {}", pack.FileName, attempt,
                                 MaxDownloadAttempts, *error));
        // A status of 400 to 499 ends the attempts at once. A digest mismatch after a 200 or 206
        // is tried again.
        if (attempt == MaxDownloadAttempts || reply.status / 100 == 4) throw IOException(*error);
    }
}

}  // namespace

Task<std::vector<ResourceFile>> DownloadParallelSmallFilePack(SmallFilePackDescriptor pack, const Manifest& manifest,
                                                              const ReleaseFolder& folder, DownloadProgress& progress,
                                                              Placements& placements) {
    const std::string path = PackTemporaryPath(manifest, pack.FileName);
    std::string_view trouble = "unavailable";
    try {
        // The length comes from the unsigned index, so it is held against the release's own sizes
        // before it serves as the limit of a transfer.
        if (pack.PackedLength > MaxPackBytes(manifest)) throw IOException("pack is larger than the release allows");
        co_await FetchIndexedPack(pack, path, folder, progress);
        trouble = "is invalid";
        auto refused = co_await Extract(path, manifest, pack.Files, "Hot-update pack", progress, placements);
        Log::Info(fmt::format("Parallel hot-update pack applied: {}, files={}/{}.", pack.FileName,
                              pack.Files.size() - refused.size(), pack.Files.size()));
        co_return refused;
    } catch (const Exception& error) {
        Log::Warning(fmt::format("Parallel hot-update pack {}; downloading its files individually: {}, {}", trouble,
                                 pack.FileName, error.what()));
    }
    // Reached after a caught failure only. A stopped routine is destroyed without coming here,
    // which leaves the partial pack to be resumed.
    Discard(path);
    co_return std::move(pack.Files);
}

Task<std::optional<std::vector<ResourceFile>>> DownloadLegacySmallFilePack(std::vector<ResourceFile> files,
                                                                           const Manifest& manifest,
                                                                           const ReleaseFolder& folder,
                                                                           DownloadProgress& progress,
                                                                           Placements& placements) {
    const std::string path = PackTemporaryPath(manifest, SmallFilePackFileName);
    // Unlike a pack of an index, this one goes on every way out, a stop included, as nothing could
    // tell whether a resumed one is whole.
    const ScopeExit discard([&] { Discard(path); });
    std::string_view trouble = "unavailable";
    try {
        // With no length known, the limit is what bounds the transfer. The files themselves are
        // still checked one by one in `TryExtractPackedFile`.
        const Reply reply = co_await FetchFile({.url = folder.UrlOf(SmallFilePackFileName),
                                                .path = path,
                                                .limit = MaxPackBytes(manifest),
                                                .logicalLength = TotalLength(files)},
                                               progress);
        if (!reply) throw IOException(reply.ErrorWithStatus());
        trouble = "is invalid";
        auto refused = co_await Extract(path, manifest, files, "Small-file pack", progress, placements);
        Log::Info(fmt::format("Hot update legacy small-file pack applied: {}/{} pending files.",
                              files.size() - refused.size(), progress.TotalFiles()));
        co_return refused;
    } catch (const Exception& error) {
        Log::Warning(fmt::format("Optional hot-update small-file pack {}; falling back to individual files: {}",
                                 trouble, error.what()));
    }
    // Not the same as an empty list, which means that every file was delivered. `files` is not
    // handed back, so the caller needs its own list.
    co_return std::nullopt;
}

}  // namespace torvane::DirectHotUpdateManager
