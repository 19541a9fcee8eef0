// The engine's script surface, under the global `Ploxa`.
#pragma once

namespace torvane {

class ScriptSurface;

// All of it.
void BindPloxa(ScriptSurface& surface);

// Its areas.
void BindPloxaGeometry(ScriptSurface& surface);
void BindPloxaScene(ScriptSurface& surface);
void BindPloxaApplication(ScriptSurface& surface);
void BindPloxaRender(ScriptSurface& surface);
void BindPloxaAudio(ScriptSurface& surface);
void BindPloxaMotion(ScriptSurface& surface);
void BindPloxaBundles(ScriptSurface& surface);
void BindPloxaCanvas(ScriptSurface& surface);
void BindPloxaControls(ScriptSurface& surface);

}  // namespace torvane
