// The window's look: Light and Dark are the Fusion style with a light or a
// dark palette, "classic" is Qt's Windows style; Auto follows the desktop's
// colour scheme (the freedesktop appearance setting).
#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>

namespace plenova {

// uitheme: 0 Auto, 1 Light, 2 Dark (others count as 0). Returns whether the
// dark palette is in use.
bool SetupPlenovaTheme(int uitheme, bool classic);

// The style and palette of a light or dark window.
void ApplyPlenovaTheme(bool dark, bool classic);

// The desktop prefers dark applications (asked over D-Bus; false when no
// desktop answers).
bool IsSystemDarkMode();
bool IsSystemDarkMode(const QDBusConnection& bus);

// The desktop's colour scheme as it changes (the portal's SettingChanged).
class TDesktopColourScheme : public QObject {
    Q_OBJECT
  public:
    explicit TDesktopColourScheme(QDBusConnection bus = QDBusConnection::sessionBus(),
                                  QObject* parent = nullptr);

  signals:
    void Changed(bool dark);

  private slots:
    void SettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

  private:
    QDBusConnection FBus;
};

}  // namespace plenova
