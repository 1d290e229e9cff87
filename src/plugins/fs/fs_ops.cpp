#include "plugins/fs/fs_ops.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <utility>

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "config/folders.h"
#include "plugins/file_descriptor.h"

namespace quenlow::plugins::fs_ops {

namespace fs = std::filesystem;
using bridge::Json;

namespace {

bridge::Error failure(const std::string& what, const fs::path& path, int error)
{
    // Takes the cause from errno, as in "cannot read /a/b: No such file or directory".
    return bridge::Error{what + " " + path.string() + ": " + std::strerror(error)};
}

bridge::Error failure(const std::string& what, const fs::path& path, const std::error_code& error)
{
    return bridge::Error{what + " " + path.string() + ": " + error.message()};
}

using Descriptor = FileDescriptor;

// Opens a path the scope admitted. The scope checked its real path, in which
// no component is a link: a link found there now was swapped in after the
// check and could lead anywhere, so no link is followed at all.
Descriptor open_checked(const fs::path& path, int flags, mode_t mode = 0)
{
    // Zero-initialised, so that fields left unset are zero.
    open_how how{};
    how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
    // openat2 refuses a nonzero mode without O_CREAT, so the mode is passed only when creating.
    how.mode = (flags & O_CREAT) ? mode : 0;
    // NO_SYMLINKS refuses a link in any component, the last one included; NO_MAGICLINKS refuses
    // the /proc kind of link as well.
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    long fd = -1;
    // Only EINTR and EAGAIN are retried. Any other failure is returned as a negative descriptor,
    // with errno left for the caller to read.
    do {
        fd = syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how);
    } while (fd < 0 && (errno == EINTR || errno == EAGAIN));
    return Descriptor(static_cast<int>(fd));
}

// The folder a new entry goes into, held open so that the entry is made in
// the folder that was checked.
bridge::Result<Descriptor> open_parent(const fs::path& target, const std::string& what)
{
    // O_PATH gives a descriptor that serves only as a base for the *at calls. O_DIRECTORY makes it
    // fail when the parent is not a folder.
    Descriptor parent = open_checked(target.parent_path(), O_PATH | O_DIRECTORY);
    if (parent.get() < 0)
        return failure(what, target, errno);
    return parent;
}

// A temporary file made inside `parent` for `name`; closed, and removed
// unless committed, when it goes. A file that could not be made has no
// descriptor, and error() says why.
class TempFile {
public:
    TempFile(int parent, fs::path name) : m_parent(parent), m_name(std::move(name))
    {
        // Up to 100 names are tried, and only a name clash (EEXIST) moves on to the next. After
        // 100 clashes, m_error is EEXIST.
        for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
            // One generator per thread, seeded once, so that threads on the pool never share its
            // state.
            thread_local std::mt19937_64 random{std::random_device{}()};
            // For "notes.txt" the name is ".notes.txt.123456789", with a number below one billion.
            std::string temp = "." + m_name.string() + "." + std::to_string(random() % 1'000'000'000);
            // O_EXCL fails rather than take over an existing name, and O_NOFOLLOW refuses a link.
            // The file stays 0600 until commit sets its final mode.
            m_fd = openat(m_parent, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (m_fd >= 0)
                m_temp = temp;
            else if ((m_error = errno) != EEXIST)
                break;
        }
    }
    ~TempFile()
    {
        if (m_fd >= 0)
            close(m_fd);
        // Nothing is removed after a rename, since the temporary name is gone by then. A file that
        // was never made has an empty m_temp.
        if (!m_committed && !m_temp.empty())
            unlinkat(m_parent, m_temp.c_str(), 0);
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    int fd() const { return m_fd; }
    int error() const { return m_error; }

    // Flushes the content to disk and renames it over `target`.
    bridge::Result<void> commit(const fs::path& target, mode_t mode)
    {
        // The mode is set before the rename, so the target never shows up with the temporary 0600.
        // A failure here keeps m_fd open, and the destructor closes it and unlinks the file.
        if (fchmod(m_fd, mode) != 0 || fsync(m_fd) != 0)
            return failure("cannot write", target, errno);
        // Set to -1 so that the destructor does not close it a second time.
        close(m_fd);
        m_fd = -1;
        // Both names are in the same held folder, so the rename replaces the target in one step.
        // On failure m_committed stays false, the destructor removes the temporary file, and the
        // target is left as it was.
        if (renameat(m_parent, m_temp.c_str(), m_parent, m_name.c_str()) != 0)
            return failure("cannot replace", target, errno);
        m_committed = true;
        return {};
    }

private:
    // Borrowed, not owned: the descriptor must stay open for as long as the TempFile lives.
    int m_parent;
    fs::path m_name;
    std::string m_temp;
    int m_fd = -1;
    int m_error = 0;
    bool m_committed = false;
};

// The permissions a replaced file keeps, or those of a new file.
bridge::Result<mode_t> mode_for(const fs::path& target)
{
    // stat follows a link at the target and reports on what it leads to. Any stat failure, not
    // only a missing file, falls through to 0600.
    struct stat info {};
    if (stat(target.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            return failure("cannot write", target, EISDIR);
        // 07777 keeps the permission bits along with setuid, setgid and sticky, and drops the
        // file-type bits.
        return static_cast<mode_t>(info.st_mode & 07777);
    }
    // What the program writes (exports, notes) is the user's private data.
    return mode_t{0600};
}

bridge::Result<void> write_all(int fd, std::string_view bytes, const fs::path& target)
{
    std::size_t done = 0;
    // Loops over short writes and retries EINTR.
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return failure("cannot write", target, errno);
        }
        done += static_cast<std::size_t>(n);
    }
    return {};
}


Json time_ms(const struct statx_timestamp& time)
{
    // tv_sec 2 with tv_nsec 345678901 gives 2345; anything below a millisecond is dropped.
    return static_cast<std::int64_t>(time.tv_sec) * 1000 + time.tv_nsec / 1000000;
}

}  // namespace

// The folder is held open, so that the temporary file is made, and renamed,
// in the folder that was checked.
struct FileReplacement::State {
    // parent is declared before temp, so it is built first and its descriptor is already valid for
    // temp. temp is destroyed first, unlinking while the folder is still open.
    State(Descriptor folder, fs::path path, mode_t file_mode)
        : parent(std::move(folder)), target(std::move(path)), mode(file_mode), temp(parent.get(), target.filename())
    {
    }
    Descriptor parent;
    fs::path target;
    mode_t mode;
    TempFile temp;
};

FileReplacement::FileReplacement(std::unique_ptr<State> state) : m_state(std::move(state)) {}
// Defaulted here, where State is complete, as unique_ptr<State> needs it to be.
FileReplacement::FileReplacement(FileReplacement&&) noexcept = default;
FileReplacement& FileReplacement::operator=(FileReplacement&&) noexcept = default;
FileReplacement::~FileReplacement() = default;

bridge::Result<FileReplacement> FileReplacement::begin(const fs::path& path)
{
    // The mode is worked out first, so a folder at the path is refused before anything is created.
    auto mode = mode_for(path);
    if (!mode)
        return bridge::Error{mode.error()};
    auto parent = open_parent(path, "cannot write");
    if (!parent)
        return bridge::Error{parent.error()};
    auto state = std::make_unique<State>(std::move(*parent), path, *mode);
    if (state->temp.fd() < 0)
        return failure("cannot write", path, state->temp.error());
    return FileReplacement(std::move(state));
}

bridge::Result<void> FileReplacement::append(std::string_view bytes)
{
    // Each piece is written at the temporary file's current offset, so pieces follow one another
    // in call order.
    return write_all(m_state->temp.fd(), bytes, m_state->target);
}

bridge::Result<void> FileReplacement::commit()
{
    return m_state->temp.commit(m_state->target, m_state->mode);
}

namespace {

// Replaces `target` with `bytes`: they go to a temporary file in the folder
// held open, which is flushed and renamed over it.
bridge::Result<void> replace_file(const fs::path& target, const bridge::Bytes& bytes, mode_t mode)
{
    auto parent = open_parent(target, "cannot write");
    if (!parent)
        return bridge::Error{parent.error()};
    TempFile temp(parent->get(), target.filename());
    if (temp.fd() < 0)
        return failure("cannot write", target, temp.error());
    // The same bytes, seen as chars for write_all, without a copy.
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (auto written = write_all(temp.fd(), text, target); !written)
        return written;
    return temp.commit(target, mode);
}

}  // namespace

bridge::Result<bridge::Bytes> read_file(const fs::path& path)
{
    // Released, so every return below closes the descriptor itself.
    int fd = open_checked(path, O_RDONLY).release();
    if (fd < 0)
        return failure("cannot read", path, errno);
    bridge::Bytes bytes;
    std::uint8_t buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // Saved before close, which may change errno.
            int error = errno;
            close(fd);
            return failure("cannot read", path, error);
        }
        if (n == 0)
            break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    close(fd);
    return bytes;
}

