-- The demo's entry: the client calls main() once the Lua state runs.
-- It schedules timers, queues and handles events, answers the back key,
-- logs what it sees and quits after a few seconds of frames.

local events = require("demo.events")
local views = require("demo.views")

local RUN_SECONDS = 3

local PLATFORMS = { [0] = "Android", [1] = "iOS", [2] = "Windows", [3] = "editor" }

-- A failing part is reported and the rest of the demo goes on.
local function safe(what, fn)
    local ok, err = pcall(fn)
    if not ok then DB.LogError("[demo] " .. what .. " failed: " .. tostring(err)) end
end

function main()
    DB.Log("[demo] main: the scripts run (" .. (PLATFORMS[Application.platform] or "?") .. ")")
    safe("holder", function()
        local holder = CCamera.getInstance()
        DB.Log("[demo] persistent objects: " .. holder.uiRoot.name .. " (with " .. holder.uiMask.name ..
               "), " .. holder.mLight.name .. "; main camera " .. (holder.mainCamera and "found" or "missing"))
    end)

    local ticks = 0
    local timer
    timer = TimeManager.RunTimeEvery(0.5, function(label)
        ticks = ticks + 1
        DB.Log(string.format("[demo] %s %d at frame %d", label, ticks, Time.frameCount))
        if ticks == 4 then
            DB.Log("[demo] removing the repeating timer: " .. tostring(TimeManager.RemoveSchedule(timer)))
        end
    end, "timer")

    TimeManager.RunAfterFrame(3, function(what)
        DB.Log("[demo] " .. what .. " (frame " .. Time.frameCount .. ")")
    end, "three frames later")

    safe("events", events.Start)
    safe("views", views.Show)

    TimeManager.RunAfterTime(RUN_SECONDS, function()
        DB.Log(string.format("[demo] %d timer ticks, %d events; quitting", ticks, events.Count()))
        CLuaManager.getInstance():QuitGame()
    end, nil)
end

-- Every queued event of the system arrives here, late in a frame.
function HandleEvent(eventId, arg)
    if views.Handle(eventId, arg) then return end
    events.Handle(eventId, arg)
end

-- Direct calls of the SDK layer.
sdk_callback = {
    OnBackPressed = function()
        DB.Log("[demo] back pressed")
    end,
}
