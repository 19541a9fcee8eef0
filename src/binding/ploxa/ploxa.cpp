/*
 * Registers the whole surface, one area after another.
 */
#include "binding/ploxa/ploxa.h"

namespace torvane {

void BindPloxa(ScriptSurface& surface) {
    BindPloxaGeometry(surface);
    BindPloxaScene(surface);
    BindPloxaApplication(surface);
    // Render comes before motion, whose ParticleSystemRenderer derives from the Renderer
    // registered here.
    BindPloxaRender(surface);
    BindPloxaAudio(surface);
    BindPloxaMotion(surface);
    BindPloxaBundles(surface);
    BindPloxaCanvas(surface);
    BindPloxaControls(surface);
}

}  // namespace torvane
