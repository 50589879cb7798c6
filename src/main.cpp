// Start-up of the window program. Until the window exists, it shows the converter's help.
#include <string>
#include <vector>

#include "convert_command.h"

int main() {
    quillmere::StandardOutput out;
    const std::vector<std::string> args{"--help"};
    return quillmere::run_convert_command(args, out, out);
}
