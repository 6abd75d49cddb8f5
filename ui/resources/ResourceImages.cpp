/*
 * Builds Qt resource paths from numeric identifiers and reports a missing picture as an empty
 * result.
 */
#include "ui/resources/ResourceImages.h"

#include <QBitmap>
#include <QFile>

#include "ui/resources/ResourceIds.h"

namespace pelkin {

namespace {

QString IconPath(unsigned id)
{
    return QStringLiteral(":/pelkin/icon/%1").arg(id);
}

}  // namespace

QIcon LoadResourceIcon(unsigned id)
{
    const QString path = IconPath(id);
    // QIcon can load its file lazily, so a missing picture is caught here.
    if (!QFile::exists(path))
        return {};
    return QIcon(path);
}

std::optional<QCursor> LoadResourceCursor(unsigned id)
{
    const QString path = QStringLiteral(":/pelkin/cursor/%1").arg(id);
    const QBitmap image(path);
    const QBitmap mask(path + QStringLiteral("-mask"));
    // Identifier 5 needs both "5" and "5-mask" to load.
    if (image.isNull() || mask.isNull())
        return std::nullopt;
    return QCursor(image, mask, 0, 0);
}

}  // namespace pelkin
