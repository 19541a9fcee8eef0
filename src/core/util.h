// `Util` is the scripts' door to everything outside them. This header has the values that host and scripts share; the
// "util_*.h" headers of this and other floors have the rest. Main thread only, unless a header says otherwise.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace torvane::Util {

// Scripts read and write all of these.
struct Variables {
    // Filled when a production configuration is accepted.
    std::string PayWeb;        // the admin base
    std::string GameDownLaod;  // the download page
    std::string LaodImage;     // the base of file downloads
    std::string FilePath;      // where files are uploaded
    std::string GameApi;       // the login base
    std::string Statistics;    // the admin base + "api/"
    std::string Backweb;       // the admin base
    std::string VerDataURL;    // the resource root

    std::string DownloadGameResourceUrl;  // where the hot update discovers releases
    std::string MediaUid;                 // the signed-in user
    std::string JpubshOpen;               // the text of the push notification last opened
    int bigVer = 1;
    int smallVer = 1;
    int _phone = -1;
};
Variables& Values();

inline constexpr int AuthenticatedUploadVersion = 1;

const std::string& MediaUploadToken();
// Also notes the time, by which the upload client judges the token's age.
void SetMediaUploadToken(std::optional<std::string> token);
// Real seconds since start-up.
float MediaUploadTokenReceivedAt();

// The payload of the current production configuration.
std::string ProductionNetworkJson();

// Such as "V 2.015".
std::string GetNowVersion();

std::string GetJpubshMessage();
void SetJpubshMessage(std::string mess);

std::optional<std::string> ReadSecureLoginData(const std::string& slot);
bool WriteSecureLoginData(const std::string& slot, const std::string& value);
// Replaces the file; but what is meant for the production login cache goes to the secure store instead.
void SaveLoginData(std::string_view path, const std::string& data);

void Log(std::string_view str);
void LogWarning(std::string_view str);
void LogError(std::string_view str);

}  // namespace torvane::Util
