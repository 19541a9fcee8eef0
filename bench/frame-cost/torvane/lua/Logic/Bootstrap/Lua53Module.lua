-- The first module that the host runs: the place for additions to the language itself.

-- Makes a table whose `new` builds instances and passes its arguments to their `init`.
function class()
    local methods = {}
    methods.__index = methods

    function methods.new(...)
        local instance = setmetatable({}, methods)
        if instance.init then instance:init(...) end
        return instance
    end

    return methods
end
