#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "base/bytes.h"
#include "binding/lua_value.h"

namespace torvane {

class Texture2D;

// A user's chat files: a folder for each partner with a file of JSON lines for each day, named files of JSON lines,
// and voice clips; and the cache of chat images. Main thread only.
//
// A uid, id, name or date may come from another player. One that is an absolute path, or holds a NUL or a "." or ".."
// segment, raises ArgumentException before anything is touched.
class ChatDataManager {
public:
    // The one that scripts share. They may make others.
    static ChatDataManager& Instence();

    void SetUid(std::string_view value);

    // The user's folder, with a final "/"; a partner's folder; its file for today; where a downloaded clip is kept.
    std::string ToGetFilesPath() const;
    std::string DataPathFils(std::string_view id) const;
    std::string DataPathStr(std::string_view id) const;
    std::string ToGetLocalPcmPath(std::string_view serverPath) const;

    // These return at once and are done in their order by a background thread, which logs what fails.
    void CreatDirectory() const;
    void CheckPersonFile(std::string_view id) const;
    void CreatUserFile(std::string_view id) const;
    void CreatUserFileByName(std::string_view name) const;
    // Appends a line to today's file, which is made with its folder if need be.
    void WriteMessage(std::string_view id, std::string msg) const;
    // Replaces the named file's content, or appends a line to it.
    void WriteMessageByName(std::string_view name, std::string msg) const;
    void WriteMessageByNameEachOne(std::string_view name, std::string msg) const;
    // Makes `msg` the only line of that day's file, if there is one.
    void ReceiveCombat(std::string_view id, std::string_view date, std::string msg) const;

    // These first wait for the writes that were asked for before them.
    //
    // The names of a partner's files, each followed by "|"; "-1" when there is no such folder.
    std::string ToGetFiles(std::string_view id) const;
    // A file's lines of more than one character, joined by ","; "" when there is no such file.
    std::string GetChatContent(std::string_view id, std::string_view date) const;
    std::string GetChatContentByName(std::string_view name) const;
    void ClearJson(std::string_view name) const;
    // Deletes a partner's folder. ArgumentException before the uid is set or for an empty id; IOException when it holds
    // something and `recursive` is false.
    void DeleteFile(std::string_view id, bool recursive) const;

    // The local time, in spite of the name, as "yyyyMMddHHmmssffffff".
    std::string NowUniversalTime() const;

    // Each of these two calls `handler` once: with the image's bytes, or with nothing after a failure.
    //
    // Downloads into the cache, whether or not the image is there.
    void SaveImageFromWeb(std::string imageUrl, LuaFunctionHandle handler) const;
    void LoadLocalImage(std::string path, LuaFunctionHandle handler) const;
    bool CheckFileIsCache(std::string_view path) const;
    // A blank texture of 214 by 214 when the bytes are no picture.
    std::shared_ptr<Texture2D> GetTexture2DByteArr(ByteView bytes) const;

    // `FileUploadManager::UploadFile`, with no way to stop it.
    void UploadFileByThread(std::string serverUrl, const std::string& localPath, std::string toFileName,
                            LuaFunctionHandle complete, LuaFunctionHandle error) const;

    // The fit modes and text alignments by which scripts lay out a speech bubble.
    int GetUnconstrained() const { return 0; }
    int GetPreferredSize() const { return 2; }
    int GetUpperLeft() const { return 257; }
    int GetUpperRight() const { return 260; }

private:
    std::string DayFile(std::string_view id, std::string_view date) const;
    std::string NamedFile(std::string_view name) const;

    std::string uid;
};

}  // namespace torvane
