-- A screen tested without a screen: opens the demo's view, clicks its button
-- through the UI camera's hit test, checks what the view says, writes a
-- picture of the UI and quits. Run it with run.sh (it copies the demo game
-- and puts this file in as its main script).

local views = require("demo.views")

local function check(what, ok)
    DB.Log((ok and "[check] ok: " or "[check] FAILED: ") .. what)
    if not ok then failed = true end
end

function main()
    views.Show()
end

function HandleEvent(eventId, arg)
    views.Handle(eventId, arg)
    if eventId ~= "DEMO_SHOWN" then return end
    -- The view is up: on a 1280x720 screen its button (200x60, 40 below the
    -- centre) covers pixels 540-740 by 290-350, counted from the bottom-left.
    UIHeadless.Click(640, 320)
    UIHeadless.Click(100, 100) -- beside it: no click
    TimeManager.RunAfterFrame(10, function()
        local title = CMonUIManager.getInstance():getComponent("ui_demo_title", "ui_demo", "UILabel")
        check("the button answered once", title.text == "clicked 1 (ok)")
        local view = CMonUIManager.getInstance():getGameObject("ui_demo", "")
        check("picture of the UI written", UIHeadless.Capture(OUT_DIR .. "/ui.png"))
        check("picture of the view written", UIHeadless.CaptureObject(view, OUT_DIR .. "/view.png"))
        CLuaManager.getInstance():QuitGame()
    end, nil)
end
