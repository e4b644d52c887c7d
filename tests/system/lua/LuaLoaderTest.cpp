// The script loader: the writable folder's archives (checked with archives
// made by the zip command), plain files, the shipped resources, and the
// not-found report.

#include "LuaManagerFixture.h"

#include <cstdlib>
#include <filesystem>

namespace {

class LuaLoaderTest : public LuaManagerFixture {
protected:
    static constexpr const char* kPassword = "Zk3#pQ9!vL2@xR7$mN5&t";  // 21 printable characters

    void SetUp() override {
        LuaManagerFixture::SetUp();
        GlobalPath::is_lua_encry = true;
        GlobalPath::set_lua_encry_key(kPassword);
    }
    // Writes `entries` (name -> text) into a zip made by the zip command with
    // the traditional password encryption, stored as the module's script file.
    void WriteArchive(const std::string& module, const std::vector<std::pair<std::string, std::string>>& entries,
                      const std::string& password = kPassword) {
        support::TempDir work("luazip");
        std::string names;
        for (const auto& [name, text] : entries) {
            work.Write(name, text);
            names += " '" + name + "'";
        }
        const std::string cmd = "cd '" + work.Path() + "' && zip -q -P '" + password + "' archive.zip" + names;
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        std::string path = module;
        for (char& c : path) {
            if (c == '.') c = '/';
        }
        writable.Write("lua/" + path + ".lua", work.Read("archive.zip"));
    }
    std::optional<std::string> Load(const std::string& fn) {
        file.clear();
        return CLuaManager::LuaLoader(fn, file);
    }
    std::string file;  // where the last Load found its text
};

TEST_F(LuaLoaderTest, ModuleFromArchiveEntryOfItsOwnName) {
    WriteArchive("a.b.c", {{"c.lua", "return 'from archive'"}, {"other.lua", "return 'wrong'"}});
    EXPECT_EQ(Load("a.b.c"), "return 'from archive'");
    EXPECT_EQ(file, GlobalPath::PATH_LUA() + "a/b/c.lua");
}

TEST_F(LuaLoaderTest, ModuleFromResourceWhenNoFile) {
    engine::Resources::Register("luaScript/a/b/c", "return 'shipped'");
    EXPECT_EQ(Load("a.b.c"), "return 'shipped'");
}

TEST_F(LuaLoaderTest, PlainFileWhenArchivesAreOff) {
    GlobalPath::is_lua_encry = false;
    WriteScript("a.b.c", "return 'plain'");
    EXPECT_EQ(Load("a.b.c"), "return 'plain'");
}

TEST_F(LuaLoaderTest, NotFoundNamesTheDottedModule) {
    EXPECT_FALSE(Load("a.b.c"));
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "找不到Lua文件：a.b.c")) << log.Dump();
}

// A download that cannot be read gives way to the shipped script, with a
// warning that names the file; with nothing shipped it is not found.
TEST_F(LuaLoaderTest, UnreadableDownloadFallsBackToTheShippedScript) {
    WriteArchive("a.b.c", {{"d.lua", "return 1"}});
    engine::Resources::Register("luaScript/a/b/c", "return 'shipped'");
    EXPECT_EQ(Load("a.b.c"), "return 'shipped'");
    EXPECT_TRUE(
        log.Contains(engine::LogType::Warning, "cannot read the script " + GlobalPath::PATH_LUA() + "a/b/c.lua"))
        << log.Dump();
    EXPECT_FALSE(log.Contains("找不到Lua文件：a.b.c"));

    WriteArchive("ui.login", {{"login.lua", "return 1"}}, "another-password-000");
    engine::Resources::Register("luaScript/ui/login", "return 'shipped login'");
    EXPECT_EQ(Load("ui.login"), "return 'shipped login'");
    EXPECT_TRUE(log.Contains("[ZipUtility.UnzipFile]: ")) << log.Dump();

    WriteScript("ui.broken", "function plain_text() end");  // a hot update that skipped the zip step
    EXPECT_FALSE(Load("ui.broken"));
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "ui/broken.lua")) << log.Dump();
    EXPECT_TRUE(log.Contains("找不到Lua文件：ui.broken"));
}

TEST_F(LuaLoaderTest, ArchiveInflatingOverTheLimitsIsNotFound) {
    // A comment of 20 MB: a few KB once deflated, a thousandfold.
    WriteArchive("big", {{"big.lua", "--" + std::string(20 << 20, '-')}});
    EXPECT_FALSE(Load("big"));
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "zip_max_ratio")) << log.Dump();
    EXPECT_TRUE(log.Contains("找不到Lua文件：big"));
}

TEST_F(LuaLoaderTest, GridFilesByPathAndNamesLeavingTheFolderRefused) {
    GlobalPath::is_lua_encry = false;
    writable.Write("lua/public/map/scene01_height.lua", "grid");
    EXPECT_EQ(Load("public/map/scene01_height"), "grid");
    writable.Write("secret.lua", "outside");
    for (const char* bad : {"..secret", "/etc/passwd", "a..b", "..", "a\\b", ""}) {
        EXPECT_FALSE(Load(bad)) << bad;
    }
}

TEST_F(LuaLoaderTest, BuiltStateLoadsModulesThroughTheLoader) {
    WriteArchive("main", {{"main.lua", "local m = require('a.b.c'); function main() started = m.v end"}});
    WriteArchive("a.b.c", {{"c.lua", "return { v = 7 }"}});
    ASSERT_TRUE(Build());
    EXPECT_EQ(Global("started"), 7);
}

}  // namespace
