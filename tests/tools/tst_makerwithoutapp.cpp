// The benchmarks call the maker before any application object exists; the
// maker must then provide its own for the pictures' fonts, and take it away.
#include "core/catalogue/catalogue.h"
#include "tools/maker/catalogmaker.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace lorvo;

class TestMakerWithoutApp : public QObject {
    Q_OBJECT

private slots:
    void writesPicturesWithoutAnApplication();
};

void TestMakerWithoutApp::writesPicturesWithoutAnApplication()
{
    QVERIFY(QCoreApplication::instance() == nullptr);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    maker::SyntheticOptions o;
    o.titles = 3;
    o.melodies = 4;
    o.categories = 2;
    o.albumCategories = 1;
    o.pictures = true;
    maker::writeSynthetic(dir.path(), o);

    const Catalogue c(dir.path());
    QFile placeholder(c.placeholderPath());
    QVERIFY(placeholder.open(QIODevice::ReadOnly));
    QVERIFY(placeholder.read(2) == "\xFF\xD8");
    QVERIFY(QFile::exists(c.picturePath(3)));
    QVERIFY(QCoreApplication::instance() == nullptr);
}

// No QTEST_MAIN: that would create the application this test is about.
int main(int argc, char** argv)
{
    TestMakerWithoutApp test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_makerwithoutapp.moc"
