// What a node says around the login: its prompt for the callsign, and its refusals.
#pragma once

#include <string_view>

#include "cluster/spot.h"

namespace cluster {

// "login:", "Please enter your call:", "Enter your callsign: " in any case, as a whole line
// or as the text of a line not yet ended (a prompt has no line end).
bool is_login_prompt(std::string_view text);

// A prompt for a password ("Password: "), which this client has nothing to answer with.
bool is_password_prompt(std::string_view text);

// Words a node refuses a login with: "invalid" ("Sorry, N0CALL is an invalid callsign") or
// "not allowed". A node's greeting may say them too; they count when the node then closes.
bool is_login_refusal(std::string_view text);

// The callsign sent as the login: letters, digits, '/' and '-' only, at most 15 of them, so that
// nothing but that one line reaches the node.
bool is_login_call(std::string_view call);

}  // namespace cluster
