/*
 * Fills the script side with this layer's static functions, fields and types. `BindCore` runs the
 * binders in turn; each asks the surface for a named group or class and chains entries onto it,
 * and those for `Util` use the same name, so they add to one group. An entry is the address of a
 * C++ function where its types already fit, and a lambda where an argument has to be adapted
 * first. Plain variables are bound through functions that return references, so scripts and C++
 * work on the same storage.
 */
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

// The first accessor that yields a value decides which alternative `Util::Int`, `Long` and `Float`
// receive. Whole numbers are tried before reals because a double cannot hold every 64-bit integer:
// 9007199254740993 would turn into 9007199254740992.
Util::Convertible ToConvertible(const LuaValue& value) {
    if (value.IsNil()) return {};
    // Tests whether there is a boolean, not whether it is true, so `false` is returned as `false`
    // instead of falling through to the throw. The same holds for 0 and for empty text below.
    if (const auto flag = value.AsBoolean()) return *flag;
    if (const auto whole = value.AsInteger()) return *whole;
    if (const auto text = value.AsString()) return *text;
    if (const auto real = value.AsNumber()) return *real;
    throw ArgumentException("Only a number, a string, a boolean or nil converts to a number");
}

// A timer corrects a time that is no finite number, so scripts may pass one.
float Seconds(AnyNumber time) { return static_cast<float>(time.value); }

// Each field is a function that looks up `Util::Values()` when it runs, not at binding time. The
// `-> auto&` matters: without it the lambda would return a copy, and a script's assignment would
// be lost. The quoted names are what scripts write, so their spelling has to stay even where it
// looks odd. Properties given only a getter, such as `ProductionNetworkJson`, offer scripts no
// setter.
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
        .Static("SetJpubshMessage", &Util::SetJpubshMessage, {"message"})
        // These two never raise: the store itself refuses what is no slot or no text.
        .Static("ReadSecureLoginData",
                [](std::optional<std::string> slot) { return Util::ReadSecureLoginData(slot.value_or("")); }, {"slot"})
        .Static("WriteSecureLoginData",
                [](std::optional<std::string> slot, std::optional<ByteView> value) {
                    // A missing value gives false without a call to the store, while empty text is
                    // still a value and is passed on. The bytes are copied into a string of their
                    // own because the view does not own them.
                    return value && Util::WriteSecureLoginData(slot.value_or(""), std::string(AsText(*value)));
                },
                {"slot", "data"})
        .Static("SaveLoginData", &Util::SaveLoginData, {"path", "data"})
        .Static("Log", &Util::Log, {"text"})
        .Static("LogWarning", &Util::LogWarning, {"text"})
        .Static("LogError", &Util::LogError, {"text"});
}

// The names in braces follow the parameters of the C++ function in order, so a changed signature
// needs its list changed too. `DataPath` is a property and is read without a call;
// `AppContentPath` is a function that scripts have to call.
void BindUtilFiles(ScriptSurface& surface) {
    surface.Host()
        .Statics("Util")
        .StaticProperty("DataPath", &Util::DataPath)
        .Static("AppContentPath", &Util::AppContentPath)
        .Static("FileExists", &Util::FileExists, {"path"})
        .Static("ReadFile", &Util::ReadFile, {"path"})
        .Static("GetFileText", &Util::GetFileText, {"path"})
        .Static("GetFileList", &Util::GetFileList, {"file"})
        .Static("SaveFile", &Util::SaveFile, {"path", "content"})
        .Static("CreatFolder", &Util::CreatFolder, {"path"})
        .Static("RemoveFile", &Util::RemoveFile, {"path", "recursive"})
        .Static("DeleteFile", &Util::DeleteFile, {"path"})
        .Static("IsEnCodeFile", &Util::IsEnCodeFile, {"filename"})
        .Static("GetImagePath", &Util::GetImagePath, {"url"})
        .Static("SaveTexture2D", &Util::SaveTexture2D, {"url", "bytes"});
}

