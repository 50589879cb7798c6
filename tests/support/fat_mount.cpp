// Making and mounting the FAT image with the programs of dosfstools and fusefat.
#include "support/fat_mount.h"

#include <string>

#include "support/pdf_fixtures.h"
#include "support/processes.h"

namespace quillmere::testing {

FatMount::FatMount(const std::filesystem::path& image, const std::filesystem::path& mount_point)
    : mount_point_(mount_point) {
    if (!running_as_root())
        throw Unavailable("mounting a FAT file system through FUSE needs root");
    std::error_code error;
    if (!std::filesystem::exists("/dev/fuse", error))
        throw Unavailable("there is no /dev/fuse here to mount a FAT file system through");
    require_program(MKFS_FAT_EXECUTABLE, "mkfs.fat (Debian package dosfstools)");
    require_program(FUSEFAT_EXECUTABLE, "fusefat (Debian package fusefat)");
    const CommandResult made =
        run_command({MKFS_FAT_EXECUTABLE, "-F", "32", "-C", image.string(), "65536"});
    if (made.exit_code != 0)
        throw Unavailable("mkfs.fat cannot make a FAT image here: " + made.err);
    // fusefat mounts read-only unless told "rw+"; it returns once the mount is in place.
    const CommandResult mounted =
        run_command({FUSEFAT_EXECUTABLE, "-o", "rw+", image.string(), mount_point.string()});
    if (mounted.exit_code != 0)
        throw Unavailable("fusefat cannot mount a FAT image here: " + mounted.err);
}

FatMount::~FatMount() {
    if (run_command({"umount", mount_point_.string()}).exit_code != 0)
        run_command({"umount", "-l", mount_point_.string()});
}

}  // namespace quillmere::testing
