#pragma once
#include <QString>
#include <exception>

namespace lorvo {

// A file that could not be opened or read: carries the file's name and the
// system's description of the failure. message() is what the user is shown.
class FileError : public std::exception {
public:
    FileError(QString fileName, QString description)
        : m_fileName(std::move(fileName)), m_description(std::move(description)) {}
    const QString& fileName() const { return m_fileName; }
    const QString& description() const { return m_description; }
    // "Cannot open file \"<name>\". <description>"-style text for an error box.
    QString message() const;
    const char* what() const noexcept override { return "lorvo::FileError"; }

private:
    QString m_fileName;
    QString m_description;
};

} // namespace lorvo
