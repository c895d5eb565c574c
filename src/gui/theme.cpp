/*
 * Picks a light or dark look and applies it to the whole application, and reports when the
 * desktop's preference changes. SetupPlenovaTheme settles the choice, asking the settings portal
 * over D-Bus if it has to, and hands the result to ApplyPlenovaTheme, which sets the style and
 * then the palette. TDesktopColourScheme listens for the portal's change signal and emits Changed,
 * but applies nothing itself. The direct query and the signal share ColourSchemeIsDark, so both
 * read the value the same way.
 */
#include "gui/theme.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace plenova {

namespace {

QPalette DarkPalette() {
    QPalette p;
    const QColor window(0x2B, 0x2B, 0x2B), base(0x1E, 0x1E, 0x1E), text(0xE8, 0xE8, 0xE8);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, QColor(0x28, 0x28, 0x28));
    p.setColor(QPalette::ToolTipBase, window);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::red);
    p.setColor(QPalette::Highlight, QColor(0x2F, 0x65, 0xCA));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0x6E, 0xA8, 0xFE));
    p.setColor(QPalette::Midlight, QColor(0x3A, 0x3A, 0x3A));
    p.setColor(QPalette::Light, QColor(0x48, 0x48, 0x48));
    p.setColor(QPalette::Mid, QColor(0x24, 0x24, 0x24));
    p.setColor(QPalette::Dark, QColor(0x1A, 0x1A, 0x1A));
    p.setColor(QPalette::Shadow, QColor(0x10, 0x10, 0x10));
    // setColor without a group writes the active, inactive and disabled groups together, so these
    // disabled colours must come after the general ones or they would be overwritten.
    for (const auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(0x80, 0x80, 0x80));
    // Disabled text is etched with the Light colour one pixel below and to
    // the right: the light palette's white made it look doubled here.
    p.setColor(QPalette::Disabled, QPalette::Light, window);
    return p;
}

}  // namespace

bool IsSystemDarkMode() {
    return IsSystemDarkMode(QDBusConnection::sessionBus());
}

bool ColourSchemeIsDark(const QVariant& setting) {
    // The value arrives wrapped in one or two variants: 1 means dark.
    QVariant value = setting;
    // Peels one wrapper per round: a 1 inside two D-Bus variants takes two rounds and gives true.
    // A value that is no number becomes 0 in toUInt and so counts as not dark.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value.toUInt() == 1;
}

bool IsSystemDarkMode(const QDBusConnection& bus) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"),
        QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
    call << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
    // Blocks the calling thread for at most 300 ms. A timeout comes back as an error message,
    // which the next test turns into false.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 300);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
    return ColourSchemeIsDark(reply.arguments().front());
}

bool SetupPlenovaTheme(int uitheme, bool classic) {
    if (uitheme < 0 || uitheme > 2) uitheme = 0;
    // The D-Bus query is the last operand, so a fixed light or dark choice never waits for the
    // desktop.
    const bool dark = uitheme == 2 || (uitheme == 0 && IsSystemDarkMode());
    ApplyPlenovaTheme(dark, classic);
    return dark;
}

void ApplyPlenovaTheme(bool dark, bool classic) {
    QStyle* style =
        QStyleFactory::create(classic ? QStringLiteral("Windows") : QStringLiteral("Fusion"));
    // The application takes ownership of the style. It must be set before the palette, because the
    // light branch below asks the current style for its standard palette.
    if (style) QApplication::setStyle(style);
    QApplication::setPalette(dark ? DarkPalette() : QApplication::style()->standardPalette());
}

TDesktopColourScheme::TDesktopColourScheme(QDBusConnection bus, QObject* parent)
    : QObject(parent), FBus(std::move(bus)) {
    FBus.connect(QString(), QStringLiteral("/org/freedesktop/portal/desktop"),
                 QStringLiteral("org.freedesktop.portal.Settings"),
                 QStringLiteral("SettingChanged"), this,
                 SLOT(SettingChanged(QString, QString, QDBusVariant)));
}

void TDesktopColourScheme::SettingChanged(const QString& group, const QString& key,
                                          const QDBusVariant& value) {
    // The portal sends this signal for other settings too, so both the group and the key have to
    // match.
    if (group != QLatin1String("org.freedesktop.appearance") ||
        key != QLatin1String("color-scheme"))
        return;
    emit Changed(ColourSchemeIsDark(QVariant::fromValue(value)));
}

}  // namespace plenova
