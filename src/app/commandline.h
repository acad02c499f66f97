#pragma once
// The program's command line: --help, --version, --catalogue FOLDER and the
// saved-CD files to open into CDs 1, 2 and 3.
#include <QString>
#include <QStringList>

namespace lorvo {

struct CommandLine {
    enum class Request { Run, Help, Version, Error };
    Request request = Request::Run;
    // Absolute; empty: the folder of the program.
    QString catalogueFolder;
    // Absolute paths, in the order given.
    QStringList files;
    // What Help and Version print, or what went wrong.
    QString text;
};

enum class ToolkitOptions {
    // The window toolkit has not seen the arguments yet: options it takes for
    // itself (-platform, -style, ...) are let through here.
    Present,
    // The toolkit has taken its options out: every option left must be ours.
    Removed,
};

// arguments: the program first, as QCoreApplication::arguments() gives them.
// Help and Version win over mistakes elsewhere on the line.
CommandLine parseCommandLine(const QStringList& arguments, ToolkitOptions toolkit);

} // namespace lorvo
