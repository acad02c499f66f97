#include "app/commandline.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace lorvo {

namespace {

// Options that QGuiApplication and QApplication take from the command line.
bool isToolkitOption(const QString& name)
{
    static const QStringList names = {
        QStringLiteral("platform"),      QStringLiteral("platformpluginpath"),
        QStringLiteral("platformtheme"), QStringLiteral("plugin"),
        QStringLiteral("qmljsdebugger"), QStringLiteral("qwindowgeometry"),
        QStringLiteral("geometry"),      QStringLiteral("qwindowicon"),
        QStringLiteral("icon"),          QStringLiteral("qwindowtitle"),
        QStringLiteral("title"),         QStringLiteral("reverse"),
        QStringLiteral("session"),       QStringLiteral("display"),
        QStringLiteral("name"),          QStringLiteral("style"),
        QStringLiteral("stylesheet"),    QStringLiteral("widgetcount"),
        QStringLiteral("nograb"),        QStringLiteral("dograb"),
        QStringLiteral("sync"),          QStringLiteral("dialogs"),
    };
    return names.contains(name);
}

QString programName(const QStringList& arguments)
{
    const QString name = arguments.isEmpty() ? QString() : QFileInfo(arguments.first()).fileName();
    return name.isEmpty() ? QStringLiteral("lorvo-client") : name;
}

CommandLine failure(const QStringList& arguments, const QString& message)
{
    CommandLine result;
    result.request = CommandLine::Request::Error;
    result.text = QStringLiteral("%1: %2\nTry '%1 --help' for the options.\n").arg(programName(arguments), message);
    return result;
}

} // namespace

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
                                 QStringLiteral("Saved CDs (.lrv) to open into CDs 1, 2 and 3, in this order."),
                                 QStringLiteral("[files...]"));

    const bool parsed = parser.parse(arguments);
    CommandLine result;
    if (parser.isSet(help)) {
        result.request = CommandLine::Request::Help;
        result.text = parser.helpText();
        return result;
    }
    if (parser.isSet(version)) {
        result.request = CommandLine::Request::Version;
        result.text =
            QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationName(), QCoreApplication::applicationVersion());
        return result;
    }
    if (!parsed) {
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
        if (info.exists() && !info.isDir())
            return failure(arguments, QStringLiteral("\"%1\" is not a folder.").arg(folder));
        if (folder.isEmpty() || !info.isDir())
            return failure(arguments, QStringLiteral("the catalogue folder \"%1\" does not exist.").arg(folder));
        result.catalogueFolder = QDir::cleanPath(info.absoluteFilePath());
    }
    for (const QString& file : parser.positionalArguments())
        result.files << QDir::cleanPath(QFileInfo(file).absoluteFilePath());
    return result;
}

} // namespace lorvo
