#pragma once

namespace Cellwright::JsonScan {

// For scanners that look at the shape of JSON text before a parser spends
// memory on it: from just after a string's opening quote, the position of its
// closing quote, or `end` when the string never ends. `escaped` tells whether
// the string holds a backslash escape (a key written with one cannot be told
// from another without decoding it).
inline const char* stringEnd(const char* at, const char* end, bool& escaped)
{
    escaped = false;
    for (; at < end && *at != '"'; ++at) {
        if (*at == '\\') {
            escaped = true;
            if (++at == end)
                break;
        }
    }
    return at;
}

} // namespace Cellwright::JsonScan
