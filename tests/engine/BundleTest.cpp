/*
 * Drives bundles from source folder to loaded object. A Python script writes the sources, the
 * ready-made containers and the values to expect, the gamebundle executable packs or checks them
 * in a process of its own, and the loader in this process reads the result, so the two sides are
 * compared through files and messages. Loaded bundles, registered component types, the texture
 * budget and the log are shared by the whole process, which is why cases unload a bundle before
 * loading its name again, put the budget back, and clear the log before counting lines.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/AssetBundle.h"
#include "engine/Assets.h"
#include "engine/BundleRefs.h"
#include "engine/BundleRequest.h"
#include "engine/Camera.h"
#include "engine/ComponentFields.h"
#include "engine/Light.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "support/EngineHarness.h"
#include "support/HttpPeer.h"

using namespace engine;
using nlohmann::json;

namespace {

// The first argument picks what the script makes or reads (source, refs, jpeg, bigpng, hostile,
// layouts, damaged, resources, read) and the second is the path it works on.
const std::string kFixtures = std::string(GAME_SOURCE_DIR) + "/tests/engine/bundle_fixtures.py";

// Runs a shell command and returns its exit status, or -1 when it could not be started or did not
// exit by itself, so a crash of the packer never passes for its refusal status 1. The text goes to
// the shell as it stands: a path with a space in it would be split.
int RunCommand(const std::string& cmd, std::string* out = nullptr) {
    // popen hands over only standard output; the tool's refusals are looked for in this text, so
    // standard error is joined to it.
    std::string full = cmd + " 2>&1";
    FILE* p = popen(full.c_str(), "r");
    if (!p) return -1;
    std::string text;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) text.append(buf, n);
    // Closed only after reading to the end, so the child is not cut off while still writing.
    // pclose waits for it and gives the wait status, which still has to be unpacked below.
    int rc = pclose(p);
    if (out) *out = text;
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// Reads a file as raw bytes. A file that is not there gives an empty string and no error, so
// callers that depend on the content check it or parse it, where empty text fails.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Two lowercase digits a byte, for comparing binary content with strings in the script's JSON. The
// loop variable is unsigned because a plain char above 0x7F may be negative and would index before
// the digits. Byte 0xAF gives "af".
std::string Hex(const std::string& bytes) {
    static const char* d = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) out += {d[c >> 4], d[c & 15]};
    return out;
}

// Standard base64 with padding, three bytes to four characters. The single byte "M" (0x4D) makes v
// = 0x4D0000, whose top two groups of six bits are 19 and 16, and the two missing bytes become
// padding: "TQ==".
std::string Base64(const std::string& bytes) {
    static const char* b64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string enc;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // Each byte is made unsigned before it is shifted; a negative char would spread ones over
        // the bits of its neighbours. Bytes past the end count as zero, and the last two
        // characters below are replaced by '=' for them.
        uint32_t v = uint8_t(bytes[i]) << 16 | (i + 1 < bytes.size() ? uint8_t(bytes[i + 1]) << 8 : 0) |
                     (i + 2 < bytes.size() ? uint8_t(bytes[i + 2]) : 0);
        enc += b64[v >> 18 & 63];
        enc += b64[v >> 12 & 63];
        enc += i + 1 < bytes.size() ? b64[v >> 6 & 63] : '=';
        enc += i + 2 < bytes.size() ? b64[v & 63] : '=';
    }
    return enc;
}

// A component whose fields hold other objects, as a game's components do.
struct RefHolder : Component {
    // The loader fills these from ids in the bundle. The tests compare them with what LoadAsset
    // returns, so they must point at the very same objects and not at equal copies.
    Ref<Texture2D> texture;
    Ref<Material> material;
    // target is used for an object inside the template's own tree, or the template itself, and
    // prefab for another template: copying must redirect the first and leave the second.
    Ref<GameObject> target, prefab;
    std::vector<Ref<Texture2D>> frames;
    // Declared once: loading, copying and pointing references into a copy come from this list.
    static void DeclareFields(Fields<RefHolder>& f) {
        // The strings are the keys used in the template's JSON and also appear in the refusal
        // messages checked below, so renaming one breaks the fixtures and the expected texts
        // together.
        f.Field("texture", &RefHolder::texture)
            .Field("material", &RefHolder::material)
            .Field("target", &RefHolder::target)
            .Field("prefab", &RefHolder::prefab)
            .Field("frames", &RefHolder::frames);
    }
};

// Adds to the engine harness a scratch folder, helpers that build bundles, and a wait for work
// finished by another thread.
class BundleTest : public support::EngineHarness {
protected:
    // Parsing runs on a worker: frames go on (with a short real pause) until
    // pred holds, within the common 10 s real-time cap.
    template <typename Pred>
    bool StepUntilReal(Pred pred) {
        // Real time on a steady clock, since the engine's own time moves only with Step and says
        // nothing about how long the worker has had.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!pred() && std::chrono::steady_clock::now() < end) {
            Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Asked once more after the loop, so a result that arrives in the last frame before the
        // deadline still counts. The predicate therefore runs many times and must not change
        // anything.
        return pred();
    }
    // Packs the every-kind source folder with gamebundle; returns the bundle path.
    std::string PackEveryKind() {
        // The local log is the command output and hides the harness's log. Failures are reported
        // with EXPECT because ASSERT can only return from a void function; the caller's check of
        // the loaded bundle then stops the test.
        std::string src = work.File("src"), out = work.File("every_kind.ab"), log;
        EXPECT_EQ(RunCommand("python3 " + kFixtures + " source " + src, &log), 0) << log;
        EXPECT_EQ(RunCommand(std::string(GAMEBUNDLE_EXE) + " pack " + src + " " + out, &log), 0) << log;
        // Fills the fixture's expected values as a side effect, so a test may read them only after
        // this helper has run.
        expected = json::parse(Slurp(src + "/expected.json"));
        return out;
    }
    // A scene bundle written by the engine's writer.
    std::string WriteSceneBundle(const std::string& name = "sce_town") {
        // The scene Town has one root object, Square, with a Light and a child Fountain. Tests
        // look for the path "Square/Fountain" to tell that the scene was really built.
        BundleWriter w(name, BundleKind::Scene);
        // In these initialiser lists a list of key and value pairs becomes an object, and one more
        // pair of braces round it an array: {{{"type", "Light"}}} is [{"type": "Light"}]. Dropping
        // a pair changes the document's shape without a compile error.
        w.AddScene("Town", json{{"objects",
                                 {{{"name", "Square"},
                                   {"components", {{{"type", "Light"}}}},
                                   {"children", {{{"name", "Fountain"}}}}}}}});
        std::string path = work.File(name + ".ab"), error;
        EXPECT_TRUE(w.WriteFile(path, error)) << error;
        return path;
    }
    // The smallest asset bundle, one template with one child, returned as bytes. The name is used
    // for the bundle, the template and its root object. The template is set as main asset because
    // an asset bundle without one is refused by the tool's check.
    std::string SmallAssetBundle(const std::string& name) {
        BundleWriter w(name, BundleKind::Asset);
        int id = w.AddTemplate(name, json{{"name", name}, {"children", {{{"name", "Child"}}}}});
        w.SetMainAsset(id, AssetKind::Template);
        std::string bytes, error;
        EXPECT_TRUE(w.WriteMemory(bytes, error)) << error;
        return bytes;
    }

    support::TempDir work{"bundletest"};
    // Null until PackEveryKind parses the script's expected.json into it.
    json expected;
};

// One bundle holding all twelve fixture assets is packed, loaded and compared kind by kind with
// the numbers the script recorded; then each asset is copied. The error count at the very end
// covers all steps, so a load that works but logs an error still fails.
TEST_F(BundleTest, EveryKindRoundTripsThroughThePackerAndTheLoader) {
    Ref<AssetBundle> b = AssetBundle::LoadFromFile(PackEveryKind());
    ASSERT_TRUE(b) << log.Dump();
    EXPECT_EQ(b->GetName(), "every_kind");
    EXPECT_FALSE(b->IsSceneBundle());
    EXPECT_EQ(b->GetAllAssetNames().size(), 12u);

    // Template with components through the registry, fields set.
    Ref<GameObject> hero = b->GetMainAsset().As<GameObject>();
    ASSERT_TRUE(hero);
    EXPECT_EQ(hero->GetName(), "Hero");
    EXPECT_TRUE(hero->IsTemplate());
    EXPECT_EQ(hero->GetLayer(), 5);
    EXPECT_EQ(hero->GetTag(), "Player");
    ASSERT_TRUE(hero->GetComponent<Light>());
    EXPECT_FLOAT_EQ(hero->GetComponent<Light>()->GetIntensity(), 2.5f);
    // The camera is not on the hero itself, so finding it with its depth shows that components of
    // child objects are loaded with their fields too.
    Ref<Camera> cam = hero->GetComponentInChildren<Camera>(true);
    ASSERT_TRUE(cam);
    EXPECT_FLOAT_EQ(cam->GetDepth(), 3.0f);
    EXPECT_EQ(GameObject::Find("Hero"), nullptr);  // a template stays out of the scene

    // Pixels against what Python's zlib wrote.
    for (const char* name : {"rgba", "rgb"}) {
        Ref<Texture2D> t = b->LoadAsset<Texture2D>(name);
        ASSERT_TRUE(t) << name;
        const json& px = expected[name];
        const bool alpha = std::string(name) == "rgba";
        EXPECT_EQ(t->GetFormat(), alpha ? TextureFormat::RGBA32 : TextureFormat::RGB24);
        // The script lists one entry per pixel, so the count pins down width times height before
        // the loop below relies on it.
        EXPECT_EQ(size_t(t->GetWidth() * t->GetHeight()), px.size());
        for (size_t i = 0; i < px.size(); ++i) {
            // The list runs row by row: x is the remainder and y the quotient of the index by the
            // width. At width 5, entry 7 is pixel (2, 1).
            ByteColor c = t->GetPixel32(int(i) % t->GetWidth(), int(i) / t->GetWidth());
            EXPECT_EQ(c.r, px[i][0].get<int>());
            EXPECT_EQ(c.g, px[i][1].get<int>());
            EXPECT_EQ(c.b, px[i][2].get<int>());
            // The RGB list has no fourth value to compare; such a texture must read as fully
            // opaque.
            EXPECT_EQ(c.a, alpha ? px[i][3].get<int>() : 255);
        }
    }
    EXPECT_EQ(b->LoadAsset<Texture2D>("rgba")->GetWidth(), 5);

    Ref<Material> mat = b->LoadAsset<Material>("hero_mat");
    ASSERT_TRUE(mat);
    // Equality of references means the same object: the material must share the bundle's shader
    // and texture rather than hold its own. The next line shows that loading also makes the shader
    // known to the global lookup by name.
    EXPECT_EQ(mat->GetShader(), b->LoadAsset<Shader>("Test/Lit"));
    EXPECT_EQ(Shader::Find("Test/Lit"), mat->GetShader());
    EXPECT_EQ(mat->GetRenderQueue(), 2450);
    EXPECT_EQ(mat->GetMainTexture(), b->LoadAsset<Texture2D>("rgba"));
    EXPECT_FLOAT_EQ(mat->GetFloat("_Gloss"), 0.25f);
    EXPECT_FLOAT_EQ(mat->GetColor("_Color").g, 0.5f);

    Ref<Font> font = b->LoadAsset<Font>("ui_font");
    ASSERT_TRUE(font);
    EXPECT_EQ(Hex(font->GetBytes()), expected["font"].get<std::string>());
    EXPECT_EQ(font->GetTableCount(), 2);

    Ref<AudioClip> beep = b->LoadAsset<AudioClip>("beep");
    ASSERT_TRUE(beep);
    EXPECT_EQ(beep->GetChannels(), 2);
    EXPECT_EQ(beep->GetFrequency(), 8000);
    EXPECT_FLOAT_EQ(beep->GetLength(), 1.5f);
    Ref<AudioClip> music = b->LoadAsset<AudioClip>("music");
    ASSERT_TRUE(music);
    EXPECT_EQ(music->GetChannels(), 1);
    EXPECT_EQ(music->GetFrequency(), 44100);
    EXPECT_FLOAT_EQ(music->GetLength(), 3.0f);

    Ref<AnimationClip> clip = b->LoadAsset<AnimationClip>("attack");
    ASSERT_TRUE(clip);
    EXPECT_FLOAT_EQ(clip->length, 1.25f);
    EXPECT_FLOAT_EQ(clip->frameRate, 24.0f);
    EXPECT_TRUE(clip->loop);
    ASSERT_EQ(clip->events.size(), 2u);
    EXPECT_EQ(clip->events[0].functionName, "OnStart");  // ordered by time
    EXPECT_EQ(clip->events[0].stringParameter, "go");
    EXPECT_EQ(clip->events[1].intParameter, 2);

    Ref<TextAsset> story = b->LoadAsset<TextAsset>("story");
    ASSERT_TRUE(story);
    EXPECT_EQ(Hex(story->GetBytes()), expected["story"].get<std::string>());
    EXPECT_EQ(story->GetText().substr(0, 4), "Once");

    Ref<Mesh> quad = b->LoadAsset<Mesh>("quad");
    ASSERT_TRUE(quad);
    EXPECT_EQ(quad->vertices.size(), 4u);
    EXPECT_EQ(quad->uv.size(), 4u);
    // Two triangles over four corners, sharing the edge from 0 to 2. The order of the indices is
    // part of the content, as it decides which side a triangle faces.
    EXPECT_EQ(quad->triangles, (std::vector<int32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_FLOAT_EQ(quad->GetBounds().size().x, 1.0f);

    Ref<DataAsset> parts = b->LoadAsset<DataAsset>("hero_parts");
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->GetType(), "AvatarPart");
    EXPECT_EQ(parts->GetField("slot"), "head");
    EXPECT_EQ(parts->GetField("ids"), json::array({3, 4}));

    // Every kind copies; the copy is its own object with the same content.
    for (const Ref<Object>& o : b->LoadAllAssets()) {
        // The reference here is typed as plain Object, so the copy has to pick its kind from the
        // object itself.
        Ref<Object> copy = CopyAsset(o.get());
        ASSERT_TRUE(copy) << o->GetName();
        EXPECT_NE(copy.get(), o.get());
        // typeid looks through a dereferenced pointer to the real class; on the references it
        // would compare Ref<Object> with itself and always agree. The ASSERT above keeps a null
        // copy from reaching it, which would throw.
        EXPECT_EQ(typeid(*copy.get()), typeid(*o.get()));
    }
    EXPECT_EQ(CopyAsset(b->LoadAsset<Texture2D>("rgb").get()).As<Texture2D>()->GetPixelData(),
              b->LoadAsset<Texture2D>("rgb")->GetPixelData());
    // A copied template becomes an ordinary object: it gets the "(Clone)" suffix and can be found
    // in the scene by path, while the template above could not.
    Ref<GameObject> clone = CopyAsset(hero.get()).As<GameObject>();
    EXPECT_EQ(clone->GetName(), "Hero(Clone)");
    EXPECT_TRUE(GameObject::Find("Hero(Clone)/Weapon"));
    EXPECT_EQ(log.Count(LogType::Error), 0) << log.Dump();
}

TEST_F(BundleTest, TemplateFieldsReferToObjectsOfTheBundle) {
    // The types must be registered before the load, since a template naming an unknown component
    // type refuses the whole bundle.
    ComponentRegistry::Register<RefHolder>("RefHolder");
    ComponentRegistry::Register<Light>("Light");
    const std::string dir = work.File("refs");
    std::string out;
    ASSERT_EQ(RunCommand("python3 " + kFixtures + " refs " + dir, &out), 0) << out;
    // Packs one subfolder into a bundle beside it and returns the tool's status. The tool is
    // another process that knows nothing of the registration above, so it cannot judge what kind
    // of object a RefHolder field takes; that is left to the loader.
    auto pack = [&](const std::string& name, std::string* msg) {
        return RunCommand(std::string(GAMEBUNDLE_EXE) + " pack " + dir + "/" + name + " " + dir + "/" + name + ".ab",
                          msg);
    };
    ASSERT_EQ(pack("good", &out), 0) << out;
    Ref<AssetBundle> b = AssetBundle::LoadFromFile(dir + "/good.ab");
    ASSERT_TRUE(b) << log.Dump();
    Ref<GameObject> button = b->GetMainAsset().As<GameObject>(), popup = b->LoadAsset<GameObject>("Popup");
    ASSERT_TRUE(button && popup);
    Ref<Texture2D> icon = b->LoadAsset<Texture2D>("icon"), icon2 = b->LoadAsset<Texture2D>("icon2");
    Ref<RefHolder> h = button->GetComponent<RefHolder>();
    ASSERT_TRUE(h);
    // The same object that LoadAsset gives, not one with equal content. The material reaches that
    // icon by a reference of its own two lines further on.
    EXPECT_EQ(h->texture, icon);
    EXPECT_EQ(h->texture->GetPixel32(1, 1).g, 100);
    EXPECT_EQ(h->material, b->LoadAsset<Material>("btn_mat"));
    EXPECT_EQ(h->material->GetMainTexture(), icon);
    ASSERT_TRUE(h->target);
    EXPECT_EQ(h->target->GetName(), "Label");
    // The target is a child inside the button's template, so this reference must survive as one
    // into the tree and can be redirected when the tree is copied.
    EXPECT_EQ(h->target->GetParentObject(), button.get());
    EXPECT_EQ(h->prefab, popup);
    EXPECT_EQ(h->frames, (std::vector<Ref<Texture2D>>{icon, icon2}));
    Ref<RefHolder> ph = popup->GetComponent<RefHolder>();
    ASSERT_TRUE(ph);
    EXPECT_EQ(ph->target, popup);  // the template itself, by its bundle id
    EXPECT_EQ(ph->texture, icon2);

    // A copy refers to its own objects; what lies outside the copied tree stays.
    Ref<GameObject> copy = GameObject::Instantiate(button);
    Ref<RefHolder> ch = copy->GetComponent<RefHolder>();
    ASSERT_TRUE(ch);
    ASSERT_TRUE(ch->target);
    // The copied target hangs under the copy. Had the reference been taken over unchanged, a
    // change made through the copy would have altered the template shared by later copies.
    EXPECT_EQ(ch->target->GetParentObject(), copy.get());
    EXPECT_FALSE(ch->target->IsTemplate());
    EXPECT_EQ(ch->prefab, popup);
    EXPECT_EQ(ch->texture, icon);
    // Here the template refers to its own root, so the redirecting must cover the root of the
    // copied tree and not just its children.
    Ref<GameObject> popupCopy = GameObject::Instantiate(popup);
    EXPECT_EQ(popupCopy->GetComponent<RefHolder>()->target, popupCopy);
    EXPECT_EQ(log.Count(LogType::Error), 0) << log.Dump();
    // Destroys the objects although icon and h are still held; the held references then test as
    // false instead of dangling.
    b->Unload(true);
    EXPECT_FALSE(icon);
    EXPECT_FALSE(h);  // the template and its components went with the bundle

    // Refused with one line: by the packer when an id is not there, by the
    // loader when the component's field wants another kind.
    struct Case {
        const char* name;
        // Whether the packer lets the case through. If so, the loader has to refuse it; if not, no
        // bundle is loaded at all.
        bool packs;
        // A part of the expected message, looked for in the packer's output or in the loader's
        // error line, depending on which of them refuses.
        const char* why;
    };
    const Case cases[] = {
        {"wrong_kind", true,
         "field 'texture' of RefHolder on 'Button' refers to id 3, Material 'btn_mat', not a Texture"},
        {"wrong_kind_object", true, "refers to id 2, Texture 'icon', not a GameObject"},
        {"wrong_kind_in_list", true, "field 'frames' of RefHolder on 'Button' refers to id 6, Shader"},
        {"no_such_field", true, "field 'colour' of RefHolder on 'Button' does not take a reference"},
        {"dangling", false, "field 'texture' of RefHolder on 'Button' refers to id 77, which the bundle does not hold"},
        {"other_template", false, "refers to id 101, an object inside another template"},
        {"id_clash", false, "duplicate id 2"},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so that the count of one below belongs to this bundle alone and a
        // second line about the same fault is noticed.
        log.Clear();
        ASSERT_EQ(pack(c.name, &out), c.packs ? 0 : 1) << c.name << out;
        if (!c.packs) {
            EXPECT_NE(out.find(c.why), std::string::npos) << c.name << out;
            continue;
        }
        EXPECT_FALSE(AssetBundle::LoadFromFile(dir + "/" + c.name + ".ab")) << c.name;
        EXPECT_EQ(log.Count(LogType::Error), 1) << c.name << log.Dump();
        EXPECT_TRUE(log.Contains(LogType::Error, c.why)) << c.name << log.Dump();
    }
    log.Clear();
    // This bundle comes ready-made from the script. The packer would have refused the missing id,
    // so loading it directly shows that the loader does not rely on the packer having looked.
    EXPECT_FALSE(AssetBundle::LoadFromFile(dir + "/hostile_dangling.ab"));
    EXPECT_EQ(log.Count(LogType::Error), 1) << log.Dump();
    EXPECT_TRUE(log.Contains(LogType::Error, "field 'frames' of RefHolder on 'T' refers to id 9")) << log.Dump();
    EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
    // Outside a bundle there is nothing to refer to.
    Ref<GameObject> scene = GameObject::Create("Plain");
    // The field takes a texture and the value has the form of a reference, but no bundle is being
    // loaded that could resolve id 2, so setField must report failure.
    Ref<RefHolder> plain = scene->AddComponent<RefHolder>();
    EXPECT_FALSE(ComponentRegistry::TypeOf<RefHolder>().setField(*plain, "texture", json{{"ref", 2}}));
}

TEST_F(BundleTest, JpegDecodesAsPillowDecodesIt) {
    // Pillow from Debian's python3-pil (the interpreter it installs for) is
    // built on the same libjpeg-turbo, so the pixels must agree exactly.
    const std::string py = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    const std::string dir = work.File("jpeg");
    std::string out;
    ASSERT_EQ(RunCommand(py + " " + kFixtures + " jpeg " + dir, &out), 0) << out;
    const json want = json::parse(Slurp(dir + "/expected.json"));
    // Rows from top index to last, three bytes a pixel with alpha left out, in the same
    // hexadecimal form as the script's "rgb" strings. A 2 by 1 image gives 12 digits.
    auto pixels = [](const Texture2D& t) {
        std::string rgb;
        for (int y = 0; y < t.GetHeight(); ++y) {
            for (int x = 0; x < t.GetWidth(); ++x) {
                ByteColor c = t.GetPixel32(x, y);
                rgb += {char(c.r), char(c.g), char(c.b)};
            }
        }
        return Hex(rgb);
    };
    for (const char* name : {"photo.jpg", "photo444.jpg", "progressive.jpg", "grey.jpg"}) {
        // Starts as an empty 0 by 0 texture; LoadImage has to set the size and format from the
        // file, which the checks below compare.
        Texture2D t(name, 0, 0);
        std::string err;
        ASSERT_TRUE(t.LoadImage(Slurp(dir + "/" + name), &err)) << name << ": " << err;
        const json& w = want[name];
        EXPECT_EQ(t.GetWidth(), w["width"].get<int>()) << name;
        EXPECT_EQ(t.GetHeight(), w["height"].get<int>()) << name;
        EXPECT_EQ(t.GetFormat(), TextureFormat::RGB24) << name;  // grey comes out as RGB too
        EXPECT_EQ(pixels(t), w["rgb"].get<std::string>()) << name;
    }
    // Packed from its file, the bundle's texture holds the same pixels.
    ASSERT_EQ(RunCommand(std::string(GAMEBUNDLE_EXE) + " pack " + dir + " " + dir + "/photo.ab", &out), 0) << out;
    Ref<AssetBundle> b = AssetBundle::LoadFromFile(dir + "/photo.ab");
    ASSERT_TRUE(b) << log.Dump();
    Ref<Texture2D> photo = b->GetMainAsset().As<Texture2D>();
    ASSERT_TRUE(photo);
    EXPECT_EQ(pixels(*photo), want["photo.jpg"]["rgb"].get<std::string>());
    // A JPEG cut short is refused, not half-decoded.
    Texture2D cut("cut", 0, 0);
    // The first half still begins like a proper JPEG, so recognising the file type is not enough:
    // the decoder must notice that the data ends early and report it.
    const std::string bytes = Slurp(dir + "/photo.jpg");
    EXPECT_FALSE(cut.LoadImage(bytes.substr(0, bytes.size() / 2)));
}

// Reads the packer's output with a second, independent zip implementation, so a mistake shared by
// the engine's writer and reader would still show.
TEST_F(BundleTest, PythonZipfileReadsTheContainer) {
    std::string path = PackEveryKind(), out;
    ASSERT_EQ(RunCommand("python3 " + kFixtures + " read " + path, &out), 0) << out;
    // The script prints its findings as JSON. RunCommand joins standard error to it, so a warning
    // printed by Python would make this parse throw.
    json z = json::parse(out);
    EXPECT_TRUE(z["bad"].is_null());  // every CRC checks out
    EXPECT_EQ(z["manifest"]["format"], "gamebundle");
    EXPECT_EQ(z["manifest"]["name"], "every_kind");
    // Id 1 is the template that the loader returned as the main asset in the round trip test.
    EXPECT_EQ(z["manifest"]["main"], (json{{"id", 1}, {"kind", "Template"}}));
    EXPECT_EQ(z["objects"]["objects"].size(), 12u);
    std::vector<std::string> names = z["names"];
    EXPECT_NE(std::find(names.begin(), names.end(), "data/2.png"), names.end());
}

TEST_F(BundleTest, APackedPngKeepsItsFileSize) {
    // This log is the tool's output and hides the harness's, hence this->log further down.
    std::string src = work.File("bigpng"), out = work.File("big_png.ab"), log;
    ASSERT_EQ(RunCommand("python3 " + kFixtures + " bigpng " + src, &log), 0) << log;
    ASSERT_EQ(RunCommand(std::string(GAMEBUNDLE_EXE) + " pack " + src + " " + out, &log), 0) << log;
    const uintmax_t png = std::filesystem::file_size(src + "/big.png");
    // The file itself plus the container's manifest, objects and directory.
    EXPECT_LT(std::filesystem::file_size(out), png + 2048) << png;
    // The size limit above allows 2048 bytes beyond the image file for the rest of the container,
    // so storing the picture in some larger form would fail it. The load that follows shows that
    // the small bundle still decodes in full.
    Ref<AssetBundle> b = AssetBundle::LoadFromFile(out);
    ASSERT_TRUE(b) << this->log.Dump();
    Ref<Texture2D> t = b->GetMainAsset().As<Texture2D>();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->GetWidth(), 512);
    EXPECT_EQ(t->GetHeight(), 512);
    for (int x : {0, 17, 300, 511}) {
        for (int y : {0, 255, 511}) {
            ByteColor c = t->GetPixel32(x, y);
            // The fixture's red is x with its low four bits cleared, cut to one byte: 17 gives 16,
            // 300 (0x12C) gives 32 and 511 gives 240. Green follows y in the same way, so swapped
            // axes show up.
            EXPECT_EQ(c.r, x & 0xF0);
            EXPECT_EQ(c.g, y & 0xF0);
            EXPECT_EQ(c.b, 90);
            EXPECT_EQ(c.a, 255);
        }
    }
    b->Unload(true);
}

// Decoded pixels count against the budget of every texture of the process:
// one small image standing for many large textures is refused with one line
// once they would pass it, and what the textures hold is given back.
TEST_F(BundleTest, DecodedPixelsCountAgainstTheTextureBudget) {
    std::string dir = work.File("hostile"), out;
    ASSERT_EQ(RunCommand("python3 " + kFixtures + " hostile " + dir, &out), 0) << out;
    const std::string path = dir + "/shared_png.ab";
    // Textures made elsewhere in the process may already be counted, so all figures below are
    // relative to this one.
    const uint64_t before = Texture2D::PixelBytesInUse();
    // Room for 10 MiB more. Each image decodes to 4 MiB, so two fit and the third finds 2 MiB
    // (2097152 bytes) left: that is the texture named T2 in the message.
    Texture2D::SetPixelBudget(before + (10u << 20));
    EXPECT_FALSE(AssetBundle::LoadFromFile(path));
    EXPECT_FALSE(AssetBundle::LoadFromMemory(Slurp(path)));
    EXPECT_EQ(log.Count(LogType::Error), 2) << log.Dump();
    EXPECT_EQ(log.Count(LogType::Error,
                        "Texture 'T2' (id 4): PNG: decoded, the image takes 4194304 bytes, more than "
                        "the 2097152 its texture budget has left (every texture of the process, " +
                            std::to_string(before + (10u << 20)) + " bytes)"),
              2)
        << log.Dump();
    // The two textures decoded before the refusal have given their bytes back, in both attempts.
    EXPECT_EQ(Texture2D::PixelBytesInUse(), before);
    {
        // 2048 by 2048 pixels at four bytes are 16 MiB, over the 10 MiB left. A constructor has no
        // result to fail with, so the texture is left without size and the reason goes to the log.
        Ref<Texture2D> big = MakeRef<Texture2D>("big", 2048, 2048);
        EXPECT_EQ(big->GetWidth(), 0);
        EXPECT_TRUE(log.Contains(LogType::Error, "Texture2D 'big': its 16777216 bytes of pixels would pass the"));
    }
    // The budget holds for the process, so leaving it lowered would fail later tests. Only EXPECT
    // is used since it was lowered; an ASSERT there could return before this line.
    Texture2D::SetPixelBudget(Texture2D::kPixelBudgetBytes);
    log.Clear();
    Ref<AssetBundle> b = AssetBundle::LoadFromFile(path);
    ASSERT_TRUE(b) << log.Dump();
    // The same bundle fits the full budget: twelve textures of 4 MiB, 48 MiB in all, each counted
    // although they stand for one image.
    EXPECT_EQ(Texture2D::PixelBytesInUse(), before + 12 * (4u << 20));
    b->Unload(true);
    // The count is read again only after the bundle is unloaded, the last reference dropped and a
    // frame run.
    b.reset();
    Step(1);
    EXPECT_EQ(Texture2D::PixelBytesInUse(), before);
}

// Each container has one fault and must give nothing but a single line that names it. Afterwards
// sound bundles are loaded, which shows that the refusals did not come from limits set too low.
TEST_F(BundleTest, HostileBundlesAreRefusedWithOneLineAndNone) {
    std::string dir = work.File("hostile"), out;
    ASSERT_EQ(RunCommand("python3 " + kFixtures + " hostile " + dir, &out), 0) << out;
    ComponentRegistry::Register<Light>("Light");
    struct Case {
        const char* file;
        // The part of the message that identifies the fault. A refusal for another reason would
        // miss the check this case is meant for.
        const char* why;
    };
    // The last entry declares 524288000 bytes (500 MiB) and holds 3145728 (3 MiB): the message
    // must give both, so the declared size is compared with what is really there.
    const Case cases[] = {
        {"truncated.ab", "not a readable bundle container"},
        {"not_a_zip.ab", "not a readable bundle container"},
        {"huge_size.ab", "more than allowed"},
        {"huge_texture.ab", "outside the allowed range"},
        {"short_pixels.ab", "pixel entry holds 100 bytes"},
        {"corrupt_pixels.ab", "'data/2.pixels' is truncated or damaged (CRC error)"},
        {"big_corrupt.ab", "'data/2.pixels' is truncated or damaged (CRC error)"},
        {"dotdot.ab", "holds \"..\""},
        {"absolute.ab", "absolute"},
        {"backslash.ab", "backslash"},
        {"duplicate_id.ab", "duplicate id 1"},
        {"unknown_type.ab", "unknown component type 'NoSuchType'"},
        {"unknown_kind.ab", "unknown kind 'Spell'"},
        {"wrong_main_kind.ab", "declared a Texture but id 1 is a Template"},
        {"dangling_main.ab", "main asset id 9 is not in the bundle"},
        {"dangling_ref.ab", "refers to id 40"},
        {"wrong_ref_kind.ab", "not a Texture"},
        {"bad_version.ab", "version 99"},
        {"not_an_image.ab", "neither PNG nor JPEG"},
        {"deep_manifest.ab", "'manifest.json' is nested deeper than 256 levels"},
        {"deep_objects.ab", "'objects.json' is nested deeper than 256 levels"},
        {"high_ratio.ab", "'data/zeros.bin' inflates"},
        {"high_ratio_total.ab", "the entries inflate"},
        {"overdeclared.ab", "'data/2.txt' is truncated: it holds 3145728 of the 524288000 bytes it declares"},
    };
    for (const Case& c : cases) {
        log.Clear();
        std::string path = dir + "/" + c.file;
        EXPECT_FALSE(AssetBundle::LoadFromFile(path)) << c.file;
        // Counted before the memory load below, which logs a line of its own.
        EXPECT_EQ(log.Count(LogType::Error), 1) << c.file << "\n" << log.Dump();
        EXPECT_TRUE(log.Contains(c.why)) << c.file << "\n" << log.Dump();
        std::string bytes = Slurp(path);
        EXPECT_FALSE(AssetBundle::LoadFromMemory(bytes)) << c.file;
    }
    EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
    // The packer's check refuses them too.
    for (const char* f :
         {"dotdot.ab", "absolute.ab", "truncated.ab", "huge_size.ab", "duplicate_id.ab", "high_ratio.ab"}) {
        // The tool exits with 1 and says "refused"; RunCommand's -1 for a crash would not match.
        EXPECT_EQ(RunCommand(std::string(GAMEBUNDLE_EXE) + " check " + dir + "/" + f, &out), 1) << f << out;
        EXPECT_NE(out.find("refused"), std::string::npos) << out;
    }
    // The counterpart to the loop above: a sound bundle passes the same command, so status 1 there
    // came from the files.
    EXPECT_EQ(RunCommand(std::string(GAMEBUNDLE_EXE) + " check " + dir + "/good.ab", &out), 0) << out;
    // Must load: the limits on inflating that stop the high_ratio bundles must not reach this one.
    Ref<AssetBundle> zeros = AssetBundle::LoadFromFile(dir + "/small_zeros.ab");
    EXPECT_TRUE(zeros) << log.Dump();
    if (zeros) zeros->Unload(true);
    // A large stored entry read straight from the file and from memory.
    Ref<AssetBundle> big = AssetBundle::LoadFromFile(dir + "/big_pixels.ab");
    ASSERT_TRUE(big) << log.Dump();
    Ref<Texture2D> tex = big->GetMainAsset().As<Texture2D>();
    ASSERT_TRUE(tex);
    // Index 1048575, the last byte of 512 by 512 pixels at four bytes. A read that stops short or
    // is shifted shows here first.
    const size_t last = size_t(512) * 512 * 4 - 1;
    // The fixture's pattern for a byte, from its index: here 7340025 + 2047 = 7342072, whose low
    // eight bits are 248.
    EXPECT_EQ(tex->GetPixelData()[last], uint8_t((last * 7 + (last >> 9)) & 0xFF));
    // Unloaded first, because the memory load below carries the same bundle name and would be
    // refused while this one is loaded.
    big->Unload(true);
    Ref<AssetBundle> fromMemory = AssetBundle::LoadFromMemory(Slurp(dir + "/big_pixels.ab"));
    ASSERT_TRUE(fromMemory) << log.Dump();
    EXPECT_EQ(fromMemory->GetMainAsset().As<Texture2D>()->GetPixelData()[last],
              uint8_t((last * 7 + (last >> 9)) & 0xFF));
    fromMemory->Unload(true);
    // A refused bundle leaves nothing behind: the good one still loads.
    EXPECT_TRUE(AssetBundle::LoadFromFile(dir + "/good.ab"));
}

// Containers as other zip writers lay them out load whole, from a file and
// from memory: an archive comment (short, and past a first read of the
// file's end), a directory of many entries, long extra fields in the local
// headers.
TEST_F(BundleTest, ContainerLayoutsOfOtherWritersLoad) {
    std::string dir = work.File("layouts"), out;
    ASSERT_EQ(RunCommand("python3 " + kFixtures + " layouts " + dir, &out), 0) << out;
    const std::string pixels = Slurp(dir + "/pixels.bin");
    // Slurp returns an empty string for a missing file, so the size is checked before it serves as
    // the reference: 16384 bytes.
    ASSERT_EQ(pixels.size(), size_t(64) * 64 * 4);
    for (const char* file : {"plain.ab", "short_comment.ab", "long_comment.ab", "many_entries.ab", "long_extra.ab"}) {
        // File and memory are tried separately for each layout, as the directory at the end must
        // be found in both.
        for (bool fromMemory : {false, true}) {
            log.Clear();
            Ref<AssetBundle> b = fromMemory ? AssetBundle::LoadFromMemory(Slurp(dir + "/" + file))
                                            : AssetBundle::LoadFromFile(dir + "/" + file);
            ASSERT_TRUE(b) << file << "\n" << log.Dump();
            Ref<Texture2D> tex = b->GetMainAsset().As<Texture2D>();
            ASSERT_TRUE(tex) << file;
            const PixelBuffer& got = tex->GetPixelData();
            // Compared inside EXPECT_TRUE so that a mismatch prints the file's name and not two
            // strings of 16384 bytes.
            EXPECT_TRUE(std::string(got.begin(), got.end()) == pixels) << file;
            EXPECT_EQ(log.Count(LogType::Error), 0) << file << "\n" << log.Dump();
            // Frees the name for the next round, which loads the same bundle from the other
            // source.
            b->Unload(true);
        }
    }
}

// A container cut inside any of its headers, or with a spoilt signature,
// is refused for what is wrong with it: never a file that is missing, nor
// "no error".
TEST_F(BundleTest, DamagedHeadersAreRefusedForTheirRealCause) {
    std::string dir = work.File("damaged"), out;
    ASSERT_EQ(RunCommand("python3 " + kFixtures + " damaged " + dir, &out), 0) << out;
    // Counts the files really tried. The folder is walked instead of listed by name, so a script
    // that wrote nothing would otherwise pass without a single check.
    int cases = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string path = entry.path().string(), file = entry.path().filename().string();
        if (file == "good.ab") continue;
        ++cases;
        log.Clear();
        EXPECT_FALSE(AssetBundle::LoadFromFile(path)) << file;
        EXPECT_FALSE(AssetBundle::LoadFromMemory(Slurp(path))) << file;
        // One line from the file and one from memory; the tool's output is kept apart in out.
        EXPECT_EQ(log.Count(LogType::Error), 2) << file << "\n" << log.Dump();
        EXPECT_EQ(RunCommand(std::string(GAMEBUNDLE_EXE) + " check " + path, &out), 1) << file << out;
        // Log and tool output are joined, so the wording checks below hold for the loader and the
        // tool at once.
        const std::string said = log.Dump() + out;
        // Texts that would come from an error code which has nothing to do with the damage, and
        // empty parentheses, which mean that no cause was given.
        for (const char* wrong : {"No such file", "No error", "()"})
            EXPECT_EQ(said.find(wrong), std::string::npos) << file << " says \"" << wrong << "\":\n" << said;
        EXPECT_NE(said.find("not a readable bundle container ("), std::string::npos) << file << "\n" << said;
    }
    EXPECT_GE(cases, 30);
    EXPECT_EQ(RunCommand(std::string(GAMEBUNDLE_EXE) + " check " + dir + "/good.ab", &out), 0) << out;
}

// A loaded name stays taken until Unload, whether or not the objects are destroyed with it;
// loading the same bytes again then works.
TEST_F(BundleTest, ABundleWhoseNameIsLoadedIsRefusedUntilUnloaded) {
    std::string bytes = SmallAssetBundle("ui_bag");
    Ref<AssetBundle> first = AssetBundle::LoadFromMemory(bytes);
    ASSERT_TRUE(first);
    EXPECT_FALSE(AssetBundle::LoadFromMemory(bytes));
    EXPECT_TRUE(log.Contains(LogType::Error, "another bundle with the same name is already loaded"));
    EXPECT_EQ(AssetBundle::GetAllLoadedAssetBundles().size(), 1u);
    first->Unload(false);
    EXPECT_FALSE(first);  // an unloaded bundle reads as none
    EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
    EXPECT_TRUE(AssetBundle::LoadFromMemory(bytes));
}

// The loader finds bundles by file name, the engine by manifest name: two
// files with one manifest name are named in the refusal, and the packer will
// not write a manifest name that differs from the file's.
TEST_F(BundleTest, OneManifestNameInTwoFilesIsNamedAndThePackerRefusesIt) {
    // The same bytes go into two files, so the manifest name is equal while the file names differ.
    const std::string bytes = SmallAssetBundle("ui_bag");
    const std::string a = work.Write("ui_bag.ab", bytes), b = work.Write("ui_bag_old.ab", bytes);
    Ref<AssetBundle> first = AssetBundle::LoadFromFile(a);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetSource(), a);
    EXPECT_FALSE(AssetBundle::LoadFromFile(b));
    // A single line has to name both files, the refused one and the one already loaded, since the
    // shared manifest name alone would not tell them apart.
    ASSERT_EQ(log.Count(LogType::Error), 1) << log.Dump();
    EXPECT_TRUE(log.Contains(LogType::Error, "(" + b + ")")) << log.Dump();
    EXPECT_TRUE(log.Contains(LogType::Error, "(" + a + "): both files carry the manifest name 'ui_bag'")) << log.Dump();
    first->Unload(true);

    // A source folder with one text asset. Only its manifest changes between the two packs below,
    // so the name alone decides whether the packer accepts it.
    work.Write("src/objects.json", json{{"objects", {{{"id", 1}, {"kind", "TextAsset"}, {"text", "x"}}}}}.dump());
    std::string out;
    work.Write("src/manifest.json", json{{"name", "ui_bag"}, {"main", 1}}.dump());
    EXPECT_EQ(
        RunCommand(std::string(GAMEBUNDLE_EXE) + " pack " + work.File("src") + " " + work.File("ui_new.ab"), &out), 1);
    EXPECT_NE(out.find("'ui_bag' differs from the file name 'ui_new.ab'"), std::string::npos) << out;
    // A refused pack leaves no output behind, so the file found after the second pack can only
    // come from that one.
    EXPECT_FALSE(std::filesystem::exists(work.File("ui_new.ab")));
    // Without a name the file's name is the bundle's.
    work.Write("src/manifest.json", json{{"main", 1}}.dump());
    ASSERT_EQ(
        RunCommand(std::string(GAMEBUNDLE_EXE) + " pack " + work.File("src") + " " + work.File("ui_new.ab"), &out), 0)
        << out;
    Ref<AssetBundle> packed = AssetBundle::LoadFromFile(work.File("ui_new.ab"));
    ASSERT_TRUE(packed);
    EXPECT_EQ(packed->GetName(), "ui_new");
}

// `check` accepts what the client loads and nothing else: the client's own
// component types (a system type passes, a type only this test registered
// does not), and a main asset for an asset bundle. `pack` follows no link out
// of its source folder; `list` names a file that is not there.
TEST_F(BundleTest, TheToolChecksAsTheClientLoads) {
    ComponentRegistry::Register<RefHolder>("RefHolder");
    // Writes a bundle that varies in one point: its kind, the component type of its template (none
    // if the string is empty) and whether a main asset is set. A scene bundle also gets one scene
    // without objects.
    auto write = [&](const std::string& name, BundleKind kind, const std::string& type, bool main) {
        BundleWriter w(name, kind);
        json doc = {{"name", name}};
        if (!type.empty()) doc["components"] = {{{"type", type}}};
        int id = w.AddTemplate(name, doc);
        if (main) w.SetMainAsset(id, AssetKind::Template);
        if (kind == BundleKind::Scene) w.AddScene("S", json{{"objects", json::array()}});
        std::string path = work.File(name + ".ab"), error;
        EXPECT_TRUE(w.WriteFile(path, error)) << error;
        return path;
    };
    struct Case {
        std::string path;
        int status;
        const char* says;
    };
    // The bundles are written while this table is built, before the loop starts. CSceneDepend
    // passes without being registered here, because the tool has its own list; RefHolder fails
    // although it is registered here, for the same reason.
    const Case cases[] = {
        {write("ui_client_type", BundleKind::Asset, "CSceneDepend", true), 0, "ok"},
        {write("ui_test_type", BundleKind::Asset, "RefHolder", true), 1, "unknown component type 'RefHolder'"},
        {write("ui_no_main", BundleKind::Asset, "", false), 1, "without a main asset"},
        {write("sce_no_main", BundleKind::Scene, "", false), 0, "ok"},
        {work.File("ui_missing.ab"), 1, "ui_missing.ab' does not exist"},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(RunCommand(std::string(GAMEBUNDLE_EXE) + " check " + c.path, &out), c.status) << c.path << out;
        EXPECT_NE(out.find(c.says), std::string::npos) << c.path << out;
    }
    std::string out;
    EXPECT_EQ(RunCommand(std::string(GAMEBUNDLE_EXE) + " list " + work.File("ui_missing.ab"), &out), 1);
    EXPECT_NE(out.find("ui_missing.ab' does not exist"), std::string::npos) << out;

    // A source folder whose text file is a link to a file outside it.
    work.Write("secret.txt", "outside");
    // A real file inside the folder, for the link that is allowed.
    work.Write("src/inside.txt", "inside");
    std::filesystem::create_symlink(work.File("secret.txt"), work.File("src/leak.txt"));
    // A relative link is resolved from the folder it lies in, so this one stays inside src; the
    // one above holds a path that leads out of it.
    std::filesystem::create_symlink("inside.txt", work.File("src/alias.txt"));
    work.Write("src/manifest.json", json{{"main", 1}}.dump());
    // Rewrites objects.json to name the given file and packs again, so both links are tried with
    // the same folder and differ only in where they lead.
    auto pack = [&](const std::string& file) {
        work.Write("src/objects.json",
                   json{{"objects", {{{"id", 1}, {"kind", "TextAsset"}, {"name", "t"}, {"file", file}}}}}.dump());
        return RunCommand(std::string(GAMEBUNDLE_EXE) + " pack " + work.File("src") + " " + work.File("ui_txt.ab"),
                          &out);
    };
    EXPECT_EQ(pack("leak.txt"), 1);
    EXPECT_NE(out.find("leads out of the source folder"), std::string::npos) << out;
    // Nothing was written for the refused link, so the bundle loaded below is the one packed from
    // the alias.
    EXPECT_FALSE(std::filesystem::exists(work.File("ui_txt.ab")));
    EXPECT_EQ(pack("alias.txt"), 0) << out;  // a link that stays inside is fine
    Ref<AssetBundle> b = AssetBundle::LoadFromFile(work.File("ui_txt.ab"));
    ASSERT_TRUE(b);
    ASSERT_TRUE(b->GetMainAsset().As<TextAsset>());
    EXPECT_EQ(b->GetMainAsset().As<TextAsset>()->GetText(), "inside");
}

// Follows the twelve assets through unloading. Kept ones live as long as something refers to them,
// and each sweep returns how many it removed, so the counts show which reference was holding what.
TEST_F(BundleTest, UnloadKeepsOrDestroysTheObjectsTaken) {
    std::string path = PackEveryKind();
    for (bool destroy : {false, true}) {
        Ref<AssetBundle> b = AssetBundle::LoadFromFile(path);
        ASSERT_TRUE(b) << log.Dump();
        Ref<GameObject> hero = b->GetMainAsset().As<GameObject>();
        Ref<Texture2D> tex = b->LoadAsset<Texture2D>("rgba");
        ASSERT_TRUE(hero && tex);
        b->Unload(destroy);
        // A destroyed object reads as none through a reference that is still held.
        EXPECT_EQ(static_cast<bool>(hero), !destroy);
        EXPECT_EQ(static_cast<bool>(tex), !destroy);
        if (!destroy) {
            EXPECT_EQ(tex->GetWidth(), 5);
        }
    }
    // Kept assets go once nothing holds them; destroying one needs consent.
    EXPECT_EQ(AssetBundle::UnloadUnusedAssets(), 12u);  // the first round's
    Ref<AssetBundle> b = AssetBundle::LoadFromFile(path);
    Ref<Material> mat = b->LoadAsset<Material>("hero_mat");
    // Taken from the material, not from the bundle: the test now holds both the material and its
    // texture.
    Ref<Texture2D> tex = mat->GetMainTexture();
    GameObject::DestroyImmediate(tex);
    EXPECT_TRUE(tex);
    EXPECT_TRUE(log.Contains(LogType::Error, "Destroying assets is not permitted"));
    // From here the counts add up to the twelve assets: nine go at once, two when the material is
    // let go, and one when the texture is.
    b->Unload(false);
    // Twelve kept; we hold the material, which holds the texture and the shader.
    EXPECT_EQ(AssetBundle::UnloadUnusedAssets(), 9u);
    EXPECT_TRUE(Shader::Find("Test/Lit"));
    EXPECT_TRUE(mat);
    EXPECT_TRUE(tex);
    // The material was also what kept the shader alive, so one sweep has to remove both; a sweep
    // that did not look again after removing the material would return 1.
    mat.reset();
    EXPECT_EQ(AssetBundle::UnloadUnusedAssets(), 2u);  // the material, then its shader
    EXPECT_FALSE(Shader::Find("Test/Lit"));
    EXPECT_TRUE(tex);  // we still hold it
    EXPECT_EQ(tex->GetWidth(), 5);
    tex.reset();
    EXPECT_EQ(AssetBundle::UnloadUnusedAssets(), 1u);
    EXPECT_EQ(AssetBundle::UnloadUnusedAssets(), 0u);
}

TEST_F(BundleTest, AsyncRequestOverFileUrlPlainPathAndHttp) {
    std::string bytes = SmallAssetBundle("async_bag");
    std::string path = work.Write("async_bag.ab", bytes);
    support::HttpPeer peer;
    ASSERT_TRUE(peer.Ok());
    // Raw bundle bytes are not valid text for a JSON string, so the route carries them in base64.
    std::string enc = Base64(bytes);
    peer.Route("/b/async_bag.ab", json{{"body_b64", enc}});
    peer.Route("/b/garbage.ab", json{{"body", "not a bundle"}});

    // Three ways to name the same bytes. Their results must not differ, so all rounds share the
    // checks.
    for (const std::string& url : {"file://" + path, path, peer.Url("/b/async_bag.ab")}) {
        Ref<BundleRequest> r = BundleRequest::Get(url);
        r->Send();
        // Not finished straight after Send, even for a local file: callers may set themselves up
        // to wait without missing the end.
        EXPECT_FALSE(r->IsDone());
        ASSERT_TRUE(StepUntilReal([&] { return r->IsDone(); })) << url;
        EXPECT_EQ(r->GetError(), "") << url;
        ASSERT_TRUE(r->GetAssetBundle()) << url << log.Dump();
        EXPECT_EQ(r->GetAssetBundle()->GetName(), "async_bag");
        EXPECT_EQ(std::string(r->GetData().begin(), r->GetData().end()), bytes);
        EXPECT_FLOAT_EQ(r->GetProgress(), 1.0f);
        // Each round loads the same bundle name, so it has to be free again before the next.
        r->GetAssetBundle()->Unload(true);
    }

    // Completion inside a task, and the failures: missing file, HTTP error, bad bytes.
    struct Outcome {
        std::string error;
        bool bundle = true;
    };
    std::vector<Outcome> outcomes;
    // The url is taken by value on purpose: the coroutine goes on after the call has returned,
    // when a reference to the caller's temporary string would be dead. The captured outcomes and
    // the lambda itself must also live until the tasks end, which the wait below sees to.
    auto task = [&](std::string url) -> Task {
        Ref<BundleRequest> r = BundleRequest::Get(url);
        r->Send();
        co_await r;
        outcomes.push_back({r->GetError(), static_cast<bool>(r->GetAssetBundle())});
    };
    GetEngine().StartTask(task(work.File("missing.ab")));
    GetEngine().StartTask(task(peer.Url("/b/nothing.ab")));
    GetEngine().StartTask(task(peer.Url("/b/garbage.ab")));
    // The three requests run side by side and may end in any order, so only the number is awaited
    // and the same checks are made on each outcome.
    ASSERT_TRUE(StepUntilReal([&] { return outcomes.size() == 3; }));
    for (const Outcome& o : outcomes) {
        EXPECT_FALSE(o.bundle);
        EXPECT_FALSE(o.error.empty());
    }
    EXPECT_TRUE(log.Contains(LogType::Error, "is refused: not a readable bundle container"));
}

TEST_F(BundleTest, SceneLoadsByNameWhileItsBundleIsLoaded) {
    std::string path = WriteSceneBundle();
    // The scene's name means nothing before the bundle is loaded, which makes the later success
    // attributable to the bundle.
    EXPECT_FALSE(SceneManager::LoadScene("Town"));
    Ref<AssetBundle> b = AssetBundle::LoadFromFile(path);
    ASSERT_TRUE(b) << log.Dump();
    EXPECT_TRUE(b->IsSceneBundle());
    EXPECT_EQ(b->GetAllScenePaths(), std::vector<std::string>{"Town"});
    ASSERT_TRUE(SceneManager::LoadScene("Town"));
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Town");
    EXPECT_TRUE(GameObject::Find("Square/Fountain"));

    // Asynchronously, with progress.
    std::shared_ptr<SceneLoadOperation> op = SceneManager::LoadSceneAsync("Town");
    ASSERT_TRUE(op);
    EXPECT_FALSE(op->IsDone());
    // Before the next frame the operation stands at 0.9 and is not done; a single Step completes
    // it and brings it to 1.
    EXPECT_FLOAT_EQ(op->GetProgress(), 0.9f);
    int loadsBefore = SceneManager::GetLoadCount();
    Step();
    EXPECT_TRUE(op->IsDone());
    EXPECT_FLOAT_EQ(op->GetProgress(), 1.0f);
    // Exactly one more load. The objects of the earlier load have the same names, so finding
    // Fountain alone would not prove that the scene was loaded again.
    EXPECT_EQ(SceneManager::GetLoadCount(), loadsBefore + 1);
    EXPECT_TRUE(GameObject::Find("Square/Fountain"));

    // Even an unload that keeps objects takes the scene's name away, for both the direct and the
    // asynchronous load.
    b->Unload(false);
    log.Clear();
    EXPECT_FALSE(SceneManager::LoadScene("Town"));
    EXPECT_FALSE(SceneManager::LoadSceneAsync("Town"));
}

TEST_F(BundleTest, DemoBundlesArePackedByTheBuild) {
    for (const char* name : {"ui_login", "sce_town"}) {
        std::string path = std::string(GAMEBUNDLE_EXE);
        // Goes from the tool's path to the bundles folder beside app: "/b/app/gamebundle" becomes
        // "/b/bundles/ui_login.ab". The last "/app/" is used, so one higher up in the path does no
        // harm.
        path = path.substr(0, path.rfind("/app/")) + "/bundles/" + name + ".ab";
        // The reference ends with each round but the bundle stays loaded, as it is not unloaded;
        // loading Town and finding ui_login below depend on that.
        Ref<AssetBundle> b = AssetBundle::LoadFromFile(path);
        ASSERT_TRUE(b) << path << log.Dump();
        EXPECT_EQ(b->GetName(), name);
    }
    ASSERT_TRUE(SceneManager::LoadScene("Town"));
    EXPECT_TRUE(GameObject::Find("Square/Fountain"));
    Ref<AssetBundle> ui = AssetBundle::FindLoaded("ui_login");
    EXPECT_EQ(ui->LoadAsset<Material>("button_mat")->GetMainTexture()->GetWidth(), 16);
}

}  // namespace

TEST_F(BundleTest, ResourcesLoadShippedImagesAndFonts) {
    std::string out;
    // Written into the harness's own resources folder, which is where Resources::Load looks.
    ASSERT_EQ(RunCommand("python3 " + kFixtures + " resources " + resources.Path(), &out), 0) << out;

    // Same formula as the fixture; RGB images read alpha as opaque.
    auto expect = [](int x, int y, bool alpha) {
        // Each channel depends on the position in its own way, so swapped axes or channels are
        // caught. Pixel (2, 1) with alpha is 90, 70, 44, 215.
        return ByteColor(uint8_t(10 + 40 * x), uint8_t(20 + 50 * y), uint8_t(30 + 7 * x * y),
                         alpha ? uint8_t(255 - 10 * x - 20 * y) : uint8_t(255));
    };
    struct Image {
        const char* path;
        int width, height;
        TextureFormat format;
    };
    for (const Image& c :
         {Image{"texture/rgba", 3, 2, TextureFormat::RGBA32}, Image{"texture/rgb", 2, 3, TextureFormat::RGB24}}) {
        Ref<Texture2D> t = Resources::Load<Texture2D>(c.path);
        ASSERT_TRUE(t) << c.path << log.Dump();
        // Drops the eight characters of "texture/": an asset is named by the last part of its
        // path.
        EXPECT_EQ(t->GetName(), std::string(c.path).substr(8));
        EXPECT_EQ(t->GetWidth(), c.width);
        EXPECT_EQ(t->GetHeight(), c.height);
        EXPECT_EQ(t->GetFormat(), c.format);
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                ByteColor want = expect(x, y, c.format == TextureFormat::RGBA32), got = t->GetPixel32(x, y);
                EXPECT_TRUE(got.r == want.r && got.g == want.g && got.b == want.b && got.a == want.a)
                    << c.path << " at " << x << "," << y;
            }
        }
    }
    Ref<Font> sans = Resources::Load<Font>("font/sans");
    ASSERT_TRUE(sans) << log.Dump();
    EXPECT_EQ(sans->GetName(), "sans");
    EXPECT_EQ(sans->GetTableCount(), 2);
    Ref<Font> serif = Resources::Load<Font>("font/serif");
    ASSERT_TRUE(serif) << log.Dump();
    EXPECT_EQ(serif->GetBytes(), Slurp(resources.File("font/serif.otf")));
    // Not only free of errors: loading good files must log nothing at all.
    EXPECT_TRUE(log.Lines().empty()) << log.Dump();

    // Bad files give one error line naming the file; missing, escaping and
    // wrong-kind paths give none and no error.
    struct Bad {
        // Wrapped in a function because the kind to load is a template argument and differs from
        // row to row.
        std::function<bool()> load;
        const char* line;  // expected error text, or null for no error
    };
    const std::vector<Bad> bad = {
        {[] { return bool(Resources::Load<Texture2D>("texture/bad")); }, "bad.png' is not a readable image"},
        {[] { return bool(Resources::Load<Font>("font/bad")); }, "bad.ttf' is not a font file"},
        {[] { return bool(Resources::Load<Texture2D>("texture/missing")); }, nullptr},
        {[] { return bool(Resources::Load<Texture2D>("font/sans")); }, nullptr},
        {[] { return bool(Resources::Load<Font>("texture/rgba")); }, nullptr},
        {[] { return bool(Resources::Load<Texture2D>("../gametest/texture/rgba")); }, nullptr},
        {[] { return bool(Resources::Load<Font>("/etc/fonts/x")); }, nullptr},
    };
    for (size_t i = 0; i < bad.size(); ++i) {
        log.Clear();
        EXPECT_FALSE(bad[i].load()) << i;
        // A null text still checks something: a missing file or a wrong kind is an ordinary
        // answer, so it must stay silent in the error log.
        if (bad[i].line) {
            EXPECT_EQ(log.Count(LogType::Error), 1) << i << log.Dump();
            EXPECT_TRUE(log.Contains(LogType::Error, bad[i].line)) << i << log.Dump();
        } else {
            EXPECT_EQ(log.Count(LogType::Error), 0) << i << log.Dump();
        }
    }
}

// Walks one URL through the cache's life: filled by a download, served on request, used when the
// connection fails, passed over for an HTTP error, and gone after clearing. The steps build on
// each other, and only the peer's route changes between them.
TEST_F(BundleTest, DownloadCacheServesAnUnreachableServerUntilCleared) {
    namespace fs = std::filesystem;
    const std::string bytes = SmallAssetBundle("cached_bag");
    support::HttpPeer peer;
    ASSERT_TRUE(peer.Ok());
    const std::string url = peer.Url("/b/cached_bag.ab"), garbageUrl = peer.Url("/b/garbage.ab");
    peer.Route("/b/cached_bag.ab", json{{"body_b64", Base64(bytes)}});
    peer.Route("/b/garbage.ab", json{{"body", "not a bundle"}});
    const fs::path folder = fs::path(writable.Path()) / "bundle_cache";
    EXPECT_FALSE(AssetBundle::ClearDownloadCache());  // nothing to clear yet

    // Runs one request to its end and unloads what it brought, as the next fetch would otherwise
    // be refused for its name. The returned request still tells its success, origin and data.
    // Without useCache the server is asked first.
    auto fetch = [&](const std::string& u, bool useCache = false) {
        Ref<BundleRequest> r = BundleRequest::Get(u);
        r->SetUseCache(useCache).Send();
        EXPECT_TRUE(StepUntilReal([&] { return r->IsDone(); })) << u;
        if (r->GetAssetBundle()) r->GetAssetBundle()->Unload(true);
        return r;
    };
    Ref<BundleRequest> first = fetch(url);
    ASSERT_TRUE(first->IsSuccess()) << first->GetError() << log.Dump();
    EXPECT_FALSE(first->IsFromCache());
    EXPECT_FALSE(fetch(garbageUrl)->IsSuccess());  // bytes that do not parse are not kept

    // One file, named by the URL's SHA-256 (sha256sum's view), holding the bytes.
    std::string digest;
    // printf adds no newline, which would change the digest, and the quotes keep the shell from
    // reading the URL. The output goes on after the digest, so only its 64 digits are kept.
    ASSERT_EQ(RunCommand("printf %s '" + url + "' | sha256sum", &digest), 0);
    digest = digest.substr(0, 64);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    // Exactly one file: neither the garbage download nor anything temporary was left in the
    // folder.
    EXPECT_EQ(names, std::vector<std::string>{digest + ".ab"});
    EXPECT_EQ(Slurp((folder / (digest + ".ab")).string()), bytes);

    // Asked to use the cache: no transfer.
    const size_t served = peer.RequestsFor("/b/cached_bag.ab").size();
    Ref<BundleRequest> cachedFirst = fetch(url, true);
    EXPECT_TRUE(cachedFirst->IsSuccess()) << cachedFirst->GetError();
    EXPECT_TRUE(cachedFirst->IsFromCache());
    EXPECT_FALSE(cachedFirst->GetWebRequest());
    EXPECT_EQ(std::string(cachedFirst->GetData().begin(), cachedFirst->GetData().end()), bytes);
    // The peer's own count of requests proves that nothing was transferred, whatever the request
    // says of itself.
    EXPECT_EQ(peer.RequestsFor("/b/cached_bag.ab").size(), served);

    // The server drops the connection: the cached copy, with a warning. An
    // HTTP error is the server's answer and stays an error.
    peer.Route("/b/cached_bag.ab", json{{"close", true}});
    Ref<BundleRequest> offline = fetch(url);
    EXPECT_TRUE(offline->IsSuccess()) << offline->GetError() << log.Dump();
    EXPECT_TRUE(offline->IsFromCache());
    EXPECT_TRUE(log.Contains(LogType::Warning, "the cached copy is used"));
    // The cached copy is still in place here, so the failure below shows that it is deliberately
    // not used when the server has answered.
    peer.Route("/b/cached_bag.ab", json{{"status", 404}, {"body", "gone"}});
    Ref<BundleRequest> gone = fetch(url);
    EXPECT_FALSE(gone->IsSuccess());
    EXPECT_FALSE(gone->GetAssetBundle());

    // Cleared: the folder goes, and an unreachable server is an error again.
    EXPECT_TRUE(AssetBundle::ClearDownloadCache());
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_FALSE(AssetBundle::ClearDownloadCache());
    // The same dropped connection as before. With the folder gone it must now fail, so the earlier
    // success came from the cached copy alone.
    peer.Route("/b/cached_bag.ab", json{{"close", true}});
    Ref<BundleRequest> after = fetch(url);
    EXPECT_FALSE(after->IsSuccess());
    EXPECT_FALSE(after->IsFromCache());
    Ref<BundleRequest> afterCache = fetch(url, true);  // no copy: it goes to the server
    EXPECT_FALSE(afterCache->IsSuccess());
    // A web request exists this time, unlike in the cached case, which shows that asking for the
    // cache falls back to the server when there is no copy.
    EXPECT_TRUE(afterCache->GetWebRequest());
}
