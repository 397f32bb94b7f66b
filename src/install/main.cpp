#include "install/install.h"
#include "platform/plain_console.h"

int main() {
    const int status = install_main();
    platform::plain::finish();
    return status;
}
