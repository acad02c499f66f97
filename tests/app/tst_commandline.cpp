// The program's command line, parsed as the program parses it.
#include "app/commandline.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using lorvo::CommandLine;
using lorvo::parseCommandLine;
using lorvo::ToolkitOptions;
using Request = lorvo::CommandLine::Request;

// QtTest handles a column's values by their meta-type, so both types are declared here, at global
// scope, before addColumn and QFETCH use them.
Q_DECLARE_METATYPE(Request)
Q_DECLARE_METATYPE(ToolkitOptions)

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs this once, before the first data row; the folder it prepares and the working
    // folder it sets then serve the whole run.
    void initTestCase();
    void parse_data();
    void parse();

private:
    QTemporaryDir m_dir;
};

void TestCommandLine::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("cat")));
    // Opening for writing is enough to create an empty file; the row "catalogue is a file" needs a
    // name that exists and is not a folder.
    QFile file(m_dir.filePath(QStringLiteral("a.lrv")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The "--version" row expects these two values joined by a space and followed by a line end.
    QCoreApplication::setApplicationName(QStringLiteral("Lorvo Client"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.2.3"));
    // Relative names are read from the working folder.
    QVERIFY(QDir::setCurrent(m_dir.path()));
}

void TestCommandLine::parse_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<ToolkitOptions>("toolkit");
    QTest::addColumn<Request>("request");
    QTest::addColumn<QString>("catalogue"); // relative to the temporary folder
    QTest::addColumn<QStringList>("files"); // relative to the temporary folder
    // Matched as a part of the text, so an empty string accepts any text.
    QTest::addColumn<QString>("textHas");

    // Tells the parser whether the toolkit's own options may still be among the arguments:
    // -platform is refused under Removed and accepted under Present.
    const auto removed = ToolkitOptions::Removed;
    const auto present = ToolkitOptions::Present;
    QTest::newRow("nothing") << QStringList{} << removed << Request::Run << "" << QStringList{} << "";
    QTest::newRow("--help") << QStringList{"--help"} << present << Request::Help << "" << QStringList{}
                            << "--catalogue <folder>";
    QTest::newRow("--help-all") << QStringList{"--help-all"} << present << Request::Help << "" << QStringList{}
                                << "-platform <name[:options]>";
    QTest::newRow("--help-all, ours too")
        << QStringList{"--help-all"} << present << Request::Help << "" << QStringList{} << "--catalogue <folder>";
    QTest::newRow("-h") << QStringList{"-h"} << present << Request::Help << "" << QStringList{} << "[files...]";
    QTest::newRow("--version") << QStringList{"--version"} << present << Request::Version << "" << QStringList{}
                               << "Lorvo Client 1.2.3\n";
    // The unknown option stands first, so the parser must not stop at the first mistake it meets.
    QTest::newRow("help wins over a mistake")
        << QStringList{"--bogus", "--help"} << removed << Request::Help << "" << QStringList{} << "Usage:";
    QTest::newRow("catalogue") << QStringList{"--catalogue", "cat"} << removed << Request::Run << "cat" << QStringList{}
                               << "";
    QTest::newRow("catalogue=, trailing slash")
        << QStringList{"--catalogue=cat/"} << removed << Request::Run << "cat" << QStringList{} << "";
    QTest::newRow("catalogue missing") << QStringList{"--catalogue", "nowhere"} << removed << Request::Error << ""
                                       << QStringList{} << "the catalogue folder \"nowhere\" does not exist";
    QTest::newRow("catalogue is a file") << QStringList{"--catalogue", "a.lrv"} << removed << Request::Error << ""
                                         << QStringList{} << "\"a.lrv\" is not a folder";
    QTest::newRow("catalogue without value")
        << QStringList{"--catalogue"} << removed << Request::Error << "" << QStringList{} << "--help";
    // Names come back absolute, with ".." resolved and in the given order: cat/../a.LRV becomes
    // a.LRV in the temporary folder. The files b.lrv and c.lrv do not exist, and that is no parse
    // error.
    QTest::newRow("files in order") << QStringList{"b.lrv", "cat/../a.LRV", "c.lrv"} << removed << Request::Run << ""
                                    << QStringList{"b.lrv", "a.LRV", "c.lrv"} << "";
    QTest::newRow("file after --") << QStringList{"--", "-odd.lrv"} << removed << Request::Run << ""
                                   << QStringList{"-odd.lrv"} << "";
    QTest::newRow("unknown option") << QStringList{"--bogus"} << removed << Request::Error << "" << QStringList{}
                                    << "bogus";
    // Under Present the option itself passes, but its value is not taken with it: offscreen is
    // expected among the files, next to a normally parsed catalogue.
    QTest::newRow("toolkit option, toolkit to come")
        << QStringList{"-platform", "offscreen", "--catalogue", "cat"} << present << Request::Run << "cat"
        << QStringList{"offscreen"} << "";
    QTest::newRow("toolkit option, toolkit done")
        << QStringList{"-platform", "offscreen"} << removed << Request::Error << "" << QStringList{} << "platform";
    // Even under Present an option that neither side knows stays an error, and the text must name
    // it.
    QTest::newRow("unknown among toolkit options")
        << QStringList{"-style", "x", "--bogus"} << present << Request::Error << "" << QStringList{} << "bogus";
}

void TestCommandLine::parse()
{
    QFETCH(QStringList, args);
    QFETCH(ToolkitOptions, toolkit);
    QFETCH(Request, request);
    QFETCH(QString, catalogue);
    QFETCH(QStringList, files);
    QFETCH(QString, textHas);

    args.prepend(QStringLiteral("/opt/x/lorvo-client"));
    const CommandLine line = parseCommandLine(args, toolkit);
    QCOMPARE(line.request, request);
    const QDir here(m_dir.path());
    // An empty column means no folder was chosen; otherwise the expected path is built from the
    // temporary folder, so a relative result would fail.
    QCOMPARE(line.catalogueFolder, catalogue.isEmpty() ? QString() : here.filePath(catalogue));
    if (request == Request::Run) {
        QStringList expected;
        for (const QString& f : files)
            expected << here.filePath(f);
        QCOMPARE(line.files, expected);
    }
    QVERIFY2(line.text.contains(textHas), qPrintable(line.text));
    // The prefix is the last part of the path prepended above, not the application name Lorvo
    // Client set in initTestCase.
    if (request == Request::Error)
        QVERIFY2(line.text.startsWith(QStringLiteral("lorvo-client: ")), qPrintable(line.text));
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
