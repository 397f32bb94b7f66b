// --turn: the rotator of TALVOREN_ROTATOR turned to one bearing, waited for until it is there.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

// How long talvoren-qrb waits for the rotator to arrive.
inline constexpr std::chrono::seconds kTurnTimeout{120};

// Turns the rotator that setting (TALVOREN_ROTATOR's text, nullptr when unset) names until
// the antenna of TALVOREN_ROTATOR_OFFSET and TALVOREN_ROTATOR_BIDIRECTIONAL points at
// bearing_deg, and waits until it reports being there or timeout passes, telling progress
// on progress: one line updated in place when in_place, else a plain line for each change.
// Returns an empty text on arrival, else why it did not arrive.
std::string turn_rotator(const char* setting, double bearing_deg, std::chrono::seconds timeout,
                         std::FILE* progress, bool in_place);
