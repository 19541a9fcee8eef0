-- The last module before Main: short global names for the host's classes.
for _, name in ipairs { "CameraManager", "EventTriggerListener", "GameConst", "GameManager", "Util" } do
    _G[name] = Host[name]
end
