-- The demo's view: loaded by name from its bundle through the view manager;
-- each click of its button comes back through HandleEvent and is answered
-- on the view's title.

local M = {}
local clicks = 0

function M.Show()
    -- The build packs the view and ships it in the demo's assets/; a
    -- game folder without it (the source demo/ folder) shows no view.
    if CLoaderManager and not CLoaderManager.GetInstance():CheckExistFile("ui_demo") then
        DB.Log("[demo] the view bundle ui_demo.ab is not shipped with this game folder; no view shown")
        return
    end
    CMonUIManager.getInstance():createUI("ui_demo", "ui_demo", "", "DEMO_SHOWN")
end

-- True when the event was the view's.
function M.Handle(eventId, arg)
    if eventId == "DEMO_SHOWN" then
        if DB then DB.Log("[demo] view shown: " .. tostring(arg.m_strViewName)) end
        return true
    end
    if eventId == "DEMO_CLICK" then
        clicks = clicks + 1
        CMonUIManager.getInstance():setValue("ui_demo_title", "ui_demo", "UILabel", "text",
                                             "clicked " .. clicks .. " (" .. tostring(arg.m_strTargetKey) .. ")")
        if DB then DB.Log("[demo] button clicked " .. clicks .. " times") end
        return true
    end
    return false
end

return M
