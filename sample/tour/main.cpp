// torvane-tour: the application with a player who goes through the sample alone. It takes `torvane`'s options, and
// exits 0 when every stop was as it should be and the log holds no error. Screenshots and the log go to
// "tour/visit-<number>" in the data folder, which must be empty or left by an earlier tour.
#include <fmt/core.h>

#include "base/errors.h"
#include "base/files.h"
#include "boot/launch.h"
#include "stops.h"

namespace torvane::tour {
namespace {

std::string VisitFolder(const std::string& data, int visit) { return fmt::format("{}/tour/visit-{}", data, visit); }

int NextVisit(const std::string& data) {
    int visit = 1;
    while (Files::FolderExists(VisitFolder(data, visit))) ++visit;
    if (visit == 1 && Files::FolderExists(data) && !Files::List(data, true).empty()) {
        throw ArgumentException("The tour needs an empty data folder, or one that it has toured before: " + data);
    }
    return visit;
}

std::string_view DeviceName(RuntimePlatform platform) {
    return platform == RuntimePlatform::Android  ? "an Android phone"
           : platform == RuntimePlatform::IPhone ? "an iPhone"
                                                 : "a desktop";
}

Routine PlayAndQuit(Player player, int visit, std::string& failure) {
    try {
        co_await VisitEveryStop(std::move(player), visit);
        failure.clear();
    } catch (const std::exception& error) {
        failure = error.what();
    }
    Application::Quit();
}

int Run(const CommandLine& line) {
    const ApplicationSettings& settings = line.application;
    const int visit = NextVisit(settings.persistentDataPath);
    const std::string folder = VisitFolder(settings.persistentDataPath, visit);
    Files::CreateFolder(folder);
    fmt::print("Touring the sample on {} at {}x{}, visit {}\n", DeviceName(settings.platform), settings.screenWidth,
               settings.screenHeight, visit);

    const Transcript log;
    std::string failure = "The application quit before the last stop";
    Log::Guard([&] {
        Launch(line, [&] {
            SceneObject::Create("Tour").GetTransform().StartRoutine(PlayAndQuit({log, folder}, visit, failure));
        });
    });
    // The stop counts too, and an error says more than the quit that it caused.
    if (const std::string error = log.FirstError(); !error.empty() && !failure.ends_with(error)) failure = error;
    Files::Replace(folder + "/log.txt", log.Text(), Files::Durability::Cached);

    if (failure.empty()) {
        fmt::print("All is well. The screenshots and the log are in {}\n", folder);
        return 0;
    }
    fmt::print("\n\n{}\nThe tour failed. {}\nThe screenshots so far are in {}\n", log.Text(), failure, folder);
    return 1;
}

}  // namespace
}  // namespace torvane::tour

int main(int argc, char** argv) { return torvane::Main(argc, argv, torvane::tour::Run); }
