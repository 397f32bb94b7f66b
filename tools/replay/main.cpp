// talvoren-replay KEYS OUTDIR: runs the program in the current directory with the keys of
// the file KEYS, writing the screen to OUTDIR each time the program waits for a key.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>

#include "platform/headless/headless_display.h"
#include "platform/screen.h"
#include "ui/program.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: talvoren-replay KEYS OUTDIR\n", stderr);
        return 2;
    }
    std::ifstream keys_file(argv[1], std::ios::binary);
    if (!keys_file) {
        std::fprintf(stderr, "replay: cannot read %s\n", argv[1]);
        return 2;
    }
    const std::string script((std::istreambuf_iterator<char>(keys_file)),
                             std::istreambuf_iterator<char>());
    std::error_code error;
    std::filesystem::create_directories(argv[2], error);
    if (error || !std::filesystem::is_directory(argv[2])) {
        std::fprintf(stderr, "replay: cannot make folder %s\n", argv[2]);
        return 2;
    }
    platform::use_display(
        std::make_unique<platform::HeadlessDisplay>(platform::parse_key_script(script), argv[2]));
    run_program();
}
