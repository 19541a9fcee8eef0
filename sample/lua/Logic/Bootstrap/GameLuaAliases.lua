-- Short global names for the engine types that every screen uses.
for _, name in ipairs { "Application", "Color", "SceneObject", "Screen", "Time", "Vector2", "Vector3" } do
    _G[name] = Ploxa[name]
end

json = require "cjson"
