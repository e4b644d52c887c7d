/*
 * Packs files and folders into zip archives and unpacks them from a path, a stream or memory,
 * using libzip. Each UnzipFile form supplies only a way to open its archive; UnzipArchive then
 * sets up the callbacks and leaves the entry loop to ArchiveUnpacker. Packing goes through
 * ZipWriter, which registers entries whose data libzip reads later, during zip_close. ZipByte and
 * UnzipByte handle a single entry held in memory. Libzip failures come out as a log line plus
 * false or nullopt.
 */
#include "system/archive/UtilityZip.h"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>

#include "engine/Log.h"
#include "engine/ZipTimeLock.h"
#include "system/archive/ArchiveUnpacker.h"
#include "system/archive/UnzipCallback.h"
#include "system/archive/ZipCallback.h"
#include "system/archive/ZipSupport.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kUnzipPiece = 1024;
constexpr int kDeflateLevel = 6;

using ZipFailure = ZipSupport::Failure;

void LogError(const std::string& prefix, const std::string& text) { engine::Log::Error(prefix + text); }

std::string ErrorText(zip_error_t* error) { return ZipSupport::ErrorText(error); }
std::string ErrorTextOfCode(int code) { return ZipSupport::ErrorTextOfCode(code); }

// zip_discard closes without writing, which suits both read-only archives and abandoned writes. An
// archive that zip_close has already closed must be released from this guard first.
struct ArchiveCloser {
    void operator()(zip_t* za) const {
        if (za) zip_discard(za);
    }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

// ---------------------------------------------------------------- reading

// libzip source over a seekable std::istream, so a large archive on a stream
// is not copied into memory.
struct StreamSource {
    // Borrowed from the caller. The size below is the length counted from the stream's very
    // beginning, and the error object is where libzip fetches the reason after a -1.
    std::istream* in;
    zip_uint64_t size = 0;
    zip_error_t error;

    // libzip drives the source through this one function, a command at a time, with ud pointing to
    // the StreamSource. That object must therefore outlive the archive opened on it.
    static zip_int64_t Callback(void* ud, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
        auto* self = static_cast<StreamSource*>(ud);
        std::istream& in = *self->in;
        switch (cmd) {
            case ZIP_SOURCE_OPEN:
                // A stream that has hit its end refuses to seek, so the state is cleared first.
                // Going back to the start lets libzip open the source more than once.
                in.clear();
                in.seekg(0, std::ios::beg);
                return in ? 0 : self->Fail(ZIP_ER_SEEK);
            case ZIP_SOURCE_READ: {
                in.read(static_cast<char*>(data), static_cast<std::streamsize>(len));
                // A short last read sets the end and fail flags but not bad. If 1024 bytes are
                // asked for and 300 are left, the answer is 300, which is a success; the next read
                // gives 0, which libzip takes as the end. Clearing the flags keeps later seeks
                // working.
                if (in.bad()) return self->Fail(ZIP_ER_READ);
                const std::streamsize got = in.gcount();
                in.clear();
                return got;
            }
            case ZIP_SOURCE_CLOSE:
                return 0;
            case ZIP_SOURCE_STAT: {
                // Only the size is marked valid, so libzip does not rely on the other fields.
                auto* st = static_cast<zip_stat_t*>(data);
                zip_stat_init(st);
                st->size = self->size;
                st->valid |= ZIP_STAT_SIZE;
                return sizeof(*st);
            }
            case ZIP_SOURCE_ERROR:
                return zip_error_to_data(&self->error, data, len);
            // Nothing to free: the StreamSource and the stream belong to the caller.
            case ZIP_SOURCE_FREE:
                return 0;
            case ZIP_SOURCE_SEEK: {
                in.clear();
                const zip_uint64_t current = static_cast<zip_uint64_t>(in.tellg());
                // Turns libzip's offset and origin into an absolute position and rejects one
                // outside the data. With a size of 1000, 22 bytes back from the end gives 978. On
                // failure it has already filled the error, so -1 is returned without going through
                // Fail.
                const zip_int64_t offset = zip_source_seek_compute_offset(current, self->size, data, len, &self->error);
                if (offset < 0) return -1;
                in.seekg(offset, std::ios::beg);
                return in ? 0 : self->Fail(ZIP_ER_SEEK);
            }
            case ZIP_SOURCE_TELL:
                return static_cast<zip_int64_t>(in.tellg());
            case ZIP_SOURCE_SUPPORTS:
                // The list ends at -1. Seek and tell must be in it, since the zip directory lies
                // at the end of the data and libzip has to jump to it.
                return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                      ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                                      ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, -1);
            default:
                return self->Fail(ZIP_ER_OPNOTSUPP);
        }
    }

