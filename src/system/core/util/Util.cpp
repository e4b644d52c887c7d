/*
 * Implements a set of mostly independent static helpers: clock readings, folder deletion, zip
 * packing and unpacking, scene-object lookup, bit arithmetic and text conversion. The anonymous
 * namespace holds the workers behind them, such as the recursive folder walks and the Base64 and
 * UTF-8 primitives. Unpacking hands a plan of callbacks to ArchiveUnpacker, while packing walks
 * the tree itself and lets zip_close write the result. Decode chains two Base64 rounds and a JSON
 * parse. Failures are reported in different ways, by throwing, by logging and returning, or by a
 * fallback value, so check the method before relying on one.
 */
#include "system/core/util/Util.h"

#include <zip.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <stdexcept>

#include "engine/Application.h"
#include "engine/JsonDocument.h"
#include "engine/LayerNames.h"
#include "engine/Log.h"
#include "engine/ZipTimeLock.h"
#include "system/archive/ZipSupport.h"
#include "system/core/util/StringMD5.h"
#include "system/core/util/UtilInt64.h"
#include "system/core/util/UtilObject.h"
#include "system/core/util/UtilServices.h"
#include "system/core/util/UtilTime.h"
#include "system/archive/ArchiveUnpacker.h"

namespace fs = std::filesystem;
using engine::Ref;
using engine::Transform;

const DateTime Util::baseTime{0};

namespace {

constexpr size_t kUnpackPiece = 2048;
// Deflate levels run from 1 (fastest) to 9 (smallest).
constexpr int kDeflateLevel = 6;

// n / unit rounded to the nearest whole number, halves to even.
int64_t RoundHalfEven(int64_t n, int64_t unit) {
    int64_t q = n / unit;
    int64_t r = n % unit;
    // C++ division truncates toward zero, so a negative n leaves a negative remainder. This turns
    // it into floor division: -1500 / 1000 goes from q = -1, r = -500 to q = -2, r = 500.
    if (r < 0) {
        r += unit;
        --q;
    }
    // An exact half rounds up only from an odd q: 2500 / 1000 stays 2, 3500 / 1000 becomes 4.
    if (2 * r > unit || (2 * r == unit && (q & 1))) ++q;
    return q;
}

int64_t NanosecondsNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(UtilTime::UtcNow().time_since_epoch()).count();
}

