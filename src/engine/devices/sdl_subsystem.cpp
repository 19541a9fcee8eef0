#include "engine/devices/sdl_subsystem.h"

#include <SDL.h>

namespace torvane {

SdlSubsystem::SdlSubsystem(uint32_t flag) : flag(flag) {
    // The program answers signals itself.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    started = SDL_InitSubSystem(flag) == 0;
}

SdlSubsystem::~SdlSubsystem() {
    if (started) SDL_QuitSubSystem(flag);
    if (SDL_WasInit(0) == 0) SDL_Quit();
}

}  // namespace torvane