    zip_int64_t Fail(int code) {
        // The second code is the system error of the moment, so no other call that may change
        // errno should come between the failing operation and this line.
        zip_error_set(&error, code, errno);
        return -1;
    }
};

// Takes over src in every case: an opened archive owns it, and after a failed open it still
// belongs to the caller, so it is freed here before throwing.
Archive OpenFromSource(zip_source_t* src) {
    zip_error_t error;
    zip_error_init(&error);
    zip_t* za = nullptr;
    {
        engine::ZipTimeLock zone;
        za = zip_open_from_source(src, ZIP_RDONLY, &error);
    }
    if (!za) {
        zip_source_free(src);
        throw ZipFailure(ErrorText(&error));
    }
    zip_error_fini(&error);
    return Archive(za);
}

// The 0 tells libzip not to free the buffer. It is not copied either, so the bytes must stay in
// place until the archive is closed.
Archive OpenBytes(std::span<const uint8_t> bytes) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (!src) throw ZipFailure(ErrorText(&error));
    zip_error_fini(&error);
    return OpenFromSource(src);
}

Archive OpenPath(const std::string& path) {
    int code = 0;
    zip_t* za = nullptr;
    {
        engine::ZipTimeLock zone;
        za = zip_open(path.c_str(), ZIP_RDONLY, &code);
    }
    if (!za) throw ZipFailure(ErrorTextOfCode(code) + ": " + path);
    return Archive(za);
}

void UsePassword(zip_t* za, const std::string& password) {
    // An empty password is passed as null, which means no default password rather than one of zero
    // length.
    if (zip_set_default_password(za, password.empty() ? nullptr : password.c_str()) != 0)
        throw ZipFailure(zip_strerror(za));
}

UtilityZip::ZipEntry ToZipEntry(const ArchiveUnpacker::Entry& e) {
    return {e.name, e.isDirectory, e.size, e.compressedSize, e.modificationTime};
}

// Opening is passed in as a function so that it runs inside the try, and a bad archive is logged
// and reported like any later failure. The archive is a local of the try block, so it is closed
// before finish runs on either path; a callback may then delete the zip file. The final finish
// stands outside the try, so an exception from OnFinished cannot cause a second call.
bool UnzipArchive(const std::function<Archive()>& open, const std::string& outputFolder, const std::string& password,
                  UtilityZip::UnzipCallback* callback) {
    auto finish = [&](bool result) {
        if (callback) callback->OnFinished(result);
        return result;
    };
    try {
        Archive archive = open();
        zip_t* za = archive.get();
        UsePassword(za, password);
        fs::create_directories(outputFolder);  // even when nothing is written
        ArchiveUnpacker::Plan plan;
        plan.piece = kUnzipPiece;
        // An archive holding "a/b.txt" without an earlier "a/" entry fails unless the folder is
        // there already. As plan.failed stays empty, the first failing entry ends the unpacking,
        // and files written before it remain.
        plan.makeFolders = false;  // a file entry's folder must already exist
        if (callback) {
            plan.before = [callback](const ArchiveUnpacker::Entry& e) { return callback->OnPreUnzip(ToZipEntry(e)); };
            plan.after = [callback](const ArchiveUnpacker::Entry& e) { callback->OnPostUnzip(ToZipEntry(e)); };
        }
        ArchiveUnpacker::Run(za, outputFolder, plan);
    } catch (const std::exception& e) {
        LogError("[ZipUtility.UnzipFile]: ", e.what());
        return finish(false);
    }
    return finish(true);
}

// ---------------------------------------------------------------- writing

struct ZipWriter {
    // Borrowed: whoever created the writer closes the archive. The password is held by reference
    // and must outlive the writer, and the single time value gives all entries of one archive the
    // same stamp.
    zip_t* za;
    const std::string& password;
    UtilityZip::ZipCallback* callback;
    std::time_t now;
    std::set<fs::path> openFolders;  // guards against folder links that loop

