-- Shows one screen at a time. A screen is a module under Logic/Screens with a function `Open(root, ...)`, which builds
-- it below `root`, and optionally `Close()`. The root is destroyed when the next screen opens.
local Screens = {}

local current, root

function Screens.Open(name, ...)
    local screen = require("Logic/Screens/" .. name)
    if current then
        if current.Close then current.Close() end
        SceneObject.Destroy(root)
    end
    current, root = screen, SceneObject(name)
    screen.Open(root, ...)
end

return Screens
