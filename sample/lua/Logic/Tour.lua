-- What the sample does by itself when nobody can watch: it opens each screen and saves a screenshot of it. `./run` asks
-- for this with a file named "tour" in the data folder. A screen may have a function `Demonstrate()`, which runs in the
-- tour's coroutine before the screenshot.
local Screens = require "Logic/Screens"

local Tour = {}

local folder = Application.PersistentDataPath .. "/screenshots"

local function visit(name)
    Screens.Open(name)
    WaitForSeconds(0.7)
    local demonstrate = require("Logic/Screens/" .. name).Demonstrate
    if demonstrate then demonstrate() end
    Ploxa.ScreenCapture.CaptureScreenshot(("%s/%s.png"):format(folder, name:lower()))
    WaitForSeconds(0.2)
end

function Tour.IsWanted() return Util.FileExists(Application.PersistentDataPath .. "/tour") end

function Tour.Play()
    StartCoroutine(function()
        -- Nobody is there to close the window, so the tour ends even if a screen fails.
        local ok, failure = xpcall(function()
            Util.CreatFolder(folder)
            visit("Lobby")
            for _, entry in ipairs(Screens.Menu) do visit(entry.module) end
        end, debug.traceback)
        if ok then print("[Sample] the tour is over; its screenshots are in " .. folder) else Util.LogError(failure) end
        Application.Quit()
    end)
end

return Tour
