-- Queued events: the network monitor's text request answers with one event
-- (its body, or "NOT_FOUND_404" when nothing answers).

local M = {}
local handled = 0

function M.Start()
    if CNetMonitor and CNetMonitor.getInstance then
        -- Nothing listens there: one attempt, then the "not found" event.
        CNetMonitor.getInstance():GetHtml("DEMO_PAGE", "http://127.0.0.1:9/", 1)
        DB.Log("[demo] queued a text request; its answer comes back as an event")
    else
        DB.Log("[demo] the network monitor is not exported; no text request")
    end
end

function M.Handle(eventId, arg)
    handled = handled + 1
    DB.Log("[demo] event " .. tostring(eventId) .. ": " .. tostring(arg))
end

function M.Count()
    return handled
end

return M
