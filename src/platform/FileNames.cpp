// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "FileNames.h"

#include <filesystem>
#include <system_error>

namespace gatehold {

namespace {

#ifdef _WIN32
constexpr std::string_view kSeparators = "/\\:";
#else
constexpr std::string_view kSeparators = "/";
#endif

std::size_t nameStart(std::string_view fileName)
{
    const auto pos = fileName.find_last_of(kSeparators);
    return pos == std::string_view::npos ? 0 : pos + 1;
}

} // namespace

std::string ExtractFilePath(std::string_view fileName)
{
    return std::string(fileName.substr(0, nameStart(fileName)));
}

std::string ExtractFileName(std::string_view fileName)
{
    return std::string(fileName.substr(nameStart(fileName)));
}

bool DirectoryExists(std::string_view directory)
{
    if (directory.empty())
        return false;
    // The file system takes the name's bytes as they are, UTF-8 or not.
    std::error_code ec;
    return std::filesystem::is_directory(std::filesystem::path(directory), ec);
}

} // namespace gatehold
