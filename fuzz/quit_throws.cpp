#include "fuzz_support.h"

void quit() {
    end_program();
}
