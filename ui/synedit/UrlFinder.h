// The addresses a memo shows as links, found in a piece of its text: web addresses of the
// schemes http, https and ftp (with user and password, port, path, query and anchor), addresses
// that begin with "www." (opened with "http://" in front), "mailto:" addresses, and plain mail
// addresses (opened with "mailto:" in front). ASCII only: any other character ends an address.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct TUrlMatch {
    std::size_t pos = 0, len = 0; // bytes of the text
    std::string target;           // what opening it opens
};

// The addresses in text, in order and not overlapping. A trailing ".", ",", ";", ":", "!", "?"
// or a closing bracket without its opening one is not part of an address.
std::vector<TUrlMatch> FindUrls(std::string_view text);

} // namespace qv
