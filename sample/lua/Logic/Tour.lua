-- What the sample does by itself when nobody can watch: `./run` asks for it with a file named "tour" in the data folder.
local Screens = require "Logic/Screens"

local Tour = {}

local stops = { "Lobby" }

function Tour.IsWanted() return Util.FileExists(Application.PersistentDataPath .. "/tour") end

function Tour.Play()
    StartCoroutine(function()
        for _, name in ipairs(stops) do
            Screens.Open(name)
            WaitForSeconds(1)
        end
        print("[Sample] the tour is over")
        Application.Quit()
    end)
end

return Tour
