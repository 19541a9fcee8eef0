-- The host's view of the game connection. Screens hear it through `Network.events`.
local Signal = require "Logic/Signal"

Network = { events = Signal.new() }

function Network.Start() print("[Sample] network started") end

-- The buffer is closed when this returns: read it at once.
function Network.OnSocket(event, buffer) Network.events:fire(event, buffer) end

function Network.Unload() print("[Sample] network unloaded") end
