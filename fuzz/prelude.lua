-- What a generated script stands on: a pool of instances by class, and callbacks that run its steps.
-- `lineage` gives the names of a class and its bases; `inspect` is shown every error.
local lineage, inspect
lineage, inspect, scratch = ...

steps = {}
local pool, kept = {}, {}
local callbacksLeft = 300  -- enough for a step that calls itself to reach Lua's own limit

local function read(value, member) return value[member] end

-- Adds the instances among the values to the pool, and returns the first value. No text is ever kept: it might be a path.
function keep(value, ...)
    if type(value) == "table" and not getmetatable(value) then
        for i = 1, math.min(rawlen(value), 4) do
            if type(value[i]) == "userdata" then keep(value[i]) end
        end
    elseif type(value) == "userdata" and not kept[value] then
        kept[value] = true
        for _, member in ipairs { "Transform", "SceneObject" } do keep(select(2, pcall(read, value, member))) end
        for _, class in ipairs(lineage[getmetatable(value)] or {}) do
            pool[class] = pool[class] or {}
            table.insert(pool[class], value)
        end
    end
    if select("#", ...) > 0 then keep(...) end
    return value
end

-- An instance from the pool, alive or not: the newest for an age of 0.
function old(class, age)
    local instances = pool[class]
    return instances and instances[#instances - age % #instances]
end

local function shown(object)
    local layer = Ploxa.SceneObject.Find("Canvas/content_layer")
    if layer then object.Transform:SetParent(layer.Transform, false) end
    return object
end

-- A component on an empty object, and one from its sample template, which has every link filled in.
function bare(class) return keep(shown(Ploxa.SceneObject("probe")):AddComponent(class)) end

function whole(name, class)
    local template = Host.ResourceManager.GetSceneObjectTemplate("probe", name)
    if not template then return class and bare(class) end
    local layer = Ploxa.SceneObject.Find("Canvas/content_layer")
    local object = keep(Ploxa.SceneObject.Instantiate(template, layer and layer.Transform))
    return class and keep(object.Transform:GetChild(0):GetComponent(class))
end

function run(number)
    local done, message = pcall(steps[number])
    if not done then inspect(tostring(message)) end
end

-- A callback that does `action` and returns what that returns.
function callback(action)
    return function(...)
        if callbacksLeft == 0 then return end
        callbacksLeft = callbacksLeft - 1
        keep(nil, ...)
        return action(...)
    end
end

function times(count, item)
    local items = {}
    for i = 1, count do items[i] = item end
    return items
end

function destroy(value)
    Ploxa.Object.DestroyImmediate(value.SceneObject or value)
end

-- Each function that the host calls by name does whatever `onHostCall` does at the time.
local function hostCall(...) return onHostCall and onHostCall(...) end
local anyFunction = { __index = function() return hostCall end }
for name in ([[probe ChatManager ChatPart FBWords GameUpdateManager GroupChat LoginManager MainPanel Network
    QRCodeScanerController ReferralBindingManager SessionLifecycleManager SystemTipsManager]]):gmatch("%S+") do
    _G[name] = setmetatable({}, anyFunction)
end