// zip_discard closes without writing, so an archive abandoned by an exception leaves no changes on
// disk. A writer must therefore call zip_close itself and then release the pointer.
struct ArchiveCloser {
    void operator()(zip_t* za) const {
        if (za) zip_discard(za);
    }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

Archive OpenArchive(const std::string& path) {
    int code = 0;
    zip_t* za = nullptr;
    {
        engine::ZipTimeLock zone;
        za = zip_open(path.c_str(), ZIP_RDONLY, &code);
    }
    if (!za) throw std::runtime_error(ZipSupport::ErrorTextOfCode(code) + ": " + path);
    return Archive(za);
}

// A missing or deleted folder entry may leave a path component behind a
// link; links are removed as links.
void DeleteTree(const fs::path& dir, bool deleteSelf) {
    if (fs::is_symlink(fs::symlink_status(dir))) {
        if (deleteSelf) fs::remove(dir);
        return;
    }
    // Deleting needs write access to the folder itself.
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
    // The entries are collected before anything is removed, because changing a folder during its
    // iteration leaves it unspecified whether the iterator still sees the change.
    std::vector<fs::path> files, folders;
    for (const auto& item : fs::directory_iterator(dir)) {
        // symlink_status does not follow links, so a link to a folder lands in files and is
        // removed as a link, with its target left alone.
        const fs::file_status st = item.symlink_status();
        (fs::is_directory(st) ? folders : files).push_back(item.path());
    }
    for (const auto& file : files) {
        // fs::permissions follows links by default and would change the mode of the target, hence
        // the test.
        if (!fs::is_symlink(fs::symlink_status(file)))
            fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
        fs::remove(file);
    }
    for (const auto& folder : folders) DeleteTree(folder, true);
    // fs::remove takes only an empty folder, so this has to come after the files and subfolders
    // are gone.
    if (deleteSelf) fs::remove(dir);
}

// Adds the content of folder recursively, with entry names built as prefix + file name. The set
// named open holds the canonical paths of the folders on the current recursion path. A link back
// to one of them would recurse without end, so it throws instead.
void AddToArchive(zip_t* za, const fs::path& folder, const std::string& prefix, std::set<fs::path>& open) {
    const fs::path canonical = fs::canonical(folder);
    if (!open.insert(canonical).second) throw std::runtime_error("folder links back into itself: " + folder.string());
    std::vector<fs::path> items;
    for (const auto& item : fs::directory_iterator(folder)) items.push_back(item.path());
    // Directory iteration has no defined order; sorting makes the entry order repeatable for the
    // same tree.
    std::sort(items.begin(), items.end());
    for (const auto& item : items) {
        const std::string name = prefix + item.filename().string();
        zip_int64_t index;
        // is_directory follows links, so a linked folder is packed with its content.
        if (fs::is_directory(item)) {
            index = zip_dir_add(za, name.c_str(), ZIP_FL_ENC_UTF_8);
            if (index < 0) throw std::runtime_error(std::string(zip_strerror(za)) + ": " + name);
            AddToArchive(za, item, name + "/", open);
        } else {
            zip_error_t error;
            zip_error_init(&error);
            // Start 0 and length -1 mean the whole file. The data is read only when zip_close
            // runs, so the file must still be there then.
            zip_source_t* src = zip_source_file_create(item.c_str(), 0, -1, &error);
            if (!src) throw std::runtime_error(ZipSupport::ErrorText(&error) + ": " + item.string());
            zip_error_fini(&error);
            index = zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_UTF_8);
            if (index < 0) {
                // zip_file_add takes ownership of the source only on success; after a failure it
                // still belongs to this code.
                zip_source_free(src);
                throw std::runtime_error(std::string(zip_strerror(za)) + ": " + name);
            }
            zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, kDeflateLevel);
        }
    }
    // Taken out again on the way up, so the same folder may be packed twice through two sibling
    // links; only nesting inside itself is refused.
    open.erase(canonical);
}

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Gives the 6-bit value of a Base64 digit, or -1 for other characters, '=' included;
// ZZBase64_Decode deals with the padding before asking.
int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

std::string Replace(std::string_view text, char from, char to) {
    std::string out(text);
    std::replace(out.begin(), out.end(), from, to);
    return out;
}

// text.substr(start, length) that fails like an out-of-range substring.
std::string_view Substring(std::string_view text, int64_t start, int64_t length) {
    // The lengths are signed so that a negative result of the caller's subtraction is caught here
    // instead of wrapping to a huge size.
    if (start < 0 || length < 0 || start + length > static_cast<int64_t>(text.size()))
        throw std::out_of_range("Index and length must refer to a location within the string.");
    return text.substr(static_cast<size_t>(start), static_cast<size_t>(length));
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Appends cp as one to four UTF-8 bytes: U+00E9 becomes C3 A9. Surrogates are not checked here;
// UnicodeToUtf8 pairs or replaces them before calling.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Reads exactly digits hexadecimal digits at i and moves i past them. When it throws, i has not
// moved.
uint32_t ReadHex(std::string_view s, size_t& i, size_t digits) {
    if (i + digits > s.size()) throw std::invalid_argument("Insufficient hexadecimal digits.");
    uint32_t v = 0;
    for (size_t k = 0; k < digits; ++k) {
        const int d = HexDigit(s[i + k]);
        if (d < 0) throw std::invalid_argument("Insufficient hexadecimal digits.");
        v = v * 16 + static_cast<uint32_t>(d);
    }
    i += digits;
    return v;
}

}  // namespace

