-- A list of listeners. One that fails is logged and does not keep the others from being called.
local Signal = class()

function Signal:init() self.listeners = {} end

-- The list is replaced and never changed, so a listener may add or remove listeners.
function Signal:add(listener)
    local listeners = { table.unpack(self.listeners) }
    listeners[#listeners + 1] = listener
    self.listeners = listeners
end

function Signal:remove(listener)
    local listeners = {}
    for _, other in ipairs(self.listeners) do
        if other ~= listener then listeners[#listeners + 1] = other end
    end
    self.listeners = listeners
end

function Signal:fire(...)
    for _, listener in ipairs(self.listeners) do
        local ok, message = xpcall(listener, debug.traceback, ...)
        if not ok then Host.Util.LogError(tostring(message)) end
    end
end

return Signal