    // Sets what new entries share. Folder entries pass false for encrypt since they carry no data,
    // and an empty password leaves files unencrypted.
    void Settle(zip_int64_t index, bool encrypt) {
        if (zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, kDeflateLevel) != 0 ||
            zip_file_set_mtime(za, static_cast<zip_uint64_t>(index), now, 0) != 0)
            throw ZipFailure(zip_strerror(za));
        if (encrypt && !password.empty() &&
            zip_file_set_encryption(za, static_cast<zip_uint64_t>(index), ZIP_EM_TRAD_PKWARE, password.c_str()) != 0)
            throw ZipFailure(zip_strerror(za));
    }

    // Returns true for a file the callback declines, because a skip is not a failure. With an
    // empty parent, a.txt is stored as "/a.txt"; inside docs it becomes "/docs/a.txt". OnPostZip
    // means the entry has been registered, not that its data is already compressed.
    bool AddFile(const fs::path& file, const std::string& parent) {
        UtilityZip::ZipEntry entry;
        entry.name = parent + "/" + file.filename().string();
        entry.modificationTime = now;
        try {
            entry.size = fs::file_size(file);
            if (callback && !callback->OnPreZip(entry)) return true;
            {
                // The contents are read only in zip_close, where an unreadable file would fail the
                // whole archive. Opening it now ties the error to this file.
                std::ifstream probe(file, std::ios::binary);
                if (!probe) throw ZipFailure("cannot read " + file.string() + ": " + std::strerror(errno));
            }
            zip_error_t error;
            zip_error_init(&error);
            // Start 0 and length -1 mean the whole file.
            zip_source_t* src = zip_source_file_create(file.c_str(), 0, -1, &error);
            if (!src) throw ZipFailure(ErrorText(&error));
            zip_error_fini(&error);
            const zip_int64_t index = zip_file_add(za, entry.name.c_str(), src, ZIP_FL_ENC_UTF_8);
            if (index < 0) {
                // libzip takes the source over only when adding succeeds, so after a failure it
                // has to be freed here.
                zip_source_free(src);
                throw ZipFailure(std::string(zip_strerror(za)) + ": " + entry.name);
            }
            Settle(index, true);
        } catch (const std::exception& e) {
            LogError("[ZipUtility.ZipFile]: ", e.what());
            return false;
        }
        if (callback) callback->OnPostZip(entry);
        return true;
    }

    // Adds the folder's own entry, then its files, then its subfolders by recursion. Parents thus
    // come before their contents, which UnzipArchive needs because it makes no missing folders.
    // When the callback declines the folder, everything below it is skipped too.
    bool AddFolder(const fs::path& folder, const std::string& parent) {
        const std::string own = OwnName(folder);
        const std::string inner = parent + "/" + own;
        UtilityZip::ZipEntry entry;
        entry.name = inner + "/";
        entry.isDirectory = true;
        entry.modificationTime = now;
        if (callback && !callback->OnPreZip(entry)) return true;

        std::vector<fs::path> files, folders;
        fs::path canonical;
        bool filesOk = true;
        try {
            canonical = fs::canonical(folder);
            // The set holds the real paths of the folders being descended into, so the insert
            // fails only when a link leads back to one of them. A folder reached twice side by
            // side is allowed, since its path is erased on the way out.
            if (!openFolders.insert(canonical).second)
                throw ZipFailure("folder links back into itself: " + folder.string());
            const zip_int64_t index = zip_dir_add(za, inner.c_str(), ZIP_FL_ENC_UTF_8);
            if (index < 0) throw ZipFailure(std::string(zip_strerror(za)) + ": " + entry.name);
            Settle(index, false);
            for (const auto& item : fs::directory_iterator(folder)) {
                (item.is_directory() ? folders : files).push_back(item.path());
            }
            // The order of a directory listing is unspecified; sorting gives the same entry order
            // each time.
            std::sort(files.begin(), files.end());
            std::sort(folders.begin(), folders.end());
            // AddFile stands first in the expression, so the remaining files are still tried, and
            // logged if they fail, after one has failed.
            for (const auto& file : files) filesOk = AddFile(file, inner) && filesOk;
        } catch (const std::exception& e) {
            LogError("[ZipUtility.ZipDirectory]: ", e.what());
            return false;
        }
        // A file that could not be packed fails the folder, so the archive is
        // never reported complete without it.
        bool ok = filesOk;
        // Unlike the files, subfolders stop at the first failure, and none are entered if a file
        // of this folder failed.
        for (size_t i = 0; ok && i < folders.size(); ++i) ok = AddFolder(folders[i], inner);
        openFolders.erase(canonical);
        if (!ok) return false;
        if (callback) callback->OnPostZip(entry);
        return true;
    }

    // Finds a usable name for paths that do not end in one. "a/b/" has no last part, so its parent
    // "a/b" gives "b". "." is made absolute first: in /work/game it becomes "/work/game/" and
    // gives "game".
    static std::string OwnName(const fs::path& folder) {
        fs::path p = folder.lexically_normal();
        if (!p.has_filename()) p = p.parent_path();
        if (p.filename() == "." || p.filename() == ".." || p.empty()) p = fs::absolute(folder).lexically_normal();
        if (!p.has_filename()) p = p.parent_path();
        return p.filename().string();
    }
};

}  // namespace

