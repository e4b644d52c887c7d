-- The client calls main() once the Lua state runs.
function main()
    DB.Log("hello from the first game")
    TimeManager.RunAfterTime(1, function()
        DB.Log("one second later: quitting")
        CLuaManager.getInstance():QuitGame()
    end, nil)
end

-- Queued events of the system (UI, input, text requests) arrive here.
function HandleEvent(id, arg)
    DB.Log("event " .. tostring(id))
end