// ---------------------------------------------------------------- time

int64_t Util::getMs() { return RoundHalfEven(NanosecondsNow(), 1'000'000); }
int64_t Util::getS() { return RoundHalfEven(NanosecondsNow(), 1'000'000'000); }

std::string Util::GetRemianTimeStr() {
    const DateTime now = UtilTime::LocalNow();
    // Seconds left until local midnight, from 86400 at 00:00:00 down to 1 at 23:59:59. At 21:58:30
    // r is 7290, which prints 2 hours, 1 minute (121 - 2 * 60) and 30 seconds.
    const int r = 86400 - (now.Hour() * 60 * 60 + now.Minute() * 60 + now.Second());
    return std::to_string(r / (60 * 60)) + "时" + std::to_string(r / 60 - r / (60 * 60) * 60) + "分" +
           std::to_string(r % 60) + "秒";
}

// Integer division truncates toward zero, so a span shorter than secondsPerDay gives 0 in either
// direction. The result is negative when tar lies a full day or more before now.
int64_t Util::GetDaysSpan(int64_t now, int64_t tar) { return (tar - now) / secondsPerDay; }

// Reads the text as whole seconds since the Unix epoch and returns the local time; text that does
// not parse throws.
DateTime Util::ConvertStringToDateTime(std::string_view text) {
    const auto seconds = UtilInt64::ParseLong(text);
    if (!seconds)
        throw std::invalid_argument("ConvertStringToDateTime: '" + std::string(text) + "' is not a number of seconds");
    return UtilTime::ToLocal(std::chrono::system_clock::time_point(std::chrono::seconds(*seconds)));
}

// ---------------------------------------------------------------- folders and archives

void Util::DeleteDirectory(const std::string& target_dir, bool bDelSelf) {
    if (target_dir.empty()) throw std::invalid_argument("DeleteDirectory: the folder path is empty");
    const fs::path dir(target_dir);
    const fs::file_status st = fs::symlink_status(dir);
    if (fs::is_symlink(st)) throw std::runtime_error("DeleteDirectory: " + target_dir + " is a link, not followed");
    if (!fs::is_directory(st)) throw std::runtime_error("Could not find a part of the path '" + target_dir + "'.");
    // Comparing the canonical form also catches other spellings of the root, such as "/tmp/..".
    if (fs::canonical(dir) == fs::path("/"))
        throw std::invalid_argument("DeleteDirectory: refusing to delete the file-system root");
    DeleteTree(dir, bDelSelf);
}

// Counts the file entries, leaving out folder entries, whose names end in "/". A file that does
// not exist counts as 0, while one that cannot be opened as a zip is logged and the exception
// passed on.
int32_t Util::GetZipFilenum(const std::string& file) {
    if (!fs::exists(file)) return 0;
    try {
        Archive za = OpenArchive(file);
        int32_t count = 0;
        const zip_int64_t n = zip_get_num_entries(za.get(), 0);
        for (zip_int64_t i = 0; i < n; ++i) {
            const char* name = zip_get_name(za.get(), static_cast<zip_uint64_t>(i), 0);
            if (!name) throw std::runtime_error(zip_strerror(za.get()));
            const std::string_view s(name);
            if (!s.empty() && s.back() != '/') ++count;
        }
        return count;
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("GetZipFilenum exception:") + e.what());
        throw;
    }
}

// Unpacks file into dir and reports progress to Callback as a running file count that starts at
// nowNum. A missing archive reports 1 and returns false; other failures are logged and rethrown,
// so false means only that the archive was not there.
bool Util::UnpackFiles(const std::string& file, const std::string& dir, int32_t nowNum, const EVENT_ELEMENT& Callback) {
    if (!fs::exists(file)) {
        if (Callback) Callback(script::Value(1));
        return false;
    }
    try {
        // GetZipFilenum opens and closes the archive on its own before it is opened here. Both
        // counts leave out folders, so total and count can be compared.
        const int32_t total = GetZipFilenum(file);
        Archive za = OpenArchive(file);
        int32_t count = nowNum;
        ArchiveUnpacker::Plan plan;
        plan.piece = kUnpackPiece;
        plan.folderReached = [](const fs::path&) { UtilServices::Get().SkipICloud(); };
        // A refused name is skipped; a failure to write stops the unpacking.
        plan.failed = [](const ArchiveUnpacker::Entry&, const std::exception& e) {
            // A bare throw rethrows the exception being handled, so this callback may only be
            // called from inside a catch block.
            if (!dynamic_cast<const ZipSupport::Refused*>(&e)) throw;
            engine::Log::Warning(std::string("UnpackFiles skips an entry: ") + e.what());
        };
        plan.after = [&](const ArchiveUnpacker::Entry& entry) {
            if (entry.isDirectory || !Callback) return;
            ++count;
            // The count equal to total is held back because the call after Run reports it. With
            // nowNum 0 and three files, Callback gets 1, 2 and then 3 once Run has returned.
            if (count != total) Callback(script::Value(count));
        };
        // Names are joined to dir as text; a dir without its closing "/"
        // still gets one, so nothing lands beside the folder.
        ArchiveUnpacker::Run(za.get(), dir, plan);
        // Also runs when no file was unpacked, so a successful run reports at least once.
        if (Callback) Callback(script::Value(count));
        return true;
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("UnpackFiles exception:") + e.what());
        throw;
    }
}

