// A fresh folder under the test's temporary directory, removed with everything in it when the
// object goes.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace workspace {

// Owns one folder from construction to destruction. Copying is deleted because the first copy to
// go would remove the folder from under the other.
class TempFolder
{
public:
    explicit TempFolder(const std::string& prefix = "tabulon")
    {
        // mkdtemp replaces the six X's in place with a unique ending, so the pattern has to be a
        // writable string that ends in them, and it is the real path only after the call.
        std::string pattern = ::testing::TempDir() + prefix + "-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "cannot make a folder like " << pattern;
        }
        m_path = pattern;
    }
    ~TempFolder()
    {
        // A test may have made it read-only.
        ::chmod(m_path.c_str(), 0700);
        // The overload with an error code does not throw on a failed removal, which would end the
        // program from a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

    // The names in the folder, sorted.
    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(m_path, ignored)) {
            names.push_back(entry.path().filename().string());
        }
        // A directory iterator gives no particular order.
        std::sort(names.begin(), names.end());
        return names;
    }

    void write(const std::string& name, const std::string& content) const
    {
        std::ofstream(file(name), std::ios::binary) << content;
    }
    std::string read(const std::string& name) const
    {
        // A missing file reads as "", the same as an empty one.
        std::ifstream in(file(name), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    std::string m_path;
};

} // namespace workspace
