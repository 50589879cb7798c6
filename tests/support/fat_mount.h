// A FAT file system such as a USB stick holds, for the tests of folders that ignore case,
// keep no permission bits, make no unnamed files (O_TMPFILE) and forbid some characters in
// names: an image made by mkfs.fat (FAT32, 64 MiB, sparse) and mounted read-write through
// FUSE by fusefat, which needs no kernel module for FAT.
#pragma once

#include <filesystem>

namespace quillmere::testing {

class FatMount {
  public:
    // Makes the image at `image` and mounts it on `mount_point`, an empty folder. Throws
    // Unavailable, saying why, where it cannot: the tests do not run as root, there is no
    // /dev/fuse, mkfs.fat or fusefat is missing (Debian packages dosfstools and fusefat), or
    // the mount fails (Windows has none of these).
    FatMount(const std::filesystem::path& image, const std::filesystem::path& mount_point);
    // Unmounts it.
    ~FatMount();
    FatMount(const FatMount&) = delete;
    FatMount& operator=(const FatMount&) = delete;

  private:
    std::filesystem::path mount_point_;
};

}  // namespace quillmere::testing
