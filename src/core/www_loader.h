#pragma once

#include <memory>
#include <optional>
#include <string>

#include "base/action.h"
#include "engine/web/web_request.h"

namespace torvane {

struct LoaderInfo {
    std::string inFile;   // a URL, or the absolute path of a local file
    std::string outFile;  // its folder must exist
};

// Downloads one file into memory and saves it. Destroying the loader, or starting it again, ends a load without a
// callback; a callback may do either. Main thread only.
class WWWLoader {
public:
    WWWLoader() = default;
    ~WWWLoader() { timer.Stop(); }
    WWWLoader(const WWWLoader&) = delete;
    WWWLoader& operator=(const WWWLoader&) = delete;

    void Init(std::string inFile, std::string outFile);
    // Reports progress from 0 to 1 while it loads, and then either completion or a failure, once. The failure's text
    // is the download's, and "" when the load could not start or its result could not be saved.
    void Start(Action<const WebRequest&> loadComplete, Action<float> loadingCallBack,
               Action<const std::string&> loadFaildHandler);
    std::string GetText() const { return www ? www->Text() : ""; }

    bool IsText = false;  // saves the result as decoded text, not as the bytes that came
    bool IsSave = true;
    std::string eName;    // the extension of `outFile`, with its dot
    float startTime = 0;  // game time

private:
    Routine Poll();
    bool Save() const;
    void Fail(std::string errorMsg) const;

    std::optional<LoaderInfo> loaderInfo;
    std::shared_ptr<WebRequest> www;
    Action<const WebRequest&> loadCompleteHandler;
    Action<float> loadingHandler;
    Action<const std::string&> loadErrorHandler;
    RoutineHandle timer;
};

}  // namespace torvane
