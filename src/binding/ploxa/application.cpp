/*
 * Registers the application, time, preferences, screen and input interfaces with the script
 * surface. BindPloxaApplication is the one entry point; it hands the same script namespace to
 * three binders, which add enumerations, one value type and groups of static members. Most entries
 * are plain pointers to engine functions, whose parameters and results are converted by their C++
 * types. Lambdas step in where a script may leave an argument out or where a field has to be
 * reached by reference.
 */
#include "engine/scene/application.h"

#include "binding/ploxa/ploxa.h"
#include "binding/surface.h"
#include "engine/scene/clock.h"
#include "engine/scene/input.h"
#include "engine/scene/preferences.h"

namespace torvane {
namespace {

void BindApplication(const ScriptSurface::Space& ploxa) {
    using enum RuntimePlatform;
    using enum NetworkReachability;
    // `using enum` above brings the enumerators into scope, so each pair joins the name a script
    // sees to the C++ value. A new enumerator stays without a script name until it is added here.
    ploxa.Enum<RuntimePlatform>("RuntimePlatform", {{"Desktop", Desktop}, {"Android", Android}, {"IPhone", IPhone}});
    ploxa.Enum<NetworkReachability>("NetworkReachability", {{"NotReachable", NotReachable},
                                                            {"ViaCarrierDataNetwork", ViaCarrierDataNetwork},
                                                            {"ViaLocalAreaNetwork", ViaLocalAreaNetwork}});
    // A property with one function can only be read; the two with a second function,
    // TargetFrameRate and RunInBackground, can be assigned as well. The names in braces are those
    // of the parameters, in order.
    ploxa.Statics("Application")
        .StaticProperty("Platform", &Application::Platform)
        .StaticProperty("IsMobilePlatform", &Application::IsMobilePlatform)
        .StaticProperty("Version", &Application::Version)
        .StaticProperty("PersistentDataPath", &Application::PersistentDataPath)
        .StaticProperty("StreamingAssetsPath", &Application::StreamingAssetsPath)
        .StaticProperty("DataPath", &Application::DataPath)
        .StaticProperty("LaunchUrl", &Application::LaunchUrl)
        .StaticProperty("TargetFrameRate", &Application::TargetFrameRate, &Application::SetTargetFrameRate)
        .StaticProperty("RunInBackground", &Application::RunInBackground, &Application::SetRunInBackground)
        .StaticProperty("IsFocused", &Application::IsFocused)
        .StaticProperty("InternetReachability", &Application::InternetReachability)
        .Static("OpenURL", &Application::OpenURL, {"url"})
        .Static("Quit", &Application::Quit);

    // FixedDeltaTime is passed as a value and the others as functions, so it is taken once, at
    // binding, while the others are asked for their current value. TimeScale alone can be set.
    ploxa.Statics("Time")
        .StaticProperty("Time", &Time::GameTime)
        .StaticProperty("UnscaledTime", &Time::UnscaledTime)
        .StaticProperty("RealtimeSinceStartup", &Time::RealtimeSinceStartup)
        .StaticProperty("DeltaTime", &Time::DeltaTime)
        .StaticProperty("UnscaledDeltaTime", &Time::UnscaledDeltaTime)
        .Constant("FixedDeltaTime", Time::FixedDeltaTime)
        .StaticProperty("TimeScale", &Time::TimeScale, &Time::SetTimeScale)
        .StaticProperty("FrameCount", &Time::FrameCount);

    using Key = std::string_view;
    // The getters go through lambdas so that the second argument may be nil or left out:
    // GetInt("score") passes 0 as the fallback, and GetInt("score", 5) passes 5. The setters take
    // both arguments as required.
    ploxa.Statics("Preferences")
        .Static("HasKey", &Preferences::HasKey, {"key"})
        .Static("GetInt", [](Key key, std::optional<int> other) { return Preferences::GetInt(key, other.value_or(0)); },
                {"key", "other"})
        .Static("GetFloat",
                [](Key key, std::optional<float> other) { return Preferences::GetFloat(key, other.value_or(0)); },
                {"key", "other"})
        .Static("GetString",
                [](Key key, std::optional<Key> other) { return Preferences::GetString(key, other.value_or("")); },
                {"key", "other"})
        .Static("SetInt", &Preferences::SetInt, {"key", "value"})
        .Static("SetFloat", &Preferences::SetFloat, {"key", "value"})
        .Static("SetString", &Preferences::SetString, {"key", "value"})
        .Static("DeleteKey", &Preferences::DeleteKey, {"key"})
        .Static("Save", &Preferences::Save);
}

void BindScreen(const ScriptSurface::Space& ploxa) {
    using enum ScreenOrientation;
    ploxa.Enum<ScreenOrientation>("ScreenOrientation", {{"Portrait", Portrait},
                                                        {"PortraitUpsideDown", PortraitUpsideDown},
                                                        {"LandscapeLeft", LandscapeLeft},
                                                        {"LandscapeRight", LandscapeRight},
                                                        {"AutoRotation", AutoRotation}});
    // The lambdas name `auto&` as their result because a plain `auto` would return a copy, and an
    // assignment from a script would then never reach the settings.
    ploxa.Statics("Screen")
        .StaticProperty("Width", &Screen::Width)
        .StaticProperty("Height", &Screen::Height)
        .StaticProperty("Orientation", &Screen::Orientation, &Screen::SetOrientation)
        .StaticField("FullScreen", []() -> auto& { return Screen::Settings().fullScreen; })
        .StaticField("SleepTimeout", []() -> auto& { return Screen::Settings().sleepTimeout; });
}

void BindInput(const ScriptSurface::Space& ploxa) {
    using enum KeyCode;
    using enum TouchPhase;
    // Two enumerations are opened in this function, so their enumerators must not share a name; a
    // clash would not compile.
    ploxa.Enum<KeyCode>("KeyCode", {{"Backspace", Backspace},
                                    {"Delete", Delete},
                                    {"Tab", Tab},
                                    {"Return", Return},
                                    {"Escape", Escape},
                                    {"Space", Space},
                                    {"LeftArrow", LeftArrow},
                                    {"RightArrow", RightArrow},
                                    {"UpArrow", UpArrow},
                                    {"DownArrow", DownArrow},
                                    {"Home", Home},
                                    {"End", End}});
    ploxa.Enum<TouchPhase>("TouchPhase",
                           {{"Began", Began}, {"Moved", Moved}, {"Stationary", Stationary}, {"Ended", Ended}});
    // Touch crosses as a value with fields that scripts can read but not assign.
    ploxa.Value<Touch>("Touch")
        .ReadOnlyField("FingerId", &Touch::fingerId)
        .ReadOnlyField("Position", &Touch::position)
        .ReadOnlyField("DeltaPosition", &Touch::deltaPosition)
        .ReadOnlyField("Phase", &Touch::phase);
    // The mouse functions take a button and the key functions a key, each in three forms: without
    // a suffix, with Down and with Up. All are bound directly, so no argument has a default.
    ploxa.Statics("Input")
        .StaticProperty("MousePosition", &Input::MousePosition)
        .Static("GetMouseButton", &Input::GetMouseButton, {"button"})
        .Static("GetMouseButtonDown", &Input::GetMouseButtonDown, {"button"})
        .Static("GetMouseButtonUp", &Input::GetMouseButtonUp, {"button"})
        .Static("GetKey", &Input::GetKey, {"key"})
        .Static("GetKeyDown", &Input::GetKeyDown, {"key"})
        .Static("GetKeyUp", &Input::GetKeyUp, {"key"})
        .StaticProperty("TouchCount", &Input::TouchCount)
        .Static("GetTouch", &Input::GetTouch, {"index"});
}

}  // namespace

void BindPloxaApplication(ScriptSurface& surface) {
    BindApplication(surface.Ploxa());
    BindScreen(surface.Ploxa());
    BindInput(surface.Ploxa());
}

}  // namespace torvane
