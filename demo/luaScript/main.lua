-- The demo's entry: the client calls main() once the Lua state runs.
-- It schedules timers, queues and handles events, answers the back key,
-- logs what it sees and quits after a few seconds of frames.

local events = require("demo.events")

local RUN_SECONDS = 3

function main()
    DB.Log("[demo] main: the scripts run on " .. tostring(Application.platform))
    local holder = CCamera.getInstance()
    DB.Log("[demo] persistent objects: " .. holder.mainCamera.gameObject.name .. ", " ..
           holder.uiRoot.name .. ", " .. holder.uiMask.name)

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

    events.Start()

    TimeManager.RunAfterTime(RUN_SECONDS, function()
        DB.Log(string.format("[demo] %d timer ticks, %d events; quitting", ticks, events.Count()))
        CLuaManager.QuitGame()
    end, nil)
end

-- Every queued event of the system arrives here, late in a frame.
function HandleEvent(eventId, arg)
    events.Handle(eventId, arg)
end

-- Direct calls of the SDK layer.
sdk_callback = {
    OnBackPressed = function()
        DB.Log("[demo] back pressed")
    end,
}