// Writes the content of directory to a new archive, replacing an existing one. Entry names are
// relative to directory, whose own name is not stored.
void Util::PackFiles(const std::string& filename, const std::string& directory) {
    if (!fs::is_directory(directory))
        throw std::runtime_error("Could not find a part of the path '" + directory + "'.");
    int code = 0;
    zip_t* za = zip_open(filename.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za) throw std::runtime_error(ZipSupport::ErrorTextOfCode(code) + ": " + filename);
    Archive archive(za);
    std::set<fs::path> open;
    AddToArchive(za, directory, "", open);
    // Asked before zip_close, because a successful close frees za.
    const bool empty = zip_get_num_entries(za, 0) == 0;
    int closed = 0;
    {
        engine::ZipTimeLock zone;
        closed = zip_close(za);
    }
    // After a failed close za is still valid, so its error text can be read here and the Archive
    // owner discards it during the throw.
    if (closed != 0) throw std::runtime_error(std::string(zip_strerror(za)) + ": " + filename);
    (void)archive.release();
    // libzip does not write an archive without entries by default, so an empty folder needs its
    // file written separately.
    if (empty) ZipSupport::WriteEmptyArchive(filename);
}

// Creates the folder part of a file path, parents included: "c:/aaa/bbb.txt" creates "c:/aaa".
// Text without any dot is taken for a folder path, logged and ignored, and a path without a slash
// needs no folder.
void Util::ensureDir(const std::string& filepath) {
    if (filepath.find('.') == std::string::npos) {
        engine::Log::Error("failed, filepath should be c:/aaa/bbb.txt, but no extension found.");
        return;
    }
    const size_t slash = filepath.rfind('/');
    if (slash == std::string::npos) return;
    const std::string folder = filepath.substr(0, slash);
    if (!folder.empty() && !fs::exists(folder)) fs::create_directories(folder);
}

// ---------------------------------------------------------------- objects

std::vector<Ref<Transform>> Util::getTransChildren(std::string_view name) {
    // An object that is not found gives an empty list. The overload below tells the two cases
    // apart: nullopt for a null or destroyed object, an empty list for one without children.
    const Ref<engine::GameObject> go = engine::GameObject::Find(name);
    if (!go) return {};
    return *getTransChildren(go.get(), true);
}

