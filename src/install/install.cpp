#include "install/install.h"

#include <array>
#include <cstdio>
#include <optional>

#include "db/cty_version.h"
#include "platform/dos/dos_drives.h"
#include "platform/dos/plain_console.h"
#include "platform/keys.h"

namespace con = platform::plain;
namespace dos = platform::dos;

namespace {

char to_upper(int key) {
    return key >= 'a' && key <= 'z' ? static_cast<char>(key - 'a' + 'A') : static_cast<char>(key);
}

// Shows the default letter, steps back onto it so the typed key overwrites it, and keeps the
// default for anything but a letter.
char ask_drive(const char* prompt, char fallback) {
    con::printf("%s%c", prompt, fallback);
    con::gotoxy(con::wherex() - 1, con::wherey());
    const char letter = to_upper(con::getche());
    return letter >= 'A' && letter <= 'Z' ? letter : fallback;
}

int run(const char* command) {
    return dos::system(command);
}

// The release of a country file; none for a file without one, or none to read.
std::optional<int> country_file_version(const char* path) {
    const auto text = dos::read_file(path, static_cast<std::size_t>(kMaxCtyFileBytes));
    return text ? cty_version(*text) : std::nullopt;
}

// Whether the current folder's cty.dat is of a later release than the source drive's: one
// the user put there from the country file's site after this distribution was made.
bool newer_country_file_kept(char source) {
    std::array<char, 16> shipped{};
    std::snprintf(shipped.data(), shipped.size(), "%c:cty.dat", source);
    const std::optional<int> kept = country_file_version("cty.dat");
    return kept && *kept > country_file_version(shipped.data()).value_or(-1);
}

}  // namespace

int install_main() {
    const char source = ask_drive("\nEnter source drive: ", 'A');
    const char destination = ask_drive("\nEnter destination drive: ", 'C');
    con::printf("\nInstall Talvoren from \" %c: to %c:\\TALVOREN ? (Y,N)\"", source, destination);

    int ch = 0;
    do {
        ch = con::getch();
    } while (ch != 'Y' && ch != 'y' && ch != 'N' && ch != 'n' && ch != platform::kKeyEscape);
    if (ch != 'Y' && ch != 'y') {
        return 0;
    }
    con::printf("\r\n");

    dos::setdisk(source - 'A');
    if (dos::getdisk() != source - 'A') {
        con::printf("\nSource drive %c: not available.", source);
        return 0;
    }
    dos::setdisk(destination - 'A');
    if (dos::getdisk() != destination - 'A') {
        con::printf("\nDestination drive %c: not available.", destination);
        return 0;
    }

    std::array<char, 80> command{};
    if (dos::chdir("\\TALVOREN") == 0) {
        std::snprintf(command.data(), command.size(), "COPY %c:location.dat %c:location.sav",
                      destination, destination);
        if (run(command.data()) != 0) {
            con::printf("\nNot able to save your old location.dat.");
            // Without its backup the user's database is not replaced by the distribution's.
            dos::keep_existing("location.dat");
        } else {
            con::printf("\nSaved your old location.dat as \"LOCATION.SAV\"\n");
        }
        if (newer_country_file_kept(source)) {
            dos::keep_existing("cty.dat");
        }
        std::snprintf(command.data(), command.size(), "COPY %c:*.* %c:", source, destination);
        if (run(command.data()) != 0) {
            con::printf("\nNot able to copy files from %c to %c.", source, destination);
            return 0;
        }
        if (run("DEL HOMEQTH.DAT") != 0) {
            con::printf(
                "\nNot able to delete HOMEQTH.DAT\nBe sure and run setup bypressing <F4> from "
                "program menu.");
        }
    } else {
        if (dos::mkdir("\\TALVOREN") != 0) {
            con::printf("\rCannot make directory \"%c:\\TALVOREN.", destination);
            return 0;
        }
        if (dos::chdir("\\TALVOREN") != 0) {
            con::printf("\rCannot find directory \"%c:\\TALVOREN.", destination);
            return 0;
        }
        std::snprintf(command.data(), command.size(), "COPY %c:*.* %c:", source, destination);
        if (run(command.data()) != 0) {
            con::printf("\nNot able to copy files from %c to %c.", source, destination);
            return 0;
        }
    }

    if (run("DEL INSTALL.EXE") != 0) {
        con::printf("\nNot able to clean up after installation.");
        return 0;
    }
    if (run("TALVOREN") != 0) {
        con::printf("\nCannot start talvoren.exe.");
        return 0;
    }
    con::printf("\nQ3VEX's Talvoren Program is installed.\nTo execute enter \"TALVOREN\".");
    return 0;
}