bool UtilityZip::Zip(const std::vector<std::string>& paths, const std::string& outputPath, const std::string& password,
                     ZipCallback* callback) {
    auto finish = [&](bool result) {
        if (callback) callback->OnFinished(result);
        return result;
    };
    if (outputPath.empty()) return finish(false);

    int code = 0;
    // An existing archive's old entries are dropped, not added to. The output is written by
    // zip_close below.
    zip_t* za = zip_open(outputPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za) {
        LogError("[ZipUtility.ZipFile]: ", ErrorTextOfCode(code) + ": " + outputPath);
        return finish(false);
    }
    ZipWriter writer{za, password, callback, std::time(nullptr), {}};
    bool ok = true;
    for (const std::string& path : paths) {
        std::error_code ec;
        // The error-code forms do not throw, so a path that cannot be examined falls through to
        // the last branch and is logged like a missing one.
        if (fs::is_directory(path, ec)) {
            ok = writer.AddFolder(path, "");
        } else if (fs::exists(path, ec)) {
            ok = writer.AddFile(path, "");
        } else {
            LogError("[ZipUtility.ZipFile]: ", "no such file or folder: " + path);
            ok = false;
        }
        if (!ok) break;
    }
    // What was packed so far is written either way; the result tells whether
    // the archive is complete.
    const bool empty = zip_get_num_entries(za, 0) == 0;
    int closed = 0;
    {
        engine::ZipTimeLock zone;
        closed = zip_close(za);
    }
    // A failed zip_close leaves the archive open, so its error text can still be read, and it must
    // then be discarded. After a successful close the handle is gone and must not be touched.
    if (closed != 0) {
        LogError("[ZipUtility.ZipFile]: ", zip_strerror(za));
        zip_discard(za);
        return finish(false);
    }
    // libzip leaves no file behind for an archive without entries, so an empty one is written
    // separately. This happens when the path list is empty or the callback declined everything.
    // The entry count was taken before closing, while the handle was still valid.
    if (ok && empty) {
        try {
            ZipSupport::WriteEmptyArchive(outputPath);
        } catch (const std::exception& e) {
            LogError("[ZipUtility.ZipFile]: ", e.what());
            return finish(false);
        }
    }
    return finish(ok);
}

bool UtilityZip::UnzipFile(const std::string& archivePath, const std::string& outputFolder, const std::string& password,
                           UnzipCallback* callback) {
    if (archivePath.empty() || outputFolder.empty()) {
        if (callback) callback->OnFinished(false);
        return false;
    }
    return UnzipArchive([&] { return OpenPath(archivePath); }, outputFolder, password, callback);
}

bool UtilityZip::UnzipFile(std::istream* archive, const std::string& outputFolder, const std::string& password,
                           UnzipCallback* callback) {
    if (!archive || outputFolder.empty()) {
        if (callback) callback->OnFinished(false);
        return false;
    }
    // The source and the copy buffer live here, not inside the lambda, because the archive goes on
    // reading from them until UnzipArchive returns.
    StreamSource source{archive, 0, {}};
    zip_error_init(&source.error);
    std::vector<uint8_t> copy;
    auto open = [&]() -> Archive {
        // Clears an old end-of-file state, without which tellg would answer -1.
        archive->clear();
        const std::streampos start = archive->tellg();
        archive->seekg(0, std::ios::end);
        const std::streampos end = archive->tellg();
        // Reading in place works only from position 0, because StreamSource counts its offsets
        // from the stream's beginning. A stream standing at 100 takes the copying path below
        // instead.
        if (start != std::streampos(-1) && end != std::streampos(-1) && start == std::streampos(0)) {
            source.size = static_cast<zip_uint64_t>(end);
            zip_error_t error;
            zip_error_init(&error);
            zip_source_t* src = zip_source_function_create(&StreamSource::Callback, &source, &error);
            if (!src) throw ZipFailure(ErrorText(&error));
            zip_error_fini(&error);
            return OpenFromSource(src);
        }
        // Not seekable (or not at its start): read what is left.
        archive->clear();
        // Measuring the length has moved the stream to its end, so it goes back to where the
        // caller left it. A stream that cannot tell its position is read from where it is.
        if (start != std::streampos(-1)) archive->seekg(start);
        copy.assign(std::istreambuf_iterator<char>(*archive), std::istreambuf_iterator<char>());
        if (archive->bad()) throw ZipFailure("cannot read the archive stream");
        return OpenBytes(copy);
    };
    const bool result = UnzipArchive(open, outputFolder, password, callback);
    zip_error_fini(&source.error);
    return result;
}

