#pragma once
// Static wrappers over libzip: pack files and folders, unpack archives from a
// path, a stream or memory, and the one-entry script-archive form read by the
// script loader. Optional traditional zip password on every form. Failures
// are logged with a "[ZipUtility.*]: " prefix and reported as false or none;
// nothing here throws.

#include <cstdint>
#include <ctime>
#include <istream>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class UtilityZip {
public:
    using Bytes = std::vector<uint8_t>;

    // The library's record of one entry; a folder's name ends in "/".
    struct ZipEntry {
        std::string name;
        bool isDirectory = false;
        uint64_t size = 0;
        uint64_t compressedSize = 0;
        std::time_t modificationTime = 0;
    };

    class ZipCallback;        // ZipCallback.h
    class UnzipCallback;      // UnzipCallback.h
    class UnzipCallback_Zip;  // UnzipCallback_Zip.h

    // Packs every path (a folder recursively, with its folder entries) into
    // outputPath, deflate level 6. Entry names start with "/" + the path's
    // own name. Stops at the first path that is neither file nor folder.
    static bool Zip(const std::vector<std::string>& paths, const std::string& outputPath,
                    const std::string& password = {}, ZipCallback* callback = nullptr);

    // Unpacks into outputFolder (created when missing). Entries never land
    // outside it; a file entry's folder must already exist. Stops at the
    // first failing entry; entries written before it stay.
    static bool UnzipFile(const std::string& archivePath, const std::string& outputFolder,
                          const std::string& password = {}, UnzipCallback* callback = nullptr);
    static bool UnzipFile(std::istream* archive, const std::string& outputFolder, const std::string& password = {},
                          UnzipCallback* callback = nullptr);
    static bool UnzipFile(std::span<const uint8_t> archive, const std::string& outputFolder,
                          const std::string& password = {}, UnzipCallback* callback = nullptr);

    // One deflated entry (encrypted when password is not empty), as bytes.
    static std::optional<Bytes> ZipByte(std::span<const uint8_t> bytes, std::string_view entryName,
                                        const std::string& password = {});
    // The whole content of the first entry named exactly entryName.
    static std::optional<Bytes> UnzipByte(std::span<const uint8_t> archive, std::string_view entryName,
                                          const std::string& password = {});
};
