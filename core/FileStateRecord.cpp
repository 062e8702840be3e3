#include "core/FileStateRecord.h"

#include <algorithm>
#include <cstring>

#include "core/ByteFields.h"
#include "core/Crc32.h"

namespace {

constexpr char magic[8] = {'Z', 'o', 'l', 'k', 'S', 't', 'a', 't'};
constexpr std::uint32_t version = 2;
constexpr std::uint32_t versionWithoutNotes = 1;
// Paths longer than any the system can open are not paths.
constexpr std::size_t maxPathBytes = 32768;

// The digest length is not stored in the file: both directions derive it from the kind, so the
// kind has to come before the digest.
std::size_t digestBytes(ChecksumKind kind) {
    return kind == ChecksumKind::crc32 ? 4 : 16;
}

// A path: a blob of a length any system can open, without a zero byte.
bool readPath(ByteReader& in, std::string_view& out) {
    return in.blob(out, maxPathBytes) && out.find('\0') == std::string_view::npos;
}

bool readRecord(ByteReader& in, FileStateView& r, bool withNotes) {
    std::uint64_t kind = 0;
    if (!in.number(kind, 1) || kind > 1) return false;
    r.kind = kind == 0 ? ChecksumKind::crc32 : ChecksumKind::md5;
    if (!readPath(in, r.path) || r.path.empty()) return false;
    platform::FileState& s = r.state;
    return in.number(s.size, 8) && in.number(s.lastWrite, 8) && in.number(s.change, 8) &&
           in.number(s.volume, 8) && in.number(s.index, 8) && in.number(r.recordedAt, 8) &&
           in.bytes(r.digest, digestBytes(r.kind)) &&
           (!withNotes || in.blob(r.notes, maxFileStateNotes));
}

} // namespace

std::string encodeFileStates(std::string_view folder, const std::vector<FileStateRecord>& records) {
    ByteWriter out;
    out.bytes(magic, sizeof magic);
    out.number(version, 4);
    out.blob(folder);
    out.number(records.size(), 4);
    for (const FileStateRecord& r : records) {
        out.number(r.kind == ChecksumKind::crc32 ? 0 : 1, 1);
        out.blob(r.path);
        out.number(r.state.size, 8);
        out.number(r.state.lastWrite, 8);
        out.number(r.state.change, 8);
        out.number(r.state.volume, 8);
        out.number(r.state.index, 8);
        out.number(r.recordedAt, 8);
        out.bytes(r.digest, digestBytes(r.kind));
        out.blob(r.notes);
    }
    out.number(crc32Of(out.out().data(), out.out().size()), 4);
    return std::move(out.out());
}

bool decodeFileStates(std::string_view bytes, std::string& folder,
                      std::vector<FileStateRecord>& records) {
    records.clear();
    std::vector<FileStateView> views;
    if (!decodeFileStateViews(bytes, folder, views)) return false;
    records.reserve(views.size());
    for (const FileStateView& v : views)
        records.push_back({v, std::string(v.path), std::string(v.notes)});
    return true;
}

bool decodeFileStateViews(std::string_view bytes, std::string& folder,
                          std::vector<FileStateView>& records) {
    records.clear();
    folder.clear();
    if (bytes.size() < sizeof magic + 4) return false;
    std::string_view body = bytes.substr(0, bytes.size() - 4);
    std::uint64_t sum = 0;
    ByteReader trailer(bytes.substr(body.size()));
    if (!trailer.number(sum, 4) || sum != crc32Of(body.data(), body.size())) return false;

    ByteReader in(body);
    char head[sizeof magic];
    std::uint64_t fileVersion = 0;
    std::uint64_t count = 0;
    std::string_view described;
    if (!in.bytes(head, sizeof head) || std::memcmp(head, magic, sizeof magic) != 0 ||
        !in.number(fileVersion, 4) ||
        (fileVersion != version && fileVersion != versionWithoutNotes) ||
        !readPath(in, described) || !in.number(count, 4) || count > maxFileStateRecords)
        return false;
    std::vector<FileStateView> read;
    // No more than the bytes could hold, whatever the count claims.
    read.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(count, body.size() / 50)));
    for (std::uint64_t i = 0; i < count; ++i) {
        read.emplace_back();
        if (!readRecord(in, read.back(), fileVersion == version)) return false;
    }
    if (!in.atEnd()) return false;
    folder = described;
    records = std::move(read);
    return true;
}
