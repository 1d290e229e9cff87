#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "bridge/message.h"
#include "bridge/result.h"

namespace quenlow::plugins::fs_ops {

// File operations on paths the scope has already admitted. Each fails with a
// short text naming the path and the cause.

bridge::Result<bridge::Bytes> read_file(const std::filesystem::path& path);

// At most `length` bytes of the file from byte `offset` on; fewer where the
// file ends, none past its end.
bridge::Result<bridge::Bytes> read_file_range(const std::filesystem::path& path, std::uint64_t offset,
                                              std::size_t length);

// A file written piece by piece that replaces `path` only once it is whole:
// the pieces go to a temporary file beside it, which commit() flushes and
// renames over it. Dropped without a commit, the temporary file is removed
// and whatever stood at `path` stays. An existing file keeps its permissions.
class FileReplacement {
public:
    static bridge::Result<FileReplacement> begin(const std::filesystem::path& path);
    bridge::Result<void> append(std::string_view bytes);
    bridge::Result<void> commit();

    FileReplacement(FileReplacement&&) noexcept;
    FileReplacement& operator=(FileReplacement&&) noexcept;
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;
    ~FileReplacement();

private:
    struct State;
    explicit FileReplacement(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

// Replaces `path` as a whole: the bytes go to a temporary file beside it,
// which is then renamed over it, so that a reader sees the old or the new
// content, never a part. An existing file keeps its permissions.
bridge::Result<void> write_file_atomically(const std::filesystem::path& path, const bridge::Bytes& bytes);

// Copies `from` over `to` by the same temporary-file-and-rename route.
bridge::Result<void> copy_file_atomically(const std::filesystem::path& from, const std::filesystem::path& to);

// Renames `from` to `to` (a name in an admitted folder each); fails when
// something already stands at `to`, which is never replaced.
bridge::Result<void> rename_without_replacing(const std::filesystem::path& from, const std::filesystem::path& to);

bridge::Result<void> make_directory(const std::filesystem::path& path, bool recursive);

// Removes a file, a link (not its target) or an empty folder; with
// `recursive` a folder and everything in it.
bridge::Result<void> remove_path(const std::filesystem::path& path, bool recursive);

// [{name, isFile, isDirectory, isSymlink}], sorted by name; links are
// reported as links, not followed.
bridge::Result<bridge::Json> list_directory(const std::filesystem::path& path);

// {isFile, isDirectory, isSymlink, size, mtime, atime, birthtime, readonly, ...};
// times in milliseconds since the epoch, null where the file system keeps none.
bridge::Result<bridge::Json> file_info(const std::filesystem::path& path);

}  // namespace quenlow::plugins::fs_ops
