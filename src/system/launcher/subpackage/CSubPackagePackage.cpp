/*
 * Parses one HTTP/1.x answer whose bytes arrive in pieces of varying size. Bytes gather in
 * recvBuffer until the blank line is found; the header is then read, and the body bytes that came
 * with it, like those of later receives, go to fileBuffer. An answer ends either done or with an
 * error text, and further bytes change nothing until ResetLocked prepares the next request. The
 * methods rely on the caller's lock and do not take it themselves.
 */
#include "system/launcher/subpackage/CSubPackagePackage.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>

namespace {

// The cast matters because tolower is undefined for the negative values a plain char can hold.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Carriage returns are stripped only at the end, where cutting a header at its line feeds leaves
// them.
std::string Trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
    return s.substr(a, b - a);
}

// End of the header: the first line feed that follows another line feed
// with nothing but carriage returns between them; npos when not yet there.
size_t HeaderEnd(const std::vector<uint8_t>& bytes) {
    // The scan restarts from the first byte on each call, so an end split over two receives is
    // still found. In "A\r\n\r\nB" the feed at 2 skips the return at 3, meets the feed at 4 and
    // gives 5, the first body byte.
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\n') continue;
        size_t j = i + 1;
        while (j < bytes.size() && bytes[j] == '\r') ++j;
        if (j < bytes.size() && bytes[j] == '\n') return j + 1;
    }
    return std::string::npos;
}

}  // namespace

// Clearing both the error and the done flag makes the package read as loading again, so anything
// still needed from the last answer must be taken before this call.
void CSubPackagePackage::ResetLocked(std::string request) {
    recvBuffer.clear();
    fileBuffer.clear();
    recvFileLength = 0;
    recvFileOffset = 0;
    headerRead = false;
    closeAfter = false;
    requestHeader = std::move(request);
    requestIsSend = false;
    responseHeader.clear();
    responseError.clear();
    responseIsDone = false;
}

// The first outcome stands: a cancel after the last byte leaves the answer done, and a later error
// does not replace an earlier one. The text must not be empty, since an empty error reads as none.
void CSubPackagePackage::FailLocked(std::string text) {
    if (!responseError.empty() || responseIsDone) return;
    responseError = std::move(text);
}

void CSubPackagePackage::ReceiveLocked(const uint8_t* data, size_t n) {
    if (!IsLoadingLocked()) return;
    if (headerRead) {
        AppendBodyLocked(data, n);
        return;
    }
    // The header may come over several receives.
    const size_t before = recvBuffer.size();
    if (before + n > static_cast<size_t>(RECV_BUFF_SIZE)) {
        FailLocked("CSubPackageSocket Error header larger than " + std::to_string(RECV_BUFF_SIZE));
        return;
    }
    recvBuffer.insert(recvBuffer.end(), data, data + n);
    const size_t end = HeaderEnd(recvBuffer);
    if (end == std::string::npos) return;
    ReadHeaderLocked(end);
    // A refused header ends the answer here, so the bytes behind it are not stored as a body.
    if (!IsLoadingLocked()) return;
    const size_t rest = recvBuffer.size() - end;
    std::vector<uint8_t> body(recvBuffer.begin() + static_cast<long>(end), recvBuffer.end());
    recvBuffer.clear();
    // With a length of 0 no body byte will follow to trigger the end, so the answer is done at
    // once. A length of -1 stays loading until the peer closes.
    if (rest > 0)
        AppendBodyLocked(body.data(), rest);
    else if (recvFileLength == 0)
        responseIsDone = true;
}

void CSubPackagePackage::ReadHeaderLocked(size_t headerLength) {
    responseHeader.assign(recvBuffer.begin(), recvBuffer.begin() + static_cast<long>(headerLength));
    headerRead = true;
    const size_t eol = responseHeader.find('\n');
    const std::string status = Trim(responseHeader.substr(0, eol));
    // "HTTP/1.x 2xx ..." only: anything else is an error, not a body.
    int code = 0;
    // In "HTTP/1.1 200 OK" the space is at 8 and the digits at 9 to 11, giving 200. A line that
    // does not fit leaves code at 0, which the range test below refuses.
    if (status.rfind("HTTP/1.", 0) == 0 && status.size() >= 12 && status[8] == ' ') {
        std::from_chars(status.data() + 9, status.data() + 12, code);
    }
    if (code < 200 || code > 299) {
        FailLocked("CSubPackageSocket Error Status : " + status);
        return;
    }
    int64_t length = -1;
    size_t pos = eol == std::string::npos ? responseHeader.size() : eol + 1;
    while (pos < responseHeader.size()) {
        size_t next = responseHeader.find('\n', pos);
        if (next == std::string::npos) next = responseHeader.size();
        const std::string line = responseHeader.substr(pos, next - pos);
        pos = next + 1;
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        const std::string name = Lower(Trim(line.substr(0, colon)));
        const std::string value = Trim(line.substr(colon + 1));
        // Only the first Content-Length counts. The whole value must be a number of at least 0, so
        // "12a", "-1" and an empty value all fail.
        if (name == "content-length" && length < 0) {
            int64_t v = -1;
            const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
            if (ec != std::errc() || ptr != value.data() + value.size() || v < 0) {
                FailLocked("CSubPackageSocket Error Content-Length : " + value);
                return;
            }
            length = v;
        } else if (name == "transfer-encoding" && Lower(value) != "identity") {
            // A chunked body carries its own framing between the data, which AppendBodyLocked
            // would store as file content.
            FailLocked("CSubPackageSocket Error Transfer-Encoding not supported : " + value);
            return;
        } else if (name == "connection" && Lower(value) == "close") {
            closeAfter = true;
        }
    }
    // Checked before the casts below, so the length also fits int32_t and the reserve is bounded.
    if (length > RECV_FILE_SIZE) {
        FailLocked("CSubPackageSocket Error Content-Length " + std::to_string(length) + " above " +
                   std::to_string(RECV_FILE_SIZE));
        return;
    }
    if (length < 0) {
        // No length: the body runs until the peer closes.
        recvFileLength = -1;
        closeAfter = true;
    } else {
        recvFileLength = static_cast<int32_t>(length);
        fileBuffer.reserve(static_cast<size_t>(length));
    }
}

void CSubPackagePackage::AppendBodyLocked(const uint8_t* data, size_t n) {
    const size_t limit = recvFileLength >= 0 ? static_cast<size_t>(recvFileLength) : RECV_FILE_SIZE;
    // Tested before copying, so fileBuffer never passes the limit: with length 10 and 8 bytes
    // held, 3 more give 11 and the answer fails with none of them stored.
    if (static_cast<size_t>(recvFileOffset) + n > limit) {
        FailLocked(recvFileLength >= 0 ? "CSubPackageSocket Error more bytes than Content-Length"
                                       : "CSubPackageSocket Error body larger than " + std::to_string(RECV_FILE_SIZE));
        return;
    }
    fileBuffer.insert(fileBuffer.end(), data, data + n);
    recvFileOffset += static_cast<int32_t>(n);
    if (recvFileLength >= 0 && recvFileOffset == recvFileLength) responseIsDone = true;
}

// A close is the normal end only for a body without a length. With a known length, or before the
// header is complete, it means the answer was cut short.
void CSubPackagePackage::ClosedLocked() {
    if (!IsLoadingLocked()) return;
    if (headerRead && recvFileLength < 0) {
        recvFileLength = recvFileOffset;
        responseIsDone = true;
        return;
    }
    FailLocked("CSubPackageSocket Error ReceiveCallback rsize <= 0");
}
