#pragma once

#include <string>

#include "binding/lua_value.h"
#include "engine/scene/component.h"

namespace torvane {

struct FileUpload;

// A component that scripts add to an object for one multipart upload. It destroys that object when it is done.
class SingleFileUpload final : public Component {
public:
    // Calls exactly one of the handlers, without arguments. A file that cannot be read is reported at once, and the
    // object then stays.
    void Upload(std::string url, const std::string& fileLoalPath, std::string fileName,
                LuaFunctionHandle completeHanlder, LuaFunctionHandle errorHandler);
    // Aborts the upload and destroys the object. No handler is called.
    void Stop();

    // Of the upload that was started last.
    const std::string& FilePath() const { return filePath; }

private:
    Routine Post(FileUpload upload, LuaFunctionHandle onComplete, LuaFunctionHandle onError);

    std::string filePath;
    int running = 0;  // should a script start several, the object waits for the last
};

}  // namespace torvane
