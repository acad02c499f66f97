#pragma once
#include <QString>
#include <exception>

namespace lorvo {

// A file that could not be opened or read: carries the file's name and the
// system's description of the failure. message() is what the user is shown.
class FileError : public std::exception {
public:
    // Whether the file failed to open or failed while it was being read; only
    // the wording of message() differs.
    enum class Operation { Open, Read };

    FileError(QString fileName, QString description, Operation operation = Operation::Open)
        : m_fileName(std::move(fileName)), m_description(std::move(description)), m_operation(operation)
    {
    }
    const QString& fileName() const { return m_fileName; }
    const QString& description() const { return m_description; }
    Operation operation() const { return m_operation; }
    // "Cannot open file \"<name>\". <description>"-style text for an error box
    // ("Cannot read file" for a failure after opening).
    QString message() const;
    const char* what() const noexcept override { return "lorvo::FileError"; }

private:
    QString m_fileName;
    QString m_description;
    Operation m_operation = Operation::Open;
};

} // namespace lorvo
