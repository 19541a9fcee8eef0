-- The three functions that the host calls in every frame, and the signals through which modules hear them:
--
--     FrameLoop.update:add(function(deltaTime, unscaledDeltaTime) ... end)
local Signal = require "Logic/Signal"

FrameLoop = { update = Signal.new(), fixedUpdate = Signal.new(), lateUpdate = Signal.new() }

function Update(deltaTime, unscaledDeltaTime) FrameLoop.update:fire(deltaTime, unscaledDeltaTime) end
function FixedUpdate(fixedDeltaTime) FrameLoop.fixedUpdate:fire(fixedDeltaTime) end
function LateUpdate() FrameLoop.lateUpdate:fire() end
