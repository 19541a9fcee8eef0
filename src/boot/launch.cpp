#include "boot/launch.h"

#include <csignal>

#include "base/files.h"
#include "base/log.h"
#include "boot/client.h"
#include "boot/game_manager.h"
#include "boot/wiring.h"
#include "config/trust_settings.h"
#include "core/util_files.h"
#include "engine/devices/audio.h"
#include "engine/devices/simulated_cameras.h"
#include "engine/devices/window.h"
#include "engine/native/simulated/simulated_phone.h"
#include "engine/scene/application.h"
#include "engine/scene/engine.h"

namespace torvane {
namespace {

// While it lives, SIGTERM and SIGINT ask the running engine for the orderly stop. A second SIGINT ends the process, as
// a way out of a script that never returns.
class QuitSignals {
public:
    QuitSignals() {
        Handle(SIGTERM, SA_RESTART);
        Handle(SIGINT, SA_RESTART | SA_RESETHAND);
    }
    ~QuitSignals() {
        std::signal(SIGTERM, SIG_IGN);
        std::signal(SIGINT, SIG_IGN);
    }

private:
    static void Handle(int signal, int flags) {
        struct sigaction action{};
        action.sa_handler = [](int) { Engine::Current().RequestQuit(); };
        action.sa_flags = flags;
        sigaction(signal, &action, nullptr);
    }
};

// Whether the run is without a window.
bool OpenDevices(bool headless) {
    if (!headless && !Window::HasDisplay()) {
        Log::Warning("There is no display: drawing off-screen");
        headless = true;
    }
    Window::Open({.headless = headless});
    if (!headless && !Audio::OpenSpeaker()) Log::Warning("There is no sound device: playing in silence");
    return headless;
}

// A process that died while it replaced a file left the copy beside it. Nothing writes yet, so none is in use.
// Where the disk is full or may not be written, the start goes on, so that a panel can say so.
void DeleteLeftTemporaries() {
    const std::string persistent = Application::PersistentDataPath();
    Log::Guard([&] { Files::DeleteTemporaries(persistent); });
    Log::Guard([&] {
        // A phone's data path lies in the persistent folder, and asking for it makes its folders.
        if (std::string data = Util::DataPath(); !data.starts_with(Files::Combine(persistent, ""))) {
            Files::DeleteTemporaries(data);
        }
    });
}

}  // namespace

int Launch(const CommandLine& line, const std::function<void()>& onLoaded) {
    // A peer that goes away is an error of one write, not the end of the process.
    std::signal(SIGPIPE, SIG_IGN);

    SystemClock clock;
    Engine engine(line.application, clock);
    const QuitSignals signals;
    DeleteLeftTemporaries();

    Slot<NetworkSettings>() = line.network;
    if (!line.bootstrapFile.empty()) Slot<TrustSettings>().bootstrap = Files::ReadText(line.bootstrapFile);
    Slot<GameManager::StartFailure>().endsTheRun = OpenDevices(line.headless);
    SimulatePhone();
    if (Application::IsMobilePlatform()) SimulatedCameras::Install();

    WireHost();
    LoadStartScene();
    if (onLoaded) onLoaded();
    engine.Run();
    return Slot<GameManager::StartFailure>().failed ? 1 : 0;
}

int Main(int argc, char** argv, const std::function<int(const CommandLine&)>& run) {
    try {
        const auto parsed = CommandLine::Parse({argv, static_cast<size_t>(argc)});
        if (const auto* exit = std::get_if<CommandLine::Exit>(&parsed)) return exit->code;
        return run(std::get<CommandLine>(parsed));
    } catch (const std::exception& error) {
        Log::Exception(error);
        return 1;
    }
}

}  // namespace torvane
