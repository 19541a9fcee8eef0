/*
 * Loads a file through a web request that a routine polls, then saves it and reports the outcome.
 * `Init` must come before `Start`, which otherwise fails at once. `Poll` ends in exactly one of
 * the completion and failure handlers, unless it is stopped first.
 */
#include "core/www_loader.h"

#include "base/files.h"
#include "base/log.h"
#include "core/loom.h"
#include "engine/scene/clock.h"

namespace torvane {
namespace {

constexpr double PollSeconds = 0.015;

}  // namespace

void WWWLoader::Init(std::string inFile, std::string outFile) {
    eName = Files::ExtensionOf(outFile);
    loaderInfo = {std::move(inFile), std::move(outFile)};
}

void WWWLoader::Start(Action<const WebRequest&> loadComplete, Action<float> loadingCallBack,
                      Action<const std::string&> loadFaildHandler) {
    // The earlier routine stops before the handlers are replaced, or the old load could report to
    // the new ones.
    timer.Stop();
    loadCompleteHandler = std::move(loadComplete);
    loadingHandler = std::move(loadingCallBack);
    loadErrorHandler = std::move(loadFaildHandler);
    startTime = static_cast<float>(Time::GameTime());

    Loom* host = Loom::Current();
    // The failure handler runs inside `Start` here, before it returns.
    if (!loaderInfo || !host) return Fail("");
    const std::string& source = loaderInfo->inFile;
    www = std::make_shared<WebRequest>(WebRequest::Get(source.starts_with('/') ? "file://" + source : source));
    www->AllowLocalFile();
    www->Send();
    timer = host->StartRoutine(Poll());
}

// After a callback the loader may be gone, so each is followed only by a wait, which a stopped routine never leaves.
Routine WWWLoader::Poll() {
    // A handler may call `Start`, which replaces `www`; this reference still holds the request
    // passed to that handler.
    const auto request = www;
    for (;;) {
        co_await WaitForSecondsRealtime(PollSeconds);
        if (request->IsDone()) break;
        Log::Guard([&] { loadingHandler(request->DownloadProgress()); });
    }
    if (!request->Succeeded()) {
        // Saving comes before completion is reported, so the completion handler can already read
        // the file.
        Fail(request->Error());
    } else if (IsSave && !Save()) {
        Fail("");
    } else {
        loadCompleteHandler(*request);
    }
}

bool WWWLoader::Save() const {
    return Log::Guard([&] {
        if (IsText) return Files::Replace(loaderInfo->outFile, www->Text());
        Files::Replace(loaderInfo->outFile, www->Data());
    });
}

void WWWLoader::Fail(std::string errorMsg) const {
    Log::Error("========loaderInfo.inFile:" + (loaderInfo ? loaderInfo->inFile : ""));
    loadErrorHandler(errorMsg);
}

}  // namespace torvane
