#include "models/icons.h"

#include <QString>
#include <array>

// The pictures live in a static library, whose resource registration the
// linker may drop; registering by hand keeps them reachable from any program.
static void initIconResources()
{
    Q_INIT_RESOURCE(icons);
}

namespace lorvo {

namespace {

struct Entry {
    const char* theme; // freedesktop icon name, preferred when the desktop theme has it
    const char* file;  // bundled picture under :/lorvo/icons/
};

// Index order is fixed: buttons, rows and tree nodes refer to these numbers.
constexpr std::array<Entry, 19> kEntries{{
    {"list-add", "00-add"},
    {"list-remove", "01-remove"},
    {"document-preview", "02-view"},
    {"document-new", "03-new"},
    {"document-open", "04-open"},
    {"document-save", "05-save"},
    {"document-save-all", "06-save-all"},
    {"media-optical", "07-cd"},
    {"edit-find", "08-find"},
    {"dialog-information", "09-info"},
    {"application-exit", "10-exit"},
    {"folder-new", "11-new-folder"},
    {"format-justify-left", "12-match"},
    {"folder", "13-folder"},
    {"application-x-executable", "14-software"},
    {"audio-x-generic", "15-melody"},
    {"view-sort-ascending", "16-sort-ascending"},
    {"view-sort-descending", "17-sort-descending"},
    {"help-about", "18-about"},
}};

QIcon bundledIcon(const Entry& e)
{
    const QString base = QStringLiteral(":/lorvo/icons/") + QLatin1String(e.file);
    QIcon icon;
    icon.addFile(base + QStringLiteral(".png"), QSize(16, 16));
    icon.addFile(base + QStringLiteral("@2x.png"), QSize(32, 32));
    return icon;
}

} // namespace

QIcon imageListIcon(int index)
{
    if (index < 0 || index >= int(kEntries.size()))
        return {};
    static const bool resourcesReady = (initIconResources(), true);
    Q_UNUSED(resourcesReady);
    // No cache here: an icon that outlived the application would hold pixmaps
    // past its end. Views that paint many rows keep their own copy.
    const Entry& e = kEntries[size_t(index)];
    return QIcon::fromTheme(QLatin1String(e.theme), bundledIcon(e));
}

} // namespace lorvo
