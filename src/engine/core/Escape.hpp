#pragma once
// Text that came from outside (a file's bytes, a library's report) made safe for one line of a message: line
// breaks, escape sequences and bytes that are not text cannot reach a terminal or split a log line.

#include <optional>
#include <string>
#include <string_view>

namespace eng {

// `bytes` with every line break, control byte and byte outside valid UTF-8 written as an escape: \n, \r, \t,
// else \xHH. Backslashes and double quotes are escaped too (\\, \"), so the result reads back unambiguously
// between quotes.
std::string Escaped(std::string_view bytes);
// Escaped(bytes) between double quotes: how a message quotes what it was given.
std::string Quoted(std::string_view bytes);
// Reads back what Quoted wrote: the text between the double quotes with its escapes undone. None when
// `quoted` is not one quoted text (no quotes round it, an escape this does not write, a quote left bare).
std::optional<std::string> Unquoted(std::string_view quoted);
// A message that holds text not of our making (a report, a path) as one line: line breaks and control bytes
// escaped as in Escaped, everything else (quotes and backslashes included) left as it is, so parts already
// Quoted stay as they are.
std::string OneLine(std::string_view text);

}  // namespace eng
