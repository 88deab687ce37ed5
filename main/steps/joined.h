// Texts joined into one string by appending, for the formats' many short pieces. Appending
// also keeps clear of GCC 12's false -Wrestrict on "literal" + std::string temporaries.
#pragma once

#include <string>
#include <string_view>

namespace workspace::steps {

template <class... Parts> std::string joined(const Parts&... parts)
{
    std::string out;
    (out.append(std::string_view(parts)), ...);
    return out;
}

} // namespace workspace::steps
