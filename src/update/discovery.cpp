/*
 * Establishes a release in two stages. `LoadManifest` fetches the signed envelope, verifies it,
 * then fetches the manifest and binds it to the release. `AcceptRemoteRelease` derives the
 * release's folder and checks the catalog and the target marker found there, while
 * `AcceptCommittedRelease` reads the catalog from the local mirror and sends no request. A check
 * that fails throws, so no half-checked release is returned.
 */
#include "update/discovery.h"

#include <fmt/core.h>

#include <algorithm>

#include "base/files.h"
#include "base/text.h"
#include "engine/scene/clock.h"
#include "update/failure.h"

namespace torvane::DirectHotUpdateManager {
namespace {

using Catalog = ElectronicResourceCatalog;

// The time in units of 100 ns since the year 1, as a query that no cache has seen.
std::string Stamp() {
    // A microsecond is ten such units, so a second later the number is 10,000,000 higher.
    return fmt::format("?t={}", (Time::UtcNow().UnixMicroseconds() - DateTime(1, 1, 1).UnixMicroseconds()) * 10);
}

// Whatever `check` raises becomes a ManifestFailure. The log gets the error's kind, and the reason that our own checks
// give, never the error's text: that may be the server's.
template <class F>
auto OrRejected(std::string_view document, F check) {
    try {
        return check();
    } catch (const std::exception& error) {
        // Without a reason the detail stays empty; the error's own text is left out even then.
        const std::string reason = ReasonOf(error);
        throw ManifestFailure(fmt::format("{} rejected: {}", document, KindOf(error)),
                              reason.empty() ? "" : fmt::format("{} refused: {}", document, reason));
    }
}

// May throw on behalf of `ImmutableRoot`; each caller turns that into its own kind of failure.
ReleaseFolder FolderOf(const Manifest& manifest, std::string_view discoveryUrl) {
    return {Catalog::ImmutableRoot(discoveryUrl, manifest.version), manifest.hash};
}

// `accepted` is held by reference across the request, so the caller must keep it until the task is
// done. `expectedTarget` is the coroutine's own copy.
Task<Catalog> LoadElectronicCatalog(const AcceptedRelease& accepted, std::string expectedTarget) {
    const Reply reply = co_await FetchDocument(accepted.folder.url + std::string(Catalog::FileName), Catalog::MaxBytes);
    // Thrown outside the `try`, or the handler below would turn it into an UpdateFailure and the
    // caller could not tell a folder that is gone from a bad catalog.
    if (MissingRelease::IsMeantBy(reply.status)) throw MissingRelease(reply.status);
    try {
        if (!reply) throw IOException("Electronic catalog unavailable");
        co_return Catalog::Parse(reply.body, expectedTarget, accepted.release, accepted.manifest.files);
    } catch (const std::exception& error) {
        throw UpdateFailure(Messages::CatalogUnavailable, error.what());
    }
}

// Asked before anything is replaced, so that a release built for the other platform costs one small request.
Routine ValidateRemoteTargetMarker(const AcceptedRelease& accepted, std::string expectedTarget) {
    const auto marker = std::ranges::find_if(accepted.manifest.files, [](const ResourceFile& file) {
        return EqualsIgnoreCase(file.RelativePath, AssetBundleTargetMarkerFileName);
    });
    if (marker == accepted.manifest.files.end()) {
        throw ManifestFailure("update.txt does not contain the AssetBundle target marker");
    }
    const Reply reply = co_await FetchDocument(accepted.folder.UrlOf(marker->RelativePath), marker->Length);
    if (MissingRelease::IsMeantBy(reply.status)) throw MissingRelease(reply.status);
    // A failed request is reported with its error; any other bad reply falls through to the
    // mismatch below.
    if (reply.outcome == Reply::Outcome::Failed) {
        throw ManifestFailure("AssetBundle target marker request failed: " + reply.error);
    }
    // The bytes must match the release before their text counts, so the target compared below is
    // the one that belongs to this release.
    if (!reply || !accepted.release.MatchesBytes(marker->RelativePath, reply.body)) {
        throw ManifestFailure("AssetBundle target marker does not match update.txt");
    }
    const std::string text = DecodeUtf8(reply.body);
    // A byte order mark and blanks around the name do not matter, but its case does. `found`
    // points into `text`, which therefore needs a variable of its own.
    if (const std::string_view found = Trim(WithoutByteOrderMark(text)); found != expectedTarget) {
        throw ManifestFailure(fmt::format("AssetBundle target mismatch. Expected {}, found {}", expectedTarget, found));
    }
}

}  // namespace

Task<BoundRelease> LoadManifest(std::string discoveryUrl, std::string expectedTarget) {
    using Release = SignedResourceRelease;
    const std::string stamp = Stamp();

    const Reply envelope = co_await FetchDocument(fmt::format("{}{}{}", discoveryUrl, Release::FileName, stamp),
                                                  Release::MaxEnvelopeBytes);
    if (!envelope) {
        throw ManifestFailure(
            "Signed resource release unavailable",
            fmt::format("{} could not be fetched: {}", Release::FileName, envelope.ErrorWithStatus()));
    }
    // The release comes first because `BindManifest` needs it, and because a refused envelope then
    // costs no request for the manifest.
    Release release = OrRejected("Signed resource release", [&] {
        return Release::Verify(DecodeUtf8Strict(envelope.body), expectedTarget, *ProductionNetworkConfig::Require());
    });

    const Reply text =
        co_await FetchDocument(fmt::format("{}{}{}", discoveryUrl, ManifestFileName, stamp), Release::MaxManifestBytes);
    if (!text) {
        throw ManifestFailure("Resource manifest unavailable",
                              fmt::format("{} could not be fetched: {}", ManifestFileName, text.ErrorWithStatus()));
    }
    Manifest manifest =
        OrRejected("Resource manifest", [&] { return BindManifest(release, DecodeUtf8Strict(text.body)); });

    // The envelope is kept as it was received, beside the release that was read from it.
    co_return BoundRelease{std::string(AsText(envelope.body)), std::move(release), std::move(manifest)};
}

Task<AcceptedRelease> AcceptRemoteRelease(BoundRelease bound, std::string discoveryUrl, std::string expectedTarget) {
    AcceptedRelease accepted{std::move(bound)};
    // The folder has to be set before the two steps below, which build their addresses from it.
    accepted.folder = OrRejected("Resource manifest", [&] { return FolderOf(accepted.manifest, discoveryUrl); });
    accepted.electronicCatalog = co_await LoadElectronicCatalog(accepted, expectedTarget);
    co_await ValidateRemoteTargetMarker(accepted, expectedTarget);
    co_return accepted;
}

AcceptedRelease AcceptCommittedRelease(BoundRelease bound, std::string_view discoveryUrl,
                                       std::string_view expectedTarget) {
    // One handler covers the folder and the catalog, so a failure of either surfaces as the same
    // UpdateFailure.
    try {
        AcceptedRelease accepted{std::move(bound)};
        accepted.folder = FolderOf(accepted.manifest, discoveryUrl);
        accepted.electronicCatalog = Catalog::Parse(Files::Read(GetLocalPath(Catalog::FileName), Catalog::MaxBytes),
                                                    expectedTarget, accepted.release, accepted.manifest.files);
        return accepted;
    } catch (const std::exception& error) {
        throw UpdateFailure(Messages::LocalCatalogRefused, error.what());
    }
}

}  // namespace torvane::DirectHotUpdateManager