bridge::Result<bridge::Bytes> read_file_range(const fs::path& path, std::uint64_t offset, std::size_t length)
{
    Descriptor file = open_checked(path, O_RDONLY);
    if (file.get() < 0)
        return failure("cannot read", path, errno);
    // Sized for the whole request, then cut to what was read. A 100-byte file read at offset 90
    // with length 50 gives 10 bytes; an offset past the end gives none.
    bridge::Bytes bytes(length);
    std::size_t done = 0;
    while (done < length) {
        // pread reads at an explicit offset and leaves the file position alone.
        ssize_t n = pread(file.get(), bytes.data() + done, length - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return failure("cannot read", path, errno);
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return bytes;
}

bridge::Result<void> write_file_atomically(const fs::path& path, const bridge::Bytes& bytes)
{
    auto mode = mode_for(path);
    if (!mode)
        return bridge::Error{mode.error()};
    return replace_file(path, bytes, *mode);
}

bridge::Result<void> rename_without_replacing(const fs::path& from, const fs::path& to)
{
    auto from_parent = open_parent(from, "cannot rename");
    if (!from_parent)
        return bridge::Error{from_parent.error()};
    auto to_parent = open_parent(to, "cannot rename to");
    if (!to_parent)
        return bridge::Error{to_parent.error()};
    // RENAME_NOREPLACE fails with EEXIST when anything stands at the new name. The two names may
    // sit in different held folders.
    if (renameat2(from_parent->get(), from.filename().c_str(), to_parent->get(), to.filename().c_str(),
                  RENAME_NOREPLACE) != 0)
        return failure("cannot rename " + from.string() + " to", to, errno);
    return {};
}

bridge::Result<void> copy_file_atomically(const fs::path& from, const fs::path& to)
{
    auto bytes = read_file(from);
    if (!bytes)
        return bridge::Error{bytes.error()};
    // A new copy takes the source's permissions, a replaced file keeps its own.
    struct stat source {};
    // If the target exists, or the source cannot be stat'ed, mode_for decides, which also refuses
    // a folder target. Otherwise a new copy of a 0644 source is made 0644.
    auto mode = stat(to.c_str(), &source) == 0 || stat(from.c_str(), &source) != 0
                    ? mode_for(to)
                    : bridge::Result<mode_t>(source.st_mode & 07777);
    if (!mode)
        return bridge::Error{mode.error()};
    return replace_file(to, *bytes, *mode);
}

bridge::Result<void> make_directory(const fs::path& path, bool recursive)
{
    if (recursive) {
        // The helper's own error text is appended after the path.
        if (auto made = config::make_private_folders(path); !made)
            return bridge::Error{"cannot create folder " + path.string() + ": " + made.error()};
        return {};
    }
    auto parent = open_parent(path, "cannot create folder");
    if (!parent)
        return bridge::Error{parent.error()};
    // Makes only the last component, mode 0700 under the umask. It fails when the entry already
    // exists.
    if (mkdirat(parent->get(), path.filename().c_str(), 0700) != 0)
        return failure("cannot create folder", path, errno);
    return {};
}

bridge::Result<void> remove_path(const fs::path& path, bool recursive)
{
    struct stat info {};
    // lstat looks at the entry itself, so a link to a folder counts as a link and is removed
    // without recursing.
    if (lstat(path.c_str(), &info) != 0)
        return failure("cannot remove", path, errno);
    std::error_code error;
    if (recursive && S_ISDIR(info.st_mode))
        fs::remove_all(path, error);
    else
        fs::remove(path, error);
    if (error)
        return failure("cannot remove", path, error);
    return {};
}

bridge::Result<Json> list_directory(const fs::path& path)
{
    // Opened without following a link, then listed through its descriptor.
    Descriptor folder = open_checked(path, O_RDONLY | O_DIRECTORY);
    if (folder.get() < 0)
        return failure("cannot read folder", path, errno);
    // The folder is listed through its open descriptor, so the path is not looked up again. Only
    // each entry's file name is used.
    fs::path by_descriptor = "/proc/self/fd/" + std::to_string(folder.get());
    std::error_code error;
    fs::directory_iterator it(by_descriptor, error);
    if (error)
        return failure("cannot read folder", path, error);
    Json entries = Json::array();
    std::vector<fs::directory_entry> found(begin(it), end(it));
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
    for (const auto& entry : found) {
        // Does not follow links. On failure the type is none, and all three flags come out false.
        auto type = entry.symlink_status(error).type();
        entries.push_back({{"name", entry.path().filename().string()},
                           {"isFile", type == fs::file_type::regular},
                           {"isDirectory", type == fs::file_type::directory},
                           {"isSymlink", type == fs::file_type::symlink}});
    }
    return entries;
}

bridge::Result<Json> file_info(const fs::path& path)
{
    Descriptor file = open_checked(path, O_PATH);
    struct statx info {};
    // errno is from whichever call failed, the open or statx.
    if (file.get() < 0 || statx(file.get(), "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &info) != 0)
        return failure("cannot stat", path, errno);
    mode_t mode = info.stx_mode;
    return Json{
        {"isFile", S_ISREG(mode)},
        {"isDirectory", S_ISDIR(mode)},
        {"isSymlink", S_ISLNK(mode)},
        {"size", info.stx_size},
        {"mtime", time_ms(info.stx_mtime)},
        {"atime", time_ms(info.stx_atime)},
        {"birthtime", (info.stx_mask & STATX_BTIME) ? time_ms(info.stx_btime) : Json()},
        {"readonly", (mode & 0222) == 0},
        {"fileAttributes", nullptr},
        {"dev", makedev(info.stx_dev_major, info.stx_dev_minor)},
        {"ino", info.stx_ino},
        {"mode", mode},
        {"nlink", info.stx_nlink},
        {"uid", info.stx_uid},
        {"gid", info.stx_gid},
        {"rdev", makedev(info.stx_rdev_major, info.stx_rdev_minor)},
        {"blksize", info.stx_blksize},
        {"blocks", info.stx_blocks},
    };
}

}  // namespace quenlow::plugins::fs_ops