bool UtilityZip::UnzipFile(std::span<const uint8_t> archive, const std::string& outputFolder,
                           const std::string& password, UnzipCallback* callback) {
    if (outputFolder.empty()) {
        if (callback) callback->OnFinished(false);
        return false;
    }
    // The caller's bytes are read in place, and the archive is closed before this call returns.
    return UnzipArchive([&] { return OpenBytes(archive); }, outputFolder, password, callback);
}

// Builds a one-entry archive in memory and returns its bytes. The entry name is stored as given,
// without the leading slash that Zip puts before its names.
std::optional<UtilityZip::Bytes> UtilityZip::ZipByte(std::span<const uint8_t> bytes, std::string_view entryName,
                                                     const std::string& password) {
    zip_error_t error;
    zip_error_init(&error);
    // Starts with no data; libzip fills this source when the archive is closed.
    zip_source_t* memory = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!memory) {
        LogError("[ZipUtility.ZipFile]: ", ErrorText(&error));
        return std::nullopt;
    }
    zip_source_keep(memory);  // survives zip_close so the bytes can be read back
    struct Release {
        zip_source_t* src;
        // Gives back the extra reference taken by zip_source_keep, on every way out of the
        // function.
        ~Release() { zip_source_free(src); }
    } release{memory};

    try {
        // ZIP_TRUNCATE makes libzip start a new archive instead of trying to read the empty buffer
        // as one.
        zip_t* za = zip_open_from_source(memory, ZIP_TRUNCATE, &error);
        if (!za) throw ZipFailure(ErrorText(&error));
        Archive archive(za);
        // The input is borrowed and read during zip_close, so it has to stay unchanged until then.
        zip_source_t* data = zip_source_buffer(za, bytes.data(), bytes.size(), 0);
        if (!data) throw ZipFailure(zip_strerror(za));
        const std::string name(entryName);
        const zip_int64_t index = zip_file_add(za, name.c_str(), data, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(data);
            throw ZipFailure(std::string(zip_strerror(za)) + ": " + name);
        }
        // Used only for Settle, so the entry gets the same compression, time stamp and encryption
        // as one packed from a file.
        ZipWriter writer{za, password, nullptr, std::time(nullptr), {}};
        writer.Settle(index, true);
        int closed = 0;
        {
            engine::ZipTimeLock zone;
            closed = zip_close(za);
        }
        // If closing fails, the guard still owns the archive and discards it. After success
        // zip_close has freed it, so the guard must let go, or it would be freed twice.
        if (closed != 0) throw ZipFailure(zip_strerror(za));
        (void)archive.release();

        zip_stat_t st;
        // The size has to be known before the buffer is made, and the source must be opened before
        // it can be read.
        if (zip_source_stat(memory, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || zip_source_open(memory) != 0)
            throw ZipFailure(zip_error_strerror(zip_source_error(memory)));
        Bytes out(st.size);
        const zip_int64_t got = zip_source_read(memory, out.data(), out.size());
        zip_source_close(memory);
        // A short read counts as a failure, so a cut-off archive is never returned.
        if (got < 0 || static_cast<zip_uint64_t>(got) != st.size)
            throw ZipFailure(zip_error_strerror(zip_source_error(memory)));
        return out;
    } catch (const std::exception& e) {
        LogError("[ZipUtility.ZipFile]: ", e.what());
        return std::nullopt;
    }
}

// Searches the entries in order for an exact name, so the first of several equal names wins. A
// file packed by Zip must be asked for with its leading slash, as in "/a.txt". A name that is not
// found gives nullopt without a log line, while damage or a wrong password is logged as well.
std::optional<UtilityZip::Bytes> UtilityZip::UnzipByte(std::span<const uint8_t> archive, std::string_view entryName,
                                                       const std::string& password) {
    try {
        Archive za = OpenBytes(archive);
        UsePassword(za.get(), password);
        const zip_int64_t count = zip_get_num_entries(za.get(), 0);
        for (zip_int64_t i = 0; i < count; ++i) {
            const auto index = static_cast<zip_uint64_t>(i);
            const char* name = zip_get_name(za.get(), index, 0);
            if (!name) throw ZipFailure(zip_strerror(za.get()));
            if (entryName != name) continue;
            // Only the wanted entry is checked against the limits, before its data is read into
            // memory; the sizes of the others do not matter here.
            ZipSupport::CheckLimits(za.get(), {index});
            Bytes out = ZipSupport::ReadEntry(za.get(), index, kUnzipPiece);
            return out;
        }
    } catch (const std::exception& e) {
        LogError("[ZipUtility.UnzipFile]: ", e.what());
    }
    return std::nullopt;
}
