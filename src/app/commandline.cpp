/*
 * Turns the program's arguments into a CommandLine: a text to print, a mistake to report, or the
 * folder and files to run with. main calls parseCommandLine twice, with Present before the window
 * toolkit starts and with Removed once QApplication has taken its options out. The table of
 * toolkit options decides which unknown options the first pass lets through and fills the second
 * half of --help-all. Nothing is printed here; the caller acts on the request.
 */
#include "app/commandline.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace lorvo {

namespace {

// Options that QGuiApplication and QApplication take from the command line,
// as --help-all lists them.
struct ToolkitOption {
    const char* name;
    const char* value; // empty: a switch
    const char* description;
};
constexpr ToolkitOption kToolkitOptions[] = {
    {"platform", "name[:options]", "The window system to use (xcb, wayland, offscreen, ...)."},
    {"platformpluginpath", "path", "Where to look for window system plugins."},
    {"platformtheme", "name", "The platform theme to use."},
    {"plugin", "name", "An extra plugin to load, such as an input device."},
    {"qmljsdebugger", "value", "Debugger options for the toolkit's script engine."},
    {"qwindowgeometry", "geometry", "The main window's size and place, as WIDTHxHEIGHT+X+Y."},
    {"geometry", "geometry", "The same as -qwindowgeometry."},
    {"qwindowicon", "file", "The window icon."},
    {"icon", "file", "The same as -qwindowicon."},
    {"qwindowtitle", "title", "The window title."},
    {"title", "title", "The same as -qwindowtitle."},
    {"reverse", "", "Lays the windows out from right to left."},
    {"session", "id", "Restores the session of that name."},
    {"display", "name", "The X display to use (xcb only)."},
    {"name", "name", "The application name the window system sees (xcb only)."},
    {"style", "name", "The widget style (Fusion, ...)."},
    {"stylesheet", "file", "A style sheet for every window."},
    {"widgetcount", "", "Reports the widgets left at the end."},
    {"nograb", "", "Never grabs the mouse or the keyboard."},
    {"dograb", "", "Grabs the mouse and the keyboard even under a debugger."},
    {"sync", "", "Talks to the X server synchronously (xcb only)."},
    {"dialogs", "name", "The kind of file dialogs (Windows only)."},
};

// name comes without its dash, and the match is exact and case-sensitive: "style" is found,
// "Style" and "styl" are not.
bool isToolkitOption(const QString& name)
{
    for (const ToolkitOption& option : kToolkitOptions) {
        if (name == QLatin1String(option.name))
            return true;
    }
    return false;
}

// The second half of --help-all, laid out as the parser lays out the first.
QString toolkitOptionsHelp()
{
    QString text = QStringLiteral("\nOptions of the window toolkit:\n");
    for (const ToolkitOption& option : kToolkitOptions) {
        QString left = QStringLiteral("  -") + QLatin1String(option.name);
        if (*option.value)
            left += QStringLiteral(" <%1>").arg(QLatin1String(option.value));
        // Padding to 34 characters plus one space starts the descriptions in column 36: "  -sync"
        // has 7 characters and gets 27 spaces. A longer left part would not be cut, it would push
        // its description to the right.
        text += left.leftJustified(34) + QLatin1Char(' ') + QLatin1String(option.description) + QLatin1Char('\n');
    }
    return text;
}

QString programName(const QStringList& arguments)
{
    // No arguments, or a path that ends in a slash, gives an empty name and so the fixed one.
    const QString name = arguments.isEmpty() ? QString() : QFileInfo(arguments.first()).fileName();
    return name.isEmpty() ? QStringLiteral("lorvo-client") : name;
}

CommandLine failure(const QStringList& arguments, const QString& message)
{
    CommandLine result;
    result.request = CommandLine::Request::Error;
    // Both values go into one arg() call, so a "%1" inside the message, say from a folder's name,
    // stays as text.
    result.text = QStringLiteral("%1: %2\nTry '%1 --help' for the options.\n").arg(programName(arguments), message);
    return result;
}

} // namespace

// In the Present pass a toolkit option's separate value counts as a file: "-platform offscreen"
// leaves "offscreen" among the positional arguments. main uses only the request of that pass and
// takes the files from the Removed one.
CommandLine parseCommandLine(const QStringList& arguments, ToolkitOptions toolkit)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Browse the service's catalogue and compose up to three CDs from its titles."));
    // "-platform" is one option, as the toolkit reads it, not eight letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption catalogue(
        QStringLiteral("catalogue"),
        QStringLiteral("Read the catalogue from <folder> instead of the folder of the program."),
        QStringLiteral("folder"));
    parser.addOption(catalogue);
    parser.addPositionalArgument(QStringLiteral("files"),
                                 QStringLiteral("Saved CDs (.lrv) to open into CDs 1, 2 and 3 in this order; a "
                                                "file that does not open leaves its CD to the next."),
                                 QStringLiteral("[files...]"));

    // parse() reports a mistake only through its result, where process() would print and end the
    // program, so help and version can still be answered first.
    const bool parsed = parser.parse(arguments);
    CommandLine result;
    // The parser offers --help-all beside --help; it prints the toolkit's options too.
    const bool helpAll = parser.optionNames().contains(QStringLiteral("help-all"));
    if (parser.isSet(help) || helpAll) {
        result.request = CommandLine::Request::Help;
        result.text = parser.helpText();
        if (helpAll)
            result.text += toolkitOptionsHelp();
        return result;
    }
    if (parser.isSet(version)) {
        result.request = CommandLine::Request::Version;
        result.text =
            QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationName(), QCoreApplication::applicationVersion());
        return result;
    }
    if (!parsed) {
        // The list must not be empty: "--catalogue" as the last word fails for want of a value,
        // with no unknown name, and the loop below would leave the flag true and let the mistake
        // pass.
        bool onlyToolkitOptions = toolkit == ToolkitOptions::Present && !parser.unknownOptionNames().isEmpty();
        for (const QString& name : parser.unknownOptionNames())
            onlyToolkitOptions = onlyToolkitOptions && isToolkitOption(name);
        // The toolkit's own options are checked again once it has taken them out.
        if (!onlyToolkitOptions)
            return failure(arguments, parser.errorText());
    }

    if (parser.isSet(catalogue)) {
        const QString folder = parser.value(catalogue);
        const QFileInfo info(folder);
        // This test comes first because the next one would report an existing file as a folder
        // that does not exist.
        if (info.exists() && !info.isDir())
            return failure(arguments, QStringLiteral("\"%1\" is not a folder.").arg(folder));
        if (folder.isEmpty() || !info.isDir())
            return failure(arguments, QStringLiteral("the catalogue folder \"%1\" does not exist.").arg(folder));
        // A relative folder is resolved against the current directory: "../data" given in /srv/run
        // becomes /srv/data.
        result.catalogueFolder = QDir::cleanPath(info.absoluteFilePath());
    }
    // Neither existence nor number is checked here: a missing file, a duplicate or a fourth name
    // stays in the list.
    for (const QString& file : parser.positionalArguments())
        result.files << QDir::cleanPath(QFileInfo(file).absoluteFilePath());
    return result;
}

} // namespace lorvo
