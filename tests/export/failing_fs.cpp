// A file system of one file, DEVOL.TXT, whose bytes are those of a file on
// disk but whose reads fail with an input/output error from a given byte on,
// as a failing disk or network folder does. Its size is the whole file's.
//
// Usage: failing_fs BACKING_FILE FAIL_AT MOUNT_POINT
// It stays in the foreground until it is sent SIGTERM, then unmounts.
#define FUSE_USE_VERSION 31
#include <fuse.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int gBacking = -1;
off_t gFailAt = 0;
off_t gSize = 0;
constexpr const char* kName = "/DEVOL.TXT";

int getAttributes(const char* path, struct stat* info, fuse_file_info*)
{
    std::memset(info, 0, sizeof *info);
    if (std::strcmp(path, "/") == 0) {
        info->st_mode = S_IFDIR | 0755;
        info->st_nlink = 2;
        return 0;
    }
    if (std::strcmp(path, kName) == 0) {
        info->st_mode = S_IFREG | 0444;
        info->st_nlink = 1;
        info->st_size = gSize;
        return 0;
    }
    return -ENOENT;
}

int readFolder(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*, fuse_readdir_flags)
{
    if (std::strcmp(path, "/") != 0) {
        return -ENOENT;
    }
    fill(buffer, ".", nullptr, 0, fuse_fill_dir_flags{});
    fill(buffer, "..", nullptr, 0, fuse_fill_dir_flags{});
    fill(buffer, kName + 1, nullptr, 0, fuse_fill_dir_flags{});
    return 0;
}

int openFile(const char* path, fuse_file_info* file)
{
    if (std::strcmp(path, kName) != 0) {
        return -ENOENT;
    }
    // Every read reaches this program, with no cache in between.
    file->direct_io = 1;
    return 0;
}

int readFile(const char* path, char* buffer, size_t size, off_t offset, fuse_file_info*)
{
    if (std::strcmp(path, kName) != 0) {
        return -ENOENT;
    }
    if (offset + static_cast<off_t>(size) > gFailAt && offset < gSize) {
        return -EIO;
    }
    const ssize_t got = ::pread(gBacking, buffer, size, offset);
    return got < 0 ? -errno : static_cast<int>(got);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        return 2;
    }
    gBacking = ::open(argv[1], O_RDONLY | O_CLOEXEC);
    struct stat info
    {
    };
    if (gBacking < 0 || ::fstat(gBacking, &info) != 0) {
        return 2;
    }
    gSize = info.st_size;
    gFailAt = std::strtoll(argv[2], nullptr, 10);

    fuse_operations operations{};
    operations.getattr = getAttributes;
    operations.readdir = readFolder;
    operations.open = openFile;
    operations.read = readFile;
    char foreground[] = "-f";
    char single[] = "-s";
    char* args[] = {argv[0], argv[3], foreground, single, nullptr};
    return fuse_main(4, args, &operations, nullptr);
}
