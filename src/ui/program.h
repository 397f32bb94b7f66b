#pragma once

// The program: start-up, then the main loop for ever. It ends only through quit.
[[noreturn]] void run_program();