std::optional<std::vector<Ref<Transform>>> Util::getTransChildren(engine::GameObject* go, bool includeInactive) {
    if (!go || go->IsDestroyed()) return std::nullopt;
    std::vector<Ref<Transform>> out;
    const Transform* t = go->GetTransform();
    // Only direct children are listed, in child order; grandchildren are not visited.
    for (int i = 0; i < t->GetChildCount(); ++i) {
        Transform* child = t->GetChild(i);
        if (includeInactive || child->GetGameObject()->GetActiveSelf()) out.emplace_back(child);
    }
    return out;
}

void Util::ChangeLayer(engine::GameObject* pGo, std::string_view pLayer) {
    if (!pGo || pGo->IsDestroyed()) return;
    // The name is resolved before the walk, so an unknown layer leaves the whole hierarchy
    // unchanged.
    const int layer = engine::LayerNames::NameToLayer(pLayer);
    if (layer < 0) {
        engine::Log::Error("ChangeLayer: no layer named " + std::string(pLayer));
        return;
    }
    pGo->VisitHierarchy(true, [layer](engine::GameObject& go) {
        go.SetLayer(layer);
        return true;
    });
}

// Tries pName as a path through Transform::Find first and falls back to comparing names across the
// hierarchy. Returns null when neither matches.
Transform* Util::GetTarnsformByName(Transform* pTransform, std::string_view pName) {
    if (!pTransform || pTransform->IsDestroyed()) return nullptr;
    if (Transform* byPath = pTransform->Find(pName)) return byPath;
    Transform* found = nullptr;
    pTransform->GetGameObject()->VisitHierarchy(true, [&](engine::GameObject& go) {
        if (go.GetName() == pName) found = go.GetTransform();
        // Returning false ends the visit, so found keeps the first match.
        return found == nullptr;
    });
    return found;
}

// ---------------------------------------------------------------- bits and memory

int32_t Util::AndOperation(int32_t pNum, std::string_view pValue) {
    const auto v = UtilInt64::ParseLong(pValue);
    if (!v || *v < INT16_MIN || *v > INT16_MAX)
        throw std::invalid_argument("AndOperation: '" + std::string(pValue) + "' is not a 16-bit integer");
    // The 16-bit value is sign-extended, so a negative one keeps the upper half of pNum: "-256"
    // masks with 0xFFFFFF00 and turns 0x12345678 into 0x12345600.
    return pNum & static_cast<int32_t>(static_cast<int16_t>(*v));
}

int64_t Util::Band(int64_t num1, int64_t num2) { return num1 & num2; }
// Shifting by the full width or more is undefined in C++, so only the low five bits of the count
// are used: 33 shifts by 1, and 32 by 0. The sign is kept, so -8 shifted by 1 is -4.
int32_t Util::RShift(int32_t num1, int16_t bitNum) { return num1 >> (bitNum & 31); }

int32_t Util::LShift(int32_t num1, int16_t bitNum) {
    // The shift is done unsigned so that bits moving into or past the sign bit are well defined; 1
    // shifted by 31 gives the smallest int32_t.
    return static_cast<int32_t>(static_cast<uint32_t>(num1) << (bitNum & 31));
}

// As RShift, but for 64 bits with the count taken modulo 64; the sign fills the upper bits here
// too.
int64_t Util::High64(int64_t num1, int16_t bitNum) { return num1 >> (bitNum & 63); }

// Bits are numbered from the most significant one, so index 63 is the lowest. For "5" (binary
// 101), indexes 61 and 63 give 1 and 62 gives 0. Text that is no number or an index outside 0 to
// 63 gives 0.
int32_t Util::GetbitValue(std::string_view input, int32_t index) {
    const auto v = UtilInt64::ParseLong(input);
    if (!v || index < 0 || index > 63) return 0;
    return static_cast<int32_t>((static_cast<uint64_t>(*v) >> (63 - index)) & 1);
}