// Mind the argument order: the AES pair takes the data first and then key and IV, whereas
// `Encrypt` takes the key first. `AESDecrypt` restores a text only with the key and IV that
// `AESEncrypt` was given.
void BindUtilCodes(ScriptSurface& surface) {
    surface.Host()
        .Statics("Util")
        .Static("md5", &Util::md5, {"source"})
        .Static("md5file", &Util::md5file, {"file"})
        .Static("GetStrHashCode", &Util::GetStrHashCode, {"text"})
        .Static("AESEncrypt", &Util::AESEncrypt, {"data", "key", "iv"})
        .Static("AESDecrypt", &Util::AESDecrypt, {"data", "key", "iv"})
        .Static("GetIv", &Util::GetIv, {"length"})
        .Static("Encrypt", &Util::Encrypt, {"key", "bytes"})
        .Static("CompressBytes", &Util::CompressBytes, {"text"})
        .Static("DecompressBytes", &Util::DecompressBytes, {"text"});
}

// A script that puts a time together from the single-part functions makes several calls, and the
// clock can move on between them: hour 10 read just before 11:00 and minute 0 read just after give
// 10:00. One value from `SystemDateTimeNow` keeps its parts together.
void BindUtilTime(ScriptSurface& surface) {
    surface.Host()
        .Statics("Util")
        .Static("GetTime", &Util::GetTime)
        .Static("GetTimeStamp", &Util::GetTimeStamp, {"year", "month", "day"})
        .Static("DayZeroTime", &Util::DayZeroTime, {"days"})
        .Static("GetDateTime", &Util::GetDateTime, {"timestamp"})
        .Static("GetDateTime2", &Util::GetDateTime2, {"timestamp"})
        .Static("GetDateTime3", &Util::GetDateTime3, {"timestamp"})
        .Static("GetDateTime4", &Util::GetDateTime4, {"timestamp"})
        .Static("GetDateTime5", &Util::GetDateTime5, {"timestamp"})
        .Static("GetTimeStrint", &Util::GetTimeStrint, {"text"})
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

// `Int`, `Long` and `Float` take the raw Lua value, since one script function has to accept
// several types. `ToConvertible` runs first, so a table or a function raises ArgumentException
// before the conversion in `Util` starts.
void BindUtilNumbers(ScriptSurface& surface) {
    surface.Host()
        .Statics("Util")
        .Static("ConvertToString", &Util::ConvertToString, {"number", "type"})
        .Static("StringToInt", &Util::StringToInt, {"number", "type"})
        .Static("GetIntHigh16Bit", &Util::GetIntHigh16Bit, {"number"})
        .Static("GetIntLow16Bit", &Util::GetIntLow16Bit, {"number"})
        .Static("Merge", &Util::Merge, {"high", "low"})
        .Static("Int", [](const LuaValue& o) { return Util::Int(ToConvertible(o)); }, {"value"})
        .Static("Long", [](const LuaValue& o) { return Util::Long(ToConvertible(o)); }, {"value"})
        .Static("Float", [](const LuaValue& o) { return Util::Float(ToConvertible(o)); }, {"value"})
        .Static("RandomInt", &Util::RandomInt, {"min", "max"})
        .Static("RandomFloat", &Util::RandomFloat, {"min", "max"})
        .Static("GetFormatNumber", &Util::GetFormatNumber, {"number"});
}

// These are bound by address, which works only while each name has a single overload. If one gains
// a second, its line needs a cast or a lambda to say which is meant.
void BindUtilText(ScriptSurface& surface) {
    surface.Host()
        .Statics("Util")
        .Static("StringToBytes", &Util::StringToBytes, {"content"})
        .Static("BytesToString", &Util::BytesToString, {"bytes"})
        .Static("Uid", &Util::Uid, {"uid"})
        .Static("GetSpellCode", &Util::GetSpellCode, {"text"})
        .Static("GetCharSpellCode", &Util::GetCharSpellCode, {"character"})
        .Static("UTF8_TO_GB2312", &Util::UTF8_TO_GB2312, {"text"})
        .Static("CheckNameRule", &Util::CheckNameRule, {"name"})
        .Static("CheckMobliePhoneV2", &Util::CheckMobliePhoneV2, {"phone"})
        .Static("GetStringLength", &Util::GetStringLength, {"text"})
        .Static("GetLimitString", &Util::GetLimitString, {"text", "size"})
        .Static("CheckTextLength", &Util::CheckTextLength, {"text", "length"});
}

// The four fields refer directly to `GameConst::Values()`, so a change by a script is seen by the
// next C++ reader without any notification. `IsLiuHai` has no setter of its own; it changes
// through `SetLiuHai`.
void BindGameConst(ScriptSurface& surface) {
    surface.Host()
        .Statics("GameConst")
        .StaticField("DebugMode", []() -> auto& { return GameConst::Values().DebugMode; })
        .StaticField("IsShowServerList", []() -> auto& { return GameConst::Values().IsShowServerList; })
        .StaticField("SocketAddress", []() -> auto& { return GameConst::Values().SocketAddress; })
        .StaticField("SocketPort", []() -> auto& { return GameConst::Values().SocketPort; })
        .StaticProperty("FrameworkRoot", &GameConst::FrameworkRoot)
        .StaticProperty("IsLiuHai", &GameConst::IsLiuHai)
        .Static("SetLiuHai", &GameConst::SetLiuHai, {"rect"});
}

void BindTimers(ScriptSurface& surface) {
    const auto host = surface.Host();
    host.Statics("TimerTypes").Constant("EndlessLoop", TimerTypes::EndlessLoop).Constant("Delay", TimerTypes::Delay);
    // Timers are created in a `shared_ptr`, so a script and the C++ side can hold the same one.
    // `Type`, `DeleteFlag` and `Pause` are plain fields: writing them runs no code in the timer.
    // `DelayTime` has a lambda as its setter so that it goes through `Seconds` like the delays
    // given to `TimerManager`.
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
        .Method("Update", &TimerInfo::Update, {"seconds"})
        .Method("Clear", &TimerInfo::Clear);
    host.Statics("TimerManager")
        .Static("AddHandler", &TimerManager::AddHandler, {"handler"})
        .Static("AddLuaHandler", &TimerManager::AddLuaHandler, {"handler"})
        .Static("AddDelayHandler",
                [](Action<float> handler, AnyNumber delay, uint32_t times) {
                    // Times are narrowed to float here, which holds every whole number only up to
                    // 16777216, so a delay of 16777217 seconds arrives as 16777216.
                    return TimerManager::AddDelayHandler(std::move(handler), Seconds(delay), times);
                },
                {"handler", "seconds", "count"})
        .Static("AddLuaDelayHandler",
                [](LuaFunctionHandle handler, AnyNumber delay, uint32_t times) {
                    // The handle is moved on, so this call keeps no reference to the script
                    // function once the timer has been added.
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

// Unlike the other groups this one is registered under `System`, as a value type. The constructors
// are lambdas because C++ has no pointer to a constructor; the number of arguments, three or six,
// tells them apart. `__lt` and `__le` are enough for all four order comparisons, since Lua
// evaluates `a > b` as `b < a` and `a >= b` as `b <= a`. `ToString` is bound twice so that
// `tostring(d)` and `d:ToString()` give the same text.
void BindDateTime(ScriptSurface& surface) {
    surface.System()
        .Value<DateTime>("DateTime")
        .Constructor([](int year, int month, int day) { return DateTime(year, month, day); }, {"year", "month", "day"})
        .Constructor([](int y, int mo, int d, int h, int mi, int s) { return DateTime(y, mo, d, h, mi, s); },
                     {"year", "month", "day", "hour", "minute", "second"})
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
        .Method("AddSeconds", &DateTime::AddSeconds, {"seconds"})
        .Method("AddDays", &DateTime::AddDays, {"days"})
        .Method("ToString", &DateTime::ToString)
        .Operator("__tostring", &DateTime::ToString)
        .Operator("__lt", [](DateTime& a, DateTime& b) { return a < b; })
        .Operator("__le", [](DateTime& a, DateTime& b) { return a <= b; });
}

}  // namespace

// The binders above are local to this file, so a new one reaches scripts only once it is called
// here.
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
