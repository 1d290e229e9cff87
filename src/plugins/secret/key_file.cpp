/*
 * Reads and creates, with POSIX calls, the file that holds the master key on disk. read_key_file
 * refuses anything but a regular file of exactly MasterKey::size bytes that is owned by the
 * effective user and has no group or other permission bits. create_key_file writes the key under a
 * unique temporary name and links it into place. When the file already exists, it falls back to
 * read_key_file.
 */
#include "plugins/secret/key_file.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "plugins/file_descriptor.h"

namespace quenlow::plugins::secret {

namespace {

using Descriptor = FileDescriptor;

bridge::Error failure(const std::string& what, const std::filesystem::path& path)
{
    return bridge::Error{"secret storage: " + what + " " + path.string()};
}

// Loops until every byte is written and retries on EINTR. A zero or negative write for any other
// reason fails the whole write.
bool write_all(int fd, const std::uint8_t* data, std::size_t size)
{
    while (size > 0) {
        ssize_t written = write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

bridge::Result<std::optional<MasterKey>> read_key_file(const std::filesystem::path& path)
{
    // O_NOFOLLOW makes open fail when the last path component is a symbolic link, instead of
    // reading through it.
    Descriptor fd(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) {
        // A missing file is not an error: the empty optional tells the caller that no key exists
        // yet.
        if (errno == ENOENT)
            return std::optional<MasterKey>();
        return failure(std::string("cannot open the key file (") + std::strerror(errno) + ")", path);
    }
    struct stat info {};
    if (fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return failure("the key file is not a regular file:", path);
    // A different owner rejects the file, and so does any group or other permission bit, e.g. mode
    // 0640.
    if (info.st_uid != geteuid() || (info.st_mode & 0077) != 0)
        return failure("the key file is readable by others or not ours; refusing to use", path);
    // The size must be exactly 32 bytes. The read loop below then expects that many, and a short
    // read fails.
    if (info.st_size != static_cast<off_t>(MasterKey::size))
        return failure("the key file is damaged:", path);
    MasterKey key;
    std::size_t done = 0;
    while (done < MasterKey::size) {
        ssize_t got = read(fd.get(), key.data() + done, MasterKey::size - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return failure("cannot read the key file", path);
        done += static_cast<std::size_t>(got);
    }
    return std::optional<MasterKey>(key);
}

bridge::Result<MasterKey> create_key_file(const std::filesystem::path& path, const MasterKey& key)
{
    // mkostemp replaces the six X's in place with a unique suffix, so temp holds the real name
    // afterwards.
    std::string temp = path.string() + ".new-XXXXXX";
    Descriptor fd(mkostemp(temp.data(), O_CLOEXEC));  // mode 0600
    if (fd.get() < 0)
        return failure(std::string("cannot create the key file (") + std::strerror(errno) + ")", path);
    // fchmod pins the mode to 0600, and fsync puts the bytes on disk before the file can appear
    // under its final name.
    const bool written = fchmod(fd.get(), 0600) == 0 && write_all(fd.get(), key.data(), MasterKey::size) &&
                         fsync(fd.get()) == 0;
    // link() never replaces an existing file: of two programs starting at
    // once, one key wins and both use it.
    const bool linked = written && link(temp.c_str(), path.c_str()) == 0;
    // errno is saved here because the unlink on the next line can change it.
    const int link_error = errno;
    // The temporary name is removed in every case. After a successful link, the key stays
    // reachable under path.
    unlink(temp.c_str());
    if (!written)
        return failure("cannot write the key file", path);
    if (!linked) {
        if (link_error != EEXIST)
            return failure(std::string("cannot create the key file (") + std::strerror(link_error) + ")", path);
        // Another process linked its file first. Its key is read back with the same checks and
        // returned instead of ours.
        auto existing = read_key_file(path);
        if (!existing)
            return bridge::Error{existing.error()};
        // The file was gone again by the time it was read, so the original EEXIST failure is
        // reported.
        if (!*existing)
            return failure(std::string("cannot create the key file (") + std::strerror(link_error) + ")", path);
        return **existing;
    }
    // Syncing the folder makes the new directory entry durable; a failure to open or sync the
    // folder is ignored.
    Descriptor folder(open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0)
        fsync(folder.get());
    return key;
}

}  // namespace quenlow::plugins::secret
