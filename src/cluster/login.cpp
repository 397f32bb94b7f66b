#include "cluster/login.h"

#include <algorithm>
#include <cctype>

namespace cluster {
namespace {

bool contains(std::string_view text, std::string_view lower) {
    return std::search(text.begin(), text.end(), lower.begin(), lower.end(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           }) != text.end();
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace

bool is_login_prompt(std::string_view text) {
    text = trimmed(text);
    if (text.empty() || text.back() != ':') {
        return false;
    }
    return (text.size() >= 6 && contains(text.substr(text.size() - 6), "login:")) ||
           contains(text, "enter your call");
}

bool is_password_prompt(std::string_view text) {
    text = trimmed(text);
    return text.ends_with(':') && contains(text, "password");
}

bool is_login_refusal(std::string_view text) {
    return contains(text, "invalid") || contains(text, "not allowed");
}

bool is_login_call(std::string_view call) {
    return !call.empty() && call.size() < kCallBytes &&
           std::all_of(call.begin(), call.end(), [](char c) {
               return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '/' || c == '-';
           });
}

}  // namespace cluster
