#include "engine/devices/sdl_subsystem.h"

#include <SDL.h>
#include <dlfcn.h>

namespace torvane {
namespace {

void IgnoreSoundError(const char*, int, const char*, int, const char*, ...) {}

// On a machine without a sound card ALSA, where SDL uses it, prints eight lines at each attempt to open a device. The
// caller learns of the failure anyway.
void QuietenAlsa() {
    using SetHandler = int (*)(decltype(&IgnoreSoundError));
    if (void* set = dlsym(RTLD_DEFAULT, "snd_lib_error_set_handler"))
        reinterpret_cast<SetHandler>(set)(IgnoreSoundError);
}

}  // namespace

SdlSubsystem::SdlSubsystem(uint32_t flag) : flag(flag) {
    // The program answers signals itself.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (flag & SDL_INIT_AUDIO) QuietenAlsa();
    started = SDL_InitSubSystem(flag) == 0;
}

SdlSubsystem::~SdlSubsystem() {
    if (started) SDL_QuitSubSystem(flag);
    if (SDL_WasInit(0) == 0) SDL_Quit();
}

}  // namespace torvane
