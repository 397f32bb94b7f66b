#include <csignal>

#include "install/install.h"
#include "platform/dos/plain_console.h"

int main() {
    // A copy past a file-size limit then fails like any other and removes its new file.
    std::signal(SIGXFSZ, SIG_IGN);
    const int status = install_main();
    platform::plain::finish();
    return status;
}
