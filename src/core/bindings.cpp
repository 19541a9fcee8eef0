#include "core/bindings.h"

#include "binding/surface.h"
#include "core/game_const.h"
#include "core/timer_manager.h"
#include "core/util.h"
#include "core/util_codes.h"
#include "core/util_files.h"
#include "core/util_numbers.h"
#include "core/util_text.h"
#include "core/util_time.h"

namespace torvane {
namespace {

Util::Convertible ToConvertible(const LuaValue& value) {
    if (value.IsNil()) return {};
    if (const auto flag = value.AsBoolean()) return *flag;
    if (const auto whole = value.AsInteger()) return *whole;
    if (const auto text = value.AsString()) return *text;
    if (const auto real = value.AsNumber()) return *real;
    throw ArgumentException("Only a number, a string, a boolean or nil converts to a number");
}

// A timer corrects a time that is no finite number, so scripts may pass one.
float Seconds(AnyNumber time) { return static_cast<float>(time.value); }

void BindUtilValues(ScriptSurface& surface) {
    surface.Host()
        .Statics("Util")
        .StaticField("PayWeb", []() -> auto& { return Util::Values().PayWeb; })
        .StaticField("GameDownLaod", []() -> auto& { return Util::Values().GameDownLaod; })
        .StaticField("LaodImage", []() -> auto& { return Util::Values().LaodImage; })
        .StaticField("FilePath", []() -> auto& { return Util::Values().FilePath; })
        .StaticField("GameApi", []() -> auto& { return Util::Values().GameApi; })
        .StaticField("Statistics", []() -> auto& { return Util::Values().Statistics; })
        .StaticField("Backweb", []() -> auto& { return Util::Values().Backweb; })
        .StaticField("VerDataURL", []() -> auto& { return Util::Values().VerDataURL; })
        .StaticField("DownloadGameResourceUrl", []() -> auto& { return Util::Values().DownloadGameResourceUrl; })
        .StaticField("MediaUid", []() -> auto& { return Util::Values().MediaUid; })
        .StaticField("JpubshOpen", []() -> auto& { return Util::Values().JpubshOpen; })
        .StaticField("bigVer", []() -> auto& { return Util::Values().bigVer; })
        .StaticField("smallVer", []() -> auto& { return Util::Values().smallVer; })
        .StaticField("_phone", []() -> auto& { return Util::Values()._phone; })
        .StaticProperty("MediaUploadToken", &Util::MediaUploadToken, &Util::SetMediaUploadToken)
        .StaticProperty("MediaUploadTokenReceivedAt", &Util::MediaUploadTokenReceivedAt)
        .StaticProperty("ProductionNetworkJson", &Util::ProductionNetworkJson)
        .Constant("AuthenticatedUploadVersion", Util::AuthenticatedUploadVersion)
        .Static("GetNowVersion", &Util::GetNowVersion)
        .Static("GetJpubshMessage", &Util::GetJpubshMessage)
        .Static("SetJpubshMessage", &Util::SetJpubshMessage)
        // These two never raise: the store itself refuses what is no slot or no text.
        .Static("ReadSecureLoginData",
                [](std::optional<std::string> slot) { return Util::ReadSecureLoginData(slot.value_or("")); })
        .Static("WriteSecureLoginData",
                [](std::optional<std::string> slot, std::optional<ByteView> value) {
                    return value && Util::WriteSecureLoginData(slot.value_or(""), std::string(AsText(*value)));
                })
        .Static("SaveLoginData", &Util::SaveLoginData)
        .Static("Log", &Util::Log)
        .Static("LogWarning", &Util::LogWarning)
        .Static("LogError", &Util::LogError);
}

void BindUtilFiles(ScriptSurface& surface) {
    surface.Host()
        .Statics("Util")
        .StaticProperty("DataPath", &Util::DataPath)
        .Static("AppContentPath", &Util::AppContentPath)
        .Static("FileExists", &Util::FileExists)
        .Static("ReadFile", &Util::ReadFile)
        .Static("GetFileText", &Util::GetFileText)
        .Static("GetFileList", &Util::GetFileList)
        .Static("SaveFile", &Util::SaveFile)
        .Static("CreatFolder", &Util::CreatFolder)
        .Static("RemoveFile", &Util::RemoveFile)
        .Static("DeleteFile", &Util::DeleteFile)
        .Static("IsEnCodeFile", &Util::IsEnCodeFile)
        .Static("GetImagePath", &Util::GetImagePath)
        .Static("SaveTexture2D", &Util::SaveTexture2D);
}

void BindUtilCodes(ScriptSurface& surface) {
    surface.Host()
        .Statics("Util")
        .Static("md5", &Util::md5)
        .Static("md5file", &Util::md5file)
        .Static("GetStrHashCode", &Util::GetStrHashCode)
        .Static("AESEncrypt", &Util::AESEncrypt)
        .Static("AESDecrypt", &Util::AESDecrypt)
        .Static("GetIv", &Util::GetIv)
        .Static("Encrypt", &Util::Encrypt)
        .Static("CompressBytes", &Util::CompressBytes)
        .Static("DecompressBytes", &Util::DecompressBytes);
}

void BindUtilTime(ScriptSurface& surface) {
    surface.Host()
        .Statics("Util")
        .Static("GetTime", &Util::GetTime)
        .Static("GetTimeStamp", &Util::GetTimeStamp)
        .Static("DayZeroTime", &Util::DayZeroTime)
        .Static("GetDateTime", &Util::GetDateTime)
        .Static("GetDateTime2", &Util::GetDateTime2)
        .Static("GetDateTime3", &Util::GetDateTime3)
        .Static("GetDateTime4", &Util::GetDateTime4)
        .Static("GetDateTime5", &Util::GetDateTime5)
        .Static("GetTimeStrint", &Util::GetTimeStrint)
        .Static("GetTimeString", &Util::GetTimeString)
        .Static("SystemDateTimeNow", &Util::SystemDateTimeNow)
        .Static("SystemDateTimeUtcNow", &Util::SystemDateTimeUtcNow)
        .Static("SystemDateTimeNowYear", &Util::SystemDateTimeNowYear)
        .Static("SystemDateTimeNowMonth", &Util::SystemDateTimeNowMonth)
        .Static("SystemDateTimeNowDay", &Util::SystemDateTimeNowDay)
        .Static("SystemDateTimeNowHour", &Util::SystemDateTimeNowHour)
        .Static("SystemDateTimeNowMinute", &Util::SystemDateTimeNowMinute)
        .Static("SystemDateTimeNowSecond", &Util::SystemDateTimeNowSecond);
}

void BindUtilNumbers(ScriptSurface& surface) {
    surface.Host()
        .Statics("Util")
        .Static("ConvertToString", &Util::ConvertToString)
        .Static("StringToInt", &Util::StringToInt)
        .Static("GetIntHigh16Bit", &Util::GetIntHigh16Bit)
        .Static("GetIntLow16Bit", &Util::GetIntLow16Bit)
        .Static("Merge", &Util::Merge)
        .Static("Int", [](const LuaValue& o) { return Util::Int(ToConvertible(o)); })
        .Static("Long", [](const LuaValue& o) { return Util::Long(ToConvertible(o)); })
        .Static("Float", [](const LuaValue& o) { return Util::Float(ToConvertible(o)); })
        .Static("RandomInt", &Util::RandomInt)
        .Static("RandomFloat", &Util::RandomFloat)
        .Static("GetFormatNumber", &Util::GetFormatNumber);
}

void BindUtilText(ScriptSurface& surface) {
    surface.Host()
        .Statics("Util")
        .Static("StringToBytes", &Util::StringToBytes)
        .Static("BytesToString", &Util::BytesToString)
        .Static("Uid", &Util::Uid)
        .Static("GetSpellCode", &Util::GetSpellCode)
        .Static("GetCharSpellCode", &Util::GetCharSpellCode)
        .Static("UTF8_TO_GB2312", &Util::UTF8_TO_GB2312)
        .Static("CheckNameRule", &Util::CheckNameRule)
        .Static("CheckMobliePhoneV2", &Util::CheckMobliePhoneV2)
        .Static("GetStringLength", &Util::GetStringLength)
        .Static("GetLimitString", &Util::GetLimitString)
        .Static("CheckTextLength", &Util::CheckTextLength);
}

void BindGameConst(ScriptSurface& surface) {
    surface.Host()
        .Statics("GameConst")
        .StaticField("DebugMode", []() -> auto& { return GameConst::Values().DebugMode; })
        .StaticField("IsShowServerList", []() -> auto& { return GameConst::Values().IsShowServerList; })
        .StaticField("SocketAddress", []() -> auto& { return GameConst::Values().SocketAddress; })
        .StaticField("SocketPort", []() -> auto& { return GameConst::Values().SocketPort; })
        .StaticProperty("FrameworkRoot", &GameConst::FrameworkRoot)
        .StaticProperty("IsLiuHai", &GameConst::IsLiuHai)
        .Static("SetLiuHai", &GameConst::SetLiuHai);
}

void BindTimers(ScriptSurface& surface) {
    const auto host = surface.Host();
    host.Statics("TimerTypes").Constant("EndlessLoop", TimerTypes::EndlessLoop).Constant("Delay", TimerTypes::Delay);
    host.Class<TimerInfo>("TimerInfo")
        .Constructor([] { return std::make_shared<TimerInfo>(); })
        .Property("Id", &TimerInfo::Id)
        .Property("DelayHandler", &TimerInfo::DelayHandler, &TimerInfo::SetDelayHandler)
        .Property("LuaDelayHandler", &TimerInfo::LuaDelayHandler, &TimerInfo::SetLuaDelayHandler)
        .Property("RepeatTimes", &TimerInfo::RepeatTimes, &TimerInfo::SetRepeatTimes)
        .Property("DelayTime", &TimerInfo::DelayTime,
                  [](TimerInfo& self, AnyNumber t) { self.SetDelayTime(Seconds(t)); })
        .Field("Type", &TimerInfo::Type)
        .Field("DeleteFlag", &TimerInfo::DeleteFlag)
        .Field("Pause", &TimerInfo::Pause)
        .Method("Update", &TimerInfo::Update)
        .Method("Clear", &TimerInfo::Clear);
    host.Statics("TimerManager")
        .Static("AddHandler", &TimerManager::AddHandler, {"handler"})
        .Static("AddLuaHandler", &TimerManager::AddLuaHandler, {"handler"})
        .Static("AddDelayHandler",
                [](Action<float> handler, AnyNumber delay, uint32_t times) {
                    return TimerManager::AddDelayHandler(std::move(handler), Seconds(delay), times);
                },
                {"handler", "seconds", "count"})
        .Static("AddLuaDelayHandler",
                [](LuaFunctionHandle handler, AnyNumber delay, uint32_t times) {
                    return TimerManager::AddLuaDelayHandler(std::move(handler), Seconds(delay), times);
                },
                {"handler", "seconds", "count"})
        .Static("RemoveHandler", &TimerManager::RemoveHandler, {"timer"})
        .Static("Update", [](AnyNumber time) { TimerManager::Update(Seconds(time)); }, {"seconds"})
        .StaticProperty("TimerInfoCount", &TimerManager::TimerInfoCount)
        .StaticProperty("PeakTimerInfoCount", &TimerManager::PeakTimerInfoCount)
        .StaticProperty("TotalCallbackFailureCount", &TimerManager::TotalCallbackFailureCount)
        .StaticProperty("TotalCatchUpClampCount", &TimerManager::TotalCatchUpClampCount)
        .StaticProperty("TotalInvalidDelayCount", &TimerManager::TotalInvalidDelayCount)
        .StaticProperty("ReentrantUpdateSkipCount", &TimerManager::ReentrantUpdateSkipCount);
}

void BindDateTime(ScriptSurface& surface) {
    surface.System()
        .Value<DateTime>("DateTime")
        .Constructor([](int year, int month, int day) { return DateTime(year, month, day); })
        .Constructor([](int y, int mo, int d, int h, int mi, int s) { return DateTime(y, mo, d, h, mi, s); })
        .StaticProperty("Now", &Util::SystemDateTimeNow)
        .StaticProperty("UtcNow", &Util::SystemDateTimeUtcNow)
        .Property("Year", &DateTime::Year)
        .Property("Month", &DateTime::Month)
        .Property("Day", &DateTime::Day)
        .Property("Hour", &DateTime::Hour)
        .Property("Minute", &DateTime::Minute)
        .Property("Second", &DateTime::Second)
        .Property("Millisecond", &DateTime::Millisecond)
        .Property("Date", &DateTime::Date)
        .Method("AddSeconds", &DateTime::AddSeconds)
        .Method("AddDays", &DateTime::AddDays)
        .Method("ToString", &DateTime::ToString)
        .Operator("__tostring", &DateTime::ToString)
        .Operator("__lt", [](DateTime& a, DateTime& b) { return a < b; })
        .Operator("__le", [](DateTime& a, DateTime& b) { return a <= b; });
}

}  // namespace

void BindCore(ScriptSurface& surface) {
    BindUtilValues(surface);
    BindUtilFiles(surface);
    BindUtilCodes(surface);
    BindUtilTime(surface);
    BindUtilNumbers(surface);
    BindUtilText(surface);
    BindGameConst(surface);
    BindTimers(surface);
    BindDateTime(surface);
}

}  // namespace torvane
