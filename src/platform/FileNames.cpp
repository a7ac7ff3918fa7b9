#include "FileNames.h"

#include <QFileInfo>
#include <QString>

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
    return QFileInfo(QString::fromUtf8(directory.data(), qsizetype(directory.size()))).isDir();
}

} // namespace gatehold
