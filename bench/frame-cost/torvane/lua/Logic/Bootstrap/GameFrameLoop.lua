-- The host calls Update in every frame; the scene counts it.
function Update() if Scene then Scene.Frame() end end
function FixedUpdate() end
function LateUpdate() end