bool Util::IsHasEnoughAvailMemory(int32_t value) {
    // Only Android is measured; elsewhere the answer is true whatever value is.
    if (engine::Application::GetPlatform() != engine::RuntimePlatform::Android) return true;
    // Rounds down to whole megabytes, so a fraction above value - 1 is not enough.
    const int64_t mb = UtilServices::Get().GetAvailableMemory() / 1048576;
    engine::Log::Info("GetAvailMemory: " + std::to_string(mb) + "MB");
    return mb >= value;
}

// ---------------------------------------------------------------- texts

std::string Util::Ckeditor(std::string_view msg) {
    std::string out;
    out.reserve(msg.size());
    size_t i = 0;
    while (i < msg.size()) {
        if (msg[i] == '<') {
            const size_t close = msg.find_first_of(">\n", i + 1);
            if (close != std::string_view::npos && msg[close] == '>') {
                i = close + 1;
                continue;
            }
        }
        out += msg[i++];
    }
    return out;
}

std::string Util::GetMD5HashCode(std::string_view str) { return StringMD5::strToMD5(str); }

std::string Util::ZZBase64_Encode(std::string_view text) {
    std::string out;
    out.reserve((text.size() + 2) / 3 * 4);
    size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap around for texts shorter than two bytes.
    // "Man" becomes "TWFu".
    for (; i + 2 < text.size(); i += 3) {
        const uint32_t v = (static_cast<uint8_t>(text[i]) << 16) | (static_cast<uint8_t>(text[i + 1]) << 8) |
                           static_cast<uint8_t>(text[i + 2]);
        out += kBase64[v >> 18];
        out += kBase64[(v >> 12) & 63];
        out += kBase64[(v >> 6) & 63];
        out += kBase64[v & 63];
    }
    // One or two bytes remain. Missing bytes count as zero bits and '=' fills the group to four
    // characters: "M" gives "TQ==" and "Ma" gives "TWE=".
    if (i < text.size()) {
        const bool two = i + 1 < text.size();
        const uint32_t v = (static_cast<uint8_t>(text[i]) << 16) | (two ? static_cast<uint8_t>(text[i + 1]) << 8 : 0);
        out += kBase64[v >> 18];
        out += kBase64[(v >> 12) & 63];
        out += two ? kBase64[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string Util::ZZBase64_Decode(std::string_view text) {
    std::string clean;
    clean.reserve(text.size());
    for (char c : text) {
        // Blanks and line breaks are dropped before the length test, so wrapped Base64 text is
        // accepted.
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') clean += c;
    }
    const auto invalid = [] { return std::invalid_argument("The input is not a valid Base-64 string."); };
    if (clean.size() % 4 != 0) throw invalid();
    size_t padding = 0;
    while (padding < 2 && padding < clean.size() && clean[clean.size() - 1 - padding] == '=') ++padding;
    std::string out;
    out.reserve(clean.size() / 4 * 3);
    for (size_t i = 0; i < clean.size(); i += 4) {
        uint32_t v = 0;
        for (size_t k = 0; k < 4; ++k) {
            // Only the trailing padding counts as zero; a '=' anywhere else reaches Base64Value,
            // gets -1 and throws.
            const bool pad = i + k >= clean.size() - padding;
            const int d = pad ? 0 : Base64Value(clean[i + k]);
            if (d < 0) throw invalid();
            v = (v << 6) | static_cast<uint32_t>(d);
        }
        out += static_cast<char>(v >> 16);
        out += static_cast<char>((v >> 8) & 0xFF);
        out += static_cast<char>(v & 0xFF);
    }
    // Each padding character stands for one byte that was never there. "TQ==" decodes to 'M' and
    // two zero bytes, and the two zeros are cut off here.
    out.resize(out.size() - padding);
    return out;
}

// Unwraps two Base64 layers that each carry filler, with '|' written in place of '=', and parses
// the result as JSON. Missing or empty input and JSON that is not an object give nullopt;
// malformed layers or JSON throw.
std::optional<nlohmann::json> Util::Decode(std::optional<std::string_view> text) {
    if (!text || text->empty()) {
        engine::Log::Error("text is null !");
        return std::nullopt;
    }
    const std::string_view outer = *text;
    // The first character says how many filler characters end the outer text. With 10 characters
    // and n = 2, the payload is the 7 characters from index 1 to 7.
    const int32_t n = UtilObject::ToInt32(script::Value(std::string(1, outer.front())));
    const std::string inner =
        ZZBase64_Decode(Replace(Substring(outer, 1, static_cast<int64_t>(outer.size()) - 1 - n), '|', '='));
    if (inner.empty()) throw std::out_of_range("Index was outside the bounds of the array.");
    // The inner layer is the other way round: its last character gives the number of filler
    // characters at the front. With 10 characters and m = 3, the payload is the 6 characters from
    // index 3 to 8.
    const int32_t m = UtilObject::ToInt32(script::Value(std::string(1, inner.back())));
    const std::string jsonText =
        ZZBase64_Decode(Replace(Substring(inner, m, static_cast<int64_t>(inner.size()) - 1 - m), '|', '='));
    // "[]" is only logged here; it goes on through the parser and ends as nullopt because it is an
    // array.
    if (jsonText.empty() || jsonText == "[]") engine::Log::Error("Decode text is null : " + jsonText);
    if (jsonText.empty()) return std::nullopt;
    nlohmann::json value = engine::JsonDocument::ParseOrThrow<nlohmann::json>(jsonText);
    if (!value.is_object()) return std::nullopt;
    return value;
}

// Replaceable switch for logging in GetStrJsonValue, off by default. It is called without a null
// check on each failure, so it must always point to a function.
bool (*Util::logJsonFailures)() = [] { return false; };

// Returns one top-level member as text. Bad JSON, a missing key and a null value all return
// jsonStr itself, so a caller cannot tell these cases from the result alone.
std::string Util::GetStrJsonValue(std::string_view jsonStr, std::string_view key) {
    try {
        const nlohmann::json doc = engine::JsonDocument::ParseOrThrow<nlohmann::json>(jsonStr);
        if (!doc.is_object()) throw std::runtime_error("the text is no JSON object");
        const auto it = doc.find(key);
        if (it == doc.end())
            throw std::runtime_error("The given key '" + std::string(key) + "' was not present in the dictionary.");
        switch (it->type()) {
            case nlohmann::json::value_t::null:
                return std::string(jsonStr);
            case nlohmann::json::value_t::string:
                return it->get<std::string>();
            case nlohmann::json::value_t::boolean:
                return it->get<bool>() ? "True" : "False";
            default:
                // Numbers, arrays and objects come back as compact JSON, so [1, 2] gives "[1,2]".
                return it->dump();
        }
    } catch (const std::exception& e) {
        if (logJsonFailures()) engine::Log::Info(std::string("GetStrJsonValue error : ") + e.what());
        return std::string(jsonStr);
    }
}

// Escapes just these four characters and leaves URL delimiters such as '/', '?' and '&' alone. '%'
// is among them, so a text that is already escaped is escaped again: "%20" becomes "%2520".
std::string Util::EscapeCharacter(std::string_view url) {
    std::string out;
    out.reserve(url.size() + 8);
    for (char c : url) {
        switch (c) {
            case '%':
                out += "%25";
                break;
            case '+':
                out += "%2B";
                break;
            case '#':
                out += "%23";
                break;
            case ' ':
                out += "%20";
                break;
            default:
                out += c;
        }
    }
    return out;
}

engine::Color Util::HexToColor(std::string_view hex) {
    // Characters after the eighth are ignored, and a leading '#' is refused below as a
    // non-hexadecimal digit.
    if (hex.size() < 8)
        throw std::invalid_argument("HexToColor: '" + std::string(hex) + "' needs eight hexadecimal digits");
    float channel[4];
    for (int i = 0; i < 4; ++i) {
        const int hi = HexDigit(hex[2 * i]);
        const int lo = HexDigit(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) throw std::invalid_argument("HexToColor: '" + std::string(hex) + "' is not hexadecimal");
        // Each pair maps 0 to 255 onto 0 to 1: "80" is 128 / 255, about 0.502.
        channel[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return {channel[0], channel[1], channel[2], channel[3]};
}

std::string Util::ComputeMD5(const std::string& fileName) {
    // A missing file gives an empty string, whereas one that exists but cannot be read makes
    // FileToMD5 throw.
    if (!fs::exists(fileName)) return {};
    return StringMD5::FileToMD5(fileName);
}

std::string Util::UnicodeToUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    uint32_t pendingHigh = 0;  // a high surrogate waiting for its pair
    auto flushHigh = [&] {
        if (pendingHigh) AppendUtf8(out, 0xFFFD);
        pendingHigh = 0;
    };
    auto emit = [&](uint32_t unit) {
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            flushHigh();
            pendingHigh = unit;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            if (pendingHigh) {
                AppendUtf8(out, 0x10000 + ((pendingHigh - 0xD800) << 10) + (unit - 0xDC00));
                pendingHigh = 0;
            } else {
                AppendUtf8(out, 0xFFFD);
            }
        } else {
            flushHigh();
            AppendUtf8(out, unit);
        }
    };
    for (size_t i = 0; i < s.size();) {
        if (s[i] != '\\') {
            // A literal character between two halves breaks the pair, so the waiting half is
            // replaced before the character is copied.
            flushHigh();
            out += s[i++];
            continue;
        }
        if (++i >= s.size()) throw std::invalid_argument("Illegal \\ at end of pattern.");
        const char c = s[i++];
        switch (c) {
            case 'u':
                emit(ReadHex(s, i, 4));
                break;
            case 'x':
                // The two digits name a code point, not a raw byte: \xE9 is written as C3 A9.
                emit(ReadHex(s, i, 2));
                break;
            case 'a':
                emit(0x07);
                break;
            case 'b':
                emit(0x08);
                break;
            case 'e':
                emit(0x1B);
                break;
            case 'f':
                emit(0x0C);
                break;
            case 'n':
                emit(0x0A);
                break;
            case 'r':
                emit(0x0D);
                break;
            case 't':
                emit(0x09);
                break;
            case 'v':
                emit(0x0B);
                break;
            case 'c': {
                if (i >= s.size()) throw std::invalid_argument("Missing control character.");
                const char l = s[i++];
                if (!((l >= 'a' && l <= 'z') || (l >= 'A' && l <= 'Z') || (l >= '@' && l <= '_')))
                    throw std::invalid_argument("Unrecognized control character.");
                // Upper and lower case give the same control code: \cA and \ca are both 0x41 &
                // 0x1F = 1.
                emit(static_cast<uint32_t>(l >= 'a' ? l - 'a' + 'A' : l) & 0x1F);
                break;
            }
            default:
                if (c >= '0' && c <= '7') {
                    // Up to three octal digits, as in the regular-expression syntax.
                    uint32_t v = static_cast<uint32_t>(c - '0');
                    for (int k = 0; k < 2 && i < s.size() && s[i] >= '0' && s[i] <= '7'; ++k)
                        v = v * 8 + static_cast<uint32_t>(s[i++] - '0');
                    // Three octal digits can reach 511, so the value is cut to eight bits: \101 is
                    // 'A' and \777 is 0xFF.
                    emit(v & 0xFF);
                } else if (IsWordChar(c)) {
                    // Letters, digits and '_' without a meaning above are refused, 8 and 9 among
                    // them; other characters stand for themselves, so "\." gives ".".
                    throw std::invalid_argument(std::string("Unrecognized escape sequence \\") + c + ".");
                } else {
                    flushHigh();
                    out += c;
                }
        }
    }
    // The text may end right after a high surrogate, which still has to be replaced.
    flushHigh();
    return out;
}
